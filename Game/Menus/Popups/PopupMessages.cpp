/*
 * Builds the game's message popups from localised or fixed text, caller values, an icon kind and
 * button callbacks, then hands them to PopupManager. Most builders go through ShowNotice,
 * ShowQuestion or ShowWrappedChoice, which end in Show; the currency choice and the welcome pages
 * call the manager directly. On a button press, control comes back through a delegate: a close
 * action hides the popup, while a wrapped action goes through RunFirst or RunSecond to
 * RunThenClose, which runs the caller's action and then hides. The shared state here is
 * s_CloseActions, a lazily filled cache of close delegates indexed by slot.
 */
#include "Game/Menus/Popups/PopupMessages.h"

#include "Game/Menus/Screens/ScreenParts.h"

#include <initializer_list>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/Achievement.h"
#include "Game/Data/CarSpec.h"
#include "Game/Data/ContentText.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/Reward.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
using vantor::Action;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Null until the first CloseAction call creates the array, so read it through CloseAction and not
// by direct indexing.
vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::Action>>> PopupMessages::s_CloseActions;

namespace
{
// Each entry pairs a numeric value of CurrencyKind with its name, so a new enumerator needs an
// entry here as well. CurrencyKindText searches this table by value.
constexpr EnumValueName kCurrencyKindNames[] = {{0, texts::kCurrencyKindNames[0]},
                                                {1, texts::kCurrencyKindNames[1]}};

// The result is a raw pointer. Callers put it in a Ref when more work follows, or pass it straight
// to a helper that does so on entry.
ManagedString* Text(const char* key)
{
    return Localisation::Get(key);
}

// Format of a key with its arguments (texts or null).
ManagedString* Fmt(const char* key, std::initializer_list<ManagedString*> args)
{
    return screenparts::FormatKey(key, args);
}

// Widens to 64 bits and applies the shared number pattern, so prices, shortfalls and reward
// amounts look alike across the popups. The welcome bonus is the exception and is formatted
// without a pattern.
ManagedString* Number(int32_t value)
{
    return vantor::FormatInt64(value, texts::kMsgNumberPattern);
}

ManagedString* Concat(std::initializer_list<ManagedString*> parts)
{
    // The builder is created before any part is read, so callers must keep every part referenced
    // for the whole call.
    Ref<vantor::StringBuilder> out = vantor::StringBuilder::New();
    for (ManagedString* part : parts)
        out->Append(part);
    return out->ToManagedString();
}

// The kinds passed in this code run from 0 to 7. The callback is handed over as it is, so whether
// a press closes the popup depends on the action the caller chose.
PopupButton* Button(Action* callback, int32_t kind)
{
    return PopupButton::New(callback, kind);
}

// The last step of every builder: the manager shows the popup (with no second button when it is null).
void Show(ManagedString* title, int32_t iconKind, ManagedString* text, PopupButton* primary,
          PopupButton* secondary)
{
    // The raw arguments are put in Refs first, so the texts and buttons stay referenced while the
    // manager is fetched and called.
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldText(text);
    Ref<PopupButton> heldPrimary(primary);
    Ref<PopupButton> heldSecondary(secondary);
    Ref<PopupManager> popups(PopupManager::GetInstance());
    if (heldSecondary.Get() == nullptr)
        popups->ShowSingle(heldTitle.Get(), iconKind, heldText.Get(), heldPrimary.Get());
    else
        popups->Show(heldTitle.Get(), iconKind, heldText.Get(), heldPrimary.Get(), heldSecondary.Get());
}

// A notice of one kind-0 close button.
void ShowNotice(int32_t slot, ManagedString* title, int32_t iconKind, ManagedString* text)
{
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldText(text);
    Show(heldTitle.Get(), iconKind, heldText.Get(), Button(PopupMessages::CloseAction(slot), 0), nullptr);
}

// A question of a confirm button (kind 2) and the close action as cancel (kind 1).
void ShowQuestion(int32_t slot, ManagedString* title, int32_t iconKind, ManagedString* text, Action* confirm)
{
    Ref<ManagedString> heldTitle(title);
    Ref<ManagedString> heldText(text);
    // The confirm button is held before the cancel button is created, so it stays referenced
    // during that second creation. The confirm action is not wrapped here: a builder that wants
    // the popup closed afterwards passes FirstAndClose.
    Ref<PopupButton> yes(Button(confirm, 2));
    Show(heldTitle.Get(), iconKind, heldText.Get(), yes.Get(), Button(PopupMessages::CloseAction(slot), 1));
}

// A choice whose two buttons (kinds 2 and 1) each run the caller's action and then close.
void ShowWrappedChoice(const char* titleKey, int32_t iconKind, ManagedString* text, Action* onConfirm,
                       Action* onCancel)
{
    Ref<ManagedString> heldText(text);
    // The wrapper is not optional, so both actions are invoked as given, with no null check.
    // Neither button uses a close slot, because each one closes through the wrapper.
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, onCancel, false));
    Ref<ManagedString> title(Text(titleKey));
    Ref<PopupButton> yes(Button(wrapped->FirstAndClose(), 2));
    Show(title.Get(), iconKind, heldText.Get(), yes.Get(), Button(wrapped->SecondAndClose(), 1));
}

// Static delegate target: CloseAction binds it with a null object, so the first parameter carries
// nothing and is ignored.
void PopupMessages_Close(void*, const Method*)
{
    Ref<PopupManager>(PopupManager::GetInstance())->Hide();
}

// Delegate entry point for the first button. The Ref keeps the wrapper referenced until RunFirst
// returns, even if closing the popup drops the button that led to it.
void PopupWrappedActions_RunFirst(PopupWrappedActions* self, const Method*)
{
    Ref<PopupWrappedActions>(self)->RunFirst();
}

// Counterpart of the entry point above for the second action, holding the wrapper in the same way.
void PopupWrappedActions_RunSecond(PopupWrappedActions* self, const Method*)
{
    Ref<PopupWrappedActions>(self)->RunSecond();
}

// Runs the callback to its end and only then hides the popup, so an exception leaving the callback
// would skip the Hide. A null callback with optional true goes straight to Hide; with optional
// false the invoke is made even for null.
void RunThenClose(Action* callback, bool optional)
{
    Ref<Action> held(callback);
    if (held.Get() != nullptr || !optional)
        vantor::DelegateInvoke<void>(held.Get());
    Ref<PopupManager>(PopupManager::GetInstance())->Hide();
}
} // namespace

ManagedString* CurrencyKindText(CurrencyKind value)
{
    return EnumValueText(kCurrencyKindNames, static_cast<int32_t>(value));
}

// Holds both actions before allocating the wrapper, so they stay referenced during the allocation.
// Pass optional as true when a null action is a normal case, as the sign-out question does for its
// unused second action.
PopupWrappedActions* PopupWrappedActions::New(Action* first, Action* second, bool optional)
{
    Ref<Action> heldFirst(first);
    Ref<Action> heldSecond(second);
    Ref<PopupWrappedActions> wrapped(vantor::New<PopupWrappedActions>());
    wrapped->first = heldFirst.Get();
    wrapped->second = heldSecond.Get();
    wrapped->optional = optional;
    return wrapped.Get();
}

// Reads the action and the flag at press time, not when the delegate was made, so a change to the
// fields in between takes effect.
void PopupWrappedActions::RunFirst()
{
    RunThenClose(first.Get(), optional);
}

void PopupWrappedActions::RunSecond()
{
    RunThenClose(second.Get(), optional);
}

// Makes a new delegate on each call with this wrapper as its target. That delegate is what refers
// to the wrapper once the builder's own Ref has gone out of scope.
Action* PopupWrappedActions::FirstAndClose()
{
    return vantor::DelegateNew<Action>(this, vantor::MethodOf<&PopupWrappedActions_RunFirst>());
}

Action* PopupWrappedActions::SecondAndClose()
{
    return vantor::DelegateNew<Action>(this, vantor::MethodOf<&PopupWrappedActions_RunSecond>());
}

// Returns the same delegate for a slot on every call after the first. The slot must lie between 0
// and kCloseSlotCount - 1, since it indexes the array directly. The slots differ only in identity:
// each of them runs PopupMessages_Close.
Action* PopupMessages::CloseAction(int32_t slot)
{
    // Class initialisation comes before the first touch of the static field, so the null check
    // below sees the initialised state.
    vantor::EnsureClassInitialized(vantor::ClassOf<PopupMessages>());
    if (s_CloseActions.Get() == nullptr)
        s_CloseActions = vantor::ArrayOf<Ref<Action>>::New(kCloseSlotCount);
    // A reference into the array, not a copy, so the assignment below stores the new delegate in
    // the cache.
    Ref<Action>& cached = (*s_CloseActions)[slot];
    if (cached.Get() == nullptr)
        cached = vantor::DelegateNew<Action>(nullptr, vantor::MethodOf<&PopupMessages_Close>());
    return cached.Get();
}

// Spelled out instead of using ShowQuestion because its confirm button is kind 6, where
// ShowQuestion fixes kind 2. The wrapper is optional, so a null onConfirm still closes the popup.
void PopupMessages::ShowSkipAccountConfirm(Action* onConfirm)
{
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, nullptr, true));
    Ref<ManagedString> title(Text(texts::kMsgSkipAccountTitle));
    Ref<ManagedString> text(Text(texts::kMsgSkipAccountText));
    Ref<PopupButton> yes(Button(wrapped->FirstAndClose(), 6));
    Show(title.Get(), 1, text.Get(), yes.Get(), Button(CloseAction(kSkipAccountClose), 1));
}

// The optional wrapper makes a null onConfirm behave like a plain close. The cancel button uses
// the cached close action, so the wrapper's second action stays null and is not reached.
void PopupMessages::ShowResetProgressConfirm(Action* onConfirm)
{
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, nullptr, true));
    Ref<ManagedString> title(Text(texts::kMsgResetProgressTitle));
    ShowQuestion(kResetProgressClose, title.Get(), 1, Text(texts::kMsgResetProgressText),
                 wrapped->FirstAndClose());
}

void PopupMessages::ShowSignOutConfirm(Action* onConfirm)
{
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, nullptr, true));
    Ref<ManagedString> title(Text(texts::kMsgSignOutTitle));
    ShowQuestion(kSignOutClose, title.Get(), 1, Text(texts::kMsgSignOutText), wrapped->FirstAndClose());
}

void PopupMessages::ShowModeLocked()
{
    Ref<ManagedString> title(Text(texts::kMsgModeLockedTitle));
    // The game:: prefix is required: inside a member function the plain name finds
    // PopupMessages::ShowNotice, which takes a single text and hides the four-argument helper. The
    // other notice builders use the prefix for the same reason.
    game::ShowNotice(kModeLockedClose, title.Get(), 0, Text(texts::kMsgModeLockedText));
}

void PopupMessages::ShowAlreadyOwned(ManagedString* carText)
{
    Ref<ManagedString> held(carText);
    Ref<ManagedString> title(Text(texts::kMsgAlreadyOwnedTitle));
    game::ShowNotice(kAlreadyOwnedClose, title.Get(), 0, Fmt(texts::kMsgAlreadyOwnedText, {held.Get()}));
}

// Puts one pair of quotes around the whole list, not around each name. The join text goes between
// every two neighbours: with three classes it follows i = 0 and i = 1, and at i = 2 the test 3 < 3
// fails, so nothing trails the last name.
ManagedString* PopupMessages::ClassListText(ClassList* allowed)
{
    Ref<ClassList> held(allowed);
    Ref<vantor::StringBuilder> out = vantor::StringBuilder::New();
    out->AppendUtf8(texts::kMsgQuote);
    // A null list counts as empty, so the loop is skipped and just the two quotes remain.
    const int32_t count = held.Get() == nullptr ? 0 : held->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<CarClass> carClass(held->At(i));
        // A null entry passes null to Append but still counts as an item, so the join text around
        // it is kept.
        out->Append(carClass.Get() == nullptr ? nullptr : carClass->GetName());
        if (i + 1 < count)
        {
            out->AppendUtf8(texts::kMsgListSeparator);
            out->Append(Text(texts::kMsgJoinWordKey));
            out->AppendUtf8(texts::kMsgListAfterJoin);
        }
    }
    out->AppendUtf8(texts::kMsgQuote);
    return out->ToManagedString();
}

namespace
{
// Shared body of the two mode-specific builders, which differ in slot and text key. The class name
// is quoted here, while the list arrives already quoted from ClassListText, so the localised text
// receives both arguments with their quotes.
void ShowClassNotAllowed(int32_t slot, const char* textKey, ManagedString* className,
                         PopupMessages::ClassList* allowed)
{
    Ref<ManagedString> heldName(className);
    Ref<PopupMessages::ClassList> heldList(allowed);
    Ref<ManagedString> quote(vantor::StringNew(texts::kMsgQuote));
    Ref<ManagedString> quoted(Concat({quote.Get(), heldName.Get(), quote.Get()}));
    Ref<ManagedString> list(PopupMessages::ClassListText(heldList.Get()));
    Ref<ManagedString> title(Text(texts::kMsgClassNotAllowedTitle));
    ShowNotice(slot, title.Get(), 0, Fmt(textKey, {quoted.Get(), list.Get()}));
}
} // namespace

void PopupMessages::ShowCarClassNotAllowedMode1(ManagedString* className, ClassList* allowed)
{
    ShowClassNotAllowed(kClassMode1Close, texts::kMsgClassNotAllowedMode1Text, className, allowed);
}

void PopupMessages::ShowCarClassNotAllowedMode2(ManagedString* className, ClassList* allowed)
{
    ShowClassNotAllowed(kClassMode2Close, texts::kMsgClassNotAllowedMode2Text, className, allowed);
}

void PopupMessages::ShowTabLocked()
{
    Ref<ManagedString> title(Text(texts::kMsgTabLockedTitle));
    game::ShowNotice(kTabLockedClose, title.Get(), 0, Text(texts::kMsgTabLockedText));
}

void PopupMessages::ShowNoCarSelected()
{
    Ref<ManagedString> title(Text(texts::kMsgNoCarSelectedTitle));
    game::ShowNotice(kNoCarSelectedClose, title.Get(), 1, Text(texts::kMsgNoCarSelectedText));
}

void PopupMessages::ShowCarRequired()
{
    // Title and text are built directly from constants and not looked up through Localisation,
    // unlike the neighbouring notices.
    Ref<ManagedString> title(vantor::StringNew(texts::kMsgCarRequiredTitle));
    game::ShowNotice(kCarRequiredClose, title.Get(), 1, vantor::StringNew(texts::kMsgCarRequiredText));
}

// Goes straight to the manager, which receives the two prices as numbers. Both purchase actions
// are passed unwrapped, so they must close or replace the popup themselves; only the third
// callback is a close action.
void PopupMessages::ShowCurrencyChoice(int32_t softPrice, int32_t hardPrice, Action* onSoft, Action* onHard)
{
    Ref<Action> heldSoft(onSoft);
    Ref<Action> heldHard(onHard);
    Ref<PopupManager> popups(PopupManager::GetInstance());
    Ref<ManagedString> title(Text(texts::kMsgCurrencyChoiceTitle));
    popups->ShowAmounts(title.Get(), softPrice, hardPrice, heldSoft.Get(), heldHard.Get(),
                        CloseAction(kCurrencyChoiceClose));
}

// Uses the enumeration's name for the currency, not the wording of CurrencyName. The name is
// passed to the text twice, as second and fourth argument, because the format takes its arguments
// by position.
void PopupMessages::ShowNotEnoughCurrency(int32_t itemKind, CurrencyKind currency, int32_t shortfall)
{
    // The range check guards the key table: kinds 0 to 4 index it, while -1 or 5 gives an empty
    // item text.
    Ref<ManagedString> item(itemKind >= 0 && itemKind < 5 ? Text(texts::kMsgItemKindKeys[itemKind])
                                                          : vantor::StringNew(""));
    Ref<ManagedString> name(CurrencyKindText(currency));
    Ref<ManagedString> title(Fmt(texts::kMsgNotEnoughTitle, {name.Get()}));
    Ref<ManagedString> amount(Number(shortfall));
    Ref<ManagedString> text(
        Fmt(texts::kMsgNotEnoughText, {amount.Get(), name.Get(), item.Get(), name.Get()}));
    // Calls Show directly because the single button is kind 4, where the notice helper fixes kind
    // 0.
    Show(title.Get(), 0, text.Get(), Button(CloseAction(kNotEnoughClose), 4), nullptr);
}

void PopupMessages::ShowGarageFull()
{
    Ref<ManagedString> title(Text(texts::kMsgGarageFullTitle));
    Ref<ManagedString> text(Text(texts::kMsgGarageFullText));
    Show(title.Get(), 1, text.Get(), Button(CloseAction(kGarageFullClose), 4), nullptr);
}

// The plural flag matters for Gold alone, as every other currency returns the fixed word before it
// is read. The suffix is joined on without a separator, so any space between the two must be part
// of the strings themselves.
ManagedString* PopupMessages::CurrencyName(CurrencyKind currency, bool plural)
{
    if (currency != CurrencyKind::Gold)
        return vantor::StringNew(texts::kMsgSoftCurrencyWord);
    Ref<ManagedString> word(Text(plural ? texts::kMsgHardPluralKey : texts::kMsgHardSingularKey));
    Ref<ManagedString> suffix(vantor::StringNew(texts::kMsgHardSuffix));
    return Concat({word.Get(), suffix.Get()});
}

// The confirm action is passed on unwrapped, so it has to close the popup or show another one
// itself.
void PopupMessages::ShowPurchaseConfirm(ManagedString* itemName, CurrencyKind currency, int32_t price,
                                        Action* onConfirm)
{
    Ref<ManagedString> heldName(itemName);
    Ref<Action> heldConfirm(onConfirm);
    // A price of 1 takes the singular word and 2 or more the plural; 0 also counts as singular
    // because the test is price > 1. The result is lower-cased, suffix included. The temporary Ref
    // lives until the end of the statement and so keeps the name referenced during the conversion.
    Ref<ManagedString> word(
        vantor::StringToLowerInvariant(Ref<ManagedString>(CurrencyName(currency, price > 1)).Get()));
    Ref<ManagedString> amount(Number(price));
    Ref<ManagedString> title(Text(texts::kMsgPurchaseTitle));
    ShowQuestion(kPurchaseClose, title.Get(), 0,
                 Fmt(texts::kMsgPurchaseText, {heldName.Get(), amount.Get(), word.Get()}), heldConfirm.Get());
}

void PopupMessages::ShowItemConfirm(ManagedString* itemText, Action* onConfirm)
{
    Ref<ManagedString> heldText(itemText);
    Ref<Action> heldConfirm(onConfirm);
    Ref<ManagedString> title(Text(texts::kMsgItemConfirmTitle));
    ShowQuestion(kItemConfirmClose, title.Get(), 0, Fmt(texts::kMsgItemConfirmText, {heldText.Get()}),
                 heldConfirm.Get());
}

// The sale price is formatted as a bare number; no currency word is passed, so the localised text
// has to supply any wording around it. As in the purchase question, onConfirm is not wrapped.
void PopupMessages::ShowSellCarConfirm(ManagedString* carName, int32_t salePrice, Action* onConfirm)
{
    Ref<ManagedString> heldName(carName);
    Ref<Action> heldConfirm(onConfirm);
    Ref<ManagedString> amount(Number(salePrice));
    Ref<ManagedString> title(Text(texts::kMsgSellCarTitle));
    ShowQuestion(kSellCarClose, title.Get(), 1, Fmt(texts::kMsgSellCarText, {heldName.Get(), amount.Get()}),
                 heldConfirm.Get());
}

void PopupMessages::ShowCarBought(GarageCar* car, Action* onContinue)
{
    Ref<GarageCar> heldCar(car);
    Ref<Action> heldContinue(onContinue);
    // Both the car and its spec are dereferenced without a check, so the caller must pass a car
    // whose spec is set.
    Ref<CarSpec> spec(heldCar->spec);
    // The enumeration's own name, Unbranded included (the full name of a car leaves that one out).
    Ref<ManagedString> brand(CarBrandText(spec->brand));
    Ref<ManagedString> title(Text(texts::kMsgCarBoughtTitle));
    Ref<ManagedString> text(Fmt(texts::kMsgCarBoughtText, {brand.Get(), spec->modelName.Get()}));
    // The continue button runs the caller's action as it is and does not close the popup, whereas
    // the second button closes it through the cached action.
    Ref<PopupButton> next(Button(heldContinue.Get(), 3));
    Show(title.Get(), 0, text.Get(), next.Get(), Button(CloseAction(kCarBoughtClose), 4));
}

// Shows a sequence of three pages in place of a single text, with one callback for the whole
// sequence. The wrapper is optional, so a null onFinished still closes the popup.
void PopupMessages::ShowWelcome(ManagedString* starterCarName, Action* onFinished)
{
    Ref<ManagedString> heldName(starterCarName);
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onFinished, nullptr, true));
    Ref<PopupManager> popups(PopupManager::GetInstance());
    // Must come before BonusHardCurrency is read below, so that the static value has been set up
    // by then.
    GameGlobals::EnsureInitialized();
    // Both temporary Refs last until the end of this statement, which keeps the number and the
    // suffix referenced while Concat joins them.
    Ref<ManagedString> bonus(
        Concat({Ref<ManagedString>(vantor::FormatInt64(GameGlobals::BonusHardCurrency, nullptr)).Get(),
                Ref<ManagedString>(vantor::StringNew(texts::kMsgBonusSuffix)).Get()}));
    Ref<vantor::List<Ref<ManagedString>>> pages(vantor::List<Ref<ManagedString>>::New());
    // The order of the Add calls is the page order. Only the second page takes arguments: the car
    // name first, then the bonus text.
    pages->Add(Text(texts::kMsgWelcomePageKeys[0]));
    pages->Add(Fmt(texts::kMsgWelcomePageKeys[1], {heldName.Get(), bonus.Get()}));
    pages->Add(Text(texts::kMsgWelcomePageKeys[2]));
    popups->ShowPages(pages.Get(), wrapped->FirstAndClose());
}

void PopupMessages::ShowNotice(ManagedString* text)
{
    Ref<ManagedString> held(text);
    Ref<ManagedString> title(Text(texts::kMsgNoticeTitle));
    game::ShowNotice(kNoticeClose, title.Get(), 1, held.Get());
}

// Takes no close slot because both buttons run a caller's action and then close. The wrapper is
// not optional, so both actions are expected to be present. The text is shown as passed, without a
// key lookup.
void PopupMessages::ShowNetworkError(ManagedString* text, Action* onRetry, Action* onCancel)
{
    Ref<ManagedString> held(text);
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onRetry, onCancel, false));
    Ref<ManagedString> title(Text(texts::kMsgNetworkErrorTitle));
    Ref<PopupButton> retry(Button(wrapped->FirstAndClose(), 5));
    Show(title.Get(), 1, held.Get(), retry.Get(), Button(wrapped->SecondAndClose(), 1));
}

// Only the first button is wrapped; the second, of kind 7, just closes. The wrapper's second
// action is null, which is harmless to this flow because SecondAndClose is not used.
void PopupMessages::ShowAnnouncement(ManagedString* text, Action* onAction)
{
    Ref<ManagedString> held(text);
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onAction, nullptr, false));
    Ref<ManagedString> title(Text(texts::kMsgAnnouncementTitle));
    Ref<PopupButton> go(Button(wrapped->FirstAndClose(), 6));
    Show(title.Get(), 1, held.Get(), go.Get(), Button(CloseAction(kAnnouncementClose), 7));
}

void PopupMessages::ShowSeriesLocked(ManagedString* seriesName)
{
    Ref<ManagedString> held(seriesName);
    Ref<ManagedString> title(Text(texts::kMsgSeriesLockedTitle));
    game::ShowNotice(kSeriesLockedClose, title.Get(), 1, Fmt(texts::kMsgSeriesLockedText, {held.Get()}));
}

// The currency is fixed to the soft word, so no currency argument is taken. Unlike
// ShowPurchaseConfirm, the action is wrapped and the popup closes after it has run.
void PopupMessages::ShowPaintPurchaseConfirm(ManagedString* itemText, int32_t price, Action* onConfirm)
{
    Ref<ManagedString> held(itemText);
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, nullptr, false));
    Ref<ManagedString> title(Text(texts::kMsgPaintTitle));
    Ref<ManagedString> text;
    // A price of 0 selects the free text, which takes the item alone. Any other value selects the
    // priced text with item, amount and currency word, so 250 is passed as a formatted number
    // followed by the soft word.
    if (price != 0)
    {
        Ref<ManagedString> amount(Number(price));
        Ref<ManagedString> word(vantor::StringNew(texts::kMsgSoftCurrencyWord));
        text = Fmt(texts::kMsgPaintPricedText, {held.Get(), amount.Get(), word.Get()});
    }
    else
        text = Fmt(texts::kMsgPaintFreeText, {held.Get()});
    ShowQuestion(kPaintClose, title.Get(), 0, text.Get(), wrapped->FirstAndClose());
}

namespace
{
// Shared body of the two reward popups. The only button runs onClose and then closes, so onClose
// is invoked on each dismissal through it. The achievement must not be null, since its reward and
// text are read directly.
void ShowReward(const char* titleKey, const char* textKey, Achievement* achievement, Action* onClose,
                bool hard)
{
    Ref<Achievement> held(achievement);
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onClose, nullptr, false));
    Ref<Reward> reward(held->reward);
    // An achievement without a reward shows 0. Otherwise the flag picks the field: with hardAmount
    // 5 and softAmount 200, hard true gives 5 and hard false gives 200.
    Ref<ManagedString> amount(Number(reward.Get() == nullptr ? 0
                                     : hard                  ? reward->hardAmount
                                                             : reward->softAmount));
    // Only the hard amount gets the suffix here; for the soft one, the localised text receives the
    // bare number.
    if (hard)
        amount = Concat({amount.Get(), Ref<ManagedString>(vantor::StringNew(texts::kMsgHardSuffix)).Get()});
    Ref<ManagedString> title(Text(titleKey));
    Ref<ManagedString> text(Fmt(textKey, {held->text.Get(), amount.Get()}));
    Show(title.Get(), 0, text.Get(), Button(wrapped->FirstAndClose(), 0), nullptr);
}
} // namespace

void PopupMessages::ShowSoftCurrencyReward(Achievement* achievement, Action* onClose)
{
    ShowReward(texts::kMsgSoftRewardTitle, texts::kMsgSoftRewardText, achievement, onClose, false);
}

void PopupMessages::ShowHardCurrencyReward(Achievement* achievement, Action* onClose)
{
    ShowReward(texts::kMsgHardRewardTitle, texts::kMsgHardRewardText, achievement, onClose, true);
}

void PopupMessages::ShowLayoutEditorHint()
{
    Ref<ManagedString> title(Text(texts::kMsgLayoutHintTitle));
    game::ShowNotice(kLayoutHintClose, title.Get(), 0, Text(texts::kMsgLayoutHintText));
}

// Wraps onConfirm with optional false, unlike the account questions above, so the action is
// invoked without a null check before the popup closes.
void PopupMessages::ShowLayoutResetConfirm(Action* onConfirm)
{
    Ref<PopupWrappedActions> wrapped(PopupWrappedActions::New(onConfirm, nullptr, false));
    Ref<ManagedString> title(Text(texts::kMsgLayoutResetTitle));
    ShowQuestion(kLayoutResetClose, title.Get(), 1, Text(texts::kMsgLayoutResetText),
                 wrapped->FirstAndClose());
}

void PopupMessages::ShowGenericChoice(Action* onConfirm, Action* onCancel)
{
    ShowWrappedChoice(texts::kMsgGenericChoiceTitle, 0, Text(texts::kMsgGenericChoiceText), onConfirm,
                      onCancel);
}

void PopupMessages::ShowGenericNotice()
{
    Ref<ManagedString> title(Text(texts::kMsgGenericNoticeTitle));
    game::ShowNotice(kGenericNoticeClose, title.Get(), 0, Text(texts::kMsgGenericNoticeText));
}

// The summary is held before the format call and inserted as its only argument. Accept and decline
// both run the caller's action and then close.
void PopupMessages::ShowDownloadedProfileChoice(ManagedString* summary, Action* onAccept, Action* onDecline)
{
    Ref<ManagedString> held(summary);
    ShowWrappedChoice(texts::kMsgDownloadedProfileTitle, 0,
                      Fmt(texts::kMsgDownloadedProfileText, {held.Get()}), onAccept, onDecline);
}

// Same flow as the downloaded-profile choice, with its own keys and icon kind 1 in place of 0.
void PopupMessages::ShowPendingProfileChoice(ManagedString* summary, Action* onAccept, Action* onDecline)
{
    Ref<ManagedString> held(summary);
    ShowWrappedChoice(texts::kMsgPendingProfileTitle, 1, Fmt(texts::kMsgPendingProfileText, {held.Get()}),
                      onAccept, onDecline);
}

using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;

// Registers the fields and entry points with the runtime. The two methods are the same free
// functions that FirstAndClose and SecondAndClose bind through MethodOf, so keep both places in
// step when renaming or replacing one.
VANTOR_CLASS_BEGIN(PopupWrappedActions, "", "PopupWrappedActions", vantor::Object, kTypePublic)
VANTOR_FIELD(first, kFieldPublic)
VANTOR_FIELD(second, kFieldPublic)
VANTOR_FIELD(optional, kFieldPublic)
VANTOR_METHOD("RunFirst", &PopupWrappedActions_RunFirst)
VANTOR_METHOD("RunSecond", &PopupWrappedActions_RunSecond)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(PopupMessages, "", "PopupMessages", vantor::Object, kTypePublic)
VANTOR_STATIC_FIELD(s_CloseActions, kFieldPrivate)
VANTOR_STATIC_METHOD("Close", &PopupMessages_Close)
VANTOR_CLASS_END()
} // namespace game

// Stands outside namespace game and uses the qualified name, matching the VANTOR_DECLARE_ENUM line
// in the header.
VANTOR_ENUM_BEGIN(game::CurrencyKind, "", "CurrencyKind")
VANTOR_CLASS_END()
