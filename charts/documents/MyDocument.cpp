/*
 * Keeps the joined views told of updates and of the document's end, and stores or loads the
 * document's workspace record. Views are held by pointer and called in joining order. Frame work
 * goes to the context's shell, or to one shared default shell when it has none, so callers need no
 * null test.
 */
#include "charts/documents/MyDocument.h"

#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>
#include <cstdint>

namespace {

NoDocumentShell& NoShell()
{
    static NoDocumentShell shell;
    return shell;
}

} // namespace

CMyDocument::CMyDocument(const DocumentContext& context) : m_ctx(context)
{
    // Notices() and Progress() dereference these pointers unchecked, so silent sinks fill the
    // gaps.
    if (!m_ctx.notices)
        m_ctx.notices = &SilentNotices();
    if (!m_ctx.progress)
        m_ctx.progress = &SilentProgress();
}

CMyDocument::~CMyDocument()
{
    // Moving the list out leaves the member empty, so a view that calls RemoveView while being
    // told does not disturb this loop.
    const std::vector<IDocumentView*> views = std::move(m_views);
    for (IDocumentView* view : views)
        view->OnDocumentClosed();
}

void CMyDocument::AddView(IDocumentView& view)
{
    if (std::find(m_views.begin(), m_views.end(), &view) == m_views.end())
        m_views.push_back(&view);
}

void CMyDocument::RemoveView(IDocumentView& view) { std::erase(m_views, &view); }

void CMyDocument::UpdateAllViews(int hint)
{
    // A view may leave while another updates: the list as it was when the update began.
    const std::vector<IDocumentView*> views = m_views;
    // The second lookup skips a view that has left since the copy; one that joined meanwhile waits
    // for the next update.
    for (IDocumentView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnDocumentUpdate(hint);
    Shell().ViewsUpdated(hint);
}

IDocumentShell& CMyDocument::Shell() const
{
    return m_ctx.shell ? *m_ctx.shell : NoShell();
}

void CMyDocument::ReportNotEnoughMemory(int err) const
{
    if (m_ctx.workspace)
        m_ctx.workspace->ReportNotEnoughMemory(err);
}

BOOL CMyDocument::GetFramePlacement(FramePlacement& out)
{
    return Shell().GetFramePlacement(out) ? TRUE : FALSE;
}

BOOL CMyDocument::SetFramePlacement(const FramePlacement& in)
{
    return Shell().SetFramePlacement(in) ? TRUE : FALSE;
}

bool CMyDocument::IsTimeInRange(const CSystemTime& t, const CSystemTime& from, const CSystemTime& to)
{
    if (t.IsEmpty() || from.IsEmpty() || to.IsEmpty())
        return false;
    // With to at 12:00:05.000, a t of 12:00:05.700 still counts as inside.
    CSystemTime whole(t);
    whole.wMilliseconds = 0;
    return !(whole < from) && !(whole > to);
}

void CMyDocument::Serialize(CArchive& ar)
{
    IDocumentShell& shell = Shell();
    if (ar.IsStoring()) {
        // Storing makes the current title the saved one; loading fills only the saved title.
        m_strSavedTitle = m_strTitle;
        ar << m_strSavedTitle;
        ar.Write(m_placement.data(), m_placement.size());
        const std::vector<IArchivedView*> views = shell.GetViewList();
        ar << static_cast<int32_t>(shell.GetFrameCount()) << static_cast<int32_t>(views.size());
        for (IArchivedView* v : views)
            v->Serialize(ar);
        return;
    }

    ar >> m_strSavedTitle;
    ar.Read(m_placement.data(), m_placement.size());
    int32_t frames = 0, views = 0;
    ar >> frames >> views;
    // The views of the frames open now and of the F - 1 frames still to open.
    const int64_t open = static_cast<int64_t>(shell.GetViewList().size());
    // With 2 views open, 3 frames and 2 views per frame, 2 + 2 x 2 = 6 are expected. The 64-bit
    // product cannot overflow.
    const int64_t expected = frames >= 1 ? open + (int64_t{frames} - 1) * GetViewsPerFrame() : -1;
    if (frames < 1 || views != expected || static_cast<uint64_t>(views) > ar.BytesLeft())
        throw CArchiveException(CArchiveException::badLength,
                                "data document frames and views (" + std::to_string(frames) + " frames, " +
                                    std::to_string(views) + " views)",
                                ar.GetPosition());
    // Starts at 1 because the first frame is already open.
    for (int32_t f = 1; f < frames; ++f)
        shell.OpenNewFrame();
    // The list is fetched again to take in the new frames' views.
    for (IArchivedView* v : shell.GetViewList())
        v->Serialize(ar);
}
