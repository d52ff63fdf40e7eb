#pragma once

// What the device did during a frame (render-target changes, buffer uploads, draws, batches), the frame
// timers, and the screen parameters the back buffer's memory is estimated from. Each device holds the
// current record (the back ends and the batching code add to it) and a saved copy. Written only by the
// thread that owns the device.

#include <cstdint>

class GfxDeviceStats
{
public:
    GfxDeviceStats();
    virtual ~GfxDeviceStats() {}

    // Width and height are stored as given; each of the four other values only when 0 or more (a
    // negative one keeps the old value). screenBytes = width * height * (front + max(samples, 1) *
    // (back + depth)), computed in 64 bits and saturated at INT32_MAX.
    virtual void SetScreenParams(int width, int height, int backBufferBPP, int frontBufferBPP, int depthBPP,
                                 int antiAliasing);

    // The counters to zero; the unused words, the timers and the screen parameters stay.
    void ClearCounters();
    // The main-thread counters (not the unused word) and frameTime to zero.
    void ClearMainThreadCounters();

    // Seconds of GetTimeSinceStartup.
    void BeginFrameTiming();
    // Adds the time since BeginFrameTiming (the start is not reset: a second call adds it again).
    float EndFrameTiming();
    float EndSecondTiming();

    // The draw group: renderTargetChanges through furtherCounters, and secondTime.
    void CopyDrawGroup(const GfxDeviceStats& source);
    // The main-thread group: mainThreadCounters and frameTime.
    void CopyMainThreadGroup(const GfxDeviceStats& source);

    // Batched triangles, vertices and calls of one batch.
    void AddBatchingStats(int batchedTris, int batchedVerts, int batchedCalls);

    enum DrawCounter
    {
        kDrawCalls = 0,
        kDrawPrimitives = 1,
        kDrawPrimitives2 = 2,
        kDrawVertices = 3,
        kDrawCounterCount = 4
    };
    // A draw the back end issued: 1 call, its primitives (twice) and vertices.
    void AddDraw(int primitives, int vertices)
    {
        drawCounters[kDrawCalls] += 1;
        drawCounters[kDrawPrimitives] += primitives;
        drawCounters[kDrawPrimitives2] += primitives;
        drawCounters[kDrawVertices] += vertices;
    }

    // One mesh skinned on the GPU this frame, with its vertices.
    void AddSkinnedMesh(int vertices)
    {
        skinnedMeshes += 1;
        skinnedVertices += vertices;
    }

    struct MainThreadCounters
    {
        int32_t shadowCasterDraws;
        uint32_t unused;
        uint64_t counter;   // not written here; handed to the shell
        uint64_t clearTime; // monotonic nanoseconds spent in camera clears
    };

    int32_t renderTargetChanges;
    int32_t vertexBufferUploads;
    int32_t vertexBufferUploadBytes;
    int32_t indexBufferUploads;
    int32_t indexBufferUploadBytes;
    uint32_t unused;
    int32_t drawCounters[kDrawCounterCount];
    int32_t batches;
    int32_t batchedCalls;
    int32_t batchedTriangles;
    int32_t batchedVertices;
    // Meshes and vertices skinned this frame (part of the draw group).
    int32_t skinnedMeshes = 0;
    int32_t skinnedVertices = 0;
    // [0] monotonic nanoseconds in timed draw calls, [1] in static and dynamic batching, [2] not written.
    uint64_t furtherCounters[3];
    MainThreadCounters mainThreadCounters;
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t frontBufferBytesPerPixel;
    int32_t backBufferBytesPerPixel;
    int32_t depthBytesPerPixel;
    int32_t antiAliasing;
    int32_t screenBytes;
    uint64_t reserved;
    double frameStartTime; // seconds
    float frameTime;       // seconds
    float secondTime;      // seconds
    bool timing;
};
