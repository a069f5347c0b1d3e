/*
 * Builds instrument data files in memory, record by record, for the document tests to save and
 * load. A file starts from a configuration, and records follow in the order they are added, so
 * gaps, late records and damaged ones are placed by hand. Times are offsets in seconds from one
 * base time, and values follow simple formulas of the record index, which lets a test work out
 * what it expects. SyntheticSea goes in two stages: its constructor loads a file of the
 * configuration alone to obtain the set-up and processing parameters, and File then generates
 * bursts that fit them.
 */
#include "charts/documents/tests/DocFixtures.h"

#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <cmath>

namespace doctest {

using namespace testsupport;

// Fields not set here stay zero, so the offset counts from the full hour: At(3600) is 11:00:00 and
// At(10801) is 13:00:01.
SYSTEMTIME At(int64_t seconds)
{
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 1;
    t.wHour = 10;
    return AddSeconds(t, seconds);
}

CSystemTime CAt(int64_t seconds) { return CSystemTime(At(seconds)); }

// The beam count goes into both the head and the user configuration, and the two must agree.
// Records added later need the same beams and cells, as CurrentProfilerFile shows with its one
// record of 19 cells.
ConfigSetup ProfilerConfig(int beams, int cells, uint16_t interval)
{
    ConfigSetup s = SetupForKind(Kind::Profiler, interval, 3600);
    s.headBeams = static_cast<uint16_t>(beams);
    s.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
    s.userWords[usercfg::CELLS] = static_cast<uint16_t>(cells);
    s.userWords[usercfg::COORDINATE_SYSTEM] = 2;
    return s;
}

Bytes Profile(int64_t seconds, int beams, int cells, int16_t v, uint8_t a)
{
    ProfileFields f;
    f.id = REC_PROFILE;
    f.clock = At(seconds);
    f.beams = beams;
    f.cells = cells;
    f.pressure = 10000;
    // One value per beam and cell, all equal, so the beam-by-cell order within the record does not
    // matter to a test.
    f.velocity.assign(static_cast<size_t>(beams * cells), v);
    f.amplitude.assign(static_cast<size_t>(beams * cells), a);
    return BuildProfile(f);
}

Bytes CurrentProfilerFile()
{
    DataFileBuilder file(ProfilerConfig(3, 20));
    for (int k = 0; k <= 11; ++k) {
        // Leaves a gap of four intervals: after k = 3 at 180 s the next record is k = 7 at 420 s.
        if (k >= 4 && k <= 6)
            continue;
        file.Add(Profile(60 * k, 3, 20, static_cast<int16_t>(FixtureVelocity(k)),
                         static_cast<uint8_t>(FixtureAmplitude(k))));
        // 999 and 99 lie outside the fixture's own ranges (velocity up to 210, amplitude up to
        // 61), so this record would show in a result if it were taken.
        if (k == 8)
            file.Add(Profile(60 * k + 30, 3, 19, 999, 99));
    }
    return file.Data();
}

Bytes Xb3rpProfilerFile(int beams)
{
    testsupport::ConfigSetup s = testsupport::SetupForKind(testsupport::Kind::Xb3rpProfiler, 60, 3600);
    s.headBeams = static_cast<uint16_t>(beams);
    s.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
    s.userWords[usercfg::CELLS] = 3;
    testsupport::DataFileBuilder file(s);
    file.AddStringRecord("ID,SN=4321");
    const size_t values = static_cast<size_t>(beams) * 3;
    for (int e = 0; e < 4; ++e) {
        for (int p = 1; p <= 3; ++p) {
            testsupport::Xb3rpProfileFields f;
            f.clock = At(60 * e + p - 1);
            f.beams = beams;
            f.cells = 3;
            // The counter restarts at 1 in each ensemble. With e = 2 the pings come at 120, 121
            // and 122 s with amplitudes 120, 122 and 124, a mean of 122.
            f.counter = p;
            f.velocity.assign(values, 50);
            f.amplitude.assign(values, static_cast<uint8_t>(100 + 10 * e + 2 * (p - 1)));
            f.correlation.assign(values, 90);
            file.Add(testsupport::BuildXb3rpProfile(f));
        }
    }
    return file.Data();
}

} // namespace doctest

#include "wavelib/testsupport/SyntheticBurst.h"
#include "testsupport/WaveRecordBuilder.h"
#include "wavelib/include/Swellkit64.h"

namespace doctest {

using namespace testsupport;

ConfigSetup WaveProfilerConfig(bool ast)
{
    ConfigSetup s = SetupForKind(Kind::WaveProfiler, 600, 3600);
    s.userWords[usercfg::BEAMS] = 3;
    s.userWords[usercfg::CELLS] = 5;
    s.userWords[usercfg::WAVE_SAMPLES] = 512;
    // The mode word is a bit mask; this assignment leaves the diagnostics bit as the only one set.
    s.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_DIAGNOSTICS;
    if (ast)
        s.optionWord = OPTION_CODE_AST;
    return s;
}

std::vector<Bytes> RawBurst(int64_t seconds, int k)
{
    std::vector<Bytes> out;
    WaveHeaderFields h;
    h.time = At(seconds);
    // The header announces 512 samples although only 8 follow, so the burst is incomplete by its
    // own header.
    h.samples = 512;
    h.battery = static_cast<uint16_t>(120 + k);
    h.temperature = static_cast<int16_t>(1000 + 100 * k);
    h.noise[0] = 20;
    out.push_back(BuildWaveHeaderRecord(h));
    for (int l = 0; l < 8; ++l) {
        WaveSampleFields f;
        f.pressure = static_cast<uint16_t>(10000 + l);
        f.ast1 = static_cast<uint16_t>(5000 + l);
        f.velocity[0] = static_cast<int16_t>(100 + l);
        f.velocity4OrAst2 = static_cast<uint16_t>(6000 + l);
        f.amplitude[0] = 100;
        // With the surface track in use this fourth amplitude holds its quality, alternating 0 and
        // 50 from sample to sample.
        f.amplitude[3] = l % 2 ? 50 : 0;
        out.push_back(BuildWaveSampleRecord(f));
    }
    return out;
}

Bytes WaveProfilerFile(bool ast)
{
    DataFileBuilder file(WaveProfilerConfig(ast));
    auto add = [&file](const std::vector<Bytes>& records) {
        for (const Bytes& r : records)
            file.Add(r);
    };
    add(RawBurst(0, 0));
    add(RawBurst(3600, 1));
    // The short header still gets a clock, which puts it in the 7200 s slot between bursts 1 and
    // 3.
    RecordOptions clock;
    clock.clock = At(7200);
    file.Add(BuildRecordOfSize(REC_WAVE_HEADER, 20, clock)); // too short to decode
    add(RawBurst(10801, 3));
    add(RawBurst(18000, 5));
    return file.Data();
}

} // namespace doctest

namespace doctest {

Bytes ProcessedCurrent(int64_t seconds, int16_t v, bool badChecksum)
{
    ProcessedCurrentFields f;
    f.clock = At(seconds);
    f.beams = 3;
    f.cells = 20;
    f.velocity.assign(60, v);
    f.snr.assign(60, 2000);
    f.cellFlags.assign(20, 0);
    f.cellResult4.assign(20, 0);
    Bytes r = BuildProcessedCurrent(f);
    // XOR with a non-zero constant is certain to change the byte, while the record keeps its
    // length, so the next record still starts where it should.
    if (badChecksum)
        r[r.size() - 1] ^= 0x5A;
    return r;
}

Bytes ProcessedCurrentFile()
{
    DataFileBuilder file(ProfilerConfig(3, 20));
    for (int k = 1; k <= 7; ++k) {
        file.Add(Profile(60 * k, 3, 20, static_cast<int16_t>(FixtureVelocity(k)),
                         static_cast<uint8_t>(FixtureAmplitude(k))));
        const int16_t qc = static_cast<int16_t>(500 + k);
        // The tests for 2 and 4 must come before k < 6, which would match them too. That last
        // branch is left with k = 1, 3 and 5, whose velocities are 501, 503 and 505.
        if (k == 2)
            file.Add(ProcessedCurrent(60 * k + 30, qc));
        else if (k == 4)
            file.Add(ProcessedCurrent(60 * k, qc, true));
        else if (k < 6)
            file.Add(ProcessedCurrent(60 * k, qc));
    }
    return file.Data();
}

} // namespace doctest

namespace doctest {

Bytes ProcessedWaveFile(int offsetSeconds)
{
    DataFileBuilder file(WaveProfilerConfig(false));
    for (int k : {0, 1, 2, 4}) {
        const int64_t seconds = 3600 * k + offsetSeconds;
        WaveParamsFields p;
        p.time = At(seconds);
        p.hm0 = static_cast<uint16_t>(1000 * (k + 1));
        p.method = WAVE_METHOD_PUV;
        file.Add(BuildWaveParamsRecord(p));
        // Bins differ by one count and bursts by 1000, so a value tells both its burst and its
        // bin: 2005 is bin 5 of k = 1, or 0.2005 m^2/Hz.
        std::vector<uint16_t> values(48);
        for (int i = 0; i < 48; ++i)
            values[static_cast<size_t>(i)] = static_cast<uint16_t>(1000 * (k + 1) + i);
        file.Add(BuildEnergySpectrumRecord(At(seconds), 0, 65535, values));
    }
    return file.Data();
}

} // namespace doctest

namespace doctest {

namespace {

// The header and samples of one burst at t of the wave amplitude.
std::vector<Bytes> SeaBurst(const WaveSetup& setup, const WaveProcPar& par, const SYSTEMTIME& t, double amplitude)
{
    constexpr int kSamples = SyntheticSea::kSamples;
    swellkit::test::BurstSpec sea;
    sea.method = par.method;
    sea.spectrumType = par.spectrumType;
    sea.coordSys = setup.m_WaveCoordinateSystem;
    sea.kind = setup.m_InstrumentType;
    sea.rateCode = setup.m_SamplingRateCode;
    sea.headFreq = static_cast<float>(setup.m_HeadFrequency);
    sea.samples = kSamples;
    sea.beamMask = par.beamMask;
    // Rate code 0 stands for 0.75 Hz; other codes are the rate in Hz themselves.
    const double fs = sea.rateCode == 0 ? 0.75 : sea.rateCode;
    // Moves 0.125 Hz to the nearest multiple of fs / 1024, so that the burst holds a whole number
    // of wave cycles. At 1 Hz that is 128 cycles and exactly 0.125 Hz; at 0.75 Hz, 170.67 rounds
    // to 171 cycles, about 0.1252 Hz.
    sea.waves = {{std::round(0.125 * kSamples / fs) * fs / kSamples, amplitude, 200.0, 0.3}};
    sea.noise = 0.002;
    const swellkit::test::SyntheticBurst burst = swellkit::test::MakeBurst(sea);

    std::vector<Bytes> records;
    WaveHeaderFields h;
    h.time = t;
    h.samples = kSamples;
    // The cell geometry comes from the generated burst, so the header describes the cells its
    // velocities were made for.
    h.cellDistance = static_cast<uint16_t>(burst.header.cellDistanceCount);
    h.cellSize = static_cast<uint16_t>(burst.header.cellSizeCount);
    records.push_back(BuildWaveHeaderRecord(h));
    for (const WaveSample& s : burst.samples) {
        WaveSampleFields f;
        // Records hold thousandths of the physical units. Rounding to the nearest count matters
        // because a bare cast would cut towards zero and bias the small signals.
        f.pressure = static_cast<uint16_t>(std::lround(s.pressure * 1000.0));
        f.velocity[0] = static_cast<int16_t>(std::lround(s.velocity1 * 1000.0));
        f.velocity[1] = static_cast<int16_t>(std::lround(s.velocity2 * 1000.0));
        f.velocity[2] = static_cast<int16_t>(std::lround(s.velocity3 * 1000.0));
        f.velocity4OrAst2 = static_cast<uint16_t>(std::lround(s.velocity4OrAst2 * 1000.0));
        for (int a = 0; a < 3; ++a)
            f.amplitude[a] = static_cast<uint8_t>(s.amplitude[a]);
        records.push_back(BuildWaveSampleRecord(f));
    }
    return records;
}

} // namespace

ConfigSetup SyntheticSea::Config()
{
    ConfigSetup s = WaveProfilerConfig(false);
    // Replaces the 512 samples of the base configuration, to match the count that SeaBurst writes
    // in its headers.
    s.userWords[usercfg::WAVE_SAMPLES] = kSamples;
    return s;
}

// The load comes first because the set-up is taken from the loaded document. If it fails, setup
// stays zero-initialised and nothing is reported here. The parameters are read from the same
// workspace afterwards, and File needs both.
SyntheticSea::SyntheticSea()
{
    env.loadingData = true;
    testsupport::TempFile head(DataFileBuilder(Config()).Data(), ".zmp");
    CBurstTSDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(3600);
    if (doc.LoadFile(head.PathString(), CAt(0), CAt(3600), from, to))
        setup = doc.Wave().m_Setup;
    env.workspace.m_waveProcParam.GetProcPar(par);
}

Bytes SyntheticSea::File(std::initializer_list<Burst> bursts, int64_t end) const
{
    DataFileBuilder b(Config());
    for (const Burst& burst : bursts) {
        const std::vector<Bytes> records = SeaBurst(setup, par, At(burst.seconds), burst.amplitude);
        // The limit counts the header too: 1 gives the header alone, 101 the header and 100
        // samples, and the default SIZE_MAX the whole burst of 1025 records.
        for (size_t i = 0; i < std::min(burst.records, records.size()); ++i)
            b.Add(records[i]);
    }
    // Only the time is given for this closing header, and no samples follow it.
    b.Add(BuildWaveHeaderRecord(WaveHeaderFields{At(end)}));
    return b.Data();
}

} // namespace doctest
