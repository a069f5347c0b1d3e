/*
 * Builds the about box in its constructor from a CAboutDlg model, which supplies the texts,
 * addresses and control ids. The model is initialised first, then the controls are made from its
 * strings and nested in sizers. Afterwards only link clicks need handling: they go to the
 * launcher, or back to the control when there is none.
 */
#include "shell/wx/WxAboutDlg.h"

#include "shell/Launcher.h"
#include "shell/PelmiraGUIApp.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

wxIMPLEMENT_CLASS(CAboutDlgWx, wxDialog);

CAboutDlgWx::CAboutDlgWx(wxWindow* parent, CPelmiraGUIApp& app, ILauncher* launcher)
    : wxDialog(parent, CAboutDlg::IDD, "About"), m_model(app), m_launcher(launcher), m_notices(app.Notices())
{
    // Must come before the controls are made: they copy the model's strings at creation and are
    // not updated later.
    m_model.OnInitDialog();
    SetTitle(wxString::FromUTF8(m_model.m_strCaption));

    wxBitmap picture = wxArtProvider::GetBitmap("help-about", wxART_OTHER, wxSize(128, 128));
    // An art provider without the "help-about" picture returns an invalid bitmap; the stock
    // information icon then takes its place.
    if (!picture.IsOk())
        picture = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_OTHER, wxSize(128, 128));

    auto* version = new wxStaticText(this, CAboutDlg::IDC_VERSION, wxString::FromUTF8(m_model.m_strVersion));
    version->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    auto* description = new wxStaticText(this, CAboutDlg::IDC_DESCRIPTION, wxString::FromUTF8(m_model.m_strDescription));
    auto* mail = new wxHyperlinkCtrl(this, CAboutDlg::IDC_MAIL_LINK, wxString::FromUTF8(m_model.m_strMailText),
                                     wxString::FromUTF8(m_model.m_strMailUrl));
    auto* web = new wxHyperlinkCtrl(this, CAboutDlg::IDC_WEB_LINK, wxString::FromUTF8(m_model.m_strWebText),
                                    wxString::FromUTF8(m_model.m_strWebUrl));
    auto* notice = new wxStaticText(this, CAboutDlg::IDC_NOTICE, CAboutDlg::kNotice);

    auto* links = new wxFlexGridSizer(2, wxSize(8, 4));
    links->Add(new wxStaticText(this, wxID_ANY, "email:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    links->Add(mail, 0, wxALIGN_CENTER_VERTICAL);
    links->Add(new wxStaticText(this, wxID_ANY, "website:"), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL);
    links->Add(web, 0, wxALIGN_CENTER_VERTICAL);

    auto* texts = new wxBoxSizer(wxVERTICAL);
    texts->Add(version, 0, wxBOTTOM, 6);
    texts->Add(description, 0, wxBOTTOM, 10);
    texts->Add(links);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(this, wxID_ANY, picture), 0, wxALL, 8);
    top->Add(texts, 1, wxALL, 8);

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    // The share of 1 gives the notice all the spare width, which pushes OK to the right edge.
    bottom->Add(notice, 1, wxALIGN_CENTER_VERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    bottom->Add(ok, 0);

    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 0, wxEXPAND);
    all->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    all->AddSpacer(40);
    all->Add(new wxStaticLine(this), 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    all->Add(bottom, 0, wxEXPAND | wxALL, 8);
    // Sizes the box to its contents and makes that its least size, so it comes after everything is
    // added.
    SetSizerAndFit(all);
    // There is no Cancel button, so Escape is tied to OK and closes the box as well.
    SetEscapeId(wxID_OK);
    // Return closes the box: the focus starts on OK, not on the first link.
    ok->SetFocus();

    // Hyperlink events are command events and rise from the control to its parent, so one handler
    // serves both links.
    Bind(wxEVT_HYPERLINK, &CAboutDlgWx::OnLink, this);
}

void CAboutDlgWx::OnLink(wxHyperlinkEvent& event)
{
    if (!m_launcher) {
        event.Skip(); // the control opens its address itself
        return;
    }
    // A handled event is not skipped; otherwise the control would open the address a second time.
    const std::string url = event.GetURL().utf8_string();
    m_launcher->OpenUrl(url, SayCannotOpen(m_notices, url));
}
