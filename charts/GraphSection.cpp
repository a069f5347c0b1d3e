/*
 * Writes or reads the graphs of one pane through a single function, the archive's direction
 * choosing the branch.
 */
#include "charts/GraphSection.h"

#include "platform/Archive.h"
#include "platform/StrFormat.h"

void SerializeGraphs(CPEView& view, CArchive& ar, const CPEView::GraphFactory& make)
{
    if (ar.IsStoring()) {
        ar << static_cast<int32_t>(view.m_graphs.size());
        for (CPEGraph* g : view.m_graphs)
            g->Serialize(ar);
        return;
    }
    const size_t at = ar.GetPosition();
    int32_t count = 0;
    ar >> count;
    // The sign test comes first, since a negative count would become a huge unsigned number. With
    // 100 bytes left, 100 / 46 = 2 graphs are the most that pass.
    if (count < 0 || static_cast<uint64_t>(count) > ar.BytesLeft() / kMinGraphSectionBytes)
        throw CArchiveException(CArchiveException::badLength, StrPrintf("chart pane: bad graph count, %d graphs", count), at);
    for (int32_t i = 0; i < count; ++i) {
        CPEGraph* g = view.AddGraph(make);
        if (!g)
            throw CArchiveException(CArchiveException::badClass, "chart pane: a graph could not be made",
                                    ar.GetPosition());
        g->Serialize(ar);
        g->BuildMenu();
        g->ApplyAxes();
        g->Rebuild();
    }
}
