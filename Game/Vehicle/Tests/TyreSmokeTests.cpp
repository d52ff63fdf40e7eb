// The tyre smoke on a real particle system under a wheel of the rig: no smoke at a skid of 0.5 or below, the
// rate and alpha at 0.75 and 25 km/h, the live particles moved back along the wheel below 50 km/h only.

#include <vector>

#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/SkidMarks.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"

namespace tyresmoketest
{
namespace
{
// Hangs a particle system with the smoke script under the first wheel of a car rig. The tests set
// the wheel's skid and the drivetrain's speed by hand, call Update directly, and read the result
// back from the particle system's modules or its live particles.
class TyreSmokeTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        rig.Build();
        ScopedLogCapture quiet; // the system has no renderer class here
        ::GameObject* smokeObject = CreateGameObjectWithComponents("Smoke", "Transform", "ParticleSystem", nullptr);
        // Parented before the first frame, so that the script can find its wheel when it starts.
        smokeObject->GetTransform().SetParent(&rig.wheels[0]->GetTransform());
        system = static_cast<::ParticleSystem*>(smokeObject->FindComponentExactClass(ClassID::ParticleSystem));
        // Keeps the system from starting by itself, so the particles read back are those put in by
        // Fill.
        system->GetSettings().playOnAwake = false;
        smoke = AddScript<game::TyreSmoke>(*smokeObject);
        // Lets the script start, which links the wheel and drivetrain and sets the rate to 0.
        RunFrame();
    }
    // Places n particles at x = 0, 1, 2 and so on, so each can be told apart, with z at 0 as the
    // baseline for the drift.
    void Fill(size_t n)
    {
        std::vector<ParticleRecord> records(n, ParticleRecord{});
        for (size_t i = 0; i < n; ++i)
        {
            records[i].position = Vector3f(float(i), 1.0f, 0.0f);
            records[i].lifetime = records[i].startLifetime = 5.0f;
        }
        system->SetParticles(records.data(), n);
    }
    // Returns a copy; a later Update does not change records already read.
    std::vector<ParticleRecord> Read()
    {
        std::vector<ParticleRecord> records(system->GetParticleCount());
        system->GetParticles(records.data(), records.size());
        return records;
    }

    gametest::CarRig rig;
    ::ParticleSystem* system = nullptr;
    game::TyreSmoke* smoke = nullptr;
};

TEST_F(TyreSmokeTest, StartLinksTheWheelAndTheDrivetrain)
{
    EXPECT_EQ(smoke->wheel.Get(), rig.wheel[0]);
    EXPECT_EQ(smoke->drivetrain.Get(), rig.drivetrain);
    EXPECT_EQ(system->GetEmissionModule().rate.scalar, 0.0f);
    // Colour channels run to 255 here, not to 1.
    EXPECT_EQ(smoke->colour.r, 255.0f);
}

TEST_F(TyreSmokeTest, RateAndAlphaFollowTheSkid)
{
    // The threshold is exclusive: a skid of exactly 0.5 gives rate 0 and leaves the alpha alone.
    // The last row shows smoke at standstill too, with a rate of 1 + 5 x 0.6 = 4.
    const struct
    {
        float skid, kmh, rate;
        int alpha; // start colour alpha byte, -1: not written
    } rows[] = {{0.5f, 25.0f, 0.0f, -1}, {0.75f, 25.0f, 10.0f, 66}, {1.0f, 80.0f, 20.0f, 92}, {0.6f, 0.0f, 1.0f + 5.0f * 0.6f, 51}};
    for (const auto& row : rows)
    {
        // A marker that no row expects as a written alpha, so an Update that skips the colour can
        // be recognised.
        system->GetInitialModule().startColor.maxColor.a = 7;
        rig.wheel[0]->skidIntensity = row.skid;
        rig.drivetrain->speedKmh = row.kmh;
        smoke->Update();
        EXPECT_NEAR(system->GetEmissionModule().rate.scalar, row.rate, 1e-5f) << row.skid;
        // The casts to int make a failure print numbers instead of characters.
        EXPECT_EQ(int(system->GetInitialModule().startColor.maxColor.a), row.alpha < 0 ? 7 : row.alpha) << row.skid;
    }
}

TEST_F(TyreSmokeTest, ParticlesMoveBackOnlyBelowFiftyKmh)
{
    Fill(3);
    // Without skid there is no new smoke, yet the live particles must still drift.
    rig.wheel[0]->skidIntensity = 0.0f;
    rig.drivetrain->speedKmh = 25.0f;
    smoke->Update();
    std::vector<ParticleRecord> moved = Read();
    ASSERT_EQ(moved.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(moved[i].position.x, float(i), 1e-6f);
        EXPECT_NEAR(moved[i].position.z, -0.015f, 1e-6f); // the wheel faces +z
    }
    rig.drivetrain->speedKmh = 50.0f;
    smoke->Update();
    // The particles are not refilled, so they must still stand where the first Update left them.
    EXPECT_NEAR(Read()[0].position.z, -0.015f, 1e-6f); // at 50 the drift is 0
    rig.drivetrain->speedKmh = 51.0f;
    // Fresh particles at z 0; above 50 they must stay exactly there, hence the comparison without
    // tolerance.
    Fill(2);
    smoke->Update();
    EXPECT_EQ(Read()[1].position.z, 0.0f);
}
} // namespace
} // namespace tyresmoketest
