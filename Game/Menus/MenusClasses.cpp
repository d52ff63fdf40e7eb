#include "Game/Menus/MenusClasses.h"

#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Widgets/ScreenFader.h"

namespace game
{
namespace
{
constexpr vantor::DescribeFn kMenusClasses[] = {
    &PopupButton::VantorDescribe,
    &PopupManager::VantorDescribe,
    &ScreenFader::VantorDescribe,
};
} // namespace

std::span<const vantor::DescribeFn> GameMenusClasses()
{
    return kMenusClasses;
}
} // namespace game
