// The car of the wheel rig: SuspensionRig over a rig made in code with specification 13 (205/55R16, rear
// drive), driven with real physics. The rig's sizes, masses, joints and visuals after Build and the body
// settled on its springs; 0-100 km/h, the limiter and the upshifts, braking to rest and the sign of the yaw
// rate under steering on flat ground; the milestone lap of the code-built track under the waypoint driver,
// watched for collisions, overturning and leaving the road; the verge; a respawn from the roof; two runs of
// one process bit for bit.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarAssembly.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarVisual.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/SuspensionRig.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/Vehicle/TyreModel.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/ConfigurableJoint.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SphereCollider.h"
#include "Runtime/Physics/SpringJoint.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace carrigtest
{
namespace
{
namespace ke = kavraengine;
using servicestest::S;

constexpr float kRadius = 0.31595f; // 205/55R16: 112.75 mm of sidewall over a 406.4 mm rim
constexpr float kGravity = 9.81f;

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class CarRigTest : public rigcartest::RigCarTest
{
protected:
    gametest::RigCar car;
    gametest::TestTrack track;

    // A car on wide flat ground, built and started.
    void FlatCar(bool waypointDriver = false)
    {
        gametest::MakeFlatGround(0.0f);
        gametest::RigCarOptions options;
        options.waypointDriver = waypointDriver;
        car.Build(options);
        RunFrame();
    }
    // The y of the body's up axis.
    float Up() const
    {
        return RotateVectorByQuat(car.body->GetTransform().GetRotation(), Vector3f(0.0f, 1.0f, 0.0f)).y;
    }
    float YawRate() const { return car.body->QueryComponent<Rigidbody>()->GetAngularVelocity().y; }
    // Throttle below the speed [m/s], coasting up to 2 m/s above, braking beyond.
    void Cruise(float speed)
    {
        const float v = car.Speed();
        car.drivetrain->SetThrottle(v < speed);
        car.drivetrain->SetBrake(v > speed + 2.0f);
    }
};

TEST_F(CarRigTest, BuildSizesTheRigWiresTheJointsAndPlacesTheVisuals)
{
    gametest::MakeFlatGround(0.0f);
    car.Build();
    game::SuspensionRig* rig = car.rig;
    // The specification's dimensions in metres, its first setting (suspension level 0) and the radii.
    EXPECT_FLOAT_EQ(rig->width, 1.695f);
    EXPECT_FLOAT_EQ(rig->wheelbase, 2.525f);
    EXPECT_FLOAT_EQ(rig->frontTrack, 1.47f);
    EXPECT_FLOAT_EQ(rig->rearTrack, 1.46f);
    EXPECT_EQ(rig->setting.Get(), car.spec->suspension0.Get());
    EXPECT_NEAR(rig->frontRadius, kRadius, 1e-6f);
    EXPECT_NEAR(rig->rearRadius, kRadius, 1e-6f);
    // The body: its box and, after the specification, its mass with the driver.
    BoxCollider& box = *car.body->QueryComponent<BoxCollider>();
    EXPECT_NEAR(box.GetSize().x, 1.695f, 1e-6f);
    EXPECT_NEAR(box.GetSize().y, 1.285f * 0.5f, 1e-6f);
    EXPECT_NEAR(box.GetSize().z, 4.445f, 1e-6f);
    EXPECT_NEAR(box.GetCenter().y, 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(car.bodyRigidbody->GetMass(), 1240.0f + 75.0f);
    const Vector3f body = car.BodyPosition();
    const float drop = 0.5f * car.spec->suspension0->rideHeight;
    const Vector3f corners[4] = {{-0.735f, -drop, 1.2625f},
                                 {0.735f, -drop, 1.2625f},
                                 {-0.73f, -drop, -1.2625f},
                                 {0.73f, -drop, -1.2625f}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        ::GameObject& w = *car.wheels[i];
        EXPECT_FLOAT_EQ(w.QueryComponent<Rigidbody>()->GetMass(), 25.0f);
        EXPECT_NEAR(w.QueryComponent<SphereCollider>()->GetRadius(), kRadius, 1e-6f);
        const Vector3f offset = w.GetTransform().GetPosition() - body;
        EXPECT_NEAR(offset.x, corners[i].x, 1e-5f);
        EXPECT_NEAR(offset.y, corners[i].y, 1e-5f);
        EXPECT_NEAR(offset.z, corners[i].z, 1e-5f);
        Kavra::SpringJoint& spring = *w.QueryComponent<Kavra::SpringJoint>();
        EXPECT_EQ(spring.GetSpring(), 30000.0f);
        EXPECT_EQ(spring.GetDamper(), 100.0f);
        EXPECT_EQ(spring.GetMinDistance(), 0.0f);
        EXPECT_EQ(spring.GetMaxDistance(), 0.0f);
        EXPECT_EQ(static_cast<Rigidbody*>(spring.GetConnectedBody()), car.bodyRigidbody);
        EXPECT_EQ(static_cast<Rigidbody*>(w.QueryComponent<Kavra::ConfigurableJoint>()->GetConnectedBody()),
                  car.bodyRigidbody);
        // The visual wheel: under the wheel at its position, mirrored on the right, its rim sized 16 inches.
        auto* wheelTransform = static_cast<ke::Transform*>(ScriptingWrapperForObject(&w.GetTransform()));
        ke::Transform* visual = wheelTransform->Find(S(game::texts::kWheelVisualName));
        ASSERT_NE(visual, nullptr);
        EXPECT_LT(ke::Vector3::Distance(visual->get_position(), wheelTransform->get_position()), 1e-5f);
        EXPECT_EQ(visual->get_localScale().x, i == 1 || i == 3 ? -1.0f : 1.0f);
        game::CarAssembler* assembler = visual->GetComponent<game::CarAssembler>();
        ASSERT_NE(assembler, nullptr);
        game::CarVisual* rim = assembler->rim->GetComponent<game::CarVisual>();
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(rim->rimSize, 16);
        EXPECT_EQ(rim->rimDesign.Get(), car.garageCar->bodyKit.Get());
    }
    // The body model hangs under the body at its position.
    ASSERT_NE(rig->bodyModel.Get(), nullptr);
    EXPECT_EQ(rig->bodyModel->get_parent(), car.controller->body.Get());
    // The springs carry a quarter of the sprung mass each. The specification's dampers are light (a damping
    // ratio near 0.02), so after two seconds the body still swings, about the static deflection, less and
    // less; the wheels sit on the ground (inside the kit's contact margin).
    const float sag = (1240.0f + 75.0f) * kGravity / (4.0f * 30000.0f);
    auto swing = [&](int frames, float& mean, float& low, float& high)
    {
        mean = 0.0f;
        low = 1e9f;
        high = -1e9f;
        for (int f = 0; f < frames; ++f)
        {
            RunFrame();
            float wheelHeight = 0.0f;
            for (::GameObject* w : car.wheels)
            {
                ASSERT_TRUE(Finite(w->GetTransform().GetPosition()));
                wheelHeight += 0.25f * w->GetTransform().GetPosition().y;
            }
            ASSERT_TRUE(Finite(car.BodyPosition()));
            EXPECT_NEAR(wheelHeight, kRadius, 0.012f);
            const float h = car.BodyPosition().y - wheelHeight;
            mean += h / float(frames);
            low = std::min(low, h);
            high = std::max(high, h);
        }
    };
    float mean1, low1, high1, mean2, low2, high2;
    swing(120, mean1, low1, high1);
    swing(120, mean2, low2, high2);
    EXPECT_NEAR(mean2, drop - sag, 0.005f);
    EXPECT_LT(high2 - low2, high1 - low1);
    EXPECT_LT(low2, drop - sag);
    EXPECT_GT(high2, drop - sag);
}

TEST_F(CarRigTest, SuspensionLevelOutsideTheSettingsTakesTheFirst)
{
    // A damaged or foreign profile's level: the rig still builds, on the first setting.
    vantor::Ref<game::CarSpec> spec = game::CarSpec13::New();
    vantor::Ref<game::GarageCar> owned = game::GarageCar::New();
    game::SuspensionRig* rig = AddBehaviour<game::SuspensionRig>(MakeObject("Rig"));
    const struct
    {
        int level;
        game::SuspensionSetting* expected;
    } rows[] = {{0, spec->suspension0.Get()}, {1, spec->suspension1.Get()},  {2, spec->suspension2.Get()},
                {3, spec->suspension0.Get()}, {-1, spec->suspension0.Get()}, {99, spec->suspension0.Get()}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.level);
        owned->upgradeLevelKind5 = row.level;
        rig->SetSpec(owned.Get(), spec.Get());
        EXPECT_EQ(rig->setting.Get(), row.expected);
    }
    // An unparsable tyre text raises the parser's exception; the radii keep their values.
    rig->frontRadius = 0.5f;
    spec->frontTyreSize = S("205-55-16");
    EXPECT_EQ(rigcartest::Raised([&] { rig->SetSpec(owned.Get(), spec.Get()); }), "IndexOutOfRangeException");
    EXPECT_EQ(rig->frontRadius, 0.5f);
    spec->frontTyreSize = S("2o5/55R16");
    EXPECT_EQ(rigcartest::Raised([&] { rig->SetSpec(owned.Get(), spec.Get()); }), "FormatException");
}

TEST_F(CarRigTest, ABodyModelThatIsNoTransformIsClearedThenRaises)
{
    gametest::MakeFlatGround(0.0f);
    car.Build();
    game::SuspensionRig* rig = car.rig;
    rig->SetBodyModel(nullptr);
    EXPECT_EQ(rigcartest::Raised([&] { rig->Build(); }), "ArgumentException");
    EXPECT_EQ(rig->bodyModel.Get(), nullptr);
    // A rig without its objects raises at the first that is missing.
    game::SuspensionRig* bare = AddBehaviour<game::SuspensionRig>(MakeObject("EmptyRig"));
    EXPECT_EQ(rigcartest::Raised([&] { bare->Build(); }), "NullReferenceException");
}

TEST_F(CarRigTest, AcceleratesShiftsUpUnderTheLimiterAndBrakesToRestOnce)
{
    FlatCar();
    car.ReadyToDrive();
    servicestest::CallCounter* stops = servicestest::NewCounter();
    car.drivetrain->stoppedCallback = servicestest::CountingAction(stops);
    ScopedLogCapture log;
    int upshifts = 0, lastGear = car.gearbox->gear;
    float highestRpm = 0.0f;
    for (int frame = 0; frame < 60 * 40 && car.drivetrain->speedKmh < 100.0f; ++frame)
    {
        car.drivetrain->SetThrottle(true);
        RunFrame();
        upshifts += car.gearbox->gear > lastGear ? 1 : 0;
        lastGear = car.gearbox->gear;
        highestRpm = std::max(highestRpm, car.drivetrain->rpm);
    }
    EXPECT_GE(car.drivetrain->speedKmh, 100.0f);
    EXPECT_GT(car.drivetrain->time100, 4.0f);
    EXPECT_LT(car.drivetrain->time100, 25.0f);
    EXPECT_EQ(log.Count(), 1u) << "[" << log.All() << "]"; // the 0-100 line
    EXPECT_GE(upshifts, 2);
    EXPECT_LE(highestRpm, car.drivetrain->limiterRpm + 200.0f);
    // The car went about straight (full throttle on the rear axle lets it wander a few degrees) and upright.
    const Vector3f forward =
        RotateVectorByQuat(car.body->GetTransform().GetRotation(), Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_LT(std::fabs(std::atan2(forward.x, forward.z)), 10.0f * 3.14159265f / 180.0f);
    EXPECT_GT(Up(), 0.99f);
    stops->calls = 0;
    for (int frame = 0; frame < 60 * 30 && !car.drivetrain->atRest; ++frame)
    {
        car.drivetrain->SetThrottle(false);
        car.drivetrain->SetBrake(true);
        RunFrame();
    }
    RunFrames(30);
    EXPECT_TRUE(car.drivetrain->atRest);
    EXPECT_EQ(stops->calls, 1);
    EXPECT_LT(std::hypot(car.bodyRigidbody->GetVelocity().x, car.bodyRigidbody->GetVelocity().z), 0.1f);
}

TEST_F(CarRigTest, SteeringRightTurnsTheCarRight)
{
    FlatCar();
    car.ReadyToDrive();
    // Up to 12 m/s straight, then keys right: the yaw rate takes the steering's sign; then left.
    for (int frame = 0; frame < 60 * 20 && car.Speed() < 12.0f; ++frame)
    {
        Cruise(12.0f);
        RunFrame();
    }
    auto steerFor = [&](bool right, int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            car.steering->keyRight = right;
            car.steering->keyLeft = !right;
            Cruise(12.0f);
            RunFrame();
        }
    };
    steerFor(true, 90);
    EXPECT_GT(car.steering->angle, 0.0f);
    EXPECT_GT(YawRate(), 0.2f);
    EXPECT_GT(car.motion->yawRate, 0.2f);
    steerFor(false, 120);
    EXPECT_LT(car.steering->angle, 0.0f);
    EXPECT_LT(YawRate(), -0.2f);
}

TEST_F(CarRigTest, ALapOfTheTrackUnderTheWaypointDriver)
{
    track.Build();
    gametest::RigCarOptions options;
    options.waypointDriver = true;
    options.surfaceProbes = true;
    options.position = track.StartPosition() - Vector3f(0.0f, 0.0f, 3.0f);
    car.Build(options);
    servicestest::CallCounter* laps = servicestest::NewCounter();
    servicestest::CallCounter* collisions = servicestest::NewCounter();
    servicestest::CallCounter* overturned = servicestest::NewCounter();
    servicestest::CallCounter* fourOff = servicestest::NewCounter();
    servicestest::CallCounter* threeOff = servicestest::NewCounter();
    track.tracker->lapCompleted = servicestest::CountingAction(laps);
    car.controller->collisionEvent = servicestest::CountingAction(collisions);
    car.controller->overturnedEvent = servicestest::CountingAction(overturned);
    car.controller->fourWheelsOffEvent = servicestest::CountingAction(fourOff);
    car.controller->threeWheelsOffEvent = servicestest::CountingAction(threeOff);
    // The driver turns its value at a rate proportional to the bearing (an integrating steer, which swings
    // about the line) up to the garage car's steering angle: 10 degrees and 8 m/s keep the swing on the road.
    car.garageCar->setupValue = 10.0f;
    constexpr float kCruise = 8.0f;
    RunFrame();
    car.ReadyToDrive();
    EXPECT_TRUE(car.controller->autoDriven);
    float widest = 0.0f, lowestUp = 1.0f;
    int frame = 0;
    for (; frame < 60 * 120 && laps->calls == 0; ++frame)
    {
        Cruise(kCruise);
        RunFrame();
        ASSERT_TRUE(Finite(car.BodyPosition()));
        widest = std::max(widest, std::fabs(track.OffsetFromCentre(car.BodyPosition())));
        lowestUp = std::min(lowestUp, Up());
    }
    EXPECT_EQ(laps->calls, 1);
    EXPECT_EQ(collisions->calls, 0);
    EXPECT_EQ(overturned->calls, 0);
    EXPECT_EQ(fourOff->calls, 0);
    EXPECT_EQ(threeOff->calls, 0);
    EXPECT_LT(widest, track.options.roadHalfWidth - 1.0f);
    EXPECT_GT(lowestUp, 0.9f);
    // About a lap's length at the cruising speed (the markers were followed around, not cut across).
    EXPECT_GT(float(frame) / 60.0f, 0.9f * track.length / (kCruise + 2.0f));
}

TEST_F(CarRigTest, FourWheelsOnTheVergeFireOnlyTheFourWheelEvent)
{
    track.Build();
    gametest::RigCarOptions options;
    options.surfaceProbes = true;
    options.position = Vector3f(
        track.options.radius + track.options.roadHalfWidth + 0.5f * track.options.vergeWidth, 0.0f, 0.0f);
    car.Build(options);
    servicestest::CallCounter* fourOff = servicestest::NewCounter();
    servicestest::CallCounter* threeOff = servicestest::NewCounter();
    car.controller->fourWheelsOffEvent = servicestest::CountingAction(fourOff);
    car.controller->threeWheelsOffEvent = servicestest::CountingAction(threeOff);
    RunFrames(10);
    for (game::CarWheel* w : car.wheel)
        EXPECT_EQ(w->surfaceKind, 2);
    EXPECT_GE(fourOff->calls, 8);
    EXPECT_EQ(threeOff->calls, 0);
}

TEST_F(CarRigTest, ACarOnItsRoofIsRespawnedUprightAtAYawedPose)
{
    FlatCar();
    game::CarController* c = car.controller;
    servicestest::CallCounter* overturned = servicestest::NewCounter();
    c->overturnedEvent = servicestest::CountingAction(overturned);
    // On its roof, dropped from a metre.
    c->FreezePhysics();
    c->SetPose(ke::Vector3{0.0f, 2.0f, 0.0f}, ke::Vector3{0.0f, 0.0f, 180.0f});
    c->EnablePhysics();
    RunFrames(60 * 5 + 30);
    EXPECT_LT(Up(), 0.0f);
    EXPECT_EQ(overturned->calls, 1);
    // Respawned at a point turned a quarter to the right, dropped onto the ground.
    c->FreezePhysics();
    EXPECT_EQ(car.body->GetLayer(), gametest::kFrozenCarLayerIndex);
    c->SetPose(ke::Vector3{20.0f, 1.5f, 5.0f}, ke::Vector3{0.0f, 90.0f, 0.0f});
    c->DropToGround();
    c->EnablePhysics();
    EXPECT_EQ(car.body->GetLayer(), gametest::kCarLayerIndex);
    EXPECT_EQ(car.wheels[0]->GetLayer(), gametest::kWheelLayerIndex);
    RunFrames(60);
    const Vector3f body = car.BodyPosition();
    EXPECT_GT(Up(), 0.99f);
    EXPECT_NEAR(body.x, 20.0f, 0.05f);
    EXPECT_NEAR(body.z, 5.0f, 0.05f);
    const Vector3f v = car.bodyRigidbody->GetVelocity();
    EXPECT_LT(std::hypot(v.x, v.z), 0.05f);
    EXPECT_LT(Magnitude(car.bodyRigidbody->GetAngularVelocity()), 0.5f);
    // Each wheel at its own corner turned with the body: the front left is now towards +x and +z.
    const Vector3f fl = car.wheels[0]->GetTransform().GetPosition() - body;
    EXPECT_NEAR(fl.x, 1.2625f, 0.05f);
    EXPECT_NEAR(fl.z, 0.735f, 0.05f);
    const Vector3f rr = car.wheels[3]->GetTransform().GetPosition() - body;
    EXPECT_NEAR(rr.x, -1.2625f, 0.05f);
    EXPECT_NEAR(rr.z, -0.73f, 0.05f);
}

TEST_F(CarRigTest, DropToGroundOverNothingLiftsTheCarByTheWheelRadius)
{
    gametest::RigCarOptions options;
    car.Build(options); // no ground at all
    game::CarController* c = car.controller;
    c->FreezePhysics();
    const Vector3f before = car.BodyPosition();
    const float wheelBefore = car.wheels[3]->GetTransform().GetPosition().y;
    c->DropToGround();
    EXPECT_NEAR(car.BodyPosition().y - before.y, kRadius, 1e-5f);
    EXPECT_NEAR(car.wheels[3]->GetTransform().GetPosition().y - wheelBefore, kRadius, 1e-5f);
}

// Ten seconds round the track, the script random seeded the same: the second run in the process repeats
// the first bit for bit.
std::vector<uint32_t> DriveTenSeconds(CarRigTest& test, gametest::TestTrack& track, gametest::RigCar& car,
                                      const std::function<void()>& frame)
{
    track.Build();
    gametest::RigCarOptions options;
    options.waypointDriver = true;
    options.surfaceProbes = true;
    options.position = track.StartPosition();
    car.Build(options);
    (void)test;
    frame();
    car.ReadyToDrive();
    std::vector<uint32_t> bits;
    for (int f = 0; f < 600; ++f)
    {
        const float v = car.Speed();
        car.drivetrain->SetThrottle(v < 15.0f);
        frame();
        const Vector3f p = car.BodyPosition();
        for (float x : {p.x, p.y, p.z, car.steering->angle})
        {
            uint32_t b;
            std::memcpy(&b, &x, 4);
            bits.push_back(b);
        }
    }
    return bits;
}

std::vector<uint32_t>& FirstRunBits()
{
    static std::vector<uint32_t> bits;
    return bits;
}

TEST_F(CarRigTest, DeterminismFirstRun)
{
    ScriptRandomSeed(5);
    FirstRunBits() = DriveTenSeconds(*this, track, car, [this] { RunFrame(); });
    ASSERT_EQ(FirstRunBits().size(), 2400u);
}

TEST_F(CarRigTest, DeterminismSecondRunRepeatsTheFirstBitForBit)
{
    if (FirstRunBits().empty())
        GTEST_SKIP() << "needs the first run in the same process";
    ScriptRandomSeed(5);
    const std::vector<uint32_t> second = DriveTenSeconds(*this, track, car, [this] { RunFrame(); });
    ASSERT_EQ(second.size(), FirstRunBits().size());
    size_t firstDifference = second.size();
    for (size_t i = 0; i < second.size() && firstDifference == second.size(); ++i)
        if (second[i] != FirstRunBits()[i])
            firstDifference = i;
    EXPECT_EQ(firstDifference, second.size());
}
} // namespace
} // namespace carrigtest
