// The kit's tweens in runs of the player on the virtual clock (frames of 1/60 s): timing on the real frame
// time, delays, styles, resets, the finished list with edits inside it, the values of each tween class and
// bad input.

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"

namespace uikittest
{
namespace
{
class UiKitTweenRun : public UiKitRunTest
{
protected:
    // A widget "W" on the panel with an alpha tween 0 -> 1 of the duration and delay.
    uikit::TweenAlpha* MakeAlphaTween(float duration, float delay = 0.0f)
    {
        GameObject& object = MakeButton("W", *panelObject, 0, 0, 100, 60, 1);
        auto* tween = AddKit<uikit::TweenAlpha>(object);
        tween->from = 0.0f;
        tween->to = 1.0f;
        tween->duration = duration;
        tween->delay = delay;
        return tween;
    }

    static UiKitProbe* ProbeOn(const std::string& path)
    {
        GameObject* object = Find(path);
        return object != nullptr ? uikit::FindKit<UiKitProbe>(*object) : nullptr;
    }

    static bool Enabled(uikit::UITween* tween) { return NativeOf(tween).GetEnabled(); }
};

// What a run of an alpha tween showed: the frame of its last step (the one before the first whose hook
// sees it stopped), the alpha then, and whether the alpha read every frame never fell.
struct TweenTiming
{
    int endFrame = -1;
    float endAlpha = -1.0f;
    float lastFactor = -1.0f;
    bool monotonic = true;
};

TEST_F(UiKitTweenRun, AlphaTweenTakesItsRealDurationAtAnyTimeScale)
{
    struct Case
    {
        const char* name;
        float timeScale;
        bool ignoreTimeScale;
        float delay;
        int endFrame; // -1: still running at frame 90
    };
    const Case cases[] = {
        {"time scale 1", 1.0f, true, 0.0f, 36},
        {"time scale 0.0001 on real time", 0.0001f, true, 0.0f, 36},
        {"time scale 0.0001 on game time", 0.0001f, false, 0.0f, -1},
        {"a delay of 0.2 s", 1.0f, true, 0.2f, 48},
        {"a delay at time scale 0.0001", 0.0001f, true, 0.2f, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uikit::TweenAlpha* tween = nullptr;
        TweenTiming seen;
        float previous = -1.0f;
        std::vector<JourneyRow> rows;
        for (int frame = 3; frame <= 90; ++frame)
            rows.push_back({frame, {}, [&, frame]
                            {
                                const float alpha = tween->GetValue();
                                if (alpha < previous)
                                    seen.monotonic = false;
                                previous = alpha;
                                seen.lastFactor = tween->GetTweenFactor();
                                if (seen.endFrame < 0 && !Enabled(tween))
                                {
                                    seen.endFrame = frame - 1;
                                    seen.endAlpha = alpha;
                                }
                            }});
        const auto build = [&]
        {
            tween = MakeAlphaTween(0.6f, c.delay);
            tween->ignoreTimeScale = c.ignoreTimeScale;
            tween->SetValue(0.0f);
            NativeOf(tween).SetEnabled(false);
        };
        // The scale set in frame 1 holds from frame 2 on; the play starts in frame 2, so the frame of its
        // last step less one is the count of its frames.
        rows.push_back({1, [&] { kavraengine::Time::set_timeScale(c.timeScale); }, {}});
        rows.push_back({2, [&] { tween->PlayForward(); }, {}});
        const shelltest::RunResult result = RunFixedStep(build, rows, 91);
        EXPECT_EQ(result.status, 0) << result.log;
        if (c.endFrame < 0)
        {
            EXPECT_EQ(seen.endFrame, -1);
            EXPECT_LT(seen.lastFactor, 0.01f);
        }
        else
        {
            EXPECT_NEAR(seen.endFrame - 1, c.endFrame, 1);
            EXPECT_EQ(seen.endAlpha, 1.0f);
            EXPECT_EQ(seen.lastFactor, 1.0f);
        }
        EXPECT_TRUE(seen.monotonic);
    }
    kavraengine::Time::set_timeScale(1.0f);
}

TEST_F(UiKitTweenRun, StylesResetsAndPlaysStepByStep)
{
    // Steps of 0.3 s on a 1 s tween driven by hand (the tween switched off, so its own update stays out).
    struct Case
    {
        const char* name;
        uikit::TweenStyle style;
        bool reverseFirst;
        std::vector<float> factors;
        bool endsEnabled;
    };
    const Case cases[] = {
        {"once", uikit::TweenStyle::Once, false, {0.3f, 0.6f, 0.9f, 1.0f}, false},
        {"loop", uikit::TweenStyle::Loop, false, {0.3f, 0.6f, 0.9f, 0.2f, 0.5f}, true},
        {"ping-pong", uikit::TweenStyle::PingPong, false, {0.3f, 0.6f, 0.9f, 0.8f, 0.5f, 0.2f, 0.1f, 0.4f}, true},
        {"reverse before any play starts from the end", uikit::TweenStyle::Once, true, {0.7f, 0.4f, 0.1f, 0.0f},
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> factors;
        bool endsEnabled = true;
        float endAlpha = -1.0f;
        const auto build = [&]
        {
            uikit::TweenAlpha* tween = MakeAlphaTween(1.0f);
            tween->style = c.style;
            if (c.reverseFirst)
                tween->PlayReverse();
            for (size_t i = 0; i < c.factors.size(); ++i)
            {
                NativeOf(tween).SetEnabled(false);
                tween->Step(0.3f);
                factors.push_back(tween->GetTweenFactor());
            }
            endsEnabled = Enabled(tween);
            endAlpha = tween->GetValue();
        };
        const shelltest::RunResult result = RunFixedStep(build, {}, 2);
        EXPECT_EQ(result.status, 0) << result.log;
        ASSERT_EQ(factors.size(), c.factors.size());
        for (size_t i = 0; i < factors.size(); ++i)
            EXPECT_NEAR(factors[i], c.factors[i], 1e-5f) << "step " << i;
        if (c.style == uikit::TweenStyle::Once)
        {
            EXPECT_FALSE(endsEnabled);
            EXPECT_EQ(endAlpha, c.reverseFirst ? 0.0f : 1.0f);
        }
    }
}

TEST_F(UiKitTweenRun, ResetPlayToggleAndEnableOnTheVirtualClock)
{
    uikit::TweenAlpha* tween = nullptr;
    const auto build = [&]
    {
        tween = MakeAlphaTween(0.5f);
        NativeOf(tween).SetEnabled(false);
    };
    const std::vector<JourneyRow> rows = {
        // Enabling plays it.
        {2, [&] { NativeOf(tween).SetEnabled(true); }, {}},
        {8, {}, [&] { EXPECT_NEAR(tween->GetTweenFactor(), 6.0f / 30.0f, 0.04f); }},
        // Reverse from where it is.
        {8, [&] { tween->PlayReverse(); }, [&] { EXPECT_EQ(tween->GetDirection(), -1); }},
        {11, {}, [&] { EXPECT_NEAR(tween->GetTweenFactor(), 3.0f / 30.0f, 0.04f); }},
        // Reset in reverse: the factor and the value of the end at once.
        {11, [&] { tween->ResetToBeginning(); }, [&]
         {
             EXPECT_EQ(tween->GetTweenFactor(), 1.0f);
             EXPECT_EQ(tween->GetValue(), 1.0f);
         }},
        {50, {}, [&]
         {
             EXPECT_FALSE(Enabled(tween));
             EXPECT_EQ(tween->GetTweenFactor(), 0.0f);
             EXPECT_EQ(tween->GetValue(), 0.0f);
         }},
        // Toggle from the start of the reverse: forward again, to the end.
        {50, [&] { tween->Toggle(); }, [&] { EXPECT_TRUE(Enabled(tween)); }},
        {90, {}, [&]
         {
             EXPECT_FALSE(Enabled(tween));
             EXPECT_EQ(tween->GetValue(), 1.0f);
         }},
        // Playing forward again at the end starts over from the beginning; the from and to of this play are
        // the ones rewritten before it.
        {90, [&]
         {
             tween->from = 0.25f;
             tween->to = 0.75f;
             tween->PlayForward();
         },
         {}},
        {130, {}, [&]
         {
             EXPECT_FALSE(Enabled(tween));
             EXPECT_EQ(tween->GetValue(), 0.75f);
         }},
    };
    const shelltest::RunResult result = RunFixedStep(build, rows, 131);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitTweenRun, FinishedListRunsOncePerEndWithEditsInside)
{
    uikit::TweenAlpha* tween = nullptr;
    const auto build = [&]
    {
        tween = MakeAlphaTween(0.1f);
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        probe->list = tween->onFinished;
        probe->selfCallback = probe->Callback("FinishedThenReverse");
        probe->otherCallback = probe->Callback("Other");
        tween->SetOnFinished(probe->Callback("Finished"));
        tween->AddOnFinished(probe->selfCallback.ptr);
        // No duplicates.
        tween->AddOnFinished(probe->Callback("Finished"));
        tween->AddOnFinished(uikit::EventDelegate::New(probe->Callback("Finished")));
    };
    const std::vector<JourneyRow> rows = {
        {20, {}, [&]
         {
             // The forward end ran the copy of the list (the reverse it started is under way or done).
             EXPECT_EQ(HeardBy("Listener"),
                       (Heard{"Finished TweenAlpha forward 1", "FinishedThenReverse TweenAlpha forward 1",
                              "Finished TweenAlpha reverse 0", "Other"}));
             EXPECT_EQ(uikit::UITween::current.ptr, nullptr);
             EXPECT_FALSE(Enabled(tween));
             EXPECT_EQ(tween->onFinished->Count(), 2);
         }},
        {40, {}, [&] { EXPECT_EQ(HeardBy("Listener").size(), 4u); }},
        // SetOnFinished replaces the list.
        {40, [&]
         {
             UiKitProbe* probe = ProbeOn("UI Root/Listener");
             tween->SetOnFinished(probe->Callback("Other"));
             tween->PlayForward();
         },
         {}},
        {60, {}, [&]
         {
             EXPECT_EQ(HeardBy("Listener").size(), 5u);
             EXPECT_EQ(HeardBy("Listener").back(), "Other");
         }},
        // RemoveOnFinished of a delegate that is not in the list changes nothing.
        {60, [&] { tween->RemoveOnFinished(uikit::EventDelegate::New(nullptr)); },
         [&] { EXPECT_EQ(tween->onFinished->Count(), 1); }},
    };
    const shelltest::RunResult result = RunFixedStep(build, rows, 61);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitTweenRun, EveryTweenClassEndsOnItsEndValueExactly)
{
    struct Seen
    {
        Vector3f scale, position, world;
        kavraengine::Color color{};
        int width = 0, height = 0;
        float alpha = -1.0f;
    } seen;
    const auto build = [&]
    {
        GameObject& object = MakeButton("W", *panelObject, 0, 0, 100, 60, 1);
        auto* scale = AddKit<uikit::TweenScale>(object);
        scale->from = kavraengine::Vector3{1, 1, 1};
        scale->to = kavraengine::Vector3{0.1f, 0.7f, 1.3f};
        auto* position = AddKit<uikit::TweenPosition>(object);
        position->from = kavraengine::Vector3{0, 0, 0};
        position->to = kavraengine::Vector3{10.1f, -20.3f, 0.7f};
        position->duration = 0.3f;
        position->method = uikit::TweenMethod::EaseInOut;
        auto* color = AddKit<uikit::TweenColor>(object);
        color->from = kavraengine::Color{1, 1, 1, 1};
        color->to = kavraengine::Color{0.1f, 0.2f, 0.3f, 0.7f};
        color->method = uikit::TweenMethod::EaseIn;
        auto* width = AddKit<uikit::TweenWidth>(object);
        width->from = 100;
        width->to = 37;
        width->method = uikit::TweenMethod::EaseOut;
        auto* height = AddKit<uikit::TweenHeight>(object);
        height->from = 60;
        height->to = 9;
        height->duration = 0.0f;
        // World space on a second object under a moved parent.
        GameObject& parent = MakeObject("Moved", panelObject, kUiLayer);
        parent.GetTransform().SetLocalPosition(Vector3f(50, 50, 0));
        GameObject& child = MakeButton("Child", parent, 0, 0, 10, 10, 1, false);
        auto* world = AddKit<uikit::TweenPosition>(child);
        world->worldSpace = true;
        world->from = kavraengine::Vector3{0, 0, 0};
        world->to = kavraengine::Vector3{3.3f, 4.4f, 0};
        world->duration = 0.2f;
        // An animation curve without keys eases linearly.
        auto* alpha = AddKit<uikit::TweenAlpha>(child);
        alpha->animationCurve = kavraengine::AnimationCurve::New();
        alpha->from = 0.3f;
        alpha->to = 0.9f;
    };
    const std::vector<JourneyRow> rows = {
        {31, {}, [&]
         {
             GameObject* object = Find("UI Root/Panel/W");
             ASSERT_NE(object, nullptr);
             auto* widget = uikit::FindKit<uikit::UIWidget>(*object);
             auto* alpha = uikit::FindKit<uikit::TweenAlpha>(*Find("UI Root/Panel/Moved/Child"));
             EXPECT_NEAR(alpha->GetTweenFactor(), 0.5f, 0.03f);
             EXPECT_NEAR(alpha->GetValue(), 0.6f, 0.02f);
             EXPECT_EQ(widget->GetHeight(), 9); // a duration of 0 ends at its first step
         }},
        {70, {}, [&]
         {
             GameObject* object = Find("UI Root/Panel/W");
             ASSERT_NE(object, nullptr);
             seen.scale = object->GetTransform().GetLocalScale();
             seen.position = object->GetTransform().GetLocalPosition();
             seen.world = Find("UI Root/Panel/Moved/Child")->GetTransform().GetPosition();
             auto* widget = uikit::FindKit<uikit::UIWidget>(*object);
             seen.color = widget->mColor;
             seen.width = widget->GetWidth();
             seen.height = widget->GetHeight();
             seen.alpha = uikit::FindKit<uikit::TweenAlpha>(*Find("UI Root/Panel/Moved/Child"))->GetValue();
         }},
    };
    const shelltest::RunResult result = RunFixedStep(build, rows, 71);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(seen.scale, Vector3f(0.1f, 0.7f, 1.3f));
    EXPECT_EQ(seen.position, Vector3f(10.1f, -20.3f, 0.7f));
    EXPECT_NEAR(seen.world.x, 3.3f, 1e-4f);
    EXPECT_NEAR(seen.world.y, 4.4f, 1e-4f);
    EXPECT_EQ(seen.color.r, 0.1f);
    EXPECT_EQ(seen.color.g, 0.2f);
    EXPECT_EQ(seen.color.b, 0.3f);
    EXPECT_EQ(seen.color.a, 0.7f);
    EXPECT_EQ(seen.width, 37);
    EXPECT_EQ(seen.height, 9);
    EXPECT_EQ(seen.alpha, 0.9f);
}

TEST_F(UiKitTweenRun, BadDurationsAndAMissingTarget)
{
    std::vector<int> endFrames;
    std::vector<float> endAlphas;
    std::vector<uikit::TweenAlpha*> tweens;
    uikit::TweenColor* orphan = nullptr;
    const float durations[] = {0.0f, -1.0f, NAN, INFINITY};
    const auto build = [&]
    {
        int i = 0;
        for (float duration : durations)
        {
            const std::string name = "W" + std::to_string(i++);
            GameObject& object = MakeButton(name.c_str(), *panelObject, 0, 0, 10, 10, 1, false);
            auto* tween = AddKit<uikit::TweenAlpha>(object);
            tween->from = 0.0f;
            tween->to = 0.5f;
            tween->duration = duration;
            tweens.push_back(tween);
            endFrames.push_back(-1);
            endAlphas.push_back(-1.0f);
        }
        // A colour tween on an object without a widget: nothing applied, one log line.
        GameObject& bare = MakeObject("Bare", rootObject, kUiLayer);
        orphan = AddKit<uikit::TweenColor>(bare);
        orphan->duration = 0.05f;
    };
    std::vector<JourneyRow> rows;
    for (int frame = 2; frame <= 10; ++frame)
        rows.push_back({frame, {}, [&, frame]
                        {
                            for (size_t i = 0; i < tweens.size(); ++i)
                                if (endFrames[i] < 0 && !Enabled(tweens[i]))
                                {
                                    endFrames[i] = frame - 1;
                                    endAlphas[i] = tweens[i]->GetValue();
                                }
                        }});
    const shelltest::RunResult result = RunFixedStep(build, rows, 11);
    EXPECT_EQ(result.status, 0) << result.log;
    // 0, below 0 and NaN end at the first step with the end value; an endless duration never moves.
    EXPECT_EQ(endFrames, (std::vector<int>{1, 1, 1, -1}));
    EXPECT_EQ(endAlphas[0], 0.5f);
    EXPECT_EQ(endAlphas[1], 0.5f);
    EXPECT_EQ(endAlphas[2], 0.5f);
    size_t reports = 0;
    for (size_t at = result.log.find("has no UIWidget"); at != std::string::npos;
         at = result.log.find("has no UIWidget", at + 1))
        ++reports;
    EXPECT_EQ(reports, 1u) << result.log;
}
} // namespace
} // namespace uikittest
