/*
 * Works on the MDI child frames of a tabbed parent frame: it lists them, takes a frame's tab away
 * and gives it back, and titles the frames of a document. The client window is the only record: a
 * child with no page in it is out of the tab bar, so no separate list has to be kept in step.
 * Removal and reinsertion are a pair, and the order of the client's children gives a returning tab
 * its place.
 */
#include "shell/wx/DataWindowList.h"

#include "shell/ChildFrame.h"

#include <algorithm>

namespace datawindows {

namespace {

wxAuiMDIClientWindow* ClientOf(const wxAuiMDIChildFrame& child)
{
    const wxAuiMDIParentFrame* parent = child.GetMDIParentFrame();
    return parent ? parent->GetClientWindow() : nullptr;
}

} // namespace

std::vector<wxAuiMDIChildFrame*> All(const wxAuiMDIParentFrame& parent)
{
    std::vector<wxAuiMDIChildFrame*> list;
    const wxAuiMDIClientWindow* client = parent.GetClientWindow();
    if (!client) return list;
    // A window out of the tab bar is still a child of the client.
    for (wxWindow* w : client->GetChildren())
        if (auto* child = dynamic_cast<wxAuiMDIChildFrame*>(w); child && !child->IsBeingDeleted()) list.push_back(child);
    return list;
}

bool IsInTabBar(const wxAuiMDIChildFrame& child)
{
    wxAuiMDIClientWindow* client = ClientOf(child);
    // GetPageIndex takes a non-const window but only looks it up, so the cast changes nothing.
    return client && client->GetPageIndex(const_cast<wxAuiMDIChildFrame*>(&child)) != wxNOT_FOUND;
}

void TakeOutOfTabBar(wxAuiMDIChildFrame& child)
{
    wxAuiMDIClientWindow* client = ClientOf(child);
    if (!client) return;
    const int page = client->GetPageIndex(&child);
    if (page == wxNOT_FOUND) return;
    // Counted before RemovePage, while this window's own page is still among them.
    const bool last = client->GetPageCount() == 1;
    client->RemovePage(static_cast<size_t>(page));
    child.Hide();
    // With no tab left no page change tells the window it is no longer the active one.
    if (last) {
        wxActivateEvent off(wxEVT_ACTIVATE, false, child.GetId());
        off.SetEventObject(&child);
        child.GetEventHandler()->ProcessEvent(off);
    }
}

void PutBackInTabBar(wxAuiMDIChildFrame& child)
{
    wxAuiMDIClientWindow* client = ClientOf(child);
    if (!client || IsInTabBar(child)) return;
    // After the tabs of the windows made before it.
    size_t at = 0;
    // Counts the tabbed windows made earlier: with A, B, C, D made in that order and B out of the
    // bar, D returns at index 2, after A and C.
    for (wxAuiMDIChildFrame* other : All(*child.GetMDIParentFrame())) {
        if (other == &child) break;
        if (IsInTabBar(*other)) ++at;
    }
    at = std::min(at, client->GetPageCount());
    client->InsertPage(at, &child, child.GetTitle(), false, child.GetIcon());
}

void NumberWindowTitles(wxDocument& doc)
{
    const wxViewVector views = doc.GetViewsVector();
    const std::string title = doc.GetUserReadableName().utf8_string();
    for (size_t i = 0; i < views.size(); ++i) {
        auto* frame = dynamic_cast<wxAuiMDIChildFrame*>(views[i]->GetFrame());
        if (!frame || frame->IsBeingDeleted()) continue;
        const wxString text = wxString::FromUTF8(childframe::FrameTitle(title, i, views.size()));
        // Set only when it differs, so that unchanged tabs are left alone.
        if (frame->GetTitle() != text) frame->SetTitle(text);
    }
}

} // namespace datawindows
