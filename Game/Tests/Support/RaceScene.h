#pragma once

// The race scene built in code, for the race controller's tests: the scene objects the controller finds
// (the UI anchors, the camera director with its named view cameras, the input names, the lap timer and the
// time limit, the scene light, the leaderboard screen, the HUD) and its prefabs as resources (the loading
// screen, the countdown, the event information panel, the pre-race panel, the drift widgets, the replay
// store, the wheels' frictionless physic materials and the code-built test track with its gates, respawn
// points and waypoint course). Prefabs are assets: never active in the scene, cloned by the game's own
// loading.

#include <functional>

#include "Game/Tests/Support/TestTrack.h"

class GameObject;

namespace game
{
struct CameraDirector;
struct HudMessageLabel;
struct RaceHud;
struct RaceController;
struct RaceTimer;
struct TimeLimit;
struct TrackDefinition;
} // namespace game
namespace vantor
{
struct Class;
struct Object;
} // namespace vantor

namespace gametest
{
// The track prefab's resource path (the lightmap separator before its variant). The track takes the first
// track's id, so the target times and records of the game data apply to it.
inline constexpr const char* kRaceTrackPrefab = "Tracks/TestLoop_Day";

struct RaceScene
{
    using AddResource = std::function<void(const char* path, ::Object& object)>;
    using AddBehaviour = std::function<vantor::Object*(::GameObject& target, vantor::Class* klass)>;

    TestTrack track; // the prefab's objects (its instances are the loading screen's)
    ::GameObject* trackPrefab = nullptr;
    ::GameObject* controllerObject = nullptr;
    ::GameObject* anchors[5] = {};
    game::CameraDirector* director = nullptr;
    game::RaceTimer* timer = nullptr;
    game::TimeLimit* timeLimit = nullptr;
    game::TrackDefinition* definition = nullptr; // GameGlobals::CurrentTrack
    game::RaceHud* hud = nullptr;                // on the controller's object, with its controls
    game::HudMessageLabel* messageLabel = nullptr;

    // The scene objects and the prefabs; the current track's definition names the prefab.
    void Build(const AddResource& addResource, const AddBehaviour& addBehaviour,
               const TestTrackOptions& options = {});
    // The controller on its object with the timer and time limit linked (it wakes now, starts next frame).
    game::RaceController* AddController(const AddBehaviour& addBehaviour);

    // The HUD on the controller's object: its buttons, drive controls, tachometer, notice banner and
    // message label under the second anchor; the result panel prefab.
    void BuildHud(const AddResource& addResource, const AddBehaviour& addBehaviour);

    // Makes the object tree an asset: every object and component persistent, so nothing of it is active
    // in the scene; the game's instantiation makes scene objects of it.
    static void MakeAsset(::GameObject& root);
};
} // namespace gametest
