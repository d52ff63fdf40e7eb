// The wheel's surroundings: surface grip, the skid state over slips and kinds, the surface probe's kinds
// from material names and from hit triangles (the colour of the vertex actually read), a wheel without
// forces, the visual spin, and the skid-mark ring rebuilt into quads (one, two and three marks, the ring's
// wrap, cut strips, negative intensity, the runtime's errors, the order in which the buffers reach the mesh).

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Game/Vehicle/SurfaceProbe.h"
#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Renderer.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace wheeltest
{
namespace
{
namespace ke = kavraengine;
using game::SkidMarks;
using game::SkidState;
using game::SurfaceProbe;

std::string RaisedBy(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

// The mesh's buffer setters recorded in their order, each passed on to the engine.
namespace icall = kavraengine::icall;
std::vector<std::string>& SkidRecOrder()
{
    static std::vector<std::string> s_Order;
    return s_Order;
}
template <vantor::InternalCallSlot& Slot> const void*& SkidRecSaved()
{
    static const void* s_Saved = nullptr;
    return s_Saved;
}
template <vantor::InternalCallSlot& Slot, const char* Name>
void SkidRecSetter(vantor::Object* mesh, vantor::ManagedArray* value)
{
    SkidRecOrder().push_back(Name);
    vantor::InternalCall<void (*)(vantor::Object*, vantor::ManagedArray*)>(SkidRecSaved<Slot>())(mesh, value);
}
constexpr char kSkidRecVertices[] = "vertices", kSkidRecNormals[] = "normals", kSkidRecTangents[] = "tangents",
               kSkidRecTriangles[] = "triangles", kSkidRecColours[] = "colors", kSkidRecUvs[] = "uv";
template <vantor::InternalCallSlot& Slot, const char* Name> struct SkidRecSwap
{
    SkidRecSwap(const char* fullName)
    {
        const void* current = Slot.function.load();
        SkidRecSaved<Slot>() = current != nullptr ? current : vantor::ResolveInternalCall(fullName);
        Slot.function.store(vantor::InternalCallThunk<&SkidRecSetter<Slot, Name>>());
    }
    ~SkidRecSwap() { Slot.function.store(SkidRecSaved<Slot>()); }
};

class WheelTest : public gametest::GameTest
{
};

TEST_F(WheelTest, SurfaceGripByKind)
{
    const float grips[] = {1.0f, 1.0f, 0.92f, 0.75f, 1.0f, 1.0f};
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_EQ(game::SurfaceGrip::GetGrip(kind), grips[kind]) << kind;
    EXPECT_EQ(game::SurfaceGrip::GetGrip(-1), 1.0f);
    EXPECT_EQ(game::CarWheel::GetSurfaceGrip(3), 0.75f);
}

TEST_F(WheelTest, SkidStateOverSlipsAndKinds)
{
    const struct
    {
        int kind;
        float start, slip, lateral, expected;
    } rows[] = {
        {0, 0.0f, 2.0f, 1.0f, (2.0f * 1.0f + 2.0f) * 0.0002f}, // builds up
        {0, 0.6f, 0.5f, 3.0f, 0.51f},                          // below 1.05 held at 0.51
        {0, 0.6f, 1.05f, 3.0f, 0.6f + (6.0f + 1.05f) * 0.0002f},
        {1, 0.6f, 1.0f, 0.0f, 0.51f},  // below 1.01 on kind 1
        {1, 0.6f, 1.01f, 0.0f, 0.6f + 1.01f * 0.0002f},
        {0, 0.99995f, 100.0f, 0.0f, 1.0f}, // slip capped at 40, intensity at 1
        {2, 0.5f, 2.0f, 1.0f, 0.5f - 0.0001f},
        {3, 0.5f, 2.0f, 1.0f, 0.5f - 0.0001f},
        {4, 0.5f, 2.0f, 1.0f, 0.5f},
        {0, 0.5f, 0.04f, 1.0f, 0.48f},
        {2, 0.5f, -0.01f, 1.0f, 0.475f},
        {3, 0.5f, 0.0f, 1.0f, 0.47f},
        {4, 0.5f, 0.0f, 1.0f, 0.5f},
        {1, 0.01f, 0.0f, 0.0f, 0.0f}, // never below 0
    };
    for (const auto& row : rows)
    {
        vantor::Ref<SkidState> s = SkidState::New();
        s->intensity = row.start;
        s->Update(row.kind, row.slip, row.lateral);
        EXPECT_FLOAT_EQ(s->intensity, row.expected) << row.kind << " " << row.slip;
    }
}

TEST_F(WheelTest, MaterialNamesGiveKindsAndALaterMatchWins)
{
    const struct
    {
        const char* name;
        int kind;
    } rows[] = {{"Asphalt_01", 0}, {"Road", 0},          {"KerbRed", 1},     {"Rumble", 1},   {"Stripe", 1},
                {"Verge", 2},      {"DirtTrack", 2},     {"Grass", 3},       {"GravelTrap", 3}, {"PitLane", 4},
                {"Concrete", 4},   {"RoadGrass", 3},     {"GrassPit", 4},    {"Sky", 0},      {"", 0}};
    for (const auto& row : rows)
        EXPECT_EQ(SurfaceProbe::KindOfName(vantor::StringNew(row.name)), row.kind) << row.name;
}

// The hit triangle's sub-mesh and, on kind 3, the blue of the vertex the triangle's first index names. The
// indexed fixture has more triangles than vertices: triangle 3's first vertex (index 0) is blue, so the grass
// reads as verge, where checking 3t against the colour count would read blue 0.
TEST_F(WheelTest, TheProbeReadsTheColourOfTheVertexItNames)
{
    ::GameObject& object = MakeObject("Probe");
    SurfaceProbe* probe = AddScript<SurfaceProbe>(object);
    probe->subMeshCount = 3;
    probe->subMeshTriangles = vantor::ArrayOf<int32_t>::New(3);
    (*probe->subMeshTriangles)[0] = 2;  // triangles 0-1
    (*probe->subMeshTriangles)[1] = 4;  // 2-5
    (*probe->subMeshTriangles)[2] = 1;  // 6
    probe->materialKinds = vantor::ArrayOf<int32_t>::New(2); // shorter than the sub-meshes
    (*probe->materialKinds)[0] = 1;
    (*probe->materialKinds)[1] = 3;
    const int32_t indices[] = {0, 1, 2, 2, 1, 3, 0, 3, 2, 0, 2, 1, 3, 2, 1, 1, 0, 3, 2, 3, 0};
    probe->triangles = vantor::ArrayOf<int32_t>::New(21);
    for (int i = 0; i < 21; ++i)
        (*probe->triangles)[i] = indices[i];
    probe->vertexColours = vantor::ArrayOf<ke::Color32>::New(4);
    (*probe->vertexColours)[0] = ke::Color32{0, 0, 200, 255};
    (*probe->vertexColours)[3] = ke::Color32{0, 0, 127, 255};
    EXPECT_EQ(probe->KindOfTriangle(0), 1);
    EXPECT_EQ(probe->KindOfTriangle(3), 2); // grass, first vertex 0 blue 200
    EXPECT_EQ(probe->KindOfTriangle(4), 3); // grass, first vertex 3 blue 127
    EXPECT_EQ(probe->KindOfTriangle(5), 3); // grass, first vertex 1 without blue
    EXPECT_EQ(probe->KindOfTriangle(6), 0); // no material for the third sub-mesh
    EXPECT_EQ(probe->KindOfTriangle(7), 0); // past every sub-mesh
    EXPECT_EQ(probe->KindOfTriangle(-1), 1); // before every running count: the first sub-mesh
    // A mesh without colours still gives blue 0; a mesh without sub-meshes gives 0.
    probe->vertexColours = vantor::ArrayOf<ke::Color32>::New(0);
    EXPECT_EQ(probe->KindOfTriangle(3), 3);
    probe->subMeshCount = 0;
    EXPECT_EQ(probe->KindOfTriangle(0), 0);
}

TEST_F(WheelTest, AProbeWithoutATrackSetupRaisesNullReference)
{
    ::GameObject& object = MakeObject("Probe");
    SurfaceProbe* probe = AddScript<SurfaceProbe>(object);
    EXPECT_EQ(RaisedBy([&] { probe->Start(); }), "NullReferenceException");
}

TEST_F(WheelTest, AWheelWithoutForcesReportsNothing)
{
    gametest::CarRig rig;
    rig.Build();
    RunFrame();
    game::CarWheel* w = rig.wheel[0];
    w->longSlip = 0.7f;
    w->forcesEnabled = false;
    EXPECT_EQ(w->UpdateForces(), 0.0f);
    EXPECT_EQ(w->longSlip, 0.0f);
    // The wheel found its place in the rig.
    EXPECT_TRUE(w->isFront && w->isLeft && !w->isRear && !w->isRight);
    EXPECT_TRUE(rig.wheel[3]->isRear && rig.wheel[3]->isRight);
    EXPECT_EQ(w->GetTransform()->get_childCount(), 1);
    EXPECT_NE(w->pivot.Get(), nullptr);
    EXPECT_NE(w->spinner.Get(), nullptr);
    EXPECT_EQ(w->drivetrain.Get(), rig.drivetrain);
    EXPECT_NEAR(w->radius, 0.31595f, 1e-5f);
    EXPECT_NEAR(w->frontCircumference, 0.31595f * 2.0f * 3.1415927f, 1e-4f);
}

// The tyre knows no load: a wheel passes the axle's force only while it touches the ground. Lifted clear of
// it, the same step applies nothing and reports 0 (a lifted wheel pushing sideways rolled the car over).
TEST_F(WheelTest, AWheelOffTheGroundPassesNoForce)
{
    gametest::CarRig rig;
    rig.Build();
    RunFrames(30);
    game::CarWheel* w = rig.wheel[0];
    const auto step = [&]
    {
        rig.drivetrain->frontSlip = 0.05f;
        rig.drivetrain->frontForce = 4000.0f;
        return w->UpdateForces();
    };
    EXPECT_GT(step(), 1000.0f);
    EXPECT_TRUE(w->grounded);
    // Just within reach of the road still counts; beyond it nothing is applied.
    ke::Transform* t = w->GetTransform();
    const ke::Vector3 resting = t->get_position();
    t->set_position(ke::Vector3::Make(resting.x, resting.y + 0.05f, resting.z));
    EXPECT_GT(step(), 1000.0f);
    EXPECT_TRUE(w->grounded);
    t->set_position(ke::Vector3::Make(resting.x, resting.y + 0.5f, resting.z));
    EXPECT_EQ(step(), 0.0f);
    EXPECT_FALSE(w->grounded);
    EXPECT_EQ(w->longSlip, 0.05f) << "the axle's slip is still taken";
}

// The visual spin: the axle's surface speed over the circumference, in degrees per frame; the replay's speed
// while the car is frozen; no spin for a zero circumference.
TEST_F(WheelTest, TheVisualWheelSpins)
{
    gametest::CarRig rig;
    rig.Build();
    RunFrame();
    rig.drivetrain->enabled = false;
    game::CarWheel* front = rig.wheel[0];
    game::CarWheel* rear = rig.wheel[2];
    const float dt = 1.0f / 60.0f;
    const auto angleOf = [](game::CarWheel* w)
    {
        const ke::Vector3 forward = vantor::Ref<ke::Transform>(w->spinner)->GetForwardAxis();
        return std::atan2(-forward.y, forward.z) * 57.29578f;
    };
    rig.drivetrain->rearOmega = 2.0f / rig.drivetrain->rearRadius; // 2 m/s at the surface
    const float expected = dt * (rig.drivetrain->GetRearWheelSpeed() / rear->rearCircumference * 360.0f);
    rear->Spin();
    EXPECT_NEAR(angleOf(rear), expected, 1e-3f);
    EXPECT_NEAR(rear->GetSpinSpeed(), 2.0f, 1e-5f);
    rig.controller->frozen = true;
    rig.drivetrain->replayFrontSpeed = 3.0f;
    EXPECT_EQ(front->GetSpinSpeed(), 3.0f);
    const float before = angleOf(front);
    front->Spin();
    EXPECT_NEAR(angleOf(front) - before, dt * (3.0f / front->frontCircumference * 360.0f), 1e-3f);
    front->frontCircumference = 0.0f;
    const float still = angleOf(front);
    front->Spin();
    EXPECT_EQ(angleOf(front), still);
}

class SkidMarkTest : public gametest::GameTest
{
protected:
    SkidMarks* Make()
    {
        ::GameObject& object = *CreateGameObjectWithComponents("Marks", "Transform", "MeshFilter", nullptr);
        SkidMarks* marks = AddScript<SkidMarks>(object);
        RunFrame(); // Start
        return marks;
    }
    static int VertexCount(SkidMarks* marks) { return marks->mesh->get_vertexCount(); }
    static int IndexCount(SkidMarks* marks)
    {
        return int(vantor::Ref<vantor::ManagedArray>(marks->mesh->get_triangles())->Length());
    }
};

TEST_F(SkidMarkTest, OneTwoAndThreeMarksOfAStrip)
{
    SkidMarks* marks = Make();
    ASSERT_NE(marks->mesh.Get(), nullptr);
    const ke::Vector3 up{0.0f, 1.0f, 0.0f};
    int last = marks->AddSkidMark({0.0f, 0.0f, 0.0f}, up, 0.5f, -1);
    EXPECT_EQ(last, 0);
    RunFrame();
    EXPECT_EQ(VertexCount(marks), 0); // a strip's first section makes no quad
    last = marks->AddSkidMark({0.0f, 0.0f, 1.0f}, up, 2.0f, last);
    RunFrame();
    ASSERT_EQ(VertexCount(marks), 4);
    EXPECT_EQ(IndexCount(marks), 6);
    // The first quad has no length: the first section took the second's edges.
    auto& v = *marks->vertices;
    EXPECT_EQ(v[0].z, v[2].z);
    EXPECT_NEAR(v[0].y, 0.04f, 1e-6f);
    EXPECT_NEAR(std::fabs(v[0].x - v[1].x), 0.275f, 1e-6f);
    EXPECT_EQ((*marks->colours)[3].a, 1.0f); // the intensity capped at 1
    last = marks->AddSkidMark({0.0f, 0.0f, 2.0f}, up, 0.25f, last);
    RunFrame();
    ASSERT_EQ(VertexCount(marks), 8);
    const int expectedIndices[] = {4, 6, 5, 6, 7, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ((*marks->triangleIndices)[6 + i], expectedIndices[i]);
    EXPECT_EQ((*marks->vertices)[4].z, 1.0f);
    EXPECT_EQ((*marks->vertices)[6].z, 2.0f);
    EXPECT_EQ((*marks->uvs)[7].x, 1.0f);
    EXPECT_EQ((*marks->uvs)[7].y, 1.0f);
    EXPECT_EQ((*marks->tangents)[6].w, 1.0f);
    // Nothing new: no rebuild.
    marks->vertices = nullptr;
    RunFrame();
    EXPECT_EQ(marks->vertices.Get(), nullptr);
}

TEST_F(SkidMarkTest, TheRingWrapsAndCutStripsAndNegativeIntensityLayNothing)
{
    SkidMarks* marks = Make();
    const ke::Vector3 up{0.0f, 1.0f, 0.0f};
    EXPECT_EQ(marks->AddSkidMark({0, 0, 0}, up, -0.2f, -1), -1);
    EXPECT_EQ(marks->numMarks, 0);
    int last = -1;
    for (int i = 0; i < 129; ++i)
        last = marks->AddSkidMark({0.0f, 0.0f, float(i)}, up, 0.5f, last);
    EXPECT_EQ(last, 128);
    RunFrame();
    // 129 sections of one strip: the 129th overwrote the first; the quad whose predecessor was overwritten
    // (section 1's) is gone, and the overwriting section's own quad is kept.
    EXPECT_EQ(VertexCount(marks), 4 * 126);
    // A cut strip: a new strip starts from -1.
    marks->AddSkidMark({5.0f, 0.0f, 0.0f}, up, 0.5f, -1);
    RunFrame();
    EXPECT_EQ(VertexCount(marks), 4 * 125);
    marks->Reset();
    EXPECT_EQ(marks->numMarks, 0);
    RunFrame();
    last = marks->AddSkidMark({0, 0, 0}, up, 0.5f, -1);
    marks->AddSkidMark({0, 0, 1}, up, 0.5f, last);
    RunFrame();
    EXPECT_EQ(VertexCount(marks), 4); // marks after a reset are shown again
}

TEST_F(SkidMarkTest, MarksBeforeStartAndAnEmptyRingRaise)
{
    ::GameObject& object = *CreateGameObjectWithComponents("Marks", "Transform", "MeshFilter", nullptr);
    SkidMarks* marks = AddScript<SkidMarks>(object);
    EXPECT_EQ(RaisedBy([&] { marks->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, -1); }), "NullReferenceException");
    SkidMarks* empty = Make();
    empty->maxMarks = 0;
    EXPECT_EQ(RaisedBy([&] { empty->AddSkidMark({0, 0, 0}, {0, 1, 0}, 0.5f, -1); }), "IndexOutOfRangeException");
}

TEST_F(SkidMarkTest, TheBuffersAreAssignedInOrder)
{
    SkidMarks* marks = Make();
    const ke::Vector3 up{0.0f, 1.0f, 0.0f};
    marks->AddSkidMark({0, 0, 1}, up, 0.5f, marks->AddSkidMark({0, 0, 0}, up, 0.5f, -1));
    SkidRecOrder().clear();
    {
        SkidRecSwap<icall::Mesh_set_vertices, kSkidRecVertices> a("KavraEngine.Mesh::set_vertices(KavraEngine.Vector3[])");
        SkidRecSwap<icall::Mesh_set_normals, kSkidRecNormals> b("KavraEngine.Mesh::set_normals(KavraEngine.Vector3[])");
        SkidRecSwap<icall::Mesh_set_tangents, kSkidRecTangents> c("KavraEngine.Mesh::set_tangents(KavraEngine.Vector4[])");
        SkidRecSwap<icall::Mesh_set_triangles, kSkidRecTriangles> d("KavraEngine.Mesh::set_triangles(System.Int32[])");
        SkidRecSwap<icall::Mesh_set_colors, kSkidRecColours> e("KavraEngine.Mesh::set_colors(KavraEngine.Color[])");
        SkidRecSwap<icall::Mesh_set_uv, kSkidRecUvs> f("KavraEngine.Mesh::set_uv(KavraEngine.Vector2[])");
        marks->LateUpdate();
    }
    EXPECT_EQ(SkidRecOrder(), (std::vector<std::string>{"vertices", "normals", "tangents", "triangles", "colors", "uv"}));
    EXPECT_EQ(VertexCount(marks), 4); // passed on to the mesh
    EXPECT_EQ(IndexCount(marks), 6);
}
} // namespace
} // namespace wheeltest
