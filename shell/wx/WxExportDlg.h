// The "Export Raw Data" and "Export Processed Data" dialogs on wxWidgets: the controls of
// CRawDataExportDlg and CProcDataExportDlg under their ids. "Export" hands the boxes and the
// fields to the model, which exports and refills the "View file" list; the dialog stays
// open until "Done".
#pragma once

#include "core/Notices.h"
#include "shell/ExportDataDlg.h"

#include <wx/dialog.h>

#include <cstdint>

class ILauncher;
class wxChoice;

class CExportDlgWx : public wxDialog {
public:
    using D = CExportDataDlg;
    // Opens the item shown in the "View file" list: a choice reports no pick of the item it
    // already shows.
    static constexpr int IDC_VIEW_FILE_OPEN = 1180;
    static constexpr const char* kBadSpanText = CExportDataDlg::kBadSpanText;

    CExportDlgWx(wxWindow* parent, CExportDataDlg& model, INoticeSink& notices);

    // The option bits of the checked data-file boxes.
    uint32_t PackedBits();
    CExportDataDlg& Model() { return m_model; }

private:
    void OnExport(wxCommandEvent& event);
    void OnBrowseFolder(wxCommandEvent& event);
    void OnAnalogScaling(wxCommandEvent& event);
    void OnSelchangeViewFile(wxCommandEvent& event);
    void OnViewFileOpen(wxCommandEvent& event);
    // The check boxes' states into the model.
    void ReadBoxes();
    void ShowViewFiles();
    wxString Text(int id) const;

    CExportDataDlg& m_model;
    INoticeSink& m_notices;
    wxChoice* m_viewFile = nullptr;
};

// Runs the dialog of the model modally over the parent window; meanwhile the raw export asks
// whether to make a truncated copy in a Yes/No box. Written files open through the launcher.
class WxExportDialogRunner final : public IExportDialogRunner {
public:
    WxExportDialogRunner(wxWindow* parent, INoticeSink& notices, ILauncher& launcher)
        : m_parent(parent), m_notices(notices), m_launcher(launcher)
    {
    }
    void Run(CPelmiraGUIDoc& doc, ExportDialogModel& model) override;

private:
    wxWindow* m_parent;
    INoticeSink& m_notices;
    ILauncher& m_launcher;
};
