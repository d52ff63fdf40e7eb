/*
 * Places race objects in relation to the ground, the track and the start grid, and registers their
 * classes with the Vantor runtime. Downward ray casts drive the ground code: GroundFollower casts
 * one per frame, while ParkingZone and GroundConformMesh share ConformMeshToGround, which casts
 * one per vertex at their start. RespawnPoints and SceneLightRef publish themselves through a
 * static instance in Awake, so that field is usable only after their Awake has run. The wrappers
 * near the end forward runtime calls to the C++ members, and the class tables after them list
 * those wrappers under their method names.
 */
#include "Game/Race/SceneObjects.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Physics.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

vantor::Ref<RespawnPoints> RespawnPoints::instance;
vantor::Ref<SceneLightRef> SceneLightRef::instance;
int32_t GridSpacing::lateral = 8;
int32_t GridSpacing::longitudinal = 8;

void GroundFollower::LateUpdate()
{
    if (!target)
        return;
    groundNormal = Vector3::Zero();
    groundPoint = Vector3::Zero();
    Ref<ke::Transform> own = GetTransform();
    // Moves to the target first, because the ray below starts from this object's own position.
    own->set_position(target->get_position());
    // This cast uses the default ray cast layers, not the four of GroundLayerMask.
    if (ke::Physics::Internal_Raycast(own->get_position(), Vector3::NegAxisY(), hit,
                                      std::numeric_limits<float>::infinity(),
                                      ke::Physics::kDefaultRaycastLayers))
    {
        groundNormal = hit.m_Normal;
        groundPoint = hit.m_Point;
    }
    own->set_position(groundPoint);
    // The up axis is set before the turn: Rotate works in the object's own space, so its y axis
    // must already lie along the normal for the target's heading to turn about it.
    own->SetUpAxis(groundNormal);
    own->Rotate(Vector3::AxisY(), target->get_rotation().GetEulerDegrees().y, ke::Space::Self);
}

int32_t GroundLayerMask()
{
    uint32_t mask = 0;
    // The bits are gathered in an unsigned value and the shift is kept within 0-31, so that bit 31
    // can be set like the others. Layers 8 and 10, for example, give 0x500.
    for (const char* name : texts::kGroundLayerNames)
        mask |= 1u << (static_cast<uint32_t>(ke::LayerMask::NameToLayer(vantor::StringNew(name))) & 31u);
    return static_cast<int32_t>(mask);
}

// Works on the vertex array in place and hands it back to the mesh at the end. The layer mask and
// the position are fetched once, before the loop, as they hold for all vertices.
void ConformMeshToGround(ke::Component* self, ke::MeshFilter* filter)
{
    Ref<ke::Mesh> mesh = Ref<ke::MeshFilter>(filter)->get_mesh();
    const int32_t mask = GroundLayerMask();
    Ref<vantor::ArrayOf<Vector3>> vertices = vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices());
    const Vector3 position = Ref<ke::Transform>(Ref<ke::Component>(self)->GetTransform())->get_position();
    ke::RaycastHit hit{};
    for (int32_t i = 0; i < vertices->Count(); ++i)
    {
        Vector3& vertex = (*vertices)[i];
        const Vector3 origin = Vector3::Add(position, vertex);
        const bool found = ke::Physics::Internal_Raycast(origin, Vector3::NegAxisY(), hit,
                                                         std::numeric_limits<float>::infinity(), mask);
        // The ray starts at the vertex, so its length is the drop needed. With the object at y = 5
        // and a vertex at y = 1 the ray starts at 6; ground at 2 gives a distance of 4, and the
        // vertex ends at -3, which is 2 in the world.
        vertex.y -= found ? hit.m_Distance : 10.0f;
    }
    mesh->set_vertices(vertices.Get());
    // The vertices have moved, so bounds taken from the old shape would no longer enclose the
    // mesh.
    mesh->RecalculateBounds();
}

namespace
{
// True only for an object whose name equals one of the four wheel names. ParkingZone uses it in
// both trigger messages, so that other colliders, such as the car's body, leave the count alone.
bool IsWheelName(ke::Collider* other)
{
    Ref<ke::GameObject> object = Ref<ke::Collider>(other)->GetGameObject();
    Ref<vantor::ManagedString> name = object->get_name();
    for (const char* wheel :
         {texts::kWheelNameFL, texts::kWheelNameFR, texts::kWheelNameRL, texts::kWheelNameRR})
        if (vantor::StringEqualsUtf8(name.Get(), wheel))
            return true;
    return false;
}
} // namespace

void ParkingZone::Start()
{
    ConformMeshToGround(this, GetComponent<ke::MeshFilter>());
}

// Each enter event of a wheel counts as one, so the total is right only with one collider per
// wheel. The flag is set on the step from 3 to 4.
void ParkingZone::OnTriggerEnter(ke::Collider* other)
{
    if (!IsWheelName(other))
        return;
    const int32_t before = wheelCount++;
    if (before == 3)
        allWheelsIn = true;
}

void ParkingZone::OnTriggerExit(ke::Collider* other)
{
    if (!IsWheelName(other))
        return;
    const int32_t before = wheelCount--;
    // Tests the count before the decrement: going from 4 to 3 clears the flag, while from 5 to 4
    // it would stay set.
    if (before <= 4)
        allWheelsIn = false;
}

void GroundConformMesh::Start()
{
    meshFilter = GetComponent<ke::MeshFilter>();
    // Without a mesh filter the object is left as it is, and mesh and vertices are not filled.
    if (!meshFilter)
        return;
    ConformMeshToGround(this, meshFilter.Get());
    mesh = meshFilter->get_mesh();
    // Fetched after the conforming, so the kept array holds the lowered vertices.
    vertices = vantor::Cast<vantor::ArrayOf<Vector3>>(mesh->get_vertices());
}

void GroundConformMesh::Notify()
{
    // Without a callback the call does nothing.
    if (onEvent)
        vantor::DelegateInvoke<void>(onEvent.Get());
}

void RespawnPoints::Awake()
{
    // With several such objects, the last one to awake is the one found through instance.
    instance = this;
}

// Compares the world positions of the direct children only; deeper descendants are not looked at.
ke::Transform* RespawnPoints::FindNearest(Vector3 point)
{
    Ref<ke::Transform> own = GetTransform();
    Ref<ke::Transform> nearest;
    // Start value of the search: a child counts only when it is nearer than this.
    float best = 999999.0f;
    const int32_t count = own->get_childCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<ke::Transform> child = own->GetChild(i);
        const float distance = Vector3::Distance(child->get_position(), point);
        if (distance < best)
        {
            best = distance;
            nearest = child;
        }
    }
    return nearest.Get();
}

void SceneLightRef::Awake()
{
    instance = this;
}

void TrackVariantMaterial::Start()
{
    // Must come before CurrentTrack is read, as that is a static field of GameGlobals.
    GameGlobals::EnsureInitialized();
    const int32_t variant = Ref<TrackDefinition>(GameGlobals::CurrentTrack)->backdropVariant;
    const Ref<ke::Material> materials[] = {material1, material2, material3, material4, material5, material6};
    // Variants count from 1 and the array from 0: variant 3 takes materials[2], while 0 or 7 falls
    // back to material1. The range test comes first, so the array is never indexed outside its six
    // entries.
    const Ref<ke::Material> chosen = variant >= 1 && variant <= 6 ? materials[variant - 1] : material1;
    Ref<ke::Renderer>(vantor::Cast<ke::Renderer>(get_renderer()))->set_material(chosen.Get());
}

// Offset of a start slot from the grid's origin. Slot 0 is the origin itself; odd slots lie at
// negative x, even ones at positive x. With both spacings at 8, slot 1 gives (-4, 0, 0), slot 2
// (4, 0, -8) and slot 3 (-4, 0, -16).
Vector3 GridSpacing::GridOffset(int32_t slot)
{
    // Runs ahead of the reads of lateral and longitudinal, and also for slot 0.
    vantor::EnsureClassInitialized(vantor::ClassOf<GridSpacing>());
    if (slot == 0)
        return Vector3::Zero();
    // Converted to float before halving, so an odd spacing keeps its half: 7 gives 3.5.
    const float x = static_cast<float>(lateral) * 0.5f;
    return Vector3{slot % 2 != 0 ? -x : x, 0.0f, static_cast<float>((1 - slot) * longitudinal)};
}

namespace
{
template <class T> void Behaviour_ctor(T* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<T>(self).Get());
}
// The member to call is a template argument, so each message gets a plain function of its own
// whose address can go into the class table. The call through a member pointer needs a raw
// pointer, which operator-> of the Ref supplies.
template <class T, void (T::*Message)()> void Message_Call(T* self, const Method*)
{
    (Ref<T>(self).operator->()->*Message)();
}
// The same forwarding for trigger messages, which also carry the other collider.
template <class T, void (T::*Message)(ke::Collider*)>
void Trigger_Call(T* self, ke::Collider* other, const Method*)
{
    (Ref<T>(self).operator->()->*Message)(other);
}
ke::Transform* RespawnPoints_FindNearest(RespawnPoints* self, Vector3 point, const Method*)
{
    return Ref<RespawnPoints>(self)->FindNearest(point);
}
// A static method has no object, so the first argument is ignored.
Vector3 GridSpacing_GridOffset(void*, int32_t slot, const Method*)
{
    return GridSpacing::GridOffset(slot);
}
} // namespace

// The class tables pair each method's name with its wrapper. A message added to a struct needs an
// entry here too, and the text must match the name the engine calls it by. GridSpacing, the last,
// is abstract and sealed and has no constructor entry, as it holds only static members.
VANTOR_CLASS_BEGIN(GroundFollower, "", "GroundFollower", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(target, vantor::kFieldPublic)
VANTOR_FIELD(groundNormal, vantor::kFieldPublic)
VANTOR_FIELD(groundPoint, vantor::kFieldPublic)
VANTOR_FIELD(hit, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Behaviour_ctor<GroundFollower>)
VANTOR_METHOD("LateUpdate", (&Message_Call<GroundFollower, &GroundFollower::LateUpdate>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(MarkerBehaviour, "", "MarkerBehaviour", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<MarkerBehaviour>)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ParkingZone, "", "ParkingZone", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(allWheelsIn, vantor::kFieldPublic)
VANTOR_FIELD(wheelCount, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<ParkingZone>)
VANTOR_METHOD("Start", (&Message_Call<ParkingZone, &ParkingZone::Start>))
VANTOR_METHOD("OnTriggerEnter", (&Trigger_Call<ParkingZone, &ParkingZone::OnTriggerEnter>))
VANTOR_METHOD("OnTriggerExit", (&Trigger_Call<ParkingZone, &ParkingZone::OnTriggerExit>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GroundConformMesh, "", "GroundConformMesh", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onEvent, vantor::kFieldPublic)
VANTOR_FIELD(meshFilter, vantor::kFieldPrivate)
VANTOR_FIELD(mesh, vantor::kFieldPrivate)
VANTOR_FIELD(vertices, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Behaviour_ctor<GroundConformMesh>)
VANTOR_METHOD("Start", (&Message_Call<GroundConformMesh, &GroundConformMesh::Start>))
VANTOR_METHOD("Notify", (&Message_Call<GroundConformMesh, &GroundConformMesh::Notify>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RespawnPoints, "", "RespawnPoints", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<RespawnPoints>)
VANTOR_METHOD("Awake", (&Message_Call<RespawnPoints, &RespawnPoints::Awake>))
VANTOR_METHOD("FindNearest", &RespawnPoints_FindNearest)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(SceneLightRef, "", "SceneLightRef", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(light, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<SceneLightRef>)
VANTOR_METHOD("Awake", (&Message_Call<SceneLightRef, &SceneLightRef::Awake>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackVariantMaterial, "", "TrackVariantMaterial", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(material1, vantor::kFieldPublic)
VANTOR_FIELD(material2, vantor::kFieldPublic)
VANTOR_FIELD(material3, vantor::kFieldPublic)
VANTOR_FIELD(material4, vantor::kFieldPublic)
VANTOR_FIELD(material5, vantor::kFieldPublic)
VANTOR_FIELD(material6, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Behaviour_ctor<TrackVariantMaterial>)
VANTOR_METHOD("Start", (&Message_Call<TrackVariantMaterial, &TrackVariantMaterial::Start>))
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GridSpacing, "", "GridSpacing", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(lateral, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(longitudinal, vantor::kFieldPublic)
VANTOR_STATIC_METHOD("GridOffset", &GridSpacing_GridOffset)
VANTOR_CLASS_END()
} // namespace game
