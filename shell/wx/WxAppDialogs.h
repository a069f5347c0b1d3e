// The application's own dialogs on wxWidgets: "Select Segment" over COpenSegmentDlg, the
// data-file dialog, the tip of the day and the page set-up.
#pragma once

#include "shell/AppCommands.h"
#include "shell/OpenSegmentDlg.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <utility>

class wxDatePickerCtrl;
class wxStaticText;
class wxTimePickerCtrl;
class wxWindow;

// The window a message box, a question or a dialog of the moment belongs in front of: the
// active top-level window (a settings sheet whose button started a run, a dialog, the main
// window), else the one that holds the focus, else the main window. A box over the main window
// while a sheet is active would open behind the sheet.
wxWindow* ActiveTopWindow();

// "Select Segment": the First and Last texts, the From and To date and time pickers. A date
// picker may hold no date (the value the model keeps as invalid); GTK's time picker always
// holds a time. OK writes the controls into the model; Cancel leaves it.
class COpenSegmentDlgWx : public wxDialog {
public:
    COpenSegmentDlgWx(wxWindow* parent, COpenSegmentDlg& model);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    COpenSegmentDlg& m_model;
    wxStaticText* m_first = nullptr;
    wxStaticText* m_last = nullptr;
    wxDatePickerCtrl* m_fromDate = nullptr;
    wxDatePickerCtrl* m_toDate = nullptr;
    wxTimePickerCtrl* m_fromTime = nullptr;
    wxTimePickerCtrl* m_toTime = nullptr;
};

class WxAppDialogs final : public IAppDialogs {
public:
    explicit WxAppDialogs(wxWindow* parent = nullptr) : m_parent(parent) {}
    void SetParent(wxWindow* parent) { m_parent = parent; }

    // The data-file dialog's answer: tests set it to answer without a dialog; empty shows the
    // toolkit's file dialog.
    void AnswerDataFilePath(std::function<std::string()> answer) { m_askDataFilePath = std::move(answer); }

    std::string AskDataFilePath() override;
    bool RunSegmentDialog(COpenSegmentDlg& dialog) override;
    void ShowTips(const std::string& tipsPath, bool& showAtStartup, size_t& index) override;
    void RunPageSetup() override;

private:
    wxWindow* Parent() const;
    wxWindow* m_parent;
    std::function<std::string()> m_askDataFilePath;
};
