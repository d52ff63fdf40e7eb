#pragma once
// The game bundle's car: what the race car builder, the car-model factory and the car material loaders
// load for the default garage car on track 1: the rig, the car model at the catalogue model path, the
// visual wheel's parts, the smaller car prefabs, the body and rim finish materials, the detail, spare and
// shared scene materials, the environment textures of the track's environment and the rim's blur texture.
// For GameBundle.cpp.

#include <string>
#include <vector>

#include "Tools/GameData/GameTrack.h"

namespace gamebundle
{
// The resource paths of the default garage car (the managed runtime must run): the model prefab, the rim
// prefab and the rim's blur texture of its body kit, its body and rim finish materials.
struct DefaultCarPaths
{
    std::string model;
    std::string rim;
    std::string rimBlur;
    std::string bodyFinish;
    std::string rimFinish;
};
DefaultCarPaths GetDefaultCarPaths();

// The environment textures the race set-up loads for track 1: the texture and its variant.
std::vector<std::string> GameEnvironmentTexturePaths();

// The colour of the default car's body finish, a satin silver (the captures look for it).
inline constexpr float kGameCarPaint[3] = {0.78f, 0.79f, 0.82f};

// Makes the car's scripts, textures, materials and prefabs into out (script assets before everything
// else, as the track's; the game's shaders must be in out): objects in writing order, resources by path.
void MakeGameCar(GameTrackObjects& out);
} // namespace gamebundle
