// The social data classes, the GameCenter records and the platform with its internal calls, over a
// recording table of host functions in place of the social service.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Managed/KavraEngine/SocialPlatforms/GameCenterPlatform.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/iOS/GameCenter.h"

// The managed records are the ones the platform layer writes.
namespace socialtest
{
namespace gc = kavraengine::socialplatforms::gamecenter;
// Size and offsets are compared at compile time because both sides must agree on the same bytes. A
// field added or moved on one side alone stops the build when it changes the size or a compared
// offset.
static_assert(sizeof(gc::GcUserProfileData) == sizeof(GcUserProfileDataRecord) &&
              offsetof(gc::GcUserProfileData, isFriend) == offsetof(GcUserProfileDataRecord, isFriend) &&
              offsetof(gc::GcUserProfileData, image) == offsetof(GcUserProfileDataRecord, image));
static_assert(sizeof(gc::GcAchievementDescriptionData) == sizeof(GcAchievementDescriptionDataRecord) &&
              offsetof(gc::GcAchievementDescriptionData, hidden) ==
                  offsetof(GcAchievementDescriptionDataRecord, hidden) &&
              offsetof(gc::GcAchievementDescriptionData, points) ==
                  offsetof(GcAchievementDescriptionDataRecord, points));
static_assert(sizeof(gc::GcAchievementData) == sizeof(GcAchievementDataRecord) &&
              offsetof(gc::GcAchievementData, completed) == offsetof(GcAchievementDataRecord, completed) &&
              offsetof(gc::GcAchievementData, lastReportedDate) ==
                  offsetof(GcAchievementDataRecord, lastReportedDate));
// The two halves of the value get their own offset checks: they are equally wide, so swapping them
// would leave the size unchanged and only the offsets would show it.
static_assert(sizeof(gc::GcScoreData) == sizeof(GcScoreDataRecord) &&
              offsetof(gc::GcScoreData, valueLow) == offsetof(GcScoreDataRecord, valueLow) &&
              offsetof(gc::GcScoreData, valueHigh) == offsetof(GcScoreDataRecord, valueHigh) &&
              offsetof(gc::GcScoreData, date) == offsetof(GcScoreDataRecord, date) &&
              offsetof(gc::GcScoreData, formattedValue) == offsetof(GcScoreDataRecord, formattedValue) &&
              offsetof(gc::GcScoreData, playerID) == offsetof(GcScoreDataRecord, playerID) &&
              offsetof(gc::GcScoreData, rank) == offsetof(GcScoreDataRecord, rank));

namespace
{
namespace ke = kavraengine;
namespace sp = kavraengine::socialplatforms;
using enginetest::Catch;
using enginetest::Heard;
using enginetest::S;
using vantor::Ref;

// A null managed string becomes "(null)", so an expectation can tell it from an empty one and a
// failed comparison prints text instead of reading through null.
std::string Text(vantor::ManagedString* text)
{
    if (text == nullptr)
        return "(null)";
    // The characters pass through this stack buffer, and the std::string returned owns its own
    // copy before the buffer goes away. The texts compared in these tests are far shorter than 512
    // bytes.
    char buffer[512];
    return vantor::StringToUtf8(text, buffer, sizeof(buffer));
}

// The expected dates read month/day/year, so 86400 seconds after the epoch is "01/02/1970
// 00:00:00", the second of January.
std::string DateText(vantor::DateTime date)
{
    return Text(date.ToString());
}

// What the fake service was asked, and what it answers.
struct FakeService
{
    // One entry per request, in order, with its arguments in the text. Tests compare the whole
    // list, so an extra, missing or reordered request fails as well as a wrong argument.
    std::vector<std::string> calls;
    bool signedIn = false;
    std::string name = "Me";
    std::string id = "G:1";
    // Counts the records made and also numbers them: the first record is 1, and numbers are not
    // reused after a release.
    int created = 0;
    int released = 0;
    // The same answer for every record; a board reported as not loading while this is true was
    // therefore decided before the service was asked.
    bool loading = true;
    std::vector<int> records; // live record numbers
};
// One shared object, because the host functions capture nothing and have no other way to reach
// their state. SetUp assigns a new FakeService over it, so nothing carries over between tests.
FakeService& Service()
{
    static FakeService s_Service;
    return s_Service;
}

void Call(const std::string& text)
{
    Service().calls.push_back(text);
}

// Requests are written to the call list, while plain questions such as the sign-in state or the
// user's name are answered without an entry. No load delivers a result by itself: a test plays the
// service's answer by calling the platform's callback wrappers.
GameCenterHostFunctions FakeHost()
{
    GameCenterHostFunctions host;
    host.authenticate = [] { Call("authenticate"); };
    host.authenticated = [] { return Service().signedIn; };
    host.userName = [] { return Service().name; };
    host.userID = [] { return Service().id; };
    // True, because the bindings answer false when there is no service; a true value can only have
    // come from this table.
    host.underage = [] { return true; };
    host.userImage = []() -> ScriptingObjectPtr { return nullptr; };
    host.loadFriends = [] { Call("friends"); };
    host.loadAchievementDescriptions = [] { Call("descriptions"); };
    host.loadAchievements = [] { Call("achievements"); };
    // The percentage is cut to a whole number, so 40.0 is logged as "progress lap 40" without the
    // decimals std::to_string would add.
    host.reportProgress = [](const char* identifier, double percent) {
        Call(std::string("progress ") + identifier + " " + std::to_string(int(percent)));
    };
    host.reportScore = [](int64_t score, const char* board) {
        Call("score " + std::to_string(score) + " " + board);
    };
    host.loadScores = [](const char* board) { Call(std::string("scores ") + board); };
    host.showAchievementsUI = [] { Call("show achievements"); };
    // A null board is legal here and stands for the default one, so it is logged as "(default)"
    // rather than added to a string, which would be undefined for a null pointer.
    host.showLeaderboardUI = [](const char* board, int32_t scope) {
        Call(std::string("show board ") + (board != nullptr ? board : "(default)") + " " + std::to_string(scope));
    };
    host.loadUsers = [](ScriptingArrayPtr ids) { Call("users " + std::to_string(vantor::ArrayGetLength(ids))); };
    host.resetAllAchievements = [] { Call("reset"); };
    host.showDefaultAchievementBanner = [](bool show) { Call(show ? "banner on" : "banner off"); };
    // The record is a heap int holding its own number, which lets later calls say which record
    // they were given. A null id array gives "create 1", an array with one id "create 3 for 1".
    // The record lives until leaderboardRelease deletes it.
    host.leaderboardCreate = [](ScriptingObjectPtr, ScriptingArrayPtr ids) -> void* {
        int number = ++Service().created;
        Service().records.push_back(number);
        Call("create " + std::to_string(number) +
             (ids != nullptr ? " for " + std::to_string(vantor::ArrayGetLength(ids)) : std::string()));
        return new int(number);
    };
    // The order in the text is record, board, first rank, count, player scope, time scope: "load 1
    // best 3 5 1 0" asks record 1 for five scores from rank 3.
    host.leaderboardLoad = [](void* record, const char* board, int32_t from, int32_t count, int32_t players,
                              int32_t time) {
        Call("load " + std::to_string(*static_cast<int*>(record)) + " " + board + " " + std::to_string(from) +
             " " + std::to_string(count) + " " + std::to_string(players) + " " + std::to_string(time));
    };
    host.leaderboardIsLoading = [](void*) { return Service().loading; };
    // Ends the life of a record from leaderboardCreate, so it must be called once per record. The
    // number is used for the live list and the log before the int is deleted.
    host.leaderboardRelease = [](void* record) {
        int* number = static_cast<int*>(record);
        ++Service().released;
        std::erase(Service().records, *number);
        Call("release " + std::to_string(*number));
        delete number;
    };
    return host;
}

// The platform's statics as a fresh run has them.
void ResetPlatform()
{
    using P = gc::GameCenterPlatform;
    // The class is initialized before its statics are assigned; an initializer that ran later
    // could replace the values set here.
    vantor::EnsureClassInitialized(vantor::ClassOf<P>());
    P::s_AuthenticateCallback = nullptr;
    P::s_FriendsCallback = nullptr;
    P::s_AchievementDescriptionLoaderCallback = nullptr;
    P::s_AchievementLoaderCallback = nullptr;
    P::s_ProgressCallback = nullptr;
    P::s_ScoreCallback = nullptr;
    P::s_ScoreLoaderCallback = nullptr;
    P::s_LeaderboardCallback = nullptr;
    P::s_UsersCallback = nullptr;
    P::s_ResetAchievements = nullptr;
    // Empty arrays rather than null, so code that reads a length finds zero. The length matters,
    // since a clear with an unchanged count keeps the existing array.
    P::s_AchievementDescriptions = gc::DescriptionArray::New(0);
    P::s_Friends = gc::ProfileArray::New(0);
    P::s_Users = gc::ProfileArray::New(0);
    // With no user stored, the next get_localUser has to provide a fresh one, and a test starts
    // from the default id instead of the previous test's user.
    P::m_LocalUser = nullptr;
    // The old list is dropped without disposing its wrappers, so TearDown has to dispose them
    // before it comes here.
    P::m_GcBoards = vantor::List<Ref<gc::GcLeaderboard>>::New();
}

// Puts the fake service under the platform and returns the platform's statics, the host table and
// the graphics device to a neutral state around each test. These are process-wide, so anything
// left behind would reach the next test.
class SocialPlatformsTest : public enginetest::EngineTest
{
protected:
    // Default user profiles carry a 32 pixel wide image, so the texture classes have to be
    // registered in addition to those of the base fixture.
    void RegisterMoreClasses() override { RegisterGraphicsClasses(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        Texture::ResetProcessState();
        // The engine is given the address of a member of this fixture, so TearDown must take the
        // device away again before the fixture is destroyed.
        SetGfxDevice(&m_Device);
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        // The platform class is found by its image, namespace and name and stored in the script
        // manager's shared record by hand, as part of preparing the test.
        common.gameCenterPlatform =
            FindScriptingClass("KavraEngine.dll", "KavraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
        // The service is emptied before its table is installed and the platform reset, so the call
        // list holds only what the test itself causes.
        Service() = FakeService();
        GameCenterHostFunctions host = FakeHost();
        SetGameCenterHostFunctions(&host);
        ResetPlatform();
        Heard().clear();
    }
    void TearDown() override
    {
        // The fake's records go with their wrappers.
        GameCenterHostFunctions host = FakeHost();
        // A test may have removed the table, so it is installed again first; disposing a wrapper
        // can then reach leaderboardRelease and free the fake's int. Wrappers that a test already
        // disposed hold no record and release nothing a second time.
        SetGameCenterHostFunctions(&host);
        for (int32_t i = 0; i < gc::GameCenterPlatform::m_GcBoards->Count(); ++i)
            gc::GameCenterPlatform::m_GcBoards->At(i)->Dispose();
        // The order matters: the wrappers are disposed while the list and the table still exist,
        // then the list is replaced, then the table is removed, and the engine goes down before
        // the graphics device it may use.
        ResetPlatform();
        SetGameCenterHostFunctions(nullptr);
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        Texture::ResetProcessState();
        Heard().clear();
    }

    // Looks the handler up by name and by its single parameter. The delegates built from it have
    // no target object, so what they receive goes to the shared Heard list.
    static const vantor::Method* ListenerMethod(const char* name)
    {
        return vantor::FindMethod(vantor::ClassOf<enginetest::Listener>(), name, 1);
    }
    // Each call of this callback adds "answered true" or "answered false" to Heard.
    static gc::BoolCallback* Answer()
    {
        return gc::BoolCallback::New(nullptr, ListenerMethod("Answered"));
    }
    // One handler serves the callback types that take an array: it adds "delivered" and the count,
    // followed by the items' texts, so an empty array is heard as "delivered 0".
    template <class C> static C* Deliver() { return C::New(nullptr, ListenerMethod("Delivered")); }

    // Reading the local user while the service reports a signed-in player fills the user in. This
    // skips Authenticate, so no "authenticate" entry or callback answer gets into the lists a test
    // compares.
    static void SignIn()
    {
        Service().signedIn = true;
        gc::GameCenterPlatform::New()->get_localUser();
    }

    NullGfxDevice m_Device;
};

TEST_F(SocialPlatformsTest, ScoreRecordsRebuildTheSplitValueAndDates)
{
    struct Case
    {
        uint32_t low;
        uint32_t high;
        uint32_t seconds;
        int64_t value;
        const char* date;
    };
    // The low half must be joined without its sign: 0x80000000 with a high half of 0 is
    // 2147483648, not a negative number. All bits set in both halves is -1. In the third case
    // 90061 seconds are one day, one hour, one minute and one second.
    const Case cases[] = {
        {0x80000000u, 0, 0, 2147483648LL, "01/01/1970 00:00:00"},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 86400, -1, "01/02/1970 00:00:00"},
        {5, 1, 3600 * 25 + 61, (int64_t(1) << 32) + 5, "01/02/1970 01:01:01"},
        // Past the 32-bit signed range of seconds (2038) the date goes on.
        {7, 0, 0x80000000u, 7, "01/19/2038 03:14:08"},
    };
    for (const Case& c : cases)
    {
        gc::GcScoreData record{};
        record.category = S("best");
        // The record's field is signed, so the bit pattern 0x80000000 is stored as a negative
        // int32. Only the conversion back can restore the large positive value.
        record.valueLow = int32_t(c.low);
        record.valueHigh = int32_t(c.high);
        record.date = c.seconds;
        record.formattedValue = S("f");
        record.playerID = S("G:2");
        record.rank = 4;
        Ref<sp::Score> score = record.ToScore();
        EXPECT_EQ(score->get_value(), c.value) << c.low << "/" << c.high;
        EXPECT_EQ(DateText(score->get_date()), c.date);
        EXPECT_EQ(Text(score->get_leaderboardID()), "best");
        EXPECT_EQ(Text(score->get_userID()), "G:2");
        EXPECT_EQ(score->get_rank(), 4);
    }
}

TEST_F(SocialPlatformsTest, RecordFlagsConvertAsTheServiceWritesThem)
{
    struct Case
    {
        int32_t flag;
        bool isFriend; // only 1
        bool set;      // any non-zero value
    };
    // The values 2 and -1 separate the two rules: a friend flag counts only when it equals 1,
    // while hidden and completed count for anything but 0.
    const Case cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, true}};
    for (const Case& c : cases)
    {
        gc::GcUserProfileData user{S("Two"), S("G:2"), c.flag, nullptr};
        Ref<sp::UserProfile> profile = user.ToUserProfile();
        EXPECT_EQ(profile->get_isFriend(), c.isFriend) << c.flag;
        EXPECT_EQ(profile->get_state(), sp::UserState::Offline);
        EXPECT_EQ(Text(profile->get_userName()), "Two");

        gc::GcAchievementDescriptionData description{S("d"), S("T"), nullptr, S("a"), S("u"), c.flag, 20};
        EXPECT_EQ(description.ToAchievementDescription()->get_hidden(), c.set) << c.flag;

        // Completed and hidden get the same flag here, so both are expected to follow the non-zero
        // rule. A date of 0 seconds is the epoch, not an unset date.
        gc::GcAchievementData achievement{S("a"), 12.5, c.flag, c.flag, 0};
        Ref<sp::Achievement> converted = achievement.ToAchievement();
        EXPECT_EQ(converted->get_completed(), c.set);
        EXPECT_EQ(converted->get_hidden(), c.set);
        EXPECT_EQ(converted->get_percentCompleted(), 12.5);
        EXPECT_EQ(DateText(converted->get_lastReportedDate()), "01/01/1970 00:00:00");
    }
}

TEST_F(SocialPlatformsTest, AddToArrayStoresInRangeAndLogsOutside)
{
    gc::GcUserProfileData user{S("Two"), S("G:2"), 1, nullptr};
    Ref<gc::ProfileArray> array = gc::ProfileArray::New(2);
    // Index 1 is the last valid slot of two. The indexes 2 and -1 below lie just outside either
    // end, and each adds one log entry.
    user.AddToArray(array, 1);
    EXPECT_EQ(Text((*array)[1]->get_id()), "G:2");
    {
        LogEntryRecorder log;
        user.AddToArray(array, 2);
        user.AddToArray(array, -1);
        EXPECT_EQ(LogEntryRecorder::Entries().size(), 2u);
    }
    // Slot 0 was never written, which shows that the rejected indexes did not fall back to another
    // element.
    EXPECT_EQ((*array)[0].Get(), nullptr);
    Ref<gc::ProfileArray> none;
    // A null array is not treated like a bad index: it raises instead of being logged.
    EXPECT_EQ(Catch([&] { user.AddToArray(none, 0); }).className, "NullReferenceException");
}

TEST_F(SocialPlatformsTest, NewDataObjectsCarryTheirDefaults)
{
    // A new score takes the current time as its date, so the clock is fixed to make the text
    // predictable. The setting is static and is cleared once the date has been read.
    vantor::DateTime::SetTestNow(vantor::DateTime::FromParts(2026, 12, 28, 10, 30, 0));
    Ref<sp::Leaderboard> board = sp::Leaderboard::New();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), sp::UserScope::Global);
    EXPECT_EQ(board->get_timeScope(), sp::TimeScope::AllTime);
    EXPECT_FALSE(board->get_loading());
    EXPECT_EQ(board->GetUserFilter()->Count(), 0);
    EXPECT_EQ(vantor::ArrayGetLength(board->get_scores()), 0u);
    // The local score exists before any load, with rank -1 and value 0, so readers of a new board
    // get an object and not null.
    auto* local = vantor::Cast<sp::Score>(board->get_localUserScore());
    EXPECT_EQ(local->get_rank(), -1);
    EXPECT_EQ(local->get_value(), 0);
    EXPECT_EQ(Text(local->get_userID()), sp::kDefaultUserID);
    EXPECT_EQ(DateText(local->get_date()), "12/28/2026 10:30:00");
    vantor::DateTime::ClearTestNow();

    Ref<sp::Achievement> achievement = sp::Achievement::New(S("lap"), 50.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    // An achievement never reported has zero ticks, which prints as 1 January of year 1. That
    // differs from a converted record with 0 seconds, which prints as 1970.
    EXPECT_EQ(achievement->get_lastReportedDate().GetTicks(), 0);
    EXPECT_EQ(Text(achievement->ToString()), "lap - 50 - False - False - 01/01/0001 00:00:00");
    EXPECT_EQ(Text(sp::Achievement::New()->get_id()), sp::kDefaultAchievementID);

    Ref<sp::LocalUser> user = sp::LocalUser::New();
    EXPECT_EQ(Text(user->get_id()), sp::kDefaultUserID);
    EXPECT_EQ(Text(user->get_userName()), sp::kDefaultUserName);
    EXPECT_EQ(user->get_state(), sp::UserState::Offline);
    ASSERT_NE(user->get_image(), nullptr);
    EXPECT_EQ(user->get_image()->get_width(), 32);
    EXPECT_EQ(user->get_friends()->Count(), 0);
    // Asked through the interface rather than the class, so the interface's route to the property
    // is covered too.
    EXPECT_FALSE(sp::ILocalUser::get_authenticated(user.Get()));
    EXPECT_EQ(Text(user->ToString()), "0 - Uninitialized - False - Offline");
    EXPECT_EQ(Text(board->ToString()), "ID: 'unknown' Title: 'unknown' Loading: 'False' Range: [1,10] MaxRange: '0' "
                                       "Scores: '0' UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0'");
}

TEST_F(SocialPlatformsTest, UnixDatesRoundToTheMillisecondHalfToEven)
{
    const vantor::DateTime epoch = vantor::DateTime::FromParts(1970, 1, 1);
    struct Case
    {
        double milliseconds;
        int64_t ticks; // after the epoch
    };
    // Halves go to the even neighbour: 0.5 becomes 0, 1.5 becomes 2 and 2.5 also becomes 2, where
    // rounding away from zero would give 1, 2 and 3.
    const Case cases[] = {{0.5, 0}, {1.5, 2 * vantor::kTicksPerMillisecond}, {2.5, 2 * vantor::kTicksPerMillisecond},
                          {-0.5, 0}, {1000.0, vantor::kTicksPerSecond}};
    for (const Case& c : cases)
        EXPECT_EQ(epoch.AddMilliseconds(c.milliseconds).GetTicks() - epoch.GetTicks(), c.ticks) << c.milliseconds;
    // The largest 32-bit count of seconds lands in 2106; read as a signed -1 it would fall in
    // 1969.
    EXPECT_EQ(gc::UnixDate(4294967295u).GetYear(), 2106);
    // NaN has no tick value, and one millisecond before the smallest date cannot be represented;
    // both raise rather than wrap.
    EXPECT_EQ(Catch([&] { epoch.AddMilliseconds(std::nan("")); }).className, "ArgumentOutOfRangeException");
    EXPECT_EQ(Catch([] { vantor::DateTime::MinValue().AddMilliseconds(-1.0); }).className,
              "ArgumentOutOfRangeException");
}

TEST_F(SocialPlatformsTest, GuardedOperationsAnswerAtOnceWhenNotSignedIn)
{
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    LogEntryRecorder log;
    platform->ReportScore(5, S("best"), Answer());
    platform->ReportProgress(S("lap"), 10.0, Answer());
    platform->LoadScores(sp::Leaderboard::New(), Answer());
    platform->LoadScores(S("best"), Deliver<gc::ScoresCallback>());
    platform->LoadAchievements(Deliver<gc::AchievementsCallback>());
    platform->LoadAchievementDescriptions(Deliver<gc::DescriptionsCallback>());
    platform->LoadUsers(gc::StringArray::New(1), Deliver<gc::ProfilesCallback>());
    EXPECT_FALSE(platform->GetLoading(sp::Leaderboard::New()));
    // The three operations with a yes-or-no callback hear false and the four loads hear an empty
    // array, all before the call returns. GetLoading has no callback and returns false.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"answered false", "answered false", "answered false", "delivered 0",
                                                 "delivered 0", "delivered 0", "delivered 0"}));
    // Seven operations and GetLoading log one entry each, which makes eight.
    EXPECT_EQ(LogEntryRecorder::Entries().size(), 8u);
    EXPECT_TRUE(Service().calls.empty());
    // The refusal comes before a wrapper is made, so a refused score load leaves nothing in the
    // list.
    EXPECT_EQ(gc::GameCenterPlatform::m_GcBoards->Count(), 0);
    // A null callback then raises.
    EXPECT_EQ(Catch([&] { platform->ReportScore(5, S("best"), nullptr); }).className, "NullReferenceException");
}

TEST_F(SocialPlatformsTest, SignInPopulatesTheLocalUserOnceTheCallbackIsStored)
{
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    Ref<sp::LocalUser> user = platform->get_localUser();
    EXPECT_EQ(Text(user->get_id()), sp::kDefaultUserID);
    Service().signedIn = true;
    // No stored callback: nothing is populated.
    gc::GameCenterPlatform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(Text(user->get_id()), sp::kDefaultUserID);

    // Stores the callback and asks the service; the wrapper call that follows plays the service's
    // answer, and only then is the user filled in.
    platform->Authenticate(user.Get(), Answer());
    EXPECT_EQ(Service().calls, (std::vector<std::string>{"authenticate"}));
    gc::GameCenterPlatform::AuthenticateCallbackWrapper(1);
    // The user object obtained before sign-in is changed in place, so references held by callers
    // see the new id.
    EXPECT_EQ(Text(user->get_id()), "G:1");
    EXPECT_EQ(Text(user->get_userName()), "Me");
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->get_underage());
    EXPECT_EQ(Heard(), (std::vector<std::string>{"answered true"}));
    // The callback stays: a failed answer later reaches it too.
    gc::GameCenterPlatform::AuthenticateCallbackWrapper(0);
    EXPECT_EQ(Heard().back(), "answered false");
}

TEST_F(SocialPlatformsTest, ReadingTheLocalUserFillsItFromTheServiceWhileItIsUnknown)
{
    Service().signedIn = true;
    Ref<sp::LocalUser> user = gc::GameCenterPlatform::New()->get_localUser();
    EXPECT_EQ(Text(user->get_id()), "G:1");
    // A different id shows whether the service is read again: the user is no longer unknown, so
    // "G:1" stays, even when asked through another platform object, as the user is shared.
    Service().id = "G:9";
    EXPECT_EQ(Text(gc::GameCenterPlatform::New()->get_localUser()->get_id()), "G:1");
}

TEST_F(SocialPlatformsTest, FriendsKeepTheirArrayWhenTheCountRepeats)
{
    SignIn();
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    platform->LoadFriends(nullptr, Answer());
    // A load arrives in steps: the count sets up the array, SetFriends fills one slot per friend,
    // and the trigger hands the array to the local user and answers the callback.
    gc::GameCenterPlatform::ClearFriends(2);
    gc::GameCenterPlatform::SetFriends(gc::GcUserProfileData{S("Two"), S("G:2"), 1, nullptr}, 0);
    gc::GameCenterPlatform::SetFriends(gc::GcUserProfileData{S("Three"), S("G:3"), 1, nullptr}, 1);
    gc::GameCenterPlatform::TriggerFriendsCallbackWrapper(1);
    Ref<gc::ProfileArray> first = platform->get_localUser()->get_friends();
    ASSERT_EQ(first->Count(), 2);
    EXPECT_EQ(Text((*first)[1]->get_userName()), "Three");

    // The same count keeps the array and the entries the new load does not write.
    gc::GameCenterPlatform::ClearFriends(2);
    gc::GameCenterPlatform::SetFriends(gc::GcUserProfileData{S("Four"), S("G:4"), 1, nullptr}, 0);
    gc::GameCenterPlatform::TriggerFriendsCallbackWrapper(1);
    // Compares the objects, not their contents: code holding the earlier array sees the new
    // entries, and "Three" stays because the second load wrote only slot 0.
    EXPECT_EQ(platform->get_localUser()->get_friends(), first.Get());
    EXPECT_EQ(Text((*first)[0]->get_userName()), "Four");
    EXPECT_EQ(Text((*first)[1]->get_userName()), "Three");
    // An image outside the array is logged twice and dropped.
    {
        LogEntryRecorder log;
        gc::GameCenterPlatform::SetFriendImage(nullptr, 5);
        EXPECT_EQ(LogEntryRecorder::Entries().size(), 2u);
    }
    // The refusal's name reaches the friends callback as well.
    CallSocialScript("FriendsCallbackWrapper", 0);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"answered true", "answered true", "answered false"}));
}

TEST_F(SocialPlatformsTest, DescriptionsAndAchievementsReachTheirCallbacks)
{
    SignIn();
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    platform->LoadAchievementDescriptions(Deliver<gc::DescriptionsCallback>());
    gc::GameCenterPlatform::ClearAchievementDescriptions(1);
    gc::GameCenterPlatform::SetAchievementDescription(
        gc::GcAchievementDescriptionData{S("lap"), S("Lap"), nullptr, S("done"), S("todo"), 0, 10}, 0);
    // Index 1 is past an array of one. Storing a description there raises, while a bad index for
    // its image, tried next, is only logged.
    EXPECT_EQ(Catch([] {
                  gc::GameCenterPlatform::SetAchievementDescription(
                      gc::GcAchievementDescriptionData{S("x"), S("X"), nullptr, S(""), S(""), 0, 1}, 1);
              }).className,
              "IndexOutOfRangeException");
    {
        LogEntryRecorder log;
        gc::GameCenterPlatform::SetAchievementDescriptionImage(nullptr, 3);
        EXPECT_EQ(LogEntryRecorder::Entries().size(), 1u);
    }
    gc::GameCenterPlatform::TriggerAchievementDescriptionCallback();

    platform->LoadAchievements(Deliver<gc::AchievementsCallback>());
    auto* records = vantor::ArrayOf<gc::GcAchievementData>::New(1);
    (*records)[0] = gc::GcAchievementData{S("lap"), 100.0, 1, 0, 86400};
    gc::GameCenterPlatform::AchievementCallbackWrapper(records);
    // A null record array raises before the callback runs, so Heard below has no third entry.
    EXPECT_EQ(Catch([] { gc::GameCenterPlatform::AchievementCallbackWrapper(nullptr); }).className,
              "NullReferenceException");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"delivered 1 | lap - Lap - done - todo - 10 - False",
                                                 "delivered 1 | lap - 100 - True - False - 01/02/1970 00:00:00"}));
    EXPECT_EQ(Service().calls, (std::vector<std::string>{"descriptions", "achievements"}));
}

TEST_F(SocialPlatformsTest, ReportsAndScoreQueriesGoToTheServiceAndAnswerTheStoredCallbacks)
{
    SignIn();
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    platform->ReportProgress(S("lap"), 40.0, Answer());
    // 2 to the power 40 does not fit in 32 bits, so "score 1099511627776 best" shows that the
    // value crosses the binding whole.
    platform->ReportScore(int64_t(1) << 40, S("best"), Answer());
    gc::GameCenterPlatform::ResetAllAchievements(Answer());
    platform->LoadScores(S("best"), Deliver<gc::ScoresCallback>());
    gc::GameCenterPlatform::ShowDefaultAchievementCompletionBanner(true);
    platform->ShowAchievementsUI();
    platform->ShowLeaderboardUI();
    gc::GameCenterPlatform::ShowLeaderboardUI(S("best"), sp::TimeScope::Week);
    // ShowLeaderboardUI without arguments sends no board and scope 2, and the week scope goes out
    // as 1.
    EXPECT_EQ(Service().calls,
              (std::vector<std::string>{"progress lap 40", "score 1099511627776 best", "reset", "scores best",
                                        "banner on", "show achievements", "show board (default) 2",
                                        "show board best 1"}));
    // Each kind of request has its own stored callback. The answers alternate between true and
    // false, so one delivered to the wrong place or with a fixed value would show.
    gc::GameCenterPlatform::ProgressCallbackWrapper(true);
    gc::GameCenterPlatform::ScoreCallbackWrapper(false);
    gc::GameCenterPlatform::TriggerResetAchievementCallback(true);
    auto* scores = vantor::ArrayOf<gc::GcScoreData>::New(1);
    (*scores)[0] = gc::GcScoreData{S("best"), 9, 0, 0, S("9"), S("G:2"), 1};
    gc::GameCenterPlatform::ScoreLoaderCallbackWrapper(scores);
    ASSERT_EQ(Heard().size(), 4u);
    EXPECT_EQ(Heard()[0], "answered true");
    EXPECT_EQ(Heard()[1], "answered false");
    EXPECT_EQ(Heard()[2], "answered true");
    EXPECT_EQ(Heard()[3], "delivered 1 | Rank: '1' Value: '9' Category: 'best' PlayerID: 'G:2' Date: '01/01/1970 "
                          "00:00:00'");
}

TEST_F(SocialPlatformsTest, BoardLoadsReadTheBoardAndKeepEveryWrapper)
{
    SignIn();
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    Ref<sp::Leaderboard> board = platform->CreateLeaderboard();
    board->set_id(S("best"));
    board->set_range(sp::Range::Make(3, 5));
    board->set_userScope(sp::UserScope::FriendsOnly);
    board->set_timeScope(sp::TimeScope::Today);
    platform->LoadScores(board.Get(), Answer());
    // Loading the same board again does not reuse its wrapper: a second one is made with its own
    // record, number 2.
    platform->LoadScores(board.Get(), Answer());
    // The user form ignores range and scope.
    Ref<sp::Leaderboard> filtered = platform->CreateLeaderboard();
    filtered->set_id(S("laps"));
    filtered->set_range(sp::Range::Make(7, 7));
    Ref<gc::StringArray> ids = gc::StringArray::New(1);
    (*ids)[0] = S("G:2");
    // With a user filter the ids go into the creation of the record, and the load asks for 1 to 10
    // with scopes 0 and 2 instead of the board's range of 7, 7.
    filtered->SetUserFilter(ids.Get());
    platform->LoadScores(filtered.Get(), Answer());
    EXPECT_EQ(Service().calls, (std::vector<std::string>{"create 1", "load 1 best 3 5 1 0", "create 2",
                                                         "load 2 best 3 5 1 0", "create 3 for 1", "load 3 laps 1 10 0 2"}));
    EXPECT_EQ(gc::GameCenterPlatform::m_GcBoards->Count(), 3);
    // The first wrapper of the board answers.
    Service().loading = true;
    EXPECT_TRUE(platform->GetLoading(board.Get()));
    gc::GameCenterPlatform::m_GcBoards->At(0)->Dispose();
    // The second wrapper of this board still has a record and the service still says loading, yet
    // the answer is false, because the search stops at the first wrapper that contains the board.
    EXPECT_FALSE(platform->GetLoading(board.Get()));
    EXPECT_EQ(gc::GameCenterPlatform::m_GcBoards->At(0)->m_InternalLeaderboard, nullptr);
    EXPECT_FALSE(platform->GetLoading(sp::Leaderboard::New()));

    // The board's results arrive on its wrapper, then the stored callback.
    Ref<gc::GcLeaderboard> wrapper = gc::GameCenterPlatform::m_GcBoards->At(1);
    auto* records = vantor::ArrayOf<gc::GcScoreData>::New(2);
    (*records)[0] = gc::GcScoreData{S("best"), 20, 0, 0, S("20"), S("G:3"), 3};
    (*records)[1] = gc::GcScoreData{S("best"), 10, 0, 0, S("10"), S("G:4"), 4};
    wrapper->SetScores(records);
    wrapper->SetLocalScore(gc::GcScoreData{S("best"), 7, 0, 0, S("7"), S("G:1"), 8});
    // 3000000000 is above the signed 32-bit limit of 2147483647, so it survives only if the range
    // stays unsigned throughout.
    wrapper->SetMaxRange(3000000000u);
    wrapper->SetTitle(S("Best times"));
    gc::GameCenterPlatform::LeaderboardCallbackWrapper(true);
    EXPECT_EQ(vantor::ArrayGetLength(board->get_scores()), 2u);
    EXPECT_EQ(vantor::Cast<sp::Score>(board->get_localUserScore())->get_rank(), 8);
    EXPECT_EQ(board->get_maxRange(), 3000000000u);
    EXPECT_EQ(Text(board->get_title()), "Best times");
    // Three loads each passed a callback, but they share one static slot, so a single answer is
    // heard.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"answered true"}));
    EXPECT_EQ(Catch([&] { wrapper->SetScores(nullptr); }).className, "NullReferenceException");
    // Without a board the results are dropped.
    Ref<gc::GcLeaderboard> empty = gc::GcLeaderboard::New(nullptr);
    // The same null array that raises on a wrapper with a board is ignored here, because the
    // missing board is checked first.
    empty->SetScores(nullptr);
    empty->SetMaxRange(1);
    EXPECT_FALSE(empty->Contains(board.Get()));
}

TEST_F(SocialPlatformsTest, ASecondLoadOfOneWrapperReleasesItsFirstRecord)
{
    Ref<gc::GcLeaderboard> wrapper = gc::GcLeaderboard::New(sp::Leaderboard::New());
    EXPECT_FALSE(wrapper->Loading()); // before any load
    wrapper->Internal_LoadScores(S("best"), 1, 10, 0, 2);
    wrapper->Internal_LoadScores(S("best"), 1, 10, 0, 2);
    // The second load creates record 2 and releases record 1, so a wrapper owns at most one record
    // at a time.
    EXPECT_EQ(Service().records, (std::vector<int>{2}));
    EXPECT_TRUE(wrapper->Loading());
    wrapper->Finalize();
    EXPECT_TRUE(Service().records.empty());
    // Finalize clears the pointer after releasing the record. The Dispose that follows finds
    // nothing to release, and the count stays at 2: one for the second load, one for Finalize.
    EXPECT_EQ(wrapper->m_InternalLeaderboard, nullptr);
    wrapper->Dispose();
    EXPECT_EQ(Service().released, 2);
}

TEST_F(SocialPlatformsTest, BadBoardsRaiseAfterTheirWrapperWasAppended)
{
    SignIn();
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    EXPECT_EQ(Catch([&] { platform->LoadScores(static_cast<vantor::Object*>(sp::Score::New(S("x"), 1)), Answer()); })
                  .className,
              "InvalidCastException");
    // An object of the wrong type fails at the cast, before a wrapper is made, so the list is
    // still empty.
    EXPECT_EQ(gc::GameCenterPlatform::m_GcBoards->Count(), 0);
    EXPECT_EQ(Catch([&] { platform->LoadScores(static_cast<vantor::Object*>(nullptr), Answer()); }).className,
              "NullReferenceException");
    Ref<sp::Leaderboard> board = sp::Leaderboard::New();
    board->SetUserFilter(nullptr);
    EXPECT_EQ(Catch([&] { platform->LoadScores(board.Get(), Answer()); }).className, "NullReferenceException");
    // The null board and the board with a null filter each left a wrapper behind, because the
    // wrapper is appended before the board is read. Neither got as far as creating a record.
    EXPECT_EQ(gc::GameCenterPlatform::m_GcBoards->Count(), 2);
    EXPECT_TRUE(Service().calls.empty());
}

TEST_F(SocialPlatformsTest, WithoutTheServiceTheBindingsAnswerAsUnavailable)
{
    SetGameCenterHostFunctions(nullptr);
    Ref<gc::GameCenterPlatform> platform = gc::GameCenterPlatform::New();
    platform->Authenticate(platform->get_localUser(), Answer());
    EXPECT_FALSE(gc::GameCenterPlatform::Internal_Authenticated());
    EXPECT_FALSE(gc::GameCenterPlatform::Internal_Underage());
    // The missing name is an empty string and not null, which Text would have shown as "(null)".
    EXPECT_EQ(Text(gc::GameCenterPlatform::Internal_UserName()), "");
    EXPECT_EQ(Text(gc::GameCenterPlatform::Internal_UserID()), "");
    EXPECT_EQ(gc::GameCenterPlatform::Internal_UserImage(), nullptr);
    gc::GameCenterPlatform::Internal_LoadFriends();
    gc::GameCenterPlatform::Internal_ShowLeaderboardUI();
    Ref<gc::GcLeaderboard> wrapper = gc::GcLeaderboard::New(sp::Leaderboard::New());
    // The callback is stored by hand because the load below is called directly on the wrapper,
    // past the platform's LoadScores that normally stores it.
    gc::GameCenterPlatform::s_LeaderboardCallback = Answer();
    wrapper->Internal_LoadScores(S("best"), 1, 10, 0, 2);
    EXPECT_FALSE(wrapper->Loading());
    wrapper->Dispose();
    // One answer is for Authenticate and one for the board load; without a service both are
    // refused instead of leaving the caller waiting.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"answered false", "answered false"}));
}
} // namespace
} // namespace socialtest
