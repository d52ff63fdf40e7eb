// The callbacks of KavraEngine.SocialPlatforms.GameCenter: GameCenterPlatform's calls into the social
// service and GcLeaderboard's board loads. None of them waits for the service and none raises: results
// reach scripts later through the platform's entry points.

#include <string>

#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Bindings/BindingRegistration.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
// Any entry of this table may be null when the host does not supply it, so each caller tests the
// entry it is about to use.
const GameCenterHostFunctions& Host()
{
    return GetGameCenterHostFunctions();
}

// Pointer and length go together, so the new string's extent does not depend on finding a
// terminator.
ScriptingStringPtr StringFromText(const std::string& text)
{
    return ScriptingStringNewWithLength(text.data(), text.size());
}

// Without the service the platform still hears its answer, at once.
void AnswerUnavailable(const char* method)
{
    // With no platform class there is no managed method to call, and the request ends silently.
    ScriptingClassPtr platform = GetCommonScriptingClasses().gameCenterPlatform;
    if (platform == nullptr)
        return;
    // The named method gets a single integer 0 and runs inside the script's own request, before
    // that request returns. Only authentication and leaderboard loads answer this way; the other
    // requests do nothing when their entry is null.
    ScriptingInvocation invocation(platform, method);
    invocation.arguments.AddInt(0);
    invocation.Invoke();
}

// The managed leaderboard's first field: the address of its native record, 0 for none.
void*& LeaderboardHandle(ScriptingObjectPtr self)
{
    // Returns a reference to the field itself, so callers can both read and replace the handle.
    // The receiver must not be null: the offset is applied without a test, which is why the
    // callers check first.
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(self) + sizeof(vantor::ManagedObjectHeader));
}

// A load replaces the wrapper's record: the previous one (and its board) is released first.
void ReleaseRecord(ScriptingObjectPtr self)
{
    void*& handle = LeaderboardHandle(self);
    if (handle != nullptr && Host().leaderboardRelease != nullptr)
        Host().leaderboardRelease(handle);
    // Clearing the field makes a repeated release harmless, since the next call finds no handle.
    handle = nullptr;
}

void LoadBoard(ScriptingObjectPtr self, ScriptingStringPtr category, ScriptingArrayPtr playerIDs, int32_t from,
               int32_t count, int32_t playerScope, int32_t timeScope)
{
    if (self == nullptr)
        return;
    // The old record goes before the host is even checked, so a load that cannot start still
    // leaves the wrapper without its previous board.
    ReleaseRecord(self);
    const GameCenterHostFunctions& host = Host();
    // Both entries are tested before creating anything, so no record is made that could not then
    // be loaded.
    if (host.leaderboardCreate == nullptr || host.leaderboardLoad == nullptr)
    {
        AnswerUnavailable("LeaderboardCallbackWrapper");
        return;
    }
    void* record = host.leaderboardCreate(self, playerIDs);
    // The handle is stored before the load starts, so GcLeaderboard_Loading and
    // GcLeaderboard_Dispose can find the record from then on. If creation failed, the field holds
    // null and Loading reports 0.
    LeaderboardHandle(self) = record;
    if (record == nullptr)
        return;
    // The converted text belongs to this local, so the pointer passed to the host is good only
    // until this function returns.
    ScriptStringArg board(category);
    host.leaderboardLoad(record, board.CStr(), from, count, playerScope, timeScope);
}
} // namespace

void GameCenterPlatform_Internal_Authenticate()
{
    if (Host().authenticate != nullptr)
        Host().authenticate();
    else
        AnswerUnavailable("AuthenticateCallbackWrapper");
}

ScriptingBool GameCenterPlatform_Internal_Authenticated()
{
    // The test for null comes first and && binds tighter than ?:, so a missing entry gives 0
    // without being called.
    return Host().authenticated != nullptr && Host().authenticated() ? 1 : 0;
}

ScriptingStringPtr GameCenterPlatform_Internal_UserName()
{
    // A missing entry gives an empty string rather than a null one; the user ID below does the
    // same.
    return StringFromText(Host().userName != nullptr ? Host().userName() : std::string());
}

ScriptingStringPtr GameCenterPlatform_Internal_UserID()
{
    return StringFromText(Host().userID != nullptr ? Host().userID() : std::string());
}

ScriptingBool GameCenterPlatform_Internal_Underage()
{
    return Host().underage != nullptr && Host().underage() ? 1 : 0;
}

ScriptingObjectPtr GameCenterPlatform_Internal_UserImage()
{
    // The host returns a managed object already, so it is passed on without wrapping; null means
    // no image.
    return Host().userImage != nullptr ? Host().userImage() : nullptr;
}

void GameCenterPlatform_Internal_LoadFriends()
{
    if (Host().loadFriends != nullptr)
        Host().loadFriends();
}

void GameCenterPlatform_Internal_LoadAchievementDescriptions()
{
    if (Host().loadAchievementDescriptions != nullptr)
        Host().loadAchievementDescriptions();
}

void GameCenterPlatform_Internal_LoadAchievements()
{
    if (Host().loadAchievements != nullptr)
        Host().loadAchievements();
}

void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr identifier, double progress)
{
    // The identifier is converted before the entry is tested, and the progress value reaches the
    // host unscaled.
    ScriptStringArg text(identifier);
    if (Host().reportProgress != nullptr)
        Host().reportProgress(text.CStr(), progress);
}

void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr category)
{
    ScriptStringArg text(category);
    if (Host().reportScore != nullptr)
        Host().reportScore(score, text.CStr());
}

void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr category)
{
    ScriptStringArg text(category);
    if (Host().loadScores != nullptr)
        Host().loadScores(text.CStr());
}

void GameCenterPlatform_Internal_ShowAchievementsUI()
{
    if (Host().showAchievementsUI != nullptr)
        Host().showAchievementsUI();
}

void GameCenterPlatform_Internal_ShowLeaderboardUI()
{
    // This shares its host entry with ShowSpecificLeaderboardUI: null takes the place of the
    // leaderboard ID, and 2 is passed as the time scope.
    if (Host().showLeaderboardUI != nullptr)
        Host().showLeaderboardUI(nullptr, 2);
}

void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs)
{
    // The managed array goes to the host as it is, with no conversion of its elements.
    if (Host().loadUsers != nullptr)
        Host().loadUsers(userIDs);
}

void GameCenterPlatform_Internal_ResetAllAchievements()
{
    if (Host().resetAllAchievements != nullptr)
        Host().resetAllAchievements();
}

void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(ScriptingBool value)
{
    if (Host().showDefaultAchievementBanner != nullptr)
        Host().showDefaultAchievementBanner(value != 0);
}

void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboardID, int32_t timeScope)
{
    ScriptStringArg text(leaderboardID);
    if (Host().showLeaderboardUI != nullptr)
        Host().showLeaderboardUI(text.CStr(), timeScope);
}

void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr category, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope)
{
    // The null player list makes this a plain board, with the range and both scopes chosen by the
    // script.
    LoadBoard(self, category, nullptr, from, count, playerScope, timeScope);
}

// The board for the players (null: a plain board) loads the first ten entries over all players.
void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr category,
                                                int32_t timeScope, ScriptingArrayPtr userIDs)
{
    // From 1 with a count of 10 covers entries 1 to 10, and 0 is the player scope. The time scope
    // comes before the players in the managed call but last here.
    LoadBoard(self, category, userIDs, 1, 10, 0, timeScope);
}

ScriptingBool GcLeaderboard_Loading(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return 0;
    void* handle = LeaderboardHandle(self);
    // The handle is tested before the host entry, so a wrapper that was never loaded, or was
    // disposed, reports 0 without reaching the host.
    return handle != nullptr && Host().leaderboardIsLoading != nullptr && Host().leaderboardIsLoading(handle) ? 1
                                                                                                              : 0;
}

void GcLeaderboard_Dispose(ScriptingObjectPtr self)
{
    // Shares the release path with a new load, so the wrapper can be loaded again after being
    // disposed.
    if (self != nullptr)
        ReleaseRecord(self);
}

#define KAVRA_BINDING KAVRA_DEFINE_BINDING
#include "Runtime/Scripting/Bindings/GameCenterBindings.def"
#undef KAVRA_BINDING
