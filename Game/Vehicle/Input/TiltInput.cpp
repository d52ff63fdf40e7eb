/*
 * Turns gyroscope or gravity readings into a smoothed orientation and rotates transforms by it.
 * Update loads the settings from shared, limits the offsets, runs one of the two sensor paths and
 * publishes the result, which LateUpdate then applies. Both paths take pitch and roll from gravity
 * and bend the pitch through a three-key curve so that the holding pitch reads as 0; the gyroscope
 * path also finds a heading from the attitude. Start has to run before the first Update, because
 * Update overwrites the instance's settings with those in shared.
 */
#include "Game/Vehicle/Input/TiltInput.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Application/SystemInfo.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Quaternion;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// One block serves all instances: a second TiltInput that starts replaces the settings of the
// first, and whichever updates last supplies the published angles.
TiltInput::Shared TiltInput::shared;

namespace
{
constexpr Vector3 kForward{0.0f, 0.0f, 1.0f};
constexpr Vector3 kUp{0.0f, 1.0f, 0.0f};

bool Finite(Vector3 v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Finite(Quaternion q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The one flag covers attitude, rotation rate and gravity alike, so after the first bad reading of
// one kind the other kinds go unlogged.
void LogNotFiniteOnce()
{
    static bool s_Logged = false;
    if (s_Logged)
        return;
    s_Logged = true;
    ke::Debug::Log(vantor::StringNew(TiltInput::kSensorNotFiniteMessage));
}

// Zero counts as positive, so the angle it multiplies is not wiped out: a view straight back, with
// x 0, gives a yaw of 180 and not 0.
float SignOf(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}

ke::Gyroscope* MainGyroscope()
{
    return ke::Input::get_gyro();
}
} // namespace

void ResettableCurve::Set(const float* times, const float* values, int32_t count)
{
    if (keys.Get() == nullptr)
        keys = vantor::ArrayOf<ke::Keyframe>::New(count);
    // Keys equal to the curve's own (the usual case from one update to the next) leave it as it is.
    bool same = curve.Get() != nullptr;
    // Each key is compared before it is overwritten, and the loop runs on after a mismatch because
    // the remaining keys must still be stored.
    for (int32_t i = 0; i < count; ++i)
    {
        ke::Keyframe& key = (*keys)[i];
        same = same && key.m_Time == times[i] && key.m_Value == values[i];
        key = ke::Keyframe(times[i], values[i]);
    }
    // Running Construct again on the existing curve gives it the new keys without allocating
    // another one.
    if (curve.Get() == nullptr)
        curve = ke::AnimationCurve::New(keys.Get());
    else if (!same)
        curve->Construct(keys.Get());
}

TiltTarget* TiltTarget::New(ke::Component* target, bool useYaw, bool usePitch, bool useRoll)
{
    Ref<TiltTarget> entry = vantor::New<TiltTarget>();
    entry->target = target;
    entry->useYaw = useYaw;
    entry->usePitch = usePitch;
    entry->useRoll = useRoll;
    return entry.Get();
}

// axes is not created here or in Start, and it has to be set before the first late update, which
// uses it without a test.
void TiltInput::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    smoothingTime = 0.1f;
    pitchOffset = 30.0f;
    pitchOffsetMin = -70.0f;
    pitchOffsetMax = 70.0f;
    yawRateScale = 1.0f;
    pitchRateScale = 1.0f;
    rotation = Quaternion::Identity();
    targets = vantor::List<Ref<TiltTarget>>::New();
    pitchCurve = ResettableCurve::New();
    rollFadeCurve = ResettableCurve::New();
    yawFactorCurve = ResettableCurve::New();
}

void TiltInput::Start()
{
    ke::Input::set_compensateSensors(true);
    Ref<ke::Gyroscope>(MainGyroscope())->set_enabled(true);
    if (ke::SystemInfo::get_supportsGyroscope())
    {
        Ref<ke::Gyroscope>(MainGyroscope())->set_enabled(true);
    }
    else
    {
        gravityOnly = true;
        ke::Debug::Log(vantor::StringNew(ke::Application::get_isEditor() ? kNoGyroscopeInEditorMessage
                                                                         : kNoGyroscopeMessage));
    }
    shared.gravityOnly = gravityOnly;
    shared.smoothingTime = smoothingTime;
    shared.yawOffset = yawOffset;
    shared.pitchOffset = pitchOffset;
    shared.pitchOffsetMin = pitchOffsetMin;
    shared.pitchOffsetMax = pitchOffsetMax;
    shared.yawRateScale = yawRateScale;
    shared.pitchRateScale = pitchRateScale;
}

void TiltInput::Update()
{
    // Values written to the instance's fields after Start are lost here; a running TiltInput is
    // changed through the static setters.
    gravityOnly = shared.gravityOnly;
    smoothingTime = shared.smoothingTime;
    yawOffset = shared.yawOffset;
    pitchOffset = shared.pitchOffset;
    pitchOffsetMin = shared.pitchOffsetMin;
    pitchOffsetMax = shared.pitchOffsetMax;
    yawRateScale = shared.yawRateScale;
    pitchRateScale = shared.pitchRateScale;

    WrapAndClamp();
    const float frameTime = ke::Time::get_deltaTime();
    // With a smoothing time of 0.1 s and a frame of 0.02 s, t is 0.2. A smoothing time no longer
    // than the frame gives 1, a jump to the target, which also keeps 0 from being a divisor.
    const float t = smoothingTime > frameTime ? frameTime / smoothingTime : 1.0f;
    // Support is tested again each update, so clearing the gravityOnly flag on a device without a
    // gyroscope still leads to the gravity path.
    if (!shared.gravityOnly && ke::SystemInfo::get_supportsGyroscope())
        GyroscopePath(t);
    else
        GravityOnlyPath(t);

    // The offsets go back as well, since the clamp and the gyroscope path may have changed them;
    // otherwise the next update would reload the old ones.
    shared.rotation = rotation;
    shared.yaw = yaw;
    shared.pitch = pitch;
    shared.roll = roll;
    shared.yawOffset = yawOffset;
    shared.pitchOffset = pitchOffset;
}

// Yaw is moved by at most one turn per call: 365 becomes 5 and -10 becomes 350. If the limits are
// crossed, the maximum wins because it is tested last.
void TiltInput::WrapAndClamp()
{
    if (yaw > 360.0f)
        yaw -= 360.0f;
    if (yaw < 0.0f)
        yaw += 360.0f;
    if (pitchOffset < pitchOffsetMin)
        pitchOffset = pitchOffsetMin;
    if (pitchOffset > pitchOffsetMax)
        pitchOffset = pitchOffsetMax;
}

// With the default offset of 30 the keys are (-90, 0), (30, -30) and (90, 0): a device held at 30
// is corrected to 0, while straight up and straight down stay put. The keys are in time order only
// while pitchOffset lies between -90 and 90, so the pitch limits must keep it there.
void TiltInput::BuildPitchCurve()
{
    const float times[] = {-90.0f, pitchOffset, 90.0f};
    const float values[] = {0.0f, -pitchOffset, 0.0f};
    pitchCurve->Set(times, values, 3);
}

void TiltInput::GyroscopePath(float t)
{
    Quaternion attitude = Ref<ke::Gyroscope>(MainGyroscope())->get_attitude();
    if (!Finite(attitude))
    {
        LogNotFiniteOnce();
        attitude = Quaternion::Identity();
    }
    const Quaternion remapped = RemapAttitude(attitude);

    float d = 0.0f;
    float r = 0.0f;
    ComputePitchAndRoll(rollFadeCurve.Get(), d, r);

    Vector3 rate = Ref<ke::Gyroscope>(MainGyroscope())->get_rotationRateUnbiased();
    if (!Finite(rate))
    {
        LogNotFiniteOnce();
        rate = Vector3::Zero();
    }
    // Turns the x and y rates by the roll, so yaw and pitch rates refer to level axes however the
    // device is rolled. At roll 0 they are -rate.y and rate.x; at roll 90 they are -rate.x and
    // -rate.y.
    const float rollRadians = r * 0.017453292f;
    const float sinRoll = ke::Mathf::Sin(rollRadians);
    const float cosRoll = ke::Mathf::Cos(rollRadians);
    const float yawRate = -sinRoll * rate.x - cosRoll * rate.y;
    const float pitchRate = cosRoll * rate.x - sinRoll * rate.y;

    // The attitude already carries the turn itself, so only the excess goes into the offset: a
    // scale of 1 adds nothing, 2 adds the rate once more, and 0.5 takes half of it away.
    yawOffset += yawRate * (ke::Mathf::Clamp(yawRateScale, 0.1f, 4.0f) - 1.0f);
    const float k = pitchRate * (ke::Mathf::Clamp(pitchRateScale, 0.1f, 4.0f) - 1.0f);
    // Between the limits the offset follows the pitch rate. At or past a limit it can only move
    // towards that limit, whichever way the device turns.
    if (pitchOffsetMin < d && d < pitchOffsetMax)
        pitchOffset += k;
    if (d <= pitchOffsetMin)
        pitchOffset -= std::fabs(k);
    if (d >= pitchOffsetMax)
        pitchOffset += std::fabs(k);

    // Needed again after the steps above, and before the curve is built, because pitchOffset is
    // the time of its middle key.
    WrapAndClamp();

    BuildPitchCurve();
    const float correction = pitchCurve->Evaluate(d);
    const Vector3 axis = Vector3::Cross(kUp, Quaternion::RotateVector(remapped, kForward));
    // The rightmost factor acts first: the attitude, then the pitch correction about the level
    // axis across the view, then the yaw offset about the vertical.
    const Quaternion target = Quaternion::Multiply(
        Quaternion::Multiply(Quaternion::AngleAxis(yawOffset, kUp), Quaternion::AngleAxis(correction, axis)),
        remapped);
    rotation = Quaternion::Slerp(rotation, target, t);

    // h is the view direction with its vertical part removed, so the yaw is a compass-like angle
    // from forward: a view along +x gives 90 and along -x gives -90.
    const Vector3 f = Quaternion::RotateVector(rotation, kForward);
    const Vector3 h = Vector3::Cross(kUp, Vector3::Cross(f, kUp));
    const float targetYaw = Vector3::AngleDegrees(kForward, h) * SignOf(f.x);

    // The heading loses its meaning when looking straight up or down, so the yaw step is t up to
    // 85 degrees of pitch and fades to 0 at 90. It is evaluated at the pitch of the previous
    // update, which is replaced only afterwards.
    const float times[] = {-90.0f, -85.0f, 85.0f, 90.0f};
    const float values[] = {0.0f, t, t, 0.0f};
    yawFactorCurve->Set(times, values, 4);
    yaw = ke::Mathf::LerpAngleDegrees(yaw, targetYaw, yawFactorCurve->Evaluate(pitch));
    pitch = ke::Mathf::LerpAngleDegrees(pitch, d + correction, t);
    roll = ke::Mathf::LerpAngleDegrees(roll, r, t);
}

// Gravity says nothing about the heading, so yaw just eases towards yawOffset.
void TiltInput::GravityOnlyPath(float t)
{
    float d = 0.0f;
    float r = 0.0f;
    ComputePitchAndRoll(rollFadeCurve.Get(), d, r);
    BuildPitchCurve();
    const float corrected = d + pitchCurve->Evaluate(d);
    rotation = Quaternion::Slerp(rotation, ComposeRotation(yawOffset, corrected, r), t);
    yaw = ke::Mathf::LerpAngleDegrees(yaw, yawOffset, t);
    pitch = ke::Mathf::LerpAngleDegrees(pitch, corrected, t);
    roll = ke::Mathf::LerpAngleDegrees(roll, r, t);
}

void TiltInput::ApplyRotation()
{
    ApplyTo(axes.operator->(), GetTransform());
    Ref<vantor::List<Ref<TiltTarget>>> list = targets;
    const int32_t count = list->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<TiltTarget> entry = vantor::List<Ref<TiltTarget>>::get_Item(list.Get(), i, nullptr);
        if (!ke::Object::Exists(entry->target.Get()))
            continue;
        ApplyTo(entry.Get(), Ref<ke::Component>(entry->target)->GetTransform());
    }
}

void TiltInput::ApplyTo(TiltTarget* selection, ke::Transform* transform)
{
    Ref<TiltTarget> entry(selection);
    Ref<ke::Transform> own(transform);
    // With all three axes chosen the smoothed orientation is used directly. Otherwise it is
    // rebuilt from the smoothed angles with the unselected ones at 0.
    if (entry->useYaw && entry->usePitch && entry->useRoll)
        own->set_rotation(shared.rotation);
    else
        own->set_rotation(ComposeRotation(entry->useYaw ? yaw : 0.0f, entry->usePitch ? pitch : 0.0f,
                                          entry->useRoll ? roll : 0.0f));
}

void TiltInput::GetAngles(float& outYaw, float& outPitch, float& outRoll)
{
    outYaw = shared.yaw;
    outPitch = shared.pitch;
    outRoll = shared.roll;
}

void TiltInput::SetPitchLimits(float min, float max)
{
    shared.pitchOffsetMin = min;
    shared.pitchOffsetMax = max;
}

// Builds a fresh curve on each call; the sensor paths pass their own kept curve to the other
// overload and so avoid that allocation.
void TiltInput::ComputePitchAndRoll(float& outPitch, float& outRoll)
{
    Ref<ResettableCurve> rollFade = ResettableCurve::New();
    ComputePitchAndRoll(rollFade.Get(), outPitch, outRoll);
}

void TiltInput::ComputePitchAndRoll(ResettableCurve* rollFade, float& outPitch, float& outRoll)
{
    // Set first so that both early returns, for absent sensors and for a reading that is not
    // finite, hand back 0.
    outPitch = 0.0f;
    outRoll = 0.0f;
    if (!ke::SystemInfo::get_supportsGyroscope() && !ke::SystemInfo::get_supportsAccelerometer())
        return;
    Ref<ke::Gyroscope> gyroscope(MainGyroscope());
    gyroscope->set_enabled(true);
    const Vector3 g = gyroscope->get_gravity();
    if (!Finite(g))
    {
        LogNotFiniteOnce();
        return;
    }
    // Gravity along the device's -y, the upright pose, is 90 degrees from forward and gives pitch
    // 0; gravity along -z gives 90 and along +z gives -90.
    const float pitch = Vector3::AngleDegrees(g, kForward) - 90.0f;
    // b is gravity without its z part. Its angle from -y is the roll, negative when gravity leans
    // towards +x.
    const Vector3 b = Vector3::Cross(kForward, Vector3::Cross(g, kForward));
    const float roll =
        Vector3::AngleDegrees(b, Vector3::NegAxisY()) * SignOf(Vector3::Cross(b, Vector3::NegAxisY()).z);
    // Near a pitch of 90 almost nothing is left of b and the roll turns erratic, so it counts in
    // full up to 80 and fades to 0 at 90.
    const float times[] = {-90.0f, -80.0f, 80.0f, 90.0f};
    const float values[] = {0.0f, 1.0f, 1.0f, 0.0f};
    Ref<ResettableCurve> fade(rollFade);
    fade->Set(times, values, 4);
    outPitch = pitch;
    outRoll = fade->Evaluate(pitch) * roll;
}

// Roll acts first, then pitch, then yaw.
Quaternion TiltInput::ComposeRotation(float yawAngle, float pitchAngle, float rollAngle)
{
    return Quaternion::Multiply(Quaternion::Multiply(Quaternion::FromEulerDegrees(0.0f, yawAngle, 0.0f),
                                                     Quaternion::FromEulerDegrees(pitchAngle, 0.0f, 0.0f)),
                                Quaternion::FromEulerDegrees(0.0f, 0.0f, rollAngle));
}

Quaternion TiltInput::RemapAttitude(Quaternion attitude)
{
    // Both constant factors have length 1, so a unit attitude stays a unit quaternion.
    return Quaternion::Multiply(Quaternion::Multiply(Quaternion{0.5f, 0.5f, -0.5f, 0.5f}, attitude),
                                Quaternion{0.0f, 0.0f, 1.0f, 0.0f});
}

namespace
{
void TiltTarget_ctor(TiltTarget*, const Method*) {}
void TiltInput_ctor(TiltInput* self, const Method*)
{
    Ref<TiltInput>(self)->Construct();
}
void TiltInput_Start(TiltInput* self, const Method*)
{
    Ref<TiltInput>(self)->Start();
}
void TiltInput_Update(TiltInput* self, const Method*)
{
    Ref<TiltInput>(self)->Update();
}
void TiltInput_LateUpdate(TiltInput* self, const Method*)
{
    Ref<TiltInput>(self)->LateUpdate();
}
} // namespace

VANTOR_CLASS_BEGIN(ResettableCurve, "", "ResettableCurve", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(keys, vantor::kFieldPrivate)
VANTOR_FIELD(curve, vantor::kFieldPrivate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TiltTarget, "", "TiltTarget", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(useYaw, vantor::kFieldPublic)
VANTOR_FIELD(usePitch, vantor::kFieldPublic)
VANTOR_FIELD(useRoll, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TiltTarget_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TiltInput, "", "TiltInput", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(gravityOnly, vantor::kFieldPublic)
VANTOR_FIELD(smoothingTime, vantor::kFieldPublic)
VANTOR_FIELD(yawOffset, vantor::kFieldPublic)
VANTOR_FIELD(pitchOffset, vantor::kFieldPublic)
VANTOR_FIELD(pitchOffsetMin, vantor::kFieldPublic)
VANTOR_FIELD(pitchOffsetMax, vantor::kFieldPublic)
VANTOR_FIELD(yawRateScale, vantor::kFieldPublic)
VANTOR_FIELD(pitchRateScale, vantor::kFieldPublic)
VANTOR_FIELD(rotation, vantor::kFieldPublic)
VANTOR_FIELD(yaw, vantor::kFieldPublic)
VANTOR_FIELD(pitch, vantor::kFieldPublic)
VANTOR_FIELD(roll, vantor::kFieldPublic)
VANTOR_FIELD(axes, vantor::kFieldPublic)
VANTOR_FIELD(targets, vantor::kFieldPublic)
VANTOR_FIELD(pitchCurve, vantor::kFieldPrivate)
VANTOR_FIELD(rollFadeCurve, vantor::kFieldPrivate)
VANTOR_FIELD(yawFactorCurve, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &TiltInput_ctor)
VANTOR_METHOD("Start", &TiltInput_Start)
VANTOR_METHOD("Update", &TiltInput_Update)
VANTOR_METHOD("LateUpdate", &TiltInput_LateUpdate)
VANTOR_CLASS_END()
} // namespace game
