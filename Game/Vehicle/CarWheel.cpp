/*
 * Simulates one wheel of a car: its tyre force on the body, its visible rotation, its skid marks
 * and its wear display. Start works out from the object's name which wheel it is and gathers the
 * body, drivetrain, pivot and tyre that the rest depends on. UpdateForces turns the drivetrain's
 * slip and axle force and the body's velocity into a force at the contact point, and returns its
 * forward part. Update runs apart from that and only spins the wheel and lays marks, using the
 * slip the last UpdateForces left behind.
 */
#include "Game/Vehicle/CarWheel.h"

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Hud/TyreHud.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/Random.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Factor on the finished tyre force: kind 3 turns 1000 into 750, and kinds without a case keep
// full grip.
float SurfaceGrip::GetGrip(int32_t kind)
{
    switch (kind)
    {
    case 2:
        return 0.92f;
    case 3:
        return 0.75f;
    default:
        return 1.0f;
    }
}

SkidState* SkidState::New()
{
    return vantor::New<SkidState>();
}

// Moves the intensity by a fixed step per call, not scaled by time, so its pace follows the call
// rate. Kinds other than 0 to 3 leave it unchanged apart from the final clamp.
void SkidState::Update(int32_t kind, float slip, float lateral)
{
    const float s = std::fmin(std::fabs(slip), 40.0f);
    if (s > 0.04f)
    {
        if (kind == 0 || kind == 1)
        {
            // Sideways speed counts double: a lateral speed of 5 with a slip of 0.5 adds 10.5 *
            // 0.0002 = 0.0021.
            intensity += (2.0f * lateral + s) * 0.0002f;
            // Below this slip the intensity cannot pass 0.51, and a higher value left from harder
            // slipping drops to 0.51 at once.
            if (s < (kind == 0 ? 1.05f : 1.01f))
                intensity = ke::Mathf::Clamp(intensity, 0.0f, 0.51f);
        }
        else if (kind == 2 || kind == 3)
        {
            // While slipping on these kinds the intensity fades very slowly; without slip it falls
            // faster, below.
            intensity -= 0.0001f;
        }
    }
    else
    {
        // From full intensity this takes about 50 calls to reach 0, against 40 for kind 2 and 34
        // for kind 3.
        if (kind == 0 || kind == 1)
            intensity -= 0.02f;
        else if (kind == 2)
            intensity -= 0.025f;
        else if (kind == 3)
            intensity -= 0.03f;
    }
    intensity = ke::Mathf::Clamp(intensity, 0.0f, 1.0f);
}

void CarWheel::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // -1 stands for no previous mark, as after each break in LeaveSkidMark.
    lastSkidIndex = -1;
}

void CarWheel::Start()
{
    car = GetComponentInSelfOrParents<CarController>();
    // 2. Which wheel this is, by the object's exact name.
    Ref<ke::GameObject> self = GetGameObject();
    // The match sets one axle flag and one side flag, which later choose the axle force, the
    // circumference and the side factor. Without a HUD wearBar stays null and UpdateForces skips
    // it.
    Ref<vantor::ManagedString> name = self->get_name();
    Ref<TyreHud> hud = TyreHud::instance;
    if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFL))
    {
        isFront = isLeft = true;
        if (hud)
            wearBar = hud->barFL;
    }
    else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameFR))
    {
        isFront = isRight = true;
        if (hud)
            wearBar = hud->barFR;
    }
    else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRL))
    {
        isRear = isLeft = true;
        if (hud)
            wearBar = hud->barRL;
    }
    else if (vantor::StringEqualsUtf8(name.Get(), texts::kWheelNameRR))
    {
        isRear = isRight = true;
        if (hud)
            wearBar = hud->barRR;
    }
    // 3. The body among the parent's children.
    Ref<ke::Transform> own = GetTransform();
    Ref<ke::Transform> parent = own->get_parent();
    const int32_t siblings = parent->get_childCount();
    // There is no break, so the last child with the name wins. The body is used right after
    // without a test, so the parent must have one.
    for (int32_t i = 0; i < siblings; ++i)
    {
        Ref<ke::Transform> child = parent->GetChild(i);
        if (vantor::StringEqualsUtf8(child->get_name(), texts::kCarBodyName))
            body = child;
    }
    bodyMotion = body->GetComponent<BodyDynamics>();
    drivetrain = body->GetComponent<Drivetrain>();
    // 4. The pivot (the last child whose name holds the pivot text) and its spinner.
    Ref<vantor::ManagedString> pivotText = vantor::StringNew(texts::kWheelPivotText);
    const int32_t children = own->get_childCount();
    for (int32_t i = 0; i < children; ++i)
    {
        Ref<ke::Transform> child = own->GetChild(i);
        if (vantor::StringContains(child->get_name(), pivotText.Get()))
            pivot = child;
    }
    // The spinner is looked up only under a pivot, which is why Spin tests the pivot first.
    if (pivot)
        spinner = pivot->Find(vantor::StringNew(texts::kWheelSpinnerName));
    // The contact ray leaves out the car's own layers (its spheres and body), whichever the car is on.
    groundMask = ke::Physics::kDefaultRaycastLayers;
    for (const char* layer : {texts::kCarLayer, texts::kWheelLayer, texts::kFrozenCarLayer})
    {
        const int32_t index = ke::LayerMask::NameToLayer(vantor::StringNew(layer));
        // A negative or too large index would make the shift undefined, so such a layer is left
        // out and the mask stays as it was.
        if (index >= 0 && index < 32)
            groundMask &= ~int32_t(1u << uint32_t(index));
    }
    // 5.
    tyre = GetComponent<TyreModel>();
    skidState = SkidState::New();
    // 6.
    Ref<TyreSize> size = tyre->GetSize();
    // The tyre's sizes are divided by 1000 to match world units: a radius of 310 becomes 0.31.
    // Only the circumference of the wheel's own axle is filled in, and Spin picks it by the same
    // flag.
    radius = size->radius * 0.001f;
    if (isFront)
        frontCircumference = size->circumference * 0.001f;
    if (isRear)
        rearCircumference = size->circumference * 0.001f;
    // 7. Skid marks live in world space, at the highest detail level only.
    GameGlobals::EnsureInitialized();
    // At other levels skidMarks stays null, which turns LeaveSkidMark off.
    if (GameGlobals::DetailLevel == 2)
    {
        Ref<ke::Transform> marksObject = own->Find(vantor::StringNew(texts::kSkidMarksChildName));
        skidMarks = marksObject->GetComponent<SkidMarks>();
        Ref<ke::GameObject> root = ke::GameObject::Find(vantor::StringNew(texts::kSkidMarksSceneObject));
        // Taken out of the wheel's hierarchy and put at the origin, so the marks stay on the road
        // when the car drives on.
        marksObject->set_parent(root->get_transform());
        marksObject->set_position(Vector3::Zero());
        Ref<ke::GameObject>(marksObject->GetGameObject())->set_layer(0);
    }
}

// Goes straight down in world space by the radius, whatever the wheel's tilt or steering.
Vector3 CarWheel::ContactPoint()
{
    return Vector3::Subtract(GetTransform()->get_position(), Vector3{0.0f, radius, 0.0f});
}

// Casts from the wheel's centre, so the ray covers the radius plus a small reach. Only whether it
// hit matters; the hit itself is dropped.
bool CarWheel::TouchesGround()
{
    ke::RaycastHit hit{};
    return ke::Physics::Raycast(GetTransform()->get_position(), Vector3::NegAxisY(), hit, radius + kContactReach,
                                groundMask);
}

// Builds the force in world space and uses the pivot's frame only to read or replace single
// components. The result is the forward component in that frame, or 0 when forces are disabled, a
// value is not finite or the wheel is in the air. On the first two of these returns grounded keeps
// its earlier value.
float CarWheel::UpdateForces()
{
    // 1.
    if (!forcesEnabled)
    {
        longSlip = 0.0f;
        return 0.0f;
    }
    Ref<ke::Rigidbody> rb = get_rigidbody();
    Ref<ke::Transform> own = GetTransform();
    Ref<ke::Transform> frame = pivot;
    Ref<Drivetrain> d = drivetrain;
    const float dt = ke::Time::get_deltaTime();
    // 2. Horizontal velocity in the pivot's frame.
    Vector3 v = rb->get_velocity();
    // Vertical motion is dropped, so bouncing on the suspension counts neither as slip nor as
    // speed.
    v.y = 0.0f;
    localVelocity = frame->InverseTransformDirection(v);
    const float speed = Vector3::Length(v);
    // 3.
    slipAngle = VehicleMath::SlipAngle(localVelocity);
    lateralSpeed = localVelocity.x;
    // 4. Side factors from the body's drift angle.
    const float drift = bodyMotion->slideAngle;
    // A drift of 9 degrees gives 0.1, thus factors 1.1 and 0.9; from 18 degrees on it stays at
    // 0.2. The two factors add up to 2, so the axle's total drive force is kept and only shifted
    // between the sides.
    const float t = std::fmin(std::fabs(drift) / 90.0f, 0.2f);
    float rightFactor = 1.0f, leftFactor = 1.0f;
    if (drift > 0.0f)
    {
        rightFactor = 1.0f + t;
        leftFactor = 1.0f - t;
    }
    else if (drift < 0.0f)
    {
        rightFactor = 1.0f - t;
        leftFactor = 1.0f + t;
    }
    // 5. Drive force along the wheel object's forward axis.
    float a;
    // Each wheel takes half of its axle's force. The side factors apply to the rear axle alone.
    if (isFront)
    {
        longSlip = d->frontSlip;
        a = d->frontForce * 0.5f;
    }
    else
    {
        longSlip = d->rearSlip;
        a = d->rearForce * 0.5f * (isRight ? rightFactor : leftFactor);
    }
    const Vector3 drive = Vector3::MultiplyByScalar(own->GetForwardAxis(), a);
    // 6. Limits.
    Ref<TyreModel> ty = tyre;
    const float pc = ty->GetDrivePeak();
    // Once the slip passes 0.1 the size of the drive force itself becomes the limit. With a peak
    // of 4000 and a drive force of 2500, the smaller value, 2500, then bounds the combined force
    // in step 9.
    driveLimit = std::fabs(longSlip) > 0.1f ? Vector3::Length(drive) : pc;
    lateralLimit = pc;
    // 7. Lateral force along the wheel object's right axis.
    const Vector3 lateral = Vector3::MultiplyByScalar(own->GetRightAxis(), ty->EvaluateLateral(slipAngle));
    // 8. Skid state and wear.
    Ref<SkidState> skid = skidState;
    skid->Update(surfaceKind, longSlip, std::fabs(lateralSpeed));
    skidIntensity = skid->intensity;
    ty->ApplyWear(std::fabs(longSlip), std::fabs(lateralSpeed));
    if (wearBar)
        wearBar->SetValue(std::fmax(0.0f, ty->GetWear()));
    // 9. Combined limit: the drive part is shortened first, then the sum is scaled to the limit.
    const float h = std::fmin(driveLimit, lateralLimit);
    Vector3 force = VehicleMath::AddLimited(lateral, drive, h);
    const Vector3 combined = force;
    // 10.
    const float z0 = frame->InverseTransformDirection(force).z;
    // 11. Wheelspin.
    Ref<Gearbox> gb = d->gearbox;
    // The slip needed falls with the tuning value: 0.2 at 0, 0.13 at 0.5 and 0.06 at 1. Neutral
    // and a running gear change are left out.
    if (!gb->shifting && gb->gear != 0 &&
        longSlip > ke::Mathf::Lerp(0.2f, 0.06f, Ref<CarController>(car)->garageCar->GetTuningValue()))
    {
        // Share of the limit left while spinning. Below a speed of 15 it falls to 0.05 at a slip
        // of 4, so a slip of 2 gives 1 - 0.95 * 0.5 = 0.525. From 15 up it falls only to 0.9,
        // reached at a slip of 1.
        const float k = speed < 15.0f ? 1.0f + (0.05f - 1.0f) * std::fmin(std::fabs(longSlip), 4.0f) / 4.0f
                                      : 1.0f + (0.9f - 1.0f) * std::fmin(std::fabs(longSlip), 1.0f);
        force = TyreModel::OpposingForce(v, h * k);
        Vector3 local = frame->InverseTransformDirection(force);
        // Restoring the forward part confines the wheelspin's effect to the rest of the force.
        // This can lengthen the vector beyond the limit again, hence the check after it.
        local.z = z0;
        force = frame->TransformDirection(local);
        if (Vector3::Length(force) > h)
            force = Vector3::MultiplyByScalar(Vector3::NormalizeVector(force), h);
    }
    // 12. Reversing or braking: within the limit.
    if (localVelocity.z < 0.0f || longSlip < 0.0f)
    {
        if (Vector3::Length(force) > h)
            force = Vector3::MultiplyByScalar(Vector3::NormalizeVector(force), h);
    }
    // 13. Braking while moving forward.
    if (localVelocity.z > 0.0f && longSlip < 0.0f)
        force = Vector3::Lerp(force, TyreModel::OpposingForce(v, Vector3::Length(combined) * 0.85f),
                              std::fabs(longSlip));
    // 14.
    force = Vector3::MultiplyByScalar(force, SurfaceGrip::GetGrip(surfaceKind));
    // 15. Nothing is applied from values that are not numbers (a slip, an axle force or a tyre value; the
    // force limits would turn some of them into an arbitrary finite force), nor the shake that would follow.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z) || !std::isfinite(speed) ||
        !std::isfinite(longSlip) || !std::isfinite(a))
    {
        // The flag keeps a lasting fault from writing the warning on every call.
        if (!forceFaultLogged)
        {
            forceFaultLogged = true;
            ke::Debug::LogWarning(vantor::StringNew(texts::kWheelForceNotFiniteLog));
        }
        return 0.0f;
    }
    // A wheel in the air passes no force: the tyre model knows no load, and a lifted wheel that still pushed
    // sideways would roll the car over and drive it on its side.
    grounded = TouchesGround();
    if (!grounded)
        return 0.0f;
    const Vector3 at = ContactPoint();
    // Applied at the contact point rather than the centre of mass, so the force also turns and
    // leans the body.
    rb->AddForceAtPosition(force, at);
    // 16. Surface shake.
    float c = 0.0f, lift = 0.0f, interval = 0.0f;
    // Kinds 0 and 3 use a random strength and an interval of 0, so they push on every call. Kind 1
    // pushes at full strength about every 0.1 s. Other kinds do not shake and leave the timer
    // alone.
    bool shakes = true;
    switch (surfaceKind)
    {
    case 0:
        c = ke::Random::Range(0.0f, 1.0f);
        lift = 60.0f;
        break;
    case 1:
        c = 1.0f;
        lift = 100.0f;
        interval = 0.1f;
        break;
    case 3:
        c = ke::Random::Range(0.0f, 1.0f);
        lift = 120.0f;
        break;
    default:
        shakes = false;
        break;
    }
    if (shakes)
    {
        bumpTimer += dt;
        if (bumpTimer >= interval)
        {
            // The remainder is dropped, so the gap is rounded up to whole calls: with steps of
            // 0.03 s a push comes on the fourth, after 0.12 s.
            bumpTimer = 0.0f;
            // The push grows with speed: 20 on kind 1 gives 20 * 100 * 1 = 2000 upward.
            rb->AddForceAtPosition(Vector3{0.0f, speed * lift * c, 0.0f}, at);
        }
    }
    // 17.
    return frame->InverseTransformDirection(force).z;
}

// A speed along the tread, not an angular one: Spin divides it by the circumference. A frozen car
// takes the replay's values instead of the drivetrain's computed ones.
float CarWheel::GetSpinSpeed()
{
    Ref<Drivetrain> d = drivetrain;
    if (Ref<CarController>(car)->frozen)
        return isFront ? d->replayFrontSpeed : d->replayRearSpeed;
    return isFront ? d->GetFrontWheelSpeed() : d->GetRearWheelSpeed();
}

void CarWheel::Spin()
{
    if (!pivot)
        return;
    const float s = GetSpinSpeed();
    const float c = isFront ? frontCircumference : rearCircumference;
    // Speed over circumference is turns per second: 20 over 2 is 10 turns, or 3600 degrees per
    // second, which makes 72 degrees in a 0.02 s frame.
    float angle = ke::Time::get_deltaTime() * (s / c * 360.0f);
    // A zero circumference gives no spin.
    if (!std::isfinite(angle))
        angle = 0.0f;
    spinner->Rotate(angle, 0.0f, 0.0f);
}

void CarWheel::LeaveSkidMark()
{
    if (!skidMarks)
        return;
    // The slip is compared with its sign, so braking slip, which is negative, leaves no mark.
    // Resetting the index makes the next mark start a new strip instead of joining the old one.
    if (longSlip <= 0.1f || surfaceKind == 2 || surfaceKind == 3)
    {
        lastSkidIndex = -1;
        skidTimer = 0.0f;
        return;
    }
    skidTimer += ke::Time::get_deltaTime();
    // Spaces the marks by time, and the first one needs the same wait: with frames of 0.025 s it
    // comes on the third.
    if (skidTimer > 0.06f)
    {
        // The returned index goes back in with the next mark, which links the marks into one
        // strip.
        lastSkidIndex = skidMarks->AddSkidMark(ContactPoint(), GetTransform()->GetUpAxis(), longSlip, lastSkidIndex);
        skidTimer = 0.0f;
    }
}

// UpdateForces is not called here; whoever drives the physics has to call it, or the slip read by
// LeaveSkidMark goes stale.
void CarWheel::Update()
{
    Spin();
    LeaveSkidMark();
}

namespace
{
// A static method has no object, so the first argument is ignored.
float SurfaceGrip_GetGrip(void*, int32_t kind, const Method*)
{
    return SurfaceGrip::GetGrip(kind);
}
// Nothing to set up; SkidState::New likewise only allocates.
void SkidState_ctor(SkidState*, const Method*) {}
void SkidState_Update(SkidState* self, int32_t kind, float slip, float lateral, const Method*)
{
    Ref<SkidState>(self)->Update(kind, slip, lateral);
}
void CarWheel_ctor(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->Construct();
}
void CarWheel_Start(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->Start();
}
float CarWheel_UpdateForces(CarWheel* self, const Method*)
{
    return Ref<CarWheel>(self)->UpdateForces();
}
void CarWheel_Update(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->Update();
}
void CarWheel_LeaveSkidMark(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->LeaveSkidMark();
}
float CarWheel_GetSpinSpeed(CarWheel* self, const Method*)
{
    return Ref<CarWheel>(self)->GetSpinSpeed();
}
void CarWheel_EnableForces(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->EnableForces();
}
void CarWheel_DisableForces(CarWheel* self, const Method*)
{
    Ref<CarWheel>(self)->DisableForces();
}
} // namespace

// The three tables register the types with the runtime. GetGrip is entered as a static method,
// matching the adapter that ignores its first argument.
VANTOR_CLASS_BEGIN(SurfaceGrip, "", "SurfaceGrip", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("GetGrip", &SurfaceGrip_GetGrip)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SkidState, "", "SkidState", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(intensity, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SkidState_ctor)
VANTOR_METHOD("Update", &SkidState_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CarWheel, "", "CarWheel", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(forcesEnabled, vantor::kFieldPublic)
VANTOR_FIELD(surfaceKind, vantor::kFieldPublic)
VANTOR_FIELD(slipAngle, vantor::kFieldPublic)
VANTOR_FIELD(longSlip, vantor::kFieldPublic)
VANTOR_FIELD(lateralSpeed, vantor::kFieldPublic)
VANTOR_FIELD(driveLimit, vantor::kFieldPublic)
VANTOR_FIELD(lateralLimit, vantor::kFieldPublic)
VANTOR_FIELD(skidIntensity, vantor::kFieldPublic)
VANTOR_FIELD(skidMarks, vantor::kFieldPublic)
VANTOR_FIELD(tyre, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(lastSkidIndex, vantor::kFieldPublic)
VANTOR_FIELD(skidTimer, vantor::kFieldPublic)
VANTOR_FIELD(bumpTimer, vantor::kFieldPublic)
VANTOR_FIELD(pivot, vantor::kFieldPublic)
VANTOR_FIELD(spinner, vantor::kFieldPublic)
VANTOR_FIELD(drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(body, vantor::kFieldPublic)
VANTOR_FIELD(bodyMotion, vantor::kFieldPublic)
VANTOR_FIELD(frontCircumference, vantor::kFieldPublic)
VANTOR_FIELD(rearCircumference, vantor::kFieldPublic)
VANTOR_FIELD(radius, vantor::kFieldPublic)
VANTOR_FIELD(localVelocity, vantor::kFieldPublic)
VANTOR_FIELD(isFront, vantor::kFieldPublic)
VANTOR_FIELD(isRear, vantor::kFieldPublic)
VANTOR_FIELD(isRight, vantor::kFieldPublic)
VANTOR_FIELD(isLeft, vantor::kFieldPublic)
VANTOR_FIELD(skidState, vantor::kFieldPublic)
VANTOR_FIELD(wearBar, vantor::kFieldPublic)
VANTOR_FIELD(forceFaultLogged, vantor::kFieldPrivate)
VANTOR_FIELD(groundMask, vantor::kFieldPrivate)
VANTOR_FIELD(grounded, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &CarWheel_ctor)
VANTOR_METHOD("Start", &CarWheel_Start)
VANTOR_METHOD("UpdateForces", &CarWheel_UpdateForces)
VANTOR_METHOD("Update", &CarWheel_Update)
VANTOR_METHOD("LeaveSkidMark", &CarWheel_LeaveSkidMark)
VANTOR_METHOD("GetSpinSpeed", &CarWheel_GetSpinSpeed)
VANTOR_METHOD("EnableForces", &CarWheel_EnableForces)
VANTOR_METHOD("DisableForces", &CarWheel_DisableForces)
VANTOR_CLASS_END()
} // namespace game
