#pragma once

// A race car built in code, until the rig builder lands: a root with the car controller; a body (box
// collider, 1245 kg, interpolated) with the drivetrain, gearbox and motion component; four wheels as its
// siblings (sphere colliders of the tyre's radius, 25 kg, a spring joint to the body with k 54000, c 500 and
// no slack, and a configurable joint with x and z locked, y free and rotation locked; joint collision off),
// each with its tyre, wheel behaviour, a pivot with a spinner and optionally a surface probe and skid
// marks. The ground is a wide flat box unless the test brings its own.

#include "Game/Tests/Support/CarPrefabs.h"
#include "Game/Tests/Support/GameTestSupport.h"

class Rigidbody;
namespace Kavra
{
class ConfigurableJoint;
}

namespace game
{
struct CarController;
struct CarWheel;
struct Drivetrain;
struct Gearbox;
struct SkidMarks;
} // namespace game

namespace gametest
{
struct CarRigOptions
{
    const char* tyreSize = "205/55R16";
    bool surfaceProbes = false; // needs a TrackSetup instance with a ground collider first
    bool skidMarks = false;     // a skid-mark child per wheel and the scene object they move under
    bool flatGround = true;
    float groundHeight = 0.0f; // top of the flat ground
    float originX = 0.0f;      // where the car stands
    float originZ = 0.0f;
};

struct CarRig
{
    ::GameObject* root = nullptr;
    ::GameObject* body = nullptr;
    ::GameObject* wheels[4] = {}; // FL, FR, RL, RR
    ::Rigidbody* bodyRigidbody = nullptr;
    game::CarController* controller = nullptr;
    game::Drivetrain* drivetrain = nullptr;
    game::Gearbox* gearbox = nullptr;
    game::CarWheel* wheel[4] = {};

    // Builds the car with its wheels resting just above the ground; the behaviours start on the next frame.
    void Build(const CarRigOptions& options = {});
    // The drivetrain ready to race in the automatic gearbox: first gear's neutral, shifting enabled.
    void ReadyToDrive();
    float Speed() const;
};

// Flat ground whose top is at the height: 400 m across, from 200 m behind the origin to 3.8 km ahead
// (the first of its boxes).
::GameObject& MakeFlatGround(float top);
} // namespace gametest
