// The export entry: the raw export through the converter, the export run's dispatch over the
// option bits and the raw and processed flags, and the models the two dialogs are filled with.
#include "workspace/PelmiraGUIDoc.h"

#include "conversion/QlFile.h"
#include "platform/AtomicFile.h"
#include "platform/StrFormat.h"

#include "testsupport/core/NoBlock.h"
#include "testsupport/core/TimeZone.h"
#include "workspace/ExportDialogModel.h"
#include "workspace/tests/RunFiles.h"
#include "workspace/tests/RunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

COleDateTime NoTime()
{
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

constexpr const char* kCaption = "Exporting data...  ";
constexpr const char* kNoFolder = "Please choose an existing destination folder.";

// A wave and current profiler of 3 beams x 4 cells, its profiles alone: three good ones a
// minute apart and one whose checksum is broken between the first two.
Bytes ProfilerRaw()
{
    DataFileBuilder b(ProfilerSetup(Kind::WaveProfiler, 3, 4));
    Bytes bad = Profile(0x20, At(0), 3, 4);
    bad.back() ^= 1;
    b.Add(Profile(0x20, At(0), 3, 4)).Add(bad).Add(Profile(0x20, At(1), 3, 4)).Add(Profile(0x20, At(2), 3, 4));
    return b.Data();
}

// The document of a raw file written into folder under name.
std::unique_ptr<CPelmiraGUIDoc> RawDocument(const TempFolder& folder, const std::string& name, const Bytes& raw,
                                            INoticeSink& notices, IProgressSink& progress = SilentProgress())
{
    auto doc = std::make_unique<CPelmiraGUIDoc>(notices, progress);
    const fs::path path = folder / name;
    WriteFileBytes(path, raw);
    doc->m_strDataFilePath = doc->m_strRawFilePath = path.string();
    doc->m_strProcessedFilePath = (folder / (fs::path(name).stem().string() + ".skb")).string();
    doc->m_bRawFile = true;
    EXPECT_TRUE(doc->m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
    doc->m_rawFileInfo.m_Path = path.string();
    return doc;
}

Names EntriesOf(const fs::path& dir)
{
    Names names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- The raw export ---------------------------------------------------------------------------

TEST(ExportRawFile, FolderWithOrWithoutSeparatorAndDotsInNamesGiveOneBase)
{
    struct Case {
        const char* rawName;
        const char* subfolder; // created under the temporary folder
        const char* suffix;    // appended to the folder as given to the export
        Names files;
    } cases[] = {
        {"deploy.skq", "out", "", {"deploy.csv", "deploy.hdr"}},
        {"deploy.skq", "out", "/", {"deploy.csv", "deploy.hdr"}},
        // Only the file's own extension goes; the dots of the folder and the name stay.
        {"site.A.skq", "v1.2/out", "", {"site.A.csv", "site.A.hdr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rawName) + " to " + c.subfolder + c.suffix);
        TempFolder folder;
        RecordingNotices notices;
        auto doc = RawDocument(folder, c.rawName, ProfilerRaw(), notices);
        const fs::path out = folder / c.subfolder;
        fs::create_directories(out);
        EXPECT_TRUE(doc->ExportRawFile(NoTime(), NoTime(), out.string() + c.suffix, 1, 0, 0, 0, ";",
                                       EXPORT_HEADER | EXPORT_PROFILE_CSV));
        EXPECT_EQ(c.files, EntriesOf(out));
        // The header report names each file by the base: one separator between folder and name.
        const Bytes header = ReadFileBytes(out / c.files[1]);
        const std::string csvName = "[" + out.string() + "/" + c.files[0] + "]";
        EXPECT_NE(std::string::npos, std::string(header.begin(), header.end()).find(csvName)) << csvName;
        EXPECT_TRUE(notices.texts.empty()) << (notices.texts.empty() ? "" : notices.texts[0]);
    }
}

TEST(ExportCommon, FolderAndNameJoinWithOneSeparator)
{
    const struct {
        const char* folder;
        const char* joined;
    } cases[] = {
        {"/data/out", "/data/out/deploy"},
        {"/data/out/", "/data/out/deploy"},
        {"/", "/deploy"},
        {"out", "out/deploy"},
        {"", "deploy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(c.joined, CPelmiraGUIDoc::InFolder(c.folder, "deploy"));
    }
}

TEST(ExportRawFile, CountsAreCopiedAfterSuccessAndKeptOtherwise)
{
    class Yes final : public IYesNoPrompt {
    public:
        bool AskYesNo(const std::string&) override { return true; }
    } yes;
    // The second profile repeats the first one's second: the converter skips it and, asked,
    // makes a copy of the file cut before it and closes the raw file.
    DataFileBuilder repeated(ProfilerSetup(Kind::WaveProfiler, 3, 4));
    repeated.Add(Profile(0x20, At(0), 3, 4)).Add(Profile(0x20, At(0), 3, 4)).Add(Profile(0x20, At(1), 3, 4));

    struct Case {
        const char* name;
        Bytes raw;
        bool missingRaw;
        IYesNoPrompt* prompt;
        BOOL result;
        int measurements;
        int checksumErrors;
        Names files; // of the output folder
    } cases[] = {
        // Three good profiles and the damaged one.
        {"converted", ProfilerRaw(), false, nullptr, TRUE, 3, 1, {"deploy.hdr", "deploy.sen"}},
        {"raw file missing", ProfilerRaw(), true, nullptr, FALSE, 77, 5, {}},
        {"truncated copy made", repeated.Data(), false, &yes, TRUE, 77, 5, {"deploy.hdr", "deploy.sen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        auto doc = RawDocument(folder, "deploy.skq", c.raw, notices);
        doc->SetExportPrompt(c.prompt);
        if (c.missingRaw)
            fs::remove(doc->m_strRawFilePath);
        doc->m_nMeasurements = 77;
        doc->m_nChecksumErrors = 5;
        const fs::path out = folder / "out";
        fs::create_directories(out);
        EXPECT_EQ(c.result, doc->ExportRawFile(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";",
                                               EXPORT_HEADER | EXPORT_SENSORS));
        EXPECT_EQ(c.measurements, doc->m_nMeasurements);
        EXPECT_EQ(c.checksumErrors, doc->m_nChecksumErrors);
        EXPECT_EQ(c.files, EntriesOf(out));
        if (c.missingRaw) {
            ASSERT_EQ(1u, notices.texts.size());
            EXPECT_EQ(ExportCannotReadText(doc->m_strRawFilePath, SystemErrorText(ENOENT)), notices.texts[0]);
        }
        if (c.prompt != nullptr) {
            EXPECT_TRUE(fs::exists(folder / "deploy_trunc.skq"));
        }
    }
}

TEST(ExportRawFile, FullDiskLeavesNoNewFileAndTheOldOnesIntact)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    const uint32_t bits = EXPORT_SENSORS | EXPORT_VELOCITY | EXPORT_AMPLITUDE | EXPORT_PROFILE_CSV;
    auto run = [&] { return doc->ExportRawFile(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";", bits); };
    ASSERT_TRUE(run());
    std::vector<fs::path> targets;
    for (const std::string& name : EntriesOf(out))
        targets.push_back(out / name);
    // The sensor file first: it is among the first put in place and the smallest.
    std::stable_partition(targets.begin(), targets.end(), [](const fs::path& p) { return p.extension() == ".sen"; });
    ExpectFullDiskLeavesTheOldFiles(targets, run);
}

TEST(ExportRawFile, EmptyFolderIsRefusedBeforeAnythingIsWritten)
{
    TempFolder folder;
    RecordingNotices notices;
    RecordingProgress progress;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices, progress);
    doc->m_nMeasurements = 77;
    const Names before = folder.Entries();

    EXPECT_FALSE(doc->ExportRawFile(NoTime(), NoTime(), "", 1, 0, 0, 0, ";", EXPORT_HEADER | EXPORT_PROFILE_CSV));
    // The run refuses it for the processed exports too, with the one notice.
    EXPECT_FALSE(doc->ExportData(NoTime(), NoTime(), "", 1, 0, 0, 0, ";", EXPORT_HEADER | EXPORT_PROFILE_CSV, TRUE,
                                 FALSE));
    EXPECT_FALSE(doc->ExportData(NoTime(), NoTime(), "", 1, 0, 0, 0, ";", EXPORT_HEADER_REPORT | EXPORT_HEADER |
                                 EXPORT_VELOCITY | EXPORT_WAVE_PARAMETERS, FALSE, TRUE));

    EXPECT_EQ(Names(3, kNoFolder), notices.texts);
    EXPECT_EQ(before, folder.Entries());
    EXPECT_EQ(77, doc->m_nMeasurements);
    EXPECT_EQ(2, progress.ends);
}

// ---- The export run ---------------------------------------------------------------------------

TEST(ExportData, BitsAndFlagsChooseTheExports)
{
    constexpr uint32_t kHeaderBits = EXPORT_HEADER_REPORT | EXPORT_HEADER; // 0x8000001
    constexpr uint32_t kWaveBits = EXPORT_WAVE_PARAMETERS | EXPORT_HEADER_REPORT;
    constexpr uint32_t kCurrentBits = EXPORT_VELOCITY | kHeaderBits;
    constexpr uint32_t kRawBits = EXPORT_HEADER | EXPORT_PROFILE_CSV;
    struct Case {
        const char* name;
        uint32_t bits;
        BOOL raw, processed;
        bool missingRaw;
        std::optional<BOOL> result; // not pinned where only the processed exports decide it
        std::optional<Names> files; // of the output folder; not pinned where the wave export decides
    } cases[] = {
        // Neither mask matches: the report of the configuration is asked for, which the missing
        // processed file cannot give.
        {"header bits alone", kHeaderBits, FALSE, TRUE, false, FALSE, Names{}},
        {"raw", kRawBits, TRUE, FALSE, false, TRUE, Names{"deploy.csv", "deploy.hdr"}},
        {"raw and processed, header bits", kHeaderBits, TRUE, TRUE, false, FALSE, Names{"deploy.hdr"}},
        {"failed raw stops the processed", kRawBits | kCurrentBits, TRUE, TRUE, true, FALSE, Names{}},
        {"nothing asked", kCurrentBits, FALSE, FALSE, false, TRUE, Names{}},
        // The current export is not run for wave bits: its counts stay, none of its files.
        {"wave bits processed", kWaveBits, FALSE, TRUE, false, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        RecordingProgress progress;
        auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices, progress);
        if (c.missingRaw)
            fs::remove(doc->m_strRawFilePath);
        doc->m_nMeasurements = 77;
        doc->m_nChecksumErrors = 5;
        doc->m_firstAcceptedTime = CSystemTime(At(-10));
        doc->m_lastAcceptedTime = CSystemTime(At(-9));
        const fs::path out = folder / "out";
        fs::create_directories(out);

        const BOOL result =
            doc->ExportData(NoTime(), NoTime(), out.string(), 1, 0, 0, 1, ",", c.bits, c.raw, c.processed);

        if (c.result) {
            EXPECT_EQ(*c.result, result);
        }
        if (c.files) {
            EXPECT_EQ(*c.files, EntriesOf(out));
        } else {
            EXPECT_FALSE(fs::exists(out / "deploy_p.v1"));
        }
        const bool rawRan = c.raw && !c.missingRaw;
        EXPECT_EQ(rawRan ? 3 : 77, doc->m_nMeasurements);
        EXPECT_EQ(rawRan ? 1 : 5, doc->m_nChecksumErrors);
        // A processed export starts its report's times afresh; the raw export keeps them.
        const bool processedRan = c.processed && !(c.raw && c.missingRaw);
        EXPECT_EQ(processedRan ? CSystemTime() : CSystemTime(At(-10)), doc->m_firstAcceptedTime);
        EXPECT_EQ(processedRan ? CSystemTime() : CSystemTime(At(-9)), doc->m_lastAcceptedTime);
        // Every run shows its caption, ends its progress and keeps its separator and scaling.
        EXPECT_EQ(Names{kCaption}, progress.captions);
        EXPECT_EQ(1, progress.ends);
        EXPECT_EQ(",", doc->m_exportSeparator);
        EXPECT_EQ(1, doc->m_exportAnalogScaling);
        if (c.missingRaw) {
            EXPECT_EQ(Names{ExportCannotReadText(doc->m_strRawFilePath, SystemErrorText(ENOENT))}, notices.texts);
        }
    }
}

// A wave and current profiler with surface track processed into deploy.skb beside its raw file,
// the processed file's header read as opening it would.
std::unique_ptr<CPelmiraGUIDoc> ProcessedDocument(const TempFolder& folder, INoticeSink& notices)
{
    ConfigSetup setup = ProfilerSetup(Kind::WaveProfiler, 3, 5);
    setup.optionWord = OPTION_CODE_AST;
    TempFolder scratch;
    auto preparer = DocumentFor(DataFileBuilder(setup).Data(), scratch, At(0), At(1));
    preparer->PrepareProcessing();
    DataFileBuilder b(setup);
    b.Add(Profile(0x20, At(0), 3, 5));
    for (const Bytes& r : WaveBurst(*preparer, At(1), 2048, 2048))
        b.Add(r);
    b.Add(Profile(0x20, At(40), 3, 5));
    for (const Bytes& r : WaveBurst(*preparer, At(60), 2048, 2048))
        b.Add(r);

    auto doc = DocumentFor(b.Data(), folder, At(0), At(120), notices);
    EXPECT_TRUE(doc->ProcessDataFile());
    const Bytes processed = ReadFileBytes(folder / "deploy.skb");
    EXPECT_TRUE(doc->m_processedFileInfo.ReadHeader(processed.data(), processed.size()));
    doc->m_processedFileInfo.m_Path = doc->m_strProcessedFilePath;
    doc->m_processedFileInfo.m_CurrentInfo = doc->m_rawFileInfo.m_CurrentInfo;
    doc->m_processedFileInfo.m_WaveInfo = doc->m_rawFileInfo.m_WaveInfo;
    return doc;
}

// The run gives what the processed exports give when called on their own: the same result and
// the same files, the current export's before the wave export's.
TEST(ExportData, ProcessedRunGivesWhatItsExportsGiveAlone)
{
    struct Case {
        const char* name;
        uint32_t bits;
        bool current, wave; // the exports expected to run
    } cases[] = {
        {"wave parameters with the report", EXPORT_WAVE_PARAMETERS | EXPORT_HEADER_REPORT, false, true},
        {"velocity with the report", EXPORT_VELOCITY | EXPORT_HEADER_REPORT | EXPORT_HEADER, true, false},
        {"velocity and wave parameters", EXPORT_VELOCITY | EXPORT_WAVE_PARAMETERS, true, true},
    };
    const COleDateTime start = CSystemTime(At(0)).GetOleDateTime();
    const COleDateTime end = CSystemTime(At(120)).GetOleDateTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Expected: each export alone on its own copy of the deployment.
        BOOL expectedResult = TRUE;
        Names expectedFiles;
        const auto alone = [&](const std::function<BOOL(CPelmiraGUIDoc&, const std::string&)>& run) {
            TempFolder folder;
            auto doc = ProcessedDocument(folder, SilentNotices());
            const fs::path out = folder / "out";
            fs::create_directories(out);
            doc->PrepareProcessing();
            if (!run(*doc, out.string()))
                expectedResult = FALSE;
            for (const std::string& name : EntriesOf(out))
                if (std::find(expectedFiles.begin(), expectedFiles.end(), name) == expectedFiles.end())
                    expectedFiles.push_back(name);
        };
        if (c.current)
            alone([&](CPelmiraGUIDoc& d, const std::string& out) {
                return d.ExportCurrentData(start, end, out, 0, 0, c.bits);
            });
        if (c.wave && expectedResult)
            alone([&](CPelmiraGUIDoc& d, const std::string& out) {
                return d.ExportWaveData(start, end, out, 0, c.bits);
            });
        std::sort(expectedFiles.begin(), expectedFiles.end());

        TempFolder folder;
        auto doc = ProcessedDocument(folder, SilentNotices());
        const fs::path out = folder / "out";
        fs::create_directories(out);
        if (!c.current)
            doc->m_nMeasurements = 77; // only the current export replaces these
        if (!c.wave)
            doc->m_nWaveBursts = 77; // only the wave export replaces these
        EXPECT_EQ(expectedResult, doc->ExportData(start, end, out.string(), 1, 0, 0, 0, ";", c.bits, FALSE, TRUE));
        EXPECT_EQ(expectedFiles, EntriesOf(out));
        if (!c.current) {
            EXPECT_EQ(77, doc->m_nMeasurements);
        }
        if (!c.wave) {
            EXPECT_EQ(77, doc->m_nWaveBursts);
        }
    }
}

// Wave parameters with the report: only the wave export runs; its report holds the processing
// section and the current export's counts stay as they were.
TEST(ExportData, WaveParametersWithTheReportRunOnlyTheWaveExport)
{
    TempFolder folder;
    auto doc = ProcessedDocument(folder, SilentNotices());
    const fs::path out = folder / "out";
    fs::create_directories(out);
    doc->m_nMeasurements = 77;
    const COleDateTime start = CSystemTime(At(0)).GetOleDateTime();
    const COleDateTime end = CSystemTime(At(120)).GetOleDateTime();
    EXPECT_TRUE(doc->ExportData(start, end, out.string(), 1, 0, 0, 0, ";", 0x100000 | 0x8000000, FALSE, TRUE));
    EXPECT_EQ((Names{"deploy.wap", "deploy.whr"}), EntriesOf(out));
    EXPECT_EQ(2, doc->m_nWaveBursts);
    EXPECT_EQ(77, doc->m_nMeasurements);
    const Bytes report = ReadFileBytes(out / "deploy.whr");
    const std::string text(report.begin(), report.end());
    EXPECT_EQ(0u, text.find("[" + (out / "deploy").string() + ".skq]\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nProcessing configuration\r\n" + std::string(69, '-') + "\r\n"));
    EXPECT_NE(std::string::npos, text.find("\r\nData file format"));
}

// The report gives the first and last measurement the export wrote, not those of the processing
// run before it.
TEST(ExportData, ReportOfANarrowerWindowGivesTheFirstAndLastTimeItWrote)
{
    ScopedEnv lc("LC_ALL", "C");
    TempFolder folder;
    auto doc = ProcessedDocument(folder, SilentNotices());
    ASSERT_EQ(CSystemTime(At(0)), doc->m_firstAcceptedTime);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    const COleDateTime start = CSystemTime(At(30)).GetOleDateTime();
    const COleDateTime end = CSystemTime(At(50)).GetOleDateTime();
    ASSERT_TRUE(doc->ExportData(start, end, out.string(), 1, 0, 0, 0, ";",
                                EXPORT_VELOCITY | EXPORT_HEADER | EXPORT_HEADER_REPORT, FALSE, TRUE));
    EXPECT_EQ(1, doc->m_nMeasurements); // the profile at 10:40
    EXPECT_EQ(CSystemTime(At(40)), doc->m_firstAcceptedTime);
    EXPECT_EQ(CSystemTime(At(40)), doc->m_lastAcceptedTime);
    const Bytes report = ReadFileBytes(out / "deploy.whr");
    const std::string text(report.begin(), report.end());
    const auto line = [&](const std::string& label) {
        const size_t at = text.find(label);
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\r', at) - at);
    };
    EXPECT_NE(std::string::npos, line("Time of first measurement").find(" 10:40:00")) << text;
    EXPECT_NE(std::string::npos, line("Time of last measurement").find(" 10:40:00")) << text;
}

TEST(ExportData, FailedCurrentExportStopsTheWaveExport)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = ProcessedDocument(folder, notices);
    const fs::path out = folder / "out";
    // A folder in the way of the first velocity file fails the current export.
    fs::create_directories(out / "deploy_p.v1");
    doc->m_nWaveBursts = 77;
    doc->m_nBadBursts = 5;
    EXPECT_FALSE(doc->ExportData(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";",
                                 EXPORT_VELOCITY | EXPORT_WAVE_PARAMETERS, FALSE, TRUE));
    EXPECT_EQ(Names{"deploy_p.v1"}, EntriesOf(out));
    EXPECT_EQ(77, doc->m_nWaveBursts);
    EXPECT_EQ(5, doc->m_nBadBursts);
}

// ---- One export, one set ----------------------------------------------------------------------

COleDateTime Ole(const SYSTEMTIME& t) { return CSystemTime(t).GetOleDateTime(); }

// The current files, the wave files and the report of one processed export.
constexpr uint32_t kWholeExportBits = EXPORT_HEADER | EXPORT_HEADER_REPORT | EXPORT_VELOCITY | EXPORT_PROFILE_CSV |
                                      EXPORT_WAVE_PARAMETERS | EXPORT_ENERGY_SPECTRA | EXPORT_AST_TIME_SERIES;

// A processed export of the first half hour lying in the output folder, and the files the
// export of the whole file puts in its place.
struct EarlierExport {
    EarlierExport()
    {
        doc = ProcessedDocument(folder, notices);
        fs::create_directories(out);
        EXPECT_TRUE(Run(At(0), At(30)));
        old = FilesOf(out);
        EXPECT_TRUE(RunWhole());
        whole = FilesOf(out);
        RestoreFiles(out, old);
        notices.texts.clear();
    }
    BOOL Run(const SYSTEMTIME& start, const SYSTEMTIME& end)
    {
        return doc->ExportData(Ole(start), Ole(end), out.string(), 1, 0, 0, 0, ";", kWholeExportBits, FALSE, TRUE);
    }
    BOOL RunWhole() { return Run(At(0), At(120)); }

    TempFolder folder;
    RecordingNotices notices;
    std::unique_ptr<CPelmiraGUIDoc> doc;
    const fs::path out = folder / "out";
    FolderFiles old, whole;
};

TEST(ExportData, TheEarlierAndTheWholeExportDifferInEveryKindOfFile)
{
    const EarlierExport e;
    EXPECT_EQ((Names{"deploy.wap", "deploy.was", "deploy.whr", "deploy.wst", "deploy_p.csv", "deploy_p.v1",
                     "deploy_p.v2", "deploy_p.v3"}),
              EntriesOf(e.out));
    ASSERT_EQ(e.old.size(), e.whole.size());
    for (const auto& [name, bytes] : e.old) {
        ASSERT_EQ(1u, e.whole.count(name)) << name;
        EXPECT_NE(bytes, e.whole.at(name)) << name;
    }
}

// A full disk at any of the export's files (one byte short of each size the files have, and at
// the first byte) fails the whole export: every earlier file stays, none is added, and the one
// notice names the file and the cause.
TEST(ExportData, FullDiskAtAnyFileLeavesTheWholeEarlierExport)
{
    EarlierExport e;
    std::vector<uintmax_t> limits = {0};
    for (const auto& [name, bytes] : e.whole)
        limits.push_back(bytes.size() - 1);
    std::sort(limits.begin(), limits.end());
    limits.erase(std::unique(limits.begin(), limits.end()), limits.end());
    for (const uintmax_t limit : limits) {
        SCOPED_TRACE(limit);
        auto exportOverLimit = [&e, limit] {
            std::signal(SIGXFSZ, SIG_IGN);
            // The limit is lifted again for the report, which the test reads from a file.
            rlimit limits{};
            if (::getrlimit(RLIMIT_FSIZE, &limits) != 0)
                _exit(2);
            const rlimit low{static_cast<rlim_t>(limit), limits.rlim_max};
            if (::setrlimit(RLIMIT_FSIZE, &low) != 0)
                _exit(2);
            const BOOL ok = e.RunWhole();
            if (::setrlimit(RLIMIT_FSIZE, &limits) != 0)
                _exit(2);
            for (const std::string& text : e.notices.texts)
                std::fprintf(stderr, "notice: %s\n", text.c_str());
            _exit(!ok && e.notices.texts.size() == 1 ? 0 : 1);
        };
        EXPECT_EXIT(exportOverLimit(), testing::ExitedWithCode(0),
                    "notice: Export stopped: cannot write " + e.out.string() + "/deploy[^ ]*: File too large");
        EXPECT_EQ(e.old, FilesOf(e.out));
        EXPECT_EQ(Names{}, TemporaryFilesIn(e.out));
    }
}

// A kill at any step of the file writers, the renames included, leaves once the next write
// into the folder has run every earlier file (a kill before the commit record) or every new
// one (after it), and no temporary file or record.
TEST(ExportData, KilledAtAnyStepLeavesTheEarlierOrTheWholeExport)
{
    EarlierExport e;
    constexpr int kRecordedStep = 17; // opened and completed for each of the 8 files, placing
    int step = 0;
    for (; step < 200; ++step) {
        SCOPED_TRACE(step);
        RestoreFiles(e.out, e.old);
        const bool killed = KilledAtWriterStep(step, [&e] { return e.RunWhole() != FALSE; });
        AtomicFile next;
        ASSERT_TRUE(next.Open(e.out / "next.txt")) << next.Error();
        next.Discard();
        EXPECT_TRUE(FilesOf(e.out) == (killed && step < kRecordedStep ? e.old : e.whole));
        EXPECT_EQ(Names{}, TemporaryFilesIn(e.out));
        if (!killed)
            break;
    }
    EXPECT_EQ(27, step); // and recorded, a rename after each of the first 7, placed and synced
}

// The export reads only a processed file: one whose header does not read, or a raw file under
// the processed file's name, is refused with the open's message, an empty one is told as
// empty, and nothing is written.
TEST(ExportData, InputThatIsNotAProcessedFileIsRefusedAndWritesNothing)
{
    EarlierExport e;
    const std::string text = "Station 4, deployed in May.\nNothing but notes here.\n";
    const std::string& path = e.doc->m_strProcessedFilePath;
    const struct {
        const char* name;
        Bytes bytes;
        std::string says;
    } cases[] = {
        {"notes", Bytes(text.begin(), text.end()), path + "\rInvalid data file header"},
        {"a raw file", ReadFileBytes(e.doc->m_strRawFilePath), path + "\rInvalid file type."},
        {"empty", Bytes{}, ExportCannotReadText(path, "the file is empty")},
    };
    const uint32_t bitsOfEach[] = {kWholeExportBits, EXPORT_VELOCITY, EXPORT_WAVE_PARAMETERS};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(e.doc->m_strProcessedFilePath, c.bytes);
        for (const uint32_t bits : bitsOfEach) {
            SCOPED_TRACE(bits);
            e.notices.texts.clear();
            EXPECT_FALSE(e.doc->ExportData(Ole(At(0)), Ole(At(120)), e.out.string(), 1, 0, 0, 0, ";", bits, FALSE,
                                           TRUE));
            EXPECT_EQ(Names{c.says}, e.notices.texts);
            EXPECT_EQ(e.old, FilesOf(e.out));
            EXPECT_EQ(Names{}, TemporaryFilesIn(e.out));
        }
    }
}

// A FIFO that nobody writes to, given as the input of the processed or the raw export, is
// refused at once and nothing is written.
TEST(ExportData, InputThatWouldBlockIsRefusedAndWritesNothing)
{
    EarlierExport e;
    const std::string fifo = (e.folder / "fifo.skq").string();
    ASSERT_TRUE(MakeFifo(fifo));
    ExpectNoBlock([&e, &fifo] {
        e.doc->m_strProcessedFilePath = fifo;
        EXPECT_FALSE(e.RunWhole());
        EXPECT_EQ(Names{ExportCannotReadText(fifo, "it is not a regular file")}, e.notices.texts);
        e.notices.texts.clear();
        e.doc->m_strRawFilePath = fifo;
        EXPECT_FALSE(e.doc->ExportRawFile(Ole(At(0)), Ole(At(120)), e.out.string(), 0, 0, 0, 0, ";",
                                          EXPORT_HEADER | EXPORT_VELOCITY));
        ASSERT_EQ(1u, e.notices.texts.size());
        EXPECT_NE(std::string::npos, e.notices.texts[0].find(fifo)) << e.notices.texts[0];
        EXPECT_EQ(e.old, FilesOf(e.out));
        EXPECT_EQ(Names{}, TemporaryFilesIn(e.out));
    });
}

// The folder the export writes into, moved away at the third file the writers open and made
// again: while it is replaced, for the steps that follow.
fs::path g_replacedFolder;
int g_opensBeforeReplacing = 0;

void ReplaceFolderAtAnOpen(const char* step)
{
    if (std::string(step) != "opened" || g_opensBeforeReplacing-- != 0)
        return;
    fs::rename(g_replacedFolder, g_replacedFolder.string() + ".away");
    fs::create_directory(g_replacedFolder);
}

// The output folder replaced (moved away and made again) while an export runs: neither the
// processed nor the raw export splits its files between the two folders. Each stops with a
// notice that names the folder, and writes nothing into either.
TEST(ExportData, OutputFolderReplacedMidwayWritesNothing)
{
    EarlierExport e;
    const fs::path away = e.out.string() + ".away";
    TempFolder folder;
    RecordingNotices rawNotices;
    auto raw = RawDocument(folder, "deploy.skq", ProfilerRaw(), rawNotices);
    const uint32_t rawBits = EXPORT_HEADER | EXPORT_SENSORS | EXPORT_VELOCITY | EXPORT_PROFILE_CSV;
    const std::function<BOOL()> exports[] = {
        [&e] { return e.RunWhole(); },
        [&] { return raw->ExportRawFile(Ole(At(0)), Ole(At(2)), e.out.string(), 1, 0, 0, 0, ";", rawBits); },
    };
    for (const auto& run : exports) {
        fs::remove_all(away);
        RestoreFiles(e.out, e.old);
        e.notices.texts.clear();
        rawNotices.texts.clear();
        g_replacedFolder = e.out;
        g_opensBeforeReplacing = 2;
        AtomicFile::SetStepHook(&ReplaceFolderAtAnOpen);
        const BOOL ok = run();
        AtomicFile::SetStepHook(nullptr);
        EXPECT_FALSE(ok);
        Names said = e.notices.texts;
        said.insert(said.end(), rawNotices.texts.begin(), rawNotices.texts.end());
        ASSERT_EQ(1u, said.size());
        EXPECT_NE(std::string::npos, said[0].find("the folder " + e.out.string() + " was moved, replaced or unmounted"))
            << said[0];
        EXPECT_EQ(e.old, FilesOf(away));
        EXPECT_EQ(Names{}, TemporaryFilesIn(away));
        EXPECT_EQ(Names{}, EntriesOf(e.out));
    }
}

// A window that holds no record, beyond the file or between its records, leaves the earlier
// export as it was and says so with the window; the raw export likewise.
TEST(ExportData, WindowWithoutRecordsLeavesTheEarlierExport)
{
    EarlierExport e;
    for (const auto& [start, end] : {std::pair(At(200), At(300)), std::pair(At(50), At(55))}) {
        e.notices.texts.clear();
        EXPECT_FALSE(e.Run(start, end));
        EXPECT_EQ(Names{e.doc->EmptyExportWindowText(Ole(start), Ole(end))}, e.notices.texts);
        EXPECT_EQ(e.old, FilesOf(e.out));
    }
    EXPECT_EQ(0u, e.notices.texts.at(0).find(std::string(CPelmiraGUIDoc::kNoRecordsInSpanText) + "\r"));

    TempFolder folder;
    RecordingNotices notices;
    auto raw = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    const uint32_t bits = EXPORT_HEADER | EXPORT_SENSORS | EXPORT_VELOCITY | EXPORT_PROFILE_CSV;
    ASSERT_TRUE(raw->ExportRawFile(Ole(At(0)), Ole(At(2)), out.string(), 1, 0, 0, 0, ";", bits));
    const FolderFiles before = FilesOf(out);
    // Profiles lie at 10:00, 10:01 and 10:02.
    const SYSTEMTIME between = AddSeconds(At(0), 20), stillBetween = AddSeconds(At(0), 40);
    for (const auto& [start, end] : {std::pair(At(10), At(20)), std::pair(between, stillBetween)}) {
        notices.texts.clear();
        const COleDateTime s = Ole(start), t = Ole(end);
        EXPECT_FALSE(raw->ExportRawFile(s, t, out.string(), 1, 0, 0, 0, ";", bits));
        EXPECT_EQ(Names{NoRecordsInWindowText(&s, &t, raw->m_strRawFilePath)}, notices.texts);
        EXPECT_EQ(before, FilesOf(out));
        EXPECT_EQ(Names{}, TemporaryFilesIn(out));
    }
}

// The files of the folder whose names end in one of the suffixes.
FolderFiles FilesEndingIn(const FolderFiles& files, std::initializer_list<const char*> suffixes)
{
    FolderFiles picked;
    for (const auto& [name, bytes] : files)
        for (const char* suffix : suffixes)
            if (name.size() >= std::strlen(suffix) && name.compare(name.size() - std::strlen(suffix), std::string::npos,
                                                                   suffix) == 0)
                picked[name] = bytes;
    return picked;
}

// Each part of a processed export is judged on its own window: a window with a burst and no
// ensemble keeps the earlier current files and writes the wave files, and the other way round;
// the notice names the part left out. Ensembles lie at 10:00 and 10:40, bursts at 10:01 and 11:00.
TEST(ExportData, EachPartOfTheExportIsJudgedOnItsOwnWindow)
{
    const struct {
        const char* name;
        int start, end;
        ExportPart empty;
    } cases[] = {
        {"a burst and no ensemble", 50, 120, ExportPart::Current},
        {"an ensemble and no burst", 35, 45, ExportPart::Wave},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EarlierExport e;
        // Every earlier file marked: a file put in place by the export no longer reads "old".
        for (auto& [name, bytes] : e.old)
            bytes = Bytes{'o', 'l', 'd'};
        RestoreFiles(e.out, e.old);
        EXPECT_TRUE(e.Run(At(c.start), At(c.end)));
        const COleDateTime start = Ole(At(c.start)), end = Ole(At(c.end));
        EXPECT_EQ(Names{EmptyExportPartText(c.empty, &start, &end, e.doc->m_strProcessedFilePath)}, e.notices.texts);
        const FolderFiles now = FilesOf(e.out);
        EXPECT_EQ(Names{}, TemporaryFilesIn(e.out));
        const FolderFiles oldCurrent = FilesEndingIn(e.old, {"_p.csv", "_p.v1", "_p.v2", "_p.v3"});
        const FolderFiles oldWave = FilesEndingIn(e.old, {".wap", ".was", ".wst"});
        const FolderFiles& kept = c.empty == ExportPart::Current ? oldCurrent : oldWave;
        const FolderFiles& written = c.empty == ExportPart::Current ? oldWave : oldCurrent;
        ASSERT_EQ(4u, oldCurrent.size());
        ASSERT_EQ(3u, oldWave.size());
        for (const auto& [name, bytes] : kept)
            EXPECT_EQ(bytes, now.at(name)) << name;
        for (const auto& [name, bytes] : written)
            EXPECT_NE(bytes, now.at(name)) << name;
        EXPECT_EQ(e.old.size(), now.size());
        // The report is the new export's and describes only the part written.
        const Bytes reportBytes = now.at("deploy.whr");
        const std::string report(reportBytes.begin(), reportBytes.end());
        EXPECT_NE(e.old.at("deploy.whr"), reportBytes);
        EXPECT_EQ(c.empty == ExportPart::Wave, report.find("deploy.wap]") == std::string::npos) << report;
        EXPECT_EQ(c.empty == ExportPart::Current, report.find("deploy_p.v1]") == std::string::npos) << report;
    }
}

// A profiler file without waves exported with the wave parameters ticked, as they are by
// default: the current files and the report are written, no ".wap", and the notice says so.
TEST(ExportData, WaveParametersOfAFileWithoutWavesWriteNoWaveFile)
{
    TempFolder folder;
    RecordingNotices notices;
    DataFileBuilder b(ProfilerSetup(Kind::Profiler, 3, 4));
    b.Add(Profile(0x20, At(0), 3, 4)).Add(Profile(0x20, At(1), 3, 4));
    auto doc = DocumentFor(b.Data(), folder, At(0), At(2), notices);
    ASSERT_TRUE(doc->ProcessDataFile());
    const Bytes processed = ReadFileBytes(folder / "deploy.skb");
    ASSERT_TRUE(doc->m_processedFileInfo.ReadHeader(processed.data(), processed.size()));
    const fs::path out = folder / "out";
    fs::create_directories(out);
    notices.texts.clear();
    const COleDateTime start = Ole(At(0)), end = Ole(At(2));
    EXPECT_TRUE(doc->ExportData(start, end, out.string(), 1, 0, 0, 0, ";",
                                EXPORT_DEFAULT_PROCESSED | EXPORT_VELOCITY, FALSE, TRUE));
    EXPECT_EQ((Names{"deploy.whr", "deploy_p.v1", "deploy_p.v2", "deploy_p.v3"}), EntriesOf(out));
    EXPECT_EQ(Names{EmptyExportPartText(ExportPart::Wave, &start, &end, doc->m_strProcessedFilePath)}, notices.texts);
}

// "Configuration & Info" alone: the report of the processed file's configuration, with the
// counts not available and the times of the file, as the raw export writes its header.
TEST(ExportData, ConfigurationAndInfoAloneWritesTheReport)
{
    ScopedEnv lc("LC_ALL", "C");
    TempFolder folder;
    RecordingNotices notices;
    auto doc = ProcessedDocument(folder, notices);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    doc->m_nMeasurements = 77;
    notices.texts.clear();
    EXPECT_TRUE(doc->ExportData(Ole(At(30)), Ole(At(50)), out.string(), 1, 0, 0, 0, ";",
                                EXPORT_HEADER | EXPORT_HEADER_REPORT, FALSE, TRUE));
    EXPECT_EQ(Names{}, notices.texts);
    EXPECT_EQ(Names{"deploy.whr"}, EntriesOf(out));
    const Bytes bytes = ReadFileBytes(out / "deploy.whr");
    const std::string report(bytes.begin(), bytes.end());
    const std::string pad(38 - std::strlen("Number of measurements"), ' ');
    EXPECT_EQ(0u, report.find("[" + (out / "deploy").string() + ".skq]\r\n"));
    EXPECT_NE(std::string::npos, report.find("Number of measurements" + pad + "N/A\r\n")) << report;
    EXPECT_NE(std::string::npos, report.find("\r\nUser setup\r\n")) << report;
    EXPECT_NE(std::string::npos, report.find("\r\nHead configuration\r\n")) << report;
}

// The raw export reads its input as the processing run does: a file whose header does not read,
// one without a record in the window and a folder are refused with the processing run's words,
// and the earlier export stays whole.
TEST(ExportRawFile, InputThatDoesNotReadOrHoldsNoRecordWritesNothing)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    const std::string& raw = doc->m_strRawFilePath;
    const fs::path out = folder / "out";
    fs::create_directories(out);
    const uint32_t bits = EXPORT_HEADER | EXPORT_SENSORS | EXPORT_VELOCITY | EXPORT_PROFILE_CSV;
    ASSERT_TRUE(doc->ExportRawFile(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";", bits));
    const FolderFiles before = FilesOf(out);
    Bytes cut = ProfilerRaw();
    cut.resize(56);
    Bytes configuration = ProfilerRaw();
    configuration.resize(784);
    const COleDateTime none = NoTime();
    const struct {
        const char* name;
        std::optional<Bytes> bytes; // none: a folder
        std::string says;
    } cases[] = {
        {"cut to 56 bytes", cut, raw + "\rInvalid data file header"},
        {"its configuration alone", configuration, NoRecordsInWindowText(&none, &none, raw)},
        {"a folder", std::nullopt, ExportCannotReadText(raw, "it is a folder, not a data file")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(raw);
        if (c.bytes)
            WriteFileBytes(raw, *c.bytes);
        else
            fs::create_directories(raw);
        notices.texts.clear();
        EXPECT_FALSE(doc->ExportRawFile(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";", bits));
        EXPECT_EQ(Names{c.says}, notices.texts);
        EXPECT_EQ(before, FilesOf(out));
        EXPECT_EQ(Names{}, TemporaryFilesIn(out));
    }
}

// The raw export's failure says that the export stopped, at which file and why, and that the
// earlier files are kept.
TEST(ExportRawFile, FailureNamesTheFileAndKeepsTheEarlierFiles)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    const fs::path out = folder / "out";
    const uint32_t bits = EXPORT_HEADER | EXPORT_PROFILE_CSV;
    // A folder in the way of an output file.
    fs::create_directories(out / "deploy.csv");
    EXPECT_FALSE(doc->ExportRawFile(NoTime(), NoTime(), out.string(), 1, 0, 0, 0, ";", bits));
    EXPECT_EQ(Names{ExportCannotWriteText((out / "deploy.csv").string(), SystemErrorText(EISDIR))}, notices.texts);
    EXPECT_EQ(Names{"deploy.csv"}, EntriesOf(out));
    EXPECT_EQ(Names{}, TemporaryFilesIn(out));
}

// The raw export of a window with a burst and no profile keeps the earlier current files and
// writes the wave files, and the other way round; the notice names the part left out.
TEST(ExportRawFile, EachPartOfTheExportIsJudgedOnItsOwnWindow)
{
    const struct {
        const char* name;
        int start, end;
        ExportPart empty;
    } cases[] = {
        {"a burst and no profile", 50, 120, ExportPart::Current},
        {"a profile and no burst", 35, 45, ExportPart::Wave},
    };
    const uint32_t bits = EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_PROFILE_CSV | EXPORT_WAVE;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        auto doc = ProcessedDocument(folder, notices);
        const fs::path out = folder / "out";
        fs::create_directories(out);
        ASSERT_TRUE(doc->ExportRawFile(Ole(At(0)), Ole(At(30)), out.string(), 1, 0, 0, 0, ";", bits));
        // Every earlier file marked: a file put in place by the export no longer reads "old".
        FolderFiles old = FilesOf(out);
        for (auto& [name, bytes] : old)
            bytes = Bytes{'o', 'l', 'd'};
        RestoreFiles(out, old);
        notices.texts.clear();
        const COleDateTime start = Ole(At(c.start)), end = Ole(At(c.end));
        EXPECT_TRUE(doc->ExportRawFile(start, end, out.string(), 1, 0, 0, 0, ";", bits));
        EXPECT_EQ(Names{EmptyExportPartText(c.empty, &start, &end, doc->m_strRawFilePath)}, notices.texts);
        const FolderFiles now = FilesOf(out);
        const FolderFiles oldCurrent = FilesEndingIn(old, {".csv", ".v1", ".v2", ".v3"});
        const FolderFiles oldWave = FilesEndingIn(old, {".whd", ".wad"});
        ASSERT_EQ(4u, oldCurrent.size());
        ASSERT_EQ(2u, oldWave.size());
        for (const auto& [name, bytes] : c.empty == ExportPart::Current ? oldCurrent : oldWave)
            EXPECT_EQ(bytes, now.at(name)) << name;
        for (const auto& [name, bytes] : c.empty == ExportPart::Current ? oldWave : oldCurrent)
            EXPECT_NE(bytes, now.at(name)) << name;
        EXPECT_NE(old.at("deploy.hdr"), now.at("deploy.hdr"));
    }
}

// ---- The dialogs' models ----------------------------------------------------------------------

// Keeps the model of every opening; optionally starts one export run from it, as the dialog's
// "Export" button does.
class FakeDialogRunner final : public IExportDialogRunner {
public:
    void Run(CPelmiraGUIDoc& doc, ExportDialogModel& model) override
    {
        models.push_back(model);
        if (onRun)
            onRun(doc, model);
    }
    std::vector<ExportDialogModel> models;
    std::function<void(CPelmiraGUIDoc&, ExportDialogModel&)> onRun;
};

std::string Fields(const COleDateTime& t)
{
    return t.GetStatus() == COleDateTime::valid ? t.Format("%Y-%m-%d %H:%M:%S") : "invalid";
}

TEST(ExportDialogModel, DefaultsOfTheTwoDialogs)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(0));
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(At(2));
    // The processed file lies elsewhere and is, here, a current profiler's.
    TempFolder other;
    doc->m_strProcessedFilePath = (other / "deploy.skb").string();
    const Bytes waveHead = DataFileBuilder(ProfilerSetup(Kind::Profiler, 3, 5)).Data();
    ASSERT_TRUE(doc->m_processedFileInfo.ReadHeader(waveHead.data(), waveHead.size()));
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(At(5));
    doc->m_processedFileInfo.m_WaveInfo.m_WindowStop = CSystemTime(At(65));

    FakeDialogRunner runner;
    doc->ExportRawData(runner);
    doc->ExportProcessedData(runner);
    ASSERT_EQ(2u, runner.models.size());

    const ExportDialogModel& raw = runner.models[0];
    EXPECT_EQ(ExportDialogKind::Raw, raw.dialog);
    EXPECT_EQ(INSTRUMENT_TYPE_WAVE_PROFILER, raw.instrumentType);
    EXPECT_EQ(folder.Path().string() + "/", raw.folder);
    EXPECT_EQ(0x2001u, raw.bits);
    EXPECT_EQ(0x2001u, doc->m_rawExportMask);
    EXPECT_EQ(";", raw.separator);
    EXPECT_EQ(1, raw.velocityTime);
    EXPECT_EQ(0, raw.interpolation);
    EXPECT_EQ(0, raw.analogScaling);
    EXPECT_EQ(0, raw.rawPings);
    EXPECT_EQ("2024-05-06 10:00:00", Fields(raw.start));
    EXPECT_EQ("2024-05-06 10:02:00", Fields(raw.end));

    const ExportDialogModel& processed = runner.models[1];
    EXPECT_EQ(ExportDialogKind::Processed, processed.dialog);
    EXPECT_EQ(INSTRUMENT_TYPE_PROFILER, processed.instrumentType);
    EXPECT_EQ(other.Path().string() + "/", processed.folder);
    EXPECT_EQ(other.Path().string() + "/", doc->m_exportFolder);
    EXPECT_EQ(0x8100001u, processed.bits);
    EXPECT_EQ(0x8100001u, doc->m_procExportMask);
    // The earlier start of the two streams and the later stop.
    EXPECT_EQ("2024-05-06 10:05:00", Fields(processed.start));
    EXPECT_EQ("2024-05-06 11:05:00", Fields(processed.end));
}

TEST(ExportDialogModel, TimesThatDoNotConvertAreMarkedInvalid)
{
    SYSTEMTIME badMonth = At(0);
    badMonth.wMonth = 13;
    struct Case {
        const char* name;
        std::optional<SYSTEMTIME> start, stop; // none: left empty
        const char* startText;
        const char* endText;
    } cases[] = {
        {"both missing", std::nullopt, std::nullopt, "invalid", "invalid"},
        {"stop missing", At(0), std::nullopt, "2024-05-06 10:00:00", "invalid"},
        {"start out of the calendar", badMonth, At(2), "invalid", "2024-05-06 10:02:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        RecordingNotices notices;
        auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
        for (CFileInfo* info : {&doc->m_rawFileInfo, &doc->m_processedFileInfo}) {
            info->m_CurrentInfo = CDataInfo{};
            info->m_WaveInfo = CDataInfo{};
            if (c.start)
                info->m_CurrentInfo.m_WindowStart.SetFromSystemTimeRef(*c.start);
            if (c.stop)
                info->m_CurrentInfo.m_WindowStop.SetFromSystemTimeRef(*c.stop);
        }
        FakeDialogRunner runner;
        doc->ExportRawData(runner);
        doc->ExportProcessedData(runner);
        ASSERT_EQ(2u, runner.models.size());
        for (const ExportDialogModel& m : runner.models) {
            EXPECT_EQ(c.startText, Fields(m.start));
            EXPECT_EQ(c.endText, Fields(m.end));
            EXPECT_EQ(c.start.has_value() && c.start->wMonth != 13, m.start.GetStatus() == COleDateTime::valid);
        }
    }
}

TEST(ExportDialogModel, OpenedAgainStartsFromTheDefaultsWithTheLastRunsSeparatorAndScaling)
{
    TempFolder folder;
    RecordingNotices notices;
    auto doc = RawDocument(folder, "deploy.skq", ProfilerRaw(), notices);
    const fs::path out = folder / "out";
    fs::create_directories(out);

    FakeDialogRunner runner;
    // The first opening: the user picks another folder, other check boxes, and exports with a
    // comma and analog scaling on.
    runner.onRun = [&](CPelmiraGUIDoc& d, ExportDialogModel& m) {
        d.m_exportFolder = out.string();
        d.m_rawExportMask = d.m_procExportMask = EXPORT_VELOCITY;
        // The processed export is asked for nothing: it has no processed file to read.
        const uint32_t bits = m.dialog == ExportDialogKind::Raw ? EXPORT_HEADER | EXPORT_SENSORS : 0;
        EXPECT_TRUE(d.ExportData(m.start, m.end, out.string(), m.velocityTime, m.interpolation, m.rawPings, 1, ",",
                                 bits, m.dialog == ExportDialogKind::Raw, m.dialog == ExportDialogKind::Processed));
    };
    doc->ExportRawData(runner);
    doc->ExportProcessedData(runner);
    runner.onRun = nullptr;
    doc->ExportRawData(runner);
    doc->ExportProcessedData(runner);

    ASSERT_EQ(4u, runner.models.size());
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ExportDialogModel& m = runner.models[i];
        EXPECT_EQ(folder.Path().string() + "/", m.folder);
        EXPECT_EQ(m.dialog == ExportDialogKind::Raw ? 0x2001u : 0x8100001u, m.bits);
        EXPECT_EQ(i == 0 ? ";" : ",", m.separator);
        EXPECT_EQ(i == 0 ? 0 : 1, m.analogScaling);
    }
    EXPECT_TRUE(notices.texts.empty());
}

} // namespace
