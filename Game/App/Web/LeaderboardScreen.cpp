/*
 * Turns a car, game mode and track into a board key, posts that key alone or together with a race
 * result, and fills the table from the JSON text that comes back. FetchBoard and SubmitResult
 * share the same two endings, OnBoardReply and ShowRequestError, so a submitted result shows its
 * board exactly as a plain fetch does. SetHeader parks the car in Car before the post and
 * OnBoardReply reads it back for the rows, so header and rows follow the latest request. The free
 * functions with a trailing Method parameter adapt the methods to delegates and to the class table
 * at the end.
 */
#include "Game/App/Web/LeaderboardScreen.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Web/LoadingOverlay.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/App/Web/ServerConfig.h"
#include "Game/App/Web/WebRequestRunner.h"
#include "Game/Data/GameModes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Game/Vehicle/Hud/LeaderboardTable.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Platform/UiKit/UiEvents.h"
#include "Platform/Vantor/CoreLibrary/Convert.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<LeaderboardScreen> LeaderboardScreen::Instance;
Ref<vantor::Action> LeaderboardScreen::RetryAction;

namespace
{
// The delegates made below bind functions of this shape: the target first, the call's own
// arguments next and the method record last.
void Screen_NotifyOpened(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen>(self)->NotifyOpened();
}
void Screen_NotifyClosed(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen>(self)->NotifyClosed();
}
void Screen_OnBoardReply(LeaderboardScreen* self, ManagedString* text, const Method*)
{
    Ref<LeaderboardScreen>(self)->OnBoardReply(text);
}
void Screen_ShowRequestError(LeaderboardScreen* self, ManagedString* text, const Method*)
{
    Ref<LeaderboardScreen>(self)->ShowRequestError(text);
}
// Bound with a null target, so the first argument is ignored.
void Screen_RetryLast(void*, const Method*)
{
    LeaderboardScreen::RetryLast();
}
// OnOpened and OnClosed may be left unset; the notification then does nothing.
void RunIfSet(vantor::Action* action)
{
    if (action != nullptr)
        vantor::DelegateInvoke<void>(action);
}
} // namespace

void LeaderboardScreen::SetInstance(LeaderboardScreen* screen)
{
    Instance = screen;
}

// The last screen to wake wins: it replaces an earlier one in Instance.
void LeaderboardScreen::Awake()
{
    SetInstance(this);
}

// OnOpened is reached through the tween's finish list, so it follows the end of the animation and
// not the return of this method.
void LeaderboardScreen::PlayIntro()
{
    Ref<uikit::UITween> tween = IntroTween;
    tween->PlayForward();
    uikit::EventDelegate::Add(tween->onFinished.Get(),
                              vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_NotifyOpened>()));
}

void LeaderboardScreen::NotifyOpened()
{
    RunIfSet(OnOpened.Get());
}

// The error popup also gets this as its second action beside retry, so OnClosed can follow a
// failed request as well.
void LeaderboardScreen::NotifyClosed()
{
    RunIfSet(OnClosed.Get());
}

// Empties the table only. Car, the header and a request under way stay as they are, so a reply
// that arrives later fills the rows again.
void LeaderboardScreen::ClearEntries()
{
    Ref<LeaderboardTable>(List)->ClearRows();
}

// Both request paths call this before they post, so the new track's picture and name appear at
// once while the table keeps its old rows until the reply. The sprite name is the prefix followed
// directly by the track id, so each track's sprite has to be named that way.
void LeaderboardScreen::SetHeader(GarageCar* car, TrackDefinition* track)
{
    Ref<TrackDefinition> shown(track);
    Ref<vantor::StringBuilder> sprite(vantor::StringBuilder::New());
    sprite->AppendUtf8(texts::kBoardTrackSpritePrefix)->Append(shown->GetId());
    Ref<uikit::UISprite>(TrackPicture)->SetSpriteName(sprite->ToManagedString());
    Ref<uikit::UILabel>(TrackLabel)->SetText(shown->GetDisplayName());
    // Stored last, so a missing track raises above with the former car still in place.
    Car = car;
}

// The rank is the entry's place in the reply's array, so the server's order is what is shown and
// nothing is sorted here. A reply with 40 entries gives 25 rows ranked 1 to 25; one with no
// entries gives an empty list. The position is read before the loop and is not clamped: 310 comes
// out as 310 beside 25 rows.
vantor::List<Ref<LeaderboardEntry>>* LeaderboardScreen::RowsOf(JsonNode* reply, GarageCar* car, int32_t& position)
{
    Ref<JsonNode> document(reply);
    Ref<GarageCar> shown(car);
    Ref<JsonNode> entries(document->Get(texts::kEntriesMember));
    const int32_t count = entries->GetCount();
    position = Ref<JsonNode>(document->Get(texts::kOwnPositionMember))->GetAsInt();
    Ref<LeaderboardTable::EntryList> rows(LeaderboardTable::EntryList::New());
    for (int32_t i = 0; i < count && i < kMaxRows; ++i)
    {
        // An entry that is no object reads as one without members.
        Ref<JsonObject> entry(vantor::As<JsonObject>(Ref<JsonNode>(entries->GetAt(i)).Get()));
        Ref<LeaderboardEntry> row(LeaderboardEntry::New());
        row->rank = i + 1;
        // The board key names one car model, so the rows share the one car and no entry is asked
        // for its own.
        row->car = shown;
        // An entry without members still makes a row, with score 0 and an empty name, so the ranks
        // of the entries after it do not shift.
        row->score = entry ? Ref<JsonNode>(entry->Get(texts::kResultField))->GetAsInt() : 0;
        row->playerName = entry ? Ref<JsonNode>(entry->Get(texts::kNameField))->GetValue() : vantor::StringEmpty();
        rows->Add(row);
    }
    return rows.Get();
}

// Fetching and submitting must build the key here, because the same four parts in the same order
// are what make a submitted result land on the board that is fetched later. Three separators stand
// between the parts and none at either end.
ManagedString* LeaderboardScreen::BoardKeyOf(GarageCar* car, int32_t modeId, TrackDefinition* track)
{
    Ref<GameMode> mode(GameMode::FindById(modeId));
    Ref<TrackDefinition> board(track);
    Ref<GarageCar> shown(car);
    // BoardKeySuffix is a static of GameGlobals, so its initialisation has to be done before the
    // suffix is read further down.
    GameGlobals::EnsureInitialized();
    Ref<vantor::StringBuilder> key(vantor::StringBuilder::New());
    key->Append(mode->GetKey())->AppendUtf8(texts::kBoardKeySeparator)->Append(board->GetId());
    key->AppendUtf8(texts::kBoardKeySeparator)->Append(shown->GetModelName());
    key->AppendUtf8(texts::kBoardKeySeparator)->Append(GameGlobals::BoardKeySuffix.Get());
    return key->ToManagedString();
}

// Header and key come before the post, so an unusable track or mode raises before the request
// runner is touched. The form has a single field, the board key; no player name or token goes with
// it.
void LeaderboardScreen::FetchBoard(GarageCar* car, int32_t modeId, TrackDefinition* track)
{
    Ref<LeaderboardScreen> self(this);
    SetHeader(car, track);
    Ref<ManagedString> key(BoardKeyOf(car, modeId, track));
    Ref<WebFormFields> form(NewForm({FormField::Make(vantor::StringNew(texts::kBoardKeyField), key.Get())}));
    WebRequestRunner::GetInstance()->PostWithOptions(
        ServerConfig::UrlOf(texts::kBoardGetPath), form.Get(),
        TextCallback::New(this, vantor::MethodOf<&Screen_OnBoardReply>()),
        TextCallback::New(this, vantor::MethodOf<&Screen_ShowRequestError>()), true);
}

void LeaderboardScreen::SubmitResult(GarageCar* car, int32_t modeId, TrackDefinition* track, ManagedString* result)
{
    Ref<LeaderboardScreen> self(this);
    Ref<ManagedString> text(result);
    int32_t value = 0;
    // The tests depend on their order: an empty text never reaches the parser, and the value is
    // compared with zero only after a successful parse. So 5321 is submitted, while 0, abc and
    // 3000000000, which does not fit 32 bits, only load the board.
    if (vantor::StringLength(text.Get()) == 0 || !vantor::TryParseInt32(text.Get(), value) || value == 0)
    {
        FetchBoard(car, modeId, track);
        return;
    }
    SetHeader(car, track);
    Ref<ManagedString> key(BoardKeyOf(car, modeId, track));
    // Unlike the fetch, this form names the player and carries the stored token. The name and
    // result fields use the same keys that RowsOf reads back from each entry.
    Ref<WebFormFields> form(
        NewForm({FormField::Make(vantor::StringNew(texts::kNameField), PlayerAccount::GetPlayerName()),
                 FormField::Make(vantor::StringNew(texts::kBoardKeyField), key.Get()),
                 FormField::Make(vantor::StringNew(texts::kResultField), text.Get()),
                 FormField::Make(vantor::StringNew(texts::kTokenKey), ServerConfig::GetStoredToken())}));
    WebRequestRunner::GetInstance()->PostWithOptions(
        ServerConfig::UrlOf(texts::kBoardSubmitPath), form.Get(),
        TextCallback::New(this, vantor::MethodOf<&Screen_OnBoardReply>()),
        TextCallback::New(this, vantor::MethodOf<&Screen_ShowRequestError>()), true);
}

void LeaderboardScreen::OnBoardReply(ManagedString* text)
{
    Ref<LeaderboardScreen> self(this);
    Ref<ManagedString> held(text);
    // Hidden before the text is parsed, so that neither a refused reply nor one that raises in the
    // parser leaves the overlay over the screen.
    LoadingOverlay::HideIfAlive();
    Ref<JsonNode> reply(Json::Parse(held.Get()));
    const int32_t code = ReplyErrorCode(reply.Get());
    // A refusal takes the same path as a network failure, with the code already turned into its
    // message. Returning here leaves the former rows in the table.
    if (code != 0)
    {
        ShowRequestError(ReplyErrorMessage(code));
        return;
    }
    ke::Debug::Log(vantor::StringNew(texts::kBoardReceivedLog));
    int32_t position = 0;
    Ref<LeaderboardTable::EntryList> rows(RowsOf(reply.Get(), Car.Get(), position));
    Ref<LeaderboardTable> list = List;
    // ShowPlayerRow is copied at each reply, so a change to it takes effect with the next board.
    // The rows are handed over before ShowEntries is asked to display them.
    list->animateFrame = ShowPlayerRow;
    list->SetEntries(rows.Get());
    list->ShowEntries(position);
}

void LeaderboardScreen::ShowRequestError(ManagedString* text)
{
    Ref<ManagedString> held(text);
    ke::Debug::Log(vantor::StringNew(texts::kBoardFailedLog));
    // The action has no target because RetryLast is static, so one delegate serves later failures
    // too, whichever screen reports them.
    if (RetryAction.Get() == nullptr)
        RetryAction = vantor::DelegateNew<vantor::Action>(nullptr, vantor::MethodOf<&Screen_RetryLast>());
    // The second action is made anew at each failure because it is bound to this screen.
    PopupMessages::ShowNetworkError(
        held.Get(), RetryAction.Get(),
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&Screen_NotifyClosed>()));
}

// Takes no arguments and leaves it to the runner to know the request, so the screen keeps no mode,
// track or result for a retry.
void LeaderboardScreen::RetryLast()
{
    WebRequestRunner::GetInstance()->Retry();
}

namespace
{
// The header only declares ShowPlayerRow; its starting value is set here, after the base part is
// constructed.
void Screen_ctor(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen> screen(self);
    ke::ScriptBehaviour::Construct(screen.Get());
    screen->ShowPlayerRow = true;
}
// Static methods are registered with an unused leading pointer in the place where an instance
// method has its target.
void Screen_SetInstance(void*, LeaderboardScreen* screen, const Method*)
{
    LeaderboardScreen::SetInstance(screen);
}
void Screen_Awake(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen>(self)->Awake();
}
void Screen_PlayIntro(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen>(self)->PlayIntro();
}
void Screen_ClearEntries(LeaderboardScreen* self, const Method*)
{
    Ref<LeaderboardScreen>(self)->ClearEntries();
}
void Screen_FetchBoard(LeaderboardScreen* self, GarageCar* car, int32_t modeId, TrackDefinition* track, const Method*)
{
    Ref<LeaderboardScreen>(self)->FetchBoard(car, modeId, track);
}
void Screen_SubmitResult(LeaderboardScreen* self, GarageCar* car, int32_t modeId, TrackDefinition* track,
                         ManagedString* result, const Method*)
{
    Ref<LeaderboardScreen>(self)->SubmitResult(car, modeId, track, result);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The quoted names are separate from the C++ ones, so renaming a function leaves its registered
// name as it was. SetHeader, RowsOf and BoardKeyOf have no entry here.
VANTOR_CLASS_BEGIN(LeaderboardScreen, "", "LeaderboardScreen", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(OnOpened, kFieldPublic)
VANTOR_FIELD(OnClosed, kFieldPublic)
VANTOR_FIELD(ShowPlayerRow, kFieldPublic)
VANTOR_FIELD(List, kFieldPublic)
VANTOR_FIELD(IntroTween, kFieldPublic)
VANTOR_FIELD(TrackPicture, kFieldPublic)
VANTOR_FIELD(TrackLabel, kFieldPublic)
VANTOR_FIELD(Car, kFieldPublic)
VANTOR_STATIC_FIELD(Instance, kFieldPublic)
VANTOR_STATIC_FIELD(RetryAction, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Screen_ctor)
VANTOR_STATIC_METHOD("SetInstance", &Screen_SetInstance)
VANTOR_METHOD("Awake", &Screen_Awake)
VANTOR_METHOD("PlayIntro", &Screen_PlayIntro)
VANTOR_METHOD("NotifyOpened", &Screen_NotifyOpened)
VANTOR_METHOD("NotifyClosed", &Screen_NotifyClosed)
VANTOR_METHOD("ClearEntries", &Screen_ClearEntries)
VANTOR_METHOD("FetchBoard", &Screen_FetchBoard)
VANTOR_METHOD("SubmitResult", &Screen_SubmitResult)
VANTOR_METHOD("OnBoardReply", &Screen_OnBoardReply)
VANTOR_METHOD("ShowRequestError", &Screen_ShowRequestError)
VANTOR_STATIC_METHOD("RetryLast", &Screen_RetryLast)
VANTOR_CLASS_END()
} // namespace game
