// The current-quality library's parameter record filled from the profile settings.
#include "processing/ProcParam.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

// GetQualityParams must write each field checked here. The 0xAB fill makes a skipped one show up
// as garbage instead of a believable zero. The unary plus hands the macros a promoted temporary,
// so no reference to a record member is bound and a byte-sized member compares and prints as a
// number.
TEST(QualityParams, DefaultsReachTheRecord)
{
    CurrentQualityParams q;
    std::memset(&q, 0xAB, sizeof q);
    CProfProcParam().GetQualityParams(q);
    EXPECT_FLOAT_EQ(3.0f, +q.lowSnrThreshold);
    EXPECT_EQ(0, +q.surfaceBottom);
    EXPECT_FLOAT_EQ(0.9f, +q.sideLobeFactor1);
    EXPECT_FLOAT_EQ(0.9f, +q.sideLobeFactor2);
    EXPECT_FLOAT_EQ(70.0f, +q.echoSpikeThreshold);
    EXPECT_FLOAT_EQ(5.0f, +q.velocityVariationFactor);
    EXPECT_EQ(50, +q.correlationThreshold);
    EXPECT_FLOAT_EQ(0.0f, +q.compassOffset);
    EXPECT_EQ(1, +q.removeTilt);
    EXPECT_EQ(0, +q.beamSelection);
    EXPECT_EQ(5, +q.beamMask);
    EXPECT_EQ(0, +q.compassOffsetInUse);
    EXPECT_EQ(1, +q.sideLobeOn);
    EXPECT_EQ(1, +q.lowSnrOn);
    EXPECT_EQ(1, +q.echoSpikeOn);
    EXPECT_EQ(1, +q.velocityVariationOn);
    EXPECT_EQ(0, +q.correlationCheckOn);
}

// Each setting differs from the default checked above, and the two side lobe factors differ from
// each other, so a field left at a constant or fed from its neighbour fails.
TEST(QualityParams, EveryFieldFollowsItsSetting)
{
    CProfProcParam p;
    p.m_LowSnrThreshold = 4.5;
    p.m_SurfaceBottom = 1;
    p.m_SidelobeFactor1 = 0.75;
    p.m_SidelobeFactor2 = 0.5;
    p.m_EchoSpikeThreshold = 12.5;
    p.m_VelocityVariation = 2.5;
    p.m_CorrelationThreshold = 0x164; // only the low byte is carried: 100
    p.m_RemoveTilt = false;
    p.m_BeamSelection = true;
    p.m_BeamMask = 6;
    p.m_SidelobeRejection = false;
    p.m_LowSnrRejection = false;
    p.m_EchoSpikeRejection = false;
    p.m_VelocityVariationRejection = false;
    p.m_CorrelationCheck = true;
    CurrentQualityParams q{};
    p.GetQualityParams(q);
    EXPECT_FLOAT_EQ(4.5f, +q.lowSnrThreshold);
    EXPECT_EQ(1, +q.surfaceBottom);
    EXPECT_FLOAT_EQ(0.75f, +q.sideLobeFactor1);
    EXPECT_FLOAT_EQ(0.5f, +q.sideLobeFactor2);
    EXPECT_FLOAT_EQ(12.5f, +q.echoSpikeThreshold);
    EXPECT_FLOAT_EQ(2.5f, +q.velocityVariationFactor);
    EXPECT_EQ(100, +q.correlationThreshold);
    EXPECT_EQ(0, +q.removeTilt);
    EXPECT_EQ(1, +q.beamSelection);
    EXPECT_EQ(6, +q.beamMask);
    EXPECT_EQ(0, +q.sideLobeOn);
    EXPECT_EQ(0, +q.lowSnrOn);
    EXPECT_EQ(0, +q.echoSpikeOn);
    EXPECT_EQ(0, +q.velocityVariationOn);
    EXPECT_EQ(1, +q.correlationCheckOn);
}

TEST(QualityParams, CompassOffsetInUseAboveOneTenThousandthOfADegree)
{
    // The flag goes by magnitude: -2.0 sets it, while 0.00005 on either side of zero does not.
    const struct {
        double offset;
        int inUse;
    } cases[] = {{0.00005, 0}, {-0.00005, 0}, {0.0, 0}, {0.0002, 1}, {-2.0, 1}, {359.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        CProfProcParam p;
        p.m_CompassOffset = c.offset;
        CurrentQualityParams q{};
        p.GetQualityParams(q);
        EXPECT_EQ(c.inUse, +q.compassOffsetInUse);
        // The offset itself is carried even when the flag is 0, so 0.00005 still reaches the
        // record.
        EXPECT_FLOAT_EQ(static_cast<float>(c.offset), +q.compassOffset);
    }
}

// Converting a double outside the float range is undefined in C++, so such values have to be
// limited before the cast. The sign is kept: 1e300 becomes the largest float and -1e300 its
// negative, compared exactly.
TEST(QualityParams, ValuesBeyondTheFloatRangeAreHeld)
{
    CProfProcParam p;
    p.m_EchoSpikeThreshold = 1e300;
    p.m_LowSnrThreshold = -1e300;
    CurrentQualityParams q{};
    p.GetQualityParams(q);
    EXPECT_EQ(std::numeric_limits<float>::max(), +q.echoSpikeThreshold);
    EXPECT_EQ(-std::numeric_limits<float>::max(), +q.lowSnrThreshold);
}

} // namespace
