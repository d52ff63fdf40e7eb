#pragma once

// Rules every managed math value type shares: exact and approximate equality, the hash combination,
// the normalisation cut-off, clamped factors, the degree constants, index errors and the text forms.

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorTypes.h"

namespace kavraengine::math
{
// Squared distances below this float (bits 0x2EDBE6FE, the float square of 1e-5) count as equal.
inline constexpr float kApproxEqualityLimit = std::bit_cast<float>(0x2EDBE6FEu);
// Vectors are normalised only when longer than this (bits 0x3727C5AC).
inline constexpr float kNormalizeCutoff = 1e-5f;
// Radians to degrees (bits 0x42652EE1) and back (bits 0x3C8EFA35).
inline constexpr float kRadiansToDegrees = std::bit_cast<float>(0x42652EE1u);
inline constexpr float kDegreesToRadians = std::bit_cast<float>(0x3C8EFA35u);

// Degrees of the angle whose cosine is d, with d clamped to [-1, 1] first.
inline float DegreesFromCosine(float d)
{
    d = d < -1.0f ? -1.0f : (d > 1.0f ? 1.0f : d);
    return std::acos(d) * kRadiansToDegrees;
}

// The class library's float hash: the bit pattern as a signed integer.
inline int32_t FloatHash(float value)
{
    return std::bit_cast<int32_t>(value);
}
// h0 ^ (h1 << 2) ^ (h2 >> 2) ^ (h3 >> 1); right shifts are arithmetic, the left shift wraps.
inline int32_t CombineHash(int32_t h0, int32_t h1, int32_t h2 = 0, int32_t h3 = 0)
{
    const int32_t shiftedLeft = static_cast<int32_t>(static_cast<uint32_t>(h1) << 2);
    return h0 ^ shiftedLeft ^ (h2 >> 2) ^ (h3 >> 1);
}
// The class library's float equality: equal values, or both NaN.
inline bool FloatEqualsForObject(float a, float b)
{
    return a == b || (a != a && b != b);
}
// t below 0 gives 0, otherwise the smaller of t and 1 (so NaN gives 1).
inline float ClampFactor(float t)
{
    if (t < 0.0f)
        return 0.0f;
    return t < 1.0f ? t : 1.0f;
}

// Raises System.IndexOutOfRangeException with the message.
[[noreturn]] void RaiseIndexError(const char* message);

// Component `index` of a value made of `count` consecutive floats; any other index, compared without
// sign, raises System.IndexOutOfRangeException with the message before anything is read or written.
template <class T> float& ComponentAt(T& value, int32_t index, uint32_t count, const char* message)
{
    static_assert(std::is_standard_layout_v<T> && sizeof(T) % sizeof(float) == 0);
    if (static_cast<uint32_t>(index) >= count)
        RaiseIndexError(message);
    return reinterpret_cast<float*>(&value)[index];
}

// Object.Equals of a value class made of `count` consecutive floats: true only for a box of exactly
// `klass` whose floats all equal those of `self` under FloatEqualsForObject.
bool BoxedFloatsEqual(const float* self, uint32_t count, const vantor::Class* klass, vantor::Object* other);
template <class T> bool BoxedFloatsEqual(const T& self, vantor::Object* other)
{
    static_assert(std::is_standard_layout_v<T> && sizeof(T) % sizeof(float) == 0);
    return BoxedFloatsEqual(reinterpret_cast<const float*>(&self), sizeof(T) / sizeof(float),
                            vantor::ClassOf<T>(), other);
}

// The converted entries of the virtual slots of a value class: the runtime hands them the unboxed value.
template <class T> bool ValueEquals(T* self, vantor::Object* other, const vantor::Method*)
{
    return self->Equals(other);
}
template <class T> int32_t ValueGetHashCode(T* self, const vantor::Method*)
{
    return self->GetHashCode();
}
template <class T> vantor::ManagedString* ValueToString(T* self, const vantor::Method*)
{
    return self->ToString();
}

// The four-component text form shared by Vector4 and Quaternion.
inline constexpr const char* kFourComponentText = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";
// The same with components already formatted by a number format.
inline constexpr const char* kFourComponentFormattedText = "({0}, {1}, {2}, {3})";

// Composite formatting of `count` floats boxed in field order.
vantor::ManagedString* FormatFloats(const char* formatText, const float* values, int32_t count);
// Each float formatted with `numberFormat` first, the texts then put into `formatText`.
vantor::ManagedString* FormatFloatsWith(const char* formatText, const vantor::ManagedString* numberFormat,
                                        const float* values, int32_t count);
// Composite formatting of already boxed arguments.
vantor::ManagedString* FormatObjects(const char* formatText, vantor::Object* const* values, int32_t count);
} // namespace kavraengine::math
