/*
 * Supplies defaults, archiving and conversion for the profile and wave processing parameters, and
 * archiving and the averaging interval for the view settings. Each Serialize passes one field list
 * to SerializeWhole, which runs it for both storing and loading, so the order of the Exchange
 * calls is the archive format. GetQualityParams and GetProcPar narrow the members into plain
 * parameter structures, with doubles limited to the float range and bools turned into 0 or 1.
 * InitFromConfig lays configuration values over the wave defaults.
 */
#include "processing/ProcParam.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// One value each way: stored as it is, or loaded into the same variable.
template <typename T>
void Exchange(CArchive& ar, T& v)
{
    // The member's declared type selects the archive operator, so changing that type can change
    // the stored format as well.
    if (ar.IsStoring())
        ar << v;
    else
        ar >> v;
}

// A bool member archived as a 4-byte BOOL; any nonzero value loads as true.
void ExchangeBool(CArchive& ar, bool& v)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(v ? TRUE : FALSE);
    } else {
        int32_t b = 0;
        ar >> b;
        v = b != 0;
    }
}

// Stores the object's fields, or loads them into a copy and takes the copy only when the
// whole record was read, so a short archive leaves the object as it was.
template <typename T, typename Fields>
void SerializeWhole(CArchive& ar, T& obj, Fields fields)
{
    if (ar.IsStoring()) {
        fields(ar, obj);
        return;
    }
    // Starting from the current object rather than from defaults gives fields outside the list
    // their present values in the copy.
    T loaded(obj);
    // If a read throws, control leaves here and Copy is not reached.
    fields(ar, loaded);
    obj.Copy(loaded);
}

// double to float without the undefined conversion of values beyond the float range.
float ToFloat(double v)
{
    constexpr double kMax = std::numeric_limits<float>::max();
    // NaN and infinities skip the clamp and convert as they are; a finite 1e39 becomes the largest
    // float, about 3.4e38.
    if (std::isfinite(v))
        v = std::clamp(v, -kMax, kMax);
    return static_cast<float>(v);
}

int SaturateToInt(int64_t v)
{
    // The limit is applied while the value is still 64 bits wide, so 3000000000 gives 2147483647
    // instead of wrapping to a negative number.
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

} // namespace

// ---- CProfProcParam ---------------------------------------------------------------------------

void CProfProcParam::SetDefaults()
{
    m_EchoSpikeThreshold = 70.0;
    m_LowSnrThreshold = 3.0;
    m_VelocityVariation = 5.0;
    m_SidelobeFactor1 = 0.9;
    m_SidelobeFactor2 = 0.9;
    m_SurfaceBottom = 0;
    m_RemoveTilt = true;
    m_BeamSelection = false;
    // Binary 101, so bits 0 and 2 are set. GetQualityParams hands the mask over even while
    // m_BeamSelection is false.
    m_BeamMask = 5;
    m_SidelobeRejection = true;
    m_LowSnrRejection = true;
    m_EchoSpikeRejection = true;
    m_VelocityVariationRejection = true;
    m_CorrelationCheck = false;
    m_CorrelationThreshold = 50;
    m_CompassOffset = 0.0;
    m_PressureOffset = 0.0;
}

void CProfProcParam::Serialize(CArchive& ar)
{
    SerializeWhole(ar, *this, [](CArchive& a, CProfProcParam& p) {
        // No field tag or version goes into the archive, so a field that is added, removed or
        // moved here shifts everything read after it from existing archives.
        Exchange(a, p.m_EchoSpikeThreshold);
        Exchange(a, p.m_LowSnrThreshold);
        Exchange(a, p.m_VelocityVariation);
        Exchange(a, p.m_SidelobeFactor1);
        Exchange(a, p.m_SidelobeFactor2);
        Exchange(a, p.m_SurfaceBottom);
        ExchangeBool(a, p.m_RemoveTilt);
        ExchangeBool(a, p.m_BeamSelection);
        Exchange(a, p.m_BeamMask);
        ExchangeBool(a, p.m_SidelobeRejection);
        ExchangeBool(a, p.m_LowSnrRejection);
        ExchangeBool(a, p.m_EchoSpikeRejection);
        ExchangeBool(a, p.m_VelocityVariationRejection);
        Exchange(a, p.m_CompassOffset);
        Exchange(a, p.m_PressureOffset);
        // The correlation pair is archived last, after the two offsets, although SetDefaults sets
        // it before them. Keep this order when tidying.
        ExchangeBool(a, p.m_CorrelationCheck);
        Exchange(a, p.m_CorrelationThreshold);
    });
}

// ---- CWaveProcParam ---------------------------------------------------------------------------

void CWaveProcParam::SetDefaults()
{
    m_Method = WAVE_METHOD_MLM_AST;
    m_StartFreq = 0.02;
    m_EndFreq = 0.49;
    m_AstStartFreq = 0.02;
    m_AstEndFreq = 0.99;
    m_FreqStep = 0.01;
    m_MountingHeight = 0.5;
    m_DirectionOffset = 0.0;
    m_CrossSmoothing = 64;
    m_AutoSmoothing = 64;
    m_SpectrumType = WAVE_SPECTRUM_OPTIMIZED;
    // Binary 1111, the lowest four bits set.
    m_BeamMask = 15;
    m_Directions = 90;
    m_PressureOffset = 0.0;
    m_DirectionFrom = true;
    // This value and m_AstDetection are outside both the archive list and GetProcPar; a load does
    // not read them.
    m_WaveCellMinDepth = 80.0;
    m_AstDetection = 0;
}

void CWaveProcParam::Serialize(CArchive& ar)
{
    SerializeWhole(ar, *this, [](CArchive& a, CWaveProcParam& p) {
        Exchange(a, p.m_Method);
        Exchange(a, p.m_StartFreq);
        Exchange(a, p.m_EndFreq);
        Exchange(a, p.m_AstStartFreq);
        Exchange(a, p.m_AstEndFreq);
        Exchange(a, p.m_FreqStep);
        Exchange(a, p.m_MountingHeight);
        Exchange(a, p.m_DirectionOffset);
        Exchange(a, p.m_CrossSmoothing);
        Exchange(a, p.m_AutoSmoothing);
        Exchange(a, p.m_SpectrumType);
        Exchange(a, p.m_BeamMask);
        Exchange(a, p.m_Directions);
        Exchange(a, p.m_PressureOffset);
        // Goes through ExchangeBool, so it takes 4 bytes in the archive whatever the size of a
        // bool.
        ExchangeBool(a, p.m_DirectionFrom);
    });
}

void CProfProcParam::GetQualityParams(CurrentQualityParams& params) const
{
    params.lowSnrThreshold = ToFloat(m_LowSnrThreshold);
    params.surfaceBottom = m_SurfaceBottom;
    params.sideLobeFactor1 = ToFloat(m_SidelobeFactor1);
    params.sideLobeFactor2 = ToFloat(m_SidelobeFactor2);
    params.echoSpikeThreshold = ToFloat(m_EchoSpikeThreshold);
    params.velocityVariationFactor = ToFloat(m_VelocityVariation);
    // Only the low byte is kept: 50 stays 50, while 300 would become 44.
    params.correlationThreshold = static_cast<uint8_t>(m_CorrelationThreshold & 0xFF);
    params.compassOffset = ToFloat(m_CompassOffset);
    params.removeTilt = m_RemoveTilt ? 1 : 0;
    params.beamSelection = m_BeamSelection ? 1 : 0;
    params.beamMask = m_BeamMask;
    // The flag ignores offsets of up to 0.0001 in either direction: 0.00005 gives 0 and -0.5 gives
    // 1. The offset itself is passed on in both cases.
    params.compassOffsetInUse = std::fabs(m_CompassOffset) > 1e-4 ? 1 : 0;
    params.sideLobeOn = m_SidelobeRejection ? 1 : 0;
    params.lowSnrOn = m_LowSnrRejection ? 1 : 0;
    params.echoSpikeOn = m_EchoSpikeRejection ? 1 : 0;
    params.velocityVariationOn = m_VelocityVariationRejection ? 1 : 0;
    params.correlationCheckOn = m_CorrelationCheck ? 1 : 0;
}

void CWaveProcParam::GetProcPar(WaveProcPar& par) const
{
    par.method = m_Method;
    par.startFreq = ToFloat(m_StartFreq);
    par.endFreq = ToFloat(m_EndFreq);
    par.astStartFreq = ToFloat(m_AstStartFreq);
    par.astEndFreq = ToFloat(m_AstEndFreq);
    par.freqStep = ToFloat(m_FreqStep);
    par.mountingHeight = ToFloat(m_MountingHeight);
    par.directionOffset = ToFloat(m_DirectionOffset);
    par.crossSmoothing = m_CrossSmoothing;
    par.autoSmoothing = m_AutoSmoothing;
    par.spectrumType = m_SpectrumType;
    par.beamMask = m_BeamMask;
    par.numDirections = m_Directions;
    par.pressureOffset = ToFloat(m_PressureOffset);
    // The bool turns into a flag: the default, m_DirectionFrom true, gives reverse 1.
    par.reverse = m_DirectionFrom ? 1 : 0;
}

void CWaveProcParam::InitFromConfig(const CQlConf& conf)
{
    // Needed first because the configuration calls below do not cover every member: m_Directions
    // stays 90, m_DirectionFrom stays true, and m_WaveCellMinDepth and m_AstDetection also keep
    // their defaults.
    SetDefaults();
    m_Method = conf.GetWaveProcMethod();
    m_StartFreq = conf.GetWaveStartFrequency();
    m_EndFreq = conf.GetWaveEndFrequency();
    m_AstStartFreq = conf.GetWaveAstStartFrequency();
    m_AstEndFreq = conf.GetWaveAstEndFrequency();
    m_FreqStep = conf.GetWaveFrequencyStep();
    m_MountingHeight = conf.GetWaveMountingHeight();
    // The wave direction offset is the configuration's compass offset, not a setting of its own.
    m_DirectionOffset = conf.GetCompassOffset();
    m_CrossSmoothing = conf.GetWaveSmoothingBins();
    // One configured bin count serves both smoothings. This line must follow the assignment above,
    // or it would copy the default 64.
    m_AutoSmoothing = m_CrossSmoothing;
    m_SpectrumType = conf.GetWaveSpectrumType();
    m_BeamMask = conf.GetWaveBeamMask();
    m_PressureOffset = conf.GetPressureOffset();
}

// ---- CViewSettings ----------------------------------------------------------------------------

void CViewSettings::Serialize(CArchive& ar)
{
    SerializeWhole(ar, *this, [](CArchive& a, CViewSettings& v) {
        // The same positional rule holds for the view settings: both directions run through this
        // list, so its order must match existing archives.
        Exchange(a, v.m_AveragingMode);
        Exchange(a, v.m_SpanHours);
        Exchange(a, v.m_SpanMinutes);
        Exchange(a, v.m_SpanSeconds);
        Exchange(a, v.m_Samples);
        Exchange(a, v.m_ShowDataGaps);
        Exchange(a, v.m_AnalogScale1);
        Exchange(a, v.m_AnalogScale2);
        Exchange(a, v.m_PlaybackRate);
        Exchange(a, v.m_PlaybackStep);
        Exchange(a, v.m_MountingDepth);
        Exchange(a, v.m_DepthAxis);
        Exchange(a, v.m_Downlooking);
    });
}

int CViewSettings::GetAveragingInterval(int baseSeconds) const
{
    // Widened before multiplying: 86400 seconds times 30000 samples is 2592000000, which a 32-bit
    // int cannot hold.
    const int64_t base = baseSeconds;
    int64_t interval = base;
    switch (m_AveragingMode) {
    case 0:
        interval = base * m_Samples;
        break;
    case 1:
        interval = 3600;
        break;
    case 2:
        interval = 86400;
        break;
    case 3:
        // A span of 1 hour, 30 minutes and 15 seconds gives 3600 + 1800 + 15 = 5415 seconds.
        interval = int64_t{m_SpanHours} * 3600 + int64_t{m_SpanMinutes} * 60 + m_SpanSeconds;
        break;
    // An unknown mode keeps the base interval set at the start.
    default:
        break;
    }
    // The result is never shorter than the base interval: hourly averaging over a base of 7200
    // seconds returns 7200, and a zero sample count or an empty span falls back to a positive
    // base.
    return SaturateToInt(std::max(base, interval));
}
