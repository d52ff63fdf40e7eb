/*
 * Holds the last race's result in static storage, so no instance is ever needed to read or write
 * it. Every accessor, and Reset as well, first makes sure the class initialiser has run, because
 * that is what creates the two list objects. RaceTimer then appends one element to each list at a
 * lap line, relying on the first element that Reset put there. The description at the end
 * publishes the same statics to the managed side.
 */
#include "Game/Race/RaceResults.h"

#include "Platform/Vantor/VantorClasses.h"

namespace game
{
vantor::Ref<RaceResults::IntList> RaceResults::lapCounts;
vantor::Ref<RaceResults::BoolList> RaceResults::cleanLaps;
bool RaceResults::targetBeaten = false;
float RaceResults::raceTime = 0.0f;
int32_t RaceResults::resultIndex = 0;
int32_t RaceResults::score = 0;
int32_t RaceResults::targetCount = 0;
vantor::Ref<vantor::ManagedString> RaceResults::raceTimeText;
int32_t RaceResults::gameMode = 0;

namespace
{
void Initialise()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<RaceResults>());
}

// Assigns the fields directly, since the accessors would ask for the class initialisation that is
// already under way.
void RaceResults_cctor(void*, const vantor::Method*)
{
    RaceResults::lapCounts = RaceResults::IntList::New();
    RaceResults::cleanLaps = RaceResults::BoolList::New();
}
void RaceResults_Reset(void*, const vantor::Method*)
{
    RaceResults::Reset();
}
} // namespace

void RaceResults::Reset()
{
    Initialise();
    targetBeaten = false;
    targetCount = 0;
    raceTime = 0.0f;
    score = 0;
    // Each list gets its lap 0 element before it replaces the old one, and the old list objects
    // are left as they were. With one element added per lap line, a race of two laps ends with
    // three elements, indices 0 to 2.
    vantor::Ref<BoolList> clean = BoolList::New();
    clean->Add(true);
    cleanLaps = clean;
    vantor::Ref<IntList> counts = IntList::New();
    counts->Add(0);
    lapCounts = counts;
}

RaceResults::IntList* RaceResults::GetLapCounts()
{
    Initialise();
    return lapCounts.Get();
}

RaceResults::BoolList* RaceResults::GetCleanLaps()
{
    Initialise();
    return cleanLaps.Get();
}

bool RaceResults::GetTargetsEnabled()
{
    Initialise();
    return targetBeaten;
}
void RaceResults::SetTargetsEnabled(bool value)
{
    Initialise();
    targetBeaten = value;
}
float RaceResults::GetRaceTime()
{
    Initialise();
    return raceTime;
}
void RaceResults::SetRaceTime(float value)
{
    Initialise();
    raceTime = value;
}
int32_t RaceResults::GetResultIndex()
{
    Initialise();
    return resultIndex;
}
void RaceResults::SetResultIndex(int32_t value)
{
    Initialise();
    resultIndex = value;
}
int32_t RaceResults::GetScore()
{
    Initialise();
    return score;
}
void RaceResults::SetScore(int32_t value)
{
    Initialise();
    score = value;
}
// Works on targetCount, just as the TargetsEnabled pair works on targetBeaten; Reset clears both
// fields.
int32_t RaceResults::GetAchievedValue()
{
    Initialise();
    return targetCount;
}
void RaceResults::SetAchievedValue(int32_t value)
{
    Initialise();
    targetCount = value;
}
vantor::ManagedString* RaceResults::GetRaceTimeText()
{
    Initialise();
    return raceTimeText.Get();
}
void RaceResults::SetRaceTimeText(vantor::ManagedString* value)
{
    Initialise();
    raceTimeText = value;
}
int32_t RaceResults::GetGameMode()
{
    Initialise();
    return gameMode;
}
void RaceResults::SetGameMode(int32_t value)
{
    Initialise();
    gameMode = value;
}

// Abstract together with sealed is how the managed side marks a static class.
VANTOR_CLASS_BEGIN(RaceResults, "", "RaceResults", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(lapCounts, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(cleanLaps, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(targetBeaten, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(raceTime, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(resultIndex, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(score, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(targetCount, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(raceTimeText, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(gameMode, vantor::kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &RaceResults_cctor)
VANTOR_STATIC_METHOD("Reset", &RaceResults_Reset)
VANTOR_CLASS_END()
} // namespace game
