/*
 * Downloads and uploads the profile text and reports each outcome through callbacks kept in the
 * client's fields. RequestProfile and UploadProfile store their callbacks, then either finish at
 * once or post a form; the reply handlers parse the text, test its error code and end in the
 * success callback or in the matching failure handler. Each direction has its own pair of fields,
 * so a download does not disturb an upload's callbacks, but a second request of the same kind
 * takes over those of the first. The free reply functions serve the leaderboard screen as well.
 */
#include "Game/App/Web/OnlineServiceClient.h"

#include "Game/App/Account/PlayerAccount.h"
#include "Game/App/Json/JsonNode.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/Regex.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

Ref<OnlineServiceClient> OnlineServiceClient::Instance;

// The reply handlers here and in the leaderboard screen test this before they read any other
// member, so the data of a refused reply is not used.
int32_t ReplyErrorCode(JsonNode* reply)
{
    return Ref<JsonNode>(Ref<JsonNode>(reply)->Get(texts::kErrorMember))->GetAsInt();
}

// The number follows the prefix directly: code 12 looks up the prefix with 12 at its end. A new
// server code therefore needs a localised text under such a key.
ManagedString* ReplyErrorMessage(int32_t code)
{
    Ref<vantor::StringBuilder> key(vantor::StringBuilder::New());
    key->AppendUtf8(texts::kAccountErrorKeyPrefix)->AppendInt32(code);
    return Localisation::Get(key->ToManagedString());
}

// The JSON reader has already undone one level of escaping and this undoes the second. Two
// backslashes and an n in the raw reply leave the reader as one backslash and an n, and become a
// line break here.
ManagedString* DownloadedProfileOf(JsonNode* reply)
{
    return vantor::Regex::Unescape(Ref<JsonNode>(Ref<JsonNode>(reply)->Get(texts::kGarageMember))->GetValue());
}

namespace
{
void Log(const char* text)
{
    ke::Debug::Log(vantor::StringNew(text));
}

void Client_OnProfileReply(OnlineServiceClient* self, ManagedString* text, const Method*)
{
    Ref<OnlineServiceClient>(self)->OnProfileReply(text);
}
void Client_OnUploadReply(OnlineServiceClient* self, ManagedString* text, const Method*)
{
    Ref<OnlineServiceClient>(self)->OnUploadReply(text);
}
void Client_OnRequestFailed(OnlineServiceClient* self, ManagedString* text, const Method*)
{
    Ref<OnlineServiceClient>(self)->OnRequestFailed(text);
}
void Client_OnUploadFailed(OnlineServiceClient* self, ManagedString* text, const Method*)
{
    Ref<OnlineServiceClient>(self)->OnUploadFailed(text);
}

// The method has to belong to a function shaped like the four above: client, text, method record.
TextCallback* Callback(OnlineServiceClient* client, const Method* method)
{
    return TextCallback::New(client, method);
}
} // namespace

// The holder belongs to the current scene, so Instance can outlive its object. The existence test
// catches that and makes a new client, whose callback fields start afresh.
OnlineServiceClient* OnlineServiceClient::GetInstance()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<OnlineServiceClient>());
    if (!ke::Object::Exists(Instance.Get()))
    {
        Ref<ke::GameObject> holder(vantor::New<ke::GameObject>());
        // Construct gives the new object its name and has to come before a component is added to
        // it.
        holder->Construct(vantor::StringNew(texts::kOnlineClientObjectName));
        // Stored here because this class has no Awake that would register it.
        Instance = holder->AddComponent<OnlineServiceClient>();
    }
    return Instance.Get();
}

void OnlineServiceClient::SetInstance(OnlineServiceClient* client)
{
    Instance = client;
}

// The callbacks are stored before the name is tested, because the offline path and the reply
// handlers both take them from the fields.
void OnlineServiceClient::RequestProfile(TextCallback* success, TextCallback* failure)
{
    ProfileSuccess = success;
    ProfileFailure = failure;
    Ref<ManagedString> name(PlayerAccount::GetPlayerName());
    if (vantor::StringLength(name.Get()) == 0)
    {
        // The local reference keeps the delegate while it runs, even if the callback starts
        // another request and so replaces the field. Success with an empty text can mean a player
        // without a name or a reply without a profile member, so the callback must be ready for
        // it.
        Ref<TextCallback> done = ProfileSuccess;
        if (done.Get() != nullptr)
            done->Invoke(vantor::StringEmpty());
        return;
    }
    Ref<WebFormFields> form(NewForm({FormField::Make(vantor::StringNew(texts::kNameField), name.Get()),
                                     FormField::Make(vantor::StringNew(texts::kTokenKey),
                                                     ServerConfig::GetStoredToken())}));
    WebRequestRunner::GetInstance()->Post(ServerConfig::UrlOf(texts::kProfileGetPath), form.Get(),
                                          Callback(this, vantor::MethodOf<&Client_OnProfileReply>()),
                                          Callback(this, vantor::MethodOf<&Client_OnRequestFailed>()));
}

// Follows the same steps as RequestProfile, but success carries no text and so is a plain action.
void OnlineServiceClient::UploadProfile(vantor::Action* success, TextCallback* failure)
{
    UploadSuccess = success;
    UploadFailure = failure;
    Ref<ManagedString> name(PlayerAccount::GetPlayerName());
    if (vantor::StringLength(name.Get()) == 0)
    {
        Ref<vantor::Action> done = UploadSuccess;
        if (done.Get() != nullptr)
            vantor::DelegateInvoke<void>(done.Get());
        return;
    }
    // The stored text is read when the form is made, so later changes to the profile are not part
    // of this upload. It goes out under the same key that DownloadedProfileOf reads.
    Ref<WebFormFields> form(
        NewForm({FormField::Make(vantor::StringNew(texts::kNameField), name.Get()),
                 FormField::Make(vantor::StringNew(texts::kGarageMember), PlayerProfile::GetStoredText()),
                 FormField::Make(vantor::StringNew(texts::kTokenKey), ServerConfig::GetStoredToken())}));
    WebRequestRunner::GetInstance()->Post(ServerConfig::UrlOf(texts::kProfilePutPath), form.Get(),
                                          Callback(this, vantor::MethodOf<&Client_OnUploadReply>()),
                                          Callback(this, vantor::MethodOf<&Client_OnUploadFailed>()));
}

// Parsing stands outside the try below, so a text the JSON reader refuses raises to the caller and
// does not count as a bad profile.
void OnlineServiceClient::OnProfileReply(ManagedString* text)
{
    Ref<OnlineServiceClient> self(this);
    Ref<JsonNode> reply(Json::Parse(text));
    const int32_t code = ReplyErrorCode(reply.Get());
    if (code != 0)
    {
        Log(texts::kProfileRefusedLog);
        OnRequestFailed(ReplyErrorMessage(code));
        return;
    }
    Log(texts::kProfileReceivedLog);
    // Declared outside the try so that the success callback can run after it. An argument failure
    // raised by the callback itself is then not mistaken for a bad reply.
    Ref<ManagedString> profile;
    try
    {
        profile = DownloadedProfileOf(reply.Get());
    }
    catch (const vantor::ManagedException& e)
    {
        // Only the argument failure that the unescape raises is turned into a failed request. Any
        // other exception goes on unchanged through the bare throw.
        if (vantor::As<vantor::ArgumentException>(e.GetObject()) == nullptr)
            throw;
        ke::Debug::LogException(e.GetObject());
        OnRequestFailed(vantor::StringNew(texts::kProfileBadReplyText));
        // Without this return the success callback would run after the failure callback, with no
        // profile.
        return;
    }
    Ref<TextCallback> done = ProfileSuccess;
    if (done.Get() != nullptr)
        done->Invoke(profile.Get());
}

// Only the error code is read from the reply; an accepted upload brings nothing back to the
// caller.
void OnlineServiceClient::OnUploadReply(ManagedString* text)
{
    Ref<OnlineServiceClient> self(this);
    Ref<JsonNode> reply(Json::Parse(text));
    const int32_t code = ReplyErrorCode(reply.Get());
    if (code != 0)
    {
        Log(texts::kProfileUploadRefusedLog);
        OnUploadFailed(ReplyErrorMessage(code));
        return;
    }
    Log(texts::kProfileUploadedLog);
    Ref<vantor::Action> done = UploadSuccess;
    if (done.Get() != nullptr)
        vantor::DelegateInvoke<void>(done.Get());
}

// Reached from the runner, from a refused reply and from a profile that cannot be unescaped. A
// refusal therefore leaves two log lines, its own and the general one written here.
void OnlineServiceClient::OnRequestFailed(ManagedString* text)
{
    Ref<ManagedString> held(text);
    Log(texts::kProfileRequestFailedLog);
    Ref<TextCallback> failure = ProfileFailure;
    if (failure.Get() != nullptr)
        failure->Invoke(held.Get());
}

// Uses UploadFailure alone, so a download under way keeps its callbacks.
void OnlineServiceClient::OnUploadFailed(ManagedString* text)
{
    Ref<ManagedString> held(text);
    Log(texts::kProfileUploadFailedLog);
    Ref<TextCallback> failure = UploadFailure;
    if (failure.Get() != nullptr)
        failure->Invoke(held.Get());
}

namespace
{
// Constructs the base part only; the callback fields get their values when a request stores them.
void Client_ctor(OnlineServiceClient* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
}
OnlineServiceClient* Client_GetInstance(void*, const Method*)
{
    return OnlineServiceClient::GetInstance();
}
void Client_SetInstance(void*, OnlineServiceClient* client, const Method*)
{
    OnlineServiceClient::SetInstance(client);
}
void Client_RequestProfile(OnlineServiceClient* self, TextCallback* success, TextCallback* failure,
                           const Method*)
{
    Ref<OnlineServiceClient>(self)->RequestProfile(success, failure);
}
void Client_UploadProfile(OnlineServiceClient* self, vantor::Action* success, TextCallback* failure,
                          const Method*)
{
    Ref<OnlineServiceClient>(self)->UploadProfile(success, failure);
}
} // namespace

using vantor::kFieldPublic;
using vantor::kTypePublic;

// The reply and failure handlers are registered with the same functions that the delegates bind,
// so both ways in run the same code. The free reply functions have no entry.
VANTOR_CLASS_BEGIN(OnlineServiceClient, "", "OnlineServiceClient", ke::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(ProfileSuccess, kFieldPublic)
VANTOR_FIELD(ProfileFailure, kFieldPublic)
VANTOR_FIELD(UploadSuccess, kFieldPublic)
VANTOR_FIELD(UploadFailure, kFieldPublic)
VANTOR_STATIC_FIELD(Instance, kFieldPublic)
VANTOR_METHOD(".ctor", &Client_ctor)
VANTOR_STATIC_METHOD("GetInstance", &Client_GetInstance)
VANTOR_STATIC_METHOD("SetInstance", &Client_SetInstance)
VANTOR_METHOD("RequestProfile", &Client_RequestProfile)
VANTOR_METHOD("UploadProfile", &Client_UploadProfile)
VANTOR_METHOD("OnProfileReply", &Client_OnProfileReply)
VANTOR_METHOD("OnUploadReply", &Client_OnUploadReply)
VANTOR_METHOD("OnRequestFailed", &Client_OnRequestFailed)
VANTOR_METHOD("OnUploadFailed", &Client_OnUploadFailed)
VANTOR_CLASS_END()
} // namespace game
