// The popups in runs of the player, answered by taps on their buttons: a two-button question from the
// ready-made messages (fade timings in frames on real time at time scales 1 and 0.0001, one answer, the
// instance gone when the backdrop has faded), the welcome pages stepped on by the next button, and the
// choice popup's two choices and close button, the interface sounds of pages and buttons in order, HideThen's
// timing, two Shows in one frame, a Show during the fade-out, the message sizing the window in the test
// font and the kit's draw list under the screen fader. The prefabs are the game's, loaded as assets.

#include <algorithm>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Menus/Tests/Support/TestUiAssets.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Objects/Resources.h"

namespace popupruntest
{
namespace
{
namespace t = game::texts;
using menustest::Echo;
using servicestest::S;
using uikittest::JourneyRow;

class PopupRun : public menustest::MenuRunTest, public ::testing::WithParamInterface<float>
{
protected:
    PopupRun()
    {
        echoKeys = {{t::kMsgGenericChoiceTitle}, {t::kMsgGenericChoiceText},
                    {t::kMsgWelcomePageKeys[0]}, {t::kMsgWelcomePageKeys[1], 2},
                    {t::kMsgWelcomePageKeys[2]}, {t::kMsgCurrencyChoiceTitle}};
    }

    // Rows that sample the visible popup in every frame of [from, to].
    void Sample(std::vector<JourneyRow>& rows, int from, int to)
    {
        for (int frame = from; frame <= to; ++frame)
            rows.push_back({frame, {}, [this, frame] { seen[frame] = menustest::ProbePopup(); }});
    }
    // The first sampled frame from `from` on where the condition holds (-1: none).
    template <class Test> int FirstFrame(int from, Test holds) const
    {
        for (int frame = from; frame < int(std::size(seen)); ++frame)
            if (holds(seen[frame]))
                return frame;
        return -1;
    }

    menustest::VisiblePopup seen[200];
    vantor::Ref<servicestest::CallCounter> confirmed;
    vantor::Ref<servicestest::CallCounter> cancelled;
};

// Shown in frame 2 at the row's time scale; the backdrop reaches 0.5 after 0.2 s of real time and the
// window 1.0 after 0.6 s more; a tap on the primary button answers once (a second tap only clicks), the
// popup leaves and its instance is destroyed when the backdrop has faded.
TEST_P(PopupRun, TwoButtonQuestionAnsweredByATap)
{
    std::vector<JourneyRow> rows;
    rows.push_back({2,
                    [this]
                    {
                        confirmed = servicestest::NewCounter();
                        cancelled = servicestest::NewCounter();
                        game::PopupMessages::ShowGenericChoice(servicestest::CountingAction(confirmed.Get()),
                                                               servicestest::CountingAction(cancelled.Get()));
                    },
                    []
                    {
                        const menustest::VisiblePopup popup = menustest::ProbePopup();
                        ASSERT_TRUE(popup.shown);
                        EXPECT_EQ(popup.title, Echo(t::kMsgGenericChoiceTitle));
                        EXPECT_EQ(popup.message, Echo(t::kMsgGenericChoiceText));
                        EXPECT_EQ(popup.icon, t::kPopupIconInfo);
                        EXPECT_EQ(popup.buttons, (std::vector<std::string>{t::kPopupCaptionKeys[2],
                                                                           t::kPopupCaptionKeys[1]}));
                    },
                    GetParam()});
    Sample(rows, 2, 60);
    rows.push_back({62, [this] { TapPopup("PrimaryButton"); }, {}});
    rows.push_back({63, [this] { TapPopup("PrimaryButton"); }, {}});
    rows.push_back({66,
                    {},
                    [this]
                    {
                        EXPECT_EQ(confirmed->calls, 1);
                        EXPECT_EQ(cancelled->calls, 0);
                        ASSERT_NE(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
                        EXPECT_TRUE(game::PopupManager::GetInstance()->LiveWindow()->leaving);
                    }});
    Sample(rows, 64, 130);
    rows.push_back({130,
                    {},
                    [this]
                    {
                        EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
                        EXPECT_EQ(PopupPath("PrimaryButton"), "");
                        EXPECT_EQ(confirmed->calls, 1);
                    }});
    const shelltest::RunResult result = RunMenuJourney({}, rows, 131);
    ASSERT_EQ(result.status, 0) << result.log;

    const int backdropShown = FirstFrame(2, [](const auto& p) { return p.backdropAlpha == 0.5f; });
    EXPECT_NEAR(backdropShown, 2 + 12.5, 1.5);
    const int windowShown = FirstFrame(backdropShown, [](const auto& p) { return p.windowAlpha == 1.0f; });
    EXPECT_NEAR(windowShown - backdropShown, 36, 1);
    EXPECT_NEAR(seen[60].windowY, -20.0f, 0.5f);
    // Leaving: the instance is gone about 0.6 s of real time after the answer.
    const int gone = FirstFrame(64, [](const auto& p) { return !p.shown; });
    EXPECT_NEAR(gone, 63 + 36, 2);
    // The prefabs loaded and held every part the window drives.
    EXPECT_EQ(CountOfText(result.log, "PopupManager:"), 0u) << result.log;
}

INSTANTIATE_TEST_SUITE_P(TimeScales, PopupRun, ::testing::Values(1.0f, 0.0001f));

class PopupJourneyRun : public PopupRun
{
};

// The welcome pages: each tap on the next button shows the next page; the tap on the last page runs the
// finished action, which closes the popup.
TEST_F(PopupJourneyRun, WelcomePagesSteppedOnByTheNextButton)
{
    std::string bonus;
    std::vector<JourneyRow> rows = {
        {2,
         [&]
         {
             game::GameGlobals::EnsureInitialized();
             bonus = std::to_string(game::GameGlobals::BonusHardCurrency) + t::kMsgBonusSuffix;
             confirmed = servicestest::NewCounter();
             game::PopupMessages::ShowWelcome(S("Kavra GT"), servicestest::CountingAction(confirmed.Get()));
         },
         [] { EXPECT_EQ(menustest::ProbePopup().message, Echo(t::kMsgWelcomePageKeys[0])); }},
        {60, [this] { TapPopup("NextButton"); }, {}},
        {63,
         {},
         [&] {
             EXPECT_EQ(menustest::ProbePopup().message, Echo(t::kMsgWelcomePageKeys[1], {"Kavra GT", bonus}));
         }},
        {64, [this] { TapPopup("NextButton"); }, {}},
        {67,
         {},
         [this]
         {
             EXPECT_EQ(menustest::ProbePopup().message, Echo(t::kMsgWelcomePageKeys[2]));
             EXPECT_EQ(confirmed->calls, 0);
         }},
        {68, [this] { TapPopup("NextButton"); }, {}},
        {71,
         {},
         [this]
         {
             EXPECT_EQ(confirmed->calls, 1);
             ASSERT_NE(game::PopupManager::GetInstance()->LiveWindow(), nullptr);
             EXPECT_TRUE(game::PopupManager::GetInstance()->LiveWindow()->leaving);
         }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 72);
    EXPECT_EQ(result.status, 0) << result.log;
}

// A button whose callback asks for the next popup: the window shrinks, takes the new content and grows
// back; the new single button is laid out only once the grow has finished, and it answers the new popup.
TEST_F(PopupJourneyRun, APopupAskedForFromAButtonFlipsTheWindow)
{
    vantor::Ref<menustest::FadeListener> listener;
    const auto show = [&]
    {
        listener = menustest::FadeListener::New();
        confirmed = servicestest::NewCounter();
        game::PopupManager::GetInstance()->Show(S("First"), 0, S("One"),
                                                game::PopupButton::New(listener->ShowingNextPopup(), 0),
                                                game::PopupButton::New(listener->Counting(), 1));
    };
    std::vector<JourneyRow> rows = {
        {2, show, {}},
        {60, [this] { TapPopup("PrimaryButton"); }, {}},
        {64,
         {},
         [&]
         {
             EXPECT_EQ(listener->calls, 1);
             // Shrinking: the old content, the two old buttons still up.
             const menustest::VisiblePopup popup = menustest::ProbePopup();
             EXPECT_EQ(popup.title, "First");
             EXPECT_EQ(popup.buttons.size(), 2u);
         }},
    };
    Sample(rows, 64, 100);
    const shelltest::RunResult result = RunMenuJourney({}, rows, 101);
    ASSERT_EQ(result.status, 0) << result.log;
    // The new content comes with the end of the shrink (0.25 s); the single button after the grow (0.25 s).
    const int content =
        FirstFrame(62, [](const auto& p) { return p.title == menustest::FadeListener::kNextPopupTitle; });
    EXPECT_NEAR(content, 61 + 15, 2);
    EXPECT_TRUE(seen[content].buttons.empty()) << seen[content].buttons.size();
    const int laidOut = FirstFrame(64, [](const auto& p) { return p.buttons.size() == 1; });
    EXPECT_NEAR(laidOut - content, 15, 2);
    EXPECT_EQ(
        seen[laidOut].buttons,
        (std::vector<std::string>{t::kPopupCaptionKeys[menustest::FadeListener::kNextPopupButtonKind]}));
    EXPECT_EQ(seen[100].message, menustest::FadeListener::kNextPopupMessage);
    EXPECT_EQ(seen[100].icon, t::kPopupIconWarning);
}

// The currency choice: the amounts on the panel's labels; a tap on the panel's first button answers the
// window and runs the soft-currency action, which asks for the next popup: the window flips to it.
TEST_F(PopupJourneyRun, AmountButtonAnswersAndChainsTheNextPopup)
{
    vantor::Ref<menustest::FadeListener> listener;
    std::vector<JourneyRow> rows = {
        {2,
         [&]
         {
             listener = menustest::FadeListener::New();
             game::PopupMessages::ShowCurrencyChoice(12500, 30, listener->ShowingNextPopup(),
                                                     listener->Counting());
         },
         [this]
         {
             EXPECT_EQ(menustest::ProbePopup().title, Echo(t::kMsgCurrencyChoiceTitle));
             EXPECT_TRUE(IsActive(PopupPath("Amounts")));
             EXPECT_EQ(Label(PopupPath("Amounts/Amount1")), std::string("12,500") + t::kPopupAmountSuffix);
             EXPECT_EQ(Label(PopupPath("Amounts/Amount2")), "30");
             EXPECT_EQ(Label(PopupPath("Amounts/Missing")), "(no label)");
         }},
        {60, [this] { TapPopup("Amounts/AmountPrimary"); }, {}},
        {63,
         {},
         [&]
         {
             EXPECT_EQ(listener->calls, 1);
             EXPECT_TRUE(game::PopupManager::GetInstance()->LiveWindow()->answered);
         }},
        {100,
         {},
         [&]
         {
             const menustest::VisiblePopup popup = menustest::ProbePopup();
             EXPECT_EQ(popup.title, menustest::FadeListener::kNextPopupTitle);
             EXPECT_EQ(popup.buttons,
                       (std::vector<std::string>{
                           t::kPopupCaptionKeys[menustest::FadeListener::kNextPopupButtonKind]}));
             EXPECT_FALSE(IsActive(PopupPath("Amounts")));
             EXPECT_EQ(listener->calls, 1);
         }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 101);
    EXPECT_EQ(result.status, 0) << result.log;
}

// The harness's account and stored-profile probes read what the game keeps.
TEST_F(PopupJourneyRun, AccountAndStoredProfileProbes)
{
    std::vector<JourneyRow> rows = {
        {2,
         []
         {
             game::PlayerAccount::SetSoftCurrency(120);
             game::PlayerAccount::SetHardCurrency(4);
             kavraengine::PlayerPrefs::SetString(S(t::kProfileKey),
                                                 S("{\"garage\": [{\"id\": \"car7\"}], \"name\": \"Ann\"}"));
         },
         []
         {
             EXPECT_EQ(Balances(), (std::pair<int, int>(120, 4)));
             EXPECT_EQ(StoredProfile("garage/0/id"), "car7");
             EXPECT_EQ(StoredProfile("name"), "Ann");
             EXPECT_EQ(StoredProfile("garage/1/id"), "(absent)");
             EXPECT_EQ(StoredProfile("garage"), "(absent)");
             EXPECT_EQ(StoredProfile("name/x"), "(absent)");
         }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 3);
    EXPECT_EQ(result.status, 0) << result.log;
}

// A suite's own prefab goes into the run's resources beside the popups, as an asset outside the scene,
// and again in a second run of the same test.
TEST_F(PopupJourneyRun, SuitePrefabsAreAssetsOfEveryRun)
{
    prefabs.push_back({"Prefabs/UI/Badge", [](const menustest::PopupRigHooks& hooks)
                       {
                           ::GameObject& badge = hooks.makeObject("Badge");
                           static_cast<uikit::UILabel*>(
                               hooks.addBehaviour(badge, vantor::ClassOf<uikit::UILabel>()))
                               ->SetText(S("7"));
                           return &badge;
                       }});
    std::vector<JourneyRow> rows = {
        {2,
         []
         {
             EXPECT_EQ(Find("Badge"), nullptr); // the prefab is no scene object
             vantor::Ref<kavraengine::GameObject> made(vantor::As<kavraengine::GameObject>(
                 kavraengine::Object::Instantiate(kavraengine::Resources::Load(S("Prefabs/UI/Badge")))));
             ASSERT_NE(made.Get(), nullptr);
             made->get_transform()->set_parent(
                 kavraengine::GameObject::Find(S(t::kUiRootName))->get_transform());
         },
         [] { EXPECT_EQ(Label(std::string(t::kUiRootName) + "/Badge(Clone)"), "7"); }},
    };
    for (int run = 0; run < 2; ++run)
    {
        const shelltest::RunResult result = RunMenuJourney({}, rows, 3);
        EXPECT_EQ(result.status, 0) << result.log;
    }
}

// Pages shown without a sound; each next tap that turns a page plays sound 2; the next tap on the last
// page runs the finished callback once (no sound, the window stays up) and a fourth tap does nothing.
TEST_F(PopupJourneyRun, PagesTurnWithSoundTwoAndFinishOnce)
{
    std::vector<JourneyRow> rows = {
        {2,
         [this]
         {
             confirmed = servicestest::NewCounter();
             vantor::Ref<vantor::List<vantor::Ref<vantor::ManagedString>>> pages(
                 vantor::List<vantor::Ref<vantor::ManagedString>>::New());
             for (const char* page : {"Page 1", "Page 2", "Page 3"})
                 pages->Add(S(page));
             game::PopupManager::GetInstance()->ShowPages(pages.Get(),
                                                          servicestest::CountingAction(confirmed.Get()));
         },
         [this] { EXPECT_EQ(menustest::ProbePopup().message, "Page 1"); }},
        {59, {}, [this] { EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{}); }},
        {60, [this] { TapPopup("NextButton"); }, {}},
        {63,
         {},
         [this]
         {
             EXPECT_EQ(menustest::ProbePopup().message, "Page 2");
             EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{2});
         }},
        {64, [this] { TapPopup("NextButton"); }, {}},
        {67,
         {},
         [this]
         {
             EXPECT_EQ(menustest::ProbePopup().message, "Page 3");
             EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{2});
         }},
        {68, [this] { TapPopup("NextButton"); }, {}},
        {71,
         {},
         [this]
         {
             EXPECT_EQ(confirmed->calls, 1);
             EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{});
             const menustest::VisiblePopup popup = menustest::ProbePopup();
             EXPECT_TRUE(popup.shown);
             EXPECT_EQ(popup.message, "Page 3");
             EXPECT_FALSE(game::PopupManager::GetInstance()->LiveWindow()->leaving);
         }},
        {72, [this] { TapPopup("NextButton"); }, {}},
        {75,
         {},
         [this]
         {
             EXPECT_EQ(confirmed->calls, 1);
             EXPECT_EQ(sounds.Played(), (std::vector<int>{2, 2}));
             EXPECT_EQ(menustest::ProbePopup().message, "Page 3");
         }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 76);
    EXPECT_EQ(result.status, 0) << result.log;
}

// A button's sound by its kind (7 plays sound 1, 5 sound 0, 8 none), after the opening's sound 0; the
// sound comes with the tap's click, before the answer's callback.
TEST_F(PopupJourneyRun, ButtonSoundsByKind)
{
    struct Case
    {
        int kind;
        std::vector<int> sounds;
    };
    const Case cases[] = {{7, {0, 1}}, {5, {0, 0}}, {8, {0}}};
    for (const Case& c : cases)
    {
        std::vector<JourneyRow> rows = {
            {2,
             [this, &c]
             {
                 confirmed = servicestest::NewCounter();
                 game::PopupManager::GetInstance()->Show(
                     S("Sound"), 0, S("Kind"),
                     game::PopupButton::New(servicestest::CountingAction(confirmed.Get()), c.kind),
                     game::PopupButton::New(nullptr, 1));
             },
             {}},
            {60, [this] { TapPopup("PrimaryButton"); }, {}},
            {63,
             {},
             [this, &c]
             {
                 EXPECT_EQ(confirmed->calls, 1) << c.kind;
                 EXPECT_EQ(sounds.Played(), c.sounds) << c.kind;
             }},
            {70, {}, [this, &c] { EXPECT_EQ(sounds.Played(), c.sounds) << c.kind; }},
        };
        const shelltest::RunResult result = RunMenuJourney({}, rows, 71);
        EXPECT_EQ(result.status, 0) << c.kind << result.log;
    }
}

// Several sounds between two looks keep the order they were played in: the kinds by name of the
// distinct clips of the run's sound-manager prefab, 4 on kind 0's source.
TEST_F(PopupJourneyRun, SoundProbeListsTheKindsInTheirOrder)
{
    std::vector<JourneyRow> rows = {
        {2,
         []
         {
             game::SoundManager* manager = game::SoundManager::GetInstance();
             for (int kind : {5, 3, 7, 0, 6, 1, 2, 9, -1})
                 manager->PlaySound(kind);
         },
         [this] {
             EXPECT_EQ(sounds.TakePlayed(), (std::vector<int>{5, 3, 7, 0, 6, 1, 2}));
         }},
        {3,
         []
         {
             game::SoundManager::GetInstance()->PlaySound(4);
             game::SoundManager::GetInstance()->PlaySound(3);
         },
         [this] {
             EXPECT_EQ(sounds.TakePlayed(), (std::vector<int>{0, 3}));
         }},
        {4, {}, [this] { EXPECT_EQ(sounds.TakePlayed(), std::vector<int>{}); }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 5);
    EXPECT_EQ(result.status, 0) << result.log;
}

// HideThen on a shown popup: the callback runs once, 36 frames after the call (the backdrop's 0.5 fades
// out over 1.2 s per unit), in the frame the instance goes; the next Show makes a new instance. With no
// live window the callback runs at once.
TEST_F(PopupJourneyRun, HideThenRunsTheCallbackWhenTheInstanceGoes)
{
    vantor::Ref<game::PopupWindow> first;
    vantor::Ref<servicestest::CallCounter> early;
    int calls[200] = {};
    bool alive[200] = {};
    std::vector<JourneyRow> rows = {
        {2,
         [&]
         {
             early = servicestest::NewCounter();
             game::PopupManager::GetInstance()->HideThen(servicestest::CountingAction(early.Get()));
             EXPECT_EQ(early->calls, 1) << "no window: at once";
             confirmed = servicestest::NewCounter();
             game::PopupManager::GetInstance()->Show(S("Hide"), 0, S("Then"),
                                                     game::PopupButton::New(nullptr, 1), nullptr);
             first = game::PopupManager::GetInstance()->LiveWindow();
         },
         [&] { ASSERT_NE(first.Get(), nullptr); }},
        {62,
         [this]
         { game::PopupManager::GetInstance()->HideThen(servicestest::CountingAction(confirmed.Get())); },
         {}},
    };
    for (int frame = 62; frame < 130; ++frame)
        rows.push_back({frame,
                        {},
                        [&, frame]
                        {
                            calls[frame] = confirmed->calls;
                            alive[frame] = kavraengine::Object::Exists(first.Get());
                        }});
    rows.push_back(
        {130, [] { game::PopupManager::GetInstance()->Show(S("Again"), 0, S("New"), nullptr, nullptr); },
         [&]
         {
             game::PopupWindow* again = game::PopupManager::GetInstance()->LiveWindow();
             ASSERT_NE(again, nullptr);
             EXPECT_NE(again, first.Get());
             EXPECT_EQ(menustest::ProbePopup().title, "Again");
             EXPECT_EQ(confirmed->calls, 1);
             EXPECT_EQ(early->calls, 1);
         }});
    const shelltest::RunResult result = RunMenuJourney({}, rows, 131);
    ASSERT_EQ(result.status, 0) << result.log;
    int called = -1;
    int gone = -1;
    for (int frame = 62; frame < 130; ++frame)
    {
        if (called < 0 && calls[frame] > 0)
            called = frame;
        if (gone < 0 && !alive[frame])
            gone = frame;
        EXPECT_LE(calls[frame], 1) << frame;
    }
    EXPECT_NEAR(called - 62, 36, 1);
    EXPECT_EQ(gone, called);
}

// Two Shows in one frame: one instance, the second's content, the opening's timing unchanged.
TEST_F(PopupJourneyRun, TwoShowsInOneFrameGiveOneWindowWithTheSecondContent)
{
    std::vector<JourneyRow> rows = {
        {2,
         []
         {
             game::PopupManager* popups = game::PopupManager::GetInstance();
             popups->Show(S("One"), 0, S("First"), game::PopupButton::New(nullptr, 1), nullptr);
             popups->Show(S("Two"), 1, S("Second"), game::PopupButton::New(nullptr, 2),
                          game::PopupButton::New(nullptr, 3));
         },
         {}},
    };
    Sample(rows, 2, 60);
    rows.push_back(
        {60,
         {},
         []
         {
             ::GameObject* root = Find(t::kUiRootName);
             ASSERT_NE(root, nullptr);
             int popups = 0;
             for (size_t i = 0; i < root->GetTransform().GetChildrenCount(); ++i)
                 if (std::string(root->GetTransform().GetChild(i).GetGameObject().GetName()).find("Popup") !=
                     std::string::npos)
                     ++popups;
             EXPECT_EQ(popups, 1);
         }});
    const shelltest::RunResult result = RunMenuJourney({}, rows, 61);
    ASSERT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(seen[60].title, "Two");
    EXPECT_EQ(seen[60].message, "Second");
    EXPECT_EQ(seen[60].icon, t::kPopupIconWarning);
    EXPECT_EQ(seen[60].buttons, (std::vector<std::string>{t::kPopupCaptionKeys[2], t::kPopupCaptionKeys[3]}));
    const int backdropShown = FirstFrame(2, [](const auto& p) { return p.backdropAlpha == 0.5f; });
    EXPECT_NEAR(backdropShown, 2 + 12.5, 1.5);
    EXPECT_NEAR(FirstFrame(backdropShown, [](const auto& p) { return p.windowAlpha == 1.0f; }) -
                    backdropShown,
                36, 1);
}

// A Show while the window fades out: unanswered (closed by Hide) the window comes back and stays; answered
// (closed by its wrapped button) the window flips to the new content while the instance still goes when
// the backdrop has faded.
TEST_F(PopupJourneyRun, AShowDuringTheFadeOutRevivesOrFlipsTheWindow)
{
    struct Case
    {
        bool answered;
        bool aliveAtTheEnd;
    };
    for (const Case c : {Case{false, true}, Case{true, false}})
    {
        vantor::Ref<game::PopupWindow> shown;
        std::vector<JourneyRow> rows = {
            {2,
             [&]
             {
                 confirmed = servicestest::NewCounter();
                 cancelled = servicestest::NewCounter();
                 game::PopupMessages::ShowGenericChoice(servicestest::CountingAction(confirmed.Get()),
                                                        servicestest::CountingAction(cancelled.Get()));
                 shown = game::PopupManager::GetInstance()->LiveWindow();
             },
             {}},
            {60,
             [&]
             {
                 if (c.answered)
                     TapPopup("PrimaryButton");
                 else
                     game::PopupManager::GetInstance()->Hide();
             },
             {}},
            {66, [] { game::PopupManager::GetInstance()->Show(S("Back"), 0, S("Again"), nullptr, nullptr); },
             [&]
             {
                 EXPECT_EQ(confirmed->calls, c.answered ? 1 : 0);
                 EXPECT_EQ(game::PopupManager::GetInstance()->LiveWindow(), shown.Get())
                     << "the same instance";
             }},
            {96,
             {},
             [&]
             {
                 const menustest::VisiblePopup popup = menustest::ProbePopup();
                 ASSERT_TRUE(popup.shown) << c.answered;
                 EXPECT_EQ(popup.title, "Back") << c.answered;
             }},
            {140,
             {},
             [&]
             {
                 EXPECT_EQ(kavraengine::Object::Exists(shown.Get()), c.aliveAtTheEnd) << c.answered;
                 if (!c.aliveAtTheEnd)
                     return;
                 const menustest::VisiblePopup popup = menustest::ProbePopup();
                 EXPECT_EQ(popup.title, "Back");
                 EXPECT_EQ(popup.windowAlpha, 1.0f);
                 EXPECT_EQ(popup.backdropAlpha, 0.5f);
                 EXPECT_FALSE(game::PopupManager::GetInstance()->LiveWindow()->leaving);
             }},
        };
        const shelltest::RunResult result = RunMenuJourney({}, rows, 141);
        EXPECT_EQ(result.status, 0) << c.answered << result.log;
    }
}

// The screen fader's overlay from the run's resources: a dark screen clears over 0.6 s of real time also
// at a time scale of 0.0001, its callback once.
TEST_F(PopupJourneyRun, ScreenFaderOverlayClearsOnRealTime)
{
    float opacity[80] = {};
    std::vector<JourneyRow> rows = {
        {2,
         [this]
         {
             confirmed = servicestest::NewCounter();
             game::ScreenFader::GetInstance()->SetOpacity(1.0f);
             game::ScreenFader::GetInstance()->FadeInThen(servicestest::CountingAction(confirmed.Get()),
                                                          0.6f);
         },
         [] { EXPECT_EQ(FaderOpacity(), 1.0f); }, 0.0001f},
    };
    for (int frame = 3; frame < 80; ++frame)
        rows.push_back({frame, {}, [&opacity, frame] { opacity[frame] = FaderOpacity(); }});
    rows.push_back({79, {}, [this] { EXPECT_EQ(confirmed->calls, 1); }});
    const shelltest::RunResult result = RunMenuJourney({}, rows, 80);
    ASSERT_EQ(result.status, 0) << result.log;
    int clear = -1;
    for (int frame = 3; frame < 80 && clear < 0; ++frame)
        if (opacity[frame] <= 0.0f)
            clear = frame;
    EXPECT_NEAR(clear - 2, 36, 1);
    EXPECT_GT(opacity[20], 0.0f);
    EXPECT_LT(opacity[20], 1.0f);
    EXPECT_EQ(CountOfText(result.log, "ScreenFader:"), 0u) << result.log;
}

// The kit's draw list of a shown popup under a half-clear screen fader: the backdrop at its 0.5, the frame,
// then its title, message, icon and single button (the labels on the test font's sheet, the sprites on the
// test atlas), and the overlay's shade last at the fader's opacity; nothing of the popup once it has gone.
TEST_F(PopupJourneyRun, DrawListOfAPopupUnderTheFader)
{
    std::vector<JourneyRow> rows = {
        {2,
         []
         {
             game::PopupManager::GetInstance()->Show(S("Drawn"), 0, S("Text"),
                                                     game::PopupButton::New(nullptr, 1), nullptr);
             game::ScreenFader::GetInstance()->SetOpacity(0.25f);
         },
         {}},
        {60,
         {},
         [this]
         {
             const std::vector<uikit::DrawItem> items = DrawItems();
             std::vector<std::string> parts;
             for (const uikit::DrawItem& item : items)
                 parts.push_back(item.path.substr(item.path.rfind('/') + 1));
             EXPECT_EQ(parts, (std::vector<std::string>{"Backdrop", "Frame", "Title", "Message", "Icon",
                                                        "SingleButton", "Shade"}));
             const uikit::DrawItem* backdrop = DrawnAt(items, "Window/Backdrop");
             const uikit::DrawItem* title = DrawnAt(items, "Frame/Title");
             const uikit::DrawItem* shade = DrawnAt(items, "ScreenOverlay(Clone)/Shade");
             ASSERT_TRUE(backdrop != nullptr && title != nullptr && shade != nullptr);
             EXPECT_EQ(backdrop->color.a, 0.5f);
             EXPECT_EQ(DrawnAt(items, "Window/Frame")->color.a, 1.0f);
             EXPECT_NE(title->textureID, backdrop->textureID) << "labels draw from the font's sheet";
             EXPECT_EQ(shade->panelDepth, 100);
             EXPECT_EQ(shade->color.a, 0.25f);
         }},
        {62, [] { game::PopupManager::GetInstance()->Hide(); }, {}},
        {110,
         {},
         [this]
         {
             const std::vector<uikit::DrawItem> items = DrawItems();
             ASSERT_EQ(items.size(), 1u);
             EXPECT_EQ(items[0].path, "UI Root/ScreenOverlay(Clone)/Shade");
         }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 111);
    EXPECT_EQ(result.status, 0) << result.log;
}

// The message sizes the window at once in a run with the test font: a label that follows its lines gives
// the window its height plus 227, up to 400; an empty message empties the label and keeps the height.
TEST_F(PopupJourneyRun, TheMessageSizesTheWindowInTheTestFont)
{
    struct Case
    {
        std::string message;
        int lines; // at least, of the test font (0: the cap)
    };
    const std::vector<Case> cases = {{"One line", 1}, {"One\nTwo\nThree", 3}, {std::string(5000, 'x'), 0}};
    const auto messageLabel = [] { return uikit::FindKit<uikit::UILabel>(*Find(PopupPath("Message"))); };
    std::vector<JourneyRow> rows = {
        {2,
         [&]
         {
             game::PopupManager::GetInstance()->Show(S("Sized"), 0, S("First"),
                                                     game::PopupButton::New(nullptr, 1), nullptr);
             messageLabel()->SetOverflow(uikit::LabelOverflow::ResizeHeight);
         },
         {}},
        {60,
         [&]
         {
             std::vector<int> heights;
             for (const Case& c : cases)
             {
                 game::PopupManager::GetInstance()->LiveWindow()->SetMessage(S(c.message.c_str()), true);
                 const int label = messageLabel()->GetHeight();
                 heights.push_back(label);
                 const int window = menustest::ProbePopup().windowHeight;
                 if (c.lines == 0)
                     EXPECT_EQ(window, 400) << label;
                 else
                 {
                     EXPECT_GE(label, c.lines * menustest::kTestFontSize) << c.message;
                     EXPECT_EQ(window, std::min(400, label + 227)) << c.message;
                 }
             }
             // The label followed its lines: one line is below the prefab's 100, three lines above one.
             EXPECT_LT(heights[0], 100);
             EXPECT_GT(heights[1], heights[0]);
             EXPECT_GT(heights[2], 400);
             game::PopupManager::GetInstance()->LiveWindow()->SetMessage(S("One line"), true);
             const int oneLine = menustest::ProbePopup().windowHeight;
             EXPECT_LT(oneLine, 400);
             game::PopupManager::GetInstance()->LiveWindow()->SetMessage(S(""), true);
             EXPECT_EQ(menustest::ProbePopup().message, "");
             EXPECT_EQ(menustest::ProbePopup().windowHeight, oneLine);
         },
         {}},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 61);
    EXPECT_EQ(result.status, 0) << result.log;
}

// The choice popup: the first choice is the secondary button, the second the primary; the close button
// runs the close action.
TEST_F(PopupJourneyRun, ChoicePopupButtonsAndCloseButtonByTaps)
{
    vantor::Ref<servicestest::CallCounter> closed;
    const auto show = [&]
    {
        confirmed = servicestest::NewCounter();
        cancelled = servicestest::NewCounter();
        closed = servicestest::NewCounter();
        game::PopupManager::GetInstance()->ShowChoice(
            S("Pick"), game::PopupButton::New(servicestest::CountingAction(confirmed.Get()), 5),
            game::PopupButton::New(servicestest::CountingAction(cancelled.Get()), 6),
            servicestest::CountingAction(closed.Get()));
    };
    std::vector<JourneyRow> rows = {
        {2, show,
         []
         {
             const menustest::VisiblePopup popup = menustest::ProbePopup();
             EXPECT_EQ(popup.title, "Pick");
             EXPECT_EQ(popup.buttons,
                       (std::vector<std::string>{t::kPopupCaptionKeys[6], t::kPopupCaptionKeys[5]}));
         }},
        {60, [this] { TapPopup("SecondaryButton"); }, {}},
        {63,
         {},
         [&]
         {
             EXPECT_EQ(confirmed->calls, 1);
             EXPECT_EQ(cancelled->calls + closed->calls, 0);
         }},
        {64, show, {}},
        {100, [this] { TapPopup("CloseButton"); }, {}},
        {103,
         {},
         [&]
         {
             EXPECT_EQ(closed->calls, 1);
             EXPECT_EQ(cancelled->calls + confirmed->calls, 0);
         }},
        {104, show, {}},
        {140, [this] { TapPopup("PrimaryButton"); }, {}},
        {143, {}, [&] { EXPECT_EQ(cancelled->calls, 1); }},
    };
    const shelltest::RunResult result = RunMenuJourney({}, rows, 144);
    EXPECT_EQ(result.status, 0) << result.log;
}
} // namespace
} // namespace popupruntest
