/*
 * Runs the profile synchronisation screen: Start reads the static request flags, then downloads,
 * uploads or moves on to the title. Server replies come back through callbacks, which change the
 * scene or open a popup whose choices lead on. CompareProfiles decides whether the server's
 * profile is ahead and records that in ConflictPending and ServerSummary. Being static, these
 * outlive the screen, so a later upload can ask before it replaces the server's profile.
 * ProfileChoice carries the downloaded document to the popup's two answers.
 */
#include "Game/App/Sync/ProfileSync.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Navigation/SceneNavigator.h"
#include "Game/App/Web/OnlineServiceClient.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupMessages.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

// The flags are requests that outlast a scene: Start clears the one it acts on, while
// ConflictPending stays until it is settled. ServerSummary is shown by Upload only while
// ConflictPending is set.
bool ProfileSync::DownloadNeeded;
bool ProfileSync::UploadNeeded;
bool ProfileSync::ConflictPending;
Ref<ManagedString> ProfileSync::ServerSummary;

namespace
{
void Log(const char* text)
{
    ke::Debug::Log(vantor::StringNew(text));
}

void LogWith(const char* lead, ManagedString* text)
{
    Ref<ManagedString> held(text);
    Ref<vantor::StringBuilder> line = vantor::StringBuilder::New();
    line->AppendUtf8(lead)->Append(held.Get());
    ke::Debug::Log(line->ToManagedString());
}

// Raises on a null node, so reading below an absent parent becomes a managed exception, which
// OnProfileDownloaded catches and treats as a failed download.
JsonNode* Member(JsonNode* node, const char* key)
{
    Ref<JsonNode> held(node);
    if (held.Get() == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    return held->Get(key);
}

ManagedString* Decimal(int32_t value)
{
    return vantor::FormatInt64(value, nullptr);
}

// The test for whether there is a player to synchronise: a name of length 0 means that no request
// is sent.
bool HasName()
{
    return vantor::StringLength(Ref<ManagedString>(PlayerAccount::GetPlayerName()).Get()) != 0;
}

// Navigator is assigned in Start, so the methods that leave the screen must not run before it. The
// result is a plain pointer, which callers wrap in a Ref for their call.
SceneNavigator* NavigatorOf(ProfileSync* sync)
{
    SceneNavigator* navigator = sync->Navigator.Get();
    if (navigator == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    return navigator;
}

// Writes all four statics, so it has to run before anyone else sets them; running later, it would
// wipe a request already made. EnsureInitialized is there to force that order.
void ProfileSync_cctor(void*, const Method*)
{
    ProfileSync::DownloadNeeded = false;
    ProfileSync::UploadNeeded = false;
    ProfileSync::ConflictPending = false;
    ProfileSync::ServerSummary = vantor::StringNew("");
}
void ProfileSync_ctor(ProfileSync*, const Method*) {}
void ProfileChoice_ctor(ProfileChoice*, const Method*) {}

// These entry points exist so that delegates and text callbacks can be bound to them with
// MethodOf; each one holds its object in a Ref during the call.
void ProfileSync_OnProfileDownloaded(ProfileSync* self, ManagedString* text, const Method*)
{
    Ref<ProfileSync>(self)->OnProfileDownloaded(text);
}
void ProfileSync_OnDownloadFailed(ProfileSync* self, ManagedString* text, const Method*)
{
    Ref<ProfileSync>(self)->OnDownloadFailed(text);
}
void ProfileSync_OnUploadDone(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->OnUploadDone();
}
void ProfileSync_OnUploadFailed(ProfileSync* self, ManagedString* text, const Method*)
{
    Ref<ProfileSync>(self)->OnUploadFailed(text);
}
void ProfileSync_UploadNow(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->UploadNow();
}
void ProfileSync_Start(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->Start();
}
void ProfileSync_Download(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->Download();
}
void ProfileSync_Upload(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->Upload();
}
void ProfileSync_Continue(ProfileSync* self, const Method*)
{
    Ref<ProfileSync>(self)->Continue();
}
bool ProfileSync_CompareProfiles(void*, JsonNode* document, const Method*)
{
    return ProfileSync::CompareProfiles(document);
}
void ProfileChoice_Adopt(ProfileChoice* self, const Method*)
{
    Ref<ProfileChoice>(self)->Adopt();
}
void ProfileChoice_Keep(ProfileChoice* self, const Method*)
{
    Ref<ProfileChoice>(self)->Keep();
}
} // namespace

void ProfileSync::EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<ProfileSync>());
}

void ProfileSync::Start()
{
    Ref<ProfileSync> self(this);
    EnsureInitialized();
    Log(texts::kSyncStartLog);
    // Made before the flags are looked at, because each way out of this method may need it,
    // including callbacks that arrive after Start has returned.
    Navigator = SceneNavigator::New();
    if (DownloadNeeded)
    {
        Log(texts::kSyncDownloadLog);
        // Cleared before the request, so coming back to this screen does not repeat the download.
        // Without a name the download is dropped and the upload request below still gets its turn.
        DownloadNeeded = false;
        if (HasName())
        {
            Download();
            // UploadNeeded is left as it is. If it is set too, leaving for the title detours back
            // to this screen, and the upload runs then.
            return;
        }
    }
    if (UploadNeeded)
    {
        Log(texts::kSyncUploadLog);
        // Must be cleared before leaving: LoadScene detours to this screen while it is set, so
        // going on would lead straight back here.
        UploadNeeded = false;
        if (HasName())
        {
            Upload();
            return;
        }
        Log(texts::kSyncNoNameLog);
        // Goes on to the destination stashed by the detour, not to the title, since the player was
        // on the way somewhere when the upload came up.
        Continue();
        return;
    }
    Ref<SceneNavigator>(NavigatorOf(this))->GoToScene(SceneId::Title);
}

void ProfileSync::Download()
{
    Ref<ProfileSync> self(this);
    Ref<OnlineServiceClient>(OnlineServiceClient::GetInstance())
        ->RequestProfile(TextCallback::New(this, vantor::MethodOf<&ProfileSync_OnProfileDownloaded>()),
                         TextCallback::New(this, vantor::MethodOf<&ProfileSync_OnDownloadFailed>()));
}

// A conflict found by an earlier comparison comes first: the server's profile had more play time,
// so the player decides. One answer uploads anyway; the other goes on without uploading and leaves
// ConflictPending set, so the next upload asks again.
void ProfileSync::Upload()
{
    Ref<ProfileSync> self(this);
    EnsureInitialized();
    if (ConflictPending)
    {
        PopupMessages::ShowPendingProfileChoice(
            ServerSummary.Get(), vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ProfileSync_UploadNow>()),
            vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ProfileSync_Continue>()));
        return;
    }
    // With no profile loaded there is nothing to send, and the screen leaves for the main menu
    // instead of the stashed destination.
    if (!PlayerProfile::loaded)
    {
        Ref<SceneNavigator>(NavigatorOf(this))->GoToScene(SceneId::MainMenu);
        return;
    }
    UploadNow();
}

// Reached from Upload and directly from both popups, so it tests the name itself. A retry after a
// network error enters here and does not ask about the conflict a second time.
void ProfileSync::UploadNow()
{
    Ref<ProfileSync> self(this);
    if (!HasName())
    {
        Continue();
        return;
    }
    Ref<OnlineServiceClient>(OnlineServiceClient::GetInstance())
        ->UploadProfile(vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ProfileSync_OnUploadDone>()),
                        TextCallback::New(this, vantor::MethodOf<&ProfileSync_OnUploadFailed>()));
}

// The player can retry or go on. ConflictPending is not touched, so a conflict survives a failed
// attempt; UploadNeeded was cleared in Start, so going on gives up this upload.
void ProfileSync::OnUploadFailed(ManagedString* text)
{
    Ref<ManagedString> held(text);
    Ref<ProfileSync> self(this);
    PopupMessages::ShowNetworkError(
        held.Get(), vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ProfileSync_UploadNow>()),
        vantor::DelegateNew<vantor::Action>(this, vantor::MethodOf<&ProfileSync_Continue>()));
}

// Returns true only when the server's play time is greater, and then also sets ConflictPending and
// ServerSummary. With 3600 on the server and 3500 here the result is true; with 3600 on both it is
// false. On false neither static is changed, so the caller has to store the result.
bool ProfileSync::CompareProfiles(JsonNode* document)
{
    Ref<JsonNode> held(document);
    EnsureInitialized();
    Ref<JsonNode> account(Member(held.Get(), texts::kProfileAccountMember));
    // All members are read before any static changes, so a document with a missing part fails here
    // with the old state intact.
    const int32_t dayNumber = Ref<JsonNode>(Member(account.Get(), texts::kAccountLastSaveDay))->GetAsInt();
    const float serverPlayTime = Ref<JsonNode>(Member(account.Get(), texts::kAccountPlayTime))->GetAsFloat();
    const int32_t softCurrency = Ref<JsonNode>(Member(account.Get(), texts::kAccountSoftCurrency))->GetAsInt();
    const int32_t hardCurrency = Ref<JsonNode>(Member(account.Get(), texts::kAccountHardCurrency))->GetAsInt();
    // Counted where it stands: a list of any length is never copied.
    Ref<JsonNode> garage(Member(held.Get(), texts::kGarageMember));
    const int32_t carCount = Ref<JsonNode>(Member(garage.Get(), texts::kGarageCarsMember))->GetCount();

    const float localPlayTime = PlayerAccount::GetPlayTime();
    LogWith(texts::kSyncServerTimeLog, vantor::FormatSingle(serverPlayTime, nullptr));
    LogWith(texts::kSyncLocalTimeLog, vantor::FormatSingle(localPlayTime, nullptr));
    // NaN compares false: never newer.
    if (!(serverPlayTime > localPlayTime))
        return false;

    Log(texts::kSyncConflictLog);
    // Set before the summary is built. If the date or the formatting below raises, the flag is
    // already changed, which is why OnProfileDownloaded keeps a copy.
    ConflictPending = true;
    const vantor::DateTime saved = PlayerAccount::DayNumberToDate(dayNumber);
    // Builds the popup text in the order date, play time, soft currency, hard currency and cars.
    // The date is written month, day, year: the 5th of March 2020 gives 3, 5 and 2020 with
    // separators between. Each formatted piece sits in a Ref until it has been appended.
    Ref<vantor::StringBuilder> summary = vantor::StringBuilder::New();
    summary->AppendUtf8(texts::kSyncDateLabel)
        ->Append(Ref<ManagedString>(Decimal(saved.GetMonth())).Get())
        ->AppendUtf8(texts::kSyncDateSeparator)
        ->Append(Ref<ManagedString>(Decimal(saved.GetDay())).Get())
        ->AppendUtf8(texts::kSyncDateSeparator)
        ->Append(Ref<ManagedString>(Decimal(saved.GetYear())).Get())
        ->AppendUtf8(texts::kPopupLineBreak);
    summary->AppendUtf8(texts::kSyncPlayTimeLabel)
        ->Append(Ref<ManagedString>(PlayerAccount::FormatRaceTime(serverPlayTime)).Get())
        ->AppendUtf8(texts::kPopupLineBreak);
    summary->AppendUtf8(texts::kSyncSoftCurrencyLabel)
        ->Append(Ref<ManagedString>(vantor::FormatInt64(softCurrency, texts::kSyncSoftCurrencyFormat)).Get())
        ->AppendUtf8(texts::kSyncSoftCurrencyClosing);
    summary->AppendUtf8(texts::kSyncHardCurrencyLabel)
        ->Append(Ref<ManagedString>(Decimal(hardCurrency)).Get())
        ->AppendUtf8(texts::kPopupLineBreak);
    summary->AppendUtf8(texts::kSyncCarsLabel)->Append(Ref<ManagedString>(Decimal(carCount)).Get());
    ServerSummary = summary->ToManagedString();
    return true;
}

// The choice object is made first because the parsed document is stored in it, where it stays
// available to Adopt after this method has returned and the popup is open.
void ProfileSync::OnProfileDownloaded(ManagedString* text)
{
    Ref<ManagedString> held(text);
    Ref<ProfileSync> self(this);
    EnsureInitialized();
    Ref<ProfileChoice> choice(vantor::New<ProfileChoice>());
    choice->Owner = self;
    const bool conflictBefore = ConflictPending;
    Ref<ManagedString> summaryBefore(ServerSummary);
    try
    {
        choice->Document = JsonNode::Parse(held.Get());
        // Assigning the result also clears a conflict left from an earlier download when the
        // server is no longer ahead.
        ConflictPending = CompareProfiles(choice->Document.Get());
    }
    catch (const vantor::ManagedException& failure)
    {
        // A reply that cannot be read or compared would leave the scene black with no way out: it is a
        // failed download, and what the comparison had set is undone.
        ConflictPending = conflictBefore;
        ServerSummary = summaryBefore;
        char message[512];
        vantor::ExceptionDescribe(failure.GetObject(), message, sizeof(message));
        OnDownloadFailed(vantor::StringNew(message));
        return;
    }
    if (ConflictPending)
        PopupMessages::ShowDownloadedProfileChoice(
            ServerSummary.Get(),
            vantor::DelegateNew<vantor::Action>(choice.Get(), vantor::MethodOf<&ProfileChoice_Adopt>()),
            vantor::DelegateNew<vantor::Action>(choice.Get(), vantor::MethodOf<&ProfileChoice_Keep>()));
    else
        Ref<SceneNavigator>(NavigatorOf(this))->GoToScene(SceneId::Title);
}

// Also called for a reply that could not be read. There is no retry as with uploads: the reason is
// logged and the game goes on to the title with the local profile unchanged.
void ProfileSync::OnDownloadFailed(ManagedString* text)
{
    LogWith(texts::kSyncDownloadFailedLog, text);
    Ref<SceneNavigator>(NavigatorOf(this))->GoToScene(SceneId::Title);
}

// The server now holds this profile, so the conflict is settled. It is cleared here and not when
// the request is sent, because the request may still fail.
void ProfileSync::OnUploadDone()
{
    EnsureInitialized();
    Log(texts::kSyncUploadDoneLog);
    ConflictPending = false;
    Continue();
}

// Needs a destination stashed in PendingScene, which the upload detour provides; the download
// paths go to the title instead.
void ProfileSync::Continue()
{
    Ref<SceneNavigator>(NavigatorOf(this))->ContinueWithFade();
}

// Replaces the local profile with the server's. The loaded mark and the account state are dropped
// first, so that values from the old profile are not taken for current ones, and then the document
// is stored as compact text under the profile key.
void ProfileChoice::Adopt()
{
    ProfileSync::EnsureInitialized();
    ProfileSync::ConflictPending = false;
    PlayerProfile::loaded = false;
    PlayerAccount::Reset();
    Ref<JsonNode> document(Document);
    if (document.Get() == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    ke::PlayerPrefs::SetString(vantor::StringNew(texts::kProfileKey),
                               Ref<ManagedString>(document->ToCompactString()).Get());
    GameGlobals::EnsureInitialized();
    // Records that a stored profile now exists, which may not have been so before the download.
    GameGlobals::ProfileExists = true;
    Keep();
}

// The shared way out of both answers. Chosen directly, it leaves ConflictPending set, so the next
// upload asks before replacing the server's newer profile; Adopt has cleared the flag before it
// gets here.
void ProfileChoice::Keep()
{
    Ref<ProfileSync> owner(Owner);
    if (owner.Get() == nullptr)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    Ref<SceneNavigator>(NavigatorOf(owner.Get()))->GoToScene(SceneId::Title);
}

using vantor::kFieldPublic;

// The .cctor row makes ProfileSync_cctor the class initialiser that EnsureInitialized triggers;
// without it the statics would not get their starting values there.
VANTOR_CLASS_BEGIN(ProfileSync, "", "ProfileSync", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(DownloadNeeded, kFieldPublic)
VANTOR_STATIC_FIELD(UploadNeeded, kFieldPublic)
VANTOR_STATIC_FIELD(ConflictPending, kFieldPublic)
VANTOR_STATIC_FIELD(ServerSummary, kFieldPublic)
VANTOR_FIELD(Navigator, kFieldPublic)
VANTOR_STATIC_METHOD(".cctor", &ProfileSync_cctor)
VANTOR_METHOD(".ctor", &ProfileSync_ctor)
VANTOR_STATIC_METHOD("CompareProfiles", &ProfileSync_CompareProfiles)
VANTOR_METHOD("OnProfileDownloaded", &ProfileSync_OnProfileDownloaded)
VANTOR_METHOD("OnDownloadFailed", &ProfileSync_OnDownloadFailed)
VANTOR_METHOD("OnUploadDone", &ProfileSync_OnUploadDone)
VANTOR_METHOD("Continue", &ProfileSync_Continue)
VANTOR_METHOD("Start", &ProfileSync_Start)
VANTOR_METHOD("Download", &ProfileSync_Download)
VANTOR_METHOD("Upload", &ProfileSync_Upload)
VANTOR_METHOD("UploadNow", &ProfileSync_UploadNow)
VANTOR_METHOD("OnUploadFailed", &ProfileSync_OnUploadFailed)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(ProfileChoice, "", "ProfileChoice", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(Document, kFieldPublic)
VANTOR_FIELD(Owner, kFieldPublic)
VANTOR_METHOD(".ctor", &ProfileChoice_ctor)
VANTOR_METHOD("Adopt", &ProfileChoice_Adopt)
VANTOR_METHOD("Keep", &ProfileChoice_Keep)
VANTOR_CLASS_END()
} // namespace game
