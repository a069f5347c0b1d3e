/*
 * Shows the help index and sorts clicked links into two ways: help pages load in the view itself,
 * web and mail addresses leave the program. The launcher may be null, and then the toolkit's
 * default browser call stands in.
 */
#include "shell/wx/DynamicHelpView.h"

#include "shell/Launcher.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace {

bool IsOutsideLink(const wxString& href)
{
    // Lower-cased first, so that "HTTP:" matches too; a relative name or an anchor matches none
    // and stays in the pane.
    const wxString lower = href.Lower();
    return lower.StartsWith("http:") || lower.StartsWith("https:") || lower.StartsWith("mailto:");
}

} // namespace

CDynamicHelpView::CDynamicHelpView(wxWindow* parent, std::string indexPath, ILauncher* launcher,
                                   INoticeSink& notices)
    : wxHtmlWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHW_DEFAULT_STYLE | wxBORDER_NONE),
      m_indexPath(std::move(indexPath)), m_launcher(launcher), m_notices(notices)
{
    SetName("HelpView");
}

void CDynamicHelpView::OnInitialUpdate()
{
    // A missing page shows as a page saying so; nothing is reported beyond it.
    wxLogNull quiet;
    if (!LoadFile(wxFileName(wxString::FromUTF8(m_indexPath))))
        SetPage("<html><body><p>The help index " + wxString::FromUTF8(m_indexPath) + " was not found.</p></body></html>");
}

void CDynamicHelpView::OnLinkClicked(const wxHtmlLinkInfo& link)
{
    const wxString href = link.GetHref();
    if (!IsOutsideLink(href)) {
        // Keeps the toolkit's log messages about a page that does not load from the user.
        wxLogNull quiet;
        wxHtmlWindow::OnLinkClicked(link);
        return;
    }
    if (m_launcher)
        m_launcher->OpenUrl(href.utf8_string(), SayCannotOpen(m_notices, href.utf8_string()));
    else
        wxLaunchDefaultBrowser(href);
}
