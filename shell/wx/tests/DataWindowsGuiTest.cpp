// Loading a data file into its windows: the data documents inside the document manager, their
// child frames with the main view, the toolbars of the document class and the navigation,
// and the notices of the file's configuration.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "testsupport/ChartRefusalCheck.h"
#include "charts/wx/ChartViewHost.h"
#include "platform/chart/wx/ChartWindow.h"
#include "charts/documents/BurstTSDoc.h"
#include "shell/AppCommands.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "charts/PEContourView.h"
#include "shell/ProcSettingsPsh.h"
#include "workspace/PelmiraGUIDoc.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWorkspace.h"

#include <fstream>
#include <functional>

using namespace childframe;

namespace {

using datafiles::DataFolder;

testsupport::Bytes ProfilerFile() { return datafiles::ProfilerFile(6); }
testsupport::Bytes WaveAndProfileFile() { return datafiles::WaveAndProfileFile(3); }

class DataWindowsGuiTest : public ShellGuiTest {
protected:
    // A test that stopped early leaves its workspace modified: closing must not wait on the
    // save prompt.
    ~DataWindowsGuiTest() override
    {
        if (m_shell)
            ForgetModifications(m_shell->DocManager());
    }
};

// The notice a file's configuration raises shows once for the file opened, in front of the
// main window, however many of its documents read the header; a processing run opens no file
// and shows none, and the file opened again (with its processed file now) shows it again.
TEST_F(DataWindowsGuiTest, TheNoticeOfAFilesConfigurationShowsOnceForEachOpening)
{
    m_messageBoxes = true;
    ASSERT_TRUE(Start());
    DialogParents dialogs;
    DataFolder folder;
    const std::string path = folder.Write("FAST.skq", datafiles::FrequentWaveProfilerFile());
    // The file's first and last times, as choosing the segment leaves them.
    theApp.m_fileFirstTime = doctest::CAt(0);
    theApp.m_fileLastTime = doctest::CAt(2 * 3600);
    const std::string notice =
        MessageDisplayText("Please note that the measurement interval will be\rchanged to its minimum allowed value.");
    struct Step {
        const char* what;
        std::function<bool()> run;
        size_t documents;
        size_t notices;
    };
    const Step steps[] = {
        {"opened", [&] { return theApp.LoadDataFile(path); }, 2, 1},
        {"processed", [&] { return StartProcessing(theApp); }, 4, 0},
        {"opened again", [&] { return theApp.LoadDataFile(path); }, 4, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        dialogs.shown.clear();
        ASSERT_TRUE(step.run());
        PumpEvents();
        EXPECT_EQ(DataDocs().size(), step.documents);
        std::vector<std::string> texts;
        for (const DialogParents::Shown& shown : dialogs.shown) {
            texts.push_back(shown.text);
            EXPECT_EQ(shown.parent, Frame());
        }
        EXPECT_EQ(texts, std::vector<std::string>(step.notices, notice));
    }
}

TEST_F(DataWindowsGuiTest, ARawProfileFileOpensInAContourWindow)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", ProfilerFile())));
    PumpEvents();
    const std::vector<CDataWxDoc*> docs = DataDocs();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_STREQ(docs[0]->Data()->GetRuntimeClassName(), CContTSDoc::kClassName);
    CChildFrameWx* frame = FrameOf(docs[0]);
    ASSERT_NE(frame, nullptr);
    auto* contour = dynamic_cast<CPEContourView*>(frame->MainView());
    ASSERT_NE(contour, nullptr);
    frame->ActiveDocument()->UpdateAllViews(1);
    PumpEvents();
    EXPECT_TRUE(contour->GetContourData().IsFilled());
    EXPECT_EQ(contour->GetContourData().GetCells(), 6);
    // A profile frame shows "Current" and "Profile" only.
    for (size_t i = 0; i < Toolbars().size(); ++i)
        EXPECT_EQ(frame->Manager().GetPane(frame->Toolbar(i)).IsShown(), i < 2) << i;
    // The contour's chart fills its window, which fills the main view's place, whatever sizes
    // the toolkit reported while the view was reading.
    {
        ChartWindow* w = frame->MainHost()->FindChartWindow(contour->GetGraph());
        ASSERT_NE(w, nullptr);
        const ChartRect r = ChartGetWindowRect(contour->GetGraph()->m_hChart);
        EXPECT_EQ(w->GetSize(), frame->MainHost()->GetClientSize());
        EXPECT_EQ(wxSize(r.right - r.left, r.bottom - r.top), frame->MainHost()->GetClientSize());
    }
    // The progress field is gone after the load.
    EXPECT_FALSE(theApp.Services().MainFrame().Get()->HasProgress());

    // Navigation: Next moves the document; Play runs one timer of at least 10 ms.
    auto* doc = static_cast<CContTSDoc*>(docs[0]->Data());
    const int first = doc->GetCurrentIndex();
    EXPECT_TRUE(frame->RouteCommand(ID_DATA_NEXT));
    EXPECT_EQ(doc->GetCurrentIndex(), first + doc->m_viewSettings.m_PlaybackStep);
    doc->m_viewSettings.m_PlaybackRate = 0;
    frame->RouteCommand(ID_DATA_PLAY);
    frame->RouteCommand(ID_DATA_PLAY);
    EXPECT_TRUE(frame->IsTimerRunning());
    EXPECT_EQ(frame->TimerInterval(), kMinPlaybackMs);
    frame->RouteCommand(ID_DATA_STOP);
    EXPECT_FALSE(frame->IsTimerRunning());
    EXPECT_EQ(doc->GetCurrentIndex(), 0);
    // "Clear Profile Graphs" is disabled without a time mark; raw pings never show checked.
    EXPECT_FALSE(frame->RouteUpdate(ID_DATA_CLEAR_PROFILE_GRAPHS)->enabled);
    frame->RouteCommand(ID_DATA_SHOW_RAW_PINGS);
    EXPECT_FALSE(frame->RouteUpdate(ID_DATA_SHOW_RAW_PINGS)->checked);
    // A quantity command reaches the contour view.
    EXPECT_TRUE(frame->RouteCommand(33003));
    EXPECT_EQ(contour->GetContourGraph()->GetQuantity(), 1);
    EXPECT_TRUE(frame->RouteUpdate(33003)->checked);

    // The document's commands: the view settings bind the view sheet with the profile pages,
    // the data gaps follow their flag, processing is refused for an averaged set.
    ASSERT_NE(theApp.Services().ViewSheet().Get(), nullptr);
    EXPECT_TRUE(frame->RouteCommand(ID_VIEW_SETTINGS));
    EXPECT_EQ(theApp.Services().ViewSheet().Get()->GetDocument(), dynamic_cast<ISettingsDocument*>(doc));
    EXPECT_EQ(theApp.Services().ViewSheet().Get()->GetPageMask(), kProfileViewPageMask);
    // and show its window.
    ASSERT_NE(m_shell->ViewSheet(), nullptr);
    EXPECT_TRUE(m_shell->ViewSheet()->IsShown());
    m_shell->ViewSheet()->Hide();
    const bool gaps = doc->IsShowDataGapsChecked();
    EXPECT_EQ(frame->RouteUpdate(ID_VIEW_SHOW_DATA_GAPS)->checked, gaps);
    EXPECT_TRUE(frame->RouteCommand(ID_VIEW_SHOW_DATA_GAPS));
    EXPECT_EQ(frame->RouteUpdate(ID_VIEW_SHOW_DATA_GAPS)->checked, !gaps);
    EXPECT_TRUE(frame->RouteUpdate(ID_PROCESSING_START)->enabled);
    theApp.m_pWorkspaceDoc->m_bAveragedFile = true;
    EXPECT_FALSE(frame->RouteUpdate(ID_PROCESSING_START)->enabled);
    EXPECT_FALSE(frame->RouteUpdate(ID_DATA_SHOW_RAW_PINGS)->enabled);
    theApp.m_pWorkspaceDoc->m_bAveragedFile = false;
    // "New Window" opens a second window of the document; its views are listed after the first's.
    EXPECT_TRUE(frame->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    EXPECT_EQ(docs[0]->GetFrameCount(), 2);
    EXPECT_EQ(docs[0]->GetViewList().size(), 2u * CContTSDoc::kViewsPerFrame);

    // Closing the data documents leaves a new, empty workspace.
    theApp.CloseDataDocuments();
    PumpEvents();
    EXPECT_TRUE(DataDocs().empty());
}

TEST_F(DataWindowsGuiTest, AWaveProfilerFileOpensProfileAndWaveWindows)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    // The file's first and last times, as choosing the segment leaves them.
    theApp.m_fileFirstTime = doctest::CAt(0);
    theApp.m_fileLastTime = doctest::CAt(3 * 3600);
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("WAVES.skq", WaveAndProfileFile())));
    PumpEvents();
    const std::vector<CDataWxDoc*> docs = DataDocs();
    EXPECT_TRUE(m_notices.texts.empty()) << (m_notices.texts.empty() ? "" : m_notices.texts[0]);
    ASSERT_EQ(docs.size(), 2u);
    CChildFrameWx* wave = nullptr;
    for (CDataWxDoc* d : docs)
        if (DocClassOf(d->Data()) == DOC_RAW_WAVE) wave = FrameOf(d);
    ASSERT_NE(wave, nullptr);
    // "Wave header", "Wave burst", the second "Wave spectrum" and "Dir spectrum".
    for (size_t i = 0; i < Toolbars().size(); ++i)
        EXPECT_EQ(wave->Manager().GetPane(wave->Toolbar(i)).IsShown(), i == 2 || i == 3 || i == 6 || i == 7) << i;
    const char* titles[3] = {"Timeseries", "Energy spectrum", "Spectrum contour"};
    for (int p = 0; p < 3; ++p) {
        ASSERT_NE(wave->PaneHost(p), nullptr) << p;
        EXPECT_EQ(wave->Manager().GetPane(wave->PaneHost(p)).caption, titles[p]);
    }
    // Next moves to the next burst and the burst pane follows.
    auto* doc = static_cast<CBurstTSDoc*>(wave->ActiveDocument());
    const int burst = doc->GetCurrentBurst();
    wave->RouteCommand(ID_DATA_NEXT);
    PumpEvents();
    EXPECT_NE(doc->GetCurrentBurst(), burst);
    // In a wave window the data gaps are off and disabled; the view settings take the wave pages.
    EXPECT_FALSE(wave->RouteUpdate(ID_VIEW_SHOW_DATA_GAPS)->enabled);
    EXPECT_FALSE(wave->RouteUpdate(ID_VIEW_SHOW_DATA_GAPS)->checked);
    wave->RouteCommand(ID_VIEW_SETTINGS);
    EXPECT_EQ(theApp.Services().ViewSheet().Get()->GetPageMask(), kWaveViewPageMask);
    // A pane command reaches the burst pane first (33031: the SNR axis of the burst view).
    CPEView* burstPane = &wave->PaneHost(0)->GetView();
    const int axes = burstPane->GetGraph() ? burstPane->GetGraph()->GetAxisCount() : -1;
    EXPECT_TRUE(wave->RouteCommand(33031));
    ASSERT_NE(burstPane->GetGraph(), nullptr);
    EXPECT_NE(burstPane->GetGraph()->GetAxisCount(), axes);
}

TEST_F(DataWindowsGuiTest, AWorkspaceWithTwoWindowsOfADocumentReopensBoth)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", ProfilerFile())));
    PumpEvents();
    ASSERT_EQ(DataDocs().size(), 1u);
    CChildFrameWx* first = FrameOf(DataDocs()[0]);
    ASSERT_NE(first, nullptr);
    // The second window shows Direction; both are stored.
    ASSERT_TRUE(first->RouteCommand(ID_WINDOW_NEW));
    PumpEvents();
    ASSERT_EQ(DataDocs()[0]->GetFrameCount(), 2);
    auto* view = dynamic_cast<CDataWxView*>(DataDocs()[0]->GetViewsVector().back());
    ASSERT_TRUE(view && view->Frame());
    // The new window shows the document's data at once (it used to stay empty until the next
    // update of the document).
    {
        auto* contour = dynamic_cast<CPEContourView*>(view->Frame()->MainView());
        ASSERT_TRUE(contour && contour->GetContourGraph());
        EXPECT_TRUE(contour->GetContourData().IsFilled());
    }
    ASSERT_TRUE(view->Frame()->RouteCommand(33003));
    const std::string path = (folder.dir / "two.qpw").string();
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(path));

    ForgetModifications(m_shell->DocManager());
    theApp.CloseDataDocuments();
    PumpEvents();
    ASSERT_TRUE(DataDocs().empty());
    ASSERT_NE(theApp.OpenDocumentFile(&path), nullptr);
    PumpEvents();
    const std::vector<CDataWxDoc*> docs = DataDocs();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_EQ(docs[0]->GetFrameCount(), 2);
    std::vector<int> quantities;
    for (wxView* v : docs[0]->GetViewsVector()) {
        auto* dv = dynamic_cast<CDataWxView*>(v);
        ASSERT_TRUE(dv && dv->Frame());
        auto* contour = dynamic_cast<CPEContourView*>(dv->Frame()->MainView());
        ASSERT_TRUE(contour && contour->GetContourGraph());
        quantities.push_back(contour->GetContourGraph()->GetQuantity());
        // The loaded document filled the views read from the file.
        EXPECT_TRUE(contour->GetContourData().IsFilled());
    }
    EXPECT_EQ(quantities, (std::vector<int>{0, 1}));
    EXPECT_TRUE(m_notices.texts.empty()) << (m_notices.texts.empty() ? "" : m_notices.texts[0]);
    // An opened workspace counts as modified: closing asks nothing in the test.
    ForgetModifications(m_shell->DocManager());
}

TEST_F(DataWindowsGuiTest, ProcessingOpensTheProcessedProfileWindow)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", ProfilerFile())));
    PumpEvents();
    ASSERT_EQ(DataDocs().size(), 1u);
    ASSERT_TRUE(StartProcessing(theApp));
    PumpEvents();
    EXPECT_TRUE(m_notices.texts.empty()) << (m_notices.texts.empty() ? "" : m_notices.texts[0]);
    EXPECT_TRUE(theApp.m_pWorkspaceDoc->m_bProcessedFile);
    CDataWxDoc* processed = nullptr;
    for (CDataWxDoc* d : DataDocs())
        if (std::string(d->Data()->GetRuntimeClassName()) == CContTSProcDoc::kClassName) processed = d;
    ASSERT_NE(processed, nullptr);
    CChildFrameWx* frame = FrameOf(processed);
    ASSERT_NE(frame, nullptr);
    frame->ActiveDocument()->UpdateAllViews(1);
    auto* contour = dynamic_cast<CPEContourView*>(frame->MainView());
    ASSERT_NE(contour, nullptr);
    EXPECT_TRUE(contour->GetContourData().IsFilled());
    ForgetModifications(m_shell->DocManager());
}

// A workspace opened after another data file was chosen reads its own file whole: its window
// spans the file, and processing it again writes the same processed file.
TEST_F(DataWindowsGuiTest, AWorkspaceOpenedAfterAnotherFileReadsItsOwnFileWhole)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", ProfilerFile())));
    PumpEvents();
    ASSERT_TRUE(StartProcessing(theApp));
    PumpEvents();
    const testsupport::Bytes written = folder.Read("RUN.skb");
    ASSERT_GT(written.size(), CPelmiraGUIDoc::kConfigRecordsBytes);
    const std::string path = (folder.dir / "run.qpw").string();
    ASSERT_TRUE(theApp.m_pWorkspaceDoc->SaveWorkspaceFile(path));

    // Another file chosen, with a segment of a later day.
    ForgetModifications(m_shell->DocManager());
    theApp.CloseDataDocuments();
    theApp.m_fileFirstTime = theApp.m_segmentStart = doctest::CAt(86400);
    theApp.m_fileLastTime = theApp.m_segmentEnd = doctest::CAt(86400 + 3 * 3600);
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("WAVES.skq", WaveAndProfileFile())));
    PumpEvents();

    ForgetModifications(m_shell->DocManager());
    ASSERT_NE(theApp.OpenDocumentFile(&path), nullptr);
    PumpEvents();
    EXPECT_TRUE(theApp.m_segmentStart.IsEmpty());
    EXPECT_TRUE(theApp.m_fileLastTime.IsEmpty());
    CContTSDoc* raw = nullptr;
    for (CDataWxDoc* d : DataDocs())
        if (std::string(d->Data()->GetRuntimeClassName()) == CContTSDoc::kClassName)
            raw = static_cast<CContTSDoc*>(d->Data());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->GetStartTime(), doctest::CAt(0));
    EXPECT_EQ(raw->GetEndTime(), doctest::CAt(39 * 60));
    ASSERT_TRUE(StartProcessing(theApp));
    PumpEvents();
    EXPECT_EQ(folder.Read("RUN.skb"), written);
    EXPECT_TRUE(m_notices.texts.empty()) << (m_notices.texts.empty() ? "" : m_notices.texts[0]);
    ForgetModifications(m_shell->DocManager());
}

// A document whose file fails to load closes: no window stays without data.
TEST_F(DataWindowsGuiTest, ADocumentThatFailsToLoadLeavesNoWindow)
{
    ASSERT_TRUE(Start());
    DataFolder folder;
    const testsupport::Bytes raw = ProfilerFile();
    // The processed file of the set holds the raw file's configuration and no record.
    folder.Write("RUN.skb", testsupport::Bytes(raw.begin(), raw.begin() + CPelmiraGUIDoc::kConfigRecordsBytes));
    ASSERT_TRUE(theApp.LoadDataFile(folder.Write("RUN.zmp", raw)));
    PumpEvents();
    EXPECT_EQ(m_notices.texts, std::vector<std::string>{CDataDocument::kTimeSpanText});
    const std::vector<CDataWxDoc*> docs = DataDocs();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_STREQ(docs[0]->Data()->GetRuntimeClassName(), CContTSDoc::kClassName);
    EXPECT_TRUE(theApp.m_pContTSProcTemplate->GetDocumentList().empty());
    ForgetModifications(m_shell->DocManager());
}

} // namespace

#include "shell/wx/ToolkitWarnings.h"

TEST(ToolkitWarnings, OnlyTheTabsRealizeWarningsAreDropped)
{
    struct Case {
        const char* domain;
        const char* message;
        bool dropped;
    };
    const Case cases[] = {
        {"GLib-GObject", "invalid cast from 'wxPizza' to 'GtkWindow'", true},
        {"Gtk", "gtk_window_get_modal: assertion 'GTK_IS_WINDOW (window)' failed", true},
        {"Gtk", "gtk_window_get_has_resize_grip: assertion 'GTK_IS_WINDOW (window)' failed", true},
        {"GLib-GObject", "invalid cast from 'GtkButton' to 'GtkWindow'", false},
        {"Gtk", "gtk_widget_show: assertion 'GTK_IS_WIDGET (widget)' failed", false},
        {"Gdk", "invalid cast from 'wxPizza' to 'GtkWindow'", false},
        {nullptr, "invalid cast from 'wxPizza' to 'GtkWindow'", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsMdiChildWarning(c.domain, c.message), c.dropped) << c.message;
}
