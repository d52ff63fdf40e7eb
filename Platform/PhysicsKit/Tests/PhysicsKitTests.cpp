/*
 * Drives the kit through small scenes and compares what comes back with numbers worked out by
 * hand, with exact message texts, or with a second run of the same scene. Tests on the fixture get
 * a ready SDK and scene and end with its message check; the plain ones handle the SDK or the
 * cooking themselves. Where the kit's getters do not tell enough, a test reads the Bullet world
 * beneath the scene. The allocator and the failure switches belong to the process, so tests
 * compare allocation counts as differences and turn each switch off again. Durations follow from
 * the step: 30 steps of a sixtieth are half a second.
 */
#include <cmath>
#include <functional>
#include <thread>
#include <limits>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// SDK -----------------------------------------------------------------------------------------------------
TEST(KitSdk, CreationIsRefusedWithAnError)
{
    struct Case
    {
        uint32_t version;
        SdkDesc desc;
        bool switchedOff;
        const char* line;
    };
    SdkDesc badPage;
    badPage.hardwarePageSize = 1000;
    SdkDesc noPages;
    noPages.hardwarePageMax = 0;
    // Each row departs from an accepted call in one point only, so the message can be traced to
    // that point.
    const Case cases[] = {
        {0x02080200, SdkDesc(), false, "1: CreateSdk: wrong SDK version (the kit is 0x02080300)"},
        {kSdkVersion, badPage, false, "1: CreateSdk: invalid SDK description"},
        {kSdkVersion, noPages, false, "1: CreateSdk: invalid SDK description"},
        {kSdkVersion, SdkDesc(), true, "1: CreateSdk: creation switched off for a test"},
    };
    for (const Case& c : cases)
    {
        CapturingStream stream;
        SetSdkCreationFailsForTests(c.switchedOff);
        EXPECT_EQ(CreateSdk(c.version, &ProcessAllocator(), &stream, c.desc), nullptr);
        // The switch outlasts the call, so it is turned off before anything else runs; left on, it
        // would refuse the SDK of later tests.
        SetSdkCreationFailsForTests(false);
        EXPECT_EQ(stream.lines, std::vector<std::string>{c.line});
    }
}

TEST(KitSdk, KeepsItsDescriptionAndParameterDefaults)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
    ASSERT_NE(sdk, nullptr);
    const SdkDesc& desc = sdk->GetDesc();
    EXPECT_EQ(desc.hardwarePageSize, 65536u);
    EXPECT_EQ(desc.hardwarePageMax, 256u);
    EXPECT_EQ(desc.hardwareConvexMax, 2048u);
    EXPECT_EQ(desc.cookerThreadMask, 0u);
    EXPECT_EQ(desc.flags, 0x80000000u);
    EXPECT_EQ(desc.workerStackSizeKb, 128u);
    EXPECT_EQ(desc.workerAffinity, -1);
    EXPECT_EQ(sdk->GetParameter(Parameter::kBounceThreshold), -2.0f);
    // Exact comparison works because the expected value is the same float product, rounding
    // included.
    EXPECT_EQ(sdk->GetParameter(Parameter::kDefaultSleepLinearVelocitySquared), 0.15f * 0.15f);
    EXPECT_EQ(sdk->GetParameter(Parameter::kDefaultSleepAngularVelocitySquared), 0.14f * 0.14f);
    EXPECT_EQ(sdk->GetParameter(Parameter::kMaxAngularVelocity), 7.0f);
    EXPECT_EQ(sdk->GetParameter(Parameter::kSkinWidth), 0.025f);
    // A Bullet global whose own default is 2 seconds, so 0.4 shows that creating the SDK has set
    // it.
    EXPECT_EQ(gDeactivationTime, 0.4f);

    EXPECT_TRUE(sdk->SetParameter(Parameter::kBounceThreshold, -3.0f));
    EXPECT_EQ(sdk->GetParameter(Parameter::kBounceThreshold), -3.0f);
    EXPECT_TRUE(sdk->SetParameter(Parameter::kImprovedSpringSolver, 0.0f)); // kept, no effect
    EXPECT_EQ(sdk->GetParameter(Parameter::kImprovedSpringSolver), 0.0f);
    EXPECT_FALSE(sdk->SetParameter(Parameter(50), 1.0f));
    EXPECT_FALSE(sdk->SetParameter(Parameter::kSkinWidth, -0.5f));
    EXPECT_FALSE(sdk->SetParameter(Parameter::kMaxAngularVelocity, kNaN));
    // The refused -0.5 has left the old value in place; a refusal returns false, reports one line
    // and changes nothing.
    EXPECT_EQ(sdk->GetParameter(Parameter::kSkinWidth), 0.025f);
    EXPECT_EQ(stream.lines,
              (std::vector<std::string>{
                  "1: Sdk::SetParameter: unknown parameter 50",
                  "1: Sdk::SetParameter: value out of range for the skin width",
                  "1: Sdk::SetParameter: value out of range for the maximum angular velocity"}));
    ReleaseSdk(sdk);
}

TEST(KitSdk, BulletAllocatesThroughTheAllocatorAndReturnsEverything)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
    ASSERT_NE(sdk, nullptr);
    // Read after the SDK exists, so what the SDK itself holds is part of the baseline and only the
    // scene's memory shows in the difference.
    const long liveBefore = ProcessAllocator().live;
    const long countBefore = ProcessAllocator().allocations;
    Scene* scene = sdk->CreateScene(SceneDesc());
    ASSERT_NE(scene, nullptr);
    BoxShapeDesc box;
    box.dimensions = Vec3{1, 1, 1};
    BodyDesc body;
    body.mass = 1;
    ActorDesc desc;
    desc.body = &body;
    desc.shapes.push_back(&box);
    ASSERT_NE(scene->CreateActor(desc), nullptr);
    scene->Simulate(kStep);
    // The first counter only grows and proves that the work went through the allocator. The live
    // count below has to come back to the baseline.
    EXPECT_GT(ProcessAllocator().allocations, countBefore);
    EXPECT_GT(ProcessAllocator().live, liveBefore);
    sdk->ReleaseScene(*scene); // with its actor
    EXPECT_EQ(ProcessAllocator().live, liveBefore);
    ReleaseSdk(sdk);
    EXPECT_TRUE(stream.lines.empty());
}

// A box dropped on a plane for 90 steps (contacts made, kept and ended in the pools): where it rests.
Vec3 DropABoxIn(Scene& scene)
{
    PlaneShapeDesc plane;
    ActorDesc ground;
    ground.shapes.push_back(&plane);
    // EXPECT instead of ASSERT, because the ASSERT macros can only be used in functions that
    // return void.
    EXPECT_NE(scene.CreateActor(ground), nullptr);
    BoxShapeDesc box;
    box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    BodyDesc body;
    body.mass = 1;
    ActorDesc desc;
    // The quaternion is (sin 0.1, 0, 0, cos 0.1), a tilt of 0.2 rad about x. The box therefore
    // lands on an edge and rocks, so contacts come and go instead of appearing once.
    desc.globalPose = Rotated(Quat{0.0998334f, 0, 0, 0.9950042f}, 0.25f, 2.0f, 0);
    desc.body = &body;
    desc.shapes.push_back(&box);
    Actor* actor = scene.CreateActor(desc);
    EXPECT_NE(actor, nullptr);
    // 90 steps are 1.5 s. The tilted box starts 1.4 m above touching and lands after about 0.54 s,
    // which leaves most of a second to come to rest.
    for (int i = 0; i < 90; ++i)
        scene.Simulate(kStep);
    return actor != nullptr ? actor->GetGlobalPosition() : Vec3{};
}

TEST(KitSdk, ASceneReleasedToBeMadeAnewLendsItsPoolsToTheNextScene)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
    ASSERT_NE(sdk, nullptr);
    const long liveBefore = ProcessAllocator().live;
    const SceneDesc desc{Vec3{0, -9.81f, 0}, kStep, 8, TimeStepMethod::kVariable, 0};

    Scene* fresh = sdk->CreateScene(desc);
    ASSERT_NE(fresh, nullptr);
    const Vec3 expected = DropABoxIn(*fresh);
    // Only the address is used later. The scene behind it is gone after the release, but the pools
    // live on.
    const btSoftBodyRigidBodyCollisionConfiguration* pools = fresh->GetBullet().configuration.get();
    sdk->ReleaseScene(*fresh, SceneRelease::kKeepPoolsForNextScene);
    EXPECT_GT(ProcessAllocator().live, liveBefore); // the pools wait for the next scene

    // The next scene works in the same pools and moves its bodies exactly as a new scene does.
    Scene* again = sdk->CreateScene(desc);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetBullet().configuration.get(), pools);
    const Vec3 rested = DropABoxIn(*again);
    // Exact equality is meant: state left in the reused pools could change the order or content of
    // contacts, and with it the last bits of the result.
    EXPECT_EQ(rested.x, expected.x);
    EXPECT_EQ(rested.y, expected.y);
    EXPECT_EQ(rested.z, expected.z);
    // Shows that the box really fell from y = 2; two boxes left hanging there would pass the
    // equalities as well.
    EXPECT_LT(rested.y, 1.0f);

    // A second scene made meanwhile gets pools of its own; a plain release frees everything.
    Scene* other = sdk->CreateScene(desc);
    ASSERT_NE(other, nullptr);
    // The kept pools are in use by the scene still alive, so this one cannot have them.
    EXPECT_NE(other->GetBullet().configuration.get(), pools);
    sdk->ReleaseScene(*other);
    sdk->ReleaseScene(*again);
    // Both scenes are gone and neither release asked to keep pools, so the borrowed pools are
    // freed too and the count is back at the baseline.
    EXPECT_EQ(ProcessAllocator().live, liveBefore);

    // Pools kept with no scene after them go with the SDK.
    Scene* last = sdk->CreateScene(desc);
    ASSERT_NE(last, nullptr);
    sdk->ReleaseScene(*last, SceneRelease::kKeepPoolsForNextScene);
    ReleaseSdk(sdk);
    EXPECT_TRUE(stream.lines.empty());
}

TEST(KitSdk, CookingStartsUnlessSwitchedOff)
{
    CapturingStream stream;
    EXPECT_TRUE(InitCooking(nullptr, &stream));
    EXPECT_TRUE(IsCookingInitialized());
    // Closed first, so that the refused start below is tried from the uninitialised state.
    CloseCooking();
    EXPECT_FALSE(IsCookingInitialized());
    SetCookingInitFailsForTests(true);
    EXPECT_FALSE(InitCooking(nullptr, &stream));
    // This switch also lasts for the process and would refuse cooking to whichever test came next.
    SetCookingInitFailsForTests(false);
    EXPECT_EQ(stream.lines, std::vector<std::string>{"4: InitCooking: cooking switched off for a test"});
}

// Mass frames
// -------------------------------------------------------------------------------------------------
class KitMass : public KitTest
{
};

// Two unit cubes (mass 1 each) at x = 0 and x = 2: centre of mass at x = 1; inertia of each cube m/12 x
// (1 + 1) = 1/6, plus m x 1^2 about y and z.
TEST_F(KitMass, TwoBoxesGiveTheHandComputedFrame)
{
    BoxShapeDesc a, b;
    a.dimensions = b.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    b.localPose = At(2, 0, 0);
    BodyDesc body;
    // With equal cubes each gets mass 1. About x the total is 2 x 1/6 = 1/3; about y and z it is 2
    // x (1/6 + 1) = 7/3.
    body.mass = 2.0f;
    ActorDesc desc;
    desc.globalPose = At(0, 10, 0);
    desc.body = &body;
    desc.shapes = {&a, &b};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    EXPECT_NEAR(actor->GetCMassLocalPosition().x, 1.0f, 1e-6f);
    EXPECT_EQ(actor->GetMass(), 2.0f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().x, 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().y, 7.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().z, 7.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(actor->GetCMassGlobalPosition().x, 1.0f, 1e-6f);
    EXPECT_EQ(actor->GetGlobalPosition().y, 10.0f);

    // The offset setter re-bases the shapes; the actor and its shapes stay where they are.
    const Bounds3 before = actor->GetShapes()[1]->GetWorldBounds();
    // Moves the centre of mass from x = 1 to 0.5. Bullet keeps a body's origin at its centre of
    // mass, so the shapes must shift the other way inside the body for the actor to stay put.
    actor->SetCMassOffsetLocalPosition(Vec3{0.5f, 0, 0});
    EXPECT_EQ(actor->GetGlobalPosition().x, 0.0f);
    EXPECT_EQ(actor->GetGlobalPosition().y, 10.0f);
    EXPECT_EQ(actor->GetCMassGlobalPosition().x, 0.5f);
    const Bounds3 after = actor->GetShapes()[1]->GetWorldBounds();
    EXPECT_NEAR(after.min.x, before.min.x, 1e-6f);
    EXPECT_NEAR(after.max.y, before.max.y, 1e-6f);

    // Recomputed from the shapes, with a trigger that does not count.
    SphereShapeDesc trigger;
    // Large and far to the left on purpose: were it counted, the centre of mass would move well
    // away from x = 1.
    trigger.radius = 3.0f;
    trigger.localPose = At(-5, 0, 0);
    trigger.shapeFlags |= kTriggerEnable;
    ASSERT_NE(actor->CreateShape(trigger), nullptr);
    // Density 0 with a total of 4 spreads the mass by volume, 2 for each cube. The centre returns
    // from 0.5 to 1, and the inertia about y doubles from 7/3 to 14/3.
    ASSERT_TRUE(actor->UpdateMassFromShapes(0, 4.0f));
    EXPECT_NEAR(actor->GetCMassLocalPosition().x, 1.0f, 1e-6f);
    EXPECT_NEAR(actor->GetMassSpaceInertiaTensor().y, 14.0f / 3.0f, 1e-5f);
}

TEST_F(KitMass, DensityAndPerShapeMasses)
{
    BoxShapeDesc a;
    a.dimensions = Vec3{0.5f, 1.0f, 0.5f}; // 2 m^3
    BodyDesc body;
    body.mass = 1.0f;
    ActorDesc desc;
    desc.body = &body;
    desc.shapes = {&a};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // The density argument goes before the shape's own: 3 x 2 m^3 = 6.
    ASSERT_TRUE(actor->UpdateMassFromShapes(3.0f, 0.0f));
    EXPECT_EQ(actor->GetMass(), 6.0f);
    ASSERT_TRUE(actor->UpdateMassFromShapes(0.0f, 0.0f)); // the shape's density, 1
    EXPECT_EQ(actor->GetMass(), 2.0f);
}

TEST_F(KitMass, WithoutSolidShapesTheMassStays)
{
    expectErrors = true;
    SphereShapeDesc trigger;
    trigger.shapeFlags |= kTriggerEnable;
    BodyDesc body;
    body.mass = 3.0f;
    // A trigger adds no mass, so there is no solid shape to derive an inertia from and the
    // description has to supply it.
    body.massSpaceInertia = Vec3{1, 1, 1};
    ActorDesc desc;
    desc.body = &body;
    desc.shapes = {&trigger};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // The refusal must come before any change, as the old mass of 3 is still read afterwards.
    EXPECT_FALSE(actor->UpdateMassFromShapes(0, 5.0f));
    EXPECT_EQ(actor->GetMass(), 3.0f);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                "2: Actor::UpdateMassFromShapes: the actor has no solid shape of some mass"});
}

// Materials -----------------------------------------------------------------------------------------------
class KitMaterial : public KitTest
{
protected:
    // A box resting on the ground, each with its own material; the combined values of the contact.
    std::pair<float, float> Combined(const MaterialDesc& groundMaterial, const MaterialDesc& boxMaterial)
    {
        Material* g = scene->CreateMaterial(groundMaterial);
        Material* b = scene->CreateMaterial(boxMaterial);
        EXPECT_NE(g, nullptr);
        EXPECT_NE(b, nullptr);
        PlaneShapeDesc plane;
        plane.materialIndex = g->GetMaterialIndex();
        ActorDesc ground;
        ground.shapes.push_back(&plane);
        Actor* groundActor = scene->CreateActor(ground);
        // Half a unit high and centred at 0.49, the box reaches 0.01 into the plane, so the first
        // step already has a contact to read.
        Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.49f, 0));
        box->GetShapes()[0]->SetMaterial(b->GetMaterialIndex());
        scene->Simulate(kStep);
        btCollisionDispatcher& dispatcher = scene->GetBullet().dispatcher;
        // No material combination gives -1, so a step without contact fails the comparison instead
        // of passing by chance.
        std::pair<float, float> result{-1.0f, -1.0f};
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
        {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
            if (manifold->getNumContacts() > 0)
                result = {manifold->getContactPoint(0).m_combinedFriction,
                          manifold->getContactPoint(0).m_combinedRestitution};
        }
        // Actors go before the materials their shapes use, and the scene is as it was for the next
        // row of the table.
        scene->ReleaseActor(*box);
        scene->ReleaseActor(*groundActor);
        scene->ReleaseMaterial(*g);
        scene->ReleaseMaterial(*b);
        return result;
    }
};

TEST_F(KitMaterial, TheLargerCombineModeWinsAtEachContact)
{
    struct Case
    {
        uint32_t frictionModes[2];
        uint32_t restitutionModes[2];
        uint32_t flags[2];
        float friction;
        float restitution;
    };
    // Ground: friction 0.2, restitution 0.1; box: friction 0.6, restitution 0.5.
    const Case cases[] = {
        {{kCombineAverage, kCombineAverage}, {kCombineAverage, kCombineAverage}, {0, 0}, 0.4f, 0.3f},
        {{kCombineMin, kCombineAverage}, {kCombineAverage, kCombineMin}, {0, 0}, 0.2f, 0.1f},
        {{kCombineAverage, kCombineMultiply},
         {kCombineMultiply, kCombineMin},
         {0, 0},
         0.2f * 0.6f,
         0.1f * 0.5f},
        {{kCombineMax, kCombineMin}, {kCombineMin, kCombineMax}, {0, 0}, 0.6f, 0.5f},
        {{kCombineMax, kCombineMax},
         {kCombineAverage, kCombineAverage},
         {0, kMaterialDisableFriction},
         0.0f,
         0.3f},
    };
    // Index 0 is the ground, index 1 the box. The rows together show the order average < min <
    // multiply < max. Row 3 for instance: average meets multiply for friction, giving 0.2 x 0.6 =
    // 0.12, and multiply meets min for restitution, giving 0.1 x 0.5 = 0.05. In the last row the
    // disabling flag of one side beats max, which alone would give 0.6, and leaves restitution at
    // (0.1 + 0.5) / 2 = 0.3.
    for (const Case& c : cases)
    {
        MaterialDesc ground, box;
        ground.dynamicFriction = 0.2f;
        ground.restitution = 0.1f;
        box.dynamicFriction = 0.6f;
        box.restitution = 0.5f;
        ground.frictionCombineMode = c.frictionModes[0];
        box.frictionCombineMode = c.frictionModes[1];
        ground.restitutionCombineMode = c.restitutionModes[0];
        box.restitutionCombineMode = c.restitutionModes[1];
        ground.flags = c.flags[0];
        box.flags = c.flags[1];
        const auto [friction, restitution] = Combined(ground, box);
        EXPECT_FLOAT_EQ(friction, c.friction);
        EXPECT_FLOAT_EQ(restitution, c.restitution);
    }
}

TEST_F(KitMaterial, AnisotropyTurnsTheFirstFrictionDirection)
{
    MaterialDesc ground, box;
    ground.dynamicFriction = box.dynamicFriction = 0.5f;
    ground.flags = kMaterialAnisotropic;
    ground.dirOfAnisotropy = Vec3{0, 0.6f, 0.8f}; // projected onto the contact plane: z
    Combined(ground, box);
    // Run again and read the contact while it exists.
    Material* g = scene->CreateMaterial(ground);
    PlaneShapeDesc plane;
    plane.materialIndex = g->GetMaterialIndex();
    ActorDesc groundDesc;
    groundDesc.shapes.push_back(&plane);
    scene->CreateActor(groundDesc);
    Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.49f, 0));
    // Bullet's solver uses the direction stored in a contact point only with this mode set and the
    // point's lateral friction flag raised, so the test checks both.
    EXPECT_TRUE((scene->GetBullet().world.getSolverInfo().m_solverMode &
                 SOLVER_ENABLE_FRICTION_DIRECTION_CACHING) != 0);
    scene->Simulate(kStep);
    btCollisionDispatcher& dispatcher = scene->GetBullet().dispatcher;
    // Guards the access to index 0, and holds only because Combined released its own actors.
    ASSERT_EQ(dispatcher.getNumManifolds(), 1);
    const btManifoldPoint& point = dispatcher.getManifoldByIndexInternal(0)->getContactPoint(0);
    EXPECT_TRUE(point.m_contactPointFlags & BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED);
    // The normal is y, so (0, 0.6, 0.8) loses its y part and is normalised from (0, 0, 0.8) to z.
    // Friction acts both ways along the line, so the sign does not matter.
    EXPECT_NEAR(std::fabs(point.m_lateralFrictionDir1.z()), 1.0f, 1e-5f);
}

TEST_F(KitMaterial, InvalidDescriptionsAndTheDefaultMaterial)
{
    expectErrors = true;
    MaterialDesc bad;
    bad.restitution = 1.5f;
    EXPECT_EQ(scene->CreateMaterial(bad), nullptr);
    // Back to a valid value, so the second refusal can come only from the combine mode.
    bad.restitution = 0.0f;
    bad.frictionCombineMode = 4;
    EXPECT_EQ(scene->CreateMaterial(bad), nullptr);
    Material* zero = scene->GetMaterialFromIndex(0);
    scene->ReleaseMaterial(*zero);
    EXPECT_EQ(scene->GetMaterialFromIndex(0), zero);
    zero->SetDynamicFriction(kNaN);
    // 0.5 is the value from the fixture's SetUp; the NaN has not replaced it.
    EXPECT_EQ(zero->GetDynamicFriction(), 0.5f);
    Material* one = scene->CreateMaterial(MaterialDesc());
    ASSERT_NE(one, nullptr);
    // Index 1 shows that the two refused descriptions did not use up an index.
    EXPECT_EQ(one->GetMaterialIndex(), 1);
    scene->ReleaseMaterial(*one);
    EXPECT_EQ(scene->GetMaterialFromIndex(1), nullptr);
    EXPECT_EQ(TakeErrors(),
              (std::vector<std::string>{"1: Scene::CreateMaterial: invalid material description",
                                        "1: Scene::CreateMaterial: invalid material description",
                                        "2: Scene::ReleaseMaterial: the default material stays",
                                        "1: Material::SetDynamicFriction: invalid value"}));
}

TEST_F(KitMaterial, AShapeWhoseMaterialIsReleasedUsesTheDefault)
{
    Ground();
    MaterialDesc grippy;
    grippy.dynamicFriction = 0.9f;
    Material* material = scene->CreateMaterial(grippy);
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.49f, 0));
    ASSERT_TRUE(box->GetShapes()[0]->SetMaterial(material->GetMaterialIndex()));
    scene->Simulate(kStep);
    // Ground and box are the only objects, so their manifold is number 0.
    const btPersistentManifold* manifold = scene->GetBullet().dispatcher.getManifoldByIndexInternal(0);
    EXPECT_FLOAT_EQ(manifold->getContactPoint(0).m_combinedFriction, (0.9f + 0.5f) * 0.5f);
    // The material goes while a contact made with it is still in place, so the next step has to
    // bring the existing contact up to date as well.
    scene->ReleaseMaterial(*material);
    EXPECT_EQ(box->GetShapes()[0]->GetMaterial(), 1); // the index stays
    scene->Simulate(kStep);
    // Fetched again, since the step may drop or replace manifolds. Now both sides use material 0,
    // giving (0.5 + 0.5) / 2.
    manifold = scene->GetBullet().dispatcher.getManifoldByIndexInternal(0);
    EXPECT_FLOAT_EQ(manifold->getContactPoint(0).m_combinedFriction, 0.5f);
}

// A block on a 30 degree ramp: tan 30 = 0.577. Bullet's single coefficient decides.
TEST_F(KitMaterial, ABlockOnARampSticksOrSlides)
{
    for (float friction : {0.8f, 0.2f})
    {
        // A scene of its own for each friction value, so the block starts from the same state and
        // no earlier ramp is in the way.
        Scene* local =
            sdk->CreateScene(SceneDesc{Vec3{0, -9.81f, 0}, kStep, 8, TimeStepMethod::kVariable, 0});
        MaterialDesc material;
        material.dynamicFriction = friction;
        local->GetMaterialFromIndex(0)->LoadFromDesc(material);
        BoxShapeDesc ramp;
        ramp.dimensions = Vec3{5, 0.5f, 5};
        ActorDesc rampDesc;
        // The quaternion is (sin 15, 0, 0, cos 15) in degrees, which is a turn of 30 degrees about
        // x.
        rampDesc.globalPose = Rotated(Quat{0.25881905f, 0, 0, 0.96592583f}, 0, 0, 0);
        rampDesc.shapes.push_back(&ramp);
        local->CreateActor(rampDesc);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
        // The shape carries the tilt and the actor stays unrotated, so the block lies flat on the
        // ramp while its position reads in world axes.
        box.localPose = rampDesc.globalPose;
        box.localPose.t = Vec3{0, 0, 0};
        BodyDesc body;
        body.mass = 1;
        ActorDesc boxDesc;
        boxDesc.body = &body;
        boxDesc.shapes.push_back(&box);
        boxDesc.globalPose.t = Vec3{0, 1.0f / 0.96592583f, 0};
        Actor* block = local->CreateActor(boxDesc);
        ASSERT_NE(block, nullptr);
        // Half a second to settle first; the shift while the contact forms is not counted as
        // sliding.
        for (int i = 0; i < 30; ++i)
            local->Simulate(kStep);
        const Vec3 settled = block->GetGlobalPosition();
        for (int i = 0; i < 60; ++i)
            local->Simulate(kStep);
        const Vec3 end = block->GetGlobalPosition();
        // The ramp tilts about x, so sliding shows in y and z only.
        const float moved =
            std::sqrt((end.y - settled.y) * (end.y - settled.y) + (end.z - settled.z) * (end.z - settled.z));
        // At 0.2 the block accelerates by 9.81 x (0.5 - 0.2 x 0.866) = 3.2 m/s^2 and covers at
        // least 1.6 m in the measured second. At 0.8 friction exceeds tan 30 and holds it.
        if (friction > 0.577f)
            EXPECT_LT(moved, 0.02f) << "friction " << friction;
        else
            EXPECT_GT(moved, 1.0f) << "friction " << friction;
        sdk->ReleaseScene(*local);
    }
}

// Restitution 1 against a threshold of 2 m/s (held as -2): slower impacts do not bounce. The skin width
// is Bullet's linear slop, which takes up to slop / dt off a bounce: 0 here.
TEST_F(KitMaterial, BounceAroundTheThreshold)
{
    sdk->SetParameter(Parameter::kSkinWidth, 0.0f);
    struct Case
    {
        float speed;
        float threshold;
        bool bounces;
    };
    // The first and last rows share the speed of 1.5 and differ only in the threshold, so it is
    // the parameter that decides.
    const Case cases[] = {{1.5f, -2.0f, false}, {3.0f, -2.0f, true}, {1.5f, -1.0f, true}};
    for (const Case& c : cases)
    {
        // Set before the scene is created, so the scene starts with it. The fixture releases the
        // SDK afterwards, and the value goes with it.
        sdk->SetParameter(Parameter::kBounceThreshold, c.threshold);
        // Without gravity the ball reaches the plane at exactly its starting speed.
        Scene* local = sdk->CreateScene(SceneDesc{Vec3{0, 0, 0}, kStep, 8, TimeStepMethod::kVariable, 0});
        MaterialDesc material;
        material.restitution = 1.0f;
        local->GetMaterialFromIndex(0)->LoadFromDesc(material);
        PlaneShapeDesc plane;
        ActorDesc ground;
        ground.shapes.push_back(&plane);
        local->CreateActor(ground);
        SphereShapeDesc ball;
        ball.radius = 0.5f;
        BodyDesc body;
        body.mass = 1;
        body.linearVelocity = Vec3{0, -c.speed, 0};
        ActorDesc ballDesc;
        // The gap to the plane is 1.0 - 0.5 = 0.5 m. At 1.5 m/s that takes 20 steps and at 3 m/s
        // 10, well within the 60.
        ballDesc.globalPose = At(0, 1.0f, 0);
        ballDesc.body = &body;
        ballDesc.shapes.push_back(&ball);
        Actor* actor = local->CreateActor(ballDesc);
        float highest = -100.0f;
        for (int i = 0; i < 60; ++i)
        {
            local->Simulate(kStep);
            // Before the impact the velocity is negative, so the maximum rises clearly above zero
            // only after a bounce.
            highest = std::max(highest, actor->GetLinearVelocity().y);
        }
        if (c.bounces)
            EXPECT_GT(highest, 0.8f * c.speed) << c.speed << " against " << c.threshold;
        else
            EXPECT_LT(highest, 0.1f) << c.speed << " against " << c.threshold;
        sdk->ReleaseScene(*local);
    }
}

// Groups
// ------------------------------------------------------------------------------------------------------
class KitGroups : public KitTest
{
};

TEST_F(KitGroups, RowsDecideAndChangesApplyAtOnce)
{
    Ground();
    Actor* a = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    Actor* b = Box(Vec3{0.5f, 0.5f, 0.5f}, At(3, 0.5f, 0));
    a->GetShapes()[0]->SetGroup(1);
    b->GetShapes()[0]->SetGroup(2);
    // One call clears both directions: bit 0 in the row of group 2 (0xfffffffe) and bit 2 in the
    // row of group 0 (0xfffffffb). The ground keeps the default group 0.
    scene->SetGroupCollisionFlag(0, 2, false);
    EXPECT_FALSE(scene->GetGroupCollisionFlag(2, 0));
    EXPECT_EQ(scene->GetGroupMask(2), 0xfffffffeu);
    EXPECT_EQ(scene->GetGroupMask(0), 0xfffffffbu);
    for (int i = 0; i < 30; ++i)
        scene->Simulate(kStep);
    EXPECT_NEAR(a->GetGlobalPosition().y, 0.5f, 0.05f);
    // Free fall for 30 steps covers about 1.27 m, from 0.5 down to about -0.77; the box has passed
    // through the plane.
    EXPECT_LT(b->GetGlobalPosition().y, -0.5f);

    // At run time, while a rests (asleep) on the ground with its contact in place.
    EXPECT_TRUE(a->IsSleeping());
    // A sleeping body is not simulated, so the change has to wake the box and end its contact;
    // otherwise it would stay at 0.5 with nothing beneath it.
    scene->SetGroupCollisionFlag(1, 0, false);
    for (int i = 0; i < 30; ++i)
        scene->Simulate(kStep);
    EXPECT_LT(a->GetGlobalPosition().y, -0.5f);
    scene->SetGroupCollisionFlag(1, 0, true);
    // Asked with the groups the other way round, as the matrix is symmetric.
    EXPECT_TRUE(scene->GetGroupCollisionFlag(0, 1));
}

TEST_F(KitGroups, ChildShapesOfOneActorAreFilteredApart)
{
    Ground();
    BoxShapeDesc left, right;
    left.dimensions = right.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    left.localPose = At(-1, 0, 0);
    left.group = 1;
    right.localPose = At(1, 0, 0);
    right.group = 5;
    BodyDesc body;
    body.mass = 2;
    ActorDesc desc;
    desc.globalPose = At(0, 0.6f, 0);
    desc.body = &body;
    desc.shapes = {&left, &right};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // Filters by shape, not by actor: group 5 passes through the ground of group 0, while group 1
    // in the same body still collides.
    scene->SetGroupCollisionFlag(0, 5, false);
    for (int i = 0; i < 60; ++i)
        scene->Simulate(kStep);
    // The right box sinks through the ground while the left one rests on it.
    EXPECT_LT(actor->GetShapes()[1]->GetGlobalPose().t.y, actor->GetShapes()[0]->GetGlobalPose().t.y - 0.3f);
    EXPECT_GT(actor->GetShapes()[0]->GetGlobalPose().t.y, -0.2f);
}

TEST_F(KitGroups, ActorGroupPairFlagsAreKept)
{
    const uint32_t f[] = {0, kNotifyOnStartTouch | kNotifyOnEndTouch,
                          kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch};
    for (uint16_t g1 = 0; g1 < 3; ++g1)
        for (uint16_t g2 = 0; g2 < 3; ++g2)
            scene->SetActorGroupPairFlags(g1, g2, f[g1] | f[g2]);
    EXPECT_EQ(scene->GetActorGroupPairFlags(0, 0), 0u);
    // Start and end of touch together are 6, so (1, 0) gives 6 | 0. For (2, 1) it is 14 | 6 = 14,
    // the further 8 being the flag for a lasting touch.
    EXPECT_EQ(scene->GetActorGroupPairFlags(1, 0), 6u);
    EXPECT_EQ(scene->GetActorGroupPairFlags(2, 1), 14u);
    // A pair that was never set reads as 0 rather than failing.
    EXPECT_EQ(scene->GetActorGroupPairFlags(7, 9), 0u);
}

// The step ------------------------------------------------------------------------------------------------
class KitStep : public KitTest
{
};

TEST_F(KitStep, AZeroStepDetectsContactsWithoutMoving)
{
    Ground();
    // Centred at 0.4, the box is 0.1 deep in the ground. There is a contact to find and a push-out
    // that must not happen.
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.4f, 0));
    scene->Simulate(0.0f);
    EXPECT_EQ(scene->GetBullet().dispatcher.getNumManifolds(), 1);
    EXPECT_GT(scene->GetBullet().dispatcher.getManifoldByIndexInternal(0)->getNumContacts(), 0);
    EXPECT_EQ(box->GetGlobalPosition().y, 0.4f);

    // What plain Bullet does with a zero step: nothing at all.
    RawWorld raw;
    raw.AddGround();
    raw.AddBox(btVector3(0.5f, 0.5f, 0.5f), btTransform(btMatrix3x3::getIdentity(), btVector3(0, 0.4f, 0)));
    // With zero substeps and a zero dt Bullet runs no substep, and collision detection is part of
    // the substep, so no manifold appears.
    raw.world.stepSimulation(0, 0);
    EXPECT_EQ(raw.dispatcher.getNumManifolds(), 0);
}

TEST_F(KitStep, SolverIterationsAreTheLargestAmongAwakeActors)
{
    Ground();
    Actor* a = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    Actor* b = Box(Vec3{0.5f, 0.5f, 0.5f}, At(5, 0.5f, 0));
    // The other box keeps the default of 4, so 12 can come only from the maximum.
    b->SetSolverIterationCount(12);
    scene->Simulate(kStep);
    EXPECT_EQ(scene->GetBullet().world.getSolverInfo().m_numIterations, 12);
    // Asleep, this box no longer counts. The other one is woken explicitly so that an awake actor
    // with a count of 4 remains.
    b->PutToSleep();
    a->WakeUp();
    scene->Simulate(kStep);
    EXPECT_EQ(scene->GetBullet().world.getSolverInfo().m_numIterations, 4);
}

TEST_F(KitStep, SleepComesAfterTheWakeCounter)
{
    Ground();
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0.5f, 0));
    int steps = 0;
    // The limit of 200 ends the loop should the box never fall asleep; the check for fewer than 60
    // then reports it.
    while (!box->IsSleeping() && steps < 200)
    {
        scene->Simulate(kStep);
        ++steps;
    }
    // The wake counter starts at 0.4 s, and 0.4 x 60 = 24 steps is the earliest moment for sleep.
    EXPECT_GE(steps, 24); // 0.4 s
    EXPECT_LT(steps, 60);
    box->WakeUp(0.39999998f);
    EXPECT_FALSE(box->IsSleeping());
    // 23 steps are 0.383 s, still short of the renewed counter.
    for (int i = 0; i < 23; ++i)
    {
        scene->Simulate(kStep);
        ASSERT_FALSE(box->IsSleeping()) << i;
    }
    for (int i = 0; i < 30; ++i)
        scene->Simulate(kStep);
    EXPECT_TRUE(box->IsSleeping());
}

TEST_F(KitStep, MaximumAngularVelocityIsClampedInTheStep)
{
    scene->SetGravity(Vec3{0, 0, 0});
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0, 0));
    // Above the default maximum of 7 rad/s, so the step has to cut it down.
    box->SetAngularVelocity(Vec3{0, 20, 0});
    scene->Simulate(kStep);
    EXPECT_EQ(box->GetAngularVelocity().y, 7.0f); // after the damping, before the integration
    box->SetMaxAngularVelocity(50.0f);
    // Below the new maximum, so only the angular damping of 0.05 acts: one step leaves about
    // 19.98.
    box->SetAngularVelocity(Vec3{0, 20, 0});
    scene->Simulate(kStep);
    EXPECT_GT(box->GetAngularVelocity().y, 19.0f);
}

TEST_F(KitStep, GravityOffAndForceModes)
{
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 10, 0), 2.0f, kBodyDisableGravity);
    scene->Simulate(kStep);
    EXPECT_EQ(box->GetGlobalPosition().y, 10.0f);
    struct Case
    {
        ForceMode mode;
        float expectedVelocity; // after one step, from a value of 6 along x on a 2 kg body
    };
    // The same 6 gives 6 / 2 x 1/60 = 0.05 as a force, 6 / 2 = 3 as an impulse, 6 as a velocity
    // change and 6 x 1/60 = 0.1 as an acceleration. The last two ignore the mass.
    const Case cases[] = {{ForceMode::kForce, 6.0f / 2.0f * kStep},
                          {ForceMode::kImpulse, 3.0f},
                          {ForceMode::kVelocityChange, 6.0f},
                          {ForceMode::kAcceleration, 6.0f * kStep}};
    // Continuous forces wait for the step, summed; the step uses them up.
    box->AddForce(Vec3{6, 0, 0});
    // Applied at the body's centre, so it adds to the pending force without turning the body.
    box->AddForceAtPos(Vec3{0, -2, 1}, Vec3{0, 10, 0});
    EXPECT_EQ(box->GetPendingForce().x, 6.0f);
    EXPECT_EQ(box->GetPendingForce().y, -2.0f);
    EXPECT_EQ(box->GetPendingForce().z, 1.0f);
    scene->Simulate(kStep);
    EXPECT_EQ(box->GetPendingForce().x, 0.0f);
    EXPECT_EQ(box->GetPendingForce().y, 0.0f);
    for (const Case& c : cases)
    {
        // Clears the velocity left by the row before, so that each row measures its own mode.
        box->SetLinearVelocity(Vec3{0, 0, 0});
        box->AddForce(Vec3{6, 0, 0}, c.mode);
        scene->Simulate(kStep);
        EXPECT_NEAR(box->GetLinearVelocity().x, c.expectedVelocity, 1e-5f) << int(c.mode);
    }
    // Kinematic actors take no force.
    box->RaiseBodyFlag(kBodyKinematic);
    box->AddForce(Vec3{6, 0, 0}, ForceMode::kVelocityChange);
    // The last row left the body at 0.1 m/s, so 0 covers the old velocity as well as the refused
    // change.
    EXPECT_EQ(box->GetLinearVelocity().x, 0.0f);
    // A force at a point off the centre turns the body.
    box->ClearBodyFlag(kBodyKinematic);
    box->SetAngularVelocity(Vec3{0, 0, 0});
    // The lever (1, 0, 0) crossed with the impulse (0, 0, 1) gives (0, -1, 0). With an inertia of
    // 2/6 that is -3 rad/s about y. The next line reads it without a step, as an impulse acts at
    // once.
    box->AddForceAtLocalPos(Vec3{0, 0, 1}, Vec3{1, 0, 0}, ForceMode::kImpulse);
    EXPECT_LT(box->GetAngularVelocity().y, -0.1f);
}

TEST_F(KitStep, ABodyMovesToAnotherSceneWithItsState)
{
    scene->SetGravity(Vec3{0, 0, 0});
    Actor* box = Box(Vec3{0.5f, 0.5f, 0.5f}, At(0, 0, 0), 3.0f);
    box->SetLinearVelocity(Vec3{1, 2, 3});
    box->SetAngularVelocity(Vec3{0, 1, 0});
    box->SetLinearDamping(0.25f);
    box->RaiseBodyFlag(kBodyFrozenRotX);
    BodyDesc saved;
    // The description takes over what belongs to the body: mass, velocities, damping and flags.
    // Pose and shapes are not part of it and are given again below.
    ASSERT_TRUE(box->SaveBodyToDesc(saved));
    Scene* holding = sdk->CreateScene(SceneDesc());
    BoxShapeDesc shape;
    shape.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    ActorDesc desc;
    desc.globalPose = box->GetGlobalPose();
    desc.body = &saved;
    desc.shapes.push_back(&shape);
    Actor* moved = holding->CreateActor(desc);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetMass(), 3.0f);
    EXPECT_EQ(moved->GetLinearVelocity(), (Vec3{1, 2, 3}));
    EXPECT_EQ(moved->GetAngularVelocity(), (Vec3{0, 1, 0}));
    EXPECT_EQ(moved->GetLinearDamping(), 0.25f);
    EXPECT_TRUE(moved->ReadBodyFlag(kBodyFrozenRotX));
    EXPECT_EQ(moved->GetMassSpaceInertiaTensor(), box->GetMassSpaceInertiaTensor());
    // Released only after the comparison, as both actors have to exist for it.
    scene->ReleaseActor(*box);
}

TEST_F(KitStep, TriggersOfADynamicActorFollowItWithoutContact)
{
    Ground();
    BoxShapeDesc solid;
    solid.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    SphereShapeDesc trigger;
    trigger.radius = 1.0f;
    trigger.localPose = At(0, -1.0f, 0); // reaches into the ground
    trigger.shapeFlags |= kTriggerEnable;
    BodyDesc body;
    body.mass = 1;
    ActorDesc desc;
    desc.globalPose = At(2, 0.5f, 0);
    desc.body = &body;
    desc.shapes = {&solid, &trigger};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // The sphere hangs a unit lower, but only the solid box counts, so the centre stays at the
    // origin.
    EXPECT_EQ(actor->GetCMassLocalPosition(), (Vec3{0, 0, 0}));
    // In Bullet the no-response flag belongs to a whole collision object, not to a child shape, so
    // a trigger beside a solid shape needs an object of its own.
    EXPECT_EQ(scene->GetBullet().world.getNumCollisionObjects(), 3); // ground, body, trigger
    actor->SetLinearVelocity(Vec3{1, 0, 0});
    for (int i = 0; i < 30; ++i)
        scene->Simulate(kStep);
    EXPECT_NEAR(actor->GetGlobalPosition().y, 0.5f, 0.05f); // the trigger holds nothing up
    // Objects stand in the order they were added: ground, body, trigger. The index holds while
    // none has been removed.
    const btCollisionObject* object = scene->GetBullet().world.getCollisionObjectArray()[2];
    EXPECT_TRUE(object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    scene->Simulate(kStep);
    // The tolerance leaves room for a lag of one step, which at 1 m/s or less is at most 0.017 m.
    EXPECT_NEAR(object->getWorldTransform().getOrigin().x(), actor->GetGlobalPosition().x, 0.05f);

    // A static trigger actor is one object that lets a box through.
    BoxShapeDesc gate;
    gate.dimensions = Vec3{2, 0.1f, 2};
    gate.shapeFlags |= kTriggerEnable;
    ActorDesc gateDesc;
    gateDesc.globalPose = At(-5, 2, 0);
    gateDesc.shapes.push_back(&gate);
    ASSERT_NE(scene->CreateActor(gateDesc), nullptr);
    Actor* falling = Box(Vec3{0.3f, 0.3f, 0.3f}, At(-5, 3, 0));
    for (int i = 0; i < 60; ++i)
        scene->Simulate(kStep);
    // A solid gate would hold the box at 2.1 + 0.3 = 2.4. Passing through, it falls 2.7 m to the
    // ground in about 0.75 s of the one second simulated.
    EXPECT_LT(falling->GetGlobalPosition().y, 0.5f);

    // The trigger of a static actor with a solid shape as well is its own object; it moves with the actor.
    BoxShapeDesc wall;
    wall.dimensions = Vec3{0.1f, 1, 1};
    gate.localPose = At(0, 0, 2);
    ActorDesc mixedDesc;
    mixedDesc.globalPose = At(10, 0, 0);
    mixedDesc.shapes = {&wall, &gate};
    Actor* mixed = scene->CreateActor(mixedDesc);
    ASSERT_NE(mixed, nullptr);
    const int objects = scene->GetBullet().world.getNumCollisionObjects();
    // The trigger is added after the solid part, so it is the newest and last object.
    const btCollisionObject* gateObject = scene->GetBullet().world.getCollisionObjectArray()[objects - 1];
    EXPECT_EQ(gateObject->getWorldTransform().getOrigin().z(), 2.0f);
    mixed->SetGlobalPosition(Vec3{10, 0, 5});
    // 5 from the actor plus 2 from the local pose. It is read without a step, so moving the actor
    // has to move the trigger's object at once.
    EXPECT_EQ(gateObject->getWorldTransform().getOrigin().z(), 7.0f);
    EXPECT_EQ(mixed->GetShapes()[1]->GetGlobalPose().t.z, 7.0f);
}

TEST_F(KitStep, CCDSkeletonsSweepASphereOfTheInscribedRadius)
{
    const float a = 0.5f;
    // The corner number tells its signs: 4 is added for negative x, 2 for positive y, 1 for
    // positive z. Corner 5 is (-a, -a, a). The 12 triangles are two for each face.
    const float points[] = {a,  -a, -a, a,  -a, a, a,  a, -a, a,  a, a,
                            -a, -a, -a, -a, -a, a, -a, a, -a, -a, a, a};
    const uint32_t triangles[] = {0, 1, 3, 0, 3, 2, 3, 7, 6, 3, 6, 2, 1, 5, 7, 1, 7, 3,
                                  4, 6, 7, 4, 7, 5, 1, 0, 4, 5, 1, 4, 4, 0, 2, 4, 2, 6};
    SimpleTriangleMesh mesh;
    mesh.numVertices = 8;
    mesh.numTriangles = 12;
    mesh.points = points;
    mesh.triangles = triangles;
    CCDSkeleton* skeleton = sdk->CreateCCDSkeleton(mesh);
    ASSERT_NE(skeleton, nullptr);
    EXPECT_FLOAT_EQ(skeleton->GetInscribedRadius(), 0.5f);
    // Twice the size of the skeleton, so a radius of 0.5 below can come only from the skeleton and
    // not from the box.
    Actor* box = Box(Vec3{1, 1, 1}, At(0, 5, 0));
    box->GetShapes()[0]->SetCCDSkeleton(skeleton);
    EXPECT_EQ(box->GetBulletBody()->getCcdSweptSphereRadius(), 0.0f); // CCD is off
    // Reaches bodies that already exist: radius and motion threshold change without a new actor or
    // a step.
    sdk->SetParameter(Parameter::kContinuousCollisionDetection, 1.0f);
    EXPECT_EQ(box->GetBulletBody()->getCcdSweptSphereRadius(), 0.5f);
    EXPECT_EQ(box->GetBulletBody()->getCcdMotionThreshold(), 0.5f);
    // The shape's hold keeps the skeleton readable after this call; releasing the actor at the end
    // gives that hold up.
    sdk->ReleaseCCDSkeleton(*skeleton); // still held by the shape
    EXPECT_EQ(skeleton->GetInscribedRadius(), 0.5f);
    scene->ReleaseActor(*box);
}

// Recording -------------------------------------------------------------------------------------------------
TEST(KitRecording, RecordsEveryCallAndSimulatesNothing)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream, SdkDesc(), SdkMode::kRecording);
    ASSERT_NE(sdk, nullptr);
    SceneDesc sceneDesc;
    sceneDesc.gravity = Vec3{0, -9.81f, 0};
    // Objects are numbered in order of creation across kinds, so the scene is #1 and the actor #2.
    Scene* scene = sdk->CreateScene(sceneDesc);
    scene->SetTiming(1.0f, 8, TimeStepMethod::kVariable);
    SphereShapeDesc ball;
    ball.radius = 0.5f;
    BodyDesc body;
    body.mass = 2;
    ActorDesc desc;
    desc.globalPose = At(0, 3, 0);
    desc.body = &body;
    desc.shapes.push_back(&ball);
    Actor* actor = scene->CreateActor(desc);
    actor->AddForce(Vec3{0, 10, 0}, ForceMode::kImpulse);
    scene->Simulate(0.02f);
    scene->FlushStream();
    EXPECT_TRUE(scene->FetchResults(SimulationStatus::kRigidBodyFinished, true));
    // Neither gravity nor the impulse has moved the ball. The call itself is not in the list
    // below, so reading a position leaves no entry.
    EXPECT_EQ(actor->GetGlobalPosition().y, 3.0f);
    scene->ReleaseActor(*actor);
    // Floats are written with nine significant digits, enough to restore the exact value, which is
    // why 0.02 appears as 0.0199999996. Enumerators such as the time step method appear as
    // numbers. Neighbouring literals join into one entry, so only the commas between strings
    // separate the calls.
    const std::vector<std::string> expected = {
        "CreateSdk(0x02080300, SdkDesc{65536, 256, 2048, 0, 0x80000000, 128, -1})",
        "Sdk.CreateScene(SceneDesc{gravity (0, -9.81000042, 0), max timestep 0.0166666675, max iterations 8, "
        "method 0, "
        "flags 0x0})",
        "scene#1.SetTiming(1, 8, 1)",
        "scene#1.CreateActor(ActorDesc{pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 3, 0)], body BodyDesc{mass "
        "pose [(1, 0, "
        "0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], inertia (0, 0, 0), mass 2, velocity (0, 0, 0), angular velocity "
        "(0, 0, "
        "0), wake counter 0.400000006, damping 0, angular damping 0.0500000007, max angular velocity -1, CCD "
        "threshold 0, flags 0x900, sleep velocities -1, -1, solver iterations 4, sleep energy -1, sleep "
        "damping 0, "
        "contact report threshold 3.40282347e+38}, density 0, flags 0x0, group 0, shapes "
        "[SphereShapeDesc{radius "
        "0.5, pose [(1, 0, 0) (0, 1, 0) (0, 0, 1) (0, 0, 0)], flags 0x8, group 0, material 0, skeleton none, "
        "density "
        "1, mass -1, skin width -1}]})",
        "actor#2.AddForce(0, 10, 0), impulse",
        "scene#1.Simulate(0.0199999996)",
        "scene#1.FlushStream()",
        "scene#1.FetchResults(1, true)",
        "scene#1.ReleaseActor(actor#2)",
    };
    EXPECT_EQ(sdk->GetRecordedCalls(), expected);
    ReleaseSdk(sdk);
    EXPECT_TRUE(stream.lines.empty());
}
} // namespace

namespace
{
// Scenes of one SDK stepped on several threads at once share no state: the results are bit-identical to
// stepping them one after the other.
struct ThreadPile
{
    ThreadPile(Sdk& sdk, float offset)
    {
        SceneDesc desc;
        desc.gravity = Vec3{0, -9.81f, 0};
        desc.timeStepMethod = TimeStepMethod::kVariable;
        scene = sdk.CreateScene(desc);
        PlaneShapeDesc plane;
        ActorDesc ground;
        ground.shapes.push_back(&plane);
        scene->CreateActor(ground);
        BoxShapeDesc box;
        box.dimensions = Vec3{0.5f, 0.5f, 0.5f};
        BodyDesc body;
        body.mass = 1;
        for (int i = 0; i < 40; ++i)
        {
            ActorDesc actor;
            // Four columns and ten rows with gaps of 0.05 between the unit boxes. Box 5 is in
            // column 1, row 1, at (offset + 1.05, 1.55); i / 4 is a whole-number division.
            actor.globalPose = At(offset + float(i % 4) * 1.05f, 0.5f + float(i / 4) * 1.05f, 0);
            actor.body = &body;
            actor.shapes.push_back(&box);
            actors.push_back(scene->CreateActor(actor));
        }
    }
    void Run()
    {
        for (int i = 0; i < 120; ++i)
            scene->Simulate(kStep);
    }
    // Owned by the SDK, as are the actors; both pointers end with ReleaseSdk.
    Scene* scene;
    std::vector<Actor*> actors;
};

TEST(KitThreads, ScenesOnSeveralThreadsShareNoState)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
    ASSERT_NE(sdk, nullptr);
    // Two different piles, each built twice. The offsets differ, so data crossing from one scene
    // to another would change the result of a pile.
    ThreadPile one(*sdk, 0.1f), two(*sdk, 0.3f), oneAgain(*sdk, 0.1f), twoAgain(*sdk, 0.3f);
    one.Run();
    two.Run();
    // The thread works on a local object by reference, so it has to be joined before that object
    // ends and before its bodies are read.
    std::thread first([&] { oneAgain.Run(); });
    std::thread second([&] { twoAgain.Run(); });
    first.join();
    second.join();
    for (size_t i = 0; i < one.actors.size(); ++i)
    {
        // Compares bits without a tolerance: even a different order of contact solving would show
        // in the last digits.
        EXPECT_TRUE(SameBody(*one.actors[i]->GetBulletBody(), *oneAgain.actors[i]->GetBulletBody())) << i;
        EXPECT_TRUE(SameBody(*two.actors[i]->GetBulletBody(), *twoAgain.actors[i]->GetBulletBody())) << i;
    }
    ReleaseSdk(sdk);
    EXPECT_TRUE(stream.lines.empty());
}

TEST(KitShapes, TheBulletShapeLeadsBackToTheKitShape)
{
    CapturingStream stream;
    Sdk* sdk = CreateSdk(kSdkVersion, &ProcessAllocator(), &stream);
    Scene* scene = sdk->CreateScene(SceneDesc());
    CapsuleShapeDesc capsule;
    capsule.radius = 0.5f;
    capsule.height = 2.0f;
    // The address serves only as a recognisable value that has to come back unchanged.
    capsule.userData = &stream;
    BodyDesc body;
    body.mass = 1;
    ActorDesc desc;
    desc.globalPose = At(1, 2, 3);
    desc.body = &body;
    desc.shapes.push_back(&capsule);
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    Shape* shape = actor->GetShapes()[0];
    EXPECT_EQ(shape->GetBulletShape()->getUserPointer(), shape);
    EXPECT_EQ(shape->GetUserData(), &stream);
    EXPECT_EQ(actor->GetBulletBody()->getUserPointer(), actor);
    // Bounds of a capsule along y: radius around, half the height plus the radius up and down.
    Bounds3 bounds = shape->GetWorldBounds();
    // The height leaves out the round caps: 2 / 2 + 0.5 = 1.5 below the centre at y = 2.
    EXPECT_NEAR(bounds.min.y, 2.0f - 1.5f, 1e-5f);
    EXPECT_NEAR(bounds.max.x, 1.5f, 1e-5f);
    // The new half extent is 4 / 2 + 0.5 = 2.5. The bounds are asked for again, as the earlier
    // ones are a copy.
    shape->IsCapsule()->SetHeight(4.0f);
    bounds = shape->GetWorldBounds();
    EXPECT_NEAR(bounds.max.y, 2.0f + 2.5f, 1e-5f);
    // Both links are checked once more because resizing may put a new Bullet shape in place of the
    // old one; the way back and the body's own pointer must then follow.
    EXPECT_EQ(shape->GetBulletShape()->getUserPointer(), shape);
    EXPECT_EQ(actor->GetBulletBody()->getCollisionShape(), shape->GetBulletShape());
    ReleaseSdk(sdk);
    EXPECT_TRUE(stream.lines.empty());
}
} // namespace
