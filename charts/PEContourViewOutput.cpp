// The contour view's output: the chart menu's customisation and export, the clipboard and the
// printed page. Everything is drawn off screen by the chart with its layers, so the picture
// holds the cells and never what happens to cover the window.
#include "charts/PEContourView.h"

#include "platform/Checked.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

using namespace chartprop;

void CPEContourView::OnChartCustomize()
{
    // The flag is 0 just while CustomizeChart runs; a return added between the two settings would
    // leave the chart with it cleared.
    CPEGraph* graph = CommandGraph();
    if (!graph) return;
    HCHART h = graph->m_hChart;
    ChartSetInt(h, kCustomizeDialogFlag, 0);
    CustomizeChart(graph);
    ChartSetInt(h, kCustomizeDialogFlag, 1);
}

// Presets a bitmap on the clipboard, lets the output host run the dialog and acts on the
// destination that comes back. Without a graph, an output host or IDOK, nothing is exported.
void CPEContourView::OnChartExportData()
{
    CPEGraph* graph = CommandGraph();
    if (!graph || !m_pOutput) return;
    HCHART h = graph->m_hChart;
    CPEExportDlg dlg;
    dlg.m_nFormat = peexport::FORMAT_BMP;
    dlg.m_nDestination = peexport::DEST_CLIPBOARD;
    dlg.m_strFilePath.clear();
    dlg.m_bLargeFont = FALSE;
    dlg.m_nSizeUnit = peexport::UNIT_MILLIMETERS;
    // The unit is millimetres: 152.4 / 25.4 is 6 inches wide and 101.6 / 25.4 is 4 inches high.
    dlg.m_dWidth = 152.4;
    dlg.m_dHeight = 101.6;
    if (m_pOutput->RunExportDialog(dlg) != CPEExportDlg::IDOK) return;
    switch (dlg.m_nDestination) {
    case peexport::DEST_CLIPBOARD:
        if (dlg.m_nFormat == peexport::FORMAT_EMF || dlg.m_nFormat == peexport::FORMAT_WMF ||
            dlg.m_nFormat == peexport::FORMAT_BMP) {
            OnExportGraph(dlg.m_nFormat);
        } else if (dlg.m_nFormat == peexport::FORMAT_TEXT) {
            OnUpdate(nullptr, 2, nullptr);
            ChartExportText(h, 0, "");
        }
        break;
    case peexport::DEST_FILE:
        if (dlg.m_nFormat == peexport::FORMAT_TEXT) OnUpdate(nullptr, 2, nullptr);
        if (!ChartExportText(h, 1, dlg.m_strFilePath.c_str()))
            m_pNotices->Notice(ChartGetLastError(h), NOTICE_ERROR);
        break;
    case peexport::DEST_PRINTER: Commands().Run(ID_FILE_PRINT); break;
    default: break;
    }
}

int CPEContourView::OnExportGraph(int format)
{
    // Formats 0 to 2 are EMF, WMF and BMP. The return value is 1 whether or not the copy succeeds.
    if (format >= 0 && format <= 2) CopyToClipboard(format);
    return 1;
}

std::vector<uint8_t> CPEContourView::Render(ChartFormat format)
{
    CPEGraph* g = GetGraph();
    if (!g) return {};
    if (!m_contourData.IsFilled()) RefreshContour();
    const ChartRect r = ChartGetWindowRect(g->m_hChart);
    return ChartRenderBytes(g->m_hChart, format, r.right - r.left, r.bottom - r.top, 1.0);
}

bool CPEContourView::CopyToClipboard(int format)
{
    if (!m_pOutput || format < 0 || format > 2) return false;
    std::vector<IContourOutputHost::ClipboardItem> items;
    // Formats 0 and 1 offer an SVG first and the PNG second; format 2 offers the PNG alone. An
    // empty rendering returns before SetClipboard, so an incomplete set is not offered.
    if (format != 2) {
        std::vector<uint8_t> svg = RenderSvg();
        if (svg.empty()) return false;
        items.push_back({"image/svg+xml", std::move(svg)});
    }
    std::vector<uint8_t> png = RenderPng();
    if (png.empty()) return false;
    items.push_back({"image/png", std::move(png)});
    return m_pOutput->SetClipboard(items);
}

// Turns 12.7 mm, half an inch, into device pixels less the physical offset. At 11.8 pixels per mm,
// 149.86 truncates to 149, and an offset of 50 leaves 99. An offset beyond the margin gives 0, and
// the cap of 1.0e9 keeps the value within int.
int CPEContourView::PrintMargin(double pixelsPerMm, double physicalOffset)
{
    const double m = std::trunc(12.7 * pixelsPerMm) - physicalOffset;
    return m > 0 ? CheckedFloatToInt<int>(std::min(m, 1.0e9)) : 0;
}

CanvasRect CPEContourView::PrintPlacement(double pageW, double pageH, double pixelsPerMmX, double pixelsPerMmY,
                                          double offsetX, double offsetY) const
{
    const ChartRect client = m_client;
    return ChartPrintPlacement(pageW, pageH, PrintMargin(pixelsPerMmX, offsetX), PrintMargin(pixelsPerMmY, offsetY),
                               client.right - client.left, client.bottom - client.top);
}

void CPEContourView::RenderPrintPage(CairoCanvas& page, double pixelsPerMmX, double pixelsPerMmY, double offsetX,
                                     double offsetY)
{
    CPEGraph* g = GetGraph();
    if (!g) return;
    if (!m_contourData.IsFilled()) RefreshContour();
    const CanvasRect r = PrintPlacement(page.Width(), page.Height(), pixelsPerMmX, pixelsPerMmY, offsetX, offsetY);
    // At least 1, so that r.w / cw cannot divide by zero; a client 800 wide placed 2400 wide is
    // drawn at scale 3.
    const double cw = std::max(1, m_client.right - m_client.left);
    cairo_t* cr = page.Context();
    cairo_save(cr);
    // The sub-canvas draws from 0, 0, so the origin moves to the placement's corner until
    // cairo_restore.
    cairo_translate(cr, r.x, r.y);
    std::unique_ptr<CairoCanvas> sub = CairoCanvas::ForContext(cr, r.w, r.h);
    if (sub) ChartRenderTo(g->m_hChart, *sub, r.w / cw);
    cairo_restore(cr);
}
