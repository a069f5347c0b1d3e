// What the workspace document needs of the support mail; the shell gives it.
#pragma once

#include <string>

class INoticeSink;

// The support request's mail as the shell sends it: a message to the maker's support address
// with one file attached, handed to the desktop's mail program.
class ISupportMail {
public:
    virtual ~ISupportMail() = default;
    // Mails attachment in the name of the program appName. What fails is told to notices: at
    // once when no mail can be sent or started, later when the mail program ends in failure.
    virtual void Send(const std::string& appName, const std::string& attachment, INoticeSink& notices) = 0;
};
