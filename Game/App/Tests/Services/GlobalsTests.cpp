// The global settings, the screen-aspect classes, the fixed step, the animation scrubber's pose and the
// application manager's quit prompt on the rig's frames.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Game/App/Globals/AnimationScrubber.h"
#include "Game/App/Globals/AppManager.h"
#include "Game/App/Globals/FixedStepConstants.h"
#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Sound/SoundManager.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Popups/PopupManager.h"
#include "Game/Menus/Popups/ScreenFader.h"
#include "Game/Menus/Tests/Support/PopupRig.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Game/Vehicle/CarSteering.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Platform/Vantor/CoreLibrary/DateTime.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/Tests/RaisedException.h"

namespace servicestest
{
namespace
{
using game::GameGlobals;
using scriptingtest::Catch;

// The screen size the fake host functions report. It lives outside the fixture so that lambdas
// without captures can read it, and it keeps its last value between tests, so a test that depends
// on it calls UseScreen first.
int s_ScreenWidth = 0;
int s_ScreenHeight = 0;

// Puts a fake screen under the managed API and undoes the process-wide changes afterwards: the
// screen functions, the test clock and the static fields of GameGlobals. Tests can therefore write
// those statics without restoring them.
class GlobalsTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = [] { return s_ScreenWidth; };
        screen.height = [] { return s_ScreenHeight; };
        SetScreenHostFunctions(&screen);
    }
    void TearDown() override
    {
        SetScreenHostFunctions(nullptr);
        vantor::DateTime::ClearTestNow();
        // Running the class initialiser again puts the static fields back to their defaults, so a
        // GraphicsLevel of 2 left by one test is 1 again for the next.
        RunClassInitializerAgain(vantor::ClassOf<GameGlobals>());
        ServicesTest::TearDown();
    }
    static void UseScreen(int width, int height)
    {
        s_ScreenWidth = width;
        s_ScreenHeight = height;
    }
};

TEST_F(GlobalsTest, TheInitialiserSetsTheTablesDefaults)
{
    // Two values are moved off their defaults first, so the checks below show that the initialiser
    // writes them: the level must go from 2 back to 1 and the history from one entry to none.
    GameGlobals::GraphicsLevel = 2;
    GameGlobals::SceneHistory->Add(vantor::StringNew("Menu"));
    RunClassInitializerAgain(vantor::ClassOf<GameGlobals>());
    EXPECT_EQ(Utf8(GameGlobals::StampText.Get()), game::texts::kStampText);
    EXPECT_EQ(Utf8(GameGlobals::BoardKeySuffix.Get()), game::texts::kBoardKeySuffix);
    EXPECT_EQ(Utf8(GameGlobals::AdServiceId.Get()), game::texts::kAdServiceId);
    EXPECT_TRUE(GameGlobals::ProfileExists);
    EXPECT_EQ(GameGlobals::LanguageIndex, 0);
    EXPECT_EQ(GameGlobals::GraphicsLevel, 1);
    EXPECT_EQ(GameGlobals::RacePhase, 0);
    EXPECT_TRUE(GameGlobals::CameraTiltOption);
    EXPECT_TRUE(GameGlobals::TargetChecksEnabled);
    EXPECT_EQ(GameGlobals::SceneHistory->Count(), 0);
    EXPECT_FALSE(GameGlobals::RaceActive);
    EXPECT_TRUE(GameGlobals::TrackLightmapsEnabled);
    // Pins the field's width at compile time, because the comparison with 80 would also pass for a
    // wider integer.
    static_assert(std::is_same_v<decltype(GameGlobals::TouchButtonShade), uint8_t>);
    EXPECT_EQ(GameGlobals::TouchButtonShade, 80);
    EXPECT_EQ(GameGlobals::TouchSteerRange, 30.0f);
    // The live steering values start at 0 while their separate defaults, checked further down, are
    // 0.35 and 100. Only the touch range starts equal to its default, 30.
    EXPECT_EQ(GameGlobals::ReservedSteerValue, 0.0f);
    EXPECT_EQ(GameGlobals::SteerResponse, 0.0f);
    EXPECT_EQ(GameGlobals::FrameRateOption, 1);
    EXPECT_EQ(GameGlobals::DetailLevel, 1);
    EXPECT_EQ(GameGlobals::LastRaceSetting, 2);
    EXPECT_FALSE(GameGlobals::GarageToggleA);
    EXPECT_TRUE(GameGlobals::GarageToggleB);
    EXPECT_FALSE(GameGlobals::SavingEnabled);
    EXPECT_FALSE(GameGlobals::RatingOfferShown);
    EXPECT_EQ(GameGlobals::TouchSteerRangeDefault, 30.0f);
    EXPECT_EQ(GameGlobals::ReservedSteerDefault, 0.35f);
    EXPECT_EQ(GameGlobals::SteerResponseDefault, 100.0f);
    EXPECT_EQ(GameGlobals::StartingSoftCurrency, 1200);
    EXPECT_EQ(GameGlobals::BonusHardCurrency, 100);
    EXPECT_EQ(GameGlobals::StartingGarageSlots, 3);
    ASSERT_NE(GameGlobals::CurrentTrack.Get(), nullptr);
    // Compares the ids by their text, so the test does not depend on both tracks being the same
    // object.
    EXPECT_TRUE(vantor::StringEquals(GameGlobals::CurrentTrack->id.Get(),
                                     game::TrackDefinition::CreateTrack1()->id.Get()));
}

TEST_F(GlobalsTest, AspectClassesCompareFloatRatiosWithFloatBounds)
{
    struct Case
    {
        float width, height;
        int32_t aspectClass;
    };
    // Ratios up to 1.45 give class 1, those from there up to and including 1.7 class 2, and larger
    // ones class 0. The edge rows need float arithmetic throughout: 1700 / 1000 as a float is
    // about 1.70000005, which a comparison with the double 1.7 would push into class 0. Minus
    // infinity lands in class 1 with the small ratios, while NaN fails each comparison and ends in
    // class 0.
    const Case cases[] = {
        {1024, 768, 1},
        {1280, 800, 2},
        {1920, 1080, 0},
        {1450, 1000, 1},
        {1700, 1000, 2},
        {1000, 1000, 1},
        {1701, 1000, 0},
        {768, 1024, 1},
        // A height of 0: infinity, or NaN for 0 / 0; both class 0.
        {1024, 0, 0},
        {0, 0, 0},
        {-1024, 0, 1},
        {std::numeric_limits<float>::quiet_NaN(), 768, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameGlobals::AspectClassOf(c.width, c.height), c.aspectClass)
            << c.width << " x " << c.height;
    // The same through the screen's size, with the layouts that follow from it.
    struct Layout
    {
        int width, height;
        int32_t aspectClass, columns;
        float offsetX;
    };
    // Class 0 has five columns and no offset; classes 1 and 2 share four columns and an offset of
    // 10. The 800 x 0 row shows that a zero height from the screen takes the infinity path too,
    // not an integer division.
    for (const Layout& l : {Layout{1700, 1000, 2, 4, 10}, Layout{1920, 1080, 0, 5, 0},
                            Layout{1024, 768, 1, 4, 10}, Layout{800, 0, 0, 5, 0}})
    {
        UseScreen(l.width, l.height);
        EXPECT_EQ(GameGlobals::GetAspectClass(), l.aspectClass) << l.width << " x " << l.height;
        EXPECT_EQ(GameGlobals::GetColumnCount(), l.columns);
        EXPECT_EQ(GameGlobals::GetRowCount(), 10);
        EXPECT_EQ(GameGlobals::GetLayoutOffset().x, l.offsetX);
        EXPECT_EQ(GameGlobals::GetLayoutOffset().y, 0.0f);
    }
}

TEST_F(GlobalsTest, TheFixedStepIsOneUnitAboveTheFloatNearestASixtieth)
{
    // The float nearest 1/60 has the bits 0x3C888889, so the expected pattern is the next float
    // up. Comparing bits makes a difference of a single unit visible in a failure message.
    EXPECT_EQ(std::bit_cast<uint32_t>(game::FixedStepConstants::GetRaceStep()), 0x3C88888Au);
    EXPECT_EQ(std::bit_cast<uint32_t>(game::FixedStepConstants::GetPauseBaseStep()), 0x3C88888Au);
    EXPECT_EQ(game::FixedStepConstants::GetRaceStep(), std::nextafter(1.0f / 60.0f, 1.0f));
}

TEST_F(GlobalsTest, TheTimeStampSumsTheLocalDatesParts)
{
    // The year, month, day and hour are added, here giving 2076; the 45 minutes do not count.
    // TearDown clears the test clock.
    vantor::DateTime::SetTestNow(vantor::DateTime::FromParts(2026, 12, 28, 10, 45, 0));
    EXPECT_EQ(GameGlobals::GetTimeStamp(), 2026 + 12 + 28 + 10);
    vantor::DateTime::SetTestNow(vantor::DateTime::FromParts(2027, 1, 1, 0, 0, 0));
    EXPECT_EQ(GameGlobals::GetTimeStamp(), 2029);
}

TEST_F(GlobalsTest, TheScrubberMapsTheSteeringAngleIntoTheClampedRange)
{
    using game::AnimationScrubber;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float angle, maximum, time;
    };
    // The time is angle / (maximum * 2.2) + 0.5, clamped to 0.05..0.95. With a maximum of 35 the
    // divisor is 77, so an angle of 11 gives about 0.643 and the centre stays at 0.5.
    const Case cases[] = {
        {0, 35, 0.5f},
        {11, 35, 11.0f / (35.0f * 2.2f) + 0.5f},
        // Full lock maps to about 0.955 and 0.045 before the clamp.
        {35, 35, 0.95f},
        {-35, 35, 0.05f},
        // A maximum of 0: infinities clamp to the bounds, NaN to the lower one.
        {10, 0, 0.95f},
        {-10, 0, 0.05f},
        {0, 0, 0.05f},
        {nan, 35, 0.05f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnimationScrubber::TimeOfAngle(c.angle, c.maximum), c.time)
            << c.angle << " / " << c.maximum;
    // With an empty state name Update touches neither the steering nor the animation (there are none).
    ::GameObject& wheel = MakeObject("Wheel");
    AnimationScrubber* scrubber = AddBehaviour<AnimationScrubber>(wheel);
    scrubber->StateName = vantor::StringEmpty();
    scrubber->NormalizedTime = 0.25f;
    scrubber->Update();
    EXPECT_EQ(scrubber->NormalizedTime, 0.25f);
    // A null state name is skipped just like an empty one. With a name set, Update goes on to what
    // it needs and raises, as neither a source nor an animation exists yet.
    scrubber->StateName = nullptr;
    scrubber->Update();
    scrubber->StateName = S("Steer");
    EXPECT_EQ(Catch([scrubber] { scrubber->Update(); }).className, "NullReferenceException");
    // With a source the time follows it before the missing animation is reached.
    ::GameObject& car = MakeObject("Car");
    game::CarSteering* steering = AddBehaviour<game::CarSteering>(car);
    // The expected time below depends on this default: -35 of 35 gives about 0.045, clamped to
    // 0.05.
    EXPECT_EQ(steering->maxSteer, 35.0f);
    steering->angle = -35.0f;
    scrubber->Source = steering;
    EXPECT_EQ(Catch([scrubber] { scrubber->Update(); }).className, "NullReferenceException");
    EXPECT_EQ(scrubber->NormalizedTime, 0.05f);
}

// Builds the smallest scene in which the back key can open the quit prompt: localised texts, sound
// manager, application manager, UI root and popup prefab. Its tests follow the saved time scale
// and volume through opening, resuming and quitting.
class QuitPromptTest : public GlobalsTest
{
protected:
    void SetUp() override
    {
        GlobalsTest::SetUp();
        AddTextResource(
            game::texts::kLocalisationAsset,
            R"([{"key": "quit_title", "en": "Quit?"}, {"key": "quit_message", "en": "Leave the race"}])");
        ::GameObject& sounds = MakeObject("Sounds");
        sound = AddBehaviour<game::SoundManager>(sounds);
        ::GameObject& app = MakeObject("App");
        manager = AddBehaviour<game::AppManager>(app);
        // The scene's UI root and the standard popup prefab the prompt opens.
        MakeObject(game::texts::kUiRootName);
        // The hooks let the shared prefab builder create its objects and behaviours through this
        // fixture.
        menustest::PopupRigHooks hooks{[](const char* name) -> ::GameObject& { return MakeObject(name); },
                                       [](::GameObject& o, vantor::Class* k)
                                       { return AddBehaviourOfClass(o, k); }};
        AddResource(game::texts::kStandardPopupPrefab, *menustest::BuildStandardPopupPrefab(hooks).root);
        // Neither value is 1, so a resume that merely reset the game to full speed and volume
        // would fail the tests.
        kavraengine::Time::set_timeScale(0.5f);
        sound->SetSoundVolume(0.8f);
    }
    void TearDown() override
    {
        // Time scale, quit request and singletons outlive a test. They are reset here so that the
        // next one does not start slowed, quitting or holding objects of this scene.
        kavraengine::Time::set_timeScale(1.0f);
        Input().SetShouldQuit(false);
        game::SoundManager::Instance = nullptr;
        game::PopupManager::s_Instance = nullptr;
        game::ScreenFader::s_Instance = nullptr;
        GlobalsTest::TearDown();
    }
    // Holds the key for one frame and releases it for another, so that each call counts as a new
    // press. A call therefore advances the rig by two frames.
    void PressBack()
    {
        Input().SetKeyState(game::AppManager::kBackKey, true);
        RunFrame();
        Input().SetKeyState(game::AppManager::kBackKey, false);
        RunFrame();
    }
    static game::PopupManager* Popup() { return game::PopupManager::GetInstance(); }
    // Null while no popup is open, which the tests use to check that it has not appeared yet or
    // has gone.
    static game::PopupWindow* Window() { return Popup()->LiveWindow(); }

    game::SoundManager* sound = nullptr;
    game::AppManager* manager = nullptr;
};

TEST_F(QuitPromptTest, BackFreezesTheGameAndOpensTheQuitPopup)
{
    // -1 marks that no state is saved.
    EXPECT_EQ(manager->SavedTimeScale, -1.0f);
    RunFrames(3);
    EXPECT_EQ(Window(), nullptr);
    PressBack();
    EXPECT_EQ(manager->SavedTimeScale, 0.5f);
    EXPECT_EQ(manager->SavedSoundVolume, 0.8f);
    EXPECT_EQ(kavraengine::Time::get_timeScale(), 0.0001f);
    EXPECT_EQ(sound->GetSoundVolume(), 0.0f);
    const menustest::VisiblePopup seen = menustest::ProbePopup();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "Quit?");
    EXPECT_EQ(seen.message, "Leave the race");
    EXPECT_EQ(seen.icon, game::texts::kPopupIconInfo);
    game::PopupWindow* window = Window();
    EXPECT_EQ(window->primaryRecord->kind, 2);
    EXPECT_EQ(window->secondaryRecord->kind, 1);
    EXPECT_EQ(window->secondaryCallback->target, static_cast<vantor::Object*>(manager));
    // Kept to compare identity after the second press: adding another handler would give a
    // different delegate object.
    vantor::Action* quit = window->primaryCallback.Get();
    // A second press opens the popup again in the same window, keeps the first saved state and the one
    // quit callback.
    PressBack();
    // By now the live time scale is 0.0001 and the volume 0. Saving again would replace 0.5 and
    // 0.8 with those, and resuming would leave the game frozen and silent.
    EXPECT_EQ(Window(), window);
    EXPECT_EQ(manager->SavedTimeScale, 0.5f);
    EXPECT_EQ(manager->SavedSoundVolume, 0.8f);
    EXPECT_EQ(window->primaryCallback.Get(), quit);
}

TEST_F(QuitPromptTest, ResumeRestoresTheStateOnceThePopupHasGone)
{
    // Pressing twice before resuming checks that the restored values are those from before the
    // first press.
    PressBack();
    PressBack();
    RunFrames(60); // the popup fully shown
    Window()->OnSecondaryButton();
    // The game stays still while the backdrop fades from 0.5 on real time (0.6 s), then resumes.
    RunFrames(34);
    EXPECT_EQ(kavraengine::Time::get_timeScale(), 0.0001f);
    RunFrames(4);
    EXPECT_EQ(Window(), nullptr);
    EXPECT_EQ(kavraengine::Time::get_timeScale(), 0.5f);
    EXPECT_EQ(sound->GetSoundVolume(), 0.8f);
    // Back at -1, the manager is ready to save again. The next press uses 1 and 0.3, which differ
    // from the first pair, so leftovers would show.
    EXPECT_EQ(manager->SavedTimeScale, -1.0f);
    EXPECT_EQ(manager->SavedSoundVolume, -1.0f);
    // The next press saves afresh.
    kavraengine::Time::set_timeScale(1.0f);
    sound->SetSoundVolume(0.3f);
    PressBack();
    EXPECT_EQ(manager->SavedTimeScale, 1.0f);
    EXPECT_EQ(manager->SavedSoundVolume, 0.3f);
}

TEST_F(QuitPromptTest, ResumeRunsAtOnceWhenThePopupDiedWithItsScene)
{
    PressBack();
    // Destroys the popup without its closing fade, as a scene change would. The resume handler is
    // then called directly, and the state must be back with no frame run in between, since no
    // window is left to wait for.
    kavraengine::Object::DestroyImmediate(Popup()->standardPopup.Get());
    manager->OnResumeChosen();
    EXPECT_EQ(kavraengine::Time::get_timeScale(), 0.5f);
    EXPECT_EQ(manager->SavedTimeScale, -1.0f);
}

TEST_F(QuitPromptTest, QuitClosesThePopupFadesOutAndAsksTheEngineToQuit)
{
    // The screen fader's overlay prefab (clear, as a scene shows it).
    ::GameObject& overlay = MakeObject("Overlay");
    // The overlay starts transparent, so the opacity measured later comes from the fade alone.
    AddBehaviour<uikit::UISprite>(overlay)->SetAlpha(0.0f);
    AddBehaviour<game::UiFader>(overlay);
    AddResource(game::texts::kScreenFaderOverlayPrefab, overlay);
    PressBack();
    EXPECT_FALSE(Input().ShouldQuit());
    Window()->OnPrimaryButton();
    // The window starts leaving within the button call itself, before another frame runs.
    EXPECT_TRUE(Window()->leaving);
    // The screen goes dark over one second of real time, though the game stands nearly still; then the
    // engine is asked to quit.
    RunFrames(57);
    // The quit request must wait for full darkness: after 57 frames the screen is over 0.9 opaque
    // but nothing has been asked, and five frames later the opacity is exactly 1 and the request
    // is set.
    EXPECT_FALSE(Input().ShouldQuit());
    EXPECT_GT(game::ScreenFader::GetInstance()->GetOpacity(), 0.9f);
    RunFrames(5);
    EXPECT_EQ(game::ScreenFader::GetInstance()->GetOpacity(), 1.0f);
    EXPECT_TRUE(Input().ShouldQuit());
}
} // namespace
} // namespace servicestest
