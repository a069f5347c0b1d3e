// The view of the Help pane: the index page of the program's help, loaded again each time
// the pane is shown. Links to other pages of the help open in the pane; web and mail links
// go to the user's browser or mail program, and one the launcher cannot open says so.
#pragma once

#include "core/Notices.h"

#include <wx/html/htmlwin.h>

#include <string>

class ILauncher;

class CDynamicHelpView : public wxHtmlWindow {
public:
    // notices: where a link that cannot be opened is told; it outlives the view.
    CDynamicHelpView(wxWindow* parent, std::string indexPath, ILauncher* launcher, INoticeSink& notices);

    // Loads the index page ("FathomixIndex.htm" beside the program).
    void OnInitialUpdate();
    void SetLauncher(ILauncher* launcher) { m_launcher = launcher; }
    const std::string& IndexPath() const { return m_indexPath; }

protected:
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;

private:
    std::string m_indexPath;
    ILauncher* m_launcher;
    INoticeSink& m_notices;
};
