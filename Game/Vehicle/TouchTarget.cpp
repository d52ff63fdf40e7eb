/*
 * Turns a press or release of the pointer on an object's collider into a run of its callback list.
 * Two routes lead there, and cameraRay picks exactly one: Update polls the button and casts a ray,
 * while the mouse handlers answer engine messages. Both end in Run, which hands this target to the
 * callbacks. The free functions near the end are the entry points registered with the runtime and
 * forward to the members.
 */
#include "Game/Vehicle/TouchTarget.h"

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/RaycastHit.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

TouchTargetCallback* TouchTargetCallback::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<TouchTargetCallback>(target, method);
}

void TouchTargetCallback::Invoke(TouchTarget* target)
{
    vantor::DelegateInvoke<void>(this, target);
}

// The base part is constructed first. Both lists exist from here on, so callers can add callbacks
// without creating a list.
void TouchTarget::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    onPress = CallbackList::New();
    onRelease = CallbackList::New();
    targetEnabled = true;
}

void TouchTarget::Run(CallbackList* callbacksArg)
{
    // A copy: a callback may change the list (or destroy the target) while it runs.
    Ref<CallbackList> callbacks(callbacksArg);
    if (!callbacks)
        return;
    // The loop below walks this snapshot, so edits to the original list take effect from the next
    // event: if the first callback removes the second, the second still runs this time. Null
    // entries are copied too and skipped when run.
    Ref<CallbackList> copy(CallbackList::New());
    for (int32_t i = 0; i < callbacks->Count(); ++i)
        copy->Add(callbacks->At(i));
    for (int32_t i = 0; i < copy->Count(); ++i)
        if (Ref<TouchTargetCallback> callback = copy->At(i); callback)
            callback->Invoke(this);
}

bool TouchTarget::PointerRayHitsOwnCollider()
{
    Ref<ke::Camera> camera(uikit::UICamera::GetMainCamera());
    // Without a live camera there is no ray, and the pointer counts as missing the target.
    if (!ke::Object::Exists(camera.Get()))
        return false;
    const ke::Ray ray = camera->ScreenPointToRay(ke::Input::get_mousePosition());
    ke::RaycastHit hit{};
    if (!ke::Physics::Raycast(ray, hit, kRayLength, ke::Physics::kDefaultRaycastLayers))
        return false;
    // The collider reported by the ray must be this object's own; a hit on another object counts
    // as a miss.
    return ke::Object::Equal(hit.GetCollider(), get_collider());
}

void TouchTarget::Update()
{
    if (!targetEnabled || !cameraRay)
        return;
    // The button is tested first, so a ray is cast only in a frame where it goes down or comes up.
    // Press and release are judged separately: a release over the target runs its callbacks even
    // if the press began elsewhere, and both can run in one frame.
    if (ke::Input::GetMouseButtonDown(0) && PointerRayHitsOwnCollider())
        Run(onPress.Get());
    if (ke::Input::GetMouseButtonUp(0) && PointerRayHitsOwnCollider())
        Run(onRelease.Get());
}

void TouchTarget::HandleMouseDown()
{
    // Requiring the ray mode to be off keeps one press from running the callbacks twice, here and
    // from Update.
    if (targetEnabled && !cameraRay)
        Run(onPress.Get());
}

void TouchTarget::HandleMouseUp()
{
    if (targetEnabled && !cameraRay)
        Run(onRelease.Get());
}

namespace
{
// The method to bind arrives as an untyped pointer and is cast back; the trailing Method parameter
// goes unused, as in the other entry points here.
void TouchTargetCallback_ctor(TouchTargetCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<TouchTargetCallback>(self).ptr, target,
                               static_cast<const Method*>(method));
}
void TouchTargetCallback_Invoke(TouchTargetCallback* self, TouchTarget* target, const Method*)
{
    Ref<TouchTargetCallback>(self)->Invoke(target);
}
void TouchTarget_ctor(TouchTarget* self, const Method*)
{
    Ref<TouchTarget>(self)->Construct();
}
void TouchTarget_Update(TouchTarget* self, const Method*)
{
    Ref<TouchTarget>(self)->Update();
}
void TouchTarget_HandleMouseDown(TouchTarget* self, const Method*)
{
    Ref<TouchTarget>(self)->HandleMouseDown();
}
void TouchTarget_HandleMouseUp(TouchTarget* self, const Method*)
{
    Ref<TouchTarget>(self)->HandleMouseUp();
}
} // namespace

// The quoted names are what the runtime knows these members by, so they can differ from the C++
// ones: HandleMouseDown is registered as OnMouseDown.
VANTOR_CLASS_BEGIN(TouchTargetCallback, "", "TouchTargetCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &TouchTargetCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TouchTargetCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchTarget, "", "TouchTarget", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(id, vantor::kFieldPublic)
VANTOR_FIELD(onPress, vantor::kFieldPublic)
VANTOR_FIELD(onRelease, vantor::kFieldPublic)
VANTOR_FIELD(cameraRay, vantor::kFieldPublic)
VANTOR_FIELD(targetEnabled, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TouchTarget_ctor)
VANTOR_METHOD("Update", &TouchTarget_Update)
// The engine's mouse messages on the collider.
VANTOR_METHOD("OnMouseDown", &TouchTarget_HandleMouseDown)
VANTOR_METHOD("OnMouseUp", &TouchTarget_HandleMouseUp)
VANTOR_CLASS_END()
} // namespace game
