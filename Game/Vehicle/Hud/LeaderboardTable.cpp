#include "Game/Vehicle/Hud/LeaderboardTable.h"

#include "Game/Data/GarageCar.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

LeaderboardEntry* LeaderboardEntry::New()
{
    return vantor::New<LeaderboardEntry>();
}

void LeaderboardTable::ClearRows()
{
    entries = EntryList::New();
}

void LeaderboardTable::ShowEntries(int32_t position)
{
    ownIndex = position;
}

namespace
{
void LeaderboardEntry_ctor(LeaderboardEntry*, const Method*) {}
void LeaderboardTable_ctor(LeaderboardTable* self, const Method*)
{
    Ref<LeaderboardTable> table(self);
    ke::ScriptBehaviour::Construct(table.Get());
    table->animateFrame = true;
    table->firstShow = true;
    table->ownIndex = -1;
}
LeaderboardTable::EntryList* LeaderboardTable_GetEntries(LeaderboardTable* self, const Method*)
{
    return Ref<LeaderboardTable>(self)->GetEntries();
}
void LeaderboardTable_SetEntries(LeaderboardTable* self, LeaderboardTable::EntryList* list, const Method*)
{
    Ref<LeaderboardTable>(self)->SetEntries(list);
}
void LeaderboardTable_ClearRows(LeaderboardTable* self, const Method*)
{
    Ref<LeaderboardTable>(self)->ClearRows();
}
void LeaderboardTable_ShowEntries(LeaderboardTable* self, int32_t position, const Method*)
{
    Ref<LeaderboardTable>(self)->ShowEntries(position);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

VANTOR_CLASS_BEGIN(LeaderboardEntry, "", "LeaderboardEntry", vantor::Object, kTypePublic)
VANTOR_FIELD(rank, kFieldPublic)
VANTOR_FIELD(car, kFieldPublic)
VANTOR_FIELD(playerName, kFieldPublic)
VANTOR_FIELD(score, kFieldPublic)
VANTOR_METHOD(".ctor", &LeaderboardEntry_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(LeaderboardTable, "", "LeaderboardTable", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(animateFrame, kFieldPublic)
VANTOR_FIELD(entries, kFieldPublic)
VANTOR_FIELD(firstShow, kFieldPublic)
VANTOR_FIELD(ownIndex, kFieldPublic)
VANTOR_METHOD(".ctor", &LeaderboardTable_ctor)
VANTOR_METHOD("GetEntries", &LeaderboardTable_GetEntries)
VANTOR_METHOD("SetEntries", &LeaderboardTable_SetEntries)
VANTOR_METHOD("ClearRows", &LeaderboardTable_ClearRows)
VANTOR_METHOD("ShowEntries", &LeaderboardTable_ShowEntries)
VANTOR_CLASS_END()
} // namespace game
