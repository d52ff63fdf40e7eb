#include "Game/Menus/Widgets/TabbedListPanel.h"

#include <cmath>

#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

float TabButton::GetAlpha()
{
    return highlight->GetAlpha();
}

void TabButton::SetAlpha(float alpha)
{
    highlight->SetAlpha(alpha);
}

void TabButton::SetIconAtlas(uikit::UIAtlas* atlas)
{
    icon->SetAtlas(atlas);
}

void TabButton::SetIconName(ManagedString* name)
{
    icon->SetSpriteName(name);
}

ManagedString* TabButton::GetIconName()
{
    return icon->GetSpriteName();
}

void TabButton::SetWidth(int32_t width)
{
    background->SetWidth(width);
}

void TabButton::OnClick()
{
    Ref<TabCallback> held(onClick.Get());
    if (held.Get() != nullptr)
        TabCallback::InvokeOn(held.Get(), this);
}

namespace
{
void TabbedListPanel_SelectTab(TabbedListPanel* self, TabButton* tab, const Method*)
{
    Ref<TabbedListPanel>(self)->SelectTab(tab);
}

bool AtlasHolds(uikit::UIAtlas* atlas, ManagedString* name)
{
    Ref<vantor::List<Ref<ManagedString>>> names(Ref<uikit::UIAtlas>(atlas)->GetSpriteList());
    for (int32_t i = 0; i < names->Count(); ++i)
        if (vantor::StringEquals(names->At(i).Get(), name))
            return true;
    return false;
}
} // namespace

void TabbedListPanel::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    iconAtlases = AtlasList::New();
    dragOnListGrid = true;
    tabs = TabList::New();
    itemHeight = 80.0f;
}

void TabbedListPanel::Start()
{
    listGrid->cellHeight = itemHeight;
    Ref<uikit::AnchorPoint> bottom(listRect->bottomAnchor.Get());
    if (bottom.Get() != nullptr)
    {
        bottom->relative = 0.0f;
        bottom->absolute = kListBottomInset;
    }
}

void TabbedListPanel::SetTabBarWidth(int32_t width)
{
    tabBar->SetWidth(width);
}

int32_t TabbedListPanel::GetTabBarWidth()
{
    return tabBar->GetWidth();
}

int32_t TabbedListPanel::TabWidth(int32_t barWidth, int32_t count)
{
    const float width = static_cast<float>(barWidth - kTabGap * (count - 1)) / static_cast<float>(count);
    return ke::Mathf::RoundHalfEvenToInt(width);
}

void TabbedListPanel::CreateTabs(NameList* names)
{
    Ref<NameList> held(names);
    const int32_t count = held.Get() != nullptr ? held->Count() : 0;
    if (count == 0)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kTabsWithoutNamesLog));
        return;
    }
    const int32_t barWidth = GetTabBarWidth();
    const int32_t tabWidth = TabWidth(barWidth, count);
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kTabPrefabPath)));
    Ref<TabCallback> select(TabCallback::New(this, vantor::MethodOf<&TabbedListPanel_SelectTab>()));
    const int32_t first = tabs->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::GameObject> made;
        if (ke::Object::Exists(prefab.Get()) && vantor::As<ke::GameObject>(prefab.Get()) != nullptr)
            made = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab.Get()));
        Ref<TabButton> tab(made.Get() != nullptr ? made->GetComponent<TabButton>() : nullptr);
        if (!ke::Object::Exists(tab.Get()))
        {
            ke::Debug::LogError(vantor::StringNew(texts::kTabPrefabMissingLog));
            if (made.Get() != nullptr)
                ke::Object::Destroy(made.Get());
            continue;
        }
        Ref<ke::Transform> transform(made->get_transform());
        tabGrid->AddChild(transform.Get());
        transform->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
        tabs->Add(tab);
        tab->SetIndex(tabs->Count() - 1);
        tab->SetWidth(tabWidth);
        Ref<vantor::StringBuilder> spriteName(vantor::StringBuilder::New());
        spriteName->AppendUtf8(texts::kTabIconPrefix)->Append(held->At(i).Get());
        Ref<ManagedString> iconName(spriteName->ToManagedString());
        for (int32_t a = 0; a < iconAtlases->Count(); ++a)
        {
            Ref<uikit::UIAtlas> atlas(iconAtlases->At(a).Get());
            if (!ke::Object::Exists(atlas.Get()) || !AtlasHolds(atlas.Get(), iconName.Get()))
                continue;
            tab->SetIconAtlas(atlas.Get());
            tab->SetIconName(iconName.Get());
        }
        tab->SetIconName(iconName.Get());
        tab->onClick = select;
        UpdateTabHighlights();
    }
    tabGrid->cellWidth = static_cast<float>(tabWidth + kTabGap);
    tabGrid->Reposition();
    Ref<ke::Transform> grid(tabGrid->GetTransform());
    grid->set_localPosition(ke::Vector3{-static_cast<float>(barWidth) / 2.0f, 0.0f, 0.0f});
    ke::Vector3 place = grid->get_localPosition();
    place.x += static_cast<float>(tabWidth) / 2.0f;
    grid->set_localPosition(place);
    if (tabs->Count() > first)
        SelectTab(tabs->At(first).Get());
}

void TabbedListPanel::SelectTab(TabButton* tab)
{
    Ref<TabButton> held(tab);
    if (held.Get() == nullptr)
        return;
    selectedIndex = held->GetIndex();
    UpdateTabHighlights();
    ClearList();
    listRect->SetAlpha(0.0f);
    Ref<TabCallback> callback(onTabSelected.Get());
    if (callback.Get() != nullptr)
        TabCallback::InvokeOn(callback.Get(), held.Get());
    ShowList(true);
}

void TabbedListPanel::SelectTabAt(int32_t index)
{
    if (index < 0 || index >= tabs->Count())
        return;
    SelectTab(tabs->At(index).Get());
}

void TabbedListPanel::AddListItem(ke::Transform* item)
{
    Ref<ke::Transform> held(item);
    held->set_parent(Ref<ke::Transform>(listGrid->GetTransform()).Get());
    held->set_position(ke::Vector3{0.0f, 0.0f, 0.0f});
    held->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
    scrollView->ResetPosition();
    listGrid->RequestReposition(true);
    if (dragOnListGrid)
        return;
    Ref<ke::BoxCollider> box(held->GetComponentInSelfOrChildren<ke::BoxCollider>());
    if (ke::Object::Exists(box.Get()))
        Ref<ke::GameObject>(box->GetGameObject())->AddComponent<uikit::UIDragScrollView>();
}

void TabbedListPanel::ClearList()
{
    Ref<ke::Transform> grid(listGrid->GetTransform());
    while (grid->get_childCount() > 0)
        uikit::NGUITools::Destroy(Ref<ke::Transform>(grid->GetChild(0))->GetGameObject());
}

void TabbedListPanel::ShowList(bool delayed)
{
    if (delayed)
        StartCoroutine(vantor::StringNew(texts::kShowListLaterRoutine));
    else
        ShowListNow();
}

void TabbedListPanel::ShowListNow()
{
    scrollView->ResetPosition();
    EnableListDrag();
    listRect->SetAlpha(1.0f);
}

void TabbedListPanel::EnableListDrag()
{
    if (!dragOnListGrid)
        return;
    Ref<ke::GameObject> grid(listGrid->GetGameObject());
    uikit::NGUITools::AddWidgetCollider(grid.Get());
    grid->AddComponent<uikit::UIDragScrollView>();
}

void TabbedListPanel::UpdateTabHighlights()
{
    for (int32_t i = 0; i < tabs->Count(); ++i)
        tabs->At(i)->SetAlpha(i == selectedIndex ? TabButton::kSelectedAlpha : TabButton::kUnselectedAlpha);
}

namespace
{
void TabButton_ctor(TabButton* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TabButton>(self).Get());
}
int32_t TabButton_GetIndex(TabButton* self, const Method*)
{
    return Ref<TabButton>(self)->GetIndex();
}
void TabButton_SetIndex(TabButton* self, int32_t value, const Method*)
{
    Ref<TabButton>(self)->SetIndex(value);
}
float TabButton_GetAlpha(TabButton* self, const Method*)
{
    return Ref<TabButton>(self)->GetAlpha();
}
void TabButton_SetAlpha(TabButton* self, float alpha, const Method*)
{
    Ref<TabButton>(self)->SetAlpha(alpha);
}
void TabButton_SetIconAtlas(TabButton* self, uikit::UIAtlas* atlas, const Method*)
{
    Ref<TabButton>(self)->SetIconAtlas(atlas);
}
void TabButton_SetIconName(TabButton* self, ManagedString* name, const Method*)
{
    Ref<TabButton>(self)->SetIconName(name);
}
ManagedString* TabButton_GetIconName(TabButton* self, const Method*)
{
    return Ref<TabButton>(self)->GetIconName();
}
void TabButton_SetWidth(TabButton* self, int32_t width, const Method*)
{
    Ref<TabButton>(self)->SetWidth(width);
}
void TabButton_OnClick(TabButton* self, const Method*)
{
    Ref<TabButton>(self)->OnClick();
}

void TabbedListPanel_ctor(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->Construct();
}
void TabbedListPanel_Start(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->Start();
}
void TabbedListPanel_SetTabBarWidth(TabbedListPanel* self, int32_t width, const Method*)
{
    Ref<TabbedListPanel>(self)->SetTabBarWidth(width);
}
int32_t TabbedListPanel_GetTabBarWidth(TabbedListPanel* self, const Method*)
{
    return Ref<TabbedListPanel>(self)->GetTabBarWidth();
}
void TabbedListPanel_CreateTabs(TabbedListPanel* self, TabbedListPanel::NameList* names, const Method*)
{
    Ref<TabbedListPanel>(self)->CreateTabs(names);
}
void TabbedListPanel_SelectTabAt(TabbedListPanel* self, int32_t index, const Method*)
{
    Ref<TabbedListPanel>(self)->SelectTabAt(index);
}
void TabbedListPanel_AddListItem(TabbedListPanel* self, ke::Transform* item, const Method*)
{
    Ref<TabbedListPanel>(self)->AddListItem(item);
}
void TabbedListPanel_ClearList(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->ClearList();
}
void TabbedListPanel_ShowList(TabbedListPanel* self, bool delayed, const Method*)
{
    Ref<TabbedListPanel>(self)->ShowList(delayed);
}
void TabbedListPanel_ShowListNow(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->ShowListNow();
}
vantor::ManagedCoroutine TabbedListPanel_ShowListLater(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel> panel(self);
    for (int32_t wait = 0; wait < TabbedListPanel::kRevealFrameWaits; ++wait)
        co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    panel->ShowListNow();
}
void TabbedListPanel_EnableListDrag(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->EnableListDrag();
}
void TabbedListPanel_UpdateTabHighlights(TabbedListPanel* self, const Method*)
{
    Ref<TabbedListPanel>(self)->UpdateTabHighlights();
}
uikit::UIScrollView* TabbedListPanel_GetScrollView(TabbedListPanel* self, const Method*)
{
    return Ref<TabbedListPanel>(self)->GetScrollView();
}
uikit::UIGrid* TabbedListPanel_GetListGrid(TabbedListPanel* self, const Method*)
{
    return Ref<TabbedListPanel>(self)->GetListGrid();
}
} // namespace

VANTOR_CLASS_BEGIN(TabButton, "", "TabButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(icon, vantor::kFieldPublic)
VANTOR_FIELD(background, vantor::kFieldPublic)
VANTOR_FIELD(highlight, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TabButton_ctor)
VANTOR_METHOD("GetIndex", &TabButton_GetIndex)
VANTOR_METHOD("SetIndex", &TabButton_SetIndex)
VANTOR_METHOD("GetAlpha", &TabButton_GetAlpha)
VANTOR_METHOD("SetAlpha", &TabButton_SetAlpha)
VANTOR_METHOD("SetIconAtlas", &TabButton_SetIconAtlas)
VANTOR_METHOD("SetIconName", &TabButton_SetIconName)
VANTOR_METHOD("GetIconName", &TabButton_GetIconName)
VANTOR_METHOD("SetWidth", &TabButton_SetWidth)
VANTOR_METHOD("OnClick", &TabButton_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TabbedListPanel, "", "TabbedListPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(iconAtlases, vantor::kFieldPublic)
VANTOR_FIELD(onTabSelected, vantor::kFieldPublic)
VANTOR_FIELD(dragOnListGrid, vantor::kFieldPublic)
VANTOR_FIELD(selectedIndex, vantor::kFieldPublic)
VANTOR_FIELD(tabs, vantor::kFieldPublic)
VANTOR_FIELD(itemHeight, vantor::kFieldPublic)
VANTOR_FIELD(tabGrid, vantor::kFieldPublic)
VANTOR_FIELD(listGrid, vantor::kFieldPublic)
VANTOR_FIELD(tabBar, vantor::kFieldPublic)
VANTOR_FIELD(scrollView, vantor::kFieldPublic)
VANTOR_FIELD(listRect, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TabbedListPanel_ctor)
VANTOR_METHOD("Start", &TabbedListPanel_Start)
VANTOR_METHOD("SetTabBarWidth", &TabbedListPanel_SetTabBarWidth)
VANTOR_METHOD("GetTabBarWidth", &TabbedListPanel_GetTabBarWidth)
VANTOR_METHOD("CreateTabs", &TabbedListPanel_CreateTabs)
VANTOR_METHOD("SelectTab", &TabbedListPanel_SelectTab)
VANTOR_METHOD("SelectTabAt", &TabbedListPanel_SelectTabAt)
VANTOR_METHOD("AddListItem", &TabbedListPanel_AddListItem)
VANTOR_METHOD("ClearList", &TabbedListPanel_ClearList)
VANTOR_METHOD("ShowList", &TabbedListPanel_ShowList)
VANTOR_METHOD("ShowListNow", &TabbedListPanel_ShowListNow)
VANTOR_METHOD("ShowListLater", &TabbedListPanel_ShowListLater)
VANTOR_METHOD("EnableListDrag", &TabbedListPanel_EnableListDrag)
VANTOR_METHOD("UpdateTabHighlights", &TabbedListPanel_UpdateTabHighlights)
VANTOR_METHOD("GetScrollView", &TabbedListPanel_GetScrollView)
VANTOR_METHOD("GetListGrid", &TabbedListPanel_GetListGrid)
VANTOR_CLASS_END()
} // namespace game
