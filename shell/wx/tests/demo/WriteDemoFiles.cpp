// Writes the synthetic data files the desktop tests open in the real program: a current
// profiler of 20 cells, the same as a high-resolution profiler's and as one recording earth
// velocities, a wave profiler with profiles and full bursts of waves, and one that measures
// every 30 s, whose configuration raises the notice of a lengthened measurement interval. Usage:
// write_demo_files <folder>; prints the paths it wrote.
#include "shell/wx/tests/DataFileFixtures.h"

#include "charts/documents/tests/DocFixtures.h"
#include "platform/ByteAccess.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

bool Write(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
    std::printf("%s\n", path.string().c_str());
    return true;
}

// Three days of 300 s profiles of 3 beams and 20 cells: a semi-diurnal tide whose speed falls
// off with distance, and an echo that weakens with range. The high-resolution profiler's
// firmware option shows that profiler's settings, and its profiles are high-resolution ones.
// In earth coordinates the tide turns (east, north and up velocities) under a head at heading
// 40 degrees, pitch 3 and roll -2.
Bytes Profiler20(uint16_t optionWord = 0, bool earth = false)
{
    constexpr int kCells = 20, kBeams = 3, kInterval = 300, kProfiles = 3 * 288 + 1;
    ConfigSetup setup = doctest::ProfilerConfig(kBeams, kCells, kInterval);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    if (earth)
        setup.userWords[usercfg::COORDINATE_SYSTEM] = 0;
    setup.optionWord = optionWord;
    DataFileBuilder file(setup);
    ProfileFields f;
    f.id = REC_PROFILE;
    f.beams = kBeams;
    f.cells = kCells;
    f.pressure = 10000;
    f.velocity.resize(kBeams * kCells);
    f.amplitude.resize(kBeams * kCells);
    for (int k = 0; k < kProfiles; ++k) {
        const double t = k * kInterval / 3600.0;
        f.clock = doctest::At(int64_t{kInterval} * k);
        for (int b = 0; b < kBeams; ++b)
            for (int c = 0; c < kCells; ++c) {
                const double phase = kTwoPi * t / 12.42;
                const double fall = 1.0 - c / 30.0;
                const double tide = earth ? (b == 0 ? 800 * std::sin(phase) : b == 1 ? 500 * std::cos(phase) : 20.0) * fall
                                          : 800 * std::sin(phase + b * 0.4) * fall;
                const size_t i = static_cast<size_t>(b * kCells + c);
                f.velocity[i] = static_cast<int16_t>(std::lround(tide));
                f.amplitude[i] = static_cast<uint8_t>(std::clamp(170 - 6 * c + (k + 3 * b) % 7, 20, 255));
            }
        if (optionWord == OPTION_CODE_HR) {
            HrProfileFields hr;
            hr.clock = f.clock;
            hr.beams = kBeams;
            hr.cells = kCells;
            hr.pressure = f.pressure;
            hr.velocity = f.velocity;
            hr.amplitude = f.amplitude;
            hr.correlation.assign(f.amplitude.size(), 90);
            file.Add(BuildHrProfile(hr));
        } else if (earth) {
            Bytes r = BuildProfile(f);
            bytes::PutI16(r.data(), 18, 400);
            bytes::PutI16(r.data(), 20, 30);
            bytes::PutI16(r.data(), 22, -20);
            RefreshChecksum(r);
            file.Add(r);
        } else {
            file.Add(BuildProfile(f));
        }
    }
    return file.Data();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_demo_files <folder>\n");
        return 2;
    }
    const fs::path dir(argv[1]);
    std::error_code ec;
    fs::create_directories(dir, ec);
    const bool ok = Write(dir / "PROFILER20.zmp", Profiler20())
                    && Write(dir / "WAVES.skq", datafiles::SwellWaveProfilerFile(24))
                    && Write(dir / "HIGHRES.zmp", Profiler20(OPTION_CODE_HR))
                    && Write(dir / "EARTH20.zmp", Profiler20(0, true))
                    && Write(dir / "FAST.skq", datafiles::FrequentWaveProfilerFile());
    return ok ? 0 : 1;
}
