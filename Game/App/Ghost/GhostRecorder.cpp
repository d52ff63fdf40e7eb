/*
 * Records a car's motion as timed frames, turns the frames into text and back, and plays them on a
 * car. While recording, Update lets Capture add a frame about every SampleInterval; while playing,
 * it moves PlaybackTime on, and PlaybackStep finds the two frames around that time, blends them
 * and writes the result to the car. Start must have run before either, as it fetches the parts
 * that Capture reads and Apply writes. Serialize and Parse share one text form, whose order of
 * values is fixed by Slot. RaceCarryOver is a separate object that outlives scene changes and can
 * hold a car and a list of frames.
 */
#include "Game/App/Ghost/GhostRecorder.h"

#include <cmath>
#include <cstring>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/CarBodyKit.h"
#include "Game/Data/CarInfo.h"
#include "Game/Data/Finishes.h"
#include "Game/Data/GarageCar.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Vehicle/BlowOffFlash.h"
#include "Game/Vehicle/CarController.h"
#include "Game/Vehicle/CarSteering.h"
#include "Game/Vehicle/CarWheel.h"
#include "Game/Vehicle/Drivetrain.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/Object.h"
#include "Managed/KavraEngine/Objects/Resources.h"
#include "Platform/Vantor/CoreLibrary/TextOperations.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace game
{
namespace ke = kavraengine;
using ke::Vector3;
using vantor::Method;
using vantor::Ref;

// Awake stores the recorder here, so with several recorders the last one to wake is kept.
Ref<GhostRecorder> GhostRecorder::Instance;
// Set in Awake and tested in GetInstance, which makes a new object when this one no longer exists.
Ref<RaceCarryOver> RaceCarryOver::Instance;

namespace
{
// The record's letters: every record starts with the first, every value with the second.
constexpr char16_t kRecordStart = u's';
// The digits, sign, point and exponent of a number contain neither letter, so the reader can split
// on both without any escaping.
constexpr char16_t kValueStart = u'_';
static_assert(std::char_traits<char>::length(texts::kGhostHeaderTerminator) == 1,
              "the reader looks for the terminator as one character");
constexpr char16_t kTerminator = static_cast<char16_t>(texts::kGhostHeaderTerminator[0]);

// The one place that gives each value its number: 0 is the time, 1 to 18 are six vectors of three,
// 19 to 37 are the single floats. Writing, parsing and blending all go through it, so changing the
// order changes the meaning of records already written. Index 11 gives (11 - 1) / 3 = 3 and (11 -
// 1) % 3 = 1, which is WheelPosition2.y.
float* Slot(GhostFrame* frame, int32_t index)
{
    Vector3* vectors[] = {&frame->Position,       &frame->Euler,          &frame->WheelPosition1,
                          &frame->WheelPosition2, &frame->WheelPosition3, &frame->WheelPosition4};
    float* rest[] = {&frame->Steer,   &frame->Drive1,     &frame->Drive2,    &frame->Drive3,  &frame->Drive4,
                     &frame->Drive5,  &frame->Drive6,     &frame->Drive7,    &frame->WheelA1, &frame->WheelA2,
                     &frame->WheelA3, &frame->WheelA4,    &frame->WheelB1,   &frame->WheelB2, &frame->WheelB3,
                     &frame->WheelB4, &frame->ChildValue, &frame->AxleFront, &frame->AxleRear};
    // 1 + 18 + 19 = 38. A float added to the list without raising kValueCount, or the reverse,
    // stops the build.
    static_assert(1 + 6 * 3 + sizeof(rest) / sizeof(rest[0]) == GhostFrame::kValueCount);
    if (index < 0 || index >= GhostFrame::kValueCount)
        vantor::RaiseIndexOutOfRangeException("Index was outside the bounds of the array.");
    if (index == 0)
        return &frame->Time;
    if (index <= 18)
    {
        Vector3* v = vectors[(index - 1) / 3];
        const int32_t axis = (index - 1) % 3;
        return axis == 0 ? &v->x : axis == 1 ? &v->y : &v->z;
    }
    return rest[index - 19];
}

// One value of a record: the float of the invariant culture; anything else, and a value beyond the float
// range or not a number, is a format failure.
float ParseValue(const char16_t* units, int32_t length)
{
    Ref<vantor::ManagedString> text = vantor::StringNewUtf16(units, length);
    const float value = vantor::SingleParseInvariant(text.Get());
    // An infinite or not-a-number time would spoil the comparisons in FrameBefore and everything
    // blended from the frame, so such a value is refused here, before it reaches a list.
    if (!std::isfinite(value))
        vantor::RaiseFormatException("Input string was not in a correct format.");
    return value;
}

// One record's text between two record letters: part 0 (before the first underscore) is ignored, parts 1
// to 38 are the values, later parts are ignored.
GhostFrame* ParseRecord(const char16_t* units, int32_t length)
{
    // starts[n] is where part n begins. Entry 0 is never written because part 0 is ignored; the
    // loop ends once entry 38 is filled, which keeps it within the array.
    int32_t starts[GhostFrame::kValueCount + 1];
    int32_t parts = 1;
    for (int32_t i = 0; i < length && parts <= GhostFrame::kValueCount; ++i)
        if (units[i] == kValueStart)
            starts[parts++] = i + 1;
    // parts is one more than the number of underscores found. With 37 of them it is 38 and the
    // record is refused; 38 or more are enough.
    if (parts <= GhostFrame::kValueCount)
        vantor::RaiseIndexOutOfRangeException("Index was outside the bounds of the array.");
    Ref<GhostFrame> frame = GhostFrame::New();
    for (int32_t v = 0; v < GhostFrame::kValueCount; ++v)
    {
        const int32_t begin = starts[v + 1];
        int32_t end = begin;
        // A value runs to the next underscore or to the end of the record. For the last value this
        // also cuts off any surplus parts.
        while (end < length && units[end] != kValueStart)
            ++end;
        *Slot(frame.Get(), v) = ParseValue(units + begin, end - begin);
    }
    return frame.Get();
}

// p + (q - p) (t - t0) / (t1 - t0); two frames of one time give the second value.
float Lerp(float p, float q, float t0, float t1, float t)
{
    // Avoids dividing by zero when both frames carry the same time. Otherwise p = 10, q = 20, t0 =
    // 2, t1 = 4 and t = 3 give 10 + 10 x 1 / 2 = 15. The time is not clamped: a t before t0
    // continues the line backwards, as when playback starts earlier than the first frame's time.
    if (t1 == t0)
        return q;
    return p + (q - p) * (t - t0) / (t1 - t0);
}

// The shorter way round between two angles in degrees of [0, 360).
float LerpAngle(float a0, float a1, float t0, float t1, float t)
{
    // Lowers the larger angle by a full turn when the two are more than 180 apart. From 350 to 10,
    // the first becomes -10 and the midpoint is 0, not 180. The result can therefore be negative,
    // which stands for the same direction.
    if (a0 - a1 > 180.0f && a0 > 180.0f)
        a0 -= 360.0f;
    else if (a0 - a1 < -180.0f && a1 > 180.0f)
        a1 -= 360.0f;
    return Lerp(a0, a1, t0, t1, t);
}

// Adds the separator after the part, so it suits every header part but the last, which the
// terminator follows.
void AppendText(vantor::StringBuilder* text, vantor::ManagedString* part)
{
    Ref<vantor::StringBuilder>(text)->Append(part);
    text->AppendUtf8(texts::kGhostHeaderSeparator);
}

void Log(const char* line)
{
    ke::Debug::Log(vantor::StringNew(line));
}
} // namespace

// The frame.

GhostFrame* GhostFrame::New()
{
    return vantor::New<GhostFrame>();
}

float GhostFrame::Get(int32_t index) const
{
    // Slot takes a frame it may write to; the cast is sound because Get only reads through the
    // pointer.
    return *Slot(const_cast<GhostFrame*>(this), index);
}

void GhostFrame::Set(int32_t index, float value)
{
    *Slot(this, index) = value;
}

// Writes s, then an underscore before every value, in Slot order. The leading underscore leaves
// part 0 empty, which is why ParseRecord starts counting at part 1.
void GhostFrame::AppendRecord(vantor::StringBuilder* text)
{
    Ref<vantor::StringBuilder> out(text);
    out->AppendChar(kRecordStart);
    for (int32_t i = 0; i < kValueCount; ++i)
    {
        out->AppendChar(kValueStart);
        out->AppendSingle(Get(i));
    }
}

vantor::ManagedString* GhostFrame::ToRecord()
{
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    AppendRecord(text.Get());
    return text->ToManagedString();
}

// The recorder.

void GhostRecorder::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    Frames = GhostFrame::List::New();
    // In seconds: about 12.5 frames for each second of recording.
    SampleInterval = 0.08f;
}

void GhostRecorder::SetInstance(GhostRecorder* recorder)
{
    Instance = recorder;
}

void GhostRecorder::Awake()
{
    SetInstance(this);
}

void GhostRecorder::FindCar()
{
    // The controller is looked for on the parent, so the recorder has to sit on a direct child of
    // the car's object.
    Car = Ref<ke::Transform>(GetTransform()->get_parent())->GetComponent<CarController>();
}

void GhostRecorder::Start()
{
    // Has to come first, because the wheels below are reached through the car.
    FindCar();
    Drivetrain = GetComponent<game::Drivetrain>();
    SteeringSource = GetComponent<CarSteering>();
    // The recorded and replayed position is that of the recorder's own object, not of the parent
    // that carries the controller.
    Body = GetTransform();
    Ref<CarController> car = Car;
    // Wheels 1 to 4 are front left, front right, rear left and rear right. Capture and Apply rely
    // on this order when they treat 1 and 2 as the front axle and 3 and 4 as the rear.
    Wheel1 = Ref<ke::Transform>(car->wheelObjFL)->GetGameObject();
    Wheel2 = Ref<ke::Transform>(car->wheelObjFR)->GetGameObject();
    Wheel3 = Ref<ke::Transform>(car->wheelObjRL)->GetGameObject();
    Wheel4 = Ref<ke::Transform>(car->wheelObjRR)->GetGameObject();
    WheelPart1 = Wheel1->GetComponent<CarWheel>();
    WheelPart2 = Wheel2->GetComponent<CarWheel>();
    WheelPart3 = Wheel3->GetComponent<CarWheel>();
    WheelPart4 = Wheel4->GetComponent<CarWheel>();
    // This part is optional. Without the child or its component the field stays null; Capture then
    // writes 0 and Apply skips it.
    ChildPart = nullptr;
    if (Ref<ke::Transform> child = Body->Find(vantor::StringNew(texts::kGhostChildName)))
        ChildPart = child->GetComponent<BlowOffFlash>();
}

void GhostRecorder::Update()
{
    const float dt = ke::Time::get_deltaTime();
    // A frame time that is not a number would stop both clocks for good.
    if (!std::isfinite(dt))
        return;
    if (Recording)
    {
        SampleAccumulator += dt;
        RecordTime += dt;
        // Subtracting the interval instead of clearing the sum keeps the remainder, so the average
        // rate holds: with frames of 0.05 s the sum reaches 0.10, a frame is captured and 0.02 is
        // carried on. At most one frame is captured in an update, and each takes the actual
        // RecordTime rather than a multiple of the interval.
        if (SampleInterval < SampleAccumulator)
        {
            SampleAccumulator -= SampleInterval;
            Capture();
        }
    }
    if (Playing)
    {
        PlaybackTime += dt;
        // The clock moves first, so the step shows the time reached in this update. The step may
        // end playback and clear Playing.
        PlaybackStep();
    }
}

void GhostRecorder::StartRecording()
{
    Log(texts::kGhostRecordingStartedLog);
    Recording = true;
    Playing = false;
    RecordTime = 0.0f;
    FrameIndex = 0;
    // A new list, not a cleared one: whoever still holds the previous recording keeps it
    // unchanged.
    Frames = GhostFrame::List::New();
}

void GhostRecorder::StopRecording()
{
    // Clears both modes but keeps the frames, ready for Serialize or StartPlayback. It does not
    // touch the car's physics or the race phase, and calls no handler.
    Log(texts::kGhostRecordingStoppedLog);
    Recording = false;
    Playing = false;
}

void GhostRecorder::ToggleRecording()
{
    if (Recording)
        StopRecording();
    else
        StartRecording();
}

void GhostRecorder::ClearFrames()
{
    FrameIndex = 0;
    Frames = GhostFrame::List::New();
}

void GhostRecorder::StartPlayback()
{
    Log(texts::kGhostPlaybackStartedLog);
    // The car may have been destroyed since Start, so it is looked up again if it no longer
    // exists.
    if (!ke::Object::Exists(Car.Get()))
        FindCar();
    // The car's own physics must stand still while Apply places it from the frames; StopPlayback
    // turns it on again.
    Ref<CarController>(Car)->FreezePhysics();
    GameGlobals::RacePhase = 2;
    PlaybackTime = 0.0f;
    FrameIndex = 0;
    // The length is taken once, and PlaybackStep goes by it, so frames added to the list later are
    // not played until playback is started again.
    FrameCount = Ref<GhostFrame::List>(Frames)->Count();
    Ref<vantor::ArrayOf<Ref<vantor::Object>>> parts = vantor::ArrayOf<Ref<vantor::Object>>::New(1);
    (*parts)[0] = vantor::Box(FrameCount);
    // Formatting takes an array of objects, so the count is boxed into an array of one.
    ke::Debug::Log(vantor::StringFormat(texts::kGhostFrameCountFormat, parts.Get()));
    Playing = true;
}

int32_t GhostRecorder::FrameIndexAtFraction(float fraction)
{
    // With 200 frames, 0.25 gives 50. A fraction of 1 gives 200, one past the last frame, which
    // SeekToFrame ignores.
    return static_cast<int32_t>(
        std::floor(static_cast<float>(Ref<GhostFrame::List>(Frames)->Count()) * fraction));
}

void GhostRecorder::SeekToFrame(int32_t index)
{
    Ref<GhostFrame::List> frames = Frames;
    // An index outside the list is ignored and leaves the playback where it was.
    if (index < 0 || index >= frames->Count())
        return;
    // Index and clock must be set together, since FrameBefore searches only forwards from
    // FrameIndex. The step is taken at once and without asking for Playing, so the car also jumps
    // while playback is paused. Seeking to the last frame ends playback, because no later frame is
    // left to blend with.
    FrameIndex = index;
    PlaybackTime = Ref<GhostFrame>(frames->At(index))->Time;
    PlaybackStep();
}

void GhostRecorder::LoadAndPlay(vantor::ManagedString* text)
{
    // Both modes are off before the text is read. If Parse raises, nothing is running and Frames
    // still holds the former list.
    StopRecording();
    RecordTime = 0.0f;
    FrameIndex = 0;
    Frames = Parse(text);
    StartPlayback();
}

void GhostRecorder::add_OnPlaybackDone(vantor::Action* handler)
{
    // Combining yields a delegate that calls the earlier handlers and then the new one, so the
    // result has to be stored back. Starting from null it is the handler alone.
    OnPlaybackDone = static_cast<vantor::Action*>(vantor::DelegateCombine(OnPlaybackDone.Get(), handler));
}

void GhostRecorder::remove_OnPlaybackDone(vantor::Action* handler)
{
    // Removing the last handler leaves null, which StopPlayback tests for.
    OnPlaybackDone = static_cast<vantor::Action*>(vantor::DelegateRemove(OnPlaybackDone.Get(), handler));
}

// Reads the car's present state into a new frame and appends it. Each field read here has its
// counterpart in Apply, so a value added to one has to be added to the other, to the frame and to
// Slot.
void GhostRecorder::Capture()
{
    Ref<GhostFrame> frame = GhostFrame::New();
    frame->Time = RecordTime;
    frame->Position = Body->get_position();
    frame->Euler = Body->GetEulerAngles();
    frame->WheelPosition1 = Ref<ke::Transform>(Wheel1->get_transform())->get_position();
    frame->WheelPosition2 = Ref<ke::Transform>(Wheel2->get_transform())->get_position();
    frame->WheelPosition3 = Ref<ke::Transform>(Wheel3->get_transform())->get_position();
    frame->WheelPosition4 = Ref<ke::Transform>(Wheel4->get_transform())->get_position();
    frame->Steer = SteeringSource->angle;
    Ref<game::Drivetrain> drive = Drivetrain;
    // The two wheel speeds come from getters but are played back into the separate replay fields
    // of the drivetrain; the other drive values return to the fields they were read from.
    frame->Drive1 = drive->GetFrontWheelSpeed();
    frame->Drive2 = drive->GetRearWheelSpeed();
    frame->Drive3 = drive->rpm;
    frame->Drive4 = drive->speedKmh;
    frame->Drive5 = drive->engineOmega;
    Ref<Pedals> pedals = drive->pedals;
    frame->Drive6 = pedals->throttle;
    frame->Drive7 = pedals->brake;
    frame->WheelA1 = WheelPart1->slipAngle;
    frame->WheelA2 = WheelPart2->slipAngle;
    frame->WheelA3 = WheelPart3->slipAngle;
    frame->WheelA4 = WheelPart4->slipAngle;
    frame->WheelB1 = WheelPart1->skidIntensity;
    frame->WheelB2 = WheelPart2->skidIntensity;
    frame->WheelB3 = WheelPart3->skidIntensity;
    frame->WheelB4 = WheelPart4->skidIntensity;
    // Writes 0 when the optional part is missing, so the record still has all its values.
    frame->ChildValue = ke::Object::Exists(ChildPart.Get()) ? ChildPart->scale : 0.0f;
    // Only the left wheel of each axle is sampled for this value; Apply gives it to both wheels of
    // that axle.
    frame->AxleFront = WheelPart1->longSlip;
    frame->AxleRear = WheelPart3->longSlip;
    Ref<GhostFrame::List>(Frames)->Add(frame);
}

// Walks forwards from index to the last frame whose successor is not earlier than time, and
// answers -1 when no successor is left. It needs times in ascending order and never steps back.
// For times 0.08, 0.16 and 0.24, index 0 and time 0.20, it passes 0.16, stops before 0.24 and
// answers 1, so frames 1 and 2 are blended.
int32_t GhostRecorder::FrameBefore(GhostFrame::List* list, int32_t count, int32_t index, float time)
{
    Ref<GhostFrame::List> frames(list);
    int32_t i = index;
    if (i + 1 >= count)
        return -1;
    while (Ref<GhostFrame>(frames->At(i + 1))->Time < time)
    {
        ++i;
        if (i + 1 >= count)
            return -1;
    }
    return i;
}

GhostFrame* GhostRecorder::Blend(GhostFrame* first, GhostFrame* second, float t)
{
    Ref<GhostFrame> a(first);
    Ref<GhostFrame> b(second);
    const float t0 = a->Time;
    const float t1 = b->Time;
    Ref<GhostFrame> out = GhostFrame::New();
    // Runs over every value, the time included, which comes out as t. The sources are not changed,
    // since the result is a new frame.
    for (int32_t v = 0; v < GhostFrame::kValueCount; ++v)
        out->Set(v, Lerp(a->Get(v), b->Get(v), t0, t1, t));
    // Has to follow the loop, which has blended the angles as plain numbers; this replaces them
    // with the shorter way round on each axis.
    out->Euler =
        Vector3{LerpAngle(a->Euler.x, b->Euler.x, t0, t1, t), LerpAngle(a->Euler.y, b->Euler.y, t0, t1, t),
                LerpAngle(a->Euler.z, b->Euler.z, t0, t1, t)};
    return out.Get();
}

void GhostRecorder::PlaybackStep()
{
    Ref<GhostFrame::List> frames = Frames;
    const int32_t i = FrameBefore(frames.Get(), FrameCount, FrameIndex, PlaybackTime);
    if (i < 0)
    {
        // No later frame is left: playback ends, and the car stays as the previous step placed it.
        StopPlayback();
        return;
    }
    Ref<GhostFrame> values =
        Blend(Ref<GhostFrame>(frames->At(i)).Get(), Ref<GhostFrame>(frames->At(i + 1)).Get(), PlaybackTime);
    Apply(values.Get());
    // Kept so that the next search starts here instead of at the first frame.
    FrameIndex = i;
}

// Writes a blended frame back to the same parts that Capture read from.
void GhostRecorder::Apply(GhostFrame* blended)
{
    Ref<GhostFrame> v(blended);
    // The body is placed before the wheels: a wheel attached beneath it would otherwise be carried
    // off its recorded position.
    Body->set_position(v->Position);
    Body->SetEulerAngles(v->Euler);
    const Ref<ke::GameObject> wheels[] = {Wheel1, Wheel2, Wheel3, Wheel4};
    const Vector3 positions[] = {v->WheelPosition1, v->WheelPosition2, v->WheelPosition3, v->WheelPosition4};
    for (int32_t w = 0; w < 4; ++w)
        Ref<ke::Transform>(wheels[w]->get_transform())->set_position(positions[w]);
    // A frame holds no angles for the wheels, so all four take those the body has just been given.
    for (int32_t w = 3; w >= 0; --w)
        Ref<ke::Transform>(wheels[w]->get_transform())->SetEulerAngles(Body->GetEulerAngles());
    SteeringSource->angle = v->Steer;
    Ref<game::Drivetrain> drive = Drivetrain;
    // These are the replay counterparts of the speeds that Capture takes from the two getters.
    drive->replayFrontSpeed = v->Drive1;
    drive->replayRearSpeed = v->Drive2;
    drive->rpm = v->Drive3;
    drive->speedKmh = v->Drive4;
    drive->engineOmega = v->Drive5;
    Ref<Pedals> pedals = drive->pedals;
    pedals->throttle = v->Drive6;
    pedals->brake = v->Drive7;
    WheelPart1->slipAngle = v->WheelA1;
    WheelPart2->slipAngle = v->WheelA2;
    WheelPart3->slipAngle = v->WheelA3;
    WheelPart4->slipAngle = v->WheelA4;
    WheelPart1->skidIntensity = v->WheelB1;
    WheelPart2->skidIntensity = v->WheelB2;
    WheelPart3->skidIntensity = v->WheelB3;
    WheelPart4->skidIntensity = v->WheelB4;
    if (ke::Object::Exists(ChildPart.Get()))
        ChildPart->scale = v->ChildValue;
    // Each axle has a single recorded value, so its left and right wheels receive the same one.
    WheelPart1->longSlip = v->AxleFront;
    WheelPart2->longSlip = v->AxleFront;
    WheelPart3->longSlip = v->AxleRear;
    WheelPart4->longSlip = v->AxleRear;
}

void GhostRecorder::StopPlayback()
{
    Log(texts::kGhostPlaybackDoneLog);
    // StartPlayback sets this to 2; the end of playback puts it at 0, not at the value it had
    // before.
    GameGlobals::RacePhase = 0;
    Recording = false;
    Playing = false;
    Ref<CarController>(Car)->EnablePhysics();
    // The handlers run last, with the flags cleared and physics on again, so a handler may start a
    // new recording or playback without it being undone here. The field is null when nobody has
    // subscribed.
    if (Ref<vantor::Action> done = OnPlaybackDone)
        vantor::DelegateInvoke<void>(done.Get());
}

// Writes six header parts, the terminator and then one record for each frame. The parts describe
// the stamp, track, car, body kit, body finish and rim finish, in that order. Parse ends the
// header at the first terminator it meets, so no part may contain that character.
vantor::ManagedString* GhostRecorder::Serialize(CarController* car, TrackDefinition* track)
{
    Ref<GarageCar> garage = Ref<CarController>(car)->garageCar;
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    AppendText(text.Get(), GameGlobals::StampText.Get());
    AppendText(text.Get(), Ref<TrackDefinition>(track)->GetId());
    AppendText(text.Get(), Ref<CarInfo>(garage->carInfo)->GetName());
    AppendText(text.Get(), Ref<CarBodyKit>(garage->bodyKit)->GetPrefabName());
    AppendText(text.Get(), Ref<BodyFinishOption>(garage->bodyFinish)->GetKey());
    // The last header part is appended without AppendText, because the terminator takes the place
    // of the separator.
    text->Append(Ref<RimFinishOption>(garage->rimFinish)->GetKey());
    text->AppendUtf8(texts::kGhostHeaderTerminator);
    Ref<GhostFrame::List> frames = Frames;
    for (int32_t i = 0; i < frames->Count(); ++i)
        Ref<GhostFrame>(frames->At(i))->AppendRecord(text.Get());
    return text->ToManagedString();
}

// Skips the header and makes one frame from the text between each record letter and the next. The
// header's parts are not examined. One bad record raises and no list is answered, so a caller
// never gets half a recording.
GhostFrame::List* GhostRecorder::Parse(vantor::ManagedString* source)
{
    Ref<vantor::ManagedString> text(source);
    if (!text)
        vantor::RaiseNullReferenceException("Object reference not set to an instance of an object");
    Ref<GhostFrame::List> frames = GhostFrame::List::New();
    // units points into the string; the Ref in text holds on to that string while the records are
    // read.
    const char16_t* units = text->Chars();
    const int32_t length = text->length;
    int32_t at = 0;
    while (at < length && units[at] != kTerminator)
        ++at;
    // No terminator: a header alone (or nothing), no records.
    if (at == length)
        return frames.Get();
    // What lies between the terminator and the first record letter is not a record.
    ++at;
    while (at < length && units[at] != kRecordStart)
        ++at;
    while (at < length)
    {
        // Here at stands on a record letter. Stepping over it gives the start of the record and
        // guarantees progress in every round. A letter with nothing behind it yields an empty
        // record, which ParseRecord refuses.
        const int32_t begin = ++at;
        while (at < length && units[at] != kRecordStart)
            ++at;
        frames->Add(ParseRecord(units + begin, at - begin));
    }
    return frames.Get();
}

// The carry-over.

void RaceCarryOver::Construct()
{
    ke::ScriptBehaviour::Construct(this);
    GhostFrames = GhostFrame::List::New();
}

void RaceCarryOver::Awake()
{
    Instance = this;
    // Keeps the object alive when another scene is loaded, so what it holds can pass from one
    // scene to the next.
    ke::Object::DontDestroyOnLoad(GetGameObject());
}

RaceCarryOver* RaceCarryOver::GetInstance()
{
    // The static field is read from native code, so the class has to be initialized first.
    vantor::EnsureClassInitialized(vantor::ClassOf<RaceCarryOver>());
    // Asks whether the object still exists, not merely whether the reference is set, since a
    // destroyed object can leave its reference behind.
    if (ke::Object::Exists(Instance.Get()))
        return Instance.Get();
    Ref<ke::Object> prefab(ke::Resources::Load(vantor::StringNew(texts::kRaceCarryOverPrefab)));
    Ref<ke::GameObject> made(vantor::Cast<ke::GameObject>(ke::Object::Instantiate(prefab.Get())));
    // Instance is not set here; that is left to Awake of the new component.
    return made->GetComponent<RaceCarryOver>();
}

namespace
{
// The entry points below are what the class tables refer to. Each hands over to the member of the
// same name and leaves the trailing Method argument unused; a frame's constructor has nothing to
// do.
void GhostFrame_ctor(GhostFrame*, const Method*) {}
vantor::ManagedString* GhostFrame_ToRecord(GhostFrame* self, const Method*)
{
    return Ref<GhostFrame>(self)->ToRecord();
}
void GhostRecorder_ctor(GhostRecorder* self, const Method*)
{
    self->Construct();
}
void GhostRecorder_Awake(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->Awake();
}
void GhostRecorder_Start(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->Start();
}
void GhostRecorder_Update(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->Update();
}
// Static members have no self; an unused first pointer stands in its place, as also in the entries
// for Parse and GetInstance.
void GhostRecorder_SetInstance(void*, GhostRecorder* recorder, const Method*)
{
    GhostRecorder::SetInstance(recorder);
}
void GhostRecorder_StartRecording(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->StartRecording();
}
void GhostRecorder_StopRecording(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->StopRecording();
}
void GhostRecorder_ToggleRecording(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->ToggleRecording();
}
void GhostRecorder_ClearFrames(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->ClearFrames();
}
void GhostRecorder_StartPlayback(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->StartPlayback();
}
void GhostRecorder_PausePlayback(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->PausePlayback();
}
void GhostRecorder_ResumePlayback(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->ResumePlayback();
}
void GhostRecorder_TogglePlayback(GhostRecorder* self, const Method*)
{
    Ref<GhostRecorder>(self)->TogglePlayback();
}
int32_t GhostRecorder_GetFrameIndex(GhostRecorder* self, const Method*)
{
    return Ref<GhostRecorder>(self)->GetFrameIndex();
}
int32_t GhostRecorder_FrameIndexAtFraction(GhostRecorder* self, float fraction, const Method*)
{
    return Ref<GhostRecorder>(self)->FrameIndexAtFraction(fraction);
}
void GhostRecorder_SeekToFrame(GhostRecorder* self, int32_t index, const Method*)
{
    Ref<GhostRecorder>(self)->SeekToFrame(index);
}
void GhostRecorder_LoadAndPlay(GhostRecorder* self, vantor::ManagedString* text, const Method*)
{
    Ref<GhostRecorder>(self)->LoadAndPlay(text);
}
void GhostRecorder_add_OnPlaybackDone(GhostRecorder* self, vantor::Action* handler, const Method*)
{
    Ref<GhostRecorder>(self)->add_OnPlaybackDone(handler);
}
void GhostRecorder_remove_OnPlaybackDone(GhostRecorder* self, vantor::Action* handler, const Method*)
{
    Ref<GhostRecorder>(self)->remove_OnPlaybackDone(handler);
}
vantor::ManagedString* GhostRecorder_Serialize(GhostRecorder* self, CarController* car,
                                               TrackDefinition* track, const Method*)
{
    return Ref<GhostRecorder>(self)->Serialize(car, track);
}
GhostFrame::List* GhostRecorder_Parse(void*, vantor::ManagedString* text, const Method*)
{
    return GhostRecorder::Parse(text);
}
void RaceCarryOver_ctor(RaceCarryOver* self, const Method*)
{
    self->Construct();
}
void RaceCarryOver_Awake(RaceCarryOver* self, const Method*)
{
    Ref<RaceCarryOver>(self)->Awake();
}
RaceCarryOver* RaceCarryOver_GetInstance(void*, const Method*)
{
    return RaceCarryOver::GetInstance();
}
} // namespace

// The tables give the fields and methods their names in the runtime, and those strings are
// separate from the C++ names: renaming a member here does not rename its string. Get, Set and
// AppendRecord have no entry and are called directly.
VANTOR_CLASS_BEGIN(GhostFrame, "", "GhostFrame", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(Time, vantor::kFieldPublic)
VANTOR_FIELD(Position, vantor::kFieldPublic)
VANTOR_FIELD(Euler, vantor::kFieldPublic)
VANTOR_FIELD(WheelPosition1, vantor::kFieldPublic)
VANTOR_FIELD(WheelPosition2, vantor::kFieldPublic)
VANTOR_FIELD(WheelPosition3, vantor::kFieldPublic)
VANTOR_FIELD(WheelPosition4, vantor::kFieldPublic)
VANTOR_FIELD(Steer, vantor::kFieldPublic)
VANTOR_FIELD(Drive1, vantor::kFieldPublic)
VANTOR_FIELD(Drive2, vantor::kFieldPublic)
VANTOR_FIELD(Drive3, vantor::kFieldPublic)
VANTOR_FIELD(Drive4, vantor::kFieldPublic)
VANTOR_FIELD(Drive5, vantor::kFieldPublic)
VANTOR_FIELD(Drive6, vantor::kFieldPublic)
VANTOR_FIELD(Drive7, vantor::kFieldPublic)
VANTOR_FIELD(WheelA1, vantor::kFieldPublic)
VANTOR_FIELD(WheelA2, vantor::kFieldPublic)
VANTOR_FIELD(WheelA3, vantor::kFieldPublic)
VANTOR_FIELD(WheelA4, vantor::kFieldPublic)
VANTOR_FIELD(WheelB1, vantor::kFieldPublic)
VANTOR_FIELD(WheelB2, vantor::kFieldPublic)
VANTOR_FIELD(WheelB3, vantor::kFieldPublic)
VANTOR_FIELD(WheelB4, vantor::kFieldPublic)
VANTOR_FIELD(ChildValue, vantor::kFieldPublic)
VANTOR_FIELD(AxleFront, vantor::kFieldPublic)
VANTOR_FIELD(AxleRear, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &GhostFrame_ctor)
VANTOR_METHOD("ToRecord", &GhostFrame_ToRecord)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GhostRecorder, "", "GhostRecorder", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_FIELD(OnPlaybackDone, vantor::kFieldPublic)
VANTOR_FIELD(Frames, vantor::kFieldPublic)
VANTOR_FIELD(Recording, vantor::kFieldPublic)
VANTOR_FIELD(Playing, vantor::kFieldPublic)
VANTOR_FIELD(PlaybackTime, vantor::kFieldPublic)
VANTOR_FIELD(RecordTime, vantor::kFieldPublic)
VANTOR_FIELD(FrameIndex, vantor::kFieldPublic)
VANTOR_FIELD(FrameCount, vantor::kFieldPublic)
VANTOR_FIELD(SampleInterval, vantor::kFieldPublic)
VANTOR_FIELD(SampleAccumulator, vantor::kFieldPublic)
VANTOR_FIELD(Car, vantor::kFieldPublic)
VANTOR_FIELD(Drivetrain, vantor::kFieldPublic)
VANTOR_FIELD(SteeringSource, vantor::kFieldPublic)
VANTOR_FIELD(Body, vantor::kFieldPublic)
VANTOR_FIELD(Wheel1, vantor::kFieldPublic)
VANTOR_FIELD(Wheel2, vantor::kFieldPublic)
VANTOR_FIELD(Wheel3, vantor::kFieldPublic)
VANTOR_FIELD(Wheel4, vantor::kFieldPublic)
VANTOR_FIELD(WheelPart1, vantor::kFieldPublic)
VANTOR_FIELD(WheelPart2, vantor::kFieldPublic)
VANTOR_FIELD(WheelPart3, vantor::kFieldPublic)
VANTOR_FIELD(WheelPart4, vantor::kFieldPublic)
VANTOR_FIELD(ChildPart, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &GhostRecorder_ctor)
VANTOR_METHOD("Awake", &GhostRecorder_Awake)
VANTOR_METHOD("Start", &GhostRecorder_Start)
VANTOR_METHOD("Update", &GhostRecorder_Update)
VANTOR_STATIC_METHOD("SetInstance", &GhostRecorder_SetInstance)
VANTOR_METHOD("StartRecording", &GhostRecorder_StartRecording)
VANTOR_METHOD("StopRecording", &GhostRecorder_StopRecording)
VANTOR_METHOD("ToggleRecording", &GhostRecorder_ToggleRecording)
VANTOR_METHOD("ClearFrames", &GhostRecorder_ClearFrames)
VANTOR_METHOD("StartPlayback", &GhostRecorder_StartPlayback)
VANTOR_METHOD("PausePlayback", &GhostRecorder_PausePlayback)
VANTOR_METHOD("ResumePlayback", &GhostRecorder_ResumePlayback)
VANTOR_METHOD("TogglePlayback", &GhostRecorder_TogglePlayback)
VANTOR_METHOD("GetFrameIndex", &GhostRecorder_GetFrameIndex)
VANTOR_METHOD("FrameIndexAtFraction", &GhostRecorder_FrameIndexAtFraction)
VANTOR_METHOD("SeekToFrame", &GhostRecorder_SeekToFrame)
VANTOR_METHOD("LoadAndPlay", &GhostRecorder_LoadAndPlay)
VANTOR_METHOD("add_OnPlaybackDone", &GhostRecorder_add_OnPlaybackDone)
VANTOR_METHOD("remove_OnPlaybackDone", &GhostRecorder_remove_OnPlaybackDone)
VANTOR_METHOD("Serialize", &GhostRecorder_Serialize)
VANTOR_STATIC_METHOD("Parse", &GhostRecorder_Parse)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(RaceCarryOver, "", "RaceCarryOver", ke::ScriptBehaviour, vantor::kTypePublic)
VANTOR_STATIC_FIELD(Instance, vantor::kFieldPublic)
VANTOR_FIELD(Car, vantor::kFieldPublic)
VANTOR_FIELD(GhostFrames, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &RaceCarryOver_ctor)
VANTOR_METHOD("Awake", &RaceCarryOver_Awake)
VANTOR_STATIC_METHOD("GetInstance", &RaceCarryOver_GetInstance)
VANTOR_CLASS_END()
} // namespace game
