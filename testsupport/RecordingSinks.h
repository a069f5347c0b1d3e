// Fakes of the notice and progress sinks that keep what they were given, for tests of code
// that reports through them.
#pragma once

#include "core/Notices.h"
#include "core/ProgressSink.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingNotices final : public INoticeSink {
public:
    void Notice(const std::string& text, int kind) override
    {
        texts.push_back(text);
        kinds.push_back(kind);
    }
    std::vector<std::string> texts;
    std::vector<int> kinds;
};

class RecordingProgress final : public IProgressSink {
public:
    void Progress(int percentage) override { values.push_back(percentage); }
    void Begin(const std::string& caption) override { captions.push_back(caption); }
    void End() override { ++ends; }
    std::vector<int> values;
    std::vector<std::string> captions; // one per Begin
    int ends = 0;
};

} // namespace testsupport
