// One ensemble of current data: velocity, amplitude, signal-to-noise ratio and correlation of
// every cell and beam, decoded from any current-carrying record of the instrument family,
// with the text lines of the current export files.
#pragma once

#include "platform/WinTime.h"
#include "platform/WinTypes.h"
#include "processing/DataRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

constexpr int kMaxCurrentBeams = 4;
constexpr int kMaxCurrentCells = 128;

// The set-up block an owner fills from the instrument configuration and hands to
// CCurrentData::SetSetup; copied as a whole (96 bytes, the layout the owners build).
struct CurrentSetup {
    int32_t m_Kind = 0;              // InstrumentType
    int32_t m_Beams = 3;             // beams in use, 1..4
    int32_t m_Cells = 1;             // configured cells, 0..128
    uint8_t m_ZCell = 0;             // 1: the first cell is a Z-cell (numbered 0, never missing)
    uint8_t m_HighResolution = 0;    // 1: high-resolution option
    uint8_t m_Xb3rp = 0;             // 1: XB3RP platform instrument
    uint8_t m_Spare = 0;
    int32_t m_CoordinateSystem = 0;  // COORD_ENU, COORD_XYZ or COORD_BEAM
    int32_t m_AverageInterval = 1;   // s; carried for the owners
    double m_Blanking = 1.0;         // m, vertical distance from the head to the first cell
    double m_CellSize = 1.0;         // m, vertical cell size
    double m_VelocityScale = 0.001;  // m/s per velocity count
    int32_t m_AnalogRouting1 = 0;    // 2: analog input recorded in the point-velocimeter record
    int32_t m_AnalogRouting2 = 0;
    uint16_t m_DefaultNoise[4] = {}; // counts, until a record brings measured noise levels
    int16_t m_HeadMatrix[16] = {};   // head transformation matrix, Q12, carried for the owners
};
static_assert(sizeof(CurrentSetup) == 96);
static_assert(offsetof(CurrentSetup, m_Blanking) == 24);
static_assert(offsetof(CurrentSetup, m_DefaultNoise) == 56);
static_assert(offsetof(CurrentSetup, m_HeadMatrix) == 64);

// The values of one cell (or of the lag-2 estimates of a high-resolution profile).
struct CurrentCell {
    double m_Velocity[4];        // m/s per beam or component
    uint16_t m_Amplitude[4];     // counts
    uint16_t m_AmplitudeMean;
    double m_Snr[4];             // dB
    double m_SnrMean;
    uint16_t m_Correlation[4];   // %
    uint16_t m_CorrelationMean;
    double m_AmplitudeSum[4];    // averaging accumulators
    double m_CorrelationSum[4];
};

// The cells of one profile by column, for owners that treat all cells of an ensemble
// together: [beam][cell], rows a little longer than the cells (whole groups of four, and
// never a multiple of 4 KiB apart). The padding after the cells holds 0.
struct alignas(128) CurrentColumns {
    static constexpr int kStride = kMaxCurrentCells + 4;
    int cells = 0;
    int beams = 0;
    alignas(16) double velocity[4][kStride];   // m/s; beams past the profile's keep the cells' values
    alignas(16) double snr[4][kStride];        // dB
    alignas(16) double snrMean[kStride];
    alignas(16) float amplitude[4][kStride];   // counts
    alignas(16) float amplitudeMean[kStride];
    // Every signal-to-noise ratio lies well inside the float range.
    bool snrInFloatRange = false;
    // At least the largest magnitude of the velocities (NaN when one is NaN).
    double largestVelocity = 0.0;
};

// What the cells of a raw profile decoded by column read besides the record: taken from
// the ensemble once and only read after, so that threads may share it.
struct CurrentColumnSetup {
    int beams = 0;
    int cells = 0;
    size_t first = 0;                   // offset of the first velocity
    double snr[4][256] = {};            // dB by amplitude count, per beam
    bool snrInFloatRange = false;       // every value of snr lies well inside the float range
    double largestVelocity = 0.0;       // the largest magnitude a decoded velocity can have (NaN: one is NaN)
    // Beams past the profile's: the cells' own velocities.
    alignas(16) double velocity[4][CurrentColumns::kStride] = {};
};

// The larger of largest and the magnitude m, for the largest-magnitude fields of the column
// set-ups: NaN when m is, and NaN stays once largest is (std::max returns its first argument
// then).
inline double LargestMagnitude(double largest, double m) { return std::isnan(m) ? m : std::max(largest, m); }

class CCurrentData : public CDataRecord, public CurrentSetup {
public:
    CCurrentData();

    // Defaults of every member; the head matrix keeps its contents.
    void Reset();
    // Reset, then take the block: beams clamped to 1..4 and cells to 0..128, all cells
    // active, the default noise levels in use.
    void SetSetup(const CurrentSetup& setup);
    const CurrentSetup& Setup() const { return *this; }
    // Copies the set-up and the decoded ensemble; the averaging state stays as it is.
    void Copy(const CCurrentData& other);
    // Zero the cell records, flags, qualities, rejection and sample counts, the pressure
    // and the ensemble counter.
    void ClearAccumulators();

    // Decodes one record of which record.size() bytes are readable. overrideTime, when
    // given, becomes the ensemble time. processed: velocities and signal-to-noise ratios
    // come from the quality-controlled record that follows each raw profile. A record that
    // fails its check or whose layout does not fit its size gives FALSE and changes nothing;
    // a profile whose cell count differs from the set-up gives FALSE with all cells active.
    BOOL Decode(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed = false);
    // Decode of a record a scanner (CQlDataBuffer) has just found, whose checksum it has
    // matched: the frame is checked but the words are not summed again. A record whose
    // checksum the scanner looks for elsewhere (ids whose size is not their size word, 0x35)
    // is checked in full.
    BOOL DecodeScanned(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed = false);
    // DecodeScanned of a raw profile record (ids 0x20, 0x21, 0x24, 0x28 and 0x40) but for its
    // cells and times, which keep what they held; DecodeCellColumns then gives the cells by
    // column. FALSE
    // for any other record and for a record DecodeScanned would refuse (what is changed then
    // is unspecified: decode the record again).
    BOOL DecodeScannedHeader(std::span<const uint8_t> record);
    // The ids DecodeScannedHeader takes.
    static bool HasCellColumns(uint8_t id);
    // What DecodeCellColumns needs of this ensemble for records of the id that
    // DecodeScannedHeader takes: FALSE for other ids.
    BOOL GetColumnSetup(uint8_t id, CurrentColumnSetup& out);
    // Cells first .. last - 1 of a record that DecodeScannedHeader has taken, into columns;
    // positions past the record's cells get 0.
    static void DecodeCellColumns(const CurrentColumnSetup& setup, const uint8_t* record, int first, int last,
                                  CurrentColumns& out);
    // Closes the open averaged ensemble; perCell divides by the per-cell sample counts and
    // sets the cell qualities from the rejection counts. Returns 0.
    int FinishAverage(bool perCell);
    void ComputeAmplitudeMeans();
    void ComputeCorrelationMeans();
    // TRUE when the quality marks a rejected value, except in a Z-cell.
    bool IsValueMissing(int quality, int cell) const;

    // ---- Text lines (each ends with "\n") ----
    // first and second prefix a line as first + 1 and second when first >= 0 and second > 0.
    std::string FormatVelocityLine(int beam, int first, int second) const;
    std::string FormatAmplitudeLine(int beam, int first, int second) const;
    std::string FormatCorrelationLine(int beam, int first, int second) const;
    std::string FormatCellRows(int first, int second) const;
    std::string FormatColumnHeader(const std::string& separator) const;
    std::string FormatSpeedDirection(const std::string& separator) const;
    std::string FormatNmeaSentences() const;

    // Speed (m/s) and direction (degrees) of a cell from its first two components: -9, -9
    // for a missing cell; 0, 0 in beam coordinates.
    void GetSpeedDirection(int cell, double& speed, double& direction) const;
    // Distance of a cell (index from 0) as the cell rows give it.
    double GetCellDistance(int cell) const;

    // ---- Decoded ensemble ----
    SYSTEMTIME m_Time{};            // time as used: the override time, else m_RecordTime
    SYSTEMTIME m_RecordTime{};      // the record's own clock
    int32_t m_ActiveCells = 1;      // cells decoded from the last record
    int32_t m_BurstCounter = 0;     // XB3RP: ensemble counter restarts; velocimeters: counter byte
    int32_t m_EnsembleCounter = 0;
    int32_t m_CounterWraps = 0;     // velocimeters: wraps of the one-byte counter, 0..65535
    uint16_t m_Status = 0;
    uint16_t m_Analog1 = 0, m_Analog2 = 0;
    double m_Pressure = 0.0;        // dbar
    double m_CompactBeamValue[4] = {};
    double m_RecordCellSize = 0.0, m_RecordBlanking = 0.0;  // m
    double m_Stage = 0.0;           // m
    uint16_t m_StageQuality = 0;
    double m_PressureStage = 0.0;   // m
    uint16_t m_PressureStageQuality = 0;
    float m_BoundaryPosition = 0.0f;
    uint16_t m_Noise[4] = {};       // counts
    CurrentCell m_Cell[kMaxCurrentCells]{};  // index = cell number - 1
    CurrentCell m_Lag2{};
    double m_Extra1[4] = {}, m_Extra2[4] = {}, m_Extra3[4] = {};
    uint16_t m_Extra4 = 0, m_Extra5 = 0;
    uint8_t m_CellFlagBits[kMaxCurrentCells] = {};
    uint8_t m_CellQuality[kMaxCurrentCells] = {};  // 1 = rejected; after averaging 1 or 3
    int32_t m_RejectedCount[kMaxCurrentCells] = {};
    bool m_Averaging = false;       // set by the owner
    int32_t m_SampleCount = 0;      // pings in the open ensemble
    int32_t m_CellSampleCount[kMaxCurrentCells] = {};
    int32_t m_MaxSampleCount = 1;
    int32_t m_Decoded = 0;          // 1 once any record was decoded

protected:
    // Beams and cells as loop bounds, whatever an owner wrote into the public members.
    int BeamCount() const;
    int ActiveCellCount() const;

private:
    BOOL DecodeChecked(const SYSTEMTIME* overrideTime, std::span<const uint8_t> record, bool processed);
    BOOL DecodePointVelocity(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime);
    BOOL DecodePvVelocity(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime);
    BOOL DecodeLvVelocity(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime);
    BOOL DecodeClassicProfile(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime, bool cellsWanted = true);
    BOOL DecodeHrProfile(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime);
    BOOL DecodeXb3rpProfile(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime, bool processed);
    BOOL DecodeProcessedCurrent(std::span<const uint8_t> r);
    BOOL DecodeAuxiliary(std::span<const uint8_t> r);

    void SetTimes(std::span<const uint8_t> r, const SYSTEMTIME* overrideTime);
    void TakeCounterByte(uint8_t counter);
    double ClassicSnr(int amplitude, int beam) const;
    // ClassicSnr of the amplitudes 0..255 of the beam (0..3) at its present noise level.
    const double* ClassicSnrTable(int beam);

    // ClassicSnr by amplitude byte, made again when the beam's noise level changes.
    struct SnrTable {
        bool made = false;
        uint16_t noise = 0;
        double value[256];
    };
    SnrTable m_SnrTables[kMaxCurrentBeams];
    std::string BeamLine(int beam, int first, int second, int what) const;
};
