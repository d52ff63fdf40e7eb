#include "Tools/GameData/GameTrack.h"

#include "Game/Data/TrackDefinition.h"
#include "Game/GameImage.h"
#include "Game/Race/SceneObjects.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Game/GameTexts.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Tools/EngineSetup/EngineSetup.h"
#include "Tools/GameData/GameShaders.h"

#include <cmath>
#include <map>

namespace gamebundle
{
namespace
{
// Collects what the track makes, in making order: each game object with its components as they come.
class TrackMaker
{
public:
    explicit TrackMaker(GameTrackObjects& out) : m_Out(out) {}

    void Keep(Object& object) { m_Out.objects.push_back(&object); }

    GameObject& Node(const char* name, GameObject* parent, const Vector3f& position)
    {
        GameObject& object = *CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (parent != nullptr)
            object.GetTransform().SetParent(&parent->GetTransform());
        object.GetTransform().SetPosition(position);
        m_Nodes.push_back(&object);
        return object;
    }

    Mesh& MeshOf(const char* name, const gametest::StadiumMeshData& data)
    {
        auto* mesh = static_cast<Mesh*>(enginesetup::MakeInstance(ClassID::Mesh, name));
        mesh->OnAfterLoad(4);
        mesh->SetName(name);
        mesh->SetVertices(data.vertices.data(), data.vertices.size());
        if (!data.colours.empty())
            mesh->SetColors32(data.colours.data(), data.colours.size());
        mesh->SetSubMeshCount(data.subMeshes.size(), true);
        for (size_t i = 0; i < data.subMeshes.size(); ++i)
            mesh->SetTriangles(data.subMeshes[i].data(), uint32_t(data.subMeshes[i].size()), int(i));
        Keep(*mesh);
        return *mesh;
    }

    // A material of the track's surface shader in the colour.
    Object& MaterialNamed(const char* name, const ColorRGBAf& colour)
    {
        auto* material = static_cast<Kavra::Material*>(enginesetup::MakeInstance(ClassID::Material, name));
        material->SetName(name);
        material->SetShader(FindGameShader(m_Out, TrackSurfaceShaderName()));
        // Stored as the material's saved colour; the player fills the property sheet from it on load.
        material->GetSavedProperties().m_Colors[FastPropertyName{ShaderPropertyName::Init("_Color")}] = colour;
        Keep(*material);
        return *material;
    }

    // A mesh filter of the mesh and a renderer of one material per name.
    void Render(GameObject& object, Mesh* mesh, std::initializer_list<Object*> materials)
    {
        if (mesh != nullptr)
        {
            AddComponent(object, ClassID::MeshFilter, nullptr, nullptr);
            object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        }
        AddComponent(object, ClassID::MeshRenderer, nullptr, nullptr);
        Renderer* renderer = object.QueryComponent<Renderer>();
        renderer->SetMaterialCount(int(materials.size()));
        int index = 0;
        for (Object* material : materials)
            renderer->SetMaterialAtIndex(material->GetInstanceID(), index++);
        // Markers without a mesh draw nothing; the renderer is there for the set-up's shadow switch.
        if (mesh == nullptr)
            renderer->SetEnabled(false);
    }

    // The behaviour as loading attaches one: its script set, then attached to the game object; its managed
    // instance.
    vantor::Object* Script(GameObject& object, const char* className)
    {
        auto* behaviour = static_cast<ScriptBehaviour*>(
            Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
        behaviour->Reset();
        behaviour->SetScript(m_Scripts.at(className)->GetInstanceID());
        object.AttachComponent(*behaviour);
        return static_cast<vantor::Object*>(behaviour->GetInstance());
    }

    void AddScriptAsset(const char* className)
    {
        ScriptAsset* script =
            CreateScriptAssetForClass(FindScriptingClass(game::kGameImageName, "", className));
        script->SetName(className);
        m_Scripts[className] = script;
        Keep(*script);
    }

    // Every node with its components, in making order, after the assets.
    void KeepNodes()
    {
        for (GameObject* node : m_Nodes)
        {
            Keep(*node);
            for (int i = 0; i < node->GetComponentCount(); ++i)
                Keep(node->GetComponentAtIndex(i));
        }
    }

private:
    GameTrackObjects& m_Out;
    std::vector<GameObject*> m_Nodes;
    std::map<std::string, ScriptAsset*> m_Scripts;
};

// The friction combine mode that takes the smaller of the two frictions.
constexpr int kFrictionCombineMinimum = 1;

Quaternionf Facing(const Vector3f& forward)
{
    Quaternionf q;
    LookRotationToQuaternion(forward, Vector3f(0.0f, 1.0f, 0.0f), q);
    return q;
}

// The box of a marker, gate-post or cone: half size h, centred.
gametest::StadiumMeshData BoxData(float h)
{
    gametest::StadiumMeshData data;
    for (int i = 0; i < 8; ++i)
        data.vertices.emplace_back(i & 1 ? h : -h, i & 2 ? h : -h, i & 4 ? h : -h);
    data.subMeshes = {{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}};
    return data;
}
} // namespace

std::string GameTrackPrefabName()
{
    char buffer[256];
    return game::TrackDefinition::CreateTrack1()->GetPrefabName() != nullptr
               ? vantor::StringToUtf8(game::TrackDefinition::CreateTrack1()->GetPrefabName(), buffer,
                                      sizeof(buffer))
               : std::string();
}

std::string GameBackdropPrefabName()
{
    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack1();
    return game::texts::kRaceTrackExtraPrefabPrefix + std::to_string(track->backdropVariant);
}

gametest::StadiumShape GameTrackShape()
{
    gametest::StadiumShape shape;
    // Turns the default car takes at full throttle: its tyres hold about half a g, some 180 km/h on these
    // turns, the speed it reaches on the lap (one brake before the near turn keeps it there); a road wide
    // enough for the line it runs; straights of 300 m. The arcs keep segments of about 8 m.
    shape.radius = 500.0f;
    shape.straight = 300.0f;
    shape.roadHalfWidth = 14.0f;
    shape.vergeWidth = 8.0f;
    shape.arcSegments = 200;
    shape.segmentLength = 5.0f;
    shape.gates = 4;
    shape.markerSpacing = 10.0f;
    shape.respawnSpacing = 50.0f;
    return shape;
}

size_t GameLapLineSample()
{
    const gametest::StadiumShape shape = GameTrackShape();
    return size_t(std::ceil((kGameGridDepth + kGameLapLineAhead) / shape.segmentLength));
}

void MakeGameTrack(GameTrackObjects& out)
{
    namespace texts = game::texts;
    TrackMaker make(out);
    // The scripts first: everything after may refer to them.
    for (const char* className : kTrackScriptClasses)
        make.AddScriptAsset(className);
    for (const char* path : kGamePhysicMaterials)
    {
        auto* material = static_cast<PhysicMaterial*>(enginesetup::MakeInstance(ClassID::PhysicMaterial, path));
        material->SetName(path);
        // The tyre model gives the wheels all their grip as forces: their spheres slide without friction,
        // and the minimum combine wins over the road's average.
        if (std::string(path) == game::texts::kWheelPhysicMaterialA ||
            std::string(path) == game::texts::kWheelPhysicMaterialB)
        {
            material->SetDynamicFriction(0.0f);
            material->SetStaticFriction(0.0f);
            material->SetFrictionCombine(kFrictionCombineMinimum);
        }
        make.Keep(*material);
        out.resources.emplace_back(path, material);
    }

    const gametest::StadiumGeometry geometry(GameTrackShape());
    Mesh& roadMesh = make.MeshOf("TrackRoad", geometry.RoadMesh());
    Mesh& wallMesh = make.MeshOf("TrackWall", geometry.WallMesh());
    Mesh& markerMesh = make.MeshOf("TrackMarker", BoxData(0.25f));
    Mesh& coneMesh = make.MeshOf("TrackCone", BoxData(0.3f));
    Object& asphalt = make.MaterialNamed("TrackAsphalt", ColorRGBAf(0.22f, 0.22f, 0.24f, 1.0f));
    Object& verge = make.MaterialNamed("TrackVerge", ColorRGBAf(0.3f, 0.5f, 0.22f, 1.0f));
    Object& concrete = make.MaterialNamed("TrackConcrete", ColorRGBAf(0.62f, 0.6f, 0.56f, 1.0f));
    Object& paint = make.MaterialNamed("TrackMarkerPaint", ColorRGBAf(0.95f, 0.45f, 0.1f, 1.0f));

    GameObject& root = make.Node("Stadium", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    make.Script(root, "TrackSetup");
    // The road: collider and road markers; its first material holds a road-material marker.
    GameObject& road = make.Node("RoadCollider", &root, Vector3f(0.0f, 0.0f, 0.0f));
    make.Render(road, &roadMesh, {&asphalt, &verge});
    GameObject& wall = make.Node("OuterWall", &root, Vector3f(0.0f, 0.0f, 0.0f));
    make.Render(wall, &wallMesh, {&concrete});
    // The start marker stands up the straight from the lap line by the depth of the grid, whose slots go
    // back from it (world -z) over the line: every slot has road under it.
    GameObject& start = make.Node(texts::kTrackStartMarker, &root,
                                  geometry.centre.front() + geometry.Heading(0) * kGameGridDepth);
    start.GetTransform().SetRotation(Facing(geometry.Heading(0)));
    // Cones beside the start, knocked over by whoever touches them.
    GameObject& props = make.Node("ConeProps", &root, Vector3f(0.0f, 0.0f, 0.0f));
    for (int k = 0; k < 3; ++k)
    {
        const size_t i = 2 + size_t(k);
        const float side = GameTrackShape().roadHalfWidth + 1.0f;
        GameObject& cone = make.Node(
            "Cone", &props, geometry.centre[i] + geometry.outward[i] * side + Vector3f(0.0f, 0.3f, 0.0f));
        make.Render(cone, &coneMesh, {&paint});
    }
    // Gates across the road, the first (the lap line) just ahead of the start marker.
    GameObject& checkpoints = make.Node(kTrackCheckpointsNode, &root, Vector3f(0.0f, 0.0f, 0.0f));
    const float across = 2.0f * (GameTrackShape().roadHalfWidth + GameTrackShape().vergeWidth);
    for (size_t sample : geometry.GateSamples())
    {
        const size_t i = (sample + GameLapLineSample()) % geometry.centre.size();
        GameObject& gate = make.Node("Gate", &checkpoints, geometry.centre[i] + Vector3f(0.0f, 1.0f, 0.0f));
        gate.GetTransform().SetRotation(Facing(geometry.Heading(i)));
        AddComponent(gate, ClassID::BoxCollider, nullptr, nullptr);
        BoxCollider& box = *gate.QueryComponent<BoxCollider>();
        box.SetSize(Vector3f(across, 2.0f, 1.0f));
        box.SetIsTrigger(true);
        make.Render(gate, nullptr, {});
        make.Script(gate, "CheckpointGate");
    }
    make.Script(checkpoints, "CheckpointTracker");
    GameObject& respawns = make.Node(kTrackRespawnsNode, &root, Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t i : geometry.RespawnSamples())
    {
        GameObject& point = make.Node("Respawn", &respawns, geometry.centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
        point.GetTransform().SetRotation(Facing(geometry.Heading(i)));
        make.Render(point, nullptr, {});
    }
    make.Script(respawns, "RespawnPoints");
    GameObject& course = make.Node(kTrackWaypointsNode, &root, Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t i : geometry.MarkerSamples())
    {
        GameObject& marker = make.Node("Marker", &course, geometry.centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
        make.Render(marker, &markerMesh, {&paint});
        marker.QueryComponent<Renderer>()->SetEnabled(false);
    }
    make.Script(course, "WaypointCourse");

    // The backdrop the track's variant asks for: the sun, low in the south-west.
    GameObject& backdrop = make.Node("Backdrop", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& sun = make.Node("BackdropSun", &backdrop, Vector3f(0.0f, 80.0f, 0.0f));
    sun.GetTransform().SetRotation(Facing(Vector3f(0.4f, -0.7f, 0.6f)));
    AddComponent(sun, ClassID::Light, nullptr, nullptr);
    Light& light = *sun.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.96f, 0.88f, 1.0f));
    light.SetIntensity(0.8f);
    // The track lighting finds the sun's light through the backdrop's light reference.
    auto* lightRef = static_cast<game::SceneLightRef*>(make.Script(backdrop, "SceneLightRef"));
    lightRef->light = static_cast<kavraengine::Light*>(ScriptingWrapperForObject(&light));

    make.KeepNodes();
    out.resources.emplace_back(GameTrackPrefabName(), &root);
    out.resources.emplace_back(GameBackdropPrefabName(), &backdrop);
}
namespace
{
// Track 2 of the game data: the race places the car at its configured start point, so the loop's first
// centre-line sample (the start marker, heading +z) stands there.
Vector3f SecondTrackOrigin()
{
    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack2();
    const kavraengine::Vector3 start = track->GetStartPosition();
    const Vector3f first = gametest::StadiumGeometry(GameTrackShape()).centre.front();
    return Vector3f(start.x - first.x, 0.0f, start.z - first.z);
}
} // namespace

std::string SecondGameTrackPrefabName()
{
    char buffer[256];
    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack2();
    return track->GetPrefabName() != nullptr ? vantor::StringToUtf8(track->GetPrefabName(), buffer, sizeof(buffer))
                                             : std::string();
}

std::string SecondGameBackdropPrefabName()
{
    vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::CreateTrack2();
    return game::texts::kRaceTrackExtraPrefabPrefix + std::to_string(track->backdropVariant);
}

void MakeSecondGameTrack(GameTrackObjects& out)
{
    namespace texts = game::texts;
    TrackMaker make(out);
    for (const char* className : kTrackScriptClasses)
        make.AddScriptAsset(className);
    const Vector3f origin = SecondTrackOrigin();
    const gametest::StadiumShape shape = GameTrackShape();
    const gametest::StadiumGeometry geometry(shape);
    Mesh& roadMesh = make.MeshOf("HarbourRoad", geometry.RoadMesh());
    Mesh& wallMesh = make.MeshOf("HarbourWall", geometry.WallMesh());
    Mesh& markerMesh = make.MeshOf("HarbourMarker", BoxData(0.25f));
    // The harbour's darker tarmac, sandy verges and a blue sea wall tell its captures from track 1's.
    Object& asphalt = make.MaterialNamed("HarbourAsphalt", ColorRGBAf(0.17f, 0.18f, 0.2f, 1.0f));
    Object& verge = make.MaterialNamed("HarbourVerge", ColorRGBAf(0.72f, 0.64f, 0.44f, 1.0f));
    Object& seaWall = make.MaterialNamed("HarbourSeaWall", ColorRGBAf(0.2f, 0.36f, 0.62f, 1.0f));
    Object& paint = make.MaterialNamed("HarbourMarkerPaint", ColorRGBAf(0.95f, 0.85f, 0.1f, 1.0f));

    // The root stays at the world's origin (the race may place the prefab there); every node below it at its
    // place on the loop moved by the origin, the meshes made about their nodes.
    GameObject& root = make.Node("Harbour", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    make.Script(root, "TrackSetup");
    GameObject& road = make.Node("RoadCollider", &root, origin);
    make.Render(road, &roadMesh, {&asphalt, &verge});
    GameObject& wall = make.Node("SeaWall", &root, origin);
    make.Render(wall, &wallMesh, {&seaWall});
    GameObject& start = make.Node(texts::kTrackStartMarker, &root, origin + geometry.centre.front());
    start.GetTransform().SetRotation(Facing(geometry.Heading(0)));
    GameObject& checkpoints = make.Node(kTrackCheckpointsNode, &root, origin);
    const float across = 2.0f * (shape.roadHalfWidth + shape.vergeWidth);
    for (size_t i : geometry.GateSamples())
    {
        GameObject& gate = make.Node("Gate", &checkpoints, origin + geometry.centre[i] + Vector3f(0.0f, 1.0f, 0.0f));
        gate.GetTransform().SetRotation(Facing(geometry.Heading(i)));
        AddComponent(gate, ClassID::BoxCollider, nullptr, nullptr);
        BoxCollider& box = *gate.QueryComponent<BoxCollider>();
        box.SetSize(Vector3f(across, 2.0f, 1.0f));
        box.SetIsTrigger(true);
        make.Render(gate, nullptr, {});
        make.Script(gate, "CheckpointGate");
    }
    make.Script(checkpoints, "CheckpointTracker");
    GameObject& respawns = make.Node(kTrackRespawnsNode, &root, origin);
    for (size_t i : geometry.RespawnSamples())
    {
        GameObject& point =
            make.Node("Respawn", &respawns, origin + geometry.centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
        point.GetTransform().SetRotation(Facing(geometry.Heading(i)));
        make.Render(point, nullptr, {});
    }
    make.Script(respawns, "RespawnPoints");
    GameObject& course = make.Node(kTrackWaypointsNode, &root, origin);
    for (size_t i : geometry.MarkerSamples())
    {
        GameObject& marker =
            make.Node("Marker", &course, origin + geometry.centre[i] + Vector3f(0.0f, 0.5f, 0.0f));
        make.Render(marker, &markerMesh, {&paint});
        marker.QueryComponent<Renderer>()->SetEnabled(false);
    }
    make.Script(course, "WaypointCourse");

    // Its backdrop variant: a higher sun from the south-east, which the track lighting finds as track 1's.
    GameObject& backdrop = make.Node("HarbourBackdrop", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& sun = make.Node("HarbourSun", &backdrop, Vector3f(0.0f, 90.0f, 0.0f));
    sun.GetTransform().SetRotation(Facing(Vector3f(-0.3f, -0.8f, 0.5f)));
    AddComponent(sun, ClassID::Light, nullptr, nullptr);
    Light& light = *sun.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.98f, 0.94f, 1.0f));
    light.SetIntensity(0.85f);
    auto* lightRef = static_cast<game::SceneLightRef*>(make.Script(backdrop, "SceneLightRef"));
    lightRef->light = static_cast<kavraengine::Light*>(ScriptingWrapperForObject(&light));

    make.KeepNodes();
    out.resources.emplace_back(SecondGameTrackPrefabName(), &root);
    out.resources.emplace_back(SecondGameBackdropPrefabName(), &backdrop);
}
} // namespace gamebundle
