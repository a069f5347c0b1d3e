/*
 * Collects the texts and link targets of an about box from an application object. The string
 * members stay empty until OnInitDialog runs; it uses the two static helpers for the version line
 * and the web link's text.
 */
#include "shell/AboutDlg.h"

#include "shell/Launcher.h"
#include "shell/PelmiraGUIApp.h"

std::string CAboutDlg::ArchitectureSuffix()
{
#if defined(__x86_64__) || defined(_M_X64)
    return " (x64)";
#elif defined(__aarch64__)
    return " (arm64)";
#elif defined(__i386__)
    return " (x86)";
#elif defined(__arm__)
    return " (arm)";
#elif defined(__riscv) && __riscv_xlen == 64
    return " (riscv64)";
#elif defined(__powerpc64__)
    return " (ppc64)";
#else
    return "";
#endif
}

std::string CAboutDlg::HostName(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    const size_t start = scheme + 3;
    const size_t end = url.find_first_of("/?#", start);
    std::string host = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    return host.empty() ? url : host;
}

void CAboutDlg::OnInitDialog()
{
    m_strCaption = m_app.m_strAppName;
    m_strVersion = m_app.m_strAppName + " " + m_app.m_strVersion + ArchitectureSuffix();
    m_strDescription = kDescription;
    m_strWebUrl = m_app.GetMakerAddress(maker::kHomePageName, maker::kDefaultHomePage);
    m_strWebText = HostName(m_strWebUrl);
    m_strMailText = m_app.GetMakerAddress(maker::kSupportMailName, maker::kDefaultSupportMail);
    // Built from m_strMailText, so it has to follow that assignment.
    m_strMailUrl = "mailto:" + m_strMailText;
}
