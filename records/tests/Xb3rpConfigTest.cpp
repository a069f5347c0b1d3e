/*
 * Checks how configuration text becomes settings, how beam questions are answered from those
 * settings, and how the text is taken out of a binary string record. The parse tests compare a
 * parsed configuration with a default one edited by hand, so a stray write shows up as well as a
 * missing one. The beam tests mostly fill the members directly, which keeps them apart from the
 * parser. The last test runs the whole path: record bytes to text, text to members, members to
 * beam answers.
 */
#include "records/Xb3rpConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using S = Xb3rpSettings;

// Views the configuration as its settings part, so that == compares two Xb3rpSettings and a failed
// case needs no list of members to check.
const Xb3rpSettings& Settings(const CXb3rpConfig& c)
{
    return c;
}

// Each case parses its text into a fresh configuration and expects exactly the changes
// its edit makes to the all-zero settings: every other member must stay zero.
struct ParseCase {
    const char* name;
    // Null stands for an ID line built at run time from kLongName.
    const char* text;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*edit)(S&);
};

// 80 characters, well over the 63 that the name case expects to be kept.
const std::string kLongName(80, 'N');

// One text may hold several lines, separated by \r. Values that must be ignored are mostly
// non-zero, because a wrongly stored 0 would look the same as no write.
const ParseCase kParseCases[] = {
    {"average set-up 0", "GETAVG,NC=20,CS=0.5,CY=ENU,NB=4,CH=0",
     [](S& s) {
         s.m_Avg[0].m_NC = 20;
         s.m_Avg[0].m_CS = 0.5;
         // COORD_ENU is also the initial value: the case with XYZ_ENU below expects no change at
         // all. This line therefore documents the result rather than proving a write.
         s.m_Avg[0].m_CY = COORD_ENU;
         s.m_Avg[0].m_NB = 4;
     }},
    {"average set-up 1 single field", "GETAVG1,NC=10", [](S& s) { s.m_Avg[1].m_NC = 10; }},
    {"average all keys",
     "GETAVG,NC=1,CS=2.5,BD=0.1,CY=XYZ,PL=-3,AI=600,VP=0.25,VR=1.5,NPING=7,NB=5,CH=1235,MUX=1,BW=BROAD,ALTI=1,BT=1,ICE=1",
     [](S& s) {
         auto& a = s.m_Avg[0];
         a.m_NC = 1, a.m_CS = 2.5, a.m_BD = 0.1, a.m_CY = COORD_XYZ, a.m_PL = -3, a.m_AI = 600;
         a.m_VP = 0.25, a.m_VR = 1.5, a.m_NPING = 7, a.m_NB = 5, a.m_CH = 1235;
         // BW is a word in the text but a flag here: BROAD gives true, while NARROW in the next
         // case leaves it false.
         a.m_MUX = a.m_BW = a.m_ALTI = a.m_BT = a.m_ICE = true;
     }},
    {"coordinates BEAM and flag values other than 1", "GETAVG1,CY=BEAM,MUX=2,BW=NARROW,BT=0",
     [](S& s) { s.m_Avg[1].m_CY = COORD_BEAM; }},
    {"ENU wins over XYZ", "GETAVG,CY=XYZ_ENU", [](S&) {}},
    {"plan with MIAVG and AVG", "GETPLAN,MIAVG=600,AVG=1",
     [](S& s) {
         s.m_Plan[0].m_MIAVG = 600;
         s.m_Plan[0].m_AVG = true;
     }},
    {"plan with MICP and CP", "GETPLAN,MICP=600,CP=1",
     [](S& s) {
         // MICP and CP land in the same members as MIAVG and AVG in the case before.
         s.m_Plan[0].m_MIAVG = 600;
         s.m_Plan[0].m_AVG = true;
     }},
    {"plan 1 all keys", "GETPLAN1,SA=35.5,BURST=1,MIBURST=3600,SV=1500.25,FN=deploy01.xb3rp,SO=1,FREQ=1000",
     [](S& s) {
         auto& p = s.m_Plan[1];
         p.m_SA = 35.5, p.m_BURST = true, p.m_MIBURST = 3600, p.m_SV = 1500.25;
         // FREQ is stored multiplied by 1000, so 1000 becomes 1000000.
         p.m_FN = "deploy01.xb3rp", p.m_SO = true, p.m_FREQ = 1000000;
     }},
    {"board sensors", "BOARDSENSGET,AV=21,NB=5,HF=1000",
     [](S& s) {
         // 21 is 16 + 4 + 1, yet entries 0, 1 and 3 are set: an entry's index is not simply its
         // bit number.
         s.m_AV[0] = s.m_AV[1] = s.m_AV[3] = true;
         s.m_NB = 5;
         // HF is scaled by 1000 too. In the next case 9999999 would give 9999999000, which does
         // not fit 32 bits, so the result must stop at INT32_MAX instead of wrapping.
         s.m_HF = 1000000;
     }},
    {"head frequency saturates", "BOARDSENSGET,HF=9999999", [](S& s) { s.m_HF = INT32_MAX; }},
    {"identification", "ID,STR=Harrowline,SN=100123",
     [](S& s) {
         s.m_STR = "Harrowline";
         s.m_SN = 100123;
     }},
    {"name longer than 63 keeps 63", nullptr, [](S& s) { s.m_STR = std::string(63, 'N'); }},
    {"hardware", "GETHW,FW=2201,FWMINOR=3,FPGA=118",
     [](S& s) {
         s.m_FW = 2201;
         s.m_FWMINOR = 3;
         s.m_FPGA = 118;
     }},
    {"season", "GETSEASON1,EN=1,EN2=0,EN3=1",
     [](S& s) {
         // EN is entry 0 and EN3 is entry 2; the plain key counts as the first.
         s.m_Season[0] = true;
         s.m_Season[2] = true;
     }},
    {"alternate", "GETALTERNATE,EN=1,PLAN=2,IDLE=3,PLAN1=4,IDLE1=5",
     [](S& s) {
         s.m_AltEN = true;
         s.m_AltPLAN = 2, s.m_AltIDLE = 3, s.m_AltPLAN1 = 4, s.m_AltIDLE1 = 5;
     }},
    {"user offsets", "GETUSER,POFF=0.25,DECL=-3.5",
     [](S& s) {
         s.m_POFF = 0.25;
         s.m_DECL = -3.5;
     }},
    {"burst", "GETBURST,NC=8,CY=ENU,SR=8,NS=2400,VR5=0.75,HR=1,HR5=2",
     [](S& s) {
         auto& b = s.m_Burst[0];
         // HR5=2 changes nothing, in contrast to HR=1 which sets its flag.
         b.m_NC = 8, b.m_SR = 8, b.m_NS = 2400, b.m_VR5 = 0.75, b.m_HR = true;
     }},
    {"burst 1 beam list", "GETBURST1,NB=5,CH=5,CY=XYZ",
     [](S& s) {
         s.m_Burst[1].m_NB = 5, s.m_Burst[1].m_CH = 5, s.m_Burst[1].m_CY = COORD_XYZ;
     }},
    {"high-resolution burst is not the burst", "GETBURSTHR,NC=7,CS=0.02,PROC=1,LAG=0.1,LAG5=0.2,SCORR=3",
     [](S& s) {
         // GETBURST is a prefix of GETBURSTHR, so matching by prefix alone would put NC=7 into
         // m_Burst as well.
         auto& h = s.m_BurstHr[0];
         h.m_NC = 7, h.m_CS = 0.02, h.m_PROC = 1, h.m_LAG = 0.1, h.m_LAG5 = 0.2, h.m_SCORR = 3;
     }},
    {"high-resolution burst 1", "GETBURSTHR1,PL=-20", [](S& s) { s.m_BurstHr[1].m_PL = -20; }},
    {"matrices: digits 1 to 4 only",
     "GETXFAVG,ROWS=4,COLS=4,M11=1.5,M44=-2,M15=9,M05=9,M1=9,M111=9,M1a=9,X11=9",
     [](S& s) {
         // The digits are row and column counted from 1, so M11 is [0][0] and M44 is [3][3]. The
         // other keys have a digit out of range, a wrong length or a wrong letter, and must not
         // index the array.
         s.m_XfAvg[0][0][0] = 1.5;
         s.m_XfAvg[0][3][3] = -2;
     }},
    {"matrix sets", "GETXFAVG1,M23=0.25\rGETXFBURST,M12=3\rGETXFBURST1,M34=4\rGETAVG,M11=9",
     [](S& s) {
         s.m_XfAvg[1][1][2] = 0.25;
         s.m_XfBurst[0][0][1] = 3;
         // M11 on the final GETAVG line must reach no matrix, since matrix keys count only on the
         // GETXF lines.
         s.m_XfBurst[1][2][3] = 4;
     }},
    {"beam 5", "BEAMCFGLIST,BEAM=5,THETA=1.5,PHI=90",
     [](S& s) { s.m_BeamCfg[4] = {1.5, 90}; }},
    {"beam above 5 is beam 5", "BEAMCFGLIST,BEAM=7,THETA=2,PHI=3", [](S& s) { s.m_BeamCfg[4] = {2, 3}; }},
    {"beams 1 to 4", "BEAMCFGLIST,BEAM=1,THETA=25,PHI=0,BEAM=4,THETA=25,PHI=270",
     [](S& s) {
         // Keys apply in the order they stand: each BEAM redirects the THETA and PHI after it, so
         // one line can fill several beams.
         s.m_BeamCfg[0] = {25, 0};
         s.m_BeamCfg[3] = {25, 270};
     }},
    {"beam selection carries to later lines", "BEAMCFGLIST,BEAM=2\rBEAMCFGLIST,THETA=25,PHI=45",
     [](S& s) { s.m_BeamCfg[1] = {25, 45}; }},
    {"negative, zero or no beam writes nothing",
     "BEAMCFGLIST,THETA=1,PHI=2\rBEAMCFGLIST,BEAM=-3,THETA=25,PHI=90\rBEAMCFGLIST,BEAM=0,THETA=5\r"
     "BEAMCFGLIST,BEAM=-2147483648,PHI=7",
     [](S&) {}},
    {"a bad beam ends the previous selection", "BEAMCFGLIST,BEAM=3,THETA=1,BEAM=-1,THETA=9",
     [](S& s) { s.m_BeamCfg[2].m_THETA = 1; }},
    {"ignored lines",
     "GETINST,NC=5\rGETCOMPASSCAL,M11=2\rBEAMIMPLIST,BEAM=1,THETA=3\rgetavg,NC=5\rXGETAVG,NC=5\rGETUSER POFF=1",
     [](S&) {}},
    {"set index needs the 1 and the comma", "GETAVG2,NC=5\rGETAVG1NC=6\rGETPLAN11,MIAVG=7",
     [](S& s) {
         // GETAVG2 falls back to set 0. GETAVG1NC=6 has no comma after the 1 and stores nothing,
         // so the 5 survives; GETPLAN11 is likewise set 0, not set 1.
         s.m_Avg[0].m_NC = 5;
         s.m_Plan[0].m_MIAVG = 7;
     }},
    {"fields are not trimmed, values read like atoi/atof",
     "GETAVG, NC=5,CS=  2.5x,VR=.5,VP=+1.25,BD=1e-2,PL= -7z,AI=abc,NPING=99999999999,CH=--1",
     [](S& s) {
         auto& a = s.m_Avg[0];
         // NC stays 0 because its key has a leading space. AI=abc and CH=--1 read as 0, and NPING
         // is clamped to the largest 32-bit value.
         a.m_CS = 2.5, a.m_VR = 0.5, a.m_VP = 1.25, a.m_BD = 0.01, a.m_PL = -7, a.m_NPING = INT32_MAX;
     }},
    {"reals that are not finite read as 0", "GETAVG,CS=nan,VR=inf,VP=1e999,BD=+-1", [](S&) {}},
    {"flags are exactly 1", "GETAVG,MUX= 1,ALTI=1.9,BT=01,ICE=11",
     [](S& s) {
         // The text is read as an integer first: " 1", "1.9" and "01" all give 1, but "11" gives
         // 11 and leaves ICE false.
         s.m_Avg[0].m_MUX = true;
         s.m_Avg[0].m_ALTI = true;
         s.m_Avg[0].m_BT = true;
     }},
    {"line white space and empty lines", "\r\n  \t GETAVG,NC=3 \t\r\n\r\n\n  GETAVG1,NC=4  ",
     [](S& s) {
         s.m_Avg[0].m_NC = 3;
         s.m_Avg[1].m_NC = 4;
     }},
    {"empty text", "", [](S&) {}},
};

TEST(Xb3rpConfigParse, LinesToMembers)
{
    for (const auto& c : kParseCases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.text ? c.text : "ID,STR=" + kLongName;
        CXb3rpConfig config;
        // TRUE is expected even for empty text and for lines that are all ignored.
        EXPECT_EQ(config.Parse(text), TRUE);
        S expected;
        c.edit(expected);
        EXPECT_TRUE(Settings(config) == expected);
    }
}

TEST(Xb3rpConfigParse, LineEndsParseTheSame)
{
    // The last two lines depend on each other: PHI reaches beam 2 only if the selection outlives
    // the line end.
    const std::vector<std::string> lines = {
        "ID,STR=Harrowline,SN=7", "GETAVG,NC=20,CS=0.5", "GETAVG1,NC=10", "BEAMCFGLIST,BEAM=2",
        "BEAMCFGLIST,THETA=25,PHI=45",
    };
    const char* ends[] = {"\r", "\n", "\r\n", "\n\r"};
    CXb3rpConfig reference;
    std::string joined;
    for (const auto& l : lines)
        joined += l + "\r\n";
    reference.Parse(joined);
    // Without these two checks, a parser that stored nothing would pass, since equal empty
    // settings compare equal.
    ASSERT_EQ(reference.m_Avg[1].m_NC, 10);
    ASSERT_EQ(reference.m_BeamCfg[1].m_PHI, 45);
    for (const char* end : ends) {
        std::string text;
        for (const auto& l : lines)
            text += l + end;
        // PrintToString escapes the line ends, which would otherwise be invisible in the failure
        // message.
        SCOPED_TRACE(testing::PrintToString(text));
        CXb3rpConfig config;
        config.Parse(text);
        EXPECT_TRUE(Settings(config) == Settings(reference));
    }
}

TEST(Xb3rpConfigParse, SecondParseOverwritesOnlyTheKeysItFinds)
{
    CXb3rpConfig config;
    config.Parse("GETAVG,NC=20,CS=0.5\rID,STR=First,SN=1");
    config.Parse("GETAVG,NC=30\rID,STR=Second");
    EXPECT_EQ(config.m_Avg[0].m_NC, 30);
    // CS and SN are absent from the second text and must keep their first values, so Parse does
    // not reset the settings.
    EXPECT_EQ(config.m_Avg[0].m_CS, 0.5);
    EXPECT_EQ(config.m_STR, "Second");
    EXPECT_EQ(config.m_SN, 1);
}

TEST(Xb3rpConfigParse, TextWithZeroBytesAndHighBytesIsSafe)
{
    CXb3rpConfig config;
    const char text[] = "GETAVG,NC=5\0,CS=1\r\xFF\xFE,\x80=";
    // The explicit length keeps the embedded zero byte, and the - 1 drops only the literal's own
    // terminator.
    config.Parse(std::string(text, sizeof text - 1));
    EXPECT_EQ(config.m_Avg[0].m_NC, 5);
    // CS stands after the zero byte, so that byte ends the value 5 but not the line.
    EXPECT_EQ(config.m_Avg[0].m_CS, 1.0);
}

// ---- beam questions ---------------------------------------------------------------------

TEST(Xb3rpConfigBeams, VerticalBeamAndSlantBeams)
{
    struct Case {
        int32_t planBeams, boardBeams, beamList;
        bool vertical;
        int slant;
    };
    // The slant count stays within 1 to 4. For 4 beams with list 1235 the digit 5 makes one beam
    // vertical, leaving 3; for 6 beams and no list none is vertical and the count is capped at 4.
    const Case cases[] = {
        {5, 0, 0, true, 4},
        {0, 4, 1234, false, 4},
        {5, 0, 5, true, 4},
        {3, 0, 0, false, 3},
        {3, 0, 5, false, 3},       // below 4 beams the list does not count
        {0, 5, 0, true, 4},        // the board's beams when the plan has none
        {4, 5, 0, false, 4},       // the plan's own beams win
        {4, 0, 1235, true, 3},
        {5, 0, 1234, false, 4},
        {6, 0, 0, false, 4},
        {2, 0, 0, false, 2},
        {1, 0, 0, false, 1},
        {0, 0, 0, false, 1},
        {-4, 0, 5, false, 1},
        {INT32_MAX, 0, -15, true, 4}, // digits of a negative list
        {INT32_MIN, 0, 0, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.planBeams << " beams, board " << c.boardBeams << ", list " << c.beamList);
        for (int n = 0; n < 2; ++n) {
            // A fresh configuration for each set leaves the other set at zero, so reading the
            // wrong index gives a different answer in most cases.
            CXb3rpConfig config;
            config.m_NB = c.boardBeams;
            config.m_Avg[n].m_NB = c.planBeams;
            config.m_Avg[n].m_CH = c.beamList;
            config.m_Burst[n].m_NB = c.planBeams;
            config.m_Burst[n].m_CH = c.beamList;
            EXPECT_EQ(config.HasAvgVerticalBeam(n), c.vertical);
            EXPECT_EQ(config.GetAvgSlantBeamCount(n), c.slant);
            EXPECT_EQ(config.HasBurstVerticalBeam(n), c.vertical);
            EXPECT_EQ(config.GetBurstSlantBeamCount(n), c.slant);
        }
    }
}

TEST(Xb3rpConfigBeams, AverageAndBurstAndSetsAreSeparate)
{
    CXb3rpConfig config;
    config.Parse("BOARDSENSGET,NB=4\rGETAVG,NB=5,CH=0\rGETBURST1,NB=5,CH=12345");
    EXPECT_TRUE(config.HasAvgVerticalBeam(0));
    // Average set 1 has no beam count of its own and falls back to the board's 4, which means no
    // vertical beam.
    EXPECT_FALSE(config.HasAvgVerticalBeam(1));
    EXPECT_FALSE(config.HasBurstVerticalBeam(0));
    EXPECT_TRUE(config.HasBurstVerticalBeam(1));
    EXPECT_EQ(config.GetBurstSlantBeamCount(1), 4);
}

TEST(Xb3rpConfigBeams, OtherSetIndicesAreRefused)
{
    CXb3rpConfig config;
    // With 5 board beams, an index that slipped through to the fallback would answer true and 4,
    // not false and 1.
    config.m_NB = 5;
    for (int n : {-1, 2, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(config.HasAvgVerticalBeam(n));
        EXPECT_FALSE(config.HasBurstVerticalBeam(n));
        EXPECT_EQ(config.GetAvgSlantBeamCount(n), 1);
        EXPECT_EQ(config.GetBurstSlantBeamCount(n), 1);
    }
}

// ---- string record ----------------------------------------------------------------------

std::vector<BYTE> StringRecord(BYTE stringId, const std::string& text, size_t declaredLength, size_t tail = 0)
{
    // The filler is a printable letter, so reading past the declared length into the tail would
    // visibly change the text.
    std::vector<BYTE> r(11 + text.size() + tail, 'Z');
    std::fill(r.begin(), r.begin() + 11, 0);
    r[0] = 0xA5;
    // The length is stored low byte first and is independent of the real text size, which lets a
    // case declare too much or too little.
    r[4] = static_cast<BYTE>(declaredLength & 0xFF);
    r[5] = static_cast<BYTE>(declaredLength >> 8);
    r[10] = stringId;
    std::copy(text.begin(), text.end(), r.begin() + 11);
    return r;
}

TEST(GetStringRecordText, IdsLengthsAndTerminators)
{
    const std::string cfg = "GETAVG,NC=20\r\nGETAVG1,NC=10";
    struct Case {
        const char* name;
        std::vector<BYTE> record;
        BOOL ok;
        std::string text;
    };
    // The bounds are tested one byte off: 7 characters declared as 8 fail, and so does a record of
    // 10 bytes, one short of the 11-byte header. A declared length of 0 still succeeds with empty
    // text.
    const Case cases[] = {
        {"id 0x10", StringRecord(0x10, cfg, cfg.size()), TRUE, cfg},
        {"id 0x11", StringRecord(0x11, cfg, cfg.size()), TRUE, cfg},
        {"id 0x12", StringRecord(0x12, cfg, cfg.size()), TRUE, cfg},
        {"id 0x13", StringRecord(0x13, cfg, cfg.size()), FALSE, ""},
        {"id 0x0F", StringRecord(0x0F, cfg, cfg.size()), FALSE, ""},
        {"unterminated text bounded by its length", StringRecord(0x10, "ID,SN=1", 7, 40), TRUE, "ID,SN=1"},
        {"zero byte ends the text", StringRecord(0x10, std::string("ID,SN=1\0GARBAGE", 15), 15), TRUE, "ID,SN=1"},
        {"white space trimmed", StringRecord(0x10, " \r\n\tID,SN=1\r\n \t", 15), TRUE, "ID,SN=1"},
        {"empty text", StringRecord(0x10, "", 0), TRUE, ""},
        {"length beyond the record", StringRecord(0x10, "ID,SN=1", 8), FALSE, ""},
        {"length 0xFFFF in a short record", StringRecord(0x10, "ID", 0xFFFF), FALSE, ""},
        {"record shorter than its header", std::vector<BYTE>(10, 0x10), FALSE, ""},
        {"no bytes", {}, FALSE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker value shows that a refused record leaves the output string untouched.
        std::string out = "unchanged";
        EXPECT_EQ(GetStringRecordText(out, c.record), c.ok);
        EXPECT_EQ(out, c.ok ? c.text : "unchanged");
    }
}

TEST(GetStringRecordText, FeedsTheParser)
{
    const std::string cfg = "BOARDSENSGET,AV=21,NB=5,HF=1000\r\nGETAVG,NC=20\r\n";
    std::string text;
    // The terminating zero is counted in the declared length here, and must not reach the parser
    // as part of the text.
    ASSERT_EQ(GetStringRecordText(text, StringRecord(0x10, cfg + '\0', cfg.size() + 1)), TRUE);
    CXb3rpConfig config;
    config.Parse(text);
    EXPECT_EQ(config.m_HF, 1000000);
    EXPECT_EQ(config.m_Avg[0].m_NC, 20);
    // GETAVG gives no NB, so the answer comes from the board's 5 beams: one vertical and 4
    // slanted.
    EXPECT_TRUE(config.HasAvgVerticalBeam(0));
    EXPECT_EQ(config.GetAvgSlantBeamCount(0), 4);
}

} // namespace
