// The program's launcher: a file opens in the desktop's default application for plain text
// (the text editor), started with the file as its argument and no shell in between, or else
// in the default application for its type; a page opens in the default browser. A file that
// is missing or cannot be read opens nothing.
#pragma once

#include "shell/Launcher.h"

class WxLauncher final : public ILauncher {
public:
    bool OpenFile(const std::string& path) override;
    bool OpenUrl(const std::string& url) override;
};
