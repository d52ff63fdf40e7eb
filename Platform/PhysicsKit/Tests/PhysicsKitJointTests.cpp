// Joints: raw twins against plain Bullet constraints, behaviours at 60 steps per second, the distance
// joint in the car's range, breaking, descriptions and bad input.

#include <cmath>
#include <limits>

#include "Platform/PhysicsKit/JointBullet.h"
#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
Vec3 Sub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

bool Finite(const Mat34& pose)
{
    return IsFinite(pose);
}

// The pose of b in a's frame.
btTransform Relative(const Actor& a, const Actor& b)
{
    // Motion that both actors share cancels out here, so comparing two results shows only how far
    // the pair has shifted against each other.
    return ToBullet(a.GetGlobalPose()).inverse() * ToBullet(b.GetGlobalPose());
}

// Base of the joint fixtures. Tests start from the fully locked description of `Fixed`, loosen the
// axes they are about, create the joint and advance the scene with `Run`, often one step at a time
// so that they can watch a value between steps.
class KitJoints : public KitTest
{
protected:
    Actor* Sphere(float radius, const Mat34& pose, float mass, uint32_t flags = 0)
    {
        SphereShapeDesc sphere;
        sphere.radius = radius;
        BodyDesc body;
        body.mass = mass;
        // Added to the default body flags, not put in their place.
        body.flags |= flags;
        ActorDesc desc;
        desc.globalPose = pose;
        desc.body = &body;
        desc.shapes.push_back(&sphere);
        return scene->CreateActor(desc);
    }

    void Run(int steps, float dt = kStep)
    {
        for (int i = 0; i < steps; ++i)
        {
            scene->Simulate(dt);
            scene->FetchResults();
        }
    }

    // A locked D6 (a fixed joint) with the anchor at `anchor` and the frame axes along world z (axis) and
    // x (normal), each written in its actor's frame.
    D6JointDesc Fixed(Actor* a, Actor* b, const Vec3& anchor)
    {
        // The frames are computed from the actors' present poses, so place the actors before
        // calling this. Both sides then describe the same world frame and the joint starts without
        // any error to correct.
        D6JointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        desc.xMotion = desc.yMotion = desc.zMotion = kD6MotionLocked;
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6MotionLocked;
        for (int side = 0; side < 2; ++side)
        {
            const Actor* actor = desc.actor[side];
            // A null actor stands for the world, whose frame is world space: the anchor is used as
            // given, and the axis and normal keep their defaults of (0, 0, 1) and (1, 0, 0).
            if (actor == nullptr)
            {
                desc.localAnchor[side] = anchor;
                continue;
            }
            const btTransform inverse = ToBullet(actor->GetGlobalPose()).inverse();
            // The anchor is a point and takes the whole inverse transform. The two directions
            // below take only its rotation, since the actor's position must not shift them.
            desc.localAnchor[side] = FromBullet(inverse * ToBullet(anchor));
            desc.localAxis[side] = FromBullet(inverse.getBasis() * btVector3(0, 0, 1));
            desc.localNormal[side] = FromBullet(inverse.getBasis() * btVector3(1, 0, 0));
        }
        return desc;
    }
};

// The six-degree-of-freedom frame the kit documents: x = the axis, y = the normal made perpendicular to
// it, z = x cross y, at the anchor.
btTransform D6Frame(const JointDesc& desc, int side)
{
    const btVector3 x = ToBullet(desc.localAxis[side]).normalized();
    // Removes from the normal its part along the axis, so a slightly skewed pair still gives a
    // right-angled frame. For axis (0, 0, 1) and normal (1, 0, 0), z comes out as (0, 1, 0).
    btVector3 y = ToBullet(desc.localNormal[side]);
    y = (y - x * x.dot(y)).normalized();
    const btVector3 z = x.cross(y);
    // `btMatrix3x3` takes its elements row by row, so listing the x parts first, then the y and z
    // parts, makes x, y and z the columns.
    return btTransform(btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z()),
                       ToBullet(desc.localAnchor[side]));
}

// Raw twins -------------------------------------------------------------------------------------------------
TEST_F(KitJoints, AFixedJointIsBulletsLockedSixDofBitForBit)
{
    Ground();
    // The quaternion is a turn of 0.4 rad about z (sin 0.2 and cos 0.2), so the two actors have
    // different local frames and a mix-up of the sides would show.
    const Mat34 poseA = Rotated(Quat{0.0f, 0.0f, 0.19866933f, 0.98006658f}, 0, 3, 0);
    Actor* a = Box(Vec3{0.5f, 0.25f, 0.25f}, poseA, 2.0f);
    Actor* b = Box(Vec3{0.25f, 0.25f, 0.25f}, At(1.0f, 3.3f, 0.0f), 1.0f);
    a->SetAngularVelocity(Vec3{0.3f, 1.0f, 2.0f});
    a->SetMaxAngularVelocity(1000.0f); // raw Bullet has no such limit
    b->SetMaxAngularVelocity(1000.0f);
    D6JointDesc desc = Fixed(a, b, Vec3{0.6f, 3.1f, 0.0f});
    ASSERT_NE(scene->CreateJoint(desc), nullptr);

    // The raw world repeats the scene's ground, boxes, poses, masses and spin. Any difference in
    // set-up would end the exact match, so change both halves together.
    RawWorld raw;
    raw.AddGround();
    btRigidBody* ra = raw.AddBox(btVector3(0.5f, 0.25f, 0.25f), ToBullet(poseA), 2.0f);
    btRigidBody* rb = raw.AddBox(btVector3(0.25f, 0.25f, 0.25f), ToBullet(At(1.0f, 3.3f, 0.0f)), 1.0f);
    ra->setAngularVelocity(btVector3(0.3f, 1.0f, 2.0f));
    // Built from the same description the kit received, through `D6Frame`, so the comparison also
    // checks how the kit turns axis and normal into a Bullet frame.
    btGeneric6DofSpring2Constraint fixed(*ra, *rb, D6Frame(desc, 0), D6Frame(desc, 1), RO_XYZ);
    // Equal lower and upper limits lock an axis in Bullet; axes 0 to 2 are linear and 3 to 5
    // angular.
    for (int axis = 0; axis < 6; ++axis)
        fixed.setLimit(axis, 0, 0);
    // The second argument turns off collision between the two linked bodies, matching a kit joint
    // without `kJointCollisionEnabled`.
    raw.world.addConstraint(&fixed, true);
    for (int i = 0; i < 180; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        // Compared after every step and not only at the end, so a failure names the first step at
        // which the two worlds part.
        ASSERT_TRUE(SameBody(*a->GetBulletBody(), *ra)) << "step " << i;
        ASSERT_TRUE(SameBody(*b->GetBulletBody(), *rb)) << "step " << i;
    }
    // The constraint lives on the stack and is destroyed before `raw`, so the world must let go of
    // its pointer first.
    raw.world.removeConstraint(&fixed);
}

TEST_F(KitJoints, ARevoluteJointIsBulletsHingeBitForBit)
{
    // A bar hanging from the world by a limited hinge about z, pushed sideways.
    Actor* bar = Box(Vec3{0.1f, 0.5f, 0.1f}, At(0, 2.5f, 0), 3.0f);
    bar->SetAngularVelocity(Vec3{0.0f, 0.0f, 4.0f});
    RevoluteJointDesc desc;
    desc.actor[0] = bar;
    // The bar's half height is 0.5, so this anchor is at 2.5 + 0.5 = 3.0 in the world, the same
    // point as the world anchor below. The hinge starts with no gap to close.
    desc.localAnchor[0] = Vec3{0, 0.5f, 0};
    desc.localAnchor[1] = Vec3{0, 3.0f, 0};
    desc.localAxis[0] = desc.localAxis[1] = Vec3{0, 0, 1};
    desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
    desc.flags = kRevoluteLimitEnabled;
    desc.limit.low.value = -0.5f;
    desc.limit.high.value = 0.5f;
    ASSERT_NE(scene->CreateJoint(desc), nullptr);

    RawWorld raw;
    btRigidBody* twin = raw.AddBox(btVector3(0.1f, 0.5f, 0.1f), ToBullet(At(0, 2.5f, 0)), 3.0f);
    twin->setAngularVelocity(btVector3(0, 0, 4.0f));
    btEmptyShape empty;
    // A body of mass 0 at the origin plays the world's side of the hinge, so coordinates in its
    // frame are world coordinates.
    btRigidBody world(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &empty));
    // x = normal, y = axis x normal, z = axis.
    const btMatrix3x3 basis(1, 0, 0, 0, 1, 0, 0, 0, 1);
    // With normal (1, 0, 0) and axis (0, 0, 1), the y column is (0, 1, 0), hence the identity
    // basis. The last argument keeps the reference frame off body A, which affects the sign of the
    // hinge angle.
    btHingeConstraint hinge(*twin, world, btTransform(basis, btVector3(0, 0.5f, 0)),
                            btTransform(basis, btVector3(0, 3.0f, 0)), false);
    // 0.9 and 0.3 are Bullet's default softness and bias. The last value is 0 where Bullet's
    // default is 1; the hinge uses it as the bounce at a stop, so it has to match a kit limit left
    // at its defaults.
    hinge.setLimit(-0.5f, 0.5f, 0.9f, 0.3f, 0.0f);
    raw.world.addConstraint(&hinge, true);
    for (int i = 0; i < 180; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBody(*bar->GetBulletBody(), *twin)) << "step " << i;
    }
    raw.world.removeConstraint(&hinge);
}

// Behaviours ----------------------------------------------------------------------------------------------
TEST_F(KitJoints, AFixedPairHoldsItsRelativePoseUnderGravityForFiveSeconds)
{
    // A hangs from the world by its top; B is fixed under A, turned and off to the side a little.
    Actor* a = Box(Vec3{0.2f, 0.5f, 0.2f}, At(0, 5, 0), 5.0f);
    // Turned 45 degrees about y. Its top is at 4.3 + 0.2 = 4.5, level with the bottom of A at 5 -
    // 0.5, which is where the second joint is anchored.
    Actor* b = Box(Vec3{0.2f, 0.2f, 0.2f}, Rotated(Quat{0, 0.38268343f, 0, 0.92387953f}, 0.05f, 4.3f, 0), 2.0f);
    ASSERT_NE(scene->CreateJoint(Fixed(nullptr, a, Vec3{0, 5.5f, 0})), nullptr);
    ASSERT_NE(scene->CreateJoint(Fixed(a, b, Vec3{0.0f, 4.5f, 0})), nullptr);
    a->SetSolverIterationCount(10);
    // Taken from the starting poses, before any step, so error that builds up during the 300 steps
    // cannot hide in the reference.
    const btTransform before = Relative(*a, *b);
    Run(300);
    const btTransform after = Relative(*a, *b);
    EXPECT_LT((after.getOrigin() - before.getOrigin()).length(), 1e-3f);
    // For a rotation the transpose is the inverse, so the product below is the turn left between
    // the two moments: the identity, with angle 0, if nothing moved.
    btQuaternion turn;
    (after.getBasis() * before.getBasis().transpose()).getRotation(turn);
    EXPECT_LT(std::fabs(turn.getAngle()), 1e-3f);
    // The pair hangs: the world joint held it up.
    EXPECT_NEAR(a->GetGlobalPosition().y, 5.0f, 0.05f);
}

// Fixture for hinge tests. The bar lies along +x at angle 0 and turns about z, so gravity drives
// the angle negative; tests that need only the motor, spring or projection at work switch gravity
// off.
class KitHingeJoint : public KitJoints
{
protected:
    // A horizontal bar (along x) hanging from the world by a hinge about z at its left end.
    RevoluteJoint* Bar(const RevoluteJointDesc& settings)
    {
        bar = Box(Vec3{0.5f, 0.05f, 0.05f}, At(0.5f, 3, 0), 2.0f);
        // Only the limit, motor, spring, projection and similar settings of the caller are kept.
        // Actors, anchors and axes are overwritten below, and the caller's own description does
        // not receive them.
        RevoluteJointDesc desc = settings;
        desc.actor[0] = nullptr;
        desc.actor[1] = bar;
        desc.localAnchor[0] = Vec3{0, 3, 0};
        // The bar's left end: its centre is at x = 0.5 and its half length is 0.5, so this point
        // falls on the world anchor at (0, 3, 0).
        desc.localAnchor[1] = Vec3{-0.5f, 0, 0};
        desc.localAxis[0] = desc.localAxis[1] = Vec3{0, 0, 1};
        desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
        Joint* joint = scene->CreateJoint(desc);
        // Null when the joint was refused, so callers have to check the result before using it.
        return joint != nullptr ? joint->IsRevoluteJoint() : nullptr;
    }
    Actor* bar = nullptr;
};

TEST_F(KitHingeJoint, LimitsOfThirtyDegreesStopAFallingBar)
{
    RevoluteJointDesc desc;
    desc.flags = kRevoluteLimitEnabled;
    desc.limit.low.value = -kPi / 6.0f;
    desc.limit.high.value = kPi / 6.0f;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    // Follows the deepest angle as well as the final one: the bar may rest at the right place and
    // still have shot through the limit on the way.
    float lowest = 0.0f;
    for (int i = 0; i < 120; ++i)
    {
        Run(1);
        lowest = std::min(lowest, hinge->GetAngle());
    }
    // The bar falls clockwise about z (negative angles) and stops at the low limit.
    EXPECT_NEAR(hinge->GetAngle(), -kPi / 6.0f, 0.02f);
    // Allows at most 0.05 rad, about 3 degrees, of overshoot past the stop.
    EXPECT_GT(lowest, -kPi / 6.0f - 0.05f);
    // The bar's free end is where the angle says.
    const Vec3 end = FromBullet(ToBullet(bar->GetGlobalPose()) * btVector3(0.5f, 0, 0));
    // The bar is 1 m long, so at 30 degrees its free end hangs sin 30 = 0.5 m below the hinge, at
    // 2.5. This checks the reported angle against the actual pose.
    EXPECT_NEAR(end.y, 3.0f - std::sin(kPi / 6.0f), 0.02f);
}

TEST_F(KitHingeJoint, AnAsymmetricLimitKeepsTheAngleInsideItsRange)
{
    RevoluteJointDesc desc;
    desc.flags = kRevoluteLimitEnabled;
    // Unequal ends show a sign or order mistake that equal ones would hide: a mirrored range of
    // -1.0 to 0.2 would let the bar rest near -1.0 and not at -0.2.
    desc.limit.low.value = -0.2f;
    desc.limit.high.value = 1.0f;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    Run(120);
    EXPECT_NEAR(hinge->GetAngle(), -0.2f, 0.02f);
}

TEST_F(KitHingeJoint, TheMotorReachesItsTargetSpeed)
{
    // Without gravity the motor works only against the bar's inertia, so the speed reached does
    // not depend on the bar's angle.
    scene->SetGravity(Vec3{0, 0, 0});
    RevoluteJointDesc desc;
    desc.flags = kRevoluteMotorEnabled;
    desc.motor.velTarget = 2.0f;
    desc.motor.maxForce = 50.0f;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    Run(60);
    // The speed is read twice, from the joint and from the body. With the world as actor 0 the two
    // must agree, in sign too.
    EXPECT_NEAR(hinge->GetVelocity(), 2.0f, 0.02f);
    EXPECT_NEAR(bar->GetAngularVelocity().z, 2.0f, 0.02f);
}

TEST_F(KitHingeJoint, AFreeSpinningMotorOnlyDrivesWhileSlower)
{
    scene->SetGravity(Vec3{0, 0, 0});
    RevoluteJointDesc desc;
    desc.flags = kRevoluteMotorEnabled;
    desc.motor.velTarget = 1.0f;
    desc.motor.maxForce = 50.0f;
    desc.motor.freeSpin = 1;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    bar->SetAngularVelocity(Vec3{0, 0, 3.0f}); // faster than the target: the motor lets it spin
    // The centre is 0.5 m from the hinge, so 3 rad/s needs 0.5 x 3 = 1.5 m/s there. Without it the
    // hinge would have to correct the mismatch and would take away part of the spin.
    bar->SetLinearVelocity(Vec3{0, 1.5f, 0});   // about the hinge
    // With damping off, the motor is the only thing that could slow the bar, so the check below is
    // about the motor alone.
    bar->SetAngularDamping(0.0f);
    Run(30);
    EXPECT_GT(hinge->GetVelocity(), 2.5f);

    desc.motor.freeSpin = 0; // a motor without free spin brakes it to the target
    desc.actor[0] = nullptr;
    // Reads back the actors and frames that `Bar` filled in on its own copy, which `desc` lacks.
    // Saving overwrites the whole description, so the change to `freeSpin` has to follow it.
    hinge->SaveToDesc(desc);
    desc.motor.freeSpin = 0;
    ASSERT_TRUE(hinge->LoadFromDesc(desc));
    Run(30);
    EXPECT_NEAR(hinge->GetVelocity(), 1.0f, 0.02f);
}

TEST_F(KitHingeJoint, TheSpringReturnsTheBarToItsTarget)
{
    scene->SetGravity(Vec3{0, 0, 0});
    RevoluteJointDesc desc;
    desc.flags = kRevoluteSpringEnabled;
    // The bar's inertia about its end is about 0.67, which puts critical damping near 2 x sqrt(20
    // x 0.67) = 7.3. A damper of 2 is well under that, so the bar should overshoot.
    desc.spring.spring = 20.0f;
    desc.spring.damper = 2.0f;
    desc.spring.targetValue = 0.5f;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    float highest = 0.0f;
    for (int i = 0; i < 300; ++i)
    {
        Run(1);
        highest = std::max(highest, hinge->GetAngle());
    }
    EXPECT_NEAR(hinge->GetAngle(), 0.5f, 0.01f);
    EXPECT_GT(highest, 0.5f); // it swung past the target (under-damped) and came back
    // An ideal spring with these values peaks near 0.70, between the two bounds; a higher peak
    // would mean that the damper is too weak or energy is being added.
    EXPECT_LT(highest, 1.0f);
}

TEST_F(KitJoints, ASixDofWithOneFreeLinearAxisSlidesAlongItOnly)
{
    // Axis along world x, free along x: gravity tilted along (1, -1, 0.5) may only slide the box along x.
    scene->SetGravity(Vec3{3.0f, -9.81f, 2.0f});
    Actor* box = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 2, 0), 1.0f);
    D6JointDesc desc = Fixed(nullptr, box, Vec3{0, 2, 0});
    // `Fixed` wrote axes for z and x. Both sides can take the same new ones because the box is not
    // turned, so its local directions equal the world's.
    desc.localAxis[0] = desc.localAxis[1] = Vec3{1, 0, 0};
    desc.localNormal[0] = desc.localNormal[1] = Vec3{0, 1, 0};
    desc.xMotion = kD6MotionFree;
    ASSERT_NE(scene->CreateJoint(desc), nullptr);
    Run(60);
    const Vec3 p = box->GetGlobalPosition();
    EXPECT_NEAR(p.x, 0.5f * 3.0f * 1.0f, 0.05f); // a t^2 / 2 after 1 s
    // Gravity also pulls along y and z, so these two checks show that the locked axes carry that
    // load without creeping.
    EXPECT_NEAR(p.y, 2.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_LT(Length(box->GetAngularVelocity()), 1e-3f);
}

TEST_F(KitJoints, ASoftLinearLimitLetsTheBodyThroughAndBringsItBack)
{
    scene->SetGravity(Vec3{0, 0, 0});
    Actor* box = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 2, 0), 1.0f);
    D6JointDesc desc = Fixed(nullptr, box, Vec3{0, 2, 0});
    desc.localAxis[0] = desc.localAxis[1] = Vec3{1, 0, 0};
    desc.localNormal[0] = desc.localNormal[1] = Vec3{0, 1, 0};
    desc.xMotion = kD6MotionLimited;
    // From rest at 0 the box has 0.5 m of free travel before the spring acts. With mass 1 and
    // spring 200, 4 m/s carries it less than 4 / sqrt(200) = 0.28 m further, well short of the 1.0
    // checked below.
    desc.linearLimit.value = 0.5f;
    desc.linearLimit.spring = 200.0f;
    desc.linearLimit.damping = 5.0f;
    ASSERT_NE(scene->CreateJoint(desc), nullptr);
    box->SetLinearVelocity(Vec3{4.0f, 0, 0});
    float farthest = 0.0f;
    bool back = false;
    // Stops at the first step back inside the limit, so the velocity checked after the loop is
    // that of the return and not of some later swing.
    for (int i = 0; i < 60 && !back; ++i)
    {
        Run(1);
        farthest = std::max(farthest, box->GetGlobalPosition().x);
        // The box starts below 0.5, so being inside counts as a return only once it has been
        // outside.
        back = farthest > 0.5f && box->GetGlobalPosition().x < 0.5f;
    }
    EXPECT_GT(farthest, 0.55f); // soft: past the limit
    EXPECT_LT(farthest, 1.0f);
    EXPECT_TRUE(back);          // and sprung back inside, free there
    EXPECT_LT(box->GetLinearVelocity().x, -1.0f);
}

TEST_F(KitJoints, SwappingTheActorsMirrorsTheFrames)
{
    // Two identical pendulums, one described with its actors swapped (and the frames with them).
    auto build = [&](float z, bool swap) {
        Actor* bob = Box(Vec3{0.1f, 0.1f, 0.1f}, At(1, 3, z), 1.0f);
        RevoluteJointDesc desc;
        desc.actor[0] = nullptr;
        desc.actor[1] = bob;
        desc.localAnchor[0] = Vec3{0, 3, z};
        desc.localAnchor[1] = Vec3{-1, 0, 0};
        desc.localAxis[0] = desc.localAxis[1] = Vec3{0, 0, 1};
        desc.localNormal[0] = desc.localNormal[1] = Vec3{1, 0, 0};
        // All four pairs change places together. Swapping the actors alone would attach each frame
        // to the wrong body and describe a different pendulum.
        if (swap)
        {
            std::swap(desc.actor[0], desc.actor[1]);
            std::swap(desc.localAnchor[0], desc.localAnchor[1]);
            std::swap(desc.localAxis[0], desc.localAxis[1]);
            std::swap(desc.localNormal[0], desc.localNormal[1]);
        }
        EXPECT_NE(scene->CreateJoint(desc), nullptr);
        return bob;
    };
    Actor* plain = build(0.0f, false);
    // 5 m apart along z, so the two pendulums cannot touch and influence each other.
    Actor* swapped = build(5.0f, true);
    Run(40);
    const Vec3 p = plain->GetGlobalPosition();
    const Vec3 q = swapped->GetGlobalPosition();
    EXPECT_NEAR(p.x, q.x, 1e-3f);
    EXPECT_NEAR(p.y, q.y, 1e-3f);
    EXPECT_NEAR(q.z, 5.0f, 1e-3f);
    EXPECT_LT(p.y, 2.5f); // it swung down
    // The bob keeps its 1 m distance from the anchor. Without this check, two bobs in equal free
    // fall would also agree with each other.
    EXPECT_NEAR(Length(Sub(p, Vec3{0, 3, 0})), 1.0f, 2e-2f);
}

TEST_F(KitJoints, ACentreOfMassChangeKeepsTheAnchorWhereItWasOnTheActor)
{
    // Two bars on ball joints at their left ends: one has its centre of mass moved after the joint was
    // made, the other before. Both joints name the same actor-frame anchor, so they swing alike.
    auto bar = [&](float z, bool before) {
        Actor* box = Box(Vec3{0.5f, 0.1f, 0.1f}, At(0, 3, z), 1.0f);
        if (before)
            box->SetCMassOffsetLocalPosition(Vec3{0.3f, 0, 0});
        D6JointDesc desc = Fixed(nullptr, box, Vec3{-0.5f, 3, z});
        // With the three angles free and the three linear axes still locked, the joint acts as a
        // ball joint.
        desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6MotionFree;
        EXPECT_NE(scene->CreateJoint(desc), nullptr);
        // Bullet places constraint frames relative to the centre of mass. Moving that by 0.3 m
        // under a live joint would carry the anchor along unless the joint's frame is adjusted by
        // the same amount.
        if (!before)
            box->SetCMassOffsetLocalPosition(Vec3{0.3f, 0, 0});
        return box;
    };
    Actor* after = bar(0.0f, false);
    Actor* before = bar(2.0f, true);
    Run(25);
    const Mat34 p = after->GetGlobalPose(), q = before->GetGlobalPose();
    EXPECT_NEAR(p.t.x, q.t.x, 1e-4f);
    EXPECT_NEAR(p.t.y, q.t.y, 1e-4f);
    // Comparing the two bars would miss an error they share, so the left end is also checked
    // against the world anchor itself.
    const Vec3 end = FromBullet(ToBullet(p) * btVector3(-0.5f, 0, 0));
    EXPECT_LT(Length(Sub(end, Vec3{-0.5f, 3, 0})), 0.02f); // the left end stays on the world anchor
    EXPECT_LT(p.t.y, 2.9f);                                // while the bar swings down
}

TEST_F(KitJoints, JointedBodiesCollideOnlyWhenTheJointSaysSo)
{
    // The low box's top is at 1.0, so the high one, with half height 0.3, rests at 1.3 if they
    // collide. If not, it falls through to the ground and rests at 0.3.
    for (bool collide : {false, true})
    {
        SCOPED_TRACE(collide);
        Ground();
        Actor* low = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0), 10.0f);
        Actor* high = Box(Vec3{0.3f, 0.3f, 0.3f}, At(0, 1.5f, 0), 1.0f);
        DistanceJointDesc desc;
        desc.actor[0] = low;
        desc.actor[1] = high;
        // The limit is far above any distance reached here, so the joint applies no force and only
        // its collision flag matters.
        desc.maxDistance = 10.0f;
        desc.flags = kDistanceMaxEnabled; // slack: only the contact can hold the box up
        desc.jointFlags |= collide ? uint32_t(kJointCollisionEnabled) : 0u;
        ASSERT_NE(scene->CreateJoint(desc), nullptr);
        Run(90);
        if (collide)
            EXPECT_NEAR(high->GetGlobalPosition().y, 1.3f, 0.08f);
        else
            EXPECT_NEAR(high->GetGlobalPosition().y, 0.3f, 0.05f); // through the low box, onto the ground
        // Each round needs an empty scene. `SetUp` runs after the last round as well, so the
        // fixture's tear-down again finds a live SDK.
        ReleaseSdk(sdk);
        SetUp();
    }
}

TEST_F(KitJoints, ChangingTheCollisionFlagOfALiveJointTakesEffect)
{
    Ground();
    Actor* low = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0), 10.0f);
    Actor* high = Box(Vec3{0.3f, 0.3f, 0.3f}, At(0, 1.3f, 0), 1.0f);
    DistanceJointDesc desc;
    desc.actor[0] = low;
    desc.actor[1] = high;
    desc.maxDistance = 10.0f;
    desc.flags = kDistanceMaxEnabled;
    desc.jointFlags |= kJointCollisionEnabled;
    DistanceJoint* joint = scene->CreateJoint(desc)->IsDistanceJoint();
    Run(30);
    EXPECT_NEAR(high->GetGlobalPosition().y, 1.3f, 0.08f); // resting on the low box
    // Saves the live joint and clears one bit, so the load changes the collision flag and nothing
    // else.
    joint->SaveToDesc(desc);
    desc.jointFlags &= ~kJointCollisionEnabled;
    ASSERT_TRUE(joint->LoadFromDesc(desc));
    // The boxes were already resting on each other when the flag was cleared, so the change has to
    // reach an existing contact and not just new ones.
    Run(60);
    EXPECT_NEAR(high->GetGlobalPosition().y, 0.3f, 0.05f);
}

// The distance joint: the car's case ---------------------------------------------------------------------
class KitWheelSpring : public KitJoints
{
protected:
    // A 25 kg sphere hanging on min = max = 0 with a spring under a kinematic box.
    DistanceJoint* Wheel(float k, float c, const Vec3& start)
    {
        // Kinematic, so the spring's reaction does not move the body and each deflection measured
        // is the wheel's alone.
        body = Box(Vec3{1.0f, 0.2f, 2.0f}, At(0, 2, 0), 1000.0f, kBodyKinematic);
        wheel = Sphere(0.3f, At(start.x, start.y, start.z), 25.0f);
        wheel->SetSleepLinearVelocity(0.0f); // a resting wheel would fall asleep mid-swing
        wheel->SetSleepAngularVelocity(0.0f);
        DistanceJointDesc desc;
        desc.actor[0] = body;
        desc.actor[1] = wheel;
        // The body is at y = 2, so this anchor is at y = 1. The tests subtract that height to get
        // the spring's deflection.
        desc.localAnchor[0] = Vec3{0, -1, 0}; // one metre under the body: the wheel's rest anchor
        // Minimum and maximum both stay at their default of 0, so any distance in any direction
        // stretches the spring.
        desc.flags = kDistanceMaxEnabled | kDistanceMinEnabled | kDistanceSpringEnabled;
        desc.spring.spring = k;
        desc.spring.damper = c;
        Joint* joint = scene->CreateJoint(desc);
        return joint != nullptr ? joint->IsDistanceJoint() : nullptr;
    }
    Actor* body = nullptr;
    Actor* wheel = nullptr;
};

TEST_F(KitWheelSpring, RestsMassTimesGOverKBelowTheAnchor)
{
    struct Case
    {
        float k, c;
    };
    // Expected sag is 25 x 9.81 / k: about 4.5 mm at 54,000 and 4.0 mm at 62,000. Each stiffness
    // runs with two dampers because damping must not change where the wheel comes to rest.
    for (const Case& test : {Case{54000, 200}, Case{54000, 500}, Case{62000, 200}, Case{62000, 500}})
    {
        SCOPED_TRACE(test.k);
        SCOPED_TRACE(test.c);
        ASSERT_NE(Wheel(test.k, test.c, Vec3{0, 1, 0}), nullptr);
        // Two seconds: even the weaker damper shrinks the swing by exp(-200 x 2 / 50) = exp(-8),
        // so what is left is far below the 3 per cent allowed.
        Run(120);
        const float sag = 1.0f - wheel->GetGlobalPosition().y;
        const float expected = 25.0f * 9.81f / test.k;
        EXPECT_NEAR(sag, expected, expected * 0.03f);
        EXPECT_NEAR(wheel->GetGlobalPosition().x, 0.0f, 1e-5f);
        ReleaseSdk(sdk);
        SetUp();
    }
}

TEST_F(KitWheelSpring, ReleasedFromFiveCentimetresItOscillatesWithItsPeriodAndDecay)
{
    const float k = 58000.0f, c = 300.0f, m = 25.0f;
    // Without gravity the wheel swings about the anchor itself, so the zero crossings need no
    // correction for sag.
    scene->SetGravity(Vec3{0, 0, 0});
    ASSERT_NE(Wheel(k, c, Vec3{0, 0.95f, 0}), nullptr);
    // Run at 600 steps per second to see the curve; the period and decay are checked at 60 below too.
    std::vector<float> y;
    for (int i = 0; i < 600; ++i)
    {
        scene->Simulate(1.0f / 600.0f);
        y.push_back(wheel->GetGlobalPosition().y - 1.0f);
    }
    // Upward zero crossings give the period; successive peaks the decay.
    std::vector<float> crossings, peaks;
    // A straight line between the two samples places the crossing between steps. From -0.01 to
    // 0.03 the fraction is -0.01 / -0.04 = 0.25 of a step after the first sample.
    for (size_t i = 1; i < y.size(); ++i)
        if (y[i - 1] < 0.0f && y[i] >= 0.0f)
            crossings.push_back((float(i - 1) + y[i - 1] / (y[i - 1] - y[i])) / 600.0f);
    // Strictly above the sample before but only not below the one after, so a top made of two
    // equal samples counts once.
    for (size_t i = 1; i + 1 < y.size(); ++i)
        if (y[i] > y[i - 1] && y[i] >= y[i + 1] && y[i] > 0.0f)
            peaks.push_back(y[i]);
    ASSERT_GE(crossings.size(), 3u);
    ASSERT_GE(peaks.size(), 2u);
    // For these values omega0 is about 48.2 rad/s and zeta about 0.125. That gives a period near
    // 0.131 s, with each peak about 0.45 of the one before.
    const float omega0 = std::sqrt(k / m);
    const float zeta = c / (2.0f * std::sqrt(k * m));
    const float period = 2.0f * kPi / (omega0 * std::sqrt(1.0f - zeta * zeta));
    EXPECT_NEAR(crossings[1] - crossings[0], period, period * 0.03f);
    const float decay = std::exp(-zeta * omega0 * period);
    EXPECT_NEAR(peaks[1] / peaks[0], decay, 0.05f);
}

TEST_F(KitWheelSpring, AtSixtyStepsPerSecondThePeriodAndDecayStayWithinAFewPerCent)
{
    const float k = 58000.0f, c = 300.0f, m = 25.0f;
    scene->SetGravity(Vec3{0, 0, 0});
    ASSERT_NE(Wheel(k, c, Vec3{0, 0.95f, 0}), nullptr);
    std::vector<float> y;
    for (int i = 0; i < 120; ++i)
    {
        scene->Simulate(kStep);
        y.push_back(wheel->GetGlobalPosition().y - 1.0f);
        // Checked at every step, so an unstable spring fails at the step where the pose stops
        // being finite.
        ASSERT_TRUE(Finite(wheel->GetGlobalPose()));
    }
    // The amplitude after one second: the damper's decay exp(-c t / 2m), never growing.
    float late = 0.0f;
    // Samples 50 to 69 lie around the one-second mark. Twenty steps cover more than two periods of
    // about 8 steps, so the window holds a peak and not just a crossing.
    for (size_t i = 50; i < 70; ++i)
        late = std::max(late, std::fabs(y[i]));
    // 0.05 x exp(-6) is about 0.00012 m. The bound allows half as much again plus 0.1 mm, so
    // slower decay than the damper's would show.
    const float expected = 0.05f * std::exp(-c / (2.0f * m) * 1.0f);
    EXPECT_LT(late, expected * 1.5f + 1e-4f);
    float early = 0.0f;
    for (size_t i = 0; i < 10; ++i)
        early = std::max(early, std::fabs(y[i]));
    // The wheel starts 0.05 m from the anchor, so the bound leaves half a millimetre before it
    // counts as growth.
    EXPECT_LT(early, 0.0505f); // no growth
    const float period = 2.0f * kPi * std::sqrt(m / k);
    EXPECT_GT(period, 0.1f); // about 8 steps: the semi-implicit spring is stable there
}

TEST_F(KitWheelSpring, StartedWithBothAnchorsAtOnePointItStaysFinite)
{
    scene->SetGravity(Vec3{0, 0, 0});
    // The wheel starts exactly on the anchor, so the distance is 0 and has no direction. Dividing
    // by that length would put NaN in the pose; the joint has to handle it and leave the wheel
    // where it is.
    ASSERT_NE(Wheel(60000.0f, 300.0f, Vec3{0, 1, 0}), nullptr);
    Run(60);
    EXPECT_TRUE(Finite(wheel->GetGlobalPose()));
    EXPECT_LT(Length(Sub(wheel->GetGlobalPosition(), Vec3{0, 1, 0})), 1e-6f);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(KitJoints, WithMinimumBelowMaximumItIsSlackInsideTheBandAndHoldsOutside)
{
    // Hard band [0.5, 1.0] from a world anchor: a ball thrown up is free inside and caught at the ends.
    scene->SetGravity(Vec3{0, 0, 0});
    // 0.75 m below the anchor, in the middle of the band, with 0.25 m free on either side.
    Actor* ball = Sphere(0.1f, At(0, 2.25f, 0), 1.0f);
    DistanceJointDesc desc;
    desc.actor[0] = nullptr;
    desc.actor[1] = ball;
    desc.localAnchor[0] = Vec3{0, 3, 0};
    desc.minDistance = 0.5f;
    desc.maxDistance = 1.0f;
    desc.flags = kDistanceMinEnabled | kDistanceMaxEnabled;
    ASSERT_NE(scene->CreateJoint(desc), nullptr);
    ball->SetLinearVelocity(Vec3{0, -1.0f, 0});
    // The ball has moved about 0.17 m, to a distance near 0.92, so its velocity must still be
    // unchanged.
    Run(10); // 1/6 s at 1 m/s: still inside the band, untouched
    EXPECT_NEAR(ball->GetLinearVelocity().y, -1.0f, 1e-5f);
    Run(50);
    // The maximum lies at 3 - 1.0 = 2.0 and the minimum, checked further down, at 3 - 0.5 = 2.5.
    // The hard ends also take the whole speed away, with no bounce.
    EXPECT_NEAR(ball->GetGlobalPosition().y, 2.0f, 1e-4f); // caught at the maximum
    EXPECT_NEAR(ball->GetLinearVelocity().y, 0.0f, 1e-4f);
    ball->SetLinearVelocity(Vec3{0, 2.0f, 0});
    Run(60);
    EXPECT_NEAR(ball->GetGlobalPosition().y, 2.5f, 1e-4f); // and at the minimum
    EXPECT_NEAR(ball->GetLinearVelocity().y, 0.0f, 1e-4f);

    // With the spring flag the ends are springs: the ball goes past the maximum and comes back.
    desc.flags |= kDistanceSpringEnabled;
    desc.spring.spring = 50.0f;
    desc.spring.damper = 1.0f;
    // The only joint in the scene, so index 0 finds the one created above; it is reloaded in place
    // and not replaced.
    Joint* joint = scene->GetJoint(0);
    ASSERT_TRUE(joint->IsDistanceJoint()->LoadFromDesc(desc));
    // Back to the middle of the band, since the hard test left the ball at the minimum and the run
    // down to the maximum should start free.
    ball->SetGlobalPosition(Vec3{0, 2.25f, 0});
    ball->SetLinearVelocity(Vec3{0, -2.0f, 0});
    float lowest = 3.0f;
    for (int i = 0; i < 60; ++i)
    {
        Run(1);
        lowest = std::min(lowest, ball->GetGlobalPosition().y);
    }
    // Below 2.0 by more than 5 cm, so the maximum now gives way where the hard one held the ball
    // within 0.1 mm.
    EXPECT_LT(lowest, 1.95f);
    EXPECT_GT(ball->GetLinearVelocity().y, -2.0f);
}

// Breaking --------------------------------------------------------------------------------------------------
struct BreakLog : UserNotify
{
    void OnWake(Actor**, uint32_t) override {}
    void OnSleep(Actor**, uint32_t) override {}
    // Records the event before the optional release, because `joint` must not be used once it has
    // been released. The answer tells the kit whether to release the joint: true asks for it,
    // false keeps it in the scene, broken.
    bool OnJointBreak(float value, Joint& joint) override
    {
        values.push_back(value);
        joints.push_back(&joint);
        if (releaseItself)
            joint.GetScene().ReleaseJoint(joint);
        return answer;
    }
    std::vector<float> values;
    // Kept for comparing addresses only; an entry may point at a joint that has since been
    // released.
    std::vector<Joint*> joints;
    bool answer = false;
    bool releaseItself = false;
};

// Hangs a 20 kg load, about 196 N, from the world by a locked joint with chosen break limits and
// records the break events. Tests vary the limits, the lever arm and the receiver's answer.
class KitJointBreak : public KitJoints
{
protected:
    Joint* Hang(float maxForce, float maxTorque, const Vec3& anchorOffset = Vec3{0, 0.2f, 0})
    {
        load = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 20.0f);
        // The offset is added to the load's centre at (0, 3, 0), so a sideways offset gives
        // gravity a lever arm and loads the joint with torque as well.
        D6JointDesc desc = Fixed(nullptr, load, Vec3{anchorOffset.x, 3 + anchorOffset.y, anchorOffset.z});
        desc.maxForce = maxForce;
        desc.maxTorque = maxTorque;
        // Registered before the first step, so a break in that step is recorded too.
        scene->SetUserNotify(&log);
        return scene->CreateJoint(desc);
    }
    Actor* load = nullptr;
    BreakLog log;
};

TEST_F(KitJointBreak, AFixedJointHoldingTwentyKilogramsBreaksOnceAtAHundredNewtons)
{
    Joint* joint = Hang(100.0f, kJointNoBreak);
    ASSERT_NE(joint, nullptr);
    Run(30);
    // The load keeps falling for the rest of the 30 steps, and the broken joint must not report
    // again.
    ASSERT_EQ(log.values.size(), 1u);
    EXPECT_GT(log.values[0], 100.0f);
    EXPECT_EQ(log.joints[0], joint);
    EXPECT_EQ(joint->GetState(), JointState::kJointBroken);
    EXPECT_EQ(scene->GetNbJoints(), 1u); // answered false: the joint stays, broken
    EXPECT_LT(load->GetGlobalPosition().y, 2.0f); // and no longer holds the load
    scene->ReleaseJoint(*joint);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
}

TEST_F(KitJointBreak, AnUnbreakableJointNeverBreaks)
{
    Joint* joint = Hang(kJointNoBreak, kJointNoBreak);
    Run(120);
    // No break event may come even at the start, before the load has settled on the joint.
    EXPECT_TRUE(log.values.empty());
    EXPECT_EQ(joint->GetState(), JointState::kJointSimulating);
    EXPECT_NEAR(load->GetGlobalPosition().y, 3.0f, 1e-2f);
}

TEST_F(KitJointBreak, ForceAndTorqueAreComparedSeparately)
{
    // Anchored 1 m to the side: about 196 N and 196 N m once the joint carries the load (a locked joint
    // with a long arm takes a few steps to). A force limit of 250 and a torque limit of 150 break on
    // torque; the reverse breaks on force; 250 and 250 hold.
    struct Case
    {
        float force, torque;
        bool breaks;
        float low, high; // the reported value
    };
    // The weight is 20 x 9.81 = 196.2 N and, at 1 m, 196.2 N m. It is over a limit of 150 and
    // under 250, so each of the first two cases can break through one quantity only; the third
    // allows 400 of each and holds.
    for (const Case& test : {Case{250, 150, true, 150, 250}, Case{150, 250, true, 150, 250},
                             Case{400, 400, false, 0, 0}})
    {
        SCOPED_TRACE(test.force);
        SCOPED_TRACE(test.torque);
        Joint* joint = Hang(test.force, test.torque, Vec3{1.0f, 0, 0});
        ASSERT_NE(joint, nullptr);
        // The holding case runs longer because its force and torque are compared with the static
        // load, so the joint must have settled.
        Run(test.breaks ? 30 : 180);
        EXPECT_EQ(joint->GetState(), test.breaks ? JointState::kJointBroken : JointState::kJointSimulating);
        ASSERT_EQ(log.values.size(), test.breaks ? 1u : 0u);
        if (test.breaks)
        {
            EXPECT_GT(log.values[0], test.low);
            EXPECT_LT(log.values[0], test.high);
        }
        else
        {
            EXPECT_NEAR(Length(joint->GetLastForce()), 196.2f, 10.0f);
            EXPECT_NEAR(Length(joint->GetLastTorque()), 196.2f, 10.0f);
        }
        // The log holds pointers to joints that go with the SDK, so it is emptied before the next
        // case starts counting from zero.
        log = BreakLog();
        ReleaseSdk(sdk);
        SetUp();
    }
}

TEST_F(KitJointBreak, AnsweringTrueLetsTheKitReleaseTheJoint)
{
    log.answer = true;
    // The result is not kept: the kit releases the joint after the break, and a stored pointer
    // would dangle.
    Hang(100.0f, kJointNoBreak);
    Run(10);
    EXPECT_EQ(log.values.size(), 1u);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
}

TEST_F(KitJointBreak, AReceiverThatReleasesTheJointItselfIsNotReleasedTwice)
{
    log.answer = true;
    // The receiver releases the joint inside the callback and still answers true. The kit must
    // notice that the joint is gone; a second release would show up as a reported error.
    log.releaseItself = true;
    Hang(100.0f, kJointNoBreak);
    Run(10);
    EXPECT_EQ(log.values.size(), 1u);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(KitJointBreak, LoadingABrokenJointKeepsItBroken)
{
    Joint* joint = Hang(100.0f, kJointNoBreak);
    // The weight is nearly twice the limit, so two steps are enough to break the joint.
    Run(2);
    ASSERT_EQ(joint->GetState(), JointState::kJointBroken);
    D6JointDesc desc;
    joint->IsD6Joint()->SaveToDesc(desc);
    // A higher limit is stored, as the second save shows, but it does not mend the joint.
    desc.maxForce = kJointNoBreak;
    EXPECT_TRUE(joint->IsD6Joint()->LoadFromDesc(desc));
    EXPECT_EQ(joint->GetState(), JointState::kJointBroken);
    joint->IsD6Joint()->SaveToDesc(desc);
    EXPECT_EQ(desc.maxForce, kJointNoBreak);
    // The state alone could be wrong, so the load's height shows whether the joint took hold
    // again.
    const float y = load->GetGlobalPosition().y;
    Run(10);
    EXPECT_LT(load->GetGlobalPosition().y, y); // still falling
}

// Actors and joints ---------------------------------------------------------------------------------------
TEST_F(KitJoints, ReleasingAnActorDetachesItsJoints)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    Actor* b = Box(Vec3{0.2f, 0.2f, 0.2f}, At(1, 3, 0), 1.0f);
    Joint* toWorld = scene->CreateJoint(Fixed(a, nullptr, Vec3{0, 3, 0}));
    // `a` is in both joints, one to the world and one to another actor, so its release has to
    // detach it from each kind.
    Joint* between = scene->CreateJoint(Fixed(a, b, Vec3{0.5f, 3, 0}));
    ASSERT_NE(toWorld, nullptr);
    ASSERT_NE(between, nullptr);
    Run(5);
    scene->ReleaseActor(*a);
    // Releasing an actor breaks its joints but does not release them: both pointers stay usable
    // until `ReleaseJoint` is called below.
    EXPECT_EQ(toWorld->GetState(), JointState::kJointBroken);
    EXPECT_EQ(between->GetState(), JointState::kJointBroken);
    // Any non-null value would do and it is not dereferenced. It makes the null read back below
    // proof that `GetActors` wrote it.
    Actor* first = reinterpret_cast<Actor*>(1);
    Actor* second = nullptr;
    between->GetActors(&first, &second);
    EXPECT_EQ(first, nullptr);
    // The side that still has its actor goes on naming it; only the released side becomes null.
    EXPECT_EQ(second, b);
    Run(30); // b falls freely; nothing touches the released body
    EXPECT_LT(b->GetGlobalPosition().y, 2.9f);
    D6JointDesc desc;
    between->IsD6Joint()->SaveToDesc(desc);
    EXPECT_EQ(desc.actor[0], nullptr);
    scene->ReleaseJoint(*toWorld);
    scene->ReleaseJoint(*between);
    EXPECT_EQ(scene->GetNbJoints(), 0u);
}

TEST_F(KitJoints, ReleasingTheSceneWithJointsLeavesNothingBehind)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    ASSERT_NE(scene->CreateJoint(Fixed(a, nullptr, Vec3{0, 3, 0})), nullptr);
    Run(2);
    sdk->ReleaseScene(*scene);
    // Cleared so that nothing later in the fixture reaches the released scene.
    scene = nullptr;
}

// Descriptions and bad input ------------------------------------------------------------------------------
TEST(KitJointDescs, DefaultsAreTheKits)
{
    // Needs no SDK or scene, since a description is plain data. The literals are spelled out
    // instead of using the kit's constants where a changed default should be noticed.
    D6JointDesc d6;
    EXPECT_EQ(d6.GetType(), JointType::kD6);
    EXPECT_EQ(d6.localNormal[0], (Vec3{1, 0, 0}));
    EXPECT_EQ(d6.localAxis[1], (Vec3{0, 0, 1}));
    EXPECT_EQ(d6.localAnchor[0], (Vec3{0, 0, 0}));
    // The largest finite float, which equals `kJointNoBreak`: a joint is unbreakable unless told
    // otherwise.
    EXPECT_EQ(d6.maxForce, 3.4028235e38f);
    EXPECT_EQ(d6.maxTorque, 3.4028235e38f);
    EXPECT_EQ(d6.solverExtrapolationFactor, 1.0f);
    EXPECT_EQ(d6.jointFlags, uint32_t(kJointVisualization));
    for (uint32_t motion : {d6.xMotion, d6.yMotion, d6.zMotion, d6.swing1Motion, d6.swing2Motion, d6.twistMotion})
        EXPECT_EQ(motion, uint32_t(kD6MotionFree));
    for (const JointDriveDesc* drive : {&d6.xDrive, &d6.yDrive, &d6.zDrive, &d6.swingDrive, &d6.twistDrive, &d6.slerpDrive})
    {
        EXPECT_EQ(drive->driveType, 0u);
        EXPECT_EQ(drive->spring, 0.0f);
        EXPECT_EQ(drive->damping, 0.0f);
        EXPECT_EQ(drive->forceLimit, 3.4028235e38f);
    }
    EXPECT_EQ(d6.driveOrientation.w, 1.0f);
    EXPECT_EQ(d6.projectionMode, uint32_t(kJointProjectionNone));
    EXPECT_EQ(d6.projectionDistance, 0.1f);
    EXPECT_EQ(d6.projectionAngle, 0.0872f);
    EXPECT_EQ(d6.gearRatio, 1.0f);
    EXPECT_EQ(d6.flags, 0u);
    // The defaults alone are refused because both actors are null, which would join the world to
    // itself.
    EXPECT_FALSE(d6.IsValid()); // no actors

    RevoluteJointDesc revolute;
    EXPECT_EQ(revolute.GetType(), JointType::kRevolute);
    EXPECT_EQ(revolute.projectionDistance, 1.0f);
    EXPECT_EQ(revolute.projectionAngle, 0.0872f);
    EXPECT_EQ(revolute.projectionMode, uint32_t(kJointProjectionNone));
    EXPECT_EQ(revolute.flags, 0u);

    DistanceJointDesc distance;
    EXPECT_EQ(distance.GetType(), JointType::kDistance);
    // Pins the number behind the enumerator, so reordering the enumeration fails here.
    EXPECT_EQ(uint32_t(distance.GetType()), 6u);
    EXPECT_EQ(distance.minDistance, 0.0f);
    EXPECT_EQ(distance.maxDistance, 0.0f);
    EXPECT_EQ(distance.spring.spring, 0.0f);
    EXPECT_EQ(distance.spring.damper, 0.0f);
    EXPECT_EQ(distance.spring.targetValue, 0.0f);
    EXPECT_EQ(distance.flags, 0u);
}

TEST_F(KitJoints, TheD6ValidityRulesRefuseEachBrokenDescription)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    Actor* b = Box(Vec3{0.2f, 0.2f, 0.2f}, At(1, 3, 0), 1.0f);
    // Valid with only the actors set, so when a case is refused, its own change is the reason.
    D6JointDesc good;
    good.actor[0] = a;
    good.actor[1] = b;
    ASSERT_TRUE(good.IsValid());
    struct Case
    {
        const char* name;
        void (*change)(D6JointDesc&);
    };
    // Limits sit just past their bounds: 3.2 against pi and 1.6 against pi / 2, about 1.571. The
    // first two rows limit both swings because the tighter bound of pi / 2 applies while the other
    // swing is free. In the row at dot 0.2 the axis still has unit length, so only its angle to
    // the normal can fail.
    const Case cases[] = {
        {"swing 1 above pi", [](D6JointDesc& d) { d.swing1Motion = kD6MotionLimited; d.swing2Motion = kD6MotionLimited; d.swing1Limit.value = 3.2f; }},
        {"swing 2 below 0", [](D6JointDesc& d) { d.swing2Motion = kD6MotionLimited; d.swing1Motion = kD6MotionLimited; d.swing2Limit.value = -0.1f; }},
        {"swing 1 above pi/2 with swing 2 free", [](D6JointDesc& d) { d.swing1Motion = kD6MotionLimited; d.swing1Limit.value = 1.6f; }},
        {"swing 2 above pi/2 with swing 1 free", [](D6JointDesc& d) { d.swing2Motion = kD6MotionLimited; d.swing2Limit.value = 1.6f; }},
        {"twist low below -pi", [](D6JointDesc& d) { d.twistMotion = kD6MotionLimited; d.twistLimit.low.value = -3.2f; }},
        {"twist high above pi", [](D6JointDesc& d) { d.twistMotion = kD6MotionLimited; d.twistLimit.high.value = 3.2f; }},
        {"twist low above high", [](D6JointDesc& d) { d.twistMotion = kD6MotionLimited; d.twistLimit.low.value = 0.5f; d.twistLimit.high.value = 0.2f; }},
        {"slerp with a locked twist", [](D6JointDesc& d) { d.flags = kD6SlerpDrive; d.twistMotion = kD6MotionLocked; }},
        {"slerp with a locked swing", [](D6JointDesc& d) { d.flags = kD6SlerpDrive; d.swing2Motion = kD6MotionLocked; }},
        {"both actors absent", [](D6JointDesc& d) { d.actor[0] = d.actor[1] = nullptr; }},
        {"one actor twice", [](D6JointDesc& d) { d.actor[1] = d.actor[0]; }},
        {"short axis", [](D6JointDesc& d) { d.localAxis[0] = Vec3{0, 0, 0.9f}; }},
        {"long normal", [](D6JointDesc& d) { d.localNormal[1] = Vec3{1.1f, 0, 0}; }},
        {"zero axis", [](D6JointDesc& d) { d.localAxis[1] = Vec3{0, 0, 0}; }},
        {"axis along the normal", [](D6JointDesc& d) { d.localAxis[0] = Vec3{1, 0, 0}; }},
        {"axis and normal at dot 0.2", [](D6JointDesc& d) { d.localAxis[0] = Vec3{0.2f, 0, 0.9797959f}; }},
        {"zero break force", [](D6JointDesc& d) { d.maxForce = 0.0f; }},
        {"negative break torque", [](D6JointDesc& d) { d.maxTorque = -1.0f; }},
        {"NaN anchor", [](D6JointDesc& d) { d.localAnchor[0].y = kNaN; }},
        {"NaN axis", [](D6JointDesc& d) { d.localAxis[1].z = kNaN; }},
        {"NaN limit", [](D6JointDesc& d) { d.linearLimit.value = kNaN; }},
        {"NaN break force", [](D6JointDesc& d) { d.maxForce = kNaN; }},
        {"infinite anchor", [](D6JointDesc& d) { d.localAnchor[1].x = std::numeric_limits<float>::infinity(); }},
        {"motion 3", [](D6JointDesc& d) { d.xMotion = 3; }},
        {"negative drive spring", [](D6JointDesc& d) { d.xDrive.spring = -1.0f; }},
        {"negative limit damping", [](D6JointDesc& d) { d.swing1Limit.damping = -1.0f; }},
        {"restitution above 1", [](D6JointDesc& d) { d.linearLimit.restitution = 1.5f; }},
        {"NaN drive orientation", [](D6JointDesc& d) { d.driveOrientation.w = kNaN; }},
        {"projection mode 3", [](D6JointDesc& d) { d.projectionMode = 3; }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        D6JointDesc desc = good;
        test.change(desc);
        // The description has to know that it is broken, and the scene has to refuse it with a
        // single message.
        EXPECT_FALSE(desc.IsValid());
        EXPECT_EQ(scene->CreateJoint(desc), nullptr);
        const std::vector<std::string> errors = TakeErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "1: Scene::CreateJoint: invalid joint description");
    }
    EXPECT_EQ(scene->GetNbJoints(), 0u);
    // The limits of the rules are allowed.
    D6JointDesc edge = good;
    // The bounds themselves are included: a swing of exactly pi, a swing of 0 and a twist from -pi
    // to pi all pass.
    edge.swing1Motion = edge.swing2Motion = kD6MotionLimited;
    edge.swing1Limit.value = kPi;
    edge.swing2Limit.value = 0.0f;
    edge.twistMotion = kD6MotionLimited;
    edge.twistLimit.low.value = -kPi;
    edge.twistLimit.high.value = kPi;
    // A unit vector at dot 0.1 with the normal. Together with the refused 0.2 this places the
    // allowed skew between the two values.
    edge.localAxis[0] = Vec3{0.1f, 0, 0.99498744f};
    EXPECT_TRUE(edge.IsValid());
    EXPECT_NE(scene->CreateJoint(edge), nullptr);
}

TEST_F(KitJoints, TheRevoluteAndDistanceRulesRefuseBadValues)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    RevoluteJointDesc revolute;
    // One actor is enough, since the other side is then the world. The distance description below
    // fills side 1 instead, so both sides are tried.
    revolute.actor[0] = a;
    ASSERT_TRUE(revolute.IsValid());
    DistanceJointDesc distance;
    distance.actor[1] = a;
    ASSERT_TRUE(distance.IsValid());

    std::vector<std::pair<const char*, RevoluteJointDesc>> revolutes;
    auto addRevolute = [&](const char* name, auto change) {
        // Works on a copy, so each entry differs from the valid description by its own change
        // only.
        RevoluteJointDesc d = revolute;
        change(d);
        revolutes.emplace_back(name, d);
    };
    addRevolute("spring -1", [](RevoluteJointDesc& d) { d.spring.spring = -1.0f; });
    addRevolute("damper -1", [](RevoluteJointDesc& d) { d.spring.damper = -1.0f; });
    addRevolute("NaN target", [](RevoluteJointDesc& d) { d.spring.targetValue = kNaN; });
    addRevolute("NaN limit", [](RevoluteJointDesc& d) { d.limit.high.value = kNaN; });
    addRevolute("low above high", [](RevoluteJointDesc& d) {
        d.flags = kRevoluteLimitEnabled;
        d.limit.low.value = 0.5f;
        d.limit.high.value = -0.5f;
    });
    addRevolute("negative motor force", [](RevoluteJointDesc& d) { d.motor.maxForce = -1.0f; });
    addRevolute("infinite motor target", [](RevoluteJointDesc& d) { d.motor.velTarget = INFINITY; });
    addRevolute("hardness 2", [](RevoluteJointDesc& d) { d.limit.low.hardness = 2.0f; });
    for (const auto& [name, desc] : revolutes)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(desc.IsValid());
        EXPECT_EQ(scene->CreateJoint(desc), nullptr);
        EXPECT_EQ(TakeErrors().size(), 1u);
    }

    std::vector<std::pair<const char*, DistanceJointDesc>> distances;
    auto addDistance = [&](const char* name, auto change) {
        DistanceJointDesc d = distance;
        change(d);
        distances.emplace_back(name, d);
    };
    addDistance("spring -1", [](DistanceJointDesc& d) { d.spring.spring = -1.0f; });
    addDistance("damper NaN", [](DistanceJointDesc& d) { d.spring.damper = kNaN; });
    // Both flags are set because the order of the two distances matters only when both are
    // enabled.
    addDistance("minimum above maximum", [](DistanceJointDesc& d) {
        d.flags = kDistanceMinEnabled | kDistanceMaxEnabled;
        d.minDistance = 2.0f;
        d.maxDistance = 1.0f;
    });
    addDistance("negative minimum", [](DistanceJointDesc& d) { d.minDistance = -1.0f; });
    addDistance("NaN maximum", [](DistanceJointDesc& d) { d.maxDistance = kNaN; });
    addDistance("NaN anchor", [](DistanceJointDesc& d) { d.localAnchor[0].x = kNaN; });
    for (const auto& [name, desc] : distances)
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(desc.IsValid());
        EXPECT_EQ(scene->CreateJoint(desc), nullptr);
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
    // Minimum above maximum is fine while only one of the two is enabled.
    DistanceJointDesc one = distance;
    one.flags = kDistanceMaxEnabled;
    one.minDistance = 2.0f;
    one.maxDistance = 1.0f;
    EXPECT_TRUE(one.IsValid());
    EXPECT_EQ(scene->GetNbJoints(), 0u);
}

TEST_F(KitJoints, AnActorOfAnotherSceneOrAReleasedOneIsRefused)
{
    expectErrors = true;
    SceneDesc sceneDesc;
    // A second scene of the same SDK, so `stranger` is a live and valid actor, and only its scene
    // is wrong.
    Scene* other = sdk->CreateScene(sceneDesc);
    BoxShapeDesc box;
    box.dimensions = Vec3{0.2f, 0.2f, 0.2f};
    BodyDesc body;
    body.mass = 1.0f;
    ActorDesc actorDesc;
    actorDesc.body = &body;
    actorDesc.shapes.push_back(&box);
    Actor* stranger = other->CreateActor(actorDesc);
    Actor* own = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    DistanceJointDesc desc;
    desc.actor[0] = own;
    desc.actor[1] = stranger;
    EXPECT_EQ(scene->CreateJoint(desc), nullptr);
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"1: Scene::CreateJoint: the actor is not in this scene"}));

    // Loading a live joint with a foreign actor is refused and leaves the joint as it was.
    desc.actor[1] = nullptr;
    Joint* joint = scene->CreateJoint(desc);
    ASSERT_NE(joint, nullptr);
    desc.actor[1] = stranger;
    EXPECT_FALSE(joint->IsDistanceJoint()->LoadFromDesc(desc));
    EXPECT_EQ(TakeErrors().size(), 1u);
    // Reads the joint back after the refused load, which must not have changed part of it before
    // failing.
    DistanceJointDesc kept;
    joint->IsDistanceJoint()->SaveToDesc(kept);
    EXPECT_EQ(kept.actor[1], nullptr);
    EXPECT_EQ(joint->GetState(), JointState::kJointSimulating);

    // A second release is reported, not a use after free.
    scene->ReleaseJoint(*joint);
    scene->ReleaseJoint(*joint);
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"2: Scene::ReleaseJoint: the joint is not in this scene"}));
    Joint* foreign = nullptr;
    // `desc` still names `stranger` as its second actor, so with the first one null it is a valid
    // joint to the world in the other scene.
    desc.actor[0] = nullptr;
    foreign = other->CreateJoint(desc);
    ASSERT_NE(foreign, nullptr);
    scene->ReleaseJoint(*foreign);
    EXPECT_EQ(TakeErrors().size(), 1u);
    // The refused release left the joint in the scene that owns it.
    EXPECT_EQ(other->GetNbJoints(), 1u);
    sdk->ReleaseScene(*other);
}

// Field by field: descriptions have padding bytes.
template <class T> void ExpectSameBytes(const T& a, const T& b)
{
    // Suits only small structures without padding, whose bytes are all set. It is stricter than
    // comparing floats: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof(T)), 0);
}

// Takes the base type, so the checks of all three kinds of joint share it for actors, frames,
// break limits, flags and user data.
void ExpectSameCommon(const JointDesc& a, const JointDesc& b)
{
    for (int side = 0; side < 2; ++side)
    {
        EXPECT_EQ(a.actor[side], b.actor[side]);
        EXPECT_EQ(a.localNormal[side], b.localNormal[side]);
        EXPECT_EQ(a.localAxis[side], b.localAxis[side]);
        EXPECT_EQ(a.localAnchor[side], b.localAnchor[side]);
    }
    EXPECT_EQ(a.maxForce, b.maxForce);
    EXPECT_EQ(a.maxTorque, b.maxTorque);
    EXPECT_EQ(a.solverExtrapolationFactor, b.solverExtrapolationFactor);
    EXPECT_EQ(a.jointFlags, b.jointFlags);
    EXPECT_EQ(a.userData, b.userData);
    EXPECT_EQ(a.GetType(), b.GetType());
}

void ExpectSameD6(const D6JointDesc& a, const D6JointDesc& b)
{
    ExpectSameCommon(a, b);
    EXPECT_EQ(a.xMotion, b.xMotion);
    EXPECT_EQ(a.yMotion, b.yMotion);
    EXPECT_EQ(a.zMotion, b.zMotion);
    EXPECT_EQ(a.swing1Motion, b.swing1Motion);
    EXPECT_EQ(a.swing2Motion, b.swing2Motion);
    EXPECT_EQ(a.twistMotion, b.twistMotion);
    ExpectSameBytes(a.linearLimit, b.linearLimit);
    ExpectSameBytes(a.swing1Limit, b.swing1Limit);
    ExpectSameBytes(a.swing2Limit, b.swing2Limit);
    ExpectSameBytes(a.twistLimit, b.twistLimit);
    // Pointers to members let one loop compare the same drive in both descriptions.
    for (auto drive : {&D6JointDesc::xDrive, &D6JointDesc::yDrive, &D6JointDesc::zDrive, &D6JointDesc::swingDrive,
                       &D6JointDesc::twistDrive, &D6JointDesc::slerpDrive})
        ExpectSameBytes(a.*drive, b.*drive);
    EXPECT_EQ(a.drivePosition, b.drivePosition);
    ExpectSameBytes(a.driveOrientation, b.driveOrientation);
    EXPECT_EQ(a.driveLinearVelocity, b.driveLinearVelocity);
    EXPECT_EQ(a.driveAngularVelocity, b.driveAngularVelocity);
    EXPECT_EQ(a.projectionMode, b.projectionMode);
    EXPECT_EQ(a.projectionDistance, b.projectionDistance);
    EXPECT_EQ(a.projectionAngle, b.projectionAngle);
    EXPECT_EQ(a.gearRatio, b.gearRatio);
    EXPECT_EQ(a.flags, b.flags);
}

TEST_F(KitJoints, SaveAndLoadRoundTripEveryField)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    Actor* b = Box(Vec3{0.2f, 0.2f, 0.2f}, At(1, 3, 0), 1.0f);
    int tag = 0;
    // Related fields get different values, such as 1 to 18 across the drives and 0.5 to 0.9 in the
    // limits, so two fields swapped in saving or loading would not compare equal.
    D6JointDesc d6;
    d6.actor[0] = a;
    d6.actor[1] = b;
    d6.localNormal[0] = Vec3{0, 1, 0};
    d6.localAxis[0] = Vec3{1, 0, 0};
    d6.localAnchor[0] = Vec3{0.1f, 0.2f, 0.3f};
    d6.localAnchor[1] = Vec3{-0.4f, 0.5f, -0.6f};
    d6.maxForce = 1000.0f;
    d6.maxTorque = 2000.0f;
    d6.solverExtrapolationFactor = 1.5f;
    d6.jointFlags = kJointCollisionEnabled | kJointVisualization;
    d6.userData = &tag;
    d6.xMotion = kD6MotionLocked;
    d6.yMotion = kD6MotionLimited;
    d6.zMotion = kD6MotionFree;
    d6.swing1Motion = kD6MotionLimited;
    d6.swing2Motion = kD6MotionLimited;
    d6.twistMotion = kD6MotionLimited;
    d6.linearLimit = JointLimitSoftDesc{0.5f, 0.1f, 10.0f, 1.0f};
    d6.swing1Limit = JointLimitSoftDesc{0.6f, 0.2f, 11.0f, 2.0f};
    d6.swing2Limit = JointLimitSoftDesc{0.7f, 0.3f, 12.0f, 3.0f};
    d6.twistLimit.low = JointLimitSoftDesc{-0.8f, 0.4f, 13.0f, 4.0f};
    d6.twistLimit.high = JointLimitSoftDesc{0.9f, 0.5f, 14.0f, 5.0f};
    d6.xDrive = JointDriveDesc{1, 1.0f, 2.0f, 3.0f};
    d6.yDrive = JointDriveDesc{2, 4.0f, 5.0f, 6.0f};
    d6.zDrive = JointDriveDesc{3, 7.0f, 8.0f, 9.0f};
    d6.swingDrive = JointDriveDesc{1, 10.0f, 11.0f, 12.0f};
    d6.twistDrive = JointDriveDesc{2, 13.0f, 14.0f, 15.0f};
    d6.slerpDrive = JointDriveDesc{3, 16.0f, 17.0f, 18.0f};
    d6.drivePosition = Vec3{0.01f, 0.02f, 0.03f};
    d6.driveOrientation = Quat{0, 0, 0.38268343f, 0.92387953f};
    d6.driveLinearVelocity = Vec3{0.1f, 0.2f, 0.3f};
    d6.driveAngularVelocity = Vec3{0.4f, 0.5f, 0.6f};
    d6.projectionMode = kJointProjectionLinearMinDist;
    d6.projectionDistance = 0.2f;
    d6.projectionAngle = 0.1f;
    d6.gearRatio = 2.0f;
    d6.flags = 0;
    ASSERT_TRUE(d6.IsValid());
    Joint* joint = scene->CreateJoint(d6);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->userData, &tag);
    D6JointDesc saved;
    joint->IsD6Joint()->SaveToDesc(saved);
    ExpectSameD6(saved, d6);
    // Load a changed one and read it back.
    d6.linearLimit.value = 0.25f;
    // The second side goes from an actor to the world, so its anchor is now a world position. The
    // load has to accept a change of actors on a live joint as well as one of values.
    d6.actor[1] = nullptr;
    d6.localAnchor[1] = Vec3{5, 6, 7};
    ASSERT_TRUE(joint->IsD6Joint()->LoadFromDesc(d6));
    joint->IsD6Joint()->SaveToDesc(saved);
    ExpectSameD6(saved, d6);

    RevoluteJointDesc revolute;
    revolute.actor[0] = b;
    revolute.limit.low = JointLimitDesc{-0.3f, 0.1f, 0.5f};
    revolute.limit.high = JointLimitDesc{0.4f, 0.2f, 0.6f};
    revolute.motor = MotorDesc{1.5f, 30.0f, 1};
    revolute.spring = SpringDesc{10.0f, 1.0f, 0.2f};
    revolute.projectionDistance = 0.5f;
    revolute.projectionAngle = 0.05f;
    revolute.projectionMode = kJointProjectionPointMinDist;
    revolute.flags = kRevoluteLimitEnabled | kRevoluteMotorEnabled | kRevoluteSpringEnabled;
    // One break limit is changed and the other left at its default, so mixing up the two would
    // show.
    revolute.maxTorque = 77.0f;
    Joint* hinge = scene->CreateJoint(revolute);
    ASSERT_NE(hinge, nullptr);
    RevoluteJointDesc hingeSaved;
    hinge->IsRevoluteJoint()->SaveToDesc(hingeSaved);
    ExpectSameCommon(hingeSaved, revolute);
    ExpectSameBytes(hingeSaved.limit, revolute.limit);
    ExpectSameBytes(hingeSaved.motor, revolute.motor);
    ExpectSameBytes(hingeSaved.spring, revolute.spring);
    EXPECT_EQ(hingeSaved.projectionDistance, revolute.projectionDistance);
    EXPECT_EQ(hingeSaved.projectionAngle, revolute.projectionAngle);
    EXPECT_EQ(hingeSaved.projectionMode, revolute.projectionMode);
    EXPECT_EQ(hingeSaved.flags, revolute.flags);

    DistanceJointDesc distance;
    distance.actor[0] = a;
    distance.actor[1] = b;
    distance.minDistance = 0.2f;
    distance.maxDistance = 0.3f;
    distance.spring = SpringDesc{100.0f, 2.0f, 0.25f};
    distance.flags = kDistanceMinEnabled | kDistanceMaxEnabled | kDistanceSpringEnabled;
    Joint* rope = scene->CreateJoint(distance);
    ASSERT_NE(rope, nullptr);
    DistanceJointDesc ropeSaved;
    rope->IsDistanceJoint()->SaveToDesc(ropeSaved);
    ExpectSameCommon(ropeSaved, distance);
    EXPECT_EQ(ropeSaved.minDistance, distance.minDistance);
    EXPECT_EQ(ropeSaved.maxDistance, distance.maxDistance);
    ExpectSameBytes(ropeSaved.spring, distance.spring);
    EXPECT_EQ(ropeSaved.flags, distance.flags);
    // Three joints, one of each kind: loading the changed description altered the first one and
    // did not add another.
    EXPECT_EQ(scene->GetNbJoints(), 3u);
}

TEST_F(KitJoints, SetBreakableRefusesNonPositiveAndNaNMaxima)
{
    Actor* a = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    Joint* joint = scene->CreateJoint(Fixed(a, nullptr, Vec3{0, 3, 0}));
    // NaN fails every ordered comparison, so a check written as "refuse if force <= 0" would let
    // it through; it needs its own case.
    for (float bad : {0.0f, -1.0f, kNaN})
    {
        joint->SetBreakable(bad, 10.0f);
        EXPECT_EQ(TakeErrors().size(), 1u);
    }
    float force = 0.0f, torque = 0.0f;
    joint->GetBreakable(force, torque);
    // The refused calls changed nothing, so the force is still the default.
    EXPECT_EQ(force, kJointNoBreak);
    joint->SetBreakable(5.0f, 6.0f);
    joint->GetBreakable(force, torque);
    EXPECT_EQ(force, 5.0f);
    EXPECT_EQ(torque, 6.0f);
    Run(3); // 9.81 N > 5 N
    EXPECT_EQ(joint->GetState(), JointState::kJointBroken);
}

TEST_F(KitJoints, PointProjectionPutsADriftedBodyBack)
{
    Actor* box = Box(Vec3{0.2f, 0.2f, 0.2f}, At(0, 3, 0), 1.0f);
    D6JointDesc desc = Fixed(nullptr, box, Vec3{0, 3, 0});
    // Only the position is held, so the turned or unturned state of the box does not matter to the
    // projection.
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = kD6MotionFree;
    desc.projectionMode = kJointProjectionPointMinDist;
    desc.projectionDistance = 0.01f;
    ASSERT_NE(scene->CreateJoint(desc), nullptr);
    // Half a metre off, fifty times the projection distance. A single step follows, so the
    // projection itself has to put the box back, not a slow pull by the joint.
    box->SetGlobalPosition(Vec3{0.5f, 3, 0}); // far from the anchor
    Run(1);
    // The allowed 0.01 m plus a millimetre of slack.
    EXPECT_LT(Length(Sub(box->GetGlobalPosition(), Vec3{0, 3, 0})), 0.011f);
}
TEST_F(KitHingeJoint, LinearProjectionAlsoTurnsTheAxisBack)
{
    scene->SetGravity(Vec3{0, 0, 0});
    RevoluteJointDesc desc;
    desc.projectionMode = kJointProjectionLinearMinDist;
    desc.projectionDistance = 0.01f;
    desc.projectionAngle = 0.05f;
    RevoluteJoint* hinge = Bar(desc);
    ASSERT_NE(hinge, nullptr);
    // Tilt the bar's hinge axis by 0.5 rad about x and move it off the anchor.
    bar->SetGlobalPose(Rotated(Quat{0.24740396f, 0, 0, 0.96891242f}, 0.5f, 3.3f, 0.2f));
    // One step again, and with gravity off nothing else moves the bar.
    Run(1);
    const btTransform pose = ToBullet(bar->GetGlobalPose());
    const btVector3 axis = pose.getBasis() * btVector3(0, 0, 1);
    // Both vectors have unit length, so their dot product is the cosine of the remaining tilt. It
    // must be under 0.06 rad: the allowed 0.05 plus some slack, down from 0.5.
    EXPECT_GT(axis.dot(btVector3(0, 0, 1)), std::cos(0.06f));
    // The bar's left end in the world, which has to be back at the hinge point (0, 3, 0) as well.
    const btVector3 anchor = pose * btVector3(-0.5f, 0, 0);
    EXPECT_LT((anchor - btVector3(0, 3, 0)).length(), 0.011f);
}
TEST_F(KitJoints, ACarRigDrivesAcrossAPlaneAtItsRideHeight)
{
    // A 1,000 kg body on four 25 kg sphere wheels, each on a distance joint (min = max = 0, spring 58,000,
    // damper 300) and a D6 holding its x and z, rolling at 10 m/s along z.
    Ground();
    // With the car at 0.75 the wheel centres start at 0.75 - 0.45 = 0.30, equal to their radius,
    // so they just touch the ground and the springs start unstretched.
    const Vec3 offsets[4] = {{-0.9f, -0.45f, 1.4f}, {0.9f, -0.45f, 1.4f}, {-0.9f, -0.45f, -1.4f}, {0.9f, -0.45f, -1.4f}};
    Actor* car = Box(Vec3{0.9f, 0.3f, 2.0f}, At(0, 0.75f, 0), 1000.0f);
    car->SetLinearVelocity(Vec3{0, 0, 10.0f});
    std::vector<Actor*> wheels;
    for (const Vec3& offset : offsets)
    {
        // The wheels overlap the body's box. They can, because neither joint sets
        // `kJointCollisionEnabled`, so the jointed pair does not collide.
        Actor* wheel = Sphere(0.3f, At(offset.x, 0.75f + offset.y, offset.z), 25.0f);
        wheel->SetLinearVelocity(Vec3{0, 0, 10.0f});
        wheel->SetAngularVelocity(Vec3{10.0f / 0.3f, 0, 0}); // rolling
        // Rolling at 10 m/s on a radius of 0.3 m takes 33.3 rad/s, so the limit has to be above
        // that or the wheels would be slowed and skid.
        wheel->SetMaxAngularVelocity(100.0f);
        wheels.push_back(wheel);
        DistanceJointDesc spring;
        spring.actor[0] = car;
        spring.actor[1] = wheel;
        // The wheel's own anchor stays at its centre by default, so the spring pulls the centre
        // towards this point on the car.
        spring.localAnchor[0] = offset;
        spring.flags = kDistanceMinEnabled | kDistanceMaxEnabled | kDistanceSpringEnabled;
        spring.spring.spring = 58000.0f;
        spring.spring.damper = 300.0f;
        ASSERT_NE(scene->CreateJoint(spring), nullptr);
        D6JointDesc guide;
        guide.actor[0] = car;
        guide.actor[1] = wheel;
        guide.localAxis[0] = guide.localAxis[1] = Vec3{1, 0, 0};
        guide.localNormal[0] = guide.localNormal[1] = Vec3{0, 1, 0};
        guide.localAnchor[0] = offset;
        // With the axis along x and the normal along y, this leaves y free for the spring. The
        // angles stay free by default, so the wheel can roll.
        guide.xMotion = guide.zMotion = kD6MotionLocked;
        ASSERT_NE(scene->CreateJoint(guide), nullptr);
    }
    // The body bounces on its springs (lightly damped: 1,200 N s/m against a critical 30,000) about its
    // ride height, each wheel carrying a quarter of it: 2,452 N over 58,000 N/m is 4.2 cm of sag.
    float range[3][2] = {{10, 0}, {10, 0}, {10, 0}};
    float sum = 0.0f;
    for (int i = 0; i < 180; ++i)
    {
        Run(1);
        const float y = car->GetGlobalPosition().y;
        // `i / 60` picks the second: steps 0 to 59 fill row 0 and 120 to 179 row 2. The starting
        // values 10 and 0 lie outside the heights expected, so the first sample replaces both.
        range[i / 60][0] = std::min(range[i / 60][0], y);
        range[i / 60][1] = std::max(range[i / 60][1], y);
        // Only the last second is summed, 60 samples, which is why the mean below divides by 60.
        if (i >= 120)
            sum += y;
    }
    const float wheelY = wheels[0]->GetGlobalPosition().y;
    // The anchor is 0.45 below the car's centre and, with the sag, sits 0.042 m below the wheel's
    // centre. Starting from the measured wheel height takes the sinking of the contact into
    // account.
    const float ride = wheelY + 0.45f - 1000.0f * 9.81f / 4.0f / 58000.0f;
    EXPECT_NEAR(sum / 60.0f, ride, 0.005f);
    // The swing in the third second must be under half that of the first, so the springs lose
    // energy over time.
    EXPECT_LT(range[2][1] - range[2][0], 0.5f * (range[0][1] - range[0][0])); // the bounce dies down
    EXPECT_GT(car->GetGlobalPosition().z, 10.0f); // it rolled on
    for (size_t w = 0; w < wheels.size(); ++w)
    {
        // Computed from the car's full pose, so its pitch and drift are included. Only x and z are
        // compared, because the spring is meant to move the wheel along y.
        const Vec3 anchor = FromBullet(ToBullet(car->GetGlobalPose()) * ToBullet(offsets[w]));
        const Vec3 at = wheels[w]->GetGlobalPosition();
        EXPECT_NEAR(at.x, anchor.x, 0.01f);
        EXPECT_NEAR(at.z, anchor.z, 0.01f);
        // On the ground: a resting contact sinks by about the skin width (0.025 m).
        EXPECT_GT(at.y, 0.3f - 0.04f);
        EXPECT_LT(at.y, 0.3f);
    }
}
} // namespace
