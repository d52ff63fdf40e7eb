// The curve callbacks reached by their registered names, as the managed curve calls them, on managed
// KavraEngine.Keyframe arrays and KavraEngine.AnimationCurve objects made with the runtime.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "Managed/KavraEngine/Math/AnimationCurve.h"
#include "Managed/KavraEngine/Math/Keyframe.h"
#include "Managed/KavraEngine/NativeOwner.h"
#include "Platform/Vantor/VantorInternalCalls.h"
#include "Runtime/Foundation/Curves/AnimationCurve.h"
#include "Runtime/Scripting/Bindings/Tests/BindingsTestRuntime.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace curvebindingstest
{
namespace
{
using InitFn = void (*)(ScriptingObjectPtr, ScriptingArrayPtr);
using CleanupFn = void (*)(ScriptingObjectPtr);
using EvaluateFn = float (*)(ScriptingObjectPtr, float);
using AddKeyFn = int32_t (*)(ScriptingObjectPtr, Keyframe*);
using SmoothFn = void (*)(ScriptingObjectPtr, int32_t, float);

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Full names as the managed wrappers ask first; the registry answers them through the cut name.
template <class Fn> vantor::InternalCall<Fn> Call(const char* name)
{
    const void* function = vantor::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return vantor::InternalCall<Fn>(function);
}

struct Calls
{
    vantor::InternalCall<InitFn> init =
        Call<InitFn>("KavraEngine.AnimationCurve::Init(KavraEngine.Keyframe[])");
    vantor::InternalCall<CleanupFn> cleanup = Call<CleanupFn>("KavraEngine.AnimationCurve::Cleanup()");
    vantor::InternalCall<EvaluateFn> evaluate =
        Call<EvaluateFn>("KavraEngine.AnimationCurve::Evaluate(System.Single)");
    vantor::InternalCall<AddKeyFn> addKey =
        Call<AddKeyFn>("KavraEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal(KavraEngine.AnimationCurve,"
                       "KavraEngine.Keyframe&)");
    vantor::InternalCall<SmoothFn> smooth =
        Call<SmoothFn>("KavraEngine.AnimationCurve::SmoothTangents(System.Int32,System.Single)");
};

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Started before the fixture's calls are looked up.
struct CurveRuntimeStarted
{
    CurveRuntimeStarted() { StartBindingsTestRuntimeOnce(); }
};

class CurveBindingsTest : public ::testing::Test, private CurveRuntimeStarted
{
protected:
    // A managed key array with the keys in the given order.
    static ScriptingArrayPtr KeyArray(const std::vector<Keyframe>& keys)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(vantor::ClassOf<kavraengine::Keyframe>(),
                                                    sizeof(kavraengine::Keyframe), int(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i)
        {
            auto* element = static_cast<kavraengine::Keyframe*>(
                ScriptingArrayElementAddress(array, int(i), sizeof(kavraengine::Keyframe)));
            *element = kavraengine::Keyframe(keys[i].time, keys[i].value, keys[i].inSlope, keys[i].outSlope);
        }
        return array;
    }
    // A managed curve without a native curve (no constructor run), then Init with the keys.
    ScriptingObjectPtr NewCurve(ScriptingArrayPtr keys)
    {
        ScriptingObjectPtr curve = ScriptingObjectNew(vantor::ClassOf<kavraengine::AnimationCurve>());
        calls.init(curve, keys);
        return curve;
    }
    static ::AnimationCurve* Native(ScriptingObjectPtr curve)
    {
        return static_cast<::AnimationCurve*>(static_cast<kavraengine::AnimationCurve*>(curve)->m_Ptr);
    }

    Calls calls;
};

TEST_F(CurveBindingsTest, InitMakesAClampedCurveWithSortedKeys)
{
    const std::vector<Keyframe> keys = {Key(2, 4, 1, 1), Key(0, 0, 0.5f, 0.5f), Key(3, 1), Key(1, 3, -2, 2)};
    ScriptingObjectPtr curve = NewCurve(KeyArray(keys));
    ::AnimationCurve* native = Native(curve);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->GetPreInfinity(), 2);
    EXPECT_EQ(native->GetPostInfinity(), 2);
    EXPECT_EQ(native->GetKeys().get_memory_label(), kMemDynamicArray);
    ASSERT_EQ(native->GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(native->GetKey(i).time, float(i));

    // The same keys put into the foundation curve directly evaluate bit for bit alike.
    ::AnimationCurve direct;
    for (const Keyframe& key : keys)
        direct.AddKey(key);
    for (float t = -1.0f; t <= 4.0f; t += 0.0625f)
        EXPECT_EQ(Bits(calls.evaluate(curve, t)), Bits(direct.Evaluate(t))) << t;
    EXPECT_EQ(calls.evaluate(curve, kNaN), 0.0f);
    EXPECT_EQ(calls.evaluate(curve, -kInf), 0.0f);
    EXPECT_EQ(calls.evaluate(curve, kInf), 1.0f);
    calls.cleanup(curve);
}

TEST_F(CurveBindingsTest, InitWithoutKeys)
{
    for (ScriptingArrayPtr keys : {ScriptingArrayPtr(nullptr), KeyArray({})})
    {
        ScriptingObjectPtr curve = NewCurve(keys);
        ASSERT_NE(Native(curve), nullptr);
        EXPECT_EQ(Native(curve)->GetKeyCount(), 0);
        EXPECT_EQ(calls.evaluate(curve, 1.0f), 0.0f);
        EXPECT_EQ(calls.evaluate(curve, kNaN), 0.0f);
        calls.cleanup(curve);
    }
    // Keys all at one time are kept; the curve holds the first value before and the last after them.
    ScriptingObjectPtr same = NewCurve(KeyArray({Key(1, 5), Key(1, 6), Key(1, 7)}));
    EXPECT_EQ(Native(same)->GetKeyCount(), 3);
    EXPECT_TRUE(std::isfinite(calls.evaluate(same, 0.0f)));
    EXPECT_TRUE(std::isfinite(calls.evaluate(same, 2.0f)));
    calls.cleanup(same);
}

TEST_F(CurveBindingsTest, AddKeyRefusesAnExistingTime)
{
    ScriptingObjectPtr curve = NewCurve(KeyArray({Key(0, 0), Key(1, 1)}));
    Keyframe existing = Key(1, 9);
    EXPECT_EQ(calls.addKey(curve, &existing), -1);
    ASSERT_EQ(Native(curve)->GetKeyCount(), 2);
    EXPECT_EQ(Native(curve)->GetKey(1).value, 1.0f);
    Keyframe middle = Key(0.5f, 3);
    EXPECT_EQ(calls.addKey(curve, &middle), 1);
    EXPECT_EQ(calls.evaluate(curve, 0.5f), 3.0f);
    Keyframe nan = Key(kNaN, 1);
    EXPECT_EQ(calls.addKey(curve, &nan), -1);
    EXPECT_EQ(Native(curve)->GetKeyCount(), 3);
    calls.cleanup(curve);
}

TEST_F(CurveBindingsTest, SmoothTangentsOfTheFirstMiddleAndLastKeys)
{
    ScriptingObjectPtr two = NewCurve(KeyArray({Key(0, 0), Key(1, 2)}));
    calls.smooth(two, 0, 0.0f);
    EXPECT_EQ(Native(two)->GetKey(0).inSlope, 2.0f);
    EXPECT_EQ(Native(two)->GetKey(0).outSlope, 2.0f);
    calls.cleanup(two);

    ScriptingObjectPtr three = NewCurve(KeyArray({Key(0, 0), Key(1, 2), Key(3, 0)}));
    calls.smooth(three, 1, 0.0f);
    EXPECT_EQ(Native(three)->GetKey(1).inSlope, 0.5f); // the mean of 2 and -1
    calls.smooth(three, 2, 0.0f);
    EXPECT_EQ(Native(three)->GetKey(2).outSlope, -1.0f);
    // A NaN weight gives a NaN tangent, as the arithmetic says; nothing else changes.
    calls.smooth(three, 1, kNaN);
    EXPECT_TRUE(std::isnan(Native(three)->GetKey(1).inSlope));
    EXPECT_EQ(Native(three)->GetKeyCount(), 3);
    calls.cleanup(three);

    // Two keys at one time on the left count as slope 0 there (equal keys: the unstable sort cannot
    // change the outcome).
    ScriptingObjectPtr equal = NewCurve(KeyArray({Key(2, 4), Key(1, 5), Key(0, 0), Key(1, 5)}));
    calls.smooth(equal, 2, 0.0f);
    EXPECT_EQ(Native(equal)->GetKey(2).inSlope, 0.5f * 0.0f + 0.5f * -1.0f);
    calls.smooth(equal, 1, 0.0f);
    EXPECT_EQ(Native(equal)->GetKey(1).outSlope, 0.5f * 5.0f + 0.5f * 0.0f);
    calls.cleanup(equal);
}

// The ends of a curve with two keys at one time get slope 0, not an infinite or NaN tangent.
TEST_F(CurveBindingsTest, EqualTimesAtTheEndsGiveFiniteTangents)
{
    ScriptingObjectPtr curve = NewCurve(KeyArray({Key(0, 0), Key(0, 1), Key(1, 3), Key(1, 4)}));
    calls.smooth(curve, 0, 0.0f);
    calls.smooth(curve, 3, 0.0f);
    EXPECT_EQ(Native(curve)->GetKey(0).outSlope, 0.0f);
    EXPECT_EQ(Native(curve)->GetKey(3).inSlope, 0.0f);
    for (float t = -0.5f; t <= 1.5f; t += 0.125f)
        EXPECT_TRUE(std::isfinite(calls.evaluate(curve, t))) << t;
    calls.cleanup(curve);
}

TEST_F(CurveBindingsTest, SmoothTangentsIndexErrors)
{
    ScriptingObjectPtr bare = ScriptingObjectNew(vantor::ClassOf<kavraengine::AnimationCurve>());
    ScriptingObjectPtr curve = NewCurve(KeyArray({Key(0, 0), Key(1, 2), Key(2, 0)}));
    struct Case
    {
        ScriptingObjectPtr target;
        int32_t index;
        const char* className;
        const char* message;
    };
    const Case cases[] = {
        {bare, -1, "IndexOutOfRangeException", "SmoothTangents"},
        {nullptr, -1, "IndexOutOfRangeException", "SmoothTangents"},
        {nullptr, INT_MIN, "IndexOutOfRangeException", "SmoothTangents"},
        {bare, 0, "NullReferenceException", "GetRef"},
        {nullptr, 0, "NullReferenceException", "GetRef"},
        {curve, 3, "IndexOutOfRangeException", "SmoothTangents"},
        {curve, INT_MAX, "IndexOutOfRangeException", "SmoothTangents"},
        {curve, -1, "IndexOutOfRangeException", "SmoothTangents"},
    };
    for (const Case& c : cases)
    {
        const scriptingtest::Raised raised =
            scriptingtest::Catch([&] { calls.smooth(c.target, c.index, 0.0f); });
        EXPECT_EQ(raised.className, c.className) << c.index;
        EXPECT_EQ(raised.message, c.message) << c.index;
    }
    calls.cleanup(curve);
}

// Cleanup clears the native pointer: a second Cleanup does nothing and every later call raises "GetRef".
TEST_F(CurveBindingsTest, CallsAfterCleanupRaiseGetRef)
{
    ScriptingObjectPtr curve = NewCurve(KeyArray({Key(0, 0), Key(1, 1)}));
    calls.cleanup(curve);
    EXPECT_EQ(Native(curve), nullptr);
    calls.cleanup(curve);
    Keyframe key = Key(3, 3);
    const std::function<void()> bodies[] = {
        [&] { calls.evaluate(curve, 0.5f); },  [&] { calls.addKey(curve, &key); },
        [&] { calls.smooth(curve, 0, 0.0f); }, [&] { calls.evaluate(nullptr, 0.5f); },
        [&] { calls.addKey(nullptr, &key); },  [&] { calls.cleanup(nullptr); },
        [&] { calls.init(nullptr, nullptr); },
    };
    for (const auto& body : bodies)
    {
        const scriptingtest::Raised raised = scriptingtest::Catch(body);
        EXPECT_EQ(raised.className, "NullReferenceException");
        EXPECT_EQ(raised.message, "GetRef");
    }
}

// A curve made by Init is freed by the managed class's own finaliser, and one made by its constructor by
// Cleanup (AddressSanitizer checks the frees); Init over an existing curve frees that one.
TEST_F(CurveBindingsTest, CurvesMadeEitherWayAreFreedByEither)
{
    using Owner = kavraengine::NativeOwner<kavraengine::AnimationCurve, ::AnimationCurve>;
    auto* byInit = static_cast<kavraengine::AnimationCurve*>(NewCurve(KeyArray({Key(0, 1)})));
    calls.init(byInit, KeyArray({Key(0, 2), Key(1, 3)}));
    EXPECT_EQ(calls.evaluate(byInit, 0.0f), 2.0f);
    Owner::Finalize(byInit, nullptr);
    EXPECT_EQ(byInit->m_Ptr, nullptr);

    auto* byConstructor = static_cast<kavraengine::AnimationCurve*>(
        ScriptingObjectNew(vantor::ClassOf<kavraengine::AnimationCurve>()));
    Owner::Construct(byConstructor, nullptr);
    ASSERT_NE(byConstructor->m_Ptr, nullptr);
    calls.cleanup(byConstructor);
    EXPECT_EQ(byConstructor->m_Ptr, nullptr);
}

// Curves a car uses, evaluated across their range and past both ends: the registered calls give the
// foundation curve's values, and the ends hold.
TEST_F(CurveBindingsTest, CarCurveShapes)
{
    struct Shape
    {
        const char* name;
        std::vector<Keyframe> keys;
    };
    const Shape shapes[] = {
        {"tyre slip", {Key(0, 0), Key(4, 0.8f), Key(10, 1), Key(40, 0.7f), Key(90, 0.6f)}},
        {"torque",
         {Key(1000, 120), Key(2000, 160), Key(3000, 190), Key(4000, 210), Key(5000, 220), Key(6000, 215),
          Key(7000, 190), Key(8000, 150)}},
        {"steering response", {Key(0, 0, 1, 1), Key(1, 1, 1, 1)}},
    };
    for (const Shape& shape : shapes)
    {
        std::vector<Keyframe> reversed(shape.keys.rbegin(), shape.keys.rend());
        ScriptingObjectPtr curve = NewCurve(KeyArray(reversed));
        for (int i = 0; i < int(shape.keys.size()); ++i)
            calls.smooth(curve, i, 0.0f);
        ::AnimationCurve direct;
        for (const Keyframe& key : shape.keys)
            direct.AddKey(key);
        for (int i = 0; i < int(shape.keys.size()); ++i)
            direct.SmoothTangents(i, 0.0f);
        const float first = shape.keys.front().time;
        const float last = shape.keys.back().time;
        const float span = last - first;
        for (int step = -20; step <= 120; ++step)
        {
            const float t = first + span * float(step) / 100.0f;
            EXPECT_EQ(Bits(calls.evaluate(curve, t)), Bits(direct.Evaluate(t))) << shape.name << " at " << t;
        }
        EXPECT_EQ(calls.evaluate(curve, first - span), shape.keys.front().value) << shape.name;
        EXPECT_EQ(calls.evaluate(curve, last + span), shape.keys.back().value) << shape.name;
        for (const Keyframe& key : shape.keys)
            EXPECT_EQ(calls.evaluate(curve, key.time), key.value) << shape.name << " at key " << key.time;
        calls.cleanup(curve);
    }
    // The linear steering response is the identity across its range.
    ScriptingObjectPtr linear = NewCurve(KeyArray({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}));
    EXPECT_FLOAT_EQ(calls.evaluate(linear, 0.25f), 0.25f);
    EXPECT_FLOAT_EQ(calls.evaluate(linear, 0.75f), 0.75f);
    calls.cleanup(linear);
}

// Keys with NaN and infinite times or values sort and evaluate without fault.
TEST_F(CurveBindingsTest, UnnumberedKeysStayDefined)
{
    ScriptingObjectPtr curve = NewCurve(
        KeyArray({Key(kNaN, 1), Key(1, kInf), Key(-kInf, 2), Key(0, kNaN), Key(kInf, 0), Key(kNaN, 3)}));
    ::AnimationCurve* native = Native(curve);
    ASSERT_EQ(native->GetKeyCount(), 6);
    EXPECT_EQ(native->GetKey(0).time, -kInf);
    EXPECT_EQ(native->GetKey(3).time, kInf);
    EXPECT_TRUE(std::isnan(native->GetKey(4).time));
    EXPECT_TRUE(std::isnan(native->GetKey(5).time));
    for (float t : {-kInf, -1.0f, 0.0f, 0.5f, 1.0f, 2.0f, kInf, kNaN})
        (void)calls.evaluate(curve, t);
    for (int i = 0; i < 6; ++i)
        calls.smooth(curve, i, 0.0f);
    Keyframe key = Key(0.5f, 1);
    EXPECT_GE(calls.addKey(curve, &key), 0);
    calls.cleanup(curve);
}
} // namespace
} // namespace curvebindingstest
