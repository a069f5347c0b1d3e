// The window list of "More Windows...": every data and web-page window by its title, the active
// one chosen at first. Activate (or a double click) names the window to bring forward; Cancel
// leaves the windows as they are.
#pragma once

#include <string>
#include <vector>

class CWindowListDlg {
public:
    static constexpr const char* kCaption = "Windows";
    static constexpr const char* kPrompt = "Select &window:";

    // titles: the windows in tab order; active: the index of the active one, or -1.
    CWindowListDlg(std::vector<std::string> titles, int active);

    const std::vector<std::string>& GetTitles() const { return m_titles; }
    // The chosen window; -1 when none is.
    int GetSelection() const { return m_nSelected; }
    // Chooses a window; an index outside the list chooses none.
    void Select(int index);
    // Activate is possible while a window is chosen.
    bool CanActivate() const { return m_nSelected >= 0; }

private:
    std::vector<std::string> m_titles;
    int m_nSelected = -1;
};
