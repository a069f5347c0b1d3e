// The base of the data documents: its views, a saved title, a saved child-frame placement,
// the time window test of the series builders and the record every data document writes into
// the workspace file.
#pragma once

#include "charts/documents/DocumentShell.h"
#include "core/SystemTime.h"
#include "platform/Archive.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CMyDocument : public CObject {
public:
    static constexpr const char* kClassName = "CMyDocument";

    explicit CMyDocument(const DocumentContext& context = {});
    // The views still joined forget the document.
    virtual ~CMyDocument();
    CMyDocument(const CMyDocument&) = delete;
    CMyDocument& operator=(const CMyDocument&) = delete;

    const char* GetRuntimeClassName() const override { return kClassName; }
    virtual BOOL OnNewDocument() { return TRUE; }

    // The document's title as the window shows it.
    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetSavedTitle() const { return m_strSavedTitle; }
    const FramePlacement& GetPlacement() const { return m_placement; }

    // The child frame's placement through the shell; FALSE when the document has no frame.
    BOOL GetFramePlacement(FramePlacement& out);
    BOOL SetFramePlacement(const FramePlacement& in);

    // TRUE when t, without its milliseconds, lies in [from, to]; FALSE when any is empty.
    static bool IsTimeInRange(const CSystemTime& t, const CSystemTime& from, const CSystemTime& to);

    // The data-document record of the workspace file: title, 44 placement bytes (as held: the
    // data documents never fill them), frames F, views V, then each view's record. Loading
    // refuses (CArchiveException, badLength) an F below 1, or a V other than the views of the
    // frames the document will have, or more views than bytes left, before any frame opens.
    void Serialize(CArchive& ar) override;

    void SetContext(const DocumentContext& context) { m_ctx = context; }
    const DocumentContext& Context() const { return m_ctx; }

    // The views of the document, in the order they joined; a view joins once.
    void AddView(IDocumentView& view);
    void RemoveView(IDocumentView& view);
    const std::vector<IDocumentView*>& GetViews() const { return m_views; }
    // Every view updates with hint (CDocument::UpdateAllViews), then the frames show them.
    void UpdateAllViews(int hint);

protected:
    // Views of one frame in the workspace record (main view and panes); 0: no record.
    virtual int GetViewsPerFrame() const { return 0; }
    IDocumentShell& Shell() const;
    INoticeSink& Notices() const { return *m_ctx.notices; }
    IProgressSink& Progress() const { return *m_ctx.progress; }
    bool IsLoadingData() const { return m_ctx.loadingData && *m_ctx.loadingData; }
    // The workspace's memory message for the system error err (nothing without a workspace).
    void ReportNotEnoughMemory(int err) const;

    DocumentContext m_ctx;
    std::string m_strTitle;       // the document's title
    std::string m_strSavedTitle;  // the title as last built or stored
    FramePlacement m_placement{}; // the child frame's placement; all zero after construction

private:
    std::vector<IDocumentView*> m_views; // not owned; each leaves when it goes
};
