#include "shell/DataFrameCommands.h"

#include "charts/PEView.h"
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "shell/AppCommands.h"
#include "shell/DataLoading.h"
#include "shell/PelmiraGUIApp.h"
#include "shell/ProcSettingsPsh.h"
#include "workspace/SettingsDocument.h"

#include <algorithm>

namespace childframe {

namespace {

using Table = CCommandTable;

struct NavigationCommand {
    int id;
    int64_t code;
};
constexpr NavigationCommand kNavigation[] = {
    {ID_DATA_FIRST, NAV_FIRST},
    {ID_DATA_PREVIOUS, NAV_PREVIOUS},
    {ID_DATA_NEXT, NAV_NEXT},
    {ID_DATA_LAST, NAV_LAST},
};

struct PlaybackCommand {
    int id;
    int state; // the play state that checks it
    void (CChildFrame::*run)();
};
constexpr PlaybackCommand kPlayback[] = {
    {ID_DATA_PLAY, PLAY_RUNNING, &CChildFrame::Play},
    {ID_DATA_PAUSE, PLAY_PAUSED, &CChildFrame::Pause},
    {ID_DATA_STOP, PLAY_STOPPED, &CChildFrame::Stop},
};

// The navigation works in frames whose main view is a contour or wave-header view.
bool IsNavigable(IChildFrameContent& content)
{
    const DocClass c = DocClassOf(content.ActiveDocument());
    return content.MainView() && (c == DOC_PROFILE || c == DOC_RAW_WAVE || c == DOC_PROCESSED_WAVE);
}

void AddFrameCommands(Table& t, CChildFrame& rules, IChildFrameContent& content)
{
    for (const NavigationCommand& c : kNavigation)
        t.Add(c.id, [&rules, code = c.code] { rules.NavigateTo(code); },
              [&content] { return Table::EnabledIf(IsNavigable(content)); });
    for (const PlaybackCommand& c : kPlayback)
        t.Add(c.id, [&rules, run = c.run] { (rules.*run)(); },
              [&rules, &content, state = c.state] { return Table::Checked(IsNavigable(content), rules.GetPlayState() == state); });
    for (const int mode : {static_cast<int>(CPEView::SELECT_PROFILE), static_cast<int>(CPEView::SELECT_TIMESERIES)})
        t.Add(mode == CPEView::SELECT_PROFILE ? ID_DATA_SELECT_PROFILE : ID_DATA_SELECT_TIMESERIES,
              [&rules, mode] { rules.ToggleSelectMode(mode); },
              [&rules, &content, mode] { return Table::Checked(IsNavigable(content), rules.GetSelectMode() == mode); });
    // Clearing is there while the main view's graph has marks of its kind.
    t.Add(ID_DATA_CLEAR_PROFILE_GRAPHS, [&rules] { rules.ClearProfileGraphs(); }, [&content] {
        CPEGraph* g = content.MainView() ? content.MainView()->GetGraph() : nullptr;
        return Table::EnabledIf(g && g->m_timeMarks.GetCount() > 0);
    });
    t.Add(ID_DATA_CLEAR_TIMESERIES_GRAPHS, [&rules] { rules.ClearTimeseriesGraphs(); }, [&content] {
        CPEGraph* g = content.MainView() ? content.MainView()->GetGraph() : nullptr;
        return Table::EnabledIf(g && g->m_cellMarks.GetCount() > 0);
    });
    t.Add(ID_DATA_SHOW_RAW_PINGS, [&rules] { rules.ShowRawPings(); },
          [&rules, &content] { return Table::Checked(!content.IsAveragedFileSet(), rules.GetShowRawPings()); });
}

// The document's commands: run for a document with settings, answered for any document;
// without one they go on to the main frame.
void AddDocumentCommands(Table& t, IChildFrameContent& content, IDataFrameCommandHost& host, CPelmiraGUIApp& app,
                         DocClass docClass)
{
    const bool profile = docClass == DOC_PROFILE;
    const auto settingsOf = [&content] { return dynamic_cast<ISettingsDocument*>(content.ActiveDocument()); };
    const auto forDocument = [&content](auto rule) {
        return [&content, rule]() -> std::optional<CommandUpdate> {
            if (!content.ActiveDocument())
                return std::nullopt;
            return rule();
        };
    };
    const auto noRule = []() -> std::optional<CommandUpdate> { return std::nullopt; };

    // "&Settings..." follows the main frame's rule (not for an averaged file set). A profile
    // document shows the sheet as it is; a wave document binds it first.
    t.Add(ID_PROCESSING_SETTINGS, [&app, &host, settingsOf, profile] {
        ISettingsDocument* settings = settingsOf();
        if (!settings)
            return false;
        CProcSettingsPsh* sheet = app.Services().ProcessingSheet().Get();
        if (!profile && sheet)
            sheet->SetDocument(settings, kProcessingPageMask);
        if (sheet)
            host.ShowSettingsSheet(*sheet);
        return true;
    }, noRule);
    for (int id : {ID_PROCESSING_START, ID_PROCESSING_PREVIEW}) {
        t.Add(id, [&app, settingsOf] {
            if (!settingsOf())
                return false;
            StartProcessing(app);
            return true;
        }, forDocument([&content, id] {
            return Table::EnabledIf(id == ID_PROCESSING_PREVIEW || !content.IsAveragedFileSet());
        }));
    }
    t.Add(ID_VIEW_SETTINGS, [&app, &host, settingsOf, profile] {
        ISettingsDocument* settings = settingsOf();
        if (!settings)
            return false;
        CProcSettingsPsh* sheet = app.Services().ViewSheet().Get();
        if (sheet) {
            sheet->SetDocument(settings, profile ? kProfileViewPageMask : kWaveViewPageMask);
            host.ShowSettingsSheet(*sheet);
        }
        return true;
    }, forDocument(Table::Enabled));
    // A second window of the same document.
    t.Add(ID_WINDOW_NEW, [&host, settingsOf] {
        if (!settingsOf())
            return false;
        host.OpenNewWindow();
        return true;
    }, forDocument(Table::Enabled));
    // The gaps of a profile's or wave's series; its check is the profile's.
    t.Add(ID_VIEW_SHOW_DATA_GAPS, [&content, &host, settingsOf] {
        if (!settingsOf())
            return false;
        CMyDocument* doc = content.ActiveDocument();
        if (auto* p = dynamic_cast<CContTSDoc*>(doc))
            host.RunBusy([p] { p->OnViewShowDataGaps(); });
        else if (auto* w = dynamic_cast<CBurstTSDoc*>(doc))
            host.RunBusy([w] { w->OnViewShowDataGaps(); });
        return true;
    }, forDocument([&content] {
        auto* p = dynamic_cast<CContTSDoc*>(content.ActiveDocument());
        return p ? Table::Checked(true, p->IsShowDataGapsChecked()) : Table::Disabled();
    }));
    // The customise sheet of the window's own toolbars; its rule is the main frame's.
    t.Add(ID_CUSTOMIZE, [&host] { host.CustomizeWindow(); }, noRule);
}

// The pane views' commands: the pane of the range runs them; they are there while it is.
void AddPaneCommands(Table& t, IChildFrameContent& content)
{
    int first = PaneCommandRanges().front().firstId;
    int last = first;
    for (const PaneRange& r : PaneCommandRanges()) {
        first = std::min(first, r.firstId);
        last = std::max(last, r.lastId);
    }
    for (int id = first; id <= last; ++id) {
        const int pane = PaneForCommand(id);
        if (pane < 0)
            continue;
        t.Add(id, nullptr, [&content, pane] {
            return Table::EnabledIf(content.Pane(static_cast<PaneView>(pane)) != nullptr);
        });
    }
}

} // namespace

CCommandTable DataFrameCommands(CChildFrame& rules, IChildFrameContent& content, IDataFrameCommandHost& host,
                                CPelmiraGUIApp& app, DocClass docClass)
{
    CCommandTable table;
    AddFrameCommands(table, rules, content);
    AddDocumentCommands(table, content, host, app, docClass);
    AddPaneCommands(table, content);
    return table;
}

namespace {

// Zoom Out and printing act on the chart view the user works in: the pane with the focus, else
// the main view.
bool GoesToActiveView(int id)
{
    return id == ID_VIEW_ZOOM_OUT || id == ID_FILE_PRINT || id == ID_FILE_PRINT_DIRECT || id == ID_FILE_PRINT_PREVIEW;
}

} // namespace

bool RouteCommand(IChildFrameContent& content, const CCommandTable& table, int id)
{
    if (const int pane = PaneForCommand(id); pane >= 0)
        if (CPEView* v = content.Pane(static_cast<PaneView>(pane)); v && v->Commands().Run(id))
            return true;
    if (CPEView* pane = GoesToActiveView(id) ? content.ActivePane() : nullptr)
        return pane->Commands().Run(id);
    if (CPEView* main = content.MainView(); main && main->Commands().Run(id))
        return true;
    return table.Run(id);
}

std::optional<CommandUpdate> RouteUpdate(IChildFrameContent& content, const CCommandTable& table, int id)
{
    if (const int pane = PaneForCommand(id); pane >= 0)
        if (CPEView* v = content.Pane(static_cast<PaneView>(pane)))
            if (std::optional<CommandUpdate> u = v->Commands().Find(id))
                return u;
    // Zoom Out and printing follow the view they would go to: the active pane's, else the main
    // view's.
    if (CPEView* pane = GoesToActiveView(id) ? content.ActivePane() : nullptr)
        return pane->Commands().Find(id);
    if (CPEView* main = content.MainView())
        if (std::optional<CommandUpdate> u = main->Commands().Find(id))
            return u;
    return table.Find(id);
}

} // namespace childframe
