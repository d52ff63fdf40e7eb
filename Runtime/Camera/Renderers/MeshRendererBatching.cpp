/*
 * Splits a run of draws into consecutive groups and issues each as a static batch, a dynamic batch
 * or single draws. The record at start heads a group, and the records after it join until one
 * fails a test; that one heads the next group, so the drawing order is kept. The joining loop only
 * counts vertices and indices, and a second loop resolves the records again to hand their data to
 * the device. DrawOneByOne takes what cannot be batched and sets the per-draw state itself. The
 * whole run uses the first record's property block.
 */
#include "Runtime/Camera/Renderers/MeshRendererBatching.h"

#include <bit>

#include "Runtime/Camera/RendererDrawing.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/RenderingUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/Settings/BuildSettings.h"

namespace
{
// One record as the grouping sees it: its renderer, mesh, device buffer and sub-mesh.
struct ResolvedRecord
{
    MeshRenderer* renderer = nullptr;
    Mesh* mesh = nullptr;
    VBO* buffer = nullptr;
    const SubMesh* subMesh = nullptr;
    uint32_t availableChannels = 0;

    bool Drawable() const { return mesh != nullptr && buffer != nullptr; }
    uint32_t IndexCount() const { return subMesh != nullptr ? subMesh->indexCount : 0u; }
    uint32_t VertexCount() const { return subMesh != nullptr ? subMesh->vertexCount : 0u; }
    int Topology() const { return subMesh != nullptr ? subMesh->topology : int(kPrimitiveTriangles); }
};

// GetRenderMesh may return the scaled copy, and may rebuild it here, so the buffer, sub-mesh and
// channels are taken from that mesh and not from the shared one.
ResolvedRecord Resolve(const BatchInstance& record, uint32_t sourceMask)
{
    ResolvedRecord r;
    r.renderer = static_cast<MeshRenderer*>(record.renderer);
    r.mesh = r.renderer->GetRenderMesh();
    if (r.mesh == nullptr)
        return r;
    r.buffer = r.mesh->GetDrawBuffer(sourceMask);
    r.subMesh = GetSubMeshClamped(*r.mesh, record.subMesh);
    r.availableChannels = sourceMask & r.mesh->GetUploadedChannels();
    return r;
}

// Separate strips drawn as one need linking indices, while other topologies need none. Callers
// pass 1 for a group's head and 3 for each later record, so strips of 10 and 6 indices count as 11
// + 9 = 20.
uint32_t StripExtra(int topology, uint32_t extra)
{
    return topology == kPrimitiveTriangleStrip ? extra : 0u;
}

void DrawOneByOne(const BatchInstance* records, size_t count, const VertexChannelBindings& channels,
                  RendererPropertyBlock* block, float invScale)
{
    GfxDevice& device = GetGfxDevice();
    const uint32_t sourceMask = channels.GetSourceMask();
    for (size_t i = 0; i < count; ++i)
    {
        auto* renderer = static_cast<MeshRenderer*>(records[i].renderer);
        Mesh* mesh = renderer->GetRenderMesh();
        if (mesh == nullptr)
            continue;
        VBO* buffer = mesh->GetDrawBuffer(sourceMask);
        if (buffer == nullptr)
            continue;
        if (block != nullptr)
            ApplyRendererPropertyBlock(device, *block);
        // A dynamic batch earlier in the run leaves the inverse scale at 1, so the run's own value
        // is put back before each draw.
        device.SetInverseScale(invScale);
        device.SetWorldMatrixAndType(records[i].world, records[i].transformType);
        DrawMeshRaw(*buffer, *mesh, channels, records[i].subMesh);
    }
}
} // namespace

bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount)
{
    // The channel count comes from the requested mask, including channels the mesh may lack. Three
    // channels allow the full 300 vertices (900 units), four allow 225.
    return mesh.GetStreamCompression() == 0 && mesh.CountIndices() != 0 &&
           vertexCount <= kMaxDynamicBatchMeshVertices &&
           vertexCount * uint32_t(std::popcount(channelMask)) <= kMaxDynamicBatchMeshChannelVertices;
}

const SubMesh* GetSubMeshClamped(const Mesh& mesh, int subsetIndex)
{
    const size_t count = mesh.GetSubMeshCount();
    if (count == 0)
        return nullptr;
    // The unsigned cast turns a negative index into a huge one, which clamps to the last sub-mesh.
    // With 3 sub-meshes, 1 gives 1, while 7 and -1 both give 2. A count of 0 is handled first
    // because count - 1 would wrap.
    const size_t index = uint32_t(subsetIndex) < count - 1 ? size_t(uint32_t(subsetIndex)) : count - 1;
    return &mesh.GetSubMesh(index);
}

void DrawMeshRendererRun(const BatchInstance* records, size_t count, const VertexChannelBindings& channels)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    const float invScale = device.GetBuiltinParamValues().scale.w;
    RendererPropertyBlock* block = static_cast<MeshRenderer*>(records[0].renderer)->GetPropertyBlock();
    if (block != nullptr)
        ApplyRendererPropertyBlock(device, *block);
    const BuildSettings* build = GetBuildSettingsPtr();
    const bool dynamicBatching = build != nullptr && build->enableDynamicBatching;
    const uint32_t sourceMask = channels.GetSourceMask();

    size_t start = 0;
    while (start < count)
    {
        const BatchInstance& first = records[start];
        const ResolvedRecord head = Resolve(first, sourceMask);
        if (!head.Drawable())
        {
            DrawOneByOne(records + start, 1, channels, block, invScale);
            start += 1;
            continue;
        }
        const int staticBatch = head.renderer->GetStaticBatchIndex();
        const int topology = head.Topology();
        size_t end = start + 1;

        if (staticBatch != 0)
        {
            // Only additions are tested against the capacity. A head that is too large by itself
            // still forms a group of one, which is then drawn singly.
            uint32_t indices = head.IndexCount() + StripExtra(topology, 1);
            for (; end < count; ++end)
            {
                const BatchInstance& record = records[end];
                if (record.transformType != first.transformType)
                    break;
                auto* renderer = static_cast<MeshRenderer*>(record.renderer);
                if (renderer->GetStaticBatchIndex() != staticBatch)
                    break;
                const ResolvedRecord r = Resolve(record, sourceMask);
                // One EndStaticBatching call draws the group with the head's buffer and channels,
                // so a record that differs in either cannot join.
                if (r.mesh == nullptr || r.Topology() != topology || r.buffer != head.buffer ||
                    r.availableChannels != head.availableChannels)
                    break;
                const uint32_t added = r.IndexCount() + StripExtra(topology, 3);
                if (indices + added > GfxDevice::GetStaticBatchIndexCapacity())
                    break;
                indices += added;
            }
            if (end - start >= 2 && head.mesh->CountIndices() != 0)
            {
                IndexBufferData indexData;
                head.mesh->DescribeIndices(indexData);
                device.BeginStaticBatching(channels, GfxPrimitiveType(topology));
                for (size_t i = start; i < end; ++i)
                {
                    const ResolvedRecord r = Resolve(records[i], sourceMask);
                    IndexBufferData own;
                    r.mesh->DescribeIndices(own);
                    device.StaticBatchMesh(r.subMesh->firstVertex, r.subMesh->vertexCount, own,
                                           r.subMesh->firstByte, r.subMesh->indexCount);
                }
                device.EndStaticBatching(*head.buffer, first.world, first.transformType, int(head.availableChannels));
                // One fence on the head's mesh covers the group, because equal static batch
                // indices mean the same cached mesh.
                head.mesh->SetCPUFence(device.InsertCPUFence());
            }
            else
                DrawOneByOne(records + start, end - start, channels, block, invScale);
            start = end;
            continue;
        }

        // A head that fails here is drawn alone, even if the records after it could batch with
        // each other; they get their turn when one of them becomes the head.
        if (!dynamicBatching || !CanDynamicBatchMesh(*head.mesh, sourceMask, head.VertexCount()) ||
            head.IndexCount() + StripExtra(topology, 1) >= kMaxDynamicBatchIndices ||
            topology == kPrimitiveLineStrip)
        {
            DrawOneByOne(records + start, 1, channels, block, invScale);
            start += 1;
            continue;
        }
        uint32_t vertices = head.VertexCount();
        uint32_t indices = head.IndexCount() + StripExtra(topology, 1);
        for (; end < count; ++end)
        {
            const BatchInstance& record = records[end];
            if (record.transformType != first.transformType)
                break;
            auto* renderer = static_cast<MeshRenderer*>(record.renderer);
            if (renderer->GetStaticBatchIndex() != 0)
                break;
            const ResolvedRecord r = Resolve(record, sourceMask);
            if (r.mesh == nullptr || r.Topology() != topology ||
                !CanDynamicBatchMesh(*r.mesh, sourceMask, r.VertexCount()))
                break;
            const uint32_t addedIndices = r.IndexCount() + StripExtra(topology, 3);
            // The vertex total stays below 65536, while the index total may reach exactly 32000.
            // Meshes of 300 vertices and 120 indices stop at 218: those give 65400 vertices, and
            // one more would give 65700.
            if (vertices + r.VertexCount() >= kMaxDynamicBatchVertices ||
                indices + addedIndices > kMaxDynamicBatchIndices)
                break;
            if (r.buffer == nullptr || r.availableChannels != head.availableChannels)
                break;
            vertices += r.VertexCount();
            indices += addedIndices;
        }
        if (vertices == 0 || indices == 0)
        {
            start = end;
            continue;
        }
        // No device of this system asks dynamic batches to avoid passes with tangents.
        if (end - start == 1)
        {
            // A single mesh gains nothing from being transformed on the CPU, so it is drawn from
            // its own buffer.
            DrawOneByOne(records + start, 1, channels, block, invScale);
            start = end;
            continue;
        }
        // The fence number is taken in advance so that each mesh can be marked while its data is
        // handed over; the InsertCPUFence call after EndDynamicBatching then inserts it. Another
        // fence inserted in between would break that match.
        const uint32_t fence = device.GetNextCPUFence();
        device.BeginDynamicBatching(channels, head.availableChannels, vertices, indices, GfxPrimitiveType(topology));
        int transformType = -1;
        for (size_t i = start; i < end; ++i)
        {
            const ResolvedRecord r = Resolve(records[i], sourceMask);
            if (r.mesh == nullptr)
                continue;
            transformType = records[i].transformType;
            VertexBufferData vertexData;
            IndexBufferData indexData;
            r.mesh->DescribeVertices(vertexData, head.availableChannels);
            r.mesh->DescribeIndices(indexData);
            if (indexData.indices != nullptr && r.VertexCount() != 0 && r.IndexCount() != 0)
            {
                r.mesh->SetCPUFence(fence);
                device.DynamicBatchMesh(records[i].world, vertexData, r.subMesh->firstVertex, r.subMesh->vertexCount,
                                        indexData, r.subMesh->firstByte, r.subMesh->indexCount);
            }
        }
        // A uniform scale becomes a non-uniform one: the batched normals are renormalised.
        if ((transformType & 1) != 0)
            transformType = (transformType & ~3) | 2;
        // The batch's vertices already carry their world transforms, so the inverse scale is 1
        // here. A group of type 1 ends with type 2, while types 0 and 2 pass through unchanged.
        device.SetInverseScale(1.0f);
        device.EndDynamicBatching(transformType);
        device.InsertCPUFence();
        start = end;
    }
}
