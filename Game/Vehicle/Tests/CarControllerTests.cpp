// The car controller's watches and collisions, the steering's limits, rates, assist and Ackermann
// geometry, and the waypoint driver's marker rules, on the car of the wheel rig (frozen where the test sets
// the body's pose by hand; the steering's and driver's steps called directly where the test sets the
// body's velocity).

#include <cmath>
#include <vector>

#include "Game/Data/CarSpec.h"
#include "Game/Data/GarageCar.h"
#include "Game/GameTexts.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Sound/ImpactSounds.h"
#include "Game/Vehicle/Tests/RigCarTestSupport.h"
#include "Game/Vehicle/WaypointDriving.h"
#include "Managed/KavraEngine/Audio/AudioSource.h"
#include "Managed/KavraEngine/Behaviours/YieldInstructions.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Physics/Collision.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace carcontroltest
{
// Records the kinds an object-hit callback is given.
struct KindRecorder : vantor::Object
{
    VANTOR_DECLARE_CLASS(KindRecorder);
    int32_t first;
    int32_t second;
    int32_t calls;
};

namespace
{
void KindRecorder_Record(KindRecorder* self, int32_t kind, const vantor::Method*)
{
    vantor::Ref<KindRecorder> r(self);
    (r->calls == 0 ? r->first : r->second) = kind;
    ++r->calls;
}
} // namespace

VANTOR_CLASS_BEGIN(KindRecorder, "CarControllerTests", "KindRecorder", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(first, vantor::kFieldPublic)
VANTOR_FIELD(second, vantor::kFieldPublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_METHOD("Record", &KindRecorder_Record)
VANTOR_CLASS_END()

namespace
{
namespace ke = kavraengine;
using servicestest::CallCounter;
using servicestest::CountingAction;
using servicestest::NewCounter;
using servicestest::S;

constexpr vantor::DescribeFn kControllerTestClasses[] = {&KindRecorder::VantorDescribe};
const bool s_ControllerTestImage =
    ke::AddScriptImage({"KavraCarControllerTests.dll", kControllerTestClasses, 1});

template <class T> T* Wrapper(::Object* object)
{
    return static_cast<T*>(ScriptingWrapperForObject(object));
}

class CarControlTest : public rigcartest::RigCarTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_ControllerTestImage);
        RigCarTest::SetUp();
        gametest::MakeFlatGround(0.0f);
    }
    void TearDown() override
    {
        game::TiltInput::shared.roll = 0.0f;
        game::SteeringResponse::Instance = nullptr;
        RigCarTest::TearDown();
    }
    void Car(bool waypointDriver = false)
    {
        gametest::RigCarOptions options;
        options.waypointDriver = waypointDriver;
        car.Build(options);
        RunFrame();
    }
    // Sets the frozen body's roll [degrees] about its forward axis.
    void Roll(float degrees)
    {
        car.body->GetTransform().SetRotation(
            EulerToQuaternion(Vector3f(0.0f, 0.0f, degrees * 3.14159265f / 180.0f)));
    }
    // A collision with an object of that name at the relative speed [m/s].
    ke::Collision* CollisionWith(const char* name, float speed)
    {
        ::GameObject& other = *CreateGameObjectWithComponents(name, "Transform", "BoxCollider", nullptr);
        other.GetTransform().SetPosition(Vector3f(100.0f, 0.5f, 0.0f));
        vantor::Ref<ke::Collision> c = vantor::New<ke::Collision>();
        c->m_RelativeVelocity = ke::Vector3{speed, 0.0f, 0.0f};
        c->m_Collider = Wrapper<ke::Collider>(other.QueryComponent<BoxCollider>());
        return c.Get();
    }
    game::RaceTimer* Timer()
    {
        ::GameObject& root = MakeObject("Timer");
        game::RaceTimer* timer = AddBehaviour<game::RaceTimer>(root);
        timer->penaltyLabel = AddBehaviour<uikit::UILabel>(MakeObject("Penalty"));
        return timer;
    }
    ke::Vector3 PivotAngles(int wheel)
    {
        const vantor::Ref<ke::Transform> pivots[4] = {car.steering->pivotFL, car.steering->pivotFR,
                                                      car.steering->pivotRL, car.steering->pivotRR};
        return pivots[wheel]->get_localEulerAngles();
    }
    void Velocity(float vz) { car.bodyRigidbody->SetVelocity(Vector3f(0.0f, 0.0f, vz)); }

    gametest::RigCar car;
};

TEST_F(CarControlTest, OverturnFiresAfterFiveSecondsTheTimeFallingWhileUpright)
{
    Car();
    CallCounter* overturned = NewCounter();
    car.controller->overturnedEvent = CountingAction(overturned);
    car.controller->FreezePhysics();
    Roll(180.0f);
    RunFrames(294); // 4.9 s upside down
    EXPECT_NEAR(car.controller->overturnedTime, 4.9f, 1e-3f);
    Roll(0.0f);
    RunFrames(60); // 1 s upright: the time falls to 3.9 s
    EXPECT_NEAR(car.controller->overturnedTime, 3.9f, 1e-3f);
    Roll(180.0f);
    RunFrames(65);
    EXPECT_EQ(overturned->calls, 0);
    RunFrames(2); // 1.1 s more
    EXPECT_EQ(overturned->calls, 1);
    EXPECT_LT(car.controller->overturnedTime, 0.05f);
    // Upright for long: the time never goes below zero.
    Roll(0.0f);
    RunFrames(30);
    EXPECT_EQ(car.controller->overturnedTime, 0.0f);
}

TEST_F(CarControlTest, CollisionsCountKindsPenaltiesAndHardHits)
{
    Car();
    game::CarController* c = car.controller;
    game::RaceTimer* timer = Timer();
    CallCounter* collisions = NewCounter();
    CallCounter* hard = NewCounter();
    c->collisionEvent = CountingAction(collisions);
    c->hardHitEvent = CountingAction(hard);
    KindRecorder* kinds = vantor::New<KindRecorder>();
    c->objectHitEvent = game::ObjectHitHandler::New(kinds, vantor::MethodOf<&KindRecorder_Record>());
    const float dt = 1.0f / 60.0f;
    // A plain object: at 20 m/s a hard hit (e = 0.6), at 15 m/s none (e = 0.45).
    c->OnBodyCollision(CollisionWith("Post", 20.0f));
    EXPECT_EQ(hard->calls, 1);
    c->OnBodyCollision(CollisionWith("Post", 15.0f));
    EXPECT_EQ(hard->calls, 1);
    EXPECT_EQ(collisions->calls, 2);
    // The last impact played at e x impact volume x effects volume on one of the two.
    game::SoundManager* sounds = game::SoundManager::GetInstance();
    const float expected = 0.45f * sounds->SoundFactorE * sounds->GetEffectsVolume();
    const float a = c->impactSounds->impactSourceA->get_volume(),
                b = c->impactSounds->impactSourceB->get_volume();
    EXPECT_TRUE(std::fabs(a - expected) < 1e-5f || std::fabs(b - expected) < 1e-5f) << a << " " << b;
    // A marked object of the second kind: the object hit with 2, the louder sound, no hard hit.
    c->OnBodyCollision(CollisionWith("Crate 4", 20.0f));
    EXPECT_EQ(kinds->calls, 1);
    EXPECT_EQ(kinds->first, 2);
    // 0.6 x 4 x the volumes, above what the source holds: its full volume.
    EXPECT_FLOAT_EQ(c->impactSounds->objectHitSource->get_volume(), 1.0f);
    EXPECT_EQ(hard->calls, 1);
    // Both kinds' texts: 1, then 2.
    kinds->calls = 0;
    c->OnBodyCollision(CollisionWith("Cone on a Barrel", 5.0f));
    EXPECT_EQ(kinds->calls, 2);
    EXPECT_EQ(kinds->first, 1);
    EXPECT_EQ(kinds->second, 2);
    // The ignore text: nothing at all.
    c->OnBodyCollision(CollisionWith("NoImpact Post", 30.0f));
    EXPECT_EQ(collisions->calls, 4);
    EXPECT_EQ(hard->calls, 1);
    EXPECT_EQ(timer->penaltyTime, 0.0f);
    // With the collision penalty: four collisions charge 4 dt and then 1 s once; the count restarts.
    c->collisionPenalty = true;
    for (int i = 0; i < 3; ++i)
        c->OnBodyCollision(CollisionWith("Post", 1.0f));
    EXPECT_NEAR(timer->penaltyTime, 3.0f * dt, 1e-6f);
    c->OnBodyCollision(CollisionWith("Post", 1.0f));
    EXPECT_NEAR(timer->penaltyTime, 4.0f * dt + 1.0f, 1e-5f);
    EXPECT_EQ(c->collisionCount, 0);
    c->OnBodyCollision(CollisionWith("Post", 1.0f));
    EXPECT_EQ(c->collisionCount, 1);
    // Staying in contact charges dt every call.
    const float before = timer->penaltyTime;
    c->OnBodyCollisionStay(CollisionWith("Post", 1.0f));
    EXPECT_NEAR(timer->penaltyTime - before, dt, 1e-6f);
}

TEST_F(CarControlTest, ApplySpecSetsTheDrivetrainGearboxAndMass)
{
    Car();
    game::Drivetrain* d = car.drivetrain;
    game::CarSpec* s = car.spec;
    EXPECT_EQ(d->peakTorque, 350.0f); // "350Nm@3000"
    EXPECT_EQ(d->peakTorqueRpm, 3000.0f);
    EXPECT_EQ(d->maxRpm, float(s->maxRpm));
    EXPECT_EQ(d->limiterRpm, float(s->redlineRpm)); // level 0 gives no bonus
    EXPECT_EQ(d->brakeTorque, 100.0f);
    EXPECT_EQ(d->frontShare, s->frontDriveShare);
    EXPECT_EQ(d->rearShare, s->rearDriveShare);
    EXPECT_EQ(d->accelScale, s->outputScale);
    EXPECT_EQ(d->engineBrakeFactor, s->outputBlend);
    EXPECT_EQ(car.gearbox->ratios.Get(), s->gearRatios.Get());
    EXPECT_EQ(car.gearbox->finalDrive, s->finalDrive);
    EXPECT_FLOAT_EQ(d->pedals->clutchTime, std::fmax(s->shiftTime, 0.05f));
    EXPECT_EQ(car.tyre[0]->typeIndex, s->frontTyreType);
    EXPECT_EQ(car.tyre[3]->typeIndex, s->rearTyreType);
    EXPECT_EQ(car.bodyRigidbody->GetMass(), 1240.0f + 75.0f);
    // A shift time below the floor keeps 0.05 s.
    s->shiftTime = 0.01f;
    car.controller->ApplySpec();
    EXPECT_FLOAT_EQ(d->pedals->clutchTime, 0.05f);
}

TEST_F(CarControlTest, QualityObjectsAreFoundAndFollowTheLevel)
{
    Car();
    game::CarController* c = car.controller;
    ASSERT_NE(c->qualityObjectA.Get(), nullptr);
    ASSERT_NE(c->qualityObjectB.Get(), nullptr);
    ::GameObject& part =
        *CreateGameObjectWithComponents("Paint", "Transform", "MeshFilter", "MeshRenderer", nullptr);
    c->qualityPart = Wrapper<ke::Transform>(&part.GetTransform());
    c->ApplyQualityLevel(0);
    EXPECT_FALSE(c->qualityObjectA->GetGameObject()->get_activeSelf());
    EXPECT_FALSE(c->qualityObjectB->GetGameObject()->get_activeSelf());
    c->ApplyQualityLevel(2);
    EXPECT_TRUE(c->qualityObjectA->GetGameObject()->get_activeSelf());
    EXPECT_TRUE(c->qualityObjectB->GetGameObject()->get_activeSelf());
}

TEST_F(CarControlTest, TheCameraResetWaitsForTheEndOfTheFrame)
{
    Car();
    vantor::Ref<game::CameraResetIterator> steps =
        vantor::Cast<game::CameraResetIterator>(car.controller->ResetCameraNextFrame());
    ASSERT_NE(steps.Get(), nullptr);
    EXPECT_TRUE(steps->MoveNext());
    EXPECT_NE(vantor::Cast<ke::WaitForEndOfFrame>(steps->GetCurrent()), nullptr);
    // No director in this scene: the reset raises.
    EXPECT_EQ(rigcartest::Raised([&] { steps->MoveNext(); }), "NullReferenceException");
    EXPECT_FALSE(steps->MoveNext());
}

// --- Steering ---

TEST_F(CarControlTest, TheSteeringLimitFallsWithSpeedToItsFloorExceptReversing)
{
    Car();
    game::CarSteering* st = car.steering;
    game::SteeringResponse* response = AddBehaviour<game::SteeringResponse>(MakeObject("Response"));
    ASSERT_EQ(game::SteeringResponse::Instance.Get(), response);
    game::TiltInput::shared.roll = -90.0f; // full right
    const struct
    {
        int scheme;
        float speed;
        float expected;
    } rows[] = {{2, 26.0f, 17.5f}, {0, 26.0f, 35.0f - 26.0f * 35.0f / 60.0f},
                {2, 60.0f, 5.0f},  {0, 60.0f, 5.0f},
                {4, 26.0f, 17.5f}, {2, -10.0f, 35.0f}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.scheme);
        SCOPED_TRACE(row.speed);
        game::GameGlobals::ControlScheme = row.scheme;
        game::SteerRightButton::pressed = true;
        st->keyRight = true;
        st->target = 0.0f;
        st->angle = 0.0f;
        Velocity(row.speed);
        for (int i = 0; i < 40; ++i)
            st->Update();
        EXPECT_NEAR(st->target, row.expected, 1e-4f);
        EXPECT_NEAR(st->angle, row.expected + st->assistOffset, 1e-4f);
    }
}

TEST_F(CarControlTest, ButtonsWalkAtTheirRateAndReturnWhenReleased)
{
    Car();
    game::CarSteering* st = car.steering;
    game::GameGlobals::ControlScheme = 2;
    Velocity(26.0f);
    game::SteerRightButton::pressed = true;
    st->Update();
    EXPECT_NEAR(st->target, 2.0f, 1e-5f); // 120 degrees/s over 1/60 s
    for (int i = 0; i < 20; ++i)
        st->Update();
    EXPECT_NEAR(st->target, 17.5f, 1e-4f);
    // Both held: up and down in the same frame.
    game::SteerLeftButton::pressed = true;
    st->Update();
    EXPECT_NEAR(st->target, 15.5f, 1e-4f);
    // Released: back toward 0 at the rate, landing on it.
    game::SteerRightButton::pressed = false;
    game::SteerLeftButton::pressed = false;
    st->Update();
    EXPECT_NEAR(st->target, 13.5f, 1e-4f);
    for (int i = 0; i < 20; ++i)
        st->Update();
    EXPECT_EQ(st->target, 0.0f);
    // Outside the race the target is 0 at once; a frozen car's steering holds still.
    st->target = 10.0f;
    game::GameGlobals::RaceActive = false;
    st->Update();
    EXPECT_EQ(st->target, 0.0f);
    game::GameGlobals::RaceActive = true;
    car.controller->FreezePhysics();
    st->target = 10.0f;
    game::SteerRightButton::pressed = true;
    st->Update();
    EXPECT_EQ(st->target, 10.0f);
    // Locked: nothing at all.
    st->steeringLocked = true;
    const float angle = st->angle;
    st->target = -20.0f;
    st->Update();
    EXPECT_EQ(st->angle, angle);
}

TEST_F(CarControlTest, TheAssistGrowsWithTheSlideAndSpeedWithinTheLock)
{
    Car();
    game::CarSteering* st = car.steering;
    ASSERT_TRUE(st->rearAssist); // rear drive, share 1
    EXPECT_EQ(st->rearShareValue, 1.0f);
    car.motion->slideAngle = 30.0f;
    const float curve = st->assistCurve->Evaluate(30.0f);
    EXPECT_GT(curve, 0.6f);
    EXPECT_LT(curve, 0.7f);
    st->target = 0.0f;
    st->UpdateAssist(20.0f, 20.0f);
    EXPECT_FLOAT_EQ(st->assistOffset, 30.0f * curve);
    // Below 15 m/s in proportion to the speed.
    st->UpdateAssist(7.5f, 7.5f);
    EXPECT_FLOAT_EQ(st->assistOffset, 0.5f * (30.0f * curve));
    // Limited so that target + assist stays within the lock.
    st->target = 20.0f;
    st->UpdateAssist(20.0f, 20.0f);
    EXPECT_FLOAT_EQ(st->assistOffset, 35.0f - 20.0f);
    car.motion->slideAngle = -60.0f;
    st->target = -20.0f;
    st->UpdateAssist(20.0f, 20.0f);
    EXPECT_FLOAT_EQ(st->assistOffset, -(35.0f - 20.0f));
    // Reversing: none.
    st->UpdateAssist(-3.0f, 3.0f);
    EXPECT_EQ(st->assistOffset, 0.0f);
    // The curve's keys.
    const float keys[9][2] = {{-89, 0.8f}, {-60, 0.7f}, {-10, 0.6f}, {-1, 0.5f}, {0, 0.0f},
                              {1, 0.5f},   {10, 0.6f},  {60, 0.7f},  {89, 0.8f}};
    for (const auto& key : keys)
        EXPECT_FLOAT_EQ(st->assistCurve->Evaluate(key[0]), key[1]);
}

TEST_F(CarControlTest, TheOuterWheelTakesTheAckermannAngle)
{
    Car();
    game::CarSteering* st = car.steering;
    st->wheelbaseM = 2.57f;
    st->frontTrackM = 1.49f;
    st->ackermann = 0.5f;
    EXPECT_NEAR(st->OuterAngle(30.0f), 26.7f, 0.05f);
    st->ackermann = 1.0f;
    EXPECT_NEAR(st->OuterAngle(30.0f), 23.4f, 0.05f);
    st->ackermann = 0.5f;
    st->frontCamber = 2.0f;
    // Right: the right wheel is inner and takes the full angle.
    st->angle = 30.0f;
    st->ApplyToWheels();
    EXPECT_NEAR(PivotAngles(1).y, 30.0f, 1e-3f);
    EXPECT_NEAR(PivotAngles(0).y, 26.7f, 0.05f);
    EXPECT_NEAR(PivotAngles(0).z, 2.0f, 1e-3f);
    EXPECT_NEAR(PivotAngles(1).z, 360.0f - 2.0f, 1e-3f);
    // Left: mirrored.
    st->angle = -30.0f;
    st->ApplyToWheels();
    EXPECT_NEAR(PivotAngles(0).y, 360.0f - 30.0f, 1e-3f);
    EXPECT_NEAR(PivotAngles(1).y, 360.0f - 26.7f, 0.05f);
    // The rear camber.
    st->SetRearCamber(1.5f);
    EXPECT_NEAR(PivotAngles(2).z, 1.5f, 1e-3f);
    EXPECT_NEAR(PivotAngles(3).z, 360.0f - 1.5f, 1e-3f);
    EXPECT_EQ(st->GetRearCamber(), 1.5f);
}

// --- Waypoint driving ---

class WaypointTest : public CarControlTest
{
protected:
    // A course of markers at the points (in child order); the car's driver started.
    void Course(std::initializer_list<Vector3f> points)
    {
        ::GameObject& course = MakeObject("Course");
        for (const Vector3f& p : points)
        {
            ::GameObject& marker =
                *CreateGameObjectWithComponents("Marker", "Transform", "MeshFilter", "MeshRenderer", nullptr);
            marker.GetTransform().SetParent(&course.GetTransform());
            marker.GetTransform().SetPosition(p);
        }
        AddBehaviour<game::WaypointCourse>(course);
        Car(true);
        driver = car.driver;
        ASSERT_EQ(driver->course.Get(), game::WaypointCourse::instance.Get());
    }
    Vector3f Body() const { return car.BodyPosition(); }
    game::WaypointDriver* driver = nullptr;
};

TEST_F(WaypointTest, MarkersInChildOrderWrapAfterTheLast)
{
    Course({{0, 0.5f, 30}, {0, 0.5f, 60}, {0, 0.5f, 90}});
    EXPECT_EQ(driver->course->markers->Count(), 3);
    EXPECT_TRUE(car.controller->autoDriven);
    EXPECT_EQ(car.controller->waypointDriver.Get(), driver);
    driver->index = 2;
    driver->Advance();
    EXPECT_EQ(driver->index, 0);
    driver->Advance();
    EXPECT_EQ(driver->index, 1);
}

TEST_F(WaypointTest, AMarkerFarOffToTheSideAndNearIsSkipped)
{
    const Vector3f body = Vector3f(0.0f, 0.0f, 0.0f);
    Course({{8.0f, 0.5f, 1.0f}, {0, 0.5f, 60}});
    (void)body;
    driver->index = 0;
    driver->distance = 8.0f;
    driver->currentMarker = driver->course->markers->At(0);
    const float steer = driver->steer;
    driver->SteerToTarget();
    EXPECT_EQ(driver->index, 1);
    EXPECT_EQ(driver->steer, steer);
}

TEST_F(WaypointTest, TheSteeringValueTurnsTowardTheMarkerWithinTheSteeringAngle)
{
    Course({{-30.0f, 0.5f, 30.0f}, {30.0f, 0.5f, 30.0f}});
    car.garageCar->setupValue = 20.0f;
    driver->steer = 0.0f;
    driver->distance = 40.0f;
    driver->currentMarker = driver->course->markers->At(0);
    // Ahead to the left: the value turns left, by |diff| x dt x 16 per step, down to -20.
    driver->SteerToTarget();
    EXPECT_LT(driver->steer, 0.0f);
    EXPECT_NEAR(driver->steer, -45.0f * (1.0f / 60.0f) * 16.0f, 0.5f);
    for (int i = 0; i < 30; ++i)
        driver->SteerToTarget();
    EXPECT_EQ(driver->steer, -20.0f);
    // Ahead to the right: back up to +20.
    driver->currentMarker = driver->course->markers->At(1);
    for (int i = 0; i < 60; ++i)
        driver->SteerToTarget();
    EXPECT_EQ(driver->steer, 20.0f);
    // The bearing of a point in a reference's frame.
    EXPECT_NEAR(
        game::WaypointDriver::Bearing(car.controller->wheelObjFL.Get(), driver->course->markers->At(1).Get()),
        45.0f, 3.0f);
}

TEST_F(WaypointTest, OneFrameCanAdvanceTwice)
{
    // The car at the origin facing +z; marker 0 behind within 12 m (the dot test against a random value
    // in 0..1 advances), and closer than 6 m (advances again).
    Course({{0.0f, 0.5f, -2.0f}, {0.0f, 0.5f, 40.0f}, {0.0f, 0.5f, 80.0f}});
    driver->index = 0;
    driver->distance = 5.0f;
    driver->PickTarget();
    EXPECT_EQ(driver->index, 2);
    EXPECT_EQ(driver->currentMarker.Get(), driver->course->markers->At(0).Get());
}

TEST_F(WaypointTest, AnEmptyCourseOrNoneRaises)
{
    Course({});
    EXPECT_EQ(rigcartest::Raised([&] { driver->Update(); }), "ArgumentOutOfRangeException");
    driver->course = nullptr;
    EXPECT_EQ(rigcartest::Raised([&] { driver->Update(); }), "NullReferenceException");
}
} // namespace
} // namespace carcontroltest
