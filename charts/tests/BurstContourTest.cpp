// The directional spectrum graph on a document of synthetic spectra, the wave views' workspace
// sections and pictures of the wave panes.
#include "charts/BurstGraphs.h"
#include "charts/BurstViews.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/ChartReadBack.h"
#include "platform/Archive.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartModel.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;
using namespace chartreadback;

namespace {

// A wave document whose directional spectrum is set by the test: b frequencies from f0 in
// steps of df, row k at 10k degrees, energy e0 + k x de (or energy (row, bin) when given).
class SyntheticSpectrumDoc final : public CBurstTSDoc {
public:
    int GetDirectionalSpectrum(int d, int id, float* scale, const float** f, const float** dir,
                               const float** e) override
    {
        lastId = id;
        if (bins <= 0) return 0;
        const size_t n = static_cast<size_t>(d) * static_cast<size_t>(bins);
        m_f.resize(n);
        m_d.resize(n);
        m_e.resize(n);
        for (int k = 0; k < d; ++k)
            for (int i = 0; i < bins; ++i) {
                const size_t at = static_cast<size_t>(k * bins + i);
                m_f[at] = static_cast<float>(f0 + i * df);
                m_d[at] = static_cast<float>(10.0 * k);
                m_e[at] = static_cast<float>(energy ? energy(k, i) : e0 + k * de);
            }
        if (scale) *scale = scaleValue;
        *f = m_f.data();
        *dir = m_d.data();
        *e = m_e.data();
        return bins;
    }
    int bins = 5;
    double f0 = 0.1, df = 0.1, e0 = 0.0, de = 0.01;
    float scaleValue = 0.01f;
    std::function<double(int row, int bin)> energy;
    int lastId = -1;

private:
    std::vector<float> m_f, m_d, m_e;
};

struct ContourPane {
    SyntheticSpectrumDoc doc;
    CBurstContourView view;
    CBurstContourGraph* g = nullptr;
    ContourPane()
    {
        view.SetDocument(&doc);
        view.OnInitialUpdate();
        g = view.GetContourGraph();
    }
    HCHART h() const { return g->m_hChart; }
};

TEST(BurstContour, RowColoursFollowTheColourScale)
{
    const std::pair<int, int> rows[] = {{0, 0}, {1, 2}, {18, 31}, {35, 61}, {36, 62}};
    ContourPane p;
    ASSERT_NE(p.g, nullptr);
    ASSERT_TRUE(p.view.LoadGraphData(p.g));
    EXPECT_EQ(ChartGetInt(p.h(), kSubsets), 37);
    EXPECT_EQ(ChartGetInt(p.h(), kPoints), 5);
    for (auto [row, level] : rows) {
        EXPECT_EQ(CBurstContourGraph::RowLevel(row), level) << row;
        int colour = 0;
        ChartGetElement(p.h(), kSubsetColour, row, &colour);
        EXPECT_EQ(static_cast<uint32_t>(colour), CHART_COLOR_TABLE[static_cast<size_t>(level)]) << row;
    }
    EXPECT_EQ(Model(p.g).GetNums(kZData).size(), 37u * 5);
    EXPECT_EQ(p.doc.lastId, CBurstContourGraph::kAstSpectrum);
}

TEST(BurstContour, ScaleValueSetsTheBandStepOnlyInsideItsRange)
{
    ContourPane p;
    const std::pair<float, double> cases[] = {{0.0004f, 0.0004f}, {100.0f, 0.0004f}, {1e-5f, 0.0004f}, {0.5f, 0.5f},
                                              {200.0f, 0.5f}};
    for (auto [value, step] : cases) {
        p.doc.scaleValue = value;
        p.view.LoadGraphData(p.g);
        EXPECT_EQ(GetChartDouble(p.h(), kContourStep), step) << value;
    }
}

TEST(BurstContour, AutomaticFrequencyRangeIsRounded)
{
    ContourPane p;
    p.doc.f0 = 0.0312345678;
    p.doc.df = 0.1;
    p.view.LoadGraphData(p.g);
    const double last = static_cast<float>(0.0312345678 + 4 * 0.1);
    EXPECT_EQ(p.g->m_nXType, 0);
    EXPECT_EQ(p.g->m_dXMin, RoundTo5Decimals(static_cast<float>(0.0312345678)));
    EXPECT_EQ(p.g->m_dXMax, RoundTo5Decimals(last));
    // Pinned: with scale type 0 the engine draws the data's range (the frequencies as the
    // decimals their floats stand for), whatever the graph holds.
    const ChartLayout* L = ChartGetLayout(p.h());
    ASSERT_TRUE(L && L->valid);
    EXPECT_EQ(L->x.min, 0.031234568);
    EXPECT_EQ(L->x.max, 0.43123457);
    EXPECT_EQ(static_cast<float>(L->x.max), last);
    // Pinned: the scale maximum read back is the range drawn, so a wider burst keeps the
    // earlier maximum.
    p.doc.df = 0.2;
    p.view.LoadGraphData(p.g);
    EXPECT_EQ(p.g->m_dXMax, RoundTo5Decimals(last));
    // Frequencies from 0.02 Hz: the scale reads back 0.02, not the float's 0.0199999996.
    ContourPane from2;
    from2.doc.f0 = 0.02;
    from2.view.LoadGraphData(from2.g);
    int mode = 0, type = 0;
    double min = 0, max = 0;
    from2.g->GetXScale(mode, type, min, max);
    EXPECT_EQ(min, 0.02);
    EXPECT_EQ(from2.g->m_dXMin, 0.02);
    from2.view.ToggleFixedScaling(from2.g, 0);
    EXPECT_EQ(from2.g->m_nXType, 3);
    EXPECT_EQ(from2.g->m_dXMin, 0.02);
    // The Nyquist frequency (0.5 without a configuration) bounds the range.
    ContourPane wide;
    wide.doc.df = 0.2;
    wide.view.LoadGraphData(wide.g);
    EXPECT_EQ(wide.g->m_dXMax, 0.5);
    // No spectrum: the chart is emptied.
    p.doc.bins = 0;
    EXPECT_FALSE(p.view.LoadGraphData(p.g));
    EXPECT_TRUE(Model(p.g).GetNums(kYData).empty());
}

TEST(BurstContour, FixedScalingKeepsXAndYWhileZFollowsTheData)
{
    ContourPane p;
    p.view.LoadGraphData(p.g);
    p.view.ToggleFixedScaling(p.g, 0);
    int check = 0;
    ChartGetCell(p.h(), kMenuChecks, 2, 0, &check);
    ASSERT_EQ(check, 1);
    const ChartLayout before = *ChartGetLayout(p.h());
    p.doc.f0 = 0.05;
    p.doc.df = 0.05;
    p.doc.de = 0.02;
    p.view.LoadGraphData(p.g);
    const ChartLayout& after = *ChartGetLayout(p.h());
    EXPECT_EQ(after.x.min, before.x.min);
    EXPECT_EQ(after.x.max, before.x.max);
    EXPECT_EQ(after.axes[0].left.min, before.axes[0].left.min);
    EXPECT_EQ(after.axes[0].left.max, before.axes[0].left.max);
    EXPECT_NEAR(after.z.max, 36 * 0.02, 1e-6);
    EXPECT_NEAR(before.z.max, 36 * 0.01, 1e-6);
    // Off again: X follows the data.
    p.view.ToggleFixedScaling(p.g, 0);
    EXPECT_EQ(ChartGetInt(p.h(), kXType), 0);
    EXPECT_EQ(ChartGetInt(p.h(), kYType), 0);
}

TEST(BurstContour, SpectrumCommandsTitlesAndChecks)
{
    ContourPane p;
    const std::pair<int, const char*> titles[] = {{232, "Velocity spectrum (m2/Hz)"},
                                                  {233, "Pressure spectrum (m2/Hz)"},
                                                  {234, "AST spectrum (m2/Hz)"},
                                                  {7, "  ( )"}};
    for (auto [code, title] : titles) {
        p.view.ShowSpectrum(code);
        EXPECT_EQ(Text(p.h(), kTitle), title);
        EXPECT_EQ(Text(p.h(), kRLabel), "Spectrum (m2/Hz)");
        EXPECT_EQ(p.doc.lastId, code);
    }
    EXPECT_TRUE(p.view.Commands().Run(CBurstContourView::ID_DIRSPEC_VELOCITY));
    EXPECT_EQ(p.g->GetQuantity(), 232);
    EXPECT_TRUE(p.view.IsCommandChecked(CBurstContourView::ID_DIRSPEC_VELOCITY));
    EXPECT_FALSE(p.view.IsCommandChecked(CBurstContourView::ID_DIRSPEC_AST));
    EXPECT_EQ(p.g->m_nYType, 3);
    EXPECT_EQ(p.g->m_dYMax, 360.0);
}

// ---- Pictures ----

TEST(BurstContour, BandsLandInTheColoursOfTheirLevels)
{
    ContourPane p;
    p.view.LoadGraphData(p.g);
    const CairoCanvas* image = ChartLastImage(p.h());
    ASSERT_NE(image, nullptr);
    // The band between rows k and k + 1 is band k (energies k x step): subset k's colour.
    for (int k : {0, 5, 17, 30, 35}) {
        int axis = 0, px = 0, py = 0;
        double gx = 0.3, gy = 10.0 * k + 5.0;
        ChartConvertPoint(p.h(), &axis, &px, &py, &gx, &gy, 0, 0, 1);
        EXPECT_EQ(image->PixelAt(px, py), CHART_COLOR_TABLE[static_cast<size_t>(CBurstContourGraph::RowLevel(k))])
            << k << " at " << px << "," << py;
    }
}

TEST(BurstContour, ThePeaksBandIsDrawnAtThePeakOnly)
{
    // 37 directions x 100 frequencies from 0.02 Hz in steps of 0.005 Hz, a peak at 0.1 Hz and
    // 200 deg (bin 16, row 20) in band 28 of step 0.05. Its neighbours lie in bands 26 and 25,
    // so the mean of any cell's corners stays in band 25 or below; band 28 is reached within a
    // seventh of a cell of the peak, and its colour shows at the peak's pixel and nowhere
    // outside the four cells around it.
    ContourPane p;
    p.view.OnSize(900, 600);
    p.doc.bins = 100;
    p.doc.f0 = 0.02;
    p.doc.df = 0.005;
    p.doc.scaleValue = 0.05f;
    p.doc.energy = [](int row, int bin) {
        const double df = (bin - 16) / 4.0, dd = (row - 20) / 3.0;
        return 1.4125 * std::exp(-df * df - dd * dd);
    };
    ASSERT_TRUE(p.view.LoadGraphData(p.g));
    const CairoCanvas* image = ChartLastImage(p.h());
    ASSERT_NE(image, nullptr);
    const ChartLayout* L = ChartGetLayout(p.h());
    ASSERT_TRUE(L && L->valid);
    const AxisLayout& a = L->axes.at(0);
    auto px = [&](int bin) { return ScaleToPixel(L->x, static_cast<float>(0.02 + bin * 0.005), L->plot.x, L->plot.w, false); };
    auto py = [&](int row) { return ScaleToPixel(a.left, 10.0 * row, a.rect.y, a.rect.h, !a.inverted); };
    const double zMin = L->z.min;
    EXPECT_EQ(static_cast<int>((static_cast<float>(1.4125) - zMin) / 0.05f), 28);
    const uint32_t band28 = CHART_COLOR_TABLE[static_cast<size_t>(CBurstContourGraph::RowLevel(28))];
    EXPECT_EQ(image->PixelAt(static_cast<int>(px(16)), static_cast<int>(py(20))), band28);
    // Over the plot (the colour key beside it shows every band).
    int inside = 0;
    for (int y = static_cast<int>(a.rect.y); y <= a.rect.y + a.rect.h; ++y)
        for (int x = static_cast<int>(a.rect.x); x <= a.rect.x + a.rect.w; ++x) {
            if (image->PixelAt(x, y) != band28) continue;
            ++inside;
            EXPECT_TRUE(x + 1 > px(15) && x < px(17) && y + 1 > py(21) && y < py(19)) << x << "," << y;
        }
    EXPECT_GE(inside, 1);
    // Band 27 rings the peak: drawn, and not only at a pixel.
    const uint32_t band27 = CHART_COLOR_TABLE[static_cast<size_t>(CBurstContourGraph::RowLevel(27))];
    int ring = 0;
    for (int y = static_cast<int>(py(21)); y < py(19); ++y)
        for (int x = static_cast<int>(px(15)); x < px(17); ++x) ring += image->PixelAt(x, y) == band27;
    EXPECT_GT(ring, 4);
}

// The colours of the pixels inside a rectangle.
bool HasColour(const CairoCanvas& image, const CanvasRect& r, uint32_t colour)
{
    for (int y = static_cast<int>(r.y) + 1; y < static_cast<int>(r.y + r.h) - 1; ++y)
        for (int x = static_cast<int>(r.x) + 1; x < static_cast<int>(r.x + r.w) - 1; ++x)
            if (image.PixelAt(x, y) == colour) return true;
    return false;
}

struct RawDoc {
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file{WaveProfilerFile(), ".zmp"};
    CBurstTSDoc doc{env.Context()};
    RawDoc()
    {
        CSystemTime from = CAt(0), to = CAt(25200);
        doc.LoadFile(file.PathString(), CAt(0), CAt(25200), from, to);
        const int ids[] = {100};
        doc.BuildBurstSeries(REC_WAVE_HEADER, ids, nullptr, nullptr);
    }
};

TEST(BurstPictures, ThreeBeamBurstPaneDrawsQualityInCyan)
{
    RawDoc d;
    CBurstView v;
    v.SetDocument(&d.doc);
    v.OnInitialUpdate();
    CPEGraph* g = v.GetGraph();
    v.Commands().Run(CBurstView::ID_BURST_AMP_ALL);
    ASSERT_TRUE(v.LoadGraphData(g));
    const CairoCanvas* image = ChartLastImage(g->m_hChart);
    ASSERT_NE(image, nullptr);
    const ChartLayout* L = ChartGetLayout(g->m_hChart);
    ASSERT_EQ(L->axes.size(), 4u);
    // The dB axis (the fourth) and the counts axis (the third) both draw "Quality" in cyan.
    EXPECT_TRUE(HasColour(*image, L->axes[3].rect, 0xFFFFFF00u));
    EXPECT_TRUE(HasColour(*image, L->axes[2].rect, 0xFFFFFF00u));
    // The velocity axis (the second) has no cyan fourth beam.
    EXPECT_FALSE(HasColour(*image, L->axes[1].rect, 0xFFFFFF00u));
    EXPECT_TRUE(HasColour(*image, L->axes[1].rect, 0xFF00FF00u));
}

TEST(BurstPictures, ParameterPaneDrawsTheStatusLines)
{
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file(ProcessedWaveFile(), ".skb");
    CBurstTSProcDoc doc(env.Context());
    CSystemTime from = CAt(0), to = CAt(14400);
    doc.LoadFile(file.PathString(), CAt(0), CAt(14400), from, to);
    CBurstTSProcView v;
    v.SetDocument(&doc);
    v.OnInitialUpdate();
    CPEGraph* g = v.GetGraph();
    v.Commands().Run(CBurstTSProcView::ID_WAVE_PAR_STATUS);
    ASSERT_TRUE(v.LoadGraphData(g));
    const CairoCanvas* image = ChartLastImage(g->m_hChart);
    ASSERT_NE(image, nullptr);
    const ChartLayout* L = ChartGetLayout(g->m_hChart);
    ASSERT_EQ(L->axes.size(), 4u);
    const AxisLayout& status = L->axes[3];
    // A grey line at each of the twelve flag values 1 .. 12 of the 0 .. 13 axis.
    for (int k = 1; k <= 12; ++k) {
        const double y = status.rect.y + status.rect.h * (1.0 - k / 13.0);
        const CanvasRect row{status.rect.x, y - 2, status.rect.w, 4};
        EXPECT_TRUE(HasColour(*image, row, 0xFFC0C0C0u)) << k;
    }
}

// ---- Workspace sections ----

std::vector<uint8_t> Store(IArchivedView& v)
{
    CArchive ar;
    v.Serialize(ar);
    return ar.GetBuffer();
}

std::vector<uint8_t> StoreGraph(CPEGraph& g)
{
    CArchive ar;
    g.Serialize(ar);
    return ar.GetBuffer();
}

std::vector<uint8_t> Int32(int32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

template <class View>
void Load(View& v, const std::vector<uint8_t>& bytes)
{
    CArchive ar(bytes);
    v.Serialize(ar);
}

TEST(WaveWorkspace, SectionsAreTheGraphCountAndTheGraphs)
{
    CBurstView a;
    CBurstTSView b;
    CBurstTSProcView c;
    CBurstProcView d;
    CWaveView* views[] = {&a, &b, &c, &d};
    for (CWaveView* v : views) {
        v->OnInitialUpdate();
        EXPECT_EQ(Store(*v), Cat(Int32(1), StoreGraph(*v->GetGraph())));
    }
    // No graph: a zero count.
    CBurstView empty;
    EXPECT_EQ(Store(empty), Int32(0));
    // The contour pane: its graph, then the code.
    ContourPane p;
    p.view.ShowSpectrum(233);
    EXPECT_EQ(Store(p.view), Cat(StoreGraph(*p.g), Int32(233)));
}

TEST(WaveWorkspace, ReadGraphsKnowTheirAxisTypes)
{
    CBurstTSProcView stored;
    stored.OnInitialUpdate();
    stored.Commands().Run(CBurstTSProcView::ID_WAVE_PAR_STATUS);
    stored.Commands().Run(CBurstTSProcView::ID_WAVE_PAR_PERIOD_TIMESERIES);
    const std::vector<uint8_t> bytes = Store(stored);

    CBurstTSProcView v;
    const bool loading = true;
    v.SetLoadingWorkspaceFlag(&loading);
    v.OnInitialUpdate();
    Load(v, bytes);
    ASSERT_EQ(v.m_graphs.size(), 1u);
    CPEGraph* g = v.GetGraph();
    ASSERT_NE(dynamic_cast<CBurstTSProcGraph*>(g), nullptr);
    std::vector<int> types;
    for (const CPEAxis& axis : g->m_axes) types.push_back(axis.m_nQuantity);
    // 41 and 42 share their label: the first subset tells them apart.
    EXPECT_EQ(types, (std::vector<int>{40, 42, 43, 39, 41}));
    for (int id = 33035; id <= 33041; ++id)
        EXPECT_EQ(v.IsCommandChecked(id), id != CBurstTSProcView::ID_WAVE_PAR_COUNT &&
                                              id != CBurstTSProcView::ID_WAVE_PAR_PRESSURE)
            << id;
    // The status axis has its twelve lines again.
    EXPECT_EQ(Model(g).GetNums(kHType), std::vector<double>(12, 8.0));
    // A toggle removes the axis instead of adding a second one.
    v.Commands().Run(CBurstTSProcView::ID_WAVE_PAR_HEIGHT);
    EXPECT_EQ(g->GetAxisCount(), 4);
    EXPECT_EQ(g->FindAxis(40, -1), -1);

    // A burst graph read back keeps three beams and no newer platform.
    CBurstView burst;
    burst.OnInitialUpdate();
    auto* bg = dynamic_cast<CBurstGraph*>(burst.GetGraph());
    bg->m_bXb3rp = true;
    bg->m_nBeams = 4;
    CBurstView read;
    Load(read, Store(burst));
    auto* rg = dynamic_cast<CBurstGraph*>(read.GetGraph());
    ASSERT_NE(rg, nullptr);
    EXPECT_FALSE(rg->m_bXb3rp);
    EXPECT_EQ(rg->m_nBeams, 3);
    EXPECT_TRUE(read.IsCommandChecked(CBurstView::ID_BURST_POSITION));
}

TEST(WaveWorkspace, ContourCodeRoundTrips)
{
    ContourPane p;
    p.view.ShowSpectrum(232);
    CBurstContourView v;
    Load(v, Store(p.view));
    ASSERT_NE(v.GetContourGraph(), nullptr);
    EXPECT_EQ(v.GetContourGraph()->GetQuantity(), 232);
    EXPECT_EQ(Text(v.GetContourGraph()->m_hChart, kTitle), "Velocity spectrum (m2/Hz)");
}

TEST(WaveWorkspace, ImpossibleGraphCountsAreRefusedBeforeAnyChart)
{
    CBurstView source;
    source.OnInitialUpdate();
    const std::vector<uint8_t> graph = StoreGraph(*source.GetGraph());
    for (int32_t count : {1000000, -1, 2}) {
        CBurstView v;
        const std::vector<uint8_t> bytes = Cat(Int32(count), graph);
        try {
            Load(v, bytes);
            ADD_FAILURE() << count;
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.GetCause(), count == 2 ? CArchiveException::endOfFile : CArchiveException::badLength)
                << count << ": " << e.what();
            if (count != 2) {
                EXPECT_NE(std::string(e.what()).find("graph count"), std::string::npos) << e.what();
                EXPECT_TRUE(v.m_graphs.empty()) << count;
            }
        }
    }
}

} // namespace
