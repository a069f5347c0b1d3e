// CConfig: the deployment settings of one instrument in user units (s, m, cm, Hz, m/s, %),
// for one instrument kind at a time, beside the timing words, counts and codes of its user
// configuration record; the conversions between the two, the code tables and per-kind
// defaults, and the check of the settings against the limits of the kind.
//
// "Word N" in the comments is the user configuration record's 16-bit word at byte N, "head
// word N" the head record's. Distances run along the beam as the instrument counts them (cm
// for the timing distances, m for cell sizes) unless marked vertical; vertical ones follow with
// the model's own beam angle. Per-kind rules compare the head frequency in Hz with 210,000,
// 410,000, 610,000 and 1,010,000, so that 200, 400, 600 and 1000 kHz heads fall below the
// respective limit.
//
// The model is a flat aggregate of plain values, copied member by member. The notice sink and
// the clock it holds are not owned: whoever sets them keeps them alive while the model (or a
// copy of it) may validate.
#pragma once

#include "core/Clock.h"
#include "core/Notices.h"
#include "platform/WinTypes.h"
#include "records/ConfigMessages.h"
#include "records/InstrumentType.h"
#include "records/RecordHelpers.h"

#include <cstdint>
#include <string>

class CQlConf;

// Frequency bands of the per-kind rules (head frequency in Hz).
inline constexpr double kBand210k = 210000.0;
inline constexpr double kBand410k = 410000.0;
inline constexpr double kBand610k = 610000.0;
inline constexpr double kBand1010k = 1010000.0;

// Rounds half away from zero: truncates, then adds 1 towards the sign when the dropped
// fraction is 0.5 or more. A value that is not finite comes back unchanged.
double RoundHalfAway(double x);

// ---- Free conversions and code tables ---------------------------------------------------

// Ping interval (1/512 s) to the T5 word: ceil(x).
int PingIntervalToCount(double x);
// Codes 1..6 give 2, 4, 8, 16, 32, 64 Hz; any other code 1 Hz.
int SamplingRateFromCode(int code);
// Codes 1..6 give 256, 128, 64, 32, 16, 8 (1/512 s); any other code 512.
int PingPeriodFromRateCode(int code);
// 2 -> 1, 3..4 -> 2, 5..8 -> 3, 9..16 -> 4, 17..32 -> 5, 33..64 -> 6, anything else 0.
int RateCodeFromRate(int hz);
// Up to 8 -> 6, 16 -> 5, 32 -> 4, 64 -> 3, 128 -> 2, 256 -> 1, above 256 -> 0.
int RateCodeFromPeriod(int word);
// The two lab-velocimeter words of a velocity-range code.
int LabWordAForRangeCode(int code);
int LabWordBForRangeCode(int code);
// Receive count of the velocimeter for a velocity-range code.
int VelocimeterReceiveCount(int code);
// RoundHalfAway(b x 100 / x) with b of the code; turns a receive count into a load and a load
// into a receive count. 0 when x is 0.
int VelocimeterLoadCount(int x, int code);
// Analog output range in m/s of an output code.
double AnalogOutputRangeFromCode(int code);
// Power level 0..3 for a stage range in m.
int PowerLevelFromRange(double m);
// Wave cells needed for a depth and wave cell size: max(1, ceil((depth + 8 + size) / size)).
int WaveCellCount(double depth, double size);

class CConfig {
public:
    CConfig();
    CConfig(const CConfig&) = default;
    CConfig& operator=(const CConfig&) = default;
    // Nothing to release.
    virtual ~CConfig();

    // Clears the wave-store flags and the wave record size, sets the mounting height and
    // word 414 and the wave-frequency defaults.
    void InitWaveProcessingDefaults();
    // Offsets 0, start 0.02 Hz, step 0.01 Hz, end 0.37 Hz below 410,000 else 0.49 Hz, method 2
    // in SUV mode else 4, spectrum type 2, 64 smoothing bins, beam mask 15.
    void InitWaveFrequencyDefaults();

    // ---- Notices and clock ----------------------------------------------------------------

    // Where the notices of Validate that a dialog shows in a box go; null drops them.
    void SetNoticeSink(INoticeSink* sink) { m_NoticeSink = sink; }
    INoticeSink* GetNoticeSink() const { return m_NoticeSink; }
    // The clock Validate reads today's date from; null means the system clock.
    void SetClock(const IClock* clock) { m_Clock = clock; }
    const IClock& GetClock() const;

    // ---- Unit conversions -----------------------------------------------------------------
    // A frequency argument of -1 stands for m_HeadFrequency. Counts are 16-bit words read
    // signed unless marked unsigned. A zero or non-finite divisor from a damaged record gives
    // a finite result (mostly 0) instead of a fault; counts saturate at the limits of int.

    int PulseLengthToCount(double cm, double frequencyHz = -1) const;
    int BlankingToCount(double blankCm, double pulseCm, double frequencyHz = -1) const;
    int CellSizeToCount(double cm, double frequencyHz = -1) const;
    int RangeToCount(double cm) const;
    double CountToPulseLength(int16_t t1, double frequencyHz = -1) const;
    double CountsToBlanking(int16_t t1, int16_t t2, double frequencyHz = -1) const;
    double CountToCellSize(int16_t t3, double frequencyHz = -1) const;
    double CountToRange(int16_t t4) const;
    double CountToPingInterval(int16_t t5) const;
    // Unsigned cell-size word (1/256 count) to metres along the beam, and back (saturating).
    double CountsToDistance(WORD word) const;
    WORD DistanceToCounts(double m) const;
    // Unsigned lag count to metres, and back.
    double LagToDistance(WORD lag) const;
    int DistanceToLag(double m) const;
    int VelocityRangeToLag(double metresPerSecond) const;
    // Vertical extent of n cells of the size (m).
    double GetVerticalExtent(int n, double size) const;
    double GetProfileRange(int cells, double cellSize, double blankCm, double pulseCm) const;
    // Never less than 1.
    int CellsForRange(double range, double cellSize, double blankCm, double pulseCm) const;

    // ---- Codes and tables -----------------------------------------------------------------

    double GetNominalVelocityRange(int code) const;
    int Lag1ForRangeCode(int code) const;
    int Lag2ForRangeCode(int code) const;
    int RangeCodeFromLag(int lag1) const;
    // Never above 65,535.
    int AnalogOutputScaleWord(int code, int rangeCode) const;
    int AnalogOutputCodeFromWord(int word, int rangeCode) const;
    double GetNyquistFrequency() const;
    double GetWaveSamplingRate(int code) const;
    int CompassUpdateRateFor(int code, int interval) const;
    int LimitAverageInterval(int interval) const;
    double DefaultSalinity(int appCode, int scatterCode) const;
    // Blanking in cm along the beam.
    double DefaultBlanking() const;
    // Cell size in m along the beam.
    double DefaultCellSize() const;
    double ZCellSizeForCellSize(double m) const;
    double HrReceiveRange(double a, double b) const;

    // Receive window in cm.
    double ReceiveRange(double cellCm, double blankCm, int cells, double cellSize, int beams) const;

    // ---- Pings and measurement load -------------------------------------------------------

    int LoadFromPings(int pings, int beams, int fourHz) const;
    // At least 1 (2 for kind 5).
    int PingsFromLoad(int load, double blankCm, double rangeCm, int beams, int fourHz) const;
    int PingsFromAverageInterval(int avg, double cellCm, double rangeCm, int beams, int fourHz) const;
    int HrLoadFromPings(int pings, int beams) const;
    int HrPingsFromLoad(int load, double rangeCm, double pingInterval, int beams, int cells, int lagFactor) const;
    int AuxiliaryPings(int waveDataKind, double rangeCm, int beams) const;
    // Power level 0..3, 0 the strongest.
    int RecommendPowerLevel(int appCode, int scatterCode, int rangeCode, int stageFlag) const;

    // ---- Validation -----------------------------------------------------------------------

    // Checks the settings against the limits of the kind and head frequency, corrects what can
    // be corrected and leaves the last finding in m_strConfigMessages. -1 when a stop was
    // reached, else 1 when a warning was given, else 0.
    int Validate();
    // The message of the latest finding of Validate on this model.
    std::string m_strConfigMessages;
    // Text source for the two parts of a composed message; null means the program's own texts.
    MessageModule m_hMessageModule = nullptr;

    // ---- Settings and timing words ------------------------------------------------------

    // Resets the model to the defaults of kind at a head frequency; returns Recalculate's result.
    int SetDefaults(int beams, int kind, double frequencyHz);
    // The derived defaults of m_Kind (average interval, pings mode, blanking, compass rate...).
    void ApplyKindDefaults();
    // Timing words, pings, beams and the kind's other words from the settings, and the
    // distances derived from them.
    void SettingsToHardware();
    // Brings settings and timing words into agreement in the direction m_FromTimingWords names,
    // then validates (not on the newer platform) and predicts. Validate's result, else 0.
    int Recalculate();

    // ---- Deployment predictions ----------------------------------------------------------

    // Power, energy, battery utilisation and the displayed load; then precision, memory and
    // wave record size.
    void PredictPower();
    // Precision and velocity-range members; returns the horizontal precision.
    double PredictPrecision();
    // Whole hours of the deployment in the large profiler's calendar: the first step, then the
    // hours inside and outside the seasons.
    void CalendarHours(int& first, int& inside, int& outside) const;
    // m_MemoryUse, m_ProfileExtent and m_LabDataRate.
    void PredictMemory();
    // m_WaveRecordBytes.
    void PredictWaveRecordBytes();
    // Extra power of the wave processing in the instrument (mW for a deployment of days).
    double WaveProcessingPower(double days, double power) const;

    // ---- Configuration exchange ----------------------------------------------------------

    // Fills the model from the three records of conf (the beam angle from its head),
    // recalculates, validates and predicts; leaves m_FromTimingWords at fromTimingWords.
    // Returns Recalculate's result.
    int ReadConf(CQlConf& conf, BOOL fromTimingWords);
    // Replaces the user record of conf with the model's configuration.
    void WriteConf(CQlConf& conf);
    // Builds the model and conf from a newer-platform configuration record (0xB0, 66 bytes);
    // FALSE, with nothing changed, for a wrong sync byte, id, size word or checksum. The first
    // form reads 66 bytes when the frame is right; the second never reads past available.
    BOOL ReadXb3rpRecord(const BYTE* record, CQlConf& conf);
    BOOL ReadXb3rpRecord(const BYTE* record, size_t available, CQlConf& conf);

    // ---- Indices of the flag arrays -------------------------------------------------------

    static constexpr int kTimingFlagWord20Bit1 = 0;      // m_TimingFlags: the first timing flag
    static constexpr int kTimingFlagWord20Bit3Clear = 1; // m_TimingFlags
    static constexpr int kVelocimeterFlagWord58Bit6 = 0; // m_VelocimeterFlags
    static constexpr int kVelocimeterModeCode = 1;
    static constexpr int kVelocimeterWord26Low = 2;
    static constexpr int kVelocimeterWord27 = 3;
    static constexpr int kLabFlagWord58Bit10 = 0; // m_LabFlags
    static constexpr int kLabFlagWord58Bit11 = 1;
    static constexpr int kLabFlagWord58Bit12Inverted = 2;
    static constexpr int kLabFlagWord58Bit14 = 3;
    static constexpr int kLabFlagWord58Bit15 = 4;
    static constexpr int kLabFlagWord20Bit3 = 5;
    static constexpr int kLabFlagWord20Bit10 = 6;
    static constexpr int kLabFlagWord22Bit0 = 7;
    static constexpr int kLabFlagWord22Bit1 = 8;
    static constexpr int kLabFlagWord22Code = 9;
    static constexpr int kWaveStoreWord420Bit0 = 0; // m_WaveStoreFlags
    static constexpr int kWaveStoreWord420Bit3 = 1;
    static constexpr int kWaveStoreWord420Bit1 = 2;
    static constexpr int kWaveStoreWord420Bit2 = 3;
    static constexpr int kWaveStoreWord420Bit4 = 4;
    static constexpr int kWaveStoreWord68Bit14 = 5;
    static constexpr int kWaveStoreWord58Code1 = 6;

    // ---- Identity and control -------------------------------------------------------------

    int32_t m_Kind = INSTRUMENT_TYPE_CURRENT_METER; // InstrumentType 0..6
    double m_HeadFrequency = 2000000.0;             // Hz
    // Degrees, of the head the settings were read from: turns the distances along the beam
    // into vertical ones and back.
    double m_BeamAngle = kDefaultBeamAngle;
    int32_t m_AstOption = 0;
    int32_t m_HighResolution = 0;    // HR option: the high-resolution rules of kind 2
    int32_t m_SpecialModeOption = 0; // the kind-5 variant with its own block
    int32_t m_IsXb3rp = 0;           // newer platform: no validation
    int32_t m_SettingsLoaded = 0;    // the settings came from a configuration
    int32_t m_FromTimingWords = 0;   // 1: distances follow from the timing words
    int32_t m_ModemEnabled = 0;      // word 68 bit 9
    int32_t m_ModemLowPower = 0;     // word 68 bit 10
    int32_t m_ModemAscii = 0;        // word 68 bit 11
    int32_t m_ModemDeviceId = 0;     // word 382
    int32_t m_SerialOutputFlag = 0;  // word 68 bit 12

    // ---- Settings common to all kinds -----------------------------------------------------

    uint16_t m_MeasurementInterval = 600; // s, word 38
    uint16_t m_AverageInterval = 60;      // s, word 16 (kind 1: 512 / rate; kind 6: 50,000 / rate)
    int16_t m_MeasurementLoad = 0;        // % 1..100
    int32_t m_AutoPings = 1;              // pings follow from the average interval
    int16_t m_Cells = 1;                  // word 34
    double m_CellSize = 1.0;              // m, word 36
    double m_Blanking = 35.0;             // cm
    int32_t m_CoordinateSystem = 0;       // word 32
    uint16_t m_CompassUpdateRate = 2;     // s, word 30
    int16_t m_CompassUpdateCode = 1;      // 0..2
    int16_t m_DeploymentCode = 1;
    int16_t m_EnvironmentCode = 1;
    int32_t m_PowerLevel = 2; // word 20 bits 5-6, 0 the strongest
    int32_t m_ModeFlag0 = 0;  // word 58 bit 0
    double m_SoundSpeed = 1525.0;
    double m_Salinity = 35.0;
    int16_t m_DiagnosticsEnabled = 1;       // word 58 bit 1
    int32_t m_DiagnosticsInterval = 43200;  // s, word 54
    uint16_t m_DiagnosticsSamples = 20;     // word 62
    uint16_t m_DiagnosticsBeams = 1;        // word 64
    uint16_t m_DiagnosticsPings = 20;       // word 66
    int16_t m_WrapMode = 0;                 // word 46
    int32_t m_AnalogInput1 = 0;
    int32_t m_AnalogInput2 = 0;
    int32_t m_AnalogInputBits[3] = {0, 0, 0}; // 0, word 20 bit 9, word 20 bit 8
    int32_t m_ModeFlag8 = 0;                  // word 58 bit 8
    int32_t m_ModeFlag9 = 0;                  // word 58 bit 9: serial CT (kind 0)
    int32_t m_AdvOutputFormat = 0;            // word 58 bit 3 (kind 0)
    int32_t m_ZCellEnabled = 0;               // word 68 bit 15
    int32_t m_ZCellPowerLevel = 0;            // word 20 bits 14-15
    int32_t m_ModeTestFlag2 = 0;              // word 68 bit 2
    double m_DeploymentDays = 30.0;
    double m_BatteryCapacity = 50.0; // Wh
    uint16_t m_ConfigWord380 = 42;
    double m_DeploymentTime = 0.0; // OLE date, words 48..53
    char m_DeploymentName[6] = {};
    char m_Comments[80] = {};

    // ---- Timing words and distances -------------------------------------------------------

    uint16_t m_T1 = 0; // word 4: transmit pulse
    uint16_t m_T2 = 0; // word 6: pulse plus blanking
    uint16_t m_T3 = 0; // word 8: cell length
    uint16_t m_T4 = 0; // word 10: receive window
    uint16_t m_T5 = 0; // word 12: ping interval, 1/512 s
    uint16_t m_T1Lag2 = 0; // word 462
    uint16_t m_T2Lag2 = 0; // word 378
    uint16_t m_T3Lag2 = 0; // word 376
    uint16_t m_PingsWord = 0; // word 14
    uint16_t m_Beams = 3;     // word 18
    uint16_t m_HeadBeams = 3; // head word 220
    double m_PulseLength = 0.0;       // cm
    double m_SecondPulseLength = 0.0; // cm
    double m_CellLength = 0.0;        // cm
    double m_ReceiveRange = 0.0;      // cm
    double m_PingInterval = 512.0;
    int32_t m_FourHzMode = 0;
    int32_t m_TimingFlags[2] = {0, 1}; // word 20 bit 1; 1 when word 20 bit 3 is clear
    uint16_t m_System11 = 0; // word 24
    uint16_t m_System12 = 0; // word 26
    uint16_t m_System13 = 0; // word 28
    uint16_t m_System43 = 0; // word 458
    double m_SamplingVolumePosition = 0.0; // cm (kinds 1 and 6)

    // ---- Velocimeter block (kinds 1 and 6) ------------------------------------------------

    int32_t m_SamplingRateCode = 25; // kind 1: code 0..6; kind 6: Hz
    double m_SamplingRate = 25.0;    // Hz
    int32_t m_VelocityRangeCode = 3;
    uint16_t m_Lag1 = 0; // word 448
    uint16_t m_Lag2 = 0; // word 450
    int32_t m_BurstMode = 0;
    uint16_t m_BurstSamples = 10; // word 452
    int32_t m_AnalogOutputEnabled = 0; // word 58 bit 2
    int32_t m_AnalogOutputRangeCode = 3;
    int32_t m_VelocimeterFlags[4] = {0, 3, 17, 15};
    uint16_t m_LabWords[2] = {0, 0}; // words 506, 508
    int32_t m_LabFlags[10] = {};
    uint16_t m_LabWord460 = 6;
    uint16_t m_LabTimingWords[4] = {0, 0, 0, 0}; // words 468..474
    int32_t m_LabDistanceFlag = 0;               // head word 198 above 100

    // ---- Profiler, wave and AST block (kinds 2, 3, 4, 5) ----------------------------------

    int32_t m_WaveEnabled = 0;      // word 58 bit 1 (kind 4: bit 7, the stage series)
    int32_t m_WaveDataKind = 0;     // word 436
    int32_t m_WaveSamplingCode = 0; // newer platform: Hz; else word 454 bit 0
    int32_t m_WaveSamples = 1024;   // word 446
    int32_t m_WaveInterval = 3600;  // s, word 54
    int32_t m_WavePowerLevel = 0;   // word 22 bits 5-6
    double m_WaveCellSize = 1.0;    // m, word 444
    int32_t m_WaveCellMode = 0;     // word 436 bits 1-2
    double m_WaveCellPosition = 0.0; // cm
    int32_t m_SuvMode = 0;           // word 436 bit 4
    int32_t m_IceMode = 0;           // word 436 bit 5
    int32_t m_AstEnabled = 0;        // word 436 bit 3
    uint16_t m_System33Values[2] = {90, 90};
    double m_WaveDepth = 20.0; // m vertical
    double m_MaxWaveHeight = 10.0;
    double m_AstWindowStart = 10.0;
    double m_AstWindowSize = 4.0;
    int32_t m_AstQualityThreshold = 100;
    int32_t m_AstFlag = 0; // word 24 bit 5
    int32_t m_WaveCellCount = 0;
    uint16_t m_WaveTimingWords[3] = {0, 0, 0}; // words 440, 442, 444
    uint16_t m_WaveLagWords[3] = {0, 0, 0};    // words 448, 450, 452
    int32_t m_WaveWordFlags[2] = {0, 0};       // kind 3: word 68 bits 0, 1
    double m_WaveDistances[2] = {0.0, 0.0};    // cm: wave pulse, wave cell length
    double m_ZCellSize = 0.5;                  // m
    double m_ZCellPulseLength = 0.0;           // cm at 2 MHz
    double m_ZCellBlanking = 40.0;
    double m_ZCellLength = 0.0;
    double m_ZCellReceiveRange = 0.0;
    uint16_t m_ZCellT1 = 0; // word 468
    uint16_t m_ZCellT2 = 0; // word 470
    uint16_t m_ZCellT3 = 0; // word 472
    uint16_t m_ZCellT4 = 437;
    int32_t m_AltProfileFlag = 0; // kind 2: word 68 bit 8
    struct AltProfileWords {
        uint16_t words[2];  // words 448, 450
        int16_t block[12];  // words 486..509
    } m_AltProfileWords = {};
    int32_t m_CurrentFlag7 = 0; // kind 2: word 58 bit 7

    // Wave-processing store (words 384..420; kind 3).
    int32_t m_WaveProcMethod = 4;
    double m_WaveStartFrequency = 0.02;
    double m_WaveFrequencyStep = 0.01;
    double m_WaveEndFrequency = 0.49;
    double m_PressureOffset = 0.0;
    double m_CompassOffset = 0.0;
    int32_t m_WaveSpectrumType = 2;
    int32_t m_WaveSmoothingBins = 64;
    int32_t m_WaveBeamMask = 15;
    double m_WaveMountingHeight = 0.5;
    double m_WaveWord414 = 0.2;
    int32_t m_WaveStoreFlags[7] = {};

    // High-resolution profiler block (kind 2 with m_HighResolution).
    int32_t m_HrLagMode = 1;
    double m_HrProfileRange[2] = {2.0, 2.0}; // m
    double m_HrMaxVelocity = 0.25;           // m/s
    double m_HrLagDistances[3] = {0.0, 0.0, 0.0}; // m vertical, one per lag mode
    double m_HrLag = 0.0;                         // m along the beam
    int32_t m_HrSecondLag = 0;                    // word 482 non-zero
    int32_t m_HrCodes[2] = {0, 0};                // word 68 bits 4-5 and 6-7
    double m_HrSecondBlanking = 0.0;              // cm, from m_T2Lag2
    double m_HrSecondCellLength = 0.0;            // cm, from m_T3Lag2
    // Reduced power on the first ping of an ensemble; no configuration word is known to carry
    // it, so it stays off unless a setting sets it.
    uint32_t m_ReducedPowerFirstPing = 0;

    // Two-beam meter block (kind 4).
    double m_StageRange = 10.0; // m
    int32_t m_StagePowerLevel = 1;
    uint16_t m_StageCells = 40;                            // word 444
    uint16_t m_StageWords[2] = {60, 150};                  // words 440, 442
    uint16_t m_StageTimingWords[4] = {12, 5, 416, 512};    // the second and third: words 446, 448
    double m_StageDistances[4] = {0.0, 0.0, 0.0, 0.0};     // cm
    double m_StageScale = 0.0;                             // word 438 x 0.001

    // Large-profiler block (kind 5): deployment calendar.
    int32_t m_CalendarEnabled = 0;   // word 68 bit 4
    double m_CalendarStart = 0.0;    // OLE date
    double m_CalendarEnd = 0.0;      // OLE date
    int32_t m_CalendarInterval1 = 600; // s, word 428
    int32_t m_CalendarInterval2 = 600; // s, word 432
    int32_t m_CalendarFlag = 0;        // word 68 bit 3
    uint16_t m_CalendarWord434 = 10;
    int32_t m_LongIntervalFlag = 0; // word 58 bit 15

    // Large-profiler special block (with m_SpecialModeOption).
    int32_t m_SpecialFlags[8] = {};               // word 24 bits 0..7
    uint16_t m_SpecialWords[2] = {0, 0};          // words 26, 28
    int32_t m_SpecialWaveFlags[2] = {0, 0};       // word 436 bits 0, 1
    int32_t m_SpecialWaveCode = 0;                // word 436 bits 5-6
    double m_SpecialDistances25[2] = {10.0, 10.0}; // the two 25-degree distances
    uint16_t m_SpecialLagWords[2] = {0, 0};       // words 448, 450
    uint16_t m_SpecialTimingWords[3] = {0, 0, 0}; // words 440, 442, 454
    double m_SpecialCellPosition = 10.0;          // m
    int32_t m_SpecialCells = 25;
    double m_SpecialBlanking = 500.0;     // cm
    double m_SpecialReceiveRange = 0.0;   // cm
    double m_SpecialPulseLength = 0.0;    // cm

    // ---- Predictions ----------------------------------------------------------------------

    double m_PowerConsumption = 0.0;   // W
    double m_EnergyUse = 0.0;          // Wh
    double m_BatteryUtilisation = 0.0; // %
    double m_HorizontalPrecision = 0.0;
    double m_VerticalPrecision = 0.0;
    double m_BeamVelocityRange = 100.0;
    double m_HorizontalVelocityRange = 100.0;
    double m_ZCellPrecision = 0.0;
    double m_MemoryUse = 0.0; // MB
    int16_t m_DisplayLoad = 0;
    double m_ProfileExtent = 0.0; // m vertical
    int32_t m_LabDataRate = 0;
    int32_t m_WaveRecordBytes = 0;

private:
    // The head frequency for a -1 argument.
    double Freq(double frequencyHz) const { return frequencyHz == -1 ? m_HeadFrequency : frequencyHz; }

    // Validation by kind; each returns the result of Validate.
    int ValidateVelocimeter();
    int ValidateProfiler();
    int ValidateTwoBeamMeter();
    int ValidateLargeProfiler();
    int ValidateLabVelocimeter();
    int ValidateCurrentMeter();

    // ---- The steps of ValidateProfiler (M, A: the measurement and average intervals) ----
    // Vertical blanking, cell size and profile range (m) the profiler's checks work with.
    struct VerticalProfile {
        double blanking = 0.0;
        double cell = 0.0;
        double range = 0.0;
    };
    // Z cell count, average interval against measurement interval and modem, compass rate.
    void LimitProfilerIntervals();
    // The wave and measurement intervals that hold a wave burst; clears the processing flag
    // without waves.
    void FitProfilerWaveBursts();
    // SUV mode's coordinate system and analog inputs.
    void ApplySuvModeLimits();
    // The vertical profile of the settings; limits the second lag of the HR profiler.
    VerticalProfile ProfilerVerticalProfile();
    // The findings on the user's own settings; each returns the result so far, 1 after a
    // warning or -1 at a stop.
    int CheckProfilerSettings(const VerticalProfile& v, uint16_t M, uint16_t A);
    int CheckStandardProfiler(const VerticalProfile& v, uint16_t M, uint16_t A, int result);
    int WarnProfilerWaves(double blanking, uint16_t A, int result);
    int CheckHrProfiler(const VerticalProfile& v, uint16_t M, uint16_t A, int result);
    int CheckHrPings(uint16_t M, uint16_t A, int result);
    // The stops on the wave cell; FALSE after a stop.
    bool WaveProfilerWaveCellFits();
    bool AstWindowFits(int waveBand);
    bool ProfilerWaveCellFits(double verticalCell);

    // Shows the current message in a box through the notice sink.
    void ShowMessage();

    INoticeSink* m_NoticeSink = nullptr;
    const IClock* m_Clock = nullptr;
};
