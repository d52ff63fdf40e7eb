/*
 * Gives renderers three independent helpers for drawing. One repacks a property block into the
 * device's record layout, one owns temporary storage for line points, and one has a camera-facing
 * line strip built straight into dynamic vertex buffer memory. They share no state and work on
 * what the caller passes in.
 */
#include "Runtime/Camera/RendererDrawing.h"

#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Foundation/Geometry/AABB.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LineStrip.h"
#include "Runtime/Shaders/RendererPropertyBlock.h"

void ApplyRendererPropertyBlock(GfxDevice& device, const RendererPropertyBlock& block)
{
    const DynamicArray<RendererPropertyDescriptor>& descriptors = block.GetDescriptors();
    const DynamicArray<float>& values = block.GetValues();
    std::vector<GfxPropertyRecord> records(descriptors.size());
    for (size_t i = 0; i < descriptors.size(); ++i)
    {
        const RendererPropertyDescriptor& d = descriptors[i];
        // Rows take bits 0-7 and columns bits 8-15, so a 4 x 4 matrix without a texture dimension
        // gives 4 + 1024 = 1028.
        records[i] = {d.name, int32_t(d.rows) | (int32_t(d.columns) << 8) | (int32_t(d.textureDimension) << 16),
                      d.count, d.offset};
    }
    std::vector<uint32_t> words(values.size());
    // Copies the bits without converting the values: 1.0f becomes the word 0x3F800000.
    if (!words.empty())
        std::memcpy(words.data(), values.data(), words.size() * sizeof(uint32_t));
    // The view points into the two local vectors, so its pointers end with this call.
    device.SetMaterialProperties(GfxPropertyBlockView{records.data(), records.size(), words.data(), words.size()});
}

LinePointScratch::LinePointScratch(int count) : m_Points(m_Stack)
{
    // 165 points stay in the object; 166 take 1992 bytes from the heap.
    if (count > kMaxStackPoints)
        m_Points = static_cast<Vector3f*>(KAVRA_MALLOC_ALIGNED(kMemTempAlloc, size_t(count) * sizeof(Vector3f), 16));
}

LinePointScratch::~LinePointScratch()
{
    // This comparison is the only record of heap ownership.
    if (m_Points != m_Stack)
        KAVRA_FREE(kMemTempAlloc, m_Points);
}

bool BuildLineStripChunk(DynamicVBO& vbo, uint32_t channels, LineStripParameters& parameters,
                         const ColorRGBA32* colorTable, const Camera& camera, const Vector3f* points, int count,
                         MinMaxBox& bounds)
{
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = uint32_t(count) * 2;
    // A refused chunk returns before the parameters are touched, and there is nothing to release.
    if (!vbo.GetChunk(channels, vertexCount, 0, kPrimitiveTriangleStrip, &vertices, &indices))
        return false;
    parameters.vertexOutput = static_cast<LineStripVertex*>(vertices);
    parameters.boundsOutput = &bounds;
    parameters.colorTable = colorTable;
    parameters.cameraMatrix = camera.GetWorldToCameraMatrix();
    BuildLineStrip(parameters, points, count);
    // The caller's parameters outlive the chunk, so no pointer into it may remain in them.
    parameters.vertexOutput = nullptr;
    parameters.boundsOutput = nullptr;
    parameters.colorTable = nullptr;
    vbo.ReleaseChunk(vertexCount, 0);
    return true;
}
