// Runs a synthetic burst through the library's record interface on a fresh state.
#pragma once

#include "wavelib/src/BurstCleaning.h"
#include "wavelib/src/LibraryState.h"
#include "wavelib/src/RunEntry.h"
#include "wavelib/testsupport/SyntheticBurst.h"
#include "wavelib/testsupport/WaveTestSupport.h"

namespace swellkit::test {

struct BurstResult {
    bool processed = false;
    WavePar par{};
    std::unique_ptr<WaveState> state;
};

// Loads the burst into the state as it stands, cleans and processes it.
inline bool ProcessSyntheticBurst(WaveState& s, const SyntheticBurst& b)
{
    SetInstrumentConfig(s, b.config);
    WaveProcPar par = b.par;
    SetProcPar(s, par);
    WaveHeader header = b.header;
    SetWaveHeader(s, header);
    for (WaveSample sample : b.samples)
        SetWaveSample(s, sample);
    auto pre = std::make_unique<WavePreProcessData>();
    PreProcess(s, *pre, false);
    return ProcessBurst(s);
}

inline BurstResult RunSyntheticBurst(const SyntheticBurst& b)
{
    BurstResult r;
    r.state = NewState();
    r.processed = ProcessSyntheticBurst(*r.state, b);
    GetWavePar(*r.state, r.par);
    return r;
}

inline BurstResult RunSyntheticBurst(const BurstSpec& spec) { return RunSyntheticBurst(MakeBurst(spec)); }

// Difference of two compass directions, -180 .. 180.
inline double AngleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d < -180.0)
        d += 360.0;
    return d;
}

} // namespace swellkit::test
