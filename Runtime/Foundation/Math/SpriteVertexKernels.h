#pragma once

// The body of the sprite vertex kernels (TransformSpriteVertices* of VectorKernels.h), inline for loops
// that write many small sprites one after another: the dynamic batch writes a handful of vertices per
// sprite, where a call per sprite and the matrix set-up around it cost as much as the vertices.
//
// Source records are 20 bytes (position, uv); output records are position', [normal -c2,] colour, uv[,
// tangent (c0, -1)]: 24, 36 or 52 bytes for channel sets 0, 1 and 2. The position is stored as four lanes
// whose fourth the next field overwrites at once, so no byte outside the record is touched.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

namespace spritekernels
{
// Output bytes per vertex of a channel set [0, 2].
template <int ChannelSet> constexpr size_t kOutputStride = ChannelSet == 0 ? 24 : ChannelSet == 1 ? 36 : 52;

// The matrix as the kernels read it, loaded once for any number of sprites under it.
struct SpriteMatrix : MatrixColumns
{
    float normal[3];  // -c2
    float tangent[4]; // c0, -1

    explicit SpriteMatrix(const Matrix4x4f& matrix)
        : MatrixColumns(LoadMatrixColumns(matrix)),
          normal{-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]},
          tangent{matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f}
    {
    }
};

// count vertices from source into out; returns the end of what was written.
template <int ChannelSet>
inline unsigned char* TransformSpriteVertices(const unsigned char* source, size_t count, const SpriteMatrix& m,
                                              unsigned char* out, uint32_t colour)
{
    static_assert(ChannelSet >= 0 && ChannelSet <= 2);
#pragma GCC unroll 4
    for (size_t i = 0; i < count; ++i, source += 20)
    {
        float x, y, z;
        std::memcpy(&x, source, 4);
        std::memcpy(&y, source + 4, 4);
        std::memcpy(&z, source + 8, 4);
        // Lanes 0-2 are the position; lane 3 is overwritten by the normal or the colour below.
        simd::Store4(reinterpret_cast<float*>(out), simd::Combine3Plus(m.c0, m.c1, m.c2, m.c3, x, y, z));
        out += 12;
        if constexpr (ChannelSet >= 1)
        {
            std::memcpy(out, m.normal, 12);
            out += 12;
        }
        std::memcpy(out, &colour, 4);
        std::memcpy(out + 4, source + 12, 8);
        out += 12;
        if constexpr (ChannelSet == 2)
        {
            std::memcpy(out, m.tangent, 16);
            out += 16;
        }
    }
    return out;
}
} // namespace spritekernels
