#pragma once

// KavraEngine.Event: one immediate-mode GUI event (mouse or touch, key, repaint, layout, command), the
// managed face of a native input-event record held in its first field. The engine fills the master event
// before each GUI dispatch and scripts read it through Event.current; the GUI state points at the same
// record while a callback runs.
//
// Ownership: an event made by the default or the copy constructor owns its record (the bindings set the
// ownership mark beside the pointer) and frees it when finalised; one made from a pointer only wraps the
// record and never frees it. Every accessor of an event without a record raises
// System.NullReferenceException "GetRef".

#include <cstdint>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Math/Ray.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    Repaint = 7,
    Layout = 8,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

struct Event : vantor::Object
{
    VANTOR_DECLARE_CLASS(Event);
    void* nativePtr;
    int32_t ownsNative; // 1: the record is this event's own (written by the bindings)

    static vantor::Ref<Event> s_Current;
    static vantor::Ref<Event> s_MasterEvent;
    static vantor::Ref<vantor::Dictionary<vantor::Ref<vantor::ManagedString>, int32_t>> s_KeyNames;

    // new Event(), new Event(other) (null raises System.ArgumentException), new Event(ptr).
    static Event* New();
    static Event* NewCopy(Event* other);
    static Event* NewFromPtr(void* ptr);
    void Construct();
    void ConstructCopy(Event* other);
    void ConstructFromPtr(void* ptr);
    void Finalize();

    int32_t get_rawType();
    EventType get_type();
    void set_type(EventType value);
    EventType GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    void set_mousePosition(Vector2 value);
    Vector2 get_delta();
    void set_delta(Vector2 value);
    // Always the ray up the y axis from (0, 1, 0); the setter does nothing.
    Ray get_mouseRay();
    void set_mouseRay(Ray value) { (void)value; }
    int32_t get_button();
    void set_button(int32_t value);
    EventModifiers get_modifiers();
    void set_modifiers(EventModifiers value);
    float get_pressure();
    void set_pressure(float value);
    int32_t get_clickCount();
    void set_clickCount(int32_t value);
    char16_t get_character();
    void set_character(char16_t value);
    vantor::ManagedString* get_commandName();
    // The engine keeps no command name from scripts.
    void set_commandName(vantor::ManagedString* value);
    KeyCode get_keyCode();
    void set_keyCode(KeyCode value);

    // One modifier bit each: shift 0, control 1, alt 2, command 3, numeric 4, caps lock 5, function key 6.
    bool GetModifierBit(int bit);
    void SetModifierBit(int bit, bool value);

    static Event* get_current() { return s_Current.ptr; }
    // Null selects the master event (System.NullReferenceException while there is none); the GUI state's
    // current record follows.
    static void set_current(Event* value);
    // Called by the engine by name before its GUI dispatch: the master event (made on first use) current.
    static void Internal_MakeMasterEventCurrent();

    void Use();
    // Moves the oldest queued input event into outEvent; false when the queue is empty.
    static bool PopEvent(Event* outEvent);
    static int32_t GetEventCount();

    bool get_isKey();
    bool get_isMouse();

    // A key-down event from a key string: modifier prefix characters "#" shift, "^" control, "&" alt,
    // "%" command, then a key name of the table, a single character, or a KeyCode member name.
    static Event* KeyboardEvent(vantor::ManagedString* key);

    int32_t GetHashCode();
    bool Equals(vantor::Object* other);
    vantor::ManagedString* ToString();
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::EventType);
VANTOR_DECLARE_ENUM(kavraengine::EventModifiers);
