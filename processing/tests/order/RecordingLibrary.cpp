/*
 * Each function here logs its name and the bytes of its record, if it has one, to one global list,
 * and only then writes marker values into that record. A test can therefore check both what was
 * handed in and, by the markers, where the result was stored. The list and g_processResult are
 * shared across tests, so Reset has to run before the calls to be checked.
 */
#include "processing/tests/order/RecordingLibrary.h"

namespace recording {

std::vector<Call> g_calls;
unsigned char g_processResult = 1;

// Also restores the accepting result, so a test that wants a rejection sets g_processResult after
// this call.
void Reset()
{
    g_calls.clear();
    g_processResult = 1;
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Call& c : g_calls)
        names.push_back(c.name);
    return names;
}

namespace {

// Copies raw bytes, so T must be trivially copyable. The stored size is what As compares before it
// copies them back.
template <typename T>
void Keep(const char* name, const T* record, int argument = 0)
{
    Call c;
    c.name = name;
    c.record.resize(sizeof(T));
    std::memcpy(c.record.data(), record, sizeof(T));
    c.argument = argument;
    g_calls.push_back(std::move(c));
}

void Keep(const char* name) { g_calls.push_back(Call{name, {}, 0}); }

} // namespace
} // namespace recording

using recording::Keep;

// Results the stand-ins hand back, so that a test sees what reached the client's members.
extern "C" {

int QLSetInstrumentConfig(WaveInstrumentConfig* config)
{
    Keep("QLSetInstrumentConfig", config);
    return 0;
}

int QLSetProcPar(WaveProcPar* par)
{
    Keep("QLSetProcPar", par);
    // Clamped values written back, as the library does.
    par->endFreq = 0.29f;
    // An offset of 0.5 comes back as 1.5, so a client that keeps its own value is noticed.
    par->pressureOffset += 1.0f;
    return 0;
}

int QLSetWaveHeader(WaveHeader* header)
{
    Keep("QLSetWaveHeader", header);
    return 1;
}

int QLSetWaveSample(WaveSample* sample)
{
    Keep("QLSetWaveSample", sample);
    sample->valid = 1;
    return 0;
}

int QLSetWaveSampleSUV(WaveSampleSUV* sample)
{
    Keep("QLSetWaveSampleSUV", sample);
    return 0;
}

int QLPreProcess(int unused, WavePreProcessData* data)
{
    Keep("QLPreProcess", data, unused);
    data->accepted = 1;
    return 0;
}

int QLPreProcessSUV(int unused, WavePreProcessData* data)
{
    Keep("QLPreProcessSUV", data, unused);
    data->accepted = 1;
    return 0;
}

unsigned char QLProcess(void)
{
    Keep("QLProcess");
    return recording::g_processResult;
}

int QLGetWavePar(WavePar* par)
{
    Keep("QLGetWavePar", par);
    // Clears what the caller passed in, so only Hm0 is set afterwards.
    std::memset(par, 0, sizeof *par);
    par->Hm0 = 1.23f;
    return 0;
}

int QLGetMeanBurstCurrent(MeanBurstCurrent* current)
{
    Keep("QLGetMeanBurstCurrent", current);
    current->value1 = 0.4f;
    return 0;
}

int QLGetWaveSpectrum(WaveSpectrum* spectrum)
{
    Keep("QLGetWaveSpectrum", spectrum);
    spectrum->validMask = 0xB;
    return 0;
}

int QLGetFullWaveDirSpectrum(WaveDirSpectrum* out)
{
    Keep("QLGetFullWaveDirSpectrum", out);
    out->values[0][0] = 0.5f;
    return 0;
}

int QLGetFullDirSpectraWithEnergy(WaveDirSpectrum* out)
{
    Keep("QLGetFullDirSpectraWithEnergy", out);
    out->values[0][0] = 0.25f;
    return 0;
}

int QLGetBandEst(WaveBandEstimate* band)
{
    Keep("QLGetBandEst", band);
    // Echoes the band's upper limit, which ties each result to the band it was asked for.
    band->Hm0 = band->bandHigh;
    return 0;
}

int QLGetScaledEnergySpecAllType(ScaledEnergySpectra* spectra)
{
    Keep("QLGetScaledEnergySpecAllType", spectra);
    spectra->pressureMax = 77;
    return 0;
}

int QLSetSpectraUsed(EnergySpectrumInput* input)
{
    Keep("QLSetSpectraUsed", input);
    return 0;
}

int QLSetFourierCoefficientSpectra(WaveSpectrum* spectrum)
{
    Keep("QLSetFourierCoefficientSpectra", spectrum);
    return 0;
}

} // extern "C"
