/*
 * Connects the scripts' social platform interface to the native Game Center layer. A request first
 * puts the caller's callback into a static slot, then makes a native call; the answer comes back
 * through a static entry point, which turns fixed-layout records into data objects and invokes the
 * stored callback. Lists of friends, users and achievement descriptions arrive in steps: a Clear
 * call sizes a static array, Set calls fill its slots, image calls decorate the filled slots, and
 * a Trigger call delivers the array. Score loads for a board go through a GcLeaderboard wrapper
 * kept in m_GcBoards. The class constructor must have run before these statics are used, so the
 * methods that touch them begin with EnsureInitialized or are called from one that does.
 */
#include "Managed/KavraEngine/SocialPlatforms/GameCenterPlatform.h"

#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine::socialplatforms::gamecenter
{
using vantor::ArrayOf;
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Builds a managed string from the C text on each call, because Debug::Log takes a managed string.
void Log(const char* message)
{
    Debug::Log(vantor::StringNew(message));
}

// An array of concrete data objects handed to a callback typed on their interface.
template <class Interface, class Concrete> ArrayOf<Ref<Interface>>* AsInterfaceArray(ArrayOf<Ref<Concrete>>* array)
{
    // The same array object is passed on under another element type: nothing is copied and no
    // element is checked. This holds only while Concrete implements Interface and both element
    // types are plain references of one size, so it must not be used for arrays of records such as
    // GcScoreData.
    return reinterpret_cast<ArrayOf<Ref<Interface>>*>(array);
}

// Plain C++ access to the statics does not run the managed class constructor, so it is asked for
// here. Without it s_Friends, s_Users, s_AchievementDescriptions and m_GcBoards would still be
// null when first used.
void EnsureInitialized()
{
    vantor::EnsureClassInitialized(vantor::ClassOf<GameCenterPlatform>());
}
} // namespace

vantor::DateTime UnixDate(uint32_t seconds)
{
    // The product is exact in a double: the largest input, 4294967295, gives 4294967295000 ms, far
    // below 2^53. For example 86400 seconds become 86400000 ms, which is 1970-01-02 00:00:00.
    return vantor::DateTime::FromParts(1970, 1, 1, 0, 0, 0).AddMilliseconds(double(seconds) * 1000.0);
}

// --- Records ----------------------------------------------------------------------------------------------

UserProfile* GcUserProfileData::ToUserProfile() const
{
    // Only the value 1 makes a friend, so 2 or -1 does not, unlike the flags of the achievement
    // records, where every non-zero value counts. The record carries no presence, so the state
    // starts as Offline.
    return UserProfile::New(userName.Get(), userID.Get(), isFriend == 1, UserState::Offline, image.Get());
}

// The array comes by reference to its holder, so SetFriends and SetUser can pass their static
// array directly. The profile is made only after the index has passed, so a refused record
// allocates no profile.
void GcUserProfileData::AddToArray(Ref<ArrayOf<Ref<UserProfile>>>& array, int32_t number) const
{
    // The count is read before the sign of number is tested, so a null array raises even when
    // number is negative. With 3 slots the numbers 0 to 2 are stored, while 3 and -1 are logged.
    if (array->Count() > number && number >= 0)
        (*array)[number] = ToUserProfile();
    else
        Log("Failed to add user profile: the index is outside the array");
}

// Text, image and points go over as they came; only hidden is changed, from an integer to a bool.
AchievementDescription* GcAchievementDescriptionData::ToAchievementDescription() const
{
    return AchievementDescription::New(identifier.Get(), title.Get(), image.Get(), achievedDescription.Get(),
                                       unachievedDescription.Get(), hidden != 0, points);
}

// The date passes through UnixDate, so a lastReportedDate of 0 becomes 1970-01-01 00:00:00 and not
// an empty date.
Achievement* GcAchievementData::ToAchievement() const
{
    return Achievement::New(identifier.Get(), percentCompleted, completed != 0, hidden != 0,
                            UnixDate(lastReportedDate));
}

// Joins the two 32-bit halves in which the record carries a 64-bit score. ToScore uses it, so
// scores beyond 32 bits and negative ones survive the trip.
int64_t GcScoreData::Value() const
{
    // The cast to uint32_t comes before the widening so that a negative half does not spread its
    // sign into the upper bits, and the shift is done on an unsigned value.
    const uint64_t high = uint64_t(uint32_t(valueHigh)) << 32;
    // With valueHigh 1 and valueLow -1 the sum is 4294967296 + 4294967295 = 8589934591. With both
    // halves -1 all 64 bits are set and the result is -1.
    return int64_t(high + uint64_t(uint32_t(valueLow)));
}

// The number and its formatted text are carried side by side: formattedValue is taken from the
// record, not derived from Value().
Score* GcScoreData::ToScore() const
{
    return Score::New(category.Get(), Value(), playerID.Get(), UnixDate(date), formattedValue.Get(), rank);
}

// --- GcLeaderboard ------------------------------------------------------------------------------------------

GcLeaderboard* GcLeaderboard::New(Leaderboard* board)
{
    // The object is allocated first and constructed in a second step, since vantor::New takes no
    // arguments here; Construct then does what the registered .ctor does for a wrapper made by
    // scripts.
    Ref<GcLeaderboard> wrapper = vantor::New<GcLeaderboard>();
    wrapper->Construct(board);
    return wrapper.Get();
}

void GcLeaderboard::Construct(Leaderboard* board)
{
    // The wrapper refers to the caller's board and does not copy it, so scores, title and range
    // set through the wrapper show up in the object that the script holds.
    m_GenericLeaderboard = board;
}

// Compares object identity, not the board's id: two boards with the same id are different here.
// GetLoading relies on this to find the wrapper of one particular board.
bool GcLeaderboard::Contains(Leaderboard* board)
{
    return m_GenericLeaderboard.Get() == board;
}

// Turns the raw records into Score objects in the same order and replaces the board's scores with
// the new array in one step, after the whole conversion has succeeded.
void GcLeaderboard::SetScores(ArrayOf<GcScoreData>* scores)
{
    // Without a board nothing is converted, and the scores argument is not even looked at.
    if (m_GenericLeaderboard.Get() == nullptr)
        return;
    // Both arrays are held in local Refs during the loop, because every ToScore makes new objects
    // while the arrays are still in use.
    Ref<ArrayOf<GcScoreData>> records = scores;
    Ref<ArrayOf<Ref<Score>>> converted = ArrayOf<Ref<Score>>::New(records->Count());
    for (int32_t i = 0; i < records->Count(); ++i)
        (*converted)[i] = (*records)[i].ToScore();
    m_GenericLeaderboard->SetScores(converted.Get());
}

// The record comes by value and is converted only when there is a board to take it; without one
// the call does nothing.
void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetLocalUserScore(score.ToScore());
}

// Forwards to the board when there is one. This is the board's total as given by the caller,
// unsigned, and is separate from the from/count range that LoadScores requests.
void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

// Passes the string on unchanged, null included; only a missing board is tested for.
void GcLeaderboard::SetTitle(ManagedString* title)
{
    if (m_GenericLeaderboard.Get() != nullptr)
        m_GenericLeaderboard->SetTitle(title);
}

// Hands this wrapper to the native side together with the request, which ties the load to one
// wrapper and so to one board. The scopes travel as the integer values of their enums.
void GcLeaderboard::Internal_LoadScores(ManagedString* category, int32_t from, int32_t count, int32_t userScope,
                                        int32_t timeScope)
{
    icall::Get_GcLeaderboard_Internal_LoadScores()(this, category, from, count, userScope, timeScope);
}

// The form for a fixed set of players: the id array takes the place of the range and the user
// scope.
void GcLeaderboard::Internal_LoadScoresWithUsers(ManagedString* category, int32_t timeScope, StringArray* userIDs)
{
    icall::Get_GcLeaderboard_Internal_LoadScoresWithUsers()(this, category, timeScope, userIDs);
}

// Asks the native side each time; no loading flag is kept in this class. BoolResult turns the
// native result into a C++ bool.
bool GcLeaderboard::Loading()
{
    return icall::BoolResult(icall::Get_GcLeaderboard_Loading()(this));
}

// Passes the wrapper to the native release function. Scripts can call it directly, and Finalize
// calls it as well, also after an explicit Dispose.
void GcLeaderboard::Dispose()
{
    icall::Get_GcLeaderboard_Dispose()(this);
}

// Releases the native part when the wrapper is collected. It behaves like a finally block:
// Object's own finalizer runs whether or not Dispose raises, and an exception from Dispose goes on
// to the caller afterwards.
void GcLeaderboard::Finalize()
{
    // Looked up once, on the first finalization, and kept for later ones. The method is taken from
    // vantor::Object, so the call below reaches the base version and not this override again.
    static const Method* s_BaseFinalize = vantor::FindMethod(vantor::ClassOf<vantor::Object>(), "Finalize", 0);
    try
    {
        Dispose();
    }
    catch (...)
    {
        // The base finalizer must run before the rethrow, because control does not reach the call
        // at the end of the method on this path.
        vantor::CallMethod<void>(s_BaseFinalize, this);
        throw;
    }
    vantor::CallMethod<void>(s_BaseFinalize, this);
}

// --- GameCenterPlatform: statics ----------------------------------------------------------------------------

Ref<BoolCallback> GameCenterPlatform::s_AuthenticateCallback;
// One slot exists per kind of request, not per call. A second LoadFriends before the first is
// answered replaces the callback, and both answers then go to the newer one. The entry points
// leave the slot filled after invoking it.
Ref<BoolCallback> GameCenterPlatform::s_FriendsCallback;
Ref<DescriptionsCallback> GameCenterPlatform::s_AchievementDescriptionLoaderCallback;
Ref<AchievementsCallback> GameCenterPlatform::s_AchievementLoaderCallback;
Ref<BoolCallback> GameCenterPlatform::s_ProgressCallback;
Ref<BoolCallback> GameCenterPlatform::s_ScoreCallback;
// Serves the category form of LoadScores, whose callback receives the scores themselves; the board
// form uses s_LeaderboardCallback, which hears only success or failure.
Ref<ScoresCallback> GameCenterPlatform::s_ScoreLoaderCallback;
Ref<BoolCallback> GameCenterPlatform::s_LeaderboardCallback;
Ref<ProfilesCallback> GameCenterPlatform::s_UsersCallback;
// This array and the two after it collect results that arrive one record at a time. The class
// constructor sets them to empty arrays, and the Clear entry points size them for a load.
Ref<DescriptionArray> GameCenterPlatform::s_AchievementDescriptions;
Ref<ProfileArray> GameCenterPlatform::s_Friends;
Ref<ProfileArray> GameCenterPlatform::s_Users;
Ref<BoolCallback> GameCenterPlatform::s_ResetAchievements;
// Made on the first get_localUser and then reused, so scripts keep seeing the same object while
// its contents are refreshed.
Ref<LocalUser> GameCenterPlatform::m_LocalUser;
// Holds a wrapper for each board load that passed the sign-in check. The reference keeps the
// wrapper reachable, so it is not finalized, and its native part not released that way, while it
// is listed.
Ref<vantor::List<Ref<GcLeaderboard>>> GameCenterPlatform::m_GcBoards;

// Instances carry no state of their own, so any number of them share the same user, callbacks and
// boards.
GameCenterPlatform* GameCenterPlatform::New()
{
    return vantor::New<GameCenterPlatform>();
}

// --- GameCenterPlatform: public operations ------------------------------------------------------------------

void GameCenterPlatform::Authenticate(vantor::Object*, BoolCallback* callback)
{
    // Initialization comes before the slot is written, so that the class constructor has finished
    // before this request leaves any state behind.
    EnsureInitialized();
    // Stored before the native call, so that an answer given during that call already finds the
    // callback. The other requests keep the same order.
    s_AuthenticateCallback = callback;
    Internal_Authenticate();
}

// Goes to the native side without VerifyAuthentication. A refusal for lack of sign-in comes back
// through the FriendsCallbackWrapper entry, which ends in the same trigger as a finished load.
void GameCenterPlatform::LoadFriends(vantor::Object*, BoolCallback* callback)
{
    EnsureInitialized();
    s_FriendsCallback = callback;
    Internal_LoadFriends();
}

// Returns the one shared user and fills it in lazily. Before sign-in the object exists but is not
// populated here, so callers get a user and not null.
LocalUser* GameCenterPlatform::get_localUser()
{
    EnsureInitialized();
    if (m_LocalUser.Get() == nullptr)
        m_LocalUser = LocalUser::New();
    // The id serves as the mark of an unfilled user: once PopulateLocalUser has stored a different
    // id, later calls skip the native queries for name, id, age and image.
    // AuthenticateCallbackWrapper does not look at the mark and refreshes the user regardless.
    if (Internal_Authenticated() && vantor::StringEqualsUtf8(m_LocalUser->get_id(), kDefaultUserID))
        PopulateLocalUser();
    return m_LocalUser.Get();
}

// The profiles come back through ClearUsers, SetUser, SetUserImage and finally
// TriggerUsersCallbackWrapper, which reads the callback stored here.
void GameCenterPlatform::LoadUsers(StringArray* userIDs, ProfilesCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        // A refused request is answered at once, inside this call, with an empty array. The stored
        // slot stays untouched, so an earlier request that is still waiting keeps its callback.
        ProfilesCallback::InvokeOn(callback, ArrayOf<Ref<IUserProfile>>::New(0));
        return;
    }
    s_UsersCallback = callback;
    Internal_LoadUsers(userIDs);
}

// When signed out, the callback gets an empty array before this method returns. Otherwise the
// answer is gathered in s_AchievementDescriptions and delivered by
// TriggerAchievementDescriptionCallback.
void GameCenterPlatform::LoadAchievementDescriptions(DescriptionsCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        DescriptionsCallback::InvokeOn(callback, ArrayOf<Ref<IAchievementDescription>>::New(0));
        return;
    }
    s_AchievementDescriptionLoaderCallback = callback;
    Internal_LoadAchievementDescriptions();
}

// The progress value is passed on as given, with no clamping here. The outcome is a single bool:
// false at once when signed out, otherwise whatever ProgressCallbackWrapper receives.
void GameCenterPlatform::ReportProgress(ManagedString* id, double progress, BoolCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        BoolCallback::InvokeOn(callback, false);
        return;
    }
    s_ProgressCallback = callback;
    Internal_ReportProgress(id, progress);
}

// Unlike the descriptions, achievements come back as one array of records in
// AchievementCallbackWrapper, so no static array collects them.
void GameCenterPlatform::LoadAchievements(AchievementsCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        AchievementsCallback::InvokeOn(callback, ArrayOf<Ref<IAchievement>>::New(0));
        return;
    }
    s_AchievementLoaderCallback = callback;
    Internal_LoadAchievements();
}

// The score goes over as a full 64-bit value, not in two halves as in GcScoreData. Note the
// argument order: the score comes before the board's id.
void GameCenterPlatform::ReportScore(int64_t score, ManagedString* board, BoolCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        BoolCallback::InvokeOn(callback, false);
        return;
    }
    s_ScoreCallback = callback;
    Internal_ReportScore(score, board);
}

// Loads by category alone, without a GcLeaderboard wrapper, so GetLoading does not report on this
// kind of load.
void GameCenterPlatform::LoadScores(ManagedString* category, ScoresCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        ScoresCallback::InvokeOn(callback, ArrayOf<Ref<IScore>>::New(0));
        return;
    }
    s_ScoreLoaderCallback = callback;
    Internal_LoadScores(category);
}

// Loads scores into a board object that the script made. The callback hears only success or
// failure; a wrapper made here ties the native load to the board, whose scores are replaced
// through GcLeaderboard::SetScores.
void GameCenterPlatform::LoadScores(vantor::Object* board, BoolCallback* callback)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
    {
        BoolCallback::InvokeOn(callback, false);
        return;
    }
    s_LeaderboardCallback = callback;
    // The wrapper needs the concrete Leaderboard, while id, scopes and range are read below
    // through the ILeaderboard interface of the same object.
    Ref<Leaderboard> generic = vantor::Cast<Leaderboard>(board);
    Ref<GcLeaderboard> wrapper = GcLeaderboard::New(generic.Get());
    // Listed before the load starts, so that GetLoading can already find the board while the
    // native call is running. Every call adds a new wrapper, also for a board that was loaded
    // before.
    m_GcBoards->Add(wrapper);
    // A filter with at least one player id selects the load for those players, and the board's
    // range is then not sent. With two ids the native side gets just these two; with an empty
    // filter it gets the range and both scopes.
    Ref<StringArray> filter = generic->GetUserFilter();
    if (filter->Count() > 0)
    {
        // The board's scope is read as in the range form, though the players decide.
        Ref<ManagedString> id = ILeaderboard::get_id(board);
        ILeaderboard::get_userScope(board);
        const TimeScope timeScope = ILeaderboard::get_timeScope(board);
        wrapper->Internal_LoadScoresWithUsers(id.Get(), int32_t(timeScope), filter.Get());
    }
    else
    {
        Ref<ManagedString> id = ILeaderboard::get_id(board);
        // The range is split into its start and its count, not start and end: from 1 with count 10
        // is sent as 1 and 10.
        const Range range = ILeaderboard::get_range(board);
        const UserScope userScope = ILeaderboard::get_userScope(board);
        const TimeScope timeScope = ILeaderboard::get_timeScope(board);
        wrapper->Internal_LoadScores(id.Get(), range.from, range.count, int32_t(userScope), int32_t(timeScope));
    }
}

// Answers for boards loaded through the board form of LoadScores. A board that was never loaded,
// or a signed-out user, gives false.
bool GameCenterPlatform::GetLoading(vantor::Object* board)
{
    EnsureInitialized();
    if (!VerifyAuthentication())
        return false;
    // The list is held in a local Ref, so the whole search runs over one list object.
    Ref<vantor::List<Ref<GcLeaderboard>>> boards = m_GcBoards;
    for (int32_t i = 0; i < boards->Count(); ++i)
    {
        // The list is searched in the order in which wrappers were added, and the first one made
        // for this very board object gives the answer.
        Ref<GcLeaderboard> wrapper = boards->At(i);
        if (wrapper->Contains(vantor::Cast<Leaderboard>(board)))
            return wrapper->Loading();
    }
    return false;
}

// Touches no static of the class, so it needs no EnsureInitialized. The same holds for the other
// two methods that show native screens and for the banner switch.
void GameCenterPlatform::ShowAchievementsUI()
{
    Internal_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    Internal_ShowLeaderboardUI();
}

// The new board is not registered anywhere; the platform first learns of it when it is passed to
// LoadScores.
Leaderboard* GameCenterPlatform::CreateLeaderboard()
{
    return Leaderboard::New();
}

Achievement* GameCenterPlatform::CreateAchievement()
{
    return Achievement::New();
}

// Static, and without a sign-in check of its own: the result comes from the native side through
// TriggerResetAchievementCallback.
void GameCenterPlatform::ResetAllAchievements(BoolCallback* callback)
{
    EnsureInitialized();
    s_ResetAchievements = callback;
    Internal_ResetAllAchievements();
}

// Only forwards the setting; no copy of it is kept on this side.
void GameCenterPlatform::ShowDefaultAchievementCompletionBanner(bool value)
{
    Internal_ShowDefaultAchievementBanner(value);
}

// The static form for one given board and time scope; the instance form without arguments opens
// the general screen.
void GameCenterPlatform::ShowLeaderboardUI(ManagedString* leaderboardID, TimeScope timeScope)
{
    Internal_ShowSpecificLeaderboardUI(leaderboardID, int32_t(timeScope));
}

// --- GameCenterPlatform: helpers ------------------------------------------------------------------------------

bool GameCenterPlatform::VerifyAuthentication()
{
    // A fresh instance is enough because the state is static. Calling get_localUser also has an
    // effect: it fills the user in when the device has signed in meanwhile.
    Ref<GameCenterPlatform> platform = New();
    // The flag read here is the one stored in the user by PopulateLocalUser, not a new query to
    // the device.
    if (ILocalUser::get_authenticated(platform->get_localUser()))
        return true;
    Log("Not authenticated to the social platform: sign in first");
    return false;
}

// Copies the device's current account into the shared user object, field by field. m_LocalUser
// must exist already; get_localUser is what makes it.
void GameCenterPlatform::PopulateLocalUser()
{
    Ref<LocalUser> user = m_LocalUser;
    user->SetAuthenticated(Internal_Authenticated());
    user->SetUserName(Internal_UserName());
    user->SetUserID(Internal_UserID());
    user->SetUnderage(Internal_Underage());
    user->SetImage(Internal_UserImage());
}

// Prepares an array of exactly the requested size. An array that already has that size is kept
// together with its entries, which the Set calls then overwrite; 3 slots asked for 5 are replaced
// by 5 new, empty ones.
void GameCenterPlatform::SafeClearArray(Ref<ProfileArray>& array, int32_t size)
{
    if (array.Get() == nullptr || array->Count() != size)
        array = ProfileArray::New(size);
}

// Adds an image to a profile that is already in the array, so the Set call for an index has to
// come before its image call. An index outside the array is logged and changes nothing.
void GameCenterPlatform::SafeSetUserImage(Ref<ProfileArray>& array, Texture2D* texture, int32_t index)
{
    if (array->Count() <= index || index < 0)
    {
        Log("Failed to set a user image: the index is outside the array");
        Log("The image is dropped");
        return;
    }
    (*array)[index]->SetImage(texture);
}

// --- GameCenterPlatform: entry points --------------------------------------------------------------------------

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result)
{
    EnsureInitialized();
    // Without a stored callback the answer is dropped whole, and the user is not refreshed here
    // either.
    if (s_AuthenticateCallback.Get() == nullptr)
        return;
    // The user is filled before the callback runs, so that a script reading localUser inside its
    // callback sees the account that has just signed in. Only the result 1 counts as success.
    PopulateLocalUser();
    BoolCallback::InvokeOn(s_AuthenticateCallback.Get(), result == 1);
}

// First step of a friends load; the SetFriends calls that follow need their slots to exist.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    EnsureInitialized();
    SafeClearArray(s_Friends, size);
}

// Stores one friend in its slot. A number outside the size given to ClearFriends is logged by
// AddToArray and skipped, and the rest of the load goes on.
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    EnsureInitialized();
    data.AddToArray(s_Friends, number);
}

// Comes after SetFriends for the same number, because the image is set on the profile stored
// there.
void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    EnsureInitialized();
    SafeSetUserImage(s_Friends, texture, number);
}

// Last step of a friends load. The collected array is given to the local user whatever the result,
// and before the callback runs, so the callback can already read the friends from localUser.
void GameCenterPlatform::TriggerFriendsCallbackWrapper(int32_t result)
{
    EnsureInitialized();
    if (s_Friends.Get() != nullptr)
        m_LocalUser->SetFriends(s_Friends.Get());
    if (s_FriendsCallback.Get() != nullptr)
        BoolCallback::InvokeOn(s_FriendsCallback.Get(), result == 1);
}

// The same sequence as for friends, on s_Users: size, fill, add images, trigger.
void GameCenterPlatform::ClearUsers(int32_t size)
{
    EnsureInitialized();
    SafeClearArray(s_Users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    EnsureInitialized();
    data.AddToArray(s_Users, number);
}

// The profile for this number must have been stored by SetUser before its image arrives.
void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    EnsureInitialized();
    SafeSetUserImage(s_Users, texture, number);
}

// Delivers s_Users itself and no copy. There is no result argument, so the callback judges a load
// by the array alone.
void GameCenterPlatform::TriggerUsersCallbackWrapper()
{
    EnsureInitialized();
    if (s_UsersCallback.Get() != nullptr)
        ProfilesCallback::InvokeOn(s_UsersCallback.Get(), AsInterfaceArray<IUserProfile>(s_Users.Get()));
}

// Does for descriptions what SafeClearArray does for profiles, whose array type differs: an array
// of the right size is kept, any other is replaced.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    EnsureInitialized();
    if (s_AchievementDescriptions.Get() == nullptr || s_AchievementDescriptions->Count() != size)
        s_AchievementDescriptions = DescriptionArray::New(size);
}

void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    EnsureInitialized();
    // The number goes straight to the array's indexing, without the logged refusal of the image
    // call, so ClearAchievementDescriptions must have sized the array for it.
    Ref<DescriptionArray> descriptions = s_AchievementDescriptions;
    (*descriptions)[number] = data.ToAchievementDescription();
}

// Expects the description at this number to be stored already, since the image is set on that
// object.
void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    EnsureInitialized();
    Ref<DescriptionArray> descriptions = s_AchievementDescriptions;
    if (descriptions->Count() <= number || number < 0)
    {
        Log("Failed to set an achievement description image: the index is outside the array");
        return;
    }
    (*descriptions)[number]->SetImage(texture);
}

// Needs both a waiting callback and an array. An empty result is logged but still delivered, so
// the caller hears an empty array and is not left waiting.
void GameCenterPlatform::TriggerAchievementDescriptionCallback()
{
    EnsureInitialized();
    if (s_AchievementDescriptionLoaderCallback.Get() == nullptr || s_AchievementDescriptions.Get() == nullptr)
        return;
    if (s_AchievementDescriptions->Count() == 0)
        Log("No achievement descriptions returned");
    DescriptionsCallback::InvokeOn(s_AchievementDescriptionLoaderCallback.Get(),
                                   AsInterfaceArray<IAchievementDescription>(s_AchievementDescriptions.Get()));
}

// Receives all achievements in one array of inline records and builds the objects in the same
// order. The callback is tested first, so without a listener nothing is converted or logged.
void GameCenterPlatform::AchievementCallbackWrapper(ArrayOf<GcAchievementData>* result)
{
    EnsureInitialized();
    if (s_AchievementLoaderCallback.Get() == nullptr)
        return;
    Ref<ArrayOf<GcAchievementData>> records = result;
    if (records->Count() == 0)
        Log("No achievements returned");
    // Sized from the record count, so zero records give an empty array and the callback is still
    // invoked.
    Ref<ArrayOf<Ref<Achievement>>> achievements = ArrayOf<Ref<Achievement>>::New(records->Count());
    for (int32_t i = 0; i < records->Count(); ++i)
        (*achievements)[i] = (*records)[i].ToAchievement();
    AchievementsCallback::InvokeOn(s_AchievementLoaderCallback.Get(),
                                   AsInterfaceArray<IAchievement>(achievements.Get()));
}

// Ends a ReportProgress request that passed the sign-in check; a refused one was already answered
// there and does not use this slot.
void GameCenterPlatform::ProgressCallbackWrapper(bool success)
{
    EnsureInitialized();
    if (s_ProgressCallback.Get() != nullptr)
        BoolCallback::InvokeOn(s_ProgressCallback.Get(), success);
}

void GameCenterPlatform::ScoreCallbackWrapper(bool success)
{
    EnsureInitialized();
    if (s_ScoreCallback.Get() != nullptr)
        BoolCallback::InvokeOn(s_ScoreCallback.Get(), success);
}

// Answers the category form of LoadScores: the records become Score objects, in the order
// received, and go straight to the callback without passing through a board.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(ArrayOf<GcScoreData>* result)
{
    EnsureInitialized();
    if (s_ScoreLoaderCallback.Get() == nullptr)
        return;
    Ref<ArrayOf<GcScoreData>> records = result;
    Ref<ArrayOf<Ref<Score>>> scores = ArrayOf<Ref<Score>>::New(records->Count());
    for (int32_t i = 0; i < records->Count(); ++i)
        (*scores)[i] = (*records)[i].ToScore();
    ScoresCallback::InvokeOn(s_ScoreLoaderCallback.Get(), AsInterfaceArray<IScore>(scores.Get()));
}

// Ends the board form of LoadScores. Only the flag is passed on; the script reads the scores from
// its own board.
void GameCenterPlatform::LeaderboardCallbackWrapper(bool success)
{
    EnsureInitialized();
    if (s_LeaderboardCallback.Get() != nullptr)
        BoolCallback::InvokeOn(s_LeaderboardCallback.Get(), success);
}

void GameCenterPlatform::TriggerResetAchievementCallback(bool success)
{
    EnsureInitialized();
    if (s_ResetAchievements.Get() != nullptr)
        BoolCallback::InvokeOn(s_ResetAchievements.Get(), success);
}

// --- GameCenterPlatform: internal calls -------------------------------------------------------------------------

void GameCenterPlatform::Internal_Authenticate()
{
    // Each wrapper in this block gets a native function from its icall getter and calls it at
    // once, hence the two pairs of parentheses. This one returns nothing; the outcome comes
    // through AuthenticateCallbackWrapper.
    icall::Get_GameCenterPlatform_Internal_Authenticate()();
}

bool GameCenterPlatform::Internal_Authenticated()
{
    return icall::BoolResult(icall::Get_GameCenterPlatform_Internal_Authenticated()());
}

ManagedString* GameCenterPlatform::Internal_UserName()
{
    return icall::Get_GameCenterPlatform_Internal_UserName()();
}

ManagedString* GameCenterPlatform::Internal_UserID()
{
    return icall::Get_GameCenterPlatform_Internal_UserID()();
}

bool GameCenterPlatform::Internal_Underage()
{
    return icall::BoolResult(icall::Get_GameCenterPlatform_Internal_Underage()());
}

// The native function's result is cast to Texture2D before it is given to the user.
Texture2D* GameCenterPlatform::Internal_UserImage()
{
    return vantor::Cast<Texture2D>(icall::Get_GameCenterPlatform_Internal_UserImage()());
}

void GameCenterPlatform::Internal_LoadFriends()
{
    icall::Get_GameCenterPlatform_Internal_LoadFriends()();
}

void GameCenterPlatform::Internal_LoadAchievementDescriptions()
{
    icall::Get_GameCenterPlatform_Internal_LoadAchievementDescriptions()();
}

void GameCenterPlatform::Internal_LoadAchievements()
{
    icall::Get_GameCenterPlatform_Internal_LoadAchievements()();
}

void GameCenterPlatform::Internal_ReportProgress(ManagedString* id, double progress)
{
    icall::Get_GameCenterPlatform_Internal_ReportProgress()(id, progress);
}

void GameCenterPlatform::Internal_ReportScore(int64_t score, ManagedString* category)
{
    icall::Get_GameCenterPlatform_Internal_ReportScore()(score, category);
}

// Takes just the category; the call with range and scopes belongs to GcLeaderboard, whose method
// has the same name.
void GameCenterPlatform::Internal_LoadScores(ManagedString* category)
{
    icall::Get_GameCenterPlatform_Internal_LoadScores()(category);
}

void GameCenterPlatform::Internal_ShowAchievementsUI()
{
    icall::Get_GameCenterPlatform_Internal_ShowAchievementsUI()();
}

void GameCenterPlatform::Internal_ShowLeaderboardUI()
{
    icall::Get_GameCenterPlatform_Internal_ShowLeaderboardUI()();
}

void GameCenterPlatform::Internal_LoadUsers(StringArray* userIDs)
{
    icall::Get_GameCenterPlatform_Internal_LoadUsers()(userIDs);
}

void GameCenterPlatform::Internal_ResetAllAchievements()
{
    icall::Get_GameCenterPlatform_Internal_ResetAllAchievements()();
}

// BoolArg converts the flag into the form that internal calls take, the counterpart of BoolResult
// for results.
void GameCenterPlatform::Internal_ShowDefaultAchievementBanner(bool value)
{
    icall::Get_GameCenterPlatform_Internal_ShowDefaultAchievementBanner()(icall::BoolArg(value));
}

void GameCenterPlatform::Internal_ShowSpecificLeaderboardUI(ManagedString* leaderboardID, int32_t timeScope)
{
    icall::Get_GameCenterPlatform_Internal_ShowSpecificLeaderboardUI()(leaderboardID, timeScope);
}

namespace
{
// The records' managed members.
UserProfile* UserData_ToUserProfile(GcUserProfileData* self, const Method*)
{
    // A record's self points at the record's data and not at a managed object, so it is used
    // directly and not put into a Ref as the classes below do. The functions of this block end in
    // an unused Method pointer, the shape in which they are registered.
    return self->ToUserProfile();
}
// The array argument is a pointer to the caller's reference, matching the by-reference parameter
// of AddToArray.
void UserData_AddToArray(GcUserProfileData* self, Ref<ProfileArray>* array, int32_t number, const Method*)
{
    self->AddToArray(*array, number);
}
AchievementDescription* DescriptionData_ToAchievementDescription(GcAchievementDescriptionData* self, const Method*)
{
    return self->ToAchievementDescription();
}
Achievement* AchievementData_ToAchievement(GcAchievementData* self, const Method*)
{
    return self->ToAchievement();
}
Score* ScoreData_ToScore(GcScoreData* self, const Method*)
{
    return self->ToScore();
}

// Only constructs: the object has been allocated by the time the runtime calls this, while
// GcLeaderboard::New does both steps.
void GcLeaderboard_ctor(GcLeaderboard* self, Leaderboard* board, const Method*)
{
    Ref<GcLeaderboard>(self)->Construct(board);
}
bool GcLeaderboard_Contains(GcLeaderboard* self, Leaderboard* board, const Method*)
{
    return Ref<GcLeaderboard>(self)->Contains(board);
}
void GcLeaderboard_SetScores(GcLeaderboard* self, ArrayOf<GcScoreData>* scores, const Method*)
{
    Ref<GcLeaderboard>(self)->SetScores(scores);
}
// The record is passed by value, so its layout has to agree with the caller's; the size and offset
// checks beside GcScoreData guard that.
void GcLeaderboard_SetLocalScore(GcLeaderboard* self, GcScoreData score, const Method*)
{
    Ref<GcLeaderboard>(self)->SetLocalScore(score);
}
void GcLeaderboard_SetMaxRange(GcLeaderboard* self, uint32_t maxRange, const Method*)
{
    Ref<GcLeaderboard>(self)->SetMaxRange(maxRange);
}
void GcLeaderboard_SetTitle(GcLeaderboard* self, ManagedString* title, const Method*)
{
    Ref<GcLeaderboard>(self)->SetTitle(title);
}
bool GcLeaderboard_Loading(GcLeaderboard* self, const Method*)
{
    return Ref<GcLeaderboard>(self)->Loading();
}
void GcLeaderboard_Dispose(GcLeaderboard* self, const Method*)
{
    Ref<GcLeaderboard>(self)->Dispose();
}
// Registered as a virtual method, so that it overrides Object's finalizer and the runtime reaches
// it when it collects a wrapper.
void GcLeaderboard_Finalize(GcLeaderboard* self, const Method*)
{
    Ref<GcLeaderboard>(self)->Finalize();
}

// The class constructor, run through EnsureInitialized. Empty arrays and an empty list let counts
// be read and loops run before any load has taken place; the callback slots and m_LocalUser are
// left null, and the methods test for that.
void Platform_cctor(void*, const Method*)
{
    GameCenterPlatform::s_AchievementDescriptions = DescriptionArray::New(0);
    GameCenterPlatform::s_Friends = ProfileArray::New(0);
    GameCenterPlatform::s_Users = ProfileArray::New(0);
    GameCenterPlatform::m_GcBoards = vantor::List<Ref<GcLeaderboard>>::New();
}
// Empty because an instance has nothing to set up; it is still registered, so that scripts can
// create the platform object.
void Platform_ctor(GameCenterPlatform*, const Method*) {}
void Platform_Authenticate(GameCenterPlatform* self, vantor::Object* user, BoolCallback* callback, const Method*)
{
    Ref<GameCenterPlatform>(self)->Authenticate(user, callback);
}
void Platform_LoadFriends(GameCenterPlatform* self, vantor::Object* user, BoolCallback* callback, const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadFriends(user, callback);
}
LocalUser* Platform_get_localUser(GameCenterPlatform* self, const Method*)
{
    return Ref<GameCenterPlatform>(self)->get_localUser();
}
void Platform_LoadUsers(GameCenterPlatform* self, StringArray* ids, ProfilesCallback* callback, const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadUsers(ids, callback);
}
void Platform_LoadAchievementDescriptions(GameCenterPlatform* self, DescriptionsCallback* callback, const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadAchievementDescriptions(callback);
}
void Platform_ReportProgress(GameCenterPlatform* self, ManagedString* id, double progress, BoolCallback* callback,
                             const Method*)
{
    Ref<GameCenterPlatform>(self)->ReportProgress(id, progress, callback);
}
void Platform_LoadAchievements(GameCenterPlatform* self, AchievementsCallback* callback, const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadAchievements(callback);
}
void Platform_ReportScore(GameCenterPlatform* self, int64_t score, ManagedString* board, BoolCallback* callback,
                          const Method*)
{
    Ref<GameCenterPlatform>(self)->ReportScore(score, board, callback);
}
// Registered as LoadScores, like the function after it. The two are told apart by their
// parameters: a string with a scores callback here, a board with a bool callback there.
void Platform_LoadScoresByCategory(GameCenterPlatform* self, ManagedString* category, ScoresCallback* callback,
                                   const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadScores(category, callback);
}
void Platform_LoadScoresByBoard(GameCenterPlatform* self, vantor::Object* board, BoolCallback* callback,
                                const Method*)
{
    Ref<GameCenterPlatform>(self)->LoadScores(board, callback);
}
bool Platform_GetLoading(GameCenterPlatform* self, vantor::Object* board, const Method*)
{
    return Ref<GameCenterPlatform>(self)->GetLoading(board);
}
void Platform_ShowAchievementsUI(GameCenterPlatform* self, const Method*)
{
    Ref<GameCenterPlatform>(self)->ShowAchievementsUI();
}
void Platform_ShowLeaderboardUI(GameCenterPlatform* self, const Method*)
{
    Ref<GameCenterPlatform>(self)->ShowLeaderboardUI();
}
Leaderboard* Platform_CreateLeaderboard(GameCenterPlatform* self, const Method*)
{
    return Ref<GameCenterPlatform>(self)->CreateLeaderboard();
}
Achievement* Platform_CreateAchievement(GameCenterPlatform* self, const Method*)
{
    return Ref<GameCenterPlatform>(self)->CreateAchievement();
}
// Static methods get an unused first pointer in place of self, so that their arguments stand in
// the same positions as in instance methods.
void Platform_ResetAllAchievements(void*, BoolCallback* callback, const Method*)
{
    GameCenterPlatform::ResetAllAchievements(callback);
}
void Platform_ShowDefaultAchievementCompletionBanner(void*, bool value, const Method*)
{
    GameCenterPlatform::ShowDefaultAchievementCompletionBanner(value);
}
// Registered as a static ShowLeaderboardUI beside the instance method of that name; the scope
// stays an enum up to here and becomes an integer only for the native call.
void Platform_ShowSpecificLeaderboardUI(void*, ManagedString* id, TimeScope scope, const Method*)
{
    GameCenterPlatform::ShowLeaderboardUI(id, scope);
}

// The Entry functions are the way in for the platform layer, registered as static methods under
// the names given in the class table. A change to a name or parameter list here has to be matched
// on the native side.
void Entry_AuthenticateCallbackWrapper(void*, int32_t result, const Method*)
{
    GameCenterPlatform::AuthenticateCallbackWrapper(result);
}
void Entry_ClearFriends(void*, int32_t size, const Method*)
{
    GameCenterPlatform::ClearFriends(size);
}
// The 32-byte record arrives by value, so SetFriends works on its own copy and the caller's record
// is not changed.
void Entry_SetFriends(void*, GcUserProfileData data, int32_t number, const Method*)
{
    GameCenterPlatform::SetFriends(data, number);
}
void Entry_SetFriendImage(void*, Texture2D* texture, int32_t number, const Method*)
{
    GameCenterPlatform::SetFriendImage(texture, number);
}
void Entry_TriggerFriendsCallbackWrapper(void*, int32_t result, const Method*)
{
    GameCenterPlatform::TriggerFriendsCallbackWrapper(result);
}
// Answered as the finished load's trigger, so that the caller's callback hears the refusal.
void Entry_FriendsCallbackWrapper(void*, int32_t result, const Method*)
{
    GameCenterPlatform::TriggerFriendsCallbackWrapper(result);
}
void Entry_ClearUsers(void*, int32_t size, const Method*)
{
    GameCenterPlatform::ClearUsers(size);
}
void Entry_SetUser(void*, GcUserProfileData data, int32_t number, const Method*)
{
    GameCenterPlatform::SetUser(data, number);
}
void Entry_SetUserImage(void*, Texture2D* texture, int32_t number, const Method*)
{
    GameCenterPlatform::SetUserImage(texture, number);
}
void Entry_TriggerUsersCallbackWrapper(void*, const Method*)
{
    GameCenterPlatform::TriggerUsersCallbackWrapper();
}
void Entry_ClearAchievementDescriptions(void*, int32_t size, const Method*)
{
    GameCenterPlatform::ClearAchievementDescriptions(size);
}
void Entry_SetAchievementDescription(void*, GcAchievementDescriptionData data, int32_t number, const Method*)
{
    GameCenterPlatform::SetAchievementDescription(data, number);
}
void Entry_SetAchievementDescriptionImage(void*, Texture2D* texture, int32_t number, const Method*)
{
    GameCenterPlatform::SetAchievementDescriptionImage(texture, number);
}
void Entry_TriggerAchievementDescriptionCallback(void*, const Method*)
{
    GameCenterPlatform::TriggerAchievementDescriptionCallback();
}
// The array holds the records themselves, one after another, and not references to them; its
// element size therefore depends on the layout checked beside GcAchievementData.
void Entry_AchievementCallbackWrapper(void*, ArrayOf<GcAchievementData>* result, const Method*)
{
    GameCenterPlatform::AchievementCallbackWrapper(result);
}
void Entry_ProgressCallbackWrapper(void*, bool success, const Method*)
{
    GameCenterPlatform::ProgressCallbackWrapper(success);
}
void Entry_ScoreCallbackWrapper(void*, bool success, const Method*)
{
    GameCenterPlatform::ScoreCallbackWrapper(success);
}
void Entry_ScoreLoaderCallbackWrapper(void*, ArrayOf<GcScoreData>* result, const Method*)
{
    GameCenterPlatform::ScoreLoaderCallbackWrapper(result);
}
void Entry_LeaderboardCallbackWrapper(void*, bool success, const Method*)
{
    GameCenterPlatform::LeaderboardCallbackWrapper(success);
}
void Entry_TriggerResetAchievementCallback(void*, bool success, const Method*)
{
    GameCenterPlatform::TriggerResetAchievementCallback(success);
}
} // namespace
} // namespace kavraengine::socialplatforms::gamecenter

using namespace kavraengine::socialplatforms::gamecenter;
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::kTypeSealed;

// These tables describe the types to the runtime: the quoted strings are the names under which
// namespaces, classes and methods are known there, and each method is paired with its adapter
// above. The records are declared as sealed value types, and their fields are listed in the order
// of the struct members. A new member needs its entry here as well as its declaration.
VANTOR_CLASS_BEGIN(GcUserProfileData, "KavraEngine.SocialPlatforms.GameCenter", "GcUserProfileData",
                   vantor::ValueType, kTypePublic | kTypeSealed)
VANTOR_FIELD(userName, kFieldPublic)
VANTOR_FIELD(userID, kFieldPublic)
VANTOR_FIELD(isFriend, kFieldPublic)
VANTOR_FIELD(image, kFieldPublic)
VANTOR_METHOD("ToUserProfile", &UserData_ToUserProfile)
VANTOR_METHOD("AddToArray", &UserData_AddToArray)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GcAchievementDescriptionData, "KavraEngine.SocialPlatforms.GameCenter",
                   "GcAchievementDescriptionData", vantor::ValueType, kTypePublic | kTypeSealed)
VANTOR_FIELD(identifier, kFieldPublic)
VANTOR_FIELD(title, kFieldPublic)
VANTOR_FIELD(image, kFieldPublic)
VANTOR_FIELD(achievedDescription, kFieldPublic)
VANTOR_FIELD(unachievedDescription, kFieldPublic)
VANTOR_FIELD(hidden, kFieldPublic)
VANTOR_FIELD(points, kFieldPublic)
VANTOR_METHOD("ToAchievementDescription", &DescriptionData_ToAchievementDescription)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GcAchievementData, "KavraEngine.SocialPlatforms.GameCenter", "GcAchievementData",
                   vantor::ValueType, kTypePublic | kTypeSealed)
VANTOR_FIELD(identifier, kFieldPublic)
VANTOR_FIELD(percentCompleted, kFieldPublic)
VANTOR_FIELD(completed, kFieldPublic)
VANTOR_FIELD(hidden, kFieldPublic)
VANTOR_FIELD(lastReportedDate, kFieldPublic)
VANTOR_METHOD("ToAchievement", &AchievementData_ToAchievement)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GcScoreData, "KavraEngine.SocialPlatforms.GameCenter", "GcScoreData", vantor::ValueType,
                   kTypePublic | kTypeSealed)
VANTOR_FIELD(category, kFieldPublic)
VANTOR_FIELD(valueLow, kFieldPublic)
VANTOR_FIELD(valueHigh, kFieldPublic)
VANTOR_FIELD(date, kFieldPublic)
VANTOR_FIELD(formattedValue, kFieldPublic)
VANTOR_FIELD(playerID, kFieldPublic)
VANTOR_FIELD(rank, kFieldPublic)
VANTOR_METHOD("ToScore", &ScoreData_ToScore)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GcLeaderboard, "KavraEngine.SocialPlatforms.GameCenter", "GcLeaderboard", vantor::Object,
                   kTypePublic)
VANTOR_FIELD(m_InternalLeaderboard, kFieldPrivate)
VANTOR_FIELD(m_GenericLeaderboard, kFieldPrivate)
VANTOR_METHOD(".ctor", &GcLeaderboard_ctor)
VANTOR_VIRTUAL_METHOD("Finalize", &GcLeaderboard_Finalize)
VANTOR_METHOD("Contains", &GcLeaderboard_Contains)
VANTOR_METHOD("SetScores", &GcLeaderboard_SetScores)
VANTOR_METHOD("SetLocalScore", &GcLeaderboard_SetLocalScore)
VANTOR_METHOD("SetMaxRange", &GcLeaderboard_SetMaxRange)
VANTOR_METHOD("SetTitle", &GcLeaderboard_SetTitle)
VANTOR_METHOD("Loading", &GcLeaderboard_Loading)
VANTOR_METHOD("Dispose", &GcLeaderboard_Dispose)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GameCenterPlatform, "KavraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
                   vantor::Object, kTypePublic)
VANTOR_INTERFACE(kavraengine::socialplatforms::ISocialPlatform)
VANTOR_STATIC_FIELD(s_AuthenticateCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_FriendsCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_AchievementDescriptionLoaderCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_AchievementLoaderCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_ProgressCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_ScoreCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_ScoreLoaderCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_LeaderboardCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_UsersCallback, kFieldPrivate)
VANTOR_STATIC_FIELD(s_AchievementDescriptions, kFieldPrivate)
VANTOR_STATIC_FIELD(s_Friends, kFieldPrivate)
VANTOR_STATIC_FIELD(s_Users, kFieldPrivate)
VANTOR_STATIC_FIELD(s_ResetAchievements, kFieldPrivate)
VANTOR_STATIC_FIELD(m_LocalUser, kFieldPrivate)
VANTOR_STATIC_FIELD(m_GcBoards, kFieldPrivate)
VANTOR_STATIC_METHOD(".cctor", &Platform_cctor)
VANTOR_METHOD(".ctor", &Platform_ctor)
VANTOR_METHOD("Authenticate", &Platform_Authenticate)
VANTOR_METHOD("LoadFriends", &Platform_LoadFriends)
VANTOR_METHOD("get_localUser", &Platform_get_localUser)
VANTOR_METHOD("LoadUsers", &Platform_LoadUsers)
VANTOR_METHOD("LoadAchievementDescriptions", &Platform_LoadAchievementDescriptions)
VANTOR_METHOD("ReportProgress", &Platform_ReportProgress)
VANTOR_METHOD("LoadAchievements", &Platform_LoadAchievements)
VANTOR_METHOD("ReportScore", &Platform_ReportScore)
VANTOR_METHOD("LoadScores", &Platform_LoadScoresByCategory)
VANTOR_METHOD("LoadScores", &Platform_LoadScoresByBoard)
VANTOR_METHOD("GetLoading", &Platform_GetLoading)
VANTOR_METHOD("ShowAchievementsUI", &Platform_ShowAchievementsUI)
VANTOR_METHOD("ShowLeaderboardUI", &Platform_ShowLeaderboardUI)
VANTOR_METHOD("CreateLeaderboard", &Platform_CreateLeaderboard)
VANTOR_METHOD("CreateAchievement", &Platform_CreateAchievement)
VANTOR_STATIC_METHOD("ResetAllAchievements", &Platform_ResetAllAchievements)
VANTOR_STATIC_METHOD("ShowDefaultAchievementCompletionBanner", &Platform_ShowDefaultAchievementCompletionBanner)
VANTOR_STATIC_METHOD("ShowLeaderboardUI", &Platform_ShowSpecificLeaderboardUI)
VANTOR_STATIC_METHOD("AuthenticateCallbackWrapper", &Entry_AuthenticateCallbackWrapper)
VANTOR_STATIC_METHOD("ClearFriends", &Entry_ClearFriends)
VANTOR_STATIC_METHOD("SetFriends", &Entry_SetFriends)
VANTOR_STATIC_METHOD("SetFriendImage", &Entry_SetFriendImage)
VANTOR_STATIC_METHOD("TriggerFriendsCallbackWrapper", &Entry_TriggerFriendsCallbackWrapper)
// The platform layer's name for a friends load refused while not signed in.
VANTOR_STATIC_METHOD("FriendsCallbackWrapper", &Entry_FriendsCallbackWrapper)
VANTOR_STATIC_METHOD("ClearUsers", &Entry_ClearUsers)
VANTOR_STATIC_METHOD("SetUser", &Entry_SetUser)
VANTOR_STATIC_METHOD("SetUserImage", &Entry_SetUserImage)
VANTOR_STATIC_METHOD("TriggerUsersCallbackWrapper", &Entry_TriggerUsersCallbackWrapper)
VANTOR_STATIC_METHOD("ClearAchievementDescriptions", &Entry_ClearAchievementDescriptions)
VANTOR_STATIC_METHOD("SetAchievementDescription", &Entry_SetAchievementDescription)
VANTOR_STATIC_METHOD("SetAchievementDescriptionImage", &Entry_SetAchievementDescriptionImage)
VANTOR_STATIC_METHOD("TriggerAchievementDescriptionCallback", &Entry_TriggerAchievementDescriptionCallback)
VANTOR_STATIC_METHOD("AchievementCallbackWrapper", &Entry_AchievementCallbackWrapper)
VANTOR_STATIC_METHOD("ProgressCallbackWrapper", &Entry_ProgressCallbackWrapper)
VANTOR_STATIC_METHOD("ScoreCallbackWrapper", &Entry_ScoreCallbackWrapper)
VANTOR_STATIC_METHOD("ScoreLoaderCallbackWrapper", &Entry_ScoreLoaderCallbackWrapper)
VANTOR_STATIC_METHOD("LeaderboardCallbackWrapper", &Entry_LeaderboardCallbackWrapper)
VANTOR_STATIC_METHOD("TriggerResetAchievementCallback", &Entry_TriggerResetAchievementCallback)
VANTOR_CLASS_END()
