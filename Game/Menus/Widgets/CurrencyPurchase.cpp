/*
 * Runs a purchase as a chain of popups whose buttons call back into this code. Offer stores the
 * item and shows the currency choice; the chosen button's PurchasePrices method stores currency
 * and price and checks the balance; Proceed asks for confirmation, and Pay spends and notifies the
 * shop screen. The steps share the static fields, because each popup returns control before the
 * next step runs. A step therefore relies on the earlier ones having filled those fields.
 */
#include "Game/Menus/Widgets/CurrencyPurchase.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::Action;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The static fields are filled in two stages: Offer sets the item kind, the name and the
// completion action, while the currency and the price are set when a currency is chosen. Between
// the two, s_Currency and s_Price still hold the previous purchase's values.
CurrencyKind CurrencyPurchase::s_Currency = CurrencyKind::Credits;
int32_t CurrencyPurchase::s_ItemKind = 0;
Ref<ManagedString> CurrencyPurchase::s_ItemName;
int32_t CurrencyPurchase::s_Price = 0;
Ref<Action> CurrencyPurchase::s_OnBought;
Ref<Action> CurrencyPurchase::s_PayAction;

namespace
{
// This forwarder and the next serve twice: as the managed methods in the class table and as the
// functions wrapped by SoftAction and HardAction.
void PurchasePrices_PayWithSoft(PurchasePrices* self, const Method*)
{
    Ref<PurchasePrices>(self)->PayWithSoft();
}
void PurchasePrices_PayWithHard(PurchasePrices* self, const Method*)
{
    Ref<PurchasePrices>(self)->PayWithHard();
}
// For the static methods the first parameter stands where an object would be passed, and it is
// ignored.
void CurrencyPurchase_Offer(void*, int32_t itemKind, ManagedString* itemName, int32_t softPrice,
                            int32_t hardPrice, Action* onBought, const Method*)
{
    CurrencyPurchase::Offer(itemKind, itemName, softPrice, hardPrice, onBought);
}
void CurrencyPurchase_CheckSoftBalance(void*, int32_t balance, int32_t price, const Method*)
{
    CurrencyPurchase::CheckSoftBalance(balance, price);
}
void CurrencyPurchase_CheckHardBalance(void*, int32_t balance, int32_t price, const Method*)
{
    CurrencyPurchase::CheckHardBalance(balance, price);
}
void CurrencyPurchase_Proceed(void*, const Method*)
{
    CurrencyPurchase::Proceed();
}
void CurrencyPurchase_Pay(void*, const Method*)
{
    CurrencyPurchase::Pay();
}
} // namespace

PurchasePrices* PurchasePrices::New(int32_t soft, int32_t hard)
{
    Ref<PurchasePrices> prices = vantor::New<PurchasePrices>();
    prices->softPrice = soft;
    prices->hardPrice = hard;
    return prices.Get();
}

void PurchasePrices::PayWithSoft()
{
    // Currency and price are stored before the check, because the check may go straight on to the
    // not-enough notice or the confirmation, and both read s_Currency.
    CurrencyPurchase::s_Currency = CurrencyKind::Credits;
    CurrencyPurchase::s_Price = softPrice;
    CurrencyPurchase::CheckSoftBalance(PlayerAccount::GetSoftCurrency(), softPrice);
}

void PurchasePrices::PayWithHard()
{
    CurrencyPurchase::s_Currency = CurrencyKind::Gold;
    CurrencyPurchase::s_Price = hardPrice;
    CurrencyPurchase::CheckHardBalance(PlayerAccount::GetHardCurrency(), hardPrice);
}

// The delegate has this object as its target, so both prices travel with the popup's buttons, and
// the static price is written just for the one that is chosen.
Action* PurchasePrices::SoftAction()
{
    return vantor::DelegateNew<Action>(this, vantor::MethodOf<&PurchasePrices_PayWithSoft>());
}

Action* PurchasePrices::HardAction()
{
    return vantor::DelegateNew<Action>(this, vantor::MethodOf<&PurchasePrices_PayWithHard>());
}

void CurrencyPurchase::Offer(int32_t itemKind, ManagedString* itemName, int32_t softPrice, int32_t hardPrice,
                             Action* onBought)
{
    Ref<PurchasePrices> prices(PurchasePrices::New(softPrice, hardPrice));
    // The item state has to be in place before the popup opens, since its buttons lead to code
    // that reads it. Nothing is checked or spent yet.
    s_OnBought = onBought;
    s_ItemKind = itemKind;
    s_ItemName = itemName;
    Ref<Action> soft(prices->SoftAction());
    Ref<Action> hard(prices->HardAction());
    PopupMessages::ShowCurrencyChoice(softPrice, hardPrice, soft.Get(), hard.Get());
}

void CurrencyPurchase::CheckBalance(int32_t balance, int32_t price)
{
    // A balance equal to the price is enough.
    if (balance >= price)
    {
        Proceed();
        return;
    }
    // In 64 bits: a shortfall never wraps, whatever the balance.
    const int64_t shortfall = static_cast<int64_t>(price) - static_cast<int64_t>(balance);
    // With a price of 500 and a balance of 320 the notice gets 180. A price of 1 against a balance
    // of -2147483648 gives 2147483649, which is cut to INT32_MAX.
    PopupMessages::ShowNotEnoughCurrency(s_ItemKind, s_Currency,
                                         shortfall > INT32_MAX ? INT32_MAX : static_cast<int32_t>(shortfall));
}

// Both public checks do the same work; the currency named in the notice comes from s_Currency, not
// from which check was called. A direct caller has to have that field and s_Price set.
void CurrencyPurchase::CheckSoftBalance(int32_t balance, int32_t price)
{
    CheckBalance(balance, price);
}

void CurrencyPurchase::CheckHardBalance(int32_t balance, int32_t price)
{
    CheckBalance(balance, price);
}

void CurrencyPurchase::Proceed()
{
    // Checked after the balance, so a player who lacks the money sees that notice first. The limit
    // applies to cars alone, and a count equal to GarageSlots already means full.
    if (s_ItemKind == kItemCar && PlayerAccount::GetOwnedItems()->Count() >= PlayerAccount::GarageSlots)
    {
        PopupMessages::ShowGarageFull();
        return;
    }
    // One delegate can serve each purchase, because Pay has no target object and reads everything
    // from the static fields.
    if (s_PayAction.Get() == nullptr)
        s_PayAction = vantor::DelegateNew<Action>(nullptr, vantor::MethodOf<&CurrencyPurchase_Pay>());
    PopupMessages::ShowPurchaseConfirm(s_ItemName.Get(), s_Currency, s_Price, s_PayAction.Get());
}

// Spends s_Price in the chosen currency and then runs the completion action, so that action starts
// after the spending call. Anything but Gold goes to the soft currency. Pay closes no popup
// itself; that is left to the completion action.
void CurrencyPurchase::Pay()
{
    if (s_Currency == CurrencyKind::Gold)
        PlayerAccount::SpendHardCurrency(s_Price);
    else
        PlayerAccount::SpendSoftCurrency(s_Price);
    if (s_OnBought.Get() != nullptr)
        vantor::DelegateInvoke<void>(s_OnBought.Get());
}

// No constructor is listed here; PurchasePrices::New creates the object and fills in both prices.
VANTOR_CLASS_BEGIN(PurchasePrices, "", "PurchasePrices", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(softPrice, vantor::kFieldPublic)
VANTOR_FIELD(hardPrice, vantor::kFieldPublic)
VANTOR_METHOD("PayWithSoft", &PurchasePrices_PayWithSoft)
VANTOR_METHOD("PayWithHard", &PurchasePrices_PayWithHard)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CurrencyPurchase, "", "CurrencyPurchase", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_FIELD(s_Currency, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_ItemKind, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_ItemName, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_Price, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_OnBought, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_PayAction, vantor::kFieldPrivate)
VANTOR_STATIC_METHOD("Offer", &CurrencyPurchase_Offer)
VANTOR_STATIC_METHOD("CheckSoftBalance", &CurrencyPurchase_CheckSoftBalance)
VANTOR_STATIC_METHOD("CheckHardBalance", &CurrencyPurchase_CheckHardBalance)
VANTOR_STATIC_METHOD("Proceed", &CurrencyPurchase_Proceed)
VANTOR_STATIC_METHOD("Pay", &CurrencyPurchase_Pay)
VANTOR_CLASS_END()
} // namespace game
