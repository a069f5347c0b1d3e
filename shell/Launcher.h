// Opening files and pages outside the program: the user's default application for a file,
// the browser for a page. The program's launcher goes through the desktop (no shell ever
// sees a path or an address); tests install a fake that records what it was asked.
#pragma once

#include <string>

class ILauncher {
public:
    virtual ~ILauncher() = default;
    // Opens a file with the desktop's default application for its type (text files with the
    // text editor). False when nothing could be started.
    virtual bool OpenFile(const std::string& path) = 0;
    // Opens an address in the user's browser. False when nothing could be started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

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
