#pragma once

// A race track and a race car built in code, for the race and car tests.
//
// TestTrack: a stadium loop on the ground plane (two straights along z at x = +-radius joined by two half
// circles), driven with left turns from the start on the right straight heading +z. The road object
// ("RoadCollider", with TrackSetup on the track's root) has two sub-meshes: the road ("Asphalt", kind 0)
// and the verges on both sides ("Grass" with blue vertex colours, which the surface probes read as kind 2).
// Walls stand beyond the verges; trigger gates (a CheckpointTracker), respawn points and a waypoint course
// along the centre line stand beside the track's root.
//
// RigCar: the race car as the car's builder makes it, over a rig made in code (the body and four wheel
// objects with their bodies, colliders, spring and guide joints, tyres, wheels and pivots; the front-right
// wheel's first child mirrored for the waypoint driver): SuspensionRig sets it up from the game data's
// specification 13 (205/55R16 tyres, rear-wheel drive, 1240 kg), then the drive components join the body and
// the car controller the root.

#include <functional>
#include <vector>

#include "Game/Tests/Support/CarPrefabs.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Tests/Support/StadiumGeometry.h"
#include "Runtime/Foundation/Math/Vector3f.h"

class Rigidbody;

namespace game
{
struct BodyDynamics;
struct CarController;
struct CarSpec;
struct CarSteering;
struct CarWheel;
struct CheckpointTracker;
struct Drivetrain;
struct GarageCar;
struct Gearbox;
struct SuspensionRig;
struct TrackSetup;
struct TyreModel;
struct WaypointDriver;
} // namespace game

namespace gametest
{
// The layers the car and the track use, registered by RegisterRaceLayers.
inline constexpr int kCarLayerIndex = 8;
inline constexpr int kWheelLayerIndex = 9;
inline constexpr int kFrozenCarLayerIndex = 10;
inline constexpr int kBarrierLayerIndex = 12;
void RegisterRaceLayers();

// The loop's shape (Game/Tests/Support/StadiumGeometry.h).
using TestTrackOptions = StadiumShape;

struct TestTrack
{
    TestTrackOptions options;
    StadiumGeometry geometry;     // of options, made by Build
    ::GameObject* root = nullptr; // TrackSetup
    ::GameObject* road = nullptr;
    ::GameObject* wall = nullptr;
    ::GameObject* checkpoints = nullptr; // CheckpointTracker with the gates
    ::GameObject* respawns = nullptr;    // RespawnPoints
    ::GameObject* course = nullptr;      // WaypointCourse with the markers
    game::TrackSetup* setup = nullptr;
    game::CheckpointTracker* tracker = nullptr;
    std::vector<Vector3f> centre;  // centre-line samples in driving order (the loop closes on the first)
    std::vector<Vector3f> outward; // unit normals pointing away from the loop's middle
    float length = 0.0f;           // [m] of the centre line

    void Build(const TestTrackOptions& chosen = {});
    Vector3f StartPosition() const { return centre.front(); }
    // [m] the signed distance of a point from the centre line, positive outward.
    float OffsetFromCentre(const Vector3f& point) const;
    // [m] distance along the centre line of the sample nearest the point.
    float DistanceAlong(const Vector3f& point) const;
    // The index of the centre-line sample nearest the point (on the ground plane).
    size_t NearestSample(const Vector3f& point) const;
};

struct RigCarOptions
{
    bool surfaceProbes = false;
    bool waypointDriver = false;
    Vector3f position = Vector3f(0.0f, 0.0f, 0.0f); // on the ground under the car's middle
    float groundHeight = 0.0f;
};

struct RigCar
{
    using AddResource = std::function<void(const char* path, ::Object& object)>;

    ::GameObject* root = nullptr;
    ::GameObject* body = nullptr;
    ::GameObject* wheels[4] = {}; // FL, FR, RL, RR
    ::Rigidbody* bodyRigidbody = nullptr;
    game::GarageCar* garageCar = nullptr;
    game::CarSpec* spec = nullptr;
    game::SuspensionRig* rig = nullptr;
    game::CarController* controller = nullptr;
    game::BodyDynamics* motion = nullptr;
    game::Drivetrain* drivetrain = nullptr;
    game::Gearbox* gearbox = nullptr;
    game::CarSteering* steering = nullptr;
    game::WaypointDriver* driver = nullptr;
    game::CarWheel* wheel[4] = {};
    game::TyreModel* tyre[4] = {};
    float startBodyHeight = 0.0f; // [m] of the body when built (wheels touching the ground)

    // The tyre, hub, angled-part and rim resources of the visual wheels, at their resource paths.
    static void AddWheelPartResources(const AddResource& addResource);
    // Builds and enables the car; the behaviours start on the next frame.
    void Build(const RigCarOptions& options = {});
    // First gear's neutral of the automatic gearbox, shifting enabled.
    void ReadyToDrive();
    float Speed() const;
    Vector3f BodyPosition() const;
};

// The wheels' physic materials at their resource paths (the race controller gives the wheels the first at
// go): frictionless, with the Minimum combine mode so that no ground material adds friction. The wheel bodies
// do not turn (their guides lock rotation), so their spheres slide along the road; the tyre model gives all
// of the wheels' grip as forces, and a sphere with friction would drag the car by friction x weight (the
// world's default material: 0.6, about 7.9 kN for a 1345 kg car).
void AddTyreMaterials(const RigCar::AddResource& addResource);

// The prefabs of the car builder, made in code (active objects far below the scene; nothing runs a frame
// over them in the builder tests): the rig (a root with the car controller over the body with its
// motion component and rigid body and four wheels with bodies, colliders, joints, tyres, wheels, the
// waypoint driver's references (mirrored on the front right) and pivots), the wheel fitting, the body companion, the default extras, the body overlay, the offset
// attachment, and a car model (a display flag and a body-model offset on its root; rendered parts named
// as the builders and the factory look for them: the body paint part, the second and third parts, detail
// parts 1-6 with the excluded variant of 3, two colour parts and a low-detail part).
struct CarBuildPrefabs : CarPrefabRoots
{
    // Makes them and registers each at its resource path, the model at `modelPath`.
    void Add(const RigCar::AddResource& addResource, const char* modelPath);
};
} // namespace gametest
