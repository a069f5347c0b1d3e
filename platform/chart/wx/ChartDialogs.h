// The chart's customise and export dialogs. Each is built on the chart's current values; the
// window shows it modally and, on OK, calls Apply (customise) or Export (export), which also
// serve callers that set the controls themselves.
#pragma once

#include "platform/chart/ChartEngine.h"

#include <wx/dialog.h>

class wxCheckBox;
class wxCheckListBox;
class wxRadioBox;
class wxSpinCtrl;
class wxTextCtrl;

// Titles, the X label, the subsets drawn and in the legend, and the grid.
class CustomizeChartDialog : public wxDialog {
public:
    CustomizeChartDialog(wxWindow* parent, HCHART chart);
    // Writes the controls into the chart, then rebuilds and renders it.
    void Apply();

    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_subtitle = nullptr;
    wxTextCtrl* m_xLabel = nullptr;
    wxCheckListBox* m_drawn = nullptr;
    wxCheckListBox* m_legend = nullptr;
    wxCheckBox* m_grid = nullptr;

private:
    HCHART m_chart;
    int m_subsets = 0;
};

// Format (PNG, SVG, PDF, text), destination (file or clipboard) and image size.
class ExportChartDialog : public wxDialog {
public:
    enum Format { kPng, kSvg, kPdf, kText };
    ExportChartDialog(wxWindow* parent, HCHART chart, const wxSize& size);
    Format GetFormat() const;
    bool ToClipboard() const;
    // The file name offered and the filter of the file dialog for the format chosen.
    wxString DefaultFileName() const;
    wxString FileFilter() const;
    // Exports as the controls say: to the path (a file) or the clipboard (path unused).
    // False when nothing was written.
    bool Export(const wxString& path);

    wxRadioBox* m_format = nullptr;
    wxRadioBox* m_dest = nullptr;
    wxSpinCtrl* m_width = nullptr;
    wxSpinCtrl* m_height = nullptr;

private:
    HCHART m_chart;
};

// Puts a PNG image on the clipboard as a bitmap; false when it could not.
bool SetClipboardPng(const std::vector<uint8_t>& png);
