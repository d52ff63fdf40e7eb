/*
 * Exercises script parsing, keyboard handling and advertisement delivery through the host's public
 * calls. The parser tests turn text into an EventScript and read its events back by position, or
 * compare a refused line's full error text. The keyboard tests run the other way: they move the
 * first responder or drive HostKeyboard, then compare what the fixture's observer wrote down, in
 * order. The notification centre, the keyboard, the advertising client and the list of live
 * banners are reached through static or free functions and so are shared between tests, which is
 * why the tests clear what they set up.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/AdClient/AdClient.h"
#include "Platform/Host/Ads.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/TextInput.h"

namespace
{
// One good script checks the mapping from words to kinds, values and payloads; a table of bad
// lines then checks the refusals. Both halves use the same script and error objects.
TEST(EventScript, KeyboardAndAdvertisementCommands)
{
    EventScript script;
    std::string error;
    // The text passes through two layers of escaping. The compiler turns \\\\\\n into the four
    // characters \\\n, and the parser then turns those into one backslash and a line feed. Several
    // lines may share a tick: both @2 commands are kept, in file order.
    ASSERT_TRUE(
        ParseEventScript("@1 kb-type \"say \\\"hi\\\"\\\\\\n\"\n@2 kb-done\n@2 kb-cancel\n@3 kb-return\n"
                         "@3 kb-system-hide\n@4 kb-frame\n@4 kb-frame 0 200.5 320 279.5\n"
                         "@5 ad banner-fail \"no fill\"\n@5 ad interstitial-close\n"
                         "@6 ad-video skip\n@6 ad-video fail\n@6 ad-video finish\n",
                         "s", script, error))
        << error;
    // Fatal on purpose: the checks below index up to event 11, so a shorter list would be read
    // past its end.
    ASSERT_EQ(script.events.size(), 12u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kKeyboardType);
    EXPECT_EQ(*script.events[0].payload, "say \"hi\"\\\n");
    const ScriptEvent::Kind kinds[] = {ScriptEvent::kKeyboardDone,   ScriptEvent::kKeyboardCancel,
                                       ScriptEvent::kKeyboardReturn, ScriptEvent::kKeyboardSystemHide,
                                       ScriptEvent::kKeyboardFrame,  ScriptEvent::kKeyboardFrame};
    // Event 0 is the kb-type line checked above, so kinds[0] belongs to event 1 and kinds[5] to
    // event 6.
    for (size_t i = 0; i < std::size(kinds); ++i)
        EXPECT_EQ(script.events[i + 1].kind, kinds[i]) << i;
    // A bare kb-frame leaves the frame unset, which keeps it distinct from a frame given as four
    // zeros.
    EXPECT_FALSE(script.events[5].keyboardFrame.has_value());
    EXPECT_EQ(*script.events[6].keyboardFrame, (std::vector<double>{0.0, 200.5, 320.0, 279.5}));
    EXPECT_EQ(script.events[7].kind, ScriptEvent::kAd);
    // Advertisement lines share the kind kAd; the value tells which command it was, and the
    // payload carries the message of banner-fail.
    EXPECT_EQ(script.events[7].value, ScriptEvent::kBannerFail);
    EXPECT_EQ(*script.events[7].payload, "no fill");
    EXPECT_EQ(script.events[8].value, ScriptEvent::kInterstitialClose);
    // Same order as the @6 lines of the script: skip, fail and finish land at events 9, 10 and 11.
    const int videoResults[] = {ScriptEvent::kVideoSkip, ScriptEvent::kVideoFail, ScriptEvent::kVideoFinish};
    for (size_t i = 0; i < std::size(videoResults); ++i)
    {
        EXPECT_EQ(script.events[9 + i].kind, ScriptEvent::kAd);
        EXPECT_EQ(script.events[9 + i].value, videoResults[i]);
    }

    // Pairs of a bad line and its whole error text, where "s" is the script name given to the
    // parser and 1 the line in it. The kb-type rows are no quotes, a bare quote inside the text,
    // an escape that is not accepted, an end quote that is itself escaped, and no end quote. The
    // kb-frame rows include trailing characters (4x), a number too large for a double (1e999),
    // nan, a negative width, and three or five numbers instead of four. A known ad command with
    // wrong arguments gets its own message, while an unknown one gets the list of commands.
    const char* cases[][2] = {
        {"@1 kb-type hello", "script s:1: kb-type takes a text in double quotes"},
        {"@1 kb-type \"a\"b\"", "script s:1: kb-type takes a text in double quotes"},
        {"@1 kb-type \"a\\t\"", "script s:1: kb-type takes a text in double quotes"},
        {"@1 kb-type \"a\\\"", "script s:1: kb-type takes a text in double quotes"},
        {"@1 kb-type \"a", "script s:1: kb-type takes a text in double quotes"},
        {"@1 kb-done now", "script s:1: kb-done takes no arguments"},
        {"@1 kb-frame 1 2 3 4x",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 kb-frame 1 2 3 1e999",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 kb-frame 1 2 3",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 kb-frame 1 2 3 4 5",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 kb-frame 0 0 -3 4",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 kb-frame 0 nan 3 4",
         "script s:1: kb-frame takes no arguments or X Y W H (a width and height of 0 or more)"},
        {"@1 ad banner-loaded twice", "script s:1: ad banner-loaded takes no arguments"},
        {"@1 ad banner-fail", "script s:1: ad banner-fail takes a message in double quotes"},
        {"@1 ad",
         "script s:1: ad takes banner-loaded, banner-action, banner-finish, banner-fail \"MESSAGE\", "
         "interstitial-loaded or interstitial-close"},
        {"@1 ad-video", "script s:1: ad-video takes finish, skip or fail"},
        {"@1 ad-video skip now", "script s:1: ad-video takes finish, skip or fail"},
        {"@1 video-kit", "script s:1: video-kit takes available or unavailable"},
        {"@1 video-kit on", "script s:1: video-kit takes available or unavailable"},
        {"@1 video-kit available now", "script s:1: video-kit takes available or unavailable"},
        {"@1 ad video-loaded",
         "script s:1: ad takes banner-loaded, banner-action, banner-finish, banner-fail "
         "\"MESSAGE\", interstitial-loaded or interstitial-close"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseEventScript(c[0], "s", script, error)) << c[0];
        // Comparing the whole string also shows that a failure replaces the previous message
        // instead of adding to it.
        EXPECT_EQ(error, c[1]);
    }
}

// The video kit's line: available gives 1, unavailable 0.
TEST(EventScript, VideoKitLines)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(ParseEventScript("@3 video-kit unavailable\n@4 video-kit available\n", "s", script, error)) << error;
    ASSERT_EQ(script.events.size(), 2u);
    EXPECT_EQ(script.events[0].kind, ScriptEvent::kVideoKit);
    EXPECT_EQ(script.events[0].tick, 3);
    EXPECT_EQ(script.events[0].value, 0);
    EXPECT_EQ(script.events[1].kind, ScriptEvent::kVideoKit);
    EXPECT_EQ(script.events[1].value, 1);
}

// The script's ad-video line decides the advertising client's next video.
TEST(EventScript, AdVideoLineSetsTheClientsNextResult)
{
    // The client keeps its state between tests, so it is reset here and again at the end;
    // otherwise a result chosen here could reach another test.
    adclient::Reset();
    // Zero seconds of video keeps the wait below short.
    adclient::SetVideoSeconds(0.0);
    adclient::Initialize("game", false);
    ScriptEvent skip;
    skip.kind = ScriptEvent::kAd;
    skip.value = ScriptEvent::kVideoSkip;
    // Has to come before Show, because the line chooses the result of the next video.
    DeliverAdScriptEvent(skip);
    std::vector<int> results;
    adclient::ShowOptions options;
    // Captures results by reference, so the vector must outlive the show; the loop below and the
    // final Reset both run while it is still in scope.
    options.resultCallback = [&](adclient::ShowResult result) { results.push_back(result); };
    ASSERT_TRUE(adclient::Show("video", options));
    // Gives up after 5000 rounds of at least 1 ms, about five seconds, so a callback that does not
    // arrive fails the comparison below instead of hanging the run.
    for (int i = 0; i < 5000 && results.empty(); ++i)
    {
        adclient::Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(results, std::vector<int>{adclient::kSkipped});
    adclient::Reset();
}

// Keyboard notifications as "name x y w h".
class HostKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture's address is the observer key for the three names, which lets TearDown
        // remove them with one call.
        for (const char* name : {kKeyboardDidShowNotification, kKeyboardWillHideNotification,
                                 kKeyboardDidChangeFrameNotification})
            NotificationCenter::Default().AddObserver(
                this, name,
                [this](const Notification& n)
                {
                    // The cast is unchecked: a notification under one of these names must carry a
                    // KeyboardNotificationInfo. The int conversions below drop fractions, so the
                    // expected strings hold whole points.
                    const CGRect& f = static_cast<const KeyboardNotificationInfo*>(n.userInfo)->frameEnd;
                    posted.push_back(n.name + " " + std::to_string(int(f.x)) + " " +
                                     std::to_string(int(f.y)) + " " + std::to_string(int(f.width)) + " " +
                                     std::to_string(int(f.height)));
                });
        window->AddSubview(field);
        window->AddSubview(textView);
    }
    void TearDown() override
    {
        // The handlers capture this, and the centre outlives the fixture, so they must go before
        // the fixture is destroyed. Removing them first also keeps anything posted during Reset
        // out of the record.
        NotificationCenter::Default().RemoveObserver(this);
        HostKeyboard::Reset();
    }

    // Notifications since the last clear, oldest first.
    std::vector<std::string> posted;
    std::shared_ptr<View> window = std::make_shared<View>(CGRect{0.0, 0.0, 480.0, 320.0});
    std::shared_ptr<TextField> field = std::make_shared<TextField>(CGRect{0.0, 0.0, 100.0, 30.0});
    std::shared_ptr<TextView> textView = std::make_shared<TextView>(CGRect{0.0, 40.0, 100.0, 30.0});
};

// Follows one keyboard through showing, changing owner, being moved off the screen and back, and
// being hidden by the system.
TEST_F(HostKeyboardTest, TheKeyboardFollowsTheFirstResponder)
{
    // Nothing is first responder yet, so both calls report false.
    EXPECT_FALSE(HostKeyboard::Type("x"));
    EXPECT_FALSE(HostKeyboard::MoveTo(nullptr));
    // Posts the frame change before the did-show. The keyboard sits at the bottom of the 320-point
    // height: 320 - 162 = 158.
    field->BecomeFirstResponder();
    // Landscape: 162 points high.
    EXPECT_EQ(posted, (std::vector<std::string>{"UIKeyboardDidChangeFrameNotification 0 158 480 162",
                                                "UIKeyboardDidShowNotification 0 158 480 162"}));
    posted.clear();
    // Moving the first responder keeps the keyboard up.
    textView->BecomeFirstResponder();
    EXPECT_FALSE(field->IsFirstResponder());
    EXPECT_TRUE(posted.empty());
    // Typed text goes to the current first responder, and return adds a line feed in a text view.
    ASSERT_TRUE(HostKeyboard::Type("a"));
    ASSERT_TRUE(HostKeyboard::PressReturn());
    EXPECT_EQ(textView->GetText(), "a\n");
    // With y at 320 the keyboard starts at the bottom edge, so no part of it is on screen and
    // IsShown turns false, although the text view has not resigned.
    CGRect below{0.0, 320.0, 480.0, 162.0};
    ASSERT_TRUE(HostKeyboard::MoveTo(&below));
    EXPECT_FALSE(HostKeyboard::IsShown());
    // A null frame puts the keyboard back in its normal place, y 158.
    ASSERT_TRUE(HostKeyboard::MoveTo(nullptr));
    EXPECT_TRUE(HostKeyboard::IsShown());
    // Lowers the keyboard without taking the first responder away, unlike resigning.
    ASSERT_TRUE(HostKeyboard::SystemHide());
    EXPECT_TRUE(textView->IsFirstResponder());
    // Already down: resigning posts nothing more.
    textView->ResignFirstResponder();
    // One entry for each of the two moves and one for SystemHide. Moving off the screen counts as
    // a frame change and posts no will-hide; the will-hide carries the frame the keyboard is
    // leaving, not one below the screen.
    EXPECT_EQ(posted, (std::vector<std::string>{"UIKeyboardDidChangeFrameNotification 0 320 480 162",
                                                "UIKeyboardDidChangeFrameNotification 0 158 480 162",
                                                "UIKeyboardWillHideNotification 0 158 480 162"}));
    EXPECT_EQ(HostKeyboard::FirstResponder(), nullptr);
}

// Which toolbar buttons can be tapped depends on the first responder: its input accessory view in
// one case, the toolbar that holds it in the other.
TEST_F(HostKeyboardTest, ToolbarButtonsAndReturnReachTheirActions)
{
    std::vector<std::string> actions;
    auto accessory = std::make_shared<Toolbar>(CGRect{0.0, 0.0, 480.0, 48.0});
    accessory->SetItems(
        {BarButtonItem{kBarButtonSystemItemDone, nullptr, [&] { actions.push_back("done"); }}});
    textView->inputAccessoryView = accessory;
    auto holder = std::make_shared<Toolbar>(CGRect{0.0, 100.0, 480.0, 48.0});
    window->AddSubview(holder);
    // An item can carry a view instead of an action. Setting the items moves the field out of the
    // window and into the toolbar, as the superview check confirms.
    holder->SetItems(
        {BarButtonItem{-1, field, nullptr},
         BarButtonItem{kBarButtonSystemItemCancel, nullptr, [&] { actions.push_back("cancel"); }}});
    EXPECT_EQ(field->GetSuperview(), holder.get());
    field->shouldReturn = [&]
    {
        actions.push_back("return");
        return true;
    };

    textView->BecomeFirstResponder();
    // The text view's accessory has a done button but no cancel button, so the second tap finds
    // nothing and returns false. Once the field is first responder, the cancel button beside it in
    // the holder is found.
    EXPECT_TRUE(HostKeyboard::TapToolbarItem(kBarButtonSystemItemDone));
    EXPECT_FALSE(HostKeyboard::TapToolbarItem(kBarButtonSystemItemCancel));
    field->BecomeFirstResponder();
    EXPECT_TRUE(HostKeyboard::TapToolbarItem(kBarButtonSystemItemCancel));
    EXPECT_TRUE(HostKeyboard::PressReturn());
    // In a text field return calls shouldReturn and, even when that gives true, adds no line feed
    // to the text.
    EXPECT_EQ(field->GetText(), "");
    EXPECT_EQ(actions, (std::vector<std::string>{"done", "cancel", "return"}));
    // A first responder that goes away leaves none.
    holder->SetItems({});
    window.reset();
    // The toolbar's items were cleared above, so this drops the test's own reference while the
    // field is still first responder; the keyboard must not be left with a dangling pointer.
    field.reset();
    EXPECT_EQ(HostKeyboard::FirstResponder(), nullptr);
}

// Destroys another banner when its own ad loads.
class DestroyingDelegate : public BannerViewDelegate
{
public:
    // Owned here so that the callback can destroy it in the middle of a delivery. A further load
    // would reset an empty pointer, which does nothing.
    std::unique_ptr<BannerView> victim;
    int loads = 0;
    bool BannerViewActionShouldBegin(BannerView&, bool) override { return false; }
    void BannerViewActionDidFinish(BannerView&) override {}
    void BannerViewDidLoadAd(BannerView&) override
    {
        ++loads;
        victim.reset();
    }
    void BannerViewDidFailToReceiveAd(BannerView&, const std::string&) override {}
};

TEST(HostAds, DeliveriesSkipBannersDestroyedOnTheWayAndRefusedActions)
{
    // Declared before the banner so that it is destroyed after it, since the banner points to it.
    DestroyingDelegate delegate;
    BannerView first;
    first.delegate = &delegate;
    delegate.victim = std::make_unique<BannerView>(kBannerAdTypeMediumRectangle);
    delegate.victim->delegate = &delegate;
    ASSERT_EQ(BannerView::LiveBanners().size(), 2u);
    // The first banner's callback destroys the second while the delivery is still going through
    // the banners. Telling the second one as well would use a freed object; loads staying at 1
    // shows that it is skipped.
    BannerView::DeliverLoaded();
    EXPECT_EQ(delegate.loads, 1);
    EXPECT_EQ(BannerView::LiveBanners().size(), 1u);
    // The delegate refuses actions: none is in progress, so none finishes.
    BannerView::DeliverActionBegan();
    EXPECT_FALSE(first.actionInProgress);
    // The width offered is taken whole, while the height depends on the size: 66 for 1024x768 and
    // 50 for 320x480.
    EXPECT_EQ(first.SizeThatFits(CGSize{1024.0, 768.0}), (CGSize{1024.0, 66.0}));
    EXPECT_EQ(first.SizeThatFits(CGSize{320.0, 480.0}), (CGSize{320.0, 50.0}));
}
} // namespace
