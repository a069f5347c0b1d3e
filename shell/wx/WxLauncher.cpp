#include "shell/wx/WxLauncher.h"

#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/process.h>
#include <wx/utils.h>

#include <gio/gio.h>

#include <unistd.h>

#include <utility>

namespace {

// Starts the default application for plain text on the file; false when the desktop names
// none or it cannot be started.
bool LaunchTextEditor(const std::string& path)
{
    GAppInfo* app = g_app_info_get_default_for_type("text/plain", FALSE);
    if (app == nullptr)
        return false;
    GFile* file = g_file_new_for_path(path.c_str());
    GList files{file, nullptr, nullptr};
    GError* error = nullptr;
    const gboolean started = g_app_info_launch(app, &files, nullptr, &error);
    if (error != nullptr)
        g_error_free(error);
    g_object_unref(file);
    g_object_unref(app);
    return started != FALSE;
}

// One run of the desktop's launcher: told its exit status when it ends, then gone.
class LauncherRun final : public wxProcess {
public:
    LauncherRun(ILauncher::Failed failed, std::shared_ptr<int> running)
        : m_failed(std::move(failed)), m_running(std::move(running))
    {
        ++*m_running;
    }
    ~LauncherRun() override { --*m_running; }
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;
    void OnTerminate(int, int status) override
    {
        if (status != 0)
            ILauncher::Fail(m_failed);
        delete this;
    }

private:
    ILauncher::Failed m_failed;
    std::shared_ptr<int> m_running;
};

} // namespace

WxLauncher::WxLauncher(std::string opener) : m_opener(std::move(opener)) {}

bool WxLauncher::Launch(const std::string& target, const Failed& failed)
{
    wxString opener = wxString::FromUTF8(m_opener);
    if (m_opener.find('/') == std::string::npos) {
        // Looked up here, so that a desktop without one can fall back on the toolkit's opening.
        wxString path;
        wxString found;
        if (!wxGetEnv("PATH", &path) || !wxFindFileInPath(&found, path, opener))
            return false;
        opener = found;
    }
    const wxScopedCharBuffer program = opener.utf8_str();
    const char* argv[] = {program.data(), target.c_str(), nullptr};
    auto* run = new LauncherRun(failed, m_running);
    const wxLogNull quiet; // a launcher that cannot be started is told by the caller's message
    if (wxExecute(argv, wxEXEC_ASYNC, run) == 0) {
        delete run; // not started: the toolkit keeps no hold of it
        return false;
    }
    return true;
}

void WxLauncher::OpenFile(const std::string& path, Failed failed)
{
    // An editor started on a missing file would offer to make it; one that cannot be read
    // would only show an error of its own.
    if (path.empty() || access(path.c_str(), R_OK) != 0 || (!LaunchTextEditor(path) && !Launch(path, failed)))
        Fail(failed);
}

void WxLauncher::OpenUrl(const std::string& url, Failed failed)
{
    if (url.empty()) {
        Fail(failed);
        return;
    }
    if (Launch(url, failed))
        return;
    const wxLogNull quiet; // the failure is told, once, by the caller's message
    if (!wxLaunchDefaultBrowser(wxString::FromUTF8(url)))
        Fail(failed);
}
