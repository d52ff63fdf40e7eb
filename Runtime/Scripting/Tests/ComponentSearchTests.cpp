/*
 * Tests how components are found by managed type, how script messages and delayed invokes reach
 * behaviours, and how the native queries over game objects answer. The fixture registers doubles
 * for engine classes and rebuilds the map from class ID to scripting class, so searches by managed
 * type can lead to them. Most tests build a small hierarchy, run one search or send and compare
 * the result in order, because the order of components and children is part of what is checked.
 * Script receivers report through the shared TestScript log and action, so tests clear the log
 * before counting and reset the action once they are done.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Player/AssetBundle/AssetBundle.h"
#include "Runtime/Player/Utilities/GameObjectQueries.h"
#include "Runtime/Scripting/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingComponentSearch.h"
#include "Runtime/Scripting/ScriptingObjectQueries.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

namespace behaviourtest
{
namespace
{
// Engine classes under their IDs, and classes derived from Camera and Animation under free IDs.
template <int ID, class Base> class Double : public Base
{
public:
    using Super = Base;
    // GetClassID answers from this constant, so the ID known to the class and the one an object
    // reports can't drift apart.
    static constexpr int kClassID = ID;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<Double>(); }
    Double(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}
};
// BoxColliderDouble derives from this class, and that link is what lets a search for Collider find
// a BoxCollider.
class ColliderDouble : public Double<ClassID::Collider, Component>
{
public:
    using Double::Double;
};
using BoxColliderDouble = Double<ClassID::BoxCollider, ColliderDouble>;
class Animation : public Behaviour
{
    DECLARE_OBJECT_CLASS(Animation, Behaviour)
    Animation(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

protected:
    // The double belongs to no manager, so being enabled or disabled has nothing to add or remove.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
class Light : public Behaviour
{
    DECLARE_OBJECT_CLASS(Light, Behaviour)
    Light(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
// Tells exact matching from matching by derivation: a search that takes Camera exactly skips this
// class, one that accepts derived classes finds it. LayeredAnimation does the same for Animation.
class WideCamera : public Camera
{
public:
    using Super = Camera;
    static constexpr int kClassID = 200;
    static constexpr char kClassName[] = "WideCamera";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<WideCamera>(); }
    WideCamera(MemoryLabel label, ObjectCreateMode mode) : Camera(label, mode) {}
};
class LayeredAnimation : public Animation
{
public:
    using Super = Animation;
    static constexpr int kClassID = 201;
    static constexpr char kClassName[] = "LayeredAnimation";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<LayeredAnimation>(); }
    LayeredAnimation(MemoryLabel label, ObjectCreateMode mode) : Animation(label, mode) {}
};

// Turns a raise into its message so that a test can compare strings. Only managed exceptions are
// caught; another C++ exception passes through and fails the test. The fallback text makes a
// missing raise readable in the failure output.
template <class Body> std::string RaisedMessage(Body body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        char text[vantor::kExceptionMessageBufferSize];
        vantor::ExceptionGetMessageUtf8(e.GetObject(), text, sizeof(text));
        return text;
    }
    return "(nothing raised)";
}

class ComponentSearch : public ScriptBehaviourTest
{
protected:
    // Each base class stands ahead of the classes derived from it: Camera before WideCamera, the
    // colliders in order, Animation before LayeredAnimation.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Camera>();
        RegisterClassCallbacksOf<ColliderDouble>();
        RegisterClassCallbacksOf<BoxColliderDouble>();
        RegisterClassCallbacksOf<Animation>();
        RegisterClassCallbacksOf<Light>();
        RegisterClassCallbacksOf<WideCamera>();
        RegisterClassCallbacksOf<LayeredAnimation>();
        AssetBundle::AddClassCallbacks();
    }

    // The rebuild follows the base set-up because it needs the scripting manager to be there.
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        GetScriptingManagerPtr()->RebuildClassIDToScriptingClass();
    }

    // The game objects go first, while the scripting set-up they were made under still stands.
    void TearDown() override
    {
        DestroyRootGameObjects();
        ScriptBehaviourTest::TearDown();
    }

    // Each hierarchy once, from its root.
    static void DestroyRootGameObjects()
    {
        // Collects first and destroys afterwards, since destroying a hierarchy changes the set of
        // objects being walked. IDs are kept instead of pointers: if destroying one root takes
        // another with it, the look-up gives null and that root is skipped.
        std::vector<Object*> gameObjects;
        Object::FindAllDerivedObjects(ClassID::GameObject, &gameObjects, false);
        std::vector<int> roots;
        for (Object* object : gameObjects)
        {
            Transform* transform = static_cast<GameObject*>(object)->GetTransformPtr();
            // An object without a transform has no parent to be destroyed with, so it counts as a
            // root.
            if (transform == nullptr || transform->GetParent() == nullptr)
                roots.push_back(object->GetInstanceID());
        }
        for (int id : roots)
            if (GameObject* root = ObjectDynamicCast<GameObject>(Object::LookupInstanceID(id)))
                DestroyGameObjectHierarchy(*root);
    }

    // The error text from AddComponent goes into the failure message. The null pointer is still
    // returned then, as EXPECT doesn't stop the caller.
    static Component* AddEngine(GameObject& gameObject, int classID)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return component;
    }

    // The active flag belongs to the child itself. A child made active under an inactive parent is
    // still inactive in the hierarchy, which the match table relies on for Bolt.
    static GameObject& Child(GameObject& parent, const char* name, bool active = true)
    {
        GameObject& child = MakeGameObject(name, active);
        child.GetTransform().SetParent(parent.GetTransformPtr());
        return child;
    }

    // The script without a namespace.
    static ScriptBehaviour* AddOutsider(GameObject& gameObject)
    {
        // The script asset is made at the first use only; later calls in the same test find it by
        // its class and share it.
        ScriptingClassPtr klass = BehaviourTestClass("", "Outsider");
        if (FindScriptForClass(klass) == nullptr)
            CreateScriptAssetForClass(klass)->SetName("Outsider");
        return static_cast<ScriptBehaviour*>(
            AddComponent(gameObject, ClassID::ScriptBehaviour, ToScripting(klass), nullptr));
    }

    static ScriptingObjectPtr TypeOf(const char* nameSpace, const char* name)
    {
        return ScriptingClassGetSystemType(BehaviourTestClass(nameSpace, name));
    }

    // The class names of the found components, for scripts their script class.
    static std::string Names(const DynamicArray<Component*>& found)
    {
        // Keeps the order of the list, for example "Car.Camera Car.WideCamera", so comparing the
        // text checks order and completeness at once. An empty list gives "".
        std::string names;
        for (Component* component : found)
        {
            names += names.empty() ? "" : " ";
            names += component->GetGameObject().GetName();
            names += ".";
            if (auto* behaviour = ObjectDynamicCast<ScriptBehaviour>(component))
                names += ScriptingClassGetName(behaviour->GetClass());
            else
                names += component->GetClassName();
        }
        return names;
    }
};

TEST_F(ComponentSearch, ClassifyingTellsEngineClassesFromScripts)
{
    // The kind tells which other field to read: classID for an engine class, klass for a script
    // class.
    ScriptingSearchKey camera = ClassifyScriptingClass(BehaviourTestClass("KavraEngine", "Camera"));
    EXPECT_EQ(camera.kind, ScriptingSearchKey::kEngineClass);
    EXPECT_EQ(camera.classID, ClassID::Camera);
    ScriptingSearchKey script = ClassifyScriptingClass(Game("Recorder"));
    EXPECT_EQ(script.kind, ScriptingSearchKey::kScriptClass);
    EXPECT_EQ(script.klass, Game("Recorder"));
}

TEST_F(ComponentSearch, MatchTable)
{
    // Car (Camera, WideCamera, Animation, LayeredAnimation, BoxCollider, SingleDerived, Recorder)
    //   Wheel (BoxCollider, SingleBase)    Trunk, inactive (Collider-derived BoxCollider, SingleDerived)
    //     Nut (Camera)                       Bolt (Recorder)
    GameObject& car = MakeGameObject("Car");
    // The order of these calls is the order in which the expected strings below name the
    // components.
    AddEngine(car, ClassID::Camera);
    AddEngine(car, 200);
    AddEngine(car, ClassID::Animation);
    AddEngine(car, 201);
    AddEngine(car, ClassID::BoxCollider);
    Add(car, "SingleDerived");
    Add(car, "Recorder");
    GameObject& wheel = Child(car, "Wheel");
    AddEngine(wheel, ClassID::BoxCollider);
    Add(wheel, "SingleBase");
    GameObject& nut = Child(wheel, "Nut");
    AddEngine(nut, ClassID::Camera);
    GameObject& trunk = Child(car, "Trunk", false);
    AddEngine(trunk, ClassID::BoxCollider);
    Add(trunk, "SingleDerived");
    GameObject& bolt = Child(trunk, "Bolt");
    Add(bolt, "Recorder");

    struct Case
    {
        GameObject* from;
        const char* nameSpace;
        const char* name;
        bool recursive, includeInactive, parents;
        const char* expected;
    };
    // Camera and Animation match exactly, so WideCamera and LayeredAnimation are missing from
    // their rows, while Collider, Behaviour and the script classes also accept derived classes.
    // The parent searches start at the object itself and climb, so from Nut its own camera comes
    // before Car's.
    const Case cases[] = {
        {&car, "KavraEngine", "Camera", false, false, false, "Car.Camera"},
        {&car, "KavraEngine", "Animation", false, false, false, "Car.Animation"},
        {&car, "KavraEngine", "Collider", false, false, false, "Car.BoxCollider"},
        {&car, "KavraEngine", "Behaviour", false, false, false,
         "Car.Camera Car.WideCamera Car.Animation Car.LayeredAnimation Car.SingleDerived Car.Recorder"},
        {&car, "Game", "SingleBase", false, false, false, "Car.SingleDerived"},
        {&car, "Game", "SingleDerived", false, false, false, "Car.SingleDerived"},
        {&car, "Game", "SingleBase", true, false, false, "Car.SingleDerived Wheel.SingleBase"},
        {&car, "Game", "SingleBase", true, true, false,
         "Car.SingleDerived Wheel.SingleBase Trunk.SingleDerived"},
        {&car, "KavraEngine", "Collider", true, false, false, "Car.BoxCollider Wheel.BoxCollider"},
        {&car, "KavraEngine", "Collider", true, true, false,
         "Car.BoxCollider Wheel.BoxCollider Trunk.BoxCollider"},
        // Bolt is active itself but inactive in the hierarchy.
        {&car, "Game", "Recorder", true, false, false, "Car.Recorder"},
        {&car, "Game", "Recorder", true, true, false, "Car.Recorder Bolt.Recorder"},
        {&trunk, "Game", "Recorder", false, false, false, ""},
        {&nut, "KavraEngine", "Camera", true, false, true, "Nut.Camera Car.Camera"},
        {&nut, "KavraEngine", "Collider", true, false, true, "Wheel.BoxCollider Car.BoxCollider"},
        {&bolt, "Game", "SingleBase", true, true, true, "Trunk.SingleDerived Car.SingleDerived"},
        // Each level applies its own activity test.
        {&bolt, "Game", "SingleBase", true, false, true, "Car.SingleDerived"},
    };
    for (const Case& c : cases)
    {
        // A new list for each row, so that no result can carry over into the next.
        DynamicArray<Component*> found;
        FindComponentsOfType(*c.from, TypeOf(c.nameSpace, c.name), true, c.recursive, c.includeInactive,
                             c.parents, found);
        EXPECT_EQ(Names(found), c.expected)
            << c.from->GetName() << " " << c.name << " recursive=" << c.recursive
            << " inactive=" << c.includeInactive << " parents=" << c.parents;
    }
}

TEST_F(ComponentSearch, ElementClassFollowsTheUseTypeFlag)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Recorder");
    DynamicArray<Component*> found;
    // The return value is the element class for the result array: the searched class when the flag
    // is true, Component when it is false. The flag doesn't change which components are looked
    // for.
    EXPECT_EQ(FindComponentsOfType(car, TypeOf("Game", "Recorder"), true, false, true, false, found),
              Game("Recorder"));
    EXPECT_EQ(FindComponentsOfType(car, TypeOf("Game", "Recorder"), false, false, true, false, found),
              BehaviourTestClass("KavraEngine", "Component"));

    ScriptingArrayPtr typed = GetComponentsAsArray(car, TypeOf("Game", "Recorder"), true, false, true, false);
    ASSERT_EQ(ScriptingArrayGetLength(typed), 1u);
    // Index 0 on the game object is its Transform, so the Recorder added above is at index 1.
    EXPECT_EQ(ScriptingArrayGetElement(typed, 0),
              ToVantor(car.GetComponentPtrAtIndex(1)->GetCachedScriptingObject()));
    EXPECT_EQ(ScriptingObjectGetClass(typed), ScriptingClassGetArrayClass(Game("Recorder"), 1));
    ScriptingArrayPtr plain =
        GetComponentsAsArray(car, TypeOf("Game", "Recorder"), false, false, true, false);
    EXPECT_EQ(ScriptingObjectGetClass(plain),
              ScriptingClassGetArrayClass(BehaviourTestClass("KavraEngine", "Component"), 1));
    // No match gives an array of length 0, not null, so the caller can read its length without a
    // test.
    ScriptingArrayPtr none =
        GetComponentsAsArray(car, TypeOf("KavraEngine", "Camera"), true, false, true, false);
    EXPECT_EQ(ScriptingArrayGetLength(none), 0u);
}

TEST_F(ComponentSearch, SingleLookUpsIncludeInactiveGameObjects)
{
    // These look-ups take no activity argument, and an inactive object still answers.
    GameObject& trunk = MakeGameObject("Trunk", false);
    Component* box = AddEngine(trunk, ClassID::BoxCollider);
    ScriptBehaviour* derived = Add(trunk, "SingleDerived");
    // The base class is asked for and the derived component comes back, for an engine class here
    // and for a script class in the next line.
    EXPECT_EQ(GetComponentOfType(trunk, TypeOf("KavraEngine", "Collider")), ScriptingWrapperForObject(box));
    EXPECT_EQ(GetComponentOfType(trunk, TypeOf("Game", "SingleBase")), derived->GetInstance());
    EXPECT_EQ(GetComponentOfClass(trunk, Game("SingleDerived")), derived->GetInstance());
    EXPECT_EQ(GetComponentOfType(trunk, TypeOf("KavraEngine", "Camera")), nullptr);
    // A null class simply finds nothing, whereas a null type object given to GetComponentOfType
    // raises, as the next test shows.
    EXPECT_EQ(GetComponentOfClass(trunk, nullptr), nullptr);
}

TEST_F(ComponentSearch, NullArgumentsRaise)
{
    GameObject& car = MakeGameObject("Car");
    using vantor::List;
    using vantor::Ref;
    auto* list = List<Ref<vantor::Object>>::New();
    ScriptingObjectPtr type = TypeOf("Game", "Recorder");
    EXPECT_EQ(RaisedMessage([&] { GetComponentOfType(car, nullptr); }), "Type cannot be null.");
    EXPECT_EQ(RaisedMessage([&] { GetComponentsAsArray(car, nullptr, true, false, true, false); }),
              "Type cannot be null.");
    // Each of the two list calls has just one null argument, so the message shows which check
    // fired.
    EXPECT_EQ(RaisedMessage([&] { GetComponentsIntoList(car, nullptr, type, false, true, false, list); }),
              "Type cannot be null.");
    EXPECT_EQ(RaisedMessage([&] { GetComponentsIntoList(car, type, type, false, true, false, nullptr); }),
              "The results list cannot be null");
}

TEST_F(ComponentSearch, ListsAreFilledClearedAndVersioned)
{
    using vantor::List;
    using vantor::Ref;
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* first = Add(car, "Recorder");
    ScriptBehaviour* second = Add(car, "Recorder");
    ScriptingObjectPtr type = TypeOf("Game", "Recorder");

    // Empty list: items grown to the count.
    auto* list = List<Ref<vantor::Object>>::New();
    GetComponentsIntoList(car, type, type, false, true, false, list);
    ASSERT_EQ(list->_size, 2);
    // Filling the list counts as one change however many items it gets: two components, and the
    // version goes from 0 to 1.
    EXPECT_EQ(list->_version, 1);
    ASSERT_GE(ScriptingArrayGetLength(list->_items.Get()), 2u);
    EXPECT_EQ(ScriptingArrayGetElement(list->_items.Get(), 0), first->GetInstance());
    EXPECT_EQ(ScriptingArrayGetElement(list->_items.Get(), 1), second->GetInstance());

    // A longer items array is kept; stale items beyond the count are cleared.
    for (int i = 0; i < 5; ++i)
        List<Ref<vantor::Object>>::Add(list, first->GetInstance(), nullptr);
    // The list now counts 7 items, 2 from the search and 5 added by hand. Array and version are
    // remembered to show that the next fill reuses the one and raises the other by one.
    ScriptingArrayPtr items = list->_items.Get();
    const int32_t version = list->_version;
    // Leaves one Recorder on the car, so the next fill shrinks the count from 7 to 1.
    DestroyObjectImmediate(second, false);
    GetComponentsIntoList(car, type, type, false, true, false, list);
    EXPECT_EQ(list->_items.Get(), items);
    EXPECT_EQ(list->_size, 1);
    EXPECT_EQ(list->_version, version + 1);
    EXPECT_EQ(ScriptingArrayGetElement(items, 0), first->GetInstance());
    // Runs to the length of the array and not to _size, because leftovers would sit beyond the
    // count.
    for (uint32_t i = 1; i < ScriptingArrayGetLength(items); ++i)
        EXPECT_EQ(ScriptingArrayGetElement(items, int(i)), nullptr) << i;
}

TEST_F(ComponentSearch, AssetBundleLoadsByClassThroughTheHooks)
{
    // Installed before the first load by class and taken out again at the end, since the hooks are
    // shared state that would outlive this test.
    InstallAssetBundleScriptingHooks();
    GameObject& car = MakeGameObject("Car");
    Component* box = AddEngine(car, ClassID::BoxCollider);
    ScriptBehaviour* recorder = Add(car, "SingleDerived");
    AssetBundle* bundle = Make<AssetBundle>();
    AssetInfo info;
    // The bundle entry names only the game object. The components found below are reached through
    // it and have no entry of their own.
    info.asset.SetInstanceID(car.GetInstanceID());
    bundle->m_Container.emplace("car", info);

    auto load = [&](const char* nameSpace, const char* name)
    { return bundle->Load("car", ToScripting(BehaviourTestClass(nameSpace, name))); };
    // GameObject and its base Object give the object itself. A component class gives the matching
    // component on it, derived ones included, and null if there is none.
    EXPECT_EQ(load("KavraEngine", "GameObject"), &car);
    EXPECT_EQ(load("KavraEngine", "Object"), &car);
    EXPECT_EQ(load("KavraEngine", "Collider"), box);
    EXPECT_EQ(load("Game", "SingleBase"), recorder);
    EXPECT_EQ(load("KavraEngine", "Camera"), nullptr);
    SetAssetBundleScriptingHooks(nullptr);
    // DestroyRootGameObjects covers game objects only, so the bundle is destroyed by hand.
    DestroyObjectImmediate(bundle, true);
}

// Messages by name and invokes
// ---------------------------------------------------------------------------------------------------------

class ScriptMessagesTest : public ComponentSearch
{
protected:
    // The method name and the delay are valid, so the repeat rate alone can cause the raise.
    static std::string RaisedByInvoke(ScriptBehaviour& behaviour, float repeatRate)
    {
        return RaisedMessage([&] { ScheduleInvoke(behaviour, "NoArgs", 0.0f, repeatRate); });
    }
};

TEST_F(ScriptMessagesTest, SendReachesActiveGameObjectsOnlyAndIgnoresTheEnabledState)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* caller = Add(car, "Caller");
    // A disabled behaviour still gets messages; what counts is whether its game object is active.
    caller->SetEnabled(false);
    GameObject& trunk = Child(car, "Trunk", false);
    Add(trunk, "Caller");
    // Adding the scripts may already have logged events, so the log is emptied before the sends
    // are compared.
    TestScript().log.clear();

    EXPECT_FALSE(SendScriptMessage(trunk, "NoArgs", nullptr));
    EXPECT_EQ(JoinLog(), "");
    // Trunk is a child of Car and has a receiver too, but it is inactive. The single "NoArgs" in
    // the log is Car's, and one receiver is enough for true.
    EXPECT_TRUE(BroadcastScriptMessage(car, "NoArgs", nullptr));
    EXPECT_EQ(JoinLog(), "NoArgs");
    EXPECT_FALSE(SendScriptMessage(car, "Missing", nullptr));
    // The cast settles which overload is called. A null name is answered with false, like a name
    // that no script has.
    EXPECT_FALSE(SendScriptMessage(car, static_cast<const char*>(nullptr), nullptr));
    EXPECT_TRUE(SendScriptMessage(car, std::string("TakesObject"), caller->GetInstance()));
    // The log was not cleared in between, so the first entry is still the one from the broadcast.
    EXPECT_EQ(JoinLog(), "NoArgs TakesObject:Caller");
}

TEST_F(ScriptMessagesTest, ReceiverDestroyingItsGameObjectEndsTheSend)
{
    GameObject& car = MakeGameObject("Car");
    Add(car, "Caller");
    // The second receiver is there to show that the send stops: it must add nothing to the log
    // once the first has destroyed the object.
    Add(car, "Caller");
    TestScript().log.clear();
    TestScript().action = [](ScriptBehaviour* behaviour, const std::string&)
    { DestroyGameObjectHierarchy(behaviour->GetGameObject()); };
    // Read before the send, because the reference dangles once the receiver has run.
    const int carID = car.GetInstanceID();
    // Still true, since one behaviour received the message before the object went.
    EXPECT_TRUE(SendScriptMessage(car, "NoArgs", nullptr));
    TestScript().action = nullptr;
    EXPECT_EQ(JoinLog(), "NoArgs");
    EXPECT_EQ(Object::LookupInstanceID(carID), nullptr);
}

TEST_F(ScriptMessagesTest, ReceiverDestroyingOtherObjectsDoesNotEndTheSend)
{
    GameObject& car = MakeGameObject("Car");
    GameObject& other = MakeGameObject("Other");
    ScriptBehaviour* first = Add(car, "Caller");
    ScriptBehaviour* second = Add(car, "Caller");
    ScriptBehaviour* third = Add(car, "Caller");
    std::vector<ScriptBehaviour*> receivers;
    // The first receiver removes an unrelated game object and its own neighbour. Only the end of
    // the object being sent to may stop the send, so third is still reached, and second is
    // skipped.
    TestScript().action = [&](ScriptBehaviour* behaviour, const std::string&)
    {
        receivers.push_back(behaviour);
        if (behaviour == first)
        {
            DestroyGameObjectHierarchy(other);
            DestroyObjectImmediate(second, false);
        }
    };
    EXPECT_TRUE(SendScriptMessage(car, "NoArgs", nullptr));
    // The lambda holds references to locals of this test, so it is removed before they go out of
    // scope; events during the tear-down could otherwise still call it.
    TestScript().action = nullptr;
    EXPECT_EQ(receivers, (std::vector<ScriptBehaviour*>{first, third}));
}

// Behaviours of one class side by side, classes with and without the method between them, changed between
// sends and by a receiver during a send: each send asks every behaviour's class as it is then.
TEST_F(ScriptMessagesTest, SendFollowsTheComponentsAndScriptsAsTheyAreWhenReached)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* first = Add(car, "Caller");
    ScriptBehaviour* second = Add(car, "Caller");
    ScriptBehaviour* without = Add(car, "SingleBase");
    ScriptBehaviour* outsider = AddOutsider(car);
    ScriptBehaviour* last = Add(car, "Caller");
    std::vector<ScriptBehaviour*> receivers;
    // A step to run inside the next send, once, from the first behaviour that receives it.
    std::function<void(ScriptBehaviour*)> during;
    TestScript().action = [&](ScriptBehaviour* behaviour, const std::string& event)
    {
        // The action also sees other events of the test scripts, such as those from adding a
        // component during a send.
        if (event != "NoArgs")
            return;
        receivers.push_back(behaviour);
        // The exchange empties during before the step runs, so later receivers of the same send
        // don't repeat it.
        if (during)
            std::exchange(during, nullptr)(behaviour);
    };
    auto send = [&]
    {
        receivers.clear();
        const bool received = SendScriptMessage(car, "NoArgs", nullptr);
        // The returned flag has to match what was seen: true exactly when at least one behaviour
        // received.
        EXPECT_EQ(received, !receivers.empty());
        return receivers;
    };
    using List = std::vector<ScriptBehaviour*>;
    // Five behaviours, four receivers: SingleBase has no such method and is passed over without
    // ending the send.
    EXPECT_EQ(send(), (List{first, second, outsider, last}));
    EXPECT_FALSE(SendScriptMessage(car, "Missing", nullptr));

    // One removed, one added between sends.
    DestroyObjectImmediate(second, false);
    // Goes to the end of the component list and therefore receives last.
    ScriptBehaviour* added = Add(car, "Caller");
    EXPECT_EQ(send(), (List{first, outsider, last, added}));

    // Scripts swapped between sends: the class that lacked the method now has it and the other way round.
    first->SetScriptByClass(Game("SingleBase"));
    // Both behaviours keep their place in the component list and only their script changes, so
    // without now receives first.
    without->SetScriptByClass(Game("Caller"));
    EXPECT_EQ(send(), (List{without, outsider, last, added}));

    // The first receiver takes the method from a later behaviour, gives it to an earlier one (passed
    // already) and attaches one more: the later one is skipped, the attached one receives.
    ScriptBehaviour* attached = nullptr;
    // Runs while without is receiving. At that point first has been passed, last is still ahead,
    // and attached lands at the end where the send will still come by.
    during = [&](ScriptBehaviour*)
    {
        last->SetScriptByClass(Game("SingleBase"));
        first->SetScriptByClass(Game("Caller"));
        attached = Add(car, "Caller");
    };
    const List swapped = send();
    ASSERT_NE(attached, nullptr);
    EXPECT_EQ(swapped, (List{without, outsider, added, attached}));
    // The next send starts from the front again and so reaches first, which got the method back
    // too late for the send before.
    EXPECT_EQ(send(), (List{first, without, outsider, added, attached}));
    TestScript().action = nullptr;
}

// A parameterless receiver ignores the value; one that raises is reported and the send goes on; one that
// returns an enumerator has its coroutine started, each behaviour its own.
TEST_F(ScriptMessagesTest, SendReportsRaisingReceiversAndStartsReturnedCoroutines)
{
    // Static because the callback below has no captures and can't reach a local. It also outlives
    // one run of the test, hence the clear further down.
    static std::vector<ScriptBehaviour*> s_Started;
    // Static as well, since only its address is handed over and it must stay valid after this
    // function returns.
    static const ScriptBehaviourServices services = []
    {
        // The braces set the remaining callbacks to null.
        ScriptBehaviourServices recording{};
        recording.startCoroutine = [](ScriptBehaviour& behaviour, ScriptingObjectPtr, ScriptingMethod method)
        {
            EXPECT_STREQ(ScriptingMethodGetName(method), "Routine");
            s_Started.push_back(&behaviour);
            // The cast gives the lambda the return type void*; a bare nullptr would make it
            // std::nullptr_t, which doesn't fit the callback.
            return static_cast<void*>(nullptr);
        };
        return recording;
    }();
    SetScriptBehaviourServices(&services);
    s_Started.clear();
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* first = Add(car, "Caller");
    ScriptBehaviour* second = Add(car, "Caller");
    std::vector<ScriptBehaviour*> receivers;
    TestScript().action = [&](ScriptBehaviour* behaviour, const std::string& event)
    {
        if (event != "NoArgs")
            return;
        receivers.push_back(behaviour);
        // Only the first behaviour raises, so the second entry in receivers proves that the send
        // went on.
        if (behaviour == first)
            vantor::RaiseByName("System", "InvalidOperationException", "first receiver failed");
    };
    using List = std::vector<ScriptBehaviour*>;
    {
        ScopedLogCapture log;
        // True although a receiver raised: the message was delivered, and the exception ends up in
        // the log instead of reaching the caller.
        EXPECT_TRUE(SendScriptMessage(car, "NoArgs", ScriptingStringNew("ignored")));
        EXPECT_EQ(receivers, (List{first, second}));
        ASSERT_EQ(log.Count(), 1u) << log.All();
        EXPECT_NE(log.All().find("InvalidOperationException: first receiver failed"), std::string::npos)
            << log.All();
    }
    TestScript().action = nullptr;
    {
        // A new capture, so the exception reported above doesn't count here.
        ScopedLogCapture log;
        TestScript().log.clear();
        EXPECT_TRUE(SendScriptMessage(car, "Routine", nullptr));
        EXPECT_EQ(s_Started, (List{first, second}));
        // The body runs only when the coroutine steps it.
        EXPECT_EQ(JoinLog(), "");
        // Returning an enumerator is a normal result and leaves nothing in the log.
        EXPECT_EQ(log.Count(), 0u) << log.All();
    }
}

TEST_F(ScriptMessagesTest, BroadcastKeepsTheReceiversChosenBeforeSending)
{
    // Car: Front, Middle, Back. Front's receiver moves Middle to the root and destroys Back.
    GameObject& car = MakeGameObject("Car");
    GameObject& front = Child(car, "Front");
    GameObject& middle = Child(car, "Middle");
    GameObject& back = Child(car, "Back");
    Add(front, "Caller");
    Add(middle, "Caller");
    Add(back, "Caller");
    std::vector<std::string> receivers;
    TestScript().action = [&](ScriptBehaviour* behaviour, const std::string&)
    {
        GameObject& gameObject = behaviour->GetGameObject();
        // The name is copied because Back's object is gone by the time the list is compared.
        receivers.push_back(gameObject.GetName());
        if (&gameObject == &front)
        {
            // Middle is no longer below Car when its turn comes but still receives, because it was
            // chosen beforehand. Back was chosen too, but it no longer exists and is skipped.
            middle.GetTransform().SetParent(nullptr);
            DestroyGameObjectHierarchy(back);
        }
    };
    EXPECT_TRUE(BroadcastScriptMessage(car, "NoArgs", nullptr));
    TestScript().action = nullptr;
    EXPECT_EQ(receivers, (std::vector<std::string>{"Front", "Middle"}));
}

TEST_F(ScriptMessagesTest, InvokesRunInTheUpdatePassesByName)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* caller = Add(car, "Caller");
    ScriptBehaviour* other = AddOutsider(car);
    TestScript().log.clear();
    DelayedCallManager& calls = GetDelayedCallManager();
    // The counts below are relative to this one, so entries already in the queue don't matter.
    const int before = calls.GetEntryCount();

    // A delay of 0 doesn't mean at once: the call waits in the queue for an update pass, as the
    // empty log shows. A repeat rate of 0 makes it a single call.
    ScheduleInvoke(*caller, "NoArgs", 0.0f, 0.0f);
    ScheduleInvoke(*caller, "TakesInt", 0.0f, 0.0f); // takes a parameter: nothing when due
    ScheduleInvoke(*caller, "Missing", 0.0f, 0.0f);
    ScheduleInvoke(*other, "NoArgs", 0.0f, 0.0f);
    EXPECT_EQ(JoinLog(), "");
    // All four are queued, "Missing" included: scheduling doesn't check that the method exists.
    EXPECT_EQ(calls.GetEntryCount(), before + 4);

    // Only this behaviour's entries of exactly that name go.
    CancelScheduledInvoke(*caller, "NoArg");
    EXPECT_EQ(calls.GetEntryCount(), before + 4);
    // Two entries carry this name, but the other one belongs to the outsider and stays, so the
    // count drops by one only.
    CancelScheduledInvoke(*caller, "NoArgs");
    EXPECT_EQ(calls.GetEntryCount(), before + 3);

    // The start-up pass runs none of these entries; they wait for the dynamic one.
    calls.Update(kRunStartupFrame);
    EXPECT_EQ(JoinLog(), "");
    calls.Update(kRunDynamicFrameRate);
    // The one "NoArgs" comes from the outsider. TakesInt and Missing came due as well and did
    // nothing, yet they left the queue, so the count is back at its start.
    EXPECT_EQ(JoinLog(), "NoArgs");
    EXPECT_EQ(calls.GetEntryCount(), before);
}

TEST_F(ScriptMessagesTest, RepeatingInvokesStayQueuedUntilTheBehaviourGoes)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* caller = Add(car, "Caller");
    TestScript().log.clear();
    DelayedCallManager& calls = GetDelayedCallManager();
    const int before = calls.GetEntryCount();
    // A repeat rate above 0 keeps the entry: it runs in the first pass and is still counted
    // afterwards.
    ScheduleInvoke(*caller, "NoArgs", 0.0f, 2.0f);
    // Invokes run in the fixed pass too, not just in the dynamic one of the test before.
    calls.Update(kRunFixedFrameRate);
    EXPECT_EQ(JoinLog(), "NoArgs");
    EXPECT_EQ(calls.GetEntryCount(), before + 1);

    DestroyGameObjectHierarchy(car);
    calls.Update(kRunDynamicFrameRate);
    EXPECT_EQ(JoinLog(), "NoArgs");
}

TEST_F(ScriptMessagesTest, BadRepeatRatesRaiseAndQueueNothing)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* caller = Add(car, "Caller");
    const int before = GetDelayedCallManager().GetEntryCount();
    // The limit itself is refused: 0.00001 raises just as smaller values do. NaN is in the list
    // because each ordered comparison with it is false, so a check written as "rate <= limit"
    // would let it through. A rate of 0 is missing on purpose, since it asks for a single call.
    for (float rate : {-1.0f, 0.00001f, 0.000001f, std::numeric_limits<float>::quiet_NaN(),
                       -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(RaisedByInvoke(*caller, rate), "Invoke repeat rate has to be larger than 0.00001F)")
            << rate;
    // The raise has to come before the entry is made, otherwise a refused invoke would still run.
    EXPECT_EQ(GetDelayedCallManager().GetEntryCount(), before);
    EXPECT_EQ(RaisedMessage([&] { ScheduleInvoke(*caller, nullptr, 0.0f, 0.0f); }), "(null)");
}

// Engine queries and descriptions
// ---------------------------------------------------------------------------------------------------------

using GameObjectQueriesTest = ComponentSearch;

TEST_F(GameObjectQueriesTest, MainCameraIsTheFirstEnabledExactCameraOnAMainCameraObject)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    // The tagged list puts new members first: Side, Off, Main.
    GameObject& main = MakeGameObject("Main");
    Component* camera = AddEngine(main, ClassID::Camera);
    // Tag 5 is the one registered as MainCamera in the last test of this file. Player below gets
    // 6, so its enabled camera must not be considered.
    main.SetTag(5);
    GameObject& off = MakeGameObject("Off");
    static_cast<Behaviour*>(AddEngine(off, ClassID::Camera))->SetEnabled(false);
    off.SetTag(5);
    GameObject& side = MakeGameObject("Side");
    // WideCamera derives from Camera and is enabled, but the look-up wants the exact class, so
    // Side is passed over although it is first in the list.
    AddEngine(side, 200);
    side.SetTag(5);
    GameObject& player = MakeGameObject("Player");
    AddEngine(player, ClassID::Camera);
    player.SetTag(6);

    DynamicArray<GameObject*> tagged;
    // Put in beforehand to show that the query appends: 1 + 3 gives the 4 entries checked below.
    tagged.push_back(&player);
    FindGameObjectsWithTag(5, tagged);
    ASSERT_EQ(tagged.size(), 4u);
    EXPECT_EQ(tagged[0], &player); // appended to what the list held
    EXPECT_EQ(tagged[1], &side);
    EXPECT_EQ(tagged[2], &off);
    EXPECT_EQ(tagged[3], &main);
    // Goes through Side (derived class), Off (disabled) and then Main, the first that meets all
    // conditions.
    EXPECT_EQ(FindMainCamera(), camera);
}

TEST_F(GameObjectQueriesTest, HierarchyWalks)
{
    // Car (BoxCollider) > Wheel, inactive (BoxCollider, Camera) > Nut (Camera, WideCamera)
    GameObject& car = MakeGameObject("Car");
    Component* carBox = AddEngine(car, ClassID::BoxCollider);
    GameObject& wheel = Child(car, "Wheel");
    Component* wheelBox = AddEngine(wheel, ClassID::BoxCollider);
    Component* wheelCamera = AddEngine(wheel, ClassID::Camera);
    GameObject& nut = Child(wheel, "Nut");
    Component* nutCamera = AddEngine(nut, ClassID::Camera);
    Component* nutWide = AddEngine(nut, 200);
    // Nut stays active itself but is now inactive in the hierarchy. The walks without an activity
    // argument still see both.
    wheel.SetActive(false);

    // Starts at the object itself and climbs to the nearest match, ignoring activity: Nut has no
    // box, the inactive Wheel has one, and Car's isn't reached.
    EXPECT_EQ(FindComponentInParents(nut, ClassID::BoxCollider), wheelBox);
    EXPECT_EQ(FindComponentInParents(car, ClassID::BoxCollider), carBox);
    // The walk up compares the class exactly, so the BoxColliders above don't count as Collider.
    EXPECT_EQ(FindComponentInParents(nut, ClassID::Collider), nullptr);
    EXPECT_EQ(FindComponentInParents(nut, ClassID::Camera), nutCamera);

    DynamicArray<Component*> found;
    // The walk down accepts derived classes, so Collider finds the box. With false, Wheel and all
    // below it are left out.
    GetComponentsInChildren(car, false, ClassID::Collider, found);
    EXPECT_EQ(std::vector<Component*>(found.begin(), found.end()), (std::vector<Component*>{carBox}));
    found.clear();
    // Parents come before their children and the components keep their order on each object. The
    // WideCamera is included as a derived class.
    GetComponentsInChildren(car, true, ClassID::Camera, found);
    EXPECT_EQ(std::vector<Component*>(found.begin(), found.end()),
              (std::vector<Component*>{wheelCamera, nutCamera, nutWide}));
    found.clear();
    // The same hierarchy with an exact comparison: nutWide drops out, while the inactive objects
    // still count.
    GetComponentsOfExactClassInHierarchy(car, ClassID::Camera, found);
    EXPECT_EQ(std::vector<Component*>(found.begin(), found.end()),
              (std::vector<Component*>{wheelCamera, nutCamera}));
}

TEST_F(GameObjectQueriesTest, ComponentOfClassOrScript)
{
    GameObject& car = MakeGameObject("Car");
    Component* box = AddEngine(car, ClassID::BoxCollider);
    ScriptBehaviour* recorder = Add(car, "Recorder");
    ScriptBehaviour* derived = Add(car, "SingleDerived");
    EXPECT_EQ(GetComponentOfClassOrScript(car, ClassID::Collider, nullptr), box);
    // The script is matched by its class and derived classes count: SingleBase finds the
    // SingleDerived behaviour, though Recorder comes first on the object.
    EXPECT_EQ(GetComponentOfClassOrScript(car, ClassID::ScriptBehaviour, &ScriptFor("SingleBase")), derived);
    EXPECT_EQ(GetComponentOfClassOrScript(car, ClassID::ScriptBehaviour, &ScriptFor("Recorder")), recorder);
    EXPECT_EQ(GetComponentOfClassOrScript(car, ClassID::ScriptBehaviour, &ScriptFor("Caller")), nullptr);
    // Without a script the class ID alone isn't enough: null comes back, not the first script
    // behaviour.
    EXPECT_EQ(GetComponentOfClassOrScript(car, ClassID::ScriptBehaviour, nullptr), nullptr);
}

TEST_F(GameObjectQueriesTest, Descriptions)
{
    GameObject& car = MakeGameObject("Car");
    ScriptBehaviour* recorder = Add(car, "Recorder");
    ScriptBehaviour* outsider = AddOutsider(car);
    GameObject& lamp = MakeGameObject("Lamp");
    Component* light = AddEngine(lamp, ClassID::Light);
    // The text is the game object's name, then the class with its namespace in brackets. A class
    // without a namespace has no leading dot, as the outsider shows.
    EXPECT_EQ(GetObjectDescription(nullptr), "null");
    EXPECT_EQ(GetObjectDescription(recorder), "Car (Game.Recorder)");
    EXPECT_EQ(GetObjectDescription(outsider), "Car (Outsider)");
    EXPECT_EQ(GetObjectDescription(light), "Lamp (KavraEngine.Light)");
    EXPECT_EQ(GetObjectDescription(&lamp), "Lamp (KavraEngine.GameObject)");
}

TEST_F(GameObjectQueriesTest, TagsAndShaderPropertiesFromManagedStrings)
{
    // The fixture starts without the default tags.
    RegisterDefaultTag(5, "MainCamera");
    // The look-up returns the registered number for a known name and raises for an unknown one, so
    // its callers have no error value to test.
    EXPECT_EQ(TagFromNameOrThrow(ScriptingStringNew("MainCamera")), 5);
    EXPECT_EQ(RaisedMessage([] { TagFromNameOrThrow(ScriptingStringNew("Driver")); }),
              "Tag: Driver is not defined!");
    // Null gives -1 instead of raising, and a real name must never get that value.
    EXPECT_EQ(ShaderPropertyToID(nullptr), -1);
    const int id = ShaderPropertyToID(ScriptingStringNew("_PaintColor"));
    EXPECT_NE(id, -1);
    // A second managed string with the same text gives the same ID, so names are compared by
    // content and not by object.
    EXPECT_EQ(ShaderPropertyToID(ScriptingStringNew("_PaintColor")), id);
    EXPECT_NE(ShaderPropertyToID(ScriptingStringNew("_RimColor")), id);
}

} // namespace
} // namespace behaviourtest
