// The about box's texts and the web-page document: its address filter and its workspace
// record, written back as it was read.
#include "shell/AboutDlg.h"
#include "shell/HtmlPageDoc.h"
#include "shell/Launcher.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/SettingsStore.h"

#include <gtest/gtest.h>

#include <numeric>

TEST(AboutDlgTest, TextsComeFromTheAppAndTheMakersAddresses)
{
    CPelmiraGUIApp app;
    app.InitAppInfo("/opt/halvane/bin/brisel");
    CAboutDlg about(app);
    about.OnInitDialog();
    EXPECT_EQ(about.m_strCaption, "Brisel");
    EXPECT_EQ(about.m_strVersion, "Brisel Version 1.17.11" + CAboutDlg::ArchitectureSuffix());
#if defined(__x86_64__)
    // The line above takes its suffix from the class itself and would accept a wrong one, so this
    // platform also checks the literal text.
    EXPECT_EQ(about.m_strVersion, "Brisel Version 1.17.11 (x64)");
#endif
    EXPECT_EQ(about.m_strDescription, "Current and Wave data display and analysis program.");
    EXPECT_EQ(about.m_strWebUrl, maker::kDefaultHomePage);
    EXPECT_EQ(about.m_strWebText, "www.halvane.example");
    EXPECT_EQ(about.m_strMailUrl, std::string("mailto:") + maker::kDefaultSupportMail);

    MemorySettingsStore settings;
    // The address has a scheme, port, path and query, so the shown text proves that only
    // "other.example:8080" is kept.
    settings.WriteString(maker::kAddressSection, maker::kHomePageName, "http://other.example:8080/home?x=1");
    settings.WriteString(maker::kAddressSection, maker::kSupportMailName, "help@other.example");
    app.Services().Settings().Set(&settings);
    // The dialog is initialised again on the same object: the stored addresses must replace the
    // defaults that the first call left in its fields.
    about.OnInitDialog();
    EXPECT_EQ(about.m_strWebText, "other.example:8080");
    EXPECT_EQ(about.m_strMailText, "help@other.example");
    EXPECT_EQ(about.m_strMailUrl, "mailto:help@other.example");
}

TEST(AboutDlgTest, HostNameOfAnAddress)
{
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.halvane.example/", "www.halvane.example"},
        {"https://www.halvane.example", "www.halvane.example"},
        {"http://h.example?q", "h.example"},
        {"www.halvane.example", "www.halvane.example"},
        {"https:///path", "https:///path"},
    };
    for (const auto& [url, host] : cases)
        EXPECT_EQ(CAboutDlg::HostName(url), host) << url;
}

namespace {

// Records the calls in order, so the tests can check how often a view was sent somewhere as well
// as where.
class FakeHtmlView : public IHtmlPageView {
public:
    void Navigate(const std::string& url) override { navigated.push_back(url); }
    void OnTitleChanged(const std::string& title) override { titles.push_back(title); }
    std::vector<std::string> navigated;
    std::vector<std::string> titles;
};

// A frame shell that would give a placement: a web page's tab has none, so the document's
// frame calls must not take it.
class PlacementShell : public IDocumentShell {
public:
    void ViewsUpdated(int) override {}
    void UpdatePropertiesPane(const CFileInfo&) override {}
    int GetFrameCount() override { return 1; }
    bool OpenNewFrame() override { return false; }
    std::vector<IArchivedView*> GetViewList() override { return {}; }
    // The counters show that the document does call the shell; both calls return false, so the
    // placement bytes it writes cannot come from here.
    int gets = 0;
    int sets = 0;
    bool GetFramePlacement(FramePlacement&) override
    {
        ++gets;
        return false;
    }
    bool SetFramePlacement(const FramePlacement&) override
    {
        ++sets;
        return false;
    }
};

// Builds a record in the order the document reads it: title, address, placement. The placement
// bytes count up from firstPlacementByte (7, 8, 9 and so on), so lost, zeroed or reordered bytes
// show up in a comparison.
std::vector<uint8_t> Record(const std::string& title, const std::string& url, uint8_t firstPlacementByte)
{
    CArchive ar;
    ar << title << url;
    FramePlacement placement;
    std::iota(placement.begin(), placement.end(), firstPlacementByte);
    ar.Write(placement.data(), placement.size());
    return ar.GetBuffer();
}

constexpr const char* kHome = "https://www.halvane.example/";

} // namespace

TEST(HtmlPageDocTest, OnlyWebAddressesLoad)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://halvane.example/", true},
        {"HTTPS://HALVANE.EXAMPLE/x", true},
        {"Https://h.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"about:blank", false},
        {"http:relative", false},
        {"https://", false},
        {"www.halvane.example", false},
        {"", false},
    };
    for (const auto& [url, loads] : cases)
        EXPECT_EQ(CHtmlPageDoc::IsLoadableAddress(url), loads) << url;
}

// This document has no context and so no shell, and it has read no record; the placement must
// still be written at full length, as zeros, to keep the record's layout.
TEST(HtmlPageDocTest, ANewPageShowsTheHomePageAndWritesZeroPlacement)
{
    CHtmlPageDoc doc(kHome);
    FakeHtmlView view;
    doc.SetView(&view);
    doc.OnInitialUpdate();
    EXPECT_EQ(view.navigated, std::vector<std::string>{kHome});
    EXPECT_EQ(doc.GetTitle(), "Halvane Home");
    CArchive ar;
    doc.Serialize(ar);
    std::vector<uint8_t> expected;
    {
        CArchive e;
        e << std::string("Halvane Home") << std::string(kHome);
        FramePlacement zero{};
        e.Write(zero.data(), zero.size());
        expected = e.GetBuffer();
    }
    EXPECT_EQ(ar.GetBuffer(), expected);
}

TEST(HtmlPageDocTest, ASecondWindowOpensAtTheHomePageAndTheStoredPageGoesToTheFirst)
{
    CHtmlPageDoc doc(kHome);
    FakeHtmlView first, second;
    doc.AddView(&first);
    doc.OnInitialUpdate(first);
    // Set directly, without navigating, so that the stored page differs from the home page and the
    // checks below can tell which of the two a view was sent to.
    doc.m_strUrl = "https://pages.invalid/a";
    doc.AddView(&second);
    // Adding the same view twice must not list it twice, hence the count of 2.
    doc.AddView(&second);
    EXPECT_EQ(doc.GetViewCount(), 2u);
    // "New Window": the new view shows the home page; both windows take the title.
    doc.OnInitialUpdate(second);
    EXPECT_EQ(first.navigated, std::vector<std::string>{kHome});
    EXPECT_EQ(second.navigated, std::vector<std::string>{kHome});
    // The first view gets the title twice, once from its own initial update and once from the
    // second view's, but it is not navigated again.
    EXPECT_EQ(first.titles, (std::vector<std::string>{"Halvane Home", "Halvane Home"}));
    EXPECT_EQ(second.titles, std::vector<std::string>{"Halvane Home"});
    // The stored page goes to the first view; once it closes, to the one left.
    doc.ShowStoredPage();
    EXPECT_EQ(first.navigated.back(), "https://pages.invalid/a");
    // Still only the home page: the stored page went to the first view alone.
    EXPECT_EQ(second.navigated.size(), 1u);
    doc.RemoveView(&first);
    doc.ShowStoredPage();
    EXPECT_EQ(second.navigated.back(), "https://pages.invalid/a");
    doc.RemoveView(&second);
    EXPECT_EQ(doc.GetViewCount(), 0u);
    doc.ShowStoredPage(); // no view: nothing
}

// Separates what is shown from what is stored: an address that may not load sends the view to the
// home page, yet the record keeps the original address and is written back byte for byte.
TEST(HtmlPageDocTest, ARecordReopensWithItsTitleAndIsWrittenBackAsRead)
{
    struct Case {
        std::string url;
        std::string loaded; // what the view is sent to
    };
    const Case cases[] = {
        {"https://pages.example/a?b=1", "https://pages.example/a?b=1"},
        {"file:///home/u/secret.txt", kHome},
        {"javascript:alert(1)", kHome},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> record = Record("Stored Page", c.url, 7);
        PlacementShell shell;
        DocumentContext context;
        context.shell = &shell;
        CHtmlPageDoc doc(kHome);
        doc.SetContext(context);
        FakeHtmlView view;
        // The view is attached before the read and OnInitialUpdate is not called, so the single
        // navigation below comes from Serialize itself.
        doc.SetView(&view);
        CArchive in(record);
        doc.Serialize(in);
        // The whole record must be consumed, as leftover bytes would shift whatever follows it in
        // a workspace file.
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(view.navigated, std::vector<std::string>{c.loaded});
        EXPECT_EQ(view.titles, std::vector<std::string>{"Stored Page"});
        EXPECT_EQ(doc.GetTitle(), "Stored Page");
        EXPECT_EQ(shell.sets, 1);

        CArchive out;
        doc.Serialize(out);
        // The shell is asked once and returns false, so the bytes compared next must be the
        // placement kept from the read.
        EXPECT_EQ(shell.gets, 1);
        EXPECT_EQ(out.GetBuffer(), record) << c.url;
    }
}

TEST(HtmlPageDocTest, AShortRecordIsRefused)
{
    std::vector<uint8_t> record = Record("Stored Page", "https://pages.example/", 0);
    // Cuts the last placement byte only; title and address are still whole, so the exception must
    // come from reading the placement.
    record.resize(record.size() - 1);
    CHtmlPageDoc doc(kHome);
    CArchive in(record);
    EXPECT_THROW(doc.Serialize(in), CArchiveException);
}
