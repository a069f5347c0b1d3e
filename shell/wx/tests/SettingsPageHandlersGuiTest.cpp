// The settings pages' field handlers on a shown sheet: typing, leaving a field, the slider
// coming to rest and clicks read the controls by the pages' rules; the apply button follows
// the modified state; a page whose fields do not read refuses to be left.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/ProcSettingsPsh.h"
#include "shell/wx/WxProcSettingsPsh.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <functional>
#include <optional>

namespace {

constexpr int kAllPages = PSH_PAGE_CURRENT | PSH_PAGE_WAVE | PSH_PAGE_AVERAGING | PSH_PAGE_ANALOG_IN |
                          PSH_PAGE_PLAYBACK | PSH_PAGE_MOUNTING;

class FakeProfileDocument final : public ISettingsDocument {
public:
    Kind GetSettingsKind() const override { return kProfileDocument; }
    std::string GetSettingsTitle() const override { return "run.skq"; }
    CViewSettings& GetViewSettings() override { return view; }
    void RebuildSeries(int) override {}
    void UpdateAllViews() override {}
    CViewSettings view;
};

// A sheet with all six pages over a workspace of its own, shown on a frame.
class SheetHandlersTest : public ::testing::Test {
protected:
    SheetHandlersTest() : m_model(kAllPages, [this] { return &m_workspace; })
    {
        m_workspace.m_rawFileInfo.m_Config.m_WaveDataKind = 1; // 1 Hz sampling: frequency limit 0.99
        m_frame = new wxFrame(nullptr, wxID_ANY, "sheet test");
        m_sheet = new CProcSettingsPshWx(m_frame, m_model, m_notices);
        m_model.SetProcessHook([this] { ++m_processRuns; });
        m_model.SetDocument(&m_document, kAllPages);
        m_frame->Show();
        m_sheet->Show();
        PumpEvents();
    }
    ~SheetHandlersTest() override
    {
        m_sheet->DetachModel();
        m_sheet->Destroy();
        m_frame->Destroy();
        PumpEvents();
    }

    // A fresh set of pages, none modified.
    void Reset()
    {
        m_model.SetDocument(&m_document, kAllPages);
        m_notices.texts.clear();
        PumpEvents();
    }
    size_t IndexOf(int mask) const
    {
        for (size_t i = 0; i < m_model.GetPages().size(); ++i)
            if (m_model.GetPages()[i]->GetPageMask() == mask)
                return i;
        ADD_FAILURE() << "no page " << mask;
        return 0;
    }
    CSettingsPageWx* PageWindow(int mask) const { return m_sheet->GetPageWindow(IndexOf(mask)); }
    template <class T>
    T* Control(int mask, int id) const
    {
        T* c = dynamic_cast<T*>(PageWindow(mask)->FindWindow(id));
        EXPECT_NE(c, nullptr) << "control " << id;
        return c;
    }
    wxTextCtrl* Edit(int mask, int id) const { return Control<wxTextCtrl>(mask, id); }
    std::string Text(int mask, int id) const { return Edit(mask, id)->GetValue().utf8_string(); }
    wxWindow* ApplyButton() const { return m_sheet->FindWindow(CProcSettingsPsh::ID_APPLY_NOW); }
    // What a user's click on a check or radio sends, after the toolkit changed its state.
    void Click(int mask, int id) const
    {
        wxWindow* w = PageWindow(mask)->FindWindow(id);
        ASSERT_NE(w, nullptr);
        const bool radio = dynamic_cast<wxRadioButton*>(w) != nullptr;
        if (radio)
            static_cast<wxRadioButton*>(w)->SetValue(true);
        else
            static_cast<wxCheckBox*>(w)->SetValue(!static_cast<wxCheckBox*>(w)->GetValue());
        wxCommandEvent e(radio ? wxEVT_RADIOBUTTON : wxEVT_CHECKBOX, id);
        e.SetEventObject(w);
        e.SetInt(radio ? 1 : static_cast<wxCheckBox*>(w)->GetValue());
        w->ProcessWindowEvent(e);
    }
    // The edit loses the focus to next (null: to no window of this program).
    void LeaveField(int mask, int id, wxWindow* next) const
    {
        wxTextCtrl* edit = Edit(mask, id);
        wxFocusEvent e(wxEVT_KILL_FOCUS, id);
        e.SetEventObject(edit);
        e.SetWindow(next);
        edit->ProcessWindowEvent(e);
    }
    void PressButton(int id) const
    {
        wxCommandEvent e(wxEVT_BUTTON, id);
        e.SetEventObject(m_sheet->FindWindow(id));
        m_sheet->ProcessWindowEvent(e);
    }
    // A click on another page's tab: the book asks first; true when the change is allowed.
    bool AskPageChange(size_t to) const
    {
        wxBookCtrlBase* book = m_sheet->GetBookCtrl();
        wxBookCtrlEvent e(wxEVT_NOTEBOOK_PAGE_CHANGING, book->GetId(), static_cast<int>(to), book->GetSelection());
        e.SetEventObject(book);
        book->ProcessWindowEvent(e);
        return e.IsAllowed();
    }

    RecordingNoticeSink m_notices;
    CPelmiraGUIDoc m_workspace;
    FakeProfileDocument m_document;
    CProcSettingsPsh m_model;
    wxFrame* m_frame = nullptr;
    CProcSettingsPshWx* m_sheet = nullptr;
    int m_processRuns = 0;
};

TEST_F(SheetHandlersTest, TypingReadsTheFieldAndALoneMinusWaitsWhereThePageSaysSo)
{
    using Member = std::function<double(CProcSettingsPsh&)>;
    const Member compass = [](CProcSettingsPsh& s) { return s.m_pCurrentPage->m_compassOffset; };
    const Member pressure = [](CProcSettingsPsh& s) { return s.m_pCurrentPage->m_pressureOffset; };
    const Member lowSnr = [](CProcSettingsPsh& s) { return s.m_pCurrentPage->m_lowSnr; };
    const Member velocity = [](CProcSettingsPsh& s) { return s.m_pCurrentPage->m_velocity; };
    const Member endFreq = [](CProcSettingsPsh& s) { return s.m_pWavePage->m_endFreq; };
    const Member samples = [](CProcSettingsPsh& s) { return s.m_pAvgPage->m_samples; };
    const Member rate = [](CProcSettingsPsh& s) { return s.m_pPlaybackPage->m_rate; };
    const Member scale = [](CProcSettingsPsh& s) { return s.m_pAnalogInPage->m_scale1; };
    struct Case {
        int mask, id;
        const char* text;
        Member member;
        std::optional<double> value; // none: the member keeps what it had
        bool modified;
        const char* notice; // null: none
    };
    using C = CProcCurrentPpg;
    using W = CProcWavePpg;
    const Case cases[] = {
        {PSH_PAGE_CURRENT, C::IDC_COMPASS_OFFSET, "-", compass, std::nullopt, false, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_COMPASS_OFFSET, "-12.5", compass, -12.5, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_PRESSURE_OFFSET, "-", pressure, std::nullopt, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_PRESSURE_OFFSET, "-0.75", pressure, -0.75, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_LOW_SNR, "", lowSnr, std::nullopt, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_LOW_SNR, "2.5e", lowSnr, std::nullopt, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_LOW_SNR, "2.5e-1", lowSnr, 0.25, true, nullptr},
        {PSH_PAGE_CURRENT, C::IDC_LOW_SNR, "2.5x", lowSnr, std::nullopt, true, "Please enter a number."},
        {PSH_PAGE_CURRENT, C::IDC_VELOCITY, "2.5", velocity, std::nullopt, true, "Please enter an integer."},
        {PSH_PAGE_WAVE, W::IDC_END_FREQ, "-", endFreq, std::nullopt, false, nullptr},
        {PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET, " - ", endFreq, std::nullopt, false, nullptr},
        {PSH_PAGE_WAVE, W::IDC_END_FREQ, "3", endFreq, 3.0, true, nullptr}, // limits wait for leaving the field
        {PSH_PAGE_AVERAGING, CProcAvgPpg::IDC_SAMPLES, "12", samples, 12.0, true, nullptr},
        {PSH_PAGE_ANALOG_IN, CProcAnalogInPpg::IDC_ANALOG1, "-", scale, std::nullopt, true, nullptr},
        {PSH_PAGE_ANALOG_IN, CProcAnalogInPpg::IDC_ANALOG1, "-2", scale, -2.0, true, nullptr},
        {PSH_PAGE_PLAYBACK, CProcPlaybackPpg::IDC_RATE, "40000", rate, std::nullopt, true,
         "Please enter an integer between 0 and 32768."},
        {PSH_PAGE_PLAYBACK, CProcPlaybackPpg::IDC_RATE, "250", rate, 250.0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("field ") + std::to_string(c.id) + " \"" + c.text + "\"");
        Reset();
        const double before = c.member(m_model);
        Edit(c.mask, c.id)->SetValue(wxString::FromUTF8(c.text)); // as typed: the text event follows
        EXPECT_DOUBLE_EQ(c.member(m_model), c.value.value_or(before));
        EXPECT_EQ(m_model.GetPages()[IndexOf(c.mask)]->IsModified(), c.modified);
        EXPECT_EQ(ApplyButton()->IsEnabled(), c.modified);
        if (c.notice) {
            ASSERT_EQ(m_notices.texts.size(), 1u);
            EXPECT_EQ(m_notices.texts[0], c.notice);
        } else {
            EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
        }
        EXPECT_EQ(Text(c.mask, c.id), c.text) << "typing never rewrites the field";
    }
}

TEST_F(SheetHandlersTest, LeavingAWaveFieldAppliesTheFrequencyRules)
{
    using W = CProcWavePpg;
    wxWindow* step = Edit(PSH_PAGE_WAVE, W::IDC_FREQ_STEP);
    Edit(PSH_PAGE_WAVE, W::IDC_START_FREQ)->SetValue("0.4");
    Edit(PSH_PAGE_WAVE, W::IDC_END_FREQ)->SetValue("0.3");
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_START_FREQ), "0.4");
    LeaveField(PSH_PAGE_WAVE, W::IDC_END_FREQ, step);
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_START_FREQ), "0.02");
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_END_FREQ), "0.49");

    // Above the limit of a 1 Hz instrument: down to 0.99 when the focus moves on within the
    // sheet; not when it goes to another window or to none of this program's.
    Edit(PSH_PAGE_WAVE, W::IDC_END_FREQ)->SetValue("5");
    LeaveField(PSH_PAGE_WAVE, W::IDC_END_FREQ, nullptr);
    LeaveField(PSH_PAGE_WAVE, W::IDC_END_FREQ, m_frame);
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_END_FREQ), "5");
    LeaveField(PSH_PAGE_WAVE, W::IDC_END_FREQ, step);
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_END_FREQ), "0.99");
    EXPECT_TRUE(m_notices.texts.empty());

    // A lone "-" is left as it is, and an unfinished field keeps its text while another is
    // refilled; leaving the page or OK then says what is wrong.
    Reset();
    m_sheet->GetBookCtrl()->SetSelection(IndexOf(PSH_PAGE_WAVE));
    ASSERT_EQ(m_model.GetActivePage(), m_model.m_pWavePage.get());
    step = Edit(PSH_PAGE_WAVE, W::IDC_FREQ_STEP); // the pages are new
    Edit(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET)->SetValue("-");
    LeaveField(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET, step);
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET), "-");
    EXPECT_FALSE(m_model.m_pWavePage->IsModified());
    Edit(PSH_PAGE_WAVE, W::IDC_END_FREQ)->SetValue("7");
    LeaveField(PSH_PAGE_WAVE, W::IDC_END_FREQ, step);
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET), "-");
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_END_FREQ), "0.99");
    EXPECT_TRUE(m_notices.texts.empty());
    PressButton(wxID_OK);
    EXPECT_TRUE(m_sheet->IsShown());
    ASSERT_EQ(m_notices.texts.size(), 1u);
    EXPECT_EQ(m_notices.texts[0], "Please enter a number.");
}

TEST_F(SheetHandlersTest, TheSliderCountsWhenItComesToRest)
{
    auto* slider = Control<wxSlider>(PSH_PAGE_WAVE, CProcWavePpg::IDC_SMOOTHING);
    ASSERT_NE(slider, nullptr);
    auto send = [slider](wxEventType type) {
        wxScrollEvent e(type, CProcWavePpg::IDC_SMOOTHING, slider->GetValue(), wxHORIZONTAL);
        e.SetEventObject(slider);
        slider->ProcessWindowEvent(e);
    };
    slider->SetValue(2);
    send(wxEVT_SCROLL_THUMBTRACK); // still dragging
    EXPECT_FALSE(m_model.m_pWavePage->IsModified());
    EXPECT_FALSE(ApplyButton()->IsEnabled());
    send(wxEVT_SCROLL_THUMBRELEASE);
    EXPECT_TRUE(m_model.m_pWavePage->IsModified());
    EXPECT_EQ(m_model.m_pWavePage->m_smoothing, 2);
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    PressButton(CProcSettingsPsh::ID_APPLY_NOW);
    EXPECT_EQ(m_workspace.m_waveProcParam.m_CrossSmoothing, 32);
    EXPECT_EQ(m_workspace.m_waveProcParam.m_AutoSmoothing, 32);

    // Moved with the keyboard: no release, but at rest all the same.
    slider->SetValue(3);
    send(wxEVT_SCROLL_LINEDOWN);
    EXPECT_TRUE(m_model.m_pWavePage->IsModified());
    EXPECT_EQ(m_model.m_pWavePage->m_smoothing, 3);
}

TEST_F(SheetHandlersTest, ClicksFollowThePageRulesAndLeaveAnUnfinishedFieldAsTyped)
{
    using W = CProcWavePpg;
    CProcWavePpg& wave = *m_model.m_pWavePage;
    // A wave profiler with the AST option, MLMST: every beam can be switched.
    wave.m_instrumentKind = 3;
    wave.m_hasAstOption = true;
    wave.m_method = W::METHOD_MLMST;
    wave.m_spectrum = W::SPECTRUM_PRESSURE;
    wave.m_beam = {FALSE, TRUE, TRUE, TRUE, FALSE};
    wave.UpdateControls();
    PageWindow(PSH_PAGE_WAVE)->ToWindow();
    Edit(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET)->ChangeValue("12a");

    // Beam1 is off; unchecking Beam2 turns Beams 1, 3 and 4 on.
    Click(PSH_PAGE_WAVE, W::IDC_BEAM2);
    auto checked = [this](int id) { return Control<wxCheckBox>(PSH_PAGE_WAVE, id)->GetValue(); };
    EXPECT_TRUE(checked(W::IDC_BEAM1));
    EXPECT_FALSE(checked(W::IDC_BEAM2));
    EXPECT_TRUE(checked(W::IDC_BEAM3));
    EXPECT_TRUE(checked(W::IDC_BEAM4));
    EXPECT_TRUE(wave.IsModified());
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET), "12a");
    EXPECT_TRUE(m_notices.texts.empty());

    // SUV: the pressure spectrum becomes AST based, Beam4 is on and fixed.
    Click(PSH_PAGE_WAVE, W::IDC_SUV);
    EXPECT_TRUE(Control<wxRadioButton>(PSH_PAGE_WAVE, W::IDC_AST_SPECTRUM)->GetValue());
    EXPECT_FALSE(Control<wxRadioButton>(PSH_PAGE_WAVE, W::IDC_PRESSURE_SPECTRUM)->IsEnabled());
    EXPECT_TRUE(checked(W::IDC_BEAM4));
    EXPECT_FALSE(Control<wxCheckBox>(PSH_PAGE_WAVE, W::IDC_BEAM4)->IsEnabled());
    EXPECT_EQ(Text(PSH_PAGE_WAVE, W::IDC_COMPASS_OFFSET), "12a");

    // The other pages' checks and radios mark the page and read it.
    Click(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR_CHECK);
    EXPECT_EQ(m_model.m_pCurrentPage->m_lowSnrOn, Control<wxCheckBox>(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR_CHECK)->GetValue() ? TRUE : FALSE);
    EXPECT_TRUE(m_model.m_pCurrentPage->IsModified());
    Click(PSH_PAGE_AVERAGING, CProcAvgPpg::IDC_DAILY);
    EXPECT_EQ(m_model.m_pAvgPage->m_mode, 2);
    EXPECT_TRUE(m_model.m_pAvgPage->IsModified());
    Click(PSH_PAGE_MOUNTING, CProcMountingPpg::IDC_DOWNLOOKING);
    EXPECT_TRUE(m_model.m_pMountingPage->IsModified());
    EXPECT_TRUE(m_notices.texts.empty());
}

TEST_F(SheetHandlersTest, ApplyIsEnabledWhileAPageHoldsEditsAndProcessRunsTheHook)
{
    EXPECT_EQ(ApplyButton()->GetLabel().utf8_string(), "Process");
    EXPECT_FALSE(ApplyButton()->IsEnabled());

    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR)->SetValue("8");
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    PressButton(CProcSettingsPsh::ID_APPLY_NOW);
    EXPECT_EQ(m_processRuns, 1);
    EXPECT_DOUBLE_EQ(m_workspace.m_profProcParam.m_LowSnrThreshold, 8.0);
    // Nothing is pending, and the run can be started again.
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    EXPECT_FALSE(m_model.IsModified());

    // A field that does not read: nothing is applied, nothing runs, Apply stays enabled.
    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR)->ChangeValue("x");
    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_ECHO)->SetValue("9");
    PressButton(CProcSettingsPsh::ID_APPLY_NOW);
    EXPECT_EQ(m_processRuns, 1);
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"Please enter a number."});

    // OK applies without processing; then nothing is pending.
    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR)->SetValue("6");
    PressButton(wxID_OK);
    EXPECT_FALSE(m_sheet->IsShown());
    EXPECT_EQ(m_processRuns, 1);
    EXPECT_DOUBLE_EQ(m_workspace.m_profProcParam.m_LowSnrThreshold, 6.0);
    EXPECT_FALSE(ApplyButton()->IsEnabled());

    // Cancel keeps the edits pending; a new workspace drops them.
    m_sheet->Show();
    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR)->SetValue("5");
    PressButton(wxID_CANCEL);
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    m_model.ReloadWorkspaceSettings();
    EXPECT_FALSE(ApplyButton()->IsEnabled());
    EXPECT_EQ(Text(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR), "6");

    // A sheet without processing pages applies its view settings only.
    m_model.SetDocument(&m_document, PSH_PAGE_AVERAGING | PSH_PAGE_MOUNTING);
    EXPECT_EQ(ApplyButton()->GetLabel().utf8_string(), "&Apply");
    Edit(PSH_PAGE_AVERAGING, CProcAvgPpg::IDC_SAMPLES)->SetValue("4");
    EXPECT_TRUE(ApplyButton()->IsEnabled());
    PressButton(CProcSettingsPsh::ID_APPLY_NOW);
    EXPECT_EQ(m_processRuns, 1);
    EXPECT_EQ(m_document.view.m_Samples, 4);
    EXPECT_FALSE(ApplyButton()->IsEnabled());
}

TEST_F(SheetHandlersTest, APageWhoseFieldsDoNotReadVetoesLeavingIt)
{
    wxBookCtrlBase* book = m_sheet->GetBookCtrl();
    ASSERT_EQ(book->GetSelection(), 0);
    wxTextCtrl* lowSnr = Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_LOW_SNR);
    lowSnr->ChangeValue("abc");
    EXPECT_FALSE(AskPageChange(1));
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{"Please enter a number."});
    EXPECT_EQ(m_model.GetActivePage(), m_model.m_pCurrentPage.get());
    // The field has the focus once the refused click is over.
    for (int i = 0; i < 50 && wxWindow::FindFocus() != lowSnr; ++i)
        PumpEvents();
    EXPECT_EQ(wxWindow::FindFocus(), lowSnr);

    // Mended, the page may be left; the wave page is the active one and shows the offset
    // the current page handed on.
    lowSnr->ChangeValue("4");
    Edit(PSH_PAGE_CURRENT, CProcCurrentPpg::IDC_COMPASS_OFFSET)->SetValue("-20");
    EXPECT_TRUE(AskPageChange(1));
    book->SetSelection(1);
    PumpEvents();
    EXPECT_EQ(book->GetSelection(), 1);
    EXPECT_EQ(m_model.GetActivePage(), m_model.m_pWavePage.get());
    EXPECT_EQ(Text(PSH_PAGE_WAVE, CProcWavePpg::IDC_COMPASS_OFFSET), "-20");

    // An end frequency typed above the limit and OK pressed at once: saved at the limit.
    Edit(PSH_PAGE_WAVE, CProcWavePpg::IDC_END_FREQ)->SetValue("4");
    PressButton(wxID_OK);
    EXPECT_DOUBLE_EQ(m_workspace.m_waveProcParam.m_EndFreq, 0.99);
    EXPECT_DOUBLE_EQ(m_workspace.m_profProcParam.m_LowSnrThreshold, 4.0);
    EXPECT_EQ(m_notices.texts.size(), 1u);
}

} // namespace
