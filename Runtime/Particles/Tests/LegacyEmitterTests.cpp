// The legacy emitters: the update list, emission timing and capacity, the stored forms, and the particles
// the ellipsoid and mesh emitters make from their fixed generator sequences.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/MeshFilter.h"
#include "Runtime/Foundation/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Particles/Legacy/LegacyEmitters.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/ParticleServices.h"
#include "Runtime/Particles/Tests/LegacyParticleTestSupport.h"

namespace
{
// Adds nothing to the base fixture but gives these tests their own suite name. Where a test leaves
// the rate alone, its counts rest on the fixture's default of 50 particles a second: 50 * 0.1 s =
// 5 a frame. A change to that default, or to the default life of 3 seconds, shifts the expected
// numbers in many of the tests below.
class LegacyEmitterTest : public legacytest::LegacyParticleTest
{
};

TEST_F(LegacyEmitterTest, EmittersAreListedInOrderExactlyWhileTheirObjectIsActive)
{
    // Counts are compared with this starting value, so emitters that were listed earlier do not
    // upset them.
    const size_t before = CountListedLegacyEmitters();
    EllipsoidParticleEmitter& a = MakeEllipsoid("A");
    EllipsoidParticleEmitter& b = MakeEllipsoid("B");
    EllipsoidParticleEmitter& inactive = MakeEllipsoid("Inactive", false);
    EXPECT_EQ(CountListedLegacyEmitters(), before + 2);
    EXPECT_TRUE(a.IsInUpdateList());
    EXPECT_FALSE(inactive.IsInUpdateList());
    // Deactivation unlinks; activation appends at the end (B now runs before A).
    a.GetGameObject().Deactivate(0);
    EXPECT_FALSE(a.IsInUpdateList());
    a.GetGameObject().Activate();
    EXPECT_TRUE(a.IsInUpdateList());
    // The loop body runs at most once: a head that is neither A nor B turns into null. The check
    // after it therefore passes only when B heads the whole list, which it does once A has left
    // and rejoined behind it.
    ParticleEmitter* first = FirstListedLegacyEmitter();
    while (first != nullptr && first != &b && first != &a)
        first = nullptr;
    EXPECT_EQ(first, &b);
    inactive.GetGameObject().Activate();
    EXPECT_EQ(CountListedLegacyEmitters(), before + 3);
}

// Runs each case on its own emitter, calling UpdateParticles directly so that no other listed
// emitter takes part. With no animator on the object nothing ages or dies, so each count is the
// total emitted so far.
TEST_F(LegacyEmitterTest, EmissionTimingFollowsRateCarryBurstsAndCapacity)
{
    // One emission setting and the particle totals it must give. An empty counts list selects the
    // separate check of the fractional carry.
    struct Case
    {
        const char* name;
        bool oneShot;
        float emission;
        float energy;
        float dt;
        int frames;
        std::vector<size_t> counts; // particles after each frame (no animator: none die)
    } cases[] = {
        {"continuous 50/s for 0.1 s frames", false, 50.0f, 3.0f, 0.1f, 3, {5, 10, 15}},
        {"carry of half a particle a second", false, 0.5f, 100.0f, 0.1f, 21, {}},
        {"one-shot burst of 10 only when empty", true, 10.0f, 3.0f, 0.1f, 3, {10, 10, 10}},
        {"no energy, no capacity", false, 50.0f, 0.0f, 0.1f, 2, {0, 0}},
        {"negative figures emit nothing", false, -50.0f, -3.0f, 0.1f, 2, {0, 0}},
        {"a burst of 100000 holds 16250", true, 100000.0f, 3.0f, 0.1f, 1, {16250}},
    };
    // Traced: 50 a second over 0.1 s adds 5 a frame, giving 5, 10, 15. The one-shot case emits its
    // 10 in the first frame and then stays at 10, because those particles are still there and a
    // burst waits for an empty emitter. A zero life leaves no capacity, so the rate of 50 yields
    // nothing.
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& emitter = MakeEllipsoid(c.name);
        emitter.oneShot = c.oneShot;
        // Equal ends collapse the random range, so the count does not depend on where the
        // generator stands.
        emitter.minEmission = emitter.maxEmission = c.emission;
        emitter.minEnergy = emitter.maxEnergy = c.energy;
        std::vector<size_t> counts;
        for (int i = 0; i < c.frames; ++i)
        {
            emitter.UpdateParticles(c.dt);
            counts.push_back(emitter.GetParticles().size());
        }
        if (!c.counts.empty())
            EXPECT_EQ(counts, c.counts) << c.name;
        else
        {
            // 0.05 a frame: the first particle in frame 20, the carry going on from there.
            EXPECT_EQ(counts[18], 0u) << c.name;
            // Index 19 is frame 20, where 20 * 0.05 reaches one whole particle; frame 19 had only
            // 0.95. Frame 21 then adds 0.05 to what is left, which is the carry checked next. The
            // tolerance absorbs the rounding of 21 float additions.
            EXPECT_EQ(counts[19], 1u) << c.name;
            EXPECT_NEAR(emitter.GetEmissionCarry(), 0.05f, 1e-5f) << c.name;
        }
    }
}

// Uses UpdateLegacyParticles, the update over the whole list, instead of a call on the emitter,
// because the skipping of tiny time steps and disabled emitters is tested at that level.
TEST_F(LegacyEmitterTest, APausedFrameAndADisabledEmitterDoNothing)
{
    EllipsoidParticleEmitter& emitter = MakeEllipsoid();
    UpdateLegacyParticles(0.00005f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    emitter.SetEnabled(false);
    UpdateLegacyParticles(0.1f);
    EXPECT_TRUE(emitter.GetParticles().empty());
    // Being listed follows the activity of the object, not the enabled flag: a disabled emitter
    // keeps its place and is passed over.
    EXPECT_TRUE(emitter.IsInUpdateList());
    emitter.SetEnabled(true);
    UpdateLegacyParticles(0.1f);
    // Exactly one frame's worth, 50 * 0.1 = 5. Had the disabled frame banked its emission in the
    // carry, there would be 10 here.
    EXPECT_EQ(emitter.GetParticles().size(), 5u);
    EXPECT_TRUE(emitter.GetFrameState().hasEmitted);
    // Deactivation forgets that it emitted and keeps the particles.
    emitter.GetGameObject().Deactivate(0);
    EXPECT_FALSE(emitter.GetFrameState().hasEmitted);
    EXPECT_EQ(emitter.GetParticles().size(), 5u);
}

// Checks the distance of each particle from the emitter against the radii expected for a minimum
// range, and then the remaining fields of the record.
TEST_F(LegacyEmitterTest, TheEllipsoidShellAndTheParticleRecord)
{
    // A minimum range and the radii it must produce. At 1 the shell has no thickness, so every
    // particle lies at radius 1. A minimum of 8 must stay between 1 and 2 instead of reaching out
    // to 8, and -5 must behave like 0 and fill the ball from the centre.
    struct Case
    {
        float minRange;
        float innerRadius;
        float outerRadius;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {8.0f, 1.0f, 2.0f}, {0.0f, 0.0f, 1.0f}, {-5.0f, 0.0f, 1.0f}};
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& emitter = MakeEllipsoid();
        emitter.minEmitterRange = c.minRange;
        // 200 a second for 0.1 s gives the 20 particles asserted below, enough to sample the
        // shell.
        emitter.maxEmission = emitter.minEmission = 200.0f;
        emitter.minSize = 0.5f;
        emitter.maxSize = 1.5f;
        emitter.GetGameObject().GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
        // The reset has to come after the move and before the update, since the radii below are
        // measured from the new position (10, 0, 0) alone.
        emitter.ResetEmitterPosition();
        emitter.UpdateParticles(0.1f);
        ASSERT_EQ(emitter.GetParticles().size(), 20u);
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            const float r = Length(p.position - Vector3f(10.0f, 0.0f, 0.0f));
            EXPECT_GE(r, c.innerRadius - 1e-5f) << c.minRange;
            EXPECT_LE(r, c.outerRadius + 1e-5f) << c.minRange;
            EXPECT_GE(p.size, 0.5f);
            EXPECT_LE(p.size, 1.5f);
            EXPECT_FLOAT_EQ(p.startEnergy, 3.0f);
            // A new particle's energy runs ahead of its startEnergy by the frame time and a
            // further 0.001: 3 + 0.1 + 0.001 = 3.101. Code that derives age from the two values
            // has to allow for the difference.
            EXPECT_FLOAT_EQ(p.energy, 3.0f + 0.1f + 0.001f);
            // The bitwise AND is 255 only if all four channels are 255, so this one check covers
            // full white and full alpha.
            EXPECT_EQ(p.color.r & p.color.g & p.color.b & p.color.a, 255);
            EXPECT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y) && std::isfinite(p.velocity.z));
        }
        // The frame box holds every position.
        const EmitterFrameState& state = emitter.GetFrameState();
        for (const LegacyParticle& p : emitter.GetParticles())
            EXPECT_TRUE(p.position.x >= state.boundsMin.x && p.position.x <= state.boundsMax.x);
    }
}

// A zero ellipsoid puts every particle exactly at the centre, where there is no outward direction
// from which to build a tangent. The velocity must then be exactly zero, not NaN, although the
// tangent speed is 5 on each axis.
TEST_F(LegacyEmitterTest, AParticleAtTheCentreGetsNoTangentVelocityAndLocalSpaceIgnoresTheEmittersMotion)
{
    EllipsoidParticleEmitter& emitter = MakeEllipsoid();
    emitter.ellipsoid = Vector3f(0.0f, 0.0f, 0.0f);
    emitter.tangentVelocity = Vector3f(5.0f, 5.0f, 5.0f);
    emitter.useWorldSpace = false;
    emitter.emitterVelocityScale = 1.0f;
    emitter.GetGameObject().GetTransform().SetPosition(Vector3f(3.0f, 0.0f, 0.0f));
    emitter.UpdateParticles(0.1f);
    // The jump from 3 to 30 in 0.1 s amounts to 270 units a second. With a velocity scale of 1
    // that would show up clearly in the second frame's particles if local space did not ignore it.
    emitter.GetGameObject().GetTransform().SetPosition(Vector3f(30.0f, 0.0f, 0.0f));
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 10u);
    for (const LegacyParticle& p : emitter.GetParticles())
    {
        EXPECT_EQ(Length(p.velocity), 0.0f);
        // Positions are in the emitter's own space, so they stay at zero while the object stands
        // at 30.
        EXPECT_EQ(Length(p.position), 0.0f);
    }
}

// Two emitters run one after the other from the same seeds must agree byte for byte, which holds
// only if the number and order of random draws are the same in both runs.
TEST_F(LegacyEmitterTest, TheSameSeedsGiveTheSameParticles)
{
    auto run = [&] {
        // Both generators are shared between emitters, so both are set before each run. Seeding
        // one alone would let the other carry on from where the previous run left it.
        LegacyEmissionRandom().SetSeed(5);
        LegacyEllipsoidRandom().SetSeed(3);
        EllipsoidParticleEmitter& emitter = MakeEllipsoid();
        // These settings open the random ranges for velocity, rotation, spin, life and rate, so
        // that the comparison covers those draws as well as the positions.
        emitter.rndVelocity = Vector3f(1.0f, 2.0f, 3.0f);
        emitter.rndRotation = true;
        emitter.rndAngularVelocity = 90.0f;
        emitter.minEnergy = 1.0f;
        emitter.minEmission = 10.0f;
        emitter.UpdateParticles(0.1f);
        emitter.UpdateParticles(0.1f);
        std::vector<LegacyParticle> copy(emitter.GetParticles().begin(), emitter.GetParticles().end());
        return copy;
    };
    const std::vector<LegacyParticle> first = run();
    const std::vector<LegacyParticle> second = run();
    // The sizes must match before the memcmp, which reads first.size() records from both arrays.
    // The check for emptiness below keeps the comparison from passing on nothing.
    ASSERT_EQ(first.size(), second.size());
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(LegacyParticle)), 0);
    // A level load's reseed starts the sequences over (the classes registered the reseeding).
    LegacyEllipsoidRandom().Get();
    GetGlobalCallbacks().afterLevelLoaded().Invoke();
    // The reseed must bring the ellipsoid generator back to seed 3, so its next draw equals the
    // first draw of a new generator with that seed. The draw just before the callbacks made sure
    // it was not already at its start.
    XorShiftRandom fresh(3);
    EXPECT_EQ(LegacyEllipsoidRandom().Get(), fresh.Get());
}

// Covers three ways of choosing a point on a mesh: vertices in turn, random points on a triangle
// list, and random points on a strip.
TEST_F(LegacyEmitterTest, MeshEmissionOnVerticesTrianglesAndStrips)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    // Systematic over four vertices, six a frame: 0 1 2 3 0 1, then 2 3 0 1 2 3.
    {
        MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Systematic");
        emitter.SetMesh(PPtr<Mesh>(&MakeMesh(square, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles)));
        emitter.systematic = true;
        emitter.minEmission = emitter.maxEmission = 60.0f;
        emitter.UpdateParticles(0.1f);
        ASSERT_EQ(emitter.GetParticles().size(), 6u);
        const int expected[] = {0, 1, 2, 3, 0, 1};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Length(emitter.GetParticles()[i].position - square[size_t(expected[i])]), 0.0f) << i;
        // Six emissions over four vertices leave the cursor at 6 mod 4 = 2, the vertex at which
        // the next frame carries on.
        EXPECT_EQ(emitter.GetVertexCursor(), 2);
    }
    // Triangle surfaces: every point on the square's plane inside it.
    {
        MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Surface");
        emitter.SetMesh(PPtr<Mesh>(&MakeMesh(square, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles)));
        emitter.interpolateTriangles = true;
        emitter.minNormalVelocity = emitter.maxNormalVelocity = 2.0f;
        emitter.UpdateParticles(0.1f);
        ASSERT_EQ(emitter.GetParticles().size(), 5u);
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            EXPECT_EQ(p.position.y, 0.0f);
            EXPECT_TRUE(p.position.x >= 0.0f && p.position.x <= 1.0f && p.position.z >= 0.0f && p.position.z <= 1.0f);
            EXPECT_FLOAT_EQ(p.velocity.y, 2.0f); // the normal speed along the up normals
        }
    }
    // A strip whose only usable triangle is its last: never on the degenerate ones (the point (5, 0, 5)).
    {
        // The indices 0 0 1 1 2 3 form the triangles (0,0,1), (0,1,1), (1,1,2) and (1,2,3), and
        // the first three repeat an index. Vertex 0 lies far out at (5, 0, 5) and belongs only to
        // degenerate triangles, so a point taken from either of those would usually break the
        // bound of 1 below.
        const std::vector<Vector3f> strip = {{5, 0, 5}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Strip");
        emitter.SetMesh(PPtr<Mesh>(&MakeMesh(strip, {0, 0, 1, 1, 2, 3}, kPrimitiveTriangleStrip)));
        emitter.interpolateTriangles = true;
        emitter.minEmission = emitter.maxEmission = 200.0f;
        emitter.UpdateParticles(0.1f);
        ASSERT_EQ(emitter.GetParticles().size(), 20u);
        for (const LegacyParticle& p : emitter.GetParticles())
            EXPECT_TRUE(p.position.x <= 1.0f + 1e-6f && p.position.z <= 1.0f + 1e-6f) << p.position.x;
    }
}

// When a mesh offers nothing to emit from, the emitter still emits its full count, placed at its
// own position and at rest.
TEST_F(LegacyEmitterTest, UnusableMeshesEmitFromThePointOfTheEmitter)
{
    // Each vertex is 4 units from the mesh origin, so a particle placed on one by mistake cannot
    // be taken for one at the emitter.
    const std::vector<Vector3f> three = {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    // A kind of unusable mesh. The strip 0 0 1 1 has enough indices, but both of its triangles,
    // (0,0,1) and (0,1,1), repeat an index and so have no surface.
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
        int topology;
        bool interpolate;
        bool withMesh;
    } cases[] = {
        {"no mesh", {}, kPrimitiveTriangles, false, false},
        {"no indices", {}, kPrimitiveTriangles, false, true},
        {"one index of a list", {0}, kPrimitiveTriangles, true, true},
        {"two indices of a list", {0, 1}, kPrimitiveTriangles, true, true},
        {"an all-degenerate strip", {0, 0, 1, 1}, kPrimitiveTriangleStrip, true, true},
    };
    for (const Case& c : cases)
    {
        MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", c.name);
        ScopedLogCapture refused; // fewer indices than a triangle's are refused by the mesh
        if (c.withMesh)
            emitter.SetMesh(PPtr<Mesh>(&MakeMesh(three, c.indices, c.topology)));
        emitter.interpolateTriangles = c.interpolate;
        // A large normal speed makes the zero velocity below meaningful: any normal that was used
        // would show as a speed of 9.
        emitter.minNormalVelocity = emitter.maxNormalVelocity = 9.0f;
        emitter.GetGameObject().GetTransform().SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
        emitter.ResetEmitterPosition();
        emitter.UpdateParticles(0.1f);
        ASSERT_EQ(emitter.GetParticles().size(), 5u) << c.name;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            EXPECT_EQ(Length(p.position - Vector3f(1.0f, 2.0f, 3.0f)), 0.0f) << c.name;
            EXPECT_EQ(Length(p.velocity), 0.0f) << c.name; // no normal speed without normals
            EXPECT_GT(p.energy, 0.0f) << c.name;
        }
    }
}

// Setting the mesh on a MeshFilter must reach the emitter on the same object. The two are compared
// by instance ID, so the one-vertex mesh is sufficient.
TEST_F(LegacyEmitterTest, AMeshFilterHandsItsMeshToTheEmitter)
{
    InstallParticleServices();
    GameObject* gameObject = &MakeObject("Filtered", true, "MeshFilter", "MeshParticleEmitter");
    Mesh& mesh = MakeMesh({{0, 0, 0}}, {0, 0, 0}, kPrimitiveTriangles);
    // The unchecked cast relies on the object having been made with this component just above.
    static_cast<MeshFilter*>(gameObject->FindComponentExactClass(ClassID::MeshFilter))->SetSharedMesh(mesh.GetInstanceID());
    auto* emitter = static_cast<MeshParticleEmitter*>(gameObject->FindComponentExactClass(ClassID::MeshParticleEmitter));
    // EXPECT, not ASSERT, lets the test run on to the uninstall below even when the check fails,
    // so the services do not stay installed for later tests.
    EXPECT_EQ(emitter->GetMesh().GetInstanceID(), mesh.GetInstanceID());
    UninstallParticleServices();
}

// Sends extreme and NaN settings through the stored form into a second emitter and runs that one.
// The count must stay within kMaxLegacyParticles, and a NaN rate or life must give no particles at
// all.
TEST_F(LegacyEmitterTest, HostileStoredValuesStayWithinTheLimits)
{
    // Stored settings and the count expected after two frames. The smaller life is fixed at 3 for
    // every case, so in the NaN case only the upper end of the life range is bad.
    struct Case
    {
        const char* name;
        bool oneShot;
        float minEmission, maxEmission, maxEnergy, minRange;
        size_t expected;
    } cases[] = {
        {"a burst of 1e30", true, 50.0f, 1e30f, 3.0f, -1.0f, kMaxLegacyParticles},
        {"a rate of 1e30 with a NaN life", false, 1e30f, 1e30f, std::numeric_limits<float>::quiet_NaN(), 0.5f, 0},
        {"a NaN rate", false, std::numeric_limits<float>::quiet_NaN(), 50.0f, 3.0f, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& source = MakeEllipsoid("Stored");
        source.oneShot = c.oneShot;
        source.minEmission = c.minEmission;
        source.maxEmission = c.maxEmission;
        source.minEnergy = 3.0f;
        source.maxEnergy = c.maxEnergy;
        source.minEmitterRange = c.minRange;
        ByteArray bytes;
        ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
        EllipsoidParticleEmitter& read = MakeEllipsoid("Read");
        ASSERT_TRUE(ReadObjectFromByteArray(read, bytes, kTransferNone));
        read.UpdateParticles(0.1f);
        // The second frame shows that an emitter already filled to the limit does not grow past
        // it.
        read.UpdateParticles(0.1f);
        EXPECT_EQ(read.GetParticles().size(), c.expected) << c.name;
        for (const LegacyParticle& p : read.GetParticles())
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) && std::isfinite(p.position.z))
                << c.name;
    }
}

// Checks that stored values survive a write and a read, then pins the names and order of the
// stored fields.
TEST_F(LegacyEmitterTest, StoredFormsListTheirFieldsAndRoundTrip)
{
    EllipsoidParticleEmitter& source = MakeEllipsoid("Source");
    source.minSize = 0.25f;
    source.maxEmission = 77.0f;
    source.rndVelocity = Vector3f(1.0f, 2.0f, 3.0f);
    source.useWorldSpace = false;
    source.oneShot = true;
    source.ellipsoid = Vector3f(2.0f, 3.0f, 4.0f);
    source.minEmitterRange = 0.5f;
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(source, bytes, kTransferNone));
    EllipsoidParticleEmitter& copy = MakeEllipsoid("Copy");
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    EXPECT_EQ(copy.minSize, 0.25f);
    EXPECT_EQ(copy.maxEmission, 77.0f);
    EXPECT_EQ(copy.rndVelocity.z, 3.0f);
    EXPECT_FALSE(copy.useWorldSpace);
    EXPECT_TRUE(copy.oneShot);
    EXPECT_EQ(copy.ellipsoid.y, 3.0f);
    EXPECT_EQ(copy.minEmitterRange, 0.5f);

    TypeTreeNode root;
    GenerateTypeTree(source, root, kTransferNone);
    std::vector<std::string> names;
    for (const TypeTreeNode& child : root.m_Children)
        names.push_back(child.m_Name.c_str());
    // Compared as one ordered list, so a field that is added, renamed or moved fails here. The
    // names are the stored ones, which differ from the C++ members: useWorldSpace is stored as
    // "Simulate in Worldspace?", including the spaces and the question mark.
    EXPECT_EQ(names, (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Emit", "minSize", "maxSize", "minEnergy",
                                               "maxEnergy", "minEmission", "maxEmission", "worldVelocity",
                                               "localVelocity", "rndVelocity", "emitterVelocityScale",
                                               "tangentVelocity", "angularVelocity", "rndAngularVelocity",
                                               "rndRotation", "Simulate in Worldspace?", "m_OneShot", "m_Ellipsoid",
                                               "m_MinEmitterRange"}));

    MeshParticleEmitter& mesh = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Mesh");
    TypeTreeNode meshRoot;
    GenerateTypeTree(mesh, meshRoot, kTransferNone);
    std::vector<std::string> tail;
    // Name and type are joined so that a change of type is caught as well as a change of name.
    for (const TypeTreeNode& child : meshRoot.m_Children)
        tail.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    // Guards the tail.end() - 5 below, which would point before the start of a shorter list. Only
    // the last five entries, the mesh emitter's own, are compared.
    ASSERT_GE(tail.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(tail.end() - 5, tail.end()),
              (std::vector<std::string>{"m_InterpolateTriangles:bool", "m_Systematic:bool", "m_MinNormalVelocity:float",
                                        "m_MaxNormalVelocity:float", "m_Mesh:PPtr<Mesh>"}));
}
} // namespace

namespace
{
// Runs the same seeds over a mesh with normals and one without. The speed along the normal must be
// drawn in both cases, even where there is no normal to apply it to; otherwise the random
// sequence, and with it every later particle, would depend on whether the mesh has normals.
TEST_F(LegacyEmitterTest, AMeshWithoutNormalsStillDrawsTheNormalSpeed)
{
    const std::vector<Vector3f> square = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<std::vector<Vector3f>> positions;
    std::vector<uint32_t> nextDraws;
    for (bool normals : {true, false})
    {
        LegacyMeshRandom().SetSeed(4);
        LegacyEmissionRandom().SetSeed(5);
        MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Surface");
        emitter.SetMesh(PPtr<Mesh>(&MakeMesh(square, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles, normals)));
        emitter.interpolateTriangles = true;
        // Unequal ends make the speed a real random draw, and a lower end of 1 keeps it away from
        // zero, so a zero velocity can only mean that no normal was applied.
        emitter.minNormalVelocity = 1.0f;
        emitter.maxNormalVelocity = 3.0f;
        emitter.UpdateParticles(0.1f);
        std::vector<Vector3f> placed;
        for (const LegacyParticle& p : emitter.GetParticles())
        {
            placed.push_back(p.position);
            EXPECT_EQ(p.velocity.y != 0.0f, normals);
        }
        positions.push_back(placed);
        // One more draw shows where the generator stands after the run. It catches a draw skipped
        // for the last particle, which would not move any of the positions.
        nextDraws.push_back(LegacyMeshRandom().Get());
    }
    // The same points, and the generator where it would be with normals.
    ASSERT_EQ(positions[0].size(), 5u);
    EXPECT_EQ(positions[0], positions[1]);
    EXPECT_EQ(nextDraws[0], nextDraws[1]);
}

// Two cases where the mesh cannot supply what the emitter asks for: surface points from a mesh of
// lines, and a mesh destroyed while the emitter still refers to it.
TEST_F(LegacyEmitterTest, LineMeshesAndDeletedMeshesNeverReadPastTheirData)
{
    const std::vector<Vector3f> three = {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}};
    // Surfaces of a line topology initialise nothing: the zero particles die in the first animator step.
    GameObject& lines = MakeObject("Lines", true, "MeshParticleEmitter", "ParticleAnimator");
    Get<MeshParticleEmitter>(lines).SetMesh(PPtr<Mesh>(&MakeMesh(three, {0, 1, 1, 2}, kPrimitiveLines)));
    Get<MeshParticleEmitter>(lines).interpolateTriangles = true;
    Get<MeshParticleEmitter>(lines).UpdateParticles(0.1f);
    // Already empty after a single UpdateParticles call, so the animator's step on the new
    // particles takes place within that call.
    EXPECT_TRUE(Get<MeshParticleEmitter>(lines).GetParticles().empty());

    // A mesh deleted between frames: the next frame emits at the emitter.
    MeshParticleEmitter& emitter = MakeEmitter<MeshParticleEmitter>("MeshParticleEmitter", "Deleted");
    Mesh& mesh = MakeMesh(three, {0, 1, 2}, kPrimitiveTriangles);
    emitter.SetMesh(PPtr<Mesh>(&mesh));
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 5u);
    // Removes the fixture's own entry before the mesh is destroyed, so that no dangling pointer
    // stays in the list. This works only while the mesh is the last one made; another MakeMesh
    // call in between would make pop_back drop the wrong entry.
    meshes.pop_back();
    DestroySingleObject(&mesh);
    emitter.UpdateParticles(0.1f);
    ASSERT_EQ(emitter.GetParticles().size(), 10u);
    // Particles 5 to 9 come from the second frame. The emitter stands at the origin and each
    // vertex is 4 units away, so a zero position shows that the deleted mesh was not used.
    for (size_t i = 5; i < 10; ++i)
        EXPECT_EQ(Length(emitter.GetParticles()[i].position), 0.0f);
}

// Plays a whole emitter and animator run twice with the level-load callbacks in between. The first
// run has no reseed before it, so the match also needs the fixture to start the generators at the
// same seeds.
TEST_F(LegacyEmitterTest, ALevelLoadsReseedRepeatsARunExactly)
{
    auto run = [&](const char* name) {
        GameObject& gameObject = MakeObject(name, true, "EllipsoidParticleEmitter", "ParticleAnimator");
        auto& emitter = Get<EllipsoidParticleEmitter>(gameObject);
        emitter.rndVelocity = Vector3f(1, 2, 3);
        emitter.rndAngularVelocity = 45.0f;
        // With lives from 0.2 s upwards and six frames of 0.05 s, 0.3 s in all, some particles can
        // die during the run, so removal is part of what must repeat.
        emitter.minEnergy = 0.2f;
        Get<ParticleAnimator>(gameObject).rndForce = Vector3f(3, 2, 1);
        for (int frame = 0; frame < 6; ++frame)
            UpdateLegacyParticles(0.05f);
        std::vector<LegacyParticle> copy(emitter.GetParticles().begin(), emitter.GetParticles().end());
        // Takes this emitter off the update list once its particles are copied. Left active, it
        // would be updated together with the second run's emitter and use up draws from the shared
        // generators, and the runs would differ.
        gameObject.Deactivate(0);
        return copy;
    };
    const std::vector<LegacyParticle> first = run("First");
    // The generators moved on; the level-load callbacks start all four over.
    GetGlobalCallbacks().afterLevelLoaded().Invoke();
    const std::vector<LegacyParticle> second = run("Second");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(LegacyParticle)), 0);
}
} // namespace
