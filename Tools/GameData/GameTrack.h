#pragma once
// The game bundle's track: a stadium circuit built in code as a prefab under track 1's prefab name, with
// the markers the track set-up reads, and the physic materials of the track and the wheels. For
// GameBundle.cpp.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/Tests/Support/StadiumGeometry.h"

class Object;
class GameObject;

namespace gamebundle
{
// The circuit's shape: two 300-m straights and two half circles of 500 m (centre line), a road 28 m wide.
gametest::StadiumShape GameTrackShape();
// [m] how far up the right straight from the lap line the start marker stands: the grid's eight slots
// reach 56 m back from it.
inline constexpr float kGameGridDepth = 64.0f;
// [m] the lap line (the first gate) stands at least this far ahead of the start marker, at the centre-line
// sample GameLapLineSample(); the other gates follow it at quarters of the loop.
inline constexpr float kGameLapLineAhead = 4.0f;
size_t GameLapLineSample();

// The game behaviours of the track, by managed class name.
inline constexpr const char* kTrackScriptClasses[] = {"TrackSetup",    "CheckpointTracker", "CheckpointGate",
                                                      "RespawnPoints", "WaypointCourse",    "KnockableCone",
                                                      "SceneLightRef"};
// The physic materials (resources) the track set-up, the knockable props and the wheels (A and B) load.
inline constexpr const char* kGamePhysicMaterials[] = {
    game::texts::kRoadPhysicMaterial, game::texts::kBarrierPhysicMaterial,
    game::texts::kKnockablePhysicMaterial, game::texts::kWheelPhysicMaterialA,
    game::texts::kWheelPhysicMaterialB};
// Names of the track root's direct children that are not marker objects.
inline constexpr const char* kTrackCheckpointsNode = "Checkpoints";
inline constexpr const char* kTrackRespawnsNode = "RespawnPoints";
inline constexpr const char* kTrackWaypointsNode = "Waypoints";

// What the resources file holds: every object in writing order, the resources by path and the shaders
// the game finds by name.
struct GameTrackObjects
{
    std::vector<Object*> objects;
    std::vector<std::pair<std::string, Object*>> resources;
    std::vector<std::pair<std::string, Object*>> shaders;
};

// The prefab's resource path: the game data's prefab name of track 1 (the managed runtime must run).
std::string GameTrackPrefabName();

// The resource path of the backdrop prefab that track 1's backdrop variant asks for (a sun light).
std::string GameBackdropPrefabName();

// Makes the track's scripts, meshes, materials, physic materials and the prefab into out (the managed
// runtime and the host's classes must run, the game's shaders be in out). The objects live until the
// registry is emptied.
void MakeGameTrack(GameTrackObjects& out);

// The second track, track 2 of the game data (the journey races on it): the same loop as track 1 with
// its own meshes, materials and markers, moved so that its start marker stands at the start point the
// track's data places the car at; its prefab under track 2's prefab name and the backdrop its variant asks
// for. It uses the physic materials MakeGameTrack makes (made before).
std::string SecondGameTrackPrefabName();
std::string SecondGameBackdropPrefabName();
void MakeSecondGameTrack(GameTrackObjects& out);
} // namespace gamebundle
