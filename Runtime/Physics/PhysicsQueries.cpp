/*
 * Casts rays against the main kit scene and turns the kit's hits into engine hits and, on request,
 * into a managed array. RaycastClosest and RaycastAll take the same path: fetch the scene, check
 * the ray, convert ray and distance, cast, then copy the result with CopyHit. RaycastAll keeps its
 * hits in one static vector, so a caller must finish with them or copy them before the next call.
 */
#include "Runtime/Physics/PhysicsQueries.h"

#include <cmath>
#include <cstring>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/RigidbodyKitMath.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr float kLargestFloat = 3.4028235e38f;

PhysicsKit::Ray ToKitRay(const Ray& ray)
{
    return PhysicsKit::Ray{{ray.origin.x, ray.origin.y, ray.origin.z},
                           {ray.direction.x, ray.direction.y, ray.direction.z}};
}

// The collider is read from the shape's user data, which must therefore hold a Collider pointer or
// null. A hit without a shape gets a null collider.
void CopyHit(const PhysicsKit::RaycastHit& kit, RaycastHit& out)
{
    out.point = kitmath::FromKit(kit.worldImpact);
    out.normal = kitmath::FromKit(kit.worldNormal);
    out.faceIndex = kit.faceID;
    out.distance = kit.distance;
    out.u = kit.u;
    out.v = kit.v;
    out.collider = kit.shape != nullptr ? static_cast<Collider*>(kit.shape->GetUserData()) : nullptr;
}

// Only positive infinity is replaced, so that the kit gets a finite limit: +inf becomes
// 3.4028235e38, while 25 stays 25. NaN does not arrive here, because both callers run
// CheckQueryRay first.
float KitDistance(float maxDistance)
{
    return std::isinf(maxDistance) && maxDistance > 0.0f ? kLargestFloat : maxDistance;
}

// Appends one hit per reported shape; the kit goes on.
class RaycastCollector : public PhysicsKit::UserRaycastReport
{
public:
    explicit RaycastCollector(std::vector<RaycastHit>& hits) : m_Hits(&hits) {}
    bool onHit(const PhysicsKit::RaycastHit& hit) override
    {
        m_Hits->emplace_back();
        CopyHit(hit, m_Hits->back());
        return true;
    }

private:
    std::vector<RaycastHit>* m_Hits;
};

std::vector<RaycastHit>& SharedHits()
{
    static std::vector<RaycastHit> hits;
    return hits;
}
} // namespace

bool CheckQueryRay(const Ray& ray, float maxDistance)
{
    const Vector3f& o = ray.origin;
    const Vector3f& d = ray.direction;
    const bool finite = std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z) && std::isfinite(d.x) &&
                        std::isfinite(d.y) && std::isfinite(d.z);
    // The zero test is exact and the length is not checked, so (0, 0, 0.001) passes. An infinite
    // distance passes too.
    if (!finite || (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) || std::isnan(maxDistance))
    {
        LogEngineMessage("Ray casts need a finite origin and direction and a distance that is not NaN.", 0, "",
                         __LINE__, kLogError, 0);
        return false;
    }
    return true;
}

bool RaycastClosest(const Ray& ray, RaycastHit& out, uint32_t layerMask, float maxDistance)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || !CheckQueryRay(ray, maxDistance))
        return false;
    PhysicsKit::RaycastHit hit;
    PhysicsKit::Shape* shape = scene->RaycastClosestShape(ToKitRay(ray), PhysicsKit::kAllShapes, hit, layerMask,
                                                          KitDistance(maxDistance), 0xFFFFFFFFu);
    // The caller's hit is written only on success; after false it still holds what it held before.
    if (shape == nullptr)
        return false;
    CopyHit(hit, out);
    return true;
}

const std::vector<RaycastHit>& RaycastAll(const Ray& ray, uint32_t layerMask, float maxDistance)
{
    std::vector<RaycastHit>& hits = SharedHits();
    // Cleared before the checks, so a refused ray or a missing scene yields an empty list and not
    // the previous call's hits.
    hits.clear();
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || !CheckQueryRay(ray, maxDistance))
        return hits;
    RaycastCollector collector(hits);
    scene->RaycastAllShapes(ToKitRay(ray), collector, PhysicsKit::kAllShapes, layerMask, KitDistance(maxDistance),
                            0xFFFFFFFFu);
    return hits;
}

ScriptingArrayPtr RaycastHitsToManagedArray(const std::vector<RaycastHit>& hits)
{
    ScriptingClassPtr element = GetCommonScriptingClasses().raycastHit;
    if (element == nullptr)
        return nullptr;
    const int count = int(hits.size());
    ScriptingArrayPtr made = ScriptingArrayNew(element, int(sizeof(RaycastHit)), count);
    if (made == nullptr)
        return nullptr;
    // The records go in with an empty collider slot (the collector must never see a native pointer there);
    // the array is held by a strong handle while the wrappers, which may collect, are made.
    for (int i = 0; i < count; ++i)
    {
        RaycastHit copy = hits[size_t(i)];
        copy.collider = nullptr;
        *static_cast<RaycastHit*>(ScriptingArrayElementAddress(made, i, int(sizeof(RaycastHit)))) = copy;
    }
    const uint64_t handle = ScriptingGCHandleNew(reinterpret_cast<ScriptingObjectPtr>(made));
    for (int i = 0; i < count; ++i)
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(hits[size_t(i)].collider);
        // Fetched through the handle again after each wrapper is made, so no raw array pointer is
        // carried across a call that may collect.
        auto* array = reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(handle));
        auto* slot = static_cast<RaycastHit*>(ScriptingArrayElementAddress(array, i, int(sizeof(RaycastHit))));
        // The field is declared as a native pointer but holds a managed reference in the array, so
        // the bits are copied as they are.
        std::memcpy(&slot->collider, &wrapper, sizeof(wrapper));
    }
    // The array must be read back before the handle is freed, since the handle is what leads to
    // it.
    auto* result = reinterpret_cast<ScriptingArrayPtr>(ScriptingGCHandleGetTarget(handle));
    ScriptingGCHandleFree(handle);
    return result;
}
