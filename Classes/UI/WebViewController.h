#pragma once

// A view controller that shows a web page over the game: a web view under the status bar with a
// "Close" button below it. Loading adds both to the key window and shows the status bar; the button
// takes them away again, hides the status bar and resumes the player. Pages come through the shell's
// web-request connections, so the network policy and the TLS rules of the engine's web requests hold.
// No operation of the engine opens it; plug-ins and game screens may. Main thread only.

#include <memory>
#include <string>

#include "Platform/Host/Button.h"
#include "Platform/Host/ViewController.h"
#include "Platform/Host/WebView.h"

class WebViewController : public ViewController, public WebViewDelegate
{
public:
    static ViewControllerClass& StaticClass();
    const ViewControllerClass& GetClass() const override { return StaticClass(); }

    // The name under which the close button takes scripted touches while it is shown.
    static constexpr const char* kCloseButtonViewName = "web-close";

    // The web view at (0, 16, 320, 432), white, scaling pages to fit, this controller its delegate; the
    // button (rounded rectangle) at (0, 448, 320, 32), "Close", clear, calling Action on touch-up-inside.
    WebViewController();
    // Both views leave the window; a load under way is cancelled.
    ~WebViewController() override;

    // Adds both views to the key window (on top; again when already there), shows the status bar and
    // loads the URL in place of the document shown.
    void Load(const std::string& url);
    // Removes both views, hides the status bar and resumes the player. Harmless when not shown.
    void Action();

    const std::shared_ptr<WebView>& GetWebView() const { return m_WebView; }
    const std::shared_ptr<Button>& GetCloseButton() const { return m_Button; }

    // Shows the error page with the error's description.
    void WebViewDidFailLoadWithError(WebView& view, const std::string& description) override;

private:
    void RemoveViews();

    std::shared_ptr<WebView> m_WebView;
    std::shared_ptr<Button> m_Button;
};

// The page shown when a load fails: the description with "&", "<", ">", '"' and "'" escaped, so a text
// holding markup is shown as text.
std::string WebViewErrorPage(const std::string& description);
