/*
 * Runs the player's start-up, pause, focus, quit and shutdown functions against recording fakes
 * and compares what they did with exact lists. The fixture writes a small data folder, start-up
 * reads it back, and the checks look at the shared event list, the captured log texts or the order
 * in which objects were destroyed. The test classes are registered twice: while the folder is
 * written, and again by the engine through the start-up class list. Player state outlives a single
 * test, so TearDown shuts the player down and puts the shared settings back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/GameObject/ComponentRequirement.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/RegisterPlayerClasses.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Tests/PlayerLoop/BundleTestSupport.h"
#include "Runtime/Player/Tests/PlayerLoop/PlayerLoopTestSupport.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Web/WWWBackend.h"

using namespace playerlooptest;

namespace
{
// A scene component that answers the application messages.
class LifeCycleReceiver : public Component
{
public:
    using Super = Component;
    // This number is the key for the registration, for the message handlers and for the component
    // search in ReceiverOf.
    static constexpr int kClassID = 227;
    static constexpr const char* kClassName = "LifeCycleReceiver";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LifeCycleReceiver>(); }
    LifeCycleReceiver(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}

    // Handed over as a callback in RegisterLifeCycleTestClasses. Pause and focus are declared with
    // a bool parameter, which their handlers read from the message data; quit is declared with 0,
    // and its handler leaves the data alone.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(kClassID, EngineMessages::kApplicationPause, &OnPause,
                                           kMessageParamBool);
        GameObject::RegisterMessageHandler(kClassID, EngineMessages::kApplicationFocus, &OnFocus,
                                           kMessageParamBool);
        GameObject::RegisterMessageHandler(kClassID, EngineMessages::kApplicationQuit, &OnQuit, 0);
    }

    std::string Name() const { return GetGameObjectPtr()->GetName(); }

    static void OnPause(Object* receiver, int, MessageData& data)
    {
        // A receiver on game object "A" that gets true writes "pause A 1", the form the tests
        // compare with.
        Record("pause " + static_cast<LifeCycleReceiver*>(receiver)->Name() + (data.GetBool() ? " 1" : " 0"));
    }
    static void OnFocus(Object* receiver, int, MessageData& data)
    {
        Record("focus " + static_cast<LifeCycleReceiver*>(receiver)->Name() + (data.GetBool() ? " 1" : " 0"));
    }
    // The order of the steps matters: the quit flag is recorded as it was on arrival, before this
    // receiver may clear it. The destruction comes last and happens while the broadcast is still
    // running, so it can remove a receiver whose turn has not come yet.
    static void OnQuit(Object* receiver, int, MessageData&)
    {
        auto* self = static_cast<LifeCycleReceiver*>(receiver);
        Record("quit " + self->Name() + (GetInputManager().ShouldQuit() ? " 1" : " 0"));
        if (self->clearsQuitFlag)
            GetInputManager().SetShouldQuit(false);
        if (self->destroys != 0)
            DestroyObjectImmediateChecked(Object::LookupInstanceID(self->destroys), false);
    }

    bool clearsQuitFlag = false;
    // Instance ID of the object to destroy during quit; 0 means none. An ID is kept instead of a
    // pointer and is looked up at the moment of use.
    int destroys = 0;
};

// A stored asset that is neither a game object nor a manager.
class LifeCycleAsset : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = 228;
    static constexpr const char* kClassName = "LifeCycleAsset";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LifeCycleAsset>(); }
    LifeCycleAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

void RegisterLifeCycleTestClasses()
{
    bundletest::RegisterGraphicsSettingsStandIn();
    // InitializeClass is named here because it files the three message handlers; without them the
    // receiver would record nothing.
    RegisterClassCallbacks(LifeCycleReceiver::kClassID, &LifeCycleReceiver::RegisterClass,
                           &LifeCycleReceiver::InitializeClass, nullptr, nullptr);
    RegisterClassCallbacksOf<LifeCycleAsset>();
}

// A file-level counter, because the callback takes no argument that could carry a pointer to the
// fixture. SetUp sets it back to 0.
int s_GraphicsInitializedCalls = 0;
void CountGraphicsInitialized()
{
    ++s_GraphicsInitializedCalls;
}

using bundletest::BundleContents;

class PlayerLifeCycleTest : public ::testing::Test
{
protected:
    // The object model comes first, since writing a bundle needs it started. The class list is
    // added before a test can start the engine, and the fakes are in place before the first player
    // call. The preferences are pointed at a file in the temporary folder, which keeps the tests
    // away from another store.
    void SetUp() override
    {
        objectmodeltest::StartObjectModel();
        ResetComponentRequirementTable();
        AddStartupClassList(&RegisterLifeCycleTestClasses);
        fakes = std::make_unique<InstalledFakes>();
        PlayerPrefs::SetStorePath((folder / "prefs.bin").c_str());
        s_GraphicsInitializedCalls = 0;
        GetGlobalCallbacks().afterEngineGraphicsInitialized().Register(&CountGraphicsInitialized);
    }

    // The shutdown runs first because it still calls the audio, shell, loading, GUI, shader and
    // texture services; with the fakes gone those slots would be null. Some tests have already
    // shut the player down, so this can be a second call.
    void TearDown() override
    {
        PlayerCleanup();
        GetGlobalCallbacks().afterEngineGraphicsInitialized().Unregister(&CountGraphicsInitialized);
        PlayerPrefs::SetStorePath("");
        fakes.reset();
        ResetComponentRequirementTable();
        objectmodeltest::StopObjectModel();
        // The failed-start tests leave the pause state as the shutdown set it.
        GetPlayerState().pauseState = 0;
    }

    void WriteBundle(const BundleContents& contents = BundleContents())
    {
        bundletest::WriteTestBundle(DataFolder(), &RegisterLifeCycleTestClasses, contents);
    }

    // The folder need not exist yet: WriteTestBundle creates it. Start-up gets this path as its
    // data folder and the temporary folder itself as its second argument.
    std::string DataFolder() const { return folder / "Data"; }

    // Both start-up stages and the first level.
    void StartPlayer(const BundleContents& contents = BundleContents())
    {
        WriteBundle(contents);
        // Holds back what a normal start logs, such as the lines about managers created from code,
        // for the length of this function.
        ScopedLogCapture quiet;
        ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder().c_str(), folder.Path().c_str()));
        ASSERT_TRUE(PlayerInitEngineGraphics());
        PlayerLoadFirstLevel();
        // Drops the start-up calls, so a test's expected list begins with the first call after
        // StartPlayer.
        Events().clear();
    }

    // The component is found by its class name, so the string must match kClassName, and the class
    // must be registered, which means after the engine has started.
    GameObject& MakeReceiver(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "LifeCycleReceiver", nullptr);
        return *gameObject;
    }

    // Expects a game object from MakeReceiver: the search result is dereferenced without a check,
    // and the cast relies on the exact class ID.
    static LifeCycleReceiver& ReceiverOf(GameObject& gameObject)
    {
        return *static_cast<LifeCycleReceiver*>(
            gameObject.FindComponentExactClass(LifeCycleReceiver::kClassID));
    }

    TemporaryFolder folder;
    // Held by pointer so that SetUp and TearDown decide when the service slots are filled and
    // emptied, instead of the fixture's construction and destruction.
    std::unique_ptr<InstalledFakes> fakes;
};

// "Empty" does not exist at all, while "Folder/Data/mainData" exists as a directory. Both must
// give the same log line, so a mere check that the path exists would not be enough.
TEST_F(PlayerLifeCycleTest, WithoutMainDataNothingIsCreated)
{
    // No file at all, and a folder in its place.
    ASSERT_TRUE(CreateDirectoryRecursive((folder / "Folder/Data/mainData").c_str()));
    for (std::string bundle : {folder / "Empty", folder / "Folder"})
    {
        ScopedLogCapture log;
        EXPECT_FALSE(PlayerInitEngineNoGraphics((bundle + "/Data").c_str(), bundle.c_str()));
        EXPECT_EQ(log.Texts(), std::vector<std::string>{"No mainData file was found, quitting player!\n"});
        // The start has to fail before a persistent manager is left behind; the second round of
        // the loop also shows that the first failure did not disturb the next attempt.
        EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
        EXPECT_TRUE(Events().empty());
    }
    // The shutdown after the failed start takes down nothing that is not there, and pausing does nothing
    // before the build settings exist.
    SetPlayerPause(2);
    // A pause of 2 was asked for, yet the state stays 0.
    EXPECT_EQ(GetPlayerPause(), 0);
    PlayerCleanup();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
}

TEST_F(PlayerLifeCycleTest, MissingPreloadedManagerFailsWithItsSlot)
{
    BundleContents contents;
    // The other four managers are still written, under path IDs 1 to 4. The file can therefore be
    // opened, and the start fails later, at the missing manager.
    contents.buildSettings = false;
    WriteBundle(contents);
    ScopedLogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(DataFolder().c_str(), folder.Path().c_str()));
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"PlayerInitEngineNoGraphics settings: Could..... not preload "
                                       "global game manager #10   i=2\n"});
}

// Checks the two start-up stages and the first level separately, emptying the event list after
// each stage so that a call made in the wrong stage shows up.
TEST_F(PlayerLifeCycleTest, StartUpRunsItsStagesInOrder)
{
    WriteBundle();
    ScopedLogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder().c_str(), folder.Path().c_str()));
    // The first stage logs nothing; the version line belongs to the graphics stage.
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(Events(), (std::vector<std::string>{"textures.CreateTemporaryRenderTexturePool",
                                                  "shell.InitScreenManager", "gui.CreateGUIManager"}));
    EXPECT_NE(GetManagerPtrFromContext(ManagerContext::kBuildSettings), nullptr);
    EXPECT_NE(GetManagerPtrFromContext(ManagerContext::kGraphicsSettings), nullptr);
    EXPECT_EQ(GetFileBaseFolder(), DataFolder().c_str());

    Events().clear();
    ASSERT_TRUE(PlayerInitEngineGraphics());
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "shaders.CreateShaderGlobals", "loading.InitializeBuiltinResources",
                            "shaders.LoadErrorShader", "shell.StartHardwareStatisticsReport",
                            "loading.GetBuiltinResource 128 Arial.ttf", "gui.SetDefaultGUIFont null"}));
    // The managers that the file lacks are made from code, in slot order.
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Initialize engine version: 4.7.2f1 (3c19e40b85d2)\n",
                                                     "Loading manager failed, creating from code 78\n",
                                                     "Loading manager failed, creating from code 5\n",
                                                     "Loading manager failed, creating from code 98\n",
                                                     "Loading manager failed, creating from code 147\n"}));
    EXPECT_EQ(s_GraphicsInitializedCalls, 1);

    // Graphics start once: a second call prints nothing and makes nothing.
    log.Clear();
    Events().clear();
    // Calls the inner function directly, after PlayerInitEngineGraphics has already completed. The
    // callback count staying at 1 shows that listeners are not told a second time either.
    InitializeEngineGraphics();
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(s_GraphicsInitializedCalls, 1);

    // The bundle names no levels, so the build settings' default applies. The recorded "0 2 1" is
    // level index 0, load mode 2 and a true mustCompleteNextFrame; the wait that follows makes the
    // load finish before the function returns.
    PlayerLoadFirstLevel();
    EXPECT_EQ(Events(), (std::vector<std::string>{"loading.ResetLoadedLevelState 0",
                                                  "loading.PreloadLevel mainData sharedassets0.assets 0 2 1",
                                                  "loading.WaitForAllAsyncOperationsToComplete"}));
    EXPECT_NE(GetTimeManagerPtr(), nullptr);
    EXPECT_TRUE(PlayerLoop());
}

TEST_F(PlayerLifeCycleTest, StartUpInstallsThePluginEventDispatcherAndCleanupRemovesIt)
{
    // The fakes do not fill this slot, so it is empty until the player itself fills it.
    EXPECT_EQ(GetGfxPluginEventServices(), nullptr);
    StartPlayer();
    EXPECT_EQ(GetGfxPluginEventServices(), &GetPlayerPluginEventServices());
    PlayerCleanup();
    EXPECT_EQ(GetGfxPluginEventServices(), nullptr);
}

// The first stage must succeed with one QualitySettings from the file. The second instance is made
// only afterwards, so it is the graphics stage that finds two and refuses.
TEST_F(PlayerLifeCycleTest, TwoInstancesOfAGlobalManagerFailGraphicsStart)
{
    WriteBundle();
    ScopedLogCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder().c_str(), folder.Path().c_str()));
    // A second QualitySettings beside the one from the file.
    Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(PlayerInitEngineGraphics());
    // The graphics stage may log other lines before it fails, so just the last text is compared.
    std::vector<std::string> texts = log.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(
        texts.back(),
        "PlayerInitEngineGraphics: PlayerLoadGlobalManagers:  Too many instances of QualitySettings\n\n");
}

// Needs neither the fixture nor a started player. The "100% better" in the reason must come out
// unchanged, which would go wrong if the reason were used as a format string.
TEST(PlayerGPUCheck, OnlyANonEmptyReasonStopsTheGraphicsStart)
{
    EXPECT_TRUE(GetGPUUnsupportedReason().empty());
    ScopedLogCapture log;
    EXPECT_TRUE(PlayerAcceptGPU(EngineString()));
    EXPECT_TRUE(log.Texts().empty());
    EXPECT_FALSE(PlayerAcceptGPU(EngineString("needs a 100% better GPU")));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.Texts()[0], "PlayerInitEngineGraphics: GPU not supported; needs a 100% better GPU\n");
}

// Two equal calls in a row must give one set of events. The inactive game object gets no message,
// and audio is told before the receivers. Going back to 0 reaches audio and the receivers but
// makes no cursor calls.
TEST_F(PlayerLifeCycleTest, PauseIsSentOncePerChange)
{
    StartPlayer();
    MakeReceiver("A");
    MakeReceiver("Inactive").Deactivate();
    SetPlayerPause(2);
    SetPlayerPause(2);
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(Events(), (std::vector<std::string>{"audio.SetPause 1", "shell.SetCursorInsideWindow 0",
                                                  "shell.SetAllowCursorLock 0", "pause A 1"}));
    Events().clear();
    SetPlayerPause(0);
    SetPlayerPause(0);
    EXPECT_EQ(GetPlayerPause(), 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"audio.SetPause 0", "pause A 0"}));
}

// The gate lies between two neighbouring versions: content from 2.6.1f3 gets no focus message,
// content from 2.6.1f4 does. Each case writes its own bundle and goes through a full start and
// shutdown, because the decision holds for one run of the player.
TEST_F(PlayerLifeCycleTest, FocusReachesOnlyContentNewerThanTheGate)
{
    struct Case
    {
        const char* version;
        bool sent;
    };
    for (Case c : {Case{"4.7.2f1", true}, Case{"2.6.1f3", false}, Case{"2.6.1f4", true}})
    {
        SCOPED_TRACE(c.version);
        BundleContents contents;
        contents.version = c.version;
        StartPlayer(contents);
        MakeReceiver("A");
        SetPlayerFocus(false);
        // Decided once: a later change of the version does not matter.
        GetBuildSettings().SetVersion(c.sent ? "1.0.0f1" : "9.0.0f1");
        // The version was just replaced by one that would give the opposite answer: 1.0.0f1 where
        // messages are sent, 9.0.0f1 where they are not. If the version were read again here, this
        // second call would break the expected list.
        SetPlayerFocus(true);
        EXPECT_EQ(Events(),
                  c.sent ? (std::vector<std::string>{"focus A 0", "focus A 1"}) : std::vector<std::string>{});
        // The shutdown leaves the pause state at 2, so it is set back to 0 before the next case
        // starts. The events recorded by the shutdown are dropped by the next StartPlayer.
        PlayerCleanup();
        GetPlayerState().pauseState = 0;
    }
}

// Two receivers interfere with the quit broadcast. "Destroying" comes first and removes "Skipped",
// which therefore leaves no line; "Clearing" then takes back the quit flag, and the shutdown goes
// on all the same.
TEST_F(PlayerLifeCycleTest, QuitGoesOnWhateverTheReceiversDo)
{
    StartPlayer();
    // Broadcast order is ascending instance ID: run-time IDs count down, so the last made comes first.
    GameObject& clearing = MakeReceiver("Clearing");
    GameObject& skipped = MakeReceiver("Skipped");
    GameObject& destroying = MakeReceiver("Destroying");
    // The ID is that of the game object, so its receiver component goes with it.
    ReceiverOf(destroying).destroys = skipped.GetInstanceID();
    ReceiverOf(clearing).clearsQuitFlag = true;

    PlayerCleanup();
    // The order is part of the contract: receivers hear of the quit while the services still work,
    // preloading is stopped before its manager is deleted, and the render texture pool is emptied
    // before it is released.
    const std::vector<std::string> expected = {"quit Destroying 1",
                                               "quit Clearing 1",
                                               "audio.StopVideoTextures",
                                               "shell.SetCursorInsideWindow 0",
                                               "shell.SetAllowCursorLock 0",
                                               "loading.StopPreloadManager",
                                               "loading.DeletePreloadManager",
                                               "shell.ShutdownTouchInput",
                                               "gui.FlushTextGenerationCache",
                                               "gui.FlushTextGenerationCache",
                                               "textures.EmptyTemporaryRenderTexturePool",
                                               "shaders.ReleaseShaderGlobals",
                                               "textures.ReleaseTemporaryRenderTexturePool",
                                               "gui.ReleaseGUIManager",
                                               "shell.ReleaseScreenManager"};
    EXPECT_EQ(Events(), expected);
    // The state ends at 2 although the list holds neither an audio pause nor a pause message: the
    // shutdown sets it without the usual broadcast.
    EXPECT_EQ(GetPlayerPause(), 2);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
    EXPECT_EQ(fakes->device.GetFinishCount(), 1);
}

// Holds IDs instead of pointers, since the objects are gone by the time the list is read. It lives
// as long as the process, so a test must clear it before use.
std::vector<int>& DestroyedIDs()
{
    static std::vector<int> ids;
    return ids;
}

void RecordDestroyed(void*, Object* object, int eventCode)
{
    // Listeners are called with an event code; other codes are passed over so that they add no
    // entry.
    if (eventCode == kObjectWillBeDestroyed)
        DestroyedIDs().push_back(object->GetInstanceID());
}

// Listens to the objects alive after a start and checks the order of their destruction: scene
// objects, then game objects marked kDontSave, then assets, then managers.
TEST_F(PlayerLifeCycleTest, CleanupDestroysSceneThenAssetsThenManagers)
{
    StartPlayer();
    GameObject& scene = MakeReceiver("Scene");
    GameObject& hidden = MakeReceiver("Hidden");
    hidden.SetHideFlags(kDontSave);
    Object* asset =
        Object::CreateByClassID(LifeCycleAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);

    std::vector<Object*> all;
    Object::FindAllDerivedObjects(ClassID::Object, &all, false);
    // With a listener on every object found, equal sizes of the two lists further down show that
    // none went without its event.
    for (Object* object : all)
        object->AddEvent(&RecordDestroyed, nullptr);
    // The IDs are read now because the objects cannot be asked after the clean-up.
    const int sceneID = scene.GetInstanceID();
    const int sceneComponentID = ReceiverOf(scene).GetInstanceID();
    const int hiddenID = hidden.GetInstanceID();
    const int assetID = asset->GetInstanceID();
    std::vector<int> managerIDs; // slot 21 down to 0
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 0; --slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            managerIDs.push_back(manager->GetInstanceID());
    const int playerSettingsID = GetManagerFromContext(ManagerContext::kPlayerSettings).GetInstanceID();

    DestroyedIDs().clear();
    CleanupAllObjects();
    const std::vector<int>& order = DestroyedIDs();
    // Gives the position in the destruction order; an ID that is not in the list gives the list's
    // size.
    auto at = [&](int id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
    EXPECT_EQ(order.size(), all.size());
    EXPECT_LT(at(sceneID), at(hiddenID));
    EXPECT_LT(at(sceneComponentID), at(hiddenID));
    EXPECT_LT(at(hiddenID), at(assetID));
    // Managers last, by slot from the highest; PlayerSettings at the very end.
    std::vector<int> managerTail(order.end() - long(managerIDs.size()), order.end());
    // The tail has as many entries as there were managers. With 9 managers among 20 objects, for
    // example, it would be positions 11 to 19, and it must equal the IDs collected from the
    // highest slot down.
    EXPECT_EQ(managerTail, managerIDs);
    EXPECT_EQ(order.back(), playerSettingsID);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(GetManagerPtrFromContext(slot), nullptr) << slot;
}

// A loading thread takes the persistent manager's lock and then the registry's. The clean-up holds the
// registry while it deletes objects and detaches the managers from their files: here the loader asks for
// the persistent manager's lock at the moment the clean-up holds the registry (from an object's
// will-be-destroyed event), and then loads, which needs the registry. A clean-up that took the registry
// first would wait for the loader's lock while the loader waits for the registry.
class PlayerCleanupLockOrderTest : public PlayerLifeCycleTest
{
protected:
    // Shared by the clean-up thread, the loader and the watchdog. The mutex guards the three
    // flags, and one condition variable announces a change to any of them, so each waiter tests
    // its own flag. It is a local of the test, which joins both threads before it goes out of
    // scope.
    struct Rendezvous
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool loaderMayLock = false;
        bool loaderLocked = false;
        bool cleanupDone = false;
    };

    // Runs on the clean-up thread, inside the destruction of the asset.
    static void LetTheLoaderIn(void* userData, Object*, int eventCode)
    {
        if (eventCode != kObjectWillBeDestroyed)
            return;
        Rendezvous& meeting = *static_cast<Rendezvous*>(userData);
        // The wait below gives this mutex up, which lets the loader wake. In the right lock order
        // the wait runs its full 200 ms and its result is ignored. In the wrong order the loader
        // gets the lock, the wait ends early, and the clean-up then runs into the deadlock.
        std::unique_lock<std::mutex> hold(meeting.mutex);
        meeting.loaderMayLock = true;
        meeting.changed.notify_all();
        // A clean-up in the right order holds the loader's lock too, so the loader cannot have it yet.
        meeting.changed.wait_for(hold, std::chrono::milliseconds(200), [&] { return meeting.loaderLocked; });
    }
};

TEST_F(PlayerCleanupLockOrderTest, ALoaderThatLocksDuringCleanupFinishesAndTheCleanupToo)
{
    StartPlayer();
    PersistentManager& persistent = GetPersistentManager();
    const int32_t settingsID = GetManagerFromContext(ManagerContext::kPlayerSettings).GetInstanceID();
    // The settings must come from a file, or the clean-up would have nothing to detach and the
    // persistent manager's lock would not matter.
    ASSERT_TRUE(GetManagerFromContext(ManagerContext::kPlayerSettings).IsPersistent());
    Object* asset =
        Object::CreateByClassID(LifeCycleAsset::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(asset, nullptr);
    Rendezvous meeting;
    // Assets are destroyed before managers, so the loader is let in while the managers still have
    // to be detached.
    asset->AddEvent(&LetTheLoaderIn, &meeting);

    std::atomic<bool> loaded{false};
    std::thread loader(
        [&]
        {
            {
                // The predicate also covers the case that the flag was set before this thread got
                // here. The block ends before the next lock is taken: holding the mutex while
                // waiting for the persistent manager would keep LetTheLoaderIn from coming back
                // out of its wait.
                std::unique_lock<std::mutex> hold(meeting.mutex);
                meeting.changed.wait(hold, [&] { return meeting.loaderMayLock; });
            }
            // In the right order this blocks until the clean-up lets go of the persistent manager.
            PersistentManagerLock lock(&persistent);
            {
                std::lock_guard<std::mutex> hold(meeting.mutex);
                meeting.loaderLocked = true;
                meeting.changed.notify_all();
            }
            // The settings are in memory: the batch only checks the registry and loads nothing.
            int32_t ids[] = {settingsID};
            persistent.LoadObjectListOnLoadingThread(ids, 1, nullptr);
            loaded = true;
        });
    // A deadlock would hang the suite: it is reported and ends the process instead.
    std::thread watchdog(
        [&]
        {
            // Ends as soon as cleanupDone is set; the 30 seconds are waited out only when the
            // clean-up hangs.
            std::unique_lock<std::mutex> hold(meeting.mutex);
            if (!meeting.changed.wait_for(hold, std::chrono::seconds(30), [&] { return meeting.cleanupDone; }))
            {
                std::fputs("The clean-up and a loading thread wait for each other's lock\n", stderr);
                std::abort();
            }
        });

    CleanupAllObjects();
    {
        // The flag is changed under the mutex so that the watchdog cannot miss the notification
        // between testing the flag and going to sleep.
        std::lock_guard<std::mutex> hold(meeting.mutex);
        meeting.cleanupDone = true;
        meeting.changed.notify_all();
    }
    loader.join();
    watchdog.join();
    // Shows that the event really fired and the two threads met. Both threads have been joined, so
    // the flag can be read without the mutex.
    EXPECT_TRUE(meeting.loaderMayLock);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), 0);
    EXPECT_EQ(GetManagerPtrFromContext(ManagerContext::kPlayerSettings), nullptr);
}

// Differs from FakeShell in one answer: the statistics report returns the request a test has set,
// so the player has something to hold and release.
class ReportingShell : public FakeShell
{
public:
    WWW* StartHardwareStatisticsReport() override
    {
        Record("shell.StartHardwareStatisticsReport");
        return request;
    }
    WWW* request = nullptr;
};

TEST_F(PlayerLifeCycleTest, TheStatisticsRequestIsReleasedOnceAtShutdown)
{
    WWW* request =
        FakeWWW::Create("http://127.0.0.1/HWStats.cgi", nullptr, -1, WWW::HeaderMap(), false, 0, 0);
    // The test's own reference. It keeps the request alive past the shutdown, so the count can
    // still be read: 1 remains, and the Release at the end gives it up.
    request->Retain();
    ReportingShell shell;
    shell.request = request;
    // Replaces just the shell slot, after SetUp has filled it; the other fakes stay.
    SetShellServices(&shell);
    StartPlayer();
    EXPECT_EQ(GetPlayerState().hardwareStatisticsRequest, request);
    PlayerCleanup();
    EXPECT_EQ(request->GetReferenceCount(), 1);
    EXPECT_EQ(GetPlayerState().hardwareStatisticsRequest, nullptr);
    // A second shutdown finds no request left to release.
    PlayerCleanup();
    EXPECT_EQ(request->GetReferenceCount(), 1);
    request->Release();
    // The local shell is about to go out of scope, and TearDown's shutdown calls the shell again,
    // so the slot must point back to the fixture's fake.
    SetShellServices(&fakes->shell);
}

TEST_F(PlayerLifeCycleTest, TargetFrameRateIsHandedToTheShell)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetTargetFrameRate(45);
    EXPECT_EQ(GetTargetFrameRate(), 45);
    EXPECT_EQ(Events(), std::vector<std::string>{"shell.KavraNotifyFramerateChange 45"});
    // Puts back the -1 that the first check of this test expects.
    SetTargetFrameRate(-1);
}
} // namespace
