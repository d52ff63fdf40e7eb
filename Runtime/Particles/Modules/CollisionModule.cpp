// Particle collision: against up to six planes given by transforms, or against the scene's colliders
// through the ray-cast service (every particle every step, or a budget of casts per frame with the
// other particles answered from a cache of voxel cells). A collision reflects and damps the particle,
// may cost it lifetime or kill it, fires the collision sub-emitters and records an event that the
// frame's finish delivers as "OnParticleCollision". Update runs in the system's job; the casts go
// through the service from several jobs at once, everything else touches only this system's data.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace
{
constexpr float kNoCollision = std::numeric_limits<float>::max();
constexpr float kWorldContactOffset = 1e-5f;
// Collision sub-emitters fire as a moment: their bursts at time 0 and a rate's worth of 0.1 ms.
constexpr float kMomentStep = 0.0001f;
constexpr float kMomentDuration = 1.0f;

// What one particle collides with in this call.
struct CollisionRecord
{
    Vector3f normal;
    float distance = kNoCollision;
    bool exact = false; // cast this step along its exact motion (no cache)
    int32_t colliderInstanceID = -1;
    int32_t targetInstanceID = -1;
};

struct CollisionParameters
{
    float bounceLoss;    // 1 - bounce
    float energyLoss;    // share of the start lifetime lost per collision
    float killSpeedSqr;  // particles slower than this (squared) after a collision die
    float radius;        // the planes' particle radius
    float dampenKeep;    // 1 - dampen
    float contactOffset; // how far along the normal the contact point is moved off the surface
    bool world;
};

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The particle's motion over the step, from where it was to where it is.
Vector3f PreviousPosition(const ParticleStorage& particles, size_t i, float dt)
{
    return particles.position[i] - (particles.velocity[i] + particles.animatedVelocity[i]) * dt;
}

void ReflectParticle(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime, ParticleStorage& particles,
                     const CollisionParameters& k, size_t i, const Vector3f& contact, const Vector3f& n,
                     const Vector3f& v, const CollisionRecord& record)
{
    const Vector3f o = particles.position[i] - contact;
    const Vector3f reflected = (o - 2.0f * Dot(n, o) * n) * k.dampenKeep;
    particles.position[i] = contact + reflected - k.bounceLoss * Dot(n, reflected) * n;
    const Vector3f w = (v - 2.0f * Dot(n, v) * n) * k.dampenKeep;
    particles.velocity[i] = w - k.bounceLoss * Dot(n, w) * n - particles.animatedVelocity[i];

    DynamicArray<SubEmitterSnapshot>& collisions = runtime.subEmitters[kSubEmitterCollision];
    for (size_t s = 0; s < collisions.size(); ++s)
    {
        ParticleEmissionState state;
        ParticleSystem::TriggerSubEmitter(state, collisions[s], settings, runtime, particles, kSubEmitterCollision,
                                          int(s), i, 0.0f, kMomentStep, kMomentDuration);
    }
    particles.lifetime[i] -= k.energyLoss * particles.startLifetime[i];

    // Planes (collider 0) never make events.
    if (!particles.UsesCollisionEvents() || record.colliderInstanceID == 0)
        return;
    ParticleCollisionEvent event;
    event.intersection = contact;
    event.normal = n;
    event.velocity = v;
    if (settings.moveWithTransform)
    {
        event.intersection = runtime.localToWorld.MultiplyPoint3(contact);
        event.normal = runtime.localToWorld.MultiplyVector3(n);
        event.velocity = runtime.localToWorld.MultiplyVector3(v);
    }
    event.colliderInstanceID = record.colliderInstanceID;
    event.targetInstanceID = record.targetInstanceID;
    CollisionEvents::Add(particles, event);
}

void ApplyCollisions(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime, ParticleStorage& particles,
                     const CollisionParameters& k, size_t first, float dt, DynamicArray<CollisionRecord>& records)
{
    size_t count = particles.Count();
    for (size_t i = first; i < count;)
    {
        const CollisionRecord& record = records[i - first];
        if (record.distance == kNoCollision)
        {
            ++i;
            continue;
        }
        const Vector3f v = particles.velocity[i] + particles.animatedVelocity[i];
        const Vector3f& n = record.normal;
        const float d = record.distance;
        const Vector3f p = particles.position[i];
        Vector3f contact;
        if (k.world)
        {
            const Vector3f e = v * dt;
            const float h = Dot(n, e);
            // A cached plane the particle moves away from, or along which it moves (no contact fraction,
            // also for an exact hit), is not hit.
            if ((h >= 0.0f && !record.exact) || h == 0.0f)
            {
                ++i;
                continue;
            }
            const Vector3f from = p - e;
            const float f = -(d + Dot(n, from)) / h;
            if (!record.exact && !(f >= 0.0f && f <= 1.0f))
            {
                ++i;
                continue;
            }
            contact = from + e * f + n * k.contactOffset;
        }
        else
        {
            const float s = d + Dot(n, p);
            const float h = Dot(n, v);
            if (s > k.radius || h == 0.0f)
            {
                ++i;
                continue;
            }
            const float f = -(s - k.radius) / h;
            contact = p + v * f;
        }
        ReflectParticle(settings, runtime, particles, k, i, contact, n, v, record);
        if (particles.lifetime[i] < 0.0f ||
            SqrMagnitude(particles.velocity[i] + particles.animatedVelocity[i]) < k.killSpeedSqr)
        {
            records[i - first] = records[count - 1 - first];
            ParticleStorage::Kill(settings, runtime, particles, i, count);
            continue;
        }
        ++i;
    }
    particles.Resize(count);
}
} // namespace

// Planes -------------------------------------------------------------------------------------------------------

void CollisionModule::PreparePlanes(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime) const
{
    runtime.collisionPlanes.clear();
    for (const PPtr<Transform>& reference : planes)
    {
        const Transform* transform = reference;
        if (transform == nullptr)
            continue;
        Vector3f n = RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        Vector3f p = transform->GetPosition();
        if (settings.moveWithTransform)
        {
            n = runtime.worldToLocal.MultiplyVector3(n);
            p = runtime.worldToLocal.MultiplyPoint3(p);
        }
        const float length = Magnitude(n);
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        runtime.collisionPlanes.push_back(Plane(n / length, -Dot(n, p) / length));
    }
}

void CollisionModule::FreePlanes(ParticleSystemRuntime& runtime)
{
    runtime.collisionPlanes.clear_dealloc();
}

// The step --------------------------------------------------------------------------------------------------

void CollisionModule::Update(const ParticleMainSettings& settings, ParticleSystemRuntime& runtime,
                             ParticleStorage& particles, size_t first, float dt)
{
    const size_t count = particles.Count();
    if (first >= count)
        return;
    particles.SetUsesCollisionEvents(collisionMessages);
    const bool world = type == kWorld;
    const CollisionParameters k{1.0f - bounce,  energyLossOnCollision,
                                minKillSpeed * minKillSpeed,
                                particleRadius, 1.0f - dampen,
                                world ? kWorldContactOffset : particleRadius,
                                world};
    // With quality above 0 the budget bounds the casts (a job without budget runs beside the main thread
    // and must not cast); a cell size that forms no key (0, negative, NaN) leaves the cache out: the
    // budget's window is cast along the exact motion and the other particles do not collide this step.
    const bool budgeted = quality > 0;
    const bool useCache = budgeted && voxelSize > 0.0f && std::isfinite(voxelSize);
    IRaycast* raycast = GetIRaycast();
    const uint64_t budget = runtime.rayBudget;
    const size_t start = runtime.rayStartIndex < count ? std::max<size_t>(size_t(runtime.rayStartIndex), first) : first;

    DynamicArray<CollisionRecord> records(kMemTempAlloc);
    records.resize(count - first);
    bool any = false;
    uint64_t cast = 0;
    if (type == kPlanes)
    {
        for (size_t i = first; i < count; ++i)
            for (const Plane& plane : runtime.collisionPlanes)
                if (k.radius >= plane.distance + Dot(plane.normal, particles.position[i]))
                {
                    CollisionRecord& record = records[i - first];
                    record.normal = plane.normal;
                    record.distance = plane.distance;
                    record.colliderInstanceID = record.targetInstanceID = 0;
                    any = true;
                    break;
                }
    }
    else if (world && raycast != nullptr)
    {
        const bool local = settings.moveWithTransform;
        // The casting window: everything with quality 0, else the budget's share from start on.
        const size_t windowBegin = budgeted ? start : first;
        const size_t windowEnd = budgeted ? size_t(std::min<uint64_t>(count, uint64_t(start) + budget)) : count;
        const size_t windowCount = windowEnd > windowBegin ? windowEnd - windowBegin : 0;
        const float castLength = std::max(voxelSize, 4.0f * voxelSize);
        if (useCache && m_Cache.Size() > kMaxCachedCells)
            m_Cache.Clear();
        // A particle whose motion is not finite (script data) is not cast: the service would refuse it with
        // an error every step. The tag is the particle's index.
        DynamicArray<SegmentBatchElement> segments(kMemTempAlloc);
        segments.reserve(windowCount);
        for (size_t i = windowBegin; i < windowEnd; ++i)
        {
            Vector3f from = PreviousPosition(particles, i, dt);
            Vector3f to = particles.position[i];
            if (useCache)
            {
                const Vector3f motion = to - from;
                const float length = Magnitude(motion);
                to = length > 0.0f ? from + motion * (castLength / length) : from;
            }
            CollisionRecord& record = records[i - first];
            record.exact = !useCache;
            if (local)
            {
                from = runtime.localToWorld.MultiplyPoint3(from);
                to = runtime.localToWorld.MultiplyPoint3(to);
            }
            if (!IsFinite(from) || !IsFinite(to))
                continue;
            segments.push_back(SegmentBatchElement{int32_t(i), {from.x, from.y, from.z}, {to.x, to.y, to.z}});
        }
        cast = windowCount;
        const size_t segmentCount = segments.size();
        if (segmentCount > 0)
        {
            DynamicArray<BatchedRaycastHit> hits(kMemTempAlloc);
            hits.resize(segmentCount);
            const size_t found = std::min(
                segmentCount, raycast->BatchRaycast(segments.data(), segmentCount, hits.data(), collidesWith.m_Bits,
                                                    useCache));
            for (size_t h = 0; h < found; ++h)
            {
                const BatchedRaycastHit& hit = hits[h];
                if (hit.segmentIndex >= segmentCount)
                    continue;
                Vector3f point = hit.hit.point, normal = hit.hit.normal;
                if (local)
                {
                    point = runtime.worldToLocal.MultiplyPoint3(point);
                    normal = runtime.worldToLocal.MultiplyVector3(normal);
                }
                CollisionRecord& record = records[size_t(segments[hit.segmentIndex].tag) - first];
                record.normal = normal;
                record.distance = -Dot(point, normal);
                record.colliderInstanceID = hit.hit.colliderInstanceID;
                record.targetInstanceID = hit.hit.bodyInstanceID;
                any = true;
                if (useCache)
                {
                    const SegmentBatchElement& segment = segments[hit.segmentIndex];
                    const Vector3f from(segment.start[0], segment.start[1], segment.start[2]);
                    const Vector3f to(segment.end[0], segment.end[1], segment.end[2]);
                    m_Cache.StorePlane(from, to - from, Plane(record.normal, record.distance),
                                       record.colliderInstanceID, record.targetInstanceID, voxelSize);
                }
            }
        }
        // The others answered from the cache.
        if (useCache)
            for (size_t i = first; i < count; ++i)
            {
                if (i >= windowBegin && i < windowEnd)
                    continue;
                Vector3f from = PreviousPosition(particles, i, dt);
                Vector3f to = particles.position[i];
                if (local)
                {
                    from = runtime.localToWorld.MultiplyPoint3(from);
                    to = runtime.localToWorld.MultiplyPoint3(to);
                }
                Plane plane;
                int collider = -1, target = -1;
                if (!m_Cache.FindPlane(from, to - from, plane, collider, target, voxelSize))
                    continue;
                CollisionRecord& record = records[i - first];
                record.normal = plane.normal;
                record.distance = plane.distance;
                record.colliderInstanceID = collider;
                record.targetInstanceID = target;
                any = true;
            }
    }
    runtime.rayStartIndex = uint64_t(start) + budget;
    runtime.rayBudget = budget > cast ? budget - cast : 0;
    if (!any)
        return;
    ApplyCollisions(settings, runtime, particles, k, first, dt, records);
    if (particles.UsesCollisionEvents())
        CollisionEvents::SortByTarget(particles);
}

// Events -----------------------------------------------------------------------------------------------------

void CollisionEvents::Add(ParticleStorage& particles, const ParticleCollisionEvent& event)
{
    particles.collisionEvents[particles.currentCollisionBuffer].push_back(event);
}

void CollisionEvents::SortByTarget(ParticleStorage& particles)
{
    DynamicArray<ParticleCollisionEvent>& buffer = particles.collisionEvents[particles.currentCollisionBuffer];
    std::sort(buffer.begin(), buffer.end(), [](const ParticleCollisionEvent& a, const ParticleCollisionEvent& b) {
        return a.targetInstanceID < b.targetInstanceID;
    });
}

void CollisionEvents::SwapBuffers(ParticleStorage& particles)
{
    particles.currentCollisionBuffer = (particles.currentCollisionBuffer + 1) % 2;
    particles.collisionEvents[particles.currentCollisionBuffer].clear();
}

namespace
{
GameObject* GameObjectOfInstance(int instanceID)
{
    Object* object = Object::LookupInstanceID(instanceID);
    if (GameObject* gameObject = ObjectDynamicCast<GameObject>(object))
        return gameObject;
    const Component* component = ObjectDynamicCast<Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}
} // namespace

void CollisionEvents::Deliver(ParticleStorage& particles, ParticleSystem& system)
{
    // The handlers may destroy or stop the system, or destroy what was hit: everything is looked up
    // again after each message, and the buffer is read by index.
    const int systemID = system.GetInstanceID();
    const int buffer = (particles.currentCollisionBuffer + 1) % 2;
    int previous = 0;
    bool first = true;
    for (size_t e = 0; e < particles.collisionEvents[buffer].size(); ++e)
    {
        const int target = particles.collisionEvents[buffer][e].targetInstanceID;
        if (!first && target == previous)
            continue;
        first = false;
        previous = target;
        GameObject* other = GameObjectOfInstance(target);
        GameObject* own = GameObjectOfInstance(systemID);
        if (other == nullptr || own == nullptr)
            continue;
        const int otherID = other->GetInstanceID();
        own->SendMessage(EngineMessages::kOnParticleCollision, other, ClassID::GameObject);
        if (Object::LookupInstanceID(systemID) == nullptr)
            return;
        other = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(otherID));
        own = GameObjectOfInstance(systemID);
        if (other != nullptr && own != nullptr)
            other->SendMessage(EngineMessages::kOnParticleCollision, own, ClassID::GameObject);
        if (Object::LookupInstanceID(systemID) == nullptr)
            return;
    }
}
