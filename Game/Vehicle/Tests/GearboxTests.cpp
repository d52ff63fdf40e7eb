// The gearbox over frames (shift timing, the downshift blip, the shortcut with the clutch already out, the
// hold-off) and the automatic shifting rules as a table, one row per rule and its neighbours.

#include <functional>
#include <string>

#include "Game/Tests/Support/CarRig.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Game/Vehicle/Gearbox.h"
#include "Platform/Vantor/VantorException.h"
#include "Runtime/Physics/Rigidbody.h"

namespace gearboxtest
{
namespace
{
using game::Gearbox;
using game::Pedals;

class GearboxTest : public gametest::GameTest
{
protected:
    Gearbox* MakeGearbox()
    {
        ::GameObject& object = MakeObject("Gearbox");
        Gearbox* gearbox = AddScript<Gearbox>(object);
        gearbox->pedals = Pedals::New();
        return gearbox;
    }
};

TEST_F(GearboxTest, DefaultsAndGuards)
{
    Gearbox* g = MakeGearbox();
    ASSERT_EQ(g->ratios->Count(), 8);
    const float expected[] = {3.28f, 3.827f, 3.827f, 2.36f, 1.685f, 1.312f, 1.0f, 0.793f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g->ratios->At(i), expected[i]);
    EXPECT_EQ(g->finalDrive, 3.266f);
    EXPECT_FALSE(g->CanShift());
    g->shiftEnabled = true;
    EXPECT_TRUE(g->CanShift());
    g->holdOff = 0.5f;
    EXPECT_FALSE(g->CanShift());
    // Up in the last gear and down in reverse do nothing.
    g->gear = 7;
    g->ShiftUp();
    EXPECT_FALSE(g->shifting);
    g->gear = 0;
    g->ShiftDown();
    EXPECT_FALSE(g->shifting);
    // The request zeroes the throttle through the setter (the release callback's path).
    g->pedals->SetThrottleValue(1.0f);
    g->ShiftUp();
    EXPECT_TRUE(g->shifting);
    EXPECT_EQ(g->shiftRequest, Gearbox::kShiftUp);
    EXPECT_EQ(g->pedals->throttle, 0.0f);
    EXPECT_EQ(g->pedals->previousThrottle, 0.0f);
}

// An upshift with the clutch in: the clutch goes out over clutchTime, the gear changes, the clutch comes
// back over clutchTime; the throttle stays 0; about 2 x clutchTime in all.
TEST_F(GearboxTest, AnUpshiftTakesTwoClutchTravels)
{
    Gearbox* g = MakeGearbox();
    g->pedals->clutch = 0.0f;
    g->pedals->clutchTime = 0.25f; // 15 frames
    g->gear = 2;
    g->ShiftUp();
    int changedAt = -1, doneAt = -1;
    for (int frame = 1; frame <= 60 && doneAt < 0; ++frame)
    {
        RunFrame();
        EXPECT_EQ(g->pedals->throttle, 0.0f) << frame;
        if (changedAt < 0 && g->gear == 3)
        {
            changedAt = frame;
            EXPECT_EQ(g->shiftPhase, 1);
        }
        if (!g->shifting)
            doneAt = frame;
    }
    EXPECT_NEAR(changedAt, 15, 1);
    EXPECT_NEAR(doneAt, 30, 2);
    EXPECT_EQ(g->pedals->clutch, 0.0f);
    EXPECT_EQ(g->shiftPhase, 0);
}

// A downshift blips: the throttle follows the clutch until the gear changes, then stays 0.
TEST_F(GearboxTest, ADownshiftBlipsTheThrottleWithTheClutch)
{
    Gearbox* g = MakeGearbox();
    g->pedals->clutch = 0.0f;
    g->pedals->clutchTime = 0.25f;
    g->gear = 4;
    g->ShiftDown();
    bool changed = false;
    while (g->shifting)
    {
        RunFrame();
        if (g->gear == 4)
        {
            EXPECT_EQ(g->pedals->throttle, g->pedals->clutch);
        }
        else
        {
            changed = true;
            EXPECT_EQ(g->pedals->throttle, 0.0f);
        }
    }
    EXPECT_TRUE(changed);
    EXPECT_EQ(g->gear, 3);
}

TEST_F(GearboxTest, WithTheClutchOutTheGearChangesAtOnceAndTheHoldOffWaits)
{
    Gearbox* g = MakeGearbox();
    g->pedals->clutch = 1.0f;
    g->gear = 2;
    g->holdOff = 0.5f;
    g->ShiftDown();
    RunFrame();
    EXPECT_EQ(g->gear, 1);
    EXPECT_FALSE(g->shifting);
    EXPECT_EQ(g->holdOff, 0.5f); // not counted in the frame that changed
    g->ShiftDown();
    RunFrame();
    EXPECT_EQ(g->gear, 0); // neutral goes to reverse
    // The hold-off counts down to exactly 0 while nothing shifts.
    RunFrames(29);
    EXPECT_GT(g->holdOff, 0.0f);
    RunFrames(2);
    EXPECT_EQ(g->holdOff, 0.0f);
}

TEST_F(GearboxTest, AGearboxWithoutPedalsRaisesNullReference)
{
    ::GameObject& object = MakeObject("Gearbox");
    Gearbox* g = AddScript<Gearbox>(object);
    g->gear = 2;
    EXPECT_THROW(g->ShiftUp(), vantor::ManagedException);
}

// The automatic rules: the first that fires ends the evaluation.
struct ShiftRow
{
    const char* name;
    int gear;
    float rpm;
    float throttle;
    float brake;
    bool handbrake;
    float slip; // front, the rear stays 0
    float clutch;
    bool atRest;
    float speed;
    float limiter;
    // Expected.
    bool shifts;
    int request;
    int gearAfter;
};

class AutoShifterTest : public gametest::GameTest
{
};

TEST_F(AutoShifterTest, TheRulesInOrder)
{
    gametest::CarRig rig;
    rig.Build();
    game::Drivetrain* d = rig.drivetrain;
    Gearbox* g = rig.gearbox;
    const ShiftRow rows[] = {
        // 1. Into reverse from neutral at rest with the brake.
        {"reverse", 1, 800, 0, 1, false, 0, 1, true, 0, 7000, true, Gearbox::kShiftDown, 1},
        {"reverse, not at rest", 1, 800, 0, 1, false, 0, 1, false, 0, 7000, false, 0, 1},
        {"reverse, moving", 1, 800, 0, 1, false, 0, 1, true, 0.2f, 7000, false, 0, 1},
        {"reverse, handbrake", 1, 800, 0, 1, true, 0, 1, true, 0, 7000, false, 0, 1},
        // 2. Out of reverse: neutral at once, then up.
        {"out of reverse", 0, 800, 1, 1, false, 0, 0, true, 0, 7000, true, Gearbox::kShiftUp, 1},
        {"reverse, no brake", 0, 800, 1, 0, false, 0, 0, true, 0, 7000, false, 0, 0},
        // 3. Out of neutral.
        {"neutral, revs", 1, 4501, 1, 0, false, 0, 1, false, 5, 7000, true, Gearbox::kShiftUp, 1},
        {"neutral, 4500", 1, 4500, 1, 0, false, 0, 1, false, 5, 7000, false, 0, 1},
        // 4. Near the limiter with the clutch in and little slip.
        {"limiter", 3, 6921, 1, 0, false, 0.1f, 0, false, 20, 7000, true, Gearbox::kShiftUp, 3},
        {"limiter, 6920", 3, 6920, 1, 0, false, 0.1f, 0, false, 20, 7000, false, 0, 3},
        {"limiter, slipping", 3, 6950, 1, 0, false, 0.15f, 0, false, 20, 7000, false, 0, 3},
        {"limiter, clutch out a bit", 3, 6950, 1, 0, false, 0, 0.01f, false, 20, 7000, false, 0, 3},
        // 5. Down from third gear up: 4700 in sixth and 3800 in third at 7000 rpm.
        {"sixth 4699", 7, 4699, 0, 0, false, 0, 0, false, 30, 7000, true, Gearbox::kShiftDown, 7},
        {"sixth 4700", 7, 4700, 0, 0, false, 0, 0, false, 30, 7000, false, 0, 7},
        {"third 3799", 4, 3799, 0, 0, false, 0, 0, false, 30, 7000, true, Gearbox::kShiftDown, 4},
        {"third 3800", 4, 3800, 0, 0, false, 0, 0, false, 30, 7000, false, 0, 4},
        {"third, throttle", 4, 3000, 0.5f, 0, false, 0, 0, false, 30, 7000, false, 0, 4},
        {"sixth at 6000 limit, 4499", 7, 4499, 0, 0, false, 0, 0, false, 30, 6000, true, Gearbox::kShiftDown, 7},
        {"sixth at 6000 limit, 4500", 7, 4500, 0, 0, false, 0, 0, false, 30, 6000, false, 0, 7},
        // 6. Second to first.
        {"second 3499", 3, 3499, 0, 0, false, 0, 0, false, 10, 7000, true, Gearbox::kShiftDown, 3},
        {"second 3500", 3, 3500, 0, 0, false, 0, 0, false, 10, 7000, false, 0, 3},
        // 7. First to neutral.
        {"first 1599", 2, 1599, 0, 0, false, 0, 0, false, 2, 7000, true, Gearbox::kShiftDown, 2},
        {"first 1600", 2, 1600, 0, 0, false, 0, 0, false, 2, 7000, false, 0, 2},
        {"first, handbrake", 2, 1000, 0, 0, true, 0, 0, false, 2, 7000, false, 0, 2},
    };
    for (const ShiftRow& row : rows)
    {
        g->gear = row.gear;
        g->shifting = false;
        g->shiftRequest = 0;
        g->shiftEnabled = true;
        g->holdOff = 0.0f;
        d->rpm = row.rpm;
        d->limiterRpm = row.limiter;
        d->pedals->throttle = row.throttle;
        d->pedals->brake = row.brake;
        d->pedals->clutch = row.clutch;
        d->handbrakeInput = row.handbrake;
        d->frontSlip = row.slip;
        d->rearSlip = 0.0f;
        d->atRest = row.atRest;
        rig.bodyRigidbody->SetVelocity(Vector3f(0.0f, 0.0f, row.speed));
        d->autoShifter->Evaluate(g, d, d->get_rigidbody());
        EXPECT_EQ(g->shifting, row.shifts) << row.name;
        EXPECT_EQ(g->shiftRequest, row.request) << row.name;
        EXPECT_EQ(g->gear, row.gearAfter) << row.name;
        // Nothing fires while a shift may not start.
        g->shifting = false;
        g->shiftRequest = 0;
        g->gear = row.gear;
        g->holdOff = 0.1f;
        d->autoShifter->Evaluate(g, d, d->get_rigidbody());
        EXPECT_FALSE(g->shifting) << row.name;
    }
}
} // namespace
} // namespace gearboxtest
