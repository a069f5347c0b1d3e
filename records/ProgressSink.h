// The progress display that long operations drive without knowing the window behind it: the
// shell forwards the values to its progress bar; tests record them.
#pragma once

class IProgressSink {
public:
    virtual ~IProgressSink() = default;
    // A percentage above 0 sets the position (values above 100 are passed on as they are);
    // 0 advances the display by one step.
    virtual void Progress(int percentage) = 0;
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
