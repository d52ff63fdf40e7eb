/*
 * Checks the host's Button through scripted touches and direct sends, and its WebView through a
 * loader that the test completes by hand. Touches go through the shared TouchSource, queued and
 * flushed one at a time, and a list of labels records which actions ran. The web view tests put a
 * stored callback in place of the network, then compare the delegate's calls and the loader's
 * starts and cancels with the expected sequence. The label list and the touch source outlive a
 * single test, so the button fixture clears both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/Button.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/WebView.h"

namespace
{
std::vector<std::string> s_ButtonCalls;

// The target pointer serves as a label, so it must point to a null-terminated string; the list
// then shows which targets ran and in what order.
void RecordAction(void* target, Button&)
{
    s_ButtonCalls.push_back(static_cast<const char*>(target));
}

class ButtonTouchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_ButtonCalls.clear();
        // Reset drops the registered names, so it has to come before RegisterView.
        TouchSource::Shared().Reset();
        // The button is named for scripted touches, as a shown close button is.
        button = std::make_shared<Button>(kButtonTypeRoundedRect, CGRect{0.0, 448.0, 320.0, 32.0});
        TouchSource::Shared().RegisterView("button", button.get());
        button->AddTarget(const_cast<char*>("up"), &RecordAction, kControlEventTouchUpInside);
        button->AddTarget(const_cast<char*>("down"), &RecordAction, kControlEventTouchDown);
    }
    void TearDown() override
    {
        // The source keeps a raw pointer, so the name has to go while the button is still alive.
        TouchSource::Shared().UnregisterView(button.get());
        TouchSource::Shared().Reset();
    }

    void Touch(int phase, double x, double y, int id = 0)
    {
        // The source finds the view by name, without a hit test, so a point outside the bounds
        // still reaches the button, which has to judge it.
        TouchSource::Shared().Queue(HostTouchUpdate{id, phase, x, y, 1, "button"});
        TouchSource::Shared().Flush(0.0);
    }

    std::shared_ptr<Button> button;
};

TEST_F(ButtonTouchTest, ATouchThatBeginsAndEndsInsideSendsTouchUpInside)
{
    struct Case
    {
        double beganX, beganY, endedX, endedY;
        std::vector<std::string> calls;
    };
    // Points are in the button's own coordinates (its bounds are 320 x 32).
    const Case cases[] = {
        {160, 16, 160, 16, {"down", "up"}},
        {0, 0, 319.5, 31.5, {"down", "up"}},
        {160, 16, 160, 40, {"down"}},   // lifted below the button
        {160, 16, -1, 16, {"down"}},    // lifted left of it
        {160, 40, 160, 16, {}},         // went down outside
        {320, 16, 160, 16, {}},         // the right edge is outside
    };
    for (const Case& c : cases)
    {
        // The source forgets a touch once it has ended, so id 0 can begin again in the next case.
        s_ButtonCalls.clear();
        Touch(kHostTouchBegan, c.beganX, c.beganY);
        Touch(kHostTouchEnded, c.endedX, c.endedY);
        EXPECT_EQ(s_ButtonCalls, c.calls) << c.beganX << "," << c.beganY << " -> " << c.endedX << "," << c.endedY;
        // Tracking has to stop wherever the finger lifts, even when no click is sent.
        EXPECT_FALSE(button->IsTracking());
    }
}

TEST_F(ButtonTouchTest, ACancelledTouchAndASecondFingerSendNoClick)
{
    Touch(kHostTouchBegan, 10, 10, 0);
    // The button already tracks finger 0, so this one must not add a second "down".
    Touch(kHostTouchBegan, 20, 10, 1);
    Touch(kHostTouchEnded, 20, 10, 1); // not the tracked finger
    Touch(kHostTouchCancelled, 10, 10, 0);
    EXPECT_EQ(s_ButtonCalls, (std::vector<std::string>{"down"}));

    button->SetEnabled(false);
    Touch(kHostTouchBegan, 10, 10);
    Touch(kHostTouchEnded, 10, 10);
    // The list was not cleared, so the same single entry shows that the disabled button added
    // nothing.
    EXPECT_EQ(s_ButtonCalls, (std::vector<std::string>{"down"}));
}

// Changes the sender's target list from inside a send, which would upset a send that walked the
// live list.
struct SelfRemovingTarget
{
    Button* button;
    int runs = 0;
    static void Run(void* target, Button& sender)
    {
        auto* self = static_cast<SelfRemovingTarget*>(target);
        ++self->runs;
        // The null action still has to match the entry added with Run, and ~0u sets every event
        // bit.
        sender.RemoveTarget(self, nullptr, ~0u);
        sender.AddTarget(const_cast<char*>("added"), &RecordAction, kControlEventTouchUpInside);
    }
};

TEST_F(ButtonTouchTest, TargetsRunInOrderOverACopyAndTitlesFallBackToNormal)
{
    Button other(kButtonTypeCustom);
    SelfRemovingTarget remover{&other};
    other.AddTarget(&remover, &SelfRemovingTarget::Run, kControlEventTouchUpInside);
    other.AddTarget(const_cast<char*>("second"), &RecordAction, kControlEventTouchUpInside);
    other.AddTarget(const_cast<char*>("second"), &RecordAction, kControlEventTouchDown);
    // Three AddTarget calls give two entries: "second" was added twice with the same action, and
    // its two events share one entry.
    EXPECT_EQ(other.GetTargetCount(), 2);

    other.SendActionsForControlEvents(kControlEventTouchUpInside);
    // The list changed during the run: the removed target ran once, the added one waits for the next.
    EXPECT_EQ(remover.runs, 1);
    EXPECT_EQ(s_ButtonCalls, (std::vector<std::string>{"second"}));
    other.SendActionsForControlEvents(kControlEventTouchUpInside);
    EXPECT_EQ(remover.runs, 1);
    // The labels add up over both sends: "second" from the first, then "second" and "added" from
    // the next.
    EXPECT_EQ(s_ButtonCalls, (std::vector<std::string>{"second", "second", "added"}));

    // Only the touch-up event goes. The entry stays for touch-down, so the combined mask below
    // still runs "second" once.
    other.RemoveTarget(const_cast<char*>("second"), &RecordAction, kControlEventTouchUpInside);
    s_ButtonCalls.clear();
    other.SendActionsForControlEvents(kControlEventTouchDown | kControlEventTouchUpInside);
    EXPECT_EQ(s_ButtonCalls, (std::vector<std::string>{"second", "added"}));

    EXPECT_EQ(other.GetTitle(kControlStateNormal), "");
    other.SetTitle("Close", kControlStateNormal);
    other.SetTitle("Closing", kControlStateHighlighted);
    EXPECT_EQ(other.GetTitle(kControlStateHighlighted), "Closing");
    EXPECT_EQ(other.GetTitle(kControlStateDisabled), "Close");
    other.SetTitle("Shut", kControlStateNormal);
    // A state without its own title follows a later change of the normal one.
    EXPECT_EQ(other.GetTitle(kControlStateSelected), "Shut");
}

// A loader the test finishes by hand.
class ManualLoader : public WebPageLoader
{
public:
    // Held apart from the loader because the view owns and destroys the loader, while the test
    // still needs the counts and the callback.
    struct Shared
    {
        std::vector<std::string> started;
        int cancels = 0;
        // Set only while a fetch runs, so it doubles as the running flag.
        std::function<void(const WebPageResult&)> pending;
    };
    explicit ManualLoader(std::shared_ptr<Shared> shared) : m_Shared(std::move(shared)) {}
    ~ManualLoader() override { Cancel(); }
    void Start(const std::string& url, std::function<void(const WebPageResult&)> done) override
    {
        EXPECT_FALSE(m_Shared->pending) << "started while a fetch runs";
        m_Shared->started.push_back(url);
        m_Shared->pending = std::move(done);
    }
    void Cancel() override
    {
        // Cancelling with nothing pending is not counted, so a Cancel followed by the destructor's
        // own counts once.
        if (!m_Shared->pending)
            return;
        ++m_Shared->cancels;
        m_Shared->pending = nullptr;
    }

private:
    std::shared_ptr<Shared> m_Shared;
};

void Complete(ManualLoader::Shared& shared, const WebPageResult& result)
{
    // Taken out and cleared before the call, so a callback that starts another load finds no fetch
    // running. The explicit null is needed because a moved-from std::function holds an unspecified
    // value.
    auto done = std::move(shared.pending);
    shared.pending = nullptr;
    // On failure this leaves only Complete, not the calling test.
    ASSERT_TRUE(done);
    done(result);
}

// Notes the view's state as seen inside each callback, so the tests also prove that the URL is set
// before the start call and the document before the finish call.
class RecordingWebDelegate : public WebViewDelegate
{
public:
    void WebViewDidStartLoad(WebView& view) override { calls.push_back("start " + view.GetURL()); }
    void WebViewDidFinishLoad(WebView& view) override { calls.push_back("finish " + view.GetDocument()); }
    void WebViewDidFailLoadWithError(WebView&, const std::string& description) override
    {
        calls.push_back("fail " + description);
    }
    std::vector<std::string> calls;
};

TEST(WebViewHost, LoadsShowTheirPageOrReportTheirErrorAndAReplacedLoadIsDropped)
{
    auto shared = std::make_shared<ManualLoader::Shared>();
    RecordingWebDelegate delegate;
    WebView view(CGRect{0, 16, 320, 432}, std::make_unique<ManualLoader>(shared));
    view.SetDelegate(&delegate);

    view.LoadRequest("http://127.0.0.1/a");
    EXPECT_TRUE(view.IsLoading());
    WebPageResult page;
    page.loaded = true;
    page.document = "<p>a</p>";
    Complete(*shared, page);
    EXPECT_EQ(view.GetDocument(), "<p>a</p>");
    EXPECT_FALSE(view.IsLoading());

    // A second load before the first ends: the first is cancelled and its result never arrives.
    view.LoadRequest("http://127.0.0.1/b");
    view.LoadRequest("http://127.0.0.1/c");
    // Only b counts: a had completed, so nothing was pending when b started.
    EXPECT_EQ(shared->cancels, 1);
    WebPageResult failed;
    // The loaded flag keeps its default, and the result is taken as a failure.
    failed.errorDescription = "Connection refused";
    Complete(*shared, failed);
    // A failed load keeps the document shown.
    EXPECT_EQ(view.GetDocument(), "<p>a</p>");
    EXPECT_EQ(view.GetURL(), "http://127.0.0.1/c");

    view.LoadHTMLString("<b>text</b>", "about:blank");
    EXPECT_EQ(view.GetDocument(), "<b>text</b>");
    // The page a and the HTML string count; b was cancelled and c failed, so neither does.
    EXPECT_EQ(view.GetLoadCount(), 2);
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"start http://127.0.0.1/a", "finish <p>a</p>", "start http://127.0.0.1/b",
                                        "start http://127.0.0.1/c", "fail Connection refused", "start about:blank",
                                        "finish <b>text</b>"}));
    // The HTML string needs no fetch, so about:blank is not among the started addresses.
    EXPECT_EQ(shared->started,
              (std::vector<std::string>{"http://127.0.0.1/a", "http://127.0.0.1/b", "http://127.0.0.1/c"}));
}

TEST(WebViewHost, DestructionWhileLoadingCancelsAndTellsNobody)
{
    auto shared = std::make_shared<ManualLoader::Shared>();
    RecordingWebDelegate delegate;
    {
        WebView view(CGRect{}, std::make_unique<ManualLoader>(shared));
        view.SetDelegate(&delegate);
        view.LoadRequest("http://127.0.0.1/slow");
    }
    // The shared state outlives the view and its loader, so it can still be read here.
    EXPECT_EQ(shared->cancels, 1);
    EXPECT_FALSE(shared->pending);
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"start http://127.0.0.1/slow"}));

    // Without a loader every request fails at once.
    WebView bare(CGRect{}, nullptr);
    bare.SetDelegate(&delegate);
    bare.LoadRequest("http://127.0.0.1/");
    // The failure arrives inside LoadRequest, so the view is no longer loading when the call
    // returns.
    EXPECT_EQ(delegate.calls.back(), "fail no page loader");
    EXPECT_FALSE(bare.IsLoading());
}
} // namespace
