// Stand-ins for the processing steps that are not written yet: the pipeline, the burst cleaning, the
// band parameters and the directional spectra. Each keeps the library's calling contract (status,
// record untouched) so that the exported interface is complete. Remove this file as the real
// routines are added.
#include "BurstCleaning.h"
#include "DirectionalSpectra.h"
#include "Pipeline.h"
#include "WaveParameters.h"

namespace swellkit {

void RunWavePipeline(WaveState&) {}

void PreProcess(WaveState&, WavePreProcessData&, bool) {}

int GetBandEst(WaveState& s, WaveBandEstimate& rec)
{
    rec.Hm0 = rec.Tm02 = rec.Tp = rec.DirTp = WAVE_MISSING;
    rec.meanDirection = rec.SprTp = rec.meanSpread = WAVE_MISSING;
    rec.flags = 0;
    rec.spectrumType = 0;
    if (!s.processed) {
        rec.flags = WAVE_ERR_NEVER_PROCESSED;
        return 1;
    }
    rec.spectrumType = s.specType;
    return 0;
}

void GetFullWaveDirSpectrum(WaveState&, WaveDirSpectrum&) {}
void GetFullDirSpectraWithEnergy(const WaveState&, WaveDirSpectrum&) {}
void GetDirectionalSpectrum(const WaveState&, WaveSpectrum&) {}
void SetFourierCoefficientSpectra(WaveState&, WaveSpectrum&) {}

} // namespace swellkit
