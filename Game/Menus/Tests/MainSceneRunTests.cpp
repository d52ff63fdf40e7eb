// The main scene in a player run, by taps through the kit's event camera as a player would tap: the scene
// as its builder makes it over three owned cars in the showroom (the car factory builds each shown car);
// the side buttons opening one pop-out menu at a time, the next arrow stepping to the second car, the
// owned-cars popup picking and confirming the third, selling the first from its row through the question,
// the customise mode opened from its icon and left by its back button, and the dealer's button leaving for
// its scene.

#include <string>
#include <vector>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Game/Menus/Scenes/MainScene.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Game/Menus/Widgets/MenuBars.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Game/Tests/Support/TestTrack.h"
#include "Game/Vehicle/MusicLoopPlayer.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Host/AlertView.h"

namespace mainsceneruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::MainScreen;
using game::PlayerAccount;
using uikittest::JourneyRow;
using vantor::Ref;

// A managed tree on the run's UI layer.
void SetLayerOfTree(ke::GameObject* top, int layer)
{
    std::vector<Ref<ke::Transform>> open{Ref<ke::Transform>(Ref<ke::GameObject>(top)->get_transform())};
    while (!open.empty())
    {
        Ref<ke::Transform> at(open.back());
        open.pop_back();
        Ref<ke::GameObject>(at->GetGameObject())->set_layer(layer);
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            open.push_back(at->GetChild(i));
    }
}

::GameObject* OnLayer(ke::GameObject* built, int layer)
{
    SetLayerOfTree(built, layer);
    return static_cast<::GameObject*>(Ref<ke::GameObject>(built)->cachedPtr);
}

// The path of a component's object from its root ("UI Root/MainScreen/...").
std::string PathOf(ke::Component* part)
{
    std::string path;
    for (Ref<ke::Transform> at(Ref<ke::Component>(part)->GetTransform()); at; at = at->get_parent())
    {
        const std::string name = servicestest::Utf8(Ref<ke::GameObject>(at->GetGameObject())->get_name());
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

int ShownTag()
{
    Ref<MainScreen> screen(MainScreen::instance);
    if (!screen)
        return -1;
    Ref<game::GarageCar> car(screen->currentCar);
    return car ? car->spareNumber : -1;
}

bool ActiveInScene(ke::Component* part)
{
    return Ref<ke::GameObject>(Ref<ke::Component>(part)->GetGameObject())->get_activeInHierarchy();
}

class MainSceneRun : public menustest::MenuRunTest
{
protected:
    MainSceneRun()
    {
        // Landscape, as the game is held: the arrows at +-480 stay on the screen.
        screenWidthPoints = 667;
        screenHeightPoints = 375;
        echoKeys = {{t::kMainScreenTitleKey}, {t::kMsgSellCarTitle},          {t::kMsgSellCarText, 2},
                    {t::kMsgWelcomePageKeys[0]}, {t::kMsgWelcomePageKeys[1], 2}, {t::kMsgWelcomePageKeys[2]}};
        prefabs = {{t::kOwnedCarsPopupPrefab, [](const menustest::PopupRigHooks& hooks)
                    { return OnLayer(game::OwnedCarsPrefabs::BuildPopup(), hooks.layer); }},
                   {t::kOwnedCarsRowPrefab, [](const menustest::PopupRigHooks& hooks)
                    {
                        Ref<game::OwnedCarRow> row(game::OwnedCarsPrefabs::BuildRow());
                        return OnLayer(Ref<ke::GameObject>(row->GetGameObject()).Get(), hooks.layer);
                    }}};
    }

    // A fresh account owning `cars` cars of the starter model (their spare numbers 0, 1, … tell them
    // apart), the first selected, saving on; the showroom's resources; the scene by its builder on the UI
    // layer; music players for the sound manager.
    void BuildScene(int cars)
    {
        menustest::ResetProfile();
        MainScreen::instance = nullptr;
        game::OwnedCarsPopup::instance = nullptr;
        game::GameGlobals::SavingEnabled = true;
        for (int32_t tag = 0; tag < cars; ++tag)
        {
            Ref<game::GarageCar> car(
                game::ContentDatabase::CreateGarageCarForModel(game::CarInfo::CreateCar14()));
            car->spareNumber = tag;
            PlayerAccount::AddOwnedItem(car.Get());
        }
        PlayerAccount::SelectedSlot = 0;
        if (cars > 0)
            PlayerAccount::SetSelectedCar(PlayerAccount::GetOwnedItems()->At(0).Get());
        gametest::RegisterRaceLayers();
        mainscreentest::MainScreenRig::AddShowroomResources(
            [this](const char* path, ::Object& object) { AddResource(path, object); }, carPrefabs);
        game::PrefabHooks hooks = SceneHooks();
        Ref<MainScreen> screen(game::BuildMainScene(hooks));
        SetLayerOfTree(ke::GameObject::Find(vantor::StringNew(t::kUiRootName)), kUiLayer);
        Ref<game::SoundManager> sound(game::SoundManager::GetInstance());
        Ref<ke::GameObject> holder(sound->GetGameObject());
        for (Ref<game::MusicLoopPlayer>* slot : {&sound->MusicPlayer1, &sound->MusicPlayer3, &sound->MusicPlayer4,
                                                 &sound->MusicPlayer5, &sound->MusicPlayer6})
        {
            Ref<game::MusicLoopPlayer> player(static_cast<game::MusicLoopPlayer*>(
                hooks.addBehaviour(holder.Get(), vantor::ClassOf<game::MusicLoopPlayer>())));
            player->bpm = 120.0f;
            player->beatsPerSegment = 4;
            player->clips = game::MusicLoopPlayer::ClipArray::New(2);
            *slot = player;
        }
    }

    static std::string ScreenPath(const std::string& part)
    {
        return std::string(t::kUiRootName) + "/MainScreen/" + part;
    }
    static std::string SideButtonPath(int index)
    {
        return std::string(t::kUiRootName) + "/" + t::kSideBarObjectName + "/" + std::to_string(index);
    }
    // The open popup's rows named "Row0" … in grid order, so that a tap can address each; their count.
    static int NameRows()
    {
        Ref<game::OwnedCarsPopup> popup(game::OwnedCarsPopup::instance);
        if (!popup)
            return 0;
        Ref<vantor::List<Ref<game::OwnedCarRow>>> rows(popup->Rows());
        for (int32_t i = 0; i < rows->Count(); ++i)
            Ref<ke::GameObject>(Ref<game::OwnedCarRow>(rows->At(i))->GetGameObject())
                ->set_name(vantor::StringNew(("Row" + std::to_string(i)).c_str()));
        return rows->Count();
    }
    static std::string RowPath(int index, const char* part)
    {
        Ref<game::OwnedCarsPopup> popup(game::OwnedCarsPopup::instance);
        Ref<vantor::List<Ref<game::OwnedCarRow>>> rows(popup->Rows());
        return PathOf(Ref<game::OwnedCarRow>(rows->At(index)).Get()) + "/" + part;
    }
    static std::string PopupButtonPath(ke::Component* button) { return PathOf(button); }
    // The icon of menu B at the index named "IconB<index>" (its icons are made by its start); its path.
    static std::string MenuBIconPath(int index)
    {
        Ref<ke::Transform> grid(Ref<MainScreen>(MainScreen::instance)->menuB->grid->GetTransform());
        Ref<ke::Transform> icon(grid->GetChild(index));
        const std::string name = "IconB" + std::to_string(index);
        Ref<ke::GameObject>(icon->GetGameObject())->set_name(vantor::StringNew(name.c_str()));
        return PathOf(icon.Get());
    }

    gametest::CarBuildPrefabs carPrefabs;
};

TEST_F(MainSceneRun, MenusCarsTheOwnedCarsPopupSellingCustomiseAndTheDealerByTaps)
{
    int32_t softBefore = 0;
    int32_t salePrice = 0;
    std::vector<JourneyRow> rows = {
        {60,
         {},
         []
         {
             ASSERT_NE(MainScreen::instance.Get(), nullptr);
             EXPECT_EQ(ShownTag(), 0);
             Ref<MainScreen> screen(MainScreen::instance);
             EXPECT_FALSE(ActiveInScene(screen->previousArrow.Get()));
             EXPECT_TRUE(ActiveInScene(screen->nextArrow.Get()));
             EXPECT_EQ(screen->slotIndicator->filledCount, 3);
             EXPECT_FALSE(screen->menuA->expanded);
         }},
        // Side button 0 opens menu A; side button 2 opens menu B and closes A.
        {61, [this] { Tap(0, SideButtonPath(0)); }, {}},
        {66, {}, [] { EXPECT_TRUE(Ref<MainScreen>(MainScreen::instance)->menuA->expanded); }},
        {67, [this] { Tap(0, SideButtonPath(2)); }, {}},
        {72,
         {},
         []
         {
             Ref<MainScreen> screen(MainScreen::instance);
             EXPECT_FALSE(screen->menuA->expanded);
             EXPECT_TRUE(screen->menuB->expanded);
             EXPECT_FALSE(screen->menuC->expanded);
         }},
        {73, [this] { Tap(0, SideButtonPath(2)); }, {}},
        {78, {}, [] { EXPECT_FALSE(Ref<MainScreen>(MainScreen::instance)->menuB->expanded); }},
        // The next arrow: behind the fade, the second car.
        {80, [this] { Tap(0, ScreenPath("Arrows/Next")); }, {}},
        {150,
         {},
         []
         {
             EXPECT_EQ(ShownTag(), 1);
             Ref<MainScreen> screen(MainScreen::instance);
             EXPECT_EQ(screen->currentIndex, 1);
             EXPECT_TRUE(ActiveInScene(screen->previousArrow.Get()));
             EXPECT_TRUE(ActiveInScene(screen->nextArrow.Get()));
         }},
        // The owned-cars list: the third car picked and confirmed.
        {151, [this] { Tap(0, ScreenPath("Buttons/OwnedCars")); }, {}},
        {156,
         [this]
         {
             ASSERT_TRUE(game::OwnedCarsPopup::Exists());
             ASSERT_EQ(NameRows(), 3);
             Tap(0, RowPath(2, "Background"));
         },
         {}},
        {161,
         [this]
         {
             Ref<game::OwnedCarsPopup> popup(game::OwnedCarsPopup::instance);
             ASSERT_NE(popup.Get(), nullptr);
             EXPECT_EQ(popup->GetPickedIndex(), 2);
             ASSERT_TRUE(ActiveInScene(popup->confirmButton.Get()));
             Tap(0, PopupButtonPath(popup->confirmButton.Get()));
         },
         {}},
        {230,
         {},
         []
         {
             EXPECT_FALSE(game::OwnedCarsPopup::Exists());
             EXPECT_EQ(ShownTag(), 2);
             EXPECT_EQ(PlayerAccount::SelectedSlot, 2);
             EXPECT_FALSE(ActiveInScene(Ref<MainScreen>(MainScreen::instance)->nextArrow.Get()));
         }},
        // Selling the first car from its row: the question, then the sale; the third car stays shown.
        {231, [this] { Tap(0, ScreenPath("Buttons/OwnedCars")); }, {}},
        {236,
         [this, &softBefore, &salePrice]
         {
             ASSERT_EQ(NameRows(), 3);
             softBefore = PlayerAccount::GetSoftCurrency();
             salePrice = game::GarageRules::GetSellPrice(
                 Ref<game::GarageCar>(PlayerAccount::GetOwnedItems()->At(0))->GetSoftPrice());
             Tap(0, RowPath(0, "Sell"));
         },
         {}},
        {242,
         [this]
         {
             const menustest::VisiblePopup popup = menustest::ProbePopup();
             ASSERT_TRUE(popup.shown);
             EXPECT_EQ(popup.title, menustest::Echo(t::kMsgSellCarTitle));
             TapPopup("PrimaryButton");
         },
         {}},
        {320,
         {},
         [&softBefore, &salePrice]
         {
             EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 2);
             EXPECT_GT(salePrice, 0);
             EXPECT_EQ(PlayerAccount::GetSoftCurrency(), softBefore + salePrice);
             EXPECT_TRUE(game::ProfileSync::UploadNeeded);
             EXPECT_EQ(ShownTag(), 2);
             EXPECT_EQ(Ref<MainScreen>(MainScreen::instance)->currentIndex, 1);
             EXPECT_EQ(Ref<game::GarageCar>(PlayerAccount::GetOwnedItems()->At(0))->spareNumber, 1);
             ASSERT_TRUE(game::OwnedCarsPopup::Exists());
             EXPECT_EQ(NameRows(), 2) << "the open list is filled again";
         }},
        {321,
         [this]
         { Tap(0, PopupButtonPath(Ref<game::OwnedCarsPopup>(game::OwnedCarsPopup::instance)->closeButton.Get())); },
         {}},
        {326, {}, [] { EXPECT_FALSE(game::OwnedCarsPopup::Exists()); }},
        // Customise from menu B's third icon, and back.
        {330, [this] { Tap(0, SideButtonPath(2)); }, {}},
        {380,
         [this]
         {
             ASSERT_TRUE(Ref<MainScreen>(MainScreen::instance)->menuB->expanded);
             Tap(0, MenuBIconPath(2));
         },
         {}},
        {500,
         [this]
         {
             Ref<MainScreen> screen(MainScreen::instance);
             EXPECT_TRUE(ActiveInScene(screen->tabMenu.Get()));
             EXPECT_FALSE(ActiveInScene(screen->classBadge.Get()));
             EXPECT_FALSE(ActiveInScene(screen->slotIndicator.Get()));
             Tap(0, PathOf(screen->tabMenu.Get()) + "/Back");
         },
         {}},
        {620,
         {},
         []
         {
             Ref<MainScreen> screen(MainScreen::instance);
             EXPECT_FALSE(ActiveInScene(screen->tabMenu.Get()));
             EXPECT_TRUE(ActiveInScene(screen->classBadge.Get()));
             EXPECT_TRUE(ActiveInScene(screen->slotIndicator.Get()));
         }},
        // The dealer's button fades out and asks for its scene.
        {621, [this] { Tap(0, ScreenPath("Buttons/Dealer")); }, {}},
    };
    game::ProfileSync::UploadNeeded = false;
    const shelltest::RunResult result = RunMenuJourney([this] { BuildScene(3); }, rows, 720);
    game::ProfileSync::UploadNeeded = false;
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{t::kSceneNames[9]}) << result.log;
}
// A new player: the starter car shown at once and the welcome's three pages tapped through, the bonus
// after the last page only and saved; then the view button swapping the showroom's camera mover for the
// orbit camera behind its fade, and back.
TEST_F(MainSceneRun, ANewPlayersWelcomeBonusByTapsThenTheViewToggle)
{
    int32_t hardBefore = 0;
    const auto viewIs = [](bool orbiting)
    {
        Ref<MainScreen> screen(MainScreen::instance);
        EXPECT_EQ(screen->cameraMover->IsMoverEnabled(), !orbiting);
        EXPECT_EQ(screen->orbitCamera->IsOrbitEnabled(), orbiting);
    };
    std::vector<JourneyRow> rows = {
        {50,
         {},
         [&hardBefore]
         {
             ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
             ASSERT_NE(MainScreen::instance.Get(), nullptr);
             EXPECT_EQ(Ref<MainScreen>(MainScreen::instance)->currentIndex, 0);
             EXPECT_NE(Ref<MainScreen>(MainScreen::instance)->carObject.Get(), nullptr);
             EXPECT_EQ(menustest::ProbePopup().message, menustest::Echo(t::kMsgWelcomePageKeys[0]));
             hardBefore = PlayerAccount::GetHardCurrency();
         }},
        {60, [this] { TapPopup("NextButton"); }, {}},
        {64, [this] { TapPopup("NextButton"); }, {}},
        {67,
         {},
         [&hardBefore]
         {
             EXPECT_EQ(menustest::ProbePopup().message, menustest::Echo(t::kMsgWelcomePageKeys[2]));
             EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore);
         }},
        {68, [this] { TapPopup("NextButton"); }, {}},
        {75,
         {},
         [&hardBefore]
         {
             EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + game::GameGlobals::BonusHardCurrency);
             EXPECT_EQ(StoredProfile("account/hardCurrency"),
                       std::to_string(hardBefore + game::GameGlobals::BonusHardCurrency));
             EXPECT_NE(StoredProfile("garage/cars/0/car/model"), "(absent)") << "the starter car is stored";
         }},
        {140, [this] { Tap(0, ScreenPath("Buttons/View")); }, {}},
        {141, {}, [&viewIs] { viewIs(false); }},
        {220,
         [this, &viewIs]
         {
             viewIs(true);
             Tap(0, ScreenPath("Buttons/View"));
         },
         {}},
        {300,
         {},
         [&viewIs, &hardBefore]
         {
             viewIs(false);
             // Once only.
             EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + game::GameGlobals::BonusHardCurrency);
         }},
    };
    const shelltest::RunResult result = RunMenuJourney([this] { BuildScene(0); }, rows, 301);
    EXPECT_TRUE(SceneRequests(result).empty()) << result.log;
}
// The rating offer through the shell's prompt in a run: an account past every condition, the bridge
// configuring the prompt (three buttons, shown on request); 1.1 s after the start the host shows its
// alert, and the event script's answer "rate now" pays 10 hard, marks the account rated, saves it and
// opens the review page.
TEST_F(MainSceneRun, TheRatingOfferShowsTheHostsAlertAndRateNowPaysAndSaves)
{
    int32_t hardBefore = 0;
    const auto build = [this]
    {
        AlertView::DismissAll();
        BuildScene(1);
        PlayerAccount::SetRacesCompleted(6);
        PlayerAccount::PromptCounter = 3;
        PlayerAccount::SetHasRated(false);
        game::GameGlobals::RatingOfferShown = false;
        game::GameGlobals::SceneHistory = vantor::List<Ref<vantor::ManagedString>>::New();
        game::RatingBridge::instance = nullptr;
        Ref<game::RatingBridge> bridge(game::RatingBridge::Instance());
        bridge->settings->appId = vantor::StringNew("123456789");
        bridge->settings->offerNever = true;
        bridge->settings->manualShowOnly = 1;
    };
    std::vector<JourneyRow> rows = {
        {60,
         {},
         [&hardBefore]
         {
             EXPECT_EQ(AlertView::ShownCount(), 0u) << "not before 1.1 s";
             hardBefore = PlayerAccount::GetHardCurrency();
         }},
        {80,
         [] { EXPECT_TRUE(PressShownAlertButton(1, 1)) << "the script's alert-button 1: rate now"; },
         [] { EXPECT_EQ(AlertView::ShownCount(), 0u); }},
        {90,
         {},
         [&hardBefore]
         {
             EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + 10);
             EXPECT_TRUE(PlayerAccount::GetHasRated());
             EXPECT_EQ(StoredProfile("account/rated"), "True");
         }},
    };
    const shelltest::RunResult result = RunMenuJourney(build, rows, 100);
    EXPECT_TRUE(SceneRequests(result).empty()) << result.log;
    EXPECT_NE(result.stdoutText.find("alert: "), std::string::npos) << result.stdoutText;
    EXPECT_NE(result.log.find(t::kRatingNowLog), std::string::npos) << result.log;
    EXPECT_NE(result.log.find("id=123456789"), std::string::npos) << "the review page";
    game::RatingBridge::instance = nullptr;
    AlertView::DismissAll();
}
} // namespace
} // namespace mainsceneruntest
