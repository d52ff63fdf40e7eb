/*
 * Exercises the 2D physics manager's ray casts, point overlaps and 3D ray intersections, then the
 * contact filter that decides whether two fixtures may touch. The fixtures build small scenes from
 * named boxes, so results can be compared as ordered lists of names: casts from nearest to
 * farthest, overlaps by depth and then instance ID. Query switches and layer rows are changed by
 * patching bytes in the settings' stored form and reading it back. That has to happen before the
 * query or filter call it should affect. Later tests cover values at the edge of single precision
 * and the ordering of many colliders.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics2D/ShouldCollide2D.h"
#include "Runtime/Physics2D/Tests/Collider2DTestSupport.h"

using namespace physics2dtest;

namespace
{
// All 32 bits are set, so no layer is masked out. A single layer is dropped by clearing its bit,
// as ~(1 << 8) does for layer 8.
constexpr int kAllLayers = -1;
// Byte offsets in the settings' stored form.
constexpr size_t kHitTriggersByte = 68;
constexpr size_t kStartInCollidersByte = 69;
// The rows follow one another at 4 bytes per layer, so the row of layer 8 starts at 76 + 4 * 8 =
// 108.
constexpr size_t kMatrixRows = 76;

class Physics2DQueriesTest : public Physics2DTest
{
protected:
    // The position is the centre and size the full side length, so a box at x 2 with size 1 spans
    // 1.5 to 2.5. The expected distances in the tests come from those faces. The returned
    // reference is good only while the game object lives.
    static BoxCollider2D& MakeBox(const char* name, const Vector3f& position, float size = 1.0f)
    {
        BoxCollider2D& box = AddCollider<BoxCollider2D>(MakeObject(name, position));
        box.SetSize(Vector2f(size, size));
        return box;
    }

    // A missing collider becomes the text "(null)", so a query that finds nothing can still go
    // through a string comparison and be reported readably. A null pointer could not be put into a
    // std::string.
    static const char* Name(const Collider2D* collider)
    {
        return collider != nullptr ? collider->GetGameObject().GetName() : "(null)";
    }

    // Keeps the order of the hits, so comparing the result with a list checks the sorting as well
    // as which colliders were found.
    static std::vector<std::string> Names(const DynamicArray<RaycastHit2D>& hits)
    {
        std::vector<std::string> names;
        for (const RaycastHit2D& hit : hits)
            names.push_back(Name(hit.collider));
        return names;
    }

    static std::vector<std::string> Names(const DynamicArray<Collider2D*>& colliders)
    {
        std::vector<std::string> names;
        for (const Collider2D* collider : colliders)
            names.push_back(Name(collider));
        return names;
    }

    // Both switches are written on each call, so a test that wants to change one must pass the
    // other's current value too. The rest of the settings goes through the round trip unchanged.
    void SetQuerySwitches(bool hitTriggers, bool startInColliders)
    {
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
        bytes[kHitTriggersByte] = hitTriggers ? 1 : 0;
        bytes[kStartInCollidersByte] = startInColliders ? 1 : 0;
        // The read has to consume exactly the bytes written. A mismatch means the stored layout no
        // longer agrees with what is read, and the byte offsets above can't be relied on.
        EXPECT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    }

    // Replaces one layer's row and leaves the matching bit in the other layer's row alone, so the
    // matrix can be made asymmetric on purpose. LayersCollideOnlyWhenBothRowsAllowIt depends on
    // this.
    void SetMatrixRow(int layer, uint32_t row)
    {
        std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(*settings);
        std::memcpy(&bytes[kMatrixRows + 4 * size_t(layer)], &row, 4);
        EXPECT_EQ(objectmodeltest::ReadStoredForm(*settings, bytes), bytes.size());
    }

    static Physics2DManager& Manager() { return *GetPhysics2DManager(); }
};

// Four boxes along +x: near (x 2, z 0), a small trigger (x 3.5, z 0), mid (x 5, z 1) and far (x 8,
// z -1, layer 8). Their left faces stand at 1.5, 3.25, 4.5 and 7.5.
class RaycastSceneTest : public Physics2DQueriesTest
{
protected:
    void SetUp() override
    {
        Physics2DQueriesTest::SetUp();
        MakeBox("near", Vector3f(2.0f, 0.0f, 0.0f));
        // The smaller size puts the left face at 3.5 - 0.25 = 3.25, between near's right face at
        // 2.5 and mid's left face at 4.5.
        MakeBox("trigger", Vector3f(3.5f, 0.0f, 0.0f), 0.5f).SetIsTrigger(true);
        MakeBox("mid", Vector3f(5.0f, 0.0f, 1.0f));
        MakeBox("far", Vector3f(8.0f, 0.0f, -1.0f)).GetGameObject().SetLayer(8);
    }
};

// Checks which colliders a cast finds and in what order. In "short" the direction has length 3 but
// the cast still ends at x 5, before far's face at 7.5, so the direction's length does not stretch
// the distance. Swapped depths act as the range -5 to 5. "From the right" ends at 20 - 15 = 5,
// which reaches mid's right face at 5.5 but not the trigger's at 3.75.
TEST_F(RaycastSceneTest, RaycastAllTable)
{
    struct Case
    {
        const char* what;
        Vector2f origin, direction;
        int mask;
        float distance, minDepth, maxDepth;
        std::vector<std::string> names;
    } cases[] = {
        {"everything",
         {0, 0},
         {1, 0},
         kAllLayers,
         10,
         -INFINITY,
         INFINITY,
         {"near", "trigger", "mid", "far"}},
        {"short", {0, 0}, {3, 0}, kAllLayers, 5, -INFINITY, INFINITY, {"near", "trigger", "mid"}},
        {"layer 8 masked out",
         {0, 0},
         {1, 0},
         ~(1 << 8),
         10,
         -INFINITY,
         INFINITY,
         {"near", "trigger", "mid"}},
        {"mask 0", {0, 0}, {1, 0}, 0, 10, -INFINITY, INFINITY, {}},
        {"depth 0.5..2", {0, 0}, {1, 0}, kAllLayers, 10, 0.5f, 2.0f, {"mid"}},
        {"depths swapped", {0, 0}, {1, 0}, kAllLayers, 10, 5.0f, -5.0f, {"near", "trigger", "mid", "far"}},
        {"depth up to 0", {0, 0}, {1, 0}, kAllLayers, 10, -INFINITY, 0.0f, {"near", "trigger", "far"}},
        {"backwards", {0, 0}, {-1, 0}, kAllLayers, 10, -INFINITY, INFINITY, {}},
        {"zero direction", {0, 0}, {0, 0}, kAllLayers, 10, -INFINITY, INFINITY, {}},
        {"from the right", {20, 0}, {-1, 0}, kAllLayers, 15, -INFINITY, INFINITY, {"far", "mid"}},
    };
    // One list serves all the cases, so a case that expects no names also shows that the call
    // clears what the case before it left behind.
    DynamicArray<RaycastHit2D> hits;
    for (const Case& c : cases)
    {
        const int count =
            Manager().RaycastAll(c.origin, c.direction, c.mask, hits, c.distance, c.minDepth, c.maxDepth);
        EXPECT_EQ(count, int(hits.size())) << c.what;
        EXPECT_EQ(Names(hits), c.names) << c.what;
    }
}

// The direction has length 2 and the distance is 10. The hit at 1.5 gives a fraction of 1.5 / 10 =
// 0.15; a cast stretched to 20 units would have given 0.075.
TEST_F(RaycastSceneTest, HitFieldsAndInfiniteDistance)
{
    DynamicArray<RaycastHit2D> hits;
    ASSERT_EQ(Manager().RaycastAll(Vector2f(0, 0), Vector2f(2, 0), kAllLayers, hits, 10, -INFINITY, INFINITY),
              4);
    // This refers into the list, and the next RaycastAll refills that list, so the reference must
    // not be used after the second cast below.
    const RaycastHit2D& near = hits[0];
    EXPECT_NEAR(near.point.x, 1.5f, 1e-5f);
    EXPECT_NEAR(near.point.y, 0.0f, 1e-5f);
    // A ray has no width, so the centre of what was cast coincides with the point of contact.
    EXPECT_EQ(near.centroid.x, near.point.x);
    EXPECT_EQ(near.centroid.y, near.point.y);
    EXPECT_NEAR(near.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(near.normal.y, 0.0f, 1e-5f);
    EXPECT_NEAR(near.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(near.fraction, 0.15f, 1e-6f);

    // An infinite distance casts 100000 units and hands back fractions equal to the distance.
    ASSERT_EQ(
        Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, hits, INFINITY, -INFINITY, INFINITY),
        4);
    // The left faces of the four boxes in the order the ray meets them. The tolerance is wider
    // than above because an error in the fraction is scaled by the cast length: 6e-8 of 100000
    // units is already 0.006.
    const float faces[] = {1.5f, 3.25f, 4.5f, 7.5f};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(hits[i].distance, faces[i], 1e-2f) << i;
        EXPECT_NEAR(hits[i].fraction, hits[i].distance, 1e-2f) << i;
    }
}

// Raycast fills a caller's array instead of a list. With room for two of the four hits it must
// keep the nearest two, return the number copied, not the number found, and write nothing beyond
// the capacity.
TEST_F(RaycastSceneTest, RaycastCopiesTheNearestUpToCapacity)
{
    RaycastHit2D buffer[3] = {};
    // The array has one element more than the capacity passed, and this value marks it. Finding 42
    // there afterwards shows that the call stopped at two.
    buffer[2].distance = 42.0f;
    EXPECT_EQ(Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, buffer, 2, INFINITY, -INFINITY,
                                INFINITY),
              2);
    EXPECT_STREQ(Name(buffer[0].collider), "near");
    EXPECT_STREQ(Name(buffer[1].collider), "trigger");
    // The distance is infinite, so the fraction is the distance itself: the trigger's left face at
    // 3.25.
    EXPECT_NEAR(buffer[1].fraction, 3.25f, 1e-2f);
    EXPECT_EQ(buffer[2].distance, 42.0f);

    // A capacity of 0 returns 0 even though the ray crosses four boxes, and the element behind the
    // pointer keeps its values.
    RaycastHit2D untouched = {};
    untouched.distance = 7.0f;
    EXPECT_EQ(
        Manager().Raycast(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, &untouched, 0, 10, -INFINITY, INFINITY),
        0);
    EXPECT_EQ(untouched.distance, 7.0f);
    EXPECT_EQ(untouched.collider, nullptr);
}

TEST_F(RaycastSceneTest, TriggersAreSkippedWhenQueriesDoNotHitThem)
{
    SetQuerySwitches(false, true);
    DynamicArray<RaycastHit2D> hits;
    Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"near", "mid", "far"}));
    // The trigger spans x 3.25 to 3.75 and no other box covers 3.5, so skipping it leaves nothing
    // to return.
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(3.5f, 0.0f), kAllLayers, -INFINITY, INFINITY), nullptr);

    // Turning the switch back on and finding the trigger at the same point shows that the null
    // above came from the switch and not from the position.
    SetQuerySwitches(true, true);
    EXPECT_STREQ(Name(Manager().OverlapPoint(Vector2f(3.5f, 0.0f), kAllLayers, -INFINITY, INFINITY)),
                 "trigger");
}

// The origin (2, 0.2) lies inside near, which spans 1.5 to 2.5 in x. Such a hit has fraction and
// distance 0, the origin as its point, and the reversed cast direction as its normal, since no
// face was crossed.
TEST_F(RaycastSceneTest, CastStartingInsideACollider)
{
    DynamicArray<RaycastHit2D> hits;
    Manager().RaycastAll(Vector2f(2.0f, 0.2f), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"near", "trigger", "mid", "far"}));
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point.x, 2.0f);
    EXPECT_EQ(hits[0].point.y, 0.2f);
    EXPECT_EQ(hits[0].normal.x, -1.0f);
    EXPECT_EQ(hits[0].normal.y, 0.0f);

    // A cast of zero length still reports the collider around its origin, without a normal.
    Manager().RaycastAll(Vector2f(2.0f, 0.2f), Vector2f(0, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    // Only near contains the origin, so only near is listed. The "zero direction" case in
    // RaycastAllTable finds nothing because no box covers (0, 0). There is no direction to
    // reverse, so the normal stays zero.
    ASSERT_EQ(Names(hits), std::vector<std::string>{"near"});
    EXPECT_EQ(hits[0].normal.x, 0.0f);
    EXPECT_EQ(hits[0].normal.y, 0.0f);

    // Without the setting the box is not reported from inside (Box2D does not report a cast leaving a
    // polygon).
    SetQuerySwitches(true, false);
    Manager().RaycastAll(Vector2f(2.0f, 0.2f), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"trigger", "mid", "far"}));
}

// Checks the fallback for a cast whose end can't be represented. The ray climbs at 45 degrees and
// leaves the band of y up to 0.5 before x reaches 1.5, so the boxes along the x axis are missed
// and only the added one is hit.
TEST_F(RaycastSceneTest, OverflowingEndCastsOneHundredThousandUnits)
{
    // (1, 1) x FLT_MAX is finite per axis, but its length overflows.
    MakeBox("diagonal", Vector3f(30.0f, 30.0f, 0.0f));
    DynamicArray<RaycastHit2D> hits;
    ASSERT_EQ(
        Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 1), kAllLayers, hits, FLT_MAX, -INFINITY, INFINITY),
        1);
    EXPECT_STREQ(Name(hits[0].collider), "diagonal");
    // The added box spans 29.5 to 30.5 on both axes, so the ray enters at the corner (29.5, 29.5),
    // about 41.72 units out. Over the 100000 units cast, that is a fraction of about 0.000417.
    const float distance = 29.5f * std::sqrt(2.0f);
    EXPECT_NEAR(hits[0].distance, distance, 1e-3f);
    // A finite distance keeps the fraction of the segment cast.
    EXPECT_NEAR(hits[0].fraction, distance / 100000.0f, 1e-7f);
}

// A ray through both squares of one collider crosses two fixtures, but the collider is listed
// once, at the nearer crossing. Going right, that is x 1.5, ahead of the box at 3; going left from
// 10 it is 5.5, ahead of the box's right face at 4.
TEST_F(Physics2DQueriesTest, ColliderOfSeveralFixturesIsListedOnceWithItsNearestHit)
{
    PolygonCollider2D& pair = AddCollider<PolygonCollider2D>(MakeObject("pair"));
    pair.SetPoly(Paths({SquarePath(0.5f, 2.0f, 0.0f), SquarePath(0.5f, 5.0f, 0.0f)}));
    // The paths are apart and must give two fixtures. With a single one, the test would say
    // nothing about merging hits.
    ASSERT_EQ(pair.GetFixtures().size(), 2u);
    MakeBox("between", Vector3f(3.5f, 0.0f, 0.0f));

    DynamicArray<RaycastHit2D> hits;
    Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"pair", "between"}));
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-5f);
    // From the right the nearer piece is the other one.
    Manager().RaycastAll(Vector2f(10, 0), Vector2f(-1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
    ASSERT_EQ(Names(hits), (std::vector<std::string>{"pair", "between"}));
    EXPECT_NEAR(hits[0].point.x, 5.5f, 1e-5f);
}

// Two boxes in the same place tie on fraction and on depth, so the instance ID alone decides. The
// expected order is taken from the actual IDs, because creation order need not match ID order.
TEST_F(Physics2DQueriesTest, EqualFractionsAndDepthsAreOrderedByInstanceID)
{
    BoxCollider2D& first = MakeBox("first", Vector3f(2.0f, 0.0f, 0.0f));
    BoxCollider2D& second = MakeBox("second", Vector3f(2.0f, 0.0f, 0.0f));
    const std::vector<std::string> byID = first.GetInstanceID() < second.GetInstanceID()
                                              ? std::vector<std::string>{"first", "second"}
                                              : std::vector<std::string>{"second", "first"};
    for (int run = 0; run < 3; ++run)
    {
        DynamicArray<RaycastHit2D> hits;
        Manager().RaycastAll(Vector2f(0, 0), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY);
        EXPECT_EQ(Names(hits), byID);
        DynamicArray<Collider2D*> colliders;
        Manager().OverlapPointAll(Vector2f(2, 0), kAllLayers, colliders, -INFINITY, INFINITY);
        EXPECT_EQ(Names(colliders), byID);
        // Moving one re-creates its fixtures (new proxies) without changing the answer.
        second.GetGameObject().GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
        // The second box is moved before the first, the reverse of the order in which they were
        // made, and the next run queries after that rebuild.
        first.GetGameObject().GetTransform().SetPosition(Vector3f(2.0f, 0.0f, 0.0f));
    }
}

// Results are ordered by rising z: low at -1, middle at 0.5, circle at 1, high at 2. A depth range
// given the wrong way round, 5 to 0, acts as 0 to 5. The point (0.9, 0.9) lies within the boxes of
// size 2, which reach 1, but above middle, which ends at y 0.5, and outside the circle.
TEST_F(Physics2DQueriesTest, OverlapPointTable)
{
    MakeBox("high", Vector3f(0.0f, 0.0f, 2.0f), 2.0f);
    MakeBox("low", Vector3f(0.0f, 0.0f, -1.0f), 2.0f);
    MakeBox("middle", Vector3f(0.5f, 0.0f, 0.5f), 1.0f).GetGameObject().SetLayer(3);
    CircleCollider2D& circle =
        AddCollider<CircleCollider2D>(MakeObject("circle", Vector3f(0.0f, 0.0f, 1.0f)));
    circle.SetRadius(0.25f);

    struct Case
    {
        Vector2f point;
        int mask;
        float minDepth, maxDepth;
        std::vector<std::string> names;
    } cases[] = {
        {{0.1f, 0}, kAllLayers, -INFINITY, INFINITY, {"low", "middle", "circle", "high"}},
        {{0.1f, 0}, kAllLayers, 0.0f, 5.0f, {"middle", "circle", "high"}},
        {{0.1f, 0}, kAllLayers, 5.0f, 0.0f, {"middle", "circle", "high"}},
        {{0.1f, 0}, ~(1 << 3), -INFINITY, INFINITY, {"low", "circle", "high"}},
        {{0.1f, 0}, 0, -INFINITY, INFINITY, {}},
        {{0.9f, 0.9f}, kAllLayers, -INFINITY, INFINITY, {"low", "high"}},
        {{3.0f, 0}, kAllLayers, -INFINITY, INFINITY, {}},
    };
    DynamicArray<Collider2D*> colliders;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Manager().OverlapPointAll(c.point, c.mask, colliders, c.minDepth, c.maxDepth),
                  int(c.names.size()));
        EXPECT_EQ(Names(colliders), c.names) << c.point.x << " " << c.mask << " " << c.minDepth;
        // The single-result form must agree with the first entry of the list, which is the
        // collider with the lowest z, or return null when the list is empty.
        Collider2D* first = Manager().OverlapPoint(c.point, c.mask, c.minDepth, c.maxDepth);
        EXPECT_STREQ(Name(first), c.names.empty() ? "(null)" : c.names[0].c_str());
    }
}

// Boxes of size 2 standing at (0, 0) with z 0, 5 and 10, and one at (5, 0) with z 5.
class RayIntersectionTest : public Physics2DQueriesTest
{
protected:
    void SetUp() override
    {
        Physics2DQueriesTest::SetUp();
        MakeBox("z0", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
        MakeBox("z5", Vector3f(0.0f, 0.0f, 5.0f), 2.0f);
        MakeBox("z10", Vector3f(0.0f, 0.0f, 10.0f), 2.0f);
        MakeBox("aside", Vector3f(5.0f, 0.0f, 5.0f), 2.0f);
    }
};

// Distances are measured along the 3D ray to the plane z of each collider. The slanted ray is at x
// 0 when z is 0, which is 10 * sqrt(2) = 14.142 units out, and at x 5 when z is 5, so it meets
// "aside" and not z5. From z 2 upward, z0 lies behind the origin. A ray that runs within a plane
// meets nothing.
TEST_F(RayIntersectionTest, CameraRaysMeetTheDepthsInOrder)
{
    struct Case
    {
        const char* what;
        Vector3f origin, direction;
        float distance;
        std::vector<std::string> names;
        std::vector<float> fractions;
    } cases[] = {
        {"toward +z", {0, 0, -10}, {0, 0, 2}, INFINITY, {"z0", "z5", "z10"}, {10, 15, 20}},
        {"toward +z, distance 100", {0, 0, -10}, {0, 0, 1}, 100, {"z0", "z5", "z10"}, {0.1f, 0.15f, 0.2f}},
        {"toward -z", {0, 0, 20}, {0, 0, -1}, INFINITY, {"z10", "z5", "z0"}, {10, 15, 20}},
        {"short of z10", {0, 0, -10}, {0, 0, 1}, 16, {"z0", "z5"}, {10.0f / 16, 15.0f / 16}},
        {"slanted", {-10, 0, -10}, {1, 0, 1}, INFINITY, {"z0", "aside"}, {14.142136f, 21.213203f}},
        {"parallel", {-10, 0, 5}, {1, 0, 0}, INFINITY, {}, {}},
        {"zero direction", {0, 0, -10}, {0, 0, 0}, INFINITY, {}, {}},
        {"from between", {0, 0, 2}, {0, 0, 1}, INFINITY, {"z5", "z10"}, {3, 8}},
    };
    DynamicArray<RaycastHit2D> hits;
    for (const Case& c : cases)
    {
        EXPECT_EQ(Manager().GetRayIntersection(c.origin, c.direction, kAllLayers, hits, c.distance),
                  int(c.names.size()))
            << c.what;
        EXPECT_EQ(Names(hits), c.names) << c.what;
        // Both bounds are needed: a wrong hit count fails the checks above without ending the
        // test, and the loop must not read past the shorter list.
        for (size_t i = 0; i < hits.size() && i < c.fractions.size(); ++i)
        {
            EXPECT_NEAR(hits[i].fraction, c.fractions[i], 1e-4f) << c.what << " " << i;
            // The distance field repeats the fraction for finite casts as well. With distance 100,
            // z0 is 10 units away and both fields hold 0.1.
            EXPECT_EQ(hits[i].distance, hits[i].fraction) << c.what << " " << i;
        }
    }

    // The point is where the ray pierces the collider's plane.
    ASSERT_EQ(
        Manager().GetRayIntersection(Vector3f(-10, 0, -10), Vector3f(1, 0, 1), kAllLayers, hits, INFINITY),
        2);
    // The second hit is "aside", whose plane z 5 the ray crosses at (5, 0). That is inside the
    // box, not on its left face at x 4.
    EXPECT_NEAR(hits[1].point.x, 5.0f, 1e-4f);
    EXPECT_NEAR(hits[1].point.y, 0.0f, 1e-4f);
}

// A ray along z does not move in x and y, so it can only hit boxes that already contain its start
// in that plane. With the start-inside switch off it finds none. The slanted ray starts at x -10,
// outside the boxes, and keeps its two hits.
TEST_F(RayIntersectionTest, StraightRaysNeedCastsStartingInColliders)
{
    SetQuerySwitches(true, false);
    DynamicArray<RaycastHit2D> hits;
    EXPECT_EQ(
        Manager().GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, 0, 1), kAllLayers, hits, INFINITY), 0);
    EXPECT_EQ(
        Manager().GetRayIntersection(Vector3f(-10, 0, -10), Vector3f(1, 0, 1), kAllLayers, hits, INFINITY),
        2);
}

// Looking down from z 20, the nearest two of the three boxes are z10 and z5. z0 is found last and
// does not fit the capacity.
TEST_F(RayIntersectionTest, NonAllocCopiesTheNearestUpToCapacity)
{
    RaycastHit2D buffer[2] = {};
    EXPECT_EQ(Manager().GetRayIntersectionNonAlloc(Vector3f(0, 0, 20), Vector3f(0, 0, -1), kAllLayers, buffer,
                                                   2, INFINITY),
              2);
    EXPECT_STREQ(Name(buffer[0].collider), "z10");
    EXPECT_STREQ(Name(buffer[1].collider), "z5");

    RaycastHit2D untouched = {};
    EXPECT_EQ(Manager().GetRayIntersectionNonAlloc(Vector3f(0, 0, 20), Vector3f(0, 0, -1), kAllLayers,
                                                   &untouched, 0, INFINITY),
              0);
    EXPECT_EQ(untouched.collider, nullptr);
}

// A NaN or infinite position or direction gives no hits and exactly one message, without reaching
// the box at the origin. The distance follows another rule: NaN there is accepted silently and
// treated as unlimited.
TEST_F(Physics2DQueriesTest, NonFinitePositionsAreReportedAndFindNothing)
{
    MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    const float nan = std::nanf("");
    DynamicArray<RaycastHit2D> hits;
    DynamicArray<Collider2D*> colliders;
    RaycastHit2D buffer[2] = {};
    struct Case
    {
        const char* what;
        // The queries capture the lists, the buffer and nan by reference, so they can only be
        // called while this test's locals exist.
        std::function<int()> query;
        const char* message;
    } cases[] = {
        {"NaN origin",
         [&] {
             return Manager().RaycastAll(Vector2f(nan, 0), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY,
                                         INFINITY);
         },
         "Physics2D.Raycast: the position and direction must be finite numbers; nothing is hit."},
        {"infinite direction",
         [&]
         {
             return Manager().Raycast(Vector2f(-5, 0), Vector2f(INFINITY, 0), kAllLayers, buffer, 2, 10,
                                      -INFINITY, INFINITY);
         },
         "Physics2D.Raycast: the position and direction must be finite numbers; nothing is hit."},
        {"NaN centre",
         [&] {
             return Manager().OverlapPointAll(Vector2f(nan, nan), kAllLayers, colliders, -INFINITY, INFINITY);
         },
         "Physics2D.OverlapPoint: the position and direction must be finite numbers; nothing is hit."},
        {"NaN ray",
         [&]
         {
             return Manager().GetRayIntersection(Vector3f(0, 0, -10), Vector3f(0, nan, 1), kAllLayers, hits,
                                                 INFINITY);
         },
         "Physics2D.GetRayIntersection: the position and direction must be finite numbers; nothing is hit."},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps earlier messages out. Comparing the complete list then
        // also catches a message logged twice.
        ScopedLogCapture capture;
        EXPECT_EQ(c.query(), 0) << c.what;
        EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{c.message}) << c.what;
    }
    {
        ScopedLogCapture capture;
        EXPECT_EQ(Manager().OverlapPoint(Vector2f(0, nan), kAllLayers, -INFINITY, INFINITY), nullptr);
        EXPECT_EQ(capture.Count(), 1u);
    }

    // A NaN distance casts 100000 units, as an infinite one does.
    ScopedLogCapture quiet;
    // The ray from x -5 meets the box's left face at -1, so the one hit shows that the NaN
    // distance did not cancel the cast.
    EXPECT_EQ(
        Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1, 0), kAllLayers, hits, nan, -INFINITY, INFINITY), 1);
    EXPECT_EQ(quiet.Count(), 0u);
}

// The box starts out valid and covers the origin. After the NaN centre it has no fixtures, so
// queries that would have met its earlier shape must find nothing; a stale fixture left behind
// would show up here.
TEST_F(Physics2DQueriesTest, BoxWithNonFiniteCentreIsNeverHit)
{
    BoxCollider2D& box = MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    {
        ScopedLogCapture capture;
        box.SetCenter(Vector2f(std::nanf(""), 0.0f));
    }
    EXPECT_TRUE(box.GetFixtures().empty());
    DynamicArray<RaycastHit2D> hits;
    EXPECT_EQ(
        Manager().RaycastAll(Vector2f(-5, 0), Vector2f(1, 0), kAllLayers, hits, 10, -INFINITY, INFINITY), 0);
    EXPECT_EQ(Manager().OverlapPoint(Vector2f(0, 0), kAllLayers, -INFINITY, INFINITY), nullptr);
}

// The contact filter -------------------------------------------------------------------------------------

class ContactFilterTest : public Physics2DQueriesTest
{
protected:
    // A box collider on a body of the kind: 0 static (ground body), 1 kinematic, 2 dynamic.
    static BoxCollider2D& MakeBodyBox(const char* name, int kind, bool trigger = false, int layer = 0)
    {
        GameObject& object = MakeObject(name);
        object.SetLayer(layer);
        // Kind 0 adds no body at all. For the others the comparison supplies the flag: 1 makes the
        // body kinematic, 2 leaves it dynamic.
        if (kind != 0)
            AddBody(object).SetIsKinematic(kind == 1);
        BoxCollider2D& box = AddCollider<BoxCollider2D>(object);
        box.SetIsTrigger(trigger);
        return box;
    }

    // Asks the filter directly, without stepping the world. Both colliders need at least one
    // fixture, since the first is taken without a check, and only that first one is tested.
    static bool Filter(const Collider2D& a, const Collider2D& b)
    {
        return ShouldCollide2D(*a.GetFixtures()[0], *b.GetFixtures()[0]);
    }
};

// Without triggers, a pair collides only if at least one body is dynamic, so static with kinematic
// and kinematic with kinematic are refused. One trigger is enough to let static with kinematic
// through. Each pair is asked both ways round, because the answer must not depend on the order.
TEST_F(ContactFilterTest, BodyKindsAndTriggers)
{
    struct Case
    {
        int kindA;
        bool triggerA;
        int kindB;
        bool triggerB;
        bool collide;
    } cases[] = {
        {0, false, 1, false, false}, {1, false, 1, false, false}, {0, false, 2, false, true},
        {1, false, 2, false, true},  {2, false, 2, false, true},  {0, true, 1, false, true},
        {1, false, 0, true, true},   {2, true, 0, false, true},
    };
    for (const Case& c : cases)
    {
        BoxCollider2D& a = MakeBodyBox("a", c.kindA, c.triggerA);
        BoxCollider2D& b = MakeBodyBox("b", c.kindB, c.triggerB);
        EXPECT_EQ(Filter(a, b), c.collide) << c.kindA << c.triggerA << " " << c.kindB << c.triggerB;
        EXPECT_EQ(Filter(b, a), c.collide) << c.kindA << c.triggerA << " " << c.kindB << c.triggerB;
        DestroyGameObjectHierarchy(a.GetGameObject());
        DestroyGameObjectHierarchy(b.GetGameObject());
    }
}

TEST_F(ContactFilterTest, LayersCollideOnlyWhenBothRowsAllowIt)
{
    // Clears only bit 9 of row 8, giving 0xFFFFFDFF. One row that refuses is enough to block the
    // pair in either order, while layer 0 still collides with layer 8.
    SetMatrixRow(8, ~(1u << 9)); // row 9 still allows layer 8
    BoxCollider2D& onEight = MakeBodyBox("eight", 2, false, 8);
    BoxCollider2D& onNine = MakeBodyBox("nine", 0, false, 9);
    BoxCollider2D& onZero = MakeBodyBox("zero", 0, false, 0);
    EXPECT_FALSE(Filter(onEight, onNine));
    EXPECT_FALSE(Filter(onNine, onEight));
    EXPECT_TRUE(Filter(onEight, onZero));
    EXPECT_TRUE(Filter(onZero, onEight));
}

TEST_F(ContactFilterTest, IgnoredPairs)
{
    BoxCollider2D& a = MakeBodyBox("a", 2);
    BoxCollider2D& b = MakeBodyBox("b", 0);
    BoxCollider2D& c = MakeBodyBox("c", 0);
    Physics2DManager& manager = Manager();
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b));
    // A null collider belongs to no pair, so the answer is false.
    EXPECT_FALSE(manager.GetIgnoreCollision(nullptr, &b));

    // Recorded as (b, a) and asked for as (a, b) below: a pair has no order, neither when it is
    // added nor when it is removed.
    manager.IgnoreCollision(b, a, true);
    manager.IgnoreCollision(a, c, true);
    // A collider can't be paired with itself. The request leaves no entry, as the false answer for
    // (a, a) shows.
    manager.IgnoreCollision(a, a, true);
    EXPECT_TRUE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_TRUE(manager.GetIgnoreCollision(&b, &a));
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &a));
    // Both b and c are paired with a, but that does not make them a pair with each other.
    EXPECT_FALSE(manager.GetIgnoreCollision(&b, &c));
    EXPECT_FALSE(Filter(a, b));
    EXPECT_FALSE(Filter(b, a));

    manager.IgnoreCollision(a, b, false);
    EXPECT_TRUE(Filter(a, b));

    // Deactivation forgets every pair of the collider.
    manager.IgnoreCollision(a, b, true);
    // a belongs to two pairs at this point, with b and with c, and both must be gone. Reactivating
    // it does not bring them back.
    a.GetGameObject().SetActive(false);
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &b));
    EXPECT_FALSE(manager.GetIgnoreCollision(&a, &c));
    a.GetGameObject().SetActive(true);
    EXPECT_TRUE(Filter(a, b));
}

// Shows that the simulation itself honours the filter. The floor's top is at -0.5 + 0.5 = 0, so
// the crate comes to rest with its centre at 0.5. Ignoring the pair then has to end a contact that
// already exists, not only prevent new ones, or the crate would stay where it is.
TEST_F(ContactFilterTest, TheWorldAsksTheFilter)
{
    // A dynamic box dropped on a static floor rests on it unless the pair is ignored.
    BoxCollider2D& floor = AddCollider<BoxCollider2D>(MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f)));
    floor.SetSize(Vector2f(20.0f, 1.0f));
    GameObject& crateObject = MakeObject("crate", Vector3f(0.0f, 1.0f, 0.0f));
    Rigidbody2D& crate = AddBody(crateObject);
    BoxCollider2D& crateBox = AddCollider<BoxCollider2D>(crateObject);
    Step(60);
    EXPECT_NEAR(crate.GetBody()->GetPosition().y, 0.5f, 0.05f);

    Manager().IgnoreCollision(floor, crateBox, true);
    Step(60);
    EXPECT_LT(crate.GetBody()->GetPosition().y, -1.0f);
}

TEST_F(ContactFilterTest, CollidingAgainWakesASleepingBodyThatOverlaps)
{
    // A crate rests on the floor and falls asleep inside a wall it ignores; once the pair collides
    // again the crate is woken and pushed out of the wall.
    BoxCollider2D& floor = AddCollider<BoxCollider2D>(MakeObject("floor", Vector3f(0.0f, -0.5f, 0.0f)));
    floor.SetSize(Vector2f(20.0f, 1.0f));
    BoxCollider2D& wall = AddCollider<BoxCollider2D>(MakeObject("wall", Vector3f(0.7f, 0.5f, 0.0f)));
    GameObject& crateObject = MakeObject("crate", Vector3f(0.0f, 0.5f, 0.0f));
    Rigidbody2D& crate = AddBody(crateObject);
    BoxCollider2D& crateBox = AddCollider<BoxCollider2D>(crateObject);
    Manager().IgnoreCollision(crateBox, wall, true);
    Step(120);
    // The test depends on the crate being asleep here. If it were still awake, the push out of the
    // wall would prove nothing about waking it.
    ASSERT_FALSE(crate.GetBody()->IsAwake());
    const float restingX = crate.GetBody()->GetPosition().x;

    // The wall spans x 0.2 to 1.2 and the crate reaches to 0.5, so they overlap by about 0.3.
    // Separating them moves the crate to the left, which is why its x must drop below the resting
    // value.
    Manager().IgnoreCollision(wall, crateBox, false);
    Step(30);
    EXPECT_LT(crate.GetBody()->GetPosition().x, restingX - 0.1f);
}
} // namespace

namespace
{
// Casts at the edge of single precision reach Box2D's shape tests with overflowing products; the library
// asserts on some of those, which would end the process.
TEST_F(Physics2DQueriesTest, CastsAtTheEdgeOfSinglePrecisionEndQuietly)
{
    MakeBox("box", Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
    CircleCollider2D& circle =
        AddCollider<CircleCollider2D>(MakeObject("circle", Vector3f(3.0f, 0.0f, 0.0f)));
    circle.SetRadius(1.0f);
    const Vector2f points[] = {Vector2f(-4.0f, 0.0f), Vector2f(4.0f, 0.5f)};
    AddCollider<EdgeCollider2D>(MakeObject("edge")).SetPoints(points, 2);
    // Products of these coordinates exceed the largest float, about 3.4e38. Among the directions,
    // 1e-30 does the opposite: its square is too small for a float and becomes 0.
    const Vector2f origins[] = {Vector2f(3e38f, 0.0f), Vector2f(-3e38f, 1e38f), Vector2f(-FLT_MAX, -FLT_MAX),
                                Vector2f(-5.0f, 0.0f)};
    const Vector2f directions[] = {Vector2f(-1.0f, 0.0f), Vector2f(1.0f, -0.3f), Vector2f(1.0f, 1.0f),
                                   Vector2f(1e-30f, 0.0f)};
    const float distances[] = {FLT_MAX, INFINITY, 1e38f, 10.0f};
    DynamicArray<RaycastHit2D> hits;
    for (const Vector2f& origin : origins)
        for (const Vector2f& direction : directions)
            for (float distance : distances)
            {
                Manager().RaycastAll(origin, direction, kAllLayers, hits, distance, -INFINITY, INFINITY);
                // The fractions are checked before GetRayIntersection refills the same list. How
                // many colliders are hit is not checked; the results only have to be free of NaN
                // and the process has to survive all 64 combinations.
                for (const RaycastHit2D& hit : hits)
                    EXPECT_FALSE(std::isnan(hit.fraction))
                        << origin.x << " " << direction.x << " " << distance;
                Manager().GetRayIntersection(Vector3f(origin.x, origin.y, -1e38f),
                                             Vector3f(direction.x, direction.y, 1.0f), kAllLayers, hits,
                                             distance);
            }
}
} // namespace

// Colliders all at one depth take a shorter sort than mixed depths; both must give depth then instance ID.
TEST_F(Physics2DQueriesTest, OverlapPointOrderIsTheSameWithOneDepthOrSeveral)
{
    // The x positions repeat 0, 0.1 and 0.2, and the boxes are 2 wide, so the probe at 0.2 lies in
    // all six.
    std::vector<BoxCollider2D*> boxes;
    for (int i = 0; i < 6; ++i)
        // -0 and +0 are one depth.
        boxes.push_back(&MakeBox(("box" + std::to_string(i)).c_str(),
                                 Vector3f(0.1f * float(i % 3), 0.0f, i % 2 == 0 ? 0.0f : -0.0f), 2.0f));
    std::vector<BoxCollider2D*> byID = boxes;
    std::sort(byID.begin(), byID.end(),
              [](BoxCollider2D* a, BoxCollider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    auto namesOf = [](const std::vector<BoxCollider2D*>& list)
    {
        std::vector<std::string> names;
        for (BoxCollider2D* box : list)
            names.push_back(Name(box));
        return names;
    };
    // Only the box with the highest ID is moved. At z 3 it stays last, where its ID would put it
    // anyway; at z -3 depth outranks the ID and it comes first; at z 3 with the range -1 to 1 it
    // drops out.
    struct Case
    {
        float depthOfLast; // the z given to the highest instance ID (NaN: left at its 0)
        float minDepth, maxDepth;
        bool lastFirst, lastKept;
    } cases[] = {
        {NAN, -INFINITY, INFINITY, false, true},
        {3.0f, -INFINITY, INFINITY, false, true},
        {-3.0f, -INFINITY, INFINITY, true, true},
        {3.0f, -1.0f, 1.0f, false, false},
    };
    DynamicArray<Collider2D*> colliders;
    for (const Case& c : cases)
    {
        BoxCollider2D* last = byID.back();
        const Vector3f at = last->GetGameObject().GetTransform().GetPosition();
        if (!std::isnan(c.depthOfLast))
            last->GetGameObject().GetTransform().SetPosition(Vector3f(at.x, at.y, c.depthOfLast));
        std::vector<BoxCollider2D*> expected(byID.begin(), byID.end() - 1);
        if (c.lastKept)
            expected.insert(c.lastFirst ? expected.begin() : expected.end(), last);
        EXPECT_EQ(
            Manager().OverlapPointAll(Vector2f(0.2f, 0.0f), kAllLayers, colliders, c.minDepth, c.maxDepth),
            int(expected.size()));
        EXPECT_EQ(Names(colliders), namesOf(expected)) << c.depthOfLast << " " << c.minDepth;
        // Puts the box back to depth 0, so the next case again starts with all six at one depth.
        last->GetGameObject().GetTransform().SetPosition(Vector3f(at.x, at.y, 0.0f));
    }
}

// Many colliders at one point and one depth: ordered by instance ID whether their IDs lie close together
// or far apart, whatever order the tree holds them in.
TEST_F(Physics2DQueriesTest, OverlapPointAllOrdersManyCollidersOfOneDepthByInstanceID)
{
    struct Case
    {
        const char* name;
        int count;
        int objectsBetween; // plain game objects made between two colliders
    } cases[] = {
        {"made in a row", 40, 0},
        {"far apart", 20, 100},
        {"a few", 5, 0},
    };
    for (const Case& c : cases)
    {
        std::vector<BoxCollider2D*> boxes;
        std::vector<GameObject*> made;
        for (int i = 0; i < c.count; ++i)
        {
            boxes.push_back(
                &MakeBox(("box" + std::to_string(i)).c_str(), Vector3f(0.01f * float(i), 0, 0.5f)));
            // Holds the colliders' objects together with the fillers so that all of them are
            // destroyed after the case. Boxes left over would cover the next case's probe point
            // and raise its count.
            made.push_back(boxes.back()->GetGameObjectPtr());
            for (int j = 0; j < c.objectsBetween; ++j)
                made.push_back(&MakeObject("filler"));
        }
        // Fixtures built again in another order take new places in the tree.
        for (int i = 0; i < c.count; ++i)
        {
            // 7 shares no factor with 40, 20 or 5, so the steps visit each box exactly once, for
            // 40 in the order 0, 7, 14, 21, 28, 35, 2 and so on. A count divisible by 7 would
            // leave some boxes without a rebuild.
            BoxCollider2D& box = *boxes[size_t(i * 7 % c.count)];
            box.SetSize(Vector2f(2.0f, 2.0f));
        }
        std::vector<BoxCollider2D*> byID = boxes;
        std::sort(byID.begin(), byID.end(),
                  [](BoxCollider2D* a, BoxCollider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        std::vector<std::string> expected;
        for (BoxCollider2D* box : byID)
            expected.push_back(Name(box));

        DynamicArray<Collider2D*> colliders;
        EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0.2f, 0.0f), kAllLayers, colliders, -INFINITY, INFINITY),
                  c.count)
            << c.name;
        EXPECT_EQ(Names(colliders), expected) << c.name;
        for (GameObject* gameObject : made)
            DestroyGameObjectHierarchy(*gameObject);
    }
}

// A collider built before its game object's load-time check, over another object's transform listed
// first (as a broken file can have it), reads depths from the transform the check leaves in place.
TEST_F(Physics2DQueriesTest, DepthFollowsTheTransformLeftByTheLoadTimeCheck)
{
    // This object has no collider and only lends its transform at z 7. The loaded object stands at
    // z 0, so the depth range that finds the box tells which of the two transforms is in use.
    GameObject& other = MakeObject("other", Vector3f(0.0f, 0.0f, 7.0f));
    GameObject& loaded = MakeObject("loaded");
    BoxCollider2D& box = AddCollider<BoxCollider2D>(loaded);
    GameObject::Container& records = loaded.GetComponentContainerInternal();
    records.insert(records.begin(),
                   GameObject::ComponentPair{ClassID::Transform, LazyPtr<Component>(&other.GetTransform())});
    // Builds the fixtures while the foreign record is first in the list. The box is then found
    // between 6 and 8, at the other object's depth.
    box.Recreate(false, nullptr);
    DynamicArray<Collider2D*> colliders;
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, colliders, 6.0f, 8.0f), 1);

    ScopedLogCapture capture;
    loaded.CheckConsistency();
    EXPECT_EQ(LoggedMessages(capture),
              std::vector<std::string>{"Failed to load component (Transform)! Removing it!"});
    // The check removes the foreign record, and the collider must now point at its own object's
    // transform. The range around 7 no longer finds it, while the range around 0 does.
    EXPECT_EQ(box.GetFixturesTransform(), loaded.GetTransformPtr());
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, colliders, 6.0f, 8.0f), 0);
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, colliders, -1.0f, 1.0f), 1);
    // The dropped transform may go without the collider hearing of it.
    DestroyGameObjectHierarchy(other);
    // The query still reads a depth for the box after the other transform is destroyed, so the
    // collider must not have kept a pointer to it.
    EXPECT_EQ(Manager().OverlapPointAll(Vector2f(0, 0), kAllLayers, colliders, -1.0f, 1.0f), 1);
}
