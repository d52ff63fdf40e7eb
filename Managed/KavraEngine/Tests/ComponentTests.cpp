/*
 * Runs the managed component, game object, light and transform wrappers against native objects,
 * with small native doubles taking the class IDs of several engine classes. A test typically
 * builds a hierarchy with the fixture's static helpers, adds native components by class ID, and
 * compares what a managed getter returns with the wrapper of that same native object. These
 * comparisons rely on one native object giving the same wrapper on each request. Errors raised by
 * managed calls are caught and compared by class name or message, and refusals that only log are
 * counted with a log capture.
 */
#include <string>
#include <vector>

#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Physics/Rigidbody2D.h"
#include "Managed/KavraEngine/Rendering/Light.h"
#include "Managed/KavraEngine/Tests/SceneTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Engine classes under their table IDs, and one class derived from Camera under a free ID.
template <int ID, class Base> class Double : public Base
{
public:
    using Super = Base;
    // One constant serves as the static ID and as the virtual answer of an instance, so the two
    // cannot drift apart. A Double built on another Double hides the inherited constant:
    // MeshRendererDouble reports MeshRenderer although its base reports Renderer.
    static constexpr int kClassID = ID;
    int GetClassID() const override { return kClassID; }
    // Inside the template, Double means the current instantiation, so each one registers itself.
    static void RegisterClass() { RegisterObjectClass<Double>(); }
    Double(MemoryLabel label, ObjectCreateMode mode) : Base(label, mode) {}
};
template <int ID> class BehaviourDouble : public Behaviour
{
public:
    using Super = Behaviour;
    static constexpr int kClassID = ID;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<BehaviourDouble>(); }
    BehaviourDouble(MemoryLabel label, ObjectCreateMode mode) : Behaviour(label, mode) {}

protected:
    // Both hooks are empty, so this double joins no manager and has nothing to undo when it is
    // taken out.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
class WideCamera : public ::Camera
{
public:
    using Super = ::Camera;
    // The query test adds this ID to the car and then expects get_camera to return null, although
    // the class inherits all of Camera.
    static constexpr int kClassID = 200;
    static constexpr char kClassName[] = "WideCamera";
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<WideCamera>(); }
    WideCamera(MemoryLabel label, ObjectCreateMode mode) : ::Camera(label, mode) {}
};
using AnimationDouble = BehaviourDouble<ClassID::Animation>;
// MeshRendererDouble derives from this class, which lets the query test ask for a renderer and get
// the mesh renderer back.
class RendererDouble : public Double<ClassID::Renderer, Component>
{
public:
    using Double::Double;
};
using MeshRendererDouble = Double<ClassID::MeshRenderer, RendererDouble>;
using RigidbodyDouble = Double<ClassID::Rigidbody, Component>;
using Rigidbody2DDouble = Double<ClassID::Rigidbody2D, Component>;
// Plays the same part for colliders: the BoxCollider double derives from it, and get_collider must
// find the box.
class ColliderDouble : public Double<ClassID::Collider, Component>
{
public:
    using Double::Double;
};
using BoxColliderDouble = Double<ClassID::BoxCollider, ColliderDouble>;
using ParticleSystemDouble = Double<ClassID::ParticleSystem, Component>;

// The fixture adds no state to its base. Its helpers are static and work on native objects, which
// W then shows as managed wrappers.
class ComponentTest : public SceneEngineTest
{
protected:
    void RegisterMoreClasses() override
    {
        // Light has no double in this file; LightMembers casts the added component to the engine's
        // own ::Light.
        RegisterCameraClasses();
        // Classes registered here come after any base that is also registered here: RendererDouble
        // before MeshRendererDouble, ColliderDouble before BoxColliderDouble. Keep that order when
        // adding a pair.
        RegisterClassCallbacksOf<WideCamera>();
        RegisterClassCallbacksOf<AnimationDouble>();
        RegisterClassCallbacksOf<RendererDouble>();
        RegisterClassCallbacksOf<MeshRendererDouble>();
        RegisterClassCallbacksOf<RigidbodyDouble>();
        RegisterClassCallbacksOf<Rigidbody2DDouble>();
        RegisterClassCallbacksOf<ColliderDouble>();
        RegisterClassCallbacksOf<BoxColliderDouble>();
        RegisterClassCallbacksOf<ParticleSystemDouble>();
    }

    // The object starts with a Transform as its one component, and the null closes the list of
    // component names. Tests can therefore call GetTransformPtr on it at once.
    static ::GameObject& Make(const char* name, bool active = true)
    {
        ::GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", nullptr);
        if (!active)
            gameObject->SetActive(false);
        return *gameObject;
    }
    // With active false, the child is switched off before it is attached to the parent, not
    // afterwards.
    static ::GameObject& Child(::GameObject& parent, const char* name, bool active = true)
    {
        ::GameObject& child = Make(name, active);
        child.GetTransform().SetParent(parent.GetTransformPtr());
        return child;
    }
    // A refused component fails the test with the engine's error text, but the expectation does
    // not stop it: the null is still returned, and the caller goes on with it.
    static ::Component* Add(::GameObject& gameObject, int classID)
    {
        EngineString error;
        ::Component* component = AddComponent(gameObject, classID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return component;
    }
    // The cast is unchecked, so T has to fit the managed class of the wrapper. The default of
    // ke::Object is enough where only the reference is compared.
    template <class T = ke::Object> static T* W(::Object* object)
    {
        return static_cast<T*>(ScriptingWrapperForObject(object));
    }
    // Turns a native class ID into the managed type object that the non-generic component searches
    // take as their argument.
    static vantor::Object* TypeOfClassID(int classID)
    {
        return ScriptingClassGetSystemType(GetClassIDScriptingClass(classID));
    }
    static std::string Utf8(vantor::ManagedString* text) { return ScriptingStringToUtf8(text); }
};

TEST_F(ComponentTest, QueriesByClassMatchExactOrDerivedAsTheTableSays)
{
    ::GameObject& car = Make("Car");
    ::Component* wide = Add(car, WideCamera::kClassID);
    ::Component* meshRenderer = Add(car, ClassID::MeshRenderer);
    ::Component* rigidbody = Add(car, ClassID::Rigidbody);
    ::Component* rigidbody2D = Add(Make("Board"), ClassID::Rigidbody2D);
    ::Component* collider = Add(car, ClassID::BoxCollider);
    ::Component* particles = Add(car, ClassID::ParticleSystem);
    ::Component* animation = Add(car, ClassID::Animation);
    // Several queries are asked twice, once through a component of the car and once through its
    // game object, and both routes must end at the same component.
    ke::Component* transform = W<ke::Component>(car.GetTransformPtr());
    ke::GameObject* carWrapper = W<ke::GameObject>(&car);
    EXPECT_EQ(transform->get_camera(), nullptr); // a class derived from Camera is not a camera here
    EXPECT_EQ(carWrapper->get_camera(), nullptr);
    EXPECT_EQ(transform->get_renderer(), W(meshRenderer));
    EXPECT_EQ(carWrapper->get_renderer(), W(meshRenderer));
    EXPECT_EQ(transform->get_rigidbody(), W(rigidbody));
    // The 2D body was added to Board, so the car has none. Asked from the body itself, the same
    // query returns the body's own wrapper.
    EXPECT_EQ(transform->get_rigidbody2D(), nullptr);
    EXPECT_EQ(W<ke::Component>(rigidbody2D)->get_rigidbody2D(), W<ke::Rigidbody2D>(rigidbody2D));
    EXPECT_EQ(transform->get_collider(), W(collider));
    EXPECT_EQ(carWrapper->get_collider(), W(collider));
    EXPECT_EQ(transform->get_particleSystem(), W(particles));
    EXPECT_EQ(transform->get_animation(), W(animation));
    // Classes that were never added to the car give null and raise nothing.
    EXPECT_EQ(transform->get_audio(), nullptr);
    EXPECT_EQ(transform->get_guiText(), nullptr);
    EXPECT_EQ(transform->get_guiTexture(), nullptr);
    EXPECT_EQ(transform->get_collider2D(), nullptr);
    // The light is asked for before and after one is added, so an earlier miss must not be
    // remembered.
    EXPECT_EQ(transform->get_light(), nullptr);
    ::Component* light = Add(car, ClassID::Light);
    EXPECT_EQ(transform->get_light(), W(light));
    EXPECT_EQ(carWrapper->get_light(), W(light));
    // Equality here is identity of managed objects: a transform's transform is itself, and both
    // ways round lead to the one game object wrapper.
    EXPECT_EQ(transform->GetTransform(), transform);
    EXPECT_EQ(transform->GetGameObject(), carWrapper);
    EXPECT_EQ(carWrapper->get_transform(), transform);
    EXPECT_NE(wide, nullptr);

    // The generic forms: the as-test gives null for a component of another class.
    EXPECT_EQ(carWrapper->GetComponent<ke::Light>(), W(light));
    EXPECT_EQ(transform->GetComponent<ke::Light>(), W(light));
    EXPECT_EQ(carWrapper->GetComponent<ke::Transform>(), transform);
    // The capture begins right before the refused call, so the single message counted below
    // belongs to that refusal.
    ScopedLogCapture log;
    EXPECT_EQ(carWrapper->AddComponent<ke::Transform>(), nullptr); // a second transform is refused
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ComponentTest, AComponentWithoutGameObjectHasNoTransformButANullGameObject)
{
    ::Component* loose = static_cast<::Component*>(
        ::Object::CreateByClassID(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
    // The component was created by class ID alone and never added to a game object. Its wrapper
    // works all the same, and the calls below differ in how they treat the missing owner.
    ke::Component* wrapper = W<ke::Component>(loose);
    EXPECT_EQ(wrapper->GetGameObject(), nullptr);
    Raised raised = Catch([&] { wrapper->GetTransform(); });
    EXPECT_EQ(raised.className, "KavraException");
    EXPECT_EQ(raised.message, "The component is not attached to any game object!");
    Raised tag = Catch([&] { wrapper->get_tag(); });
    EXPECT_EQ(tag.message, "The component is not attached to any game object!");
    // The wrapper outlives the native object. GetGameObject returned null while the component was
    // merely unattached, and raises once it is destroyed, so callers can tell the two states
    // apart.
    DestroySingleObject(loose);
    Raised dead = Catch([&] { wrapper->GetGameObject(); });
    EXPECT_EQ(dead.className, "NullReferenceException");
}

TEST_F(ComponentTest, Tags)
{
    ::GameObject& car = Make("Car");
    ke::Component* transform = W<ke::Component>(car.GetTransformPtr());
    EXPECT_EQ(Utf8(transform->get_tag()), "Untagged");
    transform->set_tag(vantor::StringNew("Player"));
    EXPECT_EQ(Utf8(transform->get_tag()), "Player");
    // An undefined name must be refused before anything is written: the tag still reads Player
    // afterwards.
    Raised unknown = Catch([&] { transform->set_tag(vantor::StringNew("Wheel")); });
    EXPECT_EQ(unknown.className, "KavraException");
    EXPECT_EQ(unknown.message, "Tag: Wheel is not defined!");
    EXPECT_EQ(Utf8(transform->get_tag()), "Player");
    // The native setter takes a number and accepts this one, so the failure appears only when the
    // tag is read back as a name.
    car.SetTag(12345); // a number without a name
    Raised unnamed = Catch([&] { transform->get_tag(); });
    EXPECT_EQ(unnamed.message, "GameObject has undefined tag!");
}

TEST_F(ComponentTest, SearchesInChildrenAndParentsSkipInactiveNodes)
{
    // Car (inactive child Trunk with a light below it), Front (no light) with Hub (light), Back
    // (light).
    ::GameObject& car = Make("Car");
    ::GameObject& trunk = Child(car, "Trunk");
    ::GameObject& lid = Child(trunk, "Lid");
    // Lid comes before Hub in the hierarchy, so its light would be the first hit if the search
    // entered Trunk.
    Add(lid, ClassID::Light);
    trunk.SetActive(false);
    ::GameObject& front = Child(car, "Front");
    ::GameObject& hub = Child(front, "Hub");
    ::Component* hubCollider = Add(hub, ClassID::Light);
    ::GameObject& back = Child(car, "Back");
    ::Component* backCollider = Add(back, ClassID::Light);
    // This is the type of Light, and hubCollider and backCollider are light components too.
    vantor::Object* collider = TypeOfClassID(ClassID::Light);

    ke::GameObject* carWrapper = W<ke::GameObject>(&car);
    // Hub lies deeper than Back and still wins, because the search finishes the subtree of Front
    // before it moves on to Back.
    EXPECT_EQ(carWrapper->GetComponentInSelfOrChildren(collider), W(hubCollider));
    // Lid was not switched off itself, but a search that starts at the inactive Trunk does not
    // reach it.
    EXPECT_EQ(W<ke::GameObject>(&trunk)->GetComponentInSelfOrChildren(collider), nullptr);
    EXPECT_EQ(W<ke::Component>(car.GetTransformPtr())->GetComponentInSelfOrChildren(collider),
              W(hubCollider));

    EXPECT_EQ(W<ke::GameObject>(&hub)->GetComponentInSelfOrParents(collider), W(hubCollider));
    // Hub's light is below Front, and this search only climbs, so neither Front nor Car supplies a
    // hit yet.
    EXPECT_EQ(W<ke::GameObject>(&front)->GetComponentInSelfOrParents(collider), nullptr);
    EXPECT_EQ(carWrapper->GetComponentInSelfOrParents(collider), nullptr); // a root without one
    // From here on the root has a light as well, which makes the upward search from Front succeed
    // and raises the counts below by one.
    Add(car, ClassID::Light);
    EXPECT_NE(W<ke::GameObject>(&front)->GetComponentInSelfOrParents(collider), nullptr);

    // Natively: recursive with and without inactive objects.
    vantor::ManagedArray* active = carWrapper->GetComponentsInSelfOrChildren(collider, false);
    // Car, Hub and Back count; Lid's light is left out because Trunk above it is inactive.
    EXPECT_EQ(vantor::ArrayGetLength(active), 3u);
    vantor::ManagedArray* all = carWrapper->GetComponentsInSelfOrChildren(collider, true);
    // Lid's light joins the other three, and Back's stays last, at index 3.
    EXPECT_EQ(vantor::ArrayGetLength(all), 4u);
    // The array's element class is the general Component even though it was filled by a search for
    // lights; the typed call further down gives an array of Light instead.
    EXPECT_EQ(all->klass->elementClass, vantor::ClassOf<ke::Component>());
    EXPECT_EQ(vantor::ArrayGetReference(all, 3), W(backCollider));
    vantor::ManagedArray* typed =
        W<ke::Component>(back.GetTransformPtr())->GetComponentsWithCorrectReturnType(collider);
    EXPECT_EQ(vantor::ArrayGetLength(typed), 1u);
    EXPECT_EQ(typed->klass->elementClass, GetClassIDScriptingClass(ClassID::Light));

    // Generic array and list forms.
    auto* transforms = carWrapper->GetComponentsInSelfOrChildren<ke::Transform>(true);
    // Six transforms: Car, Trunk, Lid, Front, Hub and Back. Without inactive objects Trunk and Lid
    // drop out, which leaves four.
    EXPECT_EQ(transforms->Count(), 6);
    EXPECT_EQ(carWrapper->GetComponentsInSelfOrChildren<ke::Transform>()->Count(), 4);
    auto* list = vantor::New<vantor::List<vantor::Ref<ke::Transform>>>();
    // Climbing from Hub meets Hub, Front and Car, so three transforms are appended.
    W<ke::GameObject>(&hub)->AppendComponentsInSelfOrParents<ke::Transform>(true, list);
    EXPECT_EQ(list->_size, 3);
    Raised noList = Catch([&] { carWrapper->AppendComponents<ke::Transform>(nullptr); });
    EXPECT_EQ(noList.message, "The results list cannot be null");
    Raised noType = Catch([&] { carWrapper->GetComponent(nullptr); });
    EXPECT_EQ(noType.className, "ArgumentException");
    EXPECT_EQ(noType.message, "Type cannot be null.");
}

TEST_F(ComponentTest, GameObjectsFromScripts)
{
    // New only allocates the managed object. Construct creates the native game object and sets
    // cachedPtr, and a null name selects the default one.
    auto* made = vantor::New<ke::GameObject>();
    made->Construct(nullptr);
    ASSERT_NE(made->cachedPtr, nullptr);
    EXPECT_EQ(Utf8(made->get_name()), "New Game Object");
    EXPECT_NE(made->get_transform(), nullptr);
    auto* empty = vantor::New<ke::GameObject>();
    // An empty name is kept as given and is not replaced by the default.
    empty->Construct(vantor::StringNew(""));
    EXPECT_EQ(Utf8(empty->get_name()), "");

    auto* types = vantor::ArrayOf<vantor::Ref<vantor::Object>>::New(2);
    types->Elements()[0] = TypeOfClassID(ClassID::Rigidbody);
    types->Elements()[1] = TypeOfClassID(ClassID::Light);
    auto* withComponents = vantor::New<ke::GameObject>();
    withComponents->Construct(vantor::StringNew("Lamp"), types);
    ::GameObject* lamp = static_cast<::GameObject*>(withComponents->cachedPtr);
    // Three components for two requested types: the transform takes index 0, and the requested
    // ones follow in array order.
    ASSERT_EQ(lamp->GetComponentCount(), 3);
    EXPECT_EQ(lamp->GetComponentClassIDAtIndex(1), ClassID::Rigidbody);
    EXPECT_EQ(lamp->GetComponentClassIDAtIndex(2), ClassID::Light);

    auto* noTypes = vantor::New<ke::GameObject>();
    // The null array is noticed only after the native object has been made, so the call raises and
    // still leaves cachedPtr set.
    Raised raised = Catch([&] { noTypes->Construct(vantor::StringNew("Half"), nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_NE(noTypes->cachedPtr, nullptr); // the game object exists

    EXPECT_EQ(ke::GameObject::Find(vantor::StringNew("Lamp")), withComponents);
    // An object with an empty name was made above, yet searching for an empty name finds nothing;
    // a null name gives null as well.
    EXPECT_EQ(ke::GameObject::Find(vantor::StringNew("")), nullptr);
    EXPECT_EQ(ke::GameObject::Find(nullptr), nullptr);

    withComponents->set_layer(5);
    EXPECT_EQ(withComponents->get_layer(), 5);
    ScopedLogCapture log;
    // Layer 32 is refused with one log message, and the layer stays at 5.
    withComponents->set_layer(32);
    EXPECT_EQ(withComponents->get_layer(), 5);
    EXPECT_EQ(log.Count(), 1u);
    withComponents->SetActive(false);
    EXPECT_FALSE(withComponents->get_activeSelf());
    EXPECT_FALSE(withComponents->get_activeInHierarchy());
    // The object still exists under this name, but Find passes over inactive objects.
    EXPECT_EQ(ke::GameObject::Find(vantor::StringNew("Lamp")), nullptr);
    EXPECT_FALSE(withComponents->get_isStaticBatchable());
    // The object is inactive by now, and a message without a receiver adds nothing to the log,
    // even with RequireReceiver.
    withComponents->SendMessage(vantor::StringNew("Nobody"), ke::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(log.Count(), 1u);
}

TEST_F(ComponentTest, LightMembers)
{
    ::GameObject& lamp = Make("Lamp");
    auto* light = static_cast<::Light*>(Add(lamp, ClassID::Light));
    auto* wrapper = W<ke::Light>(light);
    // These fractions are exact in binary floating point, so the channels can be compared for
    // equality without a tolerance.
    wrapper->set_color(ke::Color{0.25f, 0.5f, 0.75f, 1.0f});
    ke::Color color = wrapper->get_color();
    EXPECT_EQ(color.r, 0.25f);
    EXPECT_EQ(color.b, 0.75f);
    // Intensity is limited to 8 on the way in: 9 is written through the wrapper and 8 is read from
    // the native light.
    wrapper->set_intensity(9.0f);
    EXPECT_EQ(light->GetIntensity(), 8.0f);
    wrapper->set_shadows(ke::LightShadows::Soft);
    EXPECT_EQ(light->GetShadows(), 2);
    // Shadow strength, unlike intensity, is stored as given: 5 stays 5.
    wrapper->set_shadowStrength(5.0f);
    EXPECT_EQ(light->ShadowStrengthField(), 5.0f);
    // A wrapper naming an object of another class fails like a dead one.
    auto* other = vantor::New<ke::Light>();
    // Only the instance ID is filled in, and it belongs to the lamp's game object, so the lookup
    // meets an object that is not a light.
    other->instanceID = lamp.GetInstanceID();
    Raised raised = Catch([&] { other->get_color(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

TEST_F(ComponentTest, TransformChildren)
{
    ::GameObject& car = Make("Car");
    ::GameObject& wheel = Child(car, "Wheel");
    auto* transform = W<ke::Transform>(car.GetTransformPtr());
    EXPECT_EQ(transform->get_childCount(), 1);
    EXPECT_EQ(transform->GetChild(0), W(wheel.GetTransformPtr()));
    EXPECT_EQ(transform->GetChild(0)->get_parent(), transform);
    EXPECT_EQ(transform->get_parent(), nullptr);
    // With one child, 0 is the sole valid index. The loop tries the neighbours on both sides, and
    // 1, equal to the child count, is already out of bounds.
    for (int32_t index : {-1, 1})
    {
        Raised raised = Catch([&] { transform->GetChild(index); });
        EXPECT_EQ(raised.message, "Transform child out of bounds") << index;
    }
}
} // namespace
} // namespace enginetest
