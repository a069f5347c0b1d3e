// The processed wave export on the processed file of a synthetic wave and current profiler
// deployment: the files of each bit, their header rows and per-burst rows, the burst counts,
// damaged processed files and a file that cannot be written.
#include "workspace/PelmiraGUIDoc.h"

#include "workspace/tests/RunFiles.h"

#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"

#include "platform/StrFormat.h"
#include "testsupport/WaveRecordBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }
COleDateTime Ole(const SYSTEMTIME& t) { return CSystemTime(t).GetDate(); }

ConfigSetup WaveProfilerSetup()
{
    ConfigSetup s = ProfilerSetup(Kind::WaveProfiler, 3, 5);
    s.optionWord = OPTION_CODE_AST;
    return s;
}

constexpr uint32_t kAllWaveBits = EXPORT_HEADER_REPORT | EXPORT_WAVE_PARAMETERS | EXPORT_ENERGY_SPECTRA |
                                  EXPORT_DIRECTIONAL_SPECTRA | EXPORT_FULL_DIRECTIONAL_SPECTRA |
                                  EXPORT_FOURIER_COEFFICIENTS | EXPORT_AST_TIME_SERIES | EXPORT_WFT;

const char* const kSuffixes[] = {".whr", ".wap", ".was", ".wdr", ".wds", ".wcf", ".wst", ".wft"};

// The raw file and its processed file: profiles at +0 and +40 min, bursts of 2048 samples at
// +1 min and +60 min. The processing run writes each burst when the next header or the file
// end is met, so the two bursts lie next to each other in the processed file.
struct Deployment {
    Bytes raw;
    Bytes skb;
};

// The deployment processed with the wave settings that settings gives the documents.
Deployment ProcessedDeployment(void (*settings)(CPelmiraGUIDoc&))
{
    TempFolder prepFolder;
    auto prep = DocumentFor(DataFileBuilder(WaveProfilerSetup()).Data(), prepFolder, At(0), At(1));
    settings(*prep);
    prep->PrepareProcessing();
    DataFileBuilder b(WaveProfilerSetup());
    b.Add(Profile(0x20, At(0), 3, 5));
    for (const Bytes& r : WaveBurst(*prep, At(1), 2048, 2048))
        b.Add(r);
    b.Add(Profile(0x20, At(40), 3, 5));
    for (const Bytes& r : WaveBurst(*prep, At(60), 2048, 2048))
        b.Add(r);
    Deployment out;
    out.raw = b.Data();
    TempFolder folder;
    auto doc = DocumentFor(out.raw, folder, At(0), At(120));
    settings(*doc);
    EXPECT_TRUE(doc->ProcessDataFile());
    out.skb = ReadFileBytes(folder / "deploy.skb");
    return out;
}

const Deployment& WaveDeployment()
{
    static const Deployment d = ProcessedDeployment([](CPelmiraGUIDoc&) {});
    return d;
}

// The records of a processed file, each as its bytes.
std::vector<Bytes> SplitRecords(const Bytes& file)
{
    std::vector<Bytes> records;
    for (size_t k = 0;; ++k) {
        const auto r = NthRecord(file, k);
        if (r.empty())
            return records;
        records.emplace_back(r.begin(), r.end());
    }
}

Bytes Join(const std::vector<Bytes>& records)
{
    Bytes all;
    for (const Bytes& r : records)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

// A document holding the processed file (and the raw file beside it) as the export entry
// leaves it: prepared, with the header of the processed file read.
struct ExportRun {
    explicit ExportRun(const Bytes& skb, const Bytes& raw = WaveDeployment().raw)
    {
        doc = DocumentFor(raw, folder, At(0), At(120), notices, progress);
        WriteFileBytes(folder / "deploy.skb", skb);
        EXPECT_TRUE(doc->m_processedFileInfo.ReadHeader(skb.data(), skb.size()));
        doc->m_processedFileInfo.m_Path = doc->m_strProcessedFilePath;
        doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(0));
        doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(120));
        doc->PrepareProcessing();
        fs::create_directory(folder / "out");
    }
    BOOL Export(uint32_t bits, const SYSTEMTIME& start = At(0), const SYSTEMTIME& end = At(120))
    {
        return doc->ExportWaveData(Ole(start), Ole(end), (folder / "out").string(), 0, bits);
    }
    fs::path Out(const char* suffix) const { return folder / "out" / (std::string("deploy") + suffix); }
    std::string Text(const char* suffix) const
    {
        const Bytes b = ReadFileBytes(Out(suffix));
        return std::string(b.begin(), b.end());
    }
    std::vector<std::string> Lines(const char* suffix) const
    {
        std::vector<std::string> lines;
        std::istringstream in(Text(suffix));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> OutEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder / "out"))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    std::unique_ptr<CPelmiraGUIDoc> doc;
};

// count values a + i x step (in hundredths), the last the band's end, each printed with format.
std::string Axis(const char* format, int firstHundredths, int count, const char* endLine = "\r")
{
    std::string row;
    for (int i = 0; i < count; ++i) {
        row += StrPrintf(format, (firstHundredths + i) / 100.0);
        if (i + 1 < count)
            row += " ";
    }
    return row + endLine;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The processing configuration of the default wave settings as the ".wft" file starts with it.
const char* const kWftReport = "Swellkit Version                      3.38\r\n"
                               "Processing method                     MLM-AST\r\n"
                               "Wave Coordinate System                Beam\r\n"
                               "Spectrum Selected                     Optimized\r\n"
                               "Wave Direction                        From\r\n"
                               "Beams Included                        1 2 3 4\r\n"
                               "Number of Bins for Smoothing          64\r\n"
                               "Start Frequency                       0.02 Hz\r\n"
                               "End Frequency                         0.49 Hz\r\n"
                               "Start Frequency AST                   0.02 Hz\r\n"
                               "End Frequency AST                     0.99 Hz\r\n"
                               "Frequency Step                        0.01 Hz\r\n"
                               "Mounting Height                       0.50 m\r\n"
                               "Directional Offset                    0.00 deg\r\n"
                               "Pressure Offset                       0.00 dbar\r\n";

const char* const kWftColumns = "MM DD YYYY hh mm ss Spec Hm0   H3    H10   Hmax  Tm02   Tp    Tz   DirTp SpdTp   "
                                "Mdir   UI  Mpres  No  Bad   CurS  CurD  Err\r";

// ---- The deployment with every wave bit ---------------------------------------------------

TEST(ExportWave, EveryFileGetsItsHeaderRowsOnceAndItsRowsPerBurst)
{
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(kAllWaveBits));
    EXPECT_TRUE(run.notices.texts.empty());
    EXPECT_EQ(2, run.doc->m_nWaveBursts);
    EXPECT_EQ(0, run.doc->m_nBadBursts);
    EXPECT_EQ((std::vector<std::string>{"deploy.wap", "deploy.was", "deploy.wcf", "deploy.wdr", "deploy.wds",
                                        "deploy.wft", "deploy.whr", "deploy.wst"}),
              run.OutEntries());

    // One parameter line per burst, in file order, with the burst's own time.
    const auto wap = run.Lines(".wap");
    ASSERT_EQ(2u, wap.size());
    EXPECT_TRUE(StartsWith(wap[0], "05 06 2024 10 01 00 ")) << wap[0];
    EXPECT_TRUE(StartsWith(wap[1], "05 06 2024 11 00 00 ")) << wap[1];

    // The surface-track band of 98 frequencies with "%8.6f", then one spectrum line per burst.
    const auto was = run.Lines(".was");
    ASSERT_EQ(3u, was.size());
    EXPECT_EQ(Axis("%8.6f", 2, 98), was[0]);
    EXPECT_TRUE(StartsWith(was[0], "0.020000 0.030000 0.040000 "));
    EXPECT_EQ(98u, Count(was[1], "."));

    // The normal band of 48 frequencies, "%7.2f", then the mean directions.
    const auto wdr = run.Lines(".wdr");
    ASSERT_EQ(3u, wdr.size());
    EXPECT_EQ(Axis("%7.2f", 2, 48), wdr[0]);
    EXPECT_TRUE(StartsWith(wdr[0], "   0.02    0.03 "));
    EXPECT_TRUE(wdr[0].ends_with("   0.49\r"));

    // 90 directions "0 4 .. 356 ", then 48 rows of 90 values per burst.
    const auto wds = run.Lines(".wds");
    ASSERT_EQ(1u + 2 * 48, wds.size());
    std::string directions;
    for (int d = 0; d < 90; ++d)
        directions += std::to_string(4 * d) + " ";
    EXPECT_EQ(directions + "\r", wds[0]);
    EXPECT_TRUE(StartsWith(wds[0], "0 4 8 12 "));
    EXPECT_EQ(90u, Count(wds[1], "."));

    // The normal band with "%7.4f", then four coefficient rows per burst.
    const auto wcf = run.Lines(".wcf");
    ASSERT_EQ(1u + 2 * 4, wcf.size());
    EXPECT_EQ(Axis("%7.4f", 2, 48), wcf[0]);
    EXPECT_TRUE(StartsWith(wcf[0], " 0.0200  0.0300 "));

    // Two surface-track values per sample, numbered by burst and row.
    const auto wst = run.Lines(".wst");
    ASSERT_EQ(2u * 2 * 2048, wst.size());
    EXPECT_TRUE(StartsWith(wst[0], "01 01 "));
    EXPECT_TRUE(StartsWith(wst[4095], "01 4096 "));
    EXPECT_TRUE(StartsWith(wst[4096], "02 01 "));

    // The processing configuration without title, then the block of each burst.
    const std::string wft = run.Text(".wft");
    EXPECT_TRUE(StartsWith(wft, kWftReport)) << wft.substr(0, 400);
    EXPECT_EQ(2u, Count(wft, kWftColumns));
    const std::string afterReport = wft.substr(std::string(kWftReport).size());
    EXPECT_TRUE(StartsWith(afterReport, std::string("\r\n") + kWftColumns + "\n\r\n05 06 2024 10 01 00 "))
        << afterReport.substr(0, 200);

    // Every line ends CRLF: no lone "\n" anywhere.
    for (const char* suffix : kSuffixes) {
        SCOPED_TRACE(suffix);
        const std::string t = run.Text(suffix);
        EXPECT_EQ(Count(t, "\n"), Count(t, "\r\n"));
    }
}

TEST(ExportWave, ProgressStartsAtZeroRisesAndEndsAtOneHundred)
{
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(EXPORT_WAVE_PARAMETERS));
    const auto& v = run.progress.values;
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(0, v.front());
    EXPECT_EQ(100, v.back());
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(ExportWave, EmptyWindowsKeepTheProgressWithinRange)
{
    // An export window of no length, and a processed file whose own window has none.
    for (bool fileWindow : {false, true}) {
        SCOPED_TRACE(fileWindow);
        ExportRun run(WaveDeployment().skb);
        if (fileWindow)
            run.doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(0));
        ASSERT_TRUE(fileWindow ? run.Export(EXPORT_WAVE_PARAMETERS) : run.Export(EXPORT_WAVE_PARAMETERS, At(1), At(1)));
        EXPECT_EQ(fileWindow ? 2 : 1, run.doc->m_nWaveBursts);
        for (int p : run.progress.values) {
            EXPECT_GE(p, 0);
            EXPECT_LE(p, 100);
        }
        EXPECT_EQ(100, run.progress.values.back());
    }
}

// ---- Rows of bursts with known values -------------------------------------------------------

// A processed burst made by hand: its parameters, a surface-track energy spectrum of 98 values
// 0.01 .. 0.98, 48 Fourier coefficients per series and a surface-track series of 3 samples.
std::vector<Bytes> HandBurst(const SYSTEMTIME& t)
{
    WaveParamsFields f;
    f.time = t;
    f.spectrumType = 3;
    f.method = 4;
    f.hm0 = 1234, f.h3 = 987, f.h10 = 1500, f.hmax = 2500, f.hmean = 800;
    f.tm02 = 650, f.tp = 1025, f.tz = 600, f.t3 = 700, f.t10 = 750, f.tmax = 900;
    f.dirTp = 18050, f.sprTp = 3025, f.mdir = 27000, f.ui = 32768; // 0xFFFF would mark it missing
    f.meanPressure = 12345, f.meanAst = 11500, f.meanAstIce = 0;
    f.detects = 5, f.badDetects = 2, f.zeroCrossings = 120;
    f.currentSpeed = 250, f.currentDirection = 4510, f.errorFlags = 3;
    std::vector<uint16_t> energy;
    for (int i = 1; i <= 98; ++i)
        energy.push_back(static_cast<uint16_t>(100 * i)); // x 65535 x 1e-4 / 65535
    const std::vector<int16_t> a1(48, 16384), b1(48, -8192), a2(48, 0), b2(48, 32767);
    const std::vector<uint16_t> series = {1000, 2000, 3000, 4000, 5000, 6000, 10000, 11000, 12000};
    return {BuildWaveParamsRecord(f), BuildEnergySpectrumRecord(t, 3, 65535, energy, {}, 20, 990, 10),
            BuildFourierRecord(t, 4, a1, b1, a2, b2), BuildDistanceSeriesRecord(0x67, t, 3, 0, series)};
}

TEST(ExportWave, RowsOfHandMadeBurstsWorkedFromTheirRecords)
{
    const std::vector<Bytes> deployment = SplitRecords(WaveDeployment().skb);
    std::vector<Bytes> records(deployment.begin(), deployment.begin() + 3); // the configuration
    for (const SYSTEMTIME& t : {At(30), At(40)})
        for (const Bytes& r : HandBurst(t))
            records.push_back(r);
    ExportRun run(Join(records));
    ASSERT_TRUE(run.Export(EXPORT_WAVE_PARAMETERS | EXPORT_ENERGY_SPECTRA | EXPORT_FOURIER_COEFFICIENTS |
                           EXPORT_AST_TIME_SERIES));
    EXPECT_EQ(2, run.doc->m_nWaveBursts);

    const auto wap = run.Lines(".wap");
    ASSERT_EQ(2u, wap.size());
    EXPECT_EQ("05 06 2024 10 30 00   3  1.23  0.99  1.50  2.50  0.80  6.50 10.25  6.00  7.00  7.50  9.00 180.50 "
              "30.25 270.00  0.50  12.345  11.500   0.000    5    2  120  0.25  45.1    3\r",
              wap[0]);
    EXPECT_TRUE(StartsWith(wap[1], "05 06 2024 10 40 00   3  1.23 "));

    // The settings ask for the optimized spectrum of the surface-track method: the surface-track
    // spectrum over its band.
    const auto was = run.Lines(".was");
    ASSERT_EQ(3u, was.size());
    EXPECT_EQ(Axis("%8.6f", 1, 98), was[1]);

    const auto wcf = run.Lines(".wcf");
    ASSERT_EQ(1u + 2 * 4, wcf.size());
    auto same = [](const char* v) {
        std::string row;
        for (int i = 0; i < 48; ++i)
            row += std::string(v) + (i + 1 < 48 ? " " : "\r");
        return row;
    };
    EXPECT_EQ(same(" 0.5000"), wcf[1]);
    EXPECT_EQ(same("-0.2500"), wcf[2]);
    EXPECT_EQ(same(" 0.0000"), wcf[3]);
    EXPECT_EQ(same(" 1.0000"), wcf[4]);

    EXPECT_EQ((std::vector<std::string>{"01 01   1.000  10.000\r", "01 02   2.000  10.000\r", "01 03   3.000  11.000\r",
                                        "01 04   4.000  11.000\r", "01 05   5.000  12.000\r", "01 06   6.000  12.000\r",
                                        "02 01   1.000  10.000\r", "02 02   2.000  10.000\r", "02 03   3.000  11.000\r",
                                        "02 04   4.000  11.000\r", "02 05   5.000  12.000\r", "02 06   6.000  12.000\r"}),
              run.Lines(".wst"));
}

// ---- The edge cases of the bits and the window -------------------------------------------------

TEST(ExportWave, WaveParametersWithTheReportWriteOnlyThoseTwoFiles)
{
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(EXPORT_WAVE_PARAMETERS | EXPORT_HEADER_REPORT));
    EXPECT_EQ((std::vector<std::string>{"deploy.wap", "deploy.whr"}), run.OutEntries());
    EXPECT_EQ(2u, run.Lines(".wap").size());
    const std::string whr = run.Text(".whr");
    EXPECT_NE(std::string::npos, whr.find("Processing configuration\r\n" + std::string(69, '-') +
                                          "\r\nSwellkit Version                      3.38\r\n"))
        << whr;
}

// A window without a burst would replace the files of an earlier export with header rows: the
// export refuses it, tells the window and leaves them as they were.
TEST(ExportWave, WindowWithoutBurstsLeavesTheEarlierFilesAndSaysSo)
{
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(kAllWaveBits));
    const std::vector<std::string> entries = run.OutEntries();
    std::vector<std::string> before;
    for (const std::string& name : entries)
        before.push_back(run.Text(name.substr(name.find('.')).c_str()));
    run.notices.texts.clear();
    EXPECT_FALSE(run.Export(kAllWaveBits, At(2), At(59)));
    EXPECT_EQ(0, run.doc->m_nWaveBursts);
    ASSERT_EQ(1u, run.notices.texts.size());
    EXPECT_EQ(run.doc->EmptyExportWindowText(Ole(At(2)), Ole(At(59))), run.notices.texts[0]);
    EXPECT_TRUE(StartsWith(run.notices.texts[0], std::string(CPelmiraGUIDoc::kNoRecordsInSpanText) + "\r"));
    EXPECT_EQ(entries, run.OutEntries());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(before[i], run.Text(entries[i].substr(entries[i].find('.')).c_str())) << entries[i];
}

TEST(ExportWave, WftAloneGetsTheReportWithoutTitleAndOneBlockPerBurst)
{
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(EXPORT_WFT));
    EXPECT_EQ((std::vector<std::string>{"deploy.wft"}), run.OutEntries());
    const std::string wft = run.Text(".wft");
    EXPECT_TRUE(StartsWith(wft, kWftReport));
    EXPECT_EQ(0u, Count(wft, "Processing configuration"));
    EXPECT_EQ(2u, Count(wft, kWftColumns));
    EXPECT_EQ(1u, Count(wft, "\r\n05 06 2024 10 01 00 "));
    EXPECT_EQ(1u, Count(wft, "\r\n05 06 2024 11 00 00 "));
}

TEST(ExportWave, AstBurstNumberCountsTheBurstsWrittenInThisRun)
{
    // The window leaves out the first burst of the file.
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(EXPORT_AST_TIME_SERIES | EXPORT_WAVE_PARAMETERS, At(30), At(120)));
    EXPECT_EQ(1, run.doc->m_nWaveBursts);
    const auto wst = run.Lines(".wst");
    ASSERT_EQ(2u * 2048, wst.size());
    EXPECT_TRUE(StartsWith(wst.front(), "01 01 "));
    EXPECT_TRUE(StartsWith(wst.back(), "01 4096 "));
    const auto wap = run.Lines(".wap");
    ASSERT_EQ(1u, wap.size());
    EXPECT_TRUE(StartsWith(wap[0], "05 06 2024 11 00 00 "));
}

// ---- Damaged processed files ------------------------------------------------------------------

// The burst records of the deployment's processed file: 3 configuration records, 2 profiles with
// their 0x6A, then 8 records per burst.
constexpr size_t kFirstBurst = 7;
constexpr size_t kBurstRecords = 8;

TEST(ExportWave, BurstWithoutEnergySpectrumIsSkippedAndLaterBurstsAreWritten)
{
    std::vector<Bytes> records = SplitRecords(WaveDeployment().skb);
    ASSERT_EQ(kFirstBurst + 2 * kBurstRecords, records.size());
    ASSERT_EQ(0x62, records[kFirstBurst + 3][1]);
    // The first burst loses its three energy spectra.
    records.erase(records.begin() + kFirstBurst + 3, records.begin() + kFirstBurst + 6);
    ExportRun run(Join(records));
    ASSERT_TRUE(run.Export(EXPORT_WAVE_PARAMETERS | EXPORT_AST_TIME_SERIES));
    // Only the written burst counts, as a burst and as a bad one.
    EXPECT_EQ(1, run.doc->m_nWaveBursts);
    EXPECT_EQ(0, run.doc->m_nBadBursts);
    const auto wap = run.Lines(".wap");
    ASSERT_EQ(1u, wap.size());
    EXPECT_TRUE(StartsWith(wap[0], "05 06 2024 11 00 00 "));
    EXPECT_TRUE(StartsWith(run.Lines(".wst").front(), "01 01 "));
}

TEST(ExportWave, GarbageAndACutLastRecordLeaveEveryOtherBurst)
{
    std::vector<Bytes> records = SplitRecords(WaveDeployment().skb);
    ASSERT_EQ(kFirstBurst + 2 * kBurstRecords, records.size());
    // Garbage between the bursts, with sync bytes in it, and in the middle of the first burst.
    const Bytes garbage = {0xA5, 0x60, 0x28, 0x00, 0x13, 0x37, 0xA5, 0xFF, 0x00, 0x01, 0x02, 0xA5, 0x62};
    records.insert(records.begin() + kFirstBurst + kBurstRecords, garbage);
    records.insert(records.begin() + kFirstBurst + 2, garbage);
    Bytes file = Join(records);
    // The last record (the second burst's 0x63) cut short.
    file.resize(file.size() - 40);

    ExportRun run(file);
    ASSERT_TRUE(run.Export(EXPORT_WAVE_PARAMETERS | EXPORT_FOURIER_COEFFICIENTS));
    EXPECT_EQ(2, run.doc->m_nWaveBursts);
    const auto wap = run.Lines(".wap");
    ASSERT_EQ(2u, wap.size());
    EXPECT_TRUE(StartsWith(wap[0], "05 06 2024 10 01 00 "));
    EXPECT_TRUE(StartsWith(wap[1], "05 06 2024 11 00 00 "));
    EXPECT_EQ(1u + 2 * 4, run.Lines(".wcf").size());
}

TEST(ExportWave, ProcessedFileWithoutWaveRecordsWritesNothing)
{
    // A current profiler's processed file.
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 5));
    for (int k = 0; k < 4; ++k)
        b.Add(Profile(0x20, At(10 * k), 3, 5));
    TempFolder folder;
    auto processing = DocumentFor(b.Data(), folder, At(0), At(120));
    ASSERT_TRUE(processing->ProcessDataFile());
    ExportRun run(ReadFileBytes(folder / "deploy.skb"), b.Data());
    EXPECT_FALSE(run.Export(EXPORT_WAVE_PARAMETERS | EXPORT_ENERGY_SPECTRA));
    EXPECT_EQ(0, run.doc->m_nWaveBursts);
    EXPECT_TRUE(run.OutEntries().empty());
    ASSERT_EQ(1u, run.notices.texts.size());
    EXPECT_TRUE(StartsWith(run.notices.texts[0], CPelmiraGUIDoc::kNoRecordsInSpanText));
}

// ---- Files that cannot be written or read ------------------------------------------------------

bool HasTemporaryFile(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (StartsWith(e.path().filename().string(), ".brisel-"))
            return true;
    return false;
}

TEST(ExportWave, DirectoryInTheWayFailsTheRunAndLeavesEarlierFiles)
{
    ExportRun run(WaveDeployment().skb);
    WriteFileBytes(run.Out(".wap"), Bytes{'o', 'l', 'd'});
    fs::create_directory(run.Out(".wcf"));
    EXPECT_FALSE(run.Export(kAllWaveBits));
    ASSERT_EQ(1u, run.notices.texts.size());
    const std::string& text = run.notices.texts[0];
    EXPECT_NE(std::string::npos, text.find(run.Out(".wcf").string())) << text;
    EXPECT_NE(std::string::npos, text.find("Is a directory")) << text;
    EXPECT_EQ((std::vector<std::string>{"deploy.wap", "deploy.wcf"}), run.OutEntries());
    EXPECT_FALSE(HasTemporaryFile(run.folder / "out"));
    EXPECT_EQ((Bytes{'o', 'l', 'd'}), ReadFileBytes(run.Out(".wap")));
    EXPECT_EQ(100, run.progress.values.back());
}

TEST(ExportWave, FullDiskLeavesNoNewFileAndTheOldOnesIntact)
{
    // Without the AST series, whose rows of a burst are larger than the writer's buffer and so
    // fail while they are written: here the ".wft" file fails as the files are put in place.
    constexpr uint32_t bits = kAllWaveBits & ~EXPORT_AST_TIME_SERIES;
    ExportRun run(WaveDeployment().skb);
    ASSERT_TRUE(run.Export(bits));
    std::vector<fs::path> targets;
    for (const char* s : kSuffixes) {
        if (std::string(s) != ".wst")
            targets.push_back(run.Out(s));
    }
    ExpectFullDiskLeavesTheOldFiles(targets, [&] { return run.Export(bits); });
}

TEST(ExportWave, RefusalsWriteNothing)
{
    // No processed file path: nothing happens.
    {
        ExportRun run(WaveDeployment().skb);
        run.doc->m_strProcessedFilePath.clear();
        EXPECT_FALSE(run.Export(kAllWaveBits));
        EXPECT_TRUE(run.OutEntries().empty());
        EXPECT_TRUE(run.notices.texts.empty());
    }
    // No destination folder: refused before anything is written.
    {
        ExportRun run(WaveDeployment().skb);
        EXPECT_FALSE(run.doc->ExportWaveData(Ole(At(0)), Ole(At(120)), "", 0, kAllWaveBits));
        EXPECT_EQ((std::vector<std::string>{"Please choose an existing destination folder."}), run.notices.texts);
        EXPECT_EQ((std::vector<std::string>{"deploy.skb", "deploy.skq", "out"}), run.folder.Entries());
    }
    // A processed file that cannot be read: one notice with its path, no file left.
    {
        ExportRun run(WaveDeployment().skb);
        fs::remove(run.folder / "deploy.skb");
        EXPECT_FALSE(run.Export(kAllWaveBits));
        ASSERT_EQ(1u, run.notices.texts.size());
        EXPECT_NE(std::string::npos, run.notices.texts[0].find(run.doc->m_strProcessedFilePath));
        EXPECT_TRUE(run.OutEntries().empty());
    }
    // An output that would replace the processed file itself.
    {
        ExportRun run(WaveDeployment().skb);
        const fs::path skb = run.folder / "deploy.skb";
        const fs::path renamed = run.folder / "out" / "deploy.wap";
        fs::rename(skb, renamed);
        run.doc->m_strProcessedFilePath = renamed.string();
        EXPECT_FALSE(run.Export(EXPORT_WAVE_PARAMETERS));
        ASSERT_EQ(1u, run.notices.texts.size());
        EXPECT_EQ(WaveDeployment().skb, ReadFileBytes(renamed));
        EXPECT_EQ((std::vector<std::string>{"deploy.wap"}), run.OutEntries());
    }
}

} // namespace

namespace {

// A band of whole steps that single precision puts just below its number of steps.
void NarrowBand(CPelmiraGUIDoc& doc)
{
    CWaveProcParam& p = doc.m_waveProcParam;
    p.m_Method = WAVE_METHOD_PUV;
    p.m_SpectrumType = WAVE_SPECTRUM_PRESSURE;
    p.m_StartFreq = p.m_AstStartFreq = 0.07;
    p.m_EndFreq = p.m_AstEndFreq = 0.29;
    p.m_FreqStep = 0.01;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; in >> f;)
        fields.push_back(f);
    return fields;
}

} // namespace

TEST(ExportWave, BandOfWholeStepsKeepsItsLastFrequencyInTheRecordAndTheExport)
{
    const Deployment d = ProcessedDeployment(NarrowBand);
    const Bytes& skb = d.skb;

    // (290 - 70) / 10 + 1 frequencies in the records, each a value of the library's.
    std::vector<float> pressure; // of the first burst
    bool fourier = false;
    for (const Bytes& r : SplitRecords(skb)) {
        if (r[1] == REC_FOURIER_SPECTRUM) {
            EXPECT_EQ(bytes::U16(r.data(), 12), 23);
            fourier = true;
        }
        if (r[1] != REC_ENERGY_SPECTRUM)
            continue;
        ASSERT_EQ(bytes::U16(r.data(), 12), 23) << "kind " << int(r[10]);
        EXPECT_EQ(bytes::U16(r.data(), 14), 70);
        EXPECT_EQ(bytes::U16(r.data(), 16), 290);
        EXPECT_EQ(bytes::U16(r.data(), 18), 10);
        if (r[10] != WAVE_SPECTRUM_PRESSURE || !pressure.empty())
            continue;
        const double g = bytes::U32(r.data(), 38) * 1e-4 / 65535.0;
        for (size_t i = 0; i < 23; ++i) {
            const uint16_t v = bytes::U16(r.data(), 42 + 2 * i);
            EXPECT_NE(v, 0xFFFF) << i;
            pressure.push_back(static_cast<float>(v * g));
        }
    }
    EXPECT_TRUE(fourier);
    ASSERT_EQ(pressure.size(), 23u);

    ExportRun run(skb, d.raw);
    NarrowBand(*run.doc);
    ASSERT_TRUE(run.Export(EXPORT_ENERGY_SPECTRA));
    const std::vector<std::string> was = run.Lines(".was");
    ASSERT_EQ(was.size(), 3u); // the axis and two bursts
    const std::vector<std::string> axis = Fields(was[0]);
    ASSERT_EQ(axis.size(), 23u);
    EXPECT_EQ(axis.back(), "0.290000");
    EXPECT_EQ(Fields(was[2]).size(), 23u);
    const std::vector<std::string> row = Fields(was[1]);
    ASSERT_EQ(row.size(), 23u);
    // Every value is the record's own, the last frequency's too: no stand-in zero (the
    // synthetic sea has its energy near 0.12 Hz, so the library's own values are mostly 0).
    for (size_t i = 0; i < row.size(); ++i)
        EXPECT_NEAR(std::stod(row[i]), pressure[i], 1e-6) << i;
}

// 0.02 to 0.49 Hz by 0.02 Hz is 23.5 steps: the record holds 24 frequencies, the row of the
// settings' band 25. The 25th is missing, never a zero.
TEST(ExportWave, EnergyBeyondTheRecordIsExportedAsMissing)
{
    const std::vector<Bytes> deployment = SplitRecords(WaveDeployment().skb);
    std::vector<Bytes> records(deployment.begin(), deployment.begin() + 3); // the configuration
    WaveParamsFields f;
    f.time = At(30);
    f.spectrumType = WAVE_SPECTRUM_PRESSURE;
    f.method = WAVE_METHOD_PUV;
    const std::vector<uint16_t> energy(24, 6553);
    records.push_back(BuildWaveParamsRecord(f));
    records.push_back(BuildEnergySpectrumRecord(At(30), WAVE_SPECTRUM_PRESSURE, 10000, energy, {}, 20, 490, 20));
    ExportRun run(Join(records));
    CWaveProcParam& p = run.doc->m_waveProcParam;
    p.m_Method = WAVE_METHOD_PUV;
    p.m_SpectrumType = WAVE_SPECTRUM_PRESSURE;
    p.m_FreqStep = 0.02;
    ASSERT_TRUE(run.Export(EXPORT_ENERGY_SPECTRA));

    const auto was = run.Lines(".was");
    ASSERT_EQ(2u, was.size());
    const std::vector<std::string> spectrum = Fields(was[1]);
    ASSERT_EQ(spectrum.size(), 25u);
    EXPECT_EQ(spectrum[23], "0.099992");
    EXPECT_EQ(spectrum[24], "-9.000000");
}
