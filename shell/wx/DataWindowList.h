// The data windows of the main frame, whether their tab shows or not. A data window cannot be
// minimised inside the tab bar: a view mode takes the windows it minimises out of the tab bar
// instead, and they stay in the lists of windows (the Window menu) until a choice, or a mode
// that shows them, puts them back.
#pragma once

#include <wx/aui/aui.h>
#include <wx/aui/tabmdi.h>
#include <wx/docview.h>

#include <vector>

namespace datawindows {

// Every data window of the frame in the order they were made, those out of the tab bar too.
std::vector<wxAuiMDIChildFrame*> All(const wxAuiMDIParentFrame& parent);
bool IsInTabBar(const wxAuiMDIChildFrame& child);
// Takes the window's tab away and hides the window; another tab becomes the selected one.
void TakeOutOfTabBar(wxAuiMDIChildFrame& child);
// Gives the window its tab again, at its place among the other windows' tabs, unselected.
void PutBackInTabBar(wxAuiMDIChildFrame& child);
// Titles the windows of the document's views by its title, numbered while there are more than
// one (childframe::FrameTitle); the tabs and the lists of windows read these titles.
void NumberWindowTitles(wxDocument& doc);

} // namespace datawindows
