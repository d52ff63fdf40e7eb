// The frame driver: one job per listed system with results identical for any worker count, systems
// dropped from the list during the update, a system destroyed while its job runs, job-group
// exhaustion, and the sharing of the raycast budget.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Particles/Tests/ParticleTestSupport.h"

namespace
{
constexpr float kDriverFrame = 1.0f / 32.0f;

class ParticleFrameDriverTest : public particletest::ParticleSceneTest
{
protected:
    void RegisterMoreClasses() override
    {
        particletest::ParticleSceneTest::RegisterMoreClasses();
        RegisterClassCallbacksOf<QualitySettings>();
    }
    void TearDown() override
    {
        ParticleSystem::SetJobScheduler(nullptr);
        particletest::ParticleSceneTest::TearDown();
    }

    // System k of a varied scene: sphere shapes (random directions on odd ones), rates, bursts and world
    // space on every third.
    ParticleSystem& MakeVariedSystem(int k)
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().randomSeed = 1000u + uint32_t(k);
        system.GetSettings().playOnAwake = false;
        system.GetSettings().lengthInSec = 1.5f;
        system.GetSettings().moveWithTransform = k % 3 != 0;
        system.GetShapeModule().type = k % 2 == 0 ? ShapeModule::kSphereVolume : ShapeModule::kSphereSurface;
        system.GetShapeModule().randomDirection = k % 2 == 1;
        system.GetInitialModule().startLifetime.scalar = 0.5f + 0.25f * float(k);
        system.GetInitialModule().startSpeed.scalar = 1.0f + float(k);
        system.GetEmissionModule().rate.scalar = 40.0f + 20.0f * float(k);
        system.GetEmissionModule().burstCount = 1;
        system.GetEmissionModule().burstTimes[0] = 0.25f * float(k % 4);
        system.GetEmissionModule().burstCounts[0] = uint16_t(5 + k);
        system.GetGameObject().Activate();
        system.Play(false);
        return system;
    }

    // Deaths of 0 and 2 into 1 and 3, births of 4 into 5, deaths of 6 into 7 and on from 7 into 1.
    static void ConnectSubEmitters(const std::vector<ParticleSystem*>& systems)
    {
        for (int k : {0, 2, 4, 6, 7})
            systems[size_t(k)]->GetSubModule().SetEnabled(true);
        systems[0]->GetSubModule().subEmitterDeath = systems[1];
        systems[2]->GetSubModule().subEmitterDeath = systems[3];
        systems[4]->GetSubModule().subEmitterBirth = systems[5];
        systems[6]->GetSubModule().subEmitterDeath = systems[7];
        systems[7]->GetSubModule().subEmitterDeath1 = systems[1];
        // A death fires its targets' bursts at time 0 only.
        for (int k : {1, 3, 7})
            systems[size_t(k)]->GetEmissionModule().burstTimes[0] = 0.0f;
    }

    // The particle arrays of every system after frames frames with a scheduler of workers workers.
    std::vector<uint8_t> RunScene(int workers, int frames)
    {
        JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
        ParticleSystem::SetJobScheduler(&scheduler);
        std::vector<ParticleSystem*> systems;
        for (int k = 0; k < 8; ++k)
            systems.push_back(&MakeVariedSystem(k));
        ConnectSubEmitters(systems);
        for (int f = 0; f < frames; ++f)
        {
            ParticleSystem::UpdateAll(kDriverFrame);
            ParticleSystem::FinishAll();
        }
        std::vector<uint8_t> bytes;
        for (ParticleSystem* system : systems)
            particletest::AppendParticleBytes(bytes, system->GetParticles());
        ParticleSystem::SetJobScheduler(nullptr);
        for (GameObject* gameObject : objects)
            DestroyGameObjectHierarchy(*gameObject);
        objects.clear();
        return bytes;
    }

    QualitySettings& MakeQuality(int budget)
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::CreateByClassID(ClassID::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].particleRaycastBudget = budget;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
        m_Quality = quality;
        return *quality;
    }
    // A listed system colliding with the world at the given quality, holding n particles.
    ParticleSystem& MakeColliding(int quality, size_t n)
    {
        ParticleSystem& system = MakeSystem();
        system.GetSettings().playOnAwake = false;
        system.GetGameObject().Activate();
        system.GetCollisionModule().SetEnabled(true);
        system.GetCollisionModule().type = 1;
        system.GetCollisionModule().quality = quality;
        std::vector<ParticleRecord> records(n, ParticleRecord{});
        for (ParticleRecord& record : records)
            record.lifetime = record.startLifetime = 1.0f;
        system.SetParticles(records.data(), n);
        ParticleSystem::AddToActiveList(system);
        return system;
    }
    void TearDownQuality()
    {
        if (m_Quality == nullptr)
            return;
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        DestroySingleObject(m_Quality);
        m_Quality = nullptr;
    }
    QualitySettings* m_Quality = nullptr;
};

// The particle counts of a scene's bytes (each system: its count, then 32 bytes per particle).
std::vector<size_t> CountsOfScene(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> counts;
    for (size_t at = 0; at + sizeof(size_t) <= bytes.size();)
    {
        size_t n = 0;
        std::memcpy(&n, bytes.data() + at, sizeof(n));
        counts.push_back(n);
        at += sizeof(n) + 32 * n;
    }
    return counts;
}

TEST_F(ParticleFrameDriverTest, ResultsAreIdenticalForAnyWorkerCount)
{
    const std::vector<uint8_t> reference = RunScene(0, 120);
    ASSERT_GT(reference.size(), 8u * sizeof(size_t) * 2);
    // The sub-emitter targets hold only what their parents' deaths and births gave them.
    const std::vector<size_t> counts = CountsOfScene(reference);
    ASSERT_EQ(counts.size(), 8u);
    for (size_t target : {1, 3, 5, 7})
        EXPECT_GT(counts[target], 0u) << target;
    for (int workers : {1, 4, 7})
        EXPECT_TRUE(RunScene(workers, 120) == reference) << workers << " workers";
}

TEST_F(ParticleFrameDriverTest, ExhaustedJobGroupsRunTheJobsOnTheMainThread)
{
    const std::vector<uint8_t> reference = RunScene(0, 20);
    JobScheduler scheduler(2, 2, -1);
    const int held[] = {scheduler.BeginGroup(1), scheduler.BeginGroup(1)};
    ASSERT_TRUE(held[0] >= 0 && held[1] >= 0);
    ParticleSystem::SetJobScheduler(&scheduler);
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 8; ++k)
        systems.push_back(&MakeVariedSystem(k));
    ScopedLogCapture log;
    for (int f = 0; f < 20; ++f)
    {
        ParticleSystem::UpdateAll(kDriverFrame);
        ParticleSystem::FinishAll();
    }
    EXPECT_NE(log.All().find("JobScheduler: too many job groups"), std::string::npos);
    size_t total = 0;
    for (ParticleSystem* system : systems)
        total += system->GetParticles().Count();
    EXPECT_GT(total, 0u);
    size_t referenceFirst = 0;
    std::memcpy(&referenceFirst, reference.data(), sizeof(size_t));
    EXPECT_EQ(systems[0]->GetParticles().Count(), referenceFirst);
    scheduler.WaitForGroup(held[0]);
    scheduler.WaitForGroup(held[1]);
}

TEST_F(ParticleFrameDriverTest, SystemsWithoutAnActiveObjectLeaveTheListAndNoneIsSkipped)
{
    ParticleSystem& inactive = MakeSystem("Inactive");
    ParticleSystem::AddToActiveList(inactive); // listed, but its game object was never activated
    ParticleSystem& a = MakeVariedSystem(1);
    ParticleSystem& b = MakeVariedSystem(2);
    ASSERT_EQ(ParticleSystem::GetActiveCount(), 3u);
    ParticleSystem::UpdateAll(kDriverFrame);
    ParticleSystem::FinishAll();
    EXPECT_EQ(inactive.GetActiveIndex(), -1);
    ASSERT_EQ(ParticleSystem::GetActiveCount(), 2u);
    // b moved into the freed slot and was updated in the same frame.
    EXPECT_EQ(ParticleSystem::GetActive(0), &b);
    EXPECT_GT(a.GetParticles().Count(), 0u);
    EXPECT_GT(b.GetParticles().Count(), 0u);
    EXPECT_EQ(a.GetRuntime().t, b.GetRuntime().t);

    // Frames shorter than 1e-4 s, or NaN, update nothing.
    const float t = a.GetRuntime().t;
    for (float dt : {0.0f, 5e-5f, std::nanf("")})
    {
        ParticleSystem::UpdateAll(dt);
        ParticleSystem::FinishAll();
        EXPECT_EQ(a.GetRuntime().t, t);
    }
}

TEST_F(ParticleFrameDriverTest, ASystemDestroyedWhileItsJobRuns)
{
    JobScheduler scheduler(2, JobScheduler::kDefaultGroupCount, -1);
    ParticleSystem::SetJobScheduler(&scheduler);
    for (int k = 0; k < 4; ++k)
        MakeVariedSystem(k);
    ParticleSystem::UpdateAll(kDriverFrame);
    ParticleSystem::FinishAll();
    ParticleSystem::UpdateAll(kDriverFrame);
    DestroyGameObjectHierarchy(*objects[1]);
    objects.erase(objects.begin() + 1);
    ParticleSystem::FinishAll();
    EXPECT_EQ(ParticleSystem::GetActiveCount(), 3u);
    ParticleSystem::UpdateAll(kDriverFrame);
    ParticleSystem::FinishAll();
}

TEST_F(ParticleFrameDriverTest, RaycastBudgetShares)
{
    struct Case
    {
        int budget;
        int quality;
        int first, second; // the two systems' budgets, 3 particles each
    } cases[] = {
        {5, 1, 3, 2}, // 2 each, then the first takes the remaining 1
        {0, 1, 0, 0},
        {0, 0, 3, 3}, // quality 0: always the full count
        {100, 1, 3, 3},
    };
    for (const Case& c : cases)
    {
        MakeQuality(c.budget);
        ParticleSystem& a = MakeColliding(c.quality, 3);
        ParticleSystem& b = MakeColliding(c.quality, 3);
        ParticleSystem::DistributeRaycastBudget();
        EXPECT_EQ(a.GetRaycastBudget(), c.first) << c.budget << " " << c.quality;
        EXPECT_EQ(b.GetRaycastBudget(), c.second) << c.budget << " " << c.quality;
        ParticleSystem::RemoveFromActiveList(a);
        ParticleSystem::RemoveFromActiveList(b);
        TearDownQuality();
    }

    // Quality 2 raycasts in the fifth frame from the change, then every fifth.
    MakeQuality(10);
    ParticleSystem& slow = MakeColliding(2, 3);
    std::vector<int> colliding;
    for (int frame = 0; frame < 12; ++frame)
    {
        ParticleSystem::DistributeRaycastBudget();
        if (slow.GetRaycastBudget() > 0)
            colliding.push_back(frame);
    }
    EXPECT_EQ(colliding, (std::vector<int>{4, 9}));
    TearDownQuality();
}
} // namespace
