// The synthetic data files the data-window tests open in the program, and a folder for them.
#pragma once

#include "charts/documents/tests/DocFixtures.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/WaveRecordBuilder.h"
#include "testsupport/core/TempFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>

namespace datafiles {

// A current profiler of 3 beams and the cells, a profile a minute for 40 minutes.
inline testsupport::Bytes ProfilerFile(int cells)
{
    testsupport::ConfigSetup setup = doctest::ProfilerConfig(3, cells);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < 40; ++k)
        file.Add(doctest::Profile(60 * k, 3, cells, static_cast<int16_t>(100 + 5 * k), 60));
    return file.Data();
}

// A wave profiler's current profile of 3 beams and 5 cells at the seconds, velocities 100 + 10k.
inline testsupport::Bytes WaveProfilerProfile(int seconds, int k)
{
    testsupport::ProfileFields f;
    f.id = REC_PROFILE_EXT;
    f.clock = testsupport::AddSeconds(doctest::At(0), seconds);
    f.beams = 3;
    f.cells = 5;
    f.pressure = 10000;
    f.velocity.assign(15, static_cast<int16_t>(100 + 10 * k));
    f.amplitude.assign(15, 60);
    return testsupport::BuildProfile(f);
}

// A wave profiler's file: a profile every 600 s and a burst every hour, for the hours.
inline testsupport::Bytes WaveAndProfileFile(int hours)
{
    testsupport::ConfigSetup setup = doctest::WaveProfilerConfig(false);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    for (int h = 0; h < hours; ++h) {
        for (int k = 0; k < 6; ++k)
            file.Add(WaveProfilerProfile(3600 * h + 600 * k, k));
        for (const testsupport::Bytes& r : doctest::RawBurst(3600 * h + 30, h))
            file.Add(r);
    }
    return file.Data();
}

// A wave profiler's file whose two bursts, at 30 and 3630 s, the wave library processes (a
// synthetic sea), then a profile every 600 s over the two hours.
inline testsupport::Bytes SeaAndProfileFile()
{
    const doctest::SyntheticSea sea;
    testsupport::Bytes file = sea.File({{30}, {3630}}, 7230);
    for (int k = 0; k < 12; ++k) {
        const testsupport::Bytes profile = WaveProfilerProfile(600 * k, k % 6);
        file.insert(file.end(), profile.begin(), profile.end());
    }
    return file;
}

// A wave profiler's hours: a profile of 5 cells every 600 s and an hourly burst of 512 samples
// of an 8 s swell whose height grows through the hours. Its bursts are whole, so processing
// makes wave parameters of them. The setup and the profiles' interval may be another's.
inline testsupport::Bytes SwellWaveProfilerFile(int hours,
                                                const testsupport::ConfigSetup& setup = doctest::WaveProfilerConfig(false),
                                                int profileSeconds = 600)
{
    using namespace testsupport;
    constexpr double kTwoPi = 2 * std::numbers::pi;
    DataFileBuilder file(setup);
    for (int h = 0; h < hours; ++h) {
        for (int k = 0; k < 3600 / profileSeconds; ++k) {
            ProfileFields f;
            f.id = REC_PROFILE_EXT;
            f.clock = doctest::At(3600 * h + profileSeconds * k);
            f.beams = 3;
            f.cells = 5;
            f.pressure = 10000;
            for (int i = 0; i < 15; ++i) f.velocity.push_back(static_cast<int16_t>(200 * std::sin(0.3 * (h * 6 + k) + i)));
            f.amplitude.assign(15, static_cast<uint8_t>(90 + h));
            file.Add(BuildProfile(f));
        }
        WaveHeaderFields header;
        header.time = doctest::At(3600 * h + 30);
        header.samples = 512;
        header.battery = 120;
        header.heading = 900;
        header.temperature = 1200;
        header.minPressure = 9000;
        header.maxPressure = 11000;
        header.noise[0] = header.noise[1] = header.noise[2] = 20;
        file.Add(BuildWaveHeaderRecord(header));
        const double amplitude = 200 + 20 * h;  // mm
        for (int l = 0; l < 512; ++l) {
            const double phase = kTwoPi * l / 16.0;  // 8 s at 2 Hz
            WaveSampleFields s;
            s.pressure = static_cast<uint16_t>(std::lround(10000 + amplitude * std::sin(phase)));
            s.ast1 = static_cast<uint16_t>(std::lround(10000 + amplitude * std::sin(phase)));
            for (int b = 0; b < 3; ++b)
                s.velocity[b] = static_cast<int16_t>(std::lround(amplitude * std::cos(phase + b * 2.1)));
            s.amplitude[0] = s.amplitude[1] = s.amplitude[2] = 120;
            s.amplitude[3] = 200;
            file.Add(BuildWaveSampleRecord(s));
        }
    }
    return file.Data();
}

// A wave profiler that measures every 30 s with waves on, so that reading its header raises
// the notice that the instrument lengthens its measurement interval: two hours of profiles
// and whole bursts.
inline testsupport::Bytes FrequentWaveProfilerFile()
{
    return SwellWaveProfilerFile(2, testsupport::SetupRaisingNotice(testsupport::NoticeHeader::WaveInterval), 30);
}

// Writes the bytes as a file of the name in a folder of its own, removed at the end.
struct DataFolder {
    std::filesystem::path dir = testsupport::UniqueTempPath("-data");
    DataFolder() { std::filesystem::create_directories(dir); }
    ~DataFolder() { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const testsupport::Bytes& bytes) const
    {
        const std::filesystem::path p = dir / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p.string();
    }
    // The bytes of the file of the name; empty when there is none.
    testsupport::Bytes Read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return testsupport::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

} // namespace datafiles
