// Loading a data file into its windows: the data documents inside the document manager, their
// child frames with the main view, the toolbars of the document class and the navigation.
#include "ShellGuiFixture.h"

#include "ChartViewHost.h"
#include "ContTSDoc.h"
#include "CurrentRecordBuilder.h"
#include "DataFileBuilder.h"
#include "PEContourView.h"
#include "PelmiraGUIDoc.h"
#include "QlConfRecords.h"
#include "RecordFrame.h"
#include "WxDataDocuments.h"
#include "WxWorkspace.h"

#include <fstream>

using namespace childframe;

namespace {

SYSTEMTIME At(int64_t seconds) { return testsupport::AddSeconds(testsupport::MakeTime(2024, 5, 17, 10, 0, 0), seconds); }

// A current profiler of 3 beams and 6 cells, a profile a minute for 40 minutes.
testsupport::Bytes ProfilerFile()
{
    testsupport::ConfigSetup setup = testsupport::SetupForKind(testsupport::Kind::Profiler, 60, 3600);
    setup.headBeams = 3;
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 6;
    setup.userWords[usercfg::CELL_SIZE] = 500;
    setup.userWords[usercfg::COORDINATE_SYSTEM] = 2;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < 40; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(60 * k);
        f.beams = 3;
        f.cells = 6;
        f.pressure = 10000;
        f.velocity.assign(18, static_cast<int16_t>(100 + 5 * k));
        for (int i = 0; i < 18; ++i) f.amplitude.push_back(static_cast<uint8_t>(40 + 10 * (i % 6)));
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

class DataWindowsGuiTest : public ShellGuiTest {
protected:
    std::vector<CDataWxDoc*> DataDocs()
    {
        std::vector<CDataWxDoc*> docs;
        for (wxDocument* d : m_shell->DocManager().GetDocumentsVector())
            if (auto* w = dynamic_cast<CDataWxDoc*>(d)) docs.push_back(w);
        return docs;
    }
    CChildFrameWx* FrameOf(CDataWxDoc* doc)
    {
        auto* view = doc ? dynamic_cast<CDataWxView*>(doc->GetFirstView()) : nullptr;
        return view ? view->Frame() : nullptr;
    }
};

TEST_F(DataWindowsGuiTest, ARawProfileFileOpensInAContourWindow)
{
    ASSERT_TRUE(Start());
    const std::filesystem::path dir = testsupport::UniqueTempPath("-data");
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / "RUN.skq";
    {
        const testsupport::Bytes bytes = ProfilerFile();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_TRUE(theApp.LoadDataFile(path.string()));
    PumpEvents();
    const std::vector<CDataWxDoc*> docs = DataDocs();
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_STREQ(docs[0]->Data()->GetRuntimeClassName(), CContTSDoc::kClassName);
    CChildFrameWx* frame = FrameOf(docs[0]);
    ASSERT_NE(frame, nullptr);
    auto* contour = dynamic_cast<CPEContourView*>(frame->MainView());
    ASSERT_NE(contour, nullptr);
    frame->UpdateViews(1);
    PumpEvents();
    EXPECT_TRUE(contour->GetContourData().IsFilled());
    EXPECT_EQ(contour->GetContourData().GetCells(), 6);
    // A profile frame shows "Current" and "Profile" only.
    for (size_t i = 0; i < Toolbars().size(); ++i)
        EXPECT_EQ(frame->Manager().GetPane(frame->Toolbar(i)).IsShown(), i < 2) << i;
    // The progress field is gone after the load.
    EXPECT_FALSE(theApp.m_pMainFrame->HasProgress());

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

    // Closing the data documents leaves a new, empty workspace.
    theApp.CloseDataDocuments();
    PumpEvents();
    EXPECT_TRUE(DataDocs().empty());
    std::filesystem::remove_all(dir);
}

} // namespace

#include "ToolkitWarnings.h"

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
