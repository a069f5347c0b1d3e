// CQlConf: loading the three configuration records, default records, the instrument type and
// the other derived values.

#include "records/QlConf.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "testsupport/RecordBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using testsupport::Bytes;
using testsupport::RecordOptions;

namespace {

// A record of the given size and id, zero apart from what fill writes at record offsets,
// with its size word and checksum computed by the test support.
Bytes MakeRecord(uint8_t id, size_t size, const std::function<void(uint8_t*)>& fill = {},
                 const RecordOptions& options = {})
{
    // The image has the full record size, so fill can use offsets counted from the start of the
    // record. Bytes 0 to 3 and the last two are dropped below, so whatever fill writes there is
    // lost.
    Bytes image(size, 0);
    if (fill)
        fill(image.data());
    // The payload is what lies between the four header bytes and the two checksum bytes. For a
    // 512-byte record that is 506 bytes, offsets 4 to 509. The size must be at least 6, because
    // size - 6 is unsigned and would wrap.
    return testsupport::BuildRecord(id, std::span<const uint8_t>(image).subspan(4, size - 6), options);
}

// No terminator is written; the zeros already in the image end a text that is shorter than its
// field. There is no bounds check either, so the caller cuts the text to the field first.
void PutText(uint8_t* r, size_t off, std::string_view text) { std::memcpy(r + off, text.data(), text.size()); }

// Builds a hardware record around a serial number, cut to the field length. The extra writes in
// more run after the serial, so they may also overwrite it. Passing another id gives a record that
// loads but is not counted as a present one.
Bytes Hardware(std::string_view serial, uint8_t id = REC_HARDWARE_CONFIG,
               const std::function<void(uint8_t*)>& more = {})
{
    return MakeRecord(id, HARDWARE_CONFIG_SIZE, [&](uint8_t* r) {
        PutText(r, hwcfg::SERIAL, serial.substr(0, hwcfg::SERIAL_LEN));
        if (more)
            more(r);
    });
}

// Same scheme as Hardware, for the head record: the serial is cut to its field and more runs last,
// so a test can set the sensor, frequency or beam words on top.
Bytes Head(std::string_view serial, const std::function<void(uint8_t*)>& more = {})
{
    return MakeRecord(REC_HEAD_CONFIG, HEAD_CONFIG_SIZE, [&](uint8_t* r) {
        PutText(r, headcfg::SERIAL, serial.substr(0, headcfg::SERIAL_LEN));
        if (more)
            more(r);
    });
}

Bytes User(const std::function<void(uint8_t*)>& fill = {}) { return MakeRecord(REC_USER_CONFIG, USER_CONFIG_SIZE, fill); }

// A snapshot of what loading can change: the bytes of the three records and the derived type. The
// defaulted comparison covers all four members, so a test for "nothing changed" needs a single
// check.
struct State {
    Bytes hw, head, user;
    int type;
    bool operator==(const State&) const = default;
};

// The record accessors return views of the object's own storage, so the bytes are copied out here.
// Without the copy a snapshot would follow later changes and compare equal to them.
State StateOf(const CQlConf& c)
{
    auto copy = [](auto span) { return Bytes(span.begin(), span.end()); };
    return {copy(c.HardwareRecord()), copy(c.HeadRecord()), copy(c.UserRecord()), c.m_InstrumentType};
}

// ---- Loading --------------------------------------------------------------------------------

enum Kind { HW, HEAD, USER };

// Lets the tests loop over the record kinds. The values of Kind also index the good and other
// arrays, so the order hardware, head, user must be the same in all three places. Anything that is
// not HW or HEAD goes to the user loader.
BOOL Load(CQlConf& c, Kind kind, const uint8_t* p, size_t n)
{
    switch (kind) {
    case HW:
        return c.SetHardwareConfig(p, n);
    case HEAD:
        return c.SetHeadConfig(p, n);
    default:
        return c.SetUserConfig(p, n);
    }
}

// Each case first loads three good records, then offers a damaged version of a different record.
// The load must fail, and the snapshot taken before must still match, which rules out a partial
// copy or a type derived from refused data.
TEST(QlConfLoad, DamagedOrTruncatedRecordsAreRefusedAndChangeNothing)
{
    // One way to spoil a record. The damage function works on a private copy and may change its
    // length; cut instead leaves the bytes alone and only understates how many are available.
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
        size_t cut = 0;      // bytes missing from the available range
        bool reseal = false; // checksum made again after the damage
    };
    // The header cases are resealed so that the checksum is right again and the refusal has to
    // come from the sync, id or size check. The checksum and payload cases are left unsealed for
    // the opposite reason. Resealing needs at least two bytes, so the empty case must not ask for
    // it.
    const Case cases[] = {
        {"wrong sync", [](Bytes& r) { r[0] = 0xA4; }, 0, true},
        {"wrong id", [](Bytes& r) { r[1] = 0x06; }, 0, true},
        {"id of another configuration record", [](Bytes& r) { r[1] = r[1] == 0x00 ? 0x04 : 0x00; }, 0, true},
        {"size word one less", [](Bytes& r) { bytes::PutU16(r.data(), 2, bytes::U16(r.data(), 2) - 1); }, 0, true},
        {"size word one more", [](Bytes& r) { bytes::PutU16(r.data(), 2, bytes::U16(r.data(), 2) + 1); }, 0, true},
        {"checksum off by one", [](Bytes& r) { r[r.size() - 2] ^= 1; }},
        {"payload changed", [](Bytes& r) { r[7] ^= 0x80; }},
        {"one byte short", [](Bytes&) {}, 1},
        {"only the frame", [](Bytes& r) { r.resize(4); }},
        {"empty", [](Bytes& r) { r.clear(); }},
    };
    // The two sets differ in serials and in single payload bytes, so bytes taken from a refused
    // record would show in the snapshot. The type may show it too: the type table gives 1 for
    // DVX01234 with head W, but 2 for QTM00001 with head C.
    const Bytes good[3] = {Hardware("DVX01234"), Head("W123"), User([](uint8_t* r) { r[100] = 7; })};
    const Bytes other[3] = {Hardware("QTM00001", REC_HARDWARE_CONFIG, [](uint8_t* r) { r[20] = 1; }),
                            Head("XKL", [](uint8_t* r) { r[6] = 2; }), User([](uint8_t* r) { r[34] = 3; })};

    for (int kind = HW; kind <= USER; ++kind) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "record kind " << kind << ": " << c.name);
            CQlConf conf;
            for (int k = HW; k <= USER; ++k)
                ASSERT_TRUE(Load(conf, Kind(k), good[k].data(), good[k].size()));
            const State before = StateOf(conf);

            Bytes bad = other[kind];
            c.damage(bad);
            // The checksum covers all words but the last one, which holds it. For 512 bytes that
            // is 256 - 1 = 255 words, with the result stored at byte 510.
            if (c.reseal)
                bytes::PutU16(bad.data(), bad.size() - 2, RecordChecksum(bad.data(), int(bad.size() / 2) - 1));
            // The cut is limited to the size of the record because the subtraction is unsigned:
            // one byte off an empty record would otherwise wrap to a huge length.
            EXPECT_FALSE(Load(conf, Kind(kind), bad.data(), bad.size() - std::min(c.cut, bad.size())));
            EXPECT_TRUE(StateOf(conf) == before);
        }
        // The length given with the null pointer is large enough for a record, so the pointer
        // itself must cause the refusal. The object is compared with a freshly constructed one, as
        // nothing was loaded into it.
        CQlConf conf;
        EXPECT_FALSE(Load(conf, Kind(kind), nullptr, 1000));
        EXPECT_TRUE(StateOf(conf) == StateOf(CQlConf()));
    }
}

// Marks are placed near the end of the payload, such as byte 509 of the user record, the last one
// before its checksum. A copy that stops early would therefore fail the comparison.
TEST(QlConfLoad, WholeRecordsAreCopiedByteForByte)
{
    CQlConf conf;
    // A longer available range (the rest of a file) is fine; only the record is taken.
    Bytes hw = Hardware("QTM00001", REC_HARDWARE_CONFIG_ALT, [](uint8_t* r) { r[30] = 0x55; });
    const Bytes head = Head("ABCDEFGHIJKL", [](uint8_t* r) { r[221] = 9; });
    const Bytes user = User([](uint8_t* r) { r[509] = 0xEE; });
    // 100 bytes of 0xCC follow the record, as when it is read from the middle of a file. The
    // loader has to take the length from the size word, not from the available range.
    Bytes hwInFile = hw;
    hwInFile.insert(hwInFile.end(), 100, 0xCC);
    EXPECT_TRUE(conf.SetHardwareConfig(hwInFile.data(), hwInFile.size()));
    // The head and user records go through the span overloads, while the hardware record above
    // uses pointer and length, so both ways in are exercised.
    EXPECT_TRUE(conf.SetHeadConfig(std::span<const uint8_t>(head)));
    EXPECT_TRUE(conf.SetUserConfig(std::span<const uint8_t>(user)));
    EXPECT_EQ(Bytes(conf.HardwareRecord().begin(), conf.HardwareRecord().end()), hw);
    EXPECT_EQ(Bytes(conf.HeadRecord().begin(), conf.HeadRecord().end()), head);
    EXPECT_EQ(Bytes(conf.UserRecord().begin(), conf.UserRecord().end()), user);

    // An alternative id is accepted but does not count as a present hardware record.
    EXPECT_FALSE(conf.HasHardwareConfig());
    // The head record has a single id here, so loading it makes it present. A new object has
    // neither record, which the two checks after this one confirm.
    EXPECT_TRUE(conf.HasHeadConfig());
    EXPECT_FALSE(CQlConf().HasHardwareConfig());
    EXPECT_FALSE(CQlConf().HasHeadConfig());
}

// ---- Instrument type ------------------------------------------------------------------------

// The records loaded, in order: h hardware, H head, u user. A type of -1 means "not derived":
// the sentinel set before loading is still there.
struct TypeCase {
    const char* hwSerial;
    const char* headSerial;
    // Read from left to right, one letter for each load. Most rows start with u because the
    // derivation may write the cell count into the user record, and a later user record would
    // replace it.
    const char* loads;
    uint8_t hwId;
    int type;
    int cells; // user word 34 afterwards; the user record holds 77 before
};

// Only marks a row in the table; the test turns it into kSentinelType before comparing. Zero could
// not serve as the mark, since 0 is a type that the derivation really returns.
constexpr int kNotDerived = -1;
// Lies outside the types 0 to 6 that the table expects, so finding it after the loads proves that
// no derivation ran.
constexpr int kSentinelType = 99;

// Neighbouring rows often differ in one character to pin down which one decides. With hardware
// MRV, head QZV gives 2 but QZK gives 0, and E3X gives 4 but EXX gives 0. XB3RP001 with head W
// gives 2, while XB3RPW01 gives 3. In the type 4 rows the cell count changes from 77 to 3, or to 1
// for EQV, unless the user record is loaded last.
const TypeCase kTypeCases[] = {
    // 1. Special wave serials, in either record, before every other rule.
    {"N1234567", "W", "uhH", 0x05, 3, 77},
    {"V-Plume", "", "uhH", 0x05, 3, 77},
    {"DVX01234", "N7", "uhH", 0x05, 3, 77},
    {"MRV00001", "AAV-Plume", "uhH", 0x05, 3, 77},
    {"DVX01234", "NX", "uhH", 0x05, 1, 77},
    // 2-4.
    {"DVX01234", "W", "uhH", 0x05, 1, 77},
    {"LBR00001", "", "uhH", 0x05, 6, 77},
    {"LBQ00001", "", "uhH", 0x05, 6, 77},
    {"QTM00001", "C", "uhH", 0x05, 2, 77},
    // 5. Hardware MRV: decided by the head serial.
    {"MRV00001", "QZQ", "uhH", 0x05, 2, 77},
    {"MRV00001", "QZH", "uhH", 0x05, 2, 77},
    {"MRV00001", "QZV", "uhH", 0x05, 2, 77},
    {"MRV00001", "QKV", "uhH", 0x05, 2, 77},
    {"MRV00001", "QZK", "uhH", 0x05, 0, 77},
    {"MRV00001", "ABP", "uhH", 0x05, 2, 77},
    {"MRV00001", "ABK", "uhH", 0x05, 0, 77},
    {"MRV00001", "EBL", "uhH", 0x05, 0, 77},
    {"MRV00001", "E3L", "uhH", 0x05, 0, 77},
    {"MRV00001", "SBK", "uhH", 0x05, 0, 77},
    {"MRV00001", "S3P", "uhH", 0x05, 2, 77},
    {"MRV00001", "EBZ", "uhH", 0x05, 2, 77},
    {"MRV00001", "EXQ", "uhH", 0x05, 4, 3},
    {"MRV00001", "E3V", "uhH", 0x05, 4, 3},
    {"MRV00001", "EQV", "uhH", 0x05, 4, 1},
    {"MRV00001", "E3X", "uhH", 0x05, 4, 3},
    {"MRV00001", "EXX", "uhH", 0x05, 0, 77},
    {"MRV00001", "SAV", "uhH", 0x05, 4, 3},
    {"MRV00001", "SXX", "uhH", 0x05, 4, 3},
    {"MRV00001", "WXX", "uhH", 0x05, 0, 77},
    // 6-9.
    {"SKQ00001", "", "uhH", 0x05, 3, 77},
    {"KTJ00001", "W", "uhH", 0x05, 3, 77},
    {"KTJ00001", "C", "uhH", 0x05, 5, 77},
    {"KTZ00001", "W", "uhH", 0x05, 5, 77},
    {"XB3RPW01", "", "uhH", 0x05, 3, 77},
    {"XB3RP001", "W", "uhH", 0x05, 2, 77},
    // 10. Any other hardware serial: the first head character.
    {"XB3RX001", "W", "uhH", 0x05, 3, 77},
    {"ABC", "C", "uhH", 0x05, 5, 77},
    {"ABC", "E3V", "uhH", 0x05, 0, 77},
    {"", "", "uhH", 0x05, 0, 77},
    // Load order: the pair is complete only with a present (id 0x05) hardware record for the
    // head loader, while the hardware loader needs a present head record.
    {"DVX01234", "W", "uh", 0x05, kNotDerived, 77},
    {"DVX01234", "W", "uH", 0x05, kNotDerived, 77},
    {"DVX01234", "W", "uHh", 0x05, 1, 77},
    {"DVX01234", "W", "uhH", 0xFD, kNotDerived, 77},
    {"DVX01234", "W", "uHh", 0xFD, 1, 77},
    {"MRV00001", "EQV", "uh", 0x05, kNotDerived, 77},
    // The user record loaded after the derivation keeps its own cells.
    {"MRV00001", "EQV", "hHu", 0x05, 4, 77},
};

// Runs every row through the real loaders in the order its letters give. The type is read as a
// plain member and not through GetInstrumentType, which would derive it and hide whether loading
// did.
TEST(QlConfType, DerivedFromTheSerialNumbersByTheDecisionList)
{
    for (const auto& t : kTypeCases) {
        SCOPED_TRACE(testing::Message() << "hardware \"" << t.hwSerial << "\" (id 0x" << std::hex << int(t.hwId)
                                        << "), head \"" << t.headSerial << "\", loads " << t.loads);
        CQlConf conf;
        // Set before the first load, so that a load sequence which derives nothing leaves it in
        // place.
        conf.m_InstrumentType = kSentinelType;
        const Bytes hw = Hardware(t.hwSerial, t.hwId);
        const Bytes head = Head(t.headSerial);
        // 77 is a cell count the derivation does not produce in this table, so a row that still
        // shows 77 had its user record left alone.
        const Bytes user = User([](uint8_t* r) { bytes::PutU16(r, usercfg::CELLS, 77); });
        // The letters h and H differ only in case: hardware and head. Any other letter loads the
        // user record.
        for (const char* l = t.loads; *l; ++l) {
            const Bytes& r = *l == 'h' ? hw : *l == 'H' ? head : user;
            ASSERT_TRUE(Load(conf, *l == 'h' ? HW : *l == 'H' ? HEAD : USER, r.data(), r.size()));
        }
        EXPECT_EQ(conf.m_InstrumentType, t.type == kNotDerived ? kSentinelType : t.type);
        EXPECT_EQ(conf.GetNumberOfCells(), t.cells);
    }
}

// The alternative hardware id keeps the head loader from deriving the type, so it is still 0 after
// both loads. GetInstrumentType does not need that id: it derives 1 from DVX and W, stores it and
// returns it.
TEST(QlConfType, GetInstrumentTypeDerivesStoresAndReturns)
{
    CQlConf conf;
    ASSERT_TRUE(conf.SetHardwareConfig(Hardware("DVX01234", REC_HARDWARE_CONFIG_ALT)));
    ASSERT_TRUE(conf.SetHeadConfig(Head("W")));
    EXPECT_EQ(conf.m_InstrumentType, 0);
    EXPECT_EQ(conf.GetInstrumentType(), 1);
    EXPECT_EQ(conf.m_InstrumentType, 1);
    // Sets type 2 outright, although the loaded serials would give 1. With no records at all, the
    // derivation ends at 0, as the last check shows.
    conf.SetInstrumentTypeProfiler();
    EXPECT_EQ(conf.m_InstrumentType, 2);
    EXPECT_EQ(CQlConf().GetInstrumentType(), 0);
}

// The text ends at the given length or at a zero byte, whichever comes first. "ABV-Plume" with
// length 8 loses its final e and fails, and "N1" with length 1 loses its digit. "xxV-Plume" may be
// given 12 because the zero after its nine characters ends the search.
TEST(QlConfType, SpecialWaveSerial)
{
    struct Case {
        const char* text;
        size_t length;
        BOOL expected;
    };
    const Case table[] = {
        {"V-Plume", 7, TRUE},       {"xxV-Plume", 12, TRUE},  {"V-Plum", 6, FALSE},   {"ABV-Plume", 8, FALSE},
        {"N1", 2, TRUE},            {"N9abc", 5, TRUE},       {"NA", 2, FALSE},       {"N", 1, FALSE},
        {"N1", 1, FALSE},           {"xN1", 3, FALSE},        {"", 0, FALSE},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(IsSpecialWaveSerial(t.text, t.length), t.expected);
    }
    // The wanted text stands behind a zero at index 2, inside the given length of ten. It must not
    // be found, since the serial has already ended after AB.
    const char zeroInside[] = {'A', 'B', 0, 'V', '-', 'P', 'l', 'u', 'm', 'e'};
    EXPECT_FALSE(IsSpecialWaveSerial(zeroInside, sizeof zeroInside));
    EXPECT_FALSE(IsSpecialWaveSerial(nullptr, 8));
}

// ---- Default records ------------------------------------------------------------------------

CQlConf DefaultConf(int type, std::string_view headSerial = "HEAD1", int headSensors = 0)
{
    // The order matters. The type is set first because the default head record takes its transform
    // matrix from it, and the user record comes last because its words depend on the head's serial
    // and sensor word.
    CQlConf conf;
    conf.m_InstrumentType = type;
    conf.SetDefaultHardwareConfig("XB3RP");
    conf.SetDefaultHeadConfig(headSerial, 1000, 3);
    if (headSensors) {
        // Head sensor flags come from a loaded head record.
        Bytes head = Head(headSerial, [&](uint8_t* r) { bytes::PutU16(r, headcfg::SENSOR_WORD, headSensors); });
        // This load replaces the whole default head record. A present XB3RP hardware record is
        // already there, so it can also derive a type other than the one asked for.
        EXPECT_TRUE(conf.SetHeadConfig(head));
    }
    // Has to leave m_InstrumentType at the requested type even if the head load above changed it;
    // UserRecordWordsByType checks this for its two rows with sensor flags.
    conf.SetDefaultUserConfig(type);
    return conf;
}

// Changes one user value and one head value after the defaults, fetches all three records and
// loads them into a new object. The loaders verify checksums, so the values 123 and 4 can only
// arrive if the records were sealed again.
TEST(QlConfDefaults, RecordsOfEveryKindAreValidAfterGetConfigRecords)
{
    for (int type = 0; type <= 6; ++type) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        CQlConf conf = DefaultConf(type);
        // Setters leave stale checksums; GetConfigRecords refreshes all three.
        conf.SetT1(123);
        conf.SetHeadBeams(4);
        uint8_t hw[HARDWARE_CONFIG_SIZE], head[HEAD_CONFIG_SIZE], user[USER_CONFIG_SIZE];
        conf.GetConfigRecords(hw, head, user);
        EXPECT_TRUE(IsRecordValid(hw, sizeof hw));
        EXPECT_TRUE(IsRecordValid(head, sizeof head));
        EXPECT_TRUE(IsRecordValid(user, sizeof user));
        EXPECT_EQ(hw[1], REC_HARDWARE_CONFIG);
        EXPECT_EQ(head[1], REC_HEAD_CONFIG);
        EXPECT_EQ(user[1], REC_USER_CONFIG);

        CQlConf reloaded;
        EXPECT_TRUE(reloaded.SetUserConfig(user, sizeof user));
        EXPECT_TRUE(reloaded.SetHardwareConfig(hw, sizeof hw));
        EXPECT_TRUE(reloaded.SetHeadConfig(head, sizeof head));
        EXPECT_EQ(reloaded.GetT1(), 123);
        EXPECT_EQ(reloaded.GetHeadBeams(), 4);
    }
}

// Both the head and the user record are modified, but only the head record is fetched. Its
// checksum must then be right while the user record's stays stale. The returned pointer leads into
// the object itself, so its contents follow later changes.
TEST(QlConfDefaults, GetHeadConfigRefreshesOnlyTheHeadChecksum)
{
    CQlConf conf = DefaultConf(2);
    conf.SetHeadBeams(5);
    conf.SetT2(9);
    const BYTE* head = conf.GetHeadConfig();
    EXPECT_EQ(head, conf.HeadRecord().data());
    EXPECT_TRUE(IsRecordValid(head, HEAD_CONFIG_SIZE));
    EXPECT_FALSE(IsRecordValid(conf.UserRecord().data(), USER_CONFIG_SIZE));
}

// The serial field has room for eight bytes and no terminator is guaranteed: ABCDEFGHIJ fills it
// with A to H. Shorter serials are padded with zeros, and an empty one gives eight zeros.
TEST(QlConfDefaults, HardwareRecordHoldsEightSerialBytesAndConfigurationWord7)
{
    struct Case {
        std::string_view serial;
        const char stored[8];
    };
    const Case table[] = {
        {"XB3RP", {'X', 'B', '3', 'R', 'P', 0, 0, 0}},
        {"ABCDEFGHIJ", {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.serial);
        CQlConf conf;
        // Bytes 12 to 45 are filled with 0xEE first. Without these leftovers the zero checks below
        // would also pass if the default record did not clear the area.
        ASSERT_TRUE(conf.SetHardwareConfig(Hardware("QTM", REC_HARDWARE_CONFIG, [](uint8_t* r) {
            std::memset(r + 12, 0xEE, 34);
        })));
        conf.SetDefaultHardwareConfig(t.serial);
        const auto hw = conf.HardwareRecord();
        EXPECT_EQ(std::memcmp(hw.data() + hwcfg::SERIAL, t.stored, 8), 0);
        EXPECT_EQ(bytes::U16(hw.data(), hwcfg::CONFIG_WORD), 7);
        for (size_t i = 12; i < 46; ++i) {
            // The two bytes of the configuration word lie inside the range that must be zero, and
            // they hold 7, so they are skipped.
            if (i != hwcfg::CONFIG_WORD && i != hwcfg::CONFIG_WORD + 1) {
                EXPECT_EQ(hw[i], 0) << "byte " << i;
            }
        }
        EXPECT_TRUE(IsRecordValid(hw.data(), hw.size()));
        EXPECT_TRUE(conf.HasHardwareConfig());
    }
}

// At most eleven characters are kept, and the twelfth byte of the field is the terminating zero.
// ABCDEFGHIJK therefore fits exactly, while ABCDEFGHIJKL loses its L.
TEST(QlConfDefaults, HeadSerialIsCutToElevenCharactersAndTerminated)
{
    struct Case {
        std::string_view serial;
        std::string expected;
    };
    const Case table[] = {
        {"W1234", "W1234"},
        {"ABCDEFGHIJK", "ABCDEFGHIJK"},
        {"ABCDEFGHIJKL", "ABCDEFGHIJK"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJK"},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.serial);
        CQlConf conf;
        conf.SetDefaultHeadConfig(t.serial, 600, 3);
        const auto head = conf.HeadRecord();
        EXPECT_EQ(conf.GetHeadSerialNumber(), t.expected);
        EXPECT_EQ(head[headcfg::SERIAL + 11], 0);
        // The gap between the serial field and the matrix must stay zero even for the serial of 26
        // characters, which shows that the cut happens before the copy.
        for (size_t i = headcfg::SERIAL + 12; i < headcfg::TRANSFORM_MATRIX; ++i)
            EXPECT_EQ(head[i], 0) << "byte " << i << " written past the serial field";
        EXPECT_EQ(bytes::U16(head.data(), headcfg::FREQUENCY), 600);
        EXPECT_EQ(bytes::U16(head.data(), headcfg::BEAMS), 3);
        EXPECT_TRUE(IsRecordValid(head.data(), head.size()));
    }
}

// Inverse of a 3x3 matrix by cofactors.
std::array<double, 9> Inverse3(const std::array<double, 9>& m)
{
    // Elements are stored row by row, so m[3 * row + column]. The determinant is expanded along
    // the first row and must not be zero; for the beam geometry below it is about -0.42.
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    // The cofactors appear transposed, as the inverse requires: element 1 is built from m[1],
    // m[2], m[7] and m[8], not from the minor of m[1].
    return {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
            (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
            (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
}

TEST(QlConfDefaults, ThreeBeamMatrixInvertsTheBeamGeometryAt25Degrees)
{
    // Beam i points 25 degrees off the vertical at azimuth 0, -120 and +120 degrees; a row of
    // the geometry maps an XYZ velocity to the velocity along that beam.
    const double tilt = 25.0 * std::numbers::pi / 180.0;
    std::array<double, 9> geometry{};
    const double azimuth[3] = {0.0, -120.0, 120.0};
    for (int i = 0; i < 3; ++i) {
        const double a = azimuth[i] * std::numbers::pi / 180.0;
        geometry[3 * i + 0] = std::sin(tilt) * std::cos(a);
        geometry[3 * i + 1] = std::sin(tilt) * std::sin(a);
        geometry[3 * i + 2] = std::cos(tilt);
    }
    // The geometry turns XYZ into beam velocities, and the stored matrix goes the other way, hence
    // the inverse.
    const std::array<double, 9> beamToXyz = Inverse3(geometry);

    // These three types share one matrix. Its first element is 2 / (3 sin 25) = 1.57747, times
    // 4096 = 6461.3, stored as 6461. The second is -1 / (3 sin 25), or -3230.7 counts, stored as
    // -3232, which is why the tolerance is two counts and not half a count.
    for (int type : {2, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "type " << type);
        CQlConf conf = DefaultConf(type);
        const BYTE* head = conf.GetHeadConfig();
        for (int k = 0; k < 9; ++k)
            // The stored words are within two counts of the exact matrix.
            EXPECT_NEAR(bytes::I16(head, headcfg::TRANSFORM_MATRIX + 2 * k) / 4096.0, beamToXyz[k], 2.0 / 4096)
                << "element " << k;
    }
}

TEST(QlConfDefaults, TransformMatrixOfEveryType)
{
    struct Case {
        int type;
        int16_t words[9];
    };
    const Case table[] = {
        {0, {2896, 2896, 0, -2896, 2896, 0, -2896, -2896, 5792}},
        {1, {4096, 0, 0, 0, 4096, 0, 0, 0, 4096}},
        {2, {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506}},
        {3, {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506}},
        {4, {4846, -4846, 0, 2261, 2261, 0, 0, 0, 0}},
        {5, {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506}},
        {6, {8200, 0, -8200, 0, 0, 8200, 0, -8200, 2050}},
        {7, {2896, 2896, 0, -2896, 2896, 0, -2896, -2896, 5792}},
        {-1, {2896, 2896, 0, -2896, 2896, 0, -2896, -2896, 5792}},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type);
        // The buffer is longer than the nine words, and its rest keeps the pattern 0x5555, so a
        // write past the end of the matrix is noticed.
        int16_t out[16];
        std::fill(std::begin(out), std::end(out), int16_t(0x5555));
        GetDefaultTransformMatrix(t.type, out);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(out[k], t.words[k]) << "element " << k;
        for (int k = 9; k < 16; ++k)
            EXPECT_EQ(out[k], 0x5555) << "element " << k << " beyond the nine words";

        CQlConf conf;
        conf.m_InstrumentType = t.type;
        conf.SetDefaultHeadConfig("H", 1000, 3);
        // In the record, the seven words after the matrix must be zero, unlike in the raw buffer
        // above, where they must stay untouched.
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(bytes::I16(conf.HeadRecord().data(), headcfg::TRANSFORM_MATRIX + 2 * k), k < 9 ? t.words[k] : 0);
    }
}

TEST(QlConfDefaults, UserRecordCommonWords)
{
    CQlConf conf;
    // Leftovers of an earlier record must not survive.
    ASSERT_TRUE(conf.SetUserConfig(User([](uint8_t* r) { std::memset(r + 4, 0xAB, 506); })));
    // A fixed time makes the deployment time predictable. Every part has a different value, so
    // swapped fields would show; the 999 milliseconds must leave no trace in the six bytes.
    const FixedClock clock(CSystemTime(testsupport::MakeTime(2024, 2, 29, 13, 14, 15, 999)));
    conf.SetDefaultUserConfig(0, clock);
    const auto u = conf.UserRecord();

    struct Word {
        size_t off;
        uint16_t value;
    };
    // The diagnostics interval takes two words, here 10800 followed by 0. The sound speed word
    // 16384 stands for 1500 m/s, the same scale as the table checked below.
    const Word words[] = {
        {usercfg::T1, 75},           {usercfg::T2, 35},          {usercfg::T3, 75},
        {usercfg::T4, 1000},         {usercfg::T5, 512},         {usercfg::PINGS, 5},
        {usercfg::AVERAGE_INTERVAL, 5}, {usercfg::BEAMS, 3},     {usercfg::TIMING_CONTROL, 0},
        {usercfg::POWER_CONTROL, 0}, {usercfg::SYSTEM11, 0},     {usercfg::SYSTEM12, 0},
        {usercfg::SYSTEM13, 0},      {usercfg::COMPASS_UPDATE_RATE, 1}, {usercfg::COORDINATE_SYSTEM, 1},
        {usercfg::CELLS, 1},         {usercfg::CELL_SIZE, 1},    {usercfg::MEASUREMENT_INTERVAL, 5},
        {usercfg::WRAP_MODE, 1},     {usercfg::DIAGNOSTICS_INTERVAL, 10800}, {usercfg::DIAGNOSTICS_INTERVAL + 2, 0},
        {usercfg::MODE_WORD, 0x0020}, {usercfg::SOUND_SPEED, 16384}, {usercfg::DIAGNOSTICS_SAMPLES, 1},
        {usercfg::DIAGNOSTICS_BEAMS, 1}, {usercfg::DIAGNOSTICS_PINGS, 20}, {usercfg::MODE_TEST, 0},
        {usercfg::ANALOG_ADDRESSES, 0}, {usercfg::SOFTWARE_VERSION, 0}, {usercfg::SALINITY, 0},
        {usercfg::START_COMMAND, 20}, {usercfg::DEPLOYMENT_DAYS, 30}, {usercfg::EXTENDED_FLAGS, 0},
        // The processing store.
        {344, 30}, {346, 90}, {348, 90}, {350, 700}, {352, 50}, {354, 0}, {356, 0}, {358, 0}, {360, 7},
        {384, 2}, {386, 20}, {388, 490}, {390, 20}, {392, 490}, {394, 10}, {396, 5}, {398, 0}, {400, 64},
        {402, 64}, {404, 2}, {406, 15}, {408, 90}, {410, 0}, {412, 1}, {414, 200}, {420, 15}, {422, 490},
        {424, 490},
    };
    for (const auto& w : words)
        EXPECT_EQ(bytes::U16(u.data(), w.off), w.value) << "user word " << w.off;
    // The size word counts 16-bit words: 256 words are 512 bytes.
    EXPECT_TRUE(u[0] == RECORD_SYNC && u[1] == REC_USER_CONFIG && bytes::U16(u.data(), 2) == 256);
    EXPECT_EQ(conf.GetDeploymentName(), "NONAME");
    EXPECT_EQ(conf.GetComments(), "N/A");
    for (size_t i = 336; i < 344; ++i)
        EXPECT_EQ(u[i], 0) << "byte " << i;

    // The table at salinity 0, entry k at -4 + 0.5 k degrees, words of speed x 16384 / 1500
    // rounded. In fresh water at the surface the speed is the temperature polynomial alone:
    // c(t) = 1402.388 + 5.03711 t - 5.80852e-2 t^2 + 3.3420e-4 t^3 - 1.478e-6 t^4 + 3.1464e-9 t^5.
    //   -4 deg:   1402.388 - 20.14844 - 0.929363 - 0.021389 - 0.000378 - 0.000003 = 1381.2884 m/s
    //             -> 15087.35 -> 15087;
    //   18.5 deg: 1402.388 + 93.186535 - 19.879660 + 2.116029 - 0.173126 + 0.006818 = 1477.6446 m/s
    //             -> 16139.82 -> 16140;
    //   40.5 deg: 1402.388 + 204.002955 - 95.274249 + 22.200948 - 3.976441 + 0.342838 = 1529.6841 m/s
    //             -> 16708.23 -> 16708.
    const struct {
        int entry;
        uint16_t word;
    } freshWater[] = {{0, 15087}, {45, 16140}, {89, 16708}};
    // The table starts at byte 76 with two bytes an entry, so entry 89, the last one, is at 76 +
    // 178 = 254.
    for (const auto& e : freshWater)
        EXPECT_EQ(bytes::U16(u.data(), 76 + 2 * e.entry), e.word) << "entry " << e.entry;
    // And the deployment time from the clock.
    const uint8_t clockBytes[6] = {0x14, 0x15, 0x29, 0x13, 0x24, 0x02};
    // Each byte holds two decimal digits, in the order minute, second, day, hour, year, month: 14,
    // 15, 29, 13, 24, 02 for 13:14:15 on 29 February 2024.
    EXPECT_EQ(std::memcmp(u.data() + usercfg::DEPLOYMENT_TIME, clockBytes, 6), 0);

    // Without a clock the process-wide one is read: the deployment time (whole seconds) lies
    // between two readings of that clock, whatever time it shows.
    const CSystemTime before = DefaultClock().Now();
    CQlConf byDefault;
    byDefault.SetDefaultUserConfig(0);
    const CSystemTime after = DefaultClock().Now();
    EXPECT_GE(byDefault.GetDeploymentTime(), before.GetDate() - 1e-9);
    EXPECT_LE(byDefault.GetDeploymentTime(), after.GetDate() + 1e-9);
    EXPECT_EQ(conf.m_InstrumentType, 0);
}

// Covers what depends on the type, the head serial and the head's sensor word. Rows with an empty
// word list still check the beams, cells, coordinate system and the block of twelve words.
TEST(QlConfDefaults, UserRecordWordsByType)
{
    struct Case {
        int type;
        const char* headSerial;
        int headSensors;
        uint16_t beams, cells, coordinates;
        std::vector<std::pair<size_t, uint16_t>> words; // words 436..462
        bool profilerBlock;
    };
    const std::vector<std::pair<size_t, uint16_t>> velocimeter = {
        {436, 3750}, {438, 0x8000}, {440, 0x4000}, {442, 0x8000}, {444, 0x4000}, {446, 0x2000}, {448, 160},
        {450, 0},    {452, 0},      {454, 0},      {456, 0x4000}, {458, 0},      {460, 0},      {462, 2}};
    std::vector<std::pair<size_t, uint16_t>> lab = velocimeter;
    // Index 12 is the entry for word 460, since the list runs from 436 in steps of two. The lab
    // velocimeter differs from the velocimeter in this one word, so inserting an entry before it
    // would shift the replacement.
    lab[12] = {460, 2};
    const std::vector<std::pair<size_t, uint16_t>> none = {{436, 0}, {438, 0}, {440, 0}, {442, 0}, {444, 0},
                                                           {446, 0}, {448, 0}, {452, 0}, {456, 0}, {462, 0}};
    // Rows with sensor bit 0x0002 set expect coordinate system 0; type 0 without any head record
    // gives 1 in UserRecordCommonWords. For type 4, EQV and SQV give one cell while E3V and EQX
    // give three, so both the Q and the V are needed.
    const Case table[] = {
        {0, "HEAD", 0x0002, 3, 1, 0, none, false},
        {1, "HEAD", 0, 3, 1, 1, velocimeter, false},
        {2, "HEAD", 0, 3, 1, 1, none, true},
        {3, "HEAD", 0, 3, 1, 1,
         {{436, 0}, {438, 80}, {440, 83}, {442, 92}, {444, 5376}, {446, 1024}, {448, 0}, {450, 0}, {452, 0}}, false},
        {4, "E3V", 0, 2, 3, 1,
         {{436, 0}, {438, 0}, {440, 60}, {442, 150}, {444, 40}, {446, 5}, {448, 416}, {450, 0}}, false},
        {4, "EQV", 0, 2, 1, 1, {}, false},
        {4, "SQV", 0, 2, 1, 1, {}, false}, // unlike the type derivation, a leading 'S' does not matter here
        {4, "EQX", 0, 2, 3, 1, {}, false},
        {5, "HEAD", 0x0003, 3, 1, 0, none, false},
        {6, "HEAD", 0, 4, 1, 1, lab, false},
    };
    // Twelve signed words at bytes 486 to 509, the end of the payload just before the checksum.
    // Type 2 has values of its own and the other types in the table share the second set.
    const int16_t profilerBlock[12] = {-92, -92, -92, -92, -61, -31, 0, 31, 62, 92, 123, 153};
    const int16_t otherBlock[12] = {0, 0, 0, 0, -246, -51, 139, 229, 238, 11, -124, -195};
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << ", head " << t.headSerial);
        const CQlConf conf = DefaultConf(t.type, t.headSerial, t.headSensors);
        const auto u = conf.UserRecord();
        EXPECT_EQ(conf.m_InstrumentType, t.type);
        EXPECT_EQ(bytes::U16(u.data(), usercfg::BEAMS), t.beams);
        EXPECT_EQ(bytes::U16(u.data(), usercfg::CELLS), t.cells);
        EXPECT_EQ(bytes::U16(u.data(), usercfg::COORDINATE_SYSTEM), t.coordinates);
        for (const auto& [off, value] : t.words)
            EXPECT_EQ(bytes::U16(u.data(), off), value) << "user word " << off;
        const int16_t* block = t.profilerBlock ? profilerBlock : otherBlock;
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(bytes::I16(u.data(), 486 + 2 * i), block[i]) << "block word " << i;
    }
}

// ---- Derived values -------------------------------------------------------------------------

TEST(QlConfDerived, FirmwareVersionTextsAndNumbers)
{
    // The text array has exactly four characters and no terminator, like the field in the record.
    struct Case {
        const char text[4];
        const char* expectedText;
        double version;
    };
    // The first character is the whole number, the second is skipped whatever it is, and the last
    // two are decimals. So "3 41" and "3.41" both give 3.41, while "12" gives 1.0 because its 2
    // stands in the separator's place. A first character that is no digit gives 0.0. The text
    // itself ends at the first zero byte but keeps its spaces.
    const Case table[] = {
        {{'3', '.', '4', '1'}, "3.41", 3.41},
        {{'3', ' ', '4', '1'}, "3 41", 3.41},
        {{'3', '.', '4', ' '}, "3.4 ", 3.4},
        {{'3', ',', '3', '3'}, "3,33", 3.33},
        {{'3', 0, '4', '1'}, "3", 3.0}, // one character: a whole number
        {{'7', ' ', ' ', ' '}, "7   ", 7.0},
        {{' ', ' ', ' ', ' '}, "    ", 0.0},
        {{0, '3', '.', '1'}, "", 0.0},
        {{'x', '.', '4', '1'}, "x.41", 0.0},
        {{'1', '2', 0, 0}, "12", 1.0},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.expectedText);
        // Both firmware fields follow the same rules, so each text is tried in one field while the
        // other stays zero.
        for (const size_t off : {hwcfg::FIRMWARE, hwcfg::KESTAL_FIRMWARE}) {
            CQlConf conf;
            ASSERT_TRUE(conf.SetHardwareConfig(
                Hardware("QTM", REC_HARDWARE_CONFIG, [&](uint8_t* r) { std::memcpy(r + off, t.text, 4); })));
            const bool main = off == hwcfg::FIRMWARE;
            EXPECT_EQ(main ? conf.GetFirmwareVersionText() : conf.GetKestalFirmwareVersionText(), t.expectedText);
            EXPECT_DOUBLE_EQ(main ? conf.GetFirmwareVersion() : conf.GetKestalFirmwareVersion(), t.version);
        }
    }
    EXPECT_EQ(CQlConf().GetFirmwareVersion(), 0.0);
}

TEST(QlConfDerived, FirmwareOptionsAndVersionSuffix)
{
    struct Case {
        const char* name;
        const char* serial;
        uint16_t optionWord, word36;
        int type;
        const char* suffix;
        BOOL ast, wpc, ice, hr, special, plus;
    };
    // The ast column is also set by the WPC and ICE codes and by an XB3RP serial. The suffix names
    // one option: with WPC and plus both set on type 6 it is " WPC" alone. HR appears in the text
    // for type 2 only, though the option itself is reported for type 0 as well. The plus code
    // counts in word 36, not in the option word.
    const Case table[] = {
        {"none", "QTM", 0, 0, 2, "", 0, 0, 0, 0, 0, 0},
        {"WPC", "QTM", OPTION_CODE_WPC, OPTION_CODE_PLUS, 6, " WPC", 1, 1, 0, 0, 0, 1},
        {"ICE", "QTM", OPTION_CODE_ICE, 0, 2, " ICE", 1, 0, 1, 0, 0, 0},
        {"AST", "QTM", OPTION_CODE_AST, 0, 2, " AST", 1, 0, 0, 0, 0, 0},
        {"XB3RP platform", "XB3RP01", 0, 0, 2, " AST", 1, 0, 0, 0, 0, 0},
        {"plus on the lab velocimeter", "LBR", 0, OPTION_CODE_PLUS, 6, " +", 0, 0, 0, 0, 0, 1},
        {"plus elsewhere", "QTM", 0, OPTION_CODE_PLUS, 1, "", 0, 0, 0, 0, 0, 1},
        {"HR on the profiler", "QTM", OPTION_CODE_HR, 0, 2, " HR", 0, 0, 0, 1, 0, 0},
        {"HR elsewhere", "QTM", OPTION_CODE_HR, 0, 0, "", 0, 0, 0, 1, 0, 0},
        {"special mode", "QTM", OPTION_CODE_SPECIAL_MODE, 0, 2, "", 0, 0, 0, 0, 1, 0},
        {"plus code in the option word", "QTM", OPTION_CODE_PLUS, 0, 6, "", 0, 0, 0, 0, 0, 0},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.name);
        CQlConf conf;
        ASSERT_TRUE(conf.SetHardwareConfig(Hardware(t.serial, REC_HARDWARE_CONFIG, [&](uint8_t* r) {
            std::memcpy(r + hwcfg::FIRMWARE, "3.41", 4);
            bytes::PutU16(r, hwcfg::OPTION_WORD, t.optionWord);
            bytes::PutU16(r, hwcfg::ANALOG2_A1, t.word36);
        })));
        // With no head record loaded the hardware loader derives no type, so the test sets it by
        // hand.
        conf.m_InstrumentType = t.type;
        EXPECT_EQ(conf.GetFirmwareVersionString(), std::string("3.41") + t.suffix);
        EXPECT_EQ(conf.HasAstOption(), t.ast);
        EXPECT_EQ(conf.HasWpcOption(), t.wpc);
        EXPECT_EQ(conf.HasIceOption(), t.ice);
        EXPECT_EQ(conf.HasHrOption(), t.hr);
        EXPECT_EQ(conf.HasSpecialModeOption(), t.special);
        EXPECT_EQ(conf.HasPlusOption(), t.plus);
    }
}

// Prepares an object for the feature tests: a QTM hardware record with the given firmware text and
// configuration word, a head serial, and a forced type. A firmware text shorter than four
// characters leaves zeros behind it.
CQlConf ConfWith(int type, const char* firmware, uint16_t configWord, const char* headSerial = "ABC",
                 const std::function<void(uint8_t*)>& more = {})
{
    CQlConf conf;
    EXPECT_TRUE(conf.SetHardwareConfig(Hardware("QTM", REC_HARDWARE_CONFIG, [&](uint8_t* r) {
        std::memcpy(r + hwcfg::FIRMWARE, firmware, std::min<size_t>(4, std::strlen(firmware)));
        bytes::PutU16(r, hwcfg::CONFIG_WORD, configWord);
        if (more)
            more(r);
    })));
    EXPECT_TRUE(conf.SetHeadConfig(Head(headSerial)));
    // Must follow both loads, because loading the head next to a present hardware record derives
    // the type and would overwrite this one.
    conf.m_InstrumentType = type;
    return conf;
}

TEST(QlConfDerived, FirmwareFeatureNeedsTheBitAndAFirmwareForTheType)
{
    struct Case {
        int type;
        const char* head;
        const char* firmware;
        uint16_t configWord;
        BOOL expected;
    };
    // 0xFFF7 is every bit except 0x0008, so that row fails on the bit alone. For type 0 the lowest
    // accepted version is 3.33, or 3.34 when the head is ABL; for type 2 it is 3.41, also with
    // head R4T. Types 1 and 3 fail even with all bits set and version 9.99.
    const Case table[] = {
        {0, "ABC", "3.33", 0x0008, TRUE},  {0, "ABC", "3.32", 0x0008, FALSE}, {0, "ABC", "3.33", 0xFFF7, FALSE},
        {0, "ABL", "3.33", 0x0008, FALSE}, {0, "ABL", "3.34", 0x0008, TRUE},  {2, "ABC", "3.41", 0x0008, TRUE},
        {2, "ABC", "3.40", 0x0008, FALSE}, {2, "R4T", "3.41", 0x0008, TRUE},  {1, "ABC", "9.99", 0xFFFF, FALSE},
        {3, "ABC", "9.99", 0xFFFF, FALSE},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " head " << t.head << " firmware " << t.firmware);
        EXPECT_EQ(ConfWith(t.type, t.firmware, t.configWord, t.head).HasFirmwareFeature(), t.expected);
    }
}

TEST(QlConfDerived, DataLoggerAndRecorderSize)
{
    struct Case {
        int type;
        const char* firmware;
        uint16_t configWord;
        BOOL kestal;
    };
    // Bit 0x0010 is needed, and 0xFFEF is every bit but that one. The text "3.1 " reads as 3.1,
    // which is below the 3.11 accepted in the first row. Types 4 and 6 are refused despite the bit
    // and a firmware that is enough for type 3.
    const Case table[] = {
        {0, "3.11", 0x0010, TRUE},  {3, "3.41", 0x0010, TRUE}, {4, "3.41", 0x0010, FALSE},
        {6, "3.41", 0x0010, FALSE}, {2, "3.1 ", 0x0010, FALSE}, {2, "3.41", 0xFFEF, FALSE},
    };
    // The size word counts units of 65536, so 0x0100 gives 16,777,216. The ull suffix keeps the
    // arithmetic in 64 bits, which the widest size below needs.
    const uint64_t low = 0x0100ull * 65536;
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " firmware " << t.firmware);
        const CQlConf conf = ConfWith(t.type, t.firmware, t.configWord, "ABC", [](uint8_t* r) {
            bytes::PutU16(r, hwcfg::RECORDER_SIZE, 0x0100);
            bytes::PutU16(r, hwcfg::STATUS_WORD, 0x2000);
        });
        EXPECT_EQ(conf.HasKestal(), t.kestal);
        // The top four bits of the status word extend the size above 32 bits: 0x2000 >> 12 = 2,
        // which adds 2 << 32. They count only when HasKestal is true; otherwise the size word
        // stands alone.
        EXPECT_EQ(conf.GetRecorderSize(), t.kestal ? (2ull << 32) + low : low);
    }
    // The widest size: all status bits and the whole low word.
    const CQlConf big = ConfWith(0, "3.41", 0x0010, "ABC", [](uint8_t* r) {
        bytes::PutU16(r, hwcfg::RECORDER_SIZE, 0xFFFF);
        bytes::PutU16(r, hwcfg::STATUS_WORD, 0xF000);
    });
    // 15 << 32 is 64,424,509,440, and 65535 * 65536 adds 4,294,901,760, giving 68,719,411,200.
    EXPECT_EQ(big.GetRecorderSize(), (15ull << 32) + 0xFFFFull * 65536);
}

TEST(QlConfDerived, HeadKindsAndSerialFlag)
{
    struct Case {
        int type;
        const char* hwSerial;
        const char* head;
        uint16_t word198;
        BOOL kindA, labKindB, kindZ, serialA;
    };
    // Head kinds depend on type and serial together: ABL is kind A for type 0 but not for type 2,
    // and R4T the other way round. The lab kind starts above 100, so 101 passes and 100 does not.
    // The serial flag looks at the seventh character, which is why QTM123A has it and QTM12A does
    // not.
    const Case table[] = {
        {0, "QTM", "ABL", 0, TRUE, FALSE, FALSE, FALSE},     {2, "QTM", "ABL", 0, FALSE, FALSE, FALSE, FALSE},
        {2, "QTM", "R4T1", 0, TRUE, FALSE, FALSE, FALSE},    {2, "QTM", "R7T", 0, TRUE, FALSE, FALSE, FALSE},
        {2, "QTM", "J7T", 0, TRUE, FALSE, FALSE, FALSE},     {2, "QTM", "R4P", 0, FALSE, FALSE, FALSE, FALSE},
        {0, "QTM", "R4T", 0, FALSE, FALSE, FALSE, FALSE},    {2, "QTM", "ABZ", 0, FALSE, FALSE, TRUE, FALSE},
        {0, "QTM", "ABZ", 0, FALSE, FALSE, FALSE, FALSE},    {6, "QTM", "ABC", 101, FALSE, TRUE, FALSE, FALSE},
        {6, "QTM", "ABC", 100, FALSE, FALSE, FALSE, FALSE},  {1, "QTM", "ABC", 500, FALSE, FALSE, FALSE, FALSE},
        {0, "QTM123A", "ABC", 0, FALSE, FALSE, FALSE, TRUE}, {0, "QTM12A", "ABC", 0, FALSE, FALSE, FALSE, FALSE},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << "type " << t.type << " hardware " << t.hwSerial << " head " << t.head);
        CQlConf conf;
        ASSERT_TRUE(conf.SetHardwareConfig(Hardware(t.hwSerial)));
        ASSERT_TRUE(
            conf.SetHeadConfig(Head(t.head, [&](uint8_t* r) { bytes::PutU16(r, headcfg::LAB_HEAD_WORD, t.word198); })));
        // Set after the head load, which would otherwise replace it with the type derived from the
        // serials.
        conf.m_InstrumentType = t.type;
        EXPECT_EQ(conf.IsHeadKindA(), t.kindA);
        EXPECT_EQ(conf.IsListedHeadType(), t.kindA);
        EXPECT_EQ(conf.IsLabHeadKindB(), t.labKindB);
        EXPECT_EQ(conf.IsHeadKindZ(), t.kindZ);
        EXPECT_EQ(conf.IsSerialFlagA(), t.serialA);
    }
}

TEST(QlConfDerived, BeamAngle)
{
    struct Case {
        const char* hwSerial;
        const char* head;
        uint16_t frequency;
        double angle;
    };
    // On an XB3RP instrument the frequency decides and the head serial is ignored: ZMP 0001 at
    // 1000 gives 25. Elsewhere the frequency is ignored and the first eight characters of the head
    // serial count, in exact case: ZMP 0001 to ZMP 0004 give 20, also with more text behind them.
    const Case table[] = {
        {"XB3RP001", "ZMP 0001", 55, 20},  {"XB3RP001", "H", 60, 20},        {"XB3RP001", "H", 75, 20},
        {"XB3RP001", "H", 250, 20},        {"XB3RP001", "ZMP 0001", 1000, 25}, {"XB3RPW01", "H", 75, 20},
        {"QTM", "H", 75, 25},              {"QTM", "ZMP 0001", 1000, 20},    {"QTM", "ZMP 0002", 1000, 20},
        {"QTM", "ZMP 0003x", 1000, 20},    {"QTM", "ZMP 0004", 1000, 20},    {"QTM", "ZMP 0005", 1000, 25},
        {"QTM", "ZMP 000", 1000, 25},      {"QTM", "zmp 0001", 1000, 25},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(testing::Message() << t.hwSerial << " " << t.head << " " << t.frequency);
        CQlConf conf;
        ASSERT_TRUE(conf.SetHardwareConfig(Hardware(t.hwSerial)));
        ASSERT_TRUE(conf.SetHeadConfig(Head(t.head, [&](uint8_t* r) { bytes::PutU16(r, headcfg::FREQUENCY, t.frequency); })));
        EXPECT_EQ(conf.GetBeamAngle(), t.angle);
    }
    EXPECT_EQ(CQlConf().GetBeamAngle(), 25.0);
}

// No record is loaded: the type is set directly and SetT5 writes into the blank user record. Both
// conditions are needed, so type 2 with the same T5 of 128 is not fast.
TEST(QlConfDerived, FastSamplingIsTheCurrentMeterAt4Hz)
{
    struct Case {
        int type;
        uint16_t t5;
        BOOL fast;
    };
    const Case table[] = {{0, 128, TRUE}, {0, 512, FALSE}, {2, 128, FALSE}, {1, 128, FALSE}};
    for (const auto& t : table) {
        CQlConf conf;
        conf.m_InstrumentType = t.type;
        conf.SetT5(t.t5);
        EXPECT_EQ(conf.IsFastSampling(), t.fast) << "type " << t.type << " T5 " << t.t5;
    }
}

TEST(QlConfDerived, SalinityRebuildsTheSoundSpeedTable)
{
    CQlConf conf;
    conf.SetDefaultUserConfig(2);
    // A copy, because the view taken after the change shows the live record.
    const Bytes before(conf.UserRecord().begin(), conf.UserRecord().end());
    conf.SetSalinity(35.0);
    const auto u = conf.UserRecord();
    // Salinity is stored in tenths, so 35.0 becomes 350.
    EXPECT_EQ(bytes::U16(u.data(), usercfg::SALINITY), 350);
    // At salinity S = 35 the fresh-water speed c(t) gains S (a(t) + b(t) sqrt(S) + 1.727e-3 S),
    // with a(t) = 1.389 - 1.262e-2 t + 7.164e-5 t^2 + 2.006e-6 t^3 - 3.21e-8 t^4,
    // b(t) = -1.922e-2 - 4.42e-5 t and sqrt(35) = 5.9160798:
    //   entry 0, -4 deg:   1381.2884 + 35 (1.4404896 - 0.1126610 + 0.060445) = 1429.8780 m/s
    //                      -> 15618.08 -> 15618;
    //   entry 8, 0 deg:    1402.388 + 35 (1.389 - 0.1137071 + 0.060445) = 1449.1388 m/s
    //                      -> 15828.46 -> 15828;
    //   entry 48, 20 deg:  1482.3433 + 35 (1.176168 - 0.1189369 + 0.060445) = 1521.4620 m/s
    //                      -> 16618.42 -> 16618;
    //   entry 89, 40.5 deg: 1529.6841 + 35 (1.0422939 - 0.1242974 + 0.060445) = 1563.9295 m/s
    //                      -> 17082.28 -> 17082.
    const struct {
        int entry;
        uint16_t word;
        double speed;
    } seaWater[] = {{0, 15618, 1429.878}, {8, 15828, 1449.139}, {48, 16618, 1521.462}, {89, 17082, 1563.930}};
    for (const auto& e : seaWater) {
        const uint16_t word = bytes::U16(u.data(), 76 + 2 * e.entry);
        EXPECT_EQ(word, e.word) << "entry " << e.entry;
        // One count of the table is 1500 / 16384 = 0.092 m/s, so a tolerance of 0.1 allows for the
        // rounding to whole counts.
        EXPECT_NEAR(word * 1500.0 / 16384.0, e.speed, 0.1) << "entry " << e.entry;
    }
    // Between them the speed rises with the temperature, entry by entry.
    for (int k = 1; k < 90; ++k)
        EXPECT_GT(bytes::U16(u.data(), 76 + 2 * k), bytes::U16(u.data(), 74 + 2 * k)) << "entry " << k;
    // Only bytes 74 to 255 may change, which hold the salinity and the table. The checksum at byte
    // 510 is outside them and keeps its old value, so the record is not valid again until it is
    // sealed.
    for (size_t i = 0; i < u.size(); ++i) {
        if (i < 74 || i >= 256) {
            EXPECT_EQ(u[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_DOUBLE_EQ(conf.GetSalinity(), 35.0);
}

TEST(QlConfDerived, SoundSpeedWords)
{
    struct Case {
        uint16_t word;
        double speed;
    };
    // The speed is word * 1500 / 16384, rounded to whole metres per second. 16383 gives 1499.91,
    // hence 1500 and not 1499, and 16171 gives 1480.4993, hence 1480.
    const Case table[] = {{16384, 1500.0}, {16383, 1500.0}, {16171, 1480.0}, {0, 0.0}, {65535, 6000.0}};
    for (const auto& t : table) {
        CQlConf conf;
        ASSERT_TRUE(conf.SetUserConfig(User([&](uint8_t* r) { bytes::PutU16(r, usercfg::SOUND_SPEED, t.word); })));
        EXPECT_EQ(conf.GetSoundSpeed(), t.speed) << "word " << t.word;
    }
}

// ---- Copying --------------------------------------------------------------------------------

TEST(QlConfCopy, AssignmentAndCopyTakeTheRecordsAndTheType)
{
    CQlConf a;
    ASSERT_TRUE(a.SetHardwareConfig(Hardware("DVX01234")));
    ASSERT_TRUE(a.SetHeadConfig(Head("W77")));
    ASSERT_TRUE(a.SetUserConfig(User([](uint8_t* r) { r[300] = 0x42; })));
    // Loading derived this value from DVX and W. It is not the 0 of a new object, so a copy that
    // forgot the type would fail the comparisons below.
    ASSERT_EQ(a.m_InstrumentType, 1);

    CQlConf b;
    b = a;
    EXPECT_TRUE(StateOf(b) == StateOf(a));
    const CQlConf c(a);
    EXPECT_TRUE(StateOf(c) == StateOf(a));

    // The copy keeps verifying checksums.
    CQlConf d(a);
    RecordOptions bad;
    bad.badChecksum = true;
    const Bytes damaged = MakeRecord(REC_USER_CONFIG, USER_CONFIG_SIZE, {}, bad);
    EXPECT_FALSE(d.SetUserConfig(damaged));
    d.EnableChecksumCheck();
    EXPECT_FALSE(d.SetUserConfig(damaged));
}

} // namespace
