// The help about what is on the screen: the help provider that opens the page of a window (a
// toolbar's button, a pane, a data window, a dialog), the context-help mode of Shift+F1 in
// which a click asks that help, and F1 in a dialog, which asks it for the dialog.
#pragma once

#include "shell/HelpTopics.h"

#include <wx/cshelp.h>

#include <functional>
#include <memory>
#include <string>

class wxKeyEvent;
class wxWindow;

// The topic of the window at a point of the screen; the topic of its parents when it has
// none of its own. A dialog that answers help itself has none (NO_TOPIC).
inline constexpr int kNoTopic = -1;
int TopicOfWindow(const wxWindow* window, const wxPoint& screenPoint);

class CHelpPageProvider final : public wxHelpProvider {
public:
    // Opens a page of the help folder; false when the help cannot show.
    using PageOpener = std::function<bool(const std::string& page)>;
    explicit CHelpPageProvider(PageOpener open) : m_open(std::move(open)) {}

    // The page that tells of the window.
    wxString GetHelp(const wxWindowBase* window) override;
    bool ShowHelpAtPoint(wxWindowBase* window, const wxPoint& point, wxHelpEvent::Origin origin) override;
    bool ShowHelp(wxWindowBase* window) override;

private:
    PageOpener m_open;
};

// While it lives the program's help is installed: the provider, and F1 in a dialog. The
// provider that was there before comes back afterwards.
class CShellHelp {
public:
    explicit CShellHelp(CHelpPageProvider::PageOpener open);
    ~CShellHelp();
    CShellHelp(const CShellHelp&) = delete;
    CShellHelp& operator=(const CShellHelp&) = delete;

private:
    void OnCharHook(wxKeyEvent& event);

    CHelpPageProvider* m_provider;
    wxHelpProvider* m_previous;
};

// The context-help mode: the question-mark cursor until a click, then the help of the window
// clicked (of the button under the pointer on a toolbar); a menu command chosen meanwhile
// shows its command's page through openPage instead of running. A key, another button or the
// program's deactivation end the mode without help. True when a help was shown.
bool RunContextHelp(const CHelpPageProvider::PageOpener& openPage);
