// The career: the twenty events' table, the shared thresholds, medals at and around each threshold, the
// better of two results, the medal counts and completion, and results that do not read.

#include <string>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Career.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/Tests/DataTestSupport.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorObjects.h"

namespace careertest
{
namespace
{
using datatest::Utf8;
using game::CareerEvent;
using game::CareerSeries;
using game::PlayerProfile;

// Checks the career rules: how a result text becomes a medal, which of two results is kept, how
// medals add up over a series, and what the built series contain. The tests take events from
// EventWith or from a series, write stored results with PlayerProfile::SetCareerBestResult where
// these matter, and then ask CareerEvent or CareerSeries for the answer. The stored results are
// static state shared between tests, so the fixture empties them before and after each test. The
// last test holds the twenty events against a table written out by hand.
vantor::ManagedString* S(const std::string& text)
{
    return vantor::StringNew(text.c_str());
}

class CareerTest : public datatest::DataTest
{
protected:
    void SetUp() override
    {
        datatest::DataTest::SetUp();
        // Runs before the flag is set, so that whatever the initialisation leaves in SavingEnabled
        // is overridden by the false that follows.
        game::GameGlobals::EnsureInitialized();
        game::GameGlobals::SavingEnabled = false; // the best-result setters save: store nothing
        // Null stands for no stored results at all. The setter copes with that, since the tests
        // call it straight from this state.
        PlayerProfile::careerBests = nullptr;
    }
    // Drops the stored results, so that a later test in the same process does not find them.
    void TearDown() override { PlayerProfile::careerBests = nullptr; }
};

// Makes an event with nothing set but its thresholds. The arguments run from the slowest time to
// the fastest, and callers keep the returned object in a vantor::Ref.
CareerEvent* EventWith(const char* bronze, const char* silver, const char* gold)
{
    CareerEvent* event = CareerEvent::New();
    event->bronzeThreshold = S(bronze);
    event->silverThreshold = S(silver);
    event->goldThreshold = S(gold);
    return event;
}

TEST_F(CareerTest, MedalsAtAndAroundEachThreshold)
{
    vantor::Ref<CareerEvent> event = EventWith("00:40:000", "00:30:000", "00:20:000");
    // Medal 0 is gold, 1 silver, 2 bronze and 6 none. A threshold belongs to its own medal:
    // 00:30:000 equals the silver time and gives 1, while one thousandth more gives 2. The entry
    // 00:2O:000 holds a capital letter O in place of a zero, so it does not read. Spaces at the
    // ends do no harm: 25 seconds lies between gold and silver and gives 1.
    const struct
    {
        const char* result;
        int32_t medal;
    } table[] = {
        {"00:10:000", 0},   {"00:20:000", 0}, {"00:20:001", 1}, {"00:30:000", 1}, {"00:30:001", 2},
        {"00:40:000", 2},   {"00:40:001", 6}, {"", 6},          {"::", 6},        {"abc", 6},
        {"00:2O:000", 6},   {"1,5", 0}, // group separators read as the class library reads them: 15
        {" 00:25:000 ", 1},
    };
    // The text is printed in quotes so that blanks at its ends show in a failure message.
    for (const auto& c : table)
        EXPECT_EQ(CareerEvent::ComputeMedal(S(c.result), event.Get()), c.medal) << '"' << c.result << '"';
    // A null result is accepted and earns no medal, like a text that does not read.
    EXPECT_EQ(CareerEvent::ComputeMedal(nullptr, event.Get()), 6);
    vantor::Ref<CareerEvent> blank = EventWith("", "", "");
    EXPECT_EQ(CareerEvent::ComputeMedal(S(""), blank.Get()), 6);
}

TEST_F(CareerTest, TheBetterResultIsStrictlyLowerAndReturnedUncleaned)
{
    vantor::Ref<game::CareerSeriesOne> series = game::CareerSeriesOne::New();
    vantor::Ref<CareerEvent> event = series->events->At(3);
    // A newly built event has index 0, whatever its place in the series. The stored result is
    // looked up by this index, so it must match the slot 3 written below.
    event->index = 3;
    vantor::Ref<vantor::ManagedString> fresh = S("00:31:000");
    // Compares pointers: the offered string object itself comes back, not a cleaned copy of it.
    EXPECT_EQ(CareerSeries::BetterResult(series.Get(), fresh.Get(), event.Get()), fresh.Get()); // none stored

    // The lower time wins and a tie keeps the stored text. With 00:30:000 stored, 00:29:999
    // replaces it and 00:30:001 does not. An offered text that does not read loses to a stored one
    // that does.
    const struct
    {
        const char* stored;
        const char* offered;
        const char* better;
    } table[] = {
        {"00:30:000", "0:30:000", "00:30:000"}, // equal once cleaned: the stored text
        {"00:30:000", "00:29:999", "00:29:999"}, {"00:30:000", "00:30:001", "00:30:000"},
        {"abc", "00:45:000", "00:45:000"}, // a stored result that does not read never wins
        {"00:30:000", "abc", "00:30:000"},       {"00:30:000", "", "00:30:000"},
    };
    for (const auto& c : table)
    {
        // The setter stores what it is given without comparing. The row with abc relies on this:
        // had the earlier 00:30:000 stayed in the slot, it would have beaten 00:45:000.
        PlayerProfile::SetCareerBestResult(series->key.Get(), 3, S(c.stored));
        EXPECT_EQ(Utf8(CareerSeries::BetterResult(series.Get(), S(c.offered), event.Get())), c.better)
            << c.stored << " / " << c.offered;
    }
}

TEST_F(CareerTest, MedalCountsAreCumulativeAndCompletionCountsEveryEvent)
{
    vantor::Ref<game::CareerSeriesOne> series = game::CareerSeriesOne::New();
    // Stores under the key of this series, which is how CountMedals and IsComplete find the
    // results again.
    auto best = [&](int32_t i, vantor::ManagedString* text)
    { PlayerProfile::SetCareerBestResult(series->key.Get(), i, text); };
    // A result equal to a threshold earns that medal, so the events' own thresholds give exactly
    // one gold, one silver and one bronze. The silver time is above the gold time, so it cannot
    // count as gold.
    best(0, series->events->At(0)->goldThreshold.Get());
    best(1, series->events->At(1)->silverThreshold.Get());
    best(2, series->events->At(2)->bronzeThreshold.Get());
    best(3, S("99:59:999")); // no medal
    best(4, S("abc"));       // does not read: no medal
    // The kind means this medal or a better one: gold alone gives 1, silver adds the gold for 2,
    // and bronze takes in all three. The unreadable result, the slow one and the five events
    // without a result add nothing.
    EXPECT_EQ(CareerSeries::CountMedals(series.Get(), 0), 1);
    EXPECT_EQ(CareerSeries::CountMedals(series.Get(), 1), 2);
    EXPECT_EQ(CareerSeries::CountMedals(series.Get(), 2), 3);
    // A kind outside 0 to 2 counts as zero on either side of the range, rather than matching
    // events without a medal.
    EXPECT_EQ(CareerSeries::CountMedals(series.Get(), 5), 0);
    EXPECT_EQ(CareerSeries::CountMedals(series.Get(), -1), 0);
    // Three of ten events have a bronze or better, so the series is not complete even for the
    // lowest medal.
    EXPECT_FALSE(CareerSeries::IsComplete(series.Get(), 2));
    // Overwrites the five results above as well. Gold in each event satisfies all three kinds,
    // because the counts are cumulative.
    for (int32_t i = 0; i < 10; ++i)
        best(i, series->events->At(i)->goldThreshold.Get());
    for (int32_t kind = 0; kind <= 2; ++kind)
        EXPECT_TRUE(CareerSeries::IsComplete(series.Get(), kind)) << kind;
    // This series has no events, so nothing is left to win and it is complete for each kind
    // without a stored result.
    vantor::Ref<game::CareerSeriesThree> third = game::CareerSeriesThree::New();
    for (int32_t kind = 0; kind <= 2; ++kind)
        EXPECT_TRUE(CareerSeries::IsComplete(third.Get(), kind)) << kind;
}

TEST_F(CareerTest, TheSeriesAndTheirEvents)
{
    vantor::Ref<vantor::List<vantor::Ref<CareerSeries>>> list = CareerSeries::BuildList();
    // Stops the test on a wrong count, since the three At calls below depend on it.
    ASSERT_EQ(list->Count(), 3);
    vantor::Ref<CareerSeries> one = list->At(0);
    vantor::Ref<CareerSeries> two = list->At(1);
    vantor::Ref<CareerSeries> three = list->At(2);
    EXPECT_EQ(one->seriesId, 1);
    EXPECT_EQ(one->previous.Get(), nullptr);
    EXPECT_EQ(Utf8(one->key.Get()), game::texts::kCareerSeriesKeys[0]);
    EXPECT_EQ(two->seriesId, 2);
    ASSERT_NE(two->previous.Get(), nullptr);
    EXPECT_EQ(two->previous->seriesId, 1);
    EXPECT_NE(two->previous.Get(), one.Get()); // built anew
    EXPECT_EQ(three->seriesId, 3);
    EXPECT_TRUE(three->placeholder);
    EXPECT_FALSE(one->placeholder);
    EXPECT_EQ(three->events->Count(), 0);
    ASSERT_EQ(three->previous->seriesId, 2);
    ASSERT_EQ(one->events->Count(), 10);
    ASSERT_EQ(two->events->Count(), 10);

    // car (catalogue position), front tyre, track, event mode, start speed, start gear, race factor
    const struct
    {
        // Counted from 1, so the lookup subtracts one: the first row's 2 means CreateCar2, at
        // cars[1].
        int32_t car;
        // Compared with the rear tyre type too, so both axles must carry the same value.
        int32_t tyre;
        int32_t track;
        int32_t mode;
        float speed;
        int32_t gear;
        int32_t factor;
    } rows[20] = {
        {2, 1, 6, 1, 0, 1, 1},    {7, 1, 6, 1, 0, 1, 1},   {2, 1, 1, 2, 150, 5, 1},  {6, 1, 2, 2, 100, 4, 1},
        {10, 1, 2, 2, 100, 4, 1}, {7, 1, 3, 2, 120, 4, 1}, {3, 1, 3, 2, 120, 4, 1},  {6, 1, 9, 0, 0, 1, 3},
        {3, 1, 9, 0, 0, 1, 3},    {14, 1, 1, 0, 0, 1, 1},  {12, 0, 6, 1, 0, 1, 1},   {11, 1, 3, 2, 150, 4, 1},
        {9, 1, 7, 0, 50, 2, 1},   {3, 1, 7, 0, 50, 2, 1},  {14, 1, 8, 0, 100, 3, 1}, {7, 1, 8, 0, 100, 3, 1},
        {11, 1, 8, 0, 100, 3, 1}, {6, 0, 1, 2, 150, 4, 1}, {3, 0, 1, 2, 150, 4, 1},  {12, 1, 3, 0, 0, 1, 1},
    };
    using CarFactory = game::CarInfo* (*)();
    // The order gives the car column its meaning, so moving an entry would change what the rows
    // expect.
    const CarFactory cars[] = {
        &game::CarInfo::CreateCar1,  &game::CarInfo::CreateCar2,  &game::CarInfo::CreateCar3,
        &game::CarInfo::CreateCar4,  &game::CarInfo::CreateCar5,  &game::CarInfo::CreateCar6,
        &game::CarInfo::CreateCar7,  &game::CarInfo::CreateCar8,  &game::CarInfo::CreateCar9,
        &game::CarInfo::CreateCar10, &game::CarInfo::CreateCar11, &game::CarInfo::CreateCar12,
        &game::CarInfo::CreateCar13, &game::CarInfo::CreateCar14};
    using TrackFactory = game::TrackDefinition* (*)();
    const TrackFactory tracks[] = {&game::TrackDefinition::CreateTrack1, &game::TrackDefinition::CreateTrack2,
                                   &game::TrackDefinition::CreateTrack3, &game::TrackDefinition::CreateTrack4,
                                   &game::TrackDefinition::CreateTrack5, &game::TrackDefinition::CreateTrack6,
                                   &game::TrackDefinition::CreateTrack7, &game::TrackDefinition::CreateTrack8,
                                   &game::TrackDefinition::CreateTrack9};
    for (int32_t i = 0; i < 20; ++i)
    {
        CareerSeries* series = i < 10 ? one.Get() : two.Get();
        CareerEvent* event = series->events->At(i % 10).Get();
        const auto& row = rows[i];
        // Names the event as series and place, both from 1: i = 13 is the fourth event of the
        // second series and prints as 2.4.
        const std::string name = std::to_string(series->seriesId) + "." + std::to_string(i % 10 + 1);
        EXPECT_EQ(event->series.Get(), series) << name;
        EXPECT_EQ(Utf8(event->seriesKey.Get()), Utf8(series->key.Get())) << name;
        // Building a series leaves the index at 0 for each event, so code that needs it has to set
        // it first.
        EXPECT_EQ(event->index, 0) << name;
        ASSERT_TRUE(event->car) << name;
        // The factories make a new record on each call, so cars are compared by name and not by
        // pointer.
        EXPECT_EQ(Utf8(event->car->GetModelName()), Utf8(cars[row.car - 1]()->GetName())) << name;
        EXPECT_EQ(event->car->frontTyreType, row.tyre) << name;
        EXPECT_EQ(event->car->rearTyreType, row.tyre) << name;
        EXPECT_EQ(Utf8(event->track->id.Get()), Utf8(tracks[row.track - 1]()->id.Get())) << name;
        EXPECT_EQ(event->eventMode, row.mode) << name;
        EXPECT_EQ(event->startSpeed, row.speed) << name;
        EXPECT_EQ(event->startGear, row.gear) << name;
        EXPECT_EQ(event->raceFactor, row.factor) << name;
        EXPECT_FALSE(event->hudFlag) << name;
        EXPECT_TRUE(event->flagC) << name;
        // True for one event alone, the eighth of the first series.
        EXPECT_EQ(event->flagD, i == 7) << name;
        // Holds in both directions: events of mode 0 have no prefab path, and those of modes 1 and
        // 2 must have one.
        EXPECT_EQ(Utf8(event->prefabPath.Get()).empty(), row.mode == 0) << name;
        // Every threshold reads, gold below silver below bronze.
        float g = 0, s = 0, b = 0;
        // These three stop the test on a failure, because the order checks below would otherwise
        // compare the starting zeros.
        ASSERT_TRUE(CareerEvent::TryReadResult(event->goldThreshold.Get(), g)) << name;
        ASSERT_TRUE(CareerEvent::TryReadResult(event->silverThreshold.Get(), s)) << name;
        ASSERT_TRUE(CareerEvent::TryReadResult(event->bronzeThreshold.Get(), b)) << name;
        EXPECT_LT(g, s) << name;
        EXPECT_LT(s, b) << name;
        // Two digits, a colon, two digits, a colon and three digits make nine characters.
        EXPECT_EQ(Utf8(event->goldThreshold.Get()).size(), 9u) << name; // mm:ss:fff
    }
    // In the order of rows. The false entries, at 7, 8, 9 and 19, are the events with mode 0 and
    // start speed 0.
    const bool starts[20] = {true, true, true, true, true, true, true, false, false, false,
                             true, true, true, true, true, true, true, true,  true,  false};
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ((i < 10 ? one : two)->events->At(i % 10)->startFlag, starts[i]) << i;

    // Takes the event's number from 1, as in the printed names: threshold(2, 4, kBronze) reads
    // At(3) of the second series.
    auto threshold = [&](int32_t seriesId, int32_t number, int32_t which)
    {
        CareerEvent* e = (seriesId == 1 ? one : two)->events->At(number - 1).Get();
        return Utf8((which == 0   ? e->goldThreshold
                     : which == 1 ? e->silverThreshold
                                  : e->bronzeThreshold)
                        .Get());
    };
    constexpr int32_t kGold = 0, kSilver = 1, kBronze = 2;
    // Some times recur across events, and these lines pin which ones must agree. Changing one
    // threshold can therefore call for a change in another event: the bronze time of 1.3 is also
    // the silver time of both 2.3 and 2.4.
    EXPECT_EQ(threshold(1, 5, kBronze), threshold(1, 4, kBronze));
    EXPECT_EQ(threshold(1, 9, kSilver), threshold(1, 8, kGold));
    EXPECT_EQ(threshold(2, 3, kSilver), threshold(1, 3, kBronze));
    EXPECT_EQ(threshold(2, 3, kBronze), threshold(2, 2, kGold));
    EXPECT_EQ(threshold(2, 4, kSilver), threshold(1, 3, kBronze));
    EXPECT_EQ(threshold(2, 4, kBronze), threshold(2, 2, kGold));
    EXPECT_EQ(threshold(2, 9, kSilver), threshold(2, 4, kGold));
}
} // namespace
} // namespace careertest
