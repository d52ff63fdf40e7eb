#pragma once

// One skinning job: the record the per-frame skinning prepares for a renderer on the main thread and the
// device copies and runs on the job scheduler (RunSkinJob). The record points into the mesh's data and
// into its own allocation (bone matrices followed by blend-shape weights); the device frees that
// allocation once the job has run (EndSkinning) or when it refuses the job.

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

struct BlendShapeData;
struct GPUSkinningInfo;

struct SkinMeshInfo
{
    int32_t bonesPerVertex = 0;          // 1, 2 or 4
    int32_t boneCount = 0;               // matrices at cachedPose; 0 when not skinned
    const void* influences = nullptr;    // the mesh's influences for bonesPerVertex
    const uint8_t* inVertices = nullptr; // stream 0 of the mesh's vertex data
    uint8_t* outVertices = nullptr;      // mapped device buffer or the renderer's CPU output
    int32_t inStride = 0;
    int32_t outStride = 0;
    int32_t normalOffset = 0;  // bytes inside a vertex
    int32_t tangentOffset = 0; // bytes inside a vertex
    int32_t vertexCount = 0;
    int32_t blendShapeCount = 0; // active channels: weights at blendShapeWeights
    uint8_t skinNormals = 0;
    uint8_t skinTangents = 0;
    uint8_t gpuSkinning = 0;
    void* allocatedBuffer = nullptr; // one block, alignment 64: matrices, then weights
    Matrix4x4f* cachedPose = nullptr;
    float* blendShapeWeights = nullptr;
    const BlendShapeData* blendShapes = nullptr;
    GPUSkinningInfo* gpuSkinningInfo = nullptr;
};
using SkinJob = SkinMeshInfo;

// Allocates the job's block for boneCount matrices and weightCount floats (nothing when both are 0) and
// points cachedPose and blendShapeWeights into it. False, with nothing allocated, when out of memory.
bool AllocateSkinJobBuffer(SkinJob& job, int boneCount, int weightCount);
// Frees the block; the pointers become null.
void FreeSkinJobBuffer(SkinJob& job);

// Blend shapes into dst (inStride x vertexCount bytes): the source copied, then every active channel's
// frames added. Normal and tangent deltas only where the job skins those channels and the shape has them;
// nothing is renormalised.
void ApplyBlendShapes(const SkinJob& job, uint8_t* dst);

// The deformation: a copy without bones and blend shapes; blend shapes, then skinning with the packed
// kernels where the stream is tightly packed, else the plain kernels.
void RunSkinJob(SkinJob& job);

// The device's CPU-skinning services (record copy, job body, buffer release) installed and removed.
void InstallSkinningServices();
void RemoveSkinningServices();
