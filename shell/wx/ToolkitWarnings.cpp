/*
 * Puts a filter in front of GLib's default log handler for two domains. Messages that match the
 * known texts are dropped, and the rest are passed on unchanged.
 */
#include "shell/wx/ToolkitWarnings.h"

#include <glib.h>

#include <cstring>

bool IsMdiChildWarning(const char* domain, const char* message)
{
    // GLib allows a message without a domain, and strcmp must not get a null.
    if (!domain || !message) return false;
    if (std::strcmp(domain, "GLib-GObject") == 0)
        return std::strstr(message, "invalid cast from 'wxPizza' to 'GtkWindow'") != nullptr;
    if (std::strcmp(domain, "Gtk") == 0)
        return (std::strstr(message, "gtk_window_get_modal") || std::strstr(message, "gtk_window_get_has_resize_grip")) &&
               std::strstr(message, "GTK_IS_WINDOW") != nullptr;
    return false;
}

namespace {

void Filter(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    if (IsMdiChildWarning(domain, message)) return;
    g_log_default_handler(domain, level, message, nullptr);
}

} // namespace

void FilterMdiChildWarnings()
{
    // The static's initialiser runs once, even with several threads, so the handlers are not
    // installed twice.
    static const bool installed = [] {
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        g_log_set_handler("GLib-GObject", levels, Filter, nullptr);
        g_log_set_handler("Gtk", levels, Filter, nullptr);
        return true;
    }();
    (void)installed;
}
