#include "Managed/KavraEngine/Math/Mathf.h"

#include <bit>
#include <cmath>
#include <limits>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
namespace
{
// Float-to-int conversion of out-of-range values is undefined in C++: saturate instead, 0 for NaN.
int32_t SaturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double RoundHalfEvenDouble(float f)
{
    const double v = f;
    const double i = std::trunc(v);
    const double r = v - i;
    const bool even = std::fmod(i, 2.0) == 0.0;
    if (f >= 0.0f)
    {
        if (r == 0.5)
            return even ? i : i + 1.0;
        return std::floor(v + 0.5);
    }
    if (r == -0.5)
        return even ? i : i - 1.0;
    return std::ceil(v - 0.5);
}

// The first element of a float[], replaced by each later element for which `better` holds; 0 when empty.
template <class Better> float FirstReplacedWhile(vantor::ManagedArray* values, Better better)
{
    if (values == nullptr)
        vantor::RaiseNullReference();
    auto* array = static_cast<vantor::ArrayOf<float>*>(values);
    const int32_t count = array->Count();
    if (count == 0)
        return 0.0f;
    float result = array->Elements()[0];
    for (int32_t i = 1; i < count; ++i)
        if (better(array->Elements()[i], result))
            result = array->Elements()[i];
    return result;
}
} // namespace

float Mathf::Sin(float f)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}

float Mathf::Cos(float f)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}

float Mathf::Tan(float f)
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}

float Mathf::Acos(float f)
{
    return static_cast<float>(std::acos(static_cast<double>(f)));
}

float Mathf::Atan(float f)
{
    return static_cast<float>(std::atan(static_cast<double>(f)));
}

float Mathf::Atan2(float y, float x)
{
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}

float Mathf::Pow(float f, float p)
{
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}

float Mathf::Log(float f)
{
    return static_cast<float>(std::log(static_cast<double>(f)));
}

float Mathf::Log(float f, float p)
{
    // The class library's rules for the degenerate bases, then ln(f) / ln(p).
    const double a = f;
    const double newBase = p;
    if (std::isnan(a))
        return f;
    if (std::isnan(newBase))
        return p;
    if (newBase == 1.0)
        return std::numeric_limits<float>::quiet_NaN();
    if (a != 1.0 && (newBase == 0.0 || newBase == std::numeric_limits<double>::infinity()))
        return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(std::log(a) / std::log(newBase));
}

float Mathf::Sqrt(float f)
{
    return std::sqrt(f);
}

float Mathf::Abs(float f)
{
    return std::fabs(f);
}

float Mathf::Floor(float f)
{
    return std::floor(f);
}

int32_t Mathf::Abs(int32_t value)
{
    // Negated in unsigned arithmetic: -2^31 wraps to itself instead of overflowing.
    if (value < 0)
        return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
    return value;
}

float Mathf::Min(vantor::ManagedArray* values)
{
    return FirstReplacedWhile(values, [](float candidate, float best) { return candidate < best; });
}

float Mathf::Max(vantor::ManagedArray* values)
{
    return FirstReplacedWhile(values, [](float candidate, float best) { return candidate > best; });
}

float Mathf::RoundHalfEven(float f)
{
    return static_cast<float>(RoundHalfEvenDouble(f));
}

int32_t Mathf::RoundHalfEvenToInt(float f)
{
    return SaturatingInt(RoundHalfEvenDouble(f));
}

int32_t Mathf::CeilToInt(float f)
{
    return SaturatingInt(std::ceil(static_cast<double>(f)));
}

int32_t Mathf::FloorToInt(float f)
{
    return SaturatingInt(std::floor(static_cast<double>(f)));
}

float Mathf::LerpAngleDegrees(float a, float b, float t)
{
    float d = b - a;
    d = d - std::floor(d / 360.0f) * 360.0f;
    if (d > 180.0f)
        d = d - 360.0f;
    return d * Clamp01(t) + a;
}

float Mathf::SmoothTowards(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                           float deltaTime)
{
    constexpr float kMinSmoothTime = std::bit_cast<float>(0x38D1B717u); // 0.0001
    constexpr float kSecondOrder = std::bit_cast<float>(0x3EF5C28Fu);   // 0.48
    constexpr float kThirdOrder = std::bit_cast<float>(0x3E70A3D7u);    // 0.235
    smoothTime = Max(kMinSmoothTime, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float factor = 1.0f / ((x + 1.0f + x * (x * kSecondOrder)) + x * (x * (x * kThirdOrder)));
    const float originalChange = current - target;
    const float maxChange = smoothTime * maxSpeed;
    float change = originalChange;
    if (change > maxChange)
        change = maxChange;
    if (originalChange < -maxChange)
        change = -maxChange;
    const float adjustedTarget = current - change;
    const float temp = (omega * change + velocity) * deltaTime;
    float output = adjustedTarget + factor * (change + temp);
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = (target - target) / deltaTime;
    }
    else
    {
        velocity = factor * (velocity - omega * temp);
    }
    return output;
}

float Mathf::WrapRepeat(float t, float length)
{
    return t - std::floor(t / length) * length;
}

float Mathf::InverseLerp(float a, float b, float value)
{
    if (a < b)
    {
        if (value < a)
            return 0.0f;
        if (value > b)
            return 1.0f;
        return (value - a) / (b - a);
    }
    if (a > b)
    {
        if (value < b)
            return 1.0f;
        if (value > a)
            return 0.0f;
        return 1.0f - (value - b) / (a - b);
    }
    return 0.0f;
}

float Mathf::DeltaAngleDegrees(float current, float target)
{
    const float difference = target - current;
    const float d = difference - std::floor(difference / 360.0f) * 360.0f;
    return d > 180.0f ? d - 360.0f : d;
}

float Mathf::GammaToLinearSpace(float value)
{
    return icall::Get_Mathf_GammaToLinearSpace()(value);
}

int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    return icall::Get_Mathf_NextPowerOfTwo()(value);
}

VANTOR_CLASS_BEGIN(Mathf, "KavraEngine", "Mathf", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
