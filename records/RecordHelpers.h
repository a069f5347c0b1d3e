// Free helpers shared by the record, configuration, processing and export code: the BCD
// clock of records and settings, record time stamps, default noise levels, beam-angle
// scalings, seawater formulas, direction averaging, fixed-length text fields, checksums,
// message assembly, rounding and the probe-check boundary detection.
#pragma once

#include "core/SystemTime.h"
#include "platform/OleDateTime.h"
#include "platform/WinTime.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <string>

// ---- BCD clock --------------------------------------------------------------------------

// Six BCD bytes (two decimal digits each) in record order. The year has two digits: below
// 90 means 2000 + year, otherwise 1900 + year.
struct BcdClock {
    BYTE minute;
    BYTE second;
    BYTE day;
    BYTE hour;
    BYTE year;
    BYTE month;
};
static_assert(sizeof(BcdClock) == 6);

// The clock stored at p (6 bytes) and the clock written to p.
BcdClock ReadBcdClock(const void* p);
void WriteBcdClock(void* p, const BcdClock& clock);

// Limits the byte to 0x99, then low nibble + 10 x high nibble (nibbles above 9 pass).
BYTE BcdToByte(BYTE bcd);
// The low 8 bits of the value, limited to 99, as BCD.
BYTE ByteToBcd(unsigned value);

// OLE DATE of the clock to the second; 0.0 when the fields do not form a valid date.
DATE BcdClockToOleDateTime(const BcdClock& clock);
// Calendar fields of the clock with the given milliseconds; the day of week is 0. The fields
// are not validated.
void BcdClockToSystemTime(SYSTEMTIME& out, const BcdClock& clock, WORD milliseconds);
// Time stamp of a record: its clock at offset 4 and, for ids with a milliseconds field, the
// uint16 at offset 10 (else 0). The caller guarantees at least 12 readable bytes.
CSystemTime GetRecordTime(const void* record);
// The fields of GetRecordTime, without making a time of them.
SYSTEMTIME GetRecordFields(const void* record);
// Year modulo 100, month, day, hour, minute and second as BCD.
void SystemTimeToBcdClock(BcdClock& out, const SYSTEMTIME& st);
// As SystemTimeToBcdClock; an invalid or unconvertible date sets every byte to 0x99.
void OleDateTimeToBcdClock(BcdClock& out, const COleDateTime& dt);

// ---- Instrument defaults and beam geometry ----------------------------------------------

// Default noise level of one beam in amplitude counts for an InstrumentType value and the
// head frequency in kHz.
int GetDefaultNoiseLevel(int instrumentType, int headFrequencyKHz);

// Beam angle in degrees of most heads, and of settings no configuration was read into.
inline constexpr double kDefaultBeamAngle = 25.0;

// Degrees in one radian: angles are in degrees and divided by this for the trigonometry.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// cos(beamAngle), the angle in degrees: the along-beam to vertical factor.
double CosBeamAngle(double beamAngle);

// Along-beam to vertical (x cos(beam angle)) and back, rounded half away from zero to the
// number of decimals in the name; the angle in degrees is that of the head the distance
// belongs to.
double BeamToVertical2(double x, double beamAngle);
double VerticalToBeam2(double x, double beamAngle);
double BeamToVertical3(double x, double beamAngle);
double VerticalToBeam5(double x, double beamAngle);

// ---- Seawater and directions ------------------------------------------------------------

// Speed of sound in seawater (m/s), UNESCO 1983 (Chen and Millero); pressure in dbar.
double CalcSoundSpeed(double salinity, double temperature, double pressure);
// Practical salinity (PSS-78) of the temperature-corrected conductivity ratio Rt.
double PracticalSalinity(double rt, double temperature);
// Practical salinity from conductivity (mS/cm), temperature (degC) and pressure (dbar).
double SalinityFromConductivity(double conductivity, double temperature, double pressure);
// Depth in m from pressure (dbar) and latitude (degrees), UNESCO 1983.
double DepthFromPressure(double pressure, double latitude);

// atan2(y, x) in degrees in [0, 360); 0 when both are 0.
double Atan2Degrees(double y, double x);
// Mean of two directions in degrees, from the means of their sines and cosines.
double MeanDirection(double a, double b);

// ---- Texts, checksums and messages ------------------------------------------------------

// Zero-fills the length bytes of the field and copies at most length characters of the
// text into it (no terminator when the text fills the field).
void StringToCharArray(void* field, const std::string& text, size_t length);
// The text of a fixed-length field up to its first zero byte or its end.
std::string CharArrayToString(const void* field, size_t length);
// Eight '0'/'1' characters, most significant bit first.
std::string ByteToBitString(BYTE value);
// The sentence followed by "*HH\n", HH the XOR of all characters after the leading '$'.
std::string AddNmeaChecksum(const std::string& sentence);
// 16-bit sum of n bytes; 0 for n <= 0.
WORD ByteChecksum(const void* bytes, int n);
// String-table text of prefixId + text + string-table text of suffixId; an id of 0 or one
// the table does not hold adds nothing.
std::string BuildMessage(unsigned prefixId, const std::string& text, unsigned suffixId);

// ---- Rounding ---------------------------------------------------------------------------

// *x rounded to a whole number in single precision, halves away from zero; 0 for null.
float RoundFloat(const float* x);
// x rounded to 5 decimals, halves away from zero.
double RoundTo5Decimals(double x);
// TRUE when |*a - *b| <= 1e-20; FALSE when either pointer is null.
BOOL IsEqualFloat(const float* a, const float* b);

// ---- Probe-check boundary detection -----------------------------------------------------

// Boundary position in one beam's amplitude samples as a fractional sample index, or -1
// when no rise, no curved peak, or no room for the fit window is found.
float FindAmplitudePeak(const BYTE* samples, int count);
// Runs FindAmplitudePeak on each beam's block of samplesPerBeam bytes (at most three
// beams), writes the per-beam results to out (-1 for beams not present) and returns the
// agreed position or -1. samples must hold min(beams, 3) x samplesPerBeam bytes.
float VoteBoundaryPosition(const BYTE* samples, int beams, int samplesPerBeam, float out[3]);
// Distance of sample n for the speed of sound (m/s); -99999 below the valid range.
double ProbeCheckDistance(unsigned n, double soundSpeed);
