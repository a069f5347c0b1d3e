// The command bars on wxWidgets: menus from the command tables, toolbars filled from a
// toolbar's items (the main frame's with pictures, a data window's with texts), the buttons that
// show a menu, and the customise sheet's window over commandbars::CCustomizeSheet.
#pragma once

#include "shell/CommandBars.h"

#include <wx/bitmap.h>
#include <wx/dialog.h>

#include <functional>
#include <span>
#include <string>

class CChildFrameWx;
class wxAuiManager;
class wxAuiToolBar;
class wxButton;
class wxChoice;
class wxListBox;
class wxListCtrl;
class wxMenu;
class wxNotebook;

// A menu from its table; ITEM_SUBMENU_BEGIN .. ITEM_SUBMENU_END nest. The items of the ids omit
// accepts are left out, and with them a separator that would follow another. The recent-file
// list gets its submenu only where recentMenu asks for it.
wxMenu* BuildMenu(std::span<const MenuItemDef> items, size_t& at, wxMenu** recentMenu,
                  const std::function<bool(int)>& omit = {});

// The commands whose buttons show a pressed state.
bool IsCheckCommand(int id);

enum ToolbarLook {
    LOOK_PICTURES, // the desktop's icon of the command, its text for a command without one
    LOOK_TEXTS,    // the text of the command (a data window's toolbars)
};

// The picture a button or a list row shows for a toolbar item.
wxBitmap ItemBitmap(const commandbars::BarItem& item, ToolbarLook look, const wxString& text);

// The text of a command on a toolbar: the text its update rule or its menu item gives.
using CommandLabel = std::function<std::string(int id)>;

// Gives the toolbar the items' buttons (the old ones go), and lets its menu buttons show their
// menus. items is asked again on each click of a menu button.
void FillToolBar(wxAuiToolBar& bar, const commandbars::BarItems& items, ToolbarLook look, const CommandLabel& label);
void BindMenuButtons(wxAuiToolBar& bar, const std::function<const commandbars::BarItems*()>& items,
                     const CommandLabel& label);
// The window id of the menu button of the toolbar's item at index.
int MenuButtonId(size_t index);
// The menu of a menu button.
wxMenu* MenuOfItem(const commandbars::BarItem& item, const CommandLabel& label);
// After a toolbar's buttons changed: its pane takes the new size.
void RefitToolbarPane(wxAuiManager& manager, wxAuiToolBar& bar);

// The customise sheet: its one page "Commands" with the categories, their commands with
// their pictures, the chosen toolbar's buttons and the edits. A command dragged from the
// commands onto the toolbar's list goes there; a button dragged back onto the commands leaves
// the toolbar. Every edit shows on the toolbar at once.
class CCustomizeSheetWx : public wxDialog {
public:
    CCustomizeSheetWx(wxWindow* parent, commandbars::CCustomizeSheet& model, ToolbarLook look);
    ~CCustomizeSheetWx() override;

    commandbars::CCustomizeSheet& Model() { return m_model; }
    wxListBox* CategoryList() const { return m_categories; }
    wxListCtrl* CommandList() const { return m_commands; }
    wxChoice* ToolbarChoice() const { return m_bars; }
    wxListCtrl* ButtonList() const { return m_rows; }
    wxButton* Button(int id) const;
    // What a drop on the lists does, at a point of the list's window.
    bool DropOnButtons(const wxString& payload, const wxPoint& at);
    bool DropOnCommands(const wxString& payload);
    // The payloads a drag from the lists carries.
    wxString CommandPayload(int command) const;
    wxString RowPayload(int row) const;

    // The buttons' ids beside wxID_CLOSE.
    enum {
        ID_ADD = wxID_HIGHEST + 100,
        ID_REMOVE,
        ID_MOVE_UP,
        ID_MOVE_DOWN,
        ID_ADD_SEPARATOR,
        ID_RESET,
    };

private:
    void AddCommandsPage(wxNotebook* book);
    void BindLists();
    void ShowCategories();
    void ShowCommands();
    void ShowRows();
    void ShowList(wxListCtrl& list, const std::vector<commandbars::BarItem>& items, const std::vector<wxString>& texts,
                  int chosen);
    void ShowStates();
    void OnButton(int id);
    void BeginDrag(const wxString& payload);

    commandbars::CCustomizeSheet& m_model;
    ToolbarLook m_look;
    wxListBox* m_categories = nullptr;
    wxListCtrl* m_commands = nullptr;
    wxChoice* m_bars = nullptr;
    wxListCtrl* m_rows = nullptr;
    bool m_showing = false;
};

// A data window's toolbar i with its first buttons.
void FillDataToolBar(wxAuiToolBar& bar, size_t i);
// 35001 in a data window: the customise sheet over the window's toolbars that its document
// shows, filled as the main frame's is. The toolbars keep their buttons while the window is open.
void CustomizeDataWindow(CChildFrameWx& frame);
