/*
 * Turns a mesh source into welded positions and 16-bit triangle indices, then feeds them to the
 * kit's cooking. ExtractCollisionMesh gathers the sub-meshes through AppendSubMeshTriangles, which
 * hands strips to ConvertTriangleStrip, and CookCollisionData later writes the extracted result to
 * a stream. Extraction must come first, since cooking does no index check of its own. The
 * installed reader is the one piece of state kept between calls.
 */
#include "Runtime/Physics/CollisionMeshData.h"

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Serialize/WeldVertices.h"
#include "Runtime/Physics/MemoryStream.h"

namespace
{
// Null until a reader is installed, and the getter hands that null on to its caller.
CollisionMeshSourceReader s_Reader = nullptr;
}

void SetCollisionMeshSourceReader(CollisionMeshSourceReader reader)
{
    s_Reader = reader;
}

CollisionMeshSourceReader GetCollisionMeshSourceReader()
{
    return s_Reader;
}

void ConvertTriangleStrip(const uint16_t* strip, size_t count, std::vector<uint16_t>& out)
{
    // Starting at 2 makes a strip of fewer than three indices yield nothing, with no unsigned
    // underflow of count.
    for (size_t i = 2; i < count; ++i)
    {
        const uint16_t a = strip[i - 2], b = strip[i - 1], c = strip[i];
        if (a == b || b == c || a == c)
            continue;
        // The parity is that of the strip position, not of the triangles emitted, so a dropped
        // degenerate triangle does not upset the winding of those after it. The strip 0, 1, 2, 3
        // gives (0, 1, 2) and then (2, 1, 3).
        if ((i & 1) == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}

bool AppendSubMeshTriangles(const MeshCollisionSource& source, int subMesh, std::vector<uint16_t>& out)
{
    if (subMesh < 0 || size_t(subMesh) >= source.subMeshes.size())
    {
        LogEngineMessage("Failed getting triangles. Submesh index is out of bounds.", 0, "", __LINE__, kLogError, 0);
        return false;
    }
    const MeshCollisionSource::SubMesh& part = source.subMeshes[size_t(subMesh)];
    if (part.topology == MeshCollisionSource::kTriangles)
        out.insert(out.end(), part.indices.begin(), part.indices.end());
    else if (part.topology == MeshCollisionSource::kTriangleStrip)
        ConvertTriangleStrip(part.indices.data(), part.indices.size(), out);
    else
        return false;
    return true;
}

bool ExtractCollisionMesh(const MeshCollisionSource& source, CollisionMeshData& out, int subMesh)
{
    if (source.vertices.empty())
        return false;
    if (!source.readable)
    {
        LogEngineMessage("CollisionMeshData couldn't be created because the mesh has been marked as non-accessible",
                         0, "", __LINE__, kLogError, source.meshInstanceID);
        return false;
    }
    // Collected in a local list, so a refused sub-mesh returns before anything in out is touched.
    std::vector<uint16_t> indices;
    const int first = subMesh == kAllSubMeshes ? 0 : subMesh;
    // Sub-mesh 2 gives the range 2 to 3, a single pass. A mesh without sub-meshes gives an empty
    // range, and extraction then succeeds with no indices.
    const int last = subMesh == kAllSubMeshes ? int(source.subMeshes.size()) : subMesh + 1;
    for (int i = first; i < last; ++i)
    {
        if (AppendSubMeshTriangles(source, i, indices))
            continue;
        // The index was reported; a line or point sub-mesh is reported here.
        if (i >= 0 && size_t(i) < source.subMeshes.size())
            LogEngineMessage("Failed to extract collision data: non-triangle mesh.", 0, "", __LINE__, kLogError, 0);
        return false;
    }
    out.vertices.resize(source.vertices.size());
    for (size_t i = 0; i < source.vertices.size(); ++i)
        out.vertices[i] = source.vertices[i];
    // An index past the vertices would reach the kit's cooking: refused here.
    for (uint16_t index : indices)
        if (index >= source.vertices.size())
        {
            LogEngineMessage("Failed to extract collision data: an index is out of range.", 0, "", __LINE__,
                             kLogError, source.meshInstanceID);
            return false;
        }
    // The new elements hold no defined value until the loop below has written each of them.
    out.indices.resize_uninitialized(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        out.indices[i] = indices[i];
    WeldVertices(out.vertices, out.indices, out.remap);
    return true;
}

bool CookCollisionData(CollisionMeshData& data, bool convex, const Matrix4x4f& matrix, int transformType,
                       MemoryStream& stream)
{
    // The positions are changed in place, so cooking the same data again with a non-zero type
    // would apply the matrix twice.
    if (transformType != 0)
        for (size_t i = 0; i < data.vertices.size(); ++i)
            data.vertices[i] = matrix.MultiplyPoint3(data.vertices[i]);
    if (data.indices.size() == 3)
    {
        // Copied to locals first, because push_back may reallocate the array being read.
        const uint16_t a = data.indices[0], b = data.indices[1], c = data.indices[2];
        data.indices.push_back(a);
        data.indices.push_back(b);
        data.indices.push_back(c);
    }
    if (convex)
    {
        PhysicsKit::ConvexMeshDesc desc;
        desc.numVertices = uint32_t(data.vertices.size());
        // Three 4-byte floats per position; the descriptions point straight into data's arrays,
        // which must stay unchanged until the cook call returns.
        desc.pointStrideBytes = 12;
        desc.points = data.vertices.data();
        desc.flags = PhysicsKit::kConvexComputeConvex;
        return PhysicsKit::CookConvexMesh(desc, stream);
    }
    PhysicsKit::TriangleMeshDesc desc;
    desc.numVertices = uint32_t(data.vertices.size());
    // A doubled lone triangle has 6 indices and so counts as 2 triangles.
    desc.numTriangles = uint32_t(data.indices.size() / 3);
    desc.pointStrideBytes = 12;
    desc.triangleStrideBytes = 6;
    desc.points = data.vertices.data();
    desc.triangles = data.indices.data();
    desc.flags = PhysicsKit::kMesh16BitIndices;
    // A bit test, since the type may carry other bits: 6 flips the normals, 2 does not.
    if ((transformType & kMirroringTransformType) != 0)
        desc.flags |= PhysicsKit::kMeshFlipNormals;
    desc.materialIndexStride = 0;
    desc.materialIndices = nullptr;
    desc.heightFieldVerticalAxis = 255;
    desc.convexEdgeThreshold = 0.001f;
    return PhysicsKit::CookTriangleMesh(desc, stream);
}
