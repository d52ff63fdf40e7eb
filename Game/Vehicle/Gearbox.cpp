/*
 * Carries out gear changes over several frames and decides when an automatic car should make one.
 * ShiftUp and ShiftDown only record a request and close the throttle; Gearbox::Update then ramps
 * the clutch out, changes the gear and ramps the clutch back in. AutoShifter::Evaluate reads the
 * drivetrain, pedals and body and calls the same two request methods. Gearbox and drivetrain work
 * through a Pedals object, so a shift overrides throttle and clutch while it runs.
 */
#include "Game/Vehicle/Gearbox.h"

#include <cmath>

#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using vantor::Method;
using vantor::Ref;

void Gearbox::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    // Each ratio works together with the final drive below: the last entry gives 0.793 × 3.266,
    // about 2.59 engine turns per wheel turn.
    static constexpr float kRatios[] = {3.28f, 3.827f, 3.827f, 2.36f, 1.685f, 1.312f, 1.0f, 0.793f};
    ratios = FloatList::New();
    for (float r : kRatios)
        ratios->Add(r);
    finalDrive = 3.266f;
}

float Gearbox::RatioOf(int32_t index)
{
    Ref<FloatList> list = ratios;
    // The unsigned cast lets one comparison catch both ends: index -1 becomes 4294967295 and fails
    // like one past the end.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(list->Count()))
        vantor::RaiseIndexOutOfRange();
    return list->At(index);
}

// In the last gear the call does nothing and the throttle stays as it is. CanShift is not
// consulted here; AutoShifter checks it before calling.
void Gearbox::ShiftUp()
{
    if (gear < LastGear())
    {
        shifting = true;
        shiftRequest = kShiftUp;
        pedals->SetThrottleValue(0.0f);
    }
}

void Gearbox::ShiftDown()
{
    if (gear >= 1)
    {
        shifting = true;
        shiftRequest = kShiftDown;
        pedals->SetThrottleValue(0.0f);
    }
}

void Gearbox::ChangeGear()
{
    if (shiftRequest == kShiftUp)
    {
        const int32_t last = LastGear();
        gear = gear + 1 > last ? last : gear + 1;
    }
    else if (shiftRequest == kShiftDown)
    {
        // Gear 0 is the floor: gear 1 goes to 0, and 0 stays at 0.
        gear = gear < 2 ? 0 : gear - 1;
    }
}

// A shift has two phases: 0 moves the clutch out, 1 brings it back. With dt 0.05 and clutchTime
// 0.2 the clutch moves 0.25 per frame: the fourth frame reaches 1, changes gear and already
// returns to 0.75, and the seventh reaches 0 and ends the shift.
void Gearbox::Update()
{
    const float dt = ke::Time::get_deltaTime();
    if (shifting)
    {
        Ref<Pedals> p = pedals;
        const float t = p->clutchTime;
        float c = p->GetClutch();
        if (c == 1.0f)
        {
            // The clutch is already out: the gear changes at once.
            ChangeGear();
            shiftPhase = 0;
            shifting = false;
            return;
        }
        if (c < 1.0f && shiftPhase == 0)
        {
            c = std::fmin(c + dt / t, 1.0f);
            p->SetClutch(c);
            // On a downshift the throttle opens along with the clutch, letting the engine speed up
            // for the lower gear; phase 1 closes it again.
            p->SetThrottleValue(shiftRequest == kShiftDown ? c : 0.0f);
        }
        if (c >= 1.0f && shiftPhase == 0)
        {
            ChangeGear();
            shiftPhase = 1;
        }
        if (c > 0.0f && shiftPhase == 1)
        {
            c = std::fmax(c - dt / t, 0.0f);
            p->SetClutch(c);
            p->SetThrottleValue(0.0f);
        }
        if (c <= 0.0f && shiftPhase == 1)
        {
            shiftPhase = 0;
            p->SetThrottleValue(0.0f);
            shifting = false;
        }
    }
    // Counts down to exactly 0, which then ends the countdown. It runs between shifts too, but the
    // early return above skips it for that frame.
    if (holdOff != 0.0f)
    {
        holdOff -= dt;
        if (holdOff <= 0.0f)
            holdOff = 0.0f;
    }
}

AutoShifter* AutoShifter::New()
{
    return vantor::New<AutoShifter>();
}

// Each call makes at most one request, and the first matching rule wins. Upshifts by engine speed
// need an open throttle, and the downshifts at the end need it fully closed.
void AutoShifter::Evaluate(Gearbox* gearboxIn, Drivetrain* drivetrainIn, ke::Rigidbody* bodyIn)
{
    Ref<Gearbox> b(gearboxIn);
    Ref<Drivetrain> d(drivetrainIn);
    Ref<ke::Rigidbody> body(bodyIn);
    const int32_t g = b->gear;
    const float r = d->rpm;
    const float limit = d->limiterRpm;
    Ref<Pedals> p = d->pedals;
    const float thr = p->GetThrottle();
    const float brk = p->brake;
    const bool hb = d->handbrakeInput;
    const float s = std::fabs(d->frontSlip) + std::fabs(d->rearSlip);
    const bool ok = b->CanShift();

    if (g == 1 && ke::Vector3::Length(body->get_velocity()) < 0.1f && brk > 0.0f && !hb && ok && d->atRest &&
        d->reverseAllowed)
    {
        b->ShiftDown();
        return;
    }
    if (g == 0 && brk > 0.0f && ok)
    {
        // ShiftUp raises the gear by one when the clutch is out, so starting from 1 makes the
        // shift end in gear 2.
        b->gear = 1;
        b->ShiftUp();
        return;
    }
    if (g == 1 && r > 4500.0f && thr > 0.0f && !hb && ok)
    {
        b->ShiftUp();
        return;
    }
    // Above gear 1 the summed slip of both axles must stay below 0.15, so revs gained by spinning
    // wheels don't cause an upshift. A limiter at 7000 puts the shift point just above 6920 rpm.
    if (r > limit - 80.0f && (g == 1 || s < 0.15f) && thr > 0.0f && g != 0 && ok && !hb && p->GetClutch() == 0.0f)
    {
        b->ShiftUp();
        return;
    }
    // The downshift point rises with the gear. With a limiter at 7000 and the eight default
    // ratios, gear 4 shifts down below 7000 - 2000 - 300 × 4 = 3800 rpm and gear 7 below 4700.
    const float a = limit > 6000.0f ? 300.0f : 500.0f;
    const float band = limit > 6000.0f ? 2000.0f : 1000.0f;
    const int32_t n = b->ratios->Count();
    if (r < limit - band - a * static_cast<float>(n - g) && ok && !hb && thr == 0.0f && g >= 4)
    {
        b->ShiftDown();
        return;
    }
    if (r < 3500.0f && ok && thr == 0.0f && !hb && g == 3)
    {
        b->ShiftDown();
        return;
    }
    if (r < 1600.0f && ok && thr == 0.0f && !hb && g == 2)
        b->ShiftDown();
}

namespace
{
void Gearbox_ctor(Gearbox* self, const Method*)
{
    Ref<Gearbox>(self)->Construct();
}
void Gearbox_ShiftUp(Gearbox* self, const Method*)
{
    Ref<Gearbox>(self)->ShiftUp();
}
void Gearbox_ShiftDown(Gearbox* self, const Method*)
{
    Ref<Gearbox>(self)->ShiftDown();
}
bool Gearbox_CanShift(Gearbox* self, const Method*)
{
    return Ref<Gearbox>(self)->CanShift();
}
void Gearbox_SetShiftEnabled(Gearbox* self, bool value, const Method*)
{
    Ref<Gearbox>(self)->SetShiftEnabled(value);
}
void Gearbox_Update(Gearbox* self, const Method*)
{
    Ref<Gearbox>(self)->Update();
}
// Nothing to set up: Evaluate works from its arguments alone and keeps no state between calls.
void AutoShifter_ctor(AutoShifter*, const Method*) {}
void AutoShifter_Evaluate(AutoShifter* self, Gearbox* gearbox, Drivetrain* drivetrain, ke::Rigidbody* body,
                          const Method*)
{
    Ref<AutoShifter>(self)->Evaluate(gearbox, drivetrain, body);
}
} // namespace

VANTOR_CLASS_BEGIN(Gearbox, "", "Gearbox", kavraengine::ScriptBehaviour, vantor::kTypePublic)
VANTOR_FIELD(shiftRequest, vantor::kFieldPublic)
VANTOR_FIELD(ratios, vantor::kFieldPublic)
VANTOR_FIELD(finalDrive, vantor::kFieldPublic)
VANTOR_FIELD(gear, vantor::kFieldPublic)
VANTOR_FIELD(pedals, vantor::kFieldPublic)
VANTOR_FIELD(shifting, vantor::kFieldPublic)
VANTOR_FIELD(shiftEnabled, vantor::kFieldPublic)
VANTOR_FIELD(holdOff, vantor::kFieldPublic)
VANTOR_FIELD(shiftPhase, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Gearbox_ctor)
VANTOR_METHOD("ShiftUp", &Gearbox_ShiftUp)
VANTOR_METHOD("ShiftDown", &Gearbox_ShiftDown)
VANTOR_METHOD("CanShift", &Gearbox_CanShift)
VANTOR_METHOD("SetShiftEnabled", &Gearbox_SetShiftEnabled)
VANTOR_METHOD("Update", &Gearbox_Update)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(AutoShifter, "", "AutoShifter", vantor::Object, vantor::kTypePublic)
VANTOR_METHOD(".ctor", &AutoShifter_ctor)
VANTOR_METHOD("Evaluate", &AutoShifter_Evaluate)
VANTOR_CLASS_END()
} // namespace game
