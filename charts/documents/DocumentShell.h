// What a data document reaches of the application without a window: the workspace document,
// the notice and progress sinks, the loading flag, its views, and the frames that show them.
// The shell implements the frames with its toolkit; tests use fakes.
#pragma once

#include "core/Notices.h"
#include "core/ProgressSink.h"
#include "platform/Archive.h"
#include "records/FileInfo.h"

#include <array>
#include <string>
#include <cstdint>
#include <vector>

class CPelmiraGUIDoc;

// A view as the workspace file sees it: its own record, written and read in list order.
class IArchivedView {
public:
    virtual ~IArchivedView() = default;
    virtual void Serialize(CArchive& ar) = 0;
};

// A view as its document tells it: the views join their document's list (CPEView::SetDocument)
// and the document updates each of them itself.
class IDocumentView {
public:
    virtual ~IDocumentView() = default;
    // The document's update (CView::OnUpdate): a non-zero hint re-reads the document.
    virtual void OnDocumentUpdate(int hint) = 0;
    // The document goes: the view forgets it.
    virtual void OnDocumentClosed() = 0;
};

// Raw bytes of the child frame's placement (the Windows structure's 44 bytes).
using FramePlacement = std::array<uint8_t, 44>;

// The frames and views of one document, and the panes the document refreshes.
class IDocumentShell {
public:
    virtual ~IDocumentShell() = default;
    // The document's views have been updated with hint (1 refresh, 2 export): their windows
    // show what the views now hold.
    virtual void ViewsUpdated(int hint) = 0;
    // The Properties pane rebuilt from the file's header and statistics.
    virtual void UpdatePropertiesPane(const CFileInfo& info) = 0;
    // Frames of the document now open.
    virtual int GetFrameCount() = 0;
    // Opens one more frame with its main view and panes; FALSE when none could be made.
    virtual bool OpenNewFrame() = 0;
    // For each frame: its main view, then its panes in the document class's order.
    virtual std::vector<IArchivedView*> GetViewList() = 0;
    // The main frame's progress bar around a long operation; captions end in two blanks.
    virtual void BeginProgress(const std::string&) {}
    virtual void EndProgress() {}
    // Placement of the document's child frame; FALSE when it has none.
    virtual bool GetFramePlacement(FramePlacement&) { return false; }
    virtual bool SetFramePlacement(const FramePlacement&) { return false; }
};

// A document without frames: its views' updates show nowhere.
class NoDocumentShell final : public IDocumentShell {
public:
    void ViewsUpdated(int) override {}
    void UpdatePropertiesPane(const CFileInfo&) override {}
    int GetFrameCount() override { return 0; }
    bool OpenNewFrame() override { return false; }
    std::vector<IArchivedView*> GetViewList() override { return {}; }
};

// The application's parts a data document uses. The pointers are not owned.
struct DocumentContext {
    CPelmiraGUIDoc* workspace = nullptr;      // the workspace document; required for loading
    INoticeSink* notices = &SilentNotices();  // the message boxes
    IProgressSink* progress = &SilentProgress(); // the progress sink behind ProgressCallback
    IDocumentShell* shell = nullptr;          // null: no frames or views
    const bool* loadingData = nullptr;        // the application's data-loading flag; null: off
};
