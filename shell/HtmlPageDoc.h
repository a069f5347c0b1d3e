// A web page kept in the workspace: its title, its address and the child frame's placement.
// The page shows in a browser view (shell/wx); the document loads only http and https
// addresses, and stores its own address, never the one the view has browsed to.
#pragma once

#include "charts/documents/MyDocument.h"

#include <string>
#include <vector>

// The browser view of a web-page document.
class IHtmlPageView {
public:
    virtual ~IHtmlPageView() = default;
    virtual void Navigate(const std::string& url) = 0;
    // The document's title changed (the frame's tab shows it).
    virtual void OnTitleChanged(const std::string& title) = 0;
};

class CHtmlPageDoc : public CMyDocument {
public:
    static constexpr const char* kClassName = "CHtmlPageDoc";
    static constexpr const char* kHomeTitle = "Halvane Home";

    // homePage: the maker's home page, the page's first address.
    explicit CHtmlPageDoc(std::string homePage);

    const char* GetRuntimeClassName() const override { return kClassName; }

    // The record: saved title, address, the 44 placement bytes. Storing asks the frame for its
    // placement first (a tab has none: the bytes stay as read, zero for a new page); loading
    // applies the placement to the frame and shows the stored page.
    void Serialize(CArchive& ar) override;
    // Navigates the first view to the stored address (the home page unless it is http or https)
    // and takes the saved title; nothing without a view.
    void ShowStoredPage();
    // The first view's first page: the home page, titled kHomeTitle.
    void OnInitialUpdate();
    // A new view's first page, the same for that view (every view's window takes the title).
    void OnInitialUpdate(IHtmlPageView& view);

    // The document's only view (none for null).
    void SetView(IHtmlPageView* view);
    // Another window of the page ("New Window"), and one that closes.
    void AddView(IHtmlPageView* view);
    void RemoveView(IHtmlPageView* view);
    size_t GetViewCount() const { return m_views.size(); }
    // The address the view loads for the stored one.
    std::string AddressToLoad() const;
    // True for an http or https address (scheme in any case).
    static bool IsLoadableAddress(const std::string& url);

    std::string m_strUrl;

private:
    std::string m_strHomePage;
    void SetTitleOfViews(const std::string& title);
    std::vector<IHtmlPageView*> m_views;
};
