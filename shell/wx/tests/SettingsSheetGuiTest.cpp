// The two settings sheets in the running shell: hidden after start-up, a reopened
// workspace's processing settings in the processing sheet's controls, sized to their pages
// with each label beside its field, the messages of a run started from a sheet in front of
// it, the page shown following the data window made active with what is typed on it kept,
// and the toolbar checks of the data window behind an active sheet.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "charts/wx/ChartViewHost.h"
#include "records/FileInfo.h"
#include "shell/AppCommands.h"
#include "shell/ChildFrame.h"
#include "shell/OpenSegmentDlg.h"
#include "shell/ProcSettingsPsh.h"
#include "shell/wx/WxAppDialogs.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxProcSettingsPsh.h"
#include "shell/wx/WxWorkspace.h"
#include "workspace/PelmiraGUIDoc.h"

#include <wx/aui/auibar.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <glib.h>

#include <algorithm>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using childframe::DocClass;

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
    auto* t = dynamic_cast<wxTextCtrl*>(page->FindWindow(id));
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
    EXPECT_EQ(theApp.Services().ProcessingSheet().Get(), &proc->Model());
    EXPECT_EQ(theApp.Services().ViewSheet().Get(), &view->Model());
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
    auto* beams13 = dynamic_cast<wxRadioButton*>(current->FindWindow(CProcCurrentPpg::IDC_BEAMS_13));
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
    dynamic_cast<wxTextCtrl*>(view->GetPageWindow(0)->FindWindow(CProcAvgPpg::IDC_SAMPLES))->SetValue("9");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    view->ProcessWindowEvent(ok);
    EXPECT_EQ(profile.view.m_Samples, 9);
    EXPECT_EQ(profile.rebuilds, 1);
    view->Model().DocumentClosed(&profile);

    // A field that does not read keeps the sheet open and writes nothing.
    proc->Show();
    auto* lowSnr = dynamic_cast<wxTextCtrl*>(current->FindWindow(CProcCurrentPpg::IDC_LOW_SNR));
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

// The windows inside the window, depth first.
void Descendants(wxWindow* window, std::vector<wxWindow*>& out)
{
    for (wxWindow* child : window->GetChildren()) {
        out.push_back(child);
        Descendants(child, out);
    }
}

// Each lies across the other's middle: they stand on one row.
bool OnOneRow(const wxRect& a, const wxRect& b)
{
    const int middleA = a.y + a.height / 2, middleB = b.y + b.height / 2;
    return middleA >= b.y && middleA < b.GetBottom() + 1 && middleB >= a.y && middleB < a.GetBottom() + 1;
}

// The sheets as the data windows bind them: a profile window's four view pages, then a wave
// window's three smaller ones, and the processing pages bound to a wave window.
struct SheetCase {
    bool processing;
    bool profile;
    int pages;
};
constexpr SheetCase kSheetCases[] = {
    {false, true, kProfileViewPageMask}, {false, false, kWaveViewPageMask}, {true, false, kProcessingPageMask}};

// The sheets shown for the fake documents, which they forget at the end.
class SheetLayoutGuiTest : public ShellGuiTest {
protected:
    ~SheetLayoutGuiTest() override
    {
        if (!m_shell)
            return;
        for (CProcSettingsPshWx* sheet : {m_shell->ProcessingSheet(), m_shell->ViewSheet()})
            for (ISettingsDocument* document : {static_cast<ISettingsDocument*>(&m_profile), static_cast<ISettingsDocument*>(&m_wave)})
                sheet->Model().DocumentClosed(document);
    }
    // The sheet of the case, bound to its document and shown.
    CProcSettingsPshWx* ShowSheet(const SheetCase& c)
    {
        CProcSettingsPshWx* sheet = c.processing ? m_shell->ProcessingSheet() : m_shell->ViewSheet();
        sheet->Model().SetDocument(c.profile ? static_cast<ISettingsDocument*>(&m_profile) : &m_wave, c.pages);
        sheet->Show();
        WaitForRoom(sheet->GetBookCtrl()->GetCurrentPage());
        return sheet;
    }
    // The toolkit gives a page shown anew its room some events later.
    static void WaitForRoom(wxWindow* page)
    {
        for (int i = 0; i < 2000 && page->GetSize().y < page->GetBestSize().y; ++i) {
            PumpEvents();
            wxMilliSleep(5);
        }
        PumpEvents();
    }

    FakeProfileDocument m_profile;
    FakeWaveDocument m_wave;
};

TEST_F(SheetLayoutGuiTest, TheSheetsTakeTheHeightOfTheirTallestPage)
{
    ASSERT_TRUE(Start());
    for (const SheetCase& c : kSheetCases) {
        CProcSettingsPshWx* sheet = ShowSheet(c);
        const size_t count = sheet->GetPageWindowCount();
        int tallest = 0;
        for (size_t i = 0; i < count; ++i)
            tallest = std::max(tallest, sheet->GetPageWindow(i)->GetBestSize().y);
        // As large as its pages need, and no larger: every page's room is the tallest page's
        // height, with no band below it.
        EXPECT_EQ(sheet->GetClientSize(), sheet->GetSizer()->ComputeFittingClientSize(sheet)) << c.pages;
        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ(sheet->GetBookCtrl()->GetPage(i)->GetSize().y, tallest) << c.pages << " " << i;
        // The processing pages are of a height: neither leaves a third of the sheet empty.
        if (c.processing) {
            for (size_t i = 0; i < count; ++i)
                EXPECT_GE(3 * sheet->GetPageWindow(i)->GetBestSize().y, 2 * tallest) << i;
        }
        sheet->Hide();
    }
}

// The toolkit's warnings and criticals while it lives; the newest handler of a domain is the
// one the toolkit calls, so the program's own filter is passed over meanwhile.
class ToolkitComplaints {
public:
    ToolkitComplaints()
    {
        for (const char* domain : kDomains)
            m_handlers.push_back(g_log_set_handler(domain, kLevels, &ToolkitComplaints::Keep, this));
    }
    ~ToolkitComplaints()
    {
        for (size_t i = 0; i < m_handlers.size(); ++i)
            g_log_remove_handler(kDomains[i], m_handlers[i]);
    }
    ToolkitComplaints(const ToolkitComplaints&) = delete;
    ToolkitComplaints& operator=(const ToolkitComplaints&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    static constexpr const char* kDomains[] = {"Gtk", "Gdk"};
    static constexpr GLogLevelFlags kLevels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
    static void Keep(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<ToolkitComplaints*>(self)->m_texts.push_back(std::string(domain) + ": " + message);
    }
    std::vector<guint> m_handlers;
    std::vector<std::string> m_texts;
};

TEST_F(SheetLayoutGuiTest, EveryPageHasItsRoomBeforeTheSheetShowsAndShowingItLeavesTheToolkitNothingToComplainOf)
{
    ASSERT_TRUE(Start());
    for (const SheetCase& c : kSheetCases) {
        SCOPED_TRACE(c.pages);
        CProcSettingsPshWx* sheet = c.processing ? m_shell->ProcessingSheet() : m_shell->ViewSheet();
        sheet->Model().SetDocument(c.profile ? static_cast<ISettingsDocument*>(&m_profile) : &m_wave, c.pages);
        // Still hidden: no page is smaller than its controls need, so no group is either.
        ASSERT_FALSE(sheet->IsShown());
        for (size_t i = 0; i < sheet->GetPageWindowCount(); ++i) {
            wxWindow* page = sheet->GetBookCtrl()->GetPage(i);
            EXPECT_GE(page->GetSize().x, page->GetBestSize().x) << i;
            EXPECT_GE(page->GetSize().y, page->GetBestSize().y) << i;
            std::vector<wxWindow*> windows;
            Descendants(page, windows);
            for (wxWindow* w : windows)
                if (auto* group = dynamic_cast<wxStaticBox*>(w); group && group->IsShown()) {
                    EXPECT_GE(group->GetSize().y, group->GetBestSize().y) << group->GetLabel().utf8_string();
                }
        }
        ToolkitComplaints complaints;
        sheet->Show();
        WaitForRoom(sheet->GetBookCtrl()->GetCurrentPage());
        EXPECT_TRUE(complaints.Texts().empty()) << complaints.Texts().size() << " complaints, the first: "
                                                << (complaints.Texts().empty() ? "" : complaints.Texts()[0]);
        sheet->Hide();
        PumpEvents();
    }
}

TEST_F(SheetLayoutGuiTest, TheSettingsLabelsStandWholeBesideTheirFields)
{
    ASSERT_TRUE(Start());
    for (const SheetCase& c : kSheetCases) {
        CProcSettingsPshWx* sheet = ShowSheet(c);
        for (size_t i = 0; i < sheet->GetPageWindowCount(); ++i) {
            sheet->GetBookCtrl()->ChangeSelection(i);
            CSettingsPageWx* page = sheet->GetPageWindow(i);
            WaitForRoom(page);
            std::vector<wxWindow*> windows;
            Descendants(page, windows);
            const std::string where = sheet->GetBookCtrl()->GetPageText(i).utf8_string();
            for (wxWindow* w : windows) {
                // A label shows with its field only: a hidden field takes it along; a group
                // with nothing left to show goes too.
                if (auto* field = dynamic_cast<wxTextCtrl*>(w); field && page->FieldLabel(field->GetId())) {
                    EXPECT_EQ(page->FieldLabel(field->GetId())->IsShownOnScreen(), field->IsShownOnScreen())
                        << where << " " << field->GetId();
                }
                if (auto* group = dynamic_cast<wxStaticBox*>(w); group && group->IsShownOnScreen()) {
                    const wxWindowList& inside = group->GetChildren();
                    EXPECT_TRUE(std::any_of(inside.begin(), inside.end(), [](wxWindow* child) { return child->IsShownOnScreen(); }))
                        << where << ": " << group->GetLabel().utf8_string();
                }
                if (!w->IsShownOnScreen())
                    continue;
                // A text, a check or a radio shows its whole text on one line.
                if (dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxCheckBox*>(w) || dynamic_cast<wxRadioButton*>(w)) {
                    EXPECT_GE(w->GetSize().x, w->GetBestSize().x) << where << ": " << w->GetLabel().utf8_string();
                }
                // A field has its label beside it.
                if (auto* field = dynamic_cast<wxTextCtrl*>(w)) {
                    wxWindow* label = page->FieldLabel(field->GetId());
                    ASSERT_NE(label, nullptr) << where << " " << field->GetId();
                    EXPECT_TRUE(OnOneRow(label->GetScreenRect(), field->GetScreenRect()))
                        << where << ": " << label->GetLabel().utf8_string();
                }
            }
        }
        sheet->Hide();
    }

    // The averaging page reads as two sentences: each mode's radio, then its fields, each
    // followed by its unit, from left to right on the radio's row.
    CProcSettingsPshWx* view = ShowSheet(kSheetCases[0]);
    view->GetBookCtrl()->ChangeSelection(0);
    CSettingsPageWx* averaging = view->GetPageWindow(0);
    WaitForRoom(averaging);
    using A = CProcAvgPpg;
    const std::pair<int, std::vector<int>> sentences[] = {
        {A::IDC_AVERAGE_SAMPLES, {A::IDC_SAMPLES}}, {A::IDC_AVERAGE_SPAN, {A::IDC_HOURS, A::IDC_MINUTES, A::IDC_SECONDS}}};
    for (const auto& [radio, fields] : sentences) {
        std::vector<wxWindow*> row{averaging->FindWindow(radio)};
        for (int id : fields) {
            row.push_back(averaging->FindWindow(id));
            row.push_back(averaging->FieldLabel(id));
        }
        for (size_t k = 1; k < row.size(); ++k) {
            ASSERT_NE(row[k - 1], nullptr);
            ASSERT_NE(row[k], nullptr);
            const wxRect before = row[k - 1]->GetScreenRect(), after = row[k]->GetScreenRect();
            EXPECT_TRUE(OnOneRow(before, after)) << radio << " " << k;
            EXPECT_LE(before.GetRight(), after.x) << radio << " " << k;
        }
    }
    view->Hide();
}

class SheetWindowsGuiTest : public ShellGuiTest {
protected:
    ~SheetWindowsGuiTest() override
    {
        if (m_shell)
            for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
                d->Modify(false);
    }
    // The data window of the document class, made the active one.
    CChildFrameWx* ActiveFrame(DocClass docClass)
    {
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            if (auto* w = dynamic_cast<CDataWxDoc*>(d); w && childframe::DocClassOf(w->Data()) == docClass)
                if (auto* view = dynamic_cast<CDataWxView*>(w->GetFirstView()); view && view->Frame()) {
                    view->Frame()->Activate();
                    PumpEvents();
                    return view->Frame();
                }
        return nullptr;
    }
    // The window becomes the active top-level window, as a click into it makes it.
    static bool MakeActive(wxTopLevelWindow* window, wxWindow* clicked = nullptr)
    {
        window->Raise();
        (clicked ? clicked : window)->SetFocus();
        for (int i = 0; i < 2000 && !window->IsActive(); ++i) {
            PumpEvents();
            wxMilliSleep(5);
        }
        return window->IsActive();
    }
    // A wave profiler's raw file opened in its windows.
    bool OpenRawWave()
    {
        theApp.m_fileFirstTime = doctest::CAt(0);
        theApp.m_fileLastTime = doctest::CAt(3 * 3600);
        const bool loaded = theApp.LoadDataFile(m_folder.Write("WAVES.skq", datafiles::SwellWaveProfilerFile(3)));
        PumpEvents();
        return loaded;
    }
    static void Press(wxWindow* sheet, int id)
    {
        wxWindow* button = sheet->FindWindow(id);
        ASSERT_NE(button, nullptr);
        wxCommandEvent press(wxEVT_BUTTON, id);
        press.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(press);
    }

    datafiles::DataFolder m_folder;
};

TEST_F(SheetWindowsGuiTest, TheMessagesOfTheActiveSheetShowInFrontOfIt)
{
    m_messageBoxes = true;
    ASSERT_TRUE(Start());
    DialogParents dialogs;
    ASSERT_TRUE(OpenRawWave());
    // A folder where the processed file would go: the run fails with a message.
    std::filesystem::create_directories(m_folder.dir / "WAVES.skb" / "kept");
    CChildFrameWx* wave = ActiveFrame(childframe::DOC_RAW_WAVE);
    ASSERT_NE(wave, nullptr);
    // While the main window is the active one, a message shows over it.
    ASSERT_TRUE(MakeActive(Frame(), wave->MainHost()));
    theApp.Notices().Notice("over the main window", NOTICE_INFORMATION);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].parent, Frame());

    ASSERT_TRUE(wave->RouteCommand(ID_PROCESSING_SETTINGS));
    CProcSettingsPshWx* sheet = m_shell->ProcessingSheet();
    ASSERT_TRUE(sheet->IsShown());
    ASSERT_TRUE(MakeActive(sheet));
    auto* start = dynamic_cast<wxTextCtrl*>(sheet->GetPageWindow(1)->FindWindow(CProcWavePpg::IDC_START_FREQ));
    ASSERT_NE(start, nullptr);
    // "Process" runs the processing under the sheet's button: its message and a field's
    // refusal show in front of the sheet, not behind it over the main window; so do the
    // program's dialogs.
    start->SetValue("0.03");
    Press(sheet, CProcSettingsPsh::ID_APPLY_NOW);
    start->SetValue("x");
    COpenSegmentDlg segment(COleDateTime(2026, 3, 1, 0, 0, 0));
    WxAppDialogs().RunSegmentDialog(segment);
    ASSERT_EQ(dialogs.shown.size(), 4u);
    EXPECT_EQ(dialogs.shown[1].text.rfind("Processing stopped: ", 0), 0u) << dialogs.shown[1].text;
    EXPECT_EQ(dialogs.shown[2].text, "Please enter a number.");
    EXPECT_EQ(dialogs.shown[3].text, COpenSegmentDlg::kCaption);
    for (size_t i = 1; i < dialogs.shown.size(); ++i)
        EXPECT_EQ(dialogs.shown[i].parent, sheet) << dialogs.shown[i].text;
    start->SetValue("0.03");
}

// "Process" on the sheet runs the processing; when the run ends, failed (a folder where the
// processed file goes) or done, the button is enabled again for another run.
TEST_F(SheetWindowsGuiTest, ProcessIsEnabledAgainWhenItsRunEnds)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenRawWave());
    CChildFrameWx* wave = ActiveFrame(childframe::DOC_RAW_WAVE);
    ASSERT_NE(wave, nullptr);
    ASSERT_TRUE(wave->RouteCommand(ID_PROCESSING_SETTINGS));
    CProcSettingsPshWx* sheet = m_shell->ProcessingSheet();
    ASSERT_TRUE(sheet->IsShown());
    const std::filesystem::path processed = m_folder.dir / "WAVES.skb";
    struct Case {
        const char* what;
        bool fails;
        const char* start; // the start frequency typed before Process
    };
    for (const Case& c : {Case{"failed", true, "0.03"}, Case{"done", false, "0.04"}}) {
        SCOPED_TRACE(c.what);
        if (c.fails)
            std::filesystem::create_directories(processed / "kept");
        else
            std::filesystem::remove_all(processed);
        m_notices.texts.clear();
        auto* start = dynamic_cast<wxTextCtrl*>(sheet->GetPageWindow(1)->FindWindow(CProcWavePpg::IDC_START_FREQ));
        ASSERT_NE(start, nullptr);
        start->SetValue(c.start);
        ASSERT_TRUE(sheet->FindWindow(CProcSettingsPsh::ID_APPLY_NOW)->IsEnabled());
        Press(sheet, CProcSettingsPsh::ID_APPLY_NOW);
        PumpEvents();
        EXPECT_EQ(m_notices.texts.size(), c.fails ? 1u : 0u);
        EXPECT_EQ(std::filesystem::is_regular_file(processed), !c.fails);
        wxWindow* button = sheet->FindWindow(CProcSettingsPsh::ID_APPLY_NOW);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel().utf8_string(), "Process");
        EXPECT_TRUE(button->IsEnabled());
        EXPECT_TRUE(sheet->IsEnabled());
    }
}

// The page the sheet shows is the one a data window's activation asks for, and what the user
// types on it is what OK keeps and the next run uses: after a run, the raw wave window made
// active shows the wave page, whose compass offset reaches both pages and the processed file.
TEST_F(SheetWindowsGuiTest, TheOffsetTypedOnThePageShownIsKeptAndUsed)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenRawWave());
    ASSERT_TRUE(ActiveFrame(childframe::DOC_RAW_WAVE)->RouteCommand(ID_PROCESSING_SETTINGS));
    CProcSettingsPshWx* sheet = m_shell->ProcessingSheet();
    CProcSettingsPsh& model = sheet->Model();
    ASSERT_TRUE(sheet->IsShown());
    auto shown = [&] {
        const int selection = sheet->GetBookCtrl()->GetSelection();
        return selection < 0 ? nullptr : sheet->GetPageWindow(static_cast<size_t>(selection));
    };
    auto* start = dynamic_cast<wxTextCtrl*>(sheet->GetPageWindow(1)->FindWindow(CProcWavePpg::IDC_START_FREQ));
    ASSERT_NE(start, nullptr);
    start->SetValue("0.03");
    Press(sheet, CProcSettingsPsh::ID_APPLY_NOW);
    PumpEvents();

    for (DocClass docClass : {childframe::DOC_PROFILE, childframe::DOC_RAW_WAVE}) {
        SCOPED_TRACE(docClass);
        ASSERT_NE(ActiveFrame(docClass), nullptr);
        ASSERT_NE(shown(), nullptr);
        EXPECT_EQ(&shown()->Page(), model.GetActivePage());
        EXPECT_EQ(sheet->GetBookCtrl()->GetSelection(), docClass == childframe::DOC_RAW_WAVE ? 1 : 0);
    }
    auto* offset = dynamic_cast<wxTextCtrl*>(shown()->FindWindow(CProcWavePpg::IDC_COMPASS_OFFSET));
    ASSERT_NE(offset, nullptr);
    offset->SetValue("7");
    Press(sheet, wxID_OK);
    EXPECT_FALSE(sheet->IsShown());
    CPelmiraGUIDoc* workspace = theApp.m_pWorkspaceDoc;
    EXPECT_DOUBLE_EQ(workspace->m_profProcParam.m_CompassOffset, 7.0);
    EXPECT_DOUBLE_EQ(workspace->m_waveProcParam.m_DirectionOffset, 7.0);

    // Reopened, both pages show it; the next run writes it into the processed file.
    ASSERT_TRUE(ActiveFrame(childframe::DOC_RAW_WAVE)->RouteCommand(ID_PROCESSING_SETTINGS));
    for (size_t page : {0u, 1u})
        EXPECT_EQ(TextOf(sheet->GetPageWindow(page), CProcCurrentPpg::IDC_COMPASS_OFFSET), "7") << page;
    Press(sheet, CProcSettingsPsh::ID_APPLY_NOW);
    PumpEvents();
    EXPECT_TRUE(m_notices.texts.empty());
    CFileInfo processed;
    std::ifstream in(m_folder.dir / "WAVES.skb", std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_TRUE(processed.ReadHeader(bytes.data(), bytes.size()));
    EXPECT_DOUBLE_EQ(processed.m_Conf.GetCompassOffset(), 7.0);
    EXPECT_DOUBLE_EQ(workspace->m_processedFileInfo.m_Conf.GetCompassOffset(), 7.0);
}

// The processed wave window's toolbar checks, each tool's toggled state by command.
std::map<int, bool> ToolbarChecks(CChildFrameWx* frame)
{
    std::map<int, bool> checks;
    for (size_t i = 0; i < childframe::Toolbars().size(); ++i) {
        wxAuiToolBar* bar = frame->Toolbar(i);
        if (!frame->Manager().GetPane(bar).IsShown())
            continue;
        for (size_t k = 0; k < bar->GetToolCount(); ++k) {
            const int id = bar->FindToolByIndex(static_cast<int>(k))->GetId();
            checks[FromWxId(id)] = bar->GetToolToggled(id);
        }
    }
    return checks;
}

TEST_F(SheetWindowsGuiTest, TheProcessedWaveToolbarsKeepTheirChecksWhileTheSheetIsActive)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenRawWave());
    ASSERT_TRUE(StartProcessing(theApp));
    PumpEvents();
    CChildFrameWx* frame = ActiveFrame(childframe::DOC_PROCESSED_WAVE);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(MakeActive(Frame(), frame->MainHost()));
    // The window's own states: its views' quantities on show, some in every toolbar.
    std::map<int, bool> expected;
    for (const auto& [id, checked] : ToolbarChecks(frame)) {
        const std::optional<CommandUpdate> u = frame->RouteUpdate(id);
        ASSERT_TRUE(u.has_value()) << id;
        expected[id] = u->checked;
    }
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ToolbarChecks(frame), expected);
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(), [](const auto& e) { return e.second; }));

    // The sheet active over the window: the toolbars' checks follow the window they belong
    // to, also when their tools are made again (as a reload makes them, unchecked).
    ASSERT_TRUE(frame->RouteCommand(ID_PROCESSING_SETTINGS));
    ASSERT_TRUE(MakeActive(m_shell->ProcessingSheet()));
    PumpEvents();
    EXPECT_EQ(ToolbarChecks(frame), expected);
    for (size_t i = 0; i < childframe::Toolbars().size(); ++i)
        for (size_t k = 0; k < frame->Toolbar(i)->GetToolCount(); ++k)
            frame->Toolbar(i)->ToggleTool(frame->Toolbar(i)->FindToolByIndex(static_cast<int>(k))->GetId(), false);
    PumpEvents();
    EXPECT_TRUE(m_shell->ProcessingSheet()->IsActive());
    EXPECT_EQ(ToolbarChecks(frame), expected);

    // "Process" on the active sheet makes the processed windows again: the new window's
    // toolbars show its views' quantities.
    Press(m_shell->ProcessingSheet(), CProcSettingsPsh::ID_APPLY_NOW);
    PumpEvents();
    CChildFrameWx* again = ActiveFrame(childframe::DOC_PROCESSED_WAVE);
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(MakeActive(m_shell->ProcessingSheet()));
    EXPECT_EQ(ToolbarChecks(again), expected);
    EXPECT_TRUE(m_notices.texts.empty());
}

} // namespace
