// The two settings sheets in the running shell: hidden after start-up, and a reopened
// workspace's processing settings in the processing sheet's controls.
#include "ShellGuiFixture.h"

#include "PelmiraGUIDoc.h"
#include "ProcSettingsPsh.h"
#include "WxProcSettingsPsh.h"
#include "WxWorkspace.h"

#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <dlfcn.h>
#include <filesystem>
#include <tuple>

namespace {

class FakeProfileDocument final : public ISettingsDocument {
public:
    Kind GetSettingsKind() const override { return kProfileDocument; }
    std::string GetSettingsTitle() const override { return "run.skq"; }
    CViewSettings& GetViewSettings() override { return view; }
    void RebuildSeries(int) override { ++rebuilds; }
    void UpdateAllViews() override {}
    CViewSettings view;
    int rebuilds = 0;
};

class FakeWaveDocument final : public ISettingsDocument {
public:
    Kind GetSettingsKind() const override { return kWaveDocument; }
    std::string GetSettingsTitle() const override { return "SEA:wave"; }
    CViewSettings& GetViewSettings() override { return view; }
    void RebuildSeries(int) override {}
    void UpdateAllViews() override {}
    CViewSettings view;
};

std::string TextOf(wxWindow* page, int id)
{
    auto* t = wxDynamicCast(page->FindWindow(id), wxTextCtrl);
    return t ? t->GetValue().utf8_string() : std::string("<none>");
}

TEST_F(ShellGuiTest, BothSheetsExistHiddenAndShowAReopenedWorkspacesSettings)
{
    ASSERT_TRUE(Start());
    CProcSettingsPshWx* proc = m_shell->ProcessingSheet();
    CProcSettingsPshWx* view = m_shell->ViewSheet();
    ASSERT_NE(proc, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(proc->IsShown());
    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(theApp.m_pProcSettingsSheet, &proc->Model());
    EXPECT_EQ(theApp.m_pViewSettingsSheet, &view->Model());
    ASSERT_EQ(proc->GetPageWindowCount(), 2u);
    EXPECT_EQ(proc->GetBookCtrl()->GetPageText(0).utf8_string(), "Current Data Quality Control");
    EXPECT_EQ(proc->GetBookCtrl()->GetPageText(1).utf8_string(), "Wave Parameters");
    ASSERT_EQ(view->GetPageWindowCount(), 1u);
    EXPECT_EQ(view->GetBookCtrl()->GetPageText(0).utf8_string(), "Averaging");

    // A workspace with its own settings, saved and reopened.
    const std::filesystem::path dir = testsupport::UniqueTempPath("-sheet");
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "ws.qpw").string();
    CPelmiraGUIDoc* doc = theApp.m_pWorkspaceDoc;
    doc->m_profProcParam.m_LowSnrThreshold = 13.5;
    doc->m_profProcParam.m_CompassOffset = -7.25;
    doc->m_profProcParam.m_BeamSelection = true;
    doc->m_profProcParam.m_BeamMask = 5;
    doc->m_waveProcParam.m_StartFreq = 0.05;
    doc->m_waveProcParam.m_EndFreq = 0.3;
    ASSERT_TRUE(doc->SaveWorkspaceFile(path));
    EXPECT_NE(theApp.OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(TextOf(proc->GetPageWindow(0), CProcCurrentPpg::IDC_LOW_SNR), "3") << "defaults of the new workspace";
    auto docs = m_shell->DocManager().GetDocumentsVector();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_NE(theApp.OpenDocumentFile(&path), nullptr);
    EXPECT_TRUE(m_notices.texts.empty());

    wxWindow* current = proc->GetPageWindow(0);
    wxWindow* wave = proc->GetPageWindow(1);
    EXPECT_EQ(TextOf(current, CProcCurrentPpg::IDC_LOW_SNR), "13.5");
    EXPECT_EQ(TextOf(current, CProcCurrentPpg::IDC_COMPASS_OFFSET), "-7.25");
    auto* beams13 = wxDynamicCast(current->FindWindow(CProcCurrentPpg::IDC_BEAMS_13), wxRadioButton);
    ASSERT_NE(beams13, nullptr);
    EXPECT_TRUE(beams13->GetValue());
    EXPECT_EQ(TextOf(wave, CProcWavePpg::IDC_START_FREQ), "0.05");
    EXPECT_EQ(TextOf(wave, CProcWavePpg::IDC_END_FREQ), "0.3");
    EXPECT_FALSE(wave->FindWindow(CProcWavePpg::IDC_BEAM5)->IsShown());

    // A document's view settings through the view sheet, with its caption; Apply writes them.
    FakeProfileDocument profile;
    profile.view.m_Samples = 6;
    view->Model().SetDocument(&profile, CProcSettingsPsh::kViewSheetMask);
    EXPECT_EQ(view->GetTitle().utf8_string(), "View settings - [run.skq]");
    EXPECT_EQ(TextOf(view->GetPageWindow(0), CProcAvgPpg::IDC_SAMPLES), "6");
    wxDynamicCast(view->GetPageWindow(0)->FindWindow(CProcAvgPpg::IDC_SAMPLES), wxTextCtrl)->SetValue("9");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    view->ProcessWindowEvent(ok);
    EXPECT_EQ(profile.view.m_Samples, 9);
    EXPECT_EQ(profile.rebuilds, 1);
    view->Model().DocumentClosed(&profile);

    // A field that does not read keeps the sheet open and writes nothing.
    proc->Show();
    auto* lowSnr = wxDynamicCast(current->FindWindow(CProcCurrentPpg::IDC_LOW_SNR), wxTextCtrl);
    lowSnr->ChangeValue("abc"); // no typing: only OK reads it
    proc->ProcessWindowEvent(ok);
    EXPECT_TRUE(proc->IsShown());
    ASSERT_EQ(m_notices.texts.size(), 1u);
    EXPECT_EQ(m_notices.texts[0], "Please enter a number.");
    EXPECT_DOUBLE_EQ(theApp.m_pWorkspaceDoc->m_profProcParam.m_LowSnrThreshold, 13.5);
    lowSnr->SetValue("11");
    proc->ProcessWindowEvent(ok);
    EXPECT_FALSE(proc->IsShown());
    EXPECT_DOUBLE_EQ(theApp.m_pWorkspaceDoc->m_profProcParam.m_LowSnrThreshold, 11.0);

    for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
        d->Modify(false);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(ShellGuiTest, TheViewSheetGrowsToTheLargerPagesOfAnotherDocument)
{
    ASSERT_TRUE(Start());
    CProcSettingsPshWx* view = m_shell->ViewSheet();
    ASSERT_NE(view, nullptr);
    // A wave window's three pages, then a current window's four, whose tabs are the widest.
    FakeWaveDocument wave;
    FakeProfileDocument profile;
    const std::tuple<ISettingsDocument*, int, size_t> documents[] = {
        {&wave, PSH_PAGE_ANALOG_IN | PSH_PAGE_PLAYBACK | PSH_PAGE_MOUNTING, 3},
        {&profile, PSH_PAGE_AVERAGING | PSH_PAGE_ANALOG_IN | PSH_PAGE_PLAYBACK | PSH_PAGE_MOUNTING, 4}};
    for (const auto& [document, pages, count] : documents) {
        view->Model().SetDocument(document, pages);
        ASSERT_EQ(view->GetPageWindowCount(), count);
        view->Show();
        PumpEvents();
        const wxSize need = view->GetSizer()->ComputeFittingClientSize(view);
        const wxSize have = view->GetClientSize();
        EXPECT_GE(have.x, need.x) << count;
        EXPECT_GE(have.y, need.y) << count;
        // Every tab in view: the strip never hides a page behind its arrows. The toolkit's
        // own layout says so, whatever the theme's fonts and padding: once the X server has
        // answered every request so far, its events are handled and the sizes negotiated,
        // each tab's label shows and lies inside the strip. The calls are looked up in the
        // toolkit the program loaded (the tests build without its headers).
        wxBookCtrlBase* book = view->GetBookCtrl();
        struct Box {
            int x, y, width, height;
        };
        using Widget = void*;
        const auto call = [](const char* name) {
            void* fn = dlsym(RTLD_DEFAULT, name);
            EXPECT_NE(fn, nullptr) << name;
            return fn;
        };
        const auto checkResize = reinterpret_cast<void (*)(Widget)>(call("gtk_container_check_resize"));
        const auto toplevel = reinterpret_cast<Widget (*)(Widget)>(call("gtk_widget_get_toplevel"));
        const auto nthPage = reinterpret_cast<Widget (*)(Widget, int)>(call("gtk_notebook_get_nth_page"));
        const auto tabLabel = reinterpret_cast<Widget (*)(Widget, Widget)>(call("gtk_notebook_get_tab_label"));
        const auto childVisible = reinterpret_cast<int (*)(Widget)>(call("gtk_widget_get_child_visible"));
        const auto mapped = reinterpret_cast<int (*)(Widget)>(call("gtk_widget_get_mapped"));
        const auto allocation = reinterpret_cast<void (*)(Widget, Box*)>(call("gtk_widget_get_allocation"));
        const auto display = reinterpret_cast<Widget (*)()>(call("gdk_display_get_default"));
        const auto sync = reinterpret_cast<void (*)(Widget)>(call("gdk_display_sync"));
        const auto pending = reinterpret_cast<int (*)()>(call("gtk_events_pending"));
        const auto iterate = reinterpret_cast<int (*)(int)>(call("gtk_main_iteration_do"));
        ASSERT_TRUE(checkResize && toplevel && nthPage && tabLabel && childVisible && mapped && allocation && display &&
                    sync && pending && iterate);
        const Widget strip = book->GetHandle();
        sync(display());
        while (pending())
            iterate(0);
        checkResize(toplevel(strip));
        Box stripBox{};
        allocation(strip, &stripBox);
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            const Widget label = tabLabel(strip, nthPage(strip, static_cast<int>(i)));
            ASSERT_NE(label, nullptr) << count << " " << i;
            Box tab{};
            allocation(label, &tab);
            EXPECT_TRUE(childVisible(label) && mapped(label)) << count << ": tab " << i << " hidden";
            EXPECT_GE(tab.x, stripBox.x) << count << " " << i;
            EXPECT_LE(tab.x + tab.width, stripBox.x + stripBox.width) << count << " " << i;
        }
        for (size_t i = 0; i < view->GetPageWindowCount(); ++i) {
            const wxSize page = view->GetPageWindow(i)->GetBestSize();
            const wxSize room = view->GetBookCtrl()->GetPage(i)->GetSize();
            EXPECT_GE(room.x, page.x) << count << " " << i;
            EXPECT_GE(room.y, page.y) << count << " " << i;
        }
        view->Hide();
        view->Model().DocumentClosed(document);
    }
}

} // namespace
