#pragma once

// Small pieces the renderer components share when they draw through the device's dynamic vertex buffer:
// handing a renderer's property block to the device, the per-draw scratch array of line points and the
// line strip chunk.
// Main thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Vector3f.h"

class Camera;
struct ColorRGBA32;
class DynamicVBO;
class GfxDevice;
struct LineStripParameters;
class MinMaxBox;
struct RendererPropertyBlock;

// The block as the device receives it for the next draw: one record per descriptor (name, the shape as
// rows | columns << 8 | texture dimension << 16, count, offset) and the values as 32-bit words.
void ApplyRendererPropertyBlock(GfxDevice& device, const RendererPropertyBlock& block);

// Scratch space for the points of one line draw, 16-byte aligned: inside the object for up to
// kMaxStackPoints points (points x 12 + 15 <= 1999 bytes), otherwise from the heap under TempAlloc,
// freed with the object.
class LinePointScratch
{
public:
    static constexpr int kMaxStackPoints = 165;

    // [Limit: count >= 0]
    explicit LinePointScratch(int count);
    ~LinePointScratch();
    LinePointScratch(const LinePointScratch&) = delete;
    LinePointScratch& operator=(const LinePointScratch&) = delete;

    Vector3f* Data() { return m_Points; }
    bool IsOnHeap() const { return m_Points != m_Stack; }

private:
    alignas(16) Vector3f m_Stack[kMaxStackPoints];
    Vector3f* m_Points;
};

// Builds the camera-facing strip of `points` into a chunk of the device's dynamic vertex buffer (the given
// channels, 2 vertices a point, no indices, strip topology) and releases the chunk; the strip's box goes to
// `bounds`. The parameters' output pointers are cleared again and the colour table is used only for this
// strip. False, with nothing built, when the buffer refuses the chunk. [Limit: count >= 2]
bool BuildLineStripChunk(DynamicVBO& vbo, uint32_t channels, LineStripParameters& parameters,
                         const ColorRGBA32* colorTable, const Camera& camera, const Vector3f* points, int count,
                         MinMaxBox& bounds);
