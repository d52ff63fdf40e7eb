#pragma once

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/Simd.h"

#include <cstddef>
#include <cstdint>

// Bulk float kernels on caller-owned memory: no allocation, no logging, no failure result. The caller
// guarantees counts (at least 1 where stated), strides, end pointers and bone indices; every kernel
// writes exactly the output it describes, never past the last output vertex or matrix. Results equal
// the plain formulas bit for bit (separate multiply and add, summed left to right).

void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);
// source and destination may be the same matrix.
void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);
// out = a x b; out may be a or b (every column of both is loaded before anything is stored). Inline:
// a call costs as much as the product itself.
inline void MultiplyMatrix4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    using namespace simd;
    const Float4 a0 = Load4(a.m_Data), a1 = Load4(a.m_Data + 4), a2 = Load4(a.m_Data + 8),
                 a3 = Load4(a.m_Data + 12);
    const Float4 b0 = Load4(b.m_Data), b1 = Load4(b.m_Data + 4), b2 = Load4(b.m_Data + 8),
                 b3 = Load4(b.m_Data + 12);
    Store4(out.m_Data, Combine4Lanes(a0, a1, a2, a3, b0));
    Store4(out.m_Data + 4, Combine4Lanes(a0, a1, a2, a3, b1));
    Store4(out.m_Data + 8, Combine4Lanes(a0, a1, a2, a3, b2));
    Store4(out.m_Data + 12, Combine4Lanes(a0, a1, a2, a3, b3));
}
// out = parent x local, local being SetTR(position, rotation) or, with a scale, SetTRS(position, rotation,
// *scale): bit for bit MultiplyMatrix4x4(parent, local, out), but the local matrix's elements go from the
// registers they are computed in straight into the product (written to memory and read back as vectors,
// each of its columns would wait for the stores to retire). out may be parent.
void MultiplyByLocalTRS(const Matrix4x4f& parent, const Vector3f& position, const Quaternionf& rotation,
                        const Vector3f* scale, Matrix4x4f& out);
// A matrix's four columns in registers: a loop over siblings loads their parent's once.
struct MatrixColumns
{
    simd::Float4 c0, c1, c2, c3;
};
inline MatrixColumns LoadMatrixColumns(const Matrix4x4f& m)
{
    using namespace simd;
    return MatrixColumns{Load4(m.m_Data), Load4(m.m_Data + 4), Load4(m.m_Data + 8), Load4(m.m_Data + 12)};
}
// MultiplyByLocalTRS with the parent's columns given: the same operations in the same order.
inline void MultiplyColumnsByLocalTRS(const MatrixColumns& parent, const Vector3f& position,
                                      const Quaternionf& rotation, const Vector3f* scale, Matrix4x4f& out)
{
    using namespace simd;
    // The local matrix's upper 3x3 by column, as SetTR / SetTRS compute it.
    float local[3][3];
    WriteQuaternionRotation(rotation, [&](int r, int c) -> float& { return local[c][r]; });
    if (scale != nullptr)
    {
        for (int r = 0; r < 3; ++r)
        {
            local[0][r] *= scale->x;
            local[1][r] *= scale->y;
            local[2][r] *= scale->z;
        }
    }
    // One column of the product, in MultiplyMatrix4x4's order (the bottom row's 0 and 1 included).
    auto column = [&](float x, float y, float z, float w)
    {
        return Add(Add(Add(Mul(parent.c0, Splat(x)), Mul(parent.c1, Splat(y))), Mul(parent.c2, Splat(z))),
                   Mul(parent.c3, Splat(w)));
    };
    const Float4 c0 = column(local[0][0], local[0][1], local[0][2], 0.0f);
    const Float4 c1 = column(local[1][0], local[1][1], local[1][2], 0.0f);
    const Float4 c2 = column(local[2][0], local[2][1], local[2][2], 0.0f);
    const Float4 c3 = column(position.x, position.y, position.z, 1.0f);
    Store4(out.m_Data, c0);
    Store4(out.m_Data + 4, c1);
    Store4(out.m_Data + 8, c2);
    Store4(out.m_Data + 12, c3);
}
// out[i] = a[i] x b[i], count >= 1; out may be a or b.
void MultiplyMatrixPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count);
// out[i] = m x a[i] x b[i], count >= 1; out may be a or b.
void MultiplyMatrixArrays(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                          int count);

// Vertex-stream transform: for each vertex from positionBegin (stepping by stride bytes until
// positionEnd) writes position' = M (p, 1); for channel sets 1 and 2 the normal (the 3 floats after
// the position) as the 3x3 part of M x n; then the copied bytes from copySource verbatim; for channel
// set 2 the tangent (4 floats at tangentSource) as (3x3 part x t.xyz, t.w). The output is packed:
// 12 + 12 (normal) + copied bytes + 16 (tangent) bytes per vertex.
using VertexStreamTransformKernel = void (*)(const void* positionBegin, const void* positionEnd,
                                             const void* copySource, const Matrix4x4f& matrix, void* out,
                                             int stride, const void* tangentSource);

enum
{
    kVertexStreamChannelSets = 3, // 0 position, 1 position + normal, 2 position + normal + tangent
    kVertexStreamCopySizes = 6    // copy index i copies 4 * i bytes
};

// Indexed [channel set][copy index].
extern const VertexStreamTransformKernel VertexStreamTransformKernels[kVertexStreamChannelSets]
                                                                     [kVertexStreamCopySizes];

// Output bytes above which the position-only stream (channel set 0, nothing copied) is written with
// streaming stores that bypass the caches; by default the last-level cache size the system reports,
// at most 32 MiB (virtual machines report sizes no processor has).
// The bytes written are the same either way. Returns the previous value.
size_t SetVertexStreamStreamingThreshold(size_t bytes);

// Sprite kernels: 20-byte source records (position, texture coordinate) while source < sourceEnd.
// Output records: position', colour, uv (24 bytes); position', normal -c2, colour, uv (36 bytes);
// the latter followed by tangent (c0, -1) (52 bytes).
void TransformSpriteVerticesPosition(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                     void* out, uint32_t colour);
void TransformSpriteVerticesPositionNormal(const void* source, const void* sourceEnd,
                                           const Matrix4x4f& matrix, void* out, uint32_t colour);
void TransformSpriteVerticesPositionNormalTangent(const void* source, const void* sourceEnd,
                                                  const Matrix4x4f& matrix, void* out, uint32_t colour);

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

// A vertex's four bones: the skinning kernels read it, and meshes store it.
struct BoneInfluence
{
    float weight[4] = {};
    int32_t boneIndex[4] = {};

    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 32;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kBones[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kBones[i]);
    }
};

// Skinning: each vertex is transformed by its bone matrix (one index) or by the weighted sum of its
// bones' matrices (weights not normalised). Source and output records are 12 (position), 24 (position,
// normal) or 40 (position, normal, tangent) bytes; the loop runs until source reaches sourceEnd.
void SkinVertices1Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const int32_t* influences, void* out);
void SkinVertices1PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const int32_t* influences, void* out);
void SkinVertices1PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const int32_t* influences, void* out);
void SkinVertices2Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const BoneInfluence2* influences, void* out);
void SkinVertices2PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const BoneInfluence2* influences, void* out);
void SkinVertices2PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const BoneInfluence2* influences, void* out);
void SkinVertices4Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const BoneInfluence* influences, void* out);
void SkinVertices4PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const BoneInfluence* influences, void* out);
void SkinVertices4PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const BoneInfluence* influences, void* out);
