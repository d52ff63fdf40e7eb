/*
 * Keeps the account in static fields and registers them, with their accessors, in the runtime's
 * class table at the end. Accessors make sure the class initialiser has run before they touch a
 * field. Changes to a balance, the selected car or the owned cars go through a method that stores
 * first and raises the event afterwards, so callbacks read the new state; Reset writes the fields
 * directly and stays silent. Reading the play time also collects the seconds waiting in the
 * play-time counter. The day-number and race-time helpers use no account state.
 */
#include "Game/App/Account/PlayerAccount.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Tween/Easing.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayTimeCounter.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The four events are null while nobody has subscribed, which Raise allows for.
Ref<vantor::Action> PlayerAccount::SoftCurrencyChanged;
Ref<vantor::Action> PlayerAccount::HardCurrencyChanged;
Ref<vantor::Action> PlayerAccount::SelectedCarChanged;
Ref<vantor::Action> PlayerAccount::OwnedItemsChanged;
// Until the class initialiser runs, these numbers are plain zeroed storage: GarageSlots would read
// 0 instead of 10. Code that reads a field directly has to call EnsureInitialized first.
int32_t PlayerAccount::StoredNumber;
int32_t PlayerAccount::SelectedSlot;
int32_t PlayerAccount::GarageSlots;
int32_t PlayerAccount::PromptCounter;
Ref<ManagedString> PlayerAccount::PlayerName;
Ref<ManagedString> PlayerAccount::ProfileText;
Ref<ManagedString> PlayerAccount::OnlineToken;
// Not tied to OwnedItems: no method here checks that the selected car is in the list, and removing
// a car from the list leaves the selection as it is.
Ref<GarageCar> PlayerAccount::SelectedCar;
int32_t PlayerAccount::SoftCurrency;
int32_t PlayerAccount::HardCurrency;
int32_t PlayerAccount::LaunchCount;
int32_t PlayerAccount::AdRewardCount;
float PlayerAccount::PlayTime;
int32_t PlayerAccount::RacesCompleted;
int32_t PlayerAccount::StoredCounter;
bool PlayerAccount::HasRated;
bool PlayerAccount::NoticeShown;
Ref<PlayerAccount::CarList> PlayerAccount::OwnedItems;

namespace
{
using A = PlayerAccount;

void Raise(vantor::Action* event)
{
    if (event != nullptr)
        vantor::DelegateInvoke<void>(event);
}

// The text setters store null as it comes and the getters turn it into the empty text here, so
// only code that reads the fields directly can meet a null.
ManagedString* OrEmpty(ManagedString* text)
{
    return text != nullptr ? text : vantor::StringEmpty();
}

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic, which wraps:
// 2147483647 + 1 gives -2147483648.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return int32_t(uint32_t(a) + uint32_t(b));
}

vantor::DateTime DayNumberEpoch()
{
    return vantor::DateTime::FromParts(1900, 1, 1);
}

void PlayerAccount_cctor(void*, const Method*)
{
    A::SoftCurrencyChanged = nullptr;
    A::HardCurrencyChanged = nullptr;
    A::SelectedCarChanged = nullptr;
    A::OwnedItemsChanged = nullptr;
    A::StoredNumber = 0;
    A::SelectedSlot = 0;
    // The value before any reset; Reset takes the number from GameGlobals instead.
    A::GarageSlots = 10;
    A::PromptCounter = 0;
    A::PlayerName = vantor::StringEmpty();
    A::ProfileText = vantor::StringEmpty();
    A::OnlineToken = vantor::StringEmpty();
    A::SelectedCar = nullptr;
    A::SoftCurrency = 0;
    A::HardCurrency = 0;
    A::LaunchCount = 0;
    A::AdRewardCount = 0;
    A::PlayTime = 0.0f;
    A::RacesCompleted = 0;
    A::StoredCounter = 0;
    A::HasRated = false;
    A::NoticeShown = false;
    // AddOwnedItem calls Add on this list without a null test, so the list has to exist from the
    // start.
    A::OwnedItems = A::CarList::New();
}
} // namespace

// Touching a static field from C++ does not run the class initialiser by itself. A value written
// before it ran would be overwritten with the default later, so setters call this ahead of the
// store.
void PlayerAccount::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<PlayerAccount>());
}

ManagedString* PlayerAccount::GetPlayerName()
{
    EnsureInitialized();
    return OrEmpty(PlayerName.Get());
}

void PlayerAccount::SetPlayerName(ManagedString* name)
{
    EnsureInitialized();
    PlayerName = name;
}

ManagedString* PlayerAccount::GetProfileText()
{
    EnsureInitialized();
    return OrEmpty(ProfileText.Get());
}

void PlayerAccount::SetProfileText(ManagedString* text)
{
    EnsureInitialized();
    ProfileText = text;
}

ManagedString* PlayerAccount::GetOnlineToken()
{
    EnsureInitialized();
    return OrEmpty(OnlineToken.Get());
}

void PlayerAccount::SetOnlineToken(ManagedString* token)
{
    EnsureInitialized();
    OnlineToken = token;
}

GarageCar* PlayerAccount::GetSelectedCar()
{
    EnsureInitialized();
    return SelectedCar.Get();
}

// Null clears the selection. The event is raised even when the car is the one already selected.
void PlayerAccount::SetSelectedCar(GarageCar* car)
{
    EnsureInitialized();
    SelectedCar = car;
    Raise(SelectedCarChanged.Get());
}

int32_t PlayerAccount::GetSoftCurrency()
{
    EnsureInitialized();
    return SoftCurrency;
}

void PlayerAccount::SetSoftCurrency(int32_t amount)
{
    EnsureInitialized();
    // Stored before the event, so a callback that calls GetSoftCurrency sees the new balance.
    // There is no comparison with the old one: setting the same amount raises the event too.
    SoftCurrency = amount;
    Raise(SoftCurrencyChanged.Get());
}

int32_t PlayerAccount::GetHardCurrency()
{
    EnsureInitialized();
    return HardCurrency;
}

void PlayerAccount::SetHardCurrency(int32_t amount)
{
    EnsureInitialized();
    HardCurrency = amount;
    Raise(HardCurrencyChanged.Get());
}

// Goes through the setter, so each call raises the event once, also for an amount of 0.
void PlayerAccount::AddSoftCurrency(int32_t amount)
{
    SetSoftCurrency(WrappingAdd(GetSoftCurrency(), amount));
}

void PlayerAccount::SpendSoftCurrency(int32_t amount)
{
    // The amount is negated in unsigned arithmetic because -2147483648 has no positive int32_t
    // counterpart. With a balance of 100, spending 30 adds -30 and leaves 70; spending 150 leaves
    // -50, so callers must check the funds beforehand. A negative amount raises the balance.
    SetSoftCurrency(WrappingAdd(GetSoftCurrency(), int32_t(0u - uint32_t(amount))));
}

void PlayerAccount::AddHardCurrency(int32_t amount)
{
    SetHardCurrency(WrappingAdd(GetHardCurrency(), amount));
}

void PlayerAccount::SpendHardCurrency(int32_t amount)
{
    SetHardCurrency(WrappingAdd(GetHardCurrency(), int32_t(0u - uint32_t(amount))));
}

// A read that changes state: the counter's seconds move into PlayTime. With PlayTime 100 and 5
// seconds in the counter it returns 105 and leaves the counter at 0, so a second read gives 105
// again.
float PlayerAccount::GetPlayTime()
{
    EnsureInitialized();
    // Instance is a static field of another class, whose own initialiser has to run before it is
    // read.
    vantor::EnsureClassInitialized(vantor::ClassOf<PlayTimeCounter>());
    Ref<PlayTimeCounter> counter(PlayTimeCounter::Instance);
    if (ke::Object::Exists(counter.Get()))
    {
        PlayTime += counter->Seconds;
        // Without this the same seconds would be added again at the next read.
        counter->Seconds = 0.0f;
    }
    return PlayTime;
}

// Leaves the counter alone: after setting 50 with 5 seconds still in the counter, the next
// GetPlayTime returns 55.
void PlayerAccount::SetPlayTime(float seconds)
{
    EnsureInitialized();
    PlayTime = seconds;
}

void PlayerAccount::AddPlayTime(float seconds)
{
    // GetPlayTime collects the counter first: 100 stored, 5 in the counter and 20 added make 125.
    SetPlayTime(GetPlayTime() + seconds);
}

void PlayerAccount::SetRacesCompleted(int32_t count)
{
    EnsureInitialized();
    RacesCompleted = count;
}

void PlayerAccount::SetLaunchCount(int32_t count)
{
    EnsureInitialized();
    LaunchCount = count;
}

void PlayerAccount::SetAdRewardCount(int32_t count)
{
    EnsureInitialized();
    AdRewardCount = count;
}

void PlayerAccount::SetHasRated(bool rated)
{
    EnsureInitialized();
    HasRated = rated;
}

void PlayerAccount::SetNoticeShown(bool shown)
{
    EnsureInitialized();
    NoticeShown = shown;
}

void PlayerAccount::SetStoredCounter(int32_t value)
{
    EnsureInitialized();
    StoredCounter = value;
}

// Changes made directly on the returned list raise no event; AddOwnedItem and RemoveOwnedItemAt
// do.
PlayerAccount::CarList* PlayerAccount::GetOwnedItems()
{
    EnsureInitialized();
    return OwnedItems.Get();
}

void PlayerAccount::AddOwnedItem(GarageCar* car)
{
    // No check for null or for a car already in the list is made here.
    Ref<CarList>(GetOwnedItems())->Add(car);
    Raise(OwnedItemsChanged.Get());
}

void PlayerAccount::RemoveOwnedItemAt(int32_t index)
{
    // The cars behind the index move down by one, so indexes held by a caller go stale. A bad
    // index fails here, before the event is raised.
    CarList::RemoveAt(GetOwnedItems(), index, nullptr);
    Raise(OwnedItemsChanged.Get());
}

void PlayerAccount::Reset()
{
    EnsureInitialized();
    // StartingGarageSlots is read below and needs the initialiser of GameGlobals to have run.
    GameGlobals::EnsureInitialized();
    StoredNumber = 0;
    SelectedSlot = 0;
    GarageSlots = GameGlobals::StartingGarageSlots;
    PlayerName = vantor::StringEmpty();
    ProfileText = vantor::StringEmpty();
    OnlineToken = vantor::StringEmpty();
    SelectedCar = nullptr;
    // A new list rather than a cleared one: a pointer obtained earlier from GetOwnedItems still
    // refers to the old list, so it has to be fetched again after a reset.
    OwnedItems = CarList::New();
    SoftCurrency = 0;
    HardCurrency = 0;
    LaunchCount = 0;
    AdRewardCount = 0;
    PlayTime = 0.0f;
    HasRated = false;
}

int32_t PlayerAccount::TodayAsDayNumber()
{
    const double days = vantor::DateTime::GetNow().Subtract(DayNumberEpoch()).GetTotalDays();
    // The cast drops the time of day. At 18:00 on 2000-01-01 the difference is 36524.75 days,
    // which becomes 36524 and then day number 36526.
    return int32_t(days) + 2;
}

vantor::DateTime PlayerAccount::DayNumberToDate(int32_t dayNumber)
{
    // Widened to 64 bits before the subtraction, so the smallest int32_t values do not overflow.
    // Undoes TodayAsDayNumber for whole days: 36526 - 2 = 36524 days after the epoch is
    // 2000-01-01, at midnight.
    return DayNumberEpoch().AddDays(double(int64_t(dayNumber) - 2));
}

ManagedString* PlayerAccount::FormatRaceTime(float seconds)
{
    // The span is split into components, not totals: 3725.8 seconds give 1, 2 and 5 with the
    // fraction dropped, and 90061 seconds give 1, 1 and 1 because the full day is not shown.
    const vantor::TimeSpan span = vantor::TimeSpan::FromSeconds(double(seconds));
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> parts = vantor::ArrayOf<Ref<vantor::Object>>::New(3);
    (*parts)[0] = vantor::Box(span.GetHours());
    (*parts)[1] = vantor::Box(span.GetMinutes());
    (*parts)[2] = vantor::Box(span.GetSeconds());
    return vantor::StringFormat(texts::kRaceTimeFormat, parts.Get());
}

using vantor::kFieldPublic;
using vantor::kTypePublic;

// Abstract and sealed together mark a static class, one that can be neither instantiated nor
// derived from. The method names are separate strings, so renaming a C++ method does not change
// its registered name. The ".cctor" entry is the class initialiser that EnsureInitialized relies
// on.
VANTOR_CLASS_BEGIN(PlayerAccount, "", "PlayerAccount", vantor::Object,
                   kTypePublic | vantor::kTypeAbstract | vantor::kTypeSealed)
VANTOR_STATIC_FIELD(SoftCurrencyChanged, kFieldPublic)
VANTOR_STATIC_FIELD(HardCurrencyChanged, kFieldPublic)
VANTOR_STATIC_FIELD(SelectedCarChanged, kFieldPublic)
VANTOR_STATIC_FIELD(OwnedItemsChanged, kFieldPublic)
VANTOR_STATIC_FIELD(StoredNumber, kFieldPublic)
VANTOR_STATIC_FIELD(SelectedSlot, kFieldPublic)
VANTOR_STATIC_FIELD(GarageSlots, kFieldPublic)
VANTOR_STATIC_FIELD(PromptCounter, kFieldPublic)
VANTOR_STATIC_FIELD(PlayerName, kFieldPublic)
VANTOR_STATIC_FIELD(ProfileText, kFieldPublic)
VANTOR_STATIC_FIELD(OnlineToken, kFieldPublic)
VANTOR_STATIC_FIELD(SelectedCar, kFieldPublic)
VANTOR_STATIC_FIELD(SoftCurrency, kFieldPublic)
VANTOR_STATIC_FIELD(HardCurrency, kFieldPublic)
VANTOR_STATIC_FIELD(LaunchCount, kFieldPublic)
VANTOR_STATIC_FIELD(AdRewardCount, kFieldPublic)
VANTOR_STATIC_FIELD(PlayTime, kFieldPublic)
VANTOR_STATIC_FIELD(RacesCompleted, kFieldPublic)
VANTOR_STATIC_FIELD(StoredCounter, kFieldPublic)
VANTOR_STATIC_FIELD(HasRated, kFieldPublic)
VANTOR_STATIC_FIELD(NoticeShown, kFieldPublic)
VANTOR_STATIC_FIELD(OwnedItems, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &PlayerAccount_cctor)
VANTOR_STATIC_METHOD("GetPlayerName", &StaticEntry<&A::GetPlayerName>::Call)
VANTOR_STATIC_METHOD("SetPlayerName", &StaticEntry<&A::SetPlayerName>::Call)
VANTOR_STATIC_METHOD("GetProfileText", &StaticEntry<&A::GetProfileText>::Call)
VANTOR_STATIC_METHOD("SetProfileText", &StaticEntry<&A::SetProfileText>::Call)
VANTOR_STATIC_METHOD("GetOnlineToken", &StaticEntry<&A::GetOnlineToken>::Call)
VANTOR_STATIC_METHOD("SetOnlineToken", &StaticEntry<&A::SetOnlineToken>::Call)
VANTOR_STATIC_METHOD("GetSelectedCar", &StaticEntry<&A::GetSelectedCar>::Call)
VANTOR_STATIC_METHOD("SetSelectedCar", &StaticEntry<&A::SetSelectedCar>::Call)
VANTOR_STATIC_METHOD("GetSoftCurrency", &StaticEntry<&A::GetSoftCurrency>::Call)
VANTOR_STATIC_METHOD("SetSoftCurrency", &StaticEntry<&A::SetSoftCurrency>::Call)
VANTOR_STATIC_METHOD("GetHardCurrency", &StaticEntry<&A::GetHardCurrency>::Call)
VANTOR_STATIC_METHOD("SetHardCurrency", &StaticEntry<&A::SetHardCurrency>::Call)
VANTOR_STATIC_METHOD("AddSoftCurrency", &StaticEntry<&A::AddSoftCurrency>::Call)
VANTOR_STATIC_METHOD("SpendSoftCurrency", &StaticEntry<&A::SpendSoftCurrency>::Call)
VANTOR_STATIC_METHOD("AddHardCurrency", &StaticEntry<&A::AddHardCurrency>::Call)
VANTOR_STATIC_METHOD("SpendHardCurrency", &StaticEntry<&A::SpendHardCurrency>::Call)
VANTOR_STATIC_METHOD("GetPlayTime", &StaticEntry<&A::GetPlayTime>::Call)
VANTOR_STATIC_METHOD("SetPlayTime", &StaticEntry<&A::SetPlayTime>::Call)
VANTOR_STATIC_METHOD("AddPlayTime", &StaticEntry<&A::AddPlayTime>::Call)
VANTOR_STATIC_METHOD("GetRacesCompleted", &StaticEntry<&A::GetRacesCompleted>::Call)
VANTOR_STATIC_METHOD("SetRacesCompleted", &StaticEntry<&A::SetRacesCompleted>::Call)
VANTOR_STATIC_METHOD("GetLaunchCount", &StaticEntry<&A::GetLaunchCount>::Call)
VANTOR_STATIC_METHOD("SetLaunchCount", &StaticEntry<&A::SetLaunchCount>::Call)
VANTOR_STATIC_METHOD("GetAdRewardCount", &StaticEntry<&A::GetAdRewardCount>::Call)
VANTOR_STATIC_METHOD("SetAdRewardCount", &StaticEntry<&A::SetAdRewardCount>::Call)
VANTOR_STATIC_METHOD("GetHasRated", &StaticEntry<&A::GetHasRated>::Call)
VANTOR_STATIC_METHOD("SetHasRated", &StaticEntry<&A::SetHasRated>::Call)
VANTOR_STATIC_METHOD("GetNoticeShown", &StaticEntry<&A::GetNoticeShown>::Call)
VANTOR_STATIC_METHOD("SetNoticeShown", &StaticEntry<&A::SetNoticeShown>::Call)
VANTOR_STATIC_METHOD("SetStoredCounter", &StaticEntry<&A::SetStoredCounter>::Call)
VANTOR_STATIC_METHOD("GetOwnedItems", &StaticEntry<&A::GetOwnedItems>::Call)
VANTOR_STATIC_METHOD("AddOwnedItem", &StaticEntry<&A::AddOwnedItem>::Call)
VANTOR_STATIC_METHOD("RemoveOwnedItemAt", &StaticEntry<&A::RemoveOwnedItemAt>::Call)
VANTOR_STATIC_METHOD("Reset", &StaticEntry<&A::Reset>::Call)
VANTOR_STATIC_METHOD("TodayAsDayNumber", &StaticEntry<&A::TodayAsDayNumber>::Call)
VANTOR_STATIC_METHOD("DayNumberToDate", &StaticEntry<&A::DayNumberToDate>::Call)
VANTOR_STATIC_METHOD("FormatRaceTime", &StaticEntry<&A::FormatRaceTime>::Call)
VANTOR_CLASS_END()
} // namespace game
