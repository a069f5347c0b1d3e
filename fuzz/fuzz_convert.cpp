// Opens arbitrary bytes as a raw data file and converts them with every option bit, into a
// folder of its own; then hands the same bytes, as one record, to every line writer, and, as
// configuration records that pass their frame check, to the header report and the state log.
// The file's records can be framed again after mutation (a control bit), so that a mutated
// record still passes its checksum and reaches its handler.
#include "conversion/QlFile.h"
#include "fuzz/FuzzFrame.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Every writer on the bytes as a record, with the conversion state taken from its first bytes.
void RunWriters(const uint8_t* data, size_t size)
{
    CQlFile f;
    const std::span<const uint8_t> r(data, size);
    auto at = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    f.m_beams = at(2) % 6;           // 0 to 5: beyond the writers' range on both sides
    f.m_cells = at(3) % 140;         // up to past the cell limit
    f.m_kind = at(4) % 7;
    f.m_options = (at(5) & 1) ? EXPORT_FULL_DETAIL : 0;
    f.m_fastSampling = at(5) & 2;
    f.m_imuOn = at(5) & 4;
    f.m_velocityTime = at(5) & 8;
    f.m_velocityScale = (at(5) & 16) ? 0.0001 : 0.001;
    f.m_config.m_CoordinateSystem = at(6) % 3;
    f.m_config.m_SamplingRateCode = at(7) % 10;
    f.m_config.m_ModeFlag9 = at(6) & 4;
    f.m_config.m_AstOption = at(6) & 8;
    f.m_config.m_IceMode = at(6) & 16;
    f.m_waveData.m_Offset = at(8) * 0.01;
    const SYSTEMTIME t{};
    const double v[4] = {0.1, -0.2, 0.3, -0.4};
    const int burst = at(9), ensemble = at(10);
    (void)f.FormatVelocityDataLine(t, r);
    (void)f.FormatBurstVelocityLine(t, r, burst, ensemble);
    (void)f.FormatSensorRecordLine(r);
    (void)f.FormatDistanceLine(r);
    (void)f.FormatSystemDataLine(t, r, at(11) & 1);
    (void)f.FormatVelocityHeaderLine(t, r, burst);
    (void)f.FormatProbeDistances();
    (void)f.FormatVelocimeterLine(r, burst, ensemble, 1, 10.0, at(11) & 2);
    (void)f.FormatImuLine(r, at(11) & 4);
    (void)f.FormatImuAngles(1.0, 2.0, 3.0);
    (void)f.FormatLabHeader(r);
    (void)f.FormatLabVelocityLine(r, ensemble);
    (void)f.FormatTwoBeamProfileLine(t, r);
    (void)f.FormatProbeCheckLine(r);
    (void)f.FormatWaveHeaderLine(t, r, burst, f.m_options);
    (void)f.FormatXb3rpWaveHeaderLine(t, r, burst);
    (void)f.FormatLevelBlockLine(t, r);
    (void)f.FormatWaveSampleLine(t, r, v);
    (void)f.FormatWaveSampleCountLine(r, burst, ensemble, v);
    (void)f.FormatWaveSampleExtLine(t, r, v);
    (void)f.FormatWaveSampleExtCountLine(r, burst, ensemble, v);
    (void)f.FormatWaveBeamSampleLine(r, burst, ensemble);
    (void)f.FormatWaveParametersLine(r);
    (void)f.FormatWaveBandLine(r);
    (void)f.FormatEnergySpectrumLine(r);
    (void)f.FormatFourierLine(r);
    (void)f.FormatStageLine(r);
    (void)f.FormatWaveStageLine(r, burst, ensemble);
    (void)f.FormatStageSensorLine(t, r);
    (void)f.FormatRangeLine(t, r, at(3) % 140, at(2) % 4);
    // No binary file is open: the writers must still read only inside the record.
    f.WriteBinaryHeader(r);
    f.WriteBinaryVelocity(r);
}

// The bytes as the three configuration records (framed so that they load) and a record for
// the state log; the report of every kind and mode over whatever settings they give.
void RunReports(const uint8_t* data, size_t size, const fs::path& dir)
{
    auto at = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    auto record = [&](size_t from, size_t length, uint8_t id) {
        std::vector<uint8_t> r(length);
        for (size_t i = 0; i < length; ++i)
            r[i] = at(from + i);
        r[1] = id;
        fuzzframe::Frame(r);
        return r;
    };
    CQlFile f;
    f.m_hardwareFound = f.m_conf.SetHardwareConfig(record(0, HARDWARE_CONFIG_SIZE, REC_HARDWARE_CONFIG));
    f.m_headFound = f.m_conf.SetHeadConfig(record(48, HEAD_CONFIG_SIZE, REC_HEAD_CONFIG));
    f.m_userFound = f.m_conf.SetUserConfig(record(272, USER_CONFIG_SIZE, REC_USER_CONFIG));
    f.m_config.ReadConf(f.m_conf, TRUE);
    // The last bytes pick the kind and the modes the serials seldom give, and the files written.
    const uint8_t modes = size > 0 ? data[size - 1] : 0;
    f.m_kind = modes % 7;
    f.m_config.m_HighResolution = modes & 0x08;
    f.m_config.m_IsXb3rp = modes & 0x10;
    const uint16_t marks = static_cast<uint16_t>(size > 2 ? data[size - 2] | (data[size - 3] << 8) : 0);
    for (int mark = 0; mark < WRITTEN_COUNT; ++mark)
        f.m_written[mark] = (marks >> (mark % 16)) & 1;
    const std::string base = (dir / "report").string();
    if (modes & 0x20)
        (void)f.m_waveParamFile.Open(base + ".wap");
    // A header-only run, or one that wrote the marked files (the full-detail bit picks the
    // longer wave-header list).
    const uint32_t options = (modes & 0x40) ? EXPORT_HEADER
                                            : EXPORT_HEADER | EXPORT_SYSTEM_STATE | ((modes & 0x80) ? EXPORT_FULL_DETAIL : 0);
    if (f.m_headerFile.Open(base + ".hdr"))
        f.WriteHeaderFile(options, base);
    // The bytes, framed, as one record of the state log (its id is the second byte).
    if (f.OpenSystemStateLog(base)) {
        std::vector<uint8_t> r(data, data + size);
        fuzzframe::Frame(r);
        if (r.size() >= 12 && IsRecordValid(r.data(), r.size()))
            f.LogSystemState(r.data(), nullptr);
        f.CloseSystemStateLog();
    }
    f.CloseOutputFiles(TRUE, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fuzz_convert." + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    // Three choice bytes, then the file: whole raw files (the seeds) stay as they are.
    // Byte 0: bits 0-2 the file kind by extension, bits 3-5 the three run switches, bit 6 a
    // header-only run (bit 7 with the full detail). Byte 1: 0 for every option bit, else the
    // selection of the bits from 9 on. Byte 2: bit 0 frames the file's records again.
    constexpr size_t kChoice = 3;
    if (size < kChoice)
        return 0;
    const uint8_t choice = data[0], selection = data[1], shape = data[2];
    data += kChoice;
    size -= kChoice;
    static const char* const kExtensions[] = {".mrv", ".zmp", ".dvx", ".lbr", ".jqv", ".ktp", ".skq", ".skb"};
    const fs::path raw = dir / (std::string("raw") + kExtensions[choice % 8]);
    {
        std::vector<uint8_t> bytes(data, data + size);
        if (shape & 1)
            fuzzframe::FrameStream(bytes);
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    CQlFile file;
    if (file.OpenDataFile(raw.string())) {
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        // Every bit, the header report and the state log included, or a header-only run, or a
        // selection of the bits.
        uint32_t options = 0x1FFFF;
        if (choice & 0x40)
            options = EXPORT_HEADER | (choice & 0x80 ? EXPORT_FULL_DETAIL : 0);
        else if (selection != 0)
            options &= (static_cast<uint32_t>(selection) << 9) | 0x1FF | EXPORT_BINARY_VELOCITY | EXPORT_FULL_DETAIL;
        file.Convert((dir / "out.x").string(), &start, &end, options, (choice >> 3) & 1, (choice >> 4) & 1,
                     (choice >> 5) & 1, 1, ";");
    }
    RunWriters(data, size);
    RunReports(data, size, dir);
    return 0;
}
