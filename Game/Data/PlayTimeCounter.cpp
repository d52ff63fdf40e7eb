/*
 * Accumulates frame time for the play-time total and works out completion percentages from stored
 * medals. The counter is a scene behaviour driven by its start and frame messages and reached
 * through a static reference. The two calculations keep no state: one counts marks in the player
 * profile, the other asks the career series, and each divides by three marks per track or event.
 */
#include "Game/Data/PlayTimeCounter.h"

#include <cmath>

#include "Game/Data/Career.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Component.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Ref;

// Null until an instance has received its start message, so users must allow for that.
Ref<PlayTimeCounter> PlayTimeCounter::Instance;

namespace
{
void PlayTimeCounter_ctor(PlayTimeCounter* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(self);
}

void PlayTimeCounter_Register(PlayTimeCounter* self, const vantor::Method*)
{
    Ref<PlayTimeCounter>(self)->Register();
}

void PlayTimeCounter_Tick(PlayTimeCounter* self, const vantor::Method*)
{
    Ref<PlayTimeCounter>(self)->Tick();
}

void CompletionCalculator_ctor(CompletionCalculator* self, const vantor::Method*)
{
    kavraengine::ScriptBehaviour::Construct(self);
}

ManagedString* KeyOrNone(GameMode* mode)
{
    return mode != nullptr ? mode->GetKey() : nullptr;
}
} // namespace

// The last instance to start wins; an earlier one stays alive but is no longer the one reached
// through Instance.
void PlayTimeCounter::Register()
{
    Instance = this;
    ke::Object::DontDestroyOnLoad(GetGameObject());
}

void PlayTimeCounter::Tick()
{
    Seconds += ke::Time::get_deltaTime();
}

int32_t CompletionCalculator::GetModeCompletion(int32_t modeId, int32_t variantId, int32_t raceOptionId)
{
    Ref<GameMode> mode = GameMode::FindById(modeId);
    Ref<GameModeVariant> variant = GameMode::FindVariant(modeId, variantId);
    Ref<RaceOption> option = GameMode::GetRaceOption(raceOptionId);
    if (!mode || !variant || !option)
        return 0;
    // Checked before the division below, which would otherwise be by zero.
    const int32_t tracks = Ref<TrackDefinition::List>(TrackDefinition::GetCompletionTracks())->Count();
    if (tracks == 0)
        return 0;
    // Each medal key is counted on its own. With 10 tracks, 10 bronze, 5 silver and 2 gold marks
    // make 17 of 30, about 56.67, which gives 57.
    int32_t marks = 0;
    for (const char* medal : {texts::kBronzeKey, texts::kSilverKey, texts::kGoldKey})
        marks += PlayerProfile::CountMedals(KeyOrNone(mode.Get()), variant->GetKey(), option->GetName(),
                                            vantor::StringNew(medal));
    const float share = float(marks) / float(tracks + 2 * tracks);
    return int32_t(std::nearbyint(share * 100.0f));
}

// A gold medal weighs three marks because it is counted in all three passes. With 8 events and one
// medal of each kind the passes give 3, 2 and 1, so 6 of 24 is 25 percent. Rounding down keeps 100
// for a series with gold in every event.
int32_t CompletionCalculator::GetCareerCompletion(int32_t seriesNumber)
{
    ke::Debug::Log(vantor::StringNew(texts::kCareerCompletionLog));
    Ref<CareerSeries> series = seriesNumber == 2 ? static_cast<CareerSeries*>(CareerSeriesTwo::New())
                                                 : static_cast<CareerSeries*>(CareerSeriesOne::New());
    const int32_t events = series->events->Count();
    ke::Debug::Log(series->events.Get());
    if (events == 0)
        return 0;
    // CountMedals counts cumulatively: kind 2 every medal, kind 1 silver or better, kind 0 gold.
    const int32_t marks = CareerSeries::CountMedals(series.Get(), kMedalBronze) +
                          CareerSeries::CountMedals(series.Get(), kMedalSilver) +
                          CareerSeries::CountMedals(series.Get(), kMedalGold);
    const float share = float(marks) / float(events * 3);
    return int32_t(std::floor(share * 100.0f));
}

VANTOR_CLASS_BEGIN(PlayTimeCounter, "", "PlayTimeCounter", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(Seconds, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &PlayTimeCounter_ctor)
VANTOR_METHOD("Start", &PlayTimeCounter_Register)
VANTOR_METHOD("Update", &PlayTimeCounter_Tick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CompletionCalculator, "", "CompletionCalculator", kavraengine::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_METHOD(".ctor", &CompletionCalculator_ctor)
VANTOR_CLASS_END()
} // namespace game
