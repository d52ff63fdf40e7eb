/*
 * Merges the meshes of several child objects into one skinned mesh at start, and separately turns
 * an object at a steady rate. The merge makes two passes over the same filters: the first adds up
 * the array sizes, the second copies the data and ties each part's vertices to that part's
 * transform as a bone. Parts can thus still move on their own after the merge, although a single
 * renderer draws them. Spinner shares no state with the combiner.
 */
#include "Game/Race/Track/MeshCombiner.h"

#include <algorithm>

#include "Game/Race/Cameras/CameraThunks.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Math/Matrix4x4.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Mesh.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector2;
using ke::Vector3;
using vantor::ArrayOf;
using vantor::Method;
using vantor::Ref;

namespace
{
// Appends the whole source array at `offset` of the destination; the new offset.
template <class E> int32_t AppendAll(ArrayOf<E>* destination, vantor::ManagedArray* source, int32_t offset)
{
    // The cast is unchecked, so E has to be the real element type of the source array.
    Ref<ArrayOf<E>> from(static_cast<ArrayOf<E>*>(source));
    const int32_t count = from->Count();
    // Compares with the room left, before anything is copied: with 10 slots, offset 6 and 5
    // elements, 5 > 4 raises.
    if (count > destination->Count() - offset)
        vantor::RaiseIndexOutOfRange();
    std::copy(from->Elements(), from->Elements() + count, destination->Elements() + offset);
    return offset + count;
}

int32_t CountOf(vantor::ManagedArray* array)
{
    return static_cast<int32_t>(Ref<vantor::ManagedArray>(array)->Length());
}
} // namespace

void SkinnedMeshCombiner::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // An empty array instead of null lets Start read the count and take 0 as "collect the filters
    // yourself".
    meshFilters = FilterArray::New(0);
}

void SkinnedMeshCombiner::Start()
{
    // 1.
    if (Ref<FilterArray>(meshFilters)->Count() == 0)
        meshFilters = GetComponentsInSelfOrChildren<ke::MeshFilter>();
    Ref<FilterArray> filters = meshFilters;
    const int32_t parts = filters->Count();
    // 2.
    int32_t vertexCount = 0, normalCount = 0, indexCount = 0, uvCount = 0;
    for (int32_t j = 0; j < parts; ++j)
    {
        Ref<ke::MeshFilter> filter = (*filters)[j];
        Ref<ke::Mesh> mesh = filter->get_sharedMesh();
        vertexCount += CountOf(mesh->get_vertices());
        normalCount += CountOf(mesh->get_normals());
        indexCount += CountOf(mesh->get_triangles());
        uvCount += CountOf(mesh->get_uv());
        // One material serves the whole merged mesh: the one set beforehand, else that of the
        // first part.
        if (!material)
            material = Ref<ke::Renderer>(vantor::As<ke::Renderer>(filter->get_renderer()))->get_material();
    }
    // 3.
    Ref<ArrayOf<Vector3>> vertices = ArrayOf<Vector3>::New(vertexCount);
    Ref<ArrayOf<Vector3>> normals = ArrayOf<Vector3>::New(normalCount);
    Ref<ArrayOf<ke::BoneWeight>> weights = ArrayOf<ke::BoneWeight>::New(vertexCount);
    Ref<ArrayOf<int32_t>> triangles = ArrayOf<int32_t>::New(indexCount);
    Ref<ArrayOf<Vector2>> uvs = ArrayOf<Vector2>::New(uvCount);
    Ref<ArrayOf<Ref<ke::Transform>>> bones = ArrayOf<Ref<ke::Transform>>::New(parts);
    // Vertices are copied in their part's local space, so with identity bind poses the bone's
    // transform alone puts them in place.
    Ref<ArrayOf<ke::Matrix4x4>> bindPoses = ArrayOf<ke::Matrix4x4>::New(parts);
    // 4.
    int32_t vertexOffset = 0, normalOffset = 0, uvOffset = 0, indexOffset = 0;
    for (int32_t j = 0; j < parts; ++j)
    {
        Ref<ke::MeshFilter> filter = (*filters)[j];
        Ref<ke::Mesh> mesh = filter->get_sharedMesh();
        Ref<ArrayOf<int32_t>> indices(static_cast<ArrayOf<int32_t>*>(mesh->get_triangles()));
        const int32_t indexTotal = indices->Count();
        // Indices count from the start of their own part and are shifted by the vertices already
        // copied. After a first part of 4 vertices, the second part's 0, 1, 2 become 4, 5, 6. This
        // has to happen before vertexOffset moves on.
        for (int32_t i = 0; i < indexTotal; ++i)
            (*triangles)[indexOffset + i] = (*indices)[i] + vertexOffset;
        indexOffset += indexTotal;
        (*bones)[j] = filter->GetTransform();
        (*bindPoses)[j] = ke::Matrix4x4::Identity();
        const int32_t next = AppendAll<Vector3>(vertices.Get(), mesh->get_vertices(), vertexOffset);
        for (int32_t v = vertexOffset; v < next; ++v)
        {
            // The other slots stay zero, so each vertex follows bone j rigidly, without blending
            // between parts.
            ke::BoneWeight weight{};
            weight.set_weight0(1.0f);
            weight.set_boneIndex0(j);
            (*weights)[v] = weight;
        }
        vertexOffset = next;
        // Normals and texture coordinates have offsets of their own, because their counts are
        // summed separately from the vertices.
        normalOffset = AppendAll<Vector3>(normals.Get(), mesh->get_normals(), normalOffset);
        uvOffset = AppendAll<Vector2>(uvs.Get(), mesh->get_uv(), uvOffset);
        Ref<ke::MeshRenderer> source = filter->GetComponent<ke::MeshRenderer>();
        // The merged mesh shows this part from now on, so its own renderer is switched off to
        // avoid drawing it twice. A filter without a mesh renderer is passed over.
        if (source)
            source->set_enabled(false);
    }
    // 5.
    Ref<ke::GameObject> own = GetGameObject();
    Ref<ke::Mesh> merged = vantor::New<ke::Mesh>();
    merged->Construct();
    merged->set_name(own->get_name());
    // The triangles refer to vertices by index, so the vertices are assigned before them.
    merged->set_vertices(vertices.Get());
    merged->set_normals(normals.Get());
    merged->set_boneWeights(weights.Get());
    merged->set_uv(uvs.Get());
    merged->set_triangles(triangles.Get());
    merged->set_bindposes(bindPoses.Get());
    // 6.
    Ref<ke::SkinnedMeshRenderer> skinned = own->AddComponent<ke::SkinnedMeshRenderer>();
    skinned->set_sharedMesh(merged.Get());
    // The order must match boneIndex0: entry j is the transform of part j.
    skinned->set_bones(bones.Get());
    // 7. Set on the new renderer itself: a filter on this object leaves its own (now disabled) mesh renderer
    // first among the object's renderers.
    skinned->set_material(material.Get());
}

void Spinner::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    rate = 10.0f;
}

void Spinner::Update()
{
    Ref<ke::Transform> own = GetTransform();
    // Scaling by the frame time keeps the turn independent of the frame rate: at rate 10, a frame
    // of 0.02 seconds adds 0.2 to the y angle.
    own->SetEulerAngles(Vector3::Add(own->GetEulerAngles(), Vector3{0.0f, rate * ke::Time::get_deltaTime(), 0.0f}));
}

// Both classes take their entry points from the shared camerathunks templates instead of thunks
// written here.
VANTOR_CLASS_BEGIN(SkinnedMeshCombiner, "", "SkinnedMeshCombiner", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(meshFilters, vantor::kFieldPublic)
VANTOR_FIELD(material, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<SkinnedMeshCombiner>)
VANTOR_METHOD("Start", &camerathunks::Start<SkinnedMeshCombiner>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(Spinner, "", "Spinner", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(rate, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &camerathunks::Construct<Spinner>)
VANTOR_METHOD("Update", &camerathunks::Update<Spinner>)
VANTOR_CLASS_END()
} // namespace game
