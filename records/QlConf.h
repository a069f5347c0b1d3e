// CQlConf: the hardware, head and user configuration records of one instrument, kept byte
// for byte as the instrument wrote them, with the instrument type derived from the serial
// numbers, default records for configurations built from settings, and typed accessors for
// every field (layouts in QlConfRecords.h).
//
// Accessors never check that a record is present: on a zero-filled record they give 0,
// FALSE or an empty text. Setters change only the bits or bytes they own and never refresh
// a checksum; GetConfigRecords and GetHeadConfig do.
#pragma once

#include "records/QlConfRecords.h"
#include "records/InstrumentType.h"
#include "core/Clock.h"
#include "platform/WinTime.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class CQlConf {
public:
    // Zero-filled records, type 0, checksum verification on.
    CQlConf();
    CQlConf(const CQlConf& other);
    virtual ~CQlConf();

    // Copies the three records and the type; the verification flag stays as it is.
    CQlConf& operator=(const CQlConf& other);

    // InstrumentType 0..6 as last derived or set.
    int32_t m_InstrumentType = INSTRUMENT_TYPE_CURRENT_METER;

    // ---- Records ------------------------------------------------------------------------

    void EnableChecksumCheck() { m_VerifyChecksums = 1; }

    // Loaders: accept only a whole record with the right sync byte, id (hardware: 0x05 or
    // 0xFD), size word and, with verification on, checksum. FALSE leaves the object as it
    // was. The hardware loader re-derives the type when a head record is present; the head
    // loader when a hardware record with id 0x05 is present.
    BOOL SetHardwareConfig(std::span<const uint8_t> bytes);
    BOOL SetHeadConfig(std::span<const uint8_t> bytes);
    BOOL SetUserConfig(std::span<const uint8_t> bytes);
    BOOL SetHardwareConfig(const void* bytes, size_t available);
    BOOL SetHeadConfig(const void* bytes, size_t available);
    BOOL SetUserConfig(const void* bytes, size_t available);

    BOOL HasHardwareConfig() const; // sync 0xA5 and id 0x05
    BOOL HasHeadConfig() const;     // sync 0xA5 and id 0x04

    // Stores fresh checksums into all three records, then copies them out.
    void GetConfigRecords(std::span<uint8_t, HARDWARE_CONFIG_SIZE> hardware,
                          std::span<uint8_t, HEAD_CONFIG_SIZE> head,
                          std::span<uint8_t, USER_CONFIG_SIZE> user);
    // Stores a fresh head checksum and returns the head record (224 bytes).
    const BYTE* GetHeadConfig();

    // The records as they are held, checksums untouched.
    std::span<const uint8_t, HARDWARE_CONFIG_SIZE> HardwareRecord() const { return m_Hardware; }
    std::span<const uint8_t, HEAD_CONFIG_SIZE> HeadRecord() const { return m_Head; }
    std::span<const uint8_t, USER_CONFIG_SIZE> UserRecord() const { return m_User; }

    void SetInstrumentTypeProfiler() { m_InstrumentType = INSTRUMENT_TYPE_PROFILER; }

    // ---- Default records ----------------------------------------------------------------

    // Fresh hardware record with the first 8 bytes of serial (zero-padded when shorter) and
    // configuration word 7.
    void SetDefaultHardwareConfig(std::string_view serial);
    // Fresh head record: frequency, the serial cut to 11 characters and zero-terminated, the
    // default transformation matrix of the current type and the number of beams.
    void SetDefaultHeadConfig(std::string_view serial, int frequencyKHz, int beams);
    // Default user record for the type, which becomes the current type. The deployment time
    // is the clock's current local time.
    void SetDefaultUserConfig(int type, const IClock& clock = DefaultClock());
    // Default current-QC and wave-processing store of the user record.
    void SetDefaultProcessingStore();

    // ---- Derived values -----------------------------------------------------------------

    // Derives the type from the serial numbers, stores and returns it. For the two-beam
    // meter it also sets the number of cells from the head serial.
    int GetInstrumentType();
    double GetBeamAngle() const;
    BOOL IsFastSampling() const;

    std::string GetFirmwareVersionText() const;
    double GetFirmwareVersion() const;
    std::string GetKestalFirmwareVersionText() const;
    double GetKestalFirmwareVersion() const;
    // Firmware text with the suffix of the first option that applies.
    std::string GetFirmwareVersionString() const;

    BOOL HasAstOption() const;
    BOOL HasWpcOption() const;
    BOOL HasIceOption() const;
    BOOL HasHrOption() const;
    BOOL HasSpecialModeOption() const;
    BOOL HasPlusOption() const;
    BOOL HasFirmwareFeature() const;
    BOOL HasKestal() const;
    uint64_t GetRecorderSize() const;

    BOOL IsHeadKindA() const;
    // The same test under the name the export code uses.
    BOOL IsListedHeadType() const { return IsHeadKindA(); }
    BOOL IsLabHeadKindB() const;
    BOOL IsHeadKindZ() const;
    BOOL IsSerialFlagA() const;

    double GetSoundSpeed() const;
    void SetSoundSpeed(double metresPerSecond);
    double GetSalinity() const;
    void SetSalinity(double ppt);
    void RebuildSoundSpeedTable();

    // ---- Hardware record accessors ------------------------------------------------------

    std::string GetSerialNumber() const;
    std::string GetKestalId() const;
    BOOL IsSdCardWriteProtected() const;
    BOOL IsSdCardInserted() const;
    BOOL IsSdCardReady() const;
    BOOL IsSdCardSdhc() const;
    BOOL IsSdCardSupported() const;
    BOOL GetHardwareFlag14() const;
    WORD GetAnalogInput1A1() const;
    WORD GetInternalCodeVersion() const;
    WORD GetHardwareRevision() const;
    BOOL IsHighVelocityRange() const;
    int GetPowerOutput() const;          // 0 5V, 1 BATTERY, 2 12V
    int HasAnalogCalibration() const;    // 8 or 0
    WORD GetAnalogInput1A0() const;
    BYTE GetSyncDataOutDelay() const;
    BYTE GetSyncPowerDownDelay() const;
    WORD GetAnalogInput2A1() const;
    WORD GetAnalogInput2A0() const;
    WORD GetSerialOutputDelay() const;
    WORD GetNumberOfResends() const;

    // ---- Head record accessors ----------------------------------------------------------

    BOOL HasPressureSensor() const;
    BOOL HasCompass() const;
    BOOL HasTiltSensor() const;
    BOOL GetHeadFlag8() const;
    BOOL GetHeadFlag10() const;
    // A stored 200 kHz is rewritten to 190 first.
    WORD GetHeadFrequency();
    std::string GetHeadSerialNumber() const;
    WORD GetHeadBeams() const;
    void SetHeadBeams(int beams);

    // ---- User record: plain words (setters store the low 16 bits) -----------------------

    WORD GetT1() const;
    void SetT1(int v);
    WORD GetT2() const;
    void SetT2(int v);
    WORD GetT3() const;
    void SetT3(int v);
    WORD GetT4() const;
    void SetT4(int v);
    WORD GetT5() const;
    void SetT5(int v);
    WORD GetPings() const;
    void SetPings(int v);
    WORD GetAverageInterval() const;
    void SetAverageInterval(int v);
    WORD GetNumberOfBeams() const;
    void SetNumberOfBeams(int v);
    WORD GetTimingControl() const;
    WORD GetPowerControl() const;
    WORD GetSystem11() const;
    void SetSystem11(int v);
    WORD GetSystem12() const;
    void SetSystem12(int v);
    BYTE GetSystem12Low() const;
    void SetSystem12Low(BYTE v);
    BYTE GetSystem12High() const;
    void SetSystem12High(BYTE v);
    WORD GetSystem13() const;
    void SetSystem13(int v);
    WORD GetCompassUpdateRate() const;
    void SetCompassUpdateRate(int v);
    WORD GetCoordinateSystem() const;
    void SetCoordinateSystem(int v);
    WORD GetNumberOfCells() const;
    void SetNumberOfCells(int v);
    WORD GetCellSize() const;
    void SetCellSize(int v);
    WORD GetMeasurementInterval() const;
    void SetMeasurementInterval(int v);
    WORD GetWrapMode() const;
    void SetWrapMode(int v);
    DWORD GetDiagnosticsInterval() const;
    void SetDiagnosticsInterval(DWORD v);
    WORD GetDiagnosticsSamples() const;
    void SetDiagnosticsSamples(int v);
    WORD GetDiagnosticsBeams() const;
    void SetDiagnosticsBeams(int v);
    WORD GetDiagnosticsPings() const;
    void SetDiagnosticsPings(int v);
    WORD GetSoftwareVersion() const;
    WORD GetQcBeamMask() const;
    void SetQcBeamMask(int v);
    WORD GetCorrelationThreshold() const;
    void SetCorrelationThreshold(int v);
    WORD GetDeploymentDays() const;
    void SetDeploymentDays(int v);
    WORD GetT3Lag2() const;
    void SetT3Lag2(int v);
    WORD GetT2Lag2() const;
    void SetT2Lag2(int v);
    WORD GetConfigWord380() const;
    void SetConfigWord380(int v);
    WORD GetModemDeviceId() const;
    void SetModemDeviceId(int v);
    WORD GetWaveProcMethod() const;
    void SetWaveProcMethod(int v);
    WORD GetWaveSmoothingBins() const;
    void SetWaveSmoothingBins(int v); // writes 400 and 402
    WORD GetWaveSpectrumType() const;
    void SetWaveSpectrumType(int v);
    WORD GetWaveBeamMask() const;
    void SetWaveBeamMask(int v);
    WORD GetCalendarInterval1() const;
    void SetCalendarInterval1(int v);
    WORD GetCalendarInterval2() const;
    void SetCalendarInterval2(int v);
    WORD GetCalendarWord() const;
    void SetCalendarWord(int v);
    WORD GetWaveMode() const;
    void SetWaveMode(int v);
    WORD GetSystem33() const;
    void SetDefaultSystem33(); // 0x8000
    WORD GetWaveCellPosition() const;
    void SetWaveCellPosition(int v);
    void SetDefaultSystem34(); // 0x4000 into the wave cell position
    WORD GetSystem35() const;
    void SetSystem35(int v);
    WORD GetWaveCellSize() const;
    void SetWaveCellSize(int v);
    WORD GetWaveSamples() const;
    void SetWaveSamples(int v);
    WORD GetSystem38() const;
    void SetSystem38(int v);
    WORD GetSystem39() const;
    void SetSystem39(int v);
    WORD GetBurstSamples() const;
    void SetBurstSamples(int v);
    WORD GetSystem41() const;
    void SetSystem41(int v);
    WORD GetSystem42() const;
    void SetSystem42(int v);
    WORD GetSystem43() const;
    void SetSystem43(int v);
    WORD GetSystem44() const;
    void SetSystem44(int v);
    WORD GetT1Lag2() const;
    void SetT1Lag2(int v);
    WORD GetStartCommand() const;
    WORD GetExtendedFlags() const;
    void SetHrLagMode(BOOL on); // bit 2 of the extended flags only
    WORD GetPhaseToVel1() const;
    void SetPhaseToVel1(int v);
    WORD GetUa1() const;
    void SetUa1(int v);
    void SetDefaultUa1(); // 0x8000
    WORD GetUah1() const;
    void SetUah1(int v);
    void SetDefaultUah1(); // 0x4000
    WORD GetPhaseToVel2() const;
    void SetPhaseToVel2(int v);
    WORD GetUa2() const;
    void SetUa2(int v);
    WORD GetUah2() const;
    void SetUah2(int v);
    WORD GetLag1() const;
    void SetLag1(int v);
    WORD GetLag2() const;
    void SetLag2(int v);
    // Words 468..475 (PhaseToVel1, Ua1, Uah1, PhaseToVel2) as one little-endian 64-bit value.
    uint64_t GetPhaseToVelPair() const;
    void SetPhaseToVelPair(uint64_t v);
    WORD GetHrProfileRange() const;
    void SetHrProfileRange(int v);
    // The twelve words at 486..509 as one block.
    std::array<int16_t, usercfg::BLOCK_486_WORDS> GetBlock486() const;
    void SetBlock486(const std::array<int16_t, usercfg::BLOCK_486_WORDS>& words);
    WORD GetSystem46() const;
    void SetSystem46(int v);
    WORD GetSystem47() const;
    void SetDefaultSystem47(); // 0x8000
    WORD GetSystem48() const;
    void SetDefaultSystem48(); // 0x4000
    WORD GetSystem49() const;
    void SetSystem49(int v);
    WORD GetSystem50() const;
    void SetSystem50(int v);
    WORD GetSystem51() const;
    void SetSystem51(int v);
    WORD GetSystem52() const;
    void SetSystem52(int v);
    WORD GetSystem53() const;
    void SetSystem53(int v);

    // ---- User record: texts, times and scaled values ------------------------------------

    std::string GetDeploymentName() const;
    void SetDeploymentName(const std::string& name);
    // OLE DATE of the deployment start; 0.0 when the clock is not a valid date.
    DATE GetDeploymentTime() const;
    // An unconvertible date stores 0x99 in every clock byte.
    void SetDeploymentTime(DATE date);
    std::string GetComments() const;
    void SetComments(const std::string& text);

    // Setters truncate toward zero unless noted.
    double GetLowSnrThreshold() const;
    void SetLowSnrThreshold(double dB);
    double GetSidelobeFraction() const;
    void SetSidelobeFraction(double fraction);
    void SetQcWord348(double value);
    double GetEchoSpikeThreshold() const;
    void SetEchoSpikeThreshold(double dB);
    double GetVelocityVariationStd() const;
    void SetVelocityVariationStd(double stdDevs);
    double GetWaveStartFrequency() const;
    void SetWaveStartFrequency(double hz);
    double GetWaveEndFrequency() const;
    void SetWaveEndFrequency(double hz); // also writes the mirror at 424
    double GetWaveAstStartFrequency() const;
    void SetWaveAstStartFrequency(double hz);
    double GetWaveAstEndFrequency() const;
    void SetWaveAstEndFrequency(double hz); // also writes the mirror at 422
    double GetWaveFrequencyStep() const;
    void SetWaveFrequencyStep(double hz);
    double GetWaveMountingHeight() const;
    void SetWaveMountingHeight(double m);
    double GetCompassOffset() const;
    void SetCompassOffset(double degrees); // also writes the QC copy at 354
    double GetPressureOffset() const;
    void SetPressureOffset(double dbar); // also writes the QC copy at 356
    double GetWaveStore414() const;
    void SetWaveStore414(double value);
    double GetSystem33Milli() const;
    void SetSystem33Milli(double value); // rounded
    int GetSystem33Percent() const;
    void SetSystem33Percent(double percent); // rounded
    // Word 444 scaled by the ping count; a ping count of 0 stores 0.
    double GetSystem36Sine() const;
    void SetSystem36Sine(double value);
    // Word 452 scaled by the ping count; a ping count of 0 stores 0.
    double GetSystem40Cosine() const;
    void SetSystem40Cosine(double value);
    BYTE GetBcd426() const;
    void SetBcd426(unsigned v);
    BYTE GetBcd427() const;
    void SetBcd427(unsigned v);
    BYTE GetBcd430() const;
    void SetBcd430(unsigned v);
    BYTE GetBcd431() const;
    void SetBcd431(unsigned v);

    // ---- User record: flags and codes ---------------------------------------------------
    // Setters taking a WORD set their bit only for the value 1; setters taking a BOOL set it
    // for any non-zero value. Two-bit code setters write 1, 2 or 3 and clear the bits for
    // any other value.

    // Timing control (20).
    BOOL IsTimingFlag1() const;
    void SetTimingFlag1(WORD v); // clears bits 0 and 1 first
    BOOL IsTimingFlag3() const;
    void SetTimingFlag3(BOOL on);
    BOOL IsTimingFlag3Clear() const;
    void SetTimingFlag3Clear(BOOL clear); // clears bits 2 and 3, sets bit 3 when clear is 0
    BOOL IsTimingFlag10() const;
    void SetTimingFlag10(BOOL on);
    int GetTimingCode() const;
    void SetTimingCode(int code);
    BOOL IsZCellPowerCode1() const;
    void SetZCellPowerCode(int code);
    // a is always 0, b is bit 9, c is bit 8.
    void GetTimingFlags789(int& a, int& b, int& c) const;
    // Bit 7 when a is 0, bit 9 when b is non-zero, bit 8 when b and c are non-zero.
    void SetTimingFlags789(int a, int b, int c);

    // Power control (22).
    BOOL IsPowerFlag0() const;
    void SetPowerFlag0(BOOL on);
    BOOL IsPowerFlag1() const;
    void SetPowerFlag1(BOOL on);
    int GetPowerLevel() const;
    void SetPowerLevel(int level);

    // System11 (24).
    BOOL IsSystem11Bit5() const;
    void SetSystem11Bit5(WORD v);
    int GetModeCode() const;
    void SetModeCode(int code); // writes the whole word

    // Mode word (58).
    BOOL IsModeFlag0() const;
    void SetModeFlag0(WORD v);
    BOOL IsDiagnosticsEnabled() const;
    void SetDiagnosticsEnabled(WORD v);
    BOOL IsModeFlag2() const;
    void SetModeFlag2(WORD v);
    BOOL IsAdvOutputFormat() const;
    void SetAdvOutputFormat(WORD v);
    void ClearAdvOutputFormat();
    BOOL IsFineVelocityScaling() const;
    void SetFineVelocityScaling(WORD v);
    BOOL IsModeFlag5() const;
    void SetModeFlag5(WORD v);
    BOOL IsModeFlag6() const;
    void SetModeFlag6(WORD v);
    BOOL IsModeFlag7() const;
    void SetModeFlag7(BOOL on);
    BOOL IsModeFlag8() const;
    void SetModeFlag8(WORD v);
    BOOL IsModeFlag9() const;
    void SetModeFlag9(WORD v);
    BOOL IsModeFlag10() const;
    void SetModeFlag10(BOOL on);
    BOOL IsModeFlag11() const;
    void SetModeFlag11(BOOL on);
    BOOL IsModeFlag12() const;     // TRUE when bit 12 is clear
    void SetModeFlag12(BOOL on);   // sets bit 12 when on is 0
    BOOL IsModeFlag14() const;
    void SetModeFlag14(BOOL on);
    BOOL IsLongInterval() const;
    void SetLongInterval(BOOL on);

    // Mode-test word (68).
    BOOL IsModeTestFlag0() const;
    void SetModeTestFlag0(WORD v);
    BOOL IsModeTestFlag1() const;
    void SetModeTestFlag1(WORD v);
    BOOL IsModeTestFlag2() const;
    void SetModeTestFlag2(WORD v);
    BOOL IsCalendarFlag() const;
    void SetCalendarFlag(WORD v);
    BOOL IsModeTestFlag4() const;
    void SetModeTestFlag4(WORD v);
    BOOL IsModeTestFlag8() const;
    void SetModeTestFlag8(WORD v);
    BOOL IsModemEnabled() const;
    void SetModemEnabled(BOOL on);
    BOOL IsModemLowPower() const;
    void SetModemLowPower(WORD v);
    BOOL IsModemAsciiFormat() const;
    void SetModemAsciiFormat(WORD v);
    BOOL IsModeTestFlag12() const;
    void SetModeTestFlag12(BOOL on);
    BOOL IsModeTestFlag14() const;
    void SetModeTestFlag14(BOOL on); // then writes the default processing store
    BOOL IsZCellEnabled() const;
    void SetZCellEnabled(BOOL on);
    int GetHrCode1() const;
    void SetHrCode1(int code);
    int GetHrCode2() const;
    void SetHrCode2(int code);

    // Analog input addresses (70): which source feeds analog inputs 1 and 2.
    void GetAnalogInputRouting(int& in1, int& in2) const;
    void SetAnalogInputRouting(int in1, int in2);
    BOOL IsAnalogInputUsed() const;

    // QC flag word (358).
    BOOL IsSidelobeFromBottom() const;
    void SetSidelobeFromBottom(WORD v);
    BOOL IsRemoveTiltEnabled() const;
    void SetRemoveTiltEnabled(BOOL on);
    BOOL IsBeamRejectionEnabled() const;
    void SetBeamRejectionEnabled(BOOL on);
    void SetQcFlag3(BOOL on);
    BOOL IsSidelobeRejectionEnabled() const;
    void SetSidelobeRejectionEnabled(BOOL on);
    BOOL IsLowSnrRejectionEnabled() const;
    void SetLowSnrRejectionEnabled(BOOL on);
    BOOL IsEchoSpikeRejectionEnabled() const;
    void SetEchoSpikeRejectionEnabled(BOOL on);
    BOOL IsVelocityVariationRejectionEnabled() const;
    void SetVelocityVariationRejectionEnabled(BOOL on);
    BOOL IsCorrelationThresholdEnabled() const;
    void SetCorrelationThresholdEnabled(BOOL on);

    // Wave store flags (420).
    BOOL IsWaveStoreFlag0() const;
    void SetWaveStoreFlag0(WORD v);
    BOOL IsWaveStoreFlag1() const;
    void SetWaveStoreFlag1(BOOL on);
    BOOL IsWaveStoreFlag2() const;
    void SetWaveStoreFlag2(BOOL on);
    BOOL IsWaveStoreFlag3() const;
    void SetWaveStoreFlag3(BOOL on);
    BOOL IsWaveStoreFlag4() const;
    void SetWaveStoreFlag4(WORD v);

    // Wave mode word (436).
    BOOL IsWaveModeFlag0() const;
    void SetWaveModeFlag0(WORD v);
    BOOL IsWaveModeFlag1() const;
    void SetWaveModeFlag1(WORD v);
    BOOL IsWaveModeFlag3() const;
    void SetWaveModeFlag3(BOOL on);
    BOOL IsWaveSuvEnabled() const;
    void SetWaveSuvEnabled(BOOL on);
    BOOL IsWaveModeFlag5() const;
    void SetWaveModeFlag5(BOOL on);
    void SetWaveModeFlag6(BOOL on);
    int GetWaveModeCode() const; // bits 5-6
    void SetWaveModeCode(int code);
    int GetWaveBurstCode() const; // bits 1-2: 0, 1 (bit 1 alone) or 2 (both)
    void SetWaveBurstCode(int code);
    int GetWaveDataKind() const; // bit 6 -> 2, else bit 0 -> 1, else 0
    void SetWaveDataKind(int kind);

    // Word 454: the whole word on the XB3RP platform, else its bit 0.
    WORD GetXb3rpWaveDataKind() const;
    void SetXb3rpWaveDataKind(int kind);

private:
    WORD HwWord(size_t off) const;
    WORD HeadWord(size_t off) const;
    WORD UserWord(size_t off) const;
    void PutUser(size_t off, WORD v);
    BOOL UserBit(size_t off, int bit) const;
    // Clears the bit, then sets it when on is TRUE.
    void PutUserBit(size_t off, int bit, bool on);
    int UserCode(size_t off, int shift) const;
    void PutUserCode(size_t off, int shift, int code);
    // Ping count used by the scaled wave words: word 14, halved when word 24 bit 5 is set.
    int ScalingPings() const;

    int32_t m_VerifyChecksums = 1;
    uint8_t m_Hardware[HARDWARE_CONFIG_SIZE];
    uint8_t m_Head[HEAD_CONFIG_SIZE];
    uint8_t m_User[USER_CONFIG_SIZE];
};

// Default transformation matrix (beam to XYZ, words / 4096) of a type, nine words row-major.
void GetDefaultTransformMatrix(int type, int16_t out[9]);

// Default words of the alternative-profile block (user words 486..509) of a type: one table for
// the profiler, one for every other type.
using Block486 = std::array<int16_t, usercfg::BLOCK_486_WORDS>;
const Block486& GetDefaultBlock486(int type);

// The hardware serial begins "XB3RP".
BOOL IsXb3rpInstrument(const CQlConf& conf);

// The first length bytes, read as text up to a zero byte, contain "V-Plume" or begin with
// 'N' followed by a decimal digit.
BOOL IsSpecialWaveSerial(const void* text, size_t length);
