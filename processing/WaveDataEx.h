// A wave burst with its processing: drives the wave library Swellkit64 through one burst in
// a fixed order, decodes the wave results that processed files and instruments store as
// records, and formats the wave export rows. The library keeps one static state, so every
// sequence of calls made here runs to its end before anything else calls the library.
#pragma once

#include "processing/WaveData.h"

#include "wavelib/include/Swellkit64.h"

#include <algorithm>
#include <span>
#include <string>

constexpr int kMaxWaveFreq = WAVE_MAX_FREQ;        // frequencies of the normal band
constexpr int kMaxWaveFreqAst = WAVE_MAX_FREQ_AST; // frequencies of the surface-track band
constexpr int kWaveDirections = WAVE_MAX_DIR;      // directions of the directional spectrum

// The record of a burst's spectra; it writes nothing of its own.
class CWaveSpectrumData : public CDataRecord {
};

class CWaveDataEx : public CWaveData {
public:
    CWaveDataEx();
    ~CWaveDataEx() override = default;

    // CWaveData::Clear, then every result, count, axis and the processed flag to 0.
    void ClearResults();

    // Sends the instrument configuration (from the set-up) and the processing parameters to
    // the library, keeps the parameters as the library clamped them and computes both
    // frequency counts (at most 200 and 400) and axes.
    void SetProcessingParameters(const WaveProcPar& par);
    // Hands a complete and valid burst to the library and collects its results; nothing
    // happens for any other burst. directional also fetches the directional spectrum.
    void ProcessBurst(BOOL directional);
    BOOL IsBurstProcessed() const { return m_Processed ? TRUE : FALSE; }

    // Decodes one record of which record.size() bytes are readable: processed wave records
    // into the results, anything else through CWaveData::Decode (with no time override and
    // the sample usable; the two arguments are not used). A record that fails its check or
    // is shorter than the part its decoding reads gives FALSE and changes nothing. Counts
    // are held to the arrays and to what the record holds.
    BOOL Decode(const SYSTEMTIME* timeOverride, std::span<const uint8_t> record, BOOL usable = TRUE);

    // Directional spectra of a decoded spectrum: kind 0 pressure, 1 velocity, other the
    // surface-track spectrum.
    void ComputeDirectionalSpectra(int kind);
    void SetFourierCoefficients();

    // ---- Rows (each ends with "\n", the parameter line with "\r\n") ----
    // Writes the instrument-processed parameter line to the output file; the bytes written,
    // 0 for a burst without a time or when the write fails.
    int WriteLine() override;
    std::string FormatProcessingReport(BOOL withTitle) const;
    std::string FormatWaveParameterLine() const;
    std::string FormatDirectionAxis() const;
    // format prints one frequency (a printf format of one double, such as "%.2f").
    std::string FormatFrequencyAxis(const char* format, BOOL astBandAllowed) const;
    std::string FormatEnergySpectrumLine() const;
    std::string FormatMeanDirectionLine() const;
    std::string FormatDirectionalSpectrumRows() const;
    std::string FormatFourierCoefficientRows() const;
    std::string FormatAstSeriesRows(int burstNumber) const;

    // ---- Results ----
    // The library's records are packed; each starts on an 8-byte boundary so that the fields
    // the library reaches through pointers lie where their types need them.
    alignas(8) WaveProcPar m_ProcPar{};               // as last sent, with the library's clamped values
    alignas(8) WavePreProcessData m_PreProcess[2]{};  // [0] for QLPreProcess, [1] for QLPreProcessSUV
    alignas(8) WavePar m_WavePar{};
    alignas(8) WaveBandEstimate m_BandEstimate[2]{};  // the library gets each through an aligned copy
    alignas(8) WaveSpectrum m_Spectrum{};
    alignas(8) WaveDirSpectrum m_DirSpectrum{};       // from QLGetFullWaveDirSpectrum
    alignas(8) WaveDirSpectrum m_DirSpectrumEnergy{}; // from QLGetFullDirSpectraWithEnergy
    alignas(8) MeanBurstCurrent m_MeanCurrent{};
    alignas(8) ScaledEnergySpectra m_ScaledSpectra{};
    int32_t m_FreqCount = 0;               // frequencies of the normal band, 0..200
    int32_t m_AstFreqCount = 0;            // frequencies of the surface-track band, 0..400
    int32_t m_SamplesPassed = 0;           // samples handed to the library for this burst
    float m_FreqAxis[kMaxWaveFreqAst] = {};    // Hz
    float m_AstFreqAxis[kMaxWaveFreqAst] = {}; // Hz
    double m_Reserved[3] = {};             // always 0; printed by WriteLine
    CWaveSpectrumData m_SpectrumRecord;
    int32_t m_Processed = 0;               // the last burst or decoded record gave results

private:
    // The two frequency counts as the rows use them, held to the spectra's arrays whatever
    // the public members hold.
    int RowFreqCount() const { return m_FreqCount < 0 ? 0 : std::min<int>(m_FreqCount, kMaxWaveFreq); }
    int RowAstFreqCount() const { return m_AstFreqCount < 0 ? 0 : std::min<int>(m_AstFreqCount, kMaxWaveFreqAst); }

    void PassSamples();
    // The samples in the library's layout of one mode, one call each, then its pre-processing.
    template <class Sample>
    void PassSamples(int (*setSample)(Sample*), int (*preProcess)(int, WavePreProcessData*), WavePreProcessData& pre);
    void DecodeWaveParams(const uint8_t* r);
    void DecodeBands(const uint8_t* r);
    void DecodeEnergySpectrum(const uint8_t* r, int size);
    void DecodeFourierSpectrum(const uint8_t* r, int size);
    void DecodeDistanceSeries(const uint8_t* r, int size);
};
