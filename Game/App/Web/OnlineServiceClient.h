#pragma once

// The profile's exchange with the account server for the synchronisation scene: the download of the
// server's copy and the upload of the profile as stored. Both post through the web request runner with
// the player's name and the stored token; a player without a name is offline (success at once, nothing
// sent). The downloaded profile is unescaped once more after the JSON reader (the regular-expression
// unescape, the inverse of the server's escape); a text with an escape it does not know raises the
// runtime's argument failure, which the reply path turns into a logged failure with a fixed text (the
// local profile is untouched). A non-zero error code gives the localised message of that code. Lives on
// its own game object in the current scene (not persistent). Main thread only.

#include "Game/App/Web/WebRequestRunner.h"
#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct JsonNode;

// The error code of a reply document (a missing or non-numeric member reads 0: success).
int32_t ReplyErrorCode(JsonNode* reply);
// The localised message of a non-zero error code (texts::kAccountErrorKeyPrefix + the code).
vantor::ManagedString* ReplyErrorMessage(int32_t code);

// The profile text of a download reply: the profile member's text unescaped once more (a missing member
// gives the empty text). An escape the unescape does not know raises System.ArgumentException.
vantor::ManagedString* DownloadedProfileOf(JsonNode* reply);

struct OnlineServiceClient : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(OnlineServiceClient);

    vantor::Ref<TextCallback> ProfileSuccess;
    vantor::Ref<TextCallback> ProfileFailure;
    vantor::Ref<vantor::Action> UploadSuccess;
    vantor::Ref<TextCallback> UploadFailure;

    static vantor::Ref<OnlineServiceClient> Instance;

    static OnlineServiceClient* GetInstance();
    static void SetInstance(OnlineServiceClient* client);

    void RequestProfile(TextCallback* success, TextCallback* failure);
    void UploadProfile(vantor::Action* success, TextCallback* failure);
    void OnProfileReply(vantor::ManagedString* text);
    void OnUploadReply(vantor::ManagedString* text);
    void OnRequestFailed(vantor::ManagedString* text);
    void OnUploadFailed(vantor::ManagedString* text);
};
} // namespace game
