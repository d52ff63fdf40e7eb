#pragma once

// ScriptBehaviour: the component that runs a script. It names its script asset, owns one managed
// instance of the script's class (its own managed wrapper), shares the class's method cache and turns
// the engine's life-cycle events, per-frame passes and messages into calls of the script's methods. The
// same class carries script objects outside any game object (classes deriving from ScriptableObject).
//
// A script may destroy its own behaviour inside any callback: every multi-step sequence re-reads the
// instance's native pointer after each call and stops as soon as it is null. Main thread only.

#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Scripting/ScriptMethodCache.h"

class ScriptAsset;
class ControlIDList;
class AudioCustomFilter;
struct MessageData;

class ScriptBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(ScriptBehaviour, Behaviour)

    ScriptBehaviour(MemoryLabel label, ObjectCreateMode mode);
    ~ScriptBehaviour() override;

    // Registers the message handler for every engine message, the two field renames and the animation
    // binding of the enabled state; clean-up unregisters the binding.
    static void InitializeClass();
    static void CleanupClass();

    bool ReleaseMainThreadResources() override;
    void OnAfterLoad(int awakeMode) override;
    // Outside play mode: the script's parameterless "Reset".
    void ApplyDefaultsOnCreate() override;
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool IsScriptObject() const override { return true; }
    int GetSupportedMessagesMask() override;
    void OnWillDestroyComponent() override;
    // Unless the operation is 1, the coroutines stop first.
    void Deactivate(int operation) override;
    void Update() override { CallUpdateMethod(kUpdateSlot); }
    void LateUpdate() override { CallUpdateMethod(kLateUpdateSlot); }
    void FixedUpdate() override { CallUpdateMethod(kFixedUpdateSlot); }

    // Script assignment.
    void SetScript(int scriptInstanceID, ScriptingObjectPtr wrapper = nullptr);
    void SetScriptByClass(ScriptingClassPtr klass, ScriptingObjectPtr wrapper = nullptr);
    void CopyScriptFrom(const ScriptBehaviour& other);
    void RebuildInstance(ScriptingClassPtr klass, ScriptingObjectPtr wrapper);
    void DetachInstance();
    int GetScriptInstanceID() const { return m_Script.GetInstanceID(); }
    // The asset m_Script resolves to, or null.
    ScriptAsset* GetScriptAsset() const;

    // The managed instance while it is linked to this behaviour, else null.
    ScriptingObjectPtr GetInstance() const { return ToVantor(GetCachedScriptingObject()); }
    ScriptingClassPtr GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int GetScriptType() const { return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : -1; }
    ScriptMethodCache* GetMethodCache() const { return m_ScriptCache; }
    ScriptingMethod GetMethod(int slot) const
    {
        return m_Methods != nullptr ? m_Methods[slot] : kNullScriptingMethod;
    }
    bool IsObjectScript() const;
    EngineString GetScriptFullClassName() const;
    EngineString GetClassNameForMessages() const;
    void CheckScriptMissing();

    // Calls.
    // A parameterless call with the behaviour as context; true when no exception was raised.
    bool CallMethod(ScriptingMethod method);
    void CallAwake();
    void CallStart();
    void CallUpdateMethod(int slot);
    ScriptingMethod FindInstanceMethod(const char* name) const;
    bool CallMethodByName(const char* name);
    ScriptingObjectPtr CallMethodWithArgument(ScriptingMethod method, ScriptingObjectPtr argument,
                                              ScriptingExceptionPtr* exception);
    // Returns the started coroutine's enumerator, or null; *coroutine (when given) receives the running
    // coroutine's record, null when none is running.
    ScriptingObjectPtr CallMethodOrStartCoroutine(ScriptingMethod method, ScriptingObjectPtr argument,
                                                  void** coroutine = nullptr);
    // The same for a method of this behaviour's class found in its name table: a parameterless one the
    // table checked once goes through the runtime's checked direct path.
    ScriptingObjectPtr CallMethodByNameEntry(const ScriptMethodCache::NamedMethod& entry,
                                             ScriptingObjectPtr argument);
    // Whether an object script is still alive after its OnDisable calls.
    bool WillUnloadObjectScript();

    // Messages.
    static void HandleMessage(Object* receiver, int messageID, MessageData& data);
    static bool HandlesMessage(Object* receiver, int messageID, MessageData& data);

    // OnGUI, OnRenderObject, image and audio filters.
    bool CallOnGUI(int first, int second);
    // The behaviour's control-ID list, made through the GUI's entry on first use (null without the GUI).
    ControlIDList* GetControlIDList();
    void SetUseGUILayout(bool use) { m_UseGUILayout = use ? 1 : 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void CallOnRenderObject();
    void AddImageFilter();
    static void RenderImageFilter(Object* behaviour, Object* source, Object* destination);
    void* GetOrCreateAudioFilterDSP();
    void* GetAudioFilterDSP();
    void SetAudioFilterBypass(bool bypass);

    bool DidAwake() const { return m_DidAwake != 0; }
    bool DidStart() const { return m_DidStart != 0; }
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed != 0; }

    // Intrusive nodes of the GUI and OnRenderObject lists.
    BehaviourListNode& GetGUINode() { return m_GUINode; }
    BehaviourListNode& GetRenderObjectNode() { return m_RenderObjectNode; }

    // Link of the coroutine list: circular, empty when the head links to itself.
    struct CoroutineLink
    {
        CoroutineLink* previous;
        CoroutineLink* next;
    };
    CoroutineLink& GetCoroutineList() { return m_Coroutines; }

    // Stored form after the Behaviour part: "m_Script", "m_Name", then the script fields while an
    // instance exists. Reading sets the script before the fields are read.
    DECLARE_OBJECT_SERIALIZE()

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void AddToManagerLists();
    void UnlinkAllLists();
    void RemoveImageFilter();
    void StopAllCoroutines();
    // True while `instance` is still linked to this behaviour.
    static bool IsAlive(ScriptingObjectPtr instance);
    // The instance once Start has run (forced when still due); null without one or when Start destroyed
    // the behaviour.
    ScriptingObjectPtr InstanceAfterStart();
    // A parameterless call of a slot with the behaviour as context, log flag set.
    void CallSlot(ScriptingObjectPtr instance, int slot);
    // The game object's IsActiveInHierarchy (false without one), without reading the game object while
    // no game object's cached active state changed since the last answer: every write of a game object's
    // cached state (a new game object's included) moves the version on, so while it stands the same game
    // object still gives the same answer.
    bool IsGameObjectActiveForUpdate();
    bool RefreshGameObjectActiveCopy();

    PPtr<ScriptAsset> m_Script;
    // What the update calls read, side by side with the Update list's node: they touch as few cache lines
    // of the behaviour as a native one.
    ScriptMethodCache* m_ScriptCache;
    const ScriptingMethod* m_Methods;
    uint8_t m_DidAwake;
    uint8_t m_DidStart;
    uint8_t m_UseGUILayout;
    uint8_t m_IsBeingDestroyed;
    // The game object's IsActiveInHierarchy as the last update call found it, for the link word and the
    // game objects' active-state version it was found at.
    uint8_t m_GameObjectActiveCopy;
    uintptr_t m_GameObjectCopyWord;
    uint64_t m_GameObjectCopyVersion;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    EngineString m_Name;
    CoroutineLink m_Coroutines;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    ControlIDList* m_ControlIDList;
    AudioCustomFilter* m_AudioFilter;
};

// The managed array of System.Type that "AttributeHelperEngine"."GetRequiredComponents" gives for the
// class; null when none or without the method.
ScriptingArrayPtr GetRequiredComponentsForClass(ScriptingClassPtr klass);
// Reset, ApplyDefaultsOnCreate, then OnAfterLoad with mode 4 (script objects made from code).
void ResetObjectDefaults(Object& object);
ScriptAsset* CastToScriptAsset(Object* object);
ScriptBehaviour* CastToScriptBehaviour(Object* object);
// A float or double argument for an int parameter: toward zero, saturated at the int range, 0 for NaN.
int32_t ScriptingSaturatingIntFromDouble(double value);
