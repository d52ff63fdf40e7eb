#pragma once

// The one purchase flow with the game's two currencies. A shop screen offers an item (a car or a track)
// with its two prices; the player picks the currency in the currency-choice popup, the balance of that
// currency is read then, and the flow shows the not-enough notice (with the shortfall), the garage-full
// notice (a car into a full garage) or the confirmation, whose confirm button spends the price and runs
// the screen's completion action. The completion action closes the confirmation or shows the next popup.
// One purchase at a time: a new offer replaces the state of the last one. Main thread only.

#include <cstdint>

#include "Game/Menus/Popups/PopupMessages.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
// The prices of one offer: the two buttons of the currency choice.
struct PurchasePrices : vantor::Object
{
    VANTOR_DECLARE_CLASS(PurchasePrices);
    int32_t softPrice;
    int32_t hardPrice;

    static PurchasePrices* New(int32_t softPrice, int32_t hardPrice);
    void PayWithSoft();
    void PayWithHard();
    vantor::Action* SoftAction();
    vantor::Action* HardAction();
};

struct CurrencyPurchase : vantor::Object
{
    VANTOR_DECLARE_CLASS(CurrencyPurchase);

    // The item kinds of this flow (the notice texts know more kinds).
    static constexpr int32_t kItemCar = 0;
    static constexpr int32_t kItemTrack = 1;

    static CurrencyKind s_Currency;
    static int32_t s_ItemKind;
    static vantor::Ref<vantor::ManagedString> s_ItemName;
    static int32_t s_Price;
    static vantor::Ref<vantor::Action> s_OnBought;
    static vantor::Ref<vantor::Action> s_PayAction; // Pay, made on first use and kept

    static void Offer(int32_t itemKind, vantor::ManagedString* itemName, int32_t softPrice, int32_t hardPrice,
                      vantor::Action* onBought);
    static void CheckSoftBalance(int32_t balance, int32_t price);
    static void CheckHardBalance(int32_t balance, int32_t price);
    static void Proceed();
    static void Pay();

private:
    static void CheckBalance(int32_t balance, int32_t price);
};
} // namespace game
