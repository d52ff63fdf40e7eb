// The race scene's objects with real physics: a kinematic car body driven through a group of three trigger
// zones, the knock of boxes and cones (the push read from the knocked body's velocity change over one
// step, and a real hit), the parking zone's wheel count, ground conforming (the mask, unrotated offsets,
// a vertex above nothing), the ground follower and the track-variant material.

#include <cmath>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Race/Knockables.h"
#include "Game/Race/SceneObjects.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/TriggerZones.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Tags/TagManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Rigidbody.h"

namespace sceneobjecttest
{
namespace
{
namespace ke = kavraengine;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;

// The length of the physics step one RunFrame is expected to take. The expected velocities are
// force x kStep / mass, so a different step length would break them.
constexpr float kStep = 1.0f / 60.0f;
// Given a name in the ground test and used there for a collider the ground rays must ignore.
constexpr int kOtherLayer = 13;

// The tests set up native bodies and colliders, let RunFrame step the physics and send the script
// messages, then read the result from the native side. Where one message is under test it is
// called directly with a hand-made argument.
class SceneObjectTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        // Registered before any test body runs, so that a knockable finds the material by its
        // resource name. The cone test compares instance IDs with this very object.
        knockMaterial = static_cast<PhysicMaterial*>(
            ::Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        AddResource(game::texts::kKnockablePhysicMaterial, *knockMaterial);
    }
    void TearDown() override
    {
        // The static reference outlives the test, so it is dropped before the base class tears the
        // scene down.
        game::TriggerGroup::instance = nullptr;
        ServicesTest::TearDown();
    }
    // The size goes to the collider, not to the transform's scale. There is no Rigidbody, so the
    // box is static until a test adds one.
    static ::GameObject& Box(const char* name, const Vector3f& position, const Vector3f& size)
    {
        ::GameObject& object = MakeChild(name, nullptr, position, "BoxCollider");
        object.QueryComponent<BoxCollider>()->SetSize(size);
        return object;
    }
    // A mesh of the vertices (no triangles) on a mesh filter of a new object at the position.
    static ::GameObject& MeshObject(const char* name, const Vector3f& position,
                                    const std::vector<Vector3f>& vertices)
    {
        auto* mesh = static_cast<Mesh*>(
            ::Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        // A mesh created by class ID is taken through Reset and OnAfterLoad by hand before it gets
        // its vertices.
        mesh->Reset();
        mesh->OnAfterLoad(4);
        mesh->SetVertices(vertices.data(), vertices.size());
        ::GameObject& object = MakeChild(name, nullptr, position, "MeshFilter");
        // The filter refers to its mesh by instance ID, not by pointer.
        object.QueryComponent<MeshFilter>()->SetSharedMesh(mesh->GetInstanceID());
        return object;
    }
    // Reads the mesh the filter holds at the time of the call, so it has to be called after the
    // script's frame to see moved vertices. The vector is sized first because GetVertices fills a
    // plain buffer.
    static std::vector<Vector3f> VerticesOf(::GameObject& object)
    {
        Mesh* mesh = object.QueryComponent<MeshFilter>()->GetSharedMesh();
        std::vector<Vector3f> out(mesh->GetVertexCount());
        mesh->GetVertices(out.data());
        return out;
    }

    PhysicMaterial* knockMaterial = nullptr;
};

TEST_F(SceneObjectTest, ZonesFireOncePerPassUntilResetAll)
{
    ::GameObject& root = MakeChild("Zones", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    std::vector<game::TriggerZone*> zones;
    for (int i = 0; i < 3; ++i)
    {
        ::GameObject& zone =
            MakeChild("Zone", &root, Vector3f(0.0f, 0.0f, 10.0f * float(i + 1)), "BoxCollider");
        // One unit thick along z: the zones cover 9.5 to 10.5, 19.5 to 20.5 and 29.5 to 30.5.
        zone.QueryComponent<BoxCollider>()->SetSize(Vector3f(6.0f, 6.0f, 1.0f));
        zones.push_back(AddBehaviour<game::TriggerZone>(zone));
    }
    // Added after the children because the group gathers its zones as it wakes. The checks below
    // run before any frame and already find all three.
    game::TriggerGroup* group = AddBehaviour<game::TriggerGroup>(root);
    EXPECT_EQ(game::TriggerGroup::instance.Get(), group);
    ASSERT_EQ(group->zones->Count(), 3);
    servicestest::CallCounter* passed = servicestest::NewCounter();
    // Counts calls across the whole group, so the expected numbers are totals over all three
    // zones.
    group->onZonePassed = servicestest::CountingAction(passed);

    ::GameObject& body =
        Box(game::texts::kCarBodyName, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AddComponent(body, ClassID::Rigidbody, nullptr, nullptr);
    // Kinematic, so the body goes exactly where its transform is put, with no gravity or push, and
    // still sets off triggers.
    body.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    ::GameObject& spectator = Box("Spectator", Vector3f(3.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AddComponent(spectator, ClassID::Rigidbody, nullptr, nullptr);
    spectator.QueryComponent<Rigidbody>()->SetIsKinematic(true);
    // One frame at the start, where the body is clear of the nearest zone, shows that nothing
    // fires without a pass.
    RunFrame();
    for (game::TriggerZone* zone : zones)
        EXPECT_FALSE(zone->fired);
    // Over 40 units each frame moves the body 1 unit. With a body 1 long and zones 1 thick it
    // can't jump over a zone between two steps.
    auto drive = [&](float from, float to)
    {
        const int frames = 40;
        // Counting from 1 makes the last frame land on the end point and leaves out the start,
        // where the body already is.
        for (int f = 1; f <= frames; ++f)
        {
            const float z = from + (to - from) * float(f) / float(frames);
            body.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, z));
            // The spectator shares the car body's place. Two kinematic bodies don't push each
            // other apart, so the overlap doesn't disturb the path.
            spectator.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, z + 0.0f));
            RunFrame();
        }
    };
    // Ends at 40, well past the last zone, so the body has left all three before it turns back.
    drive(0.0f, 40.0f);
    EXPECT_EQ(passed->calls, 3);
    for (game::TriggerZone* zone : zones)
        EXPECT_TRUE(zone->fired);
    drive(40.0f, 0.0f); // every zone has fired this lap
    EXPECT_EQ(passed->calls, 3);
    // The body is back at 0, outside the zones, so the next drive gives fresh enter messages; the
    // flags alone held the count at 3.
    game::TriggerGroup::ResetAll();
    for (game::TriggerZone* zone : zones)
        EXPECT_FALSE(zone->fired);
    drive(0.0f, 40.0f);
    // Three from the first drive, none from the way back, three after the reset.
    EXPECT_EQ(passed->calls, 6);
}

TEST_F(SceneObjectTest, GroupChildWithoutZoneStopsTheWiring)
{
    ::GameObject& root = MakeChild("Zones", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    AddBehaviour<game::TriggerZone>(MakeChild("Zone", &root, Vector3f(0.0f, 0.0f, 0.0f), "BoxCollider"));
    // Placed between two good zones: the child before it shows what is wired, the one after it
    // that the walk doesn't go on.
    MakeChild("Bare", &root, Vector3f(0.0f, 0.0f, 5.0f));
    AddBehaviour<game::TriggerZone>(MakeChild("Zone", &root, Vector3f(0.0f, 0.0f, 10.0f), "BoxCollider"));
    // The wake-up stops at the child without a zone; the first zone stays wired.
    game::TriggerGroup* group = AddBehaviour<game::TriggerGroup>(root);
    EXPECT_EQ(group->zones->Count(), 1);
    // Called directly, the wake-up lets the exception through to the test, whereas adding the
    // script above returned as normal.
    EXPECT_EQ(RaisedBy([&] { group->Awake(); }), "NullReferenceException");
    // Awake adds to the list without emptying it, so the first zone is in it twice: 1 + 1 = 2.
    EXPECT_EQ(group->zones->Count(), 2); // the first child again, then the walk stops
}

// The push of one car-body hit, read from the knocked body's velocity change over the next step
// (gravity off): force = car velocity x k + up x k x lift, k = min(|relative velocity|, 20).
TEST_F(SceneObjectTest, KnockPushesByImpactSpeed)
{
    // k is written out per row and not worked out in the test. In the cone row |(-3, 0, 4)| = 5,
    // so the force is 5 x 5 = 25 along x and 5 x 18 = 90 up; on 0.8 kg over 1/60 s that adds about
    // 0.52 and 1.875 to the velocity.
    const struct
    {
        bool cone;
        Vector3f carVelocity, relative;
        float k, lift, mass;
    } rows[] = {
        {false, {0.0f, 0.0f, 30.0f}, {0.0f, 0.0f, -30.0f}, 20.0f, 20.0f, 1.0f}, // clamped
        {true, {5.0f, 0.0f, 0.0f}, {-3.0f, 0.0f, 4.0f}, 5.0f, 18.0f, 0.8f},     // upward term 90
        {false, {0.0f, 0.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, 20.0f, 1.0f},     // a touch: no push
    };
    for (const auto& row : rows)
    {
        ::GameObject& knocked = MakeChild("Knockable", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        // Both arms are cast to the shared base so that the conditional has one type; row.cone
        // decides the cast back before the message is called.
        ke::Component* script = row.cone
                                    ? static_cast<ke::Component*>(AddBehaviour<game::KnockableCone>(knocked))
                                    : static_cast<ke::Component*>(AddBehaviour<game::KnockableBox>(knocked));
        ::GameObject& car =
            Box(game::texts::kCarBodyName, Vector3f(100.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
        // The car stands 100 units away, so no real contact takes place and the hand-made hit is
        // the only push.
        AddComponent(car, ClassID::Rigidbody, nullptr, nullptr);
        car.QueryComponent<Rigidbody>()->SetUseGravity(false);
        // The test adds no Rigidbody to the knocked object. It comes from the script, and is
        // looked up only after this frame.
        RunFrame();
        Rigidbody* body = knocked.QueryComponent<Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FLOAT_EQ(body->GetMass(), row.mass);
        EXPECT_EQ(body->GetCollisionDetectionMode(), 1);
        // The frame above ran with gravity on. Without clearing the speed it left behind, the
        // velocity read later would not be the push alone.
        body->SetUseGravity(false);
        body->SetVelocity(Vector3f(0.0f, 0.0f, 0.0f));
        car.QueryComponent<Rigidbody>()->SetVelocity(row.carVelocity);
        const Vector3f before = knocked.GetTransform().GetPosition();

        // The relative velocity is given apart from the car's own, which separates the two roles:
        // the relative speed sets only the strength, the car's velocity the direction. In the cone
        // row the relative x is -3, yet the push goes to +x.
        vantor::Ref<ke::Collision> hit = vantor::New<ke::Collision>();
        hit->m_RelativeVelocity = ke::Vector3{row.relative.x, row.relative.y, row.relative.z};
        hit->m_Rigidbody = WrapperOf<ke::Rigidbody>(car.QueryComponent<Rigidbody>());
        hit->m_Collider = WrapperOf<ke::Collider>(car.QueryComponent<BoxCollider>());
        if (row.cone)
            static_cast<game::KnockableCone*>(script)->OnCollisionEnter(hit.Get());
        else
            static_cast<game::KnockableBox*>(script)->OnCollisionEnter(hit.Get());
        // A force changes the velocity only when the physics steps, so it is read after this
        // frame.
        RunFrame();
        const Vector3f dv = body->GetVelocity();
        // Turns a force into the velocity gained in one step; with 1 kg the clamped row gets 600 /
        // 60 = 10 along z and 400 / 60, about 6.67, up.
        const float perStep = kStep / row.mass;
        EXPECT_NEAR(dv.x, row.carVelocity.x * row.k * perStep, 1e-3f) << row.k;
        EXPECT_NEAR(dv.y, row.k * row.lift * perStep, 1e-3f) << row.k;
        EXPECT_NEAR(dv.z, row.carVelocity.z * row.k * perStep, 1e-3f) << row.k;
        // Moved on by a twentieth of the car's velocity, then by the step at the new velocity.
        const Vector3f moved = knocked.GetTransform().GetPosition() - before;
        // In the clamped row z moves 30 x 0.05 = 1.5 at once and 10 / 60 in the step, about 1.667
        // in all. The touch row gets no push but still moves 2 x 0.05 = 0.1.
        EXPECT_NEAR(moved.x, row.carVelocity.x * 0.05f + dv.x * kStep, 1e-3f);
        EXPECT_NEAR(moved.z, row.carVelocity.z * 0.05f + dv.z * kStep, 1e-3f);
        // The next row puts new objects in the same two places, so the old ones have to be gone or
        // they would collide with them.
        DestroyGameObjectHierarchy(knocked);
        DestroyGameObjectHierarchy(car);
        RunFrame();
    }
}

TEST_F(SceneObjectTest, ConeCollidersAndOnlyTheCarKnocks)
{
    ::GameObject& cone = MakeChild("Cone", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    game::KnockableCone* script = AddBehaviour<game::KnockableCone>(cone);
    RunFrame();
    // The cone has two colliders of the same type, so the component list is walked. It keeps the
    // order they were added in: the tall thin box first, the flat foot second.
    std::vector<BoxCollider*> boxes;
    for (int i = 0; i < cone.GetComponentCount(); ++i)
        if (auto* box = dynamic_cast<BoxCollider*>(&cone.GetComponentAtIndex(i)))
            boxes.push_back(box);
    ASSERT_EQ(boxes.size(), 2u);
    // The cone stands along its local z: this box reaches from about 0.004 to 0.764, and the foot
    // below from 0 to 0.04.
    EXPECT_EQ(boxes[0]->GetCenter(), Vector3f(0.0f, 0.0f, 0.3840554f));
    EXPECT_EQ(boxes[0]->GetSize(), Vector3f(0.08f, 0.08f, 0.76f));
    EXPECT_EQ(boxes[1]->GetCenter(), Vector3f(0.0f, 0.0f, 0.02f));
    EXPECT_EQ(boxes[1]->GetSize(), Vector3f(0.53f, 0.53f, 0.04f));
    for (BoxCollider* box : boxes)
        EXPECT_EQ(box->GetMaterialInstanceID(), knockMaterial->GetInstanceID());

    ::GameObject& other = Box("Spectator", Vector3f(50.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f));
    AddComponent(other, ClassID::Rigidbody, nullptr, nullptr);
    vantor::Ref<ke::Collision> hit = vantor::New<ke::Collision>();
    // Fast enough to reach the full strength of 20 if it came from the car; only the name of the
    // body differs.
    hit->m_RelativeVelocity = ke::Vector3{0.0f, 0.0f, 30.0f};
    hit->m_Rigidbody = WrapperOf<ke::Rigidbody>(other.QueryComponent<Rigidbody>());
    const Vector3f before = cone.GetTransform().GetPosition();
    script->OnCollisionEnter(hit.Get());
    EXPECT_EQ(cone.GetTransform().GetPosition(), before);
    // A null collision raises; it is not quietly passed over.
    EXPECT_EQ(RaisedBy([&] { script->OnCollisionEnter(nullptr); }), "NullReferenceException");
}

TEST_F(SceneObjectTest, RealHitThrowsTheBoxUpAndOn)
{
    ::GameObject& crate = MakeChild("Crate", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    AddBehaviour<game::KnockableBox>(crate);
    ::GameObject& car =
        Box(game::texts::kCarBodyName, Vector3f(0.0f, 0.0f, -3.0f), Vector3f(1.8f, 1.0f, 1.0f));
    AddComponent(car, ClassID::Rigidbody, nullptr, nullptr);
    Rigidbody* carBody = car.QueryComponent<Rigidbody>();
    // At 1200 to 1 the crate hardly slows the car, so the speed at the hit stays close to 30.
    carBody->SetMass(1200.0f);
    carBody->SetUseGravity(false);
    RunFrame();
    // Possible only after the frame above, since the crate's Rigidbody is made by its script.
    crate.QueryComponent<Rigidbody>()->SetUseGravity(false);
    carBody->SetVelocity(Vector3f(0.0f, 0.0f, 30.0f));
    float rise = 0.0f;
    // The car covers 30 / 60 = 0.5 units a frame, so 12 frames are enough for the gap of 2.5 in
    // front of it. The loop stops at the first upward speed, before later contacts can change it.
    for (int f = 0; f < 12 && rise <= 0.0f; ++f)
    {
        RunFrame();
        rise = crate.QueryComponent<Rigidbody>()->GetVelocity().y;
    }
    // k = 20: an upward push of 400 N over one step on 1 kg, the car's hit carries it on along z.
    EXPECT_GT(rise, 400.0f * kStep * 0.5f);
    // The shift of a twentieth of the car's velocity, about 1.5, already takes the crate past 1.
    EXPECT_GT(crate.GetTransform().GetPosition().z, 1.0f);
}

TEST_F(SceneObjectTest, ParkingCountsWheelNames)
{
    ::GameObject& zone = MeshObject("Parking", Vector3f(0.0f, 0.0f, 0.0f), {{0.0f, 0.0f, 0.0f}});
    // The enter and leave messages are called directly below, so the zone needs no collider and
    // its one-vertex mesh has no shape that matters.
    game::ParkingZone* parking = AddBehaviour<game::ParkingZone>(zone);
    RunFrame();
    const char* names[] = {game::texts::kWheelNameFL, game::texts::kWheelNameFR, game::texts::kWheelNameRL,
                           game::texts::kWheelNameRR, "Body"};
    // Four wheels and one other part, 3 units apart and far from the zone, so that physics adds no
    // messages of its own. Only the names tell them apart.
    ke::Collider* colliders[5];
    for (int i = 0; i < 5; ++i)
        colliders[i] = WrapperOf<ke::Collider>(
            Box(names[i], Vector3f(100.0f + 3.0f * float(i), 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f))
                .QueryComponent<BoxCollider>());
    // The steps build on each other and must stay in this order. Touches are counted, not
    // different wheels: the first wheel entering twice gives 5. In every row the flag is set just
    // when the count is 4 or more.
    const struct
    {
        bool enter;
        int collider;
        int count;
        bool allIn;
    } steps[] = {
        {true, 0, 1, false},  {true, 4, 1, false},  {true, 1, 2, false},
        {true, 2, 3, false},  {true, 3, 4, true}, // the fourth wheel
        {true, 0, 5, true},                       // a wheel touching twice
        {false, 0, 4, true},                      // 5 before the leave: still set
        {false, 4, 4, true},                      // not a wheel
        {false, 1, 3, false},                     // one wheel out
        {true, 1, 4, true},   {false, 2, 3, false},
    };
    for (const auto& step : steps)
    {
        if (step.enter)
            parking->OnTriggerEnter(colliders[step.collider]);
        else
            parking->OnTriggerExit(colliders[step.collider]);
        EXPECT_EQ(parking->wheelCount, step.count);
        EXPECT_EQ(parking->allWheelsIn, step.allIn) << step.count;
    }
}

TEST_F(SceneObjectTest, GroundConformingByLayerAndUnrotatedOffsets)
{
    RegisterDefaultLayer(kOtherLayer, "RaceTestOther");
    Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(10.0f, 1.0f, 100.0f)); // top at y = 0, layer 0
    ::GameObject& roof = Box("Roof", Vector3f(0.0f, 2.0f, 0.0f), Vector3f(10.0f, 1.0f, 100.0f));
    // The roof spans y = 1.5 to 2.5, between the decal at 5 and the ground at 0. If it counted as
    // ground, the vertices under it would stop at 2.5.
    roof.SetLayer(kOtherLayer); // not a ground layer: the rays pass it
    // A ramp on the ground: 45 degrees about z, its top face through (3, 1) rising towards -x.
    ::GameObject& ramp = Box("Ramp", Vector3f(4.0f, 0.0f, 0.0f), Vector3f(2.0f, 2.0f, 100.0f));
    // The angles are in radians. Turned by 45 degrees, the 2 x 2 section stands on its corner,
    // with its top edge at half the diagonal, sqrt 2, above x = 4.
    ramp.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, 0.0f, float(M_PI) / 4.0f)));
    ::GameObject& decal = MeshObject("Decal", Vector3f(0.0f, 5.0f, 0.0f),
                                     {{0.0f, 0.0f, 0.0f},
                                      {-2.0f, 1.0f, 3.0f},
                                      {0.0f, 0.0f, 20.0f},
                                      {20.0f, 0.0f, 0.0f},
                                      {4.0f, 0.0f, 0.0f}});
    // Turned a quarter about y: a rotated (20, 0, 0) would lie over the ground at z = -20.
    decal.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, float(M_PI) / 2.0f, 0.0f)));
    // The boxes go through a frame before the conforming script is added, so that its rays meet
    // them in their final places.
    RunFrame();
    game::GroundConformMesh* conform = AddBehaviour<game::GroundConformMesh>(decal);
    RunFrame();
    const std::vector<Vector3f> v = VerticesOf(decal);
    ASSERT_EQ(v.size(), 5u);
    // The vertices are stored relative to the decal: ground height 0 less the decal's own height 5
    // gives -5.
    EXPECT_NEAR(v[0].y, -5.0f, 1e-3f); // down to the ground through the roof
    EXPECT_NEAR(v[1].y, -5.0f, 1e-3f); // the offset's own height drops with it
    EXPECT_NEAR(v[2].y, -5.0f, 1e-3f);
    // With the rotation applied the offset would land at (0, -20), over the ground, and give -5.
    // The -10 of a vertex without ground shows that the offset is used unrotated.
    EXPECT_EQ(v[3].y, -10.0f);                           // above nothing
    EXPECT_NEAR(v[4].y, -5.0f + std::sqrt(2.0f), 1e-3f); // on the ramp's apex (4, sqrt 2)
    EXPECT_EQ(v[3].x, 20.0f);
    ASSERT_TRUE(conform->mesh);
    EXPECT_EQ(conform->vertices->Count(), 5);
    // Without a mesh filter: nothing.
    game::GroundConformMesh* bare =
        AddBehaviour<game::GroundConformMesh>(MakeChild("Bare", nullptr, Vector3f(0.0f, 0.0f, 0.0f)));
    RunFrame();
    EXPECT_FALSE(bare->meshFilter);
    servicestest::CallCounter* events = servicestest::NewCounter();
    // With no handler set Notify does nothing, so the count stays at 1 after the second call.
    conform->Notify();
    conform->onEvent = servicestest::CountingAction(events);
    conform->Notify();
    EXPECT_EQ(events->calls, 1);
}

TEST_F(SceneObjectTest, FollowerSitsOnTheGroundTurnedLikeItsTarget)
{
    Box("Ground", Vector3f(0.0f, -0.5f, 0.0f), Vector3f(100.0f, 1.0f, 100.0f));
    ::GameObject& target = MakeChild("Target", nullptr, Vector3f(2.0f, 3.0f, 1.0f));
    target.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, float(M_PI) / 6.0f, 0.0f)));
    ::GameObject& shadow = MakeChild("Shadow", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    game::GroundFollower* follower = AddBehaviour<game::GroundFollower>(shadow);
    RunFrame();
    // The target is given only after a first frame, so the follower picks it up while already
    // running.
    follower->target = WrapperOf<ke::Transform>(&target.GetTransform());
    RunFrame();
    const Vector3f p = shadow.GetTransform().GetPosition();
    // x and z come from the target and y from the ground below it: (2, 3, 1) becomes (2, 0, 1).
    EXPECT_NEAR(p.x, 2.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.z, 1.0f, 1e-4f);
    EXPECT_NEAR(follower->groundNormal.y, 1.0f, 1e-4f);
    // On flat ground the normal points straight up, so the target's turn of 30 degrees about y
    // comes through unchanged.
    const Vector3f euler = QuaternionToEuler(shadow.GetTransform().GetRotation());
    EXPECT_NEAR(euler.y, float(M_PI) / 6.0f, 1e-3f);
    // Over nothing: the zero point.
    target.GetTransform().SetPosition(Vector3f(500.0f, 3.0f, 0.0f));
    RunFrame();
    EXPECT_EQ(shadow.GetTransform().GetPosition(), Vector3f(0.0f, 0.0f, 0.0f));
}

TEST_F(SceneObjectTest, VariantMaterialByTrackVariant)
{
    // The globals have to be set up before the current track is read and replaced.
    game::GameGlobals::EnsureInitialized();
    // The current track is static, so the old one is put back at the end. The loop uses EXPECT and
    // not ASSERT, so a failed check still reaches that line.
    vantor::Ref<game::TrackDefinition> saved = game::GameGlobals::CurrentTrack;
    // 1, 4 and 6 are valid, and 0 and 7 lie just outside the range on either side.
    for (int variant : {0, 1, 4, 6, 7})
    {
        vantor::Ref<game::TrackDefinition> track = game::TrackDefinition::New();
        track->backdropVariant = variant;
        // Set before the script is added, so the variant is in place whenever the script reads it.
        game::GameGlobals::CurrentTrack = track;
        ::GameObject& object = MakeChild("Backdrop", nullptr, Vector3f(0.0f, 0.0f, 0.0f), "MeshRenderer");
        game::TrackVariantMaterial* switcher = AddBehaviour<game::TrackVariantMaterial>(object);
        vantor::Ref<ke::Material> materials[6];
        for (int i = 0; i < 6; ++i)
        {
            auto* material = static_cast<NamedObject*>(
                ::Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
            material->SetName(("Variant" + std::to_string(i + 1)).c_str());
            materials[i] = WrapperOf<ke::Material>(material);
        }
        // The materials are assigned after the script is added and before the frame, so the choice
        // has to fall in that frame.
        switcher->material1 = materials[0];
        switcher->material2 = materials[1];
        switcher->material3 = materials[2];
        switcher->material4 = materials[3];
        switcher->material5 = materials[4];
        switcher->material6 = materials[5];
        RunFrame();
        // Variants count from 1 and the array from 0: variant 4 expects materials[3], while 0 and
        // 7 fall back to the first.
        const int expected = variant >= 1 && variant <= 6 ? variant : 1;
        EXPECT_EQ(object.QueryComponent<Renderer>()->GetMaterial(0).GetInstanceID(),
                  materials[expected - 1]->GetInstanceID())
            << variant;
    }
    game::GameGlobals::CurrentTrack = saved;
}
} // namespace
} // namespace sceneobjecttest
