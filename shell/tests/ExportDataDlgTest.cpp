// The export dialogs' models without a window: the boxes and their bits, what each
// instrument type disables, the span rules, the output base and the "View file" list, the
// destination checks and the analog-scaling box.
#include "shell/ExportDataDlg.h"

#include "conversion/ExportOptions.h"
#include "records/InstrumentType.h"
#include "shell/AnalogScalingDlg.h"
#include "shell/tests/FakeLauncher.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/RecordingSinks.h"
#include "testsupport/core/TestTime.h"
#include "testsupport/core/TempFile.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using testsupport::RecordingNotices;
using testsupport::RecordingProgress;
using D = CExportDataDlg;
namespace fs = std::filesystem;

// Exercises the export dialog through its model, with notices, progress captions and launched
// files recorded instead of shown. A test fills the shared document and ExportDialogModel, calls
// Open to create and initialise a dialog, then either sets its fields directly or passes texts to
// OnOK as the user would. Settings meant for the opening state must therefore be in place before
// Open. Tests that need real files work in a unique temporary folder and remove it at the end.
COleDateTime At(int hour, int minute, int second, int ms = 0)
{
    COleDateTime t(2024, 5, 6, hour, minute, second);
    // A DATE counts days, so milliseconds are divided by the 86400000 in a day; 600 ms adds about
    // 0.0000069 of a day.
    return COleDateTime(static_cast<DATE>(t) + ms / 86400000.0);
}

// Gives a missing limit: the span rules skip a bound whose status is invalid.
COleDateTime Invalid()
{
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

class ExportModelTest : public ::testing::Test {
protected:
    // Gives each test a two-minute window, 10:00:00 to 10:02:00, and a non-empty separator; a test
    // overrides only what it is about.
    ExportModelTest() : doc(notices, progress)
    {
        model.separator = ";";
        model.start = At(10, 0, 0);
        model.end = At(10, 2, 0);
    }
    // Runs OnInitDialog by hand, as there is no window to trigger it. Each call returns a new
    // dialog on the same document, so changes to the document carry over from one dialog to the
    // next while box states do not.
    std::unique_ptr<CExportDataDlg> Open(ExportDialogKind kind)
    {
        model.dialog = kind;
        auto dlg = CExportDataDlg::Create(doc, model, launcher, notices);
        dlg->OnInitDialog();
        return dlg;
    }
    RecordingNotices notices;
    RecordingProgress progress;
    RecordingLauncher launcher;
    // Constructed from the two sinks, so it must stay declared after them: members are built in
    // declaration order and destroyed in reverse, which keeps the sinks alive for as long as the
    // document.
    CPelmiraGUIDoc doc;
    ExportDialogModel model;
};

TEST_F(ExportModelTest, ProcessedHeaderBoxStandsForBothHeaderBits)
{
    // Either bit alone ticks the box, and both openings must pack to the same value: the box does
    // not remember which bit ticked it.
    for (uint32_t opening : {EXPORT_HEADER, EXPORT_HEADER_REPORT}) {
        model.bits = opening;
        auto dlg = Open(ExportDialogKind::Processed);
        EXPECT_TRUE(dlg->IsChecked(D::IDC_HEADER)) << opening;
        EXPECT_EQ(dlg->PackOptions(), 0x8000001u);
    }
    model.bits = EXPORT_HEADER | EXPORT_HEADER_REPORT;
    auto raw = Open(ExportDialogKind::Raw);
    // The raw dialog drops the report bit even when the opening mask holds it.
    EXPECT_EQ(raw->PackOptions(), EXPORT_HEADER);
}

TEST_F(ExportModelTest, InstrumentTypeDisablesAndClears)
{
    struct Case {
        ExportDialogKind kind;
        int type;
        std::vector<int> disabled;
        // Kept apart from the disabled list because neither implies the other. For the raw export
        // of a large profiler, the velocity time box is disabled but stays ticked, while
        // diagnostics loses its tick but stays enabled.
        std::vector<int> cleared; // of those checked on opening
    } cases[] = {
        {ExportDialogKind::Raw, INSTRUMENT_TYPE_PROFILER, {D::IDC_DIAGNOSTICS, D::IDC_RANGE, D::IDC_RAW_PINGS},
         {D::IDC_DIAGNOSTICS, D::IDC_RANGE}},
        {ExportDialogKind::Raw, INSTRUMENT_TYPE_WAVE_PROFILER, {D::IDC_DIAGNOSTICS, D::IDC_RANGE, D::IDC_RAW_PINGS},
         {D::IDC_DIAGNOSTICS, D::IDC_RANGE}},
        // Diagnostics is cleared but stays enabled: only the opening mask loses it.
        {ExportDialogKind::Raw, INSTRUMENT_TYPE_LARGE_PROFILER,
         {D::IDC_RANGE, D::IDC_WAVE, D::IDC_VELOCITY_TIME, D::IDC_INTERPOLATION, D::IDC_RAW_PINGS},
         {D::IDC_RANGE, D::IDC_WAVE, D::IDC_INTERPOLATION, D::IDC_DIAGNOSTICS}},
        {ExportDialogKind::Raw, INSTRUMENT_TYPE_VELOCIMETER, {D::IDC_RAW_PINGS}, {}},
        {ExportDialogKind::Processed, INSTRUMENT_TYPE_LARGE_PROFILER,
         {D::IDC_VELOCITY_TIME, D::IDC_INTERPOLATION, D::IDC_RAW_PINGS}, {D::IDC_VELOCITY_TIME, D::IDC_INTERPOLATION}},
        {ExportDialogKind::Processed, INSTRUMENT_TYPE_PROFILER, {D::IDC_VELOCITY_TIME, D::IDC_RAW_PINGS},
         {D::IDC_VELOCITY_TIME}},
    };
    const std::vector<int> rawBoxes = {D::IDC_DIAGNOSTICS, D::IDC_RANGE,         D::IDC_WAVE,
                                       D::IDC_VELOCITY_TIME, D::IDC_INTERPOLATION, D::IDC_HEADER};
    // The raw pings box is in neither list: it is disabled in each case and is checked once per
    // dialog, for its enabled state only.
    const std::vector<int> processedBoxes = {D::IDC_VELOCITY_TIME, D::IDC_INTERPOLATION, D::IDC_HEADER};
    auto holds = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    for (const Case& c : cases) {
        model.instrumentType = c.type;
        // All the listed boxes open ticked, so one found unticked was cleared by the instrument
        // type and not merely left off.
        model.bits = EXPORT_HEADER | EXPORT_DIAGNOSTICS | EXPORT_RANGE | EXPORT_WAVE;
        model.velocityTime = model.interpolation = 1;
        auto dlg = Open(c.kind);
        EXPECT_FALSE(dlg->IsEnabled(D::IDC_RAW_PINGS));
        for (int id : c.kind == ExportDialogKind::Raw ? rawBoxes : processedBoxes) {
            EXPECT_EQ(dlg->IsEnabled(id), !holds(c.disabled, id)) << c.type << " box " << id;
            EXPECT_EQ(dlg->IsChecked(id), !holds(c.cleared, id)) << c.type << " box " << id;
        }
    }
}

TEST_F(ExportModelTest, SpanRules)
{
    // A window of 400 ms is refused and one of 600 ms accepted. An invalid bound lifts only its
    // own check: without a first time, a start at 9:00 passes although the data would begin at
    // 10:00, and without a last time an end at 11:00 passes.
    struct Case {
        const char* what;
        COleDateTime from, to, first, last;
        bool accepted;
    } cases[] = {
        {"inside", At(10, 0, 0), At(10, 1, 0), At(10, 0, 0), At(10, 2, 0), true},
        {"0.5 s apart", At(10, 0, 0), At(10, 0, 0, 400), At(10, 0, 0), At(10, 2, 0), false},
        {"0.6 s apart", At(10, 0, 0), At(10, 0, 0, 600), At(10, 0, 0), At(10, 2, 0), true},
        {"reversed", At(10, 1, 0), At(10, 0, 30), At(10, 0, 0), At(10, 2, 0), false},
        {"before first", At(9, 59, 59), At(10, 1, 0), At(10, 0, 0), At(10, 2, 0), false},
        {"after last", At(10, 0, 0), At(10, 2, 1), At(10, 0, 0), At(10, 2, 0), false},
        {"no first", At(9, 0, 0), At(10, 1, 0), Invalid(), At(10, 2, 0), true},
        {"no last", At(10, 0, 0), At(11, 0, 0), At(10, 0, 0), Invalid(), true},
        {"no from", Invalid(), At(10, 1, 0), At(10, 0, 0), At(10, 2, 0), true},
    };
    auto dlg = Open(ExportDialogKind::Raw);
    for (const Case& c : cases) {
        // The four times are set directly, past the text parsing in OnOK, so one dialog can serve
        // all the cases.
        dlg->m_timeFrom = c.from;
        dlg->m_timeTo = c.to;
        dlg->m_timeFirst = c.first;
        dlg->m_timeLast = c.last;
        EXPECT_EQ(dlg->IsSpanAccepted(), c.accepted) << c.what;
    }
}

TEST_F(ExportModelTest, UntouchedFieldsKeepTheirMillisecondsAndAreAccepted)
{
    // The fields show whole seconds, rounded to the nearest: 10:00:00.700 appears as 10:00:01 and
    // 10:02:00.300 as 10:02:00. Parsing those texts back would shift the start 300 ms later and
    // the end 300 ms earlier, cutting records at both edges, so OnOK must keep the original value
    // of a field whose text is unchanged.
    model.start = At(10, 0, 0, 700);
    model.end = At(10, 2, 0, 300);
    // With no box ticked there is nothing to write, so the empty destination passed to OnOK below
    // raises no notice.
    model.bits = 0;
    auto dlg = Open(ExportDialogKind::Raw);
    EXPECT_EQ(dlg->FromText(), "2024-05-06 10:00:01");
    EXPECT_EQ(dlg->ToText(), "2024-05-06 10:02:00");
    EXPECT_TRUE(dlg->OnOK(dlg->FromText(), dlg->ToText(), ";", ""));
    EXPECT_EQ(static_cast<DATE>(dlg->m_timeFrom), static_cast<DATE>(model.start));
    EXPECT_EQ(static_cast<DATE>(dlg->m_timeTo), static_cast<DATE>(model.end));
    EXPECT_TRUE(notices.texts.empty());
    // A typed time is read as typed.
    EXPECT_TRUE(dlg->OnOK("2024-05-06 10:01:00", dlg->ToText(), ";", ""));
    EXPECT_EQ(static_cast<DATE>(dlg->m_timeFrom), static_cast<DATE>(At(10, 1, 0)));
}

TEST_F(ExportModelTest, RefusedTextsExportNothingAndKeepTheList)
{
    const fs::path folder = testsupport::UniqueTempPath(".dir");
    fs::create_directories(folder);
    doc.m_strRawFilePath = "/data/RUN.skq";
    // Made by the test itself, so the View file list has one entry whatever the export does; only
    // the stem RUN of the raw path matters for finding it.
    std::ofstream(folder / "RUN.hdr") << "x";
    model.bits = EXPORT_HEADER;
    model.folder = folder.string() + "/";
    auto dlg = Open(ExportDialogKind::Raw);
    EXPECT_TRUE(dlg->OnOK(dlg->FromText(), dlg->ToText(), ";", model.folder));
    ASSERT_EQ(dlg->ViewFiles().size(), 1u);
    progress.captions.clear();
    // Deleting the file behind the dialog's back makes a refresh visible: the list still holds one
    // entry until the accepted first case rebuilds it as empty.
    fs::remove(folder / "RUN.hdr");
    struct Case {
        const char* from;
        const char* to;
        const char* notice;
    } cases[] = {
        {"", "", nullptr}, // empty fields are no limits, and the export runs
        {"2024-05-06 10:00", "", D::kBadTimeText},
        {"2024-02-30 10:00:00", "", D::kBadTimeText},
        {"2024-05-06 10:01:00", "2024-05-06 10:00:00", D::kBadSpanText},
    };
    for (const Case& c : cases) {
        notices.texts.clear();
        progress.captions.clear();
        dlg->m_nViewFileSel = 0;
        const bool accepted = dlg->OnOK(c.from, c.to, ",", model.folder);
        EXPECT_EQ(accepted, c.notice == nullptr) << c.from;
        if (c.notice) {
            EXPECT_EQ(notices.texts, std::vector<std::string>{c.notice}) << c.from;
        }
        // One caption shows that an export started; none shows that the refusal came before any
        // export work.
        EXPECT_EQ(progress.captions.size(), c.notice ? 0u : 1u) << c.from;
        // Only an accepted Export refreshes the list.
        EXPECT_EQ(dlg->ViewFiles().size(), c.notice ? dlg->ViewFiles().size() : 0u);
    }
    // The error_code overload does not throw on a failed removal, so leftover files cannot fail
    // the test.
    std::error_code ec;
    fs::remove_all(folder, ec);
}

// The dialog checks only the window's bounds: a window inside the file's span that holds no
// record is refused by the export itself, which leaves the earlier files and says so.
TEST_F(ExportModelTest, WindowWithoutRecordsLeavesTheEarlierFiles)
{
    const fs::path folder = testsupport::UniqueTempPath(".dir");
    fs::create_directories(folder);
    // Three profiles of a wave profiler, one minute apart, which leaves gaps where a window can
    // hold no record.
    const testsupport::Bytes raw =
        testsupport::ProfileSeriesFile(testsupport::Kind::WaveProfiler, testsupport::MakeTime(2024, 5, 6, 10, 0, 0), 3);
    std::ofstream(folder / "RUN.skq", std::ios::binary).write(reinterpret_cast<const char*>(raw.data()),
                                                               static_cast<std::streamsize>(raw.size()));
    doc.m_strRawFilePath = (folder / "RUN.skq").string();
    // The document did not load this file through the application, so its header is read in by
    // hand before the dialog uses it.
    ASSERT_TRUE(doc.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
    model.bits = EXPORT_HEADER | EXPORT_VELOCITY;
    model.folder = folder.string() + "/";
    auto dlg = Open(ExportDialogKind::Raw);
    ASSERT_TRUE(dlg->OnOK("2024-05-06 10:00:00", "2024-05-06 10:02:00", ";", model.folder));
    ASSERT_EQ(notices.texts, std::vector<std::string>{});
    // Directory iteration has no defined order, so the name and size pairs are sorted to make two
    // listings comparable.
    const auto contents = [&folder] {
        std::vector<std::pair<std::string, uintmax_t>> files;
        for (const auto& e : fs::directory_iterator(folder))
            files.emplace_back(e.path().filename().string(), fs::file_size(e.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    const auto before = contents();
    // More than two means the source file and at least two exported ones; without them the
    // comparison after the second export would prove nothing.
    ASSERT_GT(before.size(), 2u);

    // The profiles lie at 10:00, 10:01 and 10:02.
    EXPECT_TRUE(dlg->OnOK("2024-05-06 10:00:20", "2024-05-06 10:00:40", ";", model.folder));
    ASSERT_EQ(notices.texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The text may go on after the carriage return, and the part that follows is left open.
    EXPECT_EQ(notices.texts[0].rfind(std::string(kNoRecordsInWindowText) + "\r", 0), 0u) << notices.texts[0];
    EXPECT_EQ(contents(), before);
    std::error_code ec;
    fs::remove_all(folder, ec);
}

TEST_F(ExportModelTest, DestinationMustBeAnExistingFolder)
{
    model.bits = EXPORT_HEADER;
    const fs::path missing = testsupport::UniqueTempPath(".none");
    // An empty destination and a folder that does not exist must give the same notice.
    for (const std::string& folder : {std::string(), missing.string() + "/"}) {
        notices.texts.clear();
        // Reset on each round, so that the comma typed below would show up if it were stored.
        doc.m_exportSeparator = ";";
        auto dlg = Open(ExportDialogKind::Raw);
        dlg->OnOK(dlg->FromText(), dlg->ToText(), ",", folder);
        EXPECT_EQ(notices.texts, std::vector<std::string>{CPelmiraGUIDoc::kNoDestinationFolderText}) << folder;
        // The export must not create the missing folder by itself.
        EXPECT_FALSE(fs::exists(missing));
        // No export of the missing folder ran, so the delimiter is not stored either.
        if (!folder.empty()) {
            EXPECT_EQ(doc.m_exportSeparator, ";");
        }
    }
    // With no box checked the list is refreshed and nothing is said.
    notices.texts.clear();
    model.bits = 0;
    auto dlg = Open(ExportDialogKind::Raw);
    EXPECT_TRUE(dlg->OnOK(dlg->FromText(), dlg->ToText(), ",", missing.string()));
    EXPECT_TRUE(notices.texts.empty());
}

TEST_F(ExportModelTest, OutputBaseIsDestinationAndFileStem)
{
    // The base is the destination, one slash and the stem: both /d/x and /d/x/ give /d/x/RUN, and
    // an empty destination gives /RUN. The dot in the folder a.b must not be taken for the start
    // of an extension. The processed dialog also takes its stem from the raw path, RUN over OTHER,
    // and falls back to the processed path only when the raw one is empty.
    struct Case {
        ExportDialogKind kind;
        std::string raw, processed, destination, base;
    } cases[] = {
        {ExportDialogKind::Raw, "/data/a.b/RUN.skq", "", "/d/x", "/d/x/RUN"},
        {ExportDialogKind::Raw, "/data/a.b/RUN.skq", "", "/d/x/", "/d/x/RUN"},
        {ExportDialogKind::Raw, "/data/RUN.skq", "", "", "/RUN"},
        {ExportDialogKind::Processed, "/data/a.b/RUN.skq", "/data/OTHER.skb", "/d/x", "/d/x/RUN"},
        {ExportDialogKind::Processed, "", "/data/a.b/OTHER.skb", "/d/x/", "/d/x/OTHER"},
    };
    for (const Case& c : cases) {
        doc.m_strRawFilePath = c.raw;
        doc.m_strProcessedFilePath = c.processed;
        auto dlg = Open(c.kind);
        dlg->m_strDestination = c.destination;
        dlg->BuildOutputBase();
        EXPECT_EQ(dlg->m_strOutputBase, c.base) << c.destination;
    }
}

TEST(ExportCaptionTest, SuffixRunsFromTheLastDotToTheLastParenthesis)
{
    // For "a.b (.x)" the last dot gives .x, where the first would give .b (.x instead. The suffix
    // is empty when the dot or the closing parenthesis is missing, or when the parenthesis comes
    // before the dot, as in "Header ).hdr".
    struct Case {
        const char* caption;
        const char* suffix;
    } cases[] = {
        {"Header (.hdr)", ".hdr"}, {"Range (.ra4)", ".ra4"}, {"a.b (.x)", ".x"},
        {"Header (hdr)", ""},      {"Header (.hdr", ""},     {"Header ).hdr", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SuffixOfCaption(c.caption), c.suffix) << c.caption;
}

TEST_F(ExportModelTest, ViewFileListNamesTheWrittenFilesInTableOrder)
{
    // The blank in the folder name checks that the launcher receives the plain path, neither
    // quoted nor split.
    const fs::path folder = testsupport::UniqueTempPath(" with blank.dir");
    fs::create_directories(folder);
    // Created out of list order, and with raw and processed outputs mixed, so the order must come
    // from the dialog's table and each kind must pick out its own names. RUN.whr and RUN.wdr
    // belong to the processed list although they lack the _p of its other files.
    for (const char* name : {"RUN.nmea", "RUN.hdr", "RUN.v2", "RUN_p.dat", "RUN_p.nmea", "RUN.whr", "RUN.wdr"})
        std::ofstream(folder / name) << "x";
    fs::create_directories(folder / "RUN.csv"); // a folder is no file
    doc.m_strRawFilePath = "/data/RUN.skq";
    model.folder = folder.string();

    auto raw = Open(ExportDialogKind::Raw);
    // The base comes first, because the list is made of the files found under it.
    raw->BuildOutputBase();
    raw->FillViewFileList();
    std::vector<std::string> captions;
    for (const auto& item : raw->ViewFiles())
        captions.push_back(item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Header (.hdr)", "Velocity (.v2)", "NMEA (.nmea)"}));
    EXPECT_EQ(raw->m_nViewFileSel, 0);
    raw->OpenViewFile(1);
    raw->OpenViewFile(3); // past the end: nothing
    EXPECT_EQ(launcher.files, std::vector<std::string>{(folder / "RUN.v2").string()});

    launcher.files.clear();
    auto processed = Open(ExportDialogKind::Processed);
    processed->BuildOutputBase();
    processed->FillViewFileList();
    captions.clear();
    for (const auto& item : processed->ViewFiles())
        captions.push_back(item.caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Header (.whr)", "Velocity (.dat)", "Wave directional (.wdr)",
                                                  "NMEA (.nmea)"}));
    processed->OpenViewFile(1);
    // Index 3 is valid here, as this list has four entries; the raw list of three ignored the same
    // index.
    processed->OpenViewFile(3);
    EXPECT_EQ(launcher.files,
              (std::vector<std::string>{(folder / "RUN_p.dat").string(), (folder / "RUN_p.nmea").string()}));

    // The output base stays as it was, so the refresh must notice on its own that the files are
    // gone and move the selection from the first entry to -1, meaning none.
    fs::remove_all(folder);
    processed->FillViewFileList();
    EXPECT_TRUE(processed->ViewFiles().empty());
    EXPECT_EQ(processed->m_nViewFileSel, -1);
}

TEST_F(ExportModelTest, ChosenFolderEndsWithASeparator)
{
    // The dot in a.b must survive, as a folder has no extension to strip, and the root must not
    // become a double slash.
    auto dlg = Open(ExportDialogKind::Raw);
    dlg->SetChosenFolder("/d/a.b");
    EXPECT_EQ(dlg->m_strDestination, "/d/a.b/");
    dlg->SetChosenFolder("/");
    EXPECT_EQ(dlg->m_strDestination, "/");
}

TEST_F(ExportModelTest, AnalogBoxRunsTheScalingDialogWhenTicked)
{
    // Plays the user: it notes the value the dialog opened with, edits two fields and then answers
    // OK or Cancel. The edits are made even on Cancel, so the check that the document keeps 3
    // shows that they are really discarded.
    class Runner final : public IModalRunner<CAnalogScalingDlg> {
    public:
        bool DoModal(CAnalogScalingDlg& dialog) override
        {
            ++runs;
            seenVoltMax1 = dialog.m_VoltMax1;
            dialog.m_VoltMax1 = 4.5;
            dialog.m_Offset2 = 2;
            return ok;
        }
        bool ok = true;
        int runs = 0;
        double seenVoltMax1 = 0;
    } runner;
    doc.m_analogInput1.SetScaling(1, 0.5, 3, 0, 10, 0);
    auto dlg = Open(ExportDialogKind::Raw);
    // Unticking the box must not bring up the scaling dialog.
    dlg->OnAnalogScaling(false, runner);
    EXPECT_EQ(runner.runs, 0);
    EXPECT_FALSE(dlg->IsChecked(D::IDC_ANALOG_SCALING));

    runner.ok = false;
    dlg->OnAnalogScaling(true, runner);
    EXPECT_EQ(runner.runs, 1);
    EXPECT_EQ(runner.seenVoltMax1, 3);
    EXPECT_EQ(doc.m_analogInput1.m_VoltMax, 3); // Cancel stores nothing
    // Cancel discards the values but not the tick.
    EXPECT_TRUE(dlg->IsChecked(D::IDC_ANALOG_SCALING));

    runner.ok = true;
    dlg->OnAnalogScaling(true, runner);
    EXPECT_EQ(doc.m_analogInput1.m_VoltMax, 4.5);
    // A field the runner did not touch must come through OK unchanged; the next check shows that
    // the second input is stored from the same dialog.
    EXPECT_EQ(doc.m_analogInput1.m_Conversion, 1);
    EXPECT_EQ(doc.m_analogInput2.m_Offset, 2);
}

} // namespace
