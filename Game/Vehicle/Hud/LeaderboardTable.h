#pragma once

// The leaderboard table of the leaderboard screen: its entries (rank, car, player name, score) and the
// player's position. So far the members the screen calls: the entries are kept and the position
// stored; the rows, their widgets and the opening animation come with the table itself.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct GarageCar;

// One row of a board (a plain record, filled field by field).
struct LeaderboardEntry : vantor::Object
{
    VANTOR_DECLARE_CLASS(LeaderboardEntry);
    int32_t rank; // 1-based
    vantor::Ref<GarageCar> car;
    vantor::Ref<vantor::ManagedString> playerName;
    int32_t score;

    static LeaderboardEntry* New();
};

struct LeaderboardTable : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(LeaderboardTable);
    using EntryList = vantor::List<vantor::Ref<LeaderboardEntry>>;

    bool animateFrame; // shows the frame (and the player's row marker) with the table; initially true
    vantor::Ref<EntryList> entries;
    bool firstShow; // initially true
    int32_t ownIndex; // the position the screen gave; -1 none

    EntryList* GetEntries() { return entries.Get(); }
    void SetEntries(EntryList* list) { entries = list; }
    // Starts an empty entry list.
    void ClearRows();
    // Shows the entries with the player's position.
    void ShowEntries(int32_t position);
};
} // namespace game
