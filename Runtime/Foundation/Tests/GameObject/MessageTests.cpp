/*
 * Checks engine messages from definition to delivery. Identifiers enter a registry, a
 * MessageHandlerTable numbers them by name, handlers registered per class are resolved into one
 * bit per class and message, and sending walks a game object's components and calls those whose
 * class has the bit. Some tests build a local table and forwarders to look at resolution alone;
 * others register handlers on GameObject and call InitializeMessageHandlers before sending. The
 * last tests let handlers remove or destroy objects in the middle of the walk.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
// Two handlers that do nothing: the inheritance test compares their addresses to tell which
// registration won.
void NoOpHandler(Object*, int, MessageData&) {}
void OtherHandler(Object*, int, MessageData&) {}
// The can-handle test that goes with a generic handler. It ignores its arguments, so it can be
// called with a null receiver.
bool AcceptAll(Object*, int, MessageData&)
{
    return true;
}

class EngineMessagesTest : public GameObjectTest
{
protected:
    // Fetched anew on each call, so a test sees the table as it stands after
    // InitializeMessageHandlers.
    MessageHandlerTable& Table() { return *GameObject::GetMessageHandlerTable(); }
};

// One message is defined without getting a number: kDestroyedComponentNotification, whose ID is -1
// in the next test.
TEST_F(EngineMessagesTest, SixtyOneMessagesAreDefinedAndSixtyNumbered)
{
    std::vector<MessageIdentifier*> registered = MessageIdentifier::GetRegisteredMessages();
    // A lower bound rather than an exact count, because further identifiers can be registered
    // beside the engine's own, as the conflict test does.
    ASSERT_GE(registered.size(), size_t(EngineMessages::kEngineMessageCount));
    // The registry keeps its own order: OnTriggerEnter is first here although its number is 50.
    EXPECT_STREQ(registered.front()->messageName, "OnTriggerEnter");
    EXPECT_EQ(Table().GetMessageCount(), 60);
}

// IDs come from sorting the names, not from the order of definition. A name that is a prefix of
// another sorts ahead of it, so OnCollisionEnter is 12 and OnCollisionEnter2D is 13. Adding or
// renaming a message can therefore shift the numbers of all that sort after it, and these rows
// have to follow.
TEST_F(EngineMessagesTest, NumberingFollowsByteOrderOfNames)
{
    struct Case
    {
        const MessageIdentifier& message;
        int id;
    };
    const Case cases[] = {
        {EngineMessages::kForceRecreateCollider, 0},
        {EngineMessages::kAnimatorIK, 1},
        {EngineMessages::kAnimatorMove, 2},
        {EngineMessages::kAnimatorMoveBuiltin, 3},
        {EngineMessages::kOnCollisionEnter, 12},
        {EngineMessages::kOnCollisionEnter2D, 13},
        {EngineMessages::kDidAddComponent, 20},
        {EngineMessages::kLayersChanged, 34},
        {EngineMessages::kTransformChanged, 47},
        {EngineMessages::kOnTriggerEnter, 50},
        {EngineMessages::kOnTriggerStay2D, 55},
        {EngineMessages::kOnWillRenderObject, 56},
        {EngineMessages::kRecreateRigidBodyDependencies2D, 57},
        {EngineMessages::kShiftLightmapIndex, 59},
        {EngineMessages::kDestroyedComponentNotification, -1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.message.messageID, c.id) << c.message.messageName;
        // A message with ID -1 has no entry in the table, so looking up a name by that ID must be
        // skipped.
        if (c.id >= 0)
        {
            EXPECT_STREQ(Table().GetMessageName(c.id), c.message.messageName);
            EXPECT_EQ(Table().MessageNameToID(c.message.messageName), c.id);
        }
    }
    EXPECT_EQ(Table().MessageNameToID("OnDestroyedComponent"), -1);
    // 50 is OnTriggerEnter, as listed above.
    EXPECT_EQ(Table().GetMessageParameterClassID(50), ClassID::Collider);
    EXPECT_STREQ(Table().GetMessageIdentifier(45).scriptParameterName, "NetworkPlayer");
}

// Registers one message for three classes with different parameter types: 0 for unstated, the
// matching Collider, and GameObject. The first two get the bit; the third is reported and left
// without it.
TEST_F(EngineMessagesTest, HandlerWithMatchingOrUnstatedParameterGetsTheBit)
{
    MessageForwarders forwarders(kClassIDCount);
    forwarders[ClassID::Pipeline].RegisterMessageCallback(EngineMessages::kOnTriggerEnter.messageID,
                                                          &NoOpHandler, 0);
    forwarders[ClassID::MeshFilter].RegisterMessageCallback(EngineMessages::kOnTriggerEnter.messageID,
                                                            &NoOpHandler, ClassID::Collider);
    forwarders[ClassID::TextMesh].RegisterMessageCallback(EngineMessages::kOnTriggerEnter.messageID,
                                                          &NoOpHandler, ClassID::GameObject);
    ScopedLogCapture capture;
    // The handlers above were filed under the message's number before this table was initialized.
    // That works because numbering the same names again gives the same numbers.
    MessageHandlerTable table;
    table.Initialize();
    table.ResolveCallbacks(forwarders);

    EXPECT_TRUE(table.HasMessageCallback(ClassID::Pipeline, EngineMessages::kOnTriggerEnter));
    EXPECT_TRUE(table.HasMessageCallback(ClassID::MeshFilter, EngineMessages::kOnTriggerEnter));
    EXPECT_FALSE(table.HasMessageCallback(ClassID::TextMesh, EngineMessages::kOnTriggerEnter));
    // The entry names the class (102, TextMesh), then the handler's parameter type (1, GameObject)
    // and the message's own (56, Collider).
    EXPECT_TRUE(HasLogEntry(
        capture, "The message: OnTriggerEnter in the class with classID: 102 uses a parameter type "
                 "that is different from the message's parameter type: 1 != 56."));
    EXPECT_EQ(capture.Count(), 1u);
}

// A generic handler is registered for no message in particular, so resolution has to choose: it
// gets the bit for exactly those messages that carry kSendToScripts.
TEST_F(EngineMessagesTest, GenericHandlerTakesOnlyMessagesForScripts)
{
    MessageForwarders forwarders(kClassIDCount);
    forwarders[ClassID::Pipeline].RegisterAllMessagesCallback(&NoOpHandler, &AcceptAll);
    MessageHandlerTable table;
    table.Initialize();
    table.ResolveCallbacks(forwarders);

    for (MessageIdentifier* message : MessageIdentifier::GetRegisteredMessages())
    {
        // Messages without a number have no bit to ask for.
        if (message->messageID < 0)
            continue;
        EXPECT_EQ(table.HasMessageCallback(ClassID::Pipeline, *message),
                  message->HasOption(MessageIdentifier::kSendToScripts))
            << message->messageName;
    }
    EXPECT_FALSE(table.HasMessageCallback(ClassID::Pipeline, EngineMessages::kDidModifyMesh));
    // Having the bit is not the whole answer for a generic handler; its can-handle test is asked
    // as well, and AcceptAll says yes.
    EXPECT_TRUE(
        table.WillHandleMessage(nullptr, ClassID::Pipeline, EngineMessages::kBecameVisible.messageID));
}

TEST_F(EngineMessagesTest, DerivedClassInheritsNearestBaseHandlers)
{
    // Renderer handles two messages; MeshRenderer overrides one and inherits the other; SpriteRenderer
    // registers nothing and has exactly Renderer's bits.
    GameObject::RegisterMessageHandler(ClassID::Renderer, EngineMessages::kBecameVisible, &NoOpHandler, 0);
    GameObject::RegisterMessageHandler(ClassID::Renderer, EngineMessages::kLayersChanged, &NoOpHandler, 0);
    GameObject::RegisterMessageHandler(ClassID::MeshRenderer, EngineMessages::kLayersChanged, &OtherHandler,
                                       0);
    // Turns the registrations above into bits, including those that derived classes inherit; the
    // shared table is read only after this.
    GameObject::InitializeMessageHandlers();

    for (int m = 0; m < Table().GetMessageCount(); ++m)
        EXPECT_EQ(Table().HasMessageCallback(ClassID::SpriteRenderer, m),
                  Table().HasMessageCallback(ClassID::Renderer, m))
            << Table().GetMessageName(m);
    EXPECT_TRUE(Table().HasMessageCallback(ClassID::MeshRenderer, EngineMessages::kBecameVisible));
    EXPECT_TRUE(Table().HasMessageCallback(ClassID::MeshRenderer, EngineMessages::kLayersChanged));
    // Inheritance runs from base to derived only: Component, above Renderer, gains nothing from
    // these registrations.
    EXPECT_FALSE(Table().HasMessageCallback(ClassID::Component, EngineMessages::kLayersChanged));

    // The bits show that a class handles a message but not which handler it uses, so the merge is
    // repeated on two bare forwarders. Message 3 exists only in the base and is inherited; message
    // 5 exists in both and the derived handler stays.
    MessageForwarder base;
    base.RegisterMessageCallback(3, &NoOpHandler, 0);
    base.RegisterMessageCallback(5, &NoOpHandler, 0);
    base.RegisterAllMessagesCallback(&NoOpHandler, &AcceptAll);
    MessageForwarder derived;
    derived.RegisterMessageCallback(5, &OtherHandler, 0);
    derived.AddBaseMessages(base);
    EXPECT_EQ(derived.GetHandler(3), &NoOpHandler);
    EXPECT_EQ(derived.GetHandler(5), &OtherHandler);
    EXPECT_EQ(derived.GetGenericHandler(), &NoOpHandler);
    // The can-handle test is not inherited.
    EXPECT_FALSE(derived.WillHandleMessage(nullptr, EngineMessages::kBecameVisible));
}

// Defines two names a second time, once with different options and once with a different
// parameter. Both conflicts are logged, and the definitions registered first stay in force.
TEST_F(EngineMessagesTest, ConflictingDefinitionsAreReportedAndTheFirstWins)
{
    ScopedLogCapture capture;
    MessageIdentifier second("OnBecameVisible", 0);
    MessageIdentifier third("OnLayersChanged", 0, ClassID::Mesh, "Mesh");
    MessageHandlerTable table;
    table.Initialize();
    // The registry holds pointers, so these local identifiers have to leave it before they go out
    // of scope. Doing it right after Initialize also keeps them out of the registry while the
    // checks run.
    MessageIdentifier::Unregister(second);
    MessageIdentifier::Unregister(third);

    EXPECT_TRUE(HasLogEntry(capture, "There are conflicting options of the message: OnBecameVisible"));
    std::string definitions =
        "There are conflicting definitions of the message: OnLayersChanged. The parameter of "
        "one message has to be the same across all definitions of that message.";
    int count = 0;
    // Compares only the beginning of each entry, so text following the message does not matter.
    // The entry is expected twice, which a mere search for its presence would not show.
    for (const std::string& text : capture.Texts())
        count += text.compare(0, definitions.size(), definitions) == 0 ? 1 : 0;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(table.GetMessageIdentifier(EngineMessages::kBecameVisible.messageID).options,
              int(MessageIdentifier::kSendToScripts));
    // The duplicate gets the number of the definition it repeats, so the total stays at 60.
    EXPECT_EQ(second.messageID, EngineMessages::kBecameVisible.messageID);
    EXPECT_EQ(table.GetMessageCount(), 60);
}

TEST_F(EngineMessagesTest, MessagesReachHandlingComponentsInListOrder)
{
    GameObject& gameObject = MakeObject("Box", {ClassID::Pipeline, ClassID::MeshFilter});
    // The label replaces the usual object and class name in the records, giving "layers first"
    // below.
    Find<RecordingComponent>(gameObject).label = "first";
    auto* second = static_cast<RecordingComponent*>(
        AddComponentToGameObject(gameObject, ClassID::Pipeline, nullptr, nullptr));
    ASSERT_EQ(second, nullptr); // a second component of one class is refused...
    Record().clear();

    gameObject.SetLayer(3);
    EXPECT_EQ(Record(), (std::vector<std::string>{"layers first"}));
    // Neither component handles this message, so the object as a whole does not either; for
    // kLayersChanged one handling component is enough.
    EXPECT_FALSE(gameObject.WillHandleMessage(EngineMessages::kBecameVisible));
    EXPECT_TRUE(gameObject.WillHandleMessage(EngineMessages::kLayersChanged));
    // ...and a message that is not numbered is never sent.
    Record().clear();
    gameObject.SendMessage(EngineMessages::kDestroyedComponentNotification);
    EXPECT_TRUE(Record().empty());
}
// Removes the MeshFilter from the list while the message is still being sent. The casts rely on
// the handler being registered for a component class whose object also has a MeshFilter.
void RemoveFilterOnLayersChanged(Object* receiver, int, MessageData&)
{
    GameObject& gameObject = static_cast<Component*>(receiver)->GetGameObject();
    Component* filter = gameObject.FindComponentExactClass(ClassID::MeshFilter);
    gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(filter));
    Record().push_back("removed");
}

// Records the integer carried by the message, so a test sees both that the handler ran and which
// value arrived.
void RecordFilter(Object*, int, MessageData& data)
{
    Record().push_back("filter " + std::to_string(data.GetInt()));
}

// Pipeline is listed ahead of MeshFilter, so its handler removes a component that the walk has not
// reached yet. The filter's handler must then not run.
TEST_F(EngineMessagesTest, HandlersMayChangeTheComponentListWhileAMessageIsSent)
{
    GameObject::RegisterMessageHandler(ClassID::Pipeline, EngineMessages::kLayersChanged,
                                       &RemoveFilterOnLayersChanged, 0);
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kLayersChanged, &RecordFilter, 0);
    GameObject::InitializeMessageHandlers();

    GameObject& gameObject = MakeObject("Changing", {ClassID::Pipeline, ClassID::MeshFilter});
    // Taken before the message is sent, because the removed filter can no longer be found through
    // the game object. It survives without an owner, and the test destroys it at the end.
    Component* filter = gameObject.FindComponentExactClass(ClassID::MeshFilter);
    Record().clear();
    gameObject.SetLayer(1);
    EXPECT_EQ(Record(), (std::vector<std::string>{"removed"}));
    EXPECT_EQ(filter->GetGameObjectPtr(), nullptr);
    DestroySingleObject(filter);
}

void DestroyOwnGameObject(Object* receiver, int, MessageData&)
{
    // Recorded before the destruction, so that it comes ahead of whatever the doubles write while
    // they are destroyed. The receiver must not be touched after the next call.
    Record().push_back("destroying");
    DestroyGameObjectHierarchy(static_cast<Component*>(receiver)->GetGameObject());
}

// Engine code called from a handler may destroy the receiving game object at once: the walk over its
// components stops there instead of reading the freed list (the later handler never hears the message).
TEST_F(EngineMessagesTest, AHandlerThatDestroysItsGameObjectEndsTheWalk)
{
    GameObject::RegisterMessageHandler(ClassID::Pipeline, EngineMessages::kLayersChanged, &DestroyOwnGameObject,
                                       0);
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kLayersChanged, &RecordFilter, 0);
    GameObject::InitializeMessageHandlers();

    GameObject& gameObject = MakeObject("Doomed", {ClassID::Pipeline, ClassID::MeshFilter});
    // The reference is invalid once the message has been sent, so the ID is kept for the lookup
    // that proves the object is gone.
    const int id = gameObject.GetInstanceID();
    Record().clear();
    gameObject.SendMessage(EngineMessages::kLayersChanged, 2);
    // The doubles record their own destruction; the filter's handler never ran.
    ASSERT_FALSE(Record().empty());
    EXPECT_EQ(Record().front(), "destroying");
    // The payload is 2, so "filter 2" is what the later handler would have written.
    EXPECT_EQ(std::count(Record().begin(), Record().end(), "filter 2"), 0);
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
}

// Names the object that the handler below destroys. A test sets it before sending; the handler
// sets it back to null so that no pointer to the destroyed object remains.
Object* s_DestroyedByHandler = nullptr;

void DestroyAnotherObject(Object*, int, MessageData&)
{
    Record().push_back("destroying another");
    DestroySingleObject(s_DestroyedByHandler);
    s_DestroyedByHandler = nullptr;
}

// An object other than the receiver leaving the registry during a handler does not end the walk: the
// receiver is looked up again and found.
TEST_F(EngineMessagesTest, AHandlerThatDestroysAnotherObjectLetsTheWalkGoOn)
{
    GameObject::RegisterMessageHandler(ClassID::Pipeline, EngineMessages::kLayersChanged, &DestroyAnotherObject,
                                       0);
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kLayersChanged, &RecordFilter, 0);
    GameObject::InitializeMessageHandlers();

    GameObject& gameObject = MakeObject("Survivor", {ClassID::Pipeline, ClassID::MeshFilter});
    // Stands alone: it is not in Survivor's component list, so destroying it takes nothing away
    // from the walk.
    s_DestroyedByHandler = Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    const int destroyedID = s_DestroyedByHandler->GetInstanceID();
    // The difference from this count shows that exactly one object left the registry during the
    // message.
    const uint64_t unregistered = Object::GetUnregisterCount();
    Record().clear();
    gameObject.SendMessage(EngineMessages::kLayersChanged, 5);
    EXPECT_EQ(Record(), (std::vector<std::string>{"destroying another", "filter 5"}));
    EXPECT_EQ(Object::GetUnregisterCount(), unregistered + 1);
    EXPECT_EQ(Object::LookupInstanceID(destroyedID), nullptr);
}

// Sends to an object directly, without a game object around it. The class's handler bits still
// decide: kLevelWasLoaded reaches RecordFilter with the value 4, while kBecameVisible has no
// handler on MeshFilter and adds no entry.
TEST_F(EngineMessagesTest, SingleObjectsReceiveOnlyHandledMessages)
{
    GameObject::RegisterMessageHandler(ClassID::MeshFilter, EngineMessages::kLevelWasLoaded, &RecordFilter,
                                       0);
    GameObject::InitializeMessageHandlers();
    Object* filter = Object::CreateByClassID(ClassID::MeshFilter, 0, kMemBaseObject, kCreateObjectDefault);
    MessageData level;
    level.SetInt(4, kMessageParamInt);
    Record().clear();
    SendMessageIfHandled(*filter, EngineMessages::kLevelWasLoaded, level);
    SendMessageIfHandled(*filter, EngineMessages::kBecameVisible, level);
    EXPECT_EQ(Record(), (std::vector<std::string>{"filter 4"}));
}
} // namespace
