/*
 * Chooses the view objects for a data window from the class of its document and hands them to the
 * caller, who owns them through the returned pointers. The chart views share one notice sink and
 * one look; main is set for every class, while panes may be null.
 */
#include "shell/DataFrameViews.h"

#include "charts/BurstViews.h"
#include "charts/ContTSView.h"
#include "charts/PEContourView.h"
#include "charts/ProfileView.h"
#include "charts/documents/DocumentShell.h"
#include "shell/ChildFrame.h"

namespace {

// The main view of a class without views of its own: no graph and no record.
class EmptyView final : public CPEView, public IArchivedView {
public:
    void Serialize(CArchive&) override {}
};

} // namespace

DataFrameViews MakeDocumentViews(const CMyDocument& doc, INoticeSink* notices, const IChartLook* look)
{
    DataFrameViews v;
    switch (childframe::DocClassOf(&doc)) {
    case childframe::DOC_PROFILE:
        v.main = std::make_unique<CPEContourView>(notices, look);
        // A profile fills only the first two slots, so code walking the panes must test each
        // pointer.
        v.panes = {std::make_unique<CContTSView>(notices, look), std::make_unique<CProfileView>(notices, look),
                   nullptr};
        break;
    case childframe::DOC_RAW_WAVE:
        v.main = std::make_unique<CBurstTSView>(notices, look);
        v.panes = {std::make_unique<CBurstView>(notices, look), std::make_unique<CBurstProcView>(notices, look),
                   std::make_unique<CBurstContourView>(notices, look)};
        break;
    case childframe::DOC_PROCESSED_WAVE:
        v.main = std::make_unique<CPEContourView>(notices, look);
        v.panes = {std::make_unique<CBurstTSProcView>(notices, look), std::make_unique<CBurstProcView>(notices, look),
                   std::make_unique<CBurstContourView>(notices, look)};
        break;
    default:
        // The three panes stay null here, and notices and look go unused.
        v.main = std::make_unique<EmptyView>();
        break;
    }
    return v;
}
