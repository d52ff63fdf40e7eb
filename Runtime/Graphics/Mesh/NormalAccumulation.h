#pragma once

// Area-weighted vertex normals: every triangle adds its unnormalised face normal (the cross product of
// two edges, so larger triangles weigh more) to its three vertices; each sum is normalised at the end,
// and a zero sum stays zero (a vertex no triangle uses, or only degenerate ones).

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/VertexData.h"

// Writes vertexCount normals from triangleCount index triples. A triangle naming a vertex not below
// vertexCount adds nothing.
void AccumulateVertexNormals(ChannelView<Vector3f> positions, const uint32_t* triangles, size_t vertexCount,
                             size_t triangleCount, ChannelView<Vector3f> normals);
