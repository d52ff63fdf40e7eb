/*
 * Runs scripted cameras: two kinds loop through lists of fixed shots, one steps through offsets
 * from the player's car, and one zooms in and then orbits. The shot kinds make their lists in
 * Construct and fill them from a constant table in Start; shotIndex then picks the shot that
 * ApplyShot jumps to and DriftOf moves. LookAtShotCamera changes shots with a new coroutine for
 * each one, while TimedShotCamera counts time in Update. The thunks and class tables at the end
 * expose these methods to the runtime by name.
 */
#include "Game/Race/Cameras/ShotCameras.h"

#include <iterator>

#include "Game/Race/Cameras/CameraDirector.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Race/LookAtCamera.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr Vector3 kNone{0.0f, 0.0f, 0.0f};

// World positions and angles. The first shot stands at z = 8, and its yaw of 180 degrees looks
// back toward the origin. The other two have lookAt set, so with a target their zero angles are
// replaced in Update.
constexpr FixedShot kLookAtShots[] = {
    {{0.0f, 0.4f, 8.0f}, {0.0f, 180.0f, 0.0f}, 25.0f, {0.0f, 0.2f, 0.0f}, kNone, 0.0f, false},
    {{4.43f, 0.48f, 4.74f}, {0.0f, 0.0f, 0.0f}, 35.0f, kNone, kNone, 0.0f, true},
    {{-4.43f, 0.48f, -4.74f}, {0.0f, 0.0f, 0.0f}, 35.0f, kNone, kNone, 0.0f, true},
};
// The number before the flag is the field-of-view rate: the first shot starts at 33 degrees and,
// at -1 per second, is down to 31 after two seconds.
constexpr FixedShot kTimedShotsA[] = {
    {{-0.54f, 1.25f, 8.65f}, {2.43f, 172.05f, -12.5f}, 33.0f, kNone, kNone, -1.0f, false},
    {{0.27f, 2.4f, -9.22f}, {10.13f, -3.79f, -24.0f}, 20.0f, kNone, kNone, 0.35f, false},
    {{-7.66f, 0.7f, 1.97f}, {-1.8f, 103.48f, 11.7f}, 40.0f, kNone, {0.0f, -1.0f, 0.0f}, 0.0f, false},
    {{-4.93f, 4.09f, -3.9f}, {31.51f, 38.16f, -10.33f}, 40.0f, kNone, {0.0f, 1.0f, 0.0f}, 0.0f, false},
    {{7.91f, 6.29f, 5.5f},
     {26.56f, -131.9f, -18.0f},
     40.0f,
     {0.0f, 0.0f, -0.1f},
     {0.0f, 0.1f, 0.0f},
     -0.25f,
     false},
};
// The length is taken from the array, so a row can be added without changing a count elsewhere.
constexpr FixedShot kTimedShotsB[] = {
    {{-3.9f, 1.25f, 8.65f}, {2.43f, 154.7f, -8.5f}, 25.0f, kNone, kNone, -0.8f, false},
    {{-2.8f, 0.7f, -7.36f}, {0.7f, 21.3f, -20.0f}, 20.0f, kNone, kNone, 0.35f, false},
    {{-8.05f, 0.8f, 3.36f}, {-1.8f, 115.8f, -14.7f}, 20.0f, {0.0f, 0.0f, 0.1f}, kNone, 0.0f, false},
    {{-0.99f, 4.3f, -3.2f}, {66.85f, 39.81f, -10.33f}, 40.0f, {0.0f, 0.0f, 0.15f}, kNone, 0.0f, false},
    {{5.5f, 4.86f, -6.12f}, {23.8f, -44.24f, 0.0f}, 25.0f, {0.0f, -0.1f, 0.0f}, kNone, 0.0f, false},
    {{2.8f, 0.49f, 14.6f}, {-7.39f, -174.12f, -18.0f}, 25.0f, {0.0f, 0.0f, -0.1f}, kNone, 0.0f, false},
    {{6.61f, 0.86f, -12.2f}, {-1.5f, -31.0f, 5.4f}, 25.0f, {0.0f, 0.0f, -0.1f}, kNone, 0.0f, false},
    {{-6.27f, 0.62f, 13.13f}, {-10.2f, 152.3f, 0.0f}, 30.0f, kNone, {0.2f, 0.0f, 0.0f}, 0.0f, false},
};
// Offsets from the car along the world axes, not the car's own, so the side they show depends on
// how the car stands.
constexpr Vector3 kCountdownOffsets[] = {{0.0f, 0.1f, 7.0f}, {4.0f, 2.03f, 4.0f}, {-4.0f, 2.03f, -4.0f}};

// What every shot camera does with its lists (T has the six shot lists and shotIndex).
template <class T> void FillShots(T& camera, const FixedShot* shots, int32_t count)
{
    // The six lists run in parallel: entry i of each belongs to shot i. Add appends, so a second
    // fill would repeat the shots.
    for (int32_t i = 0; i < count; ++i)
    {
        camera.shotPositions->Add(shots[i].position);
        camera.shotEulers->Add(shots[i].euler);
        camera.shotFieldsOfView->Add(shots[i].fieldOfView);
        camera.shotDrifts->Add(shots[i].drift);
        camera.shotSpins->Add(shots[i].spin);
        camera.shotFovRates->Add(shots[i].fovRate);
    }
}

template <class T> void MakeShotLists(T& camera)
{
    camera.shotPositions = T::VectorList::New();
    camera.shotEulers = T::VectorList::New();
    camera.shotFieldsOfView = T::FloatList::New();
    camera.shotDrifts = T::VectorList::New();
    camera.shotSpins = T::VectorList::New();
    camera.shotFovRates = T::FloatList::New();
}

template <class T> void ApplyShotOf(T& camera)
{
    // The index is not checked here. Setting all three values outright discards the drift left by
    // the previous shot.
    const int32_t i = camera.shotIndex;
    Ref<ke::Transform> own = camera.GetTransform();
    own->set_position(camera.shotPositions->At(i));
    own->SetEulerAngles(camera.shotEulers->At(i));
    Ref<ke::Camera>(CameraOf(&camera))->set_fieldOfView(camera.shotFieldsOfView->At(i));
}

// Position += drift x dt, Euler angles += spin x dt, field of view += rate x dt.
template <class T> void DriftOf(T& camera)
{
    const int32_t i = camera.shotIndex;
    // The rates are per second, so the frame rate hardly matters: 0.35 over a frame of 0.02 s adds
    // 0.007 degrees.
    const float dt = ke::Time::get_deltaTime();
    Ref<ke::Transform> own = camera.GetTransform();
    own->set_position(
        Vector3::Add(own->get_position(), Vector3::MultiplyByScalar(camera.shotDrifts->At(i), dt)));
    own->SetEulerAngles(
        Vector3::Add(own->GetEulerAngles(), Vector3::MultiplyByScalar(camera.shotSpins->At(i), dt)));
    Ref<ke::Camera> lens = CameraOf(&camera);
    lens->set_fieldOfView(lens->get_fieldOfView() + camera.shotFovRates->At(i) * dt);
}
} // namespace

void LookAtShotCamera::Construct()
{
    MakeShotLists(*this);
    shotLookAt = BoolList::New();
    ke::ScriptBehaviour::Construct(this);
}

void LookAtShotCamera::Start()
{
    FillShots(*this, kLookAtShots, static_cast<int32_t>(std::size(kLookAtShots)));
    // FillShots leaves the flags out; adding them in the same row order keeps them aligned with
    // shotIndex.
    for (const FixedShot& shot : kLookAtShots)
        shotLookAt->Add(shot.lookAt);
    ApplyShot();
    StartCoroutine(NextShotRoutine());
}

void LookAtShotCamera::ApplyShot()
{
    ApplyShotOf(*this);
}

vantor::Object* LookAtShotCamera::NextShotRoutine()
{
    Ref<LookAtShotRoutine> routine = vantor::New<LookAtShotRoutine>();
    // Only the owner is set; the shot is applied when MoveNext is first called.
    routine->owner = this;
    return routine.Get();
}

void LookAtShotCamera::Update()
{
    // Drift comes first, so the aim below starts from this frame's position. In a look-at shot
    // with a target, that aim then overwrites the spin just added.
    DriftOf(*this);
    if (!shotLookAt->At(shotIndex))
        return;
    if (!target)
        return;
    Ref<ke::Transform> own = GetTransform();
    const Vector3 toTarget = Vector3::Subtract(target->get_position(), own->get_position());
    own->SetEulerAngles(ke::Quaternion::LookRotation(toTarget).GetEulerDegrees());
}

// One object serves one shot. The first call shows the shot and yields a wait; the next advances
// the index, starts a fresh routine for the following shot and ends this one.
bool LookAtShotRoutine::MoveNext()
{
    Ref<LookAtShotCamera> camera = owner;
    if (state == 0)
    {
        // The wrap happens here and not at the increment: after the last of three shots the index
        // is 3, equal to the count, and returns to 0.
        if (camera->shotIndex >= camera->shotPositions->Count())
            camera->shotIndex = 0;
        camera->ApplyShot();
        current = ke::WaitForSeconds::New(LookAtShotCamera::kShotSeconds);
        state = 1;
        return true;
    }
    if (state == 1)
    {
        // State 2 matches neither branch, so a further call returns false and cannot start a
        // second successor.
        state = 2;
        ++camera->shotIndex;
        camera->StartCoroutine(camera->NextShotRoutine());
    }
    return false;
}

void LookAtShotRoutine::Reset()
{
    vantor::RaiseByClass(vantor::ClassOf<vantor::NotSupportedException>(),
                         "Specified method is not supported.");
}

void TimedShotCamera::Construct()
{
    MakeShotLists(*this);
    // While this is false, Update holds both the timer and the drift.
    running = true;
    ke::ScriptBehaviour::Construct(this);
}

void TimedShotCamera::Fill(const FixedShot* shots, int32_t count)
{
    FillShots(*this, shots, count);
    // Shows the first shot at once; Update would not apply one until kShotSeconds had passed.
    ApplyShot();
}

void TimedShotCamera::ApplyShot()
{
    ApplyShotOf(*this);
}

void TimedShotCamera::Restart()
{
    // Leaves running as it is, so a stopped camera jumps to the first shot but does not drift. The
    // lists must already be filled.
    shotIndex = 0;
    shotTimer = 0.0f;
    ApplyShot();
}

void TimedShotCamera::Update()
{
    if (!running)
        return;
    shotTimer += ke::Time::get_deltaTime();
    if (shotTimer >= kShotSeconds)
    {
        ++shotIndex;
        // Set to zero, not reduced by kShotSeconds, so a frame's overshoot is not carried into the
        // next shot.
        shotTimer = 0.0f;
        // Wraps before the shot is applied: with eight shots, index 7 becomes 8 and then 0.
        if (shotIndex >= shotPositions->Count())
            shotIndex = 0;
        // With fewer than kMinimumShots entries the timer and index still run, but no shot is
        // applied and the test below skips the drift.
        if (shotDrifts->Count() >= kMinimumShots)
            ApplyShot();
    }
    if (shotDrifts->Count() < kMinimumShots)
        return;
    DriftOf(*this);
}

void CountdownCamera::Construct()
{
    offsets = VectorList::New();
    ke::ScriptBehaviour::Construct(this);
}

void CountdownCamera::Start()
{
    // The body is fetched once, so a later change of player car is not followed.
    target = Ref<CarController>(RaceController::playerCar)->body;
    Ref<ke::Transform> own = GetTransform();
    own->set_position(target->get_position());
    own->SetEulerAngles(Vector3::Zero());
    for (const Vector3& offset : kCountdownOffsets)
        offsets->Add(offset);
    ApplyOffset();
}

void CountdownCamera::ApplyOffset()
{
    Ref<ke::Transform> own = GetTransform();
    Ref<ke::Transform> car = target;
    // Begins again from the car's position, so earlier offsets and the rise do not add up. A car
    // at (10, 0, 5) with offset (4, 2.03, 4) puts the camera at (14, 2.03, 9).
    own->set_position(car->get_position());
    own->SetEulerAngles(Vector3::Zero());
    own->set_position(Vector3::Add(own->get_position(), offsets->At(offsetIndex)));
    own->LookAt(car.Get(), Vector3::AxisY());
}

void CountdownCamera::NextOffset()
{
    // With three offsets and a start at 0, two calls apply indices 1 and 2. The third leaves the
    // index at 3 and applies nothing, so the last view stays and the list is not read past its
    // end.
    const int32_t previous = offsetIndex++;
    if (previous < offsets->Count() - 1)
        ApplyOffset();
}

void CountdownCamera::Update()
{
    // Only the first view rises and keeps aiming; later ones stay where ApplyOffset put them.
    if (offsetIndex != 0)
        return;
    Ref<ke::Transform> own = GetTransform();
    own->set_position(
        Vector3::Add(own->get_position(), Vector3{0.0f, kRiseRate * ke::Time::get_deltaTime(), 0.0f}));
    own->LookAt(target.Get(), Vector3::AxisY());
}

void OrbitIntroCamera::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    maxOrbitSpeed = 1.0f;
    zoomSpeed = 1.0f;
}

void OrbitIntroCamera::Aim()
{
    AimAboveTarget(GetTransform(), target.Get(), eulerOffset);
}

void OrbitIntroCamera::Start()
{
    if (!target)
        return;
    // positionOffset is added once, after this first aim; Update aims again from then on.
    Aim();
    Ref<ke::Transform> own = GetTransform();
    own->set_position(Vector3::Add(own->get_position(), positionOffset));
}

void OrbitIntroCamera::Update()
{
    if (!target)
        return;
    const float dt = ke::Time::get_deltaTime();
    if (phase == 0)
    {
        Aim();
        Ref<ke::Camera> lens = CameraOf(this);
        lens->set_fieldOfView(lens->get_fieldOfView() - dt * zoomSpeed);
        // Below this limit the zoom slows down instead of stopping dead. From speed s with decay d
        // it ends after s/d seconds, about s*s/(2d) degrees narrower than where the slowing began.
        if (lens->get_fieldOfView() < kZoomEndFieldOfView)
        {
            zoomSpeed += dt * -kZoomDecay;
            if (zoomSpeed <= 0.0f)
            {
                zoomSpeed = 0.0f;
                // Called before phase changes, so the handler still sees phase 0. Having no
                // handler is allowed.
                if (onZoomFinished)
                    vantor::DelegateInvoke<void>(onZoomFinished.Get());
                phase = 1;
            }
        }
    }
    else if (phase == 1)
    {
        // The speed builds up gradually and then holds at maxOrbitSpeed.
        orbitSpeed += dt * kOrbitGain;
        if (orbitSpeed > maxOrbitSpeed)
            orbitSpeed = maxOrbitSpeed;
        Aim();
        // The circle's centre is the world origin, not the target. At speed 1 the camera turns by
        // kOrbitDegrees each second.
        Ref<ke::Transform>(GetTransform())
            ->RotateAround(Vector3::Zero(), Vector3::AxisY(), orbitSpeed * kOrbitDegrees * dt);
    }
}

namespace
{
template <class T> void ShotApply(T* self, const Method*)
{
    Ref<T>(self)->ApplyShot();
}
Ref<vantor::Object> LookAtShotCamera_NextShotRoutine(LookAtShotCamera* self, const Method*)
{
    return Ref<LookAtShotCamera>(self)->NextShotRoutine();
}
bool Routine_MoveNext(LookAtShotRoutine* self, const Method*)
{
    return Ref<LookAtShotRoutine>(self)->MoveNext();
}
Ref<vantor::Object> Routine_get_Current(LookAtShotRoutine* self, const Method*)
{
    return Ref<LookAtShotRoutine>(self)->GetCurrent();
}
void Routine_Reset(LookAtShotRoutine* self, const Method*)
{
    Ref<LookAtShotRoutine>(self)->Reset();
}
void Routine_Dispose(LookAtShotRoutine* self, const Method*)
{
    Ref<LookAtShotRoutine>(self)->Dispose();
}
void TimedShotCamera_Restart(TimedShotCamera* self, const Method*)
{
    Ref<TimedShotCamera>(self)->Restart();
}
// The table is a template argument passed by reference, so both subclasses share this Start and
// std::size still knows the array's length.
template <const auto& Table> void TimedStart(TimedShotCamera* self, const Method*)
{
    Ref<TimedShotCamera>(self)->Fill(Table, static_cast<int32_t>(std::size(Table)));
}
void CountdownCamera_NextOffset(CountdownCamera* self, const Method*)
{
    Ref<CountdownCamera>(self)->NextOffset();
}
} // namespace

// LookAtShotRoutine registers its methods as virtual because it is used through IEnumerator.
// TimedShotCamera has no Start entry of its own; subclasses A and B each add one bound to their
// table.
VANTOR_CLASS_BEGIN(LookAtShotCamera, "", "LookAtShotCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(shotPositions, vantor::kFieldPublic)
VANTOR_FIELD(shotEulers, vantor::kFieldPublic)
VANTOR_FIELD(shotFieldsOfView, vantor::kFieldPublic)
VANTOR_FIELD(shotDrifts, vantor::kFieldPublic)
VANTOR_FIELD(shotSpins, vantor::kFieldPublic)
VANTOR_FIELD(shotFovRates, vantor::kFieldPublic)
VANTOR_FIELD(shotLookAt, vantor::kFieldPublic)
VANTOR_FIELD(shotIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<LookAtShotCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<LookAtShotCamera>)
VANTOR_METHOD("Update", &camerathunks::Update<LookAtShotCamera>)
VANTOR_METHOD("ApplyShot", &ShotApply<LookAtShotCamera>)
VANTOR_METHOD("NextShotRoutine", &LookAtShotCamera_NextShotRoutine)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LookAtShotRoutine, "", "LookAtShotCamera/NextShotRoutine", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IEnumerator)
VANTOR_FIELD(owner, vantor::kFieldPrivate)
VANTOR_FIELD(current, vantor::kFieldPrivate)
VANTOR_FIELD(state, vantor::kFieldPrivate)
VANTOR_VIRTUAL_METHOD("MoveNext", &Routine_MoveNext)
VANTOR_VIRTUAL_METHOD("get_Current", &Routine_get_Current)
VANTOR_VIRTUAL_METHOD("Reset", &Routine_Reset)
VANTOR_VIRTUAL_METHOD("Dispose", &Routine_Dispose)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TimedShotCamera, "", "TimedShotCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(running, vantor::kFieldPublic)
VANTOR_FIELD(shotPositions, vantor::kFieldPublic)
VANTOR_FIELD(shotEulers, vantor::kFieldPublic)
VANTOR_FIELD(shotFieldsOfView, vantor::kFieldPublic)
VANTOR_FIELD(shotDrifts, vantor::kFieldPublic)
VANTOR_FIELD(shotSpins, vantor::kFieldPublic)
VANTOR_FIELD(shotFovRates, vantor::kFieldPublic)
VANTOR_FIELD(shotIndex, vantor::kFieldPublic)
VANTOR_FIELD(shotTimer, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<TimedShotCamera>)
VANTOR_METHOD("Update", &camerathunks::Update<TimedShotCamera>)
VANTOR_METHOD("ApplyShot", &ShotApply<TimedShotCamera>)
VANTOR_METHOD("Restart", &TimedShotCamera_Restart)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TimedShotCameraA, "", "TimedShotCameraA", TimedShotCamera, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<TimedShotCameraA>)
VANTOR_METHOD("Start", &TimedStart<kTimedShotsA>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TimedShotCameraB, "", "TimedShotCameraB", TimedShotCamera, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<TimedShotCameraB>)
VANTOR_METHOD("Start", &TimedStart<kTimedShotsB>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CountdownCamera, "", "CountdownCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(offsetIndex, vantor::kFieldPublic)
VANTOR_FIELD(offsets, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<CountdownCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<CountdownCamera>)
VANTOR_METHOD("Update", &camerathunks::Update<CountdownCamera>)
VANTOR_METHOD("NextOffset", &CountdownCamera_NextOffset)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(OrbitIntroCamera, "", "OrbitIntroCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onZoomFinished, vantor::kFieldPublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(positionOffset, vantor::kFieldPublic)
VANTOR_FIELD(eulerOffset, vantor::kFieldPublic)
VANTOR_FIELD(orbitSpeed, vantor::kFieldPublic)
VANTOR_FIELD(maxOrbitSpeed, vantor::kFieldPublic)
VANTOR_FIELD(zoomSpeed, vantor::kFieldPublic)
VANTOR_FIELD(phase, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<OrbitIntroCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<OrbitIntroCamera>)
VANTOR_METHOD("Update", &camerathunks::Update<OrbitIntroCamera>)
VANTOR_CLASS_END()
} // namespace game
