// Property tweens over the named-accessor registry, shakes and tween sequences, on the game's test rig.

#include <cmath>
#include <string>
#include <vector>

#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/App/Tween/TweenShake.h"
#include "Game/GameTexts.h"
#include "Platform/Vantor/VantorCoroutine.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptRandom.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace tweentest
{
namespace
{
namespace ke = kavraengine;
using game::ColorPropertyTween;
using game::Float2PropertyTween;
using game::Float3PropertyTween;
using game::FloatPropertyTween;
using game::Tween;
using game::TweenLoopMode;
using game::TweenManager;
using game::TweenSequence;
using game::TweenShake;

// Runs property tweens, shakes and sequences frame by frame on the test fixture and compares what
// they write with values worked out by hand. A property tween looks up its getter and setter by
// name when it is created, reads its start value when a pass begins, and writes through the setter
// as frames go by. The plain tests step in tenths of a second, so a 0.2 s tween is half done after
// one Frame(). The sequence tests use their own fixture, with quarter-second frames and a frame
// counter that the tween factories record.
vantor::ManagedString* Name(const char* text)
{
    return vantor::StringNew(text);
}

float Distance(ke::Vector3 a, ke::Vector3 b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST_F(TweenTest, AFloatPropertyTweenGoesByItsOffsetWhenRelativeElseToItsTarget)
{
    struct FloatCase
    {
        bool relative;
        float half;
        float end;
    };
    // From 5, the relative case adds the offset 2 and goes through 6 to 7; the absolute case heads
    // for 2 and is at 3.5 half way.
    for (const FloatCase& c : {FloatCase{true, 6, 7}, FloatCase{false, 3.5f, 2}})
    {
        TweenProbe* probe = NewProbe();
        probe->speed = 5;
        TweenManager::StartCustom(AsReceiver(FloatPropertyTween::New(probe, Name("speed"), c.relative, 2)),
                                  Linear(), 0.2f, 0);
        Frame();
        EXPECT_EQ(probe->speed, c.half) << c.relative;
        Frame();
        EXPECT_EQ(probe->speed, c.end) << c.relative;
    }
}

// Three tweens run on one object at the same time, each on its own property. The numbers are
// chosen so that the half-way values are exact floats, which allows plain equality.
TEST_F(TweenTest, TwoThreeAndFourComponentPropertiesAnimateEveryComponent)
{
    TweenProbe* probe = NewProbe();
    probe->offset = {1, 2};
    probe->spot = {0, 0, 4};
    probe->tint = {0, 0, 0, 0};
    TweenManager::StartCustom(AsReceiver(Float2PropertyTween::New(probe, Name("offset"), false, 3, -2)),
                              Linear(), 0.2f, 0);
    // The relative one of the three: z goes from 4 by -4, through 2 to 0, while x and y rise from
    // 0 by 2 and 4.
    TweenManager::StartCustom(AsReceiver(Float3PropertyTween::New(probe, Name("spot"), true, 2, 4, -4)),
                              Linear(), 0.2f, 0);
    TweenManager::StartCustom(AsReceiver(ColorPropertyTween::New(probe, Name("tint"), false, 1, 0.5f, 0, 1)),
                              Linear(), 0.2f, 0);
    Frame();
    EXPECT_EQ(probe->offset.x, 2.0f);
    EXPECT_EQ(probe->offset.y, 0.0f);
    EXPECT_EQ(probe->spot.y, 2.0f);
    EXPECT_EQ(probe->spot.z, 2.0f);
    EXPECT_EQ(probe->tint.r, 0.5f);
    EXPECT_EQ(probe->tint.g, 0.25f);
    EXPECT_EQ(probe->tint.a, 0.5f);
    Frame();
    EXPECT_EQ(probe->offset.y, -2.0f);
    EXPECT_EQ(probe->spot.x, 2.0f);
    EXPECT_EQ(probe->spot.z, 0.0f);
    EXPECT_EQ(probe->tint.a, 1.0f);
}

TEST_F(TweenTest, ALoopingCustomTweenBeginsEveryPassAgain)
{
    auto* receiver = vantor::New<CountingReceiver>();
    TweenManager::StartCustom(AsReceiver(receiver), Linear(), 0.2f, 0)->SetLoop(TweenLoopMode::Restart, 2);
    // The first pass begins inside StartCustom, before a frame has run.
    EXPECT_EQ(receiver->begins, 1);
    Frames(6);
    // A loop count of 2 means two passes after the first: three begins, and six applies at two
    // frames a pass.
    EXPECT_EQ(receiver->begins, 3);
    EXPECT_EQ(receiver->applies, 6);
    EXPECT_EQ(receiver->lastFraction, 1.0f);

    // Absolute passes after the first stay at the target; relative ones move by the offset once more.
    for (bool relative : {false, true})
    {
        TweenProbe* probe = NewProbe();
        probe->speed = 5;
        TweenManager::StartCustom(AsReceiver(FloatPropertyTween::New(probe, Name("speed"), relative, 2)),
                                  Linear(), 0.2f, 0)
            ->SetLoop(TweenLoopMode::Restart, 2);
        std::vector<float> ends;
        for (int pass = 0; pass < 3; ++pass)
        {
            // Two frames are one pass, so the value read next is where that pass ended, not the
            // start of the following one.
            Frames(2);
            ends.push_back(probe->speed);
        }
        // Each begin takes the current value as its start, so the relative ends climb from 5 to 7,
        // 9 and 11.
        EXPECT_EQ(ends, relative ? std::vector<float>({7, 9, 11}) : std::vector<float>({2, 2, 2}));
    }
}

TEST_F(TweenTest, ThenCustomStartsTheReceiverWhenThePreviousTweenFinishes)
{
    ke::Transform* car = MakeTransform("Car");
    TweenProbe* probe = NewProbe();
    TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 1, 0, 0, 0)
        ->ThenCustom(AsReceiver(FloatPropertyTween::New(probe, Name("speed"), true, 4)), 0.2f);
    // Set after the tween object was created, yet the pass starts from this 1 and ends at 1 + 4 =
    // 5, since the start value is read at the begin.
    probe->speed = 1;
    Frame();
    // This frame finishes the 0.1 s move; the chained tween makes its first step in the next one.
    EXPECT_EQ(probe->speed, 1.0f);
    Frame();
    EXPECT_EQ(probe->speed, 3.0f);
    Frame();
    EXPECT_EQ(probe->speed, 5.0f);
}

TEST_F(TweenTest, AMissingPropertyLogsItsNameAndTheFirstBeginRaisesNullReference)
{
    struct Missing
    {
        vantor::Object* object;
        const char* name;
    };
    TweenProbe* probe = NewProbe();
    auto* other = vantor::New<OtherProbe>();
    // An unknown name, a name another type registered, and a float property asked for as two floats.
    for (const Missing& m : {Missing{probe, "speedy"}, Missing{probe, "pace"}, Missing{other, "speed"}})
    {
        // A fresh capture for each case keeps the count of two from adding up over the loop.
        ScopedLogCapture log;
        FloatPropertyTween* tween = FloatPropertyTween::New(m.object, Name(m.name), false, 1);
        // One line for each accessor.
        const std::string line = std::string(game::texts::kMissingTweenProperty) + m.name;
        ASSERT_EQ(log.Count(), 2u);
        // Only the first line of each entry is compared; text after a line break is ignored.
        for (const std::string& text : log.Texts())
            EXPECT_EQ(text.substr(0, text.find('\n')), line);
        // Creating the tween merely logs. The exception comes from StartCustom, because the first
        // begin runs in it and needs the accessors.
        const scriptingtest::Raised raised =
            scriptingtest::Catch([&] { TweenManager::StartCustom(AsReceiver(tween), Linear(), 0.2f, 0); });
        EXPECT_EQ(raised.className, "NullReferenceException") << m.name;
    }
    {
        ScopedLogCapture log;
        Float2PropertyTween::New(probe, Name("speed"), false, 1, 1);
        EXPECT_EQ(log.Count(), 2u);
    }
    // The type that registered it answers.
    other->speed = 1;
    TweenManager::StartCustom(AsReceiver(FloatPropertyTween::New(other, Name("pace"), false, 3)), Linear(),
                              0.1f, 0);
    Frame();
    // The registered name "pace" leads to the field speed, so a property's name need not match the
    // field behind it.
    EXPECT_EQ(other->speed, 3.0f);
}

TEST_F(TweenTest, TheRegistryRefusesAccessorsOfAnotherShape)
{
    vantor::Class* probe = vantor::ClassOf<TweenProbe>();
    const vantor::Method* getOffset = vantor::FindMethod(probe, "get_offset", 0);
    const vantor::Method* setOffset = vantor::FindMethod(probe, "set_offset", 1);
    const vantor::Method* getSpeed = vantor::FindMethod(probe, "get_speed", 0);
    const vantor::Method* setSpeed = vantor::FindMethod(probe, "set_speed", 1);
    using game::FloatGetter;
    using game::FloatSetter;
    using game::PropertyAccessor;
    // The accessors of a two-float property, offered as those of a single float.
    EXPECT_FALSE(
        (PropertyAccessor::Register<FloatGetter, FloatSetter>(probe, "wrong", getOffset, setOffset)));
    // A getter in the setter's place is refused as well.
    EXPECT_FALSE((PropertyAccessor::Register<FloatGetter, FloatSetter>(probe, "wrong", getSpeed, getSpeed)));
    EXPECT_FALSE((PropertyAccessor::Register<FloatGetter, FloatSetter>(probe, "wrong", nullptr, setSpeed)));
    // Methods of another class.
    EXPECT_FALSE((PropertyAccessor::Register<FloatGetter, FloatSetter>(vantor::ClassOf<OtherProbe>(), "wrong",
                                                                       getSpeed, setSpeed)));
    // Opened after the refused registrations, so it counts just the two lookups below, one line
    // each.
    ScopedLogCapture log;
    // A refused registration leaves no entry behind under its name.
    EXPECT_EQ(PropertyAccessor::GetGetter<FloatGetter>(NewProbe(), Name("wrong")), nullptr);
    // A null object yields no accessor even for a name that is registered.
    EXPECT_EQ(PropertyAccessor::GetSetter<FloatSetter>(nullptr, Name("speed")), nullptr);
    EXPECT_EQ(log.Count(), 2u);
}

TEST_F(TweenTest, AShakeShrinksToRestExactlyAtItsOrigin)
{
    ke::Transform* camera = MakeTransform("Camera", {1, 2, 3});
    const ke::Vector3 origin = camera->get_position();
    // The id is kept so that the manager can be asked, after the last frame, whether the tween is
    // over.
    const int32_t id =
        TweenManager::ValueTo(camera, TweenShake::ShakePosition(camera, 0.5f), Linear(), 2.0f, 0)->GetId();
    float largest = 0.0f;
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame();
        const float distance = Distance(camera->get_position(), origin);
        // The allowed distance falls in a straight line over the 20 frames: 0.25 at frame 10 and
        // nothing but the tolerance at frame 20.
        EXPECT_LE(distance, 0.5f * (1.0f - frame / 20.0f) + 1e-5f) << frame;
        largest = std::fmax(largest, distance);
    }
    // Rules out a shake that never moves the camera, which would meet the limit above as well.
    EXPECT_GT(largest, 0.0f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
    const ke::Vector3 rest = camera->get_position();
    // Exact equality: the shake must put the origin itself back, since even a rounding error would
    // add up over repeated shakes.
    EXPECT_EQ(rest.x, origin.x);
    EXPECT_EQ(rest.y, origin.y);
    EXPECT_EQ(rest.z, origin.z);
}

TEST_F(TweenTest, ARampShakeIsLargestMidWay)
{
    // The shake's points are random: a fixed seed keeps the comparison of the sums from failing by chance.
    ScriptRandomSeed(20261228u);
    ke::Transform* camera = MakeTransform("Camera");
    TweenManager::ValueTo(camera, TweenShake::ShakePositionRamp(camera, 1.0f), Linear(), 2.0f, 0);
    float middle = 0.0f;
    float outer = 0.0f;
    for (int frame = 1; frame <= 20; ++frame)
    {
        Frame();
        const float f = frame / 20.0f;
        const float distance = Distance(camera->get_position(), {0, 0, 0});
        // The limit rises to 1 at frame 10 and falls again: 0.5 at frames 5 and 15, 0 at frame 20.
        EXPECT_LE(distance, (f < 0.5f ? 2 * f : 2 * (1 - f)) + 1e-5f) << frame;
        (frame > 5 && frame <= 15 ? middle : outer) += distance;
    }
    // Ten frames go into each sum. Their limits add up to 7.5 in the middle and 2.5 outside, a
    // ratio of 3, so asking for more than 2 leaves room for the random points.
    EXPECT_GT(middle, 2 * outer);
    EXPECT_EQ(camera->get_position().x, 0.0f);
}

// The shake is made from one object and run on another, which separates the two roles: the origin
// comes from the badge, the writes go to the copy.
TEST_F(TweenTest, AScaleShakeWritesTheObjectItIsCalledWithAroundTheCapturedOrigin)
{
    ke::Transform* badge = MakeTransform("Badge");
    badge->set_localScale({2, 2, 2});
    ke::Transform* copy = MakeTransform("Copy");
    for (auto* make : {&TweenShake::ShakeScale, &TweenShake::ShakeScaleRamp})
    {
        TweenManager::ValueTo(copy, make(badge, 0.25f), Linear(), 0.4f, 0);
        Frame();
        EXPECT_LE(Distance(copy->get_localScale(), {2, 2, 2}), 0.25f);
        EXPECT_EQ(badge->get_localScale().x, 2.0f);
        // The remaining three of the four frames; at the end the copy holds the badge's scale
        // exactly.
        Frames(3);
        EXPECT_EQ(copy->get_localScale().x, 2.0f);
        EXPECT_EQ(copy->get_localScale().z, 2.0f);
    }
}

// Steps in quarter seconds and numbers the frames, so a test can say in which frame a factory was
// called.
class TweenSequenceTest : public TweenTest
{
protected:
    // A factory moving its own object for `duration`, noting the frame it was called in.
    game::TweenFactory* Mover(const char* name, float duration, int* startFrame, int32_t* id = nullptr)
    {
        // The transform is made right away, but the tween not until the sequence calls the
        // factory. The lambda keeps the raw pointers, so the caller's variables must outlive the
        // sequence's run.
        ke::Transform* car = MakeTransform(name);
        return Factory(
            [this, car, duration, startFrame, id]
            {
                *startFrame = frames;
                Tween* tween = TweenManager::MoveLocalTo(car, Linear(), false, duration, 1, 0, 0, 0);
                if (id != nullptr)
                    *id = tween->GetId();
                return tween;
            });
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Counted before the frame runs, so that a factory called during it records that
            // frame's own number.
            ++frames;
            Frame(0.25);
        }
    }
    // Starts the sequence's coroutine on the manager; its first step runs at once.
    void Play(TweenSequence* sequence)
    {
        // A frame goes first so that the quarter-second frame time is in place when the coroutine
        // takes its first step, which then gets a number of its own.
        Frame(0.25);
        ++frames;
        manager->StartCoroutine_Auto(sequence->Play());
    }

    int frames = 0;
};

TEST_F(TweenSequenceTest, EntriesStartOnTimeAndTheActionRunsOnceAfterTheLast)
{
    int first = -1;
    int second = -1;
    int third = -1;
    int actions = 0;
    // Added out of order; frames of a quarter second and passes of half a second.
    TweenSequence* sequence = TweenSequence::New()
                                  ->Add(2.0f, Mover("Third", 0.5f, &third))
                                  ->Add(0.0f, Mover("First", 0.5f, &first))
                                  ->Add(1.0f, Mover("Second", 0.5f, &second))
                                  ->SetOnComplete(Action([&] { ++actions; }));
    Play(sequence);
    // The first step adds the frame time too: the entry at 0 starts in it.
    EXPECT_EQ(first, frames);
    // The sequence's time was 0.25 after Play, so three steps bring it to 1.0, the second entry's
    // time; an entry starts as soon as its time is reached.
    Step(3);
    EXPECT_EQ(second, frames);
    EXPECT_EQ(second - first, 3);
    // The first tween finished while entries were left: no action yet.
    EXPECT_EQ(actions, 0);
    Step(4);
    EXPECT_EQ(third - second, 4);
    // The third tween lasts two frames. After one the action must still wait, and after the next
    // it runs.
    Step(1);
    EXPECT_EQ(actions, 0);
    Step(1);
    EXPECT_EQ(actions, 1);
    // Further frames check that the action does not repeat.
    Step(8);
    EXPECT_EQ(actions, 1);
}

TEST_F(TweenSequenceTest, EntriesOfOneTimeStartInTheSameStep)
{
    int a = -1;
    int b = -1;
    int c = -1;
    // C is added between the two entries of equal time, so A and B must be brought together by
    // time, not by the order of adding.
    TweenSequence* sequence = TweenSequence::New()
                                  ->Add(0.5f, Mover("A", 0.5f, &a))
                                  ->Add(0.75f, Mover("C", 0.5f, &c))
                                  ->Add(0.5f, Mover("B", 0.5f, &b));
    Play(sequence);
    // Play's first step takes the time to 0.25, still short of 0.5.
    EXPECT_EQ(a, -1);
    Step();
    EXPECT_EQ(a, frames);
    EXPECT_EQ(b, frames);
    EXPECT_EQ(c, -1);
    Step();
    EXPECT_EQ(c, frames);
}

TEST_F(TweenSequenceTest, StopMovesOnlyTheLastStartedTweenToItsEnd)
{
    int started[3] = {-1, -1, -1};
    // 0 stands for a factory that has not run; the assertion below relies on it.
    int32_t ids[3] = {0, 0, 0};
    int actions = 0;
    TweenSequence* sequence = TweenSequence::New()
                                  ->Add(0.0f, Mover("Early", 4.0f, &started[0], &ids[0]))
                                  ->Add(0.25f, Mover("Later", 4.0f, &started[1], &ids[1]))
                                  ->Add(5.0f, Mover("Never", 0.5f, &started[2], &ids[2]))
                                  ->SetOnComplete(Action([&] { ++actions; }));
    Play(sequence);
    Step(2);
    ASSERT_NE(ids[1], 0);
    EXPECT_EQ(sequence->currentId, ids[1]);
    sequence->Stop(true);
    // The latest tween is over at once, while the earlier one, started by the same sequence, goes
    // on.
    EXPECT_FALSE(TweenManager::IsTweening(ids[1]));
    EXPECT_TRUE(TweenManager::IsTweening(ids[0]));
    // 30 steps are 7.5 seconds: past the third entry's time of 5 and long enough for the 4-second
    // tween to finish. Neither starts the third entry nor runs the action once the sequence is
    // stopped.
    Step(30);
    EXPECT_EQ(started[2], -1);
    EXPECT_FALSE(TweenManager::IsTweening(ids[0]));
    EXPECT_EQ(actions, 0);
}

TEST_F(TweenSequenceTest, AFactoryThatReturnsNoneMakesTheStepRaiseNullReference)
{
    TweenSequence* sequence = TweenSequence::New()->Add(0.0f, Factory([]() -> Tween* { return nullptr; }));
    // The enumerator is advanced by hand, not through the manager, so the exception arises inside
    // Catch.
    auto* play = static_cast<vantor::CoroutineEnumerator*>(sequence->Play());
    EXPECT_EQ(scriptingtest::Catch([&] { vantor::CoroutineMoveNext(play); }).className,
              "NullReferenceException");
}

TEST_F(TweenSequenceTest, EntriesCompareLatestFirst)
{
    struct Comparison
    {
        float a, b;
        int sign;
    };
    auto entry = [](float time)
    {
        auto* e = vantor::New<game::TweenSequenceEntry>();
        e->startTime = time;
        return e;
    };
    // An entry at 1 compares as greater than one at 2, so an ascending sort puts the later entry
    // first.
    for (const Comparison& c : {Comparison{1, 2, 1}, Comparison{2, 1, -1}, Comparison{1.5f, 1.5f, 0}})
    {
        const int32_t result = entry(c.a)->CompareTo(entry(c.b));
        // Reduces the result to -1, 0 or 1, because the size of a comparison result carries no
        // meaning.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    // Comparing with an object that is not an entry raises an exception instead of giving an
    // order.
    EXPECT_EQ(scriptingtest::Catch([&] { entry(1)->CompareTo(NewProbe()); }).className,
              "InvalidCastException");
}
} // namespace
} // namespace tweentest
