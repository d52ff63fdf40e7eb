// Sampling of the legacy Animation component: clips made by a builder and read back through the clip's
// own writer and reader, a root with children built in code, the states' mix written into the transforms
// by the fast and the general path, layer weights, rotations, clamping and rebinding.

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/Tests/AnimationEventTestSupport.h"
#include "Runtime/Foundation/Transform/Transform.h"

namespace
{
// A legacy clip put together curve by curve, then written and read back into the clip that is used.
class ClipBuilder
{
public:
    // Starts a scratch clip that the chained calls fill curve by curve. Tests use the clip
    // returned by Build, not this one.
    explicit ClipBuilder(const char* name)
        : m_Clip(static_cast<AnimationClip*>(
              Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault)))
    {
        m_Clip->SetName(name);
    }

    // Adds one curve per call. The path names the target by its game objects below the animated
    // root: "Body/Arm" is the child Arm of Body, and an empty path is the root itself.
    ClipBuilder& Position(const char* path, std::vector<std::pair<float, Vector3f>> keys)
    {
        m_Clip->GetPositionCurves().push_back(VectorCurve(path, keys));
        return *this;
    }
    ClipBuilder& Scale(const char* path, std::vector<std::pair<float, Vector3f>> keys)
    {
        m_Clip->GetScaleCurves().push_back(VectorCurve(path, keys));
        return *this;
    }
    // Hands the quaternions on as given, without normalising them or choosing a sign, so a test
    // can supply both q and its negative.
    ClipBuilder& Rotation(const char* path, std::vector<std::pair<float, Quaternionf>> keys)
    {
        QuaternionCurve curve;
        curve.path = path;
        for (auto& [time, value] : keys)
            curve.curve.AddKey(KeyframeQuat(time, value));
        m_Clip->GetRotationCurves().push_back(curve);
        return *this;
    }
    ClipBuilder& Float(const char* path, int classID, const char* attribute,
                       std::vector<std::pair<float, float>> keys)
    {
        FloatCurve curve;
        curve.path = path;
        curve.classID = classID;
        curve.attribute = attribute;
        for (auto& [time, value] : keys)
            curve.curve.AddKey(Keyframe(time, value));
        m_Clip->GetFloatCurves().push_back(curve);
        return *this;
    }
    ClipBuilder& Type(int32_t type)
    {
        m_Clip->SetAnimationType(type);
        return *this;
    }

    // Writes the scratch clip to bytes, reads them into a new clip and finishes that one as a
    // loaded object. The scratch clip is destroyed and the pointer cleared, so Build ends the
    // chain and can be called once per builder.
    AnimationClip& Build()
    {
        ByteArray bytes;
        EXPECT_TRUE(WriteObjectToByteArray(*m_Clip, bytes, kTransferNone));
        auto* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(ReadObjectFromByteArray(*clip, bytes, kTransferNone));
        // Copied before the scratch clip goes. The name matters because a test plays its clip by
        // name.
        clip->SetName(m_Clip->GetName());
        clip->CheckConsistency();
        clip->OnAfterLoad(0);
        DestroySingleObject(m_Clip);
        m_Clip = nullptr;
        return *clip;
    }

private:
    static Vector3Curve VectorCurve(const char* path, const std::vector<std::pair<float, Vector3f>>& keys)
    {
        Vector3Curve curve;
        curve.path = path;
        for (const auto& [time, value] : keys)
            curve.curve.AddKey(KeyframeVec3(time, value));
        return curve;
    }

    // The scratch clip, valid until Build destroys it and null from then on.
    AnimationClip* m_Clip;
};

class AnimationSamplingTest : public animationtest::AnimationEventTest
{
protected:
    // The base SetUp comes first, since it starts the object model and creates the holder. The
    // result is the hierarchy Runner, Body, Arm with an Animation on Runner, and the clip paths in
    // the tests depend on these names.
    void SetUp() override
    {
        AnimationEventTest::SetUp();
        EngineString error;
        animation = static_cast<Animation*>(AddComponent(*holder, ClassID::Animation, nullptr, &error));
        ASSERT_NE(animation, nullptr) << error.c_str();
        // Leaves starting to the tests, so that only the states they enable take part in a sample.
        animation->SetPlayAutomatically(false);
        body = MakeChild("Body", holder->GetTransform());
        arm = MakeChild("Arm", *body);
    }
    // The base SetUp calls this before it runs the class register callbacks, so Animation is set
    // up together with the engine's other classes.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<Animation>(&Animation::InitializeClass, nullptr, &Animation::CleanupClass);
    }

    static Transform* MakeChild(const char* name, Transform& parent)
    {
        GameObject* child = CreateGameObjectWithComponents(name, "Transform", nullptr);
        child->GetTransform().SetParent(&parent);
        child->Activate();
        return &child->GetTransform();
    }
    // The order of the calls matters: the first clip added is the state at index 0 for Start, the
    // next one index 1.
    void Add(AnimationClip& clip) { animation->GetClipList().push_back(PPtr<AnimationClip>(&clip)); }
    // The state at index, playing with the weight on the layer at the time.
    AnimationState& Start(int index, float weight, int32_t layer = 0, float time = 0.0f)
    {
        // Sets the state's values directly instead of going through Play, so weight, layer and
        // time are exactly those the test asks for when it calls Sample.
        AnimationState& state = *animation->GetStateAtIndex(index);
        state.SetEnabled(true);
        state.SetWeight(weight, false);
        state.SetLayer(layer);
        state.SetTime(time);
        return state;
    }

    Animation* animation = nullptr;
    Transform* body = nullptr;
    Transform* arm = nullptr;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Gives three different components, such as (10, 20, -10) for 10, so a swapped or skipped
// component shows. It is linear in x: mixing Held(10) at 0.4 with Held(20) at 0.6 gives Held(16),
// and one number can describe the expected result.
Vector3f Held(float x)
{
    return Vector3f(x, 2.0f * x, -x);
}
} // namespace

TEST_F(AnimationSamplingTest, LayersAndWeightsMixOneProperty)
{
    // A holds 10 and B holds 20 on Body's position: A on layer 1 above B on layer 0, or both on one layer.
    struct Case
    {
        const char* what;
        float weightA;
        int32_t layerA;
        float weightB; // 0: B does not play
        float expected;
    };
    // The upper layer takes its weight and leaves the rest below: 0.4 * 10 + 0.6 * 20 = 16. With
    // nothing below, a weight of 0.5 is scaled up and writes the full 10. Two equal weights on one
    // layer give (10 + 20) / 2 = 15.
    const Case cases[] = {
        {"a full upper layer hides the lower one", 1.0f, 1, 1.0f, 10.0f},
        {"an upper layer at 0.4 leaves 0.6 below", 0.4f, 1, 1.0f, 0.4f * 10.0f + 0.6f * 20.0f},
        {"one state at half weight writes in full", 0.5f, 0, 0.0f, 10.0f},
        {"two full states of one layer share", 1.0f, 0, 1.0f, 15.0f},
    };
    // Both keys of a clip hold the same value, so the sample time of 0.5 has no influence and only
    // the weights decide the result.
    Add(ClipBuilder("A").Position("Body", {{0.0f, Held(10.0f)}, {1.0f, Held(10.0f)}}).Build());
    Add(ClipBuilder("B").Position("Body", {{0.0f, Held(20.0f)}, {1.0f, Held(20.0f)}}).Build());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, B would go on playing from the second case into the third, where A must be
        // alone. The position is reset as well, so a value left by the previous case cannot pass
        // for a new one.
        animation->StopAll();
        body->SetLocalPosition(Vector3f(0, 0, 0));
        Start(0, c.weightA, c.layerA, 0.5f);
        if (c.weightB > 0.0f)
            Start(1, c.weightB, 0, 0.5f);
        animation->Sample();
        ExpectNear(body->GetLocalPosition(), Held(c.expected), 1e-4f);
    }
    EXPECT_EQ(animation->GetBoundMask(), uint32_t(kBoundPosition));
    // Both clips animate Body, yet it is listed once.
    ASSERT_EQ(animation->GetAnimatedTransforms().size(), 1u);
    EXPECT_EQ(animation->GetAnimatedTransforms()[0], body);
    // The world position follows the change notification.
    ExpectNear(body->GetPosition(), Held(15.0f), 1e-4f);
}

// A quaternion and its negative describe the same orientation, but added component by component at
// equal weight they cancel to zero. The mix has to bring them to one sign first.
TEST_F(AnimationSamplingTest, OppositeQuaternionsMixToTheirOrientation)
{
    const Quaternionf q = Normalize(Quaternionf(0.2f, 0.4f, 0.1f, 0.9f));
    const Quaternionf minusQ = q * -1.0f;
    Add(ClipBuilder("Plus").Rotation("Body", {{0.0f, q}, {1.0f, q}}).Build());
    Add(ClipBuilder("Minus").Rotation("Body", {{0.0f, minusQ}, {1.0f, minusQ}}).Build());
    Start(0, 1.0f);
    Start(1, 1.0f);
    animation->Sample();
    const Quaternionf r = body->GetLocalRotation();
    // Either sign is a correct answer, so the absolute dot product is compared with 1. The length
    // check rules out a shrunken sum.
    EXPECT_NEAR(std::fabs(Dot(r, q)), 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(r), 1.0f, 1e-5f);
}

// Samples far beyond the last key and mixes curves of two keys with a curve of a single key.
TEST_F(AnimationSamplingTest, ClampingAndCurvesOfOneKey)
{
    Add(ClipBuilder("Clip")
            .Position("Body", {{0.0f, Held(0.0f)}, {1.0f, Held(4.0f)}})
            .Position("Body/Arm", {{0.0f, Held(7.0f)}})
            .Scale("Body/Arm", {{0.0f, Vector3f(1, 1, 1)}, {1.0f, Vector3f(2, 2, 2)}})
            .Build());
    AnimationState& state = Start(0, 1.0f);
    // With ClampHold a time of 5 on a clip that ends at 1 gives the values of the last keys.
    state.SetWrapMode(WrapMode::ClampHold);
    // A mark that differs from the single key's Held(7), so the check below can tell that the
    // curve was not written.
    arm->SetLocalPosition(Vector3f(-1, -1, -1));
    state.SetTime(5.0f); // past the last key
    animation->Sample();
    ExpectNear(body->GetLocalPosition(), Held(4.0f));
    ExpectNear(arm->GetLocalScale(), Vector3f(2, 2, 2));
    // The single-key curve is bound but never written.
    ExpectNear(arm->GetLocalPosition(), Vector3f(-1, -1, -1));
    EXPECT_EQ(animation->GetBoundMask(), uint32_t(kBoundPosition | kBoundScale));
}

// Runs the whole way from Play through the updates, where most other tests set the states by hand
// and call Sample.
TEST_F(AnimationSamplingTest, APlayingClipMovesTheTransformFrameByFrame)
{
    // The empty path animates the holder's own transform, so Body moves only as its child.
    Add(ClipBuilder("Slide").Position("", {{0.0f, Held(0.0f)}, {1.0f, Held(1.0f)}}).Build());
    ASSERT_TRUE(animation->Play("Slide", PlayMode::StopSameLayer));
    AnimationState& state = *animation->GetState("Slide");
    // UpdateAnimation takes absolute times, so the steps are counted from the state's own last
    // stamp.
    const double start = state.GetLastStamp();
    // The child's world position is cached before the update: the notification must refresh it.
    ExpectNear(body->GetPosition(), Vector3f(0, 0, 0));
    animation->UpdateAnimation(start + 0.5);
    const Vector3f halfway = holder->GetTransform().GetLocalPosition();
    // Asks only for a value strictly between the two keys, which leaves the shape of the curve
    // open.
    EXPECT_GT(halfway.x, 0.0f);
    EXPECT_LT(halfway.x, 1.0f);
    // Body stands at the origin of its parent, so its world position equals the holder's position.
    ExpectNear(body->GetPosition(), halfway);
    animation->UpdateAnimation(start + 2.0); // played once: the last value is sampled as it stops
    ExpectNear(holder->GetTransform().GetLocalPosition(), Held(1.0f));
    EXPECT_GE(animation->GetFastBlendCount(), 2u);
}

// Destroys a bound transform between two samples. The second sample has to notice it, bind again
// and still write the remaining curve.
TEST_F(AnimationSamplingTest, ADestroyedChildIsNoticedAndTheRestRebinds)
{
    Add(ClipBuilder("Clip")
            .Position("Body", {{0.0f, Held(3.0f)}, {1.0f, Held(3.0f)}})
            .Position("Body/Arm", {{0.0f, Held(5.0f)}, {1.0f, Held(5.0f)}})
            .Build());
    Start(0, 1.0f);
    animation->Sample();
    ExpectNear(arm->GetLocalPosition(), Held(5.0f));
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
    EXPECT_EQ(animation->GetAnimatedTransforms().size(), 1u); // Body covers Arm

    DestroyGameObjectHierarchy(arm->GetGameObject());
    // The transform went with its game object, so the fixture's pointer must not be used again.
    arm = nullptr;
    // Body already holds the expected value from the first sample; clearing it proves that the
    // second one writes.
    body->SetLocalPosition(Vector3f(0, 0, 0));
    animation->Sample();
    ExpectNear(body->GetLocalPosition(), Held(3.0f));
    // The count follows the clip's curves and stays at 2. The entry for Arm is kept but marked
    // unbound, and the rebind bit is clear again once the sample has done the work.
    ASSERT_EQ(animation->GetBoundCurves().size(), 2u);
    EXPECT_EQ(animation->GetBoundCurves()[1].Kind(), uint32_t(kCurveTargetUnbound));
    EXPECT_EQ(animation->GetDirtyBits() & AnimationState::kDirtyRebind, 0);
}

// B is destroyed while its state is still enabled at full weight. Its share must go too: the
// position changes from (1 + 9) / 2 = 5 to 1, and not to A's half share of 0.5.
TEST_F(AnimationSamplingTest, AClipDestroyedWhileItPlaysTakesNoPart)
{
    AnimationClip& a = ClipBuilder("A").Position("Body", {{0.0f, Held(1.0f)}, {1.0f, Held(1.0f)}}).Build();
    AnimationClip& b = ClipBuilder("B").Position("Body", {{0.0f, Held(9.0f)}, {1.0f, Held(9.0f)}}).Build();
    Add(a);
    Add(b);
    Start(0, 1.0f);
    Start(1, 1.0f);
    animation->Sample();
    ExpectNear(body->GetLocalPosition(), Held(5.0f));
    DestroySingleObject(&b);
    animation->Sample();
    ExpectNear(body->GetLocalPosition(), Held(1.0f));
}

// Deactivating with 1 keeps the bound curves, while 0 drops them and sets the rebind bit, so the
// curves are marked to be bound anew.
TEST_F(AnimationSamplingTest, DeactivationDropsTheBoundCurves)
{
    Add(ClipBuilder("Clip").Position("Body", {{0.0f, Held(1.0f)}, {1.0f, Held(2.0f)}}).Build());
    Start(0, 1.0f);
    animation->Sample();
    ASSERT_FALSE(animation->GetBoundCurves().empty());
    animation->Deactivate(1);
    EXPECT_FALSE(animation->GetBoundCurves().empty());
    animation->Deactivate(0);
    EXPECT_TRUE(animation->GetBoundCurves().empty());
    EXPECT_NE(animation->GetDirtyBits() & AnimationState::kDirtyRebind, 0);
}

// 32 states of one clip at different times, weights and layers take the fast path; a 33rd active state
// whose clip animates something else sends the same mix through the general path, which must give the
// very same values.
TEST_F(AnimationSamplingTest, ThirtyTwoAndThirtyThreeActiveStatesMixAlike)
{
    AnimationClip& ramp = ClipBuilder("Ramp")
                              .Position("Body", {{0.0f, Held(0.0f)}, {1.0f, Held(10.0f)}})
                              .Rotation("Body", {{0.0f, Quaternionf(0, 0, 0, 1)},
                                                 {1.0f, Normalize(Quaternionf(0, 0.7f, 0, 0.7f))}})
                              .Build();
    AnimationClip& other =
        ClipBuilder("Other").Scale("Body/Arm", {{0.0f, Held(1.0f)}, {1.0f, Held(1.0f)}}).Build();
    // The same clip is listed 32 times, and each entry gets a state of its own.
    for (int i = 0; i < 32; ++i)
        Add(ramp);
    Add(other);
    // The weights run from 0.05 to 0.98, the layers go round 0, 1 and 2, and the times run from 0
    // to 31/32, so the states add different values to the mix.
    for (int i = 0; i < 32; ++i)
        Start(i, 0.05f + 0.03f * float(i), i % 3, float(i) / 32.0f);
    animation->Sample();
    EXPECT_EQ(animation->GetFastBlendCount(), 1u);
    EXPECT_EQ(animation->GetGeneralBlendCount(), 0u);
    const Vector3f fastPosition = body->GetLocalPosition();
    // Keeps the comparison meaningful: the fast result has to be a real mix, not the value of
    // either end key.
    EXPECT_GT(fastPosition.x, 1.0f);
    EXPECT_LT(fastPosition.x, 9.0f);
    const Quaternionf fastRotation = body->GetLocalRotation();

    // Puts Body back to a neutral pose, so the second sample must produce the values again. No
    // update runs in between, so the 32 states keep their times and weights.
    body->SetLocalPosition(Vector3f(0, 0, 0));
    body->SetLocalRotation(Quaternionf(0, 0, 0, 1));
    // The extra state lies on layer -5, below the others, and animates only Arm's scale. It raises
    // the number of active states without touching Body's mix.
    Start(32, 1.0f, -5);
    animation->Sample();
    EXPECT_EQ(animation->GetGeneralBlendCount(), 1u);
    EXPECT_EQ(body->GetLocalPosition(), fastPosition);
    EXPECT_EQ(body->GetLocalRotation(), fastRotation);
    ExpectNear(arm->GetLocalScale(), Held(1.0f));
}

// Many active states of one clip on one layer: the general path's scratch moves from the stack to the
// temporary allocator between these counts, and the equal share of every state is the same value.
TEST_F(AnimationSamplingTest, HundredsOfActiveStatesTakeTheGeneralPath)
{
    AnimationClip& clip =
        ClipBuilder("Hold").Position("Body", {{0.0f, Held(6.0f)}, {1.0f, Held(6.0f)}}).Build();
    for (int count : {300, 450})
    {
        SCOPED_TRACE(count);
        // A new root for each count starts with fresh counters, so exactly one general blend is
        // expected every time. Its child is named Body because the clip's path asks for that name.
        GameObject* root = CreateGameObjectWithComponents("Crowd", "Transform", nullptr);
        Transform* child = MakeChild("Body", root->GetTransform());
        auto* crowd = static_cast<Animation*>(AddComponent(*root, ClassID::Animation, nullptr, nullptr));
        ASSERT_NE(crowd, nullptr);
        for (int i = 0; i < count; ++i)
            crowd->GetClipList().push_back(PPtr<AnimationClip>(&clip));
        // Repeating one clip in the list still makes one state per entry.
        ASSERT_EQ(crowd->GetStateCount(), count);
        for (int i = 0; i < count; ++i)
        {
            crowd->GetStateAtIndex(i)->SetEnabled(true);
            // The weights add up to 150 or 225, far above 1, so the value 6 comes out only if they
            // are scaled to equal shares.
            crowd->GetStateAtIndex(i)->SetWeight(0.5f, false);
        }
        crowd->Sample();
        EXPECT_EQ(crowd->GetGeneralBlendCount(), 1u);
        // The tolerance is wider than the default because the rounding of hundreds of added shares
        // builds up.
        ExpectNear(child->GetLocalPosition(), Held(6.0f), 1e-3f);
        // Removes this crowd before the next count; the clip is shared by both rounds and stays.
        DestroyGameObjectHierarchy(*root);
    }
}
