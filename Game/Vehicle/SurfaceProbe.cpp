/*
 * Start digests the ground mesh once into lookup arrays: triangle indices, vertex colours,
 * triangles per sub-mesh and a surface kind per material. Update then casts a ray down, and
 * KindOfTriangle turns the hit triangle's index into a kind from those arrays alone. Start has to
 * run before Update, and after TrackSetup::instance and its road collider are set, since it
 * dereferences both. The arrays are not refreshed after Start.
 */
#include "Game/Vehicle/SurfaceProbe.h"

#include <iterator>

#include "Game/GameTexts.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Vehicle/CarWheel.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

namespace
{
template <size_t N> bool NameHoldsAny(vantor::ManagedString* name, const char* const (&candidates)[N])
{
    for (const char* text : candidates)
        if (vantor::StringContainsUtf8(name, text))
            return true;
    return false;
}
} // namespace

int32_t SurfaceProbe::KindOfName(vantor::ManagedString* name)
{
    // The tests run in ascending order without an early return, so a later match overwrites an
    // earlier one: a name holding a text of kind 1 and one of kind 3 ends as 3. Reordering them
    // changes such names.
    int32_t kind = 0;
    if (NameHoldsAny(name, texts::kSurfaceNamesKind0))
        kind = 0;
    if (NameHoldsAny(name, texts::kSurfaceNamesKind1))
        kind = 1;
    if (NameHoldsAny(name, texts::kSurfaceNamesKind2))
        kind = 2;
    if (NameHoldsAny(name, texts::kSurfaceNamesKind3))
        kind = 3;
    if (NameHoldsAny(name, texts::kSurfaceNamesKind4))
        kind = 4;
    return kind;
}

void SurfaceProbe::Start()
{
    wheel = GetComponent<CarWheel>();
    ground = TrackSetup::instance->roadCollider;
    groundRenderer = vantor::Cast<ke::Renderer>(ground->get_renderer());
    groundMesh = ground->GetComponent<ke::MeshFilter>()->get_sharedMesh();
    Ref<ke::Mesh> m = groundMesh;
    triangles = vantor::Cast<vantor::ArrayOf<int32_t>>(m->get_triangles());
    vertexColours = vantor::Cast<vantor::ArrayOf<ke::Color32>>(m->get_colors32());
    subMeshCount = m->get_subMeshCount();
    subMeshTriangles = vantor::ArrayOf<int32_t>::New(subMeshCount);
    // An index list holds three entries per triangle, so 36 indices count as 12 triangles.
    for (int32_t i = 0; i < subMeshCount; ++i)
        (*subMeshTriangles)[i] = static_cast<int32_t>(Ref<vantor::ManagedArray>(m->GetTriangles(i))->Length()) / 3;
    Ref<vantor::ArrayOf<Ref<ke::Material>>> materials =
        vantor::Cast<vantor::ArrayOf<Ref<ke::Material>>>(groundRenderer->get_sharedMaterials());
    // Sized by the renderer's materials, whose number need not equal the sub-mesh count;
    // KindOfTriangle checks its index against this length before reading.
    materialKinds = vantor::ArrayOf<int32_t>::New(materials->Count());
    for (int32_t i = 0; i < materials->Count(); ++i)
    {
        // An empty material slot counts as kind 0, so the name is never asked of a null material.
        Ref<ke::Material> material = (*materials)[i];
        (*materialKinds)[i] = material ? KindOfName(material->get_name()) : 0;
    }
}

int32_t SurfaceProbe::KindOfTriangle(int32_t t)
{
    // The blue of the triangle's first vertex, when both the index and the colour are there.
    int32_t blue = 0;
    Ref<vantor::ArrayOf<int32_t>> tris = triangles;
    Ref<vantor::ArrayOf<ke::Color32>> colours = vertexColours;
    // The index is widened to 64 bits before the multiplication, so a large one cannot overflow.
    // When the test fails blue stays 0, and a kind 3 material then reads as 3.
    if (t >= 0 && tris.Get() != nullptr && colours.Get() != nullptr && int64_t(t) * 3 < tris->Count())
    {
        const int32_t vertex = (*tris)[int64_t(t) * 3];
        if (vertex >= 0 && vertex < colours->Count())
            blue = (*colours)[vertex].b;
    }
    // The sub-mesh holding the triangle: the first whose running triangle count passes it.
    int32_t material = 0;
    // With counts 10, 5 and 20 the running sums are 10, 15 and 35: triangle 9 falls in sub-mesh 0,
    // triangle 10 in sub-mesh 1 and triangle 15 in sub-mesh 2. An index of 35 or more passes no
    // sum and leaves the material kind at 0.
    int32_t sum = 0;
    Ref<vantor::ArrayOf<int32_t>> counts = subMeshTriangles;
    Ref<vantor::ArrayOf<int32_t>> kinds = materialKinds;
    for (int32_t i = 0; i < subMeshCount; ++i)
    {
        sum += (*counts)[i];
        if (sum > t)
        {
            material = i < kinds->Count() ? (*kinds)[i] : 0;
            break;
        }
    }
    switch (material)
    {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return blue >= 128 ? 2 : 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

void SurfaceProbe::Update()
{
    ke::RaycastHit hit{};
    // A miss returns without writing, so the wheel keeps the kind of its last hit and does not
    // fall back to 0.
    if (!ke::Physics::Raycast(GetTransform()->get_position(), ke::Vector3::NegAxisY(), hit))
        return;
    wheel->surfaceKind = KindOfTriangle(hit.GetTriangleIndex());
}

namespace
{
void SurfaceProbe_ctor(SurfaceProbe* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<SurfaceProbe>(self).Get());
}
void SurfaceProbe_Start(SurfaceProbe* self, const Method*)
{
    Ref<SurfaceProbe>(self)->Start();
}
void SurfaceProbe_Update(SurfaceProbe* self, const Method*)
{
    Ref<SurfaceProbe>(self)->Update();
}
} // namespace

VANTOR_CLASS_BEGIN(SurfaceProbe, "", "SurfaceProbe", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(ground, vantor::kFieldPublic)
VANTOR_FIELD(subMeshTriangles, vantor::kFieldPrivate)
VANTOR_FIELD(subMeshCount, vantor::kFieldPrivate)
VANTOR_FIELD(groundRenderer, vantor::kFieldPrivate)
VANTOR_FIELD(groundMesh, vantor::kFieldPrivate)
VANTOR_FIELD(wheel, vantor::kFieldPrivate)
VANTOR_FIELD(vertexColours, vantor::kFieldPrivate)
VANTOR_FIELD(triangles, vantor::kFieldPrivate)
VANTOR_FIELD(materialKinds, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &SurfaceProbe_ctor)
VANTOR_METHOD("Start", &SurfaceProbe_Start)
VANTOR_METHOD("Update", &SurfaceProbe_Update)
VANTOR_CLASS_END()
} // namespace game
