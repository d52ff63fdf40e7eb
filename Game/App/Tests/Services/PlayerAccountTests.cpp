// The player account: texts that are never null, the change events, the reset of a new player, play
// time from the counter, day numbers on a fixed clock and race-time texts.

#include <climits>
#include <cmath>
#include <limits>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
using game::PlayerAccount;
using scriptingtest::Catch;
using vantor::DateTime;

// The account keeps its state in statics, which outlast a test, so the fixture runs the class
// initialiser again on both sides of each test. The tests rely on the starting values this gives,
// such as the 10 garage slots, which Reset turns into 3.
class PlayerAccountTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        RunClassInitializerAgain(vantor::ClassOf<PlayerAccount>());
    }
    void TearDown() override
    {
        // A time given to SetTestNow stays in force until it is cleared, so the last date of the
        // day-number test would otherwise carry over into later tests.
        DateTime::ClearTestNow();
        RunClassInitializerAgain(vantor::ClassOf<PlayerAccount>());
        // Only the play-time test uses the counter class itself, so in the others it may not be
        // initialised yet. This makes its statics ready before Instance is written, and the null
        // keeps a later GetPlayTime from finding this test's counter.
        vantor::EnsureClassInitialized(vantor::ClassOf<game::PlayTimeCounter>());
        game::PlayTimeCounter::Instance = nullptr;
        ServicesTest::TearDown();
    }
};

TEST_F(PlayerAccountTest, TextsAnswerTheEmptyTextForNone)
{
    // Utf8 turns a null text into "(null)", so comparing with "" also shows that the getter
    // returned a text.
    EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "");
    PlayerAccount::SetPlayerName(nullptr);
    PlayerAccount::SetProfileText(nullptr);
    PlayerAccount::SetOnlineToken(nullptr);
    EXPECT_NE(PlayerAccount::GetPlayerName(), nullptr);
    EXPECT_NE(PlayerAccount::GetProfileText(), nullptr);
    EXPECT_NE(PlayerAccount::GetOnlineToken(), nullptr);
    PlayerAccount::SetPlayerName(S("Mika"));
    PlayerAccount::SetOnlineToken(S("t0k3n"));
    EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "Mika");
    EXPECT_EQ(Utf8(PlayerAccount::GetOnlineToken()), "t0k3n");
}

TEST_F(PlayerAccountTest, EverySetRaisesItsEventEvenWithoutAChange)
{
    CallCounter* soft = NewCounter();
    CallCounter* hard = NewCounter();
    CallCounter* car = NewCounter();
    CallCounter* owned = NewCounter();
    // Nothing subscribed: nothing raised, nothing fails.
    PlayerAccount::AddSoftCurrency(5);
    PlayerAccount::SoftCurrencyChanged = CountingAction(soft);
    PlayerAccount::HardCurrencyChanged = CountingAction(hard);
    PlayerAccount::SelectedCarChanged = CountingAction(car);
    PlayerAccount::OwnedItemsChanged = CountingAction(owned);
    // Adding 0 leaves the balance at the 5 from before the subscription and still raises the
    // event.
    PlayerAccount::AddSoftCurrency(0);
    EXPECT_EQ(soft->calls, 1);
    // 5 + 0 - 10 gives -5. With the add above and the set to the same -5 below, this makes three
    // events.
    PlayerAccount::SpendSoftCurrency(10);
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), -5) << "no lower bound";
    PlayerAccount::SetSoftCurrency(-5);
    EXPECT_EQ(soft->calls, 3);
    PlayerAccount::AddHardCurrency(100);
    PlayerAccount::SpendHardCurrency(30);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), 70);
    EXPECT_EQ(hard->calls, 2);
    // The balance wraps as the platform's unchecked sums do.
    PlayerAccount::SetHardCurrency(INT_MAX);
    PlayerAccount::AddHardCurrency(1);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), INT_MIN);
    game::GarageCar* first = vantor::New<game::GarageCar>();
    PlayerAccount::SetSelectedCar(first);
    // Deselecting with null raises the event too, hence two calls.
    PlayerAccount::SetSelectedCar(nullptr);
    EXPECT_EQ(car->calls, 2);
    PlayerAccount::AddOwnedItem(first);
    PlayerAccount::AddOwnedItem(vantor::New<game::GarageCar>());
    // Two adds and this removal make three events. One car is left, so index 1, still valid here,
    // is the first one past the end in the failing calls below.
    PlayerAccount::RemoveOwnedItemAt(1);
    EXPECT_EQ(owned->calls, 3);
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->At(0).Get(), first);
    // Out of range: the argument failure, the list as it was, no event.
    for (int32_t bad : {1, -1, INT_MAX})
        EXPECT_EQ(Catch([bad] { PlayerAccount::RemoveOwnedItemAt(bad); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(owned->calls, 3);
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 1);
}

TEST_F(PlayerAccountTest, ResetEmptiesTheAccountButKeepsItsCounters)
{
    // Holds because SetUp ran the class initialiser again; after a Reset in an earlier test the
    // value would still be 3.
    EXPECT_EQ(PlayerAccount::GarageSlots, 10) << "a fresh class";
    CallCounter* soft = NewCounter();
    PlayerAccount::SoftCurrencyChanged = CountingAction(soft);
    PlayerAccount::SetPlayerName(S("Mika"));
    // Raises the one event counted in this test, so a count of 1 after Reset shows that going from
    // 900 to 0 was silent.
    PlayerAccount::SetSoftCurrency(900);
    PlayerAccount::SetHardCurrency(40);
    PlayerAccount::SetLaunchCount(7);
    PlayerAccount::SetAdRewardCount(2);
    PlayerAccount::SetPlayTime(3600.0f);
    PlayerAccount::SetHasRated(true);
    PlayerAccount::SetRacesCompleted(12);
    PlayerAccount::SetNoticeShown(true);
    PlayerAccount::SetStoredCounter(4);
    PlayerAccount::PromptCounter = -99;
    PlayerAccount::SelectedSlot = 2;
    PlayerAccount::StoredNumber = 8;
    PlayerAccount::AddOwnedItem(vantor::New<game::GarageCar>());
    // Keeps hold of the old list, so that it can be told apart from the new one and shown to still
    // contain its car: Reset replaces the list and does not clear it.
    vantor::Ref<PlayerAccount::CarList> before(PlayerAccount::GetOwnedItems());
    PlayerAccount::Reset();
    EXPECT_EQ(soft->calls, 1) << "Reset raises nothing";
    EXPECT_EQ(PlayerAccount::GarageSlots, 3);
    EXPECT_EQ(Utf8(PlayerAccount::GetPlayerName()), "");
    EXPECT_EQ(PlayerAccount::GetSoftCurrency(), 0);
    EXPECT_EQ(PlayerAccount::GetHardCurrency(), 0);
    EXPECT_EQ(PlayerAccount::GetLaunchCount(), 0);
    EXPECT_EQ(PlayerAccount::GetAdRewardCount(), 0);
    EXPECT_EQ(PlayerAccount::GetPlayTime(), 0.0f);
    EXPECT_FALSE(PlayerAccount::GetHasRated());
    EXPECT_EQ(PlayerAccount::SelectedSlot, 0);
    EXPECT_EQ(PlayerAccount::StoredNumber, 0);
    EXPECT_EQ(PlayerAccount::GetSelectedCar(), nullptr);
    EXPECT_NE(PlayerAccount::GetOwnedItems(), before.Get()) << "a new list";
    EXPECT_EQ(PlayerAccount::GetOwnedItems()->Count(), 0);
    EXPECT_EQ(before->Count(), 1);
    // These four values survive Reset, unlike the launch and ad reward counts above, which go back
    // to 0.
    EXPECT_EQ(PlayerAccount::GetRacesCompleted(), 12);
    EXPECT_TRUE(PlayerAccount::GetNoticeShown());
    EXPECT_EQ(PlayerAccount::StoredCounter, 4);
    EXPECT_EQ(PlayerAccount::PromptCounter, -99);
}

TEST_F(PlayerAccountTest, PlayTimeTakesTheCountersSecondsWhileTheCounterLives)
{
    ::GameObject& holder = MakeObject("Play time");
    game::PlayTimeCounter* counter = AddBehaviour<game::PlayTimeCounter>(holder);
    game::PlayTimeCounter::Instance = counter;
    PlayerAccount::SetPlayTime(100.0f);
    counter->Seconds = 2.5f;
    // Reading moves the counter's seconds into the total, 100 + 2.5, and sets the counter to 0, so
    // a second read does not add them again. The sums here are exact in a float, which allows
    // EXPECT_EQ.
    EXPECT_EQ(PlayerAccount::GetPlayTime(), 102.5f);
    EXPECT_EQ(counter->Seconds, 0.0f);
    counter->Seconds = 1.0f;
    PlayerAccount::AddPlayTime(10.0f);
    // 102.5 + 1 from the counter + 10 added.
    EXPECT_EQ(PlayerAccount::GetPlayTime(), 113.5f);
    // A destroyed counter is left alone.
    counter->Seconds = 50.0f;
    // Instance still refers to the managed object with its 50 seconds, but the engine object is
    // gone; taking them would give 163.5.
    kavraengine::Object::DestroyImmediate(counter, false);
    EXPECT_EQ(PlayerAccount::GetPlayTime(), 113.5f);
}

// The expected numbers match whole days since 1 January 1900, truncated, plus 2. Noon on 31
// December 1899 is -0.5 days, which truncates to 0 and gives 2; 30 December is -2 days and gives
// 0.
TEST_F(PlayerAccountTest, DayNumbersCountFromTheSpreadsheetEpoch)
{
    struct Case
    {
        DateTime now;
        int32_t dayNumber;
    };
    const Case cases[] = {
        {DateTime::FromParts(1900, 1, 1), 2},
        {DateTime::FromParts(1900, 1, 1, 23, 59, 59), 2},
        {DateTime::FromParts(1900, 1, 2), 3},
        {DateTime::FromParts(1999, 12, 31, 23, 59, 0), 36525},
        {DateTime::FromParts(2000, 1, 1), 36526},
        {DateTime::FromParts(2026, 12, 28, 10, 30, 0), 46384},
        // Before the epoch the days truncate toward zero.
        {DateTime::FromParts(1899, 12, 31, 12, 0, 0), 2},
        {DateTime::FromParts(1899, 12, 30), 0},
    };
    for (const Case& c : cases)
    {
        DateTime::SetTestNow(c.now);
        EXPECT_EQ(PlayerAccount::TodayAsDayNumber(), c.dayNumber) << c.now.GetYear() << "-" << c.now.GetMonth();
        const DateTime back = PlayerAccount::DayNumberToDate(c.dayNumber);
        // The way back yields midnight: 23:59:59 on 1 January 1900 becomes day 2, which returns as
        // 00:00 of that day.
        EXPECT_EQ(back.GetTicks() % vantor::kTicksPerDay, 0);
        // From the epoch on, the number names the day (half a day before it truncates into day 2).
        if (c.now.GetYear() >= 1900)
        {
            EXPECT_EQ(back.GetYear(), c.now.GetYear());
            EXPECT_EQ(back.GetMonth(), c.now.GetMonth());
            EXPECT_EQ(back.GetDay(), c.now.GetDay());
        }
    }
    EXPECT_EQ(PlayerAccount::DayNumberToDate(0).GetDay(), 30);
    // Some 5.9 million years either way, far outside the range of a DateTime.
    for (int32_t bad : {INT_MAX, INT_MIN})
        EXPECT_EQ(Catch([bad] { PlayerAccount::DayNumberToDate(bad); }).className, "ArgumentOutOfRangeException");
}

TEST_F(PlayerAccountTest, RaceTimesShowHoursOfTheDayMinutesAndSeconds)
{
    struct Case
    {
        float seconds;
        const char* text;
    };
    // The texts match a span rounded to milliseconds and then cut into parts. 3725.9 s keeps 5
    // seconds, as the fraction is dropped, while 59.9996 s rounds to 60.000 and becomes a minute.
    // 90000 s is 25 hours and shows hour 1, as whole days are left out.
    const Case cases[] = {
        {3725.9f, "01:02:05"}, {90000.0f, "01:00:00"}, {59.9996f, "00:01:00"},
        {0.0f, "00:00:00"},    {-1.0f, "00:00:-01"},   {86399.0f, "23:59:59"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(PlayerAccount::FormatRaceTime(c.seconds)), c.text) << c.seconds;
    // NaN has a failure of its own, apart from the overflow of values too large for a time span.
    // The sign is not what fails, since -1 above gives a text.
    EXPECT_EQ(Catch([] { PlayerAccount::FormatRaceTime(std::nanf("")); }).className, "ArgumentException");
    for (float huge : {1e30f, -1e30f, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(Catch([huge] { PlayerAccount::FormatRaceTime(huge); }).className, "OverflowException") << huge;
}
} // namespace
} // namespace servicestest
