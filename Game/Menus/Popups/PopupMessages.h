#pragma once

// The game's ready-made message popups. Each builder of PopupMessages knows the keys of one popup, fills in
// the caller's values, picks the icon kind and the buttons and hands the popup to PopupManager. A button
// runs one of three things: the builder's close action (made on first use and kept for the run), a wrapped
// action (the caller's action, then the popup closes) or the caller's action unchanged (the popup stays up
// until that action closes it or shows another popup).

#include <cstdint>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct Achievement;
struct CarClass;
struct GarageCar;
struct PopupButton;

// The game's two currencies.
enum class CurrencyKind : int32_t
{
    Credits = 0, // soft
    Gold = 1,    // hard
};
} // namespace game

VANTOR_DECLARE_ENUM(game::CurrencyKind);

namespace game
{
// The name of a currency value; the decimal digits for a number outside the enumeration.
vantor::ManagedString* CurrencyKindText(CurrencyKind value);

// The caller's action (or two) made into button callbacks that run it and then close the popup. An
// optional wrapper skips a missing action and still closes.
struct PopupWrappedActions : vantor::Object
{
    VANTOR_DECLARE_CLASS(PopupWrappedActions);
    vantor::Ref<vantor::Action> first;
    vantor::Ref<vantor::Action> second;
    bool optional;

    static PopupWrappedActions* New(vantor::Action* first, vantor::Action* second, bool optional);
    void RunFirst();
    void RunSecond();
    vantor::Action* FirstAndClose();
    vantor::Action* SecondAndClose();
};

struct PopupMessages : vantor::Object
{
    VANTOR_DECLARE_CLASS(PopupMessages);
    using ClassList = vantor::List<vantor::Ref<CarClass>>;

    // The builders that close with the close action, one cached action each.
    enum CloseSlot : int32_t
    {
        kSkipAccountClose,
        kResetProgressClose,
        kSignOutClose,
        kModeLockedClose,
        kAlreadyOwnedClose,
        kClassMode1Close,
        kClassMode2Close,
        kTabLockedClose,
        kNoCarSelectedClose,
        kCarRequiredClose,
        kCurrencyChoiceClose,
        kNotEnoughClose,
        kGarageFullClose,
        kPurchaseClose,
        kItemConfirmClose,
        kSellCarClose,
        kCarBoughtClose,
        kNoticeClose,
        kAnnouncementClose,
        kSeriesLockedClose,
        kPaintClose,
        kLayoutHintClose,
        kLayoutResetClose,
        kGenericNoticeClose,
        kCloseSlotCount,
    };
    // The cached close actions by slot (each made the first time its builder runs).
    static vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Action>>> s_CloseActions;

    // The close action of a slot: takes the popup manager and closes whichever popup is up.
    static vantor::Action* CloseAction(int32_t slot);

    static void ShowSkipAccountConfirm(vantor::Action* onConfirm);
    static void ShowResetProgressConfirm(vantor::Action* onConfirm);
    static void ShowSignOutConfirm(vantor::Action* onConfirm);
    static void ShowModeLocked();
    static void ShowAlreadyOwned(vantor::ManagedString* carText);
    static void ShowCarClassNotAllowedMode1(vantor::ManagedString* className, ClassList* allowed);
    static void ShowCarClassNotAllowedMode2(vantor::ManagedString* className, ClassList* allowed);
    static void ShowTabLocked();
    static void ShowNoCarSelected();
    static void ShowCarRequired();
    static void ShowCurrencyChoice(int32_t softPrice, int32_t hardPrice, vantor::Action* onSoft,
                                   vantor::Action* onHard);
    // Item kinds 0 car, 1 track, 2 finish, 3 picture, 4 upgrade; any other value an empty item text.
    static void ShowNotEnoughCurrency(int32_t itemKind, CurrencyKind currency, int32_t shortfall);
    static void ShowGarageFull();
    static void ShowPurchaseConfirm(vantor::ManagedString* itemName, CurrencyKind currency, int32_t price,
                                    vantor::Action* onConfirm);
    static void ShowItemConfirm(vantor::ManagedString* itemText, vantor::Action* onConfirm);
    static void ShowSellCarConfirm(vantor::ManagedString* carName, int32_t salePrice,
                                   vantor::Action* onConfirm);
    static void ShowCarBought(GarageCar* car, vantor::Action* onContinue);
    static void ShowWelcome(vantor::ManagedString* starterCarName, vantor::Action* onFinished);
    static void ShowNotice(vantor::ManagedString* text);
    static void ShowNetworkError(vantor::ManagedString* text, vantor::Action* onRetry,
                                 vantor::Action* onCancel);
    static void ShowAnnouncement(vantor::ManagedString* text, vantor::Action* onAction);
    static void ShowSeriesLocked(vantor::ManagedString* seriesName);
    static void ShowPaintPurchaseConfirm(vantor::ManagedString* itemText, int32_t price,
                                         vantor::Action* onConfirm);
    static void ShowSoftCurrencyReward(Achievement* achievement, vantor::Action* onClose);
    static void ShowHardCurrencyReward(Achievement* achievement, vantor::Action* onClose);
    static void ShowLayoutEditorHint();
    static void ShowLayoutResetConfirm(vantor::Action* onConfirm);
    static void ShowGenericChoice(vantor::Action* onConfirm, vantor::Action* onCancel);
    static void ShowGenericNotice();
    static void ShowDownloadedProfileChoice(vantor::ManagedString* summary, vantor::Action* onAccept,
                                            vantor::Action* onDecline);
    static void ShowPendingProfileChoice(vantor::ManagedString* summary, vantor::Action* onAccept,
                                         vantor::Action* onDecline);
    // The soft currency's fixed word for any currency but 1; for 1 the singular or plural word and the
    // hard suffix.
    static vantor::ManagedString* CurrencyName(CurrencyKind currency, bool plural);
    // The quoted list of class names, joined by the localised word: "\"A, or B\"" ; empty: two quotes.
    static vantor::ManagedString* ClassListText(ClassList* allowed);
};
} // namespace game
