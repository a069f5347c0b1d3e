// Feeds random sensor-carrying records to CSensorData under a random set-up, then formats the
// sensor line, the CSV part and the NMEA sentence after every record. Nothing may fault.
//
// Input: 20 bytes of set-up (kind, the two routings, flags, then the fixed speed of sound and
// the salinity as raw doubles); then records, each a selector byte, a length byte (in words)
// and that many words of body. Most records get a valid frame and checksum so that the
// decoders run; a selector with the top bit set passes the bytes as they stand.

#include "processing/AnalogInput.h"
#include "processing/SensorData.h"
#include "records/RecordFrame.h"

#include "platform/ByteAccess.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

constexpr uint8_t kIds[] = {0x01, 0x70, 0x20, 0x21, 0x24, 0x28, 0x29, 0x81, 0x2A,
                            0x2B, 0x11, 0x40, 0x02, 0x50, 0x42, 0x31, 0x10, 0x35};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 20)
        return 0;
    SensorSetup setup;
    setup.m_Kind = data[0] % 8;
    setup.m_AnalogRouting1 = data[1] % 4;
    setup.m_AnalogRouting2 = data[2] % 4;
    setup.m_UseFixedSoundSpeed = data[3] & 1;
    setup.m_FixedSoundSpeed = bytes::F64(data, 4);
    setup.m_Salinity = bytes::F64(data, 12);

    CSensorData sensor;
    sensor.SetSetup(setup);
    sensor.m_Averaging = (data[3] & 2) != 0;
    sensor.m_RollWrap = (data[3] & 4) != 0;
    const bool useOverride = (data[3] & 8) != 0;
    SYSTEMTIME over{};
    over.wYear = 2024;
    over.wMonth = 2;
    over.wDay = 29;

    CAnalogInput a1, a2;
    a1.SetScaling(1, 0.0, 5.0, 0.0, 100.0, 0.0);
    a2.SetScaling(data[3] >> 4, 1.0, 1.0, 0.0, 100.0, 1.0);

    size_t pos = 20;
    std::vector<uint8_t> rec;
    while (pos + 2 <= size) {
        const uint8_t selector = data[pos];
        const size_t words = data[pos + 1];
        pos += 2;
        const size_t n = std::min(words * 2, size - pos);
        rec.assign(data + pos, data + pos + n);
        pos += n;
        if (!(selector & 0x80) && rec.size() >= 6) {
            rec[0] = RECORD_SYNC;
            rec[1] = kIds[selector % std::size(kIds)];
            rec.resize(rec.size() & ~size_t{1});
            const int nWords = static_cast<int>(rec.size() / 2);
            bytes::PutU16(rec.data(), 2, static_cast<uint16_t>(nWords));
            bytes::PutU16(rec.data(), rec.size() - 2, RecordChecksum(rec.data(), nWords - 1));
        }
        sensor.Decode(useOverride ? &over : nullptr, rec);
        (void)sensor.FormatSensorLine(&a1, &a2, TRUE, selector & 1 ? -1 : 0, selector >> 4);
        (void)sensor.FormatSensorLine(nullptr, nullptr, FALSE, 0x7FFFFFFF, 1);
        (void)sensor.FormatCsvLine(";", &a1, &a2);
        (void)sensor.FormatNmeaSentence(&a1, nullptr);
    }
    sensor.FinishAverage();
    (void)sensor.FormatNmeaSentence(&a1, &a2);
    return 0;
}
