// Cloth and InteractiveCloth over the kit's cloth: the shared random generator and its restart after a level
// load, the mesh preparation (welding, the vertex map, capacities, normals, world space, the refusals), the
// range-checked setters, the pause reasons, tearing into the render buffers, pressure, attachments and the
// rebuilds, the stored form; a cloth falling onto a box against the same cloth made with plain kit calls.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>

#include "Platform/PhysicsKit/Cloth.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"
#include "Runtime/Foundation/Behaviour/Behaviour.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/CollisionMeshData.h"
#include "Runtime/Physics/InteractiveCloth.h"
#include "Runtime/Physics/MemoryStream.h"
#include "Runtime/Physics/Tests/PhysicsTestSupport.h"

using namespace physicstest;
using Kavra::ClothAttachment;
using Kavra::InteractiveCloth;

namespace
{
// These texts are compared whole with what a ScopedLogCapture caught, as a list, so a reworded
// message or a second one fails the tests as surely as a missing one.
constexpr const char* kGreaterThanZero = "value must be greater than 0";
constexpr const char* kNotNegative = "value must be greater than or equal to 0";
constexpr const char* kAtMostOne = "value must be smaller than or equal to 1";
constexpr const char* kNeedsNormals = "Cloth simulation requires normals!";
constexpr const char* kFailedCooking = "Failed cooking cloth";

// A stand-in under the mesh class's ID (meshes come with their own subsystem); the reader below hands out
// the source registered for its instance ID.
class MeshStand : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = ClassID::Mesh;
    static constexpr bool kIsAbstract = false;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<MeshStand>(); }
    MeshStand(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

// The map sits in a function so that it is built on first use. It outlives a single test, which is
// why the fixture clears it both in SetUp and in TearDown.
std::map<int, MeshCollisionSource>& Sources()
{
    static std::map<int, MeshCollisionSource> s_Sources;
    return s_Sources;
}

// Serves as the engine's mesh reader for these tests. The source is copied out, so what a caller
// does with its copy leaves the registered one as it was. An object without an entry gives false
// and `source` stays untouched.
bool ReadSource(Object& mesh, MeshCollisionSource& source)
{
    auto found = Sources().find(mesh.GetInstanceID());
    if (found == Sources().end())
        return false;
    source = found->second;
    return true;
}

// A grid of n x n vertices `spacing` apart in the x-z plane, normals up, UVs over [0, 1]; two triangles
// per cell (wound so their normal points up).
MeshCollisionSource Grid(int n, float spacing)
{
    MeshCollisionSource source;
    MeshCollisionSource::SubMesh part;
    // Vertices are laid out row by row, so vertex (i, j) has the index j * n + i. Grid(3, 0.5)
    // gives 9 vertices, the last at (1, 0, 1). n must be at least 2, since the UVs divide by n -
    // 1.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            source.vertices.push_back(Vector3f(float(i) * spacing, 0.0f, float(j) * spacing));
            source.normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
            source.uv0.push_back(Vector2f(float(i) / float(n - 1), float(j) / float(n - 1)));
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            // The corners of one cell: for n = 3 the first cell has a = 0, b = 1, c = 3, d = 4 and
            // gives the triangles 0 3 1 and 1 3 4. The edge a to c runs along z and a to b along
            // x, and z cross x is +y, hence the order a, c, b. The 16-bit indices limit n to 256.
            const uint16_t a = uint16_t(j * n + i), b = uint16_t(a + 1), c = uint16_t(a + n),
                           d = uint16_t(c + 1);
            part.indices.insert(part.indices.end(), {a, c, b, b, c, d});
        }
    source.subMeshes.push_back(part);
    return source;
}

// Two triangles of a unit quad with the shared edge's vertices duplicated (vertices 4 and 5 repeat 1
// and 2): `seamUV` gives the duplicates UVs of their own.
MeshCollisionSource SplitQuad(bool seamUV)
{
    MeshCollisionSource source;
    // Vertex 4 lies where vertex 1 does and vertex 5 where vertex 2 does, so welding by position
    // leaves four vertices.
    source.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}};
    source.normals.assign(6, Vector3f(0.0f, 1.0f, 0.0f));
    source.uv0 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}};
    // Only vertex 4 changes. Vertex 5 still agrees with vertex 2 in position and UV, so this
    // source tells whether one differing UV is enough to keep the render vertices apart.
    if (seamUV)
        source.uv0[4] = Vector2f(0.5f, 0.5f);
    source.colors.assign(6, ColorRGBA32(10, 20, 30, 40));
    MeshCollisionSource::SubMesh part;
    // The second triangle goes through the duplicates. Welded, with 4 becoming 1 and 5 becoming 2,
    // the list reads 0 2 1 1 2 3.
    part.indices = {0, 2, 1, 4, 5, 3};
    source.subMeshes.push_back(part);
    return source;
}

// Starts a fresh engine for each test. A test registers a source with MakeMesh, gets back an
// instance ID, hands it to MakeCloth for a loaded component, and moves time on with Step. The mesh
// data reaches the component through the reader set in SetUp, so a mesh made in another way has no
// source.
class ClothTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = StartPhysicsEngine([] { RegisterClassCallbacksOf<MeshStand>(); });
        SetCollisionMeshSourceReader(&ReadSource);
        Sources().clear();
    }
    void TearDown() override
    {
        // The engine stops first, while the reader and the sources are still in place. The reader
        // is global, so it is unset afterwards and does not carry over into tests outside this
        // fixture.
        StopPhysicsEngine();
        SetCollisionMeshSourceReader(nullptr);
        Sources().clear();
    }

    static int MakeMesh(const MeshCollisionSource& source)
    {
        Object* mesh = Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault);
        Sources()[mesh->GetInstanceID()] = source;
        // The ID is written after the copy, which would otherwise overwrite it with the one in
        // `source`. The argument itself stays unchanged, so one source can be registered as
        // several meshes.
        Sources()[mesh->GetInstanceID()].meshInstanceID = mesh->GetInstanceID();
        return mesh->GetInstanceID();
    }

    // An interactive cloth on a new game object; `configure` sets its fields before it is loaded.
    template <class Configure>
    static InteractiveCloth& MakeCloth(int meshID, Configure configure, const Vector3f& position = Vector3f())
    {
        GameObject& gameObject = MakeObject("cloth", position);
        EngineString error;
        auto* cloth = static_cast<InteractiveCloth*>(
            AddComponent(gameObject, ClassID::InteractiveCloth, nullptr, &error));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
        // function has to return a reference.
        EXPECT_NE(cloth, nullptr) << error.c_str();
        cloth->SetMesh(meshID);
        // The settings go in between the mesh and the load, so they are part of the kit cloth's
        // description from the start. Setting them after the load would test the live setters
        // instead. Since the mesh is already set here, `configure` may also replace it.
        configure(*cloth);
        // The load builds the kit cloth. With a mesh it cannot use, the component still comes
        // back, only with a null GetKitCloth(), and so the tests that need a cloth check that
        // pointer first.
        cloth->OnAfterLoad(0);
        return *cloth;
    }
    static InteractiveCloth& MakeCloth(int meshID)
    {
        return MakeCloth(meshID, [](InteractiveCloth&) {});
    }

    // A kinematic body with a box collider, for pulling cloth.
    static Rigidbody& KinematicBox(const Vector3f& position, const Vector3f& size)
    {
        GameObject& gameObject = MakeObject("bar", position);
        Rigidbody& body = AddBody(gameObject);
        // A kinematic body is not moved by forces, so pulling cloth cannot drag it back; it goes
        // where a test places its actor. The box is added to the same object, so it travels with
        // the body.
        body.SetIsKinematic(true);
        EngineString error;
        auto* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, ClassID::BoxCollider, nullptr, &error));
        box->SetSize(size);
        return body;
    }
    static BoxCollider& StaticBox(const Vector3f& position, const Vector3f& size)
    {
        // No Rigidbody is added, so the box stays where it was made.
        GameObject& gameObject = MakeObject("post", position);
        EngineString error;
        auto* box =
            static_cast<BoxCollider*>(AddComponent(gameObject, ClassID::BoxCollider, nullptr, &error));
        box->SetSize(size);
        return *box;
    }

    static void Step(InteractiveCloth& cloth, PhysicsManager& physics)
    {
        // The component goes first: its FixedUpdate hands the acceleration for this step to the
        // kit, and the manager then simulates with it. Swapped, the simulation would run with the
        // acceleration of the step before. A tear that happens in the simulation is therefore
        // noticed by the component one Step later.
        cloth.FixedUpdate();
        physics.FixedUpdate();
    }

    // Set by SetUp and valid until StopPhysicsEngine in TearDown.
    PhysicsManager* manager = nullptr;
};

// The generator ---------------------------------------------------------------------------------------------

// The generator as defined: four words from the seed 1 by s(n+1) = 1812433253 s(n) + 1, then xorshift.
struct ReferenceGenerator
{
    // The four words run from the oldest, s[0], to the newest, s[3], which is also the last number
    // given out.
    uint32_t s[4];
    ReferenceGenerator()
    {
        // The words start 1, 1812433254, and go on from there modulo 2^32; unsigned arithmetic
        // wraps, so the overflow is well defined.
        s[0] = 1;
        for (int i = 1; i < 4; ++i)
            s[i] = 1812433253u * s[i - 1] + 1u;
    }
    uint32_t Next()
    {
        // t has to be taken from the oldest word before the shift overwrites it. When s[3] is
        // computed below, its right-hand side still holds the previous newest word, which has just
        // been copied into s[2].
        const uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return s[3];
    }
    float Component(float r)
    {
        // The low 23 bits over 2^23 give f in [0, 1), exactly representable in a float. The result
        // falls from r at f = 0 through 0 at f = 0.5 to just above -r, so the range is (-r, r].
        // The tests compare with ==, so the expression is kept in this form; a shorter one such as
        // r * (1 - 2 * f) might round differently.
        const float f = float(Next() & 0x7FFFFFu) / 8388608.0f;
        return r * (1.0f - f) - r * f;
    }
};

// Compares the accelerations the kit cloth receives with a separate generator, bit for bit, then
// repeats the sequence after a second level load.
TEST_F(ClothTest, TheRandomAccelerationFollowsTheGeneratorAndRestartsAfterALevelLoad)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    cloth.SetExternalAcceleration(Vector3f(0.0f, -9.81f, 0.0f));
    const Vector3f random(1.0f, 2.0f, 0.5f);

    auto run = [&]
    {
        std::vector<PhysicsKit::Vec3> seen;
        // A step with no random acceleration still draws three numbers.
        cloth.SetRandomAcceleration(Vector3f());
        cloth.FixedUpdate();
        // With a zero random vector the kit gets exactly the external acceleration: each component
        // is 0 * (1 - f) - 0 * f = 0.
        EXPECT_EQ(cloth.GetKitCloth()->GetExternalAcceleration(), (PhysicsKit::Vec3{0.0f, -9.81f, 0.0f}));
        cloth.SetRandomAcceleration(random);
        for (int i = 0; i < 6; ++i)
        {
            cloth.FixedUpdate();
            seen.push_back(cloth.GetKitCloth()->GetExternalAcceleration());
        }
        return seen;
    };
    // Whatever was drawn earlier, by other cloths or steps, is forgotten here; the run below
    // starts from the seed.
    GetGlobalCallbacks().afterLevelLoaded().Invoke();
    const std::vector<PhysicsKit::Vec3> first = run();
    ReferenceGenerator reference;
    // Skips the three numbers that the first step of `run` drew for its zero acceleration. Without
    // this the reference would be one step behind.
    for (int i = 0; i < 3; ++i)
        reference.Next();
    for (const PhysicsKit::Vec3& value : first)
    {
        // Each component is drawn into its own variable to fix the order x, y, z. Inside one
        // argument list the order of the calls would be up to the compiler.
        const float x = reference.Component(random.x);
        const float y = -9.81f + reference.Component(random.y);
        const float z = reference.Component(random.z);
        EXPECT_EQ(value.x, x);
        EXPECT_EQ(value.y, y);
        EXPECT_EQ(value.z, z);
        // The half-open range for r = 1: +1 can occur, when the 23 bits are all zero, but -1
        // cannot.
        EXPECT_TRUE(value.x > -1.0f && value.x <= 1.0f);
    }
    GetGlobalCallbacks().afterLevelLoaded().Invoke();
    EXPECT_EQ(run(), first);

    // The reseeding sits in the after-level-load callbacks from the class start-up to its clean-up.
    const int registered = GetGlobalCallbacks().afterLevelLoaded().GetRegisteredCount();
    // The clean-up is undone two lines further on, so the callback is registered again for
    // whatever runs later.
    Kavra::Cloth::CleanupClass();
    EXPECT_EQ(GetGlobalCallbacks().afterLevelLoaded().GetRegisteredCount(), registered - 1);
    Kavra::Cloth::InitializeClass();
    EXPECT_EQ(GetGlobalCallbacks().afterLevelLoaded().GetRegisteredCount(), registered);
}

// Mesh preparation ------------------------------------------------------------------------------------------
TEST_F(ClothTest, SharedPositionsWithEqualUVsDrawTheSimulatedBuffers)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(SplitQuad(false)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Six mesh vertices weld to four. The index count stays 6, as welding renumbers the corners
    // and drops no triangle here.
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 4u);
    EXPECT_EQ(cloth.GetSimulatedIndexCount(), 6u);
    // No map is needed in this case: the duplicates agree in UV with the vertices they repeat, and
    // the four kept ones are the first four of the mesh in their own order. Simulated vertex i is
    // mesh vertex i.
    EXPECT_TRUE(cloth.GetVertexMap().empty());
    // The addresses are compared, not the contents: the render views are the buffers the kit
    // writes into, so there is no copy to keep up to date.
    EXPECT_EQ(&cloth.GetRenderPositionsView(), &cloth.GetSimulatedPositions());
    EXPECT_EQ(&cloth.GetRenderNormalsView(), &cloth.GetSimulatedNormals());
    EXPECT_EQ(&cloth.GetRenderIndicesView(), &cloth.GetSimulatedIndices());
    EXPECT_TRUE(cloth.GetRenderPositions().empty());
    EXPECT_EQ(cloth.GetRenderVertexCount(), 4u);
    EXPECT_EQ(cloth.GetRenderIndexCount(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(cloth.GetSimulatedIndices().begin(), cloth.GetSimulatedIndices().end()),
              (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    // The channels are cut to the four welded vertices too, or they would not match the buffers
    // that are drawn.
    ASSERT_EQ(cloth.GetUV0().size(), 4u);
    EXPECT_EQ(cloth.GetUV0()[3].x, 1.0f);
    EXPECT_EQ(cloth.GetColors().size(), 4u);
    EXPECT_TRUE(cloth.GetUV1().empty());
    EXPECT_TRUE(cloth.GetTangents().empty());
    // No tearing: no parent indices, and the kit gets none.
    EXPECT_TRUE(cloth.GetParentIndices().empty());
    EXPECT_EQ(cloth.GetKitCloth()->GetMeshData().parentIndicesBegin, nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetMeshData().maxVertices, 4u);
    EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothTearable, 0u);
    // With tearing off the kit cloth has the factor 1.5. With tearing on it gets 1 plus the
    // component's factor, so 2 becomes 3 in TearingDoublesTheCapacities.
    EXPECT_EQ(cloth.GetKitCloth()->GetTearFactor(), 1.5f);
}

TEST_F(ClothTest, SplitUVSeamsKeepTheMapAndRenderPositionsFollowTheSimulation)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(SplitQuad(true)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 4u);
    // Entry i names the simulated vertex that mesh vertex i follows. Vertices 4 and 5 point back
    // to 1 and 2.
    EXPECT_EQ(std::vector<uint16_t>(cloth.GetVertexMap().begin(), cloth.GetVertexMap().end()),
              (std::vector<uint16_t>{0, 1, 2, 3, 1, 2}));
    EXPECT_EQ(&cloth.GetRenderPositionsView(), &cloth.GetRenderPositions());
    // The simulation has four vertices but six are drawn, because vertex 4 needs a slot of its own
    // for its UV.
    EXPECT_EQ(cloth.GetRenderVertexCount(), 6u);
    EXPECT_EQ(cloth.GetRenderIndexCount(), 6u);
    // The render indices are still those of the mesh, 4 5 3 for the second triangle, while the
    // simulated ones are welded to 1 2 3. The two lists index buffers of different lengths and
    // cannot be exchanged.
    EXPECT_EQ(std::vector<uint16_t>(cloth.GetRenderIndices().begin(), cloth.GetRenderIndices().end()),
              (std::vector<uint16_t>{0, 2, 1, 4, 5, 3}));
    ASSERT_EQ(cloth.GetUV0().size(), 6u);
    EXPECT_EQ(cloth.GetUV0()[4].x, 0.5f);

    for (int i = 0; i < 5; ++i)
        Step(cloth, *manager);
    ASSERT_NE(cloth.GetReportedVertexCount(), 0u);
    // Stepping fills the simulated buffers only; this call carries them through the map into the
    // render positions. The loop below checks that slots 1 and 4, for example, both hold simulated
    // vertex 1.
    cloth.ProcessMeshData();
    const DynamicArray<Vector3f>& simulated = cloth.GetSimulatedPositions();
    EXPECT_LT(simulated[0].y, -0.01f); // it fell
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(cloth.GetRenderPositions()[i], simulated[cloth.GetVertexMap()[i]]) << i;
}

TEST_F(ClothTest, AnEarlyDuplicateKeepsTheMap)
{
    // Vertex 1 repeats vertex 0 with the same UV: the first V mesh vertices are not the simulated ones.
    MeshCollisionSource source;
    // The welded numbers of the four vertices are 0, 0, 1, 2, so from the second vertex on mesh
    // and simulated numbers differ by one.
    source.vertices = {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    source.normals.assign(4, Vector3f(0.0f, 1.0f, 0.0f));
    source.uv0 = {{0, 0}, {0, 0}, {1, 0}, {0, 1}};
    MeshCollisionSource::SubMesh part;
    part.indices = {0, 3, 2, 1, 3, 2};
    source.subMeshes.push_back(part);
    InteractiveCloth& cloth = MakeCloth(MakeMesh(source));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 3u);
    // The UVs of the duplicates agree, yet the map must stay. Without it, simulated vertex 1 would
    // take the UV of mesh vertex 1, which is (0, 0), instead of the (1, 0) of mesh vertex 2.
    EXPECT_EQ(cloth.GetVertexMap().size(), 4u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 4u);
    EXPECT_EQ(cloth.GetUV0()[2].x, 1.0f); // mesh vertex 2 keeps its UV in its own render slot
}

// Checks that a tear factor above 0 reserves twice the simulated size, and that the sizes the kit
// is told agree with the buffers.
TEST_F(ClothTest, TearingDoublesTheCapacities)
{
    const int mesh = MakeMesh(SplitQuad(true));
    InteractiveCloth& cloth = MakeCloth(mesh, [](InteractiveCloth& c) { c.SetTearFactor(2.0f); });
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Four welded vertices times two, and six indices times two below. The counts in use are not
    // doubled, only the room.
    EXPECT_EQ(cloth.GetSimulatedPositions().size(), 8u);
    EXPECT_EQ(cloth.GetSimulatedNormals().size(), 8u);
    EXPECT_EQ(cloth.GetSimulatedIndices().size(), 12u);
    // One parent entry for each simulated vertex there is room for; a torn vertex finds there the
    // vertex it was split from.
    EXPECT_EQ(cloth.GetParentIndices().size(), 8u);
    // Room for the torn ones in the render buffers too: 6 + 4 vertices, 6 + 6 indices.
    EXPECT_EQ(cloth.GetRenderPositions().size(), 10u);
    EXPECT_EQ(cloth.GetRenderIndices().size(), 12u);
    EXPECT_EQ(cloth.GetUV0().size(), 10u);
    const PhysicsKit::MeshData& data = cloth.GetKitCloth()->GetMeshData();
    // The kit writes through raw pointers up to these limits, so they have to match the sizes of
    // the vectors above. A larger limit would let it write past their ends.
    EXPECT_EQ(data.maxVertices, 8u);
    EXPECT_EQ(data.maxIndices, 12u);
    EXPECT_EQ(data.maxParentIndices, 8u);
    EXPECT_EQ(cloth.GetKitCloth()->GetTearFactor(), 3.0f);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothTearable, 0u);
    // The mesh itself has to be cooked as tearable; the flag on the kit cloth, checked above, is a
    // separate one.
    EXPECT_EQ(cloth.GetKitCloth()->GetClothMesh().GetFlags(),
              uint32_t(PhysicsKit::kClothMesh16BitIndices | PhysicsKit::kClothMeshTearable));
}

TEST_F(ClothTest, AMeshWithoutNormalsWarnsAndSimulatesWithZeroNormals)
{
    MeshCollisionSource source = SplitQuad(false);
    source.normals.clear();
    const int mesh = MakeMesh(source);
    ScopedLogCapture capture;
    InteractiveCloth& cloth = MakeCloth(mesh);
    // Missing normals are reported once and do not stop the build.
    EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kNeedsNormals});
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // No step has run yet, so the zeros are what the build put there in place of the missing
    // normals.
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(cloth.GetSimulatedNormals()[i], Vector3f()) << i;

    // A channel shorter than the vertices counts as missing.
    source = SplitQuad(false);
    // Three normals for six vertices count as none, and so do two UVs. Only the normals cause a
    // message; the colours are complete and come through, cut to the four welded vertices.
    source.normals.resize(3);
    source.uv0.resize(2);
    const int shortChannels = MakeMesh(source);
    ScopedLogCapture again;
    InteractiveCloth& other = MakeCloth(shortChannels);
    EXPECT_EQ(LoggedMessages(again), std::vector<std::string>{kNeedsNormals});
    ASSERT_NE(other.GetKitCloth(), nullptr);
    EXPECT_TRUE(other.GetUV0().empty());
    EXPECT_EQ(other.GetColors().size(), 4u);
}

TEST_F(ClothTest, WorldSpacePositionsNormalsAndTangentsOfARotatedScaledObject)
{
    MeshCollisionSource source = SplitQuad(true);
    source.normals[0] = Vector3f(1.0f, 0.0f, 0.0f);
    source.tangents.assign(6, Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
    // Its length of 1e-6 is too small to normalise, which the check on tangent 5 relies on.
    source.tangents[5] = Vector4f(1e-6f, 0.0f, 0.0f, 1.0f);
    const int mesh = MakeMesh(source);
    GameObject& gameObject = MakeObject("cloth", Vector3f(1.0f, 2.0f, 3.0f));
    // 90 degrees about z, scaled (2, 3, 4).
    gameObject.GetTransform().SetLocalRotation(Quaternionf(0.0f, 0.0f, 0.70710678f, 0.70710678f));
    gameObject.GetTransform().SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));
    EngineString error;
    auto& cloth =
        *static_cast<InteractiveCloth*>(AddComponent(gameObject, ClassID::InteractiveCloth, nullptr, &error));
    cloth.SetMesh(mesh);
    // The build is called directly, without a load, so the buffers can be checked before any kit
    // cloth or simulation touches them.
    ASSERT_TRUE(cloth.BuildClothMeshData(true, false, 1));
    // Local (1, 0, 1) -> scaled (2, 0, 4) -> rotated (0, 2, 4) -> moved (1, 4, 7).
    ExpectVec(cloth.GetSimulatedPositions()[3], Vector3f(1.0f, 4.0f, 7.0f));
    // A vertex at the local origin is moved by the position alone, as scale and rotation leave
    // zero where it is.
    ExpectVec(cloth.GetSimulatedPositions()[0], Vector3f(1.0f, 2.0f, 3.0f));
    // Directions are rotated, never scaled: x -> y, y -> -x.
    ExpectVec(cloth.GetSimulatedNormals()[0], Vector3f(0.0f, 1.0f, 0.0f));
    // The normal (0, 1, 0) turned by 90 degrees about z is (-1, 0, 0). Had the scale of 3 on y
    // come in, its length would no longer be 1.
    ExpectVec(cloth.GetSimulatedNormals()[1], Vector3f(-1.0f, 0.0f, 0.0f));
    ASSERT_EQ(cloth.GetTangents().size(), 6u);
    for (size_t i = 0; i < 5; ++i)
    {
        ExpectVec(cloth.GetTangents()[i].xyz(), Vector3f(0.0f, 1.0f, 0.0f));
        // w is a sign and not part of the direction, so it passes through unchanged, also for
        // tangent 5, whose direction becomes zero.
        EXPECT_EQ(cloth.GetTangents()[i].w, -1.0f);
    }
    EXPECT_EQ(cloth.GetTangents()[5].xyz(), Vector3f()); // too short to normalise
    EXPECT_EQ(cloth.GetTangents()[5].w, 1.0f);
    // The build itself sets the reported count to the welded vertex count; no step has been made.
    EXPECT_EQ(cloth.GetReportedVertexCount(), 4u);

    // Kept layout (as the skinned cloth asks): no world space, the render views on the simulated buffers,
    // the map kept, the channels left alone.
    ASSERT_TRUE(cloth.BuildClothMeshData(false, true, 1));
    // Exact comparison is possible because the vertex is taken over without any transform.
    EXPECT_EQ(cloth.GetSimulatedPositions()[3], Vector3f(1.0f, 0.0f, 1.0f));
    EXPECT_EQ(&cloth.GetRenderPositionsView(), &cloth.GetSimulatedPositions());
    EXPECT_EQ(cloth.GetVertexMap().size(), 6u);
    // Four rather than six, since in this layout the render views are the simulated buffers, even
    // though the mesh has a UV seam.
    EXPECT_EQ(cloth.GetRenderVertexCount(), 4u);
}

TEST_F(ClothTest, MeshesThatCannotBecomeClothMakeNoKitCloth)
{
    struct Row
    {
        const char* name;
        std::function<void(MeshCollisionSource&)> change;
        std::vector<std::string> messages;
    };
    // Each row spoils a good SplitQuad in one way and lists the whole log expected from it. A mesh
    // without vertices is turned down silently, hence the empty list.
    const Row rows[] = {
        {"unreadable",
         [](MeshCollisionSource& s) { s.readable = false; },
         {"CollisionMeshData couldn't be created because the mesh has been marked as non-accessible"}},
        {"lines",
         [](MeshCollisionSource& s) { s.subMeshes[0].topology = MeshCollisionSource::kLines; },
         {"Failed to extract collision data: non-triangle mesh."}},
        {"no vertices", [](MeshCollisionSource& s) { s = MeshCollisionSource(); }, {}},
    };
    for (const Row& row : rows)
    {
        MeshCollisionSource source = SplitQuad(false);
        row.change(source);
        const int mesh = MakeMesh(source);
        ScopedLogCapture capture;
        InteractiveCloth& cloth = MakeCloth(mesh);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr) << row.name;
        EXPECT_EQ(LoggedMessages(capture), row.messages) << row.name;
    }
    // No mesh, and a reference to an object that is not a mesh.
    EXPECT_EQ(MakeCloth(0).GetKitCloth(), nullptr);
    GameObject& notAMesh = MakeObject("not a mesh");
    ScopedLogCapture capture;
    EXPECT_EQ(MakeCloth(notAMesh.GetInstanceID()).GetKitCloth(), nullptr);
    // Counted after all the refusals together: not one of them may leave a kit cloth or a cooked
    // mesh behind.
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);

    // A bad sub-mesh index.
    ScopedLogCapture subMeshCapture;
    CollisionMeshData out;
    // The source has one sub-mesh, so index 1 is the first beyond the end, and only this call adds
    // a message.
    EXPECT_FALSE(ExtractCollisionMesh(SplitQuad(false), out, 1));
    EXPECT_TRUE(ExtractCollisionMesh(SplitQuad(false), out, 0));
    EXPECT_EQ(LoggedMessages(subMeshCapture),
              std::vector<std::string>{"Failed getting triangles. Submesh index is out of bounds."});
}

// Tries the two counts on either side of the limit: 65535 vertices are taken, 65536 are not.
TEST_F(ClothTest, MoreThan65535MergedVerticesAreRefusedBeforeAnyBufferIsMade)
{
    for (int extra : {0, 1})
    {
        // A strip of distinct points: 65535 (+ extra) vertices, one triangle.
        MeshCollisionSource source;
        const int count = 65535 + extra;
        source.vertices.reserve(size_t(count));
        // The points form rows of 256, such as i = 257 at (1, 1, 0). No two coincide, so welding
        // removes none and the merged count is exactly `count`.
        for (int i = 0; i < count; ++i)
            source.vertices.push_back(Vector3f(float(i % 256), float(i / 256), 0.0f));
        source.normals.assign(size_t(count), Vector3f(0.0f, 0.0f, 1.0f));
        MeshCollisionSource::SubMesh part;
        // Points 0, 1 and 256 are (0, 0, 0), (1, 0, 0) and (0, 1, 0), a triangle with an area and
        // with indices that fit 16 bits in both rounds.
        part.indices = {0, 1, 256};
        source.subMeshes.push_back(part);
        const int mesh = MakeMesh(source);
        GameObject& gameObject = MakeObject("cloth");
        EngineString error;
        auto& cloth = *static_cast<InteractiveCloth*>(
            AddComponent(gameObject, ClassID::InteractiveCloth, nullptr, &error));
        cloth.SetMesh(mesh);
        ScopedLogCapture capture;
        const bool built = cloth.BuildClothMeshData(true, false, 1);
        if (extra == 0)
        {
            EXPECT_TRUE(built);
            EXPECT_EQ(cloth.GetSimulatedVertexCount(), 65535u);
            EXPECT_EQ(capture.Count(), 0u);
        }
        else
        {
            EXPECT_FALSE(built);
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kFailedCooking});
            // The refusal leaves the component as if nothing had been built: empty buffers and a
            // zero count, not a partly filled state.
            EXPECT_TRUE(cloth.GetSimulatedPositions().empty());
            EXPECT_EQ(cloth.GetSimulatedVertexCount(), 0u);
        }
        // Destroyed inside the loop so that the large buffers of the first round are gone before
        // the second starts.
        DestroyGameObjectHierarchy(gameObject);
    }
}

// Setters ---------------------------------------------------------------------------------------------------
TEST_F(ClothTest, SettersCheckTheirBoundsAndUpdateTheKit)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    using Setter = std::function<void(InteractiveCloth&, float)>;
    using Reader = std::function<float(InteractiveCloth&)>;
    using KitReader = std::function<float(const PhysicsKit::Cloth&)>;
    // One setter call and its expected effects. `message` is null where nothing may be logged,
    // `stored` is the value the component reads back after clamping, and `kitValue` is what `kit`
    // reads from the live kit cloth, which can differ from `stored`.
    struct Row
    {
        const char* name;
        Setter set;
        float value;
        const char* message;
        float stored;
        Reader read;
        KitReader kit;
        float kitValue;
    };
    auto thickness = [](InteractiveCloth& c, float v) { c.SetThickness(v); };
    auto readThickness = [](InteractiveCloth& c) { return c.GetThickness(); };
    auto kitThickness = [](const PhysicsKit::Cloth& k) { return k.GetThickness(); };
    auto kitSelfThickness = [](const PhysicsKit::Cloth& k) { return k.GetSelfCollisionThickness(); };
    auto stretching = [](InteractiveCloth& c, float v) { c.SetStretchingStiffness(v); };
    auto readStretching = [](InteractiveCloth& c) { return c.GetStretchingStiffness(); };
    auto kitStretching = [](const PhysicsKit::Cloth& k) { return k.GetStretchingStiffness(); };
    auto bending = [](InteractiveCloth& c, float v) { c.SetBendingStiffness(v); };
    auto readBending = [](InteractiveCloth& c) { return c.GetBendingStiffness(); };
    // Reads the flag instead of the value: a bending stiffness of 0 switches bending off in the
    // kit, and this is how the "bending -0.5" row sees it.
    auto kitBendingFlag = [](const PhysicsKit::Cloth& k)
    { return (k.GetFlags() & PhysicsKit::kClothBending) ? 1.0f : 0.0f; };
    auto kitBending = [](const PhysicsKit::Cloth& k) { return k.GetBendingStiffness(); };
    auto damping = [](InteractiveCloth& c, float v) { c.SetDamping(v); };
    auto readDamping = [](InteractiveCloth& c) { return c.GetDamping(); };
    // -1 stands for "flag off". It cannot be mistaken for a stored damping, which lies between 0
    // and 1. The pressure and response readers below use the same marker.
    auto kitDamping = [](const PhysicsKit::Cloth& k)
    { return (k.GetFlags() & PhysicsKit::kClothDamping) ? k.GetDampingCoefficient() : -1.0f; };
    auto friction = [](InteractiveCloth& c, float v) { c.SetFriction(v); };
    auto readFriction = [](InteractiveCloth& c) { return c.GetFriction(); };
    auto kitFriction = [](const PhysicsKit::Cloth& k) { return k.GetFriction(); };
    auto pressure = [](InteractiveCloth& c, float v) { c.SetPressure(v); };
    auto readPressure = [](InteractiveCloth& c) { return c.GetPressure(); };
    auto kitPressure = [](const PhysicsKit::Cloth& k)
    { return (k.GetFlags() & PhysicsKit::kClothPressure) ? k.GetPressure() : -1.0f; };
    auto response = [](InteractiveCloth& c, float v) { c.SetCollisionResponse(v); };
    auto readResponse = [](InteractiveCloth& c) { return c.GetCollisionResponse(); };
    auto kitResponse = [](const PhysicsKit::Cloth& k) {
        return (k.GetFlags() & PhysicsKit::kClothCollisionTwoWay) ? k.GetCollisionResponseCoefficient()
                                                                  : -1.0f;
    };
    auto attachTear = [](InteractiveCloth& c, float v) { c.SetAttachmentTearFactor(v); };
    auto readAttachTear = [](InteractiveCloth& c) { return c.GetAttachmentTearFactor(); };
    auto kitAttachTear = [](const PhysicsKit::Cloth& k) { return k.GetAttachmentTearFactor(); };
    auto attachResponse = [](InteractiveCloth& c, float v) { c.SetAttachmentResponse(v); };
    auto readAttachResponse = [](InteractiveCloth& c) { return c.GetAttachmentResponse(); };
    auto kitAttachResponse = [](const PhysicsKit::Cloth& k) { return k.GetAttachmentResponseCoefficient(); };
    auto density = [](InteractiveCloth& c, float v) { c.SetDensity(v); };
    auto readDensity = [](InteractiveCloth& c) { return c.GetDensity(); };
    auto kitDensity = [](const PhysicsKit::Cloth& k) { return k.GetDensity(); };

    // The order of the rows matters, as all of them act on one cloth. "thickness -1" finds 1e-5
    // already stored by the row before and so expects no change. The density rows rebuild the kit
    // cloth, which fails while the attachment tear factor is 0, so the row that sets it to 1 has
    // to come before them.
    const Row rows[] = {
        {"thickness 0", thickness, 0.0f, kGreaterThanZero, 1e-5f, readThickness, kitThickness, 1e-5f},
        {"thickness -1", thickness, -1.0f, kGreaterThanZero, 1e-5f, readThickness, kitSelfThickness, 1e-5f},
        {"thickness NaN", thickness, nan, kGreaterThanZero, 1e-5f, readThickness, kitThickness, 1e-5f},
        {"thickness 0.05", thickness, 0.05f, nullptr, 0.05f, readThickness, kitSelfThickness, 0.05f},
        {"stretching 1.5", stretching, 1.5f, kAtMostOne, 1.0f, readStretching, kitStretching, 1.0f},
        {"stretching 0", stretching, 0.0f, kGreaterThanZero, 1e-5f, readStretching, kitStretching, 1e-5f},
        {"stretching 0.5", stretching, 0.5f, nullptr, 0.5f, readStretching, kitStretching, 0.5f},
        {"bending -0.5", bending, -0.5f, kNotNegative, 0.0f, readBending, kitBendingFlag, 0.0f},
        {"bending 0.25", bending, 0.25f, nullptr, 0.25f, readBending, kitBending, 0.25f},
        {"bending 2", bending, 2.0f, kAtMostOne, 1.0f, readBending, kitBending, 1.0f},
        {"damping 2", damping, 2.0f, kAtMostOne, 1.0f, readDamping, kitDamping, 1.0f},
        {"damping 0", damping, 0.0f, nullptr, 0.0f, readDamping, kitDamping, -1.0f},
        {"friction -1", friction, -1.0f, kNotNegative, 0.0f, readFriction, kitFriction, 0.0f},
        {"friction 1.5", friction, 1.5f, kAtMostOne, 1.0f, readFriction, kitFriction, 1.0f},
        {"pressure -1", pressure, -1.0f, kNotNegative, 0.0f, readPressure, kitPressure, -1.0f},
        {"pressure 2", pressure, 2.0f, nullptr, 2.0f, readPressure, kitPressure, 2.0f},
        {"response 0.5", response, 0.5f, nullptr, 0.5f, readResponse, kitResponse, 0.5f},
        {"response -2", response, -2.0f, kNotNegative, 0.0f, readResponse, kitResponse, -1.0f},
        {"attachment tear 0", attachTear, 0.0f, nullptr, 0.0f, readAttachTear, kitAttachTear, 1.5f},
        {"attachment tear 1", attachTear, 1.0f, nullptr, 1.0f, readAttachTear, kitAttachTear, 2.0f},
        {"attachment response 1.5", attachResponse, 1.5f, kAtMostOne, 1.0f, readAttachResponse,
         kitAttachResponse, 1.0f},
        // The kit cloth is rebuilt with the new density; 0 becomes the smallest positive value it takes.
        {"density 0", density, 0.0f, kGreaterThanZero, 1e-5f, readDensity, kitDensity, 1e-5f},
        {"density 2", density, 2.0f, nullptr, 2.0f, readDensity, kitDensity, 2.0f},
    };
    for (const Row& row : rows)
    {
        cloth.FixedUpdate(); // clears the changed flag
        // Read before the call, because the changed flag is expected only when the stored value
        // really moves. Thickness 0 changes 0.2 to 1e-5 and sets it; the -1 and NaN after it clamp
        // to the same 1e-5 and do not, though both still log.
        const float before = row.read(cloth);
        ScopedLogCapture capture;
        row.set(cloth, row.value);
        if (row.message != nullptr)
            EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{row.message}) << row.name;
        else
            EXPECT_EQ(capture.Count(), 0u) << row.name << ": " << capture.All();
        EXPECT_EQ(row.read(cloth), row.stored) << row.name;
        EXPECT_EQ(cloth.HasChanged(), before != row.stored) << row.name;
        ASSERT_NE(cloth.GetKitCloth(), nullptr) << row.name;
        // The kit cloth is fetched again for each row, since a density row replaces it and an
        // older pointer would dangle. An attachment tear factor of 0 leaves the kit at its
        // previous 1.5, and a factor of 1 makes it 1 + 1 = 2.
        EXPECT_EQ(row.kit(*cloth.GetKitCloth()), row.kitValue) << row.name;
    }
    cloth.SetUseGravity(false);
    EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothGravity, 0u);
    cloth.SetSelfCollision(true);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothSelfCollision, 0u);
}

// Brings a thickness of 0 in through the stored form, which a setter would have clamped, and
// checks that the load repairs it for good.
TEST_F(ClothTest, AStoredZeroThicknessIsReportedOnceAndLaterRebuildsAreTaken)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(cloth);
    // Offset 24 follows the 12 bytes of the behaviour and the three floats for bending, stretching
    // and damping.
    Patch(bytes, 24, 0.0f); // m_Thickness
    objectmodeltest::ReadStoredForm(cloth, bytes);
    ScopedLogCapture capture;
    cloth.OnAfterLoad(0);
    // A single message, although the value goes to both the thickness and the self-collision
    // thickness of the kit.
    EXPECT_EQ(LoggedMessages(capture), std::vector<std::string>{kGreaterThanZero});
    EXPECT_EQ(cloth.GetThickness(), 1e-5f);
    EXPECT_EQ(cloth.GetKitCloth()->GetThickness(), 1e-5f);
    // A rebuild is not refused for the thickness.
    cloth.SetDensity(3.0f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetDensity(), 3.0f);
    EXPECT_EQ(cloth.GetKitCloth()->GetSelfCollisionThickness(), 1e-5f);
}

// Pausing ---------------------------------------------------------------------------------------------------
TEST_F(ClothTest, DisableInvisibleVisibleEnable)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    PhysicsKit::Cloth* kit = cloth.GetKitCloth();
    ASSERT_NE(kit, nullptr);
    // A paused cloth carries both flags together. The check in the loop masks with both, so having
    // only one of them set fails in either state.
    const uint32_t paused = PhysicsKit::kClothStatic | PhysicsKit::kClothDisableCollision;
    struct Row
    {
        const char* step;
        std::function<void()> act;
        int count;
        bool suspended;
    };
    // Being disabled counts as one reason however often it is repeated, while invisibility is
    // counted by AdjustSuspendCount. The cloth runs only at a count of 0, so "visible" does not
    // resume it while it is still disabled. A "visible" with nothing to undo stays at 0; at -1 the
    // next "invisible" would only reach 0 and fail to pause.
    const Row rows[] = {
        {"disable", [&] { cloth.SetEnabled(false); }, 1, true},
        {"disable again", [&] { cloth.SetEnabled(false); }, 1, true},
        {"invisible", [&] { cloth.AdjustSuspendCount(true); }, 2, true},
        {"visible", [&] { cloth.AdjustSuspendCount(false); }, 1, true},
        {"enable", [&] { cloth.SetEnabled(true); }, 0, false},
        {"enable again", [&] { cloth.SetEnabled(true); }, 0, false},
        {"visible without invisible", [&] { cloth.AdjustSuspendCount(false); }, 0, false},
        {"invisible", [&] { cloth.AdjustSuspendCount(true); }, 1, true},
        {"visible", [&] { cloth.AdjustSuspendCount(false); }, 0, false},
    };
    for (const Row& row : rows)
    {
        row.act();
        EXPECT_EQ(cloth.GetSuspendCount(), row.count) << row.step;
        EXPECT_EQ(cloth.IsSuspended(), row.suspended) << row.step;
        EXPECT_EQ(kit->IsSleeping(), row.suspended) << row.step;
        EXPECT_EQ(kit->GetFlags() & paused, row.suspended ? paused : 0u) << row.step;
    }
    EXPECT_EQ(cloth.IsInFixedList(), true);

    // A setting changed while paused does not wake it at the next step.
    cloth.SetEnabled(false);
    cloth.SetFriction(0.25f);
    // Called directly, because a disabled cloth is out of the fixed list and would not be updated
    // by it. The changed friction must not wake it either.
    cloth.FixedUpdate();
    EXPECT_TRUE(kit->IsSleeping());
    EXPECT_FALSE(cloth.IsInFixedList());
}

TEST_F(ClothTest, AClothLoadedDisabledCountsThatReason)
{
    InteractiveCloth& source = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    source.SetEnabled(false);
    // The bytes are taken while the source is disabled, so the loaded cloth learns of it from its
    // stored data and not from a SetEnabled call.
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(source);
    DestroyGameObjectHierarchy(source.GetGameObject());

    GameObject& gameObject = MakeObject("loaded");
    EngineString error;
    auto& cloth =
        *static_cast<InteractiveCloth*>(AddComponent(gameObject, ClassID::InteractiveCloth, nullptr, &error));
    // Its own game-object link, the stored settings of the other.
    Patch(bytes, 0, Get<int64_t>(objectmodeltest::WriteStoredForm(cloth), 0));
    objectmodeltest::ReadStoredForm(cloth, bytes);
    cloth.OnAfterLoad(0);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth.GetEnabled());
    EXPECT_EQ(cloth.GetSuspendCount(), 1);
    EXPECT_TRUE(cloth.IsSuspended());
    // Loading again does not count it twice.
    cloth.OnAfterLoad(0);
    // The load has to work out whether this reason is already counted. A count of 2 would leave
    // the cloth paused after the single SetEnabled(true) below.
    EXPECT_EQ(cloth.GetSuspendCount(), 1);

    cloth.SetEnabled(true);
    EXPECT_EQ(cloth.GetSuspendCount(), 0);
    EXPECT_FALSE(cloth.GetKitCloth()->IsSleeping());
    // An invisible renderer still pauses it.
    cloth.AdjustSuspendCount(true);
    EXPECT_TRUE(cloth.IsSuspended());
    EXPECT_TRUE(cloth.GetKitCloth()->IsSleeping());
}

// With the kit --------------------------------------------------------------------------------------------
TEST_F(ClothTest, AClothFallsOntoABoxAndRestsThereAsThePlainKitClothDoes)
{
    // The centre at -0.5 plus half the height of 1 puts the top face at y = 0, which the height
    // checks at the end rely on.
    StaticBox(Vector3f(0.0f, -0.5f, 0.0f), Vector3f(4.0f, 1.0f, 4.0f));
    const MeshCollisionSource grid = Grid(6, 0.2f);
    InteractiveCloth& cloth = MakeCloth(
        MakeMesh(grid),
        [](InteractiveCloth& c)
        {
            c.SetThickness(0.05f);
            c.SetDamping(0.2f);
        },
        Vector3f(-0.5f, 0.5f, -0.5f));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);

    // The same cloth and box with plain kit calls.
    PhysicsKit::Scene* reference = MakeReferenceScene();
    PhysicsKit::BoxShapeDesc box;
    // The kit takes half sizes where BoxCollider takes full ones, so 4 x 1 x 4 becomes 2 x 0.5 x
    // 2.
    box.dimensions = {2.0f, 0.5f, 2.0f};
    PhysicsKit::ActorDesc actor;
    actor.globalPose.t = {0.0f, -0.5f, 0.0f};
    actor.shapes.push_back(&box);
    reference->CreateActor(actor);
    std::vector<Vector3f> points(grid.vertices.size());
    // The component hands the kit positions in world space, so the offset is added before cooking.
    // Cooking local points and moving the twin later could round differently and break the exact
    // comparison.
    for (size_t i = 0; i < points.size(); ++i)
        points[i] = grid.vertices[i] + Vector3f(-0.5f, 0.5f, -0.5f);
    PhysicsKit::ClothMeshDesc meshDesc;
    meshDesc.numVertices = uint32_t(points.size());
    meshDesc.numTriangles = uint32_t(grid.subMeshes[0].indices.size() / 3);
    // Three 16-bit indices make 6 bytes per triangle.
    meshDesc.triangleStrideBytes = 6;
    meshDesc.points = points.data();
    meshDesc.triangles = grid.subMeshes[0].indices.data();
    meshDesc.flags = PhysicsKit::kClothMesh16BitIndices | PhysicsKit::kClothMeshTearable;
    MemoryStream stream(0);
    ASSERT_TRUE(PhysicsKit::CookClothMesh(meshDesc, stream));
    PhysicsKit::ClothDesc desc;
    desc.clothMesh = GetPhysicsSDK()->CreateClothMesh(stream);
    // The kit writes its results straight into these vectors, so they must neither be resized nor
    // go away while the twin lives.
    std::vector<Vector3f> positions(points.size()), normals(points.size());
    std::vector<uint16_t> indices(grid.subMeshes[0].indices.size());
    uint32_t vertexCount = 0, indexCount = 0;
    desc.meshData.verticesPosBegin = positions.data();
    desc.meshData.verticesNormalBegin = normals.data();
    desc.meshData.verticesPosByteStride = desc.meshData.verticesNormalByteStride = 12;
    desc.meshData.maxVertices = uint32_t(positions.size());
    desc.meshData.numVerticesPtr = &vertexCount;
    desc.meshData.indicesBegin = indices.data();
    desc.meshData.indicesByteStride = 2;
    desc.meshData.maxIndices = uint32_t(indices.size());
    desc.meshData.numIndicesPtr = &indexCount;
    desc.meshData.flags = PhysicsKit::kMeshData16BitIndices;
    // The component's settings written out for the twin: 0.05 and 0.2 come from the lambda above,
    // the others match its defaults. The attachment tear factor is 1.5 because the component's 0.5
    // reaches the kit as 1 + 0.5.
    desc.thickness = desc.selfCollisionThickness = 0.05f;
    desc.bendingStiffness = 0.0f;
    desc.dampingCoefficient = 0.2f;
    desc.pressure = 0.0f;
    desc.collisionResponseCoefficient = 0.0f;
    desc.attachmentTearFactor = 1.5f;
    desc.flags = PhysicsKit::kClothGravity | PhysicsKit::kClothDamping;
    PhysicsKit::Cloth* twin = reference->CreateCloth(desc);
    ASSERT_NE(twin, nullptr);

    std::vector<Vector3f> previous;
    for (int step = 0; step < 150; ++step)
    {
        // Taken before the step, so after the loop it holds the state one step before the last and
        // `moved` measures a single step.
        previous.assign(cloth.GetSimulatedPositions().begin(),
                        cloth.GetSimulatedPositions().begin() + cloth.GetSimulatedVertexCount());
        Step(cloth, *manager);
        // The component passes its acceleration to the kit at each fixed step, even a zero one,
        // and the twin gets the same call so that both see the same sequence.
        twin->SetExternalAcceleration({0.0f, 0.0f, 0.0f});
        reference->Simulate(0.02f);
        // The last argument makes the call wait, so the buffers are complete before the next step
        // starts.
        reference->FetchResults(PhysicsKit::SimulationStatus::kRigidBodyFinished, true);
    }
    // An ASSERT, because the loop below indexes both buffers with this count.
    ASSERT_EQ(vertexCount, cloth.GetSimulatedVertexCount());
    float moved = 0.0f;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const Vector3f& p = cloth.GetSimulatedPositions()[i];
        EXPECT_EQ(p, positions[i]) << i;
        // On the box top (y = 0), about the thickness above it.
        EXPECT_GT(p.y, 0.0f) << i;
        EXPECT_LT(p.y, 0.1f) << i;
        moved = std::max(moved, Magnitude(p - previous[i]));
    }
    // At rest means that no vertex moved 1 mm in the last step; a cloth still sliding or bouncing
    // would exceed that.
    EXPECT_LT(moved, 1e-3f);
    // Released here, while the vectors the twin writes into are still alive.
    GetPhysicsSDK()->ReleaseScene(*reference);
}

TEST_F(ClothTest, AttachmentsCarryTheirFlagsAndAreMadeAgainOnEveryRebuild)
{
    // A 1 x 1 cloth at y = 0 over the x-z square; boxes at two corners.
    BoxCollider& left = StaticBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& right = StaticBox(Vector3f(1.0f, 0.0f, 0.0f), Vector3f(0.1f, 0.1f, 0.1f));
    BoxCollider& disabled = StaticBox(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.1f, 0.1f, 0.1f));
    disabled.SetEnabled(false);
    BoxCollider& inactive = StaticBox(Vector3f(1.0f, 0.0f, 1.0f), Vector3f(0.1f, 0.1f, 0.1f));
    inactive.GetGameObject().SetActive(false);
    // Five vertices 0.25 apart span 0 to 1, so each of the four boxes sits on a corner. Only two
    // may attach.
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(5, 0.25f)),
                                        [&](InteractiveCloth& c)
                                        {
                                            c.SetThickness(0.01f);
                                            // The list is filled before the load, so the
                                            // attachments are made by the component while it
                                            // creates the kit cloth. Three of the five entries
                                            // have nothing to attach to: a disabled collider, one
                                            // on an inactive object, and none.
                                            std::vector<ClothAttachment>& list = c.GetAttachedColliders();
                                            list.resize(5);
                                            list[0].m_Collider = &left;
                                            list[0].m_TwoWayInteraction = list[0].m_Tearable = true;
                                            list[1].m_Collider = &right;
                                            list[1].m_TwoWayInteraction = list[1].m_Tearable = true;
                                            list[2].m_Collider = &disabled;
                                            list[3].m_Collider = &inactive;
                                            // list[4]: no collider
                                        });
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Run after each rebuild, since attachments belong to the kit cloth and disappear with it; the
    // component has to make them anew from its list.
    auto expectAttached = [&](const char* when)
    {
        PhysicsKit::Cloth& kit = *cloth.GetKitCloth();
        EXPECT_EQ(kit.GetNbAttachments(), 2u) << when;
        for (BoxCollider* box : {&left, &right})
        {
            uint32_t flags = 0;
            EXPECT_TRUE(kit.GetAttachmentFlags(box->GetShape(), flags)) << when;
            // Both bits set, as both entries ask for two-way interaction and for tearing.
            EXPECT_EQ(flags, 0x3u) << when;
        }
        // Neither collider has a shape, so there is nothing in the kit to attach to.
        EXPECT_EQ(disabled.GetShape(), nullptr);
        EXPECT_EQ(inactive.GetShape(), nullptr);
    };
    expectAttached("created");

    // A new density rebuilds; the same one does not.
    std::string name = cloth.GetKitCloth()->Name();
    cloth.SetDensity(1.0f);
    EXPECT_EQ(cloth.GetKitCloth()->Name(), name);
    cloth.SetDensity(2.0f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_NE(cloth.GetKitCloth()->Name(), name);
    EXPECT_EQ(cloth.GetKitCloth()->GetDensity(), 2.0f);
    expectAttached("density");

    // Tearing switched on rebuilds with room for the torn vertices; a new factor only sets it.
    const size_t vertices = cloth.GetSimulatedVertexCount();
    name = cloth.GetKitCloth()->Name();
    cloth.SetTearFactor(1.0f);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_NE(cloth.GetKitCloth()->Name(), name);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothTearable, 0u);
    // 25 vertices get room for 50. This is why switching tearing on needs a rebuild: the buffers
    // the kit was given before had no space for torn vertices.
    EXPECT_EQ(cloth.GetSimulatedPositions().size(), 2 * vertices);
    EXPECT_EQ(cloth.GetKitCloth()->GetTearFactor(), 2.0f);
    expectAttached("tearing on");
    name = cloth.GetKitCloth()->Name();
    cloth.SetTearFactor(2.0f);
    // From 1 to 2 tearing stays on and the room is already there, so the kit cloth is kept and
    // only its factor goes from 2 to 3.
    EXPECT_EQ(cloth.GetKitCloth()->Name(), name);
    EXPECT_EQ(cloth.GetKitCloth()->GetTearFactor(), 3.0f);
    cloth.SetTearFactor(0.0f);
    EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothTearable, 0u);
    EXPECT_EQ(cloth.GetSimulatedPositions().size(), vertices);
    expectAttached("tearing off");

    // The released kit cloths took their cloth meshes with them.
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 1u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 1u);
    cloth.Deactivate(0);
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);
    // The counts go to zero with the kit cloth; left as they were, they would tell a renderer to
    // draw a cloth that is gone.
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 0u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 0u);
    EXPECT_EQ(cloth.GetRenderIndexCount(), 0u);
}

TEST_F(ClothTest, AnAttachmentTearFactorOfZeroIsRefusedByTheKitAndTheCookedMeshReleased)
{
    // Starts before the cloth is made, because the kit reports the refusal during creation.
    ScopedLogCapture capture;
    InteractiveCloth& cloth =
        MakeCloth(MakeMesh(Grid(3, 0.5f)), [](InteractiveCloth& c) { c.SetAttachmentTearFactor(0.0f); });
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    // By the time the kit refuses the description the mesh has been cooked and created, so the
    // failing path has to release it. The component's 0 would reach the kit as 1 + 0 = 1, which it
    // does not take.
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);
    EXPECT_NE(capture.All().find("invalid cloth description"), std::string::npos) << capture.All();
    // Settings stay stored and come back with a valid factor.
    cloth.SetAttachmentTearFactor(0.5f);
    cloth.CreateCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->GetAttachmentTearFactor(), 1.5f);
}

// Holds one edge of a cloth, pulls the opposite one until the kit reports new vertices, then
// follows the tear through the pressure, the counts and the UVs.
TEST_F(ClothTest, PulledHardItTearsAndTheTornVerticesTakeTheirParentsUVs)
{
    // The box reaches from -0.05 to 0.45 in z and so covers the column x = 0 of the cloth, whose z
    // runs from 0 to 0.4. At 0.02 wide it misses the next column at x = 0.1. The bar takes the
    // column at x = 0.4 in the same way.
    StaticBox(Vector3f(0.0f, 0.0f, 0.2f), Vector3f(0.02f, 0.02f, 0.5f));
    Rigidbody& bar = KinematicBox(Vector3f(0.4f, 0.0f, 0.2f), Vector3f(0.02f, 0.02f, 0.5f));
    const MeshCollisionSource grid = Grid(5, 0.1f);
    InteractiveCloth& cloth = MakeCloth(MakeMesh(grid),
                                        [&](InteractiveCloth& c)
                                        {
                                            c.SetThickness(0.01f);
                                            c.SetUseGravity(false);
                                            c.SetTearFactor(2.0f);
                                            c.SetPressure(1.0f);
                                        });
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Attached by hand, one-way: the post's column stays, the bar's follows it.
    std::vector<Object*> boxes;
    // The order in which the two boxes are found does not matter, as both are attached alike.
    Object::FindAllDerivedObjects(ClassID::BoxCollider, &boxes, false);
    ASSERT_EQ(boxes.size(), 2u);
    for (Object* box : boxes)
        cloth.AttachToCollider(static_cast<Collider*>(box), false, false);
    ASSERT_EQ(cloth.GetKitCloth()->GetNbAttachments(), 2u);
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);
    EXPECT_EQ(cloth.GetKitCloth()->GetTearFactor(), 3.0f);

    const uint32_t V = cloth.GetSimulatedVertexCount();
    ASSERT_EQ(V, 25u);
    // Stops at the first tear, so the checks below see a cloth torn a moment ago. The limit of 40
    // steps ends the test if it does not tear.
    for (int step = 0; step < 40 && cloth.GetReportedVertexCount() == V; ++step)
    {
        // The bar moves 0.2 per step, so the first step already stretches the 0.4 wide cloth to
        // 0.6.
        bar.GetActor()->SetGlobalPosition({0.4f + 0.2f * float(step + 1), 0.0f, 0.2f});
        Step(cloth, *manager);
    }
    const uint32_t reported = cloth.GetReportedVertexCount();
    ASSERT_GT(reported, V);
    ASSERT_LE(reported, 2 * V);
    // The torn cloth loses its pressure at the next fixed step, and setting it again does not bring it back.
    EXPECT_FALSE(cloth.IsTorn());
    EXPECT_NE(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);
    cloth.FixedUpdate();
    EXPECT_TRUE(cloth.IsTorn());
    EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);
    cloth.SetPressure(1.0f);
    EXPECT_EQ(cloth.GetKitCloth()->GetFlags() & PhysicsKit::kClothPressure, 0u);

    // Takes over the counts the kit reported and gives the torn vertices their channels; until
    // then the component still works with the old vertex count.
    cloth.ProcessMeshData();
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), reported);
    EXPECT_EQ(cloth.GetRenderVertexCount(), reported);
    ASSERT_EQ(cloth.GetReportedParentIndexCount(), reported);
    for (uint32_t i = V; i < reported; ++i)
    {
        const uint16_t parent = cloth.GetParentIndices()[i];
        // The parent comes before the vertex split from it, so a single ascending pass finds the
        // parent's slot filled when it copies from it.
        ASSERT_LT(parent, i);
        EXPECT_EQ(cloth.GetUV0()[i], cloth.GetUV0()[parent]) << i;
        EXPECT_EQ(cloth.GetUV0()[parent], grid.uv0[parent]) << i;
    }
}

TEST_F(ClothTest, ProcessMeshDataNeverWritesPastTheBuffers)
{
    // Both layouts are tried: without a seam the render views are the simulated buffers, with one
    // the render buffers and the map are separate and have to grow in step.
    for (bool seams : {false, true})
    {
        InteractiveCloth& cloth =
            MakeCloth(MakeMesh(SplitQuad(seams)), [](InteractiveCloth& c) { c.SetTearFactor(1.0f); });
        ASSERT_NE(cloth.GetKitCloth(), nullptr);
        // Counts beyond anything the kit could write (the buffers hold 8 vertices, 12 indices).
        cloth.SetReportedVertexCount(1000);
        cloth.ProcessMeshData();
        EXPECT_EQ(cloth.GetSimulatedVertexCount(), 8u) << seams;
        EXPECT_LE(cloth.GetRenderVertexCount(), cloth.GetRenderPositionsView().size()) << seams;
        EXPECT_LE(cloth.GetVertexMap().size(), cloth.GetRenderPositions().size()) << seams;
        // A second pass starts from counts that are already at the limit and must not add the torn
        // vertices once more.
        cloth.ProcessMeshData();
        EXPECT_EQ(cloth.GetSimulatedVertexCount(), 8u) << seams;
        DestroyGameObjectHierarchy(cloth.GetGameObject());
    }
}

TEST_F(ClothTest, AMeshChangedUnderALiveClothLeavesItAsBuilt)
{
    const int mesh = MakeMesh(Grid(3, 0.5f));
    InteractiveCloth& cloth = MakeCloth(mesh);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const std::string name = cloth.GetKitCloth()->Name();
    // Puts 36 vertices behind the same instance ID. The load compares the mesh reference and not
    // the contents, so the cloth keeps its buffers for 9 vertices.
    Sources()[mesh] = Grid(6, 0.1f);
    cloth.OnAfterLoad(0);
    EXPECT_EQ(cloth.GetKitCloth()->Name(), name);
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 9u);
    Step(cloth, *manager);
    // Processing must go by the sizes at build time; counts taken from the new source would not
    // fit the buffers.
    cloth.ProcessMeshData();
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 9u);
    // Another mesh reference rebuilds it.
    const int other = MakeMesh(Grid(4, 0.5f));
    // The new reference alone does not rebuild here; the load that follows does, and gives 4 x 4 =
    // 16 vertices.
    cloth.SetMesh(other);
    cloth.OnAfterLoad(0);
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_NE(cloth.GetKitCloth()->Name(), name);
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 16u);
}

TEST_F(ClothTest, AClothAloneInTheSceneKeepsTheSceneAfterALevelIsUnloaded)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    PhysicsKit::Scene* scene = GetPhysicsScene();
    // Without this the test would prove nothing: a scene holding an actor is not empty anyway.
    // Here the cloth is the only thing in it.
    ASSERT_EQ(scene->GetNbActors(), 0u);
    GetGlobalCallbacks().afterSceneUnloaded().Invoke();
    // The same pointer means the scene was not replaced; a new scene would have taken the kit
    // cloth with it.
    EXPECT_EQ(GetPhysicsScene(), scene);
    EXPECT_EQ(scene->GetNbCloths(), 1u);
    Step(cloth, *manager);
    DestroyGameObjectHierarchy(cloth.GetGameObject());
    EXPECT_EQ(scene->GetNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);
}

TEST_F(ClothTest, AnInactiveObjectHasNoKitClothAndGetsOneWhenActivated)
{
    InteractiveCloth& cloth = MakeCloth(MakeMesh(Grid(3, 0.5f)));
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.IsInFixedList());
    cloth.GetGameObject().SetActive(false);
    // Deactivating releases the kit cloth and its mesh instead of pausing them, in contrast to
    // SetEnabled(false), which keeps the kit cloth asleep.
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_FALSE(cloth.IsInFixedList());
    EXPECT_EQ(GetPhysicsScene()->GetNbCloths(), 0u);
    EXPECT_EQ(GetPhysicsSDK()->GetNbClothMeshes(), 0u);
    cloth.GetGameObject().SetActive(true);
    // Built anew from the stored mesh reference, without another load call from the test.
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.IsInFixedList());
    EXPECT_EQ(cloth.GetSimulatedVertexCount(), 9u);
    // The fixed-update list steps it.
    cloth.SetExternalAcceleration(Vector3f(0.0f, 1.0f, 0.0f));
    // Goes through the manager and not through cloth.FixedUpdate(), so the acceleration reaches
    // the kit only if activation put the cloth back into the list.
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(cloth.GetKitCloth()->GetExternalAcceleration(), (PhysicsKit::Vec3{0.0f, 1.0f, 0.0f}));
}

// Stored form -----------------------------------------------------------------------------------------------
TEST_F(ClothTest, StoredFormTypeTreeAndTheAttachmentArray)
{
    GameObject& gameObject = MakeObject("cloth");
    EngineString error;
    auto& cloth =
        *static_cast<InteractiveCloth*>(AddComponent(gameObject, ClassID::InteractiveCloth, nullptr, &error));
    BoxCollider& box = StaticBox(Vector3f(), Vector3f(1.0f, 1.0f, 1.0f));
    std::vector<uint8_t> bytes = objectmodeltest::WriteStoredForm(cloth);
    // Behaviour 12; four floats; two bools and padding; two vectors; mesh 8; seven floats; count 4.
    ASSERT_EQ(bytes.size(), 12u + 16u + 4u + 24u + 8u + 28u + 4u);
    EXPECT_EQ(Get<float>(bytes, 12), 0.0f); // bending
    EXPECT_EQ(Get<float>(bytes, 16), 1.0f); // stretching
    EXPECT_EQ(Get<float>(bytes, 24), 0.2f); // thickness
    EXPECT_EQ(bytes[28], 1);                // gravity
    EXPECT_EQ(Get<float>(bytes, 64), 0.5f); // friction
    EXPECT_EQ(Get<float>(bytes, 80), 0.5f); // attachment tear factor
    EXPECT_EQ(Get<float>(bytes, 84), 0.2f); // attachment response
    EXPECT_EQ(Get<int32_t>(bytes, 92), 0);  // no attachments

    cloth.GetAttachedColliders().resize(2);
    cloth.GetAttachedColliders()[0].m_Collider = &box;
    cloth.GetAttachedColliders()[0].m_TwoWayInteraction = true;
    cloth.GetAttachedColliders()[1].m_Tearable = true;
    bytes = objectmodeltest::WriteStoredForm(cloth);
    // An attachment takes 10 bytes, 8 for the reference and one for each bool, with no padding
    // between elements. The second one therefore starts at 106, which is not a multiple of 4.
    ASSERT_EQ(bytes.size(), 92u + 4u + 2u * 10u);
    EXPECT_EQ(Get<int32_t>(bytes, 92), 2);
    EXPECT_EQ(Get<int32_t>(bytes, 96), box.GetInstanceID());
    EXPECT_EQ(Get<int32_t>(bytes, 100), 0);
    EXPECT_EQ(bytes[104], 1);
    EXPECT_EQ(bytes[105], 0);
    // The second entry has no collider and stores 0, yet keeps its place and its flags.
    EXPECT_EQ(Get<int32_t>(bytes, 106), 0);
    EXPECT_EQ(bytes[114], 0);
    EXPECT_EQ(bytes[115], 1);

    GameObject& otherObject = MakeObject("other");
    auto& other = *static_cast<InteractiveCloth*>(
        AddComponent(otherObject, ClassID::InteractiveCloth, nullptr, &error));
    // The number returned shows that the read used up the bytes exactly.
    EXPECT_EQ(objectmodeltest::ReadStoredForm(other, bytes), bytes.size());
    ASSERT_EQ(other.GetAttachedColliders().size(), 2u);
    EXPECT_EQ(other.GetAttachedColliders()[0].m_Collider.GetInstanceID(), box.GetInstanceID());
    EXPECT_TRUE(other.GetAttachedColliders()[0].m_TwoWayInteraction);
    EXPECT_FALSE(other.GetAttachedColliders()[0].m_Tearable);
    EXPECT_TRUE(other.GetAttachedColliders()[1].m_Tearable);
    EXPECT_EQ(objectmodeltest::WriteStoredForm(other).size(), bytes.size());

    // A count the data cannot hold: the transfer's corruption report, and no attachments.
    Patch(bytes, 92, int32_t(3));
    ScopedLogCapture capture;
    objectmodeltest::ReadStoredForm(other, bytes);
    EXPECT_TRUE(other.GetAttachedColliders().empty());
    EXPECT_NE(capture.All().find("is corrupted!"), std::string::npos) << capture.All();

    TypeTreeNode root;
    GenerateTypeTree(cloth, root, kTransferNone);
    EXPECT_EQ(root.m_Type, "InteractiveCloth");
    // The expected nodes by path. A byteSize of -1 marks a node whose size is not checked, as the
    // loop compares positive sizes only.
    struct Row
    {
        const char* path;
        const char* type;
        int byteSize;
    } rows[] = {{"m_BendingStiffness", "float", 4},
                {"m_UseGravity", "bool", 1},
                {"m_SelfCollision", "bool", 1},
                {"m_ExternalAcceleration", "Vector3f", 12},
                {"m_RandomAcceleration", "Vector3f", 12},
                {"m_Mesh", "PPtr<Mesh>", 8},
                {"m_TearFactor", "float", 4},
                {"m_AttachedColliders", "vector", -1},
                {"m_AttachedColliders.Array.data", "ClothAttachment", -1},
                {"m_AttachedColliders.Array.data.m_Collider", "PPtr<Collider>", 8},
                {"m_AttachedColliders.Array.data.m_TwoWayInteraction", "bool", 1},
                {"m_AttachedColliders.Array.data.m_Tearable", "bool", 1}};
    for (const Row& row : rows)
    {
        const TypeTreeNode* node = FindTypeTreeNodeByPath(root, row.path);
        ASSERT_NE(node, nullptr) << row.path;
        EXPECT_EQ(node->m_Type, row.type) << row.path;
        if (row.byteSize > 0)
        {
            EXPECT_EQ(node->m_ByteSize, row.byteSize) << row.path;
        }
    }
    EXPECT_NE(FindTypeTreeNodeByPath(root, "m_RandomAcceleration")->m_MetaFlag & 0x200000u, 0u);
    const TypeTreeNode* fileID =
        FindTypeTreeNodeByPath(root, "m_AttachedColliders.Array.data.m_Collider.m_FileID");
    ASSERT_NE(fileID, nullptr);
    EXPECT_EQ(fileID->m_MetaFlag & 1u, 1u);

    // The reference pass: the game object, the mesh, then each attachment's collider in order.
    struct Recorder : GenerateIDFunctor
    {
        std::vector<int32_t> seen;
        // Returning the ID unchanged makes the pass a mere recording; another value would be
        // written back into the cloth's references.
        int32_t GenerateInstanceID(int32_t id, TransferMetaFlags) override
        {
            seen.push_back(id);
            return id;
        }
    } recorder;
    cloth.SetMesh(4321);
    // An instance ID is enough for a reference, so 9876 and the mesh 4321 need no objects behind
    // them; the pass deals in IDs.
    cloth.GetAttachedColliders()[1].m_Collider = PPtr<Collider>::FromInstanceID(9876);
    RemapPPtrTransfer remap(kTransferNone, false);
    remap.SetGenerateIDFunctor(&recorder);
    cloth.VirtualTransferRemapPPtrs(remap);
    EXPECT_EQ(recorder.seen,
              (std::vector<int32_t>{gameObject.GetInstanceID(), 4321, box.GetInstanceID(), 9876}));

    // Reset keeps the mesh and the attachments.
    cloth.SetMesh(1234);
    cloth.SetFriction(0.75f);
    cloth.SetThickness(0.5f);
    // The settings go back to their defaults, friction from 0.75 to 0.5 and thickness from 0.5 to
    // 0.2, while the references a user assigned survive.
    cloth.Reset();
    EXPECT_EQ(cloth.GetFriction(), 0.5f);
    EXPECT_EQ(cloth.GetThickness(), 0.2f);
    EXPECT_EQ(cloth.GetMeshInstanceID(), 1234);
    EXPECT_EQ(cloth.GetAttachedColliders().size(), 2u);
}
} // namespace
