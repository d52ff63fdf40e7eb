/*
 * Answers single ray casts through RaycastClosest and casts batches of segments against a
 * shortlist of shapes. A batch makes one overlap query over its joint bounds, keeps the
 * candidates' boxes in temporary memory, and then casts each segment only at candidates whose
 * boxes it may touch. In the batch, calls into the kit's scene and shapes run between Lock and
 * Unlock, while box tests and comparisons run outside, so that several jobs can overlap there.
 * Both paths build their results with FillServiceHit.
 */
#include "Runtime/Physics/PhysicsRaycastService.h"

#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Geometry/Ray.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/PhysicsModule.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
bool IsFiniteSegment(const SegmentBatchElement& segment)
{
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(segment.start[i]) || !std::isfinite(segment.end[i]))
            return false;
    return true;
}

// A collider without an attached body reports its own instance ID as the body ID, so the two IDs
// are equal in that case.
void FillServiceHit(const Vector3f& point, const Vector3f& normal, const Collider& collider, RaycastServiceHit& out)
{
    out.point = point;
    out.normal = normal;
    out.colliderInstanceID = collider.GetInstanceID();
    const Rigidbody* body = collider.GetAttachedRigidbody();
    out.bodyInstanceID = body != nullptr ? body->GetInstanceID() : collider.GetInstanceID();
}
} // namespace

// The counter holds the owner plus the waiters, and only a thread that finds it above zero touches
// the semaphore. Example: A raises it from 0 to 1 and enters; B raises it to 2 and waits; A lowers
// it to 1 and signals; B enters, and later lowers it to 0 without a signal. A thread that already
// holds the lock must not call this again, as it would wait for itself.
void PhysXRaycast::Lock()
{
    if (m_LockCount.fetch_add(1, std::memory_order_acquire) + 1 != 1)
        m_Semaphore.WaitForSignal();
}

void PhysXRaycast::Unlock()
{
    // A count still above zero means another thread waits or is about to; exactly one signal
    // passes the lock on to one of them.
    if (m_LockCount.fetch_sub(1, std::memory_order_release) - 1 != 0)
        m_Semaphore.Signal();
}

bool PhysXRaycast::Raycast(const Ray& ray, uint32_t layerMask, RaycastServiceHit& hit, float maxDistance)
{
    RaycastHit found;
    // A hit whose shape has no collider counts as a miss, since there would be no instance ID to
    // report. Triggers are not filtered here, unlike in the batch.
    if (!RaycastClosest(ray, found, layerMask, maxDistance) || found.collider == nullptr)
        return false;
    FillServiceHit(found.point, found.normal, *found.collider, hit);
    return true;
}

// The hits array needs room for count entries, as each segment may write one. The return value is
// the number written.
size_t PhysXRaycast::BatchRaycast(const SegmentBatchElement* segments, size_t count, BatchedRaycastHit* hits,
                                  uint32_t layerMask, bool staticOnly)
{
    PhysicsKit::Scene* scene = GetPhysicsScene();
    if (scene == nullptr || segments == nullptr || count == 0 || hits == nullptr)
        return 0;

    // 1. The batch's bounds, grown. A segment with a non-finite end is reported and never cast.
    MinMaxBounds bounds = ComputeSegmentBatchBounds(segments, count);
    bool allFinite = true;
    for (size_t i = 0; i < count && allFinite; ++i)
        allFinite = IsFiniteSegment(segments[i]);
    if (!allFinite)
    {
        LogEngineMessage("Ray casts need a finite origin and direction and a distance that is not NaN.", 0, "",
                         __LINE__, kLogError, 0);
        // The joint bounds may be spoiled by the non-finite ends, so they are rebuilt from the
        // finite segments alone. Starting inside out lets the first segment set both limits.
        bounds = MinMaxBounds{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
        for (size_t i = 0; i < count; ++i)
            if (IsFiniteSegment(segments[i]))
            {
                const MinMaxBounds one = ComputeSegmentBatchBounds(&segments[i], 1);
                for (int a = 0; a < 3; ++a)
                {
                    bounds.min[a] = std::fmin(bounds.min[a], one.min[a]);
                    bounds.max[a] = std::fmax(bounds.max[a], one.max[a]);
                }
            }
        // With no finite segment the bounds are still inside out (+inf against -inf). One axis is
        // enough to tell, because a finite segment widens all three.
        if (!(bounds.min[0] <= bounds.max[0]))
            return 0;
    }
    PhysicsKit::Bounds3 query;
    // The growth gives thickness to a batch that is flat on an axis: segments lying at y = 2 query
    // from about 1.99999 to 2.00001.
    query.min = {bounds.min[0] - kBoundsGrowth, bounds.min[1] - kBoundsGrowth, bounds.min[2] - kBoundsGrowth};
    query.max = {bounds.max[0] + kBoundsGrowth, bounds.max[1] + kBoundsGrowth, bounds.max[2] + kBoundsGrowth};

    // 2. The candidate shapes and their grown world bounds.
    auto* shapes = static_cast<PhysicsKit::Shape**>(
        KAVRA_MALLOC(kMemTempAlloc, sizeof(PhysicsKit::Shape*) * kMaxBatchShapes));
    auto* boxes = static_cast<CenterExtentBox*>(KAVRA_MALLOC(kMemTempAlloc, sizeof(CenterExtentBox) * kMaxBatchShapes));
    // No return lies between the allocations and the frees at the end; a new early exit must
    // release both arrays, and the lock if it is held.
    Lock();
    const uint32_t shapeCount =
        scene->OverlapAABBShapes(query, staticOnly ? PhysicsKit::kStaticShapes : PhysicsKit::kAllShapes,
                                 kMaxBatchShapes, shapes, layerMask);
    for (uint32_t j = 0; j < shapeCount; ++j)
    {
        const PhysicsKit::Bounds3 world = shapes[j]->GetWorldBounds();
        for (int a = 0; a < 3; ++a)
        {
            const float low = (&world.min.x)[a] - kBoundsGrowth;
            const float high = (&world.max.x)[a] + kBoundsGrowth;
            boxes[j].center[a] = (low + high) * 0.5f;
            boxes[j].extents[a] = (high - low) * 0.5f;
        }
    }
    Unlock();

    size_t written = 0;
    for (size_t i = 0; i < count; ++i)
    {
        // 3. Only segments that reach a candidate and are long enough.
        const SegmentBatchElement& segment = segments[i];
        if (!IsFiniteSegment(segment) || !SegmentBoxOverlapsAny(segment, boxes, shapeCount))
            continue;
        const Vector3f start(segment.start[0], segment.start[1], segment.start[2]);
        const Vector3f delta = Vector3f(segment.end[0], segment.end[1], segment.end[2]) - start;
        const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z);
        // Keeps the division below away from zero. Written as a negated comparison, it skips a NaN
        // length as well.
        if (!(length >= kShortestSegment))
            continue;
        const Vector3f direction = delta / length;
        const PhysicsKit::Ray ray{{start.x, start.y, start.z}, {direction.x, direction.y, direction.z}};

        // 4. The nearest non-trigger hit over the candidates the segment's bounds overlap.
        float nearest = INFINITY;
        bool found = false;
        RaycastServiceHit best;
        for (uint32_t j = 0; j < shapeCount; ++j)
        {
            if (!SegmentBoxOverlapsAny(segment, &boxes[j], 1))
                continue;
            PhysicsKit::RaycastHit hit;
            // Taken for each cast and not for the whole loop, so other jobs can get in between.
            // The layer mask was already applied by the overlap query.
            Lock();
            const bool hitShape = shapes[j]->Raycast(ray, length, 0xFFFFFFFFu, hit, false);
            Unlock();
            if (!hitShape)
                continue;
            const Collider* collider = static_cast<const Collider*>(shapes[j]->GetUserData());
            // Each candidate is cast on its own, so dropping a trigger does not hide a solid shape
            // behind it.
            if (collider == nullptr || collider->GetIsTrigger())
                continue;
            const Vector3f point(hit.worldImpact.x, hit.worldImpact.y, hit.worldImpact.z);
            const Vector3f offset = point - start;
            const float distance2 = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
            // Squared distances order hits as real ones do, without a square root: an offset of
            // (3, 4, 0) compares as 25. On a tie the earlier candidate stays.
            if (distance2 < nearest)
            {
                nearest = distance2;
                found = true;
                FillServiceHit(point, Vector3f(hit.worldNormal.x, hit.worldNormal.y, hit.worldNormal.z), *collider,
                               best);
            }
        }
        // 5. One entry per segment with a hit.
        if (found)
        {
            // Entries are packed in segment order, so the index is the only link back: if segments
            // 0 and 2 of three hit, entries 0 and 1 carry the indices 0 and 2.
            hits[written].segmentIndex = uint32_t(i);
            hits[written].hit = best;
            ++written;
        }
    }
    KAVRA_FREE(kMemTempAlloc, boxes);
    KAVRA_FREE(kMemTempAlloc, shapes);
    return written;
}
