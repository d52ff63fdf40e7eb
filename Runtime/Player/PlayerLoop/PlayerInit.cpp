/*
 * Starts the engine in stages, relays pause, focus and quit to the content, and takes it all down
 * in a fixed order. PlayerInitEngineNoGraphics registers the classes and preloads the global
 * managers, PlayerInitEngineGraphics builds on that once a device exists, and PlayerLoadFirstLevel
 * then binds the managers and waits for the first scene. PlayerCleanup runs the way back: quit
 * messages, the preload manager, the engine's objects and classes, and finally the persistent
 * manager. Subsystems are reached through service interfaces that may be null, so a step whose
 * service is absent is skipped. File-level flags and PlayerState carry the progress between calls,
 * and the clean-up functions reset the start-up flags so that the stages can run again in one
 * process.
 */
#include "Runtime/Player/PlayerLoop/PlayerInit.h"

#include <cstdlib>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Files/File.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/PathNameUtility.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Player/Async/AsyncOperation.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Loading/LoadingServices.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/PlayerLoop/PlayerState.h"
#include "Runtime/Player/RegisterPlayerClasses.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Utilities/GameObjectQueries.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Player/Web/WWW.h"

const char* const kEngineVersionLine = "4.7.2f1 (3c19e40b85d2)";

namespace
{
// Makes start and clean-up pair up: after an explicit CleanupStaticRuntime the exit hook finds it
// false and does nothing.
bool s_StaticRuntimeInitialized = false;
bool s_EngineGraphicsInitialized = false;
int s_TargetFrameRate = -1;

// -1 undecided, else whether focus changes reach the game objects (decided once per start-up).
int s_SendFocusMessages = -1;

// The table has a fixed size and holds plain function pointers, so adding a list allocates
// nothing.
constexpr int kMaxStartupClassLists = 16;
ClassCallbackFunction s_StartupClassLists[kMaxStartupClassLists] = {};
int s_StartupClassListCount = 0;

constexpr const char* kMainDataFile = "mainData";
constexpr const char* kFirstLevelSharedAssets = "sharedassets0.assets";
// Same value as PreloadLevelOperation::kLoadMainData; the two must stay equal because the mode
// crosses the loading interface as an int.
constexpr int kLoadModeMainData = 2;
constexpr int kPausePaused = 2;
// Focus messages reach content built by engines newer than this.
constexpr const char* kFocusMessageMinimumVersion = "2.6.1f3";

void BroadcastBool(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetBool(value);
    BroadcastMessageToActiveGameObjects(message, data);
}

void TellScreenCursorLeft(IShellServices* shell)
{
    if (shell == nullptr)
        return;
    shell->SetCursorInsideWindow(false);
    shell->SetAllowCursorLock(false);
}

bool IsObjectHiddenDontSave(const Object& object)
{
    return (object.GetHideFlags() & kDontSave) != 0;
}

// One pass over every object loaded when the pass starts; the predicate sees each still-live object.
template <class Predicate> void DestroyGameObjectsWhere(Predicate predicate)
{
    // The IDs are collected first because destroying one object can take others in the list with
    // it. Each ID is looked up again just before use, and one whose object has gone gives null and
    // is skipped.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Object, &ids, false);
    for (int instanceID : ids)
    {
        Object* object = Object::LookupInstanceID(instanceID);
        // Persistent objects are passed over here and stay for DeleteObjectsWhere in
        // CleanupAllObjects.
        if (object == nullptr || object->IsPersistent() || !object->IsDerivedFrom(ClassID::GameObject))
            continue;
        if (predicate(*object))
            DestroyObjectImmediateChecked(object, false);
    }
}

// The caller holds the object-registry lock.
template <class Predicate> void DeleteObjectsWhere(Predicate predicate)
{
    // Works on IDs rather than pointers, so an object that disappears during the pass is skipped
    // instead of being deleted twice.
    std::vector<int> ids;
    Object::FindAllDerivedObjectIDs(ClassID::Object, &ids, false);
    for (int instanceID : ids)
    {
        Object* object = Object::LookupInstanceID(instanceID);
        if (object != nullptr && predicate(*object))
            Object::DeleteUnlocked(object);
    }
}
} // namespace

bool InitializeStaticRuntime()
{
    if (s_StaticRuntimeInitialized)
        return true;
    SetMainThreadID();
    // Set before the callbacks run, so CleanupStaticRuntime still does its work when they report a
    // failure.
    s_StaticRuntimeInitialized = true;
    GetMemoryManager().ThreadInitialize();
    bool started = ExecuteStaticInitCallbacks();
    // Start and clean-up may cycle within one process; the exit hook is registered once.
    static const bool s_AtExitRegistered = std::atexit(&CleanupStaticRuntime) == 0;
    (void)s_AtExitRegistered;
    return started;
}

void CleanupStaticRuntime()
{
    if (!s_StaticRuntimeInitialized)
        return;
    // Cleared before the clean-up steps, so a second call, including the one from the exit hook,
    // returns at the test above.
    s_StaticRuntimeInitialized = false;
    ExecuteStaticCleanupCallbacks();
    ClearFileBaseFolder();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}

void AddStartupClassList(ClassCallbackFunction registerClassList)
{
    if (registerClassList == nullptr)
        return;
    // The duplicate search comes before the capacity test, so adding a known list again stays
    // silent even when the table is full.
    for (int i = 0; i < s_StartupClassListCount; ++i)
        if (s_StartupClassLists[i] == registerClassList)
            return;
    if (s_StartupClassListCount == kMaxStartupClassLists)
    {
        ErrorString("Too many start-up class lists; the list is ignored");
        return;
    }
    s_StartupClassLists[s_StartupClassListCount++] = registerClassList;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    // The full path is used because the base folder is not set yet; later steps pass the bare name
    // "mainData". Failing here leaves no services installed and no persistent manager created.
    EngineString mainDataPath = AppendPathName(dataFolder, kMainDataFile);
    if (!IsFileCreated(mainDataPath.c_str()))
    {
        PrintfConsole("No mainData file was found, quitting player!\n");
        return false;
    }

    // Installed only when nothing else is, so services set up earlier keep their place.
    // PlayerCleanup mirrors this and removes the services only when they are the player's own.
    if (GetLoadingServices() == nullptr)
        SetLoadingServices(&GetPlayerLoadingServices());
    ResetPlayerRunStatistics();
    // Activated and cloned objects wake in the same order as loaded ones.
    InstallAwakeFromLoadQueueOrder();
    // The device's IssuePluginEvent reaches the player's plug-in registry.
    if (GetGfxPluginEventServices() == nullptr)
        SetGfxPluginEventServices(&GetPlayerPluginEventServices());
    PersistentManager& persistentManager = CreatePersistentManager();
    SetFileBaseFolder(dataFolder);
    persistentManager.SetPathRedirect(
        "library/kavra default resources",
        AppendPathName(applicationFolder, "Data/kavra default resources").c_str());
    // The key is lower-cased while the target keeps its case: "resources/kavra_builtin_extra"
    // leads to "Resources/kavra_builtin_extra". The key of the redirect above is already written
    // in lower case.
    persistentManager.SetPathRedirect(StringToLowerAscii("Resources/kavra_builtin_extra").c_str(),
                                      "Resources/kavra_builtin_extra");

    InitializeEngineNoGraphics();

    // Needs the classes and the manager context from InitializeEngineNoGraphics. On an error
    // nothing is undone here; PlayerCleanup does that.
    EngineString error = PreloadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void InitializeEngineNoGraphics()
{
    SetMainThreadID();

    // Every list must be entered before RunClassRegisterCallbacks, which follows them all; a class
    // list added with AddStartupClassList after this point is not run until the next start-up.
    RegisterAllClasses();
    RegisterPlayerClasses();
    RegisterAllModuleClasses();
    for (int i = 0; i < s_StartupClassListCount; ++i)
        s_StartupClassLists[i]();
    RunClassRegisterCallbacks();

    GameObject::CreateMessageHandlerTable();
    InitializeManagerContext();
    if (ITextureServices* textures = GetTextureServices())
        textures->CreateTemporaryRenderTexturePool();
    if (IShellServices* shell = GetShellServices())
        shell->InitScreenManager();
    if (IGUIServices* gui = GetGUIServices())
        gui->CreateGUIManager();
    // Comes last so that the callbacks find the message table, the manager context and the
    // services' pools and managers already made.
    RunClassInitializeCallbacks();
}

bool PlayerAcceptGPU(const EngineString& unsupportedReason)
{
    if (unsupportedReason.empty())
        return true;
    PrintfConsole("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupportedReason.c_str());
    return false;
}

bool PlayerInitEngineGraphics()
{
    // The GPU test follows the initialisation, so a refused GPU leaves the engine's graphics side
    // initialised until CleanupEngine runs.
    InitializeEngineGraphics();
    if (!PlayerAcceptGPU(GetGPUUnsupportedReason()))
        return false;

    PlayerState& state = GetPlayerState();
    // The request is kept in the player state, which owns the reference until PlayerCleanup
    // releases it. It may be null.
    if (IShellServices* shell = GetShellServices())
        state.hardwareStatisticsRequest = shell->StartHardwareStatisticsReport();

    EngineString error = PlayerLoadGlobalManagers(kMainDataFile);
    if (!error.empty())
    {
        PrintfConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }

    if (IGUIServices* gui = GetGUIServices())
    {
        ILoadingServices* loading = GetLoadingServices();
        // Without loading services the default font is set to null.
        gui->SetDefaultGUIFont(loading != nullptr ? loading->GetBuiltinResource(ClassID::Font, "Arial.ttf")
                                                  : nullptr);
    }
    return true;
}

void InitializeEngineGraphics()
{
    if (s_EngineGraphicsInitialized)
        return;
    PrintfConsole("Initialize engine version: %s\n", kEngineVersionLine);

    CreateJobScheduler();
    IShaderServices* shaders = GetShaderServices();
    if (shaders != nullptr)
        shaders->CreateShaderGlobals();
    RunClassPostInitializeCallbacks();

    GameObject::InitializeMessageHandlers();
    if (ILoadingServices* loading = GetLoadingServices())
        loading->InitializeBuiltinResources();
    if (shaders != nullptr)
        shaders->LoadErrorShader();

    // Set before the callbacks are invoked, so one that calls InitializeEngineGraphics again
    // returns at once instead of starting a second round.
    s_EngineGraphicsInitialized = true;
    GetGlobalCallbacks().afterEngineGraphicsInitialized().Invoke();
}

void PlayerLoadFirstLevel()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    ResetManagerContextFromLoaded(queue);

    if (ILoadingServices* loading = GetLoadingServices())
    {
        loading->ResetLoadedLevelState(0);
        // The call only queues the load, and the wait below finishes it. The returned reference
        // belongs to this function and is separate from the one the preload manager takes, hence
        // the Release after the wait.
        AsyncOperation* operation =
            loading->PreloadLevel(kMainDataFile, kFirstLevelSharedAssets, 0, kLoadModeMainData, true);
        loading->WaitForAllAsyncOperationsToComplete();
        if (operation != nullptr)
            operation->Release();
    }
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();

    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime();
    queue.Clear();
}

void SetPlayerPause(int pauseState)
{
    PlayerState& state = GetPlayerState();
    // Without build settings the request is dropped entirely: the stored state does not change
    // either, so the same request can succeed later.
    if (pauseState == state.pauseState || GetBuildSettingsPtr() == nullptr)
        return;
    // Only 2 counts as paused. Any other new value is stored as given but acts as running: going
    // from 2 to 1 resumes the audio and broadcasts false.
    bool paused = pauseState == kPausePaused;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(paused);
    if (TimeManager* time = GetTimeManagerPtr())
        time->RequestNominalStep();
    if (paused)
        TellScreenCursorLeft(GetShellServices());
    // Stored before the broadcast, so a handler that calls GetPlayerPause sees the new state, and
    // one that repeats the same request returns early.
    state.pauseState = pauseState;
    BroadcastBool(EngineMessages::kApplicationPause, paused);
}

int GetPlayerPause()
{
    return GetPlayerState().pauseState;
}

void SetPlayerFocus(bool hasFocus)
{
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings == nullptr)
        return;
    // The comparison is strict: content built with exactly 2.6.1f3 gets 0 and no messages. The
    // answer is kept until PlayerCleanup puts back -1, since the next start-up may load other
    // build settings.
    if (s_SendFocusMessages == -1)
        s_SendFocusMessages =
            buildSettings->GetVersionNumber() > VersionStringToNumber(kFocusMessageMinimumVersion) ? 1 : 0;
    if (s_SendFocusMessages == 1)
        BroadcastBool(EngineMessages::kApplicationFocus, hasFocus);
}

void NotifyPlayerQuit()
{
    // No PlayerSettings means that the managers were never loaded or are already destroyed, so
    // there is nobody to tell.
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return;
    // Raised before the broadcast, so quit handlers already run with the flag set.
    if (InputManager* input = GetInputManagerPtr())
        input->SetShouldQuit(true);
    MessageData none;
    BroadcastMessageToActiveGameObjects(EngineMessages::kApplicationQuit, none);

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    // The cast relies on these two slots holding GameManager objects; an empty slot is skipped.
    for (int slot : {int(ManagerContext::kNetworkManager), int(ManagerContext::kMasterServerInterface)})
        if (Object* manager = GetManagerPtrFromContext(slot))
            static_cast<GameManager*>(manager)->ApplicationQuit();
    TellScreenCursorLeft(GetShellServices());
    // Stopped after the messages, so quit handlers still run with the preload manager working.
    if (ILoadingServices* loading = GetLoadingServices())
        loading->StopPreloadManager();
}

void PlayerCleanup()
{
    PlayerState& state = GetPlayerState();
    // Written directly instead of through SetPlayerPause, so no pause message goes out during
    // shutdown.
    state.pauseState = kPausePaused;
    NotifyPlayerQuit();

    // Must come before the services are uninstalled below, because the deletion is reached through
    // them. It also covers a failed start-up, where NotifyPlayerQuit returned before stopping the
    // manager.
    if (ILoadingServices* loading = GetLoadingServices())
        loading->DeletePreloadManager();
    if (GetLoadingServices() == &GetPlayerLoadingServices())
        SetLoadingServices(nullptr);
    if (GetGfxPluginEventServices() == &GetPlayerPluginEventServices())
        SetGfxPluginEventServices(nullptr);
    PlayerPrefs::Sync();
    if (IShellServices* shell = GetShellServices())
        shell->ShutdownTouchInput();

    // Runs while the persistent manager still exists, since CleanupAllObjects takes its lock and
    // detaches the managers from it.
    CleanupEngine();

    ReleasePersistentManager();
    // A report that never started leaves no request to release.
    if (state.hardwareStatisticsRequest != nullptr)
        state.hardwareStatisticsRequest->Release();
    state.hardwareStatisticsRequest = nullptr;
    s_SendFocusMessages = -1;
}

void CleanupEngine()
{
    // Rendering is finished before any object is destroyed. After a start-up that failed before a
    // device existed there is nothing to finish.
    if (IsGfxDevicePresent())
        GetGfxDevice().FinishRendering();
    IGUIServices* gui = GetGUIServices();
    if (gui != nullptr)
        gui->FlushTextGenerationCache();

    // Objects go before their classes' clean-up callbacks, and before the shader, texture and GUI
    // services release what they share.
    CleanupAllObjects();
    // The message table goes with the GameObject class's clean-up below.
    RunClassCleanupCallbacks();

    if (IShaderServices* shaders = GetShaderServices())
        shaders->ReleaseShaderGlobals();
    if (ITextureServices* textures = GetTextureServices())
        textures->ReleaseTemporaryRenderTexturePool();
    if (gui != nullptr)
        gui->ReleaseGUIManager();
    DestroyJobScheduler();
    if (IShellServices* shell = GetShellServices())
        shell->ReleaseScreenManager();
    // What InitializeEngineGraphics made is gone: a new start-up in this process makes it again.
    s_EngineGraphicsInitialized = false;
}

void CleanupAllObjects()
{
    // Ordinary scene objects go first and those flagged kDontSave second, so a hidden object is
    // still alive while the visible ones are torn down.
    DestroyGameObjectsWhere([](Object& object) { return !IsObjectHiddenDontSave(object); });
    DestroyGameObjectsWhere([](Object&) { return true; });

    if (IGUIServices* gui = GetGUIServices())
        gui->FlushTextGenerationCache();
    if (ITextureServices* textures = GetTextureServices())
        textures->EmptyTemporaryRenderTexturePool();

    // The persistent manager's lock comes before the registry's, as on every loading path: the managers
    // are detached from their files below while the registry is held, and a thread that loads takes the
    // two in that order.
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    PersistentManagerLock persistentLock(persistentManager);
    ObjectRegistryLock lock;
    // Two passes again: plain assets, then those flagged kDontSave. Game managers are left out of
    // both and are still there while the assets are deleted.
    DeleteObjectsWhere(
        [](Object& object)
        { return !object.IsDerivedFrom(ClassID::GameManager) && !IsObjectHiddenDontSave(object); });
    DeleteObjectsWhere([](Object& object) { return !object.IsDerivedFrom(ClassID::GameManager); });

    // Goes from the highest slot down and ends at 1, so whatever slot 0 holds outlives the other
    // managers and falls to the last DeleteObjectsWhere.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        // Detaching needs the instance ID, so it has to happen while the manager still exists.
        if (persistentManager != nullptr)
            persistentManager->DetachObject(manager->GetInstanceID(), 0);
        Object::DeleteUnlocked(manager);
        // Cleared at once, so a later lookup of this slot finds null and not a deleted manager.
        SetManagerPtrInContext(slot, nullptr);
    }
    DeleteObjectsWhere([](Object&) { return true; });
    // The object went in the pass above. With the slot empty, a later NotifyPlayerQuit returns
    // immediately.
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);

    JoinAssetBundleCacheWorker();
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

void SetTargetFrameRate(int framesPerSecond)
{
    // The value is kept as given, without clamping, and is stored even when there is no shell.
    // Storing first means that a shell asking GetTargetFrameRate during the notification gets the
    // new rate.
    s_TargetFrameRate = framesPerSecond;
    if (IShellServices* shell = GetShellServices())
        shell->KavraNotifyFramerateChange(framesPerSecond);
}
