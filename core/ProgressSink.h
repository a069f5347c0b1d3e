// The progress display that long operations drive without knowing the window behind it: the
// shell forwards the values to its progress bar; tests record them.
#pragma once

#include <string>

class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    // A percentage above 0 sets the position (values above 100 are passed on as they are);
    // 0 advances the display by one step.
    virtual void Progress(int percentage) = 0;
    // A run that shows its own caption with the bar: Begin before its first value, End after
    // its last. A sink without a caption ignores both.
    virtual void Begin(const std::string& /*caption*/) {}
    virtual void End() {}
};

// Shows nothing.
class SilentProgressSink final : public IProgressSink {
public:
    void Progress(int) override {}
};

// The process-wide silent progress sink.
inline IProgressSink& SilentProgress()
{
    static SilentProgressSink sink;
    return sink;
}
