/*
 * Converts vectors and rotations component by component between the engine's types and the kit's,
 * and joins a position and a rotation into one kit pose.
 */
#pragma once

// Conversions between the engine's vectors and rotations and the physics kit's.

#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Vector3f.h"

namespace kitmath
{
inline PhysicsKit::Vec3 ToKit(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}

inline Vector3f FromKit(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

inline PhysicsKit::Quat ToKit(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

inline Quaternionf FromKit(const PhysicsKit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

// One NaN or infinite component is enough to fail. The length is not looked at, so an all-zero
// quaternion passes.
inline bool IsFinite(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// The rotation becomes the matrix part and the position the translation.
inline PhysicsKit::Mat34 ToPose(const Vector3f& position, const Quaternionf& rotation)
{
    PhysicsKit::Mat34 pose;
    pose.M = PhysicsKit::Mat33FromQuat(ToKit(rotation));
    pose.t = ToKit(position);
    return pose;
}
} // namespace kitmath
