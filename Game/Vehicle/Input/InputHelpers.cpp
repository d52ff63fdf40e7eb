/*
 * Turns device input into values for other code to poll: tilt roll through two curves, touches
 * into drags and pinches, and the gyroscope into an attitude. SteeringResponse and TouchTracker
 * publish themselves in a static Instance from Awake, so a later one to wake replaces the earlier.
 * SteeringResponse evaluates on demand, but its curves exist only after BuildCurves; TouchTracker
 * instead refreshes its fields in Update. GyroAttitude sets the sensor up at the first query.
 */
#include "Game/Vehicle/Input/InputHelpers.h"

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

Ref<SteeringResponse> SteeringResponse::Instance;
Ref<TouchTracker> TouchTracker::Instance;
bool GyroAttitude::initialised = false;

namespace
{
// Builds a curve that mirrors its sign around zero and returns to 0 at a half turn either way. The
// times rise only while range lies between 0 and 90. With range 30 and both levels 1, the keys at
// 0, 30, 90 and 180 hold 0, 1, 1 and 0, and the negative side holds the opposite values.
ke::AnimationCurve* SevenKeyCurve(float range, float outer, float inner)
{
    const float times[] = {-180.0f, -90.0f, -range, 0.0f, range, 90.0f, 180.0f};
    const float values[] = {0.0f, -outer, -inner, 0.0f, inner, outer, 0.0f};
    Ref<vantor::ArrayOf<ke::Keyframe>> keys = vantor::ArrayOf<ke::Keyframe>::New(7);
    for (int32_t i = 0; i < 7; ++i)
        (*keys)[i] = ke::Keyframe(times[i], values[i]);
    return ke::AnimationCurve::New(keys.Get());
}
} // namespace

void SteeringResponse::Awake()
{
    Instance = this;
    BuildCurves();
}

void SteeringResponse::BuildCurves()
{
    // The range is baked into the keys, so BuildCurves must run again after the player's setting
    // changes.
    const float range = GameGlobals::TouchSteerRange;
    steeringCurve = SevenKeyCurve(range, 1.0f, 1.0f);
    // The plateau keys hold the range itself: with range 30, a roll of 30 maps to 30 and so does a
    // roll of 90.
    tiltAngleCurve = SevenKeyCurve(range, range, range);
}

float SteeringResponse::GetSteering()
{
    // The roll is negated here but not in GetTiltAngle, so the two results have opposite signs:
    // with range 30, a roll of 30 steers -1 while the tilt angle is 30.
    return steeringCurve->Evaluate(-TiltInput::GetRoll());
}

float SteeringResponse::GetTiltAngle()
{
    return tiltAngleCurve->Evaluate(TiltInput::GetRoll());
}

void TouchTracker::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    trackingEnabled = true;
}

void TouchTracker::Awake()
{
    Instance = this;
}

void TouchTracker::Update()
{
    // Leaves before the reset below, so the deltas keep their last values while tracking is off.
    if (!trackingEnabled)
        return;
    // The per-frame values start from zero, and stay there with no touch or with three or more.
    // dragTotal is left out because it spans frames.
    dragDelta = ke::Vector2{0.0f, 0.0f};
    pinchDelta = 0.0f;
    pinchAxisDelta = ke::Vector2{0.0f, 0.0f};
    const int32_t count = ke::Input::get_touchCount();
    if (count == 1)
    {
        const ke::Touch touch = ke::Input::GetTouch(0);
        const Vector3 position = TouchPoint(touch);
        // A new finger sets the baseline first, so the distance from the previous finger's last
        // position never counts as a drag.
        if (touch.m_Phase == kTouchBegan)
            lastTouchPosition = position;
        if (touch.m_Phase == kTouchMoved || touch.m_Phase == kTouchStationary)
        {
            // From (100, 200) to (108, 195) the delta is (8, -5); the baseline moves only after
            // the subtraction.
            dragDelta = ke::Vector2{position.x - lastTouchPosition.x, position.y - lastTouchPosition.y};
            lastTouchPosition = position;
        }
        if (touch.m_Phase == kTouchEnded || touch.m_Phase == kTouchCanceled)
        {
            // Lifting the finger ends the drag, so the total starts from zero for the next one.
            dragTotal = ke::Vector2{0.0f, 0.0f};
            dragDelta = ke::Vector2{0.0f, 0.0f};
        }
        else
        {
            dragTotal = ke::Vector2{dragTotal.x + dragDelta.x, dragTotal.y + dragDelta.y};
        }
    }
    else if (count == 2)
    {
        const ke::Touch a = ke::Input::GetTouch(0);
        const ke::Touch b = ke::Input::GetTouch(1);
        const Vector3 span = Vector3::Subtract(TouchPoint(b), TouchPoint(a));
        const float distance = Vector3::Length(span);
        // Runs before the moved test: if one finger lands while the other moves, the baseline
        // already equals the current span and the pinch comes out as zero.
        if (a.m_Phase == kTouchBegan || b.m_Phase == kTouchBegan)
        {
            lastPinchDistance = distance;
            lastPinchSpan = span;
        }
        if (a.m_Phase == kTouchMoved || b.m_Phase == kTouchMoved)
        {
            // A span going from (160, 120) to (184, 138) grows from 200 to 230, so pinchDelta is
            // 30 and pinchAxisDelta (24, 18). Both axes take the sign of the change in distance,
            // even if one of them moved the other way.
            pinchDelta = distance - lastPinchDistance;
            const Vector3 w = Vector3::Subtract(span, lastPinchSpan);
            if (distance > lastPinchDistance)
                pinchAxisDelta = ke::Vector2{std::fabs(w.x), std::fabs(w.y)};
            else
                pinchAxisDelta = ke::Vector2{-std::fabs(w.x), -std::fabs(w.y)};
            lastPinchDistance = distance;
            lastPinchSpan = span;
        }
        if (a.m_Phase == kTouchStationary && b.m_Phase == kTouchStationary)
        {
            pinchDelta = 0.0f;
            lastPinchDistance = distance;
            lastPinchSpan = span;
        }
        // When one finger lifts, the other's position becomes the drag baseline, so a following
        // one-finger drag starts without a jump.
        if (a.m_Phase == kTouchEnded || a.m_Phase == kTouchCanceled)
        {
            dragDelta = ke::Vector2{0.0f, 0.0f};
            lastTouchPosition = TouchPoint(b);
        }
        if (b.m_Phase == kTouchEnded || b.m_Phase == kTouchCanceled)
        {
            dragDelta = ke::Vector2{0.0f, 0.0f};
            lastTouchPosition = TouchPoint(a);
        }
    }
}

bool GyroAttitude::IsSupported()
{
    return ke::SystemInfo::get_supportsGyroscope();
}

ke::Quaternion GyroAttitude::GetAttitude()
{
    // Setup runs once. The flag is set even without a gyroscope, so setup is not tried again;
    // support is still checked on each call below.
    if (!initialised)
    {
        if (IsSupported())
        {
            Ref<ke::Gyroscope> gyroscope(ke::Input::get_gyro());
            gyroscope->set_enabled(true);
            gyroscope->set_updateInterval(0.0167f);
        }
        initialised = true;
    }
    if (!IsSupported())
        return ke::Quaternion::Identity();
    return TiltInput::RemapAttitude(Ref<ke::Gyroscope>(ke::Input::get_gyro())->get_attitude());
}

namespace
{
// Only the base part is constructed here; both curves wait for Awake.
void SteeringResponse_ctor(SteeringResponse* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SteeringResponse>(self).Get());
}
void SteeringResponse_Awake(SteeringResponse* self, const Method*)
{
    Ref<SteeringResponse>(self)->Awake();
}
void SteeringResponse_BuildCurves(SteeringResponse* self, const Method*)
{
    Ref<SteeringResponse>(self)->BuildCurves();
}
float SteeringResponse_GetSteering(SteeringResponse* self, const Method*)
{
    return Ref<SteeringResponse>(self)->GetSteering();
}
float SteeringResponse_GetTiltAngle(SteeringResponse* self, const Method*)
{
    return Ref<SteeringResponse>(self)->GetTiltAngle();
}
void TouchTracker_ctor(TouchTracker* self, const Method*)
{
    Ref<TouchTracker>(self)->Construct();
}
void TouchTracker_Awake(TouchTracker* self, const Method*)
{
    Ref<TouchTracker>(self)->Awake();
}
void TouchTracker_Update(TouchTracker* self, const Method*)
{
    Ref<TouchTracker>(self)->Update();
}
} // namespace

// Awake and Update are registered under these exact strings. GyroAttitude is registered as
// abstract and sealed with no constructor, which makes it a purely static class.
VANTOR_CLASS_BEGIN(SteeringResponse, "", "SteeringResponse", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(steeringCurve, vantor::kFieldPublic)
VANTOR_FIELD(tiltAngleCurve, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SteeringResponse_ctor)
VANTOR_METHOD("Awake", &SteeringResponse_Awake)
VANTOR_METHOD("BuildCurves", &SteeringResponse_BuildCurves)
VANTOR_METHOD("GetSteering", &SteeringResponse_GetSteering)
VANTOR_METHOD("GetTiltAngle", &SteeringResponse_GetTiltAngle)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TouchTracker, "", "TouchTracker", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(trackingEnabled, vantor::kFieldPublic)
VANTOR_FIELD(dragTotal, vantor::kFieldPublic)
VANTOR_FIELD(dragDelta, vantor::kFieldPublic)
VANTOR_FIELD(pinchDelta, vantor::kFieldPublic)
VANTOR_FIELD(pinchAxisDelta, vantor::kFieldPublic)
VANTOR_FIELD(steerRate, vantor::kFieldPublic)
VANTOR_FIELD(lastTouchPosition, vantor::kFieldPublic)
VANTOR_FIELD(lastPinchSpan, vantor::kFieldPublic)
VANTOR_FIELD(lastPinchDistance, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TouchTracker_ctor)
VANTOR_METHOD("Awake", &TouchTracker_Awake)
VANTOR_METHOD("Update", &TouchTracker_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GyroAttitude, "", "GyroAttitude", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(initialised, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace game
