// Ray casts of the 3D world and the ray-cast service: hits against colliders compared with the same
// scene built with plain kit calls, layer masks, triggers, infinite and refused rays, the shared
// all-hits vector, and batched segments (short segments, triggers, static-only, several threads at once).

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsQueries.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;

namespace
{
// Used as the distance of an unbounded ray. The refused-ray cases also put it into origins and
// directions, where it is not accepted.
constexpr float kInf = std::numeric_limits<float>::infinity();
// Compared word for word with the captured log, so a change to the message text has to be made
// here too.
constexpr const char* kRefusedRay = "Ray casts need a finite origin and direction and a distance that is not NaN.";

// BuildRow fills boxes in order of x, and the tests name the expected hit by index: boxes[0] to
// boxes[2] are the static ones, boxes[3] is the body's. Tests that need another layout call AddBox
// themselves and leave boxes empty and body null.
class PhysicsQueriesTest : public PhysicsTest
{
protected:
    // The size is the full edge length. With the default of 1 the faces lie half a unit from the
    // centre, which is why the box at x = 3 is hit at x = 2.5.
    static BoxCollider& AddBox(GameObject& gameObject, const Vector3f& size = Vector3f(1.0f, 1.0f, 1.0f))
    {
        EngineString error;
        Component* component = AddComponent(gameObject, BoxCollider::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        auto& box = *static_cast<BoxCollider*>(component);
        box.SetSize(size);
        return box;
    }

    // Static boxes in a row along +x at x = 3, 6, 9 (layer 0, 1, 2) and a body's box at x = 12.
    void BuildRow()
    {
        for (int i = 0; i < 3; ++i)
        {
            GameObject& object = MakeObject("static", Vector3f(3.0f * float(i + 1), 0.0f, 0.0f));
            // Set before the collider is added, so the row does not depend on a later layer change
            // reaching an existing shape.
            object.SetLayer(i);
            boxes.push_back(&AddBox(object));
        }
        Rigidbody& body = MakeBody("body", Vector3f(12.0f, 0.0f, 0.0f));
        body.SetUseGravity(false);
        boxes.push_back(&AddBox(body.GetGameObject()));
        // The local reference hides the member of the same name, hence the explicit this.
        this->body = &body;
    }

    // Pointers that own nothing: index i is the collider centred at x = 3 * (i + 1).
    std::vector<BoxCollider*> boxes;
    // Null until BuildRow has run.
    Rigidbody* body = nullptr;
};

// The same boxes are built twice, through components and through kit descriptors, and each ray is
// cast into both scenes. The floats are compared exactly, so the engine has to pass the kit's
// values on without computing them anew.
TEST_F(PhysicsQueriesTest, ClosestHitMatchesTheSameSceneInPlainKitCalls)
{
    BuildRow();
    PhysicsKit::Scene* reference = MakeReferenceScene();
    for (int i = 0; i < 3; ++i)
    {
        PhysicsKit::BoxShapeDesc box;
        // The kit takes half extents, so 0.5 here equals the component size of 1.
        box.dimensions = {0.5f, 0.5f, 0.5f};
        // The group plays the part of the layer: bit i of the mask selects group i.
        box.group = uint16_t(i);
        PhysicsKit::ActorDesc desc;
        // The descriptor holds only a pointer, so box has to live until CreateActor has read it.
        desc.shapes.push_back(&box);
        desc.globalPose.t = {3.0f * float(i + 1), 0.0f, 0.0f};
        ASSERT_NE(reference->CreateActor(desc), nullptr);
    }
    AddReferenceBox(*reference, {12.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f});

    struct Case
    {
        Vector3f origin, direction;
        uint32_t mask;
        float distance;
    };
    // Expected in order: the box at x = 3 at distance 2.5; the box at x = 6 at 5.5, as mask 0x6 is
    // layers 1 and 2; nothing, as the nearest face is 2.5 away and the ray ends at 2; the body at
    // 20 - 12.5 = 7.5; the box at x = 6 from above at 5 - 0.5 = 4.5; nothing.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0xFFFFFFFFu, kInf},
        {{0.0f, 0.2f, 0.1f}, {1.0f, 0.0f, 0.0f}, 0x6u, kInf},          // layer 0 masked out
        {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0xFFFFFFFFu, 2.0f},   // too short
        {{20.0f, 0.3f, 0.0f}, {-1.0f, 0.0f, 0.0f}, 0xFFFFFFFFu, 100.0f}, // the body first
        {{6.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0x2u, kInf},
        {{6.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0u, kInf}, // mask 0 hits nothing
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        const bool found = RaycastClosest(Ray(c.origin, c.direction), hit, c.mask, c.distance);
        PhysicsKit::RaycastHit kitHit;
        // Infinity becomes the largest finite float for the direct kit call, so both rays are
        // unbounded in effect.
        PhysicsKit::Shape* shape = reference->RaycastClosestShape(
            {{c.origin.x, c.origin.y, c.origin.z}, {c.direction.x, c.direction.y, c.direction.z}},
            PhysicsKit::kAllShapes, kitHit, c.mask, std::isinf(c.distance) ? 3.4028235e38f : c.distance);
        // Stops the test on a mismatch, because the comparisons below read shape and would mean
        // nothing if only one side had hit.
        ASSERT_EQ(found, shape != nullptr);
        if (!found)
            continue;
        EXPECT_EQ(hit.point.x, kitHit.worldImpact.x);
        EXPECT_EQ(hit.point.y, kitHit.worldImpact.y);
        EXPECT_EQ(hit.normal.x, kitHit.worldNormal.x);
        EXPECT_EQ(hit.normal.y, kitHit.worldNormal.y);
        EXPECT_EQ(hit.distance, kitHit.distance);
        EXPECT_EQ(hit.faceIndex, kitHit.faceID);
        ASSERT_NE(hit.collider, nullptr);
        // The two scenes share no pointers, so the object hit is recognised by its x position,
        // which differs for each box.
        EXPECT_EQ(hit.collider->GetGameObject().GetTransform().GetPosition().x,
                  shape->GetActor().GetGlobalPose().t.x);
    }
    // Released only after the loop, since every case casts into it.
    GetPhysicsSDK()->ReleaseScene(*reference);
}

TEST_F(PhysicsQueriesTest, AllHitsFillTheSharedVectorInTheKitsOrder)
{
    BuildRow();
    // A reference to the shared vector, not a copy: its contents last only until the next
    // RaycastAll.
    const std::vector<RaycastHit>& hits = RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0xFFFFFFFFu, kInf);
    ASSERT_EQ(hits.size(), 4u);
    std::vector<Collider*> seen;
    for (const RaycastHit& hit : hits)
        seen.push_back(hit.collider);
    // Membership is checked without regard to order first, so a missing box can be told apart from
    // a mere difference in order.
    for (BoxCollider* box : boxes)
        EXPECT_NE(std::find(seen.begin(), seen.end(), box), seen.end());
    // The same order as the kit reports it.
    struct Collect : PhysicsKit::UserRaycastReport
    {
        // Returns true so that the kit goes on reporting; all four shapes have to arrive.
        bool onHit(const PhysicsKit::RaycastHit& hit) override
        {
            shapes.push_back(hit.shape);
            return true;
        }
        std::vector<PhysicsKit::Shape*> shapes;
    } collect;
    GetPhysicsScene()->RaycastAllShapes({{0, 0, 0}, {1, 0, 0}}, collect, PhysicsKit::kAllShapes);
    ASSERT_EQ(collect.shapes.size(), 4u);
    // A shape's user data is its engine collider, so hit i of both lists can be compared by
    // pointer.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(hits[i].collider, collect.shapes[i]->GetUserData());
    // The next call reuses the vector.
    const std::vector<RaycastHit>& again = RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0x1u, 4.0f);
    // From here on hits shows the new, shorter result as well.
    EXPECT_EQ(&again, &hits);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].collider, boxes[0]);
    // The near face of the box at x = 3 is at 3 - 0.5 = 2.5, inside the limit of 4; mask 0x1
    // leaves only layer 0.
    EXPECT_FLOAT_EQ(again[0].distance, 2.5f);
    // A cast that finds nothing must empty the vector, not leave the former hit in it.
    EXPECT_TRUE(RaycastAll(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0u, kInf).empty());
}

TEST_F(PhysicsQueriesTest, TriggersAreHitOnlyWhenTheSettingsSaySoAtCreation)
{
    GameObject& object = MakeObject("trigger", Vector3f(3.0f, 0.0f, 0.0f));
    BoxCollider& box = AddBox(object);
    box.SetIsTrigger(true);
    RaycastHit hit;
    // With the settings the fixture starts with, a trigger stops a ray like any other collider.
    EXPECT_TRUE(RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), hit, 0xFFFFFFFFu, kInf));
    manager->SetRaycastsHitTriggers(false);
    // Switching the trigger off and on makes the box take up the changed setting; the test does
    // not expect the manager's setter alone to alter an existing trigger.
    box.SetIsTrigger(false);
    box.SetIsTrigger(true);
    EXPECT_FALSE(RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), hit, 0xFFFFFFFFu, kInf));
}

// Each case goes through the closest, all-hits and service calls, and each call has to log once,
// which gives the three equal messages per case.
TEST_F(PhysicsQueriesTest, RefusedRaysAreReportedAndHitNothingInEveryEntryPoint)
{
    BuildRow();
    struct Case
    {
        Vector3f origin, direction;
        float distance;
    };
    // One bad value per case. The zero direction is refused with the same message although its
    // components are finite.
    const Case cases[] = {
        {{kNaN, 0, 0}, {1, 0, 0}, kInf},  {{0, 0, 0}, {kNaN, 0, 0}, kInf}, {{0, 0, 0}, {1, 0, 0}, kNaN},
        {{kInf, 0, 0}, {1, 0, 0}, 10.0f}, {{0, 0, 0}, {0, 0, 0}, 10.0f},   {{0, 0, 0}, {-kInf, 0, 0}, 10.0f},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps the messages of earlier cases out of the count.
        ScopedLogCapture capture;
        RaycastHit hit;
        EXPECT_FALSE(RaycastClosest(Ray(c.origin, c.direction), hit, 0xFFFFFFFFu, c.distance));
        EXPECT_TRUE(RaycastAll(Ray(c.origin, c.direction), 0xFFFFFFFFu, c.distance).empty());
        RaycastServiceHit serviceHit;
        EXPECT_FALSE(GetIRaycast()->Raycast(Ray(c.origin, c.direction), 0xFFFFFFFFu, serviceHit, c.distance));
        EXPECT_EQ(LoggedMessages(capture), (std::vector<std::string>(3, kRefusedRay)));
    }
    // Huge but finite distances and far origins are fine.
    RaycastHit hit;
    EXPECT_TRUE(RaycastClosest(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), hit, 0xFFFFFFFFu, 3.4028235e38f));
    // Near a million, neighbouring floats are 0.0625 apart, still fine enough to tell boxes three
    // units apart.
    EXPECT_TRUE(RaycastClosest(Ray(Vector3f(-1e6f, 0, 0), Vector3f(1, 0, 0)), hit, 0xFFFFFFFFu, kInf));
    EXPECT_EQ(hit.collider, boxes[0]);
}

TEST_F(PhysicsQueriesTest, ServiceRaycastGivesInstanceIDsOfColliderAndBody)
{
    BuildRow();
    RaycastServiceHit hit;
    ASSERT_TRUE(GetIRaycast()->Raycast(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0xFFFFFFFFu, hit, kInf));
    EXPECT_EQ(hit.colliderInstanceID, boxes[0]->GetInstanceID());
    // A static collider has no body, and the service then gives the collider's own instance ID in
    // the body field too.
    EXPECT_EQ(hit.bodyInstanceID, boxes[0]->GetInstanceID());
    EXPECT_FLOAT_EQ(hit.point.x, 2.5f);
    EXPECT_FLOAT_EQ(hit.normal.x, -1.0f);
    ASSERT_TRUE(GetIRaycast()->Raycast(Ray(Vector3f(20, 0, 0), Vector3f(-1, 0, 0)), 0xFFFFFFFFu, hit, kInf));
    EXPECT_EQ(hit.colliderInstanceID, boxes[3]->GetInstanceID());
    EXPECT_EQ(hit.bodyInstanceID, body->GetInstanceID());
}

// Results refer to a segment by its place in the array and not by tag, so the tag can stay 0.
SegmentBatchElement Segment(const Vector3f& a, const Vector3f& b, int tag = 0)
{
    return SegmentBatchElement{tag, {a.x, a.y, a.z}, {b.x, b.y, b.z}};
}

// Results are packed: a segment without a hit takes no entry. Segments 0, 3 and 4 hit here, so
// they fill hits[0] to hits[2], and segmentIndex leads back to the input.
TEST_F(PhysicsQueriesTest, BatchKeepsTheNearestNonTriggerHitPerSegment)
{
    BuildRow();
    // The zone spans x = 1 to 2, so segment 0 passes through it before it reaches the first box at
    // 2.5.
    GameObject& zone = MakeObject("zone", Vector3f(1.5f, 0.0f, 0.0f));
    AddBox(zone).SetIsTrigger(true);
    const SegmentBatchElement segments[] = {
        Segment({0, 0, 0}, {20, 0, 0}),       // through the trigger: the first box
        Segment({0, 5, 0}, {20, 5, 0}),       // above everything
        Segment({2.5f, 0, 0}, {2.5f, 0, 0}), // zero length, on a box face
        Segment({20, 0, 0}, {0, 0, 0}),       // the body first
        Segment({6, 3, 0}, {6, -3, 0}),
    };
    BatchedRaycastHit hits[5];
    ASSERT_EQ(GetIRaycast()->BatchRaycast(segments, 5, hits, 0xFFFFFFFFu, false), 3u);
    EXPECT_EQ(hits[0].segmentIndex, 0u);
    EXPECT_EQ(hits[0].hit.colliderInstanceID, boxes[0]->GetInstanceID());
    EXPECT_FLOAT_EQ(hits[0].hit.point.x, 2.5f);
    EXPECT_EQ(hits[1].segmentIndex, 3u);
    EXPECT_EQ(hits[1].hit.colliderInstanceID, boxes[3]->GetInstanceID());
    EXPECT_EQ(hits[1].hit.bodyInstanceID, body->GetInstanceID());
    EXPECT_EQ(hits[2].segmentIndex, 4u);
    EXPECT_FLOAT_EQ(hits[2].hit.point.y, 0.5f);
    EXPECT_FLOAT_EQ(hits[2].hit.normal.y, 1.0f);
    // Static shapes only: the body's box is skipped, the box behind it is not in reach.
    ASSERT_EQ(GetIRaycast()->BatchRaycast(&segments[3], 1, hits, 0xFFFFFFFFu, true), 1u);
    // Segment 3 runs from x = 20 down to 0. Without the body at 12, the box at 9 is the first it
    // meets.
    EXPECT_EQ(hits[0].hit.colliderInstanceID, boxes[2]->GetInstanceID());
    // The layer mask filters the candidates.
    ASSERT_EQ(GetIRaycast()->BatchRaycast(segments, 1, hits, 0x4u, false), 1u);
    // Mask 0x4 is layer 2 alone, so the boxes at 3 and 6 drop out and the one at 9 is the nearest
    // left.
    EXPECT_EQ(hits[0].hit.colliderInstanceID, boxes[2]->GetInstanceID());
}

TEST_F(PhysicsQueriesTest, BatchWithNonFiniteSegmentsCastsTheOthers)
{
    BuildRow();
    const SegmentBatchElement segments[] = {
        Segment({kNaN, 0, 0}, {20, 0, 0}),
        Segment({0, 0, 0}, {20, 0, 0}),
        Segment({0, 0, 0}, {kInf, 0, 0}),
    };
    BatchedRaycastHit hits[3];
    ScopedLogCapture capture;
    ASSERT_EQ(GetIRaycast()->BatchRaycast(segments, 3, hits, 0xFFFFFFFFu, false), 1u);
    // The middle segment keeps its index 1 although its result is the first entry.
    EXPECT_EQ(hits[0].segmentIndex, 1u);
    // Two segments are refused, but one message is expected for the whole batch.
    EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kRefusedRay});
    EXPECT_EQ(GetIRaycast()->BatchRaycast(segments, 0, hits, 0xFFFFFFFFu, false), 0u);
}

TEST_F(PhysicsQueriesTest, BatchOverMoreThan256ShapesCastsAgainstTheFirst256)
{
    // 300 thin boxes across a long segment: only the scene's first 256 are candidates.
    for (int i = 0; i < 300; ++i)
        AddBox(MakeObject("slab", Vector3f(float(i), 0.0f, 0.0f)), Vector3f(0.1f, 1.0f, 1.0f));
    const SegmentBatchElement segment = Segment({-1.0f, 0.0f, 0.0f}, {301.0f, 0.0f, 0.0f});
    PhysicsKit::Shape* shapes[300];
    PhysicsKit::Bounds3 bounds{{-1.0f, -0.1f, -0.1f}, {301.0f, 0.1f, 0.1f}};
    // Asks the kit for the candidates directly, with bounds around the whole segment. Which 256
    // come first is the kit's choice, so the nearest face is worked out from them and not assumed
    // to be the slab at x = 0.
    const uint32_t candidates = GetPhysicsScene()->OverlapAABBShapes(bounds, PhysicsKit::kAllShapes, 256, shapes);
    ASSERT_EQ(candidates, 256u);
    float nearest = 1e30f;
    for (uint32_t i = 0; i < candidates; ++i)
        nearest = std::min(nearest, (shapes[i]->GetWorldBounds().min.x));
    BatchedRaycastHit hit;
    ASSERT_EQ(GetIRaycast()->BatchRaycast(&segment, 1, &hit, 0xFFFFFFFFu, false), 1u);
    // A tolerance is needed because the point is computed along a segment 302 units long, while
    // nearest comes from shape bounds.
    EXPECT_NEAR(hit.hit.point.x, nearest, 1e-4f);
}

// Adds nothing to the fixture; the separate suite name lets a test filter select the threaded test
// by itself.
class PhysicsRaycastThreadedTest : public PhysicsQueriesTest
{
};

// One batch on the main thread gives the expected result. Then four threads cast the same segments
// into the same scene, which nothing steps or changes meanwhile.
TEST_F(PhysicsRaycastThreadedTest, BatchFromFourThreadsGivesTheSingleThreadAnswer)
{
    for (int i = 0; i < 20; ++i)
    {
        // A grid of five columns and four rows, two units apart, so there are gaps of one unit
        // between the boxes.
        GameObject& object = MakeObject("box", Vector3f(float(i % 5) * 2.0f, float(i / 5) * 2.0f, 0.0f));
        AddBox(object);
    }
    std::vector<SegmentBatchElement> segments;
    for (int i = 0; i < 200; ++i)
    {
        const float x = float(i % 10) - 0.5f, y = float(i / 10) * 0.4f - 0.5f;
        segments.push_back(Segment({x, y, -5.0f}, {x + 0.3f, y, 5.0f}, i));
    }
    std::vector<BatchedRaycastHit> expected(segments.size());
    const size_t count = GetIRaycast()->BatchRaycast(segments.data(), segments.size(), expected.data(), 0xFFFFFFFFu, false);
    // Guards against a comparison that passes only because almost nothing was hit.
    ASSERT_GT(count, 20u);
    // All output is allocated before the threads start, and each thread writes only at its own
    // index, so the test needs no lock.
    std::vector<std::vector<BatchedRaycastHit>> results(4, std::vector<BatchedRaycastHit>(segments.size()));
    std::vector<size_t> counts(4, 0);
    std::vector<std::thread> threads;
    // t is captured by value because the loop changes it while threads run. The rest is captured
    // by reference and outlives the threads, which are joined below.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // Each round overwrites the last, so the comparison sees the final round; the repeats
            // make the threads overlap for longer.
            for (int round = 0; round < 5; ++round)
                counts[size_t(t)] = GetIRaycast()->BatchRaycast(segments.data(), segments.size(),
                                                                results[size_t(t)].data(), 0xFFFFFFFFu, false);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t)
    {
        ASSERT_EQ(counts[size_t(t)], count);
        for (size_t i = 0; i < count; ++i)
        {
            EXPECT_EQ(results[size_t(t)][i].segmentIndex, expected[i].segmentIndex);
            EXPECT_EQ(results[size_t(t)][i].hit.colliderInstanceID, expected[i].hit.colliderInstanceID);
            // Exact equality is meant: the same input has to give the same result on whichever
            // thread it runs.
            EXPECT_EQ(results[size_t(t)][i].hit.point.z, expected[i].hit.point.z);
        }
    }
}
} // namespace
