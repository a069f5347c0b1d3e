// The XB3RP platform's "System Information" and "Deployment configuration" categories, from
// a configuration text, and from a whole file through ShowFileInfo.
#include "shell/tests/PropertiesTestSupport.h"

using namespace proptest;
using namespace testsupport;

namespace {

// Checks how the properties grid lists an XB3RP instrument's settings, by comparing its categories
// with fixed rows. One shared text is parsed into CXb3rpConfig, while a flag word in the user
// configuration decides which of the text's plans and set-ups appear. Two tests hand both straight
// to AddXb3rpConfig; the other two put them into a file image, read it with ReadHeader and call
// ShowFileInfo, which places a statistics category in front. The last test depends on its call
// order, because one grid carries expansion state from file to file.
const char* const kConfigText =
    "ID,STR=Harrow\xE9line,SN=12345\r"
    "GETHW,FW=22,FWMINOR=3,FPGA=118\r"
    "BOARDSENSGET,AV=19,NB=5,HF=1000\r"
    "GETPLAN,MICP=600,SA=35.5,MIBURST=3600,SV=0,FREQ=1000\r"
    "GETPLAN1,MICP=900,SA=0.0,MIBURST=1800,SV=1500.75,FREQ=500\r"
    "GETAVG,NC=20,CS=0.5,BD=0.1,CY=ENU,PL=-3,AI=120,VR=1.5,NPING=7,NB=5,CH=12345,MUX=1,BW=BROAD\r"
    "GETAVG1,NC=10,CS=1.0,BD=0.5,CY=XYZ,PL=0,AI=60,VR=2.5,NPING=9,NB=4,CH=1234,MUX=0,BW=NARROW\r"
    "GETBURST,NC=8,CS=0.25,BD=0.2,CY=BEAM,PL=-6,SR=8,NS=2400,VR=3.0,NPING=1,NB=5,CH=5\r"
    "GETBURST1,NC=4,CS=0.75,BD=0.3,CY=ENU,PL=-1,SR=4,NS=1024,VR=0.75,NPING=2,NB=4,CH=1234\r";

// AV=19: bits 0 (pressure), 1 (temperature) and 4 (tilt); no compass.
const Rows kSystem = {
    {"Instrument name", "Harrow\xC3\xA9line"},
    {"Serial number", "12345"},
    {"Head frequency", "1000 kHz"},
    {"Firmware version", "118.22_3"},
    {"Pressure sensor", "YES"},
    {"Compass", "NO"},
    {"Tilt sensor", "YES"},
    {"Temperature sensor", "YES"},
    {"Number of beams", "5"},
};

// SV=0 reads as MEASURED instead of a speed. The plan rows stand apart because they open the
// category for both the average and the burst set-up.
const Rows kPlan0 = {{"Sound speed", "MEASURED"}, {"Salinity", "35.5 ppt"}, {"Frequency", "1000 kHz"}};
// SV=1500.75 must show as 1500: the fraction is cut off, where rounding would give 1501.
const Rows kPlan1 = {{"Sound speed", "1500 m/s"}, {"Salinity", "0.0 ppt"}, {"Frequency", "500 kHz"}};

// NB=5 reads as four beams plus the vertical one. The measurement interval comes from the plan
// line (MICP=600), the average interval from GETAVG itself (AI=120).
const Rows kAverage0 = {
    {"Number of beams", "4 + vertical (12345)"},
    {"Blanking distance", "0.10 m"},
    {"Number of cells", "20"},
    {"Cell size", "0.50 m"},
    {"Multiplexing", "ON"},
    {"Long range mode", "ON"},
    {"Power level", "-3 dB"},
    {"Number of pings", "7"},
    {"Measurement interval", "600 sec"},
    {"Average interval", "120 sec"},
    {"Coordinate system", "ENU"},
    {"Velocity range", "1.50 m/s"},
};
// No vertical beam: the empty text leaves two blanks.
const Rows kAverage1 = {
    {"Number of beams", "4  (1234)"},
    {"Blanking distance", "0.50 m"},
    {"Number of cells", "10"},
    {"Cell size", "1.00 m"},
    {"Multiplexing", "OFF"},
    {"Long range mode", "OFF"},
    {"Power level", "0 dB"},
    {"Number of pings", "9"},
    {"Measurement interval", "900 sec"},
    {"Average interval", "60 sec"},
    {"Coordinate system", "XYZ"},
    {"Velocity range", "2.50 m/s"},
};
// Burst rows take the measurement interval from the plan's MIBURST (3600), not from MICP (600).
const Rows kBurst0 = {
    {"Number of beams", "4 + vertical (5)"},
    {"Blanking distance", "0.20 m"},
    {"Number of cells", "8"},
    {"Cell size", "0.25 m"},
    {"Power level", "-6 dB"},
    {"Number of pings", "1"},
    {"Measurement interval", "3600 sec"},
    {"Sampling rate", "8 Hz"},
    {"Number of samples", "2400"},
    {"Coordinate system", "BEAM"},
    {"Velocity range", "3.00 m/s"},
};
// Each value differs from its counterpart in kBurst0, so reading GETBURST in place of GETBURST1
// shows up.
const Rows kBurst1 = {
    {"Number of beams", "4  (1234)"},
    {"Blanking distance", "0.30 m"},
    {"Number of cells", "4"},
    {"Cell size", "0.75 m"},
    {"Power level", "-1 dB"},
    {"Number of pings", "2"},
    {"Measurement interval", "1800 sec"},
    {"Sampling rate", "4 Hz"},
    {"Number of samples", "1024"},
    {"Coordinate system", "ENU"},
    {"Velocity range", "0.75 m/s"},
};

// The order matters: the category must show the plan rows before the set-up rows.
Rows Concat(const Rows& a, const Rows& b)
{
    Rows all = a;
    all.insert(all.end(), b.begin(), b.end());
    return all;
}

ConfigSetup Xb3rpSetup(uint16_t flags)
{
    ConfigSetup setup = SetupForKind(Kind::Xb3rpProfiler);
    // The selection bits travel in the user configuration, not in the configuration text, so one
    // text serves every case.
    setup.userWords[usercfg::EXTENDED_FLAGS] = flags;
    return setup;
}

} // namespace

// Flag bit 4 picks plan 1; bit 3 or bit 5 the burst set-up instead of the average one.
TEST_F(PropertiesTest, Xb3rpPlanChosenByFlagBits)
{
    struct Case {
        uint16_t flags;
        const Rows& plan;
        const Rows& rows;
    };
    // 0x0018 sets bits 3 and 4, hence plan 1 with its burst set-up. The last two cases add bits 0
    // to 2, which must change nothing: 0x0017 is 0x0010 plus 7 and still gives plan 1 with
    // averages.
    const Case cases[] = {
        {0x0000, kPlan0, kAverage0}, {0x0010, kPlan1, kAverage1}, {0x0008, kPlan0, kBurst0},
        {0x0020, kPlan0, kBurst0},   {0x0018, kPlan1, kBurst1},   {0x0030, kPlan1, kBurst1},
        {0x0007, kPlan0, kAverage0}, {0x0017, kPlan1, kAverage1},
    };
    CXb3rpConfig x;
    x.Parse(kConfigText);
    for (const Case& k : cases) {
        const CQlConf conf = ConfOf(BuildConfigRecords(Xb3rpSetup(k.flags)), INSTRUMENT_TYPE_PROFILER);
        // A fresh grid for each case keeps the categories of the case before out of the
        // comparison.
        CPropertiesGrid grid;
        grid.AddXb3rpConfig(conf, x);
        // Asserted, not just expected, because the next lines index both categories.
        ASSERT_EQ(CaptionsOf(grid.GetItems()), (std::vector<std::string>{"System Information", "Deployment configuration"}));
        EXPECT_EQ(RowsOf(grid.GetItems()[0]), kSystem) << k.flags;
        EXPECT_EQ(RowsOf(grid.GetItems()[1]), Concat(k.plan, k.rows)) << k.flags;
    }
}

// "System Information" follows the head category's flag; the deployment is never expanded.
TEST_F(PropertiesTest, Xb3rpExpansionFollowsTheHeadFlag)
{
    CXb3rpConfig x;
    x.Parse(kConfigText);
    const CQlConf conf = ConfOf(BuildConfigRecords(Xb3rpSetup(0)), INSTRUMENT_TYPE_PROFILER);
    for (bool head : {false, true}) {
        CPropertiesGrid grid;
        grid.m_bHeadExpanded = head;
        // Set opposite to the head flag, so a category that followed the hardware flag would fail
        // in both rounds.
        grid.m_bHardwareExpanded = !head;
        grid.m_bUserSettingsExpanded = true;
        grid.AddXb3rpConfig(conf, x);
        EXPECT_EQ(grid.GetItems()[0].expanded, head);
        EXPECT_FALSE(grid.GetItems()[1].expanded);
    }
}

namespace {

CFileInfo Xb3rpFile(uint16_t flags)
{
    DataFileBuilder file(Xb3rpSetup(flags));
    file.AddStringRecord(kConfigText);
    CFileInfo info;
    info.m_Path = "/field/xb3rp/deploy.prf";
    // ASSERT_TRUE needs a function returning void, so a failed read is reported here but the test
    // goes on.
    EXPECT_TRUE(info.ReadHeader(file.Data().data(), file.Size()));
    return info;
}

} // namespace

TEST_F(PropertiesTest, Xb3rpFileReplacesTheClassicCategories)
{
    const CFileInfo info = Xb3rpFile(0x0018);
    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    EXPECT_EQ(CaptionsOf(grid.GetItems()),
              (std::vector<std::string>{"Data File Statistics", "System Information", "Deployment configuration"}));
    // The statistics category takes index 0, so both XB3RP categories sit one place later than
    // after a direct AddXb3rpConfig.
    EXPECT_EQ(RowsOf(grid.GetItems()[1]), kSystem);
    EXPECT_EQ(RowsOf(grid.GetItems()[2]), Concat(kPlan1, kBurst1));
    EXPECT_EQ(grid.GetItems()[0].children.at(4).caption, "Profile Data");
}

// The expansion of "System Information" is not recorded: after a user expands it, the next
// XB3RP file shows it collapsed, because no "Head Configuration" category was there.
TEST_F(PropertiesTest, Xb3rpSystemInformationExpansionIsLostBetweenFiles)
{
    const CFileInfo info = Xb3rpFile(0);
    CPropertiesGrid grid;
    grid.ShowFileInfo(info);
    // The path is the top-level index as text: "1" is "System Information", "0" the statistics,
    // whose expansion does survive and serves as the control.
    ASSERT_TRUE(grid.SetExpanded("1", true));
    ASSERT_TRUE(grid.SetExpanded("0", true));
    grid.ShowFileInfo(info);
    EXPECT_FALSE(grid.GetItems()[1].expanded);
    EXPECT_TRUE(grid.GetItems()[0].expanded);
    EXPECT_FALSE(grid.m_bHeadExpanded);

    // After a classic file with an expanded head category it opens expanded.
    DataFileBuilder classic(SetupForKind(Kind::Profiler));
    CFileInfo other;
    other.m_Path = "/field/other.prf";
    ASSERT_TRUE(other.ReadHeader(classic.Data().data(), classic.Size()));
    grid.ShowFileInfo(other);
    const PropertyItem* head = grid.FindItem("Head Configuration");
    ASSERT_NE(head, nullptr);
    // The pointer's distance from the first item gives the index that SetExpanded takes as its
    // path.
    ASSERT_TRUE(grid.SetExpanded(std::to_string(head - grid.GetItems().data()), true));
    grid.ShowFileInfo(info);
    EXPECT_TRUE(grid.GetItems()[1].expanded);
}
