#pragma once

// Render textures lent for a few frames at a time (cameras, image filters, shadow maps, grab passes,
// scripts). A request is answered from the free textures (the one released first among those that
// match) or by a new texture named "TempBuffer %d"; released textures wait on the free list until a
// matching request takes them or aging destroys them. Textures are referred to by instance ID only: one
// destroyed elsewhere simply never matches again. The free list and the handed-out set take their nodes
// from fixed-size block pools (label PoolAlloc), so a frame that gets and releases the same buffers does
// not reach the general heap.
//
// The engine's start-up creates the one pool; the player loop ages it once per frame with 15, level
// loading with 0; shutdown releases every texture and frees it. Main thread only.

#include <cstdint>
#include <functional>
#include <list>
#include <set>

#include "Runtime/Foundation/Utilities/PoolNodeAllocator.h"

class RenderTexture;

// Request flags of GetTempBuffer.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,
    // The contents of a reused texture are discarded when handed out, and new surfaces are marked as
    // needing no restore.
    kTempBufferNoRestore = 2,
    // A request kind that is part of the match key, kept in the texture's pool flag (its depth surface is
    // marked for the device).
    kTempBufferPoolFlag = 4,
};

// How the colour surface reads and writes: sRGB conversion by the active colour space, never, or always
// (both sRGB cases only when the colour format is not the device's default HDR format).
enum RenderTextureReadWrite
{
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

class TemporaryRenderTexturePool
{
public:
    TemporaryRenderTexturePool();
    // Releases every texture (ReleaseAll).
    ~TemporaryRenderTexturePool();
    TemporaryRenderTexturePool(const TemporaryRenderTexturePool&) = delete;
    TemporaryRenderTexturePool& operator=(const TemporaryRenderTexturePool&) = delete;

    // A render texture of that size and kind, or null (no message) for a cube that is not square or not a
    // power of two, an anti-aliasing other than 1, 2, 4 or 8, or a size below 1 without a current camera.
    // A size below 1 takes the current camera's pixel size: -n divides it by n, 0 takes it whole (cubes:
    // null). colorFormat: a render-texture format, the default (7) and default HDR (9) resolved by the
    // device. flags: TempBufferFlags. readWrite: RenderTextureReadWrite. The surfaces are made on first use.
    RenderTexture* GetTempBuffer(int width, int height, int depthFormat, int colorFormat, uint32_t flags,
                                 int readWrite, int antiAliasing);
    // Back to the free list, keeping surfaces and contents. Null: nothing. A texture the pool did not hand
    // out (or already took back) logs "Attempting to release RenderTexture that were not gotten as a temp
    // buffer" and changes nothing.
    void ReleaseTempBuffer(RenderTexture* texture);
    // One aging step: free textures released more than maxAge steps ago (or stamped in the future after
    // the counter wrapped) are destroyed.
    void AgeTempBuffers(int maxAge);
    // Destroys every handed-out and free texture and empties both containers.
    void ReleaseAll();

    // How many textures the pool has created (the number of the last "TempBuffer %d").
    int GetCreatedCount() const { return m_CreatedCount; }
    size_t GetFreeCount() const { return m_Free.size(); }
    size_t GetHandedOutCount() const { return m_HandedOut.size(); }

private:
    struct FreeEntry
    {
        int stamp;
        int instanceID;
    };
    using FreeList = std::list<FreeEntry, PoolNodeAllocator<FreeEntry>>;
    using HandedOutSet = std::set<int, std::less<int>, PoolNodeAllocator<int>>;

    FreeList m_Free;
    HandedOutSet m_HandedOut;
    int m_CreatedCount = 0;
    int m_Stamp = 0;
};

// The engine's pool: null before CreateTemporaryRenderTexturePool and after its release.
TemporaryRenderTexturePool* GetTemporaryRenderTexturePool();
// A second creation keeps the existing pool.
void CreateTemporaryRenderTexturePool();
// Releases every texture of the pool and frees it.
void ReleaseTemporaryRenderTexturePool();
