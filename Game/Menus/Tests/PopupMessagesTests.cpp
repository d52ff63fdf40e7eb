// The ready-made popup messages against an echo localisation (each key's text is the key followed by its
// arguments in angle brackets): every builder's title, text, icon and buttons; what each button does (the
// close action closes, a wrapped action runs the caller's action and closes, a direct action runs it and
// leaves the popup up); class lists, currency words, the not-enough notice, the welcome pages and the
// currency choice.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace popupmessagestest
{
namespace
{
namespace t = game::texts;
using game::CurrencyKind;
using game::PopupManager;
using game::PopupMessages;
using menustest::FadeListener;
using menustest::ProbePopup;
using servicestest::S;
using servicestest::Utf8;

// Keys whose texts take arguments, with their count; every other key echoes itself alone.
const std::pair<const char*, int> kArgumentCounts[] = {
    {t::kMsgAlreadyOwnedText, 1},
    {t::kMsgClassNotAllowedMode1Text, 2},
    {t::kMsgClassNotAllowedMode2Text, 2},
    {t::kMsgNotEnoughTitle, 1},
    {t::kMsgNotEnoughText, 4},
    {t::kMsgPurchaseText, 3},
    {t::kMsgItemConfirmText, 1},
    {t::kMsgSellCarText, 2},
    {t::kMsgCarBoughtText, 2},
    {t::kMsgWelcomePageKeys[1], 2},
    {t::kMsgSeriesLockedText, 1},
    {t::kMsgPaintPricedText, 3},
    {t::kMsgPaintFreeText, 1},
    {t::kMsgSoftRewardText, 2},
    {t::kMsgHardRewardText, 2},
    {t::kMsgDownloadedProfileText, 1},
    {t::kMsgPendingProfileText, 1},
};

// These keys go into the table with no arguments, so the expected text is the bare key. A key
// whose text starts to take arguments has to move to kArgumentCounts: welcome pages 0 and 2 stand
// here, while page 1, which shows the name and the bonus, stands there with two.
const char* const kPlainKeys[] = {
    t::kMsgSkipAccountTitle,     t::kMsgSkipAccountText,    t::kMsgResetProgressTitle,
    t::kMsgResetProgressText,    t::kMsgSignOutTitle,       t::kMsgSignOutText,
    t::kMsgModeLockedTitle,      t::kMsgModeLockedText,     t::kMsgAlreadyOwnedTitle,
    t::kMsgClassNotAllowedTitle, t::kMsgTabLockedTitle,     t::kMsgTabLockedText,
    t::kMsgNoCarSelectedTitle,   t::kMsgNoCarSelectedText,  t::kMsgCurrencyChoiceTitle,
    t::kMsgGarageFullTitle,      t::kMsgGarageFullText,     t::kMsgPurchaseTitle,
    t::kMsgItemConfirmTitle,     t::kMsgSellCarTitle,       t::kMsgCarBoughtTitle,
    t::kMsgWelcomePageKeys[0],   t::kMsgWelcomePageKeys[2], t::kMsgNoticeTitle,
    t::kMsgNetworkErrorTitle,    t::kMsgAnnouncementTitle,  t::kMsgSeriesLockedTitle,
    t::kMsgPaintTitle,           t::kMsgSoftRewardTitle,    t::kMsgHardRewardTitle,
    t::kMsgLayoutHintTitle,      t::kMsgLayoutHintText,     t::kMsgLayoutResetTitle,
    t::kMsgLayoutResetText,      t::kMsgGenericChoiceTitle, t::kMsgGenericChoiceText,
    t::kMsgGenericNoticeTitle,   t::kMsgGenericNoticeText,  t::kMsgDownloadedProfileTitle,
    t::kMsgPendingProfileTitle,  t::kMsgJoinWordKey,        t::kMsgItemKindKeys[0],
    t::kMsgItemKindKeys[1],      t::kMsgItemKindKeys[2],    t::kMsgItemKindKeys[3],
    t::kMsgItemKindKeys[4],
};

// Texts with capitals, so that the lower-casing of the currency word shows.
constexpr const char* kHardOne = "Gold Bar";
// The purchase text shows this word lower-cased with the suffix, "gold bars (gold)", while
// CurrencyName gives it back with its capitals; the tests below rely on that difference.
constexpr const char* kHardMany = "Gold Bars";

// Builds the localisation text that SetUp installs: the button captions, the plain keys and the
// counted keys all echo, and the two hard-currency words get fixed texts instead, because an
// echoed key could not show singular, plural and case apart by known words.
std::string EchoTable()
{
    std::vector<menustest::EchoKey> keys = menustest::CaptionEchoKeys();
    for (const char* key : kPlainKeys)
        keys.push_back({key, 0});
    for (const auto& [key, count] : kArgumentCounts)
        keys.push_back({key, count});
    return menustest::EchoTable(keys, {{t::kMsgHardSingularKey, kHardOne}, {t::kMsgHardPluralKey, kHardMany}});
}

// A caption key echoes itself without arguments, so the key is also the text a button of that kind
// must show. The kind indexes the key array unchecked and must be a valid caption index.
std::string Caption(int kind)
{
    return t::kPopupCaptionKeys[kind];
}

game::CarClass* NamedClass(const char* name)
{
    vantor::Ref<game::CarClass> carClass(game::CarClass::New());
    carClass->SetName(S(name));
    return carClass.Get();
}

// The list keeps the order of the names, and the expected texts depend on it: {"A", "B"} must come
// out with A before the joining word and B after it.
PopupMessages::ClassList* Classes(std::initializer_list<const char*> names)
{
    vantor::Ref<PopupMessages::ClassList> list(PopupMessages::ClassList::New());
    for (const char* name : names)
        list->Add(NamedClass(name));
    return list.Get();
}

// Fills in just the brand and model name, the two values the car-bought message shows. The spec
// has to be created first, as both fields live on it and not on the car.
game::GarageCar* CarOf(game::CarBrand brand, const char* model)
{
    vantor::Ref<game::GarageCar> car(game::GarageCar::New());
    car->spec = game::CarSpec::New();
    car->spec->brand = brand;
    car->spec->modelName = S(model);
    return car.Get();
}

// Takes both amounts so that a reward builder reading the wrong one is caught: with 5000 and 7,
// the soft message must show 5,000 and the hard one 7 with its suffix.
game::Achievement* AchievementOf(const char* text, int32_t soft, int32_t hard)
{
    vantor::Ref<game::Achievement> achievement(game::Achievement::New());
    achievement->text = S(text);
    achievement->reward = game::Reward::New();
    achievement->reward->softAmount = soft;
    achievement->reward->hardAmount = hard;
    return achievement.Get();
}

// Runs the builders on objects made directly in the test, with no frames stepped: a click is a
// direct call on the window, and its effect is read straight afterwards from the two counters and
// the window's leaving flag.
class PopupMessagesTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The instance is static and outlives a test, so it is cleared here as well as in
        // TearDown; otherwise a popup could be shown through a manager left by an earlier test.
        PopupManager::s_Instance = nullptr;
        // The echo table has to be in the resources before the first builder asks for a text,
        // since the expected titles and messages are all written against it.
        AddTextResource(t::kLocalisationAsset, EchoTable().c_str());
        AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
        MakeObject(t::kUiRootName);
        // The prefab builders make their objects and components through these hooks, so that they
        // belong to the fixture. The lambdas capture nothing, which works only because the
        // functions they call are static.
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k)
                                       { return AddBehaviourOfClass(o, k); }};
        // The prefabs are registered under the resource paths the game uses, so a popup is loaded
        // by the ordinary route and not handed over by the test.
        AddResource(t::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
        AddResource(t::kPagePopupPrefab, *menustest::BuildPagePopupPrefab(hooks).root);
        first = FadeListener::New();
        second = FadeListener::New();
    }
    // The two static instances are cleared before the base fixture is taken down, so that neither
    // still points at this test's objects when the next test starts.
    void TearDown() override
    {
        PopupManager::s_Instance = nullptr;
        game::SoundManager::Instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    // A manager of its own for the next popup (the popup before it keeps its instance, out of the way).
    static void FreshManager() { PopupManager::s_Instance = nullptr; }
    // Asks for the manager anew on each call, so after FreshManager it answers for the new one.
    // The tests use the result without a null check and therefore call it only once a builder has
    // shown a popup. A window that is leaving is still returned.
    static game::PopupWindow* Window() { return PopupManager::GetInstance()->LiveWindow(); }

    // The caller actions of a case: Counting() gives the action to pass to a builder, and calls
    // tells how often it ran. The tests that reuse a listener for several popups set calls back to
    // 0 or allow for the earlier count.
    vantor::Ref<FadeListener> first;
    vantor::Ref<FadeListener> second;
};

// What a button's click does: close the popup, run the first or second caller's action then close, or run
// the first caller's action and leave the popup up.
enum class Click
{
    Closes,
    RunsFirstAndCloses,
    RunsSecondAndCloses,
    // The first counter goes up by one and leaving stays false; with the three values above,
    // leaving must be true.
    RunsFirstOnly,
};

// One row of the builder table: how to show the popup, what must be seen before a click, and what
// each of its buttons must do.
struct BuilderCase
{
    const char* name;
    // Receives both counting actions in every row. A builder that takes fewer ignores the rest,
    // and the test then also checks that the ignored counter stays at 0.
    std::function<void(vantor::Action*, vantor::Action*)> show;
    std::string title;
    std::string message;
    // 1 stands for the warning icon; any other value is checked against the info icon.
    int icon;
    // Holds one or two entries. Its size also sets how many times the popup is shown, once for
    // each button to click.
    std::vector<std::pair<int, Click>> buttons; // primary then secondary: kind and click
};

// The expected messages are written as echoes, so an argument that is missing, swapped or
// formatted differently changes the string. Large amounts carry thousands separators: the price
// 12000 must appear as <12,000>, and 1250000 as <1,250,000>.
std::vector<BuilderCase> BuilderCases()
{
    using A = vantor::Action*;
    // A wrapped action reaches the button inside another action that also closes the popup; a
    // direct one leaves the popup up after it has run. Changing a builder from one to the other
    // changes the leaving flag expected in its row.
    const Click close = Click::Closes;
    const Click wrapFirst = Click::RunsFirstAndCloses;
    const Click wrapSecond = Click::RunsSecondAndCloses;
    const Click direct = Click::RunsFirstOnly;
    // The not-enough notice uses the currency kind's own name, in the title and twice in the
    // message. The purchase text uses the singular or plural currency word instead, so the two
    // rows differ for the same currency.
    const std::string gold = std::string(t::kCurrencyKindNames[1]);
    return {
        {"skip account",
         [](A a, A) { PopupMessages::ShowSkipAccountConfirm(a); },
         t::kMsgSkipAccountTitle,
         t::kMsgSkipAccountText,
         1,
         {{6, wrapFirst}, {1, close}}},
        {"reset progress",
         [](A a, A) { PopupMessages::ShowResetProgressConfirm(a); },
         t::kMsgResetProgressTitle,
         t::kMsgResetProgressText,
         1,
         {{2, wrapFirst}, {1, close}}},
        {"sign out",
         [](A a, A) { PopupMessages::ShowSignOutConfirm(a); },
         t::kMsgSignOutTitle,
         t::kMsgSignOutText,
         1,
         {{2, wrapFirst}, {1, close}}},
        {"mode locked",
         [](A, A) { PopupMessages::ShowModeLocked(); },
         t::kMsgModeLockedTitle,
         t::kMsgModeLockedText,
         0,
         {{0, close}}},
        {"already owned",
         [](A, A) { PopupMessages::ShowAlreadyOwned(S("Kazeno Hikari")); },
         t::kMsgAlreadyOwnedTitle,
         std::string(t::kMsgAlreadyOwnedText) + " <Kazeno Hikari>",
         0,
         {{0, close}}},
        {"class mode 1",
         [](A, A) {
             // The class and the list are each put in quotes, the list as a whole and not name by
             // name: "A, then the joining word, then B" inside one pair.
             PopupMessages::ShowCarClassNotAllowedMode1(S("C"), Classes({"A", "B"}));
         },
         t::kMsgClassNotAllowedTitle,
         std::string(t::kMsgClassNotAllowedMode1Text) + " <\"C\"> <\"A, " + t::kMsgJoinWordKey + " B\">",
         0,
         {{0, close}}},
        {"class mode 2",
         [](A, A) { PopupMessages::ShowCarClassNotAllowedMode2(S("D"), Classes({"E"})); },
         t::kMsgClassNotAllowedTitle,
         std::string(t::kMsgClassNotAllowedMode2Text) + " <\"D\"> <\"E\">",
         0,
         {{0, close}}},
        {"tab locked",
         [](A, A) { PopupMessages::ShowTabLocked(); },
         t::kMsgTabLockedTitle,
         t::kMsgTabLockedText,
         0,
         {{0, close}}},
        {"no car selected",
         [](A, A) { PopupMessages::ShowNoCarSelected(); },
         t::kMsgNoCarSelectedTitle,
         t::kMsgNoCarSelectedText,
         1,
         {{0, close}}},
        {"car required",
         [](A, A) { PopupMessages::ShowCarRequired(); },
         t::kMsgCarRequiredTitle,
         t::kMsgCarRequiredText,
         1,
         {{0, close}}},
        {"not enough",
         [](A, A) { PopupMessages::ShowNotEnoughCurrency(4, CurrencyKind::Gold, 12000); },
         std::string(t::kMsgNotEnoughTitle) + " <" + gold + ">",
         std::string(t::kMsgNotEnoughText) + " <12,000> <" + gold + "> <" + t::kMsgItemKindKeys[4] + "> <" +
             gold + ">",
         0,
         {{4, close}}},
        {"garage full",
         [](A, A) { PopupMessages::ShowGarageFull(); },
         t::kMsgGarageFullTitle,
         t::kMsgGarageFullText,
         1,
         {{4, close}}},
        {"purchase",
         [](A a, A) { PopupMessages::ShowPurchaseConfirm(S("Wing"), CurrencyKind::Gold, 2, a); },
         t::kMsgPurchaseTitle,
         std::string(t::kMsgPurchaseText) + " <Wing> <2> <gold bars (gold)>",
         0,
         {{2, direct}, {1, close}}},
        {"item confirm",
         [](A a, A) { PopupMessages::ShowItemConfirm(S("Decal"), a); },
         t::kMsgItemConfirmTitle,
         std::string(t::kMsgItemConfirmText) + " <Decal>",
         0,
         {{2, direct}, {1, close}}},
        {"sell car",
         [](A a, A) { PopupMessages::ShowSellCarConfirm(S("Rendo Vale"), 1250000, a); },
         t::kMsgSellCarTitle,
         std::string(t::kMsgSellCarText) + " <Rendo Vale> <1,250,000>",
         1,
         {{2, direct}, {1, close}}},
        {"car bought",
         [](A a, A) { PopupMessages::ShowCarBought(CarOf(game::CarBrand::Solvik, "Fjord"), a); },
         t::kMsgCarBoughtTitle,
         std::string(t::kMsgCarBoughtText) + " <Solvik> <Fjord>",
         0,
         {{3, direct}, {4, close}}},
        // No special case for the unbranded value here: its enumeration name is shown.
        {"car bought unbranded",
         [](A a, A) { PopupMessages::ShowCarBought(CarOf(game::CarBrand::Unbranded, "Pico"), a); },
         t::kMsgCarBoughtTitle,
         std::string(t::kMsgCarBoughtText) + " <Unbranded> <Pico>",
         0,
         {{3, direct}, {4, close}}},
        {"notice",
         [](A, A) { PopupMessages::ShowNotice(S("Name too short")); },
         t::kMsgNoticeTitle,
         "Name too short",
         1,
         {{0, close}}},
        {"network error",
         [](A a, A b) { PopupMessages::ShowNetworkError(S("No connection"), a, b); },
         t::kMsgNetworkErrorTitle,
         "No connection",
         1,
         {{5, wrapFirst}, {1, wrapSecond}}},
        {"announcement",
         [](A a, A) { PopupMessages::ShowAnnouncement(S("New season"), a); },
         t::kMsgAnnouncementTitle,
         "New season",
         1,
         {{6, wrapFirst}, {7, close}}},
        {"series locked",
         [](A, A) { PopupMessages::ShowSeriesLocked(S("Coast Cup")); },
         t::kMsgSeriesLockedTitle,
         std::string(t::kMsgSeriesLockedText) + " <Coast Cup>",
         1,
         {{0, close}}},
        {"paint priced",
         [](A a, A) { PopupMessages::ShowPaintPurchaseConfirm(S("Pearl"), 3000, a); },
         t::kMsgPaintTitle,
         std::string(t::kMsgPaintPricedText) + " <Pearl> <3,000> <" + t::kMsgSoftCurrencyWord + ">",
         0,
         {{2, wrapFirst}, {1, close}}},
        {"paint free",
         [](A a, A) { PopupMessages::ShowPaintPurchaseConfirm(S("Matte"), 0, a); },
         t::kMsgPaintTitle,
         std::string(t::kMsgPaintFreeText) + " <Matte>",
         0,
         {{2, wrapFirst}, {1, close}}},
        {"soft reward",
         [](A a, A) { PopupMessages::ShowSoftCurrencyReward(AchievementOf("Ten wins", 5000, 7), a); },
         t::kMsgSoftRewardTitle,
         std::string(t::kMsgSoftRewardText) + " <Ten wins> <5,000>",
         0,
         {{0, wrapFirst}}},
        {"hard reward",
         [](A a, A) { PopupMessages::ShowHardCurrencyReward(AchievementOf("Ten wins", 5000, 7), a); },
         t::kMsgHardRewardTitle,
         std::string(t::kMsgHardRewardText) + " <Ten wins> <7" + t::kMsgHardSuffix + ">",
         0,
         {{0, wrapFirst}}},
        {"layout hint",
         [](A, A) { PopupMessages::ShowLayoutEditorHint(); },
         t::kMsgLayoutHintTitle,
         t::kMsgLayoutHintText,
         0,
         {{0, close}}},
        {"layout reset",
         [](A a, A) { PopupMessages::ShowLayoutResetConfirm(a); },
         t::kMsgLayoutResetTitle,
         t::kMsgLayoutResetText,
         1,
         {{2, wrapFirst}, {1, close}}},
        {"generic choice",
         [](A a, A b) { PopupMessages::ShowGenericChoice(a, b); },
         t::kMsgGenericChoiceTitle,
         t::kMsgGenericChoiceText,
         0,
         {{2, wrapFirst}, {1, wrapSecond}}},
        {"generic notice",
         [](A, A) { PopupMessages::ShowGenericNotice(); },
         t::kMsgGenericNoticeTitle,
         t::kMsgGenericNoticeText,
         0,
         {{0, close}}},
        {"downloaded profile",
         [](A a, A b) { PopupMessages::ShowDownloadedProfileChoice(S("Level 9"), a, b); },
         t::kMsgDownloadedProfileTitle,
         std::string(t::kMsgDownloadedProfileText) + " <Level 9>",
         0,
         {{2, wrapFirst}, {1, wrapSecond}}},
        {"pending profile",
         [](A a, A b) { PopupMessages::ShowPendingProfileChoice(S("Level 4"), a, b); },
         t::kMsgPendingProfileTitle,
         std::string(t::kMsgPendingProfileText) + " <Level 4>",
         1,
         {{2, wrapFirst}, {1, wrapSecond}}},
    };
}

// Each popup is shown once per button, because a click can start it closing and moves the
// counters. For "sign out", round 0 clicks the primary button and expects one call of first; round
// 1 clicks the secondary button and expects none. The window must be leaving in both.
TEST_F(PopupMessagesTest, EveryBuilderShowsItsTextsIconAndButtonsAndEachButtonDoesItsPart)
{
    for (const BuilderCase& c : BuilderCases())
    {
        for (size_t clicked = 0; clicked < c.buttons.size(); ++clicked)
        {
            FreshManager();
            // The two listeners are shared by all rows and rounds, so their counts start from 0
            // each time and the checks below can expect exactly 0 or 1.
            first->calls = 0;
            second->calls = 0;
            c.show(first->Counting(), second->Counting());
            // The popup is read before the click, while it is still in the state the builder left
            // it in.
            menustest::VisiblePopup seen = ProbePopup();
            // Stops the test here if no popup came up, as the clicks below use the live window
            // without a null check.
            ASSERT_TRUE(seen.shown) << c.name;
            EXPECT_EQ(seen.title, c.title) << c.name;
            EXPECT_EQ(seen.message, c.message) << c.name;
            EXPECT_EQ(seen.icon, c.icon == 1 ? t::kPopupIconWarning : t::kPopupIconInfo) << c.name;
            std::vector<std::string> captions;
            for (const auto& button : c.buttons)
                captions.push_back(Caption(button.first));
            // Compares the whole list, so a missing or extra button fails as well as a wrong
            // caption, and the primary button must come first.
            EXPECT_EQ(seen.buttons, captions) << c.name;

            if (clicked == 0)
                Window()->OnPrimaryButton();
            else
                Window()->OnSecondaryButton();
            const Click click = c.buttons[clicked].second;
            const std::string what = std::string(c.name) + ", button " + std::to_string(clicked);
            // Both counters are checked after every click, so an action attached to the wrong
            // button fails even if the popup closes properly. For the network error, button 1 must
            // leave first at 0 and bring second to 1.
            EXPECT_EQ(first->calls,
                      click == Click::RunsFirstAndCloses || click == Click::RunsFirstOnly ? 1 : 0)
                << what;
            EXPECT_EQ(second->calls, click == Click::RunsSecondAndCloses ? 1 : 0) << what;
            EXPECT_EQ(Window()->leaving, click != Click::RunsFirstOnly) << what;
        }
    }
}

// The close action belongs to the builder, not to the window it was first made for: it is reused
// for later popups and finds the window to close when it runs.
TEST_F(PopupMessagesTest, ABuilderKeepsOneCloseActionAndItClosesWhicheverPopupIsUp)
{
    PopupMessages::ShowModeLocked();
    // Held by reference so that the action stays alive across the manager changes and the
    // comparisons below are made with the same object.
    vantor::Ref<vantor::Action> cached(Window()->primaryCallback);
    FreshManager();
    PopupMessages::ShowModeLocked();
    EXPECT_EQ(Window()->primaryCallback.Get(), cached.Get());
    // Another builder has its own action.
    FreshManager();
    PopupMessages::ShowTabLocked();
    EXPECT_NE(Window()->primaryCallback.Get(), cached.Get());
    // The mode-locked close action run while another popup is up closes that one.
    FreshManager();
    PopupMessages::ShowGenericChoice(first->Counting(), second->Counting());
    // The action was taken from the first mode-locked popup, two builders and three managers ago.
    // It can close the generic choice only by asking for the current manager at the moment it
    // runs.
    vantor::DelegateInvoke<void>(cached.Get());
    EXPECT_TRUE(Window()->leaving);
}

// The wrapping action has to cope with a null caller action: it skips the call and still closes
// the popup.
TEST_F(PopupMessagesTest, OptionalWrappedActionsStillCloseWithoutACallerAction)
{
    for (const auto& show :
         std::vector<std::function<void()>>{[] { PopupMessages::ShowSkipAccountConfirm(nullptr); },
                                            [] { PopupMessages::ShowResetProgressConfirm(nullptr); },
                                            [] { PopupMessages::ShowSignOutConfirm(nullptr); }})
    {
        FreshManager();
        show();
        Window()->OnPrimaryButton();
        EXPECT_TRUE(Window()->leaving);
    }
}

// The joining text stands between neighbours only, so three names give two joins, and one name or
// none gives no join at all.
TEST_F(PopupMessagesTest, ClassListsJoinBetweenNamesOnly)
{
    const std::string join = std::string(", ") + t::kMsgJoinWordKey + " ";
    struct Case
    {
        std::vector<const char*> names;
        std::string text;
    };
    // An empty list still gives its pair of quotes, and three names share one pair: "S, join word
    // A, join word B".
    const Case cases[] = {
        {{}, "\"\""},
        {{"S"}, "\"S\""},
        {{"S", "A", "B"}, "\"S" + join + "A" + join + "B\""},
    };
    for (const Case& c : cases)
    {
        vantor::Ref<PopupMessages::ClassList> list(PopupMessages::ClassList::New());
        for (const char* name : c.names)
            list->Add(NamedClass(name));
        EXPECT_EQ(Utf8(PopupMessages::ClassListText(list.Get())), c.text) << c.names.size();
    }
    // A null list gives the same text as an empty one.
    EXPECT_EQ(Utf8(PopupMessages::ClassListText(nullptr)), "\"\"");
}

// For gold, a price above 1 takes the plural, while 1 and 0 take the singular. Other currencies
// use the soft word whatever the price, and that includes the value 7, which has no name of its
// own.
TEST_F(PopupMessagesTest, CurrencyWordsFollowTheCurrencyAndThePrice)
{
    struct Case
    {
        CurrencyKind currency;
        int32_t price;
        std::string word; // in the purchase text, lower-cased
    };
    const std::string soft = t::kMsgSoftCurrencyWord;
    std::string softLower;
    // Lowers the letters A to Z and keeps every other character, to match what the purchase text
    // must do to the word: 'C' - 'A' + 'a' gives 'c'.
    for (char ch : soft)
        softLower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
    const Case cases[] = {
        {CurrencyKind::Gold, 1, std::string("gold bar") + t::kMsgHardSuffix},
        {CurrencyKind::Gold, 2, std::string("gold bars") + t::kMsgHardSuffix},
        {CurrencyKind::Gold, 0, std::string("gold bar") + t::kMsgHardSuffix},
        {CurrencyKind::Credits, 5, softLower},
        {static_cast<CurrencyKind>(7), 5, softLower},
    };
    for (const Case& c : cases)
    {
        FreshManager();
        PopupMessages::ShowPurchaseConfirm(S("Kit"), c.currency, c.price, first->Counting());
        EXPECT_EQ(ProbePopup().message, std::string(t::kMsgPurchaseText) + " <Kit> <" +
                                            std::to_string(c.price) + "> <" + c.word + ">")
            << c.price;
    }
    // Asked for directly, the currency word keeps its capitals; the lower-casing belongs to the
    // purchase text. The flag true selects the plural for gold.
    EXPECT_EQ(Utf8(PopupMessages::CurrencyName(CurrencyKind::Gold, true)),
              std::string(kHardMany) + t::kMsgHardSuffix);
    EXPECT_EQ(Utf8(PopupMessages::CurrencyName(CurrencyKind::Credits, true)), soft);
    EXPECT_EQ(Utf8(game::CurrencyKindText(CurrencyKind::Credits)), t::kCurrencyKindNames[0]);
    // A currency value without a name is shown as its number.
    EXPECT_EQ(Utf8(game::CurrencyKindText(static_cast<CurrencyKind>(7))), "7");
}

TEST_F(PopupMessagesTest, NotEnoughNamesTheItemKindAndLeavesOthersEmpty)
{
    const std::string soft = t::kCurrencyKindNames[0];
    // Kinds 0 to 4 have a name; 7 and -1 lie past either end of the names and must give an empty
    // argument, shown as <>, with the rest of the message unchanged.
    for (int kind : {0, 1, 2, 3, 4, 7, -1})
    {
        FreshManager();
        PopupMessages::ShowNotEnoughCurrency(kind, CurrencyKind::Credits, 250);
        // The same range check keeps the test itself from reading outside the array of item kind
        // keys.
        const std::string item = kind >= 0 && kind < 5 ? t::kMsgItemKindKeys[kind] : "";
        menustest::VisiblePopup seen = ProbePopup();
        EXPECT_EQ(seen.title, std::string(t::kMsgNotEnoughTitle) + " <" + soft + ">") << kind;
        EXPECT_EQ(seen.message,
                  std::string(t::kMsgNotEnoughText) + " <250> <" + soft + "> <" + item + "> <" + soft + ">")
            << kind;
        EXPECT_EQ(seen.buttons, (std::vector<std::string>{Caption(4)})) << kind;
    }
}

// Two calls of OnNextPage turn the pages, and the third, made on the last page, runs the caller's
// action and closes the popup.
TEST_F(PopupMessagesTest, WelcomeShowsThreePagesWithTheBonusAndClosesAfterTheLast)
{
    // Runs before the bonus is read, so that the value saved for restoring is the initialised one.
    game::GameGlobals::EnsureInitialized();
    const int32_t bonus = game::GameGlobals::BonusHardCurrency;
    // The second amount shows that the bonus is written without a thousands separator: 12345 and
    // its suffix, where the prices in other messages are grouped.
    for (int32_t amount : {100, 12345})
    {
        FreshManager();
        first->calls = 0;
        // The page text takes its bonus from this global, so it has to be set before the popup is
        // shown.
        game::GameGlobals::BonusHardCurrency = amount;
        PopupMessages::ShowWelcome(S("Hikari"), first->Counting());
        const std::string pages[] = {t::kMsgWelcomePageKeys[0],
                                     std::string(t::kMsgWelcomePageKeys[1]) + " <Hikari> <" +
                                         std::to_string(amount) + t::kMsgBonusSuffix + ">",
                                     t::kMsgWelcomePageKeys[2]};
        EXPECT_EQ(ProbePopup().message, pages[0]) << amount;
        for (int i = 1; i < 3; ++i)
        {
            Window()->OnNextPage();
            EXPECT_EQ(ProbePopup().message, pages[i]) << amount;
        }
        // Reaching the last page must not run the action yet; only the step beyond it does.
        EXPECT_EQ(first->calls, 0);
        Window()->OnNextPage();
        EXPECT_EQ(first->calls, 1);
        EXPECT_TRUE(Window()->leaving);
    }
    // The bonus is a static that later tests would see, so the saved value is put back. The checks
    // in the loop let the test go on after a failure, so this line is still reached.
    game::GameGlobals::BonusHardCurrency = bonus;
    // With no caller action the last page still closes.
    FreshManager();
    PopupMessages::ShowWelcome(S("Hikari"), nullptr);
    // Two steps turn to the last page and the third closes the popup, here without an action to
    // run.
    for (int i = 0; i < 3; ++i)
        Window()->OnNextPage();
    EXPECT_TRUE(Window()->leaving);
}

// The two choices sit on the amount panel, not on the window's own buttons, so the panel's handler
// is called for a choice and the window's primary button for closing.
TEST_F(PopupMessagesTest, CurrencyChoiceShowsBothPricesAndItsCloseButtonCloses)
{
    PopupMessages::ShowCurrencyChoice(12500, 30, first->Counting(), second->Counting());
    menustest::VisiblePopup seen = ProbePopup();
    EXPECT_EQ(seen.title, t::kMsgCurrencyChoiceTitle);
    vantor::Ref<game::PopupAmountPanel> panel(Window()->amountPanel);
    // The first amount is grouped and followed by a suffix, 12500 becoming 12,500 with it; the
    // second is the bare number.
    EXPECT_EQ(Utf8(panel->GetAmount1Text()), std::string("12,500") + t::kPopupAmountSuffix);
    EXPECT_EQ(Utf8(panel->GetAmount2Text()), "30");
    panel->OnSecondary();
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(first->calls, 0);
    FreshManager();
    PopupMessages::ShowCurrencyChoice(1, 2, first->Counting(), second->Counting());
    Window()->OnPrimaryButton();
    EXPECT_TRUE(Window()->leaving);
    // The counters are not reset between the two popups, so the 1 is the panel click on the first
    // popup. The close button must add to neither.
    EXPECT_EQ(first->calls + second->calls, 1);
}
} // namespace
} // namespace popupmessagestest
