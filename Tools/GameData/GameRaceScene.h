#pragma once
// The game bundle's race level: the race scene's objects as the game tests build them (the UI anchors,
// the camera director with its named views, the input names, the lap timer and the time limit, the scene
// light, the leaderboard screen, the HUD with its controls on the controller's object, the race
// controller) and its prefabs as resources (the loading screen, the countdown, the event information
// panel, the drift widgets, the replay store and the result panel), and the screen fader's overlay prefab.
// For GameBundle.cpp.

#include <vector>

#include "Runtime/Foundation/Math/Vector3f.h"
#include "Tools/GameData/GameTrack.h"

namespace gamebundle
{
// Makes the race scene: its prefabs and the script assets of its behaviours into resources (the script
// assets first), its scene objects, each game object with its components, into scene (the managed runtime
// and the host's classes must run). The camera director looks at startPosition until the car is built.
void MakeGameRaceScene(GameTrackObjects& resources, std::vector<Object*>& scene, const Vector3f& startPosition);
} // namespace gamebundle
