/*
 * Links scripts to the platform's game service: it resolves the service's classes, signs the local
 * player in, loads friends and other players, and turns their names and photos into managed
 * strings and textures. Answers of the service pass through RunOnMainRunLoop, and the data then
 * goes to script by direct calls that find a managed method by name. Messages that close a
 * request, such as the end of a player list, go through the locked queue, so they run after the
 * direct calls that filled the list. GetGameCenter makes the one record on demand, and
 * ResetGameCenterForNewRun clears the shared state.
 */
#include "Runtime/iOS/GameCenter.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include "Platform/Host/Application.h"
#include "Platform/Host/GameKit.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Threads/Mutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Scripting/CallbackThreadTable.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/GameCenterAchievements.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
constexpr const char* kGameKitClassNames[] = {"GKLeaderboardViewController", "GKScore", "GKAchievement",
                                              "GKAchievementDescription", "GKLeaderboard", "GKPlayer",
                                              "GKAchievementViewController", "GKLocalPlayer"};
constexpr size_t kGameKitClassCount = sizeof(kGameKitClassNames) / sizeof(kGameKitClassNames[0]);

bool s_GameKitClassesLoaded = false;
const gamekit::KitClass* s_GameKitClasses[kGameKitClassCount] = {};
GameCenter* s_GameCenter = nullptr;
ScriptingDomainPtr s_RootDomain = nullptr;

struct SocialCallback
{
    const char* method;
    // kSocialCallbackNoArgument here selects the call without a parameter, so -1000 cannot be
    // queued as a real value.
    int32_t value;
};

// Made before start-up by the static initialisers, gone at process exit.
Mutex s_SocialQueueMutex;
std::deque<SocialCallback> s_SocialQueue;

// Missing classes and methods are reported once per name (a run without the managed platform class
// answers every call this way and goes on).
std::mutex s_ReportedMutex;
// The key is the whole message, so a method missing both on a leaderboard and on
// GameCenterPlatform is logged once for each.
std::set<std::string> s_Reported;

void ReportOnce(const std::string& what)
{
    {
        std::lock_guard<std::mutex> lock(s_ReportedMutex);
        if (!s_Reported.insert(what).second)
            return;
    }
    LogString(what.c_str());
}

ScriptingMethod FindPlatformMethod(ScriptingClassPtr klass, const char* className, const char* method)
{
    if (klass == nullptr)
    {
        ReportOnce(std::string("GameCenter: the managed class ") + className +
                   " is missing; social results are not delivered");
        return ScriptingMethod{nullptr, 0};
    }
    ScriptingMethod found = FindScriptingMethodInHierarchy(klass, method, 0);
    if (found.IsNull())
        ReportOnce(std::string("GameCenter: ") + className + " has no method " + method + "; the result is dropped");
    return found;
}

// The common path of the CallSocial functions. With a target the method is searched in that
// object's class and called on the object; without one it is a static method of the platform
// class. fill is a plain function pointer, so the lambdas given to it capture nothing and read
// their values through context, which may point at the caller's locals because it is used before
// this returns.
void InvokeOnPlatform(const char* method, ScriptingObjectPtr target, void (*fill)(ScriptingInvocation&, void*),
                      void* context)
{
    if (method == nullptr)
        return;
    // Has to come before the class and method lookup: a thread other than the main one is attached
    // first, and if it cannot run managed code the call is dropped.
    AttachCallbackThreadIfNotMain attach;
    if (!attach.CanRunManagedCode())
        return;
    ScriptingClassPtr klass = target != nullptr ? ScriptingObjectGetClass(target)
                                                : GetCommonScriptingClasses().gameCenterPlatform;
    ScriptingMethod found =
        FindPlatformMethod(klass, target != nullptr ? "leaderboard" : "GameCenterPlatform", method);
    if (found.IsNull())
        return;
    ScriptingInvocation invocation(found);
    invocation.object = target;
    if (fill != nullptr)
        fill(invocation, context);
    invocation.Invoke();
}
} // namespace

// --- Class slots --------------------------------------------------------------------------------------

void LoadGameKitClasses()
{
    if (s_GameKitClassesLoaded)
        return;
    // Set before the framework is loaded, so a failed load leaves the slots null and is not tried
    // again on later queries; only a new run clears it.
    s_GameKitClassesLoaded = true;
    if (!gamekit::LoadFramework(gamekit::kFrameworkPath))
        return;
    for (size_t i = 0; i < kGameKitClassCount; ++i)
        s_GameKitClasses[i] = gamekit::ClassNamed(kGameKitClassNames[i]);
}

// Knows just the names in the table; any other name gives false without a load. An empty slot
// starts the load, which returns at once if it was tried before, so asking for a missing class
// stays cheap.
bool HasGameKitClass(const char* name)
{
    for (size_t i = 0; i < kGameKitClassCount; ++i)
        if (std::strcmp(kGameKitClassNames[i], name) == 0)
        {
            if (s_GameKitClasses[i] == nullptr)
                LoadGameKitClasses();
            return s_GameKitClasses[i] != nullptr;
        }
    return false;
}

// --- Calls into the managed class ---------------------------------------------------------------------

void CallSocialScript(const char* method)
{
    InvokeOnPlatform(method, nullptr, nullptr, nullptr);
}

void CallSocialScript(const char* method, int32_t value)
{
    InvokeOnPlatform(
        method, nullptr, [](ScriptingInvocation& invocation, void* context) {
            invocation.arguments.AddInt(*static_cast<int32_t*>(context));
        },
        &value);
}

void CallSocialScript(const char* method, ScriptingObjectPtr argument)
{
    InvokeOnPlatform(
        method, nullptr, [](ScriptingInvocation& invocation, void* context) {
            invocation.arguments.AddObject(*static_cast<ScriptingObjectPtr*>(context));
        },
        &argument);
}

void CallSocialScript(const char* method, void* record, ScriptingObjectPtr object, int32_t value)
{
    struct Arguments
    {
        void* record;
        ScriptingObjectPtr object;
        int32_t value;
    } arguments{record, object, value};
    InvokeOnPlatform(
        method, nullptr, [](ScriptingInvocation& invocation, void* context) {
            auto* given = static_cast<Arguments*>(context);
            // The record alone decides: with both given the object is ignored, with neither a null
            // object is passed.
            if (given->record != nullptr)
                invocation.arguments.AddStruct(given->record);
            else
                invocation.arguments.AddObject(given->object);
            invocation.arguments.AddInt(given->value);
        },
        &arguments);
}

void CallSocialObjectMethod(ScriptingObjectPtr target, const char* method, void* record, ScriptingObjectPtr argument)
{
    // The managed leaderboard may be gone when its scores arrive. Without this return a null
    // target would turn the call into a static one on the platform class.
    if (target == nullptr)
        return;
    struct Arguments
    {
        void* record;
        ScriptingObjectPtr object;
    } arguments{record, argument};
    InvokeOnPlatform(
        method, target, [](ScriptingInvocation& invocation, void* context) {
            auto* given = static_cast<Arguments*>(context);
            if (given->record != nullptr)
                invocation.arguments.AddStruct(given->record);
            else
                invocation.arguments.AddObject(given->object);
        },
        &arguments);
}

// --- The social callback queue -------------------------------------------------------------------------

void QueueSocialCallback(const char* method, int32_t value)
{
    Mutex::AutoLock lock(s_SocialQueueMutex);
    s_SocialQueue.push_back(SocialCallback{method, value});
}

void QueueSocialCallbackNoArgs(const char* method)
{
    QueueSocialCallback(method, kSocialCallbackNoArgument);
}

bool DeliverOneSocialCallback()
{
    SocialCallback entry;
    {
        // The entry leaves the queue under the lock; the script runs outside it, so the service's thread
        // never waits behind script code.
        Mutex::AutoLock lock(s_SocialQueueMutex);
        if (s_SocialQueue.empty())
            return false;
        entry = s_SocialQueue.front();
        s_SocialQueue.pop_front();
    }
    // A null method still counts as an entry taken: true tells the caller that the queue was not
    // empty.
    if (entry.method == nullptr)
        return true;
    if (entry.value == kSocialCallbackNoArgument)
        CallSocialScript(entry.method);
    else
        CallSocialScript(entry.method, entry.value);
    return true;
}

size_t PendingSocialCallbackCount()
{
    Mutex::AutoLock lock(s_SocialQueueMutex);
    return s_SocialQueue.size();
}

// --- Helpers -----------------------------------------------------------------------------------------

void RunOnMainRunLoop(std::function<void()> block)
{
    // Without the host application the block has already finished when this returns, so callers
    // must not rely on the code after the call running first.
    if (Application::Shared() != nullptr)
        MainQueueAsync(std::move(block));
    else if (block)
        block();
}

ScriptingStringPtr SocialString(const std::string* text)
{
    return text != nullptr ? ScriptingStringNewWithLength(text->data(), text->size()) : nullptr;
}

std::vector<std::string> StringArrayToNSArray(ScriptingArrayPtr strings)
{
    std::vector<std::string> texts;
    if (strings == nullptr)
        return texts;
    uint32_t length = ScriptingArrayGetLength(strings);
    texts.reserve(length);
    for (uint32_t i = 0; i < length; ++i)
    {
        auto* element = reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(strings, int(i)));
        // A null element keeps its place, so "a", null, "b" gives "a", "", "b" and positions match
        // the managed array.
        texts.push_back(element != nullptr ? ScriptingStringToUtf8(element) : std::string());
    }
    return texts;
}

namespace
{
Texture2D* NewUserTexture(int width, int height)
{
    Texture2D* texture = CreateRuntimeObject<Texture2D>(4, kMemTexture);
    if (texture == nullptr)
        return nullptr;
    // On failure the half-made texture is destroyed here, so callers only have to test for null.
    if (!texture->InitImages(width, height, TextureFormat(kTexFormatARGB32), 0, 1))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    return texture;
}
} // namespace

ScriptingObjectPtr CreateDefaultUserImage()
{
    Texture2D* texture = NewUserTexture(76, 76);
    return texture != nullptr ? ScriptingWrapperForObject(texture) : nullptr;
}

ScriptingObjectPtr TextureFromUIImage(const gamekit::Photo& photo)
{
    Texture2D* texture = NewUserTexture(photo.width, photo.height);
    if (texture == nullptr)
        return nullptr;
    if (!photo.png.empty())
        LoadImageIntoTexture(*texture, photo.png.data(), photo.png.size(), false, false);
    return ScriptingWrapperForObject(texture);
}

ScriptingObjectPtr PhotoToTexture(const std::shared_ptr<const gamekit::Photo>& photo,
                                  const std::shared_ptr<const gamekit::Error>& error)
{
    (void)error;
    // No photo without an error (a player who never set one) also gets the default image.
    return photo != nullptr ? TextureFromUIImage(*photo) : CreateDefaultUserImage();
}

// --- The record and the local player -------------------------------------------------------------------

GameCenter& GetGameCenter()
{
    if (s_GameCenter == nullptr)
    {
        if (s_RootDomain == nullptr)
            s_RootDomain = ScriptingGetRootDomain();
        s_GameCenter = new GameCenter;
        // Tested once, when the record is made; later queries read the stored answer until the
        // reset.
        s_GameCenter->available = GameCenter::CheckAvailable();
    }
    return *s_GameCenter;
}

namespace
{
// Numeric comparison of dotted versions: negative, 0 or positive as a < b, a == b, a > b.
int CompareVersions(const char* a, const char* b)
{
    // Goes part by part: "4.10" against "4.1" compares 4 with 4, then 10 with 1, and gives 1. A
    // text that has ended counts as 0, so "4" is below "4.1" while "4.1.0" equals "4.1".
    while (*a != '\0' || *b != '\0')
    {
        long x = 0, y = 0;
        while (*a >= '0' && *a <= '9')
            x = std::min(x * 10 + (*a++ - '0'), 1000000000L);
        while (*b >= '0' && *b <= '9')
            y = std::min(y * 10 + (*b++ - '0'), 1000000000L);
        if (x != y)
            return x < y ? -1 : 1;
        // Steps over one separator of whatever kind; without this the loop would stand still on a
        // character that is no digit.
        if (*a != '\0')
            ++a;
        if (*b != '\0')
            ++b;
    }
    return 0;
}

// Swaps the kept image: the old handle is freed before the new one is stored, so the record holds
// one at most. 0 means no image.
void SetUserImage(ScriptingObjectPtr image)
{
    GameCenter& center = GetGameCenter();
    if (center.userImageHandle != 0)
        ScriptingGCHandleFree(center.userImageHandle);
    center.userImageHandle = image != nullptr ? ScriptingGCHandleNew(image) : 0;
}

// On the main run loop: one answer of the service's authentication.
void OnAuthenticateResult(const std::shared_ptr<gamekit::SignInViewController>& controller)
{
    if (controller != nullptr)
    {
        // The sign-in view: nothing else happens until it is answered.
        if (auto present = KavraGetShellCallbacks().presentOnRootViewController)
            present(controller, true);
        return;
    }
    if (gamekit::LocalPlayer::Shared().IsAuthenticated())
    {
        // The success message waits for the photo, so GetUserImage already has it when script
        // hears of the sign-in. A failed photo does not fail the sign-in: PhotoToTexture gives the
        // default image and 1 is still queued.
        gamekit::LocalPlayer::Shared().LoadPhoto(0, [](gamekit::PhotoRef photo, gamekit::ErrorRef error) {
            RunOnMainRunLoop([photo, error] {
                SetUserImage(PhotoToTexture(photo, error));
                QueueSocialCallback("AuthenticateCallbackWrapper", 1);
            });
        });
    }
    else
        QueueSocialCallback("AuthenticateCallbackWrapper", 0);
}

// Ends a player list. Empty and failed loads come here as well, so the message says that the list
// is over, not that it has entries.
void TriggerPlayersCallback(bool friends)
{
    if (friends)
        QueueSocialCallback("TriggerFriendsCallbackWrapper", 1);
    else
        QueueSocialCallbackNoArgs("TriggerUsersCallbackWrapper");
}

// On the main run loop: the list of players, then each one's photo as it arrives. Each request keeps
// its own count of finished photos.
void ProcessUsers(const gamekit::PlayersRef& players, bool friends)
{
    size_t count = players != nullptr ? players->size() : 0;
    // Carries the number of players to come; the calls that follow use indices below it, so this
    // one has to be first.
    CallSocialScript(friends ? "ClearFriends" : "ClearUsers", int32_t(std::min<size_t>(count, INT32_MAX)));
    // Without players no photo answer would ever raise the counter, so the end is sent here.
    if (count == 0)
    {
        TriggerPlayersCallback(friends);
        return;
    }
    // Shared by the photo answers of this request. With 3 players they bring it to 1, 2 and 3, and
    // only the third equals count and ends the list. The order of arrival does not matter, since
    // each answer carries its own index.
    auto finished = std::make_shared<size_t>(0);
    for (size_t i = 0; i < count; ++i)
    {
        const gamekit::Player& player = *(*players)[i];
        GcUserProfileDataRecord record{SocialString(&player.alias), SocialString(&player.playerID),
                                       player.isFriend ? 1 : 0, nullptr};
        CallSocialScript(friends ? "SetFriends" : "SetUser", &record, nullptr, int32_t(i));
        int32_t index = int32_t(i);
        player.LoadPhoto(0, [finished, count, index, friends](gamekit::PhotoRef photo, gamekit::ErrorRef error) {
            RunOnMainRunLoop([finished, count, index, friends, photo, error] {
                // A failed photo has to be counted too, or the list would never end; it delivers
                // the default image.
                CallSocialScript(friends ? "SetFriendImage" : "SetUserImage", nullptr, PhotoToTexture(photo, error),
                                 index);
                if (++*finished == count)
                    TriggerPlayersCallback(friends);
            });
        });
    }
}

void LoadUsersWithCondition(const std::vector<std::string>& identifiers, bool friends)
{
    if (identifiers.empty() || !HasGameKitClass("GKPlayer"))
    {
        // Without the player class the service would never answer: the list ends at once.
        TriggerPlayersCallback(friends);
        return;
    }
    gamekit::LoadPlayersForIdentifiers(identifiers, [friends](gamekit::PlayersRef players, gamekit::ErrorRef error) {
        RunOnMainRunLoop([players, error, friends] {
            if (error != nullptr || players == nullptr)
                TriggerPlayersCallback(friends);
            else
                ProcessUsers(players, friends);
        });
    });
}
} // namespace

// Needs both the local player's class and system version 4.1 or later. An unknown version is
// compared as an empty text and so counts as too old.
bool GameCenter::CheckAvailable()
{
    LoadGameKitClasses();
    if (!HasGameKitClass("GKLocalPlayer"))
        return false;
    const char* version = KavraSystemVersion();
    return CompareVersions(version != nullptr ? version : "", "4.1") >= 0;
}

void GameCenter::Authenticate()
{
    if (!available)
    {
        CallSocialScript("AuthenticateCallbackWrapper", 0);
        return;
    }
    if (IsAuthenticated())
    {
        CallSocialScript("AuthenticateCallbackWrapper", 1);
        return;
    }
    gamekit::LocalPlayer& player = gamekit::LocalPlayer::Shared();
    // The handler form can hand over a sign-in view to present. The completion form has none, so
    // null is passed and OnAuthenticateResult goes straight to the signed-in test.
    if (player.RespondsToSetAuthenticateHandler())
        player.SetAuthenticateHandler(
            [](std::shared_ptr<gamekit::SignInViewController> controller, gamekit::ErrorRef) {
                RunOnMainRunLoop([controller] { OnAuthenticateResult(controller); });
            });
    else
        player.AuthenticateWithCompletionHandler(
            [](gamekit::ErrorRef) { RunOnMainRunLoop([] { OnAuthenticateResult(nullptr); }); });
}

bool GameCenter::IsAuthenticated() const
{
    // available is tested first, here and in the getters below, so the local player is not touched
    // where the service cannot be used.
    return available && gamekit::LocalPlayer::Shared().IsAuthenticated();
}

std::string GameCenter::GetUserName() const
{
    return available ? gamekit::LocalPlayer::Shared().alias : std::string();
}

std::string GameCenter::GetUserID() const
{
    return available ? gamekit::LocalPlayer::Shared().playerID : std::string();
}

bool GameCenter::IsUnderage() const
{
    return available && gamekit::LocalPlayer::Shared().IsUnderage();
}

// Returns the kept image only while the player is signed in and the handle still has a target.
// Otherwise a new default image is made and replaces the kept one, so two calls before sign-in
// make two textures.
ScriptingObjectPtr GameCenter::GetUserImage()
{
    if (IsAuthenticated() && userImageHandle != 0)
        if (ScriptingObjectPtr cached = ScriptingGCHandleGetTarget(userImageHandle); cached != nullptr)
            return cached;
    ScriptingObjectPtr image = CreateDefaultUserImage();
    SetUserImage(image);
    return image;
}

void GameCenter::LoadFriends()
{
    if (!IsAuthenticated())
    {
        CallSocialScript("FriendsCallbackWrapper", 0);
        return;
    }
    gamekit::LocalPlayer::Shared().LoadFriends(
        [](std::shared_ptr<const std::vector<std::string>> identifiers, gamekit::ErrorRef) {
            // A missing list is treated as an empty one, so a failed request ends like that of a
            // player without friends.
            std::vector<std::string> ids = identifiers != nullptr ? *identifiers : std::vector<std::string>();
            RunOnMainRunLoop([ids] { LoadUsersWithCondition(ids, true); });
        });
}

void GameCenter::LoadUsers(ScriptingArrayPtr playerIDs)
{
    LoadUsersWithCondition(StringArrayToNSArray(playerIDs), false);
}

void ResetGameCenterForNewRun()
{
    // The handle belonged to the earlier run's runtime: it is forgotten, not freed.
    delete s_GameCenter;
    s_GameCenter = nullptr;
    s_RootDomain = nullptr;
    // Flag and slots go back together: null slots with the flag still set would never be filled
    // again.
    s_GameKitClassesLoaded = false;
    for (const gamekit::KitClass*& slot : s_GameKitClasses)
        slot = nullptr;
    {
        Mutex::AutoLock lock(s_SocialQueueMutex);
        // Messages still waiting belong to the earlier run and must not reach the new run's
        // scripts.
        s_SocialQueue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(s_ReportedMutex);
        s_Reported.clear();
    }
    ResetGameCenterAchievementsForNewRun();
}
