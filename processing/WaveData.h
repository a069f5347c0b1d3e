// One wave burst as it is read from a raw instrument file: the wave set-up taken from the
// instrument configuration, the burst header (0x31) and up to 2048 samples (0x30, 0x36).
// The burst completes when its announced number of samples has arrived.
#pragma once

#include "platform/WinTime.h"
#include "platform/WinTypes.h"
#include "processing/DataRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>

constexpr int kMaxWaveSamples = 2048;

// The set-up block an owner fills from the configuration and hands to CWaveData::SetSetup;
// copied as a whole (160 bytes, the layout the owners build). Unnamed bytes stay zero.
struct WaveSetup {
    int32_t m_InstrumentType = -1;        // InstrumentType; -1: no set-up
    int32_t m_SamplingRateCode = 0;       // wave sampling-rate code handed to the wave library
    int32_t m_SamplesPerBurst = 0;        // configured burst length; each header replaces it
    uint8_t m_Pad12[4] = {};
    double m_HeadFrequency = 0.0;         // Hz
    double m_BeamAngle = 0.0;             // degrees
    uint8_t m_Reserved32[32] = {};        // reserved, zero
    double m_WaveCellPositionDistance = 0.0; // m, subtracted from the header's cell distance
    int32_t m_AnalogRouting1 = 0;         // roles of the two analog inputs
    int32_t m_AnalogRouting2 = 0;
    int32_t m_NoiseAveragingCount = 0;    // handed to the wave library
    int32_t m_WaveCoordinateSystem = 0;   // 0 ENU, 1 XYZ, 2 beam
    uint16_t m_WaveCellPositionCount = 0; // raw configuration word
    uint8_t m_AstOption = 0;              // the instrument carries the surface-track option
    uint8_t m_SuvMode = 0;                // the wave mode word's SUV bit
    int16_t m_HeadMatrix[16] = {};        // head transformation matrix, Q12
    uint16_t m_WaveModeWord = 0;          // raw configuration word
    uint8_t m_Pad126[2] = {};
    double m_Blanking = 0.0;              // cm along the beam
    double m_CellSize = 0.0;              // m along the beam
    int32_t m_Beams = 0;
    uint8_t m_Pad148[4] = {};
    double m_HrMaxVelocity = 0.0;         // m/s, carried for the documents
};
static_assert(sizeof(WaveSetup) == 160);
static_assert(offsetof(WaveSetup, m_InstrumentType) == 0);
static_assert(offsetof(WaveSetup, m_SamplingRateCode) == 4);
static_assert(offsetof(WaveSetup, m_SamplesPerBurst) == 8);
static_assert(offsetof(WaveSetup, m_HeadFrequency) == 16);
static_assert(offsetof(WaveSetup, m_BeamAngle) == 24);
static_assert(offsetof(WaveSetup, m_Reserved32) == 32);
static_assert(offsetof(WaveSetup, m_WaveCellPositionDistance) == 64);
static_assert(offsetof(WaveSetup, m_AnalogRouting1) == 72);
static_assert(offsetof(WaveSetup, m_AnalogRouting2) == 76);
static_assert(offsetof(WaveSetup, m_NoiseAveragingCount) == 80);
static_assert(offsetof(WaveSetup, m_WaveCoordinateSystem) == 84);
static_assert(offsetof(WaveSetup, m_WaveCellPositionCount) == 88);
static_assert(offsetof(WaveSetup, m_AstOption) == 90);
static_assert(offsetof(WaveSetup, m_SuvMode) == 91);
static_assert(offsetof(WaveSetup, m_HeadMatrix) == 92);
static_assert(offsetof(WaveSetup, m_WaveModeWord) == 124);
static_assert(offsetof(WaveSetup, m_Blanking) == 128);
static_assert(offsetof(WaveSetup, m_CellSize) == 136);
static_assert(offsetof(WaveSetup, m_Beams) == 144);
static_assert(offsetof(WaveSetup, m_HrMaxVelocity) == 152);

// One sample of the burst.
struct WaveSampleEntry {
    double m_Velocity[4];     // m/s
    uint16_t m_Amplitude[4];  // counts
    double m_Pressure;        // dbar, with the header offset
    double m_AstDistance1;    // m, with the header offset
    double m_AstDistance2;    // m, with the header offset
    uint16_t m_AstQuality;
    uint16_t m_AnalogInput;   // 0x30 with an analog input routed to it, else 0
    double m_ExtraValue1;     // 0x36 only
    double m_ExtraValue2;
    double m_ExtraValue3;
    uint8_t m_Usable;         // the caller's flag for the sample
};

class CWaveData : public CDataRecord {
public:
    CWaveData();
    ~CWaveData() override = default;

    // No set-up: the set-up zeroed with instrument type -1, header values and samples zeroed.
    void Clear();
    // Clear, then take the set-up.
    void SetSetup(const WaveSetup& setup);
    // A new burst: flags and counts 0, the sample table zeroed.
    void ClearBurst();

    // Decodes one record of which record.size() bytes are readable: a header starts a new
    // burst, a sample goes to the open burst. timeOverride (may be null) becomes the burst
    // time of a header. usable is the caller's flag for a sample. A record that fails its
    // check or is shorter than its layout gives FALSE and changes nothing; other ids are
    // accepted and ignored.
    BOOL Decode(const SYSTEMTIME* timeOverride, std::span<const uint8_t> record, BOOL usable);
    // Ends the burst: complete and valid, unless it was complete already.
    void FinishBurst();

    BOOL IsBurstComplete() const { return m_Complete ? TRUE : FALSE; }
    BOOL IsBurstValid() const { return m_Valid ? TRUE : FALSE; }

    // ---- The set-up ----
    WaveSetup m_Setup;

    // ---- Burst header values ----
    SYSTEMTIME m_TimeOverride{};     // the caller's time, else the header time
    SYSTEMTIME m_HeaderTime{};       // the header's clock, milliseconds 0
    int32_t m_BurstSize = 0;         // samples of the burst, snapped to 2048, 1024 or 512
    uint16_t m_CellDistanceWord = 0;
    double m_CellDistance = 0.0;
    double m_Battery = 0.0;          // V
    double m_SoundSpeed = 0.0;       // m/s
    double m_Heading = 0.0;          // degrees
    double m_Pitch = 0.0;
    double m_Roll = 0.0;
    double m_MinPressure = 0.0;      // dbar
    double m_MaxPressure = 0.0;
    double m_Temperature = 0.0;      // degC
    uint16_t m_CellSizeWord = 0;
    double m_CellSize = 0.0;         // m
    double m_VerticalCellDistance = 0.0;  // m
    double m_AlongBeamCellDistance = 0.0; // m
    double m_HeaderValue46 = 0.0;
    double m_HeaderValue44 = 0.0;
    double m_Offset = 0.0;           // m, added to every sample's pressure and surface-track distances
    uint16_t m_Noise[4] = {};        // counts, one per beam
    uint16_t m_BeamMagnitude[4] = {};
    double m_SampleScale = 0.1;      // tilt unit of 0x36 samples, degrees
    uint8_t m_ReservedByte = 0;      // handed to the wave library in its header

    // ---- Samples and burst state ----
    WaveSampleEntry m_Samples[kMaxWaveSamples];
    int32_t m_Complete = 0;
    int32_t m_Valid = 0;
    int32_t m_SampleCount = 0;
    int32_t m_UnusableCount = 0;

private:
    void DecodeHeader(const SYSTEMTIME* timeOverride, const uint8_t* r);
    void DecodeSample(const uint8_t* r, unsigned id, BOOL usable);
};
