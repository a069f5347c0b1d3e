// Opening files and pages outside the program: the user's default application for a file,
// the browser for a page. The program's launcher goes through the desktop (no shell ever
// sees a path or an address); tests install a fake that records what it was asked.
#pragma once

#include "core/Notices.h"

#include <functional>
#include <string>
#include <utility>

class ILauncher {
public:
    // Called when a launch fails: nothing could be started, or the desktop's launcher ended
    // with a status other than 0. At once, or later on the program's main thread; never
    // after a launch that worked.
    using Failed = std::function<void()>;
    // Tells a launch's failure to its caller, when it asked to be told.
    static void Fail(const Failed& failed)
    {
        if (failed)
            failed();
    }
    // The end of the message of a file or page that could not be opened.
    static constexpr const char* kCannotOpenText = "\rUnable to open file.";

    virtual ~ILauncher() = default;
    // Opens a file with the desktop's default application for its type (text files with the
    // text editor).
    virtual void OpenFile(const std::string& path, Failed failed) = 0;
    // Opens an address in the user's browser.
    virtual void OpenUrl(const std::string& url, Failed failed) = 0;
};

// What a launch that fails says: the file or address, then "Unable to open file.". The sink
// must outlive the launch (the services' notices do).
inline ILauncher::Failed SayCannotOpen(INoticeSink& notices, std::string target)
{
    return [&notices, target = std::move(target)] { notices.Notice(target + ILauncher::kCannotOpenText, NOTICE_WARNING); };
}

// The maker's addresses: the home, support and FAQ pages and the support mail address. Each
// is a setting of section "Addresses" whose default is the compiled-in address.
namespace maker {
inline constexpr const char* kAddressSection = "Addresses";
inline constexpr const char* kHomePageName = "HomePage";
inline constexpr const char* kSupportPageName = "SupportPage";
inline constexpr const char* kFaqPageName = "FaqPage";
inline constexpr const char* kForumPageName = "ForumPage";
inline constexpr const char* kSupportMailName = "SupportMail";
inline constexpr const char* kDefaultHomePage = "https://www.halvane.example/";
inline constexpr const char* kDefaultSupportPage = "https://www.halvane.example/support/";
inline constexpr const char* kDefaultFaqPage = "https://www.halvane.example/support/faq/";
inline constexpr const char* kDefaultForumPage = "https://www.halvane.example/forum/";
inline constexpr const char* kDefaultSupportMail = "support@halvane.example";
} // namespace maker
