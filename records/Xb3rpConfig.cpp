/*
 * Turns the text replies into settings and answers beam questions from them. Parse cuts the text
 * into lines, ParseLine picks a line kind by prefix and hands each comma-separated field to a key
 * table, a matrix reader or the beam reader, and the tables store the converted value through
 * member pointers. The selected beam number is the one piece of state carried from line to line,
 * and it lives only for one Parse call. The beam queries work on the stored counts and beam lists,
 * so they are meaningful after Parse. GetStringRecordText stands apart and reads a binary record.
 */
#include "records/Xb3rpConfig.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/TextTrim.h"

#include <charconv>
#include <cstddef>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

namespace {

std::string_view SkipLeadingSpace(std::string_view s)
{
    // The all-blank case needs its own result, because substr throws when its start is npos.
    const size_t first = s.find_first_not_of(kWhiteSpace);
    return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    // substr shortens to what is there, so a string shorter than the prefix compares unequal
    // instead of throwing. The comparison is case-sensitive.
    return s.substr(0, prefix.size()) == prefix;
}

// Leading white space, an optional sign and decimal digits, like atoi; anything else reads
// as 0, and values beyond int32 saturate.
int32_t ReadInt(std::string_view v)
{
    v = SkipLeadingSpace(v);
    bool negative = false;
    // Just one sign is taken: in "+-5" the minus is then the first non-digit, and the result is 0.
    if (!v.empty() && (v[0] == '+' || v[0] == '-')) {
        negative = v[0] == '-';
        v.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // Stopping just past 2^32 keeps the next multiplication far from the int64 limit however
        // many digits follow, and the value is already outside int32 for both signs.
        if (value > int64_t{1} << 32)
            break; // saturates below either way
    }
    return SaturateCast<int32_t>(negative ? -value : value);
}

// A decimal real number after optional white space, like atof with '.' as the decimal point
// whatever the locale; no number, or one that is not finite, reads as 0.
double ReadReal(std::string_view v)
{
    v = SkipLeadingSpace(v);
    // std::from_chars accepts a minus but no plus, so the plus is removed here. "+-1" has to be
    // refused by hand, since what remains would otherwise read as -1.
    if (!v.empty() && v[0] == '+') {
        v.remove_prefix(1);
        if (!v.empty() && v[0] == '-')
            return 0.0;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), value);
    (void)end;
    // from_chars stops at the first character that does not fit, so "0.5abc" gives 0.5. It also
    // accepts "inf" and "nan", which the finite test turns into 0.
    if (ec != std::errc() || !std::isfinite(value))
        return 0.0;
    return value;
}

bool ReadFlag(std::string_view v)
{
    // Only the integer 1 sets a flag: "1" and " 1" are true, while "0", "2" and "ON" are false.
    return ReadInt(v) == 1;
}

std::string ReadText(std::string_view v)
{
    return std::string(v.substr(0, kXb3rpMaxText));
}

bool Contains(std::string_view s, std::string_view part)
{
    return s.find(part) != std::string_view::npos;
}

// ---- key tables -------------------------------------------------------------------------

// How a value is stored beyond its member's type.
enum class Conv {
    Plain,     // atoi, atof, flag (== 1) or text by the member's type
    Times1000, // integer x 1000
    Coord,     // "ENU" -> COORD_ENU, "XYZ" -> COORD_XYZ, else COORD_BEAM
    Broad,     // true when the value contains "BROAD"
};

// For targets a member pointer cannot name, such as one element of an array. It is a plain
// function pointer, so the lambdas in the tables must not capture.
template <class Rec>
using Setter = void (*)(Rec&, std::string_view);

// The alternative held selects the reader in ApplyRule; a new member type needs a branch there as
// well.
template <class Rec>
using Member = std::variant<int32_t Rec::*, double Rec::*, bool Rec::*, std::string Rec::*, Setter<Rec>>;

// The key includes its "=", which keeps "VR=" from matching a "VR5=" field. As no key is then the
// beginning of a different one, the order of rules within a table does not matter.
template <class Rec>
struct KeyRule {
    std::string_view key;
    Member<Rec> member;
    Conv conv = Conv::Plain;
};

template <class Rec>
void ApplyRule(const KeyRule<Rec>& rule, Rec& rec, std::string_view value)
{
    if (auto* m = std::get_if<int32_t Rec::*>(&rule.member)) {
        switch (rule.conv) {
        case Conv::Times1000:
            // Multiplied in 64 bits and then clamped: 3000000 gives 3000000000, which is stored as
            // 2147483647.
            rec.*(*m) = SaturateCast<int32_t>(int64_t{ReadInt(value)} * 1000);
            break;
        case Conv::Coord:
            rec.*(*m) = Contains(value, "ENU") ? COORD_ENU : Contains(value, "XYZ") ? COORD_XYZ : COORD_BEAM;
            break;
        default:
            rec.*(*m) = ReadInt(value);
            break;
        }
    } else if (auto* d = std::get_if<double Rec::*>(&rule.member)) {
        rec.*(*d) = ReadReal(value);
    } else if (auto* b = std::get_if<bool Rec::*>(&rule.member)) {
        rec.*(*b) = rule.conv == Conv::Broad ? Contains(value, "BROAD") : ReadFlag(value);
    } else if (auto* s = std::get_if<std::string Rec::*>(&rule.member)) {
        rec.*(*s) = ReadText(value);
    } else if (auto* f = std::get_if<Setter<Rec>>(&rule.member)) {
        (*f)(rec, value);
    }
}

// Applies the first rule whose key begins the field; false when none does.
template <class Rec, size_t N>
bool ApplyField(const KeyRule<Rec> (&rules)[N], Rec& rec, std::string_view field)
{
    for (const auto& rule : rules) {
        if (StartsWith(field, rule.key)) {
            // The value is everything after the key, up to the comma that ended the field.
            ApplyRule(rule, rec, field.substr(rule.key.size()));
            return true;
        }
    }
    return false;
}

using S = Xb3rpSettings;

const KeyRule<S> kIdKeys[] = {
    {"STR=", &S::m_STR},
    {"SN=", &S::m_SN},
};

const KeyRule<S> kHwKeys[] = {
    {"FW=", &S::m_FW},
    {"FWMINOR=", &S::m_FWMINOR},
    {"FPGA=", &S::m_FPGA},
};

// Example for "AV=": 21 is binary 10101, so bits 4, 2 and 0 are set and m_AV becomes true, true,
// false, true. Bit 3 is ignored.
const KeyRule<S> kBoardSensKeys[] = {
    {"AV=", Setter<S>([](S& s, std::string_view v) {
         // Bits 4, 2, 1 and 0 of the sensor word.
         const auto bits = static_cast<uint32_t>(ReadInt(v));
         s.m_AV[0] = (bits & 0x10) != 0;
         s.m_AV[1] = (bits & 0x04) != 0;
         s.m_AV[2] = (bits & 0x02) != 0;
         s.m_AV[3] = (bits & 0x01) != 0;
     })},
    {"NB=", &S::m_NB},
    {"HF=", &S::m_HF, Conv::Times1000},
};

const KeyRule<S> kSeasonKeys[] = {
    {"EN=", Setter<S>([](S& s, std::string_view v) { s.m_Season[0] = ReadFlag(v); })},
    {"EN2=", Setter<S>([](S& s, std::string_view v) { s.m_Season[1] = ReadFlag(v); })},
    {"EN3=", Setter<S>([](S& s, std::string_view v) { s.m_Season[2] = ReadFlag(v); })},
};

const KeyRule<S> kAlternateKeys[] = {
    {"EN=", &S::m_AltEN},
    {"PLAN=", &S::m_AltPLAN},
    {"IDLE=", &S::m_AltIDLE},
    {"PLAN1=", &S::m_AltPLAN1},
    {"IDLE1=", &S::m_AltIDLE1},
};

const KeyRule<S> kUserKeys[] = {
    {"POFF=", &S::m_POFF},
    {"DECL=", &S::m_DECL},
};

using P = Xb3rpPlan;
// "MIAVG=" and "MICP=" share a member, as do "AVG=" and "CP="; if both occur, the later field
// wins.
const KeyRule<P> kPlanKeys[] = {
    {"MIAVG=", &P::m_MIAVG},
    {"MICP=", &P::m_MIAVG},
    {"AVG=", &P::m_AVG},
    {"CP=", &P::m_AVG},
    {"SA=", &P::m_SA},
    {"BURST=", &P::m_BURST},
    {"MIBURST=", &P::m_MIBURST},
    {"SV=", &P::m_SV},
    {"FN=", &P::m_FN},
    {"SO=", &P::m_SO},
    {"FREQ=", &P::m_FREQ, Conv::Times1000},
};

using A = Xb3rpAvgPlan;
const KeyRule<A> kAvgKeys[] = {
    {"NC=", &A::m_NC},
    {"CS=", &A::m_CS},
    {"BD=", &A::m_BD},
    {"CY=", &A::m_CY, Conv::Coord},
    {"PL=", &A::m_PL},
    {"AI=", &A::m_AI},
    {"VP=", &A::m_VP},
    {"VR=", &A::m_VR},
    {"NPING=", &A::m_NPING},
    {"NB=", &A::m_NB},
    {"CH=", &A::m_CH},
    {"MUX=", &A::m_MUX},
    {"BW=", &A::m_BW, Conv::Broad},
    {"ALTI=", &A::m_ALTI},
    {"BT=", &A::m_BT},
    {"ICE=", &A::m_ICE},
};

using B = Xb3rpBurstPlan;
const KeyRule<B> kBurstKeys[] = {
    {"NC=", &B::m_NC},
    {"CS=", &B::m_CS},
    {"BD=", &B::m_BD},
    {"CY=", &B::m_CY, Conv::Coord},
    {"PL=", &B::m_PL},
    {"SR=", &B::m_SR},
    {"NS=", &B::m_NS},
    {"VP=", &B::m_VP},
    {"VR=", &B::m_VR},
    {"VR5=", &B::m_VR5},
    {"NPING=", &B::m_NPING},
    {"NB=", &B::m_NB},
    {"CH=", &B::m_CH},
    {"ALTI=", &B::m_ALTI},
    {"BT=", &B::m_BT},
    {"HR=", &B::m_HR},
    {"HR5=", &B::m_HR5},
};

using H = Xb3rpBurstHrPlan;
const KeyRule<H> kBurstHrKeys[] = {
    {"NC=", &H::m_NC},
    {"CS=", &H::m_CS},
    {"BD=", &H::m_BD},
    {"PL=", &H::m_PL},
    {"PROC=", &H::m_PROC},
    {"LAG=", &H::m_LAG},
    {"LAG5=", &H::m_LAG5},
    {"SCORR=", &H::m_SCORR},
};

// ---- line kinds -------------------------------------------------------------------------

enum class LineKind { Id, Hw, BoardSens, Season, Alternate, Plan, Avg, XfAvg, BurstHr, Burst, XfBurst, User, BeamCfgList };

// Tested in this order; the first prefix that begins the line decides. Kinds with a second
// set name the prefix of their set-1 line.
struct LineRule {
    std::string_view prefix;
    LineKind kind;
    std::string_view set1Prefix;
};

// GETBURSTHR must stay before GETBURST, which also begins its lines and would claim them. The
// prefixes without a comma match the lines of both sets, and set1Prefix then tells them apart.
constexpr LineRule kLineRules[] = {
    {"ID,", LineKind::Id, {}},
    {"GETHW,", LineKind::Hw, {}},
    {"BOARDSENSGET,", LineKind::BoardSens, {}},
    {"GETSEASON1,", LineKind::Season, {}},
    {"GETALTERNATE,", LineKind::Alternate, {}},
    {"GETPLAN", LineKind::Plan, "GETPLAN1,"},
    {"GETAVG", LineKind::Avg, "GETAVG1,"},
    {"GETXFAVG", LineKind::XfAvg, "GETXFAVG1,"},
    {"GETBURSTHR", LineKind::BurstHr, "GETBURSTHR1,"},
    {"GETBURST", LineKind::Burst, "GETBURST1,"},
    {"GETXFBURST", LineKind::XfBurst, "GETXFBURST1,"},
    {"GETUSER,", LineKind::User, {}},
    {"BEAMCFGLIST,", LineKind::BeamCfgList, {}},
};

// "Mrc=" with row and column digits 1 to 4: the matrix element [r - 1][c - 1].
bool ApplyMatrixField(double (&matrix)[4][4], std::string_view field)
{
    // The length is tested first so that the indexing below stays inside the field. "M12=0.5"
    // writes 0.5 to matrix[0][1].
    if (field.size() < 4 || field[0] != 'M' || field[3] != '=')
        return false;
    const char r = field[1];
    const char c = field[2];
    if (r < '1' || r > '4' || c < '1' || c > '4')
        return false;
    matrix[r - '1'][c - '1'] = ReadReal(field.substr(4));
    return true;
}

// "BEAM=" selects the beam that later "THETA=" and "PHI=" fields write, across lines;
// 0 means none is selected (before the first "BEAM=" or after one below 1), and then the
// angles are ignored.
void ApplyBeamField(Xb3rpSettings& s, int& beam, std::string_view field)
{
    if (StartsWith(field, "BEAM=")) {
        const int32_t n = ReadInt(field.substr(5));
        // Numbers above 5 are held at 5, so beam - 1 stays within the five elements of m_BeamCfg:
        // "BEAM=7" selects beam 5.
        beam = n < 1 ? 0 : (n > 4 ? 5 : n);
    } else if (StartsWith(field, "THETA=")) {
        if (beam > 0)
            s.m_BeamCfg[beam - 1].m_THETA = ReadReal(field.substr(6));
    } else if (StartsWith(field, "PHI=")) {
        if (beam > 0)
            s.m_BeamCfg[beam - 1].m_PHI = ReadReal(field.substr(4));
    }
}

// Calls fn for empty fields too: "A,,B" gives "A", "" and "B". An empty field matches no key.
// Fields are not trimmed, so a blank between the comma and the key prevents a match.
template <class Fn>
void ForEachField(std::string_view line, Fn fn)
{
    while (true) {
        const size_t comma = line.find(',');
        fn(line.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        line.remove_prefix(comma + 1);
    }
}

void ParseLine(Xb3rpSettings& s, int& beam, std::string_view line)
{
    const LineRule* rule = nullptr;
    for (const auto& r : kLineRules) {
        if (StartsWith(line, r.prefix)) {
            rule = &r;
            break;
        }
    }
    if (!rule)
        return;
    // "GETAVG1,NC=20" gives set 1 and "GETAVG,NC=20" set 0. Kinds without a second set do not use
    // the number.
    const int set = !rule->set1Prefix.empty() && StartsWith(line, rule->set1Prefix) ? 1 : 0;

    // The command name itself passes through as the first field and is dropped because it matches
    // no key.
    ForEachField(line, [&](std::string_view field) {
        switch (rule->kind) {
        case LineKind::Id: ApplyField(kIdKeys, s, field); break;
        case LineKind::Hw: ApplyField(kHwKeys, s, field); break;
        case LineKind::BoardSens: ApplyField(kBoardSensKeys, s, field); break;
        case LineKind::Season: ApplyField(kSeasonKeys, s, field); break;
        case LineKind::Alternate: ApplyField(kAlternateKeys, s, field); break;
        case LineKind::User: ApplyField(kUserKeys, s, field); break;
        case LineKind::Plan: ApplyField(kPlanKeys, s.m_Plan[set], field); break;
        case LineKind::Avg: ApplyField(kAvgKeys, s.m_Avg[set], field); break;
        case LineKind::Burst: ApplyField(kBurstKeys, s.m_Burst[set], field); break;
        case LineKind::BurstHr: ApplyField(kBurstHrKeys, s.m_BurstHr[set], field); break;
        case LineKind::XfAvg: ApplyMatrixField(s.m_XfAvg[set], field); break;
        case LineKind::XfBurst: ApplyMatrixField(s.m_XfBurst[set], field); break;
        case LineKind::BeamCfgList: ApplyBeamField(s, beam, field); break;
        }
    });
}

// Beams of a set-up: its own count, or the board's when it has none.
int32_t PlanBeams(int32_t planBeams, int32_t boardBeams)
{
    return planBeams != 0 ? planBeams : boardBeams;
}

// With fewer than four beams the list is not consulted. With no list (0), exactly five beams imply
// the vertical one; otherwise the digit 5 must occur in the list, so 1235 says yes and 1234 no.
bool UsesVerticalBeam(int32_t beams, int32_t beamList)
{
    if (beams < 4)
        return false;
    if (beamList == 0)
        return beams == 5;
    return std::to_string(beamList).find('5') != std::string::npos;
}

// Beams left after taking out the vertical one, held to 1 to 4. Four beams with list 1235 give 3;
// five beams with list 1234 have no vertical one and give 4; a count of 0 gives 1.
int SlantBeams(int32_t beams, bool vertical)
{
    int64_t b = int64_t{beams} - (vertical ? 1 : 0);
    if (b > 4)
        return 4;
    if (b < 2)
        return 1;
    return static_cast<int>(b);
}

// Guards the indexing of the two-element set-up arrays in the public queries.
bool IsSetIndex(int n)
{
    return n == 0 || n == 1;
}

} // namespace

BOOL CXb3rpConfig::Parse(const std::string& text)
{
    // Starts at "none selected" for each call, so a beam chosen in an earlier text cannot receive
    // angles from this one.
    int beam = 0;
    std::string_view rest(text);
    while (!rest.empty()) {
        // CR and LF each end a line, so a CR LF pair yields an extra empty line, which matches no
        // rule. Trimming lets indented lines still match their prefix.
        const size_t end = rest.find_first_of("\r\n");
        ParseLine(*this, beam, TrimWhiteSpace(rest.substr(0, end)));
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return TRUE;
}

bool CXb3rpConfig::HasAvgVerticalBeam(int n) const
{
    if (!IsSetIndex(n))
        return false;
    // The set-up's m_NB comes first and the board's m_NB is the fallback. GetAvgSlantBeamCount
    // uses the same choice, which keeps the two answers consistent.
    return UsesVerticalBeam(PlanBeams(m_Avg[n].m_NB, m_NB), m_Avg[n].m_CH);
}

bool CXb3rpConfig::HasBurstVerticalBeam(int n) const
{
    if (!IsSetIndex(n))
        return false;
    return UsesVerticalBeam(PlanBeams(m_Burst[n].m_NB, m_NB), m_Burst[n].m_CH);
}

int CXb3rpConfig::GetAvgSlantBeamCount(int n) const
{
    if (!IsSetIndex(n))
        return 1;
    return SlantBeams(PlanBeams(m_Avg[n].m_NB, m_NB), HasAvgVerticalBeam(n));
}

int CXb3rpConfig::GetBurstSlantBeamCount(int n) const
{
    if (!IsSetIndex(n))
        return 1;
    return SlantBeams(PlanBeams(m_Burst[n].m_NB, m_NB), HasBurstVerticalBeam(n));
}

BOOL GetStringRecordText(std::string& out, std::span<const BYTE> record)
{
    // Must come first: it makes the id and length reads below valid and keeps the subtraction in
    // the length test from wrapping below zero.
    if (record.size() < kStringRecordTextOffset)
        return FALSE;
    const BYTE stringId = record[kStringRecordIdOffset];
    if (stringId != 0x10 && stringId != 0x11 && stringId != 0x12)
        return FALSE;
    const size_t length = bytes::U16(record.data(), kStringRecordLengthOffset);
    // A 15-byte record has room for 4 text bytes, so length 4 passes and 5 fails. Length 0 is
    // accepted and gives an empty text.
    if (length > record.size() - kStringRecordTextOffset)
        return FALSE;
    const auto first = record.begin() + kStringRecordTextOffset;
    const std::string text(first, first + static_cast<std::ptrdiff_t>(length));
    // Without a zero byte find returns npos and substr keeps the whole text. out is assigned only
    // here, after every test has passed.
    out = std::string(TrimWhiteSpace(std::string_view(text).substr(0, text.find('\0'))));
    return TRUE;
}
