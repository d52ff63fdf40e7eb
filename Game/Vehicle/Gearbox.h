#pragma once

// The gearbox on the car body: the ratio list (0 reverse, 1 neutral, 2 first and upward), the final drive
// and the current gear, and a gear change carried out over frames on the drivetrain's pedals: clutch out,
// change, clutch in, with the throttle cut (on a downshift blipped with the clutch). AutoShifter holds the
// rules by which the drivetrain asks for changes when the gearbox is automatic.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Physics/Rigidbody.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct Drivetrain;
struct Pedals;

struct Gearbox : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(Gearbox);
    using FloatList = vantor::List<float>;

    static constexpr int32_t kShiftUp = 1;
    static constexpr int32_t kShiftDown = 2;

    int32_t shiftRequest; // kShiftUp or kShiftDown for the running sequence
    vantor::Ref<FloatList> ratios;
    float finalDrive;
    int32_t gear;
    vantor::Ref<Pedals> pedals; // the drivetrain's
    bool shifting;
    bool shiftEnabled;
    float holdOff; // [s] no automatic shift starts while above 0
    int32_t shiftPhase; // 0 while the clutch goes out, 1 while it comes back

    void Construct();
    // Starts a change up unless in the last gear; the throttle goes to 0.
    void ShiftUp();
    // Starts a change down unless in reverse; the throttle goes to 0.
    void ShiftDown();
    bool CanShift() const { return shiftEnabled && holdOff == 0.0f && !shifting; }
    void SetShiftEnabled(bool value) { shiftEnabled = value; }
    // Engine message: one frame of the running sequence, then the hold-off count-down.
    void Update();
    // The ratio of a gear; outside the list System.IndexOutOfRangeException.
    float RatioOf(int32_t index);
    int32_t LastGear() { return ratios->Count() - 1; }

private:
    void ChangeGear();
};

struct AutoShifter : vantor::Object
{
    VANTOR_DECLARE_CLASS(AutoShifter);
    static AutoShifter* New();
    // The first of the rules that fires ends the evaluation.
    void Evaluate(Gearbox* gearbox, Drivetrain* drivetrain, kavraengine::Rigidbody* body);
};
} // namespace game
