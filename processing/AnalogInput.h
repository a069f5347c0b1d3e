// Scaling of one external analog input: a count of 0..65535 spanning 0..5 V becomes the
// sensor's engineering value by a linear map between two voltages and two unit values,
// optionally followed by a conversion (dissolved oxygen, % saturation to mg/l) and an offset.
#pragma once

#include <cstdint>

class CAnalogInput {
public:
    // The conversions an input may have.
    enum Conversion : int32_t {
        kNone = 0,
        kOxygenSaturationToMgL = 1,
    };

    CAnalogInput() = default;
    virtual ~CAnalogInput() = default;

    void SetScaling(int32_t conversion, double voltMin, double voltMax, double unitMin,
                    double unitMax, double offset);

    // The engineering value of a raw count; temperature (degrees C) and salinity are used
    // only by the oxygen conversion. A voltage range of no width returns the count as it is.
    double Convert(int raw, double temperature, double salinity) const;

    int32_t m_Conversion = kNone; // any value but 1 converts nothing
    double m_VoltMin = 0.0;       // V at the low end of the sensor range
    double m_VoltMax = 5.0;       // V at the high end
    double m_UnitMin = 0.0;       // engineering value at m_VoltMin
    double m_UnitMax = 100.0;     // engineering value at m_VoltMax
    double m_Offset = 0.0;        // added after the conversion
};

// Dissolved oxygen in mg/l of water at percent saturation, from the oxygen solubility of
// Weiss (1970) at the temperature (degrees C) and salinity; 0 at or below absolute zero.
double OxygenSaturationToMgL(double percent, double temperature, double salinity);
