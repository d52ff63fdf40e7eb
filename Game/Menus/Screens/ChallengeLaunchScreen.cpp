/*
 * Starts a replay race on the track named in a challenge text, and shows an information popup.
 * LaunchFromFile reads the text and passes it to StartChallenge, which can also be called directly
 * with a text. ChallengeTrack cuts the text into records and fields and finds the track;
 * StartChallenge then stores track and game mode in static fields and opens the race scene. If no
 * track is found, those fields and the scene stay as they were. Start has to run first, because it
 * makes the navigator that StartChallenge and GoBack use.
 */
#include "Game/Menus/Screens/ChallengeLaunchScreen.h"

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Screens/ScreenParts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/ReadDocumentsText.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// Filled by the first ShowInfo and then shared by all instances of the screen, so later popups
// make no new delegates.
Ref<vantor::Action> ChallengeLaunchScreen::s_InfoRetry;
Ref<vantor::Action> ChallengeLaunchScreen::s_InfoCancel;

namespace
{
// The information popup's buttons: the popup closes itself after the action.
void ChallengeInfoNothing(void*, const Method*) {}

vantor::Action* NothingAction()
{
    // The target is null because the function belongs to no object and ignores its first argument.
    return vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&ChallengeInfoNothing>());
}

// The first track of the six whose id equals `id` ordinally, or null.
TrackDefinition* TrackWithId(ManagedString* id)
{
    Ref<TrackDefinition::List> tracks(TrackDefinition::GetTracksForMode4());
    for (int32_t i = 0; i < tracks->Count(); ++i)
    {
        Ref<TrackDefinition> track(tracks->At(i));
        // The id is compared as it was cut from the text, without trimming, so a stray space or
        // line break in the field means no match.
        if (vantor::StringEquals(track->GetId(), id))
            return track.Get();
    }
    return nullptr;
}
} // namespace

void ChallengeLaunchScreen::Start()
{
    // "GoBack" is resolved by name on this object, so it must stay equal to the name in the class
    // table below.
    header = screenparts::HeaderWithOneSideButton(this, texts::kChallengeIcon,
                                                  vantor::StringNew(texts::kChallengeTitle),
                                                  texts::kChallengeBackSprite, "GoBack");
    navigator = SceneNavigator::New();
}

// The clicked object is not used; the parameter is there to fit the button callback.
void ChallengeLaunchScreen::GoBack(ke::GameObject*)
{
    navigator->GoBackWithFade();
}

void ChallengeLaunchScreen::LaunchFromFile()
{
    Ref<ManagedString> text(ReadDocumentsText(vantor::StringNew(texts::kChallengeFolder),
                                              vantor::StringNew(texts::kChallengeFileName)));
    // A file that cannot be read has logged its line already.
    if (text.Get() == nullptr || text->length == 0)
        return;
    // The result is dropped: from here, a text that names no known track shows up only as an error
    // line in the log.
    StartChallenge(text.Get());
}

// Example, writing R for the record separator and F for the field separator: "aFbFcRdFe" splits
// into the records "aFbFc" and "dFe". The first one gives the fields a, b and c, and b is looked
// up as the track id.
TrackDefinition* ChallengeLaunchScreen::ChallengeTrack(ManagedString* textArg)
{
    Ref<ManagedString> text(textArg);
    Ref<vantor::ArrayOf<Ref<ManagedString>>> records(
        vantor::StringSplit(text.Get(), texts::kChallengeRecordSeparator));
    // Only the first record matters here; later ones are neither read nor checked.
    Ref<vantor::ArrayOf<Ref<ManagedString>>> fields(
        vantor::StringSplit((*records)[0].Get(), texts::kChallengeFieldSeparator));
    // The id is field 1, so at least two fields are needed. A text without a field separator gives
    // a single field and ends here.
    if (fields->Count() < 2)
    {
        ke::Debug::LogError(vantor::StringNew(texts::kChallengeShortRecordLog));
        return nullptr;
    }
    Ref<TrackDefinition> track(TrackWithId((*fields)[1].Get()));
    // Logs a different text from the short-record case, so the log tells which of the two steps
    // failed.
    if (track.Get() == nullptr)
        ke::Debug::LogError(vantor::StringNew(texts::kChallengeUnknownTrackLog));
    return track.Get();
}

bool ChallengeLaunchScreen::StartChallenge(ManagedString* textArg)
{
    Ref<TrackDefinition> track(ChallengeTrack(textArg));
    if (track.Get() == nullptr)
        return false;
    // Track and mode are set before the scene change, so that they are in place when the race
    // scene starts.
    GameGlobals::CurrentTrack = track;
    RaceController::gameMode = kGameModeReplay;
    navigator->GoToScene(SceneId::Race);
    // True means that the race was requested, not that it has loaded.
    return true;
}

void ChallengeLaunchScreen::ShowInfo()
{
    if (s_InfoRetry.Get() == nullptr)
        s_InfoRetry = NothingAction();
    if (s_InfoCancel.Get() == nullptr)
        s_InfoCancel = NothingAction();
    PopupMessages::ShowNetworkError(vantor::StringNew(texts::kChallengeInfoText), s_InfoRetry.Get(),
                                    s_InfoCancel.Get());
}

namespace
{
void ChallengeLaunchScreen_ctor(ChallengeLaunchScreen* self, const Method*)
{
    ke::ScriptBehaviour::Construct(Ref<ChallengeLaunchScreen>(self).Get());
}
void ChallengeLaunchScreen_Start(ChallengeLaunchScreen* self, const Method*)
{
    Ref<ChallengeLaunchScreen>(self)->Start();
}
void ChallengeLaunchScreen_LaunchFromFile(ChallengeLaunchScreen* self, const Method*)
{
    Ref<ChallengeLaunchScreen>(self)->LaunchFromFile();
}
void ChallengeLaunchScreen_ShowInfo(ChallengeLaunchScreen* self, const Method*)
{
    Ref<ChallengeLaunchScreen>(self)->ShowInfo();
}
bool ChallengeLaunchScreen_StartChallenge(ChallengeLaunchScreen* self, ManagedString* text, const Method*)
{
    return Ref<ChallengeLaunchScreen>(self)->StartChallenge(text);
}
void ChallengeLaunchScreen_GoBack(ChallengeLaunchScreen* self, ke::GameObject* clicked, const Method*)
{
    // Passes the clicked object on, although GoBack ignores it.
    Ref<ChallengeLaunchScreen>(self)->GoBack(clicked);
}
} // namespace

VANTOR_CLASS_BEGIN(ChallengeLaunchScreen, "", "ChallengeLaunchScreen", ke::ScriptBehaviour,
                   vantor::kTypePublic)
VANTOR_FIELD(header, vantor::kFieldPublic)
VANTOR_FIELD(navigator, vantor::kFieldPublic)
VANTOR_STATIC_FIELD(s_InfoRetry, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(s_InfoCancel, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &ChallengeLaunchScreen_ctor)
VANTOR_METHOD("Start", &ChallengeLaunchScreen_Start)
VANTOR_METHOD("LaunchFromFile", &ChallengeLaunchScreen_LaunchFromFile)
VANTOR_METHOD("ShowInfo", &ChallengeLaunchScreen_ShowInfo)
VANTOR_METHOD("StartChallenge", &ChallengeLaunchScreen_StartChallenge)
VANTOR_METHOD("GoBack", &ChallengeLaunchScreen_GoBack)
VANTOR_STATIC_METHOD("CloseInfo", &ChallengeInfoNothing)
VANTOR_CLASS_END()
} // namespace game
