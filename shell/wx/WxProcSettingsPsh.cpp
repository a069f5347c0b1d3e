#include "WxProcSettingsPsh.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

// Builds a page's controls group by group, one control or labelled field per row, in one
// column or side by side in several. Remembers each edit's label and each group's box, so
// that a hidden field takes its label along and a group left empty goes too.
class PageBuilder {
public:
    PageBuilder(wxWindow* page, std::map<int, wxWindow*>& labels, std::vector<wxWindow*>& groups)
        : m_page(page), m_columns(new wxBoxSizer(wxHORIZONTAL)), m_labels(labels), m_groups(groups)
    {
        Column();
    }
    // The groups that follow go into a new column right of the others.
    void Column()
    {
        m_top = new wxBoxSizer(wxVERTICAL);
        m_columns->Add(m_top, 1, wxEXPAND);
        EndGroup();
    }
    void Group(const char* label)
    {
        m_group = new wxStaticBoxSizer(wxVERTICAL, m_page, wxString::FromUTF8(label));
        m_top->Add(m_group, 0, wxEXPAND | wxALL, 4);
        m_groups.push_back(m_group->GetStaticBox());
        m_firstRadio = true;
    }
    void EndGroup()
    {
        m_group = nullptr;
        m_firstRadio = true;
    }
    void Check(int id, const char* label, int editId = 0)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* check = new wxCheckBox(Parent(), id, wxString::FromUTF8(label));
        row->Add(check, 1, wxALIGN_CENTER_VERTICAL);
        if (editId) {
            row->Add(new wxTextCtrl(Parent(), editId), 0, wxLEFT, 4);
            m_labels[editId] = check;
        }
        Add(row);
    }
    void Edit(int id, const char* label)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* text = new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(label));
        row->Add(text, 1, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxTextCtrl(Parent(), id), 0, wxLEFT, 4);
        m_labels[id] = text;
        Add(row);
    }
    void Radio(int id, const char* label) { Add(NewRadio(id, label)); }
    // A radio with its fields on its row, each field followed by its unit:
    // "(o) Average over [ 1 ] sample(s)".
    void RadioFields(int id, const char* label, std::initializer_list<std::pair<int, const char*>> fields)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(NewRadio(id, label), 0, wxALIGN_CENTER_VERTICAL);
        for (const auto& [editId, unit] : fields) {
            row->Add(new wxTextCtrl(Parent(), editId), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
            auto* text = new wxStaticText(Parent(), wxID_ANY, wxString::FromUTF8(unit));
            row->Add(text, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 4);
            m_labels[editId] = text;
        }
        Add(row);
    }
    void RadioGroupEnd() { m_firstRadio = true; }
    void Slider(int id)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(Parent(), wxID_ANY, "Low"), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxSlider(Parent(), id, 4, 1, 4, wxDefaultPosition, wxDefaultSize, wxSL_HORIZONTAL | wxSL_AUTOTICKS),
                 1, wxLEFT | wxRIGHT, 4);
        row->Add(new wxStaticText(Parent(), wxID_ANY, "High"), 0, wxALIGN_CENTER_VERTICAL);
        Add(row);
        Add(new wxStaticText(Parent(), wxID_ANY, "16      32      64      128"));
    }
    void Finish() { m_page->SetSizer(m_columns); }

private:
    wxWindow* Parent() { return m_group ? m_group->GetStaticBox() : m_page; }
    wxRadioButton* NewRadio(int id, const char* label)
    {
        auto* radio = new wxRadioButton(Parent(), id, wxString::FromUTF8(label), wxDefaultPosition, wxDefaultSize,
                                        m_firstRadio ? wxRB_GROUP : 0);
        m_firstRadio = false;
        return radio;
    }
    void Add(wxSizer* s) { (m_group ? static_cast<wxSizer*>(m_group) : m_top)->Add(s, 0, wxEXPAND | wxALL, 2); }
    void Add(wxWindow* w) { (m_group ? static_cast<wxSizer*>(m_group) : m_top)->Add(w, 0, wxALL, 2); }

    wxWindow* m_page;
    wxBoxSizer* m_columns;
    wxBoxSizer* m_top = nullptr;
    wxStaticBoxSizer* m_group = nullptr;
    bool m_firstRadio = true;
    std::map<int, wxWindow*>& m_labels;
    std::vector<wxWindow*>& m_groups;
};

// Control access of one page by control id.
class Controls {
public:
    explicit Controls(wxWindow* page) : m_page(page) {}
    template <class T>
    T* Get(int id) const { return dynamic_cast<T*>(m_page->FindWindow(id)); }

    void SetCheck(int id, bool on) const
    {
        if (auto* c = Get<wxCheckBox>(id))
            c->SetValue(on);
    }
    BOOL GetCheck(int id) const
    {
        auto* c = Get<wxCheckBox>(id);
        return c && c->GetValue() ? TRUE : FALSE;
    }
    template <size_t N>
    void SetRadio(const std::array<int, N>& ids, int index) const
    {
        for (size_t i = 0; i < N; ++i)
            if (auto* r = Get<wxRadioButton>(ids[i]))
                r->SetValue(static_cast<int>(i) == index);
    }
    template <size_t N>
    int GetRadio(const std::array<int, N>& ids, int fallback) const
    {
        for (size_t i = 0; i < N; ++i)
            if (auto* r = Get<wxRadioButton>(ids[i]); r && r->GetValue())
                return static_cast<int>(i);
        return fallback;
    }
    void Enable(int id, bool on) const
    {
        if (wxWindow* w = m_page->FindWindow(id))
            w->Enable(on);
    }
    void Show(int id, bool on) const
    {
        if (wxWindow* w = m_page->FindWindow(id))
            w->Show(on);
    }

private:
    wxWindow* m_page;
};

constexpr std::array<int, 2> kSurfaceBottomIds = {CProcCurrentPpg::IDC_SURFACE, CProcCurrentPpg::IDC_BOTTOM};
constexpr std::array<int, 5> kBeamRadioIds = {CProcCurrentPpg::IDC_ALL_BEAMS, CProcCurrentPpg::IDC_BEAMS_12,
                                              CProcCurrentPpg::IDC_BEAMS_13, CProcCurrentPpg::IDC_BEAMS_23,
                                              CProcCurrentPpg::IDC_REJECT_BEAM4};
constexpr std::array<int, 2> kAstDetectionIds = {CProcWavePpg::IDC_MAX_PEAK, CProcWavePpg::IDC_LEADING_EDGE};

} // namespace

// ---- CSettingsPageWx ----

CSettingsPageWx::CSettingsPageWx(wxWindow* parent, CSettingsPage& page, INoticeSink& notices)
    : wxPanel(parent), m_page(page), m_notices(notices)
{
    Build();
    ToWindow();
    Bind(wxEVT_CHECKBOX, &CSettingsPageWx::OnClick, this);
    Bind(wxEVT_RADIOBUTTON, &CSettingsPageWx::OnClick, this);
    Bind(wxEVT_TEXT, &CSettingsPageWx::OnEditChanged, this);
    if (m_page.GetPageMask() == PSH_PAGE_WAVE) {
        // Focus events do not travel up to the page: each edit reports its own.
        for (const EditField& f : EditFields())
            if (wxWindow* edit = FindWindow(f.id))
                edit->Bind(wxEVT_KILL_FOCUS, &CSettingsPageWx::OnEditKillFocus, this);
        // The slider at rest: released after a drag, or moved by the keyboard.
        for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED, wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_TOP,
                                 wxEVT_SCROLL_BOTTOM})
            Bind(type, &CSettingsPageWx::OnSliderReleased, this);
    }
}

void CSettingsPageWx::Build()
{
    PageBuilder b(this, m_labels, m_groups);
    switch (m_page.GetPageMask()) {
    case PSH_PAGE_CURRENT: {
        using P = CProcCurrentPpg;
        b.Group("Profiling range limits");
        b.Check(P::IDC_LOW_SNR_CHECK, "Low SNR &threshold (dB)", P::IDC_LOW_SNR);
        b.Check(P::IDC_SIDELOBE_CHECK, "Side&lobe rejection (%)", P::IDC_SIDELOBE);
        b.Radio(P::IDC_SURFACE, "&Surface");
        b.Radio(P::IDC_BOTTOM, "&Bottom");
        b.Check(P::IDC_CORRELATION_CHECK, "Lo&w correlation threshold (%)", P::IDC_CORRELATION);
        b.Group("Coordinate system");
        b.Edit(P::IDC_COMPASS_OFFSET, "&Compass offset (deg)");
        b.Edit(P::IDC_PRESSURE_OFFSET, "&Pressure offset (m)");
        b.Check(P::IDC_REMOVE_TILT, "&Remove tilt effects");
        b.Group("Fish rejection");
        b.Check(P::IDC_VELOCITY_CHECK, "&Velocity variations (#Stdev)", P::IDC_VELOCITY);
        b.Check(P::IDC_ECHO_CHECK, "&Echo spikes (dB)", P::IDC_ECHO);
        b.Group("Beam rejection");
        b.Radio(P::IDC_ALL_BEAMS, "Use &all beams");
        b.Radio(P::IDC_BEAMS_12, "Use beams &1 && 2");
        b.Radio(P::IDC_BEAMS_13, "Use beams 1 && &3");
        b.Radio(P::IDC_BEAMS_23, "Use beams &2 && 3");
        b.Radio(P::IDC_REJECT_BEAM4, "Reject beam &4");
        b.EndGroup();
        b.Finish();
        Controls c(this);
        for (int id : {int(P::IDC_CORRELATION_CHECK), int(P::IDC_CORRELATION), int(P::IDC_REJECT_BEAM4)})
            c.Show(id, false);
        break;
    }
    case PSH_PAGE_WAVE: {
        using P = CProcWavePpg;
        b.Group("Method");
        b.Radio(P::IDC_PUV, "P&UV (Marivel/Dorvex)");
        b.Radio(P::IDC_SUV, "SU&V (SKAV/AST)");
        b.Radio(P::IDC_MLM, "&MLM (SKAV)");
        b.Radio(P::IDC_MLMST, "M&LMST (SKAV/AST)");
        b.Group("Spectrum");
        b.Radio(P::IDC_PRESSURE_SPECTRUM, "&Pressure based");
        b.Radio(P::IDC_VELOCITY_SPECTRUM, "Vel&ocity based");
        b.Radio(P::IDC_AST_SPECTRUM, "&AST based");
        b.Radio(P::IDC_OPTIMIZED_SPECTRUM, "Optimi&zed");
        b.Group("Direction");
        const char* beams[] = {"Beam&1", "Beam&2", "Beam&3", "Beam&4", "Beam&5"};
        for (size_t i = 0; i < P::kBeamIds.size(); ++i)
            b.Check(P::kBeamIds[i], beams[i]);
        // Two columns: the seven groups under one another made the page far taller than the
        // current page, and the sheet half empty on that one.
        b.Column();
        b.Group("&Smoothing");
        b.Slider(P::IDC_SMOOTHING);
        b.Group("AST detection");
        b.Radio(P::IDC_MAX_PEAK, "Ma&x peak");
        b.Radio(P::IDC_LEADING_EDGE, "Lead&ing edge");
        b.Edit(P::IDC_MIN_DEPTH, "&Wave cell min depth (%)");
        b.Group("Frequency range");
        b.Edit(P::IDC_START_FREQ, "S&tart frequency (Hz)");
        b.Edit(P::IDC_FREQ_STEP, "&Frequency step (Hz)");
        b.Edit(P::IDC_END_FREQ, "&End frequency (Hz)");
        b.Group("Offsets");
        b.Edit(P::IDC_COMPASS_OFFSET, "&Compass offset (deg)");
        b.Edit(P::IDC_PRESSURE_OFFSET, "P&ressure offset (m)");
        b.Edit(P::IDC_MOUNTING_HEIGHT, "Mou&nting Height (m)");
        b.EndGroup();
        b.Finish();
        break;
    }
    case PSH_PAGE_AVERAGING: {
        using P = CProcAvgPpg;
        b.RadioFields(P::IDC_AVERAGE_SAMPLES, "&Average over", {{P::IDC_SAMPLES, "sample(s)"}});
        b.Radio(P::IDC_HOURLY, "&Hourly mean values");
        b.Radio(P::IDC_DAILY, "&Daily mean values");
        b.RadioFields(P::IDC_AVERAGE_SPAN, "A&verage over",
                      {{P::IDC_HOURS, "hours"}, {P::IDC_MINUTES, "minutes"}, {P::IDC_SECONDS, "seconds"}});
        b.Check(P::IDC_SHOW_GAPS, "&Show data gaps");
        b.Finish();
        break;
    }
    case PSH_PAGE_ANALOG_IN:
        b.Group("Scaling");
        b.Edit(CProcAnalogInPpg::IDC_ANALOG1, "Analog input &1");
        b.Edit(CProcAnalogInPpg::IDC_ANALOG2, "Analog input &2");
        b.EndGroup();
        b.Finish();
        break;
    case PSH_PAGE_PLAYBACK:
        b.Edit(CProcPlaybackPpg::IDC_RATE, "&Rate (ms)");
        b.Edit(CProcPlaybackPpg::IDC_INTERVAL, "&Interval");
        b.Finish();
        break;
    case PSH_PAGE_MOUNTING:
        b.Group("Profile axis");
        b.Check(CProcMountingPpg::IDC_DOWNLOOKING, "Do&wnlooking");
        b.Check(CProcMountingPpg::IDC_DEPTH_AXIS, "&Depth axis");
        b.Edit(CProcMountingPpg::IDC_MOUNTING_DEPTH, "&Mounting depth (m)");
        b.EndGroup();
        b.Finish();
        break;
    default:
        b.Finish();
        break;
    }
}

std::vector<CSettingsPageWx::EditField> CSettingsPageWx::EditFields()
{
    auto number = [](int id, double& member) { return EditField{id, &member, nullptr, nullptr}; };
    auto whole = [](int id, int& member) { return EditField{id, nullptr, &member, nullptr}; };
    switch (m_page.GetPageMask()) {
    case PSH_PAGE_CURRENT: {
        auto& p = static_cast<CProcCurrentPpg&>(m_page);
        using P = CProcCurrentPpg;
        return {number(P::IDC_LOW_SNR, p.m_lowSnr),          number(P::IDC_SIDELOBE, p.m_sidelobePercent),
                whole(P::IDC_CORRELATION, p.m_correlation),   number(P::IDC_COMPASS_OFFSET, p.m_compassOffset),
                number(P::IDC_PRESSURE_OFFSET, p.m_pressureOffset), whole(P::IDC_VELOCITY, p.m_velocity),
                number(P::IDC_ECHO, p.m_echo)};
    }
    case PSH_PAGE_WAVE: {
        auto& p = static_cast<CProcWavePpg&>(m_page);
        using P = CProcWavePpg;
        return {number(P::IDC_MIN_DEPTH, p.m_minDepth),         number(P::IDC_START_FREQ, p.m_startFreq),
                number(P::IDC_FREQ_STEP, p.m_freqStep),         number(P::IDC_END_FREQ, p.m_endFreq),
                number(P::IDC_COMPASS_OFFSET, p.m_compassOffset), number(P::IDC_PRESSURE_OFFSET, p.m_pressureOffset),
                number(P::IDC_MOUNTING_HEIGHT, p.m_mountingHeight)};
    }
    case PSH_PAGE_AVERAGING: {
        auto& p = static_cast<CProcAvgPpg&>(m_page);
        using P = CProcAvgPpg;
        return {whole(P::IDC_SAMPLES, p.m_samples), whole(P::IDC_HOURS, p.m_hours), whole(P::IDC_MINUTES, p.m_minutes),
                whole(P::IDC_SECONDS, p.m_seconds)};
    }
    case PSH_PAGE_ANALOG_IN: {
        auto& p = static_cast<CProcAnalogInPpg&>(m_page);
        return {number(CProcAnalogInPpg::IDC_ANALOG1, p.m_scale1), number(CProcAnalogInPpg::IDC_ANALOG2, p.m_scale2)};
    }
    case PSH_PAGE_PLAYBACK: {
        auto& p = static_cast<CProcPlaybackPpg&>(m_page);
        return {EditField{CProcPlaybackPpg::IDC_RATE, nullptr, &p.m_rate, &CProcPlaybackPpg::CheckRange},
                EditField{CProcPlaybackPpg::IDC_INTERVAL, nullptr, &p.m_interval, &CProcPlaybackPpg::CheckRange}};
    }
    case PSH_PAGE_MOUNTING: {
        auto& p = static_cast<CProcMountingPpg&>(m_page);
        return {number(CProcMountingPpg::IDC_MOUNTING_DEPTH, p.m_mountingDepth)};
    }
    default:
        return {};
    }
}

const CSettingsPageWx::EditField* CSettingsPageWx::FindField(const std::vector<EditField>& fields, int id) const
{
    for (const EditField& f : fields)
        if (f.id == id)
            return &f;
    return nullptr;
}

std::string CSettingsPageWx::TextOf(int id) const
{
    auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id));
    return t ? t->GetValue().utf8_string() : std::string();
}

CSettingsPageWx::FieldRead CSettingsPageWx::ReadField(const EditField& field, const std::string& text,
                                                      FieldValue& value, std::string& message)
{
    const bool whole = field.whole != nullptr;
    message = whole ? kEnterIntegerText : kEnterNumberText;
    const bool read = whole ? ParseIntField(text, value.whole) : ParseDoubleField(text, value.number);
    if (!read)
        return IsUnfinishedNumber(text, whole) ? FieldRead::kUnfinished : FieldRead::kRefused;
    if (whole && field.checkRange) {
        message = field.checkRange(value.whole);
        if (!message.empty())
            return FieldRead::kRefused;
    }
    return FieldRead::kRead;
}

void CSettingsPageWx::Store(const EditField& field, const FieldValue& value)
{
    if (field.whole)
        *field.whole = value.whole;
    else if (field.number)
        *field.number = value.number;
}

void CSettingsPageWx::ToWindow(const std::vector<int>& keepText)
{
    if (m_detached)
        return;
    for (const EditField& f : EditFields()) {
        auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(f.id));
        if (!t || std::find(keepText.begin(), keepText.end(), f.id) != keepText.end())
            continue;
        t->ChangeValue(f.whole ? wxString::Format("%d", *f.whole) : wxString::FromUTF8(FormatDoubleField(*f.number)));
    }
    Controls c(this);
    switch (m_page.GetPageMask()) {
    case PSH_PAGE_CURRENT: {
        auto& p = static_cast<CProcCurrentPpg&>(m_page);
        using P = CProcCurrentPpg;
        c.SetCheck(P::IDC_LOW_SNR_CHECK, p.m_lowSnrOn);
        c.SetCheck(P::IDC_SIDELOBE_CHECK, p.m_sidelobeOn);
        c.SetRadio(kSurfaceBottomIds, p.m_surfaceBottom);
        c.SetCheck(P::IDC_CORRELATION_CHECK, p.m_correlationOn);
        c.SetCheck(P::IDC_REMOVE_TILT, p.m_removeTilt);
        c.SetCheck(P::IDC_VELOCITY_CHECK, p.m_velocityOn);
        c.SetCheck(P::IDC_ECHO_CHECK, p.m_echoOn);
        c.SetRadio(kBeamRadioIds, p.m_beams);
        break;
    }
    case PSH_PAGE_WAVE: {
        auto& p = static_cast<CProcWavePpg&>(m_page);
        using P = CProcWavePpg;
        c.SetRadio(P::kMethodIds, p.m_method);
        c.SetRadio(P::kSpectrumIds, p.m_spectrum);
        for (size_t i = 0; i < P::kBeamIds.size(); ++i) {
            c.SetCheck(P::kBeamIds[i], p.m_beam[i]);
            c.Enable(P::kBeamIds[i], p.m_beamEnabled[i]);
        }
        for (size_t i = 0; i < P::kMethodIds.size(); ++i)
            c.Enable(P::kMethodIds[i], p.m_methodEnabled[i]);
        for (size_t i = 0; i < P::kSpectrumIds.size(); ++i)
            c.Enable(P::kSpectrumIds[i], p.m_spectrumEnabled[i]);
        if (auto* s = c.Get<wxSlider>(P::IDC_SMOOTHING))
            s->SetValue(p.m_smoothing);
        c.SetRadio(kAstDetectionIds, p.m_astDetection);
        c.Show(P::IDC_BEAM5, p.m_beam5Shown);
        for (int id : kAstDetectionIds)
            c.Show(id, p.m_astDetectionShown);
        c.Show(P::IDC_MIN_DEPTH, p.m_minDepthShown);
        break;
    }
    case PSH_PAGE_AVERAGING: {
        auto& p = static_cast<CProcAvgPpg&>(m_page);
        c.SetRadio(CProcAvgPpg::kModeIds, p.m_mode);
        c.SetCheck(CProcAvgPpg::IDC_SHOW_GAPS, p.m_showGaps);
        break;
    }
    case PSH_PAGE_MOUNTING: {
        auto& p = static_cast<CProcMountingPpg&>(m_page);
        c.SetCheck(CProcMountingPpg::IDC_DOWNLOOKING, p.m_downlooking);
        c.SetCheck(CProcMountingPpg::IDC_DEPTH_AXIS, p.m_depthAxis);
        break;
    }
    default:
        break;
    }
    FollowShownFields();
    Layout();
}

void CSettingsPageWx::FollowShownFields()
{
    for (const auto& [id, label] : m_labels)
        if (wxWindow* field = FindWindow(id))
            label->Show(field->IsShown());
    for (wxWindow* group : m_groups) {
        const wxWindowList& inside = group->GetChildren();
        group->Show(std::any_of(inside.begin(), inside.end(), [](wxWindow* w) { return w->IsShown(); }));
    }
}

void CSettingsPageWx::ReadStates()
{
    Controls c(this);
    switch (m_page.GetPageMask()) {
    case PSH_PAGE_CURRENT: {
        auto& p = static_cast<CProcCurrentPpg&>(m_page);
        using P = CProcCurrentPpg;
        p.m_lowSnrOn = c.GetCheck(P::IDC_LOW_SNR_CHECK);
        p.m_sidelobeOn = c.GetCheck(P::IDC_SIDELOBE_CHECK);
        p.m_surfaceBottom = c.GetRadio(kSurfaceBottomIds, 0);
        p.m_correlationOn = c.GetCheck(P::IDC_CORRELATION_CHECK);
        p.m_removeTilt = c.GetCheck(P::IDC_REMOVE_TILT);
        p.m_velocityOn = c.GetCheck(P::IDC_VELOCITY_CHECK);
        p.m_echoOn = c.GetCheck(P::IDC_ECHO_CHECK);
        p.m_beams = c.GetRadio(kBeamRadioIds, 0);
        break;
    }
    case PSH_PAGE_WAVE: {
        auto& p = static_cast<CProcWavePpg&>(m_page);
        using P = CProcWavePpg;
        p.m_method = c.GetRadio(P::kMethodIds, p.m_method);
        p.m_spectrum = c.GetRadio(P::kSpectrumIds, p.m_spectrum);
        for (size_t i = 0; i < P::kBeamIds.size(); ++i)
            p.m_beam[i] = c.GetCheck(P::kBeamIds[i]);
        if (auto* s = c.Get<wxSlider>(P::IDC_SMOOTHING))
            p.m_smoothing = s->GetValue();
        p.m_astDetection = c.GetRadio(kAstDetectionIds, 0);
        break;
    }
    case PSH_PAGE_AVERAGING: {
        auto& p = static_cast<CProcAvgPpg&>(m_page);
        p.m_mode = c.GetRadio(CProcAvgPpg::kModeIds, 0);
        p.m_showGaps = c.GetCheck(CProcAvgPpg::IDC_SHOW_GAPS);
        break;
    }
    case PSH_PAGE_MOUNTING: {
        auto& p = static_cast<CProcMountingPpg&>(m_page);
        p.m_downlooking = c.GetCheck(CProcMountingPpg::IDC_DOWNLOOKING);
        p.m_depthAxis = c.GetCheck(CProcMountingPpg::IDC_DEPTH_AXIS);
        break;
    }
    default:
        break;
    }
}

bool CSettingsPageWx::FromWindow()
{
    if (m_detached)
        return true;
    // Every field first: a refused one leaves all members as they were.
    const std::vector<EditField> fields = EditFields();
    std::vector<FieldValue> values(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!FindWindow(fields[i].id))
            continue;
        std::string message;
        if (ReadField(fields[i], TextOf(fields[i].id), values[i], message) != FieldRead::kRead) {
            Refuse(fields[i].id, message);
            return false;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i)
        if (FindWindow(fields[i].id))
            Store(fields[i], values[i]);
    ReadStates();
    return true;
}

std::vector<int> CSettingsPageWx::ReadQuietly(int refusedId, std::string* refusal)
{
    std::vector<int> unread;
    for (const EditField& f : EditFields()) {
        if (!FindWindow(f.id))
            continue;
        FieldValue value;
        std::string message;
        const FieldRead read = ReadField(f, TextOf(f.id), value, message);
        if (read == FieldRead::kRead)
            Store(f, value);
        else
            unread.push_back(f.id);
        if (read == FieldRead::kRefused && f.id == refusedId && refusal)
            *refusal = message;
    }
    ReadStates();
    return unread;
}

bool CSettingsPageWx::OnKillActive()
{
    if (!FromWindow())
        return false;
    if (!m_detached && m_page.GetPageMask() == PSH_PAGE_WAVE) {
        static_cast<CProcWavePpg&>(m_page).UpdateControls();
        ToWindow();
    }
    return true;
}

void CSettingsPageWx::Refuse(int id, const std::string& message)
{
    m_notices.Notice(message, NOTICE_WARNING);
    auto focus = [this, id] {
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(id))) {
            t->SetFocus();
            t->SelectAll();
        }
    };
    focus();
    // A click on another page's tab takes the focus to the tabs after the change was
    // refused: the field gets it back once the click is handled.
    CallAfter(focus);
}

void CSettingsPageWx::OnEditChanged(wxCommandEvent& event)
{
    if (m_detached)
        return;
    const std::vector<EditField> fields = EditFields();
    const EditField* field = FindField(fields, event.GetId());
    if (!field)
        return;
    const std::string text = TextOf(field->id);
    bool read = true;
    switch (m_page.GetPageMask()) {
    case PSH_PAGE_CURRENT:
        read = static_cast<CProcCurrentPpg&>(m_page).OnEditChanged(field->id, text);
        break;
    case PSH_PAGE_WAVE:
        read = static_cast<CProcWavePpg&>(m_page).OnEditChange(field->id, text);
        break;
    default:
        m_page.SetModified();
        break;
    }
    if (!read)
        return;
    // Text that cannot become a number says so at once; empty text, a sign or an open
    // exponent wait until the field is left.
    std::string refusal;
    ReadQuietly(field->id, &refusal);
    Modified();
    if (!refusal.empty())
        Refuse(field->id, refusal);
}

void CSettingsPageWx::OnEditKillFocus(wxFocusEvent& event)
{
    event.Skip();
    if (m_detached || m_page.GetPageMask() != PSH_PAGE_WAVE)
        return;
    // Only a move to another control of the sheet: a message box, another window or the
    // sheet being hidden take the focus too, and must not run the page's rules.
    wxWindow* next = event.GetWindow();
    if (!next || wxGetTopLevelParent(next) != wxGetTopLevelParent(this))
        return;
    const std::vector<EditField> fields = EditFields();
    const EditField* field = FindField(fields, event.GetId());
    auto& wave = static_cast<CProcWavePpg&>(m_page);
    if (!field || !wave.OnEditChange(field->id, TextOf(field->id)))
        return;
    const std::vector<int> unread = ReadQuietly();
    wave.UpdateControls();
    ToWindow(unread);
    Modified();
}

void CSettingsPageWx::OnSliderReleased(wxScrollEvent& event)
{
    event.Skip();
    if (m_detached || m_page.GetPageMask() != PSH_PAGE_WAVE || event.GetId() != CProcWavePpg::IDC_SMOOTHING)
        return;
    static_cast<CProcWavePpg&>(m_page).OnSliderReleased();
    ReadQuietly();
    Modified();
}

void CSettingsPageWx::OnClick(wxCommandEvent& event)
{
    if (m_detached)
        return;
    if (m_page.GetPageMask() != PSH_PAGE_WAVE) {
        m_page.SetModified();
        ReadQuietly();
        Modified();
        return;
    }
    // An edit still being typed keeps its text; the click's rules apply all the same.
    auto& wave = static_cast<CProcWavePpg&>(m_page);
    const std::vector<int> unread = ReadQuietly();
    const int id = event.GetId();
    int beam = -1;
    for (size_t i = 0; i < CProcWavePpg::kBeamIds.size(); ++i)
        if (CProcWavePpg::kBeamIds[i] == id)
            beam = static_cast<int>(i);
    if (beam >= 0)
        wave.OnBeamClicked(beam);
    else
        wave.OnRadioClicked();
    ToWindow(unread);
    Modified();
}

// ---- CProcSettingsPshWx ----

CProcSettingsPshWx::CProcSettingsPshWx(wxWindow* parent, CProcSettingsPsh& model, INoticeSink& notices)
    : wxPropertySheetDialog(parent, wxID_ANY, CProcSettingsPsh::kCaption, wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model), m_notices(notices)
{
    CreateButtons(wxOK | wxCANCEL | wxAPPLY);
    if (wxWindow* apply = FindWindow(wxID_APPLY))
        apply->SetId(CProcSettingsPsh::ID_APPLY_NOW); // the sheet's apply button id
    RebuildPages();
    LayoutDialog();
    FitToPages(); // the sheet's sizer is there now: the first pages are measured as later ones
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGING, &CProcSettingsPshWx::OnPageChanging, this);
    GetBookCtrl()->Bind(wxEVT_BOOKCTRL_PAGE_CHANGED, &CProcSettingsPshWx::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CProcSettingsPshWx::OnApply, this, CProcSettingsPsh::ID_APPLY_NOW);
    Bind(wxEVT_CLOSE_WINDOW, &CProcSettingsPshWx::OnClose, this);
    // Pages or values the model changed for a document or a workspace.
    // The model may have replaced its pages: the wx pages are made anew.
    m_model.SetChangeListener([this] { RebuildPages(); });
}

CProcSettingsPshWx::~CProcSettingsPshWx()
{
    if (!m_detached)
        m_model.SetChangeListener(nullptr);
}

void CProcSettingsPshWx::DetachModel()
{
    m_model.SetChangeListener(nullptr);
    m_detached = true;
    for (CSettingsPageWx* p : m_pages)
        p->Detach();
}

void CProcSettingsPshWx::RebuildPages()
{
    m_rebuilding = true;
    wxBookCtrlBase* book = GetBookCtrl();
    // The model has deleted the pages these windows showed: nothing they still receive
    // while going may reach them.
    for (CSettingsPageWx* p : m_pages)
        p->Detach();
    book->DeleteAllPages();
    m_pages.clear();
    for (CSettingsPage* page : m_model.GetPages()) {
        const char* caption = "";
        for (const SheetPageInfo& info : kSheetPages)
            if (info.mask == page->GetPageMask())
                caption = info.caption;
        auto* w = new CSettingsPageWx(book, *page, m_notices);
        w->SetModifiedListener([this] { UpdateApplyButton(); });
        book->AddPage(w, wxString::FromUTF8(caption));
        m_pages.push_back(w);
    }
    const int active = m_model.GetPageIndex(m_model.GetActivePage());
    if (active >= 0)
        book->SetSelection(static_cast<size_t>(active));
    SetTitle(wxString::FromUTF8(m_model.GetTitle()));
    if (wxWindow* apply = FindWindow(CProcSettingsPsh::ID_APPLY_NOW))
        apply->SetLabel(m_model.GetApplyText().empty() ? wxString("&Apply") : wxString::FromUTF8(m_model.GetApplyText()));
    UpdateApplyButton();
    FitToPages();
    m_rebuilding = false;
}

// A tab's width beyond its text: the toolkit's padding and border on both sides; and the
// strip's own room at its ends, which a strip that only just fits still needs.
constexpr int kTabPadding = 36;
constexpr int kStripEnds = 32;

void CProcSettingsPshWx::FitToPages()
{
    // The sheet takes the size its pages need whenever it gets new ones: another document's
    // pages may need more room, or much less (a wave window's view pages after a profile
    // window's). In between, the user may make it larger, never smaller than its pages.
    wxSizer* sizer = GetSizer();
    if (!sizer)
        return;
    // The tab strip scrolls rather than asking for room: the book is made wide enough for
    // every tab, so no page hides behind the strip's arrows, and for its widest page.
    wxBookCtrlBase* book = GetBookCtrl();
    int tabs = kStripEnds;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        tabs += book->GetTextExtent(book->GetPageText(i)).x + kTabPadding;
    book->SetMinSize(wxDefaultSize);
    book->InvalidateBestSize();
    book->SetMinSize(wxSize(std::max(tabs, book->GetBestSize().x), -1));
    const wxSize need = sizer->ComputeFittingClientSize(this);
    SetMinClientSize(need);
    SetClientSize(need);
    Layout();
}

void CProcSettingsPshWx::UpdateApplyButton()
{
    if (wxWindow* apply = FindWindow(CProcSettingsPsh::ID_APPLY_NOW))
        apply->Enable(!m_detached && m_model.IsModified());
}

CSettingsPageWx* CProcSettingsPshWx::GetPageWindow(size_t index) const
{
    return index < m_pages.size() ? m_pages[index] : nullptr;
}

CSettingsPageWx* CProcSettingsPshWx::ActiveWindow() const
{
    const int sel = GetBookCtrl()->GetSelection();
    return sel >= 0 ? GetPageWindow(static_cast<size_t>(sel)) : nullptr;
}

void CProcSettingsPshWx::OnPageChanging(wxBookCtrlEvent& event)
{
    if (m_rebuilding)
        return;
    // A page whose controls do not read stays, with the focus on the field. Should GTK
    // change the page all the same, the changed handler goes back; once this change is
    // over, no later one is taken for it.
    m_vetoedFrom = -1;
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive()) {
        m_vetoedFrom = GetBookCtrl()->GetSelection();
        event.Veto();
        CallAfter([this] { m_vetoedFrom = -1; });
    }
}

void CProcSettingsPshWx::OnPageChanged(wxBookCtrlEvent& event)
{
    if (m_rebuilding)
        return;
    if (m_vetoedFrom >= 0) {
        const int back = m_vetoedFrom;
        m_vetoedFrom = -1;
        CallAfter([this, back] {
            if (back < static_cast<int>(GetBookCtrl()->GetPageCount()))
                GetBookCtrl()->ChangeSelection(static_cast<size_t>(back));
        });
        return;
    }
    const int sel = event.GetSelection();
    CSettingsPageWx* w = sel >= 0 ? GetPageWindow(static_cast<size_t>(sel)) : nullptr;
    if (!w)
        return;
    m_model.SetActivePage(&w->Page());
    for (CSettingsPageWx* p : m_pages)
        p->ToWindow();
    UpdateApplyButton();
}

void CProcSettingsPshWx::OnOK(wxCommandEvent&)
{
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive())
        return;
    wxBusyCursor wait;
    m_model.OnOK();
    UpdateApplyButton();
    Hide();
}

void CProcSettingsPshWx::OnCancel(wxCommandEvent&)
{
    Hide();
}

void CProcSettingsPshWx::OnApply(wxCommandEvent&)
{
    if (CSettingsPageWx* w = ActiveWindow(); w && !w->OnKillActive())
        return;
    wxBusyCursor wait;
    m_model.OnApplyNow();
    for (CSettingsPageWx* p : m_pages)
        p->ToWindow();
    UpdateApplyButton();
}

void CProcSettingsPshWx::OnClose(wxCloseEvent& event)
{
    // The sheets live as long as the program: closing only hides them.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    event.Skip();
}
