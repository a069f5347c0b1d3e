#include "processing/AnalogInput.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(AnalogInput, LinearScaling)
{
    struct Case {
        int conversion;
        double voltMin, voltMax, unitMin, unitMax, offset;
        int raw;
        double expected;
    };
    // 65535 counts span 5 V: 1 V is 13107 counts.
    const Case cases[] = {
        {0, 0.0, 5.0, 0.0, 100.0, 0.0, 32767, 32767.0 * 100.0 / 65535.0}, // defaults
        {0, 0.0, 5.0, 0.0, 100.0, 0.0, 65535, 100.0},
        {0, 0.0, 5.0, 0.0, 100.0, 0.0, 0, 0.0},
        {0, 1.0, 4.0, 0.0, 30.0, 0.0, 13107, 0.0},
        {0, 1.0, 4.0, 0.0, 30.0, 0.0, 52428, 30.0},
        {0, 1.0, 4.0, 0.0, 30.0, 0.0, 0, -10.0},          // below the range: no clamping
        {0, 1.0, 4.0, 0.0, 30.0, 2.5, 52428, 32.5},       // offset added
        {0, 0.0, 5.0, 100.0, 0.0, 0.0, 65535, 0.0},       // falling scale
        {0, 2.0, 2.0, 0.0, 30.0, 2.5, 1234, 1234.0},      // no span: the count, no offset
        {-1, 0.0, 5.0, 0.0, 100.0, 0.0, 65535, 100.0},    // nothing selected: no conversion
        {2, 0.0, 5.0, 0.0, 100.0, 0.0, 65535, 100.0},     // unknown conversion
    };
    for (const Case& c : cases) {
        CAnalogInput in;
        in.SetScaling(c.conversion, c.voltMin, c.voltMax, c.unitMin, c.unitMax, c.offset);
        EXPECT_NEAR(in.Convert(c.raw, 10.0, 0.0), c.expected, 1e-9)
            << "volts " << c.voltMin << ".." << c.voltMax << " raw " << c.raw;
    }
}

TEST(AnalogInput, DefaultsAndSetScaling)
{
    CAnalogInput in;
    EXPECT_EQ(in.m_Conversion, 0);
    EXPECT_EQ(in.m_VoltMin, 0.0);
    EXPECT_EQ(in.m_VoltMax, 5.0);
    EXPECT_EQ(in.m_UnitMin, 0.0);
    EXPECT_EQ(in.m_UnitMax, 100.0);
    EXPECT_EQ(in.m_Offset, 0.0);
    in.SetScaling(-1, 0.5, 4.5, -2.0, 40.0, 1.5);
    EXPECT_EQ(in.m_Conversion, -1);
    EXPECT_EQ(in.m_VoltMin, 0.5);
    EXPECT_EQ(in.m_VoltMax, 4.5);
    EXPECT_EQ(in.m_UnitMin, -2.0);
    EXPECT_EQ(in.m_UnitMax, 40.0);
    EXPECT_EQ(in.m_Offset, 1.5);
}

// Weiss (1970), table of oxygen solubility at saturation in ml/l; 1.4276 mg per ml.
TEST(AnalogInput, OxygenSolubilityMatchesPublishedTable)
{
    struct Case {
        double temperature, salinity, mlPerL, mgPerL;
    };
    const Case cases[] = {
        {0.0, 0.0, 10.22, 14.58},
        {10.0, 0.0, 7.89, 11.26},
        {20.0, 35.0, 5.16, 7.37},
    };
    for (const Case& c : cases) {
        const double v = OxygenSaturationToMgL(100.0, c.temperature, c.salinity);
        EXPECT_NEAR(v, c.mlPerL * 1.4276, 0.05) << c.temperature << " C, S " << c.salinity;
        EXPECT_NEAR(v, c.mgPerL, 0.005) << c.temperature << " C, S " << c.salinity;
        // Proportional to the saturation.
        EXPECT_NEAR(OxygenSaturationToMgL(50.0, c.temperature, c.salinity), v / 2.0, 1e-9);
    }
    EXPECT_EQ(OxygenSaturationToMgL(100.0, -273.16, 0.0), 0.0);
    EXPECT_EQ(OxygenSaturationToMgL(100.0, -300.0, 0.0), 0.0);
    EXPECT_EQ(OxygenSaturationToMgL(100.0, NAN, 0.0), 0.0);
}

TEST(AnalogInput, OxygenConversionAfterScalingBeforeOffset)
{
    CAnalogInput in;
    in.SetScaling(1, 0.0, 5.0, 0.0, 100.0, 0.5);
    // Full scale is 100 % saturation: fresh water at 10 degrees, then the offset.
    EXPECT_NEAR(in.Convert(65535, 10.0, 0.0), 7.89 * 1.4276 + 0.5, 0.05);
    EXPECT_NEAR(in.Convert(65535, 20.0, 35.0), 5.16 * 1.4276 + 0.5, 0.05);
    // At absolute zero the conversion gives 0, and only the offset remains.
    EXPECT_EQ(in.Convert(65535, -273.16, 0.0), 0.5);
}

} // namespace
