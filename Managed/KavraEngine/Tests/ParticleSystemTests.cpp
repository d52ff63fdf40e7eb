// KavraEngine.ParticleSystem over the engine's particle system: the particle record copied out and back
// field by field, the array and size rules of GetParticles and SetParticles, records that are dropped,
// the emission rate and start colour, missing systems, and every call waiting for a running update job.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

#include "Managed/KavraEngine/Particles/ParticleSystem.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using ManagedParticle = ke::ParticleSystem::Particle;

class ManagedParticleSystemTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override { RegisterParticleClasses(); }
    void TearDown() override
    {
        ::ParticleSystem::SetUpdateJobHook(nullptr);
        ::ParticleSystem::SetJobScheduler(nullptr);
        EngineTest::TearDown();
    }

    // A game object with a particle system that does not play on its own (the missing renderer class is
    // logged).
    ::ParticleSystem& MakeSystem()
    {
        ScopedLogCapture quiet;
        GameObject* gameObject =
            CreateGameObjectWithHideFlags("Smoke", false, 0, "Transform", "ParticleSystem", nullptr);
        auto& system = *static_cast<::ParticleSystem*>(gameObject->FindComponentExactClass(ClassID::ParticleSystem));
        system.GetSettings().playOnAwake = false;
        return system;
    }
    static ke::ParticleSystem* W(::ParticleSystem& system)
    {
        return static_cast<ke::ParticleSystem*>(ScriptingWrapperForObject(&system));
    }
    // n live particles at (i, 0, 0) with lifetime 1 + i.
    static void Fill(::ParticleSystem& system, size_t n)
    {
        std::vector<ParticleRecord> records(n, ParticleRecord{});
        for (size_t i = 0; i < n; ++i)
        {
            records[i].position = Vector3f(float(i), 0.0f, 0.0f);
            records[i].lifetime = records[i].startLifetime = 1.0f + float(i);
        }
        system.SetParticles(records.data(), n);
    }
    static ke::ParticleSystem::ParticleArray* Array(int32_t n) { return ke::ParticleSystem::ParticleArray::New(n); }
    static ManagedParticle Live(float x, float lifetime)
    {
        ManagedParticle p{};
        p.m_Position = ke::Vector3{x, 0.0f, 0.0f};
        p.m_Lifetime = lifetime;
        p.m_StartLifetime = 10.0f;
        return p;
    }
};

TEST_F(ManagedParticleSystemTest, GetParticlesCopiesAtMostTheArrayLength)
{
    ::ParticleSystem& system = MakeSystem();
    Fill(system, 10);
    ke::ParticleSystem* managed = W(system);
    struct Case
    {
        int32_t length; // -1: a null array
        int32_t copied;
    };
    const Case cases[] = {{4, 4}, {10, 10}, {16, 10}, {0, 0}, {-1, 0}};
    for (const Case& c : cases)
    {
        ke::ParticleSystem::ParticleArray* array = c.length < 0 ? nullptr : Array(c.length);
        EXPECT_EQ(managed->GetParticles(array), c.copied) << c.length;
        for (int32_t i = 0; i < c.copied; ++i)
        {
            EXPECT_EQ((*array)[i].m_Position.x, float(i)) << c.length;
            EXPECT_EQ((*array)[i].m_Lifetime, 1.0f + float(i)) << c.length;
        }
        // Elements past the live particles stay as they were.
        for (int32_t i = c.copied; i < c.length; ++i)
            EXPECT_EQ((*array)[i].m_Lifetime, 0.0f) << c.length;
    }
    EXPECT_EQ(managed->get_particleCount(), 10);
}

TEST_F(ManagedParticleSystemTest, SetParticlesTakesSizeRecordsOrTheWholeArray)
{
    ::ParticleSystem& system = MakeSystem();
    ke::ParticleSystem* managed = W(system);
    ke::ParticleSystem::ParticleArray* array = Array(6);
    for (int32_t i = 0; i < 6; ++i)
        (*array)[i] = Live(float(i), 1.0f);
    struct Case
    {
        bool null;
        int32_t size;
        int32_t count;
    };
    const Case cases[] = {{false, 0, 0},  {false, -1, 6},           {false, 3, 3}, {false, 6, 6},
                          {false, 7, 6},  {false, INT32_MIN, 6},    {true, 5, 0},  {true, -1, 0}};
    for (const Case& c : cases)
    {
        Fill(system, 9); // something to replace
        managed->SetParticles(c.null ? nullptr : array, c.size);
        EXPECT_EQ(managed->get_particleCount(), c.count) << c.null << " " << c.size;
        for (int32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(system.GetParticles().position[size_t(i)].x, float(i)) << c.size;
    }
}

TEST_F(ManagedParticleSystemTest, ARecordRoundTripsFieldByField)
{
    ::ParticleSystem& system = MakeSystem();
    system.GetParticles().EnsureRotationalSpeed(); // so the angular velocity is kept
    ke::ParticleSystem* managed = W(system);
    ke::ParticleSystem::ParticleArray* in = Array(1);
    ManagedParticle& p = (*in)[0];
    p.m_Position = {1.0f, 2.0f, 3.0f};
    p.SetVelocity({4.0f, 5.0f, 6.0f});
    p.m_AnimatedVelocity = {7.0f, 8.0f, 9.0f};
    p.m_AxisOfRotation = {0.0f, 0.0f, 1.0f};
    p.m_Rotation = 0.5f;
    p.m_AngularVelocity = 1.5f;
    p.m_Size = 2.5f;
    p.m_Color = ke::Color32{10, 20, 30, 40};
    p.m_RandomSeed = 0xDEADBEEFu;
    p.m_Lifetime = 3.0f;
    p.m_StartLifetime = 4.0f;
    p.m_EmitAccumulator0 = 0.25f;
    p.m_EmitAccumulator1 = 0.75f;
    managed->SetParticles(in, -1);

    // Into the system's own arrays.
    const ParticleStorage& store = system.GetParticles();
    ASSERT_EQ(store.Count(), 1u);
    EXPECT_EQ(store.velocity[0], Vector3f(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(store.rotationalSpeed[0], 1.5f);
    EXPECT_EQ(store.emitAccumulator[1][0], 0.75f);

    ke::ParticleSystem::ParticleArray* out = Array(1);
    ASSERT_EQ(managed->GetParticles(out), 1);
    const ManagedParticle& q = (*out)[0];
    EXPECT_EQ(std::memcmp(&q, &p, sizeof(ManagedParticle)), 0);
    EXPECT_EQ(q.GetVelocity().z, 6.0f);
    EXPECT_EQ(q.m_Color.g, 20);
    EXPECT_EQ(q.m_RandomSeed, 0xDEADBEEFu);

    // A remaining lifetime longer than the start lifetime comes back as the start lifetime.
    p.m_Lifetime = 9.0f;
    managed->SetParticles(in, 1);
    managed->GetParticles(out);
    EXPECT_EQ((*out)[0].m_Lifetime, 4.0f);
}

TEST_F(ManagedParticleSystemTest, NegativeAndNaNLifetimesAreDroppedAndARestingSystemTakesTheirBox)
{
    ::ParticleSystem& system = MakeSystem();
    system.GetInitialModule().startSize.scalar = 0.0f; // no size margin: the box is the positions'
    ke::ParticleSystem* managed = W(system);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float lifetimes[] = {1.0f, -0.5f, nan, 0.0f, -std::numeric_limits<float>::infinity(), 2.0f};
    ke::ParticleSystem::ParticleArray* array = Array(6);
    for (int32_t i = 0; i < 6; ++i)
        (*array)[i] = Live(float(i + 1), lifetimes[i]);
    managed->SetParticles(array, -1);
    ASSERT_EQ(managed->get_particleCount(), 3); // lifetimes 1, 0 and 2
    std::vector<float> xs;
    for (const Vector3f& position : system.GetParticles().position)
        xs.push_back(position.x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 4.0f, 6.0f}));
    EXPECT_FALSE(system.GetRuntime().playing);
    EXPECT_EQ(system.GetRuntime().minAABB, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.GetRuntime().maxAABB, Vector3f(6.0f, 0.0f, 0.0f));
}

TEST_F(ManagedParticleSystemTest, EmissionRateAndStartColourReachTheModules)
{
    ::ParticleSystem& system = MakeSystem();
    ke::ParticleSystem* managed = W(system);
    managed->set_emissionRate(123.5f);
    EXPECT_EQ(system.GetEmissionModule().rate.scalar, 123.5f);
    managed->set_startColor(ke::Color{1.0f, 0.5f, 0.0f, 2.0f});
    const ColorRGBA32 color = system.GetInitialModule().startColor.maxColor;
    EXPECT_EQ(int(color.r), 255);
    EXPECT_EQ(int(color.g), 128);
    EXPECT_EQ(int(color.b), 0);
    EXPECT_EQ(int(color.a), 255);
}

TEST_F(ManagedParticleSystemTest, EveryCallOnAMissingSystemRaisesNullReference)
{
    ::ParticleSystem& system = MakeSystem();
    ke::ParticleSystem* managed = W(system);
    DestroyGameObjectHierarchy(system.GetGameObject());
    for (vantor::Ref<ke::ParticleSystem> receiver : {vantor::Ref<ke::ParticleSystem>(managed),
                                                     vantor::Ref<ke::ParticleSystem>(nullptr)})
    {
        const std::function<void()> calls[] = {
            [&] { receiver->get_particleCount(); },
            [&] { receiver->set_emissionRate(1.0f); },
            [&] { receiver->set_startColor(ke::Color{}); },
            [&] { receiver->SetParticles(Array(1), -1); },
            [&] { receiver->GetParticles(Array(1)); },
        };
        for (const std::function<void()>& call : calls)
        {
            const Raised raised = Catch(call);
            EXPECT_EQ(raised.className, "NullReferenceException");
            if (receiver.Get() != nullptr) // the binding's own raise: no message
            {
                EXPECT_EQ(raised.message, "");
            }
        }
    }
}

// Set while the job runs: the hook has entered, and the hook has been let go.
std::atomic<bool> g_HookEntered{false};
std::atomic<bool> g_HookReleased{false};
std::atomic<bool> g_HookLeft{false};

void HoldUpdateJob(::ParticleSystem&)
{
    g_HookEntered = true;
    while (!g_HookReleased)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_HookLeft = true;
}

TEST_F(ManagedParticleSystemTest, EveryCallWaitsForTheRunningUpdateJob)
{
    JobScheduler scheduler(1, JobScheduler::kDefaultGroupCount, -1);
    ::ParticleSystem::SetJobScheduler(&scheduler);
    ::ParticleSystem::SetUpdateJobHook(&HoldUpdateJob);
    ::ParticleSystem& system = MakeSystem();
    system.GetGameObject().Activate();
    system.Play(false);
    ke::ParticleSystem* managed = W(system);
    ke::ParticleSystem::ParticleArray* array = Array(4);
    const std::function<void()> calls[] = {
        [&] { managed->get_particleCount(); },
        [&] { managed->set_emissionRate(20.0f); },
        [&] { managed->set_startColor(ke::Color{1.0f, 1.0f, 1.0f, 1.0f}); },
        [&] { managed->GetParticles(array); },
        [&] { managed->SetParticles(array, 0); },
    };
    int index = 0;
    for (const std::function<void()>& call : calls)
    {
        g_HookEntered = g_HookReleased = g_HookLeft = false;
        ::ParticleSystem::UpdateAll(1.0f / 32.0f);
        while (!g_HookEntered)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread release([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            g_HookReleased = true;
        });
        call();
        EXPECT_TRUE(g_HookLeft) << "call " << index;
        release.join();
        ::ParticleSystem::FinishAll();
        ++index;
    }
}
} // namespace
} // namespace enginetest
