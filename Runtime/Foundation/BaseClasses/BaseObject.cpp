#include "Runtime/Foundation/BaseClasses/BaseObject.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/Foundation/BaseClasses/InstanceIDTable.h"
#include "Runtime/Foundation/BaseClasses/ObjectEvents.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Threads/MainThreadBiasedMutex.h"
#include "Runtime/Foundation/Threads/Thread.h"
#include "Runtime/Foundation/Utilities/StaticInitCleanup.h"

InstanceIDTable* object_registry_detail::g_InstanceIDTable = nullptr;

namespace
{
using object_registry_detail::g_InstanceIDTable;

// Constant-initialised; taken for every registry operation but the main thread's reads. The main thread
// registers every object it loads or makes: the lock is biased towards it.
constinit MainThreadBiasedMutex s_ObjectRegistryMutex;

// Decremented by 2 before each use: the first run-time ID is -12.
constexpr int kInitialRunTimeCounter = -10;
constexpr int kLowInstanceIDLimit = -10000;
int s_RunTimeInstanceIDCounter = kInitialRunTimeCounter;

bool s_DisableImmediateDestruction = false;

// The instance-ID map and the class registry are built when the engine runs its start-up callbacks.
StaticInitCleanupRegistration s_ObjectRegistryRegistration(&InitializeObjectRegistry, &CleanupObjectRegistry,
                                                           0);

IPersistentManager* s_PersistentManager = nullptr;
const ObjectScriptingHooks* s_ScriptingHooks = nullptr;
DestroyObjectImmediateFunction s_DestroyImmediate = nullptr;

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Class registry: ordered by class ID and by name (the name keys point at the ClassInfo's own text).
struct ClassRegistry
{
    std::map<int, ClassInfo, std::less<int>, StlAllocator<std::pair<const int, ClassInfo>, kMemBaseObject>>
        classes;
    std::map<const char*, int, CStringLess, StlAllocator<std::pair<const char* const, int>, kMemBaseObject>>
        names;
    // Registered-class bit set and the derived x base matrix, in 64-bit words.
    std::vector<uint64_t> registeredBits;
    std::vector<uint64_t> derivationBits;
    // The records of the map by class ID (every registered ID lies in 0-235), for look-ups per object.
    const ClassInfo* byID[kClassIDCount] = {};
};
ClassRegistry* s_ClassRegistry = nullptr;

const std::string& EmptyClassName()
{
    static const std::string s_Empty;
    return s_Empty;
}

template <class... Args> void LogErrorFormat(int line, int instanceID, const char* format, Args... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof(buffer), format, args...);
    LogEngineMessage(buffer, 0, "", line, kLogError, instanceID);
}

void EnsureObjectRegistryExists();

void FreeObjectStorage(Object* object, MemoryLabel label)
{
    object->~Object();
    FreeLabeled(object, label);
}
} // namespace

const uint64_t* Object::s_DerivationWords = nullptr;

// Construction and identity ---------------------------------------------------------------------------------

Object::Object(MemoryLabel label, ObjectCreateMode /*mode*/)
    : m_InstanceID(0), m_Bits(uint32_t(label) & kLabelMask), m_EventList(nullptr), m_GCHandle(0),
      m_ScriptingObject(nullptr)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(label);
    if (allocator != nullptr && allocator->GetAllocationHeader(this) != nullptr)
        m_Bits |= kHeapFlagBit;
}

Object::~Object()
{
    if (m_ScriptingObject != nullptr)
        SetCachedScriptingObject(nullptr);
}

void Object::SetHideFlags(int flags)
{
    m_Bits = (m_Bits & ~(0xFu << kHideFlagsShift)) | ((uint32_t(flags) & 0xFu) << kHideFlagsShift);
}

bool Object::SetCachedScriptingObject(ScriptingObject* wrapper)
{
    if (wrapper != nullptr)
    {
        m_GCHandle = s_ScriptingHooks != nullptr ? s_ScriptingHooks->gcHandleNew(wrapper) : 0;
        if (s_ScriptingHooks != nullptr && m_GCHandle == 0)
            return false;
        if (s_ScriptingHooks != nullptr && s_ScriptingHooks->setRegistryGeneration != nullptr)
            s_ScriptingHooks->setRegistryGeneration(wrapper, GetRegistryGeneration());
        // Published last: a lock-free reader that sees the wrapper also sees the handle.
        __atomic_store_n(&m_ScriptingObject, wrapper, __ATOMIC_RELEASE);
        return true;
    }
    if (m_ScriptingObject == nullptr)
        return true;
    if (s_ScriptingHooks != nullptr)
    {
        s_ScriptingHooks->setCachedPtr(m_ScriptingObject, nullptr);
        s_ScriptingHooks->gcHandleFree(m_GCHandle);
    }
    m_GCHandle = 0;
    m_ScriptingObject = nullptr;
    return true;
}

// Events
// ------------------------------------------------------------------------------------------------------

void Object::AddEvent(ObjectEventCallback callback, void* userData)
{
    GetEventManager().AddEvent(m_EventList, callback, userData);
}

void Object::RemoveEvent(ObjectEventCallback callback, void* userData)
{
    GetEventManager().RemoveEvent(m_EventList, callback, userData);
}

bool Object::HasEvent(ObjectEventCallback callback, void* userData) const
{
    return EventManager::HasEvent(m_EventList, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    EventManager::InvokeEvent(m_EventList, this, eventCode);
}

// Class registry
// ----------------------------------------------------------------------------------------------

void Object::RegisterClass(int classID, int baseClassID, const char* name, int size, ObjectFactory factory,
                           bool isAbstract)
{
    if (classID < 0 || classID >= kClassIDCount)
    {
        LogErrorFormat(__LINE__, 0,
                       "Class '%s' has class ID %d outside the supported range 0-%d; not registered",
                       name != nullptr ? name : "", classID, kClassIDCount - 1);
        return;
    }
    EnsureObjectRegistryExists();
    auto& classes = s_ClassRegistry->classes;
    if (classes.find(classID) != classes.end())
        return;

    ClassInfo info;
    auto base = classes.find(baseClassID);
    info.base = base != classes.end() ? &base->second : nullptr;
    info.factory = factory;
    info.classID = classID;
    info.name = name != nullptr ? name : "";
    info.size = size;
    info.isAbstract = isAbstract;
    ClassInfo& stored = classes.emplace(classID, std::move(info)).first->second;
    s_ClassRegistry->names.emplace(stored.name.c_str(), classID);
    s_ClassRegistry->byID[classID] = &stored;
}

void Object::RegisterRootClass()
{
    RegisterClass(ClassID::Object, -1, "Object", int(sizeof(Object)), nullptr, true);
}

const ClassInfo* Object::GetClassInfo(int classID)
{
    if (s_ClassRegistry == nullptr || uint32_t(classID) >= uint32_t(kClassIDCount))
        return nullptr;
    return s_ClassRegistry->byID[classID];
}

const std::string& Object::ClassIDToString(int classID)
{
    const ClassInfo* info = GetClassInfo(classID);
    return info != nullptr ? info->name : EmptyClassName();
}

int Object::StringToClassID(const char* name)
{
    if (s_ClassRegistry == nullptr || name == nullptr)
        return -1;
    auto it = s_ClassRegistry->names.find(name);
    return it != s_ClassRegistry->names.end() ? it->second : -1;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::GetBaseClassID(int classID)
{
    const ClassInfo* info = GetClassInfo(classID);
    return info != nullptr && info->base != nullptr ? info->base->classID : 0;
}

bool Object::IsClassRegistered(int classID)
{
    return GetClassInfo(classID) != nullptr;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>& out, bool onlyNonAbstract)
{
    if (s_ClassRegistry == nullptr)
        return;
    for (const auto& [id, info] : s_ClassRegistry->classes)
    {
        if (onlyNonAbstract && info.isAbstract)
            continue;
        if (IsDerivedFromClassID(id, classID))
            out.push_back(id);
    }
}

void Object::BuildDerivationMatrix()
{
    if (s_ClassRegistry == nullptr)
        return;
    constexpr size_t kMatrixBits = size_t(kClassIDCount) * kClassIDCount;
    s_ClassRegistry->derivationBits.resize((kMatrixBits + 63) / 64, 0);
    s_ClassRegistry->registeredBits.resize((kClassIDCount + 63) / 64, 0);
    uint64_t* matrix = s_ClassRegistry->derivationBits.data();
    uint64_t* registered = s_ClassRegistry->registeredBits.data();
    auto setBit = [](uint64_t* words, size_t bit, bool value)
    {
        if (value)
            words[bit >> 6] |= uint64_t(1) << (bit & 63);
        else
            words[bit >> 6] &= ~(uint64_t(1) << (bit & 63));
    };

    for (int k = 0; k < kClassIDCount; ++k)
    {
        const ClassInfo* derived = GetClassInfo(k);
        if (derived == nullptr)
        {
            setBit(registered, size_t(k), false);
            continue;
        }
        setBit(registered, size_t(k), true);
        for (int l = 0; l < kClassIDCount; ++l)
        {
            const ClassInfo* base = GetClassInfo(l);
            if (base == nullptr)
                continue;
            bool derives = false;
            for (const ClassInfo* walk = derived; walk != nullptr; walk = walk->base)
            {
                if (walk == base)
                {
                    derives = true;
                    break;
                }
            }
            setBit(matrix, size_t(k) * kClassIDCount + size_t(l), derives);
        }
    }
    s_DerivationWords = matrix;
}

// Registry
// ----------------------------------------------------------------------------------------------------

void LockObjectRegistry()
{
    s_ObjectRegistryMutex.Lock();
}

void UnlockObjectRegistry()
{
    s_ObjectRegistryMutex.Unlock();
}

namespace
{
// Code that runs before the start-up callbacks (static constructors) may still register classes and
// objects; the containers are then made on first use.
void EnsureObjectRegistryExists()
{
    if (g_InstanceIDTable == nullptr)
        g_InstanceIDTable = KAVRA_NEW(InstanceIDTable, kMemBaseObject)();
    if (s_ClassRegistry == nullptr)
        s_ClassRegistry = KAVRA_NEW(ClassRegistry, kMemBaseObject)();
}
} // namespace

void InitializeObjectRegistry()
{
    bool fresh = g_InstanceIDTable == nullptr;
    EnsureObjectRegistryExists();
    if (fresh)
        s_RunTimeInstanceIDCounter = kInitialRunTimeCounter;
}

void CleanupObjectRegistry()
{
    Object::s_DerivationWords = nullptr;
    KAVRA_DELETE(s_ClassRegistry, kMemBaseObject);
    s_ClassRegistry = nullptr;
    KAVRA_DELETE(g_InstanceIDTable, kMemBaseObject);
    g_InstanceIDTable = nullptr;
    Object::s_UnregisterCount.fetch_add(1, std::memory_order_release);
    // Never 0, which marks a wrapper that was never linked.
    if (Object::s_RegistryGeneration.fetch_add(1, std::memory_order_acq_rel) + 1 == 0)
        Object::s_RegistryGeneration.store(1, std::memory_order_release);
}

void Object::AllocateInstanceID(Object* object)
{
    ObjectRegistryLock lock;
    s_RunTimeInstanceIDCounter -= 2;
    object->m_InstanceID = s_RunTimeInstanceIDCounter;
    object->SetCachedClassID(object->GetClassID());
    RegisterInstance(object);
}

bool Object::RegisterInstance(Object* object)
{
    EnsureObjectRegistryExists();
    Object* existing = g_InstanceIDTable->Insert(object->m_InstanceID, object);
    if (existing != nullptr && existing != object)
    {
        LogErrorFormat(__LINE__, object->m_InstanceID,
                       "An object is already registered under instance ID %d; the %s is not registered",
                       object->m_InstanceID, ClassIDToString(object->GetClassID()).c_str());
        return false;
    }
    return true;
}

bool Object::RegisterLoadedObject(Object* object)
{
    ObjectRegistryLock lock;
    return RegisterInstance(object);
}

bool Object::AssignClassIDAndRegister(Object* object)
{
    object->SetCachedClassID(object->GetClassID());
    return RegisterInstance(object);
}

void Object::UnregisterInstance(Object* object)
{
    if (object->m_EventList != nullptr)
    {
        object->InvokeEvent(kObjectWillBeDestroyed);
        GetEventManager().FreeList(object->m_EventList);
    }
    if (g_InstanceIDTable != nullptr)
    {
        // Only the object's own entry: a refused duplicate must not take the owner's entry with it.
        if (g_InstanceIDTable->Erase(object->m_InstanceID, object))
            s_UnregisterCount.fetch_add(1, std::memory_order_release);
    }
    object->m_InstanceID = 0;
}

Object* Object::LookupInstanceIDLocked(int instanceID)
{
    ObjectRegistryLock lock;
    return LookupInstanceID(instanceID);
}

Object* Object::LookupInstanceIDOrLoad(int instanceID)
{
    if (CurrentThreadIsMainThread())
        return DereferenceInstanceID(instanceID);
    if (Object* found = LookupInstanceIDLocked(instanceID))
        return found;
    if (instanceID == 0 || s_PersistentManager == nullptr)
        return nullptr;
    return s_PersistentManager->ReadObjectThreaded(instanceID);
}

void Object::ClearLoadedInstanceIDs(int* instanceIDs, int count)
{
    for (int i = 0; i < count; ++i)
        if (LookupInstanceID(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

void Object::ReserveLowInstanceIDs()
{
    if (s_RunTimeInstanceIDCounter > kLowInstanceIDLimit)
        s_RunTimeInstanceIDCounter = kLowInstanceIDLimit;
}

int Object::GetRunTimeInstanceIDCounter()
{
    return s_RunTimeInstanceIDCounter;
}

int Object::GetRegisteredObjectCount()
{
    ObjectRegistryLock lock;
    return g_InstanceIDTable != nullptr ? int(g_InstanceIDTable->Size()) : 0;
}

// Creation and destruction
// ------------------------------------------------------------------------------------

Object* Object::CreateByClassID(int classID, int instanceID, MemoryLabel label, ObjectCreateMode mode)
{
    const ClassInfo* info = GetClassInfo(classID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;

    // An ID that another object holds is refused before anything is built: two objects under one ID
    // would make every look-up of it ambiguous.
    if (instanceID != 0 && mode != kCreateObjectFromNonMainThread)
    {
        ObjectRegistryLock lock;
        if (LookupInstanceID(instanceID) != nullptr)
        {
            LogErrorFormat(__LINE__, instanceID,
                           "Cannot create a %s with instance ID %d: the ID is already in use",
                           info->name.c_str(), instanceID);
            return nullptr;
        }
    }
    return Produce(*info, instanceID, label, mode);
}

Object* Object::CreateByClassIDUnderFreeID(int classID, int instanceID, MemoryLabel label,
                                           ObjectCreateMode mode)
{
    const ClassInfo* info = GetClassInfo(classID);
    if (info == nullptr || info->factory == nullptr)
        return nullptr;
    return Produce(*info, instanceID, label, mode);
}

Object* Object::Produce(const ClassInfo& info, int instanceID, MemoryLabel label, ObjectCreateMode mode)
{
    Object* object = info.factory(label, mode);
    if (object == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        object->m_InstanceID = instanceID;
        object->SetCachedClassID(object->GetClassID());
        bool registered = true;
        if (mode == kCreateObjectDefault)
        {
            ObjectRegistryLock lock;
            registered = RegisterInstance(object);
        }
        else if (mode == kCreateObjectDefaultNoLock)
        {
            registered = RegisterInstance(object);
        }
        if (!registered)
        {
            // Lost a race for the ID: the object never became visible.
            object->m_InstanceID = 0;
            ObjectRegistryLock lock;
            DestroyAndFree(object);
            return nullptr;
        }
        return object;
    }

    if (mode == kCreateObjectDefaultNoLock)
    {
        s_RunTimeInstanceIDCounter -= 2;
        object->m_InstanceID = s_RunTimeInstanceIDCounter;
        object->SetCachedClassID(object->GetClassID());
        RegisterInstance(object);
    }
    else
    {
        AllocateInstanceID(object);
    }
    return object;
}

void Object::DeleteUnlocked(Object* object)
{
    if (object == nullptr)
        return;
    UnregisterInstance(object);
    DestroyAndFree(object);
}

void Object::DestroyAndFree(Object* object)
{
    if (object == nullptr)
        return;
    FreeObjectStorage(object, object->GetMemoryLabel());
}

void DestroySingleObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->IsPersistent())
    {
        if (s_PersistentManager != nullptr)
            s_PersistentManager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
        else
            object->SetIsPersistent(false);
    }
    ObjectRegistryLock lock;
    Object::DeleteUnlocked(object);
}

void SetDisableImmediateDestruction(bool disable)
{
    s_DisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return s_DisableImmediateDestruction;
}

// Enumeration
// -------------------------------------------------------------------------------------------------

int Object::FindAllDerivedObjectIDs(int classID, std::vector<int>* out, bool sortByInstanceID)
{
    ObjectRegistryLock lock;
    if (g_InstanceIDTable == nullptr)
        return 0;
    size_t first = out != nullptr ? out->size() : 0;
    int count = 0;
    g_InstanceIDTable->ForEach(
        [&](int32_t id, Object* object)
        {
            if (!IsDerivedFromClassID(object->GetCachedClassID(), classID))
                return;
            ++count;
            if (out != nullptr)
                out->push_back(id);
        });
    if (out != nullptr && sortByInstanceID)
        std::sort(out->begin() + first, out->end());
    return count;
}

int Object::FindAllDerivedObjects(int classID, std::vector<Object*>* out, bool sortByInstanceID)
{
    ObjectRegistryLock lock;
    if (g_InstanceIDTable == nullptr)
        return 0;
    size_t first = out != nullptr ? out->size() : 0;
    int count = 0;
    g_InstanceIDTable->ForEach(
        [&](int32_t, Object* object)
        {
            if (!IsDerivedFromClassID(object->GetCachedClassID(), classID))
                return;
            ++count;
            if (out != nullptr)
                out->push_back(object);
        });
    if (out != nullptr && sortByInstanceID)
        std::sort(out->begin() + first, out->end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return count;
}

// Loading and references
// --------------------------------------------------------------------------------------

Object* LoadObjectFromInstanceID(int instanceID)
{
    if (instanceID <= 0 || s_PersistentManager == nullptr)
        return nullptr;
    return s_PersistentManager->ReadObject(instanceID);
}

bool IsObjectAvailable(int instanceID)
{
    if (Object::LookupInstanceID(instanceID) != nullptr)
        return true;
    return s_PersistentManager != nullptr && s_PersistentManager->IsObjectAvailable(instanceID);
}

void InstanceIDToFileAndPathID(int instanceID, FileAndPathID& out)
{
    out = FileAndPathID();
    if (instanceID != 0 && s_PersistentManager != nullptr)
        s_PersistentManager->InstanceIDToFileAndPath(instanceID, out);
}

void FileAndPathIDToInstanceID(const FileAndPathID& in, int& outInstanceID)
{
    outInstanceID = 0;
    if (s_PersistentManager != nullptr)
        s_PersistentManager->FileAndPathToInstanceID(in, outInstanceID);
}

Object* DereferenceInstanceID(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::LookupInstanceID(instanceID))
        return object;
    return LoadObjectFromInstanceID(instanceID);
}

// Scripting
// ---------------------------------------------------------------------------------------------------

bool IsNativeObjectAlive(ScriptingObject* wrapper)
{
    if (wrapper == nullptr)
        return false;
    if (s_ScriptingHooks == nullptr)
        return false;
    if (s_ScriptingHooks->getCachedPtr(wrapper) != nullptr)
        return true;
    // A wrapper linked in an earlier registry is gone: its ID may now name an unrelated object.
    if (s_ScriptingHooks->getRegistryGeneration != nullptr &&
        Object::IsEarlierRegistryGeneration(s_ScriptingHooks->getRegistryGeneration(wrapper)))
        return false;
    // Without a cached pointer a script behaviour counts as gone, and so does an object whose class is
    // not (or no longer) registered.
    Object* object = DereferenceInstanceID(s_ScriptingHooks->getInstanceID(wrapper));
    return object != nullptr && object->GetCachedClassID() != ClassID::ScriptBehaviour &&
           Object::IsClassRegistered(object->GetCachedClassID());
}

bool CompareBaseObjects(ScriptingObject* a, ScriptingObject* b)
{
    bool aNull = a == nullptr || !IsNativeObjectAlive(a);
    bool bNull = b == nullptr || !IsNativeObjectAlive(b);
    if (aNull && bNull)
        return true;
    if (aNull != bNull)
        return false;
    return s_ScriptingHooks->getInstanceID(a) == s_ScriptingHooks->getInstanceID(b);
}

// Services
// ----------------------------------------------------------------------------------------------------

void SetPersistentManagerInterface(IPersistentManager* manager)
{
    s_PersistentManager = manager;
}

IPersistentManager* GetPersistentManagerInterface()
{
    return s_PersistentManager;
}

void SetObjectScriptingHooks(const ObjectScriptingHooks* hooks)
{
    s_ScriptingHooks = hooks;
}

const ObjectScriptingHooks* GetObjectScriptingHooks()
{
    return s_ScriptingHooks;
}

void SetDestroyObjectImmediateFunction(DestroyObjectImmediateFunction function)
{
    s_DestroyImmediate = function;
}

DestroyObjectImmediateFunction GetDestroyObjectImmediateFunction()
{
    return s_DestroyImmediate;
}

void DestroyObjectImmediate(Object* object, bool allowDestroyingAssets)
{
    if (s_DestroyImmediate != nullptr)
        s_DestroyImmediate(object, allowDestroyingAssets);
    else
        DestroySingleObject(object);
}

void ReportReferenceClassMismatch(int instanceID, const Object& found, int expectedClassID)
{
    LogErrorFormat(__LINE__, instanceID,
                   "The object with instance ID %d is a %s, not a %s; the reference gives null", instanceID,
                   Object::ClassIDToString(found.GetCachedClassID()).c_str(),
                   Object::ClassIDToString(expectedClassID).c_str());
}
