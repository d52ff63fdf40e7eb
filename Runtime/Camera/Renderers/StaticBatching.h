#pragma once

// The static combine: the meshes of unmoving renderers merged into one mesh in world space, which the
// renderers then draw as one static batch (their sub-set indices name its sub-meshes). The script side
// chooses the groups and calls the vertex combine once, then the index combine with each source's
// vertex offset; both walk the sources in the order given. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector4f.h"

class Mesh;

// One source of a combine.
struct MeshCombineEntry
{
    Mesh* mesh = nullptr;  // may be null (the source then adds nothing)
    int subMeshIndex = 0;
    Matrix4x4f transform = Matrix4x4f::Identity(); // the source renderer's local-to-world matrix
    Vector4f lightmapScaleOffset = Vector4f(1.0f, 1.0f, 0.0f, 0.0f); // scale x, scale y, offset x, offset y
    int vertexOffset = 0; // where this source's vertices start in the combined mesh
};

// Every index of a combined mesh is 16-bit: at most this many vertices.
constexpr uint32_t kMaxCombinedMeshVertices = 65535;

// A mesh with vertex data in memory and a sub-mesh index that names one of its sub-meshes. Invalid
// sources contribute nothing and take no vertex range.
bool IsValidCombineEntry(const MeshCombineEntry& entry);

// out becomes the valid sources' whole meshes one after another: positions plus the union of their
// channels (UV1 also when a source's lightmap scale-offset is not (1, 1, 0, 0), then holding the
// scaled and offset lightmap UVs), missing channels filled with normal (0, 1, 0), tangent
// (1, 0, 0, 1), UV (0, 0) and white; with transform, positions, normals and tangents in world space.
// Skin weights, bind poses and bone-name hashes are concatenated with the bone indices moved past the
// earlier sources' bones. More than kMaxCombinedMeshVertices vertices logs an error and leaves out
// unchanged (false).
bool MergeMeshVertices(const std::vector<MeshCombineEntry>& instances, const char* name, Mesh& out,
                       bool transform);

// merge: one triangle sub-mesh holding every valid source's indices; else one sub-mesh per source
// (empty for an invalid one). Each source's indices are moved by its vertex offset (useVertexOffsets)
// or by the vertices of the valid sources before it, and written in reverse order under a mirroring
// transform so that its triangles keep their facing. An index past 16 bits logs an error and leaves
// out unchanged (false).
bool MergeMeshIndices(const std::vector<MeshCombineEntry>& instances, Mesh& out, bool merge,
                      bool useVertexOffsets);

// Appends the source's sub-mesh as triangle indices moved to their place; runningVertexOffset then
// grows by the source's vertex count. Returns the number of indices appended, or -1 (nothing appended)
// when one of them does not fit 16 bits. [Limit: a valid entry]
int AppendInstanceIndices(std::vector<uint32_t>& scratch, const MeshCombineEntry& entry, bool useVertexOffset,
                          uint32_t& runningVertexOffset, std::vector<uint16_t>& out);

// The script side's value records, field for field (an object reference by instance ID).
struct ScriptingMeshInstance
{
    int32_t meshInstanceID;
    Matrix4x4f transform;
    Vector4f lightmapScaleOffset;
};
static_assert(sizeof(ScriptingMeshInstance) == 84, "4 + 16 floats + 4 floats");

struct ScriptingSubMeshInstance
{
    int32_t meshInstanceID;
    int32_t vertexOffset;
    int32_t unused; // the script side's own bookkeeping
    int32_t subMeshIndex;
    Matrix4x4f transform;
};
static_assert(sizeof(ScriptingSubMeshInstance) == 80, "4 ints + 16 floats");

// The vertex call: a new run-time mesh named name holding the sources' vertices in world space (each
// source's sub-mesh 0, vertex offset 0); null, with nothing made, when the sources have more vertices
// than 16-bit indices reach. count 0 or null records give an empty mesh.
Mesh* CombineStaticBatchVertices(const ScriptingMeshInstance* records, size_t count, const char* name);
// The index call on the vertex call's mesh: one unmerged sub-mesh per record at the record's vertex
// offset; the mesh then stops being readable, keeps its indices and is uploaded. False when nothing was
// set (the mesh is left as it was).
bool CombineStaticBatchIndices(const ScriptingSubMeshInstance* records, size_t count, Mesh& combined);
