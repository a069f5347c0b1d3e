// The contour view hosted in a plain frame under a display: cells on screen, a drag zoom, the
// read-out, the clipboard and the printed page.
#include "charts/PEContourView.h"
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/wx/ChartViewHost.h"
#include "charts/wx/ContourOutputWx.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartWindow.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <fstream>

using namespace chartprop;
using namespace doctest;

namespace {

// A data file in memory with 40 profiles, the last at clock At(60 * 39). Hosted loads the span
// from CAt(0) to CAt(39 * 60), so a change of the count or the step needs that span changed too.
testsupport::Bytes Profiles()
{
    testsupport::ConfigSetup setup = ProfilerConfig(3, 6);
    setup.userWords[usercfg::CELL_SIZE] = 500;
    testsupport::DataFileBuilder file(setup);
    for (int k = 0; k < 40; ++k) {
        testsupport::ProfileFields f;
        f.id = REC_PROFILE;
        f.clock = At(60 * k);
        f.beams = 3;
        f.cells = 6;
        f.pressure = 10000;
        // 18 values are 3 beams times 6 cells. The velocity is the same throughout a profile and
        // rises by 5 from one to the next, from 100 to 295, so the picture varies along time.
        f.velocity.assign(18, static_cast<int16_t>(100 + 5 * k));
        // The amplitude climbs from 40 to 90 over six values and then starts again.
        for (int i = 0; i < 18; ++i) f.amplitude.push_back(static_cast<uint8_t>(40 + 10 * (i % 6)));
        file.Add(testsupport::BuildProfile(f));
    }
    return file.Data();
}

// Runs several rounds because handling one event or idle call can queue further ones.
void Pump()
{
    for (int i = 0; i < 5; ++i) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
    }
}

// Gives up after 400 rounds without reporting it, so the caller has to check the condition itself
// afterwards.
template <class Done>
void PumpUntil(Done done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        Pump();
        if (!done()) wxMilliSleep(5);
    }
    Pump();
}

// Copies what the window shows now, so a paint that has not reached the screen yet is missing from
// the image.
wxImage Grab(wxWindow* w)
{
    const wxSize size = w->GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The inner block ends the memory DC, and with it the hold on the bitmap, before the
        // bitmap is converted.
        wxMemoryDC dc(bitmap);
        wxClientDC client(w);
        dc.Blit(0, 0, size.x, size.y, &client, 0, 0);
    }
    return bitmap.ConvertToImage();
}

// Compares exactly, with no tolerance for blended or rounded colours.
bool IsRgb(const wxImage& im, int x, int y, ContourRgb c)
{
    return im.GetRed(x, y) == c.r && im.GetGreen(x, y) == c.g && im.GetBlue(x, y) == c.b;
}

// A loaded document, its view and the frame around them. The host owns the view, and the raw
// pointer is for the tests. The view refers to doc and output, so the destructor's body destroys
// the frame and pumps the events that delete it while those members are still alive.
struct Hosted {
    DocEnv env{CContTSDoc::kViewsPerFrame};
    testsupport::TempFile file{Profiles(), ".zmp"};
    CContTSDoc doc{env.Context()};
    CPEContourView* view = nullptr;
    wxFrame* frame = nullptr;
    ChartViewHost* host = nullptr;
    std::unique_ptr<ContourOutputWx> output;

    Hosted()
    {
        CSystemTime from = CAt(0), to = CAt(39 * 60);
        EXPECT_TRUE(doc.LoadFile(file.PathString(), from, to, from, to, &env.progress));
        auto owned = std::make_unique<CPEContourView>();
        view = owned.get();
        view->SetDocument(&doc);
        view->OnInitialUpdate();
        frame = new wxFrame(nullptr, wxID_ANY, "contour", wxDefaultPosition, wxSize(820, 540));
        host = new ChartViewHost(frame, wxID_ANY, std::move(owned));
        output = std::make_unique<ContourOutputWx>(host);
        view->SetOutputHost(output.get());
        frame->Show();
        frame->SetClientSize(800, 500);
        // A first paint may come at the frame's earlier size, so the width is awaited too. The
        // tests for the clipboard and the printed page count on a window of 800 x 500.
        PumpUntil([this] { return Window() && Window()->PaintCount() > 0 && Window()->GetSize().x == 800; });
        view->OnUpdate(nullptr, 1, nullptr);
        Pump();
    }
    ~Hosted()
    {
        frame->Destroy();
        Pump();
    }
    // Null as long as the view has no graph or the host no window for it; the wait in the
    // constructor tests for that.
    ChartWindow* Window() { return view->GetGraph() ? host->FindChartWindow(view->GetGraph()) : nullptr; }
    HCHART h() { return view->GetGraph()->m_hChart; }
    ChartRect Plot()
    {
        ChartRect r{};
        ChartGetArray(h(), kPlotRect, &r);
        return r;
    }
    // Hands the event directly to the window's handler, without the real pointer. A made-up motion
    // event knows no pressed button, so the state is taken from dragging, which a test sets
    // between button down and button up.
    void Mouse(wxEventType type, int x, int y)
    {
        wxMouseEvent e(type);
        e.SetPosition(wxPoint(x, y));
        e.SetEventObject(Window());
        if (type == wxEVT_MOTION) e.m_leftDown = dragging;
        Window()->GetEventHandler()->ProcessEvent(e);
    }
    bool dragging = false;
};

TEST(ContourViewGui, TheHostedViewPaintsItsCells)
{
    Hosted f;
    const CContourData& d = f.view->GetContourData();
    ASSERT_TRUE(d.IsFilled());
    const ChartRect p = f.Plot();
    ChartRect cell;
    int level = 0;
    d.GetCellRect(&cell, &level, d.GetGridColumns() / 2, d.GetGridRows() / 2);
    // The cell's rectangle counts from one pixel inside the plot's top left corner: with p.left 50
    // and a cell from 10 to 20, x is 50 + 1 + 15 = 66, the middle of the cell.
    const int x = p.left + 1 + (cell.left + cell.right) / 2, y = p.top + 1 + (cell.top + cell.bottom) / 2;
    wxImage screen;
    // Each round paints and grabs again until the pixel has the level's colour; screen keeps the
    // last grab for the check below.
    PumpUntil([&] {
        f.Window()->Refresh();
        f.Window()->Update();
        screen = Grab(f.Window());
        return IsRgb(screen, x, y, ContourLevelRgb(level));
    });
    EXPECT_TRUE(IsRgb(screen, x, y, ContourLevelRgb(level))) << level;
}

TEST(ContourViewGui, ADragZoomSnapsToWholeCells)
{
    Hosted f;
    const ChartRect p = f.Plot();
    // The corners are picked in pixels, without regard to where the cells' borders lie.
    const int x0 = p.left + (p.right - p.left) / 5 + 3, x1 = p.left + (p.right - p.left) * 3 / 5 + 7;
    const int y0 = p.top + 20, y1 = p.bottom - 30;
    f.Mouse(wxEVT_LEFT_DOWN, x0, y0);
    f.dragging = true;
    f.Mouse(wxEVT_MOTION, (x0 + x1) / 2, (y0 + y1) / 2);
    f.Mouse(wxEVT_MOTION, x1, y1);
    f.dragging = false;
    f.Mouse(wxEVT_LEFT_UP, x1, y1);
    Pump();
    ASSERT_EQ(ChartGetInt(f.h(), kZoomed), 1);
    EXPECT_TRUE(f.view->m_bZoomed);
    const CContourData& d = f.view->GetContourData();
    const double step = d.GetIntervalDays();
    for (int prop : {kZoomXMin, kZoomXMax}) {
        // The zoom edge as a number of time steps from the start of the axis: a start of 2, a step
        // of 0.5 and an edge at 3.5 give 3. The tolerance takes up floating-point rounding.
        const double k = (GetChartDouble(f.h(), prop) - d.GetTimeAxisStart()) / step;
        EXPECT_NEAR(k, std::round(k), 1e-6) << prop;
    }
    for (int prop : {kZoomYMin, kZoomYMax}) {
        const double k = (GetChartDouble(f.h(), prop) - d.GetRangeAxisLower()) / d.GetCellSize();
        EXPECT_NEAR(k, std::round(k), 1e-6) << prop;
    }
}

TEST(ContourViewGui, AMouseMoveFillsTheReadout)
{
    Hosted f;
    // The select mode is set before the pointer moves, so the motion is handled in that mode.
    f.view->SetSelectMode(CPEView::SELECT_PROFILE);
    const ChartRect p = f.Plot();
    f.Mouse(wxEVT_MOTION, (p.left + p.right) / 2, (p.top + p.bottom) / 2);
    Pump();
    char buf[256] = {};
    // Picks the table that the ChartGetCell call below reads from.
    ChartSetInt(f.h(), kTableSelect, 0);
    ChartGetCell(f.h(), kTableCells, 0, 0, buf, sizeof buf);
    // rfind with position 0 tests the start of the text only; the time itself is not checked.
    EXPECT_EQ(std::string(buf).rfind("Time: ", 0), 0u) << buf;
}

TEST(ContourViewGui, ClipboardHoldsThePictureAsPngAndSvg)
{
    Hosted f;
    // Both formats must put a bitmap of the window's size on the clipboard; format 0 must add an
    // SVG and format 2 must not.
    for (int format : {2, 0}) {
        ASSERT_TRUE(f.view->CopyToClipboard(format)) << format;
        ASSERT_TRUE(wxTheClipboard->Open());
        wxBitmapDataObject image;
        EXPECT_TRUE(wxTheClipboard->GetData(image)) << format;
        const bool svg = wxTheClipboard->IsSupported(wxDataFormat("image/svg+xml"));
        wxCustomDataObject svgData(wxDataFormat("image/svg+xml"));
        const bool gotSvg = svg && wxTheClipboard->GetData(svgData);
        // Closed before the checks that follow, so that a failing ASSERT, which leaves the test at
        // once, does not leave the clipboard open.
        wxTheClipboard->Close();
        EXPECT_EQ(image.GetBitmap().GetWidth(), 800) << format;
        EXPECT_EQ(image.GetBitmap().GetHeight(), 500) << format;
        EXPECT_EQ(svg, format == 0);
        if (format == 0) {
            ASSERT_TRUE(gotSvg);
            // The length is passed along because clipboard data need not end in a zero byte.
            const std::string text(static_cast<const char*>(svgData.GetData()), svgData.GetSize());
            EXPECT_NE(text.find("<svg"), std::string::npos);
        }
    }
}

TEST(ContourViewGui, ThePrintedPageHoldsTheCellsWithinTheMargins)
{
    Hosted f;
    // A page of 1000 x 1400 device pixels at 4 pixels a millimetre (the preview's path).
    wxBitmap page(1000, 1400, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    ContourPrintout printout(*f.view);
    printout.SetDC(&dc);
    printout.SetPageSizePixels(1000, 1400);
    // 102 pixels an inch are 102 / 25.4, about 4.016 a millimetre, the value ppmm holds below.
    printout.SetPPIPrinter(102, 102);
    printout.SetPaperRectPixels(wxRect(0, 0, 1000, 1400));
    ASSERT_TRUE(printout.OnPrintPage(1));
    // The bitmap is released from the DC before it is read as an image.
    dc.SelectObject(wxNullBitmap);
    const wxImage im = page.ConvertToImage();
    const double ppmm = 102 / 25.4;
    const int margin = CPEContourView::PrintMargin(ppmm, 0);
    const CanvasRect r = f.view->PrintPlacement(1000, 1400, ppmm, ppmm, 0, 0);
    EXPECT_EQ(r.x, margin);
    // Outside the margin the page is blank; inside the picture the cells show.
    EXPECT_TRUE(IsRgb(im, margin / 2, margin / 2, {255, 255, 255}));
    const ChartRect p = f.Plot();
    // The scale from the 800 pixel wide window to the picture on the page: if r.w were 920, k
    // would be 1.15 and window column 400 would land 460 pixels right of r.x.
    const double k = r.w / 800.0;
    const CContourData& d = f.view->GetContourData();
    ChartRect cell;
    int level = 0;
    d.GetCellRect(&cell, &level, d.GetGridColumns() / 2, d.GetGridRows() / 2);
    // Dividing by 2.0 keeps a half pixel of the cell's middle until after the scaling; only the
    // result is cut to a whole pixel.
    const int x = static_cast<int>(r.x + k * (p.left + 1 + (cell.left + cell.right) / 2.0));
    const int y = static_cast<int>(r.y + k * (p.top + 1 + (cell.top + cell.bottom) / 2.0));
    EXPECT_TRUE(IsRgb(im, x, y, ContourLevelRgb(level))) << x << " " << y;
}

} // namespace
