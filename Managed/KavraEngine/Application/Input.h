#pragma once

// KavraEngine.Input: keys, buttons and axes of the engine's input manager, the mouse and the typed and
// composition text, for scripts. Key codes run from 1 to 569 (0 is none); the mouse buttons 0-6 are the
// codes 323-329.

#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace kavraengine
{
enum class KeyCode : int32_t
{
    None = 0,
    Mouse0 = 323,
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

struct Input : vantor::Object
{
    VANTOR_DECLARE_CLASS(Input);

    // Code 0 answers false; a code outside 0-569 raises KavraException.
    static bool GetKey(KeyCode key);
    // An unknown name raises KavraException.
    static bool GetKey(vantor::ManagedString* name);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyDown(vantor::ManagedString* name);
    static bool GetKeyUp(KeyCode key);
    // Unknown axis and button names read as 0 and false.
    static float GetAxis(vantor::ManagedString* axisName);
    static float GetAxisRaw(vantor::ManagedString* axisName);
    static bool GetButton(vantor::ManagedString* buttonName);
    static bool GetButtonDown(vantor::ManagedString* buttonName);
    // Buttons outside 0-6 answer false.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector3 get_mouseScrollDelta();
    static bool IsMousePresent() { return false; }
    static bool IsTouchSupported() { return true; }
    static bool get_anyKeyDown();
    static vantor::ManagedString* get_inputString();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static vantor::ManagedString* get_compositionString();
    static void set_compositionCursorPos(Vector2 position);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::KeyCode);
VANTOR_DECLARE_ENUM(kavraengine::IMECompositionMode);
