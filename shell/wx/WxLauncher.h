// The program's launcher: a file opens in the desktop's default application for plain text
// (the text editor), started with the file as its argument and no shell in between, or else
// through the desktop's launcher; a page opens through the desktop's launcher, or without one
// in the default browser. The desktop's launcher runs on its own; when it ends with a status
// other than 0 (it found nothing to open the file or page with, say), the launch has failed.
// A file that is missing or cannot be read opens nothing and fails at once.
#pragma once

#include "shell/Launcher.h"

#include <memory>
#include <string>

class WxLauncher final : public ILauncher {
public:
    // opener: the desktop's launcher, looked up on the PATH when it names no folder.
    explicit WxLauncher(std::string opener = "xdg-open");
    void OpenFile(const std::string& path, Failed failed) override;
    void OpenUrl(const std::string& url, Failed failed) override;
    // The launches whose desktop launcher has not ended yet.
    int Running() const { return *m_running; }

private:
    // Starts the desktop's launcher on the file or page; false when it cannot be started.
    bool Launch(const std::string& target, const Failed& failed);

    std::string m_opener;
    // Shared with the launches, which may end after the launcher has gone.
    std::shared_ptr<int> m_running = std::make_shared<int>(0);
};
