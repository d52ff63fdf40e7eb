/*
 * Fills a scroll list with the three career series and turns a touch on a card into either a
 * "locked" message or a move to that series' events. Start makes the navigator, the list builder
 * and the header, covers the screen and starts a coroutine. After one end-of-frame wait the
 * coroutine runs BuildListNow, which has the cards built, attaches the click callback and fades
 * in. OnSeriesClicked hands its choice to the next scene through static fields, which it writes
 * before the scene change. The free functions near the end forward calls from the class tables to
 * these methods.
 */
#include "Game/Menus/Screens/CareerSeriesScreen.h"

#include "Game/App/Localisation/Localisation.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Screens/CareerEventScreen.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Race/RaceController.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

using screenparts::LabelText;
using screenparts::SetLabel;
using screenparts::SetPartActive;

// ---- SeriesCard

void SeriesCard::Start()
{
    // A locked card keeps both badges as they are. A card without a series counts as unlocked here
    // and goes on.
    if (series && series->locked)
        return;
    SetPartActive(lockBadge.Get(), false);
    // A missing overlay counts as not shown; testing existence first also keeps the GetGameObject
    // call away from a null reference. The active state includes the parents, so an overlay
    // switched on under an inactive parent counts as not shown too.
    const bool overlayShown =
        ke::Object::Exists(placeholderOverlay.Get()) &&
        Ref<ke::GameObject>(Ref<ke::Component>(placeholderOverlay)->GetGameObject())->get_activeInHierarchy();
    if (!overlayShown)
        SetPartActive(placeholderBadge.Get(), false);
}

void SeriesCard::SetPlaceholder(bool placeholder)
{
    if (!placeholder)
        return;
    // Start looks at this overlay, so a card marked before its Start keeps the placeholder badge
    // while its parents are active.
    SetPartActive(placeholderOverlay.Get(), true);
    SetPartActive(completionLabel.Get(), false);
    SetPartActive(goldLabel.Get(), false);
    SetPartActive(silverLabel.Get(), false);
    SetPartActive(bronzeLabel.Get(), false);
    // Needed here as well as in Start, which leaves the lock badge alone when the series is
    // locked.
    SetPartActive(lockBadge.Get(), false);
    SetPartActive(placeholderBadge.Get(), true);
}

ManagedString* SeriesCard::GetTitle()
{
    // The card keeps no copy of its texts: each getter reads back the label that the matching
    // setter writes.
    return LabelText(titleLabel.Get());
}
void SeriesCard::SetTitle(ManagedString* text)
{
    SetLabel(titleLabel.Get(), text);
}
ke::Texture* SeriesCard::GetPicture()
{
    // Null can also mean that the card has no picture widget.
    return ke::Object::Exists(picture.Get()) ? Ref<uikit::UITexture>(picture)->GetMainTexture() : nullptr;
}
void SeriesCard::SetPicture(ke::Texture* texture)
{
    // Without a picture widget the texture is dropped silently, and GetPicture goes on returning
    // null.
    if (ke::Object::Exists(picture.Get()))
        Ref<uikit::UITexture>(picture)->SetMainTexture(texture);
}
ManagedString* SeriesCard::GetCompletion()
{
    return LabelText(completionLabel.Get());
}
void SeriesCard::SetCompletion(ManagedString* text)
{
    SetLabel(completionLabel.Get(), text);
}
ManagedString* SeriesCard::GetGold()
{
    return LabelText(goldLabel.Get());
}
void SeriesCard::SetGold(ManagedString* text)
{
    SetLabel(goldLabel.Get(), text);
}
ManagedString* SeriesCard::GetSilver()
{
    return LabelText(silverLabel.Get());
}
void SeriesCard::SetSilver(ManagedString* text)
{
    SetLabel(silverLabel.Get(), text);
}
ManagedString* SeriesCard::GetBronze()
{
    return LabelText(bronzeLabel.Get());
}
void SeriesCard::SetBronze(ManagedString* text)
{
    SetLabel(bronzeLabel.Get(), text);
}

// ---- CareerSeriesScreen


void CareerSeriesScreen::Start()
{
    // Must be set before the coroutine resumes: BuildListNow fades in only when there is a
    // navigator, and without the fade the screen would stay opaque.
    navigator = SceneNavigator::New();
    seriesList = SeriesListBuilder::New();
    header = MenuHeader::New();
    header->SetTitle(vantor::StringNew(texts::kCareerSeriesIconName),
                     screenparts::UpperCase(Localisation::Get(texts::kCareerSeriesTitleKey)));
    Ref<SideMenuBar::NameArray> sprites(SideMenuBar::NameArray::New(1));
    (*sprites)[0] = vantor::StringNew(texts::kMenuBackSprite);
    header->SetSideButtonSprites(sprites.Get());
    Ref<SideMenuBar::ActionList> actions(SideMenuBar::ActionList::New());
    // The method is looked up by its text name and parameter count, so both must agree with the
    // entry in the class table at the end. A rename missed there shows up only at run time.
    actions->Add(GameObjectCallback::New(this, vantor::FindMethod(klass, "GoToMainScreen", 1)));
    header->SetSideButtonActions(actions.Get());
    header->ShowSideMenu();
    // Opaque until the list is built.
    Ref<ScreenFader>(SceneNavigator::GetFader())->SetOpacity(1.0f);
    // Started last, when the fader already hides the screen and the fields used by BuildListNow
    // are set.
    StartCoroutine(vantor::StringNew(texts::kBuildListRoutine));
}

void CareerSeriesScreen::BuildListNow()
{
    Ref<SeriesListBuilder::SeriesList> list(SeriesListBuilder::SeriesList::New());
    list->Add(CareerSeriesOne::New());
    list->Add(CareerSeriesTwo::New());
    list->Add(CareerSeriesThree::New());
    // The builder made in Start is reused; if the field is empty a new one is made. It is stored
    // back in the field so that the screen goes on holding the builder that carries the click
    // callback.
    Ref<SeriesListBuilder> builder(seriesList ? seriesList.Get() : SeriesListBuilder::New());
    seriesList = builder.Get();
    builder->BuildSeriesList(list.Get());
    builder->onSeriesClicked = RowObjectCallback::New(this, vantor::FindMethod(klass, "OnSeriesClicked", 1));
    if (navigator)
        Ref<ScreenFader>(SceneNavigator::GetFader())->FadeIn(kFadeInSeconds);
}

void CareerSeriesScreen::OnSeriesClicked(ke::GameObject* touchedArg)
{
    Ref<ke::GameObject> touched(touchedArg);
    // The touched object may be a child of the card, so the search climbs from it through its
    // parents. A touched object that no longer exists gives a null card.
    Ref<SeriesCard> card(ke::Object::Exists(touched.Get()) ? touched->GetComponentInSelfOrParents<SeriesCard>()
                                                           : nullptr);
    // A touch outside any card, or on a card with no series, is ignored.
    if (!ke::Object::Exists(card.Get()) || !card->series)
        return;
    Ref<CareerSeries> series(card->series);
    // This branch returns before any static field is written, so touching a locked card leaves the
    // earlier selection in place.
    if (series->locked)
    {
        Ref<CareerSeries> previous(series->previous);
        // A locked series with no predecessor still gets the message, with an empty title in it.
        PopupMessages::ShowSeriesLocked(previous ? previous->title.Get() : vantor::StringNew(""));
        return;
    }
    // These static fields carry the choice over to the next scene, so they have to be written
    // before GoToScene. If there is no navigator the choice is still stored, but the scene stays.
    RaceController::raceSelection1 = series->reserved;
    RaceController::raceSelection2 = series->seriesId;
    CareerEventScreen::selectedSeries = series.Get();
    if (navigator)
        navigator->GoToScene(static_cast<SceneId>(18));
}

namespace
{
void SeriesCard_ctor(SeriesCard* self, const Method*)
{
    // Like the other forwarding functions here, this takes the object as an explicit first
    // argument and an unused method pointer as the last, the shape in which the class table
    // registers methods.
    ke::ScriptBehaviour::Construct(Ref<SeriesCard>(self).Get());
}
void SeriesCard_Start(SeriesCard* self, const Method*)
{
    Ref<SeriesCard>(self)->Start();
}
void SeriesCard_SetPlaceholder(SeriesCard* self, bool placeholder, const Method*)
{
    Ref<SeriesCard>(self)->SetPlaceholder(placeholder);
}
void CareerSeriesScreen_ctor(CareerSeriesScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<CareerSeriesScreen>(self).Get());
}
void CareerSeriesScreen_Start(CareerSeriesScreen* self, const Method*)
{
    Ref<CareerSeriesScreen>(self)->Start();
}
// The coroutine's two states: one end-of-frame wait, then the list.
vantor::ManagedCoroutine CareerSeriesScreen_BuildList(CareerSeriesScreen* self, const Method*)
{
    // This reference lives in the coroutine's frame, so the screen is still held when the body
    // resumes after the wait.
    Ref<CareerSeriesScreen> screen(self);
    co_yield Ref<ke::WaitForEndOfFrame>(ke::WaitForEndOfFrame::New());
    screen->BuildListNow();
}
void CareerSeriesScreen_OnSeriesClicked(CareerSeriesScreen* self, ke::GameObject* touched, const Method*)
{
    Ref<CareerSeriesScreen>(self)->OnSeriesClicked(touched);
}
// The side button's action: the main screen through this screen's navigator.
void CareerSeriesScreen_GoToMainScreen(CareerSeriesScreen* self, ke::GameObject*, const Method*)
{
    Ref<CareerSeriesScreen> screen(self);
    if (screen->navigator)
        screen->navigator->GoToScene(SceneId::MainMenu);
}
} // namespace

// The text names in these tables are what lookups by name find. OnSeriesClicked and GoToMainScreen
// are looked up that way above, so a changed name must be changed in both places.
VANTOR_CLASS_BEGIN(SeriesCard, "", "SeriesCard", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(series, vantor::kFieldPublic)
VANTOR_FIELD(placeholderOverlay, vantor::kFieldPublic)
VANTOR_FIELD(lockBadge, vantor::kFieldPublic)
VANTOR_FIELD(placeholderBadge, vantor::kFieldPublic)
VANTOR_FIELD(titleLabel, vantor::kFieldPublic)
VANTOR_FIELD(background, vantor::kFieldPublic)
VANTOR_FIELD(picture, vantor::kFieldPublic)
VANTOR_FIELD(completionLabel, vantor::kFieldPublic)
VANTOR_FIELD(goldLabel, vantor::kFieldPublic)
VANTOR_FIELD(silverLabel, vantor::kFieldPublic)
VANTOR_FIELD(bronzeLabel, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &SeriesCard_ctor)
VANTOR_METHOD("Start", &SeriesCard_Start)
VANTOR_METHOD("SetPlaceholder", &SeriesCard_SetPlaceholder)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(CareerSeriesScreen, "", "CareerSeriesScreen", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(navigator, vantor::kFieldPrivate)
VANTOR_FIELD(header, vantor::kFieldPrivate)
VANTOR_FIELD(seriesList, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &CareerSeriesScreen_ctor)
VANTOR_METHOD("Start", &CareerSeriesScreen_Start)
VANTOR_METHOD("BuildList", &CareerSeriesScreen_BuildList)
VANTOR_METHOD("OnSeriesClicked", &CareerSeriesScreen_OnSeriesClicked)
VANTOR_METHOD("GoToMainScreen", &CareerSeriesScreen_GoToMainScreen)
VANTOR_CLASS_END()
} // namespace game
