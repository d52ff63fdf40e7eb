// Curves on script fields: the generic path through the script's property table and the legacy path
// through the behaviour's own type tree both reach a script's number and bool fields in its instance.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/Binding/AnimationBindingTables.h"
#include "Runtime/Animation/Binding/CurveBinding.h"
#include "Runtime/Animation/Binding/CurveKey.h"
#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Runtime/Foundation/Utilities/CRC32.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
class ScriptFieldBindingTest : public animationtest::AnimationEventTest
{
protected:
    void SetUp() override
    {
        // The caches come up before the base fixture and go down after it, so they cover the whole
        // life of the objects it creates. Fresh caches for each test also let the table counts
        // below be exact numbers.
        InitializeAnimationBindingCaches();
        animationtest::AnimationEventTest::SetUp();
    }
    void TearDown() override
    {
        animationtest::AnimationEventTest::TearDown();
        CleanupAnimationBindingCaches();
    }

    // Reuses the script asset already made for a class and creates one only on the first request.
    // Bindings identify a script by its asset's instance ID, so behaviour and binding must get the
    // same asset.
    static ScriptAsset* ScriptOf(const char* className)
    {
        ScriptingClassPtr klass = FindScriptingClass("AnimationTest.dll", "Game", className);
        ScriptAsset* script = FindScriptForClass(klass);
        if (script == nullptr)
        {
            script = CreateScriptAssetForClass(klass);
            script->SetName(className);
        }
        return script;
    }
    // The cast to T is unchecked, so T must be the native layout of the class that className
    // names. The returned reference points into the behaviour's instance and lasts no longer than
    // it does.
    template <class T> static T& AddScript(GameObject& target, const char* className)
    {
        ScriptAsset* script = ScriptOf(className);
        auto* behaviour = static_cast<ScriptBehaviour*>(
            AddComponent(target, ClassID::ScriptBehaviour, ToScripting(script->GetClass()), nullptr));
        EXPECT_NE(behaviour, nullptr);
        return *static_cast<T*>(behaviour->GetInstance());
    }
    // All scripts share one class ID, so the script's instance ID is what tells "gain" on Tuned
    // from "gain" on Dimmer. The path is left at its default.
    static GenericBinding ScriptBinding(const char* className, const char* attribute)
    {
        GenericBinding binding;
        binding.attribute = ComputeCRC32(attribute, std::strlen(attribute));
        binding.classID = uint16_t(ClassID::ScriptBehaviour);
        binding.script = ScriptOf(className)->GetInstanceID();
        return binding;
    }
};

TEST_F(ScriptFieldBindingTest, GenericCurvesReachAScriptsNumberAndBoolFields)
{
    auto& tuned = AddScript<animationtest::Tuned>(*holder, "Tuned");
    AnimationBindingTables& tables = GetAnimationBindingTables();
    Transform& transform = holder->GetTransform();
    struct Case
    {
        const char* attribute;
        int result;
    };
    // An existing field of the wrong type and a missing field give the same failure, so the result
    // does not tell them apart.
    const Case cases[] = {
        {"gain", kAnimationBindingFloat},
        {"lit", kAnimationBindingBool},
        {"trim", kAnimationBindingFloat},
        {"count", kAnimationBindingFailed}, // an integer is no curve value
        {"missing", kAnimationBindingFailed},
    };
    for (const Case& c : cases)
    {
        GenericCurveTarget target;
        EXPECT_EQ(tables.BindGenericFloat(ScriptBinding("Tuned", c.attribute), transform, target), c.result)
            << c.attribute;
    }

    GenericCurveTarget gain, lit;
    ASSERT_EQ(tables.BindGenericFloat(ScriptBinding("Tuned", "gain"), transform, gain), kAnimationBindingFloat);
    ASSERT_EQ(tables.BindGenericFloat(ScriptBinding("Tuned", "lit"), transform, lit), kAnimationBindingBool);
    // True means the value changed, so the test relies on gain not starting at 2.5 and lit
    // starting off.
    EXPECT_TRUE(SetGenericFloat(gain, 2.5f));
    EXPECT_EQ(tuned.gain, 2.5f);
    EXPECT_EQ(GetGenericFloat(gain), 2.5f);
    EXPECT_TRUE(SetGenericFloat(lit, 1.0f));
    EXPECT_TRUE(tuned.lit);
    // Nothing wrote trim, so a nonzero value here would mean that a write had hit the wrong field.
    EXPECT_EQ(tuned.trim, 0.0f);

    // A second class with a field of that name gets its own table; a second behaviour of the first class
    // reuses the first table and writes into its own instance.
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    auto& dimmer = AddScript<animationtest::Dimmer>(*other, "Dimmer");
    GenericCurveTarget dimmed;
    ASSERT_EQ(tables.BindGenericFloat(ScriptBinding("Dimmer", "gain"), other->GetTransform(), dimmed),
              kAnimationBindingFloat);
    EXPECT_EQ(tables.GetScriptPropertyTables().size(), 2u);
    EXPECT_TRUE(SetGenericFloat(dimmed, 0.25f));
    EXPECT_EQ(dimmer.gain, 0.25f);
    // Both classes have a field called gain; the write through Dimmer's target must leave Tuned's
    // value alone.
    EXPECT_EQ(tuned.gain, 2.5f);

    GameObject* third = CreateGameObjectWithComponents("Third", "Transform", nullptr);
    auto& again = AddScript<animationtest::Tuned>(*third, "Tuned");
    GenericCurveTarget againGain;
    ASSERT_EQ(tables.BindGenericFloat(ScriptBinding("Tuned", "gain"), third->GetTransform(), againGain),
              kAnimationBindingFloat);
    // Three behaviours are bound by now but only two classes, so the count stays at 2.
    EXPECT_EQ(tables.GetScriptPropertyTables().size(), 2u);
    EXPECT_TRUE(SetGenericFloat(againGain, 7.0f));
    EXPECT_EQ(again.gain, 7.0f);
    EXPECT_EQ(tuned.gain, 2.5f);

    // A script the object does not run binds nothing.
    GenericCurveTarget none;
    // Dimmer's table already exists, but this object runs only Tuned, so a known table is not
    // enough: the behaviour has to be there too.
    EXPECT_EQ(tables.BindGenericFloat(ScriptBinding("Dimmer", "gain"), transform, none), kAnimationBindingFailed);
}

TEST_F(ScriptFieldBindingTest, LegacyCurvesReachTheBoundBehavioursOwnFields)
{
    auto& tuned = AddScript<animationtest::Tuned>(*holder, "Tuned");
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", nullptr);
    auto& second = AddScript<animationtest::Tuned>(*other, "Tuned");
    // The "Other" key is resolved from the holder's transform, so without this parent the fourth
    // key would find no object.
    other->GetTransform().SetParent(&holder->GetTransform());
    ScriptAsset* script = ScriptOf("Tuned");

    CurveKeySet keys;
    // The order of insertion matters, because the checks below address the targets by index: gain
    // is 0, lit 1, count 2, the child's gain 3 and the Dimmer key 4.
    keys.Insert(CurveKey("", ClassID::ScriptBehaviour, "gain", script));
    keys.Insert(CurveKey("", ClassID::ScriptBehaviour, "lit", script));
    keys.Insert(CurveKey("", ClassID::ScriptBehaviour, "count", script));
    keys.Insert(CurveKey("Other", ClassID::ScriptBehaviour, "gain", script));
    keys.Insert(CurveKey("", ClassID::ScriptBehaviour, "gain", ScriptOf("Dimmer"))); // not on the object
    std::vector<CurveTarget> targets;
    std::vector<Transform*> animated;
    uint32_t mask = 0;
    BindCurveKeys(GetLegacyTypeTreeCache(), keys, holder->GetTransform(), targets, animated, mask);
    // Keys that bind nothing still take a place, so five keys give five targets although only
    // three are bound, and later indices do not shift.
    ASSERT_EQ(targets.size(), 5u);
    EXPECT_EQ(targets[0].Kind(), kCurveTargetFloat);
    // The target stores the field's address as an integer, which ties it to this one instance;
    // targets[3] has the same script and field but the child's address.
    EXPECT_EQ(targets[0].target, reinterpret_cast<uintptr_t>(&tuned.gain));
    EXPECT_EQ(targets[1].Kind(), kCurveTargetBool);
    EXPECT_EQ(targets[2].Kind(), kCurveTargetUnbound);
    EXPECT_EQ(targets[3].target, reinterpret_cast<uintptr_t>(&second.gain));
    EXPECT_EQ(targets[4].Kind(), kCurveTargetUnbound);

    // Only the three bound targets are written. Each must report a change, so 4.0 and -1.5 have to
    // differ from the starting gains.
    EXPECT_TRUE(SetCurveTargetFloat(targets[0], 4.0f));
    EXPECT_TRUE(SetCurveTargetFloat(targets[1], 1.0f));
    EXPECT_TRUE(SetCurveTargetFloat(targets[3], -1.5f));
    EXPECT_EQ(tuned.gain, 4.0f);
    EXPECT_TRUE(tuned.lit);
    EXPECT_EQ(second.gain, -1.5f);
}
} // namespace
