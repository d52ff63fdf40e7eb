#pragma once

// The kit's event side: the event camera (UICamera) that turns touches and the mouse into notifications
// for the objects its hit test ranks first, event delegates and their lists, the event trigger and the
// button that run such lists from the notifications, and the kit's object helpers (NGUITools).
//
//   UICamera        on a camera's object; the first enabled one handles the frame's input for all of
//                   them. Thresholds in screen pixels: a drag starts past kTouchDragThreshold (mouse
//                   kMouseDragThreshold); a lift is a click within kTouchClickThreshold (mouse
//                   kMouseClickThreshold) of the press when no drag started.
//   EventDelegate   a managed callback, or a target behaviour and a method name resolved by name at the
//                   first run (a method with as many parameters as the delegate has), with parameters.
//   UIEventTrigger  delegate lists run from press, release, click and drag notifications.
//   UIButton        the click list, run on a click; isEnabled is its collider's enabled flag.
//   NGUITools       AddChild, AddWidgetCollider, Destroy, SetActive, CalculateRelativeWidgetBounds.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Bounds.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

class GameObject;

namespace uikit
{
// [screen pixels]
inline constexpr float kTouchDragThreshold = 40.0f;
inline constexpr float kMouseDragThreshold = 4.0f;
inline constexpr float kTouchClickThreshold = 40.0f;
inline constexpr float kMouseClickThreshold = 10.0f;
// The execution order the data tools give the event camera's script: its input runs before the game's
// updates.
inline constexpr int kUICameraExecutionOrder = -100;
// The finger id of the mouse pointer.
inline constexpr int32_t kMouseFingerId = -1;

// One pointer as a notification sees it (UICamera::currentTouch).
struct MouseOrTouch : vantor::Object
{
    VANTOR_DECLARE_CLASS(MouseOrTouch);
    int32_t fingerId; // kMouseFingerId for the mouse
    kavraengine::Vector2 pos;        // screen pixels
    kavraengine::Vector2 delta;      // since the last frame
    kavraengine::Vector2 totalDelta; // since the press
    vantor::Ref<kavraengine::GameObject> pressed;
    vantor::Ref<kavraengine::GameObject> dragged;
    bool dragStarted;
};

struct UICamera : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UICamera);
    // Stored. -1: the camera's culling mask.
    int32_t eventReceiverMask;
    bool useTouch;
    bool useMouse;
    // [world units] of the hit test's ray; below 0 the camera's far plane.
    float rangeDistance;

    static kavraengine::Vector2 lastTouchPosition;
    static kavraengine::Vector3 lastWorldPosition;
    static vantor::Ref<MouseOrTouch> currentTouch; // set while a notification runs, else null
    static vantor::Ref<kavraengine::GameObject> selectedObject;
    static vantor::Ref<kavraengine::GameObject> hoveredObject; // what the last hit test found
    static bool isDragging;
    static vantor::Ref<MouseOrTouch> m_TouchRecord; // the record currentTouch points at, reused

    // The camera of the enabled UI camera with the highest camera depth; null when there is none.
    static kavraengine::Camera* GetMainCamera();
    uint32_t GetEventMask();
};

struct EventDelegate : vantor::Object
{
    VANTOR_DECLARE_CLASS(EventDelegate);

    // One argument of a delegate made from a method name: a stored object, or a value set in code.
    struct Parameter : vantor::Object
    {
        VANTOR_DECLARE_CLASS(Parameter);
        vantor::Ref<kavraengine::Object> obj;
        vantor::Ref<vantor::Object> value; // in code; wins over obj when set
        static Parameter* New(vantor::Object* value);
        vantor::Object* Get();
    };

    // Stored.
    vantor::Ref<kavraengine::ScriptBehaviour> mTarget;
    vantor::Ref<vantor::ManagedString> mMethodName;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<Parameter>>> mParameters;
    bool oneShot;
    // Run time.
    vantor::Ref<vantor::Action> mCallback;
    const void* m_Method; // the resolved method record
    bool m_Resolved;      // resolution tried (m_Method null: missing, inert)

    static EventDelegate* New(vantor::Action* callback);
    static EventDelegate* New(kavraengine::ScriptBehaviour* target, vantor::ManagedString* methodName);
    static EventDelegate* EventDelegateFromMethod(kavraengine::ScriptBehaviour* target,
                                                  vantor::ManagedString* methodName);
    // The parameters, made on first use with count slots.
    vantor::ArrayOf<vantor::Ref<Parameter>>* GetParameters(int32_t count);
    // Runs it; false when nothing ran (no callback, a missing method, a destroyed target).
    bool Execute();
    bool IsValid();
    bool Equals(EventDelegate* other);

    using List = vantor::List<vantor::Ref<EventDelegate>>;
    // Runs every delegate of a copy of the list (a delegate may change the list); one-shot delegates
    // are taken out of the list after their run.
    static void Execute(List* list);
    // Adds unless the same callback, or the same target and method name, is in the list already.
    static EventDelegate* Add(List* list, vantor::Action* callback, bool oneShot = false);
    static void Add(List* list, EventDelegate* delegate);
    // The list holds only this callback afterwards.
    static void Set(List* list, vantor::Action* callback);
    static bool Remove(List* list, vantor::Action* callback);
    static bool Remove(List* list, EventDelegate* delegate);
};

// Runs the list with a class's current set to self, then back to what it was (lists may run nested).
template <class T> void ExecuteAsCurrent(vantor::Ref<T>& current, T* self, EventDelegate::List* list)
{
    vantor::Ref<T> previous = current;
    current = self;
    EventDelegate::Execute(list);
    current = previous;
}

struct UIEventTrigger : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIEventTrigger);
    static vantor::Ref<UIEventTrigger> current;
    vantor::Ref<EventDelegate::List> onPress;
    vantor::Ref<EventDelegate::List> onRelease;
    vantor::Ref<EventDelegate::List> onClick;
    vantor::Ref<EventDelegate::List> onDragStart;
    vantor::Ref<EventDelegate::List> onDrag;
    vantor::Ref<EventDelegate::List> onDragEnd;
};

struct UIButton : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIButton);
    static vantor::Ref<UIButton> current;
    vantor::Ref<EventDelegate::List> onClick;

    // Its collider's enabled flag (false without a collider).
    bool GetIsEnabled();
    void SetIsEnabled(bool enabled);
};

struct NGUITools : vantor::Object
{
    VANTOR_DECLARE_CLASS(NGUITools);
    // A new child object of parent (its layer, unit scale), or an instance of prefab parented the same
    // way (a null prefab: an empty child).
    static kavraengine::GameObject* AddChild(kavraengine::GameObject* parent);
    static kavraengine::GameObject* AddChild(kavraengine::GameObject* parent, kavraengine::GameObject* prefab);
    // A box collider on the object sized to the bounds of the widgets on it and below it, in its local
    // space; an existing one is resized. Without widgets: a zero-size box and one log line.
    static kavraengine::BoxCollider* AddWidgetCollider(kavraengine::GameObject* gameObject);
    // The bounds of the widgets on the object and below it, in its local space (zero without widgets).
    static kavraengine::Bounds CalculateRelativeWidgetBounds(kavraengine::Transform* transform);
    // A game object is detached from its parent at once and destroyed at the end of the frame; any other
    // object is destroyed.
    static void Destroy(kavraengine::Object* object);
    static void SetActive(kavraengine::GameObject* gameObject, bool state);
};

// The kit's hit test of one screen point through the enabled UI cameras (highest camera depth first):
// the native game object that ranks first, or null; *worldPoint gets its hit point.
::GameObject* HitTest(float x, float y, Vector3f* worldPoint = nullptr);
// The enabled UI cameras' count (tests).
int GetUICameraCount();
// Forgets the enabled cameras, the pointers and the statics of the last touch (a new engine start in the
// same process: instance IDs start again).
void ResetEventState();
} // namespace uikit
