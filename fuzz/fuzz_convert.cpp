// Opens arbitrary bytes as a raw data file and converts them with every option bit, into a
// folder of its own; then hands the same bytes, as one record, to every line writer.
#include "QlFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <unistd.h>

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
    (void)f.FormatLabVelocityLine(r, ensemble, 0);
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fuzz_convert." + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    // The first byte picks the file kind by extension.
    static const char* const kExtensions[] = {".mrv", ".zmp", ".dvx", ".lbr", ".jqv", ".ktp", ".skq", ".skb"};
    const char* ext = kExtensions[size > 0 ? data[0] % 8 : 0];
    const fs::path raw = dir / (std::string("raw") + ext);
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CQlFile file;
    if (file.OpenDataFile(raw.string())) {
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        // Every bit, the header report and the state log included; the third byte may ask
        // for a header-only run, or pick a selection of the bits.
        uint32_t options = 0x1FFFF;
        if (size > 2 && (data[2] & 1))
            options = EXPORT_HEADER | (data[2] & 2 ? EXPORT_FULL_DETAIL : 0);
        else if (size > 3 && (data[2] & 0x80))
            options &= (static_cast<uint32_t>(data[3]) << 9) | 0x1FF | EXPORT_BINARY_VELOCITY | EXPORT_FULL_DETAIL;
        file.Convert((dir / "out.x").string(), &start, &end, options, size > 1 ? data[1] & 1 : 0,
                     size > 1 ? (data[1] >> 1) & 1 : 0, size > 1 ? (data[1] >> 2) & 1 : 0, 1, ";");
    }
    RunWriters(data, size);
    return 0;
}
