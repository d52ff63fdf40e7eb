#pragma once

// The ghost: a car's run recorded as frames every 0.08 s of play time (the body's pose, the four wheel
// positions and the car's driving values) and replayed on the frozen car by linear interpolation between
// neighbouring frames. A recording is written as text, a header of six texts closed by a terminator and
// then one record per frame ("s", then "_" and each of the 38 values in the general float format of the
// invariant culture), and read back. The carry-over keeps a car and a recording from one race scene to the
// next.
//
// The values besides the pose, each read and written at the same place:
//   Steer            the steering's applied angle (CarSteering.angle)
//   Drive1, Drive2   the front and rear wheel surface speeds: read through GetFrontWheelSpeed and
//                    GetRearWheelSpeed, written to replayFrontSpeed and replayRearSpeed, which the wheels
//                    spin from while the car is frozen
//   Drive3 .. Drive5 the drivetrain's rpm, speedKmh and engineOmega
//   Drive6, Drive7   the pedals' throttle and brake
//   WheelA, WheelB   each wheel's slipAngle and skidIntensity
//   ChildValue       the scale of the blow-off flash on the body's child of that name (0 and not written
//                    back when the car has none)
//   AxleFront/Rear   the longitudinal slip (longSlip) of wheel 1, replayed on wheels 1 and 2, and of wheel 3,
//                    replayed on wheels 3 and 4
//
// Reading: the header is skipped up to and including its terminator (so a header text holding the letter s
// reads), then the records are split at every s and each at every underscore. A record of fewer than 39
// parts raises System.IndexOutOfRangeException, a value that is not a finite float in the invariant culture
// System.FormatException; either leaves the recorder's frames as they were and plays nothing. A text
// without the terminator holds no records.
//
// Playback between two frames of the same time takes the second frame's values (the division by zero is
// not done); a frame time that does not advance is passed at once. A non-finite frame time (dt) leaves the
// clocks as they were.

#include <cstdint>

#include "Managed/KavraEngine/Behaviours/ScriptBehaviour.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorRef.h"

namespace game
{
struct BlowOffFlash;
struct CarController;
struct CarSteering;
struct CarWheel;
struct Drivetrain;
struct GarageCar;
struct TrackDefinition;

// One sample of the car (all values in the record's order).
struct GhostFrame : vantor::Object
{
    VANTOR_DECLARE_CLASS(GhostFrame);
    using List = vantor::List<vantor::Ref<GhostFrame>>;
    static constexpr int32_t kValueCount = 38;

    float Time; // [s] from the start of the recording
    kavraengine::Vector3 Position;
    kavraengine::Vector3 Euler; // [degrees]
    kavraengine::Vector3 WheelPosition1;
    kavraengine::Vector3 WheelPosition2;
    kavraengine::Vector3 WheelPosition3;
    kavraengine::Vector3 WheelPosition4;
    float Steer;
    float Drive1;
    float Drive2;
    float Drive3;
    float Drive4;
    float Drive5;
    float Drive6;
    float Drive7;
    float WheelA1;
    float WheelA2;
    float WheelA3;
    float WheelA4;
    float WheelB1;
    float WheelB2;
    float WheelB3;
    float WheelB4;
    float ChildValue;
    float AxleFront;
    float AxleRear;

    static GhostFrame* New();
    // The value at the index (0 .. 37, in the record's order).
    float Get(int32_t index) const;
    void Set(int32_t index, float value);
    // "s" and "_" + each value in its general float text.
    vantor::ManagedString* ToRecord();
    void AppendRecord(vantor::StringBuilder* text);
};

struct GhostRecorder : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(GhostRecorder);

    static vantor::Ref<GhostRecorder> Instance;

    vantor::Ref<vantor::Action> OnPlaybackDone;
    vantor::Ref<GhostFrame::List> Frames;
    bool Recording;
    bool Playing;
    float PlaybackTime; // [s]
    float RecordTime;   // [s]
    int32_t FrameIndex;
    int32_t FrameCount;
    float SampleInterval; // [s]
    float SampleAccumulator;
    vantor::Ref<CarController> Car;
    vantor::Ref<game::Drivetrain> Drivetrain;
    vantor::Ref<CarSteering> SteeringSource;
    vantor::Ref<kavraengine::Transform> Body;
    vantor::Ref<kavraengine::GameObject> Wheel1;
    vantor::Ref<kavraengine::GameObject> Wheel2;
    vantor::Ref<kavraengine::GameObject> Wheel3;
    vantor::Ref<kavraengine::GameObject> Wheel4;
    vantor::Ref<CarWheel> WheelPart1;
    vantor::Ref<CarWheel> WheelPart2;
    vantor::Ref<CarWheel> WheelPart3;
    vantor::Ref<CarWheel> WheelPart4;
    vantor::Ref<BlowOffFlash> ChildPart;

    void Construct();
    void Awake();
    void Start();
    void Update();
    static void SetInstance(GhostRecorder* recorder);

    void StartRecording();
    void StopRecording();
    void ToggleRecording();
    void ClearFrames();
    void StartPlayback();
    void PausePlayback() { Playing = false; }
    void ResumePlayback() { Playing = true; }
    void TogglePlayback() { Playing = !Playing; }
    int32_t GetFrameIndex() const { return FrameIndex; }
    int32_t FrameIndexAtFraction(float fraction);
    void SeekToFrame(int32_t index);
    void LoadAndPlay(vantor::ManagedString* text);
    void add_OnPlaybackDone(vantor::Action* handler);
    void remove_OnPlaybackDone(vantor::Action* handler);

    // The ghost text of the frames for the car's set-up and the track.
    vantor::ManagedString* Serialize(CarController* car, TrackDefinition* track);
    static GhostFrame::List* Parse(vantor::ManagedString* text);
    // The playback's frame search from frame `index` for the clock: the frame before the clock, or -1 when
    // the clock has reached the last frame (the playback ends).
    static int32_t FrameBefore(GhostFrame::List* frames, int32_t count, int32_t index, float time);
    // The values between frames a and b at the clock (angles the shorter way round).
    static GhostFrame* Blend(GhostFrame* a, GhostFrame* b, float time);

private:
    void FindCar();
    void Capture();
    void PlaybackStep();
    void StopPlayback();
    void Apply(GhostFrame* values);
};

// Keeps the race's car and its recording across scene loads.
struct RaceCarryOver : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(RaceCarryOver);

    static vantor::Ref<RaceCarryOver> Instance;

    vantor::Ref<GarageCar> Car;
    vantor::Ref<GhostFrame::List> GhostFrames;

    void Construct();
    void Awake();
    // Instance when it is alive, else the prefab's copy (its Awake sets Instance).
    static RaceCarryOver* GetInstance();
};
} // namespace game
