/*
 * Runs the app shell with the host's game kit and checks which managed callbacks the native Game
 * Center code makes, with which arguments, in which frame and on which thread. Recording classes
 * are registered as the image KavraEngine.dll, and their methods write text lines into one shared
 * log. A frame hook starts counting at the display link's first frame, looks the classes up then,
 * and hands each frame number to the test's step, which issues requests. After the run the test
 * compares the log with an expected list. The log and counters are process-wide, so the fixture
 * clears the log before each run.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Classes/KavraAppController.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/GameKit.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Platform/Vantor/VantorRef.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/GameCenter.h"
#include "Runtime/iOS/GameCenterAchievements.h"

// A recording stand-in for the managed platform class and its records: every entry point logs its
// arguments with the frame it ran in and whether it ran on the main thread.
namespace gctest
{
// The one log the recorders append to, in call order. A local static is there on first use,
// whichever recorder runs first.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> s_Calls;
    return s_Calls;
}

// Written by the stepper before each step; it is 0 until the first counted frame of a process.
// Each log line carries its value.
int& Frame()
{
    static int s_Frame = 0;
    return s_Frame;
}

// Sticks at true once a recorder runs off the main thread; SetUp lowers it again.
bool& OffMainSeen()
{
    static bool s_Seen = false;
    return s_Seen;
}

// A line is the text, "@" and the frame, and "[worker]" when off the main thread, as in
// "Ping(7)@2[worker]". Tests cut at "@" when the frame doesn't matter, so the text before it must
// not contain that sign. There is no lock, so a worker has to be joined before the log is read.
void Record(const std::string& entry)
{
    if (!CurrentThreadIsMainThread())
        OffMainSeen() = true;
    Calls().push_back(entry + "@" + std::to_string(Frame()) + (CurrentThreadIsMainThread() ? "" : "[worker]"));
}

// Makes a null string visible as "null", which keeps it apart from an empty one.
std::string Text(vantor::ManagedString* text)
{
    return text == nullptr ? "null" : ScriptingStringToUtf8(text);
}

// Goes from the managed wrapper to the native texture through its cached pointer. "none" means a
// null argument, "unlinked" a wrapper without a native Texture2D behind it, and otherwise the size
// tells which picture arrived, such as 2x3 for the photo or 76x76 for the default image.
std::string TextureSize(void* texture)
{
    auto* object = texture != nullptr
                       ? static_cast<Object*>(ScriptingObjectGetCachedPtr(static_cast<ScriptingObjectPtr>(texture)))
                       : nullptr;
    auto* image = dynamic_cast<Texture2D*>(object);
    if (image == nullptr)
        return texture == nullptr ? "none" : "unlinked";
    return std::to_string(image->GetDataWidth()) + "x" + std::to_string(image->GetDataHeight());
}

// Managed mirror of the record the native side fills. It is passed by value to SetFriends and
// SetUser, so the order and width of its fields are a binary contract with
// GcUserProfileDataRecord.
struct GcUserProfileData
{
    VANTOR_DECLARE_CLASS(GcUserProfileData);
    vantor::Ref<vantor::ManagedString> userName;
    vantor::Ref<vantor::ManagedString> userID;
    int32_t isFriend;
    vantor::Ref<vantor::Object> image;
};
// Size and offset are checked at compile time, because a mismatch would otherwise show up as
// garbage strings or a crash inside a recorder.
static_assert(sizeof(GcUserProfileData) == sizeof(GcUserProfileDataRecord));
static_assert(offsetof(GcUserProfileData, isFriend) == offsetof(GcUserProfileDataRecord, isFriend));

// Mirror of the description record; the three strings, the image and the two 32-bit numbers around
// them must keep this order.
struct GcAchievementDescriptionData
{
    VANTOR_DECLARE_CLASS(GcAchievementDescriptionData);
    vantor::Ref<vantor::ManagedString> identifier;
    vantor::Ref<vantor::ManagedString> title;
    vantor::Ref<vantor::Object> image;
    vantor::Ref<vantor::ManagedString> achievedDescription;
    vantor::Ref<vantor::ManagedString> unachievedDescription;
    int32_t hidden;
    int32_t points;
};
static_assert(sizeof(GcAchievementDescriptionData) == sizeof(GcAchievementDescriptionDataRecord));

// Mirror of the achievement record, delivered as array elements, so its size is also the stride of
// the array.
struct GcAchievementData
{
    VANTOR_DECLARE_CLASS(GcAchievementData);
    vantor::Ref<vantor::ManagedString> identifier;
    double percentCompleted;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate;
};
static_assert(sizeof(GcAchievementData) == sizeof(GcAchievementDataRecord));
// The last field's offset depends on the fields before it, so checking it also guards the double
// and the three 32-bit numbers in front.
static_assert(offsetof(GcAchievementData, lastReportedDate) == offsetof(GcAchievementDataRecord, lastReportedDate));

// The 64-bit score travels as two 32-bit halves. 4294967301 is 1 x 2^32 + 5, so valueLow is 5 and
// valueHigh is 1.
struct GcScoreData
{
    VANTOR_DECLARE_CLASS(GcScoreData);
    vantor::Ref<vantor::ManagedString> category;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date;
    vantor::Ref<vantor::ManagedString> formattedValue;
    vantor::Ref<vantor::ManagedString> playerID;
    int32_t rank;
};
static_assert(sizeof(GcScoreData) == sizeof(GcScoreDataRecord));
// These two fields follow the runs of 32-bit numbers and references, where padding would first
// shift the layout.
static_assert(offsetof(GcScoreData, formattedValue) == offsetof(GcScoreDataRecord, formattedValue) &&
              offsetof(GcScoreData, rank) == offsetof(GcScoreDataRecord, rank));

// Category, low/high value, formatted value, player and rank, as in "best:5/1:big:G:2:1". The date
// is left out, so no test here pins it.
std::string ScoreText(const GcScoreData& score)
{
    return Text(score.category.Get()) + ":" + std::to_string(score.valueLow) + "/" + std::to_string(score.valueHigh) +
           ":" + Text(score.formattedValue.Get()) + ":" + Text(score.playerID.Get()) + ":" + std::to_string(score.rank);
}

void NoArgument(const char* name)
{
    Record(name);
}

// Makes a recorder for static methods with one int argument. The first and last parameters belong
// to the runtime's calling convention (target object and method) and are unused, but must stay for
// the call to match.
#define GC_INT_METHOD(NAME)                                                                                  \
    void NAME(void*, int32_t value, const vantor::Method*) { Record(std::string(#NAME "(") + std::to_string(value) + ")"); }
GC_INT_METHOD(AuthenticateCallbackWrapper)
GC_INT_METHOD(ClearFriends)
GC_INT_METHOD(ClearUsers)
GC_INT_METHOD(TriggerFriendsCallbackWrapper)
GC_INT_METHOD(FriendsCallbackWrapper)
GC_INT_METHOD(ClearAchievementDescriptions)
GC_INT_METHOD(ProgressCallbackWrapper)
GC_INT_METHOD(TriggerResetAchievementCallback)
GC_INT_METHOD(ScoreCallbackWrapper)
GC_INT_METHOD(LeaderboardCallbackWrapper)
GC_INT_METHOD(Ping)
#undef GC_INT_METHOD

void TriggerUsersCallbackWrapper(void*, const vantor::Method*)
{
    NoArgument("TriggerUsersCallbackWrapper");
}
void TriggerAchievementDescriptionCallback(void*, const vantor::Method*)
{
    NoArgument("TriggerAchievementDescriptionCallback");
}
// The struct arrives by value, as the managed signature has it. Logged as name, id, friend flag
// and index; the image isn't logged here, as pictures come through SetFriendImage.
void SetFriends(void*, GcUserProfileData data, int32_t index, const vantor::Method*)
{
    Record("SetFriends(" + Text(data.userName.Get()) + "," + Text(data.userID.Get()) + "," +
           std::to_string(data.isFriend) + "," + std::to_string(index) + ")");
}
// Logs no user id, unlike SetFriends.
void SetUser(void*, GcUserProfileData data, int32_t index, const vantor::Method*)
{
    Record("SetUser(" + Text(data.userName.Get()) + "," + std::to_string(data.isFriend) + "," + std::to_string(index) + ")");
}
void SetFriendImage(void*, vantor::Object* texture, int32_t index, const vantor::Method*)
{
    Record("SetFriendImage(" + TextureSize(texture) + "," + std::to_string(index) + ")");
}
void SetUserImage(void*, vantor::Object* texture, int32_t index, const vantor::Method*)
{
    Record("SetUserImage(" + TextureSize(texture) + "," + std::to_string(index) + ")");
}
// The two description texts and the image are not logged, so a difference there goes unnoticed by
// these tests.
void SetAchievementDescription(void*, GcAchievementDescriptionData data, int32_t index, const vantor::Method*)
{
    Record("SetAchievementDescription(" + Text(data.identifier.Get()) + "," + Text(data.title.Get()) + "," +
           std::to_string(data.hidden) + "," + std::to_string(data.points) + "," + std::to_string(index) + ")");
}
void SetAchievementDescriptionImage(void*, vantor::Object* texture, int32_t index, const vantor::Method*)
{
    Record("SetAchievementDescriptionImage(" + TextureSize(texture) + "," + std::to_string(index) + ")");
}
// A null array and an empty one both print as "[]", so the log can't tell them apart. The
// percentage is cut to a whole number: 60.5 would read 60.
void AchievementCallbackWrapper(void*, vantor::ArrayOf<GcAchievementData>* achievements, const vantor::Method*)
{
    std::string text = "AchievementCallbackWrapper[";
    for (uint64_t i = 0; achievements != nullptr && i < achievements->length; ++i)
    {
        const GcAchievementData& a = (*achievements)[int64_t(i)];
        text += (i ? " " : "") + Text(a.identifier.Get()) + ":" + std::to_string(int(a.percentCompleted)) + ":" +
                std::to_string(a.completed);
    }
    Record(text + "]");
}
// Same form as AchievementCallbackWrapper, with ScoreText for each element and a blank between
// them.
void ScoreLoaderCallbackWrapper(void*, vantor::ArrayOf<GcScoreData>* scores, const vantor::Method*)
{
    std::string text = "ScoreLoaderCallbackWrapper[";
    for (uint64_t i = 0; scores != nullptr && i < scores->length; ++i)
        text += (i ? " " : "") + ScoreText((*scores)[int64_t(i)]);
    Record(text + "]");
}

// Wrappers of the textures handed to scripts.
struct EngineObject : vantor::Object
{
    VANTOR_DECLARE_CLASS(EngineObject);
    // These two fields repeat the head of the engine's own managed object, so the native code can
    // store its link in a wrapper and TextureSize can read it back.
    int32_t m_InstanceID;
    void* m_CachedPtr;
};
struct Texture2DWrapper : EngineObject
{
    VANTOR_DECLARE_CLASS(Texture2DWrapper);
};

// Has no data; it exists so that the static recorders have a class to be found under.
struct GameCenterPlatform : vantor::Object
{
    VANTOR_DECLARE_CLASS(GameCenterPlatform);
};

// The managed leaderboard's instance methods.
struct GcLeaderboard : vantor::Object
{
    VANTOR_DECLARE_CLASS(GcLeaderboard);
    // The slot for the native leaderboard. The tests hold the native pointer themselves and don't
    // read it.
    void* m_InternalLeaderboard;

};
// An instance method of the leaderboard: the first parameter is the managed board, which isn't
// logged, so the log alone doesn't say which board was addressed.
void SetScores(void*, vantor::ArrayOf<GcScoreData>* scores, const vantor::Method*)
{
    std::string text = "SetScores[";
    for (uint64_t i = 0; scores != nullptr && i < scores->length; ++i)
        text += (i ? " " : "") + ScoreText((*scores)[int64_t(i)]);
    Record(text + "]");
}
void SetLocalScore(void*, GcScoreData score, const vantor::Method*)
{
    Record("SetLocalScore(" + ScoreText(score) + ")");
}
// Takes an unsigned argument; LookUpSocialClasses fetches the UInt32 class into the script
// manager's common classes.
void SetMaxRange(void*, uint32_t maxRange, const vantor::Method*)
{
    Record("SetMaxRange(" + std::to_string(maxRange) + ")");
}
void SetTitle(void*, vantor::ManagedString* title, const vantor::Method*)
{
    Record("SetTitle(" + Text(title) + ")");
}
} // namespace gctest

// Describes the C++ type to the runtime under its managed namespace and name. LookUpSocialClasses
// asks for exactly these strings, and native calls name their methods by the strings below, so a
// changed spelling breaks the lookup and not the build.
VANTOR_CLASS_BEGIN(gctest::GcUserProfileData, "KavraEngine.SocialPlatforms.GameCenter", "GcUserProfileData",
                   vantor::ValueType, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(userName, vantor::kFieldPublic)
VANTOR_FIELD(userID, vantor::kFieldPublic)
VANTOR_FIELD(isFriend, vantor::kFieldPublic)
VANTOR_FIELD(image, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::GcAchievementDescriptionData, "KavraEngine.SocialPlatforms.GameCenter",
                   "GcAchievementDescriptionData", vantor::ValueType, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(identifier, vantor::kFieldPublic)
VANTOR_FIELD(title, vantor::kFieldPublic)
VANTOR_FIELD(image, vantor::kFieldPublic)
VANTOR_FIELD(achievedDescription, vantor::kFieldPublic)
VANTOR_FIELD(unachievedDescription, vantor::kFieldPublic)
VANTOR_FIELD(hidden, vantor::kFieldPublic)
VANTOR_FIELD(points, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::GcAchievementData, "KavraEngine.SocialPlatforms.GameCenter", "GcAchievementData",
                   vantor::ValueType, vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(identifier, vantor::kFieldPublic)
VANTOR_FIELD(percentCompleted, vantor::kFieldPublic)
VANTOR_FIELD(completed, vantor::kFieldPublic)
VANTOR_FIELD(hidden, vantor::kFieldPublic)
VANTOR_FIELD(lastReportedDate, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::GcScoreData, "KavraEngine.SocialPlatforms.GameCenter", "GcScoreData", vantor::ValueType,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(category, vantor::kFieldPublic)
VANTOR_FIELD(valueLow, vantor::kFieldPublic)
VANTOR_FIELD(valueHigh, vantor::kFieldPublic)
VANTOR_FIELD(date, vantor::kFieldPublic)
VANTOR_FIELD(formattedValue, vantor::kFieldPublic)
VANTOR_FIELD(playerID, vantor::kFieldPublic)
VANTOR_FIELD(rank, vantor::kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::EngineObject, "KavraEngine", "Object", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(m_InstanceID, vantor::kFieldPrivate)
VANTOR_FIELD(m_CachedPtr, vantor::kFieldPrivate)
VANTOR_CLASS_END()
VANTOR_CLASS_BEGIN(gctest::Texture2DWrapper, "KavraEngine", "Texture2D", gctest::EngineObject, vantor::kTypePublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::GameCenterPlatform, "KavraEngine.SocialPlatforms.GameCenter", "GameCenterPlatform",
                   vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("AuthenticateCallbackWrapper", &gctest::AuthenticateCallbackWrapper)
VANTOR_STATIC_METHOD("ClearFriends", &gctest::ClearFriends)
VANTOR_STATIC_METHOD("ClearUsers", &gctest::ClearUsers)
VANTOR_STATIC_METHOD("SetFriends", &gctest::SetFriends)
VANTOR_STATIC_METHOD("SetUser", &gctest::SetUser)
VANTOR_STATIC_METHOD("SetFriendImage", &gctest::SetFriendImage)
VANTOR_STATIC_METHOD("SetUserImage", &gctest::SetUserImage)
VANTOR_STATIC_METHOD("TriggerFriendsCallbackWrapper", &gctest::TriggerFriendsCallbackWrapper)
VANTOR_STATIC_METHOD("TriggerUsersCallbackWrapper", &gctest::TriggerUsersCallbackWrapper)
VANTOR_STATIC_METHOD("FriendsCallbackWrapper", &gctest::FriendsCallbackWrapper)
VANTOR_STATIC_METHOD("ClearAchievementDescriptions", &gctest::ClearAchievementDescriptions)
VANTOR_STATIC_METHOD("SetAchievementDescription", &gctest::SetAchievementDescription)
VANTOR_STATIC_METHOD("SetAchievementDescriptionImage", &gctest::SetAchievementDescriptionImage)
VANTOR_STATIC_METHOD("TriggerAchievementDescriptionCallback", &gctest::TriggerAchievementDescriptionCallback)
VANTOR_STATIC_METHOD("AchievementCallbackWrapper", &gctest::AchievementCallbackWrapper)
VANTOR_STATIC_METHOD("ProgressCallbackWrapper", &gctest::ProgressCallbackWrapper)
VANTOR_STATIC_METHOD("TriggerResetAchievementCallback", &gctest::TriggerResetAchievementCallback)
VANTOR_STATIC_METHOD("ScoreCallbackWrapper", &gctest::ScoreCallbackWrapper)
VANTOR_STATIC_METHOD("ScoreLoaderCallbackWrapper", &gctest::ScoreLoaderCallbackWrapper)
VANTOR_STATIC_METHOD("LeaderboardCallbackWrapper", &gctest::LeaderboardCallbackWrapper)
VANTOR_STATIC_METHOD("Ping", &gctest::Ping)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(gctest::GcLeaderboard, "KavraEngine.SocialPlatforms.GameCenter", "GcLeaderboard", vantor::Object,
                   vantor::kTypePublic)
VANTOR_FIELD(m_InternalLeaderboard, vantor::kFieldPrivate)
VANTOR_METHOD("SetScores", &gctest::SetScores)
VANTOR_METHOD("SetLocalScore", &gctest::SetLocalScore)
VANTOR_METHOD("SetMaxRange", &gctest::SetMaxRange)
VANTOR_METHOD("SetTitle", &gctest::SetTitle)
VANTOR_CLASS_END()

namespace
{
using shelltest::FrameHook;

// The test bundle's script manager lists no assemblies: the classes are looked up once the engine runs.
void LookUpSocialClasses()
{
    // Fills the entries of the script manager's common classes that the social code needs. It runs
    // in the first counted frame, since the script manager has to be up first.
    CommonScriptingClasses& classes = GetScriptManagerRecord().commonClasses;
    ScriptingImagePtr image = ScriptingFindAssemblyImage("KavraEngine.dll");
    const char* space = "KavraEngine.SocialPlatforms.GameCenter";
    classes.gameCenterPlatform = ScriptingClassFromName(image, space, "GameCenterPlatform");
    classes.gcUserProfileData = ScriptingClassFromName(image, space, "GcUserProfileData");
    classes.gcAchievementDescriptionData = ScriptingClassFromName(image, space, "GcAchievementDescriptionData");
    classes.gcAchievementData = ScriptingClassFromName(image, space, "GcAchievementData");
    classes.gcScoreData = ScriptingClassFromName(image, space, "GcScoreData");
    classes.uInt_32 = FindScriptingClass("mscorlib.dll", "System", "UInt32");
    // Texture wrappers come from the image's KavraEngine.Texture2D.
    std::vector<ScriptingImagePtr>& images = GetScriptManagerRecord().images;
    // The image is added once, so the list has no duplicate if it is already known.
    if (std::find(images.begin(), images.end(), image) == images.end())
        images.push_back(image);
    // Comes after the image is in the list, because the rebuilt table is what ties the native
    // Texture2D to the wrapper class above.
    GetScriptingManagerPtr()->RebuildClassIDToScriptingClass();
}

// A 2 x 3 PNG (the kit reads only the header's size; the image loader decodes the whole file).
void WritePhoto(const std::string& path, int width, int height)
{
    // Four bytes a pixel, each 200; a 2 x 3 picture needs 24 bytes in rows of 8. Tests tell
    // pictures apart by size, so the colour doesn't matter.
    std::vector<uint8_t> pixels(size_t(width * height * 4), 200);
    ImageReference image(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    ASSERT_TRUE(SaveImageAsPNG(image, path.c_str()));
}

// Base of the tests here. It registers the recording classes, resets the game center state around
// each run and supplies the frame counter, the data file and the log search.
class GameCenterRunTest : public shelltest::ShellRunTest
{
protected:
    void SetUp() override
    {
        // Static, so the table stays valid after SetUp returns.
        static const vantor::DescribeFn kImage[] = {
            &gctest::GcUserProfileData::VantorDescribe, &gctest::GcAchievementDescriptionData::VantorDescribe,
            &gctest::GcAchievementData::VantorDescribe, &gctest::GcScoreData::VantorDescribe,
            &gctest::GameCenterPlatform::VantorDescribe, &gctest::GcLeaderboard::VantorDescribe,
            &gctest::EngineObject::VantorDescribe,       &gctest::Texture2DWrapper::VantorDescribe};
        // Registered before the shell is set up, so the image is there when the engine starts and
        // its classes are looked up.
        vantor::RegisterImage("KavraEngine.dll", kImage);
        gctest::Calls().clear();
        gctest::OffMainSeen() = false;
        ResetGameCenterForNewRun();
        ShellRunTest::SetUp();
    }
    void TearDown() override
    {
        // The shell goes down first and the game center is reset after it; the reverse order would
        // reset state a running shell might still use.
        ShellRunTest::TearDown();
        ResetGameCenterForNewRun();
    }

    // The frame hook that calls `step` in every frame from the display link's first frame on, with the
    // frame's number counted from there (1, 2, ...).
    static std::function<void(int)> Stepper(std::function<void(int)> step)
    {
        // The counter is held by a shared pointer, because std::function copies its callable and
        // the copies must go on counting together.
        auto started = std::make_shared<int>(0);
        return [started, step](int) {
            KavraAppController* controller = KavraAppController::Current();
            // Frames before the display link exists are not counted, so "frame 1" means the same
            // moment in each run, however long the start takes. Once counting has begun the link
            // is no longer asked for.
            if (*started == 0 && (controller == nullptr || controller->kavraDisplayLink() == nullptr))
                return;
            if (*started == 0)
                LookUpSocialClasses();
            // The number is published before the step runs, so calls made directly from the step
            // are stamped with that step's frame.
            gctest::Frame() = ++*started;
            step(*started);
        };
    }

    shelltest::RunResult RunFrames(std::vector<std::string> arguments, std::function<void(int)> step)
    {
        // The hook must be in place before Run, which returns when the app has ended. Steps may
        // therefore capture the test's locals by reference.
        FrameHook() = Stepper(std::move(step));
        return Run(std::move(arguments));
    }

    // Writes the kit's answers into the test's folder and returns the path for the --gamecenter
    // argument.
    std::string DataFile(const std::string& json)
    {
        std::string path = folder / "gamecenter.json";
        shelltest::WriteFile(path, json);
        return path;
    }

    // The calls from the first one whose text starts with the prefix.
    static std::vector<std::string> From(const std::string& prefix)
    {
        const std::vector<std::string>& all = gctest::Calls();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i].rfind(prefix, 0) == 0)
                return std::vector<std::string>(all.begin() + ptrdiff_t(i), all.end());
        return {};
    }
};

// No --gamecenter argument is given, so the kit is off. Each request must still be answered with a
// failure or an empty result, or scripts would wait for ever.
TEST_F(GameCenterRunTest, WithTheKitOffEveryOperationAnswersItsFailureAtOnce)
{
    std::string defaultImage;
    shelltest::RunResult run = RunFrames({"--ticks", "60"}, [&](int frame) {
        GameCenter& center = GetGameCenter();
        // The requests are made in one frame, so the log shows which answers come at once and
        // which are queued.
        if (frame == 2)
        {
            EXPECT_FALSE(center.available);
            center.Authenticate();
            center.LoadFriends();
            center.LoadUsers(nullptr);
            center.LoadAchievementDescriptions();
            center.LoadAchievements();
            center.ReportProgress("a", 10.0);
            center.ResetAllAchievements();
            center.ReportScore(5, "best");
            center.LoadScores("best");
            // The two view requests have no entry in the expected list below: with the kit off
            // they call nothing back.
            center.ShowAchievementsUI();
            center.ShowLeaderboardUI(nullptr, 2);
            EXPECT_FALSE(center.IsAuthenticated());
            EXPECT_EQ(center.GetUserName(), "");
            EXPECT_EQ(center.GetUserID(), "");
            // Measured inside the step, while the engine and its textures are alive; after the run
            // the wrapper could not be followed.
            defaultImage = gctest::TextureSize(center.GetUserImage());
        }
    });
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_EQ(defaultImage, "76x76");
    // Direct answers in the asking frame; queued ones one per frame afterwards, in order.
    EXPECT_EQ(gctest::Calls(),
              (std::vector<std::string>{"AuthenticateCallbackWrapper(0)@2", "FriendsCallbackWrapper(0)@2",
                                        "AchievementCallbackWrapper[]@2", "ScoreLoaderCallbackWrapper[]@2",
                                        "TriggerUsersCallbackWrapper@2", "ClearAchievementDescriptions(0)@3",
                                        "TriggerAchievementDescriptionCallback@4", "ProgressCallbackWrapper(0)@5",
                                        "TriggerResetAchievementCallback(0)@6", "ScoreCallbackWrapper(0)@7"}));
}

// Covers sign-in with a photo, a second sign-in request, and a friend list whose photos are good,
// failing and missing.
TEST_F(GameCenterRunTest, SignInAnswersAfterThePhotoAndFriendsArriveInOrder)
{
    WritePhoto(folder / "me.png", 2, 3);
    WritePhoto(folder / "two.png", 4, 4);
    // Answers are delayed by 0.05 seconds, so replies arrive in later frames than the requests.
    // The three friends differ just in their photo: a 4 x 4 file, a failure, and none.
    std::string data = DataFile(R"({"delay": 0.05, "localPlayer": {"alias": "Me", "playerID": "G:1", "photo": "me.png"},
        "friends": ["G:2", "G:3", "G:4"],
        "players": {"G:2": {"alias": "Two", "photo": "two.png"}, "G:3": {"alias": "Three", "photo": "error"},
                    "G:4": {"alias": "Four"}}})");
    int authenticatedAt = 0;
    bool secondAnswerDirect = false;
    std::string image;
    shelltest::RunResult run = RunFrames({"--gamecenter", data, "--ticks", "160"}, [&](int frame) {
        GameCenter& center = GetGameCenter();
        if (frame == 1)
        {
            EXPECT_TRUE(center.available);
            center.Authenticate();
            // Asks for no users, so the reply needs nothing from the kit and comes first in the
            // log, ahead of the sign-in.
            center.LoadUsers(nullptr);
        }
        // Keeps the first frame in which the player counts as signed in; the callback must come
        // later than this.
        if (authenticatedAt == 0 && center.IsAuthenticated())
            authenticatedAt = frame;
        if (frame == 20)
        {
            size_t before = gctest::Calls().size();
            center.Authenticate();
            // When already signed in, the answer must come inside the call itself: exactly one new
            // line, stamped with frame 20.
            secondAnswerDirect = gctest::Calls().size() == before + 1 &&
                                 gctest::Calls().back() == "AuthenticateCallbackWrapper(1)@20";
            EXPECT_EQ(center.GetUserName(), "Me");
            EXPECT_EQ(center.GetUserID(), "G:1");
            image = gctest::TextureSize(center.GetUserImage());
            center.LoadFriends();
        }
    });
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(secondAnswerDirect);
    EXPECT_EQ(image, "2x3");
    EXPECT_FALSE(gctest::OffMainSeen());
    // The empty user list: only the trigger, the next frame.
    ASSERT_FALSE(gctest::Calls().empty());
    EXPECT_EQ(gctest::Calls()[0], "TriggerUsersCallbackWrapper@1");
    // The sign-in answer comes after the photo, a frame or more after the player signed in.
    std::vector<std::string> answer = From("AuthenticateCallbackWrapper(1)");
    ASSERT_FALSE(answer.empty());
    // Takes the digits after "@"; atoi stops at the first character that isn't one.
    int answeredAt = std::atoi(answer[0].substr(answer[0].find('@') + 1).c_str());
    EXPECT_GT(answeredAt, authenticatedAt);
    std::vector<std::string> friends = From("ClearFriends");
    // One clear, three friends, three images and one trigger make 8. The whole log is printed on a
    // mismatch.
    ASSERT_EQ(friends.size(), 8u) << testing::PrintToString(gctest::Calls());
    // The suffix "@N" of the clear is reused for the three friends, which pins that the list is
    // filled in one frame, whatever its number.
    std::string at = friends[0].substr(friends[0].find('@'));
    EXPECT_EQ(friends[0], "ClearFriends(3)" + at);
    EXPECT_EQ(friends[1], "SetFriends(Two,G:2,1,0)" + at);
    EXPECT_EQ(friends[2], "SetFriends(Three,G:3,1,1)" + at);
    EXPECT_EQ(friends[3], "SetFriends(Four,G:4,1,2)" + at);
    // Photos in arrival order (request order here); a failed or missing photo gives the default image.
    EXPECT_EQ(friends[4].substr(0, friends[4].find('@')), "SetFriendImage(4x4,0)");
    EXPECT_EQ(friends[5].substr(0, friends[5].find('@')), "SetFriendImage(76x76,1)");
    EXPECT_EQ(friends[6].substr(0, friends[6].find('@')), "SetFriendImage(76x76,2)");
    EXPECT_NE(friends[7].find("TriggerFriendsCallbackWrapper(1)@"), std::string::npos);
    // The trigger has to run in another frame than the last image, so scripts find the pictures in
    // place.
    EXPECT_NE(friends[7].substr(friends[7].find('@')), friends[6].substr(friends[6].find('@')));
}

// Follows the cached percentages through a load, three reports and a reset. The steps are ten
// frames apart, which leaves each answer time to arrive before the next request.
TEST_F(GameCenterRunTest, ProgressReportsAnswerOnceAndFollowTheCache)
{
    std::string data = DataFile(R"({"achievements": {"low": {"percentComplete": 60}, "done": {"percentComplete": 100}}})");
    shelltest::RunResult run = RunFrames({"--gamecenter", data, "--ticks", "220"}, [&](int frame) {
        GameCenter& center = GetGameCenter();
        if (frame == 1)
            center.Authenticate();
        if (frame == 10)
            center.LoadAchievements();
        // 50 is below the loaded 60, so the report is refused and answered with 0.
        if (frame == 20)
            center.ReportProgress("low", 50.0);
        // 70 is above 60, so it is accepted, answered with 1, and becomes the cached value that
        // frame 60 reads.
        if (frame == 30)
            center.ReportProgress("low", 70.0);
        // Already at 100, so reporting 100 again is no progress and gives 0.
        if (frame == 40)
            center.ReportProgress("done", 100.0);
        if (frame == 50)
            center.ResetAllAchievements();
        if (frame == 60)
        {
            // A reset keeps the cache until achievements are loaded again.
            EXPECT_EQ(GetCachedAchievementPercent("low"), 70.0);
            center.LoadAchievements();
        }
    });
    ASSERT_EQ(run.status, 0) << run.log;
    std::vector<std::string> progress;
    // Keeps progress, achievement and reset lines and drops the frame numbers, since the order is
    // what counts here.
    for (const std::string& call : gctest::Calls())
        if (call.rfind("ProgressCallbackWrapper", 0) == 0 || call.rfind("Achievement", 0) == 0 ||
            call.rfind("TriggerReset", 0) == 0)
            progress.push_back(call.substr(0, call.find('@')));
    // "done" comes before "low", although the data names "low" first. The final "[]" is the load
    // after the reset.
    EXPECT_EQ(progress, (std::vector<std::string>{"AchievementCallbackWrapper[done:100:1 low:60:0]",
                                                  "ProgressCallbackWrapper(0)", "ProgressCallbackWrapper(1)",
                                                  "ProgressCallbackWrapper(0)", "TriggerResetAchievementCallback(1)",
                                                  "AchievementCallbackWrapper[]"}));
}

// Loads the same board by a plain query and by two native leaderboards, one of them released
// before its answer comes.
TEST_F(GameCenterRunTest, ScoresLoadForQueriesAndManagedBoards)
{
    // The first value doesn't fit in 32 bits, so it checks both halves. Two scores have no
    // formattedValue and must arrive with a null string, not an empty one.
    std::string data = DataFile(R"({"leaderboards": {"best": {"title": "Best times", "maxRange": 3,
        "scores": [{"playerID": "G:2", "value": 4294967301, "formattedValue": "big", "rank": 1},
                   {"playerID": "G:3", "value": 20, "rank": 2}, {"playerID": "G:4", "value": 10, "rank": 3}],
        "localPlayerScore": {"value": 7, "formattedValue": "7", "rank": 4}}}})");
    NativeLeaderboard* disposed = nullptr;
    NativeLeaderboard* kept = nullptr;
    bool loadingWhileAsked = false;
    shelltest::RunResult run = RunFrames({"--gamecenter", data, "--ticks", "160"}, [&](int frame) {
        GameCenter& center = GetGameCenter();
        if (frame == 1)
            center.Authenticate();
        if (frame == 10)
            center.LoadScores("best");
        if (frame == 20)
        {
            ScriptingClassPtr klass = ScriptingClassFromName(ScriptingFindAssemblyImage("KavraEngine.dll"),
                                                             "KavraEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
            kept = NativeLeaderboard::Create(ScriptingObjectNew(klass));
            // Asks from rank 2 for up to 5 scores. The board has just three, so ranks 2 and 3 are
            // delivered.
            kept->Load("best", 2, 5, 0, 1);
            // Read right after the request, before an answer can arrive; it must be true here and
            // false by frame 40.
            loadingWhileAsked = kept->IsLoading();
            disposed = NativeLeaderboard::Create(ScriptingObjectNew(klass));
            disposed->Load("best", 1, 10, 0, 2);
            // Released with its request still open. The late reply must neither touch the released
            // board nor reach the script.
            NativeLeaderboard::Release(disposed);
        }
        if (frame == 40)
        {
            EXPECT_FALSE(kept->IsLoading());
            NativeLeaderboard::Release(kept);
        }
    });
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(loadingWhileAsked);
    std::vector<std::string> seen;
    // The sign-in line is left out and the frames are cut, as the test is about the order of the
    // score calls.
    for (const std::string& call : gctest::Calls())
        if (call.rfind("Authenticate", 0) != 0)
            seen.push_back(call.substr(0, call.find('@')));
    // The single query asks for the first score only; the board gets its range, then its local score, range
    // and title, then the queued success; the disposed board delivers nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"ScoreLoaderCallbackWrapper[best:5/1:big:G:2:1]",
                                              "SetScores[best:20/0:null:G:3:2 best:10/0:null:G:4:3]",
                                              "SetLocalScore(best:7/0:7:G:1000000001:4)", "SetMaxRange(3)",
                                              "SetTitle(Best times)", "LeaderboardCallbackWrapper(1)"}));
}

// Plays the user's side from a script file: it completes the sign-in and closes two kit views. The
// test looks at the presented view between those events.
TEST_F(GameCenterRunTest, TheSignInViewAndTheKitViewsAreAnsweredByTheScript)
{
    std::string data = DataFile(R"({"authenticate": "controller"})");
    // The numbers are application turns. Each check below sits between two events: sign-in is seen
    // at 50 and answered at 60, and views opened at 70 and 110 are closed at 100 and 140.
    shelltest::WriteFile(folder / "script.txt", "@60 gc-auth ok\n@100 gc-view-done\n@140 gc-view-done\n");
    bool presentedSignIn = false;
    bool achievementsShown = false;
    bool boardShown = false;
    bool allDismissed = false;
    // One latch per step, as turns may not map one to one to frames; "at or past turn N" together
    // with the latch makes a step run once even if N itself is skipped.
    bool asked[4] = {};
    shelltest::RunResult run =
        RunFrames({"--gamecenter", data, "--script", folder / "script.txt", "--ticks", "170"}, [&](int frame) {
            GameCenter& center = GetGameCenter();
            auto* root = static_cast<ViewController*>(KavraGetRootViewController());
            // Read before this frame's requests, so a view opened below is first visible here in a
            // later frame. The checks come 20 turns after the opening.
            const ViewController* shown = root->GetPresentedViewController().get();
            int64_t turn = Application::Shared()->GetTurn();
            if (frame == 1)
                center.Authenticate();
            if (turn >= 50 && !asked[0])
                asked[0] = true, presentedSignIn = dynamic_cast<const gamekit::SignInViewController*>(shown) != nullptr;
            if (turn >= 70 && !asked[1])
                asked[1] = true, center.ShowAchievementsUI();
            if (turn >= 90 && !asked[2])
            {
                asked[2] = true;
                achievementsShown = dynamic_cast<const gamekit::AchievementViewController*>(shown) != nullptr;
            }
            if (turn >= 110 && !asked[3])
                asked[3] = true, center.ShowLeaderboardUI("best", 1);
            // Looks again in each frame until the board is seen, so a late presentation still
            // counts if it comes before the script closes it.
            if (turn >= 130 && asked[3] && !boardShown)
                boardShown = dynamic_cast<const gamekit::LeaderboardViewController*>(shown) != nullptr;
            // Overwritten in each frame from turn 150 on, so the state in the last frame decides.
            if (turn >= 150)
                allDismissed = shown == nullptr;
        });
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_TRUE(presentedSignIn);
    EXPECT_TRUE(achievementsShown);
    EXPECT_TRUE(boardShown);
    EXPECT_TRUE(allDismissed);
    std::vector<std::string> answer = From("AuthenticateCallbackWrapper");
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0].substr(0, answer[0].find('@')), "AuthenticateCallbackWrapper(1)");
}

// A script call made from a plain std::thread must work although the runtime hasn't seen that
// thread before.
TEST_F(GameCenterRunTest, ADirectCallFromAnotherThreadAttachesThatThread)
{
    shelltest::RunResult run = RunFrames({"--ticks", "40"}, [&](int frame) {
        if (frame == 2)
            std::thread([] { CallSocialScript("Ping", 7); }).join();
    });
    ASSERT_EQ(run.status, 0) << run.log;
    // The "[worker]" mark shows the call ran on the asking thread and wasn't queued for the main
    // one.
    EXPECT_EQ(gctest::Calls(), (std::vector<std::string>{"Ping(7)@2[worker]"}));
}
} // namespace
