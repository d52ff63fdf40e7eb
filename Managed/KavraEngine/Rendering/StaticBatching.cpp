/*
 * Merges the meshes of many game objects into shared combined meshes and points their renderers at
 * them. The root form of Combine collects the loaded objects and hands them to the array form,
 * which sorts them, gathers mesh and sub-mesh records, and calls MakeBatch whenever the vertex
 * limit would be passed and once more at the end. MakeBatch lets the engine build the mesh,
 * vertices first and indices second, then reassigns each recorded object. The three lists of
 * records and objects belong to one batch at a time, and the sub-mesh records and their objects
 * must stay in step, since they are matched by position.
 */
#include "Managed/KavraEngine/Rendering/StaticBatching.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
Mesh* StaticBatchingUtility::InternalCombineVertices(vantor::ManagedArray* meshes,
                                                     vantor::ManagedString* meshName)
{
    return static_cast<Mesh*>(icall::Get_StaticBatchingUtility_InternalCombineVertices()(meshes, meshName));
}

void StaticBatchingUtility::InternalCombineIndices(vantor::ManagedArray* submeshes, Mesh* combinedMesh)
{
    icall::Get_StaticBatchingUtility_InternalCombineIndices()(submeshes, combinedMesh);
}

void StaticBatchingUtility::Combine(GameObject* staticBatchRoot)
{
    // False switches off the get_isStaticBatchable filter, so objects not marked for static
    // batching are combined too.
    StaticBatchCombiner::Combine(staticBatchRoot, false);
}

namespace
{
using vantor::Ref;

// The texts of the too-many-materials warning and of the combined meshes' names.
constexpr const char* kMaterialsWarningStart = "Static batching: a renderer has more materials (";
// The warning is assembled from these pieces with the two counts between them, as in "a renderer
// has more materials (3) than its mesh has sub-meshes (2)".
constexpr const char* kMaterialsWarningMiddle = ") than its mesh has sub-meshes (";
constexpr const char* kClosingText = ")";
constexpr const char* kBatchNameStart = "Combined Mesh";
constexpr const char* kBatchNameRoot = " (root: ";
constexpr const char* kBatchNameNoRoot = "scene";
constexpr const char* kBatchNameSeparator = " ";

bool IsNull(Object* object)
{
    // Asks the engine's own object equality instead of comparing pointers, so that one function
    // decides what counts as null throughout the batching.
    return Object::Equal(object, nullptr);
}

// The list's elements as a new array of exactly its count.
template <class T> vantor::ArrayOf<T>* ToArray(vantor::List<T>* list)
{
    // A list's backing array can be longer than its count. Copying only the counted elements keeps
    // unused slots from reaching the engine as extra records, or the sort as extra objects.
    vantor::ArrayOf<T>* array = vantor::ArrayOf<T>::New(list->Count());
    for (int32_t i = 0; i < list->Count(); ++i)
        array->Elements()[i] = list->_items->Elements()[i];
    return array;
}

MeshFilter* FilterOf(GameObject* object)
{
    return Ref<GameObject>(object)->GetComponent<MeshFilter>();
}

Renderer* RendererOf(Component* component)
{
    return vantor::Cast<Renderer>(Ref<Component>(component)->get_renderer());
}

// The renderer's order keys: its shared material's instance ID (0 without one) and its lightmap index.
void OrderKeys(Renderer* renderer, int32_t& materialID, int32_t& lightmapIndex)
{
    // Both outputs are set before the early return, so an object without a renderer sorts as (0,
    // -1). A renderer without a material still reports its own lightmap index.
    materialID = 0;
    lightmapIndex = -1;
    if (IsNull(renderer))
        return;
    Ref<Material> material(renderer->get_sharedMaterial());
    if (!IsNull(material.ptr))
        materialID = material->GetInstanceID();
    lightmapIndex = renderer->get_lightmapIndex();
}
} // namespace

// Filters the loaded game objects by root and, if asked, by the static mark, then passes the
// survivors to the array form as a new array, which that form may sort freely.
void StaticBatchCombiner::Combine(GameObject* staticBatchRoot, bool combineOnlyStatic)
{
    Ref<GameObject> root(staticBatchRoot);
    Ref<vantor::ArrayOf<Ref<GameObject>>> everything(
        CastArray<GameObject>(kavraengine::Object::FindObjectsOfType(TypeOf<GameObject>())));
    // Decided once and reused in the loop. The root's transform is fetched only when there is a
    // root, and the test below skips IsChildOf otherwise, so the null transform is not used.
    const bool noRoot = IsNull(root.ptr);
    Ref<Transform> rootTransform(noRoot ? nullptr : root->get_transform());
    Ref<ObjectList> taken(ObjectList::New());
    for (int32_t i = 0; i < everything->Count(); ++i)
    {
        Ref<GameObject> object((*everything)[i]);
        if (!noRoot && !Ref<Transform>(object->get_transform())->IsChildOf(rootTransform.ptr))
            continue;
        if (combineOnlyStatic && !object->get_isStaticBatchable())
            continue;
        taken->Add(object);
    }
    Combine(ToArray(taken.ptr), root.ptr);
}

// Walks the sorted objects once, adding one mesh record per usable object and one sub-mesh record
// per sub-mesh it draws. Objects that fail a check are passed over and keep their mesh and
// renderer settings.
void StaticBatchCombiner::Combine(vantor::ManagedArray* gos, GameObject* staticBatchRoot)
{
    Ref<vantor::ArrayOf<Ref<GameObject>>> objects(CastArray<GameObject>(gos));
    Ref<GameObject> root(staticBatchRoot);
    // Without a root the identity stays, so the combined vertices are in world space; with one
    // they are in the root's local space.
    Matrix4x4 rootMatrix = Matrix4x4::Identity();
    Ref<Transform> rootTransform;
    if (!IsNull(root.ptr))
    {
        rootTransform = root->get_transform();
        rootMatrix = rootTransform->get_worldToLocalMatrix();
    }

    // Sorting puts objects with the same material and lightmap next to each other, so they fall
    // into the same batch or into neighbouring ones.
    Ref<BatchOrderComparer> comparer(vantor::New<BatchOrderComparer>());
    // Interfaces are records of their own: the comparer object is passed as its IComparer.
    vantor::ArraySort(objects.ptr, reinterpret_cast<vantor::IComparer*>(comparer.ptr));

    Ref<MeshList> meshes(MeshList::New());
    Ref<SubMeshList> subMeshes(SubMeshList::New());
    Ref<ObjectList> subMeshObjects(ObjectList::New());
    // The running total serves both as the check against the limit and as the vertex offset of the
    // next mesh, so it must count exactly the meshes in the current list.
    int32_t batchVertexCount = 0;
    int32_t batchIndex = 0;
    for (int32_t i = 0; i < objects->Count(); ++i)
    {
        Ref<GameObject> object((*objects)[i]);
        // The checks run in this order because each one uses the object found by the one before.
        if (IsNull(object.ptr))
            continue;
        Ref<MeshFilter> filter(FilterOf(object.ptr));
        if (IsNull(filter.ptr))
            continue;
        Ref<Mesh> mesh(filter->get_sharedMesh());
        if (IsNull(mesh.ptr) || !mesh->get_canAccess())
            continue;
        Ref<Renderer> renderer(RendererOf(filter.ptr));
        if (IsNull(renderer.ptr) || !renderer->get_enabled() || renderer->get_staticBatchIndex() != 0)
            continue;

        const int32_t vertexCount = mesh->get_vertexCount();
        // Summed in 64 bits so that the addition can't overflow. Exactly 64000 vertices still fit:
        // 63000 + 1000 stays in the batch, 63000 + 1001 starts a new one. A mesh above the limit
        // by itself ends up alone in its batch, and MakeBatch then leaves it unbatched.
        if (static_cast<int64_t>(batchVertexCount) + vertexCount > kMaxVerticesInBatch)
        {
            // The full batch is built before the current mesh is recorded, so this mesh opens the
            // next batch at offset 0. The lists can be cleared afterwards because MakeBatch works
            // on array copies and keeps none of them.
            MakeBatch(meshes.ptr, subMeshes.ptr, subMeshObjects.ptr, rootTransform.ptr, batchIndex);
            MeshList::Clear(meshes.ptr, nullptr);
            SubMeshList::Clear(subMeshes.ptr, nullptr);
            ObjectList::Clear(subMeshObjects.ptr, nullptr);
            // Advances even when MakeBatch made nothing, so the numbers in the mesh names can have
            // gaps.
            ++batchIndex;
            batchVertexCount = 0;
        }

        MeshSubsetCombineUtility::MeshInstance meshRecord{};
        meshRecord.meshInstanceID = mesh->GetInstanceID();
        // The right-hand matrix applies first: mesh space to world, then world to root. Swapping
        // the two would misplace every object under a moved root.
        meshRecord.transform = Matrix4x4::Multiply(
            rootMatrix, Ref<Transform>(object->get_transform())->get_localToWorldMatrix());
        meshRecord.lightmapTilingOffset = renderer->get_lightmapTilingOffset();
        meshes->Add(meshRecord);

        Ref<vantor::ManagedArray> materials(renderer->get_sharedMaterials());
        const int32_t materialCount = static_cast<int32_t>(vantor::ArrayGetLength(materials.ptr));
        const int32_t subMeshCount = mesh->get_subMeshCount();
        if (materialCount > subMeshCount)
        {
            Ref<vantor::StringBuilder> warning(vantor::StringBuilder::New());
            warning->AppendUtf8(kMaterialsWarningStart);
            warning->AppendInt32(materialCount);
            warning->AppendUtf8(kMaterialsWarningMiddle);
            warning->AppendInt32(subMeshCount);
            warning->AppendUtf8(kClosingText);
            Debug::LogWarning(warning->ToManagedString());
            // Keeps the first subMeshCount materials in their order and drops the rest, so each
            // remaining material still has a sub-mesh of the same index.
            auto* kept = vantor::ArrayOf<Ref<Material>>::New(subMeshCount);
            for (int32_t m = 0; m < subMeshCount; ++m)
                kept->Elements()[m] = static_cast<Material*>(vantor::ArrayGetReference(materials.ptr, m));
            renderer->set_sharedMaterials(kept);
        }

        // The smaller count is needed in both directions. With 3 materials and 2 sub-meshes two
        // records are made; with 1 material and 3 sub-meshes only sub-mesh 0 is recorded.
        // materialCount still holds the count from before the trimming above.
        const int32_t recordCount = materialCount < subMeshCount ? materialCount : subMeshCount;
        for (int32_t m = 0; m < recordCount; ++m)
        {
            MeshSubsetCombineUtility::SubMeshInstance subMeshRecord{};
            subMeshRecord.meshInstanceID = meshRecord.meshInstanceID;
            subMeshRecord.vertexOffset = batchVertexCount;
            subMeshRecord.gameObjectInstanceID = object->GetInstanceID();
            subMeshRecord.subMeshIndex = m;
            subMeshRecord.transform = meshRecord.transform;
            subMeshes->Add(subMeshRecord);
            // Added once per sub-mesh record, repeating the object if need be, so that index s
            // means the same entry in both lists.
            subMeshObjects->Add(object);
        }
        // Raised only after the records are written, since they need the start of this mesh. For
        // meshes of 100 and 50 vertices the offsets are 0 and 100, and the total becomes 150.
        batchVertexCount += vertexCount;
    }
    // Builds whatever is left since the last split; with fewer than two meshes it does nothing.
    MakeBatch(meshes.ptr, subMeshes.ptr, subMeshObjects.ptr, rootTransform.ptr, batchIndex);
}

void StaticBatchCombiner::MakeBatch(MeshList* meshes, SubMeshList* subMeshes, ObjectList* subMeshObjects,
                                    Transform* staticBatchRootTransform, int32_t batchIndex)
{
    // Returns before any object is touched, so a lone mesh stays assigned to its own filter.
    if (meshes->Count() < 2)
        return;
    Ref<Transform> rootTransform(staticBatchRootTransform);
    Ref<vantor::ManagedArray> meshRecords(ToArray(meshes));
    Ref<vantor::ManagedArray> subMeshRecords(ToArray(subMeshes));

    Ref<vantor::StringBuilder> name(vantor::StringBuilder::New());
    name->AppendUtf8(kBatchNameStart);
    name->AppendUtf8(kBatchNameRoot);
    if (IsNull(rootTransform.ptr))
        name->AppendUtf8(kBatchNameNoRoot);
    else
        name->Append(rootTransform->get_name());
    name->AppendUtf8(kClosingText);
    // The first batch has no number and later ones count from 2: without a root, index 0 gives
    // "Combined Mesh (root: scene)" and index 1 gives "Combined Mesh (root: scene) 2".
    if (batchIndex > 0)
    {
        name->AppendUtf8(kBatchNameSeparator);
        name->AppendInt32(batchIndex + 1);
    }

    // This call creates the mesh that the index combine then fills, so the two can't change
    // places.
    Ref<Mesh> combined(
        StaticBatchingUtility::InternalCombineVertices(meshRecords.ptr, name->ToManagedString()));
    StaticBatchingUtility::InternalCombineIndices(subMeshRecords.ptr, combined.ptr);
    for (int32_t s = 0; s < subMeshes->Count(); ++s)
    {
        Ref<GameObject> object(subMeshObjects->At(s));
        Ref<MeshFilter> filter(vantor::Cast<MeshFilter>(object->GetComponent(TypeOf<MeshFilter>())));
        filter->set_sharedMesh(combined.ptr);
        Ref<Renderer> renderer(RendererOf(filter.ptr));
        // Record s became sub-mesh s of the combined mesh, so the renderer's own sub-mesh index is
        // mapped to s. An object with two sub-meshes comes by twice and gets the same mesh both
        // times, but a different pair here.
        renderer->SetSubsetIndex(subMeshes->At(s).subMeshIndex, s);
        renderer->set_staticBatchRootTransform(rootTransform.ptr);
        // Ends enabled, as it began: Combine records only objects whose renderer is enabled.
        renderer->set_enabled(false);
        renderer->set_enabled(true);
    }
}

// Gives null for anything that isn't a game object or has no mesh filter; OrderKeys turns that
// null into the default keys, so Compare needs no checks of its own.
Renderer* StaticBatchCombiner::BatchOrderComparer::GetRenderer(vantor::Object* object)
{
    auto* gameObject = vantor::As<GameObject>(object);
    if (gameObject == nullptr)
        return nullptr;
    Ref<MeshFilter> filter(FilterOf(gameObject));
    if (IsNull(filter.ptr))
        return nullptr;
    return RendererOf(filter.ptr);
}

int32_t StaticBatchCombiner::BatchOrderComparer::Compare(vantor::Object* a, vantor::Object* b)
{
    if (a == b)
        return 0;
    int32_t materialA = 0;
    int32_t lightmapA = -1;
    int32_t materialB = 0;
    int32_t lightmapB = -1;
    OrderKeys(GetRenderer(a), materialA, lightmapA);
    OrderKeys(GetRenderer(b), materialB, lightmapB);
    // Compared instead of subtracted, because the difference of two instance IDs could overflow.
    // The lightmap decides only between equal materials: (12, 0) comes before (12, 3), and both
    // before (15, -1).
    if (materialA != materialB)
        return materialA < materialB ? -1 : 1;
    if (lightmapA != lightmapB)
        return lightmapA < lightmapB ? -1 : 1;
    return 0;
}

namespace
{
// These adapters give the methods the signature the class tables below expect, with the Method
// pointer last. The static ones also take an unused first argument where an instance method has
// its object.
int32_t BatchOrderComparer_Compare(StaticBatchCombiner::BatchOrderComparer* self, vantor::Object* a,
                                   vantor::Object* b, const vantor::Method*)
{
    return Ref<StaticBatchCombiner::BatchOrderComparer>(self)->Compare(a, b);
}
void StaticBatchingUtility_Combine(void*, GameObject* staticBatchRoot, const vantor::Method*)
{
    StaticBatchingUtility::Combine(staticBatchRoot);
}
void StaticBatchCombiner_CombineUnder(void*, GameObject* staticBatchRoot, bool combineOnlyStatic,
                                      const vantor::Method*)
{
    StaticBatchCombiner::Combine(staticBatchRoot, combineOnlyStatic);
}
void StaticBatchCombiner_CombineArray(void*, vantor::ManagedArray* gos, GameObject* staticBatchRoot,
                                      const vantor::Method*)
{
    StaticBatchCombiner::Combine(gos, staticBatchRoot);
}
} // namespace

// The record fields are listed in the order the structs declare them. StaticBatchCombiner
// registers two methods named Combine, which differ only in their parameters.
VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility, "KavraEngine", "MeshSubsetCombineUtility", vantor::Object,
                   vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility::MeshInstance, "KavraEngine",
                   "MeshSubsetCombineUtility/MeshInstance", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(meshInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(transform, vantor::kFieldPublic)
VANTOR_FIELD(lightmapTilingOffset, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MeshSubsetCombineUtility::SubMeshInstance, "KavraEngine",
                   "MeshSubsetCombineUtility/SubMeshInstance", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(meshInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(vertexOffset, vantor::kFieldPublic)
VANTOR_FIELD(gameObjectInstanceID, vantor::kFieldPublic)
VANTOR_FIELD(subMeshIndex, vantor::kFieldPublic)
VANTOR_FIELD(transform, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StaticBatchingUtility, "KavraEngine", "StaticBatchingUtility", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Combine", &StaticBatchingUtility_Combine)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StaticBatchCombiner, "KavraEngine", "StaticBatchCombiner", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_STATIC_METHOD("Combine", &StaticBatchCombiner_CombineUnder)
VANTOR_STATIC_METHOD("Combine", &StaticBatchCombiner_CombineArray)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(StaticBatchCombiner::BatchOrderComparer, "KavraEngine",
                   "StaticBatchCombiner/BatchOrderComparer", vantor::Object, vantor::kTypeSealed)
VANTOR_INTERFACE(vantor::IComparer)
VANTOR_VIRTUAL_METHOD("Compare", &BatchOrderComparer_Compare)
VANTOR_CLASS_END()
} // namespace kavraengine
