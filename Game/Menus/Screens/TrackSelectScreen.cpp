/*
 * Builds the row of track cards for the current game mode and lets the player pick, buy and race a
 * track. The registered Start makes the navigator and header, then BuildTrackList fetches the
 * mode's tracks, sets up the carousel and dots and makes a card for each track. From then on the
 * carousel's index tells which track is meant: OnTrackCentred copies it to the shared current
 * track and to lastTrackIndex, and a purchase works on the track it points to. A purchase runs
 * from the card's tap through the currency offer to a closure, which calls OnTrackBought with the
 * tapped card. Cards hold no track data of their own; they fill widgets and pass clicks on.
 */
#include "Game/Menus/Screens/TrackSelectScreen.h"

#include <string>

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/Data/TargetTimes.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Widgets/CurrencyPurchase.h"
#include "Game/Menus/Widgets/ScreenArea.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Static, so the position outlives the screen object and the next visit can start from it. It is
// an index and not a track, so its meaning depends on the mode's list.
int32_t TrackSelectScreen::lastTrackIndex = 0;

using screenparts::InstantiatePrefab;
using screenparts::LabelText;
using screenparts::LoadPrefab;
using screenparts::SetLabel;
using screenparts::UpperCase;
using screenparts::Utf8;

namespace
{
void Deactivate(ke::Component* part)
{
    screenparts::SetPartActive(part, false);
}

// Body of the closure's delegate. Without a screen it does nothing; a null card is passed on, as
// OnTrackBought checks for it.
void TrackBought_Run(TrackBoughtClosure* self, const Method*)
{
    Ref<TrackBoughtClosure> closure(self);
    if (closure->screen)
        closure->screen->OnTrackBought(closure->card.Get());
}
} // namespace

// ---- TrackCard

TrackCard::CardCallback* TrackCard::CardCallback::New(vantor::Object* target, const char* methodName)
{
    // The look-up asks for a method with one parameter, the card, so methodName must be registered
    // on the target's class in that form.
    return vantor::DelegateNew<CardCallback>(target, vantor::FindMethod(target->klass, methodName, 1));
}

void TrackCard::CardCallback::Invoke(TrackCard* card)
{
    vantor::DelegateInvoke<void, TrackCard*>(this, card);
}

void TrackCard::SetTitle(ManagedString* text)
{
    SetLabel(titleLabel.Get(), text);
}
// A null texture is passed on as well and replaces the picture the prefab carried.
void TrackCard::SetImage(ke::Texture* texture)
{
    if (imageTexture)
        imageTexture->SetMainTexture(texture);
}
void TrackCard::SetTrackSprite(ManagedString* name)
{
    if (trackSprite)
        trackSprite->SetSpriteName(name);
}
// Tints the sprite opaque black instead of hiding it, so a track without a medal shows a dark
// shape. ShowMedal's white tint brings the sprite's own colours back.
void TrackCard::ClearMedal()
{
    if (medalSprite)
        medalSprite->SetColor(ke::Color{0.0f, 0.0f, 0.0f, 1.0f});
}

namespace
{
// Does nothing when shown is false, so a call can put a medal up but never take one away. With
// calls in the order bronze, silver, gold, the highest one held stays: bronze and gold without
// silver end on the gold sprite.
void ShowMedal(uikit::UISprite* sprite, bool shown, const char* name)
{
    if (!shown || sprite == nullptr)
        return;
    Ref<uikit::UISprite> held(sprite);
    held->SetColor(ke::Color::White());
    held->SetSpriteName(vantor::StringNew(name));
}
} // namespace

void TrackCard::ShowBronze(bool shown)
{
    ShowMedal(medalSprite.Get(), shown, texts::kTrackBronzeSprite);
}
void TrackCard::ShowSilver(bool shown)
{
    ShowMedal(medalSprite.Get(), shown, texts::kTrackSilverSprite);
}
void TrackCard::ShowGold(bool shown)
{
    ShowMedal(medalSprite.Get(), shown, texts::kTrackGoldSprite);
}
void TrackCard::SetTargetTime(ManagedString* text)
{
    SetLabel(targetTimeLabel.Get(), text);
}
void TrackCard::SetReward(ManagedString* text)
{
    SetLabel(rewardLabel.Get(), text);
}
void TrackCard::SetBestResult(ManagedString* text)
{
    SetLabel(bestResultLabel.Get(), text);
}
void TrackCard::HideTargetTime()
{
    if (targetTimeObject)
        targetTimeObject->SetActive(false);
}
void TrackCard::SetPrice(ManagedString* text)
{
    SetLabel(priceLabel.Get(), text);
}
// There is no opposite method: a card keeps the locks of its prefab until this is called, for a
// track that is free, already marked or just bought.
void TrackCard::ShowUnlocked()
{
    Deactivate(lockOverlayA.Get());
    Deactivate(lockOverlayB.Get());
    Deactivate(priceLabel.Get());
}
void TrackCard::OnClick()
{
    // BuildCard sets the handler after the card is made; a click on a card without one is dropped.
    if (onClick)
        onClick->Invoke(this);
}
void TrackCard::OnSecondClick()
{
    if (onSecondClick)
        onSecondClick->Invoke(this);
}
ManagedString* TrackCard::GetTitle()
{
    return LabelText(titleLabel.Get());
}
ManagedString* TrackCard::GetPrice()
{
    return LabelText(priceLabel.Get());
}
ke::Texture* TrackCard::GetImage()
{
    // The checked cast gives null for a texture that is not a Texture2D, the same answer as for a
    // card without the image widget.
    return imageTexture ? vantor::As<ke::Texture2D>(imageTexture->GetMainTexture()) : nullptr;
}
ManagedString* TrackCard::GetTrackSpriteName()
{
    return trackSprite ? trackSprite->GetSpriteName() : nullptr;
}

// ---- TrackBoughtClosure

vantor::Action* TrackBoughtClosure::Make(TrackSelectScreen* screen, TrackCard* card)
{
    // An Action takes no arguments, so the closure object carries the screen and the card to the
    // moment the purchase is reported.
    Ref<TrackBoughtClosure> closure(vantor::New<TrackBoughtClosure>());
    closure->screen = screen;
    closure->card = card;
    return vantor::DelegateNew<vantor::Action>(closure.Get(), vantor::MethodOf<&TrackBought_Run>());
}

// ---- TrackSelectScreen

void TrackSelectScreen::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // An empty list from the start, so CentredTrack has something to count before BuildTrackList
    // runs.
    tracks = TrackDefinition::List::New();
}

void TrackSelectScreen::Start()
{
    navigator = SceneNavigator::New();
    header = MenuHeader::New();
    header->SetTitle(vantor::StringNew(texts::kModeSelectIconKey), vantor::StringNew(texts::kTrackSelectTitle));
    // One sprite and one action make one side button, each at position 0 of its list. Another
    // button needs an entry in both.
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kTrackSelectBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // Found by name with one parameter, so GoBack has to keep its game object argument although it
    // does not use it.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoBack", 1)));
    header->SetSideButtonActions(actions.Get());
    // Shown last, when the sprites and actions are already in place.
    header->ShowSideMenu();
}

// Modes 1 and 2 share a list. A mode outside 1 to 4 gets a new empty list and not null, so
// BuildTrackList can count the result unchecked.
TrackDefinition::List* TrackSelectScreen::TracksForMode(int32_t gameMode)
{
    switch (gameMode)
    {
    case 1:
    case 2:
        return TrackDefinition::GetTracksForModes1And2();
    case 3:
        return TrackDefinition::GetTracksForMode3();
    case 4:
        return TrackDefinition::GetTracksForMode4();
    default:
        return TrackDefinition::List::New();
    }
}

void TrackSelectScreen::BuildTrackList()
{
    Ref<SwipeCarousel> swipe(carousel);
    Ref<ScreenArea> area(ScreenArea::New(0.0f, 0.0f, 0.0f, 0.0f));
    area->hitTest = area->MakeHitTest();
    // The cards, the dots and the carousel's index all follow the order of this list.
    tracks = TracksForMode(RaceController::gameMode);
    const int32_t count = tracks->Count();
    if (swipe)
    {
        swipe->touchArea = area.Get();
        // A scene written without the carousel's camera follows the finger through the UI's event camera.
        if (!ke::Object::Exists(swipe->eventCamera.Get()))
            swipe->eventCamera = uikit::UICamera::GetMainCamera();
        // Connected before the jump below, so the handler is there for an index change that the
        // jump may report.
        swipe->onIndexChanged =
            vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnTrackCentred", 0));
        swipe->itemCount = count;
        // The same constant places the cards in BuildCard. If the two differed, the carousel's
        // pages would no longer stop on the cards.
        swipe->itemSpacing = kCardSpacing;
        swipe->pageTurnFraction = kPageTurnFraction;
        swipe->multiPageSwipe = false;
    }
    if (dotIndicator)
        dotIndicator->Build(count);
    // Copied first, because OnTrackCentred, connected above, writes the static.
    const int32_t v = lastTrackIndex;
    for (int32_t i = 0; i < count; ++i)
        BuildCard(tracks->At(i).Get(), i);
    // Without tracks (a game mode outside 1-4) the current track stays as it was.
    if (count == 0)
        return;
    // The remembered index may stem from another mode's longer list. Outside the range the first
    // track becomes current: 5 remembered with 3 tracks gives track 0.
    GameGlobals::CurrentTrack = tracks->At(v >= 0 && v < count ? v : 0);
    if (swipe)
        swipe->JumpTo(v);
    if (dotIndicator)
        dotIndicator->SetCurrent(v);
}

// Makes a card from the prefab, places it, fills it from the track, the profile and the target
// table, and connects its tap and race button to this screen. The game mode, variant and race
// option must be set beforehand, since the medals, target and best result are looked up by them.
void TrackSelectScreen::BuildCard(TrackDefinition* trackArg, int32_t index)
{
    Ref<TrackDefinition> track(trackArg);
    Ref<ke::GameObject> prefab(LoadPrefab(texts::kTrackCardPrefab));
    Ref<ke::GameObject> made(prefab ? InstantiatePrefab(prefab.Get()) : nullptr);
    Ref<TrackCard> card(made ? made->GetComponent<TrackCard>() : nullptr);
    // Reached both without a prefab and with a prefab that lacks the component. In the second case
    // the instance is destroyed, so no unfilled card stays in the scene. The other cards keep
    // their places, as these come from the index.
    if (!card)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kTrackCardMissingLog));
        if (made)
            ke::Object::Destroy(made.Get());
        return;
    }
    Ref<ke::Transform> transform(made->get_transform());
    // Parented before the local position and scale are set, so that both count in the container's
    // space; a later change of parent could alter them.
    transform->set_parent(cardContainer.Get());
    // Card 0 stands at x = 0 and card 3 at 3 * kCardSpacing.
    transform->set_localPosition(Vector3{static_cast<float>(index) * kCardSpacing, kCardHeight, 0.0f});
    transform->set_localScale(Vector3::One());
    card->index = index;
    card->SetTitle(UpperCase(track->GetDisplayName()));
    // The load may give nothing or something other than a Texture2D; the card then gets a null
    // picture.
    Ref<ke::Object> picture(ke::Resources::Load(track->GetThumbnailPath()));
    card->SetImage(ke::Object::Exists(picture.Get()) ? vantor::As<ke::Texture2D>(picture.Get()) : nullptr);
    const std::string trackId = Utf8(track->GetId());
    card->SetTrackSprite(vantor::StringNew((texts::kTrackSpritePrefix + trackId).c_str()));

    const int32_t mode = RaceController::gameMode;
    const int32_t variant = RaceController::modeVariant;
    // Mode 4 skips the medals, target, reward and best result. Those parts stay as the prefab has
    // them, apart from the hiding for variant 0 below.
    if (mode != 4)
    {
        Ref<GameMode> found(GameMode::FindById(mode));
        Ref<ManagedString> modeKey(found ? found->GetKey() : nullptr);
        Ref<GameModeVariant> foundVariant(GameMode::FindVariant(mode, variant));
        Ref<ManagedString> variantKey(foundVariant ? foundVariant->GetKey() : nullptr);
        Ref<RaceOption> option(GameMode::GetRaceOption(RaceController::raceOption));
        Ref<ManagedString> optionName(option ? option->GetName() : nullptr);
        // True when the profile holds a non-empty mark for this track under the current mode,
        // variant and race option. A track can therefore show gold in one variant and nothing in
        // another.
        auto held = [&](const char* medalKey)
        {
            Ref<ManagedString> mark(PlayerProfile::GetMedalMark(modeKey.Get(), variantKey.Get(), track->GetId(),
                                                                optionName.Get(), vantor::StringNew(medalKey)));
            return mark && vantor::StringLength(mark.Get()) > 0;
        };
        // Has to come before the three medal calls, or it would black out a medal just shown.
        card->ClearMedal();
        card->ShowBronze(held(texts::kBronzeKey));
        card->ShowSilver(held(texts::kSilverKey));
        card->ShowGold(held(texts::kGoldKey));
        Ref<TargetTime> target(TargetTimeTable::Find(mode, variant, track->GetId()));
        if (target)
        {
            card->SetTargetTime(target->GetTimeText());
            card->SetReward(vantor::StringNew(std::to_string(target->GetReward()).c_str()));
        }
        else
        {
            // No target for this track in this mode and variant: none is shown.
            card->HideTargetTime();
        }
        // The best result is looked up by track, mode and car model, so another selected car can
        // change the figure. Without a selected car the model is null.
        Ref<GarageCar> car(PlayerAccount::GetSelectedCar());
        Ref<ManagedString> model(car ? car->GetModelName() : nullptr);
        card->SetBestResult(PlayerProfile::GetRaceBestResult(track->GetId(), modeKey.Get(), model.Get()));
    }
    // Variant 0 shows no target time, even when the table gave one above. Standing outside the
    // block, this covers mode 4 too.
    if (variant == 0)
        card->HideTargetTime();
    // The price text is set for a free track as well; ShowUnlocked then hides its label.
    const int32_t softPrice = track->GetSoftUnlockPrice();
    Ref<ManagedString> price(vantor::FormatInt64(softPrice, texts::kTrackPriceFormat));
    card->SetPrice(vantor::StringNew((Utf8(price.Get()) + texts::kTrackPriceSuffix).c_str()));
    card->onClick = TrackCard::CardCallback::New(this, "OnTrackCardTapped");
    // A soft price of 0 unlocks the track without any mark in the profile; otherwise the mark set
    // by OnTrackBought is needed.
    if (softPrice == 0 || PlayerProfile::IsTrackMarked(track->GetId()))
        card->ShowUnlocked();

    // Found by name in the prefab. A card without this child can still be swiped and tapped but
    // offers no way to start a race.
    Ref<ke::Transform> button(transform->FindChildByName(vantor::StringNew(texts::kTrackRaceButtonName)));
    if (button)
    {
        Ref<ke::GameObject> buttonObject(button->GetGameObject());
        // Touches reach a widget only through a collider, so the button needs one for its trigger
        // to fire.
        uikit::NGUITools::AddWidgetCollider(buttonObject.Get());
        Ref<uikit::UIEventTrigger> trigger(buttonObject->AddComponent<uikit::UIEventTrigger>());
        // The list is made only when missing, so handlers already in it are kept.
        if (!trigger->onRelease)
            trigger->onRelease = uikit::EventDelegate::List::New();
        // The handler takes no argument and so is not told which card was released; it relies on
        // the current track that OnTrackCentred keeps up to date.
        uikit::EventDelegate::Add(trigger->onRelease.Get(),
                                  vantor::DelegateNew<vantor::Action>(this, vantor::FindMethod(klass, "OnRaceButton", 0)));
    }
}

// Null without a list, with an empty one or with an index outside it: of 3 tracks, index 2 gives
// the last and index 3 null. Without a carousel index 0 counts, so the first track is meant.
TrackDefinition* TrackSelectScreen::CentredTrack()
{
    Ref<TrackDefinition::List> list(tracks);
    const int32_t c = carousel ? carousel->GetCurrentIndex() : 0;
    if (!list || c < 0 || c >= list->Count())
        return nullptr;
    return list->At(c).Get();
}

void TrackSelectScreen::OnTrackCentred()
{
    const int32_t c = carousel ? carousel->GetCurrentIndex() : 0;
    if (dotIndicator)
        dotIndicator->SetCurrent(c);
    Ref<TrackDefinition> track(CentredTrack());
    // A null result leaves the current track as it was, while the index is still remembered below.
    if (track)
        GameGlobals::CurrentTrack = track;
    lastTrackIndex = c;
}

// Only opens the offer; nothing is marked or saved here. The prices are those of the centred
// track, and the tapped card travels in the closure so that its locks can be removed afterwards.
void TrackSelectScreen::OnTrackCardTapped(TrackCard* card)
{
    Ref<TrackCard> tapped(card);
    Ref<TrackDefinition> track(CentredTrack());
    if (!track)
        return;
    CurrencyPurchase::Offer(1, vantor::StringNew(texts::kTrackOfferText), track->GetSoftUnlockPrice(),
                            track->GetHardUnlockPrice(), TrackBoughtClosure::Make(this, tapped.Get()));
}

void TrackSelectScreen::OnTrackBought(TrackCard* tapped)
{
    Ref<TrackCard> card(tapped);
    Ref<TrackDefinition> track(CentredTrack());
    if (track)
    {
        // Marked before Save, so the purchase is part of what is written. BuildCard reads the mark
        // on the next visit and unlocks the card again.
        PlayerProfile::MarkTrack(track->GetId());
        PlayerProfile::Save();
    }
    // The existing card is changed in place, because the list is not rebuilt after a purchase.
    if (card)
        card->ShowUnlocked();
    PopupManager::GetInstance()->Hide();
}

void TrackSelectScreen::OnRaceButton()
{
    // A release while the cards are still moving belongs to a swipe, so it must not start a race.
    if (carousel && carousel->IsMoving())
        return;
    // Drops a career event left from earlier, so the coming race is not taken for part of it.
    RaceController::careerEvent = nullptr;
    PlayerProfile::Save();
    if (navigator)
        navigator->GoToScene(SceneId::Race);
}

namespace
{
void TrackCardCallback_ctor(TrackCard::CardCallback* self, vantor::Object* target, void* method, const Method*)
{
    vantor::DelegateInitialize(Ref<TrackCard::CardCallback>(self).ptr, target, static_cast<const Method*>(method));
}
void TrackCardCallback_Invoke(TrackCard::CardCallback* self, TrackCard* card, const Method*)
{
    Ref<TrackCard::CardCallback>(self)->Invoke(card);
}
void TrackCard_ctor(TrackCard* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<TrackCard>(self).Get());
}
void TrackCard_OnClick(TrackCard* self, const Method*)
{
    Ref<TrackCard>(self)->OnClick();
}
void TrackCard_OnSecondClick(TrackCard* self, const Method*)
{
    Ref<TrackCard>(self)->OnSecondClick();
}
// Empty because Make fills both fields right after creating the closure.
void TrackBoughtClosure_ctor(TrackBoughtClosure*, const Method*) {}
void TrackSelectScreen_ctor(TrackSelectScreen* self, const Method*)
{
    Ref<TrackSelectScreen>(self)->Construct();
}
// The runtime's Start is two steps here. The C++ Start alone makes only the navigator and header,
// and BuildTrackList adds the cards.
void TrackSelectScreen_Start(TrackSelectScreen* self, const Method*)
{
    Ref<TrackSelectScreen> screen(self);
    screen->Start();
    screen->BuildTrackList();
}
void TrackSelectScreen_OnTrackCentred(TrackSelectScreen* self, const Method*)
{
    Ref<TrackSelectScreen>(self)->OnTrackCentred();
}
void TrackSelectScreen_OnTrackCardTapped(TrackSelectScreen* self, TrackCard* card, const Method*)
{
    Ref<TrackSelectScreen>(self)->OnTrackCardTapped(card);
}
void TrackSelectScreen_OnRaceButton(TrackSelectScreen* self, const Method*)
{
    Ref<TrackSelectScreen>(self)->OnRaceButton();
}
// The side button's action: back to the race set-up scene through this screen's navigator.
void TrackSelectScreen_GoBack(TrackSelectScreen* self, ke::GameObject*, const Method*)
{
    Ref<TrackSelectScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::RaceSetup);
}
} // namespace

// OnTrackCentred, OnTrackCardTapped, OnRaceButton and GoBack are looked up by these strings and
// their parameter counts. A change to a name or signature must be made in the matching FindMethod
// or CardCallback::New call too, or the delegate would not find its method.
VANTOR_CLASS_BEGIN(TrackCard::CardCallback, "", "TrackCard/CardCallback", vantor::MulticastDelegate,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_METHOD(".ctor", &TrackCardCallback_ctor)
VANTOR_VIRTUAL_METHOD("Invoke", &TrackCardCallback_Invoke)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackCard, "", "TrackCard", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(onClick, vantor::kFieldPublic)
VANTOR_FIELD(onSecondClick, vantor::kFieldPublic)
VANTOR_FIELD(index, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(priceLabel, vantor::kFieldPublic)
VANTOR_FIELD(lockOverlayA, vantor::kFieldPublic)
VANTOR_FIELD(lockOverlayB, vantor::kFieldPublic)
VANTOR_FIELD(imageTexture, vantor::kFieldPublic)
VANTOR_FIELD(trackSprite, vantor::kFieldPublic)
VANTOR_FIELD(medalSprite, vantor::kFieldPublic)
VANTOR_FIELD(targetTimeObject, vantor::kFieldPublic)
VANTOR_FIELD(targetTimeLabel, vantor::kFieldPublic)
VANTOR_FIELD(rewardLabel, vantor::kFieldPublic)
VANTOR_FIELD(bestResultLabel, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackCard_ctor)
VANTOR_METHOD("OnClick", &TrackCard_OnClick)
VANTOR_METHOD("OnSecondClick", &TrackCard_OnSecondClick)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackBoughtClosure, "", "TrackSelectScreen/TrackBoughtClosure", vantor::Object,
                   vantor::kTypeSealed)
VANTOR_FIELD(screen, vantor::kFieldPublic)
VANTOR_FIELD(card, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackBoughtClosure_ctor)
VANTOR_METHOD("Run", &TrackBought_Run)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(TrackSelectScreen, "", "TrackSelectScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(cardContainer, vantor::kFieldPublic)
VANTOR_FIELD(carousel, vantor::kFieldPublic)
VANTOR_FIELD(dotIndicator, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(tracks, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(lastTrackIndex, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &TrackSelectScreen_ctor)
VANTOR_METHOD("Start", &TrackSelectScreen_Start)
VANTOR_METHOD("OnTrackCentred", &TrackSelectScreen_OnTrackCentred)
VANTOR_METHOD("OnTrackCardTapped", &TrackSelectScreen_OnTrackCardTapped)
VANTOR_METHOD("OnRaceButton", &TrackSelectScreen_OnRaceButton)
VANTOR_METHOD("GoBack", &TrackSelectScreen_GoBack)
VANTOR_CLASS_END()
} // namespace game
