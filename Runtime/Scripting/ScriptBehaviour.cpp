/*
 * Ties a native behaviour to its managed script instance and calls that script's event methods.
 * SetScript and SetScriptByClass lead to RebuildInstance, which takes a method cache, points
 * m_Methods at its event table and connects or constructs the instance. AddToManager queues Start,
 * joins the update lists the script has methods for, and runs Awake and OnEnable; CallUpdateMethod
 * runs a Start that is still owed before the first update. Script code can destroy the behaviour
 * during a call, so callers keep the instance pointer from before it and ask IsAlive before they
 * go on.
 */
#include "Runtime/Scripting/ScriptBehaviour.h"

#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/DelayedCalls/DelayedCallManager.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Modules/AnimationBinding.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Serialize/FieldNameConversion.h"
#include "Runtime/Foundation/Serialize/TransferFunctions.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviourPropertyBinding.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace
{
// The start call runs in any of the fixed, dynamic and start-up passes, ahead of every call queued with
// delay 0 in the same pass [s].
constexpr int kStartCallModes = kRunFixedFrameRate | kRunDynamicFrameRate | kRunStartupFrame;
constexpr float kStartCallDelay = -10.0f;
// Awake-mode bit of an after-load step that follows applied animation properties.
constexpr int kAwakeDidApplyAnimationProperties = 0x10;
// Deactivation that keeps coroutines running.
constexpr int kDeactivateKeepCoroutines = 1;
constexpr int kEnabledStateBindingType = 24;

// One binding serves the whole class. Null means that none is registered, which both
// InitializeClass and CleanupClass test.
ScriptBehaviourPropertyBinding* s_EnabledBinding = nullptr;

// Its address also identifies the queued call: RemoveFromManager cancels by this function and the
// instance ID, so both places must name the same function.
void CallStartDelayed(Object* object, void* /*userData*/)
{
    static_cast<ScriptBehaviour*>(object)->CallStart();
}
} // namespace

ScriptBehaviour::ScriptBehaviour(MemoryLabel label, ObjectCreateMode mode)
    : Behaviour(label, mode), m_ScriptCache(nullptr), m_Methods(nullptr), m_DidAwake(0), m_DidStart(0),
      m_UseGUILayout(1), m_IsBeingDestroyed(0), m_GameObjectActiveCopy(0), m_GameObjectCopyWord(0),
      m_GameObjectCopyVersion(0), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_GUINode(this), m_RenderObjectNode(this), m_ControlIDList(nullptr), m_AudioFilter(nullptr)
{
    // An empty list is a ring of one: the head points at itself in both directions, and
    // StopAllCoroutines recognises emptiness by that.
    m_Coroutines.previous = m_Coroutines.next = &m_Coroutines;
}

ScriptBehaviour::~ScriptBehaviour()
{
    {
        // Another thread may be asking for this object's wrapper.
        ObjectRegistryLock lock;
        DetachInstance();
        StopAllCoroutines();
    }
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    if (m_ControlIDList != nullptr && services.destroyObjectGUIState != nullptr)
        services.destroyObjectGUIState(m_ControlIDList);
    m_ControlIDList = nullptr;
    // The list nodes are members of this object, so they must be out of the managers' lists before
    // its memory goes.
    UnlinkAllLists();
    m_Coroutines.previous = m_Coroutines.next = &m_Coroutines;
    if (m_AudioFilter != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->DestroyAudioCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
}

void ScriptBehaviour::InitializeClass()
{
    GameObject::RegisterAllMessagesHandler(kClassID, &ScriptBehaviour::HandleMessage,
                                           &ScriptBehaviour::HandlesMessage);
    RegisterFieldNameConversion("GUISkin", "customStyles", "m_CustomStyles");
    RegisterFieldNameConversion("ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    // A repeated call keeps the existing binding instead of allocating and registering a second
    // one.
    if (s_EnabledBinding == nullptr)
    {
        s_EnabledBinding = KAVRA_NEW(ScriptBehaviourPropertyBinding, kMemAnimation)();
        GetAnimationBindingCache().RegisterBinding(kClassID, kEnabledStateBindingType, s_EnabledBinding);
    }
}

void ScriptBehaviour::CleanupClass()
{
    if (s_EnabledBinding == nullptr)
        return;
    // Unregistered before it is deleted, so the cache is not left with a pointer to freed memory.
    // Clearing the pointer afterwards lets a later InitializeClass register a new one.
    GetAnimationBindingCache().UnregisterBinding(kClassID, kEnabledStateBindingType, s_EnabledBinding);
    KAVRA_DELETE(s_EnabledBinding, kMemAnimation);
    s_EnabledBinding = nullptr;
}

// Gives up the list links, audio filter and method cache ahead of destruction. Each pointer is
// nulled as it is given up, so the destructor, which goes through the same members, does not
// release them twice.
bool ScriptBehaviour::ReleaseMainThreadResources()
{
    UnlinkAllLists();
    if (m_AudioFilter != nullptr)
        if (IAudio* audio = GetIAudio())
            audio->DestroyAudioCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
    m_Methods = nullptr;
    ReleaseScriptMethodCache(m_ScriptCache);
    m_ScriptCache = nullptr;
    Super::ReleaseMainThreadResources();
    return true;
}

// Instance and script
// ---------------------------------------------------------------------------------------------------------

bool ScriptBehaviour::IsAlive(ScriptingObjectPtr instance)
{
    // The managed instance can outlive its native object; a null native pointer inside it means
    // that the behaviour is gone. The answer comes from the instance alone, so no member of a
    // destroyed behaviour is read.
    return instance != nullptr && ScriptingObjectGetCachedPtr(instance) != nullptr;
}

// Resolves the stored ID on every call instead of keeping a pointer, so an ID that no longer leads
// to a script asset yields null rather than a stale address.
ScriptAsset* ScriptBehaviour::GetScriptAsset() const
{
    if (m_Script.IsNull())
        return nullptr;
    return CastToScriptAsset(DereferenceInstanceID(m_Script.GetInstanceID()));
}

bool ScriptBehaviour::IsObjectScript() const
{
    int type = GetScriptType();
    return type == kScriptTypeScriptableObject || type == kScriptTypeReserved;
}

EngineString ScriptBehaviour::GetScriptFullClassName() const
{
    // The asset is asked first because it knows its stored name even when the class could not be
    // resolved, which is when error messages need it.
    if (ScriptAsset* asset = GetScriptAsset())
        return asset->GetFullClassName();
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr)
        return EngineString();
    EngineString nameSpace = ScriptingClassGetNamespace(klass);
    if (nameSpace.empty())
        return ScriptingClassGetName(klass);
    return nameSpace + "." + ScriptingClassGetName(klass);
}

EngineString ScriptBehaviour::GetClassNameForMessages() const
{
    if (ScriptAsset* asset = GetScriptAsset())
        return asset->GetScriptClassName();
    if (ScriptingClassPtr klass = GetClass())
        return ScriptingClassGetName(klass);
    return EngineString();
}

void ScriptBehaviour::CheckScriptMissing()
{
    if (GetClass() == nullptr && IsInPlayMode())
        LogEngineMessage("The referenced script on this Behaviour is missing!", 0, "", __LINE__, kLogWarning,
                         GetInstanceID());
}

void ScriptBehaviour::SetScript(int scriptInstanceID, ScriptingObjectPtr wrapper)
{
    // An unchanged ID does not rebuild the instance, and a wrapper passed along with it is not
    // connected; only the missing-script check runs.
    if (m_Script.GetInstanceID() == scriptInstanceID)
    {
        CheckScriptMissing();
        return;
    }
    // Stored before the rebuild, because RebuildInstance finds the asset through m_Script.
    m_Script = PPtr<ScriptAsset>::FromInstanceID(scriptInstanceID);
    ScriptAsset* asset = GetScriptAsset();
    RebuildInstance(asset != nullptr ? asset->GetClass() : nullptr, wrapper);
}

// Prefers the script asset registered for the class, so that the behaviour refers to its script by
// ID. A null class changes nothing beyond the missing-script check.
void ScriptBehaviour::SetScriptByClass(ScriptingClassPtr klass, ScriptingObjectPtr wrapper)
{
    if (klass == nullptr)
    {
        CheckScriptMissing();
        return;
    }
    if (ScriptAsset* script = FindScriptForClass(klass))
    {
        if (!IsValidScriptType(script->GetScriptType()))
        {
            LogEngineMessage(FormatString("Instance of %s couldn't be created. The the script class needs to "
                                          "derive from ScriptableObject.",
                                          ScriptingClassGetName(klass)),
                             0, "", __LINE__, kLogError, 0);
        }
        else if (script->GetClass() != nullptr)
        {
            SetScript(script->GetInstanceID(), wrapper);
            return;
        }
        else
        {
            LogEngineMessage(FormatString("Instance of %s couldn't be created. All script needs to "
                                          "successfully compile first!",
                                          ScriptingClassGetName(klass)),
                             0, "", __LINE__, kLogError, 0);
        }
    }
    // Reached when the class has no script asset, and also after either error above. m_Script is
    // not changed on this path, and RebuildInstance uses klass only if m_Script leads to no asset.
    RebuildInstance(klass, wrapper);
}

void ScriptBehaviour::CopyScriptFrom(const ScriptBehaviour& other)
{
    if (other.GetScriptAsset() != nullptr)
        SetScript(other.GetScriptInstanceID());
    else
        SetScriptByClass(other.GetClass());
}

void ScriptBehaviour::DetachInstance()
{
    if (GetCachedScriptingObject() != nullptr)
        SetCachedScriptingObject(nullptr);
    // m_Methods points into the cache's event table, so it is cleared before the cache is
    // released.
    m_Methods = nullptr;
    ReleaseScriptMethodCache(m_ScriptCache);
    m_ScriptCache = nullptr;
}

// Replaces the instance in a fixed order: leave the managers while the old script can still
// receive OnDisable, drop the old instance and cache, take the new cache, connect or construct the
// new instance, then rejoin the managers. An early return leaves the behaviour out of the
// managers.
void ScriptBehaviour::RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr wrapper)
{
    // Read up front because the script's constructor may destroy the behaviour, and its exception
    // is still logged with this ID.
    int instanceID = GetInstanceID();
    bool wasAdded = IsAddedToManager();
    if (wasAdded)
    {
        ScriptingObjectPtr previous = GetInstance();
        RemoveFromManager();
        // OnDisable may have destroyed the behaviour.
        if (previous != nullptr && !IsAlive(previous))
            return;
    }
    DetachInstance();

    ScriptAsset* asset = GetScriptAsset();
    // An asset decides the class even if its own class is null; klass counts only without an
    // asset.
    ScriptingClassPtr cacheClass = asset != nullptr ? asset->GetClass() : klass;
    m_ScriptCache = CreateRetainedScriptMethodCache(cacheClass, false, this);
    int scriptType = m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeMissingScript;
    if (!IsValidScriptType(scriptType))
    {
        if (IsInPlayMode())
            LogEngineMessage(GetScriptTypeErrorMessage(scriptType, GetScriptFullClassName().c_str()), 0, "",
                             __LINE__, kLogWarning, instanceID);
        // m_Methods is still null from DetachInstance and no instance exists, so the update path
        // has nothing to call.
        return;
    }
    m_Methods = m_ScriptCache->events.data();

    ScriptingObjectPtr instance = wrapper;
    if (instance != nullptr)
    {
        // A wrapper supplied by the caller is only connected; its constructor is not run here.
        ConnectScriptingWrapperToObject(instance, this);
    }
    else
    {
        instance = ScriptingObjectNew(m_ScriptCache->klass);
        if (instance != nullptr)
        {
            // Connected before the constructor runs, so script code in it can already reach the
            // native object, and IsAlive can tell afterwards whether that code destroyed it.
            ConnectScriptingWrapperToObject(instance, this);
            ScriptingExceptionPtr exception = nullptr;
            ScriptingObjectConstruct(instance, &exception);
            // An exception in the constructor is logged but does not discard the instance; the
            // behaviour continues with it.
            if (exception != nullptr)
                LogManagedException(exception, instanceID, "");
            if (!IsAlive(instance))
                return;
        }
        else if (IsInPlayMode())
        {
            LogEngineMessage(FormatString("The script behaviour '%s' could not be instantiated!",
                                          GetScriptFullClassName().c_str()),
                             0, "", __LINE__, kLogWarning, instanceID);
        }
    }
    if (wasAdded)
        AddToManager();
}

// Calls
// ---------------------------------------------------------------------------------------------------------

bool ScriptBehaviour::CallMethod(ScriptingMethod method)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || method.IsNull() || ScriptingMethodGetParamCount(method) != 0)
        return true;
    ScriptingInvocationNoArgs invocation(method);
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    return exception == nullptr;
}

// Makes none of CallMethod's checks: the caller must pass a live instance and a slot already known
// to hold a method. The exception is not passed back, so callers can only test IsAlive.
void ScriptBehaviour::CallSlot(ScriptingObjectPtr instance, int slot)
{
    ScriptingInvocationNoArgs invocation(GetMethod(slot));
    invocation.object = instance;
    invocation.objectInstanceIDContextForException = GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void ScriptBehaviour::CallAwake()
{
    // Set before the call, so that a load or enable triggered from inside Awake does not run it
    // again. It is set even without an Awake method, because OnDisable and OnDestroy are called
    // only once this flag is up.
    m_DidAwake = 1;
    ScriptingMethod awake = GetMethod(kAwakeSlot);
    if (awake.IsNull())
        return;
    ScriptingObjectPtr instance = GetInstance();
    // A throwing Awake disables the behaviour, unless it also destroyed it. AddToManager then sees
    // GetEnabled() false and stops before OnEnable.
    if (!CallMethod(awake) && IsAlive(instance))
        SetEnabled(false);
}

void ScriptBehaviour::CallStart()
{
    // Start can be reached from the queued call and from the first update, whichever comes first.
    // The flag goes up before any script code runs, so the later one returns here.
    if (m_DidStart)
        return;
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethod main = GetMethod(kMainCoroutineSlot);
    if (!main.IsNull())
    {
        CallMethodOrStartCoroutine(main, nullptr);
        // Main may have destroyed the behaviour, in which case its Start slot must not be read.
        if (!IsAlive(instance))
            return;
    }
    ScriptingMethod start = GetMethod(kStartCoroutineSlot);
    if (!start.IsNull())
        CallMethodOrStartCoroutine(start, nullptr);
}

ScriptingObjectPtr ScriptBehaviour::InstanceAfterStart()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || m_DidStart)
        return instance;
    CallStart();
    return IsAlive(instance) ? instance : nullptr;
}

// The slow path of IsGameObjectActiveForUpdate, kept out of line so that the per-frame check stays
// small. Without a game object it returns false and leaves the stored copy and its keys as they
// were.
[[gnu::noinline]] bool ScriptBehaviour::RefreshGameObjectActiveCopy()
{
    const LazyPtr<GameObject>& link = GetGameObjectLink();
    GameObject* gameObject = link.Get();
    if (gameObject == nullptr)
        return false;
    const bool active = gameObject->IsActiveInHierarchy();
    m_GameObjectActiveCopy = active ? 1 : 0;
    // The link word and the version are the keys of the copy; they must be stored together with
    // the value they vouch for.
    m_GameObjectCopyWord = link.GetRawWord();
    m_GameObjectCopyVersion = GameObject::GetActiveStateVersion();
    return active;
}

inline bool ScriptBehaviour::IsGameObjectActiveForUpdate()
{
    // The copy holds only while both keys match. Taken at version 7, it is reused as long as the
    // version reads 7 and the link is unchanged; at version 8, or with another game object linked,
    // the state is read afresh.
    if (m_GameObjectCopyVersion == GameObject::GetActiveStateVersion() &&
        m_GameObjectCopyWord == GetGameObjectLink().GetRawWord()) [[likely]]
        return m_GameObjectActiveCopy != 0;
    return RefreshGameObjectActiveCopy();
}

void ScriptBehaviour::CallUpdateMethod(int slot)
{
    ScriptingObjectPtr instance = m_DidStart ? GetInstance() : InstanceAfterStart();
    if (instance == nullptr)
        return;
    ScriptingMethod method = m_Methods != nullptr ? m_Methods[slot] : kNullScriptingMethod;
    if (method.IsNull())
        return;
    // Tested after Start, which may itself have deactivated the game object; the update is then
    // skipped.
    if (!IsGameObjectActiveForUpdate())
        return;
    // Once per behaviour per frame: the runtime directly, without an invocation record around it; the
    // same call and the same report of an exception, with this behaviour as its context. A method the
    // cache checked once goes through the runtime's checked path.
    ScriptingExceptionPtr exception = nullptr;
    // m_ScriptCache needs no null test here: m_Methods is set from it and cleared along with it,
    // and a null m_Methods has already returned above.
    if (m_ScriptCache->IsDirectEvent(slot))
        vantor::InvokeChecked(method.method, instance, nullptr, &exception);
    else
        vantor::RuntimeInvoke(method.method, instance, nullptr, &exception);
    if (exception != nullptr)
        LogManagedException(exception, GetInstanceID(), "");
}

// Gives an object script its disable calls before unloading. False means that the script destroyed
// its object during them, so the caller must not touch it again; a behaviour that is no object
// script, or has no instance or asset, returns true with nothing called.
bool ScriptBehaviour::WillUnloadObjectScript()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || GetScriptAsset() == nullptr || !IsObjectScript())
        return true;
    ScriptingMethod disableInternal = GetMethod(kDisableInternalSlot);
    CallMethod(GetMethod(kDisableSlot));
    if (!IsAlive(instance))
        return false;
    CallMethod(disableInternal);
    return IsAlive(instance);
}

// Life cycle
// ---------------------------------------------------------------------------------------------------------

void ScriptBehaviour::ApplyDefaultsOnCreate()
{
    if (!IsInPlayMode())
        CallMethodByName("Reset");
}

// The name belongs to the game object when there is one; m_Name serves only behaviours without
// one. SetName follows the same split and stores null as an empty name.
const char* ScriptBehaviour::GetName() const
{
    if (GameObject* gameObject = GetGameObjectPtr())
        return gameObject->GetName();
    return m_Name.c_str();
}

void ScriptBehaviour::SetName(const char* name)
{
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

void ScriptBehaviour::OnAfterLoad(int awakeMode)
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr)
        gameObject->RefreshSupportedMessages();
    bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();

    ScriptingObjectPtr instance = GetInstance();
    // Mode 0x14 has bit 0x10 set and makes this call; mode 4 does not.
    if (instance != nullptr && (awakeMode & kAwakeDidApplyAnimationProperties) != 0 && active &&
        !GetMethod(kDidApplyAnimationPropertiesSlot).IsNull())
    {
        CallSlot(instance, kDidApplyAnimationPropertiesSlot);
        if (!IsAlive(instance))
            return;
    }
    // Awake is left to AddToManager in this case, so it is not run here.
    if (GetEnabled() && active)
    {
        Super::OnAfterLoad(awakeMode);
        return;
    }
    // What remains is disabled, inactive or without a game object. A disabled behaviour on an
    // active game object gets Awake but no OnEnable; on an inactive one it gets neither, and
    // m_DidAwake stays 0 for a later pass. An object script gets both.
    if (!m_DidAwake)
    {
        bool objectScript = IsObjectScript();
        if (active || objectScript)
        {
            CallAwake();
            // A null instance means that there was no script to begin with, not that the behaviour
            // was destroyed, so only a non-null one is tested.
            if (instance != nullptr && !IsAlive(instance))
                return;
        }
        if (objectScript && !GetMethod(kEnableSlot).IsNull())
        {
            CallMethod(GetMethod(kEnableSlot));
            if (instance != nullptr && !IsAlive(instance))
                return;
        }
    }
    Super::OnAfterLoad(awakeMode);
}

void ScriptBehaviour::AddToManagerLists()
{
    ScriptAsset* asset = GetScriptAsset();
    int order = asset != nullptr ? asset->GetExecutionOrder() : 0;
    // Only events the script defines get a list entry, so a script without Update costs nothing in
    // the update pass. Without an asset the execution order is 0.
    if (!GetMethod(kUpdateSlot).IsNull())
        GetBehaviourManager().AddBehaviour(m_UpdateNode, order);
    if (!GetMethod(kFixedUpdateSlot).IsNull())
        GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, order);
    if (!GetMethod(kLateUpdateSlot).IsNull())
        GetLateBehaviourManager().AddBehaviour(m_LateUpdateNode, order);
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    if (!GetMethod(kRenderObjectSlot).IsNull() && services.addRenderObjectBehaviour != nullptr)
        services.addRenderObjectBehaviour(m_RenderObjectNode);
    if (!GetMethod(kGUISlot).IsNull() && services.addGUIBehaviour != nullptr)
        services.addGUIBehaviour(m_GUINode);
}

void ScriptBehaviour::UnlinkAllLists()
{
    m_UpdateNode.RemoveFromList();
    m_FixedUpdateNode.RemoveFromList();
    m_LateUpdateNode.RemoveFromList();
    m_GUINode.RemoveFromList();
    m_RenderObjectNode.RemoveFromList();
}

void ScriptBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    // Queued before Awake and OnEnable run, so that if either disables the behaviour,
    // RemoveFromManager finds the call and cancels it. A behaviour enabled again after its Start
    // queues it too, and CallStart returns at once.
    if (!GetMethod(kStartCoroutineSlot).IsNull() || !GetMethod(kMainCoroutineSlot).IsNull())
        CallDelayed(&CallStartDelayed, GetInstanceID(), nullptr, nullptr, kStartCallModes, kStartCallDelay,
                    0.0f);
    AddToManagerLists();
    if (!m_DidAwake)
    {
        CallAwake();
        // Awake may have destroyed or disabled the behaviour; OnEnable must not follow in either
        // case.
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    if (!GetMethod(kEnableSlot).IsNull() && IsActive())
    {
        CallSlot(instance, kEnableSlot);
        if (!IsAlive(instance) || !GetEnabled())
            return;
    }
    AddImageFilter();
}

void ScriptBehaviour::RemoveFromManager()
{
    // Done before any script code and even without an instance, so that no update pass can reach
    // the behaviour while it is being disabled.
    UnlinkAllLists();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (!GetMethod(kRenderImageSlot).IsNull())
        RemoveImageFilter();
    // OnDisable answers an earlier Awake; a script that was never awakened does not get it.
    if (m_DidAwake && !GetMethod(kDisableSlot).IsNull())
    {
        CallMethod(GetMethod(kDisableSlot));
        if (!IsAlive(instance))
            return;
    }
    if (m_DidAwake && !GetMethod(kDisableInternalSlot).IsNull())
    {
        CallMethod(GetMethod(kDisableInternalSlot));
        if (!IsAlive(instance))
            return;
    }
    // Cancelling leaves m_DidStart at 0, so a behaviour disabled before its Start gets a newly
    // queued one when it is added again.
    if (!GetMethod(kStartCoroutineSlot).IsNull() || !GetMethod(kMainCoroutineSlot).IsNull())
        if (DelayedCallManager* manager = GetDelayedCallManagerPtr())
            manager->CancelCallDelayed(GetInstanceID(), &CallStartDelayed, nullptr, nullptr);
    // The filter is only bypassed here; it is destroyed in ReleaseMainThreadResources or the
    // destructor.
    SetAudioFilterBypass(true);
}

void ScriptBehaviour::OnWillDestroyComponent()
{
    // A second entry, such as a script destroying its own object from OnDestroy, is logged and
    // ignored, so OnDestroy is not called twice.
    if (m_IsBeingDestroyed)
    {
        LogEngineMessage(
            "DestroyImmediate should not be called on the same game object when destroying a ScriptBehaviour",
            0, "", __LINE__, kLogError, GetInstanceID());
        return;
    }
    m_IsBeingDestroyed = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !m_DidAwake)
        return;
    // Object scripts received OnEnable from OnAfterLoad rather than AddToManager, so their disable
    // calls are made here, ahead of OnDestroy.
    if (IsObjectScript())
    {
        CallMethod(GetMethod(kDisableSlot));
        if (!IsAlive(instance))
            return;
        CallMethod(GetMethod(kDisableInternalSlot));
        if (!IsAlive(instance))
            return;
    }
    CallMethod(GetMethod(kDestroySlot));
}

void ScriptBehaviour::Deactivate(int operation)
{
    if (operation != kDeactivateKeepCoroutines)
        StopAllCoroutines();
    Super::Deactivate(operation);
}

void ScriptBehaviour::StopAllCoroutines()
{
    const ScriptBehaviourServices& services = GetScriptBehaviourServices();
    // The coroutine code is reached through a service entry that may not be installed. The list
    // test skips the call when the ring holds only its head.
    if (services.stopAllCoroutines != nullptr && m_Coroutines.next != &m_Coroutines)
        services.stopAllCoroutines(*this);
}

// Stored form
// ---------------------------------------------------------------------------------------------------------

namespace
{
// The script's own fields follow the behaviour's; the type-tree pass runs inside "Base".
template <class TransferFunction>
void TransferScriptFields(TransferFunction& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass,
                          ScriptMethodCache* cache)
{
    TransferScriptInstance(instance, klass, cache, transfer);
}
} // namespace

template <class TransferFunction> void ScriptBehaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Read into a copy, not into m_Script: SetScript compares the new ID with the stored one, and
    // would take a directly overwritten member for no change and skip the rebuild.
    PPtr<ScriptAsset> script = m_Script;
    transfer.Transfer(script, "m_Script");
    // Must come before the script's own fields, which are read into the instance that this call
    // creates.
    if constexpr (TransferFunction::IsReading())
        SetScript(script.GetInstanceID());
    if constexpr (TransferFunction::IsRemappingReferences())
    {
        // A remapping pass may only visit references; the script is set again only when the pass
        // writes changed IDs back.
        if (transfer.IsWriteBack())
            SetScript(script.GetInstanceID());
    }
    else
    {
        transfer.Transfer(m_Name, "m_Name");
    }
    // Fetched only now, since SetScript above may have replaced the instance. Without one, no
    // script fields are transferred.
    if (ScriptingObjectPtr instance = GetInstance())
        TransferScriptFields(transfer, instance, GetClass(), m_ScriptCache);
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptBehaviour)

// Free functions
// ---------------------------------------------------------------------------------------------------------

ScriptingArrayPtr GetRequiredComponentsForClass(ScriptingClassPtr klass)
{
    // The lookup is done by a managed helper that takes the class's System.Type; null is returned
    // when the class or the helper is absent.
    ScriptingMethod method = GetCommonScriptingClasses().attributeHelperEngine_GetRequiredComponents;
    if (klass == nullptr || method.IsNull())
        return nullptr;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(ScriptingClassGetSystemType(klass));
    return reinterpret_cast<ScriptingArrayPtr>(invocation.Invoke());
}

// The order matters: plain defaults first, then the type's own defaults on top, then the
// after-load step, which sees the finished values.
void ResetObjectDefaults(Object& object)
{
    object.Reset();
    object.ApplyDefaultsOnCreate();
    object.OnAfterLoad(4);
}

// Accepts null and objects of other classes and answers null for both, so the result of an ID
// lookup can be passed in unchecked.
ScriptAsset* CastToScriptAsset(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID::ScriptAsset))
        return nullptr;
    return static_cast<ScriptAsset*>(object);
}

ScriptBehaviour* CastToScriptBehaviour(Object* object)
{
    if (object == nullptr || !object->IsDerivedFrom(ClassID::ScriptBehaviour))
        return nullptr;
    return static_cast<ScriptBehaviour*>(object);
}
