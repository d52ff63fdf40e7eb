// The particle system component: defaults, the stored form of a fully populated system, the limits and
// fix-ups of a read, the script operations on the store and the active list.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
// Adds only Populate to the shared scene. MakeSystem and the clean-up come from ParticleSceneTest,
// which destroys the listed game objects in TearDown, so a reference from MakeSystem can be used
// to the end of the test body.
class ParticleSystemTest : public particletest::ParticleSceneTest
{
protected:
    // Every module enabled with values other than its defaults.
    static void Populate(ParticleSystem& system)
    {
        // Each of these eight settings differs from the default checked in
        // ANewSystemHasTheDefaultSettings. A setting the read dropped would come back as its
        // default, and the second write of the round trip would then differ. The values also lie
        // inside the limits of a read, so clamping does not alter them.
        ParticleMainSettings& s = system.GetSettings();
        s.lengthInSec = 2.5f;
        s.startDelay = 0.5f;
        s.speed = 2.0f;
        s.randomSeed = 1234;
        s.looping = false;
        s.prewarm = true;
        s.playOnAwake = false;
        s.moveWithTransform = false;
        system.GetInitialModule().startLifetime.scalar = 3.0f;
        system.GetInitialModule().startSize.minMaxState = kMMCTwoConstants;
        system.GetInitialModule().maxNumParticles = 500;
        system.GetShapeModule().type = ShapeModule::kSphereSurface;
        system.GetEmissionModule().rate.scalar = 40.0f;
        system.GetEmissionModule().burstCount = 2;
        // Pointers to the common base let one loop enable thirteen modules of different types. The
        // initial, shape and emission modules are absent because a new system has them enabled
        // already.
        ParticleSystemModule* optional[] = {
            &system.GetSizeModule(),         &system.GetRotationModule(),        &system.GetColorModule(),
            &system.GetUVModule(),           &system.GetVelocityModule(),        &system.GetForceModule(),
            &system.GetExternalForcesModule(), &system.GetClampVelocityModule(), &system.GetSizeBySpeedModule(),
            &system.GetRotationBySpeedModule(), &system.GetColorBySpeedModule(), &system.GetCollisionModule(),
            &system.GetSubModule()};
        for (ParticleSystemModule* module : optional)
            module->SetEnabled(true);
        system.GetSizeModule().curve.scalar = 0.5f;
        system.GetRotationModule().curve.minMaxState = kMMCCurve;
        system.GetColorModule().gradient.minMaxState = kMMGGradient;
        system.GetUVModule().tilesX = 4;
        system.GetVelocityModule().inWorldSpace = true;
        system.GetForceModule().randomizePerFrame = true;
        system.GetExternalForcesModule().multiplier = 3.0f;
        system.GetClampVelocityModule().dampen = 0.5f;
        system.GetSizeBySpeedModule().range = Vector2f(1.0f, 4.0f);
        system.GetRotationBySpeedModule().range = Vector2f(0.5f, 2.0f);
        system.GetColorBySpeedModule().gradient.maxColor = ColorRGBA32(9, 8, 7, 6);
        // The sub module gets no value of its own in Populate; only its enabled flag sets it apart
        // from a new one.
        system.GetCollisionModule().bounce = 0.5f;
    }
};

TEST_F(ParticleSystemTest, ANewSystemHasTheDefaultSettings)
{
    ParticleSystem& system = MakeSystem();
    const ParticleMainSettings& s = system.GetSettings();
    EXPECT_EQ(s.lengthInSec, 5.0f);
    EXPECT_EQ(s.startDelay, 0.0f);
    EXPECT_EQ(s.speed, 1.0f);
    EXPECT_EQ(s.randomSeed, 0u);
    EXPECT_TRUE(s.looping && !s.prewarm && s.playOnAwake && s.moveWithTransform);
    // A new system counts as due for a restart before it has ever played.
    EXPECT_TRUE(system.GetRuntime().needRestart);
    EXPECT_TRUE(system.GetRuntime().supportsProcedural);
    EXPECT_TRUE(system.GetInitialModule().GetEnabled());
    EXPECT_TRUE(system.GetShapeModule().GetEnabled());
    EXPECT_TRUE(system.GetEmissionModule().GetEnabled());
    EXPECT_FALSE(system.GetCollisionModule().GetEnabled());
    EXPECT_EQ(system.GetParticleCount(), 0u);
    // An index of -1 marks a system that is not in the active list.
    EXPECT_EQ(system.GetActiveIndex(), -1);
    // Works the answer out afresh from the modules, where the runtime flag tested above is the
    // stored result. The two have to agree on a new system.
    EXPECT_TRUE(system.ComputeSupportsProcedural());
}

// Writes a populated system, reads it into a second one and writes that again. Equal bytes show
// that the read lost nothing the writer stores; the single expectations in between name the value
// at fault when it did. The type tree is then checked for names, types and order, which the byte
// comparison cannot see.
TEST_F(ParticleSystemTest, AFullyPopulatedSystemRoundTripsByteForByte)
{
    ParticleSystem& system = MakeSystem("Source");
    Populate(system);
    ByteArray bytes;
    ASSERT_TRUE(WriteObjectToByteArray(system, bytes, kTransferNone));
    ParticleSystem& copy = MakeSystem("Copy");
    ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
    EXPECT_EQ(copy.GetSettings().randomSeed, 1234u);
    EXPECT_FALSE(copy.GetSettings().moveWithTransform);
    EXPECT_EQ(copy.GetInitialModule().maxNumParticles, 500);
    EXPECT_EQ(copy.GetUVModule().tilesX, 4);
    EXPECT_TRUE(copy.GetSubModule().GetEnabled());
    // The read itself raises this flag, since a new set of settings makes earlier procedural
    // results stale.
    EXPECT_TRUE(copy.GetRuntime().invalidateProcedural);
    EXPECT_FALSE(copy.GetRuntime().supportsProcedural); // world space, collision, sub-emitters ...
    ByteArray again;
    ASSERT_TRUE(WriteObjectToByteArray(copy, again, kTransferNone));
    // The game-object links differ: compare what follows them.
    ASSERT_EQ(again.size(), bytes.size());
    // The link takes the first 8 bytes, so both pointers and the length skip 8. The size check
    // before this must stop the test on a mismatch, or memcmp could run past the shorter buffer.
    EXPECT_EQ(std::memcmp(again.data() + 8, bytes.data() + 8, bytes.size() - 8), 0);

    TypeTreeNode root;
    GenerateTypeTree(system, root, kTransferNone);
    // Name and type of each child in stored order. The loop below walks this table and the tree in
    // step, so a field that moves in the transfer has to move here too.
    const char* const fields[][2] = {
        {"lengthInSec", "float"},   {"startDelay", "float"},     {"speed", "float"},
        {"randomSeed", "unsigned int"}, {"looping", "bool"},      {"prewarm", "bool"},
        {"playOnAwake", "bool"},    {"moveWithTransform", "bool"}, {"InitialModule", "InitialModule"},
        {"ShapeModule", "ShapeModule"}, {"EmissionModule", "EmissionModule"}, {"SizeModule", "SizeModule"},
        {"RotationModule", "RotationModule"}, {"ColorModule", "ColorModule"}, {"UVModule", "UVModule"},
        {"VelocityModule", "VelocityModule"}, {"ForceModule", "ForceModule"},
        {"ExternalForcesModule", "ExternalForcesModule"}, {"ClampVelocityModule", "ClampVelocityModule"},
        {"SizeBySpeedModule", "SizeBySpeedModule"}, {"RotationBySpeedModule", "RotationBySpeedModule"},
        {"ColorBySpeedModule", "ColorBySpeedModule"}, {"CollisionModule", "CollisionModule"},
        {"SubModule", "SubModule"}};
    // The extra 1 is the m_GameObject link ahead of the 24 fields, which makes 25 children. This
    // has to be an ASSERT, because the loop advances the iterator without testing for the end.
    ASSERT_EQ(root.m_Children.size(), 1u + std::size(fields));
    auto child = root.m_Children.begin();
    EXPECT_EQ(std::string(child->m_Name.c_str()), "m_GameObject");
    for (const auto& field : fields)
    {
        // Advancing first steps off m_GameObject on the first pass, so that the first field pairs
        // with the second child.
        ++child;
        EXPECT_EQ(std::string(child->m_Name.c_str()), field[0]);
        EXPECT_EQ(std::string(child->m_Type.c_str()), field[1]) << field[0];
    }
    // The dotted path reaches one level down, into the children of the SubModule node, which the
    // loop above does not visit.
    const TypeTreeNode* birth = FindTypeTreeNodeByPath(root, "SubModule.subEmitterDeath1");
    ASSERT_NE(birth, nullptr);
    EXPECT_EQ(std::string(birth->m_Type.c_str()), "PPtr<ParticleSystem>");
}

// Puts out-of-range values straight into the source through its references, then checks what a
// fresh copy holds after reading them.
TEST_F(ParticleSystemTest, AReadClampsTheSettingsAndChecksTheModules)
{
    ParticleSystem& system = MakeSystem("Source");
    // The first four numbers go in, the last four are expected back. Row one tests the lower
    // limits: length 0 becomes 0.1, delay -1 and speed -3 become 0, lifetime 0 becomes 0.05. Row
    // two tests the upper limit of 100000 for length and lifetime, while delay 2 and speed 4 pass
    // unchanged.
    const struct
    {
        float length, delay, speed, lifetime;
        float lengthAfter, delayAfter, speedAfter, lifetimeAfter;
    } cases[] = {{0.0f, -1.0f, -3.0f, 0.0f, 0.1f, 0.0f, 0.0f, 0.05f},
                 {1e9f, 2.0f, 4.0f, 1e9f, 100000.0f, 2.0f, 4.0f, 100000.0f}};
    for (const auto& c : cases)
    {
        system.GetSettings().lengthInSec = c.length;
        system.GetSettings().startDelay = c.delay;
        system.GetSettings().speed = c.speed;
        system.GetInitialModule().startLifetime.scalar = c.lifetime;
        ByteArray bytes;
        // The writer stores the values as they stand; the reader limits them.
        ParticleMainSettings kept = system.GetSettings();
        ASSERT_TRUE(WriteObjectToByteArray(system, bytes, kTransferNone));
        ParticleSystem& copy = MakeSystem("Copy");
        ASSERT_TRUE(ReadObjectFromByteArray(copy, bytes, kTransferNone));
        EXPECT_EQ(copy.GetSettings().lengthInSec, c.lengthAfter);
        EXPECT_EQ(copy.GetSettings().startDelay, c.delayAfter);
        EXPECT_EQ(copy.GetSettings().speed, c.speedAfter);
        EXPECT_EQ(copy.GetInitialModule().startLifetime.scalar, c.lifetimeAfter);
        (void)kept;
    }
}

// Builds a script record lying on the x axis, so that x tells which record ended up in which slot.
// Members not set here are zero.
ParticleRecord Record(float x, float lifetime, float startLifetime, float size = 1.0f)
{
    ParticleRecord record{};
    record.position = Vector3f(x, 0.0f, 0.0f);
    record.lifetime = lifetime;
    record.startLifetime = startLifetime;
    record.size = size;
    // Nonzero on purpose: a store without a rotational speed channel has no place for it, and the
    // test below shows that the 7 does not come back.
    record.angularVelocity = 7.0f;
    record.emitAccumulator[1] = 0.5f;
    return record;
}

TEST_F(ParticleSystemTest, SetAndGetParticlesThroughTheScriptRecord)
{
    ParticleSystem& system = MakeSystem();
    // Lifetimes 5, -1, 1 and -0.5: records 1 and 3 are dead on arrival, so records 0 and 2 remain,
    // in slots 0 and 1.
    const ParticleRecord records[] = {Record(0.0f, 5.0f, 2.0f, 3.0f), Record(1.0f, -1.0f, 2.0f), Record(2.0f, 1.0f, 2.0f),
                                      Record(3.0f, -0.5f, 2.0f, 9.0f)};
    system.SetParticles(records, 4);
    EXPECT_TRUE(system.GetRuntime().invalidateProcedural);
    ASSERT_EQ(system.GetParticleCount(), 2u);
    ParticleStorage& store = system.GetParticles();
    EXPECT_EQ(store.position[0].x, 0.0f);
    EXPECT_EQ(store.lifetime[0], 2.0f); // no longer than its start lifetime
    EXPECT_EQ(store.position[1].x, 2.0f); // the last survivor moved into the killed one's slot
    // The 9 belongs to record 3, which was removed. The largest size is therefore taken over all
    // records given, not just the survivors.
    EXPECT_EQ(system.GetRuntime().maxSize, 9.0f);
    EXPECT_TRUE(store.usesAxisOfRotation);
    EXPECT_EQ(store.numEmitAccumulators, 2);
    // The accumulator comes first and the particle second: this is accumulator 1 of particle 0,
    // filled from the 0.5 that Record sets.
    EXPECT_EQ(store.emitAccumulator[1][0], 0.5f);

    ParticleRecord out[3];
    // A marker no particle holds, so that an untouched member can be told from one written as 0.
    for (ParticleRecord& r : out)
        r.angularVelocity = -42.0f;
    system.GetParticles(out, 3); // at most the count
    EXPECT_EQ(out[0].position.x, 0.0f);
    EXPECT_EQ(out[1].position.x, 2.0f);
    EXPECT_EQ(out[0].angularVelocity, -42.0f); // no rotational speed channel: left as it was
    EXPECT_EQ(out[2].angularVelocity, -42.0f);
    // Adds the missing channel with zeros for the particles already there, so the next copy
    // overwrites the marker with 0.
    system.GetParticles().EnsureRotationalSpeed();
    system.GetParticles(out, 1);
    EXPECT_EQ(out[0].angularVelocity, 0.0f);

    // A system that never had particles gets the channels from GetParticles.
    ParticleSystem& other = MakeSystem("Other");
    // Asks for no particles, yet the call still sets up the axis and accumulator channels.
    other.GetParticles(out, 0);
    EXPECT_TRUE(other.GetParticles().usesAxisOfRotation);
    EXPECT_EQ(other.GetParticles().numEmitAccumulators, 2);
    // A NaN lifetime is no lifetime: removed like a negative one. NaN positions and sizes are kept as
    // given (defined, no crash), and the largest size ignores the NaN.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Record 0 has no valid lifetime and goes. Record 2 takes slot 0 and record 1 stays in slot 1.
    // The sizes are NaN, NaN and 1, which leaves 1 as the largest.
    ParticleRecord odd[] = {Record(nan, nan, 1.0f, nan), Record(nan, 0.5f, 1.0f, nan), Record(1.0f, 0.5f, nan)};
    other.SetParticles(odd, 3);
    ASSERT_EQ(other.GetParticleCount(), 2u);
    // The last record moved into the killed first one's slot.
    EXPECT_EQ(other.GetParticles().lifetime[0], 0.5f); // a NaN start lifetime does not shorten it
    EXPECT_TRUE(std::isnan(other.GetParticles().position[1].x));
    EXPECT_EQ(other.GetRuntime().maxSize, 1.0f);
    // Zero records empty the store.
    system.SetParticles(records, 0);
    EXPECT_EQ(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, EmissionRateAndStartColourFromScripts)
{
    ParticleSystem& system = MakeSystem();
    system.SetEmissionRate(-4.0f); // as given: the module's own limit applies when it is read
    EXPECT_EQ(system.GetEmissionModule().rate.scalar, -4.0f);
    EXPECT_TRUE(system.GetEmissionModule().rate.isOptimized);
    EXPECT_TRUE(system.GetRuntime().invalidateProcedural);
    system.SetStartColor(ColorRGBAf(0.5f, 1.2f, -1.0f, std::numeric_limits<float>::quiet_NaN()));
    // 0.5 * 255 is 127.5 and rounds up to 128; 1.2 is cut to 255; -1 and NaN both become 0.
    EXPECT_EQ(system.GetInitialModule().startColor.maxColor, ColorRGBA32(128, 255, 0, 0));
}

TEST_F(ParticleSystemTest, TheActiveListFillsHolesWithItsLastSystem)
{
    ParticleSystem& a = MakeSystem("A");
    ParticleSystem& b = MakeSystem("B");
    ParticleSystem& c = MakeSystem("C");
    // The list is shared by all systems, so the counts below hold only if it is empty when the
    // test starts. A, B and C get the indices 0, 1 and 2.
    ParticleSystem::AddToActiveList(a);
    ParticleSystem::AddToActiveList(b);
    ParticleSystem::AddToActiveList(c);
    ParticleSystem::AddToActiveList(b); // listed already
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 3u);
    ParticleSystem::RemoveFromActiveList(b);
    EXPECT_EQ(b.GetActiveIndex(), -1);
    // C moved from index 2 into the hole at 1, and its own stored index had to follow, or a later
    // removal of C would look in the wrong slot.
    EXPECT_EQ(c.GetActiveIndex(), 1);
    EXPECT_EQ(ParticleSystem::GetActive(1), &c);
    ParticleSystem::RemoveFromActiveList(b); // not listed: nothing
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 2u);
    // Deactivation stops emitting, drops the particles and leaves the list.
    const ParticleRecord records[] = {Record(0.0f, 1.0f, 1.0f)};
    c.SetParticles(records, 1);
    c.Deactivate(kNormalDeactivate);
    EXPECT_EQ(c.GetActiveIndex(), -1);
    EXPECT_EQ(c.GetParticleCount(), 0u);
    EXPECT_TRUE(c.GetRuntime().stopEmitting && c.GetRuntime().needRestart && !c.GetRuntime().playing);
    // A is the last one listed. Taking it out leaves the shared list empty for whatever test runs
    // next.
    ParticleSystem::RemoveFromActiveList(a);
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 0u);
}

TEST_F(ParticleSystemTest, ALoadReseedsTheInitialAndShapeModules)
{
    ParticleSystem& system = MakeSystem();
    system.GetSettings().randomSeed = 5;
    system.OnAfterLoad(0);
    // A generator seeded directly with 5 is the reference: both modules must restart from that
    // same state, whatever they had drawn before.
    const XorShiftRandom seeded(5);
    EXPECT_EQ(system.GetInitialModule().random.w, seeded.w);
    EXPECT_EQ(system.GetShapeModule().random.w, seeded.w);
    // Seed 0: each generator takes the next value of the process-wide counter.
    system.GetSettings().randomSeed = 0;
    system.OnAfterLoad(0);
    // The difference of exactly 1 also fixes the order: the initial module takes its value first,
    // the shape module the one after.
    EXPECT_EQ(system.GetShapeModule().random.x, system.GetInitialModule().random.x + 1u);
    // Loaded with live particles on an active game object: listed.
    const ParticleRecord records[] = {Record(0.0f, 1.0f, 1.0f)};
    system.SetParticles(records, 1);
    // Activated before the load, since the load lists a system only if its object is active and it
    // holds particles.
    system.GetGameObject().Activate();
    system.OnAfterLoad(1);
    EXPECT_GE(system.GetActiveIndex(), 0);
    // SetParticles had raised the largest size to 1 and set invalidateProcedural; the load puts
    // both back.
    EXPECT_EQ(system.GetRuntime().maxSize, 0.0f);
    EXPECT_FALSE(system.GetRuntime().invalidateProcedural);
}

TEST_F(ParticleSystemTest, ANewSystemGetsItsRenderer)
{
    ScopedLogCapture capture;
    // Created here and not through MakeSystem, whose own log capture would hide the messages this
    // test looks for. Only a transform and a particle system are requested, so the renderer has to
    // arrive along with the system.
    GameObject* gameObject =
        CreateGameObjectWithHideFlags("Drawn", false, 0, "Transform", "ParticleSystem", nullptr);
    // Listed by hand so that TearDown destroys this object as well.
    objects.push_back(gameObject);
    ParticleSystem* system = static_cast<ParticleSystem*>(gameObject->FindComponentExactClass(ClassID::ParticleSystem));
    ASSERT_NE(system, nullptr);
    EXPECT_NE(system->GetRenderer(), nullptr);
    EXPECT_TRUE(capture.Texts().empty());
}
} // namespace
