// Typed field accessors of CQlConf. Each touches only the bits or bytes of its own field;
// none refreshes a checksum.

#include "records/QlConf.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordHelpers.h"

#include <cmath>

using namespace usercfg;

namespace {

// Scaled setters: value x factor (the inverse of the getter's scale) into the stored word.
uint16_t TruncatedU16(double value, double factor) { return CheckedFloatToInt<uint16_t>(value * factor); }
// Signed twin of TruncatedU16, for offsets that may be negative: -2.5 with factor 10 goes into the
// conversion as -25.
int16_t TruncatedI16(double value, double factor) { return CheckedFloatToInt<int16_t>(value * factor); }

// The angle is 25 degrees, divided into radians for the library call; the sine is about 0.4226 and
// the cosine about 0.9063. std::sin and std::cos are ordinary run-time functions, hence const here
// where kCosineWordScale is constexpr. Do not call the System36 or System40 accessors from the
// constructor of a static object elsewhere, since it could run before these are set.
const double kSin25 = std::sin(25.0 / kDegreesPerRadian);
const double kCos25 = std::cos(25.0 / kDegreesPerRadian);
// Scale of the burst sample word besides cos 25 and the ping count.
constexpr double kCosineWordScale = 0.0478;

// Bit 0 is the lowest. The result is exactly 0 or 1 whatever the position, so it converts cleanly
// to BOOL; bit 15 is no exception, because the unsigned word is widened before the shift.
bool HasBit(WORD w, int bit) { return (w >> bit) & 1; }

} // namespace

// ---- Hardware record ------------------------------------------------------------------------

std::string CQlConf::GetSerialNumber() const { return CharArrayToString(m_Hardware + hwcfg::SERIAL, hwcfg::SERIAL_LEN); }
// The id is a 16-bit number turned into decimal text without padding, so it ranges from "0" to
// "65535".
std::string CQlConf::GetKestalId() const { return std::to_string(HwWord(hwcfg::KESTAL_ID)); }
// The card flags and flag 14 are separate bits of one configuration word, read afresh on each
// call. They are reported independently: "ready" is not combined with "inserted" here, so a caller
// that needs both has to test both.
BOOL CQlConf::IsSdCardWriteProtected() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_SD_WRITE_PROTECTED); }
BOOL CQlConf::IsSdCardInserted() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_SD_INSERTED); }
BOOL CQlConf::IsSdCardReady() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_SD_READY); }
BOOL CQlConf::IsSdCardSdhc() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_SD_SDHC); }
BOOL CQlConf::IsSdCardSupported() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_SD_SUPPORTED); }
BOOL CQlConf::GetHardwareFlag14() const { return HasBit(HwWord(hwcfg::CONFIG_WORD), hwcfg::CFG_FLAG14); }
WORD CQlConf::GetAnalogInput1A1() const { return HwWord(hwcfg::ANALOG1_A1); }
WORD CQlConf::GetInternalCodeVersion() const { return HwWord(hwcfg::INTERNAL_CODE_VERSION); }
WORD CQlConf::GetHardwareRevision() const { return HwWord(hwcfg::HARDWARE_REVISION); }
BOOL CQlConf::IsHighVelocityRange() const { return HasBit(HwWord(hwcfg::STATUS_WORD), hwcfg::STATUS_HIGH_VELOCITY_RANGE); }

// Turns two status bits into one code: 1 for battery, 2 for 12 V, 0 when neither bit is set.
int CQlConf::GetPowerOutput() const
{
    const WORD w = HwWord(hwcfg::STATUS_WORD);
    // Battery is tested first and therefore wins: a status word with both bits set gives 1, not 2.
    if (HasBit(w, hwcfg::STATUS_POWER_BATTERY))
        return 1;
    if (HasBit(w, hwcfg::STATUS_POWER_12V))
        return 2;
    return 0;
}

// Returns the masked bit in place instead of 0 or 1, so a set flag comes back as 1 <<
// STATUS_ANALOG_CALIBRATION. Compare the result with zero, not with TRUE.
int CQlConf::HasAnalogCalibration() const { return HwWord(hwcfg::STATUS_WORD) & (1 << hwcfg::STATUS_ANALOG_CALIBRATION); }
WORD CQlConf::GetAnalogInput1A0() const { return HwWord(hwcfg::ANALOG1_A0); }
BYTE CQlConf::GetSyncDataOutDelay() const { return m_Hardware[hwcfg::SYNC_DATA_OUT_DELAY]; }
BYTE CQlConf::GetSyncPowerDownDelay() const { return m_Hardware[hwcfg::SYNC_POWER_DOWN_DELAY]; }
WORD CQlConf::GetAnalogInput2A1() const { return HwWord(hwcfg::ANALOG2_A1); }
WORD CQlConf::GetAnalogInput2A0() const { return HwWord(hwcfg::ANALOG2_A0); }
// One word holds two values: the delay in the low 12 bits (0 to 4095) and the resend count in the
// top 4 (0 to 15). The word 0x3064 gives a delay of 0x064 = 100 and 3 resends.
WORD CQlConf::GetSerialOutputDelay() const { return HwWord(hwcfg::SERIAL_OUTPUT) & 0x0FFF; }
WORD CQlConf::GetNumberOfResends() const { return HwWord(hwcfg::SERIAL_OUTPUT) >> 12; }

// ---- Head record ----------------------------------------------------------------------------

BOOL CQlConf::HasPressureSensor() const { return HasBit(HeadWord(headcfg::SENSOR_WORD), headcfg::SENSOR_PRESSURE); }
BOOL CQlConf::HasCompass() const { return HasBit(HeadWord(headcfg::SENSOR_WORD), headcfg::SENSOR_COMPASS); }
BOOL CQlConf::HasTiltSensor() const { return HasBit(HeadWord(headcfg::SENSOR_WORD), headcfg::SENSOR_TILT); }
BOOL CQlConf::GetHeadFlag8() const { return HasBit(HeadWord(headcfg::SENSOR_WORD), headcfg::SENSOR_FLAG8); }
BOOL CQlConf::GetHeadFlag10() const { return HasBit(HeadWord(headcfg::SENSOR_WORD), headcfg::SENSOR_FLAG10); }

// Not const, because reading may change the record: the reported code is replaced in m_Head by the
// actual one, and the value returned is the patched one. Code that copies or compares the raw head
// bytes can therefore see different contents before and after the first call.
WORD CQlConf::GetHeadFrequency()
{
    // Further calls find the corrected value and skip the write, so repeating the call does no
    // harm. Other frequencies are returned as stored.
    if (HeadWord(headcfg::FREQUENCY) == headcfg::FREQUENCY_REPORTED_200)
        bytes::PutU16(m_Head, headcfg::FREQUENCY, headcfg::FREQUENCY_ACTUAL_190);
    return HeadWord(headcfg::FREQUENCY);
}

std::string CQlConf::GetHeadSerialNumber() const { return CharArrayToString(m_Head + headcfg::SERIAL, headcfg::SERIAL_LEN); }
WORD CQlConf::GetHeadBeams() const { return HeadWord(headcfg::BEAMS); }
// The cast keeps the low 16 bits with no range check: 65537 would be stored as 1 and -1 as 65535.
// Callers must pass a count that fits.
void CQlConf::SetHeadBeams(int beams) { bytes::PutU16(m_Head, headcfg::BEAMS, static_cast<uint16_t>(beams)); }

// ---- User record: plain words ---------------------------------------------------------------

#define QLCONF_PLAIN_WORD(Name, Offset)                                                                      \
    WORD CQlConf::Get##Name() const { return UserWord(Offset); }                                             \
    void CQlConf::Set##Name(int v) { PutUser(Offset, static_cast<WORD>(v)); }

// The setters take an int and keep its low 16 bits, so -1 reads back as 65535 and 65536 as 0.
// Offsets count bytes, which is why the numbered words after SYSTEM46 advance by 2; words 47 and
// 48 have their own accessors further down. Some of these words have a second view below:
// WaveCellSize is also scaled by System36Sine, BurstSamples by System40Cosine, and
// WaveCellPosition is what SetDefaultSystem34 writes.
QLCONF_PLAIN_WORD(T1, T1)
QLCONF_PLAIN_WORD(T2, T2)
QLCONF_PLAIN_WORD(T3, T3)
QLCONF_PLAIN_WORD(T4, T4)
QLCONF_PLAIN_WORD(T5, T5)
QLCONF_PLAIN_WORD(Pings, PINGS)
QLCONF_PLAIN_WORD(AverageInterval, AVERAGE_INTERVAL)
QLCONF_PLAIN_WORD(NumberOfBeams, BEAMS)
QLCONF_PLAIN_WORD(System11, SYSTEM11)
QLCONF_PLAIN_WORD(System12, SYSTEM12)
QLCONF_PLAIN_WORD(System13, SYSTEM13)
QLCONF_PLAIN_WORD(CompassUpdateRate, COMPASS_UPDATE_RATE)
QLCONF_PLAIN_WORD(CoordinateSystem, COORDINATE_SYSTEM)
QLCONF_PLAIN_WORD(NumberOfCells, CELLS)
QLCONF_PLAIN_WORD(CellSize, CELL_SIZE)
QLCONF_PLAIN_WORD(MeasurementInterval, MEASUREMENT_INTERVAL)
QLCONF_PLAIN_WORD(WrapMode, WRAP_MODE)
QLCONF_PLAIN_WORD(DiagnosticsSamples, DIAGNOSTICS_SAMPLES)
QLCONF_PLAIN_WORD(DiagnosticsBeams, DIAGNOSTICS_BEAMS)
QLCONF_PLAIN_WORD(DiagnosticsPings, DIAGNOSTICS_PINGS)
QLCONF_PLAIN_WORD(QcBeamMask, QC_BEAM_MASK)
QLCONF_PLAIN_WORD(CorrelationThreshold, QC_CORRELATION_THRESHOLD)
QLCONF_PLAIN_WORD(DeploymentDays, DEPLOYMENT_DAYS)
QLCONF_PLAIN_WORD(T3Lag2, T3_LAG2)
QLCONF_PLAIN_WORD(T2Lag2, T2_LAG2)
QLCONF_PLAIN_WORD(ConfigWord380, CONFIG_WORD_380)
QLCONF_PLAIN_WORD(ModemDeviceId, MODEM_DEVICE_ID)
QLCONF_PLAIN_WORD(WaveProcMethod, WAVE_METHOD)
QLCONF_PLAIN_WORD(WaveSpectrumType, WAVE_SPECTRUM)
QLCONF_PLAIN_WORD(WaveBeamMask, WAVE_BEAM_MASK)
QLCONF_PLAIN_WORD(CalendarInterval1, CALENDAR_INTERVAL1)
QLCONF_PLAIN_WORD(CalendarInterval2, CALENDAR_INTERVAL2)
QLCONF_PLAIN_WORD(CalendarWord, CALENDAR_WORD)
QLCONF_PLAIN_WORD(WaveMode, WAVE_MODE)
QLCONF_PLAIN_WORD(WaveCellPosition, WAVE_CELL_POSITION)
QLCONF_PLAIN_WORD(System35, SYSTEM35)
QLCONF_PLAIN_WORD(WaveCellSize, WAVE_CELL_SIZE)
QLCONF_PLAIN_WORD(WaveSamples, WAVE_SAMPLES)
QLCONF_PLAIN_WORD(System38, SYSTEM38)
QLCONF_PLAIN_WORD(System39, SYSTEM39)
QLCONF_PLAIN_WORD(BurstSamples, BURST_SAMPLES)
QLCONF_PLAIN_WORD(System41, SYSTEM41)
QLCONF_PLAIN_WORD(System42, SYSTEM42)
QLCONF_PLAIN_WORD(System43, SYSTEM43)
QLCONF_PLAIN_WORD(System44, SYSTEM44)
QLCONF_PLAIN_WORD(T1Lag2, T1_LAG2)
QLCONF_PLAIN_WORD(PhaseToVel1, PHASE_TO_VEL1)
QLCONF_PLAIN_WORD(Ua1, UA1)
QLCONF_PLAIN_WORD(Uah1, UAH1)
QLCONF_PLAIN_WORD(PhaseToVel2, PHASE_TO_VEL2)
QLCONF_PLAIN_WORD(Ua2, UA2)
QLCONF_PLAIN_WORD(Uah2, UAH2)
QLCONF_PLAIN_WORD(Lag1, LAG1)
QLCONF_PLAIN_WORD(Lag2, LAG2)
QLCONF_PLAIN_WORD(HrProfileRange, HR_PROFILE_RANGE)
QLCONF_PLAIN_WORD(System46, SYSTEM46)
QLCONF_PLAIN_WORD(System49, SYSTEM46 + 6)
QLCONF_PLAIN_WORD(System50, SYSTEM46 + 8)
QLCONF_PLAIN_WORD(System51, SYSTEM46 + 10)
QLCONF_PLAIN_WORD(System52, SYSTEM46 + 12)
QLCONF_PLAIN_WORD(System53, SYSTEM46 + 14)

#undef QLCONF_PLAIN_WORD

WORD CQlConf::GetTimingControl() const { return UserWord(TIMING_CONTROL); }
WORD CQlConf::GetPowerControl() const { return UserWord(POWER_CONTROL); }
// The byte accessors work on the two halves of the word that GetSystem12 and SetSystem12 handle
// whole. Setting one half keeps the other, while a later SetSystem12 replaces both.
BYTE CQlConf::GetSystem12Low() const { return m_User[SYSTEM12]; }
void CQlConf::SetSystem12Low(BYTE v) { m_User[SYSTEM12] = v; }
BYTE CQlConf::GetSystem12High() const { return m_User[SYSTEM12 + 1]; }
void CQlConf::SetSystem12High(BYTE v) { m_User[SYSTEM12 + 1] = v; }
// A 32-bit value, so it occupies four bytes from its offset, unlike the two-byte words around it.
DWORD CQlConf::GetDiagnosticsInterval() const { return bytes::U32(m_User, DIAGNOSTICS_INTERVAL); }
void CQlConf::SetDiagnosticsInterval(DWORD v) { bytes::PutU32(m_User, DIAGNOSTICS_INTERVAL, v); }
WORD CQlConf::GetSoftwareVersion() const { return UserWord(SOFTWARE_VERSION); }
WORD CQlConf::GetStartCommand() const { return UserWord(START_COMMAND); }
WORD CQlConf::GetExtendedFlags() const { return UserWord(EXTENDED_FLAGS); }
void CQlConf::SetHrLagMode(BOOL on) { PutUserBit(EXTENDED_FLAGS, EXTENDED_HR_LAG_MODE, on != 0); }

WORD CQlConf::GetWaveSmoothingBins() const { return UserWord(WAVE_SMOOTHING_BINS); }
// The bin count is kept in two places and the getter reads just one of them. Write both here, or
// the two copies drift apart without the getter showing it.
void CQlConf::SetWaveSmoothingBins(int v)
{
    PutUser(WAVE_SMOOTHING_BINS_A, static_cast<WORD>(v));
    PutUser(WAVE_SMOOTHING_BINS, static_cast<WORD>(v));
}

// This word has three readings: raw here, signed thousandths in GetSystem33Milli and percent in
// GetSystem33Percent. A write through one setter changes what the other getters return.
WORD CQlConf::GetSystem33() const { return UserWord(SYSTEM33); }
// As raw bits the default 0x8000 is 32768. The signed reading of the same word gives -32.768, and
// the percent reading gives 32768 / 327.67, rounded to 100.
void CQlConf::SetDefaultSystem33() { PutUser(SYSTEM33, 0x8000); }
// Stores into the word that SetWaveCellPosition uses, so it discards a cell position set earlier;
// GetWaveCellPosition then returns 16384.
void CQlConf::SetDefaultSystem34() { PutUser(WAVE_CELL_POSITION, 0x4000); }
void CQlConf::SetDefaultUa1() { PutUser(UA1, 0x8000); }
void CQlConf::SetDefaultUah1() { PutUser(UAH1, 0x4000); }
// Words 47 and 48 lie 2 and 4 bytes after SYSTEM46. They have a getter and a fixed default but no
// general setter here, unlike words 49 to 53.
WORD CQlConf::GetSystem47() const { return UserWord(SYSTEM46 + 2); }
void CQlConf::SetDefaultSystem47() { PutUser(SYSTEM46 + 2, 0x8000); }
WORD CQlConf::GetSystem48() const { return UserWord(SYSTEM46 + 4); }
void CQlConf::SetDefaultSystem48() { PutUser(SYSTEM46 + 4, 0x4000); }

// Moves eight bytes in one go, starting at PHASE_TO_VEL1. That spans four 16-bit words, so the
// setter also replaces the three words that follow the first.
uint64_t CQlConf::GetPhaseToVelPair() const { return bytes::U64(m_User, PHASE_TO_VEL1); }
void CQlConf::SetPhaseToVelPair(uint64_t v) { bytes::PutU64(m_User, PHASE_TO_VEL1, v); }

// Unpacks the block as signed 16-bit words, word i lying 2 * i bytes after BLOCK_486; word 3, for
// example, starts 6 bytes in. SetBlock486 uses the same layout, so an array that is read and
// written back unchanged leaves the values as they were.
std::array<int16_t, BLOCK_486_WORDS> CQlConf::GetBlock486() const
{
    std::array<int16_t, BLOCK_486_WORDS> words{};
    for (int i = 0; i < BLOCK_486_WORDS; ++i)
        words[i] = bytes::I16(m_User, BLOCK_486 + 2 * static_cast<size_t>(i));
    return words;
}

void CQlConf::SetBlock486(const std::array<int16_t, BLOCK_486_WORDS>& words)
{
    for (int i = 0; i < BLOCK_486_WORDS; ++i)
        bytes::PutI16(m_User, BLOCK_486 + 2 * static_cast<size_t>(i), words[i]);
}

// ---- User record: texts, times and scaled values --------------------------------------------

std::string CQlConf::GetDeploymentName() const { return CharArrayToString(m_User + DEPLOYMENT_NAME, DEPLOYMENT_NAME_LEN); }
// The field has a fixed size inside the record, so its length goes along with the text; the getter
// uses the same length, and the two must stay in step.
void CQlConf::SetDeploymentName(const std::string& name) { StringToCharArray(m_User + DEPLOYMENT_NAME, name, DEPLOYMENT_NAME_LEN); }
std::string CQlConf::GetComments() const { return CharArrayToString(m_User + COMMENTS, COMMENTS_LEN); }
void CQlConf::SetComments(const std::string& text) { StringToCharArray(m_User + COMMENTS, text, COMMENTS_LEN); }

DATE CQlConf::GetDeploymentTime() const { return BcdClockToOleDateTime(ReadBcdClock(m_User + DEPLOYMENT_TIME)); }

void CQlConf::SetDeploymentTime(DATE date)
{
    // Zeroed first, so that a field the conversion leaves alone goes into the record as 0 and not
    // as an indeterminate value.
    BcdClock clock{};
    OleDateTimeToBcdClock(clock, COleDateTime(date));
    WriteBcdClock(m_User + DEPLOYMENT_TIME, clock);
}

// The getters and setters from here on use reciprocal factors, and changing one without the other
// breaks the round trip. Here the unit is a tenth of a dB: 3.5 dB is stored as 35 and read as 35 *
// 0.1. An unsigned word in tenths can represent 0 to 6553.5.
double CQlConf::GetLowSnrThreshold() const { return UserWord(QC_LOW_SNR) * 0.1; }
void CQlConf::SetLowSnrThreshold(double dB) { PutUser(QC_LOW_SNR, TruncatedU16(dB, 10.0)); }
double CQlConf::GetSidelobeFraction() const { return UserWord(QC_SIDELOBE_FRACTION) * 0.01; }
void CQlConf::SetSidelobeFraction(double fraction) { PutUser(QC_SIDELOBE_FRACTION, TruncatedU16(fraction, 100.0)); }
// Stored in hundredths like the sidelobe fraction: 0.25 becomes 25.
void CQlConf::SetQcWord348(double value) { PutUser(QC_WORD_348, TruncatedU16(value, 100.0)); }
double CQlConf::GetEchoSpikeThreshold() const { return UserWord(QC_ECHO_SPIKE) * 0.1; }
void CQlConf::SetEchoSpikeThreshold(double dB) { PutUser(QC_ECHO_SPIKE, TruncatedU16(dB, 10.0)); }
double CQlConf::GetVelocityVariationStd() const { return UserWord(QC_VELOCITY_VARIATION) * 0.1; }
void CQlConf::SetVelocityVariationStd(double stdDevs) { PutUser(QC_VELOCITY_VARIATION, TruncatedU16(stdDevs, 10.0)); }
// The wave frequencies are held in thousandths of a hertz, so 0.02 Hz is stored as 20 and the
// largest value a word can represent is 65.535 Hz.
double CQlConf::GetWaveStartFrequency() const { return UserWord(WAVE_START_FREQUENCY) * 0.001; }
void CQlConf::SetWaveStartFrequency(double hz) { PutUser(WAVE_START_FREQUENCY, TruncatedU16(hz, 1000.0)); }
double CQlConf::GetWaveEndFrequency() const { return UserWord(WAVE_END_FREQUENCY) * 0.001; }

// The end frequency has a mirror word that GetWaveEndFrequency does not read. Converting once and
// storing the same result twice guarantees that both words match.
void CQlConf::SetWaveEndFrequency(double hz)
{
    const uint16_t w = TruncatedU16(hz, 1000.0);
    PutUser(WAVE_END_FREQUENCY, w);
    PutUser(WAVE_END_FREQUENCY_MIRROR, w);
}

double CQlConf::GetWaveAstStartFrequency() const { return UserWord(WAVE_AST_START_FREQUENCY) * 0.001; }
void CQlConf::SetWaveAstStartFrequency(double hz) { PutUser(WAVE_AST_START_FREQUENCY, TruncatedU16(hz, 1000.0)); }
double CQlConf::GetWaveAstEndFrequency() const { return UserWord(WAVE_AST_END_FREQUENCY) * 0.001; }

// Kept in two words like the ordinary end frequency, with the getter reading the first one.
void CQlConf::SetWaveAstEndFrequency(double hz)
{
    const uint16_t w = TruncatedU16(hz, 1000.0);
    PutUser(WAVE_AST_END_FREQUENCY, w);
    PutUser(WAVE_AST_END_FREQUENCY_MIRROR, w);
}

double CQlConf::GetWaveFrequencyStep() const { return UserWord(WAVE_FREQUENCY_STEP) * 0.001; }
void CQlConf::SetWaveFrequencyStep(double hz) { PutUser(WAVE_FREQUENCY_STEP, TruncatedU16(hz, 1000.0)); }
double CQlConf::GetWaveMountingHeight() const { return UserWord(WAVE_MOUNTING_HEIGHT) * 0.1; }
void CQlConf::SetWaveMountingHeight(double m) { PutUser(WAVE_MOUNTING_HEIGHT, TruncatedU16(m, 10.0)); }
// Read as signed, since an offset can point either way: a stored -25 means -2.5 degrees. An
// unsigned read would turn it into 6551.1.
double CQlConf::GetCompassOffset() const { return bytes::I16(m_User, WAVE_COMPASS_OFFSET) * 0.1; }

// Writes the wave field, which the getter reads, and the copy in the QC area. Both come from one
// conversion so they cannot differ by a step. Signed tenths cover -3276.8 to 3276.7.
void CQlConf::SetCompassOffset(double degrees)
{
    const int16_t w = TruncatedI16(degrees, 10.0);
    bytes::PutI16(m_User, WAVE_COMPASS_OFFSET, w);
    bytes::PutI16(m_User, QC_COMPASS_OFFSET_COPY, w);
}

double CQlConf::GetPressureOffset() const { return bytes::I16(m_User, WAVE_PRESSURE_OFFSET) * 0.001; }

// Same pairing as the compass offset, but in thousandths, which limits the representable range to
// -32.768 to 32.767 dbar.
void CQlConf::SetPressureOffset(double dbar)
{
    const int16_t w = TruncatedI16(dbar, 1000.0);
    bytes::PutI16(m_User, WAVE_PRESSURE_OFFSET, w);
    bytes::PutI16(m_User, QC_PRESSURE_OFFSET_COPY, w);
}

double CQlConf::GetWaveStore414() const { return UserWord(WAVE_STORE_414) * 0.001; }
void CQlConf::SetWaveStore414(double value) { PutUser(WAVE_STORE_414, TruncatedU16(value, 1000.0)); }
double CQlConf::GetSystem33Milli() const { return bytes::I16(m_User, SYSTEM33) * 0.001; }
void CQlConf::SetSystem33Milli(double value) { bytes::PutI16(m_User, SYSTEM33, CheckedRoundToInt<int16_t>(value * 1000.0)); }
// The scale makes 100 percent equal to 32767. Setting 40 gives 13106.8, stored as 13107, which
// divides back to just over 40 and rounds to 40. The word is treated as unsigned here, so values
// up to about 200 percent fit, whereas the Milli accessors treat it as signed.
int CQlConf::GetSystem33Percent() const { return CheckedRoundToInt<int>(UserWord(SYSTEM33) / 327.67); }
void CQlConf::SetSystem33Percent(double percent) { PutUser(SYSTEM33, CheckedRoundToInt<uint16_t>(percent * 327.67)); }

// Ping count used by both scaled pairs below. It depends on two other fields, PINGS and the
// half-pings bit of SYSTEM11, so set those before calling SetSystem36Sine or SetSystem40Cosine.
// Changing them later leaves the stored word alone but changes the value read from it.
int CQlConf::ScalingPings() const
{
    int n = UserWord(PINGS);
    // Integer division drops the half: 25 pings count as 12, and a single ping counts as 0, which
    // the setters then treat like no pings.
    if (UserBit(SYSTEM11, SYSTEM11_HALF_PINGS))
        n /= 2;
    return n;
}

// With 20 scaling pings, a stored 10 gives 10 * 0.4226 * 20 * 0.1, about 8.45. Without pings the
// result is 0 whatever the word holds.
double CQlConf::GetSystem36Sine() const { return UserWord(WAVE_CELL_SIZE) * kSin25 * ScalingPings() * 0.1; }

// Solves the getter's formula for the word. For a value of 10 and 20 scaling pings the quotient is
// 100 / (20 * 0.4226), about 11.8, before it is converted to an integer.
void CQlConf::SetSystem36Sine(double value)
{
    // No pings gives no defined scale; 0 is stored then.
    PutUser(WAVE_CELL_SIZE, CheckedFloatToInt<uint16_t>(GuardedDiv(value * 10.0, ScalingPings() * kSin25)));
}

// Same idea as the sine pair, with cos 25 and an extra factor. A stored 10 with 20 scaling pings
// gives 10 * 0.9063 * 0.0478 * 20 * 100, about 866.
double CQlConf::GetSystem40Cosine() const
{
    return UserWord(BURST_SAMPLES) * kCos25 * kCosineWordScale * ScalingPings() * 100.0;
}

// Inverse of the getter: the factor 100 is undone on the value and the rest forms the divisor. A
// value of 1000 with 20 scaling pings gives 10 / 0.8664, about 11.5, before conversion. When there
// are no pings the divisor is 0 and GuardedDiv takes over, as in SetSystem36Sine.
void CQlConf::SetSystem40Cosine(double value)
{
    PutUser(BURST_SAMPLES,
            CheckedFloatToInt<uint16_t>(GuardedDiv(value * 0.01, ScalingPings() * (kCos25 * kCosineWordScale))));
}

// One byte in binary-coded decimal, a decimal digit per nibble: 25 is stored as 0x25. Two digits
// limit the field to 0 to 99, so keep the setter's argument within that.
BYTE CQlConf::GetBcd426() const { return BcdToByte(m_User[BCD_426]); }
void CQlConf::SetBcd426(unsigned v) { m_User[BCD_426] = ByteToBcd(v); }
BYTE CQlConf::GetBcd427() const { return BcdToByte(m_User[BCD_427]); }
void CQlConf::SetBcd427(unsigned v) { m_User[BCD_427] = ByteToBcd(v); }
BYTE CQlConf::GetBcd430() const { return BcdToByte(m_User[BCD_430]); }
void CQlConf::SetBcd430(unsigned v) { m_User[BCD_430] = ByteToBcd(v); }
BYTE CQlConf::GetBcd431() const { return BcdToByte(m_User[BCD_431]); }
void CQlConf::SetBcd431(unsigned v) { m_User[BCD_431] = ByteToBcd(v); }

// ---- User record: flags and codes -----------------------------------------------------------
// Three setter kinds: WORD arguments set the bit only for 1, BOOL arguments for any non-zero
// value, inverted ones when the argument is 0.

#define QLCONF_FLAG_EQ1(Getter, Setter, Offset, Bit)                                                         \
    BOOL CQlConf::Getter() const { return UserBit(Offset, Bit); }                                            \
    void CQlConf::Setter(WORD v) { PutUserBit(Offset, Bit, v == 1); }

// Differs from the EQ1 kind in its treatment of values other than 0 and 1: an argument of 2 sets
// the bit here but clears it there. Swapping one macro for the other therefore changes what
// callers store.
#define QLCONF_FLAG_NZ(Getter, Setter, Offset, Bit)                                                          \
    BOOL CQlConf::Getter() const { return UserBit(Offset, Bit); }                                            \
    void CQlConf::Setter(BOOL on) { PutUserBit(Offset, Bit, on != 0); }

// For fields wider than one bit, located by the shift of their lowest bit. The width is not a
// macro argument; UserCode and PutUserCode determine it.
#define QLCONF_CODE(Getter, Setter, Offset, Shift)                                                           \
    int CQlConf::Getter() const { return UserCode(Offset, Shift); }                                          \
    void CQlConf::Setter(int code) { PutUserCode(Offset, Shift, code); }

// Timing control (20).
BOOL CQlConf::IsTimingFlag1() const { return UserBit(TIMING_CONTROL, TIMING_FLAG1); }

// Sets the flag for 1 and clears it for other values, but also resets bits 0 and 1 of the timing
// word in both cases.
void CQlConf::SetTimingFlag1(WORD v)
{
    // Clearing goes first, because done afterwards it could wipe the flag just written.
    PutUser(TIMING_CONTROL, UserWord(TIMING_CONTROL) & ~0x0003u);
    PutUserBit(TIMING_CONTROL, TIMING_FLAG1, v == 1);
}

QLCONF_FLAG_NZ(IsTimingFlag3, SetTimingFlag3, TIMING_CONTROL, TIMING_FLAG3)
BOOL CQlConf::IsTimingFlag3Clear() const { return !UserBit(TIMING_CONTROL, TIMING_FLAG3); }

// Inverted counterpart of SetTimingFlag3, though not an exact one: it also resets bits 2 and 3,
// whereas SetTimingFlag3 touches its own bit alone. A non-zero argument leaves the flag clear, and
// 0 sets it.
void CQlConf::SetTimingFlag3Clear(BOOL clear)
{
    PutUser(TIMING_CONTROL, UserWord(TIMING_CONTROL) & ~0x000Cu);
    PutUserBit(TIMING_CONTROL, TIMING_FLAG3, clear == 0);
}

QLCONF_FLAG_NZ(IsTimingFlag10, SetTimingFlag10, TIMING_CONTROL, TIMING_FLAG10)
QLCONF_CODE(GetTimingCode, SetTimingCode, TIMING_CONTROL, TIMING_CODE_SHIFT)
BOOL CQlConf::IsZCellPowerCode1() const { return UserCode(TIMING_CONTROL, TIMING_ZCELL_POWER_SHIFT) == 1; }
// Takes the full code, while the reader above tells just code 1 from the rest.
void CQlConf::SetZCellPowerCode(int code) { PutUserCode(TIMING_CONTROL, TIMING_ZCELL_POWER_SHIFT, code); }

void CQlConf::GetTimingFlags789(int& a, int& b, int& c) const
{
    a = 0;
    // Note the crossing: b belongs to flag 9 and c to flag 8, matching SetTimingFlags789.
    b = UserBit(TIMING_CONTROL, TIMING_FLAG9);
    c = UserBit(TIMING_CONTROL, TIMING_FLAG8);
}

// The first argument is stored inverted, so a = 0 sets flag 7. The third counts only together with
// the second: b = 0, c = 1 clears both flag 9 and flag 8, while b = 1, c = 1 sets both.
void CQlConf::SetTimingFlags789(int a, int b, int c)
{
    PutUserBit(TIMING_CONTROL, TIMING_FLAG7, a == 0);
    PutUserBit(TIMING_CONTROL, TIMING_FLAG9, b != 0);
    PutUserBit(TIMING_CONTROL, TIMING_FLAG8, b != 0 && c != 0);
}

// Power control (22).
QLCONF_FLAG_NZ(IsPowerFlag0, SetPowerFlag0, POWER_CONTROL, POWER_FLAG0)
QLCONF_FLAG_NZ(IsPowerFlag1, SetPowerFlag1, POWER_CONTROL, POWER_FLAG1)
QLCONF_CODE(GetPowerLevel, SetPowerLevel, POWER_CONTROL, POWER_LEVEL_SHIFT)

// System11 (24).
QLCONF_FLAG_EQ1(IsSystem11Bit5, SetSystem11Bit5, SYSTEM11, SYSTEM11_HALF_PINGS)

int CQlConf::GetModeCode() const
{
    // Looks at the low byte alone, so the high byte of SYSTEM11 has no influence on the mode. A
    // low byte that matches none of the three constants is reported as mode 0.
    switch (m_User[SYSTEM11]) {
    case MODE_LOW_BYTE_1:
        return 1;
    case MODE_LOW_BYTE_2:
        return 2;
    case MODE_LOW_BYTE_3:
        return 3;
    default:
        return 0;
    }
}

// Replaces the whole SYSTEM11 word, not just the byte that GetModeCode inspects. This overwrites
// the half-pings bit too, and with it possibly the result of ScalingPings, so choose the mode
// before calling SetSystem11Bit5 or the scaled setters.
void CQlConf::SetModeCode(int code)
{
    switch (code) {
    case 1:
        PutUser(SYSTEM11, MODE_WORD_1);
        break;
    case 2:
        PutUser(SYSTEM11, MODE_WORD_2);
        break;
    case 3:
        PutUser(SYSTEM11, MODE_WORD_3);
        break;
    // A code outside 1 to 3, such as 7 or -1, selects mode word 0 instead of keeping the previous
    // mode.
    default:
        PutUser(SYSTEM11, MODE_WORD_0);
        break;
    }
}

// Mode word (58).
QLCONF_FLAG_EQ1(IsModeFlag0, SetModeFlag0, MODE_WORD, MODE_FLAG0)
QLCONF_FLAG_EQ1(IsDiagnosticsEnabled, SetDiagnosticsEnabled, MODE_WORD, MODE_DIAGNOSTICS)
QLCONF_FLAG_EQ1(IsModeFlag2, SetModeFlag2, MODE_WORD, MODE_FLAG2)
QLCONF_FLAG_EQ1(IsAdvOutputFormat, SetAdvOutputFormat, MODE_WORD, MODE_ADV_OUTPUT)
void CQlConf::ClearAdvOutputFormat() { PutUserBit(MODE_WORD, MODE_ADV_OUTPUT, false); }
QLCONF_FLAG_EQ1(IsFineVelocityScaling, SetFineVelocityScaling, MODE_WORD, MODE_FINE_VELOCITY)
QLCONF_FLAG_EQ1(IsModeFlag5, SetModeFlag5, MODE_WORD, MODE_FLAG5)
QLCONF_FLAG_EQ1(IsModeFlag6, SetModeFlag6, MODE_WORD, MODE_FLAG6)
QLCONF_FLAG_NZ(IsModeFlag7, SetModeFlag7, MODE_WORD, MODE_FLAG7)
QLCONF_FLAG_EQ1(IsModeFlag8, SetModeFlag8, MODE_WORD, MODE_FLAG8)
QLCONF_FLAG_EQ1(IsModeFlag9, SetModeFlag9, MODE_WORD, MODE_FLAG9)
QLCONF_FLAG_NZ(IsModeFlag10, SetModeFlag10, MODE_WORD, MODE_FLAG10)
QLCONF_FLAG_NZ(IsModeFlag11, SetModeFlag11, MODE_WORD, MODE_FLAG11)
BOOL CQlConf::IsModeFlag12() const { return !UserBit(MODE_WORD, MODE_FLAG12_INVERTED); }
// The stored bit means "off", so turning the flag on clears it, and a word of all zeros reads as
// on. Use this pair instead of testing the raw bit.
void CQlConf::SetModeFlag12(BOOL on) { PutUserBit(MODE_WORD, MODE_FLAG12_INVERTED, on == 0); }
QLCONF_FLAG_NZ(IsModeFlag14, SetModeFlag14, MODE_WORD, MODE_FLAG14)
QLCONF_FLAG_NZ(IsLongInterval, SetLongInterval, MODE_WORD, MODE_LONG_INTERVAL)

// Mode-test word (68).
QLCONF_FLAG_EQ1(IsModeTestFlag0, SetModeTestFlag0, MODE_TEST, MODE_TEST_FLAG0)
QLCONF_FLAG_EQ1(IsModeTestFlag1, SetModeTestFlag1, MODE_TEST, MODE_TEST_FLAG1)
QLCONF_FLAG_EQ1(IsModeTestFlag2, SetModeTestFlag2, MODE_TEST, MODE_TEST_FLAG2)
QLCONF_FLAG_EQ1(IsCalendarFlag, SetCalendarFlag, MODE_TEST, MODE_TEST_CALENDAR)
QLCONF_FLAG_EQ1(IsModeTestFlag4, SetModeTestFlag4, MODE_TEST, MODE_TEST_FLAG4)
QLCONF_FLAG_EQ1(IsModeTestFlag8, SetModeTestFlag8, MODE_TEST, MODE_TEST_FLAG8)
QLCONF_FLAG_NZ(IsModemEnabled, SetModemEnabled, MODE_TEST, MODE_TEST_MODEM)
QLCONF_FLAG_EQ1(IsModemLowPower, SetModemLowPower, MODE_TEST, MODE_TEST_MODEM_LOW_POWER)
QLCONF_FLAG_EQ1(IsModemAsciiFormat, SetModemAsciiFormat, MODE_TEST, MODE_TEST_MODEM_ASCII)
QLCONF_FLAG_NZ(IsModeTestFlag12, SetModeTestFlag12, MODE_TEST, MODE_TEST_FLAG12)
BOOL CQlConf::IsModeTestFlag14() const { return UserBit(MODE_TEST, MODE_TEST_FLAG14); }

// Does more than flip a bit: the processing store default is applied whether the flag is switched
// on or off. Call this before setting anything that SetDefaultProcessingStore writes, or those
// values may be replaced.
void CQlConf::SetModeTestFlag14(BOOL on)
{
    PutUserBit(MODE_TEST, MODE_TEST_FLAG14, on != 0);
    SetDefaultProcessingStore();
}

QLCONF_FLAG_NZ(IsZCellEnabled, SetZCellEnabled, MODE_TEST, MODE_TEST_ZCELL)
QLCONF_CODE(GetHrCode1, SetHrCode1, MODE_TEST, MODE_TEST_HR_CODE1_SHIFT)
QLCONF_CODE(GetHrCode2, SetHrCode2, MODE_TEST, MODE_TEST_HR_CODE2_SHIFT)

// QC flag word (358).
QLCONF_FLAG_EQ1(IsSidelobeFromBottom, SetSidelobeFromBottom, QC_FLAGS, QC_SIDELOBE_BOTTOM)
QLCONF_FLAG_NZ(IsRemoveTiltEnabled, SetRemoveTiltEnabled, QC_FLAGS, QC_REMOVE_TILT)
QLCONF_FLAG_NZ(IsBeamRejectionEnabled, SetBeamRejectionEnabled, QC_FLAGS, QC_BEAM_REJECTION)
void CQlConf::SetQcFlag3(BOOL on) { PutUserBit(QC_FLAGS, QC_FLAG3, on != 0); }
QLCONF_FLAG_NZ(IsSidelobeRejectionEnabled, SetSidelobeRejectionEnabled, QC_FLAGS, QC_SIDELOBE_REJECTION)
QLCONF_FLAG_NZ(IsLowSnrRejectionEnabled, SetLowSnrRejectionEnabled, QC_FLAGS, QC_LOW_SNR_REJECTION)
QLCONF_FLAG_NZ(IsEchoSpikeRejectionEnabled, SetEchoSpikeRejectionEnabled, QC_FLAGS, QC_ECHO_SPIKE_REJECTION)
QLCONF_FLAG_NZ(IsVelocityVariationRejectionEnabled, SetVelocityVariationRejectionEnabled, QC_FLAGS,
               QC_VELOCITY_VARIATION_REJECTION)
QLCONF_FLAG_NZ(IsCorrelationThresholdEnabled, SetCorrelationThresholdEnabled, QC_FLAGS, QC_CORRELATION_THRESHOLD_ON)

// Wave store flags (420).
QLCONF_FLAG_EQ1(IsWaveStoreFlag0, SetWaveStoreFlag0, WAVE_STORE_FLAGS, 0)
QLCONF_FLAG_NZ(IsWaveStoreFlag1, SetWaveStoreFlag1, WAVE_STORE_FLAGS, 1)
QLCONF_FLAG_NZ(IsWaveStoreFlag2, SetWaveStoreFlag2, WAVE_STORE_FLAGS, 2)
QLCONF_FLAG_NZ(IsWaveStoreFlag3, SetWaveStoreFlag3, WAVE_STORE_FLAGS, 3)
QLCONF_FLAG_EQ1(IsWaveStoreFlag4, SetWaveStoreFlag4, WAVE_STORE_FLAGS, 4)

// Wave mode word (436).
QLCONF_FLAG_EQ1(IsWaveModeFlag0, SetWaveModeFlag0, WAVE_MODE, WAVE_MODE_FLAG0)
QLCONF_FLAG_EQ1(IsWaveModeFlag1, SetWaveModeFlag1, WAVE_MODE, WAVE_MODE_FLAG1)
QLCONF_FLAG_NZ(IsWaveModeFlag3, SetWaveModeFlag3, WAVE_MODE, WAVE_MODE_FLAG3)
QLCONF_FLAG_NZ(IsWaveSuvEnabled, SetWaveSuvEnabled, WAVE_MODE, WAVE_MODE_SUV)
QLCONF_FLAG_NZ(IsWaveModeFlag5, SetWaveModeFlag5, WAVE_MODE, WAVE_MODE_FLAG5)
void CQlConf::SetWaveModeFlag6(BOOL on) { PutUserBit(WAVE_MODE, WAVE_MODE_FLAG6, on != 0); }
// This code, the wave flags above and the burst code and data kind below all live in the WAVE_MODE
// word. SetWaveMode writes that word whole, so it has to come before the individual setters.
QLCONF_CODE(GetWaveModeCode, SetWaveModeCode, WAVE_MODE, WAVE_MODE_CODE_SHIFT)

#undef QLCONF_FLAG_EQ1
#undef QLCONF_FLAG_NZ
#undef QLCONF_CODE

int CQlConf::GetWaveBurstCode() const
{
    // Flag 1 acts as the gate: when it is clear the code is 0 even if flag 2 is still set.
    if (!UserBit(WAVE_MODE, WAVE_MODE_FLAG1))
        return 0;
    return UserBit(WAVE_MODE, WAVE_MODE_FLAG2) ? 2 : 1;
}

// Code 1 sets flag 1 alone, code 2 sets both flags, and other codes clear both. Writing both bits
// each time matters: a flag 2 left over from code 2 would make a newly set code 1 read as 2.
// SetWaveModeFlag1 alone does not reset flag 2.
void CQlConf::SetWaveBurstCode(int code)
{
    PutUserBit(WAVE_MODE, WAVE_MODE_FLAG1, code == 1 || code == 2);
    PutUserBit(WAVE_MODE, WAVE_MODE_FLAG2, code == 2);
}

int CQlConf::GetWaveDataKind() const
{
    // Flag 6 takes precedence, so kind 2 is returned even if flag 0 is set as well.
    if (UserBit(WAVE_MODE, WAVE_MODE_FLAG6))
        return 2;
    return UserBit(WAVE_MODE, WAVE_MODE_FLAG0) ? 1 : 0;
}

// Writes both flags on each call, which keeps them from being set together: changing from kind 1
// to 2 clears flag 0. Kinds other than 1 and 2 clear both and read back as 0.
void CQlConf::SetWaveDataKind(int kind)
{
    PutUserBit(WAVE_MODE, WAVE_MODE_FLAG6, kind == 2);
    PutUserBit(WAVE_MODE, WAVE_MODE_FLAG0, kind == 1);
}

// The instrument decides how much of SYSTEM41 counts: the whole word for an XB3RP, bit 0 for the
// others. A stored 3 is thus reported as 3 or as 1.
WORD CQlConf::GetXb3rpWaveDataKind() const
{
    return IsXb3rpInstrument(*this) ? UserWord(SYSTEM41) : static_cast<WORD>(UserWord(SYSTEM41) & 1);
}

// Mirrors the getter's split. For an XB3RP the whole word is replaced; otherwise one bit changes
// and the other 15 survive. In the second case just kind 1 sets the bit, so kind 2 reads back as
// 0.
void CQlConf::SetXb3rpWaveDataKind(int kind)
{
    if (IsXb3rpInstrument(*this))
        PutUser(SYSTEM41, static_cast<WORD>(kind));
    else
        PutUserBit(SYSTEM41, 0, kind == 1);
}

// ---- Analog input routing (70) --------------------------------------------------------------

namespace {

// Code given to an analog input by each address nibble, lowest first; 0 = nibble not read.
constexpr int kNibbleCodes[4] = {1, 1, 2, 3};
constexpr int kNibbleCodesVelocimeter[4] = {2, 2, 1, 0};

// Both the reading and the writing of the routing word choose their tables by this test, so
// m_InstrumentType must be set before either is called.
bool IsVelocimeterType(int type)
{
    return type == INSTRUMENT_TYPE_VELOCIMETER || type == INSTRUMENT_TYPE_LAB_VELOCIMETER;
}

// Word 70 of SetAnalogInputRouting by in1 row (1, 2, 3, other) and in2 column (1, 2, 3, other).
constexpr uint16_t kRoutingWords[4][4] = {
    {0x0021, 0x2001, 0x2021, 0x0001},
    {0x0120, 0x0100, 0x0100, 0x0100},
    {0x0121, 0x0101, 0x0101, 0x0101},
    {0x0020, 0x2000, 0x2020, 0x0000},
};
// The same for the point velocimeters: in1 row (1, 2, other), in2 column (1, 2, 3, other).
constexpr uint16_t kRoutingWordsVelocimeter[3][4] = {
    {0x0120, 0x0120, 0x0120, 0x0100},
    {0x0021, 0x0201, 0x0001, 0x0001},
    {0x0020, 0x0200, 0x0000, 0x0000},
};

// Maps 1 to rows - 1 onto the leading rows and sends everything else, including 0 and negative
// values, to the last one. With 4 rows, 3 gives row 2 and 7 gives row 3; with 3 rows, 3 already
// falls into the last row, so the index stays inside the table.
int RowOf(int v, int rows) { return (v >= 1 && v < rows) ? v - 1 : rows - 1; }

} // namespace

// Decodes the word nibble by nibble: a nibble of 1 assigns that position's code to in1, a nibble
// of 2 assigns it to in2, and other values are ignored. An input that no nibble names stays 0.
void CQlConf::GetAnalogInputRouting(int& in1, int& in2) const
{
    in1 = 0;
    in2 = 0;
    const WORD w = UserWord(ANALOG_ADDRESSES);
    const int* codes = IsVelocimeterType(m_InstrumentType) ? kNibbleCodesVelocimeter : kNibbleCodes;
    // Runs from the lowest nibble up, so a later match overrides an earlier one. For 0x2021 on an
    // instrument that is not a velocimeter, nibble 0 sets in1 to 1, nibble 1 sets in2 to 1, and
    // nibble 3 then changes in2 to 3.
    for (int k = 0; k < 4; ++k) {
        if (codes[k] == 0)
            continue;
        const int nibble = (w >> (4 * k)) & 0xF;
        if (nibble == 1)
            in1 = codes[k];
        else if (nibble == 2)
            in2 = codes[k];
    }
}

// Looks the complete word up by the pair of inputs instead of composing it from nibbles. On an
// instrument that is not a velocimeter, in1 = 2 and in2 = 1 select row 1, column 0, giving 0x0120.
void CQlConf::SetAnalogInputRouting(int in1, int in2)
{
    // A non-zero in2 other than 1..3 counts as "non-zero" only in the velocimeter's in1 = 1 row,
    // where every non-zero value gives the same word.
    const int col = (in2 >= 1 && in2 <= 3) ? in2 - 1 : 3;
    WORD w;
    if (IsVelocimeterType(m_InstrumentType)) {
        w = kRoutingWordsVelocimeter[RowOf(in1, 3)][col];
        // For in2 from 1 to 3 the table already holds this word. The test catches values such as 7
        // or -1, which landed in the last column and would otherwise store 0x0100, the word meant
        // for in2 = 0.
        if (in1 == 1 && in2 != 0)
            w = 0x0120;
    } else {
        w = kRoutingWords[RowOf(in1, 4)][col];
    }
    // All four nibbles are replaced together, so nothing of the previous routing remains.
    PutUser(ANALOG_ADDRESSES, w);
}

// Tests for any bit under the mask, so bits outside it do not make the input count as used.
BOOL CQlConf::IsAnalogInputUsed() const { return (UserWord(ANALOG_ADDRESSES) & ANALOG_INPUT_USED_MASK) != 0; }
