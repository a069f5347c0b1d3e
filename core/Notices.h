// The interface through which core code reaches the user without a window: a notice sink for
// the messages a dialog would show in a box. The shell implements it with its toolkit; tests
// inject fakes; reading a file's header uses the silent sink. The clock core code reads the
// calendar through is in Clock.h, included here for the code that takes both.
#pragma once

#include "core/Clock.h"

#include <string>
#include <string_view>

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

// The text a box shows for a message text: the messages break their lines with "\r" (or "\r\n"),
// as the Windows program's boxes took them; the box breaks at "\n".
std::string MessageDisplayText(std::string_view message);

// A question the user answers with Yes or No (a box with those two buttons). The shell
// asks with its toolkit; tests answer from a script.
class IYesNoPrompt {
public:
    virtual ~IYesNoPrompt() = default;
    // TRUE for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
};

// Answers No to every question without showing it.
class NoPrompt final : public IYesNoPrompt {
public:
    bool AskYesNo(const std::string&) override { return false; }
};
