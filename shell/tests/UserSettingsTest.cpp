// The "User Settings" category from hand-set deployment settings: every row per instrument
// type, with values worked out by hand. The beam angle is 60 degrees, so vertical distances
// are half of those along the beam.
#include "shell/tests/PropertiesTestSupport.h"

#include "platform/OleDateTime.h"

using namespace proptest;
using namespace testsupport;

namespace {

// Configuration records with the words the common rows read from the records themselves.
CQlConf CommonConf(int type)
{
    // The records supply what the rows read from the configuration itself and not from CConfig.
    // Both sources have to agree on the instrument type, so the type is a parameter here and in
    // Settings.
    ConfigSetup setup;
    setup.instrumentType = type;
    setup.hardwareSerial = "TST 0001";
    setup.headSerial = "HTS 0001";
    // Shown as "1.23 Beta45": the first digit, the next two, and the last two as the beta number.
    setup.userWords[usercfg::SOFTWARE_VERSION] = 12345;
    setup.userWords[usercfg::START_COMMAND] = 15;
    // Bit 0 turns the "CRC download" row on. CommonRowVariants uses 0x2, with that bit clear, and
    // gets OFF.
    setup.userWords[usercfg::EXTENDED_FLAGS] = 0x3;
    // The interval takes two words, and the keys advance by 2 from one word to the next. The low
    // word comes first: 7200 + 0 * 65536 = 7200 seconds. Both the diagnostics and the wave
    // interval rows show this value.
    setup.userWords[usercfg::DIAGNOSTICS_INTERVAL] = 7200;
    setup.userWords[usercfg::DIAGNOSTICS_INTERVAL + 2] = 0;
    setup.userWords[usercfg::WAVE_SAMPLES] = 2048;
    CQlConf conf = ConfOf(BuildConfigRecords(setup), type);
    conf.SetDeploymentName("SITE1");
    // A single Latin-1 byte for the accented letter. The expected row holds the two UTF-8 bytes C3
    // A9, so the text must be converted on its way to the grid.
    conf.SetComments("Caf\xE9 pier");
    conf.SetDeploymentTime(COleDateTime(2024, 3, 5, 14, 7, 9));
    return conf;
}

// Settings every type's common rows read, of a head with 60-degree beams.
CConfig Settings(int type, bool highResolution = false)
{
    CConfig c = BareModel(type, 1000000.0, highResolution);
    c.m_BeamAngle = 60.0;
    c.m_ModeFlag8 = 1;     // power output
    c.m_AnalogInput1 = 1;
    c.m_AnalogInput2 = 2;
    // The codes run downwards: 0 is HIGH, 1 HIGH-, 2 LOW+ and 3 LOW. The Z-cell and stage power
    // rows use the same texts.
    c.m_PowerLevel = 1;
    c.m_CoordinateSystem = 0;
    c.m_ModeFlag0 = 1;     // fixed sound speed
    // The row reads "1502 m/s", so the fraction is dropped here, unlike the distances, which are
    // rounded.
    c.m_SoundSpeed = 1502.7;
    // Shown because the sound speed is fixed; with a measured sound speed the salinity row reads
    // N/A.
    c.m_Salinity = 35.0;
    c.m_ReceiveRange = 245.5; // cm: rounded half away from zero to 246
    c.m_Beams = 3;
    c.m_PingsWord = 120;
    c.m_WrapMode = 1;
    return c;
}

// The common rows for the settings above, from "Powerlevel" on.
const Rows kCommonTail = {
    {"Powerlevel", "HIGH-"},
    {"Coordinate system", "ENU"},
    {"Sound speed", "1502 m/s"},
    {"Salinity", "35.0 ppt"},
    {"Distance between pings", "2.46 m"},
    {"#Beams", "3"},
    {"#Pings per burst", "120"},
    {"Software version", "1.23 Beta45"},
    {"Deployment name", "SITE1"},
    {"Wrap mode", "ON"},
    {"Deployment time", "03/05/24 14:07:09"},
    {"Comments", "Caf\xC3\xA9 pier"},
    {"Start command", "15"},
    {"CRC download", "ON"},
};

// The same analog input codes read differently elsewhere: 1 is STANDARD here, SLOW for the
// velocimeter and PROFILE in high resolution, while 2 is WAVE, FAST and NONE. That is why those
// two build their own rows instead of using this table.
const Rows kCommonHead = {
    {"Power output", "ENABLED"},
    {"Analog input 1", "STANDARD"},
    {"Analog input 2", "WAVE"},
};

// Keeps the order of the parts. The expected rows are compared as a whole, so a row in the wrong
// place fails just as a missing one does.
Rows Concat(std::initializer_list<Rows> parts)
{
    Rows all;
    for (const Rows& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Runs the grid for one type and returns its rows, checking on the way that exactly one category
// was added and that it starts collapsed. The checks are EXPECT because ASSERT cannot be used in a
// function that returns a value; at(0) throws if the grid is empty.
Rows UserRows(int type, const CConfig& c, const CQlConf& conf)
{
    CPropertiesGrid grid;
    // The type must be set before AddUserSettings, which chooses the rows by it.
    grid.m_nInstrumentType = type;
    grid.AddUserSettings(c, conf);
    EXPECT_EQ(grid.GetItems().size(), 1u);
    EXPECT_EQ(grid.GetItems().at(0).caption, "User Settings");
    EXPECT_TRUE(grid.GetItems().at(0).category);
    EXPECT_FALSE(grid.GetItems().at(0).expanded);
    return RowsOf(grid.GetItems().at(0));
}

class UserSettings : public PropertiesTest {};

} // namespace

// The distances here run along the beam: a blanking of 37 cm is shown as 0.37 m, without the
// halving the profilers apply for the 60-degree beams.
TEST_F(UserSettings, CurrentMeter)
{
    CConfig c = Settings(INSTRUMENT_TYPE_CURRENT_METER);
    c.m_MeasurementInterval = 900;
    c.m_AverageInterval = 60;
    c.m_MeasurementLoad = 25;
    c.m_PulseLength = 44.6; // cm, rounded to 45
    c.m_Blanking = 37.0;    // cm, not rounded
    c.m_CompassUpdateRate = 2;
    c.m_DiagnosticsEnabled = 1;
    c.m_DiagnosticsSamples = 30;
    // For this type the value is shown as "Diag - Cell number"; the large profiler shows the same
    // field as "Diag - #Beams".
    c.m_DiagnosticsBeams = 4;
    c.m_DiagnosticsPings = 16;
    CQlConf conf = CommonConf(INSTRUMENT_TYPE_CURRENT_METER);
    const Rows expected = Concat({{
                                      {"Measurement interval", "900 sec"},
                                      {"Sampling rate", "NORMAL"},
                                      {"Average interval", "60 sec"},
                                      {"Measurement load", "25 %"},
                                      {"Transmit pulse length", "0.45 m"},
                                      {"Blanking distance", "0.37 m"},
                                      {"Compass update rate", "2 sec"},
                                      {"Diagnostics measurements", "ENABLED"},
                                      {"Diag - Interval", "7200 sec"},
                                      {"Diag - #Samples", "30"},
                                      {"Diag - Cell number", "4"},
                                      {"Diag - #Pings", "16"},
                                  },
                                  kCommonHead, kCommonTail});
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_CURRENT_METER, c, conf), expected);

    // T5 = 128 is the current meter's fast sampling.
    conf.SetT5(128);
    // A fresh grid, so that item 0 is the category made from the changed record.
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_CURRENT_METER;
    grid.AddUserSettings(c, conf);
    EXPECT_EQ(ValueOf(grid.GetItems()[0], "Sampling rate"), "4 Hz");
}

TEST_F(UserSettings, VelocimeterContinuousAndBurst)
{
    CConfig c = Settings(INSTRUMENT_TYPE_VELOCIMETER);
    c.m_AverageInterval = 128; // 512 / 128 = 4 Hz
    // Code 0 gives the 7.00 m/s range; a code without a range, such as 9 in the next test, reads
    // N/A.
    c.m_VelocityRangeCode = 0;
    c.m_MeasurementInterval = 1800;
    // This count does not decide between continuous and burst sampling: the first check below
    // still expects CONTINUOUS, because the record in conf holds no burst samples.
    c.m_BurstSamples = 4096;
    c.m_SamplingVolumePosition = 5.03; // cm: 503 hundredths, 50.3 mm
    c.m_MeasurementLoad = 40;
    c.m_PulseLength = 0.75; // cm: 7.5 mm
    c.m_CellLength = 11.6;  // cm: 12 cm
    c.m_AnalogOutputEnabled = 1;
    c.m_AnalogInput1 = 2;
    c.m_AnalogInput2 = 1;
    c.m_ModeFlag8 = 0;
    CQlConf conf = CommonConf(INSTRUMENT_TYPE_VELOCIMETER);

    // The velocimeter lists its analog inputs before the power output and with its own texts, so
    // kCommonHead is not used. The last two rows depend on switches in conf and are replaced by
    // index further down.
    const Rows velocimeterRest = {
        {"Sampling volume", "50.3 mm"},
        {"Measurement load", "40 %"},
        {"Transmit length", "7.5 mm"},
        {"Receive length", "0.12 m"},
        {"Analog output", "ENABLED"},
        {"Analog input 1", "FAST"},
        {"Analog input 2", "SLOW"},
        {"Power output", "DISABLED"},
        {"Output format", "DORVEX"},
        {"Velocity scaling", "1 mm"},
    };
    // Without pings per burst: the velocimeter leaves that row out.
    Rows tail = kCommonTail;
    // Filtered out of a copy of the common rows, so that a change to the shared table reaches this
    // test too.
    std::erase_if(tail, [](const auto& r) { return r.first == "#Pings per burst"; });

    // No burst samples in the record: continuous sampling and no samples row.
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_VELOCIMETER, c, conf),
              Concat({{{"Sampling rate", "4 Hz"},
                       {"Nominal velocity range", "\xC2\xB1 7.00 m/s"},
                       {"Burst interval", "CONTINUOUS"}},
                      velocimeterRest, tail}));

    // With a burst count in the record, the interval row shows the 1800 seconds already set in c,
    // and the samples row appears after it.
    conf.SetBurstSamples(4096);
    conf.SetAdvOutputFormat(1);
    conf.SetFineVelocityScaling(1);
    Rows rest = velocimeterRest;
    // Index 8 is "Output format" and 9 is "Velocity scaling"; adding a row before them in
    // velocimeterRest shifts both.
    rest[8].second = "ADV";
    rest[9].second = "0.1 mm";
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_VELOCIMETER, c, conf),
              Concat({{{"Sampling rate", "4 Hz"},
                       {"Nominal velocity range", "\xC2\xB1 7.00 m/s"},
                       {"Burst interval", "1800 sec"},
                       {"Samples per burst", "4096"}},
                      rest, tail}));
}

TEST_F(UserSettings, VelocimeterSamplingRateWithoutAverageInterval)
{
    CConfig c = Settings(INSTRUMENT_TYPE_VELOCIMETER);
    CQlConf conf = CommonConf(INSTRUMENT_TYPE_VELOCIMETER);
    // The rate is 512 divided by the average interval in whole numbers: 512 / 5 gives 102, and 512
    // / 513 gives 0. An interval of 0 would divide by zero and reads N/A instead.
    const std::pair<int, const char*> cases[] = {{0, "N/A"}, {1, "512 Hz"}, {5, "102 Hz"}, {512, "1 Hz"}, {513, "0 Hz"}};
    for (const auto& [average, text] : cases) {
        c.m_AverageInterval = static_cast<uint16_t>(average);
        CPropertiesGrid grid;
        grid.m_nInstrumentType = INSTRUMENT_TYPE_VELOCIMETER;
        grid.AddUserSettings(c, conf);
        EXPECT_EQ(ValueOf(grid.GetItems()[0], "Sampling rate"), text) << average;
    }
    c.m_VelocityRangeCode = 9;
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_VELOCIMETER;
    grid.AddUserSettings(c, conf);
    EXPECT_EQ(ValueOf(grid.GetItems()[0], "Nominal velocity range"), "N/A");
}

namespace {

// Settings for the high-resolution rows, which the three profiler types share. Several values are
// there to be ignored or to be chosen between, so that a row reading the wrong field shows a
// different number.
CConfig HighResolutionSettings(int type)
{
    CConfig c = Settings(type, true);
    c.m_MeasurementInterval = 300;
    c.m_CellSize = 0.58; // vertical 0.29 m
    // The orientation picks one of the next three values: index 0 is the distance to the bottom,
    // index 1 the distance to the surface, and m_HrMaxVelocity is used for deep water.
    c.m_HrProfileRange[0] = 3.456;
    c.m_HrProfileRange[1] = 2.5;
    c.m_HrMaxVelocity = 0.25;
    c.m_HrLag = 0.5;     // vertical 0.25 m
    c.m_ProfileExtent = 1.2;
    c.m_HorizontalVelocityRange = 1.75;
    c.m_BeamVelocityRange = 0.5;
    c.m_Cells = 30;
    c.m_AverageInterval = 120;
    c.m_Blanking = 10.0; // cm along the beam: 5 cm vertical
    // This is the "Measurement load" row in high resolution; the 99 on the next line would show if
    // the normal field were read.
    c.m_DisplayLoad = 40;
    c.m_MeasurementLoad = 99; // not shown in high resolution
    c.m_BurstMode = 1;
    c.m_BurstSamples = 512;
    c.m_SamplingRateCode = 3; // 8 Hz
    c.m_AnalogInput1 = 1;
    c.m_AnalogInput2 = 2;
    return c;
}

} // namespace

TEST_F(UserSettings, HighResolutionProfilersInThreeOrientations)
{
    struct Case {
        int orientation;
        Rows rows;
    };
    // m_HrLagMode selects the orientation, and with it the label and the source of the second row.
    // 3.456 is rounded to 3.46 m.
    const Case cases[] = {
        {0, {{"Orientation", "DOWNLOOKING"}, {"Distance to bottom", "3.46 m"}}},
        {1, {{"Orientation", "UPLOOKING SHALLOW WATER"}, {"Distance to surface", "2.50 m"}}},
        {2, {{"Orientation", "UPLOOKING DEEP WATER"}, {"Requested vel.range", "0.25 m/s"}}},
    };
    // Vertical distances are halved: a lag of 0.5 m becomes 0.25 m and a blanking of 10 cm becomes
    // 0.05 m. The profile range is shown as stored.
    const Rows after = {
        {"Pulse distance", "0.25 m"},
        {"Profile range", "1.20 m"},
        {"Horiz. vel. range", "1.75 m/s"},
        {"Vert. vel. range", "0.50 m/s"},
        {"Number of cells", "30"},
        {"Average interval", "120 sec"},
        {"Blanking distance", "0.05 m"},
        {"Measurement load", "40 %"},
        {"Reduced power first ping", "OFF"},
        {"Samples per burst", "512"},
        {"Sampling rate (Hz)", "8"},
        {"Analog input #1", "PROFILE"},
        {"Analog input #2", "NONE"},
        {"Power output", "ENABLED"},
    };
    // Nine combinations with the same expected rows per orientation: in high resolution the wave
    // and diagnostics rows of the single types do not appear.
    for (int type : {INSTRUMENT_TYPE_PROFILER, INSTRUMENT_TYPE_WAVE_PROFILER, INSTRUMENT_TYPE_LARGE_PROFILER}) {
        for (const Case& k : cases) {
            CConfig c = HighResolutionSettings(type);
            c.m_HrLagMode = k.orientation;
            // The common table's power output and analog input rows are left out.
            const Rows expected = Concat({{{"Measurement interval", "300 sec"}, {"Cell size", "29 cm"}}, k.rows, after, kCommonTail});
            EXPECT_EQ(UserRows(type, c, CommonConf(type)), expected) << type << " " << k.orientation;
        }
    }
}

TEST_F(UserSettings, ReducedPowerFirstPingShowsItsSwitch)
{
    // Off from the configuration records (no word carries it); on when a setting sets it.
    struct Case {
        uint32_t value;
        const char* shown;
    };
    // The last value has the top bit alone set. It reads ON as well, so the switch must be tested
    // against zero, not as a positive signed number or through a narrower type.
    for (const Case k : {Case{0, "OFF"}, Case{1, "ON"}, Case{0x80000000u, "ON"}}) {
        CConfig c = HighResolutionSettings(INSTRUMENT_TYPE_PROFILER);
        c.m_ReducedPowerFirstPing = k.value;
        CPropertiesGrid grid;
        grid.m_nInstrumentType = INSTRUMENT_TYPE_PROFILER;
        grid.AddUserSettings(c, CommonConf(INSTRUMENT_TYPE_PROFILER));
        EXPECT_EQ(ValueOf(grid.GetItems()[0], "Reduced power first ping"), k.shown) << k.value;
    }
    // A CConfig that nobody has filled in starts with the switch off.
    EXPECT_EQ(CConfig().m_ReducedPowerFirstPing, 0u);
}

TEST_F(UserSettings, HighResolutionWithoutBurstSampling)
{
    // The burst sample count of 512 and rate code 3 are still set; with the burst mode off both
    // rows read N/A all the same.
    CConfig c = HighResolutionSettings(INSTRUMENT_TYPE_PROFILER);
    c.m_BurstMode = 0;
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_PROFILER;
    grid.AddUserSettings(c, CommonConf(INSTRUMENT_TYPE_PROFILER));
    EXPECT_EQ(ValueOf(grid.GetItems()[0], "Samples per burst"), "N/A");
    EXPECT_EQ(ValueOf(grid.GetItems()[0], "Sampling rate (Hz)"), "N/A");
}

namespace {

// One set of values for the normal-resolution profilers and the two-beam meter. Diagnostics, waves
// and the altitude flag are all on, so a type that leaves out one of these groups does so by its
// type and not because the group is switched off.
CConfig ProfilerSettings(int type)
{
    CConfig c = Settings(type);
    c.m_MeasurementInterval = 1200;
    c.m_Cells = 40;
    c.m_CellSize = 0.58;  // vertical 0.29 m: "29 cm"
    c.m_AverageInterval = 90;
    c.m_MeasurementLoad = 35;
    c.m_PulseLength = 50.5; // rounded half away to 51 cm
    c.m_Blanking = 64.0;    // 0.64 m, vertical 0.32, nearest 0.05 step 0.30
    c.m_ZCellEnabled = 0;
    // The Z-cell sizes are not turned into vertical distances: 0.57 m is shown as 57 cm, while
    // m_CellSize of 0.58 m is halved to 29 cm.
    c.m_ZCellSize = 0.57;   // 57 cm
    c.m_ZCellBlanking = 40.4;
    c.m_ZCellPowerLevel = 2;
    c.m_CompassUpdateRate = 4;
    c.m_DiagnosticsEnabled = 1;
    // The large profiler and the two-beam meter show this as "Diag - Average interval" in seconds,
    // the current meter as a number of samples.
    c.m_DiagnosticsSamples = 60;
    c.m_DiagnosticsBeams = 3;
    c.m_DiagnosticsPings = 25;
    c.m_AltProfileFlag = 1;
    c.m_WaveEnabled = 1;
    c.m_WaveDataKind = 1;
    c.m_WaveCellSize = 0.757; // 75.7 cm rounded to 76: 0.76 m
    c.m_WaveCellMode = 0;
    c.m_WaveCellPosition = 212.5; // cm, rounded to 213
    c.m_AstOption = 0;
    c.m_AstWindowStart = 8.25;
    c.m_AstWindowSize = 3.5;
    // Shown as "Wave - AST find first peak".
    c.m_AstEnabled = 1;
    c.m_AstQualityThreshold = 120;
    c.m_SuvMode = 0;
    return c;
}

// First rows of the three profiler types in normal resolution. The blanking is halved and then put
// on a 0.05 m grid: 64 cm, 32 cm, 0.30 m.
const Rows kProfilerHead = {
    {"Profile interval", "1200 sec"},
    {"#Cells", "40"},
    {"Cell size", "29 cm"},
    {"Average interval", "90 sec"},
    {"Measurement load", "35 %"},
    {"Transmit pulse length", "0.51 m"},
    {"Blanking distance", "0.30 m"},
};

} // namespace

// Switching the Z-cell on puts its three rows between the profiler head and the compass row, and
// leaves the others as they were. The diagnostics are on in the settings, but this type has no
// rows for them.
TEST_F(UserSettings, ProfilerWithAndWithoutZCell)
{
    CConfig c = ProfilerSettings(INSTRUMENT_TYPE_PROFILER);
    // The wave interval and sample count come from the configuration records, the other values
    // from CConfig. "Distance measurements" follows m_AltProfileFlag.
    const Rows waves = {
        {"Compass update rate", "4 sec"},
        {"Distance measurements", "ENABLED"},
        {"Wave measurements", "ENABLED"},
        {"Wave - Interval", "7200 sec"},
        {"Wave - #Samples", "2048"},
        {"Wave - Sampling rate", "2 Hz"},
        {"Wave - Cell size", "0.76 m"},
    };
    const CQlConf conf = CommonConf(INSTRUMENT_TYPE_PROFILER);
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_PROFILER, c, conf), Concat({kProfilerHead, waves, kCommonHead, kCommonTail}));

    c.m_ZCellEnabled = 1;
    const Rows zcell = {
        {"Z-cell - Cell size", "57 cm"},
        {"Z-cell - Blanking distance", "0.40 m"},
        {"Z-cell - Powerlevel", "LOW+"},
    };
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_PROFILER, c, conf), Concat({kProfilerHead, zcell, waves, kCommonHead, kCommonTail}));
}

// Blanking on the 0.05 m vertical grid, values clear of the ties.
TEST_F(UserSettings, BlankingOnTheVerticalGrid)
{
    // Worked through: 72 cm is 36 cm vertical and goes to 0.35, 78 is 39 and goes to 0.40, 204 is
    // 102 and goes to 1.00. A tie would be 65 cm, whose 32.5 cm lies midway between two grid
    // steps, where the result would hang on floating-point detail.
    const std::pair<double, const char*> cases[] = {
        {64.0, "0.30 m"}, {72.0, "0.35 m"}, {78.0, "0.40 m"}, {10.0, "0.05 m"}, {0.0, "0.00 m"}, {204.0, "1.00 m"},
    };
    for (int type : {INSTRUMENT_TYPE_PROFILER, INSTRUMENT_TYPE_TWO_BEAM_METER}) {
        for (const auto& [cm, text] : cases) {
            CConfig c = ProfilerSettings(type);
            c.m_Blanking = cm;
            CPropertiesGrid grid;
            grid.m_nInstrumentType = type;
            grid.AddUserSettings(c, CommonConf(type));
            EXPECT_EQ(ValueOf(grid.GetItems()[0], "Blanking distance"), text) << type << " " << cm;
        }
    }
}

TEST_F(UserSettings, WaveSamplingRateByCodeAndHead)
{
    struct Case {
        int code;
        double head;
        const char* text;
    };
    // Code 1 gives 2 Hz and code 2 gives 0.75 Hz, even where the head would suggest otherwise.
    // Codes 0 and 3 go by the head frequency: below 410000 Hz it is 0.75 Hz, from 410000 on 1 Hz,
    // as the pair 409999 and 410000 shows.
    const Case cases[] = {
        {2, 1000000.0, "0.75 Hz"}, {1, 400000.0, "2 Hz"}, {0, 400000.0, "0.75 Hz"},
        {0, 409999.0, "0.75 Hz"},  {0, 410000.0, "1 Hz"}, {3, 1000000.0, "1 Hz"},
    };
    for (const Case& k : cases) {
        CConfig c = ProfilerSettings(INSTRUMENT_TYPE_PROFILER);
        c.m_WaveDataKind = k.code;
        c.m_HeadFrequency = k.head;
        CPropertiesGrid grid;
        grid.m_nInstrumentType = INSTRUMENT_TYPE_PROFILER;
        grid.AddUserSettings(c, CommonConf(INSTRUMENT_TYPE_PROFILER));
        EXPECT_EQ(ValueOf(grid.GetItems()[0], "Wave - Sampling rate"), k.text) << k.code << " " << k.head;
    }
}

TEST_F(UserSettings, WaveProfilerByWaveCellModeAndAstOption)
{
    struct Case {
        int cellMode;
        int ast;
        Rows rows; // after "Wave - Sampling rate"
    };
    // Cell mode 0 shows the cell size, followed by the AST rows if the AST option is on and by the
    // cell position if not. Mode 1 with AST leaves just the SUV row, and mode 2 without AST adds
    // nothing. The position of 212.5 cm is rounded to 213 and shown as 2.13 m.
    const Case cases[] = {
        {0, 1,
         {{"Wave - Cell size", "0.76 m"},
          {"Wave - AST windows start", "8.25 m"},
          {"Wave - AST windows size", "3.50"},
          {"Wave - AST find first peak", "ENABLED"},
          {"Wave - AST quality threshold", "120"},
          {"Wave - AST SUV mode", "DISABLED"}}},
        {0, 0, {{"Wave - Cell size", "0.76 m"}, {"Wave - Cell position", "2.13 m"}}},
        {1, 1, {{"Wave - AST SUV mode", "DISABLED"}}},
        {2, 0, {}},
    };
    // Unlike the plain profiler, this type has no "Distance measurements" row, although the flag
    // for it is set.
    const Rows waves = {
        {"Compass update rate", "4 sec"},
        {"Wave measurements", "ENABLED"},
        {"Wave - Interval", "7200 sec"},
        {"Wave - #Samples", "2048"},
        {"Wave - Sampling rate", "2 Hz"},
    };
    for (const Case& k : cases) {
        CConfig c = ProfilerSettings(INSTRUMENT_TYPE_WAVE_PROFILER);
        c.m_WaveCellMode = k.cellMode;
        c.m_AstOption = k.ast;
        EXPECT_EQ(UserRows(INSTRUMENT_TYPE_WAVE_PROFILER, c, CommonConf(INSTRUMENT_TYPE_WAVE_PROFILER)),
                  Concat({kProfilerHead, waves, k.rows, kCommonHead, kCommonTail}))
            << k.cellMode << " " << k.ast;
    }
    // The SUV switch reads on when set.
    CConfig c = ProfilerSettings(INSTRUMENT_TYPE_WAVE_PROFILER);
    // Mode 1 with AST is the shortest combination that still has the SUV row.
    c.m_WaveCellMode = 1;
    c.m_AstOption = 1;
    c.m_SuvMode = 1;
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_WAVE_PROFILER;
    grid.AddUserSettings(c, CommonConf(INSTRUMENT_TYPE_WAVE_PROFILER));
    EXPECT_EQ(ValueOf(grid.GetItems()[0], "Wave - AST SUV mode"), "ENABLED");
}

TEST_F(UserSettings, LargeProfilerDiagnostics)
{
    CConfig c = ProfilerSettings(INSTRUMENT_TYPE_LARGE_PROFILER);
    // The wave switch is on in the settings, but this type shows diagnostics in place of waves.
    // The interval comes from the configuration records and the 60 seconds from
    // m_DiagnosticsSamples.
    const Rows diagnostics = {
        {"Compass update rate", "4 sec"},
        {"Diagnostics measurements", "ENABLED"},
        {"Diag - Interval", "7200 sec"},
        {"Diag - Average interval", "60 sec"},
        {"Diag - #Beams", "3"},
        {"Diag - #Pings", "25"},
    };
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_LARGE_PROFILER, c, CommonConf(INSTRUMENT_TYPE_LARGE_PROFILER)),
              Concat({kProfilerHead, diagnostics, kCommonHead, kCommonTail}));
}

// Starts from the profiler settings but has its own row order, so kProfilerHead is not used. The
// compass row is absent, although an update rate is set.
TEST_F(UserSettings, TwoBeamMeterStageRows)
{
    CConfig c = ProfilerSettings(INSTRUMENT_TYPE_TWO_BEAM_METER);
    c.m_MeasurementInterval = 600;
    // Off changes just the switch row to DISABLED; the diagnostics detail rows are still listed
    // with their values.
    c.m_DiagnosticsEnabled = 0;
    // For this type the wave switch is what the "Stage measurements" row shows.
    c.m_WaveEnabled = 1;
    c.m_StagePowerLevel = 3;
    c.m_StageScale = 1.25;
    // The first stage word is the average interval in seconds, the second the quality threshold.
    // m_StageCells is shown as the number of pings.
    c.m_StageWords[0] = 45;
    c.m_StageWords[1] = 160;
    c.m_StageCells = 12;
    const Rows expected = Concat({{
                                      {"Measurement interval", "600 sec"},
                                      {"Average interval", "90 sec"},
                                      {"Cell size", "29 cm"},
                                      {"Blanking distance", "0.30 m"},
                                      {"Measurement load", "35 %"},
                                      {"Diagnostics measurements", "DISABLED"},
                                      {"Diag - Interval", "7200 sec"},
                                      {"Diag - Average interval", "60 sec"},
                                      {"Diag - #Beams", "3"},
                                      {"Diag - #Pings", "25"},
                                      {"Stage measurements", "ENABLED"},
                                      {"Stage - Powerlevel", "LOW"},
                                      {"Stage - Offset", "1.25 m"},
                                      {"Stage - Average interval", "45 sec"},
                                      {"Stage - Quality threshold", "160"},
                                      {"Stage - #Pings", "12"},
                                  },
                                  kCommonHead, kCommonTail});
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_TWO_BEAM_METER, c, CommonConf(INSTRUMENT_TYPE_TWO_BEAM_METER)), expected);
}

// No rows of its own: the first common row opens the category directly. This makes it the simplest
// type for checks that are not about particular rows.
TEST_F(UserSettings, LabVelocimeterHasOnlyTheCommonRows)
{
    const CConfig c = Settings(INSTRUMENT_TYPE_LAB_VELOCIMETER);
    EXPECT_EQ(UserRows(INSTRUMENT_TYPE_LAB_VELOCIMETER, c, CommonConf(INSTRUMENT_TYPE_LAB_VELOCIMETER)),
              Concat({kCommonHead, kCommonTail}));
}

// Takes the other branch of the common rows: zero, out-of-range and switched-off values in place
// of the ones Settings and CommonConf use.
TEST_F(UserSettings, CommonRowVariants)
{
    ConfigSetup setup;
    setup.instrumentType = INSTRUMENT_TYPE_CURRENT_METER;
    setup.hardwareSerial = "TST 0001";
    setup.headSerial = "HTS 0001";
    // Zero means that no version is known and reads N/A, not "0.00".
    setup.userWords[usercfg::SOFTWARE_VERSION] = 0;
    // A start command of 15 is shown as its number, while 20 reads "None".
    setup.userWords[usercfg::START_COMMAND] = 20;
    setup.userWords[usercfg::EXTENDED_FLAGS] = 0x2;
    // A clock of 0x99 bytes is not a date: the deployment time reads 0.0.
    for (size_t at = usercfg::DEPLOYMENT_TIME; at < usercfg::DEPLOYMENT_TIME + 6; at += 2)
        setup.userWords[at] = 0x9999;
    CQlConf conf = ConfOf(BuildConfigRecords(setup), INSTRUMENT_TYPE_CURRENT_METER);
    // Everything about the "Deployment time" row below rests on this, so the test stops here if
    // the clock was read as a date after all.
    ASSERT_EQ(conf.GetDeploymentTime(), 0.0);

    CConfig c = Settings(INSTRUMENT_TYPE_CURRENT_METER);
    c.m_ModeFlag8 = 2; // only 1 reads enabled
    c.m_AnalogInput1 = 0;
    // A code outside the known ones reads NONE, the same as 0.
    c.m_AnalogInput2 = 3;
    c.m_PowerLevel = 0;
    c.m_CoordinateSystem = 2;
    // Turns two rows at once: the sound speed reads MEASURED and the salinity N/A, although both
    // numbers are still set.
    c.m_ModeFlag0 = 0;
    // Not zero, yet the row reads OFF; the ON in the common rows comes from 1.
    c.m_WrapMode = 2;
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_CURRENT_METER;
    grid.AddUserSettings(c, conf);
    const PropertyItem& cat = grid.GetItems()[0];
    EXPECT_EQ(ValueOf(cat, "Power output"), "DISABLED");
    EXPECT_EQ(ValueOf(cat, "Analog input 1"), "NONE");
    EXPECT_EQ(ValueOf(cat, "Analog input 2"), "NONE");
    EXPECT_EQ(ValueOf(cat, "Powerlevel"), "HIGH");
    EXPECT_EQ(ValueOf(cat, "Coordinate system"), "BEAM");
    EXPECT_EQ(ValueOf(cat, "Sound speed"), "MEASURED");
    EXPECT_EQ(ValueOf(cat, "Salinity"), "N/A");
    EXPECT_EQ(ValueOf(cat, "Software version"), "N/A");
    EXPECT_EQ(ValueOf(cat, "Wrap mode"), "OFF");
    EXPECT_EQ(ValueOf(cat, "Deployment time"), "N/A");
    EXPECT_EQ(ValueOf(cat, "Start command"), "None");
    EXPECT_EQ(ValueOf(cat, "CRC download"), "OFF");
}

TEST_F(UserSettings, ExpandedWhenTheFlagIsSet)
{
    CPropertiesGrid grid;
    grid.m_nInstrumentType = INSTRUMENT_TYPE_LAB_VELOCIMETER;
    // Must be set before AddUserSettings, which copies it into the category it creates. UserRows
    // covers the opposite case, where the flag is left alone and the category is collapsed.
    grid.m_bUserSettingsExpanded = true;
    grid.AddUserSettings(Settings(INSTRUMENT_TYPE_LAB_VELOCIMETER), CommonConf(INSTRUMENT_TYPE_LAB_VELOCIMETER));
    EXPECT_TRUE(grid.GetItems()[0].expanded);
    // The rows are leaves: no nested categories and no children of their own, which the flat
    // comparisons in the other tests rely on.
    for (const PropertyItem& row : grid.GetItems()[0].children) {
        EXPECT_FALSE(row.category);
        EXPECT_TRUE(row.children.empty());
    }
}
