#pragma once

// The player's account state for the whole run: the online identity, the selected and the owned cars,
// the two currency balances, garage slots, play time and a few counters and flags. A static class (its
// initialiser sets every field, in declaration order, before the first use; native callers run it with
// EnsureInitialized). The saved profile fills it on load and reads it on save; menu screens read and
// change it. Every set of a balance, of the selected car and every change of the owned cars raises the
// matching event (its callbacks in the order they subscribed; none subscribed: nothing). No check keeps a
// balance from going negative. Main thread only.
//
// Beside the account: the calendar-day numbers the profile stores (the spreadsheet serial date: days since
// 1900-01-01 + 2) and the text of a duration.

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"

namespace game
{
struct GarageCar;

struct PlayerAccount : vantor::Object
{
    VANTOR_DECLARE_CLASS(PlayerAccount);
    using CarList = vantor::List<vantor::Ref<GarageCar>>;

    static vantor::Ref<vantor::Action> SoftCurrencyChanged;
    static vantor::Ref<vantor::Action> HardCurrencyChanged;
    static vantor::Ref<vantor::Action> SelectedCarChanged;
    static vantor::Ref<vantor::Action> OwnedItemsChanged;
    static int32_t StoredNumber;
    static int32_t SelectedSlot;
    static int32_t GarageSlots;
    static int32_t PromptCounter; // -99 once the player declined the prompts
    static vantor::Ref<vantor::ManagedString> PlayerName;
    static vantor::Ref<vantor::ManagedString> ProfileText;
    static vantor::Ref<vantor::ManagedString> OnlineToken;
    static vantor::Ref<GarageCar> SelectedCar;
    static int32_t SoftCurrency;
    static int32_t HardCurrency;
    static int32_t LaunchCount;
    static int32_t AdRewardCount;
    static float PlayTime; // [s]
    static int32_t RacesCompleted;
    static int32_t StoredCounter;
    static bool HasRated;
    static bool NoticeShown;
    static vantor::Ref<CarList> OwnedItems;

    static void EnsureInitialized();

    // The texts answer the empty text for none.
    static vantor::ManagedString* GetPlayerName();
    static void SetPlayerName(vantor::ManagedString* name);
    static vantor::ManagedString* GetProfileText();
    static void SetProfileText(vantor::ManagedString* text);
    static vantor::ManagedString* GetOnlineToken();
    static void SetOnlineToken(vantor::ManagedString* token);
    static GarageCar* GetSelectedCar();
    static void SetSelectedCar(GarageCar* car);
    static int32_t GetSoftCurrency();
    static void SetSoftCurrency(int32_t amount);
    static int32_t GetHardCurrency();
    static void SetHardCurrency(int32_t amount);
    // Wrapping 32-bit sums, as the platform's unchecked arithmetic.
    static void AddSoftCurrency(int32_t amount);
    static void SpendSoftCurrency(int32_t amount);
    static void AddHardCurrency(int32_t amount);
    static void SpendHardCurrency(int32_t amount);
    // Takes the play-time counter's seconds (when it exists) into PlayTime first.
    static float GetPlayTime();
    static void SetPlayTime(float seconds);
    static void AddPlayTime(float seconds);
    static int32_t GetRacesCompleted() { return Initialized(RacesCompleted); }
    static void SetRacesCompleted(int32_t count);
    static int32_t GetLaunchCount() { return Initialized(LaunchCount); }
    static void SetLaunchCount(int32_t count);
    static int32_t GetAdRewardCount() { return Initialized(AdRewardCount); }
    static void SetAdRewardCount(int32_t count);
    static bool GetHasRated() { return Initialized(HasRated); }
    static void SetHasRated(bool rated);
    static bool GetNoticeShown() { return Initialized(NoticeShown); }
    static void SetNoticeShown(bool shown);
    static void SetStoredCounter(int32_t value);
    // The live list.
    static CarList* GetOwnedItems();
    static void AddOwnedItem(GarageCar* car);
    // An index outside the list raises System.ArgumentOutOfRangeException (an argument failure).
    static void RemoveOwnedItemAt(int32_t index);
    // A new player: the account emptied (GarageSlots = GameGlobals::StartingGarageSlots); RacesCompleted,
    // PromptCounter, StoredCounter and NoticeShown kept; no event raised.
    static void Reset();

    // Local today's day number: (now - 1900-01-01 00:00) in whole days + 2.
    static int32_t TodayAsDayNumber();
    // 1900-01-01 00:00 + (n - 2) days; a date outside 0001-9999 raises System.ArgumentOutOfRangeException.
    static vantor::DateTime DayNumberToDate(int32_t dayNumber);
    // The hours (0-23), minutes and seconds of the duration through the race-time text. NaN raises
    // System.ArgumentException, a duration beyond the time span's range System.OverflowException.
    static vantor::ManagedString* FormatRaceTime(float seconds);

private:
    template <class T> static T Initialized(const T& field)
    {
        EnsureInitialized();
        return field;
    }
};
} // namespace game
