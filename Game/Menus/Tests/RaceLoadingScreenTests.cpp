// The race loading screen on the virtual clock: one prefab per step (0.1 s of game time before the first,
// a frame apart after it), the objects by name, the refused second name, the bar's fade and its callback
// once, the covers' reveal by fill or by alpha, the empty queue and a path with no resource.

#include <string>

#include "Game/GameTexts.h"
#include "Game/Menus/Prefabs/RacePrefabs.h"
#include "Game/Menus/Race/RaceLoadingScreen.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace raceloadingtest
{
namespace
{
namespace ke = kavraengine;
using game::RaceLoadingScreen;
using servicestest::S;
using servicestest::Utf8;
using vantor::Ref;

// Each test gets a screen fresh from its builder, with a separate counter on each of its three
// callbacks, so their order and number can be told apart. The screen destroys itself at the end of
// its reveal, and the reference held here lets tests read its fields even then.
class RaceLoadingScreenTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        screen = game::RacePrefabs::BuildLoadingScreen();
        loadedCalls = servicestest::NewCounter();
        barCalls = servicestest::NewCounter();
        finishedCalls = servicestest::NewCounter();
        screen->onLoaded = servicestest::CountingAction(loadedCalls.Get());
        screen->onBarHidden = servicestest::CountingAction(barCalls.Get());
        screen->onFinished = servicestest::CountingAction(finishedCalls.Get());
        // Three resources that load as game objects, and one below that exists but is a text.
        // "Race/Missing", used by the last test, is left out on purpose.
        for (const char* name : {"Race/One", "Race/Two", "Race/Three"})
            AddResource(name, MakeObject(name));
        AddTextResource("Race/Notes", "not a game object");
    }
    void TearDown() override
    {
        // The builder leaves the screen in this static, as the first test checks, so it is cleared
        // for the next test.
        RaceLoadingScreen::instance = nullptr;
        MenuWidgetTest::TearDown();
    }
    // To be called before Begin: a screen that begins with an empty queue counts as loaded at
    // once.
    void QueueThree()
    {
        screen->Enqueue(S("Race/One"), S("one"));
        screen->Enqueue(S("Race/Two"), S("two"));
        screen->Enqueue(S("Race/Three"), S("three"));
    }
    bool ScreenExists() { return ke::Object::Exists(screen.Get()); }

    Ref<RaceLoadingScreen> screen;
    Ref<servicestest::CallCounter> loadedCalls;
    Ref<servicestest::CallCounter> barCalls;
    Ref<servicestest::CallCounter> finishedCalls;
};

TEST_F(RaceLoadingScreenTest, ThreePrefabsFillTheBarOnThreeSuccessiveStepsTheFirstATenthOfASecondAfterBegin)
{
    EXPECT_EQ(RaceLoadingScreen::instance.Get(), screen.Get());
    QueueThree();
    screen->Begin();
    const float begun = ke::Time::get_time();
    const int frames = FramesUntil([&] { return screen->loadedCount > 0; }, 60);
    // The small allowance covers single-precision rounding in the difference of two clock
    // readings.
    EXPECT_GE(ke::Time::get_time() - begun, 0.1f - 1e-4f);
    // At 60 frames a second 0.1 s is 6 frames; the limit leaves two to spare.
    EXPECT_LE(frames, 8);
    // Progress is the loaded count over the queued count, here 1 of 3, and the bar shows the same
    // value.
    EXPECT_FLOAT_EQ(screen->progress, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Ref<uikit::UIProgressBar>(screen->progressBar)->GetValue(), 1.0f / 3.0f);
    EXPECT_FALSE(screen->loaded);
    RunFrame();
    EXPECT_EQ(screen->loadedCount, 2);
    EXPECT_FLOAT_EQ(screen->progress, 2.0f / 3.0f);
    EXPECT_EQ(loadedCalls->calls, 0);
    RunFrame();
    EXPECT_EQ(screen->loadedCount, 3);
    EXPECT_EQ(screen->progress, 1.0f);
    EXPECT_TRUE(screen->loaded);
    EXPECT_EQ(loadedCalls->calls, 1);
    // More frames after the end must not report the loading again.
    RunFrames(3);
    EXPECT_EQ(loadedCalls->calls, 1);
    EXPECT_EQ(screen->loadedObjects->Count(), 3);
}

TEST_F(RaceLoadingScreenTest, LoadedObjectsByNameAndTheRefusedSecondName)
{
    {
        ScopedLogCapture log;
        EXPECT_EQ(screen->Enqueue(S("Race/One"), S("one")), 0);
        EXPECT_EQ(screen->Enqueue(S("Race/Notes"), S("notes")), 1);
        // The path is another one, but the name "one" is taken, and it is the name that has to be
        // unique. The call returns 0, the index the name already has, and adds nothing.
        EXPECT_EQ(screen->Enqueue(S("Race/Two"), S("one")), 0);
        ASSERT_EQ(log.Count(), 1u);
        EXPECT_NE(log.All().find(std::string(game::texts::kRaceLoadingDuplicateLog) + "one"), std::string::npos);
    }
    // Two of the three calls were accepted, and paths and count stay in step.
    EXPECT_EQ(screen->itemCount, 2);
    EXPECT_EQ(screen->resourcePaths->Count(), 2);
    EXPECT_EQ(screen->GetLoadedObject(S("one")), nullptr) << "not loaded yet";
    screen->Begin();
    FramesUntil([&] { return screen->loaded; }, 60);
    ASSERT_TRUE(screen->loaded);
    Ref<ke::GameObject> one = screen->GetLoadedObject(S("one"));
    ASSERT_NE(one.Get(), nullptr);
    EXPECT_EQ(Utf8(one->get_name()), "Race/One(Clone)");
    // The text asset was instantiated but is no game object: its entry is empty; a name never queued: none.
    EXPECT_EQ(screen->loadedObjects->Count(), 2);
    // The entry is kept though it is null, so that positions in this list still match the order of
    // the queue.
    EXPECT_EQ(screen->loadedObjects->At(1).Get(), nullptr);
    EXPECT_EQ(screen->GetLoadedObject(S("notes")), nullptr);
    EXPECT_EQ(screen->GetLoadedObject(S("never")), nullptr);
}

TEST_F(RaceLoadingScreenTest, TitlePictureAndSubtitle)
{
    screen->SetTitle(S("Harbour Loop"));
    screen->SetSubtitle(S("Vento GT"));
    screen->SetPicture(S("7"));
    // The title is put in capitals, the subtitle stays as given, and the picture's name gets a
    // prefix in front of the "7".
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->titleLabel)->GetText()), "HARBOUR LOOP");
    EXPECT_EQ(Utf8(Ref<uikit::UILabel>(screen->subtitleLabel)->GetText()), "Vento GT");
    EXPECT_EQ(Utf8(Ref<uikit::UISprite>(screen->pictureSprite)->GetSpriteName()),
              std::string(game::texts::kRaceLoadingPicturePrefix) + "7");
}

// Reveal mode 1 opens the covers by their fill amounts, mode 0 by their alphas.
class RaceLoadingRevealTest : public RaceLoadingScreenTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(RaceLoadingRevealTest, BarFadesOverTwoSecondsThenTheCoversOpenOverTwoMore)
{
    // Set after the build and before Begin, well before the reveal that reads it.
    screen->revealMode = GetParam();
    QueueThree();
    screen->Begin();
    FramesUntil([&] { return screen->loaded; }, 60);
    ASSERT_TRUE(screen->loaded);
    Ref<uikit::UIProgressBar> bar = screen->progressBar;
    Ref<ke::GameObject> barObject = bar->GetGameObject();
    Ref<uikit::UISprite> coverA = screen->coverA;
    Ref<uikit::UISprite> coverB = screen->coverB;
    // Reads whichever value the current mode moves; both run from 1, closed, to 0, open.
    auto cover = [&](uikit::UISprite* sprite) {
        return GetParam() == 1 ? sprite->GetFillAmount() : sprite->GetAlpha();
    };

    // One second at 60 frames a second, the middle of the bar's fade, so its alpha must lie
    // strictly between the ends.
    RunFrames(60);
    EXPECT_GT(bar->GetAlpha(), 0.0f);
    EXPECT_LT(bar->GetAlpha(), 1.0f);
    EXPECT_EQ(cover(coverB.Get()), 1.0f) << "the covers wait for the bar";
    const int hidden = FramesUntil([&] { return barCalls->calls > 0; }, 120);
    // The 60 frames already run are added back, giving the full two seconds.
    EXPECT_NEAR(60 + hidden, 120, 2);
    EXPECT_FALSE(barObject->get_activeSelf());
    EXPECT_EQ(bar->GetAlpha(), 0.0f);

    RunFrames(60);
    EXPECT_EQ(barCalls->calls, 1) << "once, when the bar first reached 0";
    EXPECT_GT(cover(coverA.Get()), 0.0f);
    EXPECT_LT(cover(coverA.Get()), 1.0f);
    EXPECT_EQ(cover(coverA.Get()), cover(coverB.Get()));
    EXPECT_TRUE(ScreenExists());
    const int finished = FramesUntil([&] { return finishedCalls->calls > 0; }, 120);
    // The parts are 60 + hidden for the bar and 60 + finished for the covers, together about four
    // seconds.
    EXPECT_NEAR(120 + hidden + finished, 240, 3);
    // The screen may still exist while its last callback runs; it has to be gone a frame later.
    RunFrame();
    EXPECT_FALSE(ScreenExists());
    EXPECT_EQ(finishedCalls->calls, 1);
    EXPECT_EQ(barCalls->calls, 1);
    // The loaded objects stay in the scene.
    EXPECT_TRUE(ke::Object::Exists(Ref<ke::GameObject>(screen->loadedObjects->At(0)).Get()));
}

INSTANTIATE_TEST_SUITE_P(Modes, RaceLoadingRevealTest, ::testing::Values(1, 0));

TEST_F(RaceLoadingScreenTest, AnEmptyQueueIsLoadedAtOnce)
{
    screen->Begin();
    EXPECT_TRUE(screen->loaded);
    EXPECT_EQ(loadedCalls->calls, 1);
    EXPECT_EQ(Ref<uikit::UIProgressBar>(screen->progressBar)->GetValue(), 1.0f);
    EXPECT_EQ(screen->GetLoadedObject(S("track")), nullptr);
    const int finished = FramesUntil([&] { return finishedCalls->calls > 0; }, 300);
    // With nothing to load, the bar's 120 frames and the covers' 120 still run in full.
    EXPECT_NEAR(finished, 240, 3);
    EXPECT_EQ(barCalls->calls, 1);
}

TEST_F(RaceLoadingScreenTest, APathWithNoResourceStopsLoadingThere)
{
    screen->Enqueue(S("Race/One"), S("one"));
    screen->Enqueue(S("Race/Missing"), S("missing"));
    screen->Enqueue(S("Race/Two"), S("two"));
    ScopedLogCapture log;
    screen->Begin();
    // Ample time for all three steps, so a count of 1 means that loading has ended and is not just
    // slow.
    RunFrames(30);
    EXPECT_EQ(screen->loadedCount, 1);
    EXPECT_FALSE(screen->loaded);
    EXPECT_EQ(loadedCalls->calls, 0);
    EXPECT_NE(screen->GetLoadedObject(S("one")), nullptr);
    // This resource exists, but its turn never comes: the exception at the second entry ends the
    // loading, and neither the loaded flag nor the callback follows.
    EXPECT_EQ(screen->GetLoadedObject(S("two")), nullptr);
    EXPECT_NE(log.All().find("Exception"), std::string::npos) << log.All();
}
} // namespace
} // namespace raceloadingtest
