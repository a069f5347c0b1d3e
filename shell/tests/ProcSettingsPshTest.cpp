// The settings sheet and its page models: load and save tables, the wave page's instrument
// rules, the sheet's captions, Apply, the offsets shared by the processing pages and the
// process hook.
#include "shell/ProcSettingsPsh.h"
#include "workspace/PelmiraGUIDoc.h"

#include <gtest/gtest.h>

namespace {

// Takes the place of an open document behind ISettingsDocument. The settings object is real and
// writable, while the rebuild and update calls are only recorded, so a test can tell an applied
// page from one that was dropped. The kind given at construction influences which pages the sheet
// offers and which it opens on.
class FakeSettingsDocument final : public ISettingsDocument {
public:
    explicit FakeSettingsDocument(Kind kind, std::string title = "run.skq") : m_kind(kind), m_title(std::move(title)) {}
    Kind GetSettingsKind() const override { return m_kind; }
    std::string GetSettingsTitle() const override { return m_title; }
    CViewSettings& GetViewSettings() override { return m_view; }
    void RebuildSeries(int arg) override { rebuilds.push_back(arg); }
    void UpdateAllViews() override { ++updates; }

    Kind m_kind;
    std::string m_title;
    CViewSettings m_view;
    std::vector<int> rebuilds;
    int updates = 0;
};

TEST(SettingsPages, SheetPagesTable)
{
    ASSERT_EQ(std::size(kSheetPages), 6u);
    EXPECT_EQ(kSheetPages[0].mask, 0x04);
    EXPECT_STREQ(kSheetPages[0].caption, "Current Data Quality Control");
    EXPECT_EQ(kSheetPages[1].dialogId, 163);
    EXPECT_STREQ(kSheetPages[5].caption, "Profile");
}

TEST(SettingsPages, CurrentBeamRadiosLoadAndSave)
{
    // One round trip through the page: LoadSettings turns the flag and mask into a radio index,
    // and SaveSettings turns the index back. In this table only masks 3, 5 and 6 with the flag set
    // get a radio of their own. {true, 7} loads as index 0 and is saved as {false, 0}, so such a
    // mask does not survive being shown and applied.
    struct Case {
        bool selection;
        int32_t mask;
        int index;            // loaded
        bool savedSelection;  // saved back from index
        int32_t savedMask;
    };
    const Case cases[] = {
        {false, 3, 0, false, 0}, {true, 3, 1, true, 3}, {true, 5, 2, true, 5},
        {true, 6, 3, true, 6},   {true, 7, 0, false, 0}, {true, 0, 0, false, 0},
    };
    for (const Case& c : cases) {
        CProfProcParam p;
        p.m_BeamSelection = c.selection;
        p.m_BeamMask = c.mask;
        CProcCurrentPpg page(nullptr, &p);
        page.LoadSettings();
        EXPECT_EQ(page.m_beams, c.index) << c.mask;
        page.SaveSettings();
        EXPECT_EQ(p.m_BeamSelection, c.savedSelection) << c.mask;
        EXPECT_EQ(p.m_BeamMask, c.savedMask) << c.mask;
    }
    // The hidden "reject beam 4" radio clears the selection.
    CProfProcParam p;
    CProcCurrentPpg page(nullptr, &p);
    page.m_beams = 4;
    page.SaveSettings();
    EXPECT_FALSE(p.m_BeamSelection);
    EXPECT_EQ(p.m_BeamMask, 0);
}

TEST(SettingsPages, CurrentPercentAndWholeNumbers)
{
    // Two lossy conversions. The percentage shown comes from the first sidelobe factor, 0.15 to
    // 15, and the save writes it divided by 100 into both factors, so the 0.5 of the second is
    // lost. The velocity is a whole number on the page: 3.9 loads as 3 and is saved as 3.0
    // although nobody edited it.
    CProfProcParam p;
    p.m_SidelobeFactor1 = 0.15;
    p.m_SidelobeFactor2 = 0.5;
    p.m_VelocityVariation = 3.9;
    CProcCurrentPpg page(nullptr, &p);
    page.LoadSettings();
    EXPECT_DOUBLE_EQ(page.m_sidelobePercent, 15.0);
    EXPECT_EQ(page.m_velocity, 3); // truncated
    page.m_sidelobePercent = 20;
    page.SaveSettings();
    EXPECT_DOUBLE_EQ(p.m_SidelobeFactor1, 0.2);
    EXPECT_DOUBLE_EQ(p.m_SidelobeFactor2, 0.2);
    EXPECT_DOUBLE_EQ(p.m_VelocityVariation, 3.0);
}

TEST(SettingsPages, MinusAloneInAnOffsetRaisesNothing)
{
    // A minus sign is the first keystroke of a negative offset. The handler returns false for it
    // and leaves the page unmodified; the next text, "-1", is a number, so it returns true and
    // marks the page.
    CProfProcParam p;
    CProcCurrentPpg current(nullptr, &p);
    EXPECT_FALSE(current.OnEditChanged(CProcCurrentPpg::IDC_COMPASS_OFFSET, "-"));
    EXPECT_FALSE(current.IsModified());
    EXPECT_TRUE(current.OnEditChanged(CProcCurrentPpg::IDC_COMPASS_OFFSET, "-1"));
    EXPECT_TRUE(current.IsModified());

    CWaveProcParam w;
    CProcWavePpg wave(nullptr, &w);
    for (int id : {CProcWavePpg::IDC_PRESSURE_OFFSET, CProcWavePpg::IDC_START_FREQ, CProcWavePpg::IDC_MOUNTING_HEIGHT})
        EXPECT_FALSE(wave.OnEditChange(id, " - ")) << id;
    EXPECT_FALSE(wave.IsModified());
    double v = 0;
    EXPECT_FALSE(ParseDoubleField("-", v));
    EXPECT_TRUE(ParseDoubleField("-2.5", v));
    EXPECT_DOUBLE_EQ(v, -2.5);
}

TEST(SettingsPages, TextOnItsWayToANumberIsUnfinished)
{
    // Unfinished means that more typing can still make it a number. False therefore covers two
    // different things, text that is already complete such as "12" and text that is beyond repair
    // such as "abc"; the parse functions tell those apart.
    struct Case {
        const char* text;
        bool number, whole; // unfinished as a number, as a whole number
    };
    // "1e" needs one more digit to become a number, while "-e" and ".e" have no digit before the
    // exponent and "1.2.3e" has two points. As whole numbers only empty or blank text and a lone
    // sign can still be completed, so "." and "1e" are false in the second column.
    const Case cases[] = {
        {"", true, true},       {"  ", true, true},      {"-", true, true},       {"+", true, true},
        {".", true, false},     {"-.", true, false},     {"1e", true, false},     {"2.5E-", true, false},
        {".5e+", true, false},  {"abc", false, false},   {"e", false, false},     {"-e", false, false},
        {"1e5", false, false},  {"1x", false, false},    {"--", false, false},    {"1e--", false, false},
        {".e", false, false},   {"1.2.3e", false, false}, {"12", false, false},   {"-3", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnfinishedNumber(c.text, false), c.number) << '"' << c.text << '"';
        EXPECT_EQ(IsUnfinishedNumber(c.text, true), c.whole) << '"' << c.text << '"';
    }
}

TEST(SettingsPages, NumberFieldsRefuseWhatIsNoFiniteNumber)
{
    // The 7 is a marker: a refused text must leave the output variable as it was.
    double d = 7;
    // "nan", "inf" and "0x10" are texts the C library's strtod accepts, and "1e999" overflows a
    // double, so a successful conversion alone would not be enough to accept a field.
    for (const char* bad : {"", "abc", "nan", "inf", "1e999", "0x10", "1,5", "--1"})
        EXPECT_FALSE(ParseDoubleField(bad, d)) << bad;
    EXPECT_DOUBLE_EQ(d, 7);
    EXPECT_TRUE(ParseDoubleField(" 0.25 ", d));
    EXPECT_DOUBLE_EQ(d, 0.25);
    int i = 0;
    for (const char* bad : {"", "1.5", "abc", "99999999999"})
        EXPECT_FALSE(ParseIntField(bad, i)) << bad;
    EXPECT_TRUE(ParseIntField("-12", i));
    EXPECT_EQ(i, -12);
}

TEST(SettingsPages, WaveSmoothingAndSpectrumTables)
{
    // The slider position agrees with the cross count in each case; 65 with an auto count of 0
    // shows that the auto count alone does not decide it. The save writes 8 << position into both
    // counts: position 2 gives 32, position 4 gives 128. Counts off the scale move, as 65 goes up
    // to 128 and 256 comes down to it.
    struct Case {
        int32_t cross, autoCount;
        int position;
        int32_t saved;
    };
    const Case cases[] = {{8, 16, 1, 16}, {32, 17, 2, 32}, {64, 33, 3, 64}, {65, 0, 4, 128}, {256, 256, 4, 128}};
    for (const Case& c : cases) {
        CWaveProcParam w;
        w.m_CrossSmoothing = c.cross;
        w.m_AutoSmoothing = c.autoCount;
        CProcWavePpg page(nullptr, &w);
        page.LoadSettings();
        EXPECT_EQ(page.m_smoothing, c.position) << c.cross;
        page.SaveSettings();
        EXPECT_EQ(w.m_CrossSmoothing, c.saved);
        EXPECT_EQ(w.m_AutoSmoothing, c.saved);
    }
    // Spectrum radios give types 0, 1, 3, 2; methods index + 1; beams the mask bits.
    const int32_t types[] = {0, 1, 3, 2};
    for (int index = 0; index < 4; ++index) {
        CWaveProcParam w;
        CProcWavePpg page(nullptr, &w);
        page.m_spectrum = index;
        page.m_method = index;
        // Entry n of the beam array is bit n of the mask: entries 0 and 2 give 1 + 4 = 5, and
        // entry 3 adds 8 for 0xD.
        page.m_beam = {TRUE, FALSE, TRUE, index == 3 ? TRUE : FALSE, FALSE};
        page.SaveSettings();
        EXPECT_EQ(w.m_SpectrumType, types[index]);
        EXPECT_EQ(w.m_Method, index + 1);
        EXPECT_EQ(w.m_BeamMask, index == 3 ? 0xD : 0x5);
        CProcWavePpg back(nullptr, &w);
        back.LoadSettings();
        EXPECT_EQ(back.m_spectrum, index);
    }
}

TEST(SettingsPages, WaveAstEndFrequency)
{
    // With the AST option and an end frequency less than one step below the limit, the AST end is
    // twice the end plus a step: 0.99 gives 1.98 + 0.01 = 1.99 and 0.986 gives 1.982. At 0.98, a
    // full step below, or without the option, it is simply the end frequency.
    struct Case {
        bool ast;
        double end;
        double astEnd;
    };
    // Frequency limit 0.99 (Nyquist 1 Hz), step 0.01.
    const Case cases[] = {{true, 0.99, 1.99}, {true, 0.986, 1.982}, {true, 0.98, 0.98}, {false, 0.99, 0.99}};
    for (const Case& c : cases) {
        CWaveProcParam w;
        CProcWavePpg page(nullptr, &w);
        page.m_frequencyLimit = 0.99;
        page.m_hasAstOption = c.ast;
        page.m_startFreq = 0.05;
        page.m_freqStep = 0.01;
        page.m_endFreq = c.end;
        page.SaveSettings();
        EXPECT_DOUBLE_EQ(w.m_AstStartFreq, 0.05);
        EXPECT_NEAR(w.m_AstEndFreq, c.astEnd, 1e-12) << c.end;
        EXPECT_DOUBLE_EQ(w.m_EndFreq, c.end);
    }
}

TEST(SettingsPages, WaveInstrumentRules)
{
    CWaveProcParam w;
    // A current meter: PUV with the pressure spectrum only, beams 1 to 3 fixed.
    CProcWavePpg meter(nullptr, &w);
    // The method, spectrum and beam set below are not allowed for kind 0, so the expected values
    // have to come from the rules in UpdateControls.
    meter.m_instrumentKind = 0;
    meter.m_method = CProcWavePpg::METHOD_MLMST;
    meter.m_spectrum = CProcWavePpg::SPECTRUM_OPTIMIZED;
    meter.m_beam = {FALSE, TRUE, TRUE, TRUE, TRUE};
    meter.UpdateControls();
    EXPECT_EQ(meter.m_method, CProcWavePpg::METHOD_PUV);
    EXPECT_EQ(meter.m_spectrum, CProcWavePpg::SPECTRUM_PRESSURE);
    EXPECT_EQ(meter.m_methodEnabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(meter.m_spectrumEnabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(meter.m_beam, (std::array<BOOL, 5>{TRUE, TRUE, TRUE, FALSE, FALSE}));
    EXPECT_EQ(meter.m_beamEnabled, (std::array<bool, 5>{false, false, false, false, false}));

    // A wave profiler with the AST option: SUV turns a pressure spectrum into AST, Beam4 on.
    CProcWavePpg ast(nullptr, &w);
    ast.m_instrumentKind = 3;
    ast.m_hasAstOption = true;
    ast.m_method = CProcWavePpg::METHOD_SUV;
    ast.m_spectrum = CProcWavePpg::SPECTRUM_PRESSURE;
    ast.m_beam = {TRUE, TRUE, TRUE, FALSE, FALSE};
    // The click handler applies the rules itself; the checks below need no separate UpdateControls
    // call.
    ast.OnRadioClicked();
    EXPECT_EQ(ast.m_spectrum, CProcWavePpg::SPECTRUM_AST);
    EXPECT_TRUE(ast.m_beam[3]);
    EXPECT_FALSE(ast.m_beamEnabled[3]);
    EXPECT_EQ(ast.m_methodEnabled, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(ast.m_spectrumEnabled, (std::array<bool, 4>{false, false, true, true}));
    // Any other method there becomes MLMST with every spectrum and Beam4 free.
    ast.m_method = CProcWavePpg::METHOD_PUV;
    ast.UpdateControls();
    EXPECT_EQ(ast.m_method, CProcWavePpg::METHOD_MLMST);
    EXPECT_EQ(ast.m_spectrumEnabled, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(ast.m_beamEnabled[3]);

    // A wave profiler without it: MLM, the pressure spectrum enabled, AST becomes optimized.
    CProcWavePpg plain(nullptr, &w);
    plain.m_instrumentKind = 3;
    plain.m_spectrum = CProcWavePpg::SPECTRUM_AST;
    plain.UpdateControls();
    EXPECT_EQ(plain.m_method, CProcWavePpg::METHOD_MLM);
    EXPECT_EQ(plain.m_spectrum, CProcWavePpg::SPECTRUM_OPTIMIZED);
    EXPECT_EQ(plain.m_spectrumEnabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_FALSE(plain.m_beam5Shown);
    EXPECT_FALSE(plain.m_astDetectionShown);
    EXPECT_FALSE(plain.m_minDepthShown);
}

TEST(SettingsPages, UncheckingABeamChecksTheOtherThree)
{
    // Starts with Beam1 off and then takes Beam2 off too. The handler keeps the last click and
    // turns Beam1 back on, so exactly one of the four is off afterwards. Kind 3 with the AST
    // option and MLMST is a combination in which the fourth box is free to change.
    CWaveProcParam w;
    CProcWavePpg page(nullptr, &w);
    page.m_instrumentKind = 3;
    page.m_hasAstOption = true;
    page.m_method = CProcWavePpg::METHOD_MLMST;
    page.m_beam = {FALSE, TRUE, TRUE, TRUE, FALSE};
    page.m_beam[1] = FALSE; // Beam2 unchecked while Beam1 is off
    page.OnBeamClicked(1);
    EXPECT_EQ(page.m_beam, (std::array<BOOL, 5>{TRUE, FALSE, TRUE, TRUE, FALSE}));
    EXPECT_TRUE(page.IsModified());
}

TEST(SettingsPages, FrequencyRangeRules)
{
    // Each row gives the three fields before and after UpdateControls. The order of the rules
    // shows in the second row: the end 0.3 is not above the start 0.4, so the range is reset to
    // 0.02 to 0.49, and only then is 0.49 cut to the limit 0.25. Applying the limit first would
    // leave 0.49 above it.
    struct Case {
        double start, step, end, limit;
        double wantStart, wantStep, wantEnd;
    };
    const Case cases[] = {
        {0.4, 0.01, 0.3, 0.5, 0.02, 0.01, 0.49},   // end not above start
        {0.4, 0.01, 0.3, 0.25, 0.02, 0.01, 0.25},  // then the limit
        {0.4, 0.01, 0.4, 0.5, 0.02, 0.01, 0.49},   // equal is not above
        {0.001, 0.001, 0.3, 0.5, 0.02, 0.005, 0.3}, // raised to the minimums
        {0.1, 0.6, 0.9, 0.5, 0.1, 0.5, 0.5},        // lowered to the limit
    };
    for (const Case& c : cases) {
        CWaveProcParam w;
        CProcWavePpg page(nullptr, &w);
        page.m_startFreq = c.start;
        page.m_freqStep = c.step;
        page.m_endFreq = c.end;
        page.m_frequencyLimit = c.limit;
        page.UpdateControls();
        EXPECT_DOUBLE_EQ(page.m_startFreq, c.wantStart) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(page.m_freqStep, c.wantStep) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(page.m_endFreq, c.wantEnd) << c.start << " " << c.end;
    }
}

TEST(SettingsPages, PlaybackRange)
{
    CViewSettings v;
    CProcPlaybackPpg page(nullptr, &v);
    std::string message;
    page.m_rate = 32768;
    page.m_interval = 0;
    EXPECT_TRUE(page.Validate(message));
    page.m_rate = 32769;
    EXPECT_FALSE(page.Validate(message));
    EXPECT_EQ(message, "Please enter an integer between 0 and 32768.");
    // The rate goes back into range so that the negative interval alone can cause the failure.
    page.m_rate = 5;
    page.m_interval = -1;
    EXPECT_FALSE(page.Validate(message));
}

// A sheet over a workspace that tests can replace, as New and Open do.
struct SheetFixture {
    // The callback reads the workspace member each time the sheet asks, so a test replaces the
    // workspace by assigning a pointer. The order of the members matters: first and workspace are
    // initialised before the sheet and destroyed after it. The callback holds this, so a copied or
    // moved fixture would still look at the old one.
    explicit SheetFixture(int mask) : sheet(mask, [this] { return workspace; }) {}
    CPelmiraGUIDoc first;
    CPelmiraGUIDoc* workspace = &first;
    CProcSettingsPsh sheet;
};

TEST(ProcSettingsPsh, CaptionsAndPages)
{
    // The kind of the document picks the page the processing sheet opens on, the current page for
    // a profile and the wave page for a wave document. The same sheet follows when it is given
    // another document.
    FakeSettingsDocument profile(ISettingsDocument::kProfileDocument, "t");
    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    view.sheet.SetDocument(&profile, PSH_PAGE_AVERAGING | PSH_PAGE_MOUNTING);
    EXPECT_EQ(view.sheet.GetTitle(), "View settings - [t]");
    EXPECT_EQ(view.sheet.GetApplyText(), "");
    ASSERT_EQ(view.sheet.GetPages().size(), 2u);
    EXPECT_EQ(view.sheet.GetActivePage(), view.sheet.GetPages()[0]);

    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask);
    EXPECT_EQ(proc.sheet.GetTitle(), "Processing settings - [t]");
    EXPECT_EQ(proc.sheet.GetApplyText(), "Process");
    EXPECT_EQ(proc.sheet.GetActivePage(), proc.sheet.m_pCurrentPage.get());
    FakeSettingsDocument wave(ISettingsDocument::kWaveDocument, "w");
    proc.sheet.SetDocument(&wave, CProcSettingsPsh::kProcessingSheetMask);
    EXPECT_EQ(proc.sheet.GetActivePage(), proc.sheet.m_pWavePage.get());
    // A wave document gets no averaging page.
    view.sheet.SetDocument(&wave, PSH_PAGE_AVERAGING | PSH_PAGE_PLAYBACK);
    ASSERT_EQ(view.sheet.GetPages().size(), 1u);
    EXPECT_EQ(view.sheet.GetPages()[0], view.sheet.m_pPlaybackPage.get());
    // A null document changes nothing.
    view.sheet.SetDocument(nullptr, PSH_PAGE_AVERAGING);
    EXPECT_EQ(view.sheet.GetTitle(), "View settings - [w]");
}

TEST(ProcSettingsPsh, ProcessHookRunsOnceOnlyOnProcessWithAProcessingPage)
{
    FakeSettingsDocument profile(ISettingsDocument::kProfileDocument);
    // One counter serves both sheets, so the final 1 also shows that the view sheet left its hook
    // alone.
    int runs = 0;
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.SetProcessHook([&runs] { ++runs; });
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.OnOK();
    EXPECT_EQ(runs, 0);
    proc.sheet.OnApplyNow();
    EXPECT_EQ(runs, 1);

    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    view.sheet.SetProcessHook([&runs] { ++runs; });
    view.sheet.SetDocument(&profile, CProcSettingsPsh::kViewSheetMask);
    view.sheet.OnApplyNow();
    EXPECT_EQ(runs, 1);
    // The whole vector is compared: exactly one rebuild, with argument 0. The two applies on the
    // processing sheet, which held the same document, added none.
    EXPECT_EQ(profile.rebuilds, std::vector<int>{0}); // the view sheet applied its settings
}

// Process stays enabled once it has started a run, however the run went, until an apply
// without processing or a new workspace; an apply that processes nothing waits for an edit.
TEST(ProcSettingsPsh, ProcessIsEnabledAgainOnceItsRunHasEnded)
{
    FakeSettingsDocument profile(ISettingsDocument::kProfileDocument);
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    // Starts as true so that the later check for false also fails when the hook is never called.
    bool enabledDuringTheRun = true;
    proc.sheet.SetProcessHook([&] { enabledDuringTheRun = proc.sheet.IsApplyEnabled(); });
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask);
    EXPECT_FALSE(proc.sheet.IsApplyEnabled());
    proc.sheet.m_pCurrentPage->SetModified();
    EXPECT_TRUE(proc.sheet.IsApplyEnabled());
    proc.sheet.OnApplyNow();
    EXPECT_FALSE(enabledDuringTheRun);
    // Modified and enabled are two states: the run leaves no edits pending, yet the button stays
    // on and the settings can be processed again without an edit.
    EXPECT_FALSE(proc.sheet.IsModified());
    EXPECT_TRUE(proc.sheet.IsApplyEnabled());
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask); // the run's new window
    EXPECT_TRUE(proc.sheet.IsApplyEnabled());
    proc.sheet.OnOK();
    EXPECT_FALSE(proc.sheet.IsApplyEnabled());
    proc.sheet.OnApplyNow(); // without an edit too
    EXPECT_TRUE(proc.sheet.IsApplyEnabled());
    proc.sheet.ReloadWorkspaceSettings();
    EXPECT_FALSE(proc.sheet.IsApplyEnabled());

    // The view sheet's apply processes nothing.
    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    // A hook is set although it does nothing, so that the lack of a processing page is what keeps
    // the button off, not the lack of a hook.
    view.sheet.SetProcessHook([] {});
    view.sheet.SetDocument(&profile, CProcSettingsPsh::kViewSheetMask);
    view.sheet.m_pAvgPage->SetModified();
    view.sheet.OnApplyNow();
    EXPECT_FALSE(view.sheet.IsApplyEnabled());
}

TEST(ProcSettingsPsh, ModifiedUntilAppliedOrANewWorkspace)
{
    FakeSettingsDocument profile(ISettingsDocument::kProfileDocument);
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask);
    EXPECT_FALSE(proc.sheet.IsModified());
    // Releasing a slider counts as an edit, and one modified page is enough to make the sheet
    // modified, even a page other than the active one.
    proc.sheet.m_pWavePage->OnSliderReleased();
    EXPECT_TRUE(proc.sheet.IsModified());
    proc.sheet.OnOK();
    EXPECT_FALSE(proc.sheet.IsModified());
    proc.sheet.m_pCurrentPage->SetModified();
    proc.sheet.OnApplyNow();
    EXPECT_FALSE(proc.sheet.IsModified());
    // New or Open: the pages show the other workspace, the edits are gone.
    proc.sheet.m_pCurrentPage->SetModified();
    proc.sheet.m_pWavePage->OnRadioClicked();
    proc.sheet.ReloadWorkspaceSettings();
    EXPECT_FALSE(proc.sheet.IsModified());

    // A view page whose document closed: nowhere to write, nothing pending.
    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    view.sheet.SetDocument(&profile, CProcSettingsPsh::kViewSheetMask);
    view.sheet.m_pAvgPage->SetModified();
    // The sheet hears of the close before OnOK. The averaging page then has no settings to write
    // to, and its pending edit is dropped instead of keeping the sheet modified.
    view.sheet.DocumentClosed(&profile);
    view.sheet.OnOK();
    EXPECT_FALSE(view.sheet.IsModified());
}

TEST(ProcSettingsPsh, ApplyWritesIntoTheWorkspaceOfTheMomentAndTheOpenDocument)
{
    FakeSettingsDocument profile(ISettingsDocument::kProfileDocument);
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.first.m_profProcParam.m_LowSnrThreshold = 7.0;
    proc.sheet.SetDocument(&profile, CProcSettingsPsh::kProcessingSheetMask);
    EXPECT_DOUBLE_EQ(proc.sheet.m_pCurrentPage->m_lowSnr, 7.0);
    proc.sheet.m_pCurrentPage->m_lowSnr = 9.5;
    proc.sheet.m_pCurrentPage->m_compassOffset = -4.0;
    // New Workspace replaced the document the sheet was filled from.
    CPelmiraGUIDoc second;
    proc.workspace = &second;
    // OnOK asks the callback for the workspace again instead of using the one the pages were
    // filled from. The 9.5 and the -4.0 therefore go into second, and first keeps its 7.0.
    proc.sheet.OnOK();
    EXPECT_DOUBLE_EQ(second.m_profProcParam.m_LowSnrThreshold, 9.5);
    EXPECT_DOUBLE_EQ(second.m_waveProcParam.m_DirectionOffset, -4.0); // shared offset
    EXPECT_DOUBLE_EQ(proc.first.m_profProcParam.m_LowSnrThreshold, 7.0);
    // No workspace at all: nothing is written, nothing breaks.
    proc.workspace = nullptr;
    proc.sheet.OnOK();

    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    profile.m_view.m_Samples = 3;
    view.sheet.SetDocument(&profile, PSH_PAGE_AVERAGING | PSH_PAGE_PLAYBACK);
    view.sheet.m_pAvgPage->m_samples = 12;
    view.sheet.m_pPlaybackPage->m_rate = 100;
    view.sheet.OnOK();
    EXPECT_EQ(profile.m_view.m_Samples, 12);
    EXPECT_EQ(profile.m_view.m_PlaybackRate, 100);
    // Two pages were changed, but the views are updated once for the whole apply.
    EXPECT_EQ(profile.updates, 1);
}

TEST(ProcSettingsPsh, ApplyAfterTheDocumentClosedWritesNothing)
{
    // Held by pointer so that the test can destroy the document while the sheet lives on.
    // DocumentClosed must come before the reset: it makes the sheet forget the document, which
    // OnOK would otherwise reach through a dangling pointer.
    auto profile = std::make_unique<FakeSettingsDocument>(ISettingsDocument::kProfileDocument);
    SheetFixture view(CProcSettingsPsh::kViewSheetMask);
    view.sheet.SetDocument(profile.get(), CProcSettingsPsh::kViewSheetMask);
    view.sheet.m_pAvgPage->m_samples = 12;
    view.sheet.DocumentClosed(profile.get());
    profile.reset(); // gone: any write would be a use after free under the sanitizers
    view.sheet.OnOK();
    EXPECT_EQ(view.sheet.GetDocument(), nullptr);
}

TEST(ProcSettingsPsh, OtherDocumentsGetNoViewSettings)
{
    // The analog page is edited, but the kind of the document keeps the apply from touching its
    // settings: no rebuild is asked for and the scale stays at 1.0.
    FakeSettingsDocument page(ISettingsDocument::kOtherDocument);
    page.m_view.m_Samples = 4;
    SheetFixture view(CProcSettingsPsh::kViewSheetMask | PSH_PAGE_ANALOG_IN);
    view.sheet.SetDocument(&page, PSH_PAGE_ANALOG_IN);
    view.sheet.m_pAnalogInPage->m_scale1 = 2.0;
    view.sheet.OnOK();
    EXPECT_EQ(page.rebuilds.size(), 0u);
    EXPECT_DOUBLE_EQ(page.m_view.m_AnalogScale1, 1.0);
}

TEST(ProcSettingsPsh, WavePageLimitFromTheRawFileConfiguration)
{
    FakeSettingsDocument wave(ISettingsDocument::kWaveDocument);
    // The first four limits lie 0.01 below 1, 0.375, 0.5 and 2 Hz. With the first flag set the
    // sampling code counts: 4 gives 4 / 2 - 0.01 = 1.99, and 0 would give -0.01, so the default
    // 0.5 is used instead.
    struct Case {
        int32_t xb3rp, samplingCode, waveKind;
        double limit;
    };
    const Case cases[] = {
        {0, 0, 1, 0.99},  // 1 Hz sampling
        {0, 0, 2, 0.365}, // 0.375 Hz
        {0, 0, 0, 0.49},
        {1, 4, 0, 1.99},  // rate code 4 Hz
        {1, 0, 0, 0.5},   // no rate: the default limit, never a negative one
    };
    for (const Case& c : cases) {
        SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
        proc.first.m_rawFileInfo.m_Config.m_IsXb3rp = c.xb3rp;
        proc.first.m_rawFileInfo.m_Config.m_WaveSamplingCode = c.samplingCode;
        proc.first.m_rawFileInfo.m_Config.m_WaveDataKind = c.waveKind;
        proc.first.m_waveProcParam.m_StartFreq = 0.05;
        // Above every limit in the table, so the end frequency must come down to the limit each
        // time; the start of 0.05 is below all of them and stays.
        proc.first.m_waveProcParam.m_EndFreq = 3.0;
        proc.sheet.SetDocument(&wave, CProcSettingsPsh::kProcessingSheetMask);
        EXPECT_NEAR(proc.sheet.m_pWavePage->m_frequencyLimit, c.limit, 1e-12) << c.samplingCode;
        EXPECT_NEAR(proc.sheet.m_pWavePage->m_endFreq, c.limit, 1e-12);
        EXPECT_DOUBLE_EQ(proc.sheet.m_pWavePage->m_startFreq, 0.05);
    }
}

// Whoever makes a page active, the window is told to show it, and the page left keeps its
// rules in what it saves: an end frequency above the instrument's limit is brought down.
TEST(ProcSettingsPsh, APageMadeActiveIsShownAndThePageLeftKeepsItsRules)
{
    FakeSettingsDocument wave(ISettingsDocument::kWaveDocument);
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.SetDocument(&wave, CProcSettingsPsh::kProcessingSheetMask);
    int shown = 0;
    proc.sheet.SetActivePageListener([&] { ++shown; });
    // Written straight into the member, so no rule has run on it yet; leaving the page has to
    // apply the limit before the value reaches the sheet's m_waveProcParam.
    proc.sheet.m_pWavePage->m_endFreq = 7.0;
    proc.sheet.SetActivePage(proc.sheet.m_pCurrentPage.get());
    EXPECT_EQ(proc.sheet.GetActivePage(), proc.sheet.m_pCurrentPage.get());
    EXPECT_DOUBLE_EQ(proc.sheet.m_waveProcParam.m_EndFreq, proc.sheet.m_pWavePage->m_frequencyLimit);
    proc.sheet.SetActivePage(proc.sheet.m_pCurrentPage.get()); // the same page: shown all the same
    // A null page is ignored: the listener ran for the two calls before it and not for this one.
    proc.sheet.SetActivePage(nullptr);
    EXPECT_EQ(shown, 2);
}

TEST(ProcSettingsPsh, OffsetsFollowTheActivePage)
{
    // Both processing pages have a compass offset field, but the settings share the value, so the
    // active page's wins. The wave page is active here: its 33.0 goes to the profile compass
    // offset and to the wave direction offset, whatever the current page still holds.
    FakeSettingsDocument wave(ISettingsDocument::kWaveDocument);
    SheetFixture proc(CProcSettingsPsh::kProcessingSheetMask);
    proc.sheet.SetDocument(&wave, CProcSettingsPsh::kProcessingSheetMask);
    ASSERT_EQ(proc.sheet.GetActivePage(), proc.sheet.m_pWavePage.get());
    proc.sheet.m_pWavePage->m_compassOffset = 33.0;
    proc.sheet.m_pWavePage->m_pressureOffset = 0.25;
    proc.sheet.OnOK();
    EXPECT_DOUBLE_EQ(proc.first.m_profProcParam.m_CompassOffset, 33.0);
    EXPECT_DOUBLE_EQ(proc.first.m_profProcParam.m_PressureOffset, 0.25);
    EXPECT_DOUBLE_EQ(proc.first.m_waveProcParam.m_DirectionOffset, 33.0);
}

} // namespace
