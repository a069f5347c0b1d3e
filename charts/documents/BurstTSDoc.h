// The wave documents: the bursts of a raw data file (CBurstTSDoc) and the wave results of a
// processed file (CBurstTSProcDoc). Per-burst series and the burst index are built on
// request; the current burst is read again from the file for every request.
#pragma once

#include "charts/documents/DataDocument.h"
#include "charts/documents/GraphIds.h"
#include "processing/CurrentData.h"
#include "processing/SensorData.h"
#include "processing/WaveDataEx.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class CFileInfo;
class CQlDataBuffer;

class CBurstTSDoc : public CDataDocument {
public:
    static constexpr const char* kClassName = "CBurstTSDoc";
    // Views of one frame: the burst series, the samples, the spectra and the directional spectrum.
    static constexpr int kViewsPerFrame = 4;

    explicit CBurstTSDoc(const DocumentContext& context = {});
    ~CBurstTSDoc() override;
    const char* GetRuntimeClassName() const override { return kClassName; }

    // ---- Virtual operations ----
    virtual void UpdateTitle();
    // Does nothing: the burst series is built on request. Returns 0.
    int BuildSeries(IProgressSink* progress) override;
    // The per-burst series of the ids over the window, bursts of record id R (0x31 raw, 0x60
    // processed); also builds the burst index. Element (id k, slot i) at k x N + i; slots the
    // file does not reach get their slot times and -99999. Returns N, the expected bursts.
    virtual int BuildBurstSeries(int recordId, std::span<const int> ids, const double** times, const float** values);
    // Spectra of the current burst: element (id k, bin i) at k x m + i. Returns m, the bins.
    virtual int GetSpectra(std::span<const int> ids, const float** frequencies, const float** values);
    // The directional spectrum of the current burst in d direction rows. Returns the bins m.
    virtual int GetDirectionalSpectrum(int d, int id, float* scale, const float** frequencies,
                                       const float** directions, const float** values);
    // The value of the id for the current wave record (index: sample or frequency bin).
    virtual float GetSubsetValue(int index, int id);

    // ---- Loading and queries ----
    BOOL LoadFile(const std::string& path, const CSystemTime& fileFirst, const CSystemTime& fileLast,
                  CSystemTime& segmentStart, CSystemTime& segmentEnd);
    int GetBurstInterval();
    double GetBurstIntervalDays() { return GetBurstInterval() / 86400.0; }
    int64_t GetExpectedBurstCount();
    int GetSamplesPerBurst();
    BOOL HasAstOption();
    int GetCurrentBurst() const { return m_currentBurst; }
    double GetSamplePeriod() const { return m_samplePeriod; }
    int GetExpectedBursts() const { return m_expectedBursts; }
    const std::vector<uint64_t>& GetBurstIndex() const { return m_burstIndex; }
    BOOL MoveTo(int64_t code);

    // ---- The current burst ----
    BOOL ReadCurrentBurst();
    // Decodes the burst the scanner stands at into the wave record. Always TRUE.
    BOOL DecodeBurst(CQlDataBuffer& scanner);
    BOOL ProcessCurrentBurst();
    // The samples of the current burst for the ids: element (id k, point i) at k x P + i.
    // Returns P, or 0 when nothing could be read.
    int GetBurstSeries(std::span<const int> ids, const double** times, const float** values);

    // ---- Commands ----
    void OnViewShowDataGaps();
    bool IsShowDataGapsEnabled() const { return false; }
    bool IsShowDataGapsChecked() const { return false; }

    // ---- The settings sheets' document ----
    Kind GetSettingsKind() const override { return kWaveDocument; }

    CWaveDataEx& Wave() { return *m_wave; }
    // The workspace's wave-processing settings (null without a workspace).
    CWaveProcParam* WorkspaceWaveProcParam();

protected:
    int GetViewsPerFrame() const override { return kViewsPerFrame; }
    // The file's kept mapping; null (memory report given) when it cannot be mapped.
    class CMemMapFile* MapFile();
    // The directional spectrum from the library's spectrum of the burst: rows of d
    // directions, columns of the c library directions, weighted by weight(i) unless the
    // energy-weighted form is used.
    int FillDirectionalSpectrum(int d, int id, bool energyWeighted, float* scale, const float** frequencies,
                                const float** directions, const float** values);

    CCurrentData m_current;
    CSensorData m_sensor;
    std::unique_ptr<CWaveDataEx> m_wave;
    // The wave record's results are no burst's at hand: a burst was moved to or read and not
    // processed, or failed to process or to decode. The result ids then give missing values.
    bool m_resultsMissing = false;
    std::vector<uint64_t> m_burstIndex;
    int m_expectedBursts = 0;
    int m_currentBurst = 0;
    int m_samplesPerBurst = 0;
    double m_samplePeriod = 1.0;
    std::vector<double> m_times;
    std::vector<float> m_frequencies;
    std::vector<float> m_directions;
    std::vector<float> m_values;
};

// The wave results of a processed file: per burst the 0x60 wave parameters and the records
// of the same time that follow it.
class CBurstTSProcDoc : public CBurstTSDoc {
public:
    static constexpr const char* kClassName = "CBurstTSProcDoc";
    explicit CBurstTSProcDoc(const DocumentContext& context = {}) : CBurstTSDoc(context) {}
    const char* GetRuntimeClassName() const override { return kClassName; }
    void UpdateTitle() override;
    CFileInfo* GetFileInfo() override;
    int GetSpectra(std::span<const int> ids, const float** frequencies, const float** values) override;
    int GetDirectionalSpectrum(int d, int id, float* scale, const float** frequencies, const float** directions,
                               const float** values) override;
    // The time x frequency grid of the id over bins b..e and [from, to]: a column every ts
    // bursts, a row every cs bins (steps below 1 count as 1); column m at times[m] and
    // values[m x rowStride ...], at most rowStride rows; columns stop where a buffer ends.
    // Returns the columns written (0 on failure).
    int BuildSpectrogram(int id, int b, int e, const CSystemTime& from, const CSystemTime& to, double ts, double cs,
                         std::span<double> times, std::span<float> values, int rowStride);
    BOOL ReadProcessedBurst();
    // The burst at the scanner's next 0x60 record and the records of its time; the scanner
    // is left at the record that ended the burst. TRUE when the burst carries a spectrum.
    BOOL DecodeProcessedBurst(CQlDataBuffer& scanner);
    BOOL PrepareDirectionalSpectra(int kind);
    BOOL PrepareFourierCoefficients();
};

// The workspace's wave-processing settings as the wave views use them.
double GetWaveStartFrequency(const CWaveProcParam& p);
double GetWaveEndFrequency(const CWaveProcParam& p);
double GetWaveFrequencyStep(const CWaveProcParam& p);
int GetWaveFrequencyCount(const CWaveProcParam& p);
int GetWaveMethod(const CWaveProcParam& p);

// Points of a burst series for S samples per burst: 2048 above 2048, 1024 from 1024, 512
// above 512, else S.
int BurstPointCount(int samples);
// The library's direction column (of c) that direction row j of d rows shows; one row shows
// column 0.
int DirectionColumn(int j, int c, int d);

// The colour-scale step of a directional spectrum whose largest value is g over d rows.
double DirectionalScaleStep(int bins, double g, int d);
