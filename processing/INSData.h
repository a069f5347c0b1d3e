// One sample of a point velocimeter's inertial motion sensor (record 0x71): acceleration,
// angular rate, magnetic values and the orientation matrix by the sensor's data type, and
// the rotation of an instrument-axis velocity into east, north and up with that matrix.
#pragma once

#include "platform/WinTime.h"
#include "platform/WinTypes.h"
#include "processing/DataRecord.h"

#include <cstdint>
#include <span>

class CINSData : public CDataRecord {
public:
    CINSData();

    // Every value 0.
    void Reset();

    // Decodes one inertial record of which record.size() bytes are readable. FALSE, nothing
    // changed, for a bad frame, another id, or a size that does not fit the data type. A
    // failed inner checksum also gives FALSE, after the time and the counter are taken.
    BOOL ParseRecord(const SYSTEMTIME& time, std::span<const uint8_t> record);

    // Rotates the instrument-axis velocity xyz into east, north, up with the orientation
    // matrix of the last 0xCC or 0xC3 record, and gives the sample's heading, pitch and roll
    // in degrees. Always TRUE.
    BOOL RotateToEnu(std::span<const double, 3> xyz, std::span<double, 3> enu, double& heading, double& pitch,
                     double& roll);

    SYSTEMTIME m_Time;          // the time given with the record
    SYSTEMTIME m_RecordTime;    // the same
    uint32_t m_EnsembleCounter; // the counter byte
    uint32_t m_Timer;           // the sensor's timer
    float m_Acceleration[3];    // 0xCC acceleration, 0xD2 stabilized acceleration
    float m_AngularRate[3];     // 0xCC, 0xD2
    float m_Magnetometer[3];    // 0xCC magnetometer, 0xD2 stabilized magnetometer
    float m_OrientationMatrix[9]; // 0xCC, 0xC3: M11 .. M33 row by row
    float m_DeltaAngle[3];      // 0xC3, 0xD3
    float m_DeltaVelocity[3];   // 0xC3, 0xD3, in m/s (the record's values x g)
    float m_MagneticField[3];   // 0xD3
    double m_EnuVelocity[3];    // east, north, up of the last rotation
    double m_Heading;           // degrees, of the last rotation
    double m_Pitch;
    double m_Roll;
    int32_t m_Valid;            // 1 once a record was parsed
};
