#pragma once

// KavraEngine.Input: keys, buttons and axes of the engine's input manager, the mouse and the typed and
// composition text, for scripts. Key codes run from 1 to 569 (0 is none); the mouse buttons 0-6 are the
// codes 323-329.

#include <cstddef>

#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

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

// One touch of the current input frame: 40 bytes, the platform layer's record byte for byte.
struct Touch
{
    VANTOR_DECLARE_CLASS(Touch);

    int32_t m_FingerId; // the touch's slot (0-127), stable while the touch lasts
    Vector2 m_Position; // screen pixels
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta; // since the previous input frame
    float m_TimeDelta;       // [s] since the previous change
    int32_t m_TapCount;
    int32_t m_Phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled

    int32_t GetFingerId() const { return m_FingerId; }
    Vector2 GetPosition() const { return m_Position; }
    Vector2 GetDeltaPosition() const { return m_PositionDelta; }
    int32_t GetTapCount() const { return m_TapCount; }
    int32_t GetPhase() const { return m_Phase; }
};
static_assert(sizeof(Touch) == 40 && offsetof(Touch, m_FingerId) == 0 && offsetof(Touch, m_Position) == 4 &&
                  offsetof(Touch, m_RawPosition) == 12 && offsetof(Touch, m_PositionDelta) == 20 &&
                  offsetof(Touch, m_TimeDelta) == 28 && offsetof(Touch, m_TapCount) == 32 &&
                  offsetof(Touch, m_Phase) == 36,
              "Touch is the platform layer's 40-byte touch record");

// The device's motion sensors. Every member passes the gyroscope's index to the engine, which has one
// sensor set and ignores it.
struct Gyroscope : vantor::Object
{
    VANTOR_DECLARE_CLASS(Gyroscope);

    int32_t m_GyroIndex;

    static Gyroscope* New(int32_t index);
    Vector3 get_rotationRateUnbiased();
    Vector3 get_gravity();
    Quaternion get_attitude();
    void set_enabled(bool enabled);
    // [s]; the platform clamps it to 1/60-1.
    void set_updateInterval(float seconds);
};

struct Input : vantor::Object
{
    VANTOR_DECLARE_CLASS(Input);

    static vantor::Ref<Gyroscope> m_MainGyro;
    // The main gyroscope: created on first use, the same object afterwards.
    static Gyroscope* get_gyro();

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
    // Whether the device has a touch screen (the platform's answer; true when it gives none).
    static bool IsTouchSupported();
    static bool get_anyKeyDown();
    static vantor::ManagedString* get_inputString();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static vantor::ManagedString* get_compositionString();
    static void set_compositionCursorPos(Vector2 position);
    static int32_t get_touchCount();
    // An index outside the current touches raises KavraException.
    static Touch GetTouch(int32_t index);
    // Every touch of the frame in order; raises like GetTouch when the touches shrink meanwhile.
    static vantor::ManagedArray* GetTouches();
    static void set_compensateSensors(bool compensate);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::KeyCode);
VANTOR_DECLARE_ENUM(kavraengine::IMECompositionMode);
