#pragma once

// Achievements, scores and leaderboards of the social service (GameCenter.h holds the common ground):
// descriptions and achievements loaded into managed records, progress and scores reported, a board's
// scores loaded for a managed leaderboard or for a single query, and the service's two views.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace gamekit
{
class Leaderboard;
}

// The native side of a managed leaderboard: the service's board and the managed object (held by a
// handle). Made by each load request; the managed object's Dispose releases it. A completion that comes
// after Dispose finds the record marked and delivers nothing.
class NativeLeaderboard
{
public:
    static NativeLeaderboard* Create(ScriptingObjectPtr managed);
    static NativeLeaderboard* CreateWithPlayerIDs(ScriptingObjectPtr managed, const std::vector<std::string>& playerIDs);
    // The board's category, scopes and range set, then its scores loaded.
    void Load(const char* leaderboardID, int32_t rangeStart, int32_t rangeLength, int32_t playerScope,
              int32_t timeScope);
    bool IsLoading() const;
    // Releases the board and frees the record (a load still running delivers nothing).
    static void Release(NativeLeaderboard* record);
    // At the engine's shutdown, while the script runtime still runs: every record not released yet, its
    // managed object's first field (the record's address) set to 0 first.
    static void ReleaseAllNativeLeaderboards();
    // A new run: the earlier run's records are freed, their handles (of its runtime) forgotten.
    static void ForgetAllNativeLeaderboards();

    const std::shared_ptr<gamekit::Leaderboard>& GetBoard() const { return m_State->board; }

private:
    struct State
    {
        std::shared_ptr<gamekit::Leaderboard> board;
        uint64_t managed = 0;
        bool disposed = false;
    };
    explicit NativeLeaderboard(std::shared_ptr<State> state) : m_State(std::move(state)) {}
    std::shared_ptr<State> m_State;
};

// The cached percentage of an identifier (-1 without a cache or an entry).
double GetCachedAchievementPercent(const std::string& identifier);

void ResetGameCenterAchievementsForNewRun();
