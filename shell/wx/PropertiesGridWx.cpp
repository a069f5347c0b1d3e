/*
 * Mirrors the model's item tree in a wxPropertyGrid. Each item's property is named by its path of
 * child indices, and that name links the two sides: Render fills a map from name to property, and
 * an expand or collapse event carries the name back to the model. The property pointers belong to
 * the grid and last only until the next Render. AttachToPane creates the window once and
 * afterwards moves or hides the same one.
 */
#include "shell/wx/PropertiesGridWx.h"

#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

constexpr int kThemeCount = 3;

// The three grid themes take their colours from the desktop's, so that each is light on a
// light desktop and dark on a dark one: they differ in the caption bars and the lines only.
struct GridColours {
    wxColour caption, captionText, cell, cellText, line, margin, empty;
};

// a moved the fraction t of the way to b.
wxColour Mix(const wxColour& a, const wxColour& b, double t)
{
    // The cast cuts off the fraction, so 0.5 is added to round: 255 moved a quarter of the way to
    // 55 gives 205.5, stored as 205.
    auto channel = [t](unsigned char x, unsigned char y) {
        return static_cast<unsigned char>(x + (static_cast<double>(y) - x) * t + 0.5);
    };
    return wxColour(channel(a.Red(), b.Red()), channel(a.Green(), b.Green()), channel(a.Blue(), b.Blue()));
}

GridColours ThemeColours(int theme)
{
    auto sys = [](wxSystemColour c) { return wxSystemSettings::GetColour(c); };
    const wxColour face = sys(wxSYS_COLOUR_BTNFACE);
    const wxColour window = sys(wxSYS_COLOUR_WINDOW);
    const wxColour text = sys(wxSYS_COLOUR_WINDOWTEXT);
    // Theme 0 as it stands, and the base of the other two; the cases below replace only the
    // caption and line colours, so cells keep the desktop's window colours.
    GridColours c{face, sys(wxSYS_COLOUR_BTNTEXT), window, text, face, face, face};
    switch (theme) {
    case 1: // tinted with the selection colour
        c.caption = Mix(window, sys(wxSYS_COLOUR_HIGHLIGHT), 0.25);
        c.captionText = text;
        c.line = c.margin = c.caption;
        break;
    case 2: // a caption bar with more contrast than the window's face
        c.caption = Mix(face, text, 0.18);
        c.captionText = text;
        c.line = c.margin = Mix(face, text, 0.08);
        break;
    default:
        break;
    }
    return c;
}

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

} // namespace

CPropertiesGridWnd::CPropertiesGridWnd(wxWindow* parent, CPropertiesGrid& model, wxWindowID id)
    : wxPropertyGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER),
      m_model(model)
{
    Bind(wxEVT_PG_ITEM_EXPANDED, &CPropertiesGridWnd::OnItemExpanded, this);
    Bind(wxEVT_PG_ITEM_COLLAPSED, &CPropertiesGridWnd::OnItemCollapsed, this);
    m_model.SetView(this);
    // Colours and rows are set here because the model may already hold a tree, and no rebuild
    // would announce it.
    SetTheme(0);
    Render();
}

CPropertiesGridWnd::~CPropertiesGridWnd()
{
    // Another view may have been registered since; only this window's own registration is cleared.
    if (m_model.GetView() == this)
        m_model.SetView(nullptr);
}

void CPropertiesGridWnd::AddChildren(wxPGProperty* parent, const PropertyItem& item, std::vector<size_t>& path)
{
    for (size_t i = 0; i < item.children.size(); ++i) {
        const PropertyItem& child = item.children[i];
        // The path holds the indices from the top level down: the first child of the second top
        // item has {1, 0}. The pop at the loop's end restores it for the next sibling.
        path.push_back(i);
        const std::string name = CPropertiesGrid::PathName(path);
        wxPGProperty* p = AppendIn(parent, new wxStringProperty(FromUtf8(child.caption), name, FromUtf8(child.value)));
        m_properties[name] = p;
        p->ChangeFlag(wxPG_PROP_READONLY, true);
        // The children go in before the state is applied, since a property without children cannot
        // be expanded.
        AddChildren(p, child, path);
        if (!child.children.empty()) {
            if (child.expanded)
                Expand(p);
            else
                Collapse(p);
        }
        path.pop_back();
    }
}

void CPropertiesGridWnd::Render()
{
    // While this is set the two event handlers leave the model alone, so building the rows cannot
    // write expansion states into the tree being read.
    m_rendering = true;
    Freeze();
    Clear();
    // Clear has deleted the properties, so the old pointers must go with them.
    m_properties.clear();
    std::vector<size_t> path;
    const std::vector<PropertyItem>& items = m_model.GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const PropertyItem& item = items[i];
        // Starts a new path of one index for each top-level item.
        path.assign(1, i);
        const std::string name = CPropertiesGrid::PathName(path);
        wxPGProperty* p = item.category ? Append(new wxPropertyCategory(FromUtf8(item.caption), name))
                                        : Append(new wxStringProperty(FromUtf8(item.caption), name, FromUtf8(item.value)));
        m_properties[name] = p;
        if (!item.category)
            p->ChangeFlag(wxPG_PROP_READONLY, true);
        AddChildren(p, item, path);
        // Applied to every top item, with children or without; for nested rows AddChildren does it
        // only where there are children.
        if (item.expanded)
            Expand(p);
        else
            Collapse(p);
    }
    Thaw();
    m_rendering = false;
}

void CPropertiesGridWnd::SetTheme(int theme)
{
    if (theme < 0 || theme >= kThemeCount)
        theme = 0;
    m_theme = theme;
    const GridColours c = ThemeColours(theme);
    SetCaptionBackgroundColour(c.caption);
    SetCaptionTextColour(c.captionText);
    SetCellBackgroundColour(c.cell);
    SetCellTextColour(c.cellText);
    SetLineColour(c.line);
    SetMarginColour(c.margin);
    // An empty pane shows the window's background.
    SetEmptySpaceColour(c.empty);
    SetBackgroundColour(c.empty);
    Refresh();
}

void CPropertiesGridWnd::OnItemExpanded(wxPropertyGridEvent& event)
{
    // The base name is the one given at creation; GetName would put the names of parent rows in
    // front and match no item of the model.
    if (!m_rendering && event.GetProperty() != nullptr)
        m_model.SetExpanded(event.GetProperty()->GetBaseName().utf8_string(), true);
    event.Skip();
}

void CPropertiesGridWnd::OnItemCollapsed(wxPropertyGridEvent& event)
{
    if (!m_rendering && event.GetProperty() != nullptr)
        m_model.SetExpanded(event.GetProperty()->GetBaseName().utf8_string(), false);
    event.Skip();
}

// The pointer is valid until the next Render, so callers should keep the name rather than the
// property.
wxPGProperty* CPropertiesGridWnd::FindProperty(const std::string& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : it->second;
}

CPropertiesGridWnd* GetPropertiesWindow(CPropertiesGrid& model)
{
    return dynamic_cast<CPropertiesGridWnd*>(model.GetView());
}

BOOL AttachToPane(CPropertiesGrid& model, wxWindow* parent)
{
    CPropertiesGridWnd* wnd = GetPropertiesWindow(model);
    if (wnd != nullptr) {
        // Hiding leaves the window with its parent and sizer, so a later call with the same parent
        // only has to show it.
        if (parent == nullptr) {
            wnd->Hide();
            return TRUE;
        }
        if (wnd->GetParent() != parent) {
            // The old pane's sizer must let go before the move, or it would go on laying out a
            // window of another parent. Detached, the window has no containing sizer, which makes
            // the code below add it to the new pane.
            if (wxSizer* old = wnd->GetContainingSizer())
                old->Detach(wnd);
            wnd->Reparent(parent);
        }
        wnd->Show();
    } else {
        // With neither a window nor a parent there is nothing to hide and nowhere to create one.
        if (parent == nullptr)
            return FALSE;
        wnd = new CPropertiesGridWnd(parent, model);
    }
    // The grid fills its pane.
    if (wnd->GetContainingSizer() == nullptr) {
        // A sizer the pane already has is kept, and the grid joins what it holds.
        if (parent->GetSizer() == nullptr)
            parent->SetSizer(new wxBoxSizer(wxVERTICAL));
        parent->GetSizer()->Add(wnd, 1, wxEXPAND);
        parent->Layout();
    }
    // The divider at half the width, kept there as the pane is resized. A wxPropertyGrid has
    // no help area below it, so there is none to hide.
    wnd->CenterSplitter(true);
    return TRUE;
}
