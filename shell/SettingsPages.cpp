/*
 * Moves settings between the processing and view parameter objects and the page members, and turns
 * edit text into numbers and back. LoadSettings copies and converts the settings into members,
 * Fields binds controls to those same members by address, and SaveSettings converts them back. The
 * wave page adds a rules step, UpdateControls, which corrects the members after a load or a click
 * and sets the flags that ControlStates reports. The current and wave pages end a save by asking
 * the sheet, if there is one, to synchronise the offsets. The other pages copy values straight
 * across, and saving does no range check on them.
 */
#include "shell/SettingsPages.h"

#include "platform/Checked.h"
#include "platform/StrFormat.h"
#include "shell/ProcSettingsPsh.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Strips spaces and tabs only, so a newline or other white space stays and makes the integer check
// fail. Text made of blanks alone gives an empty string.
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

// Leaves value untouched on failure, so the caller keeps its previous number. "+12" and " -7 " are
// accepted; "1.5" and "1e3" are rejected.
bool ParseIntField(const std::string& text, int& value)
{
    // The character test runs before strtoll because strtoll would itself skip leading white space
    // such as a newline. It lets misplaced signs through; "1-2" is caught later, since the
    // conversion stops at the second sign and *end is not the terminator.
    const std::string t = Trim(text);
    if (t.empty() || t.find_first_not_of("0123456789+-") != std::string::npos)
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a valid number.
    errno = 0;
    char* end = nullptr;
    // Converted as long long so that a value just outside int, such as 2147483648, is seen and
    // refused by the range test instead of wrapping in the cast.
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

// Fifteen significant digits hide binary rounding: 0.1 shows as "0.1", where seventeen digits
// would show 0.10000000000000001. The text may therefore differ from the stored double in its last
// bits.
std::string FormatDoubleField(double value)
{
    return StrPrintf("%.15g", value);
}

bool IsStartOfNegative(const std::string& text)
{
    return Trim(text) == "-";
}

// Tells text that may still become a number from text that is complete or already wrong; both of
// the latter return false. "-", "-." and "2.5E-" are unfinished for a double, while "1e5", "--"
// and "abc" are not. "1." also returns false, because digits stand before the point and no
// exponent is open.
bool IsUnfinishedNumber(const std::string& text, bool wholeNumber)
{
    std::string t = Trim(text);
    // One leading sign is dropped so the tests below see only the digits. With "--" a sign
    // remains, which matches none of the unfinished forms.
    if (!t.empty() && (t[0] == '+' || t[0] == '-'))
        t.erase(0, 1);
    if (t.empty())
        return true;
    // A whole number has no intermediate form other than empty text or a lone sign, so "." and
    // "1e" are not excused here.
    if (wholeNumber)
        return false;
    if (t == ".")
        return true;
    // A mantissa followed by an exponent mark and at most its sign.
    size_t e = t.find_first_of("eE");
    // Without an exponent mark nothing is left open, and a mark in first place has no mantissa
    // before it.
    if (e == std::string::npos || e == 0)
        return false;
    // For "2.5E-" the exponent part is "-" and the mantissa "2.5", so the text counts as
    // unfinished. For "1e5" the part is "5", which is a digit and not a sign, so it does not.
    std::string exponent = t.substr(e + 1);
    if (exponent.size() > 1 || (exponent.size() == 1 && exponent != "+" && exponent != "-"))
        return false;
    const std::string mantissa = t.substr(0, e);
    // The mantissa must hold at least one digit and at most one point: ".e" and "1.2.3e" fail.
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
    // The setting is a fraction and the page shows a percentage: 0.1 appears as 10. Only the first
    // factor is read, although saving writes both.
    m_sidelobePercent = s.m_SidelobeFactor1 * 100.0;
    m_surfaceBottom = s.m_SurfaceBottom;
    m_correlationOn = s.m_CorrelationCheck;
    m_correlation = s.m_CorrelationThreshold;
    m_compassOffset = s.m_CompassOffset;
    m_pressureOffset = s.m_PressureOffset;
    m_removeTilt = s.m_RemoveTilt;
    m_velocityOn = s.m_VelocityVariationRejection;
    // The page edits whole numbers only, so a stored 2.7 loads as 2 and the next save writes 2
    // back.
    m_velocity = CheckedFloatToInt<int>(s.m_VelocityVariation); // truncated
    m_echoOn = s.m_EchoSpikeRejection;
    m_echo = s.m_EchoSpikeThreshold;
    // Starts at "all beams", which also stands for a selection whose mask is not one of the three
    // pairs. The masks have one bit per beam: 3 is beams 1 and 2, 5 is beams 1 and 3, 6 is beams 2
    // and 3.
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
    // Both factors get the same value, so a second factor that differed before is replaced.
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
    // Indexed by m_beams and the inverse of the switch in LoadSettings; the two must be changed
    // together. Choice 2 writes mask 5, which loads as choice 2 again. Choices outside 1 to 3,
    // including 4, turn the selection off.
    static constexpr int32_t kMasks[] = {0, 3, 5, 6};
    if (m_beams >= 1 && m_beams <= 3) {
        s.m_BeamSelection = true;
        s.m_BeamMask = kMasks[m_beams];
    } else {
        s.m_BeamSelection = false;
        s.m_BeamMask = 0;
    }
    // Comes last so that the sheet is called when this page's offsets are already in the settings.
    // A page without a sheet skips it.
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
    // Stored methods count from 1 and the radios from 0, so stored 3 selects METHOD_MLM. Anything
    // outside 1 to 4 becomes METHOD_PUV.
    m_method = (s.m_Method >= 1 && s.m_Method <= 4) ? s.m_Method - 1 : METHOD_PUV;
    // Radio order and stored type differ for the last two entries: stored 3 is radio 2 and stored
    // 2 is radio 3. The lookup by value handles that, and an unknown type stays at the pressure
    // radio.
    m_spectrum = SPECTRUM_PRESSURE;
    for (size_t i = 0; i < kSpectrumTypes.size(); ++i)
        if (kSpectrumTypes[i] == s.m_SpectrumType)
            m_spectrum = static_cast<int>(i);
    for (size_t i = 0; i < m_beam.size(); ++i)
        m_beam[i] = (s.m_BeamMask & (1 << i)) ? TRUE : FALSE;
    // One slider serves both counts, so the larger decides, rounded up to the next position.
    // Counts 20 and 16 give position 2, and saving then writes 32 to both.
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
    // The clamps keep an index with no radio behind it from producing an invalid method or reading
    // outside kSpectrumTypes.
    s.m_Method = std::clamp(m_method, 0, 3) + 1;
    s.m_SpectrumType = kSpectrumTypes[static_cast<size_t>(std::clamp(m_spectrum, 0, 3))];
    // Bit i stands for beam i + 1, so beams 1, 2 and 4 give 1 + 2 + 8 = 11.
    int32_t mask = 0;
    for (size_t i = 0; i < m_beam.size(); ++i)
        if (m_beam[i])
            mask |= 1 << i;
    s.m_BeamMask = mask;
    // Position 4 and any value outside the slider's range both give 128, which keeps the array
    // index within bounds.
    const int32_t count = (m_smoothing >= 1 && m_smoothing <= 3) ? kSmoothingCounts[static_cast<size_t>(m_smoothing - 1)] : 128;
    s.m_CrossSmoothing = count;
    s.m_AutoSmoothing = count;
    s.m_AstDetection = m_astDetection;
    s.m_WaveCellMinDepth = m_minDepth;
    s.m_StartFreq = m_startFreq;
    s.m_FreqStep = m_freqStep;
    s.m_EndFreq = m_endFreq;
    // The AST band follows the page's band unless the case below applies. With a limit and an end
    // of 0.5 and a step of 0.01, the AST end becomes 2 * 0.5 + 0.01 = 1.01.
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

// Applies the rules to the members themselves, not only to the enabled flags, so a choice the
// instrument does not allow is replaced before it can be saved. It relies on the members being
// loaded first. Everything but the beams starts disabled and each branch enables what it offers.
// Running it again on its own result changes nothing, so it can follow each click.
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
        // Two methods are offered here, and any other than METHOD_SUV falls to METHOD_MLMST, which
        // leaves all four spectra open.
        m_methodEnabled[METHOD_SUV] = true;
        m_methodEnabled[METHOD_MLMST] = true;
        if (m_method == METHOD_SUV) {
            m_spectrumEnabled[SPECTRUM_AST] = true;
            m_spectrumEnabled[SPECTRUM_OPTIMIZED] = true;
            // Only the two spectra this method lacks are replaced; an optimized choice is kept.
            if (m_spectrum == SPECTRUM_PRESSURE || m_spectrum == SPECTRUM_VELOCITY)
                m_spectrum = SPECTRUM_AST;
            // Beam 4 is forced on and its check disabled, so the user cannot switch it off while
            // this method is selected.
            m_beam[3] = TRUE;
            m_beamEnabled[3] = false;
        } else {
            m_method = METHOD_MLMST;
            m_spectrumEnabled.fill(true);
        }
    } else {
        // Other instrument kinds have no choice at all: method, spectrum and beams are fixed, and
        // the beam mask saved from this state is 7.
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

    // Written as a negated comparison so that NaN also takes the defaults. This precedes the
    // limiting: start 0.3 with end 0.2 becomes 0.02 to 0.49, and a limit of 0.25 then brings the
    // end down to 0.25.
    if (!(m_endFreq > m_startFreq)) {
        m_startFreq = 0.02;
        m_endFreq = 0.49;
    }
    // The lower bound is applied first and the limit last, so the limit wins if it is the smaller
    // of the two.
    m_startFreq = std::min(std::max(m_startFreq, 0.02), m_frequencyLimit);
    m_endFreq = std::min(std::max(m_endFreq, 0.02), m_frequencyLimit);
    m_freqStep = std::min(std::max(m_freqStep, 0.005), m_frequencyLimit);
}

// Expects m_beam to hold the new state already. Switching off beam 2 switches on 1, 3 and 4, so a
// click leaves at most one of the first four off. Index 4, the fifth beam, takes no part.
void CProcWavePpg::OnBeamClicked(int beam)
{
    SetModified();
    if (beam >= 0 && beam < 4 && !m_beam[static_cast<size_t>(beam)]) {
        for (int i = 0; i < 4; ++i)
            if (i != beam)
                m_beam[static_cast<size_t>(i)] = TRUE;
    }
    // Runs after the exchange above because the instrument's rules have the last word on the
    // beams.
    UpdateControls();
}

void CProcWavePpg::OnRadioClicked()
{
    SetModified();
    UpdateControls();
}

// Used both while typing and when the focus leaves, so a lone "-" is not read in either case and
// does not mark the page modified.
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

// Both bounds are allowed: 32768 passes and 32769 gives the message.
std::string CProcPlaybackPpg::CheckRange(int value)
{
    return value < kMin || value > kMax ? IntRangeText(kMin, kMax) : std::string();
}

// Checks the rate before the interval and stops at the first failure, so message describes one
// field only. On success message is left empty, whatever it held before.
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

// ---- The pages' controls ----

std::vector<PageField> CProcCurrentPpg::Fields()
{
    using F = PageField;
    // An edit placed this way sits on the row of the check before it, which also serves as its
    // label; hence the empty labels, and hence each such edit must directly follow its check.
    constexpr EditPlace kAfterCheck = EditPlace::kAfterCheck;
    return {
        F::Group("Profiling range limits"),
        F::Check(IDC_LOW_SNR_CHECK, "Low SNR &threshold (dB)", m_lowSnrOn),
        F::Number(IDC_LOW_SNR, "", m_lowSnr, kAfterCheck),
        F::Check(IDC_SIDELOBE_CHECK, "Side&lobe rejection (%)", m_sidelobeOn),
        F::Number(IDC_SIDELOBE, "", m_sidelobePercent, kAfterCheck),
        F::Radio(IDC_SURFACE, "&Surface", m_surfaceBottom, 0),
        F::Radio(IDC_BOTTOM, "&Bottom", m_surfaceBottom, 1),
        F::Check(IDC_CORRELATION_CHECK, "Lo&w correlation threshold (%)", m_correlationOn),
        F::Whole(IDC_CORRELATION, "", m_correlation, kAfterCheck),
        F::Group("Coordinate system"),
        F::Number(IDC_COMPASS_OFFSET, "&Compass offset (deg)", m_compassOffset),
        F::Number(IDC_PRESSURE_OFFSET, "&Pressure offset (m)", m_pressureOffset),
        F::Check(IDC_REMOVE_TILT, "&Remove tilt effects", m_removeTilt),
        F::Group("Fish rejection"),
        F::Check(IDC_VELOCITY_CHECK, "&Velocity variations (#Stdev)", m_velocityOn),
        F::Whole(IDC_VELOCITY, "", m_velocity, kAfterCheck),
        F::Check(IDC_ECHO_CHECK, "&Echo spikes (dB)", m_echoOn),
        F::Number(IDC_ECHO, "", m_echo, kAfterCheck),
        F::Group("Beam rejection"),
        F::Radio(IDC_ALL_BEAMS, "Use &all beams", m_beams, 0),
        F::Radio(IDC_BEAMS_12, "Use beams &1 && 2", m_beams, 1),
        F::Radio(IDC_BEAMS_13, "Use beams 1 && &3", m_beams, 2),
        F::Radio(IDC_BEAMS_23, "Use beams &2 && 3", m_beams, 3),
        F::Radio(IDC_REJECT_BEAM4, "Reject beam &4", m_beams, 4),
        F::EndGroup(),
    };
}

// An empty optional leaves the enabled state alone. The hidden correlation controls keep their
// members, which are still loaded and saved.
std::vector<ControlState> CProcCurrentPpg::ControlStates() const
{
    // The correlation threshold and the fourth beam's rejection are not offered.
    return {{IDC_CORRELATION_CHECK, std::nullopt, false},
            {IDC_CORRELATION, std::nullopt, false},
            {IDC_REJECT_BEAM4, std::nullopt, false}};
}

std::vector<PageField> CProcWavePpg::Fields()
{
    using F = PageField;
    // If none of a group's radios is on, the member keeps its value instead of falling back to
    // index 0, so reading the controls does not change the method or spectrum.
    constexpr int kKeep = PageField::kKeepChoice;
    std::vector<PageField> fields = {
        F::Group("Method"),
        F::Radio(IDC_PUV, "P&UV (Marivel/Dorvex)", m_method, METHOD_PUV, kKeep),
        F::Radio(IDC_SUV, "SU&V (SKAV/AST)", m_method, METHOD_SUV, kKeep),
        F::Radio(IDC_MLM, "&MLM (SKAV)", m_method, METHOD_MLM, kKeep),
        F::Radio(IDC_MLMST, "M&LMST (SKAV/AST)", m_method, METHOD_MLMST, kKeep),
        F::Group("Spectrum"),
        F::Radio(IDC_PRESSURE_SPECTRUM, "&Pressure based", m_spectrum, SPECTRUM_PRESSURE, kKeep),
        F::Radio(IDC_VELOCITY_SPECTRUM, "Vel&ocity based", m_spectrum, SPECTRUM_VELOCITY, kKeep),
        F::Radio(IDC_AST_SPECTRUM, "&AST based", m_spectrum, SPECTRUM_AST, kKeep),
        F::Radio(IDC_OPTIMIZED_SPECTRUM, "Optimi&zed", m_spectrum, SPECTRUM_OPTIMIZED, kKeep),
        F::Group("Direction"),
    };
    // Label, id and member of a beam share one index, so this list must stay in the order of
    // kBeamIds.
    const char* beams[] = {"Beam&1", "Beam&2", "Beam&3", "Beam&4", "Beam&5"};
    for (size_t i = 0; i < kBeamIds.size(); ++i)
        fields.push_back(F::Check(kBeamIds[i], beams[i], m_beam[i]));
    // Two columns: the seven groups under one another made the page far taller than the
    // current page, and the sheet half empty on that one.
    fields.insert(fields.end(), {
        F::Column(),
        F::Group("&Smoothing"),
        F::Slider(IDC_SMOOTHING, m_smoothing, 1, static_cast<int>(kSmoothingCounts.size()), "Low", "High",
                  "16      32      64      128"),
        F::Group("AST detection"),
        F::Radio(IDC_MAX_PEAK, "Ma&x peak", m_astDetection, 0),
        F::Radio(IDC_LEADING_EDGE, "Lead&ing edge", m_astDetection, 1),
        F::Number(IDC_MIN_DEPTH, "&Wave cell min depth (%)", m_minDepth),
        F::Group("Frequency range"),
        F::Number(IDC_START_FREQ, "S&tart frequency (Hz)", m_startFreq),
        F::Number(IDC_FREQ_STEP, "&Frequency step (Hz)", m_freqStep),
        F::Number(IDC_END_FREQ, "&End frequency (Hz)", m_endFreq),
        F::Group("Offsets"),
        F::Number(IDC_COMPASS_OFFSET, "&Compass offset (deg)", m_compassOffset),
        F::Number(IDC_PRESSURE_OFFSET, "P&ressure offset (m)", m_pressureOffset),
        F::Number(IDC_MOUNTING_HEIGHT, "Mou&nting Height (m)", m_mountingHeight),
        F::EndGroup(),
    });
    return fields;
}

// Reports the flags as UpdateControls last left them, so it is meaningful only after that has run.
// Enabled states come from the rule arrays with visibility left alone, and the last four entries
// do the reverse.
std::vector<ControlState> CProcWavePpg::ControlStates() const
{
    std::vector<ControlState> states;
    for (size_t i = 0; i < kBeamIds.size(); ++i)
        states.push_back({kBeamIds[i], m_beamEnabled[i], std::nullopt});
    for (size_t i = 0; i < kMethodIds.size(); ++i)
        states.push_back({kMethodIds[i], m_methodEnabled[i], std::nullopt});
    for (size_t i = 0; i < kSpectrumIds.size(); ++i)
        states.push_back({kSpectrumIds[i], m_spectrumEnabled[i], std::nullopt});
    states.push_back({IDC_BEAM5, std::nullopt, m_beam5Shown});
    states.push_back({IDC_MAX_PEAK, std::nullopt, m_astDetectionShown});
    states.push_back({IDC_LEADING_EDGE, std::nullopt, m_astDetectionShown});
    states.push_back({IDC_MIN_DEPTH, std::nullopt, m_minDepthShown});
    return states;
}

// The position in kBeamIds is the beam index. Any other id counts as a radio. It returns true
// because both paths run UpdateControls, which may have changed members the controls must now
// show.
bool CProcWavePpg::OnControlClicked(int controlId)
{
    const auto beam = std::find(kBeamIds.begin(), kBeamIds.end(), controlId);
    if (beam != kBeamIds.end())
        OnBeamClicked(static_cast<int>(beam - kBeamIds.begin()));
    else
        OnRadioClicked();
    return true;
}

// The order carries meaning: an edit with a unit stands on the row of the radio before it, so the
// three span edits must follow the last radio and the sample count the first.
std::vector<PageField> CProcAvgPpg::Fields()
{
    using F = PageField;
    constexpr EditPlace kUnit = EditPlace::kWithUnit;
    return {
        F::Radio(IDC_AVERAGE_SAMPLES, "&Average over", m_mode, 0),
        F::Whole(IDC_SAMPLES, "sample(s)", m_samples, kUnit),
        F::Radio(IDC_HOURLY, "&Hourly mean values", m_mode, 1),
        F::Radio(IDC_DAILY, "&Daily mean values", m_mode, 2),
        F::Radio(IDC_AVERAGE_SPAN, "A&verage over", m_mode, 3),
        F::Whole(IDC_HOURS, "hours", m_hours, kUnit),
        F::Whole(IDC_MINUTES, "minutes", m_minutes, kUnit),
        F::Whole(IDC_SECONDS, "seconds", m_seconds, kUnit),
        F::Check(IDC_SHOW_GAPS, "&Show data gaps", m_showGaps),
    };
}

std::vector<PageField> CProcAnalogInPpg::Fields()
{
    return {
        PageField::Group("Scaling"),
        PageField::Number(IDC_ANALOG1, "Analog input &1", m_scale1),
        PageField::Number(IDC_ANALOG2, "Analog input &2", m_scale2),
        PageField::EndGroup(),
    };
}

// The limits given here are the same constants CheckRange uses, so the field and Validate agree on
// what is allowed.
std::vector<PageField> CProcPlaybackPpg::Fields()
{
    return {
        PageField::Whole(IDC_RATE, "&Rate (ms)", m_rate, kMin, kMax),
        PageField::Whole(IDC_INTERVAL, "&Interval", m_interval, kMin, kMax),
    };
}

std::vector<PageField> CProcMountingPpg::Fields()
{
    return {
        PageField::Group("Profile axis"),
        PageField::Check(IDC_DOWNLOOKING, "Do&wnlooking", m_downlooking),
        PageField::Check(IDC_DEPTH_AXIS, "&Depth axis", m_depthAxis),
        PageField::Number(IDC_MOUNTING_DEPTH, "&Mounting depth (m)", m_mountingDepth),
        PageField::EndGroup(),
    };
}
