/*
 * Drives one page load at a time through a loader and tells a delegate how it goes. LoadRequest
 * starts the loader, whose result comes back through Finish; m_Loading decides whether that result
 * still counts.
 */
#include "Platform/Host/WebView.h"

WebView::WebView(const CGRect& frame, std::unique_ptr<WebPageLoader> loader)
    : View(frame), m_Loader(std::move(loader))
{
}

WebView::~WebView()
{
    m_Delegate = nullptr;
    StopLoading();
}

void WebView::StopLoading()
{
    if (!m_Loading)
        return;
    // Cleared before Cancel, so a result delivered from inside Cancel is dropped by Finish.
    m_Loading = false;
    if (m_Loader != nullptr)
        m_Loader->Cancel();
}

void WebView::LoadRequest(const std::string& url)
{
    StopLoading();
    m_URL = url;
    m_Loading = true;
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
    // The delegate may have started another load or stopped this one.
    if (!m_Loading || m_URL != url)
        return;
    // m_Loading is true by now, so Finish accepts this failure.
    if (m_Loader == nullptr)
    {
        WebPageResult failed;
        failed.errorDescription = "no page loader";
        Finish(failed);
        return;
    }
    m_Loader->Start(url, [this](const WebPageResult& result) { Finish(result); });
}

void WebView::LoadHTMLString(const std::string& html, const std::string& baseURL)
{
    StopLoading();
    m_URL = baseURL;
    m_Document = html;
    ++m_LoadCount;
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidStartLoad(*this);
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFinishLoad(*this);
}

void WebView::Finish(const WebPageResult& result)
{
    if (!m_Loading)
        return;
    // Cleared before the delegate is told, so that a load started from the callback is not taken
    // for one under way.
    m_Loading = false;
    if (result.loaded)
    {
        m_Document = result.document;
        ++m_LoadCount;
        if (m_Delegate != nullptr)
            m_Delegate->WebViewDidFinishLoad(*this);
        return;
    }
    if (m_Delegate != nullptr)
        m_Delegate->WebViewDidFailLoadWithError(*this, result.errorDescription);
}
