// Small interfaces through which core code reaches the user and the calendar without a
// window: a notice sink for the messages a dialog would show in a box, and a clock for
// "today" and the current year. The shell implements them with its toolkit; tests inject
// fakes; reading a file's header uses the silent sink.
#pragma once

#include "SystemTime.h"

#include <string>

// What kind of box a notice stands for (the icon of the box).
enum NoticeKind {
    NOTICE_INFORMATION = 0,
    NOTICE_WARNING = 1,
    NOTICE_ERROR = 2,
};

class INoticeSink {
public:
    virtual ~INoticeSink() = default;
    // Shows text to the user (a box with an OK button); kind is a NoticeKind.
    virtual void Notice(const std::string& text, int kind) = 0;
};

// Drops every notice.
class SilentNoticeSink final : public INoticeSink {
public:
    void Notice(const std::string&, int) override {}
};

// The process-wide silent sink.
INoticeSink& SilentNotices();

class IClock {
public:
    virtual ~IClock() = default;
    // The current local date and time.
    virtual CSystemTime Now() const = 0;

    // Today's local date with the time of day (and milliseconds) zero.
    CSystemTime Today() const;
    int CurrentYear() const { return Now().wYear; }
};

// The computer's clock in local time.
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
