/*
 * Converts rotations between quaternions, matrices and Euler angles, and derives them from pairs
 * of directions. Quaternion to matrix goes through one shared formula that expects unit length;
 * Euler extraction and the from-to and look rotations work on a matrix, and MatrixToQuaternion
 * turns that into a quaternion where one is wanted. The Matrix4x4f members that take a quaternion
 * are defined here as well.
 */
#include "Runtime/Foundation/Math/Quaternionf.h"

#include "Runtime/Foundation/Math/Matrix3x3f.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

#include <cmath>

namespace
{
constexpr float kTwoPI = 6.2831855f;
constexpr float kHalfPI = 1.5707964f;
constexpr float kThreeHalfPI = 4.712389f;
constexpr float kWrapUpper = 6.2830853f; // 2 pi - 0.0001

// Shifts by one turn at most, enough for the asin and atan2 results passed in. The small margin
// keeps rounding noise near zero from jumping to almost a full turn: -0.00005 stays, while -1
// becomes about 5.283.
float WrapAngle(float a)
{
    if (a < -0.0001f)
        a += kTwoPI;
    else if (a > kWrapUpper)
        a -= kTwoPI;
    return a;
}

} // namespace

void QuaternionToMatrix3x3(const Quaternionf& q, Matrix3x3f& out)
{
    WriteQuaternionRotation(q, [&](int r, int c) -> float& { return out.Get(r, c); });
}

void QuaternionToMatrix4x4(const Quaternionf& q, Matrix4x4f& out)
{
    WriteQuaternionRotation(q, [&](int r, int c) -> float& { return out.Get(r, c); });
    // The shared formula fills only the 3x3 part, so the rest is set here and out may start
    // uninitialised.
    out.Get(3, 0) = out.Get(3, 1) = out.Get(3, 2) = 0.0f;
    out.Get(0, 3) = out.Get(1, 3) = out.Get(2, 3) = 0.0f;
    out.Get(3, 3) = 1.0f;
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    // For a rotation the trace is 4w² - 1, so a positive value means |w| > 0.5 and dividing by w
    // is well conditioned.
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        // s is 2w here and becomes 1 / (4w) below. A quarter turn about z has trace 1: w = 0.707,
        // s = 0.354 and z = (1 + 1) * 0.354 = 0.707.
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    }
    else
    {
        // With w small, the largest diagonal element picks the largest vector component to divide
        // by. For a rotation the root's argument is then at least 1. A half turn about x has
        // diagonal 1, -1, -1, giving i = 0, root 2 and x = 1.
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0))
            i = 1;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    // Absorbs rounding and slight drift in a matrix that is not exactly orthonormal.
    const float length = Magnitude(q);
    q = q / length;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix4x4(rotation, *this);
    // Comes last because the conversion above zeroes column 3.
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix4x4(rotation, *this);
    for (int r = 0; r < 3; ++r)
    {
        // Scaling columns, not rows, applies the scale along the local axes before the rotation;
        // the position set afterwards stays unscaled.
        Get(r, 0) *= scale.x;
        Get(r, 1) *= scale.y;
        Get(r, 2) *= scale.z;
    }
    SetPosition(position);
    return *this;
}

void MultiplyByLocalTRS(const Matrix4x4f& parent, const Vector3f& position, const Quaternionf& rotation,
                        const Vector3f* scale, Matrix4x4f& out)
{
    MultiplyColumnsByLocalTRS(LoadMatrixColumns(parent), position, rotation, scale, out);
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // For a unit quaternion the conjugate is the inverse. Translate multiplies on the right, so a
    // point is first moved by -position and then rotated back.
    QuaternionToMatrix4x4(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Quaternionf EulerToQuaternion(const Vector3f& euler)
{
    // A quaternion stores the sine and cosine of half the angle: a turn of pi about y gives (0, 1,
    // 0, 0).
    const float hx = euler.x * 0.5f;
    const float hy = euler.y * 0.5f;
    const float hz = euler.z * 0.5f;
    const Quaternionf qx(std::sin(hx), 0.0f, 0.0f, std::cos(hx));
    const Quaternionf qy(0.0f, std::sin(hy), 0.0f, std::cos(hy));
    const Quaternionf qz(0.0f, 0.0f, std::sin(hz), std::cos(hz));
    return (qy * qx) * qz;
}

Vector3f QuaternionToEuler(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix3x3(q, m);
    Vector3f euler(0.0f, 0.0f, 0.0f);
    // The gimbal-lock result is ignored; in that case the angles simply come back with z = 0.
    MatrixToEuler(m, euler);
    return euler;
}

bool MatrixToEuler(const Matrix3x3f& m, Vector3f& euler)
{
    // In this rotation order the element equals -sin(x). Near ±1, cos(x) nearly vanishes, and with
    // it the elements that would separate y from z.
    const float m12 = m.Get(1, 2);
    if (m12 >= 0.999f)
    {
        // At this pole only the sum y + z can be recovered, and it is all assigned to y. At the
        // opposite pole below it is the difference y - z.
        euler = Vector3f(kThreeHalfPI, WrapAngle(std::atan2(-m.Get(0, 1), m.Get(0, 0))), 0.0f);
        return false;
    }
    if (m12 <= -0.999f)
    {
        euler = Vector3f(kHalfPI, WrapAngle(std::atan2(m.Get(0, 1), m.Get(0, 0))), 0.0f);
        return false;
    }
    // asin keeps cos(x) positive, so that common factor does not alter the quadrants atan2 finds.
    euler = Vector3f(WrapAngle(std::asin(-m12)), WrapAngle(std::atan2(m.Get(0, 2), m.Get(2, 2))),
                     WrapAngle(std::atan2(m.Get(1, 0), m.Get(1, 1))));
    return true;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& bIn, float t)
{
    Quaternionf b = bIn;
    float d = Dot(a, b);
    // b and -b are the same rotation; a negative dot product means that b as given lies on the
    // longer arc.
    if (d < 0.0f)
    {
        d = -d;
        b = Quaternionf(-b.x, -b.y, -b.z, -b.w);
    }
    // Closer than this, sin(angle) becomes a small divisor, so a linear blend is used and brought
    // back to unit length.
    if (d < 0.95f)
    {
        const float angle = std::acos(d);
        const float wa = std::sin((1.0f - t) * angle);
        const float wb = std::sin(t * angle);
        return (a * wa + b * wb) / std::sin(angle);
    }
    const Quaternionf blended = a + (b - a) * t;
    return blended / Magnitude(blended);
}

float AngleBetweenQuaternions(const Quaternionf& a, const Quaternionf& b)
{
    // The absolute value treats q and -q as equal, and the cap stops rounding above 1 from making
    // acos return NaN. The dot product is the cosine of half the angle, hence the doubling.
    const float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
    return 2.0f * std::acos(d);
}

void BuildFromToRotation(const Vector3f& from, const Vector3f& to, float mtx[3][3])
{
    const float e = Dot(from, to);
    // Nearly parallel vectors have a cross product close to zero, which the general formula below
    // divides by.
    if (static_cast<double>(e) > 0.999999)
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mtx[i][j] = i == j ? 1.0f : 0.0f;
        return;
    }
    if (static_cast<double>(e) < -0.999999)
    {
        // Nearly opposite: rotate by pi about an axis perpendicular to from.
        Vector3f left(0.0f, from.z, -from.y);
        // The first candidate vanishes when from lies along x, so another perpendicular is taken.
        if (static_cast<double>(Dot(left, left)) < 1e-6)
            left = Vector3f(-from.z, 0.0f, from.x);
        left *= 1.0f / std::sqrt(Dot(left, left));
        const Vector3f up = Cross(left, from);
        // Keeps up and negates from and left, which is a half turn about up. For from = (1, 0, 0),
        // left is (0, 0, 1), up is (0, 1, 0) and the matrix is diag(-1, 1, -1).
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                mtx[i][j] = up[i] * up[j] - from[i] * from[j] - left[i] * left[j];
        return;
    }
    const Vector3f v = Cross(from, to);
    // Equals 1 / (1 + e) for unit inputs, because |v|² = 1 - e². Turning x to y gives e = 0, v =
    // (0, 0, 1) and h = 1.
    const float h = (1.0f - e) / Dot(v, v);
    const float hxy = h * v.x * v.y;
    const float hxz = h * v.x * v.z;
    const float hyz = h * v.y * v.z;
    mtx[0][0] = e + h * v.x * v.x;
    mtx[0][1] = hxy - v.z;
    mtx[0][2] = hxz + v.y;
    mtx[1][0] = hxy + v.z;
    mtx[1][1] = e + h * v.y * v.y;
    mtx[1][2] = hyz - v.x;
    mtx[2][0] = hxz - v.y;
    mtx[2][1] = hyz + v.x;
    mtx[2][2] = e + h * v.z * v.z;
}

void FromToRotationMatrix(Matrix3x3f& out, const Vector3f& from, const Vector3f& to)
{
    float mtx[3][3];
    BuildFromToRotation(from, to, mtx);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.Get(r, c) = mtx[r][c];
}

Quaternionf FromToRotationNormalized(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotationMatrix(m, from, to);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    // Guards the divisions below, as a vector this short has no usable direction.
    if (fromLength < 1e-5f || toLength < 1e-5f)
        return Quaternionf::identity();
    return FromToRotationNormalized(from / fromLength, to / toLength);
}

bool LookRotationToMatrix(const Vector3f& forward, const Vector3f& up, Matrix3x3f& out)
{
    const float forwardLength = Magnitude(forward);
    if (forwardLength >= 1e-5f)
    {
        const Vector3f z = forward / forwardLength;
        // The operand order makes the frame right-handed: up (0, 1, 0) and z (0, 0, 1) give x =
        // (1, 0, 0). The product vanishes when up is parallel to forward.
        Vector3f x = Cross(up, z);
        const float l = Magnitude(x);
        if (l >= 1e-5f)
        {
            x = x / l;
            const Vector3f y = Cross(z, x);
            const float t = std::fabs(Dot(y, y) - 1.0f);
            if (t >= 1e-6f)
                return false;
            out.SetColumn(0, x);
            out.SetColumn(1, y);
            out.SetColumn(2, z);
            return true;
        }
    }
    out.SetIdentity();
    return false;
}

bool LookRotationToQuaternion(const Vector3f& forward, const Vector3f& up, Quaternionf& out)
{
    Matrix3x3f m;
    // The identity that a failure may write goes into the local m and is dropped.
    if (!LookRotationToMatrix(forward, up, m))
        return false;
    MatrixToQuaternion(m, out);
    return true;
}

Vector3f AnyPerpendicularUnitVector(const Vector3f& n)
{
    // For a unit n, the two components used in either branch have squares summing to at least
    // about 0.5, so the root stays well away from zero.
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

void OrthonormalizeVectors(Vector3f& a, Vector3f& b)
{
    const float aLength = Magnitude(a);
    if (aLength > 1e-5f)
        a = a / aLength;
    else
        a = Vector3f(1.0f, 0.0f, 0.0f);
    // Removes the part of b along a, which requires a to be unit length by now: a = (1, 0, 0) and
    // b = (3, 4, 0) leave (0, 4, 0).
    b = b - a * Dot(a, b);
    const float bLength = Magnitude(b);
    if (bLength < 1e-5f)
        b = AnyPerpendicularUnitVector(a);
    else
        b = b / bLength;
}

Vector3f NormalizeByLargestComponent(const Vector3f& vIn, float& invLength)
{
    Vector3f v = vIn;
    for (int i = 0; i < 3; ++i)
        if (v[i] > -1e-5f && v[i] < 1e-5f)
            v[i] = 0.0f;
    const float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);

    int axis = 0;
    if (az > std::fmax(ax, ay))
        axis = 2;
    else if (ay > ax)
        axis = 1;

    // Axis 0 is also the result of a tie, so a zero x here means that all three components are
    // zero.
    if (axis == 0 && ax <= 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    const int p = axis == 0 ? 1 : 0;
    const int q = axis == 2 ? 1 : 2;
    const float a = std::fabs(v[axis]);
    // Both ratios lie within -1 to 1, so sum stays between 1 and 3 however large v is. (0, 3, 4)
    // gives 0 and 0.75, sum 1.5625, r = 0.8, result (0, 0.6, 0.8) and invLength 0.2.
    const float pn = v[p] / a;
    const float qn = v[q] / a;
    const float sum = pn * pn + qn * qn + 1.0f;
    const float r = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));

    Vector3f result;
    // a is an absolute value, so the sign of the largest component is restored here; pn and qn
    // kept theirs.
    result[axis] = v[axis] < 0.0f ? -r : r;
    result[p] = pn * r;
    result[q] = qn * r;
    invLength = r / a;
    return result;
}
