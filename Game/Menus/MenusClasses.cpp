#include "Game/Menus/MenusClasses.h"

#include "Game/Menus/Popups/OwnedCarsPopup.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Race/RaceResultsScreen.h"
#include "Game/Menus/Race/RaceUiLoader.h"
#include "Game/Menus/TrackLoader.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Prefabs/CustomisePrefabs.h"
#include "Game/Menus/Prefabs/MenuBarPrefabs.h"

#include "Game/Menus/Prefabs/OwnedCarsPrefabs.h"
#include "Game/Menus/Prefabs/RacePrefabs.h"
#include "Game/Menus/Race/CarSetupScreen.h"
#include "Game/Menus/Race/PreRacePanel.h"
#include "Game/Menus/Screens/AccountScreen.h"
#include "Game/Menus/Screens/AchievementsScreen.h"
#include "Game/Menus/Screens/BrandSelectScreen.h"
#include "Game/Menus/Screens/CarDealerScreen.h"
#include "Game/Menus/Screens/EntryScreens.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/CareerSeriesScreen.h"
#include "Game/Menus/Screens/ChallengeLaunchScreen.h"
#include "Game/Menus/Screens/ControlLayoutEditor.h"
#include "Game/Menus/Screens/ControlSchemePicker.h"
#include "Game/Menus/Screens/DraggableControl.h"
#include "Game/Menus/Screens/KitShopScreen.h"
#include "Game/Menus/Screens/LeaderboardCarPicker.h"
#include "Game/Menus/Screens/MainScreen.h"
#include "Game/Menus/Screens/ModeSelectScreen.h"
#include "Game/Menus/Screens/OptionsScreens.h"
#include "Game/Menus/Screens/PaintShopScreen.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Screens/TabMenuPanel.h"
#include "Game/Menus/Screens/TitleScreen.h"
#include "Game/Menus/Screens/TrackSelectScreen.h"
#include "Game/Menus/Screens/UpgradeScreen.h"
#include "Game/Menus/Widgets/AssortedWidgets.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/GarageSlotIndicator.h"
#include "Game/Menus/Widgets/IconMenus.h"
#include "Game/Menus/Widgets/MenuBars.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Game/Menus/Widgets/RatingBridge.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Menus/Widgets/StatBar.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Game/Menus/Widgets/TabbedListPanel.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kMenusClasses[] = {
    &PopupButton::VantorDescribe,
    &PopupAmountPanel::VantorDescribe,
    &PopupWindow::VantorDescribe,
    &PopupManager::VantorDescribe,
    // The ready-made popup messages.
    &PopupWrappedActions::VantorDescribe,
    &PopupMessages::VantorDescribe,
    &vantor::EnumSlot<CurrencyKind>::VantorDescribe,
    &ScreenFader::VantorDescribe,
    &UiFader::VantorDescribe,
    &UiAnchorSet::VantorDescribe,
    &LayerUtil::VantorDescribe,
    &ChildSearch::VantorDescribe,
    &RevCounterGauge::VantorDescribe,
    &DialGauge::VantorDescribe,
    // Screen area, result comparison and utilities.
    &ScreenHitTest::VantorDescribe,
    &ScreenArea::VantorDescribe,
    &ResultChoice::VantorDescribe,
    &ResultCompare::VantorDescribe,
    &ValueMapper::VantorDescribe,
    &GameUtil::VantorDescribe,
    // The menu bars, purchases, carousel, icon menus and slot dots.
    &SwipeCarousel::VantorDescribe,
    &PurchasePrices::VantorDescribe,
    &CurrencyPurchase::VantorDescribe,
    &GarageSlotDot::VantorDescribe,
    &GarageSlotIndicator::VantorDescribe,
    &GameObjectCallback::VantorDescribe,
    &HeaderBar::VantorDescribe,
    &SideMenuBar::VantorDescribe,
    &SideMenuSlide::VantorDescribe,
    &MenuHeader::VantorDescribe,
    &RadialIconMenu::VantorDescribe,
    &ExpandingIconBar::VantorDescribe,
    &MenuBarPrefabs::VantorDescribe,
    // Buttons, check box, slide and blink behaviours.
    &PressReleaseButton::VantorDescribe,
    &CheckBox::VantorDescribe,
    &TweenToggle::VantorDescribe,
    &Blinker::VantorDescribe,
    &InertButton::VantorDescribe,
    // Stat bar and option selector.
    &StatBar::VantorDescribe,
    &OptionSelector::VantorDescribe,
    // Tabbed list panel.
    &TabButton::VantorDescribe,
    &TabbedListPanel::VantorDescribe,
    // The screens.
    &RewardRevealScreen::VantorDescribe,
    &OptionsListScreen::VantorDescribe,
    &OptionsScreen::VantorDescribe,
    &SettingsHubScreen::VantorDescribe,
    // The race road: mode select and track select.
    &RewardIconSlot::VantorDescribe,
    &RowProgressBar::VantorDescribe,
    &ModeVariantRow::RowCallback::VantorDescribe,
    &ModeVariantRow::VantorDescribe,
    &ModeCard::CardCallback::VantorDescribe,
    &ModeCard::VantorDescribe,
    &ModeSelectScreen::VantorDescribe,
    &TrackCard::CardCallback::VantorDescribe,
    &TrackCard::VantorDescribe,
    &TrackBoughtClosure::VantorDescribe,
    &TrackSelectScreen::VantorDescribe,
    // The assorted widgets.
    &EventInfoPanel::VantorDescribe,
    &DropDownList::VantorDescribe,
    &LabelledItem::VantorDescribe,
    &ListRowButton::VantorDescribe,
    &OwnedCarList::VantorDescribe,
    &PaintColourSwatch::VantorDescribe,
    &PressReleaseEvents::VantorDescribe,
    &ReferenceWidgetSize::VantorDescribe,
    &SpeedClipPlayer::VantorDescribe,
    // The career event screen's pages and buttons.
    &EventPage::VantorDescribe,
    &EventButton::VantorDescribe,
    // The app-rating bridge.
    &RatingSettings::VantorDescribe,
    &RatingBridge::VantorDescribe,
    &RatingConfigureRoutine::VantorDescribe,
    &RatingTestButton::VantorDescribe,
    // The main screen and its owned-cars popup.
    &MainScreen::VantorDescribe,
    // The customise mode: the tab menu and the upgrade panel.
    &TabMenuButton::VantorDescribe,
    &TabMenuPanel::VantorDescribe,
    &UpgradeRow::VantorDescribe,
    &UpgradeScreen::VantorDescribe,
    &UpgradePurchase::VantorDescribe,
    &CustomisePrefabs::VantorDescribe,
    // The garage paint shop and the kit shop.
    &FinishIndexFinder::VantorDescribe,
    &OrbitAreaGate::VantorDescribe,
    &PaintShopScreen::VantorDescribe,
    &KitShopScreen::VantorDescribe,
    &KitPurchase::VantorDescribe,
    &OwnedCarRow::VantorDescribe,
    &OwnedCarsPopup::VantorDescribe,
    &SellCarAction::VantorDescribe,
    &OwnedCarsPrefabs::VantorDescribe,

    // The car set-up panel and the pre-race panel around it.
    &CarSetupScreen::VantorDescribe,
    &PreRacePanel::VantorDescribe,
    &CareerEventScreen::VantorDescribe,
    // The career series list, the paged grid and the career series screen.
    &LastCarouselPage::VantorDescribe,
    &SeriesListBuilder::VantorDescribe,
    &PagedGrid::VantorDescribe,
    &SeriesCard::VantorDescribe,
    &CareerSeriesScreen::VantorDescribe,
    // The brand selection and the car dealer.
    &DealerSelection::VantorDescribe,
    &BrandSelectScreen::VantorDescribe,
    &CarDealerScreen::VantorDescribe,
    &CarSpecPanel::VantorDescribe,

    // The race scene's loading screen, UI loader and track loader.
    &RaceLoadingScreen::VantorDescribe,
    &RaceUiLoader::VantorDescribe,
    &TrackLoader::VantorDescribe,

    // The leaderboard scene's car picker and the challenge launch screen.
    &LeaderboardCarPicker::VantorDescribe,
    &ChallengeLaunchScreen::VantorDescribe,
    // The achievements screen.
    &AchievementRow::VantorDescribe,
    &AchievementGrid::VantorDescribe,
    &AchievementsScreen::VantorDescribe,
    // The control layout editor.
    &ControlLayoutEditor::VantorDescribe,
    &ControlLayoutEditorScreen::VantorDescribe,
    &DraggableControl::VantorDescribe,

    // The account scene and its two forms.
    &AccountForms::VantorDescribe,
    &LoginForm::VantorDescribe,
    &RegistrationForm::VantorDescribe,
    &AccountScreen::VantorDescribe,
    // The first-start language screen and the pre-race panel screen.
    &LanguageScreen::VantorDescribe,
    &PreRacePanelScreen::VantorDescribe,
    // The splash, the title screen with its text panel, the control scheme picker and the scene link screen.
    &SplashScreen::VantorDescribe,
    &TextListPanel::VantorDescribe,
    &TitleScreen::VantorDescribe,
    &ControlSchemeItem::VantorDescribe,
    &ControlSchemePicker::VantorDescribe,
    &SceneLinkScreen::VantorDescribe,
    // The race scene's prefab builders.
    &RacePrefabs::VantorDescribe,
    // The race results and rewards screen.
    &RaceResultsScreen::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameMenusClasses()
{
    return kMenusClasses;
}
} // namespace game
