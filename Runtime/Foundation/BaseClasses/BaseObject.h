#pragma once

// Object: the root of the engine's class tree, with the instance-ID registry and the class registry.
//
// Every engine object has an even instance ID and lives in one registry (InstanceIDTable, a direct table
// in pages) guarded by one recursive lock. Run-time objects get negative IDs (-12, -14, ...), objects read from serialized files
// get positive IDs from the persistent manager. Classes register by class ID (ClassIDs.h); the
// derivation test is a bit matrix built once after registration.

#include <atomic>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/BaseClasses/InstanceIDTable.h"
#include "Runtime/Foundation/BaseClasses/ObjectDefines.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

class BinaryWriteTransfer;
class BinaryReadTransfer;
class RemapPPtrTransfer;
class TypeTreeBuildTransfer;
struct EventEntry;

// Allocates the object with the label and runs its constructor; abstract classes return null.
typedef Object* (*ObjectFactory)(MemoryLabel label, ObjectCreateMode mode);

// Event callback: (user data, object, ObjectEventCode).
typedef void (*ObjectEventCallback)(void* userData, Object* object, int eventCode);

struct ClassInfo
{
    ClassInfo* base;       // null for Object, and when the base was not registered at the time
    ObjectFactory factory; // null for Object
    int classID;
    std::string name;
    int size; // bytes of the class's record
    bool isAbstract;
};

class Object
{
public:
    using Super = void;
    static constexpr int kClassID = ClassID::Object;

    Object(MemoryLabel label, ObjectCreateMode mode);
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Virtual operations, in slot order. Every registered class overrides GetClassID.
    virtual ~Object();
    virtual bool ReleaseMainThreadResources() { return false; }
    virtual void OnAfterLoad(int /*awakeMode*/) {}
    virtual void OnAfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void Reset() {}
    virtual void ApplyDefaultsOnCreate() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* /*name*/) {}
    virtual bool IgnoreInGarbageCollectionTraversal() const { return false; }
    // Stores the low four bits of flags.
    virtual void SetHideFlags(int flags);
    // Extra memory the object owns [bytes].
    virtual int GetMemoryFootprint() const { return 0; }
    virtual int GetClassID() const { return kClassID; }
    virtual bool IsScriptObject() const { return false; }
    virtual void VirtualTransferWrite(BinaryWriteTransfer& /*transfer*/) {}
    virtual void VirtualTransferRead(BinaryReadTransfer& /*transfer*/) {}
    virtual void VirtualTransferRemapPPtrs(RemapPPtrTransfer& /*transfer*/) {}
    virtual void VirtualTransferTypeTree(TypeTreeBuildTransfer& /*transfer*/) {}

    // Object stores nothing; subclasses call these first from their own transfer routines.
    template <class TransferFunction> void Transfer(TransferFunction&) {}

    int GetInstanceID() const { return m_InstanceID; }
    MemoryLabel GetMemoryLabel() const { return MemoryLabel(m_Bits & kLabelMask); }
    // Whether the object lives in a heap block that has a per-allocation header.
    bool IsHeapAllocated() const { return (m_Bits & kHeapFlagBit) != 0; }
    int GetHideFlags() const { return int((m_Bits >> kHideFlagsShift) & 0xFu); }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent)
    {
        m_Bits = persistent ? (m_Bits | kPersistentBit) : (m_Bits & ~kPersistentBit);
    }
    // The class ID copied into the packed word when the object was registered (0 before).
    int GetCachedClassID() const { return int(m_Bits >> kClassIDShift); }
    // Registry name of the cached class ID.
    const std::string& GetClassName() const { return ClassIDToString(GetCachedClassID()); }
    bool IsDerivedFrom(int baseClassID) const
    {
        return IsDerivedFromClassID(GetCachedClassID(), baseClassID);
    }

    // Managed wrapper link; a wrapper is kept alive by a strong collector handle. Returns false, and
    // links nothing, when no handle could be made: a wrapper no handle pins is never published.
    bool SetCachedScriptingObject(ScriptingObject* wrapper);
    ScriptingObject* GetCachedScriptingObject() const { return m_ScriptingObject; }
    // For readers that may race a link made under the registry lock on another thread.
    ScriptingObject* GetCachedScriptingObjectAcquire() const
    {
        return __atomic_load_n(&m_ScriptingObject, __ATOMIC_ACQUIRE);
    }
    uint64_t GetGCHandle() const { return m_GCHandle; }

    // Object events. Listeners are called front to back; the most recently added first.
    void AddEvent(ObjectEventCallback callback, void* userData);
    // Removes the first matching entry; nothing when there is none.
    void RemoveEvent(ObjectEventCallback callback, void* userData);
    bool HasEvent(ObjectEventCallback callback, void* userData) const;
    // A callback may remove its own entry while it is being called.
    void InvokeEvent(int eventCode);
    bool HasAnyEvent() const { return m_EventList != nullptr; }

    // Class registry.
    // Adds a class; the first registration of an ID wins. IDs outside 0-235 are refused with an error.
    static void RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactory factory,
                              bool isAbstract);
    // Class 0 "Object": no base, no factory, abstract.
    static void RegisterRootClass();
    static const ClassInfo* GetClassInfo(int classID);
    // The class name, or a shared empty string for an unregistered ID.
    static const std::string& ClassIDToString(int classID);
    // Exact, case-sensitive; -1 for an unknown name.
    static int StringToClassID(const char* name);
    static int StringToClassID(const std::string& name);
    // Base's class ID, 0 when the class has no base record.
    static int GetBaseClassID(int classID);
    // Appends, ascending, every registered class deriving from classID (itself included).
    static void FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract);
    // Valid once RunClassRegisterCallbacks has run; false for IDs outside 0-235.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        if (uint32_t(derivedClassID) >= uint32_t(kClassIDCount) ||
            uint32_t(baseClassID) >= uint32_t(kClassIDCount) || s_DerivationWords == nullptr)
            return false;
        uint32_t bit = uint32_t(derivedClassID) * kClassIDCount + uint32_t(baseClassID);
        return (s_DerivationWords[bit >> 6] >> (bit & 63)) & 1u;
    }
    static bool IsClassRegistered(int classID);
    // Rebuilds the registered-class bit set and the derivation matrix from the class map.
    static void BuildDerivationMatrix();

    // Instance-ID registry.
    // Under the lock: next run-time ID, class ID copied, registered.
    static void AllocateInstanceID(Object* object);
    // The caller holds the lock. Refuses (with an error, returning false) an ID that another object
    // already holds; the existing entry stays.
    static bool RegisterInstance(Object* object);
    // RegisterInstance under the lock; for objects read on a loading thread.
    static bool RegisterLoadedObject(Object* object);
    // The caller holds the lock.
    static bool AssignClassIDAndRegister(Object* object);
    // Calls the destruction listeners (the object still registered), drops them, erases the ID and sets
    // the object's ID to 0. The caller holds the lock.
    static void UnregisterInstance(Object* object);
    // How many times an object left the registry (or the registry was dropped). The same count read twice
    // means every object registered at the first read is still registered: a caller that keeps an ID
    // across a call into scripts looks the ID up again only when the count moved.
    static uint64_t GetUnregisterCount() { return s_UnregisterCount.load(std::memory_order_acquire); }
    // Which instance-ID registry is current: 1 for the first, one more each time the registry is dropped.
    // Instance IDs start again in a new registry, so an ID kept from an earlier one may name an unrelated
    // object; a wrapper stamped with an earlier generation is gone for good (see IsNativeObjectAlive).
    static uint32_t GetRegistryGeneration() { return s_RegistryGeneration.load(std::memory_order_acquire); }
    // A wrapper's stamp from an earlier registry. 0 (never linked) is judged by its instance ID alone.
    static bool IsEarlierRegistryGeneration(uint32_t generation)
    {
        return generation != 0 && generation != GetRegistryGeneration();
    }
    // Main thread only (PPtr dereference, every look-up of a loader): no lock, no loading.
    static Object* LookupInstanceID(int instanceID);
    static Object* LookupInstanceIDLocked(int instanceID);
    // Any thread: loads through the persistent manager on a miss.
    static Object* LookupInstanceIDOrLoad(int instanceID);
    // Zeroes every ID of the array that is registered. The caller holds the lock.
    static void ClearLoadedInstanceIDs(int* instanceIDs, int count);
    // Moves the run-time counter to -10000 unless it is already at or below.
    static void ReserveLowInstanceIDs();
    // The last run-time ID handed out (the counter starts at -10).
    static int GetRunTimeInstanceIDCounter();
    static int GetRegisteredObjectCount();

    // Creation and destruction.
    // Null for an unregistered or abstract class, or when instanceID is already taken by another object.
    static Object* CreateByClassID(int classID, int instanceID, MemoryLabel label, ObjectCreateMode mode);
    // The same for an instance ID the caller has just found free under the registry lock and that nobody
    // else can take meanwhile (the persistent manager's own IDs, under its lock): the ID is not looked up
    // again before the object is built. Should it be taken after all, the new object is refused when it
    // registers, as after a lost race.
    static Object* CreateByClassIDUnderFreeID(int classID, int instanceID, MemoryLabel label,
                                              ObjectCreateMode mode);
    // Unregister, destruct and free. The caller holds the lock; null does nothing.
    static void DeleteUnlocked(Object* object);
    // Destruct and free without unregistering. The caller holds the lock.
    static void DestroyAndFree(Object* object);

    // Enumeration; class 0 matches every object. Returns the number found; a null output only counts. The
    // registry is walked in ascending instance-ID order (negative IDs first), so the result comes in that
    // order with or without sorting.
    static int FindAllDerivedObjectIDs(int classID, std::vector<int>* out, bool sortByInstanceID);
    static int FindAllDerivedObjects(int classID, std::vector<Object*>* out, bool sortByInstanceID);

protected:
    int32_t m_InstanceID;

private:
    friend void CleanupObjectRegistry();

    // Builds an object of the class, gives it the ID (or a run-time one for 0) and registers it as the
    // mode says.
    static Object* Produce(const ClassInfo& info, int instanceID, MemoryLabel label, ObjectCreateMode mode);

    static inline std::atomic<uint64_t> s_UnregisterCount{0};
    static inline std::atomic<uint32_t> s_RegistryGeneration{1};

    static constexpr uint32_t kLabelMask = 0x1FFFu;
    static constexpr uint32_t kHeapFlagBit = 1u << 13;
    static constexpr int kHideFlagsShift = 15;
    static constexpr uint32_t kPersistentBit = 1u << 19;
    static constexpr int kClassIDShift = 20;

    void SetCachedClassID(int classID)
    {
        m_Bits = (m_Bits & ((1u << kClassIDShift) - 1u)) | (uint32_t(classID) << kClassIDShift);
    }

    // bits 0-12 label, 13 heap flag, 15-18 hide flags, 19 persistent, 20-31 class ID
    uint32_t m_Bits;
    EventEntry* m_EventList;
    uint64_t m_GCHandle;
    ScriptingObject* m_ScriptingObject;

    static const uint64_t* s_DerivationWords;
};

namespace object_registry_detail
{
// The registry's table, null before the registry is made and after it is cleaned up. Only BaseObject.cpp
// changes it; the inline look-up reads it.
extern InstanceIDTable* g_InstanceIDTable;
} // namespace object_registry_detail

inline Object* Object::LookupInstanceID(int instanceID)
{
    const InstanceIDTable* table = object_registry_detail::g_InstanceIDTable;
    return table != nullptr ? table->Find(instanceID) : nullptr;
}

// The object registry lock (recursive).
void LockObjectRegistry();
void UnlockObjectRegistry();

struct ObjectRegistryLock
{
    ObjectRegistryLock() { LockObjectRegistry(); }
    ~ObjectRegistryLock() { UnlockObjectRegistry(); }
    ObjectRegistryLock(const ObjectRegistryLock&) = delete;
    ObjectRegistryLock& operator=(const ObjectRegistryLock&) = delete;
};

// Start-up pair of the instance-ID map and the class registry (run by the static start-up callbacks;
// tests call them directly). Initialising also resets the run-time ID counter to -10.
void InitializeObjectRegistry();
void CleanupObjectRegistry();

// IDs of 0 or below give null; otherwise the persistent manager reads the object (null when none is
// installed or no file holds the ID).
Object* LoadObjectFromInstanceID(int instanceID);
// Registered with a live object, or known to the persistent manager as loadable.
bool IsObjectAvailable(int instanceID);
// Reference conversions of the file being written or read; (0, 0) and 0 without a persistent manager.
void InstanceIDToFileAndPathID(int instanceID, FileAndPathID& out);
void FileAndPathIDToInstanceID(const FileAndPathID& in, int& outInstanceID);

// Null does nothing. A persistent object is first made unpersistent through the persistent manager.
void DestroySingleObject(Object* object);

// Raised while physics callbacks, animation events and controller hit reports run.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// The dereference rule every PPtr<T> shares: 0 gives null, then the registry, then the persistent manager
// for a positive ID. The class is not checked here (PPtr<T> checks it).
Object* DereferenceInstanceID(int instanceID);

// Scripting-side comparisons (wrappers are managed KavraEngine.Object instances).
bool IsNativeObjectAlive(ScriptingObject* wrapper);
bool CompareBaseObjects(ScriptingObject* a, ScriptingObject* b);

// The object as a T when its class derives from T's, else null.
template <class T> T* ObjectDynamicCast(Object* object)
{
    if (object == nullptr || !Object::IsDerivedFromClassID(object->GetCachedClassID(), T::kClassID))
        return nullptr;
    return static_cast<T*>(object);
}

// Registration helpers ------------------------------------------------------------------------------------

// Storage of the label (alignment 16) with a T built in it; a constructor that raises gets its storage
// freed with the label and the exception passes on.
template <class T> Object* ProduceObjectOfClass(MemoryLabel label, ObjectCreateMode mode)
{
    static_assert(alignof(T) <= 16);
    void* storage = AllocateLabeled(sizeof(T), 16, label, kAllocateOptionNone, "", __LINE__);
    if (storage == nullptr)
        return nullptr;
    try
    {
        return new (storage) T(label, mode);
    }
    catch (...)
    {
        FreeLabeled(storage, label);
        throw;
    }
}

// A new object of the class made by code: built as ProduceObjectOfClass builds it, then a new run-time
// instance ID (registered), its reset and its after-load step in the mode. Null when no storage is left.
template <class T> T* CreateRuntimeObject(int afterLoadMode, MemoryLabel label)
{
    T* object = static_cast<T*>(ProduceObjectOfClass<T>(label, kCreateObjectDefault));
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceID(object);
    object->Reset();
    object->OnAfterLoad(afterLoadMode);
    return object;
}

inline Object* ProduceNothing(MemoryLabel, ObjectCreateMode)
{
    return nullptr;
}

namespace objectclass_detail
{
template <class T> constexpr const char* ClassName()
{
    if constexpr (requires { T::kClassName; })
        return T::kClassName;
    else
        return kEngineClassTable[FindEngineClassTableIndex(T::kClassID)].name;
}

template <class T> constexpr bool IsAbstractClass()
{
    constexpr int index = FindEngineClassTableIndex(T::kClassID);
    if constexpr (requires { T::kIsAbstract; })
        return T::kIsAbstract;
    else if constexpr (index >= 0)
        return kEngineClassTable[index].isAbstract || std::is_abstract_v<T>;
    else
        return std::is_abstract_v<T>;
}
} // namespace objectclass_detail

// Registers T after its base (when the base is missing), taking name, base and abstractness from the
// engine class table. Classes outside the table (tests) give kClassName and optionally kIsAbstract.
template <class T> void RegisterObjectClass()
{
    using Base = typename T::Super;
    constexpr int index = FindEngineClassTableIndex(T::kClassID);
    static_assert(index < 0 || kEngineClassTable[index].baseClassID == Base::kClassID,
                  "the class's base differs from the engine class table");
    static_assert(
        index >= 0 || requires { T::kClassName; }, "a class outside the table needs kClassName");
    if (Object::GetClassInfo(Base::kClassID) == nullptr)
    {
        if constexpr (std::is_same_v<Base, Object>)
            Object::RegisterRootClass();
        else
            Base::RegisterClass();
    }
    ObjectFactory factory;
    if constexpr (objectclass_detail::IsAbstractClass<T>())
        factory = &ProduceNothing;
    else
        factory = &ProduceObjectOfClass<T>;
    Object::RegisterClass(T::kClassID, Base::kClassID, objectclass_detail::ClassName<T>(), int(sizeof(T)),
                          factory, objectclass_detail::IsAbstractClass<T>());
}

// Declares an engine class of the table: its class ID, its base, GetClassID and RegisterClass. Place it
// first in the class body; it leaves the access at public.
#define DECLARE_OBJECT_CLASS(TYPE, BASE)                                                                     \
public:                                                                                                      \
    using Super = BASE;                                                                                      \
    static constexpr int kClassID = ClassID::TYPE;                                                           \
    int GetClassID() const override                                                                          \
    {                                                                                                        \
        return kClassID;                                                                                     \
    }                                                                                                        \
    static void RegisterClass()                                                                              \
    {                                                                                                        \
        RegisterObjectClass<TYPE>();                                                                         \
    }
