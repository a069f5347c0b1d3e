#include "shell/wx/WxLauncher.h"

#include <wx/utils.h>

#include <gio/gio.h>

#include <unistd.h>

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

} // namespace

bool WxLauncher::OpenFile(const std::string& path)
{
    // An editor started on a missing file would offer to make it; one that cannot be read
    // would only show an error of its own.
    if (path.empty() || access(path.c_str(), R_OK) != 0)
        return false;
    if (LaunchTextEditor(path))
        return true;
    return wxLaunchDefaultApplication(wxString::FromUTF8(path));
}

bool WxLauncher::OpenUrl(const std::string& url)
{
    if (url.empty())
        return false;
    return wxLaunchDefaultBrowser(wxString::FromUTF8(url));
}
