// A launcher that keeps what it was asked to open and opens nothing.
#pragma once

#include "Launcher.h"

#include <string>
#include <vector>

class RecordingLauncher final : public ILauncher {
public:
    bool OpenFile(const std::string& path) override
    {
        files.push_back(path);
        return true;
    }
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return true;
    }
    std::vector<std::string> files;
    std::vector<std::string> urls;
};
