/*
 * Checks how managed code loads, finds and creates engine objects, against the engine's own tables
 * and object registry. The tests build native objects, enter them in a resource manager or an
 * asset bundle, and compare what the managed calls return with the wrappers of those objects. The
 * resource manager has to be put into the manager context before a load, and the fixture takes it
 * out again. Script classes need a script asset before they can be created by name. Refused calls
 * are told apart by the exception they raise, the log entry they leave, or a plain null.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/AsyncOperation.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/TextAsset.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/AssetBundle/AssetBundleCreateOperation.h"
#include "Runtime/Player/Resources/ResourceManager.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptAsset.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/TextAsset.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using Entry = LogEntryRecorder::Entry;

// The managed calls take a type as a system type object and not as the runtime's class, so the
// tests convert here first.
vantor::Object* TypeOf(vantor::Class* klass)
{
    return vantor::ClassGetSystemType(klass);
}

class ResourcesTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterCameraClasses();
        RegisterClassCallbacksOf<ResourceManager>();
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        // Keep this order: the handler table exists before the class callbacks run, and the
        // handlers are initialised last, once the classes have had their turn.
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        // The two base classes are looked up by name in the loaded image and entered by hand into
        // the script manager's record of common classes.
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.scriptBehaviour = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptBehaviour");
        common.scriptableObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptableObject");
    }

    void TearDown() override
    {
        // The context holds only a pointer to a manager that a test made for itself, so it is
        // cleared before the base fixture shuts down. For tests that set none this changes
        // nothing.
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        EngineTest::TearDown();
    }

    // The tests compare wrappers by address, which relies on an object giving the same wrapper
    // each time it is asked.
    static ke::Object* Wrapped(::Object* object)
    {
        return static_cast<ke::Object*>(ScriptingWrapperForObject(object));
    }

    // Creates a native object by the class ID of T and names it. The static_cast is not checked,
    // so T must be the class registered under that ID.
    template <class T> static T* Make(const char* name)
    {
        T* object =
            static_cast<T*>(::Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->SetName(name);
        return object;
    }
};

TEST_F(ResourcesTest, LoadFindsTheFirstRecordedObjectOfTheTypeInAnyLetterCase)
{
    TextAsset* notes = Make<TextAsset>("Notes");
    notes->SetScript("Lap 3: box", true);
    ::GameObject* car = CreateGameObjectWithComponents("Red Car", "Transform", "Light", nullptr);
    // A second text asset under the same path. No case expects it, so a look-up that did not stop
    // at the first match would show.
    TextAsset* later = Make<TextAsset>("Later notes");
    ResourceManager* resources = Make<ResourceManager>("");
    // Three objects share one path, and the order in which they are added decides which one
    // answers when several fit the type.
    resources->AddResource("cars/red", PPtr<::Object>(notes));
    resources->AddResource("cars/red", PPtr<::Object>(car));
    resources->AddResource("cars/red", PPtr<::Object>(later));
    // The ID belongs to no object: the path is recorded, but its entry leads nowhere, and the load
    // gives null as it does for an unknown path.
    resources->AddResource("cars/gone", PPtr<::Object>::FromInstanceID(987654));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    vantor::Object* textAsset = TypeOf(vantor::ClassOf<kavraengine::TextAsset>());
    vantor::Object* gameObject = TypeOf(vantor::ClassOf<ke::GameObject>());
    vantor::Object* light = TypeOf(vantor::ClassOf<ke::Light>());
    vantor::Object* transform = TypeOf(vantor::ClassOf<ke::Transform>());
    vantor::Object* rigidbody = TypeOf(vantor::ClassOf<ke::Rigidbody>());
    struct Case
    {
        const char* path;
        vantor::Object* type;
        ke::Object* expected;
    };
    const Case cases[] = {
        {"cars/red", textAsset, Wrapped(notes)},
        {"Cars/RED", textAsset, Wrapped(notes)},
        {"cars/red", gameObject, Wrapped(car)},
        // The game object answers with its component of the type.
        {"cars/red", light, Wrapped(car->QueryComponent<Light>())},
        {"CARS/red", transform, Wrapped(car->QueryComponent<::Transform>())},
        // The path exists, nothing there is of the type.
        {"cars/red", rigidbody, nullptr},
        // The entry's object is gone.
        {"cars/gone", textAsset, nullptr},
        {"cars/blue", textAsset, nullptr},
        // Only ASCII letters change case.
        {"cars\\red", textAsset, nullptr},
    };
    // The failing path is printed with the result because several cases differ only in path or
    // letter case.
    for (const Case& c : cases)
        EXPECT_EQ(ke::Resources::Load(S(c.path), c.type), c.expected) << c.path;
    // Without a type: any engine object, so the first entry.
    EXPECT_EQ(ke::Resources::Load(S("Cars/Red")), Wrapped(notes));
    DestroyGameObjectHierarchy(*car);
}

TEST_F(ResourcesTest, ANullTypeRaisesBeforeAnyLookUp)
{
    // No resource manager is set in this test, so the exception has to come from the check of the
    // type and not from a look-up. The message is the text "(null)", unlike the empty one raised
    // for a missing engine object.
    EXPECT_EQ(Catch([] { ke::Resources::Load(S("cars/red"), nullptr); }).message, "(null)");
    EXPECT_EQ(Catch([] { ke::Resources::Load(S("cars/red"), nullptr); }).className, "NullReferenceException");
    const Raised builtin = Catch([] { ke::Resources::GetBuiltinResource(nullptr, S("Arial.ttf")); });
    EXPECT_EQ(builtin.className, "NullReferenceException");
    EXPECT_EQ(builtin.message, "(null)");
}

TEST_F(ResourcesTest, AnEmptyBuiltinPathIsRefusedBeforeTheLookUp)
{
    const Raised raised =
        Catch([] { ke::Resources::GetBuiltinResource(TypeOf(vantor::ClassOf<ke::Object>()), S("")); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_EQ(raised.message, "Invalid path");
    // A path that is merely unknown is no error and gives null; only the empty one raises.
    EXPECT_EQ(ke::Resources::GetBuiltinResource(TypeOf(vantor::ClassOf<ke::Object>()), S("Nowhere.ttf")),
              nullptr);
}

TEST_F(ResourcesTest, FindObjectsOfTypeAllIncludesInactiveAndHiddenObjects)
{
    ::GameObject* shown = CreateGameObjectWithComponents("Shown", "Transform", nullptr);
    ::GameObject* inactive = CreateGameObjectWithComponents("Inactive", "Transform", nullptr);
    inactive->SetActive(false);
    ::GameObject* hidden = CreateGameObjectWithComponents("Hidden", "Transform", nullptr);
    // Hide flags are set on this one alone, so each of the three objects stands for one state:
    // shown, inactive and hidden.
    hidden->SetHideFlags(4);
    vantor::ManagedArray* found =
        ke::Resources::FindObjectsOfTypeAll(TypeOf(vantor::ClassOf<ke::GameObject>()));
    ASSERT_NE(found, nullptr);
    // In ascending instance-ID order.
    std::vector<int> ids;
    for (uint32_t i = 0; i < vantor::ArrayGetLength(found); ++i)
        ids.push_back(
            static_cast<ke::Object*>(vantor::ArrayGetReference(found, int32_t(i)))->GetInstanceID());
    // IDs need not rise in the order of creation, so the expected list is sorted before it is
    // compared.
    std::vector<int> expected = {shown->GetInstanceID(), inactive->GetInstanceID(), hidden->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    // Comparing the whole lists also shows that no other game object is found, so one left alive
    // by the test's own set-up would fail it.
    EXPECT_EQ(ids, expected);
    for (::GameObject* gameObject : {shown, inactive, hidden})
        DestroyGameObjectHierarchy(*gameObject);
}

TEST_F(ResourcesTest, ScriptableObjectsFromCreateInstanceAreBoundWithoutAWarning)
{
    // The script asset is what lets the engine find the class, so it has to exist before either
    // form of CreateInstance is called.
    CreateScriptAssetForClass(vantor::ClassOf<RaceSettings>());
    LogEntryRecorder log;
    auto* byName = static_cast<RaceSettings*>(ke::ScriptableObject::CreateInstance(S("RaceSettings")));
    auto* byType = static_cast<RaceSettings*>(
        ke::ScriptableObject::CreateInstance(TypeOf(vantor::ClassOf<RaceSettings>())));
    // Both ways of asking, by name and by type, have to give equally complete objects.
    for (RaceSettings* settings : {byName, byType})
    {
        ASSERT_NE(settings, nullptr);
        EXPECT_NE(settings->GetInstanceID(), 0);
        // The value 3 is not set by the test, so it shows that the class's own initial value is in
        // place.
        EXPECT_EQ(settings->laps, 3);
        auto* behaviour =
            dynamic_cast<ScriptBehaviour*>(::Object::LookupInstanceID(settings->GetInstanceID()));
        ASSERT_NE(behaviour, nullptr);
        // The binding is followed in both directions: the managed object's ID leads to the native
        // behaviour, and that one leads back to the same managed object.
        EXPECT_EQ(behaviour->GetInstance(), settings);
        // A scriptable object is a script behaviour without a game object.
        EXPECT_EQ(behaviour->GetGameObjectPtr(), nullptr);
    }
    EXPECT_NE(byName, byType);
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
}

TEST_F(ResourcesTest, AScriptableObjectMadeWithItsConstructorWarnsOnceAndWorks)
{
    LogEntryRecorder log;
    auto* settings = vantor::New<RaceSettings>();
    // Runs the constructor on an object that was only allocated, as script code using "new" would,
    // in place of CreateInstance.
    ScriptingObjectConstructAndLog(settings);
    EXPECT_EQ(LogEntryRecorder::Entries(),
              (std::vector<Entry>{
                  {"Game.RaceSettings must be instantiated using the ScriptableObject.CreateInstance "
                   "method instead of new RaceSettings.",
                   0x200, 0}}));
    ASSERT_NE(settings->GetInstanceID(), 0);
    EXPECT_EQ(settings->laps, 3);
    // In spite of the warning the constructor has bound the object to a native behaviour, so it
    // works like one from CreateInstance.
    auto* behaviour = dynamic_cast<ScriptBehaviour*>(::Object::LookupInstanceID(settings->GetInstanceID()));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetInstance(), settings);
    // A second construction of a bound object changes nothing.
    settings->Construct();
    // Still the one entry from the first construction: no second warning is logged.
    EXPECT_EQ(LogEntryRecorder::Entries().size(), 1u);
}

TEST_F(ResourcesTest, CreateInstanceRefusesNamesOfNoScriptableClass)
{
    // Recorder gets a script asset, so its name is found and the refusal has to come from the
    // check of its base class. "Nowhere" already fails at the name.
    CreateScriptAssetForClass(vantor::ClassOf<Recorder>());
    LogEntryRecorder log;
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(S("Nowhere")), nullptr);
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(S("Recorder")), nullptr);
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(static_cast<vantor::Object*>(nullptr)), nullptr);
    // Three refused calls but two entries: a null type gives null without a message.
    ASSERT_EQ(LogEntryRecorder::Entries().size(), 2u);
    EXPECT_EQ(LogEntryRecorder::Entries()[0].message,
              "Instance of Nowhere couldn't be created because there is no script with that name.");
    EXPECT_EQ(LogEntryRecorder::Entries()[1].message,
              "Instance of Recorder couldn't be created. The the script class needs to derive from "
              "ScriptableObject.");
}
} // namespace
} // namespace enginetest

namespace enginetest
{
namespace
{
// Adds what bundles need to the resources fixture: the class's callbacks and the scripting hooks.
// The hooks go in after the base SetUp and come out before the base TearDown.
class AssetBundleTest : public ResourcesTest
{
protected:
    void RegisterMoreClasses() override
    {
        ResourcesTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<::AssetBundle>();
    }
    void SetUp() override
    {
        ResourcesTest::SetUp();
        InstallAssetBundleScriptingHooks();
    }
    void TearDown() override
    {
        SetAssetBundleScriptingHooks(nullptr);
        ResourcesTest::TearDown();
    }

    // Writes straight into the bundle's table and stores the name as given. Load lowers the name
    // it is asked for, so an entry added with capitals here would not be found.
    static void Add(::AssetBundle& bundle, const char* name, ::Object* object)
    {
        AssetInfo info;
        info.asset = PPtr<::Object>(object);
        bundle.m_Container.emplace(name, info);
    }
};

TEST_F(AssetBundleTest, LoadLooksInTheBundlesOwnTableByLowerCaseName)
{
    TextAsset* notes = Make<TextAsset>("Notes");
    ::GameObject* car = CreateGameObjectWithComponents("Red Car", "Transform", nullptr);
    ::AssetBundle* bundle = Make<::AssetBundle>("Garage");
    Add(*bundle, "garage/notes", notes);
    Add(*bundle, "garage/car", car);
    auto* wrapper = static_cast<ke::AssetBundle*>(Wrapped(bundle));
    vantor::Object* textAsset = TypeOf(vantor::ClassOf<kavraengine::TextAsset>());
    EXPECT_EQ(wrapper->Load(S("Garage/NOTES"), textAsset), Wrapped(notes));
    EXPECT_EQ(wrapper->Load(S("garage/car"), TypeOf(vantor::ClassOf<ke::GameObject>())), Wrapped(car));
    // The name exists but its object is of another class, which gives null just as the unknown
    // name on the next line does.
    EXPECT_EQ(wrapper->Load(S("garage/car"), textAsset), nullptr);
    EXPECT_EQ(wrapper->Load(S("garage/tyres"), textAsset), nullptr);
    const Raised nullType = Catch([&] { wrapper->Load(S("garage/notes"), nullptr); });
    EXPECT_EQ(nullType.className, "NullReferenceException");
    EXPECT_EQ(nullType.message, "(null)");
    // A wrapper of another class is no bundle.
    auto* notBundle = static_cast<ke::AssetBundle*>(Wrapped(notes));
    // The static_cast compiles for any wrapper, so the class is only found out when the call looks
    // up the engine object. It raises with an empty message, whereas the null type above gives
    // "(null)".
    const Raised wrongClass = Catch([&] { notBundle->Load(S("garage/notes"), textAsset); });
    EXPECT_EQ(wrongClass.className, "NullReferenceException");
    EXPECT_EQ(wrongClass.message, "");

    // A request's asset is the bundle's; without a bundle it raises.
    auto* request = vantor::New<ke::AssetBundleRequest>();
    // The request's fields are filled in by hand, as no asynchronous load runs in this test.
    request->m_Path = S("garage/notes");
    request->m_Type = static_cast<vantor::SystemType*>(textAsset);
    // Path and type are already set at this point, so the missing bundle is the only thing left
    // that can raise.
    EXPECT_EQ(Catch([&] { request->get_asset(); }).className, "NullReferenceException");
    request->m_AssetBundle = wrapper;
    EXPECT_EQ(request->get_asset(), Wrapped(notes));
    DestroyGameObjectHierarchy(*car);
}

TEST_F(AssetBundleTest, TheCreationRequestAnswersItsBundleAndDropsTheCompatibilityCheck)
{
    ::AssetBundle* bundle = Make<::AssetBundle>("Garage");
    auto* operation = new AssetBundleCreateOperation();
    // The operation is given the bundle's instance ID and not a pointer, and the request below has
    // to lead from it back to the bundle's wrapper.
    operation->SetAssetBundle(bundle->GetInstanceID());
    auto* request = vantor::New<ke::AssetBundleCreateRequest>();
    request->m_Ptr = operation;
    EXPECT_EQ(request->get_assetBundle(), Wrapped(bundle));
    // Read before the call as well, to show that the checks start switched on and that the request
    // is what turns them off.
    EXPECT_TRUE(operation->GetCompatibilityChecks());
    request->DisableCompatibilityChecks();
    EXPECT_FALSE(operation->GetCompatibilityChecks());
    // Without its native operation the request raises.
    request->m_Ptr = nullptr;
    EXPECT_EQ(Catch([&] { request->get_assetBundle(); }).className, "NullReferenceException");
    EXPECT_EQ(Catch([&] { request->DisableCompatibilityChecks(); }).className, "NullReferenceException");
    // The operation came from plain new and is given up through Release. By now the request no
    // longer points to it, so nothing can reach it afterwards.
    operation->Release();
}

TEST_F(ResourcesTest, AResourceRequestLoadsItsPathAndType)
{
    TextAsset* notes = Make<TextAsset>("Notes");
    ResourceManager* resources = Make<ResourceManager>("");
    resources->AddResource("notes/lap", PPtr<::Object>(notes));
    // The request holds a path and a type but no resource manager, so the load depends on the one
    // found in the context.
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
    auto* request = vantor::New<ke::ResourceRequest>();
    // Recorded as "notes/lap" and asked for with capitals: a request ignores letter case just as a
    // direct load does.
    request->m_Path = S("Notes/Lap");
    request->m_Type = static_cast<vantor::SystemType*>(TypeOf(vantor::ClassOf<kavraengine::TextAsset>()));
    // The test starts no load beforehand; reading the asset is what looks up the path and type.
    EXPECT_EQ(request->get_asset(), Wrapped(notes));
}
} // namespace
} // namespace enginetest
