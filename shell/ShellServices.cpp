/*
 * Looks up the notice sink at every call, and takes each closing step off the list before running
 * it.
 */
#include "shell/ShellServices.h"

ShellServices::ShellServices() = default;

void ShellServices::Forwarder::Notice(const std::string& text, int kind)
{
    if (INoticeSink* sink = m_slot.Get())
        sink->Notice(text, kind);
}

void ServiceScope::Close()
{
    while (!m_steps.empty()) {
        std::function<void()> step = std::move(m_steps.back());
        m_steps.pop_back();
        step();
    }
}
