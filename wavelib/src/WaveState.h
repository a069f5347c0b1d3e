// The one state block of the wave library: everything the library knows about the run and the burst.
// It is a plain aggregate that is all zero when loaded; every working array is a fixed member, so no
// routine allocates. Series, spectra and results are single precision; sums, matrix products and
// trigonometric terms are formed in double precision by the routines that use them.
#pragma once

#include <cstdint>
#include <type_traits>

namespace swellkit {

inline constexpr int kMaxSamples = 2048;   // samples of a burst
inline constexpr int kMaxAstValues = 4096; // surface-track values of a burst (two per sample)
inline constexpr int kMaxFftLength = 4096; // longest series the transform takes
inline constexpr int kMaxFreq = 200;       // analysis frequencies
inline constexpr int kMaxFreqAst = 400;    // surface-track analysis frequencies
inline constexpr int kMaxDir = 90;         // directions
inline constexpr int kMaxChan = 6;         // channel slots, the pressure slot included
inline constexpr int kMaxCrossings = 2048; // zero-crossings of either kind kept per burst

// Channel types of the channel list.
inline constexpr int32_t WAVE_CHANNEL_AST = 1;
inline constexpr int32_t WAVE_CHANNEL_VELOCITY = 3;
inline constexpr int32_t WAVE_CHANNEL_PRESSURE = 5;

struct WaveState {
    // ---- Configuration --------------------------------------------------------------------
    int32_t noiseCount;
    int32_t rateCode;
    int32_t samplesPerBurst;
    float headFreq;
    float beamAngle;
    int32_t kind;
    int32_t coordSys;
    int16_t headMatrix[16];
    int16_t blankCount;
    bool astTwoSeries;
    float blankDist; // m

    // ---- Processing parameters (effective values) -------------------------------------------
    int32_t method;
    double fMin, fMax, fMinAst, fMaxAst, df;
    double mountHeight, dirOffset, pressOffset;
    int32_t smoothCross;
    int32_t smoothAuto;
    int32_t specTypeReq;
    int32_t beamMask;
    int32_t nDir;
    bool reverseDir;
    int32_t nFreq;
    float freq[kMaxFreq];
    int32_t nFreqAst;
    float freqAst[kMaxFreqAst];

    // ---- Burst header and input -------------------------------------------------------------
    float heading, pitch, roll; // degrees
    float cellDist, cellSize, cellPos; // m
    float hdrOffset;
    int32_t burstLength;
    int32_t sampleIndex;
    int32_t badSamples;
    bool accepted;
    float press[kMaxSamples];
    float vel1[kMaxSamples];
    float vel2[kMaxSamples];
    float vel3[kMaxSamples];
    float vel4[kMaxSamples];
    float suvExtra1[kMaxSamples]; // the two extra series of the SUV sample layout
    float suvExtra2[kMaxSamples];
    float astPairs[kMaxAstValues]; // two surface-track values per sample, in sample order

    // ---- Cleaning results ---------------------------------------------------------------------
    float meanPress, depth;
    float sampleRate, astRate;
    int32_t astCount;
    bool astValid;
    bool astUseLimits;
    float astLimitLow, astLimitHigh;
    int32_t noDetects, badDetects;
    float meanAst, meanAstIce;
    // With two series the analysis runs on one level, meanAst; the track returned to the caller
    // gives the first series its own level back by adding this to its values (0 otherwise).
    float astIceLevelStep;

    // ---- Run control --------------------------------------------------------------------------
    int32_t methodRun; // method in use for the burst
    int32_t specType;  // spectrum type in use
    bool processed;
    int32_t errFlags;
    int32_t status; // the value most functions return; always 0

    // ---- Results ------------------------------------------------------------------------------
    float Tm02, Tp, DirTp, SprTp, Mdir, UI, Hm0, H3, T3, H10, T10, Hmax, Tmax, Tz, Hmean;
    int32_t zcCount;
    int32_t dirCutIdx;
    float dirCutFreq;
    float meanSpeed;  // m/s
    float meanDirRad; // radians
    float energySpec[kMaxFreqAst];
    float energyFreq[kMaxFreqAst];
    float pressEnergy[kMaxFreq];
    float velEnergy[kMaxFreq];
    float dirMean[kMaxFreq];
    float dirSpread[kMaxFreq];
    float fourierA1[kMaxFreq], fourierB1[kMaxFreq], fourierA2[kMaxFreq], fourierB2[kMaxFreq];
    double consistencyRatio[kMaxFreq];
    float dirSpecKept[kMaxFreq][kMaxDir];
    float pressRespLimit; // pressure response limit of the tail shaping, kept between bursts

    // ---- Spectral core ------------------------------------------------------------------------
    float fftWork[2 * kMaxFftLength]; // interleaved complex values
    double dftCos[kMaxFftLength];     // twiddles of the direct transform
    double dftSin[kMaxFftLength];
    double fftTwiddleRe[kMaxFftLength / 2]; // twiddles of one stage of the radix-2 transform
    double fftTwiddleIm[kMaxFftLength / 2];
    // cos and sin of 2 pi k / kMaxFftLength, every shorter length reading them by a stride;
    // realTwiddleLength is kMaxFftLength once they are filled, 0 before.
    int32_t realTwiddleLength;
    double realTwiddleCos[kMaxFftLength / 4 + 1];
    double realTwiddleSin[kMaxFftLength / 4 + 1];
    double binRotSin[kMaxSamples / 2]; // rotation of each half-spectrum bin by a channel's time offset
    double binRotCos[kMaxSamples / 2];
    float specRe[kMaxChan][kMaxSamples / 2];
    float specIm[kMaxChan][kMaxSamples / 2];
    float astSpecRe[kMaxAstValues / 2];
    float astSpecIm[kMaxAstValues / 2];
    float crossSpec[kMaxChan][kMaxChan];
    float pressSpec[kMaxFreq];
    float astSpec[kMaxFreqAst];

    // ---- Channel geometry -------------------------------------------------------------------
    int32_t nChan;
    int32_t nArrayChan;
    int32_t nVelChan;
    int32_t chanType[kMaxChan];
    float chanDirX[kMaxChan], chanDirY[kMaxChan], chanDirZ[kMaxChan];
    float chanPosX[kMaxChan], chanPosY[kMaxChan], chanPosZ[kMaxChan];
    float meanCurrent[3];
    float headingRef; // degrees
    float astVertFactor;

    // ---- Linear wave theory -----------------------------------------------------------------
    float waveNumber[kMaxFreq];
    float currentAlongWave[kMaxFreq];
    int32_t nFreqUsed;
    float velTransferH[kMaxChan];
    float velTransferV[kMaxChan];
    float heaveTransferSq[kMaxFreq];
    float pressTransfer[kMaxFreq];
    double transferRe[kMaxChan][kMaxDir];
    double transferIm[kMaxChan][kMaxDir];
    int32_t dirTableCount; // the direction count of the direction tables; 0: none yet
    double dirCos[kMaxDir]; // cos and sin of the direction angles 2 pi m / dirTableCount
    double dirSin[kMaxDir];
    double dirCos2[kMaxDir]; // cos and sin of twice those angles
    double dirSin2[kMaxDir];

    // ---- Directional estimator --------------------------------------------------------------
    double mlmMatrix[kMaxChan][kMaxChan];
    int32_t pivotOrder[kMaxChan];
    double dirDist[kMaxDir];
    double dirDistMlm[kMaxDir];
    double dirDistPrev[kMaxDir];
    double dirDistWork[kMaxDir];
    // Products a(r) conj a(c) of the transfer for the current frequency, one row per direction: for
    // each row r of the matrix the real and imaginary parts for c < r, then the real diagonal one.
    // The IMLM models reuse them, as the transfer is the same for all estimates of a frequency.
    double mlmProducts[kMaxDir][kMaxChan * kMaxChan + 2];
    int32_t productsCurrent; // 1 while mlmProducts hold the products of the transfer as it stands
    // Opposite directions: for an even direction count, ComputeDirectionalTransfer sets
    // transferOpposite to the number of channels c whose transfer of direction m + nDir / 2 is
    // transferSign[c] conj(a_c(m)) (0: none). When that covers the matrix, the products of
    // direction m' = m + nDir / 2 are those of m, the real parts times s_r s_c and the imaginary
    // ones times -s_r s_c, and mlmProducts hold only the first half of the directions, the
    // elements of sign +1 first (productsHalf: 1 + the number of leading channels of sign -1;
    // 0 for every direction in the plain order).
    int32_t transferOpposite;
    int32_t transferSign[kMaxChan];
    int32_t productsHalf;

    // ---- Zero-crossing analysis -------------------------------------------------------------
    float crestHeights[kMaxCrossings];
    float troughDepths[kMaxCrossings];
    float waveHeights[kMaxCrossings];
    float wavePeriods[kMaxCrossings]; // samples

    // ---- Run defaults -------------------------------------------------------------------------
    float velNoise;
    float velNoise100;
    float tol;
    int32_t imlmIter;
    bool twoPasses;
};

// The library's instance has static storage and must need no constructor to be all zero.
static_assert(std::is_trivial_v<WaveState>);
static_assert(std::is_standard_layout_v<WaveState>);

} // namespace swellkit
