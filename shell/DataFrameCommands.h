// A data window's command table: navigation, playback, the selection modes, the marks and raw
// pings (the frame's rules, CChildFrame), the document's own commands (the settings sheets,
// processing, data gaps, another window) and the pane views' ranges, with their update rules.
// It is a CCommandTable as the main frame's is: a command the window's views and its table do
// not take goes on to the main frame's table.
#pragma once

#include "shell/ChildFrame.h"
#include "platform/CommandTable.h"

#include <functional>
#include <optional>

class CPelmiraGUIApp;
class CProcSettingsPsh;

namespace childframe {

// What only the data window's toolkit side does for its commands.
class IDataFrameCommandHost {
public:
    virtual ~IDataFrameCommandHost() = default;
    // The customise sheet of the window's toolbars.
    virtual void CustomizeWindow() = 0;
    // Shows a settings sheet's window (bound to the document beforehand).
    virtual void ShowSettingsSheet(CProcSettingsPsh& sheet) = 0;
    // A second window of the window's document, whose views then read the document.
    virtual void OpenNewWindow() = 0;
    // Runs work under the busy cursor.
    virtual void RunBusy(const std::function<void()>& work) = 0;
};

// The commands of a data window showing documents of the class; the table keeps references to
// the frame's rules, its content, its host and the application.
CCommandTable DataFrameCommands(CChildFrame& rules, IChildFrameContent& content, IDataFrameCommandHost& host,
                                CPelmiraGUIApp& app, DocClass docClass);

// A command in a data window, offered to the views' command tables: first the table of the pane
// view its range belongs to, Zoom Out and printing to the pane with the focus, the main view's;
// then the window's table. False: the main frame's turn.
bool RouteCommand(IChildFrameContent& content, const CCommandTable& table, int id);
// The update of a command in the same order; none: the main frame's rule.
std::optional<CommandUpdate> RouteUpdate(IChildFrameContent& content, const CCommandTable& table, int id);

} // namespace childframe
