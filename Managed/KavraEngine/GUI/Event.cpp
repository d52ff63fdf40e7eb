/*
 * Implements the input event of the immediate-mode GUI as a thin layer over a native event. Most
 * properties go straight to an internal call with this object; the type checks, comparison,
 * hashing and text are built on those properties. Two static references, the current and the
 * master event, are kept in step with the event the native side is told to use. KeyboardEvent
 * turns a key string such as "^s" into a key-down event, helped by a table of names built on first
 * use. Near the end, free functions adapt the methods to the managed calling form and are listed
 * in the class description.
 */
#include "Managed/KavraEngine/GUI/Event.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Math/MathConventions.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<Event> Event::s_Current;
// Made once by Internal_MakeMasterEventCurrent and then reused; it is also what set_current falls
// back to for null.
Ref<Event> Event::s_MasterEvent;
// Maps a lower-case key name to its row in kKeyNames; null until KeyboardEvent first needs it.
Ref<vantor::Dictionary<Ref<ManagedString>, int32_t>> Event::s_KeyNames;

namespace
{
constexpr const char* kNullCopySource = "Cannot copy from a null event.";
constexpr const char* kUnknownKeyName = "Unknown key name '{0}' in a keyboard event string.";

using KeyNames = vantor::Dictionary<Ref<ManagedString>, int32_t>;

// The key names of KeyboardEvent, one per row; rows with equal effects are alternative names of one key.
constexpr const char* kKeyNames[49] = {
    "[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]",
    "[.]", "[/]", "[-]", "[+]", "equals", "[equals]", "enter", "up", "down", "left",
    "right", "insert", "home", "end", "page down", "page up", "pgup", "pgdown", "backspace", "delete",
    "tab", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9",
    "f10", "f11", "f12", "f13", "f14", "f15", "escape", "return", "space",
};

constexpr int32_t kFunctionKeyBit = 6;

// A-Z folded to a-z, every other unit kept: a key string reads the same under every locale.
char16_t FoldAscii(char16_t unit)
{
    return vantor::detail::FoldOrdinalIgnoreCase(unit);
}

// Copies the text from start to its end with each unit folded: "#F5" with start 1 gives "f5".
// start may equal the length, giving an empty string, but must not exceed it, since the new length
// is a plain subtraction.
ManagedString* LowerAscii(const ManagedString* text, int32_t start)
{
    const int32_t length = vantor::StringLength(text) - start;
    ManagedString* lower = vantor::StringAllocate(length);
    for (int32_t i = 0; i < length; ++i)
        lower->Chars()[i] = FoldAscii(text->Chars()[start + i]);
    return lower;
}

// The value stored for a name is its index in kKeyNames, so "up" maps to 17. ApplyKeyRow is
// written against these indices: inserting or moving a name means renumbering its branches, and
// the count 49 stands both in the array and in this loop.
KeyNames* BuildKeyNames()
{
    KeyNames* names = KeyNames::New();
    for (int32_t row = 0; row < 49; ++row)
        KeyNames::Add(names, vantor::StringNew(kKeyNames[row]), row, nullptr);
    return names;
}

// Writes what a table row stands for into the event. The keypad, equals and enter rows set a
// character and a key code: "[7]" is row 7, giving '7' and 256 + 7 = 263. Tab and escape set only
// a key code. The function-key bit is changed through SetModifierBit, one bit at a time, so that
// modifiers already read from the string's prefix survive.
void ApplyKeyRow(Event* e, int32_t row)
{
    auto set = [e](char16_t character, int32_t keyCode)
    {
        e->set_character(character);
        e->set_keyCode(static_cast<KeyCode>(keyCode));
    };
    if (row <= 9)
        set(char16_t(u'0' + row), 256 + row);
    else if (row == 10)
        set(u'.', 266);
    else if (row == 11)
        set(u'/', 267);
    else if (row == 12)
        set(u'-', 269);
    else if (row == 13)
        set(u'+', 270);
    else if (row == 14 || row == 15)
        set(u'=', 272);
    else if (row == 16)
        set(u'\n', 271);
    else if (row == 30)
        e->set_keyCode(static_cast<KeyCode>(9));
    else if (row == 46)
        e->set_keyCode(static_cast<KeyCode>(27));
    else if (row == 47)
    {
        set(u'\n', 13);
        e->SetModifierBit(kFunctionKeyBit, false);
    }
    else if (row == 48)
    {
        e->set_keyCode(static_cast<KeyCode>(32));
        e->set_character(u' ');
        e->SetModifierBit(kFunctionKeyBit, false);
    }
    else
    {
        // The navigation, editing and function keys: a key code and the function-key bit.
        int32_t keyCode;
        // Reached by rows 17 to 29 and 31 to 45, the rest being handled above. Shared cases are
        // aliases: "page down" (24) and "pgdown" (27) both give 281.
        switch (row)
        {
        case 17: keyCode = 273; break;
        case 18: keyCode = 274; break;
        case 19: keyCode = 276; break;
        case 20: keyCode = 275; break;
        case 21: keyCode = 277; break;
        case 22: keyCode = 278; break;
        case 23: keyCode = 279; break;
        case 24: case 27: keyCode = 281; break;
        case 25: case 26: keyCode = 280; break;
        case 28: keyCode = 8; break;
        case 29: keyCode = 127; break;
        // Rows 31 to 45 run in step with the codes: f1 is 282 + 0 = 282 and f15 is 282 + 14 = 296.
        default: keyCode = 282 + (row - 31); break; // f1 to f15
        }
        e->set_keyCode(static_cast<KeyCode>(keyCode));
        e->SetModifierBit(kFunctionKeyBit, true);
    }
}

vantor::Object* BoxType(EventType type)
{
    return vantor::Box(type);
}
vantor::Object* BoxModifiers(EventModifiers modifiers)
{
    return vantor::Box(modifiers);
}
} // namespace

// The Ref holds the new object while its native event is set up. It ends with the return, so the
// caller gets a bare pointer and takes its own hold, as KeyboardEvent does.
Event* Event::New()
{
    Ref<Event> e = vantor::New<Event>();
    e->Construct();
    return e.Get();
}

Event* Event::NewCopy(Event* other)
{
    Ref<Event> e = vantor::New<Event>();
    e->ConstructCopy(other);
    return e.Get();
}

Event* Event::NewFromPtr(void* ptr)
{
    Ref<Event> e = vantor::New<Event>();
    e->ConstructFromPtr(ptr);
    return e.Get();
}

void Event::Construct()
{
    icall::Get_Event_Init()(this);
}

void Event::ConstructCopy(Event* other)
{
    // Tested before the internal call, so a missing source surfaces as an argument exception. The
    // text goes in through %s and is not read as a format itself.
    if (other == nullptr)
        vantor::RaiseArgumentException("%s", kNullCopySource);
    icall::Get_Event_InitCopy()(this, other);
}

void Event::ConstructFromPtr(void* ptr)
{
    icall::Get_Event_InitPtr()(this, ptr);
}

void Event::Finalize()
{
    FinalizeThenBase(this, [this] { icall::Get_Event_Cleanup()(this); });
}

int32_t Event::get_rawType()
{
    return icall::Get_Event_get_rawType()(this);
}

EventType Event::get_type()
{
    return static_cast<EventType>(icall::Get_Event_get_type()(this));
}

void Event::set_type(EventType value)
{
    icall::Get_Event_set_type()(this, static_cast<int32_t>(value));
}

EventType Event::GetTypeForControl(int32_t controlID)
{
    return static_cast<EventType>(icall::Get_Event_GetTypeForControl()(this, controlID));
}

Vector2 Event::get_mousePosition()
{
    // The internal call writes through the pointer; starting from zero gives a defined result even
    // when nothing is written.
    Vector2 value{};
    icall::Get_Event_Internal_GetMousePosition()(this, &value);
    return value;
}

void Event::set_mousePosition(Vector2 value)
{
    icall::Get_Event_INTERNAL_CALL_Internal_SetMousePosition()(this, &value);
}

Vector2 Event::get_delta()
{
    Vector2 value{};
    icall::Get_Event_Internal_GetMouseDelta()(this, &value);
    return value;
}

void Event::set_delta(Vector2 value)
{
    icall::Get_Event_INTERNAL_CALL_Internal_SetMouseDelta()(this, &value);
}

Ray Event::get_mouseRay()
{
    return Ray::Make(Vector3{0.0f, 1.0f, 0.0f}, Vector3{0.0f, 1.0f, 0.0f});
}

int32_t Event::get_button()
{
    return icall::Get_Event_get_button()(this);
}
void Event::set_button(int32_t value)
{
    icall::Get_Event_set_button()(this, value);
}
EventModifiers Event::get_modifiers()
{
    return static_cast<EventModifiers>(icall::Get_Event_get_modifiers()(this));
}
void Event::set_modifiers(EventModifiers value)
{
    icall::Get_Event_set_modifiers()(this, static_cast<int32_t>(value));
}
float Event::get_pressure()
{
    return icall::Get_Event_get_pressure()(this);
}
void Event::set_pressure(float value)
{
    icall::Get_Event_set_pressure()(this, value);
}
int32_t Event::get_clickCount()
{
    return icall::Get_Event_get_clickCount()(this);
}
void Event::set_clickCount(int32_t value)
{
    icall::Get_Event_set_clickCount()(this, value);
}
char16_t Event::get_character()
{
    return static_cast<char16_t>(icall::Get_Event_get_character()(this));
}
void Event::set_character(char16_t value)
{
    icall::Get_Event_set_character()(this, static_cast<uint16_t>(value));
}
ManagedString* Event::get_commandName()
{
    return icall::Get_Event_get_commandName()(this);
}
void Event::set_commandName(ManagedString* value)
{
    icall::Get_Event_set_commandName()(this, value);
}
KeyCode Event::get_keyCode()
{
    return static_cast<KeyCode>(icall::Get_Event_get_keyCode()(this));
}
void Event::set_keyCode(KeyCode value)
{
    icall::Get_Event_set_keyCode()(this, static_cast<int32_t>(value));
}

// The bit counts from 0 at the low end and must stay below 32, the width of the shifted value.
// With modifiers 5 (bits 0 and 2), bit 2 gives (5 >> 2) & 1 = 1, true, and bit 1 gives 0, false.
bool Event::GetModifierBit(int bit)
{
    return ((static_cast<uint32_t>(get_modifiers()) >> bit) & 1u) != 0;
}

// set_modifiers replaces the whole set, so the current bits are read first and just one is
// changed. From 5, setting bit 1 gives 5 | 2 = 7, and clearing bit 0 gives 5 & ~1 = 4.
void Event::SetModifierBit(int bit, bool value)
{
    const uint32_t mask = 1u << bit;
    const uint32_t modifiers = static_cast<uint32_t>(get_modifiers());
    set_modifiers(static_cast<EventModifiers>(value ? (modifiers | mask) : (modifiers & ~mask)));
}

// Null selects the master event, which Internal_MakeMasterEventCurrent creates. The native pointer
// is read from s_Current after the assignment, so the native side follows the event chosen here
// and not the one before.
void Event::set_current(Event* value)
{
    s_Current = value != nullptr ? Ref<Event>(value) : s_MasterEvent;
    icall::Get_Event_Internal_SetNativeEvent()(s_Current->nativePtr);
}

// Creates the master event on the first call and reuses it afterwards, so repeated calls make no
// new event.
void Event::Internal_MakeMasterEventCurrent()
{
    if (s_MasterEvent.ptr == nullptr)
        s_MasterEvent = New();
    s_Current = s_MasterEvent;
    icall::Get_Event_Internal_SetNativeEvent()(s_MasterEvent->nativePtr);
}

void Event::Use()
{
    icall::Get_Event_Use()(this);
}

bool Event::PopEvent(Event* outEvent)
{
    return icall::BoolResult(icall::Get_Event_PopEvent()(outEvent));
}

int32_t Event::GetEventCount()
{
    return icall::Get_Event_GetEventCount()();
}

bool Event::get_isKey()
{
    const EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

// One comparison covers types 0 to 3, the mouse down, up, move and drag types. The unsigned cast
// turns a negative value into a large one, which then fails the test.
bool Event::get_isMouse()
{
    return static_cast<uint32_t>(get_type()) < 4u;
}

// Reads leading #, ^, & and % as modifier bits 0 to 3, then resolves the rest in three steps: the
// name table, a single character, and last a KeyCode member name. "#^F5" sets bits 0 and 1, leaves
// "f5", finds row 35 and gets key code 282 + 4 = 286 with the function-key bit. A null or empty
// string returns the event with only its type set here, and an unknown name is logged but still
// returns the event.
Event* Event::KeyboardEvent(ManagedString* key)
{
    Ref<Event> e = New();
    e->set_type(EventType::KeyDown);
    if (key == nullptr || key->length == 0)
        return e.Get();
    int32_t i = 0;
    for (; i < key->length; ++i)
    {
        int bit;
        switch (key->Chars()[i])
        {
        case u'#': bit = 0; break;
        case u'^': bit = 1; break;
        case u'&': bit = 2; break;
        case u'%': bit = 3; break;
        default: bit = -1; break;
        }
        // The first unit that is no prefix ends the loop, so "a#" keeps its # as part of the name.
        // A string of prefixes only leaves an empty name, which matches no row and goes on to the
        // enum parse.
        if (bit < 0)
            break;
        e->SetModifierBit(bit, true);
    }
    Ref<ManagedString> name = LowerAscii(key, i);
    if (s_KeyNames.ptr == nullptr)
        s_KeyNames = BuildKeyNames();
    int32_t row = 0;
    if (KeyNames::TryGetValue(s_KeyNames.ptr, name, &row, nullptr))
    {
        ApplyKeyRow(e.Get(), row);
        return e.Get();
    }
    // A name of one unit is its own key code: "a" gives character and key code 97. Every name in
    // the table is longer, so none of these is caught by the lookup above.
    if (name->length == 1)
    {
        const char16_t character = FoldAscii(name->Chars()[0]);
        e->set_character(character);
        e->set_keyCode(static_cast<KeyCode>(character));
        // With a modifier set the character is cleared and only the key code stays: "^a" gives
        // character 0 and key code 97.
        if (e->get_modifiers() != EventModifiers::None)
            e->set_character(0);
        return e.Get();
    }
    try
    {
        e->set_keyCode(static_cast<KeyCode>(vantor::EnumParse(vantor::ClassOf<KeyCode>(), name.ptr, true)));
    }
    catch (const vantor::ManagedException& exception)
    {
        // Only an argument exception, derived ones included, counts as an unknown name; the bare
        // throw passes others on unchanged. After the log the event keeps its key-down type and
        // modifiers, with no key code taken from the string.
        if (vantor::IsInst(exception.GetObject(), vantor::ClassOf<vantor::ArgumentException>()) == nullptr)
            throw;
        vantor::Object* arguments[] = {name.ptr};
        Debug::LogError(math::FormatObjects(kUnknownKeyName, arguments, 1));
    }
    return e.Get();
}

// Starts from 1 and takes the key code for key events or the position's hash for mouse events.
// Unsigned arithmetic lets the product wrap without undefined behaviour. Key code 98 with modifier
// bit 0 gives 98 * 37 = 3626, then 3626 | 1 = 3627. The type is not mixed in, so key-down and
// key-up of one key with the same modifiers share a hash.
int32_t Event::GetHashCode()
{
    uint32_t h = 1;
    if (get_isKey())
        h = static_cast<uint32_t>(get_keyCode());
    if (get_isMouse())
        h = static_cast<uint32_t>(get_mousePosition().GetHashCode());
    return static_cast<int32_t>((h * 37u) | static_cast<uint32_t>(get_modifiers()));
}

bool Event::Equals(vantor::Object* other)
{
    if (other == nullptr)
        return false;
    if (other == this)
        return true;
    // The exact class has to match before the unchecked cast below.
    if (other->klass != klass)
        return false;
    Event* e = static_cast<Event*>(other);
    if (get_type() != e->get_type() || get_modifiers() != e->get_modifiers())
        return false;
    if (get_isKey())
        return get_keyCode() == e->get_keyCode() && get_modifiers() == e->get_modifiers();
    // Compares the squared distance, which avoids a square root: a limit of about 1e-10 means the
    // points lie less than about 0.00001 apart. Points 0.001 apart give 0.000001 and are unequal.
    if (get_isMouse())
        return Vector2::LengthSquared(Vector2::Subtract(get_mousePosition(), e->get_mousePosition())) <
               9.99999944e-11f;
    // Events of other types, such as repaint or layout, equal only the very same object, which was
    // settled above.
    return false;
}

// Picks the text by kind: key, mouse, command, and otherwise the type alone. A key event without a
// character leaves that part out rather than print 0.
ManagedString* Event::ToString()
{
    const EventType type = get_type();
    if (get_isKey())
    {
        if (get_character() == 0)
        {
            vantor::Object* arguments[] = {BoxType(type), BoxModifiers(get_modifiers()), vantor::Box(get_keyCode())};
            return math::FormatObjects("Event:{0}   Modifiers:{1}   KeyCode:{2}", arguments, 3);
        }
        // Widened to an integer so that the box holds a number: 'a' appears as 97.
        const int32_t code = static_cast<int32_t>(get_character());
        vantor::Object* arguments[] = {BoxType(type), vantor::Box(code), BoxModifiers(get_modifiers()),
                                       vantor::Box(get_keyCode())};
        Ref<ManagedString> text =
            math::FormatObjects("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}", arguments, 4);
        char utf8[512];
        return vantor::StringFormat(vantor::StringToUtf8(text.ptr, utf8, sizeof(utf8)), nullptr);
    }
    if (get_isMouse())
    {
        vantor::Object* arguments[] = {BoxType(type), vantor::Box(get_mousePosition()), BoxModifiers(get_modifiers())};
        return math::FormatObjects("Event:{0}   Position:{1}   Modifiers:{2}", arguments, 3);
    }
    if (type == EventType::ValidateCommand || type == EventType::ExecuteCommand)
    {
        vantor::Object* arguments[] = {BoxType(type), get_commandName()};
        return math::FormatObjects("Event:{0}   \"{1}\"", arguments, 2);
    }
    return vantor::ObjectToString(BoxType(type));
}

namespace
{
// From here on, adapters give the methods the form the runtime calls: self first, then the
// arguments, then a Method pointer that goes unused. They only forward, so a change in behaviour
// belongs in the Event members, where native callers get it too.
void Event_ctor(Event* self, const Method*)
{
    Ref<Event>(self)->Construct();
}
void Event_ctor_copy(Event* self, Event* other, const Method*)
{
    Ref<Event>(self)->ConstructCopy(other);
}
void Event_ctor_ptr(Event* self, void* ptr, const Method*)
{
    Ref<Event>(self)->ConstructFromPtr(ptr);
}
void Event_Finalize(Event* self, const Method*)
{
    Ref<Event>(self)->Finalize();
}
int32_t Event_get_rawType(Event* self, const Method*)
{
    return Ref<Event>(self)->get_rawType();
}
EventType Event_get_type(Event* self, const Method*)
{
    return Ref<Event>(self)->get_type();
}
void Event_set_type(Event* self, EventType value, const Method*)
{
    Ref<Event>(self)->set_type(value);
}
EventType Event_GetTypeForControl(Event* self, int32_t controlID, const Method*)
{
    return Ref<Event>(self)->GetTypeForControl(controlID);
}
Vector2 Event_get_mousePosition(Event* self, const Method*)
{
    return Ref<Event>(self)->get_mousePosition();
}
void Event_set_mousePosition(Event* self, Vector2 value, const Method*)
{
    Ref<Event>(self)->set_mousePosition(value);
}
Vector2 Event_get_delta(Event* self, const Method*)
{
    return Ref<Event>(self)->get_delta();
}
void Event_set_delta(Event* self, Vector2 value, const Method*)
{
    Ref<Event>(self)->set_delta(value);
}
Ray Event_get_mouseRay(Event* self, const Method*)
{
    return Ref<Event>(self)->get_mouseRay();
}
void Event_set_mouseRay(Event* self, Ray value, const Method*)
{
    Ref<Event>(self)->set_mouseRay(value);
}
int32_t Event_get_button(Event* self, const Method*)
{
    return Ref<Event>(self)->get_button();
}
void Event_set_button(Event* self, int32_t value, const Method*)
{
    Ref<Event>(self)->set_button(value);
}
EventModifiers Event_get_modifiers(Event* self, const Method*)
{
    return Ref<Event>(self)->get_modifiers();
}
void Event_set_modifiers(Event* self, EventModifiers value, const Method*)
{
    Ref<Event>(self)->set_modifiers(value);
}
float Event_get_pressure(Event* self, const Method*)
{
    return Ref<Event>(self)->get_pressure();
}
void Event_set_pressure(Event* self, float value, const Method*)
{
    Ref<Event>(self)->set_pressure(value);
}
int32_t Event_get_clickCount(Event* self, const Method*)
{
    return Ref<Event>(self)->get_clickCount();
}
void Event_set_clickCount(Event* self, int32_t value, const Method*)
{
    Ref<Event>(self)->set_clickCount(value);
}
char16_t Event_get_character(Event* self, const Method*)
{
    return Ref<Event>(self)->get_character();
}
void Event_set_character(Event* self, char16_t value, const Method*)
{
    Ref<Event>(self)->set_character(value);
}
ManagedString* Event_get_commandName(Event* self, const Method*)
{
    return Ref<Event>(self)->get_commandName();
}
void Event_set_commandName(Event* self, ManagedString* value, const Method*)
{
    Ref<Event>(self)->set_commandName(value);
}
KeyCode Event_get_keyCode(Event* self, const Method*)
{
    return Ref<Event>(self)->get_keyCode();
}
void Event_set_keyCode(Event* self, KeyCode value, const Method*)
{
    Ref<Event>(self)->set_keyCode(value);
}
// The bit is fixed at registration, where 0 to 5 are shift, control, alt, command, numeric and
// capsLock, and 6 is functionKey. Bit 6 is registered with a getter alone; ApplyKeyRow sets it
// from native code.
template <int Bit> bool Event_GetBit(Event* self, const Method*)
{
    return Ref<Event>(self)->GetModifierBit(Bit);
}
template <int Bit> void Event_SetBit(Event* self, bool value, const Method*)
{
    Ref<Event>(self)->SetModifierBit(Bit, value);
}
// A static method has no object, so the first parameter is an unused pointer that keeps the
// arguments in the same positions.
Event* Event_get_current(void*, const Method*)
{
    return Event::get_current();
}
void Event_set_current(void*, Event* value, const Method*)
{
    Event::set_current(value);
}
void Event_Internal_MakeMasterEventCurrent(void*, const Method*)
{
    Event::Internal_MakeMasterEventCurrent();
}
void Event_Use(Event* self, const Method*)
{
    Ref<Event>(self)->Use();
}
bool Event_PopEvent(void*, Event* outEvent, const Method*)
{
    return Event::PopEvent(outEvent);
}
int32_t Event_GetEventCount(void*, const Method*)
{
    return Event::GetEventCount();
}
bool Event_get_isKey(Event* self, const Method*)
{
    return Ref<Event>(self)->get_isKey();
}
bool Event_get_isMouse(Event* self, const Method*)
{
    return Ref<Event>(self)->get_isMouse();
}
Event* Event_KeyboardEvent(void*, ManagedString* key, const Method*)
{
    return Event::KeyboardEvent(key);
}
int32_t Event_GetHashCode(Event* self, const Method*)
{
    return Ref<Event>(self)->GetHashCode();
}
bool Event_Equals(Event* self, vantor::Object* other, const Method*)
{
    return Ref<Event>(self)->Equals(other);
}
ManagedString* Event_ToString(Event* self, const Method*)
{
    return Ref<Event>(self)->ToString();
}
} // namespace

// The three .ctor entries share a name and differ by their parameters: none, an event to copy, or
// a pointer. GetHashCode, Equals and ToString are listed as virtual, like the finaliser, since
// they stand in for the base object's methods.
VANTOR_CLASS_BEGIN(Event, "KavraEngine", "Event", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(nativePtr, vantor::kFieldPrivate)
VANTOR_FIELD(ownsNative, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_Current, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_MasterEvent, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_KeyNames, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Event_ctor)
VANTOR_METHOD(".ctor", &Event_ctor_copy)
VANTOR_METHOD(".ctor", &Event_ctor_ptr)
VANTOR_VIRTUAL_METHOD("Finalize", &Event_Finalize)
VANTOR_METHOD("get_rawType", &Event_get_rawType)
VANTOR_METHOD("get_type", &Event_get_type)
VANTOR_METHOD("set_type", &Event_set_type)
VANTOR_METHOD("GetTypeForControl", &Event_GetTypeForControl)
VANTOR_METHOD("get_mousePosition", &Event_get_mousePosition)
VANTOR_METHOD("set_mousePosition", &Event_set_mousePosition)
VANTOR_METHOD("get_delta", &Event_get_delta)
VANTOR_METHOD("set_delta", &Event_set_delta)
VANTOR_METHOD("get_mouseRay", &Event_get_mouseRay)
VANTOR_METHOD("set_mouseRay", &Event_set_mouseRay)
VANTOR_METHOD("get_button", &Event_get_button)
VANTOR_METHOD("set_button", &Event_set_button)
VANTOR_METHOD("get_modifiers", &Event_get_modifiers)
VANTOR_METHOD("set_modifiers", &Event_set_modifiers)
VANTOR_METHOD("get_pressure", &Event_get_pressure)
VANTOR_METHOD("set_pressure", &Event_set_pressure)
VANTOR_METHOD("get_clickCount", &Event_get_clickCount)
VANTOR_METHOD("set_clickCount", &Event_set_clickCount)
VANTOR_METHOD("get_character", &Event_get_character)
VANTOR_METHOD("set_character", &Event_set_character)
VANTOR_METHOD("get_commandName", &Event_get_commandName)
VANTOR_METHOD("set_commandName", &Event_set_commandName)
VANTOR_METHOD("get_keyCode", &Event_get_keyCode)
VANTOR_METHOD("set_keyCode", &Event_set_keyCode)
VANTOR_METHOD("get_shift", &Event_GetBit<0>)
VANTOR_METHOD("set_shift", &Event_SetBit<0>)
VANTOR_METHOD("get_control", &Event_GetBit<1>)
VANTOR_METHOD("set_control", &Event_SetBit<1>)
VANTOR_METHOD("get_alt", &Event_GetBit<2>)
VANTOR_METHOD("set_alt", &Event_SetBit<2>)
VANTOR_METHOD("get_command", &Event_GetBit<3>)
VANTOR_METHOD("set_command", &Event_SetBit<3>)
VANTOR_METHOD("get_numeric", &Event_GetBit<4>)
VANTOR_METHOD("set_numeric", &Event_SetBit<4>)
VANTOR_METHOD("get_capsLock", &Event_GetBit<5>)
VANTOR_METHOD("set_capsLock", &Event_SetBit<5>)
VANTOR_METHOD("get_functionKey", &Event_GetBit<6>)
VANTOR_STATIC_METHOD("get_current", &Event_get_current)
VANTOR_STATIC_METHOD("set_current", &Event_set_current)
VANTOR_STATIC_METHOD("Internal_MakeMasterEventCurrent", &Event_Internal_MakeMasterEventCurrent)
VANTOR_METHOD("Use", &Event_Use)
VANTOR_STATIC_METHOD("PopEvent", &Event_PopEvent)
VANTOR_STATIC_METHOD("GetEventCount", &Event_GetEventCount)
VANTOR_METHOD("get_isKey", &Event_get_isKey)
VANTOR_METHOD("get_isMouse", &Event_get_isMouse)
VANTOR_STATIC_METHOD("KeyboardEvent", &Event_KeyboardEvent)
VANTOR_VIRTUAL_METHOD("GetHashCode", &Event_GetHashCode)
VANTOR_VIRTUAL_METHOD("Equals", &Event_Equals)
VANTOR_VIRTUAL_METHOD("ToString", &Event_ToString)
VANTOR_CLASS_END()
} // namespace kavraengine

// Stands outside the namespace, so the types are spelt in full. The first four names are the mouse
// types that get_isMouse tests as 0 to 3.
VANTOR_ENUM_BEGIN(kavraengine::EventType, "KavraEngine", "EventType")
VANTOR_ENUM_VALUE(kavraengine::EventType, MouseDown)
VANTOR_ENUM_VALUE(kavraengine::EventType, MouseUp)
VANTOR_ENUM_VALUE(kavraengine::EventType, MouseMove)
VANTOR_ENUM_VALUE(kavraengine::EventType, MouseDrag)
VANTOR_ENUM_VALUE(kavraengine::EventType, KeyDown)
VANTOR_ENUM_VALUE(kavraengine::EventType, KeyUp)
VANTOR_ENUM_VALUE(kavraengine::EventType, Repaint)
VANTOR_ENUM_VALUE(kavraengine::EventType, Layout)
VANTOR_ENUM_VALUE(kavraengine::EventType, Ignore)
VANTOR_ENUM_VALUE(kavraengine::EventType, Used)
VANTOR_ENUM_VALUE(kavraengine::EventType, ValidateCommand)
VANTOR_ENUM_VALUE(kavraengine::EventType, ExecuteCommand)
VANTOR_CLASS_END()

VANTOR_ENUM_BEGIN(kavraengine::EventModifiers, "KavraEngine", "EventModifiers")
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, None)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, Shift)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, Control)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, Alt)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, Command)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, Numeric)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, CapsLock)
VANTOR_ENUM_VALUE(kavraengine::EventModifiers, FunctionKey)
VANTOR_CLASS_END()
