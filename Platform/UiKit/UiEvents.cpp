// The kit's event camera, its hit test and notifications, event delegates, the event trigger, the button
// and the object helpers.

#include "Platform/UiKit/UiEvents.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "Managed/KavraEngine/Application/Input.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/UiKit/UiKitMessages.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

// Written by PointerHitTest and by Move, so it follows a held pointer even after it leaves the
// pressed object; a press that InSomeView turns down leaves it as it was.
ke::Vector2 UICamera::lastTouchPosition;
// Changes only when a pointer's hit test finds something; after a miss it still holds the point of
// the last hit.
ke::Vector3 UICamera::lastWorldPosition;
// Set by Notify just around the sending of a message and put back afterwards, so code that runs
// outside a notification reads null here.
Ref<MouseOrTouch> UICamera::currentTouch;
Ref<ke::GameObject> UICamera::selectedObject;
// Refreshed by the hit test of a press and of a possible click, not by moves; a miss in either
// sets it to null.
Ref<ke::GameObject> UICamera::hoveredObject;
bool UICamera::isDragging = false;
// The one record that Notify fills again for each message. A script that keeps currentTouch past
// its handler will see the values of later notifications in it, so it should copy what it needs.
Ref<MouseOrTouch> UICamera::m_TouchRecord;
Ref<UIEventTrigger> UIEventTrigger::current;
Ref<UIButton> UIButton::current;

namespace
{
// Walks up or down a hierarchy stop here (a cycle cannot occur, a very deep tree is cut).
constexpr int kMaxWalk = 256;

// The enabled UI cameras in the order they were enabled: instance IDs of their behaviours.
std::vector<int>& EnabledCameras()
{
    // IDs are kept instead of pointers because each use looks them up again and skips those that
    // no longer resolve to a UI camera.
    static std::vector<int> s_Cameras;
    return s_Cameras;
}

UICamera* CameraByID(int id)
{
    auto* behaviour = ObjectDynamicCast<::ScriptBehaviour>(::Object::LookupInstanceID(id));
    return behaviour != nullptr ? vantor::As<UICamera>(behaviour->GetInstance()) : nullptr;
}

::Camera* NativeCamera(UICamera* uiCamera)
{
    ::GameObject* gameObject = NativeGameObject(uiCamera);
    return gameObject != nullptr ? gameObject->QueryComponent<::Camera>() : nullptr;
}

// The UI cameras that can take part now with their cameras, highest camera depth first (ties: enable
// order).
struct ActiveCamera
{
    // Both pointers are raw and good for one pass: each list of these is refilled by ActiveCameras
    // right before it is read.
    UICamera* uiCamera;
    ::Camera* camera;
};
void ActiveCameras(std::vector<ActiveCamera>& out)
{
    out.clear();
    for (int id : EnabledCameras())
    {
        // Through the native behaviours: the hit test runs per touch and per benchmark iteration.
        auto* behaviour = ObjectDynamicCast<::ScriptBehaviour>(::Object::LookupInstanceID(id));
        if (behaviour == nullptr || !behaviour->GetEnabled() || !behaviour->IsActive())
            continue;
        auto* uiCamera = vantor::As<UICamera>(behaviour->GetInstance());
        ::GameObject* gameObject = behaviour->GetGameObjectPtr();
        ::Camera* camera = gameObject != nullptr ? gameObject->QueryComponent<::Camera>() : nullptr;
        // A UI camera whose camera is missing or disabled is left out of hit tests and view tests,
        // yet it stays in EnabledCameras and can still be the one that reads the frame's input.
        if (uiCamera != nullptr && camera != nullptr && camera->GetEnabled())
            out.push_back({uiCamera, camera});
    }
    // The sort has to be stable for the tie rule: cameras enabled with depths 0, 5 and 0 come out
    // as the second, the first, then the third.
    std::stable_sort(out.begin(), out.end(), [](const ActiveCamera& a, const ActiveCamera& b)
                     { return a.camera->GetDepth() > b.camera->GetDepth(); });
}

// The first enabled widget on the object (its activity is the caller's to check).
UIWidget* WidgetOn(::GameObject& gameObject)
{
    vantor::Class* widgetClass = vantor::ClassOf<UIWidget>();
    const int count = gameObject.GetComponentCount();
    for (int i = 0; i < count; ++i)
    {
        // The class ID check is what makes the static_cast below valid; other kinds of component
        // are passed over without a closer look.
        if (gameObject.GetComponentClassIDAtIndex(i) != ClassID::ScriptBehaviour)
            continue;
        auto* behaviour = static_cast<::ScriptBehaviour*>(gameObject.GetComponentPtrAtIndex(i));
        if (behaviour == nullptr || !behaviour->GetEnabled())
            continue;
        vantor::Object* instance = behaviour->GetInstance();
        // IsInst also accepts classes derived from UIWidget, and with several enabled widgets on
        // one object the first in component order is taken.
        if (instance != nullptr && vantor::IsInst(instance, widgetClass) != nullptr)
            return static_cast<UIWidget*>(instance);
    }
    return nullptr;
}

// The highest depth of the enabled widgets below the transform (not on it); false when there is none.
bool HighestDepthBelow(::Transform& transform, int depthLeft, int32_t& highest)
{
    // Recurses through the children and leaves highest unwritten when it returns false, so callers
    // must look at the result first.
    bool found = false;
    if (depthLeft <= 0)
        return false;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        ::Transform* child = transform.GetChildPtr(i);
        ::GameObject* gameObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        // An inactive child is skipped together with everything below it.
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        if (UIWidget* widget = WidgetOn(*gameObject))
        {
            // The first widget found is taken as it is instead of being compared with a starting
            // 0; otherwise children at depths -5 and -2 would give 0 and not -2.
            highest = found ? std::max(highest, widget->mDepth) : widget->mDepth;
            found = true;
        }
        int32_t below = 0;
        if (HighestDepthBelow(*child, depthLeft - 1, below))
        {
            highest = found ? std::max(highest, below) : below;
            found = true;
        }
    }
    return found;
}

// The walk begins at the transform itself, so a panel on the same object counts as its own; null
// when there is none within kMaxWalk levels.
UIPanel* PanelAbove(::Transform* transform)
{
    int walked = 0;
    for (::Transform* at = transform; at != nullptr && walked < kMaxWalk; at = at->GetParent(), ++walked)
        if (::GameObject* gameObject = at->GetGameObjectPtr())
            if (UIPanel* panel = FindKit<UIPanel>(*gameObject))
                return panel;
    return nullptr;
}

// The final clips of the panels met during one hit test (most hits of a touch share a panel or two).
struct PanelClip
{
    UIPanel* panel;
    // False when PanelFinalClip reports no clip; RankHit then skips the rectangle test for this
    // panel.
    bool clipped;
    // Held in the panel's local space: RankHit brings the world hit point into that space before
    // it compares.
    UiRect clip;
    ::Transform* transform;
};
// Filled by ClipOf and emptied by HitTestCamera before each camera's hits are ranked.
std::vector<PanelClip>& PanelClips()
{
    static std::vector<PanelClip> s_Clips;
    return s_Clips;
}

// Computes a panel's clip at its first hit and finds it by a linear search afterwards. The
// reference points into the vector, so it is good only until the next ClipOf call, which may grow
// the list.
const PanelClip& ClipOf(UIPanel* panel)
{
    std::vector<PanelClip>& clips = PanelClips();
    for (const PanelClip& known : clips)
        if (known.panel == panel)
            return known;
    PanelClip made{panel, false, {}, NativeTransform(panel)};
    made.clipped = PanelFinalClip(panel, made.clip);
    clips.push_back(made);
    return clips.back();
}

// The rank of a hit: panel depth x 1000 + the raycast depth; false when the hit is clipped away by its
// panel. A collider without any widget ranks lowest.
bool RankHit(::GameObject& gameObject, const Vector3f& point, int64_t& rank)
{
    ::Transform* transform = gameObject.GetTransformPtr();
    if (transform == nullptr)
        return false;
    UIWidget* widget = WidgetOn(gameObject);
    // The panel the widget already knows is preferred; the walk up the parents is for colliders
    // without a widget and for widgets that have no panel set.
    UIPanel* panel = widget != nullptr && widget->m_Panel.ptr != nullptr ? widget->m_Panel.ptr : PanelAbove(transform);
    if (panel != nullptr)
    {
        const PanelClip& clip = ClipOf(panel);
        if (clip.clipped)
        {
            const Vector3f local = clip.transform != nullptr ? clip.transform->InverseTransformPoint(point) : point;
            // Edges count as inside. The test is written as a negated "inside", so that a NaN
            // coordinate, for which each comparison is false, is treated as clipped away.
            if (!(local.x >= clip.clip.x0 && local.x <= clip.clip.x1 && local.y >= clip.clip.y0 &&
                  local.y <= clip.clip.y1))
                return false;
        }
    }
    int32_t depth = 0;
    bool hasDepth = false;
    if (widget != nullptr)
    {
        // A widget on the collider's own object decides the depth alone, even if children lie
        // higher; a collider without one takes the highest depth found below it, so a plain parent
        // object ranks like its topmost child.
        depth = widget->mDepth;
        hasDepth = true;
    }
    else
        hasDepth = HighestDepthBelow(*transform, kMaxWalk, depth);
    if (!hasDepth)
    {
        // The smallest rank loses to hits that have a widget depth, whatever their panel, and the
        // panel's depth is not added here. Between two such colliders the nearer one wins in
        // HitTestCamera.
        rank = INT64_MIN;
        return true;
    }
    const int64_t panelDepth = panel != nullptr ? int64_t(panel->mDepth) : 0;
    // Panel depth 2 with widget depth 15 gives 2015, which beats panel 1 with widget 900 at 1900.
    // Panel 1 with widget 1100 gives 2100 and would win, since depths from 1000 up reach into the
    // next panel's range. The 64-bit product keeps large panel depths from overflowing.
    rank = panelDepth * 1000 + int64_t(depth);
    return true;
}

// Inside the camera's pixel rectangle (a zero-size viewport holds no point).
bool InViewport(const ::Camera& camera, float x, float y)
{
    // The rectangle is half open: with x 0 and width 100 the point 99.5 is inside and 100 is not,
    // so two viewports side by side do not both claim their common edge.
    const Rectf viewport = camera.GetPixelRect(true);
    return viewport.width > 0.0f && viewport.height > 0.0f && x >= viewport.x && x < viewport.x + viewport.width &&
           y >= viewport.y && y < viewport.y + viewport.height;
}

::GameObject* HitTestCamera(UICamera* uiCamera, ::Camera& camera, float x, float y, Vector3f* worldPoint)
{
    if (!InViewport(camera, x, y))
        return nullptr;
    const Ray ray = camera.ScreenPointToRay(Vector3f(x, y, 0.0f));
    // A negative rangeDistance, which is what the constructor sets, means as far as the camera's
    // far plane.
    const float range = uiCamera->rangeDistance >= 0.0f ? uiCamera->rangeDistance : camera.GetFar();
    const uint32_t mask = uiCamera->GetEventMask();
    // Without layers in the mask or without a positive range there is nothing to cast for; the
    // negated comparison also turns down a NaN range. CheckQueryRay has to accept the ray before
    // it goes to the physics query.
    if (mask == 0 || !(range > 0.0f) || !CheckQueryRay(ray, range))
        return nullptr;
    const std::vector<RaycastHit>& hits = RaycastAll(ray, mask, range);
    // Clips and panels may have changed since the last hit test, and the cached panel pointers may
    // be stale, so the cache must be emptied before the first RankHit.
    PanelClips().clear();
    ::GameObject* best = nullptr;
    int64_t bestRank = 0;
    float bestDistance = 0.0f;
    Vector3f bestPoint;
    for (const RaycastHit& hit : hits)
    {
        if (hit.collider == nullptr || !hit.collider->GetEnabled())
            continue;
        ::GameObject* gameObject = hit.collider->GetGameObjectPtr();
        if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
            continue;
        int64_t rank = 0;
        if (!RankHit(*gameObject, hit.point, rank))
            continue;
        // Rank comes before distance: a hit ranked 2015 at distance 9 beats one ranked 1900 at
        // distance 3, and distance settles equal ranks only. The null check lets the first hit in
        // even when its rank is the lowest possible.
        if (best == nullptr || rank > bestRank || (rank == bestRank && hit.distance < bestDistance))
        {
            best = gameObject;
            bestRank = rank;
            bestDistance = hit.distance;
            bestPoint = hit.point;
        }
    }
    // A miss leaves the caller's point untouched, which is why PointerHitTest copies it only after
    // checking the hit.
    if (best != nullptr && worldPoint != nullptr)
        *worldPoint = bestPoint;
    return best;
}

// One pointer from its press to its lift.
struct Pointer
{
    // Identifies the pointer together with the mouse flag; FindPointer and ErasePointer compare
    // both.
    int32_t fingerId = 0;
    bool mouse = false;
    // The last finite position reported, or NaN from a press at a point that was not finite until
    // a finite one arrives.
    float x = 0.0f, y = 0.0f;
    // Where the press happened: the origin for the total delta and for the drag and click
    // distances.
    float pressX = 0.0f, pressY = 0.0f;
    int pressed = 0; // instance ID of the pressed game object, 0 for none
    // Set once by Move when the threshold is passed and kept until the release, so a drag that
    // returns to its start does not end as a click.
    bool dragStarted = false;
    bool seen = false; // reported in this frame
};

// The pointers held down now, fingers and mouse together. Addresses of its elements last only
// until the next push or erase, so HandlePointer takes its pointer anew after adding one.
std::vector<Pointer>& Pointers()
{
    static std::vector<Pointer> s_Pointers;
    return s_Pointers;
}

::GameObject* GameObjectByID(int id)
{
    // ID 0 stands for no object and is answered without a lookup; an ID that no longer resolves to
    // a game object gives null too.
    return id != 0 ? ObjectDynamicCast<::GameObject>(::Object::LookupInstanceID(id)) : nullptr;
}

ke::GameObject* WrapperOf(::GameObject* gameObject)
{
    return gameObject != nullptr ? static_cast<ke::GameObject*>(ScriptingWrapperForObject(gameObject)) : nullptr;
}

// Sends the notification to every script on the pressed object with currentTouch set; an object gone
// meanwhile receives nothing.
void Notify(const Pointer& pointer, int target, const char* message, vantor::Object* argument, float dx = 0.0f,
            float dy = 0.0f)
{
    ::GameObject* gameObject = GameObjectByID(target);
    // The target is looked up by its ID at every send, because a script that handled an earlier
    // message may have destroyed it.
    if (gameObject == nullptr)
        return;
    if (UICamera::m_TouchRecord.ptr == nullptr)
        UICamera::m_TouchRecord = vantor::New<MouseOrTouch>();
    MouseOrTouch* record = UICamera::m_TouchRecord.ptr;
    record->fingerId = pointer.fingerId;
    record->pos = {pointer.x, pointer.y};
    record->delta = {dx, dy};
    // Measured from the press, so it is the net movement so far, while delta is the step that
    // belongs to this message.
    record->totalDelta = {pointer.x - pointer.pressX, pointer.y - pointer.pressY};
    ::GameObject* pressed = GameObjectByID(pointer.pressed);
    record->pressed = WrapperOf(pressed);
    record->dragged = pointer.dragStarted ? WrapperOf(pressed) : nullptr;
    record->dragStarted = pointer.dragStarted;
    // Saved and restored for the case that a handler causes another notification; when that one
    // returns, currentTouch is set again for the remaining handlers of the outer message.
    Ref<MouseOrTouch> previous = UICamera::currentTouch;
    UICamera::currentTouch = record;
    SendScriptMessage(*gameObject, message, argument);
    UICamera::currentTouch = previous;
}

void NotifyBool(const Pointer& pointer, int target, const char* message, bool value)
{
    // The lookup comes first so that no value is boxed for a target that is 0 or gone.
    if (GameObjectByID(target) != nullptr)
        Notify(pointer, target, message, vantor::Box(value));
}

void Select(const Pointer& pointer, ::GameObject* gameObject)
{
    ::GameObject* old = nullptr;
    // A selected object that was destroyed counts as no selection, so no deselect message is sent
    // for it.
    if (!vantor::EngineObjectIsNull(UICamera::selectedObject.ptr))
        old = static_cast<::GameObject*>(UICamera::selectedObject.ptr->cachedPtr);
    // Pressing the selected object again sends nothing; a press that hits nothing passes null and
    // clears the selection.
    if (old == gameObject)
        return;
    // Stored before the messages go out, so handlers already read the new selection. The old
    // object hears false first, then the new one hears true.
    UICamera::selectedObject = WrapperOf(gameObject);
    if (old != nullptr)
        NotifyBool(pointer, old->GetInstanceID(), kOnSelectMessage, false);
    if (gameObject != nullptr)
        NotifyBool(pointer, gameObject->GetInstanceID(), kOnSelectMessage, true);
}

// The point is finite and inside the view of an active UI camera.
bool InSomeView(float x, float y)
{
    // Press asks this before it does anything that can be noticed; a NaN position stored by
    // HandlePointer is turned away here.
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    static std::vector<ActiveCamera> s_Cameras;
    ActiveCameras(s_Cameras);
    for (const ActiveCamera& active : s_Cameras)
        if (InViewport(*active.camera, x, y))
            return true;
    return false;
}

// The hit test that also records the last touch and world positions.
::GameObject* PointerHitTest(float x, float y)
{
    UICamera::lastTouchPosition = {x, y};
    Vector3f world;
    ::GameObject* hit = HitTest(x, y, &world);
    if (hit != nullptr)
        UICamera::lastWorldPosition = {world.x, world.y, world.z};
    UICamera::hoveredObject = WrapperOf(hit);
    return hit;
}

// Worked out from the whole list rather than switched on and off, so with two fingers dragging the
// end of one leaves the flag true.
void UpdateDragging()
{
    bool dragging = false;
    for (const Pointer& pointer : Pointers())
        dragging |= pointer.dragStarted && pointer.pressed != 0;
    UICamera::isDragging = dragging;
}

// Move starts a drag strictly beyond this distance, whereas Release still accepts a click at
// exactly ClickThreshold.
float DragThreshold(const Pointer& pointer)
{
    return pointer.mouse ? kMouseDragThreshold : kTouchDragThreshold;
}

float ClickThreshold(const Pointer& pointer)
{
    return pointer.mouse ? kMouseClickThreshold : kTouchClickThreshold;
}

// The straight line from the press to the present point, not the length of the path: 3 across and
// 4 up is 5, and a pointer that wandered and came back is at 0.
float DistanceFromPress(const Pointer& pointer)
{
    return std::hypot(pointer.x - pointer.pressX, pointer.y - pointer.pressY);
}

void Press(Pointer& pointer)
{
    pointer.pressX = pointer.x;
    pointer.pressY = pointer.y;
    pointer.dragStarted = false;
    // Cleared before the view test, so a press that is turned away leaves a pointer without a
    // target, whose later moves and release notify nobody.
    pointer.pressed = 0;
    // A press at no real point, or off every UI camera's view, hits nothing and changes nothing (not even
    // the selection).
    if (!InSomeView(pointer.x, pointer.y))
        return;
    ::GameObject* hit = PointerHitTest(pointer.x, pointer.y);
    // The pressed ID must be stored before Select and the press message, since Notify copies it
    // into the record that handlers read.
    pointer.pressed = hit != nullptr ? hit->GetInstanceID() : 0;
    Select(pointer, hit);
    // Selection changes are announced before the press itself. With nothing hit the ID is 0 and no
    // message is sent.
    NotifyBool(pointer, pointer.pressed, kOnPressMessage, true);
}

// The pointer moved to (x, y): drag start past the threshold, then the drag deltas (the first one
// carries the whole way from the press, so that the deltas add up to the movement).
void Move(Pointer& pointer, float x, float y)
{
    // The step has to be taken before the stored position is overwritten in the next lines.
    const float dx = x - pointer.x, dy = y - pointer.y;
    pointer.x = x;
    pointer.y = y;
    UICamera::lastTouchPosition = {x, y};
    // With nothing pressed, or the pressed object destroyed, the position is still followed but no
    // drag starts or continues.
    if (pointer.pressed == 0 || GameObjectByID(pointer.pressed) == nullptr)
        return;
    if (!pointer.dragStarted)
    {
        // With a threshold of 10 and a press at x 100, a move to 106 sends nothing; a move to 112
        // sends the drag start and then a drag of 12, and a further move to 115 sends a drag of 3.
        // The three add up to 15, the whole way.
        if (!(DistanceFromPress(pointer) > DragThreshold(pointer)))
            return;
        // Set along with isDragging before the drag start goes out, so its handlers already see
        // the drag in both the flag and the touch record.
        pointer.dragStarted = true;
        UpdateDragging();
        Notify(pointer, pointer.pressed, kOnDragStartMessage, nullptr);
        const float tx = pointer.x - pointer.pressX, ty = pointer.y - pointer.pressY;
        Notify(pointer, pointer.pressed, kOnDragMessage, vantor::Box(ke::Vector2{tx, ty}), tx, ty);
        return;
    }
    // A pointer that stays put reaches this line each frame while it drags, and must not send
    // drags of zero length.
    if (dx != 0.0f || dy != 0.0f)
        Notify(pointer, pointer.pressed, kOnDragMessage, vantor::Box(ke::Vector2{dx, dy}), dx, dy);
}

// The lift: the drag's end, the release to the pressed object wherever the lift is, and the click when
// the lift is over the pressed object near the press without a drag.
void Release(Pointer& pointer, bool allowClick)
{
    // The order handlers can rely on is drag end, then the release, then the click. All callers
    // erase the pointer right after this returns.
    const int pressed = pointer.pressed;
    if (pointer.dragStarted)
        Notify(pointer, pressed, kOnDragEndMessage, nullptr);
    NotifyBool(pointer, pressed, kOnPressMessage, false);
    if (allowClick && pressed != 0 && !pointer.dragStarted && DistanceFromPress(pointer) <= ClickThreshold(pointer))
    {
        ::GameObject* over = PointerHitTest(pointer.x, pointer.y);
        if (over != nullptr && over->GetInstanceID() == pressed)
            Notify(pointer, pressed, kOnClickMessage, nullptr);
    }
    pointer.pressed = 0;
    pointer.dragStarted = false;
}

// The mouse flag is part of the match, so a finger that had the mouse's ID would still be a
// separate pointer.
Pointer* FindPointer(int32_t fingerId, bool mouse)
{
    for (Pointer& pointer : Pointers())
        if (pointer.fingerId == fingerId && pointer.mouse == mouse)
            return &pointer;
    return nullptr;
}

void ErasePointer(int32_t fingerId, bool mouse)
{
    std::vector<Pointer>& pointers = Pointers();
    pointers.erase(std::remove_if(pointers.begin(), pointers.end(), [&](const Pointer& p)
                                  { return p.fingerId == fingerId && p.mouse == mouse; }),
                   pointers.end());
    // Must follow the removal, so that the erased pointer no longer counts towards isDragging.
    UpdateDragging();
}

// One pointer update: phase 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled. A position that is not
// finite hits nothing and moves nothing.
void HandlePointer(int32_t fingerId, bool mouse, int phase, float x, float y)
{
    const bool finite = std::isfinite(x) && std::isfinite(y);
    Pointer* pointer = FindPointer(fingerId, mouse);
    if (phase == 0)
    {
        if (pointer != nullptr)
        {
            // A new press of a finger whose end never came: the old press is released first.
            Release(*pointer, false);
            ErasePointer(fingerId, mouse);
        }
        Pointers().push_back(Pointer{});
        pointer = &Pointers().back();
        pointer->fingerId = fingerId;
        pointer->mouse = mouse;
        // NaN takes the place of both coordinates of an unusable point, so InSomeView rejects the
        // press and it gets no target.
        pointer->x = finite ? x : NAN;
        pointer->y = finite ? y : NAN;
        pointer->seen = true;
        Press(*pointer);
        return;
    }
    // Updates for a pointer whose start was not handled here are dropped, for example a touch that
    // began before a UI camera was enabled.
    if (pointer == nullptr)
        return;
    pointer->seen = true;
    // This runs for an ending touch too, so the last stretch of movement arrives as a drag before
    // the drag end and the release.
    if (finite)
        Move(*pointer, x, y);
    if (phase == 3 || phase == 4)
    {
        // Cancelled touches and lifts at a position that is not finite still release the pressed
        // object, but they cannot click it.
        Release(*pointer, phase == 3 && finite);
        ErasePointer(fingerId, mouse);
    }
}

void ProcessInput(UICamera* self)
{
    // Each pointer has to be reported again this frame; those still unmarked at the end are
    // candidates for a forced release.
    for (Pointer& pointer : Pointers())
        pointer.seen = false;
    const int32_t touchCount = self->useTouch ? ke::Input::get_touchCount() : 0;
    for (int32_t i = 0; i < touchCount; ++i)
    {
        const ke::Touch touch = ke::Input::GetTouch(i);
        HandlePointer(touch.m_FingerId, false, touch.m_Phase, touch.m_Position.x, touch.m_Position.y);
    }
    // The mouse is read only in frames without touches, so a mouse position that mirrors a finger
    // does not press a second time.
    if (self->useMouse && touchCount == 0)
    {
        const ke::Vector3 position = ke::Input::get_mousePosition();
        Pointer* mouse = FindPointer(kMouseFingerId, true);
        // The release is taken from the button being up, not from an event of going up, so a
        // missed event cannot leave the mouse pressed. A button pressed and let go within one
        // frame is pressed now and released in the next frame.
        if (ke::Input::GetMouseButtonDown(0) && mouse == nullptr)
            HandlePointer(kMouseFingerId, true, 0, position.x, position.y);
        else if (mouse != nullptr && !ke::Input::GetMouseButton(0))
            HandlePointer(kMouseFingerId, true, 3, position.x, position.y);
        else if (mouse != nullptr)
            HandlePointer(kMouseFingerId, true, 1, position.x, position.y);
        if ((mouse = FindPointer(kMouseFingerId, true)) != nullptr)
            mouse->seen = true;
    }
    // A pointer not reported this frame is released without a click: a touch the platform dropped (in a
    // frame that reports touches) or one no longer read, the mouse once it is no longer read.
    std::vector<int32_t> stale;
    for (const Pointer& pointer : Pointers())
    {
        // With fingers 1 and 2 held and useTouch on, a frame that reports only finger 1 drops
        // finger 2, while a frame that reports no touch drops neither. A mouse held during touches
        // is unseen as well but is kept as long as useMouse is on.
        const bool dropped = pointer.mouse ? !self->useMouse : (touchCount > 0 || !self->useTouch);
        if (!pointer.seen && dropped)
            stale.push_back(pointer.fingerId);
    }
    // The IDs were gathered first because Release runs scripts and ErasePointer shrinks the list,
    // neither of which may happen while it is being walked.
    for (int32_t fingerId : stale)
    {
        const bool mouse = fingerId == kMouseFingerId;
        if (Pointer* pointer = FindPointer(fingerId, mouse))
        {
            Release(*pointer, false);
            ErasePointer(fingerId, mouse);
        }
    }
}
} // namespace

::GameObject* HitTest(float x, float y, Vector3f* worldPoint)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return nullptr;
    // Main thread only: one list serves every hit test (no allocation per touch).
    static std::vector<ActiveCamera> s_Cameras;
    ActiveCameras(s_Cameras);
    // The first camera with a hit ends the search, so a hit through a camera of higher depth wins
    // over whatever lower cameras would find, whatever the ranks of the widgets.
    for (const ActiveCamera& active : s_Cameras)
        if (::GameObject* hit = HitTestCamera(active.uiCamera, *active.camera, x, y, worldPoint))
            return hit;
    return nullptr;
}

int GetUICameraCount()
{
    // Counts the UI cameras registered by OnEnable, whether or not they have a camera that can
    // take part in a hit test.
    return int(EnabledCameras().size());
}

// Forgets everything without telling scripts: held pointers get no release and the selected object
// no deselect. Since the camera list is emptied too, a UI camera takes part again only after its
// next OnEnable.
void ResetEventState()
{
    EnabledCameras().clear();
    Pointers().clear();
    UICamera::lastTouchPosition = {};
    UICamera::lastWorldPosition = {};
    UICamera::currentTouch = nullptr;
    UICamera::selectedObject = nullptr;
    UICamera::hoveredObject = nullptr;
    UICamera::isDragging = false;
    UIEventTrigger::current = nullptr;
    UIButton::current = nullptr;
}

// UICamera ------------------------------------------------------------------------------------------------

ke::Camera* UICamera::GetMainCamera()
{
    static std::vector<ActiveCamera> s_Cameras;
    ActiveCameras(s_Cameras);
    // The list is sorted by depth, so the front is the UI camera drawn last of those that can take
    // part; null when there are none.
    if (s_Cameras.empty())
        return nullptr;
    return static_cast<ke::Camera*>(ScriptingWrapperForObject(s_Cameras.front().camera));
}

uint32_t UICamera::GetEventMask()
{
    // The value -1 means the mask follows the camera: whatever layers it draws can be hit. Any
    // other value is used as layer bits, so 32 lets only layer 5 through and 0 lets nothing
    // through.
    if (eventReceiverMask != -1)
        return uint32_t(eventReceiverMask);
    ::Camera* camera = NativeCamera(this);
    return camera != nullptr ? camera->GetCullingMask() : 0u;
}

namespace
{
void UICamera_ctor(UICamera* self, const Method*)
{
    self->eventReceiverMask = -1;
    self->useTouch = true;
    self->useMouse = true;
    // Negative on purpose, see HitTestCamera: the ray then reaches to the camera's far plane.
    self->rangeDistance = -1.0f;
}

void UICamera_OnEnable(UICamera* self, const Method*)
{
    std::vector<int>& cameras = EnabledCameras();
    // Guards against a second entry, which would make each hit test try this camera twice. A
    // camera that is disabled and enabled again goes to the end of the order.
    if (std::find(cameras.begin(), cameras.end(), self->instanceID) == cameras.end())
        cameras.push_back(self->instanceID);
}

void UICamera_OnDisable(UICamera* self, const Method*)
{
    std::vector<int>& cameras = EnabledCameras();
    cameras.erase(std::remove(cameras.begin(), cameras.end(), self->instanceID), cameras.end());
}

// The first enabled UI camera handles the frame's input for all of them.
void UICamera_Update(UICamera* self, const Method*)
{
    // Entries that do not resolve or are not active are stepped over, and the first usable one
    // ends the loop whether or not it is this camera. That way touches are handled once a frame
    // however many UI cameras there are, under the useTouch and useMouse settings of that first
    // camera.
    for (int id : EnabledCameras())
    {
        UICamera* first = CameraByID(id);
        if (first == nullptr || !IsActiveAndEnabled(first))
            continue;
        if (first == self)
            ProcessInput(self);
        return;
    }
}

ke::Camera* UICamera_GetMainCamera(void*, const Method*)
{
    return UICamera::GetMainCamera();
}
} // namespace

// EventDelegate --------------------------------------------------------------------------------------------

EventDelegate::Parameter* EventDelegate::Parameter::New(vantor::Object* value)
{
    auto* parameter = vantor::New<Parameter>();
    parameter->value = value;
    return parameter;
}

vantor::Object* EventDelegate::Parameter::Get()
{
    // A value given in code wins over the engine object stored in obj; a destroyed engine object
    // is passed on as null.
    if (value.ptr != nullptr)
        return value.ptr;
    return vantor::EngineObjectIsNull(obj.ptr) ? nullptr : obj.ptr;
}

EventDelegate* EventDelegate::New(vantor::Action* callback)
{
    auto* made = vantor::New<EventDelegate>();
    made->mCallback = callback;
    return made;
}

EventDelegate* EventDelegate::New(ke::ScriptBehaviour* target, vantor::ManagedString* methodName)
{
    // Such a delegate starts without parameters, so it looks for a method that takes none until
    // GetParameters has made some.
    auto* made = vantor::New<EventDelegate>();
    made->mTarget = target;
    made->mMethodName = methodName;
    return made;
}

EventDelegate* EventDelegate::EventDelegateFromMethod(ke::ScriptBehaviour* target, vantor::ManagedString* methodName)
{
    return New(target, methodName);
}

vantor::ArrayOf<Ref<EventDelegate::Parameter>>* EventDelegate::GetParameters(int32_t count)
{
    // Returns the present array when the size already fits. Otherwise a new array takes over the
    // old entries that fit and gets fresh ones for the rest: going from 1 to 3 keeps entry 0 and
    // makes two; going from 3 to 1 drops two.
    if (count < 0)
        count = 0;
    if (mParameters.ptr == nullptr || mParameters.ptr->Count() != count)
    {
        auto* made = vantor::ArrayOf<Ref<Parameter>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            made->Elements()[i] = mParameters.ptr != nullptr && i < mParameters.ptr->Count()
                                      ? mParameters.ptr->Elements()[i]
                                      : Ref<Parameter>(vantor::New<Parameter>());
        mParameters = made;
        // The method is looked up by name and parameter count, so another count can mean another
        // overload and the earlier result must be forgotten.
        m_Resolved = false;
    }
    return mParameters.ptr;
}

namespace
{
std::string ManagedText(vantor::ManagedString* text)
{
    if (text == nullptr)
        return std::string();
    char buffer[256];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

const Method* ResolveMethod(EventDelegate* self)
{
    // Failures are remembered as well: the flag is set before the search, so a missing method is
    // reported once and later runs quietly return null. The target must not be null here, which
    // Execute checks beforehand.
    if (self->m_Resolved)
        return static_cast<const Method*>(self->m_Method);
    self->m_Resolved = true;
    self->m_Method = nullptr;
    const int32_t count = self->mParameters.ptr != nullptr ? self->mParameters.ptr->Count() : 0;
    const std::string name = ManagedText(self->mMethodName.ptr);
    const Method* method = name.empty() ? nullptr
                                        : vantor::FindMethod(self->mTarget.ptr->klass, name.c_str(), count,
                                                             vantor::kSearchInstanceOnly);
    if (method == nullptr)
    {
        char className[256];
        vantor::ClassGetFullName(self->mTarget.ptr->klass, className, sizeof(className));
        ErrorFormatObject(self->mTarget.ptr->instanceID, "EventDelegate: %s has no method %s", className,
                          name.c_str());
        return nullptr;
    }
    self->m_Method = method;
    return method;
}
} // namespace

bool EventDelegate::IsValid()
{
    // Says only that there is something to try: a callback, or a living target with a method name.
    // Whether the target has that method shows when it is executed.
    if (mCallback.ptr != nullptr)
        return true;
    return !vantor::EngineObjectIsNull(mTarget.ptr) && mMethodName.ptr != nullptr &&
           vantor::StringLength(mMethodName.ptr) > 0;
}

bool EventDelegate::Equals(EventDelegate* other)
{
    if (other == nullptr)
        return false;
    // As soon as one side has a callback, both need one and the two must be equal. Otherwise
    // target and method name decide; parameters and oneShot are not compared.
    if (mCallback.ptr != nullptr || other->mCallback.ptr != nullptr)
        return mCallback.ptr != nullptr && other->mCallback.ptr != nullptr &&
               vantor::DelegateEquals(mCallback.ptr, other->mCallback.ptr);
    return mTarget.ptr == other->mTarget.ptr && vantor::StringEquals(mMethodName.ptr, other->mMethodName.ptr);
}

bool EventDelegate::Execute()
{
    // A callback takes precedence over target and method. True means that something was called,
    // even if it threw, since InvokeCallback logs the exception and returns normally.
    if (mCallback.ptr != nullptr)
    {
        InvokeCallback(mCallback.ptr, nullptr, 0);
        return true;
    }
    if (vantor::EngineObjectIsNull(mTarget.ptr))
        return false;
    const Method* method = ResolveMethod(this);
    if (method == nullptr)
        return false;
    const int32_t count = method->parameterCount;
    std::vector<void*> arguments(size_t(count), nullptr);
    // Eight 64-bit words, 64 bytes, for each parameter, so parameter 2 starts at word 16. The
    // buffer has to live until the invoke, because arguments holds pointers into it.
    std::vector<uint64_t> zeros(size_t(count) * 8, 0); // a zero value for value parameters without one
    for (int32_t i = 0; i < count; ++i)
    {
        vantor::Object* value = mParameters.ptr->Elements()[i].ptr != nullptr
                                    ? mParameters.ptr->Elements()[i].ptr->Get()
                                    : nullptr;
        const vantor::Type* type = vantor::MethodGetParameterType(method, uint32_t(i));
        vantor::Class* klass = type != nullptr ? type->klass : nullptr;
        if (klass != nullptr && vantor::ClassIsValueType(klass) && !type->byRef)
        {
            const int32_t size = vantor::ClassGetValueSize(klass);
            // The class must match exactly, no conversion is made: a boxed int for a float
            // parameter is replaced by zero. A value type larger than its 64 bytes cannot be
            // filled in, and the call is given up.
            if (value != nullptr && value->klass == klass)
                arguments[size_t(i)] = vantor::BoxData(value);
            else if (size > 0 && size <= 64)
                arguments[size_t(i)] = &zeros[size_t(i) * 8];
            else
                return false;
        }
        else
            arguments[size_t(i)] = value != nullptr && klass != nullptr && vantor::IsInst(value, klass) ? value : nullptr;
    }
    // A managed exception is caught here and logged against the target, so the rest of a list
    // being executed still gets its turn.
    vantor::Object* exception = nullptr;
    vantor::RuntimeInvoke(method, mTarget.ptr, arguments.data(), &exception);
    if (exception != nullptr)
        vantor::LogManagedExceptionObject(exception, mTarget.ptr->instanceID);
    return true;
}

void EventDelegate::Execute(List* list)
{
    if (list == nullptr || list->Count() == 0)
        return;
    // The count is fixed before the first call: delegates added during the run wait for the next
    // one, and those removed during it are still called.
    const int32_t count = list->Count();
    // A copy, so that a delegate may add to or take from the list while it runs.
    auto* copy = vantor::ArrayOf<Ref<EventDelegate>>::New(count);
    std::memcpy(static_cast<void*>(copy->Elements()), list->_items->Elements(), sizeof(Ref<EventDelegate>) * size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        EventDelegate* delegate = copy->Elements()[i].ptr;
        if (delegate == nullptr)
            continue;
        delegate->Execute();
        if (delegate->oneShot)
        {
            // Searched again after the call, since the list may have shifted while the delegate
            // ran; -1 means that it was already taken out.
            const int32_t at = List::IndexOf(list, delegate, nullptr);
            if (at >= 0)
                List::RemoveAt(list, at, nullptr);
        }
    }
}

namespace
{
// The index of the list's delegate that runs the callback, or of one equal to the delegate; -1 for none.
int32_t IndexOfCallback(EventDelegate::List* list, vantor::Action* callback)
{
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        EventDelegate* existing = list->_items->Elements()[i].ptr;
        if (existing != nullptr && existing->mCallback.ptr != nullptr &&
            vantor::DelegateEquals(existing->mCallback.ptr, callback))
            return i;
    }
    return -1;
}

// Compares with Equals and not by address, so two separate delegates for the same target and
// method match; null entries match nothing.
int32_t IndexOfEqual(EventDelegate::List* list, EventDelegate* delegate)
{
    for (int32_t i = 0; i < list->Count(); ++i)
        if (delegate->Equals(list->_items->Elements()[i].ptr))
            return i;
    return -1;
}
} // namespace

EventDelegate* EventDelegate::Add(List* list, vantor::Action* callback, bool oneShot)
{
    if (list == nullptr || callback == nullptr)
        return nullptr;
    const int32_t at = IndexOfCallback(list, callback);
    // A callback already in the list is not added twice. Its entry is returned unchanged, and the
    // oneShot asked for here has no effect on it.
    if (at >= 0)
        return list->_items->Elements()[at].ptr;
    EventDelegate* made = New(callback);
    made->oneShot = oneShot;
    list->Add(made);
    return made;
}

void EventDelegate::Add(List* list, EventDelegate* delegate)
{
    // A delegate equal to one in the list is silently left out, even if its parameters differ,
    // because Equals does not look at them.
    if (list != nullptr && delegate != nullptr && IndexOfEqual(list, delegate) < 0)
        list->Add(delegate);
}

// Replaces whatever was in the list; a null callback just leaves it empty.
void EventDelegate::Set(List* list, vantor::Action* callback)
{
    if (list == nullptr)
        return;
    List::Clear(list, nullptr);
    if (callback != nullptr)
        list->Add(New(callback));
}

bool EventDelegate::Remove(List* list, vantor::Action* callback)
{
    const int32_t at = list != nullptr && callback != nullptr ? IndexOfCallback(list, callback) : -1;
    if (at >= 0)
        List::RemoveAt(list, at, nullptr);
    return at >= 0;
}

bool EventDelegate::Remove(List* list, EventDelegate* delegate)
{
    const int32_t at = list != nullptr && delegate != nullptr ? IndexOfEqual(list, delegate) : -1;
    if (at >= 0)
        List::RemoveAt(list, at, nullptr);
    return at >= 0;
}

namespace
{
void EventDelegate_ctor(EventDelegate*, const Method*) {}

void EventDelegate_Execute(void*, EventDelegate::List* list, const Method*)
{
    EventDelegate::Execute(list);
}

void EventDelegate_Add(void*, EventDelegate::List* list, EventDelegate* delegate, const Method*)
{
    EventDelegate::Add(list, delegate);
}

EventDelegate* EventDelegate_EventDelegateFromMethod(void*, ke::ScriptBehaviour* target, vantor::ManagedString* name,
                                                     const Method*)
{
    return EventDelegate::EventDelegateFromMethod(target, name);
}

void EventDelegateParameter_ctor(EventDelegate::Parameter*, const Method*) {}

// UIEventTrigger and UIButton ------------------------------------------------------------------------------

EventDelegate::List* NewList()
{
    return EventDelegate::List::New();
}

void UIEventTrigger_ctor(UIEventTrigger* self, const Method*)
{
    // The lists exist from the start, so delegates can be added without checking for null first.
    self->onPress = NewList();
    self->onRelease = NewList();
    self->onClick = NewList();
    self->onDragStart = NewList();
    self->onDrag = NewList();
    self->onDragEnd = NewList();
}

void RunTrigger(UIEventTrigger* self, EventDelegate::List* list)
{
    // Messages can reach a script that is disabled, so the state is tested here before any list is
    // run.
    if (!IsActiveAndEnabled(self))
        return;
    // One trigger's delegates may set off another trigger; restoring the former value lets the
    // outer delegates still find their own trigger in current.
    Ref<UIEventTrigger> previous = UIEventTrigger::current;
    UIEventTrigger::current = self;
    EventDelegate::Execute(list);
    UIEventTrigger::current = previous;
}

void UIEventTrigger_OnPress(UIEventTrigger* self, bool pressed, const Method*)
{
    // Press and release arrive as one message with a flag, and this is where they part into two
    // lists.
    RunTrigger(self, pressed ? self->onPress.ptr : self->onRelease.ptr);
}

void UIEventTrigger_OnClick(UIEventTrigger* self, const Method*)
{
    RunTrigger(self, self->onClick.ptr);
}

void UIEventTrigger_OnDragStart(UIEventTrigger* self, const Method*)
{
    RunTrigger(self, self->onDragStart.ptr);
}

// The movement is not handed on to the delegates; they can read it from UICamera::currentTouch,
// which Notify has set for the duration of the message.
void UIEventTrigger_OnDrag(UIEventTrigger* self, ke::Vector2, const Method*)
{
    RunTrigger(self, self->onDrag.ptr);
}

void UIEventTrigger_OnDragEnd(UIEventTrigger* self, const Method*)
{
    RunTrigger(self, self->onDragEnd.ptr);
}

void UIButton_ctor(UIButton* self, const Method*)
{
    self->onClick = NewList();
}

void UIButton_OnClick(UIButton* self, const Method*)
{
    // The collider is tested again here because a click can also come from a script that sends the
    // message itself, without a hit test.
    if (!IsActiveAndEnabled(self) || !self->GetIsEnabled())
        return;
    Ref<UIButton> previous = UIButton::current;
    UIButton::current = self;
    EventDelegate::Execute(self->onClick.ptr);
    UIButton::current = previous;
}

bool UIButton_GetIsEnabled(UIButton* self, const Method*)
{
    return self->GetIsEnabled();
}

void UIButton_SetIsEnabled(UIButton* self, bool enabled, const Method*)
{
    self->SetIsEnabled(enabled);
}
} // namespace

// The button keeps no state of its own: it is enabled exactly when its object has a collider that
// is enabled, so a button without a collider reads as disabled.
bool UIButton::GetIsEnabled()
{
    ::GameObject* gameObject = NativeGameObject(this);
    auto* collider = gameObject != nullptr ? gameObject->QueryComponent<::Collider>() : nullptr;
    return collider != nullptr && collider->GetEnabled();
}

void UIButton::SetIsEnabled(bool enabled)
{
    ::GameObject* gameObject = NativeGameObject(this);
    // HitTestCamera skips disabled colliders, so a disabled button no longer blocks touches and
    // they go to what lies behind it. Without a collider the call does nothing.
    if (auto* collider = gameObject != nullptr ? gameObject->QueryComponent<::Collider>() : nullptr)
        collider->SetEnabled(enabled);
}

// NGUITools --------------------------------------------------------------------------------------------------

ke::GameObject* NGUITools::AddChild(ke::GameObject* parent)
{
    return AddChild(parent, nullptr);
}

ke::GameObject* NGUITools::AddChild(ke::GameObject* parent, ke::GameObject* prefab)
{
    ::GameObject* child = nullptr;
    // A null or destroyed prefab gives an empty object with a transform instead of a failure.
    if (!vantor::EngineObjectIsNull(prefab))
    {
        auto* made = vantor::As<ke::GameObject>(ke::Object::Instantiate(prefab));
        if (vantor::EngineObjectIsNull(made))
            return nullptr;
        child = static_cast<::GameObject*>(made->cachedPtr);
    }
    else
        child = CreateGameObjectWithHideFlags("New Game Object", true, 0, "Transform", nullptr);
    if (child == nullptr)
        return nullptr;
    if (!vantor::EngineObjectIsNull(parent))
    {
        auto* parentObject = static_cast<::GameObject*>(parent->cachedPtr);
        ::Transform& transform = child->GetTransform();
        // Parent first, then the local values: they are relative to the new parent. The prefab's
        // own position, rotation and scale are thereby replaced, whereas without a parent the
        // object keeps them.
        transform.SetParent(parentObject->GetTransformPtr(), 0);
        transform.SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
        transform.SetLocalRotation(Quaternionf::identity());
        transform.SetLocalScale(Vector3f(1.0f, 1.0f, 1.0f));
        // Takes the parent's layer, so the same camera and event masks apply to the child's
        // object.
        child->SetLayer(parentObject->GetLayer());
    }
    return WrapperOf(child);
}

namespace
{
// Grows the bounds by the enabled widgets on the object and below it, in the space of `into`.
void AddWidgetBounds(::Transform& at, const ::Transform& into, int depthLeft, Vector3f& low, Vector3f& high,
                     bool& found)
{
    ::GameObject* gameObject = at.GetGameObjectPtr();
    // An inactive object ends the walk for its whole branch, and so does the depth limit.
    if (gameObject == nullptr || depthLeft <= 0 || !gameObject->IsActiveInHierarchy())
        return;
    if (UIWidget* widget = WidgetOn(*gameObject))
    {
        ke::Vector3 corners[4];
        widget->GetWorldCorners(corners);
        for (const ke::Vector3& corner : corners)
        {
            // Corners go from world space into the target space one by one, so the result is the
            // axis-aligned box there, even when a widget is rotated against it.
            const Vector3f local = into.InverseTransformPoint(Vector3f(corner.x, corner.y, corner.z));
            // The very first corner sets both ends; starting from zero would wrongly pull the
            // origin into the bounds.
            low = found ? Vector3f(std::min(low.x, local.x), std::min(low.y, local.y), std::min(low.z, local.z)) : local;
            high = found ? Vector3f(std::max(high.x, local.x), std::max(high.y, local.y), std::max(high.z, local.z))
                         : local;
            found = true;
        }
    }
    for (size_t i = 0; i < at.GetChildrenCount(); ++i)
        if (::Transform* child = at.GetChildPtr(i))
            AddWidgetBounds(*child, into, depthLeft - 1, low, high, found);
}

bool RelativeWidgetBounds(::Transform& transform, Vector3f& center, Vector3f& size)
{
    Vector3f low, high;
    // Widgets that span (-50, -10) to (150, 30) give the centre (50, 10) and the size (200, 40).
    // Without widgets both are zero and the result is false.
    if (!WidgetBoundsIn(transform, transform, low, high))
    {
        center = size = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    center = Vector3f((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);
    size = Vector3f(high.x - low.x, high.y - low.y, high.z - low.z);
    return true;
}
} // namespace

// The bounds are written only when a widget is found, so low and high mean something only if this
// returns true.
bool WidgetBoundsIn(::Transform& at, const ::Transform& into, Vector3f& low, Vector3f& high)
{
    bool found = false;
    AddWidgetBounds(at, into, kMaxWalk, low, high, found);
    return found;
}

void InvokeCallback(vantor::ManagedDelegate* callback, void** arguments, int32_t instanceID)
{
    if (callback == nullptr)
        return;
    // Exceptions thrown by the callback stop here and are logged under the given instance ID;
    // EventDelegate passes 0, as it has no object to name.
    vantor::Object* exception = nullptr;
    vantor::DelegateInvokeBoundary(callback, arguments, &exception);
    if (exception != nullptr)
        vantor::LogManagedExceptionObject(exception, instanceID);
}

ke::Bounds NGUITools::CalculateRelativeWidgetBounds(ke::Transform* transform)
{
    if (vantor::EngineObjectIsNull(transform))
        return ke::Bounds{};
    Vector3f center, size;
    RelativeWidgetBounds(*static_cast<::Transform*>(transform->cachedPtr), center, size);
    return ke::Bounds::Make({center.x, center.y, center.z}, {size.x, size.y, size.z});
}

ke::BoxCollider* NGUITools::AddWidgetCollider(ke::GameObject* gameObject)
{
    if (vantor::EngineObjectIsNull(gameObject))
        return nullptr;
    auto* native = static_cast<::GameObject*>(gameObject->cachedPtr);
    Vector3f center, size;
    // Having no widgets only earns a warning: the collider is still made or refitted, with zero
    // size.
    if (!RelativeWidgetBounds(native->GetTransform(), center, size))
        WarningFormatObject(native->GetInstanceID(), "NGUITools: %s has no widgets; its collider has zero size",
                            native->GetName());
    // A box that is already there is reused, so calling this again after the widgets changed
    // refits it instead of adding another.
    auto* box = native->QueryComponent<::BoxCollider>();
    if (box == nullptr)
        box = static_cast<::BoxCollider*>(AddComponent(*native, ClassID::BoxCollider, nullptr, nullptr));
    if (box == nullptr)
        return nullptr;
    box->SetCenter(center);
    box->SetSize(size);
    return static_cast<ke::BoxCollider*>(ScriptingWrapperForObject(box));
}

void NGUITools::Destroy(ke::Object* object)
{
    if (vantor::EngineObjectIsNull(object))
        return;
    // Unparented first, so the parent's child list loses the object at once, whenever the
    // destruction itself takes effect. Other objects, such as components, go straight to Destroy.
    if (auto* gameObject = vantor::As<ke::GameObject>(object))
        static_cast<::GameObject*>(gameObject->cachedPtr)->GetTransform().SetParent(nullptr, 0);
    ke::Object::Destroy(object);
}

void NGUITools::SetActive(ke::GameObject* gameObject, bool state)
{
    if (!vantor::EngineObjectIsNull(gameObject))
        static_cast<::GameObject*>(gameObject->cachedPtr)->SetActive(state);
}

namespace
{
// The functions from here on adapt the static helpers to the method table; the unused first
// argument stands where an instance would be.
ke::GameObject* NGUITools_AddChild(void*, ke::GameObject* parent, const Method*)
{
    return NGUITools::AddChild(parent);
}

ke::GameObject* NGUITools_AddChildPrefab(void*, ke::GameObject* parent, ke::GameObject* prefab, const Method*)
{
    return NGUITools::AddChild(parent, prefab);
}

ke::BoxCollider* NGUITools_AddWidgetCollider(void*, ke::GameObject* gameObject, const Method*)
{
    return NGUITools::AddWidgetCollider(gameObject);
}

void NGUITools_Destroy(void*, ke::Object* object, const Method*)
{
    NGUITools::Destroy(object);
}

void NGUITools_SetActive(void*, ke::GameObject* gameObject, bool state, const Method*)
{
    NGUITools::SetActive(gameObject, state);
}

ke::Bounds NGUITools_CalculateRelativeWidgetBounds(void*, ke::Transform* transform, const Method*)
{
    return NGUITools::CalculateRelativeWidgetBounds(transform);
}

void MouseOrTouch_ctor(MouseOrTouch*, const Method*) {}
} // namespace

// The strings in these tables are the names that lookups by name see, so renaming a C++ function
// is harmless but changing its string is not. The two AddChild entries of NGUITools share a name
// and differ in their parameters.
VANTOR_CLASS_BEGIN(MouseOrTouch, "", "MouseOrTouch", vantor::Object, kTypePublic)
VANTOR_FIELD(fingerId, kFieldPublic)
VANTOR_FIELD(pos, kFieldPublic)
VANTOR_FIELD(delta, kFieldPublic)
VANTOR_FIELD(totalDelta, kFieldPublic)
VANTOR_FIELD(pressed, kFieldPublic)
VANTOR_FIELD(dragged, kFieldPublic)
VANTOR_FIELD(dragStarted, kFieldPublic)
VANTOR_METHOD(".ctor", &MouseOrTouch_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UICamera, "", "UICamera", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(eventReceiverMask, kFieldPublic)
VANTOR_FIELD(useTouch, kFieldPublic)
VANTOR_FIELD(useMouse, kFieldPublic)
VANTOR_FIELD(rangeDistance, kFieldPublic)
VANTOR_STATIC_FIELD(lastTouchPosition, kFieldPublic)
VANTOR_STATIC_FIELD(lastWorldPosition, kFieldPublic)
VANTOR_STATIC_FIELD(currentTouch, kFieldPublic)
VANTOR_STATIC_FIELD(selectedObject, kFieldPublic)
VANTOR_STATIC_FIELD(hoveredObject, kFieldPublic)
VANTOR_STATIC_FIELD(isDragging, kFieldPublic)
VANTOR_STATIC_FIELD(m_TouchRecord, kFieldPrivate)
VANTOR_METHOD(".ctor", &UICamera_ctor)
VANTOR_METHOD("OnEnable", &UICamera_OnEnable)
VANTOR_METHOD("OnDisable", &UICamera_OnDisable)
VANTOR_METHOD("Update", &UICamera_Update)
VANTOR_STATIC_METHOD("GetMainCamera", &UICamera_GetMainCamera)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EventDelegate::Parameter, "", "EventDelegate/Parameter", vantor::Object,
                   kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(obj, kFieldPublic)
VANTOR_FIELD(value, kFieldPrivate)
VANTOR_METHOD(".ctor", &EventDelegateParameter_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(EventDelegate, "", "EventDelegate", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(mTarget, kFieldPublic)
VANTOR_FIELD(mMethodName, kFieldPublic)
VANTOR_FIELD(mParameters, kFieldPublic)
VANTOR_FIELD(oneShot, kFieldPublic)
VANTOR_FIELD(mCallback, kFieldPrivate)
VANTOR_FIELD(m_Method, kFieldPrivate)
VANTOR_FIELD(m_Resolved, kFieldPrivate)
VANTOR_METHOD(".ctor", &EventDelegate_ctor)
VANTOR_STATIC_METHOD("Execute", &EventDelegate_Execute)
VANTOR_STATIC_METHOD("Add", &EventDelegate_Add)
VANTOR_STATIC_METHOD("EventDelegateFromMethod", &EventDelegate_EventDelegateFromMethod)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIEventTrigger, "", "UIEventTrigger", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(onPress, kFieldPublic)
VANTOR_FIELD(onRelease, kFieldPublic)
VANTOR_FIELD(onClick, kFieldPublic)
VANTOR_FIELD(onDragStart, kFieldPublic)
VANTOR_FIELD(onDrag, kFieldPublic)
VANTOR_FIELD(onDragEnd, kFieldPublic)
VANTOR_METHOD(".ctor", &UIEventTrigger_ctor)
VANTOR_METHOD("OnPress", &UIEventTrigger_OnPress)
VANTOR_METHOD("OnClick", &UIEventTrigger_OnClick)
VANTOR_METHOD("OnDragStart", &UIEventTrigger_OnDragStart)
VANTOR_METHOD("OnDrag", &UIEventTrigger_OnDrag)
VANTOR_METHOD("OnDragEnd", &UIEventTrigger_OnDragEnd)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIButton, "", "UIButton", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_STATIC_FIELD(current, kFieldPublic)
VANTOR_FIELD(onClick, kFieldPublic)
VANTOR_METHOD(".ctor", &UIButton_ctor)
VANTOR_METHOD("OnClick", &UIButton_OnClick)
VANTOR_METHOD("get_isEnabled", &UIButton_GetIsEnabled)
VANTOR_METHOD("set_isEnabled", &UIButton_SetIsEnabled)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(NGUITools, "", "NGUITools", vantor::Object, kTypePublic | vantor::kTypeAbstract)
VANTOR_STATIC_METHOD("AddChild", &NGUITools_AddChild)
VANTOR_STATIC_METHOD("AddChild", &NGUITools_AddChildPrefab)
VANTOR_STATIC_METHOD("AddWidgetCollider", &NGUITools_AddWidgetCollider)
VANTOR_STATIC_METHOD("Destroy", &NGUITools_Destroy)
VANTOR_STATIC_METHOD("SetActive", &NGUITools_SetActive)
VANTOR_STATIC_METHOD("CalculateRelativeWidgetBounds", &NGUITools_CalculateRelativeWidgetBounds)
VANTOR_CLASS_END()
} // namespace uikit
