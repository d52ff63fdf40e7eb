#include <algorithm>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Managed/KavraEngine/Objects/ScriptableObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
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
#include "Runtime/Player/Resources/ResourceManager.h"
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

vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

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
        GameObject::CreateMessageHandlerTable();
        RunClassInitializeCallbacks();
        GameObject::InitializeMessageHandlers();
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.scriptBehaviour = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptBehaviour");
        common.scriptableObject = FindScriptingClass("KavraEngine.dll", "KavraEngine", "ScriptableObject");
    }

    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        EngineTest::TearDown();
    }

    static ke::Object* Wrapped(::Object* object)
    {
        return static_cast<ke::Object*>(ScriptingWrapperForObject(object));
    }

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
    TextAsset* later = Make<TextAsset>("Later notes");
    ResourceManager* resources = Make<ResourceManager>("");
    resources->AddResource("cars/red", PPtr<::Object>(notes));
    resources->AddResource("cars/red", PPtr<::Object>(car));
    resources->AddResource("cars/red", PPtr<::Object>(later));
    resources->AddResource("cars/gone", PPtr<::Object>::FromInstanceID(987654));
    SetManagerPtrInContext(ManagerContext::kResourceManager, resources);

    vantor::Object* textAsset = TypeOf(vantor::ClassOf<TextAssetStandIn>());
    vantor::Object* gameObject = TypeOf(vantor::ClassOf<ke::GameObject>());
    vantor::Object* light = TypeOf(vantor::ClassOf<ke::Light>());
    vantor::Object* transform = TypeOf(vantor::ClassOf<ke::Transform>());
    vantor::Object* rigidbody = TypeOf(vantor::ClassOf<RigidbodyStandIn>());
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
    for (const Case& c : cases)
        EXPECT_EQ(ke::Resources::Load(S(c.path), c.type), c.expected) << c.path;
    // Without a type: any engine object, so the first entry.
    EXPECT_EQ(ke::Resources::Load(S("Cars/Red")), Wrapped(notes));
    DestroyGameObjectHierarchy(*car);
}

TEST_F(ResourcesTest, ANullTypeRaisesBeforeAnyLookUp)
{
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
    EXPECT_EQ(ke::Resources::GetBuiltinResource(TypeOf(vantor::ClassOf<ke::Object>()), S("Nowhere.ttf")),
              nullptr);
}

TEST_F(ResourcesTest, FindObjectsOfTypeAllIncludesInactiveAndHiddenObjects)
{
    ::GameObject* shown = CreateGameObjectWithComponents("Shown", "Transform", nullptr);
    ::GameObject* inactive = CreateGameObjectWithComponents("Inactive", "Transform", nullptr);
    inactive->SetActive(false);
    ::GameObject* hidden = CreateGameObjectWithComponents("Hidden", "Transform", nullptr);
    hidden->SetHideFlags(4);
    vantor::ManagedArray* found =
        ke::Resources::FindObjectsOfTypeAll(TypeOf(vantor::ClassOf<ke::GameObject>()));
    ASSERT_NE(found, nullptr);
    // In ascending instance-ID order.
    std::vector<int> ids;
    for (uint32_t i = 0; i < vantor::ArrayGetLength(found); ++i)
        ids.push_back(
            static_cast<ke::Object*>(vantor::ArrayGetReference(found, int32_t(i)))->GetInstanceID());
    std::vector<int> expected = {shown->GetInstanceID(), inactive->GetInstanceID(), hidden->GetInstanceID()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    for (::GameObject* gameObject : {shown, inactive, hidden})
        DestroyGameObjectHierarchy(*gameObject);
}

TEST_F(ResourcesTest, ScriptableObjectsFromCreateInstanceAreBoundWithoutAWarning)
{
    CreateScriptAssetForClass(vantor::ClassOf<RaceSettings>());
    LogEntryRecorder log;
    auto* byName = static_cast<RaceSettings*>(ke::ScriptableObject::CreateInstance(S("RaceSettings")));
    auto* byType = static_cast<RaceSettings*>(
        ke::ScriptableObject::CreateInstance(TypeOf(vantor::ClassOf<RaceSettings>())));
    for (RaceSettings* settings : {byName, byType})
    {
        ASSERT_NE(settings, nullptr);
        EXPECT_NE(settings->GetInstanceID(), 0);
        EXPECT_EQ(settings->laps, 3);
        auto* behaviour =
            dynamic_cast<ScriptBehaviour*>(::Object::LookupInstanceID(settings->GetInstanceID()));
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->GetInstance(), settings);
        EXPECT_EQ(behaviour->GetGameObjectPtr(), nullptr);
    }
    EXPECT_NE(byName, byType);
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
}

TEST_F(ResourcesTest, AScriptableObjectMadeWithItsConstructorWarnsOnceAndWorks)
{
    LogEntryRecorder log;
    auto* settings = vantor::New<RaceSettings>();
    ScriptingObjectConstructAndLog(settings);
    EXPECT_EQ(LogEntryRecorder::Entries(),
              (std::vector<Entry>{
                  {"Game.RaceSettings must be instantiated using the ScriptableObject.CreateInstance "
                   "method instead of new RaceSettings.",
                   0x200, 0}}));
    ASSERT_NE(settings->GetInstanceID(), 0);
    EXPECT_EQ(settings->laps, 3);
    auto* behaviour = dynamic_cast<ScriptBehaviour*>(::Object::LookupInstanceID(settings->GetInstanceID()));
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->GetInstance(), settings);
    // A second construction of a bound object changes nothing.
    settings->Construct();
    EXPECT_EQ(LogEntryRecorder::Entries().size(), 1u);
}

TEST_F(ResourcesTest, CreateInstanceRefusesNamesOfNoScriptableClass)
{
    CreateScriptAssetForClass(vantor::ClassOf<Recorder>());
    LogEntryRecorder log;
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(S("Nowhere")), nullptr);
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(S("Recorder")), nullptr);
    EXPECT_EQ(ke::ScriptableObject::CreateInstance(static_cast<vantor::Object*>(nullptr)), nullptr);
    ASSERT_EQ(LogEntryRecorder::Entries().size(), 2u);
    EXPECT_EQ(LogEntryRecorder::Entries()[0].message,
              "Instance of Nowhere couldn't be created because there is no script with that name.");
    EXPECT_EQ(LogEntryRecorder::Entries()[1].message,
              "Instance of Recorder couldn't be created. The the script class needs to derive from "
              "ScriptableObject.");
}
} // namespace
} // namespace enginetest
