// The file header objects: reading a data file's header into CFileInfo for every instrument
// kind, refusing short and damaged headers, the stream statistics of CDataInfo, the time span
// of CFileInfo and the archive orders of CFileInfo, CDataInfo and CDataFile.

#include "records/FileInfo.h"

#include "platform/ByteAccess.h"
#include "records/QlConfRecords.h"
#include "testsupport/DataFileBuilder.h"
#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "testsupport/SettingsFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using testsupport::Bytes;
using testsupport::ConfigSetup;
using testsupport::DataFileBuilder;
using testsupport::Kind;
using testsupport::MakeTime;
using testsupport::SetupForKind;

namespace {

// Differs from kSecond so that a stream which takes the wrong interval field fails its check: 300
// is expected for the measurement interval and 7200 for the second interval of the kind.
constexpr uint16_t kMeasurement = 300;
constexpr uint32_t kSecond = 7200;

// The numbers in this text are checked again after parsing: SN 4321, NC 20, NB 4 and MIAVG 300. It
// is 85 characters long (27 + 33 + 25, counting the line ends), and some tests derive record sizes
// from that length, so a change here must be followed there.
const char kConfigText[] = "ID,STR=Test probe,SN=4321\r\n"
                           "GETAVG,NC=20,CS=0.5,CY=ENU,NB=4\r\n"
                           "GETPLAN,MIAVG=300,AVG=1\r\n";

// A header read from exactly these bytes: the copy has no slack, so any read past the end is
// caught by the address sanitizer.
BOOL ReadExact(CFileInfo& info, const Bytes& bytes, size_t length)
{
    // The length must not exceed bytes.size(), or the copy itself reads too far. For length 0 the
    // vector is empty and data() may be null, so the empty case can also hand ReadHeader a null
    // pointer.
    const Bytes exact(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    return info.ReadHeader(exact.data(), exact.size());
}

// Names the CConfig field a stream takes its interval from; IntervalOf turns the name into the
// value once the header is read.
enum Interval { M, W, D };

// The table holds the field rather than a number because the values are known only after
// ReadHeader has filled the configuration.
int32_t IntervalOf(Interval which, const CConfig& config)
{
    switch (which) {
    case M:
        return config.m_MeasurementInterval;
    case W:
        return config.m_WaveInterval;
    case D:
        return config.m_DiagnosticsInterval;
    }
    // Reached only for a value outside the enum; the tests do not expect -1 of any stream, so such
    // a row would fail.
    return -1;
}

// ---- ReadHeader: the stream table -----------------------------------------------------------

struct StreamCase {
    const char* name;
    Kind kind;
    uint16_t optionWord;
    uint16_t modeBits;     // user word 58 (bit 3: ADV output format)
    uint16_t modeTestBits; // user word 68 (bit 8: alternative profile)
    // False means that ReadHeader returns FALSE although the configuration is valid and gets
    // loaded, because the kind has no streams to offer.
    bool result;
    // Compared with m_Config.m_Kind, also in the refused rows.
    int type;
    int currentId;
    int secondId;
    Interval currentInterval;
    Interval secondInterval;
};

// Bit 3 is the value 8 and bit 8 the value 256. They go into two different user words, so one
// cannot stand in for the other.
constexpr uint16_t kAdv = 1u << 3;
constexpr uint16_t kAlt = 1u << 8;

// Rows with two features set pin the order of the decisions: an XB3RP serial wins over the HR
// option (0x2B, not 0x2A), and HR wins over the alternative profile (0x2A, not 0x28). The order of
// the rows matters too, as the truncation test picks the plain profiler by its index 8; a row
// inserted above it shifts that choice.
const StreamCase kStreamCases[] = {
    {"current meter, ADV output", Kind::CurrentMeter, 0, kAdv, 0, true, 0, 0x81, 0x81, M, M},
    {"current meter", Kind::CurrentMeter, 0, 0, 0, true, 0, 0x01, 0x80, M, D},
    {"velocimeter", Kind::Velocimeter, 0, 0, 0, true, 1, 0x10, 0x11, M, M},
    {"profiler, XB3RP serial", Kind::Xb3rpProfiler, 0, 0, 0, true, 2, 0x2B, 0x2B, M, W},
    {"profiler, XB3RP serial before HR", Kind::Xb3rpProfiler, OPTION_CODE_HR, 0, 0, true, 2, 0x2B, 0x2B, M, W},
    {"profiler, HR option", Kind::Profiler, OPTION_CODE_HR, 0, 0, true, 2, 0x2A, 0x2A, M, W},
    {"profiler, HR before alternative profile", Kind::Profiler, OPTION_CODE_HR, 0, kAlt, true, 2, 0x2A, 0x2A, M, W},
    {"profiler, alternative profile", Kind::Profiler, 0, 0, kAlt, true, 2, 0x28, 0x28, M, W},
    {"profiler", Kind::Profiler, 0, 0, 0, true, 2, 0x21, 0x31, M, W},
    {"wave profiler, XB3RP serial", Kind::Xb3rpWave, 0, 0, 0, true, 3, 0x2B, 0x31, M, W},
    {"wave profiler", Kind::WaveProfiler, 0, 0, 0, true, 3, 0x20, 0x31, M, W},
    {"large profiler", Kind::LargeProfiler, 0, 0, 0, true, 5, 0x24, 0x80, M, D},
    {"two-beam meter", Kind::TwoBeamMeter, 0, 0, 0, false, 4, 0, 0, M, M},
    {"lab velocimeter", Kind::LabVelocimeter, 0, 0, 0, false, 6, 0, 0, M, M},
};

// Turns a table row into a complete file: header, configuration text where the kind needs it, then
// two velocity records, so that the header is not the end of the data.
Bytes BuildFile(const StreamCase& c)
{
    ConfigSetup setup = SetupForKind(c.kind, kMeasurement, kSecond);
    setup.optionWord = c.optionWord;
    setup.userBits[usercfg::MODE_WORD] = c.modeBits;
    setup.userBits[usercfg::MODE_TEST] = c.modeTestBits;
    DataFileBuilder file(setup);
    // For these two kinds ReadHeader wants a string record straight behind the header and refuses
    // the file without it, so it must be added before the timed records.
    if (c.kind == Kind::Xb3rpProfiler || c.kind == Kind::Xb3rpWave)
        file.AddStringRecord(kConfigText);
    file.AddTimedRecords(REC_VELOCITY, 40, MakeTime(2023, 6, 1, 12, 0, 0), 300, 2);
    return file.Data();
}

// Reads one built file per row and compares kind, stream ids and intervals. An ASSERT that fails
// in the loop ends the whole test, so later rows are then not run; the trace names the row.
TEST(CFileInfoReadHeader, ChoosesTheStreamsOfEveryInstrumentKind)
{
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        const Bytes file = BuildFile(c);
        CFileInfo info;
        info.m_CurrentInfo.m_RecordId = 0x77; // marks fields ReadHeader must not touch
        info.m_WaveInfo.m_RecordId = 0x77;
        // No head has this angle, so the 25.0 expected below can only come from the load.
        info.m_Config.m_BeamAngle = -1.0;

        ASSERT_EQ(info.ReadHeader(file.data(), file.size()), c.result ? TRUE : FALSE);
        // The configuration is loaded either way, with the beam angle of its head.
        EXPECT_EQ(info.m_Config.m_Kind, c.type);
        EXPECT_EQ(info.m_Conf.GetSerialNumber(), SetupForKind(c.kind).hardwareSerial);
        EXPECT_EQ(info.m_Config.m_BeamAngle, 25.0);
        // Refused kinds leave both stream ids at the marker even though the configuration around
        // them is new. A caller therefore cannot take a loaded configuration as a sign of success.
        if (!c.result) {
            EXPECT_EQ(info.m_CurrentInfo.m_RecordId, 0x77);
            EXPECT_EQ(info.m_WaveInfo.m_RecordId, 0x77);
            continue;
        }
        EXPECT_EQ(info.m_CurrentInfo.m_RecordId, c.currentId);
        EXPECT_EQ(info.m_WaveInfo.m_RecordId, c.secondId);
        // The three intervals differ, so each stream names the one it takes.
        const CConfig& cfg = info.m_Config;
        EXPECT_NE(cfg.m_MeasurementInterval, cfg.m_WaveInterval);
        EXPECT_NE(cfg.m_MeasurementInterval, cfg.m_DiagnosticsInterval);
        EXPECT_NE(cfg.m_WaveInterval, cfg.m_DiagnosticsInterval);
        EXPECT_EQ(cfg.m_MeasurementInterval, kMeasurement);
        // Example: the plain current meter has M and D, so its first stream must show 300 and its
        // second the diagnostics interval, 7200.
        EXPECT_EQ(info.m_CurrentInfo.m_Interval, IntervalOf(c.currentInterval, cfg));
        EXPECT_EQ(info.m_WaveInfo.m_Interval, IntervalOf(c.secondInterval, cfg));
        // Ties the second stream to the number given to the builder. Without this, a wave or
        // diagnostics interval decoded wrongly would still equal itself in the comparison above.
        if (c.secondInterval != M) {
            EXPECT_EQ(info.m_WaveInfo.m_Interval, static_cast<int32_t>(kSecond));
        }
    }
}

// The settings of a header follow from its own head alone: the vertical distances of a file
// of 25-degree beams are the same whether a file of 20-degree beams was read before or not.
TEST(CFileInfoReadHeader, SettingsDoNotDependOnTheFileReadBefore)
{
    ConfigSetup wide = SetupForKind(Kind::Profiler, kMeasurement, kSecond);
    wide.userWords[usercfg::CELLS] = 20;
    wide.userWords[usercfg::CELL_SIZE] = 0x3000;
    // Copied after the cell words are set, so the two files differ in the head serial alone and
    // any difference in the extent comes from the beam angle.
    ConfigSetup narrow = wide;
    // This head serial makes the reader choose 20 degrees, while the default head of the profiler
    // setup gives 25.
    narrow.headSerial = "ZMP 0001";
    const Bytes narrowFile = DataFileBuilder(narrow).Data();
    const Bytes wideFile = DataFileBuilder(wide).Data();

    // Three separate objects are used, so a value carried from one read to the next would have to
    // live outside CFileInfo; that is the state this test looks for.
    CFileInfo wideFirst;
    CFileInfo narrowInfo;
    CFileInfo wideAfter;
    ASSERT_TRUE(wideFirst.ReadHeader(wideFile.data(), wideFile.size()));
    ASSERT_TRUE(narrowInfo.ReadHeader(narrowFile.data(), narrowFile.size()));
    ASSERT_TRUE(wideAfter.ReadHeader(wideFile.data(), wideFile.size()));
    EXPECT_EQ(narrowInfo.m_Config.m_BeamAngle, 20.0);
    EXPECT_EQ(wideAfter.m_Config.m_BeamAngle, 25.0);
    // Shows that the extent does depend on the beam angle. If the two were equal, the comparison
    // on the next line would prove nothing.
    EXPECT_NE(narrowInfo.m_Config.m_ProfileExtent, wideFirst.m_Config.m_ProfileExtent);
    EXPECT_EQ(wideAfter.m_Config.m_ProfileExtent, wideFirst.m_Config.m_ProfileExtent);
}

// The notices the settings check shows when a header is read go to the configuration's sink,
// each once; without a sink they go nowhere, and the header reads all the same.
TEST(CFileInfoReadHeader, NoticesOfTheSettingsCheckGoToTheConfigurationsSink)
{
    // The ordinary files must raise no notice at all, otherwise the single notices expected
    // further down could not be told from background noise.
    for (const StreamCase& c : kStreamCases) {
        SCOPED_TRACE(c.name);
        const Bytes file = BuildFile(c);
        CFileInfo info;
        testsupport::RecordingNoticeSink sink;
        info.m_Config.SetNoticeSink(&sink);
        // The result is ignored because the table also holds the kinds that are refused; the
        // configuration is loaded for them as well.
        info.ReadHeader(file.data(), file.size());
        EXPECT_TRUE(sink.notices.empty());
        // Loading replaces the settings but must keep the sink pointer. The sink is a local
        // object, so the configuration only borrows it.
        EXPECT_EQ(info.m_Config.GetNoticeSink(), &sink);
    }
    // Pairs a header that breaks one settings rule with the exact text it must raise, including
    // the carriage return inside the sentence.
    struct NoticeCase {
        testsupport::NoticeHeader header;
        std::string notice;
    };
    const NoticeCase cases[] = {
        {testsupport::NoticeHeader::Modem,
         "Please note that the measurement interval will be\rchanged to allow for serial IMM data transfer."},
        {testsupport::NoticeHeader::SerialCt,
         "Please note that the average interval will be\rchanged to allow for serial CT measurements."},
        {testsupport::NoticeHeader::WaveInterval,
         "Please note that the measurement interval will be\rchanged to its minimum allowed value."},
    };
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.notice);
        DataFileBuilder builder(testsupport::SetupRaisingNotice(c.header));
        builder.AddTimedRecords(REC_VELOCITY, 40, MakeTime(2023, 6, 1, 12, 0, 0), 300, 2);
        const Bytes file = builder.Data();
        CFileInfo info;
        testsupport::RecordingNoticeSink sink;
        info.m_Config.SetNoticeSink(&sink);
        EXPECT_TRUE(info.ReadHeader(file.data(), file.size()));
        // Comparing with a one-element vector checks the text and the count together: a notice
        // sent twice fails as surely as one not sent.
        EXPECT_EQ(sink.notices, std::vector<std::string>{c.notice});
        // The same header without a sink: the read succeeds and the text is still found in
        // m_strConfigMessages, so a missing sink loses only the delivery.
        CFileInfo silent;
        EXPECT_TRUE(silent.ReadHeader(file.data(), file.size()));
        EXPECT_EQ(silent.m_Config.m_strConfigMessages, c.notice);
    }
}

TEST(CFileInfoReadHeader, KeepsAndParsesTheXb3rpConfigurationText)
{
    const Bytes file = DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler, kMeasurement, kSecond))
                           .AddStringRecord(kConfigText)
                           .Data();
    CFileInfo info;
    ASSERT_TRUE(info.ReadHeader(file.data(), file.size()));
    const size_t n = std::strlen(kConfigText);
    // What is kept is the record as it stands in the file, from its first byte, not the bare text:
    // 85 characters plus 11 bytes of framing, 96 in all. The checksum behind the text is not part
    // of it.
    const Bytes expected(file.begin() + kHeaderConfigBytes, file.begin() + kHeaderConfigBytes + n + 11);
    EXPECT_EQ(info.GetConfigText(), expected);
    EXPECT_EQ(info.m_Xb3rpConfig.m_STR, "Test probe");
    EXPECT_EQ(info.m_Xb3rpConfig.m_SN, 4321);
    EXPECT_EQ(info.m_Xb3rpConfig.m_Avg[0].m_NC, 20);
    EXPECT_EQ(info.m_Xb3rpConfig.m_Avg[0].m_NB, 4);
    // The first entries of m_Avg and m_Plan are filled from the GETAVG and GETPLAN lines.
    EXPECT_EQ(info.m_Xb3rpConfig.m_Plan[0].m_MIAVG, 300);

    // A second file replaces the kept text.
    const Bytes other = DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler)).AddStringRecord("ID,SN=7").Data();
    ASSERT_TRUE(info.ReadHeader(other.data(), other.size()));
    // "ID,SN=7" has 7 characters, so 18 bytes are expected. Text appended to the earlier 96 bytes
    // instead of replacing them would give 114.
    EXPECT_EQ(info.GetConfigText().size(), 7u + 11u);
    EXPECT_EQ(info.m_Xb3rpConfig.m_SN, 7);
}

// The record id decides whether the text is parsed, not whether it is kept. The size is 8
// characters plus 11 bytes, and the parsed settings must equal those of a new object, so SN=99
// leaves no trace.
TEST(CFileInfoReadHeader, StringRecordOfAnotherIdIsKeptButNotParsed)
{
    const Bytes file =
        DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler)).AddStringRecord("ID,SN=99", 0x13).Data();
    CFileInfo info;
    ASSERT_TRUE(info.ReadHeader(file.data(), file.size()));
    EXPECT_EQ(info.GetConfigText().size(), 8u + 11u);
    EXPECT_EQ(info.m_Xb3rpConfig, CXb3rpConfig());
}

TEST(CFileInfoReadHeader, ClassicFilesWithoutXb3rpSerialReadNoText)
{
    // A string record behind a classic header of another kind is not the configuration text.
    const Bytes file = DataFileBuilder(SetupForKind(Kind::Profiler)).AddStringRecord(kConfigText).Data();
    CFileInfo info;
    ASSERT_TRUE(info.ReadHeader(file.data(), file.size()));
    EXPECT_TRUE(info.GetConfigText().empty());
    EXPECT_EQ(info.m_Xb3rpConfig.m_SN, 0);
}

// ---- ReadHeader: the XB3RP platform's configuration record ---------------------------------

TEST(CFileInfoReadHeader, Xb3rpConfigurationRecordGivesTheXb3rpStreams)
{
    // This header is a single record that takes the place of the classic hardware, head and user
    // records.
    testsupport::Xb3rpRecordSetup setup;
    setup.measurementInterval = 900;
    const Bytes record = testsupport::BuildXb3rpConfigRecord(setup);
    Bytes file = record;
    testsupport::Append(file, testsupport::BuildRecordOfSize(REC_XB3RP_PROFILE, 100));

    // The first length ends the file right behind the configuration record, the second lets a
    // profile record follow. Both must read alike, as no measurement is needed to accept the
    // header.
    for (const size_t length : {record.size(), file.size()}) {
        SCOPED_TRACE(length);
        CFileInfo info;
        ASSERT_TRUE(ReadExact(info, file, length));
        // Both streams use the same record id here; they differ only in the interval they take.
        EXPECT_EQ(info.m_CurrentInfo.m_RecordId, REC_XB3RP_PROFILE);
        EXPECT_EQ(info.m_WaveInfo.m_RecordId, REC_XB3RP_PROFILE);
        EXPECT_EQ(info.m_CurrentInfo.m_Interval, info.m_Config.m_MeasurementInterval);
        EXPECT_EQ(info.m_WaveInfo.m_Interval, info.m_Config.m_WaveInterval);
        EXPECT_EQ(info.m_Config.m_MeasurementInterval, 900);
        EXPECT_TRUE(IsXb3rpInstrument(info.m_Conf));
    }
}

// Each input fails before a configuration is accepted, so nothing in the object may change. This
// differs from the refused instrument kinds, where the configuration is loaded before FALSE is
// returned.
TEST(CFileInfoReadHeader, RefusesHeadersWithoutValidConfiguration)
{
    testsupport::Xb3rpRecordSetup badSpec;
    badSpec.badChecksum = true;
    const Bytes good = testsupport::BuildXb3rpConfigRecord({});
    Bytes damagedClassic = DataFileBuilder(SetupForKind(Kind::Profiler)).Data();
    // One flipped bit changes the sum over the user record, while the stored checksum stays as it
    // was.
    damagedClassic[kHeaderUserOffset + 100] ^= 0x01; // user record checksum fails

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case cases[] = {
        {"no bytes", {}},
        {"zeros", Bytes(2048, 0)},
        {"XB3RP record with a bad checksum", testsupport::BuildXb3rpConfigRecord(badSpec)},
        {"XB3RP record one byte short", Bytes(good.begin(), good.end() - 1)},
        {"classic header with a damaged user record", damagedClassic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileInfo info;
        // Markers for both parts that a successful read would set: the streams and the
        // configuration.
        info.m_CurrentInfo.m_RecordId = 0x77;
        info.m_Config.m_BeamAngle = -1.0;
        EXPECT_FALSE(ReadExact(info, c.bytes, c.bytes.size()));
        EXPECT_EQ(info.m_CurrentInfo.m_RecordId, 0x77);
        EXPECT_EQ(info.m_Config.m_BeamAngle, -1.0);
    }
    CFileInfo info;
    // A null pointer must be refused on its own account, even with a length that is not zero.
    EXPECT_FALSE(info.ReadHeader(nullptr, 784));
}

// ---- ReadHeader: truncated files and oversized lengths ------------------------------------

TEST(CFileInfoReadHeader, RefusesEveryTruncatedClassicHeader)
{
    // Index into the stream table. The file goes on behind the header with velocity records, so
    // each shorter length is a real prefix of a readable file.
    const Bytes file = BuildFile(kStreamCases[8]); // plain profiler
    // Runs from no bytes up to one byte short of the header. ReadExact gives each prefix its own
    // buffer, so reading a later header part before checking the length is caught.
    for (size_t length = 0; length < kHeaderConfigBytes; ++length) {
        SCOPED_TRACE(length);
        CFileInfo info;
        ASSERT_FALSE(ReadExact(info, file, length));
    }
    CFileInfo info;
    // The header alone is enough for this kind: no record has to follow.
    EXPECT_TRUE(ReadExact(info, file, kHeaderConfigBytes));
}

TEST(CFileInfoReadHeader, NeedsTheWholeXb3rpTextBeforeReadingIt)
{
    const Bytes file = DataFileBuilder(SetupForKind(Kind::Xb3rpWave, kMeasurement, kSecond))
                           .AddStringRecord(kConfigText)
                           .Data();
    // The limit lies 96 bytes behind the header: 85 characters and 11 bytes of framing. A file cut
    // between the text and its checksum is still accepted.
    const size_t whole = kHeaderConfigBytes + std::strlen(kConfigText) + 11; // the checksum is not needed
    // Starts at the full classic header, so each refusal here is due to the string record: first
    // none of it is there, at the end all but one byte.
    for (size_t length = kHeaderConfigBytes; length < whole; ++length) {
        SCOPED_TRACE(length);
        CFileInfo info;
        ASSERT_FALSE(ReadExact(info, file, length));
        // A partly present text is neither kept nor parsed; the object shows the same empty state
        // as a new one.
        EXPECT_TRUE(info.GetConfigText().empty());
        EXPECT_EQ(info.m_Xb3rpConfig.m_SN, 0);
    }
    CFileInfo info;
    ASSERT_TRUE(ReadExact(info, file, whole));
    EXPECT_EQ(info.m_Xb3rpConfig.m_SN, 4321);
}

TEST(CFileInfoReadHeader, RefusesTextLengthsBeyondTheFile)
{
    // The real text has 7 characters. 0xFFFF is the largest value the field can hold, 0x8000 would
    // turn negative in a signed 16-bit variable, and 200 looks plausible but still runs past the
    // end of this small file.
    for (const uint16_t length : {uint16_t{0xFFFF}, uint16_t{0x8000}, uint16_t{200}}) {
        SCOPED_TRACE(length);
        Bytes file = DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler)).AddStringRecord("ID,SN=5").Data();
        // Overwrites the length field, 4 bytes into the string record; the text and the rest of
        // the file stay as built.
        bytes::PutU16(file.data(), kHeaderConfigBytes + 4, length);
        CFileInfo info;
        // An earlier text is dropped, not kept beside the new configuration.
        const Bytes earlier = DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler)).AddStringRecord("ID,SN=6").Data();
        ASSERT_TRUE(info.ReadHeader(earlier.data(), earlier.size()));
        // Makes sure there is a text to drop; otherwise the empty result below would prove
        // nothing.
        ASSERT_FALSE(info.GetConfigText().empty());

        EXPECT_FALSE(ReadExact(info, file, file.size()));
        EXPECT_TRUE(info.GetConfigText().empty());
    }
}

// ---- A whole file, mapped -------------------------------------------------------------------

TEST(CFileInfoReadHeader, MappedFileGivesTheStreamSpans)
{
    const SYSTEMTIME first = MakeTime(2023, 6, 1, 12, 0, 0);
    DataFileBuilder file(SetupForKind(Kind::CurrentMeter, kMeasurement, kSecond));
    // Five records 300 s apart span 4 steps, so the last one is at 1200 s, 12:20:00.
    file.AddTimedRecords(REC_VELOCITY, 40, first, kMeasurement, 5);
    // Starts 60 s later, and three records 3600 s apart end at 60 + 7200 = 7260 s, 14:01:00. The
    // step differs from the configured 7200 on purpose of the check: the span must come from the
    // records, not from the interval in the header.
    file.AddTimedRecords(REC_DIAG_DATA, 40, testsupport::AddSeconds(first, 60), 3600, 3);
    // Declared before the map, so the map is destroyed first and no longer holds the file when the
    // temporary file object goes.
    const testsupport::TempFile temp(file.Data(), ".mrv");

    CMemMapFile map;
    ASSERT_TRUE(map.Open(temp.PathString()));
    const BYTE* view = map.Lock();
    ASSERT_NE(view, nullptr);
    CFileInfo info;
    info.m_Path = temp.PathString();
    ASSERT_TRUE(info.ReadHeader(view, map.GetViewSize()));
    // Works on the same locked view as ReadHeader, so it may be used only until Unlock.
    CQlDataBuffer buffer(view, map.GetViewSize());
    for (CDataInfo* stream : {&info.m_CurrentInfo, &info.m_WaveInfo}) {
        // The id is stored as a 32-bit number but searched as one byte. ReadHeader must have run
        // before, as it supplies the ids.
        const auto id = static_cast<BYTE>(stream->m_RecordId);
        const CSystemTime firstTime = buffer.GetFirstRecordTime(id);
        const CSystemTime lastTime = buffer.GetLastRecordTime(id);
        stream->SetFileSpan(firstTime, lastTime);
    }
    // From here on only the times copied into the streams are used, not the view or the buffer.
    map.Unlock();

    EXPECT_EQ(info.m_CurrentInfo.m_FileFirst, CSystemTime(first));
    EXPECT_EQ(info.m_CurrentInfo.m_FileLast, CSystemTime(testsupport::AddSeconds(first, 4 * kMeasurement)));
    EXPECT_EQ(info.m_WaveInfo.m_FileFirst, CSystemTime(testsupport::AddSeconds(first, 60)));
    EXPECT_EQ(info.m_WaveInfo.m_FileLast, CSystemTime(testsupport::AddSeconds(first, 60 + 2 * 3600)));

    // 1200 s at an interval of 300 s gives 1200 / 300 + 1 = 5, the number of records written
    // above.
    ASSERT_TRUE(info.m_CurrentInfo.SetTimeWindow(info.m_CurrentInfo.m_FileFirst, info.m_CurrentInfo.m_FileLast));
    EXPECT_EQ(info.m_CurrentInfo.m_ExpectedCount, 5);
}

// ---- CDataInfo ------------------------------------------------------------------------------

TEST(CDataInfo, SetTimeWindowCountsTheExpectedRecords)
{
    const CSystemTime noon(MakeTime(2024, 3, 1, 12, 0, 0));
    struct Case {
        const char* name;
        CSystemTime start;
        CSystemTime stop;
        int32_t interval;
        BOOL result;
        int32_t expected;
    };
    // Traced: 1.999 s counts as 1 s, 1 / 1 + 1 = 2; 659 s at 60 gives 10 + 1 = 11, the same as 600
    // s; an interval of 0 or -30 counts as 1 s, so 600 s give 601. February 2024 has 29 days, so
    // the month-end window is 172800 s, and 172800 / 3600 + 1 = 49. From the empty time the count
    // stops at the largest int32_t instead of overflowing.
    const Case cases[] = {
        {"0.9 s window", noon, MakeTime(2024, 3, 1, 12, 0, 0, 900), 0, FALSE, 0},
        {"empty window", noon, noon, 60, FALSE, 0},
        {"stop before start", noon, MakeTime(2024, 3, 1, 11, 0, 0), 60, FALSE, 0},
        {"1.999 s window", noon, MakeTime(2024, 3, 1, 12, 0, 1, 999), 1, TRUE, 2},
        {"10 min, interval 0", noon, MakeTime(2024, 3, 1, 12, 10, 0), 0, TRUE, 601},
        {"10 min, negative interval", noon, MakeTime(2024, 3, 1, 12, 10, 0), -30, TRUE, 601},
        {"10 min, interval 60", noon, MakeTime(2024, 3, 1, 12, 10, 0), 60, TRUE, 11},
        {"10 min 59 s, interval 60", noon, MakeTime(2024, 3, 1, 12, 10, 59), 60, TRUE, 11},
        {"over a month end", MakeTime(2024, 2, 28, 0, 0, 0), MakeTime(2024, 3, 1, 0, 0, 0), 3600, TRUE, 49},
        {"from the empty time", CSystemTime(), noon, 1, TRUE, std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataInfo d;
        d.m_Interval = c.interval;
        // A stale count, to show that a refused window sets the field to 0 and does not just leave
        // it.
        d.m_ExpectedCount = 12345;
        EXPECT_EQ(d.SetTimeWindow(c.start, c.stop), c.result);
        EXPECT_EQ(d.m_ExpectedCount, c.expected);
        EXPECT_EQ(d.m_WindowStart, c.start); // the window is stored either way
        EXPECT_EQ(d.m_WindowStop, c.stop);
        // The interval is only read: 0 and -30 stay in the field although the count treats them as
        // 1 s.
        EXPECT_EQ(d.m_Interval, c.interval);
    }
}

TEST(CDataInfo, CountsAreSetOnlyWhenPositiveAndResetTogether)
{
    CDataInfo d;
    d.m_RecordId = 0x21;
    d.m_Interval = 600;
    d.m_ExpectedCount = 50;
    d.SetCounts(40, 3, 2);
    EXPECT_EQ(d.m_ValidCount, 40);
    EXPECT_EQ(d.m_RejectedCount, 3);
    EXPECT_EQ(d.m_GapCount, 2);

    d.SetCounts(0, -1, 0); // nothing stored
    EXPECT_EQ(d.m_ValidCount, 40);
    EXPECT_EQ(d.m_RejectedCount, 3);
    EXPECT_EQ(d.m_GapCount, 2);
    // Each argument is judged by itself: the 5 is stored while the zeros beside it leave 40 and 2
    // in place. SetCounts therefore cannot bring a count back to 0; ResetCounts is the way to do
    // that.
    d.SetCounts(0, 5, 0);
    EXPECT_EQ(d.m_ValidCount, 40);
    EXPECT_EQ(d.m_RejectedCount, 5);

    // Set directly because SetCounts does not take these three, yet ResetCounts must clear them
    // with the rest.
    d.m_FurtherCounts[0] = d.m_FurtherCounts[1] = d.m_FurtherCounts[2] = 9;
    d.ResetCounts();
    EXPECT_EQ(d.m_ValidCount, 0);
    EXPECT_EQ(d.m_RejectedCount, 0);
    EXPECT_EQ(d.m_GapCount, 0);
    for (int32_t f : d.m_FurtherCounts)
        EXPECT_EQ(f, 0);
    // The stream and its expectation stay.
    EXPECT_EQ(d.m_RecordId, 0x21);
    EXPECT_EQ(d.m_Interval, 600);
    EXPECT_EQ(d.m_ExpectedCount, 50);
}

// ---- CFileInfo: names and time span ---------------------------------------------------------

TEST(CFileInfo, FileNamePartsOfWindowsAndLinuxPaths)
{
    struct Case {
        const char* path;
        const char* title;
        const char* name;
        const char* dir;
        const char* ext;
    };
    // Both kinds of slash end the directory on either platform. Only a dot behind the last slash
    // starts an extension, so "deploy.2024/run" has none, and only the last dot counts, so
    // "run.tar.gz" splits into "run.tar" and ".gz". The directory keeps its slash and the
    // extension its dot, so directory, title and extension put together give the path again.
    const Case cases[] = {
        {"C:\\data\\run.skb", "run", "run.skb", "C:\\data\\", ".skb"},
        {"D:/deploy/spring.2024/a1.zmp", "a1", "a1.zmp", "D:/deploy/spring.2024/", ".zmp"},
        {"/home/user/deploy.2024/run", "run", "run", "/home/user/deploy.2024/", ""},
        {"run.tar.gz", "run.tar", "run.tar.gz", "", ".gz"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CFileInfo info;
        info.m_Path = c.path;
        EXPECT_EQ(info.GetFileTitle(), c.title);
        EXPECT_EQ(info.GetFileName(), c.name);
        EXPECT_EQ(info.GetFileDir(), c.dir);
        EXPECT_EQ(info.GetFileExt(), c.ext);
    }
}

TEST(CFileInfo, FirstAndLastTimeOfTheTwoStreams)
{
    const CSystemTime empty;
    const CSystemTime t1(MakeTime(2023, 5, 1, 10, 0, 0));
    const CSystemTime t2(MakeTime(2023, 5, 1, 11, 0, 0));
    const CSystemTime old(MakeTime(1960, 12, 31, 23, 0, 0)); // not after 1960
    struct Case {
        const char* name;
        CSystemTime current;
        CSystemTime second;
        CSystemTime first; // earliest start
        CSystemTime last;  // latest stop
    };
    // A stream without a usable time is left out and not compared. Otherwise the 1960 time would
    // win as the earliest start over 2023; when it is the only one, the answer is the empty time,
    // not 1960.
    const Case cases[] = {
        {"both empty", empty, empty, empty, empty},
        {"only the current stream", t1, empty, t1, t1},
        {"only the second stream", empty, t2, t2, t2},
        {"second later", t1, t2, t1, t2},
        {"second earlier", t2, t1, t1, t2},
        {"same", t1, t1, t1, t1},
        {"second from 1960", t1, old, t1, t1},
        {"second from 1960 alone", empty, old, empty, empty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFileInfo info;
        // Starts and stops use the same values so one table serves both.
        info.m_CurrentInfo.m_WindowStart = info.m_CurrentInfo.m_WindowStop = c.current;
        info.m_WaveInfo.m_WindowStart = info.m_WaveInfo.m_WindowStop = c.second;
        EXPECT_EQ(info.GetFirstTime(), c.first);
        EXPECT_EQ(info.GetLastTime(), c.last);
    }
}

// ---- Archives -------------------------------------------------------------------------------

void PutI32(Bytes& b, int32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
}

// Writes the bit pattern of the double, lowest byte first, with no rounding or conversion, so the
// comparison is exact to the last bit.
void PutF64(Bytes& b, double v)
{
    const auto u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

// Holds only for texts shorter than 255 bytes, since a length byte of 0xFF announces a longer
// length field. The empty text is a single 0 byte.
void PutShortText(Bytes& b, const std::string& ascii)
{
    b.push_back(static_cast<uint8_t>(ascii.size())); // below 255: one length byte
    b.insert(b.end(), ascii.begin(), ascii.end());
}

// The counters differ from one another, so two fields swapped in the archive show up. The negative
// gap count checks the sign, and the two times are set so that an archive which wrote them would
// come out too long.
CDataInfo SampleInfo(int32_t id)
{
    CDataInfo d;
    d.m_RecordId = id;
    d.m_Interval = 600;
    d.m_ExpectedCount = 145;
    d.m_ValidCount = 140;
    d.m_RejectedCount = 3;
    d.m_FurtherCounts[0] = 7;
    d.m_FurtherCounts[1] = 8;
    d.m_FurtherCounts[2] = 9;
    d.m_GapCount = -2;
    d.m_FileFirst = CSystemTime(MakeTime(2023, 1, 2, 3, 4, 5));
    d.m_WindowStop = CSystemTime(MakeTime(2023, 2, 2, 3, 4, 5));
    return d;
}

// The nine counters of SampleInfo in archive order.
Bytes SampleInfoBytes(int32_t id)
{
    Bytes b;
    for (int32_t v : {id, 600, 145, 140, 3, 7, 8, 9, -2})
        PutI32(b, v);
    return b;
}

// Leaves out the file span and the time window, which the archive does not hold and which
// therefore differ after a load.
void ExpectSameCounters(const CDataInfo& a, const CDataInfo& b)
{
    EXPECT_EQ(a.m_RecordId, b.m_RecordId);
    EXPECT_EQ(a.m_Interval, b.m_Interval);
    EXPECT_EQ(a.m_ExpectedCount, b.m_ExpectedCount);
    EXPECT_EQ(a.m_ValidCount, b.m_ValidCount);
    EXPECT_EQ(a.m_RejectedCount, b.m_RejectedCount);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.m_FurtherCounts[i], b.m_FurtherCounts[i]);
    EXPECT_EQ(a.m_GapCount, b.m_GapCount);
}

TEST(CDataInfoArchive, GoldenBytesHoldTheNineCountersOnly)
{
    CDataInfo d = SampleInfo(0x2B);
    // An archive made without bytes stores; one made from bytes loads. Serialize serves both
    // directions, so the order of the fields is the same in each.
    CArchive out;
    d.Serialize(out);
    const Bytes golden = {
        0x2B, 0x00, 0x00, 0x00, // record id
        0x58, 0x02, 0x00, 0x00, // interval 600
        0x91, 0x00, 0x00, 0x00, // expected 145
        0x8C, 0x00, 0x00, 0x00, // valid 140
        0x03, 0x00, 0x00, 0x00, // rejected 3
        0x07, 0x00, 0x00, 0x00, // further counters
        0x08, 0x00, 0x00, 0x00, //
        0x09, 0x00, 0x00, 0x00, //
        0xFE, 0xFF, 0xFF, 0xFF, // gaps -2
    };
    EXPECT_EQ(out.GetBuffer(), golden);

    // Loading takes the counters and leaves the times alone.
    CDataInfo back;
    // Set before loading, so that a load which reset the times would be noticed; m_FileFirst
    // checks the same for an empty time.
    back.m_FileLast = CSystemTime(MakeTime(2020, 1, 1));
    CArchive in(golden);
    back.Serialize(in);
    // All 36 bytes must be used up: a counter left unread would otherwise go unseen here and shift
    // whatever follows it in a larger archive.
    EXPECT_TRUE(in.AtEnd());
    ExpectSameCounters(back, d);
    EXPECT_TRUE(back.m_FileFirst.IsEmpty());
    EXPECT_EQ(back.m_FileLast, CSystemTime(MakeTime(2020, 1, 1)));
}

TEST(CFileInfoArchive, HoldsThePathAndTheTwoStreamsOnly)
{
    CFileInfo info;
    info.m_Path = "C:\\data\\run.zmp";
    info.m_CurrentInfo = SampleInfo(0x21);
    info.m_WaveInfo = SampleInfo(0x31);
    // The configuration is not archived, however it is filled.
    const Bytes file = DataFileBuilder(SetupForKind(Kind::Xb3rpProfiler)).AddStringRecord(kConfigText).Data();
    CFileInfo filled = info;
    ASSERT_TRUE(filled.ReadHeader(file.data(), file.size()));
    // ReadHeader has replaced the stream ids and intervals, so the samples are put back; after
    // that the two objects differ only in their configuration and text.
    filled.m_CurrentInfo = info.m_CurrentInfo;
    filled.m_WaveInfo = info.m_WaveInfo;

    Bytes golden;
    // The whole archive is 88 bytes: one length byte, 15 characters of path and two streams of 36
    // bytes, the current stream first.
    PutShortText(golden, info.m_Path);
    testsupport::Append(golden, SampleInfoBytes(0x21));
    testsupport::Append(golden, SampleInfoBytes(0x31));
    for (CFileInfo* source : {&info, &filled}) {
        CArchive out;
        source->Serialize(out);
        EXPECT_EQ(out.GetBuffer(), golden);
    }
}

TEST(CFileInfoArchive, RoundTripKeepsWindowsAndNonAsciiPathsAsRead)
{
    // The paths must come back byte for byte: the two UTF-8 bytes of the umlaut, the backslashes
    // of a network path and the empty path are not adapted to the platform.
    for (const char* path : {"C:\\Messungen\\K\xC3\xBCste\\run.zmp", "\\\\server\\share\\a.skb", "/home/u/run.zmp", ""}) {
        SCOPED_TRACE(path);
        CFileInfo info;
        info.m_Path = path;
        info.m_CurrentInfo = SampleInfo(0x2A);
        info.m_WaveInfo = SampleInfo(0x2A);
        // The two streams are otherwise equal, so this is the value that reveals a swap between
        // them.
        info.m_WaveInfo.m_GapCount = 77;
        CArchive out;
        info.Serialize(out);

        CFileInfo back;
        CArchive in(out.GetBuffer());
        back.Serialize(in);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(back.m_Path, info.m_Path);
        ExpectSameCounters(back.m_CurrentInfo, info.m_CurrentInfo);
        ExpectSameCounters(back.m_WaveInfo, info.m_WaveInfo);
    }
}

// No archived field keeps the default of a new object, so one that is skipped on storing or
// loading shows up. The times carry milliseconds for the same reason.
CDataFile SampleDataFile()
{
    CDataFile f;
    f.m_Path = "C:\\data\\run.zmp";
    f.m_Value1 = -5;
    f.m_Value2 = 123456;
    f.m_First = CSystemTime(MakeTime(2023, 6, 1, 12, 0, 0, 250));
    f.m_Last = CSystemTime(MakeTime(2023, 6, 30, 23, 59, 59, 999));
    f.m_Flag = true;
    f.m_Beams = 3;
    f.m_Setting512 = 1024;
    f.m_Setting1 = 2;
    f.m_Setting3600 = 1800;
    return f;
}

TEST(CDataFileArchive, GoldenBytesFollowTheArchiveOrder)
{
    struct Case {
        const char* name;
        CDataFile file;
        Bytes golden;
    };
    // Pins the defaults together with the order: 42 bytes, made of one for the empty path, 4 + 4,
    // 8 + 8, 4 + 4, one for the flag and 4 + 4. The flag takes a single byte and lies between the
    // second and third of the last four settings, unlike the order in which SampleDataFile fills
    // them.
    Bytes defaults; // a new object: empty path, zeros, empty times as 0.0, the defaults
    PutShortText(defaults, "");
    PutI32(defaults, 0);
    PutI32(defaults, 0);
    PutF64(defaults, 0.0);
    PutF64(defaults, 0.0);
    PutI32(defaults, 4);
    PutI32(defaults, 512);
    defaults.push_back(0);
    PutI32(defaults, 1);
    PutI32(defaults, 3600);

    const CDataFile sample = SampleDataFile();
    Bytes filled;
    PutShortText(filled, sample.m_Path);
    PutI32(filled, -5);
    PutI32(filled, 123456);
    // Takes the number from the object itself, so this checks where and how the date is stored,
    // not how it is computed.
    PutF64(filled, sample.m_First.GetDateMs());
    PutF64(filled, sample.m_Last.GetDateMs());
    PutI32(filled, 3);
    PutI32(filled, 1024);
    filled.push_back(1);
    PutI32(filled, 2);
    PutI32(filled, 1800);

    const Case cases[] = {{"new object", CDataFile(), defaults}, {"filled", sample, filled}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because Serialize also loads and so cannot be called on the constant table
        // entry.
        CDataFile f = c.file;
        CArchive out;
        f.Serialize(out);
        EXPECT_EQ(out.GetBuffer(), c.golden);
    }
    // The dates carry the milliseconds.
    EXPECT_NE(sample.m_First.GetDateMs(), CSystemTime(MakeTime(2023, 6, 1, 12, 0, 0)).GetDateMs());
}

TEST(CDataFileArchive, RoundTripKeepsEveryField)
{
    CDataFile f = SampleDataFile();
    CArchive out;
    f.Serialize(out);
    CDataFile back;
    CArchive in(out.GetBuffer());
    back.Serialize(in);
    // Shows that loading reads as many bytes as storing wrote; the field comparisons alone would
    // miss leftover bytes.
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.m_Path, f.m_Path);
    EXPECT_EQ(back.m_Value1, f.m_Value1);
    EXPECT_EQ(back.m_Value2, f.m_Value2);
    EXPECT_EQ(back.m_First, f.m_First);
    EXPECT_EQ(back.m_Last, f.m_Last);
    EXPECT_EQ(back.m_Flag, f.m_Flag);
    EXPECT_EQ(back.m_Beams, f.m_Beams);
    EXPECT_EQ(back.m_Setting512, f.m_Setting512);
    EXPECT_EQ(back.m_Setting1, f.m_Setting1);
    EXPECT_EQ(back.m_Setting3600, f.m_Setting3600);
}

// Loading must be all or nothing: the values have to be read completely before the first one is
// assigned. An archive cut off in the last stream has already delivered the path and the first
// stream, and neither may reach the object.
TEST(HeaderArchives, TruncatedArchivesThrowAndLeaveTheObject)
{
    CFileInfo info;
    info.m_Path = "C:\\data\\run.zmp";
    info.m_CurrentInfo = SampleInfo(0x21);
    info.m_WaveInfo = SampleInfo(0x31);
    CArchive infoOut;
    info.Serialize(infoOut);

    CDataFile file = SampleDataFile();
    CArchive fileOut;
    file.Serialize(fileOut);

    const Bytes& infoBytes = infoOut.GetBuffer();
    // Tries each proper prefix, 0 to 87 of 88 bytes, so the cut falls on the field borders as well
    // as inside each field.
    for (size_t n = 0; n < infoBytes.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes part(infoBytes.begin(), infoBytes.begin() + static_cast<std::ptrdiff_t>(n));
        CFileInfo back;
        // Values that differ both from a new object and from the archive, so a field that was
        // cleared is noticed as well as one that was overwritten.
        back.m_Path = "kept";
        back.m_WaveInfo.m_GapCount = 42;
        CArchive in(part);
        EXPECT_THROW(back.Serialize(in), CArchiveException);
        EXPECT_EQ(back.m_Path, "kept");
        EXPECT_EQ(back.m_CurrentInfo.m_RecordId, 0);
        EXPECT_EQ(back.m_WaveInfo.m_GapCount, 42);
    }
    const Bytes& fileBytes = fileOut.GetBuffer();
    // The same for the 57 bytes of a CDataFile. Here the object is new, so its defaults are what
    // must remain: empty path, 4 beams and an empty first time.
    for (size_t n = 0; n < fileBytes.size(); ++n) {
        SCOPED_TRACE(n);
        const Bytes part(fileBytes.begin(), fileBytes.begin() + static_cast<std::ptrdiff_t>(n));
        CDataFile back;
        CArchive in(part);
        EXPECT_THROW(back.Serialize(in), CArchiveException);
        EXPECT_TRUE(back.m_Path.empty());
        EXPECT_EQ(back.m_Beams, 4);
        EXPECT_TRUE(back.m_First.IsEmpty());
    }
}

TEST(HeaderArchives, OversizedPathLengthIsRefused)
{
    // A path length prefix of 0xFF 0xFFFF + a huge uint32 over a short archive.
    const Bytes damaged = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b'};
    CFileInfo info;
    CArchive in(damaged);
    EXPECT_THROW(info.Serialize(in), CArchiveException);
    CDataFile file;
    // A new archive, because the first one has already been read from by the failed load.
    CArchive in2(damaged);
    EXPECT_THROW(file.Serialize(in2), CArchiveException);
}

} // namespace
