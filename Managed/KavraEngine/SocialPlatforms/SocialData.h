#pragma once

// KavraEngine.SocialPlatforms: the data that the social platform hands to scripts (user profiles, the
// local user, achievements and their descriptions, scores, leaderboards and a leaderboard's range) and the
// interfaces scripts read them through. Plain managed objects: they own no engine object and make no
// internal call. Every profile built here is in state Offline (3).

#include <cstdint>

#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine::socialplatforms
{
enum class UserState : int32_t
{
    Online = 0,
    OnlineAndAway = 1,
    OnlineAndBusy = 2,
    Offline = 3,
    Playing = 4,
};

// Passed unchanged to the service's player scope.
enum class UserScope : int32_t
{
    Global = 0,
    FriendsOnly = 1,
};

// Passed unchanged to the service's time scope.
enum class TimeScope : int32_t
{
    Today = 0,
    Week = 1,
    AllTime = 2,
};

// The fixed texts of this API.
inline constexpr const char* kDefaultUserName = "Uninitialized";
// The identifier of a profile or score whose player is not known yet; the platform compares the local
// user's identifier against it.
inline constexpr const char* kDefaultUserID = "0";
inline constexpr const char* kDefaultAchievementID = "unknown";
inline constexpr const char* kDefaultLeaderboardID = "unknown";

// A leaderboard range: the first rank (1-based) and the number of entries.
struct Range
{
    VANTOR_DECLARE_CLASS(Range);
    int32_t from;
    int32_t count;

    static Range Make(int32_t from, int32_t count) { return Range{from, count}; }
};
static_assert(sizeof(Range) == 8);

// The interfaces. Their members are the readers of the class of the same name.
struct IUserProfile : vantor::Object
{
    VANTOR_DECLARE_CLASS(IUserProfile);
};
struct ILocalUser : vantor::Object
{
    VANTOR_DECLARE_CLASS(ILocalUser);
    // Through the interface: the implementation the object's class gives.
    static bool get_authenticated(vantor::Object* user);
};
struct IAchievement : vantor::Object
{
    VANTOR_DECLARE_CLASS(IAchievement);
};
struct IAchievementDescription : vantor::Object
{
    VANTOR_DECLARE_CLASS(IAchievementDescription);
};
struct IScore : vantor::Object
{
    VANTOR_DECLARE_CLASS(IScore);
};
struct ILeaderboard : vantor::Object
{
    VANTOR_DECLARE_CLASS(ILeaderboard);
    // Through the interface; a null board raises System.NullReferenceException.
    static vantor::ManagedString* get_id(vantor::Object* board);
    static UserScope get_userScope(vantor::Object* board);
    static Range get_range(vantor::Object* board);
    static TimeScope get_timeScope(vantor::Object* board);
};
struct ISocialPlatform : vantor::Object
{
    VANTOR_DECLARE_CLASS(ISocialPlatform);
};

struct UserProfile : vantor::Object
{
    VANTOR_DECLARE_CLASS(UserProfile);
    vantor::Ref<vantor::ManagedString> m_UserName;
    vantor::Ref<vantor::ManagedString> m_ID;
    bool m_IsFriend;
    UserState m_State;
    vantor::Ref<Texture2D> m_Image;

    // The default profile: the placeholder name, the default user identifier, not a friend, Offline and
    // a new 32 x 32 texture.
    static UserProfile* New();
    static UserProfile* New(vantor::ManagedString* name, vantor::ManagedString* id, bool friendFlag,
                            UserState state, Texture2D* image);
    void ConstructDefault();
    void Construct(vantor::ManagedString* name, vantor::ManagedString* id, bool friendFlag, UserState state,
                   Texture2D* image);

    // "id - userName - isFriend - state".
    vantor::ManagedString* ToString();
    vantor::ManagedString* get_userName() { return m_UserName.Get(); }
    vantor::ManagedString* get_id() { return m_ID.Get(); }
    bool get_isFriend() { return m_IsFriend; }
    UserState get_state() { return m_State; }
    Texture2D* get_image() { return m_Image.Get(); }
    void SetUserName(vantor::ManagedString* name) { m_UserName = name; }
    void SetUserID(vantor::ManagedString* id) { m_ID = id; }
    void SetImage(Texture2D* image) { m_Image = image; }
};

struct LocalUser : UserProfile
{
    VANTOR_DECLARE_CLASS(LocalUser);
    vantor::Ref<vantor::ArrayOf<vantor::Ref<UserProfile>>> m_Friends;
    bool m_Authenticated;
    bool m_Underage;

    // The default profile, no friends, neither authenticated nor underage.
    static LocalUser* New();
    void ConstructLocal();

    void SetFriends(vantor::ArrayOf<vantor::Ref<UserProfile>>* friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }
    bool get_authenticated() { return m_Authenticated; }
    bool get_underage() { return m_Underage; }
    vantor::ArrayOf<vantor::Ref<UserProfile>>* get_friends() { return m_Friends.Get(); }
};

struct Achievement : vantor::Object
{
    VANTOR_DECLARE_CLASS(Achievement);
    bool m_Completed;
    bool m_Hidden;
    vantor::DateTime m_LastReportedDate;
    vantor::Ref<vantor::ManagedString> m_ID;
    double m_PercentCompleted;

    // The identifier and percentage go through their virtual writers.
    static Achievement* New(vantor::ManagedString* id, double percent, bool completed, bool hidden,
                            vantor::DateTime lastReportedDate);
    // Neither completed nor hidden, reported at the minimum date.
    static Achievement* New(vantor::ManagedString* id, double percent);
    // The default identifier and 0.
    static Achievement* New();
    void Construct(vantor::ManagedString* id, double percent, bool completed, bool hidden,
                   vantor::DateTime lastReportedDate);
    void Construct(vantor::ManagedString* id, double percent);
    void Construct();

    // "id - percentCompleted - completed - hidden - lastReportedDate".
    vantor::ManagedString* ToString();
    // Through the virtual slots.
    vantor::ManagedString* get_id();
    void set_id(vantor::ManagedString* value);
    double get_percentCompleted();
    void set_percentCompleted(double value);
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    vantor::DateTime get_lastReportedDate() { return m_LastReportedDate; }
};

struct AchievementDescription : vantor::Object
{
    VANTOR_DECLARE_CLASS(AchievementDescription);
    vantor::Ref<vantor::ManagedString> m_Title;
    vantor::Ref<Texture2D> m_Image;
    vantor::Ref<vantor::ManagedString> m_AchievedDescription;
    vantor::Ref<vantor::ManagedString> m_UnachievedDescription;
    bool m_Hidden;
    int32_t m_Points;
    vantor::Ref<vantor::ManagedString> m_ID;

    static AchievementDescription* New(vantor::ManagedString* id, vantor::ManagedString* title, Texture2D* image,
                                       vantor::ManagedString* achievedDescription,
                                       vantor::ManagedString* unachievedDescription, bool hidden, int32_t points);
    void Construct(vantor::ManagedString* id, vantor::ManagedString* title, Texture2D* image,
                   vantor::ManagedString* achievedDescription, vantor::ManagedString* unachievedDescription,
                   bool hidden, int32_t points);

    // "id - title - achievedDescription - unachievedDescription - points - hidden".
    vantor::ManagedString* ToString();
    vantor::ManagedString* get_id();
    void set_id(vantor::ManagedString* value);
    vantor::ManagedString* get_title() { return m_Title.Get(); }
    Texture2D* get_image() { return m_Image.Get(); }
    vantor::ManagedString* get_achievedDescription() { return m_AchievedDescription.Get(); }
    vantor::ManagedString* get_unachievedDescription() { return m_UnachievedDescription.Get(); }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    void SetImage(Texture2D* image) { m_Image = image; }
};

struct Score : vantor::Object
{
    VANTOR_DECLARE_CLASS(Score);
    vantor::DateTime m_Date;
    vantor::Ref<vantor::ManagedString> m_FormattedValue;
    vantor::Ref<vantor::ManagedString> m_UserID;
    int32_t m_Rank;
    vantor::Ref<vantor::ManagedString> m_LeaderboardID;
    int64_t m_Value;

    static Score* New(vantor::ManagedString* leaderboardID, int64_t value, vantor::ManagedString* userID,
                      vantor::DateTime date, vantor::ManagedString* formattedValue, int32_t rank);
    // The default user identifier, now, the empty text and rank -1.
    static Score* New(vantor::ManagedString* leaderboardID, int64_t value);
    void Construct(vantor::ManagedString* leaderboardID, int64_t value, vantor::ManagedString* userID,
                   vantor::DateTime date, vantor::ManagedString* formattedValue, int32_t rank);
    void Construct(vantor::ManagedString* leaderboardID, int64_t value);

    vantor::ManagedString* ToString();
    vantor::ManagedString* get_leaderboardID();
    void set_leaderboardID(vantor::ManagedString* value);
    int64_t get_value();
    void set_value(int64_t value);
    vantor::DateTime get_date() { return m_Date; }
    vantor::ManagedString* get_formattedValue() { return m_FormattedValue.Get(); }
    vantor::ManagedString* get_userID() { return m_UserID.Get(); }
    int32_t get_rank() { return m_Rank; }
};

struct Leaderboard : vantor::Object
{
    VANTOR_DECLARE_CLASS(Leaderboard);
    bool m_Loading;
    vantor::Ref<vantor::Object> m_LocalUserScore; // IScore
    uint32_t m_MaxRange;
    vantor::Ref<vantor::ManagedArray> m_Scores; // IScore[]
    vantor::Ref<vantor::ManagedString> m_Title;
    vantor::Ref<vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>> m_UserIDs;
    vantor::Ref<vantor::ManagedString> m_ID;
    UserScope m_UserScope;
    Range m_Range;
    TimeScope m_TimeScope;

    // The default board, range (1, 10), all players, all time, a local score of 0, no scores, no filter.
    static Leaderboard* New();
    void Construct();

    vantor::ManagedString* ToString();
    // Through the virtual slots.
    vantor::ManagedString* get_id();
    UserScope get_userScope();
    Range get_range();
    TimeScope get_timeScope();
    void set_id(vantor::ManagedString* value);
    void set_userScope(UserScope value);
    void set_range(Range value);
    void set_timeScope(TimeScope value);

    void SetLocalUserScore(vantor::Object* score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t value) { m_MaxRange = value; }
    void SetScores(vantor::ManagedArray* scores) { m_Scores = scores; }
    void SetTitle(vantor::ManagedString* title) { m_Title = title; }
    vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>* GetUserFilter() { return m_UserIDs.Get(); }
    // The user filter: when not empty, only these players are loaded.
    void SetUserFilter(vantor::ArrayOf<vantor::Ref<vantor::ManagedString>>* userIDs) { m_UserIDs = userIDs; }
    bool get_loading() { return m_Loading; }
    vantor::Object* get_localUserScore() { return m_LocalUserScore.Get(); }
    uint32_t get_maxRange() { return m_MaxRange; }
    vantor::ManagedArray* get_scores() { return m_Scores.Get(); }
    vantor::ManagedString* get_title() { return m_Title.Get(); }
};
} // namespace kavraengine::socialplatforms

VANTOR_DECLARE_ENUM(kavraengine::socialplatforms::UserState);
VANTOR_DECLARE_ENUM(kavraengine::socialplatforms::UserScope);
VANTOR_DECLARE_ENUM(kavraengine::socialplatforms::TimeScope);
