// Bad input and Bullet's own failure modes: each row is a kit error with its exact text and a defined
// result (nothing changed, never a crash). Debian builds Bullet without its assertions, so without these
// guards the same input corrupts the world silently.

#include <cmath>
#include <functional>
#include <limits>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// The box state that a refused call must leave alone, covering the body and its first shape.
struct Snapshot
{
    Mat34 pose;
    Vec3 velocity, angular, inertia;
    float mass, damping, angularDamping, maxAngular;
    uint32_t flags, iterations;
    Vec3 dimensions;
    uint16_t group, material;

    // Compares exactly, without tolerance, because a refused call must not write anything. A NaN
    // in the rotation or in a scalar makes the snapshots differ, since NaN is unequal even to
    // itself.
    bool operator==(const Snapshot& o) const
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                if (pose.M.m[r][c] != o.pose.M.m[r][c])
                    return false;
        return pose.t == o.pose.t && velocity == o.velocity && angular == o.angular && inertia == o.inertia &&
               mass == o.mass && damping == o.damping && angularDamping == o.angularDamping &&
               maxAngular == o.maxAngular && flags == o.flags && iterations == o.iterations &&
               dimensions == o.dimensions && group == o.group && material == o.material;
    }
};

// Gives each test a ground actor and a moving dynamic box, and can capture the box's state for
// comparison before and after a call.
class KitBadInput : public KitTest
{
protected:
    void SetUp() override
    {
        KitTest::SetUp();
        expectErrors = true;
        ground = Ground();
        box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 2, 0), 2.0f);
        // Stops the setup here on failure, because the next line dereferences the box.
        ASSERT_NE(box, nullptr);
        // A nonzero velocity lets the snapshots notice a setter that wrongly clears it, and gives
        // the final step of the setter test a sideways motion to check.
        box->SetLinearVelocity(Vec3{1, 0, 0});
    }

    // The values must follow the order of Snapshot's members. Several neighbours share a type, so
    // swapping two floats would still compile. The first shape must be a box, because IsBox() is
    // dereferenced.
    Snapshot Take() const
    {
        Shape* shape = box->GetShapes()[0];
        return Snapshot{box->GetGlobalPose(),
                        box->GetLinearVelocity(),
                        box->GetAngularVelocity(),
                        box->GetMassSpaceInertiaTensor(),
                        box->GetMass(),
                        box->GetLinearDamping(),
                        box->GetAngularDamping(),
                        box->GetMaxAngularVelocity(),
                        box->GetBodyFlags(),
                        box->GetSolverIterationCount(),
                        shape->IsBox()->GetDimensions(),
                        shape->GetGroup(),
                        shape->GetMaterial()};
    }

    Actor* ground = nullptr;
    Actor* box = nullptr;
};

// One refused call and the single error line it must produce. The line starts with the error's
// number, followed by the message: the shape errors raised with kErrorInvalidParameter appear as
// "1: ...".
struct Row
{
    const char* name;
    // A std::function rather than a plain function pointer, because one row captures a local
    // matrix.
    std::function<void(Scene&, Actor& box, Actor& ground)> call;
    const char* line;
};

// Runs each bad call on the same box. Since a refused call changes nothing, the rows do not
// influence each other and a new one can go anywhere in the table.
TEST_F(KitBadInput, SettersForcesAndPosesRefuseAndChangeNothing)
{
    Mat34 infiniteRotation;
    // One infinite element is enough: the pose must be refused although its position is untouched.
    infiniteRotation.M.m[1][1] = kInf;
    const Row rows[] = {
        {"NaN position",
         [](Scene&, Actor& a, Actor&) {
             a.SetGlobalPosition(Vec3{kNaN, 0, 0});
         },
         "1: Actor::SetGlobalPosition: pose is not finite or out of range"},
        {"position at 1e20",
         [](Scene&, Actor& a, Actor&) {
             a.SetGlobalPosition(Vec3{1e20f, 0, 0});
         },
         "1: Actor::SetGlobalPosition: pose is not finite or out of range"},
        {"infinite rotation", [&](Scene&, Actor& a, Actor&) { a.SetGlobalPose(infiniteRotation); },
         "1: Actor::SetGlobalPose: pose is not finite or out of range"},
        {"NaN quaternion",
         [](Scene&, Actor& a, Actor&) {
             a.SetGlobalOrientationQuat(Quat{kNaN, 0, 0, 1});
         },
         "1: Actor::SetGlobalOrientationQuat: pose is not finite or out of range"},
        {"NaN velocity",
         [](Scene&, Actor& a, Actor&) {
             a.SetLinearVelocity(Vec3{0, kNaN, 0});
         },
         "1: Actor::SetLinearVelocity: value is not finite or out of range"},
        {"infinite angular velocity",
         [](Scene&, Actor& a, Actor&) {
             a.SetAngularVelocity(Vec3{0, 0, -kInf});
         },
         "1: Actor::SetAngularVelocity: value is not finite or out of range"},
        {"NaN force",
         [](Scene&, Actor& a, Actor&) {
             a.AddForce(Vec3{kNaN, 0, 0});
         },
         "1: Actor::AddForce: value is not finite or out of range"},
        {"NaN local force",
         [](Scene&, Actor& a, Actor&) {
             a.AddLocalForce(Vec3{0, kNaN, 0}, ForceMode::kImpulse);
         },
         "1: Actor::AddLocalForce: value is not finite or out of range"},
        {"infinite point",
         [](Scene&, Actor& a, Actor&) {
             a.AddForceAtPos(Vec3{1, 0, 0}, Vec3{kInf, 0, 0});
         },
         "1: Actor::AddForceAtPos: value is not finite or out of range"},
        {"NaN torque",
         [](Scene&, Actor& a, Actor&) {
             a.AddTorque(Vec3{kNaN, 0, 0});
         },
         "1: Actor::AddTorque: value is not finite or out of range"},
        {"unknown force mode",
         [](Scene&, Actor& a, Actor&) {
             // A value cast from an integer that the kit must recognise as no known mode. The
             // force itself is valid, so the mode alone causes the refusal.
             a.AddForce(Vec3{1, 0, 0}, ForceMode(3));
         },
         "1: Actor::AddForce: unknown force mode"},
        {"mass 0", [](Scene&, Actor& a, Actor&) { a.SetMass(0.0f); },
         "1: Actor::SetMass: value is not finite or too small"},
        {"mass -1", [](Scene&, Actor& a, Actor&) { a.SetMass(-1.0f); },
         "1: Actor::SetMass: value is not finite or too small"},
        {"mass 1e-9", [](Scene&, Actor& a, Actor&) { a.SetMass(1e-9f); },
         "1: Actor::SetMass: value is not finite or too small"},
        {"NaN mass", [](Scene&, Actor& a, Actor&) { a.SetMass(kNaN); },
         "1: Actor::SetMass: value is not finite or too small"},
        {"inertia 0",
         [](Scene&, Actor& a, Actor&) {
             a.SetMassSpaceInertiaTensor(Vec3{0, 1, 1});
         },
         "1: Actor::SetMassSpaceInertiaTensor: value is not finite or too small"},
        {"NaN damping", [](Scene&, Actor& a, Actor&) { a.SetLinearDamping(kNaN); },
         "1: Actor::SetLinearDamping: value is not finite or too small"},
        {"negative angular damping", [](Scene&, Actor& a, Actor&) { a.SetAngularDamping(-1.0f); },
         "1: Actor::SetAngularDamping: value is not finite or too small"},
        {"maximum angular velocity 0", [](Scene&, Actor& a, Actor&) { a.SetMaxAngularVelocity(0.0f); },
         "1: Actor::SetMaxAngularVelocity: value is not finite or too small"},
        {"NaN centre of mass",
         [](Scene&, Actor& a, Actor&) {
             a.SetCMassOffsetLocalPosition(Vec3{kNaN, 0, 0});
         },
         "1: Actor::SetCMassOffsetLocalPosition: pose is not finite or out of range"},
        {"move of a dynamic actor",
         [](Scene&, Actor& a, Actor&) {
             // The target is a valid position; the call fails because the box is dynamic. The
             // expected text names MoveGlobalPose although MoveGlobalPosition is called.
             a.MoveGlobalPosition(Vec3{1, 1, 1});
         },
         "2: Actor::MoveGlobalPose: the actor is not kinematic"},
        {"solver iterations 0", [](Scene&, Actor& a, Actor&) { a.SetSolverIterationCount(0); },
         "1: Actor::SetSolverIterationCount: count out of range (1-255)"},
        {"NaN wake counter", [](Scene&, Actor& a, Actor&) { a.WakeUp(kNaN); },
         "1: Actor::WakeUp: value is not finite or too small"},
        {"velocity of a static actor",
         [](Scene&, Actor&, Actor& g) {
             // Uses the ground because the box is dynamic and would accept this velocity.
             g.SetLinearVelocity(Vec3{1, 0, 0});
         },
         "2: Actor::SetLinearVelocity: the actor is static"},
        {"group 32", [](Scene&, Actor& a, Actor&) { a.GetShapes()[0]->SetGroup(32); },
         "1: Shape::SetGroup: group out of range (0-31)"},
        {"unknown material", [](Scene&, Actor& a, Actor&) { a.GetShapes()[0]->SetMaterial(7); },
         "1: Shape::SetMaterial: unknown material 7"},
        {"box (0, 1, 1)",
         [](Scene&, Actor& a, Actor&) {
             // Zero is finite but not positive, so it fails in CheckFinite, before the reach is
             // looked at.
             a.GetShapes()[0]->IsBox()->SetDimensions(Vec3{0, 1, 1});
         },
         "1: Shape::SetDimensions: dimension is not finite and positive"},
        {"box (-1, 1, 1)",
         [](Scene&, Actor& a, Actor&) {
             a.GetShapes()[0]->IsBox()->SetDimensions(Vec3{-1, 1, 1});
         },
         "1: Shape::SetDimensions: dimension is not finite and positive"},
        {"NaN box",
         [](Scene&, Actor& a, Actor&) {
             // The NaN sits in the middle component, which shows that the check goes past the
             // first value.
             a.GetShapes()[0]->IsBox()->SetDimensions(Vec3{1, kNaN, 1});
         },
         "1: Shape::SetDimensions: dimension is not finite and positive"},
        {"oversized dynamic box",
         [](Scene&, Actor& a, Actor&) {
             // Each component passes CheckFinite, so this row gets as far as the reach check: the
             // half diagonal is about 1e6, ten times the 1e5 limit for a dynamic actor.
             a.GetShapes()[0]->IsBox()->SetDimensions(Vec3{1e6f, 1, 1});
         },
         "1: Shape::SetDimensions: a dynamic shape must lie within 1e5 m of its actor"},
        {"NaN local pose", [](Scene&, Actor& a, Actor&) { a.GetShapes()[0]->SetLocalPose(At(kNaN, 0, 0)); },
         "1: Shape::SetLocalPose: pose is not finite or out of range"},
        {"NaN step", [](Scene& s, Actor&, Actor&) { s.Simulate(kNaN); },
         "1: Scene::Simulate: time step is negative or not finite"},
        {"negative step", [](Scene& s, Actor&, Actor&) { s.Simulate(-kStep); },
         "1: Scene::Simulate: time step is negative or not finite"},
        {"NaN gravity",
         [](Scene& s, Actor&, Actor&) {
             s.SetGravity(Vec3{0, kNaN, 0});
         },
         "1: Scene::SetGravity: value is not finite or out of range"},
        {"group pair 32", [](Scene& s, Actor&, Actor&) { s.SetGroupCollisionFlag(32, 0, false); },
         "1: Scene::SetGroupCollisionFlag: group out of range (0-31)"},
    };
    for (const Row& row : rows)
    {
        // Taken anew for each row, so a failure is blamed on the row that caused it and not on the
        // ones after it.
        const Snapshot before = Take();
        row.call(*scene, *box, *ground);
        // Comparing the whole list also catches a second, unwanted error. TakeErrors has to empty
        // the list as it returns it, or lines from earlier rows would show up here.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.line}) << row.name;
        EXPECT_TRUE(Take() == before) << row.name;
    }
    // The world steps on as before.
    scene->Simulate(kStep);
    EXPECT_TRUE(TakeErrors().empty());
    // The box started at x = 0 and y = 2 with a velocity of 1 along x. Moving down and sideways in
    // one step shows that gravity and its velocity both survived the refused calls.
    EXPECT_LT(box->GetGlobalPosition().y, 2.0f);
    EXPECT_GT(box->GetGlobalPosition().x, 0.0f);
}

// Each row spoils one field of an otherwise valid description. Creation must return null, report
// one error and leave the number of actors as it was.
TEST_F(KitBadInput, CreationRefusesBadDescriptions)
{
    struct CreationRow
    {
        const char* name;
        // Receives all three descriptions, so a row can spoil the actor, its body or its shape.
        std::function<void(ActorDesc&, BodyDesc&, BoxShapeDesc&)> edit;
        const char* line;
    };
    // Most rows fail validation of the description. The unknown material and the oversized box
    // have messages of their own: ShapeDesc::IsValid does not look up materials, and the reach
    // limit applies to dynamic actors only.
    const CreationRow rows[] = {
        {"box (0, 1, 1)",
         [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) {
             b.dimensions = Vec3{0, 1, 1};
         },
         "1: Scene::CreateActor: invalid actor description"},
        {"box (-1, 1, 1)",
         [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) {
             b.dimensions = Vec3{-1, 1, 1};
         },
         "1: Scene::CreateActor: invalid actor description"},
        {"group 32", [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.group = 32; },
         "1: Scene::CreateActor: invalid actor description"},
        {"skin width -0.5", [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.skinWidth = -0.5f; },
         "1: Scene::CreateActor: invalid actor description"},
        {"pose at 1e20", [](ActorDesc& a, BodyDesc&, BoxShapeDesc&) { a.globalPose.t.y = 1e20f; },
         "1: Scene::CreateActor: invalid actor description"},
        {"NaN velocity", [](ActorDesc&, BodyDesc& b, BoxShapeDesc&) { b.linearVelocity.x = kNaN; },
         "1: Scene::CreateActor: invalid actor description"},
        {"mass -1", [](ActorDesc&, BodyDesc& b, BoxShapeDesc&) { b.mass = -1.0f; },
         "1: Scene::CreateActor: invalid actor description"},
        {"mass 1e-9", [](ActorDesc&, BodyDesc& b, BoxShapeDesc&) { b.mass = 1e-9f; },
         "1: Scene::CreateActor: invalid actor description"},
        {"no shapes, no inertia", [](ActorDesc& a, BodyDesc&, BoxShapeDesc&) { a.shapes.clear(); },
         "1: Scene::CreateActor: invalid actor description"},
        {"unknown material", [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) { b.materialIndex = 9; },
         "1: Scene::CreateActor: unknown material 9"},
        {"oversized dynamic box",
         [](ActorDesc&, BodyDesc&, BoxShapeDesc& b) {
             // Twice the 1e5 limit for a dynamic actor, yet small enough to pass the description's
             // own range check, so the reach error is the one reported.
             b.dimensions = Vec3{2e5f, 1, 1};
         },
         "1: Scene::CreateActor: a dynamic shape must lie within 1e5 m of its actor"},
    };
    for (const CreationRow& row : rows)
    {
        // Built afresh for each row so that one row's edit cannot leak into the next. The actor
        // description holds pointers to the body and shape, so both must stay alive until
        // CreateActor returns, and edits made after linking still count.
        BoxShapeDesc shape;
        shape.dimensions = Vec3{1, 1, 1};
        BodyDesc body;
        body.mass = 1.0f;
        ActorDesc desc;
        desc.body = &body;
        desc.shapes.push_back(&shape);
        row.edit(desc, body, shape);
        const uint32_t actors = scene->GetNbActors();
        EXPECT_EQ(scene->CreateActor(desc), nullptr) << row.name;
        // A null result alone would not show that a half-built actor had been left in the scene.
        EXPECT_EQ(scene->GetNbActors(), actors) << row.name;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{row.line}) << row.name;
    }

    CapsuleShapeDesc capsule;
    // A zero radius fails CapsuleShapeDesc::IsValid, so the shape is refused as an invalid
    // description.
    capsule.radius = 0.0f;
    EXPECT_EQ(box->CreateShape(capsule), nullptr);
    // Refused for a different reason: the box is dynamic, and a plane may only be added to a
    // static actor.
    PlaneShapeDesc plane;
    EXPECT_EQ(box->CreateShape(plane), nullptr);
    EXPECT_EQ(box->GetNbShapes(), 1u);
    // Both errors are taken at once, so their order must match the order of the two calls.
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"1: Actor::CreateShape: invalid shape description",
                                        "1: Actor::CreateShape: a plane needs a static actor"}));
}

// Releases a shape, an actor and a scene twice each. The second release must be refused with an
// error and must not disturb what remains.
TEST_F(KitBadInput, ReleasesAreCheckedBeforeTheObjectIsTouched)
{
    SphereShapeDesc extra;
    extra.radius = 0.2f;
    Shape* shape = box->CreateShape(extra);
    ASSERT_NE(shape, nullptr);
    box->ReleaseShape(*shape);
    box->ReleaseShape(*shape); // a second time: only the address is compared
    // Back to the box's original shape: the first call removed the sphere and the second removed
    // nothing.
    EXPECT_EQ(box->GetNbShapes(), 1u);
    Actor* other = Box(Vec3{1, 1, 1}, At(5, 5, 5));
    scene->ReleaseActor(*other);
    scene->ReleaseActor(*other);
    // Two lines for four calls: the first release of each object succeeds silently, and only the
    // repeat is reported.
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"2: Actor::ReleaseShape: the shape is not on this actor",
                                        "2: Scene::ReleaseActor: the actor is not in this scene"}));

    // A scene released with its actors takes them along.
    Scene* second = sdk->CreateScene(SceneDesc());
    Box(Vec3{1, 1, 1}, At(0, 0, 0));
    BoxShapeDesc shapeDesc;
    shapeDesc.dimensions = Vec3{1, 1, 1};
    ActorDesc desc;
    desc.shapes.push_back(&shapeDesc);
    second->CreateActor(desc);
    // The scene still holds the actor created above, so this release has to dispose of it as well.
    sdk->ReleaseScene(*second);
    sdk->ReleaseScene(*second);
    EXPECT_EQ(TakeErrors(),
              std::vector<std::string>{"2: Sdk::ReleaseScene: the scene is not one of this SDK's"});
    // The fixture's own scene is the one left.
    EXPECT_EQ(sdk->GetNbScenes(), 1u);
}

// What Bullet does with a non-finite velocity (measured: it spreads to the neighbours through the solver):
// after the step every actor that lost its pose or velocity is back at its last finite pose, at rest,
// each reported once.
TEST_F(KitBadInput, ActorsBulletLostComeBackToTheirLastFinitePose)
{
    // The two boxes are stacked: the lower spans y from 0 to 1 and the upper from 1 to 2, so they
    // touch. At z = 3 they stand clear of the fixture's box at z = 0.
    Actor* lower = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 3));
    Actor* upper = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 1.5f, 3));
    // Lets the stack settle into contact first, since contact is what carries the bad velocity
    // from one box to the other.
    for (int i = 0; i < 10; ++i)
        scene->Simulate(kStep);
    // Read just before the bad step, so these are the last finite poses the actors must return to.
    const Mat34 lowerPose = lower->GetGlobalPose();
    const Mat34 upperPose = upper->GetGlobalPose();
    // Written straight to the Bullet body, because Actor::SetLinearVelocity would refuse the NaN.
    lower->GetBulletBody()->setLinearVelocity(btVector3(kNaN, 0, 0)); // as Bullet itself might produce it
    scene->Simulate(kStep);
    EXPECT_EQ(lower->GetGlobalPose().t, lowerPose.t);
    EXPECT_EQ(lower->GetLinearVelocity(), (Vec3{0, 0, 0}));
    // Only the lower box was given a NaN; the upper one is restored because the solver passed it
    // on.
    EXPECT_EQ(upper->GetGlobalPose().t, upperPose.t);
    // The numbers in the names depend on how many objects were created before. Shapes draw ids as
    // well, so adding an object to the setup can change these strings.
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"4: Scene::Simulate: actor#6 lost its pose or velocity in the step; "
                                        "it is back at its last finite pose, at rest",
                                        "4: Scene::Simulate: actor#8 lost its pose or velocity in the step; "
                                        "it is back at its last finite pose, at rest"}));
    // Again: reported once per actor; the world stays finite.
    lower->GetBulletBody()->setLinearVelocity(btVector3(kNaN, 0, 0));
    scene->Simulate(kStep);
    // The same actors were already reported above, so losing them again must add no line.
    EXPECT_TRUE(TakeErrors().empty());
    // Further steps give any NaN left inside Bullet time to reach a pose before the checks below.
    for (int i = 0; i < 10; ++i)
        scene->Simulate(kStep);
    EXPECT_TRUE(std::isfinite(lower->GetGlobalPosition().y));
    EXPECT_TRUE(std::isfinite(box->GetGlobalPosition().y));
}

// A NaN pose makes Bullet drop the body from the simulation (activation state 5) and warn its debug
// drawer: each warning line becomes a kit error; the guard brings the body back.
TEST_F(KitBadInput, BulletWarningsBecomeKitErrors)
{
    const Mat34 pose = box->GetGlobalPose();
    // The bad transform goes directly into the Bullet body, since Actor::SetGlobalPosition would
    // refuse it. Only the origin is replaced; the rotation stays valid.
    btTransform lost = box->GetBulletBody()->getWorldTransform();
    lost.setOrigin(btVector3(kNaN, 0, 0));
    box->GetBulletBody()->setWorldTransform(lost);
    scene->Simulate(kStep);
    const std::vector<std::string> lines = TakeErrors();
    // Bullet may print several warning lines, so just the first and last are compared. Asserting
    // the size first keeps front() and back() from being called on an empty list.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "4: Bullet: Overflow in AABB, object removed from simulation");
    // The kit's own report comes last because the guard restores the actor after Bullet has
    // stepped and warned.
    EXPECT_EQ(lines.back(), "4: Scene::Simulate: actor#4 lost its pose or velocity in the step; it is back "
                            "at its last finite pose, at rest");
    EXPECT_EQ(box->GetGlobalPose().t, pose.t);
    // Restoring the pose is not enough: a body left in this state would be skipped by later steps,
    // and the fall checked below would not happen.
    EXPECT_NE(box->GetBulletBody()->getActivationState(), DISABLE_SIMULATION);
    scene->Simulate(kStep);
    EXPECT_LT(box->GetGlobalPosition().y, pose.t.y); // simulated again
}
} // namespace
