/*
 * Holds the arithmetic of the car model: unit conversions, slip measures, steering geometry and
 * limited vector sums. The functions depend on their arguments alone, except the two slip
 * integrators, which carry a rate and a slip from call to call in class-wide statics and read the
 * frame time. ResetSlipState clears that memory.
 */
#include "Game/Vehicle/VehicleMath.h"

#include <cmath>

#include "Managed/KavraEngine/Application/Time.h"

namespace game
{
namespace ke = kavraengine;

float VehicleMath::slipRateA = 0.0f;
float VehicleMath::slipRateB = 0.0f;
float VehicleMath::slipA = 0.0f;
float VehicleMath::slipB = 0.0f;

namespace
{
// The slip settles where the rate is 0, at (wheel - ground) / |ground|, the value SlipRatio gives
// at once: 11 against 10 m/s tends to 0.1. The speed thresholds compare the signed ground speed,
// so reversing uses the low-speed values.
float IntegrateSlip(float& rate, float& slip, float wheelSpeed, float groundSpeed)
{
    const float relaxation = groundSpeed > 30.0f ? 0.91f : 0.45f;
    rate = ((wheelSpeed - groundSpeed) - std::fabs(groundSpeed) * slip) / relaxation;
    slip = slip + rate * ke::Time::get_deltaTime();
    // At low speed a share of the rate is added to the returned value alone; the stored slip stays
    // undamped.
    const float damping = groundSpeed > 5.0f ? 0.0f : 0.02f;
    return slip + damping * rate;
}
} // namespace

float VehicleMath::ApplyDeadZone(float x, float deadZone)
{
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float beyond = std::fabs(x) - deadZone;
    // A NaN passes through as the managed Max would pass it.
    return sign * (0.0f > beyond ? 0.0f : beyond);
}

ke::Vector3 VehicleMath::ApplyDeadZone3(ke::Vector3 v, float deadZone)
{
    return {ApplyDeadZone(v.x, deadZone), ApplyDeadZone(v.y, deadZone), ApplyDeadZone(v.z, deadZone)};
}

// The km/h factors cancel out: 10 m/s on a 0.3 m radius is about 318 rpm.
float VehicleMath::RpmFromSpeed(float speed, float radius)
{
    return ((speed * 60.0f * 60.0f / 1000.0f) * 1000.0f / 3600.0f) / (radius * kTwoPi) * 60.0f;
}

float VehicleMath::RpmFromKmh(float speed, float radius)
{
    return speed * 1000.0f / 3600.0f / (radius * kTwoPi) * 60.0f;
}

float VehicleMath::KmhFromRpm(float rpm, float radius)
{
    return rpm / 60.0f * (radius * kTwoPi) * 60.0f * 60.0f / 1000.0f;
}

float VehicleMath::SlipRatio(float wheelSpeed, float groundSpeed)
{
    if (groundSpeed == 0.0f)
        return wheelSpeed;
    return (wheelSpeed - groundSpeed) / std::fabs(groundSpeed);
}

float VehicleMath::SlipAngle(ke::Vector3 v)
{
    if (ke::Vector3::Length(v) < 15.0f)
        return v.x * -12.0f;
    if (v.z == 0.0f)
        return 0.0f;
    const float a = std::atan(v.x / v.z) * kDegreesPerRadian;
    // The sign flip makes the result oppose v.x in both driving directions: x = 2 gives about -5.7
    // for z = 20 and for z = -20.
    return v.z > 0.0f ? -a : a;
}

// Each call advances the shared state by a full frame, so call it once per frame.
float VehicleMath::IntegrateSlipA(float wheelSpeed, float groundSpeed)
{
    return IntegrateSlip(slipRateA, slipA, wheelSpeed, groundSpeed);
}

float VehicleMath::IntegrateSlipB(float wheelSpeed, float groundSpeed)
{
    return IntegrateSlip(slipRateB, slipB, wheelSpeed, groundSpeed);
}

void VehicleMath::ResetSlipState()
{
    slipRateA = 0.0f;
    slipRateB = 0.0f;
    slipA = 0.0f;
    slipB = 0.0f;
}

float VehicleMath::AckermannAngle(float steer, float lateralOffset, float wheelbase, float blend)
{
    const float t = std::tan(steer * kPi / 180.0f);
    const float ack = std::atan(wheelbase / (wheelbase / t + lateralOffset)) * 180.0f / kPi;
    return (1.0f - blend) * steer + ack * blend;
}

ke::Vector3 VehicleMath::AddClamped(ke::Vector3 a, ke::Vector3 b, float maximum)
{
    const ke::Vector3 sum = ke::Vector3::Add(a, b);
    const float m = std::fabs(maximum);
    if (ke::Vector3::Length(sum) > m)
        return ke::Vector3::MultiplyByScalar(ke::Vector3::NormalizeVector(sum), m);
    return sum;
}

// Favours a over b, where AddClamped keeps the direction of the sum. With a = (3, 0, 0), b = (0,
// 0, 4) and a maximum of 4, the excess of 1 cuts b to 3, and (3, 0, 3) is then scaled to length 4.
ke::Vector3 VehicleMath::AddLimited(ke::Vector3 a, ke::Vector3 b, float maximum)
{
    const ke::Vector3 sum = ke::Vector3::Add(a, b);
    const float m = std::fabs(maximum);
    const float length = ke::Vector3::Length(sum);
    if (length <= m)
        return sum;
    const float excess = length - m;
    const ke::Vector3 shortened =
        ke::Vector3::MultiplyByScalar(ke::Vector3::NormalizeVector(b), ke::Vector3::Length(b) - excess);
    return ke::Vector3::MultiplyByScalar(ke::Vector3::NormalizeVector(ke::Vector3::Add(a, shortened)), m);
}

VANTOR_CLASS_BEGIN(VehicleMath, "", "VehicleMath", vantor::Object, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(slipRateA, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(slipRateB, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(slipA, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(slipB, vantor::kFieldPublic)
VANTOR_CLASS_END()
} // namespace game
