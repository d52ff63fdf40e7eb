/*
 * Computes one physics step of engine, clutch, axles and brakes, and separately the contact force
 * of a single wheel. Step carries everything from one call to the next in the struct's fields:
 * engine torque changes the engine speed, the clutch pulls the axles toward it, slip gives the
 * tyre forces, and those slow the axles and load the engine. Because results are compared bit for
 * bit, the order of the statements and the grouping of each float expression are part of the
 * contract; an algebraically equal rewrite can round differently.
 */
#pragma once

// The car model's physics step in plain single-precision C++, beside the managed drivetrain and wheels: the
// same operations in the same order on its own copy of the state, for the tests (bit for bit) and the
// benchmark's peer. Curves and the wheels come in as callables.

#include <cmath>
#include <utility>

#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Math/Vector3.h"

namespace gametest
{
struct DrivetrainTwin
{
    // Speeds are in radians per second except rpm, which is derived from engineOmega and must be
    // refreshed whenever that changes. A cut below 1 means the limiter's pause is still running.
    float rpm = 0, engineOmega = 0, frontOmega = 0, rearOmega = 0, cut = 1.0f;
    bool limiterActive = false;
    float rateA = 0, stateA = 0, rateB = 0, stateB = 0;
    float frontSlip = 0, rearSlip = 0, frontForce = 0, rearForce = 0;
    // Inputs and constants.
    float throttle = 0, brake = 0, clutch = 1, handbrake = 0;
    float limiter = 7000, engineBrake = 0.25f, brakeTorque = 300, bias = 0, accelScale = 1;
    float frontShare = 0, rearShare = 1, radius = 0.31f;
    int layout = 1, gear = 1;
    float final = 3.266f, ratioNeutral = 3.827f, ratioGear = 3.827f;
    bool abs = true;

    // t is clamped to 0..1, so the result never leaves the span from a to b.
    static float Lerp(float a, float b, float t)
    {
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        return (b - a) * t + a;
    }
    // Moves x toward zero by s and stops there instead of changing sign: Toward(0.02, 0.05) is 0
    // and Toward(-1, 0.25) is -0.75.
    static float Toward(float x, float s)
    {
        if (x > 0)
            return x - s < 0 ? 0 : x - s;
        if (x < 0)
            return x + s > 0 ? 0 : x + s;
        return x;
    }
    // Slip builds up over a relaxation length l instead of at once. At a steady speed it settles
    // at (s - vz) / |vz|: a tread speed of 22 against 20 m/s gives 0.1. At 5 m/s and below, a
    // share of the rate is added to damp the result.
    static float Slip(float& rate, float& state, float s, float vz, float dt)
    {
        const float l = vz > 30.0f ? 0.91f : 0.45f;
        rate = ((s - vz) - std::fabs(vz) * state) / l;
        state = state + rate * dt;
        return state + (vz > 5.0f ? 0.0f : 0.02f) * rate;
    }
    // Gear 0 is reverse, hence the negative ratio. The defaults give about 12.5.
    float Total() const { return gear == 0 ? -(final * ratioGear) : final * ratioGear; }
    // A clutch of 1 is fully disengaged and selects the free value, 0 the coupled one. With the
    // default ratios a torque of 300 gives about 1000 free and 625 coupled.
    float Accel(float t) const
    {
        const float free = t / 3.75f * (final * ratioNeutral);
        const float coupled = t / 6.0f * Total();
        return std::fabs(Lerp(free, coupled, 1.0f - clutch)) * accelScale;
    }
    float Friction(float t) const { return Lerp(Accel(t) * engineBrake, brakeTorque * 4.0f, brake); }
    // Takes a load off the engine speed, or adds it in reverse, and refreshes rpm at once because
    // the next call or step reads it.
    void Load(float x, float dt)
    {
        const float l = x + clutch * ((frontOmega + rearOmega) * 0.2f) * x;
        engineOmega = gear == 0 ? engineOmega + l * dt : engineOmega - l * dt;
        rpm = engineOmega / 6.2831855f * 60.0f;
    }

    // torque(rpm); axleForce(front, slip): the two wheels' curve values times grip, summed; wheels(): the
    // four wheels' longitudinal returns as (front left + front right, rear left + rear right).
    template <class Torque, class AxleForce, class Wheels>
    void Step(float dt, float vz, const Torque& torque, const AxleForce& axleForce, const Wheels& wheels)
    {
        // The cut recovers from 0 to 1 at this rate: with dt = 0.02 that takes four steps at 16
        // and two at 25.
        const float rate = clutch > 0.5f ? 16.0f : 25.0f;
        if (cut < 1.0f)
            cut += dt * rate;
        if (cut >= 1.0f)
        {
            cut = 1.0f;
            limiterActive = false;
        }
        const float t = torque(rpm);
        float e;
        // While the limiter holds, the throttle is ignored and only friction acts.
        if (limiterActive)
            e = -Friction(t);
        else
        {
            const float drive = Accel(t) * throttle;
            e = drive - (1.0f - throttle) * Friction(t);
        }
        // Passing the limiter pins the engine at its speed, restarts the cut and adds friction
        // taken from the torque at the limit, not at the overshot rpm.
        if (rpm > limiter)
        {
            rpm = limiter;
            engineOmega = limiter * 6.2831855f / 60.0f;
            limiterActive = true;
            cut = 0.0f;
            e -= Friction(torque(rpm));
        }
        // Idle support: the extra push at or below 1000 rpm keeps the engine turning without
        // throttle.
        if (rpm <= 1000.0f)
            e += 500.0f;
        if (rpm <= 0.0f)
            rpm = engineOmega = 0.0f;
        engineOmega += dt * e;
        rpm = engineOmega / 6.2831855f * 60.0f;
        // The axle speed that the engine asks for through the gears. Both differences are taken
        // before either axle moves, and a clutch of 1 makes them zero, so the wheels run free.
        const float w = engineOmega / Total();
        const float u = (1.0f - clutch) * (w - frontOmega);
        const float v = (1.0f - clutch) * (w - rearOmega);
        if (layout == 0)
        {
            frontOmega += u * frontShare;
            rearOmega += v * rearShare;
        }
        else
        {
            rearOmega += v * rearShare;
            frontOmega += handbrake > 0 ? u * frontShare : v * rearShare * (1.0f - rearShare + frontShare);
        }
        frontSlip = Slip(rateA, stateA, frontOmega * radius, vz, dt);
        rearSlip = Slip(rateB, stateB, rearOmega * radius, vz, dt);
        frontForce = axleForce(true, frontSlip);
        rearForce = axleForce(false, rearSlip);
        frontOmega -= frontForce * radius * dt * 0.04f;
        rearOmega -= rearForce * radius * dt * 0.04f;
        frontOmega = Toward(frontOmega, 3.0f * dt);
        rearOmega = Toward(rearOmega, 3.0f * dt);
        if (brake > 0)
        {
            float f = 1.0f;
            // Above a combined slip of 0.1 the brakes drop to one hundredth for this step. The
            // test is repeated in each step, so the brakes pulse.
            if (abs)
                f = std::fabs(frontSlip) + std::fabs(rearSlip) > 0.1f ? 0.01f : 1.0f;
            frontOmega = Toward(frontOmega, dt * f * (1.0f + bias) * brakeTorque);
            rearOmega = Toward(rearOmega, dt * f * (1.0f - bias) * brakeTorque);
            engineOmega = Toward(engineOmega, f * brakeTorque * dt * 0.1f);
            if (layout == 2)
            {
                // The sign follows the gear to cancel the reversal inside Load, so with the clutch
                // engaged braking slows the engine in reverse too.
                const float s = gear == 0 ? -4.0f : 4.0f;
                Load(f * (1.0f + bias) * brakeTorque * s, dt);
                Load(f * (1.0f - bias) * brakeTorque * s, dt);
            }
        }
        if (handbrake > 0)
            rearOmega = Toward(rearOmega, brakeTorque * 5.0f * dt);
        // Asked for only now, when the slips, forces and axle speeds of this step are final.
        const std::pair<float, float> returns = wheels();
        if (frontShare > 0)
            Load(radius * (returns.first * radius) * 0.5f * (1.0f - clutch), dt);
        if (rearShare > 0)
            Load(radius * (returns.second * radius) * 0.5f * (1.0f - clutch), dt);
    }
};

// A wheel's contact force before the surface grip, composed as the wheel does it for a wheel whose pivot
// frame is the world's (unturned, upright): v its horizontal velocity, slip and axleForce the drivetrain's
// values for its axle, peak the tyre's camber-reduced peak, lateral(angle) the tyre's lateral curve.
template <class Lateral>
kavraengine::Vector3 WheelForceTwin(float peak, const Lateral& lateral, float slip, float axleForce,
                                    kavraengine::Vector3 v, bool spinAllowed, float tuning)
{
    using kavraengine::Vector3;
    const float speed = Vector3::Length(v);
    const float angle = game::VehicleMath::SlipAngle(v);
    const Vector3 drive{0.0f, 0.0f, axleForce * 0.5f};
    // Past a slip of 0.1 the limit is the drive force itself, still capped by the peak in the next
    // line.
    const float driveLimit = std::fabs(slip) > 0.1f ? Vector3::Length(drive) : peak;
    const float h = std::fmin(driveLimit, peak);
    const Vector3 side{lateral(angle), 0.0f, 0.0f};
    Vector3 f = game::VehicleMath::AddLimited(side, drive, h);
    const Vector3 c = f;
    const float z0 = f.z;
    // The tuning moves the threshold from 0.2 at 0 to 0.06 at 1; 0.5 gives 0.13.
    if (spinAllowed && slip > DrivetrainTwin::Lerp(0.2f, 0.06f, tuning))
    {
        // Spinning costs grip: below 15 m/s the factor falls to 0.05 at a slip of 4 (0.525 at 2),
        // above it only to 0.9 at a slip of 1.
        const float k = speed < 15.0f ? 1.0f + (0.05f - 1.0f) * std::fmin(std::fabs(slip), 4.0f) / 4.0f
                                      : 1.0f + (0.9f - 1.0f) * std::fmin(std::fabs(slip), 1.0f);
        f = game::TyreModel::OpposingForce(v, h * k);
        f.z = z0;
        if (Vector3::Length(f) > h)
            f = Vector3::MultiplyByScalar(Vector3::NormalizeVector(f), h);
    }
    if ((v.z < 0.0f || slip < 0.0f) && Vector3::Length(f) > h)
        f = Vector3::MultiplyByScalar(Vector3::NormalizeVector(f), h);
    // A wheel turning slower than the road blends toward a force against the motion. It uses the
    // length saved in c, before the spin branch changed f.
    if (v.z > 0.0f && slip < 0.0f)
        f = Vector3::Lerp(f, game::TyreModel::OpposingForce(v, Vector3::Length(c) * 0.85f), std::fabs(slip));
    return f;
}
} // namespace gametest
