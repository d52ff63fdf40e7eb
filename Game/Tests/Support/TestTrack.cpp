/*
 * Builds a drivable track and a car from engine objects and game behaviours, without loading any
 * asset. TestTrack::Build turns the stadium geometry into meshes, a road collider, gates, respawn
 * points and markers, and the track's queries go back to that same geometry. RigCar::Build makes
 * the bare objects first, lets the suspension rig set them up from the specification, then wires
 * the drive components and hands them to the controller. In both, a behaviour that works on
 * children is added after those children exist. The two resource helpers at the end and
 * AddWheelPartResources pass objects to the caller's addResource, which registers them.
 */
#include "Game/Tests/Support/TestTrack.h"

#include "Game/Tests/Support/CarPrefabs.h"
#include "Game/Tests/Support/CarRig.h"

#include <cmath>

#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Track/Checkpoints.h"
#include "Game/Race/Track/TrackSetup.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarModel.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace gametest
{
namespace
{
namespace ke = kavraengine;

Quaternionf Facing(const Vector3f& forward)
{
    Quaternionf q;
    // The forward vector must be neither zero nor parallel to the up vector, or no rotation is
    // defined; the callers here pass level unit headings.
    LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), q);
    return q;
}

// Shared by AddWheelPartResources, which registers the rim here, and Build, which writes the path
// into the body kit; the two must stay equal for the rim to be found.
constexpr const char* kRimResource = "Rims/TestRim";
constexpr const char* kRimBlurTexture = "Rims/TestRimBlur";

template <class T> T* WrapperOf(::Object* object)
{
    // The cast is unchecked: T has to be the managed class that matches the native object's type.
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

::GameObject& Child(const char* name, ::GameObject* parent, const Vector3f& localPosition)
{
    ::GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    // Set after parenting, so that the position counts from the parent. Without a parent it is the
    // world position.
    object.GetTransform().SetLocalPosition(localPosition);
    return object;
}

::Mesh& NewMesh(const char* name)
{
    auto* mesh =
        static_cast<::Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    // An object made by class id has not been through loading, so the set-up steps are called by
    // hand before the caller fills in any geometry.
    mesh->Reset();
    mesh->OnAfterLoad(4);
    mesh->SetName(name);
    return *mesh;
}

::Object& NewMaterial(const char* name)
{
    auto* material = Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault);
    static_cast<NamedObject*>(material)->SetName(name);
    return *material;
}

// A game object with a mesh filter of the mesh and a renderer of one material per name.
::GameObject& Rendered(const char* name, ::GameObject* parent, ::Mesh& mesh,
                       std::initializer_list<const char*> materials)
{
    ::GameObject& object =
        *CreateGameObjectWithComponents(name, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    if (parent != nullptr)
        object.GetTransform().SetParent(&parent->GetTransform());
    object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh.GetInstanceID());
    Renderer* renderer = object.QueryComponent<Renderer>();
    // The slots must exist before they are filled. Slot i paints sub-mesh i, so the order of the
    // names has to follow the mesh: for the road, "Asphalt" then "Grass". Every call makes new
    // materials, even for a repeated name.
    renderer->SetMaterialCount(int(materials.size()));
    int index = 0;
    for (const char* material : materials)
        renderer->SetMaterialAtIndex(NewMaterial(material).GetInstanceID(), index++);
    return object;
}

// A mesh of the geometry's vertices, colours and sub-meshes.
::Mesh& MeshOf(const char* name, const StadiumMeshData& data)
{
    ::Mesh& mesh = NewMesh(name);
    // Vertices go in first, because the colours are matched to them one by one and the triangles
    // index them; the sub-mesh count likewise comes before the triangles of each sub-mesh.
    mesh.SetVertices(data.vertices.data(), data.vertices.size());
    if (!data.colours.empty())
        mesh.SetColors32(data.colours.data(), data.colours.size());
    mesh.SetSubMeshCount(data.subMeshes.size(), false);
    for (size_t i = 0; i < data.subMeshes.size(); ++i)
        mesh.SetTriangles(data.subMeshes[i].data(), uint32_t(data.subMeshes[i].size()), int(i));
    return mesh;
}

// A small box mesh of half size h, centred.
::Mesh& BoxMesh(const char* name, float h)
{
    ::Mesh& mesh = NewMesh(name);
    std::vector<Vector3f> v;
    // The bits of i choose the corner: bit 0 the side in x, bit 1 in y, bit 2 in z. Corner 5
    // (binary 101) is (h, -h, h).
    for (int i = 0; i < 8; ++i)
        v.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    mesh.SetVertices(v.data(), v.size());
    // Two triangles a face, in the order -z, +z, -y, +y, -x, +x, all wound to face outwards. The
    // numbers depend on the corner order above.
    const uint32_t faces[] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                              2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh.SetSubMeshCount(1, false);
    mesh.SetTriangles(faces, 36, 0);
    return mesh;
}

} // namespace

void RegisterRaceLayers()
{
    // Ties the fixed indices to the names the game uses, so a look-up by name and the constants in
    // the header agree.
    RegisterDefaultLayer(kCarLayerIndex, game::texts::kCarLayer);
    RegisterDefaultLayer(kWheelLayerIndex, game::texts::kWheelLayer);
    RegisterDefaultLayer(kFrozenCarLayerIndex, game::texts::kFrozenCarLayer);
    RegisterDefaultLayer(kBarrierLayerIndex, game::texts::kTrackBarrierMarker);
}

void TestTrack::Build(const TestTrackOptions& chosen)
{
    options = chosen;
    geometry = StadiumGeometry(options);
    // Copies for the tests to read. The queries below use geometry itself, so changing these
    // vectors does not change their answers.
    centre = geometry.centre;
    outward = geometry.outward;
    length = geometry.length;
    const float hw = options.roadHalfWidth, vw = options.vergeWidth;
    ::Mesh& roadMesh = MeshOf("TrackRoad", geometry.RoadMesh());
    ::Mesh& wallMesh = MeshOf("TrackWall", geometry.WallMesh());

    // The root stays at the origin without rotation, so the geometry's coordinates serve as both
    // local and world positions for everything built here.
    root = &Child("Track", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    road = &Rendered("RoadCollider", root, roadMesh, {"Asphalt", "Grass"});
    AddComponent(*road, ClassID::MeshCollider, nullptr, nullptr);
    road->QueryComponent<MeshCollider>()->SetSharedMesh(&roadMesh);
    wall = &Rendered("Wall", root, wallMesh, {"Concrete"});
    // StartPosition reads centre.front(), so centre must be filled by now. With the default shape
    // the marker stands at (40, 0, -60).
    Child(game::texts::kTrackStartMarker, root, StartPosition());
    setup = GameTest::AddScript<game::TrackSetup>(*root);
    // The probes may start before the set-up: its road collider is known now.
    setup->roadCollider = WrapperOf<ke::Collider>(road->QueryComponent<MeshCollider>());
    // A static shared by all tracks: building a second track makes it point to that one.
    game::TrackSetup::instance = setup;

    // Gates across the road, the first at the start.
    checkpoints = &Child("Checkpoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t i : geometry.GateSamples())
    {
        ::GameObject& gate = *CreateGameObjectWithComponents("Gate", "Transform", "BoxCollider", nullptr);
        gate.GetTransform().SetParent(&checkpoints->GetTransform());
        // The box is 2 m high, so a centre 1 m up makes it reach from the road surface to 2 m.
        gate.GetTransform().SetPosition(centre[i] + Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f across = outward[i];
        // The same direction as geometry.Heading(i). It turns the box's z along the road and its x
        // across it, so the size below is 24 m wide (road and both verges by default), 2 m high
        // and 1 m deep.
        gate.GetTransform().SetRotation(Facing(Vector3f(-across.z, 0.0f, across.x)));
        BoxCollider& box = *gate.QueryComponent<BoxCollider>();
        box.SetSize(Vector3f(2.0f * (hw + vw), 2.0f, 1.0f));
        // A trigger reports the car passing and does not stop it.
        box.SetIsTrigger(true);
        GameTest::AddScript<game::CheckpointGate>(gate);
    }
    // Added once all the gates are children, which stand in driving order because GateSamples
    // returns rising indices.
    tracker = GameTest::AddScript<game::CheckpointTracker>(*checkpoints);

    // Respawn points every 50 m, facing along the road; the waypoint markers along the centre line.
    respawns = &Child("RespawnPoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    course = &Child("Waypoints", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    ::Mesh& markerMesh = BoxMesh("Marker", 0.25f);
    for (size_t i : geometry.RespawnSamples())
    {
        ::GameObject& point = Child("Respawn", respawns, centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
        point.GetTransform().SetRotation(Facing(geometry.Heading(i)));
    }
    for (size_t i : geometry.MarkerSamples())
    {
        ::GameObject& marker = Rendered("Marker", course, markerMesh, {"MarkerPaint"});
        // Rendered takes no position, so the marker is placed here. The first one stands one
        // spacing past the start (sample 2 at 10 m by default), not on the line.
        marker.GetTransform().SetPosition(centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
    }
    // Both behaviours come after their points, again in driving order.
    GameTest::AddScript<game::RespawnPoints>(*respawns);
    GameTest::AddScript<game::WaypointCourse>(*course);
}

size_t TestTrack::NearestSample(const Vector3f& point) const
{
    // Before Build, geometry is a loop of the default shape and still answers, but centre is
    // empty, so StartPosition must not be called yet.
    return geometry.NearestSample(point);
}

float TestTrack::OffsetFromCentre(const Vector3f& point) const
{
    return geometry.OffsetFromCentre(point);
}

float TestTrack::DistanceAlong(const Vector3f& point) const
{
    return geometry.DistanceAlong(point);
}

void RigCar::AddWheelPartResources(const AddResource& addResource)
{
    CarPrefabHooks hooks;
    // The prefab maker asks for behaviours by class name, so the hook uses the AddScript overload
    // that takes a name instead of a type.
    hooks.addScript = [](::GameObject& target, const char* className) { return GameTest::AddScript(target, className); };
    hooks.addResource = addResource;
    MakeWheelPartPrefabs(hooks, kRimResource);
}

void RigCar::Build(const RigCarOptions& options)
{
    vantor::Ref<game::CarSpec> s = game::CarSpec13::New();
    // The members spec and garageCar are plain pointers and keep nothing alive. The references are
    // locals of this method, and the car and its specification are handed on to the rig and the
    // controller below.
    spec = s.Get();
    vantor::Ref<game::GarageCar> owned = game::GarageCar::New();
    owned->spec = s;
    vantor::Ref<game::CarBodyKit> kit = game::CarBodyKit::New();
    // The kit's body prefab path holds the rim's resource path here, and prefabName is the last
    // part of that path.
    kit->bodyPrefabPath = vantor::StringNew(kRimResource);
    kit->decalPath = vantor::StringNew(kRimBlurTexture);
    kit->prefabName = vantor::StringNew("TestRim");
    owned->bodyKit = kit;
    garageCar = owned.Get();

    vantor::Ref<game::TyreSize> size = game::TyreSize::Parse(s->frontTyreSize.Get());
    // From millimetres to metres. A 205/55R16 tyre has a radius of 16 x 25.4 / 2 + 0.55 x 205 =
    // 315.95 mm, so about 0.316 m.
    const float radius = size->radius * 0.001f;
    const float halfRide = 0.5f * s->suspension0->rideHeight;
    // Ground, tyre radius, half the ride height and 2 mm of clearance, all from the front axle's
    // values. The result is local to the root, so options.position.y is added to it: give a raised
    // ground in one of the two options, not in both.
    startBodyHeight = options.groundHeight + radius + halfRide + 0.002f;

    // The rig: the body and four wheels, siblings under the root.
    root = &Child("Car", nullptr, options.position);
    body = &Child(game::texts::kCarBodyName, root, Vector3f(0.0f, startBodyHeight, 0.0f));
    AddComponent(*body, ClassID::Rigidbody, nullptr, nullptr);
    AddComponent(*body, ClassID::BoxCollider, nullptr, nullptr);
    bodyRigidbody = body->QueryComponent<Rigidbody>();
    // The transform is smoothed between physics steps, which matters to whoever reads
    // BodyPosition.
    bodyRigidbody->SetInterpolation(Rigidbody::kInterpolate);
    // The collision sounds below the body (two impacts and the object hit).
    ::GameObject& impacts = Child("Impacts", body, Vector3f(0.0f, 0.0f, 0.0f));
    // The sound set-up further down takes sources 0, 1 and 2 from this object, so there must be at
    // least three.
    for (int i = 0; i < 3; ++i)
        AddComponent(impacts, ClassID::AudioSource, nullptr, nullptr);
    // This order fixes the meaning of the wheel index everywhere below: 0 and 1 are the front
    // axle, 1 and 3 the right side.
    static const char* const kNames[4] = {game::texts::kWheelNameFL, game::texts::kWheelNameFR,
                                          game::texts::kWheelNameRL, game::texts::kWheelNameRR};
    for (int i = 0; i < 4; ++i)
    {
        ::GameObject& w = Child(kNames[i], root, Vector3f(0.0f, startBodyHeight, 0.0f));
        wheels[i] = &w;
        AddComponent(w, ClassID::Rigidbody, nullptr, nullptr);
        AddComponent(w, ClassID::SphereCollider, nullptr, nullptr);
        auto& spring = *static_cast<Kavra::SpringJoint*>(
            AddComponent(w, Kavra::SpringJoint::kClassID, nullptr, nullptr));
        // The wheel and the body that the joint connects must not push each other apart where
        // their colliders overlap.
        spring.SetEnableCollision(false);
        AddWheelGuide(w);
        // The waypoint driver's reference first (mirrored on the right), then the pivot with its spinner.
        ::GameObject& reference = Child("Reference", &w, Vector3f(0.0f, 0.0f, 0.0f));
        if (i == 1)
            reference.GetTransform().SetLocalScale(Vector3f(-1.0f, 1.0f, 1.0f));
        ::GameObject& pivot = Child(game::texts::kWheelPivotText, &w, Vector3f(0.0f, 0.0f, 0.0f));
        Child(game::texts::kWheelSpinnerName, &pivot, Vector3f(0.0f, 0.0f, 0.0f));
        tyre[i] = GameTest::AddScript<game::TyreModel>(w);
        // Front and rear tyres may differ in size, so wheels 0 and 1 take the front text and
        // wheels 2 and 3 the rear one.
        tyre[i]->SetSizeText(i < 2 ? s->frontTyreSize.Get() : s->rearTyreSize.Get());
        wheel[i] = GameTest::AddScript<game::CarWheel>(w);
        if (options.surfaceProbes)
            GameTest::AddScript<game::SurfaceProbe>(w);
    }
    // The body model: a transform with the two quality objects below it.
    ::GameObject& modelPrefab = Child("BodyModelPrefab", nullptr, Vector3f(0.0f, -50.0f, 0.0f));
    // The model these hang under is parked 50 m down, clear of the road and the car.
    Child(game::texts::kQualityObjectNameA, &modelPrefab, Vector3f(0.0f, 0.0f, 0.0f));
    Child(game::texts::kQualityObjectNameB, &modelPrefab, Vector3f(0.0f, 0.0f, 0.0f));

    rig = GameTest::AddScript<game::SuspensionRig>(*root);
    // The rig needs the garage car, the body model and the specification before its Build, which
    // works on the objects made above.
    rig->garageCar = owned;
    rig->SetBodyModel(WrapperOf<ke::Transform>(&modelPrefab.GetTransform()));
    rig->SetSpec(owned.Get(), s.Get());
    rig->Build();

    // The drive components on the body, then the controller on the root, which finds them all.
    motion = GameTest::AddScript<game::BodyDynamics>(*body);
    drivetrain = GameTest::AddScript<game::Drivetrain>(*body);
    gearbox = GameTest::AddScript<game::Gearbox>(*body);
    steering = GameTest::AddScript<game::CarSteering>(*body);
    drivetrain->gearbox = gearbox;
    gearbox->pedals = drivetrain->pedals;
    // Read after the rig has been given its specification and built; moving these lines above that
    // would lose the radii.
    drivetrain->frontRadius = rig->frontRadius;
    drivetrain->rearRadius = rig->rearRadius;
    controller = GameTest::AddScript<game::CarController>(*root);
    controller->garageCar = owned;
    controller->spec = s;
    controller->drivetrain = drivetrain;
    controller->gearbox = gearbox;
    controller->steering = steering;
    controller->bodyObject = WrapperOf<ke::GameObject>(body);
    // Comes after the fields above are set, since it applies the specification to the car through
    // them.
    controller->ApplySpec();
    {
        auto* sounds = GameTest::AddScript<game::ImpactSounds>(impacts);
        vantor::Ref<vantor::ArrayOf<vantor::Ref<ke::AudioSource>>> sources =
            WrapperOf<ke::GameObject>(&impacts)->GetComponents<ke::AudioSource>();
        sounds->impactSourceA = (*sources)[0];
        sounds->impactSourceB = (*sources)[1];
        sounds->objectHitSource = (*sources)[2];
    }
    // The last step of the wiring, so the car does not become physical half assembled. The
    // behaviours start on the next frame and then find the fields set here.
    controller->EnablePhysics();
    // Without the option, driver stays null.
    if (options.waypointDriver)
        driver = GameTest::AddScript<game::WaypointDriver>(*root);
}

void RigCar::ReadyToDrive()
{
    // Needs the gearbox made by Build.
    gearbox->gear = 1;
    gearbox->shiftEnabled = true;
}

float RigCar::Speed() const
{
    // The length of the whole velocity vector, vertical part included. It is never negative, so it
    // does not tell reversing from driving forwards.
    return Magnitude(bodyRigidbody->GetVelocity());
}

Vector3f RigCar::BodyPosition() const
{
    // Taken from the transform, not the rigid body; with interpolation on, it can trail the
    // physics position slightly between steps.
    return body->GetTransform().GetPosition();
}
void AddTyreMaterials(const RigCar::AddResource& addResource)
{
    for (const char* path : {game::texts::kWheelPhysicMaterialA, game::texts::kWheelPhysicMaterialB})
    {
        auto& material = *static_cast<PhysicMaterial*>(
            ::Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        // Defaults first, then the values: a later Reset would bring friction back. OnAfterLoad
        // comes last so that the physics material is made from the final numbers.
        material.Reset();
        material.SetName(path);
        material.SetDynamicFriction(0.0f);
        material.SetStaticFriction(0.0f);
        material.SetFrictionCombine(1); // Minimum
        material.OnAfterLoad(0);        // its physics-kit material, as loading makes it
        addResource(path, material);
    }
}

void CarBuildPrefabs::Add(const RigCar::AddResource& addResource, const char* modelPath)
{
    CarPrefabHooks hooks;
    hooks.addScript = [](::GameObject& target, const char* className) { return GameTest::AddScript(target, className); };
    hooks.addResource = addResource;
    // Assigns only the base part, so the roots of the new prefabs become this struct's own
    // members. A second call overwrites the roots of the first.
    static_cast<CarPrefabRoots&>(*this) = MakeCarPrefabs(hooks, modelPath);
}
} // namespace gametest
