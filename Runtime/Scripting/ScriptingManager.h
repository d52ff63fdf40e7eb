#pragma once

// The scripting manager: the global manager (context slot 5) through which engine code meets managed
// code. It maps engine class IDs to managed wrapper classes and back, keeps the set of script assets, and
// makes the managed wrapper of a native object on first use. ScriptManager (class 116) is the concrete,
// stored class; this base is not registered on its own.

#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GameManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptAsset;

class ScriptingManager : public GlobalGameManager
{
public:
    // Stores the manager in context slot 5.
    ScriptingManager(MemoryLabel label, ObjectCreateMode mode);
    ~ScriptingManager() override;

    // Maps every registered engine class to the managed class of the same name in "KavraEngine" (then
    // "KavraEngine.Audio") when that derives from KavraEngine.Object, else to its nearest base's. Run
    // once the assemblies are loaded; read afterwards without a lock.
    void RebuildClassIDToScriptingClass();
    // Null for IDs outside the table.
    ScriptingClassPtr GetClassIDScriptingClass(int classID) const;
    // The engine class whose exact managed class this is; -1 when none.
    int ClassIDOfWrapperClass(ScriptingClassPtr klass) const;
    // A zeroed instance, no constructor run; null for a null class.
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass) const;

    // The script set: instance IDs of script assets, searched in ascending order. Searches resolve each
    // ID (which may load the asset) and erase entries whose asset no longer exists.
    void RegisterScript(ScriptAsset& script);
    // The first asset whose script class name equals the name exactly (no namespace compared).
    ScriptAsset* FindScriptByClassName(const char* className);
    // The first asset resolved to the class; null for a null class.
    ScriptAsset* FindScriptForClass(ScriptingClassPtr klass);
    std::vector<int> GetScriptIDs() const;
    void SetScriptIDs(const std::vector<int>& ids);

private:
    template <class Match> ScriptAsset* FindScript(Match match);

    std::vector<ScriptingClassPtr> m_ClassIDToClass;
    // Sorted by class reference, no class twice.
    std::vector<std::pair<ScriptingClassPtr, int>> m_ClassToClassID;
    // Script assets register from the main thread and from the loading thread.
    mutable std::mutex m_ScriptsMutex;
    std::set<int> m_Scripts;
};

// The manager in context slot 5; null before it exists.
ScriptingManager* GetScriptingManagerPtr();

// The engine class that a managed class stands for, walking its base classes: -1 for classes outside
// KavraEngine.Object. A class named like an engine class maps to it only when both agree on being a
// script class, so every script class (ScriptableObject included) maps to ScriptBehaviour.
int GetClassIDFromScriptingClass(ScriptingClassPtr klass);

// The running manager's class for the engine class ID; null without a manager.
ScriptingClassPtr GetClassIDScriptingClass(int classID);

// Forwarders to the running manager's script set (nothing, or null, without a manager).
void RegisterScript(ScriptAsset& script);
ScriptAsset* FindScriptByClassName(const char* className);
ScriptAsset* FindScriptForClass(ScriptingClassPtr klass);

// A new, unlinked instance of the managed class of the class ID or of its nearest base that has one;
// null when none has one up to the root.
ScriptingObjectPtr ScriptingObjectNewForClassID(int classID);

// The wrapper of a non-null object that has none linked yet: ScriptingWrapperForObject's making half.
ScriptingObjectPtr MakeScriptingWrapperForObject(Object* object);
// The object's managed wrapper, made and linked on first use. Null for a null object, for a script
// behaviour (its wrapper is its script instance), and when no managed class maps to the object's classes.
// A wrapper already linked is read in place (the common case of hot paths that hand objects to scripts).
inline ScriptingObjectPtr ScriptingWrapperForObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObject* cached = object->GetCachedScriptingObjectAcquire())
        return ToVantor(cached);
    return MakeScriptingWrapperForObject(object);
}
// Links a fresh wrapper to the object under the object-registry lock; when another thread linked one
// first, that one is returned and the fresh one is left to the collector.
ScriptingObjectPtr ConnectScriptingWrapperToObject(ScriptingObjectPtr wrapper, Object* object);
// Null for 0; else the wrapper of the object the ID resolves to (which may load it).
ScriptingObjectPtr ScriptingWrapperForInstanceID(int instanceID);

// Transfer flag of reads made for the loading thread.
constexpr int kTransferFlagLoadingThread = 0x800000;
// Engine-object references read into script fields. Without kTransferFlagLoadingThread the ID resolves
// like any reference; with it the registry is read under its lock and an absent object is read for the
// loading thread (kept for integration, not registered).
ScriptingObjectPtr InstanceIDToScriptWrapper(int instanceID, int transferFlags);

// A native record that is not an engine object but has a managed face; it owns one collector handle.
struct TrackedScriptingRecord
{
    uint64_t gcHandle = 0;
};
// The record's live wrapper, or a new instance of the class (no constructor) holding the record in its
// first field and kept by a strong handle. Null for a null record or when no instance can be made.
ScriptingObjectPtr GetOrCreateTrackedWrapper(TrackedScriptingRecord* record, ScriptingClassPtr klass);
// Frees the record's handle (the record's owner calls it before the record goes).
void ReleaseTrackedWrapper(TrackedScriptingRecord* record);
