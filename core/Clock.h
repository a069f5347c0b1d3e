// The clock through which core code reads "now", "today" and the current year. The shell and
// the program use the system clock; tests inject a fixed one.
#pragma once

#include "core/SystemTime.h"

class IClock {
public:
    virtual ~IClock() = default;
    // The current local date and time.
    virtual CSystemTime Now() const = 0;

    // Today's local date with the time of day (and milliseconds) zero.
    CSystemTime Today() const;
    int CurrentYear() const { return Now().wYear; }
};

// The computer's clock in local time (GetCurrentLocalTime).
class SystemClock final : public IClock {
public:
    CSystemTime Now() const override;
};

// A clock that always reads the same moment, for deterministic tests.
class FixedClock final : public IClock {
public:
    explicit FixedClock(const CSystemTime& now) : m_now(now) {}
    CSystemTime Now() const override { return m_now; }
    void Set(const CSystemTime& now) { m_now = now; }

private:
    CSystemTime m_now;
};

// The process-wide system clock.
const IClock& DefaultClock();
