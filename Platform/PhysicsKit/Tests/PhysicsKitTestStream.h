#pragma once

// The byte stream of the kit's cooking tests and a helper that cooks a triangle mesh and reads it back.

#include <cstring>
#include <vector>

#include "Platform/PhysicsKit/ByteStream.h"
#include "Platform/PhysicsKit/PhysicsKit.h"

namespace kittest
{
using namespace PhysicsKit;

using BytesStream = ByteStream;

// A mesh of `points` (x, y, z each) and 16-bit `indices`, cooked and created; null when either fails.
inline TriangleMesh* CookMesh(Sdk& sdk, const std::vector<float>& points, const std::vector<uint16_t>& indices,
                              uint32_t flags = 0)
{
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(points.size() / 3);
    desc.numTriangles = uint32_t(indices.size() / 3);
    desc.triangleStrideBytes = 6;
    desc.flags = kMesh16BitIndices | flags;
    desc.points = points.data();
    desc.triangles = indices.data();
    BytesStream cooked;
    if (!CookTriangleMesh(desc, cooked))
        return nullptr;
    return sdk.CreateTriangleMesh(cooked);
}

inline ConvexMesh* CookConvex(Sdk& sdk, const std::vector<float>& points)
{
    ConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size() / 3);
    desc.points = points.data();
    desc.flags = kConvexComputeConvex;
    BytesStream cooked;
    if (!CookConvexMesh(desc, cooked))
        return nullptr;
    return sdk.CreateConvexMesh(cooked);
}
} // namespace kittest
