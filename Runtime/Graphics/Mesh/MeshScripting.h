#pragma once

// The engine side of the script class "KavraEngine.Mesh": the readability gate every vertex, triangle and
// recalculation call passes first, and the few calls that are more than one mesh operation. The binding
// converts arguments and calls these (or the Mesh operations they name) directly.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"

enum class MeshScriptAccess
{
    kVertices,
    kNormals,
    kTangents,
    kUv,
    kColors,
    kTriangles,
    kGetTriangles,
    kRecalculateBounds,
    kRecalculateNormals,
};

// True for a readable mesh; otherwise logs "Not allowed to access vertices on mesh '%s'" (and its
// siblings) with the mesh's name and returns false: the call then does nothing further.
bool CheckMeshScriptAccess(const Mesh& mesh, MeshScriptAccess access);

// get_vertices, get_normals, get_uv, get_colors32, get_triangles, GetTriangles: empty when refused or
// when the channel is missing.
std::vector<Vector3f> ScriptGetVertices(const Mesh& mesh);
std::vector<Vector3f> ScriptGetNormals(const Mesh& mesh);
std::vector<Vector2f> ScriptGetUv(const Mesh& mesh);
std::vector<ColorRGBA32> ScriptGetColors32(const Mesh& mesh);
std::vector<int32_t> ScriptGetTriangles(const Mesh& mesh);
std::vector<int32_t> ScriptGetSubMeshTriangles(const Mesh& mesh, int subMesh);
// set_triangles: one sub-mesh holding the triangles.
void ScriptSetTriangles(Mesh& mesh, const int32_t* triangles, size_t count);
