/*
 * Builds two wxWidgets dialogs over a chart handle, one editing the chart's texts, subset lists
 * and grid, the other sending it to a file or the clipboard. The constructors only read the chart
 * and fill controls; edits reach it in Apply, and output happens in Export. Both of those check
 * the handle again first, because the chart can go away while the dialog is open. Subset lists
 * follow one convention in both directions: an empty list stands for every subset and a single -1
 * for none.
 */
#include "platform/chart/wx/ChartDialogs.h"

#include "platform/chart/ChartProps.h"
#include "platform/chart/wx/ChartWindow.h"

#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/clipbrd.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using namespace chartprop;

namespace {

std::string TextOf(HCHART h, int prop)
{
    // Zeroed beforehand, so a call that writes nothing gives an empty string.
    char buf[256] = {};
    ChartGetText(h, prop, buf, sizeof buf);
    return buf;
}

}  // namespace

// Decodes the PNG into a bitmap, the form in which the clipboard receives it. False means no
// bytes, an undecodable image, or a clipboard that would not open or take the data.
bool SetClipboardPng(const std::vector<uint8_t>& png)
{
    if (png.empty()) return false;
    // wxImage can decode PNG only once a handler for it is registered.
    ChartWindow::RegisterImageHandlers();
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image(in, wxBITMAP_TYPE_PNG);
    // Decoding is checked before Open, so a bad image leaves the clipboard's contents alone and
    // every successful Open reaches the Close below.
    if (!image.IsOk() || !wxTheClipboard->Open()) return false;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    const bool ok = wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
    wxTheClipboard->Close();
    return ok;
}

// ---- Customise ----

CustomizeChartDialog::CustomizeChartDialog(wxWindow* parent, HCHART chart)
    : wxDialog(parent, wxID_ANY, "Customize Chart"), m_chart(chart)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Adds a label with a text box under it, filled from the property, and returns the box for
    // Apply to read back. The dialog, as parent, owns both.
    auto field = [&](const char* label, int prop) {
        sizer->Add(new wxStaticText(this, wxID_ANY, label), 0, wxLEFT | wxTOP, 8);
        auto* t = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(TextOf(m_chart, prop)));
        sizer->Add(t, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        return t;
    };
    m_title = field("Title", kTitle);
    m_subtitle = field("Subtitle", kSubtitle);
    m_xLabel = field("X axis label", kXLabel);
    // Kept as a member so that Apply walks exactly the rows put in the lists here, even if the
    // chart's subset count changes meanwhile.
    m_subsets = std::clamp(ChartGetInt(m_chart, kSubsets), 0, 4096);
    wxArrayString names;
    // Each subset by the name the legend shows it by.
    for (int s = 0; s < m_subsets; ++s) names.Add(wxString::FromUTF8(ChartSubsetName(m_chart, s)));
    sizer->Add(new wxStaticText(this, wxID_ANY, "Subsets drawn"), 0, wxLEFT | wxTOP, 8);
    m_drawn = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    sizer->Add(m_drawn, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Subsets in the legend"), 0, wxLEFT | wxTOP, 8);
    m_legend = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, names);
    sizer->Add(m_legend, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    // One slot more than there are subsets leaves room for the -1 marker even when there are none.
    std::vector<int> d(static_cast<size_t>(m_subsets) + 1), l(d.size());
    d.resize(static_cast<size_t>(ChartGetArray(m_chart, kDrawnSubsets, d.data(), static_cast<int>(d.size()))));
    l.resize(static_cast<size_t>(ChartGetArray(m_chart, kLegendSubsets, l.data(), static_cast<int>(l.size()))));
    const bool noLegend = l.size() == 1 && l[0] == -1;
    for (int s = 0; s < m_subsets; ++s) {
        // With three subsets, {} checks all of them, {0, 2} checks the first and third, and {-1}
        // checks none, since no subset index equals -1.
        m_drawn->Check(static_cast<unsigned>(s), d.empty() || std::find(d.begin(), d.end(), s) != d.end());
        m_legend->Check(static_cast<unsigned>(s),
                        !noLegend && (l.empty() || std::find(l.begin(), l.end(), s) != l.end()));
    }
    m_grid = new wxCheckBox(this, wxID_ANY, "Grid");
    m_grid->SetValue(ChartGetInt(m_chart, kGridOn) != 0);
    sizer->Add(m_grid, 0, wxALL, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
}

void CustomizeChartDialog::Apply()
{
    if (!ChartIsChart(m_chart)) return;
    ChartSetText(m_chart, kTitle, m_title->GetValue().utf8_str());
    ChartSetText(m_chart, kSubtitle, m_subtitle->GetValue().utf8_str());
    ChartSetText(m_chart, kXLabel, m_xLabel->GetValue().utf8_str());
    std::vector<int> nd, nl;
    for (int s = 0; s < m_subsets; ++s) {
        if (m_drawn->IsChecked(static_cast<unsigned>(s))) nd.push_back(s);
        if (m_legend->IsChecked(static_cast<unsigned>(s))) nl.push_back(s);
    }
    // Every subset drawn is the empty list; none drawn is kept as none (the legend likewise).
    if (static_cast<int>(nd.size()) == m_subsets) {
        ChartSetArray(m_chart, kDrawnSubsets, nullptr, 0);
    } else if (nd.empty()) {
        const int none = -1;
        ChartSetArray(m_chart, kDrawnSubsets, &none, 1);
    } else {
        ChartSetArray(m_chart, kDrawnSubsets, nd.data(), static_cast<int>(nd.size()));
    }
    // Emptiness is tested first here, so with zero subsets the legend gets -1, while the drawn
    // list above gets the empty list.
    if (nl.empty()) {
        const int none = -1;
        ChartSetArray(m_chart, kLegendSubsets, &none, 1);
    } else if (static_cast<int>(nl.size()) == m_subsets) {
        ChartSetArray(m_chart, kLegendSubsets, nullptr, 0);
    } else {
        ChartSetArray(m_chart, kLegendSubsets, nl.data(), static_cast<int>(nl.size()));
    }
    ChartSetInt(m_chart, kGridOn, m_grid->GetValue() ? 1 : 0);
    // Rebuilt once, after all the properties are set, and before the image is rendered from the
    // result.
    ChartRebuild(m_chart);
    ChartRenderImage(m_chart);
}

// ---- Export ----

namespace {

struct FormatInfo {
    const char* label;
    const char* fileName;
    const char* filter;
};
// Indexed by Format, which is also the radio box's selection, so the rows must stay in the enum's
// order.
constexpr FormatInfo kFormats[] = {
    {"PNG", "chart.png", "PNG images (*.png)|*.png"},
    {"SVG", "chart.svg", "SVG images (*.svg)|*.svg"},
    {"PDF", "chart.pdf", "PDF documents (*.pdf)|*.pdf"},
    {"Text", "chart.txt", "Text files (*.txt)|*.txt"},
};

}  // namespace

ExportChartDialog::ExportChartDialog(wxWindow* parent, HCHART chart, const wxSize& size)
    : wxDialog(parent, wxID_ANY, "Export"), m_chart(chart)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    wxString formats[4];
    for (int i = 0; i < 4; ++i) formats[i] = kFormats[i].label;
    m_format = new wxRadioBox(this, wxID_ANY, "Format", wxDefaultPosition, wxDefaultSize, 4, formats);
    const wxString dests[] = {"File", "Clipboard"};
    m_dest = new wxRadioBox(this, wxID_ANY, "Export to", wxDefaultPosition, wxDefaultSize, 2, dests);
    // A starting size outside the range is pulled to its nearest end: 10 becomes 16, 10000 becomes
    // 8192.
    m_width = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 16, 8192,
                             std::clamp(size.x, 16, 8192));
    m_height = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 16,
                              8192, std::clamp(size.y, 16, 8192));
    sizer->Add(m_format, 0, wxEXPAND | wxALL, 8);
    sizer->Add(m_dest, 0, wxEXPAND | wxALL, 8);
    auto* sizeRow = new wxBoxSizer(wxHORIZONTAL);
    sizeRow->Add(new wxStaticText(this, wxID_ANY, "Size"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    sizeRow->Add(m_width);
    sizeRow->Add(m_height, 0, wxLEFT, 8);
    sizer->Add(sizeRow, 0, wxALL, 8);
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
}

ExportChartDialog::Format ExportChartDialog::GetFormat() const
{
    const int f = m_format->GetSelection();
    // No selection comes back as -1 and falls to PNG, which keeps the result a valid index into
    // kFormats.
    return f >= kPng && f <= kText ? static_cast<Format>(f) : kPng;
}

bool ExportChartDialog::ToClipboard() const { return m_dest->GetSelection() == 1; }

wxString ExportChartDialog::DefaultFileName() const { return kFormats[GetFormat()].fileName; }

wxString ExportChartDialog::FileFilter() const { return kFormats[GetFormat()].filter; }

bool ExportChartDialog::Export(const wxString& path)
{
    if (!ChartIsChart(m_chart)) return false;
    const Format f = GetFormat();
    // Text has no pixel size, so it leaves before the width and height are read; 0 sends it to the
    // clipboard, 1 to the path.
    if (f == kText) return ChartExportText(m_chart, ToClipboard() ? 0 : 1, path.utf8_str()) != 0;
    const int w = m_width->GetValue(), h = m_height->GetValue();
    // The clipboard takes a bitmap whatever the format.
    if (ToClipboard()) return SetClipboardPng(ChartRenderBytes(m_chart, ChartFormat::Png, w, h, 1.0));
    if (path.empty()) return false;
    // Text has already returned, so f can only pick one of these three, listed in Format's order.
    const ChartFormat kinds[] = {ChartFormat::Png, ChartFormat::Svg, ChartFormat::Pdf};
    return ChartRenderFile(m_chart, kinds[f], std::string(path.utf8_str()), w, h, 1.0) != 0;
}
