#pragma once

// Input helpers: SteeringResponse maps the published tilt roll to a steering value and to a limited tilt
// angle through two curves built from the player's tilt range; TouchTracker turns one-finger drags and
// two-finger pinches into per-frame values; GyroAttitude hands out the main gyroscope's attitude in the
// engine's frame.

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct SteeringResponse : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(SteeringResponse);
    vantor::Ref<kavraengine::AnimationCurve> steeringCurve;
    vantor::Ref<kavraengine::AnimationCurve> tiltAngleCurve;

    // The last instance that woke.
    static vantor::Ref<SteeringResponse> Instance;

    void Awake();
    // Both curves from the current tilt range (GameGlobals::TouchSteerRange).
    void BuildCurves();
    // -1..1: the steering curve at minus the published roll.
    float GetSteering();
    // [degrees] the tilt-angle curve at the published roll.
    float GetTiltAngle();
};

struct TouchTracker : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(TouchTracker);
    bool trackingEnabled;
    kavraengine::Vector2 dragTotal;      // [pixels] since the single finger went down
    kavraengine::Vector2 dragDelta;      // [pixels] this frame
    float pinchDelta;                    // [pixels] this frame
    kavraengine::Vector2 pinchAxisDelta; // [pixels] this frame, signed by the spread's direction
    float steerRate;                     // a setting the steering rotator integrates
    kavraengine::Vector3 lastTouchPosition;
    kavraengine::Vector3 lastPinchSpan;
    float lastPinchDistance;

    static vantor::Ref<TouchTracker> Instance;

    void Construct();
    void Awake();
    void Update();
};

struct GyroAttitude : vantor::Object
{
    VANTOR_DECLARE_CLASS(GyroAttitude);
    static bool initialised;

    static bool IsSupported();
    // Identity without a gyroscope.
    static kavraengine::Quaternion GetAttitude();
};

// Touch phases of the engine's touch records.
enum TouchPhase : int32_t
{
    kTouchBegan = 0,
    kTouchMoved = 1,
    kTouchStationary = 2,
    kTouchEnded = 3,
    kTouchCanceled = 4,
};

inline kavraengine::Vector3 TouchPoint(const kavraengine::Touch& touch)
{
    return kavraengine::Vector3{touch.m_Position.x, touch.m_Position.y, 0.0f};
}
} // namespace game
