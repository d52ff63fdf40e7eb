/*
 * Keeps a camera behind the director's target in two styles. Both work once per LateUpdate in the
 * same order: read the target's motion, check whether the camera was just enabled, then place it.
 * ChaseCamera eases stored yaw and pitch angles towards the car's and builds the pose from them.
 * SmoothFollowCamera stores no angles and eases from where its own transform stands. The tracking
 * and placing steps do nothing unless the director reports the camera as live, so their state goes
 * stale while another view renders, which is why ChaseCamera snaps on being enabled.
 */
#include "Game/Race/Cameras/FollowCameras.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TouchSteering.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

Ref<ChaseCamera> ChaseCamera::instance;
// Separate from ChaseCamera::instance although the class derives from ChaseCamera. Each Awake sets
// its own static, so the two cameras do not overwrite each other.
Ref<ChaseCameraAlt> ChaseCameraAlt::instance;

namespace
{
constexpr int32_t kReplayPhase = 2;
constexpr int32_t kTiltScheme = 0;
// Measured per frame, so the speed it stands for depends on the frame rate: at 60 frames per
// second it is about 0.6 m/s.
constexpr float kStationary = 0.01f;   // [m per frame] below: the heading is the car's forward axis
constexpr float kSlowCar = 0.3f;       // [m/s] below: the smooth camera swings behind the car's nose
constexpr float kDragYawScale = 40.0f; // replay drag: pixels x dt x this = degrees
constexpr float kLookEase = 5.0f;      // [1/s] the look slider's yaw ease

// Uses the director without a test, so call it after IsLiveCamera. Snap calls it without that
// guard and needs the director and its target to be present.
ke::Transform* TargetOfDirector()
{
    return Ref<CameraDirector>(CameraDirector::instance)->target.Get();
}

void ChaseCamera_Snap(ChaseCamera* self, const Method*)
{
    Ref<ChaseCamera>(self)->Snap();
}
} // namespace

// Moves the current angle by one full turn when that makes the way to the target shorter. A
// current 350 with target 10 becomes -10 and then climbs 20 degrees. A current 5 with target 350
// becomes 365 and falls 15. The result may lie outside 0 to 360, which the easing in TrackHeading
// accepts.
float UnwrapAngle(float current, float target)
{
    const float d = current - target;
    if (current > 180.0f && d > 180.0f)
        current -= 360.0f;
    else if (d < -180.0f && current < 180.0f)
        current += 360.0f;
    return current;
}

// Adds to the roll the transform has, so it belongs at the end of a placement that has just
// rewritten the rotation. Without that rewrite the roll would build up from frame to frame.
void ApplyTiltRoll(ke::Transform* transform)
{
    Ref<ke::Transform> own(transform);
    const float roll = Ref<SteeringResponse>(SteeringResponse::Instance)->GetTiltAngle();
    own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), Vector3{0.0f, 0.0f, roll}));
}

bool TiltRollWanted()
{
    return !PlayerProfile::paused && GameGlobals::ControlScheme == kTiltScheme &&
           GameGlobals::CameraTiltOption;
}

// Finds the change from off to on by comparing with the last call, so onEnabled fires once per
// change. A camera switched off and on again between two calls, as happens when its view is
// selected anew, shows no change and fires nothing.
void FollowCameraBase::CheckEnabled()
{
    Ref<ke::Camera> camera = CameraOf(this);
    if (!wasEnabled && camera->get_enabled())
    {
        wasEnabled = true;
        if (onEnabled)
            vantor::DelegateInvoke<void>(onEnabled.Get());
    }
    if (wasEnabled && !camera->get_enabled())
        wasEnabled = false;
}

void FollowCameraBase::SubscribeEnabled(const Method* method)
{
    Ref<vantor::Action> handler = vantor::DelegateNew<vantor::Action>(this, method);
    // Combining keeps the handlers already attached. The result has to be stored, because a
    // combine returns a new delegate and leaves the old one as it was.
    onEnabled = static_cast<vantor::Action*>(vantor::DelegateCombine(onEnabled.Get(), handler.Get()));
}

void ChaseCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    distance = 8.7f;
    height = 0.66f;
    pitchDown = 1.65f;
    yawFollowRate = 3.0f;
    pitchFollowRate = 3.0f;
}

void ChaseCamera::Awake()
{
    instance = this;
}

// Sets the static of this class only. Start, LateUpdate and the defaults come from ChaseCamera.
void ChaseCameraAlt::Awake()
{
    instance = this;
}

void ChaseCamera::Start()
{
    SubscribeEnabled(vantor::MethodOf<&ChaseCamera_Snap>());
    // Read once, so that the speed widening is added to a fixed base each frame and does not pile
    // up.
    baseFieldOfView = Ref<ke::Camera>(CameraOf(this))->get_fieldOfView();
}

// CheckEnabled stands between the two steps so that, in the frame the camera comes on, Snap
// replaces the stale angles before the final placement.
void ChaseCamera::LateUpdate()
{
    TrackHeading();
    CheckEnabled();
    PlaceCamera();
}

void ChaseCamera::TrackHeading()
{
    if (!IsLiveCamera(this))
        return;
    Ref<ke::Transform> target = TargetOfDirector();
    const float dt = ke::Time::get_deltaTime();
    // The replay drag sets the offset outright each frame: 10 pixels at a dt of 0.02 give 10 *
    // 0.02 * 40 = 8 degrees.
    if (GameGlobals::RacePhase == kReplayPhase)
        yawOffset = Ref<TouchTracker>(TouchTracker::Instance)->dragTotal.x * dt * kDragYawScale;
    const Vector3 position = target->get_position();
    displacement = Vector3::Subtract(position, lastTargetPosition);
    displacementLength = displacement.GetLength();
    // A car at rest gives no usable direction, so its nose stands in for it. displacementLength
    // keeps the measured value, and the field of view therefore still returns to its base.
    if (displacementLength < kStationary)
        displacement = target->GetForwardAxis();
    const ke::Quaternion heading = ke::Quaternion::LookRotation(displacement.GetNormalized());
    const Vector3 carEuler = target->GetEulerAngles();
    targetYaw = useTravelHeading ? heading.GetEulerDegrees().y : carEuler.y;
    targetPitch = carEuler.x;
    // Has to come before the easing, which would otherwise take the long way round when the
    // heading crosses north.
    currentYaw = UnwrapAngle(currentYaw, targetYaw);
    currentPitch = UnwrapAngle(currentPitch, targetPitch);
    // Closes a share of the gap each frame: at rate 3 and a dt of 0.02 the share is 0.06, so from
    // 100 towards 110 the yaw moves to 100.6.
    currentYaw += (targetYaw - currentYaw) * yawFollowRate * dt;
    currentPitch += (targetPitch - currentPitch) * pitchFollowRate * dt;
    cameraEuler = Vector3{currentPitch, currentYaw + yawOffset, 0.0f};
    lastTargetPosition = position;
}

void ChaseCamera::PlaceCamera()
{
    if (!IsLiveCamera(this))
        return;
    Ref<ke::Transform> target = TargetOfDirector();
    const float dt = ke::Time::get_deltaTime();
    // Eases towards the slider's angle: a lookValue of 0.25 means 90 degrees, and from 0 with a dt
    // of 0.02 the first step is 9. cameraEuler was already built in TrackHeading, so the new
    // offset shows one frame later.
    yawOffset += (LookSlider::lookValue * 360.0f - yawOffset) * dt * kLookEase;
    Ref<ke::Transform> own = GetTransform();
    // The camera is first put on the target and turned, so that stepping back along its own
    // forward axis leaves the target straight ahead.
    own->set_position(target->get_position());
    own->SetEulerAngles(cameraEuler);
    Vector3 position =
        Vector3::Subtract(own->get_position(), Vector3::MultiplyByScalar(own->GetForwardAxis(), distance));
    position = Vector3::Add(position, Vector3::MultiplyByScalar(Vector3::AxisY(), height));
    own->set_position(position);
    // Tilting comes after the positioning, so pitchDown changes what is in view but not where the
    // camera stands.
    own->Rotate(pitchDown, 0.0f, 0.0f, ke::Space::Self);
    // displacementLength is the distance covered in one frame, not a speed per second, so
    // fovPerSpeed has to be tuned to that.
    Ref<ke::Camera>(CameraOf(this))->set_fieldOfView(baseFieldOfView + fovPerSpeed * displacementLength);
    if (GameGlobals::RacePhase != kReplayPhase && TiltRollWanted())
        ApplyTiltRoll(own.Get());
}

void ChaseCamera::Snap()
{
    displacement = Vector3::Zero();
    displacementLength = 0.0f;
    // Makes the next displacement zero, so the distance the car covered while this camera was off
    // is not taken for a direction or a speed.
    lastTargetPosition = Ref<ke::Transform>(TargetOfDirector())->get_position();
    Ref<ke::Camera>(CameraOf(this))->set_fieldOfView(baseFieldOfView);
    // Runs twice on purpose of order: the first pass finds the target angles, which are then
    // copied to the current ones, and the second builds cameraEuler from the matched values with
    // no easing left to do.
    TrackHeading();
    currentPitch = targetPitch;
    currentYaw = targetYaw;
    TrackHeading();
    PlaceCamera();
}

void SmoothFollowCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    distance = 10.0f;
    height = 5.0f;
    yawLerpRate = 3.0f;
    easeRate = 3.0f;
    pitchOffset = 5.0f;
}

void SmoothFollowCamera::LateUpdate()
{
    TrackMotion();
    CheckEnabled();
    PlaceCamera();
}

void SmoothFollowCamera::TrackMotion()
{
    if (!IsLiveCamera(this))
        return;
    currentTargetPosition = Ref<ke::Transform>(TargetOfDirector())->get_position();
    travelDirection = Vector3::Subtract(currentTargetPosition, lastTargetPosition);
    lastTargetPosition = currentTargetPosition;
    travelDirection = travelDirection.GetNormalized();
    // While the target stands still the last real direction is kept, so PlaceCamera does not get a
    // zero vector to look along.
    if (Vector3::ApproxEquals(travelDirection, Vector3::Zero()))
        travelDirection = lastTravelDirection;
    else
        lastTravelDirection = travelDirection;
}

// The current yaw is taken from the line between camera and target, so the camera's own position
// carries the easing from frame to frame.
void SmoothFollowCamera::PlaceCamera()
{
    if (!IsLiveCamera(this))
        return;
    Ref<ke::Transform> target = TargetOfDirector();
    Ref<ke::Transform> own = GetTransform();
    const float dt = ke::Time::get_deltaTime();
    // Near standstill the travel direction is unreliable or may point backwards, so the car's
    // forward axis replaces it. The target must have a Rigidbody.
    if (Ref<ke::Rigidbody>(target->get_rigidbody())->get_velocity().GetLength() < kSlowCar)
        travelDirection = target->GetForwardAxis();
    const float wantedYaw = ke::Quaternion::LookRotation(travelDirection).GetEulerDegrees().y;
    const Vector3 toTarget = Vector3::Subtract(target->get_position(), own->get_position());
    const float currentYaw = ke::Quaternion::LookRotation(toTarget).GetEulerDegrees().y;
    // At rate 3 and a dt of 0.02 the camera swings by 6 percent of the remaining angle per frame.
    const float yaw = ke::Mathf::LerpAngleDegrees(currentYaw, wantedYaw, yawLerpRate * dt);
    const ke::Quaternion rotation = ke::Quaternion::FromEulerDegrees(0.0f, yaw, 0.0f);
    measuredDistance = Vector3::Distance(own->get_position(), target->get_position());
    // Eases towards the distance setting of the previous placement, so a change of distance takes
    // effect one frame late. From 12 towards 10 with a share of 0.06 the result is 11.88.
    easedDistance = ke::Mathf::Lerp(measuredDistance, previousDistanceSetting, dt * easeRate);
    previousDistanceSetting = distance;
    const Vector3 back = ke::Quaternion::RotateVector(rotation, Vector3::AxisZ());
    own->set_position(
        Vector3::Subtract(target->get_position(), Vector3::MultiplyByScalar(back, easedDistance)));
    // At this point the camera is level with the target, so the look is horizontal and pitchOffset
    // alone sets the downward tilt. Aiming after the height step would add a pitch that depends on
    // the distance.
    own->LookAt(target->get_position(), Vector3::AxisY());
    own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), Vector3{pitchOffset, 0.0f, 0.0f}));
    Vector3 position = own->get_position();
    easedHeight = ke::Mathf::Lerp(position.y, target->get_position().y + height, dt * easeRate);
    position.y = easedHeight;
    own->set_position(position);
    // Goes last, after LookAt has reset the rotation. Unlike in ChaseCamera, the replay phase does
    // not rule the roll out here.
    if (TiltRollWanted())
        ApplyTiltRoll(own.Get());
}

namespace
{
void FollowCameraBase_CheckEnabled(FollowCameraBase* self, const Method*)
{
    Ref<FollowCameraBase>(self)->CheckEnabled();
}
void ChaseCamera_TrackHeading(ChaseCamera* self, const Method*)
{
    Ref<ChaseCamera>(self)->TrackHeading();
}
void ChaseCamera_PlaceCamera(ChaseCamera* self, const Method*)
{
    Ref<ChaseCamera>(self)->PlaceCamera();
}
void SmoothFollowCamera_TrackMotion(SmoothFollowCamera* self, const Method*)
{
    Ref<SmoothFollowCamera>(self)->TrackMotion();
}
void SmoothFollowCamera_PlaceCamera(SmoothFollowCamera* self, const Method*)
{
    Ref<SmoothFollowCamera>(self)->PlaceCamera();
}
} // namespace

// The records follow the C++ inheritance: ChaseCameraAlt lists just its constructor and Awake and
// relies on ChaseCamera's entries for the other messages.
VANTOR_CLASS_BEGIN(FollowCameraBase, "", "FollowCameraBase", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onEnabled, vantor::kFieldPublic)
VANTOR_FIELD(wasEnabled, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<FollowCameraBase>)
VANTOR_METHOD("CheckEnabled", &FollowCameraBase_CheckEnabled)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ChaseCamera, "", "ChaseCamera", FollowCameraBase, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_FIELD(useTravelHeading, vantor::kFieldPublic)
VANTOR_FIELD(distance, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(pitchDown, vantor::kFieldPublic)
VANTOR_FIELD(yawFollowRate, vantor::kFieldPublic)
VANTOR_FIELD(pitchFollowRate, vantor::kFieldPublic)
VANTOR_FIELD(yawOffset, vantor::kFieldPublic)
VANTOR_FIELD(fovPerSpeed, vantor::kFieldPublic)
VANTOR_FIELD(targetYaw, vantor::kFieldPrivate)
VANTOR_FIELD(currentYaw, vantor::kFieldPrivate)
VANTOR_FIELD(cameraEuler, vantor::kFieldPrivate)
VANTOR_FIELD(lastTargetPosition, vantor::kFieldPrivate)
VANTOR_FIELD(displacement, vantor::kFieldPrivate)
VANTOR_FIELD(displacementLength, vantor::kFieldPrivate)
VANTOR_FIELD(targetPitch, vantor::kFieldPrivate)
VANTOR_FIELD(currentPitch, vantor::kFieldPrivate)
VANTOR_FIELD(baseFieldOfView, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<ChaseCamera>)
VANTOR_METHOD("Awake", &camerathunks::Awake<ChaseCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<ChaseCamera>)
VANTOR_METHOD("LateUpdate", &camerathunks::LateUpdate<ChaseCamera>)
VANTOR_METHOD("TrackHeading", &ChaseCamera_TrackHeading)
VANTOR_METHOD("PlaceCamera", &ChaseCamera_PlaceCamera)
VANTOR_METHOD("Snap", &ChaseCamera_Snap)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ChaseCameraAlt, "", "ChaseCameraAlt", ChaseCamera, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<ChaseCameraAlt>)
VANTOR_METHOD("Awake", &camerathunks::Awake<ChaseCameraAlt>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SmoothFollowCamera, "", "SmoothFollowCamera", FollowCameraBase, vantor::kTypePublic)
VANTOR_FIELD(distance, vantor::kFieldPublic)
VANTOR_FIELD(height, vantor::kFieldPublic)
VANTOR_FIELD(yawLerpRate, vantor::kFieldPublic)
VANTOR_FIELD(easeRate, vantor::kFieldPublic)
VANTOR_FIELD(pitchOffset, vantor::kFieldPublic)
VANTOR_FIELD(currentTargetPosition, vantor::kFieldPrivate)
VANTOR_FIELD(lastTargetPosition, vantor::kFieldPrivate)
VANTOR_FIELD(travelDirection, vantor::kFieldPrivate)
VANTOR_FIELD(lastTravelDirection, vantor::kFieldPrivate)
VANTOR_FIELD(measuredDistance, vantor::kFieldPrivate)
VANTOR_FIELD(previousDistanceSetting, vantor::kFieldPrivate)
VANTOR_FIELD(easedDistance, vantor::kFieldPrivate)
VANTOR_FIELD(easedHeight, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<SmoothFollowCamera>)
VANTOR_METHOD("LateUpdate", &camerathunks::LateUpdate<SmoothFollowCamera>)
VANTOR_METHOD("TrackMotion", &SmoothFollowCamera_TrackMotion)
VANTOR_METHOD("PlaceCamera", &SmoothFollowCamera_PlaceCamera)
VANTOR_CLASS_END()
} // namespace game
