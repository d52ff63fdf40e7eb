#pragma once

// One reference-counted record per script class: the class, its classification, every instance method by
// name and the methods the engine calls by slot (21 frame and life-cycle slots, then one per engine
// message that scripts may receive). Built once per class on first request; signature mismatches are
// reported while building and the method stays out of its slot, so the engine never calls it with the
// wrong parameters.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/Foundation/Containers/DynamicArray.h"
#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class SerializationCommandCache;

enum ScriptEventSlot
{
    kUpdateSlot = 0,
    kLateUpdateSlot,
    kFixedUpdateSlot,
    kAwakeSlot,
    kStartSlot,
    kMainSlot,
    kRenderObjectSlot,
    kEnableSlot,
    kDisableSlot,
    kDisableInternalSlot,
    kStartCoroutineSlot,
    kMainCoroutineSlot,
    kRenderImageSlot,
    kDrawGizmosSlot,
    kGUISlot,
    kValidateSlot,
    kSerializeNetworkViewSlot,
    kNetworkInstantiateSlot,
    kDestroySlot,
    kAudioFilterReadSlot,
    kDidApplyAnimationPropertiesSlot,
    kScriptEventSlotCount // 21; engine message m sits at kScriptEventSlotCount + m
};

// Script types: valid 0 (script behaviour), 1 (scriptable object), 2 (reserved); failures below.
enum ScriptType : int32_t
{
    kScriptTypeBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeReserved = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeWrongBase = -2,
    kScriptTypeClassNotFound = -3,
    kScriptTypeAbstract = -4,
    kScriptTypeInterface = -5,
    kScriptTypeGeneric = -6,
    kScriptTypeMissingScript = -7,
};

// A method name with its length and hash, computed once for a name sent to many behaviours.
struct ScriptMethodName
{
    explicit ScriptMethodName(const char* name);
    const char* text;
    uint32_t length;
    uint32_t hash;
};

struct ScriptMethodCache
{
    std::atomic<int32_t> referenceCount{1};
    ScriptingClassPtr klass = nullptr;
    DynamicArray<ScriptingMethod> events{kMemDynamicArray};
    // Bit s set: the method in event slot s (s < 32) is called through the runtime's checked direct path
    // (it has code and is an instance method of a reference type), checked once here.
    uint32_t directEvents = 0;
    bool IsDirectEvent(int slot) const { return (directEvents >> slot) & 1u; }
    // Most derived definition of each instance method name; the first overload of a class wins.
    std::map<std::string, ScriptingMethod> methods;
    int32_t scriptType = kScriptTypeNotInitialized;
    uint32_t keyHash = 0;
    // "ClassNotFound" or "image:namespace:name"; told apart on equal hashes.
    EngineString keyText;
    // Built and published once by script field serialization; freed with this record.
    std::atomic<SerializationCommandCache*> serializationCache{nullptr};
    // Instance methods called by name, open-addressed by the name's hash (a power-of-two table, at most a
    // quarter full): what a search of the class and its bases for the first instance method of the name
    // finds, generic definitions skipped. Built with the record and never changed, so any thread may read
    // it; a name the table lacks has no such method.
    struct NamedMethod
    {
        uint32_t hash;
        uint32_t length;
        const char* name; // null: an empty slot
        ScriptingMethod method;
    };
    DynamicArray<NamedMethod> namedMethods{kMemDynamicArray};

    // Empty table (a class that is not a valid script): null.
    ScriptingMethod FindMethodByName(const ScriptMethodName& name) const
    {
        const size_t mask = namedMethods.size() - 1;
        if (namedMethods.empty())
            return kNullScriptingMethod;
        for (size_t slot = name.hash & mask;; slot = (slot + 1) & mask)
        {
            const NamedMethod& entry = namedMethods[slot];
            if (entry.name == nullptr)
                return kNullScriptingMethod;
            if (entry.hash == name.hash && entry.length == name.length &&
                std::memcmp(entry.name, name.text, name.length) == 0)
                return entry.method;
        }
    }
    ScriptingMethod GetEvent(int slot) const;
    ScriptingMethod GetMessageMethod(int messageID) const
    {
        return GetEvent(kScriptEventSlotCount + messageID);
    }
};


// The shared or newly built cache of a class (null: the shared missing-class cache). The caller does not
// hold a reference yet. The editor flag is not used; the context object only lends its instance ID to
// reports.
ScriptMethodCache* CreateScriptMethodCache(ScriptingClassPtr klass, bool isEditorScript, Object* context);
ScriptMethodCache* RetainScriptMethodCache(ScriptMethodCache* cache);
// Create and retain as one step: no other thread's last release can drop the record in between.
ScriptMethodCache* CreateRetainedScriptMethodCache(ScriptingClassPtr klass, bool isEditorScript,
                                                   Object* context);
// The registry holds one reference; when only it is left the entry is dropped and the record destroyed.
void ReleaseScriptMethodCache(ScriptMethodCache* cache);

EngineString ComposeScriptMethodCacheKey(ScriptingClassPtr klass);
// Empty for the valid types; %s is the class name, "Unknown" when empty.
EngineString GetScriptTypeErrorMessage(int scriptType, const char* className);
bool IsValidScriptType(int scriptType);

// Receives the name of every cached method that carries the RPC attribute.
typedef void (*ScriptRPCCallback)(const char* methodName);
void SetScriptRPCCallback(ScriptRPCCallback callback);
ScriptRPCCallback GetScriptRPCCallback();

// Number of records the registry holds.
size_t GetScriptMethodCacheRegistrySize();
// Tests force hash collisions through this; null restores the key hash.
typedef uint32_t (*ScriptMethodCacheHashFunction)(const char* key, size_t length);
void SetScriptMethodCacheHashFunctionForTests(ScriptMethodCacheHashFunction function);
