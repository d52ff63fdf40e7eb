// The main screen in the showroom on the game's own data: the starter car and its bonus for a new player,
// the arrows, stepping behind the fades, a stored index past the list, selling around the shown car, the
// view toggle, the pop-out menus and the rating offer through the shell's prompt.

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "Classes/AppRater.h"
#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sync/ProfileSync.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"
#include "Game/Menus/Scenes/MainScene.h"
#include "Game/Menus/Tests/MainScreenRig.h"
#include "Platform/UiKit/UiEvents.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Platform/Host/AlertView.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptMessageQueue.h"

namespace mainscreentest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::MainScreen;
using game::PlayerAccount;
using vantor::Ref;

// Frames stand in for time in these tests: 36 frames match the 0.6 s fade-out named in the selling
// test, so a second is 60 frames. The expected counts allow a frame or two either way, as a fade
// may end just before or after a frame.
class MainScreenTest : public MainScreenRig
{
protected:
    // Goes through GetInstance, so after a test empties s_Instance the answer comes from a new
    // manager without the old popup.
    static game::PopupWindow* Window() { return game::PopupManager::GetInstance()->LiveWindow(); }
    static float Opacity() { return game::ScreenFader::GetInstance()->GetOpacity(); }
    // Awake and Start, and the scene's first fade-in over.
    MainScreen* StartScreen()
    {
        MainScreen* screen = MakeScreen();
        RunFrame();
        RunFrames(40);
        return screen;
    }
    // The frames until the fader's opacity reaches `alpha` (at most 120).
    int FramesUntilOpacity(float alpha)
    {
        // Compares floats exactly, which works because a fade ends on its target value itself.
        return FramesUntil([alpha] { return Opacity() == alpha; }, 120);
    }
    // The frames until the screen shows another model than `model` (the fade-out's continuation ran).
    int FramesUntilReloaded(MainScreen* screen, ke::GameObject* model)
    {
        // Compares models and not cars, so a reload of the same car counts as a change too.
        return FramesUntil([screen, model] { return screen->carObject.Get() != model; }, 120);
    }
    // One car change behind the fade: its continuation run.
    void FinishCarChange(MainScreen* screen)
    {
        // Takes the current model before any frame runs, so it must be called straight after the
        // change is asked for. It returns at the reload, while the fade-in is still to come.
        FramesUntilReloaded(screen, screen->carObject.Get());
    }
};

TEST_F(MainScreenTest, ANewPlayerGetsTheStarterCarAndTheWelcomeBonusOnceSaved)
{
    game::GameGlobals::SavingEnabled = true;
    MainScreen* screen = StartScreen();
    ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 0);
    EXPECT_EQ(screen->currentIndex, 0);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), PlayerAccount::GetOwnedItems()->At(0).Get());
    EXPECT_EQ(ShownTag(screen), 0);
    ASSERT_NE(screen->carObject.Get(), nullptr);
    // The welcome's three pages; the bonus after the last only.
    const int32_t hardBefore = PlayerAccount::GetHardCurrency();
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(menustest::ProbePopup().message, t::kMsgWelcomePageKeys[0]);
    // Two calls turn to the second and third page, and the third call leaves the last page and
    // pays 100. Reading the balance in between shows that turning pages pays nothing.
    Window()->OnNextPage();
    Window()->OnNextPage();
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore);
    Window()->OnNextPage();
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + 100);
    RunFrames(60);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + 100);
    // Saved: a fresh load of the stored profile has the bonus and the starter car.
    PlayerAccount::Reset();
    // The account is emptied and loaded is cleared, so the balance and the car checked next can
    // come only from the stored profile.
    PlayerAccount::SetHardCurrency(0);
    game::PlayerProfile::loaded = false;
    game::PlayerProfile::Load();
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + 100);
    ASSERT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
    // A second visit finds the car: no welcome, no bonus.
    game::PopupManager::s_Instance = nullptr;
    // The reloaded profile already owns a car, which is what keeps the welcome away.
    MainScreen* again = StartScreen();
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
    EXPECT_EQ(again->currentIndex, 0);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hardBefore + 100);
}

// Calls UpdateArrows directly on a screen whose Start has not run, so currentIndex has to be set
// by hand. The previous arrow shows above index 0 and the next arrow below count - 1: with 3 cars,
// index 1 shows both and index 2 just the previous one.
TEST_F(MainScreenTest, ArrowsShowWhereThereIsACarToStepTo)
{
    struct Case
    {
        int count;
        int index;
        bool previous;
        bool next;
    } cases[] = {{1, 0, false, false}, {2, 0, false, true},  {2, 1, true, false},
                 {3, 0, false, true},  {3, 1, true, true},   {3, 2, true, false}};
    MainScreen* screen = MakeScreen();
    for (const Case& c : cases)
    {
        // OwnCars appends, so without the reset the second case would hold 3 cars instead of 2.
        PlayerAccount::Reset();
        OwnCars(c.count, c.index);
        screen->currentIndex = c.index;
        screen->UpdateArrows();
        EXPECT_EQ(Active(screen->previousArrow.Get()), c.previous) << c.count << " cars at " << c.index;
        EXPECT_EQ(Active(screen->nextArrow.Get()), c.next) << c.count << " cars at " << c.index;
    }
}

TEST_F(MainScreenTest, SteppingFadesOutOverTwentyFourFramesShowsTheCarAndFadesInOverThirtySix)
{
    game::GameGlobals::SavingEnabled = true;
    OwnCars(3, 0);
    MainScreen* screen = StartScreen();
    ASSERT_EQ(ShownTag(screen), 0);
    ASSERT_EQ(Opacity(), 0.0f);
    Ref<ke::GameObject> firstModel(screen->carObject);
    // Previous at index 0 still fades and reloads car 0.
    screen->PreviousCar();
    // 24 frames are 0.4 s. The index is held at 0, yet a new model is built, which is what ends
    // this wait.
    EXPECT_NEAR(FramesUntilReloaded(screen, firstModel.Get()), 24, 1);
    EXPECT_EQ(screen->currentIndex, 0);
    EXPECT_EQ(ShownTag(screen), 0);
    EXPECT_NE(screen->carObject.Get(), firstModel.Get());
    EXPECT_NEAR(FramesUntilOpacity(0.0f), 36, 2);
    EXPECT_FALSE(ke::Object::Exists(firstModel.Get())) << "one model at a time";

    screen->NextCar();
    FinishCarChange(screen);
    EXPECT_EQ(screen->currentIndex, 1);
    EXPECT_EQ(ShownTag(screen), 1);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 1);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), PlayerAccount::GetOwnedItems()->At(1).Get());
    EXPECT_TRUE(Active(screen->previousArrow.Get()));
    EXPECT_TRUE(Active(screen->nextArrow.Get()));
    // Saved with the new selection.
    EXPECT_NE(game::PlayerProfile::GetStoredText(), nullptr);
    // The index, the slot and the selected car have moved together, and the profile stores the
    // slot as text.
    EXPECT_NE(servicestest::Utf8(game::PlayerProfile::GetStoredText()).find("\"selectedCar\":\"1\""),
              std::string::npos);
    // Next at the last car stays on it.
    screen->ChangeCar(2);
    FinishCarChange(screen);
    // Index 2 is the last of three cars, so NextCar reloads car 2 and does not wrap round to car
    // 0.
    screen->NextCar();
    FinishCarChange(screen);
    EXPECT_EQ(screen->currentIndex, 2);
    EXPECT_EQ(ShownTag(screen), 2);
    // The performance label: power and weight.
    const std::string expected = std::to_string(Ref<game::GarageCar>(screen->currentCar)->GetPower()) +
                                 t::kPerformancePowerSuffix +
                                 std::to_string(Ref<game::GarageCar>(screen->currentCar)->GetEffectiveMass()) +
                                 t::kPerformanceWeightSuffix;
    EXPECT_EQ(servicestest::Utf8(screen->performanceLabel->GetText()), expected);
}

TEST_F(MainScreenTest, AStoredIndexPastTheOwnedCarsIsBroughtBackAndStored)
{
    OwnCars(2, 0);
    // OwnCars has made car 0 the selected one, so the shown tag 1 comes from the slot: 7 is
    // brought down to 1, the last index of two cars.
    PlayerAccount::SelectedSlot = 7; // as a downloaded profile may hold it
    MainScreen* screen = StartScreen();
    EXPECT_EQ(screen->currentIndex, 1);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 1);
    EXPECT_EQ(ShownTag(screen), 1);
    EXPECT_TRUE(Active(screen->previousArrow.Get()));
    EXPECT_FALSE(Active(screen->nextArrow.Get()));
}

// The sale itself happens at once in the primary button's handler; the fade and the new model
// follow. 30 percent of the 15000 that NewCar asks for gives 4500.
TEST_F(MainScreenTest, SellingKeepsTheRightCarShownPaysThirtyPercentAndMarksTheUpload)
{
    // Four cars, car 2 shown; the car sold and the car shown afterwards.
    struct Case
    {
        // Selling car 0 moves car 2 down to index 1. Selling the shown car leaves the index at 2,
        // where car 3 now sits. Selling car 3 changes neither the shown car nor the index.
        int sold;
        int shownAfter;
        int indexAfter;
    } cases[] = {{0, 2, 1}, {2, 3, 2}, {3, 2, 2}};
    for (const Case& c : cases)
    {
        // The cases share one fixture, so the account, the upload flag and the popup manager are
        // put back before each one.
        PlayerAccount::Reset();
        game::ProfileSync::UploadNeeded = false;
        game::PopupManager::s_Instance = nullptr;
        OwnCars(4, 2);
        MainScreen* screen = StartScreen();
        ASSERT_EQ(ShownTag(screen), 2);
        const int32_t soft = PlayerAccount::GetSoftCurrency();
        screen->AskSellCar(c.sold);
        ASSERT_NE(Window(), nullptr);
        EXPECT_EQ(menustest::ProbePopup().title, t::kMsgSellCarTitle);
        Window()->OnPrimaryButton();
        EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 3);
        EXPECT_EQ(PlayerAccount::GetSoftCurrency(), soft + 4500) << "15000 sells for 4500";
        EXPECT_TRUE(game::ProfileSync::UploadNeeded);
        EXPECT_NEAR(FramesUntilReloaded(screen, screen->carObject.Get()), 36, 1) << "a 0.6 s fade-out";
        EXPECT_EQ(screen->currentIndex, c.indexAfter) << "sold " << c.sold;
        EXPECT_EQ(ShownTag(screen), c.shownAfter) << "sold " << c.sold;
        EXPECT_EQ(PlayerAccount::SelectedSlot, c.indexAfter);
        // Removes the screen at once, so that it does not go on running in the next case's frames.
        ke::Object::DestroyImmediate(Ref<ke::GameObject>(screen->GetGameObject()).Get());
    }
    // An index outside the list asks nothing.
    game::PopupManager::s_Instance = nullptr;
    MainScreen* screen = MakeScreen();
    screen->AskSellCar(9);
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(MainScreenTest, TheViewToggleSwapsTheCameraMoverAndRestartsItsMove)
{
    OwnCars(1, 0);
    // Uses MakeScreen because the camera must be placed before the first frame: the move starts
    // from that pose and returns to it.
    MainScreen* screen = MakeScreen();
    Ref<game::CameraMover> mover(screen->cameraMover);
    Ref<ke::Transform> camera(mover->GetTransform());
    const ke::Vector3 start{0.0f, 2.0f, -8.0f};
    camera->set_position(start);
    RunFrame();
    RunFrames(40);
    ASSERT_EQ(screen->viewMode, 0);
    EXPECT_TRUE(mover->IsMoverEnabled());
    // At 9 degrees a second, 41 frames turn the camera by about 6 degrees, enough to pass the 0.1.
    EXPECT_GT(std::fabs(camera->get_position().x), 0.1f) << "the move orbits the centre";
    screen->ToggleView();
    // viewMode changes behind the fade-out, 24 frames after the call, not in ToggleView itself.
    EXPECT_NEAR(FramesUntil([screen] { return screen->viewMode == 1; }, 120), 24, 1);
    EXPECT_EQ(screen->viewMode, 1);
    EXPECT_FALSE(mover->IsMoverEnabled());
    const ke::Vector3 held = camera->get_position();
    EXPECT_NEAR(FramesUntilOpacity(0.0f), 36, 2);
    RunFrames(30);
    // Exact equality holds because the disabled mover no longer writes the position.
    EXPECT_EQ(camera->get_position().x, held.x) << "the mover rests in view 1";
    screen->ToggleView();
    FramesUntil([screen] { return screen->viewMode == 0; }, 120);
    EXPECT_EQ(screen->viewMode, 0);
    // One frame of the restarted move turns 0.15 degrees, about 0.02 along x at a radius of 8,
    // which stays inside the 0.05 allowed below.
    EXPECT_TRUE(mover->IsMoverEnabled());
    // Back at the start pose, at most a frame into the new move.
    EXPECT_NEAR(camera->get_position().x, start.x, 0.05f);
    EXPECT_NEAR(camera->get_position().z, start.z, 0.05f);
}

// The yaw grows by 9 degrees a second and wraps at a full turn: 40 s gives 0 rather than 360, and
// 50 s gives 450 - 360 = 90.
TEST(CameraMover, OneTurnTakesFortySeconds)
{
    EXPECT_FLOAT_EQ(game::CameraMover::YawAt(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(game::CameraMover::YawAt(10.0f), 90.0f);
    EXPECT_FLOAT_EQ(game::CameraMover::YawAt(40.0f), 0.0f);
    EXPECT_FLOAT_EQ(game::CameraMover::YawAt(50.0f), 90.0f);
}

TEST_F(MainScreenTest, EachMenuToggleCollapsesTheOtherTwo)
{
    OwnCars(1, 0);
    MainScreen* screen = MakeScreen();
    ::GameObject& anchors = MakeObject("Anchors");
    Ref<ke::Transform> anchor(TransformOf(anchors));
    // The three bars are built alike and assigned before the first frame, so the differing item
    // counts checked below come from the screen's own start.
    screen->menuA = game::MenuBarPrefabs::BuildExpandingIconBar(anchor.Get(), 80.0f);
    screen->menuB = game::MenuBarPrefabs::BuildExpandingIconBar(anchor.Get(), 80.0f);
    screen->menuC = game::MenuBarPrefabs::BuildExpandingIconBar(anchor.Get(), 80.0f);
    RunFrame();
    RunFrames(40);
    EXPECT_EQ(screen->menuA->itemActions->Count(), 2);
    EXPECT_EQ(screen->menuB->itemActions->Count(), 3);
    EXPECT_EQ(screen->menuC->itemActions->Count(), 2);
    EXPECT_EQ(screen->menuC->iconNames->Count(), 2);
    screen->ToggleMenuA();
    EXPECT_TRUE(screen->menuA->expanded);
    screen->ToggleMenuB();
    EXPECT_FALSE(screen->menuA->expanded);
    EXPECT_TRUE(screen->menuB->expanded);
    screen->ToggleMenuC();
    EXPECT_FALSE(screen->menuB->expanded);
    EXPECT_TRUE(screen->menuC->expanded);
    screen->ToggleMenuC();
    EXPECT_FALSE(screen->menuC->expanded);
}

// The account and globals of a player the offer may be shown to.
void OfferableAccount()
{
    // Sits exactly on the limits: 6 races pass where 5 fail, and a counter of 3 passes where 2
    // fails.
    PlayerAccount::SetRacesCompleted(6);
    PlayerAccount::PromptCounter = 3;
    PlayerAccount::SetHasRated(false);
    game::GameGlobals::RatingOfferShown = false;
    game::GameGlobals::SceneHistory = vantor::List<Ref<vantor::ManagedString>>::New();
}

TEST_F(MainScreenTest, TheRatingOfferNeedsEveryConditionAndHoldsAtTheLimits)
{
    struct Case
    {
        const char* name;
        // Runs on a freshly offerable account, so a refused case breaks one condition and that one
        // alone explains the result.
        std::function<void()> change;
        bool allowed;
    } cases[] = {
        {"all hold", [] {}, true},
        {"five races", [] { PlayerAccount::SetRacesCompleted(5); }, false},
        {"prompt counter 2", [] { PlayerAccount::PromptCounter = 2; }, false},
        {"postponed in this run", [] { game::GameGlobals::RatingOfferShown = true; }, false},
        {"rated or refused", [] { PlayerAccount::SetHasRated(true); }, false},
        {"right after the title",
         []
         {
             game::GameGlobals::SceneHistory->Add(vantor::StringNew("Title"));
             game::GameGlobals::SceneHistory->Add(vantor::StringNew("MainMenu"));
         },
         false},
        {"counters at their largest",
         []
         {
             // The limits are lower bounds, so the largest values must still pass and must not
             // overflow into a refusal.
             PlayerAccount::SetRacesCompleted(INT32_MAX);
             PlayerAccount::PromptCounter = INT32_MAX;
         },
         true},
    };
    for (const Case& c : cases)
    {
        OfferableAccount();
        c.change();
        EXPECT_EQ(MainScreen::RatingOfferAllowed(), c.allowed) << c.name;
    }
}

class MainScreenRatingTest : public MainScreenTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because the rig empties RatingBridge::instance and the account that
        // the lines below fill.
        MainScreenTest::SetUp();
        // The tests check ShownCount, so an alert left open by an earlier test would upset their
        // counts.
        AlertView::DismissAll();
        // The bridge configures the shell's prompt 0.3 s after its start, well before the offer: three
        // buttons, shown only on request.
        Ref<game::RatingBridge> bridge(game::RatingBridge::Instance());
        bridge->settings->appId = vantor::StringNew("123456789");
        bridge->settings->offerNever = true;
        bridge->settings->manualShowOnly = 1;
        // An owned car keeps the welcome popup and its bonus out of these tests.
        OwnCars(1, 0);
        OfferableAccount();
        game::GameGlobals::SavingEnabled = true;
    }
    void TearDown() override
    {
        AlertView::DismissAll();
        MainScreenTest::TearDown();
    }
    // Start, and the frames past the offer's 1.1 s.
    MainScreen* StartAndWaitForTheOffer()
    {
        MainScreen* screen = MakeScreen();
        RunFrame();
        // 71 frames are about 1.18 s, past the 66 frames that make up 1.1 s.
        RunFrames(70);
        return screen;
    }
    // Presses a button of the shown alert and delivers the prompt's answer as the shell does.
    static void Press(int button)
    {
        // A failed assertion leaves Press alone and not the calling test, which goes on.
        ASSERT_NE(AlertView::TopmostShown(), nullptr);
        AlertView::TopmostShown()->PressButton(button);
        // The answer travels as a queued script message, so the account does not change until the
        // queue is delivered.
        GetMessageQueue().DeliverAll();
    }
};

TEST_F(MainScreenRatingTest, RateNowPaysTenRatesSavesAndOpensTheReviewPage)
{
    StartAndWaitForTheOffer();
    ASSERT_EQ(AlertView::ShownCount(), 1u);
    std::shared_ptr<AlertView> alert = AlertView::TopmostShown();
    EXPECT_EQ(alert->GetNumberOfButtons(), 3);
    const int32_t hard = PlayerAccount::GetHardCurrency();
    // Must be created before the press, since it records what is logged from here on.
    ScopedLogCapture log;
    Press(1); // rate now
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), hard + 10);
    EXPECT_TRUE(PlayerAccount::GetHasRated());
    EXPECT_NE(servicestest::Utf8(game::PlayerProfile::GetStoredText()).find("\"rated\":\"True\""),
              std::string::npos);
    EXPECT_NE(log.All().find(t::kRatingNowLog), std::string::npos);
    EXPECT_NE(log.All().find("id=123456789"), std::string::npos) << log.All();
}

TEST_F(MainScreenRatingTest, LaterPostponesUntilTheNextLaunchAndNeverRefusesForGood)
{
    StartAndWaitForTheOffer();
    Press(2); // later
    // Later sets the flag of this run and leaves the lasting rated flag alone.
    EXPECT_TRUE(game::GameGlobals::RatingOfferShown);
    EXPECT_FALSE(PlayerAccount::GetHasRated());
    StartAndWaitForTheOffer();
    EXPECT_EQ(AlertView::ShownCount(), 0u) << "not again in this run";

    // The next launch.
    game::GameGlobals::RatingOfferShown = false;
    StartAndWaitForTheOffer();
    Press(0); // never
    // Never sets the same lasting flag as rating does, and it is stored too.
    EXPECT_TRUE(PlayerAccount::GetHasRated());
    EXPECT_NE(servicestest::Utf8(game::PlayerProfile::GetStoredText()).find("\"rated\":\"True\""),
              std::string::npos);
    // Clears the run's flag again, so that the rated flag is what holds the offer back.
    game::GameGlobals::RatingOfferShown = false;
    StartAndWaitForTheOffer();
    EXPECT_EQ(AlertView::ShownCount(), 0u);
}

TEST_F(MainScreenRatingTest, NoOfferBeforeItsDelayOrWithAConditionUnmet)
{
    MakeScreen();
    RunFrame();
    // 61 frames are about 1.02 s, still short of the delay; the ten that follow bring it to about
    // 1.18 s.
    RunFrames(60);
    EXPECT_EQ(AlertView::ShownCount(), 0u) << "before 1.1 s";
    RunFrames(10);
    EXPECT_EQ(AlertView::ShownCount(), 1u);
    AlertView::DismissAll();
    PlayerAccount::SetRacesCompleted(5);
    StartAndWaitForTheOffer();
    EXPECT_EQ(AlertView::ShownCount(), 0u);
}

TEST_F(MainScreenTest, TheBuiltSceneStartsWithItsBarsMenusArrowsAndShowroomCamera)
{
    OwnCars(2, 0);
    game::PrefabHooks hooks;
    hooks.makeObject = [](const char* name) { return game::MenuBarPrefabs::MakeChild(nullptr, name); };
    hooks.addBehaviour = [](ke::GameObject* object, vantor::Class* klass)
    { return AddBehaviourOfClass(*static_cast<::GameObject*>(object->cachedPtr), klass); };
    Ref<MainScreen> screen(game::BuildMainScene(hooks));
    RunFrame();
    RunFrames(40);
    EXPECT_EQ(MainScreen::instance.Get(), screen.Get());
    EXPECT_EQ(ShownTag(screen.Get()), 0);
    EXPECT_FALSE(Active(screen->previousArrow.Get()));
    EXPECT_TRUE(Active(screen->nextArrow.Get()));
    EXPECT_EQ(screen->slotIndicator->filledCount, 2);
    // Menus A and B are built at once, anchored to side buttons 0 and 2; C keeps its names for its start.
    Ref<game::SideMenuBar> side(game::SideMenuBar::instance);
    ASSERT_NE(side.Get(), nullptr);
    EXPECT_EQ(side->buttonActions->Count(), 4);
    EXPECT_EQ(screen->menuA->anchor.Get(), side->GetButton(0));
    EXPECT_EQ(screen->menuB->anchor.Get(), side->GetButton(2));
    EXPECT_EQ(screen->menuC->anchor.Get(), side->GetButton(3));
    EXPECT_EQ(Ref<ke::Transform>(screen->menuA->grid->GetTransform())->get_childCount(), 2);
    EXPECT_EQ(Ref<ke::Transform>(screen->menuB->grid->GetTransform())->get_childCount(), 3);
    EXPECT_EQ(screen->menuC->iconNames->Count(), 2);
    // Side button 0 toggles menu A; the dealer's side button fades out towards scene 11.
    side->OnButtonClicked(Ref<ke::Transform>(side->GetButton(0))->GetGameObject());
    EXPECT_TRUE(screen->menuA->expanded);
    side->OnButtonClicked(Ref<ke::Transform>(side->GetButton(2))->GetGameObject());
    EXPECT_FALSE(screen->menuA->expanded);
    EXPECT_TRUE(screen->menuB->expanded);
    // The next arrow's click steps to the second car.
    Ref<ke::GameObject> model(screen->carObject);
    // Runs the trigger's own click handler instead of calling NextCar, so the wiring made by
    // BuildMainScene is tested as well.
    uikit::EventDelegate::Execute(Ref<ke::GameObject>(screen->nextArrow->GetGameObject())
                                      ->GetComponent<uikit::UIEventTrigger>()
                                      ->onClick.Get());
    FramesUntil([&] { return screen->carObject.Get() != model.Get(); }, 120);
    EXPECT_EQ(ShownTag(screen.Get()), 1);
    // The showroom camera moves in view 0.
    EXPECT_TRUE(screen->cameraMover->IsMoverEnabled());
    // In view 0 the mover drives the camera and the orbit camera stays off.
    EXPECT_FALSE(screen->orbitCamera->IsOrbitEnabled());
}

TEST_F(MainScreenTest, SelectCarShowsTheCarAtOnceAndFadesInOverOneSecond)
{
    game::GameGlobals::SavingEnabled = true;
    OwnCars(3, 0);
    MainScreen* screen = StartScreen();
    // Starts from full cover, as after a fade-out, so the fade-in has its whole way to go.
    game::ScreenFader::GetInstance()->SetOpacity(1.0f);
    screen->SelectCar(2);
    // No frame runs between the call and this check, so the car is changed inside SelectCar
    // without waiting for a fade.
    EXPECT_EQ(ShownTag(screen), 2);
    EXPECT_EQ(PlayerAccount::SelectedSlot, 2);
    EXPECT_NE(servicestest::Utf8(game::PlayerProfile::GetStoredText()).find("\"selectedCar\":\"2\""),
              std::string::npos);
    // 60 frames are the one second of this fade, longer than the 36 after a step.
    EXPECT_NEAR(FramesUntilOpacity(0.0f), 60, 2);
}
} // namespace
} // namespace mainscreentest
