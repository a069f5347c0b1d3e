// The wave views hosted in windows on the documents' wave fixtures: stepping to the next burst
// and reloading moves the burst pane and changes the spectrum, and the spectrum pane opens the
// 2D scaling dialog.
#include "charts/BurstViews.h"

#include "charts/documents/BurstTSDoc.h"
#include "platform/chart/ChartProps.h"
#include "charts/tests/ChartReadBack.h"
#include "charts/wx/ChartViewHost.h"
#include "platform/chart/ChartModel.h"
#include "platform/chart/wx/ChartWindow.h"
#include "charts/wx/CustomizeAxisDlgWx.h"
#include "charts/documents/tests/DocFixtures.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/utils.h>

using namespace chartprop;
using namespace doctest;
using chartreadback::Text;

namespace {

// Handles events that are already pending but does not wait for new ones; callers that need a
// paint repeat it with short sleeps.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

template <class Doc>
struct Loaded {
    // The order of the members matters: the document is built from the environment's context and
    // the file, and is destroyed before both.
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    Doc doc;
    Loaded(const Bytes& bytes, const char* suffix, int64_t last) : file(bytes, suffix), doc(env.Context())
    {
        // Set before LoadFile, so the method is in place while the document loads.
        env.workspace.m_waveProcParam.m_Method = WAVE_METHOD_PUV;
        CSystemTime from = CAt(0), to = CAt(last);
        doc.LoadFile(file.PathString(), CAt(0), CAt(last), from, to);
    }
};

// A frame with the wave panes side by side, each in its host window.
struct WaveFrame {
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "wave", wxDefaultPosition, wxSize(1200, 500));
    // In the order of the Add calls, which is how the tests find a pane's window: the second pane
    // is hosts[1]. The frame owns the windows.
    std::vector<ChartViewHost*> hosts;

    template <class View>
    View* Add(CBurstTSDoc& doc)
    {
        auto owned = std::make_unique<View>();
        View* v = owned.get();
        // The document is set before OnInitialUpdate so that the view can use it there, and
        // AttachGraphs comes once the view has a window. The returned pointer is valid as long as
        // the frame.
        v->SetDocument(&doc);
        v->OnInitialUpdate();
        auto* host = new ChartViewHost(frame, wxID_ANY, std::move(owned));
        host->AttachGraphs();
        hosts.push_back(host);
        return v;
    }
    void Show()
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        for (ChartViewHost* h : hosts) sizer->Add(h, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        // Painting happens only after the window system has shown the frame, so this polls for at
        // least 400 * 5 ms = 2 s before giving up, and returns as soon as every graph is painted.
        // The caller checks Painted() itself.
        for (int i = 0; i < 400 && !Painted(); ++i) {
            Pump();
            if (!Painted()) wxMilliSleep(5);
        }
    }
    bool Painted() const
    {
        for (ChartViewHost* h : hosts)
            for (CPEGraph* g : h->GetView().m_graphs) {
                const ChartWindow* w = h->FindChartWindow(g);
                // A graph without a window counts as unpainted, so a pane that was never attached
                // fails the check instead of being passed over.
                if (!w || w->PaintCount() == 0) return false;
            }
        return true;
    }
    void UpdateAll()
    {
        for (ChartViewHost* h : hosts) h->GetView().OnUpdate(nullptr, 1, nullptr);
        Pump();
    }
    ~WaveFrame()
    {
        // The frame variable is declared after the document in the tests, so the views are gone
        // before the document they point to.
        frame->Destroy();
        Pump();
    }
};

TEST(WaveViewsGui, NextBurstMovesTheBurstPaneAndChangesTheSpectrum)
{
    // Two bursts of a synthetic sea, the second of twice the wave amplitude.
    SyntheticSea sea;
    testsupport::TempFile file(sea.File({{0}, {3600, SIZE_MAX, 1.0}}, 7200), ".zmp");
    CBurstTSDoc doc(sea.env.Context());
    CSystemTime from = CAt(0), to = CAt(7200);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(7200), from, to));
    WaveFrame f;
    // This pane takes hosts[0], which makes the burst pane hosts[1] below.
    f.Add<CBurstTSView>(doc);
    CBurstView* burst = f.Add<CBurstView>(doc);
    CBurstProcView* spectrum = f.Add<CBurstProcView>(doc);
    CBurstContourView* contour = f.Add<CBurstContourView>(doc);
    contour->ShowSpectrum(CBurstContourGraph::kPressureSpectrum);
    // Updated before showing, so the first paint already has the first burst's data.
    f.UpdateAll();
    f.Show();
    ASSERT_TRUE(f.Painted());

    CPEGraph* bg = burst->GetGraph();
    const double x0 = bg->m_dXMin;
    EXPECT_EQ(x0, CAt(0).GetDateMs());
    HCHART sh = spectrum->GetGraph()->m_hChart;
    const std::string text0 = Text(sh, kSubtitle2);
    // rfind with position 0 tests whether the text starts with the label; the value after it is
    // left open.
    EXPECT_EQ(text0.rfind("|Hm0: ", 0), 0u) << text0;
    HCHART ch = contour->GetGraph()->m_hChart;
    ASSERT_EQ(ChartGetInt(ch, kSubsets), 37);
    // A copy, since the chart's own values are replaced by the next burst.
    const std::vector<double> z0 = ChartGetModel(ch)->GetNums(kZData);
    ChartWindow* bw = f.hosts[1]->FindChartWindow(bg);
    // Taken before the move, so the wait below can tell a new paint from those of the first
    // showing.
    const int paints = bw->PaintCount();

    doc.MoveTo(NAV_NEXT);
    f.UpdateAll();
    for (int i = 0; i < 400 && bw->PaintCount() == paints; ++i) {
        Pump();
        wxMilliSleep(5);
    }
    EXPECT_EQ(bg->m_dXMin, CAt(3600).GetDateMs());
    EXPECT_GT(bw->PaintCount(), paints);
    const std::string text1 = Text(sh, kSubtitle2);
    // The second burst's waves are twice as high, so the text after the same label must differ.
    EXPECT_NE(text1, text0);
    EXPECT_EQ(text1.rfind("|Hm0: ", 0), 0u) << text1;
    EXPECT_EQ(Text(sh, kSubtitle), CAt(3600).Format(nullptr));
    EXPECT_NE(ChartGetModel(ch)->GetNums(kZData), z0);
}

TEST(WaveViewsGui, SpectrumPaneOpensTheScalingDialog)
{
    Loaded<CBurstTSProcDoc> processed(ProcessedWaveFile(), ".skb", 14400);
    WaveFrame f;
    // Added first so that the spectrum pane is hosts[1], the window given to the dialog factory
    // below. No notice sink is needed because nothing is typed.
    f.Add<CBurstTSProcView>(processed.doc);
    CBurstProcView* spectrum = f.Add<CBurstProcView>(processed.doc);
    spectrum->SetScalingDialogFactory(Customize2DAxisDlgFactory(f.hosts[1], nullptr));
    f.UpdateAll();
    f.Show();
    CPEGraph* g = spectrum->GetGraph();
    // The menu choice is written into the chart and the handler called directly, as no real menu
    // is opened.
    ChartSetInt(g->m_hChart, kMenuChosen, 3);
    spectrum->OnChartCustomMenu(g);
    Pump();
    ASSERT_NE(spectrum->m_pScalingDialog, nullptr);
    // The view knows the dialog only by its own interface, so a dynamic_cast is needed to reach
    // the window and ask whether it is shown.
    auto* dialog = dynamic_cast<wxWindow*>(spectrum->m_pScalingDialog);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
}

} // namespace
