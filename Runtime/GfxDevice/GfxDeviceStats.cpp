/*
 * Keeps a frame's rendering counters, two accumulating timers and an estimate of the screen
 * buffers' memory, and works out how many primitives a draw makes. Counters grow until they are
 * cleared, and BeginFrameTiming has to come before either End method because both measure from the
 * same start time. The two copy methods take the draw counters with secondTime and the main-thread
 * counters with frameTime, so each half can come from a different record; the screen parameters
 * belong to neither.
 */
#include "Runtime/GfxDevice/GfxDeviceStats.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The initial screenBytes follows the SetScreenParams formula, 64 * 64 * 12 = 49152, with
// antiAliasing 0 counted as one sample. The skinning counters get their zeros from initialisers in
// the class.
GfxDeviceStats::GfxDeviceStats()
    : renderTargetChanges(0), vertexBufferUploads(0), vertexBufferUploadBytes(0), indexBufferUploads(0),
      indexBufferUploadBytes(0), unused(0), drawCounters{}, batches(0), batchedCalls(0), batchedTriangles(0),
      batchedVertices(0), furtherCounters{}, mainThreadCounters{}, screenWidth(64), screenHeight(64),
      frontBufferBytesPerPixel(4), backBufferBytesPerPixel(4), depthBytesPerPixel(4), antiAliasing(0),
      screenBytes(64 * 64 * (4 + 1 * (4 + 4))), reserved(0), frameStartTime(0.0), frameTime(0.0f),
      secondTime(0.0f), timing(false)
{
}

// The back-buffer size comes before the front-buffer size, the reverse of the member order. Both
// are plain ints, so the compiler will not notice a swap.
void GfxDeviceStats::SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP,
                                     int depthBPP, int samples)
{
    screenWidth = width;
    screenHeight = height;
    if (backBufferBPP >= 0)
        backBufferBytesPerPixel = backBufferBPP;
    if (frontBufferBPP >= 0)
        frontBufferBytesPerPixel = frontBufferBPP;
    if (depthBPP >= 0)
        depthBytesPerPixel = depthBPP;
    if (samples >= 0)
        antiAliasing = samples;
    // Sizes come from the shell and may be large (or, by mistake, negative): the product is made in 64
    // bits and saturated, so a huge surface reads as "at least 2 GiB" rather than wrapping.
    const int64_t sampleCount = std::max(antiAliasing, 1);
    // With 4 bytes for each buffer and 4 samples this is 4 + 4 * (4 + 4) = 36; at 1920 x 1080 that
    // makes 74,649,600 bytes.
    const int64_t perPixel = int64_t(frontBufferBytesPerPixel) +
                             sampleCount * (int64_t(backBufferBytesPerPixel) + depthBytesPerPixel);
    const int64_t pixels = int64_t(screenWidth) * int64_t(screenHeight);
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t bytes = 0;
    // Skipping zero also protects the division by absPerPixel below.
    if (pixels != 0 && perPixel != 0)
    {
        // The bytes per pixel are never negative (a negative argument keeps the old value), the sizes
        // may be: check the product against the bound before making it.
        const int64_t limit = (pixels > 0) == (perPixel > 0) ? kMax : -kMin;
        const int64_t absPixels = pixels < 0 ? -pixels : pixels;
        const int64_t absPerPixel = perPixel < 0 ? -perPixel : perPixel;
        // Dividing the limit keeps the test itself from overflowing. For 16384 x 16384 at 12
        // bytes, 268,435,456 pixels exceed 2147483647 / 12 = 178,956,970, so the result saturates.
        if (absPixels > limit / absPerPixel)
            bytes = (pixels > 0) == (perPixel > 0) ? kMax : kMin;
        else
            bytes = pixels * perPixel;
    }
    screenBytes = int32_t(std::clamp(bytes, kMin, kMax));
}

void GfxDeviceStats::ClearCounters()
{
    renderTargetChanges = 0;
    vertexBufferUploads = 0;
    vertexBufferUploadBytes = 0;
    indexBufferUploads = 0;
    indexBufferUploadBytes = 0;
    std::memset(drawCounters, 0, sizeof(drawCounters));
    batches = 0;
    batchedCalls = 0;
    batchedTriangles = 0;
    batchedVertices = 0;
    skinnedMeshes = 0;
    skinnedVertices = 0;
    std::memset(furtherCounters, 0, sizeof(furtherCounters));
    // Cleared field by field so that the unused word between them survives. frameTime also stays,
    // unlike in ClearMainThreadCounters.
    mainThreadCounters.shadowCasterDraws = 0;
    mainThreadCounters.counter = 0;
    mainThreadCounters.clearTime = 0;
}

void GfxDeviceStats::ClearMainThreadCounters()
{
    mainThreadCounters.shadowCasterDraws = 0;
    mainThreadCounters.counter = 0;
    mainThreadCounters.clearTime = 0;
    frameTime = 0.0f;
}

void GfxDeviceStats::BeginFrameTiming()
{
    timing = true;
    frameStartTime = GetTimeSinceStartup();
}

float GfxDeviceStats::EndFrameTiming()
{
    timing = false;
    // The subtraction is done in double and only the short difference is narrowed: a float near
    // 100,000 seconds moves in steps of about 0.008. The return value is the running total, so
    // spans of 0.010 and 0.005 give 0.015.
    frameTime += float(GetTimeSinceStartup() - frameStartTime);
    return frameTime;
}

float GfxDeviceStats::EndSecondTiming()
{
    timing = false;
    // Uses the start time EndFrameTiming uses, so the spans can overlap: a start at 1.0 with ends
    // at 1.2 and 1.5 adds 0.2 to frameTime and 0.5 here.
    secondTime += float(GetTimeSinceStartup() - frameStartTime);
    return secondTime;
}

// Copies member by member because the rest of the record must keep its values. A new draw counter
// has to be added here and in ClearCounters.
void GfxDeviceStats::CopyDrawGroup(const GfxDeviceStats& source)
{
    renderTargetChanges = source.renderTargetChanges;
    vertexBufferUploads = source.vertexBufferUploads;
    vertexBufferUploadBytes = source.vertexBufferUploadBytes;
    indexBufferUploads = source.indexBufferUploads;
    indexBufferUploadBytes = source.indexBufferUploadBytes;
    unused = source.unused;
    std::memcpy(drawCounters, source.drawCounters, sizeof(drawCounters));
    batches = source.batches;
    batchedCalls = source.batchedCalls;
    batchedTriangles = source.batchedTriangles;
    batchedVertices = source.batchedVertices;
    skinnedMeshes = source.skinnedMeshes;
    skinnedVertices = source.skinnedVertices;
    std::memcpy(furtherCounters, source.furtherCounters, sizeof(furtherCounters));
    secondTime = source.secondTime;
}

void GfxDeviceStats::CopyMainThreadGroup(const GfxDeviceStats& source)
{
    mainThreadCounters = source.mainThreadCounters;
    frameTime = source.frameTime;
}

// One call stands for one batch: merging 5 draws adds 1 to batches and 5 to batchedCalls.
void GfxDeviceStats::AddBatchingStats(int batchedTris, int batchedVerts, int calls)
{
    batches += 1;
    batchedCalls += calls;
    batchedTriangles += batchedTris;
    batchedVertices += batchedVerts;
}

int GetPrimitiveCount(int n, int topology)
{
    // Returning early also keeps the subtractions below from overflowing on extreme negative
    // counts.
    if (n <= 0)
        return 0;
    int count = 0;
    switch (topology)
    {
    case kPrimitiveTriangles:
        count = n / 3;
        break;
    case kPrimitiveTriangleStrip:
        count = n - 2;
        break;
    case kPrimitiveQuads:
        // A quad counts as two triangles. Dividing first drops an incomplete quad: 7 gives 1 * 2 =
        // 2, where 7 * 2 / 4 would give 3.
        count = (n / 4) * 2;
        break;
    case kPrimitiveLines:
        count = n / 2;
        break;
    case kPrimitiveLineStrip:
        count = n - 1;
        break;
    case kPrimitivePoints:
        count = n;
        break;
    default:
        break;
    }
    // Catches a strip too short for one triangle: n = 1 gives -1, returned as 0.
    return count > 0 ? count : 0;
}
