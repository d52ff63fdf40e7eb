#pragma once

// The ray-cast service (IRaycast) of the 3D module: single ray casts for the main thread and batched
// segment casts that particle jobs run on worker threads. The batch narrows its candidates once (one
// overlap query over the whole batch's bounds, at most kMaxBatchShapes shapes: a batch over more uses the
// first the scene reports) and tests each segment's bounds before any cast; each per-shape cast runs under
// the service's lock (an atomic counter and a semaphore), so one thread casts against the kit at a time.

#include <atomic>
#include <cstdint>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Threads/Semaphore.h"

class PhysXRaycast : public IRaycast
{
public:
    static constexpr uint32_t kMaxBatchShapes = 256;
    static constexpr float kBoundsGrowth = 0.00001f;
    static constexpr float kShortestSegment = 0.000001f;

    size_t BatchRaycast(const SegmentBatchElement* segments, size_t count, BatchedRaycastHit* hits,
                        uint32_t layerMask, bool staticOnly) override;
    bool Raycast(const Ray& ray, uint32_t layerMask, RaycastServiceHit& hit, float maxDistance) override;

private:
    void Lock();
    void Unlock();

    std::atomic<int32_t> m_LockCount{0};
    Semaphore m_Semaphore;
};
