// CQlFile's binary velocity file of the lab velocimeter (".adv"): a header of two fixed blocks
// (300 and 254 bytes) from the first lab header of the run, then 20 bytes per velocity
// sample. Every field is laid out by offset in little-endian order.
#include "conversion/QlFile.h"

#include "conversion/RecordFields.h"
#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr size_t kBlock1 = 300;
constexpr size_t kBlock2 = 254;
constexpr size_t kSample = 20;

// 50,000 / the average-interval word, a whole number with halves away from zero; 0 for a
// word of 0.
float SamplingRate(uint16_t averageInterval)
{
    if (averageInterval == 0)
        return 0.0f;
    const double r = 50000.0 / averageInterval;
    double w = std::trunc(r);
    if (std::fabs(r - w) >= 0.5)
        w += r < 0 ? -1.0 : 1.0;
    return static_cast<float>(w);
}

} // namespace

void CQlFile::WriteBinaryHeader(Record record)
{
    if (m_binaryHeaderWritten || !m_binaryFile.IsOpen())
        return;
    const CRecordFields r(record);
    const float temperature = static_cast<float>(r.I16(20) * 0.01);
    const float sound = static_cast<float>(r.U16(22) * 0.1);

    std::array<uint8_t, kBlock1> b1{};
    const std::string mark = StrPrintf("LBR %-4.4s", m_conf.GetFirmwareVersionText().c_str());
    std::copy_n(mark.begin(), std::min<size_t>(8, mark.size()), b1.begin());
    const COleDateTime first(m_firstTime);
    if (first.GetStatus() == COleDateTime::valid) {
        bytes::PutU16(b1.data(), 8, static_cast<uint16_t>(first.GetYear()));
        b1[10] = static_cast<uint8_t>(first.GetDay());
        b1[11] = static_cast<uint8_t>(first.GetMonth());
        b1[12] = static_cast<uint8_t>(first.GetMinute());
        b1[13] = static_cast<uint8_t>(first.GetHour());
        b1[15] = static_cast<uint8_t>(first.GetSecond());
    } else {
        bytes::PutU16(b1.data(), 8, 0xFFFF);
        b1[10] = b1[11] = b1[12] = b1[13] = b1[15] = 0xFF;
    }
    static constexpr uint8_t kFixed[10] = {0x00, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x00, 0x00};
    std::copy(std::begin(kFixed), std::end(kFixed), b1.begin() + 16);
    bytes::PutF32(b1.data(), 26, temperature);
    bytes::PutF32(b1.data(), 30, static_cast<float>(m_config.m_Salinity));
    bytes::PutF32(b1.data(), 34, sound);
    bytes::PutF32(b1.data(), 38, SamplingRate(m_config.m_AverageInterval));
    const int code = m_config.m_VelocityRangeCode;
    bytes::PutU16(b1.data(), 42, static_cast<uint16_t>(code >= 0 && code <= 5 ? 5 - code : 5));
    const int sync = m_config.m_AnalogInputBits[2] ? 2 : m_config.m_AnalogInputBits[1] ? 1 : 0;
    bytes::PutU16(b1.data(), 44, static_cast<uint16_t>(sync));

    std::array<uint8_t, kBlock2> b2{};
    // The last four characters of the serial, or all of a shorter one.
    const std::string serial = m_conf.GetHeadSerialNumber();
    const size_t keep = std::min<size_t>(4, serial.size());
    std::copy_n(serial.end() - static_cast<std::ptrdiff_t>(keep), keep, b2.begin() + 10);
    const uint8_t* head = m_conf.GetHeadConfig();
    b2[16] = head[200];
    bytes::PutU16(b2.data(), 18, m_conf.GetHeadBeams());
    bytes::PutU16(b2.data(), 20, static_cast<uint16_t>(bytes::U16(head, 198) * 1250u / 1000u));
    for (int i = 0; i < 9; ++i)
        bytes::PutF32(b2.data(), 120 + 4 * static_cast<size_t>(i), static_cast<float>(bytes::I16(head, 30 + 2 * i) / 4096.0));
    bytes::PutF32(b2.data(), 160, sound);

    const std::string_view block1(reinterpret_cast<const char*>(b1.data()), b1.size());
    const std::string_view block2(reinterpret_cast<const char*>(b2.data()), b2.size());
    Put(m_binaryFile, block1);
    Put(m_binaryFile, block2);
    m_binaryHeaderWritten = true;
}

void CQlFile::WriteBinaryVelocity(Record record)
{
    // A sample before the header would come first in the file: it goes to ".dat" only.
    if (!m_binaryHeaderWritten || !m_binaryFile.IsOpen())
        return;
    const CRecordFields r(record);
    const int counts = r.U8(2);
    const int recordBeams = (counts & 0x03) + 1;
    const int cells = ((counts >> 2) & 0x07) + 1;
    const int n = std::min({m_beams, recordBeams, 3});
    const int values = recordBeams * cells;
    std::array<uint8_t, kSample> out{};
    for (int b = 0; b < n; ++b) {
        const size_t e = static_cast<size_t>(b * cells); // cell 0 of beam b
        bytes::PutF32(out.data(), 4 * static_cast<size_t>(b),
                      static_cast<float>(r.I16(4 + 2 * e) * m_velocityScale));
        out[12 + static_cast<size_t>(b)] = r.U8(4 + 2 * static_cast<size_t>(values) + e);
        out[15 + static_cast<size_t>(b)] = r.U8(4 + 3 * static_cast<size_t>(values) + e);
    }
    Put(m_binaryFile, std::string_view(reinterpret_cast<const char*>(out.data()), out.size()));
}
