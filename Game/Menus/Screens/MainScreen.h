#pragma once

// The main screen (the hub the other screens lead back to): one of the player's owned cars as a model in
// the showroom, stepping through the owned cars behind a fade, the owned-cars list, selling, the side menu
// with its three pop-out menus, two camera views, the starter car with its welcome bonus for a new player
// and the offer to rate the game. One instance at a time, stored when it wakes.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/GarageSlotIndicator.h"
#include "Game/Menus/Widgets/IconMenus.h"
#include "Game/Menus/Screens/TabMenuPanel.h"
#include "Game/Menus/Screens/UpgradeScreen.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Race/CameraMover.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/Input/OrbitCameras.h"
#include "Game/Vehicle/Input/PageDots.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CarClass;
struct GarageCar;

struct MainScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(MainScreen);

    static constexpr float kStepFadeOut = 0.4f;  // [s] stepping, list choice and view toggle
    static constexpr float kStepFadeIn = 0.6f;   // [s]
    static constexpr float kSaleFadeOut = 0.6f;  // [s]
    static constexpr float kSelectFadeIn = 1.0f; // [s]
    static constexpr float kRatingDelay = 1.1f;  // [s] after Start
    static constexpr float kShadowDistance = 20.0f;
    static constexpr int32_t kRatingReward = 10; // hard currency for rating now

    static vantor::Ref<MainScreen> instance;

    int32_t viewMode; // 0 or 1
    vantor::Ref<TabMenuPanel> tabMenu;
    vantor::Ref<UpgradeScreen> upgradeScreen;
    vantor::Ref<uikit::UITween> customiseTween;
    vantor::Ref<uikit::UILabel> performanceLabel;
    vantor::Ref<CameraMover> cameraMover;
    vantor::Ref<TouchOrbitCamera> orbitCamera;
    vantor::Ref<uikit::UIWidget> previousArrow;
    vantor::Ref<uikit::UIWidget> nextArrow;
    vantor::Ref<GarageSlotIndicator> slotIndicator;
    vantor::Ref<ExpandingIconBar> menuA;
    vantor::Ref<ExpandingIconBar> menuB;
    vantor::Ref<ExpandingIconBar> menuC;
    vantor::Ref<ClassBadge> classBadge;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<CarModelFactory> carFactory;
    vantor::Ref<CarModel> carModel;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<GarageCar> currentCar;
    vantor::Ref<kavraengine::GameObject> carObject;
    int32_t currentIndex;

    void Construct();
    void Awake();
    void Start();

    void ShowCar(GarageCar* car);
    void ShowCarClass(CarClass* carClass);
    void UpdatePerformanceLabel();
    void UpdateArrows();
    void UpdateSlotIndicator();
    void ReseatCarModel();
    // The owned car at the index at once (no fade-out), faded in over kSelectFadeIn; stored and saved.
    void SelectCar(int32_t index);

    void PreviousCar();
    void NextCar();
    void ChangeCar(int32_t index);
    void LoadCurrentCar();

    void GoToScene5();
    void GoToScene9();
    void GoToScene24();
    void OpenOwnedCars();

    // An index outside the owned list asks nothing.
    void AskSellCar(int32_t index);
    void FadeAfterSale();
    void ReloadAfterSale();

    void ToggleView();
    void FadeToToggleView();
    void ApplyViewToggle();

    void ToggleMenuA();
    void ToggleMenuB();
    void ToggleMenuC();
    // Menu B's third item: the customise mode. The tab menu and the upgrade panel are never shown
    // together: each slides in only from the other's hide callback.
    void OpenCustomise();
    void ShowTabMenu();
    void OpenUpgradeCategory(int32_t category);
    void ShowUpgradeScreen();
    void CloseUpgradeScreen();
    void ReshowTabMenu();
    void CloseTabMenu();
    void ReturnFromCustomise();

    void GiveStarterCar();
    void GrantStarterBonus();

    void OfferRating();
    // Whether the offer may show now: previous scene not the title, more than 5 races, a prompt counter
    // above 2, not postponed in this run and not rated or refused.
    static bool RatingOfferAllowed();
    void OnRateNow();
    void OnRateLater();
    void OnRateNever();

    // The menu camera's mode: 1 orbits by touch, 0 leaves the camera to the mover.
    void SetOrbitMode(int32_t mode);
    // The owned-cars count (0 without a list).
    static int32_t OwnedCount();

private:
    vantor::Action* ActionOf(const char* methodName);
    void FadeOutThen(const char* methodName, float seconds);
};
} // namespace game
