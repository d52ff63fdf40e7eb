#pragma once

// KavraEngine.Renderer, KavraEngine.MeshRenderer, KavraEngine.SkinnedMeshRenderer and KavraEngine.MeshFilter: the components that draw,
// their materials, lightmap data, sorting layer and order and static-batch bookkeeping, and the mesh a
// game object shows. Each member is one internal call; a null or destroyed component raises
// System.NullReferenceException on the native side.

#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Objects/Component.h"

namespace kavraengine
{
struct Material;
struct Mesh;
struct Transform;

struct Renderer : Component
{
    VANTOR_DECLARE_CLASS(Renderer);

    // Only the reference is stored (static batching sets it on the renderers it batches).
    void set_staticBatchRootTransform(Transform* value);
    int32_t get_staticBatchIndex();
    // The material list grows to index + 1 first; a negative index or one of 65536 or more is logged and
    // changes nothing.
    void SetSubsetIndex(int32_t index, int32_t subSetIndexForMaterial);
    bool get_enabled();
    void set_enabled(bool value);
    void set_castShadows(bool value);
    void set_receiveShadows(bool value);
    // The renderer's own copy of its first material (made on first use).
    Material* get_material();
    // Replaces the first material only; a renderer without materials gets one slot.
    void set_material(Material* value);
    // Null without materials.
    Material* get_sharedMaterial();
    // A new array per call; slots that resolve to nothing are null.
    vantor::ManagedArray* get_sharedMaterials();
    void set_sharedMaterials(vantor::ManagedArray* value);
    // The renderer's own copies, one per slot.
    vantor::ManagedArray* get_materials();
    // -1 for none.
    int32_t get_lightmapIndex();
    Vector4 get_lightmapTilingOffset();
    void INTERNAL_get_lightmapTilingOffset(Vector4& value);
    // Empty for the default layer; an empty or unknown name puts the renderer on the default layer.
    vantor::ManagedString* get_sortingLayerName();
    void set_sortingLayerName(vantor::ManagedString* value);
    int32_t get_sortingLayerID();
    // Kept in 16 bits: a value outside -32768 .. 32767 is cut (40000 reads back as -25536).
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

// Draws the mesh of its game object's mesh filter; it has no members of its own.
struct MeshRenderer : Renderer
{
    VANTOR_DECLARE_CLASS(MeshRenderer);
};

// A renderer whose mesh is deformed by bones.
struct SkinnedMeshRenderer : Renderer
{
    VANTOR_DECLARE_CLASS(SkinnedMeshRenderer);

    // The bones' transforms (null elements name none; null: no bones); the skin is bound to them.
    void set_bones(vantor::ManagedArray* value);
    // A null or destroyed mesh leaves the renderer without one.
    void set_sharedMesh(Mesh* value);
};

struct MeshFilter : Component
{
    VANTOR_DECLARE_CLASS(MeshFilter);

    // The filter's own copy of its mesh (named after it with " Instance"), made on first use and shown
    // from then on; null without a mesh.
    Mesh* get_mesh();
    // Null or a destroyed mesh clears the filter.
    void set_mesh(Mesh* value);
    Mesh* get_sharedMesh();
    void set_sharedMesh(Mesh* value);
};
} // namespace kavraengine
