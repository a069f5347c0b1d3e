// The wave graphs and views on the documents' wave fixtures.
#include "charts/BurstGraphs.h"
#include "charts/BurstViews.h"

#include "charts/CustomizeAxisDlg.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/ChartReadBack.h"
#include "core/SystemTime.h"
#include "platform/StrFormat.h"
#include "platform/chart/ChartModel.h"
#include "records/FileInfo.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;
using namespace chartreadback;

namespace {

// A loaded wave document of the fixture file and a view of the class showing it.
template <class Doc>
struct Loaded {
    // The members are built in this order, since the document takes its context from env and the
    // load needs the file on disk. They go in reverse, so the document is gone before the
    // environment it was built on.
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    Doc doc;
    // Kept rather than asserted, because googletest's ASSERT macros cannot be used in a
    // constructor; a test that depends on the load asserts it itself.
    BOOL loaded = FALSE;
    Loaded(const Bytes& bytes, const char* suffix, int64_t last)
        : file(bytes, suffix), doc(env.Context())
    {
        // Set before the load, so that whatever reads the method from the workspace from here on
        // finds PUV.
        env.workspace.m_waveProcParam.m_Method = WAVE_METHOD_PUV;
        CSystemTime from = CAt(0), to = CAt(last);
        loaded = doc.LoadFile(file.PathString(), CAt(0), CAt(last), from, to);
        // The burst index comes with the first burst series.
        const int ids[] = {100};
        // The record type is chosen at compile time from the document class: wave parameters for
        // the processed document, wave headers otherwise. The null outputs say that the series
        // itself is not wanted here.
        doc.BuildBurstSeries(std::is_same_v<Doc, CBurstTSProcDoc> ? REC_WAVE_PARAMS : REC_WAVE_HEADER, ids, nullptr,
                             nullptr);
    }
    template <class View>
    void Show(View& v)
    {
        // The document must be in place before the initial update, which builds the view's graph.
        v.SetDocument(&doc);
        v.OnInitialUpdate();
    }
};

// The range ends 25200 s after the start, seven hours; the header test below finds 8 bursts in it.
struct RawWave : Loaded<CBurstTSDoc> {
    explicit RawWave(bool ast = false) : Loaded(WaveProfilerFile(ast), ".zmp", 25200) {}
};
// The range here is 14400 s, four hours, and the tests below find 5 bursts in it.
struct ProcessedWave : Loaded<CBurstTSProcDoc> {
    ProcessedWave() : Loaded(ProcessedWaveFile(), ".skb", 14400) {}
};

// The overloads bring both element types to the double vectors that the chart model returns.
// Widening a float is exact, so the results can be compared with EXPECT_EQ and no tolerance.
std::vector<double> AsDoubles(const double* v, size_t n) { return {v, v + n}; }
std::vector<double> AsDoubles(const float* v, size_t n) { return {v, v + n}; }

// Loads the burst view, asks the document for the same series by the graph's own subset ids and
// expects the chart to hold exactly those arrays.
TEST(BurstLoad, BurstSamplesAreTheDocumentsSeries)
{
    RawWave w(true);
    ASSERT_TRUE(w.loaded);
    CBurstView v;
    w.Show(v);
    CPEGraph* g = v.GetGraph();
    ASSERT_NE(g, nullptr);
    // Hint 1 makes the view load its data; the end of this test shows that hint 0 does not.
    v.OnUpdate(nullptr, 1, nullptr);
    std::vector<unsigned> ids, parameters;
    ASSERT_EQ(g->GetSubsetKeys(ids, parameters), 10);
    // The ids come from the graph in chart order, so the document lays its series out in the same
    // order as the chart's data.
    const std::vector<int> idList(ids.begin(), ids.end());
    const double* t = nullptr;
    const float* y = nullptr;
    const int m = w.doc.GetBurstSeries(idList, &t, &y);
    // Surface track doubles the points.
    ASSERT_EQ(m, 1024);
    HCHART h = g->m_hChart;
    EXPECT_EQ(ChartGetInt(h, kPoints), m);
    EXPECT_EQ(ChartGetInt(h, 3066), 0);
    EXPECT_EQ(ChartGetInt(h, 3018), 1);
    // The series stand one after another, 10 subsets of 1024 points or 10240 values, and the times
    // are laid out like the samples.
    EXPECT_EQ(Model(g).GetNums(kXDates), AsDoubles(t, 10 * 1024u));
    EXPECT_EQ(Model(g).GetNums(kYData), AsDoubles(y, 10 * 1024u));
    EXPECT_EQ(g->m_nXType, 3);
    // The X range runs over the first subset's times, t[0] to t[1023].
    EXPECT_EQ(g->m_dXMin, t[0]);
    EXPECT_EQ(g->m_dXMax, t[m - 1]);
    // Velocity labels: beams without SUV, east/north/up with it.
    auto labels = [&] {
        std::vector<std::string> out;
        // The chart's labels are indexed by the subset's place in the chart, not by its data id,
        // so the id is translated through FindSubset.
        for (int id : {8, 9, 10}) out.push_back(ElementText(h, kSubsetLabels, g->FindSubset(id)->m_nChartIndex));
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Vel Beam 1", "Vel Beam 2", "Vel Beam 3"}));
    // Changing the configuration alone does not touch the chart; the labels follow once the
    // refresh command loads again.
    w.doc.GetFileInfo()->m_Config.m_SuvMode = 1;
    v.Commands().Run(CPEView::ID_WINDOW_REFRESH);
    EXPECT_EQ(labels(), (std::vector<std::string>{"Vel East", "Vel North", "Vel Up"}));
    // Hint 0 reads nothing.
    w.doc.GetFileInfo()->m_Config.m_SuvMode = 0;
    v.OnUpdate(nullptr, 0, nullptr);
    // The mode is back to 0, so a reload would have given "Vel Beam 1" here.
    EXPECT_EQ(labels()[0], "Vel East");
}

// Builds a file configured with four beams and checks that the graph takes its beam count, and the
// labels of beam 4, from that configuration.
TEST(BurstLoad, FourBeamsOnTheNewerPlatformComeFromTheFile)
{
    testsupport::ConfigSetup s = testsupport::SetupForKind(testsupport::Kind::Xb3rpWave, 600, 3600);
    // The word is changed before the builder takes the setup, so the file itself carries the four
    // beams.
    s.userWords[usercfg::BEAMS] = 4;
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file(testsupport::DataFileBuilder(s).Data(), ".zmp");
    CBurstTSDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(3600);
    doc.LoadFile(file.PathString(), CAt(0), CAt(3600), from, to);
    ASSERT_NE(doc.GetFileInfo(), nullptr);
    ASSERT_TRUE(doc.IsXb3rpInstrument());
    CBurstView v;
    v.SetDocument(&doc);
    v.OnInitialUpdate();
    // The beam count and platform flag belong to the derived class; the cast gives null if the
    // view made another kind of graph.
    auto* g = dynamic_cast<CBurstGraph*>(v.GetGraph());
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->m_bXb3rp);
    EXPECT_EQ(g->m_nBeams, doc.GetFileInfo()->m_Config.m_Beams);
    ASSERT_GE(g->m_nBeams, 4);
    // Both commands run before the search, so subsets they add are already among the axes when the
    // labels are looked up.
    v.Commands().Run(CBurstView::ID_BURST_AMP_ALL);
    v.Commands().Run(CBurstView::ID_BURST_CORR_ALL);
    for (const char* label : {"Vel Beam4", "SNR Beam4", "Amp Beam4", "Corr Beam4", "Leading Edge", "AST Quality",
                              "LE Quality"}) {
        // The label may stand on any axis, so the subsets of all axes are searched and one match
        // is enough.
        bool found = false;
        for (const CPEAxis& a : g->m_axes)
            for (const CPESubset& sub : a.m_subsets) found = found || sub.m_strLabel == label;
        EXPECT_TRUE(found) << label;
    }
}

TEST(BurstLoad, HeaderSeriesOfRawAndProcessedDocuments)
{
    RawWave w;
    CBurstTSView v;
    w.Show(v);
    CPEGraph* g = v.GetGraph();
    // Building the fixture and showing the view may already have reported progress; leftovers
    // would break the exact comparison below.
    w.env.shell->progress.clear();
    v.OnUpdate(nullptr, 1, nullptr);
    EXPECT_EQ(w.env.shell->progress, (std::vector<std::string>{"Reading raw wave data...  ", "end"}));
    // The ids are in the order of the graph's subsets. Two series of 8 bursts make the 16 values
    // compared below.
    const int ids[] = {111, 104};
    const double* t = nullptr;
    const float* y = nullptr;
    const int m = w.doc.BuildBurstSeries(REC_WAVE_HEADER, ids, &t, &y);
    ASSERT_EQ(m, 8);
    EXPECT_EQ(ChartGetInt(g->m_hChart, kPoints), 8);
    EXPECT_EQ(Model(g).GetNums(kYData), AsDoubles(y, 16));
    EXPECT_EQ(Model(g).GetNums(kXDates), AsDoubles(t, 16));
    // Two and a half hours as a fraction of a day, about 0.1042, because the X axis counts in
    // days.
    EXPECT_NEAR(GetChartDouble(g->m_hChart, kXBreakStep), 2.5 * 3600 / 86400.0, 1e-12);
    EXPECT_EQ(g->m_dXMin, w.doc.GetStartTime().GetDate());
    EXPECT_EQ(g->m_dXMax, w.doc.GetEndTime().GetDate());

    // The processed document's series are the wave parameters' (record 0x60).
    ProcessedWave p;
    CBurstTSProcView pv;
    p.Show(pv);
    p.env.shell->progress.clear();
    pv.OnUpdate(nullptr, 1, nullptr);
    EXPECT_EQ(p.env.shell->progress, (std::vector<std::string>{"Reading processed wave data...  ", "end"}));
    CPEGraph* pg = pv.GetGraph();
    const std::vector<double> y0 = Model(pg).GetNums(kYData);
    // Eleven subsets of 5 bursts give 55 values, and the first five belong to the first subset.
    ASSERT_EQ(y0.size(), 5u * 11);
    // The fourth burst has no value; it keeps its place as the missing value, so the fifth does
    // not move up.
    const double hm0[] = {1, 2, 3, kMissingValue, 5};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(y0[static_cast<size_t>(i)], hm0[i], 1e-4) << i;
}

// Toggling the status axis must not lose an X range that was synchronised from outside.
TEST(BurstLoad, StatusAxisAndAZoomedDayKept)
{
    ProcessedWave p;
    CBurstTSProcView v;
    EXPECT_EQ(v.SyncScale(0, {0.0, 1.0, 0.0, 1.0}), 1); // no graph yet
    p.Show(v);
    CPEGraph* g = v.GetGraph();
    v.OnUpdate(nullptr, 1, nullptr);
    // The frame set the X range to one hour.
    const double from = CAt(3600).GetDate(), to = CAt(7200).GetDate();
    // The synchronised range goes both into the view's own fields and into the graph, so it can
    // outlive a rebuild of the axes.
    EXPECT_EQ(v.SyncScale(0, {from, to, 0.0, 1.0}), 1);
    EXPECT_EQ(v.m_dSyncXMin, from);
    EXPECT_EQ(g->m_dXMin, from);
    v.Commands().Run(CBurstTSProcView::ID_WAVE_PAR_STATUS);
    EXPECT_EQ(g->m_dXMin, from);
    EXPECT_EQ(g->m_dXMax, to);
    // Type 3 keeps both X limits fixed, which is what holds the hour while the new axis is loaded.
    EXPECT_EQ(g->m_nXType, 3);
    const CPEAxis& status = g->m_axes.back();
    ASSERT_EQ(status.m_nQuantity, 39);
    ASSERT_EQ(status.GetSubsetCount(), 12);
    for (const CPESubset& s : status.m_subsets) EXPECT_EQ(s.m_nStyle, 2) << s.m_strLabel;
    const ChartModel& m = Model(g);
    // One horizontal line for each of the 12 status subsets; the two texts below check the first
    // and the last.
    EXPECT_EQ(m.GetNums(kHType), std::vector<double>(12, 8.0));
    EXPECT_EQ(ElementText(g->m_hChart, kHText, 0), "|lNo Pressure");
    EXPECT_EQ(ElementText(g->m_hChart, kHText, 11), "|lHigh Tilt");
}

// Follows the spectrum's X scale through automatic, manual and fixed scaling, then through a load
// that finds no spectrum.
TEST(BurstLoad, SpectrumScaleTextAndFixedScaling)
{
    ProcessedWave p;
    ASSERT_TRUE(p.loaded);
    CWaveProcParam& wp = p.env.workspace.m_waveProcParam;
    wp.m_Method = WAVE_METHOD_PUV;
    wp.m_StartFreq = 0.02;
    wp.m_EndFreq = 0.99;
    // The end frequency of 0.99 lies above the Nyquist frequency, so the X maximum expected below
    // is 0.5.
    ASSERT_EQ(p.doc.GetFileInfo()->m_Config.GetNyquistFrequency(), 0.5);
    CBurstProcView v;
    p.Show(v);
    CPEGraph* g = v.GetGraph();
    HCHART h = g->m_hChart;
    ASSERT_TRUE(v.LoadGraphData(g));
    EXPECT_EQ(g->m_nXType, 2);
    EXPECT_EQ(g->m_dXMin, RoundTo5Decimals(0.02));
    EXPECT_EQ(g->m_dXMax, 0.5);
    // The minimum is automatic (type 2): the first frequency, the float 0.02, which the X
    // scale and the scaling dialog read back as 0.02.
    {
        int mode = 0, type = 0;
        double min = 0, max = 0;
        g->GetXScale(mode, type, min, max);
        EXPECT_EQ(type, 2);
        EXPECT_EQ(min, 0.02);
        EXPECT_EQ(max, 0.5);
        CCustomize2DAxisDlg dlg(&v);
        // The graph is set before Init, which reads the scale from it.
        dlg.m_pGraph = g;
        dlg.Init();
        EXPECT_EQ(dlg.m_x.min, 0.02);
    }
    const WavePar& par = p.doc.Wave().m_WavePar;
    EXPECT_EQ(Text(h, kSubtitle2), StrPrintf("|Hm0: %.2lf  -  Tp: %.2lf  -  DirTp: %.1lf|", double{par.Hm0},
                                             double{par.Tp}, double{par.DirTp}));
    // A search from the end limited to position 0 is a test of the prefix. It pins the fixture's
    // literal 1.00, which the comparison above would not.
    EXPECT_EQ(Text(h, kSubtitle2).rfind("|Hm0: 1.00  -  Tp: ", 0), 0u);
    EXPECT_EQ(ChartGetInt(h, kShowSubtitle), 1);
    EXPECT_EQ(Text(h, kSubtitle), CSystemTime(p.doc.Wave().m_HeaderTime).Format(nullptr));
    EXPECT_EQ(Text(h, kSubtitle), CAt(0).Format(nullptr));

    // A manual scale stays.
    g->SetXScale(1, 3, 0.1, 0.2);
    v.LoadGraphData(g);
    EXPECT_EQ(g->m_dXMin, 0.1);
    EXPECT_EQ(g->m_dXMax, 0.2);
    // Type 0 gives both limits back to the automatic scale, and the load that follows fills them
    // again before fixed scaling is tried.
    g->SetXScale(1, 0, 0.0, 0.5);
    v.LoadGraphData(g);

    // Fixed scaling: the next burst keeps X.
    v.ToggleFixedScaling(g, 0);
    int check = 0;
    ChartGetCell(h, kMenuChecks, 2, 0, &check);
    EXPECT_EQ(check, 1);
    EXPECT_EQ(g->m_nXType, 3);
    EXPECT_EQ(g->m_dXMin, 0.02);
    const double x0 = GetChartDouble(h, kXMin), x1 = GetChartDouble(h, kXMax);
    // The subtitle proves that the second burst, with Hm0 2.00, was loaded while the limits
    // stayed.
    p.doc.MoveTo(NAV_NEXT);
    ASSERT_TRUE(v.LoadGraphData(g));
    EXPECT_EQ(Text(h, kSubtitle2).rfind("|Hm0: 2.00", 0), 0u);
    EXPECT_EQ(GetChartDouble(h, kXMin), x0);
    EXPECT_EQ(GetChartDouble(h, kXMax), x1);

    // A burst without a spectrum empties the chart.
    wp.m_FreqStep = 0.0;
    // wp refers to the workspace's own parameters, so the zero step is seen by this load. The
    // failure also clears the Y data, so the last burst's curve does not remain.
    EXPECT_FALSE(v.LoadGraphData(g));
    EXPECT_TRUE(Model(g).GetNums(kYData).empty());
}

// ---- Mouse ----

struct RecordingFrame final : IViewFrame {
    // Messages are only stored, in order of arrival, so a test can check their number and content.
    void PostFrameMessage(const FrameMessage& m) override { messages.push_back(m); }
    std::vector<FrameMessage> messages;
};

// Clicks on the pixel of a known burst and checks the message to the frame and the vertical mark,
// first in a mode that ignores clicks, then in profile mode.
TEST(BurstLoad, SelectAndMarkABurstWithTheMouse)
{
    RawWave w;
    CBurstTSView v;
    RecordingFrame frame;
    v.SetFrame(&frame);
    w.Show(v);
    CPEGraph* g = v.GetGraph();
    HCHART h = g->m_hChart;
    v.OnUpdate(nullptr, 1, nullptr);
    // Pixel of burst 1 (its slot time, its value).
    double x1 = 0.0;
    // The variables match the chart's element types: dates are doubles, Y values are floats.
    float y1 = 0.0f;
    ChartGetCell(h, kXDates, 0, 1, &x1);
    ChartGetCell(h, kYData, 0, 1, &y1);
    int axis = 0, px = 0, py = 0;
    double gx = x1, gy = y1;
    // The graph coordinates go in through gx and gy, and the pixel comes out in px and py.
    ChartConvertPoint(h, &axis, &px, &py, &gx, &gy, 0, 0, 1);

    // Time-series mode: a click does nothing.
    v.SetSelectMode(CPEView::SELECT_TIMESERIES);
    ChartMouseMove(h, px, py);
    ChartMouseDown(h, px, py, 1);
    ChartMouseUp(h, px, py, 1);
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_TRUE(Model(g).GetNums(kVPos).empty());

    v.SetSelectMode(CPEView::SELECT_PROFILE);
    // Cleared first, so that the value read after the move must come from the move itself.
    ChartSetInt(h, kCursorMode, 0);
    ChartMouseMove(h, px, py);
    EXPECT_EQ(ChartGetInt(h, kCursorMode), 1);
    EXPECT_EQ(ChartGetInt(h, kCursorReadout), 1);
    EXPECT_EQ(ChartGetInt(h, kCursorPoint), 1);
    ChartMouseDown(h, px, py, 1);
    ChartMouseUp(h, px, py, 1);
    ASSERT_EQ(frame.messages.size(), 1u);
    // One press and release gives one message, and its last number, 1, is the burst index.
    EXPECT_EQ(frame.messages[0], (FrameMessage{WM_SELECTION_INDEX_CHANGED, 0, 1, {}}));
    EXPECT_EQ(Model(g).GetNums(kVPos), std::vector<double>{x1});
    EXPECT_EQ(ElementText(h, kVText, 0).rfind("|b", 0), 0u);

    // Leaving the plot resets the cursor.
    ChartMouseMove(h, 1, 1);
    EXPECT_EQ(ChartGetInt(h, kCursorMode), 0);
    EXPECT_EQ(ChartGetInt(h, kCursorReadout), 0);

    // The frame's message marks another burst.
    EXPECT_EQ(v.OnSelectionIndexChanged(4), 1);
    double x4 = 0.0;
    ChartGetCell(h, kXDates, 0, 4, &x4);
    // The vector holds a single position, so the new mark replaced the one at burst 1.
    EXPECT_EQ(Model(g).GetNums(kVPos), std::vector<double>{x4});
}

} // namespace
