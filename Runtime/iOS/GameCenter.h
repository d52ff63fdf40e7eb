#pragma once

// The platform's social service for scripts: the service's classes are found by name once its framework
// has loaded, the GameCenter record says whether it can be used, the local player signs in and is
// described, friends and other players are loaded, achievements, scores and leaderboards go back and
// forth (GameCenterAchievements.h), and every result reaches the managed GameCenterPlatform by calling
// one of its static methods by name: at once ("direct") or through the social callback queue, which the
// player loop drains one entry per frame.
//
// The service's completions run on its own thread; every one of them hops to the main run loop, where
// its direct calls run together and in order (engine objects and scripts are main-thread only). The
// queue may be filled from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace gamekit
{
struct Photo;
struct Error;
} // namespace gamekit

// The managed records, filled in place: the field order of the value types of
// "KavraEngine.SocialPlatforms.GameCenter" (texts are new managed strings, null where the service gives
// none).
struct GcUserProfileDataRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image; // Texture2D
};

struct GcAchievementDescriptionDataRecord
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image; // always null here
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementDataRecord
{
    ScriptingStringPtr identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate; // whole seconds since 1970
};

struct GcScoreDataRecord
{
    ScriptingStringPtr category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date; // whole seconds since 1970
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

// The argument of a queued callback that takes none.
constexpr int32_t kSocialCallbackNoArgument = -1000;

struct GameCenter
{
    bool available = false;
    // The local player's photo once loaded, or the default image (a managed Texture2D wrapper).
    uint64_t userImageHandle = 0;

    static bool CheckAvailable();

    void Authenticate();
    bool IsAuthenticated() const;
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    ScriptingObjectPtr GetUserImage();
    void LoadFriends();
    // The managed array of player-ID strings.
    void LoadUsers(ScriptingArrayPtr playerIDs);

    void LoadAchievementDescriptions();
    void LoadAchievements();
    void ReportProgress(const char* identifier, double percent);
    void ResetAllAchievements();
    void ShowDefaultAchievementBanner(bool show);
    void ShowAchievementsUI();
    void ReportScore(int64_t score, const char* leaderboardID);
    void LoadScores(const char* leaderboardID);
    // leaderboardID null: the service's default board (and its time scope).
    void ShowLeaderboardUI(const char* leaderboardID, int64_t timeScope);
};

// Made on first use (the root domain fetched then, once); never destroyed.
GameCenter& GetGameCenter();

// Looks the eight classes up once per process, after loading the framework by path.
void LoadGameKitClasses();
// The slot of a class the layer uses (empty when its class is missing): "GKLocalPlayer" ...
bool HasGameKitClass(const char* name);

// Static methods of GameCenterPlatform by name, attached to the script runtime when the calling thread
// is not the main thread; exceptions are logged. A missing class or method is reported once per name.
void CallSocialScript(const char* method);
void CallSocialScript(const char* method, int32_t value);
void CallSocialScript(const char* method, ScriptingObjectPtr argument);
// record: a record's address (passed by reference) or null with object set (a texture).
void CallSocialScript(const char* method, void* record, ScriptingObjectPtr object, int32_t value);
// An instance method of a managed object (the managed leaderboard's "SetScores" ...).
void CallSocialObjectMethod(ScriptingObjectPtr target, const char* method, void* record, ScriptingObjectPtr argument);

// method: a text that lives for the whole run. From any thread.
void QueueSocialCallback(const char* method, int32_t value);
void QueueSocialCallbackNoArgs(const char* method);
// The player loop's step: at most one entry, oldest first; the method runs outside the queue's lock.
// False when the queue was empty.
bool DeliverOneSocialCallback();
size_t PendingSocialCallbackCount();

// Images: a new 76 x 76 texture without pixels; a texture of the photo's size with its PNG loaded; the
// photo's texture, or the default image without a photo.
ScriptingObjectPtr CreateDefaultUserImage();
ScriptingObjectPtr TextureFromUIImage(const gamekit::Photo& photo);
ScriptingObjectPtr PhotoToTexture(const std::shared_ptr<const gamekit::Photo>& photo,
                                  const std::shared_ptr<const gamekit::Error>& error);

// The managed string array's texts in order; a null element is the empty text, a null array none.
std::vector<std::string> StringArrayToNSArray(ScriptingArrayPtr strings);
// A managed string of the UTF-8 text, or null for none.
ScriptingStringPtr SocialString(const std::string* text);

// Runs a block on the main run loop (the next turn); at once on the calling thread when no run loop runs
// (a program without the host application).
void RunOnMainRunLoop(std::function<void()> block);

// A new run in the same process: the record, the queue, the caches and the class slots are forgotten.
void ResetGameCenterForNewRun();
