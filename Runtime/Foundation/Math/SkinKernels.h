#pragma once

// Skinning kernels over one vertex stream: positions (3 floats), optionally normals (3 floats) and
// tangents (4 floats, w copied). The plain kernels take any strides and channel offsets and are the
// reference; SimdSkinKernels run on tightly packed records of 12, 24 or 40 bytes (position, normal,
// tangent in that order) and give the plain kernels' numbers bit for bit.
//
// Bone influences, per vertex: 1 bone = one int32 bone index; 2 bones = {float weight[2], int32
// bone[2]}; 4 bones = {float weight[4], int32 bone[4]}. The blended matrix is w0 M[b0] + w1 M[b1] ...
// over all sixteen elements, summed left to right; weights are not normalised. The caller guarantees
// that every bone index lies inside the matrix array.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

enum SkinChannelSet
{
    kSkinPositions = 0,
    kSkinPositionsNormals = 1,
    kSkinPositionsNormalsTangents = 2,
    kSkinChannelSetCount = 3
};

// The bones-per-vertex counts 1, 2, 4 as table rows 0, 1, 2; -1 for any other count.
inline int SkinBonesRow(int bonesPerVertex)
{
    return bonesPerVertex == 1 ? 0 : (bonesPerVertex == 2 ? 1 : (bonesPerVertex == 4 ? 2 : -1));
}

// One strided vertex range: vertexCount vertices from in (inStride bytes apart) into out (outStride
// bytes apart); normals and tangents at the given byte offsets inside a vertex.
struct SkinStream
{
    const uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    int inStride = 0;
    int outStride = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    int vertexCount = 0;
};

// The plain kernel: positions always, normals and tangents when asked (each on its own, so a stream with
// tangents but no normals is served too). Bytes of a vertex outside those channels are not written.
// [Limit: bonesPerVertex 1, 2 or 4; anything else writes nothing]
void SkinVerticesPlain(int bonesPerVertex, bool normals, bool tangents, const Matrix4x4f* bones,
                       const void* influences, const SkinStream& stream);

// Packed kernel: source records from source until sourceEnd, influences one per vertex, output packed
// the same way.
using SimdSkinKernel = void (*)(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                const void* influences, void* out);

// Indexed [SkinBonesRow(bones per vertex)][channel set]. Each entry runs the current SkinKernelForm.
extern const SimdSkinKernel SimdSkinKernels[3][kSkinChannelSetCount];

// The instruction forms behind SimdSkinKernels, all with the same results: the plain kernel on the packed
// records, the 4-lane vector kernels (SSE where the build has it), and the 8-lane kernels on processors
// with AVX2. Chosen once, on the first call: AVX2 where the processor has it, else the 4-lane form.
enum SkinKernelForm
{
    kSkinKernelScalar = 0,
    kSkinKernelSse = 1,
    kSkinKernelAvx2 = 2,
    kSkinKernelFormCount = 3
};

// True when this build and processor can run the form (scalar and SSE always can).
bool SkinKernelFormAvailable(SkinKernelForm form);
SkinKernelForm GetSkinKernelForm();
// Test and benchmark hook: SimdSkinKernels run the form from now on (on every thread). False, with
// nothing changed, when the form is not available.
bool SetSkinKernelForm(SkinKernelForm form);

// Bytes of one packed record of the channel set: 12, 24 or 40.
inline int SkinPackedStride(SkinChannelSet channels)
{
    return channels == kSkinPositions ? 12 : (channels == kSkinPositionsNormals ? 24 : 40);
}
