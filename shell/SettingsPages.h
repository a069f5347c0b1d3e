// The pages of the settings sheets as plain models: one member per control, the load and
// save operations between the members and the settings object the page edits, the controls
// each page lists with the members they edit (Fields), and the pages' rules. The wx pages
// build those controls, move text and states between them and the members, and hand their
// events to the rules.
#pragma once

#include "processing/ProcParam.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CProcSettingsPsh;

// Page mask bits; pages are always added in the order of kSheetPages.
enum ProcSettingsPage : int {
    PSH_PAGE_AVERAGING = 0x01,
    PSH_PAGE_ANALOG_IN = 0x02,
    PSH_PAGE_CURRENT = 0x04,
    PSH_PAGE_WAVE = 0x08,
    PSH_PAGE_PLAYBACK = 0x10,
    PSH_PAGE_MOUNTING = 0x20,
};

struct SheetPageInfo {
    int mask;
    int dialogId;
    const char* caption;
};

inline constexpr SheetPageInfo kSheetPages[] = {
    {PSH_PAGE_CURRENT, 180, "Current Data Quality Control"},
    {PSH_PAGE_WAVE, 163, "Wave Parameters"},
    {PSH_PAGE_AVERAGING, 108, "Averaging"},
    {PSH_PAGE_ANALOG_IN, 135, "Analog Inputs"},
    {PSH_PAGE_PLAYBACK, 182, "Playback Control"},
    {PSH_PAGE_MOUNTING, 105, "Profile"},
};

// ---- Text of number fields, as the dialogs' data exchange reads it ----
inline constexpr const char* kEnterIntegerText = "Please enter an integer.";
inline constexpr const char* kEnterNumberText = "Please enter a number.";
// A finite number, blanks around it allowed; false for anything else (also "nan", "inf").
bool ParseDoubleField(const std::string& text, double& value);
// A whole number in the int range.
bool ParseIntField(const std::string& text, int& value);
// The range message of a checked integer field.
std::string IntRangeText(int low, int high);
// "%g"-like text of a double field as the dialogs show it.
std::string FormatDoubleField(double value);
// An edit that holds only "-": the user is starting a negative number, nothing is read.
bool IsStartOfNegative(const std::string& text);
// Text on its way to a number while the user types: empty, a lone sign, a point after an
// optional sign, or (not for whole numbers) digits with an exponent still open ("1e", "2.5E-").
// Such text is not read and raises no message until the field is left.
bool IsUnfinishedNumber(const std::string& text, bool wholeNumber);

// ---- What a page shows: its controls in order, each bound to the member it edits ----
enum class PageFieldKind {
    Column,   // the groups that follow go into a new column right of the others
    Group,    // a box labelled `label`; the fields that follow go into it
    EndGroup, // the fields that follow go on the page itself
    Check,    // a check box: `check`
    Radio,    // a radio of a group (the radios since the last Group, EndGroup or Column):
              // `choice` is `index` when it is on; `fallback` when none of the group is
    Edit,     // a text field: `number` or `whole`, within low..high when `ranged`
    Slider,   // a slider from low to high: `whole`; `label` at its low end, `unit` at its
              // high end, `note` on the line under it
};
// Where an edit stands: on its own row after its label, on the row of the check before it
// (the check is its label), or on the row of the radio before it with `label` as its unit.
enum class EditPlace { kOwnRow, kAfterCheck, kWithUnit };

struct PageField {
    static constexpr int kKeepChoice = -1; // a radio group with none on leaves its member
    PageFieldKind kind;
    int id = 0;
    const char* label = "";
    BOOL* check = nullptr;
    int* choice = nullptr;
    int index = 0;
    int fallback = 0;
    double* number = nullptr;
    int* whole = nullptr;
    EditPlace place = EditPlace::kOwnRow;
    bool ranged = false;
    int low = 0;
    int high = 0;
    const char* unit = "";
    const char* note = "";

    static PageField Column() { return {PageFieldKind::Column}; }
    static PageField Group(const char* label) { return {PageFieldKind::Group, 0, label}; }
    static PageField EndGroup() { return {PageFieldKind::EndGroup}; }
    static PageField Check(int id, const char* label, BOOL& member)
    {
        PageField f{PageFieldKind::Check, id, label};
        f.check = &member;
        return f;
    }
    static PageField Radio(int id, const char* label, int& member, int index, int fallback = 0)
    {
        PageField f{PageFieldKind::Radio, id, label};
        f.choice = &member;
        f.index = index;
        f.fallback = fallback;
        return f;
    }
    static PageField Number(int id, const char* label, double& member, EditPlace place = EditPlace::kOwnRow)
    {
        PageField f = Edit(id, label, place);
        f.number = &member;
        return f;
    }
    static PageField Whole(int id, const char* label, int& member, EditPlace place = EditPlace::kOwnRow)
    {
        PageField f = Edit(id, label, place);
        f.whole = &member;
        return f;
    }
    // A whole number that must lie within low..high (the range message otherwise).
    static PageField Whole(int id, const char* label, int& member, int low, int high)
    {
        PageField f = Whole(id, label, member);
        f.ranged = true;
        f.low = low;
        f.high = high;
        return f;
    }
    static PageField Slider(int id, int& member, int low, int high, const char* lowText, const char* highText,
                            const char* note)
    {
        PageField f{PageFieldKind::Slider, id, lowText};
        f.whole = &member;
        f.low = low;
        f.high = high;
        f.unit = highText;
        f.note = note;
        return f;
    }

private:
    static PageField Edit(int id, const char* label, EditPlace place)
    {
        PageField f{PageFieldKind::Edit, id, label};
        f.place = place;
        return f;
    }
};

// A control's state the page's rules set; what is not given stays as it is.
struct ControlState {
    int id;
    std::optional<bool> enabled;
    std::optional<bool> shown;
};

// ---- Common page state ----
class CSettingsPage {
public:
    explicit CSettingsPage(CProcSettingsPsh* sheet) : m_pSheet(sheet) {}
    virtual ~CSettingsPage() = default;
    virtual int GetPageMask() const = 0;
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    // Entering the page; the current and wave pages reload from their settings.
    virtual void OnSetActive() {}

    // The page's controls in order, bound to its members.
    virtual std::vector<PageField> Fields() = 0;
    // The states the page's rules give its controls now.
    virtual std::vector<ControlState> ControlStates() const { return {}; }
    // An edit's text changed: TRUE when the page is marked modified and the controls are to
    // be read.
    virtual bool OnEditChanged(int /*controlId*/, const std::string& /*text*/)
    {
        SetModified();
        return true;
    }
    // An edit lost the focus to another control of the sheet: TRUE when the controls are to
    // be read and the page's rules run (UpdateRules).
    virtual bool OnEditLeft(int /*controlId*/, const std::string& /*text*/) { return false; }
    // A check or radio button was clicked, the controls already read: TRUE when the page's
    // rules changed what the controls are to show.
    virtual bool OnControlClicked(int /*controlId*/)
    {
        SetModified();
        return false;
    }
    // A slider came to rest.
    virtual void OnSliderReleased() { SetModified(); }
    // The page's rules and limits once more (leaving the page, OK, Apply, an edit left):
    // TRUE when they may have changed what the controls show.
    virtual bool UpdateRules() { return false; }
    void SetModified(bool modified = true) { m_bModified = modified; }
    bool IsModified() const { return m_bModified; }

protected:
    CProcSettingsPsh* m_pSheet;
    bool m_bModified = false;
};

// ---- "Current Data Quality Control" (dialog 180) ----
class CProcCurrentPpg : public CSettingsPage {
public:
    enum ControlId {
        IDC_LOW_SNR_CHECK = 1123, IDC_LOW_SNR = 1068,
        IDC_SIDELOBE_CHECK = 1124, IDC_SIDELOBE = 1073,
        IDC_SURFACE = 1173, IDC_BOTTOM = 1088,
        IDC_CORRELATION_CHECK = 1126, IDC_CORRELATION = 1078,
        IDC_COMPASS_OFFSET = 1182, IDC_PRESSURE_OFFSET = 1206,
        IDC_REMOVE_TILT = 1094,
        IDC_VELOCITY_CHECK = 1121, IDC_VELOCITY = 1089,
        IDC_ECHO_CHECK = 1122, IDC_ECHO = 1071,
        IDC_ALL_BEAMS = 1194, IDC_BEAMS_12 = 1195, IDC_BEAMS_13 = 1196, IDC_BEAMS_23 = 1197, IDC_REJECT_BEAM4 = 1198,
    };
    CProcCurrentPpg(CProcSettingsPsh* sheet, CProfProcParam* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_CURRENT; }
    void LoadSettings() override;
    // The members into the settings, then the shared offsets (CProcSettingsPsh::SyncOffsets).
    void SaveSettings() override;
    void OnSetActive() override { LoadSettings(); }
    std::vector<PageField> Fields() override;
    std::vector<ControlState> ControlStates() const override;
    // An edit's change: TRUE when the page is marked modified and the controls are to be
    // read; not while the compass offset holds only "-".
    bool OnEditChanged(int controlId, const std::string& text) override;

    BOOL m_lowSnrOn = FALSE;
    double m_lowSnr = 0;
    BOOL m_sidelobeOn = FALSE;
    double m_sidelobePercent = 0;
    int m_surfaceBottom = 0;
    BOOL m_correlationOn = FALSE; // hidden
    int m_correlation = 0;        // hidden
    double m_compassOffset = 0;
    double m_pressureOffset = 0;
    BOOL m_removeTilt = FALSE;
    BOOL m_velocityOn = FALSE;
    int m_velocity = 0;
    BOOL m_echoOn = FALSE;
    double m_echo = 0;
    int m_beams = 0; // 0 all, 1 beams 1 & 2, 2 beams 1 & 3, 3 beams 2 & 3, 4 reject beam 4 (hidden)

    CProfProcParam* m_pSettings;
};

// ---- "Wave Parameters" (dialog 163) ----
class CProcWavePpg : public CSettingsPage {
public:
    enum ControlId {
        IDC_PUV = 1116, IDC_SUV = 1117, IDC_MLM = 1119, IDC_MLMST = 1118,
        IDC_PRESSURE_SPECTRUM = 1173, IDC_VELOCITY_SPECTRUM = 1175, IDC_AST_SPECTRUM = 1177, IDC_OPTIMIZED_SPECTRUM = 1115,
        IDC_BEAM1 = 1147, IDC_BEAM2 = 1149, IDC_BEAM3 = 1151, IDC_BEAM4 = 1152, IDC_BEAM5 = 1155,
        IDC_SMOOTHING = 1100,
        IDC_MAX_PEAK = 1188, IDC_LEADING_EDGE = 1190,
        IDC_MIN_DEPTH = 1185,
        IDC_START_FREQ = 1159, IDC_FREQ_STEP = 1161, IDC_END_FREQ = 1157,
        IDC_COMPASS_OFFSET = 1182, IDC_PRESSURE_OFFSET = 1206, IDC_MOUNTING_HEIGHT = 1184,
    };
    // Radio ids in index order.
    static constexpr std::array<int, 4> kMethodIds = {IDC_PUV, IDC_SUV, IDC_MLM, IDC_MLMST};
    static constexpr std::array<int, 4> kSpectrumIds = {IDC_PRESSURE_SPECTRUM, IDC_VELOCITY_SPECTRUM,
                                                        IDC_AST_SPECTRUM, IDC_OPTIMIZED_SPECTRUM};
    static constexpr std::array<int, 5> kBeamIds = {IDC_BEAM1, IDC_BEAM2, IDC_BEAM3, IDC_BEAM4, IDC_BEAM5};
    // Spectrum type of each spectrum radio.
    static constexpr std::array<int32_t, 4> kSpectrumTypes = {0, 1, 3, 2};
    // Smoothing counts of the slider positions 1..4.
    static constexpr std::array<int32_t, 4> kSmoothingCounts = {16, 32, 64, 128};
    enum SpectrumIndex { SPECTRUM_PRESSURE = 0, SPECTRUM_VELOCITY, SPECTRUM_AST, SPECTRUM_OPTIMIZED };
    enum MethodIndex { METHOD_PUV = 0, METHOD_SUV, METHOD_MLM, METHOD_MLMST };
    static constexpr double kDefaultFrequencyLimit = 0.5;

    CProcWavePpg(CProcSettingsPsh* sheet, CWaveProcParam* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_WAVE; }
    void LoadSettings() override;
    void SaveSettings() override;
    void OnSetActive() override
    {
        LoadSettings();
        UpdateControls();
    }
    // The instrument's rules on methods, spectra and beams, and the frequency limits.
    void UpdateControls();
    // A click on a beam check (index 0..4, the new check state already in m_beam), a
    // method or a spectrum radio: modified; unchecking one of beams 1 to 4 checks the other
    // three; then UpdateControls.
    void OnBeamClicked(int beam);
    void OnRadioClicked();
    // An edit's change or loss of focus: TRUE when the page is marked modified and the
    // controls are to be read; not while the edit holds only "-".
    bool OnEditChange(int controlId, const std::string& text);

    std::vector<PageField> Fields() override;
    std::vector<ControlState> ControlStates() const override;
    bool OnEditChanged(int controlId, const std::string& text) override { return OnEditChange(controlId, text); }
    bool OnEditLeft(int controlId, const std::string& text) override { return OnEditChange(controlId, text); }
    // A beam check (OnBeamClicked) or a radio (OnRadioClicked).
    bool OnControlClicked(int controlId) override;
    bool UpdateRules() override
    {
        UpdateControls();
        return true;
    }

    // Given by the sheet from the raw file's configuration.
    double m_frequencyLimit = kDefaultFrequencyLimit;
    int m_instrumentKind = 0;
    bool m_hasAstOption = false;

    int m_method = METHOD_PUV;
    int m_spectrum = SPECTRUM_PRESSURE;
    std::array<BOOL, 5> m_beam{};
    int m_smoothing = 4; // slider position 1..4
    int m_astDetection = 0;
    double m_minDepth = 0;
    double m_startFreq = 0;
    double m_freqStep = 0;
    double m_endFreq = 0;
    double m_compassOffset = 0;
    double m_pressureOffset = 0;
    double m_mountingHeight = 0;

    // Control states UpdateControls sets.
    std::array<bool, 4> m_methodEnabled{true, true, true, true};
    std::array<bool, 4> m_spectrumEnabled{true, true, true, true};
    std::array<bool, 5> m_beamEnabled{true, true, true, true, true};
    bool m_beam5Shown = false;
    bool m_astDetectionShown = false;
    bool m_minDepthShown = false;

    CWaveProcParam* m_pSettings;
};

// ---- "Averaging" (dialog 108) ----
class CProcAvgPpg : public CSettingsPage {
public:
    enum ControlId {
        IDC_AVERAGE_SAMPLES = 1038, IDC_HOURLY = 1041, IDC_DAILY = 1042, IDC_AVERAGE_SPAN = 1043,
        IDC_SAMPLES = 1039, IDC_HOURS = 1044, IDC_MINUTES = 1045, IDC_SECONDS = 1046, IDC_SHOW_GAPS = 1111,
    };
    static constexpr std::array<int, 4> kModeIds = {IDC_AVERAGE_SAMPLES, IDC_HOURLY, IDC_DAILY, IDC_AVERAGE_SPAN};
    CProcAvgPpg(CProcSettingsPsh* sheet, CViewSettings* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_AVERAGING; }
    void LoadSettings() override;
    void SaveSettings() override;
    std::vector<PageField> Fields() override;

    int m_mode = 0;
    int m_samples = 0;
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    BOOL m_showGaps = FALSE;
    CViewSettings* m_pSettings;
};

// ---- "Analog Inputs" (dialog 135) ----
class CProcAnalogInPpg : public CSettingsPage {
public:
    enum ControlId { IDC_ANALOG1 = 1047, IDC_ANALOG2 = 1048 };
    CProcAnalogInPpg(CProcSettingsPsh* sheet, CViewSettings* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_ANALOG_IN; }
    void LoadSettings() override;
    void SaveSettings() override;
    std::vector<PageField> Fields() override;

    double m_scale1 = 0;
    double m_scale2 = 0;
    CViewSettings* m_pSettings;
};

// ---- "Playback Control" (dialog 182) ----
class CProcPlaybackPpg : public CSettingsPage {
public:
    enum ControlId { IDC_RATE = 1104, IDC_INTERVAL = 1074 };
    static constexpr int kMin = 0;
    static constexpr int kMax = 32768;
    CProcPlaybackPpg(CProcSettingsPsh* sheet, CViewSettings* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_PLAYBACK; }
    void LoadSettings() override;
    void SaveSettings() override;
    std::vector<PageField> Fields() override;
    // One field's value within kMin..kMax: empty, else the range message.
    static std::string CheckRange(int value);
    // Both fields within kMin..kMax; otherwise false with the range message.
    bool Validate(std::string& message) const;

    int m_rate = 0;
    int m_interval = 0;
    CViewSettings* m_pSettings;
};

// ---- "Profile" (dialog 105) ----
class CProcMountingPpg : public CSettingsPage {
public:
    enum ControlId { IDC_DOWNLOOKING = 1120, IDC_DEPTH_AXIS = 1114, IDC_MOUNTING_DEPTH = 1105 };
    CProcMountingPpg(CProcSettingsPsh* sheet, CViewSettings* settings) : CSettingsPage(sheet), m_pSettings(settings) {}
    int GetPageMask() const override { return PSH_PAGE_MOUNTING; }
    void LoadSettings() override;
    void SaveSettings() override;
    std::vector<PageField> Fields() override;

    BOOL m_downlooking = FALSE;
    BOOL m_depthAxis = FALSE;
    double m_mountingDepth = 0;
    CViewSettings* m_pSettings;
};
