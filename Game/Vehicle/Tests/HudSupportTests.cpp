// The HUD's support components on the rig's frames of 1/60 s: the UI metrics probe measuring into the
// control-layout table (halves to even, once, a zero width, the refresh from the UI root), the intro camera
// tour (the track's motion on the intro camera, one shot per interval of game time, a track without a
// motion), the message label's gradient and tweens, the widget proxy, the clipped scroll grid and the label
// logs.

#include <optional>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/TrackDefinition.h"
#include "Game/GameTexts.h"
#include "Game/Race/Cameras/CameraMotions.h"
#include "Game/Vehicle/Hud/HudSupport.h"
#include "Managed/KavraEngine/Application/Time.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Platform/UiKit/UiKitClasses.h"
#include "Platform/UiKit/UiTweens.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Platform/Vantor/VantorDelegate.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace hudsupporttest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::ControlLayoutDefaults;
using servicestest::S;
using servicestest::Utf8;

// The cast is unchecked: T has to be the wrapper type that belongs to the native object, as
// Transform does for a transform. The tests use it to compare a component's owner by identity and
// to hand a native transform to managed code.
template <class T> T* Managed(::Object& object)
{
    return static_cast<T*>(ScriptingWrapperForObject(&object));
}

// Shared setup for the HUD tests. The code under test keeps much of its state in statics (the
// layout table, two instance references, the motion table, the time scale), so both ends of a test
// put these back; otherwise the result would depend on the order of the tests.
class HudSupportTest : public servicestest::ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        log.emplace();
        ControlLayoutDefaults::Clear();
        // GameGlobals is static as well, and the camera tour tests write its CurrentTrack, so its
        // class initializer runs again before each test body.
        servicestest::RunClassInitializerAgain(vantor::ClassOf<game::GameGlobals>());
    }
    void TearDown() override
    {
        ControlLayoutDefaults::Clear();
        // The static references point at components of this test's objects, so they are dropped
        // while the base fixture is still up.
        game::UiRootReference::instance = nullptr;
        game::HudMessageLabel::instance = nullptr;
        game::CameraMotionCycler::trackMotionIndex = nullptr;
        // One tour test leaves the scale at 0.5. Without this line, later tests would get half the
        // game time out of each frame.
        ke::Time::set_timeScale(1.0f);
        // The capture ends before the base fixture goes down, the reverse of the order in SetUp.
        log.reset();
        ServicesTest::TearDown();
    }
    // Fixes the order that the expected vectors rely on: the area's width and height, the six
    // percentages of the width in rising order, then half the width and half the height.
    static std::vector<int> Metrics()
    {
        using D = ControlLayoutDefaults;
        return {D::AreaWidth,  D::AreaHeight, D::Width5Pct,  D::Width10Pct, D::Width20Pct,
                D::Width25Pct, D::Width30Pct, D::Width40Pct, D::HalfWidth,  D::HalfHeight};
    }
    // Each call makes a new object of its own, so changing the size of one widget leaves the
    // others alone. The size read back can differ from the one asked for, because the kit enforces
    // a minimum.
    uikit::UISprite* Widget(const char* name, int width, int height)
    {
        uikit::UISprite* widget = AddBehaviour<uikit::UISprite>(MakeObject(name));
        widget->SetWidth(width);
        widget->SetHeight(height);
        return widget;
    }

    std::optional<ScopedLogCapture> log;
};

TEST_F(HudSupportTest, TheProbeMeasuresItsWidgetOnceIntoTheLayoutTable)
{
    ::GameObject& root = MakeObject("UI Root");
    uikit::UISprite* widget = AddBehaviour<uikit::UISprite>(root);
    widget->SetWidth(1023);
    widget->SetHeight(767);
    AddBehaviour<game::UiMetricsProbe>(root);
    // Adding the probe doesn't measure yet. The zeros are those left by Clear in SetUp.
    EXPECT_EQ(Metrics(), std::vector<int>(10, 0)) << "nothing before the first update";
    RunFrame();
    // 51.15 → 51, 102.3 → 102, 204.6 → 205, 255.75 → 256, 306.9 → 307, 409.2 → 409, 511.5 → 512 (even),
    // 383.5 → 384 (even).
    EXPECT_EQ(Metrics(), (std::vector<int>{1023, 767, 51, 102, 205, 256, 307, 409, 512, 384}));
    // A second measurement would put 800 into AreaWidth. Two more frames give the probe the chance
    // to do so.
    widget->SetWidth(800);
    RunFrames(2);
    EXPECT_EQ(ControlLayoutDefaults::AreaWidth, 1023) << "measured once";

    // The refresh reads the UI root reference's widget at any time; a root asked to be 0 wide stays at the
    // kit's least size of 2.
    game::UiRootReference* reference = AddBehaviour<game::UiRootReference>(MakeObject("Root reference"));
    // The reference registers itself as soon as it is added, with no frame in between, so the
    // static Refresh below can find it.
    EXPECT_EQ(game::UiRootReference::instance.Get(), reference);
    reference->widget = Widget("Other root", 0, 0);
    game::UiMetricsProbe::Refresh();
    // Only this size tells halves-to-even from halves-up: 25% of 2 is 0.5 and becomes 0, where
    // rounding up would give 1. The others are 0.1, 0.2 and 0.4, which go to 0, 0.6 and 0.8, which
    // go to 1, and the exact half, 1.
    EXPECT_EQ(Metrics(), (std::vector<int>{2, 2, 0, 0, 0, 0, 1, 1, 1, 1}));
    reference->widget = Widget("Tablet root", 1024, 768);
    game::UiMetricsProbe::Refresh();
    // 40% of 1024 is 409.6 and gives 410, where the first root's 409.2 gave 409. 25% and both
    // halves come out whole here: 256, 512 and 384.
    EXPECT_EQ(Metrics(), (std::vector<int>{1024, 768, 51, 102, 205, 256, 307, 410, 512, 384}));
}

// Drives a tour by game time. The value of elapsed carries over from one RunUntil to the next, so
// its arguments are points on one time line and not durations. Frames run directly with RunFrame
// aren't counted, which the margins of 0.1 s around each change of shot absorb.
class CameraTourTest : public HudSupportTest
{
protected:
    void StartTour(const char* trackId)
    {
        vantor::Ref<game::TrackDefinition> track(game::TrackDefinition::New());
        track->SetId(S(trackId));
        // The track has to be in place before the cycler's first frame, which picks the motion
        // from it.
        game::GameGlobals::CurrentTrack = track;
        // The cycler is never handed this object; the name is what ties the two together.
        camera = &MakeObject(texts::kIntroTourViewName);
        cycler = AddBehaviour<game::CameraMotionCycler>(MakeObject("Race"));
        // The times given to RunUntil (7.9, 8.1, 15.9, 16.1) are built on this interval, so a
        // changed default shows up here first.
        EXPECT_EQ(cycler->interval, 8.0f);
    }
    // Runs frames up to `seconds` of game time since the tour started.
    void RunUntil(double seconds)
    {
        // Stops at the first frame that reaches the time, so it can overshoot by up to one frame.
        // With a time scale of 0, elapsed wouldn't grow and the loop wouldn't end.
        while (elapsed < seconds)
        {
            RunFrame();
            // deltaTime is scaled: at a scale of 0.5 a frame adds 1/120 s, and the loop runs twice
            // as many frames for the same span.
            elapsed += ke::Time::get_deltaTime();
        }
    }

    ::GameObject* camera = nullptr;
    game::CameraMotionCycler* cycler = nullptr;
    double elapsed = 0.0;
};

TEST_F(CameraTourTest, TheTracksMotionMovesToItsNextShotOncePerInterval)
{
    StartTour("harbour");
    RunFrame(); // Start: the motion on the intro camera
    // An ASSERT, since the lines below read through the motion.
    ASSERT_TRUE(cycler->motion);
    EXPECT_EQ(vantor::ClassOf<game::CameraMotionB>(), cycler->motion->klass);
    EXPECT_EQ(cycler->motion->GetGameObject(), Managed<ke::GameObject>(*camera));
    RunUntil(7.9);
    EXPECT_EQ(cycler->motion->shotIndex, 0);
    RunUntil(8.1);
    EXPECT_EQ(cycler->motion->shotIndex, 1);
    // The wait follows the time scale: at half speed the next shot comes after 16 s of real time.
    ke::Time::set_timeScale(0.5f);
    // From 8.1 to 15.9 are 7.8 s of game time, about 936 frames at half speed. A wait counted in
    // real time would have changed the shot long before.
    RunUntil(15.9);
    EXPECT_EQ(cycler->motion->shotIndex, 1);
    RunUntil(16.1);
    EXPECT_EQ(cycler->motion->shotIndex, 2);
}

TEST_F(CameraTourTest, EveryTrackOfTheTableHasItsMotion)
{
    // Listed by motion index, which doesn't follow the letters: index 2 is CameraMotionF and index
    // 4 is CameraMotionC. A new track needs its id, its entry here and the loop's bound changed
    // together.
    const vantor::Class* motions[] = {vantor::ClassOf<game::CameraMotionA>(), vantor::ClassOf<game::CameraMotionB>(),
                                      vantor::ClassOf<game::CameraMotionF>(), vantor::ClassOf<game::CameraMotionD>(),
                                      vantor::ClassOf<game::CameraMotionC>(), vantor::ClassOf<game::CameraMotionE>()};
    game::CameraMotionCycler::MotionTable* table = game::CameraMotionCycler::GetMotionTable();
    for (int i = 0; i < 6; ++i)
    {
        // Starts outside the table's range, so an index that was never written can't pass for
        // entry 0.
        int32_t index = -1;
        ASSERT_TRUE(game::CameraMotionCycler::MotionTable::TryGetValue(table, S(texts::kCameraTourTrackIds[i]), &index,
                                                                       nullptr));
        EXPECT_EQ(index, i);
    }
    StartTour("canyon");
    RunFrame();
    // Checks the step from index to class for the last entry: index 5 has to create CameraMotionE.
    EXPECT_EQ(cycler->motion->klass, motions[5]);
}

TEST_F(CameraTourTest, ATrackWithoutAMotionRaisesAtTheFirstCycle)
{
    StartTour("teststrip");
    RunFrame();
    // The missing motion goes unnoticed in the first frame. It raises only when the cycler first
    // tries to change the shot, at 8 s.
    EXPECT_FALSE(cycler->motion);
    // Cleared so that the search below sees only what is written from here to the first cycle.
    log->Clear();
    RunUntil(8.1);
    EXPECT_NE(log->All().find("NullReferenceException"), std::string::npos) << log->All();
}

TEST_F(HudSupportTest, TheMessageLabelShowsItsTextInTheGradientAndReplaysItsTweens)
{
    ::GameObject& object = MakeObject("Message");
    game::HudMessageLabel* message = AddBehaviour<game::HudMessageLabel>(object);
    EXPECT_EQ(game::HudMessageLabel::instance.Get(), message);
    message->label = AddBehaviour<uikit::UILabel>(object);
    uikit::TweenAlpha* fade = AddBehaviour<uikit::TweenAlpha>(object);
    uikit::TweenPosition* rise = AddBehaviour<uikit::TweenPosition>(object);
    rise->from = ke::Vector3{0, -20, 0};
    rise->to = ke::Vector3{0, 0, 0};
    // Puts both tweens in the state of a finished run, at factor 1 and disabled, so that the reset
    // and the restart by Show are visible.
    for (uikit::UITween* tween : {static_cast<uikit::UITween*>(fade), static_cast<uikit::UITween*>(rise)})
    {
        tween->duration = 0.5f;
        tween->SetTweenFactor(1.0f);
        tween->set_enabled(false);
    }
    const ke::Color yellow{1, 1, 0, 1};
    const ke::Color orange{1, 0.5f, 0, 1};
    message->Show(S("ZONE 3"), yellow, orange);
    EXPECT_EQ(Utf8(message->label->GetText()), "ZONE 3");
    // Yellow and orange differ only in green, 1 against 0.5, so this channel alone tells top from
    // bottom.
    EXPECT_EQ(message->label->mGradientTop.g, 1.0f);
    EXPECT_EQ(message->label->mGradientBottom.g, 0.5f);
    for (uikit::UITween* tween : {static_cast<uikit::UITween*>(fade), static_cast<uikit::UITween*>(rise)})
    {
        EXPECT_EQ(tween->GetTweenFactor(), 0.0f) << "reset";
        EXPECT_TRUE(tween->get_enabled());
        EXPECT_TRUE(tween->IsForward());
    }
    // No frame has run since Show: the reset itself already moves the object to the start of the
    // tween.
    EXPECT_EQ(object.GetTransform().GetLocalPosition().y, -20.0f);
    // 40 frames are about 0.67 s, past the duration of 0.5 s (30 frames), so the tween has arrived
    // at exactly 0.
    RunFrames(40);
    EXPECT_EQ(object.GetTransform().GetLocalPosition().y, 0.0f);
}

TEST_F(HudSupportTest, TheProxyAndTheScrollGridReachTheirWidgets)
{
    ::GameObject& row = MakeObject("Row");
    game::HudWidgetProxy* proxy = AddBehaviour<game::HudWidgetProxy>(row);
    // The widget and the sprite start with different widths, 100 and 10, so the width of 240 read
    // back can't be a value left from setup.
    proxy->widget = Widget("Back", 100, 20);
    proxy->sprite = Widget("Icon", 10, 10);
    proxy->label = AddBehaviour<uikit::UILabel>(MakeObject("Name"));
    proxy->SetWidth(240);
    EXPECT_EQ(proxy->GetWidth(), 240);
    proxy->SetSpriteName(S("icon_gold"));
    EXPECT_EQ(Utf8(proxy->GetSpriteName()), "icon_gold");
    proxy->SetText(S("Row one"));
    EXPECT_EQ(Utf8(proxy->GetText()), "Row one");
    proxy->DestroySelf();
    RunFrame();
    // The raw pointer still isn't null after the destruction; wrapping it in a Ref asks whether
    // the object behind it is alive. The frame before lets the destruction take effect.
    EXPECT_FALSE(vantor::Ref<game::HudWidgetProxy>(proxy)) << "its object is gone";

    ::GameObject& list = MakeObject("List");
    game::ClippedScrollGrid* grid = AddBehaviour<game::ClippedScrollGrid>(list);
    grid->sizeWidget = Widget("Size", 400, 300);
    grid->panel = AddBehaviour<uikit::UIPanel>(MakeObject("Panel"));
    grid->scrollView = AddBehaviour<uikit::UIScrollView>(MakeObject("Scroll"));
    ::GameObject& gridObject = MakeObject("Grid");
    grid->grid = AddBehaviour<uikit::UIGrid>(gridObject);
    EXPECT_EQ(grid->GetWidth(), 400);
    // Setup takes the cell's width from the size widget and its height from the argument, so a row
    // fills the list's width.
    grid->Setup(60.0f);
    EXPECT_EQ(grid->grid->cellWidth, 400.0f);
    EXPECT_EQ(grid->grid->cellHeight, 60.0f);
    const ke::Vector4 clip = grid->panel->GetBaseClipRegion();
    // The region is centre x, centre y, width, height. A centre of (200, -150) with a size of 400
    // by 300 spans x from 0 to 400 and y from -300 to 0, so its top left corner lies at the
    // panel's origin.
    EXPECT_EQ((std::vector<float>{clip.x, clip.y, clip.z, clip.w}), (std::vector<float>{200, -150, 400, 300}));
    // The scroll view's callbacks are invoked by hand in place of a real drag, so the grid's
    // handlers must be attached by now.
    vantor::DelegateInvoke<void>(grid->GetScrollView()->onDragStarted.Get());
    EXPECT_TRUE(grid->dragging);
    vantor::DelegateInvoke<void>(grid->GetScrollView()->onStoppedMoving.Get());
    EXPECT_FALSE(grid->dragging);
    ::GameObject& item = MakeObject("Item");
    item.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
    grid->AddItem(Managed<ke::Transform>(item.GetTransform()));
    EXPECT_EQ(item.GetTransform().GetParent(), &gridObject.GetTransform());
    // The item arrives at scale 2. AddItem sets its local scale to 1 under the new parent, so a
    // row keeps no scale of its own.
    EXPECT_EQ(item.GetTransform().GetLocalScale().x, 1.0f);
}

TEST_F(HudSupportTest, TheLabelLogsWriteTheFirstLabelWithTheirEnding)
{
    ::GameObject& holder = MakeObject("Holder");
    ::GameObject& child = MakeObject("Child");
    // The label sits on a child and the logger on the parent, so the logger has to search below
    // its own object.
    child.GetTransform().SetParent(&holder.GetTransform());
    AddBehaviour<uikit::UILabel>(child)->SetText(S("Lap 2"));
    game::LabelLog* logger = AddBehaviour<game::LabelLog>(holder);
    // The component's own text is empty, so the "Lap 2" in the lines below has to come from the
    // child's label.
    EXPECT_EQ(Utf8(logger->text.Get()), "");
    log->Clear();
    game::LabelLog::LogFirst(logger);
    game::LabelLog::LogSecond(logger);
    const std::vector<std::string> lines = log->Texts();
    // Each call writes exactly one line, in call order. The ASSERT guards the two index accesses
    // below.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(std::string("Lap 2") + texts::kLabelLogFirstEnding), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(std::string("Lap 2") + texts::kLabelLogSecondEnding), std::string::npos) << lines[1];
}
} // namespace
} // namespace hudsupporttest
