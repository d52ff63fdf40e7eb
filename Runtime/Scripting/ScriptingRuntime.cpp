/*
 * Starts the script runtime for the player and connects it to the engine layers below through
 * tables of function pointers. InitializeScriptingForPlayer derives the managed folder and calls
 * ScriptingRuntimeInitialize, which registers the internal calls, starts the runtime and, only on
 * success, installs the hooks of the object model and the bridge. The tables have static lifetime,
 * since the layers below receive their addresses. Metadata writing and the per-frame finalisers
 * are thin calls into the runtime.
 */
#include "Runtime/Scripting/ScriptingRuntime.h"

#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorRuntime.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/EngineModules.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Player/Loading/LoadingHooks.h"
#include "Runtime/Player/Resources/BuiltinResourceRegistry.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ComponentScriptingHooks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingUnloadHooks.h"

namespace
{
uint64_t HookHandleNew(ScriptingObject* wrapper)
{
    return ScriptingGCHandleNew(ToVantor(wrapper));
}

Object* HookGetCachedPtr(ScriptingObject* wrapper)
{
    return static_cast<Object*>(ScriptingObjectGetCachedPtr(ToVantor(wrapper)));
}

void HookSetCachedPtr(ScriptingObject* wrapper, Object* object)
{
    ScriptingObjectSetCachedPtr(ToVantor(wrapper), object);
}

int HookGetInstanceID(ScriptingObject* wrapper)
{
    return ScriptingObjectGetInstanceID(ToVantor(wrapper));
}

uint32_t HookGetRegistryGeneration(ScriptingObject* wrapper)
{
    // The cast holds only for wrappers of engine objects, whose layout has this field; another
    // managed object would be misread.
    return static_cast<vantor::EngineObjectLayout*>(ToVantor(wrapper))->registryGeneration;
}

void HookSetRegistryGeneration(ScriptingObject* wrapper, uint32_t generation)
{
    static_cast<vantor::EngineObjectLayout*>(ToVantor(wrapper))->registryGeneration = generation;
}

void* LoadingRootDomain()
{
    return ScriptingGetRootDomain();
}

void LoadingAttachThread(void* rootDomain)
{
    ScriptingThreadAttach(static_cast<ScriptingDomainPtr>(rootDomain));
}

void LoadingDetachThread()
{
    vantor::ThreadDetach();
}

// A behaviour counts as terrain when its script's instance ID equals that of the built-in
// "Terrain" script entry. Without such an entry no behaviour matches.
bool RunsBuiltinTerrainScript(Object& object)
{
    ScriptBehaviour* behaviour = ObjectDynamicCast<ScriptBehaviour>(&object);
    if (behaviour == nullptr)
        return false;
    const BuiltinResourceRegistry::Entry* terrain =
        GetBuiltinResourceRegistry().FindEntry(ClassID::ScriptAsset, "Terrain");
    return terrain != nullptr && behaviour->GetScriptInstanceID() == terrain->instanceID;
}

LoadingHooks MakeLoadingHooks()
{
    LoadingHooks hooks;
    hooks.getRootDomain = &LoadingRootDomain;
    hooks.attachThread = &LoadingAttachThread;
    hooks.detachThread = &LoadingDetachThread;
    hooks.collectGarbage = &ScriptingCollectGarbage;
    hooks.isBuiltinTerrainScript = &RunsBuiltinTerrainScript;
    hooks.unloadUnusedAssets = &UnloadUnusedAssets;
    return hooks;
}
const LoadingHooks kLoadingHooks = MakeLoadingHooks();

// The bridge's own entries of the behaviours' services; the modules above write theirs into the table
// when they start (the render manager its OnRenderObject entry; GUI and image filters when they exist).
ScriptBehaviourServices MakeBehaviourServices()
{
    // Value-initialised first, so entries that nothing fills hold no stray pointers.
    ScriptBehaviourServices services{};
    FillCoroutineServices(services);
    return services;
}

// The execution order stored with the behaviour's script asset; 0 without one.
int BehaviourExecutionOrder(Object& behaviour)
{
    // The cast gives null for a behaviour that is not a script, which then gets 0 like a script
    // without an asset.
    ScriptBehaviour* script = ObjectDynamicCast<ScriptBehaviour>(&behaviour);
    ScriptAsset* asset = script != nullptr ? script->GetScriptAsset() : nullptr;
    return asset != nullptr ? asset->GetExecutionOrder() : 0;
}

// The entries are positional and must follow the field order of ObjectScriptingHooks.
const ObjectScriptingHooks kObjectScriptingHooks = {
    &HookHandleNew,     &ScriptingGCHandleFree,     &HookGetCachedPtr,          &HookSetCachedPtr,
    &HookGetInstanceID, &HookGetRegistryGeneration, &HookSetRegistryGeneration,
};
} // namespace

ScriptBehaviourServices& GetBridgeBehaviourServices()
{
    // One writable table for the whole program: modules that start later fill their entries in
    // this same object, so callers must use the reference and not a copy.
    static ScriptBehaviourServices s_Services = MakeBehaviourServices();
    return s_Services;
}

void InstallObjectScriptingHooks()
{
    SetObjectScriptingHooks(&kObjectScriptingHooks);
}

bool ScriptingRuntimeInitialize(const char* managedFolder, const char* configFolder, int argumentCount,
                                const char* const* arguments)
{
    // Registered before the runtime starts, so that managed code run during start-up can already
    // find its internal calls.
    RegisterAllInternalCalls();
    // The root domain is vantor::kRootDomainName ("VANTOR Root Domain"); the runtime names it itself.
    if (!vantor::RuntimeInitialize(managedFolder, configFolder, argumentCount, arguments))
        return false;
    // Reached only after a successful start: the hooks call into the runtime and are not installed
    // when it failed.
    InstallObjectScriptingHooks();
    InstallScriptingBridgeHooks();
    return true;
}

void InstallScriptingBridgeHooks()
{
    InstallComponentScriptingHooks();
    InstallAssetBundleScriptingHooks();
    SetLoadingHooks(&kLoadingHooks);
    SetScriptBehaviourServices(&GetBridgeBehaviourServices());
    InstallUnloadScriptingHooks();
    SetScriptExecutionOrderFunction(&BehaviourExecutionOrder);
}

void RegisterInternalCall(const char* name, const void* function)
{
    vantor::RegisterInternalCall(name, function);
}

bool InitializeScriptingForPlayer(const std::string& dataFolder)
{
    const std::string managedFolder = dataFolder + "/Managed";
    // The count of 1 passed below must match the length of this array.
    const char* const arguments[1] = {""};
    // The same folder serves as managed and configuration folder: a data folder "Game_Data" gives
    // "Game_Data/Managed" for both.
    if (!ScriptingRuntimeInitialize(managedFolder.c_str(), managedFolder.c_str(), 1, arguments))
    {
        PrintfConsole("   %s\n", "Vantor intialization failed");
        return false;
    }
    return true;
}

bool WriteScriptingMetadataToFolder(const std::string& folder)
{
    // The data folder's "Managed" does not exist before the first write.
    if (!CreateDirectoryRecursive(folder.c_str()))
    {
        ErrorString(
            FormatString("Could not create the folder '%s' for the runtime metadata.", folder.c_str()));
        return false;
    }
    // A folder that cannot be created is logged above; from here the result of the write itself is
    // returned.
    return vantor::WriteGlobalMetadataToFolder(folder.c_str());
}

void ScriptingFrameFinalizers()
{
    vantor::RunPendingFinalizers();
}
