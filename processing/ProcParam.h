// The user's processing and display choices: CProfProcParam (quality control of current
// profiles), CWaveProcParam (wave processing) and CViewSettings (averaging, analog scaling,
// playback and profile axis of a data document). All three are archived in the workspace
// file; their archive orders must not change. None writes a version of its own.
#pragma once

#include "platform/Archive.h"
#include "platform/Object.h"
#include "flowkit/include/Flowkit64.h"
#include "records/QlConf.h"
#include "wavelib/include/Swellkit64.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>

// Quality control of current profiles.
class CProfProcParam : public CObject {
public:
    static constexpr const char* kClassName = "CProfProcParam";
    static constexpr int kSchema = 1;

    CProfProcParam() { SetDefaults(); }
    CProfProcParam(const CProfProcParam&) = default;
    CProfProcParam& operator=(const CProfProcParam&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CProfProcParam() = default;
    // Five doubles (echo spike, low SNR, velocity variation, side-lobe 1 and 2), surface/
    // bottom, remove tilt and beam selection as BOOLs, beam mask, the four rejection
    // switches as BOOLs, compass and pressure offsets, correlation check (BOOL) and
    // threshold: 96 bytes. A short archive throws and leaves the object as it was.
    virtual void Serialize(CArchive& ar);

    static std::unique_ptr<CProfProcParam> CreateObject() { return std::make_unique<CProfProcParam>(); }
    void Copy(const CProfProcParam& other) { *this = other; }
    void SetDefaults();

    // The current-quality library's parameter record: doubles as floats (beyond the float
    // range held at its largest finite value), the correlation threshold's low byte, the
    // switches as bytes; the compass offset counts as in use above 1e-4 degrees either way.
    void GetQualityParams(CurrentQualityParams& params) const;

    double m_EchoSpikeThreshold;   // dB
    double m_LowSnrThreshold;      // dB
    double m_VelocityVariation;    // number of standard deviations
    double m_SidelobeFactor1;      // fraction
    double m_SidelobeFactor2;      // fraction
    int32_t m_SurfaceBottom;       // 0 surface, 1 bottom
    bool m_RemoveTilt;
    bool m_BeamSelection;          // a beam pair is selected
    int32_t m_BeamMask;            // with beam selection: 3 (beams 1, 2), 5 (1, 3), 6 (2, 3)
    bool m_SidelobeRejection;
    bool m_LowSnrRejection;
    bool m_EchoSpikeRejection;
    bool m_VelocityVariationRejection;
    bool m_CorrelationCheck;
    int32_t m_CorrelationThreshold; // %
    double m_CompassOffset;        // degrees
    double m_PressureOffset;       // added to every current record's pressure in processing
};

// Wave processing.
class CWaveProcParam : public CObject {
public:
    static constexpr const char* kClassName = "CWaveProcParam";
    static constexpr int kSchema = 1;

    CWaveProcParam() { SetDefaults(); }
    CWaveProcParam(const CWaveProcParam&) = default;
    CWaveProcParam& operator=(const CWaveProcParam&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CWaveProcParam() = default;
    // Method, the seven doubles start .. directional offset, the five integers cross
    // smoothing .. directions, pressure offset, direction flag (BOOL): 92 bytes. The two
    // hidden page fields are not archived. A short archive throws and leaves the object as
    // it was.
    virtual void Serialize(CArchive& ar);

    static std::unique_ptr<CWaveProcParam> CreateObject() { return std::make_unique<CWaveProcParam>(); }
    void Copy(const CWaveProcParam& other) { *this = other; }
    void SetDefaults();

    // The library's processing record: doubles as floats (beyond the float range held at its
    // largest finite value), integers as they are, the direction flag as a byte.
    void GetProcPar(WaveProcPar& par) const;
    // Defaults, then the wave-processing store of the user configuration.
    void InitFromConfig(const CQlConf& conf);

    int32_t m_Method;          // WAVE_METHOD_PUV .. WAVE_METHOD_MLM_AST
    double m_StartFreq;        // Hz
    double m_EndFreq;          // Hz
    double m_AstStartFreq;     // Hz
    double m_AstEndFreq;       // Hz
    double m_FreqStep;         // Hz
    double m_MountingHeight;   // m
    double m_DirectionOffset;  // degrees
    int32_t m_CrossSmoothing;  // bins
    int32_t m_AutoSmoothing;   // bins
    int32_t m_SpectrumType;    // WAVE_SPECTRUM_PRESSURE .. WAVE_SPECTRUM_AST
    int32_t m_BeamMask;        // bit 0x1 = beam 1 .. 0x8 = beam 4
    int32_t m_Directions;      // directions of the directional spectrum
    double m_PressureOffset;
    bool m_DirectionFrom;      // directions "From" (true) or "To"
    double m_WaveCellMinDepth; // % (page field; copied, not archived)
    int32_t m_AstDetection;    // 0 maximum peak, 1 leading edge (page field; copied, not archived)
};

// Averaging, analog scaling, playback and profile axis of a data document.
class CViewSettings : public CObject {
public:
    static constexpr const char* kClassName = "CViewSettings";
    static constexpr int kSchema = 1;

    CViewSettings() = default;
    CViewSettings(const CViewSettings&) = default;
    CViewSettings& operator=(const CViewSettings&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CViewSettings() = default;
    // All thirteen members in member order, the BOOLs as 4 bytes: 64 bytes. A short archive
    // throws and leaves the object as it was.
    virtual void Serialize(CArchive& ar);

    static std::unique_ptr<CViewSettings> CreateObject() { return std::make_unique<CViewSettings>(); }
    void Copy(const CViewSettings& other) { *this = other; }

    // The averaging interval in seconds for a base interval of baseSeconds: never below the
    // base; products and sums are formed in 64 bits and held to the int range.
    int GetAveragingInterval(int baseSeconds) const;

    int32_t m_AveragingMode = 0; // 0 samples, 1 hourly, 2 daily, 3 time span
    int32_t m_SpanHours = 0;
    int32_t m_SpanMinutes = 1;
    int32_t m_SpanSeconds = 0;
    int32_t m_Samples = 1;       // samples averaged in mode 0
    BOOL m_ShowDataGaps = FALSE;
    double m_AnalogScale1 = 1.0;
    double m_AnalogScale2 = 1.0;
    int32_t m_PlaybackRate = 500;  // ms between playback steps
    int32_t m_PlaybackStep = 1;    // records per playback step
    double m_MountingDepth = -1.0; // m; negative: not set
    BOOL m_DepthAxis = FALSE;      // profiles drawn against depth
    BOOL m_Downlooking = FALSE;    // the instrument looks down
};
