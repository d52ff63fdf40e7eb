/*
 * Builds small worlds of scene objects, stored prefabs, assets and scripts, runs
 * UnloadUnusedAssets on them and checks by instance ID which objects survive. Test classes hold
 * plain reference lists, and a miniature managed heap behind the scripting hooks stands in for the
 * script runtime. Hooks, class traversals and manager slots are global, so the fixture sets them
 * up before a test and clears them afterwards. Table tests also destroy the remaining objects
 * after each case. The larger tests compare whole runs with each other, check the log text and
 * phase times, and let callbacks change the world in the middle of a run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/BaseClasses/ObjectTransfer.h"
#include "Runtime/Foundation/BaseClasses/PPtr.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectTestSupport.h"
#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Player/Unload/UnloadUnusedAssets.h"

using gameobjecttest::GameObjectTest;
using gameobjecttest::HasLogEntry;

namespace
{
typedef std::vector<PPtr<Object>> References;

// Shared by the test classes so that their lists go through Transfer under one name. Without a
// class traversal, the unload finds an object's references by running its Transfer, so a list left
// out of it would not be followed.
template <class TransferFunction> void TransferReferences(TransferFunction& transfer, References& references)
{
    transfer.Transfer(references, "m_References");
}

// A scene component that refers to other objects through stored references.
class UnloadComponent : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = 201;
    static constexpr const char* kClassName = "UnloadComponent";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<UnloadComponent>(); }
    UnloadComponent(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    References references;
};

// An asset (material, texture ...) that may refer to others.
class UnloadAsset : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = 202;
    static constexpr const char* kClassName = "UnloadAsset";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<UnloadAsset>(); }
    UnloadAsset(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    References references;
};

// A no-trace class: its references are never followed.
class UnloadMeshDouble : public NamedObject
{
public:
    using Super = NamedObject;
    // The class ID alone makes this a no-trace class. It transfers its references just like the
    // asset class does, so a reference that is not followed is due to the ID and not to missing
    // data.
    static constexpr int kClassID = ClassID::Mesh;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<UnloadMeshDouble>(); }
    UnloadMeshDouble(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    References references;
};

// Class 114: a script asset reference and a stored script field.
class ScriptDouble : public gameobjecttest::BehaviourDouble
{
public:
    using Super = gameobjecttest::BehaviourDouble;
    // Uses the engine's script class ID, so the unload treats it as a script: it asks the
    // scripting hooks for its instance and coroutines and calls the unload callback when it is
    // unused.
    static constexpr int kClassID = ClassID::ScriptBehaviour;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<ScriptDouble>(); }
    ScriptDouble(MemoryLabel label, ObjectCreateMode mode) : gameobjecttest::BehaviourDouble(label, mode) {}
    DECLARE_OBJECT_SERIALIZE()
    PPtr<Object> script;
    // Followed in a run without managed references. With them, what the managed instance holds
    // counts instead, and an object found here alone is unloaded.
    References references;
};

template <class TransferFunction> void UnloadComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferReferences(transfer, references);
}
template <class TransferFunction> void UnloadAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferReferences(transfer, references);
}
template <class TransferFunction> void UnloadMeshDouble::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferReferences(transfer, references);
}
template <class TransferFunction> void ScriptDouble::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Kept apart from the list because the script asset counts in both modes: a run with managed
    // references gets its ID through a hook, a run without them finds it here.
    transfer.Transfer(script, "m_Script");
    TransferReferences(transfer, references);
}
IMPLEMENT_OBJECT_SERIALIZE(UnloadComponent)
IMPLEMENT_OBJECT_SERIALIZE(UnloadAsset)
IMPLEMENT_OBJECT_SERIALIZE(UnloadMeshDouble)
IMPLEMENT_OBJECT_SERIALIZE(ScriptDouble)

// A managed world in miniature: objects with references, static roots, script instances and coroutine
// enumerators, walked like the script runtime's liveness walk.
struct ManagedDouble
{
    int instanceID = 0; // engine objects' wrappers carry one; plain managed objects 0
    bool isEngineObject = false;
    // Plain pointers into ManagedWorld::objects, which owns the targets. Cycles are allowed, since
    // the walk remembers what it has visited.
    std::vector<ManagedDouble*> references;
};

struct ManagedWorld
{
    // Owns each managed object. The objects are allocated one by one, so the raw pointers in the
    // other members stay valid while this vector grows. Assigning a new ManagedWorld frees them
    // all.
    std::vector<std::unique_ptr<ManagedDouble>> objects;
    std::vector<ManagedDouble*> statics;
    std::map<int, ManagedDouble*> instances;               // behaviour ID -> managed instance
    std::map<int, std::vector<ManagedDouble*>> coroutines; // behaviour ID -> running enumerators
    // Trace of the liveness walk hooks in call order, with the capacity added to the begin entry.
    std::vector<std::string> calls;
    std::vector<int> unloadCallbacks;
    // Action a test runs inside the unload callback. It may be empty, and it may capture locals of
    // the test body, so it must not be called once that body has ended.
    std::function<void(Object&)> onUnload;

    // The link to the engine object is its ID and not a pointer, so a wrapper can outlive the
    // object it names.
    ManagedDouble* Wrapper(int instanceID)
    {
        ManagedDouble* object = Plain();
        object->instanceID = instanceID;
        object->isEngineObject = true;
        return object;
    }
    ManagedDouble* Plain(std::vector<ManagedDouble*> references = {})
    {
        objects.push_back(std::make_unique<ManagedDouble>());
        objects.back()->references = std::move(references);
        return objects.back().get();
    }
};

// One shared instance, because the hooks below capture nothing and have no other way to reach the
// state of the running test.
ManagedWorld& World()
{
    static ManagedWorld s_World;
    return s_World;
}

// The engine side sees a managed object as an opaque handle. The pointer has to go back through
// AsManaged before it is used, and AsManaged is valid just for handles made here.
ScriptingObject* AsScripting(ManagedDouble* object)
{
    return reinterpret_cast<ScriptingObject*>(object);
}
ManagedDouble* AsManaged(ScriptingObject* object)
{
    return reinterpret_cast<ManagedDouble*>(object);
}

// State of one liveness walk, created by the begin hook and deleted by the end hook. Visit
// collects the engine objects it meets and Flush hands them to the unload in batches.
struct WalkDouble
{
    // Largest batch handed over at once. With 6, the sixth engine object triggers a report and the
    // seventh starts a new batch.
    int capacity;
    UnloadScriptingHooks::ReportFunction report;
    void* userData;
    std::set<ManagedDouble*> visited;
    std::vector<ScriptingObject*> batch;

    // An empty batch is not reported. The array belongs to the walk and is reused, so the receiver
    // can read it during the call but not afterwards.
    void Flush()
    {
        if (!batch.empty())
            report(batch.data(), int(batch.size()), userData);
        batch.clear();
    }
    void Visit(ManagedDouble* object)
    {
        // The insert fails for an object seen before, which ends cycles and keeps an object
        // reached along two paths from being reported twice.
        if (object == nullptr || !visited.insert(object).second)
            return;
        // Plain managed objects are passed through without a report. The references of both kinds
        // are followed, so an engine object behind a chain of plain ones is still found.
        if (object->isEngineObject)
        {
            batch.push_back(AsScripting(object));
            if (int(batch.size()) >= capacity)
                Flush();
        }
        for (ManagedDouble* reference : object->references)
            Visit(reference);
    }
};

// The entries are matched by position: begin, statics, root, end, then wrapper to instance ID,
// script asset ID, managed instance, coroutine enumerators and the unload callback. A swap of two
// entries with the same signature would compile and misdirect the calls.
const UnloadScriptingHooks kManagedWorldHooks = {
    [](int capacity, UnloadScriptingHooks::ReportFunction report, void* userData) -> void*
    {
        World().calls.push_back("begin " + std::to_string(capacity));
        // A capacity of 0 or less becomes 1, so each engine object is then reported by itself. The
        // end hook frees this walk.
        return new WalkDouble{capacity > 0 ? capacity : 1, report, userData, {}, {}};
    },
    [](void* walk)
    {
        World().calls.push_back("statics");
        for (ManagedDouble* root : World().statics)
            static_cast<WalkDouble*>(walk)->Visit(root);
    },
    [](void* walk, ScriptingObject* root)
    {
        World().calls.push_back("root");
        static_cast<WalkDouble*>(walk)->Visit(AsManaged(root));
    },
    [](void* walk)
    {
        World().calls.push_back("end");
        // Objects found since the last full batch are still waiting here. They must be reported
        // before the walk goes, or the unload would take them for unreachable.
        static_cast<WalkDouble*>(walk)->Flush();
        delete static_cast<WalkDouble*>(walk);
    },
    [](ScriptingObject* wrapper) { return wrapper != nullptr ? AsManaged(wrapper)->instanceID : 0; },
    [](Object& behaviour) { return static_cast<ScriptDouble&>(behaviour).script.GetInstanceID(); },
    [](Object& behaviour) -> ScriptingObject*
    {
        // Looked up with find so that a script without an instance gives null and adds no entry to
        // the map.
        auto found = World().instances.find(behaviour.GetInstanceID());
        return found != World().instances.end() ? AsScripting(found->second) : nullptr;
    },
    [](Object& behaviour, void (*visit)(ScriptingObject*, void*), void* userData)
    {
        for (ManagedDouble* enumerator : World().coroutines[behaviour.GetInstanceID()])
            visit(AsScripting(enumerator), userData);
    },
    [](Object& behaviour)
    {
        // Taken first because onUnload may destroy the behaviour. After that call the reference
        // may point to freed memory, so the ID is what the final lookup uses.
        const int id = behaviour.GetInstanceID();
        World().unloadCallbacks.push_back(id);
        if (World().onUnload)
            World().onUnload(behaviour);
        // Tells the unload whether the behaviour still exists; false means that the callback has
        // already destroyed it.
        return Object::LookupInstanceID(id) != nullptr;
    },
};

class UnloadUnusedAssetsTest : public GameObjectTest
{
protected:
    void RegisterMoreClasses() override
    {
        // ScriptDouble takes over the script class ID, so whatever is registered under it has to
        // go first.
        UnregisterClassCallbacks(ClassID::ScriptBehaviour);
        RegisterClassCallbacksOf<ScriptDouble>();
        RegisterClassCallbacksOf<UnloadComponent>();
        RegisterClassCallbacksOf<UnloadAsset>();
        RegisterClassCallbacksOf<UnloadMeshDouble>();
        RegisterClassCallbacksOf<ResourceManager>();
        AssetBundle::AddClassCallbacks();
    }

    void SetUp() override
    {
        GameObjectTest::SetUp();
        InitializeManagerContext();
        // Each test starts with an empty managed world, in place before the hooks that read it are
        // installed.
        World() = ManagedWorld();
        SetUnloadScriptingHooks(&kManagedWorldHooks);
    }

    void TearDown() override
    {
        // The hooks go first, so that destroying objects below cannot reach an onUnload whose
        // captured locals are already gone.
        SetUnloadScriptingHooks(nullptr);
        // Some tests leave a traversal on the asset class. It is global and would otherwise carry
        // over into the next test.
        RegisterUnloadTraversal(UnloadAsset::kClassID, nullptr);
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        GameObjectTest::TearDown();
        World() = ManagedWorld();
    }

    template <class T> static T& Make(int instanceID = 0)
    {
        // The cast relies on T being the class registered under T::kClassID. An instance ID of 0
        // leaves the choice of ID to the object system, and the tests read it back from the
        // object.
        return *static_cast<T*>(
            Object::CreateByClassID(T::kClassID, instanceID, kMemBaseObject, kCreateObjectDefault));
    }

    static References Refs(std::initializer_list<Object*> objects)
    {
        References references;
        for (Object* object : objects)
            references.push_back(PPtr<Object>(object));
        return references;
    }

    static UnloadAsset& Asset(std::initializer_list<Object*> references = {}, int instanceID = 0)
    {
        UnloadAsset& asset = Make<UnloadAsset>(instanceID);
        asset.references = Refs(references);
        // A positive ID stands for a stored asset, so the object is marked persistent. With 0 it
        // is a run-time asset that belongs to no file.
        if (instanceID > 0)
            asset.SetIsPersistent(true);
        return asset;
    }

    static GameObject& SceneObject(const char* name = "Car") { return MakeObject(name); }

    template <class T>
    static T& Attach(GameObject& gameObject, std::initializer_list<Object*> references = {})
    {
        // Works for any component class with a references member. The list is filled before the
        // component is attached, and an empty list is fine.
        T& component = Make<T>();
        component.references = Refs(references);
        gameObject.AttachComponent(component);
        return component;
    }

    // A stored game object with a transform, a referencing component and a stored child.
    struct Prefab
    {
        GameObject* root;
        GameObject* child;
        // Each game object is followed by its components, root first and child second, so a test
        // can expect the prefab to survive or go as a whole.
        std::vector<int> ids;
    };
    static Prefab MakePrefab(std::initializer_list<Object*> references = {})
    {
        Prefab prefab;
        prefab.root = &MakeObject("Prefab", {}, false);
        prefab.child = &MakeObject("Wheel", {}, false);
        LinkChild(*prefab.root, *prefab.child);
        Attach<UnloadComponent>(*prefab.root, references);
        for (GameObject* gameObject : {prefab.root, prefab.child})
        {
            // The hierarchy is built first and then marked persistent piece by piece. A component
            // left out would count as a scene component, which is a root, and could keep the
            // prefab alive by itself.
            gameObject->SetIsPersistent(true);
            prefab.ids.push_back(gameObject->GetInstanceID());
            for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            {
                gameObject->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
                prefab.ids.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
            }
        }
        return prefab;
    }

    // Asks by ID because the object may be gone by now; a pointer to it could not be tested.
    static bool Alive(int instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }

    // Unloads, tells which of ids are still loaded, then destroys everything for the next run.
    static std::vector<bool> UnloadAndTellSurvivors(const std::vector<int>& ids, bool managedReferences)
    {
        UnloadQuietly(managedReferences);
        std::vector<bool> alive;
        // The answers come in the order of ids, so two runs can be compared position by position
        // even if their objects got different IDs.
        for (int id : ids)
            alive.push_back(Alive(id));
        std::vector<Object*> remaining;
        // The objects are collected in a list first, since destroying them changes the set that is
        // being searched.
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        return alive;
    }

    // Without a log from the caller, a capture of its own takes the messages for the length of the
    // call. With one, the run writes into the capture the caller has already started.
    static void UnloadQuietly(bool managedReferences, ScopedLogCapture* log = nullptr)
    {
        if (log != nullptr)
        {
            UnloadUnusedAssets(managedReferences);
            return;
        }
        ScopedLogCapture quiet;
        UnloadUnusedAssets(managedReferences);
    }
};

// What each case expects of the objects it made.
struct Expectation
{
    // IDs are kept instead of pointers because the objects in the unloaded list no longer exist
    // when they are checked.
    std::vector<int> kept;
    std::vector<int> unloaded;
    void Keep(const Object& object) { kept.push_back(object.GetInstanceID()); }
    void Lose(const Object& object) { unloaded.push_back(object.GetInstanceID()); }
};

TEST_F(UnloadUnusedAssetsTest, EdgeCases)
{
    struct Case
    {
        const char* name;
        bool managedReferences;
        // Makes the objects of the case and notes what should become of them. It runs before the
        // unload, while each object can still be asked for its ID.
        std::function<void(Expectation&)> build;
    };
    const Case cases[] = {
        {"a run-time mesh referenced by nothing is unloaded", true,
         [](Expectation& e) { e.Lose(Make<UnloadMeshDouble>()); }},
        {"the same mesh with hide flag 4 survives", true,
         [](Expectation& e)
         {
             UnloadMeshDouble& mesh = Make<UnloadMeshDouble>();
             mesh.SetHideFlags(4);
             e.Keep(mesh);
         }},
        {"a texture used by a material of a disabled renderer survives", true,
         [](Expectation& e)
         {
             UnloadAsset& texture = Asset();
             UnloadAsset& material = Asset({&texture});
             GameObject& car = SceneObject();
             UnloadComponent& renderer = Attach<UnloadComponent>(car, {&material});
             // The path is renderer, material, texture. The renderer is a root because it belongs
             // to the scene, and switching its game object off must not change that.
             car.SetActive(false);
             e.Keep(texture);
             e.Keep(material);
             e.Keep(renderer);
         }},
        {"a texture reached only from a managed static field survives with managed references", true,
         [](Expectation& e)
         {
             UnloadAsset& texture = Asset();
             // The wrapper sits behind a plain object, so the texture survives when the walk
             // passes through objects that it does not report itself.
             World().statics.push_back(World().Plain({World().Wrapper(texture.GetInstanceID())}));
             e.Keep(texture);
         }},
        {"the same texture is unloaded without managed references", false,
         [](Expectation& e)
         {
             UnloadAsset& texture = Asset();
             // The static refers to the texture as before, but this run does not start the
             // liveness walk and so learns nothing of it.
             World().statics.push_back(World().Wrapper(texture.GetInstanceID()));
             e.Lose(texture);
         }},
        {"an asset listed only by the resource manager is unloaded", true,
         [](Expectation& e)
         {
             UnloadAsset& asset = Asset();
             ResourceManager& resources = Make<ResourceManager>();
             // The manager survives while its resource list does not count as a use: an asset that
             // could be found again by path is still unloaded.
             resources.AddResource("cars/red", PPtr<Object>(&asset));
             SetManagerPtrInContext(ManagerContext::kResourceManager, &resources);
             e.Lose(asset);
             e.Keep(resources);
         }},
        {"an asset listed only by an asset bundle's preload table is unloaded", true,
         [](Expectation& e)
         {
             UnloadAsset& asset = Asset({}, 1002);
             AssetBundle& bundle = Make<AssetBundle>();
             bundle.m_PreloadTable.push_back(PPtr<Object>(&asset));
             e.Lose(asset);
             e.Keep(bundle);
         }},
        {"a stored prefab reached from a script field keeps all of its components", false,
         [](Expectation& e)
         {
             UnloadAsset& mesh = Asset({}, 1002);
             Prefab prefab = MakePrefab({&mesh});
             GameObject& car = SceneObject();
             // The script refers to the root alone. The child, the components and the mesh have to
             // be found from there, through the component list, the child link and the component's
             // own references.
             ScriptDouble& script = Attach<ScriptDouble>(car, {prefab.root});
             for (int id : prefab.ids)
                 e.Keep(*Object::LookupInstanceID(id));
             e.Keep(mesh);
             e.Keep(script);
         }},
        {"a stored prefab reached from a script instance keeps all of its components", true,
         [](Expectation& e)
         {
             Prefab prefab = MakePrefab();
             GameObject& car = SceneObject();
             ScriptDouble& script = Attach<ScriptDouble>(car);
             // The script has no stored references here, so the prefab can be reached by one path:
             // instance, wrapper, root.
             World().instances[script.GetInstanceID()] =
                 World().Plain({World().Wrapper(prefab.root->GetInstanceID())});
             for (int id : prefab.ids)
                 e.Keep(*Object::LookupInstanceID(id));
         }},
        {"a stored prefab nothing reaches is unloaded whole", true,
         [](Expectation& e)
         {
             // Root, child and components refer to one another, but links inside the group do not
             // count without a root outside it.
             Prefab prefab = MakePrefab();
             for (int id : prefab.ids)
                 e.Lose(*Object::LookupInstanceID(id));
         }},
        {"a stored asset bundle is a root, other stored assets are not", true,
         [](Expectation& e)
         {
             AssetBundle& bundle = Make<AssetBundle>(1002);
             bundle.SetIsPersistent(true);
             // With the hide flags set to 0, it is the class that keeps the bundle. The asset
             // below, just as stored and unreferenced, goes.
             bundle.SetHideFlags(0);
             e.Keep(bundle);
             e.Lose(Asset({}, 1004));
         }},
        {"a stored component is not a root", true,
         [](Expectation& e)
         {
             UnloadComponent& component = Make<UnloadComponent>(1002);
             component.SetIsPersistent(true);
             e.Lose(component);
         }},
        {"references held by a no-trace class are not followed", true,
         [](Expectation& e)
         {
             UnloadAsset& material = Asset();
             UnloadMeshDouble& mesh = Make<UnloadMeshDouble>();
             mesh.references = Refs({&material});
             // The flag keeps the mesh itself, so the loss of the material can come from nothing
             // but the reference that was not followed.
             mesh.SetHideFlags(4);
             e.Keep(mesh);
             e.Lose(material);
         }},
        {"marking goes on past a long run of no-trace objects reached one after another", false,
         [](Expectation& e)
         {
             // The meshes are taken off the stack first and fill every queue on the way to traversal.
             UnloadAsset& texture = Asset();
             UnloadAsset& material = Asset({&texture});
             // The material is put in first, beneath the 40 meshes. The texture is reached through
             // it alone, so marking that gave up after a batch with nothing to trace would lose
             // the texture.
             std::vector<Object*> references = {&material};
             for (int i = 0; i < 40; ++i)
                 references.push_back(&Make<UnloadMeshDouble>());
             UnloadComponent& renderer = Make<UnloadComponent>();
             for (Object* object : references)
                 renderer.references.push_back(PPtr<Object>(object));
             SceneObject().AttachComponent(renderer);
             for (Object* object : references)
                 e.Keep(*object);
             e.Keep(texture);
         }},
        {"manager objects and what they refer to are kept", true,
         [](Expectation& e)
         {
             Object& manager = *Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject,
                                                        kCreateObjectDefault);
             SetManagerPtrInContext(ManagerContext::kDelayedCallManager, &manager);
             e.Keep(manager);
         }},
        {"a script object nothing reaches is unloaded, one a component refers to is kept", true,
         [](Expectation& e)
         {
             // Neither script object is attached to a game object. Such an object is no root by
             // itself and lives as long as something reaches it, as the holder in the scene does
             // with settings.
             ScriptDouble& lonely = Make<ScriptDouble>();
             ScriptDouble& settings = Make<ScriptDouble>();
             UnloadComponent& holder = Attach<UnloadComponent>(SceneObject(), {&settings});
             e.Lose(lonely);
             e.Keep(settings);
             e.Keep(holder);
         }},
        {"with managed references a script's stored fields give way to its instance", true,
         [](Expectation& e)
         {
             UnloadAsset& scriptAsset = Asset({}, 1002);
             UnloadAsset& onlyStored = Asset();
             UnloadAsset& fromInstance = Asset();
             UnloadAsset& fromCoroutine = Asset();
             // The script is linked to four assets in different ways: the script asset by its
             // field, one by its stored list, one by its instance and one by a coroutine. The
             // stored list is the one that does not count.
             ScriptDouble& script = Attach<ScriptDouble>(SceneObject(), {&onlyStored});
             script.script = PPtr<Object>(&scriptAsset);
             World().instances[script.GetInstanceID()] =
                 World().Plain({World().Wrapper(fromInstance.GetInstanceID())});
             World().coroutines[script.GetInstanceID()] = {
                 World().Plain({World().Wrapper(fromCoroutine.GetInstanceID())})};
             e.Keep(scriptAsset);
             e.Keep(fromInstance);
             e.Keep(fromCoroutine);
             e.Lose(onlyStored);
         }},
        {"an asset held by a script object that managed code reaches survives", true,
         [](Expectation& e)
         {
             UnloadAsset& texture = Asset();
             ScriptDouble& settings = Make<ScriptDouble>();
             // Two rounds are needed. The static leads to the settings object, and marking that
             // one brings in its own managed instance, which leads to the texture. The wrapper
             // itself has no references.
             World().statics.push_back(World().Wrapper(settings.GetInstanceID()));
             World().instances[settings.GetInstanceID()] =
                 World().Plain({World().Wrapper(texture.GetInstanceID())});
             e.Keep(settings);
             e.Keep(texture);
         }},
        {"without managed references a script's stored fields are followed", false,
         [](Expectation& e)
         {
             UnloadAsset& scriptAsset = Asset({}, 1002);
             UnloadAsset& stored = Asset();
             ScriptDouble& script = Attach<ScriptDouble>(SceneObject(), {&stored});
             script.script = PPtr<Object>(&scriptAsset);
             e.Keep(scriptAsset);
             e.Keep(stored);
         }},
        {"scene game objects and transforms are never unloaded", true,
         [](Expectation& e)
         {
             // Nothing refers to the object, and it is not marked persistent, which is what
             // separates it from the prefab parts made with the same call.
             GameObject& lonely = MakeObject("Empty", {}, false);
             e.Keep(lonely);
             e.Keep(lonely.GetTransform());
         }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World() = ManagedWorld();
        Expectation expectation;
        c.build(expectation);
        UnloadQuietly(c.managedReferences);
        for (int id : expectation.kept)
            EXPECT_TRUE(Alive(id)) << id;
        for (int id : expectation.unloaded)
            EXPECT_FALSE(Alive(id)) << id;
        // The slots hold plain pointers, so they are emptied before the objects are destroyed; the
        // next case would otherwise find a freed manager in them.
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            SetManagerPtrInContext(slot, nullptr);
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
    }
}

TEST_F(UnloadUnusedAssetsTest, PrintsTheSummaryAndPhaseTimesOfTheMonotonicClock)
{
    // The clock starts at one second instead of 0, so the printed phases come out right when they
    // are differences between readings.
    ManualMonotonicClock clock(1000000000ull);
    // Traversing the root asset takes 2 ms, the unload callback 3 ms.
    static ManualMonotonicClock* s_Clock;
    // The traversal captures nothing and reaches the clock through this static pointer. The
    // onUnload function below can hold the clock directly.
    s_Clock = &clock;
    RegisterUnloadTraversal(UnloadAsset::kClassID,
                            [](Object& object, GarbageCollectorState& state)
                            {
                                for (const PPtr<Object>& reference :
                                     static_cast<UnloadAsset&>(object).references)
                                    MarkObjectByInstanceID(state, reference.GetInstanceID());
                                // Both the material and the asset it refers to are traversed. Just
                                // the flagged one moves the clock, which keeps the marking phase
                                // at 2 ms.
                                if (object.GetHideFlags() == 4)
                                    s_Clock->AdvanceNanoseconds(2000000);
                            });
    World().onUnload = [&clock](Object&) { clock.AdvanceNanoseconds(3000000); };

    UnloadAsset& kept = Asset();
    UnloadAsset& material = Asset({&kept});
    material.SetHideFlags(4);
    Make<ScriptDouble>();
    Asset();
    // Counted rather than written out, so the expected text does not depend on what else is
    // registered. The script object and the last asset are unused, hence the 2 in the message and
    // before - 2 loaded objects.
    const int before = Object::GetRegisteredObjectCount();

    ScopedLogCapture log;
    UnloadUnusedAssets(true);
    EXPECT_EQ(
        log.Texts(),
        (std::vector<std::string>{
            "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: " +
                std::to_string(before - 2) + ".\n",
            "Total: 5.000000 ms (FindLiveObjects: 0.000000 ms CreateObjectMapping: 0.000000 ms MarkObjects: "
            "2.000000 ms  DeleteObjects: 3.000000 ms)\n\n"}));
    // The traversal stays registered until TearDown, so the pointer must not go on naming a clock
    // that ends with this scope.
    s_Clock = nullptr;
}

TEST_F(UnloadUnusedAssetsTest, WithNothingUnusedTheSummaryCountsZeroAndTheTimingLineStillPrints)
{
    // The clock is not advanced during the run, so each phase prints exactly 0.
    ManualMonotonicClock clock;
    GameObject& car = SceneObject();
    UnloadAsset& material = Asset();
    Attach<UnloadComponent>(car, {&material});
    const int before = Object::GetRegisteredObjectCount();

    ScopedLogCapture log;
    UnloadUnusedAssets(true);
    EXPECT_EQ(
        log.Texts(),
        (std::vector<std::string>{
            "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
                std::to_string(before) + ".\n",
            "Total: 0.000000 ms (FindLiveObjects: 0.000000 ms CreateObjectMapping: 0.000000 ms MarkObjects: "
            "0.000000 ms  DeleteObjects: 0.000000 ms)\n\n"}));
}

// Class traversals must mark exactly what the reference pass would: a varied scene (stored prefab
// hierarchies, scene components, run-time and stored assets on both sides of the direct table's limit,
// cycles, no-trace meshes, a scene script) is unloaded once with every class traversal registered and
// once with none, and the same objects survive.
TEST_F(UnloadUnusedAssetsTest, ClassTraversalsMarkWhatTheReferencePassMarks)
{
    static int s_TraversalCalls;
    // The asset and component doubles get traversals written like an engine class would write them.
    const UnloadTraversalFunction traverseAsset = [](Object& object, GarbageCollectorState& state)
    {
        // Shows that the traversal was really used. The counters are static because the function
        // captures nothing.
        ++s_TraversalCalls;
        for (const PPtr<Object>& reference : static_cast<UnloadAsset&>(object).references)
            MarkObjectByInstanceID(state, reference.GetInstanceID());
    };
    const UnloadTraversalFunction traverseComponent = [](Object& object, GarbageCollectorState& state)
    {
        ++s_TraversalCalls;
        UnloadComponent& component = static_cast<UnloadComponent&>(object);
        // The reference pass finds this link through the Transfer of the base class. A registered
        // traversal takes the place of that pass for its class, so it has to mark the game object
        // itself.
        MarkObjectByInstanceID(state, component.GetGameObjectInstanceID());
        for (const PPtr<Object>& reference : component.references)
            MarkObjectByInstanceID(state, reference.GetInstanceID());
    };
    // The engine's own traversals, counted on the way through. (No unused script object takes part: its
    // unload callback would make the run spare whatever is tied to a survivor, hiding a difference.)
    static UnloadTraversalFunction s_GameObjectTraversal, s_TransformTraversal;
    // The engine's functions are saved so that the counting versions can call them and so that
    // they can be put back after each comparison. A null here would crash the first counted call,
    // hence the two asserts.
    s_GameObjectTraversal = GetUnloadTraversal(ClassID::GameObject);
    s_TransformTraversal = GetUnloadTraversal(ClassID::Transform);
    ASSERT_NE(s_GameObjectTraversal, nullptr);
    ASSERT_NE(s_TransformTraversal, nullptr);
    static int s_HierarchyCalls;
    const UnloadTraversalFunction countGameObject = [](Object& object, GarbageCollectorState& state)
    {
        ++s_HierarchyCalls;
        s_GameObjectTraversal(object, state);
    };
    const UnloadTraversalFunction countTransform = [](Object& object, GarbageCollectorState& state)
    {
        ++s_HierarchyCalls;
        s_TransformTraversal(object, state);
    };

    // Builds the scene, unloads it and returns who survived, in the order of made. It has to build
    // the same scene on each call, or the comparison below would mean nothing.
    auto run = [this](bool managedReferences)
    {
        // A fixed seed gives each run the same graph. The standard fixes the numbers mt19937
        // produces, and taking a remainder keeps them the same on each platform, which the
        // library's distributions do not promise.
        std::mt19937 random(7u);
        std::vector<Object*> made;
        std::vector<Object*> targets;
        auto pick = [&]() { return targets[random() % targets.size()]; };
        int storedID = 1002;
        for (int i = 0; i < 60; ++i)
        {
            // Every third asset is stored; past the twentieth, stored IDs lie beyond the direct table.
            const bool stored = i % 3 == 0;
            // The seven stored assets before this one have IDs 1002 to 1014; the thirteen from
            // here on have 70002 to 70026. References between the two groups cross the limit of
            // the direct table.
            if (stored && i == 21)
                storedID = 70002;
            UnloadAsset& asset = Asset({}, stored ? storedID : 0);
            storedID += stored ? 2 : 0;
            // Picks the assets 5, 16, 27, 38 and 49, of which 27 is a stored one.
            if (i % 11 == 5)
                asset.SetHideFlags(4);
            made.push_back(&asset);
            targets.push_back(&asset);
        }
        for (int i = 0; i < 6; ++i)
        {
            UnloadMeshDouble& mesh = Make<UnloadMeshDouble>();
            made.push_back(&mesh);
            targets.push_back(&mesh);
        }
        // The first prefab is reached only through its child's transform, the second only through its
        // child game object: the rest of each hierarchy is found through the parent links.
        std::vector<Object*> prefabEntries;
        for (int i = 0; i < 5; ++i)
        {
            Prefab prefab = MakePrefab();
            for (int id : prefab.ids)
                made.push_back(Object::LookupInstanceID(id));
            // The first two prefabs are kept out of targets, so that a random reference cannot
            // reach them by another way than the one tested here.
            if (i == 0)
                prefabEntries.push_back(&prefab.child->GetTransform());
            else if (i == 1)
                prefabEntries.push_back(prefab.child);
            else
            {
                targets.push_back(prefab.root);
                targets.push_back(&prefab.child->GetTransform());
            }
        }
        // Assets and meshes refer to anything, prefab components too (a stored hierarchy reaches on).
        for (Object* object : made)
        {
            References* references = nullptr;
            if (UnloadAsset* asset = ObjectDynamicCast<UnloadAsset>(object))
                references = &asset->references;
            else if (UnloadMeshDouble* mesh = ObjectDynamicCast<UnloadMeshDouble>(object))
                references = &mesh->references;
            else if (UnloadComponent* component = ObjectDynamicCast<UnloadComponent>(object))
                references = &component->references;
            if (references == nullptr)
                continue;
            // Each holder gets 0 to 2 references. They are added when targets is complete, so
            // early objects may refer to later ones and cycles can form.
            for (uint32_t n = random() % 3; n > 0; --n)
                references->push_back(PPtr<Object>(pick()));
        }
        for (int i = 0; i < 6; ++i)
        {
            GameObject& car = SceneObject();
            // The two draws happen in the written order, since a braced list is evaluated from
            // left to right. As function arguments their order would be open and the graph could
            // differ between compilers.
            made.push_back(&Attach<UnloadComponent>(car, {pick(), pick()}));
        }
        made.push_back(&Attach<UnloadComponent>(SceneObject(), {prefabEntries[0], prefabEntries[1]}));
        ScriptDouble& script = Attach<ScriptDouble>(SceneObject(), {pick()});
        made.push_back(&script);

        // The IDs are read while the objects are still alive; after the unload many of the
        // pointers in made are no longer valid.
        std::vector<int> ids;
        for (Object* object : made)
            ids.push_back(object->GetInstanceID());
        return UnloadAndTellSurvivors(ids, managedReferences);
    };

    for (bool managedReferences : {false, true})
    {
        SCOPED_TRACE(managedReferences ? "with managed references" : "without managed references");
        RegisterUnloadTraversal(UnloadAsset::kClassID, traverseAsset);
        RegisterUnloadTraversal(UnloadComponent::kClassID, traverseComponent);
        RegisterUnloadTraversal(ClassID::GameObject, countGameObject);
        RegisterUnloadTraversal(ClassID::Transform, countTransform);
        s_TraversalCalls = 0;
        s_HierarchyCalls = 0;
        const std::vector<bool> withTraversals = run(managedReferences);
        // Makes sure that the traversals did the marking. Had they not been called, the reference
        // pass would be compared with itself and the test would pass for nothing.
        EXPECT_GT(s_TraversalCalls, 20);
        EXPECT_GT(s_HierarchyCalls, 4);

        // With no traversal registered, the four classes fall back to the reference pass.
        for (int classID : {int(UnloadAsset::kClassID), int(UnloadComponent::kClassID),
                            int(ClassID::GameObject), int(ClassID::Transform)})
            RegisterUnloadTraversal(classID, nullptr);
        s_TraversalCalls = 0;
        s_HierarchyCalls = 0;
        const std::vector<bool> withReferencePass = run(managedReferences);
        EXPECT_EQ(s_TraversalCalls + s_HierarchyCalls, 0);
        // The engine's own traversals are put back here, as TearDown does not restore them and
        // later tests need them.
        RegisterUnloadTraversal(ClassID::GameObject, s_GameObjectTraversal);
        RegisterUnloadTraversal(ClassID::Transform, s_TransformTraversal);

        EXPECT_EQ(withTraversals, withReferencePass);
        // The scene both keeps and unloads a good share of it.
        const size_t kept = size_t(std::count(withTraversals.begin(), withTraversals.end(), true));
        // More than a quarter and less than three quarters must survive. Otherwise two runs that
        // keep everything, or nothing, would also count as equal.
        EXPECT_GT(kept, withTraversals.size() / 4);
        EXPECT_LT(kept, withTraversals.size() * 3 / 4);
    }
    RegisterUnloadTraversal(UnloadComponent::kClassID, nullptr);
}

// The same graph of stored assets, once with IDs below the direct table's limit and once above it (and
// once with both), keeps and unloads the same objects.
TEST_F(UnloadUnusedAssetsTest, InstanceIDsBelowAndAbove64000GiveOneResult)
{
    auto run = [this](int firstID, int step)
    {
        std::vector<UnloadAsset*> assets;
        int id = firstID;
        // The IDs rise with the index, so a start value and a step decide which assets lie on
        // which side of the limit.
        for (int i = 0; i < 12; ++i, id += step)
            assets.push_back(&Asset({}, id));
        // The scene uses 0 and 7; 0 -> 1 -> 2 -> 0 is a cycle, 3 -> 0 is unused, 7 -> 8.
        assets[0]->references = Refs({assets[1]});
        assets[1]->references = Refs({assets[2]});
        assets[2]->references = Refs({assets[0]});
        assets[3]->references = Refs({assets[0]});
        assets[7]->references = Refs({assets[8]});
        Attach<UnloadComponent>(SceneObject(), {assets[0], assets[7]});
        std::vector<int> ids;
        for (UnloadAsset* asset : assets)
            ids.push_back(asset->GetInstanceID());
        return UnloadAndTellSurvivors(ids, true);
    };
    // The scene reaches 0 with its cycle 1 and 2, and 7 with 8. Asset 3 refers into the cycle, but
    // that does not make it used itself.
    const std::vector<bool> expected = {true,  true, true, false, false, false,
                                        false, true, true, false, false, false};
    EXPECT_EQ(run(2, 2), expected);
    EXPECT_EQ(run(100002, 2), expected);
    // The IDs run from 63990 to 64012. The cycle lies below 64000, while 7 and 8 have 64004 and
    // 64006, so both sides of the limit are in use within one run.
    EXPECT_EQ(run(63990, 2), expected) << "straddling the limit";
}

TEST_F(UnloadUnusedAssetsTest, NothingLoadsDuringARun)
{
    objecttest::PersistentManagerDouble files;
    // Both stored objects are known to the file double but not loaded, and the double counts the
    // reads made from it.
    files.AddFile("level0", {{UnloadAsset::kClassID, 2002}, {UnloadAsset::kClassID, 2004}});
    SetPersistentManagerInterface(&files);
    // References to stored objects that are not loaded: one from the scene, one from an unused asset.
    UnloadComponent& component = Attach<UnloadComponent>(SceneObject());
    component.references.push_back(PPtr<Object>());
    // The objects do not exist in memory, so the references are made empty and given their IDs
    // instead of being built from a pointer.
    component.references.back().SetInstanceID(2002);
    UnloadAsset& unused = Asset();
    unused.references.push_back(PPtr<Object>());
    unused.references.back().SetInstanceID(2004);
    const int unusedID = unused.GetInstanceID();

    ScopedLogCapture log;
    UnloadUnusedAssets(true);
    // The first ID is met during marking, the second is held by an asset that goes. Neither may
    // bring its object in from the file.
    EXPECT_EQ(files.readCalls, 0);
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_FALSE(HasLogEntry(log,
                             "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                             "deadlocks or crashes."));
}

TEST_F(UnloadUnusedAssetsTest, ATraversalThatLoadsIsReportedAndTheRunGoesOn)
{
    objecttest::PersistentManagerDouble files;
    files.AddFile("level0", {{UnloadAsset::kClassID, 2002}});
    SetPersistentManagerInterface(&files);
    // Replaces the traversal of the asset class with one that loads an object, which the unload
    // must notice and report.
    RegisterUnloadTraversal(UnloadAsset::kClassID,
                            [](Object&, GarbageCollectorState&) { LoadObjectFromInstanceID(2002); });
    UnloadAsset& loader = Asset();
    // Makes the asset a root, so its traversal runs. The other asset is unused and goes as usual,
    // which shows that the run was not abandoned.
    loader.SetHideFlags(4);
    const int unusedID = Asset().GetInstanceID();

    ScopedLogCapture log;
    UnloadUnusedAssets(true);
    EXPECT_TRUE(HasLogEntry(log,
                            "UnloadUnusedAssets incorrect caused some assets to load. This can easily cause "
                            "deadlocks or crashes."));
    EXPECT_FALSE(Alive(unusedID));
    EXPECT_TRUE(Alive(2002)) << "loaded after the table was made: neither root nor candidate";
}

TEST_F(UnloadUnusedAssetsTest, TheLivenessWalkStartsFromStaticsWithRoomForTwiceTheTable)
{
    ScriptDouble& script = Attach<ScriptDouble>(SceneObject());
    // One instance and two coroutine enumerators give the three root calls expected below, after
    // the statics.
    World().instances[script.GetInstanceID()] = World().Plain();
    World().coroutines[script.GetInstanceID()] = {World().Plain(), World().Plain()};
    Asset();
    Asset();

    // The table: the script behaviour and the two assets (the scene's game object and transform are taken
    // out).
    UnloadQuietly(true);
    // The table holds three objects, and twice that is the 6 passed to the begin hook.
    EXPECT_EQ(World().calls, (std::vector<std::string>{"begin 6", "statics", "root", "root", "root", "end"}));

    World().calls.clear();
    UnloadQuietly(false);
    // Without managed references the walk is not even begun.
    EXPECT_TRUE(World().calls.empty());
}

TEST_F(UnloadUnusedAssetsTest, UnloadCallbacksRunForEachUnusedScriptObjectBeforeAnythingIsDeleted)
{
    UnloadAsset& texture = Asset();
    ScriptDouble& first = Make<ScriptDouble>();
    ScriptDouble& second = Make<ScriptDouble>();
    first.references = Refs({&texture});
    // The IDs are copied out before the run, since all three objects are gone when they are
    // compared.
    const int textureID = texture.GetInstanceID();
    const std::set<int> scriptIDs = {first.GetInstanceID(), second.GetInstanceID()};
    std::vector<bool> textureAliveInCallback;
    World().onUnload = [&](Object&) { textureAliveInCallback.push_back(Alive(textureID)); };

    UnloadQuietly(true);
    // Compared as a set because the order of the callbacks does not matter. A set would hide a
    // repeated call; the two entries expected on the next line rule that out.
    EXPECT_EQ(std::set<int>(World().unloadCallbacks.begin(), World().unloadCallbacks.end()), scriptIDs);
    EXPECT_EQ(textureAliveInCallback, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Alive(textureID));
}

// Scripts' unload callbacks may change the world; what is deleted afterwards is looked up again and no
// survivor is left linked to freed memory (the test runs under AddressSanitizer).
TEST_F(UnloadUnusedAssetsTest, CallbacksThatDestroyCreateOrReparentDuringTheRunLeaveNoDanglingLinks)
{
    struct Case
    {
        const char* name;
        // Makes the objects and also sets the action for the callback. That action runs after this
        // function has returned, so it captures IDs and pointers by value instead of locals by
        // reference.
        std::function<void(Expectation&, std::function<void(Object&)>&)> build;
    };
    const Case cases[] = {
        {"a callback destroys unused objects, itself included",
         [](Expectation& e, std::function<void(Object&)>& onUnload)
         {
             UnloadAsset& texture = Asset();
             ScriptDouble& script = Make<ScriptDouble>();
             const int textureID = texture.GetInstanceID();
             onUnload = [textureID](Object& behaviour)
             {
                 // Both objects were already found unused and are due for deletion. The run has to
                 // look them up again, or it would delete freed memory.
                 DestroySingleObject(Object::LookupInstanceID(textureID));
                 DestroySingleObject(&behaviour);
             };
             e.Lose(script);
         }},
        {"a callback creates objects: they stay",
         [](Expectation& e, std::function<void(Object&)>& onUnload)
         {
             Make<ScriptDouble>();
             // The expectation lives in the loop below until the case is over, so it may be held
             // by reference. The new asset did not exist when the candidates were listed, so it
             // stays although nothing uses it.
             onUnload = [&e](Object&) { e.Keep(Asset()); };
         }},
        {"a callback adds a component to an unused prefab: the prefab stays whole",
         [](Expectation& e, std::function<void(Object&)>& onUnload)
         {
             UnloadAsset& mesh = Asset({}, 1002);
             Prefab prefab = MakePrefab({&mesh});
             Make<ScriptDouble>();
             GameObject* root = prefab.root;
             // The new component is no candidate and survives with a link to the root. Deleting
             // the root would leave that link dangling, so the prefab is spared, along with the
             // mesh it refers to.
             onUnload = [root](Object&) { Attach<UnloadComponent>(*root); };
             for (int id : prefab.ids)
                 e.Keep(*Object::LookupInstanceID(id));
             e.Keep(mesh);
         }},
        {"a callback moves a scene object under an unused prefab: the prefab stays",
         [](Expectation& e, std::function<void(Object&)>& onUnload)
         {
             Prefab prefab = MakePrefab();
             GameObject& car = SceneObject();
             Make<ScriptDouble>();
             GameObject* root = prefab.root;
             GameObject* carObject = &car;
             // The scene object survives in any case, and its transform now names a parent inside
             // the prefab.
             onUnload = [root, carObject](Object&) { LinkChild(*root, *carObject); };
             for (int id : prefab.ids)
                 e.Keep(*Object::LookupInstanceID(id));
         }},
        {"a callback moves an unused prefab's child under a scene object: that child stays",
         [](Expectation& e, std::function<void(Object&)>& onUnload)
         {
             Prefab prefab = MakePrefab();
             GameObject& car = SceneObject();
             Make<ScriptDouble>();
             GameObject* child = prefab.child;
             GameObject* carObject = &car;
             onUnload = [child, carObject](Object&)
             {
                 Transform& transform = child->GetTransform();
                 // The child has to leave its old parent first, or the prefab's root would still
                 // list it among its children.
                 transform.GetParent()->RemoveChild(transform);
                 LinkChild(*carObject, *child);
             };
             // The child now hangs from a survivor and must stay. Nothing that survives is linked
             // to the root any more, so the root goes.
             e.Keep(*prefab.child);
             e.Keep(prefab.child->GetTransform());
             e.Lose(*prefab.root);
         }},
    };

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World() = ManagedWorld();
        Expectation expectation;
        std::function<void(Object&)> onUnload;
        c.build(expectation, onUnload);
        // Set after the build and after World() was replaced above, which also cleared the
        // previous action.
        World().onUnload = onUnload;
        UnloadQuietly(true);
        // Each case makes a single unused script object, so the action runs exactly once.
        EXPECT_EQ(World().unloadCallbacks.size(), 1u);
        for (int id : expectation.kept)
            EXPECT_TRUE(Alive(id)) << id;
        for (int id : expectation.unloaded)
            EXPECT_FALSE(Alive(id)) << id;
        // Every survivor's hierarchy links resolve to live objects.
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
        {
            // These are separate checks and not a chain, because a Transform is also a Component
            // and has to pass both of the later ones.
            if (auto* gameObject = ObjectDynamicCast<GameObject>(object))
            {
                for (const GameObject::ComponentPair& pair : gameObject->GetComponentContainerInternal())
                    EXPECT_TRUE(Alive(pair.component.GetInstanceID()));
            }
            if (auto* component = ObjectDynamicCast<Component>(object))
            {
                const int gameObjectID = component->GetGameObjectInstanceID();
                // An ID of 0 means that the component is attached to nothing, as with a script
                // object made by itself; any other ID must name a live object. The same holds for
                // a transform without a parent.
                EXPECT_TRUE(gameObjectID == 0 || Alive(gameObjectID));
            }
            if (auto* transform = ObjectDynamicCast<Transform>(object))
            {
                EXPECT_TRUE(transform->GetParentInstanceID() == 0 || Alive(transform->GetParentInstanceID()));
                for (const LazyPtr<Transform>& child : transform->GetChildrenInternal())
                    EXPECT_TRUE(Alive(child.GetInstanceID()));
            }
        }
        for (Object* object : remaining)
            DestroySingleObject(object);
    }
}
} // namespace
