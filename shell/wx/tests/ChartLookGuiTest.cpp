// The program's charts take the desktop's GUI font face and window colour; views made without a
// look (as the off-screen renders of the tests are) keep the fixed test look.
#include "shell/wx/tests/ShellGuiFixture.h"

#include "shell/wx/tests/DataFileFixtures.h"

#include "platform/chart/ChartProps.h"
#include "shell/ChildFrame.h"
#include "charts/wx/ChartViewHost.h"
#include "testsupport/DataFileBuilder.h"
#include "charts/wx/DesktopChartLook.h"
#include "charts/documents/tests/DocFixtures.h"
#include "charts/PEView.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxWorkspace.h"

#include <dlfcn.h>
#include <glib-object.h>
#include <wx/settings.h>

#include <fstream>
#include <set>

using namespace chartprop;
using namespace childframe;

namespace {

constexpr const char* kTestFace = "DejaVu Sans";
constexpr int kTestColour = static_cast<int>(0xFFFFFFFFu);

// A desktop font of a face no test look has, set for the test and put back after it. The
// toolkit's settings object is looked up in the toolkit the program loaded (the tests build
// without its headers).
class DesktopFont {
public:
    explicit DesktopFont(const char* fontName)
    {
        using SettingsFn = GObject* (*)();
        if (auto fn = reinterpret_cast<SettingsFn>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"))) m_settings = fn();
        if (!m_settings) return;
        gchar* before = nullptr;
        g_object_get(m_settings, "gtk-font-name", &before, nullptr);
        m_before = before ? before : "";
        g_free(before);
        g_object_set(m_settings, "gtk-font-name", fontName, nullptr);
    }
    ~DesktopFont()
    {
        if (m_settings) g_object_set(m_settings, "gtk-font-name", m_before.c_str(), nullptr);
    }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;

private:
    GObject* m_settings = nullptr;
    std::string m_before;
};

// The desktop's values as the toolkit reports them, in the chart's terms.
std::string DesktopFace()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFaceName().utf8_string();
}

int DesktopWindowColour()
{
    const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    return static_cast<int>(0xFF000000u | static_cast<uint32_t>(c.Blue()) << 16 |
                            static_cast<uint32_t>(c.Green()) << 8 | c.Red());
}

std::string Text(HCHART h, int prop)
{
    char buf[256] = {};
    ChartGetText(h, prop, buf, sizeof buf);
    return buf;
}

// The face of the titles, the subtitle and the labels, and the plot's colour, of a chart.
struct Look {
    std::string title, subtitle, label;
    int plot = 0;
};
Look LookOf(HCHART h)
{
    return {Text(h, kFaceMain), Text(h, kFaceSub), Text(h, kFaceLabel), ChartGetInt(h, kPlotColour)};
}

// A view of one plain graph.
class OneGraphView final : public CPEView {
public:
    explicit OneGraphView(const IChartLook* look) : CPEView(nullptr, look)
    {
        if (CPEGraph* g = AddGraph([] { return std::make_unique<CPEGraph>(); })) g->InitChart();
    }
};

class ChartLookGuiTest : public ShellGuiTest {};

TEST_F(ChartLookGuiTest, TheProgramsChartsTakeTheDesktopFontAndFaceColour)
{
    const DesktopFont font("Brisel Desk Sans 12");
    ASSERT_EQ(DesktopFace(), "Brisel Desk Sans");
    ASSERT_TRUE(Start());
    const datafiles::DataFolder folder;
    const std::string path = folder.Write("LOOK.skq", datafiles::WaveAndProfileFile(2));
    theApp.m_fileFirstTime = doctest::CAt(0);
    theApp.m_fileLastTime = doctest::CAt(2 * 3600);
    ASSERT_TRUE(theApp.LoadDataFile(path));
    PumpEvents();

    const Look desktop{DesktopFace(), DesktopFace(), DesktopFace(), DesktopWindowColour()};
    std::set<int> classes;
    int graphs = 0, plainPlots = 0;
    for (wxDocument* d : m_shell->DocManager().GetDocumentsVector()) {
        auto* doc = dynamic_cast<CDataWxDoc*>(d);
        auto* view = doc ? dynamic_cast<CDataWxView*>(doc->GetFirstView()) : nullptr;
        CChildFrameWx* frame = view ? view->Frame() : nullptr;
        if (!frame) continue;
        classes.insert(DocClassOf(doc->Data()));
        frame->ActiveDocument()->UpdateAllViews(1);
        PumpEvents();
        std::vector<CPEView*> views{frame->MainView()};
        for (int p = 0; p < 3; ++p)
            if (frame->PaneHost(p)) views.push_back(&frame->PaneHost(p)->GetView());
        for (CPEView* v : views)
            for (CPEGraph* g : v->m_graphs) {
                SCOPED_TRACE(std::string(doc->Data()->GetRuntimeClassName()) + " " + g->GetRuntimeClassName());
                const Look look = LookOf(g->m_hChart);
                EXPECT_EQ(look.title, desktop.title);
                EXPECT_EQ(look.subtitle, desktop.subtitle);
                EXPECT_EQ(look.label, desktop.label);
                // A plot of one colour has the desktop's; the others are drawn in their gradient.
                if (ChartGetInt(g->m_hChart, kGradientOn) != 1) {
                    EXPECT_EQ(static_cast<uint32_t>(look.plot), static_cast<uint32_t>(desktop.plot));
                    ++plainPlots;
                }
                // Every text the chart draws is in that face.
                RecordingCanvas canvas(640, 400);
                ChartRenderTo(g->m_hChart, canvas, 1.0);
                int texts = 0;
                for (const RecordingCanvas::Call& c : canvas.Calls())
                    if (c.op == RecordingCanvas::Op::Text) {
                        ++texts;
                        EXPECT_EQ(c.font.face, desktop.label) << c.text;
                    }
                EXPECT_GT(texts, 0);
                ++graphs;
            }
    }
    EXPECT_EQ(classes, (std::set<int>{DOC_PROFILE, DOC_RAW_WAVE}));
    // The contour, both profile panes, the wave header series and the three wave panes.
    EXPECT_EQ(graphs, 7);
    EXPECT_EQ(plainPlots, 2);  // the profile contour and the directional spectrum

    // Views made without a look, or with the default one, keep the fixed test look whatever the
    // desktop has.
    for (const IChartLook* look : {static_cast<const IChartLook*>(nullptr), &DefaultChartLook()}) {
        OneGraphView v(look);
        ASSERT_NE(v.GetGraph(), nullptr);
        const Look got = LookOf(v.GetGraph()->m_hChart);
        EXPECT_EQ(got.title, kTestFace);
        EXPECT_EQ(got.subtitle, kTestFace);
        EXPECT_EQ(got.label, kTestFace);
        EXPECT_EQ(got.plot, kTestColour);
    }

    ForgetModifications(m_shell->DocManager());
    theApp.CloseDataDocuments();
    PumpEvents();
}

}  // namespace
