/*
 * Three byte arrays hold the instrument's records, and fields are decoded from them on demand;
 * only the type is derived and then kept. A loader checks a record, copies it whole and, once both
 * serials are present, derives the type that many other functions branch on. The default builders
 * depend on order: the head builder picks its matrix by the type already set, and the user builder
 * reads the serial and compass flag of the head record. Field changes leave a checksum stale until
 * the record is handed out.
 */
#include "records/QlConf.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// One matrix of nine words per row; GetDefaultTransformMatrix picks the row of a type.
constexpr int16_t kMatrixIdentity[9] = {4096, 0, 0, 0, 4096, 0, 0, 0, 4096};
// The first two rows sum to about zero, so equal speeds on the three beams cancel in X and Y and
// leave Z = 3 x 1506 / 4096 = 1.103 times that speed.
constexpr int16_t kMatrixThreeBeam[9] = {6461, -3232, -3232, 0, -5596, 5596, 1506, 1506, 1506};
// The third row and column are zero: Z stays 0 and a third beam has no influence.
constexpr int16_t kMatrixTwoBeam[9] = {4846, -4846, 0, 2261, 2261, 0, 0, 0, 0};
constexpr int16_t kMatrixLab[9] = {8200, 0, -8200, 0, 0, 8200, 0, -8200, 2050};
constexpr int16_t kMatrixCurrentMeter[9] = {2896, 2896, 0, -2896, 2896, 0, -2896, -2896, 5792};

// Types without a case of their own, the current meter and out-of-range values included, share the
// last matrix, so the result is never null.
const int16_t* DefaultMatrixOf(int type)
{
    switch (type) {
    case INSTRUMENT_TYPE_VELOCIMETER:
        return kMatrixIdentity;
    case INSTRUMENT_TYPE_PROFILER:
    case INSTRUMENT_TYPE_WAVE_PROFILER:
    case INSTRUMENT_TYPE_LARGE_PROFILER:
        return kMatrixThreeBeam;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        return kMatrixTwoBeam;
    case INSTRUMENT_TYPE_LAB_VELOCIMETER:
        return kMatrixLab;
    default:
        return kMatrixCurrentMeter;
    }
}

// The twelve words at user 486..509 of a default record.
constexpr Block486 kBlock486Profiler = {-92, -92, -92, -92, -61, -31, 0, 31, 62, 92, 123, 153};
constexpr Block486 kBlock486Other = {0, 0, 0, 0, -246, -51, 139, 229, 238, 11, -124, -195};

// Default current-QC and wave-processing store: (user offset, stored word).
struct StoreWord {
    // A byte offset into the user record, not a word index.
    size_t offset;
    uint16_t value;
};
// Words that are not listed keep their values when this is written over a loaded record. The two
// mirror entries repeat 490 so that both copies of each end frequency agree.
constexpr StoreWord kDefaultProcessingStore[] = {
    {usercfg::QC_LOW_SNR, 30},
    {usercfg::QC_SIDELOBE_FRACTION, 90},
    {usercfg::QC_WORD_348, 90},
    {usercfg::QC_ECHO_SPIKE, 700},
    {usercfg::QC_VELOCITY_VARIATION, 50},
    {usercfg::QC_COMPASS_OFFSET_COPY, 0},
    {usercfg::QC_PRESSURE_OFFSET_COPY, 0},
    {usercfg::QC_FLAGS, 0},
    {usercfg::QC_BEAM_MASK, 7},
    {usercfg::WAVE_METHOD, 2},
    {usercfg::WAVE_START_FREQUENCY, 20},
    {usercfg::WAVE_END_FREQUENCY, 490},
    {usercfg::WAVE_AST_START_FREQUENCY, 20},
    {usercfg::WAVE_AST_END_FREQUENCY, 490},
    {usercfg::WAVE_FREQUENCY_STEP, 10},
    {usercfg::WAVE_MOUNTING_HEIGHT, 5},
    {usercfg::WAVE_COMPASS_OFFSET, 0},
    {usercfg::WAVE_SMOOTHING_BINS_A, 64},
    {usercfg::WAVE_SMOOTHING_BINS, 64},
    {usercfg::WAVE_SPECTRUM, 2},
    {usercfg::WAVE_BEAM_MASK, 15},
    {usercfg::WAVE_STORE_408, 90},
    {usercfg::WAVE_PRESSURE_OFFSET, 0},
    {usercfg::WAVE_STORE_412, 1},
    {usercfg::WAVE_STORE_414, 200},
    {usercfg::WAVE_STORE_FLAGS, 15},
    {usercfg::WAVE_AST_END_FREQUENCY_MIRROR, 490},
    {usercfg::WAVE_END_FREQUENCY_MIRROR, 490},
};

// Wave timing words 436..462 written by the default user record of the point velocimeters.
constexpr StoreWord kVelocimeterWaveWords[] = {
    {usercfg::WAVE_MODE, 3750},     {usercfg::SYSTEM33, 0x8000},      {usercfg::WAVE_CELL_POSITION, 0x4000},
    {usercfg::SYSTEM35, 0x8000},    {usercfg::WAVE_CELL_SIZE, 0x4000}, {usercfg::WAVE_SAMPLES, 0x2000},
    {usercfg::SYSTEM38, 160},       {usercfg::SYSTEM39, 0},           {usercfg::BURST_SAMPLES, 0},
    {usercfg::SYSTEM42, 0x4000},    {usercfg::SYSTEM43, 0},           {usercfg::T1_LAG2, 2},
};
// SYSTEM42, SYSTEM43 and T1_LAG2 are left out, so they keep the zero from the clearing in
// SetDefaultUserConfig.
constexpr StoreWord kWaveProfilerWaveWords[] = {
    {usercfg::WAVE_MODE, 0},      {usercfg::SYSTEM33, 80},        {usercfg::WAVE_CELL_POSITION, 83},
    {usercfg::SYSTEM35, 92},      {usercfg::WAVE_CELL_SIZE, 5376}, {usercfg::WAVE_SAMPLES, 1024},
    {usercfg::SYSTEM38, 0},       {usercfg::SYSTEM39, 0},         {usercfg::BURST_SAMPLES, 0},
};
constexpr StoreWord kTwoBeamWaveWords[] = {
    {usercfg::WAVE_MODE, 0},    {usercfg::SYSTEM33, 0},       {usercfg::WAVE_CELL_POSITION, 60},
    {usercfg::SYSTEM35, 150},   {usercfg::WAVE_CELL_SIZE, 40}, {usercfg::WAVE_SAMPLES, 5},
    {usercfg::SYSTEM38, 416},
};

// N is deduced from the table, so a row can be added without touching a count.
template <size_t N>
void PutWords(uint8_t* record, const StoreWord (&words)[N])
{
    for (const auto& w : words)
        bytes::PutU16(record, w.offset, w.value);
}

// Characters of a fixed-length serial field, compared one by one like the instrument does;
// positions past the field read as 0.
struct Serial {
    // Borrowed from a record array: the view must not outlive its owner, and it sees later changes
    // to the bytes.
    const uint8_t* p;
    // Size of the field, not of the text in it.
    size_t len;
    char At(size_t i) const { return i < len ? static_cast<char>(p[i]) : '\0'; }
    bool StartsWith(std::string_view prefix) const
    {
        // A zero-filled field matches no non-empty prefix, which is how a missing serial falls
        // through the rules of GetInstrumentType.
        for (size_t i = 0; i < prefix.size(); ++i)
            if (At(i) != prefix[i])
                return false;
        return true;
    }
};

// Trailing white space removed, the second character made the decimal separator, then read
// as a decimal number. A one-character text is a whole number. Anything that does not start
// with a number gives 0.
double ParseFirmwareVersion(std::string text)
{
    // The cast is needed because std::isspace is undefined for negative values, which bytes above
    // 0x7F become where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    // Whatever separator the text has is replaced: "3,41" becomes "3.41".
    if (text.size() >= 2)
        text[1] = '.';
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    double value = 0.0;
    const char* first = text.data() + start;
    const char* last = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign.
    if (first != last && *first == '+')
        ++first;
    // Parsing ignores the locale and stops at the first character that does not belong to the
    // number, so "3.41b" gives 3.41.
    auto res = std::from_chars(first, last, value, std::chars_format::fixed);
    // Covers a missing number as well as one out of range.
    if (res.ec != std::errc())
        return 0.0;
    return value;
}

} // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

CQlConf::CQlConf()
{
    // The arrays have no initialisers. A zero sync byte also makes HasHardwareConfig and
    // HasHeadConfig report FALSE until a record is loaded or built.
    std::memset(m_Hardware, 0, sizeof m_Hardware);
    std::memset(m_Head, 0, sizeof m_Head);
    std::memset(m_User, 0, sizeof m_User);
}

// Delegating first initialises the arrays and turns verification on; the assignment does not carry
// the source's flag over.
CQlConf::CQlConf(const CQlConf& other) : CQlConf() { *this = other; }

CQlConf::~CQlConf() = default;

CQlConf& CQlConf::operator=(const CQlConf& other)
{
    // Copying an array onto itself with memcpy would be undefined.
    if (this != &other) {
        std::memcpy(m_Hardware, other.m_Hardware, sizeof m_Hardware);
        std::memcpy(m_Head, other.m_Head, sizeof m_Head);
        std::memcpy(m_User, other.m_User, sizeof m_User);
        m_InstrumentType = other.m_InstrumentType;
    }
    return *this;
}

// ---- Field helpers --------------------------------------------------------------------------

WORD CQlConf::HwWord(size_t off) const { return bytes::U16(m_Hardware, off); }
WORD CQlConf::HeadWord(size_t off) const { return bytes::U16(m_Head, off); }
WORD CQlConf::UserWord(size_t off) const { return bytes::U16(m_User, off); }
void CQlConf::PutUser(size_t off, WORD v) { bytes::PutU16(m_User, off, v); }

// Bit 0 is the lowest; the mask makes the result exactly 0 or 1.
BOOL CQlConf::UserBit(size_t off, int bit) const { return (UserWord(off) >> bit) & 1; }

void CQlConf::PutUserBit(size_t off, int bit, bool on)
{
    // Other fields share the word, so just this bit may change: clearing bit 5 of 0x0021 leaves
    // 0x0001.
    WORD w = UserWord(off) & static_cast<WORD>(~(1u << bit));
    if (on)
        w |= static_cast<WORD>(1u << bit);
    PutUser(off, w);
}

// The shift is the position of the field's low bit: 0x0060 with shift 5 gives 3.
int CQlConf::UserCode(size_t off, int shift) const { return (UserWord(off) >> shift) & 3; }

void CQlConf::PutUserCode(size_t off, int shift, int code)
{
    // Both bits are cleared before the new code is merged; otherwise writing 1 over a stored 2
    // would give 3.
    WORD w = UserWord(off) & static_cast<WORD>(~(3u << shift));
    if (code >= 1 && code <= 3)
        w |= static_cast<WORD>(static_cast<unsigned>(code) << shift);
    PutUser(off, w);
}

// ---- Loaders --------------------------------------------------------------------------------

namespace {

// Sync, id, size word and (when asked) checksum of a configuration record of n bytes.
bool IsConfigRecord(std::span<const uint8_t> bytes, size_t n, uint16_t sizeWords, bool verify, uint8_t id,
                    uint8_t altId)
{
    // Comes first because the checks below read up to byte n - 1. Bytes after the record are
    // allowed and ignored.
    if (bytes.size() < n)
        return false;
    const uint8_t* p = bytes.data();
    // Records with a single id pass it twice.
    if (p[CFG_SYNC] != RECORD_SYNC || (p[CFG_ID] != id && p[CFG_ID] != altId))
        return false;
    if (bytes::U16(p, CFG_SIZE_WORD) != sizeWords)
        return false;
    // The last word holds the checksum and is left out of the sum: for the 224-byte head record,
    // 111 words are summed and compared with the word at offset 222.
    const int words = static_cast<int>(n / 2);
    return !verify || RecordChecksum(p, words - 1) == bytes::U16(p, n - 2);
}

} // namespace

BOOL CQlConf::SetHardwareConfig(std::span<const uint8_t> bytes)
{
    if (!IsConfigRecord(bytes, HARDWARE_CONFIG_SIZE, hwcfg::SIZE_WORDS, m_VerifyChecksums != 0,
                        REC_HARDWARE_CONFIG, REC_HARDWARE_CONFIG_ALT))
        return FALSE;
    std::memcpy(m_Hardware, bytes.data(), HARDWARE_CONFIG_SIZE);
    // The type rules look at both serials, so the derivation waits for whichever record arrives
    // second.
    if (HasHeadConfig())
        GetInstrumentType();
    return TRUE;
}

BOOL CQlConf::SetHeadConfig(std::span<const uint8_t> bytes)
{
    if (!IsConfigRecord(bytes, HEAD_CONFIG_SIZE, headcfg::SIZE_WORDS, m_VerifyChecksums != 0, REC_HEAD_CONFIG,
                        REC_HEAD_CONFIG))
        return FALSE;
    std::memcpy(m_Head, bytes.data(), HEAD_CONFIG_SIZE);
    // HasHardwareConfig does not count the alternate id, so with such a hardware record the type
    // is derived here only by an explicit GetInstrumentType call.
    if (HasHardwareConfig())
        GetInstrumentType();
    return TRUE;
}

BOOL CQlConf::SetUserConfig(std::span<const uint8_t> bytes)
{
    if (!IsConfigRecord(bytes, USER_CONFIG_SIZE, usercfg::SIZE_WORDS, m_VerifyChecksums != 0, REC_USER_CONFIG,
                        REC_USER_CONFIG))
        return FALSE;
    // This also replaces a cell count that GetInstrumentType wrote earlier. The type is not
    // derived again, so the loaded count stands until the next derivation.
    std::memcpy(m_User, bytes.data(), USER_CONFIG_SIZE);
    return TRUE;
}

// The second argument is the number of readable bytes at the pointer; it may exceed the record
// size, but a smaller value is rejected.
BOOL CQlConf::SetHardwareConfig(const void* bytes, size_t available)
{
    if (bytes == nullptr)
        return FALSE;
    return SetHardwareConfig(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), available));
}

BOOL CQlConf::SetHeadConfig(const void* bytes, size_t available)
{
    if (bytes == nullptr)
        return FALSE;
    return SetHeadConfig(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), available));
}

BOOL CQlConf::SetUserConfig(const void* bytes, size_t available)
{
    if (bytes == nullptr)
        return FALSE;
    return SetUserConfig(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), available));
}

BOOL CQlConf::HasHardwareConfig() const
{
    return m_Hardware[CFG_SYNC] == RECORD_SYNC && m_Hardware[CFG_ID] == REC_HARDWARE_CONFIG;
}

BOOL CQlConf::HasHeadConfig() const { return m_Head[CFG_SYNC] == RECORD_SYNC && m_Head[CFG_ID] == REC_HEAD_CONFIG; }

namespace {

// Sums the same words that IsConfigRecord checks, so a stored record passes its own loader. It has
// to run after the last change to the record.
void StoreChecksum(uint8_t* record, size_t n)
{
    bytes::PutU16(record, n - 2, RecordChecksum(record, static_cast<int>(n / 2) - 1));
}

} // namespace

// Not const, because the fresh checksums also stay in the held records. A zero-filled record gets
// one too but still lacks its sync byte, so a loader would reject the copy.
void CQlConf::GetConfigRecords(std::span<uint8_t, HARDWARE_CONFIG_SIZE> hardware,
                               std::span<uint8_t, HEAD_CONFIG_SIZE> head, std::span<uint8_t, USER_CONFIG_SIZE> user)
{
    StoreChecksum(m_Hardware, HARDWARE_CONFIG_SIZE);
    StoreChecksum(m_Head, HEAD_CONFIG_SIZE);
    StoreChecksum(m_User, USER_CONFIG_SIZE);
    std::memcpy(hardware.data(), m_Hardware, HARDWARE_CONFIG_SIZE);
    std::memcpy(head.data(), m_Head, HEAD_CONFIG_SIZE);
    std::memcpy(user.data(), m_User, USER_CONFIG_SIZE);
}

// The pointer leads into this object: it is valid as long as the object is, and a later setter
// changes the bytes behind it without renewing the checksum.
const BYTE* CQlConf::GetHeadConfig()
{
    StoreChecksum(m_Head, HEAD_CONFIG_SIZE);
    return m_Head;
}

// ---- Default records ------------------------------------------------------------------------

void GetDefaultTransformMatrix(int type, int16_t out[9])
{
    // The bound in the parameter is not enforced by the compiler; the caller must provide room for
    // nine words.
    std::copy_n(DefaultMatrixOf(type), 9, out);
}

const Block486& GetDefaultBlock486(int type)
{
    // The reference is to a constant of static lifetime, so it may be kept.
    return type == INSTRUMENT_TYPE_PROFILER ? kBlock486Profiler : kBlock486Other;
}

// Unlike the loader, this leaves the type alone. The firmware text is empty afterwards, so the
// version reads as 0 and the functions that need a minimum version return FALSE.
void CQlConf::SetDefaultHardwareConfig(std::string_view serial)
{
    std::memset(m_Hardware, 0, sizeof m_Hardware);
    m_Hardware[CFG_SYNC] = RECORD_SYNC;
    m_Hardware[CFG_ID] = REC_HARDWARE_CONFIG;
    bytes::PutU16(m_Hardware, CFG_SIZE_WORD, hwcfg::SIZE_WORDS);
    // An empty string_view may hold a null pointer, which memcpy must not get. A serial that fills
    // the field has no terminating zero, so readers go by the field length.
    if (!serial.empty())
        std::memcpy(m_Hardware + hwcfg::SERIAL, serial.data(), std::min(serial.size(), hwcfg::SERIAL_LEN));
    bytes::PutU16(m_Hardware, hwcfg::CONFIG_WORD, hwcfg::CFG_WORD_DEFAULT);
    StoreChecksum(m_Hardware, HARDWARE_CONFIG_SIZE);
}

// The type must be set before this call because it selects the matrix. The flags of the head
// record stay zero, so HasCompass is FALSE until they are set.
void CQlConf::SetDefaultHeadConfig(std::string_view serial, int frequencyKHz, int beams)
{
    std::memset(m_Head, 0, sizeof m_Head);
    m_Head[CFG_SYNC] = RECORD_SYNC;
    m_Head[CFG_ID] = REC_HEAD_CONFIG;
    bytes::PutU16(m_Head, CFG_SIZE_WORD, headcfg::SIZE_WORDS);
    bytes::PutU16(m_Head, headcfg::FREQUENCY, static_cast<uint16_t>(frequencyKHz));
    // The field keeps its terminating zero, so a longer serial is cut to 11 characters.
    if (!serial.empty())
        std::memcpy(m_Head + headcfg::SERIAL, serial.data(), std::min(serial.size(), headcfg::SERIAL_LEN - 1));
    int16_t matrix[9];
    GetDefaultTransformMatrix(m_InstrumentType, matrix);
    for (int i = 0; i < 9; ++i)
        bytes::PutI16(m_Head, headcfg::TRANSFORM_MATRIX + 2 * static_cast<size_t>(i), matrix[i]);
    bytes::PutU16(m_Head, headcfg::BEAMS, static_cast<uint16_t>(beams));
    StoreChecksum(m_Head, HEAD_CONFIG_SIZE);
}

void CQlConf::SetDefaultUserConfig(int type, const IClock& clock)
{
    using namespace usercfg;
    m_InstrumentType = type;
    // The words ahead of the deployment name are not cleared here; they get their values from the
    // assignments below.
    std::memset(m_User + DEPLOYMENT_NAME, 0, USER_CONFIG_SIZE - DEPLOYMENT_NAME);
    m_User[CFG_SYNC] = RECORD_SYNC;
    m_User[CFG_ID] = REC_USER_CONFIG;
    PutUser(CFG_SIZE_WORD, SIZE_WORDS);

    PutUser(T1, 75);
    PutUser(T2, 35);
    PutUser(T3, 75);
    PutUser(T4, 1000);
    PutUser(T5, 512);
    PutUser(PINGS, 5);
    PutUser(AVERAGE_INTERVAL, 5);

    // The serial comes from the head record held now. If that is empty, a two-beam meter gets
    // three cells.
    const Serial head{m_Head + headcfg::SERIAL, headcfg::SERIAL_LEN};
    WORD beams = 3;
    if (type == INSTRUMENT_TYPE_TWO_BEAM_METER)
        beams = 2;
    else if (type == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        beams = 4;
    PutUser(BEAMS, beams);
    WORD cells = 1;
    // A serial with 'V' third and anything but '3' second means one cell.
    if (type == INSTRUMENT_TYPE_TWO_BEAM_METER)
        cells = (head.At(2) == 'V' && head.At(1) != '3') ? 1 : 3;
    PutUser(CELLS, cells);
    PutUser(CELL_SIZE, 1);

    PutUser(TIMING_CONTROL, 0);
    PutUser(POWER_CONTROL, 0);
    PutUser(SYSTEM11, 0);
    PutUser(SYSTEM12, 0);
    PutUser(SYSTEM13, 0);
    PutUser(COMPASS_UPDATE_RATE, 1);
    // ENU needs a heading, so without a compass the velocities stay in the instrument's own axes.
    PutUser(COORDINATE_SYSTEM, HasCompass() ? COORDINATES_ENU : COORDINATES_XYZ);
    PutUser(MEASUREMENT_INTERVAL, 5);
    StringToCharArray(m_User + DEPLOYMENT_NAME, "NONAME", DEPLOYMENT_NAME_LEN);
    PutUser(WRAP_MODE, 1);
    BcdClock start{};
    // The clock is read once, so all parts of the time belong to the same moment.
    SystemTimeToBcdClock(start, clock.Now());
    WriteBcdClock(m_User + DEPLOYMENT_TIME, start);

    // This field takes four bytes; PutUser would write just two of them.
    bytes::PutU32(m_User, DIAGNOSTICS_INTERVAL, 10800);
    // Sets bit 5 alone. IsModeFlag12 is inverted, so it starts out TRUE.
    PutUser(MODE_WORD, 0x0020);
    PutUser(SOUND_SPEED, SOUND_SPEED_WORD_1500);
    PutUser(DIAGNOSTICS_SAMPLES, 1);
    PutUser(DIAGNOSTICS_BEAMS, 1);
    PutUser(DIAGNOSTICS_PINGS, 20);
    PutUser(MODE_TEST, 0);
    PutUser(ANALOG_ADDRESSES, 0);
    PutUser(START_COMMAND, 20);
    PutUser(DEPLOYMENT_DAYS, 30);

    // The table is computed from the salinity word, so this follows the clearing.
    RebuildSoundSpeedTable();
    StringToCharArray(m_User + COMMENTS, "N/A", COMMENTS_LEN);
    SetDefaultProcessingStore();

    // These tables overwrite words that the clearing set to zero, so they have to come after it.
    switch (type) {
    case INSTRUMENT_TYPE_VELOCIMETER:
    case INSTRUMENT_TYPE_LAB_VELOCIMETER: {
        PutWords(m_User, kVelocimeterWaveWords);
        // (average interval / 512) / (2 x T4 x beams / 32768), rounded.
        const double perSample = 2.0 * UserWord(T4) * UserWord(BEAMS) / 32768.0;
        // T4, the beams and the average interval must already be stored. With three beams the
        // divisor is 2 x 1000 x 3 / 32768 = 0.183, and 5 / 512 = 0.0098 divided by it is 0.053,
        // which is stored as 0.
        PutUser(SYSTEM41, CheckedRoundToInt<uint16_t>(GuardedDiv(UserWord(AVERAGE_INTERVAL) / 512.0, perSample)));
        if (type == INSTRUMENT_TYPE_LAB_VELOCIMETER)
            PutUser(SYSTEM44, 2);
        break;
    }
    case INSTRUMENT_TYPE_WAVE_PROFILER:
        PutWords(m_User, kWaveProfilerWaveWords);
        break;
    case INSTRUMENT_TYPE_TWO_BEAM_METER:
        PutWords(m_User, kTwoBeamWaveWords);
        break;
    // The current meter, profiler and large profiler have no table, so their wave timing words
    // stay zero.
    default:
        break;
    }

    // No checksum is stored at the end, unlike in the hardware and head defaults; UserRecord shows
    // zero there until GetConfigRecords runs.
    SetBlock486(GetDefaultBlock486(type));
}

// On a loaded record this discards the listed QC and wave settings in favour of the defaults.
void CQlConf::SetDefaultProcessingStore() { PutWords(m_User, kDefaultProcessingStore); }

// ---- Instrument type ------------------------------------------------------------------------

BOOL IsSpecialWaveSerial(const void* text, size_t length)
{
    if (text == nullptr)
        return FALSE;
    const std::string s = CharArrayToString(text, length);
    // This text may stand anywhere, while the rule below looks at the start.
    if (s.find("V-Plume") != std::string::npos)
        return TRUE;
    // "N1" matches; "N" and "NA1" do not.
    return s.size() >= 2 && s[0] == 'N' && s[1] >= '0' && s[1] <= '9';
}

// Tests the platform, not the type: "XB3RPW" serials match too, although GetInstrumentType makes
// them wave profilers.
BOOL IsXb3rpInstrument(const CQlConf& conf)
{
    const auto hw = conf.HardwareRecord();
    return Serial{hw.data() + hwcfg::SERIAL, hwcfg::SERIAL_LEN}.StartsWith("XB3RP");
}

// More than a getter: it overwrites a type chosen through SetDefaultUserConfig or
// SetInstrumentTypeProfiler, and it can change the user record.
int CQlConf::GetInstrumentType()
{
    const Serial hw{m_Hardware + hwcfg::SERIAL, hwcfg::SERIAL_LEN};
    const Serial head{m_Head + headcfg::SERIAL, headcfg::SERIAL_LEN};

    // Decision list; the first rule that matches gives the type.
    auto derive = [&]() -> int {
        // Either serial is enough, and this comes before the prefix rules, so it overrides them.
        if (IsSpecialWaveSerial(hw.p, hw.len) || IsSpecialWaveSerial(head.p, head.len))
            return INSTRUMENT_TYPE_WAVE_PROFILER;
        if (hw.StartsWith("DVX"))
            return INSTRUMENT_TYPE_VELOCIMETER;
        if (hw.StartsWith("LBR") || hw.StartsWith("LBQ"))
            return INSTRUMENT_TYPE_LAB_VELOCIMETER;
        if (hw.StartsWith("QTM"))
            return INSTRUMENT_TYPE_PROFILER;
        // Several types share this hardware prefix, so the head serial decides. Each path below
        // returns, which keeps the later 'W' and 'C' head rules from applying.
        if (hw.StartsWith("MRV")) {
            if (head.StartsWith("QZQ") || head.StartsWith("QZH") || head.StartsWith("QZV") || head.StartsWith("QKV"))
                return INSTRUMENT_TYPE_PROFILER;
            const char c2 = head.At(2);
            if (c2 == 'P' || c2 == 'Z')
                return INSTRUMENT_TYPE_PROFILER;
            // Has to stay ahead of the 'E' rule: a head starting "E3K" is a current meter here but
            // would otherwise match as a two-beam meter.
            if (c2 == 'K' || c2 == 'L')
                return INSTRUMENT_TYPE_CURRENT_METER;
            if (head.At(0) == 'E' && (c2 == 'Q' || head.At(1) == '3' || c2 == 'V'))
                return INSTRUMENT_TYPE_TWO_BEAM_METER;
            if (head.At(0) == 'S')
                return INSTRUMENT_TYPE_TWO_BEAM_METER;
            return INSTRUMENT_TYPE_CURRENT_METER;
        }
        if (hw.StartsWith("SKQ"))
            return INSTRUMENT_TYPE_WAVE_PROFILER;
        // The head tells the two types with this prefix apart.
        if (hw.StartsWith("KTJ"))
            return head.At(0) == 'W' ? INSTRUMENT_TYPE_WAVE_PROFILER : INSTRUMENT_TYPE_LARGE_PROFILER;
        if (hw.StartsWith("KTZ"))
            return INSTRUMENT_TYPE_LARGE_PROFILER;
        // The longer prefix goes first, since "XB3RP" would match these serials as well.
        if (hw.StartsWith("XB3RPW"))
            return INSTRUMENT_TYPE_WAVE_PROFILER;
        if (hw.StartsWith("XB3RP"))
            return INSTRUMENT_TYPE_PROFILER;
        // Reached with an unknown or empty hardware serial; the first letter of the head is then
        // the last clue.
        if (head.At(0) == 'W')
            return INSTRUMENT_TYPE_WAVE_PROFILER;
        if (head.At(0) == 'C')
            return INSTRUMENT_TYPE_LARGE_PROFILER;
        return INSTRUMENT_TYPE_CURRENT_METER;
    };

    m_InstrumentType = derive();
    // A side effect on the user record: its stored checksum no longer fits after this.
    if (m_InstrumentType == INSTRUMENT_TYPE_TWO_BEAM_METER) {
        // "E1V" gives one cell; "E3V" and "S1V" give three.
        const bool singleCell = head.At(2) == 'V' && head.At(1) != '3' && head.At(0) != 'S';
        PutUser(usercfg::CELLS, singleCell ? 1 : 3);
    }
    return m_InstrumentType;
}

// ---- Derived values -------------------------------------------------------------------------

double CQlConf::GetBeamAngle() const
{
    // On this platform the frequency decides and the head serial is not looked at.
    if (IsXb3rpInstrument(*this)) {
        switch (HeadWord(headcfg::FREQUENCY)) {
        case 55:
        case 60:
        case 75:
        case 250:
            return 20.0;
        default:
            return 25.0;
        }
    }
    const Serial head{m_Head + headcfg::SERIAL, headcfg::SERIAL_LEN};
    // These are prefix tests, so a longer serial that begins with one of them matches too.
    for (const char* narrow : {"ZMP 0001", "ZMP 0002", "ZMP 0003", "ZMP 0004"})
        if (head.StartsWith(narrow))
            return 20.0;
    return 25.0;
}

BOOL CQlConf::IsFastSampling() const
{
    // The default user record stores 512 in T5, so a fresh configuration is not fast sampling.
    return m_InstrumentType == INSTRUMENT_TYPE_CURRENT_METER && UserWord(usercfg::T5) == 128;
}

std::string CQlConf::GetFirmwareVersionText() const
{
    return CharArrayToString(m_Hardware + hwcfg::FIRMWARE, hwcfg::FIRMWARE_LEN);
}

double CQlConf::GetFirmwareVersion() const { return ParseFirmwareVersion(GetFirmwareVersionText()); }

std::string CQlConf::GetKestalFirmwareVersionText() const
{
    return CharArrayToString(m_Hardware + hwcfg::KESTAL_FIRMWARE, hwcfg::KESTAL_FIRMWARE_LEN);
}

double CQlConf::GetKestalFirmwareVersion() const { return ParseFirmwareVersion(GetKestalFirmwareVersionText()); }

std::string CQlConf::GetFirmwareVersionString() const
{
    std::string s = GetFirmwareVersionText();
    // The order matters: HasAstOption is also TRUE for the WPC and ICE codes, so testing it first
    // would label both as AST.
    if (HasWpcOption())
        s += " WPC";
    else if (HasIceOption())
        s += " ICE";
    else if (HasAstOption())
        s += " AST";
    else if (m_InstrumentType == INSTRUMENT_TYPE_LAB_VELOCIMETER && HasPlusOption())
        s += " +";
    else if (m_InstrumentType == INSTRUMENT_TYPE_PROFILER && HasHrOption())
        s += " HR";
    return s;
}

BOOL CQlConf::HasAstOption() const
{
    // One word holds one code, so the WPC, ICE, HR and special-mode options exclude each other.
    // The XB3RP platform counts as AST whatever the word says.
    const WORD w = HwWord(hwcfg::OPTION_WORD);
    return IsXb3rpInstrument(*this) || w == OPTION_CODE_AST || w == OPTION_CODE_WPC || w == OPTION_CODE_ICE;
}

BOOL CQlConf::HasWpcOption() const { return HwWord(hwcfg::OPTION_WORD) == OPTION_CODE_WPC; }
BOOL CQlConf::HasIceOption() const { return HwWord(hwcfg::OPTION_WORD) == OPTION_CODE_ICE; }
BOOL CQlConf::HasHrOption() const { return HwWord(hwcfg::OPTION_WORD) == OPTION_CODE_HR; }
BOOL CQlConf::HasSpecialModeOption() const { return HwWord(hwcfg::OPTION_WORD) == OPTION_CODE_SPECIAL_MODE; }
// Kept in a different word, so it can occur together with an option code.
BOOL CQlConf::HasPlusOption() const { return HwWord(hwcfg::ANALOG2_A1) == OPTION_CODE_PLUS; }

BOOL CQlConf::HasFirmwareFeature() const
{
    // The hardware bit alone is not enough; the firmware must also be recent enough for the type.
    if (!((HwWord(hwcfg::CONFIG_WORD) >> hwcfg::CFG_FIRMWARE_FEATURE) & 1))
        return FALSE;
    const double version = GetFirmwareVersion();
    // Equality works with doubles here because the text "3.34" and the literal 3.34 convert to the
    // same nearest value.
    if (m_InstrumentType == INSTRUMENT_TYPE_CURRENT_METER)
        return version >= (IsHeadKindA() ? 3.34 : 3.33);
    if (m_InstrumentType == INSTRUMENT_TYPE_PROFILER)
        return version >= 3.41;
    return FALSE;
}

BOOL CQlConf::HasKestal() const
{
    // The range test relies on the numeric order of the type constants, so renumbering them
    // changes the result. The version limit is exclusive: 3.1 itself fails.
    return m_InstrumentType >= INSTRUMENT_TYPE_CURRENT_METER && m_InstrumentType <= INSTRUMENT_TYPE_WAVE_PROFILER &&
           GetFirmwareVersion() > 3.1 && ((HwWord(hwcfg::CONFIG_WORD) >> hwcfg::CFG_KESTAL) & 1);
}

uint64_t CQlConf::GetRecorderSize() const
{
    // The word counts units of 65536 bytes: 16 means 1048576. The widening comes before the
    // multiplication so that large values do not overflow.
    uint64_t size = static_cast<uint64_t>(HwWord(hwcfg::RECORDER_SIZE)) * 65536u;
    // The low part is at most 65535 x 65536, just under 2^32, so the high bits added here never
    // overlap it. Without a Kestal they are ignored.
    if (HasKestal())
        size += static_cast<uint64_t>(HwWord(hwcfg::STATUS_WORD) >> hwcfg::STATUS_RECORDER_HIGH_SHIFT) << 32;
    return size;
}

BOOL CQlConf::IsHeadKindA() const
{
    const Serial head{m_Head + headcfg::SERIAL, headcfg::SERIAL_LEN};
    // The test depends on the type, so it needs a derived or set type to mean anything.
    if (m_InstrumentType == INSTRUMENT_TYPE_CURRENT_METER)
        return head.At(2) == 'L';
    if (m_InstrumentType == INSTRUMENT_TYPE_PROFILER)
        return head.StartsWith("R4T") || head.StartsWith("R7T") || head.StartsWith("J7T");
    return FALSE;
}

BOOL CQlConf::IsLabHeadKindB() const
{
    return m_InstrumentType == INSTRUMENT_TYPE_LAB_VELOCIMETER && HeadWord(headcfg::LAB_HEAD_WORD) > 100;
}

BOOL CQlConf::IsHeadKindZ() const
{
    // The third character of the head serial, read straight from the record.
    return m_InstrumentType == INSTRUMENT_TYPE_PROFILER && m_Head[headcfg::SERIAL + 2] == 'Z';
}

// Index 6 is the seventh of the eight serial characters.
BOOL CQlConf::IsSerialFlagA() const { return m_Hardware[hwcfg::SERIAL + 6] == 'A'; }

// ---- Sound speed and salinity ---------------------------------------------------------------

double CQlConf::GetSoundSpeed() const
{
    // The result is rounded to a whole number, so a fraction given to SetSoundSpeed does not come
    // back.
    return std::round(UserWord(usercfg::SOUND_SPEED) * usercfg::SOUND_SPEED_REFERENCE / usercfg::SOUND_SPEED_SCALE);
}

void CQlConf::SetSoundSpeed(double metresPerSecond)
{
    // The inverse of GetSoundSpeed without its rounding to whole units. A negative speed is stored
    // as 0, and the table is not rebuilt because it does not depend on this word.
    PutUser(usercfg::SOUND_SPEED,
            CheckedRoundToInt<uint16_t>(metresPerSecond * usercfg::SOUND_SPEED_SCALE / usercfg::SOUND_SPEED_REFERENCE));
}

double CQlConf::GetSalinity() const { return UserWord(usercfg::SALINITY) * 0.1; }

void CQlConf::SetSalinity(double ppt)
{
    // Stored in tenths: 35.0 becomes 350. Rounding keeps a product that lands just below a whole
    // number from losing a tenth.
    PutUser(usercfg::SALINITY, CheckedRoundToInt<uint16_t>(ppt * 10.0));
    // The table holds values for one salinity, so it would be out of date without this.
    RebuildSoundSpeedTable();
}

void CQlConf::RebuildSoundSpeedTable()
{
    // Taken from the stored word, so the table matches what GetSalinity returns, not the unrounded
    // argument of SetSalinity.
    const double salinity = UserWord(usercfg::SALINITY) * 0.1;
    for (int k = 0; k < usercfg::SOUND_SPEED_TABLE_ENTRIES; ++k) {
        // Entries are half a degree apart: k = 0 is -4.0, k = 8 is 0.0 and k = 48 is 20.0.
        const double temperature = -4.0 + 0.5 * k;
        const double c = CalcSoundSpeed(salinity, temperature, 0.0);
        // The checked conversion saturates, which clamps the word to 0..65535.
        const uint16_t word =
            CheckedRoundToInt<uint16_t>(c * usercfg::SOUND_SPEED_SCALE / usercfg::SOUND_SPEED_REFERENCE);
        // Two bytes per entry: k = 8 goes to byte 16 of the table.
        PutUser(usercfg::SOUND_SPEED_TABLE + 2 * static_cast<size_t>(k), word);
    }
}
