// Each scene is built twice: through the kit, and with plain Bullet calls that set what the kit documents
// (world classes, solver settings, sleep thresholds, the material rule, mass frames). The same steps must
// give bit-identical poses and velocities.

#include <cmath>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// It adds no state of its own: the scene and the errors come from KitTest, and the derived name
// gives these tests their own suite.
class KitTwin : public KitTest
{
};

TEST_F(KitTwin, AFallingBoxDropsHalfGTimesTSquaredInOneSecond)
{
    Actor* actor = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 100, 0));
    ASSERT_NE(actor, nullptr);
    RawWorld raw;
    btRigidBody* twin = raw.AddBox(btVector3(0.5f, 0.5f, 0.5f),
                                   btTransform(btMatrix3x3::getIdentity(), btVector3(0, 100, 0)));
    // 240 steps of 1/240 s make up the one second. Comparing after every step names the first step
    // that differs, instead of only showing that the end states do.
    for (int i = 0; i < 240; ++i)
    {
        scene->Simulate(1.0f / 240.0f);
        raw.Step(1.0f / 240.0f);
        ASSERT_TRUE(SameBody(*actor->GetBulletBody(), *twin)) << "step " << i;
    }
    const float drop = 100.0f - actor->GetGlobalPosition().y;
    // The exact fall is 9.81 / 2 = 4.905. Bullet updates the velocity before the position, so the
    // sum is 9.81 x (240 x 241 / 2) / 240^2, about 4.925. The 1% tolerance (0.049) covers that
    // excess of about 0.02.
    EXPECT_NEAR(drop, 4.905f, 4.905f * 0.01f);
    EXPECT_NEAR(actor->GetLinearVelocity().y, -9.81f, 1e-3f);
}

TEST_F(KitTwin, APileOf200SettlesTheSameWay)
{
    Ground();
    RawWorld raw;
    raw.AddGround();
    std::vector<std::pair<Actor*, btRigidBody*>> bodies;
    for (int layer = 0; layer < 8; ++layer)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column)
            {
                // The boxes are 1.0 wide, so a pitch of 1.02 leaves gaps of 0.02 within a layer.
                // Odd layers are shifted by 0.3, so that their boxes do not stand exactly above
                // those below.
                const float x = float(column) * 1.02f + (layer % 2) * 0.3f;
                // The lowest centres are at 0.5, half a box above the ground. The pitch of 1.05
                // leaves a fall of 0.05 between layers, so the contacts form during the run.
                const float y = 0.5f + float(layer) * 1.05f;
                const float z = float(row) * 1.02f;
                Actor* actor = Box(Vec3{0.5f, 0.5f, 0.5f}, At(x, y, z));
                // The twin takes the same x, y and z, and is added straight after its actor.
                // Bullet's contact solver depends on the order of bodies and contacts, so a
                // different order of creation could change the last bits.
                btRigidBody* twin = raw.AddBox(btVector3(0.5f, 0.5f, 0.5f),
                                               btTransform(btMatrix3x3::getIdentity(), btVector3(x, y, z)));
                bodies.emplace_back(actor, twin);
            }
    for (int i = 0; i < 240; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
    }
    int sleeping = 0;
    for (const auto& [actor, twin] : bodies)
    {
        ASSERT_TRUE(SameBody(*actor->GetBulletBody(), *twin));
        // Counting the sleepers shows that the comparison also covered bodies that Bullet had put
        // to sleep, not just moving ones.
        sleeping += actor->IsSleeping() ? 1 : 0;
    }
    EXPECT_GT(sleeping, 0); // the pile comes to rest and sleeps
}

// A box at (1, 0, 0) in its actor: the mass frame sits there, and the box is the body's shape itself.
TEST_F(KitTwin, AnOffCentreSpinningBody)
{
    scene->SetGravity(Vec3{0, 0, 0});
    BoxShapeDesc box;
    // These are half extents, as btBoxShape takes them: the box measures 1 x 0.5 x 0.5.
    box.dimensions = Vec3{0.5f, 0.25f, 0.25f};
    box.localPose = At(1, 0, 0);
    BodyDesc body;
    body.mass = 2.0f;
    body.angularVelocity = Vec3{0.5f, 3.0f, 1.0f};
    body.linearVelocity = Vec3{0.1f, 0.0f, 0.0f};
    // The starting spin is sqrt(0.25 + 9 + 1), about 3.2 rad/s, far below this value. The twin
    // sets no limit, so one that took effect here would make the two differ.
    body.maxAngularVelocity = 100.0f;
    ActorDesc desc;
    desc.globalPose = At(0, 5, 0);
    desc.body = &body;
    desc.shapes.push_back(&box);
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetCMassLocalPosition(), (Vec3{1, 0, 0}));
    // With the body's origin moved to the box's centre, the box has no offset left, so no compound
    // is needed around it. The twin below is likewise given the plain box.
    EXPECT_EQ(actor->GetBulletBody()->getCollisionShape(), actor->GetShapes()[0]->GetBulletShape());

    RawWorld raw(btVector3(0, 0, 0));
    // This compound only serves to work out the mass frame and never enters the world. Passing
    // false leaves out the bounding volume tree, which the calculation does not need.
    btCompoundShape frame(false);
    btBoxShape* shape = raw.Own(new btBoxShape(btVector3(0.5f, 0.25f, 0.25f)));
    frame.addChildShape(btTransform(btMatrix3x3::getIdentity(), btVector3(1, 0, 0)), shape);
    // The mass share is mass x (volume / total volume). The box's volume is 8 x 0.5 x 0.25 x 0.25
    // = 0.25 and it is the only shape, so it gets the full 2.0.
    btScalar masses[] = {2.0f * (0.25f / 0.25f)};
    btTransform principal;
    btVector3 inertia;
    frame.calculatePrincipalAxisTransform(masses, principal, inertia);
    // Bullet puts a body's origin at its centre of mass, so the actor's pose is multiplied by the
    // principal frame: (0, 5, 0) and the offset (1, 0, 0) give a body at (1, 5, 0).
    btRigidBody* twin = raw.Add(
        2.0f, shape, btTransform(btMatrix3x3::getIdentity(), btVector3(0, 5, 0)) * principal, inertia);
    twin->setLinearVelocity(btVector3(0.1f, 0, 0));
    twin->setAngularVelocity(btVector3(0.5f, 3.0f, 1.0f));
    for (int i = 0; i < 120; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBody(*actor->GetBulletBody(), *twin)) << "step " << i;
    }
}

TEST_F(KitTwin, ACompoundOfTwoBoxesAndASphere)
{
    Ground();
    BoxShapeDesc left, right;
    left.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    left.localPose = At(-1, 0, 0);
    right.dimensions = Vec3{0.25f, 0.5f, 0.25f};
    // The quaternion is (x, y, z, w) with sin and cos of half the angle: 0.38268 = sin 22.5
    // degrees, a turn of 45 degrees about z.
    right.localPose = Rotated(Quat{0, 0, 0.38268343f, 0.92387953f}, 1, 0.2f, 0);
    SphereShapeDesc ball;
    ball.radius = 0.4f;
    ball.localPose = At(0, 0.8f, 0.3f);
    BodyDesc body;
    body.mass = 5.0f;
    ActorDesc desc;
    // 0.09983 = sin 0.1, so the actor starts tilted by 0.2 rad about x and lands unevenly.
    desc.globalPose = Rotated(Quat{0.09983342f, 0, 0, 0.99500417f}, 0, 3, 0);
    desc.body = &body;
    // The twin adds its children in this same order, left, right, ball. The order decides how the
    // masses are summed and how the contacts are numbered, so both sides must agree on it.
    desc.shapes = {&left, &right, &ball};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);

    RawWorld raw;
    raw.AddGround();
    btBoxShape* b0 = raw.Own(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
    btBoxShape* b1 = raw.Own(new btBoxShape(btVector3(0.25f, 0.5f, 0.25f)));
    btSphereShape* s = raw.Own(new btSphereShape(0.4f));
    const btTransform locals[] = {ToBullet(left.localPose), ToBullet(right.localPose),
                                  ToBullet(ball.localPose)};
    btCompoundShape frame(false);
    frame.addChildShape(locals[0], b0);
    frame.addChildShape(locals[1], b1);
    frame.addChildShape(locals[2], s);
    // The volumes are 1.0, 0.25 and about 0.268, in total about 1.518. The 5 kg are therefore
    // shared out as about 3.29, 0.82 and 0.88.
    const float volumes[] = {8.0f * 0.5f * 0.5f * 0.5f, 8.0f * 0.25f * 0.5f * 0.25f,
                             4.0f / 3.0f * kPi * 0.4f * 0.4f * 0.4f};
    const float total = volumes[0] + volumes[1] + volumes[2];
    // The division comes first and the product second. Rounding depends on that order, so writing
    // 5 x volume / total instead could change the last bit and break the exact comparison.
    btScalar masses[] = {5.0f * (volumes[0] / total), 5.0f * (volumes[1] / total),
                         5.0f * (volumes[2] / total)};
    btTransform principal;
    btVector3 inertia;
    frame.calculatePrincipalAxisTransform(masses, principal, inertia);
    // A second compound is needed because the first holds the shapes relative to the actor, while
    // a body's shape must be relative to its mass frame. Both use the same child shapes, which
    // raw.Own keeps.
    btCompoundShape* compound = raw.Own(new btCompoundShape());
    // Moving the children by the inverse cancels the principal frame in the body's pose: pose x
    // principal x inverse x local = pose x local, so each shape stays where the actor has it.
    const btTransform inverse = principal.inverse();
    compound->addChildShape(inverse * locals[0], b0);
    compound->addChildShape(inverse * locals[1], b1);
    compound->addChildShape(inverse * locals[2], s);
    btRigidBody* twin = raw.Add(5.0f, compound, ToBullet(desc.globalPose) * principal, inertia);

    for (int i = 0; i < 180; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBody(*actor->GetBulletBody(), *twin)) << "step " << i;
    }
    // The actor began at a height of 3, so a lower end position shows that the steps compared
    // included the landing and not just free fall.
    EXPECT_LT(actor->GetGlobalPosition().y, 1.5f); // it landed
}

TEST_F(KitTwin, AKinematicActorPushesABox)
{
    Ground();
    Actor* pusher = Box(Vec3{0.5f, 0.5f, 0.5f}, At(-2, 0.5f, 0), 1.0f, kBodyKinematic);
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    ASSERT_NE(pusher, nullptr);
    ASSERT_NE(box, nullptr);

    RawWorld raw;
    raw.AddGround();
    // The actor keeps a mass of 1 and is kinematic by its flag. In plain Bullet a kinematic body
    // is one of zero mass with the collision flag set, hence 0 for both mass and inertia.
    btRigidBody* rawPusher =
        raw.Add(0.0f, raw.Own(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f))),
                btTransform(btMatrix3x3::getIdentity(), btVector3(-2, 0.5f, 0)), btVector3(0, 0, 0));
    rawPusher->setCollisionFlags(rawPusher->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Bullet derives a kinematic body's velocity from its last two poses, but skips this for a
    // sleeping one. The pusher must stay active, or it would meet the box without a velocity.
    rawPusher->setActivationState(DISABLE_DEACTIVATION);
    btRigidBody* rawBox = raw.AddBox(btVector3(0.5f, 0.5f, 0.5f),
                                     btTransform(btMatrix3x3::getIdentity(), btVector3(0, 0.5f, 0)));

    for (int i = 1; i <= 180; ++i)
    {
        // The pusher moves at 2 units per second. Counting from 1 makes x the pose for the end of
        // the step. Its front face starts at -1.5 and the box's near face at -0.5, so it travels 1
        // unit before touching.
        const float x = -2.0f + float(i) * 2.0f * kStep;
        pusher->MoveGlobalPosition(Vec3{x, 0.5f, 0});
        // After the move call and before the step, the pose is still the previous target: at i = 1
        // that is the start, -2. The formula is the same as for x, so exact equality holds.
        EXPECT_EQ(pusher->GetGlobalPosition().x, -2.0f + float(i - 1) * 2.0f * kStep); // reached in the step
        rawPusher->setWorldTransform(btTransform(btMatrix3x3::getIdentity(), btVector3(x, 0.5f, 0)));
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBits(pusher->GetBulletBody()->getWorldTransform().getOrigin(),
                             rawPusher->getWorldTransform().getOrigin()));
        ASSERT_TRUE(SameBody(*box->GetBulletBody(), *rawBox)) << "step " << i;
    }
    EXPECT_GT(box->GetGlobalPosition().x, 3.0f); // pushed along
}

TEST_F(KitTwin, FrozenAxesOnARamp)
{
    // A ramp tilted about x; the box may only slide along z (x frozen, no rotation).
    BoxShapeDesc ramp;
    ramp.dimensions = Vec3{5, 0.5f, 5};
    ActorDesc rampDesc;
    const Quat tilt{0.25881905f, 0, 0, 0.96592583f}; // 30 degrees about x
    rampDesc.globalPose = Rotated(tilt, 0, 0, 0);
    rampDesc.shapes.push_back(&ramp);
    ASSERT_NE(scene->CreateActor(rampDesc), nullptr);
    // The slope's tan 30 degrees = 0.577 is well above 0.1, so the box slides. Neither shape names
    // a material; the twin's bodies get the same 0.1 as the last argument of raw.Add.
    scene->GetMaterialFromIndex(0)->SetDynamicFriction(0.1f);
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0.3f, 1.5f, 0), 1.0f,
                     kBodyFrozenPosX | kBodyFrozenRotX | kBodyFrozenRotY | kBodyFrozenRotZ);
    ASSERT_NE(box, nullptr);

    RawWorld raw;
    raw.Add(0.0f, raw.Own(new btBoxShape(btVector3(5, 0.5f, 5))), ToBullet(rampDesc.globalPose),
            btVector3(0, 0, 0), 0.1f);
    btBoxShape* shape = raw.Own(new btBoxShape(btVector3(0.5f, 0.5f, 0.5f)));
    btVector3 inertia;
    shape->calculateLocalInertia(1.0f, inertia);
    btRigidBody* twin = raw.Add(
        1.0f, shape, btTransform(btMatrix3x3::getIdentity(), btVector3(0.3f, 1.5f, 0)), inertia, 0.1f);
    // Bullet scales velocity changes by these factors. A zero for x and for all rotation matches
    // the four frozen flags given to the actor.
    twin->setLinearFactor(btVector3(0, 1, 1));
    twin->setAngularFactor(btVector3(0, 0, 0));
    for (int i = 0; i < 120; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBody(*box->GetBulletBody(), *twin)) << "step " << i;
    }
    // Exact comparison is right here: a factor of zero lets no velocity build up on that axis, so
    // x keeps the very bits it started with. The same holds for the rotation below.
    EXPECT_EQ(box->GetGlobalPosition().x, 0.3f);
    EXPECT_EQ(box->GetGlobalOrientationQuat().w, 1.0f);
    EXPECT_GT(std::fabs(box->GetGlobalPosition().z), 0.5f); // slid down
}

TEST_F(KitTwin, Damping)
{
    // Without gravity or contacts, damping is the only thing that changes the velocities.
    scene->SetGravity(Vec3{0, 0, 0});
    BoxShapeDesc box;
    box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    BodyDesc body;
    body.mass = 1.0f;
    body.linearVelocity = Vec3{3, 1, 0};
    body.angularVelocity = Vec3{0, 2, 1};
    body.linearDamping = 0.3f;
    body.angularDamping = 0.4f;
    ActorDesc desc;
    desc.body = &body;
    desc.shapes.push_back(&box);
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);

    RawWorld raw(btVector3(0, 0, 0));
    btRigidBody* twin = raw.AddBox(btVector3(0.5f, 0.5f, 0.5f), btTransform::getIdentity());
    twin->setDamping(0.3f, 0.4f);
    twin->setLinearVelocity(btVector3(3, 1, 0));
    twin->setAngularVelocity(btVector3(0, 2, 1));
    // Each step scales the velocity by (1 - d)^step, so the product depends only on the total
    // time. The 120 steps last two seconds, and 3 x 0.7^2 = 1.47 remains of the speed along x.
    for (int i = 0; i < 120; ++i)
    {
        scene->Simulate(kStep);
        raw.Step(kStep);
        ASSERT_TRUE(SameBody(*actor->GetBulletBody(), *twin)) << "step " << i;
    }
    // Bullet's damping: v x (1 - d)^t.
    EXPECT_NEAR(actor->GetLinearVelocity().x, 3.0f * std::pow(0.7f, 2.0f), 1e-3f);
}
} // namespace
