#pragma once

// The achievements screen: the game's achievement definitions in three tabs, one per group, each group a
// grid of cells (the achievement's text and its reward's item name). The grid's layout follows the
// screen's aspect class; a group shorter than a line gets blank cells to complete it. The header's side
// button goes to the main screen. Scene behaviours; main thread only.

#include <cstdint>

#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/Data/Achievement.h"
#include "Game/Menus/Widgets/MenuHeader.h"
#include "Game/Menus/Widgets/TabbedListPanel.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiControls.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// One cell: the achievement's text and its reward's item name.
struct AchievementRow : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AchievementRow);
    vantor::Ref<uikit::UILabel> textLabel;
    vantor::Ref<uikit::UILabel> rewardLabel;
    vantor::Ref<kavraengine::GameObject> doneMarker;    // not used by the screen
    vantor::Ref<kavraengine::GameObject> pendingMarker; // not used by the screen

    void SetText(vantor::ManagedString* text);
    void SetRewardText(vantor::ManagedString* text);
    // The cell's widget fully transparent (a filler of a short line).
    void MakeBlank();
};

struct AchievementGrid : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AchievementGrid);
    vantor::Ref<uikit::UIGrid> grid;
    int32_t cellsPerLine;
    float cellWidth;
    float cellHeight;

    // The cells of the list after Clear; the layout of the screen's aspect class.
    void Fill(Achievement::List* achievements);
    // Every child of the grid taken out of it and destroyed.
    void Clear();

private:
    AchievementRow* AddCell(float scale);
};

struct AchievementsScreen : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(AchievementsScreen);
    static constexpr int32_t kGroupCount = 3;

    vantor::Ref<TabbedListPanel> tabPanel;
    vantor::Ref<MenuHeader> header;
    vantor::Ref<SceneNavigator> navigator;
    vantor::Ref<AchievementGrid> currentGrid;

    void Start();
    // Tabs 0-2 show their group; any other index leaves the list as the panel left it.
    void OnTabSelected(TabButton* tab);
    void GoHome(kavraengine::GameObject* clicked);

private:
    void AddGrid(int32_t group);
};
} // namespace game
