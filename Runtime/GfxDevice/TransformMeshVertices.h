#pragma once

// Writes vertices first .. first + count - 1 of a mesh's vertex data interleaved in channel order, only
// the channels of channelMask, in the default layout of that mask (GetDefaultVertexStride): positions
// transformed by the matrix, normals by its 3x3 part, tangents' xyz by its 3x3 part with w kept, colours
// and texture coordinates copied. The source channels may lie in more than one stream. A channel of the
// mask that the source lacks is written as zeros. The caller checks that the range lies in the data.

#include <cstdint>

#include "Runtime/Foundation/Math/Matrix4x4f.h"

struct VertexBufferData;

void TransformMeshVertices(uint32_t channelMask, const Matrix4x4f& matrix, const VertexBufferData& source,
                           uint32_t firstVertex, uint32_t vertexCount, uint8_t* out);
