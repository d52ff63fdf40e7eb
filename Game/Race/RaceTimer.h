#pragma once

// The race's lap timer: it runs the current lap time, counts laps from the track's checkpoint tracker,
// keeps the best lap, adds the car's time penalties and shows lap time, best lap, lap count and penalty on
// four HUD labels. Its race-complete callback fires after the last lap (or, through the tracker, at the end
// of a point-to-point course).
//
// Time texts are minutes, seconds and milliseconds ("01:02:500"); the minutes are the interval's total
// minutes, capped at 99, so a text never exceeds nine characters and longer races never sort as shorter.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct CheckpointTracker;

// The race time text of an interval (the format of texts::kRaceTimerFormat), and the same of seconds
// (single precision widened, as the class library's TimeSpan.FromSeconds takes them). A NaN raises
// System.ArgumentException, an infinity System.OverflowException.
vantor::ManagedString* RaceTimeText(vantor::TimeSpan interval);
vantor::ManagedString* RaceTimeText(float seconds);
// The same text written into the cleared builder without collector memory (a builder of a maximum capacity
// too small for it raises System.ArgumentOutOfRangeException).
void WriteRaceTime(vantor::StringBuilder* builder, vantor::TimeSpan interval);
// The label shows the builder's text; a new text is made only when it differs from the one shown. A null
// label raises System.NullReferenceException.
void ShowBuiltText(uikit::UILabel* label, const vantor::StringBuilder* builder);

struct RaceTimer : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceTimer);

    static constexpr float kNoBestLap = 999999.0f;

    // Set in Awake; the car charges penalties here, the HUD and the race controller read it.
    static vantor::Ref<RaceTimer> instance;

    vantor::Ref<vantor::Action> raceComplete;
    float bestLapCopy; // [s] 0 until the first lap line
    bool running;
    bool resetLapTime; // the lap time restarts at every lap line
    vantor::Ref<uikit::UILabel> lapTimeLabel;
    vantor::Ref<uikit::UILabel> bestLapLabel;
    vantor::Ref<uikit::UILabel> lapCountLabel;
    vantor::Ref<uikit::UILabel> penaltyLabel;
    int32_t lapCount;
    int32_t currentLap; // index of the lap being driven
    int32_t bestLapNumber;
    vantor::Ref<vantor::ManagedString> bestLapText;
    float lapTime;     // [s]
    float penaltyTime; // [s]
    float bestLapTime; // [s]
    vantor::Ref<CheckpointTracker> tracker;
    vantor::TimeSpan lapInterval;
    vantor::TimeSpan penaltyInterval;
    bool complete;
    vantor::Ref<vantor::StringBuilder> lapTextBuilder;
    vantor::Ref<vantor::StringBuilder> penaltyTextBuilder;

    void Construct();
    void Awake();
    void Update();

    // Adds the lap-line and last-gate handlers to the tracker's callbacks; a null tracker raises
    // System.NullReferenceException.
    void Bind(CheckpointTracker* checkpoints);
    void SetLapCount(int32_t count);
    void RefreshLapLabel();
    void OnLapLine();
    void OnFinishGate();
    // Replay start: the lap starts over; penalties, the best lap copy and the completion stay.
    void Restart();
    // Ignored once complete, and for a penalty that is not a finite number.
    void AddPenalty(float seconds);

    float GetTotalTime() const;
    vantor::ManagedString* FormatTotal() const;
    vantor::ManagedString* GetLapText();
    int32_t GetCurrentLap() const { return currentLap; }
    int32_t GetBestLapNumber() const { return bestLapNumber; }
    uikit::UILabel* GetBestLabel() const { return bestLapLabel.Get(); }
    void ShowPenaltyLabel(bool show);
    void ShowBestLabel(bool show);
    void ShowLapCountLabel(bool show);

    // The value of the object's non-public instance text field named texts::kHiddenTextField, read by
    // reflection. A null object, or one whose class has no such field, raises
    // System.NullReferenceException; a field of another type System.InvalidCastException.
    static vantor::ManagedString* ReadHiddenText(vantor::Object* object);
};
} // namespace game
