// The popup manager and window on the standard prefab from the resources, placed under the UI root: the
// open and close timings on real time, the after-close callback and the instance made again, message
// heights, pages, button captions and sounds, one answer per open, the flip of a popup asked for from a
// button callback, amounts, a show during the close fade, a close with no window, and the faults of the
// game's data.

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace popupwindowtest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::PopupButton;
using game::PopupManager;
using game::PopupWindow;
using menustest::FadeListener;
using menustest::ProbePopup;
using servicestest::S;

// Each caption key's text is "<key>!".
std::string CaptionTable()
{
    // The entries go into one JSON array of ten objects. The separator is put before every entry
    // but the first, so no comma trails at the end.
    std::string table = "[";
    for (int i = 0; i < 10; ++i)
        table += std::string(i ? ", " : "") + "{\"key\": \"" + t::kPopupCaptionKeys[i] + "\", \"en\": \"" +
                 t::kPopupCaptionKeys[i] + "!\"}";
    return table + "]";
}

// Goes through CaptionKey rather than the key table, so a kind outside the table gets the same
// fallback as the code under test: Caption(99) equals Caption(0).
std::string Caption(int kind)
{
    return std::string(PopupButton::CaptionKey(kind)) + "!";
}

// Holds what the popup tests share. The prefab is not registered in SetUp, because some tests need
// its absence; a test that wants a window calls AddStandardPrefab before its first show.
class PopupTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The manager is a static that outlives a test. It is cleared before and after each one,
        // so no test starts with the window or pending close of another.
        PopupManager::s_Instance = nullptr;
        AddTextResource(t::kLocalisationAsset, CaptionTable().c_str());
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        // Kept in a member because one test compares the popup's parent with it and another
        // deactivates it to take the root away.
        root = &MakeObject(t::kUiRootName);
        listener = FadeListener::New();
        second = FadeListener::New();
    }
    void TearDown() override
    {
        PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    // The hooks lend the rig this fixture's own ways of making objects and behaviours. The built
    // prefab stays in a member, so its parts remain reachable for the whole test.
    void AddStandardPrefab()
    {
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k)
                                       { return AddBehaviourOfClass(o, k); }};
        prefab = menustest::BuildStandardPopupPrefab(hooks);
        AddResource(t::kStandardPopupPrefab, *prefab.root);
    }
    static PopupManager* Popups() { return PopupManager::GetInstance(); }
    // Null when no popup is alive. Tests that call through it do so after a show that is known to
    // have worked.
    static PopupWindow* Window() { return Popups()->LiveWindow(); }
    // Each call makes a new button, but all of them raise the one counter in listener, so a test
    // sees how many answers were given and not which button gave them.
    PopupButton* Counting(int kind) { return PopupButton::New(listener->Counting(), kind); }
    // Kind 2 is the first button and kind 1 the second. Both count on listener, which leaves
    // second free for close callbacks.
    void ShowTwo() { Popups()->Show(S("Title"), 0, S("Message"), Counting(2), Counting(1)); }

    ::GameObject* root = nullptr;
    menustest::PopupPrefab prefab;
    vantor::Ref<FadeListener> listener;
    // A counter apart from listener, so that a callback run by closing is not mistaken for a
    // button's answer.
    vantor::Ref<FadeListener> second;
};

// The parameter is the time scale. The expected frame counts are the same for each value, which is
// how the tests show that the fades ignore it.
class PopupTimeTest : public PopupTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(PopupTimeTest, OpenFadesTheBackdropThenTheWindowOnRealTime)
{
    AddStandardPrefab();
    // At a scale of 0.0001 a fade on scaled time would need 10,000 times as many frames and would
    // run into the limit of 100 below.
    SetTimeScale(GetParam());
    ShowTwo();
    menustest::VisiblePopup seen = ProbePopup();
    ASSERT_TRUE(seen.shown);
    // Read before any frame has run: the popup counts as shown from the call itself, while both
    // fades still stand at their start.
    EXPECT_EQ(seen.backdropAlpha, 0.0f);
    EXPECT_EQ(seen.windowAlpha, 0.0f);
    // The instance sits under the UI root at unit scale.
    vantor::Ref<ke::Transform> parent(Popups()->standardPopup->get_transform()->get_parent());
    ASSERT_NE(parent.Get(), nullptr);
    EXPECT_EQ(parent->GetGameObject()->GetInstanceID(), root->GetInstanceID());
    // The backdrop ends at half opacity, not at 1. The tolerance admits 12 or 13 frames.
    const int backdropFrames = FramesUntil([] { return ProbePopup().backdropAlpha == 0.5f; }, 100);
    EXPECT_NEAR(backdropFrames, 12.5, 0.5);
    // Counted from the frame in which the backdrop reached 0.5, so the whole opening takes about
    // 12 + 36 = 48 frames.
    const int windowFrames = FramesUntil([] { return ProbePopup().windowAlpha == 1.0f; }, 100);
    EXPECT_NEAR(windowFrames, 36, 1);
    // Meanwhile the window glided from its home (0) nearly all of its 20 units down.
    EXPECT_NEAR(ProbePopup().windowY, -20.0f, 0.1f);
    EXPECT_EQ(ProbePopup().backdropAlpha, 0.5f);
}

TEST_P(PopupTimeTest, HideThenRunsTheCallbackOnceTheBackdropIsGoneAndDestroysTheInstance)
{
    AddStandardPrefab();
    SetTimeScale(GetParam());
    ShowTwo();
    FramesUntil([] { return ProbePopup().windowAlpha == 1.0f; }, 100);
    // This reference outlives the instance. The managed object can still be asked for its instance
    // ID at the end of the test, after the engine object is gone.
    vantor::Ref<ke::GameObject> first(Popups()->standardPopup);
    Popups()->HideThen(second->Counting());
    const int frames = FramesUntil([&] { return second->calls > 0; }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(second->calls, 1);
    // The destruction is asked for by the frame after the callback, not in the callback's own
    // frame.
    RunFrame();
    EXPECT_FALSE(ke::Object::Exists(first.Get()));
    EXPECT_EQ(Window(), nullptr);
    // Forty frames are longer than a whole close of about 36, so a callback that ran a second time
    // would show up here.
    RunFrames(40);
    EXPECT_EQ(second->calls, 1);
    // The next show makes a new instance.
    ShowTwo();
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(ke::Object::Exists(Popups()->standardPopup.Get()));
    EXPECT_NE(Popups()->standardPopup->GetInstanceID(), first->GetInstanceID());
}

// The first value is normal speed, the second a game that is all but frozen, as in a pause.
INSTANTIATE_TEST_SUITE_P(TimeScales, PopupTimeTest, ::testing::Values(1.0f, 0.0001f));

TEST_F(PopupTest, ShowSetsTitleMessageIconAndTwoButtons)
{
    AddStandardPrefab();
    // The [br] mark in a message becomes a line break, icon kind 1 is the warning sprite, and the
    // buttons keep the order of the arguments.
    Popups()->Show(S("Sell?"), 1, S("Line one[br]line two"), Counting(6), Counting(4));
    menustest::VisiblePopup seen = ProbePopup();
    EXPECT_EQ(seen.title, "Sell?");
    EXPECT_EQ(seen.message, "Line one\nline two");
    EXPECT_EQ(seen.icon, t::kPopupIconWarning);
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{Caption(6), Caption(4)}));
    // A second show replaces the content and starts the fade again from 0.
    RunFrames(20);
    // Twenty frames are past the backdrop's 12 or 13, so the alpha of 0 checked below can come
    // only from a restarted fade. Nobody has answered the first popup, so the new content is there
    // at once, without a flip.
    Popups()->ShowSingle(S("Done"), 0, S("Sold"), Counting(0));
    seen = ProbePopup();
    EXPECT_EQ(seen.title, "Done");
    EXPECT_EQ(seen.icon, t::kPopupIconInfo);
    EXPECT_EQ(seen.buttons, (std::vector<std::string>{Caption(0)}));
    EXPECT_EQ(seen.backdropAlpha, 0.0f);
    EXPECT_EQ(seen.windowAlpha, 0.0f);
    // Icon kinds other than 0 and 1 keep the sprite; a null title and message are shown empty.
    Popups()->Show(nullptr, 5, nullptr, Counting(0), nullptr);
    seen = ProbePopup();
    // The sprite kept is that of the show just before, kind 0, and not the warning of the first
    // one.
    EXPECT_EQ(seen.icon, t::kPopupIconInfo);
    EXPECT_EQ(seen.message, "");
}

TEST_F(PopupTest, TheMessageSizesTheWindowUpToItsCap)
{
    AddStandardPrefab();
    ShowTwo();
    struct Case
    {
        int labelHeight;
        const char* message;
        int windowHeight;
    };
    const std::string longMessage(5000, 'x');
    // The window is 227 higher than its label and stops at 400: 100 gives 327, 173 gives exactly
    // 400, and 300 stays at 400. The 5000 characters with a label of 50 give 277, so the height
    // follows the label and not the length of the text.
    for (const Case& c :
         {Case{100, "a", 327}, Case{173, "b", 400}, Case{300, "c", 400}, Case{50, longMessage.c_str(), 277}})
    {
        // The label's height must be set before SetMessage, which sizes the window from it.
        Window()->messageLabel->SetHeight(c.labelHeight);
        Window()->SetMessage(S(c.message), true);
        EXPECT_EQ(ProbePopup().windowHeight, c.windowHeight) << c.labelHeight;
    }
    // An empty message empties the label and keeps the height.
    Window()->SetMessage(S(""), true);
    EXPECT_EQ(ProbePopup().message, "");
    // 277 is what the last case of the loop left behind.
    EXPECT_EQ(ProbePopup().windowHeight, 277);
}

TEST_F(PopupTest, CaptionKeysAndClickSoundsFollowTheKind)
{
    struct Case
    {
        int kind;
        int captionIndex;
        int sound;
    };
    // Kinds 8 and 9 have captions of their own but no sound, which is -1. Kinds outside the table,
    // here -1 and 99, fall back to caption 0 and are silent too, although kind 0 itself has a
    // sound.
    for (const Case& c :
         {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 0}, Case{3, 3, 0}, Case{4, 4, 1}, Case{5, 5, 0},
          Case{6, 6, 0}, Case{7, 7, 1}, Case{8, 8, -1}, Case{9, 9, -1}, Case{-1, 0, -1}, Case{99, 0, -1}})
    {
        EXPECT_STREQ(PopupButton::CaptionKey(c.kind), t::kPopupCaptionKeys[c.captionIndex]) << c.kind;
        EXPECT_EQ(PopupWindow::ButtonSoundOf(c.kind), c.sound) << c.kind;
    }
    // The fallback also holds for a button object, whose caption is the localised text and not the
    // key. The null callback is allowed.
    vantor::Ref<PopupButton> odd(PopupButton::New(nullptr, 99));
    EXPECT_EQ(servicestest::Utf8(odd->GetCaption()), Caption(0));
}

TEST_F(PopupTest, OnlyWebLinksOpen)
{
    struct Case
    {
        const char* link;
        bool web;
    };
    for (const Case& c : {Case{"http://example.org/news", true}, Case{"HTTPS://example.org", true},
                          Case{"https://", true}, Case{"file:///etc/passwd", false},
                          Case{"javascript:alert(1)", false}, Case{"mailto:team@example.org", false},
                          Case{"http:/broken", false}, Case{"", false}, Case{" https://example.org", false}})
        EXPECT_EQ(PopupWindow::IsWebLink(S(c.link)), c.web) << c.link;
    EXPECT_FALSE(PopupWindow::IsWebLink(nullptr));
}

TEST_F(PopupTest, LanguagesSixAndSevenRefreshTheLayoutAfterTheFrame)
{
    AddStandardPrefab();
    ShowTwo();
    // One window serves all four languages, so the flag has to be down at the end of each pass.
    // Otherwise the check for 7 could pass on what 6 had raised.
    for (int32_t language : {0, 5, 6, 7})
    {
        // Set before SetMessage, because the language current at that call decides whether a
        // refresh is left pending.
        game::GameGlobals::LanguageIndex = language;
        Window()->SetMessage(S("Text"), true);
        const bool later = language == 6 || language == 7;
        EXPECT_EQ(Window()->refreshPending, later) << language;
        RunFrame();
        EXPECT_FALSE(Window()->refreshPending) << language;
    }
}

TEST_F(PopupTest, AButtonAnswersOncePerOpen)
{
    AddStandardPrefab();
    Popups()->ShowSingle(S("Title"), 0, S("Message"), Counting(1));
    EXPECT_EQ(ProbePopup().buttons, (std::vector<std::string>{Caption(1)}));
    // Three presses and one answer: the first press closes the question for the same button and
    // for the other one too.
    Window()->OnPrimaryButton();
    Window()->OnPrimaryButton();
    Window()->OnSecondaryButton();
    EXPECT_EQ(listener->calls, 1);
    // A new open takes a new answer; a button without a callback only clicks.
    Popups()->Show(S("Title"), 0, S("Message"), PopupButton::New(nullptr, 0), Counting(1));
    RunFrames(30); // the flip of the answered window ends
    // This button has no callback, so the count stays at 1. The press does not use up the answer
    // either, since the second button still counts afterwards.
    Window()->OnPrimaryButton();
    EXPECT_EQ(listener->calls, 1);
    Window()->OnSecondaryButton();
    EXPECT_EQ(listener->calls, 2);
}

TEST_F(PopupTest, AShowFromAButtonCallbackFlipsTheWindowAndLaysOutButtonsAfterTheGrow)
{
    AddStandardPrefab();
    // Its callback asks for the next popup while the answered window is still up, which is what
    // leads to a flip instead of a plain change of content.
    vantor::Ref<FadeListener> chain(FadeListener::New());
    Popups()->Show(S("First"), 0, S("One"), PopupButton::New(chain->ShowingNextPopup(), 5), Counting(1));
    // The opening fade has to be over first. Only then does the alpha of 1 at the end show that a
    // flip does not start the fade again.
    FramesUntil([] { return ProbePopup().windowAlpha == 1.0f; }, 100);
    Window()->OnPrimaryButton();
    EXPECT_EQ(chain->calls, 1);
    // The old content stays while the window shrinks.
    EXPECT_EQ(ProbePopup().title, "First");
    // The title changes at the turning point, when the window has finished shrinking, so this
    // count measures the first half of the flip.
    const int shrink = FramesUntil([] { return ProbePopup().title == FadeListener::kNextPopupTitle; }, 60);
    EXPECT_NEAR(shrink, 15, 1);
    EXPECT_EQ(ProbePopup().message, FadeListener::kNextPopupMessage);
    // Title and message are in place before the window grows, the buttons only after it, so there
    // is nothing to press during the second half.
    EXPECT_TRUE(ProbePopup().buttons.empty());
    const int grow = FramesUntil([] { return !ProbePopup().buttons.empty(); }, 60);
    EXPECT_NEAR(grow, 15, 1);
    EXPECT_EQ(ProbePopup().buttons, (std::vector<std::string>{Caption(FadeListener::kNextPopupButtonKind)}));
    // The answer belonged to the first popup. It must be cleared by now, or the button of the next
    // popup would be ignored.
    EXPECT_FALSE(Window()->answered);
    EXPECT_EQ(ProbePopup().windowAlpha, 1.0f);
}

TEST_F(PopupTest, ThreePagesStepOnAndTheLastNextRunsTheCallbackOnce)
{
    menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                   [](::GameObject& o, vantor::Class* k)
                                   { return AddBehaviourOfClass(o, k); }};
    menustest::PopupPrefab pagesPrefab = menustest::BuildPagePopupPrefab(hooks);
    // Pages come from a prefab of their own, so this test does not register the standard one.
    AddResource(t::kPagePopupPrefab, *pagesPrefab.root);
    vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> pages(
        vantor::List<vantor::Ref<vantor::ManagedString>>::New());
    for (const char* page : {"Page 1", "Page 2", "Page 3"})
        pages->Add(S(page));
    Popups()->ShowPages(pages.Get(), listener->Counting());
    EXPECT_EQ(ProbePopup().message, "Page 1");
    for (const char* expected : {"Page 2", "Page 3"})
    {
        Window()->OnNextPage();
        EXPECT_EQ(ProbePopup().message, expected);
    }
    EXPECT_EQ(listener->calls, 0);
    // The third press, made on the last page, has no page to go to and runs the callback instead.
    Window()->OnNextPage();
    EXPECT_EQ(listener->calls, 1);
    // Reaching the end does not close the popup by itself; it stays up after the callback, and a
    // further press is ignored.
    EXPECT_TRUE(ProbePopup().shown);
    Window()->OnNextPage();
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(PopupTest, AmountsShowThePanelAndItsCallbacksMarkTheAnswer)
{
    AddStandardPrefab();
    // The first amount is grouped in thousands and gets the suffix; the second is shown as a bare
    // number.
    Popups()->ShowAmounts(S("Buy"), 12500, 300, listener->Counting(), second->Counting(), nullptr);
    vantor::Ref<game::PopupAmountPanel> panel(Window()->amountPanel);
    EXPECT_TRUE(panel->GetGameObject()->get_activeSelf());
    EXPECT_EQ(servicestest::Utf8(panel->GetAmount1Text()), std::string("12,500") + t::kPopupAmountSuffix);
    EXPECT_EQ(servicestest::Utf8(panel->GetAmount2Text()), "300");
    // The call passes callbacks and no PopupButton, yet the window shows one button, of kind 1.
    EXPECT_EQ(ProbePopup().buttons, (std::vector<std::string>{Caption(1)}));
    panel->OnPrimary();
    EXPECT_EQ(listener->calls, 1);
    EXPECT_TRUE(Window()->answered);
    // Not guarded: the panel's buttons run each press.
    panel->OnSecondary();
    EXPECT_EQ(second->calls, 1);
    // A text that is not a whole number is shown as it is.
    panel->SetAmount1(S("1.5k"));
    EXPECT_EQ(servicestest::Utf8(panel->GetAmount1Text()), "1.5k");
    // A plain show hides the panel again.
    Popups()->Show(S("T"), 0, S("M"), Counting(0), nullptr);
    // The panel has marked the window as answered, so this show goes through the flip of about 30
    // frames, and the panel is hidden only on the way. Forty frames cover it.
    RunFrames(40);
    EXPECT_FALSE(panel->GetGameObject()->get_activeSelf());
}

TEST_F(PopupTest, AShowDuringTheCloseFadeBringsTheWindowBack)
{
    AddStandardPrefab();
    ShowTwo();
    FramesUntil([] { return ProbePopup().windowAlpha == 1.0f; }, 100);
    Popups()->HideThen(second->Counting());
    // Ten frames into a close of about 36, so the window is still there to be brought back.
    RunFrames(10);
    ShowTwo();
    // Far more than the 26 or so frames the close had left. If the show had not cancelled it, the
    // callback would have run and the instance would be gone; as it is, the callback is dropped
    // and not merely delayed.
    RunFrames(100);
    EXPECT_EQ(second->calls, 0);
    menustest::VisiblePopup seen = ProbePopup();
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.backdropAlpha, 0.5f);
    EXPECT_EQ(seen.windowAlpha, 1.0f);
}

TEST_F(PopupTest, AShowAfterAnAnsweredCloseFlipsWhileTheInstanceStillGoes)
{
    AddStandardPrefab();
    ShowTwo();
    FramesUntil([] { return ProbePopup().windowAlpha == 1.0f; }, 100);
    // The answer makes the difference from the test before: the show below then takes the way of
    // the flip, which does not cancel the close.
    Window()->OnPrimaryButton();
    Popups()->Hide();
    Popups()->ShowSingle(S("Later"), 0, S("Too late"), Counting(0));
    vantor::Ref<ke::GameObject> instance(Popups()->standardPopup);
    // The 36 frames of the close and one more for the destruction. The late popup goes with the
    // instance.
    const int frames = FramesUntil([&] { return !ke::Object::Exists(instance.Get()); }, 100);
    EXPECT_NEAR(frames, 37, 1);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(PopupTest, ClosingWithoutALiveWindowRunsTheCallbackAtOnce)
{
    // No prefab is registered yet, so there is nothing to close, and the callback below runs
    // within the call, without a frame.
    Popups()->Hide();
    Popups()->HideThen(listener->Counting());
    EXPECT_EQ(listener->calls, 1);
    // Also when the window died with its scene.
    AddStandardPrefab();
    ShowTwo();
    // The manager is not told of this, so it still refers to an object that is gone and has to
    // treat it as no window.
    ke::Object::DestroyImmediate(Popups()->standardPopup.Get());
    Popups()->HideThen(listener->Counting());
    EXPECT_EQ(listener->calls, 2);
    Popups()->HideThen(nullptr);
}

TEST_F(PopupTest, FaultsOfTheGameDataShowNothingWithOneErrorLine)
{
    struct Case
    {
        const char* name;
        std::function<void()> prepare;
    };
    ::GameObject* plain = &MakeObject("NotAPopup");
    // The order matters: the last case deactivates the shared root and nothing activates it again,
    // so any case placed after it would fail for want of a root.
    const Case cases[] = {
        {"missing prefab", [] {}},
        {"no popup window", [&] { AddResource(t::kStandardPopupPrefab, *plain); }},
        {"no UI root",
         [&]
         {
             AddStandardPrefab();
             root->Deactivate();
         }},
    };
    for (const Case& c : cases)
    {
        // Resets the resources of the case before, the caption table among them, which is why the
        // table is added again. The manager is dropped as well, so each case starts with a new
        // one.
        ResetResources();
        AddTextResource(t::kLocalisationAsset, CaptionTable().c_str());
        PopupManager::s_Instance = nullptr;
        c.prepare();
        // Opened after prepare, so that the single line counted below comes from the show itself.
        ScopedLogCapture log;
        ShowTwo();
        EXPECT_FALSE(ProbePopup().shown) << c.name;
        EXPECT_EQ(log.Texts().size(), 1u) << c.name;
    }
}
} // namespace
} // namespace popupwindowtest
