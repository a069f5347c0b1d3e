/*
 * Turns one binary instrument record into sensor values in physical units and prints those values
 * as text lines. The frame is checked first, then the record length against the layout table, and
 * then the id picks a decoder that scales the raw words into the members. The formatters read
 * those same members, so they show whatever the last decode left there. The set-up has to be given
 * before decoding, because the instrument kind and the analog routings decide how some bytes are
 * read. With averaging on, the XB3RP pings are summed in the members until FinishAverage turns the
 * sums into means.
 */
#include "processing/SensorData.h"

#include "platform/ByteAccess.h"
#include "platform/OleDateTime.h"
#include "platform/StrFormat.h"
#include "records/InstrumentType.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// The end of the last field each id's decoder reads (byte offset + width). The record must
// hold these bytes before its checksum word.
struct SensorLayout {
    uint8_t id;
    int fieldsEnd;
};
// Each end is exclusive: an int16 temperature at 28 occupies bytes 28 and 29, so the end is 30. A
// decoder that starts reading a later field needs its row raised, and a new id needs a row, since
// an unlisted id gets 0 and skips the length check.
constexpr SensorLayout kSensorLayouts[] = {
    {REC_VELOCITY, 30},          // temperature at 28
    {REC_VELOCITY_EXT, 30},
    {REC_PROFILE, 30},
    {REC_LARGE_PROFILE, 30},
    {REC_PROFILE_ALT, 30},
    {REC_PROFILE_COMPACT, 30},
    {REC_PROFILE_EXT, 118},      // the wave value at 116
    {REC_BURST_VELOCITY, 40},    // further words at 34, 36, 38
    {REC_HR_PROFILE, 34},        // analog input 2 at 32
    {REC_XB3RP_PROFILE, 34},     // ensemble counter (int32) at 30
    {REC_PV_SYSTEM, 26},         // analog inputs at 24
    {REC_TWO_BEAM_PROFILE, 24},  // analog input 2 at 22
    {REC_SENSOR, 24},            // further words at 18, 20, 22 (lab velocimeter: below)
    {REC_LV_HEADER, 24},         // speed of sound at 22
    {REC_STAGE, 18},             // speed of sound at 16
};
constexpr int kLabSensorFieldsEnd = 12; // 0x02 of the lab velocimeter: quality at 10

// 0 for ids whose decoder reads no field.
int SensorFieldsEnd(unsigned id, int kind)
{
    // Has to come before the table search, whose row for this id describes the longer layout; the
    // 12 bytes used here would otherwise be refused as too short.
    if (id == REC_SENSOR && kind == INSTRUMENT_TYPE_LAB_VELOCIMETER)
        return kLabSensorFieldsEnd;
    // DecodeChecked reads nothing from a wave profiler's stage record, so no length is demanded of
    // it.
    if (id == REC_STAGE && kind == INSTRUMENT_TYPE_WAVE_PROFILER)
        return 0;
    for (const SensorLayout& l : kSensorLayouts)
        if (l.id == id)
            return l.fieldsEnd;
    return 0;
}

// These readers are given no length, so the check in DecodeChecked has to come before their use.
uint16_t U16(const BYTE* r, size_t off) { return bytes::U16(r, off); }
int16_t I16(const BYTE* r, size_t off) { return bytes::I16(r, off); }
// A signed byte widened with its sign.
int16_t SignedByte(const BYTE* r, size_t off) { return bytes::I8(r, off); }
// The reader chosen at the call picks the overload and with it the sign: the word 0xFFF6 gives
// 6552.6 through U16 and -1.0 through I16.
double Tenths(uint16_t v) { return v * 0.1; }
double Tenths(int16_t v) { return v * 0.1; }
double Hundredths(int16_t v) { return v * 0.01; }
// (uint8 MSB x 65536 + uint16 LSW) x 0.001 dbar.
double Pressure(const BYTE* r, size_t msb, size_t lsw) { return (bytes::U8(r, msb) * 65536.0 + U16(r, lsw)) * 0.001; }

// Routings that put an analog input in the sensor fields of a profile record.
bool InSensorFields(int32_t routing) { return routing == 1 || routing == 3; }

// Mean angle of summed sines and cosines in degrees, in (-180, 180]; 0 when both are 0.
double MeanAngle(double sumSin, double sumCos)
{
    if (sumSin == 0.0 && sumCos == 0.0)
        return 0.0;
    // Only the ratio and the signs of the sums matter, so the result is the same before and after
    // a division by the sample count.
    return std::atan2(sumSin, sumCos) * kDegreesPerRadian;
}

} // namespace

// The constructor relies on this to give the members without initializers a value. Averaging and
// the roll wrap are switched off here too.
void CSensorData::Reset()
{
    m_Setup = SensorSetup{};
    m_Time = SYSTEMTIME{};
    m_RecordTime = SYSTEMTIME{};
    m_Error = 0;
    m_Status = 0;
    m_Analog1 = m_Analog2 = 0;
    m_BoundaryDistance = 0.0;
    m_BoundaryQuality = 0;
    std::fill(std::begin(m_ExtraWord), std::end(m_ExtraWord), uint16_t{0});
    std::fill(std::begin(m_WaveWord), std::end(m_WaveWord), uint16_t{0});
    m_WaveValue = 0.0;
    m_PointsDown = 0;
    m_RollWrap = 0;
    m_Averaging = false;
    m_MaxSampleCount = 0;
    ClearAccumulators();
    m_Decoded = 0;
}

void CSensorData::SetSetup(const SensorSetup& setup)
{
    // Reset comes first because it overwrites m_Setup. An owner that wants averaging or the roll
    // wrap has to set them after this call.
    Reset();
    m_Setup = setup;
    // FinishAverage only ever raises this, so 1 is the lowest value it can have after a set-up.
    m_MaxSampleCount = 1;
}

// While an ensemble is being averaged, battery, speed of sound, temperature and pressure hold
// running sums instead of values, which is why they are zeroed along with the sines and cosines.
void CSensorData::ClearAccumulators()
{
    m_Battery = m_SoundSpeed = 0.0;
    m_Heading = m_Pitch = m_Roll = 0.0;
    m_Temperature = m_Pressure = 0.0;
    m_EnsembleCounter = 0;
    m_SampleCount = 0;
    m_SumSinHeading = m_SumCosHeading = 0.0;
    m_SumSinPitch = m_SumCosPitch = 0.0;
    m_SumSinRoll = m_SumCosRoll = 0.0;
}

// In an open averaged ensemble the source still holds sums and a heading, pitch and roll of 0, so
// a copy gives means only once FinishAverage has run.
void CSensorData::Copy(const CSensorData& o)
{
    m_Setup = o.m_Setup;
    m_Time = o.m_Time;
    m_RecordTime = o.m_RecordTime;
    m_Error = o.m_Error;
    m_Status = o.m_Status;
    m_Analog1 = o.m_Analog1;
    m_Analog2 = o.m_Analog2;
    m_Battery = o.m_Battery;
    m_SoundSpeed = o.m_SoundSpeed;
    m_Heading = o.m_Heading;
    m_Pitch = o.m_Pitch;
    m_Roll = o.m_Roll;
    m_Temperature = o.m_Temperature;
    m_Pressure = o.m_Pressure;
    m_BoundaryDistance = o.m_BoundaryDistance;
    m_BoundaryQuality = o.m_BoundaryQuality;
    std::copy(std::begin(o.m_ExtraWord), std::end(o.m_ExtraWord), m_ExtraWord);
    std::copy(std::begin(o.m_WaveWord), std::end(o.m_WaveWord), m_WaveWord);
    m_WaveValue = o.m_WaveValue;
    m_PointsDown = o.m_PointsDown;
    m_RollWrap = o.m_RollWrap;
    m_Decoded = o.m_Decoded;
}

// ---- Decoding -------------------------------------------------------------------------------

void CSensorData::SetTimes(const SYSTEMTIME* overrideTime, const BYTE* record)
{
    if (m_KeepTimes)
        return;
    // The record's clock is kept even when an override is given, since records without a clock
    // fall back on it later.
    m_RecordTime = GetRecordTime(record);
    m_Time = overrideTime ? *overrideTime : m_RecordTime;
}

double CSensorData::SoundSpeedFromSetup() const
{
    // The calculated speed uses the members m_Temperature and m_Pressure, so a decoder has to
    // store both from the current record before it calls this.
    if (m_Setup.m_UseFixedSoundSpeed == 1)
        return m_Setup.m_FixedSoundSpeed;
    return CalcSoundSpeed(m_Setup.m_Salinity, m_Temperature, m_Pressure);
}

// The sensor part of the profile and velocity records 0x01, 0x70, 0x20, 0x21, 0x24, 0x28
// and 0x29. Analog input 2, when routed, takes the sound-speed field.
void CSensorData::DecodeProfileSensors(const SYSTEMTIME* overrideTime, const BYTE* r, bool routed1,
                                       bool routed2)
{
    SetTimes(overrideTime, r);
    m_Error = U16(r, 10);
    // Byte 25 lies between the two parts of the pressure: the MSB is at 24 and the LSW at 26.
    m_Status = SignedByte(r, 25);
    m_Battery = Tenths(U16(r, 14));
    m_Heading = Tenths(I16(r, 18));
    m_Pitch = Tenths(I16(r, 20));
    m_Roll = Tenths(I16(r, 22));
    m_Temperature = Hundredths(I16(r, 28));
    // An MSB of 1 with an LSW of 1000 is 66536 counts, or 66.536 dbar.
    m_Pressure = Pressure(r, 24, 26);
    m_Analog1 = routed1 ? U16(r, 12) : 0;
    // The word at 16 is either the analog input or the speed of sound. When it is the input, the
    // speed comes from the set-up, which needs the temperature and pressure stored above.
    if (routed2) {
        m_Analog2 = U16(r, 16);
        m_SoundSpeed = SoundSpeedFromSetup();
    } else {
        m_Analog2 = 0;
        m_SoundSpeed = Tenths(U16(r, 16));
    }
}

void CSensorData::DecodeXb3rpPing(const SYSTEMTIME* overrideTime, const BYTE* r)
{
    const int32_t counter = bytes::I32(r, 30);
    // Read unsigned because hundredths of a degree up to 360 do not fit an int16, which ends at
    // 327.67.
    const double heading = U16(r, 18) * 0.01;
    const double pitch = Hundredths(I16(r, 20));
    const double roll = Hundredths(I16(r, 22));
    const double battery = Tenths(U16(r, 14));
    const double soundSpeed = Tenths(U16(r, 16));
    const double temperature = Hundredths(I16(r, 28));
    const double pressure = Pressure(r, 24, 26);

    // Error and status are not averaged: they are those of the latest ping, including one that
    // merely closes an ensemble.
    m_Error = U16(r, 12);
    m_Status = SignedByte(r, 25);
    // Without averaging each ping replaces the values of the one before, and the sample count and
    // sums are left alone.
    if (!m_Averaging) {
        SetTimes(overrideTime, r);
        m_EnsembleCounter = counter;
        m_Battery = battery;
        m_SoundSpeed = soundSpeed;
        m_Heading = heading;
        m_Pitch = pitch;
        m_Roll = roll;
        m_Temperature = temperature;
        m_Pressure = pressure;
        return;
    }
    // A counter of 1 marks the start of an ensemble. With pings 1, 2, 3, 1 the fourth finds three
    // samples and closes them without being added itself. FinishAverage sets the count to 0, so
    // the same ping presented again goes past this test and opens the next ensemble.
    if (counter == 1) {
        if (m_SampleCount > 0) {
            // The first ping of the next ensemble closes this one; the caller presents it again.
            m_EnsembleCounter = counter;
            // Leaves m_SampleCount at 0, whereas a ping that was added leaves it at 1 or more;
            // that tells the two outcomes apart, as Decode returns TRUE for both.
            FinishAverage();
            return;
        }
        // The members still hold the means of the previous ensemble, which would otherwise be
        // added to the new sums. The time is taken here alone, so an ensemble carries the time of
        // its first ping.
        ClearAccumulators();
        SetTimes(overrideTime, r);
    }
    m_EnsembleCounter = counter;
    m_Battery += battery;
    m_SoundSpeed += soundSpeed;
    m_Temperature += temperature;
    m_Pressure += pressure;
    // Angles are summed as sines and cosines because plain sums fail at the wrap: headings of 350
    // and 10 degrees would average to 180, while their summed vectors point to 0.
    m_SumSinHeading += std::sin(heading / kDegreesPerRadian);
    m_SumCosHeading += std::cos(heading / kDegreesPerRadian);
    m_SumSinPitch += std::sin(pitch / kDegreesPerRadian);
    m_SumCosPitch += std::cos(pitch / kDegreesPerRadian);
    m_SumSinRoll += std::sin(roll / kDegreesPerRadian);
    m_SumCosRoll += std::cos(roll / kDegreesPerRadian);
    // Stops at the largest int32, as going past it would be a signed overflow.
    if (m_SampleCount < std::numeric_limits<int32_t>::max())
        ++m_SampleCount;
}

// Record 0x02: the lab velocimeter's sensor record, or the sensor record of the point
// velocimeters, whose byte at 12 is both the status and the pressure MSB.
void CSensorData::DecodeSensorRecord(const SYSTEMTIME* overrideTime, const BYTE* r)
{
    // The lab velocimeter's record has no battery, attitude or pressure; those members keep what
    // they held.
    if (m_Setup.m_Kind == INSTRUMENT_TYPE_LAB_VELOCIMETER) {
        m_Error = 0;
        m_Status = 0;
        m_Temperature = Hundredths(I16(r, 4));
        m_SoundSpeed = Tenths(U16(r, 6));
        // Counts of 0.1 mm: 12345 gives 1.2345 m.
        m_BoundaryDistance = U16(r, 8) * 0.0001;
        m_BoundaryQuality = U16(r, 10);
    } else {
        m_Error = 0;
        m_Status = SignedByte(r, 12);
        m_Battery = Tenths(U16(r, 4));
        m_Heading = Tenths(I16(r, 6));
        m_Pitch = Tenths(I16(r, 8));
        m_Roll = Tenths(I16(r, 10));
        m_Pressure = Pressure(r, 12, 14);
        m_Temperature = Hundredths(I16(r, 16));
        // Comes after pressure and temperature, from which the speed may be calculated.
        m_SoundSpeed = SoundSpeedFromSetup();
        for (size_t i = 0; i < 3; ++i)
            m_ExtraWord[i] = U16(r, 18 + 2 * i);
    }
    // No clock of its own: the time of the last record with one.
    m_Time = overrideTime ? *overrideTime : m_RecordTime;
}

BOOL CSensorData::Decode(const SYSTEMTIME* overrideTime, std::span<const BYTE> record)
{
    // The empty span is turned away before its data pointer is used. A refusal here happens before
    // any member is written.
    if (record.empty() || !IsRecordValid(record.data(), record.size()))
        return FALSE;
    return DecodeChecked(overrideTime, record);
}

BOOL CSensorData::DecodeScanned(const SYSTEMTIME* overrideTime, std::span<const BYTE> record)
{
    // A record that cannot rely on the scanner's checksum match goes through Decode, which checks
    // it in full; any other outcome is a refusal.
    switch (CheckScannedFrame(record.data(), record.size())) {
    case ScannedFrame::kValid: return DecodeChecked(overrideTime, record);
    case ScannedFrame::kCheckInFull: return Decode(overrideTime, record);
    default: return FALSE;
    }
}

BOOL CSensorData::DecodeScannedValues(std::span<const BYTE> record)
{
    // The flag makes SetTimes return at once. It has to be cleared again after the call, or later
    // decodes would stop taking the record's time.
    m_KeepTimes = true;
    const BOOL ok = DecodeScanned(nullptr, record);
    m_KeepTimes = false;
    return ok;
}

// The current meter's burst record (0x81).
void CSensorData::DecodeBurstSensors(const SYSTEMTIME* overrideTime, const BYTE* r)
{
    SetTimes(overrideTime, r);
    m_Error = U16(r, 10);
    m_Status = SignedByte(r, 25);
    // Both inputs are taken whatever the routing, because the speed of sound has a word of its own
    // at 30 in this record and shares none with them.
    m_Analog1 = U16(r, 12);
    m_Battery = Tenths(U16(r, 14));
    m_Analog2 = U16(r, 16);
    m_Heading = Tenths(I16(r, 18));
    m_Pitch = Tenths(I16(r, 20));
    m_Roll = Tenths(I16(r, 22));
    m_Pressure = Pressure(r, 24, 26);
    m_Temperature = Hundredths(I16(r, 28));
    m_SoundSpeed = Tenths(U16(r, 30));
    for (size_t i = 0; i < 3; ++i)
        m_ExtraWord[i] = U16(r, 34 + 2 * i);
}

// The high-resolution profile's sensors.
void CSensorData::DecodeHighResolutionSensors(const SYSTEMTIME* overrideTime, const BYTE* r)
{
    SetTimes(overrideTime, r);
    // The error word is at 12 here, not at 10 as in the other profiles; the analog inputs have
    // their own words at 30 and 32.
    m_Error = U16(r, 12);
    m_Status = SignedByte(r, 25);
    m_Battery = Tenths(U16(r, 14));
    m_SoundSpeed = Tenths(U16(r, 16));
    // Unsigned, unlike the heading of the ordinary profile records.
    m_Heading = Tenths(U16(r, 18));
    m_Pitch = Tenths(I16(r, 20));
    m_Roll = Tenths(I16(r, 22));
    m_Pressure = Pressure(r, 24, 26);
    m_Temperature = Hundredths(I16(r, 28));
    m_Analog1 = InSensorFields(m_Setup.m_AnalogRouting1) ? U16(r, 30) : 0;
    m_Analog2 = InSensorFields(m_Setup.m_AnalogRouting2) ? U16(r, 32) : 0;
}

BOOL CSensorData::DecodeChecked(const SYSTEMTIME* overrideTime, std::span<const BYTE> record)
{
    const BYTE* r = record.data();
    const unsigned id = r[1];
    // Every field read lies before the checksum word.
    const int fieldsEnd = SensorFieldsEnd(id, m_Setup.m_Kind);
    // The last two bytes are the checksum word. For an end of 30 a record of 32 bytes passes and
    // one of 31 is refused. This stands before the switch so that a refused record changes no
    // member.
    if (fieldsEnd > 0 && GetRecordSize(r) - 2 < fieldsEnd)
        return FALSE;

    switch (id) {
    case REC_VELOCITY:
    case REC_VELOCITY_EXT:
        // Any routing other than 0 counts for the velocity records, while the profile records
        // below accept 1 and 3. With input 2 routed as 2, the word at 16 is therefore an analog
        // input here and the speed of sound there.
        DecodeProfileSensors(overrideTime, r, m_Setup.m_AnalogRouting1 != 0, m_Setup.m_AnalogRouting2 != 0);
        break;
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_PROFILE_ALT:
    case REC_PROFILE_COMPACT:
        DecodeProfileSensors(overrideTime, r, InSensorFields(m_Setup.m_AnalogRouting1),
                             InSensorFields(m_Setup.m_AnalogRouting2));
        break;
    case REC_PROFILE_EXT:
        DecodeProfileSensors(overrideTime, r, InSensorFields(m_Setup.m_AnalogRouting1),
                             InSensorFields(m_Setup.m_AnalogRouting2));
        // Words at 110, 112 and 114, followed by the signed value at 116.
        for (size_t i = 0; i < 3; ++i)
            m_WaveWord[i] = U16(r, 110 + 2 * i);
        m_WaveValue = Hundredths(I16(r, 116));
        break;
    case REC_BURST_VELOCITY:
        DecodeBurstSensors(overrideTime, r);
        break;
    case REC_HR_PROFILE:
        DecodeHighResolutionSensors(overrideTime, r);
        break;
    case REC_XB3RP_PROFILE:
        DecodeXb3rpPing(overrideTime, r);
        break;
    case REC_PV_SYSTEM:
        SetTimes(overrideTime, r);
        m_Battery = Tenths(U16(r, 10));
        m_SoundSpeed = Tenths(U16(r, 12));
        m_Heading = Tenths(I16(r, 14));
        m_Pitch = Tenths(I16(r, 16));
        m_Roll = Tenths(I16(r, 18));
        m_Temperature = Hundredths(I16(r, 20));
        // The error is a single byte in this record. Sign extension turns 0x80 into 0xFF80, but
        // the formatters print the low byte, which stays 0x80.
        m_Error = static_cast<uint16_t>(SignedByte(r, 22));
        m_Status = SignedByte(r, 23);
        // One analog word, routed to either input.
        m_Analog1 = m_Setup.m_AnalogRouting1 == 1 ? U16(r, 24) : 0;
        m_Analog2 = m_Setup.m_AnalogRouting2 == 1 ? U16(r, 24) : 0;
        break;
    case REC_TWO_BEAM_PROFILE:
        SetTimes(overrideTime, r);
        m_Error = U16(r, 10);
        m_Temperature = Hundredths(I16(r, 12));
        m_Battery = Tenths(U16(r, 14));
        m_SoundSpeed = Tenths(U16(r, 16));
        // Not sign-extended, unlike the status of the other records: 0x80 becomes 128, not -128.
        m_Status = bytes::U8(r, 19);
        m_Analog1 = m_Setup.m_AnalogRouting1 != 0 ? U16(r, 20) : 0;
        m_Analog2 = m_Setup.m_AnalogRouting2 != 0 ? U16(r, 22) : 0;
        break;
    case REC_SENSOR:
        DecodeSensorRecord(overrideTime, r);
        break;
    // This header has no clock and no status. Without an override m_Time keeps its value, and the
    // points-down flag is worked out again from the earlier status.
    case REC_LV_HEADER:
        m_BoundaryDistance = U16(r, 4) * 0.0001;
        m_BoundaryQuality = U16(r, 6);
        m_Temperature = Hundredths(I16(r, 20));
        m_SoundSpeed = Tenths(U16(r, 22));
        if (overrideTime)
            m_Time = *overrideTime;
        break;
    case REC_STAGE:
        if (m_Setup.m_Kind != INSTRUMENT_TYPE_WAVE_PROFILER) {
            // The stage record carries no heading (bytes 0..3 are the frame).
            m_Heading = 0.0;
            m_Pitch = Tenths(I16(r, 6));
            m_Roll = Tenths(I16(r, 8));
            m_SoundSpeed = Tenths(U16(r, 16));
        }
        break;
    // An id without sensor fields still ends as decoded and returns TRUE, with the sensor values
    // of earlier records in place.
    default:
        break;
    }
    // Sign extension does not touch bit 0, so a status of 0x81, held as -127, still gives 1.
    m_PointsDown = static_cast<uint8_t>(m_Status & 1);
    m_Decoded = 1;
    return TRUE;
}

void CSensorData::FinishAverage()
{
    const int32_t n = m_SampleCount;
    // With no ping accumulated there is nothing to divide by, and the values of the last ensemble
    // stay as they are. A second call in a row thus changes nothing.
    if (n <= 0)
        return;
    m_SumSinHeading /= n;
    m_SumCosHeading /= n;
    m_SumSinPitch /= n;
    m_SumCosPitch /= n;
    m_SumSinRoll /= n;
    m_SumCosRoll /= n;
    m_Battery /= n;
    m_SoundSpeed /= n;
    m_Temperature /= n;
    m_Pressure /= n;
    m_Heading = Atan2Degrees(m_SumSinHeading, m_SumCosHeading);
    m_Pitch = MeanAngle(m_SumSinPitch, m_SumCosPitch);
    m_Roll = MeanAngle(m_SumSinRoll, m_SumCosRoll);
    // MeanAngle gives more than -180, so a wrapped roll ends between 180 and 270: -170 becomes
    // 190, while -80 stays.
    if (m_RollWrap && m_Roll < -90.0)
        m_Roll += 360.0;
    m_MaxSampleCount = std::max(m_MaxSampleCount, n);
    // The count of 0 is what lets the next ping with counter 1 open a new ensemble instead of
    // closing this one again.
    m_SampleCount = 0;
}

// ---- Text -----------------------------------------------------------------------------------

std::string CSensorData::AnalogText(const CAnalogInput* scaling, uint16_t raw) const
{
    // Without a scaling the raw count itself is printed, so 123 appears as 123.0. The conversion
    // is also given the current temperature and salinity, so the text depends on the last decode.
    const double v = scaling ? scaling->Convert(raw, m_Temperature, m_Setup.m_Salinity) : raw;
    return StrPrintf("%5.1lf", v);
}

// The locale date and the time of m_Time; empty fields when it is not a date-time.
std::string CSensorData::DateTimeText() const
{
    const COleDateTime dt(m_Time);
    return dt.FormatLocaleDate() + dt.Format(" %X");
}

std::string CSensorData::FormatSensorLine(const CAnalogInput* analog1, const CAnalogInput* analog2, BOOL scaled,
                                          int first, int second) const
{
    const char* sep = " ";
    const std::string a1 = scaled && analog1 ? AnalogText(analog1, m_Analog1) : StrPrintf("%5d", m_Analog1);
    const std::string a2 = scaled && analog2 ? AnalogText(analog2, m_Analog2) : StrPrintf("%5d", m_Analog2);
    // Only the low byte of the 16-bit error is shown: 0x0140 prints the bits of 0x40.
    const std::string e = ByteToBitString(static_cast<BYTE>(m_Error));
    const std::string s = ByteToBitString(static_cast<BYTE>(m_Status));
    const SYSTEMTIME& t = m_Time;

    std::string line;
    // first counts from 0 and is printed from 1, so 0 and 1 are the lowest pair that selects the
    // longer form.
    if (first < 0 || second < 1) {
        line = StrPrintf("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d%s", t.wMonth, sep, t.wDay, sep, t.wYear, sep,
                         t.wHour, sep, t.wMinute, sep, t.wSecond, sep);
    } else {
        // first is widened before 1 is added, so the largest int does not overflow.
        line = StrPrintf("%2.2d%s%2.2d%s%4.4d%s%2.2d%s%2.2d%s%2.2d.%3.3d%s%5lld%s%5d%s", t.wMonth, sep, t.wDay, sep,
                         t.wYear, sep, t.wHour, sep, t.wMinute, sep, t.wSecond, t.wMilliseconds, sep,
                         static_cast<long long>(first) + 1, sep, second, sep);
    }
    line += StrPrintf("%s%s%s%s%5.1f%s%6.1f%s%5.1f%s%5.1f%s%5.1f%s%8.3f%s%6.2f%s%s%s%s\n", e.c_str(), sep,
                      s.c_str(), sep, m_Battery, sep, m_SoundSpeed, sep, m_Heading, sep, m_Pitch, sep, m_Roll, sep,
                      m_Pressure, sep, m_Temperature, sep, a1.c_str(), sep, a2.c_str());
    return line;
}

std::string CSensorData::FormatCsvLine(const std::string& separator, const CAnalogInput* analog1,
                                       const CAnalogInput* analog2) const
{
    const char* sep = separator.c_str();
    std::string line = DateTimeText() + separator;
    // The separator is passed as an argument and not joined to the format, so a percent sign in it
    // is printed as it stands. The temporary strings behind c_str() live until the statement ends.
    line += StrPrintf("%5.1f%s%5.1f%s%5.1f%s%5.1f%s%7.3f%s%6.2f%s%s%s%s%s\n", m_Battery, sep, m_Heading, sep,
                      m_Pitch, sep, m_Roll, sep, m_Pressure, sep, m_Temperature, sep,
                      AnalogText(analog1, m_Analog1).c_str(), sep, AnalogText(analog2, m_Analog2).c_str(), sep);
    return line;
}

std::string CSensorData::FormatNmeaSentence(const CAnalogInput* analog1, const CAnalogInput* analog2) const
{
    // The inputs go through AnalogText, whose minimum width of five can put leading blanks in
    // their fields.
    const std::string sentence =
        StrPrintf("$PQVMS,%s,%s,%s,%.1f,%.1f,%.1f,%.1f,%.1f,%.3f,%.2f,%s,%s", DateTimeText().c_str(),
                  ByteToBitString(static_cast<BYTE>(m_Error)).c_str(),
                  ByteToBitString(static_cast<BYTE>(m_Status)).c_str(), m_Battery, m_SoundSpeed, m_Heading, m_Pitch,
                  m_Roll, m_Pressure, m_Temperature, AnalogText(analog1, m_Analog1).c_str(),
                  AnalogText(analog2, m_Analog2).c_str());
    return AddNmeaChecksum(sentence);
}
