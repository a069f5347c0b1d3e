// The sensor values of one ensemble (time, error and status, battery, speed of sound,
// attitude, pressure, temperature, analog inputs and a few record-specific values), decoded
// from every record kind that carries them, with the XB3RP ping averaging and the sensor
// line of the ".sen" file, the sensor part of a CSV line and the "$PQVMS" sentence.
#pragma once

#include "platform/WinTime.h"
#include "platform/WinTypes.h"
#include "processing/AnalogInput.h"
#include "processing/DataRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The set-up block an owner builds from the configuration and hands to CSensorData; copied
// as a whole, 32 bytes.
struct SensorSetup {
    int32_t m_Kind = 0;               // InstrumentType of the file
    int32_t m_AnalogRouting1 = 0;     // where analog input 1 is recorded: 0 not used; 1 or 3
    int32_t m_AnalogRouting2 = 0;     //   in the sensor fields; 2 in the velocity record
    int32_t m_UseFixedSoundSpeed = 0; // 1: the instrument works with the fixed speed of sound
    double m_FixedSoundSpeed = 1500.0; // m/s
    double m_Salinity = 35.0;
};
static_assert(sizeof(SensorSetup) == 32);
static_assert(offsetof(SensorSetup, m_Kind) == 0);
static_assert(offsetof(SensorSetup, m_AnalogRouting1) == 4);
static_assert(offsetof(SensorSetup, m_AnalogRouting2) == 8);
static_assert(offsetof(SensorSetup, m_UseFixedSoundSpeed) == 12);
static_assert(offsetof(SensorSetup, m_FixedSoundSpeed) == 16);
static_assert(offsetof(SensorSetup, m_Salinity) == 24);

class CSensorData : public CDataRecord {
public:
    CSensorData() { Reset(); }

    // Copies the set-up, the times and all decoded values; neither the ensemble counter nor
    // the averaging state. A copy and an assignment both copy just that (a copy starts reset).
    void Copy(const CSensorData& other);
    CSensorData(const CSensorData& other) : CSensorData() { Copy(other); }
    CSensorData& operator=(const CSensorData& other)
    {
        if (this != &other) Copy(other);
        return *this;
    }

    // Set-up to its reset values (1500 m/s, salinity 35, the rest 0), every value 0, no
    // averaging, not decoded.
    void Reset();
    // Reset, then the owner's set-up; the largest finished sample count becomes 1.
    void SetSetup(const SensorSetup& setup);
    // Zeroes the averaged values (battery .. pressure), the ensemble counter, the sample count
    // and the six sums.
    void ClearAccumulators();

    // Decodes one record of which the span holds the readable bytes. FALSE, with nothing
    // changed, when the record fails its frame check or is shorter than the fields its id
    // carries; TRUE otherwise, also for ids that carry no sensor values. overrideTime, when
    // not null, replaces the record time as the time used.
    BOOL Decode(const SYSTEMTIME* overrideTime, std::span<const BYTE> record);
    // Decode of a record a scanner (CQlDataBuffer) has just found, whose checksum it has
    // matched: the frame is checked but the words are not summed again (a record whose
    // checksum the scanner looks for elsewhere is checked in full).
    BOOL DecodeScanned(const SYSTEMTIME* overrideTime, std::span<const BYTE> record);
    // DecodeScanned but for the times, which keep what they held (a caller that takes the
    // record's time itself).
    BOOL DecodeScannedValues(std::span<const BYTE> record);
    // Closes the open averaged ensemble of XB3RP pings.
    void FinishAverage();

    // The ".sen" line. The analog inputs are their converted values when scaled is TRUE and
    // the scaling is given, else their raw counts. With first >= 0 and second >= 1 the time
    // carries milliseconds and first + 1 and second follow it.
    std::string FormatSensorLine(const CAnalogInput* analog1, const CAnalogInput* analog2, BOOL scaled,
                                 int first, int second) const;
    // The time and sensor part of a CSV line, each value followed by the separator; ends in "\n".
    std::string FormatCsvLine(const std::string& separator, const CAnalogInput* analog1,
                              const CAnalogInput* analog2) const;
    // One "$PQVMS" sentence with its checksum and line end.
    std::string FormatNmeaSentence(const CAnalogInput* analog1, const CAnalogInput* analog2) const;

    SensorSetup m_Setup;

    SYSTEMTIME m_Time;       // the override time when given, else m_RecordTime
    SYSTEMTIME m_RecordTime; // the record's clock, with milliseconds for 0x2A and 0x2B
    uint16_t m_Error;
    int16_t m_Status;        // status byte, sign-extended (0x40: not)
    uint16_t m_Analog1;      // raw counts, 0..65535 over 0..5 V
    uint16_t m_Analog2;
    double m_Battery;        // V
    double m_SoundSpeed;     // m/s
    double m_Heading;        // degrees
    double m_Pitch;
    double m_Roll;
    double m_Temperature;    // degrees C
    double m_Pressure;       // dbar
    double m_BoundaryDistance; // m, lab velocimeter
    uint16_t m_BoundaryQuality;
    uint16_t m_ExtraWord[3]; // further words of 0x02 and 0x81, as they stand
    uint16_t m_WaveWord[3];  // the words at the end of the wave profiler's profile header
    double m_WaveValue;      // int16 of the same header x 0.01
    int32_t m_EnsembleCounter; // of an XB3RP ping
    uint8_t m_PointsDown;    // bit 0 of the status after every decode
    uint8_t m_RollWrap;      // averaged roll below -90 degrees is given from 180 to 360
    int32_t m_Decoded;       // 1 after every decode of a valid record
    bool m_Averaging;        // average XB3RP pings (set by the owner)
    int32_t m_SampleCount;   // pings accumulated
    int32_t m_MaxSampleCount; // largest finished count
    double m_SumSinHeading, m_SumCosHeading;
    double m_SumSinPitch, m_SumCosPitch;
    double m_SumSinRoll, m_SumCosRoll;

private:
    void SetTimes(const SYSTEMTIME* overrideTime, const BYTE* record);
    double SoundSpeedFromSetup() const;
    BOOL DecodeChecked(const SYSTEMTIME* overrideTime, std::span<const BYTE> record);
    bool m_KeepTimes = false; // set while DecodeScannedValues runs
    void DecodeProfileSensors(const SYSTEMTIME* overrideTime, const BYTE* r, bool routed1, bool routed2);
    void DecodeXb3rpPing(const SYSTEMTIME* overrideTime, const BYTE* r);
    void DecodeBurstSensors(const SYSTEMTIME* overrideTime, const BYTE* r);
    void DecodeHighResolutionSensors(const SYSTEMTIME* overrideTime, const BYTE* r);
    void DecodeSensorRecord(const SYSTEMTIME* overrideTime, const BYTE* r);
    std::string AnalogText(const CAnalogInput* scaling, uint16_t raw) const;
    std::string DateTimeText() const;
};
