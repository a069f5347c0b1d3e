// The current time-series pane: the toolbar's commands and their update rule, adding graph
// types through the depth-cell dialog, the pane's workspace section.
#include "charts/ContTSView.h"

#include "charts/GraphSection.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/PaneFixtures.h"
#include "platform/chart/ChartModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace chartprop;
using namespace doctest;

namespace {

// Answers the depth-cell dialog with a number (or Cancel) and keeps what it was asked.
class ScriptedRunner final : public IDepthCellDlgRunner {
public:
    // Copies what the dialog was filled with before deciding, so a test can check the question
    // even when it is cancelled. The scripted number goes into m_nCellNumber on the OK path alone;
    // with cancel set the dialog keeps the number it came with.
    int Run(CDepthCellDlg& d) override
    {
        asked.push_back(d.m_nCellNumber);
        zCell = d.m_bZCell;
        cells = d.m_nCells;
        cellSize = d.m_dCellSize;
        blanking = d.m_dBlanking;
        refDepth = d.m_dRefDepth;
        if (cancel)
            return CDepthCellDlg::IDCANCEL;
        d.m_nCellNumber = answer;
        return CDepthCellDlg::IDOK;
    }
    int answer = 1;
    bool cancel = false;
    std::vector<int> asked;
    bool zCell = false;
    int cells = 0;
    double cellSize = 0, blanking = 0, refDepth = -1;
};

using panetest::ProfilerFile;

// A pane over a loaded document with a contour view beside it.
struct Pane {
    // Declaration order matters: doc refers into loadedDoc, so loadedDoc must be built first, and
    // view comes last because it is handed pointers to contour and runner. Members are destroyed
    // in reverse, so the view goes before the things it points to.
    panetest::LoadedDoc loadedDoc;
    CContTSDoc& doc;
    BOOL loaded;
    CPEView contour;
    CPEGraph* contourGraph;
    ScriptedRunner runner;
    CContTSView view;
    explicit Pane(const testsupport::Bytes& bytes = CurrentProfilerFile())
        : loadedDoc(bytes), doc(loadedDoc.doc), loaded(loadedDoc.loaded)
    {
        contourGraph = contour.AddGraph([] { return std::make_unique<CPEGraph>(); });
        contourGraph->InitChart();
        view.SetDocument(&doc);
        view.SetContourView(&contour);
        view.SetDepthCellRunner(&runner);
        // Runs after the document, contour view and runner are set, and makes the default graph
        // with axes 7 and 8 that many tests below start from. It loads no data into the chart, as
        // the refresh test shows.
        view.OnInitialUpdate();
    }
    // Needs a graph made by the initial update or read from a workspace section: the cast result
    // is dereferenced directly, so calling it on a pane without a graph is undefined.
    CContTSGraph& G() { return *dynamic_cast<CContTSGraph*>(view.GetGraph()); }
    std::vector<int> Types()
    {
        std::vector<int> t;
        for (const CPEAxis& a : G().m_axes)
            t.push_back(a.m_nQuantity);
        return t;
    }
};

TEST(ContTSView, CommandsMapToTheirGraphTypes)
{
    // The ids cannot be turned into types with one offset. 32973 gives 19 while 32974 gives 18,
    // and 32997 gives 5 while 32998 gives 4, so a reordering of the mapping shows up here. The ids
    // just outside the commands, 32967 and 33002, and 0 must give -1.
    const std::pair<int, int> table[] = {
        {32967, -1}, {32968, 13}, {32969, 14}, {32970, 15}, {32971, 16}, {32972, 17}, {32973, 19}, {32974, 18},
        {32975, 20}, {32976, 21}, {32977, 22}, {32978, 23}, {32979, 24}, {32980, 25}, {32981, 26}, {32982, 27},
        {32983, 28}, {32984, 29}, {32985, 30}, {32986, 31}, {32987, 32}, {32988, 33}, {32989, 34}, {32990, 10},
        {32991, 11}, {32992, 12}, {32993, 0}, {32994, 1}, {32995, 2}, {32996, 3}, {32997, 5}, {32998, 4},
        {32999, 7}, {33000, 8}, {33001, 9}, {33002, -1}, {0, -1},
    };
    for (auto [id, type] : table)
        EXPECT_EQ(CContTSView::CommandToGraphType(id), type) << id;
    // No command gives type 6.
    for (int id = 32968; id <= 33001; ++id)
        EXPECT_NE(CContTSView::CommandToGraphType(id), 6) << id;
}

TEST(ContTSView, ContourQuantitiesMapToPerCellTypes)
{
    // Two blocks of quantities have a per-cell type, 0 to 11 with offset 13 and 17 to 26 with
    // offset 8, so 11 gives 24 and 17 gives 25 with no hole between the types. The loop also walks
    // the gap from 12 to 16 and both outer sides, which must give -1.
    for (int q = -2; q <= 30; ++q) {
        const int want = q >= 0 && q <= 11 ? q + 13 : q >= 17 && q <= 26 ? q + 8 : -1;
        EXPECT_EQ(CContTSView::QuantityToCellGraphType(q), want) << q;
    }
}

TEST(ContTSView, TheInitialUpdateMakesTheDefaultGraphUnlessAWorkspaceIsRead)
{
    Pane p;
    ASSERT_TRUE(p.loaded);
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8}));

    CContTSView reading;
    bool loading = true;
    reading.SetLoadingWorkspaceFlag(&loading);
    reading.OnInitialUpdate();
    EXPECT_EQ(reading.GetGraph(), nullptr);
}

TEST(ContTSView, PerCellCommandsNeedACellMarkAndChecksFollowTheAxes)
{
    Pane p;
    for (int id = 32968; id <= 33001; ++id) {
        const CContTSView::CommandState s = p.view.OnUpdateGraphCommand(id);
        // Ids from 32990 on give types 0 to 12, which need no cell mark; the lower ones give the
        // per-cell types 13 to 34. The two checked ids are those of the default axes, 7 and 8.
        EXPECT_EQ(s.enabled, id >= 32990) << id;
        EXPECT_EQ(s.checked, id == 32999 || id == 33000) << id;
    }
    // Called anyway, a per-cell command changes nothing.
    p.view.OnGraphCommand(32968);
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8}));

    p.contourGraph->m_cellMarks.Add("c", 3.0, 3, 0, static_cast<int>(0xFF0000FFu));
    EXPECT_TRUE(p.view.OnUpdateGraphCommand(32968).enabled);
    p.view.OnGraphCommand(32968);
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8, 13}));
    EXPECT_EQ(p.view.OnUpdateGraphCommand(32968), (CContTSView::CommandState{true, true}));
    // Types 0 .. 5 stay checked while any axis of theirs exists.
    p.runner.answer = 2;
    p.view.OnGraphCommand(32993);
    p.runner.answer = 5;
    p.view.OnGraphCommand(32993);
    EXPECT_TRUE(p.view.OnUpdateGraphCommand(32993).checked);
    // Number 2 was added first, so asking for it again removes that axis, while the one for number
    // 5 keeps the command checked. The last command removes that one too and the check goes.
    p.runner.answer = 2;
    p.view.OnGraphCommand(32993);
    EXPECT_TRUE(p.view.OnUpdateGraphCommand(32993).checked);
    p.runner.answer = 5;
    p.view.OnGraphCommand(32993);
    EXPECT_FALSE(p.view.OnUpdateGraphCommand(32993).checked);
}

TEST(ContTSView, AddingATypeKeepsTheXRangeAndAsksForTheCell)
{
    Pane p;
    ASSERT_TRUE(p.loaded);
    CContTSGraph& g = p.G();
    g.SetXScale(1, 3, 46082.5, 46082.6);
    g.Rebuild();
    p.runner.answer = 4;
    p.view.AddGraphType(&g, 0);
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8, 0}));
    int mode = 0, type = 0;
    double min = 0, max = 0;
    // The range in effect (the chart's after its last rebuild), not only the one set.
    g.GetXScale(mode, type, min, max);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(min, 46082.5);
    EXPECT_EQ(max, 46082.6);
    // The dialog: the file's cells, no Z cell, start at cell 1, no reference depth.
    ASSERT_EQ(p.runner.asked, std::vector<int>{1});
    EXPECT_EQ(p.runner.cells, 20);
    EXPECT_FALSE(p.runner.zCell);
    EXPECT_EQ(p.runner.refDepth, 0.0);
    EXPECT_EQ(p.runner.cellSize, p.doc.GetCellSize());
    EXPECT_EQ(p.runner.blanking, p.doc.GetBlankingDistance());
    // Number 4 without Z cell is cell index 3, labelled 4.
    EXPECT_EQ(g.m_axes.back().m_subsets.front().m_nParameter, 3);
    EXPECT_EQ(g.m_axes.back().m_subsets.front().m_strLabel, "Speed 4");
    // The data came with it.
    EXPECT_EQ(ChartGetInt(g.m_hChart, kPoints), 10);
}

TEST(ContTSView, CancelLeavesTheGraphUnchanged)
{
    Pane p;
    CContTSGraph& g = p.G();
    // A copy by value: a reference would follow the live chart, and the comparisons below would
    // hold whatever the cancelled calls did.
    const ChartModel before = *ChartGetModel(g.m_hChart);
    p.runner.cancel = true;
    for (int type : {0, 1, 2, 3, 4, 5})
        p.view.AddGraphType(&g, type);
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8}));
    EXPECT_EQ(p.runner.asked.size(), 6u);
    EXPECT_EQ(ChartGetModel(g.m_hChart)->All().size(), before.All().size());
    EXPECT_EQ(ChartGetModel(g.m_hChart)->GetNums(kYData), before.GetNums(kYData));
}

TEST(ContTSView, TypesZeroToFiveShowOncePerCell)
{
    Pane p;
    CContTSGraph& g = p.G();
    // Numbers 2 and 7 are cell indexes 1 and 6 in a file without a Z cell. For types 0 to 5 the
    // type and the cell together identify an axis, so a second cell adds a second axis instead of
    // toggling the first.
    for (int type : {0, 1, 2, 3, 4, 5}) {
        p.runner.answer = 2;
        p.view.AddGraphType(&g, type);
        p.runner.answer = 7;
        p.view.AddGraphType(&g, type);
    }
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
    for (int type : {0, 1, 2, 3, 4, 5}) {
        p.runner.answer = 2;
        p.view.AddGraphType(&g, type);
        EXPECT_EQ(g.FindAxis(type, 1), -1) << type;
        EXPECT_NE(g.FindAxis(type, 6), -1) << type;
    }
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8, 0, 1, 2, 3, 4, 5}));
}

TEST(ContTSView, TheDepthCellMapsTheNumberFromItsBase)
{
    struct Case {
        bool zCell;
        int number;
        int index; // -1: nothing added
    };
    // Without a Z cell the numbers run from 1 to 20 and the index is the number minus 1; with one
    // they run from 0 to 19 and the index is the number itself. So 20 is the last cell in the
    // first layout and out of range in the second.
    const Case cases[] = {
        {false, 0, -1}, {false, 1, 0}, {false, 20, 19}, {false, 21, -1},
        {true, 0, 0},   {true, 1, 1},  {true, 20, -1},  {true, 21, -1},
    };
    for (const Case& c : cases) {
        Pane p(ProfilerFile(20, c.zCell));
        ASSERT_TRUE(p.loaded);
        ASSERT_EQ(p.doc.IsZCellLayout() != FALSE, c.zCell);
        p.runner.answer = c.number;
        EXPECT_EQ(p.view.AskDepthCell(20), c.index) << c.zCell << " " << c.number;
        EXPECT_EQ(p.runner.asked.back(), c.zCell ? 0 : 1);
        p.view.AddGraphType(&p.G(), 0);
        if (c.index < 0) {
            EXPECT_EQ(p.Types(), (std::vector<int>{7, 8})) << c.zCell << " " << c.number;
        } else {
            EXPECT_NE(p.G().FindAxis(0, c.index), -1) << c.zCell << " " << c.number;
        }
    }
}

TEST(ContTSView, TheFourthBeamComesWithAFourBeamXb3rpFileOnly)
{
    for (int beams : {4, 3}) {
        panetest::LoadedDoc d(Xb3rpProfilerFile(beams), [](CContTSDoc&) {});
        ASSERT_TRUE(d.loaded) << beams;
        ASSERT_TRUE(d.doc.IsXb3rpInstrument());
        ScriptedRunner runner;
        CContTSView view;
        view.SetDocument(&d.doc);
        view.SetDepthCellRunner(&runner);
        view.OnInitialUpdate();
        view.OnUpdate(nullptr, 1, nullptr); // the first load tells the graph the file's platform
        view.AddGraphType(view.GetGraph(), 3);
        CPEGraph* g = view.GetGraph();
        const CPEAxis& a = g->m_axes.back();
        ASSERT_EQ(a.m_nQuantity, 3);
        ASSERT_EQ(a.GetSubsetCount(), beams == 4 ? 4 : 3) << beams;
        if (beams == 4) {
            EXPECT_EQ(a.m_subsets.back().m_strLabel, "Vel Beam4 1");
            // The fourth beam has no series.
            const int n = d.doc.GetGraphData().GetCount();
            // The chart keeps the Y values of its series one after another, n for each, so a
            // series starts at its chart index times n: index 2 with n = 10 starts at value 20.
            const std::vector<double>& ys = ChartGetModel(g->m_hChart)->GetNums(kYData);
            const size_t first = static_cast<size_t>(a.m_subsets.back().m_nChartIndex) * static_cast<size_t>(n);
            ASSERT_GE(ys.size(), first + static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                EXPECT_EQ(ys[first + static_cast<size_t>(i)], -99999.0) << i;
        }
    }
}

// A single-cell profiler (instrument type 2).
testsupport::Bytes SingleCellFile() { return ProfilerFile(1, false); }

TEST(ContTSView, ASingleCellProfilerAddsWithoutAsking)
{
    Pane p(SingleCellFile());
    ASSERT_TRUE(p.loaded);
    p.view.AddGraphType(&p.G(), 2);
    EXPECT_TRUE(p.runner.asked.empty());
    EXPECT_EQ(p.Types(), (std::vector<int>{7, 8, 2}));
    const CPESubset& s = p.G().m_axes.back().m_subsets.front();
    // -1 stands for no cell: the label then has no number, where the adding test gets "Speed 4"
    // for index 3.
    EXPECT_EQ(s.m_nParameter, -1);
    EXPECT_EQ(s.m_strLabel, "Vel X");
}

TEST(ContTSView, RefreshReloadsAndAZeroHintDoesNothing)
{
    Pane p;
    CContTSGraph& g = p.G();
    // A hint of 0 leaves the chart as the initial update made it, without Y values. The refresh
    // then loads 50 values, ten points for five series; an id with no handler makes Run return
    // false.
    p.view.OnUpdate(nullptr, 0, nullptr);
    EXPECT_TRUE(ChartGetModel(g.m_hChart)->GetNums(kYData).empty());
    EXPECT_TRUE(p.view.Commands().Run(CPEView::ID_WINDOW_REFRESH));
    EXPECT_EQ(ChartGetModel(g.m_hChart)->GetNums(kYData).size(), 5u * 10u);
    EXPECT_FALSE(p.view.Commands().Run(12345));
}

// ---- the workspace section ----

std::vector<uint8_t> Stored(IArchivedView& v)
{
    // The archive decides the direction: built empty it stores, built from bytes, as in the tests
    // below, it makes the same Serialize read.
    CArchive ar;
    v.Serialize(ar);
    return ar.GetBuffer();
}

TEST(ContTSView, AWorkspaceRoundTripKeepsTheTypesChecksAndStatusLines)
{
    Pane p;
    p.runner.answer = 3;
    p.view.AddGraphType(&p.G(), 0);
    p.view.AddGraphType(&p.G(), 11);
    p.view.AddGraphType(&p.G(), 2);
    p.contourGraph->m_cellMarks.Add("c", 3.0, 3, 0, static_cast<int>(0xFF0000FFu));
    p.view.AddGraphType(&p.G(), 13);
    const std::vector<uint8_t> bytes = Stored(p.view);

    Pane back;
    // The initial update already gave this pane a default graph. OnDestroy comes before the read,
    // so the one graph counted below is the stored one.
    back.view.OnDestroy();
    CArchive in(bytes);
    back.view.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(back.view.m_graphs.size(), 1u);
    EXPECT_EQ(back.Types(), (std::vector<int>{7, 8, 0, 11, 2, 13}));
    back.contourGraph->m_cellMarks.Add("c", 3.0, 3, 0, static_cast<int>(0xFF0000FFu));
    // The ids stand for types 7, 8, 0, 11, 2 and 13, the axes just read. 32968 is a per-cell
    // command, and this pane's contour had no mark until the line above. 32994 stands for type 1,
    // which was not stored.
    for (int id : {32999, 33000, 32993, 32991, 32995, 32968})
        EXPECT_TRUE(back.view.OnUpdateGraphCommand(id).checked) << id;
    EXPECT_FALSE(back.view.OnUpdateGraphCommand(32994).checked);
    // The status axis draws its four lines again.
    EXPECT_EQ(ChartGetModel(back.G().m_hChart)->GetNums(kHPos), (std::vector<double>{1, 2, 3, 4}));
    // A toggle removes the stored axis instead of adding a second one.
    back.view.AddGraphType(&back.G(), 11);
    EXPECT_EQ(back.Types(), (std::vector<int>{7, 8, 0, 2, 13}));
}

using panetest::HandSection;

TEST(ContTSView, TheSectionReadsBytesLaidOutByHand)
{
    const std::vector<uint8_t> bytes = HandSection(1);
    ASSERT_EQ(bytes.size(), 4u + kMinGraphSectionBytes);
    CContTSView view;
    CArchive in(bytes);
    view.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(view.m_graphs.size(), 1u);
    CPEGraph* g = view.GetGraph();
    EXPECT_NE(dynamic_cast<CContTSGraph*>(g), nullptr);
    EXPECT_EQ(g->m_nXMode, 1);
    EXPECT_EQ(g->m_nXType, 3);
    EXPECT_EQ(g->m_dXMin, 46082.0);
    EXPECT_EQ(g->m_dXMax, 46083.0);
    // An empty engine state is refused: the chart is set up again as a time-series chart.
    EXPECT_EQ(ChartGetModel(g->m_hChart)->GetText(kTitle), "Current and sensor data");

    // Stored: the count, then the graph's section.
    const std::vector<uint8_t> stored = Stored(view);
    ASSERT_GT(stored.size(), bytes.size());
    // Only the start is compared, the count and the first 36 bytes of the graph. The view now
    // stores a chart that has been set up where the hand-made section had an empty engine state,
    // so the whole is longer.
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.begin() + 40),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 40));
}

TEST(ContTSView, AGraphCountBeyondTheBytesIsRefusedBeforeAnyChart)
{
    // A count far too large, a negative one, and one that misses the needed size by a single byte.
    // The reader has to compare the count with the bytes left before it makes a graph.
    for (int32_t count : {1000000, -1, 2}) {
        std::vector<uint8_t> bytes = HandSection(count);
        if (count == 2)
            bytes.resize(bytes.size() - 1); // the second graph lacks a byte: 2 x 46 - 1 left
        CContTSView view;
        CArchive in(bytes);
        try {
            view.Serialize(in);
            ADD_FAILURE() << count;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CArchiveException::badLength) << count;
            EXPECT_NE(std::string(e.what()).find("graphs"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(view.m_graphs.empty()) << count;
    }
}

TEST(ContTSView, RecreateGraphsGivesEveryViewADefaultGraph)
{
    // A shell whose views are two time-series panes.
    class Shell final : public IDocumentShell {
    public:
        void ViewsUpdated(int) override {}
        void UpdatePropertiesPane(const CFileInfo&) override {}
        int GetFrameCount() override { return 1; }
        bool OpenNewFrame() override { return false; }
        std::vector<IArchivedView*> GetViewList() override { return {&a, &b}; }
        CContTSView a, b;
    } shell;
    DocEnv env(CContTSDoc::kViewsPerFrame);
    DocumentContext context = env.Context();
    // The shell goes into the context before the document is built from it; RecreateGraphs reaches
    // the two views through it.
    context.shell = &shell;
    CContTSDoc doc(context);
    RecreateGraphs(doc);
    for (CContTSView* v : {&shell.a, &shell.b}) {
        ASSERT_EQ(v->m_graphs.size(), 1u);
        EXPECT_EQ(v->GetGraph()->GetAxisCount(), 2);
        EXPECT_EQ(ChartGetModel(v->GetGraph()->m_hChart)->GetText(kTitle), "Current and sensor data");
    }
}

} // namespace

TEST(ContTSView, FixedScalingKeepsEveryAxisAsDrawnThroughAReload)
{
    Pane p;
    CContTSGraph& g = p.G();
    ASSERT_GE(g.GetAxisCount(), 1);
    HCHART h = g.m_hChart;
    // Rebuilds first so the picture reflects the current axis settings, then renders to PNG bytes,
    // which lets two states be compared exactly.
    auto picture = [&] {
        g.Rebuild();
        return ChartRenderBytes(h, ChartFormat::Png, 640, 400, 1.0);
    };
    // The left and right ends of every axis, as the chart reads them.
    auto ranges = [&] {
        std::vector<double> r;
        for (int key = 0; key < g.GetAxisCount(); ++key) {
            // The range properties are read for the working axis, so it is switched before each
            // group of reads and set back to 0 afterwards.
            ChartSetInt(h, kWorkingAxis, key);
            for (int prop : {kYMin, kYMax, kRMin, kRMax})
                r.push_back(GetChartDouble(h, prop));
        }
        ChartSetInt(h, kWorkingAxis, 0);
        return r;
    };
    ASSERT_TRUE(p.view.Commands().Run(CPEView::ID_WINDOW_REFRESH));
    const std::vector<uint8_t> before = picture();
    const std::vector<double> drawn = ranges();
    for (int key = 0; key < g.GetAxisCount(); ++key) {
        const int unchecked = 0;
        // The menu check at this cell is cleared before each toggle, so every axis starts from the
        // unchecked state and the toggle turns auto scaling off.
        ChartSetCell(h, kMenuChecks, 2, 0, &unchecked);
        p.view.ToggleFixedScaling(&g, key);
        EXPECT_FALSE(g.GetAxis(key)->HasAutoScale()) << key;
    }
    EXPECT_EQ(ranges(), drawn);
    EXPECT_TRUE(picture() == before);
    // The document read again (a new ensemble): the ranges stay as they were.
    EXPECT_TRUE(p.view.Commands().Run(CPEView::ID_WINDOW_REFRESH));
    EXPECT_EQ(ranges(), drawn);
}
