/*
 * Turns clicks and presses into calls on the delegates stored in onClick, onPress and onRelease;
 * an event whose delegate is null does nothing. HudTouchButton is driven by name through its class
 * table, while NguiClickRelay hooks itself into the kit button's click list in Start. ClickHelper
 * has two exclusive sources chosen by useRaycast: the engine's mouse messages, or a mouse ray
 * polled in Update. The free functions near the end are the entry points registered in the class
 * tables; they wrap self in a Ref and forward to the member functions.
 */
#include "Game/Vehicle/Input/HudButtons.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiKitMessages.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

void HudTouchButton::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Opaque white is the starting tint; Start later replaces its alpha and leaves red, green and
    // blue as they are.
    color = ke::Color32{255, 255, 255, 255};
}

void HudTouchButton::Start()
{
    // The lookup overwrites whatever the sprite field held, so the sprite has to sit on the same
    // object as the button.
    sprite = GetComponent<uikit::UISprite>();
    sprite->SetAlpha(0.0f);
    // The shade is read once, here. A later change of the global does not reach a button that has
    // already started.
    color.a = GameGlobals::TouchButtonShade;
    DriveButton::SetSpriteColour(sprite.Get(), color);
}

void HudTouchButton::HandleClick()
{
    if (onClick.Get() != nullptr)
        vantor::DelegateInvoke<void>(onClick.Get());
}

void HudTouchButton::SetVisible(bool value)
{
    // The flag is stored separately from the object's active state, so switching the object on or
    // off directly leaves IsVisible reporting the old value.
    visible = value;
    Ref<ke::GameObject>(GetGameObject())->SetActive(value);
}

int32_t HudTouchButton::GetWidth()
{
    // The four size methods work on boxCollider, which neither Construct nor Start fills; it must
    // be assigned on the component before they are called.
    return ColliderWidth(boxCollider.Get());
}

int32_t HudTouchButton::GetHeight()
{
    return ColliderHeight(boxCollider.Get());
}

void HudTouchButton::SetWidth(int32_t width)
{
    SetColliderWidth(boxCollider.Get(), width);
}

void HudTouchButton::SetHeight(int32_t height)
{
    SetColliderHeight(boxCollider.Get(), height);
}

void NguiClickRelay::Start()
{
    button = GetComponent<uikit::UIButton>();
    // A fresh list replaces the button's own, so handlers added before this Start are dropped and
    // the relay begins as the only listener.
    Ref<uikit::EventDelegate::List> list = uikit::EventDelegate::List::New();
    // The delegate finds its target by name. The same constant registers the method in the class
    // table below, which keeps the two spellings equal.
    list->Add(uikit::EventDelegate::EventDelegateFromMethod(this, vantor::StringNew(kHandleClickMethod)));
    button->onClick = list;
}

void NguiClickRelay::HandleClick()
{
    if (onClick.Get() != nullptr)
        vantor::DelegateInvoke<void>(onClick.Get());
}

ClickHelperCallback* ClickHelperCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<ClickHelperCallback>(target, method);
}

void ClickHelperCallback::Invoke(ClickHelper* helper)
{
    vantor::DelegateInvoke<void>(this, helper);
}

void ClickHelper::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Clicks are accepted from the start, and useRaycast is not touched here.
    clickEnabled = true;
}

void ClickHelper::HandleMouseDown()
{
    // Ray mode is excluded because Update reports the press itself then; without this test one
    // press could call onPress twice.
    if (clickEnabled && !useRaycast && onPress.Get() != nullptr)
        onPress->Invoke(this);
}

void ClickHelper::HandleMouseUp()
{
    if (clickEnabled && !useRaycast && onRelease.Get() != nullptr)
        onRelease->Invoke(this);
}

// Casts a ray from the kit's main camera through the mouse pointer, 100 units long, and accepts
// only a hit on this object's collider. If the cast reports another collider, the answer is false
// even when this one lies behind it on the same ray.
bool ClickHelper::MouseRayHitsOwnCollider()
{
    Ref<ke::Camera> camera(uikit::UICamera::GetMainCamera());
    const ke::Ray ray = camera->ScreenPointToRay(ke::Input::get_mousePosition());
    ke::RaycastHit hit{};
    if (!ke::Physics::Raycast(ray, hit, 100.0f, ke::Physics::kDefaultRaycastLayers))
        return false;
    return ke::Object::Equal(hit.GetCollider(), get_collider());
}

void ClickHelper::Update()
{
    if (!clickEnabled || !useRaycast)
        return;
    // The cheap button test comes first, so the ray is cast only in a frame where the button
    // changes. The delegate test comes last and guards the call.
    if (ke::Input::GetMouseButtonDown(0) && MouseRayHitsOwnCollider() && onPress.Get() != nullptr)
        onPress->Invoke(this);
    // The release needs its own hit: a press on the collider followed by a release elsewhere calls
    // onPress but not onRelease. Both tests run in one pass, so a press and release seen in the
    // same frame are reported in that order.
    if (ke::Input::GetMouseButtonUp(0) && MouseRayHitsOwnCollider() && onRelease.Get() != nullptr)
        onRelease->Invoke(this);
}

namespace
{
void HudTouchButton_ctor(HudTouchButton* self, const Method*)
{
    Ref<HudTouchButton>(self)->Construct();
}
void HudTouchButton_Start(HudTouchButton* self, const Method*)
{
    Ref<HudTouchButton>(self)->Start();
}
void HudTouchButton_HandleClick(HudTouchButton* self, const Method*)
{
    Ref<HudTouchButton>(self)->HandleClick();
}
bool HudTouchButton_IsVisible(HudTouchButton* self, const Method*)
{
    return Ref<HudTouchButton>(self)->IsVisible();
}
void HudTouchButton_SetVisible(HudTouchButton* self, bool value, const Method*)
{
    Ref<HudTouchButton>(self)->SetVisible(value);
}
int32_t HudTouchButton_GetWidth(HudTouchButton* self, const Method*)
{
    return Ref<HudTouchButton>(self)->GetWidth();
}
int32_t HudTouchButton_GetHeight(HudTouchButton* self, const Method*)
{
    return Ref<HudTouchButton>(self)->GetHeight();
}
void HudTouchButton_SetWidth(HudTouchButton* self, int32_t value, const Method*)
{
    Ref<HudTouchButton>(self)->SetWidth(value);
}
void HudTouchButton_SetHeight(HudTouchButton* self, int32_t value, const Method*)
{
    Ref<HudTouchButton>(self)->SetHeight(value);
}
void NguiClickRelay_ctor(NguiClickRelay* self, const Method*)
{
    // The relay has no construction step of its own, so its entry point goes straight to the base
    // class.
    ke::ScriptBehaviour::Construct(Ref<NguiClickRelay>(self).Get());
}
void NguiClickRelay_Start(NguiClickRelay* self, const Method*)
{
    Ref<NguiClickRelay>(self)->Start();
}
void NguiClickRelay_HandleClick(NguiClickRelay* self, const Method*)
{
    Ref<NguiClickRelay>(self)->HandleClick();
}
void ClickHelperCallback_ctor(ClickHelperCallback* self, vantor::Object* target, void* method, const Method*)
{
    // The method arrives as an untyped pointer and is cast back to a Method before the delegate is
    // bound to its target.
    vantor::DelegateInitialize(Ref<ClickHelperCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void ClickHelperCallback_Invoke(ClickHelperCallback* self, ClickHelper* helper, const Method*)
{
    Ref<ClickHelperCallback>(self)->Invoke(helper);
}
void ClickHelper_ctor(ClickHelper* self, const Method*)
{
    Ref<ClickHelper>(self)->Construct();
}
// Registered under two names, OnMouseDown for the engine and HandleMouseDown for direct callers;
// the release entry below is paired the same way.
void ClickHelper_HandleMouseDown(ClickHelper* self, const Method*)
{
    Ref<ClickHelper>(self)->HandleMouseDown();
}
void ClickHelper_HandleMouseUp(ClickHelper* self, const Method*)
{
    Ref<ClickHelper>(self)->HandleMouseUp();
}
void ClickHelper_Update(ClickHelper* self, const Method*)
{
    Ref<ClickHelper>(self)->Update();
}
} // namespace

// The strings in these tables are the names that by-name calls must match. The kit's click message
// and HandleClick share one entry point, so both routes behave alike. The gear buttons list only a
// constructor, reuse HudTouchButton's because they add no fields, and take the rest from their
// base class.
VANTOR_CLASS_BEGIN(HudTouchButton, "", "HudTouchButton", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(visible, vantor::kFieldPublic)
VANTOR_FIELD(sprite, vantor::kFieldPublic)
VANTOR_FIELD(color, vantor::kFieldPublic)
VANTOR_FIELD(boxCollider, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &HudTouchButton_ctor)
VANTOR_METHOD("Start", &HudTouchButton_Start)
// The kit delivers its click notification by this name.
VANTOR_METHOD(uikit::kOnClickMessage, &HudTouchButton_HandleClick)
VANTOR_METHOD("HandleClick", &HudTouchButton_HandleClick)
VANTOR_METHOD("IsVisible", &HudTouchButton_IsVisible)
VANTOR_METHOD("SetVisible", &HudTouchButton_SetVisible)
VANTOR_METHOD("GetWidth", &HudTouchButton_GetWidth)
VANTOR_METHOD("GetHeight", &HudTouchButton_GetHeight)
VANTOR_METHOD("SetWidth", &HudTouchButton_SetWidth)
VANTOR_METHOD("SetHeight", &HudTouchButton_SetHeight)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GearUpButton, "", "GearUpButton", HudTouchButton, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &HudTouchButton_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GearDownButton, "", "GearDownButton", HudTouchButton, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &HudTouchButton_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(NguiClickRelay, "", "NguiClickRelay", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(button, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &NguiClickRelay_ctor)
VANTOR_METHOD("Start", &NguiClickRelay_Start)
VANTOR_METHOD(NguiClickRelay::kHandleClickMethod, &NguiClickRelay_HandleClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ClickHelperCallback, "", "ClickHelperCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &ClickHelperCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &ClickHelperCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ClickHelper, "", "ClickHelper", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onPress, vantor::kFieldPublic)
VANTOR_FIELD(onRelease, vantor::kFieldPublic)
VANTOR_FIELD(useRaycast, vantor::kFieldPublic)
VANTOR_FIELD(clickEnabled, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &ClickHelper_ctor)
// The engine's mouse notifications on the collider.
VANTOR_METHOD("OnMouseDown", &ClickHelper_HandleMouseDown)
VANTOR_METHOD("OnMouseUp", &ClickHelper_HandleMouseUp)
VANTOR_METHOD("HandleMouseDown", &ClickHelper_HandleMouseDown)
VANTOR_METHOD("HandleMouseUp", &ClickHelper_HandleMouseUp)
VANTOR_METHOD("Update", &ClickHelper_Update)
VANTOR_CLASS_END()
} // namespace game
