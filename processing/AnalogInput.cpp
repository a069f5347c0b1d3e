/*
 * Convert puts a count on the line stored by SetScaling, passes the result to
 * OxygenSaturationToMgL if that conversion is chosen, and adds the offset last, so the offset is
 * in the final unit.
 */
#include "processing/AnalogInput.h"

#include <cmath>

namespace {

constexpr double kCountsPerVolt = 65535.0 / 5.0;
constexpr double kZeroCelsius = 273.16;   // kelvin at 0 degrees C, as the solubility fit uses it
constexpr double kMgPerMlOxygen = 1.4276; // mg of oxygen per ml

} // namespace

void CAnalogInput::SetScaling(int32_t conversion, double voltMin, double voltMax, double unitMin,
                              double unitMax, double offset)
{
    m_Conversion = conversion;
    m_VoltMin = voltMin;
    m_VoltMax = voltMax;
    m_UnitMin = unitMin;
    m_UnitMax = unitMax;
    m_Offset = offset;
}

double CAnalogInput::Convert(int raw, double temperature, double salinity) const
{
    const double countMin = m_VoltMin * kCountsPerVolt;
    const double span = m_VoltMax * kCountsPerVolt - countMin;
    // Written as a negated comparison so that a NaN span also returns the count; the offset is not
    // added on this path.
    if (!(std::fabs(span) >= 1e-10))
        return raw;
    // With the default scaling, count 13107 is 1 V and gives 100 / 65535 * 13107 = 20.
    double v = (m_UnitMax - m_UnitMin) / span * (raw - countMin) + m_UnitMin;
    if (m_Conversion == kOxygenSaturationToMgL)
        v = OxygenSaturationToMgL(v, temperature, salinity);
    return v + m_Offset;
}

double OxygenSaturationToMgL(double percent, double temperature, double salinity)
{
    const double t = temperature + kZeroCelsius;
    // Keeps zero, negative and NaN temperatures away from the division and the logarithm below.
    if (!(t > 0.0))
        return 0.0;
    const double x = t / 100.0;
    const double lnC = 24963.39 / t - 173.4292 + 143.3483 * std::log(x) - 21.8492 * x +
                       salinity * (0.014259 * x - 0.033096 - 0.0017 * x * x);
    return std::exp(lnC) * kMgPerMlOxygen * percent / 100.0;
}
