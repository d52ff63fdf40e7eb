#pragma once

// The career: fixed series of events, each a race on a given track with a car made for the event, its
// settings and three result thresholds, and the rules that turn result texts into medals. Results and
// thresholds are texts in the race timer's "mm:ss:fff" form; they compare once cleaned (every
// texts::kResultSeparatorText removed) and read as floats in the invariant culture, lower being better.
// A result that is empty, or that does not read once cleaned (a damaged or downloaded profile), earns no
// medal and never beats a stored one.
//
// Medal kinds: 0 gold, 1 silver, 2 bronze, 6 none; a lower kind is a better medal. Series and events are
// built anew with each series object; nothing here is saved (best results live in the profile).

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct CareerSeries;
struct GarageCar;
struct TrackDefinition;

inline constexpr int32_t kMedalGold = 0;
inline constexpr int32_t kMedalSilver = 1;
inline constexpr int32_t kMedalBronze = 2;
inline constexpr int32_t kMedalNone = 6;

struct CareerEvent : vantor::Object
{
    VANTOR_DECLARE_CLASS(CareerEvent);
    using List = vantor::List<vantor::Ref<CareerEvent>>;

    vantor::Ref<CareerSeries> series;
    int32_t index; // position in the series (the best result's key); 0 until the event list sets it
    vantor::Ref<vantor::ManagedString> seriesKey;
    vantor::Ref<vantor::ManagedString> title;
    vantor::Ref<vantor::ManagedString> description;
    vantor::Ref<TrackDefinition> track;
    vantor::Ref<vantor::ManagedString> introText; // shown before the race when not empty
    bool startFlag;
    vantor::Ref<GarageCar> car;
    int32_t raceFactor; // the race's lap count, copied into the global settings at the start
    bool hudFlag;
    int32_t raceKind;
    int32_t eventMode; // 0 race; 1 parking and 2 goal, whose zones come from prefabPath
    float startSpeed;  // [km/h] 0: standing start
    int32_t startGear; // engaged for a rolling start
    bool flagC;
    bool flagD;
    vantor::Ref<vantor::ManagedString> bronzeThreshold;
    vantor::Ref<vantor::ManagedString> silverThreshold;
    vantor::Ref<vantor::ManagedString> goldThreshold;
    vantor::Ref<vantor::ManagedString> prefabPath; // the event prefab of modes 1 and 2; empty otherwise

    // Intro and prefab path empty, flagC true, everything else zero or null.
    static CareerEvent* New();

    // The medal kind of the result: 6 for an empty or unreadable result, else 6 above bronze, 2 above
    // silver, 1 above gold, 0 otherwise (a result equal to a threshold earns its medal).
    static int32_t ComputeMedal(vantor::ManagedString* resultText, CareerEvent* event);
    // The cleaned text read as a float; false for null, empty or unreadable.
    static bool TryReadResult(vantor::ManagedString* resultText, float& value);
};

struct CareerSeries : vantor::Object
{
    VANTOR_DECLARE_CLASS(CareerSeries);

    vantor::Ref<CareerEvent::List> events;
    vantor::Ref<vantor::ManagedString> title; // localised from the key
    vantor::Ref<vantor::ManagedString> key;   // the best results' record key and the title's localisation key
    vantor::Ref<vantor::ManagedString> iconName;
    vantor::Ref<CareerSeries> previous;
    int32_t reserved;
    int32_t seriesId;
    bool placeholder;
    bool locked; // written by the career menu's list: the previous series lacks a medal somewhere

    // The better of the new result and the stored best result of the event (strictly lower wins, else the
    // stored one; an unreadable side loses). The texts are returned as they are, not cleaned.
    static vantor::ManagedString* BetterResult(CareerSeries* series, vantor::ManagedString* newResult,
                                               CareerEvent* event);
    // Events whose stored best result earns at least the kind (0: golds, 1: gold or silver, 2: any medal);
    // 0 for any other kind.
    static int32_t CountMedals(CareerSeries* series, int32_t kind);
    // Every event counts for the kind (a series without events is complete).
    static bool IsComplete(CareerSeries* series, int32_t kind);
    // The career menu's list: series one, two and three, each newly built.
    static vantor::List<vantor::Ref<CareerSeries>>* BuildList();

    // The subclasses' common part: id, key, localised title, icon, the previous series and the events.
    void Construct(int32_t id, const char* seriesKey, CareerSeries* before);
};

struct CareerSeriesOne : CareerSeries
{
    VANTOR_DECLARE_CLASS(CareerSeriesOne);
    static CareerSeriesOne* New();
};

struct CareerSeriesTwo : CareerSeries
{
    VANTOR_DECLARE_CLASS(CareerSeriesTwo);
    static CareerSeriesTwo* New(); // previous: a new series one
};

// Not playable yet: no events.
struct CareerSeriesThree : CareerSeries
{
    VANTOR_DECLARE_CLASS(CareerSeriesThree);
    static CareerSeriesThree* New(); // previous: a new series two
};
} // namespace game
