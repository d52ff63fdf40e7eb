#pragma once

#include <cstddef>

#include "Runtime/Foundation/Math/ValueStructureTransfer.h"

#include "Runtime/Foundation/Math/Vector3f.h"

class Matrix3x3f;
class Matrix4x4f;

// Rotation quaternion (vector part first). Operations do not normalise unless they say so.
struct Quaternionf
{
    float x, y, z, w;

    constexpr Quaternionf() : x(0.0f), y(0.0f), z(0.0f), w(1.0f) {}
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    static constexpr Quaternionf identity() { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }

    // Stored form "Quaternionf": "x", "y", "z", "w".
    static const char* GetTypeString() { return "Quaternionf"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        MarkValueStructureNode(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }

    friend constexpr bool operator==(const Quaternionf& a, const Quaternionf& b)
    {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
    }
};

// Hamilton product: a * b applies b first, then a.
inline constexpr Quaternionf operator*(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(
        a.w * b.x + b.w * a.x + (a.y * b.z - a.z * b.y), a.w * b.y + b.w * a.y + (a.z * b.x - a.x * b.z),
        a.w * b.z + b.w * a.z + (a.x * b.y - a.y * b.x), a.w * b.w - (a.x * b.x + a.y * b.y + a.z * b.z));
}

inline constexpr Quaternionf operator+(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
inline constexpr Quaternionf operator-(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
inline constexpr Quaternionf operator*(const Quaternionf& q, float s)
{
    return Quaternionf(q.x * s, q.y * s, q.z * s, q.w * s);
}
inline constexpr Quaternionf operator/(const Quaternionf& q, float s)
{
    return Quaternionf(q.x / s, q.y / s, q.z / s, q.w / s);
}

inline constexpr float Dot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
inline constexpr Quaternionf Conjugate(const Quaternionf& q)
{
    return Quaternionf(-q.x, -q.y, -q.z, q.w);
}
inline float Magnitude(const Quaternionf& q)
{
    return std::sqrt(Dot(q, q));
}
inline Quaternionf Normalize(const Quaternionf& q)
{
    return q / Magnitude(q);
}

// Rotates v by the unit quaternion q.
inline Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

// Writes the rotation of q into any column-major matrix whose element (r, c) is get(r, c): the one formula
// of QuaternionToMatrix3x3, QuaternionToMatrix4x4 and the transform products.
template <class Get> inline void WriteQuaternionRotation(const Quaternionf& q, Get get)
{
    const float x2 = q.x * 2.0f;
    const float y2 = q.y * 2.0f;
    const float z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    get(0, 0) = 1.0f - (yy + zz);
    get(1, 0) = xy + wz;
    get(2, 0) = xz - wy;
    get(0, 1) = xy - wz;
    get(1, 1) = 1.0f - (xx + zz);
    get(2, 1) = yz + wx;
    get(0, 2) = xz + wy;
    get(1, 2) = yz - wx;
    get(2, 2) = 1.0f - (xx + yy);
}
void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out);
void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out);
// Normalised quaternion of a rotation matrix.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& out);

// Euler angles in radians, applied z, then x, then y: q = qy * qx * qz. Not normalised.
Quaternionf EulerToQuaternion(const Vector3f& euler);
// Angles wrapped into [-0.0001, 6.2830853]. q is not normalised here.
Vector3f QuaternionToEuler(const Quaternionf& q);
// False in the two gimbal-lock cases (|m(1,2)| >= 0.999), where z is 0 and y carries the rotation.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler);

// Spherical interpolation along the shorter arc; t is not clamped.
Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t);
// Radians.
float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b);

// Rotation taking unit vector from to unit vector to, as a row-major 3x3.
void BuildFromToRotation(const Vector3f& from, const Vector3f& to, float rowMajor[3][3]);
void FromToRotationMatrix(Matrix3x3f& out, const Vector3f& from, const Vector3f& to);
// Both inputs unit length.
Quaternionf FromToRotationNormalized(const Vector3f& from, const Vector3f& to);
// Identity when either vector is shorter than 1e-5.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);

// Rotation whose z axis is forward and whose y axis leans towards up. False with the identity written
// when forward or (up x forward) is shorter than 1e-5; false with out untouched when the frame is not
// orthonormal to 1e-6.
bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out);
// On failure out is untouched.
bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out);

// a becomes unit length ((1, 0, 0) when shorter than 1e-5); b becomes the unit part of b orthogonal to a
// (any perpendicular when that is shorter than 1e-5).
void OrthonormalizeVectors(Vector3f& a, Vector3f& b);
Vector3f AnyPerpendicularUnitVector(const Vector3f& n);
// Normalises avoiding overflow by dividing by the largest component first; (0, 1, 0) and invLength 0
// for a zero vector (components within 1e-5 of 0 count as 0).
Vector3f NormalizeByLargestComponent(const Vector3f& v, float& invLength);
