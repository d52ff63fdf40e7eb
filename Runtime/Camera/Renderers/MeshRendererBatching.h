#pragma once

// The batch routine of renderer type 1: a run of mesh-renderer draws that share one material pass and
// one channel binding is split into groups, each drawn as one static batch (renderers of one combined
// mesh), one dynamic batch (small meshes transformed on the CPU into one buffer) or one by one. Main
// thread only.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/BatchRenderer.h"

class Mesh;
struct SubMesh;
class VertexChannelBindings;

enum
{
    // A dynamic batch holds fewer vertices than this and at most kMaxDynamicBatchIndices indices.
    kMaxDynamicBatchVertices = 65536,
    kMaxDynamicBatchIndices = 32000,
    // A mesh joins a dynamic batch with at most this many vertices, and at most this many vertices times
    // channels.
    kMaxDynamicBatchMeshVertices = 300,
    kMaxDynamicBatchMeshChannelVertices = 900
};

// No stream compression, indices, at most 300 vertices and at most 900 vertex-times-channel units.
bool CanDynamicBatchMesh(const Mesh& mesh, uint32_t channelMask, uint32_t vertexCount);
// The sub-mesh at min(subsetIndex, count - 1) (unsigned); null for a mesh without sub-meshes.
const SubMesh* GetSubMeshClamped(const Mesh& mesh, int subsetIndex);

// The caller has applied the pass and the draw state's inverse scale.
void DrawMeshRendererRun(const BatchInstance* records, size_t count, const VertexChannelBindings& channels);
