// The viewport, shake and orbit-control cameras: the viewport rectangle, scale and reference width for
// the screens of the layout (and the two exact limits), the re-apply threshold, the touch conversions;
// the shake's jitter kept within its amplitude; the orbit camera's dead zone, keys, clamps and placement.

#include <cmath>

#include "Game/GameTexts.h"
#include "Game/Race/Cameras/Tests/CameraTestSupport.h"
#include "Game/Race/Cameras/ViewportCameras.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"

namespace viewportcameratest
{
namespace
{
namespace ke = kavraengine;
using ke::Vector3;

int s_ViewportScreenWidth = 0;
int s_ViewportScreenHeight = 0;

class ViewportCameraTest : public cameratest::CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        ScreenHostFunctions screen;
        screen.width = [] { return s_ViewportScreenWidth; };
        screen.height = [] { return s_ViewportScreenHeight; };
        SetScreenHostFunctions(&screen);
        UseScreen(1136, 640);
    }
    void TearDown() override
    {
        SetScreenHostFunctions(nullptr);
        game::OrbitControlCamera::enabledForAll = true;
        CameraTest::TearDown();
    }
    static void UseScreen(int width, int height)
    {
        s_ViewportScreenWidth = width;
        s_ViewportScreenHeight = height;
    }
    // An aspect viewport on a camera object of its own, its messages off (the tests call them).
    game::AspectViewport* Viewport(::GameObject*& holder)
    {
        holder = &CameraObject("Viewport", nullptr, Vector3f(0, 0, 0));
        game::AspectViewport* viewport = AddBehaviour<game::AspectViewport>(*holder);
        viewport->set_enabled(false);
        return viewport;
    }
    // An axis of the name whose value the test sets (no frame runs between the set and the read).
    InputAxis& Axis(const char* name) { return Input().GetAxes().emplace_back(std::string(name)); }
};

TEST_F(ViewportCameraTest, TheViewportFitsEachScreen)
{
    struct Case
    {
        int width, height;
        ke::Rect rect;
        float scale, referenceWidth;
    };
    // 569 x 320 is the side-bar limit 1.778125 exactly (x0 = 0); 960 x 640 the letterbox limit 1.5 (y0 = 0).
    const Case cases[] = {
        {1136, 640, {0, 0, 1, 1}, 1.0f, 1.775f * 640.0f},
        {1024, 768, {0, 0.0555556f, 1, 0.8888889f}, 0.9375f, 960.0f},
        {960, 640, {0, 0, 1, 1}, 1.0f, 960.0f},
        {569, 320, {0, 0, 1, 1}, 2.0f, 1136.0f},
        {2048, 1024, {0.05546875f, 0, 0.8890625f, 1}, 0.625f, 1136.0f},
        {1000, 1000, {0, 1.0f / 6.0f, 1, 2.0f / 3.0f}, 0.96f, 960.0f},
    };
    for (const Case& c : cases)
    {
        UseScreen(c.width, c.height);
        ::GameObject* holder = nullptr;
        game::AspectViewport* viewport = Viewport(holder);
        viewport->Start();
        const ke::Rect rect = Lens(*holder)->get_rect();
        EXPECT_NEAR(rect.x, c.rect.x, 1e-5f) << c.width << " x " << c.height;
        EXPECT_NEAR(rect.y, c.rect.y, 1e-5f) << c.width << " x " << c.height;
        EXPECT_NEAR(rect.width, c.rect.width, 1e-5f) << c.width << " x " << c.height;
        EXPECT_NEAR(rect.height, c.rect.height, 1e-5f) << c.width << " x " << c.height;
        EXPECT_FLOAT_EQ(viewport->layoutScale, c.scale) << c.width << " x " << c.height;
        EXPECT_NEAR(viewport->referenceWidth, c.referenceWidth, 1e-3f) << c.width << " x " << c.height;
        EXPECT_EQ(viewport->screenCentre.x, c.width * 0.5f);
        EXPECT_EQ(viewport->screenCentre.y, c.height * 0.5f);
    }
}

TEST_F(ViewportCameraTest, OnlyAnAspectChangeAbove1Over512ReApplies)
{
    UseScreen(1000, 1000);
    ::GameObject* holder = nullptr;
    game::AspectViewport* viewport = Viewport(holder);
    viewport->Start();
    EXPECT_EQ(viewport->screenWidth, 1000.0f);

    UseScreen(1001, 1000); // 0.001
    viewport->Update();
    EXPECT_EQ(viewport->screenWidth, 1000.0f);
    UseScreen(1002, 1000); // 0.002 from the last applied aspect
    viewport->Update();
    EXPECT_EQ(viewport->screenWidth, 1002.0f);
    EXPECT_FLOAT_EQ(viewport->lastAspect, 1.002f);

    // A turn to landscape re-applies into the plain branch.
    UseScreen(1136, 640);
    viewport->Update();
    EXPECT_EQ(Lens(*holder)->get_rect().height, 1.0f);
    EXPECT_FLOAT_EQ(viewport->referenceWidth, 1136.0f);
}

TEST_F(ViewportCameraTest, TouchPositionsConvertToReferenceUnits)
{
    UseScreen(1024, 768);
    ::GameObject* holder = nullptr;
    game::AspectViewport* viewport = Viewport(holder);
    viewport->Start();
    const ke::Vector2 centred = viewport->ScreenToCentred(612.0f, 284.0f);
    EXPECT_FLOAT_EQ(centred.x, 93.75f);
    EXPECT_FLOAT_EQ(centred.y, -93.75f);
    const ke::Vector2 anchored = viewport->AnchorOffset(100.0f, 50.0f, 0.5f, -0.5f);
    EXPECT_FLOAT_EQ(anchored.x, 100.0f - 480.0f);
    EXPECT_FLOAT_EQ(anchored.y, 50.0f + 320.0f);
    const ke::Vector2 both = viewport->ScreenToAnchored(612.0f, 284.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(both.x, 93.75f - 960.0f);
    EXPECT_FLOAT_EQ(both.y, -93.75f);
}

TEST_F(ViewportCameraTest, AViewportWithoutACameraRaisesInApply)
{
    ::GameObject& bare = racetest::MakeChild("Bare", nullptr, Vector3f(0, 0, 0));
    game::AspectViewport* viewport = AddBehaviour<game::AspectViewport>(bare);
    viewport->set_enabled(false);
    EXPECT_EQ(racetest::RaisedBy([&] { viewport->Start(); }), "NullReferenceException");
    EXPECT_EQ(viewport->screenWidth, 1136.0f); // the screen was measured first
}

TEST_F(ViewportCameraTest, TheShakeStaysWithinItsAmplitudeOfTheOrigin)
{
    ::GameObject& holder = CameraObject("Shake", nullptr, Vector3f(3, 4, 5));
    game::CameraShake* shake = AddBehaviour<game::CameraShake>(holder);
    shake->amplitude = 0.5f;
    RunFrame();
    EXPECT_EQ(shake->origin.x, 3.0f);
    float farthest = 0.0f;
    for (int frame = 0; frame < 240; ++frame)
    {
        RunFrame();
        const Vector3 offset = Vector3::Subtract(Pose(holder)->get_position(), shake->origin);
        farthest = std::fmax(farthest, Vector3::Length(offset));
        ASSERT_LE(Vector3::Length(offset), 0.5f + 1e-5f) << "frame " << frame;
        ASSERT_LE(Vector3::Distance(shake->jitterTarget, shake->origin), 0.5f + 1e-5f);
    }
    EXPECT_GT(farthest, 0.05f); // it does move
}

TEST_F(ViewportCameraTest, TheOrbitCameraHonoursItsDeadZoneAndClamps)
{
    Input().GetAxes().clear();
    InputAxis& horizontal = Axis(game::texts::kOrbitHorizontalAxis);
    Axis(game::texts::kOrbitVerticalAxis);
    ::GameObject& centre = racetest::MakeChild("Centre", nullptr, Vector3f(1, 2, 3));
    ::GameObject& holder = CameraObject("Orbit", nullptr, Vector3f(0, 0, 0));
    game::OrbitControlCamera* orbit = AddBehaviour<game::OrbitControlCamera>(holder);
    orbit->set_enabled(false);
    RunFrame(); // delta time 1/60 from here on
    const float dt = 1.0f / 60.0f;

    // No target: idle.
    orbit->Update();
    EXPECT_EQ(Pose(holder)->get_position().x, 0.0f);
    orbit->target = Pose(centre);
    orbit->Update();
    const Vector3 placed = Pose(holder)->get_position();
    EXPECT_NEAR(placed.x, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.y, 2.0f, 1e-5f);
    EXPECT_NEAR(placed.z, 3.0f - 10.0f, 1e-5f);

    // 0.18 is inside the dead zone, 0.19 turns the camera by -0.19 x 50 x dt.
    horizontal.SetValue(0.18f);
    orbit->Update();
    EXPECT_EQ(orbit->orbitYaw, 0.0f);
    horizontal.SetValue(0.19f);
    orbit->Update();
    EXPECT_NEAR(orbit->orbitYaw, -0.19f * 50.0f * dt, 1e-6f);
    horizontal.SetValue(0.0f);

    // Pitch up beyond 45 stops at 45; pitch down stops at 0; distance stops at 15 and at 5.
    auto hold = [&](int code, int frames)
    {
        Input().SetKeyState(code, true);
        for (int i = 0; i < frames; ++i)
            orbit->Update();
        Input().SetKeyState(code, false);
        RunFrame(); // a key counts as held in the frame it went down
    };
    hold('i', 120);
    EXPECT_EQ(orbit->orbitPitch, 45.0f);
    hold('k', 120);
    EXPECT_EQ(orbit->orbitPitch, 0.0f);
    hold(281, 200); // page down: out
    EXPECT_EQ(orbit->orbitDistance, 15.0f);
    hold(280, 300); // page up: in
    EXPECT_EQ(orbit->orbitDistance, 5.0f);
    const float yaw = orbit->orbitYaw;
    hold('l', 6);
    EXPECT_NEAR(orbit->orbitYaw, yaw + 6 * 50.0f * dt, 1e-4f);
    hold('j', 6);
    EXPECT_NEAR(orbit->orbitYaw, yaw, 1e-4f);

    // Switched off for every orbit camera: nothing moves.
    Pose(holder)->set_position(Vector3{9, 9, 9});
    game::OrbitControlCamera::enabledForAll = false;
    orbit->Update();
    EXPECT_EQ(Pose(holder)->get_position().x, 9.0f);
}
} // namespace
} // namespace viewportcameratest
