// Writes the seed corpora of the fuzz targets into the folder given as the argument, one
// folder per target: configured files of each kind with a few records, wave bursts with valid
// clocks, processed wave records, chart states and workspace files, each in the layout its
// target reads (choice bytes first where the target has them). The records come from the test
// builders, so every seed passes the checks a random input seldom passes.
#include "fuzz/FuzzDocuments.h"
#include "fuzz/FuzzWorkspace.h"
#include "fuzz/FuzzWorkspaceRead.h"

#include "flowkit/include/Flowkit64.h"
#include "platform/ByteAccess.h"
#include "platform/chart/ChartEngine.h"
#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/InsRecordBuilder.h"
#include "testsupport/SensorRecordBuilder.h"
#include "testsupport/WaveRecordBuilder.h"
#include "wavelib/testsupport/SyntheticBurst.h"
#include "workspace/PelmiraGUIDoc.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace testsupport;
namespace wt = swellkit::test;

namespace {

fs::path g_root;
int g_seeds = 0;

void Seed(const std::string& target, const std::string& name, const Bytes& bytes)
{
    const fs::path dir = g_root / target;
    fs::create_directories(dir);
    fuzzworkspace::WriteWholeFile(dir / name, bytes);
    ++g_seeds;
}

Bytes Join(const std::vector<Bytes>& parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        Append(out, p);
    return out;
}

SYSTEMTIME At(int seconds) { return AddSeconds(MakeTime(2024, 1, 1, 0, 10, 0), seconds); }

// ---- Raw files of each kind ------------------------------------------------------------------

struct KindFile {
    const char* name;
    Kind kind;
    int extension; // index into fuzz_convert's extension list
    Bytes file;
};

// A record of the size with the clock at offset 4, the rest zeros, its checksum set.
Bytes Timed(uint8_t id, size_t size, const SYSTEMTIME& t)
{
    Bytes r = BuildRecordOfSize(id, size);
    const auto clock = EncodeBcdClock(t);
    std::copy(clock.begin(), clock.end(), r.begin() + 4);
    RefreshChecksum(r);
    return r;
}

// The sensor record (0x02) between the measurements of the current meters and profilers.
Bytes SensorBetween(const SYSTEMTIME& t)
{
    SensorFields f;
    f.clock = t;
    f.battery = 123;
    f.soundSpeed = 15000;
    f.heading = 900;
    f.pitch = -15;
    f.roll = 25;
    f.temperature = 1520;
    f.pressure = 12345;
    return BuildSensorRecord(REC_SENSOR, f, 32); // the full layout
}

// The lab velocimeter's short sensor record (0x02): the boundary distance and its quality.
Bytes LabSensor()
{
    SensorFields f;
    f.labVelocimeter = true;
    f.boundaryDistance = 1234;
    f.boundaryQuality = 56;
    return BuildSensorRecord(REC_SENSOR, f, 16);
}

// Profiles (or point velocities) ten minutes apart, with a sensor record between them.
Bytes CurrentBody(uint8_t profileId, int beams, int cells, int count)
{
    Bytes body;
    for (int k = 0; k < count; ++k) {
        const SYSTEMTIME t = At(600 * k);
        if (profileId == 0x01 || profileId == 0x70 || profileId == 0x81) {
            PointVelocityFields f;
            f.id = profileId;
            f.clock = t;
            f.beams = beams;
            f.ensembleCounter = static_cast<uint16_t>(k);
            f.velocity[0] = static_cast<int16_t>(100 * k);
            f.velocity[1] = static_cast<int16_t>(-50 * k);
            Append(body, BuildPointVelocity(f));
        } else {
            ProfileFields f;
            f.id = profileId;
            f.clock = t;
            f.beams = beams;
            f.cells = cells;
            f.pressure = 10000 + 100 * static_cast<uint32_t>(k);
            for (int i = 0; i < beams * cells; ++i) {
                f.velocity.push_back(static_cast<int16_t>((137 * i + 51 * k) % 2001 - 1000));
                f.amplitude.push_back(static_cast<uint8_t>(40 + 7 * i + k));
            }
            Append(body, profileId == 0x21 ? BuildSampleProfile(t, k, beams, cells, 40) : BuildProfile(f));
        }
        if (k + 1 < count)
            Append(body, SensorBetween(AddSeconds(t, 300)));
    }
    return body;
}

// A current meter's diagnostics: the header, then samples a second apart.
Bytes Diagnostics(const SYSTEMTIME& t, int beams, int samples)
{
    Bytes body = Timed(REC_DIAG_HEADER, 36, t);
    for (int k = 0; k < samples; ++k) {
        PointVelocityFields f;
        f.id = REC_DIAG_DATA;
        f.clock = AddSeconds(t, k + 1);
        f.beams = beams;
        f.velocity[0] = static_cast<int16_t>(300 + 10 * k);
        f.velocity[1] = static_cast<int16_t>(400 - 10 * k);
        Append(body, BuildPointVelocity(f));
    }
    return body;
}

// High-resolution profiles (0x2A) a second apart, as a burst gives them.
Bytes HrBurst(int beams, int cells, int count)
{
    Bytes body;
    for (int k = 0; k < count; ++k) {
        HrProfileFields f;
        f.clock = At(k);
        f.clock.wMilliseconds = static_cast<WORD>(250 * (k % 4));
        f.beams = beams;
        f.cells = cells;
        f.pressure = 20000;
        f.lag2Count = 2;
        for (int i = 0; i < beams * cells; ++i) {
            f.velocity.push_back(static_cast<int16_t>(200 * i - 300 + k));
            f.amplitude.push_back(static_cast<uint8_t>(120 - i));
            f.correlation.push_back(static_cast<uint8_t>(70 + i % 30));
        }
        Append(body, BuildHrProfile(f));
    }
    return body;
}

// XB3RP pings: three a second apart for each ensemble, ensembles a minute apart.
Bytes Xb3rpPings(int beams, int cells, int ensembles, const SYSTEMTIME& start)
{
    Bytes body;
    for (int e = 0; e < ensembles; ++e)
        for (int p = 1; p <= 3; ++p) {
            Xb3rpProfileFields f;
            f.clock = AddSeconds(start, 60 * e + p - 1);
            f.beams = beams;
            f.cells = cells;
            f.pressure = 15000;
            f.counter = p;
            for (int i = 0; i < beams * cells; ++i) {
                f.velocity.push_back(static_cast<int16_t>(50 * i - 100 + 10 * e));
                f.amplitude.push_back(static_cast<uint8_t>(100 + 10 * e + 2 * (p - 1)));
                f.correlation.push_back(static_cast<uint8_t>(90 - i % 20));
            }
            Append(body, BuildXb3rpProfile(f));
        }
    return body;
}

// A two-beam meter's profiles (0x40) with stage (0x42) and range (0x41) records.
Bytes TwoBeamBody(int cells, int count)
{
    Bytes body;
    for (int k = 0; k < count; ++k) {
        const SYSTEMTIME t = At(600 * k);
        ProfileFields f;
        f.id = REC_TWO_BEAM_PROFILE;
        f.clock = t;
        f.beams = 2;
        f.cells = cells;
        for (int i = 0; i < 2 * cells; ++i) {
            f.velocity.push_back(static_cast<int16_t>(100 + 20 * i - 5 * k));
            f.amplitude.push_back(static_cast<uint8_t>(90 - 3 * i));
        }
        Append(body, BuildProfile(f));
        StageFields stage;
        stage.samples = 2 + k;
        stage.blankingMm = 500;
        stage.pressure = 10000;
        stage.stageMm = static_cast<int16_t>(1200 + 10 * k);
        stage.stageQuality = 80;
        stage.pressureStageMm = 1190;
        stage.pressureStageQuality = 70;
        Append(body, BuildStage(stage));
        RawAmplitudeFields range;
        range.clock = AddSeconds(t, 1);
        range.beams = 2;
        range.cells = cells;
        range.noise[0] = 20;
        range.noise[1] = 22;
        Append(body, BuildRawAmplitude(range));
    }
    return body;
}

// A velocimeter with an inertial sensor giving orientation: its header, system records and
// samples, each sample with its inertial record, and a probe check.
Bytes InertialVelocimeterBody(int samples)
{
    NoiseHeaderFields header;
    header.clock = At(0);
    header.noise[0] = header.noise[1] = header.noise[2] = 40;
    Bytes body = BuildNoiseHeader(header);
    SensorFields system;
    system.clock = At(0);
    system.soundSpeed = 15000;
    system.temperature = 1000;
    Append(body, BuildSensorRecord(REC_PV_SYSTEM, system));
    ProbeCheckFields check;
    check.sampleCount = 8;
    for (int i = 0; i < 3 * 8; ++i)
        check.samples.push_back(static_cast<uint8_t>(30 + 5 * (i % 8)));
    Append(body, BuildProbeCheck(check));
    InsFields ins;
    ins.subType = 0xC3;
    ins.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int c = 0; c < samples; ++c) {
        PvVelocityFields pv;
        pv.counter = static_cast<uint8_t>(c);
        pv.velocity[0] = static_cast<int16_t>(1000 - 50 * c);
        pv.velocity[1] = static_cast<int16_t>(20 * c);
        pv.amplitude[0] = pv.amplitude[1] = pv.amplitude[2] = 100;
        pv.correlation[0] = pv.correlation[1] = pv.correlation[2] = 90;
        Append(body, BuildPvVelocity(pv));
        ins.counter = static_cast<uint8_t>(c);
        ins.acceleration = {0.1f * static_cast<float>(c), 0.2f, 9.8f};
        Append(body, BuildInsRecord(ins));
    }
    return body;
}

// The raw burst (header and samples) of a wave run: a synthetic sea of one swell.
std::vector<Bytes> WaveBurstRecords(const wt::BurstSpec& spec, const SYSTEMTIME& t)
{
    const wt::SyntheticBurst burst = wt::MakeBurst(spec);
    std::vector<Bytes> records;
    WaveHeaderFields h;
    h.time = t;
    h.samples = static_cast<uint16_t>(spec.samples);
    h.cellDistance = static_cast<uint16_t>(burst.header.cellDistanceCount);
    h.cellSize = static_cast<uint16_t>(burst.header.cellSizeCount);
    records.push_back(BuildWaveHeaderRecord(h));
    auto mm = [](double v) { return static_cast<uint16_t>(std::lround(v * 1000.0)); };
    for (const WaveSample& s : burst.samples) {
        WaveSampleFields f;
        f.pressure = mm(s.pressure);
        f.ast1 = mm(s.astDistance1);
        f.velocity[0] = static_cast<int16_t>(std::lround(s.velocity1 * 1000.0));
        f.velocity[1] = static_cast<int16_t>(std::lround(s.velocity2 * 1000.0));
        f.velocity[2] = static_cast<int16_t>(std::lround(s.velocity3 * 1000.0));
        f.velocity4OrAst2 = mm(s.velocity4OrAst2);
        for (int a = 0; a < 3; ++a)
            f.amplitude[a] = static_cast<uint8_t>(s.amplitude[a]);
        records.push_back(BuildWaveSampleRecord(f));
    }
    return records;
}

// A burst for the wave settings a prepared document holds.
std::vector<Bytes> WaveBurstFor(const CPelmiraGUIDoc& doc, const SYSTEMTIME& t, int samples)
{
    const WaveSetup& setup = doc.m_waveDataEx.m_Setup;
    wt::BurstSpec spec;
    spec.method = doc.m_waveDataEx.m_ProcPar.method;
    spec.spectrumType = doc.m_waveDataEx.m_ProcPar.spectrumType;
    spec.coordSys = setup.m_WaveCoordinateSystem;
    spec.kind = setup.m_InstrumentType;
    spec.rateCode = setup.m_SamplingRateCode;
    spec.headFreq = static_cast<float>(setup.m_HeadFrequency);
    spec.samples = samples;
    spec.beamMask = doc.m_waveDataEx.m_ProcPar.beamMask;
    const double fs = spec.rateCode == 0 ? 0.75 : spec.rateCode;
    spec.waves = {{std::round(0.125 * samples / fs) * fs / samples, 0.75, 200.0, 0.3}};
    spec.noise = 0.002;
    return WaveBurstRecords(spec, t);
}

// A default burst of the wave profiler's usual settings.
std::vector<Bytes> DefaultWaveBurst(const SYSTEMTIME& t, int samples)
{
    wt::BurstSpec spec;
    spec.samples = samples;
    spec.rateCode = 1;
    spec.waves = {{std::round(0.125 * samples) / samples, 0.75, 200.0, 0.3}};
    spec.noise = 0.002;
    return WaveBurstRecords(spec, t);
}

// The processed records of one burst, as a .skb holds them.
Bytes ProcessedBurst(const SYSTEMTIME& t)
{
    WaveParamsFields p;
    p.time = t;
    p.method = 1;
    p.hm0 = 750;
    p.tp = 800;
    p.tm02 = 600;
    p.mdir = 20000;
    WaveBandFields band;
    band.time = t;
    band.low = 20;
    band.high = 490;
    band.hm0 = 700;
    std::vector<uint16_t> energy(48);
    std::vector<int16_t> fourier(48);
    for (size_t i = 0; i < energy.size(); ++i) {
        energy[i] = static_cast<uint16_t>(1000 + 500 * std::sin(0.3 * static_cast<double>(i)));
        fourier[i] = static_cast<int16_t>(3000 * std::cos(0.2 * static_cast<double>(i)));
    }
    std::vector<uint16_t> distances(64, 1500);
    return Join({BuildWaveParamsRecord(p), BuildWaveBandRecord(band), BuildEnergySpectrumRecord(t, 0, 1000, energy),
                 BuildEnergySpectrumRecord(t, 1, 1000, energy), BuildFourierRecord(t, 1, fourier, fourier, fourier, fourier),
                 BuildDistanceSeriesRecord(0x67, t, 64, 50, distances)});
}

std::vector<KindFile> KindFiles()
{
    std::vector<KindFile> files;
    // beams 0: the kind's default beams and cells (no profiles in the body); otherwise the
    // configuration's cells match the profiles', so that the converter keeps the user record.
    auto add = [&](const char* name, Kind kind, int extension, int beams, int cells, const Bytes& body) {
        ConfigSetup setup = SetupForKind(kind);
        if (beams > 0) {
            setup.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
            setup.userWords[usercfg::CELLS] = static_cast<uint16_t>(cells);
        }
        DataFileBuilder b(setup);
        b.Add(body);
        files.push_back({name, kind, extension, b.Data()});
    };
    add("current-meter", Kind::CurrentMeter, 0, 0, 0, CurrentBody(0x01, 3, 1, 4));
    add("current-meter-diagnostics", Kind::CurrentMeter, 0, 3, 1,
        Join({CurrentBody(0x01, 3, 1, 2), Diagnostics(At(1300), 3, 4), CurrentBody(0x70, 3, 1, 2)}));
    add("current-meter-burst", Kind::CurrentMeter, 0, 3, 1, CurrentBody(0x81, 3, 1, 4));
    add("profiler", Kind::Profiler, 1, 3, 4, CurrentBody(0x21, 3, 4, 4));
    add("hr-profiler", Kind::Profiler, 1, 3, 4, HrBurst(3, 4, 8));
    PvVelocityFields pv;
    pv.velocity[0] = 120;
    add("velocimeter", Kind::Velocimeter, 2, 0, 0,
        Join({BuildNoiseHeader({}), BuildPvVelocity(pv), BuildPvVelocity(pv), BuildSensorRecord(0x11, {})}));
    LvVelocityFields lv;
    add("lab-velocimeter", Kind::LabVelocimeter, 3, 0, 0,
        Join({BuildTextRecord(At(0), "lab run"), BuildLabHeader({}), BuildLvVelocity(lv), LabSensor(), BuildLvVelocity(lv)}));
    add("two-beam", Kind::TwoBeamMeter, 4, 2, 3, TwoBeamBody(3, 3));
    add("large-profiler", Kind::LargeProfiler, 5, 3, 6, CurrentBody(REC_LARGE_PROFILE, 3, 6, 3));
    // Profiles and bursts in time order: a profile, a burst, a profile, a burst.
    add("wave-profiler", Kind::WaveProfiler, 6, 3, 1,
        Join({BuildSampleProfile(At(0), 0, 3, 1, 40), Join(DefaultWaveBurst(At(60), 256)),
              BuildSampleProfile(At(600), 1, 3, 1, 40), Join(DefaultWaveBurst(At(1260), 256))}));
    // The wave profiler's own profiles (0x20) with its stage records.
    StageFields waveStage;
    waveStage.samples = 4;
    waveStage.blankingMm = 400;
    waveStage.stageMm = 2500;
    waveStage.stageQuality = 90;
    add("wave-profiler-stage", Kind::WaveProfiler, 6, 3, 1,
        Join({CurrentBody(REC_PROFILE_EXT, 3, 1, 2), BuildStage(waveStage), Join(DefaultWaveBurst(At(1300), 256)),
              BuildStage(waveStage)}));
    add("processed-wave", Kind::WaveProfiler, 7, 3, 1, Join({ProcessedBurst(At(0)), ProcessedBurst(At(3600))}));
    add("xb3rp-profiler", Kind::Xb3rpProfiler, 1, 4, 2,
        Join({BuildStringRecord("XB3RP settings"), Xb3rpPings(4, 2, 3, At(0))}));
    add("xb3rp-wave", Kind::Xb3rpWave, 6, 3, 1, Join(DefaultWaveBurst(At(60), 256)));
    {
        // The velocimeter's inertial sensor in orientation mode (data type 3).
        ConfigSetup setup = SetupForKind(Kind::Velocimeter);
        setup.userWords[usercfg::BEAMS] = 3;
        setup.userWords[usercfg::SYSTEM11] = 0x00C3;
        setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_FLAG6;
        DataFileBuilder b(setup);
        b.Add(InertialVelocimeterBody(4));
        files.push_back({"velocimeter-inertial", Kind::Velocimeter, 2, b.Data()});
    }
    return files;
}

// ---- Target layouts ---------------------------------------------------------------------------

// fuzz_processing: the eight control bytes, then each record as a chunk of its own (length / 2
// less 4 in the control byte; the harness frames it again, which changes nothing).
Bytes ProcessingInput(const uint8_t (&control)[8], const std::vector<Bytes>& records)
{
    Bytes in(std::begin(control), std::end(control));
    for (const Bytes& r : records) {
        if (r.size() < 8 || r.size() > 262 || r.size() % 2)
            continue;
        in.push_back(static_cast<uint8_t>((r.size() - 8) / 2));
        Append(in, r);
    }
    return in;
}

// Two bursts of the wave profiler preset (kind 2) of the beams with the method and the wave
// beams, and the instrument kind the wave set-up takes them with once more (0: none, 1 to 3).
void WaveProcessingSeed(const std::string& name, int beams, int method, int beamMask, int waveKind, int samples)
{
    const uint8_t control[8] = {2,
                                static_cast<uint8_t>(beams - 1),
                                0,
                                static_cast<uint8_t>(waveKind << 5),
                                static_cast<uint8_t>(beamMask - 1),
                                static_cast<uint8_t>((method - 1) << 2 | (method == WAVE_METHOD_MLM_AST ? 0x80 : 0)),
                                0,
                                0};
    CQlConf conf;
    fuzzworkspace::SetUpConf(control, conf);
    const Bytes header = fuzzworkspace::ConfigHeader(conf);
    CPelmiraGUIDoc doc;
    if (!doc.m_rawFileInfo.ReadHeader(header.data(), header.size()))
        return;
    doc.m_waveProcParam.m_Method = method;
    doc.m_waveProcParam.m_BeamMask = beamMask;
    doc.m_rawFileInfo.m_Config.m_AstOption = method == WAVE_METHOD_MLM_AST ? 1 : 0;
    doc.PrepareProcessing();
    std::vector<Bytes> records = WaveBurstFor(doc, At(60), samples);
    const std::vector<Bytes> next = WaveBurstFor(doc, At(1260), samples);
    records.insert(records.end(), next.begin(), next.end());
    Seed("fuzz_processing", name, ProcessingInput(control, records));
}

void ProcessingSeeds()
{
    for (int samples : {256, 1024})
        WaveProcessingSeed("wave-" + std::to_string(samples), 3, WAVE_METHOD_PUV, 7, 0, samples);
    // The methods over the channels their beams give: MLM of three, four and five channels,
    // MLM with the surface track (its position set), SUV; the wave set-up once more as the
    // velocimeter, the wave profiler and the four-beam kind.
    WaveProcessingSeed("mlm-2-beams", 3, WAVE_METHOD_MLM, 3, 0, 256);
    WaveProcessingSeed("mlm-3-beams", 3, WAVE_METHOD_MLM, 7, 2, 256);
    WaveProcessingSeed("mlm-4-beams", 4, WAVE_METHOD_MLM, 15, 3, 256);
    WaveProcessingSeed("mlm-ast-4-beams", 4, WAVE_METHOD_MLM_AST, 15, 3, 256);
    WaveProcessingSeed("mlm-ast-3-beams", 3, WAVE_METHOD_MLM_AST, 7, 1, 256);
    WaveProcessingSeed("suv-4-beams", 4, WAVE_METHOD_SUV, 15, 3, 256);
    WaveProcessingSeed("puv-four-beam-kind", 4, WAVE_METHOD_PUV, 7, 3, 256);
    // Current profiles of each preset that carries them.
    for (uint8_t kind : {uint8_t{1}, uint8_t{3}, uint8_t{4}}) {
        const uint8_t c[8] = {kind, 2, 3, 0, 0, 0, 0, 0};
        std::vector<Bytes> records;
        for (int k = 0; k < 4; ++k)
            records.push_back(BuildSampleProfile(At(600 * k), k, 3, 4, 40));
        Seed("fuzz_processing", "profiles-" + std::to_string(kind), ProcessingInput(c, records));
    }
}

// fuzz_convert: the kind's extension, every option bit, the records framed again after
// mutation; then the file.
void ConvertSeeds(const std::vector<KindFile>& files)
{
    for (const KindFile& f : files) {
        Bytes in = {static_cast<uint8_t>(f.extension), 0, 1};
        Append(in, f.file);
        Seed("fuzz_convert", f.name, in);
        // A header-only run of the same file.
        in[0] = static_cast<uint8_t>(f.extension | 0x40 | 0x80);
        Seed("fuzz_convert", std::string(f.name) + "-header", in);
    }
}

void FileSeeds(const std::vector<KindFile>& files)
{
    for (const KindFile& f : files) {
        Seed("fuzz_scanner", f.name, f.file);
        Seed("fuzz_readheader", f.name, f.file);
        const Bytes config(f.file.begin(), f.file.begin() + std::min<size_t>(f.file.size(), kHeaderConfigBytes));
        // Options 1: the records keep their checksums.
        Bytes q = {1};
        Append(q, config);
        Seed("fuzz_qlconf", f.name, q);
        Bytes r = {0x10};
        Append(r, config);
        Seed("fuzz_readconf", f.name, r);
        if (config.size() == kHeaderConfigBytes) {
            Bytes user(config.begin() + kHeaderUserOffset, config.end());
            user.push_back(0);
            user.push_back(0);
            Seed("fuzz_config", f.name, user);
            // Every report bit of the raw file's header.
            Bytes report = {0xFF, 0xFF, 0xFF, 0xFF, 0x02 | 0x10};
            Append(report, config);
            Seed("fuzz_export_report", f.name, report);
            report[4] = 0x04;
            Seed("fuzz_export_report", std::string(f.name) + "-processed", report);
        }
    }
    Seed("fuzz_xb3rp", "settings", BuildStringRecord("XB3RP settings"));
}

// fuzz_documents: the kind (0 profiler, 1 wave profiler, 2 XB3RP; bit 7 frames the records
// again after mutation), cells - 1, the interval and the window's length in ten minutes, the
// beams - 1 and the coordinate system (bits 2-3), then the records. The window starts at
// 2026-03-01.
void DocumentSeeds()
{
    const SYSTEMTIME start = MakeTime(2026, 3, 1, 0, 0, 0);
    auto at = [&](int s) { return AddSeconds(start, s); };
    constexpr uint8_t kFramed = 0x80;
    // Profiles of two to four beams in each coordinate system: the load takes the cells of each
    // beam count from each system by its own kernel.
    static const char* const kSystems[] = {"beam", "xyz", "enu"};
    for (int beams = 2; beams <= 4; ++beams)
        for (int system = 0; system < 3; ++system) {
            Bytes profiles = {kFramed, 3, 1, 12, static_cast<uint8_t>((beams - 1) | (system << 2))};
            for (int k = 0; k < 6; ++k)
                Append(profiles, BuildSampleProfile(at(60 * k + 30), k, beams, 4, 40));
            Seed("fuzz_documents", "profiles-" + std::to_string(beams) + "-beams-" + kSystems[system], profiles);
        }
    Bytes waves = {1 | kFramed, 3, 1, 12, 2};
    for (int b = 0; b < 2; ++b)
        Append(waves, Join(DefaultWaveBurst(at(600 * b + 30), 512)));
    for (int b = 0; b < 3; ++b)
        Append(waves, ProcessedBurst(at(600 * b + 60)));
    Seed("fuzz_documents", "waves", waves);
    Bytes processed = {kFramed, 3, 1, 12, 2};
    for (int k = 0; k < 4; ++k) {
        ProcessedCurrentFields f;
        f.clock = at(60 * k + 30);
        f.cells = 4;
        Append(processed, BuildSampleProfile(f.clock, k, 3, 4, 40));
        Append(processed, BuildProcessedCurrent(f));
    }
    Seed("fuzz_documents", "processed-profiles", processed);
    // XB3RP pings of four beams behind the platform's configuration text (which its header
    // needs): the loader's ping path averages them into ensembles.
    Bytes pings = {2 | kFramed, 3, 1, 12, 3};
    Append(pings, BuildStringRecord("ID,SN=4321"));
    Append(pings, Xb3rpPings(4, 4, 4, at(30)));
    Seed("fuzz_documents", "xb3rp-pings", pings);
}

// fuzz_export_wave: four control bytes, then the records left as they are, in pieces of at
// most 262 bytes (control bit 7).
void ExportWaveSeeds()
{
    Bytes records;
    for (int b = 0; b < 3; ++b) {
        Bytes burst = ProcessedBurst(MakeTime(2024, 1, 1, 0, b, 0));
        Append(records, burst);
    }
    Bytes in = {2, 0, 0, 200};
    for (size_t pos = 0; pos < records.size();) {
        size_t n = std::min<size_t>(262, records.size() - pos);
        if (records.size() - pos - n != 0 && records.size() - pos - n < 8)
            n -= 8;
        in.push_back(static_cast<uint8_t>(0x80 | (n - 8) / 2));
        in.insert(in.end(), records.begin() + static_cast<std::ptrdiff_t>(pos),
                  records.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    }
    Seed("fuzz_export_wave", "bursts", in);
}

// fuzz_export_current: eight control bytes (a profiler of three beams and four cells), then
// the records left as they are, in pieces of 260 bytes (control bit 5), the last one cut.
void ExportCurrentSeeds()
{
    const uint8_t control[8] = {1, 2, 3, 0, 60, 0, 0, 0};
    Bytes records;
    for (int k = 0; k < 6; ++k) {
        ProcessedCurrentFields f;
        f.clock = MakeTime(2024, 1, 1, 0, 10 * k, 0);
        f.cells = 4;
        f.velocity.assign(12, static_cast<int16_t>(100 * k));
        Append(records, BuildSampleProfile(f.clock, k, 3, 4, 40));
        Append(records, BuildProcessedCurrent(f));
    }
    Bytes in(std::begin(control), std::end(control));
    for (size_t pos = 0; pos < records.size(); pos += 260) {
        in.push_back(0x20 | 0x1F);
        in.insert(in.end(), records.begin() + static_cast<std::ptrdiff_t>(pos),
                  records.begin() + static_cast<std::ptrdiff_t>(std::min(pos + 260, records.size())));
    }
    Seed("fuzz_export_current", "profiles", in);
}

// fuzz_current: 16 set-up bytes, then each record as [size word][flags 0: as it is][bytes].
void CurrentSeeds()
{
    Bytes in = {2, 3, 4, 0, 0, 0, 20, 1, 50, 100, 0, 0, 0, 1, 3, 4};
    for (int k = 0; k < 3; ++k) {
        const Bytes r = BuildSampleProfile(At(600 * k), k, 3, 4, 40);
        in.push_back(static_cast<uint8_t>(r.size()));
        in.push_back(static_cast<uint8_t>(r.size() >> 8));
        in.push_back(0);
        Append(in, r);
    }
    Seed("fuzz_current", "profiles", in);
}

// fuzz_sensor: 20 set-up bytes, then [selector bit 7: as it is][words][bytes] per record.
void SensorSeeds()
{
    Bytes in(20, 0);
    in[0] = 2;
    SensorFields f;
    f.battery = 123;
    f.soundSpeed = 15000;
    f.heading = 1234;
    f.temperature = 1520;
    for (uint8_t id : {uint8_t{0x21}, uint8_t{0x11}, uint8_t{0x01}}) {
        const Bytes r = BuildSensorRecord(id, f);
        in.push_back(0x80);
        in.push_back(static_cast<uint8_t>(r.size() / 2));
        Append(in, r);
    }
    Seed("fuzz_sensor", "records", in);
}

// fuzz_wave: six set-up bytes (processing on), then [choice bit 7: as it is][size][record].
void WaveSeeds()
{
    Bytes in = {1, 1, 0, 0, 0, 0x80};
    const std::vector<Bytes> burst = DefaultWaveBurst(At(0), 256);
    for (size_t i = 0; i < burst.size() && i < 63; ++i) {
        const Bytes& r = burst[i];
        in.push_back(static_cast<uint8_t>(0x80 | (i == 0 ? 1 : 0)));
        in.push_back(static_cast<uint8_t>(r.size()));
        in.push_back(static_cast<uint8_t>(r.size() >> 8));
        Append(in, r);
    }
    Seed("fuzz_wave", "burst", in);
}

void InsSeeds()
{
    for (uint8_t type : {uint8_t{0xC3}, uint8_t{0xCC}, uint8_t{0xD2}, uint8_t{0xD3}}) {
        InsFields f;
        f.subType = type;
        f.acceleration = {0.1f, 0.2f, 9.8f};
        f.orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        char name[8];
        std::snprintf(name, sizeof name, "%02X", type);
        Seed("fuzz_ins", name, BuildInsRecord(f));
    }
}

// fuzz_chartstate: the data the harness gives the chart (the subsets and points written over
// the state's, X, Y and Z as int16 hundredths; bit 4 X as dates), then the saved state of a
// chart with a title, axes and styles.
void ChartStateSeed(const std::string& name, int subsets, int points, bool dates, const std::function<void(HCHART)>& style)
{
    Bytes in = {static_cast<uint8_t>((subsets - 1) | 0x08 | (dates ? 0x10 : 0)), static_cast<uint8_t>(points - 1)};
    for (int array = 0; array < 3; ++array)
        for (int i = 0; i < subsets * points; ++i) {
            const int p = i % points, row = i / points;
            const double v = array == 0 ? 100.0 * p : array == 1 ? 100.0 * row + 30.0 * std::sin(p) : 50.0 * std::cos(p + row);
            const auto word = static_cast<uint16_t>(static_cast<int16_t>(std::lround(v)));
            in.push_back(static_cast<uint8_t>(word));
            in.push_back(static_cast<uint8_t>(word >> 8));
        }
    ChartRect r{0, 0, 200, 100};
    HCHART h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
    ChartSetText(h, chartprop::kTitle, "seed");
    fuzzdocuments::DecorateChart(h);
    style(h);
    std::vector<uint8_t> block;
    uint32_t n = 0;
    if (ChartSaveState(h, &block, &n)) {
        Append(in, block);
        Seed("fuzz_chartstate", name, in);
    }
    ChartDestroy(h);
}

void ChartStateSeeds()
{
    using namespace chartprop;
    ChartStateSeed("graph", 1, 5, false, [](HCHART) {});
    ChartStateSeed("dates", 2, 16, true, [](HCHART h) {
        ChartSetInt(h, kUseDates, 1);
        const double marks[2] = {45292.001, 45292.005};
        ChartSetArray(h, kVPos, marks, 2);
    });
    ChartStateSeed("contour", 4, 12, false, [](HCHART h) {
        ChartSetInt(h, kLeftStyle, 24);
        const double step = 10.0;
        ChartSetArray(h, kContourStep, &step, 1);
    });
    ChartStateSeed("stacked-axes", 4, 8, false, [](HCHART h) {
        const int perAxis[2] = {2, 2};
        ChartSetArray(h, kSubsetsPerAxis, perAxis, 2);
        ChartSetInt(h, kYType, 1);
        ChartSetText(h, kSubtitle2, "left|centre|right");
    });
}

// fuzz_flowkit: a control byte (bit 0 a usable geometry), the data info, the parameters and an
// ensemble of three beams and 20 cells with every rule on: a spike, an outlier, weak and
// uncorrelated cells and a side lobe near the surface.
void FlowkitSeeds()
{
    for (int variant = 0; variant < 4; ++variant) {
        CurrentDataInfo info{};
        info.cells = 20;
        info.beams = variant == 3 ? 4 : 3;
        info.headFrequency = 1e6f;
        info.beamAngle = 25.0f;
        info.blanking = 0.5f;
        info.cellSize = 1.0f;
        CurrentQualityParams params{};
        params.lowSnrThreshold = 3.0f;
        params.surfaceBottom = variant == 1 ? FLOWKIT_SIDE_LOBE_BOTTOM : FLOWKIT_SIDE_LOBE_SURFACE;
        params.sideLobeFactor1 = 0.9f;
        params.sideLobeFactor2 = 0.85f;
        params.echoSpikeThreshold = 10.0f;
        params.velocityVariationFactor = 2.0f;
        params.correlationThreshold = 50;
        params.beamSelection = variant == 2 ? 1 : 0;
        params.beamMask = 5;
        params.sideLobeOn = params.lowSnrOn = params.echoSpikeOn = 1;
        params.velocityVariationOn = params.correlationCheckOn = 1;
        CurrentEnsemble e{};
        e.pressure = 15.0f;
        for (int b = 0; b < 4; ++b) {
            e.noise[b] = 20;
            for (int c = 0; c < 20; ++c) {
                e.velocity[b][c] = static_cast<int16_t>(100 + 10 * c - 5 * b);
                e.amplitude[b][c] = static_cast<uint8_t>(150 - 5 * c);
                e.correlation[b][c] = static_cast<uint8_t>(variant == 3 ? 0 : 90 - 2 * c);
            }
        }
        e.amplitude[1][7] = 250;    // an echo spike
        e.velocity[2][5] = 3000;    // an outlier
        e.amplitude[0][18] = 10;    // weak
        e.correlation[0][12] = 10;  // uncorrelated
        Bytes in = {1};
        const auto add = [&in](const auto& record) {
            const auto* p = reinterpret_cast<const uint8_t*>(&record);
            in.insert(in.end(), p, p + sizeof record);
        };
        add(info);
        add(params);
        add(e);
        Seed("fuzz_flowkit", "ensemble-" + std::to_string(variant), in);
    }
}

// The workspace file with one document of each data kind, their views' graphs with axes and
// marks (also read as a stream of archive values); and the empty workspace for the reader with
// fake documents.
void WorkspaceSeeds()
{
    {
        fuzzdocuments::Workspace w;
        w.AddDocumentOfEachKind();
        const Bytes stored = fuzzworkspace::StoreWorkspace(w.doc);
        Seed("fuzz_workspace_documents", "documents", stored);
        // The same file as a stream of archive reads.
        Seed("fuzz_archive", "workspace", stored);
        fuzzdocuments::Workspace empty;
        Seed("fuzz_workspace_documents", "empty", fuzzworkspace::StoreWorkspace(empty.doc));
    }
    CPelmiraGUIDoc doc;
    Seed("fuzz_workspace", "empty", fuzzworkspace::StoreWorkspace(doc));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    const std::vector<KindFile> files = KindFiles();
    ConvertSeeds(files);
    FileSeeds(files);
    ProcessingSeeds();
    DocumentSeeds();
    ExportWaveSeeds();
    ExportCurrentSeeds();
    CurrentSeeds();
    SensorSeeds();
    WaveSeeds();
    InsSeeds();
    ChartStateSeeds();
    FlowkitSeeds();
    WorkspaceSeeds();
    std::printf("%d seeds written to %s\n", g_seeds, g_root.c_str());
    return g_seeds > 0 ? 0 : 1;
}
