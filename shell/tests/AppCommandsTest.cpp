// The application's data-file and help commands without a display: the segment the dialog's
// values give, the time-segment selection on synthetic files, the update rules, the
// processing entry's load flags, the tips file, the release notes and the web pages.
#include "shell/tests/FakeLauncher.h"
#include "shell/AppCommands.h"
#include "shell/Launcher.h"
#include "shell/OpenSegmentDlg.h"
#include "shell/tests/RawFileSet.h"
#include "shell/SettingsStore.h"
#include "shell/tests/ShellFakes.h"
#include "shell/tests/WindowlessDocuments.h"

#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/core/NoBlock.h"
#include "testsupport/core/TempFile.h"
#include "testsupport/core/TestTime.h"
#include "testsupport/core/TimeZone.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// Drives the data-file, processing and help commands of the application on a fake frame and checks
// what they leave behind. The fixture tests write synthetic files into a temporary folder, script
// the dialogs and the launcher, then call the application directly or run a command id through the
// frame. Results are read back from the notices, the recorded dialog calls, the stored times and
// the documents' steps. These recorders last for a whole test, so a test clears them wherever it
// expects an exact list for one step. File times count in minutes from 10:00 on 6 May 2024, so
// At(2) is 10:02.
SYSTEMTIME At(int minutes) { return AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), minutes * 60); }

COleDateTime Invalid()
{
    // The status is set by hand, so the tests do not depend on what a default-constructed date
    // counts as.
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

COleDateTime Ole(int y, int mo, int d, int h, int mi, int s) { return COleDateTime(y, mo, d, h, mi, s); }

// Binary mode keeps the bytes as they are. The stream is a temporary that closes at the end of the
// statement, so the file is complete on disk when this returns.
void WriteBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty string, so a comparison with the expected text also
// fails when the file is missing.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A raw file of the kind with three profiles one minute apart from At(0).
Bytes RawFile(Kind kind) { return ProfileSeriesFile(kind, At(0), 3, 0x21); }

// An XB3RP profiler's file of two pings.
Bytes Xb3rpFile()
{
    // The beam count is given to the head, to the user configuration and to each profile below,
    // and the cell count to the last two. Change them together, or the file contradicts itself.
    ConfigSetup s = SetupForKind(Kind::Xb3rpProfiler, 60, 3600);
    s.headBeams = 4;
    s.userWords[usercfg::BEAMS] = 4;
    s.userWords[usercfg::CELLS] = 3;
    DataFileBuilder file(s);
    file.AddStringRecord("ID,SN=4321");
    for (int p = 0; p < 2; ++p) {
        Xb3rpProfileFields f;
        // The pings are one minute apart, so the file spans 10:00 to 10:01.
        f.clock = At(p);
        f.beams = 4;
        f.cells = 3;
        f.counter = 1;
        // One value for each beam and cell: 4 beams of 3 cells make 12. The three arrays must grow
        // with f.beams and f.cells.
        f.velocity.assign(12, 50);
        f.amplitude.assign(12, 100);
        f.correlation.assign(12, 90);
        file.Add(BuildXb3rpProfile(f));
    }
    return file.Data();
}

// The dialogs scripted: what the segment dialog saw, and what OK puts into it.
class FakeDialogs final : public IAppDialogs {
public:
    std::string AskDataFilePath() override
    {
        // The count lets a test tell a command that asked for a path from one that took a path it
        // already had.
        ++asks;
        return answer;
    }
    bool RunSegmentDialog(COpenSegmentDlg& dialog) override
    {
        // The fields are copied before onOk runs, so `seen` holds what the application offered and
        // not what the script then typed in.
        seen.push_back({dialog.m_strFirst, dialog.m_strLast, dialog.m_fromDate, dialog.m_fromTime, dialog.m_toDate,
                        dialog.m_toTime});
        // The script runs whatever `ok` says, so a test can also edit the fields of a dialog that
        // it then cancels.
        if (onOk)
            onOk(dialog);
        return ok;
    }
    // Plays a user who switches the start-up box over and reads two tips on. Both results go back
    // through the references, and the tips test follows them into the settings. The incoming value
    // has to be saved before it is flipped.
    void ShowTips(const std::string& path, bool& show, size_t& index) override
    {
        tips.push_back(path);
        shownWith = show;
        show = !show;
        index += 2;
    }
    void RunPageSetup() override { ++pageSetups; }

    // A copy of the fields by value, because the dialog belongs to the caller and need not outlive
    // the call.
    struct Seen {
        std::string first, last;
        COleDateTime fromDate, fromTime, toDate, toTime;
    };
    std::vector<Seen> seen;
    bool ok = true;
    // May stay empty: OK then returns the fields just as the application filled them.
    std::function<void(COpenSegmentDlg&)> onOk;
    std::string answer;
    int asks = 0;
    std::vector<std::string> tips;
    bool shownWith = false;
    int pageSetups = 0;
};


// Gives each test an application on a fake frame, with scripted dialogs and a folder of its own.
// The dialogs are registered here but the launcher is not: a test that opens files or pages must
// set it first, which lets the update rules be checked without one.
struct AppCommandFixture : ::testing::Test, AppOnFakeFrame {
    AppCommandFixture() : folder(UniqueTempPath(".dir"))
    {
        fs::create_directories(folder);
        // The program path only has to lie in the test's folder: the tips file and the read-me
        // files are then looked for beside it.
        app.InitAppInfo((folder / "brisel").string());
        app.Services().Settings().Set(&settings);
        app.Services().Dialogs().Set(&dialogs);
    }
    ~AppCommandFixture() override
    {
        std::error_code ec;
        // Some tests make the folder read-only. If one stops at a failed assertion before it
        // restores the mode, the folder's entries could not be deleted without this. The error
        // codes keep the destructor from throwing.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }
    // Returns the full path as a string, the form that the commands and the notices use.
    std::string Write(const std::string& name, const Bytes& bytes)
    {
        WriteBytes(folder / name, bytes);
        return (folder / name).string();
    }

    FakeDialogs dialogs;
    RecordingLauncher launcher;
    fs::path folder;
};

// ---- The segment ---------------------------------------------------------------------------------

TEST(SegmentTimeTest, DateFromTheDatePickerAndTimeOfDayFromTheTimePicker)
{
    // Both pickers hold a full date and time, but only the day of the first and the time of day of
    // the second may count. In "both valid" the 23:59:59 of the date and the 1 January 1999 of the
    // time must leave no trace.
    struct Case {
        const char* what;
        COleDateTime date, time;
        bool empty;
        SYSTEMTIME expected;
    };
    // The milliseconds row builds its time from fractions of a day: 0.25 is 06:00:00 and 0.4 /
    // 86400 adds 0.4 seconds, which must go, leaving 06:00:00 exactly. If either part is invalid
    // the whole time is empty; the valid half is not used alone.
    const Case cases[] = {
        {"both valid", Ole(2024, 5, 6, 23, 59, 59), Ole(1999, 1, 1, 10, 20, 30), false, MakeTime(2024, 5, 6, 10, 20, 30)},
        {"time with a date of its own", Ole(2024, 2, 29, 0, 0, 0), Ole(2030, 12, 31, 0, 0, 1), false,
         MakeTime(2024, 2, 29, 0, 0, 1)},
        {"milliseconds dropped", Ole(2024, 5, 6, 0, 0, 0), COleDateTime(DATE(0.25 + 0.4 / 86400.0)), false,
         MakeTime(2024, 5, 6, 6, 0, 0)},
        {"date none", Invalid(), Ole(2024, 5, 6, 10, 0, 0), true, {}},
        {"time invalid", Ole(2024, 5, 6, 10, 0, 0), Invalid(), true, {}},
    };
    for (const Case& c : cases) {
        const CSystemTime t = BuildSegmentTime(c.date, c.time);
        EXPECT_EQ(t.IsEmpty() != FALSE, c.empty) << c.what;
        if (!c.empty) {
            EXPECT_EQ(t.Compare(CSystemTime(c.expected)), 0) << c.what << ": " << ShowTime(t);
        }
    }
}

// The file's profiles stand at 10:00, 10:01 and 10:02, so the dialog must offer 10:00 to 10:02,
// both as text and in the pickers. OK then turns the four picker values into the segment's start
// and end.
TEST_F(AppCommandFixture, SegmentDialogShowsTheFilesSpanAndOKStoresTheFourTimes)
{
    const std::string path = Write("deploy.skq", RawFile(Kind::WaveProfiler));
    dialogs.onOk = [](COpenSegmentDlg& d) {
        d.m_fromDate = Ole(2024, 5, 6, 0, 0, 0);
        // 30 December 1899 is day zero of an OLE date, so this value is a bare time of day,
        // 10:01:00. The day comes from m_fromDate.
        d.m_fromTime = Ole(1899, 12, 30, 10, 1, 0);
        // A To before the From is kept as it is.
        d.m_toDate = Ole(2024, 5, 5, 0, 0, 0);
        d.m_toTime = Ole(1899, 12, 30, 9, 0, 0);
    };
    ASSERT_TRUE(app.SelectTimeSegment(path));
    ASSERT_EQ(dialogs.seen.size(), 1u);
    const FakeDialogs::Seen& seen = dialogs.seen[0];
    // The expected text goes through the same formatter, so the check does not fix the date's
    // format. The search for "10:00:00" below then makes sure that the time of day is really in
    // it.
    EXPECT_EQ(seen.first, FormatSegmentText(CSystemTime(At(0)).GetOleDateTime()));
    EXPECT_EQ(seen.last, FormatSegmentText(CSystemTime(At(2)).GetOleDateTime()));
    EXPECT_NE(seen.first.find("10:00:00"), std::string::npos) << seen.first;
    EXPECT_EQ(CSystemTime(seen.fromDate), CSystemTime(At(0)));
    EXPECT_EQ(CSystemTime(seen.fromTime), CSystemTime(At(0)));
    EXPECT_EQ(CSystemTime(seen.toDate), CSystemTime(At(2)));
    EXPECT_EQ(CSystemTime(seen.toTime), CSystemTime(At(2)));
    // The file's own span and the chosen segment are kept apart: the span stays at 10:00 to 10:02
    // while the start moves to 10:01.
    EXPECT_EQ(app.m_fileFirstTime, CSystemTime(At(0)));
    EXPECT_EQ(app.m_fileLastTime, CSystemTime(At(2)));
    EXPECT_EQ(app.m_segmentStart, CSystemTime(MakeTime(2024, 5, 6, 10, 1, 0)));
    EXPECT_EQ(app.m_segmentEnd, CSystemTime(MakeTime(2024, 5, 5, 9, 0, 0)));
    // The end lies a day before the start here, and still no message is given.
    EXPECT_TRUE(notices.texts.empty());
}

TEST_F(AppCommandFixture, CancelAndANoneFromDate)
{
    const std::string path = Write("deploy.skq", RawFile(Kind::WaveProfiler));
    // 10:07 lies outside the file's span, so a start that was overwritten with a time from the
    // file would show.
    app.m_segmentStart = CSystemTime(At(7));
    dialogs.ok = false;
    EXPECT_FALSE(app.SelectTimeSegment(path));
    EXPECT_EQ(app.m_segmentStart, CSystemTime(At(7)));
    // The file's span is stored only when the dialog ends with OK; a cancelled choice leaves it
    // empty as well.
    EXPECT_TRUE(app.m_fileFirstTime.IsEmpty());

    dialogs.ok = true;
    // Only the From date is made invalid. The start becomes empty while the untouched To fields
    // still give 10:02, and the selection succeeds: an empty start is a valid answer, not an
    // error.
    dialogs.onOk = [](COpenSegmentDlg& d) { d.m_fromDate = Invalid(); };
    EXPECT_TRUE(app.SelectTimeSegment(path));
    EXPECT_TRUE(app.m_segmentStart.IsEmpty());
    EXPECT_EQ(app.m_segmentEnd, CSystemTime(At(2)));
}

// A file that cannot be a data file is refused with one message before the segment dialog,
// and importing it leaves the workspace as it was: nothing is asked, saved or closed.
TEST_F(AppCommandFixture, FilesThatCannotBeDataFilesAreRefusedWithOneMessage)
{
    Bytes noise(4000);
    // A fixed seed gives the same noise on every run. The multiplication wraps, which is well
    // defined for unsigned numbers, and the top byte is taken because the low bits of such a
    // generator repeat after a few steps.
    uint32_t x = 12345;
    for (uint8_t& b : noise) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    const std::string text = "Station 4, deployed in May.\nNothing but notes here.\n";
    const Bytes textBytes(text.begin(), text.end());
    // A configuration of more cells than a data window holds.
    ConfigSetup wide = SetupForKind(Kind::Profiler, 60, 3600);
    wide.userWords[usercfg::CELLS] = 129;
    // The table below keeps pointers into this string, so it must stay alive and unchanged until
    // the loop ends.
    const std::string header = "\rInvalid data file header";
    // The reason given depends on the name as well as on the content: the same text is an invalid
    // type as notes.txt, but gets as far as the header check as notes.mrv. An empty file is an
    // invalid type even under a known extension.
    const struct {
        const char* name;
        Bytes bytes;
        bool write;
        const char* says;
    } cases[] = {
        {"missing.skq", {}, false, "\rFile not found."},
        {"empty.skq", {}, true, "\rInvalid file type."},
        {"notes.txt", textBytes, true, "\rInvalid file type."},
        {"noise.zmp", noise, true, header.c_str()},
        {"noise.skq", noise, true, header.c_str()},
        {"noise.skb", noise, true, header.c_str()},
        {"noise.dvx", noise, true, header.c_str()},
        {"notes.mrv", textBytes, true, header.c_str()},
        {"wide.zmp", DataFileBuilder(wide).Data(), true, header.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The missing file only gets a path; its empty bytes are never written.
        const std::string path = c.write ? Write(c.name, c.bytes) : (folder / c.name).string();
        notices.texts.clear();
        dialogs.seen.clear();
        // Set again for each case, so that a refused file which still changed the segment is
        // caught in its own row.
        app.m_segmentStart = CSystemTime(At(7));
        EXPECT_FALSE(app.SelectTimeSegment(path));
        EXPECT_EQ(notices.texts, std::vector<std::string>{path + c.says});
        EXPECT_TRUE(dialogs.seen.empty());
        EXPECT_EQ(app.m_segmentStart, CSystemTime(At(7)));

        // A workspace has to be open, or the import would have nothing that it could wrongly save
        // or close.
        CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        // Read after the workspace is opened, so whatever the opening added to these counts is not
        // charged to the import.
        const int saveAlls = host.saveAlls, closeAlls = host.closeAlls;
        notices.texts.clear();
        EXPECT_FALSE(app.ImportDataFile(path));
        EXPECT_EQ(notices.texts.size(), 1u);
        EXPECT_EQ(host.saveAlls, saveAlls);
        EXPECT_EQ(host.closeAlls, closeAlls);
        EXPECT_EQ(app.m_pWorkspaceDoc, doc);
    }
}

// A FIFO that nobody writes to or a device chosen as a data file is refused at once, with the
// words that say what it is, before the segment dialog and before an import.
TEST_F(AppCommandFixture, ChosenFilesThatAreNoRegularFilesAreRefusedWithoutBlocking)
{
    const std::string fifo = (folder / "fifo.skq").string();
    ASSERT_TRUE(testsupport::MakeFifo(fifo));
    // Opening a FIFO for reading waits for a writer, and /dev/zero never reaches an end, so a
    // plain open and read could hang here. The refusal has to come from the kind of file, before
    // any content is read.
    testsupport::ExpectNoBlock([&] {
        for (const std::string& path : {fifo, std::string("/dev/zero")}) {
            SCOPED_TRACE(path);
            notices.texts.clear();
            EXPECT_FALSE(app.SelectTimeSegment(path));
            EXPECT_EQ(notices.texts, std::vector<std::string>{path + "\rThe file cannot be read: it is not a regular file."});
            EXPECT_TRUE(dialogs.seen.empty());
            // A failed ASSERT returns from the lambda only, not from the test.
            ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
            notices.texts.clear();
            EXPECT_FALSE(app.ImportDataFile(path));
            EXPECT_EQ(notices.texts.size(), 1u);
        }
    });
}

// A time that cannot be read shows empty, never as the zero date; a header of another kind
// than the extension names is told once.
TEST_F(AppCommandFixture, TimesThatCannotBeReadShowEmpty)
{
    // The first file has configuration records and no profile, so there is no time to read. The
    // second holds a profiler's data under another kind's extension: it is reported, but its times
    // are still found.
    const struct {
        const char* name;
        Bytes bytes;
        const char* says; // the one notice, after the file's name; none when empty
        bool times;
    } cases[] = {
        {"header.skq", DataFileBuilder(SetupForKind(Kind::WaveProfiler, 60, 3600)).Data(), "", false},
        {"profiler.skq", RawFile(Kind::Profiler), "\r\rInvalid file type.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.bytes);
        notices.texts.clear();
        dialogs.seen.clear();
        // Neither file is refused: the dialog opens and OK is accepted, even with no times to
        // offer.
        EXPECT_TRUE(app.SelectTimeSegment(path));
        ASSERT_EQ(dialogs.seen.size(), 1u);
        const FakeDialogs::Seen& seen = dialogs.seen[0];
        if (c.times) {
            EXPECT_EQ(seen.first, FormatSegmentText(CSystemTime(At(0)).GetOleDateTime()));
            EXPECT_EQ(seen.last, FormatSegmentText(CSystemTime(At(2)).GetOleDateTime()));
        } else {
            EXPECT_EQ(seen.first, "");
            EXPECT_EQ(seen.last, "");
            EXPECT_NE(seen.fromDate.GetStatus(), COleDateTime::valid);
            EXPECT_NE(seen.toTime.GetStatus(), COleDateTime::valid);
            EXPECT_TRUE(app.m_fileFirstTime.IsEmpty());
            EXPECT_TRUE(app.m_fileLastTime.IsEmpty());
        }
        // This notice starts with the bare file name followed by two carriage returns, while the
        // refusals start with the full path and a single one.
        if (*c.says)
            EXPECT_EQ(notices.texts, std::vector<std::string>{c.name + std::string(c.says)});
        else
            EXPECT_TRUE(notices.texts.empty());
    }
}

// This refusal comes late: the dialog has run and its times are already stored when the message
// appears. Code that relies on a failed selection leaving the segment alone would be wrong for
// these files.
TEST_F(AppCommandFixture, Xb3rpFilesAreRefusedAfterTheTimesAreStored)
{
    const std::string path = Write("xb.zmp", Xb3rpFile());
    // Both ends start at 10:07, so the 10:00:30 and 10:01:00 expected below can only come from
    // this dialog.
    app.m_segmentStart = app.m_segmentEnd = CSystemTime(At(7));
    dialogs.onOk = [](COpenSegmentDlg& d) {
        d.m_fromDate = d.m_toDate = Ole(2024, 5, 6, 0, 0, 0);
        d.m_fromTime = Ole(1899, 12, 30, 10, 0, 30);
        d.m_toTime = Ole(1899, 12, 30, 10, 1, 0);
    };
    EXPECT_FALSE(app.SelectTimeSegment(path));
    EXPECT_EQ(notices.texts, std::vector<std::string>{"XB3RP data files are not supported by this version."});
    EXPECT_EQ(app.m_segmentStart, CSystemTime(MakeTime(2024, 5, 6, 10, 0, 30)));
    EXPECT_EQ(app.m_segmentEnd, CSystemTime(MakeTime(2024, 5, 6, 10, 1, 0)));
}

// Runs the menu command from the question for a path to the opened documents, then loads the same
// file again. The two counters tell the steps apart: `asks` grows when a path is asked for, `seen`
// when a segment is.
TEST_F(AppCommandFixture, OpenDataFileImportsTheChosenFile)
{
    WindowlessDocuments docs(app, frame);
    ASSERT_NE(app.OpenDocumentFile(nullptr), nullptr);
    // Run returns true although nothing was opened: it says that the command was handled, not that
    // it had a result.
    EXPECT_TRUE(frame.Commands().Run(ID_FILE_OPEN_DATA_FILE)); // cancelled
    EXPECT_TRUE(dialogs.seen.empty());
    dialogs.answer = Write("deploy.skq", RawFile(Kind::WaveProfiler));
    EXPECT_TRUE(frame.Commands().Run(ID_FILE_OPEN_DATA_FILE));
    // One question was cancelled and one answered, but only the answered one led to a segment
    // dialog.
    EXPECT_EQ(dialogs.asks, 2);
    // The segment of the chosen file, a new workspace, and the file's documents in it.
    EXPECT_EQ(dialogs.seen.size(), 1u);
    ASSERT_NE(app.m_pWorkspaceDoc, nullptr);
    EXPECT_EQ(app.m_pWorkspaceDoc->m_strDataFilePath, dialogs.answer);
    ASSERT_FALSE(docs.steps.empty());
    EXPECT_EQ(docs.steps.front(), "open CContTSDoc: Reading raw profile data...  ");
    EXPECT_TRUE(host.modified);

    // Load Measurement Plan: the workspace's data file again, with a new segment.
    docs.steps.clear();
    // The path comes from the workspace, so `asks` stays at 2 while `seen` grows to 2.
    EXPECT_TRUE(frame.Commands().Run(ID_FILE_LOAD_MEASUREMENT_PLAN));
    EXPECT_EQ(dialogs.seen.size(), 2u);
    EXPECT_EQ(dialogs.asks, 2);
    EXPECT_EQ(app.m_pWorkspaceDoc->m_strDataFilePath, dialogs.answer);
    ASSERT_FALSE(docs.steps.empty());
    // The documents of the first load must close before the new ones open, so the first step
    // recorded is a close.
    EXPECT_EQ(docs.steps.front(), "close CContTSDoc");
}

// The filter is a list of pairs, a description and its patterns, parted by bars. Each extension is
// listed in lower and upper case because file names may be matched by case; the description names
// the lower-case form only. A new extension has to be added in all three places.
TEST(DataFileFilterTest, WxFormWithBothCasesAndAllFiles)
{
    EXPECT_STREQ(appcmd::kDataFileFilter,
                 "Data Files (*.skq;*.skb;*.zmp;*.dvx;*.mrv;*.jqv;*.ktp;*.xb3rp)|"
                 "*.skq;*.SKQ;*.skb;*.SKB;*.zmp;*.ZMP;*.dvx;*.DVX;*.mrv;*.MRV;*.jqv;*.JQV;*.ktp;*.KTP;*.xb3rp;*.XB3RP|"
                 "All Files (*.*)|*");
    EXPECT_STREQ(appcmd::kDataFileDialogTitle, "Select data file to open");
}

// ---- Update rules ------------------------------------------------------------------------------

TEST_F(AppCommandFixture, UpdateRulesOfTheDataFileAndHelpCommands)
{
    // The rows run in order and build on each other: `set` changes the shared application, and an
    // empty one keeps what the rows before have made. Moving a row can change the result of those
    // after it.
    struct Case {
        const char* what;
        std::function<void()> set;
        int id;
        bool activeChild;
        bool enabled;
    };
    // Filled by the row "plan, empty data path" and used through the reference by later rows,
    // which must therefore stay below it.
    CPelmiraGUIDoc* doc = nullptr;
    const Case cases[] = {
        {"no dialogs", [&] { app.Services().Dialogs().Set(nullptr); }, ID_FILE_OPEN_DATA_FILE, false, false},
        {"dialogs", [&] { app.Services().Dialogs().Set(&dialogs); }, ID_FILE_OPEN_DATA_FILE, false, true},
        {"plan, no workspace", [] {}, ID_FILE_LOAD_MEASUREMENT_PLAN, false, false},
        {"plan, empty data path", [&] { doc = app.OpenDocumentFile(nullptr); }, ID_FILE_LOAD_MEASUREMENT_PLAN, false,
         false},
        {"plan, data path", [&] { doc->m_strDataFilePath = "/d/x.skq"; }, ID_FILE_LOAD_MEASUREMENT_PLAN, false, true},
        {"settings, no data window", [] {}, ID_PROCESSING_SETTINGS, false, false},
        {"settings, data window", [] {}, ID_PROCESSING_SETTINGS, true, true},
        {"settings, averaged set", [&] { doc->m_bAveragedFile = true; }, ID_PROCESSING_SETTINGS, true, false},
        {"export processed, no processed file", [] {}, ID_FILE_EXPORT_PROCESSED, false, false},
        {"export processed, processed file", [&] { doc->m_bProcessedFile = true; }, ID_FILE_EXPORT_PROCESSED, false,
         true},
        {"export raw", [] {}, ID_FILE_EXPORT_RAW, false, true},
        {"print setup", [] {}, ID_FILE_PRINT_SETUP, false, true},
        {"tips", [] {}, ID_TIP_OF_THE_DAY, false, true},
        {"release notes without a launcher", [] {}, ID_HELP_RELEASE_NOTES, false, false},
        {"home page without a launcher", [] {}, ID_HELP_HOME_PAGE, false, false},
        {"release notes", [&] { app.Services().Launcher().Set(&launcher); }, ID_HELP_RELEASE_NOTES, false, true},
        {"support page", [] {}, ID_HELP_ONLINE_SUPPORT, false, true},
        {"forum", [] {}, ID_HELP_FORUM, true, true},
        {"plan, dialogs gone", [&] { app.Services().Dialogs().Set(nullptr); }, ID_FILE_LOAD_MEASUREMENT_PLAN, false,
         false},
    };
    for (const Case& c : cases) {
        c.set();
        // Set for every row, so no row inherits it. Processing Settings shows why it matters: the
        // same workspace gives disabled without a data window and enabled with one.
        window.activeChild = c.activeChild;
        EXPECT_EQ(frame.Commands().Update(c.id).enabled, c.enabled) << c.what;
    }
    window.activeChild = true;
    // An update rule can supply the item's text as well as its state; the ampersand marks the F as
    // the mnemonic.
    EXPECT_EQ(frame.Commands().Update(ID_HELP_FORUM).text, "Halvane &Forum");
}

// Follows the start-up choice and the tip index through two runs. The choice starts on, and the
// fake dialog turns it off and then on again; the index goes from 0 to 2 to 4. The command itself
// works in both states, since the choice concerns start-up only.
TEST_F(AppCommandFixture, TipsCheckFollowsTheDialogsStartUpChoice)
{
    EXPECT_TRUE(frame.Commands().Update(ID_TIP_OF_THE_DAY).checked);
    EXPECT_TRUE(frame.Commands().Run(ID_TIP_OF_THE_DAY));
    EXPECT_TRUE(dialogs.shownWith);
    EXPECT_FALSE(frame.Commands().Update(ID_TIP_OF_THE_DAY).checked);
    // The default of -1 cannot be mistaken for a stored index, so a value that was never written
    // fails here.
    EXPECT_EQ(settings.ReadInt("Tip", "TipIndex", -1), 2);
    EXPECT_TRUE(frame.Commands().Run(ID_TIP_OF_THE_DAY));
    EXPECT_FALSE(dialogs.shownWith);
    EXPECT_EQ(settings.ReadInt("Tip", "TipIndex", -1), 4);
    EXPECT_TRUE(frame.Commands().Update(ID_TIP_OF_THE_DAY).checked);
}

// ---- Processing ----------------------------------------------------------------------------------

TEST_F(AppCommandFixture, StartProcessingReloadsTheProcessedDocuments)
{
    // The wave flag needs both a kind that has processed waves and waves enabled in the
    // configuration. A large profiler gets the profile flag alone even with waves on, and a wave
    // profiler loses the wave flag when they are off.
    struct Case {
        Kind kind;
        bool waves;
        int flags;
    };
    const Case cases[] = {
        {Kind::WaveProfiler, true, LOAD_PROCESSED_PROFILE | LOAD_PROCESSED_WAVE},
        {Kind::Profiler, true, LOAD_PROCESSED_PROFILE | LOAD_PROCESSED_WAVE},
        {Kind::WaveProfiler, false, LOAD_PROCESSED_PROFILE},
        {Kind::LargeProfiler, true, LOAD_PROCESSED_PROFILE},
    };
    WindowlessDocuments docs(app, frame);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        const Bytes raw = RawFile(c.kind);
        // The documents of the case before close with their workspace.
        app.CloseDataDocuments();
        // Closing the data documents must leave a workspace behind, in the first row too, where
        // none was opened before.
        CPelmiraGUIDoc* doc = app.m_pWorkspaceDoc;
        ASSERT_NE(doc, nullptr);
        // The document's own messages join the application's in one list, so a single check covers
        // both.
        doc->SetNoticeSink(notices);
        UseRawFile(*doc, folder / "deploy.skq", raw, At(0), At(2));
        // Set after the raw file is in place, so that the row's choice has the last word.
        doc->m_rawFileInfo.m_Config.m_WaveEnabled = c.waves ? 1 : 0;
        EXPECT_EQ(appcmd::ProcessedLoadFlags(*doc), c.flags);
        // The times the segment dialog stored for the file.
        app.m_fileFirstTime = CSystemTime(At(0));
        app.m_fileLastTime = CSystemTime(At(2));
        docs.steps.clear();
        window.busy.clear();
        EXPECT_TRUE(StartProcessing(app));
        // The list is not cleared between the rows, so a message left over from an earlier one
        // fails here too.
        EXPECT_TRUE(notices.texts.empty()) << (notices.texts.empty() ? "" : notices.texts[0]);
        EXPECT_TRUE(doc->m_bProcessedFile);
        EXPECT_TRUE(frame.Commands().Update(ID_FILE_EXPORT_PROCESSED).enabled);
        // The processing bar is gone when the processed profile's window opens under its own.
        ASSERT_FALSE(docs.steps.empty());
        EXPECT_EQ(docs.steps.front(), "open CContTSProcDoc: Reading processed profile data...  ");
        // Only the first and the last mark are compared; how often the state changes in between is
        // left open.
        EXPECT_EQ(window.busy.front(), 'B');
        EXPECT_EQ(window.busy.back(), 'E');
    }
}

TEST_F(AppCommandFixture, AFailedRunLoadsNothingAndRemovesTheBar)
{
    WindowlessDocuments docs(app, frame);
    // Without a workspace the call must return false before it touches a document.
    EXPECT_FALSE(StartProcessing(app)); // no workspace
    CPelmiraGUIDoc* doc = app.OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    // The folder exists but neither file does, so the run fails on its input after it has been
    // started with a real document. The failure must still take the progress bar away and leave
    // the document unmarked.
    doc->m_strRawFilePath = (folder / "missing.skq").string();
    doc->m_strProcessedFilePath = (folder / "missing.skb").string();
    EXPECT_FALSE(StartProcessing(app));
    EXPECT_TRUE(docs.steps.empty());
    EXPECT_FALSE(frame.HasProgress());
    EXPECT_FALSE(doc->m_bProcessedFile);
}

// ---- Tips ------------------------------------------------------------------------------------------

TEST(UserDataFolderTest, XdgDataHomeOrTheHomesLocalShare)
{
    // An empty XDG_DATA_HOME counts as unset, just like a null one, and both fall back to
    // .local/share under the home. With no home either, there is no folder to name and the result
    // is empty.
    EXPECT_EQ(appcmd::UserDataFolder("/x/data", "/home/u"), "/x/data/Halvane/Brisel");
    EXPECT_EQ(appcmd::UserDataFolder("", "/home/u"), "/home/u/.local/share/Halvane/Brisel");
    EXPECT_EQ(appcmd::UserDataFolder(nullptr, "/home/u"), "/home/u/.local/share/Halvane/Brisel");
    EXPECT_EQ(appcmd::UserDataFolder(nullptr, nullptr), "");
}

TEST_F(AppCommandFixture, TipsGoIntoTheUserDataFolderWhenTheHelpFolderIsReadOnly)
{
    const fs::path data = folder / "data";
    // Points the user data folder into the test's own folder, so the run does not write into the
    // home of whoever starts the tests.
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    const fs::path program = folder / "program";
    fs::create_directories(program);
    // The program moves into a subfolder, so that this one can be locked while the data folder
    // beside it can still be created.
    app.InitAppInfo((program / "brisel").string());
    // Mode 0555 allows reading and entering the folder but not creating a file in it. It is lifted
    // right after the command, before the checks, so the clean-up can delete the folder.
    ASSERT_EQ(::chmod(program.c_str(), 0555), 0);
    EXPECT_TRUE(frame.Commands().Run(ID_TIP_OF_THE_DAY));
    ::chmod(program.c_str(), 0755);
    const fs::path tips = data / "Halvane" / "Brisel" / "BriselTips.txt";
    EXPECT_EQ(dialogs.tips, std::vector<std::string>{tips.string()});
    EXPECT_EQ(ReadText(tips), "Tip #1\nTip #2\nTip #3\nTip #4\n");
    EXPECT_FALSE(fs::exists(program / "BriselTips.txt"));
}

TEST_F(AppCommandFixture, TipsBesideAWritableHelpFolderAndAnExistingFileIsKept)
{
    const fs::path data = folder / "data";
    ScopedEnv xdg("XDG_DATA_HOME", data.c_str());
    EXPECT_TRUE(frame.Commands().Run(ID_TIP_OF_THE_DAY));
    EXPECT_EQ(ReadText(folder / "BriselTips.txt"), "Tip #1\nTip #2\nTip #3\nTip #4\n");
    // Opening the stream empties the file first, so the four default tips are gone and any
    // rewriting by the program would show.
    std::ofstream(folder / "BriselTips.txt") << "Own tip\n";
    // The folder is now as read-only as in the test above, but the tips file is already there. The
    // existing file has to win over the test for a writable folder, or the second run would go to
    // the data folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    EXPECT_TRUE(frame.Commands().Run(ID_TIP_OF_THE_DAY));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(dialogs.tips, std::vector<std::string>(2, (folder / "BriselTips.txt").string()));
    EXPECT_EQ(ReadText(folder / "BriselTips.txt"), "Own tip\n");
    // The user data folder is not even created when it is not needed.
    EXPECT_FALSE(fs::exists(data));
}

// ---- Release notes and web pages ---------------------------------------------------------------

TEST_F(AppCommandFixture, ReleaseNotesOpenTheNewestReadMe)
{
    app.Services().Launcher().Set(&launcher);
    EXPECT_TRUE(frame.Commands().Run(ID_HELP_RELEASE_NOTES));
    EXPECT_EQ(notices.texts, std::vector<std::string>{"File not found!\rContact Halvane for updated release notes."});
    EXPECT_TRUE(launcher.files.empty());

    // All times lie a day back and differ by whole minutes, so the result depends neither on how
    // fast the files are written nor on how finely the file system keeps time.
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // The time has to be set after the writing, because writing a file updates it.
    auto make = [&](const char* name, int minutes) {
        std::ofstream(folder / name) << name;
        fs::last_write_time(folder / name, base + std::chrono::minutes(minutes));
    };
    make("Brisel_v2_ReadMe.txt", 1);
    make("a_readme.TXT", 5); // written last, whatever its name
    // This file, notes.txt and the folder below are all newer than the two real read-me files.
    // Each would be chosen if the test of the name's end, of the name itself or of the file's type
    // were missing.
    make("ReadMe.txt.bak", 9);
    make("notes.txt", 9);
    fs::create_directories(folder / "Old_ReadMe.txt");
    fs::last_write_time(folder / "Old_ReadMe.txt", base + std::chrono::minutes(20));
    EXPECT_TRUE(frame.Commands().Run(ID_HELP_RELEASE_NOTES));
    EXPECT_EQ(launcher.files, std::vector<std::string>{(folder / "a_readme.TXT").string()});

    // Equal times go by name.
    make("Brisel_v2_ReadMe.txt", 5);
    // At 1 minute this file lost to a_readme.TXT at 5; with both at 5 it wins by its name.
    launcher.files.clear();
    EXPECT_TRUE(frame.Commands().Run(ID_HELP_RELEASE_NOTES));
    EXPECT_EQ(launcher.files, std::vector<std::string>{(folder / "Brisel_v2_ReadMe.txt").string()});

    notices.texts.clear();
    // Run still returns true when the launcher fails: the command was handled, and the notice
    // tells the rest.
    launcher.works = false;
    EXPECT_TRUE(frame.Commands().Run(ID_HELP_RELEASE_NOTES));
    EXPECT_EQ(notices.texts, std::vector<std::string>{(folder / "Brisel_v2_ReadMe.txt").string() + "\rUnable to open file."});
}

TEST_F(AppCommandFixture, ReleaseNotesThatCannotOpenSayWhy)
{
    app.Services().Launcher().Set(&launcher);
    const fs::path notes = folder / "Brisel_ReadMe.txt";
    struct Case {
        const char* what;
        bool goneBeforeOpening;
        const char* message;
    };
    // The launcher fails in both rows. They differ only in whether the file is still there
    // afterwards, and the message has to tell these two apart.
    const Case cases[] = {
        {"deleted between the search and the opening", true, "\rFile not found."},
        {"there, but nothing opens it", false, "\rUnable to open file."},
    };
    for (const Case& c : cases) {
        // Written anew for each row, because the first row deletes it.
        std::ofstream(notes) << "notes";
        launcher.works = false;
        // Called between the search that found the file and the attempt to open it, the only
        // moment at which a deletion gives this result.
        launcher.beforeOpen = [&](const std::string& path) {
            if (c.goneBeforeOpening)
                fs::remove(path);
        };
        notices.texts.clear();
        EXPECT_TRUE(frame.Commands().Run(ID_HELP_RELEASE_NOTES)) << c.what;
        EXPECT_EQ(notices.texts, std::vector<std::string>{notes.string() + c.message}) << c.what;
    }
    // The last callback refers to the loop's `c`, which no longer exists, so it must not remain
    // callable.
    launcher.beforeOpen = nullptr;
}

// The desktop's launcher may fail after it started (its exit status is not 0): the release
// notes and the web pages say so then, with the file or the address.
TEST_F(AppCommandFixture, ALauncherThatFailsAfterItStartedSaysSo)
{
    app.Services().Launcher().Set(&launcher);
    const fs::path notes = folder / "Brisel_ReadMe.txt";
    std::ofstream(notes) << "notes";
    // The two flags work together: with `failsLater` set the launcher starts and its failure is
    // held back until FailPending; without it the same failure comes inside the call.
    launcher.works = false;
    launcher.failsLater = true;
    struct Case {
        int id;
        std::string message;
    };
    // No address is stored in the settings here, so the three pages use the built-in ones.
    const Case cases[] = {
        {ID_HELP_RELEASE_NOTES, notes.string() + "\rUnable to open file."},
        {ID_HELP_HOME_PAGE, std::string(maker::kDefaultHomePage) + "\rUnable to open file."},
        {ID_HELP_ONLINE_SUPPORT, std::string(maker::kDefaultSupportPage) + "\rUnable to open file."},
        {ID_HELP_FORUM, std::string(maker::kDefaultFaqPage) + "\rUnable to open file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        notices.texts.clear();
        EXPECT_TRUE(frame.Commands().Run(c.id));
        EXPECT_TRUE(notices.texts.empty()); // nothing is known until the launcher ends
        launcher.FailPending();
        EXPECT_EQ(notices.texts, std::vector<std::string>{c.message});
    }
    // A launcher that cannot even start says so at once.
    launcher.failsLater = false;
    notices.texts.clear();
    EXPECT_TRUE(frame.Commands().Run(ID_HELP_HOME_PAGE));
    EXPECT_EQ(notices.texts, std::vector<std::string>{std::string(maker::kDefaultHomePage) + "\rUnable to open file."});
}

TEST_F(AppCommandFixture, WebPagesOpenTheMakersAddresses)
{
    app.Services().Launcher().Set(&launcher);
    // A stored address replaces the built-in home page. The support page and the forum have none
    // stored and keep their defaults, as the expected list shows.
    settings.WriteString("Addresses", "HomePage", "https://home.example/");
    for (int id : {ID_HELP_ONLINE_SUPPORT, ID_HELP_HOME_PAGE, ID_HELP_FORUM})
        EXPECT_TRUE(frame.Commands().Run(id));
    EXPECT_EQ(launcher.urls, (std::vector<std::string>{maker::kDefaultSupportPage, "https://home.example/",
                                                       maker::kDefaultFaqPage}));
    EXPECT_TRUE(frame.Commands().Run(ID_FILE_PRINT_SETUP));
    EXPECT_EQ(dialogs.pageSetups, 1);
    // The about box is the window's, not one of the application's dialogs.
    EXPECT_TRUE(frame.Commands().Run(ID_APP_ABOUT));
    // Neither count has moved since the check above, so the about box used neither the dialogs nor
    // the launcher.
    EXPECT_EQ(dialogs.pageSetups, 1);
    EXPECT_EQ(launcher.urls.size(), 3u);
}

} // namespace
