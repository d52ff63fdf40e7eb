// Bodies in the running world: the player loop on a manual clock steps real Bullet through the kit, the
// physics manager writes the poses back parents first and interpolates between steps. Each scene is
// also built with plain kit calls in a scene of its own and stepped alike.

#include <cmath>
#include <vector>

#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"

using namespace physicstest;

namespace
{
// At 0.005 s a 1/60 s frame holds 3.33 steps, so frames take three or four steps each. The
// reference scene and the InterpolatePoses calls use the same value, which the comparisons depend
// on.
constexpr float kFixedStep = 0.005f;

class RigidbodyWorldTest : public PhysicsTest
{
protected:
    // The base SetUp comes first because the time manager and the physics scene are used right
    // after it. The step count is read last, so the warm-up steps are never replayed into a
    // reference scene.
    void SetUp() override
    {
        PhysicsTest::SetUp();
        TimeManager& time = GetTimeManager();
        time.SetFixedDeltaTime(kFixedStep);
        // The longest frame here is 0.1 s, far below this cap, so a frame is not shortened and its
        // full share of fixed steps runs.
        time.SetMaximumDeltaTime(10.0f);
        // The first frames after a reset take their own steps; the frames under test come after.
        for (int i = 0; i < 3; ++i)
            RunFrame(0.02);
        steps = GetPhysicsScene()->GetStepCount();
    }
    // A reference scene exists only in tests that made one. It has to go back to the SDK before
    // the base class tears down.
    void TearDown() override
    {
        if (reference != nullptr)
            GetPhysicsSDK()->ReleaseScene(*reference);
        PhysicsTest::TearDown();
    }
    // The clock moves before the loop runs, so the loop sees the whole interval as this frame's
    // time. A failed assertion here leaves only this helper; the calling test goes on with the
    // failure recorded.
    void RunFrame(double seconds)
    {
        clock.AdvanceSeconds(seconds);
        ASSERT_TRUE(PlayerLoop());
    }
    // Steps the reference scene as often as the main scene stepped since the last call.
    void CatchUpReference()
    {
        // The scene's own counter decides how many steps to replay, since frames of equal length
        // differ in step count. If it went from 13 to 16, three steps run and `steps` ends at 16.
        // `reference` must be set before this is called.
        const uint32_t now = GetPhysicsScene()->GetStepCount();
        for (; steps < now; ++steps)
            reference->Simulate(kFixedStep);
    }
    // The pose in the transform, as against body.GetPosition(), which gives the simulated one. The
    // tests compare the two to see what was written back.
    static Vector3f Written(Rigidbody& body) { return body.GetGameObject().GetTransform().GetPosition(); }

    ManualMonotonicClock clock{1000000000ull};
    PhysicsKit::Scene* reference = nullptr;
    uint32_t steps = 0;
};

TEST_F(RigidbodyWorldTest, BoxFallsAsTheSameBoxInPlainKitCalls)
{
    Rigidbody& body = MakeBody("box", Vector3f(0.0f, 10.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    // Both boxes must exist before the next frame: the replay starts from the count taken in
    // SetUp, so a box added later would miss steps and the exact comparisons would fail.
    reference = MakeReferenceScene();
    PhysicsKit::Actor* raw = AddReferenceBox(*reference, {0.0f, 10.0f, 0.0f}, {0.5f, 0.5f, 0.5f});
    const uint32_t first = GetPhysicsScene()->GetStepCount();
    for (int frame = 0; frame < 60; ++frame)
    {
        RunFrame(1.0 / 60.0);
        CatchUpReference();
        // Exact equality is meant: both scenes run the same library with the same step and start
        // values, so any difference in setup or step order shows up. The transform must match
        // exactly too, as this body has no interpolation and no parent.
        ASSERT_EQ(body.GetPosition().y, raw->GetGlobalPosition().y) << frame;
        ASSERT_EQ(body.GetVelocity().y, raw->GetLinearVelocity().y) << frame;
        ASSERT_EQ(Written(body).y, raw->GetGlobalPosition().y) << frame;
    }
    const uint32_t simulated = GetPhysicsScene()->GetStepCount() - first;
    // 60 frames of 1/60 s make 1 s, and 1 / 0.005 = 200. One step of slack allows for time left
    // over at either end.
    EXPECT_NEAR(simulated, 200u, 1u);
    // Free fall over 1 s is 0.5 * 9.81 * 1 = 4.905. The 1% tolerance covers the gap between
    // stepped integration and the formula.
    EXPECT_NEAR(10.0f - Written(body).y, 4.905f, 0.04905f);
}

TEST_F(RigidbodyWorldTest, InterpolatedBodySitsBetweenItsLastTwoSteps)
{
    Rigidbody& body = MakeBody("interpolated", Vector3f(0.0f, 10.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    body.SetInterpolation(Rigidbody::kInterpolate);
    RunFrame(0.1);
    // Half a step after the last one.
    const Vector3f last = body.GetPosition();
    const Vector3f before = body.GetInterpolationRecord()->previousPosition;
    ASSERT_LT(last.y, before.y);
    // The current time is 0.0025 s past the last fixed step, so the fraction is 0.0025 / 0.005 =
    // 0.5 and the drawn pose lies midway between the previous and the newest step.
    manager->InterpolatePoses(1000.0 + 0.0025, 1000.0, kFixedStep);
    EXPECT_FLOAT_EQ(Written(body).y, 0.5f * last.y + 0.5f * before.y);
    // The next frame's first fixed step puts the transform back on the simulated pose first.
    manager->FirstFixedUpdate();
    EXPECT_EQ(Written(body).y, last.y);
}

// Doubles near 1e5 are about 1.5e-11 apart, so the 0.0025 s difference survives and the fraction
// stays 0.5.
TEST_F(RigidbodyWorldTest, InterpolationTakesTheTimeDifferenceInDouble)
{
    Rigidbody& body = MakeBody("interpolated", Vector3f(0.0f, 10.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    body.SetInterpolation(Rigidbody::kInterpolate);
    RunFrame(0.1);
    const Vector3f last = body.GetPosition();
    const Vector3f before = body.GetInterpolationRecord()->previousPosition;
    // After 28 hours both times are near 1e5 s, where floats are 1/128 s apart: their float difference
    // would be 0 or a whole step.
    manager->InterpolatePoses(100000.0025, 100000.0, kFixedStep);
    EXPECT_FLOAT_EQ(Written(body).y, 0.5f * last.y + 0.5f * before.y);
}

TEST_F(RigidbodyWorldTest, ExtrapolatedBodyIsDrawnAheadByItsVelocity)
{
    Rigidbody& body = MakeBody("extrapolated", Vector3f(0.0f, 10.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    // Without gravity the velocity stays at (2, 0, 0), so the expected offset is simply elapsed
    // time times 2, here 0.006.
    body.SetUseGravity(false);
    body.SetInterpolation(Rigidbody::kExtrapolate);
    body.SetVelocity(Vector3f(2.0f, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 4.0f, 0.0f));
    RunFrame(0.1);
    const Vector3f position = body.GetPosition();
    const Quaternionf rotation = body.GetRotation();
    // The spin is read back because it may have drifted from 4 during the frame, and the expected
    // turn has to use the current value.
    const float spin = body.GetAngularVelocity().y;
    ASSERT_NEAR(spin, 4.0f, 0.05f);
    const float elapsed = 0.003f;
    manager->InterpolatePoses(50.0 + double(elapsed), 50.0, kFixedStep);
    EXPECT_FLOAT_EQ(Written(body).x, position.x + elapsed * 2.0f);
    // A turn of elapsed x spin about y.
    const Quaternionf turn(0.0f, std::sin(elapsed * spin * 0.5f), 0.0f, std::cos(elapsed * spin * 0.5f));
    const Quaternionf expected = turn * rotation;
    const Quaternionf written = body.GetGameObject().GetTransform().GetRotation();
    EXPECT_NEAR(written.y, expected.y, 1e-6f);
    EXPECT_NEAR(written.w, expected.w, 1e-6f);
    // A teleported body is left alone.
    body.SetPosition(Vector3f(0.0f, 0.0f, 0.0f));
    // The transform is set without telling the body, so 7 serves as a marker: a write from the
    // body's pose would replace it with a value near 0.
    body.GetGameObject().GetTransform().SetPositionWithoutNotification(Vector3f(7.0f, 7.0f, 7.0f));
    manager->InterpolatePoses(50.0 + double(elapsed), 50.0, kFixedStep);
    EXPECT_EQ(Written(body).x, 7.0f);
}

TEST_F(RigidbodyWorldTest, ParentsAreWrittenBeforeChildrenDownA70DeepChain)
{
    std::vector<Rigidbody*> bodies;
    Transform* parent = nullptr;
    {
        ScopedLogCapture capture;
        for (int depth = 0; depth < 70; ++depth)
        {
            Rigidbody& body = MakeBody("link", Vector3f(float(depth), 10.0f, 0.0f), parent);
            AttachBox(body, {0.25f, 0.25f, 0.25f});
            // Neighbours start at 0, 1 and 2 upwards, so parent and child move differently. A
            // child written before its parent would then be carried off its simulated pose.
            body.SetVelocity(Vector3f(0.0f, float(depth % 3), 0.0f));
            parent = &body.GetGameObject().GetTransform();
            bodies.push_back(&body);
        }
        const std::vector<std::string> messages = LoggedMessages(capture);
        // The capture ends with this block, so the count covers only the building of the chain,
        // not the frames below.
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look "
                             "strange"),
                  7 * 2)
            << capture.All();
    }
    // Boxes of the chain overlap their neighbours: keep them apart.
    for (int layer = 0; layer < 32; ++layer)
        manager->SetLayerCollisionMask(layer, 0);
    manager->ApplyLayerCollisionMatrix();
    for (int frame = 0; frame < 5; ++frame)
        RunFrame(1.0 / 60.0);
    for (size_t depth = 0; depth < bodies.size(); ++depth)
    {
        const Vector3f simulated = bodies[depth]->GetPosition();
        const Vector3f written = Written(*bodies[depth]);
        // A world position is composed through up to 69 parents, so rounding adds up and exact
        // equality can't be expected.
        ASSERT_NEAR(written.y, simulated.y, 2e-4f) << depth;
        ASSERT_NEAR(written.x, simulated.x, 2e-4f) << depth;
    }
    // Link 69 starts at rest, since 69 % 3 = 0, and must have fallen. This rules out a pass where
    // nothing moved at all.
    EXPECT_LT(bodies[69]->GetPosition().y, 10.0f);
}

TEST_F(RigidbodyWorldTest, SleepingBodiesAreNotWrittenBack)
{
    Rigidbody& body = MakeBody("sleeper", Vector3f(0.0f, 3.0f, 0.0f));
    AttachBox(body, {0.5f, 0.5f, 0.5f});
    body.GetActor()->PutToSleep();
    // Set without notification, so the sleeping body neither moves nor learns of the change. The 9
    // survives only if write-back skips the body.
    body.GetGameObject().GetTransform().SetPositionWithoutNotification(Vector3f(9.0f, 9.0f, 9.0f));
    RunFrame(0.05);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(body.GetPosition().y, 3.0f);
    EXPECT_EQ(Written(body).x, 9.0f);
}

TEST_F(RigidbodyWorldTest, TransformDrivenKinematicBodyPushesABox)
{
    PhysicsKit::Actor* floor = AddFloor(*GetPhysicsScene());
    Rigidbody& pusher = MakeBody("pusher", Vector3f(-2.0f, 0.5f, 0.0f));
    AttachBox(pusher, {0.5f, 0.5f, 0.5f});
    pusher.SetIsKinematic(true);
    Rigidbody& box = MakeBody("box", Vector3f(0.0f, 0.5f, 0.0f));
    AttachBox(box, {0.5f, 0.5f, 0.5f});
    Transform& driven = pusher.GetGameObject().GetTransform();
    for (int frame = 0; frame < 60; ++frame)
    {
        // The pusher moves 0.05 a frame, or 3 units per second. The faces meet when it reaches x =
        // -1, at frame 20, and it ends at 0.95, so the box has to be shoved well past 0.3.
        driven.SetPosition(Vector3f(-2.0f + 0.05f * float(frame), 0.5f, 0.0f));
        RunFrame(1.0 / 60.0);
        ASSERT_TRUE(pusher.GetTransformDrivesKinematic());
        // The manager never writes the driven body's transform.
        ASSERT_EQ(driven.GetPosition().x, -2.0f + 0.05f * float(frame));
    }
    EXPECT_GT(box.GetPosition().x, 0.3f);
    EXPECT_GT(Written(box).x, 0.3f);
    // The floor is a bare kit actor with no game object behind it, so the test releases it itself.
    GetPhysicsScene()->ReleaseActor(*floor);
}

// A component that asks for "OnDidVelocityChange" and keeps what it heard, and counts the
// "ForceRecreateCollider" messages it gets (as a collider would).
class VelocityListener : public Component
{
public:
    using Super = Component;
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<VelocityListener>(); }
    // Handlers are registered by class id and receive a plain Object*. Their static_cast is valid
    // only because they are tied to this class's own id.
    static void InitializeClass()
    {
        GameObject::RegisterMessageHandler(kClassID, EngineMessages::kDidVelocityChange, &Receive,
                                           kMessageParamVelocityChange);
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kForceRecreateCollider,
            [](Object* receiver, int, MessageData&) { ++static_cast<VelocityListener*>(receiver)->recreated; },
            kMessageParamNone);
    }
    static void RegisterCallbacks()
    {
        RegisterClassCallbacks(kClassID, &RegisterClass, &InitializeClass, nullptr, nullptr);
    }
    VelocityListener(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    // This bit shows up in the owning object's GetSupportedMessages(), which is what marks the
    // object as wanting velocity messages.
    int GetSupportedMessagesMask() override { return 0x20; }
    static void Receive(Object* receiver, int, MessageData& data)
    {
        // The vector is copied, so `heard` doesn't depend on the sender's data after the call.
        static_cast<VelocityListener*>(receiver)->heard.push_back(*static_cast<Vector3f*>(data.GetPointer()));
    }
    std::vector<Vector3f> heard;
    int recreated = 0;
};

class RigidbodyVelocityTest : public RigidbodyWorldTest
{
protected:
    // This replaces the parent SetUp: the engine starts with the listener class registered, and no
    // warm-up frames run. The inherited TearDown still applies.
    void SetUp() override
    {
        manager = StartPhysicsEngine(&VelocityListener::RegisterCallbacks);
        GetTimeManager().SetFixedDeltaTime(kFixedStep);
    }
};

TEST_F(RigidbodyVelocityTest, VelocityChangeGoesToObjectsThatAskForIt)
{
    Rigidbody& asking = MakeBody("asking");
    AttachBox(asking, {0.5f, 0.5f, 0.5f});
    auto* listener = static_cast<VelocityListener*>(
        AddComponent(asking.GetGameObject(), VelocityListener::kClassID, nullptr, nullptr));
    ASSERT_NE(listener, nullptr);
    Rigidbody& quiet = MakeBody("quiet");
    AttachBox(quiet, {0.5f, 0.5f, 0.5f});
    // This object has a listener but no body, while `quiet` has a body but no listener. Together
    // they show that a message needs both.
    auto* bystander = static_cast<VelocityListener*>(
        AddComponent(MakeObject("bystander"), VelocityListener::kClassID, nullptr, nullptr));
    EXPECT_EQ(asking.GetGameObject().GetSupportedMessages() & 0x20, 0x20);
    EXPECT_EQ(quiet.GetGameObject().GetSupportedMessages() & 0x20, 0);
    manager->FixedUpdate();
    manager->FixedUpdate();
    ASSERT_EQ(listener->heard.size(), 2u);
    // The last message equals the body's velocity after the update, so it carries the result of
    // the step and not the value before it.
    EXPECT_EQ(listener->heard[1], asking.GetVelocity());
    EXPECT_LT(listener->heard[1].y, listener->heard[0].y);
    EXPECT_TRUE(bystander->heard.empty());
}

TEST_F(RigidbodyVelocityTest, ABodyAddedToAnActiveObjectTellsTheCollidersBelow)
{
    GameObject& top = MakeObject("top");
    GameObject& below = MakeObject("below", Vector3f(0.0f, 0.0f, 0.0f), &top.GetTransform());
    auto* own = static_cast<VelocityListener*>(AddComponent(top, VelocityListener::kClassID, nullptr, nullptr));
    auto* child =
        static_cast<VelocityListener*>(AddComponent(below, VelocityListener::kClassID, nullptr, nullptr));
    // The body comes after both listeners, because the message goes out as it is attached and they
    // must already be there to count it.
    Rigidbody& body = AddBody(top);
    // Added to an active object: once on being attached (mode 8), not again for mode 4.
    EXPECT_EQ(own->recreated, 1);
    EXPECT_EQ(child->recreated, 1);
    // Read from a file (mode 3): nothing.
    body.OnAfterLoad(3);
    EXPECT_EQ(child->recreated, 1);
    // Activated again (mode 8).
    top.SetActive(false);
    top.SetActive(true);
    // Switching off and on adds one message in total, so deactivation sends none.
    EXPECT_EQ(child->recreated, 2);
}

TEST_F(RigidbodyWorldTest, UnloadPassWithBodiesKeepsTheScene)
{
    Rigidbody& body = MakeBody("body");
    PhysicsKit::Scene* scene = GetPhysicsScene();
    GetGlobalCallbacks().afterSceneUnloaded().Invoke();
    EXPECT_EQ(GetPhysicsScene(), scene);
    EXPECT_EQ(&body.GetActor()->GetScene(), scene);

    // With every body gone the pass makes a new scene; materials keep working under their new index.
    PhysicMaterial* material =
        static_cast<PhysicMaterial*>(Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject,
                                                             kCreateObjectDefault));
    material->Reset();
    // The friction is set after Reset(), which would otherwise overwrite it, and before
    // OnAfterLoad().
    material->SetDynamicFriction(0.3f);
    material->OnAfterLoad(0);
    DestroyGameObjectHierarchy(body.GetGameObject());
    GetGlobalCallbacks().afterSceneUnloaded().Invoke();
    EXPECT_NE(GetPhysicsScene(), scene);
    ASSERT_NE(material->GetKitMaterial(), nullptr);
    // The index is asked for again after the pass, since an index from the old scene need not hold
    // in the new one.
    EXPECT_EQ(GetPhysicsScene()->GetMaterialFromIndex(uint16_t(material->GetMaterialIndex())),
              material->GetKitMaterial());
    EXPECT_EQ(material->GetKitMaterial()->GetDynamicFriction(), 0.3f);
    Rigidbody& again = MakeBody("again");
    EXPECT_EQ(&again.GetActor()->GetScene(), GetPhysicsScene());
}
} // namespace
