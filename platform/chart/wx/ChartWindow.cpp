#include "platform/chart/wx/ChartWindow.h"

#include "platform/chart/CairoCanvas.h"
#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartDialogs.h"

#include <cairo.h>

#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/filedlg.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/msgdlg.h>

using namespace chartprop;

namespace {

constexpr int kFirstMenuId = wxID_HIGHEST + 1;
// More than a chart's menu ever holds (its eight own items and the built-in entries).
constexpr int kLastMenuId = kFirstMenuId + 63;

}  // namespace

void ChartWindow::RegisterImageHandlers()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
}

ChartWindow::ChartWindow(wxWindow* parent, wxWindowID id, HCHART chart)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS),
      m_chart(chart)
{
    RegisterImageHandlers();
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    ChartSetHost(m_chart, this);
    Bind(wxEVT_PAINT, &ChartWindow::OnPaint, this);
    Bind(wxEVT_SIZE, &ChartWindow::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &ChartWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &ChartWindow::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, &ChartWindow::OnRightDown, this);
    Bind(wxEVT_MOTION, &ChartWindow::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &ChartWindow::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &ChartWindow::OnKeyDown, this);
    Bind(wxEVT_MENU, &ChartWindow::OnMenu, this, kFirstMenuId, kLastMenuId);
    Bind(wxEVT_UPDATE_UI, &ChartWindow::OnMenuUpdate, this, kFirstMenuId, kLastMenuId);
}

ChartWindow::~ChartWindow()
{
    // A window destroyed in the middle of a drag gives the mouse back (a capture left on a
    // destroyed window would hold the pointer).
    CancelDrag();
    ChartSetHost(m_chart, nullptr);
}

void ChartWindow::CancelDrag()
{
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
    ChartCancelDrag(m_chart);
    if (wasDragging) Refresh(false);  // the rubber band goes
}

// The first paint may come before any size event.
void ChartWindow::EnsureRendered()
{
    const wxSize size = GetClientSize();
    const ChartRect r = ChartGetWindowRect(m_chart);
    CairoCanvas* image = ChartLastImage(m_chart);
    const bool otherSize = r.right - r.left != size.x || r.bottom - r.top != size.y;
    // A chart its owner places keeps its size; the window shows its image until the owner
    // sizes the window to it.
    if (!image || (otherSize && m_followsWindowSize)) {
        if (m_followsWindowSize) ChartMove(m_chart, r.left, r.top, std::max(1, size.x), std::max(1, size.y));
        ChartRebuild(m_chart);
        ChartSetHost(m_chart, nullptr);  // no invalidation from inside the paint handler
        ChartRenderImage(m_chart);
        ChartSetHost(m_chart, this);
    }
}

void ChartWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!ChartIsChart(m_chart)) return;
    EnsureRendered();
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    if (!renderer) return;
    std::unique_ptr<wxGraphicsContext> gc(renderer->CreateContext(dc));
    if (!gc) return;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    CairoCanvas* image = ChartLastImage(m_chart);
    if (!cr || !image) return;
    cairo_save(cr);
    cairo_set_source_surface(cr, image->Surface(), 0, 0);
    cairo_paint(cr);
    if (m_dragging) {
        // The rubber band over the kept rendering.
        const double x = std::min(m_dragStart.x, m_dragNow.x), y = std::min(m_dragStart.y, m_dragNow.y);
        cairo_rectangle(cr, x + 0.5, y + 0.5, std::abs(m_dragNow.x - m_dragStart.x),
                        std::abs(m_dragNow.y - m_dragStart.y));
        cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
        cairo_set_line_width(cr, 1);
        const double dash[2] = {3, 3};
        cairo_set_dash(cr, dash, 2, 0);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    ++m_paints;
}

void ChartWindow::OnSize(wxSizeEvent& e)
{
    // Layout, layer preparation and rendering happen here, outside the paint handler.
    const wxSize size = GetClientSize();
    if (m_followsWindowSize && ChartIsChart(m_chart) && size.x > 0 && size.y > 0) {
        const ChartRect r = ChartGetWindowRect(m_chart);
        if (r.right - r.left != size.x || r.bottom - r.top != size.y) {
            ChartMove(m_chart, r.left, r.top, size.x, size.y);
            ChartRebuild(m_chart);
            ChartRenderImage(m_chart);
        }
    }
    Refresh(false);
    e.Skip();
}

void ChartWindow::OnLeftDown(wxMouseEvent& e)
{
    SetFocus();
    // A press while a drag is still open (its release went elsewhere) starts a new one.
    if (m_dragging) CancelDrag();
    m_dragging = true;
    m_dragStart = m_dragNow = e.GetPosition();
    if (!HasCapture()) CaptureMouse();
    ChartMouseDown(m_chart, e.GetX(), e.GetY(), 1);
}

void ChartWindow::OnLeftUp(wxMouseEvent& e)
{
    if (HasCapture()) ReleaseMouse();
    const bool wasDragging = m_dragging;
    m_dragging = false;
    if (wasDragging) ChartMouseUp(m_chart, e.GetX(), e.GetY(), 1);
    Refresh(false);
}

void ChartWindow::OnRightDown(wxMouseEvent& e) { ChartMouseDown(m_chart, e.GetX(), e.GetY(), 3); }

void ChartWindow::OnMotion(wxMouseEvent& e)
{
    ChartMouseMove(m_chart, e.GetX(), e.GetY());
    if (m_dragging) {
        m_dragNow = e.GetPosition();
        Refresh(false);
    }
}

// The capture was taken away (a popup menu, the docking's sash, another program's grab, a
// switch of window): the drag ends where it is, acting on nothing.
void ChartWindow::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    const bool wasDragging = m_dragging;
    m_dragging = false;
    ChartCancelDrag(m_chart);
    if (wasDragging) Refresh(false);
}

void ChartWindow::OnKeyDown(wxKeyEvent& e)
{
    if (e.GetKeyCode() != WXK_ESCAPE) {
        e.Skip();
        return;
    }
    // Escape during a drag cancels the drag; otherwise it undoes the zoom.
    if (m_dragging) CancelDrag();
    else ChartKeyEscape(m_chart);
}

std::unique_ptr<wxMenu> ChartWindow::CreateMenu()
{
    auto menu = std::make_unique<wxMenu>();
    m_menuItems = ChartGetMenu(m_chart);
    for (size_t i = 0; i < m_menuItems.size(); ++i) {
        const ChartMenuItem& item = m_menuItems[i];
        if (item.text == "|") {
            menu->AppendSeparator();
            continue;
        }
        const int id = kFirstMenuId + static_cast<int>(i);
        wxMenuItem* mi = menu->Append(id, wxString::FromUTF8(item.text), wxString(),
                                      item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        if (item.checkable) mi->Check(item.checked);
        mi->Enable(item.enabled);
    }
    return menu;
}

// The menu's items are the chart's: their states come from the chart (and the view that built
// its menu), never from the command rules of the windows round it, so the event stops here.
void ChartWindow::OnMenuUpdate(wxUpdateUIEvent& e)
{
    const size_t i = static_cast<size_t>(e.GetId() - kFirstMenuId);
    if (i >= m_menuItems.size()) {
        e.Enable(false);
        return;
    }
    // The chart may have changed since the menu was made (a zoom ended, a check flipped).
    const std::vector<ChartMenuItem> now = ChartGetMenu(m_chart);
    const ChartMenuItem& item = i < now.size() && now[i].text == m_menuItems[i].text ? now[i] : m_menuItems[i];
    e.Enable(item.enabled && ChartIsChart(m_chart));
    if (item.checkable) e.Check(item.checked);
}

void ChartWindow::ChooseMenuItem(int id)
{
    const int i = id - kFirstMenuId;
    if (i < 0 || static_cast<size_t>(i) >= m_menuItems.size()) return;
    const ChartMenuItem item = m_menuItems[static_cast<size_t>(i)];
    ChartChooseMenu(m_chart, item);
    if (ChartIsChart(m_chart)) {
        ChartRebuild(m_chart);
        ChartRenderImage(m_chart);
    }
}

void ChartWindow::OnMenu(wxCommandEvent& e) { ChooseMenuItem(e.GetId()); }

void ChartWindow::ShowMenu(HCHART, int x, int y)
{
    std::unique_ptr<wxMenu> menu = CreateMenu();
    if (m_menuPresenter) m_menuPresenter(*this, *menu, wxPoint(x, y));
    else PopupMenu(menu.get(), x, y);
}

void ChartWindow::Invalidate(HCHART) { Refresh(false); }

void ChartWindow::SetClipboardText(const std::string& text)
{
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

void ChartWindow::SetClipboardImage(const std::vector<uint8_t>& png) { SetClipboardPng(png); }

// ---- Dialogs ----

void ChartWindow::CustomizeDialog(HCHART)
{
    CustomizeChartDialog dlg(this, m_chart);
    if (dlg.ShowModal() == wxID_OK) dlg.Apply();
}

void ChartWindow::ExportDialog(HCHART)
{
    ExportChartDialog dlg(this, m_chart, GetClientSize());
    if (dlg.ShowModal() != wxID_OK) return;
    if (dlg.ToClipboard()) {
        dlg.Export(wxString());
        return;
    }
    const std::optional<wxString> path =
        AskExportFile(dlg.GetFormat() == ExportChartDialog::kText ? "Export Data" : "Export Image",
                      dlg.DefaultFileName(), dlg.FileFilter());
    if (!path || dlg.Export(*path)) return;
    const std::string why = ChartGetLastError(m_chart);
    wxMessageBox(why.empty() ? wxString("The chart could not be exported.") : wxString::FromUTF8(why), "Export",
                 wxOK | wxICON_ERROR, this);
}

std::optional<wxString> ChartWindow::AskExportFile(const wxString& title, const wxString& defaultName,
                                                   const wxString& filter)
{
    if (m_exportFileChooser) return m_exportFileChooser(this, defaultName, filter);
    wxFileDialog fd(this, title, wxString(), defaultName, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (fd.ShowModal() != wxID_OK) return std::nullopt;
    return fd.GetPath();
}

void ChartWindow::Print(HCHART)
{
    wxPrinter printer;
    ChartPrintout printout(m_chart);
    printer.Print(this, &printout, true);
}

std::unique_ptr<wxGraphicsContext> CairoContextOf(wxDC& dc)
{
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    if (!renderer) return nullptr;
    std::unique_ptr<wxGraphicsContext> gc;
    if (auto* printerDC = dynamic_cast<wxPrinterDC*>(&dc)) gc.reset(renderer->CreateContext(*printerDC));
    else if (auto* memoryDC = dynamic_cast<wxMemoryDC*>(&dc)) gc.reset(renderer->CreateContext(*memoryDC));
    return gc;
}

bool ChartPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (page != 1 || !dc || !ChartIsChart(m_chart)) return false;
    std::unique_ptr<wxGraphicsContext> gc = CairoContextOf(*dc);
    if (!gc) return false;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!cr) return false;
    int pw = 0, ph = 0;
    dc->GetSize(&pw, &ph);
    const ChartRect r = ChartGetWindowRect(m_chart);
    const int cw = std::max(1, r.right - r.left), ch = std::max(1, r.bottom - r.top);
    const double margin = std::min(pw, ph) * 0.05;
    const CanvasRect place = ChartPrintPlacement(pw, ph, margin, cw, ch);
    cairo_save(cr);
    cairo_translate(cr, place.x, place.y);
    // Laid out on the placed rectangle with fonts and lines scaled as the window's to the page.
    std::unique_ptr<CairoCanvas> canvas = CairoCanvas::ForContext(cr, place.w, place.h);
    const bool ok = canvas && ChartRenderTo(m_chart, *canvas, place.w / cw) != 0;
    cairo_restore(cr);
    return ok;
}
