#pragma once
// The fixed resource paths of the game's texts and the bundle's check of them: every path the game loads
// by a fixed text holds exactly one object among the resources. The menus' prefabs at the paths the race
// scene and the car do not fill are built here with the game's prefab builders, over the menu kit's
// atlas and font. For GameBundle.cpp.

#include <string>
#include <utility>
#include <vector>

#include "Tools/GameData/GameTrack.h"

class Object;

namespace gamebundle
{
// Every resource path the game's fixed texts name whole (not the prefixes it completes), each once.
const std::vector<std::string>& GameFixedResourcePaths();

// False with the culprit named in error when two objects claim one path (compared as the loading does,
// in lower case) or a fixed path has no object. True otherwise.
bool CheckResourcePaths(const std::vector<std::string>& fixedPaths,
                        const std::vector<std::pair<std::string, Object*>>& resources, std::string& error);

// Builds, for every fixed path of the prefabs' builders that the resources do not hold yet, its prefab into
// the resources file's objects and paths (the menu kit's assets must be made; the managed runtime must
// run). Paths no builder fills stay empty for the check to name.
void AddMissingMenuPrefabs(GameTrackObjects& resources);
} // namespace gamebundle
