// The about box's texts: the application's name and version with the build's architecture,
// the program's description, and the links to the maker's home page and support address.
// The dialog window (shell/wx) shows them under the control ids below.
#pragma once

#include <string>

class CPelmiraGUIApp;

class CAboutDlg {
public:
    enum { IDD = 100 };
    enum ControlId {
        IDC_WEB_LINK = 1000,
        IDC_MAIL_LINK = 1002,
        IDC_NOTICE = 1004,
        IDC_VERSION = 1006,
        IDC_DESCRIPTION = 1103,
    };
    static constexpr const char* kDescription = "Current and Wave data display and analysis program.";
    static constexpr const char* kNotice = "Copyright (C) Halvane. All rights reserved.";

    explicit CAboutDlg(const CPelmiraGUIApp& app) : m_app(app) {}

    // Fills the texts and link targets from the application object and the maker's addresses.
    void OnInitDialog();

    // " (x64)" for the architecture this program was built for ("x86", "arm64", ...).
    static std::string ArchitectureSuffix();
    // The host part of an address ("www.halvane.example" for "https://www.halvane.example/"),
    // or the address itself when it has none.
    static std::string HostName(const std::string& url);

    std::string m_strCaption;     // the window caption: the application name
    std::string m_strVersion;     // control 1006: "Brisel Version 1.17.11 (x64)"
    std::string m_strDescription; // control 1103
    std::string m_strWebText;     // control 1000: the home page's host name
    std::string m_strWebUrl;
    std::string m_strMailText;    // control 1002: the support address
    std::string m_strMailUrl;     // "mailto:" and the support address

private:
    const CPelmiraGUIApp& m_app;
};
