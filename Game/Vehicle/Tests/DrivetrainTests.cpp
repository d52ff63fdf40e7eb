// The drivetrain: its defaults and companions, the torque curve, the physics step against a plain
// single-precision twin over 600 steps, the limiter, idle help, brakes with and without the anti-lock
// factor, the reverse pedals, drive layouts, the automatic clutch, the rest callback, the rev-drop event,
// rolling starts and the gear for a speed (bounded when no gear holds it).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/DrivetrainTwin.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Game/Vehicle/TyreModel.h"
#include "Game/Vehicle/VehicleMath.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/GameObject/SceneCleanup.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Physics/Rigidbody.h"

namespace drivetraintest
{
// Stands in for a subscriber: delegates are bound to an instance and a test reads how often they
// ran. The tests compare absolute counts straight after vantor::New, so they rely on calls
// starting at 0.
struct EventCounter : vantor::Object
{
    VANTOR_DECLARE_CLASS(EventCounter);
    int32_t calls;
};

namespace
{
// Has the shape of a managed instance method, with the object first and the method descriptor
// last. The descriptor is unused, so one function can serve both the rest callback and the
// rev-drop handler.
void EventCounter_Count(EventCounter* self, const vantor::Method*)
{
    ++vantor::Ref<EventCounter>(self)->calls;
}
} // namespace

// The description registers the same function that the tests name through
// MethodOf<&EventCounter_Count>; the two have to stay in step if the function is renamed or
// replaced.
VANTOR_CLASS_BEGIN(EventCounter, "DrivetrainTests", "EventCounter", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_METHOD("Count", &EventCounter_Count)
VANTOR_CLASS_END()

namespace
{
namespace ke = kavraengine;
using game::Drivetrain;

// The count given in the registration below is written by hand and has to match the number of
// entries here.
constexpr vantor::DescribeFn kDrivetrainTestClasses[] = {&EventCounter::VantorDescribe};
// Registers the image while statics are initialised, before a test body runs. The result is kept
// so that SetUp can stop a test whose managed classes were not registered.
const bool s_DrivetrainTestImage =
    kavraengine::AddScriptImage({"KavraDrivetrainTests.dll", kDrivetrainTestClasses, 1});

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 are equal as floats but differ
// here, and two NaNs with the same bits match. The memcpy avoids the undefined behaviour of
// reading a float through an integer pointer.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Turns a managed exception into its class name so that a test can compare it as text. A body that
// raises nothing gives a marker string, which then shows up in the failure message; other C++
// exceptions pass through.
std::string RaisedName(const std::function<void()>& body)
{
    try
    {
        body();
    }
    catch (const vantor::ManagedException& e)
    {
        return e.GetObject()->klass->name;
    }
    return "(nothing raised)";
}

// Drive mode and slip state are static and outlive a test, so the fixture sets them explicitly
// instead of trusting what the previous test left.
class DrivetrainTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ASSERT_TRUE(s_DrivetrainTestImage);
        game::GameGlobals::EnsureInitialized();
        // Written after EnsureInitialized so that this value is the last one set. 0 is the
        // automatic gearbox, 1 the manual one.
        game::GameGlobals::DriveModeOption = 0;
        game::VehicleMath::ResetSlipState();
    }
    void TearDown() override
    {
        // Some tests switch to the manual gearbox; without this the choice would leak into
        // whatever test runs next.
        game::GameGlobals::DriveModeOption = 0;
        GameTest::TearDown();
    }
    // A rig whose behaviours have started, wheels without forces, the car held in the air at rest.
    void BuildStill()
    {
        rig.Build();
        // One frame lets the behaviours start, so the tests see a drivetrain with its links in
        // place.
        RunFrame();
        for (game::CarWheel* w : rig.wheel)
            w->forcesEnabled = false;
        // Shortcuts into the rig, valid from here on. Code that rebuilds the rig has to fetch them
        // again, as CarRunTest::Drive does.
        d = rig.drivetrain;
        g = rig.gearbox;
        // Reset a second time because the frame above may already have touched the static slip
        // state.
        game::VehicleMath::ResetSlipState();
    }
    // Sets the road speed in metres per second along world z, replacing the whole velocity, so
    // leftover sideways or falling motion is dropped too.
    void Velocity(float vz) { rig.bodyRigidbody->SetVelocity(Vector3f(0.0f, 0.0f, vz)); }
    static vantor::Action* Counting(EventCounter* counter)
    {
        return vantor::DelegateNew<vantor::Action>(counter, vantor::MethodOf<&EventCounter_Count>());
    }

    gametest::CarRig rig;
    // Null until BuildStill or Drive fills them; the tests that add a bare Drivetrain to their own
    // object use neither.
    Drivetrain* d = nullptr;
    game::Gearbox* g = nullptr;
};

TEST_F(DrivetrainTest, DefaultsCompanionsAndLayouts)
{
    ::GameObject& object = MakeObject("Body");
    // No frame is run after adding the script, so the values checked below come from construction
    // and not from Start.
    Drivetrain* t = AddScript<Drivetrain>(object);
    EXPECT_EQ(t->heldRpm, 3000.0f);
    EXPECT_TRUE(t->absEnabled && t->enabled && t->atRest && t->reverseAllowed);
    EXPECT_EQ(t->peakTorque, 451.0f);
    EXPECT_EQ(t->limiterRpm, 7000.0f);
    EXPECT_EQ(t->engineBrakeFactor, 0.25f);
    EXPECT_EQ(t->brakeTorque, 300.0f);
    EXPECT_EQ(t->frontRadius, 0.31f);
    EXPECT_EQ(t->throttleCut, 1.0f);
    // The companions exist before Start, for the car's builder, and the anti-lock object shares the pedals.
    ASSERT_NE(t->pedals.Get(), nullptr);
    EXPECT_EQ(t->pedals->clutchTime, 1.0f);
    EXPECT_EQ(t->pedals->clutch, 1.0f);
    ASSERT_NE(t->autoShifter.Get(), nullptr);
    ASSERT_NE(t->revDrop.Get(), nullptr);
    EXPECT_EQ(t->revDrop->threshold, 3000.0f);
    EXPECT_EQ(t->antiLock->pedals.Get(), t->pedals.Get());
    EXPECT_TRUE(t->antiLock->holding);
    // Swapping in new pedals leaves the anti-lock object holding the old ones until RelinkPedals
    // is called.
    t->pedals = game::Pedals::New();
    t->RelinkPedals();
    EXPECT_EQ(t->antiLock->pedals.Get(), t->pedals.Get());
    // Layouts: rear-driven by default; equal shares are 2.
    EXPECT_EQ(t->driveLayout, 1);
    // Each setter works out the layout again from both shares. Front 1 against the default rear
    // share counts as equal and gives 2; front 1 with rear 0 then gives 0, front-driven.
    t->SetFrontShare(1.0f);
    EXPECT_EQ(t->driveLayout, 2);
    t->SetRearShare(0.0f);
    EXPECT_EQ(t->driveLayout, 0);
    t->SetRearShare(0.0f);
    // Both shares are now 0. They still count as equal, so the layout is 2 even though neither
    // axle has a share.
    t->SetFrontShare(0.0f);
    EXPECT_EQ(t->driveLayout, 2);
}

TEST_F(DrivetrainTest, TorqueCurveByEngineKind)
{
    ::GameObject& object = MakeObject("Body");
    Drivetrain* t = AddScript<Drivetrain>(object);
    const struct
    {
        int kind;
        // Fraction of peak torque at 0 rpm. Kinds 0 and 2 start at 0.8 (360.8 of 451) and the
        // others at 0.5 (225.5), including 7 and -1, which shows that unknown kinds fall back to
        // the lower start.
        float share;
    } kinds[] = {{0, 0.8f}, {1, 0.5f}, {2, 0.8f}, {3, 0.5f}, {7, 0.5f}, {-1, 0.5f}};
    for (const auto& k : kinds)
    {
        t->engineKind = k.kind;
        // The curve has to be rebuilt after the kind changes; the peak at 3600 rpm and the 0.7
        // share at 7000 rpm are the same for all the kinds.
        t->BuildTorqueCurve();
        EXPECT_EQ(t->TorqueAt(0.0f), k.share * 451.0f) << k.kind;
        EXPECT_EQ(t->TorqueAt(3600.0f), 451.0f) << k.kind;
        EXPECT_EQ(t->TorqueAt(7000.0f), 0.7f * 451.0f) << k.kind;
    }
}

// 600 physics steps against the twin: throttle in first, a gear up, the brakes with and without the
// anti-lock factor, the handbrake and reverse; grip from different surfaces; every value bit for bit.
TEST_F(DrivetrainTest, ThePhysicsStepMatchesItsTwinBitForBit)
{
    BuildStill();
    d->SetFrontShare(0.3f);
    d->SetRearShare(0.7f);
    // One front and one rear wheel get their own surface, so the two wheels of an axle can differ
    // in grip and a mix-up of wheel or axle would show.
    rig.wheel[0]->surfaceKind = 3;
    rig.wheel[3]->surfaceKind = 2;
    // The twin copies its starting state from the drivetrain after the first frame. Bit equality
    // needs identical starting values, so nothing here is assumed to be zero.
    gametest::DrivetrainTwin twin{};
    twin.rpm = d->rpm;
    twin.engineOmega = d->engineOmega;
    twin.frontOmega = d->frontOmega;
    twin.rearOmega = d->rearOmega;
    twin.limiter = d->limiterRpm;
    twin.engineBrake = d->engineBrakeFactor;
    twin.brakeTorque = d->brakeTorque;
    twin.bias = d->brakeBias = 0.2f;
    twin.accelScale = d->accelScale;
    twin.frontShare = 0.3f;
    twin.rearShare = 0.7f;
    twin.radius = d->frontRadius;
    twin.final = g->finalDrive;
    twin.ratioNeutral = g->ratios->At(1);
    // The twin borrows the drivetrain's own curve, so an error in the curve would not show in this
    // test; TorqueCurveByEngineKind covers that.
    const auto torque = [&](float r) { return d->TorqueAt(r); };
    game::TyreModel* tyres[4] = {rig.controller->tyreFL.Get(), rig.controller->tyreFR.Get(),
                                 rig.controller->tyreRL.Get(), rig.controller->tyreRR.Get()};
    // Force of one axle: wheels 0 and 1 in front, 2 and 3 at the rear, each scaled by the grip of
    // its surface. Slip below -0.5 uses the locked curve. The order of the additions matters,
    // since float sums depend on it.
    const auto axle = [&](bool front, float slip)
    {
        const int a = front ? 0 : 2;
        float sum = 0.0f;
        for (int i = a; i < a + 2; ++i)
        {
            const float grip = game::SurfaceGrip::GetGrip(rig.wheel[i]->surfaceKind);
            sum += (slip < -0.5f ? tyres[i]->EvaluateLocked(slip) : tyres[i]->EvaluateDrive(slip)) * grip;
        }
        return sum;
    };
    const float dt = ke::Time::get_deltaTime();
    for (int step = 0; step < 600; ++step)
    {
        // The script of inputs, the same for both.
        const int phase = step / 100;
        // Index 0 is reverse, 1 neutral and 2 first. Phases 0 and 1 run in first, 2 to 4 in second
        // and 5 in reverse.
        const int gear = phase == 5 ? 0 : phase >= 2 ? 3 : 2;
        g->gear = twin.gear = gear;
        twin.ratioGear = g->ratios->At(gear);
        game::Pedals* p = d->pedals.Get();
        // The condition groups as (phase < 2 || phase == 5), so full throttle covers both
        // first-gear phases and reverse.
        p->throttle = twin.throttle = phase < 2 || phase == 5 ? 1.0f : 0.0f;
        p->brake = twin.brake = phase == 2 || phase == 3 ? 1.0f : 0.0f;
        // Each phase opens with ten steps of a partly released clutch at 0.6; after that 0 means
        // fully engaged. This covers slipping and locked coupling in each gear.
        p->clutch = twin.clutch = step % 100 < 10 ? 0.6f : 0.0f;
        p->handbrake = twin.handbrake = phase == 4 ? 1.0f : 0.0f;
        // Phases 2 and 3 both brake fully; phase 3 is the one without the anti-lock factor.
        d->absEnabled = twin.abs = phase != 3;
        twin.layout = d->driveLayout;
        // Forward speed ramps from 0 to 13.93 m/s over 200 steps and then drops back to 0, so step
        // 250 gives 3.5 m/s. The sudden drops force large slip. Phase 5 rolls backwards, down to
        // -0.99 m/s.
        const float vz = phase == 5 ? -0.01f * float(step % 100) : 0.07f * float(step % 200);
        Velocity(vz);
        // Called by hand so that the drivetrain takes exactly one step per twin step. The speed
        // has to be set first because the step works from it.
        d->FixedUpdate();
        twin.Step(dt, vz, torque, axle, [] { return std::pair<float, float>(0.0f, 0.0f); });
        // Fatal checks stop at the first step that differs; later differences would merely follow
        // from that one.
        ASSERT_EQ(FloatBits(d->rpm), FloatBits(twin.rpm)) << step;
        ASSERT_EQ(FloatBits(d->engineOmega), FloatBits(twin.engineOmega)) << step;
        ASSERT_EQ(FloatBits(d->frontOmega), FloatBits(twin.frontOmega)) << step;
        ASSERT_EQ(FloatBits(d->rearOmega), FloatBits(twin.rearOmega)) << step;
        ASSERT_EQ(FloatBits(d->frontSlip), FloatBits(twin.frontSlip)) << step;
        ASSERT_EQ(FloatBits(d->rearSlip), FloatBits(twin.rearSlip)) << step;
        ASSERT_EQ(FloatBits(d->frontForce), FloatBits(twin.frontForce)) << step;
        ASSERT_EQ(FloatBits(d->rearForce), FloatBits(twin.rearForce)) << step;
        ASSERT_EQ(FloatBits(d->throttleCut), FloatBits(twin.cut)) << step;
        ASSERT_EQ(d->limiterActive, twin.limiterActive) << step;
    }
}

// Into the limiter: clamped, the cut at 0 and back over 1/25 s with the clutch in (1/16 s with it out).
TEST_F(DrivetrainTest, TheLimiterCutsAndRecovers)
{
    BuildStill();
    const float dt = ke::Time::get_deltaTime();
    for (float clutch : {0.0f, 1.0f})
    {
        g->gear = 3;
        d->pedals->clutch = clutch;
        d->pedals->throttle = 1.0f;
        // 200 above the default limiter of 7000, enough to trigger the cut.
        d->SetRpm(7200.0f);
        Velocity(20.0f);
        d->FixedUpdate();
        EXPECT_TRUE(d->limiterActive);
        EXPECT_EQ(d->throttleCut, 0.0f);
        EXPECT_EQ(d->throttleCutCopyA, 0.0f);
        // Clamped to the limiter before this step's acceleration was integrated.
        EXPECT_LT(d->rpm, 7200.0f);
        d->SetRpm(5000.0f);
        const float rate = clutch > 0.5f ? 16.0f : 25.0f;
        // The number of steps for the cut to climb from 0 to 1. With a step of 0.02 s and the
        // clutch out, each step adds 0.32: three steps reach 0.96 and the fourth completes it, as
        // ceil(3.125) = 4.
        const int steps = int(std::ceil(1.0f / (rate * dt)));
        for (int i = 1; i < steps; ++i)
        {
            // Full throttle would carry the engine back up, so rpm is pinned well below the
            // limiter before each step; hitting it again would restart the cut.
            d->SetRpm(5000.0f);
            d->FixedUpdate();
            EXPECT_TRUE(d->limiterActive) << clutch << " " << i;
        }
        d->SetRpm(5000.0f);
        d->FixedUpdate();
        EXPECT_FALSE(d->limiterActive) << clutch;
        EXPECT_EQ(d->throttleCut, 1.0f);
        EXPECT_EQ(d->throttleCutCopyB, 1.0f);
    }
}

TEST_F(DrivetrainTest, IdleHelpPicksAStalledEngineUp)
{
    BuildStill();
    // Neutral, clutch out and no throttle leave the idle help as the one thing that can raise the
    // engine from 0.
    g->gear = 1;
    d->pedals->clutch = 1.0f;
    d->pedals->throttle = 0.0f;
    d->SetRpm(0.0f);
    Velocity(0.0f);
    d->FixedUpdate();
    EXPECT_GT(d->rpm, 0.0f);
    // Negative rpm is reset to 0 before the help is integrated.
    d->SetRpm(-50.0f);
    d->FixedUpdate();
    EXPECT_GT(d->rpm, 0.0f);
}

TEST_F(DrivetrainTest, BrakesWithAndWithoutTheAntiLockFactor)
{
    BuildStill();
    const float dt = ke::Time::get_deltaTime();
    // Wheels turn at 20 m/s of surface speed in each row. Over standing ground that is heavy slip
    // and the factor falls to 0.01; at 20 m/s of road speed there is no slip and it stays at 1.
    const struct
    {
        bool abs;
        float vz; // a wheel much faster than the ground slips
        float expectedFactor;
    } rows[] = {{false, 0.0f, 1.0f}, {true, 0.0f, 0.01f}, {true, 20.0f, 1.0f}};
    for (const auto& row : rows)
    {
        // The slip state is shared, so a row must not inherit it from the one before.
        game::VehicleMath::ResetSlipState();
        g->gear = 3;
        d->absEnabled = row.abs;
        d->pedals->brake = 1.0f;
        d->pedals->throttle = 0.0f;
        // With the clutch out the engine neither drives nor holds the axle, so the expected value
        // below needs no engine term.
        d->pedals->clutch = 1.0f;
        d->SetRpm(3000.0f);
        d->frontOmega = d->rearOmega = 20.0f / d->frontRadius;
        Velocity(row.vz);
        const float before = d->rearOmega;
        d->FixedUpdate();
        // Read after the step, since rearForce must be the tyre force that this same step applied.
        const float reaction = d->rearForce * d->rearRadius * dt * 0.04f;
        // The axle loses the tyre reaction, a steady 3 rad/s per second and the brake. With a
        // torque of 300 and a 0.02 s step the brake takes 6 rad/s at factor 1 and 0.06 at 0.01,
        // far apart compared with the tolerance.
        const float expected = before - reaction - 3.0f * dt - dt * row.expectedFactor * d->brakeTorque;
        EXPECT_NEAR(d->rearOmega, expected, 1e-3f) << row.abs << " " << row.vz;
        // With the anti-lock off, the row's factor of 1 merely feeds the formula above, so it is
        // not compared with the object.
        if (row.abs)
        {
            EXPECT_EQ(d->antiLock->factor, row.expectedFactor);
        }
    }
}

// A rear-driven car never moves its front axle from the engine; equal shares move both by the rear increment.
TEST_F(DrivetrainTest, DriveLayoutsCoupleTheAxles)
{
    BuildStill();
    g->gear = 2;
    d->pedals->clutch = 0.0f;
    d->pedals->throttle = 1.0f;
    d->SetRpm(3000.0f);
    Velocity(0.0f);
    d->SetFrontShare(0.0f);
    d->SetRearShare(1.0f);
    d->FixedUpdate();
    EXPECT_EQ(d->frontOmega, 0.0f);
    EXPECT_GT(d->rearOmega, 0.0f);
    // Both axles go back to rest so that the second layout is judged from the same start for front
    // and rear.
    d->frontOmega = d->rearOmega = 0.0f;
    d->SetFrontShare(0.5f);
    d->SetRearShare(0.5f);
    d->FixedUpdate();
    EXPECT_GT(d->frontOmega, 0.0f);
    EXPECT_NEAR(d->frontOmega, d->rearOmega, 0.5f);
}

// In reverse (automatic) the accelerator gives brake and throttle 1 and the brake button drives; with the
// manual gearbox the pedals are plain.
TEST_F(DrivetrainTest, PedalsInReverseAndWhileShifting)
{
    BuildStill();
    game::Pedals* p = d->pedals.Get();
    g->gear = 0;
    d->SetThrottle(true);
    EXPECT_EQ(p->brake, 1.0f);
    EXPECT_EQ(p->throttle, 1.0f);
    d->SetThrottle(false);
    EXPECT_EQ(p->brake, 0.0f);
    EXPECT_EQ(p->throttle, 0.0f);
    d->SetBrake(true);
    EXPECT_EQ(p->throttle, 1.0f);
    EXPECT_EQ(p->brake, 0.0f);
    d->SetBrake(false);
    EXPECT_EQ(p->throttle, 0.0f);
    // The gear is still reverse, so the change in behaviour comes from the drive mode alone.
    game::GameGlobals::DriveModeOption = 1;
    d->SetBrake(true);
    EXPECT_EQ(p->brake, 1.0f);
    EXPECT_EQ(p->throttle, 0.0f);
    d->SetThrottle(true);
    EXPECT_EQ(p->brake, 1.0f);
    EXPECT_EQ(p->throttle, 1.0f);
    // While shifting the pedals are ignored.
    g->shifting = true;
    // Both releases would normally bring the pedals to 0; the values staying at 1 shows that input
    // during a shift is dropped and not stored.
    d->SetThrottle(false);
    d->SetBrake(false);
    EXPECT_EQ(p->throttle, 1.0f);
    EXPECT_EQ(p->brake, 1.0f);
}

TEST_F(DrivetrainTest, ComingToRestCallsBackOnceAndClearsTheTimers)
{
    BuildStill();
    EventCounter* counter = vantor::New<EventCounter>();
    d->stoppedCallback = Counting(counter);
    g->gear = 2;
    // Coming to rest needs the clutch out as well as a low speed; the second half of the test
    // takes this condition away.
    d->pedals->clutch = 1.0f;
    d->atRest = false;
    // Non-zero timer values are planted so that clearing them can be seen.
    d->time100 = 7.0f;
    d->logged100 = true;
    // 0.1 m/s already counts as standing still. The first step sets atRest and calls back; the
    // other four find it set and stay silent.
    Velocity(0.1f);
    for (int i = 0; i < 5; ++i)
        d->FixedUpdate();
    EXPECT_EQ(counter->calls, 1);
    EXPECT_TRUE(d->atRest);
    EXPECT_EQ(d->time100, 0.0f);
    EXPECT_FALSE(d->logged100);
    // Engaged clutch: no rest.
    d->atRest = false;
    d->pedals->clutch = 0.0f;
    d->FixedUpdate();
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(DrivetrainTest, TheRevDropEventFiresOnceForABigDrop)
{
    BuildStill();
    EventCounter* counter = vantor::New<EventCounter>();
    vantor::Ref<game::RevDropHandler> handler =
        game::RevDropHandler::New(counter, vantor::MethodOf<&EventCounter_Count>());
    game::RevDropDetector* r = d->revDrop.Get();
    // Added twice and removed once, which must leave one subscription: a removal takes away a
    // single entry, and a count of 1 proves it.
    r->add_revDrop(handler.Get());
    r->add_revDrop(handler.Get());
    r->remove_revDrop(handler.Get());
    // The peak rises to 6500. At 6000 the drop is 500, too small; at 3400 it is 3100, over the
    // threshold of 3000, so the event fires and the peak goes back to 0.
    for (float rpm : {3000.0f, 6500.0f, 6000.0f, 3400.0f})
        r->Update(rpm);
    EXPECT_EQ(counter->calls, 1);
    EXPECT_EQ(r->peak, 0.0f);
    EXPECT_EQ(r->trough, 3400.0f);
    // Still falling, but with the peak cleared there is no old high to measure from, so the same
    // drop is not reported twice.
    for (float rpm : {3300.0f, 3200.0f})
        r->Update(rpm);
    EXPECT_EQ(counter->calls, 1);
    // Removes the last subscriber. The 6000 rpm drop that follows must neither reach the counter
    // nor fail on an empty event.
    r->remove_revDrop(handler.Get());
    for (float rpm : {7000.0f, 1000.0f})
        r->Update(rpm);
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(DrivetrainTest, RollingStartAndTheGearForASpeed)
{
    BuildStill();
    // Takes a gear index and a speed in km/h, and sets engine speed, body speed and pedals
    // together so that the car starts already rolling.
    d->SetGear(4, 100.0f);
    EXPECT_EQ(g->gear, 4);
    const float wheelRpm = game::VehicleMath::RpmFromKmh(100.0f, d->rearRadius);
    EXPECT_EQ(d->rpm, wheelRpm * g->finalDrive * g->ratios->At(4));
    EXPECT_NEAR(rig.Speed(), 100.0f / 3.6f, 1e-3f);
    EXPECT_EQ(d->pedals->throttle, 1.0f);
    EXPECT_EQ(d->pedals->clutch, 0.0f);
    EXPECT_EQ(d->GetTotalRatio(), g->finalDrive * g->ratios->At(4));
    g->gear = 0;
    // The total ratio is negated in reverse, so the sign carries the direction.
    EXPECT_EQ(d->GetTotalRatio(), -(g->finalDrive * g->ratios->At(0)));
    // The lowest gear under the limiter less 200.
    EXPECT_EQ(d->SelectGearForSpeed(0.0f), 2);
    for (float kmh : {60.0f, 120.0f, 180.0f})
    {
        const int gear = d->SelectGearForSpeed(kmh);
        const float w = game::VehicleMath::RpmFromKmh(kmh, d->rearRadius) * g->finalDrive;
        // At the default limiter the engine may turn at 6800 rpm at most in the chosen gear. The
        // check on the gear below shows that it would exceed this, so the choice is the lowest
        // that fits.
        EXPECT_LE(w * g->ratios->At(gear) + 200.0f, d->limiterRpm) << kmh;
        if (gear > 2)
        {
            EXPECT_GT(w * g->ratios->At(gear - 1) + 200.0f, d->limiterRpm) << kmh;
        }
    }
    // A speed no gear holds: the last forward gear, not past the list.
    EXPECT_EQ(d->SelectGearForSpeed(900.0f), 7);
    d->limiterRpm = 100199.0f;
    // The bound is now 100199 less 200, or 99999 rpm, and the gear found is neutral, index 1,
    // instead of a forward gear.
    EXPECT_EQ(d->SelectGearForSpeed(50.0f), 1);
    // Gears outside the list.
    EXPECT_EQ(RaisedName([&] { d->SetGear(8, 50.0f); }), "IndexOutOfRangeException");
    EXPECT_EQ(RaisedName([&] { d->GetRatioTimesFinal(-1); }), "IndexOutOfRangeException");
    EXPECT_EQ(g->gear, 0); // the failed rolling start changed nothing
}

TEST_F(DrivetrainTest, AFrozenDrivetrainOnlyRecoversTheCut)
{
    BuildStill();
    // Disabling the drivetrain stops the axles from being integrated, while the limiter and its
    // cut carry on.
    d->enabled = false;
    d->SetRpm(7500.0f);
    const float omega = d->frontOmega;
    d->FixedUpdate();
    EXPECT_TRUE(d->limiterActive);
    // The cut falls to 0 and regains its first part within the same step, at 35 per second here
    // against 25 or 16 when running. With a 0.02 s step that is 0.7, so the next step reaches 1
    // and is capped there.
    EXPECT_NEAR(d->throttleCut, 35.0f * ke::Time::get_deltaTime(), 1e-6f);
    EXPECT_EQ(d->frontOmega, omega);
    d->SetRpm(3000.0f);
    d->FixedUpdate();
    EXPECT_FALSE(d->limiterActive);
    EXPECT_EQ(d->throttleCut, 1.0f);
}

// The automatic clutch per frame (only when the gearbox may shift): below 1100 rpm out without throttle and in
// with it; above, in unless braking; neutral and the handbrake hold it out. Nothing while shifting.
TEST_F(DrivetrainTest, TheAutomaticClutchPerFrame)
{
    BuildStill();
    game::GameGlobals::DriveModeOption = 1; // the shifting rules stay out of this
    // Clutch travel in one frame: clutchTime is the time for the full way from 0 to 1.
    const float step = ke::Time::get_deltaTime() / d->pedals->clutchTime;
    const struct
    {
        const char* name;
        int gear;
        float rpm, throttle, brake;
        bool handbrake, canShift;
        // 0 is fully engaged and 1 fully released. The ordinary rows move by one step, while
        // neutral and the handbrake jump from 0 to 1 in a single frame.
        float clutchBefore, clutchAfter;
    } rows[] = {
        {"idle, no throttle", 2, 900, 0, 0, false, true, 0.5f, 0.5f + step},
        {"idle, throttle", 2, 900, 1, 0, false, true, 0.5f, 0.5f - step},
        {"driving", 3, 3000, 1, 0, false, true, 0.5f, 0.5f - step},
        {"driving, braking", 3, 3000, 0, 1, false, true, 0.5f, 0.5f},
        {"no shifting allowed", 3, 900, 0, 0, false, false, 0.5f, 0.5f},
        {"neutral", 1, 3000, 1, 0, false, true, 0.0f, 1.0f},
        {"handbrake", 3, 3000, 1, 0, true, true, 0.0f, 1.0f},
    };
    for (const auto& row : rows)
    {
        g->gear = row.gear;
        g->shiftEnabled = row.canShift;
        d->SetRpm(row.rpm);
        d->pedals->throttle = row.throttle;
        d->pedals->brake = row.brake;
        // Set on the input and not on the pedals, because Update carries it over to
        // pedals->handbrake.
        d->handbrakeInput = row.handbrake;
        d->pedals->clutch = row.clutchBefore;
        d->Update();
        EXPECT_NEAR(d->pedals->clutch, row.clutchAfter, 1e-6f) << row.name;
        EXPECT_EQ(d->pedals->handbrake, row.handbrake ? 1.0f : 0.0f) << row.name;
    }
    g->shifting = true;
    d->pedals->clutch = 0.25f;
    // Neutral would force the clutch to 1 at once, so the unchanged 0.25 proves that the shift
    // suspends the rule.
    g->gear = 1;
    d->Update();
    EXPECT_EQ(d->pedals->clutch, 0.25f);
}

// The whole car on flat ground under real physics: from rest at full throttle it speeds up and changes up,
// logs its 0-100 time once; braking from 100 km/h stops it with one rest callback.
class CarRunTest : public DrivetrainTest
{
protected:
    // Each test gets a new fixture object, so the recorded path has to live in a static to reach
    // the second test.
    static std::vector<float>& FirstRunPoses()
    {
        static std::vector<float> s_Poses;
        return s_Poses;
    }
    struct Run
    {
        float time100 = 0.0f;
        int highestGear = 0;
        int upshifts = 0;
        int stops = 0;
        int logs = 0;
        float speedAt100 = 0.0f;
        std::vector<float> poses;
    };
    // One full run: build a new car, accelerate to 100 km/h, brake to rest and collect what
    // happened. Both run tests use it, so their inputs are identical frame by frame.
    Run Drive()
    {
        Run run;
        rig = gametest::CarRig();
        rig.Build();
        RunFrame();
        d = rig.drivetrain;
        g = rig.gearbox;
        d->pedals->clutchTime = 0.2f;
        rig.ReadyToDrive();
        EventCounter* counter = vantor::New<EventCounter>();
        d->stoppedCallback = Counting(counter);
        // Capture begins after the car is built, so messages from building it are not counted.
        // Count takes in whatever is logged during the acceleration, so an unrelated message would
        // also upset the expected 1.
        ScopedLogCapture log;
        int lastGear = g->gear;
        // At most 2400 frames, 40 s at 60 frames per second, so a car that never reaches the speed
        // fails the later checks instead of hanging.
        for (int frame = 0; frame < 60 * 40 && d->speedKmh < 100.0f; ++frame)
        {
            // Pressed again in each frame because pedal input is ignored during a gear change; a
            // single press could be lost.
            d->SetThrottle(true);
            RunFrame();
            if (g->gear > lastGear)
                ++run.upshifts;
            lastGear = g->gear;
            run.highestGear = std::max(run.highestGear, g->gear);
            const Vector3f p = rig.body->GetTransform().GetPosition();
            run.poses.insert(run.poses.end(), {p.x, p.y, p.z});
        }
        // Read before braking, since coming to rest clears the timer.
        run.time100 = d->time100;
        run.speedAt100 = d->speedKmh;
        run.logs = int(log.Count());
        for (int frame = 0; frame < 60 * 30 && !d->atRest; ++frame)
        {
            d->SetThrottle(false);
            d->SetBrake(true);
            RunFrame();
        }
        // Further frames at rest give a repeated callback the chance to show up in the count.
        RunFrames(30);
        run.stops = counter->calls;
        return run;
    }
};

TEST_F(CarRunTest, AcceleratesShiftsAndBrakesToRest)
{
    // Seeded before the car is built, so random numbers drawn during building are repeatable too.
    ScriptRandomSeed(7);
    const Run first = Drive();
    EXPECT_GE(first.speedAt100, 100.0f);
    EXPECT_GT(first.time100, 3.0f);
    EXPECT_LT(first.time100, 25.0f);
    EXPECT_GE(first.upshifts, 2);
    EXPECT_GE(first.highestGear, 3); // 100 km/h comes in second gear
    EXPECT_EQ(first.logs, 1);
    EXPECT_EQ(first.stops, 1);
    EXPECT_LT(rig.Speed(), 0.15f);
    // Stored even when a check above has failed, as those checks do not end the test; the repeat
    // run can then still be compared.
    FirstRunPoses() = first.poses;
}

// A second run in the same process, from the same seed and on a fresh engine, drives the same path.
TEST_F(CarRunTest, ASecondRunDrivesTheSamePathBitForBit)
{
    // Happens when this test is run alone or ahead of the first, for instance with a filter or in
    // shuffled order.
    if (FirstRunPoses().empty())
        GTEST_SKIP() << "needs the first run of this suite";
    ScriptRandomSeed(7);
    const Run second = Drive();
    const std::vector<float>& first = FirstRunPoses();
    // Has to be fatal: the loop below indexes both lists by the first one's size. A different size
    // also means that the runs took a different number of frames.
    ASSERT_EQ(first.size(), second.poses.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(FloatBits(first[i]), FloatBits(second.poses[i])) << i;
}
} // namespace
} // namespace drivetraintest
