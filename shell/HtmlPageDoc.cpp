/*
 * Keeps a web page's stored address and title and drives the attached browser views with them.
 * Loading a record ends in ShowStoredPage, while a new page starts through OnInitialUpdate; both
 * navigate one view but retitle every attached one. The view pointers are not owned, so a view
 * must be removed before it is destroyed.
 */
#include "shell/HtmlPageDoc.h"

#include "platform/AsciiCase.h"

#include <algorithm>
#include <utility>

// m_strUrl is declared before m_strHomePage, so it copies the argument before the move empties it.
CHtmlPageDoc::CHtmlPageDoc(std::string homePage) : m_strUrl(homePage), m_strHomePage(std::move(homePage))
{
    m_strSavedTitle = kHomeTitle;
}

bool CHtmlPageDoc::IsLoadableAddress(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    const std::string scheme = AsciiLower(url.substr(0, colon));
    // "http:foo" has no host: the browser would take it relative to nothing.
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

std::string CHtmlPageDoc::AddressToLoad() const
{
    return IsLoadableAddress(m_strUrl) ? m_strUrl : m_strHomePage;
}

void CHtmlPageDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        GetFramePlacement(m_placement);
        ar << m_strSavedTitle << m_strUrl;
        ar.Write(m_placement.data(), m_placement.size());
        return;
    }
    ar >> m_strSavedTitle >> m_strUrl;
    ar.Read(m_placement.data(), m_placement.size());
    SetFramePlacement(m_placement);
    ShowStoredPage();
}

void CHtmlPageDoc::SetView(IHtmlPageView* view)
{
    m_views.clear();
    if (view)
        m_views.push_back(view);
}

void CHtmlPageDoc::AddView(IHtmlPageView* view)
{
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CHtmlPageDoc::RemoveView(IHtmlPageView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CHtmlPageDoc::SetTitleOfViews(const std::string& title)
{
    SetTitle(title);
    for (IHtmlPageView* view : m_views)
        view->OnTitleChanged(title);
}

void CHtmlPageDoc::ShowStoredPage()
{
    // A record loaded before a view is attached keeps its strings but shows nothing until this
    // runs again.
    if (m_views.empty())
        return;
    m_views.front()->Navigate(AddressToLoad());
    SetTitleOfViews(m_strSavedTitle);
}

void CHtmlPageDoc::OnInitialUpdate()
{
    if (!m_views.empty())
        OnInitialUpdate(*m_views.front());
}

void CHtmlPageDoc::OnInitialUpdate(IHtmlPageView& view)
{
    view.Navigate(m_strHomePage);
    SetTitleOfViews(kHomeTitle);
}
