// The swipe carousel on the player loop from scripted drags of the engine's mouse under an orthographic
// camera of one world unit per pixel, over a touch area of the whole screen: the strict page-turn
// threshold, single and multi-page turns with half-even rounding and their clamp, the half-speed strip
// beyond its ends, a finger leaving the area, the landing within 0.001, ScrollTo and JumpTo outside the
// range, the anchored start, the unusable spacings and the carousel without camera or area.

#include <cmath>
#include <limits>
#include <string>

#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Widgets/SwipeCarousel.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Managed/KavraEngine/Rendering/Camera.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace swipecarouseltest
{
namespace
{
namespace ke = kavraengine;
using game::SwipeCarousel;

// Powers of two: the camera's screen-to-world conversion is exact, one unit per pixel.
constexpr float kWidth = 1024.0f;
constexpr float kHeight = 512.0f;
constexpr int kMouseButton0 = 323;

int CarouselScreenWidth()
{
    return static_cast<int>(kWidth);
}
int CarouselScreenHeight()
{
    return static_cast<int>(kHeight);
}

class SwipeCarouselTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = &CarouselScreenWidth;
        screen.height = &CarouselScreenHeight;
        SetScreenHostFunctions(&screen);
        savedWindow = GetRenderManager()->GetWindowRect();
        GetRenderManager()->SetWindowRect(Rectf{0.0f, 0.0f, kWidth, kHeight});
        Mouse(false, kWidth * 0.5f, kHeight * 0.5f);
        RunFrame();

        ::GameObject& cameraObject = MakeObject("Carousel camera");
        cameraObject.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
        auto* camera = static_cast<::Camera*>(AddComponent(cameraObject, ClassID::Camera, nullptr, nullptr));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kHeight * 0.5f);
        camera->SetNear(0.3f);
        camera->SetFar(1000.0f);

        holderObject = &MakeObject("Cards");
        carousel = AddBehaviour<SwipeCarousel>(*holderObject);
        carousel->eventCamera = static_cast<ke::Camera*>(ScriptingWrapperForObject(camera));
        vantor::Ref<game::ScreenArea> area(game::ScreenArea::New(0.0f, 0.0f, 0.0f, 0.0f));
        area->hitTest = area->MakeHitTest();
        carousel->touchArea = area.Get();
        carousel->itemSpacing = 100.0f;
        carousel->pageTurnFraction = 0.25f;
        carousel->itemCount = 5;
        changes = servicestest::NewCounter();
        carousel->onIndexChanged = servicestest::CountingAction(changes.Get());
    }
    void TearDown() override
    {
        Mouse(false, 0.0f, 0.0f);
        GetRenderManager()->SetWindowRect(savedWindow);
        SetScreenHostFunctions(nullptr);
        MenuWidgetTest::TearDown();
    }

    void Mouse(bool held, float x, float y)
    {
        Input().SetMousePosition(x, y);
        Input().SetKeyState(kMouseButton0, held);
    }
    // A press at the screen's centre, `frames` frames moving the finger by `perFrame` pixels along x, and
    // the release.
    void Drag(float perFrame, int frames)
    {
        float x = kWidth * 0.5f;
        Mouse(true, x, kHeight * 0.5f);
        RunFrame();
        for (int frame = 0; frame < frames; ++frame)
        {
            x += perFrame;
            Mouse(true, x, kHeight * 0.5f);
            RunFrame();
        }
        Mouse(false, x, kHeight * 0.5f);
        RunFrame();
    }
    float LocalX() { return Holder()->get_localPosition().x; }
    ke::Transform* Holder()
    {
        return static_cast<ke::Transform*>(ScriptingWrapperForObject(&holderObject->GetTransform()));
    }

    ::GameObject* holderObject = nullptr;
    SwipeCarousel* carousel = nullptr;
    vantor::Ref<servicestest::CallCounter> changes;
    Rectf savedWindow;
};

TEST_F(SwipeCarouselTest, TheFieldsStartWithTheirDefaults)
{
    ::GameObject& object = MakeObject("Plain");
    SwipeCarousel* plain = AddBehaviour<SwipeCarousel>(object);
    EXPECT_TRUE(plain->isActive);
    EXPECT_TRUE(plain->touchEnabled);
    EXPECT_FALSE(plain->multiPageSwipe);
    EXPECT_EQ(plain->itemSpacing, 1.0f);
    EXPECT_EQ(plain->pageTurnFraction, 0.25f);
    EXPECT_EQ(plain->itemCount, 3);
    EXPECT_EQ(plain->settleSpeed, 20.0f);
    EXPECT_EQ(plain->GetCurrentIndex(), 0);
    EXPECT_FALSE(plain->IsMoving());
}

TEST_F(SwipeCarouselTest, ADragMustExceedTheFractionOfTheSpacingAndTurnsOnePage)
{
    struct Case
    {
        bool multiPage;
        float fraction;
        float pixels; // negative: towards higher indices
        int expected;
    };
    const Case cases[] = {
        {false, 0.25f, -25.0f, 0},                             // exactly the threshold turns nothing
        {false, 0.25f, -26.0f, 1}, {false, 0.25f, -300.0f, 1}, // one page without multi-page swipes
        {true, 0.5f, -150.0f, 2},                              // 1.5 pages round to 2
        {true, 0.5f, -250.0f, 2},                              // 2.5 pages round to 2 as well
        {true, 0.25f, -900.0f, 4},                             // clamped at the last card
        {false, 0.25f, 60.0f, 0},                              // towards lower indices from the first card
    };
    for (const Case& c : cases)
    {
        carousel->JumpTo(0);
        carousel->multiPageSwipe = c.multiPage;
        carousel->pageTurnFraction = c.fraction;
        changes->calls = 0;
        const int frames = 10;
        Drag(c.pixels / frames, frames);
        EXPECT_EQ(carousel->GetCurrentIndex(), c.expected) << c.pixels << " px";
        EXPECT_EQ(changes->calls, c.expected != 0 || c.pixels > 0.0f ? 1 : 0) << c.pixels << " px";
    }
}

TEST_F(SwipeCarouselTest, BeyondTheFirstCardTheStripFollowsAtHalfSpeedAfterTheFirstStep)
{
    Mouse(true, 500.0f, 300.0f);
    RunFrame();
    Mouse(true, 510.0f, 300.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(LocalX(), 10.0f);
    Mouse(true, 520.0f, 300.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(LocalX(), 15.0f);
    EXPECT_TRUE(carousel->IsMoving());
}

TEST_F(SwipeCarouselTest, LeavingTheAreaEndsTheDragThatFrameAndComingBackDoesNotResumeIt)
{
    Mouse(true, 500.0f, 300.0f);
    RunFrame();
    Mouse(true, 440.0f, 300.0f);
    RunFrame();
    EXPECT_FLOAT_EQ(LocalX(), -60.0f);
    Mouse(true, -5.0f, 300.0f); // off the screen's left edge
    RunFrame();
    EXPECT_EQ(carousel->GetCurrentIndex(), 1);
    EXPECT_FALSE(carousel->isDragging);
    const float gliding = LocalX();
    EXPECT_LT(gliding, -60.0f); // the glide started in the same frame
    // Back inside, a held finger moves the strip again, but no drag is resumed: its release decides no
    // page.
    Mouse(true, 300.0f, 300.0f);
    RunFrame();
    EXPECT_FALSE(carousel->isDragging);
    EXPECT_NE(LocalX(), gliding);
    Mouse(false, 300.0f, 300.0f);
    RunFrame();
    EXPECT_EQ(carousel->GetCurrentIndex(), 1);
    EXPECT_EQ(changes->calls, 1);
}

TEST_F(SwipeCarouselTest, TheGlideLandsExactlyWithinAThousandthAndIsMovingFollowsOnePercent)
{
    carousel->ScrollTo(2);
    EXPECT_FALSE(carousel->IsMoving());
    EXPECT_EQ(changes->calls, 1);
    RunFrame();
    EXPECT_TRUE(carousel->IsMoving());
    // Each frame covers 20/60 of the rest: within 1 unit (1 % of 100) it is still but not yet there.
    int frames = 1;
    while (carousel->IsMoving() && frames < 100)
    {
        RunFrame();
        ++frames;
    }
    EXPECT_GT(std::fabs(LocalX() + 200.0f), 0.001f);
    EXPECT_LT(std::fabs(LocalX() + 200.0f), 1.0f);
    RunFrames(40);
    EXPECT_EQ(LocalX(), -200.0f);
}

TEST_F(SwipeCarouselTest, ScrollToAndJumpToAreNotClampedAndJumpToMovesBeforeTheCallback)
{
    carousel->ScrollTo(9);
    EXPECT_EQ(carousel->GetCurrentIndex(), 9);
    EXPECT_EQ(carousel->targetPosition.x, -900.0f);
    carousel->JumpTo(-2);
    EXPECT_EQ(LocalX(), 200.0f);
    EXPECT_FALSE(carousel->IsMoving());
    EXPECT_EQ(changes->calls, 2);
    RunFrame();
    EXPECT_FALSE(carousel->IsMoving());
    EXPECT_EQ(LocalX(), 200.0f);
}

TEST_F(SwipeCarouselTest, InactiveItFreezesAndWithTouchOffNoDragStarts)
{
    carousel->ScrollTo(1);
    carousel->isActive = false;
    RunFrames(5);
    EXPECT_EQ(LocalX(), 0.0f);
    carousel->isActive = true;
    carousel->JumpTo(0);
    carousel->touchEnabled = false;
    Drag(-10.0f, 5);
    EXPECT_EQ(LocalX(), 0.0f);
    EXPECT_EQ(carousel->GetCurrentIndex(), 0);
}

TEST_F(SwipeCarouselTest, AnAnchoredHolderTakesItsPositionAsTheOrigin)
{
    ::GameObject& object = MakeObject("Anchored cards");
    object.GetTransform().SetLocalPosition(Vector3f(30.0f, 5.0f, 0.0f));
    // Present but idle, so that only the carousel places the holder.
    AddBehaviour<uikit::UIAnchor>(object)->set_enabled(false);
    SwipeCarousel* anchored = AddBehaviour<SwipeCarousel>(object);
    anchored->itemSpacing = 100.0f;
    anchored->currentIndex = 2;
    anchored->isActive = false;
    RunFrame();
    EXPECT_EQ(anchored->origin.x, 30.0f);
    EXPECT_EQ(anchored->targetPosition.x, -170.0f);
    EXPECT_EQ(
        static_cast<ke::Transform*>(ScriptingWrapperForObject(&object.GetTransform()))->get_localPosition().x,
        -170.0f);
    // Without the anchor nothing is taken.
    EXPECT_EQ(carousel->origin.x, 0.0f);
}

TEST_F(SwipeCarouselTest, AnUnusableSpacingTurnsNoPageAndNeverMoves)
{
    const float spacings[] = {0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
    for (float spacing : spacings)
    {
        carousel->itemSpacing = spacing;
        carousel->JumpTo(0);
        Drag(-30.0f, 10);
        EXPECT_EQ(carousel->GetCurrentIndex(), 0) << spacing;
        EXPECT_FALSE(carousel->IsMoving()) << spacing;
        RunFrames(60);
        EXPECT_TRUE(std::isfinite(LocalX())) << spacing;
        EXPECT_NEAR(LocalX(), 0.0f, 0.001f) << spacing;
    }
}

TEST_F(SwipeCarouselTest, ACountOfZeroClampsDragTurnsToTheFirstCard)
{
    carousel->itemCount = 0;
    Drag(-30.0f, 10);
    EXPECT_EQ(carousel->GetCurrentIndex(), 0);
}

TEST_F(SwipeCarouselTest, WithoutCameraOrAreaNoDragStartsAndOneErrorLineIsWritten)
{
    carousel->eventCamera = nullptr;
    ScopedLogCapture log;
    Drag(-30.0f, 5);
    Drag(-30.0f, 5);
    EXPECT_EQ(LocalX(), 0.0f);
    int lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find("SwipeCarousel") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1);
}

TEST_F(SwipeCarouselTest, APointerWithoutNumbersMovesNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Mouse(true, 500.0f, 300.0f);
    RunFrame();
    Mouse(true, nan, nan);
    RunFrame();
    EXPECT_TRUE(std::isfinite(LocalX()));
    Mouse(false, nan, nan);
    RunFrames(30);
    EXPECT_EQ(LocalX(), 0.0f);
    EXPECT_EQ(carousel->GetCurrentIndex(), 0);
}
} // namespace
} // namespace swipecarouseltest
