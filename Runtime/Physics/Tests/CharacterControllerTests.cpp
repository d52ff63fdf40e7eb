// CharacterController over the kit's capsule controllers: stored form, the descriptor it hands the kit,
// moves on collider floors and walls (flags, vertical speed, velocity, the transform following without
// echo), the hit messages and a receiver that disables the controller, teleports, triggers, bounds,
// root motion and the controller's release when the component goes.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "Platform/PhysicsKit/Controller.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/GameObject/AnimatorMoveData.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CharacterController.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Centre height of a controller as added (radius 0.5 and height 2 from the defaults without renderers,
// skin 0.08) standing on y = 0.
constexpr float kStandingY = 1.08f;

// A component that listens for "OnControllerColliderHit" and counts the deliveries; its action runs at
// each one.
class HitListener : public Component
{
public:
    using Super = Component;
    // The listener is registered under the existing ID ClassID::Pipeline instead of one of its
    // own; the message handler and the class callbacks below are both keyed by it.
    static constexpr int kClassID = ClassID::Pipeline;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<HitListener>(); }
    static void InitializeClass()
    {
        // The handler belongs to the class and not to an instance, so the lambda captures nothing
        // and finds its listener through the receiver argument.
        GameObject::RegisterMessageHandler(
            kClassID, EngineMessages::kControllerColliderHit,
            [](Object* receiver, int, MessageData&)
            {
                auto* listener = static_cast<HitListener*>(receiver);
                // The count goes up before the action runs, so a delivery whose action disables
                // the controller is still counted.
                ++listener->heard;
                if (listener->action)
                    listener->action();
            },
            kMessageParamControllerColliderHit);
    }
    static void RegisterCallbacks()
    {
        RegisterClassCallbacks(kClassID, &RegisterClass, &InitializeClass, nullptr, nullptr);
    }
    HitListener(MemoryLabel label, ObjectCreateMode mode) : Component(label, mode) {}
    int heard = 0;
    std::function<void()> action;
};

class CharacterControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The listener's callbacks go in with the engine start, so its class and handler are known
        // before a test adds one.
        manager = StartPhysicsEngine(&HitListener::RegisterCallbacks);
        // The box is 1 high and centred at y = -0.5, which puts its top face, the floor, at y = 0.
        GameObject& floorObject = MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f));
        Add<BoxCollider>(floorObject).SetSize(Vector3f(100.0f, 1.0f, 100.0f));
    }
    void TearDown() override { StopPhysicsEngine(); }
    // A default controller standing on the floor at (x, z).
    CharacterController& MakeController(float x = 0.0f, float z = 0.0f)
    {
        GameObject& gameObject = MakeObject("player", Vector3f(x, kStandingY, z));
        return Add<CharacterController>(gameObject);
    }
    static Vector3f At(const CharacterController& controller)
    {
        // Reads the transform and not the kit's controller, so the position checks also prove that
        // a move was carried over to the game object.
        return controller.GetGameObject().GetTransform().GetPosition();
    }
    PhysicsManager* manager = nullptr;
};

TEST_F(CharacterControllerTest, StoredFormHoldsNoColliderFields)
{
    CharacterController& controller = MakeController();
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(controller);
    // Component 8, six floats, the centre.
    ASSERT_EQ(bytes.size(), 8u + 24u + 12u);
    // In stored order: height, radius, slope limit, step offset, skin width, least move distance.
    const float expected[6] = {2.0f, 0.5f, 45.0f, 0.3f, 0.08f, 0.0f};
    for (int i = 0; i < 6; ++i)
    {
        float value;
        // The floats start after the 8 bytes of component data, so skin width (i = 4) lies at byte
        // 8 + 16 = 24 and the centre follows at byte 32.
        std::memcpy(&value, &bytes[8 + 4 * size_t(i)], sizeof(value));
        EXPECT_EQ(value, expected[i]) << i;
    }
    TypeTreeNode root;
    GenerateTypeTree(controller, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "CharacterController");
    EXPECT_EQ(root.m_Version, 2);
    for (const char* absent : {"m_Material", "m_IsTrigger", "m_Enabled"})
        EXPECT_EQ(FindTypeTreeNodeByPath(root, absent), nullptr) << absent;
    // Only bit 0x800 of the meta flag is compared. A row that expects 0 still passes when the node
    // has other bits set.
    const struct
    {
        const char* path;
        uint32_t flags;
    } rows[] = {{"m_Height", 0x800},   {"m_Radius", 0x800},         {"m_SlopeLimit", 0x800},
                {"m_StepOffset", 0x800}, {"m_SkinWidth", 0x800}, {"m_MinMoveDistance", 0}, {"m_Center", 0}};
    for (const auto& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_MetaFlag & 0x800u, row.flags) << row.path;
    }
    // The six floats are overwritten in place, with the component data and the centre left as
    // written. Each value differs from its default, so a field that was not read would show up
    // below.
    const float changed[6] = {3.0f, 0.4f, 60.0f, 0.2f, 0.05f, 0.01f};
    std::memcpy(&bytes[8], changed, sizeof(changed));
    CharacterController& other = MakeController(5.0f);
    // The reader returns how many bytes it used; equality with the size means that nothing was
    // left over or read past the end.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    EXPECT_EQ(other.GetHeight(), 3.0f);
    EXPECT_EQ(other.GetRadius(), 0.4f);
    EXPECT_EQ(other.GetSlopeLimit(), 60.0f);
    EXPECT_EQ(other.GetStepOffset(), 0.2f);
    EXPECT_EQ(other.GetSkinWidth(), 0.05f);
    EXPECT_EQ(other.GetMinMoveDistance(), 0.01f);
}

TEST_F(CharacterControllerTest, DescriptorHandedToTheKit)
{
    // The component stores the slope limit in degrees and the kit gets its cosine, held at 0 or
    // above: 45 gives about 0.707, while 120 would give -0.5 and becomes 0. At 90 the float cosine
    // is a tiny number of either sign, so the expected value goes through the same clamp. A
    // negative skin yields no kit controller at all.
    const struct
    {
        float slopeDegrees;
        float skin;
        bool made;
        float kitSlope;
    } rows[] = {
        {45.0f, 0.08f, true, std::cos(45.0f / 360.0f * 2.0f * kPi)},
        {120.0f, 0.08f, true, 0.0f},
        {90.0f, 0.08f, true, std::max(std::cos(90.0f / 360.0f * 2.0f * kPi), 0.0f)},
        {45.0f, -0.01f, false, 0.0f},
    };
    for (const auto& row : rows)
    {
        GameObject& gameObject = MakeObject("player", Vector3f(0.0f, kStandingY, 0.0f));
        // The layer is set before the component is added; the shape's group is expected to be the
        // same number further down.
        gameObject.SetLayer(4);
        CharacterController& controller = Add<CharacterController>(gameObject);
        controller.SetSlopeLimit(row.slopeDegrees);
        controller.SetSkinWidth(row.skin);
        ScopedLogCapture capture;
        // Disabling drops the kit controller and enabling builds a new one from the current
        // settings, so the slope limit and skin set above are in the descriptor that is checked.
        controller.SetEnabled(false);
        controller.SetEnabled(true);
        // This also covers the row with the negative skin: the component ends up without a kit
        // controller and logs nothing about it.
        EXPECT_TRUE(capture.Texts().empty()) << row.slopeDegrees;
        PhysicsKit::Controller* kit = controller.GetController();
        ASSERT_EQ(kit != nullptr, row.made) << row.slopeDegrees;
        if (kit == nullptr)
        {
            EXPECT_EQ(controller.GetShape(), nullptr);
            const Vector3f before = At(controller);
            // Without a kit controller a move is a no-op that reports no collision flags, even
            // though the component is enabled.
            EXPECT_EQ(controller.Move(Vector3f(1.0f, 0.0f, 0.0f)), 0u);
            EXPECT_EQ(At(controller), before);
            continue;
        }
        EXPECT_FLOAT_EQ(kit->GetSlopeLimit(), row.kitSlope);
        EXPECT_EQ(kit->GetInteractionFlag(), 2);
        EXPECT_EQ(kit->GetClimbingMode(), 1);
        EXPECT_EQ(kit->GetStepOffset(), 0.3f);
        // The kit controller and its shape both carry the component's address as a Collider
        // pointer, so code that takes it back has to read it as a Collider first.
        EXPECT_EQ(kit->GetUserData(), static_cast<Collider*>(&controller));
        EXPECT_EQ(controller.GetShape(), kit->GetActor()->GetShapes()[0]);
        EXPECT_EQ(controller.GetShape()->GetUserData(), static_cast<Collider*>(&controller));
        EXPECT_EQ(controller.GetShape()->GetGroup(), 4);
        // The kit controller has an actor of its own, yet the component does not report it as an
        // attached rigidbody.
        EXPECT_EQ(controller.GetAttachedRigidbody(), nullptr);
        EXPECT_FLOAT_EQ(kit->GetRadius(), 0.5f);
        // The kit's height is only the straight part between the two caps: 2 - 2 * 0.5 = 1.
        EXPECT_FLOAT_EQ(kit->GetHeight(), 1.0f);
        // Each controller that was made goes away before the next row puts another one on the same
        // spot.
        DestroyObjectImmediate(&controller, false);
    }
}

TEST_F(CharacterControllerTest, LandingWhileFallingZeroesTheVerticalSpeed)
{
    CharacterController& controller = MakeController();
    controller.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    // The speed has to be set after the position, because moving the transform from outside counts
    // as a teleport and resets the vertical speed to 0.
    controller.SetVerticalSpeed(-5.0f);
    const Vector3f before = At(controller);
    // The move asks for 5 down from y = 3, which would end at -2; the floor stops it at about
    // 1.08.
    const uint32_t flags = controller.Move(Vector3f(0.0f, -5.0f, 0.0f));
    // The whole mask is compared, so a side or upper contact reported along with the floor would
    // fail here.
    EXPECT_EQ(flags, uint32_t(PhysicsKit::kControllerCollisionDown));
    EXPECT_EQ(controller.GetCollisionFlags(), flags);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    EXPECT_NEAR(At(controller).y, kStandingY, 3e-3f);
    // Velocity comes from the distance really covered, about -1.92, and not from the requested -5.
    const Vector3f expected = (At(controller) - before) * GetTimeManager().GetInvDeltaTime();
    EXPECT_NEAR(controller.GetVelocity().y, expected.y, 1e-3f);

    // Landing while rising keeps the speed.
    controller.SetVerticalSpeed(2.0f);
    // The motion points down in both moves and only the stored speed differs. Its sign decides: -5
    // was cleared on landing, 2 is kept.
    EXPECT_EQ(controller.Move(Vector3f(0.0f, -0.1f, 0.0f)), uint32_t(PhysicsKit::kControllerCollisionDown));
    EXPECT_EQ(controller.GetVerticalSpeed(), 2.0f);
}

TEST_F(CharacterControllerTest, HitsReachListenersOncePerShapeAndMove)
{
    // The wall is 1 thick and centred at x = 2, so the face towards the player is at x = 1.5.
    GameObject& wallObject = MakeObject("wall", Vector3f(2.0f, 1.0f, 0.0f));
    Add<BoxCollider>(wallObject).SetSize(Vector3f(1.0f, 2.0f, 10.0f));
    CharacterController& controller = MakeController();
    HitListener& listener = Add<HitListener>(controller.GetGameObject());
    // The small downward part makes the move touch the floor as well as the wall, and 3 along x
    // would carry the player right through the wall if it were not stopped.
    const uint32_t flags = controller.Move(Vector3f(3.0f, -0.1f, 0.0f));
    // The floor contact may set its own bit, so the side bit is masked out before the comparison.
    EXPECT_EQ(flags & PhysicsKit::kControllerCollisionSides, uint32_t(PhysicsKit::kControllerCollisionSides));
    // The floor and the wall, once each.
    EXPECT_EQ(listener.heard, 2);
    // The centre stops one radius and one skin width before the face: 1.5 - 0.5 - 0.08 = 0.92.
    EXPECT_NEAR(At(controller).x, 1.5f - 0.5f - 0.08f, 0.01f);

    // A listener that disables the controller ends the deliveries; the transform stays.
    const Vector3f before = At(controller);
    const Vector3f velocity = controller.GetVelocity();
    listener.heard = 0;
    // The action runs inside Move, so Move must cope with its kit controller being gone when a
    // delivery returns.
    listener.action = [&] { controller.SetEnabled(false); };
    controller.Move(Vector3f(1.0f, -0.1f, 0.0f));
    // The player still touches both floor and wall, so without the early stop this would be 2
    // again.
    EXPECT_EQ(listener.heard, 1);
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(At(controller), before);
    // The interrupted move leaves the velocity of the previous move in place instead of writing a
    // new one.
    EXPECT_EQ(controller.GetVelocity(), velocity);
    EXPECT_EQ(controller.Move(Vector3f(1.0f, 0.0f, 0.0f)), 0u);
}

TEST_F(CharacterControllerTest, TeleportsSetTheControllerAndRotationsChangeNothing)
{
    CharacterController& controller = MakeController();
    // A speed other than 0 is needed here, or the reset done by the teleport could not be seen.
    controller.SetVerticalSpeed(-3.0f);
    Transform& transform = controller.GetGameObject().GetTransform();
    transform.SetPosition(Vector3f(5.0f, 4.0f, 1.0f));
    double kit[3];
    controller.GetController()->GetPosition(kit);
    // The kit keeps positions as doubles. The values used are whole numbers that a float holds
    // exactly, so exact comparison works.
    EXPECT_EQ(kit[0], 5.0);
    EXPECT_EQ(kit[1], 4.0);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0f);
    const AABB upright = controller.GetBounds();
    EXPECT_EQ(upright.GetExtent(), Vector3f(0.5f, 1.0f, 0.5f));
    // A quarter turn about z. If the capsule followed it, it would lie along x and the extent
    // would be about (1, 0.5, 0.5).
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.70710677f, 0.70710677f));
    controller.GetController()->GetPosition(kit);
    EXPECT_EQ(kit[1], 4.0);
    // Still upright (the lossy scale of the turned transform rounds in its last bits).
    const Vector3f turned = controller.GetBounds().GetExtent();
    EXPECT_NEAR(turned.x, 0.5f, 1e-5f);
    EXPECT_NEAR(turned.y, 1.0f, 1e-5f);
    EXPECT_NEAR(turned.z, 0.5f, 1e-5f);
    // Scale: radius from x and z, height from y.
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // The larger of the side scales shows in the radius, 0.5 * 1.2 = 0.6. The full height stays 2,
    // so the kit's straight part shrinks to 2 - 2 * 0.6 = 0.8.
    transform.SetLocalScale(Vector3f(1.2f, 1.0f, 1.0f));
    EXPECT_FLOAT_EQ(controller.GetController()->GetRadius(), 0.6f);
    EXPECT_FLOAT_EQ(controller.GetController()->GetHeight(), 0.8f);
}

TEST_F(CharacterControllerTest, NeverATriggerAndNaNMovesStayPut)
{
    CharacterController& controller = MakeController();
    {
        // This capture ends with its block, so the count of one message at the end of the test
        // belongs to the NaN move alone.
        ScopedLogCapture capture;
        controller.SetIsTrigger(true);
        EXPECT_FALSE(controller.GetIsTrigger());
        EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{"A Character Controller cannot be a trigger."});
    }
    const Vector3f before = At(controller);
    ScopedLogCapture capture;
    // One NaN component is enough to refuse the whole move: no flags, no change of position, one
    // message.
    EXPECT_EQ(controller.Move(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f)), 0u);
    EXPECT_EQ(At(controller), before);
    EXPECT_EQ(capture.Texts().size(), 1u);
}

TEST_F(CharacterControllerTest, RootMotionBlendsGravityByWeight)
{
    CharacterController& controller = MakeController();
    controller.GetGameObject().GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    const float dt = GetTimeManager().GetDeltaTime();
    const float gravity = manager->GetGravity().y;
    AnimatorMoveData data;
    data.deltaPosition = Vector3f(0.5f, 1.0f, 0.0f);
    data.rotation = Quaternionf(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    // With weight 0 the animation's own vertical step is used in full, so y goes from 5 to 6.
    // Gravity is still added to the stored speed, which the teleport above left at 0, but does not
    // move the controller yet.
    data.gravityWeight = 0.0f;
    controller.OnAnimatorMove(data);
    EXPECT_TRUE(data.consumed);
    EXPECT_NEAR(At(controller).x, 0.5f, 1e-4f);
    EXPECT_NEAR(At(controller).y, 6.0f, 1e-4f);
    EXPECT_EQ(controller.GetVerticalSpeed(), dt * gravity);
    EXPECT_NEAR(controller.GetGameObject().GetTransform().GetRotation().y, 0.70710677f, 1e-6f);

    // Weight 1 (clamped from 3): only the gathered gravity moves it vertically.
    const float before = At(controller).y;
    data.gravityWeight = 3.0f;
    controller.OnAnimatorMove(data);
    // The speed is read after the call, so the expected step includes the gravity added in this
    // same call. The animation's upward 1 must not appear in it.
    EXPECT_NEAR(At(controller).y, before + dt * controller.GetVerticalSpeed(), 1e-4f);

    // Disabled: the data stays unhandled.
    controller.SetEnabled(false);
    // A fresh structure is needed, because the earlier one already has its consumed flag set.
    AnimatorMoveData ignored;
    controller.OnAnimatorMove(ignored);
    EXPECT_FALSE(ignored.consumed);
}

TEST_F(CharacterControllerTest, DestroyedComponentReleasesItsController)
{
    PhysicsKit::ControllerManager* controllers = GetControllerManager();
    ASSERT_NE(controllers, nullptr);
    // The manager's memory is the memory manager's, under "Physics" (not the C library's).
    const int64_t blocks = GetMemoryManager().GetAllocationCount(kMemPhysics);
    void* block = controllers->GetAllocator().Malloc(64, PhysicsKit::MemoryType::kPersistent);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemPhysics), blocks + 1);
    controllers->GetAllocator().Free(block);
    EXPECT_EQ(GetMemoryManager().GetAllocationCount(kMemPhysics), blocks);
    // Taken after SetUp, so whatever the floor put into the scene is part of the baseline and the
    // controller must add exactly one actor.
    const uint32_t actors = GetPhysicsScene()->GetNbActors();
    CharacterController& controller = MakeController();
    EXPECT_EQ(controllers->GetNbControllers(), 1u);
    EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors + 1);
    // Only the component is destroyed and its game object lives on, so the kit controller has to
    // go with the component.
    DestroyObjectImmediate(&controller, false);
    EXPECT_EQ(controllers->GetNbControllers(), 0u);
    EXPECT_EQ(GetPhysicsScene()->GetNbActors(), actors);

    // An inactive object's controller (never deactivated through the component) goes the same way.
    CharacterController& other = MakeController();
    // The object is fetched first, because destroying the hierarchy takes the component with it
    // and its reference must not be used afterwards.
    GameObject& gameObject = other.GetGameObject();
    EXPECT_EQ(controllers->GetNbControllers(), 1u);
    DestroyGameObjectHierarchy(gameObject);
    EXPECT_EQ(controllers->GetNbControllers(), 0u);
}
} // namespace
