/*
 * Checks a web page overlay from construction to destruction: a page comes from a loopback server
 * into a web view in the key window, with a close button below it. The first four tests drive the
 * controller directly, pump the connections by hand, and look at the window's subviews, the status
 * bar flag, the touch source's named view and the page text. The last one runs the whole shell
 * with a tap script and follows load, pause, tap and resume from a frame hook.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Kavra/WWWConnection.h"
#include "Classes/KavraAppController.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/WebViewController.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/NetAccess.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/Window.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Player/Tests/Web/LoopbackHttpServer.h"

namespace
{
using webtest::ClosedPortURL;
using webtest::HttpResponse;
using webtest::LoopbackServer;
using webtest::Reply;

// A failed load ends the loading state too, with the error page as document, so true means only
// that the view has settled and callers still check the text. The deadline is tested before each
// round of pumping; a view that isn't loading returns true at once, without a pump.
bool PumpPageUntilLoaded(WebView& view, double seconds)
{
    double until = GetTimeSinceStartup() + seconds;
    while (view.IsLoading())
    {
        if (GetTimeSinceStartup() > until)
            return false;
        KavraPumpWWWConnections();
        Thread::Sleep(0.002);
    }
    return true;
}

// Looks at direct subviews only and compares addresses, so a view nested deeper isn't found.
bool Contains(const View& parent, const View* child)
{
    for (const std::shared_ptr<View>& subview : parent.GetSubviews())
        if (subview.get() == child)
            return true;
    return false;
}

// Gives each test a key window of 320 by 480 and loopback network access, and resets the shared
// status bar and touch source afterwards, since both outlive the test.
class WebViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetHostNetAccess(HostNetAccess::kLoopback);
        window = std::make_unique<Window>(CGRect{0.0, 0.0, 320.0, 480.0});
        window->MakeKeyAndVisible();
        // Starts hidden so that a test can see Load show the bar and Action hide it again.
        StatusBar::Shared().hidden = true;
    }
    void TearDown() override
    {
        StatusBar::Shared().hidden = false;
        window.reset();
        TouchSource::Shared().Reset();
    }

    std::unique_ptr<Window> window;
};

TEST_F(WebViewControllerTest, InitMakesTheViewAndTheCloseButton)
{
    WebViewController controller;
    const WebView& view = *controller.GetWebView();
    const Button& button = *controller.GetCloseButton();
    CGRect frame = view.GetFrame();
    // The two frames tile the window below a 16 point strip: 16 + 432 = 448, where the button
    // starts, and 448 + 32 = 480, the window's height.
    EXPECT_EQ((std::vector<double>{frame.x, frame.y, frame.width, frame.height}),
              (std::vector<double>{0, 16, 320, 432}));
    frame = button.GetFrame();
    EXPECT_EQ((std::vector<double>{frame.x, frame.y, frame.width, frame.height}),
              (std::vector<double>{0, 448, 320, 32}));
    EXPECT_EQ((std::vector<float>(view.GetBackgroundColor(), view.GetBackgroundColor() + 4)),
              (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ((std::vector<float>(button.GetBackgroundColor(), button.GetBackgroundColor() + 4)),
              (std::vector<float>{0, 0, 0, 0}));
    EXPECT_TRUE(view.GetScalesPageToFit());
    EXPECT_EQ(view.GetDelegate(), &controller);
    EXPECT_EQ(button.GetButtonType(), kButtonTypeRoundedRect);
    EXPECT_EQ(button.GetTitle(kControlStateNormal), "Close");
    EXPECT_EQ(button.GetTargetCount(), 1);
    // Nothing is shown before a load.
    EXPECT_EQ(view.GetSuperview(), nullptr);
    EXPECT_EQ(TouchSource::Shared().FindView(WebViewController::kCloseButtonViewName), nullptr);
}

TEST_F(WebViewControllerTest, LoadShowsThePageAndTheStatusBarAndASecondLoadReplacesIt)
{
    LoopbackServer server(
        [](const std::string& request)
        {
            // Compares with the start of the request, so the word elsewhere in the headers doesn't
            // count.
            bool second = request.find("GET /second") == 0;
            return Reply{second ? HttpResponse("404 Not Found", "", "<html>missing</html>")
                                : HttpResponse("200 OK", "Content-Type: text/html\r\n", "<html>first</html>")};
        },
        2);
    WebViewController controller;
    WebView& view = *controller.GetWebView();
    controller.Load(server.URL("/first"));
    // Checked before any pumping: Load itself puts the views up, without waiting for the reply.
    EXPECT_TRUE(Contains(*window, &view));
    EXPECT_TRUE(Contains(*window, controller.GetCloseButton().get()));
    EXPECT_FALSE(StatusBar::Shared().hidden);
    EXPECT_EQ(TouchSource::Shared().FindView(WebViewController::kCloseButtonViewName),
              controller.GetCloseButton().get());
    ASSERT_TRUE(PumpPageUntilLoaded(view, 20.0));
    EXPECT_EQ(view.GetDocument(), "<html>first</html>");

    // A server's error page is a page, as the platform's web view shows it.
    controller.Load(server.URL("/second"));
    ASSERT_TRUE(PumpPageUntilLoaded(view, 20.0));
    EXPECT_EQ(view.GetDocument(), "<html>missing</html>");
    EXPECT_EQ(view.GetLoadCount(), 2);
    // Loading again while shown keeps one of each view in the window.
    EXPECT_EQ(window->GetSubviews().size(), 2u);
}

TEST_F(WebViewControllerTest, FailedLoadsShowTheErrorPageWithTheDescriptionEscaped)
{
    // The input's own ampersand is escaped once, and the ampersands of the entities produced for
    // the brackets and quotes aren't escaped again.
    EXPECT_EQ(WebViewErrorPage("Connection <script>alert('x')</script> & \"more\""),
              "<html><center><font size=+5 color='red'>An error occurred:<br>Connection "
              "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;more&quot;</font></center></html>");

    const std::string prefix = "<html><center><font size=+5 color='red'>An error occurred:<br>";
    struct Case
    {
        const char* name;
        std::string url;
    };
    // Promises 100 bytes and sends 4, so the body ends 96 bytes short.
    LoopbackServer midBody(
        [](const std::string&) { return Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf"}; }, 1);
    const Case cases[] = {
        {"refused", ClosedPortURL()},
        {"not http", "ftp://127.0.0.1/file"},
        {"outside the network policy", "http://192.0.2.1/"},
        {"closed mid-body", midBody.URL("/cut")},
    };
    for (const Case& c : cases)
    {
        // A fresh controller per case, so an error page left by the case before can't satisfy the
        // checks.
        WebViewController controller;
        WebView& view = *controller.GetWebView();
        controller.Load(c.url);
        ASSERT_TRUE(PumpPageUntilLoaded(view, 20.0)) << c.name;
        const std::string& page = view.GetDocument();
        EXPECT_EQ(page.compare(0, prefix.size(), prefix), 0) << c.name << ": " << page;
        // Being longer than the fixed text on both sides means the description has at least one
        // character; its wording is left open.
        EXPECT_GT(page.size(), prefix.size() + std::string("</font></center></html>").size()) << c.name;
        // The first opening bracket after the prefix must be that of the closing font tag, so the
        // description holds no raw one.
        EXPECT_EQ(page.find('<', prefix.size()), page.find("</font>")) << c.name << ": " << page;
    }
}

TEST_F(WebViewControllerTest, ActionRemovesBothViewsAndDestructionStopsALoad)
{
    // A server that never answers: the load is still under way when the controller goes.
    LoopbackServer stalled([](const std::string&) { return Reply{"", true}; }, 1);
    {
        WebViewController controller;
        controller.Load(stalled.URL("/slow"));
        // Twenty rounds of 2 ms, about 40 ms in all, let the request get going; as no reply comes,
        // the view must still be loading afterwards.
        for (int i = 0; i < 20; ++i)
        {
            KavraPumpWWWConnections();
            Thread::Sleep(0.002);
        }
        EXPECT_TRUE(controller.GetWebView()->IsLoading());
        // Called in the middle of a load, so closing must not depend on the page having arrived.
        controller.Action();
        EXPECT_TRUE(window->GetSubviews().empty());
        EXPECT_TRUE(StatusBar::Shared().hidden);
        EXPECT_EQ(TouchSource::Shared().FindView(WebViewController::kCloseButtonViewName), nullptr);
        // Twice is harmless.
        controller.Action();
        // Puts both views back and leaves them up, so the end of this scope tests the destructor
        // with a shown overlay and a started load.
        controller.Load(stalled.URL("/slow"));
        EXPECT_EQ(window->GetSubviews().size(), 2u);
    }
    EXPECT_TRUE(window->GetSubviews().empty());
    // The connection went with the controller.
    EXPECT_EQ(KavraPumpWWWConnections(), 0);
}

// Adds nothing to the shell's fixture; the separate name keeps its test off the hand-made window
// of the fixture above.
class WebViewControllerRunTest : public shelltest::ShellRunTest
{
};

TEST_F(WebViewControllerRunTest, TheCloseButtonTappedByTheScriptResumesThePausedPlayer)
{
    LoopbackServer server("200 OK", "<html>news</html>", 1);
    std::unique_ptr<WebViewController> controller;
    int64_t pausedAt = -1;
    int64_t resumedAt = -1;
    bool shownWhilePaused = false;
    bool hiddenAfter = false;
    int pauseAfter = -1;
    // Works as a small state machine over frames: make the controller and load, wait for the load
    // to end, pause, then record the first frame after the pause. The early returns give each step
    // a frame of its own. The locals are captured by reference and read once Run is back.
    shelltest::FrameHook() = [&](int)
    {
        int64_t turn = Application::Shared()->GetTurn();
        // From the display link's first frame on: the start's frames run before the game's window is key.
        if (KavraAppController::Current()->kavraDisplayLink() == nullptr)
            return;
        if (!controller)
        {
            controller = std::make_unique<WebViewController>();
            controller->Load(server.URL("/news"));
            return;
        }
        // The end of loading may also mean an error page; the document check after the run tells
        // the two apart.
        if (pausedAt < 0 && !controller->GetWebView()->IsLoading())
        {
            shownWhilePaused = controller->GetWebView()->GetSuperview() != nullptr && !StatusBar::Shared().hidden;
            pausedAt = turn;
            SetPlayerPause(2);
            return;
        }
        if (pausedAt >= 0 && resumedAt < 0)
        {
            // pausedAt was set in an earlier frame, so this one is the first after the pause, and
            // the state is captured before later frames can change it.
            resumedAt = turn;
            pauseAfter = GetPlayerPause();
            hiddenAfter = controller->GetWebView()->GetSuperview() == nullptr &&
                          controller->GetCloseButton()->GetSuperview() == nullptr && StatusBar::Shared().hidden;
        }
    };
    // 160 and 16 are the middle of a 320 by 32 button. The tap at 90 leaves the page time to load,
    // and 120 ticks leave 30 more for the resumed player to run a frame.
    shelltest::WriteFile(folder / "script.txt", "@90 tap 0 160 16 view=web-close\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "120"});
    ASSERT_EQ(run.status, 0) << run.stdoutText << run.log;
    EXPECT_EQ(controller->GetWebView()->GetDocument(), "<html>news</html>");
    ASSERT_GE(pausedAt, 0) << "the page never arrived";
    // The pause must come before the tap, or the tap could not be what ends it.
    EXPECT_LT(pausedAt, 90);
    EXPECT_TRUE(shownWhilePaused);
    // The paused player ran no frame until the tap's turn resumed it.
    EXPECT_GE(resumedAt, 90);
    EXPECT_TRUE(hiddenAfter);
    EXPECT_EQ(pauseAfter, 0);
    controller.reset();
}
} // namespace
