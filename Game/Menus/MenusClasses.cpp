#include "Game/Menus/MenusClasses.h"

#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Menus/Screens/OptionsScreens.h"
#include "Game/Menus/Screens/RewardRevealScreen.h"
#include "Game/Menus/Widgets/Buttons.h"
#include "Game/Menus/Widgets/DialGauges.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Game/Menus/Widgets/SceneUtilities.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Menus/Widgets/StatBar.h"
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
};
} // namespace

std::span<const vantor::DescribeFn> GameMenusClasses()
{
    return kMenusClasses;
}
} // namespace game
