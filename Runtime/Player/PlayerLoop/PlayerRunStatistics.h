#pragma once

// What one run of the player went through, counted where it happens, for the shell's closing summary
// and its exit status. Reset by the engine's start-up. The counts are atomic: a managed exception may be
// logged on the loading thread.

#include <atomic>
#include <string>
#include <vector>

struct PlayerRunStatistics
{
    std::atomic<int> levelsLoaded{0};      // level loads integrated, the first level and additive ones
    std::atomic<int> levelLoadFailures{0}; // level loads refused: not in the build settings or no file
    std::atomic<int> collisions2D{0};      // 2D collider pairs that began touching
    std::atomic<int> triggers2D{0};        // 2D pairs that began overlapping with a trigger among them
    std::atomic<int> scriptExceptions{0};  // managed exceptions that reached the log
};

PlayerRunStatistics& GetPlayerRunStatistics();
void ResetPlayerRunStatistics();

// The level loads integrated so far, in order, by level name (the build settings' scene name, else the
// file's): the main thread records them as it integrates; the summary reads them.
void RecordLoadedLevelName(const std::string& name);
std::vector<std::string> GetLoadedLevelNames();
