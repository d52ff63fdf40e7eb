// The race widgets on the virtual clock: the countdown's steps and callbacks, the drift score on scripted
// body values, the time limit's colours and expiry, and the track map for a path of car positions.

#include <cmath>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Localisation/Localisation.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tween/Tween.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/UiFader.h"
#include "Game/Race/RaceController.h"
#include "Game/Race/RaceWidgets.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Vehicle/BodyDynamics.h"
#include "Game/Vehicle/CarController.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/ManagedImages.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorDelegate.h"

namespace racewidgettest
{
namespace
{
namespace ke = kavraengine;
using racetest::MakeChild;
using racetest::RaisedBy;
using racetest::WrapperOf;
using servicestest::S;
using servicestest::Utf8;

// The receiver of the countdown's step callback: every (step, count) with the game time of the call.
struct StepListener : vantor::Object
{
    VANTOR_DECLARE_CLASS(StepListener);
    int32_t calls;
    // One log shared by all listeners, so SetUp has to clear it before each test. The call counter
    // is kept per listener, which lets a test tell two receivers apart.
    static std::vector<std::vector<double>>& Log()
    {
        static std::vector<std::vector<double>> log;
        return log;
    }
    // The receiver comes first and the method pointer last; only step and count are parameters of
    // the managed method, which is why the lookup in CallbackTo asks for 2.
    static void Stepped(StepListener* self, int32_t step, int32_t count, const vantor::Method*)
    {
        ++self->calls;
        Log().push_back({double(step), double(count), double(ke::Time::get_time())});
    }
};

VANTOR_CLASS_BEGIN(StepListener, "", "StepListener", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(calls, vantor::kFieldPublic)
VANTOR_METHOD("Stepped", &StepListener::Stepped)
VANTOR_CLASS_END()

constexpr vantor::DescribeFn kListenerClasses[] = {&StepListener::VantorDescribe};
// Runs during static initialisation, so the listener's class is registered before a test creates
// one. SetUp asserts the result.
const bool s_ListenerImage = ke::AddScriptImage({"KavraStepListener.dll", kListenerClasses, 1});

// Shared fixture: it starts each test at normal time scale with an empty step log, and clears the
// static references that the tests set to objects of their own scene.
class RaceWidgetTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_ListenerImage);
        ServicesTest::SetUp();
        ke::Time::set_timeScale(1.0f);
        // The frame is run after the time scale is set, so the tests start from a regular frame
        // time.
        RunFrame(); // every frame of a test is one step of 1/60 s from here
        StepListener::Log().clear();
    }
    void TearDown() override
    {
        // These statics would otherwise keep pointing at objects of the finished test.
        game::RaceController::playerCar = nullptr;
        game::GameGlobals::CurrentTrack = nullptr;
        game::SoundManager::Instance = nullptr;
        ServicesTest::TearDown();
    }
    game::IntCallback* CallbackTo(StepListener* listener)
    {
        // Makes a new delegate on every call, so two calls for one listener give distinct objects
        // with the same target and method.
        return game::IntCallback::New(listener, vantor::FindMethod(listener->klass, "Stepped", 2));
    }
    uikit::UILabel* Label(const char* name)
    {
        return AddBehaviour<uikit::UILabel>(MakeChild(name, nullptr, Vector3f(0.0f, 0.0f, 0.0f)));
    }
    static ke::Color ColourOf(uikit::UILabel* label) { return label->GetColor(); }
    // Exact comparison of all four channels, alpha included; it suits colours that are assigned
    // and not blended.
    static bool Same(ke::Color a, ke::Color b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
};

// The countdown

TEST_F(RaceWidgetTest, CountdownStepsAndDestroysItself)
{
    ::GameObject& object = MakeChild("Countdown", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    uikit::UILabel* label = AddBehaviour<uikit::UILabel>(object);
    game::Countdown* countdown = AddBehaviour<game::Countdown>(object);
    // The defaults: an empty text, three counts and the go text; five durations.
    ASSERT_EQ(countdown->texts->Count(), 5);
    EXPECT_EQ(Utf8(countdown->texts->At(0).Get()), "");
    EXPECT_EQ(Utf8(countdown->texts->At(1).Get()), "3");
    EXPECT_EQ(Utf8(countdown->texts->At(3).Get()), "1");
    ASSERT_EQ(countdown->durations->Count(), 5);
    EXPECT_EQ(countdown->durations->At(0), 5.0f);
    EXPECT_EQ(countdown->durations->At(4), 1.2f);
    EXPECT_EQ(Utf8(label->GetText()), "");

    countdown->texts->set_Item(countdown->texts.Get(), 4, S("GO"), nullptr);
    // Index 0 keeps its default of 5 s and the other four get 1.1 s, which puts the steps at 5.0,
    // 6.1, 7.2, 8.3 and 9.4 s.
    for (int i = 1; i < 5; ++i)
        countdown->durations->set_Item(countdown->durations.Get(), i, 1.1f, nullptr);
    StepListener* listener = vantor::New<StepListener>();
    StepListener* other = vantor::New<StepListener>();
    countdown->AddStepListener(CallbackTo(listener));
    countdown->AddStepListener(CallbackTo(other));
    // The delegate passed here is not the one that was added, so removal has to match by target
    // and method. The zero call count of this listener at the end confirms it.
    countdown->RemoveStepListener(CallbackTo(other));
    const double start = ke::Time::get_time();
    countdown->Begin();
    // The managed wrapper is fetched up front because it can still be asked whether the object
    // exists after the countdown has destroyed it; the native reference can't be used then.
    ke::Object* wrapper = WrapperOf<ke::GameObject>(&object);
    // 700 frames are about 11.7 s, enough for the last step at 9.4 s. The limit keeps the test
    // from hanging if the object is never destroyed.
    for (int frame = 0; frame < 700 && ke::Object::Exists(wrapper); ++frame)
    {
        RunFrame();
        // The first step shows texts[1], "3", so after the second call the label must read
        // texts[2], "2", for as long as that step lasts.
        if (listener->calls == 2)
        {
            EXPECT_EQ(Utf8(label->GetText()), "2");
        }
    }
    EXPECT_FALSE(ke::Object::Exists(wrapper));
    EXPECT_EQ(other->calls, 0);
    const double at[] = {5.0, 6.1, 7.2, 8.3, 9.4};
    // An assertion, because the loop below indexes five entries.
    ASSERT_EQ(StepListener::Log().size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        const std::vector<double>& call = StepListener::Log()[i];
        // Steps are reported from 1 to 5, and the count is the number of texts, the empty first
        // one included.
        EXPECT_EQ(call[0], double(i + 1));
        EXPECT_EQ(call[1], 5.0);
        // The step comes in the first frame at or past its time (a frame is 1/60 s).
        EXPECT_NEAR(call[2] - start, at[i], 1.0 / 60.0 + 1e-3) << i;
        // The check above allows a deviation of one frame either way; this one rules out a step
        // that comes early, beyond rounding.
        EXPECT_GE(call[2] - start, at[i] - 1e-3) << i;
    }
}

TEST_F(RaceWidgetTest, CountdownLongFrameAdvancesOneStep)
{
    ::GameObject& object = MakeChild("Countdown", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    uikit::UILabel* label = AddBehaviour<uikit::UILabel>(object);
    game::Countdown* countdown = AddBehaviour<game::Countdown>(object);
    countdown->Begin();
    // Far more than all the durations together, so an update that looped over elapsed time would
    // run through every step at once.
    countdown->elapsed = 100.0f; // as after one very long frame
    RunFrame();
    EXPECT_EQ(countdown->stepIndex, 1);
    EXPECT_EQ(Utf8(label->GetText()), "3");
    // The surplus time is kept: 100 s less the first duration of 5 s is about 95, while a reset to
    // zero would fail here. That surplus is why the next frame advances again at once.
    EXPECT_GT(countdown->elapsed, 90.0f);
    RunFrame();
    EXPECT_EQ(countdown->stepIndex, 2);
}

TEST_F(RaceWidgetTest, CountdownWithTooFewDurationsRaisesAtTheMissingStep)
{
    ::GameObject& object = MakeChild("Countdown", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    AddBehaviour<uikit::UILabel>(object);
    game::Countdown* countdown = AddBehaviour<game::Countdown>(object);
    // Replaces the five default durations, so that only index 0 has a value.
    countdown->durations = game::Countdown::DurationList::New();
    countdown->durations->Add(5.0f); // four texts without a duration
    countdown->Begin();
    countdown->elapsed = 10.0f;
    // Update is called directly so that the exception reaches RaisedBy. 10 s is past the only
    // duration of 5 s, so the step is due and the lookup at index 1 fails.
    EXPECT_EQ(RaisedBy([&] { countdown->Update(); }), "ArgumentOutOfRangeException");
    // The index has already moved when the lookup raises, so the countdown is left in step 1 and
    // not in its earlier state.
    EXPECT_EQ(countdown->stepIndex, 1);
}

// The drift score

class DriftScoreTest : public RaceWidgetTest
{
protected:
    void SetUp() override
    {
        RaceWidgetTest::SetUp();
        sound = AddBehaviour<game::SoundManager>(MakeChild("Sounds", nullptr, Vector3f(0.0f, 0.0f, 0.0f)));
        sound->SoundFactorH = 0.5f;
        sound->EffectsVolume = 0.8f;
        ::GameObject& pendingObject = MakeChild("Pending", nullptr, Vector3f(10.0f, 20.0f, 0.0f));
        pending = AddBehaviour<uikit::UILabel>(pendingObject);
        // The fader goes on the pending label's own object; StartAndAwards checks that the score
        // picked up this one.
        fader = AddBehaviour<game::UiFader>(pendingObject);
        total = Label("Total");
        ::GameObject& body = MakeChild("Body", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        motion = AddBehaviour<game::BodyDynamics>(body);
        ::GameObject& scoreObject = MakeChild("Drift", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        score = AddBehaviour<game::DriftScore>(scoreObject);
        // The references are filled in before Start, which reads the label's position as the home
        // the label returns to after a failed drift.
        score->pendingLabel = pending;
        score->totalLabel = total;
        score->source = motion;
        // The game rig has no audio: the tick sound is missing, so Start raises when it reaches it (after
        // the label and the fader, before the tween engine, which the test makes in its place).
        startRaised = RaisedBy([this] { score->Start(); });
        game::TweenManager::GetInstance();
    }
    void TearDown() override
    {
        // The tween engine is made by this fixture, so it is torn down here, before the base class
        // removes the scene.
        game::TweenManager::Teardown();
        RaceWidgetTest::TearDown();
    }
    // The car slides at `angle` degrees and `speed` m/s for `frames` frames.
    void Slide(float speed, float angle, int frames)
    {
        // The values stay on the component until the next call, so successive calls carry on one
        // continuous drive and the score's timers run on across them.
        motion->speed = speed;
        motion->slideAngle = angle;
        RunFrames(frames);
    }

    game::SoundManager* sound = nullptr;
    uikit::UILabel* pending = nullptr;
    uikit::UILabel* total = nullptr;
    game::UiFader* fader = nullptr;
    game::BodyDynamics* motion = nullptr;
    game::DriftScore* score = nullptr;
    std::string startRaised;
};

TEST_F(DriftScoreTest, StartAndAwards)
{
    EXPECT_EQ(score->labelHome.x, 10.0f);
    EXPECT_EQ(score->labelHome.y, 20.0f);
    EXPECT_EQ(score->pendingFader.Get(), fader);
    EXPECT_EQ(startRaised, "NullReferenceException");
    // 10 m/s at 30 degrees: 1.2 points per award round to 1, so nothing is added.
    Slide(10.0f, 30.0f, 60);
    // Rounding happens per award: the fractions of 0.2 are dropped and not saved up, so a whole
    // second earns nothing although the drift is on.
    EXPECT_EQ(score->pending, 0);
    EXPECT_TRUE(score->drifting);
    // 20 m/s at -30 degrees: 2.4 round to 2 at each award (one award per 0.06 s: 16 in a second).
    Slide(20.0f, -30.0f, 60);
    // An even total shows that each award added exactly 2. Sixteen awards give 32, inside the
    // range of 30 to 34, while summing the unrounded 2.4 would give about 38. The negative angle
    // earns the same as a positive one.
    EXPECT_EQ(score->pending % 2, 0);
    EXPECT_GE(score->pending, 2 * 15);
    EXPECT_LE(score->pending, 2 * 17);
    // Built from the actual pending value, because the exact number of awards depends on how
    // frames fall against the award interval.
    EXPECT_EQ(Utf8(pending->GetText()), std::to_string(score->pending) + game::texts::kDriftPointsSuffix);
}

TEST_F(DriftScoreTest, ThirteenDegreesStartsAndEndsTheDrift)
{
    // Exactly 13 degrees doesn't count as drifting; the angle has to exceed it.
    Slide(20.0f, 13.0f, 1);
    EXPECT_FALSE(score->drifting);
    EXPECT_EQ(score->pending, 0);
    // Slow or straight: no drift starts.
    Slide(3.0f, 40.0f, 5);
    // The two calls fail one condition each: 3 m/s is too slow despite the wide angle, and 10
    // degrees is too straight despite the speed.
    Slide(20.0f, 10.0f, 5);
    EXPECT_FALSE(score->drifting);
    EXPECT_EQ(score->pending, 0);
}

TEST_F(DriftScoreTest, BankAfterTwoSecondsWithoutDrifting)
{
    Slide(20.0f, 30.0f, 30);
    // Remembered because the total must later equal this amount, whatever number of awards half a
    // second produced.
    const int32_t points = score->pending;
    ASSERT_GT(points, 0);
    // 110 frames are about 1.83 s. The 15 after them bring the pause to 125 frames, about 2.08 s,
    // so the banking falls between the two checks.
    Slide(20.0f, 0.0f, 110); // under 2 s
    EXPECT_EQ(score->GetTotal(), 0);
    Slide(20.0f, 0.0f, 15);
    EXPECT_EQ(score->GetTotal(), points);
    EXPECT_EQ(score->bankedCopy, points);
    EXPECT_EQ(score->pending, 0);
    EXPECT_EQ(Utf8(total->GetText()), std::to_string(points) + game::texts::kDriftPointsSuffix);
    EXPECT_EQ(Utf8(pending->GetText()), "");
}

TEST_F(DriftScoreTest, SpinLosesThePendingPointsAndFadesThem)
{
    // A spin with nothing pending does nothing.
    Slide(20.0f, 90.0f, 1);
    // With no points to lose, a spin must not start the fade, which would block awards for the
    // following seconds.
    EXPECT_FALSE(score->drifting || score->fading);
    Slide(20.0f, 30.0f, 30);
    ASSERT_GT(score->pending, 0);
    Slide(20.0f, 90.0f, 1);
    // A single frame at 90 degrees is enough to lose the points; there is no delay as there is for
    // banking.
    EXPECT_EQ(score->pending, 0);
    EXPECT_TRUE(score->fading && score->failedColour);
    EXPECT_TRUE(Same(ColourOf(pending), ke::Color::Red()));
    // The label sinks by 150 over 1 s and fades out.
    Slide(20.0f, 0.0f, 70);
    // 70 frames are about 1.17 s, so the movement has finished and the label rests at 20 - 150 =
    // -130.
    EXPECT_NEAR(pending->GetTransform()->get_localPosition().y, 20.0f - 150.0f, 1e-3f);
    // Nothing awards while fading; after 4 s everything is back.
    Slide(20.0f, 30.0f, 60);
    // The slide is one that would normally earn points. It ends about 131 frames, or 2.2 s, after
    // the spin, still inside the 4 s.
    EXPECT_EQ(score->pending, 0);
    // These 130 frames bring the time since the spin to about 4.35 s, just past the reset.
    Slide(20.0f, 0.0f, 130);
    EXPECT_FALSE(score->fading || score->failedColour);
    EXPECT_TRUE(Same(ColourOf(pending), ke::Color::White()));
    // Exact equality, because the reset puts back the stored home position and doesn't move the
    // label there gradually.
    EXPECT_EQ(pending->GetTransform()->get_localPosition().y, 20.0f);
    EXPECT_EQ(score->GetTotal(), 0); // lost points are never banked
}

TEST_F(DriftScoreTest, WithoutASourceNothingHappens)
{
    score->source = nullptr;
    Slide(20.0f, 30.0f, 30);
    EXPECT_EQ(score->pending, 0);
    score->source = motion;
    // The score still holds its reference, but the object behind it is gone. A destroyed source
    // must count as missing, just like the null one above.
    ke::Object::DestroyImmediate(motion);
    EXPECT_EQ(RaisedBy([&] { score->Update(); }), "(nothing raised)");
}

// The time limit

TEST_F(RaceWidgetTest, TimeLimitColoursAndExpiry)
{
    ::GameObject& object = MakeChild("Limit", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    uikit::UILabel* label = AddBehaviour<uikit::UILabel>(object);
    game::TimeLimit* limit = AddBehaviour<game::TimeLimit>(object);
    limit->label = label;
    servicestest::CallCounter* expiries = servicestest::NewCounter();
    limit->expired = servicestest::CountingAction(expiries);
    limit->SetSeconds(65.25f);
    // 65.25 s is one minute, 5 seconds and 250 milliseconds. The value is exact in binary, so no
    // rounding disturbs the last digits.
    EXPECT_EQ(Utf8(label->GetText()), "01:05:250");
    // The colours at exactly the thresholds: a paused frame makes the frame time 0, so Update keeps the
    // value.
    limit->running = true;
    // The new scale only shows in the frame time once a frame has run, hence the RunFrame before
    // the rows are tried.
    ke::Time::set_timeScale(0.0f);
    RunFrame();
    // The limits belong to the lower band: exactly 30 s is already yellow and exactly 10 s already
    // red.
    const struct
    {
        float seconds;
        ke::Color colour;
    } rows[] = {
        {30.5f, ke::Color::White()}, {30.0f, ke::Color::Yellow()}, {10.5f, ke::Color::Yellow()},
        {10.0f, ke::Color::Red()},   {0.5f, ke::Color::Red()},
    };
    for (const auto& row : rows)
    {
        limit->secondsLeft = row.seconds;
        limit->Update();
        // Confirms that the frame time really was zero; otherwise the rows at the limits would
        // test slightly smaller values.
        EXPECT_EQ(limit->secondsLeft, row.seconds);
        EXPECT_TRUE(Same(ColourOf(label), row.colour)) << row.seconds;
    }
    ke::Time::set_timeScale(1.0f);
    // Brings back a normal frame time. The last row left 0.5 s on the clock, so this frame can't
    // expire it.
    RunFrame();
    // Expiry once, at 0.
    limit->secondsLeft = 0.02f;
    // At 1/60 s a frame, 0.02 s lasts into the second frame. The third shows that the callback
    // isn't repeated and that the time stays at 0 and doesn't go negative.
    RunFrames(3);
    EXPECT_EQ(limit->secondsLeft, 0.0f);
    EXPECT_FALSE(limit->running);
    EXPECT_EQ(expiries->calls, 1);
    EXPECT_EQ(Utf8(label->GetText()), "00:00:000");
    // A negative value expires on the next update.
    limit->SetSeconds(-5.0f);
    // Expiry switched the limit off, and SetSeconds is followed by an explicit restart; the
    // callback can then fire again, which makes the count 2.
    limit->running = true;
    RunFrame();
    EXPECT_EQ(expiries->calls, 2);
    EXPECT_EQ(limit->secondsLeft, 0.0f);
    limit->label = nullptr;
    EXPECT_EQ(RaisedBy([&] { limit->SetSeconds(3.0f); }), "NullReferenceException");
}

// The track map

class TrackMinimapTest : public RaceWidgetTest
{
protected:
    // Sets up a track and its map. The scale is the parameter because a zero scale marks a track
    // without a map; offset and rotation are fixed at values that the expected results below use.
    void Build(ke::Vector2 scale)
    {
        track = vantor::New<game::TrackDefinition>();
        track->id = S("paddock");
        track->SetMapOffset(ke::Vector2{100.0f, -50.0f});
        track->SetMapScale(scale);
        track->SetMapRotation(30.0f);
        // The current track has to be in place before the frame at the end, in which the minimap's
        // Start reads it.
        game::GameGlobals::CurrentTrack = track;
        minimapObject = &MakeChild("Minimap", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
        sprite = AddBehaviour<uikit::UISprite>(MakeChild("Map", minimapObject, Vector3f(0.0f, 0.0f, 0.0f)));
        minimap = AddBehaviour<game::TrackMinimap>(*minimapObject);
        minimap->mapSprite = sprite;
        RunFrame(); // Start
    }
    game::TrackDefinition* track = nullptr;
    ::GameObject* minimapObject = nullptr;
    uikit::UISprite* sprite = nullptr;
    game::TrackMinimap* minimap = nullptr;
};

TEST_F(TrackMinimapTest, MapFollowsTheCarMarker)
{
    Build(ke::Vector2{0.5f, 2.0f});
    EXPECT_EQ(Utf8(sprite->GetSpriteName()), std::string(game::texts::kTrackSpritePrefix) + "paddock");
    // No player car: nothing moves.
    RunFrame();
    // Only the car is missing here, so the sprite must stay at its starting position without an
    // error.
    EXPECT_EQ(sprite->GetTransform()->get_localPosition().x, 0.0f);

    ::GameObject& carObject = MakeChild("Car", nullptr, Vector3f(0.0f, 0.0f, 0.0f));
    game::CarController* car = AddBehaviour<game::CarController>(carObject);
    ::GameObject& body = MakeChild(game::texts::kCarBodyName, &carObject, Vector3f(0.0f, 0.0f, 0.0f));
    ::GameObject& marker = MakeChild(game::texts::kCarMapMarkerName, &body, Vector3f(0.0f, 0.0f, 2.0f));
    // The body is assigned by hand; the marker is a child of it with a fixed name, 2 units ahead
    // of the body's centre.
    car->body = WrapperOf<ke::Transform>(&body.GetTransform());
    game::RaceController::playerCar = car;
    const struct
    {
        Vector3f position;
        float yaw;
    } path[] = {{{0.0f, 0.0f, 0.0f}, 0.0f}, {{10.0f, 1.0f, 40.0f}, 90.0f}, {{-25.0f, 0.0f, -8.0f}, 200.0f}};
    for (const auto& step : path)
    {
        body.GetTransform().SetPosition(step.position);
        WrapperOf<ke::Transform>(&body.GetTransform())->SetEulerAngles(ke::Vector3{0.0f, step.yaw, 0.0f});
        RunFrame();
        // The marker's world position is read back and not computed, because turning the body also
        // swings the marker around it.
        const Vector3f p = marker.GetTransform().GetPosition();
        const ke::Vector3 local = sprite->GetTransform()->get_localPosition();
        // The axes are crossed: world z drives map x with its sign reversed, and world x drives
        // map y. In the first step the marker is at (0, 0, 2), which gives x = (100 - 2) * 0.5 =
        // 49 and y = (0 - 50) * 2 = -100.
        EXPECT_NEAR(local.x, (100.0f - p.z) * 0.5f, 1e-3f);
        EXPECT_NEAR(local.y, (p.x - 50.0f) * 2.0f, 1e-3f);
        EXPECT_EQ(local.z, 0.0f);
        const ke::Vector3 angles = WrapperOf<ke::Transform>(&minimapObject->GetTransform())->GetEulerAngles();
        // The map object turns by the car's yaw plus the track's 30 degrees, so a yaw of 200 gives
        // 230. Adding 360 before the remainder makes an equivalent angle such as -130 compare
        // equal.
        EXPECT_NEAR(std::fmod(angles.z + 360.0f, 360.0f), std::fmod(step.yaw + 30.0f, 360.0f), 1e-2f);
    }
    minimap->SetVisible(0);
    EXPECT_FALSE(minimapObject->IsActiveInHierarchy());
    minimap->SetVisible(1);
    EXPECT_TRUE(minimapObject->IsActiveInHierarchy());
    EXPECT_EQ(minimap->GetVisible(), 1);
    // Without the marker child the update raises.
    ke::Object::DestroyImmediate(WrapperOf<ke::GameObject>(&marker));
    // The car still exists, so the update goes on to the marker and fails there, unlike the case
    // without a car, which is passed over quietly.
    EXPECT_EQ(RaisedBy([&] { minimap->Update(); }), "NullReferenceException");
}

TEST_F(TrackMinimapTest, TrackWithoutAMapStaysHidden)
{
    // A scale of zero makes Start hide the minimap object.
    Build(ke::Vector2{0.0f, 0.0f});
    EXPECT_FALSE(minimapObject->IsActiveInHierarchy());
    // An explicit request to show the map must not override the missing map, or an empty one would
    // appear.
    minimap->SetVisible(1);
    EXPECT_FALSE(minimapObject->IsActiveInHierarchy());
}
} // namespace
} // namespace racewidgettest
