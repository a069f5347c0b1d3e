/*
 * Builds the fixed clock and the instrument models that the settings tests start from.
 */
#include "testsupport/SettingsFixtures.h"

#include "testsupport/core/TestTime.h"

namespace testsupport {

const FixedClock& TestClock()
{
    // A function-local static lives until the program ends, so the address KindDefaults passes to
    // SetClock stays valid after it returns.
    static const FixedClock clock(CSystemTime(MakeTime(2024, 5, 14, 10, 30, 0)));
    return clock;
}

CConfig BareModel(int kind, double frequencyHz, bool highResolution)
{
    CConfig c;
    c.m_Kind = kind;
    c.m_HeadFrequency = frequencyHz;
    c.m_HighResolution = highResolution ? 1 : 0;
    return c;
}

CConfig KindDefaults(int kind, double frequencyHz, int beams, bool highResolution)
{
    CConfig c;
    c.m_BeamAngle = 25.0;
    c.SetClock(&TestClock());
    c.m_HighResolution = highResolution ? 1 : 0;
    c.SetDefaults(beams, kind, frequencyHz);
    return c;
}

} // namespace testsupport
