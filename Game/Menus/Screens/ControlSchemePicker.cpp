/*
 * Shows one preview per control scheme in a scrolling list and makes the centred one the current
 * scheme; a second, small screen here just turns widget events into scene changes. The picker's
 * Start copies the scheme from GameGlobals into a static and starts BuildItems by name, which then
 * creates the previews, centres the chosen one and adds the select button. Each centring writes
 * the scheme back to GameGlobals at once, so the select button has nothing to store and just runs
 * onSelect. A tap travels from the item to the picker, which drops it while the list is moving and
 * otherwise runs onItemTap.
 */
#include "Game/Menus/Screens/ControlSchemePicker.h"

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Static, so it is shared by all pickers and outlives the scene. The number serves both as the
// scheme and as the position of its preview in the grid.
int32_t ControlSchemePicker::selectedScheme;

namespace
{
void Picker_OnItemTapped(ControlSchemePicker* self, const Method*)
{
    Ref<ControlSchemePicker>(self)->OnItemTapped();
}
void Picker_OnSelect(ControlSchemePicker* self, const Method*)
{
    Ref<ControlSchemePicker>(self)->OnSelect();
}
void Picker_OnItemCentred(ControlSchemePicker* self, ke::GameObject* centred, const Method*)
{
    Ref<ControlSchemePicker>(self)->OnItemCentred(centred);
}
void SceneLink_GoToRoot(SceneLinkScreen* self, const Method*)
{
    Ref<SceneLinkScreen>(self)->GoToRoot();
}
void SceneLink_GoToScene7(SceneLinkScreen* self, const Method*)
{
    Ref<SceneLinkScreen>(self)->GoToScene7();
}

// Called right after a transform gets a new parent, so that whatever local scale the move left is
// replaced by 1.
void SetUnitScale(ke::Transform* transform)
{
    Ref<ke::Transform>(transform)->set_localScale(ke::Vector3{1.0f, 1.0f, 1.0f});
}
} // namespace

void ControlSchemePicker::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Made here so that the list exists before Start adds to it and BuildItems reads it.
    previewPaths = PathList::New();
}

void ControlSchemePicker::Start()
{
    Ref<ControlSchemePicker> self(this);
    // A path's position in this table becomes the item's index and then the scheme number: the
    // path at position 1 selects scheme 1. Reordering the table changes which scheme a preview
    // stands for.
    for (const char* path : texts::kSchemePreviewPrefabs)
        previewPaths->Add(vantor::StringNew(path));
    GameGlobals::EnsureInitialized();
    // Taken from the saved setting before the coroutine starts, since BuildItems uses it to choose
    // the preview to centre.
    selectedScheme = GameGlobals::ControlScheme;
    // The number of dots comes from the constant, not from the previews that load, so the two must
    // be kept in step.
    if (ke::Object::Exists(dotIndicator.Get()))
        dotIndicator->Build(kSchemeCount);
    // Looked up by name: the text must match the entry in the class table at the end.
    StartCoroutine(vantor::StringNew("BuildItems"));
}

// Puts the button next to the list, not in it. If the prefab or its instance cannot be had, it
// returns quietly and the list still works, as centring alone sets the scheme.
void ControlSchemePicker::AddSelectButton()
{
    Ref<ControlSchemePicker> self(this);
    Ref<ke::GameObject> prefab(screenparts::LoadPrefab(texts::kSchemeSelectPrefab));
    if (prefab.Get() == nullptr)
        return;
    selectButton = screenparts::InstantiatePrefab(prefab.Get());
    if (selectButton.Get() == nullptr)
        return;
    Ref<PressReleaseButton> button(selectButton->GetComponentInSelfOrChildren<PressReleaseButton>());
    if (ke::Object::Exists(button.Get()))
    {
        button->SetLabel(screenparts::UpperLocalised(texts::kSchemeSelectKey));
        button->onRelease = vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Picker_OnSelect>());
    }
    Ref<ke::Transform> transform(selectButton->get_transform());
    Ref<ke::Transform> gridParent(
        ke::Object::Exists(grid.Get()) ? Ref<ke::Transform>(grid->GetTransform())->get_parent() : nullptr);
    // Two levels above the grid, so the button moves neither with the grid nor with the grid's
    // parent when the list scrolls. Without a grid or such an ancestor the holder is null.
    Ref<ke::Transform> holder(gridParent.Get() != nullptr ? gridParent->get_parent() : nullptr);
    // The parent comes first because the scale and position that follow are relative to it.
    transform->set_parent(holder.Get());
    SetUnitScale(transform.Get());
    transform->set_localPosition(ke::Vector3{0.0f, kSelectButtonY, 0.0f});
    // Above the list.
    Ref<vantor::ArrayOf<Ref<uikit::UIWidget>>> widgets(
        selectButton->GetComponentsInSelfOrChildren<uikit::UIWidget>(true));
    for (uint32_t i = 0; i < vantor::ArrayGetLength(widgets.Get()); ++i)
    {
        Ref<uikit::UIWidget> widget(widgets->Elements()[i]);
        // Raising every widget by the same amount, inactive ones included, keeps the button's own
        // layers in order.
        widget->SetDepth(widget->GetDepth() + kSelectButtonDepthRaise);
    }
}

// Takes effect without any confirmation: centring the item with index 2 sets the dot,
// selectedScheme and GameGlobals::ControlScheme to 2, and leaving the screen keeps it. A null
// object or one without a ControlSchemeItem changes nothing.
void ControlSchemePicker::OnItemCentred(ke::GameObject* centredArg)
{
    Ref<ControlSchemePicker> self(this);
    Ref<ke::GameObject> centred(centredArg);
    if (!ke::Object::Exists(centred.Get()))
        return;
    Ref<ControlSchemeItem> item(centred->GetComponent<ControlSchemeItem>());
    if (!ke::Object::Exists(item.Get()))
        return;
    selectedScheme = item->index;
    if (ke::Object::Exists(dotIndicator.Get()))
        dotIndicator->SetCurrent(selectedScheme);
    GameGlobals::EnsureInitialized();
    GameGlobals::ControlScheme = selectedScheme;
}

void ControlSchemePicker::OnItemTapped()
{
    Ref<ControlSchemePicker> self(this);
    if (ke::Object::Exists(scrollView.Get()))
    {
        // A finger lifted at the end of a swipe also lands on an item, so taps are ignored during
        // a drag or while sideways momentum is above the limit. The absolute value covers both
        // directions. With no scroll view, every tap passes.
        const ke::Vector3 momentum = scrollView->GetCurrentMomentum();
        if (std::fabs(momentum.x) > kTapMomentumLimit || scrollView->IsDragging())
            return;
    }
    screenparts::RunIfSet(onItemTap.Get());
}

void ControlSchemePicker::OnSelect()
{
    screenparts::RunIfSet(Ref<ControlSchemePicker>(this)->onSelect.Get());
}

void ControlSchemeItem::Start()
{
    Ref<ControlSchemeItem> self(this);
    trigger = GetComponentInSelfOrChildren<uikit::UIEventTrigger>();
    if (!ke::Object::Exists(trigger.Get()))
        return;
    // A new list replaces whatever the trigger held, so a click leads to this item's method and
    // nothing else. The method is found by name, so the text must match an entry in the item's
    // class table.
    Ref<uikit::EventDelegate::List> clicks(uikit::EventDelegate::List::New());
    clicks->Add(uikit::EventDelegate::EventDelegateFromMethod(
        this, vantor::StringNew(texts::kSchemeItemClickMethod)));
    trigger->onClick = clicks;
}

// The action is filled by BuildItems with the picker's OnItemTapped; the item itself knows nothing
// of the picker.
void ControlSchemeItem::OnClick()
{
    screenparts::RunIfSet(Ref<ControlSchemeItem>(this)->onClick.Get());
}

void SceneLinkScreen::Start()
{
    Ref<SceneLinkScreen> self(this);
    // Made before the header and the widget actions are wired, because their handlers use the
    // navigator without a check.
    navigator = SceneNavigator::New();
    header = screenparts::HeaderWithOneSideButton(this, texts::kSceneLinkIcon,
                                                  screenparts::UpperLocalised(texts::kSceneLinkTitleKey),
                                                  texts::kSceneLinkBackSprite, "OnSideButton");
    BindActions();
}

// Without the widget the screen keeps just its header button. Running this again replaces both
// actions and does not stack them.
void SceneLinkScreen::BindActions()
{
    Ref<SceneLinkScreen> self(this);
    if (!ke::Object::Exists(actionWidget.Get()))
        return;
    actionWidget->onRelease =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&SceneLink_GoToScene7>());
    actionWidget->onPress =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&SceneLink_GoToRoot>());
}

void SceneLinkScreen::GoToRoot()
{
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::MainMenu);
}

void SceneLinkScreen::GoToScene7()
{
    Ref<SceneNavigator>(navigator)->GoToScene(static_cast<SceneId>(7));
}

void SceneLinkScreen::OnSideButton()
{
    Ref<SceneNavigator>(navigator)->GoToScene(SceneId::MainMenu);
}

namespace
{
void Picker_cctor(void*, const Method*)
{
    // Holds until the first picker's Start replaces it with the current setting.
    ControlSchemePicker::selectedScheme = 2;
}
void Picker_ctor(ControlSchemePicker* self, const Method*)
{
    Ref<ControlSchemePicker>(self)->Construct();
}
void Picker_Start(ControlSchemePicker* self, const Method*)
{
    Ref<ControlSchemePicker>(self)->Start();
}
void Picker_AddSelectButton(ControlSchemePicker* self, const Method*)
{
    Ref<ControlSchemePicker>(self)->AddSelectButton();
}
// One frame later: the previews, the selected one centred at once, then the select button.
vantor::ManagedCoroutine Picker_BuildItems(ControlSchemePicker* self, const Method*)
{
    // Kept in the coroutine's own frame, so the reference lasts across the yield.
    Ref<ControlSchemePicker> picker(self);
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    Ref<uikit::UICenterScrollViewOnChild> centre(picker->centerOnChild);
    // Wired before the CenterOn call below, so that the first centring can be reported like any
    // later one.
    if (ke::Object::Exists(centre.Get()))
        centre->onCenter = vantor::DelegateNew<uikit::UICenterScrollViewOnChild::OnCenterCallback>(
            picker.Get(), vantor::MethodOf<&Picker_OnItemCentred>());
    Ref<uikit::UIGrid> grid(picker->grid);
    Ref<ControlSchemePicker::PathList> paths(picker->previewPaths);
    for (int32_t i = 0; i < paths->Count(); ++i)
    {
        Ref<ke::GameObject> prefab(screenparts::LoadPrefab(screenparts::Utf8(paths->At(i).Get()).c_str()));
        Ref<ke::GameObject> preview(prefab.Get() != nullptr ? screenparts::InstantiatePrefab(prefab.Get())
                                                            : nullptr);
        // A preview that fails to load is skipped but still uses up its number. If the second path
        // fails, the others get 0, 2 and so on, so each remaining preview still selects its own
        // scheme.
        if (preview.Get() == nullptr)
            continue;
        Ref<ke::Transform> transform(preview->get_transform());
        if (ke::Object::Exists(grid.Get()))
            grid->AddChild(transform.Get());
        SetUnitScale(transform.Get());
        Ref<ControlSchemeItem> item(preview->GetComponent<ControlSchemeItem>());
        // A preview without the component stays in the grid as a picture: it answers no tap, and
        // centring it leaves the scheme alone.
        if (!ke::Object::Exists(item.Get()))
            continue;
        item->index = i;
        item->onClick =
            vantor::DelegateNew<vantor::Action>(picker.Get(), vantor::MethodOf<&Picker_OnItemTapped>());
    }
    if (ke::Object::Exists(grid.Get()) && ke::Object::Exists(centre.Get()))
    {
        // The kit lays a grid out in its next update; the centring needs the cells now.
        grid->Reposition();
        Ref<ke::Transform> selected(grid->GetChild(ControlSchemePicker::selectedScheme));
        // Null when the grid has no child at that position; the list then stays where the layout
        // put it.
        if (selected.Get() != nullptr)
        {
            // The snap strength is set for this one call and replaced straight after, so the list
            // opens on the current scheme while the player's later swipes use the glide strength.
            centre->springStrength = ControlSchemePicker::kSnapSpring;
            centre->CenterOn(selected.Get());
            centre->springStrength = ControlSchemePicker::kGlideSpring;
        }
    }
    // Outside the checks above, so the button is added even when no preview loaded or nothing
    // could be centred.
    picker->AddSelectButton();
}
void Item_ctor(ControlSchemeItem* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ControlSchemeItem>(self).Get());
}
void Item_Start(ControlSchemeItem* self, const Method*)
{
    Ref<ControlSchemeItem>(self)->Start();
}
void Item_OnClick(ControlSchemeItem* self, const Method*)
{
    Ref<ControlSchemeItem>(self)->OnClick();
}
void SceneLink_ctor(SceneLinkScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SceneLinkScreen>(self).Get());
}
void SceneLink_Start(SceneLinkScreen* self, const Method*)
{
    Ref<SceneLinkScreen>(self)->Start();
}
void SceneLink_BindActions(SceneLinkScreen* self, const Method*)
{
    Ref<SceneLinkScreen>(self)->BindActions();
}
// Receives the clicked object as its argument and drops it, since the target scene does not depend
// on it.
void SceneLink_OnSideButton(SceneLinkScreen* self, ke::GameObject*, const Method*)
{
    Ref<SceneLinkScreen>(self)->OnSideButton();
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// BuildItems exists just as a function entered here, not as a member, so this entry is the sole
// way Start can reach it. The ".cctor" entry gives selectedScheme its first value.
VANTOR_CLASS_BEGIN(ControlSchemePicker, "", "ControlSchemePicker", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(onSelect, kFieldPublic)
VANTOR_FIELD(onItemTap, kFieldPublic)
VANTOR_FIELD(scrollView, kFieldPublic)
VANTOR_FIELD(grid, kFieldPublic)
VANTOR_FIELD(centerOnChild, kFieldPublic)
VANTOR_FIELD(dotIndicator, kFieldPublic)
VANTOR_FIELD(selectButton, kFieldPublic)
VANTOR_FIELD(previewPaths, kFieldPublic)
VANTOR_STATIC_FIELD(selectedScheme, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &Picker_cctor)
VANTOR_METHOD(".ctor", &Picker_ctor)
VANTOR_METHOD("Start", &Picker_Start)
VANTOR_METHOD("BuildItems", &Picker_BuildItems)
VANTOR_METHOD("AddSelectButton", &Picker_AddSelectButton)
VANTOR_METHOD("OnItemCentred", &Picker_OnItemCentred)
VANTOR_METHOD("OnItemTapped", &Picker_OnItemTapped)
VANTOR_METHOD("OnSelect", &Picker_OnSelect)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ControlSchemeItem, "", "ControlSchemeItem", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(onClick, kFieldPublic)
VANTOR_FIELD(index, kFieldPublic)
VANTOR_FIELD(trigger, kFieldPublic)
VANTOR_METHOD(".ctor", &Item_ctor)
VANTOR_METHOD("Start", &Item_Start)
VANTOR_METHOD("OnClick", &Item_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SceneLinkScreen, "", "SceneLinkScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(actionWidget, kFieldPublic)
VANTOR_FIELD(navigator, kFieldPublic)
VANTOR_FIELD(header, kFieldPublic)
VANTOR_METHOD(".ctor", &SceneLink_ctor)
VANTOR_METHOD("Start", &SceneLink_Start)
VANTOR_METHOD("BindActions", &SceneLink_BindActions)
VANTOR_METHOD("GoToRoot", &SceneLink_GoToRoot)
VANTOR_METHOD("GoToScene7", &SceneLink_GoToScene7)
VANTOR_METHOD("OnSideButton", &SceneLink_OnSideButton)
VANTOR_CLASS_END()
} // namespace game
