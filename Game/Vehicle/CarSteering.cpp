/*
 * Turns the chosen control's input into the yaw of the two front wheel pivots. Each Update works
 * out a steering limit from the speed, sets target from the waypoint driver or the control scheme,
 * lets UpdateAssist add an offset from the body's slide angle, moves angle towards the sum at
 * steerRate, and writes it to the pivots with an Ackermann correction. These stages pass their
 * results through the fields target, assistOffset, steerRate and angle, so their order is fixed.
 * All angles are in degrees, and negative means left. Start must have run first, as it finds the
 * pivots and the car's measurements.
 */
#include "Game/Vehicle/CarSteering.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Input/DriveButtons.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Game/Vehicle/InputNames.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Mathf;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr float kFastRate = 2000.0f;  // [degrees/s] analogue sources and the waypoint driver
constexpr float kSliderRate = 210.0f; // [degrees/s] the slider axis
constexpr float kLimitSpeed = 52.0f;  // [m/s] speed at which the limit would reach 0
// Takes the place of kLimitSpeed in control scheme 0, so the limit shrinks more slowly there: at
// 30 m/s half of maxSteer is left, against about 42 percent in the other schemes.
constexpr float kTiltLimitSpeed = 60.0f;
constexpr float kAssistFullSpeed = 15.0f; // [m/s] the assist grows up to this speed
constexpr float kDegreesPerRadian = 57.29578f;

// The last child of the wheel object whose name holds the pivot text, or null.
ke::Transform* PivotOf(ke::Transform* wheelObject)
{
    Ref<ke::Transform> wheel(wheelObject);
    Ref<vantor::ManagedString> text = vantor::StringNew(texts::kWheelPivotText);
    Ref<ke::Transform> found;
    const int32_t count = wheel->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = wheel->GetChild(i);
        // There is no early exit, so a later match replaces an earlier one.
        if (vantor::StringContains(child->get_name(), text.Get()))
            found = child;
    }
    return found.Get();
}

// Writes all three angles, with pitch fixed at 0, so yaw and camber have to be given together each
// time. A missing pivot is ignored, which lets the camber setters run before Start has found any.
void SetPivot(ke::Transform* pivot, float yaw, float camber)
{
    if (pivot != nullptr)
        Ref<ke::Transform>(pivot)->set_localEulerAngles(Vector3{0.0f, yaw, camber});
}
} // namespace

SteerAssistCurve* SteerAssistCurve::New()
{
    Ref<SteerAssistCurve> made = vantor::New<SteerAssistCurve>();
    made->Construct();
    return made.Get();
}

// The keys are symmetric about 0, so the curve gives a strength without a sign; the direction of
// the assist comes from the slide angle it is multiplied by. It rises steeply at first, from 0 at
// no slide to 0.5 at 1 degree, then slowly to 0.8 at 89.
void SteerAssistCurve::Construct()
{
    static constexpr float kTimes[9] = {-89.0f, -60.0f, -10.0f, -1.0f, 0.0f, 1.0f, 10.0f, 60.0f, 89.0f};
    static constexpr float kValues[9] = {0.8f, 0.7f, 0.6f, 0.5f, 0.0f, 0.5f, 0.6f, 0.7f, 0.8f};
    Ref<vantor::ArrayOf<ke::Keyframe>> keys = vantor::ArrayOf<ke::Keyframe>::New(9);
    for (int32_t i = 0; i < 9; ++i)
        (*keys)[i] = ke::Keyframe(kTimes[i], kValues[i]);
    curve = ke::AnimationCurve::New(keys.Get());
}

float SteerAssistCurve::Evaluate(float slideAngle)
{
    return curve->Evaluate(slideAngle);
}

// Defaults that hold until something sets them otherwise. The buttonRate given here lasts only
// until Start, which replaces it with the player's setting.
void CarSteering::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    maxSteer = kDefaultMaxSteer;
    ackermann = 0.5f;
    assistGain = 1.0f;
    minSteer = 5.0f;
    buttonRate = 120.0f;
}

// The controller sits on the parent, while BodyDynamics and Drivetrain share this object. The
// controller's wheel objects and spec, and the drivetrain's torque shares, must be filled in
// before this runs, because they are read once and kept.
void CarSteering::Start()
{
    assistCurve = SteerAssistCurve::New();
    buttonRate = GameGlobals::SteerResponse;
    Ref<ke::Transform> parent = Ref<ke::Transform>(GetTransform())->get_parent();
    car = parent->GetComponent<CarController>();
    bodyMotion = GetComponent<BodyDynamics>();
    drivetrain = GetComponent<Drivetrain>();
    pivotFL = PivotOf(car->wheelObjFL.Get());
    pivotFR = PivotOf(car->wheelObjFR.Get());
    pivotRL = PivotOf(car->wheelObjRL.Get());
    pivotRR = PivotOf(car->wheelObjRR.Get());
    Ref<CarSpec> spec = car->spec;
    // Millimetres to metres: a wheelbase of 2600 becomes 2.6.
    wheelbaseM = float(spec->wheelbaseMm) * 0.001f;
    frontTrackM = float(spec->frontTrackMm) * 0.001f;
    // Exactly one of the two flags is set, for the axle with the larger share; an even split
    // counts as rear. The share kept here later scales the assist.
    if (drivetrain->rearShare >= drivetrain->frontShare)
    {
        rearAssist = true;
        rearShareValue = drivetrain->rearShare;
    }
    else
    {
        frontAssist = true;
        frontShareValue = drivetrain->frontShare;
    }
}

// Moves target by one frame's step while a button is held and back towards 0 when none is. At 120
// degrees per second and a frame of 0.02 s the step is 2.4. With both held the steps cancel,
// except at a limit. The clamp to g also pulls a held target in when rising speed lowers the
// limit.
void CarSteering::StepTarget(bool right, bool left, float g, float dt)
{
    const float step = steerRate * dt;
    if (right)
        target = Mathf::Min(target + step, g);
    if (left)
        target = Mathf::Max(target - step, -g);
    if (!right && !left)
    {
        // Stops exactly at 0: a target of 1.0 with a step of 2.4 becomes 0, not -1.4, so the
        // wheels do not swing about the centre.
        if (target > 0.0f)
            target = Mathf::Max(target - step, 0.0f);
        else if (target < 0.0f)
            target = Mathf::Min(target + step, 0.0f);
    }
}

void CarSteering::Update()
{
    // Only the front pivots are needed, since nothing in this method touches the rear ones.
    if (steeringLocked || !pivotFL || !pivotFR)
        return;
    Ref<CarController> owner = car;
    const Vector3 velocity = Ref<ke::Rigidbody>(get_rigidbody())->get_velocity();
    const float z = Ref<ke::Transform>(GetTransform())->InverseTransformDirection(velocity).z;
    const float s = Vector3::Length(velocity);
    const int32_t scheme = GameGlobals::ControlScheme;
    float f = maxSteer;
    // The limit falls in a straight line with speed down to minSteer, and only while rolling
    // forwards; in reverse the full lock stays. With maxSteer 40 in scheme 1, 26 m/s gives 40 - 26
    // * 40 / 52 = 20, and from 45.5 m/s on it is held at 5.
    if (z >= 0.0f)
        f = Mathf::Max(minSteer, maxSteer - s * maxSteer / (scheme == 0 ? kTiltLimitSpeed : kLimitSpeed));
    // Before and after a race the wheels of an unfrozen car return to straight at the last
    // steerRate, instead of jumping.
    if (!GameGlobals::RaceActive && !owner->frozen)
    {
        target = 0.0f;
        assistOffset = 0.0f;
        Smooth();
        ApplyToWheels();
        return;
    }
    // A frozen car takes no input: target and assistOffset keep their values, and angle merely
    // finishes its way to them.
    if (owner->frozen)
    {
        Smooth();
        ApplyToWheels();
        return;
    }
    const float dt = ke::Time::get_deltaTime();
    // Keeps the limit within maxSteer even if minSteer has been set larger than it.
    const float g = Mathf::Min(f, maxSteer);
    if (owner->autoDriven)
    {
        // The waypoint driver's angle is used as it is, without the speed limit.
        target = Ref<WaypointDriver>(owner->waypointDriver)->steer;
        steerRate = kFastRate;
    }
    else
    {
        switch (scheme)
        {
        case 5:
            target = g * SteeringRotator::rotatorValue;
            steerRate = kFastRate;
            break;
        case 0:
            // While paused, target and steerRate keep their last values.
            if (!PlayerProfile::paused)
            {
                target = f * Ref<SteeringResponse>(SteeringResponse::Instance)->GetSteering();
                steerRate = kFastRate;
            }
            break;
        case 1:
            target = g * SteeringPad::steerValue;
            steerRate = kFastRate;
            break;
        // Buttons have no travel to read, so target is built up over time at the player's rate
        // rather than set directly.
        case 2:
            steerRate = buttonRate;
            StepTarget(SteerRightButton::pressed, SteerLeftButton::pressed, g, dt);
            break;
        case 3:
            steerRate = kSliderRate;
            sliderTarget =
                g * InputNames::GetAxis(Ref<InputNames>(InputNames::instance)->steerAxisName.Get());
            target = Mathf::Lerp(target, sliderTarget, kSliderRate);
            break;
        // Same stepping as case 2, fed by the keyRight and keyLeft fields.
        case 4:
            steerRate = buttonRate;
            StepTarget(keyRight, keyLeft, g, dt);
            break;
        // An unknown scheme leaves the target where it was.
        default:
            break;
        }
    }
    // Has to come after the target is set, because the offset is clamped against it, and before
    // Smooth, which adds the two.
    UpdateAssist(z, s);
    Smooth();
    ApplyToWheels();
}

// Steers by a share of the slide angle, growing with speed up to 15 m/s. Example: a slide of 10
// degrees at 7.5 m/s with a share of 0.6 and a gain of 1 gives 0.5 * 10 * 0.6 * 0.6 = 1.8 degrees.
// The sign follows the slide angle.
void CarSteering::UpdateAssist(float z, float s)
{
    Ref<CarController> owner = car;
    if (owner->frozen || owner->autoDriven)
        return;
    // Standing still or rolling backwards there is no assist.
    if (z <= 0.0f)
    {
        assistOffset = 0.0f;
    }
    else
    {
        const float d = Ref<BodyDynamics>(bodyMotion)->slideAngle;
        const float k = Mathf::Min(s, kAssistFullSpeed) / kAssistFullSpeed;
        const float share = frontAssist ? frontShareValue : rearAssist ? rearShareValue : 0.0f;
        assistOffset = assistGain * (k * (d * Ref<SteerAssistCurve>(assistCurve)->Evaluate(d) * share));
    }
    // The two clamps keep target plus offset within maxSteer on either side. With maxSteer 40 and
    // a target of 35, the offset may run from -75 to 5.
    assistOffset = Mathf::Min(assistOffset, maxSteer - target);
    assistOffset = Mathf::Max(assistOffset, -(maxSteer + target));
}

// Moves angle by at most one step per frame and lands on the goal once it is nearer than that, so
// it cannot overshoot. At the fast rate of 2000 a frame of 0.02 s allows 40 degrees, which is
// close to immediate.
void CarSteering::Smooth()
{
    const float goal = target + assistOffset;
    const float step = steerRate * ke::Time::get_deltaTime();
    if (angle < goal)
        angle = goal - angle < step ? goal : angle + step;
    else if (angle > goal)
        angle = angle - goal < step ? goal : angle - step;
}

// The outer wheel runs on a wider circle, so it needs a smaller angle than x, the inner wheel's.
// With a wheelbase of 2.6, a track of 1.5 and x at 30, the exact geometry gives about 23.4;
// ackermann 0.5 goes halfway, to about 26.7. x must be above 0, as its tangent is a divisor; the
// caller mirrors left turns and handles 0 apart.
float CarSteering::OuterAngle(float x) const
{
    const float w = wheelbaseM;
    const float geometric =
        Mathf::Atan(w / (w / Mathf::Tan(x / kDegreesPerRadian) + frontTrackM)) * kDegreesPerRadian;
    return (1.0f - ackermann) * x + ackermann * geometric;
}

void CarSteering::ApplyToWheels()
{
    const float a = angle;
    const float c = frontCamber;
    // In a left turn the left wheel is the inner one and takes the angle in full. The right
    // wheel's angle is computed as a positive value and negated again. Camber has opposite signs
    // on the two sides, so that the wheels lean symmetrically.
    if (a < 0.0f)
    {
        SetPivot(pivotFL.Get(), a, c);
        SetPivot(pivotFR.Get(), -OuterAngle(-a), -c);
    }
    else if (a > 0.0f)
    {
        SetPivot(pivotFR.Get(), a, -c);
        SetPivot(pivotFL.Get(), OuterAngle(a), c);
    }
    else
    {
        SetPivot(pivotFL.Get(), 0.0f, c);
        SetPivot(pivotFR.Get(), 0.0f, -c);
    }
}

// Sets the yaw to 0 along with the camber, but leaves angle alone, so the next ApplyToWheels
// brings the steering back. A value set before Start is stored and reaches the wheels through that
// same call.
void CarSteering::SetFrontCamber(float c)
{
    frontCamber = c;
    SetPivot(pivotFL.Get(), 0.0f, c);
    SetPivot(pivotFR.Get(), 0.0f, -c);
}

// The rear pivots are written only here, with no yaw. The value therefore shows on the wheels only
// if the pivots have been found by the time of the call.
void CarSteering::SetRearCamber(float c)
{
    rearCamber = c;
    SetPivot(pivotRL.Get(), 0.0f, c);
    SetPivot(pivotRR.Get(), 0.0f, -c);
}

namespace
{
// Runtime entry points, each forwarding to the method of the same name; the trailing method
// pointer is not used. The private stages of Update are exposed too, so they can be called singly
// by name.
void SteerAssistCurve_ctor(SteerAssistCurve* self, const Method*)
{
    Ref<SteerAssistCurve>(self)->Construct();
}
float SteerAssistCurve_Evaluate(SteerAssistCurve* self, float d, const Method*)
{
    return Ref<SteerAssistCurve>(self)->Evaluate(d);
}
void CarSteering_ctor(CarSteering* self, const Method*)
{
    Ref<CarSteering>(self)->Construct();
}
void CarSteering_Start(CarSteering* self, const Method*)
{
    Ref<CarSteering>(self)->Start();
}
void CarSteering_Update(CarSteering* self, const Method*)
{
    Ref<CarSteering>(self)->Update();
}
void CarSteering_UpdateAssist(CarSteering* self, float z, float s, const Method*)
{
    Ref<CarSteering>(self)->UpdateAssist(z, s);
}
void CarSteering_Smooth(CarSteering* self, const Method*)
{
    Ref<CarSteering>(self)->Smooth();
}
void CarSteering_ApplyToWheels(CarSteering* self, const Method*)
{
    Ref<CarSteering>(self)->ApplyToWheels();
}
float CarSteering_GetFrontCamber(CarSteering* self, const Method*)
{
    return Ref<CarSteering>(self)->GetFrontCamber();
}
void CarSteering_SetFrontCamber(CarSteering* self, float c, const Method*)
{
    Ref<CarSteering>(self)->SetFrontCamber(c);
}
float CarSteering_GetRearCamber(CarSteering* self, const Method*)
{
    return Ref<CarSteering>(self)->GetRearCamber();
}
void CarSteering_SetRearCamber(CarSteering* self, float c, const Method*)
{
    Ref<CarSteering>(self)->SetRearCamber(c);
}
} // namespace

// The text names are what the runtime looks up, so they stay fixed when C++ names change. The
// curve is registered as a type of its own because CarSteering holds it as a managed object.
VANTOR_CLASS_BEGIN(SteerAssistCurve, "", "SteerAssistCurve", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(curve, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SteerAssistCurve_ctor)
VANTOR_METHOD("Evaluate", &SteerAssistCurve_Evaluate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarSteering, "", "CarSteering", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(steeringLocked, vantor::kFieldPublic)
VANTOR_FIELD(keyRight, vantor::kFieldPublic)
VANTOR_FIELD(keyLeft, vantor::kFieldPublic)
VANTOR_FIELD(angle, vantor::kFieldPublic)
VANTOR_FIELD(maxSteer, vantor::kFieldPublic)
VANTOR_FIELD(ackermann, vantor::kFieldPublic)
VANTOR_FIELD(assistGain, vantor::kFieldPublic)
VANTOR_FIELD(minSteer, vantor::kFieldPublic)
VANTOR_FIELD(frontCamber, vantor::kFieldPublic)
VANTOR_FIELD(rearCamber, vantor::kFieldPublic)
VANTOR_FIELD(sliderTarget, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(assistOffset, vantor::kFieldPublic)
VANTOR_FIELD(steerRate, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(bodyMotion, vantor::kFieldPublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(pivotFL, vantor::kFieldPublic)
VANTOR_FIELD(pivotFR, vantor::kFieldPublic)
VANTOR_FIELD(pivotRL, vantor::kFieldPublic)
VANTOR_FIELD(pivotRR, vantor::kFieldPublic)
VANTOR_FIELD(wheelbaseM, vantor::kFieldPublic)
VANTOR_FIELD(frontTrackM, vantor::kFieldPublic)
VANTOR_FIELD(rearAssist, vantor::kFieldPublic)
VANTOR_FIELD(frontAssist, vantor::kFieldPublic)
VANTOR_FIELD(rearShareValue, vantor::kFieldPublic)
VANTOR_FIELD(frontShareValue, vantor::kFieldPublic)
VANTOR_FIELD(assistCurve, vantor::kFieldPublic)
VANTOR_FIELD(buttonRate, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarSteering_ctor)
VANTOR_METHOD("Start", &CarSteering_Start)
VANTOR_METHOD("Update", &CarSteering_Update)
VANTOR_METHOD("UpdateAssist", &CarSteering_UpdateAssist)
VANTOR_METHOD("Smooth", &CarSteering_Smooth)
VANTOR_METHOD("ApplyToWheels", &CarSteering_ApplyToWheels)
VANTOR_METHOD("GetFrontCamber", &CarSteering_GetFrontCamber)
VANTOR_METHOD("SetFrontCamber", &CarSteering_SetFrontCamber)
VANTOR_METHOD("GetRearCamber", &CarSteering_GetRearCamber)
VANTOR_METHOD("SetRearCamber", &CarSteering_SetRearCamber)
VANTOR_CLASS_END()
} // namespace game
