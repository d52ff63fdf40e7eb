/*
 * Runs a menu panel whose tabs are the child objects of one parent and that fades in and out.
 * Start wires the tabs and tweens, and Refresh picks locks, one icon and one category from the
 * selected car. Show and Hide store a callback and play the tweens forwards or backwards; the end
 * of the alpha tween then decides by direction whether the panel was shown or hidden, and runs
 * that callback. Colliders are switched off when hiding starts and on when showing has ended, so
 * taps do not land on a panel in motion.
 */
#include "Game/Menus/Screens/TabMenuPanel.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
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
// A missing object or one without a collider is passed over, so callers need not check first.
void SetColliderOf(ke::GameObject* object, bool value)
{
    if (!ke::Object::Exists(object))
        return;
    if (Ref<ke::Collider> collider = object->GetComponent<ke::Collider>(); ke::Object::Exists(collider.Get()))
        collider->set_enabled(value);
}

// Gives the three tweens common timing. The second and third start later by the delay and keep
// their own end points, as only the alpha tween's range is set here.
void SetUpTweens(uikit::TweenAlpha* alpha, uikit::UITween* second, uikit::UITween* third, float seconds,
                 float delay)
{
    if (Ref<uikit::TweenAlpha> tween = alpha; ke::Object::Exists(tween.Get()))
    {
        tween->from = 0.0f;
        tween->to = 1.0f;
        tween->duration = seconds;
    }
    for (uikit::UITween* follower : {second, third})
        if (Ref<uikit::UITween> tween = follower; ke::Object::Exists(tween.Get()))
        {
            tween->delay = delay;
            tween->duration = seconds;
        }
    // Puts the panel at fully transparent at once, so that it does not flash up before the first
    // Show.
    if (Ref<uikit::TweenAlpha> tween = alpha; ke::Object::Exists(tween.Get()))
        tween->SetValue(0.0f);
}

// These two stand ahead of the other wrappers because Start names them in MethodOf, which needs
// them declared by then.
void TabMenuPanel_OnTabClicked(TabMenuPanel* self, TabMenuButton* button, const Method*)
{
    Ref<TabMenuPanel>(self)->OnTabClicked(button);
}
void TabMenuPanel_OnTransitionEnd(TabMenuPanel* self, const Method*)
{
    Ref<TabMenuPanel>(self)->OnTransitionEnd();
}
} // namespace

// ---- TabMenuButton

void TabMenuButton::Construct()
{
    // The base part is set up before the button's own fields.
    ke::ScriptBehaviour::Construct(this);
    category = 0;
    enabled = true;
}

void TabMenuButton::SetIcon(ManagedString* spriteName)
{
    if (ke::Object::Exists(icon.Get()))
        Ref<uikit::UISprite>(icon)->SetSpriteName(spriteName);
}

ManagedString* TabMenuButton::GetIconName()
{
    return ke::Object::Exists(icon.Get()) ? Ref<uikit::UISprite>(icon)->GetSpriteName() : nullptr;
}

// The flag is kept even when the button has no overlay, so IsEnabled stays right without a visible
// lock.
void TabMenuButton::SetEnabled(bool value)
{
    enabled = value;
    if (ke::Object::Exists(lockOverlay.Get()))
        Ref<ke::GameObject>(lockOverlay)->SetActive(!value);
}

// Reports the click even when the tab is disabled; OnTabClicked makes that distinction, as it has
// to show the locked message.
void TabMenuButton::OnClick()
{
    if (Ref<TabMenuButtonCallback> held = onClick; held.Get() != nullptr)
        TabMenuButtonCallback::InvokeOn(held.Get(), this);
}

// ---- TabMenuPanel

int32_t TabMenuPanel::TabCount()
{
    // Counts child objects, not buttons. A child without a TabMenuButton still takes up an index,
    // so callers of TabAt check what they get.
    if (!ke::Object::Exists(tabParent.Get()))
        return 0;
    return Ref<ke::Transform>(Ref<ke::GameObject>(tabParent)->get_transform())->get_childCount();
}

TabMenuButton* TabMenuPanel::TabAt(int32_t index)
{
    if (index < 0 || index >= TabCount())
        return nullptr;
    Ref<ke::Transform> child(
        Ref<ke::Transform>(Ref<ke::GameObject>(tabParent)->get_transform())->GetChild(index));
    return Ref<ke::GameObject>(child->GetGameObject())->GetComponent<TabMenuButton>();
}

void TabMenuPanel::Start()
{
    // Only the alpha tween reports its end; the other two may finish earlier or later without
    // effect on OnShown or OnHidden.
    if (ke::Object::Exists(alphaTween.Get()))
        Ref<uikit::TweenAlpha>(alphaTween)
            ->SetOnFinished(
                vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&TabMenuPanel_OnTransitionEnd>()));
    SetUpTweens(alphaTween.Get(), secondTween.Get(), thirdTween.Get(), kShowSeconds, kFollowDelay);
    // One callback serves all tabs, since each button passes itself along.
    Ref<TabMenuButtonCallback> clicked(
        TabMenuButtonCallback::New(this, vantor::MethodOf<&TabMenuPanel_OnTabClicked>()));
    for (int32_t i = 0; i < TabCount(); ++i)
        if (Ref<TabMenuButton> tab = TabAt(i); ke::Object::Exists(tab.Get()))
        {
            tab->onClick = clicked;
            // By default a tab's category is its child index. This must come before Refresh, which
            // may give tab 2 another category that this line would undo.
            tab->category = i;
        }
    Refresh();
}

// Safe to repeat: it starts from all tabs open and derives the locks again from the car selected
// now.
void TabMenuPanel::Refresh()
{
    Ref<ke::GameObject> panel(GetGameObject());
    if (!panel->get_activeInHierarchy())
        panel->SetActive(true);
    // Unlocks first, so that locks set for a previously selected car do not linger.
    for (int32_t i = 0; i < TabCount(); ++i)
        if (Ref<TabMenuButton> tab = TabAt(i); ke::Object::Exists(tab.Get()))
            tab->SetEnabled(true);
    Ref<GarageCar> car(PlayerAccount::GetSelectedCar());
    Ref<CarSpec> spec(car ? car->spec.Get() : nullptr);
    // Without a car or its spec the tabs stay open, and tab 2 keeps the icon and category it had.
    if (!spec)
        return;
    const int32_t typeNumber = static_cast<int32_t>(spec->aspiration);
    const bool secondKind = typeNumber == 2 || typeNumber == 3;
    // The numbers 2, 3 and 4 are child positions under tabParent, so reordering the children in
    // the scene moves these rules to other tabs.
    if (Ref<TabMenuButton> tab = TabAt(2); ke::Object::Exists(tab.Get()))
    {
        tab->SetIcon(vantor::StringNew(secondKind ? texts::kTabMenuIconA : texts::kTabMenuIconB));
        // Types 2 and 3 make this tab report category 8, the others its usual 2; the icon changes
        // with it.
        tab->category = secondKind ? 8 : 2;
        if (spec->maxLevelKind2 == 0)
            tab->SetEnabled(false);
    }
    // Two separate reasons lock this tab: no levels of this kind, or type 0 or 2. A car of type 3
    // with levels keeps it open, while type 2 locks it whatever the level count.
    if (Ref<TabMenuButton> tab = TabAt(3); ke::Object::Exists(tab.Get()))
        if (spec->maxLevelKind3 == 0 || typeNumber == 0 || typeNumber == 2)
            tab->SetEnabled(false);
    if (Ref<TabMenuButton> tab = TabAt(4); ke::Object::Exists(tab.Get()))
        if (spec->maxLevelKind4 == 0)
            tab->SetEnabled(false);
}

// Independent of the tabs' locks: a locked tab gets its collider back too, so that a tap on it can
// bring up the message.
void TabMenuPanel::SetCollidersEnabled(bool value)
{
    if (ke::Object::Exists(secondTween.Get()))
        SetColliderOf(Ref<uikit::UITween>(secondTween)->GetGameObject(), value);
    Ref<ManagedString> touchName(vantor::StringNew(texts::kTabMenuTouchChild));
    for (int32_t i = 0; i < TabCount(); ++i)
    {
        Ref<TabMenuButton> tab(TabAt(i));
        if (!ke::Object::Exists(tab.Get()))
            continue;
        // The collider belongs to a child found by name below the tab; a tab without such a child
        // is left alone.
        Ref<ke::Transform> touch(Ref<ke::Transform>(tab->GetTransform())->Find(touchName.Get()));
        if (touch)
            SetColliderOf(touch->GetGameObject(), value);
    }
}

// Passes on the category, not the position, so the third tab can report 8 instead of 2.
void TabMenuPanel::OnTabClicked(TabMenuButton* button)
{
    Ref<TabMenuButton> tab(button);
    if (!tab)
        return;
    if (!tab->IsEnabled())
    {
        PopupMessages::ShowTabLocked();
        return;
    }
    if (Ref<IndexCallback> chosen = onTabChosen; chosen.Get() != nullptr)
        IndexCallback::InvokeOn(chosen.Get(), tab->category);
}

// Refresh comes first because it also activates the panel's object, which Hide's end has switched
// off. The callback is stored before the alpha tween starts, so that this tween's end cannot run
// the one from an earlier call.
void TabMenuPanel::Show(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    Refresh();
    screenparts::PlayTweens({secondTween.Get(), thirdTween.Get()}, true);
    keptCallback = held;
    screenparts::PlayTweens({alphaTween.Get()}, true);
}

// Colliders go off before the fade begins, so no tab can be chosen on the way out. The object
// itself stays active until OnHidden.
void TabMenuPanel::Hide(vantor::Action* callback)
{
    Ref<vantor::Action> held(callback);
    SetCollidersEnabled(false);
    keptCallback = held;
    screenparts::PlayTweens({alphaTween.Get(), secondTween.Get(), thirdTween.Get()}, false);
}

// Blocks further taps and leaves the rest to the owner's callback; the hiding itself is not
// started here.
void TabMenuPanel::OnBack()
{
    SetCollidersEnabled(false);
    screenparts::RunIfSet(onBack.Get());
}

// Colliders come on before the callback runs. Should the callback call Hide straight away, its
// switching off is then the last word.
void TabMenuPanel::OnShown()
{
    SetCollidersEnabled(true);
    screenparts::RunIfSet(keptCallback.Get());
}

// Deactivates before the callback, so that a callback which shows the panel again is not undone by
// this line. The callback stays stored until the next Show or Hide replaces it.
void TabMenuPanel::OnHidden()
{
    Ref<ke::GameObject>(GetGameObject())->SetActive(false);
    screenparts::RunIfSet(keptCallback.Get());
}

// The tween's direction is the only record of which way the panel went. Without a live alpha tween
// the panel counts as shown.
void TabMenuPanel::OnTransitionEnd()
{
    Ref<uikit::TweenAlpha> tween(alphaTween);
    if (ke::Object::Exists(tween.Get()) && !tween->IsForward())
        OnHidden();
    else
        OnShown();
}

namespace
{
void TabMenuButton_ctor(TabMenuButton* self, const Method*)
{
    Ref<TabMenuButton>(self)->Construct();
}
void TabMenuButton_SetIcon(TabMenuButton* self, ManagedString* name, const Method*)
{
    Ref<TabMenuButton>(self)->SetIcon(name);
}
ManagedString* TabMenuButton_GetIconName(TabMenuButton* self, const Method*)
{
    return Ref<TabMenuButton>(self)->GetIconName();
}
void TabMenuButton_SetEnabled(TabMenuButton* self, bool value, const Method*)
{
    Ref<TabMenuButton>(self)->SetEnabled(value);
}
bool TabMenuButton_IsEnabled(TabMenuButton* self, const Method*)
{
    return Ref<TabMenuButton>(self)->IsEnabled();
}
void TabMenuButton_OnClick(TabMenuButton* self, const Method*)
{
    Ref<TabMenuButton>(self)->OnClick();
}

// Makes the runtime entry for a method without arguments. The name is pasted both into the
// function and into the call, so it has to be the method's exact name.
#define KAVRA_TAB_MENU_ENTRY(Name)                                                                           \
    void TabMenuPanel_##Name(TabMenuPanel* self, const Method*)                                              \
    {                                                                                                        \
        Ref<TabMenuPanel>(self)->Name();                                                                     \
    }
KAVRA_TAB_MENU_ENTRY(Start)
KAVRA_TAB_MENU_ENTRY(Refresh)
KAVRA_TAB_MENU_ENTRY(OnBack)
KAVRA_TAB_MENU_ENTRY(OnShown)
KAVRA_TAB_MENU_ENTRY(OnHidden)
#undef KAVRA_TAB_MENU_ENTRY
void TabMenuPanel_ctor(TabMenuPanel* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TabMenuPanel>(self).Get());
}
void TabMenuPanel_Show(TabMenuPanel* self, vantor::Action* callback, const Method*)
{
    Ref<TabMenuPanel>(self)->Show(callback);
}
void TabMenuPanel_Hide(TabMenuPanel* self, vantor::Action* callback, const Method*)
{
    Ref<TabMenuPanel>(self)->Hide(callback);
}
void TabMenuPanel_SetCollidersEnabled(TabMenuPanel* self, bool value, const Method*)
{
    Ref<TabMenuPanel>(self)->SetCollidersEnabled(value);
}
} // namespace

// Lists fields and methods for the runtime under their names. The two handlers wired in Start are
// found through their function addresses, not through these strings, but a new method still needs
// its wrapper and its entry here to be callable by name.
VANTOR_CLASS_BEGIN(TabMenuButton, "", "TabMenuButton", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(category, vantor::kFieldPublic)
VANTOR_FIELD(icon, vantor::kFieldPublic)
VANTOR_FIELD(lockOverlay, vantor::kFieldPublic)
VANTOR_FIELD(enabled, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TabMenuButton_ctor)
VANTOR_METHOD("SetIcon", &TabMenuButton_SetIcon)
VANTOR_METHOD("GetIconName", &TabMenuButton_GetIconName)
VANTOR_METHOD("SetEnabled", &TabMenuButton_SetEnabled)
VANTOR_METHOD("IsEnabled", &TabMenuButton_IsEnabled)
VANTOR_METHOD("OnClick", &TabMenuButton_OnClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TabMenuPanel, "", "TabMenuPanel", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onBack, vantor::kFieldPublic)
VANTOR_FIELD(onTabChosen, vantor::kFieldPublic)
VANTOR_FIELD(alphaTween, vantor::kFieldPublic)
VANTOR_FIELD(tabParent, vantor::kFieldPublic)
VANTOR_FIELD(secondTween, vantor::kFieldPublic)
VANTOR_FIELD(thirdTween, vantor::kFieldPublic)
VANTOR_FIELD(keptCallback, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TabMenuPanel_ctor)
VANTOR_METHOD("Start", &TabMenuPanel_Start)
VANTOR_METHOD("Refresh", &TabMenuPanel_Refresh)
VANTOR_METHOD("Show", &TabMenuPanel_Show)
VANTOR_METHOD("Hide", &TabMenuPanel_Hide)
VANTOR_METHOD("SetCollidersEnabled", &TabMenuPanel_SetCollidersEnabled)
VANTOR_METHOD("OnTabClicked", &TabMenuPanel_OnTabClicked)
VANTOR_METHOD("OnBack", &TabMenuPanel_OnBack)
VANTOR_METHOD("OnShown", &TabMenuPanel_OnShown)
VANTOR_METHOD("OnHidden", &TabMenuPanel_OnHidden)
VANTOR_METHOD("OnTransitionEnd", &TabMenuPanel_OnTransitionEnd)
VANTOR_CLASS_END()
} // namespace game
