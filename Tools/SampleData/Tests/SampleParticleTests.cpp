// A player run on the sample bundle: level 0's exhaust plays on awake, loops, and after a few seconds holds
// exactly the particles of the bursts still alive, counted here from the frames' delta times. The race
// director's tour leaves level 0 after two seconds and loads it again two seconds later: the exhaust of
// that second load is the one watched.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Player/PlayerLoop/PlayerLoopCallbacks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Tools/SampleData/SampleContent.h"
#include "Tools/SampleData/Tests/SampleRunSupport.h"

namespace
{
// When the exhaust has run this long (seconds of its own updates), its count is checked: a quarter of a
// loop away from every burst's birth and death, so a frame more or less cannot change the count.
constexpr double kCheckAfter = 4.25;

struct ExhaustRun
{
    int loads = 0;          // exhausts seen, one per load of level 0
    int32_t instanceID = 0; // the one watched
    bool checked = false;
    bool looping = false;
    double elapsed = 0.0; // the delta times of the frames that updated the exhaust
    size_t count = 0;
    size_t expected = 0;
    int numLoops = 0;
};
ExhaustRun s_Exhaust;

ParticleSystem* FindExhaust()
{
    std::vector<Object*> systems;
    Object::FindAllDerivedObjects(ClassID::ParticleSystem, &systems, true);
    for (Object* object : systems)
    {
        auto* system = static_cast<ParticleSystem*>(object);
        const GameObject* gameObject = system->GetGameObjectPtr();
        if (gameObject != nullptr && std::strcmp(gameObject->GetName(), sampledata::kExhaustNode) == 0)
            return system;
    }
    return nullptr;
}

// The bursts of loops 0, 1, ... born at the start of each loop and alive for the lifetime.
size_t AliveAfter(double elapsed)
{
    const sampledata::ExhaustValues& values = sampledata::GetExhaustValues();
    size_t bursts = 0;
    for (int k = 0; double(k) * values.duration <= elapsed; ++k)
        if (elapsed - double(k) * values.duration < values.lifetime)
            ++bursts;
    return bursts * values.burstCount;
}

// After the time update, before the frame's particle update: what the exhaust holds is what the frames so
// far gave it; this frame's delta time is the one its update will take.
void WatchTheExhaust()
{
    ParticleSystem* exhaust = FindExhaust();
    if (exhaust == nullptr || s_Exhaust.checked)
        return;
    if (exhaust->GetInstanceID() != s_Exhaust.instanceID)
    {
        ++s_Exhaust.loads;
        s_Exhaust.instanceID = exhaust->GetInstanceID();
        s_Exhaust.elapsed = 0.0;
    }
    if (s_Exhaust.elapsed >= kCheckAfter)
    {
        ParticleSystem::SyncJobs();
        s_Exhaust.checked = true;
        s_Exhaust.count = exhaust->GetParticleCount();
        s_Exhaust.expected = AliveAfter(s_Exhaust.elapsed);
        s_Exhaust.looping = exhaust->GetSettings().looping;
        s_Exhaust.numLoops = exhaust->GetRuntime().numLoops;
        return;
    }
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    if (exhaust->GetRuntime().playing && exhaust->GetActiveIndex() >= 0 && dt >= 1e-4f)
        s_Exhaust.elapsed += double(dt);
}

using SampleParticleTest = sampletest::SampleRunTest;

TEST_F(SampleParticleTest, TheExhaustLoopsAndHoldsTheLiveBursts)
{
    s_Exhaust = ExhaustRun();
    options.frames = 540; // level 0 is in again from 4 s; its exhaust runs 4.25 s by about 8.3 s
    GetPlayerLoopCallbacks().slots[kAfterTimeUpdate] = &WatchTheExhaust;
    ScopedLogCapture log;
    ASSERT_EQ(sampletest::RunHostInProcess(options, folder), 0) << log.All();
    EXPECT_EQ(s_Exhaust.loads, 2);
    ASSERT_TRUE(s_Exhaust.checked) << "updated for " << s_Exhaust.elapsed << " s only";
    EXPECT_TRUE(s_Exhaust.looping);
    EXPECT_EQ(s_Exhaust.numLoops, int(std::floor(kCheckAfter / sampledata::GetExhaustValues().duration)));
    // Three bursts alive: those of loops 2, 3 and 4.
    EXPECT_EQ(s_Exhaust.expected, 3u * sampledata::GetExhaustValues().burstCount);
    EXPECT_EQ(s_Exhaust.count, s_Exhaust.expected);
}
} // namespace
