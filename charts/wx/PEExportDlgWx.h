// The graph export dialog on wxWidgets: the controls of CPEExportDlg under their ids, laid out
// from their content. Every change of a format, destination or size control reads the controls
// into the members and applies the model's rules again; "Export" reads them a last time.
// "B&rowse" asks for the file through an injected chooser (a save-file dialog by default); F1
// posts the application's help command to the parent.
#pragma once

#include "charts/PEExportDlg.h"

#include <wx/dialog.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class wxFileDialog;
class wxRadioButton;
class wxSizer;

class CPEExportDlgWx : public wxDialog {
public:
    // Asks for the export file, starting from the current path; nothing when the user cancels.
    using FileChooser = std::function<std::optional<std::string>(wxWindow* parent, const std::string& current)>;

    // helpCommandId is the window id under which the application handles its help command.
    CPEExportDlgWx(wxWindow* parent, CPEExportDlg& model, int helpCommandId, FileChooser chooser = {});

    // The members into the controls, after the model's rules.
    bool TransferDataToWindow() override;
    // The controls into the members.
    bool TransferDataFromWindow() override;

    // The save-file dialog "B&rowse" shows, starting at the current path.
    static std::unique_ptr<wxFileDialog> MakeBrowseDialog(wxWindow* parent, const std::string& current);
    // The default chooser: that dialog; a name typed without an extension gets ".dat", and when
    // that file exists the user is asked before it is chosen.
    static std::optional<std::string> ChooseFile(wxWindow* parent, const std::string& current);

private:
    void BuildControls();
    void ReadControls();
    void ApplyRules();
    void FitToContent();
    void OnControlChanged(wxCommandEvent& event);
    void OnBrowse(wxCommandEvent& event);
    void OnHelp();

    CPEExportDlg& m_model;
    int m_helpCommandId;
    FileChooser m_chooser;
    // A hidden button per radio group, checked when no value of the group is chosen.
    wxRadioButton* m_noFormat = nullptr;
    wxRadioButton* m_noDestination = nullptr;
    wxRadioButton* m_noUnit = nullptr;
    wxSizer* m_sizeBox = nullptr;
    bool m_applying = false;
};

// Runs the dialog modally over the parent window: IDOK after "Export", IDCANCEL otherwise.
class WxPEExportDlgRunner final : public IPEExportDlgRunner {
public:
    WxPEExportDlgRunner(wxWindow* parent, int helpCommandId, CPEExportDlgWx::FileChooser chooser = {})
        : m_parent(parent), m_helpCommandId(helpCommandId), m_chooser(std::move(chooser))
    {
    }
    int Run(CPEExportDlg& dialog) override;

private:
    wxWindow* m_parent;
    int m_helpCommandId;
    CPEExportDlgWx::FileChooser m_chooser;
};
