// The frame-rate counter, the gradient noise and the scene-object helpers on the game's test rig.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Game/App/Demos/FrameRateCounter.h"
#include "Game/App/Demos/GradientNoise.h"
#include "Game/App/Demos/NoiseTweenDemo.h"
#include "Game/App/Demos/TweenChainDemo.h"
#include "Game/App/Demos/TweenDemo.h"
#include "Game/App/Demos/TweenSequenceDemo.h"
#include "Game/App/Demos/ObjectHelpers.h"
#include "Game/App/Tests/Tween/TweenTestSupport.h"
#include "Game/GameTexts.h"
#include "Managed/KavraEngine/Application/Application.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/GUI/GUIElement.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Physics/Collider.h"
#include "Managed/KavraEngine/Rendering/Material.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace tweentest
{
namespace
{
namespace ke = kavraengine;
using game::FrameRateCounter;
using game::GradientNoise;
using game::ObjectHelpers;
using vantor::Ref;

// The text member is set by MakeCounter(true) and stays null otherwise, so Colour and the checks
// on the text need a counter made that way.
class FrameRateCounterTest : public TweenTest
{
protected:
    // A counter on an object with a legacy text element (or without one).
    FrameRateCounter* MakeCounter(bool withText)
    {
        ::GameObject& holder = MakeObject("Counter");
        if (withText)
        {
            EngineString error;
            text = static_cast<::GUIText*>(AddComponent(holder, ClassID::GUIText, nullptr, &error));
            // The engine's reason goes into the failure message, since the add reports it through
            // error and not by raising.
            EXPECT_NE(text, nullptr) << error.c_str();
            // A material of its own (the rig has no built-in font material).
            ke::Material* material = MaterialOf(MakeRendered("Swatch", ke::Color::White()));
            text->SetMaterial(static_cast<Kavra::Material*>(material->cachedPtr));
        }
        return AddScript<FrameRateCounter>(holder);
    }
    // Reads the colour back through the managed wrapper of the native text, from the material that
    // MakeCounter put on it.
    ke::Color Colour() const
    {
        auto* managed = static_cast<ke::GUIText*>(ScriptingWrapperForObject(text));
        return Ref<ke::Material>(managed->get_material())->GetMainColor();
    }
    // Alpha is left out: the tests using this check which of green, yellow or red is shown.
    static void ExpectColour(ke::Color actual, ke::Color expected)
    {
        EXPECT_EQ(actual.r, expected.r);
        EXPECT_EQ(actual.g, expected.g);
        EXPECT_EQ(actual.b, expected.b);
    }

    ::GUIText* text = nullptr;
};

TEST_F(FrameRateCounterTest, ASteadySixtyShowsGreenAndRestartsEveryHalfSecond)
{
    // Moved away from the counter's own value first, so that the check after the first frame
    // proves the counter set it.
    ke::Application::set_targetFrameRate(-1);
    FrameRateCounter* counter = MakeCounter(true);
    Frame(1.0 / 60.0);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), FrameRateCounter::kTargetFrameRate);
    // The first refresh after half a second of frames (30, or 31 where the float sum stays above 0).
    int frames = 1;
    // The cap of 40 frames ends the loop when the text never comes; the assertion below then
    // reports it. The count starts at 1 because the first frame has already run.
    while (text->m_Text.empty() && frames < 40)
    {
        Frame(1.0 / 60.0);
        ++frames;
    }
    ASSERT_FALSE(text->m_Text.empty());
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    EXPECT_EQ(text->m_Text, "60.00 FPS");
    ExpectColour(Colour(), ke::Color::Green());
    // A refresh at this rate begins a new interval: the count and the sum are back at zero and the
    // full interval is left to run.
    EXPECT_EQ(counter->frames, 0);
    EXPECT_EQ(counter->accumulated, 0.0f);
    EXPECT_EQ(counter->timeLeft, counter->updateInterval);
    // The next refresh comes half a second later again.
    text->m_Text.clear();
    // 29 frames are 0.483 s, still short of the half second. Two more make 31, which covers a
    // refresh on either the 30th or the 31st frame.
    Frames(29, 1.0 / 60.0);
    EXPECT_TRUE(text->m_Text.empty());
    Frames(2, 1.0 / 60.0);
    EXPECT_EQ(text->m_Text, "60.00 FPS");
}

TEST_F(FrameRateCounterTest, FifteenShowsYellowAndRefreshesEveryFrame)
{
    FrameRateCounter* counter = MakeCounter(true);
    // At this rate the half second is crossed in the eighth frame: 7 / 15 is 0.467 s and 8 / 15 is
    // 0.533 s.
    Frames(8, 1.0 / 15.0);
    ASSERT_EQ(text->m_Text, "15.00 FPS");
    ExpectColour(Colour(), ke::Color::Yellow());
    // No restart: the text is written again in every following frame.
    const int32_t counted = counter->frames;
    text->m_Text.clear();
    Frame(1.0 / 15.0);
    EXPECT_EQ(text->m_Text, "15.00 FPS");
    // A restart would have put the count back to 0; here it goes on from where it was.
    EXPECT_EQ(counter->frames, counted + 1);
    // Slower than 10 turns red and restarts.
    Frames(40, 1.0 / 5.0);
    // The frames counted at 15 were not dropped, so they may still weigh on the value shown. 40
    // slow frames, 8 s in all, leave ample time for it to fall below 10.
    ExpectColour(Colour(), ke::Color::Red());
}

TEST_F(FrameRateCounterTest, WithoutATextElementItLogsAndDisablesItself)
{
    // The capture starts before the counter exists, so that a line logged in its first frame is
    // not missed.
    ScopedLogCapture log;
    FrameRateCounter* counter = MakeCounter(false);
    Frames(3, 1.0 / 60.0);
    EXPECT_NE(log.All().find(game::texts::kFrameRateCounterNeedsTextLog), std::string::npos) << log.All();
    EXPECT_FALSE(counter->get_enabled());
    // Three frames ran and none was counted, so the counter stopped before its first measurement.
    EXPECT_EQ(counter->frames, 0);
}

class GradientNoiseTest : public TweenTest
{
};

TEST_F(GradientNoiseTest, OneDimensionIsZeroAtEveryIntegerAndContinuousBetween)
{
    Ref<GradientNoise> noise(GradientNoise::New(1234));
    // The range runs past 256 in both directions, so it also covers negative inputs and the repeat
    // of the 256-entry permutation.
    for (int x = -300; x <= 300; ++x)
        EXPECT_EQ(noise->Noise1(static_cast<float>(x)), 0.0f) << x;
    float previous = noise->Noise1(-3.0f);
    float largest = 0.0f;
    for (int i = 1; i <= 6000; ++i)
    {
        const float value = noise->Noise1(-3.0f + static_cast<float>(i) * 0.001f);
        // Neighbouring samples lie 0.001 apart, so a limit of 0.01 allows a slope of up to about
        // 10. A jump at an integer would break it; the 6000 steps go from -3 to 3 and cross
        // several.
        EXPECT_LT(std::fabs(value - previous), 0.01f) << i;
        largest = std::max(largest, std::fabs(value));
        previous = value;
    }
    // Noise that was zero everywhere would pass the checks above, so some sample has to be clearly
    // away from zero.
    EXPECT_GT(largest, 0.05f);
}

TEST_F(GradientNoiseTest, TwoAndThreeDimensionsStayWithinBoundsOverAGrid)
{
    Ref<GradientNoise> noise(GradientNoise::New(77));
    float largest2 = 0.0f, largest3 = 0.0f;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
        {
            // The uneven steps spread the samples over different places within the cells: x runs
            // from -7 to about 7.4 and y from -5 to about 6.3. Samples on whole numbers alone
            // would show nothing but zeros.
            const float x = static_cast<float>(i) * 0.37f - 7.0f, y = static_cast<float>(j) * 0.29f - 5.0f;
            const float value2 = noise->Noise2(x, y);
            // The limit is a little above 1 and applies to either sign; the minimum checked after
            // the loops keeps an all-zero result from passing.
            EXPECT_LE(std::fabs(value2), 1.1f);
            largest2 = std::max(largest2, std::fabs(value2));
            for (int k = 0; k < 10; ++k)
            {
                const float value3 = noise->Noise3(x, y, static_cast<float>(k) * 0.41f);
                EXPECT_LE(std::fabs(value3), 1.1f);
                largest3 = std::max(largest3, std::fabs(value3));
            }
        }
    EXPECT_GT(largest2, 0.1f);
    EXPECT_GT(largest3, 0.1f);
    // With every coordinate a whole number the result is exactly zero, as in one dimension.
    EXPECT_EQ(noise->Noise2(3.0f, -2.0f), 0.0f);
    EXPECT_EQ(noise->Noise3(3.0f, -2.0f, 5.0f), 0.0f);
}

TEST_F(GradientNoiseTest, TablesComeFromTheSeedAndRepeatPastTheirFirstHalf)
{
    Ref<GradientNoise> a(GradientNoise::New(5));
    Ref<GradientNoise> b(GradientNoise::New(5));
    Ref<GradientNoise> c(GradientNoise::New(6));
    bool differs = false;
    for (int32_t i = 0; i < GradientNoise::kEntries; ++i)
    {
        EXPECT_EQ((*a->p)[i], (*b->p)[i]);
        EXPECT_EQ((*a->g1)[i], (*b->g1)[i]);
        // One differing entry is enough, since two seeds may well agree at single places. The
        // equal seeds, by contrast, must agree at each index.
        differs = differs || (*a->p)[i] != (*c->p)[i];
    }
    EXPECT_TRUE(differs);
    // p is a permutation of 0-255; every gradient of two and three values has length 1.
    std::vector<int> seen(256, 0);
    for (int32_t i = 0; i < 256; ++i)
    {
        ++seen[size_t((*a->p)[i])];
        const ke::Vector2 g2 = (*a->g2)[i];
        const ke::Vector3 g3 = (*a->g3)[i];
        EXPECT_NEAR(std::sqrt(g2.x * g2.x + g2.y * g2.y), 1.0f, 1e-5f);
        EXPECT_NEAR(std::sqrt(g3.x * g3.x + g3.y * g3.y + g3.z * g3.z), 1.0f, 1e-5f);
        EXPECT_GE((*a->g1)[i], -1.0f);
        // The range is half open: -1 may occur and 1 may not.
        EXPECT_LT((*a->g1)[i], 1.0f);
    }
    // Each value counted exactly once is what makes the first 256 entries a permutation; a
    // duplicate would show as a 2 here and a 0 elsewhere.
    EXPECT_EQ(seen, std::vector<int>(256, 1));
    // The repeat is 258 entries long, two more than the permutation. At i = 256 entry 512 is
    // compared with entry 256, which was itself compared with entry 0, so the tables wrap a second
    // time for two entries.
    for (int32_t i = 0; i < 258; ++i)
    {
        EXPECT_EQ((*a->p)[256 + i], (*a->p)[i]);
        EXPECT_EQ((*a->g3)[256 + i].z, (*a->g3)[i].z);
    }
}

TEST_F(GradientNoiseTest, InputsBeyondTheIntegerRangeGiveZeroAndNaNGivesNaN)
{
    Ref<GradientNoise> noise(GradientNoise::New(9));
    const float inf = std::numeric_limits<float>::infinity();
    // 3e9 is above the largest 32-bit signed integer, 2147483647. Floats of this size have no
    // fractional part, so the input counts as a whole number and the noise there is zero.
    for (float x : {1e30f, -1e30f, 3e9f})
    {
        EXPECT_EQ(noise->Noise1(x), 0.0f) << x;
        // Not as empty as it looks: NaN is unequal to itself, so this fails on NaN as well as on a
        // result that changes between two calls.
        EXPECT_EQ(noise->Noise2(x, 0.5f), noise->Noise2(x, 0.5f)) << x;
        EXPECT_FALSE(std::isnan(noise->Noise3(x, x, x))) << x;
    }
    EXPECT_TRUE(std::isnan(noise->Noise1(std::nanf(""))));
    EXPECT_TRUE(std::isnan(noise->Noise2(std::nanf(""), 0.25f)));
    // Infinity has no distance to a whole number below it, as infinity minus infinity is NaN, so
    // it belongs with the NaN cases and not with the large finite ones.
    EXPECT_TRUE(std::isnan(noise->Noise1(inf)));
}

class ObjectHelpersTest : public TweenTest
{
};

TEST_F(ObjectHelpersTest, FindAllComponentsGathersEveryObjectsComponentsOfTheType)
{
    // With no such component in the scene the search gives an empty array, not null, while
    // FindFirst gives null.
    Ref<vantor::ArrayOf<Ref<FrameRateCounter>>> none(ObjectHelpers::FindAllComponents<FrameRateCounter>());
    EXPECT_EQ(none->Length(), 0u);
    EXPECT_EQ(ObjectHelpers::FindFirst<FrameRateCounter>(), nullptr);
    ::GameObject& first = MakeObject("First");
    ::GameObject& second = MakeObject("Second");
    FrameRateCounter* a = AddScript<FrameRateCounter>(first);
    FrameRateCounter* b = AddScript<FrameRateCounter>(second);
    // A second counter on the same object. With b it forms the pair whose order and adjacency are
    // checked below.
    FrameRateCounter* c = AddScript<FrameRateCounter>(second);
    Ref<vantor::ArrayOf<Ref<FrameRateCounter>>> all(ObjectHelpers::FindAllComponents<FrameRateCounter>());
    ASSERT_EQ(all->Length(), 3u);
    // Reading three entries relies on the length assertion above, which ends the test when there
    // are fewer.
    std::vector<FrameRateCounter*> found = {(*all)[0].Get(), (*all)[1].Get(), (*all)[2].Get()};
    EXPECT_EQ(std::count(found.begin(), found.end(), a), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), b), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), c), 1);
    // One object's components stay together, in their order.
    const auto at = [&](FrameRateCounter* x)
    { return std::find(found.begin(), found.end(), x) - found.begin(); };
    EXPECT_EQ(at(c), at(b) + 1);
    FrameRateCounter* firstFound = ObjectHelpers::FindFirst<FrameRateCounter>();
    // The order between objects is not fixed by this test, so any of the three is accepted as the
    // first.
    EXPECT_TRUE(firstFound == a || firstFound == b || firstFound == c);
}

TEST_F(ObjectHelpersTest, LoadAndInstantiateOfAMissingResourceRaises)
{
    scriptingtest::Raised raised =
        scriptingtest::Catch([] { ObjectHelpers::LoadAndInstantiate<FrameRateCounter>(); });
    EXPECT_EQ(raised.className, "ArgumentException");
}
} // namespace
} // namespace tweentest

namespace tweentest
{
namespace
{
class NoiseTweenDemoTest : public TweenTest
{
};

TEST_F(NoiseTweenDemoTest, MakesItsCubesWithoutCollidersAndSendsEachAlongTheNoise)
{
    ke::Application::set_targetFrameRate(-1);
    ::GameObject& holder = MakeObject("Demo");
    auto* demo = AddScript<game::NoiseTweenDemo>(holder);
    // Replaces the noise before the first frame with one of a known seed. The reference below is
    // made from the same seed, has the same tables and so predicts each target.
    demo->noise = GradientNoise::New(42);
    Ref<GradientNoise> reference(GradientNoise::New(42));
    Frame(0.05);
    EXPECT_EQ(ke::Application::get_targetFrameRate(), game::NoiseTweenDemo::kTargetFrameRate);
    ASSERT_NE(demo->cubes.Get(), nullptr);
    ASSERT_EQ(demo->cubes->Length(), uint32_t(game::NoiseTweenDemo::kCubeCount));
    // One move per cube, in the cubes' order, to the base plus the noise of the running counter.
    ASSERT_EQ(manager->active->Count(), game::NoiseTweenDemo::kCubeCount);
    // Read after the frame and before the next one, because the targets were computed with this
    // frame's delta.
    const float dt = ke::Time::get_deltaTime();
    float c = 0.0f;
    for (int32_t i = 0; i < game::NoiseTweenDemo::kCubeCount; ++i)
    {
        const ke::Vector3 base = (*demo->basePositions)[i];
        // The x positions step by 0.1 from -10 and z cycles through 0 to 9: cube 701 stands at x =
        // 60.1 and z = 1.
        EXPECT_EQ(base.x, static_cast<float>(i) * 0.1f - 10.0f);
        EXPECT_EQ(base.z, static_cast<float>(i % 10));
        game::Tween* tween = (*manager->active->_items)[i].Get();
        EXPECT_EQ(tween->target.Get(), (*demo->cubes)[i].Get()) << i;
        // The targets are compared exactly, so these expressions and the running sum in c have to
        // follow the demo's float arithmetic step by step. A regrouped formula could differ in the
        // last bit.
        EXPECT_EQ(tween->targetValue.x, base.x + 100.0f * reference->Noise1(c * 0.15f)) << i;
        EXPECT_EQ(tween->targetValue.y, base.y + 100.0f * reference->Noise1(c * 0.3f)) << i;
        EXPECT_EQ(tween->targetValue.z, base.z + 100.0f * reference->Noise1(c * 3.0f)) << i;
        // The counter advances from cube to cube within one frame. With a delta of 0.05 it grows
        // by 5, so cube 1 samples the noise near 0.75, 1.5 and 15.
        c += 100.0f * dt;
    }
    // The colliders go at the end of the frame; the renderers and meshes stay.
    Frame(0.05);
    // Every 149th cube is looked at as a sample, not all of them.
    for (int32_t i = 0; i < game::NoiseTweenDemo::kCubeCount; i += 149)
    {
        Ref<ke::GameObject> cube((*demo->cubes)[i]->GetGameObject());
        EXPECT_EQ(cube->GetComponent<ke::BoxCollider>(), nullptr) << i;
        EXPECT_NE(cube->get_renderer(), nullptr) << i;
    }
    // After the moves and the pause the loop sends every cube again.
    Frames(12, 0.1);
    // The count equals the number of cubes and not a multiple of it, so the finished moves have
    // left the list before the new ones came in.
    EXPECT_EQ(manager->active->Count(), game::NoiseTweenDemo::kCubeCount);
    // (Cube 0 goes nowhere: the counter starts at 0, where the noise is 0.)
    const ke::Vector3 moved = (*demo->cubes)[701]->get_position();
    const ke::Vector3 base = (*demo->basePositions)[701];
    // One changed axis is enough: the noise may be zero on single axes, wherever its input is a
    // whole number.
    EXPECT_FALSE(moved.x == base.x && moved.y == base.y && moved.z == base.z);
}
} // namespace
} // namespace tweentest

namespace tweentest
{
namespace
{
class TweenChainDemoTest : public TweenTest
{
protected:
    // Counts the first tween too, and gives 0 for null. It follows next until null, so it must not
    // be given a chain that closes on itself.
    static int ChainLength(game::Tween* first)
    {
        int links = 0;
        for (game::Tween* link = first; link != nullptr; link = link->next.Get())
            ++links;
        return links;
    }
    static void ExpectAt(ke::Transform* transform, ke::Vector3 expected)
    {
        const ke::Vector3 p = transform->get_position();
        EXPECT_NEAR(p.x, expected.x, 1e-4f);
        EXPECT_NEAR(p.y, expected.y, 1e-4f);
        EXPECT_NEAR(p.z, expected.z, 1e-4f);
    }
    // Goes from the managed transform through cachedPtr to the native one, since AddScript takes
    // the native game object.
    static game::TweenChainDemo* AddDemo(ke::Transform* transform)
    {
        return AddScript<game::TweenChainDemo>(
            *static_cast<::Transform*>(transform->cachedPtr)->GetGameObjectPtr());
    }
};

TEST_F(TweenChainDemoTest, FiveMovesRunOneAfterTheOtherWithAndWithoutTheirDelays)
{
    ke::Transform* transform = MakeRendered("Demo", ke::Color::White());
    auto* demo = AddDemo(transform);
    Frame(0.1);
    game::Tween* first = demo->ChainMoves(false);
    EXPECT_EQ(ChainLength(first), 5);
    // Five tweens are linked but one is active: a later link enters the manager when the one
    // before it has finished.
    EXPECT_EQ(manager->active->Count(), 1);
    Frames(4, 0.1);
    ExpectAt(transform, {10.0f, 10.0f, 10.0f});
    // The frames fit moves of 0.4 s each. The first 4 frames end move one, 16 frames or 1.6 s end
    // move four, and 21 frames pass the end of move five at 2.0 s with one frame to spare.
    Frames(12, 0.1);
    ExpectAt(transform, {-3.0f, 5.0f, 20.0f});
    Frames(5, 0.1);
    ExpectAt(transform, {0.0f, 0.0f, 0.0f});
    EXPECT_EQ(manager->active->Count(), 0);

    // With 0.3 s before every link the first move ends at 0.7 s.
    demo->ChainMoves(true);
    // After 0.4 s the delay of 0.3 s is over and the move has run for about 0.1 s, so it cannot
    // have arrived yet.
    Frames(4, 0.1);
    EXPECT_LT(transform->get_position().x, 10.0f);
    Frames(3, 0.1);
    ExpectAt(transform, {10.0f, 10.0f, 10.0f});
}

TEST_F(TweenChainDemoTest, TheTurnsChainLogsWhenItsLastLinkFinishes)
{
    ke::Transform* transform = MakeRendered("Demo", ke::Color::White());
    auto* demo = AddDemo(transform);
    Frame(0.1);
    ScopedLogCapture log;
    game::Tween* first = demo->ChainMovesAndRotations();
    EXPECT_EQ(ChainLength(first), 5);
    EXPECT_EQ(first->next->kind, game::TweenKind::Rotation);
    // 1.9 s is just short of the chain's end and 2.1 s just past it, so the line is tied to the
    // last link and not to an earlier one.
    Frames(19, 0.1);
    EXPECT_EQ(log.All().find(game::texts::kTweenChainDoneLog), std::string::npos);
    Frames(2, 0.1);
    EXPECT_NE(log.All().find(game::texts::kTweenChainDoneLog), std::string::npos) << log.All();
    ExpectAt(transform, {0.0f, 0.0f, 0.0f});
}

TEST_F(TweenChainDemoTest, TheMixedChainEndsGreyAtItsFirstScale)
{
    ke::Transform* transform = MakeRendered("Demo", ke::Color::White());
    auto* demo = AddDemo(transform);
    Frame(0.1);
    game::Tween* first = demo->ChainMixed();
    EXPECT_EQ(ChainLength(first), 8);
    // 6 s is meant to outlast all eight links, delays included; the empty list below confirms that
    // it did.
    Frames(60, 0.1);
    EXPECT_EQ(manager->active->Count(), 0);
    const ke::Color colour = Ref<ke::Material>(MaterialOf(transform))->GetMainColor();
    EXPECT_NEAR(colour.r, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.g, 0.5f, 1e-4f);
    EXPECT_NEAR(colour.b, 0.5f, 1e-4f);
    EXPECT_NEAR(transform->get_localScale().x, 1.0f, 1e-4f);
}
} // namespace
} // namespace tweentest

namespace tweentest
{
namespace
{
class TweenDemoTest : public TweenTest
{
protected:
    // No frame is run here, so a test can still watch the fly-in begin. Tests that don't want it
    // run 12 frames first.
    void SetUp() override
    {
        TweenTest::SetUp();
        transform = MakeRendered("Demo", ke::Color::White());
        demo =
            AddScript<game::TweenDemo>(*static_cast<::Transform*>(transform->cachedPtr)->GetGameObjectPtr());
    }
    ke::Color Colour() { return Ref<ke::Material>(MaterialOf(transform))->GetMainColor(); }

    ke::Transform* transform = nullptr;
    game::TweenDemo* demo = nullptr;
};

TEST_F(TweenDemoTest, StartFliesInFromTheCornerOverARandomDuration)
{
    // A very short first frame: the tween has started but has hardly moved, which is why x is
    // still within 0.5 of the corner.
    Frame(0.01);
    ASSERT_EQ(manager->active->Count(), 1);
    game::Tween* flyIn = (*manager->active->_items)[0].Get();
    EXPECT_EQ(flyIn->kind, game::TweenKind::Position);
    EXPECT_GE(flyIn->duration, game::TweenDemo::kShortest);
    EXPECT_LE(flyIn->duration, game::TweenDemo::kLongest);
    EXPECT_NEAR(transform->get_position().x, 10.0f, 0.5f);
    // The duration is random, so the wait of 1.1 s has to outlast the longest one.
    Frames(11, 0.1);
    EXPECT_EQ(manager->active->Count(), 0);
    EXPECT_NEAR(transform->get_position().x, 0.0f, 1e-4f);
}

// Each button's tween: its kind, fixed duration (0 where it is random), delay, loop and relative flag.
TEST_F(TweenDemoTest, EveryButtonStartsItsTween)
{
    Frames(12, 0.1);
    struct Case
    {
        const char* what;
        // The button is pressed when the loop calls this and not when the table is built, so each
        // case can count the tweens just before its own press.
        std::function<game::Tween*()> press;
        game::TweenKind kind;
        float duration;
        float delay;
        game::TweenLoopMode loop;
        int32_t loops;
        bool relative;
    };
    using K = game::TweenKind;
    using L = game::TweenLoopMode;
    const Case cases[] = {
        {"move ping-pong", [&] { return demo->MoveToWithPingPong(); }, K::Position, 0, 1, L::PingPong, 3,
         false},
        {"move by", [&] { return demo->MoveBy(); }, K::Position, 0, 0, L::None, 0, true},
        {"scale", [&] { return demo->ScaleTo(0.5f); }, K::LocalScale, 0, 0, L::None, 0, false},
        {"rotate", [&] { return demo->RotateTo(0, 310, 0); }, K::Rotation, 0, 0, L::None, 0, false},
        {"once round", [&] { return demo->RotateOnceRound(); }, K::Rotation, 1, 0, L::None, 0, true},
        {"fade out", [&] { return demo->FadeOut(); }, K::Setter, 0, 1, L::None, 0, false},
        {"fade in", [&] { return demo->FadeIn(); }, K::Setter, 0, 0, L::None, 0, false},
        {"red", [&] { return demo->ColorToRed(); }, K::MaterialColor, 0, 0, L::None, 0, false},
        {"blue", [&] { return demo->ColorToBlue(); }, K::MaterialColor, 0, 0, L::None, 0, false},
        {"shake ramp", [&] { return demo->ShakePositionRamp(); }, K::Setter, 2, 0, L::None, 0, false},
        {"shake", [&] { return demo->ShakePosition(); }, K::Setter, 2, 0, L::None, 0, false},
        {"shake scale", [&] { return demo->ShakeScale(); }, K::Setter, 2, 0, L::None, 0, false},
        {"red, told", [&] { return demo->RedWithCallback(); }, K::MaterialColor, 0, 0, L::None, 0, false},
        {"green ping-pong", [&] { return demo->GreenPingPong(); }, K::MaterialColor, 0, 0, L::PingPong, 10,
         false},
    };
    for (const Case& c : cases)
    {
        // No frame runs between the cases, so the earlier tweens stay active and the count rises
        // by exactly one with each press.
        const int32_t before = manager->active->Count();
        game::Tween* tween = c.press();
        ASSERT_NE(tween, nullptr) << c.what;
        EXPECT_EQ(manager->active->Count(), before + 1) << c.what;
        EXPECT_EQ(tween->kind, c.kind) << c.what;
        if (c.duration > 0.0f)
            EXPECT_EQ(tween->duration, c.duration) << c.what;
        else
        {
            EXPECT_GE(tween->duration, game::TweenDemo::kShortest) << c.what;
            EXPECT_LE(tween->duration, game::TweenDemo::kLongest) << c.what;
        }
        EXPECT_EQ(tween->delay, c.delay) << c.what;
        EXPECT_EQ(tween->loopMode, c.loop) << c.what;
        EXPECT_EQ(tween->loopCount, c.loops) << c.what;
        EXPECT_EQ(tween->relative, c.relative) << c.what;
    }
    // Stopping them all writes their end values.
    demo->CancelAll();
    // The list is empty at once, with no further frame needed.
    EXPECT_EQ(manager->active->Count(), 0);
}

TEST_F(TweenDemoTest, TheFadesAndTheColoursEndWhereTheySayAndTell)
{
    Frames(12, 0.1);
    ScopedLogCapture log;
    demo->FadeOut();
    // The fade out waits 1 s before it starts, as the button table shows, so it gets 2.2 s; the
    // tweens without a delay get 1.1 s.
    Frames(22, 0.1);
    EXPECT_NEAR(Colour().a, 0.0f, 1e-5f);
    demo->FadeIn();
    Frames(11, 0.1);
    EXPECT_NEAR(Colour().a, 1.0f, 1e-5f);
    EXPECT_NE(log.All().find(game::texts::kTweenDemoFadedInLog), std::string::npos) << log.All();
    demo->ColorToBlue();
    Frames(11, 0.1);
    EXPECT_EQ(Colour().b, 1.0f);
    // Red was 1 in the white material, so this channel proves the change; blue was already at 1.
    EXPECT_EQ(Colour().r, 0.0f);
    EXPECT_NE(log.All().find(game::texts::kTweenDemoBlueLog), std::string::npos);
    demo->RedWithCallback();
    Frames(11, 0.1);
    EXPECT_EQ(Colour().r, 1.0f);
    EXPECT_NE(log.All().find(game::texts::kTweenDemoRedLog), std::string::npos);
    demo->MoveBy();
    Frames(11, 0.1);
    // The move is relative and the fly-in ended at x = 0, so it ends at 1.
    EXPECT_NEAR(transform->get_position().x, 1.0f, 1e-4f);
}
} // namespace
} // namespace tweentest

namespace tweentest
{
namespace
{
class TweenSequenceDemoTest : public TweenTest
{
protected:
    void SetUp() override
    {
        TweenTest::SetUp();
        transform = MakeRendered("Demo", ke::Color::White());
        demo = AddScript<game::TweenSequenceDemo>(
            *static_cast<::Transform*>(transform->cachedPtr)->GetGameObjectPtr());
        // Runs the first frame here, so that the demo has started before a test plays a sequence.
        Frame(0.1);
    }

    ke::Transform* transform = nullptr;
    game::TweenSequenceDemo* demo = nullptr;
};

TEST_F(TweenSequenceDemoTest, MovesAndTurnsRunAtTheirTimesAndTellWhenAllAreDone)
{
    ScopedLogCapture log;
    game::TweenSequence* sequence = demo->PlayMovesAndTurns();
    EXPECT_NE(log.All().find(game::texts::kTweenSequenceTurnsLog), std::string::npos);
    // Only the sum is checked, so the test does not depend on how many of the five are still
    // pending right after the call.
    EXPECT_EQ(sequence->entries->Count() + sequence->pending, 5);
    Frames(15, 0.1); // 1.5 s: the first turn has ended, the move runs on
    EXPECT_NEAR(transform->GetEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_GT(transform->get_position().x, 0.0f);
    EXPECT_LT(transform->get_position().x, 10.0f);
    EXPECT_EQ(log.All().find(game::texts::kTweenSequenceDoneLog), std::string::npos);
    // Together with the first 15 frames this makes 5.2 s, by which time the move has arrived and
    // the closing line is logged.
    Frames(37, 0.1);
    EXPECT_NEAR(transform->get_position().x, 10.0f, 1e-4f);
    EXPECT_NE(log.All().find(game::texts::kTweenSequenceDoneLog), std::string::npos) << log.All();
}

TEST_F(TweenSequenceDemoTest, MovesAndColoursInterleave)
{
    ScopedLogCapture log;
    game::TweenSequence* sequence = demo->PlayMovesAndColours();
    EXPECT_NE(log.All().find(game::texts::kTweenSequenceColoursLog), std::string::npos);
    EXPECT_EQ(sequence->entries->Count() + sequence->pending, 9);
    Frames(21, 0.1); // 2.1 s: the red change is over, the green one not begun
    const ke::Color red = Ref<ke::Material>(MaterialOf(transform))->GetMainColor();
    EXPECT_NEAR(red.r, 1.0f, 1e-4f);
    // White already has red at 1, so it is the green channel falling to 0 that shows the change
    // took place.
    EXPECT_NEAR(red.g, 0.0f, 1e-4f);
    Frames(40, 0.1);
    // After 61 frames, 6.1 s in all, nothing is active any more, so the values read below are
    // final.
    EXPECT_EQ(manager->active->Count(), 0);
    const ke::Vector3 p = transform->get_position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    EXPECT_EQ(Ref<ke::Material>(MaterialOf(transform))->GetMainColor().b, 1.0f);
}
} // namespace
} // namespace tweentest
