/*
 * Resolves a level to its files, starts its preload and brings the loaded objects into the running
 * scene. LoadLevelAsync obtains the paths from GetLevelPathAndAssetPath and hands them to a
 * PreloadLevelOperation; the loaded objects come back in an AwakeFromLoadQueue to LoadLevel,
 * IntegrateAdditiveLevel or IntegrateMainDataLevel, which register their instance IDs before
 * awaking them. s_LoadedLevelState carries the don't-destroy list and the name of a level loaded
 * from memory from the request to the switch. Hooks and engine services are optional and are
 * tested for null before use.
 */
#include "Runtime/Player/Loading/LevelLoading.h"

#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/GameObject/MessageIdentifier.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Loading/PreloadManager.h"
#include "Runtime/Player/PlayerLoop/PlayerRunStatistics.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/SerializedFile/PersistentManager.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/Utilities/GameObjectQueries.h"

namespace
{
LoadedLevelState s_LoadedLevelState;
// Stands in while no hooks are installed, so that GetLoadingHooks can always return a reference.
const LoadingHooks s_NoLoadingHooks;
const LoadingHooks* s_LoadingHooks = nullptr;
const LightmapLoadingHooks s_NoLightmapLoadingHooks;
const LightmapLoadingHooks* s_LightmapLoadingHooks = nullptr;

// A level "Arena" held in memory has the scene file "BuildPlayer-Arena" and the asset file
// "BuildPlayer-Arena.sharedAssets".
constexpr const char* kMemoryLevelPrefix = "BuildPlayer-";
constexpr const char* kMemoryLevelAssetSuffix = ".sharedAssets";
// Renderer lightmap indices from this value up mean "no real lightmap" (254 and 255).
constexpr int kFirstNonLightmapIndex = 254;
// The delayed calls that run once a level has loaded.
constexpr int kDelayedCallsAfterLoad = 16;
constexpr int kPhysicsAfterLoadMode = 0;

// The root game object of an object's transform hierarchy, or null for an object outside one.
GameObject* FindHierarchyRoot(Object& object)
{
    // A component is taken to its game object first. One that is attached to none gives null, and
    // a game object without a transform counts as its own root.
    GameObject* gameObject = nullptr;
    if (object.IsDerivedFrom(ClassID::GameObject))
        gameObject = static_cast<GameObject*>(&object);
    else if (object.IsDerivedFrom(ClassID::Component))
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();
    if (gameObject == nullptr)
        return nullptr;
    Transform* transform = gameObject->GetTransformPtr();
    if (transform == nullptr)
        return gameObject;
    while (transform->GetParent() != nullptr)
        transform = transform->GetParent();
    return transform->GetGameObjectPtr();
}

bool IsHiddenDontSave(const Object& object)
{
    return (object.GetHideFlags() & kDontSave) != 0;
}

// Every loaded game object that is neither persistent nor protected.
void CollectGameObjectsToUnload(std::vector<int>& ids)
{
    // IDs are handed out instead of pointers because destroying one game object can destroy others
    // in the list; the caller looks each one up again.
    std::vector<Object*> gameObjects;
    Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !IsHiddenDontSave(*object))
            ids.push_back(object->GetInstanceID());
}

// After the objects of a level were awoken: the physics after-load step, the after-load delayed calls
// and the quality level.
void FinishLevelLoadManagers()
{
    // A missing manager just skips its step, here and for the two below.
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->OnAfterLoad(kPhysicsAfterLoadMode);
    if (DelayedCallManager* delayedCalls = GetDelayedCallManagerPtr())
        delayedCalls->Update(kDelayedCallsAfterLoad);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}

void FinishLevelLoad()
{
    // Runs after the new level's objects have been awoken: unused assets and caches go first, then
    // particles and renderers are brought up to date, and the managers come last.
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.unloadUnusedAssets != nullptr)
        hooks.unloadUnusedAssets(true);

    if (IGUIServices* gui = GetGUIServices())
        gui->FlushTextGenerationCache();
    if (ITextureServices* textures = GetTextureServices())
        textures->GarbageCollectTemporaryRenderTextures(0);
    if (IsGfxDevicePresent())
        GetGfxDevice().InvalidateState();

    if (hooks.collectGarbage != nullptr)
        hooks.collectGarbage();

    if (IParticleServices* particles = GetParticleServices())
    {
        // The update is started and finished back to back, so its results are in place before the
        // renderers are updated.
        particles->BeginUpdateAll();
        particles->EndUpdateAll();
        particles->UpdateAllLegacyParticleSystems();
    }
    if (IRenderingServices* rendering = GetRenderingServices())
        rendering->UpdateAllRenderers();

    FinishLevelLoadManagers();
}

void IntegrateLevelFile(const std::string& path, AwakeFromLoadQueue& queue)
{
    PersistentManager& persistentManager = GetPersistentManager();
    // A file on disk is closed before its objects awake, as they are already loaded; a file held
    // in memory is left as it is.
    if (!persistentManager.IsMemorySerializedFile(path))
        persistentManager.CloseSerializedFile(path);
    persistentManager.AwakeThreadLoaded(queue);
}

void IntegrateSingleLevel(const std::string& scenePath, AwakeFromLoadQueue& queue)
{
    // The order matters: IDs are registered first so that the loaded objects can be found by them,
    // and the level's managers enter the context before its objects awake.
    queue.RegisterObjectInstanceIDs();
    ResetManagerContextFromLoaded(queue);
    IntegrateLevelFile(scenePath, queue);
    FinishLevelLoad();
}

// Shifts the lightmap indices of the loaded objects past the lightmaps already in use: with 3
// current lightmaps a loaded index of 1 becomes 4, the place its map gets once the lists are
// joined. With an offset of 0 the indices are already right.
void ApplyLightmapsOfLoadedLevel(AwakeFromLoadQueue& queue, int offset)
{
    if (offset == 0)
        return;
    const LightmapLoadingHooks& lightmapHooks = GetLightmapLoadingHooks();
    if (lightmapHooks.getLightmapIndex != nullptr && lightmapHooks.setLightmapIndex != nullptr)
    {
        for (const AwakeFromLoadQueue::Item& item :
             queue.GetList(AwakeFromLoadQueue::kGameObjectAndComponentsList))
        {
            Object* renderer = Object::LookupInstanceID(item.instanceID);
            if (renderer == nullptr || !renderer->IsDerivedFrom(ClassID::Renderer))
                continue;
            const int index = lightmapHooks.getLightmapIndex(*renderer);
            // 254 and 255 stay as they are, since they refer to no entry of the lightmap list.
            if (index < kFirstNonLightmapIndex)
                lightmapHooks.setLightmapIndex(*renderer, index + offset);
        }
    }
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.isBuiltinTerrainScript == nullptr)
        return;
    // Terrain scripts are not renderers, so they are sent the offset in a message and shift their
    // index themselves.
    for (const AwakeFromLoadQueue::Item& item : queue.GetList(AwakeFromLoadQueue::kScriptBehaviourList))
    {
        Object* behaviour = Object::LookupInstanceID(item.instanceID);
        if (behaviour == nullptr || !hooks.isBuiltinTerrainScript(*behaviour))
            continue;
        MessageData data;
        data.SetInt(offset, kMessageParamInt);
        SendMessageIfHandled(*behaviour, EngineMessages::kShiftLightmapIndex, data);
    }
}
} // namespace

void SetLoadingHooks(const LoadingHooks* hooks)
{
    // The pointer is kept, not a copy, so the table must outlive its use here; null goes back to
    // the empty one.
    s_LoadingHooks = hooks;
}

const LoadingHooks& GetLoadingHooks()
{
    return s_LoadingHooks != nullptr ? *s_LoadingHooks : s_NoLoadingHooks;
}

void SetLightmapLoadingHooks(const LightmapLoadingHooks* hooks)
{
    // Kept by pointer like the loading hooks, with the same demand on its lifetime.
    s_LightmapLoadingHooks = hooks;
}

const LightmapLoadingHooks& GetLightmapLoadingHooks()
{
    return s_LightmapLoadingHooks != nullptr ? *s_LightmapLoadingHooks : s_NoLightmapLoadingHooks;
}

void LoadedLevelState::Reset(int levelIndex)
{
    // Only forgets the entries; the objects they name are not touched.
    dontDestroyList.clear();
    loadedLevelIndex = levelIndex;
    loadedByName = false;
    loadedLevelName.clear();
    pendingLevelName.clear();
}

LoadedLevelState& GetLoadedLevelState()
{
    return s_LoadedLevelState;
}

bool IsLevelInMemoryFile(const std::string& levelName)
{
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    return persistentManager != nullptr &&
           persistentManager->IsMemorySerializedFile(kMemoryLevelPrefix + levelName);
}

bool GetLevelPathAndAssetPath(const std::string& levelName, int levelIndex, std::string& scenePath,
                              std::string& assetPath, int& outIndex)
{
    // The outputs are cleared up front, so a failed call leaves two empty paths and index -1.
    scenePath.clear();
    assetPath.clear();
    outIndex = -1;
    BuildSettings* buildSettings = GetBuildSettingsPtr();
    // -1 asks for a search by name; with another index the name serves only for the error text.
    if (levelIndex == -1)
    {
        // A level in memory wins over one of the same name in the build settings.
        if (IsLevelInMemoryFile(levelName))
        {
            scenePath = kMemoryLevelPrefix + levelName;
            assetPath = scenePath + kMemoryLevelAssetSuffix;
            // outIndex stays -1 for such a level, so the name is parked here until LoadLevel,
            // called with the negative index, makes it the loaded name.
            s_LoadedLevelState.pendingLevelName = levelName;
            return true;
        }
        levelIndex = buildSettings != nullptr ? buildSettings->GetLevelIndexByName(levelName.c_str()) : -1;
    }
    const EngineString path =
        buildSettings != nullptr ? buildSettings->GetLevelFileName(levelIndex) : EngineString();
    // Being listed is not enough, the scene file must be there too. Index 3 pairs it with
    // "sharedassets3.assets".
    if (!path.empty() && IsFileCreated(path.c_str()))
    {
        scenePath = path.c_str();
        assetPath = FormatString("sharedassets%d.assets", levelIndex).c_str();
        outIndex = levelIndex;
        return true;
    }
    ++GetPlayerRunStatistics().levelLoadFailures;
    ErrorFormat("Level '%s' (%d) couldn't be loaded because it has not been added to the build settings.\nTo "
                "add a level to the build settings use the menu File->Build Settings...",
                levelName.c_str(), levelIndex);
    return false;
}

void DontDestroyOnLoad(Object* object)
{
    // An ID is stored instead of the pointer, so that LoadLevel can tell whether the object is
    // still alive. Null is entered as 0.
    s_LoadedLevelState.dontDestroyList.push_back(object != nullptr ? object->GetInstanceID() : 0);
}

std::string GetLoadedLevelName()
{
    // A level with an index gets its name from the build settings; a stored name is used only for
    // one loaded by name.
    if (s_LoadedLevelState.loadedLevelIndex >= 0)
    {
        BuildSettings* buildSettings = GetBuildSettingsPtr();
        return buildSettings != nullptr
                   ? buildSettings->GetLevelName(s_LoadedLevelState.loadedLevelIndex).c_str()
                   : std::string();
    }
    return s_LoadedLevelState.loadedByName ? s_LoadedLevelState.loadedLevelName : std::string();
}

void UnloadPreviousLevel()
{
    const uint64_t start = GetMonotonicNanoseconds();
    std::vector<int> ids;
    CollectGameObjectsToUnload(ids);
    // Roots first, each taking its children along; then whatever is left.
    for (int instanceID : ids)
    {
        Object* object = Object::LookupInstanceID(instanceID);
        // Already destroyed together with a root earlier in the list.
        if (object == nullptr)
            continue;
        Transform* transform = static_cast<GameObject*>(object)->GetTransformPtr();
        if (transform == nullptr || transform->GetParent() == nullptr)
            DestroyObjectImmediateChecked(object, false);
    }
    // What remains are children whose parent was not itself collected, for example because it is
    // protected; the first pass skips them since they are no roots.
    for (int instanceID : ids)
        if (Object* object = Object::LookupInstanceID(instanceID))
            DestroyObjectImmediateChecked(object, false);
    // The level's managers outlive its game objects, and the callback runs when both are gone.
    DestroyLevelGameManagers();
    GetGlobalCallbacks().afterSceneUnloaded().Invoke();

    // Nanoseconds become seconds here and milliseconds in the output: 2,500,000 ns is 0.0025 s and
    // prints as 2.5 ms.
    const float seconds = float(double(GetMonotonicNanoseconds() - start) * 1e-9);
    PrintfConsole("UnloadTime: %f ms\n", double(seconds * 1000.0f));
}

void LoadLevel(int levelIndex, const std::string& scenePath, AwakeFromLoadQueue& queue)
{
    if (IShellServices* shell = GetShellServices())
        shell->HideScreenKeyboard();

    // Entries whose objects are gone leave the list (the last entry takes the place, which is then
    // looked at too); every other entry protects its object, its whole hierarchy from the root, and
    // what they refer to.
    DynamicArray<int32_t>& list = s_LoadedLevelState.dontDestroyList;
    InstanceIDSet keep;
    // The index advances only past living entries: with the second of [a, b, c] gone, c moves into
    // its place and is examined next.
    for (size_t i = 0; i < list.size();)
    {
        Object* object = Object::LookupInstanceID(list[i]);
        if (object == nullptr)
        {
            list[i] = list.back();
            list.pop_back();
            continue;
        }
        // Both walks fill the same set, so an object reached twice is protected once.
        CollectObjectReferences(*object, keep);
        if (GameObject* root = FindHierarchyRoot(*object))
            CollectObjectReferences(*root, keep);
        ++i;
    }
    std::vector<int32_t> protectedIDs;
    for (int32_t instanceID : keep)
    {
        Object* object = Object::LookupInstanceID(instanceID);
        // Objects that already carry the flag are not recorded; otherwise the clean-up after the
        // unload would strip a flag that was not set here.
        if (object == nullptr || IsHiddenDontSave(*object))
            continue;
        protectedIDs.push_back(instanceID);
        // The flag is borrowed as protection: CollectGameObjectsToUnload passes over objects that
        // have it.
        object->SetHideFlags(object->GetHideFlags() | kDontSave);
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    // Must lie between setting and clearing the borrowed flags, which are all that keeps the
    // protected game objects out of the unload.
    UnloadPreviousLevel();

    // Looked up again: the unload may have destroyed a protected object through its owner.
    for (int32_t instanceID : protectedIDs)
        if (Object* object = Object::LookupInstanceID(instanceID))
            object->SetHideFlags(object->GetHideFlags() & ~kDontSave);

    // Updated before the new objects awake, so code that runs while they do already gets the new
    // level from GetLoadedLevelName.
    s_LoadedLevelState.loadedLevelIndex = levelIndex;
    s_LoadedLevelState.loadedByName = false;
    // A negative index marks a level from memory, whose name was parked by
    // GetLevelPathAndAssetPath.
    if (levelIndex < 0)
    {
        s_LoadedLevelState.loadedByName = true;
        s_LoadedLevelState.loadedLevelName = s_LoadedLevelState.pendingLevelName;
        s_LoadedLevelState.pendingLevelName.clear();
    }

    IntegrateSingleLevel(scenePath, queue);

    // Sent once the level is fully integrated, so receivers find its objects awake. The parameter
    // is the index, which is negative for a level loaded by name.
    MessageData data;
    data.SetInt(levelIndex, kMessageParamInt);
    BroadcastMessageToActiveGameObjects(EngineMessages::kLevelWasLoaded, data);
    GetGlobalCallbacks().afterLevelLoaded().Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidLoadLevel();
}

// Adds to the running scene: nothing is unloaded, the manager context is not reset and
// s_LoadedLevelState keeps naming the previous level. The lightmaps are joined last, when the new
// renderers can be found by their IDs.
void IntegrateAdditiveLevel(const std::string& scenePath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    IntegrateLevelFile(scenePath, queue);
    CheckLevelLightmapSettings(queue);
}

void IntegrateMainDataLevel(AwakeFromLoadQueue& queue)
{
    // The old level managers go before the loaded ones are registered and take their places in the
    // context.
    DestroyLevelGameManagers();
    queue.RegisterObjectInstanceIDs();
    ResetManagerContextFromLoaded(queue);
    IntegrateLevelFile("mainData", queue);
    // Only the manager part of the finishing work is done here, without the asset, particle and
    // renderer steps of a full level switch.
    FinishLevelLoadManagers();
}

const char* GetLightmapsModeName(int mode)
{
    // The position in the array is the mode number, so 1 gives "Dual Lightmaps"; a mode outside 0
    // to 3 gives an empty string.
    static const char* const kNames[] = {"Single Lightmaps", "Dual Lightmaps", "Directional Lightmaps",
                                         "RNM"};
    return mode >= 0 && mode < 4 ? kNames[mode] : "";
}

void CheckLevelLightmapSettings(AwakeFromLoadQueue& queue)
{
    Object* loaded = nullptr;
    // The first LightmapSettings among the loaded managers is taken; a level without one has
    // nothing to merge.
    for (const AwakeFromLoadQueue::Item& item : queue.GetList(AwakeFromLoadQueue::kManagersList))
    {
        Object* object = Object::LookupInstanceID(item.instanceID);
        if (object != nullptr && object->GetClassID() == ClassID::LightmapSettings)
        {
            loaded = object;
            break;
        }
    }
    if (loaded == nullptr)
        return;

    const LightmapLoadingHooks& hooks = GetLightmapLoadingHooks();
    Object* current = GetManagerPtrFromContext(ManagerContext::kLightmapSettings);
    // The merge needs all three hooks, so it is done completely or not at all; this test also
    // guards the calls below.
    const bool readable = hooks.getLightmapCount != nullptr && hooks.getLightmapsMode != nullptr &&
                          hooks.appendLightmaps != nullptr;
    if (readable && current != nullptr && current != loaded && hooks.getLightmapCount(*loaded) > 0)
    {
        const int currentMode = hooks.getLightmapsMode(*current);
        const int loadedMode = hooks.getLightmapsMode(*loaded);
        // A difference is only reported. The lightmaps are joined all the same and the current
        // mode stays in force.
        if (currentMode != loadedMode)
            WarningFormat(
                "The loaded level has a different lightmaps mode than the current one. Current: %s. "
                "Loaded: %s. Will use: %s.",
                GetLightmapsModeName(currentMode), GetLightmapsModeName(loadedMode),
                GetLightmapsModeName(currentMode));
        // The current count must be read before appendLightmaps enlarges the list, because it is
        // the offset at which the loaded maps begin.
        ApplyLightmapsOfLoadedLevel(queue, hooks.getLightmapCount(*current));
        hooks.appendLightmaps(*current, *loaded);
    }
    // The loaded settings object has served its purpose once its maps are taken over, and it is
    // also dropped when there was nothing to take. It is kept only if it is itself the current
    // one.
    if (current != loaded)
        DestroyObjectImmediateChecked(loaded, false);
}

PreloadLevelOperation* LoadLevelAsync(const std::string& levelName, int levelIndex, bool additive,
                                      bool mustCompleteNextFrame)
{
    std::string scenePath;
    std::string assetPath;
    int index = -1;
    // The error has already been logged and counted there, so a null result needs no further
    // report.
    if (!GetLevelPathAndAssetPath(levelName, levelIndex, scenePath, assetPath, index))
        return nullptr;
    return PreloadLevelOperation::LoadLevel(scenePath, assetPath, index,
                                            additive ? PreloadLevelOperation::kLoadAdditive
                                                     : PreloadLevelOperation::kLoadSingle,
                                            mustCompleteNextFrame);
}
