/*
 * Takes a loaded burst to either finished results or a clean rejection. ProcessBurst goes on only
 * if the burst was accepted; ProcessLoadedBurst then resets the state, tests the configuration and
 * runs the pipeline. The reset must precede the test, which reads the sample rate derived there. A
 * failure at any of these stages ends in RejectBurst, so that no result of an earlier burst is
 * left to be read.
 */
#include "wavelib/src/RunEntry.h"

#include "wavelib/src/ChannelGeometry.h"
#include "wavelib/src/Pipeline.h"
#include "wavelib/src/StateCounts.h"
#include "wavelib/src/WaveMath.h"

#include "wavelib/include/Swellkit64.h"

#include <algorithm>
#include <cmath>

namespace swellkit {

namespace {

constexpr double kVelNoiseScale = 562.5;
constexpr float kRateCodeZeroRate = 0.75f; // Hz, rate code 0 with a 400 kHz head
constexpr float kFourHundredKHz = 400000.0f;

// N is deduced from the array, so the whole of it is filled; the value must have exactly the
// element type, hence 0.0f for float and 0.0 for double.
template <typename T, int N>
void Fill(T (&a)[N], T v)
{
    std::fill(a, a + N, v);
}

void ClearDirectionalArrays(WaveState& s)
{
    Fill(s.velEnergy, 0.0f);
    Fill(s.pressEnergy, 0.0f);
    Fill(s.dirMean, 0.0f);
    Fill(s.dirSpread, 0.0f);
    Fill(s.fourierA1, 0.0f);
    Fill(s.fourierB1, 0.0f);
    Fill(s.fourierA2, 0.0f);
    Fill(s.fourierB2, 0.0f);
}

} // namespace

void ResetBurstCounters(WaveState& s)
{
    s.accepted = false;
    s.sampleIndex = 0;
    s.badSamples = 0;
    // Cleared here and not in ResetProcessingState, so flags raised between the two calls survive
    // into the results.
    s.errFlags = 0;
    // The cleaning may stop before it measures the surface-track level; a burst never reports the
    // level of an earlier one.
    s.meanAst = kMissing;
    s.meanAstIce = kMissing;
}

void ResetProcessingState(WaveState& s)
{
    s.Tm02 = s.Tp = s.DirTp = s.SprTp = s.Mdir = s.UI = s.Hm0 = 0.0f;
    s.H3 = s.T3 = s.H10 = s.T10 = s.Hmax = s.Tmax = 0.0f;
    ClearDirectionalArrays(s);
    Fill(s.energySpec, 0.0f);
    Fill(s.astSpec, 0.0f);

    // Results that only some methods compute start missing, so no burst reports an earlier one's.
    s.Tz = s.Hmean = kMissing;
    s.zcCount = -9;
    Fill(s.consistencyRatio, 0.0);
    s.dirCutIdx = kMaxFreq; // no directional cut-off below the end frequency
    s.dirCutFreq = static_cast<float>(s.fMax);

    // The rate code is itself the rate in Hz, except code 0 with a 400 kHz head. Code 0 with
    // another head leaves 0, which BurstCanBeProcessed refuses.
    s.sampleRate = static_cast<float>(s.rateCode);
    if (s.rateCode == 0 && s.headFreq == kFourHundredKHz)
        s.sampleRate = kRateCodeZeroRate;
    if (s.kind == WAVE_KIND_FOUR_BEAM) {
        s.velNoise = 0.0f;
        s.velNoise100 = 0.0f;
    } else {
        // A blanking distance or noise count of 0 leaves no noise level; such a burst is refused.
        const double noiseCount = s.noiseCount > 0 ? s.noiseCount : 0;
        // A noise count of 100 and a blanking distance of 0.5 give 562.5 / (10 * 0.5) = 112.5.
        s.velNoise = static_cast<float>(
            DivOr(kVelNoiseScale, std::sqrt(noiseCount) * static_cast<double>(s.blankDist), 0.0));
        s.velNoise100 = s.velNoise / 100.0f;
    }
    s.tol = 1e-5f;
    s.imlmIter = 3;
    s.twoPasses = true;
    s.processed = false;
    // The pipeline may downgrade methodRun; starting from method again keeps that from carrying
    // over to the next burst.
    s.methodRun = s.method;
}

// Leaves currentAlongWave alone, because the first pass sets it for the wave numbers of the
// second.
void ClearSpectralArrays(WaveState& s)
{
    Fill(s.waveNumber, 0.0f);
    Fill(s.pressTransfer, 0.0f);
    ClearDirectionalArrays(s);
}

bool BurstCanBeProcessed(const WaveState& s)
{
    if (!(s.sampleRate > 0.0f) || !std::isfinite(s.sampleRate))
        return false;
    if (!std::isfinite(s.cellPos))
        return false;
    if (s.kind == WAVE_KIND_FOUR_BEAM)
        return true;
    if (!(s.blankDist != 0.0f) || !std::isfinite(s.blankDist) || s.noiseCount <= 0)
        return false;
    // Only the success of the inversion matters here; the frames themselves are discarded.
    BurstFrames frames;
    return BuildBurstFrames(s, frames);
}

void RejectBurst(WaveState& s)
{
    s.specType = 0;
    s.processed = false;
    s.DirTp = s.Hm0 = s.Tm02 = s.Tp = s.SprTp = s.Mdir = s.UI = kMissing;
    s.H3 = s.T3 = s.H10 = s.T10 = s.Hmax = s.Tmax = s.Tz = s.Hmean = kMissing;
    s.zcCount = -9;
    s.meanPress = s.meanAst = s.meanAstIce = kMissing;
    // Assigned, not added, so flags raised earlier for this burst are dropped.
    s.errFlags = WAVE_ERR_NEVER_PROCESSED;
    ClearDirectionalArrays(s);
    Fill(s.consistencyRatio, 0.0);
    Fill(s.astSpec, 0.0f);
    Fill(s.energySpec, 0.0f);
    const int nDir = ClampInt(s.nDir, 0, kMaxDir);
    for (auto& row : s.dirSpecKept)
        std::fill(row, row + nDir, 0.0f);
    Fill(s.astPairs, 0.0f);
}

bool ProcessLoadedBurst(WaveState& s)
{
    ResetProcessingState(s);
    if (!BurstCanBeProcessed(s)) {
        RejectBurst(s);
        return false;
    }
    // The channel set-up can still fail after the test above, and the burst is then voided in the
    // same way.
    if (!RunWavePipeline(s)) {
        RejectBurst(s);
        return false;
    }
    // Set only after the pipeline succeeds, since GetBandEst reports an error while it is false.
    s.processed = true;
    return true;
}

bool ProcessBurst(WaveState& s)
{
    if (s.accepted)
        return ProcessLoadedBurst(s);
    RejectBurst(s);
    return false;
}

} // namespace swellkit
