#pragma once

// KavraEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the social platform over GameCenter. Its
// operations start the service's work through internal calls and remember the caller's callback in a
// static slot (the last one stored stays; nothing clears them); the platform layer answers later by
// calling the static entry points below by name, which build the data objects from the records and call
// the remembered callback. All state is static: every instance shares it. Guarded operations answer at
// once (false or an empty array) and log when the local user is not signed in.
//
// GcLeaderboard ties one Leaderboard to one native board load; the platform keeps every one it made for
// the rest of the run.

#include <cstdint>

#include "Managed/KavraEngine/SocialPlatforms/GameCenterData.h"
#include "Managed/KavraEngine/SocialPlatforms/SocialData.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/VoidCallback.h"

namespace kavraengine::socialplatforms::gamecenter
{
using ProfileArray = vantor::ArrayOf<vantor::Ref<UserProfile>>;
using DescriptionArray = vantor::ArrayOf<vantor::Ref<AchievementDescription>>;
using StringArray = vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>;
using BoolCallback = vantor::VoidCallback<bool>;
using ProfilesCallback = vantor::VoidCallback<vantor::ArrayOf<vantor::Ref<IUserProfile>>*>;
using DescriptionsCallback = vantor::VoidCallback<vantor::ArrayOf<vantor::Ref<IAchievementDescription>>*>;
using AchievementsCallback = vantor::VoidCallback<vantor::ArrayOf<vantor::Ref<IAchievement>>*>;
using ScoresCallback = vantor::VoidCallback<vantor::ArrayOf<vantor::Ref<IScore>>*>;

struct GcLeaderboard : vantor::Object
{
    VANTOR_DECLARE_CLASS(GcLeaderboard);
    void* m_InternalLeaderboard; // the native record; 0 when there is none
    vantor::Ref<Leaderboard> m_GenericLeaderboard;

    static GcLeaderboard* New(Leaderboard* board);
    void Construct(Leaderboard* board);

    // Reference equality with the stored board.
    bool Contains(Leaderboard* board);
    // The four results of a board load; each does nothing without a stored board.
    void SetScores(vantor::ArrayOf<GcScoreData>* scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(vantor::ManagedString* title);

    void Internal_LoadScores(vantor::ManagedString* category, int32_t from, int32_t count, int32_t userScope,
                             int32_t timeScope);
    void Internal_LoadScoresWithUsers(vantor::ManagedString* category, int32_t timeScope, StringArray* userIDs);
    bool Loading();
    void Dispose();
    // Dispose, then the base finaliser (also when Dispose raised; the exception then goes on).
    void Finalize();
};

struct GameCenterPlatform : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameCenterPlatform);

    static vantor::Ref<BoolCallback> s_AuthenticateCallback;
    static vantor::Ref<BoolCallback> s_FriendsCallback;
    static vantor::Ref<DescriptionsCallback> s_AchievementDescriptionLoaderCallback;
    static vantor::Ref<AchievementsCallback> s_AchievementLoaderCallback;
    static vantor::Ref<BoolCallback> s_ProgressCallback;
    static vantor::Ref<BoolCallback> s_ScoreCallback;
    static vantor::Ref<ScoresCallback> s_ScoreLoaderCallback;
    static vantor::Ref<BoolCallback> s_LeaderboardCallback;
    static vantor::Ref<ProfilesCallback> s_UsersCallback;
    static vantor::Ref<DescriptionArray> s_AchievementDescriptions;
    static vantor::Ref<ProfileArray> s_Friends;
    static vantor::Ref<ProfileArray> s_Users;
    static vantor::Ref<BoolCallback> s_ResetAchievements;
    static vantor::Ref<LocalUser> m_LocalUser;
    static vantor::Ref<vantor::List<vantor::Ref<GcLeaderboard>>> m_GcBoards;

    static GameCenterPlatform* New();

    // The public operations (the user arguments of the first two are not used).
    void Authenticate(vantor::Object* user, BoolCallback* callback);
    void LoadFriends(vantor::Object* user, BoolCallback* callback);
    // Created on first read; filled from the service while it still has the default identifier and the
    // service reports a signed-in player.
    LocalUser* get_localUser();
    void LoadUsers(StringArray* userIDs, ProfilesCallback* callback);
    void LoadAchievementDescriptions(DescriptionsCallback* callback);
    void ReportProgress(vantor::ManagedString* id, double progress, BoolCallback* callback);
    void LoadAchievements(AchievementsCallback* callback);
    void ReportScore(int64_t score, vantor::ManagedString* board, BoolCallback* callback);
    void LoadScores(vantor::ManagedString* category, ScoresCallback* callback);
    // A board that is not a Leaderboard raises System.InvalidCastException; a null board or user filter
    // System.NullReferenceException after its wrapper was appended.
    void LoadScores(vantor::Object* board, BoolCallback* callback);
    // The first wrapper made for the board answers.
    bool GetLoading(vantor::Object* board);
    void ShowAchievementsUI();
    void ShowLeaderboardUI();
    Leaderboard* CreateLeaderboard();
    Achievement* CreateAchievement();
    static void ResetAllAchievements(BoolCallback* callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ShowLeaderboardUI(vantor::ManagedString* leaderboardID, TimeScope timeScope);

    static bool VerifyAuthentication();
    static void PopulateLocalUser();
    static void SafeClearArray(vantor::Ref<ProfileArray>& array, int32_t size);
    static void SafeSetUserImage(vantor::Ref<ProfileArray>& array, Texture2D* texture, int32_t index);

    // The entry points the platform layer calls by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetFriendImage(Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetUserImage(Texture2D* texture, int32_t number);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(vantor::ArrayOf<GcAchievementData>* result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(vantor::ArrayOf<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool success);

    static void Internal_Authenticate();
    static bool Internal_Authenticated();
    static vantor::ManagedString* Internal_UserName();
    static vantor::ManagedString* Internal_UserID();
    static bool Internal_Underage();
    static Texture2D* Internal_UserImage();
    static void Internal_LoadFriends();
    static void Internal_LoadAchievementDescriptions();
    static void Internal_LoadAchievements();
    static void Internal_ReportProgress(vantor::ManagedString* id, double progress);
    static void Internal_ReportScore(int64_t score, vantor::ManagedString* category);
    static void Internal_LoadScores(vantor::ManagedString* category);
    static void Internal_ShowAchievementsUI();
    static void Internal_ShowLeaderboardUI();
    static void Internal_LoadUsers(StringArray* userIDs);
    static void Internal_ResetAllAchievements();
    static void Internal_ShowDefaultAchievementBanner(bool value);
    static void Internal_ShowSpecificLeaderboardUI(vantor::ManagedString* leaderboardID, int32_t timeScope);
};
} // namespace kavraengine::socialplatforms::gamecenter
