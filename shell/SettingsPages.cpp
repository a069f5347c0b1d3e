#include "SettingsPages.h"

#include "Checked.h"
#include "ProcSettingsPsh.h"
#include "StrFormat.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

std::string Trim(const std::string& text)
{
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    const size_t e = text.find_last_not_of(" \t");
    return text.substr(b, e - b + 1);
}

} // namespace

bool ParseDoubleField(const std::string& text, double& value)
{
    return ParseCDecimal(Trim(text), value);
}

bool ParseIntField(const std::string& text, int& value)
{
    const std::string t = Trim(text);
    if (t.empty() || t.find_first_not_of("0123456789+-") != std::string::npos)
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (end == t.c_str() || *end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

std::string IntRangeText(int low, int high)
{
    return StrPrintf("Please enter an integer between %d and %d.", low, high);
}

std::string FormatDoubleField(double value)
{
    return StrPrintf("%.15g", value);
}

bool IsStartOfNegative(const std::string& text)
{
    return Trim(text) == "-";
}

bool IsUnfinishedNumber(const std::string& text, bool wholeNumber)
{
    std::string t = Trim(text);
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.erase(0, 1);
    if (t.empty())
        return true;
    if (wholeNumber)
        return false;
    if (t == ".")
        return true;
    // A mantissa followed by an exponent mark and at most its sign.
    size_t e = t.find_first_of("eE");
    if (e == std::string::npos || e == 0)
        return false;
    std::string exponent = t.substr(e + 1);
    if (exponent.size() > 1 || (exponent.size() == 1 && exponent != "+" && exponent != "-"))
        return false;
    const std::string mantissa = t.substr(0, e);
    if (mantissa.find_first_not_of("0123456789.") != std::string::npos || mantissa == "." ||
        std::count(mantissa.begin(), mantissa.end(), '.') > 1)
        return false;
    return true;
}

// ---- CProcCurrentPpg ----

void CProcCurrentPpg::LoadSettings()
{
    const CProfProcParam& s = *m_pSettings;
    m_lowSnrOn = s.m_LowSnrRejection;
    m_lowSnr = s.m_LowSnrThreshold;
    m_sidelobeOn = s.m_SidelobeRejection;
    m_sidelobePercent = s.m_SidelobeFactor1 * 100.0;
    m_surfaceBottom = s.m_SurfaceBottom;
    m_correlationOn = s.m_CorrelationCheck;
    m_correlation = s.m_CorrelationThreshold;
    m_compassOffset = s.m_CompassOffset;
    m_pressureOffset = s.m_PressureOffset;
    m_removeTilt = s.m_RemoveTilt;
    m_velocityOn = s.m_VelocityVariationRejection;
    m_velocity = CheckedFloatToInt<int>(s.m_VelocityVariation); // truncated
    m_echoOn = s.m_EchoSpikeRejection;
    m_echo = s.m_EchoSpikeThreshold;
    m_beams = 0;
    if (s.m_BeamSelection) {
        switch (s.m_BeamMask) {
        case 3: m_beams = 1; break;
        case 5: m_beams = 2; break;
        case 6: m_beams = 3; break;
        default: m_beams = 0; break;
        }
    }
}

void CProcCurrentPpg::SaveSettings()
{
    CProfProcParam& s = *m_pSettings;
    s.m_LowSnrRejection = m_lowSnrOn;
    s.m_LowSnrThreshold = m_lowSnr;
    s.m_SidelobeRejection = m_sidelobeOn;
    s.m_SidelobeFactor1 = m_sidelobePercent * 0.01;
    s.m_SidelobeFactor2 = m_sidelobePercent * 0.01;
    s.m_SurfaceBottom = m_surfaceBottom;
    s.m_CorrelationCheck = m_correlationOn;
    s.m_CorrelationThreshold = m_correlation;
    s.m_CompassOffset = m_compassOffset;
    s.m_PressureOffset = m_pressureOffset;
    s.m_RemoveTilt = m_removeTilt;
    s.m_VelocityVariationRejection = m_velocityOn;
    s.m_VelocityVariation = m_velocity;
    s.m_EchoSpikeRejection = m_echoOn;
    s.m_EchoSpikeThreshold = m_echo;
    static constexpr int32_t kMasks[] = {0, 3, 5, 6};
    if (m_beams >= 1 && m_beams <= 3) {
        s.m_BeamSelection = true;
        s.m_BeamMask = kMasks[m_beams];
    } else {
        s.m_BeamSelection = false;
        s.m_BeamMask = 0;
    }
    if (m_pSheet)
        m_pSheet->SyncOffsets();
}

bool CProcCurrentPpg::OnEditChanged(int controlId, const std::string& text)
{
    if (controlId == IDC_COMPASS_OFFSET && IsStartOfNegative(text))
        return false;
    SetModified();
    return true;
}

// ---- CProcWavePpg ----

void CProcWavePpg::LoadSettings()
{
    const CWaveProcParam& s = *m_pSettings;
    m_method = (s.m_Method >= 1 && s.m_Method <= 4) ? s.m_Method - 1 : METHOD_PUV;
    m_spectrum = SPECTRUM_PRESSURE;
    for (size_t i = 0; i < kSpectrumTypes.size(); ++i)
        if (kSpectrumTypes[i] == s.m_SpectrumType)
            m_spectrum = static_cast<int>(i);
    for (size_t i = 0; i < m_beam.size(); ++i)
        m_beam[i] = (s.m_BeamMask & (1 << i)) ? TRUE : FALSE;
    const int32_t smoothing = std::max(s.m_CrossSmoothing, s.m_AutoSmoothing);
    m_smoothing = smoothing <= 16 ? 1 : smoothing <= 32 ? 2 : smoothing <= 64 ? 3 : 4;
    m_astDetection = s.m_AstDetection;
    m_minDepth = s.m_WaveCellMinDepth;
    m_startFreq = s.m_StartFreq;
    m_freqStep = s.m_FreqStep;
    m_endFreq = s.m_EndFreq;
    m_compassOffset = s.m_DirectionOffset;
    m_pressureOffset = s.m_PressureOffset;
    m_mountingHeight = s.m_MountingHeight;
}

void CProcWavePpg::SaveSettings()
{
    CWaveProcParam& s = *m_pSettings;
    s.m_Method = std::clamp(m_method, 0, 3) + 1;
    s.m_SpectrumType = kSpectrumTypes[static_cast<size_t>(std::clamp(m_spectrum, 0, 3))];
    int32_t mask = 0;
    for (size_t i = 0; i < m_beam.size(); ++i)
        if (m_beam[i])
            mask |= 1 << i;
    s.m_BeamMask = mask;
    const int32_t count = (m_smoothing >= 1 && m_smoothing <= 3) ? kSmoothingCounts[static_cast<size_t>(m_smoothing - 1)] : 128;
    s.m_CrossSmoothing = count;
    s.m_AutoSmoothing = count;
    s.m_AstDetection = m_astDetection;
    s.m_WaveCellMinDepth = m_minDepth;
    s.m_StartFreq = m_startFreq;
    s.m_FreqStep = m_freqStep;
    s.m_EndFreq = m_endFreq;
    s.m_AstStartFreq = m_startFreq;
    s.m_AstEndFreq = m_endFreq;
    // With the AST option, an end at the frequency limit lets the AST spectrum run to twice it.
    if (m_hasAstOption && std::fabs(m_endFreq - m_frequencyLimit) <= 0.005)
        s.m_AstEndFreq = 2 * m_endFreq + m_freqStep;
    s.m_DirectionOffset = m_compassOffset;
    s.m_PressureOffset = m_pressureOffset;
    s.m_MountingHeight = m_mountingHeight;
    if (m_pSheet)
        m_pSheet->SyncOffsets();
}

void CProcWavePpg::UpdateControls()
{
    m_methodEnabled.fill(false);
    m_spectrumEnabled.fill(false);
    m_beamEnabled.fill(true);
    if (m_instrumentKind == 3 && !m_hasAstOption) {
        m_methodEnabled[METHOD_MLM] = true;
        m_method = METHOD_MLM;
        m_spectrumEnabled[SPECTRUM_PRESSURE] = true;
        if (m_spectrum == SPECTRUM_AST)
            m_spectrum = SPECTRUM_OPTIMIZED;
    } else if (m_instrumentKind == 3) {
        m_methodEnabled[METHOD_SUV] = true;
        m_methodEnabled[METHOD_MLMST] = true;
        if (m_method == METHOD_SUV) {
            m_spectrumEnabled[SPECTRUM_AST] = true;
            m_spectrumEnabled[SPECTRUM_OPTIMIZED] = true;
            if (m_spectrum == SPECTRUM_PRESSURE || m_spectrum == SPECTRUM_VELOCITY)
                m_spectrum = SPECTRUM_AST;
            m_beam[3] = TRUE;
            m_beamEnabled[3] = false;
        } else {
            m_method = METHOD_MLMST;
            m_spectrumEnabled.fill(true);
        }
    } else {
        m_methodEnabled[METHOD_PUV] = true;
        m_method = METHOD_PUV;
        m_spectrumEnabled[SPECTRUM_PRESSURE] = true;
        m_spectrum = SPECTRUM_PRESSURE;
        m_beam = {TRUE, TRUE, TRUE, FALSE, FALSE};
        m_beamEnabled.fill(false);
    }
    m_beam5Shown = false;
    m_astDetectionShown = false;
    m_minDepthShown = false;

    if (!(m_endFreq > m_startFreq)) {
        m_startFreq = 0.02;
        m_endFreq = 0.49;
    }
    m_startFreq = std::min(std::max(m_startFreq, 0.02), m_frequencyLimit);
    m_endFreq = std::min(std::max(m_endFreq, 0.02), m_frequencyLimit);
    m_freqStep = std::min(std::max(m_freqStep, 0.005), m_frequencyLimit);
}

void CProcWavePpg::OnBeamClicked(int beam)
{
    SetModified();
    if (beam >= 0 && beam < 4 && !m_beam[static_cast<size_t>(beam)]) {
        for (int i = 0; i < 4; ++i)
            if (i != beam)
                m_beam[static_cast<size_t>(i)] = TRUE;
    }
    UpdateControls();
}

void CProcWavePpg::OnRadioClicked()
{
    SetModified();
    UpdateControls();
}

bool CProcWavePpg::OnEditChange(int, const std::string& text)
{
    if (IsStartOfNegative(text))
        return false;
    SetModified();
    return true;
}

// ---- View settings pages ----

void CProcAvgPpg::LoadSettings()
{
    m_mode = m_pSettings->m_AveragingMode;
    m_samples = m_pSettings->m_Samples;
    m_hours = m_pSettings->m_SpanHours;
    m_minutes = m_pSettings->m_SpanMinutes;
    m_seconds = m_pSettings->m_SpanSeconds;
    m_showGaps = m_pSettings->m_ShowDataGaps;
}

void CProcAvgPpg::SaveSettings()
{
    m_pSettings->m_AveragingMode = m_mode;
    m_pSettings->m_Samples = m_samples;
    m_pSettings->m_SpanHours = m_hours;
    m_pSettings->m_SpanMinutes = m_minutes;
    m_pSettings->m_SpanSeconds = m_seconds;
    m_pSettings->m_ShowDataGaps = m_showGaps;
}

void CProcAnalogInPpg::LoadSettings()
{
    m_scale1 = m_pSettings->m_AnalogScale1;
    m_scale2 = m_pSettings->m_AnalogScale2;
}

void CProcAnalogInPpg::SaveSettings()
{
    m_pSettings->m_AnalogScale1 = m_scale1;
    m_pSettings->m_AnalogScale2 = m_scale2;
}

void CProcPlaybackPpg::LoadSettings()
{
    m_rate = m_pSettings->m_PlaybackRate;
    m_interval = m_pSettings->m_PlaybackStep;
}

void CProcPlaybackPpg::SaveSettings()
{
    m_pSettings->m_PlaybackRate = m_rate;
    m_pSettings->m_PlaybackStep = m_interval;
}

std::string CProcPlaybackPpg::CheckRange(int value)
{
    return value < kMin || value > kMax ? IntRangeText(kMin, kMax) : std::string();
}

bool CProcPlaybackPpg::Validate(std::string& message) const
{
    for (int v : {m_rate, m_interval}) {
        message = CheckRange(v);
        if (!message.empty())
            return false;
    }
    return true;
}

void CProcMountingPpg::LoadSettings()
{
    m_downlooking = m_pSettings->m_Downlooking;
    m_depthAxis = m_pSettings->m_DepthAxis;
    m_mountingDepth = m_pSettings->m_MountingDepth;
}

void CProcMountingPpg::SaveSettings()
{
    m_pSettings->m_Downlooking = m_downlooking;
    m_pSettings->m_DepthAxis = m_depthAxis;
    m_pSettings->m_MountingDepth = m_mountingDepth;
}
