#include <atomic>
#include <thread>

#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Behaviours/EventAction.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Tests/EngineTestImage.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Platform/Vantor/VantorInvoke.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
using kavraengine::Object;

Object* WrapperOf(::Object* object)
{
    return static_cast<Object*>(ScriptingWrapperForObject(object));
}

// A second wrapper carrying the same ID, never linked.
Object* Unlinked(int instanceID)
{
    Object* wrapper = vantor::New<Object>();
    wrapper->instanceID = instanceID;
    return wrapper;
}

void DestroyObjectHighLevel(::Object* object)
{
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
}

std::string ScriptingUtf8(vantor::ManagedString* text)
{
    return ScriptingStringToUtf8(text);
}

class ObjectTest : public EngineTest
{
};

TEST_F(ObjectTest, EqualityMatrix)
{
    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    GameObject* wheel = CreateGameObjectWithComponents("Wheel", "Transform", nullptr);
    GameObject* gone = CreateGameObjectWithComponents("Gone", "Transform", nullptr);
    Object* carWrapper = WrapperOf(car);
    Object* wheelWrapper = WrapperOf(wheel);
    Object* goneWrapper = WrapperOf(gone);
    const int carID = car->GetInstanceID();
    DestroyObjectHighLevel(gone);
    EXPECT_EQ(goneWrapper->cachedPtr, nullptr);

    struct Case
    {
        const char* what;
        Object* a;
        Object* b;
        bool equal;
    };
    const Case cases[] = {
        {"null, null", nullptr, nullptr, true},
        {"live, null", carWrapper, nullptr, false},
        {"destroyed, null", goneWrapper, nullptr, true},
        {"live, itself", carWrapper, carWrapper, true},
        {"live, other live", carWrapper, wheelWrapper, false},
        {"two wrappers of one object", carWrapper, Unlinked(carID), true},
        {"destroyed, live", goneWrapper, carWrapper, false},
        {"never linked, ID 0", Unlinked(0), nullptr, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Object::CompareBaseObjects(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(Object::CompareBaseObjects(c.b, c.a), c.equal) << c.what;
        EXPECT_EQ(Object::Equal(c.a, c.b), c.equal) << c.what;
        EXPECT_EQ(Object::NotEqual(c.a, c.b), !c.equal) << c.what;
    }
    EXPECT_TRUE(Object::Exists(carWrapper));
    EXPECT_FALSE(Object::Exists(goneWrapper));
    EXPECT_FALSE(Object::Exists(nullptr));

    // Equals: another class compares as null.
    vantor::Object* text = vantor::StringNew("car");
    EXPECT_FALSE(carWrapper->Equals(text));
    EXPECT_TRUE(goneWrapper->Equals(text));
    EXPECT_EQ(carWrapper->GetHashCode(), carID);
    EXPECT_EQ(carWrapper->GetInstanceID(), carID);

    // Ref<T> of an engine-object wrapper tests for null the way scripts see it.
    vantor::Ref<Object> goneRef(goneWrapper);
    vantor::Ref<Object> carRef(carWrapper);
    EXPECT_TRUE(goneRef == nullptr);
    EXPECT_FALSE(static_cast<bool>(goneRef));
    EXPECT_NE(goneRef.Get(), nullptr);
    EXPECT_FALSE(carRef == nullptr);
    EXPECT_TRUE(static_cast<bool>(carRef));
    DestroyObjectHighLevel(car);
    DestroyObjectHighLevel(wheel);
}

TEST_F(ObjectTest, AnIDOfAnUnregisteredClassOrOfAScriptBehaviourWithoutPointerIsDead)
{
    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    Object* byID = Unlinked(car->GetInstanceID());
    EXPECT_TRUE(Object::Exists(byID));
    ::Object* behaviour =
        ::Object::CreateByClassID(ClassID::ScriptBehaviour, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_FALSE(Object::Exists(Unlinked(behaviour->GetInstanceID())));
    DestroyObjectHighLevel(car);
}

TEST_F(ObjectTest, NameHideFlagsAndText)
{
    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    Object* wrapper = WrapperOf(car);
    EXPECT_EQ(ScriptingUtf8(wrapper->get_name()), "Car");
    wrapper->set_name(vantor::StringNew("Van"));
    EXPECT_STREQ(car->GetName(), "Van");
    wrapper->set_name(nullptr);
    EXPECT_STREQ(car->GetName(), "");
    wrapper->set_hideFlags(4);
    EXPECT_EQ(wrapper->get_hideFlags(), 4);
    EXPECT_EQ(car->GetHideFlags(), 4);
    wrapper->set_name(vantor::StringNew("Van"));
    EXPECT_EQ(ScriptingUtf8(wrapper->ToString()), "Van (KavraEngine.GameObject)");
    EXPECT_EQ(ScriptingUtf8(vantor::ObjectToString(wrapper)), "Van (KavraEngine.GameObject)");
    EXPECT_EQ(ScriptingUtf8(Unlinked(0)->ToString()), "null");

    Object* gone = WrapperOf(CreateGameObjectWithComponents("Gone", "Transform", nullptr));
    DestroyObjectHighLevel(static_cast<::Object*>(gone->cachedPtr));
    for (auto body : {+[](Object* o) { o->get_name(); }, +[](Object* o) { o->set_hideFlags(1); },
                      +[](Object* o) { o->get_hideFlags(); }})
    {
        Raised raised = Catch([&] { body(gone); });
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
    Object::DontDestroyOnLoad(nullptr); // nothing happens
    DestroyObjectHighLevel(car);
}

TEST_F(ObjectTest, InstantiateChecksTheReferenceAndClones)
{
    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    Object* wrapper = WrapperOf(car);
    Object* copy = Object::Instantiate(wrapper);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->instanceID, wrapper->instanceID);
    EXPECT_EQ(ScriptingUtf8(copy->get_name()), "Car(Clone)");

    kavraengine::Vector3 position{1.0f, 2.0f, 3.0f};
    kavraengine::Quaternion rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Object* placed = Object::Instantiate(wrapper, position, rotation);
    GameObject* placedObject = static_cast<GameObject*>(placed->cachedPtr);
    EXPECT_EQ(placedObject->GetTransform().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));

    Raised none = Catch([] { Object::Instantiate(nullptr); });
    EXPECT_EQ(none.className, "ArgumentException");
    EXPECT_EQ(none.message, "The thing you want to instantiate is null.");
    // A destroyed source passes the plain reference test and fails natively.
    DestroyObjectHighLevel(static_cast<::Object*>(copy->cachedPtr));
    Raised dead = Catch([&] { Object::Instantiate(copy); });
    EXPECT_EQ(dead.className, "NullReferenceException");
    DestroyObjectHighLevel(placedObject);
    DestroyObjectHighLevel(car);
}

TEST_F(ObjectTest, DestroyAndFind)
{
    Raised none = Catch(
        []
        {
            Object::Destroy(nullptr);
            Object::Destroy(Unlinked(0), 1.0f);
            Object::DestroyImmediate(nullptr);
        });
    EXPECT_EQ(none.className, "(nothing raised)");

    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    Object* wrapper = WrapperOf(car);
    vantor::Object* gameObjectType =
        ScriptingClassGetSystemType(GetClassIDScriptingClass(ClassID::GameObject));
    EXPECT_EQ(Object::FindObjectOfType(gameObjectType), wrapper);
    EXPECT_EQ(vantor::ArrayGetLength(Object::FindObjectsOfType(gameObjectType)), 1u);
    Object::DestroyImmediate(wrapper);
    EXPECT_FALSE(Object::Exists(wrapper));
    EXPECT_EQ(Object::FindObjectOfType(gameObjectType), nullptr);
}

TEST_F(ObjectTest, OverloadsShareOneSlotAndAWarmCallLooksNothingUp)
{
    GameObject* car = CreateGameObjectWithComponents("Car", "Transform", nullptr);
    Object* wrapper = WrapperOf(car);
    Object::Instantiate(wrapper); // warms the clone slot
    const uint64_t before = vantor::GetInternalCallLookupCount();
    Object* viaInstantiate = Object::Instantiate(wrapper);
    Object* viaClone = Object::Internal_CloneSingle(wrapper);
    EXPECT_EQ(vantor::GetInternalCallLookupCount(), before);
    EXPECT_NE(viaInstantiate, viaClone);
    // The first use of a cold slot looks up once.
    vantor::InternalCallSlot cold;
    using Fn = vantor::ManagedString* (*)(vantor::Object*);
    vantor::GetInternalCall<Fn>(cold, "KavraEngine.Object::get_name()");
    vantor::GetInternalCall<Fn>(cold, "KavraEngine.Object::get_name()");
    EXPECT_EQ(vantor::GetInternalCallLookupCount(), before + 1);
}

TEST_F(ObjectTest, EventActionRunsAChainOldestFirst)
{
    // Static methods with a bound first argument: the boxed number is the target.
    const vantor::Method* record = vantor::FindMethod(vantor::ClassOf<Recorder>(), "Record", 1);
    const vantor::Method* fail = vantor::FindMethod(vantor::ClassOf<Recorder>(), "Fail", 1);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(fail, nullptr);
    vantor::ManagedDelegate* chain = nullptr;
    for (int32_t i = 0; i < 3; ++i)
        chain = vantor::DelegateCombine(
            chain, vantor::DelegateNew<kavraengine::EventAction>(vantor::Box(i), record));
    auto* action = static_cast<kavraengine::EventAction*>(chain);
    RecordedOrder().clear();
    action->Invoke();
    EXPECT_EQ(RecordedOrder(), (std::vector<int>{0, 1, 2}));

    RecordedOrder().clear();
    vantor::AsyncResult* pending = action->BeginInvoke(nullptr, nullptr);
    action->EndInvoke(pending);
    EXPECT_EQ(RecordedOrder(), (std::vector<int>{0, 1, 2}));
    Raised twice = Catch([&] { action->EndInvoke(pending); });
    EXPECT_EQ(twice.className, "InvalidOperationException");

    auto* bad = vantor::DelegateNew<kavraengine::EventAction>(vantor::Box(7), fail);
    vantor::AsyncResult* failed = bad->BeginInvoke(nullptr, nullptr);
    Raised raised = Catch([&] { bad->EndInvoke(failed); });
    EXPECT_EQ(raised.className, "InvalidOperationException");
    EXPECT_EQ(raised.message, "on the pool");
}

TEST_F(ObjectTest, KavraExceptionConstructorsSetTheResultCode)
{
    vantor::Class* klass = vantor::ClassOf<kavraengine::KavraException>();
    auto* plain = static_cast<kavraengine::KavraException*>(ScriptingObjectNew(klass));
    ScriptingObjectConstructAndLog(plain);
    EXPECT_EQ(plain->_HResult, kavraengine::kKavraExceptionHResult);
    EXPECT_GT(plain->_message->length, 0);
    const vantor::Method* withMessage = nullptr;
    for (uint32_t i = 0; i < klass->methodCount; ++i)
        if (std::string(klass->methods[i]->name) == ".ctor" && klass->methods[i]->parameterCount == 1)
            withMessage = klass->methods[i];
    ASSERT_NE(withMessage, nullptr);
    auto* e = static_cast<kavraengine::KavraException*>(ScriptingObjectNew(klass));
    void* arguments[1] = {vantor::StringNew("broken")};
    vantor::Object* exception = nullptr;
    vantor::RuntimeInvoke(withMessage, e, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(ScriptingUtf8(e->_message.ptr), "broken");
    EXPECT_EQ(e->_HResult, static_cast<int32_t>(0x80004003u));
}
} // namespace
} // namespace enginetest
