// A launcher that keeps what it was asked to open and opens nothing; it answers works.
#pragma once

#include "shell/Launcher.h"

#include <functional>
#include <string>
#include <vector>

class RecordingLauncher final : public ILauncher {
public:
    bool OpenFile(const std::string& path) override
    {
        files.push_back(path);
        if (beforeOpen)
            beforeOpen(path);
        return works;
    }
    bool OpenUrl(const std::string& url) override
    {
        urls.push_back(url);
        return works;
    }
    std::vector<std::string> files;
    std::vector<std::string> urls;
    bool works = true;
    // Runs as a file is asked for, before the answer (a file may go away meanwhile).
    std::function<void(const std::string&)> beforeOpen;
};
