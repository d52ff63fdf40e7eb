#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/KavraEngine/Behaviours/Attributes.h"
#include "Managed/KavraEngine/Behaviours/PersistentEvents.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/PersistentEventTestImage.h"
#include "Managed/KavraEngine/Tests/ScriptFieldBytes.h"
#include "Platform/Vantor/VantorAttributes.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Foundation/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::MethodInfo;
using ObjectArray = vantor::ArrayOf<vantor::Ref<vantor::Object>>;

MethodInfo* Info(const char* name, int parameterCount)
{
    const Method* method = vantor::FindMethod(vantor::ClassOf<EventReceiver>(), name, parameterCount);
    EXPECT_NE(method, nullptr) << name;
    return static_cast<MethodInfo*>(vantor::MethodGetObject(method));
}

vantor::ManagedString* Text(const char* text)
{
    return text != nullptr ? vantor::StringNew(text) : nullptr;
}

ObjectArray* Objects(std::initializer_list<vantor::Object*> elements)
{
    auto* array = reinterpret_cast<ObjectArray*>(
        vantor::ArrayNew(vantor::ClassOf<vantor::Object>(), static_cast<int32_t>(elements.size())));
    int32_t i = 0;
    for (vantor::Object* element : elements)
        array->Elements()[i++] = element;
    return array;
}

template <class... A> ke::EventActionOf<A...>* Action(vantor::Object* target, const char* name)
{
    const Method* method = vantor::FindMethod(vantor::ClassOf<EventReceiver>(), name, sizeof...(A));
    return vantor::DelegateNew<ke::EventActionOf<A...>>(target, method);
}

class PersistentEventTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        HeardEvents().clear();
        ReceiverHook() = nullptr;
    }
    void TearDown() override
    {
        ReceiverHook() = nullptr;
        for (GameObject* owner : m_Owners)
            if (owner != nullptr)
                DestroyGameObjectHierarchy(*owner);
        EngineTest::TearDown();
    }

    // A receiver whose engine object is alive until Destroy(receiver).
    EventReceiver* Receiver(int tag)
    {
        GameObject* owner = CreateGameObjectWithComponents("Owner", "Transform", nullptr);
        m_Owners.push_back(owner);
        EventReceiver* receiver = vantor::New<EventReceiver>();
        receiver->instanceID = owner->GetInstanceID();
        receiver->tag = tag;
        return receiver;
    }
    void Destroy(EventReceiver* receiver)
    {
        for (GameObject*& owner : m_Owners)
            if (owner != nullptr && owner->GetInstanceID() == receiver->instanceID)
            {
                DestroyGameObjectHierarchy(*owner);
                owner = nullptr;
            }
    }

    static ke::PersistentCall* Stored(vantor::Object* target, const char* method, ke::PersistentCallMode mode)
    {
        ke::PersistentCall* call = ke::PersistentCall::New();
        call->m_Target = static_cast<ke::Object*>(target);
        call->m_MethodName = Text(method);
        call->m_Mode = mode;
        return call;
    }
    static void AddStored(ke::PersistentEventBase* event, ke::PersistentCall* call)
    {
        event->m_PersistentCalls->m_Calls->Add(call);
    }

    std::vector<GameObject*> m_Owners;
};

using Heard = std::vector<std::string>;

TEST_F(PersistentEventTest, StoredCallsRunFirstInStoredOrderThenRuntimeListenersInOrderOfAdding)
{
    EventReceiver* first = Receiver(1);
    EventReceiver* second = Receiver(2);
    auto* event = ke::PersistentEventOf<float>::New();
    ke::PersistentCall* stored = Stored(first, "TakeFloat", ke::PersistentCallMode::FloatArgument);
    stored->m_Arguments->m_FloatArgument = 1.5f;
    AddStored(event, stored);
    AddStored(event, Stored(second, "TakeFloat", ke::PersistentCallMode::FromEvent));
    AddStored(event, Stored(second, "BasePing", ke::PersistentCallMode::NoArgument));

    event->AddListener(Action<float>(Receiver(3), "TakeFloat"));
    // A static method: the action's target is null and it is still called.
    event->AddListener(Action<float>(nullptr, "StaticFloat"));
    event->AddListener(Action<float>(Receiver(4), "TakeFloat"));

    event->Invoke(2.0f);
    EXPECT_EQ(HeardEvents(), (Heard{"Float1:1.500000", "Float2:2.000000", "BasePing2", "Float3:2.000000",
                                    "Static:2.000000", "Float4:2.000000"}));
    HeardEvents().clear();
    event->Invoke(-1.0f);
    EXPECT_EQ(HeardEvents().size(), 6u);
    EXPECT_EQ(HeardEvents()[1], "Float2:-1.000000");
}

TEST_F(PersistentEventTest, StoredArgumentsOfEveryMode)
{
    EventReceiver* target = Receiver(1);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    ke::PersistentCall* number = Stored(target, "TakeInt", ke::PersistentCallMode::IntArgument);
    number->m_Arguments->m_IntArgument = -7;
    ke::PersistentCall* text = Stored(target, "TakeString", ke::PersistentCallMode::StringArgument);
    text->m_Arguments->m_StringArgument = Text("lap");
    ke::PersistentCall* flag = Stored(target, "TakeBool", ke::PersistentCallMode::BoolArgument);
    flag->m_Arguments->m_BoolArgument = true;
    ke::PersistentCall* object = Stored(target, "TakeObject", ke::PersistentCallMode::ObjectArgument);
    object->m_Arguments->m_ObjectArgument = Receiver(2);
    for (ke::PersistentCall* call :
         {number, text, flag, object, Stored(target, "Ping", ke::PersistentCallMode::NoArgument)})
        AddStored(event, call);
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Int1:-7", "String1:lap", "Bool1:1", "Object1:2", "Ping1"}));
}

TEST_F(PersistentEventTest, ListenersAddedOrRemovedDuringAnInvocationChangeOnlyTheNextOne)
{
    EventReceiver* self = Receiver(1);
    EventReceiver* late = Receiver(2);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    ke::RuntimeCallBase* hook = ke::RuntimeCall::New(self, Info("Hook", 0));
    event->AddRuntimeCall(hook);
    event->AddRuntimeCall(ke::RuntimeCall::New(late, Info("BasePing", 0)));
    bool added = false;
    ReceiverHook() = [&](EventReceiver* receiver)
    {
        // Removes itself and adds a listener on the first run.
        event->RemoveRuntimeListener(receiver, Info("Hook", 0));
        if (!added)
            event->AddRuntimeCall(ke::RuntimeCall::New(late, Info("Ping", 0)));
        added = true;
    };
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Hook1", "BasePing2"}));
    HeardEvents().clear();
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"BasePing2", "Ping2"}));
}

TEST_F(PersistentEventTest, AnInvocationFromInsideAListenerRunsTheListOnceAndEndsTheOuterOne)
{
    EventReceiver* receiver = Receiver(1);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    event->AddRuntimeCall(ke::RuntimeCall::New(receiver, Info("Hook", 0)));
    event->AddRuntimeCall(ke::RuntimeCall::New(receiver, Info("Ping", 0)));
    int depth = 0;
    ReceiverHook() = [&](EventReceiver*)
    {
        if (depth++ == 0)
            event->Invoke();
    };
    event->Invoke();
    // The inner invocation appends both again, runs the whole list from its start and empties it; the outer
    // one then finds it empty.
    EXPECT_EQ(HeardEvents(), (Heard{"Hook1", "Hook1", "Ping1", "Hook1", "Ping1"}));
}

TEST_F(PersistentEventTest, RemoveListenerRemovesEveryActionWithTheSameTargetAndMethod)
{
    EventReceiver* receiver = Receiver(1);
    EventReceiver* other = Receiver(2);
    auto* event = ke::PersistentEventOf<float>::New();
    event->AddListener(Action<float>(receiver, "TakeFloat"));
    event->AddListener(Action<float>(other, "TakeFloat"));
    event->AddListener(Action<float>(receiver, "TakeFloat"));
    event->RemoveListener(Action<float>(receiver, "TakeFloat"));
    event->Invoke(0.5f);
    EXPECT_EQ(HeardEvents(), (Heard{"Float2:0.500000"}));
}

TEST_F(PersistentEventTest, AThrowingListenerEndsTheInvocationAndLeavesNothingToRunTwice)
{
    EventReceiver* receiver = Receiver(1);
    EventReceiver* after = Receiver(2);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    event->AddRuntimeCall(ke::RuntimeCall::New(receiver, Info("Ping", 0)));
    event->AddRuntimeCall(ke::RuntimeCall::New(receiver, Info("Fail", 0)));
    event->AddRuntimeCall(ke::RuntimeCall::New(after, Info("Ping", 0)));
    Raised raised = Catch([&] { event->Invoke(); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    EXPECT_EQ(raised.message, "listener failed");
    EXPECT_EQ(HeardEvents(), (Heard{"Ping1", "Fail1"}));
    EXPECT_EQ(event->m_Calls->m_ExecuteList->Count(), 0);

    HeardEvents().clear();
    event->RemoveRuntimeListener(receiver, Info("Fail", 0));
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Ping1", "Ping2"}));
}

TEST_F(PersistentEventTest, StoredCallsAreResolvedOncePerRebuild)
{
    EventReceiver* receiver = Receiver(1);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    ke::PersistentCall* call = Stored(receiver, "Ping", ke::PersistentCallMode::NoArgument);
    AddStored(event, call);
    event->AddRuntimeCall(ke::RuntimeCall::New(receiver, Info("BasePing", 0)));
    event->Invoke();
    // Renaming the stored method changes nothing until the event is rebuilt.
    call->m_MethodName = Text("TakeMissing");
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Ping1", "BasePing1", "Ping1", "BasePing1"}));
    EXPECT_EQ(event->m_Calls->m_PersistentCalls->Count(), 1);

    HeardEvents().clear();
    call->m_MethodName = Text("BasePing");
    event->OnAfterDeserialize();
    EXPECT_TRUE(event->m_CallsDirty);
    EXPECT_EQ(event->m_Calls->m_PersistentCalls->Count(), 0);
    event->Invoke();
    event->Invoke();
    EXPECT_FALSE(event->m_CallsDirty);
    EXPECT_EQ(event->m_Calls->m_PersistentCalls->Count(), 1);
    // Runtime listeners are kept across the rebuild.
    EXPECT_EQ(HeardEvents(), (Heard{"BasePing1", "BasePing1", "BasePing1", "BasePing1"}));
}

TEST_F(PersistentEventTest, InvalidStoredCallsAreLeftOutWithoutAnError)
{
    struct Case
    {
        const char* what;
        const char* method;
        ke::PersistentCallMode mode;
        ke::PersistentCallState state;
        bool destroyTarget;
    };
    const Case cases[] = {
        {"destroyed target", "Ping", ke::PersistentCallMode::NoArgument,
         ke::PersistentCallState::AlwaysEnabled, true},
        {"empty method name", "", ke::PersistentCallMode::NoArgument, ke::PersistentCallState::AlwaysEnabled,
         false},
        {"null method name", nullptr, ke::PersistentCallMode::NoArgument,
         ke::PersistentCallState::AlwaysEnabled, false},
        {"disabled", "Ping", ke::PersistentCallMode::NoArgument, ke::PersistentCallState::Disabled, false},
        {"mode 7", "Ping", static_cast<ke::PersistentCallMode>(7), ke::PersistentCallState::AlwaysEnabled,
         false},
        {"unknown method", "Steer", ke::PersistentCallMode::NoArgument,
         ke::PersistentCallState::AlwaysEnabled, false},
        {"wrong parameter list", "Ping", ke::PersistentCallMode::IntArgument,
         ke::PersistentCallState::AlwaysEnabled, false},
        {"static method", "StaticFloat", ke::PersistentCallMode::FloatArgument,
         ke::PersistentCallState::AlwaysEnabled, false},
    };
    for (const Case& c : cases)
    {
        EventReceiver* receiver = Receiver(1);
        ke::PersistentEvent* event = ke::PersistentEvent::New();
        ke::PersistentCall* call = Stored(receiver, c.method, c.mode);
        call->m_CallState = c.state;
        AddStored(event, call);
        if (c.destroyTarget)
            Destroy(receiver);
        HeardEvents().clear();
        Raised raised = Catch([&] { event->Invoke(); });
        EXPECT_EQ(raised.className, "(nothing raised)") << c.what;
        EXPECT_TRUE(HeardEvents().empty()) << c.what;
        EXPECT_EQ(event->m_Calls->m_PersistentCalls->Count(), 0) << c.what;
    }
}

TEST_F(PersistentEventTest, ATargetDestroyedAfterResolutionStillRuns)
{
    EventReceiver* receiver = Receiver(1);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    AddStored(event, Stored(receiver, "Ping", ke::PersistentCallMode::NoArgument));
    event->Invoke();
    Destroy(receiver);
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Ping1", "Ping1"}));
    // A rebuild leaves it out.
    event->MarkPersistentCallsDirty();
    event->Invoke();
    EXPECT_EQ(HeardEvents().size(), 2u);
}

TEST_F(PersistentEventTest, ArgumentChecksOfRuntimeCalls)
{
    EventReceiver* receiver = Receiver(1);
    auto* floatCall = ke::RuntimeCallOf<float>::New(receiver, Info("TakeFloat", 1));
    auto* pairCall = ke::RuntimeCallOf<vantor::Object*, int32_t>::New(receiver, Info("TakePair", 2));
    struct Case
    {
        const char* what;
        ke::RuntimeCallBase* call;
        ObjectArray* arguments;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {"two arguments for one", floatCall, Objects({vantor::Box(1.0f), vantor::Box(2.0f)}),
         "ArgumentException", "Passed argument 'args' is invalid size. Expected size is 1"},
        {"no arguments for two", pairCall, Objects({}), "ArgumentException",
         "Passed argument 'args' is invalid size. Expected size is 2"},
        {"int where a float is expected", floatCall, Objects({vantor::Box(int32_t{3})}), "ArgumentException",
         "Passed argument 'args[0]' is of the wrong type. Type:System.Int32 Expected:System.Single"},
        {"enum where an int is expected", pairCall,
         Objects({receiver, vantor::Box(ke::PersistentCallMode::IntArgument)}), "ArgumentException",
         "Passed argument 'args[0]' is of the wrong type. Type:KavraEngine.PersistentCallMode "
         "Expected:System.Int32"},
        {"null array", floatCall, nullptr, "NullReferenceException", nullptr},
        {"null value", floatCall, Objects({nullptr}), "NullReferenceException", nullptr},
        {"fitting values", pairCall, Objects({receiver, vantor::Box(int32_t{9})}), "(nothing raised)",
         nullptr},
    };
    for (const Case& c : cases)
    {
        Raised raised = Catch([&] { c.call->Invoke(c.arguments); });
        EXPECT_EQ(raised.className, c.className) << c.what;
        if (c.message != nullptr)
        {
            EXPECT_EQ(raised.message, c.message) << c.what;
        }
    }
    EXPECT_EQ(HeardEvents(), (Heard{"Pair1:1,9"}));

    // Building a call from (target, method) checks both and the method's fit.
    EXPECT_EQ(Catch([&] { ke::RuntimeCallOf<float>::New(nullptr, Info("TakeFloat", 1)); }).message,
              "Value cannot be null.\nParameter name: target");
    EXPECT_EQ(Catch([&] { ke::RuntimeCallOf<float>::New(receiver, nullptr); }).message,
              "Value cannot be null.\nParameter name: method");
    Raised misfit = Catch([&] { ke::RuntimeCallOf<float>::New(receiver, Info("TakeInt", 1)); });
    EXPECT_EQ(misfit.className, "ArgumentException");
    EXPECT_EQ(Catch([&] { ke::RuntimeCallBase::CanInvokeDelegate(nullptr); }).className,
              "NullReferenceException");
}

TEST_F(PersistentEventTest, ObjectArgumentCallsTakeTheirParameterTypeFromTheStoredName)
{
    EventReceiver* target = Receiver(1);
    EventReceiver* argument = Receiver(2);
    EventReceiver* destroyed = Receiver(3);
    Destroy(destroyed);
    struct Case
    {
        const char* typeName;
        const char* method;
        EventReceiver* argument;
        const char* heard; // null: nothing is heard
        const char* raised = "(nothing raised)";
        const char* message = nullptr;
    };
    const Case cases[] = {
        {"", "TakeObject", argument, "Object1:2"},
        // Not in the engine's assembly: found by the name as stored.
        {"EngineTest.EventReceiver", "TakeReceiver", argument, "Receiver1:2"},
        {"EngineTest.EventReceiver, EngineTest", "TakeReceiver", argument, "Receiver1:2"},
        {"Nowhere.Missing", "TakeObject", argument, "Object1:2"},
        // An argument that the stored type cannot hold is replaced by null.
        {"KavraEngine.GameObject", "TakeObject", argument, "Object1:null"},
        // A destroyed argument is passed on as it is.
        {"EngineTest.EventReceiver", "TakeReceiver", destroyed, "Receiver1:3"},
        // Stored names that name no class: the engine object type.
        {"KavraEngine.GameObject, Nowhere", "TakeObject", argument, "Object1:2"},
        {", KavraEngine", "TakeObject", argument, "Object1:2"},
        {"KavraEngine.", "TakeObject", argument, "Object1:2"},
        // A value type without a listener that takes it: the call is left out.
        {"System.Double", "TakeFloat", argument, nullptr},
        // A value type with a listener: a stored object can never be that value, so building the call
        // refuses the missing value on every invocation.
        {"System.Int32", "TakeInt", argument, nullptr, "ArgumentException",
         "Object of type 'null' cannot be converted to the parameter type."},
    };
    for (const Case& c : cases)
    {
        ke::PersistentEvent* event = ke::PersistentEvent::New();
        ke::PersistentCall* call = Stored(target, c.method, ke::PersistentCallMode::ObjectArgument);
        call->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text(c.typeName);
        call->m_Arguments->m_ObjectArgument = c.argument;
        AddStored(event, call);
        HeardEvents().clear();
        Raised raised = Catch([&] { event->Invoke(); });
        EXPECT_EQ(raised.className, c.raised) << c.typeName;
        if (c.message != nullptr)
        {
            EXPECT_EQ(raised.message, c.message) << c.typeName;
        }
        EXPECT_EQ(HeardEvents(), c.heard != nullptr ? Heard{c.heard} : Heard{}) << c.typeName;
    }

    // One run-time record per argument type, sharing the reference instance's code.
    ke::PersistentCallArguments* arguments = ke::PersistentCallArguments::New();
    arguments->m_ObjectArgumentAssemblyTypeName = Text("EngineTest.EventReceiver");
    arguments->m_ObjectArgument = argument;
    ke::RuntimeCallBase* a =
        ke::PersistentCall::CreateObjectArgumentCall(target, Info("TakeReceiver", 1), arguments);
    ke::RuntimeCallBase* b =
        ke::PersistentCall::CreateObjectArgumentCall(target, Info("TakeReceiver", 1), arguments);
    vantor::Class* shared = vantor::ClassOf<ke::StoredArgumentCall<vantor::Object*>>();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->klass, b->klass);
    EXPECT_NE(a->klass, shared);
    EXPECT_EQ(a->klass->genericArgument, vantor::ClassOf<EventReceiver>());
    EXPECT_EQ(a->klass->vtable, shared->vtable);
    EXPECT_TRUE(vantor::ClassIsSubclassOf(a->klass, vantor::ClassOf<ke::RuntimeCallBase>()));
    EXPECT_STREQ(a->klass->name, "StoredArgumentCall`1");
    // Its type check uses the run-time argument: another engine object is refused.
    Raised refused = Catch(
        [&]
        {
            ke::RuntimeCallOf<vantor::Object*>::Invoke_(static_cast<ke::RuntimeCallOf<vantor::Object*>*>(a),
                                                        Objects({vantor::StringNew("text")}), nullptr);
        });
    EXPECT_EQ(refused.message, "Passed argument 'args[0]' is of the wrong type. Type:System.String "
                               "Expected:EngineTest.EventReceiver");
    // A method that does not take the argument type is refused when the call is built.
    EXPECT_EQ(
        Catch([&] { ke::PersistentCall::CreateObjectArgumentCall(target, Info("TakeInt", 1), arguments); })
            .className,
        "ArgumentException");
    EXPECT_EQ(
        Catch([&] { ke::PersistentCall::CreateObjectArgumentCall(target, Info("TakeReceiver", 1), nullptr); })
            .className,
        "NullReferenceException");
}

TEST_F(PersistentEventTest, AMissingArgumentSetOrTargetRaisesNullReference)
{
    EventReceiver* receiver = Receiver(1);
    ke::PersistentEvent* event = ke::PersistentEvent::New();
    ke::PersistentCall* call = Stored(receiver, "Ping", ke::PersistentCallMode::NoArgument);
    call->m_Arguments = nullptr;
    AddStored(event, call);
    EXPECT_EQ(Catch([&] { event->Invoke(); }).className, "NullReferenceException");
    EXPECT_EQ(
        Catch([&] { ke::PersistentEventBase::FindValidMethod(nullptr, Text("Ping"), nullptr, 0); }).className,
        "NullReferenceException");
}

TEST_F(PersistentEventTest, GenericInstancesBuildTheirRecordsAndPassTheirValues)
{
    struct Case
    {
        vantor::Class* klass;
        const char* name;
    };
    const Case cases[] = {
        {vantor::ClassOf<ke::PersistentEventOf<ke::Color>>(), "PersistentEvent`1"},
        {vantor::ClassOf<ke::PersistentEventOf<ke::Vector2>>(), "PersistentEvent`1"},
        {vantor::ClassOf<ke::PersistentEventOf<bool>>(), "PersistentEvent`1"},
        {vantor::ClassOf<ke::PersistentEventOf<vantor::Object*, int32_t>>(), "PersistentEvent`2"},
        {vantor::ClassOf<ke::PersistentEventOf<vantor::Object*, vantor::Object*, vantor::Object*>>(),
         "PersistentEvent`3"},
        {vantor::ClassOf<
             ke::PersistentEventOf<vantor::Object*, vantor::Object*, vantor::Object*, vantor::Object*>>(),
         "PersistentEvent`4"},
        {vantor::ClassOf<
             ke::RuntimeCallOf<vantor::Object*, vantor::Object*, vantor::Object*, vantor::Object*>>(),
         "RuntimeCall`4"},
        {vantor::ClassOf<ke::EventActionOf<vantor::Object*, int32_t>>(), "EventAction`2"},
        {vantor::ClassOf<ke::StoredArgumentCall<bool>>(), "StoredArgumentCall`1"},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.klass, nullptr) << c.name;
        EXPECT_STREQ(c.klass->name, c.name);
        ASSERT_NE(c.klass->genericDefinition, nullptr) << c.name;
        EXPECT_STREQ(c.klass->genericDefinition->name, c.name);
        EXPECT_TRUE(vantor::ClassIsGeneric(c.klass->genericDefinition)) << c.name;
    }
    EXPECT_EQ(vantor::ClassOf<ke::PersistentEventOf<ke::Color>>()->genericArgument, nullptr);
    EXPECT_EQ(vantor::ClassOf<ke::RuntimeCallOf<ke::Color>>()->genericArgument, vantor::ClassOf<ke::Color>());
    EXPECT_EQ(vantor::ClassOf<FloatEvent>()->parent, vantor::ClassOf<ke::PersistentEventOf<float>>());

    EventReceiver* receiver = Receiver(1);
    auto* pairs = ke::PersistentEventOf<vantor::Object*, int32_t>::New();
    AddStored(pairs, Stored(receiver, "TakePair", ke::PersistentCallMode::FromEvent));
    pairs->Invoke(Receiver(2), 5);
    EXPECT_EQ(HeardEvents(), (Heard{"Pair1:2,5"}));

    // The asynchronous form boxes the value for the pool thread.
    HeardEvents().clear();
    auto* action = Action<float>(receiver, "TakeFloat");
    vantor::AsyncResult* pending =
        ke::EventActionOf<float>::BeginInvoke_(action, 2.5f, nullptr, nullptr, nullptr);
    ke::EventActionOf<float>::EndInvoke_(action, pending, nullptr);
    EXPECT_EQ(HeardEvents(), (Heard{"Float1:2.500000"}));
}

TEST_F(PersistentEventTest, FindValidMethodWalksTheBaseClassesForInstanceMethodsOnly)
{
    EventReceiver* receiver = Receiver(1);
    const vantor::Class* none = nullptr;
    const vantor::Class* single[] = {vantor::TypeTraits<float>::Get()};
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text("BasePing"), &none, 0),
              Info("BasePing", 0));
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text("TakeFloat"), single, 1),
              Info("TakeFloat", 1));
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text("StaticFloat"), single, 1), nullptr);
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text("Ping"), single, 1), nullptr);
}

// A stored file names methods by text: a constructor named there would run on
// the live target at every firing.
TEST_F(PersistentEventTest, StoredCallsNeverResolveConstructors)
{
    EventReceiver* receiver = Receiver(1);
    const vantor::Class* none = nullptr;
    const vantor::Class* text[] = {vantor::ClassOf<vantor::ManagedString>()};
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text(".ctor"), &none, 0), nullptr);
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text(".ctor"), text, 1), nullptr);
    EXPECT_EQ(ke::PersistentEventBase::FindValidMethod(receiver, Text(".cctor"), &none, 0), nullptr);

    ke::PersistentEvent* event = ke::PersistentEvent::New();
    ke::PersistentCall* byText = Stored(receiver, ".ctor", ke::PersistentCallMode::StringArgument);
    byText->m_Arguments->m_StringArgument = Text("lap");
    AddStored(event, byText);
    AddStored(event, Stored(receiver, ".ctor", ke::PersistentCallMode::NoArgument));
    AddStored(event, Stored(receiver, ".ctor", ke::PersistentCallMode::FromEvent));
    AddStored(event, Stored(receiver, "Ping", ke::PersistentCallMode::NoArgument));
    event->OnAfterDeserialize();
    event->Invoke();
    event->Invoke();
    EXPECT_EQ(HeardEvents(), (Heard{"Ping1", "Ping1"}));
}

TEST_F(PersistentEventTest, AStoredEventClassPassesItsOwnArgumentsAndNamesItsType)
{
    EventReceiver* receiver = Receiver(1);
    auto* event = vantor::New<FloatEvent>();
    ke::PersistentEventOf<float>::ctor(event, nullptr);
    AddStored(event, Stored(receiver, "TakeFloat", ke::PersistentCallMode::FromEvent));
    event->Invoke(3.5f);
    EXPECT_EQ(HeardEvents(), (Heard{"Float1:3.500000"}));
    const std::string typeName = ScriptingStringToUtf8(event->m_TypeName.ptr);
    EXPECT_EQ(typeName,
              "EngineTest.FloatEvent, EngineTest, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
    EXPECT_EQ(ScriptingStringToUtf8(event->ToString()), "EngineTest.FloatEvent " + typeName);
}

// The field serializer's view: the stored fields in order, with their former names.
TEST_F(PersistentEventTest, StoredFieldsCarryTheirFormerNames)
{
    struct Case
    {
        vantor::Class* klass;
        const char* field;
        std::vector<std::string> formerNames;
    };
    const Case cases[] = {
        {vantor::ClassOf<ke::PersistentCallArguments>(), "m_ObjectArgument", {"objectArgument"}},
        {vantor::ClassOf<ke::PersistentCallArguments>(),
         "m_ObjectArgumentAssemblyTypeName",
         {"objectArgumentAssemblyTypeName"}},
        {vantor::ClassOf<ke::PersistentCallArguments>(), "m_IntArgument", {"intArgument"}},
        {vantor::ClassOf<ke::PersistentCallArguments>(), "m_FloatArgument", {"floatArgument"}},
        {vantor::ClassOf<ke::PersistentCallArguments>(), "m_StringArgument", {"stringArgument"}},
        {vantor::ClassOf<ke::PersistentCallArguments>(), "m_BoolArgument", {}},
        {vantor::ClassOf<ke::PersistentCall>(), "m_Target", {"instance"}},
        {vantor::ClassOf<ke::PersistentCall>(), "m_MethodName", {"methodName"}},
        {vantor::ClassOf<ke::PersistentCall>(), "m_Mode", {"mode"}},
        {vantor::ClassOf<ke::PersistentCall>(), "m_Arguments", {"arguments"}},
        {vantor::ClassOf<ke::PersistentCall>(), "m_CallState", {"m_Enabled", "enabled"}},
        {vantor::ClassOf<ke::PersistentCallGroup>(), "m_Calls", {"m_Listeners"}},
        {vantor::ClassOf<ke::PersistentEventBase>(), "m_PersistentCalls", {"m_PersistentListeners"}},
        {vantor::ClassOf<ke::PersistentEventBase>(), "m_TypeName", {}},
    };
    vantor::Class* former = vantor::ClassOf<ke::serialization::FormerlySerializedAsAttribute>();
    for (const Case& c : cases)
    {
        const vantor::Field* field = vantor::FindField(c.klass, c.field);
        ASSERT_NE(field, nullptr) << c.field;
        EXPECT_TRUE(vantor::FieldHasAttribute(field, vantor::ClassOf<ke::SerializeField>())) << c.field;
        std::vector<std::string> names;
        for (uint16_t i = 0; i < field->attributeCount; ++i)
            if (field->attributes[i].klass == former)
                names.emplace_back(field->attributes[i].text);
        EXPECT_EQ(names, c.formerNames) << c.field;
    }
    for (const char* unstored : {"m_Calls", "m_CallsDirty"})
        EXPECT_FALSE(
            vantor::FieldHasAttribute(vantor::FindField(vantor::ClassOf<ke::PersistentEventBase>(), unstored),
                                      vantor::ClassOf<ke::SerializeField>()))
            << unstored;
}

class PersistentEventSerializationTest : public PersistentEventTest
{
protected:
    void SetUp() override
    {
        PersistentEventTest::SetUp();
        CommonScriptingClasses& c = GetScriptManagerRecord().commonClasses;
        c.systemObject = vantor::ClassOf<vantor::Object>();
        c.multicastDelegate = vantor::ClassOf<vantor::MulticastDelegate>();
        c.serializeField = vantor::ClassOf<ke::SerializeField>();
        c.formerlySerializedAsAttribute = vantor::ClassOf<ke::serialization::FormerlySerializedAsAttribute>();
        c.iSerializationCallbackReceiver = vantor::ClassOf<ke::ISerializationCallbackReceiver>();
        c.iSerializationCallbackReceiver_OnBeforeSerialize =
            ScriptingFindMethod(c.iSerializationCallbackReceiver, "OnBeforeSerialize", 0);
        c.iSerializationCallbackReceiver_OnAfterDeserialize =
            ScriptingFindMethod(c.iSerializationCallbackReceiver, "OnAfterDeserialize", 0);
    }

    static EventHolder* NewHolder()
    {
        EventHolder* holder = vantor::New<EventHolder>();
        vantor::RuntimeInvokeAndLog(vantor::FindMethod(vantor::ClassOf<EventHolder>(), ".ctor", 0), holder,
                                    nullptr);
        return holder;
    }
};

TEST_F(PersistentEventSerializationTest, EventsRoundTripThroughTheFieldSerializer)
{
    EventReceiver* receiver = Receiver(1);
    GameObject* owner = CreateGameObjectWithComponents("Target", "Transform", nullptr);
    m_Owners.push_back(owner);
    ke::Object* target = static_cast<ke::Object*>(ScriptingWrapperForObject(owner));

    EventHolder* source = NewHolder();
    ke::PersistentCall* first = Stored(target, "Ping", ke::PersistentCallMode::StringArgument);
    first->m_Arguments->m_StringArgument = Text("lap");
    first->m_Arguments->m_IntArgument = 4;
    first->m_Arguments->m_FloatArgument = 0.25f;
    first->m_Arguments->m_BoolArgument = true;
    first->m_Arguments->m_ObjectArgument = target;
    first->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("KavraEngine.GameObject");
    ke::PersistentCall* second = Stored(nullptr, "Steer", ke::PersistentCallMode::FromEvent);
    second->m_CallState = ke::PersistentCallState::Disabled;
    AddStored(source->onClick.ptr, first);
    AddStored(source->onClick.ptr, second);
    AddStored(source->onValue.ptr, Stored(receiver, "TakeFloat", ke::PersistentCallMode::FromEvent));

    ByteArray bytes;
    ASSERT_TRUE(enginetest::WriteScriptFields(source, vantor::ClassOf<EventHolder>(), bytes));
    EventHolder* copy = NewHolder();
    // A resolved state that reading must clear.
    copy->onClick->Invoke();
    EXPECT_FALSE(copy->onClick->m_CallsDirty);
    EXPECT_EQ(enginetest::ReadScriptFields(copy, vantor::ClassOf<EventHolder>(), bytes), bytes.size());
    EXPECT_TRUE(copy->onClick->m_CallsDirty);
    auto* calls = copy->onClick->m_PersistentCalls->m_Calls.ptr;
    ASSERT_EQ(calls->Count(), 2);
    ke::PersistentCall* read = calls->At(0);
    EXPECT_EQ(read->m_Target->instanceID, owner->GetInstanceID());
    EXPECT_EQ(ScriptingStringToUtf8(read->m_MethodName.ptr), "Ping");
    EXPECT_EQ(read->m_Mode, ke::PersistentCallMode::StringArgument);
    EXPECT_EQ(read->m_CallState, ke::PersistentCallState::EnabledAtRuntime);
    EXPECT_EQ(ScriptingStringToUtf8(read->m_Arguments->m_StringArgument.ptr), "lap");
    EXPECT_EQ(read->m_Arguments->m_IntArgument, 4);
    EXPECT_EQ(read->m_Arguments->m_FloatArgument, 0.25f);
    EXPECT_TRUE(read->m_Arguments->m_BoolArgument);
    EXPECT_EQ(read->m_Arguments->m_ObjectArgument->instanceID, owner->GetInstanceID());
    EXPECT_EQ(ScriptingStringToUtf8(read->m_Arguments->m_ObjectArgumentAssemblyTypeName.ptr),
              "KavraEngine.GameObject");
    ke::PersistentCall* disabled = calls->At(1);
    EXPECT_EQ(disabled->m_Target.ptr, nullptr);
    EXPECT_EQ(disabled->m_Mode, ke::PersistentCallMode::FromEvent);
    EXPECT_EQ(disabled->m_CallState, ke::PersistentCallState::Disabled);
    EXPECT_EQ(ScriptingStringToUtf8(copy->onValue->m_TypeName.ptr),
              "EngineTest.FloatEvent, EngineTest, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");

    auto* valueCalls = copy->onValue->m_PersistentCalls->m_Calls.ptr;
    ASSERT_EQ(valueCalls->Count(), 1);
    EXPECT_EQ(valueCalls->At(0)->m_Mode, ke::PersistentCallMode::FromEvent);
    EXPECT_EQ(valueCalls->At(0)->m_Target->instanceID, receiver->instanceID);
}

// Stored data that no editor writes: a mode outside the set, a type name of no class, a method the target
// lacks. Read back, such calls are left out or fall back to the engine object type, without an error.
TEST_F(PersistentEventSerializationTest, StoredCallsWithBadValuesAreReadAndLeftOutOnInvoke)
{
    EventReceiver* receiver = Receiver(1);
    EventReceiver* argument = Receiver(2);
    EventHolder* source = NewHolder();
    AddStored(source->onClick.ptr, Stored(receiver, "Ping", static_cast<ke::PersistentCallMode>(7)));
    AddStored(source->onClick.ptr, Stored(receiver, "Ping", static_cast<ke::PersistentCallMode>(-1)));
    AddStored(source->onClick.ptr, Stored(receiver, "Nowhere", ke::PersistentCallMode::NoArgument));
    ke::PersistentCall* object = Stored(receiver, "TakeObject", ke::PersistentCallMode::ObjectArgument);
    object->m_Arguments->m_ObjectArgumentAssemblyTypeName = Text("Nowhere.Missing, Nowhere, Version=9");
    object->m_Arguments->m_ObjectArgument = argument;
    AddStored(source->onClick.ptr, object);

    ByteArray bytes;
    ASSERT_TRUE(enginetest::WriteScriptFields(source, vantor::ClassOf<EventHolder>(), bytes));
    EventHolder* copy = NewHolder();
    EXPECT_EQ(enginetest::ReadScriptFields(copy, vantor::ClassOf<EventHolder>(), bytes), bytes.size());
    auto* calls = copy->onClick->m_PersistentCalls->m_Calls.ptr;
    ASSERT_EQ(calls->Count(), 4);
    EXPECT_EQ(calls->At(0)->m_Mode, static_cast<ke::PersistentCallMode>(7));
    EXPECT_EQ(calls->At(1)->m_Mode, static_cast<ke::PersistentCallMode>(-1));
    EXPECT_EQ(ScriptingStringToUtf8(calls->At(3)->m_Arguments->m_ObjectArgumentAssemblyTypeName.ptr),
              "Nowhere.Missing, Nowhere, Version=9");
    // References read back as the engine objects' own wrappers; the receivers are script-only objects over
    // them, so they are put back by hand.
    for (int32_t i = 0; i < calls->Count(); ++i)
        calls->At(i)->m_Target = receiver;
    calls->At(3)->m_Arguments->m_ObjectArgument = argument;
    HeardEvents().clear();
    EXPECT_EQ(Catch([&] { copy->onClick->Invoke(); }).className, "(nothing raised)");
    EXPECT_EQ(HeardEvents(), (Heard{"Object1:2"}));
    EXPECT_EQ(copy->onClick->m_Calls->m_PersistentCalls->Count(), 1);
}

TEST_F(PersistentEventSerializationTest, TheStoredLayoutNamesEveryFieldInOrder)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone);
    transfer.BeginNode("Base", "EventHolder", nullptr, kMetaNone);
    TransferScriptInstance(nullptr, vantor::ClassOf<EventHolder>(), nullptr, transfer);
    transfer.EndNode();
    auto names = [](const TypeTreeNode& node)
    {
        std::vector<std::string> out;
        for (const TypeTreeNode& child : node.m_Children)
            out.emplace_back(child.m_Name.c_str());
        return out;
    };
    ASSERT_EQ(names(root), (std::vector<std::string>{"onClick", "onValue"}));
    const TypeTreeNode& onClick = root.m_Children.front();
    EXPECT_EQ(names(onClick), (std::vector<std::string>{"m_PersistentCalls", "m_TypeName"}));
    EXPECT_EQ(names(onClick.m_Children.front()), (std::vector<std::string>{"m_Calls"}));
}
} // namespace
} // namespace enginetest
