// The lab velocimeter's binary velocity file, compared with bytes laid out by offset.
#include "conversion/tests/ConvertFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using namespace convtest;

namespace {

// Sets up a CQlFile without reading a raw file: the constructor hands it edited configuration
// records, fills the members the binary header draws on and opens L.adv, so a test only has to
// call the Write methods and then Bytes_().
struct AdvWriter {
    AdvWriter(const char* firmware, const char* headSerial)
    {
        ConfigSetup setup = SetupForKind(Kind::LabVelocimeter);
        setup.headSerial = headSerial;
        setup.headBeams = 3;
        ConfigRecords c = BuildConfigRecords(setup);
        // The whole field is cleared before at most four characters are copied in. Without that, a
        // short firmware such as "32" could keep the tail of the fixture's own text. The edit also
        // has to come before the checksum is refreshed.
        std::fill_n(c.hardware.begin() + hwcfg::FIRMWARE, hwcfg::FIRMWARE_LEN, 0);
        std::memcpy(c.hardware.data() + hwcfg::FIRMWARE, firmware, std::min<size_t>(std::strlen(firmware), 4));
        RefreshChecksum(c.hardware);
        c.head[200] = 0x5C;
        bytes::PutU16(c.head.data(), 198, 3); // 3 x 1250 / 1000 = 3.75, kept as 3
        // Counts of 1/4096: 4096 becomes 1.0, -2048 becomes -0.5 and -1 becomes -1/4096, the
        // floats listed in ExpectedHeader.
        const int16_t matrix[9] = {4096, -2048, 1024, 0, 8192, -4096, 512, 256, -1};
        for (int i = 0; i < 9; ++i)
            bytes::PutI16(c.head.data(), 30 + 2 * i, matrix[i]);
        RefreshChecksum(c.head);
        EXPECT_TRUE(f.m_conf.SetHardwareConfig(c.hardware));
        EXPECT_TRUE(f.m_conf.SetHeadConfig(c.head));
        EXPECT_TRUE(f.m_conf.SetUserConfig(c.user));
        f.m_config.m_Salinity = 35.5;
        f.m_config.m_AverageInterval = 400;
        f.m_config.m_VelocityRangeCode = 0;
        f.m_config.m_AnalogInputBits[1] = 1;
        f.m_config.m_AnalogInputBits[2] = 1;
        f.m_firstTime = static_cast<double>(COleDateTime(2024, 1, 2, 10, 20, 30));
        f.m_beams = 3;
        f.m_velocityScale = 0.0001;
        EXPECT_TRUE(f.m_binaryFile.Open(dir.path / "L.adv", false));
    }
    // Closes the file before reading it back, so that the bytes on disk are complete; call it
    // after the last Write call.
    Bytes Bytes_()
    {
        EXPECT_TRUE(f.m_binaryFile.Close());
        const std::string s = ReadText(dir.path / "L.adv");
        return Bytes(s.begin(), s.end());
    }
    // Members are destroyed in reverse order: f goes before the sink it was given and before the
    // folder that holds its file, which is removed last.
    ScopedDir dir;
    RecordingNoticeSink sink;
    CQlFile f{sink};
};

Bytes LabHeader()
{
    Bytes r = BuildRecordOfSize(REC_LV_HEADER, 42);
    bytes::PutI16(r.data(), 20, 2345);  // 23.45 degC
    bytes::PutU16(r.data(), 22, 14876); // 1487.6 m/s
    return r;
}

// Three beams of one cell: -0.1234, 0.05, 0.0 m/s at 0.0001; amplitudes 11..13, correlations 91..93.
Bytes LabSample(uint8_t counts = 0x02)
{
    // The low two bits hold beams - 1 and the next three cells - 1: 0x02 is 3 beams of 1 cell (n =
    // 3, 18 bytes), 0x06 is 3 beams of 2 cells (n = 6, 30 bytes). Four bytes lead, then 2n of
    // velocity, n of amplitude, n of correlation and two left zero.
    const int beams = (counts & 3) + 1, cells = ((counts >> 2) & 7) + 1, n = beams * cells;
    Bytes r(static_cast<size_t>(4 * n + 6), 0);
    r[0] = 0xA5;
    r[1] = REC_LV_VELOCITY;
    r[2] = counts;
    const int16_t v[3] = {-1234, 500, 0};
    for (int b = 0; b < std::min(beams, 3); ++b) {
        // Only cell 0 of each beam gets a value. With two cells the second beam starts at index 2,
        // so a writer that took consecutive values would pick up the zero at index 1.
        bytes::PutI16(r.data(), 4 + 2 * static_cast<size_t>(b * cells), v[b]);
        r[4 + 2 * n + b * cells] = static_cast<uint8_t>(11 + b);
        r[4 + 3 * n + b * cells] = static_cast<uint8_t>(91 + b);
    }
    return r;
}

void PutF(Bytes& b, size_t off, float f) { bytes::PutU32(b.data(), off, std::bit_cast<uint32_t>(f)); }

// The header worked field by field: firmware "3.21", first time 2024-01-02 10:20:30.
Bytes ExpectedHeader(const char* mark, const char* serial)
{
    // Bytes not set below stay zero and are compared as well, because the tests match the whole
    // file.
    Bytes h(554, 0);
    std::memcpy(h.data(), mark, 8);
    bytes::PutU16(h.data(), 8, 2024);
    h[10] = 2;  // day
    h[11] = 1;  // month
    h[12] = 20; // minute
    h[13] = 10; // hour
    h[15] = 30; // second
    const uint8_t fixed[10] = {0, 3, 3, 3, 3, 3, 3, 3, 0, 0};
    std::memcpy(h.data() + 16, fixed, 10);
    PutF(h, 26, 23.45f);
    PutF(h, 30, 35.5f);
    PutF(h, 34, 1487.6f);
    PutF(h, 38, 125.0f);
    bytes::PutU16(h.data(), 42, 5);
    bytes::PutU16(h.data(), 44, 2);
    const size_t b2 = 300;
    // Copied without a terminator; the rest of the field stays zero. "HLB 2007" is expected here
    // as "2007", while "AB" stays whole.
    std::memcpy(h.data() + b2 + 10, serial, std::strlen(serial));
    h[b2 + 16] = 0x5C;
    bytes::PutU16(h.data(), b2 + 18, 3);
    bytes::PutU16(h.data(), b2 + 20, 3);
    const float matrix[9] = {1.0f, -0.5f, 0.25f, 0.0f, 2.0f, -1.0f, 0.125f, 0.0625f, -1.0f / 4096.0f};
    for (int i = 0; i < 9; ++i)
        PutF(h, b2 + 120 + 4 * static_cast<size_t>(i), matrix[i]);
    PutF(h, b2 + 160, 1487.6f);
    return h;
}

Bytes ExpectedSample()
{
    Bytes s(20, 0);
    PutF(s, 0, -0.1234f);
    PutF(s, 4, 0.05f);
    PutF(s, 8, 0.0f);
    const uint8_t tail[6] = {11, 12, 13, 91, 92, 93};
    std::memcpy(s.data() + 12, tail, 6);
    return s;
}

} // namespace

TEST(BinaryVelocity, HeaderOnceThenTwentyBytesPerSample)
{
    AdvWriter w("3.21", "HLB 2007");
    w.f.WriteBinaryVelocity(LabSample()); // before the header: ".dat" only
    w.f.WriteBinaryHeader(LabHeader());
    w.f.WriteBinaryVelocity(LabSample());
    w.f.WriteBinaryHeader(LabHeader()); // a second header writes nothing
    w.f.WriteBinaryVelocity(LabSample());
    Bytes expected = ExpectedHeader("LBR 3.21", "2007");
    for (int i = 0; i < 2; ++i)
        Append(expected, ExpectedSample());
    const Bytes got = w.Bytes_();
    ASSERT_EQ(got.size(), 554u + 2 * 20u);
    EXPECT_EQ(got, expected);
}

TEST(BinaryVelocity, FieldRules)
{
    // The rates fit 50000 / average rounded to a whole number: 400 gives 125, 300 gives 166.7 and
    // so 167, while 0 must give 0. The sync value is the number of input bits set: 1 + 1 = 2.
    struct Case {
        const char* name;
        const char* firmware;
        const char* serial;
        uint16_t average;
        int rangeCode;
        int startSync, sampleSync;
        bool validTime;
        const char* mark;
        const char* serialField;
        float rate;
        uint16_t range, sync;
    } cases[] = {
        {"two-character firmware, short serial", "32", "AB", 300, 5, 1, 0, true, "LBR 32  ", "AB", 167.0f, 0, 1},
        {"unknown range code, no sync", "3.21", "HLB 2007", 0, 6, 0, 0, true, "LBR 3.21", "2007", 0.0f, 5, 0},
        {"time not convertible", "3.21", "HLB 2007", 400, 0, 1, 1, false, "LBR 3.21", "2007", 125.0f, 5, 2},
    };
    for (const Case& c : cases) {
        AdvWriter w(c.firmware, c.serial);
        w.f.m_config.m_AverageInterval = c.average;
        w.f.m_config.m_VelocityRangeCode = c.rangeCode;
        w.f.m_config.m_AnalogInputBits[1] = c.startSync;
        w.f.m_config.m_AnalogInputBits[2] = c.sampleSync;
        if (!c.validTime)
            w.f.m_firstTime = 1e12; // beyond the calendar
        w.f.WriteBinaryHeader(LabHeader());
        // A sample of two cells per beam stores cell 0 of each beam.
        w.f.WriteBinaryVelocity(LabSample(0x06));
        Bytes expected = ExpectedHeader(c.mark, c.serialField);
        PutF(expected, 38, c.rate);
        bytes::PutU16(expected.data(), 42, c.range);
        bytes::PutU16(expected.data(), 44, c.sync);
        if (!c.validTime) {
            // A time that cannot be converted fills the date fields with ones; byte 14 is not one
            // of them and stays zero.
            bytes::PutU16(expected.data(), 8, 0xFFFF);
            expected[10] = expected[11] = expected[12] = expected[13] = expected[15] = 0xFF;
        }
        Append(expected, ExpectedSample());
        EXPECT_EQ(w.Bytes_(), expected) << c.name;
    }
}
