// Fakes of the notice and progress sinks that keep what they were given, for tests of code
// that reports through them.
#pragma once

#include "Notices.h"
#include "ProgressSink.h"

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
    std::vector<int> values;
};

} // namespace testsupport
