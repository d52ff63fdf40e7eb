/*
 * Simulates engine, clutch, two axles and brakes as a few angular speeds and passes the result to
 * the four wheels. Update handles the per-frame side: speed readout, sprint timers, clutch ramp
 * and automatic shifting. FixedUpdate carries engine speed to the axles, on to slip and tyre
 * force, and back as load on the engine, so its numbered steps depend on their order. Integrate,
 * ApplyLoad and SetRpm write engineOmega and rpm together. Before an enabled FixedUpdate, Start
 * must have found the wheels, a gearbox must be linked and BuildTorqueCurve must have run.
 */
#include "Game/Vehicle/Drivetrain.h"

#include <cmath>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Vehicle/Backfire.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
// x moved toward 0 by step, never past it.
float TowardZero(float x, float step)
{
    // Stopping at 0 keeps a brake from turning an axle backwards: 5 moved by 3 gives 2, but 2
    // moved by 3 gives 0. The step must not be negative.
    if (x > 0.0f)
        return x - step < 0.0f ? 0.0f : x - step;
    if (x < 0.0f)
        return x + step > 0.0f ? 0.0f : x + step;
    return x;
}
} // namespace

Pedals* Pedals::New()
{
    Ref<Pedals> p = vantor::New<Pedals>();
    // RampClutch divides by this time, so it must not stay at 0.
    p->clutchTime = 1.0f;
    // A clutch of 1 is fully open and 0 fully closed, since FixedUpdate scales the coupling by 1 -
    // clutch. New pedals therefore start with engine and axles apart.
    p->clutch = 1.0f;
    return p.Get();
}

void Pedals::SetThrottleValue(float value)
{
    throttle = value;
    // Any decrease counts as a release, not just a drop to 0. During the callback throttle already
    // holds the new value and previousThrottle still the old one, so a listener can compare them.
    if (value < previousThrottle && throttleReleased.Get() != nullptr)
        vantor::DelegateInvoke<void>(throttleReleased.Get());
    previousThrottle = value;
}

void Pedals::RampClutch(bool up)
{
    // clutchTime is the time in seconds for the full travel: at 0.5 and a frame of 0.02 s the step
    // is 0.04, so 25 frames lead from open to closed.
    const float step = ke::Time::get_deltaTime() / clutchTime;
    if (up)
        clutch = clutch + step > 1.0f ? 1.0f : clutch + step;
    else
        clutch = clutch - step < 0.0f ? 0.0f : clutch - step;
}

AntiLockBrake* AntiLockBrake::New()
{
    Ref<AntiLockBrake> a = vantor::New<AntiLockBrake>();
    a->holding = true;
    return a.Get();
}

float AntiLockBrake::Evaluate(float a, float b, float threshold)
{
    // With the brake released the factor is 0 and holding is off, whatever the slips are.
    if (pedals->brake == 0.0f)
    {
        holding = false;
        factor = 0.0f;
        return 0.0f;
    }
    // The two slips are added by magnitude, so small ones count together: -0.06 and -0.05 exceed a
    // threshold of 0.1. The brake then drops to one percent. Nothing carries over to the next
    // call, so the brake returns in full as soon as the sum is back under the threshold.
    if (std::fabs(a) + std::fabs(b) > threshold)
    {
        factor = 0.01f;
        holding = false;
    }
    else
    {
        factor = 1.0f;
        holding = true;
    }
    return factor;
}

RevDropHandler* RevDropHandler::New(vantor::Object* target, const Method* method)
{
    return vantor::DelegateNew<RevDropHandler>(target, method);
}

void RevDropHandler::Invoke()
{
    vantor::DelegateInvoke<void>(this);
}

RevDropDetector* RevDropDetector::New()
{
    Ref<RevDropDetector> d = vantor::New<RevDropDetector>();
    d->threshold = 3000.0f;
    return d.Get();
}

void RevDropDetector::add_revDrop(RevDropHandler* handler)
{
    // The combined delegate comes back as the result, so it has to be stored again for the new
    // handler to be called.
    revDrop = static_cast<RevDropHandler*>(vantor::DelegateCombine(revDrop.Get(), handler));
}

void RevDropDetector::remove_revDrop(RevDropHandler* handler)
{
    revDrop = static_cast<RevDropHandler*>(vantor::DelegateRemove(revDrop.Get(), handler));
}

void RevDropDetector::Update(float rpm)
{
    // While the revs rise or hold, the peak follows them and nothing else happens.
    if (peak <= rpm)
    {
        peak = rpm;
        return;
    }
    // Holds off a second report of the same fall. After a drop to 2900 the trough stays at 2900
    // while the peak restarts from the following, lower revs; until the peak has climbed back to
    // 2900, falling revs end here.
    if (trough > peak)
        return;
    trough = rpm;
    // With the default threshold of 3000, a fall from a peak of 6000 to 2900 reports a drop, since
    // 3100 > 3000, and a fall to 3000 does not.
    if (peak - trough > threshold)
    {
        if (revDrop.Get() != nullptr)
            revDrop->Invoke();
        // A peak of 0 makes the next reading the new peak.
        peak = 0.0f;
        trough = rpm;
    }
}

void Drivetrain::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    heldRpm = 3000.0f;
    absEnabled = true;
    enabled = true;
    atRest = true;
    reverseAllowed = true;
    peakTorque = 451.0f;
    torqueRef = 1000.0f;
    peakTorqueRpm = 3600.0f;
    maxRpm = 8000.0f;
    limiterRpm = 7000.0f;
    accelScale = 1.0f;
    engineBrakeFactor = 0.25f;
    specValueA = 320.0f;
    specValueB = 16.0f;
    brakeTorque = 300.0f;
    throttleCut = 1.0f;
    frontRadius = 0.31f;
    rearRadius = 0.31f;
    throttleCutCopyA = 1.0f;
    throttleCutCopyB = 1.0f;
    frontShare = 0.0f;
    rearShare = 1.0f;
    // Made here so that the car's builder can set the clutch time and link the gearbox, and listeners can
    // subscribe to the rev drop, before Start.
    MakeCompanions();
    // The shares above were written directly and not through their setters, so the layout has to
    // be derived here. Shares of 0 and 1 give layout 1.
    UpdateDriveLayout();
    RelinkPedals();
}

void Drivetrain::MakeCompanions()
{
    // Each companion is made only where none exists, so the second call, from Start, keeps the
    // clutch time and the listeners set since construction.
    if (pedals.Get() == nullptr)
        pedals = Pedals::New();
    if (antiLock.Get() == nullptr)
        antiLock = AntiLockBrake::New();
    if (revDrop.Get() == nullptr)
        revDrop = RevDropDetector::New();
    if (autoShifter.Get() == nullptr)
        autoShifter = AutoShifter::New();
}

void Drivetrain::Start()
{
    // The controller sits on the parent object, and its four wheel objects must be assigned before
    // this runs, as the wheels and tyres are fetched from them.
    car = GetTransform()->get_parent()->GetComponent<CarController>();
    Ref<CarController> c = car;
    wheelFL = c->wheelObjFL->GetComponent<CarWheel>();
    wheelFR = c->wheelObjFR->GetComponent<CarWheel>();
    wheelRL = c->wheelObjRL->GetComponent<CarWheel>();
    wheelRR = c->wheelObjRR->GetComponent<CarWheel>();
    tyreFL = c->wheelObjFL->GetComponent<TyreModel>();
    tyreFR = c->wheelObjFR->GetComponent<TyreModel>();
    tyreRL = c->wheelObjRL->GetComponent<TyreModel>();
    tyreRR = c->wheelObjRR->GetComponent<TyreModel>();
    bodyMotion = c->bodyMotion;
    MakeCompanions();
    UpdateDriveLayout();
    RelinkPedals();
}

void Drivetrain::SetFrontShare(float value)
{
    frontShare = value;
    UpdateDriveLayout();
}

void Drivetrain::SetRearShare(float value)
{
    rearShare = value;
    UpdateDriveLayout();
}

void Drivetrain::UpdateDriveLayout()
{
    // An exact comparison: 0.5 and 0.5 give layout 2 (both axles alike), 0.4 front and 0.6 rear
    // already give 1 (mainly rear), the reverse 0 (mainly front). FixedUpdate picks the axle
    // coupling and the extra brake load by this number.
    if (frontShare == rearShare)
        driveLayout = 2;
    else
        driveLayout = frontShare >= rearShare ? 0 : 1;
}

void Drivetrain::RelinkPedals()
{
    // The anti-lock brake holds a reference of its own. After another Pedals object is assigned
    // this must be called, or Evaluate goes on reading the brake of the old one.
    antiLock->pedals = pedals;
}

// The keys take the present values of engineKind, peakTorque, peakTorqueRpm and limiterRpm, so a
// change to any of them needs another call to reach the curve.
void Drivetrain::BuildTorqueCurve()
{
    // Share of the peak torque available at 0 rpm. With the default peak of 451, kinds 0 and 2
    // start at 360.8 and the others at 225.5; every kind ends at 315.7 at the limiter.
    const float k = engineKind == 0 || engineKind == 2 ? 0.8f : 0.5f;
    Ref<vantor::ArrayOf<ke::Keyframe>> keys = vantor::ArrayOf<ke::Keyframe>::New(3);
    (*keys)[0] = ke::Keyframe(0.0f, k * peakTorque);
    (*keys)[1] = ke::Keyframe(peakTorqueRpm, peakTorque);
    (*keys)[2] = ke::Keyframe(limiterRpm, 0.7f * peakTorque);
    torqueCurve = ke::AnimationCurve::New(keys.Get());
}

float Drivetrain::GetRatioTimesFinal(int32_t gearIndex)
{
    Ref<Gearbox> g = gearbox;
    return g->finalDrive * g->RatioOf(gearIndex);
}

float Drivetrain::GetTotalRatio()
{
    const int32_t gear = gearbox->gear;
    const float ratio = GetRatioTimesFinal(gear);
    // Gear 0 is reverse. The negative ratio makes the axle speed that FixedUpdate derives from a
    // forward-turning engine negative as well.
    return gear == 0 ? -ratio : ratio;
}

float Drivetrain::TorqueAt(float atRpm)
{
    return torqueCurve->Evaluate(atRpm);
}

float Drivetrain::EngineAccel(float torque)
{
    const float free = torque / kEngineInertia * GetRatioTimesFinal(1);
    const float coupled = torque / kDrivetrainInertia * GetTotalRatio();
    // An open clutch (1) yields the free value, a closed one (0) the coupled value, and 0.5 their
    // mean.
    const float a = ke::Mathf::Lerp(free, coupled, 1.0f - pedals->clutch);
    engineAccel = a;
    // The field keeps the signed, unscaled value, while the caller gets a scaled magnitude: in
    // reverse the coupled part is negative, yet throttle must still speed the engine up.
    return std::fabs(a) * accelScale;
}

float Drivetrain::EngineFriction(float torque)
{
    // Off the brake this is a quarter of the engine's own acceleration by default. At full brake
    // it is brakeTorque * 4 = 1200, whatever the torque. The call to EngineAccel also overwrites
    // engineAccel.
    const float drag = EngineAccel(torque) * engineBrakeFactor;
    return ke::Mathf::Lerp(drag, brakeTorque * 4.0f, pedals->brake);
}

void Drivetrain::Integrate(float acceleration)
{
    engineOmega += ke::Time::get_deltaTime() * acceleration;
    rpm = VehicleMath::RadPerSecToRpm(engineOmega);
}

void Drivetrain::ApplyLoad(float x)
{
    // With the clutch closed the load is x itself. With it open the axle speeds multiply it: at 50
    // rad/s on both axles the factor is 1 + 100 * 0.2 = 21.
    const float load = x + pedals->clutch * ((frontOmega + rearOmega) * 0.2f) * x;
    engineAccel = 0.0f;
    const float dt = ke::Time::get_deltaTime();
    // The sign turns in reverse, so callers pass a negative x there to slow the engine.
    if (gearbox->gear == 0)
        engineOmega += load * dt;
    else
        engineOmega -= load * dt;
    rpm = VehicleMath::RadPerSecToRpm(engineOmega);
}

void Drivetrain::SetRpm(float value)
{
    rpm = value;
    engineOmega = VehicleMath::RpmToRadPerSec(value);
}

void Drivetrain::SetThrottleCut(float value)
{
    // The two copies are kept equal to throttleCut here, so the cut should be changed through this
    // method.
    throttleCut = value;
    throttleCutCopyA = value;
    throttleCutCopyB = value;
}

void Drivetrain::RecoverThrottleCut()
{
    // Above the limiter the cut restarts from 0 on each call and the line below adds one step at
    // once. At 0.02 s a step is 0.7, so two calls without overrun bring it back to 1 and end the
    // limiter phase.
    if (rpm > limiterRpm)
    {
        limiterActive = true;
        SetThrottleCut(0.0f);
    }
    float cut = throttleCut + ke::Time::get_deltaTime() * 35.0f;
    if (cut >= 1.0f)
    {
        cut = 1.0f;
        limiterActive = false;
    }
    SetThrottleCut(cut);
}

void Drivetrain::Update()
{
    if (!enabled)
        return;
    Ref<ke::Rigidbody> rb = get_rigidbody();
    const float speed = ke::Vector3::Length(rb->get_velocity());
    const float dt = ke::Time::get_deltaTime();
    // Metres per second to whole km/h, rounded down: 27.7 gives 99 and 27.8 gives 100, which is
    // when the first sprint time is logged.
    speedKmh = std::floor(speed * 60.0f * 60.0f / 1000.0f);
    if (speed > 0.0f)
    {
        if (!logged100)
            time100 += dt;
        if (!logged200)
            time200 += dt;
    }
    // Leaving rest takes more than 1 m/s, while FixedUpdate requires less than 0.15 to enter it.
    // The gap keeps a creeping car from reporting one stop after another.
    if (speed > 1.0f)
        atRest = false;
    if (!logged100 && speedKmh >= 100.0f)
    {
        ke::Debug::Log(vantor::Box(time100));
        logged100 = true;
    }
    if (!logged200 && speedKmh >= 200.0f)
    {
        ke::Debug::Log(vantor::Box(time200));
        logged200 = true;
    }
    Ref<Gearbox> g = gearbox;
    // During a shift the pedals and the automatic shifter are left alone; the readout and timers
    // above go on.
    if (g->shifting)
        return;
    Ref<Pedals> p = pedals;
    p->SetHandbrake(handbrakeInput);
    if (g->CanShift())
    {
        // At low revs without throttle the clutch opens, which takes the axles off the engine, and
        // any throttle closes it. At higher revs it closes unless the brake is pressed, in which
        // case it stays where it is.
        if (std::fabs(rpm) < 1100.0f)
            p->RampClutch(p->GetThrottle() == 0.0f);
        else if (p->brake == 0.0f)
            p->RampClutch(false);
    }
    // Neutral and the handbrake come after the ramp so that they override it.
    if (g->gear == 1)
        p->SetClutch(1.0f);
    if (p->handbrake > 0.0f)
        p->SetClutch(1.0f);
    GameGlobals::EnsureInitialized();
    if (GameGlobals::DriveModeOption == 0)
        autoShifter->Evaluate(g.Get(), this, rb.Get());
}

float Drivetrain::AxleForce(CarWheel* left, CarWheel* right, TyreModel* leftTyre, TyreModel* rightTyre, float slip)
{
    Ref<TyreModel> lt(leftTyre), rt(rightTyre);
    const float gl = SurfaceGrip::GetGrip(Ref<CarWheel>(left)->surfaceKind);
    const float gr = SurfaceGrip::GetGrip(Ref<CarWheel>(right)->surfaceKind);
    // Both wheels share the axle's slip but have their own surface grip: with equal tyres, kinds 0
    // and 3 give 1 + 0.75 = 1.75 times one tyre's force. Below -0.5 the locked curve applies; -0.5
    // itself still uses the drive curve.
    if (slip < -0.5f)
        return lt->EvaluateLocked(slip) * gl + rt->EvaluateLocked(slip) * gr;
    return lt->EvaluateDrive(slip) * gl + rt->EvaluateDrive(slip) * gr;
}

void Drivetrain::FixedUpdate()
{
    // A disabled drivetrain moves nothing, but rpm can still be set through SetRpm, so drops are
    // still reported and the cut still recovers.
    if (!enabled)
    {
        revDrop->Update(rpm);
        RecoverThrottleCut();
        return;
    }
    const float dt = ke::Time::get_deltaTime();
    Ref<Pedals> p = pedals;
    // 1. Throttle cut recovery.
    const float rate = p->clutch > 0.5f ? 16.0f : 25.0f;
    // Per step of 0.02 s the cut regains 0.32 with the clutch mostly open, else 0.5, so from 0 it
    // needs four or two steps. The limiter phase lasts just as long.
    float cut = throttleCut;
    if (cut < 1.0f)
        cut += dt * rate;
    if (cut >= 1.0f)
    {
        cut = 1.0f;
        limiterActive = false;
    }
    SetThrottleCut(cut);
    // 2. Engine acceleration.
    const float torque = TorqueAt(rpm);
    float e;
    if (limiterActive)
    {
        // In the limiter phase the throttle position is ignored and the engine just slows down.
        e = -EngineFriction(torque);
    }
    else
    {
        // The throttle weighs drive against friction. At 0.5, off the brake and with the default
        // factors, the result is 0.5a - 0.5 * 0.25a = 0.375a, where a is the engine's
        // acceleration.
        const float drive = EngineAccel(torque) * p->throttle;
        e = drive - (1.0f - p->throttle) * EngineFriction(torque);
    }
    // 3. Rev limiter.
    if (rpm > limiterRpm)
    {
        // The revs are pinned before the integration below, and the phase started here makes step
        // 2 of the following steps brake the engine. The friction is taken from the torque at the
        // pinned revs.
        SetRpm(limiterRpm);
        limiterActive = true;
        SetThrottleCut(0.0f);
        e -= EngineFriction(TorqueAt(rpm));
    }
    // 4. Idle help.
    if (rpm <= 1000.0f)
        e += 500.0f;
    // Both values are cleared because Integrate continues from engineOmega. The idle help alone
    // then adds 500 * 0.02 = 10 rad/s, about 95 rpm, in a step of 0.02 s.
    if (rpm <= 0.0f)
    {
        rpm = 0.0f;
        engineOmega = 0.0f;
    }
    // 5.
    Integrate(e);
    revDrop->Update(rpm);
    // 6. Axle coupling.
    const float w = engineOmega / GetTotalRatio();
    // Gap between the axle speed the engine asks for and the real one, scaled by how far the
    // clutch is closed. An engine at 400 rad/s with a total ratio of 10 asks for 40; a rear axle
    // at 30 with a half-closed clutch gets v = 5, and a share of 1 lifts it to 35.
    const float u = (1.0f - p->clutch) * (w - frontOmega);
    const float v = (1.0f - p->clutch) * (w - rearOmega);
    if (driveLayout == 0)
    {
        frontOmega += u * frontShare;
        rearOmega += v * rearShare;
    }
    else
    {
        rearOmega += v * rearShare;
        // With the handbrake on, the front follows its own gap, because v then measures a rear
        // axle held back by step 14. Otherwise the rear's gap drives it, by 0.5 * 1 for equal
        // shares and by 1 * 0 for pure rear drive, where the front rolls freely.
        if (p->handbrake > 0.0f)
            frontOmega += u * frontShare;
        else
            frontOmega += v * rearShare * (1.0f - rearShare + frontShare);
    }
    // 7.
    if (holdRpm)
        SetRpm(heldRpm);
    // 8. Body speed along its own forward axis.
    Ref<ke::Rigidbody> rb = get_rigidbody();
    // Read once, before the wheels apply this step's forces; step 15 tests the same value.
    const ke::Vector3 velocity = rb->get_velocity();
    const float vz = GetTransform()->InverseTransformDirection(velocity).z;
    // 9. Slips.
    frontSlip = VehicleMath::IntegrateSlipA(frontOmega * frontRadius, vz);
    // Compares the tyre's surface speed with the body's forward speed: 100 rad/s at a radius of
    // 0.31 m is 31 m/s.
    rearSlip = VehicleMath::IntegrateSlipB(rearOmega * rearRadius, vz);
    // 10. Axle tyre forces.
    frontForce = AxleForce(wheelFL.Get(), wheelFR.Get(), tyreFL.Get(), tyreFR.Get(), frontSlip);
    rearForce = AxleForce(wheelRL.Get(), wheelRR.Get(), tyreRL.Get(), tyreRR.Get(), rearSlip);
    // 11. Reaction on the axles.
    frontOmega -= frontForce * frontRadius * dt * 0.04f;
    // A tyre that pushes the car forward slows its own axle. A force of 5000 at 0.31 m takes 5000
    // * 0.31 * 0.02 * 0.04 = 1.24 rad/s in a step of 0.02 s.
    rearOmega -= rearForce * rearRadius * dt * 0.04f;
    // 12. Rolling loss.
    frontOmega = TowardZero(frontOmega, 3.0f * dt);
    rearOmega = TowardZero(rearOmega, 3.0f * dt);
    // 13. Brakes.
    if (p->brake > 0.0f)
    {
        // Uses the slips found in step 9 of this same step. By default each axle loses 300 * 0.02
        // = 6 rad/s per step, or 0.06 while the anti-lock brake lets go; with it switched off the
        // axles can be braked to a standstill.
        const float f = absEnabled ? antiLock->Evaluate(frontSlip, rearSlip, 0.1f) : 1.0f;
        // A positive bias moves braking to the front: 0.2 gives 1.2 and 0.8 times the torque.
        frontOmega = TowardZero(frontOmega, dt * f * (1.0f + brakeBias) * brakeTorque);
        rearOmega = TowardZero(rearOmega, dt * f * (1.0f - brakeBias) * brakeTorque);
        // The engine takes a tenth of the brake; rpm follows at the next Integrate or ApplyLoad.
        engineOmega = TowardZero(engineOmega, f * brakeTorque * dt * 0.1f);
        if (driveLayout == 2)
        {
            // The negative factor in reverse cancels the sign turned inside ApplyLoad, so with the
            // clutch closed the engine is slowed in either direction.
            const float s = gearbox->gear == 0 ? -4.0f : 4.0f;
            ApplyLoad(f * (1.0f + brakeBias) * brakeTorque * s);
            ApplyLoad(f * (1.0f - brakeBias) * brakeTorque * s);
        }
    }
    // 14. Handbrake.
    if (p->handbrake > 0.0f)
        rearOmega = TowardZero(rearOmega, brakeTorque * 5.0f * dt);
    // 15. Coming to rest.
    if (ke::Vector3::Length(velocity) < 0.15f && p->clutch > 0.0f)
    {
        // Cleared on every step at rest with the clutch at least partly open, so the next sprint
        // is timed from the moment the car moves off.
        time100 = 0.0f;
        time200 = 0.0f;
        logged100 = false;
        logged200 = false;
        if (!atRest)
        {
            // Runs once per stop, guarded by atRest. The flag is set before the callback, so a
            // listener already finds the car at rest.
            VehicleMath::ResetSlipState();
            atRest = true;
            if (stoppedCallback.Get() != nullptr)
                vantor::DelegateInvoke<void>(stoppedCallback.Get());
        }
    }
    // 16. Wheels.
    const float fl = wheelFL->UpdateForces();
    // The wheels act after the axle speeds are settled for this step. One that is off the ground
    // returns 0 and so puts no load on the engine below.
    const float fr = wheelFR->UpdateForces();
    const float rl = wheelRL->UpdateForces();
    const float rr = wheelRR->UpdateForces();
    // 17. Wheel reaction on the engine.
    if (frontShare > 0.0f)
        ApplyLoad(frontRadius * ((fl + fr) * frontRadius) * 0.5f * (1.0f - p->clutch));
    // An axle without a share puts no load on the engine, nor does an open clutch. Two wheels at
    // 2000 each with a radius of 0.31 give 0.31 * (4000 * 0.31) * 0.5 = 192.2 with the clutch
    // closed.
    if (rearShare > 0.0f)
        ApplyLoad(rearRadius * ((rl + rr) * rearRadius) * 0.5f * (1.0f - p->clutch));
}

void Drivetrain::SetThrottle(bool pressed)
{
    Ref<Gearbox> g = gearbox;
    // A press or release during a shift is dropped, not remembered; the caller has to send it
    // again afterwards.
    if (g->shifting)
        return;
    Ref<Pedals> p = pedals;
    GameGlobals::EnsureInitialized();
    if (GameGlobals::DriveModeOption != 1 && g->gear == 0)
    {
        if (pressed)
        {
            p->brake = 1.0f;
            p->SetThrottleValue(0.0f);
        }
        else
        {
            p->brake = 0.0f;
        }
    }
    p->SetThrottleValue(pressed ? 1.0f : 0.0f);
}

void Drivetrain::SetBrake(bool pressed)
{
    Ref<Gearbox> g = gearbox;
    if (g->shifting)
        return;
    Ref<Pedals> p = pedals;
    GameGlobals::EnsureInitialized();
    // Drive mode 1 keeps the button a brake in every gear. In the other modes gear 0 goes on to
    // the swapped handling below.
    if (GameGlobals::DriveModeOption == 1 || g->gear != 0)
    {
        p->brake = pressed ? 1.0f : 0.0f;
        return;
    }
    // In reverse the brake button drives.
    if (pressed)
    {
        p->SetThrottleValue(1.0f);
        p->brake = 0.0f;
    }
    else
    {
        p->SetThrottleValue(0.0f);
    }
}

float Drivetrain::WheelRpmAt(float speed) const
{
    // Equal shares of 0.5 use the rear radius, since the front must carry more than half.
    const float radius = frontShare > 0.5f ? frontRadius : rearRadius;
    return VehicleMath::RpmFromKmh(speed, radius);
}

void Drivetrain::SetGear(int32_t gear, float speed)
{
    Ref<Gearbox> g = gearbox;
    // Checked before anything changes.
    const float ratio = g->RatioOf(gear);
    // The speed comes in km/h, while the body needs metres per second.
    const float ms = speed / 3600.0f * 1000.0f;
    const float frontRpm = VehicleMath::RpmFromKmh(speed, frontRadius);
    const float rearRpm = VehicleMath::RpmFromKmh(speed, rearRadius);
    g->gear = gear;
    Ref<ke::Rigidbody> rb = get_rigidbody();
    // Replaces the whole velocity, so any sideways or vertical motion is gone and the car moves
    // straight along its forward axis.
    rb->set_velocity(ke::Vector3::MultiplyByScalar(GetTransform()->GetForwardAxis(), ms));
    // At 100 km/h and a radius of 0.31 m the wheels turn at about 856 rpm; a gear ratio times
    // final drive of 5 puts the engine at about 4280.
    rpm = (frontShare > 0.5f ? frontRpm : rearRpm) * g->finalDrive * ratio;
    frontOmega = VehicleMath::RpmToRadPerSec(frontRpm);
    // Each axle is set from its own radius, so both roll at the same road speed even when the
    // tyres differ in size.
    rearOmega = VehicleMath::RpmToRadPerSec(rearRpm);
    engineOmega = VehicleMath::RpmToRadPerSec(rpm);
    Ref<Pedals> p = pedals;
    p->SetThrottleValue(1.0f);
    // The clutch can be closed at once because engine and axles were just given speeds that belong
    // together.
    p->clutch = 0.0f;
    p->brake = 0.0f;
    p->handbrake = 0.0f;
}

int32_t Drivetrain::SelectGearForSpeed(float speed)
{
    // A limiter this high skips the search and yields neutral.
    if (limiterRpm >= 100199.0f)
        return 1;
    Ref<Gearbox> g = gearbox;
    const int32_t count = g->ratios->Count();
    const float wheelRpm = WheelRpmAt(speed);
    // Starts behind reverse (0) and neutral (1) and takes the first gear with 200 rpm to spare. At
    // 855 wheel rpm and a limiter of 7000, an overall ratio of 8 gives 6840 and is passed over,
    // since 7040 is too much; a ratio of 7 gives 5985 and is taken.
    for (int32_t gear = 2; gear < count; ++gear)
    {
        const float engine = wheelRpm * g->finalDrive * g->RatioOf(gear);
        if (limiterRpm >= engine + 200.0f)
            return gear;
    }
    // No gear holds the speed under the limiter: the last forward gear (neutral without forward gears).
    return count > 2 ? count - 1 : 1;
}

namespace
{
void Pedals_ctor(Pedals* self, const Method*)
{
    Ref<Pedals> p(self);
    // The same defaults as in Pedals::New, which sets them without calling this constructor; a
    // change to one belongs in the other.
    p->clutchTime = 1.0f;
    p->clutch = 1.0f;
}
void Pedals_SetThrottleValue(Pedals* self, float value, const Method*)
{
    Ref<Pedals>(self)->SetThrottleValue(value);
}
void Pedals_RampClutch(Pedals* self, bool up, const Method*)
{
    Ref<Pedals>(self)->RampClutch(up);
}
void AntiLockBrake_ctor(AntiLockBrake* self, const Method*)
{
    Ref<AntiLockBrake>(self)->holding = true;
}
float AntiLockBrake_Evaluate(AntiLockBrake* self, float a, float b, float threshold, const Method*)
{
    return Ref<AntiLockBrake>(self)->Evaluate(a, b, threshold);
}
void RevDropHandler_ctor(RevDropHandler* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<RevDropHandler>(self).ptr, target, static_cast<const Method*>(method));
}
void RevDropHandler_Invoke(RevDropHandler* self, const Method*)
{
    Ref<RevDropHandler>(self)->Invoke();
}
void RevDropDetector_ctor(RevDropDetector* self, const Method*)
{
    // Repeats the threshold of RevDropDetector::New, so the two must stay equal.
    Ref<RevDropDetector>(self)->threshold = 3000.0f;
}
void RevDropDetector_add(RevDropDetector* self, RevDropHandler* handler, const Method*)
{
    Ref<RevDropDetector>(self)->add_revDrop(handler);
}
void RevDropDetector_remove(RevDropDetector* self, RevDropHandler* handler, const Method*)
{
    Ref<RevDropDetector>(self)->remove_revDrop(handler);
}
void RevDropDetector_Update(RevDropDetector* self, float rpm, const Method*)
{
    Ref<RevDropDetector>(self)->Update(rpm);
}
void Drivetrain_ctor(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->Construct();
}
void Drivetrain_Start(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->Start();
}
void Drivetrain_Update(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->Update();
}
void Drivetrain_FixedUpdate(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->FixedUpdate();
}
void Drivetrain_SetThrottle(Drivetrain* self, bool pressed, const Method*)
{
    Ref<Drivetrain>(self)->SetThrottle(pressed);
}
void Drivetrain_SetBrake(Drivetrain* self, bool pressed, const Method*)
{
    Ref<Drivetrain>(self)->SetBrake(pressed);
}
void Drivetrain_SetGear(Drivetrain* self, int32_t gear, float speed, const Method*)
{
    Ref<Drivetrain>(self)->SetGear(gear, speed);
}
int32_t Drivetrain_SelectGearForSpeed(Drivetrain* self, float speed, const Method*)
{
    return Ref<Drivetrain>(self)->SelectGearForSpeed(speed);
}
void Drivetrain_RelinkPedals(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->RelinkPedals();
}
void Drivetrain_BuildTorqueCurve(Drivetrain* self, const Method*)
{
    Ref<Drivetrain>(self)->BuildTorqueCurve();
}
float Drivetrain_GetTotalRatio(Drivetrain* self, const Method*)
{
    return Ref<Drivetrain>(self)->GetTotalRatio();
}
float Drivetrain_GetRatioTimesFinal(Drivetrain* self, int32_t gear, const Method*)
{
    return Ref<Drivetrain>(self)->GetRatioTimesFinal(gear);
}
} // namespace

// The strings are the names the members are registered under, so renaming a C++ method does not
// change them. A member has to be listed here to be registered: SetFrontShare and SetRearShare,
// for instance, can be called from C++ but have no entry.
VANTOR_CLASS_BEGIN(Pedals, "", "Pedals", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(throttleReleased, vantor::kFieldPublic)
VANTOR_FIELD(brake, vantor::kFieldPublic)
VANTOR_FIELD(handbrake, vantor::kFieldPublic)
VANTOR_FIELD(clutchTime, vantor::kFieldPublic)
VANTOR_FIELD(previousThrottle, vantor::kFieldPublic)
VANTOR_FIELD(clutch, vantor::kFieldPublic)
VANTOR_FIELD(throttle, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Pedals_ctor)
VANTOR_METHOD("SetThrottleValue", &Pedals_SetThrottleValue)
VANTOR_METHOD("RampClutch", &Pedals_RampClutch)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AntiLockBrake, "", "AntiLockBrake", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(pedals, vantor::kFieldPublic)
VANTOR_FIELD(factor, vantor::kFieldPublic)
VANTOR_FIELD(holding, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &AntiLockBrake_ctor)
VANTOR_METHOD("Evaluate", &AntiLockBrake_Evaluate)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RevDropHandler, "", "RevDropHandler", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &RevDropHandler_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &RevDropHandler_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RevDropDetector, "", "RevDropDetector", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(peak, vantor::kFieldPublic)
VANTOR_FIELD(trough, vantor::kFieldPublic)
VANTOR_FIELD(threshold, vantor::kFieldPublic)
VANTOR_FIELD(revDrop, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &RevDropDetector_ctor)
VANTOR_METHOD("add_revDrop", &RevDropDetector_add)
VANTOR_METHOD("remove_revDrop", &RevDropDetector_remove)
VANTOR_METHOD("Update", &RevDropDetector_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Drivetrain, "", "Drivetrain", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(holdRpm, vantor::kFieldPublic)
VANTOR_FIELD(heldRpm, vantor::kFieldPublic)
VANTOR_FIELD(stoppedCallback, vantor::kFieldPublic)
VANTOR_FIELD(absEnabled, vantor::kFieldPublic)
VANTOR_FIELD(setupFlag, vantor::kFieldPublic)
VANTOR_FIELD(enabled, vantor::kFieldPublic)
VANTOR_FIELD(handbrakeInput, vantor::kFieldPublic)
VANTOR_FIELD(atRest, vantor::kFieldPublic)
VANTOR_FIELD(reverseAllowed, vantor::kFieldPublic)
VANTOR_FIELD(pedals, vantor::kFieldPublic)
VANTOR_FIELD(revDrop, vantor::kFieldPublic)
VANTOR_FIELD(gearbox, vantor::kFieldPublic)
VANTOR_FIELD(backfire, vantor::kFieldPublic)
VANTOR_FIELD(engineKind, vantor::kFieldPublic)
VANTOR_FIELD(driveLayout, vantor::kFieldPublic)
VANTOR_FIELD(antiLock, vantor::kFieldPublic)
VANTOR_FIELD(rpm, vantor::kFieldPublic)
VANTOR_FIELD(speedKmh, vantor::kFieldPublic)
VANTOR_FIELD(engineAccel, vantor::kFieldPublic)
VANTOR_FIELD(engineOmega, vantor::kFieldPublic)
VANTOR_FIELD(frontOmega, vantor::kFieldPublic)
VANTOR_FIELD(rearOmega, vantor::kFieldPublic)
VANTOR_FIELD(replayFrontSpeed, vantor::kFieldPublic)
VANTOR_FIELD(replayRearSpeed, vantor::kFieldPublic)
VANTOR_FIELD(peakTorque, vantor::kFieldPublic)
VANTOR_FIELD(torqueRef, vantor::kFieldPublic)
VANTOR_FIELD(peakTorqueRpm, vantor::kFieldPublic)
VANTOR_FIELD(maxRpm, vantor::kFieldPublic)
VANTOR_FIELD(limiterRpm, vantor::kFieldPublic)
VANTOR_FIELD(accelScale, vantor::kFieldPublic)
VANTOR_FIELD(engineBrakeFactor, vantor::kFieldPublic)
VANTOR_FIELD(specValueA, vantor::kFieldPublic)
VANTOR_FIELD(specValueB, vantor::kFieldPublic)
VANTOR_FIELD(brakeTorque, vantor::kFieldPublic)
VANTOR_FIELD(brakeBias, vantor::kFieldPublic)
VANTOR_FIELD(limiterActive, vantor::kFieldPublic)
VANTOR_FIELD(throttleCut, vantor::kFieldPublic)
VANTOR_FIELD(frontRadius, vantor::kFieldPublic)
VANTOR_FIELD(rearRadius, vantor::kFieldPublic)
VANTOR_FIELD(throttleCutCopyA, vantor::kFieldPublic)
VANTOR_FIELD(throttleCutCopyB, vantor::kFieldPublic)
VANTOR_FIELD(frontForce, vantor::kFieldPublic)
VANTOR_FIELD(rearForce, vantor::kFieldPublic)
VANTOR_FIELD(frontSlip, vantor::kFieldPublic)
VANTOR_FIELD(rearSlip, vantor::kFieldPublic)
VANTOR_FIELD(autoShifter, vantor::kFieldPublic)
VANTOR_FIELD(car, vantor::kFieldPublic)
VANTOR_FIELD(wheelFL, vantor::kFieldPublic)
VANTOR_FIELD(wheelFR, vantor::kFieldPublic)
VANTOR_FIELD(wheelRL, vantor::kFieldPublic)
VANTOR_FIELD(wheelRR, vantor::kFieldPublic)
VANTOR_FIELD(tyreFL, vantor::kFieldPublic)
VANTOR_FIELD(tyreFR, vantor::kFieldPublic)
VANTOR_FIELD(tyreRL, vantor::kFieldPublic)
VANTOR_FIELD(tyreRR, vantor::kFieldPublic)
VANTOR_FIELD(frontShare, vantor::kFieldPrivate)
VANTOR_FIELD(rearShare, vantor::kFieldPrivate)
VANTOR_FIELD(bodyMotion, vantor::kFieldPublic)
VANTOR_FIELD(time100, vantor::kFieldPublic)
VANTOR_FIELD(time200, vantor::kFieldPublic)
VANTOR_FIELD(logged100, vantor::kFieldPublic)
VANTOR_FIELD(logged200, vantor::kFieldPublic)
VANTOR_FIELD(torqueCurve, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Drivetrain_ctor)
VANTOR_METHOD("Start", &Drivetrain_Start)
VANTOR_METHOD("Update", &Drivetrain_Update)
VANTOR_METHOD("FixedUpdate", &Drivetrain_FixedUpdate)
VANTOR_METHOD("SetThrottle", &Drivetrain_SetThrottle)
VANTOR_METHOD("SetBrake", &Drivetrain_SetBrake)
VANTOR_METHOD("SetGear", &Drivetrain_SetGear)
VANTOR_METHOD("SelectGearForSpeed", &Drivetrain_SelectGearForSpeed)
VANTOR_METHOD("RelinkPedals", &Drivetrain_RelinkPedals)
VANTOR_METHOD("BuildTorqueCurve", &Drivetrain_BuildTorqueCurve)
VANTOR_METHOD("GetTotalRatio", &Drivetrain_GetTotalRatio)
VANTOR_METHOD("GetRatioTimesFinal", &Drivetrain_GetRatioTimesFinal)
VANTOR_CLASS_END()
} // namespace game
