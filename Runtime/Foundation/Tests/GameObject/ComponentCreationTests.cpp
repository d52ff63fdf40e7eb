/*
 * Checks how a component or game object comes into being: the order of calls a new component
 * receives, what is returned when it dies during its own creation, how hide flags and activation
 * are applied, and how a list of names with bad entries is handled. The order is read from the
 * shared record that the recording components of the test support write to. Tests clear that
 * record, or reset their own counters, just before the step they measure.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"
#include "Runtime/Foundation/Tests/Log/LogEntryRecorder.h"

using namespace gameobjecttest;

namespace
{
using ComponentCreationTest = GameObjectTest;

// The component is awakened twice, with its defaults set in between. The first call carries 8 on
// an active object and 0 on an inactive one; the last carries 4 in both cases, so code that
// depends on the defaults belongs in that later call.
TEST_F(ComponentCreationTest, ANewComponentGetsItsDefaultsAndAFinalAfterLoad)
{
    struct Case
    {
        bool active;
        std::vector<std::string> record;
    };
    const Case cases[] = {
        {true,
         {"awake Host.Pipeline 8", "added Host.Pipeline Pipeline", "defaults Host.Pipeline",
          "awake Host.Pipeline 4"}},
        {false,
         {"awake Host.Pipeline 0", "added Host.Pipeline Pipeline", "defaults Host.Pipeline",
          "awake Host.Pipeline 4"}},
    };
    for (const Case& c : cases)
    {
        GameObject& gameObject = MakeObject("Host", {}, c.active);
        // Making the object may leave entries of its own, so the record is cleared before the add.
        Record().clear();
        EngineString error;
        ASSERT_NE(AddComponentToGameObject(gameObject, ClassID::Pipeline, nullptr, &error), nullptr) << error;
        EXPECT_EQ(Record(), c.record) << c.active;
    }
}

TEST_F(ComponentCreationTest, AComponentDestroyedByItsOwnAfterLoadIsNotReturned)
{
    GameObject& gameObject = MakeObject("Host");
    static int s_AfterLoads;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    s_AfterLoads = 0;
    GameObject::RegisterMessageHandler(
        ClassID::Pipeline, EngineMessages::kDidAddComponent,
        [](Object* receiver, int, MessageData&)
        {
            // The hook is installed when the component is announced as added. That comes after its
            // first awake call, so the hook sees the final one, after the defaults, and destroys
            // the component there.
            static_cast<RecordingComponent*>(receiver)->onAwake = [](RecordingBase<Component>& self)
            {
                if (++s_AfterLoads == 1)
                    DestroyObjectImmediateChecked(&self, false);
            };
        },
        ClassID::Component);
    GameObject::InitializeMessageHandlers();
    // The caller gets null instead of a pointer to the freed component.
    EXPECT_EQ(AddComponentToGameObject(gameObject, ClassID::Pipeline, nullptr, nullptr), nullptr);
    EXPECT_EQ(gameObject.FindComponentExactClass(ClassID::Pipeline), nullptr);
}

TEST_F(ComponentCreationTest, CreatedGameObjectsTakeHideFlagsFirstAndActivateOnlyWhenAsked)
{
    struct Case
    {
        const char* name;
        // A function pointer lets the table hold the differing calls, and each object is made
        // inside the loop. The name lists are variadic and end with nullptr.
        GameObject* (*create)();
        bool active;
        int hideFlags;
    };
    const Case cases[] = {
        {"plain", [] { return CreateGameObject("Made", "Transform", "Pipeline", nullptr); }, true, 0},
        {"hidden and active",
         []
         { return CreateGameObjectWithHideFlags("Made", true, kDontSave, "Transform", "Pipeline", nullptr); },
         true, kDontSave},
        {"hidden and inactive",
         []
         {
             return CreateGameObjectWithHideFlags("Made", false, kDontSave | kHideInInspector, "Transform",
                                                  "Pipeline", nullptr);
         },
         false, kDontSave | kHideInInspector},
    };
    for (const Case& c : cases)
    {
        GameObject* gameObject = c.create();
        ASSERT_NE(gameObject, nullptr) << c.name;
        EXPECT_STREQ(gameObject->GetName(), "Made");
        EXPECT_EQ(gameObject->IsSelfActive(), c.active) << c.name;
        EXPECT_EQ(gameObject->GetHideFlags(), c.hideFlags) << c.name;
        ASSERT_EQ(gameObject->GetComponentCount(), 2) << c.name;
        // Index 1 is the Pipeline after the Transform. It must carry the same flags as its game
        // object.
        EXPECT_EQ(gameObject->GetComponentPtrAtIndex(1)->GetHideFlags(), c.hideFlags) << c.name;
    }
}

TEST_F(ComponentCreationTest, AddComponentsByNameLogsEachFailureAndGoesOn)
{
    GameObject& gameObject = MakeObject("Host");
    LogEntryRecorder recorder;
    // The bad names come first, so finding the Pipeline afterwards proves that a failure does not
    // end the list.
    AddComponentsByName(gameObject, "NoSuchThing", "Material", "KavraEngine.Pipeline", nullptr);
    EXPECT_EQ(LogEntryRecorder::Entries(),
              (std::vector<LogEntryRecorder::Entry>{
                  {"Can't add component because class 'NoSuchThing' doesn't exist!", kLogError, 0},
                  {"Can't add component because 'Material' is not derived from Component.", kLogError, 0}}));
    EXPECT_NE(gameObject.FindComponentExactClass(ClassID::Pipeline), nullptr);
}
} // namespace
