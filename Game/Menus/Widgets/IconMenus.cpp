/*
 * Runs two tweened icon menus. RadialIconMenu prepares its centre and its fades in Start and then
 * flips between open and closed on each Toggle. ExpandingIconBar first collects names and actions,
 * turns them into sprites under its own transform in Start or Build, and then moves and scales the
 * children of that transform in Expand and Collapse. Names and actions are paired by index, so
 * both lists must be filled before the icons are built.
 */
#include "Game/Menus/Widgets/IconMenus.h"

#include <cmath>
#include <string>

#include "Game/App/Tween/Easing.h"
#include "Game/App/Tween/Tween.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// An unset component, or one without a widget, is skipped, so callers can hand over optional scene
// references without a check.
void SetWidgetAlpha(ke::Component* component, float alpha)
{
    if (!ke::Object::Exists(component))
        return;
    Ref<uikit::UIWidget> widget(component->GetComponent<uikit::UIWidget>());
    if (ke::Object::Exists(widget.Get()))
        widget->SetAlpha(alpha);
}

// Prepares a fade that climbs from 0 to the given alpha when played forward and returns to 0 when
// played backward. The result is null when the component or its tween is missing, which PlayFade
// accepts.
uikit::TweenAlpha* ConfigureFade(ke::Component* component, float to)
{
    if (!ke::Object::Exists(component))
        return nullptr;
    Ref<uikit::TweenAlpha> tween(component->GetComponent<uikit::TweenAlpha>());
    if (!ke::Object::Exists(tween.Get()))
        return nullptr;
    tween->from = 0.0f;
    tween->to = to;
    // The fade follows scaled time, so it stands still while the time scale is 0.
    tween->ignoreTimeScale = false;
    // The same length as the centre's scale tween, which Toggle starts in the same call without
    // delay.
    tween->duration = RadialIconMenu::kSeconds;
    return tween.Get();
}

void PlayFade(uikit::TweenAlpha* tween, bool forward)
{
    if (ke::Object::Exists(tween))
        Ref<uikit::TweenAlpha>(tween)->Play(forward);
}
} // namespace

// ---- RadialIconMenu

void RadialIconMenu::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The menu begins closed, so the first Toggle opens it.
    collapsed = true;
    collapsedScale = Vector3{0.28f, 0.28f, 0.28f};
    // The distance is in the local units of each item's parent, because Toggle moves the items
    // with local targets.
    radius = 160.0f;
}

void RadialIconMenu::Start()
{
    Ref<RadialIconMenu> self(this);
    TweenManager::GetInstance();
    SetWidgetAlpha(centre.Get(), 0.0f);
    // The centre takes its closed size at once, without a tween, so that what is shown agrees with
    // the collapsed flag.
    if (ke::Object::Exists(centre.Get()))
        Ref<ke::Transform>(Ref<ke::Component>(centre)->GetTransform())->set_localScale(collapsedScale);
    SetWidgetAlpha(fadeInOnOpen.Get(), 0.0f);
    centreTween = ConfigureFade(centre.Get(), 0.6f);
    fadeOutOnOpenTween = ConfigureFade(fadeOutOnOpen.Get(), 1.0f);
    fadeInOnOpenTween = ConfigureFade(fadeInOnOpen.Get(), 1.0f);
}

void RadialIconMenu::Toggle()
{
    Ref<RadialIconMenu> self(this);
    // The direction is taken before the flag flips, because each choice below depends on where
    // this toggle is heading.
    const bool opening = collapsed;
    collapsed = !collapsed;
    if (ke::Object::Exists(centre.Get()))
    {
        Ref<ke::Transform> middle(Ref<ke::Component>(centre)->GetTransform());
        const Vector3 scale = opening ? Vector3::One() : collapsedScale;
        // Opening uses the ease that starts fast and settles slowly, closing the one that starts
        // slowly and speeds up. The items below follow the same pairing.
        TweenManager::ScaleTo(middle.Get(),
                              opening ? EaseOf<&Easing::QuartOut>() : EaseOf<&Easing::QuartIn>(), false,
                              kSeconds, scale.x, scale.y, scale.z, 0.0f);
    }
    // The two fades run against each other: on opening, fadeInOnOpen plays forward from 0 to 1
    // while fadeOutOnOpen plays backward from 1 to 0.
    PlayFade(fadeInOnOpenTween.Get(), opening);
    PlayFade(fadeOutOnOpenTween.Get(), !opening);
    Ref<vantor::ArrayOf<Ref<ke::Component>>> icons(items);
    const int32_t count = icons.Get() ? static_cast<int32_t>(icons->Length()) : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Component> item((*icons)[i]);
        // A missing item still uses up its index, so the others keep their angle and their delay.
        if (!ke::Object::Exists(item.Get()))
            continue;
        Ref<ke::Transform> moved(item->GetTransform());
        if (opening)
        {
            // Item 1 gets 1 / 6 * 360 + 80 = 140 degrees, which at radius 160 is about (-123,
            // 103), and it starts 0.1 s after item 0. Six items close the circle; a seventh would
            // reach 440 degrees, the same place as item 0.
            const float degrees = static_cast<float>(i) / 6.0f * 360.0f + 80.0f;
            const float radians = degrees * 3.14159265f / 180.0f;
            TweenManager::MoveLocalTo(moved.Get(), EaseOf<&Easing::QuartOut>(), false, kSeconds,
                                      std::cos(radians) * radius, std::sin(radians) * radius, 0.0f,
                                      static_cast<float>(i) * 0.1f);
        }
        else
        {
            // On closing, the items all return to their local origin together after one fixed
            // delay of 0.1 s, not one after another.
            TweenManager::MoveLocalTo(moved.Get(), EaseOf<&Easing::QuartIn>(), false, kSeconds, 0.0f, 0.0f,
                                      0.0f, 0.1f);
        }
    }
}

// ---- ExpandingIconBar

void ExpandingIconBar::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    iconSize = 100;
    moveTweenId = -1; // no tween yet: the first cancel finds none
    scaleTweenId = -1;
    // The lists are made here so that names and actions can be added before Start runs.
    itemActions = ActionList::New();
    iconNames = NameList::New();
    iconPositions = PositionList::New();
}

bool ExpandingIconBar::HasParts()
{
    // The grid is looked up on the bar's own object and replaces whatever the field held. The
    // anchor is not looked up and must have been set already.
    grid = GetComponent<uikit::UIGrid>();
    if (ke::Object::Exists(grid.Get()) && ke::Object::Exists(anchor.Get()))
        return true;
    ke::Debug::LogError(
        vantor::StringNew("ExpandingIconBar: the bar needs its grid and anchor; no icons built"));
    return false;
}

// Copies the collected names into the array form that Build takes. A name added after this point
// gets no icon until Build is called with it.
void ExpandingIconBar::Start()
{
    Ref<NameList> names(iconNames);
    const int32_t count = names.Get() ? names->Count() : 0;
    Ref<NameArray> array(NameArray::New(count));
    for (int32_t i = 0; i < count; ++i)
        (*array)[i] = names->At(i);
    Build(array.Get());
}

// Can also be called directly; a null array builds nothing. Each call adds its icons to those
// already there and counts from 0 again, so the icons of a second call are paired with the first
// actions once more.
void ExpandingIconBar::Build(NameArray* names)
{
    Ref<ExpandingIconBar> self(this);
    Ref<NameArray> held(names);
    TweenManager::GetInstance();
    if (!HasParts())
        return;
    Ref<uikit::UIGrid>(grid)->maxPerLine = 6;
    const int32_t count = held.Get() ? static_cast<int32_t>(held->Length()) : 0;
    for (int32_t i = 0; i < count; ++i)
        BuildIcon(i, (*held)[i].Get());
}

void ExpandingIconBar::BuildIcon(int32_t index, ManagedString* name)
{
    Ref<ManagedString> heldName(name);
    Ref<ke::GameObject> bar(GetGameObject());
    // The icon becomes a child of the bar itself, which is how Expand and Collapse find it later:
    // they walk the children and keep no list of icons.
    Ref<ke::GameObject> icon(uikit::NGUITools::AddChild(bar.Get()));
    Ref<uikit::UISprite> sprite(icon->AddComponent<uikit::UISprite>());
    if (ke::Object::Exists(atlas.Get()))
        sprite->SetAtlas(atlas.Get());
    sprite->SetWidth(iconSize);
    sprite->SetHeight(iconSize);
    Ref<vantor::StringBuilder> spriteName = vantor::StringBuilder::New();
    spriteName->AppendUtf8(texts::kMenuSpritePrefix)->Append(heldName.Get());
    sprite->SetSpriteName(spriteName->ToManagedString());
    sprite->SetWidth(75);
    sprite->SetHeight(75);
    Ref<ke::Transform> transform(icon->get_transform());
    transform->set_localScale(Vector3::One());
    // The object carries the bare name, while the sprite was chosen by the same name with the menu
    // prefix in front.
    icon->set_name(heldName.Get());

    Ref<uikit::UIEventTrigger> trigger(icon->AddComponent<uikit::UIEventTrigger>());
    Ref<ActionList> actions(itemActions);
    // The action is bound while the icon is built, so replacing or extending itemActions later
    // does not change this icon. An icon without an action is still drawn and laid out.
    if (actions.Get() != nullptr && index < actions->Count())
    {
        Ref<uikit::EventDelegate> release(
            uikit::EventDelegate::New(this, vantor::StringNew(texts::kInvokeActionMethod)));
        // The delegate is asked for room for one parameter, and that one holds the action which
        // the named method receives on release.
        Ref<vantor::ArrayOf<Ref<uikit::EventDelegate::Parameter>>> parameters(release->GetParameters(1));
        (*parameters)[0] = uikit::EventDelegate::Parameter::New(actions->At(index).Get());
        // The trigger's list may still be null here, so it is made before the delegate is added.
        if (trigger->onRelease.Get() == nullptr)
            trigger->onRelease = uikit::EventDelegate::List::New();
        uikit::EventDelegate::Add(trigger->onRelease.Get(), release.Get());
    }
    else
    {
        ke::Debug::LogError(vantor::StringNew(
            ("ExpandingIconBar: no action for icon " + std::to_string(index) + "; the icon is inert")
                .c_str()));
    }
    // The collider and the grid entry are made while the icon has its full scale; the zero width
    // is set only after both.
    uikit::NGUITools::AddWidgetCollider(icon.Get());
    Ref<uikit::UIGrid>(grid)->AddChild(transform.Get());
    Ref<PositionList>(iconPositions)->Add(transform->get_position());
    // Zero width at full height is the hidden state. Collapse ends in the same scale.
    transform->set_localScale(Vector3{0.0f, 1.0f, 1.0f});
    // Puts the whole bar, and with it the icons, on the anchor. Build has checked through HasParts
    // that the anchor exists; doing this again for each icon gives the same place.
    Ref<ke::Transform>(GetTransform())->set_position(Ref<ke::Transform>(anchor)->get_position());
}

void ExpandingIconBar::AddIconName(ManagedString* name)
{
    Ref<NameList>(iconNames)->Add(name);
}

void ExpandingIconBar::AddItemAction(GameObjectCallback* action)
{
    Ref<ActionList>(itemActions)->Add(action);
}

// The callback is run with a null object, so an action given to the bar cannot learn from its
// argument which icon was released. A null action does nothing.
void ExpandingIconBar::InvokeAction(GameObjectCallback* action)
{
    if (action != nullptr)
        Ref<GameObjectCallback>(action)->Invoke(nullptr);
}

void ExpandingIconBar::Toggle()
{
    if (expanded)
        Collapse();
    else
        Expand();
}

void ExpandingIconBar::Expand()
{
    Ref<ExpandingIconBar> self(this);
    expanded = true;
    TweenManager::Cancel(moveTweenId, true);
    TweenManager::Cancel(scaleTweenId, true);
    Ref<ke::Transform> own(GetTransform());
    // Without a grid the cell width is 0, and the children are all sent to local x 0.
    const float cell = ke::Object::Exists(grid.Get()) ? Ref<uikit::UIGrid>(grid)->cellWidth : 0.0f;
    for (int32_t c = 0; c < own->get_childCount(); ++c)
    {
        Ref<ke::Transform> child(own->GetChild(c));
        // The scale is set to full first because ScaleFrom below names only the starting scale (0,
        // 1, 1); the child grows from there to the size it has now.
        child->set_localScale(Vector3::One());
        const float delay = static_cast<float>(c) * 0.1f;
        // With a cell width of 100, child 0 goes to local x 200 and child 1 to 300, each starting
        // 0.1 s after the one before. The growth uses the same delay, so a child widens while it
        // travels.
        moveTweenId =
            Ref<Tween>(TweenManager::MoveLocalTo(child.Get(), EaseOf<&Easing::QuartOut>(), false, kSeconds,
                                                 static_cast<float>(c + 2) * cell, 0.0f, 0.0f, delay))
                ->GetId();
        scaleTweenId = Ref<Tween>(TweenManager::ScaleFrom(child.Get(), EaseOf<&Easing::QuartOut>(), false,
                                                          kSeconds, 0.0f, 1.0f, 1.0f, delay))
                           ->GetId();
    }
}

void ExpandingIconBar::Collapse()
{
    Ref<ExpandingIconBar> self(this);
    expanded = false;
    TweenManager::Cancel(moveTweenId, true);
    TweenManager::Cancel(scaleTweenId, true);
    Ref<ke::Transform> own(GetTransform());
    // The way home is a world position, so MoveTo is used below where Expand uses local targets.
    // Without an anchor the children gather on the bar itself.
    const Vector3 home =
        ke::Object::Exists(anchor.Get()) ? Ref<ke::Transform>(anchor)->get_position() : own->get_position();
    for (int32_t c = 0; c < own->get_childCount(); ++c)
    {
        Ref<ke::Transform> child(own->GetChild(c));
        // Child 3 starts to move after 0.15 s and to shrink after 0.24 s, so the later icons are
        // well on their way before they narrow.
        moveTweenId =
            Ref<Tween>(TweenManager::MoveTo(child.Get(), EaseOf<&Easing::QuartIn>(), false, kSeconds, home.x,
                                            home.y, home.z, static_cast<float>(c) * 0.05f))
                ->GetId();
        scaleTweenId =
            Ref<Tween>(TweenManager::ScaleTo(child.Get(), EaseOf<&Easing::QuartOut>(), false, kSeconds, 0.0f,
                                             1.0f, 1.0f, static_cast<float>(c) * 0.08f))
                ->GetId();
    }
}

namespace
{
// These entries have the runtime's call form, with the object first and the method record last,
// and pass straight on to the member functions.
void RadialIconMenu_ctor(RadialIconMenu* self, const Method*)
{
    Ref<RadialIconMenu>(self)->Construct();
}
void RadialIconMenu_Start(RadialIconMenu* self, const Method*)
{
    Ref<RadialIconMenu>(self)->Start();
}
void RadialIconMenu_Toggle(RadialIconMenu* self, const Method*)
{
    Ref<RadialIconMenu>(self)->Toggle();
}
void ExpandingIconBar_ctor(ExpandingIconBar* self, const Method*)
{
    Ref<ExpandingIconBar>(self)->Construct();
}
void ExpandingIconBar_Start(ExpandingIconBar* self, const Method*)
{
    Ref<ExpandingIconBar>(self)->Start();
}
void ExpandingIconBar_Build(ExpandingIconBar* self, ExpandingIconBar::NameArray* names, const Method*)
{
    Ref<ExpandingIconBar>(self)->Build(names);
}
void ExpandingIconBar_SetIconNames(ExpandingIconBar* self, ExpandingIconBar::NameList* names, const Method*)
{
    Ref<ExpandingIconBar>(self)->SetIconNames(names);
}
void ExpandingIconBar_SetItemActions(ExpandingIconBar* self, ExpandingIconBar::ActionList* actions,
                                     const Method*)
{
    Ref<ExpandingIconBar>(self)->SetItemActions(actions);
}
void ExpandingIconBar_AddIconName(ExpandingIconBar* self, ManagedString* name, const Method*)
{
    Ref<ExpandingIconBar>(self)->AddIconName(name);
}
void ExpandingIconBar_AddItemAction(ExpandingIconBar* self, GameObjectCallback* action, const Method*)
{
    Ref<ExpandingIconBar>(self)->AddItemAction(action);
}
// Registered as a static method, so the first argument carries no bar and is ignored.
void ExpandingIconBar_InvokeAction(void*, GameObjectCallback* action, const Method*)
{
    ExpandingIconBar::InvokeAction(action);
}
// The kit's delegates call instance methods: the icons' release reaches the static entry through this one.
void ExpandingIconBar_RunItemAction(ExpandingIconBar*, GameObjectCallback* action, const Method*)
{
    ExpandingIconBar::InvokeAction(action);
}
void ExpandingIconBar_Toggle(ExpandingIconBar* self, const Method*)
{
    Ref<ExpandingIconBar>(self)->Toggle();
}
void ExpandingIconBar_Expand(ExpandingIconBar* self, const Method*)
{
    Ref<ExpandingIconBar>(self)->Expand();
}
void ExpandingIconBar_Collapse(ExpandingIconBar* self, const Method*)
{
    Ref<ExpandingIconBar>(self)->Collapse();
}
} // namespace

// The names in these tables are what the runtime looks methods up by. RunItemAction is listed as
// an instance method beside the static InvokeAction, because the icon delegates are created with
// the bar as their target.
VANTOR_CLASS_BEGIN(RadialIconMenu, "", "RadialIconMenu", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(items, vantor::kFieldPublic)
VANTOR_FIELD(centre, vantor::kFieldPublic)
VANTOR_FIELD(fadeOutOnOpen, vantor::kFieldPublic)
VANTOR_FIELD(fadeInOnOpen, vantor::kFieldPublic)
VANTOR_FIELD(collapsed, vantor::kFieldPublic)
VANTOR_FIELD(collapsedScale, vantor::kFieldPublic)
VANTOR_FIELD(centreTween, vantor::kFieldPrivate)
VANTOR_FIELD(fadeOutOnOpenTween, vantor::kFieldPrivate)
VANTOR_FIELD(fadeInOnOpenTween, vantor::kFieldPrivate)
VANTOR_FIELD(radius, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RadialIconMenu_ctor)
VANTOR_METHOD("Start", &RadialIconMenu_Start)
VANTOR_METHOD("Toggle", &RadialIconMenu_Toggle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ExpandingIconBar, "", "ExpandingIconBar", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(anchor, vantor::kFieldPublic)
VANTOR_FIELD(expanded, vantor::kFieldPublic)
VANTOR_FIELD(atlas, vantor::kFieldPublic)
VANTOR_FIELD(grid, vantor::kFieldPublic)
VANTOR_FIELD(iconSize, vantor::kFieldPublic)
VANTOR_FIELD(itemActions, vantor::kFieldPublic)
VANTOR_FIELD(iconNames, vantor::kFieldPublic)
VANTOR_FIELD(iconPositions, vantor::kFieldPrivate)
VANTOR_FIELD(moveTweenId, vantor::kFieldPrivate)
VANTOR_FIELD(scaleTweenId, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ExpandingIconBar_ctor)
VANTOR_METHOD("Start", &ExpandingIconBar_Start)
VANTOR_METHOD("Build", &ExpandingIconBar_Build)
VANTOR_METHOD("SetIconNames", &ExpandingIconBar_SetIconNames)
VANTOR_METHOD("SetItemActions", &ExpandingIconBar_SetItemActions)
VANTOR_METHOD("AddIconName", &ExpandingIconBar_AddIconName)
VANTOR_METHOD("AddItemAction", &ExpandingIconBar_AddItemAction)
VANTOR_STATIC_METHOD("InvokeAction", &ExpandingIconBar_InvokeAction)
VANTOR_METHOD("RunItemAction", &ExpandingIconBar_RunItemAction)
VANTOR_METHOD("Toggle", &ExpandingIconBar_Toggle)
VANTOR_METHOD("Expand", &ExpandingIconBar_Expand)
VANTOR_METHOD("Collapse", &ExpandingIconBar_Collapse)
VANTOR_CLASS_END()
} // namespace game
