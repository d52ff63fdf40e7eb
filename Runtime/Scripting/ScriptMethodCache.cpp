/*
 * Builds one shared, reference-counted record per script class, holding the methods the engine may
 * call on it by event slot, by message ID or by name. A request composes a key text from the
 * class, hashes it and searches the registry under one lock; on a miss the class is classified
 * and, if its type is valid, its methods are collected, tested against the signature each slot
 * expects and stored. Script errors are therefore logged while a record is built, not when its
 * methods are called. The registry keeps a reference of its own, and the release that leaves only
 * that one unregisters and destroys the record. The RPC callback is consulted only during a build,
 * so it has to be set before the classes it should hear about are requested.
 */
#include "Runtime/Scripting/ScriptMethodCache.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/Vantor/VantorInvoke.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/MessageHandlerTable.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/Hash.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace
{
const char* const kSourceFile = "Runtime/Scripting/ScriptMethodCache";
constexpr uint32_t kScriptErrorMode = 0x804;
constexpr uint32_t kKeySeed = 0xd00dd00du;

// Records by key hash; several records share a hash only when their key texts differ. The one mutex
// serialises find-build-register and the last-holder test between the loading thread and the main
// thread, so a class is never built twice and a record just retained is never dropped.
std::mutex s_RegistryMutex;
std::multimap<uint32_t, ScriptMethodCache*> s_Registry;
ScriptRPCCallback s_RPCCallback = nullptr;
// Null selects the Murmur hash in HashKey.
ScriptMethodCacheHashFunction s_HashFunction = nullptr;

uint32_t HashKey(const EngineString& key)
{
    if (s_HashFunction != nullptr)
        return s_HashFunction(key.c_str(), key.size());
    return ComputeMurmurHash32(key.data(), key.size(), kKeySeed);
}

// The caller holds the registry lock. An equal hash is not enough for a match: the full key text
// is compared, so two classes whose keys collide keep separate records.
std::multimap<uint32_t, ScriptMethodCache*>::iterator FindEntry(uint32_t hash, const EngineString& key)
{
    auto [first, last] = s_Registry.equal_range(hash);
    for (auto it = first; it != last; ++it)
        if (it->second->keyText == key)
            return it;
    return s_Registry.end();
}

// Runs under the registry lock once the count has reached 0. The exchange takes the serialization
// cache out of the record before it is freed, and the delete uses the label the record was
// allocated with.
void DestroyCache(ScriptMethodCache* cache)
{
    FreeSerializationCommandCache(cache->serializationCache.exchange(nullptr));
    KAVRA_DELETE(cache, kMemScriptManager);
}

// Carries the two object IDs that go with every script error of one build; 0 stands for an absent
// context or manager.
struct Reporter
{
    int contextID;
    int managerID;

    void Report(const EngineString& text, int line) const
    {
        LogEngineMessage(text, 0, kSourceFile, line, kScriptErrorMode, contextID, managerID);
    }
};

// Only a return type of exactly IEnumerator counts; a class that implements it does not. The null
// test on the return class keeps two nulls from comparing equal if the common class is not
// available.
bool IsCoroutineReturn(ScriptingMethod method)
{
    ScriptingTypePtr returnType = ScriptingMethodGetReturnType(method);
    if (returnType == nullptr)
        return false;
    ScriptingClassPtr returnClass = ScriptingClassFromType(returnType);
    return returnClass != nullptr && returnClass == GetCommonScriptingClasses().iEnumerator;
}

ScriptingClassPtr ParameterClass(ScriptingMethod method, int index)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

const char* ClassNameOrEmpty(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}

// Tests the parameter count, then each parameter, and logs one error at the first mismatch. The
// return type is not looked at, so the coroutine ban of PassesDefaultRule does not apply to the
// slots checked here.
bool CheckMethodSignature(ScriptingMethod method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                          int expectedCount, const Reporter& reporter)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) != expectedCount)
    {
        EngineString text = FormatString("Script error (%s): %s.\n", className, methodName);
        reporter.Report(FormatString("%sThe function must have exactly %i parameters.\n%s", text.c_str(),
                                     expectedCount, "The function will be ignored.")
                            .c_str(),
                        __LINE__);
        return false;
    }
    ScriptingClassPtr systemObject = GetCommonScriptingClasses().systemObject;
    for (int i = 0; i < expectedCount; ++i)
    {
        ScriptingClassPtr declared = ParameterClass(method, i);
        // The test runs from the expected class to the declared one: the engine passes an object
        // of the expected class, so a method may declare a base of it, or System.Object, but not
        // something narrower.
        if ((declared != nullptr && declared == systemObject) ||
            ScriptingClassIsSubclassOf(expected[i], declared))
            continue;
        EngineString text = FormatString("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (int j = 0; j < expectedCount; ++j)
        {
            if (j > 0)
                text += " and ";
            text += ClassNameOrEmpty(expected[j]);
        }
        text += ".\nThe function will be ignored.";
        reporter.Report(text, __LINE__);
        return false;
    }
    return true;
}

// The position is the slot number, so the order has to follow the slot constants. Start and Main
// appear twice, at 4 and 10 and at 5 and 11, because each has a plain slot and a coroutine slot.
const char* const kSlotNames[kScriptEventSlotCount] = {
    "Update",
    "LateUpdate",
    "FixedUpdate",
    "Awake",
    "Start",
    "Main",
    "OnRenderObject",
    "OnEnable",
    "OnDisable",
    "OnDisableINTERNAL",
    "Start",
    "Main",
    "OnRenderImage",
    "OnDrawGizmos",
    "OnGUI",
    "OnValidate",
    "OnSerializeNetworkView",
    "OnNetworkInstantiate",
    "OnDestroy",
    "OnAudioFilterRead",
    "OnDidApplyAnimationProperties",
};

// The rule for slots without a special signature: no parameters, and no coroutine except in the
// two coroutine slots. An IEnumerator Start is turned down without an error for the plain slot and
// accepted for the coroutine slot, while a void Start passes for both. An IEnumerator Update is
// logged and refused.
bool PassesDefaultRule(int slot, ScriptingMethod method, const char* className, const Reporter& reporter)
{
    const char* methodName = ScriptingMethodGetName(method);
    if (ScriptingMethodGetParamCount(method) != 0)
    {
        reporter.Report(EngineString("Script error (") + className + "): " + methodName +
                            "() can not take parameters.",
                        __LINE__);
        return false;
    }
    if (!IsCoroutineReturn(method) || slot == kStartCoroutineSlot || slot == kMainCoroutineSlot)
        return true;
    if (slot == kStartSlot || slot == kMainSlot)
        return false; // the coroutine slot takes it
    reporter.Report(EngineString("Script error (") + className + "): " + methodName +
                        "() can not be a coroutine.",
                    __LINE__);
    return false;
}

bool PassesSlotRule(int slot, ScriptingMethod method, ScriptingClassPtr klass, const Reporter& reporter)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    switch (slot)
    {
    case kRenderImageSlot:
    {
        const ScriptingClassPtr expected[] = {common.renderTexture, common.renderTexture};
        return CheckMethodSignature(method, klass, expected, 2, reporter);
    }
    case kSerializeNetworkViewSlot:
    {
        const ScriptingClassPtr expected[] = {common.bitStream, common.networkMessageInfo};
        // The second parameter is optional: a method with one parameter is checked against the bit
        // stream alone. Any other count is checked against both, so a method with 0 or 3
        // parameters is told that exactly 2 are needed.
        return CheckMethodSignature(method, klass, expected,
                                    ScriptingMethodGetParamCount(method) == 1 ? 1 : 2, reporter);
    }
    case kNetworkInstantiateSlot:
    {
        const ScriptingClassPtr expected[] = {common.networkMessageInfo};
        return CheckMethodSignature(method, klass, expected, 1, reporter);
    }
    case kAudioFilterReadSlot:
    {
        const ScriptingClassPtr expected[] = {common.floatSingleArray, common.int_32};
        return CheckMethodSignature(method, klass, expected, 2, reporter);
    }
    default:
        return PassesDefaultRule(slot, method, ScriptingClassGetName(klass), reporter);
    }
}

// Decides whether a method may receive a message from the handler table. A method without
// parameters always passes, even if the message carries a value; two or more never do. With one
// parameter, the declared class is tried against the script name, System.Object, the collision
// classes, the native class ID and the value types, in that order, and an error is logged if none
// accepts it.
bool PassesMessageRule(ScriptingMethod method, const MessageIdentifier& message, const Reporter& reporter)
{
    const EngineString head = EngineString("Script error: ") + message.messageName + "\n";
    const int parameterCount = ScriptingMethodGetParamCount(method);
    if (parameterCount >= 2)
    {
        reporter.Report(head + "The message must have 0 or 1 parameters.\nThe message will be ignored.",
                        __LINE__);
        return false;
    }
    if (parameterCount == 0)
        return true;
    const int code = message.parameterClassID;
    if (code == kMessageParamNone)
    {
        reporter.Report(head + "The message may not have any parameters.\nThe message will be ignored.",
                        __LINE__);
        return false;
    }

    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    ScriptingClassPtr declared = ParameterClass(method, 0);
    EngineString expectedName;
    if (message.scriptParameterName != nullptr)
    {
        // Kept for the error text in case no later test accepts the parameter or replaces the
        // name. The class is looked up in the image that holds the engine's base object class, and
        // only an exact match passes here.
        expectedName = message.scriptParameterName;
        ScriptingImagePtr engineImage =
            common.engineObject != nullptr ? ScriptingClassGetImage(common.engineObject) : nullptr;
        ScriptingClassPtr named = engineImage != nullptr ? ScriptingClassFromName(engineImage, "KavraEngine",
                                                                                  message.scriptParameterName)
                                                         : nullptr;
        if (named != nullptr && named == declared)
            return true;
    }
    if (declared != nullptr && declared == common.systemObject)
        return true;

    bool checkValueTypes = true;
    if (code == kMessageParamCollision2D)
    {
        expectedName = "Collision2D";
        if (declared != nullptr && declared == common.collision2D)
            return true;
    }
    else if (code == kMessageParamCollision)
    {
        expectedName = "Collision";
        if (declared != nullptr && declared == common.collision)
            return true;
    }
    else if (code >= 0 && code < kClassIDCount)
    {
        // For codes that are native class IDs, the declared class is mapped back to its own ID, -1
        // if there is none. The method passes if the class sent is the declared one or derives
        // from it, so declaring a base class works and declaring a more derived one does not.
        const int declaredID = declared != nullptr ? GetClassIDFromScriptingClass(declared) : -1;
        if (declaredID >= 0 && Object::IsDerivedFromClassID(code, declaredID))
            return true;
        expectedName = Object::ClassIDToString(code);
        checkValueTypes = false;
    }
    else if (code == kMessageParamControllerColliderHit)
        return true;

    // Value types have to match exactly: a message that sends an int is refused by a method that
    // takes a float.
    if (checkValueTypes && declared != nullptr &&
        ((declared == common.systemBoolean && code == kMessageParamBool) ||
         (declared == common.int_32 && code == kMessageParamInt) ||
         (declared == common.floatSingle && code == kMessageParamFloat)))
        return true;
    reporter.Report(head + "This message parameter has to be of type: " + expectedName +
                        "\nThe message will be ignored.",
                    __LINE__);
    return false;
}

// The order decides which error is shown: an abstract or generic class is reported as such even if
// it derives from ScriptBehaviour, so neither ever counts as valid.
int32_t Classify(ScriptingClassPtr klass)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (klass == nullptr)
        return kScriptTypeMissingScript;
    if (ScriptingClassIsAbstract(klass))
        return kScriptTypeAbstract;
    if (ScriptingClassIsGeneric(klass))
        return kScriptTypeGeneric;
    if (ScriptingClassIsSubclassOf(klass, common.scriptBehaviour))
        return kScriptTypeBehaviour;
    if (ScriptingClassIsSubclassOf(klass, common.scriptableObject))
        return kScriptTypeScriptableObject;
    return kScriptTypeWrongBase;
}

// Fills the open-addressing hash table that serves sends by name. The table gets at least 16
// entries even for a class without methods, so an empty table means that the class was not valid
// and was never searched.
void BuildNamedMethods(ScriptMethodCache& cache)
{
    std::vector<ScriptingMethod> candidates;
    ScriptingClassCollectMethods(cache.klass, candidates, kMethodSearchInstanceOnly);
    size_t capacity = 16;
    // The size stays a power of two for the mask, and at least three quarters of the entries stay
    // free: 4 candidates fit in 16 entries, 5 need 32, 10 need 64. The free entries also guarantee
    // that the probe below ends.
    while (capacity < candidates.size() * 4)
        capacity *= 2;
    cache.namedMethods.resize(capacity,
                              ScriptMethodCache::NamedMethod{0, 0, nullptr, kNullScriptingMethod, false});
    const size_t mask = capacity - 1;
    // Class first, then its bases, each in declaration order: the first entry of a name is the one a search
    // by name finds.
    for (const ScriptingMethod& method : candidates)
    {
        // Skipped before its name is entered, so a generic definition does not hide a base class
        // method of the same name.
        if (method.method->flags & vantor::kMethodGenericDefinition)
            continue;
        const ScriptMethodName name(ScriptingMethodGetName(method));
        // Linear probing that wraps at the end: with 16 entries the mask is 15, so hash 31 starts
        // at entry 15 and goes on to entry 0 if that is taken. A look-up has to probe in the same
        // order.
        for (size_t slot = name.hash & mask;; slot = (slot + 1) & mask)
        {
            ScriptMethodCache::NamedMethod& entry = cache.namedMethods[slot];
            if (entry.name == nullptr)
            {
                // Here a direct call also requires that the method takes no parameters; the
                // directEvents bits below have no such condition, as the slot rules have already
                // settled the parameters.
                const bool direct =
                    vantor::IsDirectlyInvokable(method.method) && ScriptingMethodGetParamCount(method) == 0;
                entry = ScriptMethodCache::NamedMethod{name.hash, name.length, name.text, method, direct};
                break;
            }
            if (name.Matches(entry.hash, entry.length, entry.name))
                break; // an earlier definition of the name wins
        }
    }
}

// Fills a new record under the registry lock. A class of an invalid type keeps only its script
// type: its tables stay empty, and GetEvent answers null for every slot.
void BuildCache(ScriptMethodCache& cache, const Reporter& reporter)
{
    cache.scriptType = Classify(cache.klass);
    if (!IsValidScriptType(cache.scriptType))
        return;
    BuildNamedMethods(cache);

    std::vector<ScriptingMethod> collected;
    ScriptingClassCollectMethods(cache.klass, collected, kMethodSearchInstanceOnly);
    for (const ScriptingMethod& method : collected)
        cache.methods.emplace(ScriptingMethodGetName(method), method); // an existing name stays

    const MessageHandlerTable* table = GameObject::GetMessageHandlerTable();
    const int messageCount = table != nullptr ? table->GetMessageCount() : 0;
    // The fixed slots come first, then one entry per message, so message ID 3 sits at
    // kScriptEventSlotCount + 3. Without a handler table only the fixed slots exist, and a record
    // already built is not extended later.
    cache.events.resize(size_t(kScriptEventSlotCount + messageCount), kNullScriptingMethod);

    for (int slot = 0; slot < kScriptEventSlotCount; ++slot)
    {
        // Only the first method of a name is considered. If it fails its rule, the slot stays
        // null, even if a base class has a method of that name that would pass.
        auto found = cache.methods.find(kSlotNames[slot]);
        if (found != cache.methods.end() && PassesSlotRule(slot, found->second, cache.klass, reporter))
        {
            cache.events[size_t(slot)] = found->second;
            // Bit n belongs to slot n: slot 0 sets 1, slot 1 sets 2, slot 4 sets 16. The fixed
            // slots therefore have to fit into the bits of an unsigned int.
            if (vantor::IsDirectlyInvokable(found->second.method))
                cache.directEvents |= 1u << slot;
        }
    }
    for (int messageID = 0; messageID < messageCount; ++messageID)
    {
        const MessageIdentifier message = table->GetMessageIdentifier(messageID);
        if (!message.HasOption(MessageIdentifier::kSendToScripts) || message.messageName == nullptr)
            continue;
        auto found = cache.methods.find(message.messageName);
        if (found != cache.methods.end() && PassesMessageRule(found->second, message, reporter))
            cache.events[size_t(kScriptEventSlotCount + messageID)] = found->second;
    }

    // Inherited methods are in the map too, so the callback can get the same name again for each
    // derived class. It runs while the registry mutex is held, and that mutex is not recursive:
    // the callback must not create, retain or release records.
    ScriptingClassPtr rpc = GetCommonScriptingClasses().rpc;
    if (s_RPCCallback != nullptr && rpc != nullptr)
        for (const auto& [name, method] : cache.methods)
            if (ScriptingMethodHasAttribute(method, rpc))
                s_RPCCallback(name.c_str());
}
} // namespace

// An index outside the array gives the null method, which also covers records of invalid classes
// and message IDs unknown at build time.
ScriptingMethod ScriptMethodCache::GetEvent(int slot) const
{
    if (slot < 0 || size_t(slot) >= events.size())
        return kNullScriptingMethod;
    return events[size_t(slot)];
}

// A class Player without a namespace in assembly Game gives "Game::Player"; the colons stay even
// if a part is empty. The text for a null class has no colon, so it cannot equal a composed key,
// and all missing scripts share one record.
EngineString ComposeScriptMethodCacheKey(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return EngineString("ClassNotFound");
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    const char* imageName = image != nullptr ? ScriptingImageGetAssemblyName(image) : "";
    return EngineString(imageName) + ":" + ScriptingClassGetNamespace(klass) + ":" +
           ScriptingClassGetName(klass);
}

namespace
{
// Under the registry lock.
ScriptMethodCache* FindOrBuild(ScriptingClassPtr klass, Object* context)
{
    // A record is registered for invalid classes as well, so a broken script is classified once
    // and later requests get the same answer.
    EngineString key = ComposeScriptMethodCacheKey(klass);
    const uint32_t hash = HashKey(key);
    auto existing = FindEntry(hash, key);
    if (existing != s_Registry.end())
        return existing->second;

    ScriptMethodCache* cache = KAVRA_NEW(ScriptMethodCache, kMemScriptManager)();
    cache->klass = klass;
    // Stored so that a release finds the record under the hash it was registered with, even if the
    // hash function has been replaced since.
    cache->keyHash = hash;
    cache->keyText = key;
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptManager);
    // Only the object whose request triggers the build appears in the script errors; later
    // requests for the same class find the finished record and log nothing.
    const Reporter reporter{context != nullptr ? context->GetInstanceID() : 0,
                            manager != nullptr ? manager->GetInstanceID() : 0};
    BuildCache(*cache, reporter);
    // The registry's reference is the count of 1 the record starts with.
    s_Registry.emplace(hash, cache);
    return cache;
}
} // namespace

// The returned record carries no reference for the caller. It stays alive only while the registry
// or another holder keeps it, so a release elsewhere may destroy it before the caller gets to
// retain it.
ScriptMethodCache* CreateScriptMethodCache(ScriptingClassPtr klass, bool /*isEditorScript*/, Object* context)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    return FindOrBuild(klass, context);
}

ScriptMethodCache* CreateRetainedScriptMethodCache(ScriptingClassPtr klass, bool /*isEditorScript*/,
                                                   Object* context)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    ScriptMethodCache* cache = FindOrBuild(klass, context);
    // Counted under the same lock as the search: with a separate retain, another thread could
    // release the last holder in between and destroy the record.
    cache->referenceCount.fetch_add(1, std::memory_order_seq_cst);
    return cache;
}

// The record has to be alive on entry, as the lock guards the count but cannot tell whether the
// pointer is still valid. Null is passed through.
ScriptMethodCache* RetainScriptMethodCache(ScriptMethodCache* cache)
{
    if (cache == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    cache->referenceCount.fetch_add(1, std::memory_order_seq_cst);
    return cache;
}

// Gives back one reference. With two holders the count is 3: the first release leaves 2 and
// changes nothing, the second leaves 1, the registry's own, which is then dropped as well, and the
// record is destroyed.
void ReleaseScriptMethodCache(ScriptMethodCache* cache)
{
    if (cache == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    int32_t left = cache->referenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    auto entry = FindEntry(cache->keyHash, cache->keyText);
    // The pointer is compared too, so that a release never removes a different record registered
    // under the same key.
    const bool registered = entry != s_Registry.end() && entry->second == cache;
    if (left == 1 && registered)
    {
        // Only the registry holds it now.
        s_Registry.erase(entry);
        left = cache->referenceCount.fetch_sub(1, std::memory_order_seq_cst) - 1;
    }
    else if (left == 0 && registered)
        s_Registry.erase(entry);
    // Also reached at 0 if the released reference was the last one of all, such as that of a
    // record nobody had retained. The registry entry is gone by now, so no later search can return
    // the destroyed record.
    if (left == 0)
        DestroyCache(cache);
}

// The result is empty for valid types, and for any other value without a text of its own. A null
// or empty class name is shown as "Unknown".
EngineString GetScriptTypeErrorMessage(int scriptType, const char* className)
{
    const char* name = className != nullptr && className[0] != '\0' ? className : "Unknown";
    switch (scriptType)
    {
    case kScriptTypeNotInitialized:
        return FormatString("The class named '%s' is not yet initialized!", name);
    case kScriptTypeWrongBase:
        return FormatString("The class named '%s' is not derived from ScriptBehaviour or ScriptableObject!",
                            name);
    case kScriptTypeClassNotFound:
        return FormatString("The class named '%s' does not exist!", name);
    case kScriptTypeAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", name);
    case kScriptTypeInterface:
        return FormatString("The class named '%s' is an interface. The script can't be an interface!", name);
    case kScriptTypeGeneric:
        return FormatString("The class named '%s' is generic. Generic ScriptBehaviours are not supported!",
                            name);
    case kScriptTypeMissingScript:
        return EngineString("The referenced script on this Behaviour is missing!");
    default:
        return EngineString();
    }
}

// A range test, so it depends on the numeric order of the constants: whatever lies between the two
// bounds counts as valid.
bool IsValidScriptType(int scriptType)
{
    return scriptType >= kScriptTypeBehaviour && scriptType <= kScriptTypeReserved;
}

// Classes that already have a record are not reported to a new callback.
void SetScriptRPCCallback(ScriptRPCCallback callback)
{
    s_RPCCallback = callback;
}

ScriptRPCCallback GetScriptRPCCallback()
{
    return s_RPCCallback;
}

// Counts the records of invalid and missing classes too.
size_t GetScriptMethodCacheRegistrySize()
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    return s_Registry.size();
}

// Null restores the default hash. To be called while the registry is empty: existing records stay
// under their old hash, so a search with a new one can miss them and build the class a second
// time.
void SetScriptMethodCacheHashFunctionForTests(ScriptMethodCacheHashFunction function)
{
    std::lock_guard<std::mutex> lock(s_RegistryMutex);
    s_HashFunction = function;
}
