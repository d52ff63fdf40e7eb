#pragma once

// The race scene's objects made in code, once for the race controller's tests and the game bundle's race
// level: the scene objects the controller finds (the UI anchors, the camera director with its named view
// cameras, the input names, the lap timer and the time limit, the scene light, the leaderboard screen) and
// its prefabs as resources (the loading screen, the countdown, the event information panel, the drift
// widgets and the replay store); then the HUD on the controller's object with its controls, and the result
// panel prefab. The track and the current track's definition are the caller's.

#include <functional>

class GameObject;
class Object;

namespace game
{
struct CameraDirector;
struct HudMessageLabel;
struct RaceHud;
struct RaceTimer;
struct TimeLimit;
} // namespace game
namespace vantor
{
struct Class;
struct Object;
} // namespace vantor

namespace gametest
{
struct RaceSceneHooks
{
    // Registers a prefab's root at its resource path.
    std::function<void(const char* path, ::Object& object)> addResource;
    // Adds the game behaviour of the managed class to the object; its managed instance.
    std::function<vantor::Object*(::GameObject& target, vantor::Class* klass)> addBehaviour;
    // The pre-race panel's stand-in (its root alone); off where the menus' own prefab takes its path.
    bool preRacePanelStandIn = true;
};

struct RaceSceneObjects
{
    ::GameObject* anchors[5] = {};
    ::GameObject* controllerObject = nullptr;
    game::CameraDirector* director = nullptr;
    game::RaceTimer* timer = nullptr;
    game::TimeLimit* timeLimit = nullptr;
    game::RaceHud* hud = nullptr; // on the controller's object, with its controls
    game::HudMessageLabel* messageLabel = nullptr;

    // The scene objects and the prefabs but the track.
    void BuildScene(const RaceSceneHooks& hooks);
    // The controller's object (named "RaceController") with the HUD: its buttons, drive controls,
    // tachometer, notice banner and message label under the second anchor; the result panel prefab.
    void BuildHud(const RaceSceneHooks& hooks);
};
} // namespace gametest
