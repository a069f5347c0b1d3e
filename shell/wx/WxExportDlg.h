// The "Export Raw Data" and "Export Processed Data" dialogs on wxWidgets, filled from the
// document's dialog model: the time span, the data-file and option check boxes, the delimiter
// and the destination folder. "Export" packs the checked boxes into option bits, checks the
// span and runs the document's export; the dialog stays open until "Done".
#pragma once

#include "ExportDialogModel.h"
#include "Notices.h"

#include <wx/dialog.h>

#include <cstdint>

class CPelmiraGUIDoc;

class CExportDlgWx : public wxDialog {
public:
    // Control ids of both dialogs (the data-file boxes, the options and the fields).
    enum {
        IDC_HEADER = 1181, IDC_VELOCITY = 1303, IDC_AMPLITUDE = 1306, IDC_CORRELATION = 1310, IDC_SENSORS = 1309,
        IDC_PROFILE = 1562, IDC_PROFILE_CSV = 1574, IDC_NMEA = 1576, IDC_DIAGNOSTICS = 1311, IDC_RANGE = 1307,
        IDC_WAVE = 1205, IDC_WAVE_PARAMETERS = 1125, IDC_ENERGY_SPECTRA = 1127, IDC_DIRECTIONAL_SPECTRA = 1129,
        IDC_WFT = 1138, IDC_FOURIER = 1130, IDC_FULL_DIRECTIONAL = 1132, IDC_AST_SERIES = 1133,
        IDC_VELOCITY_TIME = 1328, IDC_INTERPOLATION = 1336, IDC_ANALOG_SCALING = 1517, IDC_RAW_PINGS = 1518,
        IDC_FROM = 1304, IDC_TO = 1214, IDC_DELIMITER = 1575, IDC_DESTINATION = 1135, IDC_BROWSE = 1136,
    };
    static constexpr const char* kBadSpanText = "Please enter a valid time span.";

    CExportDlgWx(wxWindow* parent, CPelmiraGUIDoc& doc, const ExportDialogModel& model, INoticeSink& notices);

    // The option bits of the checked data-file boxes.
    uint32_t PackedBits() const;

private:
    void OnExport(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    bool IsChecked(int id) const;
    void Disable(int id, bool clear);

    CPelmiraGUIDoc& m_doc;
    ExportDialogModel m_model;
    INoticeSink& m_notices;
};

// Runs the dialog of the model modally over the parent window; meanwhile the raw export asks
// whether to make a truncated copy in a Yes/No box.
class WxExportDialogRunner final : public IExportDialogRunner {
public:
    WxExportDialogRunner(wxWindow* parent, INoticeSink& notices) : m_parent(parent), m_notices(notices) {}
    void Run(CPelmiraGUIDoc& doc, ExportDialogModel& model) override;

private:
    wxWindow* m_parent;
    INoticeSink& m_notices;
};
