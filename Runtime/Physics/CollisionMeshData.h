#pragma once

// Collision data of a mesh for the kit's cooking: positions, 16-bit triangle indices and the vertex
// remap of the welding. The mesh itself is reached through the mesh collision source, which the physics
// module installs at start-up over the engine's meshes (SetCollisionMeshSourceReader); tests may replace
// it. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Object;
class Mesh;
class MemoryStream;

// A mesh as cooking and cloth read it.
struct MeshCollisionSource
{
    enum Topology : int
    {
        kTriangles = 0,
        kTriangleStrip = 1,
        kQuads = 2,
        kLines = 3,
        kPoints = 5,
    };
    struct SubMesh
    {
        int topology = kTriangles;
        std::vector<uint16_t> indices;
    };
    int meshInstanceID = 0;
    bool readable = true; // false when the mesh's data is not kept on the CPU
    std::vector<Vector3f> vertices;
    std::vector<SubMesh> subMeshes;
    // The vertex channels cloth reads besides the positions, one entry per vertex each; empty when the
    // mesh lacks the channel (a channel of another length counts as missing).
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uv0;
    std::vector<Vector2f> uv1;
    std::vector<ColorRGBA32> colors;

    template <class Channel> bool Has(const std::vector<Channel>& channel) const
    {
        return !channel.empty() && channel.size() == vertices.size();
    }
};

struct CollisionMeshData
{
    DynamicArray<Vector3f> vertices;
    DynamicArray<uint16_t> indices;
    DynamicArray<uint16_t> remap;
};

// Fills `source` from the mesh object; false when the object is no mesh.
typedef bool (*CollisionMeshSourceReader)(Object& mesh, MeshCollisionSource& source);
void SetCollisionMeshSourceReader(CollisionMeshSourceReader reader);
CollisionMeshSourceReader GetCollisionMeshSourceReader();

// A triangle list of a strip, degenerate triangles dropped, every second triangle's winding turned.
void ConvertTriangleStrip(const uint16_t* strip, size_t count, std::vector<uint16_t>& out);

// Appends the triangle list of one sub-mesh (a strip converted). False, appending nothing, for an index
// not below the sub-mesh count ("Failed getting triangles. Submesh index is out of bounds.") and,
// silently, for a sub-mesh that is neither triangles nor a strip.
bool AppendSubMeshTriangles(const MeshCollisionSource& source, int subMesh, std::vector<uint16_t>& out);

constexpr int kAllSubMeshes = -1;

// False for a mesh without vertices (silently), an unreadable mesh ("CollisionMeshData couldn't be
// created because the mesh has been marked as non-accessible", context the mesh), a bad sub-mesh index
// (as AppendSubMeshTriangles) or a sub-mesh that is neither triangles nor a strip ("Failed to extract
// collision data: non-triangle mesh."). Equal positions are welded. `subMesh` picks one sub-mesh; by
// default all of them, in order.
bool ExtractCollisionMesh(const MeshCollisionSource& source, CollisionMeshData& out,
                          int subMesh = kAllSubMeshes);

// The engine's meshes as a collision source (the reader the module installs at start-up): positions,
// sub-meshes with their indices (none for a range outside the index buffer), readability and the cloth
// channels, all as full floats.
void FillMeshCollisionSource(const Mesh& mesh, MeshCollisionSource& source);
// False for an object that is no mesh.
bool ReadMeshCollisionSource(Object& object, MeshCollisionSource& source);
bool ExtractCollisionMesh(const Mesh& mesh, CollisionMeshData& out, int subMesh = kAllSubMeshes);

// Transform-type bit of a mirroring scale: the cooked triangles' winding is flipped.
constexpr int kMirroringTransformType = 4;

// Cooks collision data into the stream: the matrix applied when transformType is not 0, a lone triangle
// doubled, a convex hull (flag 4) or a triangle mesh (16-bit indices, flipped for a mirroring scale).
bool CookCollisionData(CollisionMeshData& data, bool convex, const Matrix4x4f& matrix, int transformType,
                       MemoryStream& stream);
