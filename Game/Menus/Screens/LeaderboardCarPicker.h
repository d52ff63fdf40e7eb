#pragma once

// The leaderboard scene's car picker: a popup list of the catalogue's reference cars by full name beside
// the scene's leaderboard screen. Picking a car reloads the online board of game mode 1 on the current
// track for that car. The header's one side button goes to the main screen. A scene behaviour; main
// thread only.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiInput.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct LeaderboardCarPicker : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LeaderboardCarPicker);

    static constexpr int32_t kBoardMode = 1;

    vantor::Ref<MenuHeader> header;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<uikit::UIPopupList> carList;

    void Start();
    // Fills the list and adds the change handler (both once: Init runs once per scene).
    void Init();
    void FillCarList();
    // The list's value by position among its items: a value not among them logs one error line and
    // fetches nothing, as does a scene without a leaderboard screen.
    void OnCarChosen();
    void GoHome(kavraengine::GameObject* clicked);
};
} // namespace game
