// The callbacks of KavraEngine.Input over the input manager: the three key-state bit sets (held, gone down
// this frame, gone up this frame), the virtual axes, the mouse and the typed and composition text, and the
// touches of the platform layer through its input host functions. Before the input manager exists every
// reader answers 0, false or "" and the setters change nothing. Also the callbacks of
// KavraEngine.TouchScreenKeyboard over the platform's keyboard record, which the managed keyboard holds in
// its first field.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"

namespace
{
// Key code of mouse button 0; buttons 0-6 are the codes 323-329.
constexpr int kMouseButton0 = 323;
constexpr int kMouseButtonCount = 7;

enum KeySet
{
    kHeldOrDown,
    kDown,
    kUp,
};

bool ReadKey(const InputManager& input, int code, KeySet set)
{
    switch (set)
    {
    case kHeldOrDown:
        return input.IsKeyPressed(code);
    case kDown:
        return input.IsKeyDownThisFrame(code);
    case kUp:
        return input.GetKeyUp(code);
    }
    return false;
}

ScriptingBool KeyByCode(int32_t code, KeySet set)
{
    if (code == 0)
        return ToScriptingBool(false);
    if (code < 0 || code >= kKeyCodeCount)
        ScriptingRaiseKavraException("Invalid KeyCode enum.");
    const InputManager* input = GetInputManagerPtr();
    return ToScriptingBool(input != nullptr && ReadKey(*input, code, set));
}

ScriptingBool KeyByName(ScriptingStringPtr name, KeySet set)
{
    ScriptStringArg text(name);
    const int code = KeyCodeFromName(text.AsUtf8());
    if (code == 0)
        ScriptingRaiseKavraException("Input Key named: %s is unknown", text.CStr());
    return KeyByCode(code, set);
}

// A button number outside 0-6 would address a bit past the mouse codes (or outside the sets): false.
ScriptingBool MouseButton(int32_t button, KeySet set)
{
    if (button < 0 || button >= kMouseButtonCount)
        return ToScriptingBool(false);
    return KeyByCode(kMouseButton0 + button, set);
}

ScriptingStringPtr NewString(const std::string& text)
{
    return ScriptingStringNewWithLength(text.c_str(), text.size());
}

// The managed keyboard's argument struct: five unsigned words, each flag 0 or 1 (any nonzero is true).
struct KeyboardArguments
{
    uint32_t keyboardType;
    uint32_t autocorrection;
    uint32_t multiline;
    uint32_t secure;
    uint32_t alert;
};
static_assert(sizeof(KeyboardArguments) == 20);

// The keyboard's record; null for a null or destroyed keyboard (or an object that cannot hold one).
void* KeyboardRecord(ScriptingObjectPtr keyboard)
{
    return ScriptingObjectGetTrackedRecord(keyboard);
}
} // namespace

ScriptingBool Input_GetKeyInt(int32_t code)
{
    return KeyByCode(code, kHeldOrDown);
}

ScriptingBool Input_GetKeyString(ScriptingStringPtr name)
{
    return KeyByName(name, kHeldOrDown);
}

ScriptingBool Input_GetKeyDownInt(int32_t code)
{
    return KeyByCode(code, kDown);
}

ScriptingBool Input_GetKeyDownString(ScriptingStringPtr name)
{
    return KeyByName(name, kDown);
}

ScriptingBool Input_GetKeyUpInt(int32_t code)
{
    return KeyByCode(code, kUp);
}

float Input_GetAxis(ScriptingStringPtr name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxis(ScriptStringArg(name).AsUtf8()) : 0.0f;
}

float Input_GetAxisRaw(ScriptingStringPtr name)
{
    const InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetAxisRaw(ScriptStringArg(name).AsUtf8()) : 0.0f;
}

ScriptingBool Input_GetButton(ScriptingStringPtr name)
{
    const InputManager* input = GetInputManagerPtr();
    return ToScriptingBool(input != nullptr && input->GetButton(ScriptStringArg(name).AsUtf8()));
}

// Only key-or-button axes (type 0) count.
ScriptingBool Input_GetButtonDown(ScriptingStringPtr name)
{
    const InputManager* input = GetInputManagerPtr();
    return ToScriptingBool(input != nullptr && input->GetButtonDown(ScriptStringArg(name).AsUtf8()));
}

ScriptingBool Input_GetMouseButton(int32_t button)
{
    return MouseButton(button, kHeldOrDown);
}

ScriptingBool Input_GetMouseButtonDown(int32_t button)
{
    return MouseButton(button, kDown);
}

ScriptingBool Input_GetMouseButtonUp(int32_t button)
{
    return MouseButton(button, kUp);
}

void Input_INTERNAL_get_mousePosition(Vector3f* result)
{
    const InputManager* input = GetInputManagerPtr();
    *result = input != nullptr ? Vector3f(input->GetMousePosition()[0], input->GetMousePosition()[1], 0.0f)
                               : Vector3f(0.0f, 0.0f, 0.0f);
}

void Input_INTERNAL_get_mouseScrollDelta(Vector3f* result)
{
    const InputManager* input = GetInputManagerPtr();
    *result = input != nullptr
                  ? Vector3f(input->GetMouseScrollDelta()[0], input->GetMouseScrollDelta()[1], 0.0f)
                  : Vector3f(0.0f, 0.0f, 0.0f);
}

ScriptingBool Input_get_anyKeyDown()
{
    const InputManager* input = GetInputManagerPtr();
    return ToScriptingBool(input != nullptr && input->GetAnyKeyDown());
}

ScriptingStringPtr Input_get_inputString()
{
    InputManager* input = GetInputManagerPtr();
    return NewString(input != nullptr ? input->GetInputString() : std::string());
}

void Input_set_imeCompositionMode(int32_t mode)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_get_compositionString()
{
    InputManager* input = GetInputManagerPtr();
    return NewString(input != nullptr ? input->GetCompositionString() : std::string());
}

void Input_INTERNAL_set_compositionCursorPos(Vector2f* position)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetCompositionCursorPos(position->x, position->y);
}

int32_t Input_get_touchCount()
{
    const InputHostFunctions& host = GetInputHostFunctions();
    return host.touchCount != nullptr ? static_cast<int32_t>(host.touchCount()) : 0;
}

ScriptingBool Input_get_touchSupported()
{
    const InputHostFunctions& host = GetInputHostFunctions();
    return ToScriptingBool(host.touchSupported == nullptr || host.touchSupported());
}

// The count is read anew, so a touch table that shrank since get_touchCount raises here.
HostTouchRecord Input_GetTouch(int32_t index)
{
    HostTouchRecord record{};
    const InputHostFunctions& host = GetInputHostFunctions();
    const unsigned count = host.touchCount != nullptr ? host.touchCount() : 0u;
    if (index < 0 || static_cast<unsigned>(index) >= count)
        ScriptingRaiseKavraException("Index out of bounds.");
    if (host.touchByIndex == nullptr || !host.touchByIndex(static_cast<unsigned>(index), record))
        ScriptingRaiseKavraException("Internal error.");
    return record;
}

void Input_set_compensateSensors(ScriptingBool compensate)
{
    const InputHostFunctions& host = GetInputHostFunctions();
    if (host.setCompensateSensors != nullptr)
        host.setCompensateSensors(compensate != 0);
}

// There is one sensor set: the main gyroscope is 0 and every gyroscope call ignores its index.
int32_t Input_mainGyroIndex_Internal()
{
    return 0;
}

Vector3f Gyroscope_rotationRateUnbiased_Internal(int32_t)
{
    float value[3] = {0.0f, 0.0f, 0.0f};
    if (const auto read = GetInputHostFunctions().gyroRotationRateUnbiased)
        read(value);
    return Vector3f(value[0], value[1], value[2]);
}

Vector3f Gyroscope_gravity_Internal(int32_t)
{
    float value[3] = {0.0f, 0.0f, 0.0f};
    if (const auto read = GetInputHostFunctions().gyroGravity)
        read(value);
    return Vector3f(value[0], value[1], value[2]);
}

Quaternionf Gyroscope_attitude_Internal(int32_t)
{
    float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (const auto read = GetInputHostFunctions().gyroAttitude)
        read(value);
    return Quaternionf(value[0], value[1], value[2], value[3]);
}

void Gyroscope_setEnabled_Internal(int32_t, ScriptingBool enabled)
{
    if (const auto set = GetInputHostFunctions().setGyroEnabled)
        set(enabled != 0);
}

void Gyroscope_setUpdateInterval_Internal(int32_t, float seconds)
{
    if (const auto set = GetInputHostFunctions().setGyroUpdateInterval)
        set(seconds);
}

// The keyboard callbacks raise nothing: a null or destroyed keyboard answers "" or false and changes
// nothing.
void TouchScreenKeyboard_TouchScreenKeyboard_InternalConstructorHelper(ScriptingObjectPtr self,
                                                                       const KeyboardArguments* arguments,
                                                                       ScriptingStringPtr text,
                                                                       ScriptingStringPtr placeholder)
{
    if (self == nullptr || arguments == nullptr)
        return;
    const InputHostFunctions& host = GetInputHostFunctions();
    // A second construction of the same object lets go of the first record instead of losing it.
    void* previous = KeyboardRecord(self);
    if (!ScriptingObjectSetTrackedRecord(self, nullptr))
        return;
    if (previous != nullptr && host.keyboardRelease != nullptr)
        host.keyboardRelease(previous);
    if (host.keyboardOpen == nullptr)
        return;
    const ScriptStringArg initial(text);
    const ScriptStringArg hint(placeholder);
    void* record = host.keyboardOpen(initial.IsNull() ? nullptr : initial.CStr(),
                                     static_cast<int>(arguments->keyboardType),
                                     arguments->autocorrection != 0, arguments->multiline != 0,
                                     arguments->secure != 0, arguments->alert != 0, hint.CStr());
    ScriptingObjectSetTrackedRecord(self, record);
}

// The on-screen keyboard stays as it is.
void TouchScreenKeyboard_Destroy(ScriptingObjectPtr self)
{
    void* record = KeyboardRecord(self);
    if (record == nullptr)
        return;
    ScriptingObjectSetTrackedRecord(self, nullptr);
    if (const auto release = GetInputHostFunctions().keyboardRelease)
        release(record);
}

ScriptingStringPtr TouchScreenKeyboard_get_text(ScriptingObjectPtr self)
{
    std::string text;
    const auto read = GetInputHostFunctions().keyboardGetText;
    if (KeyboardRecord(self) != nullptr && read != nullptr)
        read(text);
    return NewString(text);
}

void TouchScreenKeyboard_set_text(ScriptingObjectPtr self, ScriptingStringPtr text)
{
    const auto write = GetInputHostFunctions().keyboardSetText;
    if (KeyboardRecord(self) != nullptr && write != nullptr)
        write(ScriptStringArg(text).CStr());
}

// Static: the text field of whatever keyboard is shown.
void TouchScreenKeyboard_set_hideInput(ScriptingBool hidden)
{
    if (const auto set = GetInputHostFunctions().keyboardSetInputHidden)
        set(hidden != 0);
}

ScriptingBool TouchScreenKeyboard_get_active(ScriptingObjectPtr self)
{
    const auto read = GetInputHostFunctions().keyboardIsActive;
    return ToScriptingBool(KeyboardRecord(self) != nullptr && read != nullptr && read());
}

void TouchScreenKeyboard_set_active(ScriptingObjectPtr self, ScriptingBool active)
{
    void* record = KeyboardRecord(self);
    const auto set = GetInputHostFunctions().keyboardSetActive;
    if (record != nullptr && set != nullptr)
        set(record, active != 0);
}

ScriptingBool TouchScreenKeyboard_get_done(ScriptingObjectPtr self)
{
    const auto read = GetInputHostFunctions().keyboardIsDone;
    return ToScriptingBool(KeyboardRecord(self) != nullptr && read != nullptr && read());
}

ScriptingBool TouchScreenKeyboard_get_wasCanceled(ScriptingObjectPtr self)
{
    const auto read = GetInputHostFunctions().keyboardWasCanceled;
    return ToScriptingBool(KeyboardRecord(self) != nullptr && read != nullptr && read());
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/InputBindings.def"
#undef KAVRA_BINDING
