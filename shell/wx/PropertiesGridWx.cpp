#include "PropertiesGridWx.h"

#include <wx/propgrid/props.h>
#include <wx/sizer.h>

namespace {

// Colour sets of the three grid themes: caption bar, caption text, cells, cell text, lines,
// margin.
struct GridColours {
    unsigned char caption[3], captionText[3], cell[3], cellText[3], line[3], margin[3];
};
constexpr GridColours kThemes[] = {
    {{212, 208, 200}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {212, 208, 200}, {212, 208, 200}},
    {{196, 218, 250}, {0, 45, 150}, {255, 255, 255}, {0, 0, 0}, {169, 199, 240}, {196, 218, 250}},
    {{60, 60, 64}, {240, 240, 240}, {37, 37, 38}, {220, 220, 220}, {80, 80, 84}, {60, 60, 64}},
};

wxColour ColourOf(const unsigned char (&rgb)[3]) { return wxColour(rgb[0], rgb[1], rgb[2]); }

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }

} // namespace

CPropertiesGridWnd::CPropertiesGridWnd(wxWindow* parent, CPropertiesGrid& model, wxWindowID id)
    : wxPropertyGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER),
      m_model(model)
{
    Bind(wxEVT_PG_ITEM_EXPANDED, &CPropertiesGridWnd::OnItemExpanded, this);
    Bind(wxEVT_PG_ITEM_COLLAPSED, &CPropertiesGridWnd::OnItemCollapsed, this);
    m_model.SetView(this);
    SetTheme(0);
    Render();
}

CPropertiesGridWnd::~CPropertiesGridWnd()
{
    if (m_model.GetView() == this)
        m_model.SetView(nullptr);
}

void CPropertiesGridWnd::AddChildren(wxPGProperty* parent, const PropertyItem& item, std::vector<size_t>& path)
{
    for (size_t i = 0; i < item.children.size(); ++i) {
        const PropertyItem& child = item.children[i];
        path.push_back(i);
        const std::string name = CPropertiesGrid::PathName(path);
        wxPGProperty* p = AppendIn(parent, new wxStringProperty(FromUtf8(child.caption), name, FromUtf8(child.value)));
        m_properties[name] = p;
        p->ChangeFlag(wxPG_PROP_READONLY, true);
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
    m_rendering = true;
    Freeze();
    Clear();
    m_properties.clear();
    std::vector<size_t> path;
    const std::vector<PropertyItem>& items = m_model.GetItems();
    for (size_t i = 0; i < items.size(); ++i) {
        const PropertyItem& item = items[i];
        path.assign(1, i);
        const std::string name = CPropertiesGrid::PathName(path);
        wxPGProperty* p = item.category ? Append(new wxPropertyCategory(FromUtf8(item.caption), name))
                                        : Append(new wxStringProperty(FromUtf8(item.caption), name, FromUtf8(item.value)));
        m_properties[name] = p;
        if (!item.category)
            p->ChangeFlag(wxPG_PROP_READONLY, true);
        AddChildren(p, item, path);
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
    if (theme < 0 || theme >= static_cast<int>(std::size(kThemes)))
        theme = 0;
    m_theme = theme;
    const GridColours& c = kThemes[theme];
    SetCaptionBackgroundColour(ColourOf(c.caption));
    SetCaptionTextColour(ColourOf(c.captionText));
    SetCellBackgroundColour(ColourOf(c.cell));
    SetCellTextColour(ColourOf(c.cellText));
    SetLineColour(ColourOf(c.line));
    SetMarginColour(ColourOf(c.margin));
    SetEmptySpaceColour(ColourOf(c.cell));
    Refresh();
}

void CPropertiesGridWnd::OnItemExpanded(wxPropertyGridEvent& event)
{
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
        if (parent == nullptr) {
            wnd->Hide();
            return TRUE;
        }
        if (wnd->GetParent() != parent) {
            if (wxSizer* old = wnd->GetContainingSizer())
                old->Detach(wnd);
            wnd->Reparent(parent);
        }
        wnd->Show();
    } else {
        if (parent == nullptr)
            return FALSE;
        wnd = new CPropertiesGridWnd(parent, model);
    }
    // The grid fills its pane.
    if (wnd->GetContainingSizer() == nullptr) {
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
