/*
 * Checks how a hashed curve binding becomes a live target, and what reading and writing through
 * that target does. The fixture registers one fake custom binding for Camera in the shared cache
 * and builds a two-level hierarchy; its tests pass a binding and a transform to the tables, then
 * hand the resulting target to the get and set functions. The tests without the fixture check the
 * parameter test, a private cache's registry, and the start-up and clean-up of the shared caches.
 * Registrations store raw pointers, so whatever a test puts in the shared cache has to be taken
 * out before the binding object dies.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Animation/Binding/Tests/AnimationBindingTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RendererAnimationBinding.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace bindingtest
{
// A custom binding that records what it is asked and answers what the test set.
class FakeBinding : public IAnimationBinding
{
public:
    float GetFloat(const GenericCurveTarget& target) const override
    {
        // The logged word is the one Bind handed out, so the log shows that the target carried it
        // from the bind to this call.
        calls.push_back("get " + std::to_string(target.Word()));
        return value;
    }
    void SetFloat(const GenericCurveTarget& target, float v) const override
    {
        // std::to_string writes a float with six decimals, so SetFloat with 3.0f logs "set 77
        // 3.000000", the exact text CustomBindings compares.
        calls.push_back("set " + std::to_string(target.Word()) + " " + std::to_string(v));
    }
    void SetReference(const GenericCurveTarget&, int instanceID) const override
    {
        calls.push_back("reference " + std::to_string(instanceID));
    }
    // Not logged, so reading a reference leaves no entry in calls.
    int GetReference(const GenericCurveTarget&) const override { return 1234; }
    bool ParseAttribute(const EngineString&, bool, GenericBinding&) const override { return false; }
    int Bind(Object&, const GenericBinding&, uint32_t& outWord) const override
    {
        // The word is written whatever result says, so even a refusal hands a word back to the
        // caller.
        outWord = word;
        return result;
    }
    EngineString PropertyPathToAttribute(Object&, const char*) const override { return EngineString(); }
    EngineString AttributeToPropertyPath(const GenericBinding&) const override { return EngineString(); }

    // Answer of the next Bind. A test sets it to a float kind, a class ID for references, or the
    // failure code before it binds.
    int result = kAnimationBindingFloat;
    uint32_t word = 77;
    float value = 0.5f;
    // Mutable because the interface's methods are const, yet each logged call has to append here.
    mutable std::vector<std::string> calls;
};

// Has to lie within the slots 0-24 and differ from 18, which CustomBindings uses as its empty
// slot.
constexpr int kFakeCustomType = 19;

class GenericBindingTest : public AnimationBindingTest
{
protected:
    void SetUp() override
    {
        AnimationBindingTest::SetUp();
        // Runs after the base set-up, and TearDown undoes it before the base tear-down, so the
        // registration stays nested inside the base fixture's life.
        GetAnimationBindingCache().RegisterBinding(ClassID::Camera, kFakeCustomType, &fake);
        // Light sits only on the root, while both objects have a Camera. The child's name, "Hood",
        // is the string the active flag test hashes as its path.
        root = &MakeObject("Car", nullptr, {"Camera", "Light"});
        child = &MakeObject("Hood", root, {"Camera"});
    }
    void TearDown() override
    {
        // The cache holds the address of a fixture member, which dies with the fixture, so the
        // entry must go first.
        GetAnimationBindingCache().UnregisterBinding(ClassID::Camera, kFakeCustomType, &fake);
        AnimationBindingTest::TearDown();
    }

    // Path is taken as a finished hash, with 0 for the animator's own object, while attribute is
    // plain text hashed here. The casts narrow the IDs: customType 255 still fits its byte, but
    // 256 would wrap to 0.
    static GenericBinding Float(int classID, const char* attribute, uint32_t path = 0, int customType = 0)
    {
        GenericBinding binding;
        binding.path = path;
        binding.attribute = ZlibCRC(attribute);
        binding.classID = uint16_t(classID);
        binding.customType = uint8_t(customType);
        return binding;
    }
    // Differs from Float only in the flag, so a row can ask for the same attribute hash as a
    // reference and show that the curve type alone changes the outcome.
    static GenericBinding Reference(int classID, const char* attribute, int customType = 0)
    {
        GenericBinding binding = Float(classID, attribute, 0, customType);
        binding.isPPtrCurve = 1;
        return binding;
    }

    FakeBinding fake;
    GameObject* root = nullptr;
    GameObject* child = nullptr;
};

TEST_F(GenericBindingTest, HashesAreZlibsCRC32)
{
    // The engine's hash is compared with a separate zlib-style one over dots, slashes and spaces,
    // because the other tests build their bindings with ZlibCRC and would find nothing if the two
    // differed.
    for (const char* text : {"", "m_IsActive", "m_LocalPosition.x", "Hips/Spine", "field of view"})
        EXPECT_EQ(ComputeAttributePathHash(text), ZlibCRC(text)) << text;
    EXPECT_EQ(GetAnimationBindingTables().GetActiveAttributeHash(), ZlibCRC("m_IsActive"));
}

TEST_F(GenericBindingTest, ComponentFieldsBindByTheirDottedPathHash)
{
    AnimationBindingTables& tables = GetAnimationBindingTables();
    Transform& transform = root->GetTransform();
    Camera& camera = Get<Camera>(*root);
    struct Case
    {
        GenericBinding binding;
        int result;
        int kind;
    };
    // Kind 5 goes with a plain float field and 6 with a bool. The "Speed" row reports a float yet
    // has kind 0 and no target object, so kind 0 alone does not mean that the bind failed.
    const Case cases[] = {
        {Float(4, "m_LocalPosition.x"), kAnimationBindingFloat, 5},
        {Float(4, "m_LocalRotation.w"), kAnimationBindingFloat, 5},
        {Float(4, "m_LocalPosition"), -1, 0}, // not a number
        {Float(20, "field of view"), kAnimationBindingFloat, 5},
        {Float(20, "orthographic"), kAnimationBindingBool, 6},
        {Float(20, "m_Enabled"), kAnimationBindingBool, 6},
        {Float(20, "m_BackGroundColor.a"), kAnimationBindingFloat, 5},
        {Float(20, "m_ClearFlags"), -1, 0},
        {Float(108, "m_Intensity"), kAnimationBindingFloat, 5},
        {Float(108, "m_ActuallyLightmapped"), -1, 0}, // debug-only fields are not animatable
        {Reference(20, "field of view"), -1, 0},      // a reference curve on a float
        {Float(20, "nothing"), -1, 0},
        {Float(137, "m_Enabled"), -1, 0},             // no such component
        {Float(300, "m_Enabled"), -1, 0},             // no such class
        {Float(95, "Speed"), kAnimationBindingFloat, 0}, // the animator's own parameters
        {Reference(4, "m_LocalPosition.x"), -1, 0},   // references only through scripts
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.binding.classID) + " " + std::to_string(c.binding.attribute));
        GenericCurveTarget out;
        // No row expects 99, so a row with kind 0 passes only if the bind cleared the target
        // instead of leaving it untouched.
        out.kind = 99;
        const int result = c.binding.isPPtrCurve ? tables.BindGenericReference(c.binding, transform, out)
                                                 : tables.BindGenericFloat(c.binding, transform, out);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out.kind, c.kind);
        if (c.kind == 0)
        {
            EXPECT_EQ(out.targetObject, nullptr);
        }
    }

    GenericCurveTarget x;
    ASSERT_EQ(tables.BindGenericFloat(Float(4, "m_LocalPosition.x"), transform, x), kAnimationBindingFloat);
    // The target holds the address of the field inside the live component, so a write lands there
    // directly and the target is of use only while the component exists.
    EXPECT_EQ(x.Address<float>(), &transform.GetLocalPosition().x);
    EXPECT_EQ(x.targetObject, &transform);
    GenericCurveTarget fov;
    ASSERT_EQ(tables.BindGenericFloat(Float(20, "field of view"), transform, fov), kAnimationBindingFloat);
    EXPECT_EQ(fov.targetObject, &camera);

    // The class tables are built once, sorted by unsigned hash.
    const AnimatablePropertyTable* table = tables.GetClassPropertyTable(4);
    // The pointer is kept to compare after a bind on another object: the table belongs to the
    // class, not to one instance.
    ASSERT_NE(table, nullptr);
    GenericCurveTarget again;
    tables.BindGenericFloat(Float(4, "m_LocalScale.y"), child->GetTransform(), again);
    EXPECT_EQ(tables.GetClassPropertyTable(4), table);
    // The table is shared, but the address is worked out from the transform passed in, here the
    // child's.
    EXPECT_EQ(again.Address<float>(), &child->GetTransform().GetLocalScale().y);
    // Keeps the loops below from passing on an empty or nearly empty table.
    ASSERT_GT(table->GetEntryCount(), 3);
    for (int i = 1; i < table->GetEntryCount(); ++i)
        EXPECT_LE(table->GetEntries()[i - 1].hash, table->GetEntries()[i].hash);
    // Every entry is found by its hash; hashes between and beyond the entries find nothing.
    for (int i = 0; i < table->GetEntryCount(); ++i)
    {
        const uint32_t hash = table->GetEntries()[i].hash;
        ASSERT_NE(table->Find(hash), nullptr) << i;
        EXPECT_EQ(table->Find(hash)->hash, hash);
        // Probes hash + 1 only where no entry can have it. With hashes 10, 11, 20 the probe after
        // 10 is skipped because 11 exists, and the one after 11 looks for 12. The last-entry test
        // comes first so that i + 1 is not read past the end.
        if (i + 1 == table->GetEntryCount() || table->GetEntries()[i + 1].hash > hash + 1)
        {
            EXPECT_EQ(table->Find(hash + 1), nullptr) << i;
        }
    }
    // The entries are sorted, so if the first hash is above 0, no entry has hash 0 and the lookup
    // must miss.
    if (table->GetEntries()[0].hash > 0)
    {
        EXPECT_EQ(table->Find(0), nullptr);
    }
    // An ID without a table gives null, even a negative one, so a caller has to test the result
    // before using it.
    EXPECT_EQ(tables.GetClassPropertyTable(236), nullptr);
    EXPECT_EQ(tables.GetClassPropertyTable(-1), nullptr);
}

TEST_F(GenericBindingTest, SetGenericFloatReportsChanges)
{
    AnimationBindingTables& tables = GetAnimationBindingTables();
    Camera& camera = Get<Camera>(*root);
    GenericCurveTarget fov;
    GenericCurveTarget ortho;
    ASSERT_EQ(tables.BindGenericFloat(Float(20, "field of view"), root->GetTransform(), fov), kAnimationBindingFloat);
    ASSERT_EQ(tables.BindGenericFloat(Float(20, "orthographic"), root->GetTransform(), ortho), kAnimationBindingBool);
    // Fixed start values make the results below certain. Setting them after the binds also shows
    // that the targets follow the live fields.
    camera.SetFov(60.0f);
    camera.SetOrthographic(false);

    // The return value says whether the stored value changed, not whether the target was valid: 60
    // onto 60 is false, 30 onto 60 is true.
    EXPECT_FALSE(SetGenericFloat(fov, 60.0f));
    EXPECT_TRUE(SetGenericFloat(fov, 30.0f));
    EXPECT_EQ(camera.GetFov(), 30.0f);
    EXPECT_EQ(GetGenericFloat(fov), 30.0f);

    // A float becomes a bool by its size with a small tolerance: 0.0005 counts as off, so nothing
    // changes, while -0.002 counts as on despite its sign.
    EXPECT_FALSE(SetGenericFloat(ortho, 0.0005f));
    EXPECT_TRUE(SetGenericFloat(ortho, -0.002f));
    EXPECT_TRUE(camera.GetOrthographic());
    // The flag is already on from the previous write, so this is no change. Reading it back gives
    // 1.0, not the -0.002 that switched it on.
    EXPECT_FALSE(SetGenericFloat(ortho, 1.0f));
    EXPECT_EQ(GetGenericFloat(ortho), 1.0f);

    // Unbound targets write nothing.
    EXPECT_FALSE(SetGenericFloat(GenericCurveTarget(), 1.0f));
    EXPECT_EQ(GetGenericFloat(GenericCurveTarget()), 0.0f);
    EXPECT_FALSE(SetGenericReference(GenericCurveTarget(), 5));
    EXPECT_EQ(GetGenericReference(GenericCurveTarget()), 0);
}

TEST_F(GenericBindingTest, TheActiveFlagNeedsAPathBelowTheAnimator)
{
    AnimationBindingTables& tables = GetAnimationBindingTables();
    GenericCurveTarget out;
    // Path 0 is the animator's own object, whose active flag cannot be bound although class and
    // attribute match.
    EXPECT_EQ(tables.BindGenericFloat(Float(1, "m_IsActive", 0), root->GetTransform(), out), -1);
    EXPECT_EQ(out.kind, 0);
    // The path is acceptable here, so the refusal comes from the attribute: its whole hash has to
    // match.
    EXPECT_EQ(tables.BindGenericFloat(Float(1, "m_IsActivated", ZlibCRC("Hood")), child->GetTransform(), out), -1);

    ASSERT_EQ(tables.BindGenericFloat(Float(1, "m_IsActive", ZlibCRC("Hood")), child->GetTransform(), out),
              kAnimationBindingBool);
    EXPECT_EQ(out.kind, GenericCurveTarget::kGameObjectActive);
    EXPECT_EQ(out.targetObject, child);
    EXPECT_EQ(GetGenericFloat(out), 1.0f);
    // Writing the active flag returns false even though it takes effect, so the tests read the
    // object itself to see the change.
    EXPECT_FALSE(SetGenericFloat(out, 0.0f));
    EXPECT_FALSE(child->IsSelfActive());
    EXPECT_EQ(GetGenericFloat(out), 0.0f);
    EXPECT_FALSE(SetGenericFloat(out, 1.0f));
    EXPECT_TRUE(child->IsSelfActive());
}

TEST_F(GenericBindingTest, CustomBindings)
{
    AnimationBindingTables& tables = GetAnimationBindingTables();
    Camera& camera = Get<Camera>(*root);
    GenericCurveTarget out;
    // The fake ignores the attribute, so "x" needs no matching Camera field; the float result is
    // simply the fake's default answer.
    ASSERT_EQ(tables.BindGenericFloat(Float(20, "x", 0, kFakeCustomType), root->GetTransform(), out),
              kAnimationBindingFloat);
    EXPECT_EQ(out.kind, kFakeCustomType);
    EXPECT_EQ(out.Word(), 77u);
    // The target keeps a raw pointer to the binding, so the binding has to outlive every target
    // made from it.
    EXPECT_EQ(out.customBinding, &fake);
    EXPECT_EQ(out.targetObject, &camera);
    // A custom target never reports a change.
    EXPECT_FALSE(SetGenericFloat(out, 3.0f));
    // Gives the fake's fixed 0.5, not the 3.0 just written: reads go to the binding and the target
    // caches no value.
    EXPECT_EQ(GetGenericFloat(out), 0.5f);
    EXPECT_FALSE(SetGenericReference(out, 42));
    EXPECT_EQ(GetGenericReference(out), 1234);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"set 77 3.000000", "get 77", "reference 42"}));

    // References go through the custom binding too.
    GenericCurveTarget reference;
    // For a reference curve the bind result is the class ID of the object type the curve refers
    // to.
    fake.result = ClassID::Material;
    EXPECT_EQ(tables.BindGenericReference(Reference(20, "x", kFakeCustomType), root->GetTransform(), reference),
              ClassID::Material);
    EXPECT_EQ(reference.kind, kFakeCustomType);

    struct Case
    {
        int classID;
        int customType;
        const char* why;
    };
    // The custom types sit around the valid slots: 18 is in range but empty, 25 is the first past
    // the end and 255 is the largest the byte can hold.
    const Case unbound[] = {
        {20, 18, "an empty slot"},
        {20, 25, "past the slots"},
        {20, 255, "far past the slots"},
        {137, kFakeCustomType, "no component of the class"},
        {300, kFakeCustomType, "no such class"},
        {114, kFakeCustomType, "a script binding without a script"},
    };
    // The fake would now accept, so each -1 below has to come from the tables' own checks.
    fake.result = kAnimationBindingFloat;
    for (const Case& c : unbound)
    {
        GenericCurveTarget none;
        EXPECT_EQ(tables.BindGenericFloat(Float(c.classID, "x", 0, c.customType), root->GetTransform(), none), -1)
            << c.why;
        EXPECT_EQ(none.kind, 0) << c.why;
    }
    // The binding's own refusal.
    fake.result = kAnimationBindingFailed;
    // Here the lookup succeeds and Bind runs, so the refusal must leave neither a kind nor a
    // binding pointer behind.
    GenericCurveTarget refused;
    EXPECT_EQ(tables.BindGenericFloat(Float(20, "x", 0, kFakeCustomType), root->GetTransform(), refused), -1);
    EXPECT_EQ(refused.kind, 0);
    EXPECT_EQ(refused.customBinding, nullptr);
}

TEST_F(GenericBindingTest, TheRegisteredRendererBindingsWorkThroughTheCache)
{
    GameObject& car = MakeObject("Paint", root, {"MeshRenderer"});
    Renderer& renderer = Get<Renderer>(car);
    Kavra::Material* material = MakeColorMaterial();
    // Gives the renderer one material slot, so index 0 in the property path is in range.
    renderer.SetMaterialCount(1);
    AnimationBindingTables& tables = GetAnimationBindingTables();
    IAnimationBinding* slots = tables.GetCustomBinding(kRendererMaterialSlotBinding);
    ASSERT_NE(slots, nullptr);
    GenericBinding binding;
    binding.isPPtrCurve = 1;
    // Names the base class while the object carries a MeshRenderer, so the component lookup has to
    // accept derived classes.
    binding.classID = ClassID::Renderer;
    binding.customType = kRendererMaterialSlotBinding;
    ASSERT_TRUE(slots->ParseAttribute("m_Materials.Array.data[0]", true, binding));
    GenericCurveTarget out;
    ASSERT_EQ(tables.BindGenericReference(binding, car.GetTransform(), out), ClassID::Material);
    // False here is the normal answer of a custom target, so success is read back through the
    // target and from the renderer.
    EXPECT_FALSE(SetGenericReference(out, material->GetInstanceID()));
    EXPECT_EQ(GetGenericReference(out), material->GetInstanceID());
    EXPECT_EQ(renderer.GetMaterialInstanceID(0), material->GetInstanceID());
}

TEST(AnimatorParameterBinding, ClassAndCustomType)
{
    struct Case
    {
        int classID;
        int customType;
        bool parameter;
    };
    // Both parts must match: 95 with 8 is a parameter, while 95 with 0 and 1 with 8 each miss on
    // one part.
    const Case cases[] = {{95, 8, true}, {95, 0, false}, {95, 20, false}, {1, 8, false}, {114, 8, false}};
    for (const Case& c : cases)
    {
        GenericBinding binding;
        binding.classID = uint16_t(c.classID);
        binding.customType = uint8_t(c.customType);
        EXPECT_EQ(IsAnimatorParameterBinding(binding), c.parameter) << c.classID << " " << c.customType;
    }
}

// The registry and the caches' life -----------------------------------------------------------------------------

TEST(AnimationBindingRegistry, PairsSlotsAndRefusals)
{
    // A local cache keeps these registrations and the pair counts apart from the shared one.
    AnimationBindingCache cache;
    FakeBinding a;
    FakeBinding b;
    cache.RegisterBinding(25, 21, &a);
    cache.RegisterBinding(137, 20, &b);
    ASSERT_EQ(cache.GetRegisteredPairs().size(), 2u);
    EXPECT_EQ(cache.GetRegisteredPairs()[0].classID, 25);
    EXPECT_EQ(cache.GetRegisteredPairs()[1].customType, 20);
    // One lookup goes by slot alone, the other also needs the class: slot 21 is filled, yet class
    // 212 gets null because it was registered for class 25.
    EXPECT_EQ(cache.GetCustomBinding(21), &a);
    EXPECT_EQ(cache.FindCustomBinding(25, 21), &a);
    EXPECT_EQ(cache.FindCustomBinding(212, 21), nullptr);
    EXPECT_EQ(cache.GetCustomBinding(25), nullptr);
    EXPECT_EQ(cache.GetCustomBinding(-1), nullptr);
    {
        ScopedLogCapture log;
        // Out-of-range types are logged and dropped, so the pair count checked after this block is
        // still 2.
        cache.RegisterBinding(25, 25, &a);
        cache.RegisterBinding(25, -3, &a);
        EXPECT_NE(log.All().find("custom type 25 is outside 0-24"), std::string::npos);
    }
    EXPECT_EQ(cache.GetRegisteredPairs().size(), 2u);
    // Only the binding that holds the slot is removed.
    cache.UnregisterBinding(25, 21, &b);
    EXPECT_EQ(cache.GetCustomBinding(21), &a);
    cache.UnregisterBinding(25, 21, &a);
    EXPECT_EQ(cache.GetCustomBinding(21), nullptr);
    EXPECT_EQ(cache.GetRegisteredPairs().size(), 1u);
}

TEST(AnimationBindingCaches, StartUpInstallsTheCacheAndTakesEarlierRegistrations)
{
    FakeBinding early;
    ASSERT_EQ(&GetAnimationBindingCache(), &GetAnimationBindingCache());
    GetAnimationBindingCache().RegisterBinding(20, 7, &early);
    CallbackArray& clearHooks = GetGlobalCallbacks().arrays[GlobalCallbacks::kAnimationBindingCacheClear];
    // Other code may already have hooks here, so the test compares against this count instead of a
    // fixed number.
    const int hooksBefore = clearHooks.GetRegisteredCount();

    InitializeAnimationBindingCaches();
    // The cast to the base class lets the two addresses be compared: after start-up both getters
    // reach the same object.
    EXPECT_EQ(static_cast<AnimationBindingCache*>(&GetAnimationBindingTables()), &GetAnimationBindingCache());
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(20, 7), &early);
    EXPECT_EQ(GetLegacyTypeTreeCache().size(), 0u);
    EXPECT_EQ(clearHooks.GetRegisteredCount(), hooksBefore + 1);
    // Nothing fires the hook here; firing it frees the script tables.
    clearHooks.Invoke();
    EXPECT_TRUE(GetAnimationBindingTables().GetScriptPropertyTables().empty());
    // The binding is a local of this test, so it is removed while it still exists.
    GetAnimationBindingCache().UnregisterBinding(20, 7, &early);

    CleanupAnimationBindingCaches();
    EXPECT_EQ(clearHooks.GetRegisteredCount(), hooksBefore);
    EXPECT_EQ(GetAnimationBindingCache().FindCustomBinding(20, 7), nullptr);
    // A second clean-up does nothing.
    CleanupAnimationBindingCaches();
}
} // namespace bindingtest
