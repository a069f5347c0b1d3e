// A long raw export in the running shell: the progress pane shows and moves, other windows
// repaint from their timers, and a click on the toolbar meanwhile starts nothing.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "conversion/ExportOptions.h"
#include "shell/Commands.h"
#include "shell/wx/WxTextProgressCtrl.h"
#include "workspace/PelmiraGUIDoc.h"

#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/core/TempFile.h"

#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// A profiler's raw file of many one-minute profiles, big enough for a run of many steps.
Bytes LongRawFile(int profiles)
{
    ConfigSetup setup = SetupForKind(Kind::Profiler, 60, 3600);
    setup.headBeams = 3;
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 20;
    DataFileBuilder b(setup);
    for (int m = 0; m < profiles; ++m) {
        ProfileFields f;
        f.id = 0x20;
        f.clock = AddSeconds(MakeTime(2024, 5, 6, 10, 0, 0), m * 60);
        f.beams = 3;
        f.cells = 20;
        f.velocity.assign(60, static_cast<int16_t>(m % 200));
        f.amplitude.assign(60, 120);
        b.Add(BuildProfile(f));
    }
    return b.Data();
}

// A window that repaints itself from a timer and counts its paints; each tick also records
// what the progress pane shows.
class TickingWindow : public wxFrame {
public:
    explicit TickingWindow(std::function<void()> onTick)
        : wxFrame(nullptr, wxID_ANY, "ticking", wxPoint(900, 600), wxSize(120, 80)), m_onTick(std::move(onTick)),
          m_timer(this)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            ++paints;
        });
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            m_onTick();
            Refresh();
        });
        Show();
    }
    void StartTicking() { m_timer.Start(2); }
    void StopTicking() { m_timer.Stop(); }
    int paints = 0;

private:
    std::function<void()> m_onTick;
    wxTimer m_timer;
};

class ProgressGuiTest : public ShellGuiTest {
protected:
    ProgressGuiTest() : m_folder(UniqueTempPath(".dir")) { fs::create_directories(m_folder / "out"); }
    ~ProgressGuiTest() override
    {
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // The workspace's raw file: a long one.
    void UseLongRawFile(CPelmiraGUIDoc& doc)
    {
        const Bytes raw = LongRawFile(20000);
        const fs::path path = m_folder / "long.zmp";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(raw.data()),
                                                    static_cast<std::streamsize>(raw.size()));
        doc.m_strDataFilePath = doc.m_strRawFilePath = path.string();
        doc.m_strProcessedFilePath = (m_folder / "long.pzm").string();
        ASSERT_TRUE(doc.m_rawFileInfo.ReadHeader(raw.data(), raw.size()));
    }

    bool ExportRaw(CPelmiraGUIDoc& doc)
    {
        COleDateTime none;
        none.SetStatus(COleDateTime::invalid);
        return doc.ExportData(none, none, (m_folder / "out").string() + "/", 0, 0, 0, 0, ";",
                              EXPORT_HEADER | EXPORT_VELOCITY | EXPORT_AMPLITUDE, TRUE, FALSE) == TRUE;
    }

    // A left click on the Standard toolbar's tool, through the X server.
    void ClickTool(int id)
    {
        wxAuiToolBar* bar = Frame()->StandardBar();
        const wxRect rect = bar->GetToolRect(ToWxId(id));
        wxUIActionSimulator sim;
        sim.MouseMove(bar->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        sim.MouseClick();
    }

    fs::path m_folder;
};

TEST_F(ProgressGuiTest, ALongExportShowsItsProgressRepaintsAndIgnoresClicks)
{
    ASSERT_TRUE(Start());
    CPelmiraGUIDoc& doc = *theApp.m_pWorkspaceDoc;
    UseLongRawFile(doc);
    CMainFrame& frame = Frame()->Frame();
    // Every step lets the toolkit paint, whatever the machine's speed.
    uint64_t now = 0;
    frame.SetMillisecondClock([&now] { return now += CMainFrame::kPaintIntervalMs; });
    PumpEvents();
    ASSERT_EQ(frame.m_nViewMode, 0);

    std::set<int> positions;
    int ticksWithoutPane = 0;
    bool clicked = false;
    auto* ticking = new TickingWindow([&] {
        if (!frame.HasProgress())
            return; // the run's last paints come after its pane has gone
        CTextProgressWnd* bar = Frame()->ProgressWindow();
        if (!bar || !bar->IsShownOnScreen() || Frame()->GetStatusBar()->GetFieldsCount() != 5) {
            ++ticksWithoutPane;
            return;
        }
        const int pos = bar->Control().GetPos();
        if (pos < 100)
            positions.insert(pos);
        if (!clicked) {
            ClickTool(ID_MODE_HISTORY);
            clicked = true;
        }
    });
    PumpEvents();
    const int paintsBefore = ticking->paints;
    ticking->StartTicking();
    EXPECT_TRUE(ExportRaw(doc));
    ticking->StopTicking();
    const int paintsDuring = ticking->paints - paintsBefore;
    for (int i = 0; i < 20; ++i) {
        PumpEvents();
        wxMilliSleep(5);
    }

    EXPECT_TRUE(m_notices.texts.empty()) << m_notices.texts.front();
    EXPECT_TRUE(fs::exists(m_folder / "out" / "long.v1"));
    EXPECT_GE(positions.size(), 2u);
    EXPECT_EQ(ticksWithoutPane, 0);
    EXPECT_GT(paintsDuring, 0);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(frame.m_nViewMode, 0) << "the click during the run started the command";
    EXPECT_EQ(Frame()->ProgressWindow(), nullptr);
    EXPECT_TRUE(Frame()->IsEnabled());

    // The same click after the run does start it: the test's click reaches the tool.
    ClickTool(ID_MODE_HISTORY);
    for (int i = 0; i < 2000 && frame.m_nViewMode != 2; ++i) {
        PumpEvents();
        wxMilliSleep(5);
    }
    EXPECT_EQ(frame.m_nViewMode, 2);
    ticking->Destroy();
    PumpEvents();
}

} // namespace
