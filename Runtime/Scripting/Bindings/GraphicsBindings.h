#pragma once

// The callbacks of KavraEngine.Graphics and the settings classes (registered through GraphicsBindings.def).

#include "Runtime/Scripting/ScriptingCallFrame.h"

void Graphics_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination);
// A null material logs "Graphics.Blit: material is null" and blits nothing.
void Graphics_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination,
                                    ScriptingObjectPtr material, int32_t pass, ScriptingBool setRenderTarget);

// 0 gamma, 1 linear: the colour space the device renders in.
int32_t QualitySettings_get_activeColorSpace();

struct Vector4f;

// KavraEngine.Mesh: the channel and triangle calls that the readability rule governs log the refusal and
// change nothing (array results empty) on a mesh scripts may not read.
void Mesh_Internal_Create(ScriptingObjectPtr self);
void Mesh_Clear(ScriptingObjectPtr self, ScriptingBool keepVertexLayout);
ScriptingBool Mesh_get_canAccess(ScriptingObjectPtr self);
ScriptingArrayPtr Mesh_get_vertices(ScriptingObjectPtr self);
void Mesh_set_vertices(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_get_normals(ScriptingObjectPtr self);
void Mesh_set_normals(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_set_tangents(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_get_uv(ScriptingObjectPtr self);
void Mesh_set_uv(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_set_colors(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_get_colors32(ScriptingObjectPtr self);
void Mesh_set_colors32(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_RecalculateBounds(ScriptingObjectPtr self);
void Mesh_RecalculateNormals(ScriptingObjectPtr self);
ScriptingArrayPtr Mesh_get_triangles(ScriptingObjectPtr self);
void Mesh_set_triangles(ScriptingObjectPtr self, ScriptingArrayPtr values);
ScriptingArrayPtr Mesh_GetTriangles(ScriptingObjectPtr self, int32_t submesh);
int32_t Mesh_get_vertexCount(ScriptingObjectPtr self);
int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self);
void Mesh_set_boneWeights(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_set_bindposes(ScriptingObjectPtr self, ScriptingArrayPtr values);
void Mesh_MarkDynamic(ScriptingObjectPtr self);

// KavraEngine.MeshFilter and KavraEngine.Renderer: a null or destroyed receiver raises
// System.NullReferenceException with an empty message.
ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self);
void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self);
void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
// KavraEngine.TextMesh: a null or destroyed receiver raises System.NullReferenceException with an empty
// message; a null text is the empty text.
void TextMesh_set_text(ScriptingObjectPtr self, ScriptingStringPtr text);

// KavraEngine.SkinnedMeshRenderer: the bones by their transforms' wrapper IDs (a null element 0, a null
// array none); the mesh through the lenient conversion (a destroyed one gives none).
void SkinnedMeshRenderer_set_bones(ScriptingObjectPtr self, ScriptingArrayPtr bones);
void SkinnedMeshRenderer_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);

void Renderer_set_staticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr transform);
int32_t Renderer_get_staticBatchIndex(ScriptingObjectPtr self);
void Renderer_SetSubsetIndex(ScriptingObjectPtr self, int32_t index, int32_t subSetIndexForMaterial);
ScriptingBool Renderer_get_enabled(ScriptingObjectPtr self);
void Renderer_set_enabled(ScriptingObjectPtr self, ScriptingBool value);
void Renderer_set_castShadows(ScriptingObjectPtr self, ScriptingBool value);
void Renderer_set_receiveShadows(ScriptingObjectPtr self, ScriptingBool value);
ScriptingObjectPtr Renderer_get_material(ScriptingObjectPtr self);
void Renderer_set_material(ScriptingObjectPtr self, ScriptingObjectPtr material);
ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self);
ScriptingArrayPtr Renderer_get_sharedMaterials(ScriptingObjectPtr self);
void Renderer_set_sharedMaterials(ScriptingObjectPtr self, ScriptingArrayPtr materials);
ScriptingArrayPtr Renderer_get_materials(ScriptingObjectPtr self);
int32_t Renderer_get_lightmapIndex(ScriptingObjectPtr self);
void Renderer_INTERNAL_get_lightmapTilingOffset(ScriptingObjectPtr self, Vector4f* value);
ScriptingStringPtr Renderer_get_sortingLayerName(ScriptingObjectPtr self);
void Renderer_set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr name);
int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self);
int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self);
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t order);

// Static batching.
ScriptingObjectPtr StaticBatchingUtility_InternalCombineVertices(ScriptingArrayPtr meshes, ScriptingStringPtr name);
void StaticBatchingUtility_InternalCombineIndices(ScriptingArrayPtr submeshes, ScriptingObjectPtr combinedMesh);
