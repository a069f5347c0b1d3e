// The Properties pane's window: a wxPropertyGrid that renders the CPropertiesGrid tree
// (categories, read-only rows with their child rows) and passes the user's expand and
// collapse clicks back into the tree, so that the next refill keeps what was expanded.
#pragma once

#include "shell/PropertiesGrid.h"

#include <wx/propgrid/propgrid.h>

#include <map>
#include <string>
#include <vector>

class CPropertiesGridWnd : public wxPropertyGrid, public IPropertiesView {
public:
    // Becomes the model's view; the model keeps only a pointer, cleared again when the
    // window is destroyed (by its parent at exit, or by Destroy).
    // wx ids stay below 32767, so the window takes a free id of the toolkit's.
    CPropertiesGridWnd(wxWindow* parent, CPropertiesGrid& model, wxWindowID id = wxID_ANY);
    ~CPropertiesGridWnd() override;

    // Empties the grid and builds it again from the model's tree.
    void Render();
    void OnTreeRebuilt() override { Render(); }

    // One of the three colour sets, by the grid theme numbers 0, 1 and 2; any other number
    // gives set 0.
    void SetTheme(int theme);
    int GetTheme() const { return m_theme; }

    CPropertiesGrid& GetModel() const { return m_model; }
    // The property of an item by the item's name (CPropertiesGrid::PathName); null for none.
    wxPGProperty* FindProperty(const std::string& name) const;

private:
    void OnItemExpanded(wxPropertyGridEvent& event);
    void OnItemCollapsed(wxPropertyGridEvent& event);
    void AddChildren(wxPGProperty* parent, const PropertyItem& item, std::vector<size_t>& path);

    CPropertiesGrid& m_model;
    int m_theme = 0;
    bool m_rendering = false;
    // Every property by its item's name, as the last Render made them.
    std::map<std::string, wxPGProperty*> m_properties;
};

// The model's window, or null when it has none (or another kind of view).
CPropertiesGridWnd* GetPropertiesWindow(CPropertiesGrid& model);

// Puts the model's window into the parent, filling it: creates it there the first time,
// re-parents it afterwards (a null parent hides it where it is, as a child window cannot live
// without one); the divider then sits at half the width. FALSE when the window cannot be
// created.
BOOL AttachToPane(CPropertiesGrid& model, wxWindow* parent);
