#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/KavraADBanner.h"
#include "Classes/KavraAppController.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/KavraViewController.h"
#include "Platform/Host/Application.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/ScreenKeyboard.h"

namespace eventstest
{
// Every managed event handler called, with the run loop's turn: "Name@turn".
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

void Record(const char* name)
{
    // A click delivered in turn 13 is stored as "FireBannerWasClicked@13", so one string
    // comparison checks the handler, the order and the turn.
    Calls().push_back(std::string(name) + "@" + std::to_string(Application::Shared()->GetTurn()));
}

// Looked up like the other handlers, but it records nothing and so has no entry in the expected
// calls.
void RecreateDisplayList(void*, vantor::ArrayOf<void*>*, const vantor::Method*) {}
void FireDisplaysUpdated(void*, const vantor::Method*)
{
    Record("FireDisplaysUpdated");
}
void FireBannerWasClicked(void*, const vantor::Method*)
{
    Record("FireBannerWasClicked");
}
void FireBannerWasLoaded(void*, const vantor::Method*)
{
    Record("FireBannerWasLoaded");
}
void FireInterstitialWasLoaded(void*, const vantor::Method*)
{
    Record("FireInterstitialWasLoaded");
}

// This class and the two after it have no data: they exist to carry the static handlers into the
// registered image.
struct Display : vantor::Object
{
    VANTOR_DECLARE_CLASS(Display);
};
struct ADBannerView : vantor::Object
{
    VANTOR_DECLARE_CLASS(ADBannerView);
};
struct ADInterstitialAd : vantor::Object
{
    VANTOR_DECLARE_CLASS(ADInterstitialAd);
};
} // namespace eventstest

// The namespace, class and method strings in these blocks have to match those in
// LookUpEventHandlers, which finds the handlers by name alone.
VANTOR_CLASS_BEGIN(eventstest::Display, "KavraEngine", "Display", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("RecreateDisplayList", &eventstest::RecreateDisplayList)
VANTOR_STATIC_METHOD("FireDisplaysUpdated", &eventstest::FireDisplaysUpdated)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(eventstest::ADBannerView, "KavraEngine", "ADBannerView", vantor::Object,
                   vantor::kTypePublic)
VANTOR_STATIC_METHOD("FireBannerWasClicked", &eventstest::FireBannerWasClicked)
VANTOR_STATIC_METHOD("FireBannerWasLoaded", &eventstest::FireBannerWasLoaded)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(eventstest::ADInterstitialAd, "KavraEngine", "ADInterstitialAd", vantor::Object,
                   vantor::kTypePublic)
VANTOR_STATIC_METHOD("FireInterstitialWasLoaded", &eventstest::FireInterstitialWasLoaded)
VANTOR_CLASS_END()

namespace
{
using shelltest::FrameHook;

// The test bundle's script manager lists no assemblies: the event handlers are looked up once the engine
// has started.
void LookUpEventHandlers()
{
    // Writes into the script manager's shared record. Each class is fetched before its methods,
    // since the method lookup starts from the class pointer.
    CommonScriptingClasses& classes = GetScriptManagerRecord().commonClasses;
    ScriptingImagePtr image = ScriptingFindAssemblyImage("KavraEngine.dll");
    classes.intptr = FindScriptingClass("mscorlib.dll", "System", "IntPtr");
    classes.display = ScriptingClassFromName(image, "KavraEngine", "Display");
    classes.display_RecreateDisplayList =
        FindScriptingMethodInHierarchy(classes.display, "RecreateDisplayList", 0);
    classes.display_FireDisplaysUpdated =
        FindScriptingMethodInHierarchy(classes.display, "FireDisplaysUpdated", 0);
    classes.adBannerView = ScriptingClassFromName(image, "KavraEngine", "ADBannerView");
    classes.adBannerView_FireBannerWasClicked =
        FindScriptingMethodInHierarchy(classes.adBannerView, "FireBannerWasClicked", 0);
    classes.adBannerView_FireBannerWasLoaded =
        FindScriptingMethodInHierarchy(classes.adBannerView, "FireBannerWasLoaded", 0);
    classes.adInterstitialAd = ScriptingClassFromName(image, "KavraEngine", "ADInterstitialAd");
    classes.adInterstitialAd_FireInterstitialWasLoaded =
        FindScriptingMethodInHierarchy(classes.adInterstitialAd, "FireInterstitialWasLoaded", 0);
}

class PlatformEventsRunTest : public shelltest::ShellRunTest
{
protected:
    void SetUp() override
    {
        // The table is static, so its address stays valid after SetUp returns. The call list also
        // outlives a test and is emptied before the run can add to it.
        static const vantor::DescribeFn kImage[] = {&eventstest::Display::VantorDescribe,
                                                    &eventstest::ADBannerView::VantorDescribe,
                                                    &eventstest::ADInterstitialAd::VantorDescribe};
        vantor::RegisterImage("KavraEngine.dll", kImage);
        eventstest::Calls().clear();
        ShellRunTest::SetUp();
    }
};

// What one frame saw.
struct FrameSeen
{
    int64_t turn;
    bool keyboardActive;
    bool keyboardDone;
    std::string text;
};

TEST_F(PlatformEventsRunTest, ScriptedBannerInterstitialDisplayAndKeyboardEventsReachScriptsOncePerFrame)
{
    std::unique_ptr<KavraADBanner> banner;
    std::unique_ptr<KavraInterstitialAd> interstitial;
    ScreenKeyboardRecord keyboard;
    // The interstitial's presenter, alive for the whole run (the holder does not keep it).
    KavraDefaultViewController presenter;
    std::vector<FrameSeen> frames;
    int64_t shownAt = -1;
    // The hook holds the test's locals by reference, so it is valid only while this test body
    // runs.
    FrameHook() = [&](int)
    {
        KavraAppController* controller = KavraAppController::Current();
        int64_t turn = Application::Shared()->GetTurn();
        // From the display link's first frame on: the start's frames run before the root controller is
        // the game's.
        if (!banner && controller->kavraDisplayLink() != nullptr)
        {
            // The empty banner pointer makes this block run once. The handlers are looked up
            // first, so they are in place before the banner or the interstitial can report
            // anything.
            LookUpEventHandlers();
            banner = std::make_unique<KavraADBanner>(controller->kavraView(), 1);
            interstitial = std::make_unique<KavraInterstitialAd>(&presenter, true);
            keyboard.Open("", 0, false, false, true, false, "Password");
        }
        // The test is for turn 18 or later, not for 18 exactly, because a turn may pass without a
        // frame. The turn really used is kept in shownAt for the checks below.
        if (turn >= 18 && shownAt < 0)
        {
            shownAt = turn;
            interstitial->show();
        }
        frames.push_back(
            FrameSeen{turn, ScreenKeyboardIsActive(), ScreenKeyboardIsDone(), ScreenKeyboardGetText()});
    };
    // Each entry is "@turn event". The banner loads before the screen connects, yet the display
    // call is expected first, so the order of delivery is not the order of arrival.
    shelltest::WriteFile(folder / "script.txt",
                         "@5 ad banner-loaded\n@5 screen-connect 3 640x480\n@5 ad interstitial-loaded\n"
                         "@5 ad banner-loaded\n@8 ad banner-action\n@12 ad banner-finish\n"
                         "@14 kb-type \"hunt\"\n@15 kb-type \"er2\"\n@16 kb-done\n@16 kb-done\n"
                         "@22 ad interstitial-close\n@23 ad banner-fail \"no fill\"\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "30"});
    ASSERT_EQ(run.status, 0) << run.stdoutText << run.log;

    // An event waits for the next frame that runs. The banner's action ends in turn 12, but turns
    // 9 to 12 have no frame, so the click is expected in turn 13 or later. The search relies on
    // frames being stored in turn order.
    auto firstFrameFrom = [&](int64_t turn)
    {
        for (const FrameSeen& seen : frames)
            if (seen.turn >= turn)
                return seen.turn;
        return int64_t(-1);
    };
    // The range includes from and leaves out to, so 9 and 13 cover turns 9, 10, 11 and 12.
    auto framesBetween = [&](int64_t from, int64_t to)
    {
        int count = 0;
        for (const FrameSeen& seen : frames)
            count += seen.turn >= from && seen.turn < to ? 1 : 0;
        return count;
    };
    const std::string loadedAt = std::to_string(firstFrameFrom(5));
    const std::string clickedAt = std::to_string(firstFrameFrom(12));
    // Displays first; two loads in one turn give one call; the paused player runs no frame while the
    // banner's action or the interstitial covers the game.
    EXPECT_EQ(eventstest::Calls(),
              (std::vector<std::string>{"FireDisplaysUpdated@" + loadedAt, "FireBannerWasLoaded@" + loadedAt,
                                        "FireInterstitialWasLoaded@" + loadedAt,
                                        "FireBannerWasClicked@" + clickedAt}));
    // A frame's block runs before the script's events of its turn: the frame of the action's turn still
    // runs, the one of the finishing turn does not.
    EXPECT_EQ(framesBetween(9, 13), 0);
    EXPECT_GE(framesBetween(13, 18), 1);
    ASSERT_GE(shownAt, 18);
    // If the interstitial is shown in turn 18, turns 19 to 22 must be without a frame; it closes
    // in 22 and frames return from 23.
    EXPECT_EQ(framesBetween(shownAt + 1, 23), 0);
    EXPECT_GE(framesBetween(23, 30), 1);
    EXPECT_EQ(KavraInterstitialPresentingState(), kInterstitialIdle);

    // The keyboard came up, took the typing and ended with Done.
    auto seenAt = [&](int64_t turn)
    {
        // When the turn had no frame, the text "(no frame)" makes the comparison fail instead of
        // passing for an empty keyboard.
        for (const FrameSeen& seen : frames)
            if (seen.turn == turn)
                return seen;
        return FrameSeen{-1, false, false, "(no frame)"};
    };
    const FrameSeen beforeTyping = seenAt(14);
    EXPECT_TRUE(beforeTyping.keyboardActive);
    EXPECT_FALSE(beforeTyping.keyboardDone);
    EXPECT_EQ(beforeTyping.text, "");
    // The frame of turn 16 has both pieces typed in turns 14 and 15, "hunt" and "er2", but not yet
    // the Done of its own turn.
    const FrameSeen typed = seenAt(16);
    EXPECT_TRUE(typed.keyboardActive);
    EXPECT_FALSE(typed.keyboardDone);
    EXPECT_EQ(typed.text, "hunter2");
    const FrameSeen& last = frames.back();
    EXPECT_TRUE(last.keyboardDone);
    EXPECT_FALSE(last.keyboardActive);
    EXPECT_EQ(last.text, "hunter2");
    // Secure text is never printed.
    EXPECT_EQ(run.stdoutText.find("hunter2"), std::string::npos);
    EXPECT_EQ(run.log.find("hunter2"), std::string::npos);
    EXPECT_NE(run.stdoutText.find("ADBannerView error: no fill\n"), std::string::npos);

    // The interstitial goes before presenter does; left to scope exit, presenter would be
    // destroyed first, as it is declared later.
    interstitial.reset();
    banner.reset();
    keyboard.Release();
    // The presenting state is kept outside the objects, so it is cleared for later tests.
    KavraResetInterstitialPresentingState();
}
} // namespace
