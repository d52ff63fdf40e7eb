/*
 * Keeps one run's counters and level names in static storage; the counters are atomics used
 * without a lock, while a mutex guards the name list.
 */
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"

#include <mutex>

namespace
{
PlayerRunStatistics s_Statistics;
std::mutex s_LevelNamesMutex;
std::vector<std::string> s_LevelNames;
} // namespace

PlayerRunStatistics& GetPlayerRunStatistics()
{
    return s_Statistics;
}

void ResetPlayerRunStatistics()
{
    for (std::atomic<int>* count :
         {&s_Statistics.levelsLoaded, &s_Statistics.levelLoadFailures, &s_Statistics.collisions2D,
          &s_Statistics.triggers2D, &s_Statistics.scriptExceptions})
        count->store(0);
    std::lock_guard<std::mutex> lock(s_LevelNamesMutex);
    s_LevelNames.clear();
}

void RecordLoadedLevelName(const std::string& name)
{
    std::lock_guard<std::mutex> lock(s_LevelNamesMutex);
    s_LevelNames.push_back(name);
}

// Returns a copy made under the lock, so callers can walk it while further names are recorded.
std::vector<std::string> GetLoadedLevelNames()
{
    std::lock_guard<std::mutex> lock(s_LevelNamesMutex);
    return s_LevelNames;
}
