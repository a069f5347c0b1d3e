#include "ChartWindow.h"

#include "CairoCanvas.h"
#include "ChartProps.h"

#include <cairo.h>

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/clipbrd.h>
#include <wx/dcclient.h>
#include <wx/dcprint.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

using namespace chartprop;

namespace {

constexpr int kFirstMenuId = wxID_HIGHEST + 1;

std::string TextOf(HCHART h, int prop)
{
    char buf[256] = {};
    ChartGetText(h, prop, buf, sizeof buf);
    return buf;
}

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
    Bind(wxEVT_KEY_DOWN, &ChartWindow::OnKeyDown, this);
    Bind(wxEVT_MENU, &ChartWindow::OnMenu, this);
}

ChartWindow::~ChartWindow() { ChartSetHost(m_chart, nullptr); }

// The first paint may come before any size event.
void ChartWindow::EnsureRendered()
{
    const wxSize size = GetClientSize();
    const ChartRect r = ChartGetWindowRect(m_chart);
    CairoCanvas* image = ChartLastImage(m_chart);
    if (!image || r.right - r.left != size.x || r.bottom - r.top != size.y) {
        ChartMove(m_chart, r.left, r.top, std::max(1, size.x), std::max(1, size.y));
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
    if (ChartIsChart(m_chart) && size.x > 0 && size.y > 0) {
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

void ChartWindow::OnKeyDown(wxKeyEvent& e)
{
    if (e.GetKeyCode() == WXK_ESCAPE) ChartKeyEscape(m_chart);
    else e.Skip();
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
        const bool checkable = item.checked || (!item.own && (item.id == 2640 || item.id == 2642));
        wxMenuItem* mi = menu->Append(id, wxString::FromUTF8(item.text), wxString(),
                                      checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        if (checkable) mi->Check(item.checked);
    }
    return menu;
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
    PopupMenu(menu.get(), x, y);
}

void ChartWindow::Invalidate(HCHART) { Refresh(false); }

void ChartWindow::SetClipboardText(const std::string& text)
{
    if (!wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
    wxTheClipboard->Close();
}

void ChartWindow::SetClipboardImage(const std::vector<uint8_t>& png)
{
    if (png.empty()) return;
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image(in, wxBITMAP_TYPE_PNG);
    if (!image.IsOk() || !wxTheClipboard->Open()) return;
    wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    wxTheClipboard->Close();
}

// ---- Dialogs ----

void ChartWindow::CustomizeDialog(HCHART)
{
    wxDialog dlg(this, wxID_ANY, "Customize Chart");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto field = [&](const char* label, int prop) {
        sizer->Add(new wxStaticText(&dlg, wxID_ANY, label), 0, wxLEFT | wxTOP, 8);
        auto* t = new wxTextCtrl(&dlg, wxID_ANY, wxString::FromUTF8(TextOf(m_chart, prop)));
        sizer->Add(t, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        return t;
    };
    wxTextCtrl* title = field("Title", kTitle);
    wxTextCtrl* subtitle = field("Subtitle", kSubtitle);
    wxTextCtrl* xLabel = field("X axis label", kXLabel);
    const int subsets = ChartGetInt(m_chart, kSubsets);
    wxArrayString names;
    for (int s = 0; s < subsets; ++s) {
        char buf[256] = {};
        ChartGetElement(m_chart, kSubsetLabels, s, buf, sizeof buf);
        names.Add(wxString::FromUTF8(buf));
    }
    sizer->Add(new wxStaticText(&dlg, wxID_ANY, "Subsets drawn"), 0, wxLEFT | wxTOP, 8);
    auto* drawn = new wxCheckListBox(&dlg, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    sizer->Add(drawn, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(&dlg, wxID_ANY, "Subsets in the legend"), 0, wxLEFT | wxTOP, 8);
    auto* legend = new wxCheckListBox(&dlg, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    sizer->Add(legend, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    std::vector<int> d(static_cast<size_t>(std::max(0, subsets)) + 1), l(d.size());
    d.resize(static_cast<size_t>(ChartGetArray(m_chart, kDrawnSubsets, d.data(), static_cast<int>(d.size()))));
    l.resize(static_cast<size_t>(ChartGetArray(m_chart, kLegendSubsets, l.data(), static_cast<int>(l.size()))));
    for (int s = 0; s < subsets; ++s) {
        drawn->Check(static_cast<unsigned>(s), d.empty() || std::find(d.begin(), d.end(), s) != d.end());
        const bool none = l.size() == 1 && l[0] == -1;
        legend->Check(static_cast<unsigned>(s), !none && (l.empty() || std::find(l.begin(), l.end(), s) != l.end()));
    }
    auto* grid = new wxCheckBox(&dlg, wxID_ANY, "Grid");
    grid->SetValue(ChartGetInt(m_chart, kGridOn) != 0);
    sizer->Add(grid, 0, wxALL, 8);
    sizer->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dlg.SetSizerAndFit(sizer);
    if (dlg.ShowModal() != wxID_OK) return;
    ChartSetText(m_chart, kTitle, title->GetValue().utf8_str());
    ChartSetText(m_chart, kSubtitle, subtitle->GetValue().utf8_str());
    ChartSetText(m_chart, kXLabel, xLabel->GetValue().utf8_str());
    std::vector<int> nd, nl;
    for (int s = 0; s < subsets; ++s) {
        if (drawn->IsChecked(static_cast<unsigned>(s))) nd.push_back(s);
        if (legend->IsChecked(static_cast<unsigned>(s))) nl.push_back(s);
    }
    if (nd.empty() || static_cast<int>(nd.size()) == subsets) ChartSetArray(m_chart, kDrawnSubsets, nullptr, 0);
    else ChartSetArray(m_chart, kDrawnSubsets, nd.data(), static_cast<int>(nd.size()));
    if (nl.empty()) {
        const int none = -1;
        ChartSetArray(m_chart, kLegendSubsets, &none, 1);
    } else {
        ChartSetArray(m_chart, kLegendSubsets, nl.data(), static_cast<int>(nl.size()));
    }
    ChartSetInt(m_chart, kGridOn, grid->GetValue() ? 1 : 0);
    ChartRebuild(m_chart);
    ChartRenderImage(m_chart);
}

void ChartWindow::ExportDialog(HCHART)
{
    wxDialog dlg(this, wxID_ANY, "Export");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    const wxString formats[] = {"PNG", "SVG", "PDF", "Text"};
    auto* format = new wxRadioBox(&dlg, wxID_ANY, "Format", wxDefaultPosition, wxDefaultSize, 4, formats);
    const wxString dests[] = {"File", "Clipboard"};
    auto* dest = new wxRadioBox(&dlg, wxID_ANY, "Export to", wxDefaultPosition, wxDefaultSize, 2, dests);
    const wxSize size = GetClientSize();
    auto* width = new wxSpinCtrl(&dlg, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 16,
                                 8192, std::max(16, size.x));
    auto* height = new wxSpinCtrl(&dlg, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 16,
                                  8192, std::max(16, size.y));
    sizer->Add(format, 0, wxEXPAND | wxALL, 8);
    sizer->Add(dest, 0, wxEXPAND | wxALL, 8);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(new wxStaticText(&dlg, wxID_ANY, "Size"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    sizeRow->Add(width);
    sizeRow->Add(height, 0, wxLEFT, 8);
    sizer->Add(sizeRow, 0, wxALL, 8);
    sizer->Add(dlg.CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    dlg.SetSizerAndFit(sizer);
    if (dlg.ShowModal() != wxID_OK) return;
    const int f = format->GetSelection();
    const bool toClipboard = dest->GetSelection() == 1;
    if (f == 3) {
        if (toClipboard) {
            ChartExportText(m_chart, 0, nullptr);
            return;
        }
        wxFileDialog fd(this, "Export Data", wxString(), "chart.txt", "Text files (*.txt)|*.txt",
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (fd.ShowModal() == wxID_OK) ChartExportText(m_chart, 1, fd.GetPath().utf8_str());
        return;
    }
    const ChartFormat kinds[] = {ChartFormat::Png, ChartFormat::Svg, ChartFormat::Pdf};
    if (toClipboard) {
        SetClipboardImage(ChartRenderBytes(m_chart, ChartFormat::Png, width->GetValue(), height->GetValue(), 1.0));
        return;
    }
    const char* ext[] = {"png", "svg", "pdf"};
    wxFileDialog fd(this, "Export Image", wxString(), wxString("chart.") + ext[f], wxString("*.") + ext[f],
                    wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (fd.ShowModal() == wxID_OK)
        ChartRenderFile(m_chart, kinds[f], std::string(fd.GetPath().utf8_str()), width->GetValue(),
                        height->GetValue(), 1.0);
}

void ChartWindow::Print(HCHART)
{
    wxPrinter printer;
    ChartPrintout printout(m_chart);
    printer.Print(this, &printout, true);
}

bool ChartPrintout::OnPrintPage(int)
{
    wxDC* dc = GetDC();
    if (!dc || !ChartIsChart(m_chart)) return false;
    wxGraphicsRenderer* renderer = wxGraphicsRenderer::GetCairoRenderer();
    wxPrinterDC* printerDC = wxDynamicCast(dc, wxPrinterDC);
    if (!renderer || !printerDC) return false;
    std::unique_ptr<wxGraphicsContext> gc(renderer->CreateContext(*printerDC));
    if (!gc) return false;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    int pw = 0, ph = 0;
    dc->GetSize(&pw, &ph);
    const ChartRect r = ChartGetWindowRect(m_chart);
    const double margin = std::min(pw, ph) * 0.05;
    const CanvasRect place = ChartPrintPlacement(pw, ph, margin, r.right - r.left, r.bottom - r.top);
    cairo_save(cr);
    cairo_translate(cr, place.x, place.y);
    std::unique_ptr<CairoCanvas> canvas = CairoCanvas::ForContext(cr, place.w, place.h);
    ChartRenderTo(m_chart, *canvas, place.w / std::max(1, r.right - r.left));
    cairo_restore(cr);
    return true;
}
