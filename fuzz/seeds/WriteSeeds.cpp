// Writes the seed corpora of the fuzz targets into the folder given as the argument, one
// folder per target: configured files of each kind with a few records, wave bursts with valid
// clocks, processed wave records, chart states and workspace files, each in the layout its
// target reads (choice bytes first where the target has them). The records come from the test
// builders, so every seed passes the checks a random input seldom passes.
#include "FuzzDocuments.h"
#include "FuzzWorkspace.h"
#include "FuzzWorkspaceRead.h"

#include "ByteAccess.h"
#include "ChartEngine.h"
#include "CurrentRecordBuilder.h"
#include "DataFileBuilder.h"
#include "InsRecordBuilder.h"
#include "PelmiraGUIDoc.h"
#include "QlConfRecords.h"
#include "SensorRecordBuilder.h"
#include "SyntheticBurst.h"
#include "WaveRecordBuilder.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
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

// Profiles (or point velocities) ten minutes apart, with a sensor record between them.
Bytes CurrentBody(uint8_t profileId, int beams, int cells, int count)
{
    Bytes body;
    for (int k = 0; k < count; ++k) {
        const SYSTEMTIME t = At(600 * k);
        if (profileId == 0x01) {
            PointVelocityFields f;
            f.clock = t;
            f.beams = beams;
            f.velocity[0] = static_cast<int16_t>(100 * k);
            Append(body, BuildPointVelocity(f));
        } else {
            Append(body, BuildSampleProfile(t, k, beams, cells, 40));
        }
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
    add("profiler", Kind::Profiler, 1, 3, 4, CurrentBody(0x21, 3, 4, 4));
    PvVelocityFields pv;
    pv.velocity[0] = 120;
    add("velocimeter", Kind::Velocimeter, 2, 0, 0,
        Join({BuildNoiseHeader({}), BuildPvVelocity(pv), BuildPvVelocity(pv), BuildSensorRecord(0x11, {})}));
    LvVelocityFields lv;
    add("lab-velocimeter", Kind::LabVelocimeter, 3, 0, 0,
        Join({BuildTextRecord(At(0), "lab run"), BuildLabHeader({}), BuildLvVelocity(lv), BuildLvVelocity(lv)}));
    add("two-beam", Kind::TwoBeamMeter, 4, 2, 3, CurrentBody(0x21, 2, 3, 3));
    add("large-profiler", Kind::LargeProfiler, 5, 3, 6, CurrentBody(0x21, 3, 6, 3));
    // Profiles and bursts in time order: a profile, a burst, a profile, a burst.
    add("wave-profiler", Kind::WaveProfiler, 6, 3, 1,
        Join({BuildSampleProfile(At(0), 0, 3, 1, 40), Join(DefaultWaveBurst(At(60), 256)),
              BuildSampleProfile(At(600), 1, 3, 1, 40), Join(DefaultWaveBurst(At(1260), 256))}));
    add("processed-wave", Kind::WaveProfiler, 7, 3, 1, Join({ProcessedBurst(At(0)), ProcessedBurst(At(3600))}));
    add("xb3rp-profiler", Kind::Xb3rpProfiler, 1, 3, 4,
        Join({BuildStringRecord("XB3RP settings"), CurrentBody(0x21, 3, 4, 3)}));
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

void ProcessingSeeds()
{
    // The wave profiler preset of the harness (kind 2), three beams, one cell.
    const uint8_t control[8] = {2, 2, 0, 0, 0, 0, 0, 0};
    CQlConf conf;
    fuzzworkspace::SetUpConf(control, conf);
    const Bytes header = fuzzworkspace::ConfigHeader(conf);
    CPelmiraGUIDoc doc;
    if (!doc.m_rawFileInfo.ReadHeader(header.data(), header.size()))
        return;
    doc.PrepareProcessing();
    for (int samples : {256, 1024}) {
        std::vector<Bytes> records = WaveBurstFor(doc, At(60), samples);
        const std::vector<Bytes> next = WaveBurstFor(doc, At(1260), samples);
        records.insert(records.end(), next.begin(), next.end());
        Seed("fuzz_processing", "wave-" + std::to_string(samples), ProcessingInput(control, records));
    }
    // Current profiles of each preset that carries them.
    for (uint8_t kind : {uint8_t{1}, uint8_t{3}, uint8_t{4}}) {
        const uint8_t c[8] = {kind, 2, 3, 0, 0, 0, 0, 0};
        std::vector<Bytes> records;
        for (int k = 0; k < 4; ++k)
            records.push_back(BuildSampleProfile(At(600 * k), k, 3, 4, 40));
        Seed("fuzz_processing", "profiles-" + std::to_string(kind), ProcessingInput(c, records));
    }
}

void ConvertSeeds(const std::vector<KindFile>& files)
{
    for (const KindFile& f : files) {
        Bytes in = {static_cast<uint8_t>(f.extension), 0};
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

// fuzz_documents: the kind (0 profiler, 1 wave profiler, 2 XB3RP), cells - 1, the interval and
// the window's length in ten minutes, then the records as they are (the bit for framed chunks
// is left clear). The window starts at 2026-03-01.
void DocumentSeeds()
{
    const SYSTEMTIME start = MakeTime(2026, 3, 1, 0, 0, 0);
    auto at = [&](int s) { return AddSeconds(start, s); };
    Bytes profiles = {0, 3, 1, 12};
    for (int k = 0; k < 6; ++k)
        Append(profiles, BuildSampleProfile(at(60 * k + 30), k, 3, 4, 40));
    Seed("fuzz_documents", "profiles", profiles);
    Bytes waves = {1, 3, 1, 12};
    for (int b = 0; b < 2; ++b)
        Append(waves, Join(DefaultWaveBurst(at(600 * b + 30), 512)));
    for (int b = 0; b < 3; ++b)
        Append(waves, ProcessedBurst(at(600 * b + 60)));
    Seed("fuzz_documents", "waves", waves);
    Bytes processed = {0, 3, 1, 12};
    for (int k = 0; k < 4; ++k) {
        ProcessedCurrentFields f;
        f.clock = at(60 * k + 30);
        f.cells = 4;
        Append(processed, BuildSampleProfile(f.clock, k, 3, 4, 40));
        Append(processed, BuildProcessedCurrent(f));
    }
    Seed("fuzz_documents", "processed-profiles", processed);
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

// fuzz_chartstate: the saved state of a chart with a title, axes and data.
void ChartStateSeeds()
{
    ChartRect r{0, 0, 200, 100};
    HCHART h = ChartCreate(kChartKindGraph, 0, &r, nullptr, 3000);
    ChartSetText(h, chartprop::kTitle, "seed");
    fuzzdocuments::DecorateChart(h);
    std::vector<uint8_t> block;
    uint32_t n = 0;
    if (ChartSaveState(h, &block, &n))
        Seed("fuzz_chartstate", "graph", block);
    ChartDestroy(h);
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
    WorkspaceSeeds();
    std::printf("%d seeds written to %s\n", g_seeds, g_root.c_str());
    return g_seeds > 0 ? 0 : 1;
}
