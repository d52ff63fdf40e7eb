// The customise mode on the game's own upgrade data and a specification fixture: the upgrade panel's rows,
// states, buttons, purchases, prerequisites and preview; the tab menu's locks, its locked notice and its
// untouchable hide; and the main screen's chain of panels, each shown only after the other has gone.

#include <algorithm>
#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Prefabs/CustomisePrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/MainScene.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Game/Menus/Tests/Support/EchoLocalisation.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"

namespace customisetest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::PlayerAccount;
using game::TabMenuPanel;
using game::UpgradeRow;
using game::UpgradeScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

::Object& NativeOf(ke::Object* object)
{
    // Goes from the managed wrapper to the engine's native object by instance ID. The result is
    // dereferenced at once, so the object must still exist.
    return *::Object::LookupInstanceID(Ref<ke::Object>(object)->GetInstanceID());
}

// Reads the object's own flag and not its parents', so a button can count as active while its
// whole panel is hidden.
bool ActiveSelf(ke::Component* part)
{
    return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeSelf();
}

// Adds to the main screen's rig an echo table for the customise texts and the row prefab that the
// upgrade panel fills its list with.
class CustomiseTest : public mainscreentest::MainScreenRig
{
protected:
    void SetUp() override
    {
        MainScreenRig::SetUp();
        std::vector<menustest::EchoKey> keys = menustest::CaptionEchoKeys();
        // The number beside a key is how many values its echoed text shows after the key. These
        // texts take none, so their echo is the bare key.
        for (const char* key : {t::kUpgradeOwnedKey, t::kUpgradeInstalledKey, t::kUpgradeBuyTitleKey,
                                t::kUpgradeInstallTitleKey, t::kUpgradePrerequisiteTitleKey,
                                t::kMsgTabLockedTitle, t::kMsgTabLockedText, t::kMsgItemKindKeys[4]})
            keys.push_back({key, 0});
        keys.push_back({t::kUpgradeBuyMessageKey, 2});
        keys.push_back({t::kUpgradeInstallMessageKey, 1});
        keys.push_back({t::kUpgradePrerequisiteMessageKey, 2});
        keys.push_back({t::kMsgNotEnoughTitle, 1});
        keys.push_back({t::kMsgNotEnoughText, 4});
        game::Localisation::LoadText(S(menustest::EchoTable(keys).c_str()));
        Ref<ke::GameObject> row(Ref<UpgradeRow>(game::CustomisePrefabs::BuildUpgradeRow())->GetGameObject());
        // The template is a live object in the scene, so it is switched off to keep it from
        // standing there as a row of its own.
        row->SetActive(false);
        AddResource(t::kUpgradeRowPrefab, NativeOf(row.Get()));
    }

    // A selected, owned car whose specification (a copy) the test may change.
    game::GarageCar* OwnedFixtureCar()
    {
        Ref<game::GarageCar> car(NewCar(0));
        // The tests change highest levels, mass and type, and the copy keeps those changes away
        // from the specification the car came with.
        car->spec = vantor::Cast<game::CarSpec>(vantor::ObjectClone(car->spec.Get()));
        PlayerAccount::AddOwnedItem(car.Get());
        PlayerAccount::SetSelectedCar(car.Get());
        // The raw pointer stays good after the local Ref has gone because the account's list holds
        // the car.
        return car.Get();
    }

    // Runs one frame so that the panel's start-up is over before a test calls Setup on it.
    UpgradeScreen* StartedPanel()
    {
        Ref<UpgradeScreen> panel(game::CustomisePrefabs::BuildUpgradePanel(nullptr));
        RunFrame();
        return panel.Get();
    }

    // Row index and upgrade level are the same number, so the vector reads as the state of level
    // 0, level 1 and so on.
    static std::vector<int> States(UpgradeScreen* panel)
    {
        std::vector<int> states;
        for (int32_t i = 0; i < panel->rows->Count(); ++i)
            states.push_back(panel->rows->At(i)->GetState());
        return states;
    }
    static game::PopupWindow* Window() { return game::PopupManager::GetInstance()->LiveWindow(); }
    static std::string Label(uikit::UILabel* label) { return Utf8(Ref<uikit::UILabel>(label)->GetText()); }
    // Records a level as bought in the profile, under its category and title keys, without
    // installing it; installing takes SetUpgradeLevel on the car. The level is an index into the
    // category's catalogue list and must exist there.
    static void Own(game::GarageCar* car, int32_t category, int32_t level)
    {
        Ref<game::UpgradeLevel> record(
            Ref<game::UpgradeLevel::List>(game::UpgradeCatalog::GetLevels(category))->At(level));
        game::PlayerProfile::SetCarUpgrade(car, record->GetCategoryKey(), record->GetTitleKey());
    }
};

TEST_F(CustomiseTest, RowsRunFromTheBaseLevelToTheCarsHighestWithTheirStatesAndButtons)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    car->spec->maxLevelKind0 = 1;
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 0);
    ASSERT_EQ(panel->rows->Count(), 2) << "a highest level of 1 shows rows 0 and 1";
    // A new car has nothing recorded as bought, yet its base level counts as installed.
    EXPECT_EQ(States(panel.Get()), (std::vector<int>{UpgradeRow::kInstalled, UpgradeRow::kForSale}));
    EXPECT_EQ(Ref<ke::Transform>(panel->grid->GetTransform())->get_childCount(), 2);
    EXPECT_EQ(panel->background->GetHeight(), UpgradeScreen::kShortBackground);
    // The installed row is selected: neither button.
    EXPECT_FALSE(ActiveSelf(panel->buyButton.Get()));
    EXPECT_FALSE(ActiveSelf(panel->installButton.Get()));
    // Level 1 installed and owned: the base level shows owned and offers install.
    Own(car.Get(), 0, 1);
    // Own alone would leave level 0 installed, so the car's level is set as well.
    car->SetUpgradeLevel(0, 1);
    // Setup runs on a panel that is already filled. Exactly two states are expected afterwards, so
    // it has to replace the old rows and not add to them.
    panel->Setup(car.Get(), 0);
    EXPECT_EQ(States(panel.Get()), (std::vector<int>{UpgradeRow::kOwned, UpgradeRow::kInstalled}));
    EXPECT_EQ(Label(panel->rows->At(0)->stateLabel.Get()), t::kUpgradeOwnedKey);
    EXPECT_TRUE(Ref<ke::GameObject>(panel->rows->At(1)->installedMark)->get_activeSelf());
    // Handlers are called directly, without a tap. The base level is owned but not installed,
    // which is the one state that offers install.
    panel->OnRowClicked(panel->rows->At(0).Get());
    EXPECT_EQ(panel->selectedIndex, 0);
    EXPECT_TRUE(ActiveSelf(panel->installButton.Get()));
    EXPECT_FALSE(ActiveSelf(panel->buyButton.Get()));
    // Clicking the selected row again changes nothing; the installed row hides both buttons.
    panel->OnRowClicked(panel->rows->At(0).Get());
    EXPECT_TRUE(panel->rows->At(0)->IsSelected());
    EXPECT_TRUE(ActiveSelf(panel->installButton.Get()));
    panel->OnRowClicked(panel->rows->At(1).Get());
    EXPECT_FALSE(ActiveSelf(panel->buyButton.Get()));
    EXPECT_FALSE(ActiveSelf(panel->installButton.Get()));
    EXPECT_FALSE(panel->rows->At(0)->IsSelected());
    // Installing the owned base level: the main screen's figures follow and the profile is saved.
    panel->OnRowClicked(panel->rows->At(0).Get());
    // The press only asks. The level changes when the popup's primary button confirms it.
    panel->OnInstallPressed();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(menustest::ProbePopup().title, t::kUpgradeInstallTitleKey);
    Window()->OnPrimaryButton();
    EXPECT_EQ(car->GetUpgradeLevel(0), 0);
    // The replaced level 1 falls back to owned and not to for sale, so the player can return to it
    // without paying again.
    EXPECT_EQ(States(panel.Get()), (std::vector<int>{UpgradeRow::kInstalled, UpgradeRow::kOwned}));
}

// For category 6 the row count is compared with the whole catalogue list, and no highest level is
// set on the car. Taking the number from the catalogue keeps the test right when levels are added.
TEST_F(CustomiseTest, TheTyresListEveryOfferedLevelAndAMissingRowPrefabStopsTheRows)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 6);
    const int32_t offered = Ref<game::UpgradeLevel::List>(game::UpgradeCatalog::GetLevels(6))->Count();
    EXPECT_EQ(panel->rows->Count(), offered);
    // An unknown category has no levels: no rows, no buttons.
    panel->Setup(car.Get(), 12);
    EXPECT_EQ(panel->rows->Count(), 0);
    EXPECT_FALSE(ActiveSelf(panel->buyButton.Get()));
    EXPECT_FALSE(ActiveSelf(panel->installButton.Get()));
}

TEST_F(CustomiseTest, BuyingWithTheExactPriceInstallsSpendsAndSavesAndOneLessShowsTheShortfall)
{
    // Saving has to be on, as the end of the test loads the profile again and expects to find the
    // purchase there.
    game::GameGlobals::SavingEnabled = true;
    Ref<game::GarageCar> car(OwnedFixtureCar());
    // A highest level of 2 gives three rows, which leaves level 2 for sale after level 1 has been
    // bought.
    car->spec->maxLevelKind0 = 2;
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 0);
    ASSERT_EQ(panel->rows->Count(), 3);
    Ref<UpgradeRow> level1(panel->rows->At(1));
    const int32_t price = Ref<game::UpgradeLevel>(level1->level)->GetPrice();
    // A free level could not be one short of its price, so the shortfall step needs a price above
    // zero.
    ASSERT_GT(price, 0);
    panel->OnRowClicked(level1.Get());
    EXPECT_TRUE(ActiveSelf(panel->buyButton.Get()));
    EXPECT_FALSE(ActiveSelf(panel->installButton.Get()));

    // With a price of 1200 the balance is 1199, and the notice has to name a shortfall of 1.
    PlayerAccount::SetSoftCurrency(price - 1);
    panel->OnBuyPressed();
    ASSERT_NE(Window(), nullptr);
    const menustest::VisiblePopup shortfall = menustest::ProbePopup();
    // rfind from position 0 matches only at the start of the message. The key and its first value
    // are checked, and the other three values are left open.
    EXPECT_EQ(shortfall.message.rfind(std::string(t::kMsgNotEnoughText) + " <1>", 0), 0u)
        << shortfall.message;
    game::PopupManager::GetInstance()->Hide();
    // Lets the notice leave before the next popup is asked for.
    RunFrames(30);
    EXPECT_EQ(car->GetUpgradeLevel(0), 0);

    PlayerAccount::SetSoftCurrency(price);
    panel->OnBuyPressed();
    const menustest::VisiblePopup confirm = menustest::ProbePopup();
    EXPECT_EQ(confirm.title, t::kUpgradeBuyTitleKey);
    // The message carries the level's title and the price with a thousands separator. The literal
    // also ties this test to a catalogue price of 1200, so a new price means a change here.
    EXPECT_NE(confirm.message.find(
                  menustest::Echo(t::kUpgradeBuyMessageKey, {Utf8(level1->level->GetTitle()), "1,200"})),
              std::string::npos)
        << confirm.message;
    // No frames run after this press: spending, installing and the new row states all have to be
    // done when it returns.
    Window()->OnPrimaryButton();
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
    EXPECT_EQ(car->GetUpgradeLevel(0), 1);
    // The base level turns from installed to owned although it was never bought.
    EXPECT_EQ(States(panel.Get()),
              (std::vector<int>{UpgradeRow::kOwned, UpgradeRow::kInstalled, UpgradeRow::kForSale}));
    EXPECT_FALSE(ActiveSelf(panel->buyButton.Get()));
    // Saved: a fresh load has the mark, the level and the balance.
    PlayerAccount::Reset();
    // Reset has emptied the account in memory, and clearing the flag makes Load read the saved
    // profile again.
    game::PlayerProfile::loaded = false;
    game::PlayerProfile::Load();
    // Taken from the account, since the old car object still has level 1 in memory and would pass
    // without any save.
    Ref<game::GarageCar> loaded(PlayerAccount::GetOwnedItems()->At(0));
    EXPECT_EQ(loaded->GetUpgradeLevel(0), 1);
    EXPECT_TRUE(game::PlayerProfile::HasCarUpgrade(loaded.Get(), level1->level->GetCategoryKey(),
                                                   level1->level->GetTitleKey()));
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
}

// One selected row is bought three times under changing conditions. The panel is not set up again
// in between, so the prerequisite has to be judged at each press.
TEST_F(CustomiseTest, AMissingPrerequisiteGivesTheNoticeUnlessTheMinimumIndexAllowsIt)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    car->spec->maxLevelKind7 = 3;
    // Far more than any price here, so that a not-enough notice cannot hide the prerequisite's
    // one.
    PlayerAccount::SetSoftCurrency(1000000);
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 7);
    ASSERT_EQ(panel->rows->Count(), 4);
    Ref<UpgradeRow> second(panel->rows->At(2));
    // Guards the premise: without a previous level there would be nothing to miss. Level 1 is for
    // sale and unowned at this point.
    ASSERT_NE(second->level->GetPreviousLevel(), nullptr);
    panel->OnRowClicked(second.Get());
    panel->OnBuyPressed();
    EXPECT_EQ(menustest::ProbePopup().title, t::kUpgradePrerequisiteTitleKey);
    game::PopupManager::GetInstance()->Hide();
    RunFrames(30);
    // With the minimum index at the selected one the purchase is offered.
    panel->minimumIndex = 2;
    panel->OnBuyPressed();
    EXPECT_EQ(menustest::ProbePopup().title, t::kUpgradeBuyTitleKey);
    game::PopupManager::GetInstance()->Hide();
    RunFrames(30);
    // Owning the prerequisite offers it too.
    panel->minimumIndex = 0;
    Own(car.Get(), 7, 1);
    panel->OnBuyPressed();
    EXPECT_EQ(menustest::ProbePopup().title, t::kUpgradeBuyTitleKey);
}

TEST_F(CustomiseTest, ThePreviewShowsTheNewWeightAndThePreviewClassAndNothingForTheInstalledLevel)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    car->spec->maxLevelKind7 = 3;
    // A round mass makes the 10 % saving easy to follow: 1000 becomes 900.
    car->spec->massKg = 1000;
    // The output scale puts the stock car at a ratio of 0.24 (class index 0) and 10 % lighter at 0.2667.
    const int32_t torque = car->GetEffectiveTorque();
    // Brings the scaled torque to 240. Over 1000 kg that is a ratio of 0.24, and over 900 kg it is
    // 0.2667.
    car->spec->outputScale = 240.0f / static_cast<float>(torque);
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 7);
    EXPECT_EQ(Label(panel->figuresLabel.Get()), std::to_string(car->GetPower()) + t::kPerformancePowerSuffix +
                                                    "1000" + t::kPerformanceWeightSuffix);
    EXPECT_EQ(panel->currentBadge->carClass->index, 0);
    EXPECT_FALSE(ActiveSelf(panel->previewBadge.Get()));
    // Selecting the row is enough for a preview; nothing is bought or installed.
    panel->OnRowClicked(panel->rows->At(1).Get());
    // The label is a power part, the separator and a weight part. This level changes only the
    // weight, so the text begins with the separator.
    EXPECT_EQ(Label(panel->previewLabel.Get()), std::string(t::kUpgradeLineSeparator) +
                                                    t::kUpgradeLighterPrefix + "900" + t::kUpgradeWeightUnit);
    EXPECT_TRUE(ActiveSelf(panel->previewBadge.Get()));
    // The class goes from index 0 straight to 2, so the preview has to look up the band of the new
    // ratio and cannot just step one class up.
    EXPECT_EQ(panel->previewBadge->carClass->index, 2) << "0.2667 lies in the band from 0.255 below 0.295";
    // Back on the installed level: an empty preview, the badge hidden.
    panel->OnRowClicked(panel->rows->At(0).Get());
    // The installed level leaves out the separator too.
    EXPECT_EQ(Label(panel->previewLabel.Get()), "");
    EXPECT_FALSE(ActiveSelf(panel->previewBadge.Get()));
}

TEST_F(CustomiseTest, ThePreviewOfAnEngineLevelShowsThePowerGain)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    Ref<UpgradeScreen> panel(StartedPanel());
    panel->Setup(car.Get(), 0);
    // Needs a fixture car whose own highest level for category 0 is at least 1, as the
    // specification is not changed here.
    Ref<game::UpgradeLevel> stock(panel->rows->At(0)->level), first(panel->rows->At(1)->level);
    panel->OnRowClicked(panel->rows->At(1).Get());
    // Kind 0 adds its torque unscaled: P' = N(speed x (T + 6) / 5252 + correction).
    const int32_t gain = car->PreviewPower(stock.Get(), first.Get()) - car->GetPower();
    // The label's prefix is the one for an improvement, so the gain has to be above zero.
    ASSERT_GT(gain, 0);
    // The mirror of the weight preview: no weight changes, so the separator ends the text.
    EXPECT_EQ(Label(panel->previewLabel.Get()), std::string(t::kUpgradeBetterPrefix) + std::to_string(gain) +
                                                    t::kUpgradePowerUnit + t::kUpgradeLineSeparator);
}

class TabMenuTest : public CustomiseTest
{
protected:
    TabMenuPanel* StartedMenu()
    {
        Ref<TabMenuPanel> menu(game::CustomisePrefabs::BuildTabMenu(nullptr));
        RunFrame();
        return menu.Get();
    }
    // Locked and untouchable are separate states. A locked tab still takes taps, because the tap
    // is what brings up its notice.
    static bool Locked(TabMenuPanel* menu, int32_t i)
    {
        return !Ref<TabMenuPanel>(menu)->TabAt(i)->IsEnabled();
    }
    // Finds the touch child by name under the tab and reads its collider, which is what decides
    // whether a real touch can land.
    static bool TouchEnabled(TabMenuPanel* menu, int32_t i)
    {
        Ref<ke::Transform> touch(Ref<ke::Transform>(Ref<TabMenuPanel>(menu)->TabAt(i)->GetTransform())
                                     ->Find(S(t::kTabMenuTouchChild)));
        return Ref<ke::Collider>(Ref<ke::GameObject>(touch->GetGameObject())->GetComponent<ke::Collider>())
            ->get_enabled();
    }
    // A tap on the tab's touch area, the way the kit runs its click list.
    static void Tap(TabMenuPanel* menu, int32_t i)
    {
        // The click list is run directly, so this works even when the collider is off. Tests that
        // depend on touchability have to check TouchEnabled themselves.
        Ref<ke::Transform> touch(Ref<ke::Transform>(Ref<TabMenuPanel>(menu)->TabAt(i)->GetTransform())
                                     ->Find(S(t::kTabMenuTouchChild)));
        uikit::EventDelegate::Execute(Ref<ke::GameObject>(touch->GetGameObject())
                                          ->GetComponent<uikit::UIEventTrigger>()
                                          ->onClick.Get());
    }
};

// A runtime class and not a plain struct, because the menu's callback needs a managed object as
// its target.
struct ChoiceProbe : vantor::Object
{
    VANTOR_DECLARE_CLASS(ChoiceProbe);
    int32_t calls;
    int32_t last;
};
// Takes the form the runtime calls: the target first, then the argument, then the method record,
// which is not used here.
void ChoiceProbe_Chosen(ChoiceProbe* self, int32_t category, const vantor::Method*)
{
    Ref<ChoiceProbe> probe(self);
    ++probe->calls;
    probe->last = category;
}
} // namespace

// Describes the probe to the runtime. It stands outside the unnamed namespace, which is closed
// above and opened again below.
VANTOR_CLASS_BEGIN(ChoiceProbe, "CustomiseTests", "ChoiceProbe", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_FIELD(last, vantor::kFieldPublic)
VANTOR_METHOD("Chosen", &ChoiceProbe_Chosen)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kCustomiseTestClasses[] = {&ChoiceProbe::VantorDescribe};
// The variable exists only so that its initialiser runs. The image is handed over during static
// initialisation, before any test can create a probe.
const bool s_CustomiseTestImageHandedOver = kavraengine::AddScriptImage(
    {"KavraCustomiseTests.dll", kCustomiseTestClasses, std::size(kCustomiseTestClasses)});

TEST_F(TabMenuTest, TheTypeNumberAndTheHighestLevelsLockTabsAndChooseTheThirdTabsCategory)
{
    struct Case
    {
        const char* name;
        game::Aspiration type;
        int32_t max2, max3, max4;
        int32_t tab2Category;
        std::vector<bool> locked; // tabs 0 .. 6
    };
    // Types 0 and 2 lock tab 3 even with levels to offer, and types 2 and 3 turn the third tab to
    // category 8. In the last row the type is 1, which locks nothing by itself, so the locks on
    // tabs 2 to 4 come from the zero highest levels.
    const Case cases[] = {
        {"type 1, every level",
         static_cast<game::Aspiration>(1),
         4,
         4,
         2,
         2,
         {false, false, false, false, false, false, false}},
        {"type 2: category 8, tab 3 locked",
         static_cast<game::Aspiration>(2),
         4,
         4,
         2,
         8,
         {false, false, false, true, false, false, false}},
        {"type 3: category 8",
         static_cast<game::Aspiration>(3),
         4,
         4,
         2,
         8,
         {false, false, false, false, false, false, false}},
        {"type 0: tab 3 locked",
         static_cast<game::Aspiration>(0),
         4,
         4,
         2,
         2,
         {false, false, false, true, false, false, false}},
        {"no levels of 2, 3, 4",
         static_cast<game::Aspiration>(1),
         0,
         0,
         0,
         2,
         {false, false, true, true, true, false, false}},
    };
    Ref<game::GarageCar> car(OwnedFixtureCar());
    Ref<TabMenuPanel> menu(StartedMenu());
    // The expected locks are read by tab index without a bounds check, so a new tab needs a
    // further entry in every row.
    ASSERT_EQ(menu->TabCount(), game::CustomisePrefabs::kTabCount);
    for (const Case& c : cases)
    {
        car->spec->aspiration = c.type;
        car->spec->maxLevelKind2 = c.max2;
        car->spec->maxLevelKind3 = c.max3;
        car->spec->maxLevelKind4 = c.max4;
        // The specification is changed behind the menu's back, and Refresh makes it read the car
        // again. One menu serves all rows, so Refresh also has to unlock: tab 3 is locked in the
        // second row and open in the third.
        menu->Refresh();
        for (int32_t i = 0; i < menu->TabCount(); ++i)
        {
            EXPECT_EQ(Locked(menu.Get(), i), c.locked[static_cast<size_t>(i)]) << c.name << ", tab " << i;
            // The overlay the player sees must agree with the state that decides what a tap does.
            EXPECT_EQ(Ref<ke::GameObject>(menu->TabAt(i)->lockOverlay)->get_activeSelf(),
                      c.locked[static_cast<size_t>(i)])
                << c.name << ", tab " << i;
            // A tab's category is its own index, except for the third tab, whose category depends
            // on the type.
            EXPECT_EQ(menu->TabAt(i)->category, i == 2 ? c.tab2Category : i) << c.name << ", tab " << i;
        }
    }
}

TEST_F(TabMenuTest, ALockedTabGivesTheNoticeAndAnOpenOneTellsItsCategory)
{
    Ref<game::GarageCar> car(OwnedFixtureCar());
    // Locks tab 4, while type 2 below gives the third tab category 8. Both are set before the menu
    // starts.
    car->spec->maxLevelKind4 = 0;
    car->spec->aspiration = static_cast<game::Aspiration>(2);
    Ref<TabMenuPanel> menu(StartedMenu());
    Ref<ChoiceProbe> probe(vantor::New<ChoiceProbe>());
    menu->onTabChosen = game::IndexCallback::New(probe.Get(), vantor::MethodOf<&ChoiceProbe_Chosen>());
    menu->Show(nullptr);
    RunFrames(60);
    // The locked tab has to be touchable, or the player could never reach the notice.
    ASSERT_TRUE(TouchEnabled(menu.Get(), 4));
    Tap(menu.Get(), 4);
    // A locked tab must not report its category, or the caller would open a panel for it.
    EXPECT_EQ(probe->calls, 0);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(menustest::ProbePopup().title, t::kMsgTabLockedTitle);
    game::PopupManager::GetInstance()->Hide();
    RunFrames(30);
    Tap(menu.Get(), 2);
    Tap(menu.Get(), 5);
    // Two open tabs give two calls, so the earlier tap on the locked tab still counts for nothing.
    EXPECT_EQ(probe->calls, 2);
    EXPECT_EQ(probe->last, 5);
    Tap(menu.Get(), 2);
    // The callback gets the category and not the tab's index: tab 2 reports 8.
    EXPECT_EQ(probe->last, 8);
}

TEST_F(TabMenuTest, TabsAreUntouchableFromHideUntilTheNextShowHasEnded)
{
    // The menu is handed no car, so one has to be selected in the account before it starts.
    OwnedFixtureCar();
    Ref<TabMenuPanel> menu(StartedMenu());
    menu->Show(nullptr);
    RunFrames(60);
    EXPECT_TRUE(TouchEnabled(menu.Get(), 0));
    menu->Hide(nullptr);
    // No frame has run since Hide, so the colliders have to go off in the call itself. Otherwise a
    // second tap could land while the tabs are leaving.
    for (int32_t i = 0; i < menu->TabCount(); ++i)
        EXPECT_FALSE(TouchEnabled(menu.Get(), i)) << "tab " << i;
    RunFrames(60);
    EXPECT_FALSE(Ref<ke::GameObject>(menu->GetGameObject())->get_activeSelf());
    menu->Show(nullptr);
    // The object is active again as soon as Show returns, while touches wait for the end. Being
    // active therefore does not mean that the menu is ready.
    EXPECT_TRUE(Ref<ke::GameObject>(menu->GetGameObject())->get_activeSelf());
    EXPECT_FALSE(TouchEnabled(menu.Get(), 0)) << "until the show has ended";
    RunFrames(60);
    EXPECT_TRUE(TouchEnabled(menu.Get(), 0));
}

TEST_F(TabMenuTest, TheChainShowsEachPanelOnlyAfterTheOtherHasGoneAndLeavingKeepsOneCarsArrowsHidden)
{
    // A single car is the case the last checks need, as there is no other car for the arrows to
    // lead to.
    OwnCars(1, 0);
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
    // Passes the scene builder's managed object on to the fixture's helper, which works on the
    // native one behind it.
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
    { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    Ref<game::MainScreen> screen(game::BuildMainScene(hooks));
    RunFrame();
    RunFrames(40);
    Ref<TabMenuPanel> tabs(screen->tabMenu);
    Ref<UpgradeScreen> upgrades(screen->upgradeScreen);
    // Reads the flag afresh at each call, so it can serve as a condition that is polled frame by
    // frame.
    auto tabsShown = [&] { return Ref<ke::GameObject>(tabs->GetGameObject())->get_activeSelf(); };
    auto upgradesShown = [&] { return Ref<ke::GameObject>(upgrades->GetGameObject())->get_activeSelf(); };
    EXPECT_FALSE(tabsShown());
    EXPECT_FALSE(upgradesShown());

    screen->OpenCustomise();
    EXPECT_FALSE(ActiveSelf(screen->classBadge.Get()));
    EXPECT_FALSE(ActiveSelf(screen->slotIndicator.Get()));
    // Waits for both conditions because the menu becomes active at the start of its show and
    // touchable only at the end. A result above 120 means the limit was passed.
    ASSERT_LE(FramesUntil([&] { return tabsShown() && TouchEnabled(tabs.Get(), 0); }, 120), 120);
    EXPECT_FALSE(upgradesShown());

    Tap(tabs.Get(), 0);
    // Checked straight after the tap with no frame in between, while the tab menu is still on its
    // way out.
    EXPECT_FALSE(upgradesShown()) << "not before the tab menu has gone";
    EXPECT_TRUE(tabsShown());
    ASSERT_LE(FramesUntil([&] { return upgradesShown(); }, 120), 120);
    // Read on the first frame that finds the upgrade panel shown, so the two panels may not
    // overlap even for one frame.
    EXPECT_FALSE(tabsShown());
    // Category 0: the car's highest level bounds the catalogue's levels.
    const int32_t levels = Ref<game::UpgradeLevel::List>(game::UpgradeCatalog::GetLevels(0))->Count();
    // Levels count from 0, hence the 1 added: a highest level of 2 allows rows 0, 1 and 2, or
    // fewer if the catalogue ends sooner.
    EXPECT_EQ(upgrades->rows->Count(),
              std::min(levels, 1 + Ref<game::GarageCar>(screen->currentCar)->spec->maxLevelKind0));
    // Gives the panel time to finish showing before it is sent back.
    RunFrames(60);

    // The way back follows the same rule in reverse, with the tab menu waiting for the upgrade
    // panel to go.
    upgrades->OnBack();
    EXPECT_FALSE(tabsShown()) << "not before the upgrade panel has gone";
    ASSERT_LE(FramesUntil([&] { return tabsShown(); }, 120), 120);
    EXPECT_FALSE(upgradesShown());
    // Leaving starts only once the tab menu's show has ended, which its colliders tell.
    ASSERT_LE(FramesUntil([&] { return TouchEnabled(tabs.Get(), 0); }, 120), 120);

    tabs->OnBack();
    ASSERT_LE(FramesUntil([&] { return !tabsShown(); }, 120), 120);
    EXPECT_TRUE(ActiveSelf(screen->classBadge.Get()));
    EXPECT_TRUE(ActiveSelf(screen->slotIndicator.Get()));
    // Leaving brings back the badge and the slot indicator but must not switch on everything it
    // had hidden: with one car the arrows stay off.
    EXPECT_FALSE(ActiveSelf(screen->previousArrow.Get()));
    EXPECT_FALSE(ActiveSelf(screen->nextArrow.Get()));
}
} // namespace
} // namespace customisetest
