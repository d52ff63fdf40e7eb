/*
 * Builds the career's series and events and judges results against each event's thresholds. The
 * two row tables hold the data: BuildEvents turns each row into an event with texts, track, car
 * and start settings, while the third series stays an empty placeholder. Construct must run before
 * the events are built, because they take the id and key of their series. Results are texts that
 * TryReadResult turns into comparable numbers, lower being better, and both the medals and the
 * choice of the better result rest on it. Best results are read from PlayerProfile by series key
 * and event position; nothing here stores them.
 */
#include "Game/Data/Career.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/ContentDatabase.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
using CarFactory = CarInfo* (*)();
using TrackFactory = TrackDefinition* (*)();

// The position gives a car its number in the rows, counted from 1: car 14 is entry 13. BuildEvent
// indexes with the number directly, so a row must stay within 1 to 14, and within 1 to 9 for
// kTracks.
constexpr CarFactory kCars[] = {&CarInfo::CreateCar1,  &CarInfo::CreateCar2,  &CarInfo::CreateCar3,
                                &CarInfo::CreateCar4,  &CarInfo::CreateCar5,  &CarInfo::CreateCar6,
                                &CarInfo::CreateCar7,  &CarInfo::CreateCar8,  &CarInfo::CreateCar9,
                                &CarInfo::CreateCar10, &CarInfo::CreateCar11, &CarInfo::CreateCar12,
                                &CarInfo::CreateCar13, &CarInfo::CreateCar14};
constexpr TrackFactory kTracks[] = {
    &TrackDefinition::CreateTrack1, &TrackDefinition::CreateTrack2, &TrackDefinition::CreateTrack3,
    &TrackDefinition::CreateTrack4, &TrackDefinition::CreateTrack5, &TrackDefinition::CreateTrack6,
    &TrackDefinition::CreateTrack7, &TrackDefinition::CreateTrack8, &TrackDefinition::CreateTrack9};

constexpr int32_t kNoIntro = 0;
constexpr int32_t kOwnIntro = -1; // else the number of the event (in the same series) whose intro it shows

// One event: catalogue car, tyre types, track number, intro, flags, settings and thresholds.
struct EventRow
{
    int32_t car;
    int32_t frontTyre;
    int32_t rearTyre;
    int32_t track;
    int32_t intro;
    bool startFlag;
    int32_t raceFactor;
    int32_t raceKind;
    int32_t eventMode;
    // In both tables raceKind 1 goes with speed 0 in gear 1, and raceKind 2 with a moving start of
    // 50 to 150 in gears 2 to 5.
    float startSpeed;
    int32_t startGear;
    // The three limits must fall from bronze to gold, because ComputeMedal tests them in that
    // order and stops at the first one missed.
    const char* bronze;
    const char* silver;
    const char* gold;
};

// Thresholds shared between events: 1.5's bronze is 1.4's; 1.9's silver is 1.8's gold; 2.3 and 2.4 take
// 1.3's bronze as silver and 2.2's gold as bronze; 2.9's silver is 2.4's gold.
constexpr const char* kBronze1_4 = "01:00:000";
constexpr const char* kGold1_8 = "02:10:000";
constexpr const char* kBronze1_3 = "00:40:000";
constexpr const char* kGold2_2 = "00:44:000";
constexpr const char* kGold2_4 = "00:35:000";

// The position of a row is its event number. Inserting or moving a row therefore shifts the text
// keys and prefab paths of the rows after it, the intro numbers that point at them, the event 8
// test in BuildEvent and the position under which best results are looked up. Appending at the end
// disturbs none of these.
constexpr EventRow kSeriesOne[] = {
    {2, 1, 1, 6, kOwnIntro, true, 1, 1, 1, 0.0f, 1, "00:35:000", "00:25:000", "00:20:000"},
    {7, 1, 1, 6, kOwnIntro, true, 1, 1, 1, 0.0f, 1, "00:38:000", "00:28:000", "00:22:500"},
    {2, 1, 1, 1, kOwnIntro, true, 1, 2, 2, 150.0f, 5, kBronze1_3, "00:34:000", "00:30:000"},
    {6, 1, 1, 2, kOwnIntro, true, 1, 2, 2, 100.0f, 4, kBronze1_4, "00:50:000", "00:45:000"},
    {10, 1, 1, 2, 4, true, 1, 2, 2, 100.0f, 4, kBronze1_4, "00:53:000", "00:47:000"},
    {7, 1, 1, 3, kOwnIntro, true, 1, 2, 2, 120.0f, 4, "01:08:000", "00:58:000", "00:52:000"},
    {3, 1, 1, 3, 6, true, 1, 2, 2, 120.0f, 4, "01:12:000", "01:02:000", "00:55:000"},
    {6, 1, 1, 9, kNoIntro, false, 3, 1, 0, 0.0f, 1, "02:35:000", "02:20:000", kGold1_8},
    {3, 1, 1, 9, kNoIntro, false, 3, 1, 0, 0.0f, 1, "02:25:000", kGold1_8, "02:02:000"},
    {14, 1, 1, 1, kNoIntro, false, 1, 1, 0, 0.0f, 1, "01:35:000", "01:22:000", "01:15:000"},
};
constexpr EventRow kSeriesTwo[] = {
    {12, 0, 0, 6, kOwnIntro, true, 1, 1, 1, 0.0f, 1, "00:32:000", "00:23:000", "00:18:000"},
    {11, 1, 1, 3, kOwnIntro, true, 1, 2, 2, 150.0f, 4, "01:00:000", "00:50:000", kGold2_2},
    {9, 1, 1, 7, kNoIntro, true, 1, 2, 0, 50.0f, 2, kGold2_2, kBronze1_3, "00:36:000"},
    {3, 1, 1, 7, kNoIntro, true, 1, 2, 0, 50.0f, 2, kGold2_2, kBronze1_3, kGold2_4},
    {14, 1, 1, 8, kNoIntro, true, 1, 2, 0, 100.0f, 3, "01:25:000", "01:12:000", "01:05:000"},
    {7, 1, 1, 8, kNoIntro, true, 1, 2, 0, 100.0f, 3, "01:22:000", "01:10:000", "01:03:000"},
    {11, 1, 1, 8, kNoIntro, true, 1, 2, 0, 100.0f, 3, "01:20:000", "01:08:000", "01:01:000"},
    {6, 0, 0, 1, kOwnIntro, true, 1, 2, 2, 150.0f, 4, "00:55:000", "00:46:000", "00:40:000"},
    {3, 0, 0, 1, 8, true, 1, 2, 2, 150.0f, 4, "00:42:000", kGold2_4, "00:31:000"},
    {12, 1, 1, 3, kNoIntro, false, 1, 1, 0, 0.0f, 1, "02:05:000", "01:50:000", "01:40:000"},
};

ManagedString* Text(const char* utf8)
{
    return vantor::StringNew(utf8);
}

// The format receives series id, event number and part as arguments 0, 1 and 2. A null part stays
// a null argument, which is how the prefab path is made from the two numbers alone.
ManagedString* Formatted(const char* format, int32_t seriesId, int32_t eventNumber, const char* part)
{
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> args = vantor::ArrayOf<Ref<vantor::Object>>::New(3);
    (*args)[0] = vantor::Box(seriesId);
    (*args)[1] = vantor::Box(eventNumber);
    (*args)[2] = part != nullptr ? static_cast<vantor::Object*>(Text(part)) : nullptr;
    return vantor::StringFormat(format, args.Get());
}

// The formatted text is only a lookup key; the event keeps the localised string found at build
// time, so a series built earlier does not follow a later change of language.
ManagedString* EventText(int32_t seriesId, int32_t eventNumber, const char* part)
{
    return Localisation::Get(Formatted(texts::kCareerEventTextFormat, seriesId, eventNumber, part));
}

// One event's factory, from its row (eventNumber counts from 1).
CareerEvent* BuildEvent(CareerSeries* series, const EventRow& row, int32_t eventNumber)
{
    const int32_t seriesId = series->seriesId;
    Ref<CareerEvent> event = CareerEvent::New();
    event->series = series;
    event->seriesKey = series->key;
    event->title = EventText(seriesId, eventNumber, texts::kCareerEventTitlePart);
    event->description = EventText(seriesId, eventNumber, texts::kCareerEventDescriptionPart);
    event->track = kTracks[row.track - 1]();
    // Rows with kNoIntro keep the empty text from the constructor. A positive number borrows
    // another event's intro: 1.5 has intro 4 and so shows the text of 1.4, under its own title and
    // description.
    if (row.intro != kNoIntro)
        event->introText = EventText(seriesId, row.intro == kOwnIntro ? eventNumber : row.intro,
                                     texts::kCareerEventIntroPart);
    event->startFlag = row.startFlag;
    Ref<CarInfo> model = kCars[row.car - 1]();
    event->car = ContentDatabase::CreateGarageCarForModel(model.Get());
    if (event->car)
    {
        // The row's tyre types replace whatever the new garage car came with, so this has to
        // follow its creation.
        event->car->frontTyreType = row.frontTyre;
        event->car->rearTyreType = row.rearTyre;
    }
    event->raceFactor = row.raceFactor;
    event->hudFlag = false;
    event->raceKind = row.raceKind;
    event->eventMode = row.eventMode;
    event->startSpeed = row.startSpeed;
    event->startGear = row.startGear;
    event->flagC = true;
    // Set for event 1.8 alone; the test goes by number, not by a column of the row.
    event->flagD = seriesId == 1 && eventNumber == 8;
    event->bronzeThreshold = Text(row.bronze);
    event->silverThreshold = Text(row.silver);
    event->goldThreshold = Text(row.gold);
    // Modes 1 and 2 get a prefab path, as in events 1.1 to 1.7; in mode 0 the path stays empty.
    if (row.eventMode == 1 || row.eventMode == 2)
        event->prefabPath = Formatted(texts::kCareerEventPrefabFormat, seriesId, eventNumber, nullptr);
    return event.Get();
}

// N comes from the array, so a new row needs no count changed. Rows are added in order, which puts
// event n at list position n - 1, the position CountMedals uses to look up its best result.
template <size_t N> void BuildEvents(CareerSeries* series, const EventRow (&rows)[N])
{
    for (size_t i = 0; i < N; ++i)
        series->events->Add(BuildEvent(series, rows[i], int32_t(i) + 1));
}

// A threshold that does not read is never reached.
bool Above(float result, ManagedString* threshold)
{
    float limit = 0.0f;
    // Strictly greater, so a result equal to the threshold still earns the medal.
    return !CareerEvent::TryReadResult(threshold, limit) || result > limit;
}

void CareerEvent_ctor(CareerEvent* self, const Method*)
{
    // Both texts start empty rather than null because BuildEvent sets them for some rows only.
    self->introText = vantor::StringEmpty();
    self->prefabPath = vantor::StringEmpty();
    self->flagC = true;
}
void CareerSeries_ctor(CareerSeries*, const Method*) {}
} // namespace

CareerEvent* CareerEvent::New()
{
    Ref<CareerEvent> event = vantor::New<CareerEvent>();
    CareerEvent_ctor(event.Get(), nullptr);
    return event.Get();
}

// Removes the separators and reads the remaining digits as one number. With ':' as separator,
// 00:50:000 gives 50000 and 01:00:000 gives 100000: not a duration, but correctly ordered as long
// as every field keeps its leading zeros. Even 99:59:999 gives 9959999, which a float still holds
// exactly. Returns false for null, empty or unreadable text.
bool CareerEvent::TryReadResult(ManagedString* resultText, float& value)
{
    if (vantor::StringLength(resultText) == 0)
        return false;
    Ref<ManagedString> cleaned =
        vantor::StringReplace(resultText, Text(texts::kResultSeparatorText), nullptr);
    if (vantor::StringLength(cleaned.Get()) == 0)
        return false;
    return vantor::TryParseSingle(cleaned.Get(), value);
}

// Tests from the easiest limit to the hardest; the first one exceeded decides the medal. In event
// 1.1, 00:22:000 reads as 22000: within bronze (35000) and silver (25000) but above gold (20000),
// so the result is silver.
int32_t CareerEvent::ComputeMedal(ManagedString* resultText, CareerEvent* event)
{
    float result = 0.0f;
    if (!TryReadResult(resultText, result))
        return kMedalNone;
    Ref<CareerEvent> e = event;
    if (Above(result, e->bronzeThreshold.Get()))
        return kMedalNone;
    if (Above(result, e->silverThreshold.Get()))
        return kMedalBronze;
    if (Above(result, e->goldThreshold.Get()))
        return kMedalSilver;
    return kMedalGold;
}

ManagedString* CareerSeries::BetterResult(CareerSeries* series, ManagedString* newResult, CareerEvent* event)
{
    Ref<ManagedString> stored = PlayerProfile::GetCareerBestResult(Ref<CareerSeries>(series)->key.Get(),
                                                                   Ref<CareerEvent>(event)->index);
    float storedValue = 0.0f;
    // Without a readable stored result the new one wins unchecked, even if it cannot be read
    // itself.
    if (!CareerEvent::TryReadResult(stored.Get(), storedValue))
        return newResult;
    float newValue = 0.0f;
    // On a tie, or when the new text does not read, the stored result stays.
    if (CareerEvent::TryReadResult(newResult, newValue) && newValue < storedValue)
        return newResult;
    return stored.Get();
}

// Counts the events whose best result earns the given medal or a better one, since better medals
// have lower values. With three golds and one bronze, kMedalGold gives 3 and kMedalBronze gives 4.
// Leaving out results without a medal relies on kMedalNone being greater than kMedalBronze.
int32_t CareerSeries::CountMedals(CareerSeries* series, int32_t kind)
{
    if (kind < kMedalGold || kind > kMedalBronze)
        return 0;
    Ref<CareerSeries> s = series;
    int32_t count = 0;
    for (int32_t i = 0; i < s->events->Count(); ++i)
    {
        Ref<ManagedString> best = PlayerProfile::GetCareerBestResult(s->key.Get(), i);
        if (vantor::StringLength(best.Get()) == 0)
            continue;
        if (CareerEvent::ComputeMedal(best.Get(), s->events->At(i).Get()) <= kind)
            ++count;
    }
    return count;
}

// A series without events, such as the third, counts as complete for any kind because 0 equals 0.
// A kind outside gold to bronze makes every other series incomplete.
bool CareerSeries::IsComplete(CareerSeries* series, int32_t kind)
{
    return Ref<CareerSeries>(series)->events->Count() == CountMedals(series, kind);
}

// Each New also builds its own chain of predecessors, so the second entry's previous is a
// different object from the first entry. Compare series by seriesId or key, not by pointer. One
// call builds series one three times and series two twice, 50 events in all, so keep the list
// rather than calling this repeatedly.
vantor::List<Ref<CareerSeries>>* CareerSeries::BuildList()
{
    Ref<vantor::List<Ref<CareerSeries>>> list = vantor::List<Ref<CareerSeries>>::New();
    list->Add(CareerSeriesOne::New());
    list->Add(CareerSeriesTwo::New());
    list->Add(CareerSeriesThree::New());
    return list.Get();
}

void CareerSeries::Construct(int32_t id, const char* seriesKey, CareerSeries* before)
{
    events = CareerEvent::List::New();
    // The key serves both as the localisation key of the title and as the key of the stored
    // results; changing it cuts a series off from the results saved under the old one.
    key = Text(seriesKey);
    title = Localisation::Get(key.Get());
    // Ids count from 1, so a further series also needs its own entry in the icon table.
    iconName = Text(texts::kCareerSeriesIcons[id - 1]);
    previous = before;
    reserved = 0;
    seriesId = id;
    placeholder = false;
    locked = false;
}

CareerSeriesOne* CareerSeriesOne::New()
{
    Ref<CareerSeriesOne> series = vantor::New<CareerSeriesOne>();
    series->Construct(1, texts::kCareerSeriesKeys[0], nullptr);
    BuildEvents(series.Get(), kSeriesOne);
    return series.Get();
}

CareerSeriesTwo* CareerSeriesTwo::New()
{
    Ref<CareerSeriesTwo> series = vantor::New<CareerSeriesTwo>();
    series->Construct(2, texts::kCareerSeriesKeys[1], CareerSeriesOne::New());
    BuildEvents(series.Get(), kSeriesTwo);
    return series.Get();
}

CareerSeriesThree* CareerSeriesThree::New()
{
    Ref<CareerSeriesThree> series = vantor::New<CareerSeriesThree>();
    series->Construct(3, texts::kCareerSeries3Key, CareerSeriesTwo::New());
    // The events list exists but stays empty, so loops over the series need no special case; this
    // flag is what marks it as having no content.
    series->placeholder = true;
    return series.Get();
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The registration gives the runtime the fields and constructors by name. The three series types
// add no members to CareerSeries; they differ only in the values their New functions fill in.
VANTOR_CLASS_BEGIN(CareerEvent, "", "CareerEvent", vantor::Object, kTypePublic)
VANTOR_FIELD(series, kFieldPublic)
VANTOR_FIELD(index, kFieldPublic)
VANTOR_FIELD(seriesKey, kFieldPublic)
VANTOR_FIELD(title, kFieldPublic)
VANTOR_FIELD(description, kFieldPublic)
VANTOR_FIELD(track, kFieldPublic)
VANTOR_FIELD(introText, kFieldPublic)
VANTOR_FIELD(startFlag, kFieldPublic)
VANTOR_FIELD(car, kFieldPublic)
VANTOR_FIELD(raceFactor, kFieldPublic)
VANTOR_FIELD(hudFlag, kFieldPublic)
VANTOR_FIELD(raceKind, kFieldPublic)
VANTOR_FIELD(eventMode, kFieldPublic)
VANTOR_FIELD(startSpeed, kFieldPublic)
VANTOR_FIELD(startGear, kFieldPublic)
VANTOR_FIELD(flagC, kFieldPublic)
VANTOR_FIELD(flagD, kFieldPublic)
VANTOR_FIELD(bronzeThreshold, kFieldPublic)
VANTOR_FIELD(silverThreshold, kFieldPublic)
VANTOR_FIELD(goldThreshold, kFieldPublic)
VANTOR_FIELD(prefabPath, kFieldPublic)
VANTOR_METHOD(".ctor", &CareerEvent_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CareerSeries, "", "CareerSeries", vantor::Object, kTypePublic)
VANTOR_FIELD(events, kFieldPublic)
VANTOR_FIELD(title, kFieldPublic)
VANTOR_FIELD(key, kFieldPublic)
VANTOR_FIELD(iconName, kFieldPublic)
VANTOR_FIELD(previous, kFieldPublic)
VANTOR_FIELD(reserved, kFieldPublic)
VANTOR_FIELD(seriesId, kFieldPublic)
VANTOR_FIELD(placeholder, kFieldPublic)
VANTOR_FIELD(locked, kFieldPublic)
VANTOR_METHOD(".ctor", &CareerSeries_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CareerSeriesOne, "", "CareerSeriesOne", CareerSeries, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CareerSeriesTwo, "", "CareerSeriesTwo", CareerSeries, kTypePublic)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(CareerSeriesThree, "", "CareerSeriesThree", CareerSeries, kTypePublic)
VANTOR_CLASS_END()
} // namespace game
