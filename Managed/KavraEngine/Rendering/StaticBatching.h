#pragma once

// The records and internal calls through which static batching builds a combined mesh:
// KavraEngine.MeshSubsetCombineUtility's value records (one per source mesh, one per source sub-mesh,
// laid out as the engine reads them in place) and KavraEngine.StaticBatchingUtility's two calls, the
// vertex combine that makes the mesh and the index combine that gives it one sub-mesh per record.

#include <cstdint>

#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Vector4.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"

namespace kavraengine
{
struct GameObject;
struct Renderer;
struct Transform;

struct MeshSubsetCombineUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(MeshSubsetCombineUtility);

    // 84 bytes: the source mesh, its matrix relative to the batch root, the renderer's lightmap scale
    // (x, y) and offset (z, w).
    struct MeshInstance
    {
        VANTOR_DECLARE_CLASS(MeshInstance);
        int32_t meshInstanceID;
        Matrix4x4 transform;
        Vector4 lightmapTilingOffset;
    };

    // 80 bytes: the source mesh, where its vertices start in the combined mesh, the source object (not
    // read by the engine), the source sub-mesh and the same matrix as the mesh record's.
    struct SubMeshInstance
    {
        VANTOR_DECLARE_CLASS(SubMeshInstance);
        int32_t meshInstanceID;
        int32_t vertexOffset;
        int32_t gameObjectInstanceID;
        int32_t subMeshIndex;
        Matrix4x4 transform;
    };
};
static_assert(sizeof(MeshSubsetCombineUtility::MeshInstance) == 84);
static_assert(sizeof(MeshSubsetCombineUtility::SubMeshInstance) == 80);

struct StaticBatchingUtility : vantor::Object
{
    VANTOR_DECLARE_CLASS(StaticBatchingUtility);

    // A new mesh named name holding the records' meshes' vertices, each moved by its record's matrix; a
    // null array gives an empty mesh.
    static Mesh* InternalCombineVertices(vantor::ManagedArray* meshes, vantor::ManagedString* meshName);
    // One sub-mesh of the combined mesh per record; the mesh then is no longer readable by scripts. A null
    // or destroyed mesh raises System.NullReferenceException.
    static void InternalCombineIndices(vantor::ManagedArray* submeshes, Mesh* combinedMesh);

    // Batches every loaded game object under root (every one without a root) into combined meshes.
    static void Combine(GameObject* staticBatchRoot);
};

struct StaticBatchCombiner : vantor::Object
{
    VANTOR_DECLARE_CLASS(StaticBatchCombiner);
    using MeshList = vantor::List<MeshSubsetCombineUtility::MeshInstance>;
    using SubMeshList = vantor::List<MeshSubsetCombineUtility::SubMeshInstance>;
    using ObjectList = vantor::List<vantor::Ref<GameObject>>;

    static constexpr int32_t kMaxVerticesInBatch = 64000;

    // The loaded game objects under root (all of them without a root; with combineOnlyStatic only those
    // marked for static batching), batched as by the array form.
    static void Combine(GameObject* staticBatchRoot, bool combineOnlyStatic);
    // Sorts gos in place by material and lightmap and batches the objects whose mesh can be read and
    // whose renderer is enabled and not yet batched.
    static void Combine(vantor::ManagedArray* gos, GameObject* staticBatchRoot);
    // One combined mesh of the records (nothing below two mesh records), assigned to every sub-mesh
    // record's object.
    static void MakeBatch(MeshList* meshes, SubMeshList* subMeshes, ObjectList* subMeshObjects,
                          Transform* staticBatchRootTransform, int32_t batchIndex);

    // Orders game objects by their renderer's shared material ID, then lightmap index, both ascending;
    // an object without a mesh filter counts as material 0, lightmap -1.
    struct BatchOrderComparer : vantor::Object
    {
        VANTOR_DECLARE_CLASS(BatchOrderComparer);
        static Renderer* GetRenderer(vantor::Object* object);
        int32_t Compare(vantor::Object* a, vantor::Object* b);
    };
};
} // namespace kavraengine
