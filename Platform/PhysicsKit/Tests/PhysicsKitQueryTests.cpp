// Ray casts and box overlaps: against raw Bullet's rayTest over the same shapes, and the kit's own rules
// (clipping of huge rays, masks, the ray-cast-disable flag, shape kinds, bad rays).

#include <cmath>
#include <random>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
// Builds small scenes, casts rays and boxes through them and compares the answers with a twin
// Bullet world or with distances worked out by hand. Boxes carry a small integer id in their user
// data, so a hit in the kit and a hit in Bullet can be matched although the objects differ.
// TwinBoxes fills both worlds from one random stream and must run before rays are compared.
// Closest-hit queries fill a RaycastHit, while all-hits queries feed a Collect, which can also end
// the query early.
class KitQuery : public KitTest
{
protected:
    // The box desc lives on the stack and the actor desc holds only its address, so both must stay
    // alive until CreateActor returns. No body is set, which makes the actor static. The id is
    // stored as a pointer value and must not be dereferenced. The group goes on the shape, which
    // is what the query masks test.
    Actor* StaticBox(const Vec3& half, const Mat34& pose, uintptr_t id, uint16_t group = 0)
    {
        BoxShapeDesc box;
        box.dimensions = half;
        box.group = group;
        box.userData = reinterpret_cast<void*>(id);
        ActorDesc desc;
        desc.globalPose = pose;
        desc.shapes.push_back(&box);
        return scene->CreateActor(desc);
    }
    static Ray RayAlong(const Vec3& origin, const Vec3& direction)
    {
        return Ray{origin, direction};
    }
    // `count` static boxes here and their twins in raw Bullet: half extents in [least, 2], centres within
    // +-reach, box i turned 0.1 i x `turn` about y, user data i + 1 on both sides.
    void TwinBoxes(RawWorld& raw, std::mt19937& random, uintptr_t count, float reach, float least, float turn)
    {
        std::uniform_real_distribution<float> place(-reach, reach), size(least, 2.0f);
        for (uintptr_t i = 0; i < count; ++i)
        {
            const Vec3 half{size(random), size(random), size(random)};
            // The sine and cosine take this value directly, so the quaternion turns the box by
            // twice the angle. With turn 1, box 5 gets angle 0.5 and stands 1.0 radian about y.
            const float angle = 0.1f * turn * float(i);
            const Quat q{0.0f, std::sin(angle), 0.0f, std::cos(angle)};
            // The order in which the three place(random) arguments are evaluated is up to the
            // compiler, so layouts may differ between builds. The pose is therefore computed once
            // and handed to both worlds; drawing it again for the twin would separate them.
            const Mat34 pose = Rotated(q, place(random), place(random), place(random));
            ASSERT_NE(StaticBox(half, pose, i + 1), nullptr);
            // Mass 0 makes the Bullet body static, like the kit's actor without a body.
            btRigidBody* twin = raw.Add(0.0f, raw.Own(new btBoxShape(ToBullet(half))), ToBullet(pose),
                                        btVector3(0, 0, 0));
            // Ids start at 1, so a null user pointer can't be mistaken for the first box.
            twin->setUserPointer(reinterpret_cast<void*>(i + 1));
        }
        // Both worlds are brought up to date before any ray is cast. The step has zero length, so
        // no time passes and the boxes stay where they were placed.
        scene->Simulate(0.0f);
        raw.world.updateAabbs();
    }
};

// Records hits in the order the scene reports them and asks to stop by returning false once
// stopAfter hits are stored. With stopAfter 1 the first hit makes the size 1, 1 < 1 is false, and
// the query ends with that hit kept.
struct Collect : UserRaycastReport
{
    bool onHit(const RaycastHit& hit) override
    {
        hits.push_back(hit);
        return hits.size() < stopAfter;
    }
    std::vector<RaycastHit> hits;
    size_t stopAfter = 1000000;
};

// 1,000 boxes, 400 finite rays of the scene's scale (which the kit does not clip): the kit's closest hit
// is raw Bullet's (same box, same point), and the kit's all-hits set is raw Bullet's.
TEST_F(KitQuery, ClosestAndAllHitsMatchRawBulletOverAThousandBoxes)
{
    RawWorld raw;
    std::mt19937 random(92);
    TwinBoxes(raw, random, 1000, 50.0f, 0.2f, 1.0f);
    std::uniform_real_distribution<float> place(-50.0f, 50.0f);
    int hitCount = 0;
    for (int r = 0; r < 400; ++r)
    {
        const Vec3 origin{place(random), place(random), place(random)};
        btVector3 direction(place(random), place(random), place(random));
        // The kit is given this same normalised vector, so both sides work from one direction and
        // the results can be compared bit by bit.
        direction.normalize();
        // Lengths run from 5 to 55 in a scene about 100 across, so some rays end before they reach
        // a box and the range limit is tested along with the geometry.
        const float length = 5.0f + std::fabs(place(random));
        const btVector3 from = ToBullet(origin), to = from + direction * length;

        btCollisionWorld::ClosestRayResultCallback closest(from, to);
        raw.world.rayTest(from, to, closest);
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape(RayAlong(origin, FromBullet(direction)), kAllShapes, hit,
                                                  0xffffffff, length);
        // This has to be an ASSERT: past it, a kit hit implies a Bullet hit, so m_collisionObject
        // below is not null. Misses skip the all-hits comparison too.
        ASSERT_EQ(shape != nullptr, closest.hasHit()) << "ray " << r;
        if (shape == nullptr)
            continue;
        ++hitCount;
        EXPECT_EQ(shape->GetUserData(), closest.m_collisionObject->getUserPointer()) << "ray " << r;
        EXPECT_EQ(hit.shape, shape);
        // Unclipped rays reach Bullet exactly as given: the same bits.
        EXPECT_TRUE(SameBits(ToBullet(hit.worldImpact), closest.m_hitPointWorld)) << "ray " << r;
        EXPECT_TRUE(SameBits(ToBullet(hit.worldNormal), closest.m_hitNormalWorld)) << "ray " << r;
        // Compared with a tolerance, unlike the point and normal, because the expected length is
        // recomputed here from the impact point and picks up its own rounding.
        EXPECT_NEAR(hit.distance, (closest.m_hitPointWorld - from).length(), 1e-4f);
        EXPECT_EQ(hit.faceID, 0u);
        EXPECT_EQ(hit.u, 0.0f);

        btCollisionWorld::AllHitsRayResultCallback all(from, to);
        raw.world.rayTest(from, to, all);
        std::vector<void*> rawIds, kitIds;
        // Ids are gathered on both sides because the two worlds hold different objects for the
        // same box.
        for (int i = 0; i < all.m_collisionObjects.size(); ++i)
            rawIds.push_back(all.m_collisionObjects[i]->getUserPointer());
        Collect collect;
        const uint32_t count = scene->RaycastAllShapes(RayAlong(origin, FromBullet(direction)), collect,
                                                       kAllShapes, 0xffffffff, length);
        EXPECT_EQ(count, collect.hits.size());
        for (const RaycastHit& h : collect.hits)
            kitIds.push_back(h.shape->GetUserData());
        // Neither side promises hits in order of distance, so both lists are sorted and compared
        // as sets. A box reported twice or left out would still show, since the lists would differ
        // in length.
        std::sort(rawIds.begin(), rawIds.end());
        std::sort(kitIds.begin(), kitIds.end());
        EXPECT_EQ(kitIds, rawIds) << "ray " << r;
    }
    // Keeps the test from passing on misses alone, where the loop compares nothing but the absence
    // of a hit.
    EXPECT_GT(hitCount, 30);
}

// Bullet loses hits on rays of about 1e15 m and more; the kit clips every ray to the scene first.
TEST_F(KitQuery, ARayOfTheLargestFloatHitsABoxNineUnitsAway)
{
    ASSERT_NE(StaticBox(Vec3{1, 1, 1}, At(10, 0, 0), 1), nullptr);
    // The box spans x from 9 to 11, so the answer is 9 for all four limits. 100 is an ordinary
    // length that serves as the baseline for the huge ones.
    for (const float maxDist : {kMaxRayDistance, 1e30f, 1e15f, 100.0f})
    {
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape(RayAlong(Vec3{0, 0, 0}, Vec3{1, 0, 0}), kAllShapes, hit,
                                                  0xffffffff, maxDist);
        ASSERT_NE(shape, nullptr) << maxDist;
        EXPECT_NEAR(hit.distance, 9.0f, 1e-5f) << maxDist;
        EXPECT_NEAR(hit.worldImpact.x, 9.0f, 1e-5f);
        EXPECT_EQ(hit.worldNormal, (Vec3{-1, 0, 0}));
        Collect collect;
        EXPECT_EQ(scene->RaycastAllShapes(RayAlong(Vec3{0, 0, 0}, Vec3{1, 0, 0}), collect, kAllShapes,
                                          0xffffffff, maxDist),
                  1u);
    }
    // From far away, towards the box.
    RaycastHit hit;
    // Near 1e16 neighbouring floats lie about 1e9 apart, so a distance from this origin can't
    // resolve a box 2 units wide. The impact point is checked instead, as it has to come out near
    // x = 9 whatever the origin.
    ASSERT_NE(scene->RaycastClosestShape(RayAlong(Vec3{-1e16f, 0, 0}, Vec3{1, 0, 0}), kAllShapes, hit), nullptr);
    EXPECT_NEAR(hit.worldImpact.x, 9.0f, 1e-3f);
    // Short of the box, and pointing away from it.
    EXPECT_EQ(scene->RaycastClosestShape(RayAlong(Vec3{0, 0, 0}, Vec3{1, 0, 0}), kAllShapes, hit, 0xffffffff,
                                         8.9f),
              nullptr);
    // The limit of 8.9 above stops 0.1 short of the face at x = 9. This ray has the default limit
    // and misses by direction alone.
    EXPECT_EQ(scene->RaycastClosestShape(RayAlong(Vec3{0, 0, 0}, Vec3{-1, 0, 0}), kAllShapes, hit), nullptr);
    // A direction that is not unit length is normalised.
    ASSERT_NE(scene->RaycastClosestShape(RayAlong(Vec3{0, 0, 0}, Vec3{3, 0, 0}), kAllShapes, hit), nullptr);
    // The distance is in world units, not in multiples of the direction given: a direction of
    // length 3 would otherwise yield 3 here.
    EXPECT_NEAR(hit.distance, 9.0f, 1e-5f);
}

// Rays from beyond the kit's coordinate limit up to the largest float, along each axis either way through
// a scene of 200 turned boxes: the closest hit is raw Bullet's for the same line cast from the scene's
// edge (the same box, the same point within Bullet's own precision), and the kit's for that ray.
TEST_F(KitQuery, RaysFromFarAwayHitWhatRawBulletHitsOnTheSameLine)
{
    RawWorld raw;
    std::mt19937 random(118);
    TwinBoxes(raw, random, 200, 20.0f, 0.5f, 3.0f);
    std::uniform_real_distribution<float> place(-20.0f, 20.0f);
    int hitCount = 0;
    // 3e38 is still below the largest finite float, about 3.4e38, so the origin itself stays a
    // valid number.
    for (const float far : {1e18f, 1e30f, 3e38f})
        for (int axis = 0; axis < 3; ++axis)
            for (const float sign : {1.0f, -1.0f})
                for (int r = 0; r < 20; ++r)
                {
                    // Three values are drawn although the one on the ray's axis is overwritten
                    // twice: first with the far origin for the kit, then with the scene's edge for
                    // Bullet. The other two coordinates stay the same, which keeps both rays on
                    // one line.
                    float line[3] = {place(random), place(random), place(random)};
                    float direction[3] = {0.0f, 0.0f, 0.0f};
                    direction[axis] = sign;
                    line[axis] = -sign * far;
                    const Vec3 origin{line[0], line[1], line[2]};
                    line[axis] = -sign * 100.0f;
                    const btVector3 from(line[0], line[1], line[2]);
                    // Centres lie within 20 of the origin on each axis and half extents are at
                    // most 2, so a turned box reaches no further than about 24. The segment from
                    // -100 to 100 therefore passes through the whole scene.
                    const btVector3 to = from + ToBullet(Vec3{direction[0], direction[1], direction[2]}) * 200.0f;
                    btCollisionWorld::ClosestRayResultCallback closest(from, to);
                    raw.world.rayTest(from, to, closest);
                    RaycastHit hit;
                    Shape* shape = scene->RaycastClosestShape(
                        RayAlong(origin, Vec3{direction[0], direction[1], direction[2]}), kAllShapes, hit);
                    ASSERT_EQ(shape != nullptr, closest.hasHit()) << far << " " << axis << " " << r;
                    if (shape == nullptr)
                        continue;
                    ++hitCount;
                    EXPECT_EQ(shape->GetUserData(), closest.m_collisionObject->getUserPointer());
                    // Bullet's box ray cast is exact to about 1e-5 of the segment's length only.
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(ToBullet(hit.worldImpact)[i], closest.m_hitPointWorld[i], 1e-2f);
                    // The scene is tiny beside the origin's distance, so the expected distance is
                    // simply far. The tolerance has to scale with it, because an absolute one
                    // would be below float spacing at 1e18.
                    EXPECT_NEAR(hit.distance, far, far * 1e-6f);
                    // The same line cast from the scene's edge by the kit: the same hit.
                    RaycastHit near;
                    // The reference ray of the kit starts 100 units out. Two kit results are
                    // compared here, so the tolerance can be 1e-5, where Bullet's 200-unit segment
                    // above needs 1e-2 to cover an error of about 2e-3.
                    ASSERT_EQ(scene->RaycastClosestShape(
                                  RayAlong(FromBullet(from), Vec3{direction[0], direction[1], direction[2]}),
                                  kAllShapes, near),
                              shape);
                    for (int i = 0; i < 3; ++i)
                        EXPECT_NEAR(ToBullet(hit.worldImpact)[i], ToBullet(near.worldImpact)[i], 1e-5f);
                    EXPECT_LT((ToBullet(hit.worldNormal) - ToBullet(near.worldNormal)).length(), 1e-4f);
                }
    EXPECT_GT(hitCount, 20);
}

// Three boxes along +x: the nearest passing box is the hit.
TEST_F(KitQuery, MasksKindsAndTheRaycastDisableFlagSelectShapes)
{
    // The shape is in group 1, and the next box is in group 2. Group g answers to bit 1 << g of a
    // query's mask.
    Actor* first = StaticBox(Vec3{0.5f, 0.5f, 0.5f}, At(5, 0, 0), 1, 1);
    ASSERT_NE(StaticBox(Vec3{0.5f, 0.5f, 0.5f}, At(10, 0, 0), 2, 2), nullptr);
    Actor* dynamic = Box(Vec3{0.5f, 0.5f, 0.5f}, At(15, 0, 0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(dynamic, nullptr);
    // The Box helper is given no id, so the third id is set afterwards on the shape itself.
    dynamic->GetShapes()[0]->SetUserData(reinterpret_cast<void*>(3));
    const Ray ray = RayAlong(Vec3{0, 0, 0}, Vec3{1, 0, 0});
    struct Row
    {
        ShapesType kind;
        uint32_t groups;
        uintptr_t expected; // 0: no hit
    };
    // ~2u clears bit 1, so the nearest box, in group 1, is passed over and box 2 is hit. 1u keeps
    // bit 0, which leaves the dynamic box as the one match. Asking for static shapes with that
    // same mask finds nothing, because kind and mask must both accept a shape.
    const Row rows[] = {
        {kAllShapes, 0xffffffff, 1}, {kAllShapes, ~2u, 2},      {kAllShapes, 1u, 3},
        {kAllShapes, 0u, 0},         {kDynamicShapes, ~0u, 3},  {kStaticShapes, 1u << 2, 2},
        {kStaticShapes, 1u, 0},
    };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        Shape* shape = scene->RaycastClosestShape(ray, row.kind, hit, row.groups);
        EXPECT_EQ(shape != nullptr ? reinterpret_cast<uintptr_t>(shape->GetUserData()) : 0u, row.expected)
            << row.kind << " " << row.groups;
    }
    // From here on the nearest box is invisible to scene queries, so the closest hit moves on to
    // box 2 and the all-hits count drops from three to two.
    first->GetShapes()[0]->SetFlag(kShapeDisableRaycasting, true);
    RaycastHit hit;
    Shape* shape = scene->RaycastClosestShape(ray, kAllShapes, hit);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetUserData(), reinterpret_cast<void*>(2));
    Collect collect;
    EXPECT_EQ(scene->RaycastAllShapes(ray, collect, kAllShapes), 2u);
    // The report may stop the query.
    Collect once;
    once.stopAfter = 1;
    EXPECT_EQ(scene->RaycastAllShapes(ray, once, kAllShapes), 1u);
    EXPECT_EQ(once.hits.size(), 1u);
    // The shape alone ignores the flag.
    ASSERT_TRUE(first->GetShapes()[0]->Raycast(ray, 100.0f, 0xffffffff, hit, false));
    // The box at x = 5 has half extent 0.5, so its near face is at 4.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
}

// A dynamic compound with a solid child and a trigger child: each child is hit as itself.
TEST_F(KitQuery, CompoundChildrenAndTriggersAreHitAsTheirOwnShapes)
{
    // The solid child fills z from -2.5 to -1.5 and the trigger child z from 1.5 to 2.5. A ray
    // from either end of the z axis thus meets a different child first, after 10 - 2.5 = 7.5
    // units.
    BoxShapeDesc near, trigger;
    near.dimensions = trigger.dimensions = Vec3{0.5f, 0.5f, 0.5f};
    near.localPose = At(0, 0, -2);
    trigger.localPose = At(0, 0, 2);
    trigger.shapeFlags |= kTriggerEnable;
    BodyDesc body;
    body.mass = 1.0f;
    body.flags |= kBodyDisableGravity;
    ActorDesc desc;
    desc.body = &body;
    desc.globalPose = At(0, 0, 0);
    desc.shapes = {&near, &trigger};
    Actor* actor = scene->CreateActor(desc);
    ASSERT_NE(actor, nullptr);
    // Shapes are read back by index in the order the descs were listed, solid first.
    Shape* solid = actor->GetShapes()[0];
    Shape* sensor = actor->GetShapes()[1];
    RaycastHit hit;
    EXPECT_EQ(scene->RaycastClosestShape(RayAlong(Vec3{0, 0, -10}, Vec3{0, 0, 1}), kAllShapes, hit), solid);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5f);
    EXPECT_EQ(scene->RaycastClosestShape(RayAlong(Vec3{0, 0, 10}, Vec3{0, 0, -1}), kAllShapes, hit), sensor);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-5f);
    // Casting against one shape ignores its siblings: the ray passes through the trigger child and
    // meets the solid one's far face at z = -1.5, 11.5 units from z = 10.
    ASSERT_TRUE(solid->Raycast(RayAlong(Vec3{0, 0, 10}, Vec3{0, 0, -1}), 100.0f, 0, hit, false));
    EXPECT_EQ(hit.shape, solid);
    EXPECT_NEAR(hit.distance, 11.5f, 1e-5f);
    // At y = 5 the ray passes well above the child, so this is a plain miss and leaves no error
    // behind.
    EXPECT_FALSE(sensor->Raycast(RayAlong(Vec3{0, 5, 10}, Vec3{0, 0, -1}), 100.0f, 0, hit, false));
}

TEST_F(KitQuery, BadRaysAreErrorsAndHitNothing)
{
    // Set before the first bad call, as this test provokes errors on purpose and then compares
    // their exact text.
    expectErrors = true;
    ASSERT_NE(StaticBox(Vec3{1, 1, 1}, At(10, 0, 0), 1), nullptr);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Row
    {
        Ray ray;
        float maxDist;
        const char* error; // null: no hit and no error
    };
    const char* badRay = "1: Scene::RaycastClosestShape: ray origin is not finite or direction is zero or not finite";
    const char* badDistance = "1: Scene::RaycastClosestShape: maximum distance is negative or NaN";
    // Finite components are not enough: 1e30 squared is 1e60, which overflows a float, so that
    // direction counts as bad. A maximum distance of 0 is a valid request that finds nothing and
    // reports nothing.
    const Row rows[] = {
        {Ray{Vec3{0, 0, 0}, Vec3{0, 0, 0}}, 100.0f, badRay},
        {Ray{Vec3{0, 0, 0}, Vec3{nan, 0, 0}}, 100.0f, badRay},
        {Ray{Vec3{0, 0, 0}, Vec3{nan, nan, nan}}, kMaxRayDistance, badRay},
        {Ray{Vec3{0, 0, 0}, Vec3{inf, 0, 0}}, 100.0f, badRay},
        {Ray{Vec3{0, 0, 0}, Vec3{1e30f, 1e30f, 0}}, 100.0f, badRay},
        {Ray{Vec3{nan, 0, 0}, Vec3{1, 0, 0}}, 100.0f, badRay},
        {Ray{Vec3{0, 0, 0}, Vec3{1, 0, 0}}, nan, badDistance},
        {Ray{Vec3{0, 0, 0}, Vec3{1, 0, 0}}, -1.0f, badDistance},
        {Ray{Vec3{0, 0, 0}, Vec3{1, 0, 0}}, 0.0f, nullptr},
    };
    for (const Row& row : rows)
    {
        RaycastHit hit;
        // A stale value is planted so that the check for 0 proves the query resets the hit even
        // when it fails or finds nothing.
        hit.distance = 5.0f;
        EXPECT_EQ(scene->RaycastClosestShape(row.ray, kAllShapes, hit, 0xffffffff, row.maxDist), nullptr);
        EXPECT_EQ(hit.distance, 0.0f);
        // The errors are taken once per row. Each comparison expects at most one message, so none
        // may be left over from the row before.
        const std::vector<std::string> errors = TakeErrors();
        if (row.error == nullptr)
            EXPECT_TRUE(errors.empty());
        else
            EXPECT_EQ(errors, std::vector<std::string>{row.error});
    }
    Collect collect;
    EXPECT_EQ(scene->RaycastAllShapes(Ray{Vec3{0, 0, 0}, Vec3{0, 0, 0}}, collect, kAllShapes), 0u);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Scene::RaycastAllShapes: ray origin is not finite or "
                                                     "direction is zero or not finite"});
    RaycastHit hit;
    // The one actor in the scene is the box made at the start. Shape-level casts check the ray
    // themselves and name their own function in the message.
    EXPECT_FALSE(scene->GetActors()[0]->GetShapes()[0]->Raycast(Ray{Vec3{0, 0, 0}, Vec3{nan, 0, 0}}, 10.0f, 0,
                                                                 hit, false));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{
                                "1: Shape::Raycast: ray origin is not finite or direction is zero or not finite"});
}

TEST_F(KitQuery, BoxOverlapsFilterByKindAndMaskUpToTheCapacity)
{
    // Boxes stand at x = 0, 2, 4, 6 and 8 with groups 0, 1, 0, 1, 0. The dynamic box shares the
    // place of the one at x = 4, so bounds alone can't tell those two apart and the kind filter
    // must.
    for (uintptr_t i = 0; i < 5; ++i)
        ASSERT_NE(StaticBox(Vec3{0.5f, 0.5f, 0.5f}, At(float(i) * 2.0f, 0, 0), i + 1, uint16_t(i % 2)), nullptr);
    Actor* dynamic = Box(Vec3{0.5f, 0.5f, 0.5f}, At(4, 0, 0));
    ASSERT_NE(dynamic, nullptr);
    Shape* shapes[8] = {};
    const Bounds3 all{Vec3{-1, -1, -1}, Vec3{9, 1, 1}};
    EXPECT_EQ(scene->OverlapAABBShapes(all, kAllShapes, 8, shapes), 6u);
    EXPECT_EQ(scene->OverlapAABBShapes(all, kStaticShapes, 8, shapes), 5u);
    EXPECT_EQ(scene->OverlapAABBShapes(all, kDynamicShapes, 8, shapes), 1u);
    // The buffer is shared by all the calls, so this must be read before the next query overwrites
    // it.
    EXPECT_EQ(shapes[0], dynamic->GetShapes()[0]);
    EXPECT_EQ(scene->OverlapAABBShapes(all, kStaticShapes, 8, shapes, 1u << 1), 2u);
    // The count returned is what was stored, not what was found: 3 of the 6 matches.
    EXPECT_EQ(scene->OverlapAABBShapes(all, kAllShapes, 3, shapes), 3u);
    // Between the boxes: nothing.
    EXPECT_EQ(scene->OverlapAABBShapes(Bounds3{Vec3{0.6f, -1, -1}, Vec3{1.4f, 1, 1}}, kAllShapes, 8, shapes), 0u);

    expectErrors = true;
    // The minimum x of 1 exceeds the maximum of 0, so the bounds are inverted. The next call has a
    // NaN corner. Both return 0 and leave the same message, hence the vector of two equal strings.
    EXPECT_EQ(scene->OverlapAABBShapes(Bounds3{Vec3{1, 0, 0}, Vec3{0, 1, 1}}, kAllShapes, 8, shapes), 0u);
    EXPECT_EQ(scene->OverlapAABBShapes(Bounds3{Vec3{std::nanf(""), 0, 0}, Vec3{1, 1, 1}}, kAllShapes, 8, shapes),
              0u);
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>(2, "1: Scene::OverlapAABBShapes: invalid bounds or buffer")));
}
} // namespace
