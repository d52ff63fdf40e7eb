#pragma once

// Levels (scenes): turning a level name or index into its files, remembering the loaded level, keeping
// the objects registered through DontDestroyOnLoad across single loads, and the main-thread half of a
// level load in one of three modes (single, additive, main data). The loading thread's half is the
// preload manager's. Main thread only.

#include <cstdint>
#include <string>

#include "Runtime/Foundation/Containers/DynamicArray.h"

class Object;
class AwakeFromLoadQueue;
class PreloadLevelOperation;

struct LoadedLevelState
{
    // Build-settings index of the loaded level; -1 when it came from a memory file.
    int32_t loadedLevelIndex = -1;
    // Instance IDs registered through DontDestroyOnLoad (0 for null), duplicates kept.
    DynamicArray<int32_t> dontDestroyList;
    // Name of a level loaded from a memory file.
    std::string loadedLevelName;
    // Recorded when such a level is resolved; becomes the loaded name when its load integrates.
    std::string pendingLevelName;
    bool loadedByName = false;

    // Empties the list and both names; the index as given.
    void Reset(int levelIndex);
};

LoadedLevelState& GetLoadedLevelState();

// Resolves a level by name (index -1) or by index into its scene and shared-asset paths. False, with
// the not-in-the-build-settings error, for a level that is neither held in memory nor present as a file.
bool GetLevelPathAndAssetPath(const std::string& levelName, int levelIndex, std::string& scenePath,
                              std::string& assetPath, int& outIndex);
// Whether the persistent manager holds a memory file "BuildPlayer-" + name.
bool IsLevelInMemoryFile(const std::string& levelName);
// The object survives every single level load, with its hierarchy and what it refers to.
void DontDestroyOnLoad(Object* object);
// The build settings' name of the loaded level, the memory file's level name, or "".
std::string GetLoadedLevelName();

// The main-thread halves, called by PreloadLevelOperation once the loading thread has read the objects
// into the queue.
void LoadLevel(int levelIndex, const std::string& scenePath, AwakeFromLoadQueue& queue);
void IntegrateAdditiveLevel(const std::string& scenePath, AwakeFromLoadQueue& queue);
void IntegrateMainDataLevel(AwakeFromLoadQueue& queue);
// Destroys the previous level's game objects (all but persistent and protected ones) and level
// managers, and prints the unload time.
void UnloadPreviousLevel();
// Merges the lightmaps of an additive load's LightmapSettings into the current ones.
void CheckLevelLightmapSettings(AwakeFromLoadQueue& queue);
// "Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps", "RNM"; "" for any other value.
const char* GetLightmapsModeName(int mode);

// The engine side of "KavraEngine.Application::LoadLevelAsync": the queued operation (one reference for
// the caller), or null (reported) when the level cannot be resolved.
PreloadLevelOperation* LoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                      bool mustCompleteNextFrame);
