#pragma once

// The prefabs the car builders instantiate, made in code once for the game tests and the game bundle: the
// visual wheel's parts (tyre, hub, angled part and a rim with its sharp-rim and blur-disc children) and the
// drivable car's pieces (the rig, a car model, the wheel fitting, the body companion, the default extras,
// the body overlay and the offset attachment). What differs between the two users goes through the hooks:
// how a game behaviour is added (a running scene adds it at once, the bundle writes it) and what becomes of
// the resources and assets.

#include <functional>

#include "Runtime/Foundation/Math/Vector3f.h"

class GameObject;
class Object;
namespace Kavra
{
class ConfigurableJoint;
}
namespace vantor
{
struct Object;
}

namespace gametest
{
struct CarPrefabHooks
{
    // Adds the game behaviour of the class (its managed name in the game image) to the object; its
    // managed instance.
    std::function<vantor::Object*(::GameObject& target, const char* className)> addScript;
    // Registers the object at its resource path.
    std::function<void(const char* path, ::Object& object)> addResource;
    // A material of the name for a rendered part; empty: a bare material with no shader.
    std::function<::Object&(const char* name)> makeMaterial;
    // Hands over each mesh and material the prefabs use (may be empty).
    std::function<void(::Object& asset)> keepAsset;
};

struct CarPrefabOptions
{
    // Where the prefabs' roots stand (the tests keep them far below their scenes).
    Vector3f position = Vector3f(0.0f, -100.0f, 0.0f);
    // Every rig's wheels have the waypoint driver's reference as their first child (mirrored on the front
    // right). The race's rig adds a waypoint driver on the root; the body's track-map marker and impact
    // sounds; on each wheel a surface probe, the skid-mark child and the smoke; dynamic bodies. Otherwise
    // the builder tests' bare rig of kinematic bodies.
    bool raceRig = false;
    // With the race rig, the body holds the car's sounds (the impacts, the engine's rpm bands and the
    // three tyre sounds, their looping clips made here) and the model the backfire's three sources.
    // The model's body part is shaped like a car (1.8 m wide, 1.2 m high, 4.2 m long, its floor at the
    // model's origin) instead of a unit box, and the two quality objects are rendered parts too (the
    // model's offset sets the shadows of every child's renderer when it starts).
    bool carShapedBody = false;
};

// The race rig's engine sound: one layer per rpm band [rpm], the low one heard from idle, the high one
// to the limiter.
struct CarEngineBand
{
    const char* name;
    float low;
    float high;
    bool fadeIn;
    bool fadeOut;
};
inline constexpr CarEngineBand kCarEngineBands[] = {{"EngineLow", 0.0f, 6000.0f, false, true},
                                                    {"EngineHigh", 3500.0f, 9000.0f, true, false}};
// The race rig's tyre sound objects under the body: the squeal, the rolling noise and the slide noise.
inline constexpr const char* kCarSoundObjectNames[] = {"TyreSqueal", "RollNoise", "SlideNoise"};

struct CarPrefabRoots
{
    ::GameObject* rig = nullptr;
    ::GameObject* model = nullptr;
    ::GameObject* fitting = nullptr;
    ::GameObject* companion = nullptr;
    ::GameObject* extras = nullptr;
    ::GameObject* overlay = nullptr;
    ::GameObject* attachment = nullptr;
};

// The names of the car model's rendered parts: the body paint part, the second and third parts, the
// detail parts, two colour parts and a low-detail part.
inline constexpr const char* kCarModelPartNames[] = {"Body",   "Trim", "Shell", "Glass",       "LampFront",
                                                     "ChromeTrim", "Chrome", "Grille", "Tint", "Badge",
                                                     "CaliperLeft", "CaliperRight", "LowDetail"};

// The rig at RaceCarRigResource, the model at modelPath and the five smaller prefabs at their resources.
CarPrefabRoots MakeCarPrefabs(const CarPrefabHooks& hooks, const char* modelPath,
                              const CarPrefabOptions& options = {});

// The tyre, hub and angled-part prefabs at their resources and the rim prefab at rimPath: no renderer of
// its own, a sharp rim and a blur disc of unit diameter below it. The tyre model is rings of 12 vertices on
// a circle of radius 0.3 at z = 0 and +-0.1, +-0.2, +-0.3 (the rings the tyre shaper moves).
void MakeWheelPartPrefabs(const CarPrefabHooks& hooks, const char* rimPath);
// The wheel's guide: a configurable joint with x and z locked, y free and rotation locked, joint collision
// off (connected to no body yet).
Kavra::ConfigurableJoint& AddWheelGuide(::GameObject& wheel);
} // namespace gametest
