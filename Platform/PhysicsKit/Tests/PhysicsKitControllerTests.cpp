// The kit's capsule controllers: the descriptor check, landing, steps and slopes at their limits,
// sliding along a wall, one hit per shape, controller-against-controller hits, the collision switch,
// refused input and the allocator the manager is given.

#include <cmath>
#include <limits>
#include <map>

#include "Platform/PhysicsKit/Controller.h"
#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// The worked numbers in the tests rest on these four sizes. The capsule is 1.4 + 2 * 0.3 = 2 m
// tall, and standing on y = 0 puts its centre at 0.08 + 0.3 + 0.7 = 1.08.
constexpr float kRadius = 0.3f;
constexpr float kHeight = 1.4f; // cylinder: 2 m tall in all
constexpr float kSkin = 0.08f;
constexpr float kStepOffset = 0.3f;
// The centre of a controller standing on y = 0 (bottom one skin above it).
constexpr double kStandingY = kSkin + kRadius + kHeight / 2.0f;

// Keeps a copy of each reported hit in call order and answers kNone, so tests can check counts and
// contents after a move. Entries pile up over several moves, as nothing clears the lists.
struct HitLog : UserControllerHitReport
{
    ControllerAction OnShapeHit(const ControllerShapeHit& hit) override
    {
        shapeHits.push_back(hit);
        return ControllerAction::kNone;
    }
    ControllerAction OnControllerHit(const ControllersHit& hit) override
    {
        controllerHits.push_back(hit);
        return ControllerAction::kNone;
    }
    std::vector<ControllerShapeHit> shapeHits;
    std::vector<ControllersHit> controllerHits;
};

// Gives each test a manager and a floor on top of the scene from KitTest. Controllers a test
// leaves behind go with the manager, which removes their actors too.
class KitController : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        manager = CreateControllerManager(&ProcessAllocator());
        ASSERT_NE(manager, nullptr);
        // Half height 0.5 centred at y = -0.5 puts the top face at y = 0, the level kStandingY is
        // measured from.
        floor = StaticBox({50.0f, 0.5f, 50.0f}, At(0.0f, -0.5f, 0.0f));
    }
    void TearDown() override
    {
        // The manager goes first, while the scene that holds its controllers' actors has not yet
        // been torn down by the base class.
        ReleaseControllerManager(manager);
        KitTest::TearDown();
    }
    // Takes half extents, not full sizes, and returns the actor's only shape, so callers can
    // compare it with reported hits or reach the actor through GetActor() to release it.
    Shape* StaticBox(const Vec3& half, const Mat34& pose)
    {
        BoxShapeDesc box;
        box.dimensions = half;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&box);
        return scene->CreateActor(desc)->GetShapes()[0];
    }
    static CapsuleControllerDesc Desc(double x, double y, double z, float slopeDegrees = 45.0f)
    {
        CapsuleControllerDesc desc;
        desc.position[0] = x;
        desc.position[1] = y;
        desc.position[2] = z;
        // The limit is stored as the cosine of the angle, so a steeper allowed slope gives a
        // smaller value: 45 degrees gives about 0.707, and 0 stands for 90 degrees.
        desc.slopeLimit = std::cos(slopeDegrees / 360.0f * 2.0f * kPi);
        desc.skinWidth = kSkin;
        desc.stepOffset = kStepOffset;
        desc.radius = kRadius;
        desc.height = kHeight;
        // The descriptor test expects to read back exactly 2 and 1 from the controller, so change
        // these values in both places.
        desc.interactionFlag = 2;
        desc.climbingMode = 1;
        return desc;
    }
    // Starts the controller at standing height, one skin above the floor, so tests can begin with
    // a sideways move and no landing first. The log is held by pointer and must stay alive for as
    // long as the controller is moved.
    Controller* Make(double x, double z, HitLog* log = nullptr, float slopeDegrees = 45.0f)
    {
        CapsuleControllerDesc desc = Desc(x, kStandingY, z, slopeDegrees);
        desc.callback = log;
        return manager->CreateController(*scene, desc);
    }
    static Vec3 Position(const Controller& controller)
    {
        double p[3];
        controller.GetPosition(p);
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    // Moves `count` times by `step` sideways with a little fall each time; the flags of the last move.
    static uint32_t Walk(Controller& controller, const Vec3& step, int count)
    {
        // Only x and z of the step are used; the fall is fixed at 0.05 per move, which keeps the
        // controller on the ground. Flags from earlier moves are overwritten, so a contact made
        // midway does not show in the result.
        uint32_t flags = 0;
        for (int i = 0; i < count; ++i)
            controller.Move({step.x, -0.05f, step.z}, 0xffffffff, 0.0f, flags);
        return flags;
    }
    ControllerManager* manager = nullptr;
    Shape* floor = nullptr;
};

TEST_F(KitController, DescriptorIsCheckedAndTheActorHoldsOneCapsule)
{
    // Each row changes one field of a valid descriptor, so a refusal can only come from that
    // field. The NaN rows matter because every ordered comparison with NaN is false, and a plain
    // "less than or equal to zero" test would let it pass.
    const struct
    {
        const char* name;
        void (*change)(CapsuleControllerDesc&);
        bool valid;
    } rows[] = {
        {"defaults", [](CapsuleControllerDesc&) {}, true},
        {"slope 0", [](CapsuleControllerDesc& d) { d.slopeLimit = 0.0f; }, true},
        {"negative slope", [](CapsuleControllerDesc& d) { d.slopeLimit = -0.5f; }, false},
        {"negative skin", [](CapsuleControllerDesc& d) { d.skinWidth = -0.01f; }, false},
        {"negative step", [](CapsuleControllerDesc& d) { d.stepOffset = -0.3f; }, false},
        {"zero radius", [](CapsuleControllerDesc& d) { d.radius = 0.0f; }, false},
        {"zero height", [](CapsuleControllerDesc& d) { d.height = 0.0f; }, false},
        {"NaN radius", [](CapsuleControllerDesc& d) { d.radius = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"NaN position",
         [](CapsuleControllerDesc& d) { d.position[1] = std::numeric_limits<double>::quiet_NaN(); }, false},
    };
    expectErrors = true;
    for (const auto& row : rows)
    {
        CapsuleControllerDesc desc = Desc(0.0, 3.0, 0.0);
        row.change(desc);
        EXPECT_EQ(desc.IsValid(), row.valid) << row.name;
        // Counted before creation, so the same number proves both that a refused descriptor leaves
        // no actor behind and that a release takes the actor away.
        const uint32_t actors = scene->GetNbActors();
        Controller* controller = manager->CreateController(*scene, desc);
        EXPECT_EQ(controller != nullptr, row.valid) << row.name;
        if (controller == nullptr)
        {
            EXPECT_EQ(scene->GetNbActors(), actors) << row.name;
            // One error per refused row also shows that TakeErrors empties the list, since
            // otherwise the count would grow from row to row.
            EXPECT_EQ(TakeErrors().size(), 1u) << row.name;
            continue;
        }
        Actor* actor = controller->GetActor();
        ASSERT_NE(actor, nullptr);
        EXPECT_TRUE(actor->IsDynamic());
        EXPECT_TRUE(actor->ReadBodyFlag(kBodyKinematic));
        ASSERT_EQ(actor->GetNbShapes(), 1u);
        CapsuleShape* capsule = actor->GetShapes()[0]->IsCapsule();
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->GetRadius(), kRadius);
        EXPECT_EQ(capsule->GetHeight(), kHeight);
        EXPECT_EQ(actor->GetGlobalPosition().y, 3.0f);
        EXPECT_EQ(controller->GetInteractionFlag(), 2);
        EXPECT_EQ(controller->GetClimbingMode(), 1);
        manager->ReleaseController(*controller);
        EXPECT_EQ(scene->GetNbActors(), actors);
    }
}

TEST_F(KitController, FallingControllerLandsWithTheBelowFlag)
{
    HitLog log;
    Controller* controller = Make(0.0, 0.0, &log);
    double start[3] = {0.0, 3.0, 0.0};
    controller->SetPosition(start);
    uint32_t flags = 0;
    // From y = 3 this ends at 2, still clear of the standing height of 1.08, so no flag is set and
    // no hit is logged.
    EXPECT_EQ(controller->Move({0.0f, -1.0f, 0.0f}, 0xffffffff, 0.0f, flags), 0u);
    EXPECT_EQ(flags, 0u);
    // Asks for 2 m down, but only 2 - 1.08 = 0.92 m is free before the skin meets the floor.
    EXPECT_EQ(controller->Move({0.0f, -2.0f, 0.0f}, 0xffffffff, 0.0f, flags), uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(Position(*controller).y, kStandingY, 2e-3);
    ASSERT_EQ(log.shapeHits.size(), 1u);
    EXPECT_EQ(log.shapeHits[0].shape, floor);
    EXPECT_EQ(log.shapeHits[0].controller, controller);
    EXPECT_NEAR(log.shapeHits[0].worldNormal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(log.shapeHits[0].dir.y, -1.0f, 1e-6f);
    // The hit carries the length that was asked for, not the 0.92 m travelled.
    EXPECT_EQ(log.shapeHits[0].length, 2.0f);
    EXPECT_NEAR(log.shapeHits[0].worldPos[1], 0.0, 1e-3);
    // The actor follows.
    EXPECT_NEAR(controller->GetActor()->GetGlobalPosition().y, kStandingY, 2e-3);
    // Standing still on the floor: a fall reports below again.
    controller->Move({0.0f, -0.1f, 0.0f}, 0xffffffff, 0.0f, flags);
    EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(Position(*controller).y, kStandingY, 2e-3);
}

// A step of the step offset is climbed, a higher one blocks.
TEST_F(KitController, ClimbsAStepOfTheOffsetAndRefusesAHigherOne)
{
    const struct
    {
        // 0.3 equals kStepOffset and must still be climbed, while 0.31 is just over it; the other
        // two rows lie well to each side.
        float height;
        bool climbs;
    } rows[] = {{0.3f, true}, {0.31f, false}, {0.2f, true}, {0.5f, false}};
    for (const auto& row : rows)
    {
        Shape* step = StaticBox({1.0f, row.height / 2.0f, 5.0f}, At(2.0f, row.height / 2.0f, 0.0f));
        Controller* controller = Make(0.0, 0.0);
        // 50 moves of 0.05 ask for 2.5 m. The step spans x = 1 to 3, so a climbing controller ends
        // on top of it, not beyond its far edge.
        const uint32_t flags = Walk(*controller, {0.05f, 0.0f, 0.0f}, 50);
        const Vec3 p = Position(*controller);
        if (row.climbs)
        {
            EXPECT_NEAR(p.y, kStandingY + row.height, 3e-3) << row.height;
            EXPECT_GT(p.x, 2.0f) << row.height;
        }
        else
        {
            EXPECT_NEAR(p.y, kStandingY, 3e-3) << row.height;
            // The step's front is at x = 1, so a blocked centre must lie between 1 - 0.3 - 0.08 -
            // 0.01 = 0.61 and 0.7: close to the face, yet not touching it.
            EXPECT_LT(p.x, 1.0f - kRadius) << row.height;
            EXPECT_GT(p.x, 1.0f - kRadius - kSkin - 0.01f) << row.height;
            EXPECT_EQ(flags, uint32_t(kControllerCollisionSides | kControllerCollisionDown)) << row.height;
        }
        // Both are removed so the next row starts from a bare floor with nothing at the origin.
        manager->ReleaseController(*controller);
        scene->ReleaseActor(step->GetActor());
    }
}

// A slope below the limit is walked up; a steeper one is not stood on.
TEST_F(KitController, WalksA40DegreeSlopeButNotA50DegreeOneAtLimit45)
{
    const struct
    {
        float degrees;
        bool climbs;
    } rows[] = {{40.0f, true}, {50.0f, false}, {30.0f, true}, {60.0f, false}};
    for (const auto& row : rows)
    {
        // The quaternion turns about z by the full angle, hence the half angles in it.
        const float angle = row.degrees / 180.0f * kPi;
        // A ramp whose top face rises along +x from the floor at x = 1.
        const Quat turn{0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
        const Vec3 normal{-std::sin(angle), std::cos(angle), 0.0f};
        const Vec3 edge{1.0f, 0.0f, 0.0f};
        const Vec3 tangent{std::cos(angle), std::sin(angle), 0.0f};
        // From the ramp's lower top edge, go half the thickness into the box and half its length
        // up the slope. At 40 degrees that is x = 1 + 0.32 + 3.83 = 5.15 and y = -0.38 + 3.21 =
        // 2.83.
        const Vec3 centre{edge.x - 0.5f * normal.x + 5.0f * tangent.x, edge.y - 0.5f * normal.y + 5.0f * tangent.y,
                          0.0f};
        Shape* ramp = StaticBox({5.0f, 0.5f, 5.0f}, Rotated(turn, centre.x, centre.y, centre.z));
        Controller* controller = Make(0.0, 0.0);
        Walk(*controller, {0.05f, 0.0f, 0.0f}, 60);
        const Vec3 p = Position(*controller);
        if (row.climbs)
            EXPECT_GT(p.y, kStandingY + 0.8f) << row.degrees;
        else
        {
            // A refused ramp must leave the controller at floor height and short of the ramp's
            // edge, though the walk asks for 3 m.
            EXPECT_NEAR(p.y, kStandingY, 0.02f) << row.degrees;
            EXPECT_LT(p.x, 1.0f) << row.degrees;
        }
        manager->ReleaseController(*controller);
        scene->ReleaseActor(ramp->GetActor());
    }
}

TEST_F(KitController, SlidesAlongAWallKeepingTheTangentialMotion)
{
    HitLog log;
    // A wall facing -x-z, its face through (2, y, 0) at 45 degrees.
    const float half = 0.70710677f;
    // A turn of -45 degrees about y, with pi / 8 as the half angle. It carries the box's local -x
    // face round to the normal below.
    const Quat turn{0.0f, -std::sin(kPi / 8.0f), 0.0f, std::cos(kPi / 8.0f)};
    const Vec3 normal{-half, 0.0f, -half};
    // The centre lies half a thickness behind the face, at x = 2.35, z = 0.35, so the face passes
    // through x = 2, z = 0.
    Shape* wall = StaticBox({0.5f, 2.0f, 10.0f}, Rotated(turn, 2.0f - 0.5f * normal.x, 2.0f, -0.5f * normal.z));
    ASSERT_NEAR(wall->GetGlobalPose().M.m[0][0], half, 1e-5f);
    Controller* controller = Make(0.0, 0.0, &log);
    const Vec3 before = Position(*controller);
    uint32_t flags = 0;
    const Vec3 move{3.0f, 0.0f, 0.0f};
    controller->Move(move, 0xffffffff, 0.0f, flags);
    // Masked, because this test makes no claim about the other flags.
    EXPECT_EQ(flags & kControllerCollisionSides, uint32_t(kControllerCollisionSides));
    const Vec3 after = Position(*controller);
    const Vec3 delta{after.x - before.x, after.y - before.y, after.z - before.z};
    const Vec3 tangent{half, 0.0f, -half};
    // The whole tangential part of the move is kept; the controller rests one radius and skin off the wall.
    EXPECT_NEAR(delta.x * tangent.x + delta.z * tangent.z, move.x * tangent.x, 0.01f);
    // Signed distance from the wall's face along its normal. It starts at 1.41 and must end at
    // 0.38, while the part along the wall is 3 * 0.707 = 2.12, giving a final position near x =
    // 2.23, z = -0.77.
    const float distance = (after.x - 2.0f) * normal.x + after.z * normal.z;
    EXPECT_NEAR(distance, kRadius + kSkin, 0.01f);
    EXPECT_NEAR(delta.y, 0.0f, 1e-3f);
    // One hit for the wall (the move touched it in more than one sweep).
    std::map<Shape*, int> perShape;
    for (const ControllerShapeHit& hit : log.shapeHits)
        ++perShape[hit.shape];
    EXPECT_EQ(perShape[wall], 1);
    for (const auto& [shape, count] : perShape)
        EXPECT_EQ(count, 1);
    // The first hit reports the direction of the requested move, not the one it was turned into
    // along the wall.
    EXPECT_NEAR(log.shapeHits[0].dir.x, 1.0f, 1e-6f);
}

TEST_F(KitController, ControllersMeetThroughTheirOwnCallbackAndTheSwitchTurnsCollisionsOff)
{
    HitLog log;
    Controller* mover = Make(0.0, 0.0, &log);
    Controller* other = Make(2.0, 0.0);
    uint32_t flags = 0;
    mover->Move({3.0f, 0.0f, 0.0f}, 0xffffffff, 0.0f, flags);
    // Sideways against the other, and the floor below after the step.
    EXPECT_EQ(flags, uint32_t(kControllerCollisionSides | kControllerCollisionDown));
    ASSERT_EQ(log.controllerHits.size(), 1u);
    EXPECT_EQ(log.controllerHits[0].controller, mover);
    EXPECT_EQ(log.controllerHits[0].other, other);
    // The other controller's capsule must not turn up here as well; it is reported through
    // OnControllerHit only.
    for (const ControllerShapeHit& hit : log.shapeHits)
        EXPECT_EQ(hit.shape, floor);
    // Two radii and a single skin lie between the centres: 2 - 0.6 - 0.08 = 1.32.
    EXPECT_NEAR(Position(*mover).x, 2.0f - 2.0f * kRadius - kSkin, 0.01f);

    // Without collisions the move goes through; groups left out of the mask are passed too.
    mover->SetCollision(false);
    mover->Move({3.0f, 0.0f, 0.0f}, 0xffffffff, 0.0f, flags);
    // Even the floor gives no flag with collisions off, and the mover passes through the other
    // controller from 1.32 to 4.32.
    EXPECT_EQ(flags, 0u);
    EXPECT_NEAR(Position(*mover).y, kStandingY, 1e-4);
    EXPECT_NEAR(Position(*mover).x, 5.0f - 2.0f * kRadius - kSkin, 0.01f);
    mover->SetCollision(true);
    other->GetActor()->GetShapes()[0]->SetGroup(3);
    // The mask clears only bit 3, so the way back crosses the other controller unhindered while
    // the floor still counts and sets the down flag. The hit count stays at the one from the first
    // move.
    mover->Move({-3.0f, 0.0f, 0.0f}, ~(1u << 3), 0.0f, flags);
    EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
    EXPECT_EQ(log.controllerHits.size(), 1u);
}

TEST_F(KitController, RefusedAndShortMovesLeaveTheControllerWhereItIs)
{
    Controller* controller = Make(0.0, 0.0);
    const Vec3 before = Position(*controller);
    // Starts non-zero so the check below proves that a refused move still writes the flags.
    uint32_t flags = 7;
    expectErrors = true;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(controller->Move({nan, 0.0f, 0.0f}, 0xffffffff, 0.0f, flags), 0u);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(TakeErrors().size(), 1u);
    // The third argument is the shortest move carried out: 0.001 is under 0.01, so nothing moves
    // and x can be compared exactly.
    EXPECT_EQ(controller->Move({0.001f, 0.0f, 0.0f}, 0xffffffff, 0.01f, flags), 0u);
    EXPECT_EQ(Position(*controller).x, before.x);
    double bad[3] = {0.0, std::numeric_limits<double>::infinity(), 0.0};
    EXPECT_FALSE(controller->SetPosition(bad));
    EXPECT_FALSE(controller->SetRadius(-1.0f));
    EXPECT_FALSE(controller->SetHeight(0.0f));
    // One error for each refused setter. The short move above adds none, as it is ignored and not
    // treated as bad input.
    EXPECT_EQ(TakeErrors().size(), 3u);
    EXPECT_EQ(Position(*controller).y, before.y);
    EXPECT_TRUE(controller->SetRadius(0.5f));
    EXPECT_TRUE(controller->SetHeight(1.0f));
    // Accepted sizes must reach the actor's capsule, not just the controller.
    EXPECT_EQ(controller->GetActor()->GetShapes()[0]->IsCapsule()->GetRadius(), 0.5f);
    EXPECT_EQ(controller->GetActor()->GetShapes()[0]->IsCapsule()->GetHeight(), 1.0f);
}

TEST_F(KitController, ManagerAndControllersComeFromTheGivenAllocator)
{
    CountingAllocator allocator;
    ControllerManager* own = CreateControllerManager(&allocator);
    ASSERT_NE(own, nullptr);
    // One live block for the manager, then one for each controller, which makes 3 after two are
    // created. The fixture's own manager uses another allocator and does not affect the count.
    EXPECT_EQ(allocator.live.load(), 1);
    CapsuleControllerDesc desc = Desc(0.0, kStandingY, 0.0);
    own->CreateController(*scene, desc);
    own->CreateController(*scene, desc);
    EXPECT_EQ(allocator.live.load(), 3);
    own->ReleaseController(*own->GetController(0));
    EXPECT_EQ(allocator.live.load(), 2);
    // Taken while one controller is left, so releasing the manager must free two blocks and remove
    // exactly one actor from the scene.
    const uint32_t actors = scene->GetNbActors();
    ReleaseControllerManager(own);
    EXPECT_EQ(allocator.live.load(), 0);
    EXPECT_EQ(scene->GetNbActors(), actors - 1);
}
} // namespace
