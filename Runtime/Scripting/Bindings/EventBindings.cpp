// The callbacks of KavraEngine.Event: the managed event holds a native InputEvent in its first field and,
// beside it, the ownership mark. Init and InitCopy make a record of the event's own (mark 1); InitPtr only
// wraps a record (mark 0), so Cleanup, which frees owned records only, never frees one it did not make.
// A null event, or one without a record, raises System.NullReferenceException "GetRef". The type getters
// filter the stored type through the GUI state's rules. The owned records are also listed natively, so
// that a record only a managed static holds (the master event lives for the process) stays reachable for
// native leak checks, which do not see the managed heap.

#include <cstdint>
#include <unordered_set>

#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
constexpr MemoryLabel kEventLabel = kMemScriptingNativeRuntime;

struct EventFields
{
    InputEvent* record;
    int32_t ownsRecord;
};

EventFields& FieldsOf(ScriptingObjectPtr self)
{
    return *reinterpret_cast<EventFields*>(reinterpret_cast<char*>(self) + sizeof(vantor::ManagedObjectHeader));
}

InputEvent& RecordOf(ScriptingObjectPtr self)
{
    InputEvent* record = self != nullptr ? FieldsOf(self).record : nullptr;
    if (record == nullptr)
        RaiseNullReferenceException("GetRef");
    return *record;
}

// Main thread only, as the bindings.
std::unordered_set<InputEvent*>& OwnedRecords()
{
    static auto* s_Records = new std::unordered_set<InputEvent*>();
    return *s_Records;
}

InputEvent* NewOwnedRecord()
{
    InputEvent* record = KAVRA_NEW(InputEvent, kEventLabel)();
    OwnedRecords().insert(record);
    return record;
}

void DeleteOwnedRecord(InputEvent* record)
{
    OwnedRecords().erase(record);
    KAVRA_DELETE(record, kEventLabel);
}

void Store(ScriptingObjectPtr self, InputEvent* record, bool owned)
{
    FieldsOf(self).record = record;
    FieldsOf(self).ownsRecord = owned ? 1 : 0;
}
} // namespace

void Event_Init(ScriptingObjectPtr self)
{
    if (self != nullptr)
        Store(self, NewOwnedRecord(), true);
}

void Event_Cleanup(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    EventFields& fields = FieldsOf(self);
    InputEvent* record = fields.record;
    const bool owned = fields.ownsRecord != 0;
    fields.record = nullptr;
    fields.ownsRecord = 0;
    if (record != nullptr && owned)
        DeleteOwnedRecord(record);
}

void Event_InitCopy(ScriptingObjectPtr self, ScriptingObjectPtr other)
{
    InputEvent* record = NewOwnedRecord();
    InputEvent* source = other != nullptr ? FieldsOf(other).record : nullptr;
    if (source == nullptr)
    {
        DeleteOwnedRecord(record);
        RaiseNullReferenceException("GetRef");
    }
    *record = *source;
    if (self != nullptr)
        Store(self, record, true);
    else
        DeleteOwnedRecord(record);
}

void Event_InitPtr(ScriptingObjectPtr self, void* pointer)
{
    if (self != nullptr)
        Store(self, static_cast<InputEvent*>(pointer), false);
}

int32_t Event_get_rawType(ScriptingObjectPtr self)
{
    return RecordOf(self).type;
}

// Without a GUI state (no GUI has started) the stored type.
int32_t Event_get_type(ScriptingObjectPtr self)
{
    const InputEvent& record = RecordOf(self);
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? GetFilteredEventType(*state, record) : record.type;
}

void Event_set_type(ScriptingObjectPtr self, int32_t type)
{
    RecordOf(self).type = static_cast<InputEvent::Type>(type);
}

int32_t Event_GetTypeForControl(ScriptingObjectPtr self, int32_t controlID)
{
    const InputEvent& record = RecordOf(self);
    const GUIState* state = GetGUIStatePtr();
    return state != nullptr ? GetEventTypeForControl(*state, record, controlID) : record.type;
}

void Event_INTERNAL_CALL_Internal_SetMousePosition(ScriptingObjectPtr self, const Vector2f* value)
{
    InputEvent& record = RecordOf(self);
    record.mousePosition[0] = value->x;
    record.mousePosition[1] = value->y;
}

void Event_Internal_GetMousePosition(ScriptingObjectPtr self, Vector2f* value)
{
    const InputEvent& record = RecordOf(self);
    *value = Vector2f(record.mousePosition[0], record.mousePosition[1]);
}

void Event_INTERNAL_CALL_Internal_SetMouseDelta(ScriptingObjectPtr self, const Vector2f* value)
{
    InputEvent& record = RecordOf(self);
    record.delta[0] = value->x;
    record.delta[1] = value->y;
}

void Event_Internal_GetMouseDelta(ScriptingObjectPtr self, Vector2f* value)
{
    const InputEvent& record = RecordOf(self);
    *value = Vector2f(record.delta[0], record.delta[1]);
}

int32_t Event_get_button(ScriptingObjectPtr self)
{
    return RecordOf(self).button;
}
void Event_set_button(ScriptingObjectPtr self, int32_t value)
{
    RecordOf(self).button = value;
}
int32_t Event_get_modifiers(ScriptingObjectPtr self)
{
    return RecordOf(self).modifiers;
}
void Event_set_modifiers(ScriptingObjectPtr self, int32_t value)
{
    RecordOf(self).modifiers = value;
}
float Event_get_pressure(ScriptingObjectPtr self)
{
    return RecordOf(self).pressure;
}
void Event_set_pressure(ScriptingObjectPtr self, float value)
{
    RecordOf(self).pressure = value;
}
int32_t Event_get_clickCount(ScriptingObjectPtr self)
{
    return RecordOf(self).clickCount;
}
void Event_set_clickCount(ScriptingObjectPtr self, int32_t value)
{
    RecordOf(self).clickCount = value;
}
uint16_t Event_get_character(ScriptingObjectPtr self)
{
    return RecordOf(self).character;
}
void Event_set_character(ScriptingObjectPtr self, uint16_t value)
{
    RecordOf(self).character = value;
}

ScriptingStringPtr Event_get_commandName(ScriptingObjectPtr self)
{
    const char* name = RecordOf(self).GetCommandName();
    return ScriptingStringNew(name != nullptr ? name : "");
}

// A command name comes only from the engine's input layer.
void Event_set_commandName(ScriptingObjectPtr, ScriptingStringPtr) {}

uint16_t Event_get_keyCode(ScriptingObjectPtr self)
{
    return RecordOf(self).keyCode;
}
void Event_set_keyCode(ScriptingObjectPtr self, int32_t value)
{
    RecordOf(self).keyCode = static_cast<uint16_t>(value);
}

// Any record, null included (the state's own record then serves).
void Event_Internal_SetNativeEvent(void* record)
{
    if (GUIState* state = GetGUIStatePtr())
        state->SetCurrentEvent(static_cast<InputEvent*>(record));
}

void Event_Use(ScriptingObjectPtr self)
{
    RecordOf(self).type = InputEvent::kUsed;
}

uint32_t Event_PopEvent(ScriptingObjectPtr outEvent)
{
    InputEvent& record = RecordOf(outEvent);
    InputEventQueue* queue = GetInputEventQueue();
    if (queue == nullptr || queue->GetCount() == 0)
        return 0;
    record = queue->GetEvent(0);
    queue->RemoveEvent(0);
    return 1;
}

int32_t Event_GetEventCount()
{
    const InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr ? queue->GetCount() : 0;
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/EventBindings.def"
#undef KAVRA_BINDING
