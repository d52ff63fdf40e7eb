#pragma once

// VehicleMath: the car model's unit conversions, dead zones, drag, slip quantities, the Ackermann angle and
// force-limiting vector sums, in single precision throughout, plus two class-wide slip integrators (A for
// the front axle, B for the rear). Speeds in m/s or km/h as named, radii in metres, angles in degrees.

#include "Managed/KavraEngine/Math/Vector3.h"
#include "Platform/Vantor/VantorClasses.h"

namespace game
{
struct VehicleMath : vantor::Object
{
    VANTOR_DECLARE_CLASS(VehicleMath);

    // Last rates and states of the two integrators; 0 at start and after ResetSlipState.
    static float slipRateA;
    static float slipRateB;
    static float slipA;
    static float slipB;

    // sign(x) * max(0, |x| - deadZone), the sign of -0 taken as +.
    static float ApplyDeadZone(float x, float deadZone);
    static kavraengine::Vector3 ApplyDeadZone3(kavraengine::Vector3 v, float deadZone);
    static float Drag(float k, float v) { return 0.5f * k * v * v; }
    static float MsToKmh(float x) { return x * 60.0f * 60.0f / 1000.0f; }
    static float KmhToMs(float x) { return x / 3600.0f * 1000.0f; }
    // [rpm] of a wheel of the radius [m] at the speed [m/s].
    static float RpmFromSpeed(float speed, float radius);
    static float RpmFromKmh(float speed, float radius);
    static float KmhFromRpm(float rpm, float radius);
    static float RadPerSecToRpm(float x) { return x / kTwoPi * 60.0f; }
    static float RpmToRadPerSec(float x) { return x * kTwoPi / 60.0f; }
    static float KmhToMph(float x) { return x * 0.62f; }
    static float MphToKmh(float x) { return x * 1.61f; }
    // The wheel speed itself when the ground speed is 0.
    static float SlipRatio(float wheelSpeed, float groundSpeed);
    // [degrees] of a local velocity: -12 per m/s of lateral speed below 15 m/s, else the angle to +z.
    static float SlipAngle(kavraengine::Vector3 v);
    // One step of the relaxation-length slip model over the frame's delta time; the filtered slip.
    static float IntegrateSlipA(float wheelSpeed, float groundSpeed);
    static float IntegrateSlipB(float wheelSpeed, float groundSpeed);
    static void ResetSlipState();
    // [degrees] of a wheel whose turning radius is larger by the lateral offset, blended with steer.
    static float AckermannAngle(float steer, float lateralOffset, float wheelbase, float blend);
    // a + b, shortened to |maximum| when longer.
    static kavraengine::Vector3 AddClamped(kavraengine::Vector3 a, kavraengine::Vector3 b, float maximum);
    // a + b within |maximum|: b is shortened by the excess first, then the sum is scaled to |maximum|.
    static kavraengine::Vector3 AddLimited(kavraengine::Vector3 a, kavraengine::Vector3 b, float maximum);
    static kavraengine::Vector3 Add(kavraengine::Vector3 a, kavraengine::Vector3 b)
    {
        return kavraengine::Vector3::Add(a, b);
    }

    static constexpr float kTwoPi = 6.2831855f;
    static constexpr float kPi = 3.1415927f;
    static constexpr float kDegreesPerRadian = 57.29578f;
};
} // namespace game
