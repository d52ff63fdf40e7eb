/*
 * Keeps the start-up list of module records and turns callbacks handed over by class ID into
 * registered engine classes. The callbacks, the audio factory and the main internal-call function
 * are stored first; RegisterAllModuleClasses then walks the list, and each engine record looks up
 * its own IDs in the shared table. Internal calls go through the same list, after the main
 * registration. The script entry points at the end use none of that state.
 */
#include "Runtime/Foundation/Modules/EngineModules.h"

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"

namespace
{
EngineModule s_Modules[kMaxEngineModuleCount];
int s_ModuleCount = 0;

// Indexed by class ID, so callbacks can be handed over in whatever order; entries that nobody
// filled stay default and are skipped at registration.
ClassCallbacks s_ModuleClassCallbacks[kClassIDCount];
AudioModuleFactory s_AudioModuleFactory = nullptr;
ClassCallbackFunction s_RegisterMainInternalCalls = nullptr;

const int kNavigationClasses[] = {126, 194, 195, 196, 191, 208};
const int kAnimationClasses[] = {111, 74, 93, 91, 95, 90, 207, 221};
const int kPhysicsClasses[] = {54,  55,  56,  57,  59,  64,  65,  75,  134, 135, 136, 138,
                               140, 143, 144, 145, 146, 153, 183, 160, 161, 163, 154};
const int kTerrainClasses[] = {156, 193};
const int kPhysics2DClasses[] = {19, 50, 53, 58, 60, 69, 61, 68, 230, 229, 231, 232, 233, 234, 235, 62};
const int kAudioClasses[] = {11, 81, 82, 83, 180, 164, 165, 166, 167, 168, 169, 170, 181, 158};
const int kUIClasses[] = {222, 225, 224, 223};

// N is deduced from the array, so the count follows when an ID is added: kTerrainClasses gives 2.
// Only the pointer is kept, so the array must have static storage.
template <size_t N> constexpr EngineModuleClassList MakeList(const char* name, const int (&ids)[N])
{
    return EngineModuleClassList{name, ids, int(N)};
}

// Indexed by EngineModuleIndex, so the rows must stay in the enum's order: kPhysicsModule is 2 and
// has to find its row third.
const EngineModuleClassList kModuleClassLists[kEngineModuleCount] = {
    MakeList("Navigation", kNavigationClasses),
    MakeList("Animation", kAnimationClasses),
    MakeList("Physics", kPhysicsClasses),
    MakeList("Terrain", kTerrainClasses),
    MakeList("Physics2D", kPhysics2DClasses),
    MakeList("Audio", kAudioClasses),
    MakeList("UI", kUIClasses),
};

// One instantiation per module fixes the module number at compile time and yields a function
// without parameters, which is how the list calls it.
template <int Module> void RegisterModuleClasses()
{
    if constexpr (Module == kAudioModule)
    {
        if (s_AudioModuleFactory != nullptr)
            SetIAudio(s_AudioModuleFactory());
    }
    const EngineModuleClassList& list = kModuleClassLists[Module];
    for (int i = 0; i < list.count; ++i)
    {
        const ClassCallbacks& callbacks = s_ModuleClassCallbacks[list.classIDs[i]];
        if (callbacks.IsEmpty())
            continue;
        RegisterClassCallbacks(list.classIDs[i], callbacks.registerClass, callbacks.initialize,
                               callbacks.postInitialize, callbacks.cleanup);
    }
}

// The modules' internal calls are all in the main registration list.
void RegisterNoInternalCalls() {}

// A count of 0 stands for a list not yet filled. A single record appended earlier is enough to
// suppress the seven engine modules here, so extra records belong after RegisterEngineModules.
void EnsureModuleList()
{
    if (s_ModuleCount == 0)
        RegisterEngineModules();
}

void LogAddFailure(const EngineString& error, int line, int instanceID)
{
    LogEngineMessage(error, 0, "", line, kLogMessage, instanceID);
}

// Null also comes back when the hooks are not installed, even though the component was added, so
// it does not prove that the add failed.
ScriptingObject* WrapperFor(Object* object)
{
    const ComponentScriptingHooks* hooks = GetComponentScriptingHooks();
    if (hooks == nullptr || hooks->wrapperForObject == nullptr)
        return nullptr;
    return hooks->wrapperForObject(object);
}
} // namespace

void RegisterModuleCallbacks(const EngineModule& module)
{
    // Tested before the write because the array has exactly ten slots: after the seven engine
    // modules three more records fit, and the next is refused with the list unchanged.
    if (s_ModuleCount >= kMaxEngineModuleCount)
    {
        LogEngineMessage("Too many engine modules; the module is not registered", 0, "", __LINE__, kLogError,
                         0);
        return;
    }
    s_Modules[s_ModuleCount++] = module;
}

int GetEngineModuleCount()
{
    return s_ModuleCount;
}

// The index is not checked and must be below GetEngineModuleCount(). The reference points into the
// static array, so a reset followed by new registrations changes what it shows.
const EngineModule& GetEngineModule(int index)
{
    return s_Modules[index];
}

void RegisterEngineModules()
{
    RegisterModuleCallbacks(
        EngineModule{&RegisterModuleClasses<kNavigationModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kAnimationModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kPhysicsModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kTerrainModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kPhysics2DModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kAudioModule>, &RegisterNoInternalCalls});
    RegisterModuleCallbacks(EngineModule{&RegisterModuleClasses<kUIModule>, &RegisterNoInternalCalls});
}

void RegisterAllModuleClasses()
{
    EnsureModuleList();
    // A registration may append further modules: the count is read again after each.
    for (int i = 0; i < s_ModuleCount; ++i)
        if (s_Modules[i].registerClasses != nullptr)
            s_Modules[i].registerClasses();
}

void RegisterModuleInternalCalls()
{
    EnsureModuleList();
    for (int i = 0; i < s_ModuleCount; ++i)
        if (s_Modules[i].registerInternalCalls != nullptr)
            s_Modules[i].registerInternalCalls();
}

void SetMainInternalCallRegistration(ClassCallbackFunction registerMainList)
{
    s_RegisterMainInternalCalls = registerMainList;
}

ClassCallbackFunction GetMainInternalCallRegistration()
{
    return s_RegisterMainInternalCalls;
}

void RegisterAllInternalCalls()
{
    if (s_RegisterMainInternalCalls != nullptr)
        s_RegisterMainInternalCalls();
    RegisterModuleInternalCalls();
}

const EngineModuleClassList& GetEngineModuleClassList(int module)
{
    return kModuleClassLists[module];
}

// An ID outside the table is dropped without a message. A second call for the same ID replaces the
// first, and a call made after RegisterAllModuleClasses has no effect until that runs again.
void SetModuleClassCallbacks(int classID, const ClassCallbacks& callbacks)
{
    if (classID < 0 || classID >= kClassIDCount)
        return;
    s_ModuleClassCallbacks[classID] = callbacks;
}

void SetAudioModuleFactory(AudioModuleFactory factory)
{
    s_AudioModuleFactory = factory;
}

AudioModuleFactory GetAudioModuleFactory()
{
    return s_AudioModuleFactory;
}

void ResetEngineModules()
{
    // Old records stay in the array but lie beyond the count, so the loops no longer reach them.
    // After the list is refilled, a listed class is entered only if its callbacks are handed over
    // again.
    s_ModuleCount = 0;
    for (ClassCallbacks& callbacks : s_ModuleClassCallbacks)
        callbacks = ClassCallbacks{};
    s_AudioModuleFactory = nullptr;
    s_RegisterMainInternalCalls = nullptr;
}

// Script entry points
// --------------------------------------------------------------------------------------------

GameObject* CreateNewGameObject(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObject* AddComponentByNameForScripting(GameObject* gameObject, const char* className)
{
    EngineString error;
    Component* component = nullptr;
    if (gameObject != nullptr)
        component = AddComponentByName(*gameObject, className, &error);
    else
        error = "Can't add component because the game object is null.";
    if (component == nullptr)
    {
        LogAddFailure(error, 38, gameObject != nullptr ? gameObject->GetInstanceID() : 0);
        return nullptr;
    }
    return WrapperFor(component);
}

ScriptingObject* AddComponentByTypeForScripting(GameObject* gameObject, ScriptingObject* managedType)
{
    const ComponentScriptingHooks* hooks = GetComponentScriptingHooks();
    if (hooks == nullptr || hooks->classFromSystemType == nullptr)
        return nullptr;
    ScriptingClass* scriptClass = hooks->classFromSystemType(managedType);
    if (scriptClass == nullptr)
        return nullptr;
    // Read before the add, so that the failure path can look the object up by ID instead of
    // relying on the pointer.
    int instanceID = gameObject != nullptr ? gameObject->GetInstanceID() : 0;

    EngineString error;
    Component* component = nullptr;
    if (gameObject == nullptr)
        error = "Can't add component because the game object is null.";
    else if (hooks->classIsSubclassOf != nullptr && hooks->behaviourBaseClass != nullptr &&
             hooks->classIsSubclassOf(scriptClass, hooks->behaviourBaseClass()))
        component = AddComponent(*gameObject, ClassID::ScriptBehaviour, scriptClass, &error);
    else
    {
        // Reached by engine classes, and also by script classes when either subclass hook is
        // missing; the class is then found by name alone.
        const char* name = hooks->getClassName != nullptr ? hooks->getClassName(scriptClass) : nullptr;
        int classID = Object::StringToClassID(name);
        if (classID == -1)
            error = FormatString("Can't add component because class '%s' doesn't exist!",
                                 name != nullptr ? name : "");
        else
            component = AddComponentToGameObject(*gameObject, classID, nullptr, &error);
    }
    if (component == nullptr)
    {
        // Passes 0 when the ID no longer leads to an object; a null game object started with 0 and
        // ends with 0 as well.
        LogAddFailure(error, 82, DereferenceInstanceID(instanceID) != nullptr ? instanceID : 0);
        return nullptr;
    }
    return WrapperFor(component);
}
