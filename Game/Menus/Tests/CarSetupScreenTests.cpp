// The car set-up panel on the pre-race prefab and its row prefabs, around a car of the car rig: tabs per
// unlock level, the laps row of modes 2 and 4, the tyre types offered by the owned upgrades, the gear bars of
// the specification, every write-through reaching the live tyres and gearbox, the done button's order of
// effects, the pre-race panel handing its action and car to the screen, and the ordinal texts.

#include <climits>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/SetupPrefabs.h"
#include "Game/Menus/Race/CarSetupScreen.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Screens/EntryScreens.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/LevelLoadRecorder.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/WidgetRecorder.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceTimer.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace carsetuptest
{
namespace ke = kavraengine;
using game::CarSetupScreen;
using game::GameGlobals;
using menustest::WidgetRecorder;
using servicestest::S;
using servicestest::Utf8;

// The close action of the tests: records whether the profile was already saved and the race's lap count
// when it runs.
struct SetupCloseProbe : vantor::Object
{
    // The screen's close action is a delegate made from an object and a method, so the probe is a
    // managed class with a described method and not a lambda.
    VANTOR_DECLARE_CLASS(SetupCloseProbe);
};

namespace
{
// Writes one line such as "closed saved=yes laps=5". A stored text from earlier would also read as
// saved, so a test that checks the save has to empty it first. The lap count is -1 when there is
// no race timer.
void SetupCloseProbe_OnClosed(SetupCloseProbe*, const vantor::Method*)
{
    vantor::Ref<game::RaceTimer> timer(game::RaceTimer::instance.Get());
    WidgetRecorder::calls.push_back(
        std::string("closed saved=") +
        (vantor::StringLength(game::PlayerProfile::GetStoredText()) > 0 ? "yes" : "no") +
        " laps=" + std::to_string(timer.Get() != nullptr ? timer->lapCount : -1));
}
} // namespace

VANTOR_CLASS_BEGIN(SetupCloseProbe, "CarSetupTests", "SetupCloseProbe", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD("OnClosed", &SetupCloseProbe_OnClosed)
VANTOR_CLASS_END()

namespace
{
constexpr vantor::DescribeFn kCarSetupTestClasses[] = {&SetupCloseProbe::VantorDescribe};
// The call runs as the initialiser of this constant, during static initialisation, so the probe's
// class is handed over before a test creates one.
const bool s_CarSetupTestImageHandedOver = kavraengine::AddScriptImage(
    {"KavraCarSetupTests.dll", kCarSetupTestClasses, std::size(kCarSetupTestClasses)});

// Ties one car record, its specification and the live parts of the car rig together, then opens
// the panel around them. A test changes a row and looks for the value both in the record and on
// the live tyres, gearbox or wheel rig.
class CarSetupScreenTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        FreshProfile();
        WidgetRecorder::calls.clear();
        // These globals are shared with other tests, so they are kept here and put back in
        // TearDown.
        storedLaps = GameGlobals::LastRaceSetting;
        storedA = GameGlobals::GarageToggleA;
        storedB = GameGlobals::GarageToggleB;
        GameGlobals::LastRaceSetting = 3;
        // The prefab builders work with managed objects and the test base with native ones: the
        // first hook wraps the new object, the second goes back through cachedPtr.
        hooks.makeObject = [](const char* name)
        { return static_cast<ke::GameObject*>(ScriptingWrapperForObject(&MakeObject(name))); };
        hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
        { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
        AddPrefab(game::texts::kTabPrefabPath, &game::BuildTabButtonPrefab);
        AddPrefab(game::texts::kOptionRowPrefabPath, &game::BuildOptionRowPrefab);
        AddPrefab(game::texts::kSetupStatBarPrefab, &game::BuildStatBarRowPrefab);
        AddPrefab(game::texts::kSetupCheckBoxPrefab, &game::BuildCheckBoxRowPrefab);
        AddPrefab(game::texts::kMenuButtonPrefabPath, &game::BuildMenuButtonPrefab);

        rig.Build();
        owned = rig.controller->garageCar.Get();
        spec = rig.controller->spec.Get();
        // Makes the car record and the controller share one specification object, so an edit made
        // through either is seen by both.
        owned->spec = spec;
        spec->gearRatios = game::CarSpec::FloatList::New();
        // Entry 0 is negative, and the gear bars begin at entry 2, so six entries give four bars:
        // 3.5, 2.1, 1.4 and 1.0.
        for (float ratio : {-3.2f, 3.5f, 3.5f, 2.1f, 1.4f, 1.0f})
            spec->gearRatios->Add(ratio);
        spec->finalDrive = 3.9f;
        rig.controller->gearbox = rig.gearbox;
        rig.controller->drivetrain = rig.drivetrain;
        // The gearbox gets the same list object as the specification, so a ratio changed in place
        // reaches it without another assignment.
        rig.gearbox->ratios = spec->gearRatios;
        rig.gearbox->finalDrive = spec->finalDrive;
        rigComponent = AddBehaviour<game::SuspensionRig>(*rig.root);
        rig.controller->rig = rigComponent;
    }
    void TearDown() override
    {
        GameGlobals::LastRaceSetting = storedLaps;
        GameGlobals::GarageToggleA = storedA;
        GameGlobals::GarageToggleB = storedB;
        game::RaceController::gameMode = 0;
        game::RaceTimer::instance = nullptr;
        WidgetRecorder::calls.clear();
        // The references are let go before the base class takes its objects down.
        owned = nullptr;
        spec = nullptr;
        rigComponent = nullptr;
        MenuWidgetTest::TearDown();
    }
    // Runs the builder at once with the fixture's hooks, so the hooks have to be filled in before
    // the first call.
    void AddPrefab(const char* path, ke::GameObject* (*build)(const game::PrefabHooks&))
    {
        vantor::Ref<ke::GameObject> root(build(hooks));
        AddResource(path, *static_cast<::GameObject*>(root->cachedPtr));
    }
    // The pre-race prefab built into the scene with the car and a recording close action stored in its
    // root, as the race's UI loader stores them; the screen starts on the next frame.
    CarSetupScreen* OpenPanel()
    {
        vantor::Ref<ke::GameObject> root(game::BuildPreRacePanelPrefab(hooks));
        vantor::Ref<game::PreRacePanel> panel(root->GetComponent<game::PreRacePanel>());
        // The car and the close action go in before any frame runs, because the set-up screen
        // looks for its car when it starts. One that starts without a car shows just the banner
        // and the done button.
        panel->SetCar(rig.controller);
        panel->SetOnDone(vantor::DelegateNew<vantor::Action>(vantor::New<SetupCloseProbe>(),
                                                             vantor::MethodOf<&SetupCloseProbe_OnClosed>()));
        CarSetupScreen* screen = root->GetComponentInSelfOrChildren<CarSetupScreen>();
        RunFrames(5); // start, then the three end-of-frame waits of the reveal
        return screen;
    }
    static std::vector<std::string> TabNames(CarSetupScreen* screen)
    {
        std::vector<std::string> names;
        vantor::Ref<game::TabbedListPanel::TabList> tabs(screen->listPanel->tabs.Get());
        for (int32_t i = 0; i < tabs->Count(); ++i)
            names.push_back(Utf8(vantor::Ref<game::TabButton>(tabs->At(i).Get())->GetIconName()));
        return names;
    }
    static int32_t RowCount(CarSetupScreen* screen)
    {
        return vantor::Ref<ke::Transform>(screen->listPanel->listGrid->GetTransform())->get_childCount();
    }
    // The component may sit on the row itself or on a child. RowCount gives the valid range of the
    // index.
    template <class T> static T* RowAt(CarSetupScreen* screen, int32_t i)
    {
        vantor::Ref<ke::Transform> row(
            vantor::Ref<ke::Transform>(screen->listPanel->listGrid->GetTransform())->GetChild(i));
        return vantor::Ref<ke::GameObject>(row->GetGameObject())->GetComponentInSelfOrChildren<T>();
    }
    // The index is a position among the tabs on show, not a tab's own number. With tabs 0, 1, 2
    // and 4, position 3 opens tab 4. The frames afterwards let the rows of the new tab be built.
    void SelectTab(CarSetupScreen* screen, int32_t index)
    {
        screen->listPanel->SelectTabAt(index);
        RunFrames(4);
    }
    // The icon name a tab should carry, built from the same prefix and name table; TabNames reads
    // icon names, so this is how the tabs are told apart.
    static std::string Tab(int i)
    {
        return std::string(game::texts::kTabIconPrefix) + game::texts::kSetupTabNames[i];
    }

    game::PrefabHooks hooks;
    gametest::CarRig rig;
    vantor::Ref<game::GarageCar> owned;
    vantor::Ref<game::CarSpec> spec;
    vantor::Ref<game::SuspensionRig> rigComponent;
    int32_t storedLaps = 0;
    bool storedA = false, storedB = false;
};

TEST_F(CarSetupScreenTest, TabsFollowTheUnlockLevels)
{
    struct Case
    {
        int32_t first, second, third;
        std::vector<int> tabs;
    };
    // Upgrade kinds 4, 5 and 1 unlock tabs 3, 4 and 5, each at level 2. In the third row kind 5 is
    // at level 1, which isn't enough, so tab 4 is left out while 3 and 5 are there.
    const Case cases[] = {{0, 0, 0, {0, 1, 2}},
                          {0, 2, 0, {0, 1, 2, 4}},
                          {2, 1, 2, {0, 1, 2, 3, 5}},
                          {2, 2, 2, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases)
    {
        // The same car serves each row, so all three levels are written every time, zeros
        // included.
        owned->SetUpgradeLevel(4, c.first);
        owned->SetUpgradeLevel(5, c.second);
        owned->SetUpgradeLevel(1, c.third);
        CarSetupScreen* screen = OpenPanel();
        std::vector<std::string> expected;
        for (int tab : c.tabs)
            expected.push_back(Tab(tab));
        EXPECT_EQ(TabNames(screen), expected) << c.first << c.second << c.third;
        const int32_t width = GameGlobals::GetAspectClass() == 0 ? 960 : 860;
        EXPECT_EQ(screen->listPanel->GetTabBarWidth(), width);
        EXPECT_EQ(screen->trackBanner->widget->GetWidth(), width);
    }
}

TEST_F(CarSetupScreenTest, TheBannerShowsTheCurrentTrackAndTheDoneButtonItsLabel)
{
    // The fixture doesn't restore the current track, so the test puts it back itself. The checks
    // in between are expectations, which let a failing run still reach the last line.
    vantor::Ref<game::TrackDefinition> stored(GameGlobals::CurrentTrack.Get());
    GameGlobals::CurrentTrack = game::TrackDefinition::CreateTrack1();
    CarSetupScreen* screen = OpenPanel();
    vantor::Ref<game::TrackDefinition> track(GameGlobals::CurrentTrack.Get());
    EXPECT_EQ(Utf8(screen->trackBanner->titleLabel->GetText()),
              Utf8(vantor::StringToUpperInvariant(track->GetDisplayName())));
    EXPECT_EQ(Utf8(screen->trackBanner->picture->GetSpriteName()),
              std::string(game::texts::kTrackPicturePrefix) + Utf8(track->GetId()));
    GameGlobals::CurrentTrack = stored;
}

// The pre-race scene outside a race hands the panel no car: the screen says so once, shows the track and
// its done button, and done closes without applying anything.
TEST_F(CarSetupScreenTest, WithoutACarOnlyTheDoneButtonIsShownAndItCloses)
{
    // The capture opens before the panel is built, because the line about the absent car is
    // written in the frames that follow.
    ScopedLogCapture log;
    vantor::Ref<ke::GameObject> root(game::BuildPreRacePanelPrefab(hooks));
    vantor::Ref<game::PreRacePanel> panel(root->GetComponent<game::PreRacePanel>());
    panel->SetOnDone(vantor::DelegateNew<vantor::Action>(vantor::New<SetupCloseProbe>(),
                                                         vantor::MethodOf<&SetupCloseProbe_OnClosed>()));
    vantor::Ref<CarSetupScreen> screen(root->GetComponentInSelfOrChildren<CarSetupScreen>());
    RunFrames(5);
    size_t lines = 0;
    // Counts occurrences in the joined text and moves on one character after each hit, so a second
    // report would be seen even in the same message.
    for (size_t at = log.All().find(game::texts::kSetupNoCarLog); at != std::string::npos;
         at = log.All().find(game::texts::kSetupNoCarLog, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(RowCount(screen.Get()), 0);
    vantor::Ref<game::PressReleaseButton> done(root->GetComponentInSelfOrChildren<game::PressReleaseButton>());
    ASSERT_NE(done.Get(), nullptr);
    const size_t before = WidgetRecorder::calls.size();
    vantor::DelegateInvoke<void>(done->onRelease.Get());
    ASSERT_EQ(WidgetRecorder::calls.size(), before + 1);
    // rfind from position 0 is a test for the beginning of the string. The saved and laps parts
    // are left open here, as nothing is applied without a car.
    EXPECT_EQ(WidgetRecorder::calls.back().rfind("closed", 0), 0u) << WidgetRecorder::calls.back();
}

TEST_F(CarSetupScreenTest, ModesWithoutLapsShowAnEmptyFirstTab)
{
    game::RaceController::gameMode = 1;
    CarSetupScreen* screen = OpenPanel();
    EXPECT_EQ(RowCount(screen), 0);
    // The first tab stays selected although it has no rows; the screen doesn't move on to a tab
    // with content.
    EXPECT_EQ(screen->listPanel->selectedIndex, 0);
}

TEST_F(CarSetupScreenTest, TheLapsRowOffersFiveCountsAndItsInitialChoiceCallsNothing)
{
    for (int32_t mode : {2, 4})
    {
        game::RaceController::gameMode = mode;
        // The round before ends with the setting at 1, so it is set again to make the initial
        // index the same for both modes.
        GameGlobals::LastRaceSetting = 3;
        CarSetupScreen* screen = OpenPanel();
        ASSERT_EQ(RowCount(screen), 1) << mode;
        vantor::Ref<game::OptionSelector> laps(RowAt<game::OptionSelector>(screen, 0));
        ASSERT_EQ(laps->values->Count(), 5);
        const int32_t expected[] = {1, 2, 3, 5, 10};
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(laps->values->At(i), expected[i]);
        // The setting 3 is the third of the five counts, hence index 2. The next check shows that
        // choosing it while the row was built did not write the setting.
        EXPECT_EQ(laps->GetIndex(), 2);
        EXPECT_EQ(laps->width, 240);
        EXPECT_EQ(GameGlobals::LastRaceSetting, 3);
        // From index 2 the steps are 5, then 10, then round to the first entry, 1: the selector
        // wraps at its end and writes the count itself, not the index.
        laps->Next();
        EXPECT_EQ(GameGlobals::LastRaceSetting, 5);
        laps->Next();
        laps->Next();
        EXPECT_EQ(GameGlobals::LastRaceSetting, 1);
    }
}

TEST_F(CarSetupScreenTest, TheSwitchesAndFloatRowsWriteThrough)
{
    // The two switches start with opposite values, so a mix-up of their rows or globals would
    // show.
    GameGlobals::GarageToggleA = true;
    GameGlobals::GarageToggleB = false;
    CarSetupScreen* screen = OpenPanel();
    SelectTab(screen, 1);
    ASSERT_EQ(RowCount(screen), 4);
    vantor::Ref<game::CheckBox> a(RowAt<game::CheckBox>(screen, 0));
    vantor::Ref<game::CheckBox> b(RowAt<game::CheckBox>(screen, 1));
    EXPECT_TRUE(a->IsChecked());
    EXPECT_FALSE(b->IsChecked());
    EXPECT_TRUE(GameGlobals::GarageToggleA); // setting the box before its callback changed nothing
    a->Toggle();
    b->Toggle();
    EXPECT_FALSE(GameGlobals::GarageToggleA);
    EXPECT_TRUE(GameGlobals::GarageToggleB);
    vantor::Ref<game::StatBar> factor(RowAt<game::StatBar>(screen, 2));
    vantor::Ref<game::StatBar> tuning(RowAt<game::StatBar>(screen, 3));
    EXPECT_EQ(factor->displayKind, 3);
    EXPECT_EQ(tuning->displayKind, 3);
    // Two different values, so that the rows writing into each other's field would be noticed.
    factor->SetValue(0.25f);
    tuning->SetValue(0.75f);
    EXPECT_FLOAT_EQ(owned->setupFactor, 0.25f);
    EXPECT_FLOAT_EQ(owned->GetTuningValue(), 0.75f);
}

TEST_F(CarSetupScreenTest, TyreTypesComeFromOwnedUpgradesAndReachTheLiveTyres)
{
    owned->frontTyreType = 0;
    owned->rearTyreType = 2;
    // The owned upgrade is filed under the third tab's name with the key of tyre type 2, which is
    // what puts that type on offer beside the first one.
    game::PlayerProfile::SetCarUpgrade(owned.Get(), S(game::texts::kSetupTabNames[2]),
                                       S(game::texts::kSetupTyreTypeKeys[2]));
    // Read before the panel opens, so the last check also catches a change made while the rows are
    // built.
    const float frontPenalty = rig.controller->tyreFL->GetGripPenalty();
    CarSetupScreen* screen = OpenPanel();
    SelectTab(screen, 2);
    // The offer is the list {0, 2}, so a selector's index is not the tyre type: type 2 sits at
    // index 1. That is why the rear selector, whose car has type 2, starts at 1.
    ASSERT_EQ(screen->tyreTypes->Count(), 2);
    EXPECT_EQ(screen->tyreTypes->At(1), 2);
    EXPECT_EQ(Utf8(screen->tyreTypeNames->At(1).Get()), game::texts::kSetupTyreTypeNames[2]);
    ASSERT_EQ(RowCount(screen), 4);
    vantor::Ref<game::OptionSelector> front(RowAt<game::OptionSelector>(screen, 0));
    vantor::Ref<game::OptionSelector> rear(RowAt<game::OptionSelector>(screen, 1));
    EXPECT_EQ(front->GetIndex(), 0);
    EXPECT_EQ(rear->GetIndex(), 1);
    // Building the rows ran each callback once: the live tyres carry the car's types.
    EXPECT_EQ(rig.controller->tyreFL->GetTypeIndex(), 0);
    EXPECT_EQ(rig.controller->tyreRR->GetTypeIndex(), 2);
    // One step goes from index 0 to index 1, and the type stored there, 2, is what reaches the car
    // and both front tyres. The rear left tyre reads 2 as well because the rear type already was
    // 2.
    front->Next();
    EXPECT_EQ(owned->frontTyreType, 2);
    EXPECT_EQ(rig.controller->tyreFL->GetTypeIndex(), 2);
    EXPECT_EQ(rig.controller->tyreFR->GetTypeIndex(), 2);
    EXPECT_EQ(rig.controller->tyreRL->GetTypeIndex(), 2);
    vantor::Ref<game::StatBar> penalty(RowAt<game::StatBar>(screen, 3));
    penalty->SetValue(30.0f);
    EXPECT_FLOAT_EQ(owned->rearGripPenalty, 30.0f);
    EXPECT_FLOAT_EQ(rig.controller->tyreRL->GetGripPenalty(), 30.0f);
    EXPECT_FLOAT_EQ(rig.controller->tyreRR->GetGripPenalty(), 30.0f);
    EXPECT_FLOAT_EQ(rig.controller->tyreFL->GetGripPenalty(), frontPenalty); // the front pair is left
}

TEST_F(CarSetupScreenTest, WithoutUpgradesOnlyTheFirstTypeAndAnUnofferedTypeIsKept)
{
    owned->frontTyreType = 0;
    owned->rearTyreType = 3; // not offered: no upgrade owned
    // The live tyre is given the same type by hand, so the check below shows that building the
    // rows did not overwrite it.
    rig.controller->tyreRL->SetTypeIndex(3);
    CarSetupScreen* screen = OpenPanel();
    ScopedLogCapture log;
    SelectTab(screen, 2);
    ASSERT_EQ(screen->tyreTypes->Count(), 1);
    vantor::Ref<game::OptionSelector> rear(RowAt<game::OptionSelector>(screen, 1));
    // The selector falls back to the first entry for display only. Neither the car's type nor the
    // live tyre follows it, so opening the tab doesn't lose the stored choice.
    EXPECT_EQ(rear->GetIndex(), 0);
    EXPECT_EQ(Utf8(rear->valueLabel->GetText()), game::texts::kSetupTyreTypeNames[0]);
    EXPECT_EQ(owned->rearTyreType, 3);
    EXPECT_EQ(rig.controller->tyreRL->GetTypeIndex(), 3);
    EXPECT_NE(log.All().find(game::texts::kSetupTyreTypeNotOfferedLog), std::string::npos);
}

TEST_F(CarSetupScreenTest, GearBarsFollowTheSpecificationAndEditTheListTheCarUses)
{
    owned->SetUpgradeLevel(4, 2);
    CarSetupScreen* screen = OpenPanel();
    SelectTab(screen, 3);
    // Six entries: the final drive and four gear bars titled 1 to 4.
    ASSERT_EQ(RowCount(screen), 5);
    ASSERT_EQ(screen->gearBars->Count(), 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        vantor::Ref<game::StatBar> bar(screen->gearBars->At(i).Get());
        // The text key runs one ahead of the gear number shown: the first bar is titled 1 but
        // takes the text of key 2, matching the list entry it edits.
        const std::string key = std::to_string(i + 2) + game::texts::kSetupGearSuffix;
        const std::string expected =
            std::to_string(i + 1) +
            Utf8(vantor::StringToUpperInvariant(game::Localisation::Get(key.c_str())));
        EXPECT_EQ(Utf8(bar->GetTitle()), expected);
        EXPECT_EQ(bar->displayKind, 1);
    }
    // The car has no list of its own: the specification's is edited, and the gearbox takes it.
    EXPECT_EQ(owned->gearRatios->Count(), 0);
    // The bar at index 1 edits entry 3, so 2.1 becomes 2.5, while the negative entry 0 keeps its
    // value.
    vantor::Ref<game::StatBar>(screen->gearBars->At(1).Get())->SetValue(2.5f);
    EXPECT_NEAR(spec->gearRatios->At(3), 2.5f, 0.01f);
    EXPECT_FLOAT_EQ(spec->gearRatios->At(0), -3.2f);
    EXPECT_EQ(rig.gearbox->ratios.Get(), spec->gearRatios.Get());
    vantor::Ref<game::StatBar> finalDrive(RowAt<game::StatBar>(screen, 0));
    finalDrive->SetValue(4.4f);
    EXPECT_NEAR(owned->GetFinalDriveRatio(), 4.4f, 0.01f);
    EXPECT_NEAR(rig.gearbox->finalDrive, 4.4f, 0.01f);
}

TEST_F(CarSetupScreenTest, AShortOwnListIsPaddedAndFewGearsGiveNoBars)
{
    owned->SetUpgradeLevel(4, 2);
    // The car's own list has three entries against the specification's six. Opening the panel
    // fills entries 3 to 5 from the specification, hence 2.1 at index 3, and leaves the first
    // three alone, so the first bar shows 3.0 and not 3.5.
    for (float ratio : {-3.0f, 3.0f, 3.0f})
        owned->gearRatios->Add(ratio);
    CarSetupScreen* screen = OpenPanel();
    ASSERT_EQ(owned->gearRatios->Count(), 6);
    EXPECT_FLOAT_EQ(owned->gearRatios->At(3), 2.1f);
    SelectTab(screen, 3);
    EXPECT_FLOAT_EQ(vantor::Ref<game::StatBar>(screen->gearBars->At(0).Get())->GetValue(), 3.0f);

    // Entries are removed from the highest index down, so the indexes still to come stay valid.
    // Just entry 0 is left, which is too few for a gear bar.
    spec->gearRatios->RemoveAt(spec->gearRatios.Get(), 5, nullptr);
    for (int32_t i = 4; i >= 1; --i)
        spec->gearRatios->RemoveAt(spec->gearRatios.Get(), i, nullptr);
    // The list padded by the first panel still has six ratios and would give bars again, so the
    // car gets an empty one. What remains in the tab is the final drive row.
    owned->gearRatios = game::GarageCar::FloatList::New();
    CarSetupScreen* fewGears = OpenPanel();
    SelectTab(fewGears, 3);
    EXPECT_EQ(fewGears->gearBars->Count(), 0);
    EXPECT_EQ(RowCount(fewGears), 1);
}

TEST_F(CarSetupScreenTest, TheFifthAndSixthTabsReachTheWheelRig)
{
    // Kind 4 is not raised, so the fourth tab is absent: the fifth tab stands at position 3 and
    // the sixth at position 4.
    owned->SetUpgradeLevel(5, 2);
    owned->SetUpgradeLevel(1, 2);
    CarSetupScreen* screen = OpenPanel();
    SelectTab(screen, 3);
    ASSERT_EQ(RowCount(screen), 4);
    vantor::Ref<game::StatBar> springs(RowAt<game::StatBar>(screen, 0));
    EXPECT_FLOAT_EQ(springs->maxValue, 60.0f);
    // A change goes to two places at once, the live wheel rig and the car record; both are
    // checked, since the record is what is applied again later.
    springs->SetValue(50.0f);
    EXPECT_NEAR(rigComponent->firstValue, 50.0f, 0.01f);
    EXPECT_NEAR(owned->setupValue, 50.0f, 0.01f);
    RowAt<game::StatBar>(screen, 1)->SetValue(0.8f);
    EXPECT_NEAR(rigComponent->secondValue, 0.8f, 0.01f);
    vantor::Ref<game::StatBar> camber(RowAt<game::StatBar>(screen, 2));
    EXPECT_EQ(camber->fillMode, 0);
    // This row accepts values below zero, and the sign has to arrive unchanged at the tyre and in
    // the record.
    camber->SetValue(-2.0f);
    EXPECT_NEAR(rig.controller->tyreFR->GetGripScale(), -2.0f, 0.01f);
    EXPECT_NEAR(owned->frontGripScale, -2.0f, 0.01f);
    SelectTab(screen, 4);
    ASSERT_EQ(RowCount(screen), 1);
    RowAt<game::StatBar>(screen, 0)->SetValue(0.5f);
    EXPECT_NEAR(owned->reserveValue2, 0.5f, 0.01f);
}

TEST_F(CarSetupScreenTest, DoneAppliesTheSetupSetsTheLapsSavesAndThenCloses)
{
    game::RaceController::gameMode = 2;
    // Saving has to be on, because the close action is expected to find a stored profile.
    GameGlobals::SavingEnabled = true;
    GameGlobals::GarageToggleA = true;
    GameGlobals::GarageToggleB = false;
    ::GameObject& timerObject = MakeObject("Timer");
    // The probe reads the lap count from this timer. Without an instance it would write -1 and
    // prove nothing about the laps.
    vantor::Ref<game::RaceTimer> timer(AddBehaviour<game::RaceTimer>(timerObject));
    timer->lapCountLabel = AddBehaviour<uikit::UILabel>(Child(timerObject, "Laps"));
    game::RaceTimer::instance = timer;
    // The values go straight into the car record and the tabs that edit them are not opened, so it
    // is the done button that has to carry them to the live objects. They differ from each other,
    // which makes a crossed assignment visible.
    owned->frontTyreType = 1;
    owned->rearTyreType = 2;
    owned->reserveValue2 = -0.5f;
    owned->setupValue = 48.0f;
    owned->reserveValue1 = 0.6f;
    owned->frontGripScale = -1.5f;
    owned->rearGripScale = -2.5f;
    owned->setupFactor = 0.9f;
    owned->SetFinalDriveRatio(4.1f);
    CarSetupScreen* screen = OpenPanel();
    RowAt<game::OptionSelector>(screen, 0)->Next(); // 5 laps
    // The stored text is removed after the panel has opened and the laps were changed, and the
    // assertion confirms that it is gone. The save seen by the probe can then only come from the
    // done button.
    ke::PlayerPrefs::DeleteKey(S(game::texts::kProfileKey));
    ASSERT_EQ(vantor::StringLength(game::PlayerProfile::GetStoredText()), 0);
    // The button is an instance of the menu button prefab, so it is looked up by the prefab's name
    // with the clone ending.
    vantor::Ref<ke::Transform> button(
        vantor::Ref<ke::Transform>(screen->listPanel->GetTransform())->Find(S("MenuButton(Clone)")));
    ASSERT_NE(button.Get(), nullptr);
    EXPECT_EQ(button->get_localPosition().y, -240.0f);
    vantor::Ref<uikit::UIEventTrigger> trigger(
        vantor::Ref<ke::GameObject>(button->GetGameObject())->GetComponent<uikit::UIEventTrigger>());
    uikit::EventDelegate::Execute(trigger->onRelease.Get());

    // The probe runs inside the close action, so this one line proves the order: the laps were set
    // and the profile stored before the panel closed.
    EXPECT_EQ(WidgetRecorder::Take(), "closed saved=yes laps=5");
    EXPECT_NE(Utf8(timer->lapCountLabel->GetText()).find('5'), std::string::npos);
    EXPECT_EQ(rig.controller->tyreFL->GetTypeIndex(), 1);
    EXPECT_EQ(rig.controller->tyreFR->GetTypeIndex(), 1);
    EXPECT_EQ(rig.controller->tyreRR->GetTypeIndex(), 2);
    vantor::Ref<game::CarSetupSettings> settings(rig.controller->GetSetupSettings());
    EXPECT_FALSE(settings->firstFlag); // flag B
    EXPECT_TRUE(settings->secondFlag); // flag A
    EXPECT_FLOAT_EQ(settings->value, -0.5f);
    // The record's fields arrive under other names: setupValue, reserveValue1 and setupFactor
    // become the first, second and third value, and the front and rear grip scales become the two
    // angles.
    EXPECT_FLOAT_EQ(rigComponent->firstValue, 48.0f);
    EXPECT_FLOAT_EQ(rigComponent->secondValue, 0.6f);
    EXPECT_FLOAT_EQ(rigComponent->firstAngle, -1.5f);
    EXPECT_FLOAT_EQ(rigComponent->secondAngle, -2.5f);
    EXPECT_FLOAT_EQ(rigComponent->thirdValue, 0.9f);
    EXPECT_FLOAT_EQ(rig.gearbox->finalDrive, 4.1f);
}

TEST_F(CarSetupScreenTest, ThePreRaceSceneShowsThePanelAtTheOriginAndItsDoneLoadsTheRaceScene)
{
    // Puts the navigator's statics back to their initial state, so nothing from an earlier scene
    // change affects this one.
    servicestest::RunClassInitializerAgain(vantor::ClassOf<game::SceneNavigator>());
    game::SceneNavigator::HasCurrentScene = true;
    game::SceneNavigator::CurrentScene = static_cast<game::SceneId>(10);
    game::ScreenFader::s_Instance = nullptr;
    MakeObject(game::texts::kUiRootName);
    ::GameObject& overlay = MakeObject("Overlay");
    AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
    AddBehaviour<game::UiFader>(overlay);
    AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
    vantor::Ref<ke::GameObject> prefab(game::BuildPreRacePanelPrefab(hooks));
    // The prefab stands away from the origin on purpose. A copy that kept this position would fail
    // the checks for zero below, so the screen itself must place the panel.
    vantor::Ref<ke::Transform>(prefab->get_transform())->set_position(ke::Vector3{5.0f, 6.0f, 7.0f});
    // The prefab is a live object of the rig: its own set-up screen starts too, on the same car.
    vantor::Ref<game::PreRacePanel>(prefab->GetComponent<game::PreRacePanel>())->SetCar(rig.controller);
    AddResource(game::texts::kPreRacePanelPrefab, *static_cast<::GameObject*>(prefab->cachedPtr));
    // The race scene's way in fades the music out.
    game::SoundManager::Instance = nullptr;
    AddBehaviour<game::SoundManager>(MakeObject("Sounds"));
    servicestest::ScopedLevelLoadRecorder loads;

    vantor::Ref<game::PreRacePanelScreen> screen(
        AddBehaviour<game::PreRacePanelScreen>(MakeObject("PreRaceScene")));
    // Start is called directly, so that the panel it creates can be given its car before a frame
    // runs and the set-up screen inside looks for one.
    screen->Start();
    vantor::Ref<game::PreRacePanel> panel;
    vantor::Ref<vantor::ManagedArray> all(ke::Object::FindObjectsOfType(ke::TypeOf<game::PreRacePanel>()));
    auto* panels = static_cast<vantor::ArrayOf<vantor::Ref<ke::Object>>*>(all.Get());
    // The search also returns the prefab's own panel, because the prefab is a live object here. It
    // is recognised by its game object and passed over, which leaves the screen's copy.
    for (uint32_t i = 0; i < vantor::ArrayGetLength(all.Get()); ++i)
        if (vantor::Ref<ke::Component>(vantor::Cast<ke::Component>(panels->Elements()[i].Get()))->GetGameObject() !=
            prefab.Get())
            panel = vantor::Cast<game::PreRacePanel>(panels->Elements()[i].Get());
    ASSERT_NE(panel.Get(), nullptr);
    panel->SetCar(rig.controller);
    const ke::Vector3 at = vantor::Ref<ke::Transform>(panel->GetTransform())->get_position();
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.y, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    // The test never sets this action itself, so it must have come from the scene's screen.
    ASSERT_NE(panel->onDone.Get(), nullptr);
    RunFrames(5);
    vantor::DelegateInvoke<void>(panel->onDone.Get());
    FramesUntil([] { return !servicestest::ScopedLevelLoadRecorder::Loads().empty(); }, 300);
    EXPECT_EQ(servicestest::ScopedLevelLoadRecorder::Names(),
              std::vector<std::string>{game::texts::kSceneNames[23]});
    // The fixture's TearDown doesn't touch these statics, so the test clears them before its
    // objects go away.
    game::SceneNavigator::Current = nullptr;
    game::ScreenFader::s_Instance = nullptr;
    game::SoundManager::Instance = nullptr;
}

TEST_F(CarSetupScreenTest, ARowPrefabWithoutItsComponentSkipsItsRowsWithOneLineEach)
{
    // The stat bar prefab replaced by an object without the bar: the second tab keeps its two switches.
    ResetResources();
    AddPrefab(game::texts::kTabPrefabPath, &game::BuildTabButtonPrefab);
    AddPrefab(game::texts::kSetupCheckBoxPrefab, &game::BuildCheckBoxRowPrefab);
    AddPrefab(game::texts::kMenuButtonPrefabPath, &game::BuildMenuButtonPrefab);
    AddResource(game::texts::kSetupStatBarPrefab, MakeObject("PlainRow"));
    CarSetupScreen* screen = OpenPanel();
    // Opened after the panel, so the count covers the rows of the second tab alone.
    ScopedLogCapture log;
    SelectTab(screen, 1);
    EXPECT_EQ(RowCount(screen), 2);
    size_t lines = 0;
    for (size_t at = log.All().find(game::texts::kSetupRowMissingLog); at != std::string::npos;
         at = log.All().find(game::texts::kSetupRowMissingLog, at + 1))
        ++lines;
    // The tab normally has four rows. The two stat bars are skipped with a line each, and the two
    // switches account for the row count of 2.
    EXPECT_EQ(lines, 2u);
}

// The ordinal texts need the base class for managed strings but no car or panel, so these cases
// stay clear of the larger fixture.
class CarSetupOrdinalTest : public menustest::MenuWidgetTest
{
};

TEST_F(CarSetupOrdinalTest, SuffixesByTheLastDigitsIncludingNegativeAndTheSmallestNumber)
{
    // The last two digits decide first: 11, 12 and 13 take "th", so 111 differs from 101.
    // Otherwise the last digit decides, and the sign plays no part: -23 ends in 3 and gives "rd".
    // The smallest number is in the list because its negation doesn't fit in 32 bits; it ends in
    // 48, hence "th".
    const std::pair<int32_t, const char*> cases[] = {{0, "0th"},
                                                     {1, "1st"},
                                                     {2, "2nd"},
                                                     {3, "3rd"},
                                                     {4, "4th"},
                                                     {11, "11th"},
                                                     {12, "12th"},
                                                     {13, "13th"},
                                                     {21, "21st"},
                                                     {22, "22nd"},
                                                     {101, "101st"},
                                                     {111, "111th"},
                                                     {112, "112th"},
                                                     {-1, "-1st"},
                                                     {-12, "-12th"},
                                                     {-23, "-23rd"},
                                                     {INT_MAX, "2147483647th"},
                                                     {INT_MIN, "-2147483648th"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(Utf8(CarSetupScreen::OrdinalText(n)), text) << n;
}
} // namespace
} // namespace carsetuptest
