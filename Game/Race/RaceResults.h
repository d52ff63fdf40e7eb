#pragma once

// The record of the last race: what the race controller stores at the finish, what the lap timer adds at
// each lap line, and what the HUD's result sequence and the menus' results screen read afterwards. It
// lives for the whole run, so the menus read it after the race scene is gone. The class initialiser makes
// the two per-lap lists empty; Reset gives each its first element (lap 0).

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct RaceResults : vantor::Object
{
    VANTOR_DECLARE_CLASS(RaceResults);

    using IntList = vantor::List<int32_t>;
    using BoolList = vantor::List<bool>;

    // Per lap (index = the timer's lap index): the trigger zones passed in that lap.
    static vantor::Ref<IntList> lapCounts;
    // Per lap: true until the lap's first incident.
    static vantor::Ref<BoolList> cleanLaps;
    static bool targetBeaten;
    static float raceTime; // [s] total time plus the current lap's
    static int32_t resultIndex;
    static int32_t score;
    static int32_t targetCount;
    static vantor::Ref<vantor::ManagedString> raceTimeText;
    static int32_t gameMode;

    // Clears the result of a new race; resultIndex, raceTimeText and gameMode keep their values.
    static void Reset();

    // The two lists (after the class initialiser ran).
    static IntList* GetLapCounts();
    static BoolList* GetCleanLaps();

    static bool GetTargetsEnabled();
    static void SetTargetsEnabled(bool value);
    static float GetRaceTime();
    static void SetRaceTime(float value);
    static int32_t GetResultIndex();
    static void SetResultIndex(int32_t value);
    static int32_t GetScore();
    static void SetScore(int32_t value);
    static int32_t GetAchievedValue();
    static void SetAchievedValue(int32_t value);
    static vantor::ManagedString* GetRaceTimeText();
    static void SetRaceTimeText(vantor::ManagedString* value);
    static int32_t GetGameMode();
    static void SetGameMode(int32_t value);
};
} // namespace game
