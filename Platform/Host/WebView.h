#pragma once

// A web view in place of the phone's: frame, background colour, the scale-pages-to-fit flag, a delegate
// told when a load starts, finishes or fails, and the document the view shows. Pages are fetched by the
// loader the view is made with, so the host holds no network code of its own. Nothing renders HTML on
// this host: the view keeps the document it would show (the page's bytes, or the HTML text it was
// given) for tests and windowed runs to read. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Platform/Host/View.h"

struct WebPageResult
{
    bool loaded = false;
    // The page's bytes as they came, whatever the HTTP status (an error page of the server is a page).
    std::string document;
    // Why the page could not be fetched.
    std::string errorDescription;
};

// Fetches pages for one web view, one at a time.
class WebPageLoader
{
public:
    virtual ~WebPageLoader() = default;
    // Starts fetching; `done` runs later on the main thread, once, unless Cancel comes first. A loader
    // is started again only after its last fetch finished or was cancelled.
    virtual void Start(const std::string& url, std::function<void(const WebPageResult&)> done) = 0;
    // Stops the fetch under way; its `done` never runs. Nothing happens without one.
    virtual void Cancel() = 0;
};

class WebView;

class WebViewDelegate
{
public:
    virtual ~WebViewDelegate() = default;
    virtual void WebViewDidStartLoad(WebView& view) { (void)view; }
    virtual void WebViewDidFinishLoad(WebView& view) { (void)view; }
    virtual void WebViewDidFailLoadWithError(WebView& view, const std::string& description)
    {
        (void)view;
        (void)description;
    }
};

class WebView : public View
{
public:
    // A null loader fails every request ("no page loader").
    WebView(const CGRect& frame, std::unique_ptr<WebPageLoader> loader);
    // A load under way is cancelled: the delegate hears nothing more.
    ~WebView() override;

    void SetScalesPageToFit(bool on) { m_ScalesPageToFit = on; }
    bool GetScalesPageToFit() const { return m_ScalesPageToFit; }
    // Not held by the view.
    void SetDelegate(WebViewDelegate* delegate) { m_Delegate = delegate; }
    WebViewDelegate* GetDelegate() const { return m_Delegate; }

    // Stops a load under way (its result is dropped), tells the delegate that a load started and fetches
    // the URL; when the page arrives it becomes the document and the delegate hears that the load
    // finished, otherwise the document stays and the delegate hears the error.
    void LoadRequest(const std::string& url);
    // Shows the text as the document at once (the delegate hears started, then finished), stopping a
    // load under way.
    void LoadHTMLString(const std::string& html, const std::string& baseURL = std::string());
    void StopLoading();

    bool IsLoading() const { return m_Loading; }
    const std::string& GetDocument() const { return m_Document; }
    // The URL of the document shown (the base URL for a text), or of the load under way.
    const std::string& GetURL() const { return m_URL; }
    // Completed loads (pages and texts), for tests.
    int GetLoadCount() const { return m_LoadCount; }

private:
    void Finish(const WebPageResult& result);

    std::unique_ptr<WebPageLoader> m_Loader;
    WebViewDelegate* m_Delegate = nullptr;
    std::string m_Document;
    std::string m_URL;
    bool m_ScalesPageToFit = false;
    bool m_Loading = false;
    int m_LoadCount = 0;
};
