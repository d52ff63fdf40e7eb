/*
 * Shows a web page over the game and resumes the player when the close button is used. The
 * controller owns both views and is the web view's delegate; pages reach the web view through a
 * loader that holds at most one connection delegate. That delegate gathers the body and hands over
 * one result, a document or an error text. A failed load comes back to the controller, which shows
 * an escaped error page in the same view.
 */
#include "Classes/UI/WebViewController.h"

#include <cstdint>
#include <cstdio>

#include "Classes/Kavra/WWWConnection.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/Window.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"

namespace
{
// A page fetch over the shell's connections: the connection's own delegate, collecting the body.
class PageConnectionDelegate : public KavraWWWConnectionDelegate
{
public:
    explicit PageConnectionDelegate(std::function<void(const WebPageResult&)> done) : m_Done(std::move(done))
    {
    }

    void didReceiveResponse(KavraURLConnection*, const KavraURLResponse&) override
    {
        // A redirect's body is not the page's.
        m_Body.clear();
    }
    void didReceiveData(KavraURLConnection*, const uint8_t* bytes, size_t count) override
    {
        // The body comes in pieces and is appended by count, so zero bytes in it are kept.
        m_Body.append(reinterpret_cast<const char*>(bytes), count);
    }
    void didFailWithError(KavraURLConnection*, const std::string& description) override
    {
        WebPageResult result;
        result.errorDescription = description.empty() ? std::string("unknown error") : description;
        Deliver(result);
    }
    void connectionDidFinishLoading(KavraURLConnection*) override
    {
        WebPageResult result;
        result.loaded = true;
        result.document = std::move(m_Body);
        Deliver(result);
    }
    void didSendBodyData(KavraURLConnection*, int64_t, int64_t, int64_t) override {}

private:
    void Deliver(const WebPageResult& result)
    {
        // The callback may cancel the fetch, which destroys this delegate: take the function first.
        std::function<void(const WebPageResult&)> done = std::move(m_Done);
        // A moved-from std::function has an unspecified value, so it is cleared explicitly; a
        // second delivery then finds nothing to call.
        m_Done = nullptr;
        if (done)
            done(result);
    }

    std::function<void(const WebPageResult&)> m_Done;
    std::string m_Body;
};

class ConnectionPageLoader : public WebPageLoader
{
public:
    ~ConnectionPageLoader() override { Cancel(); }

    void Start(const std::string& url, std::function<void(const WebPageResult&)> done) override
    {
        // Frees the delegate of the previous fetch. done is a by-value parameter, so it survives
        // even when this call comes from that delegate's own callback.
        Cancel();
        // The connection is finished with once the page is delivered: it is destroyed at the next start,
        // cancel or destruction.
        m_Delegate = new PageConnectionDelegate(std::move(done));
        m_Delegate->initWithURL(url, nullptr);
        KavraURLRequest* request =
            KavraWWWConnectionDelegate::newRequestForHTTPMethod("GET", m_Delegate->url(), KavraHeaderDictionary());
        m_Delegate->setConnection(KavraURLConnection::connectionWithRequest(*request, m_Delegate));
        delete request;
    }

    void Cancel() override
    {
        if (m_Delegate == nullptr)
            return;
        // Also from inside the delegate's own callback (a page that starts the next load): the pump
        // allows a callback to destroy its connection, and the delegate touches nothing of its own once
        // it has handed over the result.
        PageConnectionDelegate* delegate = m_Delegate;
        // Cleared before the cleanup, so a nested Cancel returns at once instead of deleting the
        // delegate twice.
        m_Delegate = nullptr;
        delegate->cleanup();
        delete delegate;
    }

private:
    PageConnectionDelegate* m_Delegate = nullptr;
};

// target must be the WebViewController pointer itself, as given to AddTarget: the class has two
// bases, and a void pointer made from a base pointer could carry another address.
void CloseButtonAction(void* target, Button&)
{
    static_cast<WebViewController*>(target)->Action();
}
} // namespace

ViewControllerClass& WebViewController::StaticClass()
{
    static ViewControllerClass s_Class("WebViewController", &ViewController::StaticClass());
    return s_Class;
}

WebViewController::WebViewController()
{
    // The two frames meet without a gap: 16 + 432 = 448, where the button starts, and 448 + 32 =
    // 480, where it ends.
    m_WebView = std::make_shared<WebView>(CGRect{0.0, 16.0, 320.0, 432.0}, std::make_unique<ConnectionPageLoader>());
    m_WebView->SetBackgroundColor(1.0f, 1.0f, 1.0f, 1.0f);
    m_WebView->SetScalesPageToFit(true);
    m_WebView->SetDelegate(this);

    m_Button = std::make_shared<Button>(kButtonTypeRoundedRect, CGRect{0.0, 448.0, 320.0, 32.0});
    m_Button->SetTitle("Close", kControlStateNormal);
    m_Button->SetBackgroundColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_Button->AddTarget(this, &CloseButtonAction, kControlEventTouchUpInside);
}

WebViewController::~WebViewController()
{
    // The views are shared and may outlive the controller, so their raw pointers to it are
    // withdrawn. The delegate goes first, so that stopping the load cannot report to an object
    // being destroyed.
    m_WebView->SetDelegate(nullptr);
    m_WebView->StopLoading();
    m_Button->RemoveTarget(this, nullptr, ~0u);
    RemoveViews();
}

void WebViewController::RemoveViews()
{
    // The touch source was given a raw pointer, so the button is unregistered while it still
    // exists.
    TouchSource::Shared().UnregisterView(m_Button.get());
    m_WebView->RemoveFromSuperview();
    m_Button->RemoveFromSuperview();
}

void WebViewController::Load(const std::string& url)
{
    if (Window* window = Window::GetKeyWindow())
    {
        window->AddSubview(m_WebView);
        window->AddSubview(m_Button);
    }
    else
    {
        std::printf("WebViewController: no key window to show %s in\n", url.c_str());
    }
    TouchSource::Shared().RegisterView(kCloseButtonViewName, m_Button.get());
    StatusBar::Shared().hidden = false;
    m_WebView->LoadRequest(url);
}

void WebViewController::Action()
{
    RemoveViews();
    StatusBar::Shared().hidden = true;
    SetPlayerPause(0);
}

void WebViewController::WebViewDidFailLoadWithError(WebView& view, const std::string& description)
{
    view.LoadHTMLString(WebViewErrorPage(description));
}

std::string WebViewErrorPage(const std::string& description)
{
    std::string escaped;
    escaped.reserve(description.size());
    // Each input character is looked at once, so the ampersands written here are not escaped
    // again. The bytes of multi-byte UTF-8 characters never equal these ASCII characters and pass
    // unchanged.
    for (char c : description)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + escaped +
           "</font></center></html>";
}
