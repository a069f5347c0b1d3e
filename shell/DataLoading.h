// Loading the data documents of a workspace's file set: which documents a data file gives,
// and what the loading needs of the windowing side beyond the templates.
#pragma once

class CDataDocument;

enum LoadDataFlags {
    LOAD_RAW_PROFILE = 0x1,
    LOAD_RAW_WAVE = 0x2,
    LOAD_PROCESSED_PROFILE = 0x4,
    LOAD_PROCESSED_WAVE = 0x8,
};

// The windowing side of a load: the frames of the loaded documents and the wait cursor. The
// program's shell implements it; tests record the calls.
class IDataLoadHost {
public:
    virtual ~IDataLoadHost() = default;
    virtual void BeginWait() {}
    virtual void EndWait() {}
    // Shows the active data window maximised (its tab selected).
    virtual void MaximiseActiveChild() {}
    // Repaints the main window at once.
    virtual void UpdateMainWindow() {}
};

// The processing-settings sheet's page shown after loading a profile (0) or a wave (1)
// document; the view-settings sheet's page masks of the two kinds.
inline constexpr int kProfileViewPageMask = 51;
inline constexpr int kWaveViewPageMask = 50;
inline constexpr int kProcessingPageMask = 12;
