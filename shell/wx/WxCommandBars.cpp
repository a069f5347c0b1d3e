/*
 * Turns lists of bar items into toolbar tools, menus and pictures, and runs the sheet in which the
 * user edits those lists. A command keeps its own id in the toolbar, while a menu button gets an
 * id made from its position, from which the press handler finds the item again in the current
 * list. The sheet's window holds no list itself: an action goes to the CCustomizeSheet model, and
 * the rows and button states are then drawn anew from it. A data window keeps its edited lists in
 * client data on the frame, and a callback given to the model refills the real toolbar from them.
 */
#include "shell/wx/WxCommandBars.h"

#include "shell/ChildFrame.h"
#include "shell/wx/DataFrameLayout.h"
#include "shell/wx/WxDataDocuments.h"
#include "shell/wx/WxMainFrame.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/clntdata.h>
#include <wx/dcmemory.h>
#include <wx/dnd.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

using namespace commandbars;

namespace {

// Shared by the art, the blanks and the image lists, whose pictures must all have one size.
constexpr int kIconSize = 16;
// The window ids of menu buttons: below the commands' ids and the toolkit's stock ids.
constexpr int kFirstMenuButtonId = 4000;
// Must hold no space, because ParsePayload splits the payload at spaces.
constexpr const char* kPayloadTag = "brisel-customize";

// A transparent picture of the text in the colour of button texts.
wxBitmap TextBitmap(const wxString& text)
{
    // Text can be measured only on a DC that has a bitmap, and the real size is not known yet, so
    // one pixel serves for measuring.
    wxBitmap canvas(1, 1);
    wxMemoryDC dc(canvas);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    // The question mark gives an empty text a real height and width.
    const wxSize extent = dc.GetTextExtent(text.empty() ? wxString("?") : text);
    dc.SelectObject(wxNullBitmap);
    // Two pixels of margin on each side, and never smaller than an icon: an extent of 30 by 13
    // gives 34 by 16.
    const wxSize size(std::max(extent.x + 4, kIconSize), std::max(extent.y, kIconSize));
    wxBitmap drawn(size.x, size.y, 24);
    dc.SelectObject(drawn);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(text, 2, (size.y - extent.y) / 2);
    // The bitmap must leave the DC before its pixels are read.
    dc.SelectObject(wxNullBitmap);
    // The darkness of each pixel becomes its opacity: the text shows on any background.
    wxImage image = drawn.ConvertToImage();
    image.InitAlpha();
    const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // The drawing is black on white, so green alone tells the brightness: 0 gives opacity
            // 255, 255 gives 0, and a smoothed edge of 200 gives 55. It is read before the next
            // line overwrites the pixel with the text colour.
            image.SetAlpha(x, y, static_cast<unsigned char>(255 - image.GetGreen(x, y)));
            image.SetRGB(x, y, ink.Red(), ink.Green(), ink.Blue());
        }
    return wxBitmap(image);
}

wxBitmap BlankBitmap(int width)
{
    wxImage clear(width, kIconSize);
    // New alpha starts opaque, hence the loop that clears it pixel by pixel.
    clear.InitAlpha();
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < width; ++x)
            clear.SetAlpha(x, y, 0);
    return wxBitmap(clear);
}

wxBitmap ArtBitmap(const char* icon)
{
    wxBitmap bmp = wxArtProvider::GetBitmap(icon, wxART_TOOLBAR, wxSize(kIconSize, kIconSize));
    return bmp.IsOk() ? bmp : wxBitmap();
}

// A list's picture of an item: its toolbar picture when it has an icon, else a blank of the size.
wxBitmap ListBitmap(const BarItem& item)
{
    if (item.kind == BAR_COMMAND)
        if (const char* icon = ToolIconName(item.id))
            if (wxBitmap bmp = ArtBitmap(icon); bmp.IsOk())
                return bmp;
    if (item.kind == BAR_BUILTIN_MENU || item.kind == BAR_NEW_MENU)
        if (wxBitmap bmp = wxArtProvider::GetBitmap(wxART_LIST_VIEW, wxART_MENU, wxSize(kIconSize, kIconSize));
            bmp.IsOk())
            return bmp;
    return BlankBitmap(kIconSize);
}

// Adds exactly one picture for each item, in order, because ShowList uses the row number as the
// picture's index. The caller takes over the new list.
wxImageList* ImagesOf(const std::vector<BarItem>& items)
{
    auto* images = new wxImageList(kIconSize, kIconSize, true, static_cast<int>(items.size()));
    for (const BarItem& item : items) {
        wxBitmap bmp = ListBitmap(item);
        // An art provider may answer with another size than asked, which an image list cannot
        // take.
        if (bmp.GetWidth() != kIconSize || bmp.GetHeight() != kIconSize)
            bmp = wxBitmap(bmp.ConvertToImage().Rescale(kIconSize, kIconSize, wxIMAGE_QUALITY_HIGH));
        images->Add(bmp);
    }
    return images;
}

std::string LabelOf(const BarItem& item, const CommandLabel& label)
{
    switch (item.kind) {
    case BAR_COMMAND:
        // With no label function the number itself is shown, so the item can still be told apart.
        return label ? label(item.id) : std::to_string(item.id);
    case BAR_BUILTIN_MENU:
        // A negative id turns into a huge size_t and fails the same test as one past the end.
        return static_cast<size_t>(item.id) < MenuBarDefs().size() ? DisplayText(MenuBarDefs()[item.id].title) : "";
    case BAR_NEW_MENU:
        return item.title;
    case BAR_SEPARATOR:
        return {};
    }
    return {};
}

// The sheet's payloads: the tag, the sheet, what is dragged and its index.
bool ParsePayload(const wxString& payload, const void* sheet, wxString& kind, long& index)
{
    // A payload reads like "brisel-customize 0x7f10 row 3"; the 0 turns off wxSplit's escape
    // character.
    const wxArrayString parts = wxSplit(payload, ' ', 0);
    // The address ties a drag to the sheet it began in: text from another program or another sheet
    // is refused.
    if (parts.size() != 4 || parts[0] != kPayloadTag || parts[1] != wxString::Format("%p", sheet))
        return false;
    kind = parts[2];
    return parts[3].ToLong(&index);
}

// The list that gets this target owns it, and the list is a child of the sheet, so the reference
// stays good for the target's life.
class ButtonsDropTarget final : public wxTextDropTarget {
public:
    explicit ButtonsDropTarget(CCustomizeSheetWx& sheet) : m_sheet(sheet) {}
    bool OnDropText(wxCoord x, wxCoord y, const wxString& text) override
    {
        // The point is relative to the list, as the hit test in DropOnButtons expects.
        return m_sheet.DropOnButtons(text, wxPoint(x, y));
    }

private:
    CCustomizeSheetWx& m_sheet;
};

class CommandsDropTarget final : public wxTextDropTarget {
public:
    explicit CommandsDropTarget(CCustomizeSheetWx& sheet) : m_sheet(sheet) {}
    bool OnDropText(wxCoord, wxCoord, const wxString& text) override { return m_sheet.DropOnCommands(text); }

private:
    CCustomizeSheetWx& m_sheet;
};

void PopupItemMenu(wxAuiToolBar& bar, int id, const std::function<const BarItems*()>& items, const CommandLabel& label)
{
    // The list is fetched at each press, so a menu follows the edits made since the toolbar was
    // bound.
    const BarItems* list = items ? items() : nullptr;
    const int index = id - kFirstMenuButtonId;
    // The id may come from a button whose item is gone; an index outside the current list opens
    // nothing.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->size())
        return;
    // PopupMenu does not take the menu over, and it returns once the menu has closed, so the menu
    // can be freed here.
    std::unique_ptr<wxMenu> menu(MenuOfItem((*list)[static_cast<size_t>(index)], label));
    if (!menu)
        return;
    const wxRect rect = bar.GetToolRect(id);
    bar.PopupMenu(menu.get(), rect.GetBottomLeft());
}

} // namespace

// Reads a flat list in which begin and end items bracket a submenu. All levels of the recursion
// share the position: for begin, A, end, B the inner call takes A and the end, and the outer one
// goes on with B. The caller owns the returned menu until it is attached elsewhere.
wxMenu* BuildMenu(std::span<const MenuItemDef> items, size_t& at, wxMenu** recentMenu,
                  const std::function<bool(int)>& omit)
{
    auto* menu = new wxMenu;
    while (at < items.size()) {
        // The position moves on before the item is handled, so a nested call starts at the first
        // child and not at the begin item again.
        const MenuItemDef& item = items[at++];
        // Items of id 0 are kept without asking the filter.
        if (item.id != 0 && omit && omit(item.id))
            continue;
        const size_t count = menu->GetMenuItemCount();
        // Leaving commands out can bring two separators together; the second is dropped.
        if (item.kind == ITEM_SEPARATOR && count > 0 && menu->FindItemByPosition(count - 1)->IsSeparator())
            continue;
        switch (item.kind) {
        case ITEM_NORMAL:
            menu->Append(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_CHECK:
            menu->AppendCheckItem(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_RADIO:
            menu->AppendRadioItem(ToWxId(item.id), wxString::FromUTF8(item.text));
            break;
        case ITEM_SEPARATOR:
            menu->AppendSeparator();
            break;
        case ITEM_SUBMENU_BEGIN: {
            wxMenu* sub = BuildMenu(items, at, recentMenu, omit);
            menu->AppendSubMenu(sub, wxString::FromUTF8(item.text));
            break;
        }
        case ITEM_SUBMENU_END:
            return menu;
        case ITEM_RECENT_FILES: {
            // A caller that passes no place for the recent files menu gets a menu without that
            // entry. Otherwise it receives a pointer to fill the submenu through, while the parent
            // menu owns it.
            if (!recentMenu)
                break;
            auto* sub = new wxMenu;
            menu->AppendSubMenu(sub, "Recent &Workspaces");
            *recentMenu = sub;
            break;
        }
        }
    }
    // Reached when the list runs out, as it does at the top level, which has no end item.
    return menu;
}

// Both toolbars and user-made menus ask here whether an item can show a tick. A new command that
// switches something must be added to the list, or it appears there as a plain button or entry.
bool IsCheckCommand(int id)
{
    static constexpr int kChecks[] = {ID_MODE_IMPORT,         ID_MODE_PROCESSING,        ID_MODE_HISTORY,
                                      ID_DATA_PLAY,           ID_DATA_PAUSE,             ID_DATA_STOP,
                                      ID_DATA_SELECT_PROFILE, ID_DATA_SELECT_TIMESERIES, ID_DATA_SHOW_RAW_PINGS,
                                      ID_VIEW_TOOLBAR_STANDARD, ID_VIEW_TOOLBAR_DATA,    ID_VIEW_STATUS_BAR,
                                      ID_WINDOW_SHOW_TABS,    ID_HELP_STARTUP_DIALOG};
    return std::find(std::begin(kChecks), std::end(kChecks), id) != std::end(kChecks);
}

// Falls from the best picture to the plainest: the icon in the pictures look, a blank in the texts
// look, else the text drawn as a picture. Menu buttons and commands without an icon thus remain
// readable.
wxBitmap ItemBitmap(const BarItem& item, ToolbarLook look, const wxString& text)
{
    if (look == LOOK_PICTURES && item.kind == BAR_COMMAND)
        if (const char* icon = ToolIconName(item.id))
            if (wxBitmap bmp = ArtBitmap(icon); bmp.IsOk())
                return bmp;
    if (look == LOOK_TEXTS && item.kind == BAR_COMMAND)
        return BlankBitmap(1); // the toolbar shows the text beside it
    return TextBitmap(text);
}

// PopupItemMenu undoes this sum, so both must use the same base. The index counts separators too:
// in command, separator, menu, the menu button gets 4002.
int MenuButtonId(size_t index) { return kFirstMenuButtonId + static_cast<int>(index); }

void FillToolBar(wxAuiToolBar& bar, const BarItems& items, ToolbarLook look, const CommandLabel& label)
{
    // The toolbar is rebuilt from nothing, since the ids of menu buttons depend on positions that
    // an edit may have shifted.
    bar.ClearTools();
    for (size_t i = 0; i < items.size(); ++i) {
        const BarItem& item = items[i];
        const wxString text = wxString::FromUTF8(LabelOf(item, label));
        switch (item.kind) {
        case BAR_SEPARATOR:
            bar.AddSeparator();
            break;
        case BAR_COMMAND: {
            // A data window's buttons are all switches of what its charts show.
            const wxItemKind kind = look == LOOK_TEXTS || IsCheckCommand(item.id) ? wxITEM_CHECK : wxITEM_NORMAL;
            // A button that shows its text needs no tip repeating it.
            bar.AddTool(ToWxId(item.id), look == LOOK_TEXTS ? text : wxString(), ItemBitmap(item, look, text),
                        look == LOOK_TEXTS ? wxString() : text, kind);
            break;
        }
        case BAR_BUILTIN_MENU:
        case BAR_NEW_MENU: {
            const int id = MenuButtonId(i);
            bar.AddTool(id, look == LOOK_TEXTS ? text : wxString(),
                        look == LOOK_TEXTS ? BlankBitmap(1) : TextBitmap(text), text, wxITEM_NORMAL);
            bar.SetToolDropDown(id, true);
            break;
        }
        }
    }
    // Tools just added have no layout until the toolbar is realized.
    bar.Realize();
}

// Needed once for a toolbar, however often it is filled later, because the handlers look the items
// up at each press. They hold the toolbar by reference and copies of the two functions, so
// whatever those functions refer to must outlive the toolbar.
void BindMenuButtons(wxAuiToolBar& bar, const std::function<const BarItems*()>& items, const CommandLabel& label)
{
    auto show = [&bar, items, label](int id) {
        // Keeps the button looking pressed while its menu is open; the popup returns only when the
        // menu closes.
        bar.SetToolSticky(id, true);
        PopupItemMenu(bar, id, items, label);
        bar.SetToolSticky(id, false);
    };
    // The toolbar asks every button press whether it opens a drop-down: only the arrow of a
    // menu button does; the press of any other goes on to be a click.
    bar.Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [show](wxAuiToolBarEvent& e) {
        // The upper bound is exclusive here, whereas the range of the Bind below includes its last
        // id, hence the kMaxItems - 1 there.
        if (e.IsDropDownClicked() && e.GetId() >= MenuButtonId(0) && e.GetId() < MenuButtonId(kMaxItems))
            show(e.GetId());
        else
            e.Skip();
    });
    // A click on the menu button itself shows the menu too.
    bar.Bind(wxEVT_TOOL, [show](wxCommandEvent& e) { show(e.GetId()); }, MenuButtonId(0),
             MenuButtonId(kMaxItems - 1));
}

// Gives a new menu that the caller must free, or null when the item is no menu or names a built-in
// menu that does not exist.
wxMenu* MenuOfItem(const BarItem& item, const CommandLabel& label)
{
    if (item.kind == BAR_BUILTIN_MENU) {
        if (item.id < 0 || static_cast<size_t>(item.id) >= MenuBarDefs().size())
            return nullptr;
        size_t at = 0;
        // The null leaves out the recent files submenu, which nobody would fill in this
        // short-lived menu.
        return BuildMenu(MenuBarDefs()[static_cast<size_t>(item.id)].items, at, nullptr);
    }
    if (item.kind != BAR_NEW_MENU)
        return nullptr;
    auto* menu = new wxMenu;
    for (int id : item.commands) {
        // An id of 0 stands for a separator, and one before the first entry is dropped: 0, 5, 0, 7
        // gives 5, a separator and 7.
        if (id == 0) {
            if (menu->GetMenuItemCount() > 0)
                menu->AppendSeparator();
            continue;
        }
        const wxString text = wxString::FromUTF8(label ? label(id) : std::to_string(id));
        if (IsCheckCommand(id))
            menu->AppendCheckItem(ToWxId(id), text);
        else
            menu->Append(ToWxId(id), text);
    }
    // A disabled line lets the button of an empty menu still show something when pressed.
    if (menu->GetMenuItemCount() == 0)
        menu->Append(wxID_ANY, "(empty)")->Enable(false);
    return menu;
}

void RefitToolbarPane(wxAuiManager& manager, wxAuiToolBar& bar)
{
    wxAuiPaneInfo& pane = manager.GetPane(&bar);
    // A toolbar the manager does not know yields a pane that is not OK, and there is nothing to
    // fit.
    if (!pane.IsOk())
        return;
    // The order matters: the cached size is dropped first, then the pane gets the new one, and the
    // update lays the docks out with it. The minimum is cleared so that the old width does not
    // hold a shortened toolbar open.
    bar.InvalidateBestSize();
    pane.BestSize(bar.GetBestSize());
    pane.MinSize(-1, -1);
    manager.Update();
}

// ---- The customise sheet's window ---------------------------------------------------------------

CCustomizeSheetWx::CCustomizeSheetWx(wxWindow* parent, CCustomizeSheet& model, ToolbarLook look)
    : wxDialog(parent, wxID_ANY, CCustomizeSheet::kCaption, wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_model(model), m_look(look)
{
    // The page comes first, because binding and filling the lists use the controls it creates.
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* book = new wxNotebook(this, wxID_ANY);
    AddCommandsPage(book);
    top->Add(book, 1, wxALL | wxEXPAND, 8);
    auto* close = new wxButton(this, wxID_CLOSE, "Close");
    close->SetDefault();
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CLOSE); });
    // Makes Escape and the title bar's close button act like Close.
    SetEscapeId(wxID_CLOSE);
    top->Add(close, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizerAndFit(top);

    BindLists();
    ShowCategories();
    ShowCommands();
    m_bars->SetSelection(m_model.GetBar());
    ShowRows();
    ShowStates();
    // The fitted size becomes the smallest, so the user can only enlarge the sheet.
    SetMinSize(GetSize());
}

CCustomizeSheetWx::~CCustomizeSheetWx() = default;

// The commands page: the categories, their commands and the toolbar's buttons side by side,
// the buttons that change the toolbar beside them.
void CCustomizeSheetWx::AddCommandsPage(wxNotebook* book)
{
    auto* page = new wxPanel(book);
    book->AddPage(page, CCustomizeSheet::kCommandsPage, true);

    // A list of one column without a header, its pictures on the left.
    auto newList = [page](int height) {
        auto* list = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxSize(230, height),
                                    wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
        list->InsertColumn(0, wxString(), wxLIST_FORMAT_LEFT, 210);
        return list;
    };
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    // A column: what heads it, then the list.
    auto addColumn = [&](wxSizer* head, wxWindow* list, int proportion) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        column->Add(head, 0, wxEXPAND | wxBOTTOM, 4);
        column->Add(list, 1, wxEXPAND);
        columns->Add(column, proportion, wxEXPAND | wxRIGHT, 8);
    };
    auto label = [page](const char* text) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxStaticText(page, wxID_ANY, text), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        return row;
    };
    m_categories = new wxListBox(page, wxID_ANY, wxDefaultPosition, wxSize(150, 260));
    addColumn(label("Categories:"), m_categories, 0);
    m_commands = newList(260);
    addColumn(label("Commands:"), m_commands, 1);
    wxBoxSizer* barRow = label("&Toolbar:");
    m_bars = new wxChoice(page, wxID_ANY);
    // The titles keep the model's order, since the position in this choice is passed to SelectBar
    // as it is.
    for (const std::string& title : m_model.BarTitles())
        m_bars->Append(wxString::FromUTF8(title));
    barRow->Add(m_bars, 1);
    m_rows = newList(230);
    addColumn(barRow, m_rows, 1);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // Stands beside the columns' headings, so that the buttons begin near the top of the lists.
    buttons->AddSpacer(22);
    const std::pair<int, const char*> kButtons[] = {{ID_ADD, "&Add"},         {ID_REMOVE, "&Remove"},
                                                    {ID_MOVE_UP, "Move &Up"},  {ID_MOVE_DOWN, "Move &Down"},
                                                    {ID_ADD_SEPARATOR, "Add &Separator"}, {ID_RESET, "R&eset"}};
    for (const auto& [id, text] : kButtons) {
        auto* b = new wxButton(page, id, text);
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 4);
        // The id is copied into the handler, which runs long after this loop's array is gone.
        b->Bind(wxEVT_BUTTON, [this, id = id](wxCommandEvent&) { OnButton(id); });
    }
    columns->Add(buttons, 0);

    auto* pageSizer = new wxBoxSizer(wxVERTICAL);
    pageSizer->Add(columns, 1, wxALL | wxEXPAND, 8);
    pageSizer->Add(new wxStaticText(page, wxID_ANY,
                                    "Drag a command onto the toolbar's buttons, or choose Add. Drag a button back "
                                    "onto the commands to take it off."),
                   0, wxALL, 8);
    page->SetSizer(pageSizer);
}

// What the lists do when the user chooses in them, activates an item or drags one.
void CCustomizeSheetWx::BindLists()
{
    // A choice in a list the window fills itself is not the user's.
    auto chosen = [this](auto&& act) {
        // Wraps a handler so that it does nothing while m_showing is set. Without this, refilling
        // a list would send its own selection changes back to the model and overwrite what the
        // user chose.
        return [this, act](auto& e) {
            if (!m_showing)
                act(e);
        };
    };
    // Another category means other commands, so that list is filled again before the buttons are
    // updated.
    m_categories->Bind(wxEVT_LISTBOX, chosen([this](wxCommandEvent&) {
        m_model.SelectCategory(m_categories->GetSelection());
        ShowCommands();
        ShowStates();
    }));
    m_commands->Bind(wxEVT_LIST_ITEM_SELECTED, chosen([this](wxListEvent& e) {
        m_model.SelectCommand(static_cast<int>(e.GetIndex()));
        ShowStates();
    }));
    // A double click or Enter adds at once. The model is told of the command first, because Add
    // works on the model's own selection.
    m_commands->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) {
        m_model.SelectCommand(static_cast<int>(e.GetIndex()));
        OnButton(ID_ADD);
    });
    m_commands->Bind(wxEVT_LIST_BEGIN_DRAG,
                     [this](wxListEvent& e) { BeginDrag(CommandPayload(static_cast<int>(e.GetIndex()))); });
    // Needs no guard: setting a wxChoice's selection from code sends no event.
    m_bars->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        m_model.SelectBar(m_bars->GetSelection());
        ShowRows();
        ShowStates();
    });
    m_rows->Bind(wxEVT_LIST_ITEM_SELECTED, chosen([this](wxListEvent& e) {
        m_model.SelectRow(static_cast<int>(e.GetIndex()));
        ShowStates();
    }));
    // Tells the model that no row is chosen, so the buttons that need one can go grey.
    m_rows->Bind(wxEVT_LIST_ITEM_DESELECTED, chosen([this](wxListEvent&) {
        m_model.SelectRow(-1);
        ShowStates();
    }));
    m_rows->Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent& e) { BeginDrag(RowPayload(static_cast<int>(e.GetIndex()))); });
    // Each list takes ownership of its drop target.
    m_rows->SetDropTarget(new ButtonsDropTarget(*this));
    m_commands->SetDropTarget(new CommandsDropTarget(*this));
}

// Null when no child has the id or it is not a button; ShowStates skips such an id.
wxButton* CCustomizeSheetWx::Button(int id) const { return dynamic_cast<wxButton*>(FindWindow(id)); }

void CCustomizeSheetWx::ShowCategories()
{
    m_showing = true;
    m_categories->Clear();
    for (const Category& c : m_model.Categories())
        m_categories->Append(wxString::FromUTF8(c.name));
    // A negative category means none is chosen, and the list is left without a selection.
    if (m_model.GetCategory() >= 0)
        m_categories->SetSelection(m_model.GetCategory());
    m_showing = false;
}

// The rows follow the order of the model's commands, so a row number can go straight back to
// SelectCommand or into a drag payload.
void CCustomizeSheetWx::ShowCommands()
{
    std::vector<BarItem> items;
    std::vector<wxString> texts;
    for (const CommandEntry& e : m_model.Commands()) {
        items.push_back(e.item);
        texts.push_back(wxString::FromUTF8(e.text));
    }
    ShowList(*m_commands, items, texts, m_model.GetCommand());
}

void CCustomizeSheetWx::ShowRows()
{
    std::vector<BarItem> items;
    std::vector<wxString> texts;
    for (const CCustomizeSheet::Row& r : m_model.Rows()) {
        items.push_back(r.shown);
        wxString text = wxString::FromUTF8(r.text);
        // A menu's commands stand in under it; separators and menu buttons look the part.
        if (r.child >= 0)
            text = "      " + text;
        else if (r.shown.kind == BAR_SEPARATOR)
            text = wxString(wxUniChar(0x2014), 3) + " " + text;
        else if (r.shown.kind == BAR_BUILTIN_MENU || r.shown.kind == BAR_NEW_MENU)
            text += wxString(" ") + wxUniChar(0x25BE);
        // Every row adds one item and one text, which keeps the two vectors in step for ShowList.
        texts.push_back(text);
    }
    ShowList(*m_rows, items, texts, m_model.GetRow());
}

// Replaces the whole content of a list and restores the model's selection, with -1 for none. The
// flag covers the whole refill, because deleting rows and selecting one can both raise events.
void CCustomizeSheetWx::ShowList(wxListCtrl& list, const std::vector<BarItem>& items,
                                 const std::vector<wxString>& texts, int chosen)
{
    m_showing = true;
    list.DeleteAllItems();
    // The list owns the pictures from here on and frees the previous set.
    list.AssignImageList(ImagesOf(items), wxIMAGE_LIST_SMALL);
    for (size_t i = 0; i < texts.size(); ++i)
        list.InsertItem(static_cast<long>(i), texts[i], static_cast<int>(i));
    if (chosen >= 0) {
        list.SetItemState(chosen, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                          wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        // A refill loses the scroll position, so the chosen row is brought back into view.
        list.EnsureVisible(chosen);
    }
    m_showing = false;
}

// Asks the model for every button anew, so it must follow each change of selection or content.
void CCustomizeSheetWx::ShowStates()
{
    const std::pair<int, bool> states[] = {
        {ID_ADD, m_model.CanAdd()},           {ID_REMOVE, m_model.CanRemove()},
        {ID_MOVE_UP, m_model.CanMoveUp()},    {ID_MOVE_DOWN, m_model.CanMoveDown()},
        {ID_ADD_SEPARATOR, m_model.CanAddSeparator()}, {ID_RESET, m_model.CanReset()},
    };
    for (const auto& [id, enabled] : states)
        if (wxButton* b = Button(id))
            b->Enable(enabled);
}

void CCustomizeSheetWx::OnButton(int id)
{
    switch (id) {
    case ID_ADD:
        m_model.Add();
        break;
    case ID_REMOVE:
        m_model.Remove();
        break;
    case ID_MOVE_UP:
        m_model.MoveUp();
        break;
    case ID_MOVE_DOWN:
        m_model.MoveDown();
        break;
    case ID_ADD_SEPARATOR:
        m_model.AddSeparator();
        break;
    case ID_RESET:
        m_model.Reset();
        break;
    // An unknown id leaves before the redraw, as nothing has changed.
    default:
        return;
    }
    // Redrawn whether or not the model accepted the action; the window then shows what the model
    // really holds.
    ShowRows();
    ShowStates();
}

wxString CCustomizeSheetWx::CommandPayload(int command) const
{
    return wxString::Format("%s %p command %d", kPayloadTag, static_cast<const void*>(this), command);
}

wxString CCustomizeSheetWx::RowPayload(int row) const
{
    // The row counts as in the model's Rows(), so the commands listed under a menu count as well.
    return wxString::Format("%s %p row %d", kPayloadTag, static_cast<const void*>(this), row);
}

void CCustomizeSheetWx::BeginDrag(const wxString& payload)
{
    wxTextDataObject data(payload);
    wxDropSource source(data, this);
    // Runs until the button is released, so the data can live on the stack. The drop targets do
    // the work, and the result is not needed.
    source.DoDragDrop(wxDrag_DefaultMove);
}

bool CCustomizeSheetWx::DropOnButtons(const wxString& payload, const wxPoint& at)
{
    wxString kind;
    long index = -1;
    if (!ParsePayload(payload, this, kind, index))
        return false;
    int flags = 0;
    long row = m_rows->HitTest(at, flags);
    // A drop below the last row means the end: with five rows, numbered 0 to 4, the row becomes 5.
    if (row == wxNOT_FOUND)
        row = m_rows->GetItemCount();
    // A dragged command is inserted as a new button, a dragged row is moved; a payload of another
    // kind changes nothing.
    const bool done = kind == "command" ? m_model.Drop(static_cast<int>(index), static_cast<int>(row))
                                        : kind == "row" && m_model.DropRow(static_cast<int>(index), static_cast<int>(row));
    if (done) {
        ShowRows();
        ShowStates();
    }
    return done;
}

bool CCustomizeSheetWx::DropOnCommands(const wxString& payload)
{
    wxString kind;
    long index = -1;
    if (!ParsePayload(payload, this, kind, index) || kind != "row")
        return false;
    // Remove works on the selected row, and the dragged one need not be it.
    m_model.SelectRow(static_cast<int>(index));
    const bool done = m_model.Remove();
    // The selection has moved even if Remove declines, so the lists are redrawn either way.
    ShowRows();
    ShowStates();
    return done;
}

// ---- A data window's toolbars ------------------------------------------------------------------

namespace {

// The toolbars of one data window, kept with the window while it is open.
class DataWindowBars final : public wxClientData {
public:
    // Being client data, the holder is deleted by the frame it is attached to, and a second
    // customising finds the earlier edits here.
    CCommandBars bars;
};

// Tries the data view's own label, then the menu's text, then the bare number; an empty label
// counts as none.
std::string DataCommandLabel(int id)
{
    const char* label = childframe::ViewCommandLabel(id);
    if (label && *label)
        return label;
    const char* text = FindMenuText(id);
    return text ? DisplayText(text) : std::to_string(id);
}

} // namespace

// Fills from the built-in button list and not from edited lists. The number is the toolbar's place
// in childframe::Toolbars().
void FillDataToolBar(wxAuiToolBar& bar, size_t i)
{
    FillToolBar(bar, ItemsOfIds(childframe::ToolbarButtons(i)), LOOK_TEXTS, DataCommandLabel);
}

void CustomizeDataWindow(CChildFrameWx& frame)
{
    const auto& specs = childframe::Toolbars();
    auto* state = dynamic_cast<DataWindowBars*>(frame.GetClientObject());
    // Happens once for a window: later calls find the state, keep its edits and do not bind the
    // buttons again.
    if (!state) {
        state = new DataWindowBars;
        // Every toolbar is added, even those the document does not show, so that one index fits
        // the specs, the lists and frame.Toolbar().
        for (size_t i = 0; i < specs.size(); ++i)
            state->bars.AddToolbar(specs[i].title, ItemsOfIds(childframe::ToolbarButtons(i)));
        frame.SetClientObject(state);
        for (size_t i = 0; i < specs.size(); ++i)
            if (wxAuiToolBar* bar = frame.Toolbar(i))
                BindMenuButtons(*bar, [&frame, i]() -> const BarItems* {
                    // The state is looked up through the frame at each press, so the handler keeps
                    // no pointer to it.
                    auto* s = dynamic_cast<DataWindowBars*>(frame.GetClientObject());
                    return s ? &s->bars.Bar(i).items : nullptr;
                }, DataCommandLabel);
    }
    // The commands of every toolbar, named with their toolbar: several toolbars share texts.
    std::vector<CommandText> extra;
    for (size_t i = 0; i < specs.size(); ++i)
        for (int id : childframe::ToolbarButtons(i))
            extra.push_back({id, std::string(specs[i].title) + ": " + DataCommandLabel(id)});
    std::vector<Category> categories = BuildCategories(MenuBarDefs(), extra);
    // The toolbars the document shows; two share the title "Wave spectrum".
    const childframe::DocClass docClass = childframe::DocClassOf(frame.ActiveDocument());
    std::vector<size_t> shown;
    std::vector<std::string> titles;
    for (size_t i = 0; i < specs.size(); ++i) {
        if (!childframe::ToolbarShown(i, docClass))
            continue;
        // Each entry gives the real toolbar index for the title at the same place: with toolbars 0
        // and 3 shown, the second title stands for 3.
        shown.push_back(i);
        std::string title = specs[i].title;
        // Only earlier toolbars that are shown count. Once the suffix is added the title no longer
        // matches, so it is added at most once.
        for (size_t j = 0; j < i; ++j)
            if (title == specs[j].title && childframe::ToolbarShown(j, docClass))
                title += " (2)";
        titles.push_back(title);
    }
    CCommandBars& bars = state->bars;
    // The callback holds the frame and its lists by reference; both outlast the model, which lives
    // only as long as this call.
    CCustomizeSheet model(bars, std::move(categories), shown, titles, [&frame, &bars](size_t i) {
        wxAuiToolBar* bar = frame.Toolbar(i);
        // The frame may have no toolbar at that index; the edited list stays in the state all the
        // same.
        if (!bar)
            return;
        FillToolBar(*bar, bars.Bar(i).items, LOOK_TEXTS, DataCommandLabel);
        // The old best size is cached and would otherwise be used to place the refilled toolbar.
        bar->InvalidateBestSize();
        // The window's docks fit their toolbars to its rows anew.
        if (auto* docks = dynamic_cast<DataFrameDocks*>(&frame.Manager()))
            docks->Fit();
        else
            RefitToolbarPane(frame.Manager(), *bar);
    });
    model.SetButtonText(DataCommandLabel);
    CCustomizeSheetWx sheet(&frame, model, LOOK_TEXTS);
    // The result is not needed: the edits are already in the frame's state when the sheet closes,
    // and Close is its only way out.
    sheet.ShowModal();
}
