#pragma once

// What a menu screen holds to configure the scene's two bars: made in the screen's start-up, it takes the
// header bar's instance and the side bar (found by its object name) once, and forwards the title, the
// side buttons' sprites and actions, the side menu's slides and the bars' visibility. Without the bar a
// call needs, the call is ignored; the size queries answer the bars' standard sizes then.

#include <cstdint>

#include "Game/Menus/Widgets/MenuBars.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct MenuHeader : vantor::Object
{
    VANTOR_DECLARE_CLASS(MenuHeader);
    static constexpr int32_t kDefaultSideBarWidth = 143;
    static constexpr float kDefaultHeaderHeight = 134.0f;

    vantor::Ref<HeaderBar> headerBar;
    vantor::Ref<SideMenuBar> sideBar;

    static MenuHeader* New();
    void Construct();
    int32_t GetSideBarWidth();
    float GetHeaderHeight();
    void SetTitle(vantor::ManagedString* iconName, vantor::ManagedString* title);
    kavraengine::Transform* GetSideButton(int32_t index);
    void SetSideButtonSprites(SideMenuBar::NameArray* names);
    void SetSideButtonActions(SideMenuBar::ActionList* actions);
    void ShowSideMenu();
    void HideSideMenu(vantor::Action* onHidden);
    void SetBarsVisible(bool visible);

private:
    bool HasSideBar();
};
} // namespace game
