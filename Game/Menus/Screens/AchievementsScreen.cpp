#include "Game/Menus/Screens/AchievementsScreen.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
struct GridLayout
{
    int32_t cellsPerLine;
    float cellWidth;
    float cellHeight;
    float cellScale;
};

// By aspect class: 0 wider than 1.7, 1 up to 1.45, 2 between.
GridLayout LayoutFor(int32_t aspectClass)
{
    switch (aspectClass)
    {
    case 1:
        return {4, 160.0f, 150.0f, 0.89f};
    case 2:
        return {4, 185.0f, 170.0f, 1.0f};
    default:
        return {5, 185.0f, 170.0f, 1.0f};
    }
}

void Screen_OnTabSelected(AchievementsScreen* self, TabButton* tab, const Method*)
{
    Ref<AchievementsScreen>(self)->OnTabSelected(tab);
}
} // namespace

// ---- AchievementRow

void AchievementRow::SetText(ManagedString* text)
{
    screenparts::SetLabel(textLabel.Get(), text);
}

void AchievementRow::SetRewardText(ManagedString* text)
{
    screenparts::SetLabel(rewardLabel.Get(), text);
}

void AchievementRow::MakeBlank()
{
    Ref<uikit::UIWidget> widget(GetComponent<uikit::UIWidget>());
    if (ke::Object::Exists(widget.Get()))
        widget->SetAlpha(0.0f);
}

// ---- AchievementGrid

void AchievementGrid::Clear()
{
    Ref<uikit::UIGrid> held(grid);
    Ref<ke::Transform> parent(held->GetTransform());
    for (int32_t i = parent->get_childCount() - 1; i >= 0; --i)
    {
        Ref<ke::Transform> child(parent->GetChild(i));
        held->RemoveChild(child.Get());
        ke::Object::Destroy(Ref<ke::GameObject>(child->GetGameObject()).Get());
    }
}

AchievementRow* AchievementGrid::AddCell(float scale)
{
    Ref<AchievementRow> row(screenparts::InstantiateWith<AchievementRow>(texts::kAchievementCellPrefab,
                                                                         texts::kAchievementCellMissingLog));
    if (row.Get() == nullptr)
        return nullptr;
    Ref<ke::Transform> transform(row->GetTransform());
    grid->AddChild(transform.Get());
    transform->set_localScale(ke::Vector3{scale, scale, scale});
    return row.Get();
}

void AchievementGrid::Fill(Achievement::List* achievementsArg)
{
    Ref<Achievement::List> achievements(achievementsArg);
    Clear();
    const GridLayout layout = LayoutFor(GameGlobals::GetAspectClass());
    cellsPerLine = layout.cellsPerLine;
    cellWidth = layout.cellWidth;
    cellHeight = layout.cellHeight;
    grid->maxPerLine = cellsPerLine;
    grid->cellWidth = cellWidth;
    grid->cellHeight = cellHeight;
    const int32_t count = achievements->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<AchievementRow> row(AddCell(layout.cellScale));
        if (row.Get() == nullptr)
            continue;
        Ref<Achievement> achievement(achievements->At(i));
        row->SetText(achievement->GetText());
        Ref<Reward> reward(achievement->GetReward());
        if (reward.Get() != nullptr)
            row->SetRewardText(reward->GetItemName());
    }
    if (count == 0)
        return;
    for (int32_t i = count; i < cellsPerLine; ++i)
    {
        Ref<AchievementRow> filler(AddCell(layout.cellScale));
        if (filler.Get() != nullptr)
            filler->MakeBlank();
    }
    grid->RequestReposition(true);
}

// ---- AchievementsScreen

void AchievementsScreen::Start()
{
    navigator = SceneNavigator::New();
    header = screenparts::HeaderWithOneSideButton(this, texts::kAchievementsIcon,
                                                  vantor::StringNew(texts::kAchievementsTitle),
                                                  texts::kAchievementsBackSprite, "GoHome");

    Ref<TabbedListPanel> panel(tabPanel);
    Ref<TabbedListPanel::NameList> names(TabbedListPanel::NameList::New());
    for (const char* label : texts::kAchievementTabLabels)
        names->Add(vantor::StringNew(label));
    panel->CreateTabs(names.Get());
    panel->onTabSelected = TabCallback::New(this, vantor::MethodOf<&Screen_OnTabSelected>());
    AddGrid(0);
    panel->ShowList(true);
}

void AchievementsScreen::GoHome(ke::GameObject*)
{
    navigator->GoToScene(SceneId::MainMenu);
}

void AchievementsScreen::AddGrid(int32_t group)
{
    Ref<AchievementGrid> made(screenparts::InstantiateWith<AchievementGrid>(
        texts::kAchievementGridPrefab, texts::kAchievementGridMissingLog));
    currentGrid = made;
    if (made.Get() == nullptr)
        return;
    tabPanel->AddListItem(Ref<ke::Transform>(made->GetTransform()).Get());
    made->Fill(Ref<Achievement::List>(Achievement::FindByKind(group)).Get());
}

void AchievementsScreen::OnTabSelected(TabButton* tab)
{
    const int32_t group = Ref<TabButton>(tab)->GetIndex();
    if (group < 0 || group >= kGroupCount)
        return;
    AddGrid(group);
}

namespace
{
void Row_ctor(AchievementRow* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<AchievementRow>(self).Get());
}
void Grid_ctor(AchievementGrid* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<AchievementGrid>(self).Get());
}
void Grid_Fill(AchievementGrid* self, Achievement::List* achievements, const Method*)
{
    Ref<AchievementGrid>(self)->Fill(achievements);
}
void Grid_Clear(AchievementGrid* self, const Method*)
{
    Ref<AchievementGrid>(self)->Clear();
}
void Screen_ctor(AchievementsScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<AchievementsScreen>(self).Get());
}
void Screen_Start(AchievementsScreen* self, const Method*)
{
    Ref<AchievementsScreen>(self)->Start();
}
void Screen_GoHome(AchievementsScreen* self, ke::GameObject* clicked, const Method*)
{
    Ref<AchievementsScreen>(self)->GoHome(clicked);
}
} // namespace

VANTOR_CLASS_BEGIN(AchievementRow, "", "AchievementRow", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(textLabel, vantor::kFieldPublic)
VANTOR_FIELD(rewardLabel, vantor::kFieldPublic)
VANTOR_FIELD(doneMarker, vantor::kFieldPublic)
VANTOR_FIELD(pendingMarker, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Row_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AchievementGrid, "", "AchievementGrid", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(cellsPerLine, vantor::kFieldPrivate)
VANTOR_FIELD(cellWidth, vantor::kFieldPrivate)
VANTOR_FIELD(cellHeight, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Grid_ctor)
VANTOR_METHOD("Fill", &Grid_Fill)
VANTOR_METHOD("Clear", &Grid_Clear)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AchievementsScreen, "", "AchievementsScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(tabPanel, vantor::kFieldPublic)
VANTOR_FIELD(header, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_FIELD(currentGrid, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Screen_ctor)
VANTOR_METHOD("Start", &Screen_Start)
VANTOR_METHOD("OnTabSelected", &Screen_OnTabSelected)
VANTOR_METHOD("GoHome", &Screen_GoHome)
VANTOR_CLASS_END()
} // namespace game
