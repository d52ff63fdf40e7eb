// The screen fader over an overlay prefab from the resources, placed under the scene's UI root: scene
// starts, fades with callbacks (replaced ones never run), the delayed clear, the overlay made again after
// its scene went, and the faults of the game's data reported once per call.

#include "Game/GameTexts.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace screenfadertest
{
namespace
{
using game::ScreenFader;
using menustest::FadeListener;

// Differs from every opacity the tests set (0, 0.2, 0.8 and 1), so reading it back shows that the
// value came from the prefab and not from an earlier call.
constexpr float kPrefabOpacity = 0.3f;

class ScreenFaderTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The instance is static and would outlive the test with an overlay from a scene that is
        // gone. Clearing it here and in TearDown makes each test start with a new fader.
        ScreenFader::s_Instance = nullptr;
        root = &MakeObject(game::texts::kUiRootName);
        listener = FadeListener::New();
    }
    void TearDown() override
    {
        ScreenFader::s_Instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    // The overlay prefab: a sprite at the prefab's own opacity and a widget fader.
    void AddOverlayPrefab()
    {
        FaderParts prefab = MakeFader("Overlay", true, false);
        prefab.sprite->SetAlpha(kPrefabOpacity);
        // Tests call this themselves instead of SetUp, so that the missing-prefab test can begin
        // with nothing registered under this path.
        AddResource(game::texts::kScreenFaderOverlayPrefab, *prefab.object);
        prefabObject = prefab.object;
    }
    static ScreenFader* Fader() { return ScreenFader::GetInstance(); }
    // Needs an overlay that an earlier call such as SetOpacity or HideNow has already made, since
    // it reads through the reference directly.
    static bool OverlayShown() { return Fader()->overlay->get_activeInHierarchy(); }

    ::GameObject* root = nullptr;
    ::GameObject* prefabObject = nullptr;
    vantor::Ref<FadeListener> listener;
};

// Runs each timed test at the normal time scale and at one near zero. Both expect the same number
// of frames, so the fader must count unscaled time: at 0.0001, scaled time would need thousands of
// times as many frames and overrun the limit of 100.
class ScreenFaderTimeTest : public ScreenFaderTest, public ::testing::WithParamInterface<float>
{
};

TEST_P(ScreenFaderTimeTest, ASceneStartsDarkAndIsClearSixTenthsOfASecondLater)
{
    AddOverlayPrefab();
    SetTimeScale(GetParam());
    Fader()->SetOpacity(1.0f);
    Fader()->FadeInThen(nullptr, 0.6f);
    // Starting the fade must not change the opacity by itself; the first step comes with the next
    // frame.
    EXPECT_EQ(Fader()->GetOpacity(), 1.0f);
    EXPECT_TRUE(OverlayShown());
    // The overlay sits under the UI root at unit scale.
    vantor::Ref<kavraengine::Transform> parent(Fader()->overlay->get_transform()->get_parent());
    ASSERT_NE(parent.Get(), nullptr);
    EXPECT_EQ(parent->GetGameObject()->GetInstanceID(), root->GetInstanceID());
    // 0.6 s at 60 frames a second is 36 frames. The overlay being switched off marks the end, so a
    // clear screen leaves no active overlay behind.
    const int frames = FramesUntil([] { return !OverlayShown(); }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(Fader()->GetOpacity(), 0.0f);
}

TEST_P(ScreenFaderTimeTest, FadeOutThenRunsItsCallbackOnceWhenTheScreenIsDark)
{
    AddOverlayPrefab();
    SetTimeScale(GetParam());
    // Starts from a clear screen, so the fade out has the full way to go and takes its full 36
    // frames.
    Fader()->HideNow();
    Fader()->FadeOutThen(listener->Counting(), 0.6f);
    const int frames = FramesUntil([&] { return listener->calls > 0; }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(Fader()->GetOpacity(), 1.0f);
    // Further frames after the end would show a callback that is run again while the screen stays
    // dark.
    RunFrames(10);
    EXPECT_EQ(listener->calls, 1);
}

INSTANTIATE_TEST_SUITE_P(TimeScales, ScreenFaderTimeTest, ::testing::Values(1.0f, 0.0001f));

TEST_F(ScreenFaderTest, ASecondFadeOutThenReplacesTheFirstCallback)
{
    AddOverlayPrefab();
    Fader()->HideNow();
    vantor::Ref<FadeListener> first(FadeListener::New());
    Fader()->FadeOutThen(first->Counting(), 0.6f);
    RunFrames(10);
    // Ten of the first fade's 36 frames have passed, so its callback is still pending when it is
    // replaced. The 60 frames that follow would be ample for it to fire if it had been kept.
    Fader()->FadeOutThen(listener->Counting(), 0.6f);
    RunFrames(60);
    EXPECT_EQ(first->calls, 0);
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(ScreenFaderTest, FadeInAfterThenHoldsForTheDelayThenClears)
{
    AddOverlayPrefab();
    Fader()->SetOpacity(1.0f);
    // The fade time comes before the delay: 1.0 s of waiting is 60 frames and 0.5 s of fading is
    // 30, so the callback is due near frame 90. Frame 59 is the last one surely inside the wait.
    Fader()->FadeInAfterThen(listener->Counting(), 0.5f, 1.0f);
    RunFrames(59);
    EXPECT_EQ(Fader()->GetOpacity(), 1.0f);
    const int frames = FramesUntil([&] { return listener->calls > 0; }, 100);
    EXPECT_NEAR(59 + frames, 90, 2);
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(ScreenFaderTest, FadeToMovesFromTheCurrentOpacity)
{
    AddOverlayPrefab();
    Fader()->SetOpacity(0.2f);
    // The time depends on the distance: from 0.2 to 0.8 is 0.6 of the range, so at 1.0 s for the
    // full range it takes 0.6 s, or 36 frames. A fixed one-second fade would take 60.
    Fader()->FadeToThen(listener->Counting(), 0.8f, 1.0f);
    const int frames = FramesUntil([&] { return listener->calls > 0; }, 100);
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(Fader()->GetOpacity(), 0.8f);
    // An end short of fully clear keeps the overlay active.
    EXPECT_TRUE(OverlayShown());
}

TEST_F(ScreenFaderTest, TheOverlayIsMadeAgainAtThePrefabsOpacityAfterItsSceneWent)
{
    AddOverlayPrefab();
    Fader()->SetOpacity(1.0f);
    // This reference keeps the old script object for comparison after its scene object is
    // destroyed, which lets the test tell a new overlay from the old one.
    vantor::Ref<kavraengine::GameObject> first(Fader()->overlay);
    // The scene's UI root goes with everything under it; the next scene has a root of its own.
    DestroyGameObjectHierarchy(*root);
    RunFrame();
    EXPECT_FALSE(kavraengine::Object::Exists(first.Get()));
    root = &MakeObject(game::texts::kUiRootName);
    // The stored reference is not null at this point but its object no longer exists, so the check
    // has to ask for existence and not just for null.
    ASSERT_TRUE(Fader()->EnsureOverlay());
    EXPECT_NE(Fader()->overlay.Get(), first.Get());
    EXPECT_FLOAT_EQ(Fader()->GetOpacity(), kPrefabOpacity);
    Fader()->SetOpacity(1.0f);
    EXPECT_EQ(Fader()->GetOpacity(), 1.0f);
}

TEST_F(ScreenFaderTest, MissingPrefabOrRootFadesNothingAndTheNextCallTriesAgain)
{
    {
        ScopedLogCapture log;
        EXPECT_EQ(Fader()->GetOpacity(), 0.0f);
        Fader()->FadeOutThen(listener->Counting(), 0.6f);
        // One line for the read and one for the fade: each call looks for the prefab again and
        // reports it again.
        EXPECT_EQ(log.Count(), 2u);
        EXPECT_NE(log.All().find("the overlay prefab is missing"), std::string::npos);
    }
    // Well past the 36 frames of the requested fade, so a callback that was kept in spite of the
    // failure would have run by now.
    RunFrames(60);
    EXPECT_EQ(listener->calls, 0);
    // A prefab that is not a game object.
    AddTextResource(game::texts::kScreenFaderOverlayPrefab, "not an overlay");
    {
        ScopedLogCapture log;
        Fader()->SetOpacity(1.0f);
        EXPECT_NE(log.All().find("not a game object"), std::string::npos);
    }
    // Removes the text registered under the overlay's path before the real prefab takes its place.
    ResetResources();
    AddOverlayPrefab();
    DestroyGameObjectHierarchy(*root);
    RunFrame();
    {
        ScopedLogCapture log;
        Fader()->SetOpacity(1.0f);
        EXPECT_NE(log.All().find("no UI root"), std::string::npos);
    }
    root = &MakeObject(game::texts::kUiRootName);
    // The same fader instance recovers as soon as prefab and root are both there, so no failure
    // may be remembered.
    Fader()->SetOpacity(1.0f);
    EXPECT_EQ(Fader()->GetOpacity(), 1.0f);
}
} // namespace
} // namespace screenfadertest
