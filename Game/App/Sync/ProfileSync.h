#pragma once

// The profile synchronisation scene's behaviour. Its flags outlive the scene: the login forms set
// DownloadNeeded, profile changes set UploadNeeded (scene navigation detours through the scene while it
// is set), ConflictPending says the server holds a profile with more play time that the player kept
// out, and ServerSummary describes that profile for the choice popups.
//
// A downloaded profile is compared by play time: only a server copy with strictly more play time is a
// conflict, and then the player adopts it (it replaces the stored profile) or keeps the local one (the
// conflict stays pending, so the next upload asks first). The compared values are read through the JSON
// dialect's conversions, which write "0" members into a server document that lacks them (an adopted
// document keeps them). A reply that cannot be read or compared (malformed text, a day number outside the
// calendar) is handled as a failed download: logged, then the title scene with the local profile.

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"

namespace game
{
struct JsonNode;
struct SceneNavigator;

struct ProfileSync : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(ProfileSync);

    static bool DownloadNeeded;
    static bool UploadNeeded;
    static bool ConflictPending;
    static vantor::Ref<vantor::ManagedString> ServerSummary; // the empty text until a comparison

    // The navigator made at start.
    vantor::Ref<SceneNavigator> Navigator;

    static void EnsureInitialized();

    // The scene starts: a navigator (the screen fades in), then the download when asked for and the
    // player has a name, else the upload when asked for, else the title scene.
    void Start();
    void Download();
    // A pending conflict asks first; a profile not loaded in this run goes to the main menu; else
    // UploadNow.
    void Upload();
    // The upload's last step: an empty name continues at once, any other uploads.
    void UploadNow();

    // Compares the server's profile document with the local account; true (ConflictPending set and
    // ServerSummary built) when the server's play time is strictly greater.
    static bool CompareProfiles(JsonNode* document);

    void OnProfileDownloaded(vantor::ManagedString* text);
    void OnDownloadFailed(vantor::ManagedString* text);
    void OnUploadDone();
    // The error popup: retry uploads again, close continues without uploading.
    void OnUploadFailed(vantor::ManagedString* text);
    // ContinueWithFade on Navigator.
    void Continue();
};

// The choice the download's popup offers: the parsed server document and the scene's behaviour.
struct ProfileChoice : vantor::Object
{
    VANTOR_DECLARE_CLASS(ProfileChoice);

    vantor::Ref<JsonNode> Document;
    vantor::Ref<ProfileSync> Owner;

    // The server's profile replaces the stored one, then the title scene.
    void Adopt();
    // The title scene with the local profile (the conflict stays pending).
    void Keep();
};
} // namespace game
