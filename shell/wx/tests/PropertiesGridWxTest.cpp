// The Properties pane's window under a display: the wxPropertyGrid shows the model's tree
// (labels, values, expanded states, read-only rows), passes expand clicks back, keeps one
// window across attachments and lets go of the model when it is destroyed.
#include "shell/wx/PropertiesGridWx.h"

#include "shell/Commands.h"
#include "shell/wx/tests/ShellGuiFixture.h"

#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/core/TempFile.h"
#include "testsupport/core/TimeZone.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace testsupport;

namespace {

// Runs the idle processing that frees the windows Destroy has scheduled.
void FreeDestroyed()
{
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
}

// Each test in a HOME of its own, so that nothing the toolkit writes lands in the user's.
class PropertiesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (wxTheApp == nullptr)
            GTEST_SKIP() << "the window toolkit is not running";
        std::filesystem::create_directories(m_home);
        m_frame = new wxFrame(nullptr, wxID_ANY, "Properties", wxDefaultPosition, wxSize(400, 600));
        m_frame->Show();
    }
    void TearDown() override
    {
        if (m_frame != nullptr) {
            m_frame->Destroy();
            FreeDestroyed();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_home, ec);
    }

    std::filesystem::path m_home = UniqueTempPath("-props-home");
    ScopedEnv m_homeEnv{"HOME", m_home.c_str()};
    wxFrame* m_frame = nullptr;
    ScopedEnv m_locale{"LC_ALL", "C"};
};

// A current meter file with twelve velocity records, one of them damaged.
struct SyntheticFile {
    explicit SyntheticFile(const char* path, Kind kind = Kind::CurrentMeter)
    {
        const SYSTEMTIME first = MakeTime(2024, 1, 10, 0, 0, 0);
        DataFileBuilder file(SetupForKind(kind, 600));
        file.AddTimedRecords(REC_VELOCITY, 42, first, 600, 12);
        data = file.Data();
        data[kHeaderConfigBytes + 42 * 7 + 10] ^= 0xFF;
        info.m_Path = path;
        info.ReadHeader(data.data(), data.size());
        start = CSystemTime(AddSeconds(first, 1200));
        stop = CSystemTime(AddSeconds(first, 6000));
        info.m_CurrentInfo.SetTimeWindow(start, stop);
        // The segment's valid records, as the data documents count them.
        CQlDataBuffer scan(data.data(), data.size());
        for (const BYTE* r = scan.FindFirstRecord(REC_VELOCITY); r != nullptr; r = scan.FindNextRecord()) {
            const CSystemTime t = GetRecordTime(r);
            if (!(t < start) && !(t > stop))
                ++valid;
        }
        info.m_CurrentInfo.SetCounts(valid, 1, 0);
    }
    Bytes data;
    CFileInfo info;
    CSystemTime start, stop;
    int valid = 0;
};

// Every item of the tree against its property: label, value, expanded, read-only.
void ExpectShown(CPropertiesGridWnd& grid, const std::vector<PropertyItem>& items, std::vector<size_t>& path, int& count)
{
    for (size_t i = 0; i < items.size(); ++i) {
        path.push_back(i);
        const std::string name = CPropertiesGrid::PathName(path);
        const PropertyItem& item = items[i];
        wxPGProperty* p = grid.FindProperty(name);
        EXPECT_NE(p, nullptr) << name;
        if (p == nullptr) {
            path.pop_back();
            continue;
        }
        ++count;
        EXPECT_EQ(p->GetBaseName().utf8_string(), name);
        EXPECT_EQ(p->GetLabel().utf8_string(), item.caption) << name;
        EXPECT_EQ(p->IsCategory(), item.category) << name;
        if (!item.category) {
            EXPECT_EQ(p->GetValue().GetString().utf8_string(), item.value) << name;
            EXPECT_TRUE(p->HasFlag(wxPG_PROP_READONLY)) << name;
        }
        if (!item.children.empty()) {
            EXPECT_EQ(p->IsExpanded(), item.expanded) << name;
        }
        EXPECT_EQ(p->GetChildCount(), item.children.size()) << name;
        ExpectShown(grid, item.children, path, count);
        path.pop_back();
    }
}

int CountItems(const std::vector<PropertyItem>& items)
{
    int n = 0;
    for (const PropertyItem& item : items)
        n += 1 + CountItems(item.children);
    return n;
}

void ExpectGridShowsModel(CPropertiesGridWnd& wnd)
{
    std::vector<size_t> path;
    int count = 0;
    ExpectShown(wnd, wnd.GetModel().GetItems(), path, count);
    EXPECT_EQ(count, CountItems(wnd.GetModel().GetItems()));
    // Nothing else in the grid.
    int props = 0;
    for (wxPropertyGridIterator it = wnd.GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        ++props;
    EXPECT_EQ(props, count);
}

// What a click on the expander does: the grid expands the item and tells its handlers.
void UserExpands(CPropertiesGridWnd& wnd, const std::string& name)
{
    wxPGProperty* p = wnd.FindProperty(name);
    ASSERT_NE(p, nullptr) << name;
    wnd.Expand(p);
    wxPropertyGridEvent event(wxEVT_PG_ITEM_EXPANDED, wnd.GetId());
    event.SetPropertyGrid(&wnd);
    event.SetProperty(p);
    event.SetEventObject(&wnd);
    wnd.GetEventHandler()->ProcessEvent(event);
}

int WindowsIn(wxWindow* parent)
{
    int n = 0;
    for (wxWindow* child : parent->GetChildren())
        if (dynamic_cast<CPropertiesGridWnd*>(child) != nullptr)
            ++n;
    return n;
}

} // namespace

TEST_F(PropertiesWindow, ShowsTheFileAndKeepsAnExpandedStatistics)
{
    CPropertiesGrid& model = theApp.Services().PropertiesGrid();
    ASSERT_TRUE(AttachToPane(model, m_frame));
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetParent(), m_frame);

    SyntheticFile first("/data/first.dat");
    ASSERT_EQ(first.valid, 8);
    model.ShowFileInfo(first.info);
    ExpectGridShowsModel(*wnd);
    EXPECT_EQ(wnd->FindProperty("0")->GetLabel(), "Data File Statistics");
    EXPECT_EQ(wnd->FindProperty("0_4")->GetLabel(), "Current Data");
    EXPECT_EQ(wnd->FindProperty("0_4_0")->GetLabel(), "# Valid meas");
    EXPECT_EQ(wnd->FindProperty("0_4_0")->GetValue().GetString(), std::to_string(first.valid));
    // "Serial number" occurs twice, under unique names.
    EXPECT_EQ(wnd->FindProperty("2_0")->GetLabel(), "Serial number");
    EXPECT_EQ(wnd->FindProperty("3_4")->GetLabel(), "Serial number");

    // The user opens the statistics and a stream row.
    UserExpands(*wnd, "0");
    UserExpands(*wnd, "0_4");
    EXPECT_TRUE(model.GetItems()[0].expanded);
    EXPECT_TRUE(model.GetItems()[0].children[4].expanded);

    SyntheticFile second("/data/second.dat", Kind::LargeProfiler);
    model.ShowFileInfo(second.info);
    ExpectGridShowsModel(*wnd);
    EXPECT_EQ(wnd->FindProperty("0_0")->GetValue().GetString(), "second.dat");
    EXPECT_TRUE(wnd->FindProperty("0")->IsExpanded());
    EXPECT_FALSE(wnd->FindProperty("0_4")->IsExpanded());
    EXPECT_FALSE(wnd->FindProperty("1")->IsExpanded());
}

TEST_F(PropertiesWindow, OneWindowAcrossAttachments)
{
    CPropertiesGrid& model = theApp.Services().PropertiesGrid();
    ASSERT_TRUE(AttachToPane(model, m_frame));
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    ASSERT_TRUE(AttachToPane(model, m_frame));
    EXPECT_EQ(GetPropertiesWindow(model), wnd);
    EXPECT_EQ(WindowsIn(m_frame), 1);

    auto* panel = new wxPanel(m_frame);
    ASSERT_TRUE(AttachToPane(model, panel));
    EXPECT_EQ(GetPropertiesWindow(model), wnd);
    EXPECT_EQ(wnd->GetParent(), panel);
    EXPECT_EQ(WindowsIn(m_frame), 0);
    EXPECT_EQ(WindowsIn(panel), 1);

    // It fills the panel, in the panel's sizer only.
    ASSERT_NE(panel->GetSizer(), nullptr);
    EXPECT_EQ(wnd->GetContainingSizer(), panel->GetSizer());
    EXPECT_EQ(panel->GetSizer()->GetItemCount(), 1u);

    // No parent: the window stays where it is, hidden; the next attachment shows it again.
    ASSERT_TRUE(AttachToPane(model, nullptr));
    EXPECT_EQ(GetPropertiesWindow(model), wnd);
    EXPECT_FALSE(wnd->IsShown());
    ASSERT_TRUE(AttachToPane(model, panel));
    EXPECT_TRUE(wnd->IsShown());
    EXPECT_EQ(panel->GetSizer()->GetItemCount(), 1u);
}

// The program's main frame: the grid fills its Properties pane, takes the theme commands'
// grid themes, and is freed with the frame while the grid model lives on.
TEST_F(ShellGuiTest, MainFrameHoldsThePropertiesGrid)
{
    ASSERT_TRUE(Start());
    CPropertiesGrid& model = theApp.Services().PropertiesGrid();
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetParent(), Frame()->PropertiesPane());

    const std::pair<int, int> themes[] = {{ID_THEME_1, 0}, {ID_THEME_2, 2}, {ID_THEME_3, 1}};
    for (const auto& [command, gridTheme] : themes) {
        wxCommandEvent event(wxEVT_MENU, ToWxId(command));
        Frame()->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(wnd->GetTheme(), gridTheme) << command;
    }

    // Showing the pane again keeps the one window.
    wxCommandEvent show(wxEVT_MENU, ToWxId(ID_VIEW_PROPERTIES));
    Frame()->GetEventHandler()->ProcessEvent(show);
    EXPECT_EQ(GetPropertiesWindow(model), wnd);

    Stop();
    EXPECT_EQ(model.GetView(), nullptr);
}

// Pixel probes of the empty Properties pane in each theme: the window's background of the
// desktop, never a colour of its own.
TEST_F(ShellGuiTest, AnEmptyPropertiesPaneShowsTheWindowBackgroundInEachTheme)
{
    ASSERT_TRUE(Start());
    CPropertiesGridWnd* wnd = GetPropertiesWindow(theApp.Services().PropertiesGrid());
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(wnd->GetRoot()->GetChildCount(), 0u);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    auto grab = [wnd] {
        const wxSize size = wnd->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            wxClientDC client(wnd);
            dc.Blit(0, 0, size.x, size.y, &client, 0, 0);
        }
        return bitmap.ConvertToImage();
    };
    auto at = [](const wxImage& im, int x, int y) { return wxColour(im.GetRed(x, y), im.GetGreen(x, y), im.GetBlue(x, y)); };
    for (int command : {ID_THEME_1, ID_THEME_2, ID_THEME_3}) {
        wxCommandEvent event(wxEVT_MENU, ToWxId(command));
        Frame()->GetEventHandler()->ProcessEvent(event);
        const wxSize size = wnd->GetClientSize();
        ASSERT_GT(size.x, 20) << command;
        ASSERT_GT(size.y, 20) << command;
        const wxPoint probes[] = {{size.x / 2, size.y / 2}, {5, size.y - 5}, {size.x - 5, 5}};
        // The X server shows the window in its own time.
        wxImage image = grab();
        for (int attempt = 0; attempt < 200 && at(image, size.x / 2, size.y / 2) != face; ++attempt) {
            wxMilliSleep(10);
            PumpEvents();
            wnd->Refresh();
            wnd->Update();
            image = grab();
        }
        for (const wxPoint& p : probes)
            EXPECT_EQ(at(image, p.x, p.y).GetAsString(wxC2S_HTML_SYNTAX), face.GetAsString(wxC2S_HTML_SYNTAX)) << command << " at " << p.x << "," << p.y;
    }
}

TEST_F(PropertiesWindow, DividerAtHalfTheWidth)
{
    CPropertiesGrid model;
    ASSERT_TRUE(AttachToPane(model, m_frame));
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    wnd->SetSize(300, 200);
    SyntheticFile file("/data/half.dat");
    model.ShowFileInfo(file.info);
    wnd->SetSize(360, 200);
    wxTheApp->ProcessPendingEvents();
    const int width = wnd->GetClientSize().x;
    EXPECT_NEAR(wnd->GetSplitterPosition(), width / 2.0, 2) << width;
}

TEST_F(PropertiesWindow, NoWindowWithoutAParent)
{
    CPropertiesGrid model;
    EXPECT_FALSE(AttachToPane(model, nullptr));
    EXPECT_EQ(model.GetView(), nullptr);
}

// The frame frees the window; the model, which outlives it, then holds no pointer to it.
TEST_F(PropertiesWindow, DestroyedWithItsFrame)
{
    CPropertiesGrid model;
    ASSERT_TRUE(AttachToPane(model, m_frame));
    ASSERT_NE(model.GetView(), nullptr);
    m_frame->Destroy();
    FreeDestroyed();
    m_frame = nullptr;
    EXPECT_EQ(model.GetView(), nullptr);
    SyntheticFile file("/data/after.dat");
    model.ShowFileInfo(file.info); // no window to tell
    EXPECT_FALSE(model.GetItems().empty());
}

TEST_F(PropertiesWindow, ThreeThemes)
{
    CPropertiesGrid model;
    ASSERT_TRUE(AttachToPane(model, m_frame));
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    std::vector<wxColour> captions;
    for (int theme : {0, 1, 2}) {
        wnd->SetTheme(theme);
        EXPECT_EQ(wnd->GetTheme(), theme);
        captions.push_back(wnd->GetCaptionBackgroundColour());
    }
    EXPECT_NE(captions[0], captions[1]);
    EXPECT_NE(captions[1], captions[2]);
    EXPECT_NE(captions[0], captions[2]);
    wnd->SetTheme(7);
    EXPECT_EQ(wnd->GetTheme(), 0);
    EXPECT_EQ(wnd->GetCaptionBackgroundColour(), captions[0]);
}
