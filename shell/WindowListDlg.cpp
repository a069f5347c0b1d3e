/*
 * Keeps the selection either a valid index into the titles or -1, whatever index arrives.
 */
#include "shell/WindowListDlg.h"

#include <utility>

CWindowListDlg::CWindowListDlg(std::vector<std::string> titles, int active) : m_titles(std::move(titles))
{
    Select(active);
}

void CWindowListDlg::Select(int index)
{
    m_nSelected = index >= 0 && static_cast<size_t>(index) < m_titles.size() ? index : -1;
}
