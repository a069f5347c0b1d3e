// The system state log: the lines of the records' error, status, wakeup and battery events,
// and the closing notice.
#include "conversion/tests/ConvertFixtures.h"

#include "platform/StrFormat.h"
#include "testsupport/core/TimeZone.h"

namespace {

using namespace convtest;

// The table below fills this by position, so the order of the members matters: a new one belongs
// at the end. The defaults describe a quiet record: no error bits, an alarm wakeup, orientation up
// and a battery value above the warning level.
struct StateRecord {
    uint8_t id = 0x21;
    int minute = 0; // 2024-01-02 10:mm:00
    uint16_t error = 0;
    uint8_t status = 0x30;
    uint16_t battery = 123;
    bool badClock = false;
};

// Builds a record with the event fields at the offsets its id calls for. The point velocimeter's
// system record has an error byte at 22, status at 23 and battery at 10. The others have status at
// 25 and battery at 14, with an error word at 10, or at 12 for the two high-resolution ids.
Bytes MakeStateRecord(const StateRecord& r)
{
    RecordOptions o;
    o.clock = MakeTime(2024, 1, 2, 10, r.minute, 0);
    Bytes b = BuildRecordOfSize(r.id, 40, o);
    if (r.id == REC_PV_SYSTEM) {
        // The error field is a single byte here, so the cast drops the upper half of r.error.
        b[22] = static_cast<uint8_t>(r.error);
        b[23] = r.status;
        bytes::PutU16(b.data(), 10, r.battery);
    } else {
        bytes::PutU16(b.data(), r.id == REC_HR_PROFILE || r.id == REC_XB3RP_PROFILE ? 12 : 10, r.error);
        b[25] = r.status;
        bytes::PutU16(b.data(), 14, r.battery);
    }
    // Byte 9 is the month in BCD. Patching it after the build gives a clock that cannot be a date
    // although the record is otherwise well formed.
    if (r.badClock)
        b[9] = 0x13; // month 13
    // Has to come last: the writes above change bytes that the checksum covers.
    RefreshChecksum(b);
    return b;
}

// One run of the log: the records fed in, the start time and the text expected from them. Whether
// the closing notice appears is stored separately, because not each Warning line leads to it: a
// run with nothing but power-on wakeups ends without one.
struct LogCase {
    const char* name;
    int kind;
    std::vector<StateRecord> records;
    int startMinute; // -1: no start time
    std::vector<std::string> lines; // after the heading
    bool notice;
};

// Carries the same fixed day and hour as the clock in MakeStateRecord; the two have to be changed
// together.
std::string T(int minute) { return StrPrintf("01/02/24 10:%02d:00.000", minute); }

const char* kHeading = "Date and Time            Ecode Scode Level      Description";

// Prefix: time, "%6.2x%6.2x" of error and status.
std::string P(int minute, const char* codes) { return T(minute) + codes; }

// Bits 4 and 5 of the status tell the wakeup: 0 bad power, 1 power on, 2 break, 3 RTC alarm. Break
// and alarm are logged on a change, so 0x30, 0x20, 0x30 gives two lines, while power on is logged
// for each record. Bit 0 is the orientation and also logged on a change; bits 2 and 3 give the
// pitch and roll errors. The velocimeter's error byte is printed sign-extended, hence 0x80 as
// ff80. The last-measurement line repeats the time and codes of the last record, or 00 00 if no
// record reached the start.
const LogCase kCases[] = {
    {"first record with RTC alarm wakeup gives only the first line", 2, {{0x21, 0, 0, 0x30}}, -1,
     {P(0, "    00    30") + "    Info       First measurement",
      P(0, "    00    30") + "    Info       Last measurement"},
     false},
    {"break then RTC alarm", 2, {{0x21, 0, 0, 0x30}, {0x21, 1, 0, 0x20}, {0x21, 2, 0, 0x30}}, -1,
     {P(0, "    00    30") + "    Info       First measurement",
      P(1, "    00    20") + "    Warning    Wakeup state: Break",
      P(2, "    00    30") + "    Info       Wakeup state: RTC Alarm",
      P(2, "    00    30") + "    Info       Last measurement"},
     true},
    {"power on every time, without notice", 2, {{0x21, 0, 0, 0x10}, {0x21, 1, 0, 0x10}}, -1,
     {P(0, "    00    10") + "    Info       First measurement",
      P(0, "    00    10") + "    Warning    Wakeup state: Power On",
      P(1, "    00    10") + "    Warning    Wakeup state: Power On",
      P(1, "    00    10") + "    Info       Last measurement"},
     false},
    {"error bits in order, CT failure once, bits 5 and 7 silent", 2,
     {{0x21, 0, 0x00FF, 0x3C}, {0x21, 1, 0x0040, 0x30}}, -1,
     {P(0, "    ff    3c") + "    Info       First measurement",
      P(0, "    ff    3c") + "    Error      Compass failure",
      P(0, "    ff    3c") + "    Error      Measurement failure",
      P(0, "    ff    3c") + "    Error      Sensor failure",
      P(0, "    ff    3c") + "    Error      Tag bit error",
      P(0, "    ff    3c") + "    Error      Flash failure",
      P(0, "    ff    3c") + "    Error      CT sensor read failure",
      P(0, "    ff    3c") + "    Error      Pitch out of range",
      P(0, "    ff    3c") + "    Error      Roll out of range",
      P(1, "    40    30") + "    Info       Last measurement"},
     true},
    {"bad power and a depleted battery", 0, {{0x01, 0, 0, 0x00, 79}}, -1,
     {P(0, "    00    00") + "    Info       First measurement",
      P(0, "    00    00") + "    Error      Wakeup state: Bad Power",
      P(0, "    00    00") + "    Warning    Battery depleted (may cause irregular sampling)",
      P(0, "    00    00") + "    Info       Last measurement"},
     true},
    {"no battery warning for the large profiler", 5, {{0x24, 0, 0, 0x30, 10}}, -1,
     {P(0, "    00    30") + "    Info       First measurement",
      P(0, "    00    30") + "    Info       Last measurement"},
     false},
    {"orientation changes of a profiler", 2, {{0x21, 0, 0, 0x30}, {0x21, 1, 0, 0x31}, {0x21, 2, 0, 0x30}}, -1,
     {P(0, "    00    30") + "    Info       First measurement",
      P(1, "    00    31") + "    Warning    Orientation changed to Down",
      P(2, "    00    30") + "    Warning    Orientation changed to Up",
      P(2, "    00    30") + "    Info       Last measurement"},
     true},
    {"point-velocimeter system record: error byte 0x80 shows ff80, orientation of the probe", 1,
     {{REC_PV_SYSTEM, 0, 0x80, 0x30}, {REC_PV_SYSTEM, 1, 0, 0x31}}, -1,
     {P(0, "  ff80    30") + "    Info       First measurement",
      P(1, "    00    31") + "    Warning    Orientation changed to Down (probe pointing Up)",
      P(1, "    00    31") + "    Info       Last measurement"},
     true},
    {"high-resolution record reads its error code at 12", 2, {{REC_HR_PROFILE, 0, 0x01, 0x30}}, -1,
     {P(0, "    01    30") + "    Info       First measurement",
      P(0, "    01    30") + "    Error      Compass failure",
      P(0, "    01    30") + "    Info       Last measurement"},
     true},
    {"records before the start: heading and the last line with 00 00", 2,
     {{0x21, 0, 0x01, 0x31}, {0x21, 1, 0x01, 0x31}}, 30, {P(1, "    00    00") + "    Info       Last measurement"},
     false},
    {"an invalid clock is skipped; other ids are ignored", 2,
     {{0x21, 0, 0, 0x30, 123, true}, {0x31, 1, 0xFF, 0x00}}, -1, {}, false},
};

class StateLogTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(StateLogTest, WritesTheEventLines)
{
    // Pins the locale, so the expected text does not depend on the environment the tests run in.
    ScopedEnv lc("LC_ALL", "C");
    const LogCase& c = GetParam();
    ScopedDir dir;
    // Declared before the file, which is handed a reference to it, and therefore destroyed after
    // it.
    RecordingNoticeSink sink;
    CQlFile file(sink);
    file.m_kind = c.kind;
    file.SetClock(TestClock());
    const std::string base = (dir.path / "LOG").string();
    ASSERT_TRUE(file.OpenSystemStateLog(base));
    COleDateTime start;
    // Absence of a start time is told by the status of the date and not by a null pointer:
    // LogSystemState receives &start in both cases. With a start at minute 30, the records of
    // minutes 0 and 1 leave no event lines.
    if (c.startMinute >= 0)
        start = COleDateTime(2024, 1, 2, 10, c.startMinute, 0);
    else
        start.SetStatus(COleDateTime::invalid);
    // The record is a temporary that lives until the end of the statement, so the pointer from
    // data() is valid for the call and no longer.
    for (const StateRecord& r : c.records)
        file.LogSystemState(MakeStateRecord(r).data(), &start);
    // The last-measurement line needs the final record, so the log is closed after the loop, and
    // the text is read back only once the output files are closed too.
    file.CloseSystemStateLog();
    ASSERT_TRUE(file.CloseOutputFiles(TRUE, true));

    // The heading is expected in each case, also when no record was accepted and nothing follows
    // it.
    std::vector<std::string> expected{kHeading};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Lines(ReadText(base + ".ssl")), expected);
    // One notice stands for the whole run: the case with eight error lines still expects a single
    // entry in the sink.
    if (c.notice)
        EXPECT_EQ(sink.notices,
                  std::vector<std::string>{"Errors or suspicious events found.\rPlease check the system state (.ssl) file."});
    else
        EXPECT_TRUE(sink.notices.empty());
}

// Suffixes are built from the index because GoogleTest accepts only letters, digits and
// underscores there, and the case names hold spaces and commas.
INSTANTIATE_TEST_SUITE_P(Cases, StateLogTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The instrument kind decides whether a log is kept, so it is set before each attempt. While one
// log is open a second open is refused, even for the same path, and a null record is turned down
// without being read.
TEST(StateLog, RefusesTheLabVelocimeterAndASecondOpen)
{
    ScopedDir dir;
    CQlFile file;
    file.m_kind = INSTRUMENT_TYPE_LAB_VELOCIMETER;
    EXPECT_FALSE(file.OpenSystemStateLog((dir.path / "A").string()));
    file.m_kind = INSTRUMENT_TYPE_PROFILER;
    EXPECT_TRUE(file.OpenSystemStateLog((dir.path / "A").string()));
    EXPECT_FALSE(file.OpenSystemStateLog((dir.path / "A").string()));
    EXPECT_FALSE(file.LogSystemState(nullptr, nullptr));
    file.CloseOutputFiles(TRUE, false);
}

// After the failed open there is no log to write to, so a well-formed record is refused as well.
TEST(StateLog, AFolderThatCannotTakeTheLogIsRefused)
{
    ScopedDir dir;
    CQlFile file;
    EXPECT_FALSE(file.OpenSystemStateLog((dir.path / "missing" / "A").string()));
    EXPECT_FALSE(file.LogSystemState(MakeStateRecord({}).data(), nullptr));
}

} // namespace

namespace {

using namespace convtest;

// Runs a whole conversion with a target folder that does not exist. Header and sensor output are
// requested too, yet the one notice has to name the .ssl path, and Convert has to return false.
TEST(StateLog, ALogThatCannotBeCreatedEndsTheRunWithItsPath)
{
    ScopedDir dir;
    const Bytes data = DataFileBuilder(ProfilerSetup(3, 1)).Add(WorkedProfile(MakeTime(2024, 1, 2, 10, 0, 0))).Data();
    const fs::path raw = dir.path / "SITE.zmp";
    {
        // The inner block closes the stream, so the bytes are on disk before OpenDataFile looks at
        // them.
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    RecordingNoticeSink sink;
    CQlFile file(sink);
    ASSERT_TRUE(file.OpenDataFile(raw.string()));
    const fs::path target = dir.path / "missing" / "SITE.zmp";
    EXPECT_FALSE(file.Convert(target.string(), nullptr, nullptr, EXPORT_HEADER | EXPORT_SENSORS | EXPORT_SYSTEM_STATE, 0,
                              0, 0, 0, ";"));
    // Fatal on purpose: the element access below needs one entry.
    ASSERT_EQ(sink.notices.size(), 1u);
    const std::string expected = "Export stopped: cannot write " + (dir.path / "missing" / "SITE.ssl").string() + ": ";
    // Only the front is compared, since the text after the colon is the system's own reason.
    EXPECT_EQ(sink.notices[0].substr(0, expected.size()), expected);
    // The failed run must not have created the folder on its own.
    EXPECT_FALSE(fs::exists(dir.path / "missing"));
}

} // namespace
