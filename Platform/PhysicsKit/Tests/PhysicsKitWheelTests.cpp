// The wheel shape: a box on four wheels settles with each spring compressed by m g / (4 k), as plain
// Bullet's raycast vehicle with the same springs does; motor, brake and steering act through the tyre
// functions; the contact data; the validity rules and the setters' refusals.

#include <cmath>
#include <functional>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "Platform/PhysicsKit/Tests/PhysicsKitTestSupport.h"

using namespace kittest;

namespace
{
constexpr float kMass = 100.0f;
constexpr float kSpring = 10000.0f;
constexpr float kDamper = 1000.0f;
constexpr float kWheelRadius = 0.3f;
constexpr float kTravel = 0.3f;
const Vec3 kChassis{1.0f, 0.25f, 2.0f};
// The wheels sit at the height of the chassis's underside. The two at z = 1.5 come first, and the
// steering test relies on indices 0 and 1 being the front pair.
const Vec3 kCorners[4] = {{0.8f, -0.25f, 1.5f}, {-0.8f, -0.25f, 1.5f}, {0.8f, -0.25f, -1.5f}, {-0.8f, -0.25f, -1.5f}};

class KitWheel : public KitTest
{
protected:
    // Returns a valid wheel. The tests change one setting at a time from here, or compare against
    // these values after a refused change.
    WheelShapeDesc Wheel(const Vec3& corner)
    {
        WheelShapeDesc wheel;
        wheel.localPose.t = corner;
        wheel.radius = kWheelRadius;
        wheel.suspensionTravel = kTravel;
        wheel.suspension.spring = kSpring;
        wheel.suspension.damper = kDamper;
        // The wheel colliders' curve: (1, 20000, 2, 10000, 1), slips as velocities.
        TireFunctionDesc tyre;
        tyre.extremumSlip = 1.0f;
        tyre.extremumValue = 20000.0f;
        tyre.asymptoteSlip = 2.0f;
        tyre.asymptoteValue = 10000.0f;
        tyre.stiffnessFactor = 1.0f;
        wheel.longitudalTireForceFunction = tyre;
        wheel.lateralTireForceFunction = tyre;
        // A wheel of 20 kg and radius 0.3 has the inertia 20 x 0.09 / 2 = 0.9, the figure behind
        // the expected speeds in the motor tests.
        wheel.inverseWheelMass = 1.0f / 20.0f;
        wheel.wheelFlags = kWheelInputLateralSlipVelocity | kWheelInputLongitudinalSlipVelocity;
        return wheel;
    }

    // A box of 100 kg on four wheels, its wheels' rays reaching the ground plane.
    Actor* Car(float y = 0.8f)
    {
        BoxShapeDesc box;
        box.dimensions = kChassis;
        // The actor's description holds pointers to these wheels, so they need an array that lives
        // until CreateActor. The loop below takes references for the same reason: a copy would be
        // gone after each pass.
        WheelShapeDesc wheels[4] = {Wheel(kCorners[0]), Wheel(kCorners[1]), Wheel(kCorners[2]), Wheel(kCorners[3])};
        BodyDesc body;
        body.mass = kMass;
        ActorDesc desc;
        desc.globalPose = At(0.0f, y, 0.0f);
        desc.body = &body;
        desc.shapes.push_back(&box);
        for (const WheelShapeDesc& wheel : wheels)
            desc.shapes.push_back(&wheel);
        return scene->CreateActor(desc);
    }

    // Keeps the order of the actor's shapes and skips the chassis box, for which IsWheel gives
    // null. The tests count on wheel i being the one at kCorners[i].
    static std::vector<WheelShape*> WheelsOf(Actor& car)
    {
        std::vector<WheelShape*> wheels;
        for (uint32_t i = 0; i < car.GetNbShapes(); ++i)
            if (WheelShape* wheel = car.GetShapes()[i]->IsWheel())
                wheels.push_back(wheel);
        return wheels;
    }

    void Run(int steps)
    {
        for (int i = 0; i < steps; ++i)
            scene->Simulate(1.0f / 60.0f);
    }
};

TEST_F(KitWheel, ABoxOnFourWheelsSettlesAsBulletsRaycastVehicleDoes)
{
    Actor* ground = Ground();
    Actor* car = Car();
    ASSERT_NE(car, nullptr);
    // The wheels carry no mass and no collision volume of their own.
    EXPECT_EQ(car->GetMass(), kMass);
    // Four seconds, long enough for the dampers to bring the car to rest, so that force and
    // compression can be compared with their static values.
    Run(240);

    const float expected = kMass * 9.81f / (4.0f * kSpring); // 0.0245 m
    for (WheelShape* wheel : WheelsOf(*car))
    {
        WheelContactData contact;
        ASSERT_EQ(wheel->GetContact(contact), ground->GetShapes()[0]);
        EXPECT_NEAR(contact.contactPosition, expected, 2e-4f);
        // Each wheel carries a quarter of the weight, 981 / 4 = 245.25 N.
        EXPECT_NEAR(contact.contactForce, kMass * 9.81f / 4.0f, 2.0f);
        EXPECT_NEAR(contact.contactNormal.y, 1.0f, 1e-6f);
        EXPECT_NEAR(contact.contactPoint.y, 0.0f, 1e-5f);
        EXPECT_NEAR(contact.longitudalDirection.z, 1.0f, 1e-5f);
        EXPECT_NEAR(contact.lateralDirection.x, 1.0f, 1e-5f);
        EXPECT_NEAR(contact.longitudalSlip, 0.0f, 1e-3f);
        EXPECT_NEAR(contact.lateralSlip, 0.0f, 1e-3f);
    }
    const float kitHeight = car->GetGlobalPosition().y;
    // The height adds up from the ground: wheel radius 0.3, spring length 0.3 - 0.0245, and 0.25
    // from the wheel mounts up to the chassis centre, about 0.8255.
    EXPECT_NEAR(kitHeight, 0.25f + kWheelRadius + kTravel - expected, 2e-4f);

    // Plain Bullet: its vehicle's spring and damper act per unit of chassis mass.
    RawWorld raw;
    raw.AddGround();
    btBoxShape* chassisShape = raw.Own(new btBoxShape(ToBullet(kChassis)));
    btVector3 inertia;
    chassisShape->calculateLocalInertia(kMass, inertia);
    btRigidBody* chassis = raw.Add(kMass, chassisShape, ToBullet(At(0.0f, 0.8f, 0.0f)), inertia);
    // The chassis comes to rest on its springs and could fall asleep before it has fully settled,
    // so sleeping is turned off.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet multiplies the spring and damper forces by the chassis mass, so both are divided by
    // it here: 10000 / 100 = 100 and 1000 / 100 = 10.
    tuning.m_suspensionStiffness = kSpring / kMass;
    tuning.m_suspensionDamping = kDamper / kMass;
    // Bullet has separate damping for a spring being pressed and one extending. The kit's wheel
    // has a single damper, so both get the same value.
    tuning.m_suspensionCompression = kDamper / kMass;
    // This one setting is in centimetres: 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = kTravel * 100.0f;
    btDefaultVehicleRaycaster raycaster(&raw.world);
    btRaycastVehicle vehicle(tuning, chassis, &raycaster);
    for (const Vec3& corner : kCorners)
        vehicle.addWheel(ToBullet(corner), btVector3(0, -1, 0), btVector3(-1, 0, 0), kTravel, kWheelRadius,
                         tuning, true);
    raw.world.addAction(&vehicle);
    for (int i = 0; i < 240; ++i)
        raw.Step(1.0f / 60.0f);
    // The vehicle is destroyed before raw, as it was declared later, so the world must give up its
    // pointer first.
    raw.world.removeAction(&vehicle);
    const float rawHeight = chassis->getWorldTransform().getOrigin().y();
    // The two agree only within a millimetre, not bit for bit: the kit's wheel and Bullet's
    // vehicle are compared by where they settle, not by each step.
    EXPECT_NEAR(rawHeight, kitHeight, 1e-3f);
    for (int i = 0; i < vehicle.getNumWheels(); ++i)
        EXPECT_NEAR(kTravel - vehicle.getWheelInfo(i).m_raycastInfo.m_suspensionLength, expected, 1e-3f);
}

TEST_F(KitWheel, MotorBrakeAndSteerActThroughTheTyres)
{
    Ground();
    Actor* car = Car();
    ASSERT_NE(car, nullptr);
    // The car settles for a second first, so that the wheels press on the ground evenly when the
    // motor starts.
    Run(60);
    std::vector<WheelShape*> wheels = WheelsOf(*car);
    for (WheelShape* wheel : wheels)
        wheel->SetMotorTorque(30.0f);
    Run(120);
    const Vec3 driven = car->GetLinearVelocity();
    // 4 x 30 N m / 0.3 m = 400 N on 100 kg and four wheels of inertia 0.9 (each as 0.9 / 0.3^2 = 10 kg
    // more): 400 / 140 m/s^2 for two seconds. Forward is the wheels' local z.
    EXPECT_NEAR(driven.z, 2.0f * 400.0f / 140.0f, 0.1f);
    EXPECT_NEAR(driven.x, 0.0f, 0.05f);
    for (WheelShape* wheel : wheels)
    {
        // Rolling, with a small drive slip: surface speed a little above the ground speed.
        EXPECT_GT(wheel->GetAxleSpeed() * kWheelRadius, driven.z);
        EXPECT_LT(wheel->GetAxleSpeed() * kWheelRadius, driven.z + 0.2f);
        WheelContactData contact;
        ASSERT_NE(wheel->GetContact(contact), nullptr);
        EXPECT_GT(contact.longitudalImpulse, 0.0f);
    }

    // Steering the front wheels turns the car about +y (forward z turns towards +x).
    wheels[0]->SetSteerAngle(0.3f);
    wheels[1]->SetSteerAngle(0.3f);
    Run(30);
    EXPECT_GT(car->GetAngularVelocity().y, 0.2f);
    WheelContactData steered;
    ASSERT_NE(wheels[0]->GetContact(steered), nullptr);
    const Mat33 heading = car->GetGlobalOrientation();
    // The third column of the orientation is the car's own forward axis in world space. Its dot
    // product with the wheel's forward gives the cosine of the angle between them, cos 0.3 =
    // 0.955, whichever way the car has turned.
    const float along = steered.longitudalDirection.x * heading.m[0][2] + steered.longitudalDirection.y * heading.m[1][2] +
                        steered.longitudalDirection.z * heading.m[2][2];
    EXPECT_NEAR(along, std::cos(0.3f), 1e-2f); // the steered wheel's forward, 0.3 rad off the car's

    // The brake stops the wheels and the car.
    for (WheelShape* wheel : wheels)
    {
        wheel->SetSteerAngle(0.0f);
        wheel->SetMotorTorque(0.0f);
        wheel->SetBrakeTorque(3000.0f);
    }
    Run(240);
    const Vec3 v = car->GetLinearVelocity();
    // Only the speed along the ground counts; small vertical movement on the springs is left out.
    EXPECT_LT(std::sqrt(v.x * v.x + v.z * v.z), 0.05f);
    for (WheelShape* wheel : wheels)
        EXPECT_NEAR(wheel->GetAxleSpeed(), 0.0f, 0.2f);
}

TEST_F(KitWheel, AWheelOffTheGroundSpinsUpAndHasNoContact)
{
    // No ground is created, so the rays have nothing to hit. With gravity off for the body, it
    // also stays where it is.
    Actor* car = Car(5.0f);
    ASSERT_NE(car, nullptr);
    car->RaiseBodyFlag(kBodyDisableGravity);
    WheelShape* wheel = WheelsOf(*car)[0];
    wheel->SetMotorTorque(9.0f);
    Run(60);
    WheelContactData contact;
    EXPECT_EQ(wheel->GetContact(contact), nullptr);
    EXPECT_EQ(contact.contactForce, 0.0f);
    // Inertia m r^2 / 2 = 0.9: 10 rad/s^2 for one second.
    EXPECT_NEAR(wheel->GetAxleSpeed(), 10.0f, 1e-3f);
    // With no contact there is no tyre force, so the motor turns the wheel but must not push the
    // car.
    EXPECT_NEAR(car->GetLinearVelocity().z, 0.0f, 1e-6f);
}

TEST_F(KitWheel, ReleasingTheGroundClearsTheContact)
{
    Actor* ground = Ground();
    Actor* car = Car();
    Run(30);
    WheelShape* wheel = WheelsOf(*car)[0];
    WheelContactData contact;
    ASSERT_EQ(wheel->GetContact(contact), ground->GetShapes()[0]);
    scene->ReleaseActor(*ground);
    // Checked before the next step: the contact refers to a shape of the released actor, so it has
    // to go with the release and cannot wait for a new ray. The step after it checks that no
    // contact comes back.
    EXPECT_EQ(wheel->GetContact(contact), nullptr);
    Run(1);
    EXPECT_EQ(wheel->GetContact(contact), nullptr);
}

TEST_F(KitWheel, InvalidWheelsAndSettingsAreRefused)
{
    // Must be set before the first refused call, as this test provokes error reports on purpose.
    expectErrors = true;
    Actor* car = Car();
    ASSERT_NE(car, nullptr);
    struct Row
    {
        const char* name;
        std::function<void(WheelShapeDesc&)> change;
    };
    const Row rows[] = {
        {"curve 2/../1", [](WheelShapeDesc& w) {
             w.longitudalTireForceFunction.extremumSlip = 2.0f;
             w.longitudalTireForceFunction.asymptoteSlip = 1.0f;
         }},
        {"extremum slip 0", [](WheelShapeDesc& w) { w.lateralTireForceFunction.extremumSlip = 0.0f; }},
        {"asymptote value 0", [](WheelShapeDesc& w) { w.lateralTireForceFunction.asymptoteValue = 0.0f; }},
        {"stiffness -1", [](WheelShapeDesc& w) { w.lateralTireForceFunction.stiffnessFactor = -1.0f; }},
        {"spring -1", [](WheelShapeDesc& w) { w.suspension.spring = -1.0f; }},
        {"damper NaN", [](WheelShapeDesc& w) { w.suspension.damper = std::nanf(""); }},
        {"radius 0", [](WheelShapeDesc& w) { w.radius = 0.0f; }},
        {"inverse mass 0", [](WheelShapeDesc& w) { w.inverseWheelMass = 0.0f; }},
        {"brake -1", [](WheelShapeDesc& w) { w.brakeTorque = -1.0f; }},
    };
    for (const Row& row : rows)
    {
        // Each row starts from a fresh valid wheel, so the one changed value is the only possible
        // reason for the refusal.
        WheelShapeDesc wheel = Wheel(Vec3{0, 0, 0});
        row.change(wheel);
        EXPECT_FALSE(wheel.IsValid()) << row.name;
        EXPECT_EQ(car->CreateShape(wheel), nullptr) << row.name;
        // The exact list shows that one refusal gives one message. It also relies on TakeErrors
        // emptying the list, or the second row would find two.
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Actor::CreateShape: invalid shape description"})
            << row.name;
    }
    // Only a dynamic actor carries a wheel.
    WheelShapeDesc wheel = Wheel(Vec3{0, 0, 0});
    // The wheel itself is valid here. The ground has no body, and that alone is why it is refused,
    // with a message of its own.
    EXPECT_EQ(Ground()->CreateShape(wheel), nullptr);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"1: Actor::CreateShape: a wheel needs a dynamic actor"});

    WheelShape* shape = WheelsOf(*car)[0];
    TireFunctionDesc bad;
    bad.extremumSlip = 2.0f;
    bad.asymptoteSlip = 1.0f;
    shape->SetLongitudalTireForceFunction(bad);
    SpringDesc spring;
    spring.spring = -1.0f;
    shape->SetSuspension(spring);
    shape->SetRadius(std::nanf(""));
    shape->SetBrakeTorque(-5.0f);
    shape->SetMotorTorque(std::numeric_limits<float>::infinity());
    // One message for each of the five setter calls above: curve, suspension, radius, brake and
    // motor.
    EXPECT_EQ(TakeErrors().size(), 5u);
    WheelShapeDesc saved;
    // Reading the settings back shows that a refused setter leaves the old value in place. The
    // spring still has 10000, and the torques are 0, as Wheel never set them.
    shape->SaveToDesc(saved);
    EXPECT_EQ(saved.longitudalTireForceFunction.extremumSlip, 1.0f);
    EXPECT_EQ(saved.suspension.spring, kSpring);
    EXPECT_EQ(saved.radius, kWheelRadius);
    EXPECT_EQ(saved.brakeTorque, 0.0f);
    EXPECT_EQ(saved.motorTorque, 0.0f);
    EXPECT_EQ(saved.localPose.t, kCorners[0]);
}

// The tyre function: rising to the extremum, falling to the asymptote, flat after it.
TEST(KitTireFunction, PassesThroughItsExtremumAndAsymptote)
{
    TireFunctionDesc f;
    f.extremumSlip = 1.0f;
    f.extremumValue = 0.02f;
    f.asymptoteSlip = 2.0f;
    f.asymptoteValue = 0.01f;
    // The factor multiplies the curve's values: 0.02 x 1000000 = 20000 at the extremum and 0.01 x
    // 1000000 = 10000 at the asymptote.
    f.stiffnessFactor = 1000000.0f;
    EXPECT_EQ(f.Evaluate(0.0f), 0.0f);
    EXPECT_NEAR(f.Evaluate(1.0f), 20000.0f, 1e-2f);
    // The result is a magnitude: a slip of -1 gives the same positive force as +1, so the caller
    // has to apply the direction.
    EXPECT_NEAR(f.Evaluate(-1.0f), 20000.0f, 1e-2f);
    // Halfway between the slips 1 and 2 the force is halfway too: (20000 + 10000) / 2 = 15000.
    EXPECT_NEAR(f.Evaluate(1.5f), 15000.0f, 1e-2f);
    EXPECT_NEAR(f.Evaluate(2.0f), 10000.0f, 1e-2f);
    EXPECT_NEAR(f.Evaluate(50.0f), 10000.0f, 1e-2f);
    EXPECT_LT(f.Evaluate(0.5f), 20000.0f);
    // A straight line from 0 to the extremum would give exactly 10000 at half the slip. The curve
    // must lie above it, so it rises steeply at first and flattens towards its peak.
    EXPECT_GT(f.Evaluate(0.5f), 10000.0f);
}
} // namespace
