// Environment and time zone for the length of a test: the local-time code reads TZ and the
// locale-dependent text reads LC_ALL.
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets an environment variable for the lifetime of the object and puts the previous value back;
// both changes are followed by tzset, so that a TZ change takes effect at once.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// TZ set to the zone for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : m_env("TZ", tz) {}

private:
    ScopedEnv m_env;
};

// Central European time from the zone database when installed, else the same rules as a
// POSIX TZ string.
const char* CentralEuropeZone();

} // namespace testsupport
