/*
 * Checks the chart documents from outside: the time window test, the workspace record a document
 * writes and reads back, creation by class name, and the settings interface. The record tests
 * share ExpectedRecord, which builds the bytes by hand, so writing and reading are held to a fixed
 * layout and not merely to each other. They run on a DocEnv, whose shell shows afterwards which
 * tags were read and how many frames were opened.
 */
#include "charts/documents/ContTSDoc.h"
#include "charts/documents/MyDocument.h"

#include "charts/documents/tests/DocFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace doctest;

CSystemTime Noon(int ms)
{
    CSystemTime t = CAt(2 * 3600);
    t.wMilliseconds = static_cast<WORD>(ms);
    return t;
}

TEST(MyDocument, IsTimeInRangeTable)
{
    const CSystemTime empty;
    // The first row shows that both ends belong to the range: t falls to 0 ms and matches a window
    // from 0 to 0 ms. An empty time in any of the three places gives false.
    struct Case {
        CSystemTime t, from, to;
        bool in;
    } cases[] = {
        {Noon(900), Noon(0), Noon(0), true},     // t's milliseconds are dropped
        {Noon(900), Noon(500), Noon(999), false}, // from keeps its milliseconds
        {Noon(0), CAt(0), CAt(86400), true},
        {CAt(-1), CAt(0), CAt(60), false},
        {CAt(61), CAt(0), CAt(60), false},
        {empty, CAt(0), CAt(60), false},
        {CAt(30), empty, CAt(60), false},
        {CAt(30), CAt(0), empty, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMyDocument::IsTimeInRange(c.t, c.from, c.to), c.in) << c.t.Format();
}

// The record bytes of a document titled "ABC" with the views' tags.
Bytes ExpectedRecord(int frames, const std::vector<int32_t>& tags)
{
    Bytes b = {3, 'A', 'B', 'C'};
    // One length byte, three letters and 44 zeros make 48 bytes, so the frame count sits at offset
    // 48, the view count at 52 and the tags from 56. The bad count test patches by these offsets.
    b.resize(b.size() + 44); // zeros
    auto put = [&b](int32_t v) {
        // Low byte first; the cast to unsigned makes -5 go out as FB FF FF FF.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    put(frames);
    put(static_cast<int32_t>(tags.size()));
    for (int32_t t : tags)
        put(t);
    return b;
}

TEST(MyDocument, WorkspaceRecordBytesAndRoundTrip)
{
    DocEnv env(CContTSDoc::kViewsPerFrame);
    env.shell->OpenNewFrame(); // two frames
    CContTSDoc doc(env.Context());
    doc.SetTitle("ABC");
    CArchive out;
    doc.Serialize(out);
    EXPECT_EQ(out.GetBuffer(), ExpectedRecord(2, {100, 101, 102, 200, 201, 202}));
    EXPECT_EQ(doc.GetSavedTitle(), "ABC");

    // Reloading into a document with one frame opens the second before the views read.
    DocEnv back(CContTSDoc::kViewsPerFrame);
    CContTSDoc reread(back.Context());
    CArchive in(out.GetBuffer());
    reread.Serialize(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(back.shell->GetFrameCount(), 2);
    EXPECT_EQ(reread.GetSavedTitle(), "ABC");
    for (size_t v = 0; v < 6; ++v)
        EXPECT_EQ(back.shell->View(v).readTag, env.shell->View(v).tag);
}

TEST(MyDocument, WorkspaceRecordWithBadCountsFailsBeforeAnyFrameOpens)
{
    // The rows with 0 and with a million frames keep three views per frame, so the ratio of the
    // two counts gives no reason to refuse them.
    struct Case {
        const char* name;
        int32_t frames, views;
    } cases[] = {
        {"no frame", 0, 0},
        {"negative frames", -5, 3},
        {"a million frames", 1000000, 3000000},
        {"views of another document", 1, 4},
        {"views missing", 2, 3},
        {"negative views", 1, -3},
    };
    for (const Case& c : cases) {
        Bytes rec = ExpectedRecord(c.frames, {});
        for (int i = 0; i < 4; ++i)
            rec[48 + 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(c.views) >> (8 * i));
        rec.insert(rec.end(), 12, 0); // room for three views
        DocEnv env(CContTSDoc::kViewsPerFrame);
        CContTSDoc doc(env.Context());
        CArchive in(rec);
        EXPECT_THROW(doc.Serialize(in), CArchiveException) << c.name;
        // One is the frame the shell starts with, so the record was refused before another was
        // opened.
        EXPECT_EQ(env.shell->framesOpened, 1) << c.name;
    }
}

} // namespace

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/DataDocuments.h"
#include "platform/ClassRegistry.h"

namespace {

TEST(DataDocuments, EveryDataClassNameOfTheWorkspaceFileCreatesItsDocument)
{
    for (const char* name : {CClassRegistry::kContTSDoc, CClassRegistry::kContTSProcDoc, CClassRegistry::kBurstTSDoc,
                             CClassRegistry::kBurstTSProcDoc}) {
        const std::unique_ptr<CMyDocument> doc = CreateDataDocument(name, {});
        ASSERT_NE(doc, nullptr) << name;
        EXPECT_STREQ(doc->GetRuntimeClassName(), name);
    }
    // A known class that is no data document and an unknown name both give null, not an exception.
    EXPECT_EQ(CreateDataDocument(CClassRegistry::kHtmlPageDoc, {}), nullptr);
    EXPECT_EQ(CreateDataDocument("CSomething", {}), nullptr);
}

TEST(DataDocuments, SettingsSheetDocumentsRebuildAndRefresh)
{
    doctest::DocEnv env(CContTSDoc::kViewsPerFrame);
    // Locals go in reverse order, so doc is destroyed before the file and env it uses.
    testsupport::TempFile file(doctest::CurrentProfilerFile(), ".zmp");
    CContTSDoc doc(env.Context());
    CSystemTime from = doctest::CAt(60), to = doctest::CAt(600);
    ASSERT_TRUE(doc.LoadFile(file.PathString(), doctest::CAt(0), doctest::CAt(660), from, to, nullptr));
    ISettingsDocument& sheetDoc = doc;
    EXPECT_EQ(sheetDoc.GetSettingsKind(), ISettingsDocument::kProfileDocument);
    EXPECT_EQ(sheetDoc.GetSettingsTitle(), doc.GetTitle());
    sheetDoc.GetViewSettings().m_Samples = 2;
    sheetDoc.RebuildSeries(0);
    sheetDoc.UpdateAllViews();
    EXPECT_EQ(doc.GetSeriesLength(), 5);
    EXPECT_EQ(env.shell->hints, (std::vector<int>{1, 1}));
    CBurstTSProcDoc wave;
    EXPECT_EQ(static_cast<ISettingsDocument&>(wave).GetSettingsKind(), ISettingsDocument::kWaveDocument);
}

} // namespace
