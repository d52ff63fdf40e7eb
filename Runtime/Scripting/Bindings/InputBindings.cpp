// The callbacks of KavraEngine.Input over the input manager: the three key-state bit sets (held, gone down
// this frame, gone up this frame), the virtual axes, the mouse and the typed and composition text, and the
// touches of the platform layer through its input host functions. Before the input manager exists every
// reader answers 0, false or "" and the setters change nothing.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/KeyCodes.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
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

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/InputBindings.def"
#undef KAVRA_BINDING
