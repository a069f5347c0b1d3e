// A launcher that keeps what it was asked to open and opens nothing; it answers works, or
// with failsLater, fails only when FailPending is called (as a desktop launcher that ends
// with a status other than 0 after a while).
#pragma once

#include "shell/Launcher.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

class RecordingLauncher final : public ILauncher {
public:
    void OpenFile(const std::string& path, Failed failed) override
    {
        files.push_back(path);
        if (beforeOpen)
            beforeOpen(path);
        Answer(std::move(failed));
    }
    void OpenUrl(const std::string& url, Failed failed) override
    {
        urls.push_back(url);
        Answer(std::move(failed));
    }
    // The launches that fail later end now.
    void FailPending()
    {
        std::vector<Failed> ending = std::move(pending);
        pending.clear();
        for (const Failed& failed : ending)
            Fail(failed);
    }
    std::vector<std::string> files;
    std::vector<std::string> urls;
    bool works = true;
    bool failsLater = false;
    std::vector<Failed> pending;
    // Runs as a file is asked for, before the answer (a file may go away meanwhile).
    std::function<void(const std::string&)> beforeOpen;

private:
    void Answer(Failed failed)
    {
        if (works)
            return;
        if (failsLater)
            pending.push_back(std::move(failed));
        else
            Fail(failed);
    }
};
