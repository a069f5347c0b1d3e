// The about box: the texts of CAboutDlg under their control ids, the two links and OK. A
// click on a link goes to the launcher (the toolkit's own opening without one); a link the
// launcher cannot open says so through the application's notices.
#pragma once

#include "core/Notices.h"
#include "shell/AboutDlg.h"

#include <wx/dialog.h>

class ILauncher;
class wxHyperlinkEvent;

class CAboutDlgWx : public wxDialog {
public:
    CAboutDlgWx(wxWindow* parent, CPelmiraGUIApp& app, ILauncher* launcher);

private:
    void OnLink(wxHyperlinkEvent& event);

    CAboutDlg m_model;
    ILauncher* m_launcher;
    INoticeSink& m_notices;

    wxDECLARE_CLASS(CAboutDlgWx);
};
