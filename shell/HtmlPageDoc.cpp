#include "HtmlPageDoc.h"

#include <cctype>
#include <utility>

CHtmlPageDoc::CHtmlPageDoc(std::string homePage) : m_strUrl(homePage), m_strHomePage(std::move(homePage))
{
    m_strSavedTitle = kHomeTitle;
}

bool CHtmlPageDoc::IsLoadableAddress(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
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

void CHtmlPageDoc::ShowStoredPage()
{
    if (!m_pView)
        return;
    m_pView->Navigate(AddressToLoad());
    SetTitle(m_strSavedTitle);
    m_pView->OnTitleChanged(m_strSavedTitle);
}

void CHtmlPageDoc::OnInitialUpdate()
{
    if (!m_pView)
        return;
    m_pView->Navigate(m_strHomePage);
    SetTitle(kHomeTitle);
    m_pView->OnTitleChanged(kHomeTitle);
}
