/* Swellkit64: the wave-processing library's C interface.
 *
 * The library processes one wave burst at a time on one static state. The caller owns every record
 * below and passes it by pointer; the library never keeps a pointer after a call returns. All records
 * are packed (byte alignment) and little-endian; their sizes and offsets are the binary interface
 * between the program and the library and are checked at compile time at the end of this header.
 */
#ifndef SWELLKIT64_H
#define SWELLKIT64_H

#include <stddef.h>
#include <stdint.h>

#if defined(SWELLKIT64_BUILDING)
#define SWELLKIT_API __attribute__((visibility("default")))
#else
#define SWELLKIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants ------------------------------------------------------------------------------ */

#define QL_VERSION_TEXT "3.38"

/* The missing-value marker of every float result (and of integer results that can be missing). */
#define WAVE_MISSING (-9.0f)

#define WAVE_METHOD_PUV 1
#define WAVE_METHOD_SUV 2
#define WAVE_METHOD_MLM 3
#define WAVE_METHOD_MLM_AST 4

#define WAVE_SPECTRUM_PRESSURE 0
#define WAVE_SPECTRUM_VELOCITY 1
#define WAVE_SPECTRUM_OPTIMIZED 2
#define WAVE_SPECTRUM_AST 3

/* Coordinate systems. Guarded, so that a program that defines the same three codes the same way
 * may include this header before or after its own. */
#ifndef COORD_ENU
#define COORD_ENU 0
#define COORD_XYZ 1
#define COORD_BEAM 2
#endif

#define WAVE_KIND_FOUR_BEAM 16

#define WAVE_SPEC_PRESSURE_VALID 0x1
#define WAVE_SPEC_VELOCITY_VALID 0x2
#define WAVE_SPEC_AST_VALID 0x4
#define WAVE_SPEC_FROM_LIBRARY 0x8

#define WAVE_ERR_NO_PRESSURE 0x1
#define WAVE_ERR_LOW_PRESSURE 0x2
#define WAVE_ERR_LOW_AMP 0x4
#define WAVE_ERR_WHITE_NOISE 0x8
#define WAVE_ERR_UNRELIABLE 0x10
#define WAVE_ERR_NEVER_PROCESSED 0x20
#define WAVE_ERR_AST_OUT_OF_BOUNDS 0x40
#define WAVE_ERR_DIRECTION_AMBIGUITY 0x80
#define WAVE_ERR_LOW_PRESSURE_PEAK 0x100
#define WAVE_ERR_CLOSE_TO_CLIP 0x200
#define WAVE_ERR_AST_HIGH_LOSS 0x400
#define WAVE_ERR_HIGH_TILT 0x800

/* Bit 5 of WaveInstrumentConfig.modeFlags: the surface-track buffer holds two alternating series. */
#define WAVE_MODE_AST_TWO_SERIES 0x20

#define WAVE_MAX_SAMPLES 2048
#define WAVE_MAX_AST_VALUES 4096
#define WAVE_MAX_FREQ 200
#define WAVE_MAX_FREQ_AST 400
#define WAVE_MAX_DIR 90

/* ---- Boundary records ----------------------------------------------------------------------- */

#pragma pack(push, 1)

/* Instrument configuration, sent once per processing run. */
typedef struct WaveInstrumentConfig {
    uint32_t noiseCount;     /* averaging count of the velocity noise level */
    int32_t rateCode;        /* sample rate in Hz; 0 means 0.75 Hz with a 400 kHz head */
    int32_t samplesPerBurst; /* replaced by every QLSetWaveHeader */
    float headFrequency;     /* Hz */
    float beamAngle;         /* degrees from vertical; four-beam kind only */
    int32_t instrumentKind;
    int32_t coordSystem;    /* COORD_ENU, COORD_XYZ or COORD_BEAM */
    int16_t headMatrix[16]; /* first nine: 3 x 3 row-major, units of 1/4096 */
    int16_t blankingCount;
    uint16_t modeFlags; /* WAVE_MODE_AST_TWO_SERIES; other bits are not read */
} WaveInstrumentConfig;

/* Processing parameters; the library writes the effective (clamped) values back. */
typedef struct WaveProcPar {
    int32_t method;
    float startFreq;      /* Hz */
    float endFreq;        /* Hz */
    float astStartFreq;   /* Hz */
    float astEndFreq;     /* Hz */
    float freqStep;       /* Hz */
    float mountingHeight; /* pressure sensor above the bottom, m */
    float directionOffset; /* degrees added to the heading */
    int32_t crossSmoothing; /* 1..512 */
    int32_t autoSmoothing;  /* 1..512 */
    int32_t spectrumType;
    int32_t beamMask;
    int32_t numDirections; /* 1..90 */
    float pressureOffset;  /* added to every pressure sample */
    uint8_t reverse;       /* non-zero: directions turned by 180 degrees */
} WaveProcPar;

/* Burst header, one per burst; the library writes the snapped sample count back. */
typedef struct WaveHeader {
    uint16_t samples;
    int16_t cellDistanceCount; /* units of 0.02288818359375 m */
    float batteryVoltage;      /* not used */
    float soundSpeed;          /* not used */
    float heading;             /* degrees */
    float pitch;               /* degrees */
    float roll;                /* degrees */
    float temperature;         /* not used */
    int16_t cellSizeCount;
    uint16_t noise[4]; /* not used */
    uint8_t reserved;  /* not used */
    float levelOffset; /* taken only for kind 3 with a 400 kHz head */
} WaveHeader;

/* One sample; the library sets `valid` to 1 on return. */
typedef struct WaveSample {
    uint8_t valid;
    float pressure;        /* dbar */
    float astDistance1;    /* m */
    float velocity1;       /* m/s */
    float velocity2;
    float velocity3;
    float velocity4OrAst2; /* second surface-track distance for methods 2 and 4 */
    uint16_t amplitude[3]; /* counts */
} WaveSample;

/* One sample in the SUV layout. */
typedef struct WaveSampleSUV {
    uint8_t valid;
    float unused;
    float extra1; /* kept, used by no computation */
    float extra2;
    float pressure;
    float astDistance1;
    float velocity1;
    float velocity2;
    float velocity3;
    float velocity4OrAst2;
    uint16_t amplitude[3];
} WaveSampleSUV;

/* In/out record of the burst cleaning. */
typedef struct WavePreProcessData {
    float astSeries[4096]; /* cleaned surface-track series (out) */
    float pressure[2048];  /* pressure series with its mean level (out) */
    float limitBelow;      /* m, sign ignored */
    float limitAbove;      /* m, sign ignored */
    uint8_t useLimits;
    uint8_t astValid; /* out */
    uint8_t skipAstCleaning;
    uint8_t accepted; /* out */
} WavePreProcessData;

/* Wave parameters of the last burst. */
typedef struct WavePar {
    float Tm02;
    float Tp;
    float DirTp;
    float SprTp;
    float Mdir;
    float UI;
    float Hm0;
    float H3;
    float T3;
    float H10;
    float T10;
    float Hmax;
    float Tmax;
    float Tz;
    float meanPressure;
    int32_t noDetects;
    int32_t badDetects;
    int32_t errorFlags;
    int32_t spectrumType;
    float meanAstDistance;
    float meanAstDistanceIce;
    float dirCutoffFrequency;
    int32_t zeroCrossings;
    float Hmean;
} WavePar;

/* Parameters of one frequency band. */
typedef struct WaveBandEstimate {
    float bandLow;  /* Hz, in */
    float bandHigh; /* Hz, in */
    float Hm0;
    float Tm02;
    float Tp;
    float DirTp;
    float meanDirection;
    float SprTp;
    float meanSpread;
    uint16_t flags;
    int32_t spectrumType;
} WaveBandEstimate;

/* Spectra and directional coefficients per frequency. */
typedef struct WaveSpectrum {
    uint8_t validMask; /* WAVE_SPEC_* bits */
    int32_t nFreq;
    int32_t nFreqAst;
    float pressureEnergy[200]; /* m^2/Hz */
    float velocityEnergy[200];
    float astEnergy[400];
    float direction[200]; /* degrees */
    float spread[200];    /* degrees */
    float C1[200];        /* -b1 */
    float C2[200];        /* -a1 */
    float C3[200];        /* -a2 */
    float C4[200];        /* b2 */
    float consistencyRatio[200];
} WaveSpectrum;

/* Directional spectrum: row = frequency bin, column j = direction 360 * j / nDir degrees. */
typedef struct WaveDirSpectrum {
    float values[200][90];
} WaveDirSpectrum;

/* Mean current of the burst: mode 0 gives the three components, mode 1 speed and direction. */
typedef struct MeanBurstCurrent {
    int32_t mode;
    float value1;
    float value2;
    float value3;
} MeanBurstCurrent;

/* Energy spectra scaled to 16 bits, each with its maximum x 10000. */
typedef struct ScaledEnergySpectra {
    int32_t pressureMax;
    int32_t velocityMax;
    int32_t astMax;
    uint16_t pressure[200];
    uint16_t velocity[200];
    uint16_t ast[400];
} ScaledEnergySpectra;

/* The energy spectrum in use, scaled to 16 bits. */
typedef struct ScaledEnergySpectrum {
    int32_t max;
    uint16_t values[400];
} ScaledEnergySpectrum;

/* An energy spectrum handed to the library (kind 0 pressure, 1 velocity, 2 surface track). */
typedef struct EnergySpectrumInput {
    int32_t kind;
    int32_t nFreq;
    int32_t nFreqAst;
    float values[400]; /* as many as the count of the kind must be present */
} EnergySpectrumInput;

#pragma pack(pop)

/* ---- Exported functions --------------------------------------------------------------------- */

/* Set-up, once per processing run. */
SWELLKIT_API int QLSetInstrumentConfig(WaveInstrumentConfig* config);
SWELLKIT_API int QLSetProcPar(WaveProcPar* par);

/* Per burst. */
SWELLKIT_API int QLSetWaveHeader(WaveHeader* header);
SWELLKIT_API int QLSetWaveSample(WaveSample* sample);
SWELLKIT_API int QLSetWaveSampleSUV(WaveSampleSUV* sample);
SWELLKIT_API int QLPreProcess(int unused, WavePreProcessData* data);
SWELLKIT_API int QLPreProcessSUV(int unused, WavePreProcessData* data);
SWELLKIT_API unsigned char QLProcess(void);
SWELLKIT_API int QLProcessReturnInt(void);

/* Results. */
SWELLKIT_API int QLGetWavePar(WavePar* par);
SWELLKIT_API int QLGetMeanBurstCurrent(MeanBurstCurrent* current);
SWELLKIT_API int QLGetWaveSpectrum(WaveSpectrum* spectrum);
SWELLKIT_API int QLGetScaledEnergySpec(ScaledEnergySpectrum* spectrum);
SWELLKIT_API int QLGetScaledEnergySpecAllType(ScaledEnergySpectra* spectra);
SWELLKIT_API int QLGetBandEst(WaveBandEstimate* band);
SWELLKIT_API int QLGetFullWaveDirSpectrum(WaveDirSpectrum* out);
SWELLKIT_API int QLGetFullDirSpectraWithEnergy(WaveDirSpectrum* out);
SWELLKIT_API int QLGetDirectionalSpectrum(WaveSpectrum* spectrum);
SWELLKIT_API int QLSetFourierCoefficientSpectra(WaveSpectrum* spectrum);
SWELLKIT_API int QLSetSpectraUsed(EnergySpectrumInput* input);
SWELLKIT_API int QLGetSwellkitVer(char* buffer, int length);

/* Flat-argument variants: each builds its record, calls its twin and copies the results out. */
SWELLKIT_API int QLSetInstrumentConfigLV(int32_t noiseCount, int32_t rateCode, int32_t samplesPerBurst,
                                         float headFrequency, float beamAngle, int32_t instrumentKind,
                                         int32_t coordSystem, const int16_t* headMatrix16,
                                         int32_t blankingCount);
SWELLKIT_API int QLSetProcParLV(int32_t method, float startFreq, float endFreq, float astStartFreq,
                                float astEndFreq, float freqStep, float mountingHeight,
                                float directionOffset, int32_t crossSmoothing, int32_t autoSmoothing,
                                int32_t spectrumType, int32_t beamMask, int32_t numDirections,
                                float pressureOffset, int32_t reverse);
SWELLKIT_API int QLSetWaveHeaderLV(int32_t samples, int32_t cellDistanceCount, float batteryVoltage,
                                   float soundSpeed, float heading, float pitch, float roll,
                                   float temperature, int32_t cellSizeCount, const uint16_t* noise4,
                                   int32_t reserved);
SWELLKIT_API int QLSetWaveSampleLV(int32_t valid, float pressure, float astDistance1,
                                   const float* velocities4, const uint16_t* amplitudes3);
SWELLKIT_API int QLPreProcessLV(int32_t unused, float* astSeries4096, float limitBelow, float limitAbove,
                                int32_t useLimits, int32_t astValid, int32_t skipAstCleaning,
                                int32_t accepted);
SWELLKIT_API int QLProcessReturnIntLV(void);
SWELLKIT_API int QLGetWaveParLV(float* Tm02, float* Tp, float* DirTp, float* SprTp, float* Mdir, float* UI,
                                float* Hm0, float* H3, float* T3, float* H10, float* T10, float* Hmax,
                                float* Tmax, float* Tz, float* meanPressure, int32_t* noDetects,
                                int32_t* badDetects, int32_t* errorFlags, int32_t* spectrumType,
                                float* meanAstDistance);
SWELLKIT_API int QLGetWaveSpectrumLV(float* pressureEnergy, float* velocityEnergy, float* astEnergy,
                                     float* direction, float* spread, float* C1, float* C2, float* C3,
                                     float* C4, int32_t* validMask, int32_t* nFreq, int32_t* nFreqAst);
SWELLKIT_API int QLGetBandEstLV(float* Hm0, float* Tm02, float* Tp, float* DirTp, float* meanDirection,
                                float* SprTp, float* meanSpread, int16_t* flags);
SWELLKIT_API int QLGetMeanBurstCurrentLV(int32_t mode, float* value1, float* value2, float* value3);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout checks -------------------------------------------------------------------------- */

#ifdef __cplusplus
#define SWELLKIT_LAYOUT(cond) static_assert(cond, #cond)
#else
#define SWELLKIT_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

SWELLKIT_LAYOUT(sizeof(WaveInstrumentConfig) == 64);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, noiseCount) == 0);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, rateCode) == 4);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, samplesPerBurst) == 8);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, headFrequency) == 12);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, beamAngle) == 16);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, instrumentKind) == 20);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, coordSystem) == 24);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, headMatrix) == 28);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, blankingCount) == 60);
SWELLKIT_LAYOUT(offsetof(WaveInstrumentConfig, modeFlags) == 62);

SWELLKIT_LAYOUT(sizeof(WaveProcPar) == 57);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, method) == 0);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, startFreq) == 4);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, endFreq) == 8);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, astStartFreq) == 12);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, astEndFreq) == 16);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, freqStep) == 20);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, mountingHeight) == 24);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, directionOffset) == 28);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, crossSmoothing) == 32);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, autoSmoothing) == 36);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, spectrumType) == 40);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, beamMask) == 44);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, numDirections) == 48);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, pressureOffset) == 52);
SWELLKIT_LAYOUT(offsetof(WaveProcPar, reverse) == 56);

SWELLKIT_LAYOUT(sizeof(WaveHeader) == 43);
SWELLKIT_LAYOUT(offsetof(WaveHeader, samples) == 0);
SWELLKIT_LAYOUT(offsetof(WaveHeader, cellDistanceCount) == 2);
SWELLKIT_LAYOUT(offsetof(WaveHeader, batteryVoltage) == 4);
SWELLKIT_LAYOUT(offsetof(WaveHeader, soundSpeed) == 8);
SWELLKIT_LAYOUT(offsetof(WaveHeader, heading) == 12);
SWELLKIT_LAYOUT(offsetof(WaveHeader, pitch) == 16);
SWELLKIT_LAYOUT(offsetof(WaveHeader, roll) == 20);
SWELLKIT_LAYOUT(offsetof(WaveHeader, temperature) == 24);
SWELLKIT_LAYOUT(offsetof(WaveHeader, cellSizeCount) == 28);
SWELLKIT_LAYOUT(offsetof(WaveHeader, noise) == 30);
SWELLKIT_LAYOUT(offsetof(WaveHeader, reserved) == 38);
SWELLKIT_LAYOUT(offsetof(WaveHeader, levelOffset) == 39);

SWELLKIT_LAYOUT(sizeof(WaveSample) == 31);
SWELLKIT_LAYOUT(offsetof(WaveSample, valid) == 0);
SWELLKIT_LAYOUT(offsetof(WaveSample, pressure) == 1);
SWELLKIT_LAYOUT(offsetof(WaveSample, astDistance1) == 5);
SWELLKIT_LAYOUT(offsetof(WaveSample, velocity1) == 9);
SWELLKIT_LAYOUT(offsetof(WaveSample, velocity2) == 13);
SWELLKIT_LAYOUT(offsetof(WaveSample, velocity3) == 17);
SWELLKIT_LAYOUT(offsetof(WaveSample, velocity4OrAst2) == 21);
SWELLKIT_LAYOUT(offsetof(WaveSample, amplitude) == 25);

SWELLKIT_LAYOUT(sizeof(WaveSampleSUV) == 43);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, valid) == 0);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, unused) == 1);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, extra1) == 5);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, extra2) == 9);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, pressure) == 13);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, astDistance1) == 17);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, velocity1) == 21);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, velocity2) == 25);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, velocity3) == 29);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, velocity4OrAst2) == 33);
SWELLKIT_LAYOUT(offsetof(WaveSampleSUV, amplitude) == 37);

SWELLKIT_LAYOUT(sizeof(WavePreProcessData) == 24588);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, astSeries) == 0);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, pressure) == 16384);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, limitBelow) == 24576);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, limitAbove) == 24580);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, useLimits) == 24584);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, astValid) == 24585);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, skipAstCleaning) == 24586);
SWELLKIT_LAYOUT(offsetof(WavePreProcessData, accepted) == 24587);

SWELLKIT_LAYOUT(sizeof(WavePar) == 96);
SWELLKIT_LAYOUT(offsetof(WavePar, Tm02) == 0);
SWELLKIT_LAYOUT(offsetof(WavePar, Tp) == 4);
SWELLKIT_LAYOUT(offsetof(WavePar, DirTp) == 8);
SWELLKIT_LAYOUT(offsetof(WavePar, SprTp) == 12);
SWELLKIT_LAYOUT(offsetof(WavePar, Mdir) == 16);
SWELLKIT_LAYOUT(offsetof(WavePar, UI) == 20);
SWELLKIT_LAYOUT(offsetof(WavePar, Hm0) == 24);
SWELLKIT_LAYOUT(offsetof(WavePar, H3) == 28);
SWELLKIT_LAYOUT(offsetof(WavePar, T3) == 32);
SWELLKIT_LAYOUT(offsetof(WavePar, H10) == 36);
SWELLKIT_LAYOUT(offsetof(WavePar, T10) == 40);
SWELLKIT_LAYOUT(offsetof(WavePar, Hmax) == 44);
SWELLKIT_LAYOUT(offsetof(WavePar, Tmax) == 48);
SWELLKIT_LAYOUT(offsetof(WavePar, Tz) == 52);
SWELLKIT_LAYOUT(offsetof(WavePar, meanPressure) == 56);
SWELLKIT_LAYOUT(offsetof(WavePar, noDetects) == 60);
SWELLKIT_LAYOUT(offsetof(WavePar, badDetects) == 64);
SWELLKIT_LAYOUT(offsetof(WavePar, errorFlags) == 68);
SWELLKIT_LAYOUT(offsetof(WavePar, spectrumType) == 72);
SWELLKIT_LAYOUT(offsetof(WavePar, meanAstDistance) == 76);
SWELLKIT_LAYOUT(offsetof(WavePar, meanAstDistanceIce) == 80);
SWELLKIT_LAYOUT(offsetof(WavePar, dirCutoffFrequency) == 84);
SWELLKIT_LAYOUT(offsetof(WavePar, zeroCrossings) == 88);
SWELLKIT_LAYOUT(offsetof(WavePar, Hmean) == 92);

SWELLKIT_LAYOUT(sizeof(WaveBandEstimate) == 42);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, bandLow) == 0);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, bandHigh) == 4);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, Hm0) == 8);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, Tm02) == 12);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, Tp) == 16);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, DirTp) == 20);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, meanDirection) == 24);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, SprTp) == 28);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, meanSpread) == 32);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, flags) == 36);
SWELLKIT_LAYOUT(offsetof(WaveBandEstimate, spectrumType) == 38);

SWELLKIT_LAYOUT(sizeof(WaveSpectrum) == 8809);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, validMask) == 0);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, nFreq) == 1);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, nFreqAst) == 5);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, pressureEnergy) == 9);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, velocityEnergy) == 809);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, astEnergy) == 1609);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, direction) == 3209);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, spread) == 4009);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, C1) == 4809);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, C2) == 5609);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, C3) == 6409);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, C4) == 7209);
SWELLKIT_LAYOUT(offsetof(WaveSpectrum, consistencyRatio) == 8009);

SWELLKIT_LAYOUT(sizeof(WaveDirSpectrum) == 72000);

SWELLKIT_LAYOUT(sizeof(MeanBurstCurrent) == 16);
SWELLKIT_LAYOUT(offsetof(MeanBurstCurrent, mode) == 0);
SWELLKIT_LAYOUT(offsetof(MeanBurstCurrent, value1) == 4);
SWELLKIT_LAYOUT(offsetof(MeanBurstCurrent, value2) == 8);
SWELLKIT_LAYOUT(offsetof(MeanBurstCurrent, value3) == 12);

SWELLKIT_LAYOUT(sizeof(ScaledEnergySpectra) == 1612);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, pressureMax) == 0);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, velocityMax) == 4);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, astMax) == 8);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, pressure) == 12);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, velocity) == 412);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectra, ast) == 812);

SWELLKIT_LAYOUT(sizeof(ScaledEnergySpectrum) == 804);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectrum, max) == 0);
SWELLKIT_LAYOUT(offsetof(ScaledEnergySpectrum, values) == 4);

SWELLKIT_LAYOUT(sizeof(EnergySpectrumInput) == 1612);
SWELLKIT_LAYOUT(offsetof(EnergySpectrumInput, kind) == 0);
SWELLKIT_LAYOUT(offsetof(EnergySpectrumInput, nFreq) == 4);
SWELLKIT_LAYOUT(offsetof(EnergySpectrumInput, nFreqAst) == 8);
SWELLKIT_LAYOUT(offsetof(EnergySpectrumInput, values) == 12);

#undef SWELLKIT_LAYOUT

#endif /* SWELLKIT64_H */
