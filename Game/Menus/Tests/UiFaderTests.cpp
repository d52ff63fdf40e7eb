// The widget fader on the virtual clock: the fade table at time scales 1, 0.0001 and 0 (real time, the
// same frame counts), the delay, replaced fades, label-only faders, one callback per fade start and a
// callback's new fade left alone by the finished fade's label step.

#include <cmath>

#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace uifadertest
{
namespace
{
using game::UiFader;
using menustest::FadeListener;

class UiFaderTest : public menustest::MenuWidgetTest, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        SetTimeScale(GetParam());
        parts = MakeFader("Panel", true, false);
        listener = FadeListener::New();
    }
    bool Idle() { return parts.fader->state == UiFader::kIdle; }
    bool Active() { return parts.object->IsSelfActive(); }
    float Alpha() { return parts.sprite->GetAlpha(); }

    FaderParts parts;
    vantor::Ref<FadeListener> listener;
};

TEST_P(UiFaderTest, WakingFindsTheSpriteAndTheLabelOfItsObject)
{
    EXPECT_EQ(parts.fader->sprite.Get(), parts.sprite);
    EXPECT_EQ(parts.fader->label.Get(), nullptr);
    EXPECT_EQ(parts.fader->duration, 1.0f);
    EXPECT_TRUE(Idle());
}

TEST_P(UiFaderTest, FadeInOverSixTenthsFromZeroEndsAtExactlyOneAfterThirtySixFrames)
{
    parts.fader->SetAlpha(0.0f);
    EXPECT_FALSE(Active());
    parts.fader->FadeIn(listener->Counting(), 0.6f);
    EXPECT_TRUE(Active());
    const int frames = FramesUntil([&] { return Idle(); }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(Alpha(), 1.0f);
    EXPECT_EQ(listener->calls, 1);
    RunFrames(3);
    EXPECT_EQ(listener->calls, 1);
}

TEST_P(UiFaderTest, FadeFromTowardAHalfEndsAfterAFifthOfASecondAndStaysActive)
{
    parts.fader->SetAlpha(0.0f);
    parts.fader->FadeFrom(listener->Counting(), 0.5f, 0.4f);
    const int frames = FramesUntil([&] { return Idle(); }, 100);
    EXPECT_TRUE(frames == 12 || frames == 13) << frames;
    EXPECT_EQ(Alpha(), 0.5f);
    EXPECT_TRUE(Active());
    EXPECT_EQ(listener->calls, 1);
}

TEST_P(UiFaderTest, FadeOutFromAHalfEndsAfterSixTenthsDeactivatesAndCallsBackOnce)
{
    parts.fader->SetAlpha(0.5f);
    parts.fader->FadeOut(listener->Counting(), 1.2f);
    const int frames = FramesUntil([&] { return Idle(); }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Active());
    EXPECT_EQ(listener->calls, 1);
}

TEST_P(UiFaderTest, ADelayHoldsTheAlphaForItsSecondsThenTheFadeRuns)
{
    parts.fader->SetAlpha(1.0f);
    parts.fader->FadeOut(1.0f, 2.0f);
    RunFrames(119);
    EXPECT_EQ(Alpha(), 1.0f);
    RunFrames(3);
    EXPECT_LT(Alpha(), 1.0f);
    EXPECT_GT(Alpha(), 0.9f);
    // A fade that sets no delay of its own, started while a delay still runs, waits for the rest of it.
    parts.fader->SetAlpha(1.0f);
    parts.fader->FadeOut(1.0f, 1.0f);
    RunFrames(30);
    parts.fader->FadeFrom(0.2f, 1.0f);
    RunFrames(28);
    EXPECT_EQ(Alpha(), 1.0f);
    RunFrames(4);
    EXPECT_LT(Alpha(), 1.0f);
}

TEST_P(UiFaderTest, FadeFromTowardTheCurrentAlphaEndsInTheNextFrame)
{
    parts.fader->SetAlpha(0.7f);
    parts.fader->FadeFrom(listener->Counting(), 0.7f, 1.0f);
    RunFrame();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Alpha(), 0.7f);
    EXPECT_EQ(listener->calls, 1);
}

TEST_P(UiFaderTest, SetAlphaStopsAFadeWhoseCallbackThenNeverRuns)
{
    parts.fader->SetAlpha(0.0f);
    parts.fader->FadeIn(listener->Counting(), 1.0f);
    RunFrames(10);
    parts.fader->SetAlpha(0.3f);
    EXPECT_TRUE(Idle());
    RunFrames(100);
    EXPECT_EQ(Alpha(), 0.3f);
    EXPECT_EQ(listener->calls, 0);
    // A replaced fade never calls back either.
    vantor::Ref<FadeListener> first(FadeListener::New());
    parts.fader->FadeIn(first->Counting(), 1.0f);
    RunFrames(5);
    parts.fader->FadeOut(listener->Counting(), 0.1f);
    RunFrames(60);
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(listener->calls, 1);
}

TEST_P(UiFaderTest, DurationsOfZeroNegativeAndNaNEndInTheFirstStep)
{
    for (float seconds : {0.0f, -1.0f, std::nanf("")})
    {
        parts.fader->SetAlpha(0.2f);
        parts.fader->FadeIn(listener->Counting(), seconds);
        RunFrame();
        EXPECT_TRUE(Idle());
        EXPECT_EQ(Alpha(), 1.0f);
        parts.fader->FadeOut(listener->Counting(), seconds);
        RunFrame();
        EXPECT_EQ(Alpha(), 0.0f);
        EXPECT_FALSE(Active());
    }
    EXPECT_EQ(listener->calls, 6);
}

TEST_P(UiFaderTest, HideNowIsTransparentAndInactiveAtOnce)
{
    parts.fader->FadeIn(1.0f);
    RunFrames(5);
    parts.fader->HideNow();
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Alpha(), 0.0f);
    EXPECT_FALSE(Active());
}

TEST_P(UiFaderTest, ACallbackThatStartsAFadeOfALaterKindActsInTheSameFrame)
{
    // The fade in ends; its callback starts a fade out, stepped in the same frame.
    parts.fader->SetAlpha(0.99f);
    vantor::Ref<FadeListener> starter(FadeListener::New());
    starter->fader = parts.fader;
    parts.fader->FadeIn(starter->StartingFadeOut(), 1.0f);
    RunFrame();
    EXPECT_EQ(starter->calls, 1);
    EXPECT_EQ(parts.fader->state, UiFader::kFadingOut);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f - 1.0f / 60.0f);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, UiFaderTest, ::testing::Values(1.0f, 0.0001f, 0.0f));

class UiFaderFaultTest : public menustest::MenuWidgetTest
{
};

TEST_F(UiFaderFaultTest, SpriteAndLabelReachingZeroTogetherCallBackOnce)
{
    FaderParts parts = MakeFader("Popup", true, true);
    vantor::Ref<FadeListener> listener(FadeListener::New());
    parts.fader->SetAlpha(0.5f);
    parts.fader->FadeOut(listener->Counting(), 1.0f);
    RunFrames(60);
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(parts.sprite->GetAlpha(), 0.0f);
    EXPECT_EQ(parts.label->GetAlpha(), 0.0f);
    EXPECT_FALSE(parts.object->IsSelfActive());
}

TEST_F(UiFaderFaultTest, ACallbacksNewFadeIsNotUndoneByTheFinishedFadesLabelStep)
{
    FaderParts parts = MakeFader("Popup", true, true);
    vantor::Ref<FadeListener> starter(FadeListener::New());
    starter->fader = parts.fader;
    parts.fader->SetAlpha(0.5f);
    parts.fader->FadeOut(starter->StartingFadeIn(), 1.0f);
    RunFrames(31);
    // The sprite ended the fade out; the callback's fade in runs, on an active object, and its own
    // callback has not run.
    EXPECT_EQ(starter->calls, 1);
    EXPECT_EQ(parts.fader->state, UiFader::kFadingIn);
    EXPECT_TRUE(parts.object->IsSelfActive());
    EXPECT_GT(parts.label->GetAlpha(), 0.0f);
    RunFrames(70);
    EXPECT_EQ(starter->calls, 2);
    EXPECT_EQ(parts.sprite->GetAlpha(), 1.0f);
}

TEST_F(UiFaderFaultTest, ALabelOnlyFaderFadesOutAndRefusesToFadeIn)
{
    FaderParts parts = MakeFader("Caption", false, true);
    vantor::Ref<FadeListener> listener(FadeListener::New());
    parts.fader->SetAlpha(1.0f);
    {
        ScopedLogCapture log;
        parts.fader->FadeIn(listener->Counting(), 1.0f);
        parts.fader->FadeFrom(listener->Counting(), 0.5f, 1.0f);
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_NE(log.All().find("no sprite"), std::string::npos);
        EXPECT_EQ(parts.fader->GetAlpha(), 0.0f);
    }
    EXPECT_EQ(parts.fader->state, UiFader::kIdle);
    parts.fader->FadeOut(listener->Counting(), 0.5f);
    const int frames = FramesUntil([&] { return parts.fader->state == UiFader::kIdle; }, 100);
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_EQ(parts.label->GetAlpha(), 0.0f);
    EXPECT_FALSE(parts.object->IsSelfActive());
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(UiFaderFaultTest, ADestroyedSpriteIsSkippedAndFoundAgainBySetAlpha)
{
    FaderParts parts = MakeFader("Panel", true, false);
    vantor::Ref<FadeListener> listener(FadeListener::New());
    parts.fader->SetAlpha(0.0f);
    parts.fader->FadeIn(listener->Counting(), 1.0f);
    RunFrames(5);
    kavraengine::Object::DestroyImmediate(parts.sprite);
    RunFrames(100);
    EXPECT_EQ(listener->calls, 0);
    uikit::UISprite* fresh = AddBehaviour<uikit::UISprite>(*parts.object);
    parts.fader->SetAlpha(0.4f);
    EXPECT_EQ(parts.fader->sprite.Get(), fresh);
    EXPECT_EQ(fresh->GetAlpha(), 0.4f);
}
} // namespace
} // namespace uifadertest
