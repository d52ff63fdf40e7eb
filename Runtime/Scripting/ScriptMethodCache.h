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

namespace scriptmethodname_detail
{
// The last 0-7 bytes of a name as one word in the host's order, like the full words: four, two and one
// byte pieces.
inline uint64_t Tail(const char* bytes, size_t rest)
{
    uint64_t tail = 0;
    unsigned shift = 0;
    if (rest & 4)
    {
        uint32_t piece;
        std::memcpy(&piece, bytes, 4);
        tail = piece;
        bytes += 4;
        shift = 32;
    }
    if (rest & 2)
    {
        uint16_t piece;
        std::memcpy(&piece, bytes, 2);
        tail |= uint64_t(piece) << shift;
        bytes += 2;
        shift += 16;
    }
    if (rest & 1)
        tail |= uint64_t(uint8_t(bytes[0])) << shift;
    return tail;
}

// Hash of a method name for the name tables: eight bytes per step (names are short, and a message hashes
// one per send), then the last partial word.
inline uint32_t Hash(const char* name, size_t length)
{
    constexpr uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
    constexpr uint64_t kSeed = 0xd00dd00dull;
    uint64_t hash = (kSeed << 32) ^ length;
    size_t offset = 0;
    for (; offset + 8 <= length; offset += 8)
    {
        uint64_t word;
        std::memcpy(&word, name + offset, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    hash = (hash ^ Tail(name + offset, length - offset)) * kMultiplier;
    hash ^= hash >> 32;
    return uint32_t(hash);
}

// Two names of the same length: the same text (the same pointer first, then word by word).
inline bool SameText(const char* a, const char* b, size_t length)
{
    if (a == b)
        return true;
    size_t offset = 0;
    for (; offset + 8 <= length; offset += 8)
    {
        uint64_t wordA, wordB;
        std::memcpy(&wordA, a + offset, 8);
        std::memcpy(&wordB, b + offset, 8);
        if (wordA != wordB)
            return false;
    }
    return Tail(a + offset, length - offset) == Tail(b + offset, length - offset);
}
} // namespace scriptmethodname_detail

// A method name with its length and hash, computed once for a name sent to many behaviours.
struct ScriptMethodName
{
    explicit ScriptMethodName(const char* name)
        : text(name), length(uint32_t(std::strlen(name))), hash(scriptmethodname_detail::Hash(name, length))
    {
    }
    bool Matches(uint32_t otherHash, uint32_t otherLength, const char* otherText) const
    {
        return otherHash == hash && otherLength == length &&
               scriptmethodname_detail::SameText(otherText, text, length);
    }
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
        // Parameterless, with code, an instance method of a reference type: callable through the
        // runtime's checked direct path, checked once here.
        bool directParameterless;
    };
    DynamicArray<NamedMethod> namedMethods{kMemDynamicArray};

    // The entry of the name, null when the class has no such method (or the table is empty: a class that
    // is not a valid script).
    const NamedMethod* FindNamedMethod(const ScriptMethodName& name) const
    {
        const size_t mask = namedMethods.size() - 1;
        if (namedMethods.empty())
            return nullptr;
        for (size_t slot = name.hash & mask;; slot = (slot + 1) & mask)
        {
            const NamedMethod& entry = namedMethods[slot];
            if (entry.name == nullptr)
                return nullptr;
            if (name.Matches(entry.hash, entry.length, entry.name))
                return &entry;
        }
    }
    ScriptingMethod FindMethodByName(const ScriptMethodName& name) const
    {
        const NamedMethod* entry = FindNamedMethod(name);
        return entry != nullptr ? entry->method : kNullScriptingMethod;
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
