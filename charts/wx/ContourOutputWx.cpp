/*
 * Turns a contour view's picture into clipboard data or a printed page. Printing and preview both
 * start from the settings in SharedPrintData and hand the toolkit a ContourPrintout that refers to
 * the view, so the view must outlive the printout, including an open preview frame. The toolkit
 * then calls OnPrintPage, which wraps the device's cairo context in a canvas and lets the view
 * draw itself at the device's scale.
 */
#include "charts/wx/ContourOutputWx.h"

#include "charts/wx/SharedPrintData.h"
#include "platform/chart/CairoCanvas.h"
#include "platform/chart/wx/ChartWindow.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/dcprint.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cairo.h>

#include <memory>

bool ContourOutputWx::SetClipboard(const std::vector<ClipboardItem>& items)
{
    if (items.empty()) return false;
    ChartWindow::RegisterImageHandlers();
    auto composite = std::make_unique<wxDataObjectComposite>();
    bool any = false;
    for (const ClipboardItem& item : items) {
        if (item.bytes.empty()) continue;
        if (item.mimeType == "image/png") {
            wxMemoryInputStream in(item.bytes.data(), item.bytes.size());
            wxImage image(in, wxBITMAP_TYPE_PNG);
            if (!image.IsOk()) continue;
            // The second argument marks the preferred format. It goes to the first item really
            // added, so a skipped empty or undecodable item does not use it up.
            composite->Add(new wxBitmapDataObject(wxBitmap(image)), !any);
        } else {
            auto* custom = new wxCustomDataObject(wxDataFormat(wxString(item.mimeType)));
            custom->SetData(item.bytes.size(), item.bytes.data());
            composite->Add(custom, !any);
        }
        any = true;
    }
    if (!any || !wxTheClipboard->Open()) return false;
    // The clipboard takes ownership of the composite here. On the earlier returns the unique_ptr
    // still frees it.
    const bool ok = wxTheClipboard->SetData(composite.release());
    wxTheClipboard->Close();
    return ok;
}

void ContourOutputWx::Print(CPEContourView& view, bool preview)
{
    if (preview) {
        wxPrintDialogData data(SharedPrintData());
        auto* pv = new wxPrintPreview(new ContourPrintout(view), new ContourPrintout(view), &data);
        if (!pv->IsOk()) {
            // The preview owns both printouts, so deleting it frees them too. Once a frame exists,
            // the frame owns the preview.
            delete pv;
            return;
        }
        auto* frame = new wxPreviewFrame(pv, m_parent, "Print Preview");
        frame->Initialize();
        frame->Show();
        return;
    }
    wxPrintDialogData data(SharedPrintData());
    wxPrinter printer(&data);
    ContourPrintout printout(view);
    // A cancelled or failed print leaves the shared settings as they were.
    if (printer.Print(m_parent, &printout, true))
        SharedPrintData() = printer.GetPrintDialogData().GetPrintData();
}

bool ContourPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (page != 1 || !dc) return false;
    // The graphics context owns the cairo context used below, so it has to stay alive until the
    // page is drawn.
    std::unique_ptr<wxGraphicsContext> gc = CairoContextOf(*dc);
    if (!gc) return false;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    if (!cr) return false;
    int dcW = 0, dcH = 0;
    dc->GetSize(&dcW, &dcH);
    int pageW = 0, pageH = 0;
    GetPageSizePixels(&pageW, &pageH);
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    // The device's pixels per millimetre and its unprintable offsets, at the DC's size (a
    // preview draws the page smaller).
    const double sx = pageW > 0 ? static_cast<double>(dcW) / pageW : 1.0;
    const double sy = pageH > 0 ? static_cast<double>(dcH) / pageH : 1.0;
    const wxRect paper = GetPaperRectPixels();
    // For example, at 300 ppi with a 2480 pixel page drawn on a 1240 pixel DC, sx is 0.5 and ppmmX
    // is 300 / 25.4 * 0.5, about 5.9.
    const double ppmmX = (ppiX > 0 ? ppiX : 72) / 25.4 * sx, ppmmY = (ppiY > 0 ? ppiY : 72) / 25.4 * sy;
    std::unique_ptr<CairoCanvas> surface = CairoCanvas::ForContext(cr, dcW, dcH);
    if (!surface) return false;
    m_view.RenderPrintPage(*surface, ppmmX, ppmmY, -paper.x * sx, -paper.y * sy);
    return true;
}
