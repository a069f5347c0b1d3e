// The toolkit's warnings and criticals while a test runs, but those of the tabs' realize step
// that the program drops.
#pragma once

#include "shell/wx/ToolkitWarnings.h"

#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class ToolkitComplaints {
public:
    ToolkitComplaints()
    {
        const auto levels = static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        for (const char* domain : kDomains) m_handlers.push_back(g_log_set_handler(domain, levels, &Keep, this));
    }
    ~ToolkitComplaints()
    {
        for (size_t i = 0; i < m_handlers.size(); ++i) g_log_remove_handler(kDomains[i], m_handlers[i]);
    }
    std::vector<std::string> texts;

private:
    static constexpr const char* kDomains[] = {"Gtk", "Gdk", "GLib-GObject", "GLib"};
    static void Keep(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer self)
    {
        if (IsMdiChildWarning(domain, message)) return;
        static_cast<ToolkitComplaints*>(self)->texts.push_back(std::string(domain ? domain : "") + ": " + message);
    }
    std::vector<guint> m_handlers;
};

// What the process writes on its standard error while this lives: the toolkit's warnings that
// go through its structured log reach no log handler, only the stream.
class CapturedStderr {
public:
    CapturedStderr() : m_file(std::tmpfile())
    {
        std::fflush(stderr);
        m_saved = m_file ? dup(STDERR_FILENO) : -1;
        if (m_saved >= 0) dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStderr()
    {
        Restore();
        if (m_file) std::fclose(m_file);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;
    // Ends the capture; what was written.
    std::string Text()
    {
        Restore();
        std::string text;
        if (!m_file) return text;
        std::rewind(m_file);
        for (int c = std::fgetc(m_file); c != EOF; c = std::fgetc(m_file)) text += static_cast<char>(c);
        return text;
    }

private:
    void Restore()
    {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }
    std::FILE* m_file;
    int m_saved = -1;
};
