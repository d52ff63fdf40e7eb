/*
 * Builds planes from a normal or from three points and intersects them with rays, keeping to the
 * form dot(normal, p) + distance = 0.
 */
#include "Managed/KavraEngine/Math/Plane.h"

#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace kavraengine
{
Plane Plane::FromNormalAndPoint(Vector3 inNormal, Vector3 inPoint)
{
    const float d = -(inNormal.x * inPoint.x + inNormal.y * inPoint.y + inNormal.z * inPoint.z);
    return {Vector3::NormalizeVector(inNormal), d};
}

Plane Plane::FromNormalAndDistance(Vector3 inNormal, float d)
{
    return {Vector3::NormalizeVector(inNormal), d};
}

Plane Plane::FromPoints(Vector3 a, Vector3 b, Vector3 c)
{
    const Vector3 u = Vector3::Subtract(b, a);
    const Vector3 v = Vector3::Subtract(c, a);
    const Vector3 n =
        Vector3::NormalizeVector({u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x});
    // Uses the normalised n, so that a itself satisfies the plane equation.
    return {n, -(a.x * n.x + a.y * n.y + a.z * n.z)};
}

bool Plane::IntersectRay(Ray ray, float& enter) const
{
    const Vector3& n = m_Normal;
    const float vdot = ray.m_Direction.x * n.x + ray.m_Direction.y * n.y + ray.m_Direction.z * n.z;
    // Against 0 the relative tolerance cannot apply, so only a vdot below about 9.4e-38 in
    // magnitude counts as parallel.
    if (Mathf::NearlyEqual(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    // With normal (0, 1, 0), distance -5 and a ray from the origin along +y, ndot is 5 and enter
    // is 5. Starting at y = 8 gives -3: the result is false, but enter still holds -3.
    const float ndot = -(ray.m_Origin.x * n.x + ray.m_Origin.y * n.y + ray.m_Origin.z * n.z) - m_Distance;
    enter = ndot / vdot;
    return enter > 0.0f;
}

VANTOR_CLASS_BEGIN(Plane, "KavraEngine", "Plane", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed | vantor::kTypeSerializable)
VANTOR_FIELD(m_Normal, vantor::kFieldPrivate)
VANTOR_FIELD(m_Distance, vantor::kFieldPrivate)
VANTOR_CLASS_END()
} // namespace kavraengine
