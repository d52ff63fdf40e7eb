/*
 * Turns roadside cameras toward the director's target, zooms them and adds a curve-driven sway to
 * their rotation. In each LateUpdate the aim step runs first and leaves eased angles in
 * cameraEuler, then Step zooms and may write those angles to the transform; both do nothing unless
 * the director's active camera is this one. Sway sources copy their curves and amplitude into a
 * SwayState on Start and advance its times on each Update. CameraSway and CameraSwayAlt keep one
 * state per class, so the last source started decides the curves, while CameraSwayLocal keeps one
 * per object. A class-wide source must have started before its static getters are called. The
 * tables at the end register the fields and methods by name.
 */
#include "Game/Race/Cameras/TracksideCameras.h"

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Race/Cameras/FollowCameras.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Null until the first Start of the class, and the getters raise while it is null. Static, so it
// outlives the objects that fill it.
Ref<SwayState> CameraSway::state;
Ref<SwayState> CameraSwayAlt::state;

namespace
{
constexpr float kFullSwayPerKmh = 0.01f; // full sway from 100 km/h

// The live test of both trackside kinds: through the camera's own director link (null raises), then the
// target and its drivetrain cached when the target changed.
template <class C> bool LiveTrackside(C& camera)
{
    Ref<CameraDirector> director = camera.director;
    if (ke::Object::NotEqual(director->activeCamera.Get(), CameraOf(&camera)))
        return false;
    Ref<ke::Transform> target = director->target;
    if (!target)
        return false;
    // The drivetrain is looked up only when the target changes. One added later to the same
    // target, or a carDrivetrain set to null, is not fetched again until the director gets another
    // target.
    if (ke::Object::NotEqual(camera.cachedTarget.Get(), target.Get()))
    {
        camera.cachedTarget = target;
        camera.carDrivetrain = target->template GetComponent<Drivetrain>();
    }
    return true;
}

float DistanceToTarget(ke::Component& camera, ke::Transform* target)
{
    return Vector3::Distance(Ref<ke::Transform>(target)->get_position(),
                             Ref<ke::Transform>(camera.GetTransform())->get_position());
}

// The aim step: look at the car unless it is beyond the hold distance after the camera passed near, then
// ease the angles at the two rates (factors not clamped).
template <class C> void TrackCarOf(C& camera, float pitchRate, float yawRate)
{
    if (!camera.aimEnabled)
        return;
    if (!LiveTrackside(camera))
        return;
    Ref<ke::Transform> target = camera.cachedTarget;
    const float d = DistanceToTarget(camera, target.Get());
    // With a hold distance of 80, a car 90 m away is still followed on its approach, but once
    // ZoomOut has set passedNear the last target angles are kept and the camera stops turning
    // after it. OnActivated clears the flag.
    if (!(d > camera.holdDistance && camera.passedNear))
    {
        Ref<ke::Transform> own = camera.GetTransform();
        // This turns the transform itself, not just the target angles. In zoom modes 1 and 2
        // nothing overwrites it, so the exact look-at is what shows; in mode 0 ApplyRotation
        // replaces it with the eased angles.
        own->LookAt(target->get_position(), Vector3::AxisY());
        const Vector3 euler = own->GetEulerAngles();
        camera.targetPitch = euler.x;
        camera.targetYaw = euler.y;
    }
    const float dt = ke::Time::get_deltaTime();
    // Euler angles jump between 360 and 0: the raw gap from 359 to 1 would be -358 and not 2. The
    // current angles therefore go through UnwrapAngle before any gap is taken.
    camera.currentPitch = UnwrapAngle(camera.currentPitch, camera.targetPitch);
    camera.currentYaw = UnwrapAngle(camera.currentYaw, camera.targetYaw);
    // At 60 frames a second a rate of 8 closes 8/60, about 0.133, of the remaining gap in each
    // frame.
    camera.currentPitch += (camera.targetPitch - camera.currentPitch) * pitchRate * dt;
    camera.currentYaw += (camera.targetYaw - camera.currentYaw) * yawRate * dt;
    camera.cameraEuler = Vector3{camera.currentPitch, camera.currentYaw, 0.0f};
}

template <class C> void ZoomInOf(C& camera)
{
    Ref<ke::Camera> lens = CameraOf(&camera);
    const float dt = ke::Time::get_deltaTime();
    // Style 1 slows down as it nears the limit: from 25 toward 5 at rate 8 and 1/60 s, the first
    // step is 20 x 0.133 = 2.67 degrees. Style 0 takes a fixed 0.133 degrees and stops exactly at
    // the limit. Other styles leave the lens alone.
    if (camera.zoomStyle == 1)
    {
        const float f = lens->get_fieldOfView();
        lens->set_fieldOfView(f + (camera.narrowFieldOfView - f) * dt * camera.zoomRate);
    }
    else if (camera.zoomStyle == 0)
    {
        float f = lens->get_fieldOfView() - camera.zoomRate * dt;
        if (f <= camera.narrowFieldOfView)
            f = camera.narrowFieldOfView;
        lens->set_fieldOfView(f);
    }
}

template <class C> void ZoomOutOf(C& camera)
{
    // Tested before anything is written, so an unknown style neither zooms nor sets passedNear,
    // which would let the aim step stop following the car.
    if (camera.zoomStyle != 0 && camera.zoomStyle != 1)
        return;
    // Set even when the lens is already at its widest, because TrackCarOf uses it as the sign that
    // the car has been near.
    camera.passedNear = true;
    Ref<ke::Camera> lens = CameraOf(&camera);
    const float dt = ke::Time::get_deltaTime();
    if (camera.zoomStyle == 1)
    {
        const float f = lens->get_fieldOfView();
        lens->set_fieldOfView(f + (camera.wideFieldOfView - f) * dt * camera.zoomRate);
    }
    else
    {
        float f = lens->get_fieldOfView() + camera.zoomRate * dt;
        if (f >= camera.wideFieldOfView)
            f = camera.wideFieldOfView;
        lens->set_fieldOfView(f);
    }
}

// Zoom in beyond the far threshold, then out under the near one.
template <class C> void AutoZoomOf(C& camera, float d, float inBeyond, float outUnder)
{
    if (!camera.autoZoom)
        return;
    // As long as inBeyond is not below outUnder, at most one of the two tests holds in a frame.
    // Between the thresholds the field of view stays as it is, which keeps the zoom from
    // flickering around a single distance.
    if (d > inBeyond)
        ZoomInOf(camera);
    if (d < outUnder)
        ZoomOutOf(camera);
}

// Aimed at the director's target at once, both angles settled.
template <class C> void AimAtOnce(C& camera)
{
    // Reads the director's target and not cachedTarget, which is filled only once the camera has
    // been live.
    const Vector3 p = Ref<ke::Transform>(Ref<CameraDirector>(camera.director)->target)->get_position();
    Ref<ke::Transform> own = camera.GetTransform();
    own->LookAt(p, Vector3::AxisY());
    const Vector3 euler = own->GetEulerAngles();
    // Current and target angles are made equal so that the next aim step has no gap left over from
    // an earlier activation to ease through.
    camera.currentPitch = camera.targetPitch = euler.x;
    camera.currentYaw = camera.targetYaw = euler.y;
    camera.cameraEuler = euler;
}

float WrapTime(float time, float period, SwayState& sway)
{
    // Written as a negation so that a NaN period is caught too. Such periods must not reach the
    // loop below: subtracting zero or a negative number would never bring the time under the
    // period.
    if (!(period > 0.0f))
    {
        // The flag belongs to the state, so a state warns once in all, whichever of its two
        // periods is at fault and however many frames follow.
        if (!sway.periodLogged)
        {
            sway.periodLogged = true;
            ke::Debug::LogWarning(vantor::StringNew(texts::kSwayPeriodLog));
        }
        return 0.0f;
    }
    // With a period of 0.5 a time of 0.667 becomes 0.167. A time equal to the period is kept, and
    // one below zero passes through unchanged.
    while (time > period)
        time -= period;
    return time;
}

// The class-wide state of a source, made by its first start (the times kept by later starts).
SwayState* ClassWideState(Ref<SwayState>& state)
{
    if (state.Get() == nullptr)
        state = vantor::New<SwayState>();
    return state.Get();
}

void TracksideCamera_OnActivated(TracksideCamera* self, const Method*)
{
    Ref<TracksideCamera>(self)->OnActivated();
}
void TracksideCameraLite_OnActivated(TracksideCameraLite* self, const Method*)
{
    Ref<TracksideCameraLite>(self)->OnActivated();
}
} // namespace

void TracksideCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    aimEnabled = true;
    holdDistance = 80.0f;
    autoZoom = true;
    wideFieldOfView = 25.0f;
    narrowFieldOfView = 5.0f;
    zoomRate = 8.0f;
    swayEnabled = true;
    // Pitch follows more slowly than yaw: at 60 frames a second they close about 0.133 and 0.2 of
    // their gaps in a frame.
    pitchRate = 8.0f;
    yawRate = 12.0f;
}

void TracksideCamera::Start()
{
    DirectorCameraBase::Start();
    uint32_t mask = 0;
    // An unknown name gives layer -1, and -1 & 31 is 31, so it sets bit 31. The & 31 also keeps
    // the shift inside the 32 bits, outside of which it would be undefined.
    for (const char* name : texts::kTracksideLayerNames)
        mask |= 1u << (static_cast<uint32_t>(ke::LayerMask::NameToLayer(vantor::StringNew(name))) & 31u);
    Ref<ke::Camera>(CameraOf(this))->set_cullingMask(static_cast<int32_t>(mask));
}

bool TracksideCamera::Live()
{
    return LiveTrackside(*this);
}

void TracksideCamera::LateUpdate()
{
    // Has to come before Step, which applies the cameraEuler computed here; the other way round
    // the rotation would lag one frame.
    TrackCar();
    Step();
}

void TracksideCamera::TrackCar()
{
    TrackCarOf(*this, pitchRate, yawRate);
}

void TracksideCamera::Step()
{
    if (!Live())
        return;
    // cachedTarget can be used here because Live has just returned true, which means it matches
    // the director's current target.
    const float d = DistanceToTarget(*this, cachedTarget.Get());
    // Modes 1 and 2 return before ApplyRotation, so they take no sway and need neither a
    // drivetrain nor a sway source.
    if (zoomMode == 1)
    {
        ZoomIn();
        return;
    }
    if (zoomMode == 2)
    {
        ZoomOut();
        return;
    }
    if (zoomMode != 0)
        return;
    AutoZoomOf(*this, d, kZoomInBeyond, kZoomOutUnder);
    // With aiming off the distance still drives the zoom, but the rotation placed in the scene is
    // left alone.
    if (aimEnabled)
        ApplyRotation();
}

void TracksideCamera::ZoomIn()
{
    ZoomInOf(*this);
}

void TracksideCamera::ZoomOut()
{
    ZoomOutOf(*this);
}

void TracksideCamera::ApplyRotation()
{
    // Read before the transform is touched and even with sway off, so a null drivetrain raises in
    // either case and leaves the rotation as the aim step set it.
    const float s = Ref<Drivetrain>(carDrivetrain)->speedKmh;
    Ref<ke::Transform> own = GetTransform();
    // The angles are set afresh in each frame, so the sway added below is an offset from the aim
    // and does not build up.
    own->SetEulerAngles(cameraEuler);
    if (swayEnabled)
    {
        // Sway grows with speed: at 50 km/h half of the offset is used, from 100 km/h all of it.
        // GetOffset raises if no CameraSway has started.
        const Vector3 sway =
            Vector3::MultiplyByScalar(CameraSway::GetOffset(), ke::Mathf::Min(s * kFullSwayPerKmh, 1.0f));
        own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), sway));
    }
}

void TracksideCamera::OnActivated()
{
    // Cleared ahead of the aimEnabled test, so each activation begins a new pass and the car is
    // followed at any distance again.
    passedNear = false;
    if (!aimEnabled)
        return;
    Ref<ke::Camera> lens = CameraOf(this);
    // The lens starts at the far end of the coming zoom: wide for mode 1, which narrows, and
    // narrow for mode 2, which widens. Mode 0 starts narrow, ready for a car still far off. Other
    // modes keep the current field of view.
    if (zoomMode == 1)
        lens->set_fieldOfView(wideFieldOfView);
    else if (zoomMode == 0 || zoomMode == 2)
        lens->set_fieldOfView(narrowFieldOfView);
    AimAtOnce(*this);
}

void TracksideCameraLite::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    aimEnabled = true;
    holdDistance = 80.0f;
    autoZoom = true;
    wideFieldOfView = 25.0f;
    narrowFieldOfView = 7.0f;
    // At 4 degrees a second the linear zoom needs 18 / 4 = 4.5 s to go from 25 to 7.
    zoomRate = 4.0f;
    followRate = 15.0f;
}

bool TracksideCameraLite::Live()
{
    return LiveTrackside(*this);
}

void TracksideCameraLite::LateUpdate()
{
    TrackCar();
    Step();
}

void TracksideCameraLite::TrackCar()
{
    // One rate serves both angles; 15/60 closes a quarter of the gap in a frame.
    TrackCarOf(*this, followRate, followRate);
}

void TracksideCameraLite::Step()
{
    if (!Live())
        return;
    // There is no zoomMode in this variant: distance alone decides the zoom, and the rotation step
    // follows whenever aiming is on.
    AutoZoomOf(*this, DistanceToTarget(*this, cachedTarget.Get()), kZoomInBeyond, kZoomOutUnder);
    if (!aimEnabled)
        return;
    // The value is dropped on purpose; the read stays because a null drivetrain must raise here,
    // before the transform is written, as it does in TracksideCamera::ApplyRotation.
    static_cast<void>(Ref<Drivetrain>(carDrivetrain)->speedKmh); // the rotation step needs the drivetrain
    Ref<ke::Transform>(GetTransform())->SetEulerAngles(cameraEuler);
}

void TracksideCameraLite::OnActivated()
{
    passedNear = false;
    if (!aimEnabled)
        return;
    // Starts wide, unlike mode 0 of TracksideCamera, and narrows only once the car is beyond the
    // far threshold.
    Ref<ke::Camera>(CameraOf(this))->set_fieldOfView(wideFieldOfView);
    AimAtOnce(*this);
}

Vector3 SwayState::Offset()
{
    // The pairs are crossed: curveB at timeB gives x (pitch), curveA at timeA gives y (yaw). With
    // A = 1, B = 2 and amplitude 2 the offset is (4, 2, 0). A null curve raises.
    const float x = Ref<ke::AnimationCurve>(curveB)->Evaluate(timeB);
    const float y = Ref<ke::AnimationCurve>(curveA)->Evaluate(timeA);
    return Vector3::MultiplyByScalar(Vector3{x, y, 0.0f}, amplitude);
}

void SwayState::Advance(float step, float periodA, float periodB)
{
    // Both times take the same step but wrap at their own periods, so they drift apart when the
    // periods differ. The state is passed along for its shared log flag.
    timeA = WrapTime(timeA + step, periodA, *this);
    timeB = WrapTime(timeB + step, periodB, *this);
}

void SwaySource::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // The default periods are above 0, which WrapTime needs to let the times run. The curves are
    // not set here, so a class-wide source must be given its own before it starts.
    periodA = 1.0f;
    periodB = 1.0f;
    swaySpeed = 1.0f;
    swayAmplitude = 1.0f;
}

void SwaySource::Apply(SwayState* sway)
{
    Ref<SwayState> held(sway);
    // Taken over only at Start: assigning another curve or amplitude to the source later does not
    // reach the state. Periods and speed, by contrast, are read from the source on each Advance.
    // The times are left untouched.
    held->curveA = curveA;
    held->curveB = curveB;
    held->amplitude = swayAmplitude;
}

void SwaySource::Advance(SwayState* sway)
{
    Ref<SwayState>(sway)->Advance(ke::Time::get_deltaTime() * swaySpeed, periodA, periodB);
}

void CameraSway::Start()
{
    Apply(ClassWideState(state));
}

void CameraSway::Update()
{
    // Each live object advances the shared times, so two sources with speeds 1 and 3 move them 4 s
    // in a second, and each wraps them at its own periods.
    Advance(state.Get());
}

Vector3 CameraSway::GetOffset()
{
    return Ref<SwayState>(state)->Offset();
}

void CameraSwayAlt::Start()
{
    // This state is separate from CameraSway's, so starting one kind never changes the curves or
    // times of the other.
    Apply(ClassWideState(state));
}

void CameraSwayAlt::Update()
{
    Advance(state.Get());
}

Vector3 CameraSwayAlt::GetOffset()
{
    return Ref<SwayState>(state)->Offset();
}

Vector3 CameraSwayAlt::GetOffsetY()
{
    // Evaluates curveA alone, so it works even when curveB is null; GetOffsetX does the same with
    // curveB. The two results add up to GetOffset.
    Ref<SwayState> sway = state;
    return Vector3{0.0f, Ref<ke::AnimationCurve>(sway->curveA)->Evaluate(sway->timeA) * sway->amplitude,
                   0.0f};
}

Vector3 CameraSwayAlt::GetOffsetX()
{
    Ref<SwayState> sway = state;
    return Vector3{Ref<ke::AnimationCurve>(sway->curveB)->Evaluate(sway->timeB) * sway->amplitude, 0.0f,
                   0.0f};
}

void CameraSwayLocal::Construct()
{
    SwaySource::Construct();
    curveA = ke::AnimationCurve::New();
    curveB = ke::AnimationCurve::New();
    // Made here and not at Start, with empty curves, so the object has a state that can be
    // evaluated from the beginning. Start then replaces the curves with those of the source.
    active = vantor::New<SwayState>();
    active->curveA = ke::AnimationCurve::New();
    active->curveB = ke::AnimationCurve::New();
}

void CameraSwayLocal::Start()
{
    Apply(active.Get());
}

void CameraSwayLocal::Update()
{
    Advance(active.Get());
    Ref<ke::Transform> own = GetTransform();
    // Adds to the rotation already there, so the turn builds up frame by frame: a steady yaw of
    // 0.5 reaches 5 degrees after ten frames. The curve value is not scaled by the frame time, so
    // the speed of the turn depends on the frame rate.
    own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), active->Offset()));
}

void SwayRotator::Update()
{
    Ref<ke::Transform> own = GetTransform();
    // Accumulates in the same way as CameraSwayLocal, but from the class-wide CameraSway: an
    // offset of 20 with a share of 0.006 adds 0.12 degrees a frame. It raises if no CameraSway has
    // started.
    own->SetEulerAngles(
        Vector3::Add(own->GetEulerAngles(), Vector3::MultiplyByScalar(CameraSway::GetOffset(), kShare)));
}

namespace
{
// Entry points in the form the tables below register, with self as a plain pointer and a Method
// argument the bodies do not use. Wrapping self in Ref gives a null object the same raise as
// elsewhere.
template <class T> void TrackCarThunk(T* self, const Method*)
{
    Ref<T>(self)->TrackCar();
}
template <class T> void StepOf(T* self, const Method*)
{
    Ref<T>(self)->Step();
}
void TracksideCamera_ZoomIn(TracksideCamera* self, const Method*)
{
    Ref<TracksideCamera>(self)->ZoomIn();
}
void TracksideCamera_ZoomOut(TracksideCamera* self, const Method*)
{
    Ref<TracksideCamera>(self)->ZoomOut();
}
void TracksideCamera_ApplyRotation(TracksideCamera* self, const Method*)
{
    Ref<TracksideCamera>(self)->ApplyRotation();
}
// The getters are static, so the first argument, where the others take self, is ignored.
Vector3 CameraSway_GetOffset(void*, const Method*)
{
    return CameraSway::GetOffset();
}
Vector3 CameraSwayAlt_GetOffset(void*, const Method*)
{
    return CameraSwayAlt::GetOffset();
}
Vector3 CameraSwayAlt_GetOffsetY(void*, const Method*)
{
    return CameraSwayAlt::GetOffsetY();
}
Vector3 CameraSwayAlt_GetOffsetX(void*, const Method*)
{
    return CameraSwayAlt::GetOffsetX();
}
// Nothing is set here: the curves and amplitude come from SwaySource::Apply.
void SwayState_ctor(SwayState*, const Method*) {}
} // namespace

// Each table ties a registered name to a member or entry point, so renaming or adding one has to
// be done here as well. TracksideCameraLite lists no Start because it defines none and relies on
// its base class.
VANTOR_CLASS_BEGIN(TracksideCamera, "", "TracksideCamera", DirectorCameraBase, vantor::kTypePublic)
VANTOR_FIELD(zoomMode, vantor::kFieldPublic)
VANTOR_FIELD(aimEnabled, vantor::kFieldPublic)
VANTOR_FIELD(holdDistance, vantor::kFieldPublic)
VANTOR_FIELD(autoZoom, vantor::kFieldPublic)
VANTOR_FIELD(wideFieldOfView, vantor::kFieldPublic)
VANTOR_FIELD(narrowFieldOfView, vantor::kFieldPublic)
VANTOR_FIELD(zoomRate, vantor::kFieldPublic)
VANTOR_FIELD(zoomStyle, vantor::kFieldPublic)
VANTOR_FIELD(swayEnabled, vantor::kFieldPublic)
VANTOR_FIELD(carDrivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(cachedTarget, vantor::kFieldPrivate)
VANTOR_FIELD(passedNear, vantor::kFieldPublic)
VANTOR_FIELD(currentPitch, vantor::kFieldPrivate)
VANTOR_FIELD(targetPitch, vantor::kFieldPrivate)
VANTOR_FIELD(currentYaw, vantor::kFieldPrivate)
VANTOR_FIELD(targetYaw, vantor::kFieldPrivate)
VANTOR_FIELD(cameraEuler, vantor::kFieldPrivate)
VANTOR_FIELD(pitchRate, vantor::kFieldPublic)
VANTOR_FIELD(yawRate, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<TracksideCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<TracksideCamera>)
VANTOR_METHOD("LateUpdate", &camerathunks::LateUpdate<TracksideCamera>)
VANTOR_METHOD("TrackCar", &TrackCarThunk<TracksideCamera>)
VANTOR_METHOD("Step", &StepOf<TracksideCamera>)
VANTOR_METHOD("ZoomIn", &TracksideCamera_ZoomIn)
VANTOR_METHOD("ZoomOut", &TracksideCamera_ZoomOut)
VANTOR_METHOD("ApplyRotation", &TracksideCamera_ApplyRotation)
VANTOR_VIRTUAL_METHOD("OnActivated", &TracksideCamera_OnActivated)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TracksideCameraLite, "", "TracksideCameraLite", DirectorCameraBase, vantor::kTypePublic)
VANTOR_FIELD(aimEnabled, vantor::kFieldPublic)
VANTOR_FIELD(holdDistance, vantor::kFieldPublic)
VANTOR_FIELD(autoZoom, vantor::kFieldPublic)
VANTOR_FIELD(wideFieldOfView, vantor::kFieldPublic)
VANTOR_FIELD(narrowFieldOfView, vantor::kFieldPublic)
VANTOR_FIELD(zoomRate, vantor::kFieldPublic)
VANTOR_FIELD(zoomStyle, vantor::kFieldPublic)
VANTOR_FIELD(carDrivetrain, vantor::kFieldPrivate)
VANTOR_FIELD(cachedTarget, vantor::kFieldPrivate)
VANTOR_FIELD(passedNear, vantor::kFieldPublic)
VANTOR_FIELD(currentPitch, vantor::kFieldPrivate)
VANTOR_FIELD(targetPitch, vantor::kFieldPrivate)
VANTOR_FIELD(currentYaw, vantor::kFieldPrivate)
VANTOR_FIELD(targetYaw, vantor::kFieldPrivate)
VANTOR_FIELD(cameraEuler, vantor::kFieldPrivate)
VANTOR_FIELD(followRate, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<TracksideCameraLite>)
VANTOR_METHOD("LateUpdate", &camerathunks::LateUpdate<TracksideCameraLite>)
VANTOR_METHOD("TrackCar", &TrackCarThunk<TracksideCameraLite>)
VANTOR_METHOD("Step", &StepOf<TracksideCameraLite>)
VANTOR_VIRTUAL_METHOD("OnActivated", &TracksideCameraLite_OnActivated)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SwayState, "", "SwayState", vantor::Object, vantor::kTypeSealed)
VANTOR_FIELD(curveA, vantor::kFieldPublic)
VANTOR_FIELD(curveB, vantor::kFieldPublic)
VANTOR_FIELD(amplitude, vantor::kFieldPublic)
VANTOR_FIELD(timeA, vantor::kFieldPublic)
VANTOR_FIELD(timeB, vantor::kFieldPublic)
VANTOR_FIELD(periodLogged, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SwayState_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SwaySource, "", "SwaySource", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(curveA, vantor::kFieldPublic)
VANTOR_FIELD(curveB, vantor::kFieldPublic)
VANTOR_FIELD(periodA, vantor::kFieldPublic)
VANTOR_FIELD(periodB, vantor::kFieldPublic)
VANTOR_FIELD(swaySpeed, vantor::kFieldPublic)
VANTOR_FIELD(swayAmplitude, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<SwaySource>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraSway, "", "CameraSway", SwaySource, vantor::kTypePublic)
VANTOR_STATIC_FIELD(state, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraSway>)
VANTOR_METHOD("Start", &camerathunks::Start<CameraSway>)
VANTOR_METHOD("Update", &camerathunks::Update<CameraSway>)
VANTOR_STATIC_METHOD("GetOffset", &CameraSway_GetOffset)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraSwayAlt, "", "CameraSwayAlt", SwaySource, vantor::kTypePublic)
VANTOR_STATIC_FIELD(state, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraSwayAlt>)
VANTOR_METHOD("Start", &camerathunks::Start<CameraSwayAlt>)
VANTOR_METHOD("Update", &camerathunks::Update<CameraSwayAlt>)
VANTOR_STATIC_METHOD("GetOffset", &CameraSwayAlt_GetOffset)
VANTOR_STATIC_METHOD("GetOffsetY", &CameraSwayAlt_GetOffsetY)
VANTOR_STATIC_METHOD("GetOffsetX", &CameraSwayAlt_GetOffsetX)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CameraSwayLocal, "", "CameraSwayLocal", SwaySource, vantor::kTypePublic)
VANTOR_FIELD(active, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CameraSwayLocal>)
VANTOR_METHOD("Start", &camerathunks::Start<CameraSwayLocal>)
VANTOR_METHOD("Update", &camerathunks::Update<CameraSwayLocal>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SwayRotator, "", "SwayRotator", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<SwayRotator>)
VANTOR_METHOD("Update", &camerathunks::Update<SwayRotator>)
VANTOR_CLASS_END()
} // namespace game
