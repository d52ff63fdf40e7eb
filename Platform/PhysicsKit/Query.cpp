#include <algorithm>
#include <cmath>
#include <functional>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include "Platform/PhysicsKit/KitBullet.h"

// Ray casts and box overlaps. The broadphase gives the candidate objects in its own traversal order (the
// order Bullet's rayTest visits them); each kit shape of an object is cast on its own with Bullet's
// single-shape test, so every hit names its kit shape, also inside compounds and trigger objects.

namespace PhysicsKit
{
namespace
{
const Shape* KitShapeOf(const btCollisionShape* shape)
{
    if (shape == nullptr || shape->getUserIndex() != kKitObjectTag)
        return nullptr;
    return static_cast<const Shape*>(shape->getUserPointer());
}

// Calls f(shape, bulletShape, worldTransform) for each kit shape of a collision object of the kit.
template <class F> void ForEachShape(const btCollisionObject* object, F&& f)
{
    if (object->getUserIndex3() != kKitObjectTag)
        return;
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE)
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            if (const Shape* kit = KitShapeOf(child))
                f(const_cast<Shape*>(kit), child, object->getWorldTransform() * compound->getChildTransform(i));
        }
    }
    else if (const Shape* kit = KitShapeOf(shape))
        f(const_cast<Shape*>(kit), shape, object->getWorldTransform());
}

bool Selected(const Shape& shape, ShapesType type, uint32_t groups)
{
    const uint32_t kind = shape.GetActor().IsDynamic() ? kDynamicShapes : kStaticShapes;
    return (uint32_t(type) & kind) != 0 && shape.GetGroup() < 32 && (groups & (1u << shape.GetGroup())) != 0;
}

// The nearest hit on the shapes cast so far. Bullet's shape tests accept a hit only when it is nearer
// than m_closestHitFraction, as with its ClosestRayResultCallback.
struct NearestHit : btCollisionWorld::RayResultCallback
{
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        shape = current;
        transform = currentTransform;
        normal = normalInWorldSpace ? result.m_hitNormalLocal : currentTransform.getBasis() * result.m_hitNormalLocal;
        triangle = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        part = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_shapePart : -1;
        return result.m_hitFraction;
    }
    Shape* current = nullptr;
    btTransform currentTransform;
    Shape* shape = nullptr;
    btTransform transform; // the hit shape's Bullet shape in the world
    btVector3 normal;
    int triangle = -1;
    int part = -1;
};

void CastShape(const btVector3& from, const btVector3& to, const btCollisionObject* object,
               const btCollisionShape* bulletShape, const btTransform& world, Shape* shape, NearestHit& nearest)
{
    nearest.current = shape;
    nearest.currentTransform = world;
    btCollisionObjectWrapper wrapper(nullptr, bulletShape, object, world, -1, -1);
    btTransform fromTransform = btTransform::getIdentity();
    btTransform toTransform = btTransform::getIdentity();
    fromTransform.setOrigin(from);
    toTransform.setOrigin(to);
    btCollisionWorld::rayTestSingleInternal(fromTransform, toTransform, &wrapper, nearest);
}

// The checked ray, clipped to `low`..`high`: false when there is nothing to cast.
struct ClippedRay
{
    btVector3 origin, direction, from, to;
    // A far origin (see ClipFarRay): the distance from the origin to `from`, taken in double, since
    // `from - origin` may not even be a float.
    bool far = false;
    double fromDistance = 0.0;
};

bool CheckRay(const Sdk& sdk, const Ray& ray, float maxDist, const char* operation)
{
    const float length2 = ray.dir.x * ray.dir.x + ray.dir.y * ray.dir.y + ray.dir.z * ray.dir.z;
    if (!IsFinite(ray.orig) || !IsFinite(ray.dir) || !std::isfinite(length2) || length2 == 0.0f)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter,
                  std::string(operation) + ": ray origin is not finite or direction is zero or not finite");
        return false;
    }
    if (std::isnan(maxDist) || maxDist < 0.0f)
    {
        KIT_ERROR(sdk, kErrorInvalidParameter, std::string(operation) + ": maximum distance is negative or NaN");
        return false;
    }
    return true;
}

// The parameters where the line start + direction t enters and leaves `low`..`high`, narrowing t0..t1:
// false when it misses them.
bool ClipToSlabs(const double start[3], const btVector3& direction, const btVector3& low, const btVector3& high,
                 double& t0, double& t1)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        const double o = start[axis], d = direction[axis];
        if (d == 0.0)
        {
            if (o < low[axis] || o > high[axis])
                return false;
            continue;
        }
        double a = (double(low[axis]) - o) / d, b = (double(high[axis]) - o) / d;
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
    }
    return t1 > t0;
}

// A ray whose origin lies many times the bounds' size away from them: the parameters of the entry and
// the exit, measured from the origin, would differ below the precision of their own size (a box 20 m wide
// seen from 1e30 m falls between two doubles). The line is taken instead by its point nearest the bounds'
// centre, found through its moment (the products of two floats are exact in double, so the far origin's
// size cancels exactly), and clipped from there; only the origin's own parameter carries its size.
bool ClipFarRay(double whole, const btVector3& low, const btVector3& high, ClippedRay& out)
{
    const btVector3& o = out.origin;
    const btVector3& d = out.direction;
    double c[3], dd[3], m[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        c[axis] = (double(low[axis]) + double(high[axis])) * 0.5;
        dd[axis] = d[axis];
    }
    // (o - c) x d, as o x d - c x d.
    for (int axis = 0; axis < 3; ++axis)
    {
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        m[axis] = (double(o[i]) * dd[j] - double(o[j]) * dd[i]) - (c[i] * dd[j] - c[j] * dd[i]);
    }
    const double length2 = dd[0] * dd[0] + dd[1] * dd[1] + dd[2] * dd[2];
    double foot[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const int i = (axis + 1) % 3, j = (axis + 2) % 3;
        foot[axis] = c[axis] + (dd[i] * m[j] - dd[j] * m[i]) / length2;
    }
    double originParam = 0.0; // the origin's parameter on foot + d s
    for (int axis = 0; axis < 3; ++axis)
        originParam += (double(o[axis]) - foot[axis]) * dd[axis];
    originParam /= length2;
    double s0 = originParam, s1 = originParam + whole;
    if (!ClipToSlabs(foot, d, low, high, s0, s1))
        return false;
    auto at = [&](double s)
    {
        return btVector3(btScalar(foot[0] + dd[0] * s), btScalar(foot[1] + dd[1] * s),
                         btScalar(foot[2] + dd[2] * s));
    };
    out.from = at(s0);
    out.to = at(s1);
    out.far = true;
    out.fromDistance = (s0 - originParam) * std::sqrt(length2);
    return true;
}

bool ClipRay(const Ray& ray, float maxDist, const btVector3& low, const btVector3& high, ClippedRay& out)
{
    out.origin = ToBullet(ray.orig);
    out.direction = ToBullet(ray.dir);
    // A unit direction stays bit for bit (normalising it again may move its last bits).
    if (std::fabs(out.direction.length2() - 1.0f) > 1e-6f)
        out.direction.normalize();
    const double whole = std::min(double(maxDist), double(kMaxRayDistance));
    double size = 1.0, reach = 0.0;
    for (int axis = 0; axis < 3; ++axis)
    {
        size = std::max(size, double(high[axis]) - double(low[axis]));
        reach = std::max(
            reach, std::fabs(double(out.origin[axis]) - (double(low[axis]) + double(high[axis])) * 0.5));
    }
    // 2^24: beyond it the plain clip loses the bounds' float precision.
    constexpr double kFarRatio = 16777216.0;
    if (reach > kFarRatio * size)
        return ClipFarRay(whole, low, high, out);
    double t0 = 0.0, t1 = whole;
    const double start[3] = {out.origin.x(), out.origin.y(), out.origin.z()};
    if (!ClipToSlabs(start, out.direction, low, high, t0, t1))
        return false;
    // Rays inside the bounds reach Bullet unchanged (the same results as its own rayTest).
    // In double: a far origin plus a long way back must not lose the scene's precision.
    auto at = [&](double t) {
        return btVector3(btScalar(double(out.origin.x()) + double(out.direction.x()) * t),
                         btScalar(double(out.origin.y()) + double(out.direction.y()) * t),
                         btScalar(double(out.origin.z()) + double(out.direction.z()) * t));
    };
    out.from = t0 == 0.0 ? out.origin : at(t0);
    // An uncut end is computed as callers of Bullet compute theirs: origin + direction x length.
    out.to = t1 == whole ? out.origin + out.direction * maxDist : at(t1);
    return true;
}

// The scene's broadphase bounds, grown by their own size: rays of the scene's scale reach Bullet as given
// (its results exactly), and only the far parts of long rays are cut.
void SceneBounds(const Scene& scene, btVector3& low, btVector3& high)
{
    scene.GetBullet().broadphase.getBroadphaseAabb(low, high);
    const btScalar grow = 1.0f + (high - low).length();
    low -= btVector3(grow, grow, grow);
    high += btVector3(grow, grow, grow);
}

// The hit's triangle in the shape's frame: meshes by their indices, height fields by the cell under the
// hit point and the half of it (see HeightFieldShape::GetTriangle). False for primitives.
bool HitTriangle(const NearestHit& nearest, const btVector3& point, uint32_t& face, Vec3 corners[3])
{
    if (nearest.triangle < 0)
        return false;
    if (const TriangleMeshShape* mesh = nearest.shape->IsTriangleMesh())
    {
        const TriangleMesh& data = mesh->GetTriangleMesh();
        if (uint32_t(nearest.triangle) >= data.GetNbTriangles())
            return false;
        face = uint32_t(nearest.triangle);
        const uint16_t* indices = data.GetIndices() + size_t(face) * 3;
        for (int c = 0; c < 3; ++c)
        {
            const float* p = data.GetPoints() + size_t(indices[c]) * 3;
            corners[c] = Vec3{p[0], p[1], p[2]};
        }
        return true;
    }
    if (const HeightFieldShape* field = nearest.shape->IsHeightField())
    {
        // The cell and its half from the hit point in the field's frame (Bullet names only the cell).
        const btTransform shapeWorld = nearest.transform * ToBullet(field->GetBulletLocalPose()).inverse() *
                                       ToBullet(field->GetLocalPose());
        const btVector3 local = shapeWorld.invXform(point);
        const HeightField& data = field->GetHeightField();
        const float a = local.x() / field->GetRowScale(), b = local.z() / field->GetColumnScale();
        const auto cell = [](float at, uint32_t count) {
            return uint32_t(std::min(std::max(std::floor(at), 0.0f), float(count - 2)));
        };
        const uint32_t row = cell(a, data.GetNbRows()), column = cell(b, data.GetNbColumns());
        const uint32_t half = (a - float(row)) + (b - float(column)) > 1.0f ? 1 : 0;
        face = 2 * (row * data.GetNbColumns() + column) + half;
        return field->GetTriangle(face, corners);
    }
    return false;
}

// Barycentric u, v of `point` in the triangle: point = (1 - u - v) a + u b + v c.
void Barycentric(const btVector3& point, const btVector3& a, const btVector3& b, const btVector3& c, float& u,
                 float& v)
{
    const btVector3 e1 = b - a, e2 = c - a, d = point - a;
    const float d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const float d1 = d.dot(e1), d2 = d.dot(e2);
    const float denominator = d11 * d22 - d12 * d12;
    if (!(std::fabs(denominator) > 0.0f))
    {
        u = v = 0.0f;
        return;
    }
    u = (d22 * d1 - d12 * d2) / denominator;
    v = (d11 * d2 - d12 * d1) / denominator;
}

void FillHit(const ClippedRay& ray, const NearestHit& nearest, RaycastHit& hit)
{
    hit = RaycastHit();
    hit.shape = nearest.shape;
    btVector3 point;
    point.setInterpolate3(ray.from, ray.to, nearest.m_closestHitFraction); // as Bullet's own callbacks do
    hit.worldImpact = FromBullet(point);
    hit.worldNormal = FromBullet(nearest.normal);
    hit.distance = ray.far ? float(ray.fromDistance + double((point - ray.from).length()))
                           : (point - ray.origin).length();
    uint32_t face = 0;
    Vec3 corners[3];
    if (HitTriangle(nearest, point, face, corners))
    {
        hit.faceID = face;
        hit.internalFaceID = face;
        // In the shape's frame: the Bullet shape's world pose less its offset (meshes have none).
        const btVector3 local =
            nearest.shape->IsHeightField() == nullptr
                ? nearest.transform.invXform(point)
                : (nearest.transform * ToBullet(nearest.shape->GetBulletLocalPose()).inverse() *
                   ToBullet(nearest.shape->GetLocalPose()))
                      .invXform(point);
        Barycentric(local, ToBullet(corners[0]), ToBullet(corners[1]), ToBullet(corners[2]), hit.u, hit.v);
    }
    hit.materialIndex = nearest.shape->GetMaterial();
    hit.flags = 0xff;
}

template <class F> struct RayWalk : btBroadphaseRayCallback
{
    RayWalk(const btVector3& from, const btVector3& to, F visit) : m_Visit(std::move(visit))
    {
        btVector3 direction = to - from;
        direction.normalize();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = direction[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = direction.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_Stopped)
            return false;
        m_Stopped = !m_Visit(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return !m_Stopped;
    }
    F m_Visit;
    bool m_Stopped = false;
};

template <class F> RayWalk<F> MakeRayWalk(const btVector3& from, const btVector3& to, F visit)
{
    return RayWalk<F>(from, to, std::move(visit));
}
} // namespace

Shape* Scene::RaycastClosestShape(const Ray& ray, ShapesType shapeType, RaycastHit& hit, uint32_t groups,
                                  float maxDist, uint32_t) const
{
    hit = RaycastHit();
    if (!CheckRay(*m_Sdk, ray, maxDist, "Scene::RaycastClosestShape"))
        return nullptr;
    btVector3 low, high;
    SceneBounds(*this, low, high);
    ClippedRay clipped;
    if (!ClipRay(ray, maxDist, low, high, clipped))
        return nullptr;
    NearestHit nearest;
    auto walk = MakeRayWalk(clipped.from, clipped.to, [&](const btCollisionObject* object) {
        ForEachShape(object, [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world) {
            if (Selected(*shape, shapeType, groups) && !shape->GetFlag(kShapeDisableRaycasting))
                CastShape(clipped.from, clipped.to, object, bulletShape, world, shape, nearest);
        });
        return nearest.m_closestHitFraction != 0.0f;
    });
    m_Bullet->broadphase.rayTest(clipped.from, clipped.to, walk);
    if (nearest.shape == nullptr)
        return nullptr;
    FillHit(clipped, nearest, hit);
    return hit.shape;
}

uint32_t Scene::RaycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType shapeType,
                                 uint32_t groups, float maxDist, uint32_t) const
{
    if (!CheckRay(*m_Sdk, ray, maxDist, "Scene::RaycastAllShapes"))
        return 0;
    btVector3 low, high;
    SceneBounds(*this, low, high);
    ClippedRay clipped;
    if (!ClipRay(ray, maxDist, low, high, clipped))
        return 0;
    uint32_t count = 0;
    auto walk = MakeRayWalk(clipped.from, clipped.to, [&](const btCollisionObject* object) {
        bool more = true;
        ForEachShape(object, [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world) {
            if (!more || !Selected(*shape, shapeType, groups) || shape->GetFlag(kShapeDisableRaycasting))
                return;
            NearestHit nearest;
            CastShape(clipped.from, clipped.to, object, bulletShape, world, shape, nearest);
            if (nearest.shape == nullptr)
                return;
            RaycastHit hit;
            FillHit(clipped, nearest, hit);
            ++count;
            more = report.onHit(hit);
        });
        return more;
    });
    m_Bullet->broadphase.rayTest(clipped.from, clipped.to, walk);
    return count;
}

uint32_t Scene::OverlapAABBShapes(const Bounds3& bounds, ShapesType shapeType, uint32_t capacity, Shape** shapes,
                                  uint32_t groups) const
{
    if (!IsInRange(bounds.min) || !IsInRange(bounds.max) || bounds.min.x > bounds.max.x ||
        bounds.min.y > bounds.max.y || bounds.min.z > bounds.max.z || (capacity > 0 && shapes == nullptr))
    {
        KIT_ERROR(*m_Sdk, kErrorInvalidParameter, "Scene::OverlapAABBShapes: invalid bounds or buffer");
        return 0;
    }
    struct Walk : btBroadphaseAabbCallback
    {
        bool process(const btBroadphaseProxy* proxy) override
        {
            objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
        std::vector<const btCollisionObject*> objects;
    } walk;
    const btVector3 low = ToBullet(bounds.min), high = ToBullet(bounds.max);
    m_Bullet->broadphase.aabbTest(low, high, walk);
    uint32_t count = 0;
    for (const btCollisionObject* object : walk.objects)
        ForEachShape(object, [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world) {
            if (count >= capacity || !Selected(*shape, shapeType, groups))
                return;
            btVector3 shapeLow, shapeHigh;
            bulletShape->getAabb(world, shapeLow, shapeHigh);
            if (TestAabbAgainstAabb2(low, high, shapeLow, shapeHigh))
                shapes[count++] = shape;
        });
    return count;
}

Shape* NearestShapeHit(const Scene& scene, const btVector3& from, const btVector3& to,
                       const std::function<bool(const Shape&)>& accept, RaycastHit& hit)
{
    hit = RaycastHit();
    if (!((to - from).length2() > 0.0f))
        return nullptr;
    ClippedRay ray;
    ray.origin = from;
    ray.from = from;
    ray.to = to;
    ray.direction = (to - from).normalized();
    NearestHit nearest;
    auto walk = MakeRayWalk(from, to, [&](const btCollisionObject* object) {
        ForEachShape(object, [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world) {
            if (accept(*shape))
                CastShape(from, to, object, bulletShape, world, shape, nearest);
        });
        return nearest.m_closestHitFraction != 0.0f;
    });
    scene.GetBullet().broadphase.rayTest(from, to, walk);
    if (nearest.shape == nullptr)
        return nullptr;
    FillHit(ray, nearest, hit);
    return hit.shape;
}

bool Shape::Raycast(const Ray& ray, float maxDist, uint32_t, RaycastHit& hit, bool) const
{
    hit = RaycastHit();
    const Sdk& sdk = m_Actor->GetSdk();
    if (!CheckRay(sdk, ray, maxDist, "Shape::Raycast"))
        return false;
    // Clipped to the shape's own bounds, grown.
    btVector3 low, high;
    m_BulletShape->getAabb(ToBullet(m_Actor->GetGlobalPose()) * ToBullet(GetBulletLocalPose()), low, high);
    const btScalar grow = 1.0f + (high - low).length();
    low -= btVector3(grow, grow, grow);
    high += btVector3(grow, grow, grow);
    ClippedRay clipped;
    if (!ClipRay(ray, maxDist, low, high, clipped))
        return false;
    NearestHit nearest;
    auto visit = [&](const btCollisionObject* object) {
        ForEachShape(object, [&](Shape* shape, const btCollisionShape* bulletShape, const btTransform& world) {
            if (shape == this)
                CastShape(clipped.from, clipped.to, object, bulletShape, world, shape, nearest);
        });
    };
    visit(m_Actor->GetBulletBody());
    for (const btCollisionObject* trigger : m_Actor->GetTriggerObjects())
        visit(trigger);
    if (nearest.shape == nullptr)
        return false;
    FillHit(clipped, nearest, hit);
    return true;
}
} // namespace PhysicsKit
