/*
 * Builds clips by code, turns them into bytes and reads those bytes into fresh clips, so that a
 * test can compare the two forms. NewClip makes the object, the curve helpers and FillClip give it
 * content, Write stores it, and ReadNew loads it and runs the steps that follow a load. The
 * helpers are static and keep nothing between calls. The state shared between tests is the
 * clip-changed callback, which TearDown clears.
 */
#pragma once
// Fixture of the clip tests: the game-object test start-up with the motion and clip classes, clips made
// by code, and their stored form through the engine's own writer and reader.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Tests/GameObject/GameObjectTestSupport.h"

namespace animationtest
{
class AnimationClipTest : public gameobjecttest::GameObjectTest
{
protected:
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Motion>();
        RegisterClassCallbacksOf<AnimationClip>();
    }
    void TearDown() override
    {
        // The callback is static and would outlast the test that set it. Clearing it before the
        // base tear-down means that clips destroyed from here on no longer reach a test's
        // function.
        AnimationClip::SetClipChangedCallback(nullptr);
        GameObjectTest::TearDown();
    }

    static AnimationClip& NewClip(const char* name = "Clip")
    {
        auto* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetName(name);
        return *clip;
    }
    static ByteArray Write(AnimationClip& clip)
    {
        ByteArray bytes;
        // A failed write is reported but does not stop the test, so the caller still gets whatever
        // bytes were produced.
        EXPECT_TRUE(WriteObjectToByteArray(clip, bytes, kTransferNone));
        return bytes;
    }
    static AnimationClip& ReadNew(const ByteArray& bytes, bool expectComplete = true)
    {
        // The name starts empty, so a name found after the read came from the bytes.
        AnimationClip& clip = NewClip("");
        const bool complete = ReadObjectFromByteArray(clip, bytes, kTransferNone);
        // Tests with cut or patched bytes pass false: the read may then stop early, and its result
        // is ignored.
        if (expectComplete)
        {
            EXPECT_TRUE(complete);
        }
        // The repair runs before the after-load step, which therefore sees a valid animation type.
        // OnAfterLoad also drops the cached range.
        clip.CheckConsistency();
        clip.OnAfterLoad(0);
        return clip;
    }
    static bool SameBytes(const ByteArray& a, const ByteArray& b)
    {
        // The empty check keeps memcmp away from the data pointers of empty arrays, which may be
        // null.
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
    }

    static QuaternionCurve RotationCurve(const char* path, std::vector<std::pair<float, Quaternionf>> keys)
    {
        QuaternionCurve curve;
        curve.path = path;
        for (auto& [time, value] : keys)
        {
            KeyframeQuat key(time, value);
            // Equal in and out slopes let the compressed form store four slope values per key
            // instead of eight.
            key.inSlope = Quaternionf(0.1f, 0.0f, 0.0f, 0.0f);
            key.outSlope = key.inSlope;
            curve.curve.AddKey(key);
        }
        return curve;
    }
    // Serves scale curves too, since both kinds are a Vector3Curve.
    static Vector3Curve PositionCurve(const char* path, std::vector<std::pair<float, Vector3f>> keys)
    {
        Vector3Curve curve;
        curve.path = path;
        for (auto& [time, value] : keys)
            curve.curve.AddKey(KeyframeVec3(time, value));
        return curve;
    }
    static FloatCurve FloatCurveOf(const char* attribute, std::vector<std::pair<float, float>> keys)
    {
        FloatCurve curve;
        curve.attribute = attribute;
        curve.classID = ClassID::Transform;
        for (auto& [time, value] : keys)
            curve.curve.AddKey(Keyframe(time, value));
        return curve;
    }
    // Two rotation curves, a position and a scale curve, two float curves, one reference curve and two
    // events.
    static void FillClip(AnimationClip& clip)
    {
        // The rate, the wrap mode and the bounds differ from a new clip's values (60 and 0 for the
        // first two), so a field lost in storage shows up.
        clip.SetSampleRate(30.0f);
        clip.SetWrapMode(2);
        clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
        clip.GetRotationCurves().push_back(
            RotationCurve("Body", {{0.0f, {0, 0, 0, 1}}, {0.5f, {0, 0.7071068f, 0, 0.7071068f}}, {1.0f, {0, 1, 0, 0}}}));
        clip.GetRotationCurves().push_back(RotationCurve("Body/Arm", {{0.25f, {0.5f, 0.5f, 0.5f, 0.5f}}}));
        clip.GetPositionCurves().push_back(PositionCurve("Body", {{0.0f, {0, 1, 2}}, {1.0f, {3, 4, 5}}}));
        clip.GetScaleCurves().push_back(PositionCurve("Body/Arm", {{0.0f, {1, 1, 1}}, {0.5f, {2, 2, 2}}}));
        clip.GetFloatCurves().push_back(FloatCurveOf("m_LocalPosition.x", {{0.0f, 1.0f}, {1.0f, 2.0f}}));
        clip.GetFloatCurves().push_back(FloatCurveOf("material._Color.r", {{0.5f, 0.25f}}));
        PPtrCurve pptr;
        pptr.path = "Body";
        pptr.attribute = "m_Sprite";
        pptr.classID = 212;
        pptr.curve.push_back(PPtrKeyframe{0.0f, {}});
        clip.GetPPtrCurves().push_back(pptr);
        clip.GetEvents() = {Event(0.0f, "Start"), Event(1.0f, "End")};
        // Only the second event gets parameters; the first keeps the defaults, so both forms are
        // stored.
        clip.GetEvents()[1].data = "done";
        clip.GetEvents()[1].floatParameter = 2.5f;
        clip.GetEvents()[1].intParameter = 7;
    }
    static AnimationEvent Event(float time, const char* function)
    {
        AnimationEvent event;
        event.time = time;
        event.functionName = function;
        return event;
    }
};
} // namespace animationtest
