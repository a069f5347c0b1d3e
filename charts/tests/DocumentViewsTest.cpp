// A document tells its views itself: the views join it when they are given it, update from its
// own update before its frames are told, and leave when they go or take another document; a
// document that goes first leaves its views without one.
#include "charts/PEView.h"
#include "charts/documents/MyDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

class LoggedView final : public CPEView {
public:
    LoggedView(Log& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnUpdate(CPEView* sender, int hint, void*) override
    {
        m_log.push_back(m_name + (sender ? " from a view " : " ") + std::to_string(hint));
    }

private:
    Log& m_log;
    std::string m_name;
};

class LoggedFrames final : public IDocumentShell {
public:
    explicit LoggedFrames(Log& log) : m_log(log) {}
    void ViewsUpdated(int hint) override { m_log.push_back("frames " + std::to_string(hint)); }
    void UpdatePropertiesPane(const CFileInfo&) override {}
    int GetFrameCount() override { return 1; }
    bool OpenNewFrame() override { return false; }
    std::vector<IArchivedView*> GetViewList() override { return {}; }

private:
    Log& m_log;
};

TEST(DocumentViewsTest, TheDocumentUpdatesItsViewsInTheirOrderThenItsFrames)
{
    Log log;
    LoggedFrames frames(log);
    DocumentContext context;
    context.shell = &frames;
    CMyDocument doc(context);
    LoggedView contour(log, "contour"), series(log, "series");
    contour.SetDocument(&doc);
    series.SetDocument(&doc);
    series.SetDocument(&doc); // joins once
    doc.UpdateAllViews(1);
    EXPECT_EQ(log, (Log{"contour 1", "series 1", "frames 1"}));

    // A view given another document leaves this one; one that goes leaves too.
    log.clear();
    CMyDocument other;
    series.SetDocument(&other);
    {
        LoggedView passing(log, "passing");
        passing.SetDocument(&doc);
    }
    doc.UpdateAllViews(2);
    EXPECT_EQ(log, (Log{"contour 2", "frames 2"}));
    EXPECT_EQ(doc.GetViews().size(), 1u);
}

TEST(DocumentViewsTest, ADocumentThatGoesFirstLeavesItsViewsWithoutOne)
{
    Log log;
    LoggedView view(log, "view");
    {
        CMyDocument doc;
        view.SetDocument(&doc);
        EXPECT_EQ(view.GetDocument(), &doc);
    }
    EXPECT_EQ(view.GetDocument(), nullptr);
    CMyDocument next;
    view.SetDocument(&next);
    next.UpdateAllViews(1);
    EXPECT_EQ(log, Log{"view 1"});
}

} // namespace
