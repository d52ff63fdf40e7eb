// The tween manager on the game's test rig: real transforms and materials, frames of a fixed frame time.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Runtime/Scripting/Tests/RaisedException.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Platform/Vantor/VantorObjects.h"

namespace tweentest
{
namespace
{
namespace ke = kavraengine;
using game::Tween;
using game::TweenKind;
using game::TweenLoopMode;
using game::TweenManager;
using vantor::Ref;

// Reads the manager's own list of finished tweens that wait for reuse, so a test can tell a
// recycled tween from a newly made one.
int32_t PoolCount(TweenManager* m)
{
    return m->pool->Count();
}
int32_t ActiveCount(TweenManager* m)
{
    return m->active->Count();
}

// SetUp has already asked for the manager, so the first check here is that a further call returns
// that same object instead of making another.
TEST_F(TweenTest, GetInstanceMakesOneKeptManagerAndFindsItAgain)
{
    EXPECT_EQ(TweenManager::GetInstance(), manager);
    Ref<ke::GameObject> holder(manager->GetGameObject());
    char name[64];
    EXPECT_STREQ(vantor::StringToUtf8(holder->get_name(), name, sizeof(name)),
                 game::texts::kTweenManagerObjectName);
    // Forgetting the reference: the loaded manager is found rather than a second one made.
    TweenManager::s_Instance = nullptr;
    EXPECT_EQ(TweenManager::GetInstance(), manager);
    // _items is the array behind the list, so this checks the capacity the list was made with and
    // not a number of tweens. It holds while the test starts none, as added tweens could make the
    // array grow.
    EXPECT_EQ(manager->active->_items->Count(), TweenManager::kInitialCapacity);
}

// A tween object and its id have separate lives: the object goes back to the pool and is handed
// out again, while the id comes from a counter that keeps rising. Code that holds on to a tween
// should therefore keep its id.
TEST_F(TweenTest, IdsCountFromOneAndARecycledTweenGetsAFreshOne)
{
    ke::Transform* car = MakeTransform("Car");
    Tween* first = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 1, 0, 0, 0);
    Tween* second = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 2, 0, 0, 0);
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    // One frame of 0.1 seconds covers both durations of 0.1, so both tweens finish in it and move
    // from the active list to the pool.
    Frame();
    EXPECT_EQ(ActiveCount(manager), 0);
    EXPECT_EQ(PoolCount(manager), 2);
    Tween* third = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 3, 0, 0, 0);
    // Either pooled object will do: the test leaves the order in which the pool hands them out
    // open.
    EXPECT_TRUE(third == first || third == second);
    EXPECT_EQ(third->GetId(), 3);
    // Id 1 stays dead even if its old object is the one now running as id 3.
    EXPECT_FALSE(TweenManager::IsTweening(1));
    EXPECT_TRUE(TweenManager::IsTweening(3));
}

// With frames of 0.1 seconds a duration of 0.4 must end in the fourth frame, neither one earlier
// nor one later through rounding of the summed times. The end is compared with EXPECT_EQ because
// the last write has to give the exact end value.
TEST_F(TweenTest, MoveLocalToReachesItsEndExactlyInTheFrameTheTimesSumToItsDuration)
{
    ke::Transform* car = MakeTransform("Car", {1, 2, 3});
    TweenProbe* probe = NewProbe();
    // The setters return the tween, so the id can be taken at the end of the chain. The id is kept
    // instead of the pointer because the object is back in the pool once the tween has finished.
    const int32_t id = TweenManager::MoveLocalTo(car, nullptr, false, 0.4f, 5, -2, 0.5f, 0)
                           ->SetOnComplete(CountInto(probe))
                           ->GetId();
    for (int frame = 1; frame <= 3; ++frame)
    {
        Frame();
        EXPECT_TRUE(TweenManager::IsTweening(id)) << frame;
        EXPECT_EQ(probe->completions, 0);
    }
    // The default easing is linear: a quarter of the way after the first frame was checked on the way.
    Frame();
    const ke::Vector3 end = car->get_localPosition();
    EXPECT_EQ(end.x, 5.0f);
    EXPECT_EQ(end.y, -2.0f);
    EXPECT_EQ(end.z, 0.5f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
    EXPECT_EQ(probe->completions, 1);
    EXPECT_EQ(probe->lastTarget.Get(), static_cast<ke::Object*>(car));
}
} // namespace
} // namespace tweentest

namespace tweentest
{
namespace
{
using game::EaseOf;
using game::Easing;
using game::Tween;
using game::TweenKind;
using game::TweenLoopMode;
using game::TweenManager;
using vantor::Ref;

// Adds a sampler to the fixture for tests that compare the whole course of a tween and not just
// its end.
class TweenRunTest : public TweenTest
{
protected:
    // Samples after each frame, so entry 0 is the value after the first frame and the start value
    // is not in the result. A move from 0 to 4 over two frames gives {2, 4}.
    std::vector<float> WatchX(ke::Transform* car, int frames)
    {
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i)
        {
            Frame(0.1);
            xs.push_back(car->get_localPosition().x);
        }
        return xs;
    }
};

// Steps of 0.25 are exact in binary, so four of them make a delay of exactly 1.0 and the checks
// can use plain equality.
TEST_F(TweenRunTest, ADelayWritesNothingUntilItHasPassedAndThenThePassTakesItsFullDuration)
{
    ke::Transform* car = MakeTransform("Car");
    const int32_t id = TweenManager::MoveLocalTo(car, Linear(), false, 0.5f, 4, 0, 0, 1.0f)->GetId();
    // Frames of a quarter second: the delay is four frames, the pass two.
    Frame(0.25);
    // Moving the car by hand during the delay serves two checks. Any write by the tween would
    // replace the 7, and the first value of the pass shows which start was used: from 0 it is 2,
    // while from 7 it would be 7 + (4 - 7) / 2 = 5.5.
    car->set_localPosition({7, 0, 0});
    for (int frame = 2; frame <= 4; ++frame)
    {
        Frame(0.25);
        EXPECT_EQ(car->get_localPosition().x, 7.0f) << "nothing written in frame " << frame;
    }
    // The start value was read when the tween started, before the delay.
    Frame(0.25);
    EXPECT_EQ(car->get_localPosition().x, 2.0f);
    EXPECT_TRUE(TweenManager::IsTweening(id));
    Frame(0.25);
    EXPECT_EQ(car->get_localPosition().x, 4.0f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
}

// For absolute turns the difference is brought into the range above -180 and up to 180. So 350 to
// 10 becomes 20 instead of -340, 0 to 190 becomes -170, and a half turn comes out as +180 even for
// 270 to 90, where plain subtraction gives -180.
TEST_F(TweenRunTest, RotationsTurnTheShortWayRound)
{
    struct Turn
    {
        float from, to, delta;
    };
    for (const Turn turn : {Turn{350, 10, 20}, Turn{10, 350, -20}, Turn{0, 180, 180}, Turn{0, 190, -170},
                            Turn{270, 90, 180}, Turn{45, 45, 0}})
    {
        ke::Transform* wheel = MakeTransform("Wheel");
        wheel->SetEulerAngles({0, turn.from, 0});
        Tween* tween = TweenManager::RotateTo(wheel, Linear(), false, 0.4f, 0, turn.to, 0, 0);
        // Without a delay the difference is already worked out when RotateTo returns, so it can be
        // read before the first frame.
        EXPECT_NEAR(tween->deltaValue.y, turn.delta, 1e-3f) << turn.from << " to " << turn.to;
        EXPECT_NEAR(tween->deltaValue.x, 0.0f, 1e-3f);
        Frame(0.1);
        // A quarter of the turn, read back as an angle in [0, 360).
        const float expected = std::fmod(turn.from + turn.delta / 4 + 360.0f, 360.0f);
        const float y = wheel->GetEulerAngles().y;
        // Angles next to the 0/360 seam need a wrapped comparison. Adding 540, taking the
        // remainder by 360 and subtracting 180 maps the difference into [-180, 180): for 359.99
        // against 0 it gives -0.01 instead of 359.99.
        EXPECT_NEAR(std::fmod(y - expected + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-2f)
            << turn.from << " to " << turn.to;
        // Cancelling with complete writes the end rotation at once, so the end can be checked
        // without running the other three frames.
        TweenManager::Cancel(tween->GetId(), true);
        EXPECT_NEAR(std::fmod(wheel->GetEulerAngles().y - turn.to + 540.0f, 360.0f) - 180.0f, 0.0f, 1e-2f);
    }
    // Local rotations the same way; relative turns take the offset as it is.
    ke::Transform* wheel = MakeTransform("Wheel");
    wheel->set_localEulerAngles({0, 0, 350});
    EXPECT_NEAR(TweenManager::RotateLocalTo(wheel, Linear(), false, 0.4f, 0, 0, 10, 0)->deltaValue.z, 20.0f,
                1e-3f);
    // A relative turn of 370 degrees stays 370, more than a full circle; shortening it would leave
    // 10. Plain equality works here because the offset is not derived from angles read back.
    EXPECT_EQ(TweenManager::RotateLocalTo(wheel, Linear(), true, 0.4f, 0, 0, 370, 0)->deltaValue.z, 370.0f);
}

// The loop count tells how often the pass is repeated after the first one, so a count of 3 gives
// four passes, here eight frames.
TEST_F(TweenRunTest, LoopModesRunCountPlusOnePasses)
{
    struct LoopCase
    {
        TweenLoopMode mode;
        std::vector<float> xs;
    };
    // Passes of two frames from 0 to 4: ping-pong runs back every other pass; restart jumps back to the
    // start at the end of each pass but the last.
    for (const LoopCase& c : {LoopCase{TweenLoopMode::PingPong, {2, 4, 2, 0, 2, 4, 2, 0}},
                              LoopCase{TweenLoopMode::Restart, {2, 0, 2, 0, 2, 0, 2, 4}}})
    {
        ke::Transform* car = MakeTransform("Car");
        TweenProbe* probe = NewProbe();
        const int32_t id = TweenManager::MoveLocalTo(car, Linear(), false, 0.2f, 4, 0, 0, 0)
                               ->SetLoop(c.mode, 3)
                               ->SetOnComplete(CountInto(probe))
                               ->GetId();
        // Ping-pong ends at 0 because the fourth pass runs backwards. With restart, the frame that
        // ends a pass already shows the start value, so the 4 appears just once, at the very end.
        EXPECT_EQ(WatchX(car, 8), c.xs) << int(c.mode);
        EXPECT_FALSE(TweenManager::IsTweening(id));
        // The callback belongs to the whole tween: four passes still make one call.
        EXPECT_EQ(probe->completions, 1);
        // One more frame shows that a finished tween writes nothing further.
        Frame();
        EXPECT_EQ(car->get_localPosition().x, c.xs.back());
    }
}

// Zero and negative counts both mean endless, so such a tween stays active until it is cancelled.
TEST_F(TweenRunTest, ALoopCountOfZeroOrLessLoopsUntilCancelled)
{
    for (int32_t count : {0, -2})
    {
        ke::Transform* car = MakeTransform("Car");
        TweenProbe* probe = NewProbe();
        const int32_t id = TweenManager::MoveLocalTo(car, Linear(), false, 0.2f, 4, 0, 0, 0)
                               ->SetLoop(TweenLoopMode::PingPong, count)
                               ->SetOnComplete(CountInto(probe))
                               ->GetId();
        // Forty frames are twenty passes of two frames, an even number, which brings the car back
        // to 0. Frame 41 is then the first half of a forward pass, hence the 2 below.
        Frames(41);
        EXPECT_TRUE(TweenManager::IsTweening(id));
        EXPECT_EQ(car->get_localPosition().x, 2.0f);
        EXPECT_TRUE(TweenManager::Cancel(id, false));
        EXPECT_EQ(probe->completions, 0);
    }
}

// Cancel with complete jumps to the end value and stops there. It is not the same as finishing:
// the callback stays silent and the follow-up is dropped.
TEST_F(TweenRunTest, CancelWithCompleteLeavesTheEndValueWithoutTheCallbackOrTheChain)
{
    ke::Transform* car = MakeTransform("Car");
    ke::Transform* truck = MakeTransform("Truck");
    TweenProbe* probe = NewProbe();
    Tween* tween =
        TweenManager::MoveLocalTo(car, Linear(), false, 0.4f, 4, 0, 0, 0)->SetOnComplete(CountInto(probe));
    const int32_t id = tween->GetId();
    // ThenTarget returns the chained tween, not the head. The callback was therefore set on the
    // head beforehand, and the id taken above is the head's as well.
    tween->ThenTarget(truck, TweenKind::LocalPosition, Linear(), false, 0.2f, {9, 0, 0}, 0);
    Frame();
    // Counted just before the cancel, so the difference below is what the cancel itself returned:
    // the head and the follow-up that had not started.
    const int32_t pooled = manager->pool->Count();
    EXPECT_TRUE(TweenManager::Cancel(id, true));
    EXPECT_EQ(car->get_localPosition().x, 4.0f);
    // The first call ended the tween, so the same id no longer matches an active one.
    EXPECT_FALSE(TweenManager::Cancel(id, true));
    // The tween and its chained one went back to the pool; nothing else runs.
    EXPECT_EQ(manager->pool->Count(), pooled + 2);
    Frames(5);
    EXPECT_EQ(probe->completions, 0);
    EXPECT_EQ(truck->get_localPosition().x, 0.0f);
    EXPECT_EQ(manager->active->Count(), 0);

    // Without complete the tween stops where it is.
    const int32_t second = TweenManager::MoveLocalTo(car, Linear(), false, 0.4f, 0, 0, 0, 0)->GetId();
    Frame();
    EXPECT_TRUE(TweenManager::Cancel(second, false));
    // This tween read 4 as its start and runs to 0; one of four frames takes it to 3, and there it
    // stays.
    EXPECT_EQ(car->get_localPosition().x, 3.0f);
}

// Ids are given out from 1 upwards, so neither 42 nor 0 belongs to a tween here.
TEST_F(TweenRunTest, CancelOfAnUnknownIdOrAPooledTweensOldIdAnswersFalse)
{
    ke::Transform* car = MakeTransform("Car");
    EXPECT_FALSE(TweenManager::Cancel(42, true));
    EXPECT_FALSE(TweenManager::Cancel(0, false));
    Tween* first = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 1, 0, 0, 0);
    const int32_t oldId = first->GetId();
    Frame();
    Tween* again = TweenManager::MoveLocalTo(car, Linear(), false, 0.4f, 2, 0, 0, 0);
    // The rest of the test needs the same object under a new id, so it stops here if the pool
    // handed out another. Cancelling by the old id must then miss the recycled tween and leave it
    // running.
    ASSERT_EQ(again, first);
    EXPECT_FALSE(TweenManager::Cancel(oldId, true));
    EXPECT_TRUE(TweenManager::IsTweening(again->GetId()));
}

// A lost target ends a tween early but as a normal finish: the callback is called and the
// follow-up starts. That is unlike Cancel, which drops both.
TEST_F(TweenRunTest, ADestroyedTargetFinishesInTheNextUpdateWithItsCallbackAndItsChain)
{
    ke::Transform* car = MakeTransform("Car");
    ke::Transform* truck = MakeTransform("Truck");
    TweenProbe* probe = NewProbe();
    Tween* tween =
        TweenManager::MoveLocalTo(car, Linear(), false, 1.0f, 4, 0, 0, 0)->SetOnComplete(CountInto(probe));
    const int32_t id = tween->GetId();
    // The chain: the same (soon destroyed) target, then the truck.
    tween->Then(0.2f, {8, 0, 0}, 0)
        ->SetOnComplete(CountInto(probe))
        ->ThenTarget(truck, TweenKind::LocalPosition, Linear(), false, 0.2f, {6, 0, 0}, 0)
        ->SetOnComplete(CountInto(probe));
    Frame();
    // The head has run 0.1 of its 1.0 seconds here, so its finish in the next frame can come from
    // the lost target alone.
    ke::Object::DestroyImmediate(car->GetGameObject());
    Frame();
    EXPECT_FALSE(TweenManager::IsTweening(id));
    EXPECT_EQ(probe->completions, 1);
    // Object::Equal counts a destroyed object as null, so this is how the target handed to the
    // callback has to be compared.
    EXPECT_TRUE(ke::Object::Equal(probe->lastTarget.Get(), nullptr));
    // The chained tween on the destroyed target read nothing and finishes in the next update.
    Frame();
    EXPECT_EQ(probe->completions, 2);
    // The truck's move of 0.2 seconds takes two frames, which gives the third completion.
    Frames(2);
    EXPECT_EQ(probe->completions, 3);
    EXPECT_EQ(truck->get_localPosition().x, 6.0f);
    EXPECT_EQ(manager->active->Count(), 0);
}

// A follow-up reads its start when its turn comes. The third pass starts from the 8 left by the
// second and runs to 2, so its middle value is 8 + (2 - 8) / 2 = 5.
TEST_F(TweenRunTest, AChainRunsItsPassesInTurnEachReadingItsStartWhenItBegins)
{
    ke::Transform* car = MakeTransform("Car");
    TweenProbe* probe = NewProbe();
    Tween* first = TweenManager::MoveTo(car, Linear(), false, 0.2f, 4, 0, 0, 0);
    Tween* last = first->Then(0.2f, {8, 0, 0}, 0)->Then(0.2f, {2, 0, 0}, 0)->SetOnComplete(CountInto(probe));
    // Just the running head is in the active list; follow-ups hang on their predecessor until it
    // finishes.
    EXPECT_EQ(manager->active->Count(), 1);
    EXPECT_EQ(WatchX(car, 6), (std::vector<float>{2, 4, 6, 8, 5, 2}));
    EXPECT_EQ(probe->completions, 1);
    EXPECT_FALSE(TweenManager::IsTweening(last->GetId()));

    // A second chaining call on the same tween replaces the follow-up.
    Tween* head = TweenManager::MoveTo(car, Linear(), false, 0.1f, 0, 0, 0, 0);
    head->Then(0.1f, {100, 0, 0}, 0);
    head->Then(0.1f, {-1, 0, 0}, 0);
    // The path 0, -1 shows the later follow-up alone. Had the first one stayed in the chain, 100
    // would turn up in the second frame.
    EXPECT_EQ(WatchX(car, 2), (std::vector<float>{0, -1}));
}

// A From tween swaps the ends: the value given is the start and the value found on the transform
// is the end.
TEST_F(TweenRunTest, FromOperationsWriteTheGivenValueAtOnceAndReturnToTheValueRead)
{
    struct FromCase
    {
        // The starters share one signature and differ in the property they drive, so each is
        // paired with the getter that reads that property back.
        Tween* (*start)(ke::Transform*, game::EaseFunction*, bool, float, float, float, float, float);
        ke::Vector3 (*read)(ke::Transform*);
    };
    const FromCase cases[] = {
        {&TweenManager::MoveFrom, [](ke::Transform* t) { return t->get_position(); }},
        {&TweenManager::MoveLocalFrom, [](ke::Transform* t) { return t->get_localPosition(); }},
        {&TweenManager::ScaleFrom, [](ke::Transform* t) { return t->get_localScale(); }},
    };
    for (const FromCase& c : cases)
    {
        ke::Transform* car = MakeTransform("Car", {1, 1, 1});
        c.start(car, Linear(), false, 0.2f, 5, 3, 1, 0);
        // Checked before any frame has run, because the call itself writes the start value.
        // Without that write the object would show its old place until the next update.
        EXPECT_EQ(c.read(car).x, 5.0f);
        EXPECT_EQ(c.read(car).y, 3.0f);
        Frame();
        // Halfway from 5 back to 1 is 3.
        EXPECT_EQ(c.read(car).x, 3.0f);
        Frame();
        EXPECT_EQ(c.read(car).x, 1.0f);
        EXPECT_EQ(c.read(car).y, 1.0f);
    }
    ke::Transform* wheel = MakeTransform("Wheel");
    wheel->SetEulerAngles({0, 30, 0});
    TweenManager::RotateFrom(wheel, Linear(), false, 0.2f, 0, 90, 0, 0);
    EXPECT_NEAR(wheel->GetEulerAngles().y, 90.0f, 1e-3f);
    Frames(2);
    EXPECT_NEAR(wheel->GetEulerAngles().y, 30.0f, 1e-3f);
    wheel->set_localEulerAngles({10, 0, 0});
    TweenManager::RotateLocalFrom(wheel, Linear(), false, 0.2f, 50, 0, 0, 0);
    EXPECT_NEAR(wheel->get_localEulerAngles().x, 50.0f, 1e-3f);
    Frames(2);
    EXPECT_NEAR(wheel->get_localEulerAngles().x, 10.0f, 1e-3f);
}

// Built-in easings are known by their index in the family table, and -1 marks a function that is
// not in it. Both sorts must shape the pass by the fraction they return.
TEST_F(TweenRunTest, EveryKindOfEaseFunctionShapesThePass)
{
    TweenProbe* probe = NewProbe();
    // The probe's easing ignores its arguments and returns speed, so the halfway value is 0.75
    // whatever the time is.
    probe->speed = 0.75f;
    // A combined delegate calls both functions and keeps the result of the last, so 0.75 is
    // expected and not the sine's value of about 0.29. It counts as outside the family although
    // its first part is a built-in one.
    game::EaseFunction* chained =
        vantor::Cast<game::EaseFunction>(vantor::DelegateCombine(EaseOf<&Easing::SineIn>(), EaseBy(probe)));
    struct EaseCase
    {
        game::EaseFunction* ease;
        int32_t familyIndex;
        float half; // the fraction after one of two frames
    };
    // At half time the quadratic gives 0.5 * 0.5 = 0.25 and the cubic ease-out 1 - 0.5 * 0.5 * 0.5
    // = 0.875. A null function falls back to the default, which has index 0 and is linear.
    for (const EaseCase& c : {EaseCase{nullptr, 0, 0.5f}, EaseCase{EaseOf<&Easing::QuadIn>(), 1, 0.25f},
                              EaseCase{EaseOf<&Easing::CubicOut>(), 14, 0.875f},
                              EaseCase{EaseBy(probe), -1, 0.75f}, EaseCase{chained, -1, 0.75f}})
    {
        ke::Transform* car = MakeTransform("Car");
        Tween* tween = TweenManager::MoveLocalTo(car, c.ease, false, 0.2f, 4, 0, 0, 0);
        EXPECT_EQ(tween->easeIndex, c.familyIndex);
        Frame();
        EXPECT_EQ(car->get_localPosition().x, 4 * c.half) << c.familyIndex;
    }
    EXPECT_EQ(Easing::FamilyIndex(TweenManager::DefaultEasing()), 0);
    // The index is a position in the table, so changing the order of the table changes what a
    // stored index means.
    EXPECT_EQ(game::kEasingFamily[14], &Easing::CubicOut);
}

// At half speed four frames of 0.1 seconds count as 0.2, half of the duration, so the car is at 2
// instead of 4.
TEST_F(TweenRunTest, TheFrameTimeIsScaled)
{
    ke::Transform* car = MakeTransform("Car");
    ke::Time::set_timeScale(0.5f);
    TweenManager::MoveLocalTo(car, Linear(), false, 0.4f, 4, 0, 0, 0);
    Frames(4);
    // The time scale is static state, so it is put back before the check.
    ke::Time::set_timeScale(1.0f);
    EXPECT_EQ(car->get_localPosition().x, 2.0f);
}

TEST_F(TweenRunTest, ACallbackThatCancelsItsOwnTweenDropsItsChain)
{
    ke::Transform* car = MakeTransform("Car");
    ke::Transform* truck = MakeTransform("Truck");
    int32_t id = 0;
    bool answered = false;
    Tween* tween = TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 4, 0, 0, 0);
    // The callback captures id by reference, as the id is stored further down. That works because
    // the callback does not run before the Frame call.
    tween->SetOnComplete(CallBack([&](ke::Object*) { answered = TweenManager::Cancel(id, true); }));
    tween->ThenTarget(truck, TweenKind::LocalPosition, Linear(), false, 0.1f, {9, 0, 0}, 0);
    id = tween->GetId();
    Frame();
    // The tween still counts as active while its own callback runs, so Cancel finds it and answers
    // true.
    EXPECT_TRUE(answered);
    EXPECT_EQ(car->get_localPosition().x, 4.0f);
    // Two frames would be more than enough for the truck's move of 0.1 seconds if the follow-up
    // had survived.
    Frames(2);
    EXPECT_EQ(truck->get_localPosition().x, 0.0f);
    EXPECT_EQ(manager->active->Count(), 0);
    // Each tween is in the pool once.
    ASSERT_EQ(manager->pool->Count(), 2);
    // A tween put into the pool twice could be handed to two animations at once, so the two
    // entries must differ. They are the head and its dropped follow-up.
    EXPECT_NE(manager->pool->At(0).Get(), manager->pool->At(1).Get());
}

// The active list grows a great deal while the manager is walking it. The walk must cope with that
// and must not advance the newcomers in the frame in which they were started.
TEST_F(TweenRunTest, ACallbackThatStartsAThousandTweensLeavesThemForTheNextFrame)
{
    ke::Transform* car = MakeTransform("Car");
    std::vector<ke::Transform*> cars;
    for (int i = 0; i < 10; ++i)
        cars.push_back(MakeTransform("Follower"));
    TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 4, 0, 0, 0)
        ->SetOnComplete(CallBack(
            [&](ke::Object*)
            {
                for (int i = 0; i < 1000; ++i)
                    TweenManager::MoveLocalTo(cars[size_t(i % 10)], Linear(), false, 0.2f, 2, 0, 0, 0);
            }));
    Frame();
    EXPECT_EQ(manager->active->Count(), 1000);
    for (ke::Transform* follower : cars)
        EXPECT_EQ(follower->get_localPosition().x, 0.0f);
    Frame();
    // A hundred tweens drive each follower, all with the same values, so the halfway point is 1
    // whichever of them writes last.
    for (ke::Transform* follower : cars)
        EXPECT_EQ(follower->get_localPosition().x, 1.0f);
    Frame();
    EXPECT_EQ(manager->active->Count(), 0);
    // It is 1001 and not 1000 because the car's tween was not yet back in the pool while its
    // callback started the others, so none of them could reuse it.
    EXPECT_EQ(manager->pool->Count(), 1001);
}

// The order of the starts matters: van, bus, car. The car's tween comes last and is visited first,
// so its callback removes an entry that the walk has yet to reach.
TEST_F(TweenRunTest, ACallbackThatCancelsAnotherTweenLeavesTheRestAdvancedOnce)
{
    ke::Transform* car = MakeTransform("Car");
    ke::Transform* van = MakeTransform("Van");
    ke::Transform* bus = MakeTransform("Bus");
    const int32_t early = TweenManager::MoveLocalTo(van, Linear(), false, 0.4f, 4, 0, 0, 0)->GetId();
    TweenManager::MoveLocalTo(bus, Linear(), false, 0.4f, 4, 0, 0, 0);
    TweenManager::MoveLocalTo(car, Linear(), false, 0.1f, 4, 0, 0, 0)
        ->SetOnComplete(CallBack([&](ke::Object*) { TweenManager::Cancel(early, false); }));
    Frame();
    // The walk goes from the last tween down: the car's callback cancelled the van's before its turn.
    EXPECT_EQ(van->get_localPosition().x, 0.0f);
    // Taking out the van's entry during the walk must not make the bus be skipped or visited
    // twice: a quarter of the way per frame gives 1, then 2.
    EXPECT_EQ(bus->get_localPosition().x, 1.0f);
    Frame();
    EXPECT_EQ(bus->get_localPosition().x, 2.0f);
}

TEST_F(TweenRunTest, SteadyAnimationTakesItsTweensFromThePool)
{
    std::vector<ke::Transform*> cars;
    for (int i = 0; i < 8; ++i)
        cars.push_back(MakeTransform("Car"));
    // One round starts a relative move of 1 on each car and runs it to its end. The pointers
    // returned are used for comparing identity alone, as the tweens are back in the pool by then.
    auto round = [&]
    {
        std::vector<Tween*> started;
        for (ke::Transform* car : cars)
            started.push_back(TweenManager::MoveLocalTo(car, Linear(), true, 0.2f, 1, 0, 0, 0));
        Frames(2);
        return started;
    };
    std::vector<Tween*> first = round();
    ASSERT_EQ(manager->pool->Count(), 8);
    for (int again = 0; again < 5; ++again)
    {
        std::vector<Tween*> next = round();
        // Eight tweens run at a time, so a pool that stays at 8 shows that later rounds made no
        // new objects.
        EXPECT_EQ(manager->pool->Count(), 8);
        for (Tween* tween : next)
            EXPECT_NE(std::find(first.begin(), first.end(), tween), first.end());
    }
    // Six rounds, the first and five more, move each car by 1 every time. They also use up 6 * 8 =
    // 48 ids, since recycling an object does not recycle its id.
    EXPECT_EQ(cars[0]->get_localPosition().x, 6.0f);
    EXPECT_EQ(manager->idCounter, 48);
}

TEST_F(TweenRunTest, AHundredThousandTweens)
{
    std::vector<ke::Transform*> cars;
    for (int i = 0; i < 100; ++i)
        cars.push_back(MakeTransform("Car"));
    // A thousand tweens share each car with equal values, so the position checked below does not
    // depend on the order of the writes.
    for (int i = 0; i < 100000; ++i)
        TweenManager::MoveLocalTo(cars[size_t(i % 100)], Linear(), false, 0.2f, 2, 0, 0, 0);
    Frame();
    EXPECT_EQ(manager->active->Count(), 100000);
    EXPECT_EQ(cars[7]->get_localPosition().x, 1.0f);
    Frame();
    EXPECT_EQ(manager->active->Count(), 0);
    EXPECT_EQ(manager->pool->Count(), 100000);
    // The object can come from the pool, but its id still follows the hundred thousand before it.
    EXPECT_EQ(TweenManager::MoveLocalTo(cars[0], nullptr, false, 1, 0, 0, 0, 0)->GetId(), 100001);
}

// A duration of zero does not mean an instant jump: the tween stays active and idle until it is
// cancelled.
TEST_F(TweenRunTest, DurationsOfZeroOrLessNeverWriteNorFinishUntilCancelled)
{
    for (float duration : {0.0f, -1.0f})
    {
        ke::Transform* car = MakeTransform("Car", {1, 0, 0});
        TweenProbe* probe = NewProbe();
        const int32_t id = TweenManager::MoveLocalTo(car, Linear(), false, duration, 4, 0, 0, 0)
                               ->SetOnComplete(CountInto(probe))
                               ->GetId();
        // The 3 differs from both the start of 1 and the end of 4, so a write of either value
        // would show.
        car->set_localPosition({3, 0, 0});
        Frames(10);
        EXPECT_TRUE(TweenManager::IsTweening(id)) << duration;
        EXPECT_EQ(car->get_localPosition().x, 3.0f);
        EXPECT_TRUE(TweenManager::Cancel(id, true));
        // Even Cancel with complete leaves the position alone here, unlike for a tween with a
        // positive duration.
        EXPECT_EQ(car->get_localPosition().x, 3.0f);
        EXPECT_EQ(probe->completions, 0);
    }
}

// A delay of -0.2 counts as time already spent: after one frame 0.3 of 0.4 seconds have passed,
// which gives 4 * 0.75 = 3. The sum is not exact in binary, hence the tolerance.
TEST_F(TweenRunTest, ANegativeDelayStartsThePassPartWay)
{
    ke::Transform* car = MakeTransform("Car");
    TweenManager::MoveLocalTo(car, Linear(), false, 0.4f, 4, 0, 0, -0.2f);
    Frame();
    EXPECT_NEAR(car->get_localPosition().x, 3.0f, 1e-5f);
    // A delay longer than the pass: the end at once.
    ke::Transform* van = MakeTransform("Van");
    const int32_t id = TweenManager::MoveLocalTo(van, Linear(), false, 0.4f, 4, 0, 0, -5.0f)->GetId();
    Frame();
    // The elapsed time of about 5.1 seconds is held to the duration, so the car does not overshoot
    // and the tween finishes in this same frame.
    EXPECT_EQ(van->get_localPosition().x, 4.0f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
}

TEST_F(TweenRunTest, NotANumberReachesTheTransformAsTheSettersKeepIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN end value: the pass ends on time by its clamp, writing NaN on the way (the transform keeps it).
    ke::Transform* car = MakeTransform("Car");
    TweenProbe* probe = NewProbe();
    const int32_t id = TweenManager::MoveLocalTo(car, Linear(), false, 0.2f, nan, 1, 0, 0)
                           ->SetOnComplete(CountInto(probe))
                           ->GetId();
    Frames(2);
    // NaN is unequal even to itself, so it takes isnan to check it. The y channel is worked out
    // separately and still reaches its 1.
    EXPECT_TRUE(std::isnan(car->get_localPosition().x));
    EXPECT_EQ(car->get_localPosition().y, 1.0f);
    EXPECT_FALSE(TweenManager::IsTweening(id));
    EXPECT_EQ(probe->completions, 1);
    // A NaN duration: never equal to the elapsed time, so the tween runs until cancelled.
    ke::Transform* truck = MakeTransform("Truck");
    const int32_t endless = TweenManager::MoveLocalTo(truck, Linear(), false, nan, 1, 1, 1, 0)->GetId();
    Frames(5);
    EXPECT_TRUE(TweenManager::IsTweening(endless));
    // The fraction of a NaN duration is NaN as well, which spoils every written channel although
    // the end values are ordinary numbers.
    EXPECT_TRUE(std::isnan(truck->get_localPosition().x));
    EXPECT_TRUE(TweenManager::Cancel(endless, true));
    EXPECT_FALSE(TweenManager::IsTweening(endless));
}

TEST_F(TweenRunTest, ColoursAnimateEveryChannelOfTheMaterial)
{
    ke::Transform* sign = MakeRendered("Sign", {1, 0, 0, 1});
    // The four numbers after the duration are red, green, blue and alpha, and the last one is the
    // delay. Red to transparent blue puts r, b and a at one half after the first of two frames.
    TweenManager::ColorTo(sign, MainColor(), Linear(), false, 0.2f, 0, 0, 1, 0, 0);
    Frame();
    const ke::Color half = MaterialOf(sign)->GetColor(MainColor());
    EXPECT_EQ(half.r, 0.5f);
    EXPECT_EQ(half.b, 0.5f);
    EXPECT_EQ(half.a, 0.5f);
    Frame();
    const ke::Color end = MaterialOf(sign)->GetColor(MainColor());
    EXPECT_EQ(end.r, 0.0f);
    EXPECT_EQ(end.a, 0.0f);
    // Relative: an offset from the colour read at the start.
    TweenManager::ColorTo(sign, MainColor(), Linear(), true, 0.2f, 0.5f, 0, 0, 1, 0);
    Frames(2);
    // The earlier tween left (0, 0, 1, 0), so the offset of 0.5 in red and 1 in alpha ends at
    // those same values.
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).r, 0.5f);
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).a, 1.0f);
}

TEST_F(TweenRunTest, ColorFromReadsTheFirstRendererBelowAndWritesTheTargetsOwn)
{
    ke::Transform* sign = MakeRendered("Sign", {0, 1, 0, 1});
    TweenManager::ColorFrom(sign, MainColor(), Linear(), false, 0.2f, 1, 1, 1, 0, 0);
    // The given colour is on the material before any frame has run. Two frames later the colour
    // read at the start, opaque green, is back.
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).r, 1.0f);
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).a, 0.0f);
    Frames(2);
    const ke::Color back = MaterialOf(sign)->GetColor(MainColor());
    EXPECT_EQ(back.r, 0.0f);
    EXPECT_EQ(back.g, 1.0f);
    EXPECT_EQ(back.a, 1.0f);
}

// ThenColor takes neither a target nor a property name: it goes on with the transform of the move
// and its main colour.
TEST_F(TweenRunTest, ThenColorTweensTheMainColourAfterAMove)
{
    ke::Transform* sign = MakeRendered("Sign", {1, 1, 1, 1});
    TweenManager::MoveLocalTo(sign, Linear(), false, 0.1f, 1, 0, 0, 0)->ThenColor(0.2f, {0, 0, 0, 1});
    Frame();
    EXPECT_EQ(sign->get_localPosition().x, 1.0f);
    // The move ends in this frame and the colour tween takes over, but its first step comes with
    // the next frame, so the material is still white.
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).r, 1.0f);
    Frame();
    EXPECT_EQ(MaterialOf(sign)->GetColor(MainColor()).r, 0.5f);
    Frame();
    EXPECT_EQ(MaterialOf(sign)->GetMainColor().g, 0.0f);
}

// After Teardown the static starters raise an exception instead of making a manager; making one is
// left to GetInstance.
TEST_F(TweenRunTest, UsingTheManagerWithoutAnInstanceRaisesNullReference)
{
    ke::Transform* car = MakeTransform("Car");
    TweenManager::Teardown();
    const scriptingtest::Raised raised =
        scriptingtest::Catch([&] { TweenManager::MoveTo(car, Linear(), false, 1, 0, 0, 0, 0); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(scriptingtest::Catch([] { TweenManager::Cancel(1, false); }).className,
              "NullReferenceException");
    // A new one is made on demand.
    manager = TweenManager::GetInstance();
    EXPECT_EQ(TweenManager::MoveTo(car, Linear(), false, 1, 0, 0, 0, 0)->GetId(), 1);
}
} // namespace
} // namespace tweentest
