#include "charts/PEContourView.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/tests/ViewCommandState.h"
#include "platform/Archive.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartModel.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

using namespace chartprop;
using namespace doctest;

namespace {

// 4 cells of 3 beams, one profile a minute for 30 minutes; amplitudes grow with the cell.
testsupport::Bytes Profiles(int cells = 4, int minutes = 30)
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, cells);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < minutes; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(60 * k);
        f.beams = 3;
        f.cells = static_cast<uint8_t>(cells);
        f.pressure = 10000;
        f.velocity.assign(static_cast<size_t>(3 * cells), static_cast<int16_t>(100 + k));
        for (int i = 0; i < 3 * cells; ++i)
            f.amplitude.push_back(static_cast<uint8_t>(40 + 10 * (i % cells) + (k % 5)));
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

class RecordingFrame final : public IViewFrame {
public:
    void PostFrameMessage(const FrameMessage& m) override { messages.push_back(m); }
    int Count(int message) const
    {
        int n = 0;
        for (const FrameMessage& m : messages) n += m.message == message;
        return n;
    }
    std::vector<FrameMessage> messages;
};

class RecordingOutput final : public IContourOutputHost {
public:
    bool SetClipboard(const std::vector<ClipboardItem>& items) override
    {
        clipboard = items;
        return true;
    }
    void Print(CPEContourView&, bool preview) override { prints.push_back(preview); }
    int RunExportDialog(CPEExportDlg& dlg) override
    {
        preset = dlg;
        if (choose) choose(dlg);
        return answer;
    }
    std::vector<ClipboardItem> clipboard;
    std::vector<bool> prints;
    CPEExportDlg preset;
    std::function<void(CPEExportDlg&)> choose;
    int answer = CPEExportDlg::IDCANCEL;
};

// A raw profile document with its contour view at 800 x 500.
struct ProfileView {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file;
    CContTSDoc doc{env.Context()};
    CPEContourView view;
    RecordingFrame frame;
    RecordingOutput output;
    bool shift = false;

    explicit ProfileView(int cells = 4, int minutes = 30, bool downlooking = false)
        : file(Profiles(cells, minutes), ".zmp")
    {
        doc.m_viewSettings.m_Downlooking = downlooking ? TRUE : FALSE;
        CSystemTime from = CAt(0), to = CAt(60 * (minutes - 1));
        EXPECT_TRUE(doc.LoadFile(file.PathString(), from, to, from, to, &env.progress));
        view.SetDocument(&doc);
        view.SetFrame(&frame);
        view.SetOutputHost(&output);
        view.SetShiftState([this] { return shift; });
        view.OnSize(800, 500);
        view.OnInitialUpdate();
        view.OnSize(800, 500);
        view.OnUpdate(nullptr, 1, nullptr);
    }
    CPEContourGraph& graph() { return *view.GetContourGraph(); }
    HCHART h() { return graph().m_hChart; }
    ChartRect Plot()
    {
        ChartRect r{};
        ChartGetArray(h(), kPlotRect, &r);
        return r;
    }
    // Moves the chart's cursor to a pixel (as the mouse does).
    void Cursor(int x, int y)
    {
        const ChartPoint p{x, y};
        ChartSetArray(h(), kMousePoint, &p);
    }
    std::string Readout()
    {
        char buf[256] = {};
        ChartSetInt(h(), kTableSelect, 0);
        ChartGetCell(h(), kTableCells, 0, 0, buf, sizeof buf);
        return buf;
    }
};

uint32_t PixelAt(const std::vector<uint8_t>& png, int x, int y, int* width = nullptr)
{
    struct Reader {
        const std::vector<uint8_t>& bytes;
        size_t pos = 0;
    } r{png};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
        [](void* c, unsigned char* data, unsigned int n) {
            auto* rd = static_cast<Reader*>(c);
            if (rd->pos + n > rd->bytes.size()) return CAIRO_STATUS_READ_ERROR;
            std::copy_n(rd->bytes.data() + rd->pos, n, data);
            rd->pos += n;
            return CAIRO_STATUS_SUCCESS;
        },
        &r);
    uint32_t v = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        if (width) *width = cairo_image_surface_get_width(s);
        const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        std::memcpy(&v, row + 4 * x, 4);
    }
    cairo_surface_destroy(s);
    return v & 0xFFFFFFu; // 0xRRGGBB
}

uint32_t Rgb(ContourRgb c) { return static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b; }

TEST(PEContourView, QuantityCommandsMapToTheirCodes)
{
    const std::pair<int, int> table[] = {
        {33002, 0},   {33003, 1},   {33004, 2},  {33005, 3},  {33006, 4},  {33007, 5},  {33008, 7},
        {33009, 6},   {33010, 8},   {33011, 9},  {33012, 10}, {33013, -1}, {33014, 17}, {33015, 18},
        {33016, 19},  {33017, -1},  {33018, 21}, {33019, -1}, {33023, -1}, {33042, 230}, {33043, 231},
        {33044, 235}, {33045, 236}, {33001, -1}, {33024, -1}, {33046, -1},
    };
    for (auto [id, q] : table) EXPECT_EQ(CPEContourView::QuantityFromCommand(id), q) << id;
}

TEST(PEContourView, CreationAndFirstUpdateSetTheAxesFromTheDocument)
{
    ProfileView t;
    CPEContourGraph& g = t.graph();
    EXPECT_EQ(g.GetQuantity(), 0);
    const CContourData& d = t.view.GetContourData();
    EXPECT_EQ(d.GetCells(), 4);
    // The time axis runs from the first column's left edge to the last one's right edge.
    EXPECT_NEAR(g.m_dXMin, CAt(0).GetDate() - 30 / 86400.0, 1e-9);
    EXPECT_NEAR(g.m_dXMax, CAt(29 * 60).GetDate() + 30 / 86400.0, 1e-9);
    EXPECT_DOUBLE_EQ(g.m_dYMin, d.GetRangeAxisLower());
    EXPECT_DOUBLE_EQ(g.m_dYMax, d.GetRangeAxisUpper());
    // The update tells the frame the range; the fill read the document once.
    ASSERT_GE(t.frame.Count(WM_SYNC_GRAPH_SCALE), 1);
    const FrameMessage& sync = t.frame.messages.back().message == WM_SYNC_GRAPH_SCALE
                                   ? t.frame.messages.back()
                                   : t.frame.messages.front();
    EXPECT_EQ(sync.code, 2);
    EXPECT_DOUBLE_EQ(sync.range[0], g.m_dXMin);
    EXPECT_DOUBLE_EQ(sync.range[3], g.m_dYMax);
    EXPECT_TRUE(d.IsFilled());
    EXPECT_EQ(d.GetGridColumns(), 30);
    EXPECT_EQ(d.GetGridRows(), 4);
    // Each fill shows its progress caption and ends it (a new colour scale can narrow the plot
    // and fit the grid once more).
    const std::vector<std::string>& progress = t.env.shell->progress;
    ASSERT_FALSE(progress.empty());
    ASSERT_EQ(progress.size() % 2, 0u);
    for (size_t k = 0; k < progress.size(); k += 2) {
        EXPECT_EQ(progress[k], "Reading raw profile data...  ");
        EXPECT_EQ(progress[k + 1], "end");
    }
}

TEST(PEContourView, ARepaintWithNothingChangedReadsNothing)
{
    ProfileView t;
    const int fills = t.view.GetFillCount();
    t.view.RefreshContour();
    t.view.RefreshContour();
    EXPECT_EQ(t.view.GetFillCount(), fills);
    t.view.OnSize(700, 400);
    EXPECT_EQ(t.view.GetFillCount(), fills + 1);
}

TEST(PEContourView, AQuantityShownAgainComesBackWithItsLastRange)
{
    ProfileView t;
    CPEContourGraph& g = t.graph();
    t.view.Commands().Run(33002);
    double speedMin = 0, speedMax = 0;
    t.view.GetContourData().GetZRange(&speedMin, &speedMax);
    t.view.Commands().Run(33003);
    EXPECT_EQ(g.GetQuantity(), 1);
    EXPECT_TRUE(t.view.IsQuantityCommandChecked(33003));
    EXPECT_FALSE(t.view.IsQuantityCommandChecked(33002));
    t.view.Commands().Run(33002);
    double lo = 0, hi = 0;
    t.view.GetContourData().GetZRange(&lo, &hi);
    EXPECT_EQ(lo, speedMin);
    EXPECT_EQ(hi, speedMax);
    EXPECT_GE(t.frame.Count(WM_REFRESH_PROFILE_PANE), 3);
}

TEST(PEContourView, BeamFourSelectsNoQuantityAndChecksNothing)
{
    ProfileView t;
    t.view.Commands().Run(33013);
    EXPECT_EQ(t.graph().GetQuantity(), -1);
    for (int id = 33002; id <= 33023; ++id) EXPECT_FALSE(t.view.IsQuantityCommandChecked(id)) << id;
    char title[64] = {};
    ChartGetText(t.h(), kTitle, title, sizeof title);
    EXPECT_STREQ(title, "  ( )");
}

TEST(PEContourView, ZoomsSnapToWholeCellsAndAClickAfterAZoomIsIgnored)
{
    ProfileView t;
    const CContourData& d = t.view.GetContourData();
    const double minute = 1.0 / 1440.0;
    SetChartDouble(t.h(), kZoomXMin, CAt(0).GetDate() + 2.3 * minute);
    SetChartDouble(t.h(), kZoomXMax, CAt(0).GetDate() + 7.6 * minute);
    SetChartDouble(t.h(), kZoomYMin, d.GetRangeAxisLower() + 0.3 * d.GetCellSize());
    SetChartDouble(t.h(), kZoomYMax, d.GetRangeAxisLower() + 2.2 * d.GetCellSize());
    ChartSetInt(t.h(), kZoomed, 1);
    t.view.OnChartZoomIn(&t.graph());
    EXPECT_NEAR(GetChartDouble(t.h(), kZoomXMin), d.GetTimeAxisStart() + std::floor((CAt(0).GetDate() + 2.3 * minute - d.GetTimeAxisStart()) / minute) * minute, 1e-9);
    EXPECT_NEAR(GetChartDouble(t.h(), kZoomYMin), d.GetRangeAxisLower(), 1e-9);
    EXPECT_NEAR(GetChartDouble(t.h(), kZoomYMax), d.GetRangeAxisLower() + 3 * d.GetCellSize(), 1e-9);
    EXPECT_TRUE(t.view.m_bZoomed);
    EXPECT_TRUE(t.view.IsZoomJustEnded());
    // The zoomed grid holds only the visible columns.
    EXPECT_LE(t.view.GetContourData().GetGridColumns(), 7);
    t.view.SetSelectMode(CPEView::SELECT_PROFILE);
    const ChartRect p = t.Plot();
    t.Cursor((p.left + p.right) / 2, (p.top + p.bottom) / 2);
    const int marks = t.graph().m_timeMarks.GetCount();
    t.view.OnChartClick(&t.graph());
    EXPECT_EQ(t.graph().m_timeMarks.GetCount(), marks);
    EXPECT_FALSE(t.view.IsZoomJustEnded());

    // Horizontal and vertical zooms snap only when the chart zooms both ways (2106 = 8).
    SetChartDouble(t.h(), kZoomXMin, CAt(0).GetDate() + 4.4 * minute);
    ChartSetInt(t.h(), kAllowZoom, 1);
    t.view.OnChartZoomX(&t.graph());
    EXPECT_DOUBLE_EQ(GetChartDouble(t.h(), kZoomXMin), CAt(0).GetDate() + 4.4 * minute);
    ChartSetInt(t.h(), kAllowZoom, 8);
    t.view.OnChartZoomX(&t.graph());
    EXPECT_NEAR(std::fmod(GetChartDouble(t.h(), kZoomXMin) - d.GetTimeAxisStart(), minute), 0.0, 1e-9);
}

TEST(PEContourView, TheReadoutShowsTheCellUnderTheMouse)
{
    ProfileView t;
    t.view.SetSelectMode(CPEView::SELECT_PROFILE);
    const ChartRect p = t.Plot();
    t.Cursor(p.left + 5, p.top + 5);
    t.view.OnChartMouseMove(&t.graph());
    const std::string text = t.Readout();
    EXPECT_EQ(text.rfind("Time: ", 0), 0u) << text;
    EXPECT_NE(text.find(", Dist: "), std::string::npos) << text;
    EXPECT_NE(text.find(", Value: "), std::string::npos) << text;
    EXPECT_EQ(ChartGetInt(t.h(), kCursorMode), 1);
    // Clearing the time marks takes the read-out line and the chart's cursor read-out along.
    ASSERT_EQ(ChartGetInt(t.h(), kCursorReadout), 1);
    t.view.ClearReadout();
    EXPECT_EQ(t.Readout(), "");
    int width = 0;
    ChartGetElement(t.h(), kTableWidths, 0, &width);
    EXPECT_EQ(width, CPEContourGraph::kReadoutWidth) << "the empty line as before the first read-out";
    EXPECT_EQ(ChartGetInt(t.h(), kCursorMode), 0);
    EXPECT_EQ(ChartGetInt(t.h(), kCursorReadout), 0);
    t.view.OnChartMouseMove(&t.graph());
    EXPECT_EQ(ChartGetInt(t.h(), kCursorMode), 1);
    // Outside the plot the cursor goes off.
    t.Cursor(p.left - 20, p.top - 20);
    t.view.OnChartMouseMove(&t.graph());
    EXPECT_EQ(ChartGetInt(t.h(), kCursorMode), 0);
}

TEST(PEContourView, ReadoutCountsGridRowsWhenRowsOutnumberPixels)
{
    // 128 cells in a plot about 100 pixels high: each grid row stands for more than one row.
    ProfileView t(128, 10);
    t.view.OnSize(800, 190);
    const CContourData& d = t.view.GetContourData();
    ASSERT_LT(d.GetGridRows(), 128);
    t.view.SetSelectMode(CPEView::SELECT_PROFILE);
    const ChartRect p = t.Plot();
    // Near the top: the highest rows of an upward-looking profile.
    t.Cursor(p.left + 10, p.top + 2);
    t.view.OnChartMouseMove(&t.graph());
    const std::string text = t.Readout();
    ASSERT_FALSE(text.empty());
    const double value = std::stod(text.substr(text.find("Value: ") + 7));
    // The amplitude of the top rows, not of a row further down.
    double dummy = 0, y = 0;
    t.graph().GetCursorValue(dummy, y);
    const int r = d.RowIndexOf(y);
    const float* v = nullptr;
    const double* times = nullptr;
    t.doc.GetGraphData().GetSeries(0, r, &times, &v);
    EXPECT_NEAR(value, t.view.GetContourData().CellValue(0, 0), 1e-3);
    EXPECT_GE(r, 120);
}

TEST(PEContourView, ClicksSetMarksAndTellTheFrame)
{
    struct Case {
        const char* name;
        int mode;
        bool shift;
        int cellMarks, timeMarks, timeseriesPosts, profilePosts;
    };
    const Case cases[] = {
        {"none", CPEView::SELECT_NONE, false, 0, 0, 0, 0},
        {"profile: time mark", CPEView::SELECT_PROFILE, false, 0, 1, 0, 1},
        {"profile + shift: cell mark", CPEView::SELECT_PROFILE, true, 1, 0, 1, 0},
        {"timeseries: cell mark", CPEView::SELECT_TIMESERIES, false, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        ProfileView t;
        t.view.SetSelectMode(c.mode);
        t.shift = c.shift;
        t.frame.messages.clear();
        const ChartRect p = t.Plot();
        t.Cursor((p.left + p.right) / 2, (p.top + p.bottom) / 2);
        t.view.OnChartClick(&t.graph());
        EXPECT_EQ(t.graph().m_cellMarks.GetCount(), c.cellMarks) << c.name;
        EXPECT_EQ(t.graph().m_timeMarks.GetCount(), c.timeMarks) << c.name;
        EXPECT_EQ(t.frame.Count(WM_REFRESH_TIMESERIES_PANE), c.timeseriesPosts) << c.name;
        EXPECT_EQ(t.frame.Count(WM_REFRESH_PROFILE_PANE), c.profilePosts) << c.name;
        if (c.cellMarks) {
            EXPECT_EQ(t.graph().m_cellMarks.GetAt(0)->m_strText.substr(0, 3), "|RC") << c.name;
        }
        if (c.timeMarks) {
            EXPECT_EQ(t.view.GetPendingTimeMarkIndex(), 0) << c.name;
        }
    }
}

TEST(PEContourView, HotSpotClicksRemoveTheirMark)
{
    ProfileView t;
    t.view.SetSelectMode(CPEView::SELECT_PROFILE);
    const CContourData& d = t.view.GetContourData();
    const double midRange = (d.GetRangeAxisLower() + d.GetRangeAxisUpper()) / 2;
    const double midTime = CAt(14 * 60 + 20).GetDate();
    t.graph().m_cellMarks.Add("|RC1", midRange, 0, 0, 16);
    t.graph().m_timeMarks.Add("|TP1", midTime, 0, 0, 16);
    t.graph().Rebuild();
    struct Case {
        int kind;
        int posts;
    };
    // Over the cell mark's line (away from the time mark), then over the time mark's.
    for (const Case c : {Case{9, WM_REFRESH_TIMESERIES_PANE}, Case{10, WM_REFRESH_PROFILE_PANE}}) {
        int axis = 0, x = 0, y = 0;
        double gx = c.kind == 9 ? CAt(3 * 60).GetDate() : midTime, gy = c.kind == 9 ? midRange : d.GetRangeAxisLower();
        ChartConvertPoint(t.h(), &axis, &x, &y, &gx, &gy, 0, 0, 1);
        if (c.kind == 10) y = (t.Plot().top + t.Plot().bottom) / 2 + 20;
        t.frame.messages.clear();
        // A click of the chart: the hot spot, then the click itself, reach the view.
        ChartMouseDown(t.h(), x, y, 1);
        ChartMouseUp(t.h(), x, y, 1);
        ChartHotSpot hs;
        ChartGetArray(t.h(), kHotSpot, &hs);
        ASSERT_EQ(hs.kind, c.kind);
        EXPECT_EQ(t.frame.Count(c.posts), 1) << c.kind;
    }
    EXPECT_EQ(t.graph().m_cellMarks.GetCount(), 0);
    EXPECT_EQ(t.graph().m_timeMarks.GetCount(), 0);
    // A later click beside every line finds no stale hot spot: it sets a time mark.
    const ChartRect p = t.Plot();
    ChartMouseDown(t.h(), p.left + 40, p.top + 30, 1);
    ChartMouseUp(t.h(), p.left + 40, p.top + 30, 1);
    EXPECT_EQ(t.graph().m_timeMarks.GetCount(), 1);
}

TEST(PEContourView, SelectionIndexChangesMoveTheCurrentTimeMark)
{
    ProfileView t;
    EXPECT_EQ(t.view.OnSelectionIndexChanged(3), 1);
    EXPECT_EQ(t.graph().m_timeMarks.GetCount(), 1);
    EXPECT_EQ(t.view.GetCurrentTimeMarkIndex(), 0);
    t.view.OnSelectionIndexChanged(5);
    ASSERT_EQ(t.graph().m_timeMarks.GetCount(), 1);
    EXPECT_EQ(t.graph().m_timeMarks.GetAt(0)->m_strText, "|TP6");
    EXPECT_EQ(t.graph().m_timeMarks.GetTag(0), 5);
    EXPECT_GE(t.frame.Count(WM_REFRESH_PROFILE_PANE), 2);

    // With the list full (16 marks) the new mark is refused and no mark is current.
    ProfileView full;
    while (full.graph().m_timeMarks.GetCount() < CAnnotations::kMaxMarks)
        full.graph().m_timeMarks.Add("|TP1", CAt(0).GetDate(), 0, 0, 16);
    full.view.OnSelectionIndexChanged(7);
    EXPECT_EQ(full.view.GetCurrentTimeMarkIndex(), -1);
    EXPECT_EQ(full.graph().m_timeMarks.GetCount(), CAnnotations::kMaxMarks);
}

TEST(PEContourView, WorkspaceSectionIsTheGraphThenTheQuantity)
{
    ProfileView t;
    t.view.Commands().Run(33014);
    CArchive out;
    t.view.Serialize(out);
    const std::vector<uint8_t> bytes(out.GetBuffer().begin(), out.GetBuffer().end());
    ASSERT_GE(bytes.size(), 4u);
    int32_t q = 0;
    std::memcpy(&q, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(q, 17);

    CPEContourView back;
    back.OnSize(800, 500);
    CArchive in{std::span<const uint8_t>(bytes)};
    back.Serialize(in);
    ASSERT_NE(back.GetContourGraph(), nullptr);
    EXPECT_EQ(back.GetContourGraph()->GetQuantity(), 17);
    EXPECT_EQ(in.BytesLeft(), 0u);
    // The view read back has its layers: once joined to the document it paints its cells.
    back.SetDocument(&t.doc);
    back.OnUpdate(nullptr, 1, nullptr);
    const CContourData& d = back.GetContourData();
    ASSERT_TRUE(d.IsFilled());
    const std::vector<uint8_t> png = back.RenderPng();
    ChartRect plot{}, cell{};
    ChartGetArray(back.GetGraph()->m_hChart, kPlotRect, &plot);
    int level = 0;
    d.GetCellRect(&cell, &level, 2, 1);
    EXPECT_EQ(PixelAt(png, plot.left + 1 + (cell.left + cell.right) / 2, plot.top + 1 + (cell.top + cell.bottom) / 2),
              Rgb(ContourLevelRgb(level)));
}

TEST(PEContourView, PictureHoldsCellsBarAndMask)
{
    ProfileView t;
    const std::vector<uint8_t> png = t.view.RenderPng();
    ASSERT_FALSE(png.empty());
    if (const char* dump = std::getenv("CONTOUR_PNG")) {
        FILE* f = std::fopen(dump, "wb");
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    int width = 0;
    PixelAt(png, 0, 0, &width);
    EXPECT_EQ(width, 800);
    const ChartRect p = t.Plot();
    const CContourData& d = t.view.GetContourData();
    // A probe in the middle of each of a few cells has its level's colour.
    for (int i : {0, 7, 29}) {
        for (int j : {0, 3}) {
            ChartRect cell;
            int level = 0;
            d.GetCellRect(&cell, &level, i, j);
            const int x = p.left + 1 + (cell.left + cell.right) / 2, y = p.top + 1 + (cell.top + cell.bottom) / 2;
            EXPECT_EQ(PixelAt(png, x, y), Rgb(ContourLevelRgb(level))) << i << " " << j;
        }
    }
    // The colour bar at the right edge: the highest level at its top, the lowest at its bottom.
    EXPECT_EQ(PixelAt(png, 797, p.top + 1), Rgb(CONTOUR_COLOR_TABLE[63]));
    EXPECT_EQ(PixelAt(png, 797, p.bottom - 3), Rgb(CONTOUR_COLOR_TABLE[0]));
    // The tick mask right of the plot in the desk colour.
    const uint32_t desk = ChartColour(ChartGetInt(t.h(), kDeskColour));
    const uint32_t deskRgb = (desk & 0xFF) << 16 | (desk & 0xFF00) | (desk >> 16 & 0xFF);
    EXPECT_EQ(PixelAt(png, p.right + 3, (p.top + p.bottom) / 2), deskRgb);
}

TEST(PEContourView, ClipboardFormatsAndAFailedRenderLeaveTheClipboard)
{
    ProfileView t;
    ASSERT_TRUE(t.view.CopyToClipboard(0));
    ASSERT_EQ(t.output.clipboard.size(), 2u);
    EXPECT_EQ(t.output.clipboard[0].mimeType, "image/svg+xml");
    EXPECT_EQ(t.output.clipboard[1].mimeType, "image/png");
    ASSERT_TRUE(t.view.CopyToClipboard(2));
    ASSERT_EQ(t.output.clipboard.size(), 1u);
    EXPECT_EQ(t.output.clipboard[0].mimeType, "image/png");
    // A view without a graph draws nothing and leaves the clipboard as it was.
    CPEContourView empty;
    empty.SetOutputHost(&t.output);
    EXPECT_FALSE(empty.CopyToClipboard(2));
    EXPECT_EQ(t.output.clipboard.size(), 1u);
}

TEST(PEContourView, PrintMarginsAndPlacement)
{
    EXPECT_EQ(CPEContourView::PrintMargin(20.0, 54.0), 200);
    EXPECT_EQ(CPEContourView::PrintMargin(20.0, 300.0), 0);
    ProfileView t;
    const CanvasRect r = t.view.PrintPlacement(4000, 6000, 20.0, 20.0, 54.0, 54.0);
    EXPECT_DOUBLE_EQ(r.x, 200.0);
    EXPECT_DOUBLE_EQ(r.y, 200.0);
    EXPECT_DOUBLE_EQ(r.w, 3600.0);
    EXPECT_DOUBLE_EQ(r.h, 3600.0 * 500 / 800);
}

TEST(PEContourView, ExportMenuPresetsTheDialogAndTextExportHoldsTheValues)
{
    ProfileView t;
    t.view.m_nAxisUnderCursor = 0;
    testsupport::TempFile out(testsupport::Bytes{}, ".dat");
    const std::string path = out.PathString();
    t.output.answer = CPEExportDlg::IDOK;
    t.output.choose = [&](CPEExportDlg& d) {
        d.m_nFormat = peexport::FORMAT_TEXT;
        d.m_nDestination = peexport::DEST_FILE;
        d.m_strFilePath = path;
    };
    ChartSetInt(t.h(), kMenuChosen, 6);
    t.view.OnChartCustomMenu(&t.graph());
    EXPECT_EQ(t.output.preset.m_nFormat, peexport::FORMAT_BMP);
    EXPECT_EQ(t.output.preset.m_nDestination, peexport::DEST_CLIPBOARD);
    EXPECT_EQ(t.output.preset.m_nSizeUnit, peexport::UNIT_MILLIMETERS);
    EXPECT_DOUBLE_EQ(t.output.preset.m_dWidth, 152.4);
    EXPECT_DOUBLE_EQ(t.output.preset.m_dHeight, 101.6);
    EXPECT_TRUE(t.view.IsExportDataLoaded());
    // One subset per cell now: cells x N values.
    EXPECT_EQ(ChartGetInt(t.h(), kSubsets), 4);
    const std::string text = ChartExportTextString(t.h());
    EXPECT_FALSE(text.empty());
    // The next mouse move puts the frame back.
    t.view.SetSelectMode(CPEView::SELECT_PROFILE);
    t.view.OnChartMouseMove(&t.graph());
    EXPECT_FALSE(t.view.IsExportDataLoaded());
    EXPECT_EQ(ChartGetInt(t.h(), kSubsets), 2);
}

// A processed wave document with its contour view.
struct WaveView {
    DocEnv env{CBurstTSDoc::kViewsPerFrame};
    testsupport::TempFile file{ProcessedWaveFile(), ".skb"};
    CBurstTSProcDoc doc{env.Context()};
    CPEContourView view;
    RecordingFrame frame;

    explicit WaveView(int method, double end = 0.49, double astEnd = 0.45)
    {
        CWaveProcParam& p = env.workspace.m_waveProcParam;
        p.m_Method = method;
        p.m_StartFreq = 0.02;
        p.m_EndFreq = end;
        p.m_AstStartFreq = 0.03;
        p.m_AstEndFreq = astEnd;
        p.m_FreqStep = 0.01;
        CSystemTime from = CAt(0), to = CAt(14400);
        EXPECT_TRUE(doc.LoadFile(file.PathString(), CAt(0), CAt(14400), from, to));
        view.SetDocument(&doc);
        view.SetFrame(&frame);
        view.OnSize(800, 500);
        view.OnInitialUpdate();
        view.OnSize(800, 500);
        view.OnUpdate(nullptr, 1, nullptr);
    }
    double Nyquist() { return doc.GetFileInfo()->m_Config.GetNyquistFrequency(); }
    // The profile mode with the mouse moved to the middle of the plot; the plot rectangle.
    ChartRect PointAtPlotCentre()
    {
        CPEGraph& g = *view.GetGraph();
        view.SetSelectMode(CPEView::SELECT_PROFILE);
        ChartRect p{};
        ChartGetArray(g.m_hChart, kPlotRect, &p);
        const ChartPoint at{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
        ChartSetArray(g.m_hChart, kMousePoint, &at);
        view.OnChartMouseMove(&g);
        return p;
    }
};

// Exports the view's data as text to a file through the chart menu; the picture before and
// after.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> ExportTextAround(CPEContourView& view, RecordingOutput& output)
{
    view.SetOutputHost(&output);
    view.m_nAxisUnderCursor = 0;
    std::vector<uint8_t> before = view.RenderPng();
    testsupport::TempFile out(testsupport::Bytes{}, ".dat");
    const std::string path = out.PathString();
    output.answer = CPEExportDlg::IDOK;
    output.choose = [&](CPEExportDlg& dlg) {
        dlg.m_nFormat = peexport::FORMAT_TEXT;
        dlg.m_nDestination = peexport::DEST_FILE;
        dlg.m_strFilePath = path;
    };
    ChartSetInt(view.GetGraph()->m_hChart, kMenuChosen, 6);
    view.OnChartCustomMenu(view.GetGraph());
    EXPECT_TRUE(view.IsExportDataLoaded());
    EXPECT_GT(std::filesystem::file_size(path), 0u);
    return {std::move(before), view.RenderPng()};
}

TEST(PEContourView, ATextExportKeepsThePictureAndItsTimeAxis)
{
    ProfileView profile;
    WaveView wave(WAVE_METHOD_PUV);
    RecordingOutput output;
    for (CPEContourView* view : {&profile.view, &wave.view}) {
        const bool isWave = view == &wave.view;
        const auto [before, after] = ExportTextAround(*view, output);
        ASSERT_FALSE(before.empty()) << isWave;
        EXPECT_TRUE(after == before) << isWave;
        // The axis still spans the columns' outer edges.
        const CContourData& d = view->GetContourData();
        EXPECT_DOUBLE_EQ(GetChartDouble(view->GetGraph()->m_hChart, kXMin), d.GetTimeAxisStart()) << isWave;
        EXPECT_DOUBLE_EQ(GetChartDouble(view->GetGraph()->m_hChart, kXMax), d.GetTimeAxisEnd()) << isWave;
    }
}

TEST(PEContourView, WaveAxisUsesTheMethodsBandUpToNyquist)
{
    struct Case {
        int method;
        double start, end;
    };
    // Methods 2 and 4 take the surface-track band.
    const Case cases[] = {{WAVE_METHOD_PUV, 0.02, 0.49}, {WAVE_METHOD_SUV, 0.03, 0.45}, {WAVE_METHOD_MLM, 0.02, 0.49},
                          {WAVE_METHOD_MLM_AST, 0.03, 0.45}};
    for (const Case& c : cases) {
        WaveView t(c.method);
        ASSERT_NE(t.view.GetContourGraph(), nullptr);
        EXPECT_EQ(t.view.GetContourGraph()->GetQuantity(), 230) << c.method;
        const CContourData& d = t.view.GetContourData();
        const double end = std::min(c.end, t.Nyquist());
        // The rows are centred on their frequencies: the axis starts half a step lower.
        EXPECT_NEAR(d.GetRangeAxisLower(), c.start - 0.005, 1e-9) << c.method;
        EXPECT_NEAR(d.GetRangeAxisUpper(), c.start + std::round((end - c.start) / 0.01) * 0.01, 0.011) << c.method;
        ASSERT_GE(t.frame.Count(WM_SYNC_GRAPH_SCALE), 1) << c.method;
        EXPECT_NEAR(t.frame.messages.back().range[2], c.start - 0.005, 1e-9) << c.method;
    }
}

TEST(PEContourView, DirectionSpectrumOfMethodFourEndsAtHalfTheBand)
{
    WaveView t(WAVE_METHOD_MLM_AST, 0.49, 0.4);
    const double full = t.view.GetContourData().GetRangeAxisUpper();
    t.view.Commands().Run(33044);
    EXPECT_EQ(t.view.GetContourGraph()->GetQuantity(), 235);
    const double half = std::min(0.2, t.Nyquist());
    EXPECT_LT(t.view.GetContourData().GetRangeAxisUpper(), full);
    EXPECT_NEAR(t.view.GetContourData().GetRangeAxisUpper(), half, 0.011);
    // The energy spectrogram goes back to the whole band; method 3 never halves.
    t.view.Commands().Run(33042);
    EXPECT_NEAR(t.view.GetContourData().GetRangeAxisUpper(), full, 1e-9);
    WaveView mlm(WAVE_METHOD_MLM, 0.4);
    const double mlmFull = mlm.view.GetContourData().GetRangeAxisUpper();
    mlm.view.Commands().Run(33045);
    EXPECT_NEAR(mlm.view.GetContourData().GetRangeAxisUpper(), mlmFull, 1e-9);
}

TEST(PEContourView, WaveClickMarksTheBurstAndTellsTheFrame)
{
    WaveView t(WAVE_METHOD_PUV);
    CPEGraph& g = *t.view.GetGraph();
    const ChartRect p = t.PointAtPlotCentre();
    const ChartPoint at{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    char buf[256] = {};
    ChartSetInt(g.m_hChart, kTableSelect, 0);
    ChartGetCell(g.m_hChart, kTableCells, 0, 0, buf, sizeof buf);
    EXPECT_NE(std::string(buf).find(", Frequency: "), std::string::npos) << buf;
    t.frame.messages.clear();
    t.view.OnChartClick(&g);
    ASSERT_EQ(t.frame.Count(WM_SELECTION_INDEX_CHANGED), 1);
    const FrameMessage& m = t.frame.messages.back();
    EXPECT_EQ(m.code, 0);
    EXPECT_EQ(m.index, ChartGetInt(g.m_hChart, kCursorPoint));
    ASSERT_EQ(g.m_timeMarks.GetCount(), 1);
    EXPECT_EQ(g.m_timeMarks.GetAt(0)->m_strText, "|TP" + std::to_string(m.index + 1));
    // A click on another burst moves the mark there: the contour marks the burst last clicked
    // (the marks used to pile up until the list was full and a click marked nothing).
    const ChartPoint left{p.left + 3, (p.top + p.bottom) / 2};
    for (int click = 0; click < 20; ++click) {
        ChartSetArray(g.m_hChart, kMousePoint, click % 2 ? &at : &left);
        t.view.OnChartMouseMove(&g);
        t.frame.messages.clear();
        t.view.OnChartClick(&g);
        ASSERT_EQ(t.frame.Count(WM_SELECTION_INDEX_CHANGED), 1) << click;
        const int k = static_cast<int>(t.frame.messages.back().index);
        ASSERT_EQ(g.m_timeMarks.GetCount(), 1) << click;
        EXPECT_EQ(g.m_timeMarks.GetTag(0), k) << click;
    }
    // In time-series mode a wave click does nothing.
    t.view.SetSelectMode(CPEView::SELECT_TIMESERIES);
    t.frame.messages.clear();
    t.view.OnChartClick(&g);
    EXPECT_TRUE(t.frame.messages.empty());
}

// A text export split into its lines and each line into its fields.
std::vector<std::vector<std::string>> ExportFields(const std::string& text)
{
    std::vector<std::vector<std::string>> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find("\r\n", at), text.size());
        std::vector<std::string>& fields = lines.emplace_back();
        for (size_t from = at;;) {
            const size_t tab = std::min(text.find('\t', from), end);
            fields.push_back(text.substr(from, tab - from));
            if (tab == end) break;
            from = tab + 1;
        }
        at = end + 2;
    }
    return lines;
}

// The number after the label in a read-out.
double ReadoutNumber(const std::string& readout, const std::string& label)
{
    const size_t at = readout.find(label);
    return at == std::string::npos ? std::numeric_limits<double>::quiet_NaN() : std::stod(readout.substr(at + label.size()));
}

// The read-out over the centre of each row of the wave contour, whichever spectrum it shows
// and whichever band its method takes (method 4 starts higher and halves its direction
// spectrum), names the frequency that heads the row's column in the text export and the value
// the export has there for the burst under the mouse.
TEST(PEContourView, TheWaveReadoutNamesEachRowsFrequencyAsTheExportDoes)
{
    struct Case {
        int method, command;
    };
    std::vector<Case> cases;
    for (const int method : {WAVE_METHOD_PUV, WAVE_METHOD_MLM_AST})
        for (const int command : {33042, 33043, 33044, 33045}) cases.push_back({method, command});
    for (const auto [method, command] : cases) {
        SCOPED_TRACE(testing::Message() << "method " << method << ", spectrum " << command);
        WaveView t(method);
        CPEGraph& g = *t.view.GetGraph();
        const HCHART h = g.m_hChart;
        t.view.Commands().Run(command);
        t.view.OnUpdate(nullptr, 2, nullptr);  // the values the export writes
        const std::vector<std::vector<std::string>> table = ExportFields(ChartExportTextString(h));
        t.view.OnUpdate(nullptr, 1, nullptr);
        const ChartRect plot = t.PointAtPlotCentre();
        const CContourData& d = t.view.GetContourData();
        ASSERT_GT(d.GetCells(), 2);
        ASSERT_GE(table.size(), 2u);
        // A column of the export for every row (the export also has the end frequency, which
        // the axis's rows, one fewer than its values, do not reach).
        ASSERT_GE(table[0].size(), static_cast<size_t>(d.GetCells()) + 1);
        for (int r = 0; r < d.GetCells(); ++r) {
            int axis = 0, px = 0, py = 0;
            double gx = GetChartDouble(h, kXMin), gy = d.GetRangeAxisLower() + (r + 0.5) * d.GetCellSize();
            ChartConvertPoint(h, &axis, &px, &py, &gx, &gy, 0, 0, 1);
            const ChartPoint at{(plot.left + plot.right) / 2, py};
            ChartSetArray(h, kMousePoint, &at);
            t.view.OnChartMouseMove(&g);
            char buf[256] = {};
            ChartSetInt(h, kTableSelect, 0);
            ChartGetCell(h, kTableCells, 0, 0, buf, sizeof buf);
            const std::string readout = buf;
            const std::string& head = table[0][static_cast<size_t>(r) + 1];
            EXPECT_DOUBLE_EQ(ReadoutNumber(readout, "Frequency: "), std::stod(head)) << "row " << r << ": " << readout;
            double x = 0, y = 0;
            ASSERT_TRUE(g.GetCursorValue(x, y));
            const size_t burst = static_cast<size_t>(g.GetPointIndex(x)) + 1;
            ASSERT_LT(burst, table.size());
            const std::string& value = table[burst][static_cast<size_t>(r) + 1];
            // The read-out rounds to three decimals. The normalised spectrum is scaled to the
            // peak of the rows shown, the export's to the peak of all its frequencies: only its
            // frequencies are compared.
            if (!value.empty() && command != 33043) {
                EXPECT_NEAR(ReadoutNumber(readout, "Value: "), std::stod(value), 5e-4 + 1e-6) << head << ": " << readout;
            }
        }
    }
}

TEST(PEContourView, AWaveClickShowsItsTimeMarkAfterTheFrameAnswers)
{
    struct Case {
        const char* name;
        bool other;  // the frame tells the view of another burst than the one clicked
        uint32_t line;
        int type;
    };
    // The frame answers a click with the burst clicked: the click's mark stays. Moved elsewhere
    // the view marks that burst with the chart's plain mark.
    const Case cases[] = {{"the clicked burst", false, 0xFF00FFFFu, 5}, {"another burst", true, 0xFF000000u, 0}};
    for (const Case& c : cases) {
        WaveView t(WAVE_METHOD_PUV);
        CPEGraph& g = *t.view.GetGraph();
        const ChartRect p = t.PointAtPlotCentre();
        t.view.OnChartClick(&g);
        ASSERT_EQ(t.frame.Count(WM_SELECTION_INDEX_CHANGED), 1) << c.name;
        const int clicked = static_cast<int>(t.frame.messages.back().index);
        const int burst = !c.other ? clicked : clicked == 0 ? 1 : 0;
        t.view.OnSelectionIndexChanged(burst);

        int type = -1, colour = 0;
        ChartGetElement(g.m_hChart, kVType, 0, &type);
        ChartGetElement(g.m_hChart, kVColour, 0, &colour);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(colour), c.line) << c.name;
        if (!c.other) {
            char text[32] = {};
            ChartGetElement(g.m_hChart, kVText, 0, text, sizeof text);
            EXPECT_EQ(std::string(text), "|TP" + std::to_string(clicked + 1)) << c.name;
        }
        // The picture: the line down the plot at the burst, in the mark's colour.
        const std::vector<uint8_t> png = t.view.RenderPng();
        double x = 0.0;
        ChartGetCell(g.m_hChart, kXDates, 0, burst, &x);
        int axis = 0, px = 0, py = 0;
        double gy = t.view.GetContourData().GetRangeAxisLower();
        ChartConvertPoint(g.m_hChart, &axis, &px, &py, &x, &gy, 0, 0, 1);
        const uint32_t rgb = (c.line & 0xFF) << 16 | (c.line & 0xFF00) | (c.line >> 16 & 0xFF);
        // Near in each channel (a line between two pixel columns is shaded at its edges).
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > 40) return false;
            return true;
        };
        for (int y = p.top + 20; y < p.bottom - 2; y += 17)
            EXPECT_TRUE(near(PixelAt(png, px, y), rgb)) << c.name << " " << y << ": " << std::hex << PixelAt(png, px, y);
        // Its label beside the line's top, in the same colour.
        if (!c.other) {
            int labelPixels = 0;
            for (int y = p.top + 1; y < p.top + 18; ++y)
                for (int lx = px + 3; lx < px + 40; ++lx) labelPixels += near(PixelAt(png, lx, y), rgb);
            EXPECT_GT(labelPixels, 10) << c.name;
        }
    }
}

TEST(PEContourView, ADownlookingContourMarksAndSyncsTheCellsItShows)
{
    // Looking down the first cell is drawn at the top. A shift-click there marks that cell, with
    // the line over its row; a zoom to the top rows tells the panes those cells' distances.
    ProfileView t(4, 30, true);
    t.view.Commands().Run(CPEContourView::ID_CONTOUR_SNR_BEAM1);  // amplitudes: a value for each cell
    const CContourData& d = t.view.GetContourData();
    ASSERT_TRUE(d.IsDownlooking());
    const ChartRect p = t.Plot();
    const int rowHeight = (p.bottom - p.top - 1) / 4;
    t.view.SetSelectMode(CPEView::SELECT_TIMESERIES);
    t.Cursor((p.left + p.right) / 2, p.top + 1 + rowHeight / 2);
    t.view.OnChartClick(&t.graph());
    ASSERT_EQ(t.graph().m_cellMarks.GetCount(), 1);
    EXPECT_EQ(t.graph().m_cellMarks.GetTag(0), 0);
    EXPECT_EQ(t.graph().m_cellMarks.GetAt(0)->m_strText, "|RC1");
    int axis = 0, x = 0, y = 0;
    double gx = d.GetTimeAxisStart(), gy = t.graph().m_cellMarks.GetAt(0)->m_dPosition;
    ChartConvertPoint(t.h(), &axis, &x, &y, &gx, &gy, 0, 0, 1);
    EXPECT_GE(y, p.top + 1);
    EXPECT_LE(y, p.top + 1 + rowHeight);

    // The zoom box of the two top rows (the chart's coordinates count them from the lower edge).
    SetChartDouble(t.h(), kZoomXMin, d.GetTimeAxisStart());
    SetChartDouble(t.h(), kZoomXMax, d.GetTimeAxisEnd());
    SetChartDouble(t.h(), kZoomYMin, d.GetRangeAxisLower());
    SetChartDouble(t.h(), kZoomYMax, d.GetRangeAxisLower() + 2 * d.GetCellSize());
    ChartSetInt(t.h(), kZoomed, 1);
    t.frame.messages.clear();
    t.view.OnChartZoomIn(&t.graph());
    ASSERT_EQ(t.frame.Count(WM_SYNC_GRAPH_SCALE), 1);
    const FrameMessage& sync = t.frame.messages.front();
    // Cells 1 and 2: from the near edge of the first (the upper end of the axis, looking down) to
    // the far edge of the second.
    EXPECT_NEAR(sync.range[3], d.GetRangeAxisUpper(), 1e-9);
    EXPECT_NEAR(sync.range[2], d.GetRangeAxisUpper() - 2 * d.GetCellSize(), 1e-9);
    // The zoomed grid holds those cells, the first at the top.
    ASSERT_EQ(d.GetGridRows(), 2);
    for (int cell : {0, 1}) {
        const double* times = nullptr;
        const float* values = nullptr;
        t.doc.GetGraphData().GetSeries(t.graph().GetQuantity(), cell, &times, &values);
        EXPECT_FLOAT_EQ(static_cast<float>(d.CellValue(0, cell)), values[0]) << cell;
    }
}

TEST(PEContourView, TextExportToALongPathIsWrittenWhole)
{
    ProfileView t;
    t.view.m_nAxisUnderCursor = 0;
    const std::filesystem::path root = testsupport::UniqueTempPath("");
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{root};
    std::string path = root.string();
    while (path.size() < 300) path += "/abcdefghijklmnopqrstuvwxyz0123456789";
    std::filesystem::create_directories(path);
    path += "/contour.dat";
    t.output.answer = CPEExportDlg::IDOK;
    t.output.choose = [&](CPEExportDlg& d) {
        d.m_nFormat = peexport::FORMAT_TEXT;
        d.m_nDestination = peexport::DEST_FILE;
        d.m_strFilePath = path;
    };
    ChartSetInt(t.h(), kMenuChosen, 6);
    t.view.OnChartCustomMenu(&t.graph());
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path.size();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, ChartExportTextString(t.h()));
    // Four cells of 30 values: one line a point with a column a cell, after the heading.
    size_t lines = 0;
    for (char ch : text) lines += ch == '\n';
    EXPECT_EQ(lines, 31u);
}

// The window's Print commands print the picture the chart menu's "Print..." prints, and preview
// it; they are there while the view has its graph and the window's output.
TEST(PEContourView, PrintCommandsPrintAndPreviewThePicture)
{
    ProfileView t;
    struct Case {
        int id;
        bool preview;
    };
    for (const Case c : {Case{CPEView::ID_FILE_PRINT, false}, Case{CPEView::ID_FILE_PRINT_DIRECT, false},
                         Case{CPEView::ID_FILE_PRINT_PREVIEW, true}}) {
        bool enabled = false, checked = true;
        ASSERT_TRUE(CommandState(t.view, c.id, enabled, checked)) << c.id;
        EXPECT_TRUE(enabled) << c.id;
        EXPECT_FALSE(checked) << c.id;
        t.output.prints.clear();
        EXPECT_TRUE(t.view.Commands().Run(c.id));
        EXPECT_EQ(t.output.prints, std::vector<bool>{c.preview}) << c.id;
        // Without the window's output there is nothing to print with.
        t.view.SetOutputHost(nullptr);
        ASSERT_TRUE(CommandState(t.view, c.id, enabled, checked));
        EXPECT_FALSE(enabled) << c.id;
        t.view.SetOutputHost(&t.output);
    }
}

TEST(PEContourView, MenuItemsGoToTheirOutput)
{
    ProfileView t;
    struct Case {
        int item, axis;
        size_t prints;
        bool dialog;
    };
    const Case cases[] = {{7, 0, 1, false}, {6, 0, 0, true}, {7, -1, 0, false}, {6, -1, 0, false}};
    for (const Case& c : cases) {
        t.output.prints.clear();
        t.output.preset = CPEExportDlg{};
        t.view.m_nAxisUnderCursor = c.axis;
        ChartSetInt(t.h(), kMenuChosen, c.item);
        t.view.OnChartCustomMenu(&t.graph());
        EXPECT_EQ(t.output.prints.size(), c.prints) << c.item << " " << c.axis;
        EXPECT_EQ(t.output.preset.m_nFormat == peexport::FORMAT_BMP, c.dialog) << c.item << " " << c.axis;
    }
    // An image format to the clipboard copies the picture; JPG does nothing.
    t.view.m_nAxisUnderCursor = 0;
    t.output.answer = CPEExportDlg::IDOK;
    for (int format : {peexport::FORMAT_JPG, peexport::FORMAT_EMF}) {
        t.output.clipboard.clear();
        t.output.choose = [&](CPEExportDlg& d) { d.m_nFormat = format; };
        ChartSetInt(t.h(), kMenuChosen, 6);
        t.view.OnChartCustomMenu(&t.graph());
        EXPECT_EQ(t.output.clipboard.size(), format == peexport::FORMAT_EMF ? 2u : 0u) << format;
    }
}

TEST(PEContourView, MarksAreDrawnOverTheCellsAndCellsWithoutDataAreBlack)
{
    ProfileView t;
    const CContourData& d = t.view.GetContourData();
    const double mid = (d.GetRangeAxisLower() + d.GetRangeAxisUpper()) / 2;
    t.graph().m_cellMarks.Add("|RC2", mid, 1, 0, static_cast<int>(0xFF0000FFu));
    t.graph().Rebuild();
    // A column of the grid without data.
    auto grid = t.view.GetContourData().GridValues();
    for (int k = 0; k < d.GetGridRows(); ++k) grid[static_cast<size_t>(3 * d.GetGridRows() + k)] = -99999.0f;
    const std::vector<uint8_t> png = t.view.RenderPng();
    const ChartRect p = t.Plot();
    int axis = 0, x = 0, y = 0;
    double gx = d.GetTimeAxisStart() + 10.5 * d.GetIntervalDays(), gy = mid;
    ChartConvertPoint(t.h(), &axis, &x, &y, &gx, &gy, 0, 0, 1);
    // The line is one pixel wide, drawn over its row (or shared by two rows).
    bool red = false;
    for (int dy = -1; dy <= 1; ++dy) {
        const uint32_t v = PixelAt(png, x, y + dy);
        red = red || ((v >> 16) > 200 && ((v >> 8) & 0xFF) < 90 && (v & 0xFF) < 90);
    }
    EXPECT_TRUE(red);
    ChartRect cell;
    int level = 0;
    d.GetCellRect(&cell, &level, 3, 1);
    EXPECT_EQ(level, kContourNoDataLevel);
    EXPECT_EQ(PixelAt(png, p.left + 1 + (cell.left + cell.right) / 2, p.top + 1 + (cell.top + cell.bottom) / 2), 0u);
}

} // namespace
