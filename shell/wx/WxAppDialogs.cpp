/*
 * Shows the application's modal dialogs and carries their answers back to the caller. The segment
 * dialog copies a model's dates and times into native pickers when it opens and back when OK is
 * pressed, through converters that keep "no value" as an invalid date on both sides. The remaining
 * dialogs are the toolkit's own, and their results go out as a return value, through reference
 * arguments or into the shared print data. The window in front of which a dialog opens is looked
 * up at the moment of the call.
 */
#include "shell/wx/WxAppDialogs.h"

#include "charts/wx/SharedPrintData.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/filedlg.h>
#include <wx/printdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/tipdlg.h>
#include <wx/toplevel.h>

#include <memory>

namespace {

using D = COpenSegmentDlg;

wxDateTime ToWx(const COleDateTime& t)
{
    // A value that is not valid, or whose year is negative, becomes the one invalid date the
    // pickers understand.
    if (t.GetStatus() != COleDateTime::valid || t.GetYear() < 0)
        return wxInvalidDateTime;
    // wxDateTime counts months from 0 and COleDateTime from 1: March comes in as 3 and goes out as
    // 2.
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.GetDay()), static_cast<wxDateTime::Month>(t.GetMonth() - 1),
                      t.GetYear(), static_cast<wxDateTime::wxDateTime_t>(t.GetHour()),
                      static_cast<wxDateTime::wxDateTime_t>(t.GetMinute()),
                      static_cast<wxDateTime::wxDateTime_t>(t.GetSecond()));
}

COleDateTime InvalidTime()
{
    COleDateTime t;
    // The status alone marks the value as absent, so it is set here whatever the default
    // constructor leaves.
    t.SetStatus(COleDateTime::invalid);
    return t;
}

} // namespace

// Only builds the controls; the values come with TransferDataToWindow when the dialog is shown.
// The controls are children of the dialog, which deletes them, so the members own nothing.
COpenSegmentDlgWx::COpenSegmentDlgWx(wxWindow* parent, COpenSegmentDlg& model)
    : wxDialog(parent, wxID_ANY, D::kCaption), m_model(model)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* times = new wxFlexGridSizer(4, wxSize(8, 6));
    times->Add(new wxStaticText(this, wxID_ANY, "First:"), 0, wxALIGN_CENTER_VERTICAL);
    // The label is empty while the layout is fitted, so the fixed width reserves room for the text
    // that is set later.
    m_first = new wxStaticText(this, D::IDC_FIRST, "", wxDefaultPosition, wxSize(160, -1),
                               wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    times->Add(m_first, 1, wxEXPAND);
    times->Add(new wxStaticText(this, wxID_ANY, "Last:"), 0, wxALIGN_CENTER_VERTICAL);
    m_last = new wxStaticText(this, D::IDC_LAST, "", wxDefaultPosition, wxSize(160, -1),
                              wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    times->Add(m_last, 1, wxEXPAND);
    top->Add(times, 0, wxALL | wxEXPAND, 10);

    auto* pickers = new wxFlexGridSizer(4, wxSize(6, 4));
    pickers->Add(new wxStaticText(this, wxID_ANY, "&From:"));
    // The empty cells stand over the time pickers: the grid has four columns, and each heading
    // covers a date and a time.
    pickers->AddSpacer(0);
    pickers->Add(new wxStaticText(this, wxID_ANY, "&To:"));
    pickers->AddSpacer(0);
    // wxDP_ALLOWNONE is what lets a date picker accept and return an invalid date as "none".
    const long dateStyle = wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE;
    m_fromDate = new wxDatePickerCtrl(this, D::IDC_FROM_DATE, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize, dateStyle);
    m_fromTime = new wxTimePickerCtrl(this, D::IDC_FROM_TIME);
    m_toDate = new wxDatePickerCtrl(this, D::IDC_TO_DATE, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize, dateStyle);
    m_toTime = new wxTimePickerCtrl(this, D::IDC_TO_TIME);
    pickers->Add(m_fromDate);
    pickers->Add(m_fromTime, 0, wxRIGHT, 12);
    pickers->Add(m_toDate);
    pickers->Add(m_toTime);
    top->Add(pickers, 0, wxLEFT | wxRIGHT | wxEXPAND, 10);

    top->Add(new wxStaticLine(this), 0, wxALL | wxEXPAND, 10);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    top->Add(buttons, 0, wxLEFT | wxRIGHT | wxBOTTOM | wxALIGN_RIGHT, 10);
    SetSizerAndFit(top);
    CentreOnParent();
}

bool COpenSegmentDlgWx::TransferDataToWindow()
{
    m_first->SetLabel(wxString::FromUTF8(m_model.m_strFirst));
    m_last->SetLabel(wxString::FromUTF8(m_model.m_strLast));
    m_fromDate->SetValue(ToWx(m_model.m_fromDate));
    m_toDate->SetValue(ToWx(m_model.m_toDate));
    // A time picker cannot show "no time": an invalid value leaves the picker as it is.
    for (auto [picker, value] : {std::pair{m_fromTime, &m_model.m_fromTime}, std::pair{m_toTime, &m_model.m_toTime}}) {
        const wxDateTime t = ToWx(*value);
        if (t.IsValid())
            picker->SetValue(t);
    }
    return true;
}

bool COpenSegmentDlgWx::TransferDataFromWindow()
{
    // A date goes back at midnight; an empty picker goes back as an invalid value, the reverse of
    // ToWx.
    auto date = [](wxDatePickerCtrl* picker) {
        const wxDateTime d = picker->GetValue();
        if (!d.IsValid())
            return InvalidTime();
        return COleDateTime(d.GetYear(), d.GetMonth() + 1, d.GetDay(), 0, 0, 0);
    };
    auto time = [](wxTimePickerCtrl* picker) {
        int h = 0, m = 0, s = 0;
        if (!picker->GetTime(&h, &m, &s))
            return InvalidTime();
        // 30 December 1899 is day zero of OLE dates, so the value holds nothing but the time:
        // 18:00 is 0.75.
        return COleDateTime(1899, 12, 30, h, m, s);
    };
    m_model.m_fromDate = date(m_fromDate);
    m_model.m_toDate = date(m_toDate);
    m_model.m_fromTime = time(m_fromTime);
    m_model.m_toTime = time(m_toTime);
    return true;
}

wxWindow* ActiveTopWindow()
{
    // A window waiting to be destroyed can still be in the toolkit's list, and a dialog must not
    // be given such a parent or a hidden one.
    auto usable = [](wxWindow* w) { return w && !w->IsBeingDeleted() && w->IsShownOnScreen(); };
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(w); usable(top) && top->IsActive())
            return top;
    if (wxWindow* focus = wxWindow::FindFocus(); focus && usable(wxGetTopLevelParent(focus)))
        return wxGetTopLevelParent(focus);
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

wxWindow* WxAppDialogs::Parent() const
{
    return m_parent ? m_parent : ActiveTopWindow();
}

std::string WxAppDialogs::AskDataFilePath()
{
    // A set answer replaces the dialog entirely, so no window is needed.
    if (m_askDataFilePath)
        return m_askDataFilePath();
    wxFileDialog dialog(Parent(), appcmd::kDataFileDialogTitle, wxString(), wxString(), appcmd::kDataFileFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancel gives an empty string, which callers must tell from a path.
    if (dialog.ShowModal() != wxID_OK)
        return {};
    return dialog.GetPath().utf8_string();
}

bool WxAppDialogs::RunSegmentDialog(COpenSegmentDlg& model)
{
    COpenSegmentDlgWx dialog(Parent(), model);
    return dialog.ShowModal() == wxID_OK;
}

void WxAppDialogs::ShowTips(const std::string& tipsPath, bool& showAtStartup, size_t& index)
{
    std::unique_ptr<wxTipProvider> provider(wxCreateFileTipProvider(wxString::FromUTF8(tipsPath), index));
    // Without a provider, both reference arguments keep the caller's values.
    if (!provider)
        return;
    showAtStartup = wxShowTip(Parent(), provider.get(), showAtStartup);
    // Read after the dialog closes, because the user can page through several tips; the caller can
    // then go on from there next time.
    index = provider->GetCurrentTip();
}

void WxAppDialogs::RunPageSetup()
{
    // The dialog works on a copy, so Cancel leaves the shared print data as it was.
    wxPageSetupDialogData data(SharedPrintData());
    wxPageSetupDialog dialog(Parent(), &data);
    if (dialog.ShowModal() == wxID_OK)
        SharedPrintData() = dialog.GetPageSetupDialogData().GetPrintData();
}
