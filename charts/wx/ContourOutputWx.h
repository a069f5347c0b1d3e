// The contour view's output on wxWidgets: the clipboard (SVG and PNG of one picture), printing
// and its preview through the toolkit's print framework, and the graph export dialog.
#pragma once

#include "charts/PEContourView.h"
#include "charts/wx/PEExportDlgWx.h"

#include <wx/print.h>

class ContourPrintout : public wxPrintout {
public:
    explicit ContourPrintout(CPEContourView& view) : wxPrintout("Contour"), m_view(view) {}
    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* selFrom, int* selTo) override
    {
        *minPage = *maxPage = *selFrom = *selTo = 1;
    }
    bool OnPrintPage(int page) override;

private:
    CPEContourView& m_view;
};

class ContourOutputWx final : public IContourOutputHost {
public:
    explicit ContourOutputWx(wxWindow* parent) : m_parent(parent), m_runner(parent, peexport::kHelpCommand) {}
    bool SetClipboard(const std::vector<ClipboardItem>& items) override;
    void Print(CPEContourView& view, bool preview) override;
    int RunExportDialog(CPEExportDlg& dialog) override { return dialog.DoModal(m_runner); }

private:
    wxWindow* m_parent;
    WxPEExportDlgRunner m_runner;
};
