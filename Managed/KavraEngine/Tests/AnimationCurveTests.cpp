// KavraEngine.AnimationCurve and Keyframe as converted code calls them: the constructors make the native
// curve through "Init", the members reach it through their internal calls, the finaliser frees it.

#include <climits>
#include <cmath>
#include <cstring>

#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

using ManagedCurveTest = EngineTest;

// Keys keep the order they are given in; nothing is sorted here, so a test can hand the curve an
// unsorted array.
vantor::ArrayOf<ke::Keyframe>* CurveKeys(std::initializer_list<ke::Keyframe> keys)
{
    auto* array = vantor::ArrayOf<ke::Keyframe>::New(int32_t(keys.size()));
    int32_t i = 0;
    for (const ke::Keyframe& key : keys)
        (*array)[i++] = key;
    return array;
}

TEST_F(ManagedCurveTest, TheTwoFloatKeyHasFlatTangents)
{
    const ke::Keyframe key(2.0f, 3.0f);
    EXPECT_EQ(key.m_Time, 2.0f);
    EXPECT_EQ(key.m_Value, 3.0f);
    EXPECT_EQ(key.m_InTangent, 0.0f);
    EXPECT_EQ(key.m_OutTangent, 0.0f);
}

// A curve built through the wrapper evaluates like the same keys in the native curve.
TEST_F(ManagedCurveTest, EvaluatesLikeTheNativeCurve)
{
    // The keys are passed out of time order, while the native curve below gets the same five in
    // ascending order.
    vantor::Ref<ke::AnimationCurve> curve = ke::AnimationCurve::New(
        CurveKeys({ke::Keyframe(15, 2500), ke::Keyframe(-15, -2500), ke::Keyframe(0.1f, 5000), ke::Keyframe(0, 0),
              ke::Keyframe(-0.1f, -5000)}));
    // Index 2 counts in time order, so it is the key at time 0, not the third one listed (0.1).
    curve->SmoothTangents(2, 0.0f);
    ::AnimationCurve native;
    // The value follows from the time: -0.1 gives 5000 * -1 = -5000, and 15 gives 2500.
    for (float t : {-15.0f, -0.1f, 0.0f, 0.1f, 15.0f})
        native.AddKey(
            Keyframe(t, t == 0.0f ? 0.0f : (std::fabs(t) > 1 ? 2500.0f : 5000.0f) * (t < 0 ? -1 : 1)));
    native.SmoothTangents(2, 0.0f);
    // The range runs past the end keys at -15 and 15, so evaluation outside the curve is compared
    // as well.
    for (float t = -20.0f; t <= 20.0f; t += 0.05f)
    {
        const float a = curve->Evaluate(t), b = native.Evaluate(t);
        // Comparing the bytes is stricter than ==: 0.0 and -0.0 would count as different.
        EXPECT_EQ(std::memcmp(&a, &b, 4), 0) << t;
    }
    // Time 0 already has a key, so the add is refused with -1. Time 1 falls between 0.1 and 15,
    // which makes it index 4.
    EXPECT_EQ(curve->AddKey(ke::Keyframe(0.0f, 9.0f)), -1);
    EXPECT_EQ(curve->AddKey(ke::Keyframe(1.0f, 9.0f)), 4);
    vantor::Ref<ke::AnimationCurve> empty = ke::AnimationCurve::New();
    EXPECT_EQ(empty->Evaluate(1.0f), 0.0f);
    curve->Finalize();
    empty->Finalize();
}

TEST_F(ManagedCurveTest, IndexErrorsAndTheFinaliser)
{
    vantor::Ref<ke::AnimationCurve> curve =
        ke::AnimationCurve::New(CurveKeys({ke::Keyframe(0, 0), ke::Keyframe(1, 2)}));
    // With two keys, 2 is the first index past the end; the extremes cover arithmetic on the index
    // that could overflow.
    for (int32_t index : {-1, 2, INT_MAX, INT_MIN})
    {
        const Raised raised = Catch([&] { curve->SmoothTangents(index, 0.0f); });
        EXPECT_EQ(raised.className, "IndexOutOfRangeException") << index;
        EXPECT_EQ(raised.message, "SmoothTangents") << index;
    }
    curve->Finalize();
    EXPECT_EQ(curve->m_Ptr, nullptr);
    // The first call cleared m_Ptr, so a second one must find nothing left to free.
    curve->Finalize();
    const Raised raised = Catch([&] { curve->Evaluate(0.5f); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "GetRef");
    // The parameterless constructor that stored fields run.
    auto* stored = vantor::New<ke::AnimationCurve>();
    // The constructor is looked up by name with zero parameters and run on the new object, which
    // must then own a native curve.
    vantor::CallMethod<void>(vantor::FindMethod(vantor::ClassOf<ke::AnimationCurve>(), ".ctor", 0), stored);
    EXPECT_NE(stored->m_Ptr, nullptr);
    stored->Finalize();
}
} // namespace
} // namespace enginetest
