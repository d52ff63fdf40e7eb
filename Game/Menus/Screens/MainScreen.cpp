/*
 * Runs the main menu's garage view: it shows one owned car, steps through the others, and leads to
 * the menus, popups and further scenes. currentIndex is the shared state: ShowCar, the arrows, the
 * slot indicator and the stored slot all follow it. Most changes on show happen behind a fade: a
 * method sets the state and hands FadeOutThen the name of a second method, which does the work and
 * fades back in. Such names are looked up in the class table that closes the file, so a method
 * used this way must be registered there.
 */
#include "Game/Menus/Screens/MainScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/CarMaterials.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Game/Vehicle/WheelPlacement.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using screenparts::SetPartActive;
using screenparts::UpperCase;
using screenparts::Utf8;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<MainScreen> MainScreen::instance;

namespace
{
using NameArray = ExpandingIconBar::NameArray;
using ItemActions = ExpandingIconBar::ActionList;

// N is deduced from the table of names, so a longer table gives a longer array with no change
// here.
template <size_t N> NameArray* Names(const char* const (&names)[N])
{
    Ref<NameArray> array(NameArray::New(static_cast<int32_t>(N)));
    for (size_t i = 0; i < N; ++i)
        (*array)[static_cast<int32_t>(i)] = vantor::StringNew(names[i]);
    return array.Get();
}

// The 1 is the parameter count of the method looked up: the tapped object. A method named here
// therefore needs a class table entry that takes a GameObject.
GameObjectCallback* Item(MainScreen* screen, const char* methodName)
{
    return GameObjectCallback::New(screen, vantor::FindMethod(screen->klass, methodName, 1));
}

// The order of the names is kept, so the action at a position must belong to the sprite name at
// the same position.
ItemActions* Items(MainScreen* screen, std::initializer_list<const char*> methodNames)
{
    Ref<ItemActions> list(ItemActions::New());
    for (const char* name : methodNames)
        list->Add(Item(screen, name));
    return list.Get();
}

// Gives null for a missing list or an index outside it; ShowCar takes that null as having no car
// to show.
GarageCar* OwnedAt(int32_t index)
{
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    if (!owned || index < 0 || index >= owned->Count())
        return nullptr;
    return owned->At(index).Get();
}

// With 3 cars, index 5 gives 2 and index -1 gives 0. An empty list gives 0 as well, which OwnedAt
// then turns into null.
int32_t Clamped(int32_t index, int32_t count)
{
    if (count <= 0 || index < 0)
        return 0;
    return index < count ? index : count - 1;
}
} // namespace

int32_t MainScreen::OwnedCount()
{
    Ref<PlayerAccount::CarList> owned(PlayerAccount::GetOwnedItems());
    return owned ? owned->Count() : 0;
}

void MainScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    viewMode = 0;
    currentIndex = 0;
}

// Looks the method up with 0 parameters, so it does not fit the menu actions, which take the
// tapped object.
vantor::Action* MainScreen::ActionOf(const char* methodName)
{
    return vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, methodName, 0));
}

void MainScreen::FadeOutThen(const char* methodName, float seconds)
{
    Ref<ScreenFader>(ScreenFader::GetInstance())->FadeOutThen(ActionOf(methodName), seconds);
}

void MainScreen::Awake()
{
    instance = this;
}

// The order matters: the car factory is made before the first ShowCar uses it, the side buttons
// are set up before the bars are anchored to them, and the starter car is given before the
// selected car is read.
void MainScreen::Start()
{
    // 1-4.
    ke::QualitySettings::set_shadowDistance(kShadowDistance);
    TweenManager::GetInstance();
    header = MenuHeader::New();
    carFactory = CarModelFactory::New();
    navigator = SceneNavigator::New();
    {
        Ref<SoundManager> sound(SoundManager::GetInstance());
        if (sound)
        {
            sound->PlayMusic(1);
            sound->SetEffectsVolume(1.0f);
        }
    }
    // 5-6.
    Ref<MenuHeader> bars(header);
    bars->SetTitle(vantor::StringNew(texts::kMainScreenTitleKey),
                   UpperCase(Localisation::Get(texts::kMainScreenTitleKey)));
    bars->SetSideButtonSprites(Names(texts::kMainSideSprites));
    // Button 1 opens a scene directly, while 0, 2 and 3 toggle the bars A, B and C. The anchors
    // below use the same positions, so moving an action here means changing its anchor too.
    bars->SetSideButtonActions(Items(this, {"ToggleMenuA", "OpenScene11", "ToggleMenuB", "ToggleMenuC"}));
    bars->ShowSideMenu();
    // 7.
    if (Ref<ExpandingIconBar> bar = menuA)
    {
        bar->anchor = bars->GetSideButton(0);
        bar->SetItemActions(Items(this, {"OpenScene19", "OpenScene15"}));
        bar->Build(Names(texts::kMainMenuASprites));
    }
    if (Ref<ExpandingIconBar> bar = menuB)
    {
        bar->anchor = bars->GetSideButton(2);
        bar->SetItemActions(Items(this, {"OpenScene14", "OpenScene13", "OpenCustomise"}));
        bar->Build(Names(texts::kMainMenuBSprites));
    }
    if (Ref<ExpandingIconBar> bar = menuC)
    {
        // This bar takes its names as a list through SetIconNames, where the other two take an
        // array through Build.
        bar->anchor = bars->GetSideButton(3);
        bar->SetItemActions(Items(this, {"OpenScene6", "OpenScene8"}));
        Ref<ExpandingIconBar::NameList> names(ExpandingIconBar::NameList::New());
        for (const char* name : texts::kMainMenuCSprites)
            names->Add(vantor::StringNew(name));
        bar->SetIconNames(names.Get());
    }
    // 8.
    EnvironmentMapState::defaultTexture = EnvironmentMaps::LoadAndApply(EnvironmentId::Showroom);
    EnvironmentMapState::SetCurrent(EnvironmentMaps::LoadVariant(EnvironmentId::Showroom));
    // 9.
    if (Ref<TabMenuPanel> tabs = tabMenu; ke::Object::Exists(tabs.Get()))
    {
        // The callback carries the chosen tab's index, which arrives in OpenUpgradeCategory as the
        // category.
        tabs->onTabChosen = IndexCallback::New(this, vantor::FindMethod(klass, "OpenUpgradeCategory", 1));
        tabs->onBack = ActionOf("CloseTabMenu");
    }
    if (Ref<UpgradeScreen> panel = upgradeScreen; ke::Object::Exists(panel.Get()))
        panel->onBack = ActionOf("CloseUpgradeScreen");
    // 10.
    SetOrbitMode(0);
    // 11.
    if (OwnedCount() == 0)
        GiveStarterCar();
    // 12. A stored (perhaps downloaded) index past the list is brought back into it and stored.
    if (Ref<GarageCar> selected = PlayerAccount::GetSelectedCar())
    {
        ShowCarClass(selected->GetCarClass());
        const int32_t count = OwnedCount();
        // A stored slot of 7 with 3 owned cars becomes 2, and the stored value is corrected along
        // with it.
        currentIndex = Clamped(PlayerAccount::SelectedSlot, count);
        PlayerAccount::SelectedSlot = currentIndex;
        // The slot decides which car is shown. ShowCar then makes that car the selected one, even
        // if another was selected before.
        if (count > 0)
            ShowCar(OwnedAt(currentIndex));
        UpdateSlotIndicator();
    }
    // 13.
    if (!PlayerAccount::GetHasRated())
        Invoke(vantor::StringNew(texts::kOfferRatingMethod), kRatingDelay);
}

// Only mode 1 turns the orbit camera on; any other value turns it off.
void MainScreen::SetOrbitMode(int32_t mode)
{
    if (ke::Object::Exists(orbitCamera.Get()))
        Ref<TouchOrbitCamera>(orbitCamera)->SetOrbitEnabled(mode == 1);
}

// Replaces the shown model and makes the car selected. The caller must set currentIndex first,
// because the arrows and the selection are taken from it and not from the argument. A null car
// removes the old model and builds none.
void MainScreen::ShowCar(GarageCar* carArg)
{
    Ref<GarageCar> car(carArg);
    // Set before UpdatePerformanceLabel runs below, as that method reads currentCar.
    currentCar = car;
    UpdateArrows();
    if (carObject)
        ke::Object::Destroy(carObject.Get());
    // Both references are dropped with the destroyed object, so ReseatCarModel finds no model if
    // none is built in its place.
    carObject = nullptr;
    carModel = nullptr;
    if (car)
    {
        Ref<CarModel> model(Ref<CarModelFactory>(carFactory)
                                ->BuildCarModel(car.Get(), false, GameGlobals::DetailLevel, Vector3::Zero(),
                                                Vector3{0.0f, 32.0f, 0.0f}));
        carModel = model;
        carObject = model ? model->root.Get() : nullptr;
    }
    PlayerAccount::SetSelectedCar(OwnedAt(currentIndex));
    UpdatePerformanceLabel();
    if (Ref<GarageCar> selected = PlayerAccount::GetSelectedCar())
        ShowCarClass(selected->GetCarClass());
}

// A null class leaves the badge as it was, but the header's car details are still refreshed.
void MainScreen::ShowCarClass(CarClass* carClass)
{
    Ref<CarClass> held(carClass);
    if (ke::Object::Exists(classBadge.Get()) && held)
        Ref<ClassBadge>(classBadge)->SetCarClass(held.Get());
    if (ke::Object::Exists(HeaderBar::instance.Get()))
        Ref<HeaderBar>(HeaderBar::instance)->RefreshCarInfo();
}

// Joins power, its suffix, effective mass and its suffix into one text. Without a current car the
// label keeps its last text.
void MainScreen::UpdatePerformanceLabel()
{
    Ref<GarageCar> car(currentCar);
    if (!ke::Object::Exists(performanceLabel.Get()) || !car)
        return;
    const std::string text = std::to_string(car->GetPower()) + texts::kPerformancePowerSuffix +
                             std::to_string(car->GetEffectiveMass()) + texts::kPerformanceWeightSuffix;
    Ref<uikit::UILabel>(performanceLabel)->SetText(vantor::StringNew(text.c_str()));
}

// With 3 cars, index 0 shows only the next arrow, index 1 both and index 2 only the previous one.
// With one car or none, and the index at 0, both are hidden.
void MainScreen::UpdateArrows()
{
    const int32_t count = OwnedCount();
    SetPartActive(previousArrow.Get(), currentIndex != 0);
    SetPartActive(nextArrow.Get(), currentIndex < count - 1 && count > 1);
}

void MainScreen::UpdateSlotIndicator()
{
    if (!ke::Object::Exists(slotIndicator.Get()))
        return;
    Ref<GarageSlotIndicator> dots(slotIndicator);
    dots->SetFilledCount(OwnedCount());
    dots->SetCurrent(currentIndex);
}

// Applies the body height and wheel placement again to the model already on show, without building
// a new one. Does nothing while there is no model.
void MainScreen::ReseatCarModel()
{
    Ref<CarModel> model(carModel);
    if (!model)
        return;
    model->SetBodyHeight();
    if (Ref<ke::GameObject> root = model->root)
        if (Ref<WheelPlacement> placement = root->GetComponentInSelfOrChildren<WheelPlacement>())
            placement->Apply();
}

// Switches at once, with no fade-out before it, and so clamps the index itself. ChangeCar is the
// faded way to do the same.
void MainScreen::SelectCar(int32_t index)
{
    currentIndex = Clamped(index, OwnedCount());
    ShowCar(OwnedAt(currentIndex));
    Ref<ScreenFader>(ScreenFader::GetInstance())->FadeIn(kSelectFadeIn);
    PlayerAccount::SelectedSlot = currentIndex;
    UpdateSlotIndicator();
    // Saved last, so that the save comes after both the new slot and the selection made in
    // ShowCar.
    PlayerProfile::Save();
}

// Index 2 becomes 1 and index 0 stays 0; in both cases the fade and the reload still run.
void MainScreen::PreviousCar()
{
    currentIndex = currentIndex - 1 > 0 ? currentIndex - 1 : 0;
    FadeOutThen("LoadCurrentCar", kStepFadeOut);
}

void MainScreen::NextCar()
{
    // With 3 cars last is 2, so index 1 becomes 2 and index 2 stays.
    const int32_t last = OwnedCount() - 1;
    currentIndex = currentIndex + 1 < last ? currentIndex + 1 : last;
    // Without cars last is -1 and the step above gives -1, which is brought back to 0 here.
    if (currentIndex < 0)
        currentIndex = 0;
    FadeOutThen("LoadCurrentCar", kStepFadeOut);
}

// The index is taken as it comes; LoadCurrentCar brings it into range after the fade-out.
void MainScreen::ChangeCar(int32_t index)
{
    currentIndex = index;
    FadeOutThen("LoadCurrentCar", kStepFadeOut);
}

// The shared second half of the arrow steps, ChangeCar and the reload after a sale, run once the
// screen has faded out.
void MainScreen::LoadCurrentCar()
{
    // The number of cars can have changed since the index was set. If the last of 3 cars is gone,
    // index 2 becomes 1.
    currentIndex = Clamped(currentIndex, OwnedCount());
    ShowCar(OwnedAt(currentIndex));
    Ref<ScreenFader>(ScreenFader::GetInstance())->FadeIn(kStepFadeIn);
    PlayerAccount::SelectedSlot = currentIndex;
    UpdateSlotIndicator();
    // An existing popup is filled again to match the new state; none is created for this.
    if (OwnedCarsPopup::Exists())
        Ref<OwnedCarsPopup>(OwnedCarsPopup::instance)->Fill();
    PlayerProfile::Save();
}

// The navigator is made in Start, so a call before that does nothing.
void MainScreen::GoToScene5()
{
    if (navigator)
        Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(5));
}

void MainScreen::GoToScene9()
{
    if (navigator)
        Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(9));
}

void MainScreen::GoToScene24()
{
    if (navigator)
        Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(24));
}

// The list is filled on every opening, since GetOrCreate can return a popup filled earlier.
void MainScreen::OpenOwnedCars()
{
    Ref<OwnedCarsPopup> popup(OwnedCarsPopup::GetOrCreate());
    if (!popup)
        return;
    popup->Fill();
    popup->ShowCloseButtons();
    if (Ref<SoundManager> sound = SoundManager::GetInstance())
        sound->PlaySound(0);
}

// Only asks; no car is removed here. The price is worked out once from the car's soft price and
// given to both the popup and the action, so the player confirms the amount shown. An index
// without a car opens no popup.
void MainScreen::AskSellCar(int32_t index)
{
    Ref<GarageCar> car(OwnedAt(index));
    if (!car)
        return;
    const int32_t price = GarageRules::GetSellPrice(car->GetSoftPrice());
    Ref<SellCarAction> action(SellCarAction::New(index, price, this));
    PopupMessages::ShowSellCarConfirm(car->GetFullName(), price, action->AsAction());
}

// Has its own fade length, then goes on through ReloadAfterSale to LoadCurrentCar, which clamps
// the index to the shorter list.
void MainScreen::FadeAfterSale()
{
    FadeOutThen("ReloadAfterSale", kSaleFadeOut);
}

void MainScreen::ReloadAfterSale()
{
    LoadCurrentCar();
}

void MainScreen::ToggleView()
{
    FadeToToggleView();
}

// The cameras are switched in ApplyViewToggle, after the fade-out, so the jump between them is not
// seen.
void MainScreen::FadeToToggleView()
{
    FadeOutThen("ApplyViewToggle", kStepFadeOut);
}

// Switches between view 0, where the camera mover runs, and view 1, where the touch orbit camera
// does. A viewMode other than 1 counts as view 0 and leads to view 1.
void MainScreen::ApplyViewToggle()
{
    Ref<CameraMover> mover(cameraMover);
    if (viewMode == 1)
    {
        viewMode = 0;
        if (ke::Object::Exists(mover.Get()))
            mover->SetMoverEnabled(true);
        SetOrbitMode(0);
        // Restarted only after the orbit camera is off, so the two do not steer at the same time.
        if (ke::Object::Exists(mover.Get()))
            mover->Restart();
    }
    else
    {
        viewMode = 1;
        if (ke::Object::Exists(mover.Get()))
            mover->SetMoverEnabled(false);
        SetOrbitMode(1);
    }
    Ref<ScreenFader>(ScreenFader::GetInstance())->FadeIn(kStepFadeIn);
}

namespace
{
// Collapsing the other two keeps at most one bar open. A bar missing from the scene is skipped.
void ToggleOne(ExpandingIconBar* toggled, ExpandingIconBar* other1, ExpandingIconBar* other2)
{
    Ref<ExpandingIconBar> a(toggled), b(other1), c(other2);
    if (ke::Object::Exists(a.Get()))
        a->Toggle();
    if (ke::Object::Exists(b.Get()))
        b->Collapse();
    if (ke::Object::Exists(c.Get()))
        c->Collapse();
}
} // namespace

void MainScreen::ToggleMenuA()
{
    ToggleOne(menuA.Get(), menuB.Get(), menuC.Get());
}

void MainScreen::ToggleMenuB()
{
    ToggleOne(menuB.Get(), menuA.Get(), menuC.Get());
}

void MainScreen::ToggleMenuC()
{
    ToggleOne(menuC.Get(), menuA.Get(), menuB.Get());
}

// Clears the garage controls away and enters the customise menus. The tab menu follows through the
// action given to HideSideMenu, so without a header it is not shown. ReturnFromCustomise brings
// back what is hidden here.
void MainScreen::OpenCustomise()
{
    SetPartActive(previousArrow.Get(), false);
    SetPartActive(nextArrow.Get(), false);
    SetPartActive(classBadge.Get(), false);
    SetPartActive(slotIndicator.Get(), false);
    if (Ref<MenuHeader> bars = header)
        bars->HideSideMenu(ActionOf("ShowTabMenu"));
    if (Ref<uikit::UITween> tween = customiseTween; ke::Object::Exists(tween.Get()))
        tween->PlayForward();
    // Menu C is left out: this action is an item of menu B, and toggling B already collapses C.
    for (ExpandingIconBar* each : {menuA.Get(), menuB.Get()})
        if (Ref<ExpandingIconBar> bar = each; ke::Object::Exists(bar.Get()))
            bar->Collapse();
}

void MainScreen::ShowTabMenu()
{
    if (Ref<TabMenuPanel> tabs = tabMenu; ke::Object::Exists(tabs.Get()))
        tabs->Show(nullptr);
}

void MainScreen::OpenUpgradeCategory(int32_t category)
{
    // The panel gets its car and category before the tab menu hides, because ShowUpgradeScreen,
    // the action run by that hiding, opens it without passing either.
    if (Ref<UpgradeScreen> panel = upgradeScreen; ke::Object::Exists(panel.Get()))
        panel->Setup(currentCar.Get(), category);
    if (Ref<TabMenuPanel> tabs = tabMenu; ke::Object::Exists(tabs.Get()))
        tabs->Hide(ActionOf("ShowUpgradeScreen"));
}

void MainScreen::ShowUpgradeScreen()
{
    if (Ref<UpgradeScreen> panel = upgradeScreen; ke::Object::Exists(panel.Get()))
        panel->Open(nullptr);
}

// Leads back to the tab menu, not to the garage; CloseTabMenu is the step that leaves customising.
void MainScreen::CloseUpgradeScreen()
{
    if (Ref<UpgradeScreen> panel = upgradeScreen; ke::Object::Exists(panel.Get()))
        panel->Close(ActionOf("ReshowTabMenu"));
}

void MainScreen::ReshowTabMenu()
{
    ShowTabMenu();
}

void MainScreen::CloseTabMenu()
{
    if (Ref<TabMenuPanel> tabs = tabMenu; ke::Object::Exists(tabs.Get()))
        tabs->Hide(ActionOf("ReturnFromCustomise"));
    // Plays back the tween that OpenCustomise started, without waiting for ReturnFromCustomise.
    if (Ref<uikit::UITween> tween = customiseTween; ke::Object::Exists(tween.Get()))
        tween->PlayReverse();
}

void MainScreen::ReturnFromCustomise()
{
    if (Ref<MenuHeader> bars = header)
        bars->ShowSideMenu();
    // The arrows are worked out again instead of both being switched on, as the first and last car
    // each need one hidden.
    UpdateArrows();
    SetPartActive(classBadge.Get(), true);
    SetPartActive(slotIndicator.Get(), true);
}

// Adds the car and selects it, but leaves the bonus and the save to GrantStarterBonus, the action
// of the welcome popup. If no car can be created, nothing changes and no popup appears.
void MainScreen::GiveStarterCar()
{
    Ref<GarageCar> car(ContentDatabase::CreateGarageCarForModel(CarInfo::CreateCar14()));
    if (!car)
        return;
    PlayerAccount::AddOwnedItem(car.Get());
    PlayerAccount::SetSelectedCar(car.Get());
    // Counted after the car was added: an empty garage now holds 1 car, which gives slot 0.
    PlayerAccount::SelectedSlot = OwnedCount() - 1;
    PopupMessages::ShowWelcome(car->GetFullName(), ActionOf("GrantStarterBonus"));
}

void MainScreen::GrantStarterBonus()
{
    // Must run before BonusHardCurrency is read in the next line.
    GameGlobals::EnsureInitialized();
    PlayerAccount::AddHardCurrency(GameGlobals::BonusHardCurrency);
    PlayerProfile::Save();
}

// Both limits are strict, so at least 6 completed races and a prompt counter of at least 3 are
// needed. Coming straight from the title scene also rules the offer out.
bool MainScreen::RatingOfferAllowed()
{
    GameGlobals::EnsureInitialized();
    PlayerAccount::EnsureInitialized();
    return SceneNavigator::GetPreviousScene() != SceneId::Title && PlayerAccount::GetRacesCompleted() > 5 &&
           PlayerAccount::PromptCounter > 2 && !GameGlobals::RatingOfferShown && !PlayerAccount::GetHasRated();
}

void MainScreen::OfferRating()
{
    // Start checks only whether the player has rated; the full set of conditions is tested here,
    // when the delay is over.
    if (!RatingOfferAllowed())
        return;
    RatingBridge::ShowReviewAlert();
    RatingBridge::onReviewNow = ActionOf("OnRateNow");
    RatingBridge::onReviewLater = ActionOf("OnRateLater");
    RatingBridge::onNeverRemind = ActionOf("OnRateNever");
}

void MainScreen::OnRateNow()
{
    PlayerAccount::AddHardCurrency(kRatingReward);
    PlayerAccount::SetHasRated(true);
    // The reward and the rated mark are saved before the store page opens, so they do not depend
    // on the player coming back.
    PlayerProfile::Save();
    RatingBridge::OpenStorePage();
}

// Holds back further offers through the global flag alone. The player is not marked as rated and
// no save is made.
void MainScreen::OnRateLater()
{
    GameGlobals::RatingOfferShown = true;
}

// Sets the same mark as a rating but gives no reward. Start and RatingOfferAllowed both test it,
// so no later offer follows.
void MainScreen::OnRateNever()
{
    PlayerAccount::SetHasRated(true);
    PlayerProfile::Save();
}

namespace
{
// Makes a class table entry for a method without parameters, under the same name. Methods that
// take an index, a class or the tapped object have their entries written out below.
#define KAVRA_MAIN_ENTRY(Name)                                                                               \
    void MainScreen_##Name(MainScreen* self, const Method*)                                                  \
    {                                                                                                        \
        Ref<MainScreen>(self)->Name();                                                                       \
    }
KAVRA_MAIN_ENTRY(Awake)
KAVRA_MAIN_ENTRY(Start)
KAVRA_MAIN_ENTRY(GoToScene5)
KAVRA_MAIN_ENTRY(GoToScene9)
KAVRA_MAIN_ENTRY(GoToScene24)
KAVRA_MAIN_ENTRY(ToggleView)
KAVRA_MAIN_ENTRY(PreviousCar)
KAVRA_MAIN_ENTRY(NextCar)
KAVRA_MAIN_ENTRY(OpenOwnedCars)
KAVRA_MAIN_ENTRY(LoadCurrentCar)
KAVRA_MAIN_ENTRY(FadeAfterSale)
KAVRA_MAIN_ENTRY(ReloadAfterSale)
KAVRA_MAIN_ENTRY(FadeToToggleView)
KAVRA_MAIN_ENTRY(ApplyViewToggle)
KAVRA_MAIN_ENTRY(UpdatePerformanceLabel)
KAVRA_MAIN_ENTRY(ReseatCarModel)
KAVRA_MAIN_ENTRY(GiveStarterCar)
KAVRA_MAIN_ENTRY(GrantStarterBonus)
KAVRA_MAIN_ENTRY(OfferRating)
KAVRA_MAIN_ENTRY(OnRateNow)
KAVRA_MAIN_ENTRY(OnRateLater)
KAVRA_MAIN_ENTRY(OnRateNever)
KAVRA_MAIN_ENTRY(ShowTabMenu)
KAVRA_MAIN_ENTRY(ShowUpgradeScreen)
KAVRA_MAIN_ENTRY(CloseUpgradeScreen)
KAVRA_MAIN_ENTRY(ReshowTabMenu)
KAVRA_MAIN_ENTRY(CloseTabMenu)
KAVRA_MAIN_ENTRY(ReturnFromCustomise)
#undef KAVRA_MAIN_ENTRY

void MainScreen_ctor(MainScreen* self, const Method*)
{
    Ref<MainScreen>(self)->Construct();
}
void MainScreen_ChangeCar(MainScreen* self, int32_t index, const Method*)
{
    Ref<MainScreen>(self)->ChangeCar(index);
}
void MainScreen_SelectCar(MainScreen* self, int32_t index, const Method*)
{
    Ref<MainScreen>(self)->SelectCar(index);
}
void MainScreen_AskSellCar(MainScreen* self, int32_t index, const Method*)
{
    Ref<MainScreen>(self)->AskSellCar(index);
}
void MainScreen_OpenUpgradeCategory(MainScreen* self, int32_t category, const Method*)
{
    Ref<MainScreen>(self)->OpenUpgradeCategory(category);
}
void MainScreen_ShowCarClass(MainScreen* self, CarClass* carClass, const Method*)
{
    Ref<MainScreen>(self)->ShowCarClass(carClass);
}
// The actions of the side buttons and the menu items (each called with the tapped object).
void MainScreen_ToggleMenuA(MainScreen* self, ke::GameObject*, const Method*)
{
    // The tapped object is accepted only to fit the one-parameter lookup in Item; the menu action
    // has no use for it.
    Ref<MainScreen>(self)->ToggleMenuA();
}
void MainScreen_ToggleMenuB(MainScreen* self, ke::GameObject*, const Method*)
{
    Ref<MainScreen>(self)->ToggleMenuB();
}
void MainScreen_ToggleMenuC(MainScreen* self, ke::GameObject*, const Method*)
{
    Ref<MainScreen>(self)->ToggleMenuC();
}
void MainScreen_OpenCustomise(MainScreen* self, ke::GameObject*, const Method*)
{
    Ref<MainScreen>(self)->OpenCustomise();
}
// A scene entry point of the screen's navigator.
template <int32_t N> void MainScreen_OpenScene(MainScreen* self, ke::GameObject*, const Method*)
{
    // Each scene number named in the class table gets its own function. A new menu target needs a
    // table row and the same name in one of Start's action lists.
    Ref<MainScreen> screen(self);
    if (screen->navigator)
        Ref<SceneNavigator>(screen->navigator)->GoToScene(static_cast<SceneId>(N));
}
} // namespace

// FindMethod looks methods up by the strings in this table, so renaming one means changing its row
// and each place that passes the name, such as ActionOf, FadeOutThen and the lists in Start. The
// compiler does not check that these strings agree.
VANTOR_CLASS_BEGIN(MainScreen, "", "MainScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(viewMode, vantor::kFieldPublic)
VANTOR_FIELD(tabMenu, vantor::kFieldPublic)
VANTOR_FIELD(upgradeScreen, vantor::kFieldPublic)
VANTOR_FIELD(customiseTween, vantor::kFieldPublic)
VANTOR_FIELD(performanceLabel, vantor::kFieldPublic)
VANTOR_FIELD(cameraMover, vantor::kFieldPublic)
VANTOR_FIELD(orbitCamera, vantor::kFieldPublic)
VANTOR_FIELD(previousArrow, vantor::kFieldPublic)
VANTOR_FIELD(nextArrow, vantor::kFieldPublic)
VANTOR_FIELD(slotIndicator, vantor::kFieldPublic)
VANTOR_FIELD(menuA, vantor::kFieldPublic)
VANTOR_FIELD(menuB, vantor::kFieldPublic)
VANTOR_FIELD(menuC, vantor::kFieldPublic)
VANTOR_FIELD(classBadge, vantor::kFieldPublic)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(carFactory, vantor::kFieldPrivate)
VANTOR_FIELD(carModel, vantor::kFieldPrivate)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(currentCar, vantor::kFieldPrivate)
VANTOR_FIELD(carObject, vantor::kFieldPrivate)
VANTOR_FIELD(currentIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &MainScreen_ctor)
VANTOR_METHOD("Awake", &MainScreen_Awake)
VANTOR_METHOD("Start", &MainScreen_Start)
VANTOR_METHOD("GoToScene5", &MainScreen_GoToScene5)
VANTOR_METHOD("GoToScene9", &MainScreen_GoToScene9)
VANTOR_METHOD("GoToScene24", &MainScreen_GoToScene24)
VANTOR_METHOD("ToggleView", &MainScreen_ToggleView)
VANTOR_METHOD("PreviousCar", &MainScreen_PreviousCar)
VANTOR_METHOD("NextCar", &MainScreen_NextCar)
VANTOR_METHOD("OpenOwnedCars", &MainScreen_OpenOwnedCars)
VANTOR_METHOD("ChangeCar", &MainScreen_ChangeCar)
VANTOR_METHOD("SelectCar", &MainScreen_SelectCar)
VANTOR_METHOD("AskSellCar", &MainScreen_AskSellCar)
VANTOR_METHOD("ShowCarClass", &MainScreen_ShowCarClass)
VANTOR_METHOD("UpdatePerformanceLabel", &MainScreen_UpdatePerformanceLabel)
VANTOR_METHOD("ReseatCarModel", &MainScreen_ReseatCarModel)
VANTOR_METHOD("LoadCurrentCar", &MainScreen_LoadCurrentCar)
VANTOR_METHOD("FadeAfterSale", &MainScreen_FadeAfterSale)
VANTOR_METHOD("ReloadAfterSale", &MainScreen_ReloadAfterSale)
VANTOR_METHOD("FadeToToggleView", &MainScreen_FadeToToggleView)
VANTOR_METHOD("ApplyViewToggle", &MainScreen_ApplyViewToggle)
VANTOR_METHOD("ToggleMenuA", &MainScreen_ToggleMenuA)
VANTOR_METHOD("ToggleMenuB", &MainScreen_ToggleMenuB)
VANTOR_METHOD("ToggleMenuC", &MainScreen_ToggleMenuC)
VANTOR_METHOD("OpenCustomise", &MainScreen_OpenCustomise)
VANTOR_METHOD("ShowTabMenu", &MainScreen_ShowTabMenu)
VANTOR_METHOD("OpenUpgradeCategory", &MainScreen_OpenUpgradeCategory)
VANTOR_METHOD("ShowUpgradeScreen", &MainScreen_ShowUpgradeScreen)
VANTOR_METHOD("CloseUpgradeScreen", &MainScreen_CloseUpgradeScreen)
VANTOR_METHOD("ReshowTabMenu", &MainScreen_ReshowTabMenu)
VANTOR_METHOD("CloseTabMenu", &MainScreen_CloseTabMenu)
VANTOR_METHOD("ReturnFromCustomise", &MainScreen_ReturnFromCustomise)
VANTOR_METHOD("OpenScene11", &MainScreen_OpenScene<11>)
VANTOR_METHOD("OpenScene19", &MainScreen_OpenScene<19>)
VANTOR_METHOD("OpenScene15", &MainScreen_OpenScene<15>)
VANTOR_METHOD("OpenScene14", &MainScreen_OpenScene<14>)
VANTOR_METHOD("OpenScene13", &MainScreen_OpenScene<13>)
VANTOR_METHOD("OpenScene6", &MainScreen_OpenScene<6>)
VANTOR_METHOD("OpenScene8", &MainScreen_OpenScene<8>)
VANTOR_METHOD("GiveStarterCar", &MainScreen_GiveStarterCar)
VANTOR_METHOD("GrantStarterBonus", &MainScreen_GrantStarterBonus)
VANTOR_METHOD("OfferRating", &MainScreen_OfferRating)
VANTOR_METHOD("OnRateNow", &MainScreen_OnRateNow)
VANTOR_METHOD("OnRateLater", &MainScreen_OnRateLater)
VANTOR_METHOD("OnRateNever", &MainScreen_OnRateNever)
VANTOR_CLASS_END()
} // namespace game
