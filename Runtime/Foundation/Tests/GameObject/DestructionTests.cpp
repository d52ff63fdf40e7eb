#include <gtest/gtest.h>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"

using namespace gameobjecttest;

namespace
{
using DestructionTest = GameObjectTest;

NamedObject& MakeMaterial()
{
    return *static_cast<NamedObject*>(
        Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
}

TEST_F(DestructionTest, DeleteByInstanceIDSkipsAbsentAndRepeatedIDsAndRunsNoCallback)
{
    int first = MakeMaterial().GetInstanceID();
    int second = MakeMaterial().GetInstanceID();
    int kept = MakeMaterial().GetInstanceID();
    GameObject& gameObject = MakeObject("Doomed", {ClassID::Pipeline}, false);
    std::vector<int> ids{first, 0, 987654, second, first};
    ids.push_back(gameObject.GetInstanceID());
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        ids.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
    int before = Object::GetRegisteredObjectCount();
    Record().clear();

    DeleteObjectsByInstanceID(ids.data(), ids.size());

    EXPECT_EQ(Object::GetRegisteredObjectCount(), before - 5);
    EXPECT_EQ(Object::LookupInstanceID(first), nullptr);
    EXPECT_EQ(Object::LookupInstanceID(second), nullptr);
    EXPECT_NE(Object::LookupInstanceID(kept), nullptr);
    EXPECT_TRUE(Record().empty());
    DeleteObjectsByInstanceID(nullptr, 0);
}
} // namespace

namespace
{
const std::string kMultipleTimes =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
    "OnDestroy.";
const std::string kWhileActivating = "Cannot destroy GameObject while it is being activated or deactivated.";

std::string TransformText(const char* name)
{
    return std::string("Can't destroy Transform component of '") + name +
           "'. If you want to destroy the game object, please call 'Destroy' on the game object instead. "
           "Destroying the transform component is not allowed.";
}

// Runs the action from inside the game object's deactivation (its being-activated flag set).
void WhileDeactivating(GameObject& gameObject, void (*action)(RecordingBase<Component>&))
{
    auto& recorder = *static_cast<RecordingComponent*>(gameObject.FindComponentExactClass(ClassID::Pipeline));
    recorder.onDeactivate = action;
    gameObject.Deactivate(kNormalDeactivate);
    recorder.onDeactivate = nullptr;
}

GameObject* s_Guarded = nullptr;

TEST_F(DestructionTest, EveryRefusalIsLoggedWithItsContext)
{
    static const ComponentScriptingHooks s_Hooks = []
    {
        ComponentScriptingHooks hooks{};
        hooks.scriptBehaviourWillBeDestroyed = [](const Component&) { return true; };
        return hooks;
    }();
    struct Case
    {
        const char* name;
        // Destroys something of the game object (with its Pipeline and Rigidbody) and returns the ID the
        // entry must name.
        int (*run)(GameObject&);
        std::string message;
        // Objects the case makes; nothing is destroyed.
        int made = 0;
    };
    const Case cases[] = {
        {"script behaviour told already",
         [](GameObject& g)
         {
             SetComponentScriptingHooks(&s_Hooks);
             Component* script = AddComponentToGameObject(g, ClassID::ScriptBehaviour, nullptr, nullptr);
             DestroyObjectImmediateChecked(script, false);
             SetComponentScriptingHooks(nullptr);
             return 0;
         },
         kMultipleTimes, 1},
        {"component while forbidden",
         [](GameObject& g)
         {
             SetDisableImmediateDestruction(true);
             Component* component = g.FindComponentExactClass(ClassID::Pipeline);
             DestroyObjectImmediateChecked(component, false);
             SetDisableImmediateDestruction(false);
             return component->GetInstanceID();
         },
         "Destroying components immediately is not permitted during physics trigger/contact, animation "
         "event callbacks or OnValidate. You must use Destroy instead."},
        {"component of a game object being destroyed",
         [](GameObject& g)
         {
             g.WillDestroyGameObject();
             DestroyObjectImmediateChecked(g.FindComponentExactClass(ClassID::Pipeline), false);
             return 0;
         },
         kMultipleTimes},
        {"component while activating",
         [](GameObject& g)
         {
             s_Guarded = &g;
             WhileDeactivating(g,
                               [](RecordingBase<Component>& c) { DestroyObjectImmediateChecked(&c, false); });
             return g.GetInstanceID();
         },
         "Cannot destroy Component while GameObject is being activated or deactivated."},
        {"required component",
         [](GameObject& g)
         {
             Component* rigidbody = g.FindComponentExactClass(ClassID::Rigidbody);
             DestroyObjectImmediateChecked(rigidbody, false);
             return rigidbody->GetInstanceID();
         },
         "Can't remove Rigidbody because HingeJoint depends on it"},
        {"transform",
         [](GameObject& g)
         {
             DestroyObjectImmediateChecked(g.GetTransformPtr(), false);
             return g.GetTransformPtr()->GetInstanceID();
         },
         TransformText("Guarded")},
        {"transform with force",
         [](GameObject& g)
         {
             DestroyObjectImmediateChecked(g.GetTransformPtr(), true);
             return g.GetTransformPtr()->GetInstanceID();
         },
         TransformText("Guarded")},
        {"game object while forbidden",
         [](GameObject& g)
         {
             SetDisableImmediateDestruction(true);
             DestroyObjectImmediateChecked(&g, false);
             SetDisableImmediateDestruction(false);
             return g.GetInstanceID();
         },
         "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation "
         "event callbacks or OnValidate. You must use Destroy instead."},
        {"game object twice",
         [](GameObject& g)
         {
             g.WillDestroyGameObject();
             DestroyObjectImmediateChecked(&g, false);
             return 0;
         },
         kMultipleTimes},
        {"game object while activating",
         [](GameObject& g)
         {
             s_Guarded = &g;
             WhileDeactivating(g, [](RecordingBase<Component>&)
                               { DestroyObjectImmediateChecked(s_Guarded, false); });
             return g.GetInstanceID();
         },
         kWhileActivating},
        {"child of a game object being activated",
         [](GameObject& g)
         {
             static GameObject* s_Child;
             s_Child = &MakeObject("Child");
             LinkChild(g, *s_Child);
             WhileDeactivating(g, [](RecordingBase<Component>&)
                               { DestroyObjectImmediateChecked(s_Child, false); });
             return s_Child->GetInstanceID();
         },
         kWhileActivating, 2},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject("Guarded", {ClassID::Pipeline, ClassID::HingeJoint});
        int objectCount = Object::GetRegisteredObjectCount();
        LogEntryRecorder recorder;
        int context = c.run(gameObject);
        EXPECT_EQ(LogEntryRecorder::Entries(),
                  (std::vector<LogEntryRecorder::Entry>{{c.message, kLogError, context}}))
            << c.name;
        EXPECT_EQ(Object::GetRegisteredObjectCount(), objectCount + c.made) << c.name;
        EXPECT_NE(gameObject.GetTransformPtr(), nullptr) << c.name;
    }
}
} // namespace

namespace
{
TEST_F(DestructionTest, AComponentDestroyedByItsOwnDeactivateIsDestroyedOnce)
{
    GameObject& gameObject = MakeObject("Host", {ClassID::Pipeline});
    auto& recorder = Find<RecordingComponent>(gameObject);
    int id = recorder.GetInstanceID();
    recorder.onDeactivate = [](RecordingBase<Component>& self)
    {
        self.onDeactivate = nullptr;
        DestroyObjectImmediateChecked(&self, false);
    };
    Record().clear();
    LogEntryRecorder recorder2;
    DestroyObjectImmediateChecked(&recorder, false);
    EXPECT_EQ(Record(), (std::vector<std::string>{"deactivate Host.Pipeline 2", "deactivate Host.Pipeline 2",
                                                  "willdestroy Host.Pipeline"}));
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
    EXPECT_TRUE(LogEntryRecorder::Entries().empty());
}

TEST_F(DestructionTest, TheEngineGuardedDestroyNeverForces)
{
    GameObject& gameObject = MakeObject("Guarded", {ClassID::HingeJoint});
    Component* rigidbody = gameObject.FindComponentExactClass(ClassID::Rigidbody);
    LogEntryRecorder recorder;
    DestroyObjectImmediate(rigidbody, true);
    EXPECT_EQ(LogEntryRecorder::Entries(), (std::vector<LogEntryRecorder::Entry>{
                                               {"Can't remove Rigidbody because HingeJoint depends on it",
                                                kLogError, rigidbody->GetInstanceID()}}));
    // The game object takes its transform with it.
    int before = Object::GetRegisteredObjectCount();
    DestroyObjectImmediate(&gameObject, false);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before - 4);
}

GameObject* s_Root = nullptr;

TEST_F(DestructionTest, PreparationCallbacksThatAddObjectsPrepareThemBeforeDeletion)
{
    GameObject& root = MakeObject("Root", {ClassID::Pipeline});
    GameObject& child = MakeObject("Child", {ClassID::Pipeline});
    GameObject& survivor = MakeObject("Survivor");
    LinkChild(root, child);
    s_Root = &root;
    SetPreDestroyHook([](GameObject& gameObject)
                      { Record().push_back(std::string("predestroy ") + gameObject.GetName()); });
    // Told after the root was prepared, the child gives the root another component and another child.
    Find<RecordingComponent>(child).onWillDestroy = [](RecordingBase<Component>&)
    {
        AddComponentToGameObject(*s_Root, ClassID::MeshFilter, nullptr, nullptr);
        GameObject& late = MakeObject("Late", {ClassID::Pipeline}, false);
        LinkChild(*s_Root, late);
    };
    int before = Object::GetRegisteredObjectCount();
    Record().clear();
    int count = 0;
    ASSERT_TRUE(DestroyGameObjectHierarchy(root, &count));
    SetPreDestroyHook(nullptr);

    // Root with transform, pipeline and mesh filter; child and late with transform and pipeline.
    EXPECT_EQ(count, 10);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before + 4 - 10);
    std::vector<std::string> told;
    for (const std::string& entry : Record())
        if (entry.rfind("predestroy ", 0) == 0 || entry.rfind("willdestroy ", 0) == 0)
            told.push_back(entry);
    EXPECT_EQ(told,
              (std::vector<std::string>{"predestroy Root", "willdestroy Root.Pipeline", "predestroy Child",
                                        "willdestroy Child.Pipeline", "willdestroy Root.MeshFilter",
                                        "predestroy Late", "willdestroy Late.Pipeline"}));
    EXPECT_EQ(survivor.GetTransform().GetChildrenCount(), 0u);
}
} // namespace

namespace
{
// A component whose game-object link is null while a game object's list still holds it (a damaged stored
// link) left a freed address in that list when destroyed.
TEST_F(DestructionTest, AComponentWithANullLinkLeavesTheListThatHoldsIt)
{
    for (bool active : {true, false})
    {
        SCOPED_TRACE(active);
        GameObject& gameObject = MakeObject("Holder", {ClassID::Pipeline}, active);
        auto& recorder = Find<RecordingComponent>(gameObject);
        const int id = recorder.GetInstanceID();
        const int count = gameObject.GetComponentCount();
        recorder.SetGameObjectInternal(nullptr);

        DestroyObjectImmediateChecked(&recorder, false);
        EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
        EXPECT_EQ(gameObject.GetComponentCount(), count - 1);
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            EXPECT_NE(gameObject.GetComponentPtrAtIndex(i)->GetClassID(), ClassID::Pipeline);
        DestroyObjectImmediateChecked(&gameObject, false);
    }

    // With no list holding it, the component is destroyed on its own.
    auto& loose = *static_cast<Component*>(
        Object::CreateByClassID(ClassID::Pipeline, 0, kMemBaseObject, kCreateObjectDefault));
    const int looseID = loose.GetInstanceID();
    DestroyObjectImmediateChecked(&loose, false);
    EXPECT_EQ(Object::LookupInstanceID(looseID), nullptr);
}
} // namespace
