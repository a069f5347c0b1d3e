/*
 * Swaps environment variables for a test's duration and picks a Central European zone.
 */
#include "testsupport/core/TimeZone.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace testsupport {

ScopedEnv::ScopedEnv(const char* name, const char* value) : m_name(name)
{
    // Copied before setenv can invalidate the pointer; an empty m_old means the variable was
    // unset, so the destructor unsets it.
    if (const char* old = std::getenv(name))
        m_old = old;
    setenv(name, value, 1);
    tzset();
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
    tzset();
}

const char* CentralEuropeZone()
{
    std::FILE* f = std::fopen("/usr/share/zoneinfo/Europe/Berlin", "rb");
    if (f == nullptr)
        return "CET-1CEST,M3.5.0,M10.5.0/3";
    std::fclose(f);
    return "Europe/Berlin";
}

} // namespace testsupport
