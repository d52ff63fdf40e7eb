/*
 * Forwards the drawing components' properties to the engine: materials, shadows, lightmap data,
 * sorting and batching for renderers, bones and mesh for skinned ones, and the mesh of a filter.
 * Each call passes the component itself, and the engine holds the values. Materials and meshes
 * come in two forms, a shared one and the component's own copy, and choosing the wrong getter
 * changes what an edit affects.
 */
#include "Managed/KavraEngine/Rendering/Renderer.h"

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
void Renderer::set_staticBatchRootTransform(Transform* value)
{
    icall::Get_Renderer_set_staticBatchRootTransform()(this, value);
}

int32_t Renderer::get_staticBatchIndex()
{
    return icall::Get_Renderer_get_staticBatchIndex()(this);
}

// With one material present, index 3 first grows the list to four slots.
void Renderer::SetSubsetIndex(int32_t index, int32_t subSetIndexForMaterial)
{
    icall::Get_Renderer_SetSubsetIndex()(this, index, subSetIndexForMaterial);
}

bool Renderer::get_enabled()
{
    return icall::BoolResult(icall::Get_Renderer_get_enabled()(this));
}

void Renderer::set_enabled(bool value)
{
    icall::Get_Renderer_set_enabled()(this, value ? 1 : 0);
}

void Renderer::set_castShadows(bool value)
{
    icall::Get_Renderer_set_castShadows()(this, value ? 1 : 0);
}

void Renderer::set_receiveShadows(bool value)
{
    icall::Get_Renderer_set_receiveShadows()(this, value ? 1 : 0);
}

// Reading is not free of effects: the first call makes the copy. Edits to the result stay with
// this renderer, so use get_sharedMaterial just to look.
Material* Renderer::get_material()
{
    return static_cast<Material*>(icall::Get_Renderer_get_material()(this));
}

void Renderer::set_material(Material* value)
{
    icall::Get_Renderer_set_material()(this, value);
}

// The material may be in use by other renderers too, and an edit to it shows on all of them.
Material* Renderer::get_sharedMaterial()
{
    return static_cast<Material*>(icall::Get_Renderer_get_sharedMaterial()(this));
}

// Replacing an element changes only the returned array; hand the array to set_sharedMaterials to
// apply it.
vantor::ManagedArray* Renderer::get_sharedMaterials()
{
    return icall::Get_Renderer_get_sharedMaterials()(this);
}

void Renderer::set_sharedMaterials(vantor::ManagedArray* value)
{
    icall::Get_Renderer_set_sharedMaterials()(this, value);
}

vantor::ManagedArray* Renderer::get_materials()
{
    return icall::Get_Renderer_get_materials()(this);
}

int32_t Renderer::get_lightmapIndex()
{
    return icall::Get_Renderer_get_lightmapIndex()(this);
}

Vector4 Renderer::get_lightmapTilingOffset()
{
    // Zeroed first, so the result is defined even if the engine writes nothing. The engine fills
    // it through a pointer instead of returning the struct.
    Vector4 value{};
    INTERNAL_get_lightmapTilingOffset(value);
    return value;
}

void Renderer::INTERNAL_get_lightmapTilingOffset(Vector4& value)
{
    icall::Get_Renderer_INTERNAL_get_lightmapTilingOffset()(this, &value);
}

vantor::ManagedString* Renderer::get_sortingLayerName()
{
    return icall::Get_Renderer_get_sortingLayerName()(this);
}

void Renderer::set_sortingLayerName(vantor::ManagedString* value)
{
    icall::Get_Renderer_set_sortingLayerName()(this, value);
}

int32_t Renderer::get_sortingLayerID()
{
    return icall::Get_Renderer_get_sortingLayerID()(this);
}

int32_t Renderer::get_sortingOrder()
{
    return icall::Get_Renderer_get_sortingOrder()(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    icall::Get_Renderer_set_sortingOrder()(this, value);
}

void SkinnedMeshRenderer::set_bones(vantor::ManagedArray* value)
{
    icall::Get_SkinnedMeshRenderer_set_bones()(this, value);
}

void SkinnedMeshRenderer::set_sharedMesh(Mesh* value)
{
    icall::Get_SkinnedMeshRenderer_set_sharedMesh()(this, value);
}

// Gives this filter its own mesh on first use, which costs memory for each filter asked. Use
// get_sharedMesh to read without copying, but edits to that mesh reach its other users.
Mesh* MeshFilter::get_mesh()
{
    return static_cast<Mesh*>(icall::Get_MeshFilter_get_mesh()(this));
}

void MeshFilter::set_mesh(Mesh* value)
{
    icall::Get_MeshFilter_set_mesh()(this, value);
}

Mesh* MeshFilter::get_sharedMesh()
{
    return static_cast<Mesh*>(icall::Get_MeshFilter_get_sharedMesh()(this));
}

void MeshFilter::set_sharedMesh(Mesh* value)
{
    icall::Get_MeshFilter_set_sharedMesh()(this, value);
}

// Renderer lacks the sealed flag because MeshRenderer and SkinnedMeshRenderer derive from it.
// These four blocks register the types and their bases without listing members.
VANTOR_CLASS_BEGIN(Renderer, "KavraEngine", "Renderer", Component, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshRenderer, "KavraEngine", "MeshRenderer", Renderer, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SkinnedMeshRenderer, "KavraEngine", "SkinnedMeshRenderer", Renderer,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshFilter, "KavraEngine", "MeshFilter", Component, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_CLASS_END()
} // namespace kavraengine
