/*
 * Parents three camera views to the player's car, adds the steering tilt to them, and keeps one
 * more camera in step with the live view. For the mounted views, Start hooks Mount to the base
 * class's enabled event; LateUpdate runs CheckEnabled, which can raise that event, before the roll
 * step, so a camera is in place before its angles are set. Mounting and roll both ask the shared
 * CameraDirector for the live camera and the target. The mirroring camera instead listens to the
 * director's view changes and copies the source's pose.
 */
#include "Game/Race/Cameras/MountedCameras.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarSpec.h"
#include "Game/Race/Cameras/CameraThunks.h"
#include "Game/Race/RaceController.h"
#include "Game/Vehicle/CarController.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

namespace
{
constexpr int32_t kReplayPhase = 2;

// Local to the parent: 0.4 along its y axis and 2 along its z axis.
const Vector3 kBumperPosition{0.0f, 0.4f, 2.0f};
const Vector3 kBumperEuler{0.0f, 0.0f, 0.0f};
// Degrees, local to the car's body; the positions for these two views come from the car's
// specification.
const Vector3 kCockpitEuler{5.0f, 0.0f, 0.0f};
const Vector3 kSideEuler{0.6f, 18.5f, 0.0f};

ke::Transform* PlayerCarBody()
{
    return Ref<CarController>(RaceController::playerCar)->body.Get();
}
CarSpec* PlayerCarSpec()
{
    return Ref<CarController>(RaceController::playerCar)->spec.Get();
}

// The mount of every kind: only while live with a target, and only when not yet under the parent.
template <class MountParent, class MountPose>
void MountOnce(FollowCameraBase* camera, MountParent parentOf, MountPose poseOf, Vector3 euler)
{
    // An enable edge that comes while another camera is live does nothing, and the mount waits for
    // a later edge.
    Ref<CameraDirector> director = CameraDirector::instance;
    if (ke::Object::NotEqual(director->activeCamera.Get(), CameraOf(camera)))
        return;
    if (!director->target)
        return;
    Ref<ke::Transform> parent = parentOf();
    Ref<ke::Transform> own = camera->GetTransform();
    // A camera already under this parent keeps its pose; under a different parent, such as another
    // car's body, it is mounted again.
    if (ke::Object::Equal(own->get_parent(), parent.Get()))
        return;
    // The parent goes first because the local pose is measured from it. poseOf is called only
    // here, so the specification is read just when a mount really happens.
    own->set_parent(parent.Get());
    own->set_localPosition(poseOf());
    own->set_localEulerAngles(euler);
}

// The roll step's second test and the pose: the car's rotation plus the tilt roll.
void RollWithCar(ke::Component* camera, ke::Transform* target)
{
    // Without the roll nothing is written, and the camera turns with the car through its parent.
    if (GameGlobals::RacePhase == kReplayPhase || !TiltRollWanted())
        return;
    Ref<ke::Transform> own = Ref<ke::Component>(camera)->GetTransform();
    // Starts afresh from the car's world angles, because ApplyTiltRoll adds to what is there: a
    // steady tilt of 3 degrees would otherwise grow to 30 in ten frames. This also replaces the
    // mount's own angles while the roll is on.
    own->SetEulerAngles(Ref<ke::Transform>(target)->GetEulerAngles());
    ApplyTiltRoll(own.Get());
}

// Bumper and cockpit roll only while live (a null director or target raises).
void RollWhileLive(FollowCameraBase* camera)
{
    // Without a director the step ends quietly. The target is not tested here and is first used
    // once RollWithCar has decided to roll.
    if (!CameraDirector::instance)
        return;
    Ref<CameraDirector> director = CameraDirector::instance;
    if (ke::Object::NotEqual(director->activeCamera.Get(), CameraOf(camera)))
        return;
    RollWithCar(camera, director->target.Get());
}

template <class T> void Mount_thunk(T* self, const Method*)
{
    Ref<T>(self)->Mount();
}
void MirroringCamera_OnViewChanged(MirroringCamera* self, const Method*)
{
    Ref<MirroringCamera>(self)->OnViewChanged();
}
} // namespace

void BumperCamera::Start()
{
    SubscribeEnabled(vantor::MethodOf<&Mount_thunk<BumperCamera>>());
}

void BumperCamera::LateUpdate()
{
    CheckEnabled();
    ApplyRoll();
}

void BumperCamera::Mount()
{
    // This view hangs under the director's target; the cockpit and side views use the player car's
    // body.
    MountOnce(
        this, [] { return CameraDirector::instance->target.Get(); }, [] { return kBumperPosition; },
        kBumperEuler);
}

void BumperCamera::ApplyRoll()
{
    RollWhileLive(this);
}

void CockpitCamera::Start()
{
    SubscribeEnabled(vantor::MethodOf<&Mount_thunk<CockpitCamera>>());
}

void CockpitCamera::LateUpdate()
{
    CheckEnabled();
    ApplyRoll();
}

void CockpitCamera::Mount()
{
    MountOnce(
        this, [] { return PlayerCarBody(); },
        [] { return Ref<CarSpec>(PlayerCarSpec())->cabinCameraPosition; }, kCockpitEuler);
}

void CockpitCamera::ApplyRoll()
{
    RollWhileLive(this);
}

void SideCamera::Start()
{
    SubscribeEnabled(vantor::MethodOf<&Mount_thunk<SideCamera>>());
}

void SideCamera::LateUpdate()
{
    CheckEnabled();
    ApplyRoll();
}

void SideCamera::Mount()
{
    MountOnce(
        this, [] { return PlayerCarBody(); },
        [] { return Ref<CarSpec>(PlayerCarSpec())->sideCameraPosition; }, kSideEuler);
}

void SideCamera::ApplyRoll()
{
    // Unlike RollWhileLive there is no live test, and a missing target just skips the frame.
    Ref<CameraDirector> director = CameraDirector::instance;
    if (!director || !director->target)
        return;
    RollWithCar(this, director->target.Get());
}

void MirroringCamera::Start()
{
    director = CameraDirector::instance;
    Ref<vantor::Action> handler =
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&MirroringCamera_OnViewChanged>());
    Ref<CameraDirector> held = director;
    // Combining keeps the handlers already subscribed, and the result has to be stored back to
    // take effect.
    held->onViewChanged =
        static_cast<vantor::Action*>(vantor::DelegateCombine(held->onViewChanged.Get(), handler.Get()));
    // The event reports only later changes, so the current view is fetched here.
    source = held->activeCamera;
}

void MirroringCamera::OnViewChanged()
{
    // Copies at once instead of waiting for LateUpdate. Copy does not test the source, so the
    // director needs an active camera when it raises the event.
    source = Ref<CameraDirector>(director)->activeCamera;
    Copy();
}

void MirroringCamera::CopySource()
{
    if (!source)
        return;
    Copy();
}

void MirroringCamera::Copy()
{
    Ref<ke::Camera> from = source;
    Ref<ke::Transform> there = from->GetTransform();
    Ref<ke::Transform> own = GetTransform();
    // World values, so the two cameras may have different parents.
    own->set_position(there->get_position());
    own->SetEulerAngles(there->GetEulerAngles());
    Ref<ke::Camera>(CameraOf(this))->set_fieldOfView(from->get_fieldOfView());
}

namespace
{
template <class T> void MountedApplyRoll(T* self, const Method*)
{
    Ref<T>(self)->ApplyRoll();
}
void MirroringCamera_CopySource(MirroringCamera* self, const Method*)
{
    Ref<MirroringCamera>(self)->CopySource();
}
} // namespace

// The three mounted views expose the same methods, so one macro registers them. MirroringCamera
// has another base class and its own fields; its LateUpdate entry points to CopySource, which
// makes the copy run each frame.
#define KAVRA_MOUNTED_CAMERA(T)                                                                              \
    VANTOR_CLASS_BEGIN(T, "", #T, FollowCameraBase, vantor::kTypePublic)                                     \
    VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<T>)                                                  \
    VANTOR_METHOD("Start", &camerathunks::Start<T>)                                                          \
    VANTOR_METHOD("LateUpdate", &camerathunks::LateUpdate<T>)                                                \
    VANTOR_METHOD("Mount", &Mount_thunk<T>)                                                                  \
    VANTOR_METHOD("ApplyRoll", &MountedApplyRoll<T>)                                                         \
    VANTOR_CLASS_END()
KAVRA_MOUNTED_CAMERA(BumperCamera)
KAVRA_MOUNTED_CAMERA(CockpitCamera)
KAVRA_MOUNTED_CAMERA(SideCamera)
#undef KAVRA_MOUNTED_CAMERA

VANTOR_CLASS_BEGIN(MirroringCamera, "", "MirroringCamera", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(source, vantor::kFieldPublic)
VANTOR_FIELD(director, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &camerathunks::BaseConstruct<MirroringCamera>)
VANTOR_METHOD("Start", &camerathunks::Start<MirroringCamera>)
VANTOR_METHOD("LateUpdate", &MirroringCamera_CopySource)
VANTOR_METHOD("CopySource", &MirroringCamera_CopySource)
VANTOR_METHOD("OnViewChanged", &MirroringCamera_OnViewChanged)
VANTOR_CLASS_END()
} // namespace game
