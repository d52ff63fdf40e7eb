/*
 * Covers the rules for adding and removing components: required classes, conflicts, repeats, the
 * exact refusal texts, script classes found by name, and the destruction of components and whole
 * hierarchies. Most tests build small objects with MakeObject, which supplies a Transform, then
 * add or destroy something and compare the component list, the error text or the captured log.
 * Adding reports through an error string, while the destroying functions log. Some tests append to
 * the live requirement table to reach cases that its normal entries do not produce. Hooks
 * installed on recording components let others call the destroying functions from inside a
 * deactivation.
 */
#include <gtest/gtest.h>

#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

using namespace gameobjecttest;

namespace
{
// Copies the ids into a vector that can be compared with an expected list, order included.
std::vector<int> Ids(const ComponentClassIDList& list)
{
    return std::vector<int>(list.begin(), list.end());
}

// Lists the classes in attachment order, so tests can check where a component was placed as well
// as whether it exists.
std::vector<int> ClassesOf(const GameObject& gameObject)
{
    std::vector<int> classes;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classes;
}

using ComponentRulesTest = GameObjectTest;

TEST_F(ComponentRulesTest, RequirementTableExpandsOverDerivedClasses)
{
    EXPECT_EQ(Ids(FindComponentRequirements(ClassID::MeshRenderer)), (std::vector<int>{ClassID::Transform}));
    EXPECT_EQ(Ids(FindComponentRequirements(ClassID::TextMesh)),
              (std::vector<int>{ClassID::Transform, ClassID::MeshRenderer}));
    EXPECT_TRUE(FindComponentRequirements(ClassID::Transform).empty());
    // The rule is made for Joint, and HingeJoint gets it by deriving from it.
    EXPECT_EQ(Ids(FindComponentRequirements(ClassID::HingeJoint)), (std::vector<int>{ClassID::Rigidbody}));
    // Canvas requires RectTransform; GUILayer (registered) requires Camera.
    EXPECT_EQ(Ids(FindComponentRequirements(ClassID::Canvas)), (std::vector<int>{ClassID::RectTransform}));
    EXPECT_EQ(Ids(FindComponentRequirements(ClassID::GUILayer)), (std::vector<int>{ClassID::Camera}));

    // Conflict lists may name a base class: Collider2D covers the classes derived from it.
    EXPECT_EQ(Ids(FindConflictingComponents(ClassID::BoxCollider)),
              (std::vector<int>{ClassID::Rigidbody2D, ClassID::Collider2D}));
    EXPECT_EQ(Ids(FindConflictingComponents(ClassID::SpriteRenderer)),
              (std::vector<int>{ClassID::MeshRenderer, ClassID::MeshFilter}));

    // The answer belongs to the exact class. BoxCollider may appear more than once, although its
    // base Collider answers no.
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID::BoxCollider));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID::Collider));
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(ClassID::Joint));
    EXPECT_TRUE(DoesComponentAllowMultipleInclusion(ClassID::HingeJoint));
}

TEST_F(ComponentRulesTest, PairsNamingUnregisteredClassesChangeNothing)
{
    // Joint2D, AudioBehaviour and the audio filters are not registered in this build.
    EXPECT_TRUE(FindComponentRequirements(ClassID::Joint2D).empty());
    EXPECT_TRUE(FindComponentRequirements(ClassID::AudioLowPassFilter).empty());
    // An id that is no class gets a plain false.
    EXPECT_FALSE(DoesComponentAllowMultipleInclusion(-1));
    // Joint2D's conflicts would have listed it; the registered 3D classes conflict only with the
    // registered 2D ones.
    EXPECT_EQ(Ids(FindConflictingComponents(ClassID::Rigidbody)),
              (std::vector<int>{ClassID::Rigidbody2D, ClassID::Collider2D}));
}

TEST_F(ComponentRulesTest, AddingAComponentAddsWhatItRequiresFirst)
{
    // Made bare, because MakeObject would already supply a Transform and hide that TextMesh brings
    // one in through its requirements.
    auto* gameObject = static_cast<GameObject*>(
        Object::CreateByClassID(ClassID::GameObject, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->SetName("Label");
    EngineString error;
    Component* textMesh = AddComponentToGameObject(*gameObject, ClassID::TextMesh, nullptr, &error);
    ASSERT_NE(textMesh, nullptr) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(textMesh->GetClassID(), ClassID::TextMesh);
    // Both requirements stand before the TextMesh, so they are already there when it is attached.
    EXPECT_EQ(ClassesOf(*gameObject),
              (std::vector<int>{ClassID::Transform, ClassID::MeshRenderer, ClassID::TextMesh}));

    // Joint requires Rigidbody; the hinge brings one along and a second hinge does not.
    AddComponentToGameObject(*gameObject, ClassID::HingeJoint, nullptr, &error);
    AddComponentToGameObject(*gameObject, ClassID::HingeJoint, nullptr, &error);
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID::Rigidbody), 1);
    EXPECT_EQ(gameObject->CountDerivedComponents(ClassID::HingeJoint), 2);
}

TEST_F(ComponentRulesTest, EveryAddRefusalText)
{
    GameObject& physics = MakeObject("Crate", {ClassID::BoxCollider});
    GameObject& sprite = MakeObject("Sprite", {ClassID::SpriteRenderer});
    struct Case
    {
        GameObject& gameObject;
        int classID;
        // Null means that the add must succeed.
        const char* message;
    };
    // The order matters, since the cases share two objects. Pipeline is added successfully first,
    // so the same add is refused in the next case. TextMesh on the sprite fails because of the
    // MeshRenderer it needs, so the message names MeshRenderer and not the class asked for.
    const Case cases[] = {
        {physics, ClassID::Collider2D,
         "Can't add component 'Collider2D' to Crate because it conflicts with the existing 'BoxCollider' "
         "derived "
         "component!"},
        {physics, ClassID::Pipeline, nullptr},
        {physics, ClassID::Pipeline,
         "Can't add component 'Pipeline' to Crate because such a component is already added to the game "
         "object!"},
        {physics, ClassID::Transform,
         "Can't add component 'Transform' to Crate because such a component is already added to the game "
         "object!"},
        {sprite, ClassID::TextMesh,
         "Can't add component 'MeshRenderer' to Sprite because it conflicts with the existing "
         "'SpriteRenderer' "
         "derived component!"},
        {physics, ClassID::Material, "Can't add component because 'Material' is not derived from Component."},
        {sprite, ClassID::Collider,
         "Cannot add component of type 'Collider' because it is abstract. Add component of type that is "
         "derived "
         "from 'Collider' instead."},
    };
    for (const Case& c : cases)
    {
        // The old text shows that a successful add clears the error string.
        EngineString error("stale");
        int before = c.gameObject.GetComponentCount();
        Component* added = AddComponentToGameObject(c.gameObject, c.classID, nullptr, &error);
        if (c.message == nullptr)
        {
            EXPECT_NE(added, nullptr);
            EXPECT_TRUE(error.empty());
            continue;
        }
        EXPECT_EQ(added, nullptr);
        EXPECT_STREQ(error.c_str(), c.message);
        // A refused add leaves the object as it was, including when the refusal concerns a
        // required class.
        EXPECT_EQ(c.gameObject.GetComponentCount(), before);
    }
}

// The table has no class whose requirements conflict with each other; the test gives Camera two that
// do, so the second meets the first while both are still pending.
TEST_F(ComponentRulesTest, ConflictWithAComponentOfTheSameCallIsRefused)
{
    GameObject& gameObject = MakeObject("Rig");
    // The function returns a reference into the live table, so the entries pushed here change what
    // later adds of Camera require.
    ComponentClassIDList& requirements =
        const_cast<ComponentClassIDList&>(FindComponentRequirements(ClassID::Camera));
    requirements.push_back(ClassID::BoxCollider);
    requirements.push_back(ClassID::Rigidbody2D);
    EngineString error;
    EXPECT_EQ(AddComponentToGameObject(gameObject, ClassID::Camera, nullptr, &error), nullptr);
    // The message names Collider, the class in the conflict list, and not the BoxCollider that is
    // pending. It also lacks the word "existing", which the text for attached components has.
    EXPECT_STREQ(error.c_str(),
                 "Can't add component 'Rigidbody2D' to Rig because it conflicts with the 'Collider' derived "
                 "component!");
    // The Transform alone remains. The BoxCollider had been accepted before the conflict was
    // found, yet it was not attached.
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(ComponentRulesTest, AbstractRequirementNamesTheConcreteClasses)
{
    GameObject& gameObject = MakeObject("Needy");
    ComponentClassIDList& requirements =
        const_cast<ComponentClassIDList&>(FindComponentRequirements(ClassID::Camera));
    // Collider is abstract and has more than one concrete class, so the requirement cannot be met
    // automatically. The add fails and lists the classes to choose from.
    requirements.push_back(ClassID::Collider);
    EngineString error;
    EXPECT_EQ(AddComponentToGameObject(gameObject, ClassID::Camera, nullptr, &error), nullptr);
    EXPECT_STREQ(
        error.c_str(),
        "Adding component failed. Add required component of type 'BoxCollider' or 'SphereCollider' to "
        "the game object 'Needy' first.");
}

TEST_F(ComponentRulesTest, AddByNameStripsTheEnginePrefixAndReportsUnknownNames)
{
    GameObject& gameObject = MakeObject("Named");
    EngineString error;
    Component* box = AddComponentByName(gameObject, "KavraEngine.BoxCollider", &error);
    ASSERT_NE(box, nullptr) << error;
    EXPECT_EQ(box->GetClassID(), ClassID::BoxCollider);
    EXPECT_NE(AddComponentByName(gameObject, "SphereCollider", &error), nullptr);

    EXPECT_EQ(AddComponentByName(gameObject, "KavraEngine.Hovercraft", &error), nullptr);
    // The message shows the name with the prefix already removed.
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'Hovercraft' doesn't exist!");
    EXPECT_EQ(AddComponentByName(gameObject, "Material", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because 'Material' is not derived from Component.");
    // The prefix is matched by case. In lower case it stays part of the name, and no class is
    // called that.
    EXPECT_EQ(AddComponentByName(gameObject, "kavraengine.BoxCollider", &error), nullptr);
}

// An address used purely as an identity. The hooks below compare or ignore it and must not
// dereference it, as no object lives there.
ScriptingClass* const kFakeScriptClass = reinterpret_cast<ScriptingClass*>(uintptr_t(0x1000));
int s_SetupCalls = 0;

TEST_F(ComponentRulesTest, AddByNameFallsBackToScriptClasses)
{
    // Static, so the pointer given to SetComponentScriptingHooks stays valid after the test
    // returns. The entries are matched by position: a hook inserted into the struct shifts the
    // meaning of those that follow.
    static const ComponentScriptingHooks hooks = {
        [](const char* name) -> ScriptingClass*
        { return std::string(name) == "CarController" ? kFakeScriptClass : nullptr; },
        [](ScriptingClass*) { return true; },
        [](Component&, ScriptingClass* scriptClass)
        {
            // Counts the setups, so the test can tell that adding one script sets it up once.
            ++s_SetupCalls;
            return scriptClass == kFakeScriptClass;
        },
        [](ScriptingClass*) { return "CarController"; },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    SetComponentScriptingHooks(&hooks);
    GameObject& gameObject = MakeObject("Car");
    EngineString error;
    // The counter outlives a test run, so it starts from zero here.
    s_SetupCalls = 0;
    Component* script = AddComponentByName(gameObject, "CarController", &error);
    ASSERT_NE(script, nullptr) << error;
    EXPECT_EQ(script->GetClassID(), ClassID::ScriptBehaviour);
    EXPECT_EQ(s_SetupCalls, 1);
    // Script behaviours may appear more than once.
    EXPECT_NE(AddComponentByName(gameObject, "KavraEngine.CarController", &error), nullptr);
    EXPECT_EQ(gameObject.CountDerivedComponents(ClassID::ScriptBehaviour), 2);
    // The lookup hook returns null for this name, which leads to the same message as an unknown
    // engine class.
    EXPECT_EQ(AddComponentByName(gameObject, "Truck", &error), nullptr);
    EXPECT_STREQ(error.c_str(), "Can't add component because class 'Truck' doesn't exist!");
}

TEST_F(ComponentRulesTest, CreateGameObjectWithComponentsReportsFailuresAndGoesOn)
{
    ScopedLogCapture capture;
    // The unknown name stands between two valid ones, so the MeshFilter shows that creation
    // continued after the failure.
    GameObject* gameObject =
        CreateGameObjectWithComponents("Made", "Transform", "Hovercraft", "KavraEngine.MeshFilter", nullptr);
    ASSERT_NE(gameObject, nullptr);
    EXPECT_STREQ(gameObject->GetName(), "Made");
    EXPECT_TRUE(gameObject->IsActiveInHierarchy());
    EXPECT_LT(gameObject->GetInstanceID(), 0);
    EXPECT_EQ(ClassesOf(*gameObject), (std::vector<int>{ClassID::Transform, ClassID::MeshFilter}));
    EXPECT_TRUE(HasLogEntry(capture, "Can't add component because class 'Hovercraft' doesn't exist!"));
    // The one entry is for the unknown class; the valid names log nothing.
    EXPECT_EQ(capture.Count(), 1u);
}

TEST_F(ComponentRulesTest, OnlyComponentSatisfyingADerivedRequirementCannotBeRemoved)
{
    GameObject& gameObject = MakeObject("Hinge", {ClassID::BoxCollider});
    // A component that requires Collider: the only BoxCollider must stay.
    ComponentClassIDList& requirements =
        const_cast<ComponentClassIDList&>(FindComponentRequirements(ClassID::Pipeline));
    // The requirement names the base class, so a collider of either concrete class can satisfy it.
    requirements.push_back(ClassID::Collider);
    AddComponentToGameObject(gameObject, ClassID::Pipeline, nullptr, nullptr);
    Component* box = gameObject.FindComponentExactClass(ClassID::BoxCollider);
    ASSERT_NE(box, nullptr);

    EngineString error;
    // BoxCollider is the one Collider on the object, so removing it would leave Pipeline without
    // what it requires.
    EXPECT_FALSE(CanRemoveComponent(*box, &error));
    EXPECT_STREQ(error.c_str(), "Can't remove BoxCollider because Pipeline depends on it");
    {
        ScopedLogCapture capture;
        // The destroying function applies the same rule without force and logs the text that
        // CanRemoveComponent returns.
        DestroyObjectImmediateChecked(box, false);
        EXPECT_TRUE(HasLogEntry(capture, "Can't remove BoxCollider because Pipeline depends on it"));
    }
    EXPECT_EQ(gameObject.FindComponentExactClass(ClassID::BoxCollider), box);

    // With a second collider either one may go.
    AddComponentToGameObject(gameObject, ClassID::SphereCollider, nullptr, nullptr);
    EXPECT_TRUE(CanRemoveComponent(*box, &error));
    // A check that passes also clears the error left by the earlier refusal.
    EXPECT_TRUE(error.empty());
    DestroyObjectImmediateChecked(box, false);
    EXPECT_EQ(gameObject.FindComponentExactClass(ClassID::BoxCollider), nullptr);
    // Taking out the second of four components closes the gap and keeps the order of the rest.
    EXPECT_EQ(ClassesOf(gameObject),
              (std::vector<int>{ClassID::Transform, ClassID::Pipeline, ClassID::SphereCollider}));
}

TEST_F(ComponentRulesTest, RemovalRefusalsNameAllDependents)
{
    // HingeJoint brings in a Rigidbody and FixedJoint uses the same one, so with the Transform the
    // object has four components.
    GameObject& gameObject = MakeObject("Body", {ClassID::HingeJoint, ClassID::FixedJoint});
    Component* rigidbody = gameObject.FindComponentExactClass(ClassID::Rigidbody);
    EngineString error;
    EXPECT_FALSE(CanRemoveComponent(*rigidbody, &error));
    // Dependents are listed in attachment order, separated by commas.
    EXPECT_STREQ(error.c_str(), "Can't remove Rigidbody because HingeJoint, FixedJoint depends on it");

    // The Transform has a refusal of its own, which does not mention dependents.
    EXPECT_FALSE(CanRemoveComponent(gameObject.GetTransform(), &error));
    EXPECT_STREQ(
        error.c_str(),
        "Can't destroy Transform component of 'Body'. If you want to destroy the game object, please "
        "call 'Destroy' on the game object instead. Destroying the transform component is not allowed.");

    // Forced removal skips the requirement check; the joints stay.
    DestroyObjectImmediateChecked(rigidbody, true);
    EXPECT_EQ(gameObject.FindComponentExactClass(ClassID::Rigidbody), nullptr);
    // Four components less the Rigidbody: the Transform and the two joints.
    EXPECT_EQ(gameObject.GetComponentCount(), 3);
}

TEST_F(ComponentRulesTest, DestroyingAComponentDeactivatesAndTellsItFirst)
{
    GameObject& gameObject = MakeObject("Host", {ClassID::Pipeline});
    Component* component = gameObject.FindComponentExactClass(ClassID::Pipeline);
    int id = component->GetInstanceID();
    // Cleared so that entries from building the object do not mix with those of the destruction.
    Record().clear();
    DestroyObjectImmediateChecked(component, false);
    // The component is deactivated while it is still attached, then told that it will be
    // destroyed, and after that it is gone from the registry and the object. Code reacting to
    // either call can still use the component.
    EXPECT_EQ(Record(),
              (std::vector<std::string>{"deactivate Host.Pipeline 2", "willdestroy Host.Pipeline"}));
    EXPECT_EQ(Object::LookupInstanceID(id), nullptr);
    EXPECT_EQ(gameObject.GetComponentCount(), 1);
}

TEST_F(ComponentRulesTest, DestroyRefusals)
{
    GameObject& gameObject = MakeObject("Guarded", {ClassID::Pipeline});
    Component* component = gameObject.FindComponentExactClass(ClassID::Pipeline);
    {
        ScopedLogCapture capture;
        // The switch is global, so it must be turned off again before the blocks below, which
        // expect other refusals.
        SetDisableImmediateDestruction(true);
        DestroyObjectImmediateChecked(component, false);
        DestroyObjectImmediateChecked(&gameObject, false);
        SetDisableImmediateDestruction(false);
        EXPECT_TRUE(HasLogEntry(capture,
                                "Destroying components immediately is not permitted during physics "
                                "trigger/contact, animation event callbacks or OnValidate. You must use "
                                "Destroy instead."));
        EXPECT_TRUE(HasLogEntry(capture,
                                "Destroying GameObjects immediately is not permitted during physics "
                                "trigger/contact, animation event callbacks or OnValidate. You must use "
                                "Destroy instead."));
    }
    {
        // Destroying from inside the object's own deactivation.
        static GameObject* s_Target;
        static Component* s_Component;
        // Assigned apart from the declaration, because a static initialiser runs once and would
        // keep old pointers when the test is repeated.
        s_Target = &gameObject;
        s_Component = component;
        Find<RecordingComponent>(gameObject).onDeactivate = [](RecordingBase<Component>&)
        {
            // Three attempts from inside the deactivation: the object, the component and the whole
            // hierarchy. Each is refused with one entry, which the count of 3 below confirms,
            // since HasLogEntry merely looks for a matching text.
            DestroyObjectImmediateChecked(s_Target, false);
            DestroyObjectImmediateChecked(s_Component, false);
            int count = 0;
            DestroyGameObjectHierarchy(*s_Target, &count);
        };
        ScopedLogCapture capture;
        gameObject.Deactivate(kNormalDeactivate);
        EXPECT_TRUE(
            HasLogEntry(capture, "Cannot destroy GameObject while it is being activated or deactivated."));
        EXPECT_TRUE(HasLogEntry(
            capture, "Cannot destroy Component while GameObject is being activated or deactivated."));
        EXPECT_EQ(capture.Count(), 3u);
        // Cleared so that a later deactivation does not try to destroy the object again.
        Find<RecordingComponent>(gameObject).onDeactivate = nullptr;
    }
    {
        // Puts the object into its being-destroyed state without freeing it. From then on,
        // destroying it or its component counts as a repeated attempt, with one text for both.
        gameObject.WillDestroyGameObject();
        ScopedLogCapture capture;
        DestroyObjectImmediateChecked(component, false);
        DestroyObjectImmediateChecked(&gameObject, false);
        std::string text =
            "Destroying object multiple times. Don't use DestroyImmediate on the same object in "
            "OnDisable or OnDestroy.";
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_TRUE(HasLogEntry(capture, text));
    }
    // After all these refusals the object is still registered.
    EXPECT_NE(Object::LookupInstanceID(gameObject.GetInstanceID()), nullptr);
}

TEST_F(ComponentRulesTest, RectTransformCannotBeDestroyedEvenWithForce)
{
    GameObject& gameObject = MakeObject("Panel", {ClassID::RectTransform});
    // RectTransform takes the place of the plain Transform at index 0, so it is the transform that
    // the next call tries to destroy.
    ASSERT_EQ(gameObject.GetComponentClassIDAtIndex(0), ClassID::RectTransform);
    ScopedLogCapture capture;
    // Force skips the check for dependents but not the ban on removing a transform. The message
    // names the actual class, RectTransform.
    DestroyObjectImmediateChecked(gameObject.GetTransformPtr(), true);
    EXPECT_TRUE(HasLogEntry(
        capture, "Can't destroy RectTransform component of 'Panel'. If you want to destroy the game "
                 "object, please call 'Destroy' on the game object instead. Destroying the "
                 "RectTransform component is not allowed."));
    EXPECT_NE(gameObject.GetTransformPtr(), nullptr);
}

TEST_F(ComponentRulesTest, DestroyingAHierarchyDeletesEveryObjectOnce)
{
    GameObject& root = MakeObject("Root", {ClassID::Pipeline});
    GameObject& child = MakeObject("Child", {ClassID::Pipeline});
    GameObject& grandchild = MakeObject("Grandchild", {ClassID::Pipeline});
    GameObject& parent = MakeObject("Parent");
    LinkChild(parent, root);
    LinkChild(root, child);
    LinkChild(child, grandchild);
    // Counted after everything is built, so the difference below is due to the destruction alone.
    int before = Object::GetRegisteredObjectCount();
    Record().clear();

    int count = 0;
    ASSERT_TRUE(DestroyGameObjectHierarchy(root, &count));
    // Three game objects with a Transform and a Pipeline each make 3 x 3 = 9. Parent stays and is
    // not counted; it merely loses its child.
    EXPECT_EQ(count, 9);
    EXPECT_EQ(Object::GetRegisteredObjectCount(), before - 9);
    EXPECT_EQ(parent.GetTransform().GetChildrenCount(), 0u);
    // The order turns around between the two phases. Deactivation runs from the deepest object up
    // to the root, then the destroy notice runs from the root down, so the whole hierarchy is
    // inactive before the first notice arrives.
    EXPECT_EQ(Record(),
              (std::vector<std::string>{"deactivate Grandchild.Pipeline 3", "deactivate Child.Pipeline 3",
                                        "deactivate Root.Pipeline 3", "willdestroy Root.Pipeline",
                                        "willdestroy Child.Pipeline", "willdestroy Grandchild.Pipeline"}));

    GameObject& asset = MakeObject("Bundle");
    auto* material = static_cast<NamedObject*>(
        Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
    int materialID = material->GetInstanceID();
    // An object that is no component or game object takes the direct path and is deleted at once.
    DestroyObjectImmediateChecked(material, false);
    EXPECT_EQ(Object::LookupInstanceID(materialID), nullptr);
    // Null is accepted and does nothing.
    DestroyObjectImmediateChecked(nullptr, false);
    DestroyObjectImmediateChecked(&asset, false);
}
TEST_F(ComponentRulesTest, DestroyingAHierarchyWhoseLinksDisagreeFreesNothingStillLinked)
{
    // Child's transform names another game object, and a component is listed by two game objects.
    GameObject& parent = MakeObject("Parent", {ClassID::Pipeline});
    GameObject& child = MakeObject("Child");
    GameObject& other = MakeObject("Other");
    LinkChild(parent, child);
    Transform& childTransform = child.GetTransform();
    // Child still lists this transform, but the transform now says it belongs to Other. Ownership
    // has to be confirmed from both sides before anything is freed.
    childTransform.SetGameObjectInternal(&other);
    Component& shared = *parent.GetComponentPtrAtIndex(1);
    other.AppendComponentRecord(shared);
    // Set to Parent after the record is appended, so both objects list the component while it
    // names Parent.
    shared.SetGameObjectInternal(&parent);
    int otherID = other.GetInstanceID();
    int childTransformID = childTransform.GetInstanceID();
    {
        // The after-load step of a read game object drops the record of a component that names another.
        ScopedLogCapture capture;
        other.OnAfterLoad(1);
        EXPECT_TRUE(HasLogEntry(capture, "Failed to load component (Pipeline)! Removing it!", 882));
        // Other keeps its own Transform. The record of the component that names Parent has been
        // dropped.
        EXPECT_EQ(other.GetComponentCount(), 1);
    }

    // Parent can go along with its Pipeline, but the child's transform does not lead back to an
    // object that owns it, so it is detached and left alive.
    ASSERT_TRUE(DestroyGameObjectHierarchy(parent));
    // The child's transform is not the other game object's transform: it stays, as a root.
    EXPECT_EQ(Object::LookupInstanceID(otherID), &other);
    EXPECT_EQ(Object::LookupInstanceID(childTransformID), &childTransform);
    EXPECT_EQ(childTransform.GetParent(), nullptr);

    // Child's own list still holds the transform, yet destroying Child does not free it, because
    // the transform names Other.
    ASSERT_TRUE(DestroyGameObjectHierarchy(child));
    EXPECT_EQ(Object::LookupInstanceID(childTransformID), &childTransform);
    ASSERT_TRUE(DestroyGameObjectHierarchy(other));
    // Other is already gone, so the link is cleared before the transform is destroyed; otherwise
    // it would follow a pointer to freed memory.
    childTransform.SetGameObjectInternal(nullptr);
    DestroySingleObject(&childTransform);
}

// A minimal class registered under the AssetBundle id, so that Object::CreateByClassID can make an
// object which the destroying code takes for an asset bundle.
class AssetBundleDouble : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = ClassID::AssetBundle;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<AssetBundleDouble>(); }
    AssetBundleDouble(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

TEST_F(ComponentRulesTest, AssetBundlesAreNotDestroyedDirectly)
{
    // The class must be registered and the callbacks run before the creation by id below can find
    // it.
    RegisterClassCallbacksOf<AssetBundleDouble>();
    RunClassRegisterCallbacks();
    Object* bundle = Object::CreateByClassID(ClassID::AssetBundle, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(bundle, nullptr);
    ScopedLogCapture capture;
    // Force is set to show that it does not lift this ban.
    DestroyObjectImmediateChecked(bundle, true);
    EXPECT_TRUE(HasLogEntry(capture,
                            "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle "
                            "to destroy an asset bundle."));
    EXPECT_EQ(Object::LookupInstanceID(bundle->GetInstanceID()), bundle);
}

// Gives the deactivation hook below access to the root. The test sets it before the hook can run.
GameObject* s_DestroyedRoot = nullptr;

TEST_F(ComponentRulesTest, ChildBeingDeactivatedSurvivesTheDestructionOfItsParentAsARoot)
{
    GameObject& root = MakeObject("Root", {ClassID::Pipeline});
    GameObject& child = MakeObject("Child", {ClassID::Pipeline});
    LinkChild(root, child);
    int rootID = root.GetInstanceID();
    s_DestroyedRoot = &root;
    Find<RecordingComponent>(child).onDeactivate = [](RecordingBase<Component>&)
    { DestroyGameObjectHierarchy(*s_DestroyedRoot, nullptr); };
    ScopedLogCapture capture;
    // Starts the nested sequence: Child begins to deactivate, its hook destroys Root, and that
    // destruction reaches Child while Child is still busy. Root is freed, whereas Child is
    // refused, detached and left as a root.
    child.Deactivate(kNormalDeactivate);

    EXPECT_EQ(Object::LookupInstanceID(rootID), nullptr);
    EXPECT_EQ(child.GetTransform().GetParent(), nullptr);
    // Destroying Root also tries to deactivate Child a second time, which is what this entry
    // reports.
    EXPECT_TRUE(HasLogEntry(capture, "GameObject is already being activated or deactivated.", 184));
    int refusals = 0;
    // Searching from position 0 makes this a test for the start of the text, and the newline at
    // the end demands that the whole first line match. Each match adds 1 to the count.
    for (const std::string& text : capture.Texts())
        refusals +=
            text.rfind("Cannot destroy GameObject while it is being activated or deactivated.\n", 0) == 0;
    EXPECT_EQ(refusals, 2);
    // Removed because the hook refers to Root, which no longer exists; another deactivation of
    // Child would use the old pointer.
    Find<RecordingComponent>(child).onDeactivate = nullptr;
}
} // namespace
