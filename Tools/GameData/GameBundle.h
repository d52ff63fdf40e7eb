#pragma once
// The game bundle's data folder: the settings a race of the game needs (build settings with the game's
// levels by name, the race layers, the input axes and buttons, quality levels), its levels and the game's
// behaviour scripts, made with the engine's own classes and writers from the classes the host registers.
// The same build writes the same bytes on every run. The engine's sample bundle (Tools/SampleData) holds the
// shared machinery.

#include <cstdint>
#include <string>
#include <vector>

namespace gamebundle
{
// What WriteGameDataFolder writes. The race-only bundle (of `make race`): a boot level whose launcher
// stands in for the menus, the race, the results and the main menu, the last two with the exit. The game
// (of `make game`): the 27 levels of the scene values in scene order, the menus written from their scene
// builders (GameMenuLevels.h) and the race of the race-only bundle. firstScene (the game only; -1: none)
// puts that scene's level first, as level 0 in "mainData", and the others after it in scene order, so that a
// run starts in that scene (the levels are loaded by name).
enum class GameBundleKind
{
    kRace,
    kGame,
};
struct GameBundleOptions
{
    GameBundleKind kind = GameBundleKind::kRace;
    int32_t firstScene = -1;
};

// The files WriteGameDataFolder writes, relative to the data folder, in writing order (the runtime
// metadata "Managed/global-metadata.dat" is the player's --write-metadata output): of the race-only
// bundle, and of a bundle of that many levels.
const std::vector<std::string>& GameFileNames();
std::vector<std::string> GameFileNamesFor(size_t levelCount);

// The levels of the build settings, in build order: the boot level (level 0, in "mainData"), then the
// race, the results and the main menu, each named by its scene's value name.
const std::vector<int32_t>& GameLevelScenes();
// The levels of the bundle the options describe, in build order (by scene value; its name names it).
std::vector<int32_t> GameLevelScenesOf(const GameBundleOptions& options);

// The layers the bundle's tag manager names (beyond the built-in ones), by number.
struct GameLayer
{
    int index;
    const char* name;
};
const std::vector<GameLayer>& GameLayers();

// The input manager's axes and buttons: a name with its keyboard keys (key names; empty for none).
struct GameInput
{
    const char* name;
    const char* positive;
    const char* negative;
};
const std::vector<GameInput>& GameInputs();

// Every level's render settings: this ambient light and a skybox material of the six-pass sky shader.
inline constexpr float kGameAmbientLight[3] = {0.42f, 0.44f, 0.5f};

// Starts the managed runtime over the player's managed images with the game's among them (writing their
// runtime metadata into dataFolder + "/Managed" first; the runtime then stays for the process), registers
// and starts the host's classes, writes every file of GameFileNames into dataFolder (made when missing),
// and leaves the object registry empty and the class table cleared again. The object model's static parts
// must be up and no class registered. False, with the reason in error, when the runtime cannot start, a
// scene value has no builder, two objects claim one resource path, the first scene is not a scene value or
// a file cannot be written.
bool WriteGameDataFolder(const std::string& dataFolder, std::string& error);
bool WriteGameDataFolder(const std::string& dataFolder, const GameBundleOptions& options, std::string& error);
} // namespace gamebundle
