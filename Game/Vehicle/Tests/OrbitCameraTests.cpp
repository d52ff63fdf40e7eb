// The orbit and pan cameras on the player loop from scripted touches and the engine's mouse: the pinch
// zoom and its limits, the one-finger orbit and its decay after release, switching the touch orbit off,
// the mouse orbit behind its rectangle gate, and the pan's rubber band, pull-back, inertia and tap.

#include <cmath>

#include "Game/Vehicle/Input/OrbitCameras.h"
#include "Game/Vehicle/Input/InputHelpers.h"
#include "Game/Vehicle/Tests/ShowroomTestSupport.h"
#include "Managed/KavraEngine/Math/Quaternion.h"

namespace orbitcameratest
{
namespace
{
namespace ke = kavraengine;
using showroomtest::Raised;

constexpr float kStep = 1.0f / 60.0f;

class OrbitCameraTest : public showroomtest::ShowroomTest
{
protected:
    // A perspective camera object with the touch orbit on it.
    game::TouchOrbitCamera* MakeTouchOrbit(bool withCamera = true)
    {
        ::GameObject& holder = MakeObject("Orbit camera");
        if (withCamera)
            AddComponent(holder, ClassID::Camera, nullptr, nullptr);
        orbitObject = &holder;
        return AddBehaviour<game::TouchOrbitCamera>(holder);
    }
    void Touches(std::initializer_list<std::tuple<int, float, float, int>> touches)
    {
        device.touches.clear();
        for (const auto& [finger, x, y, phase] : touches)
            device.Touch(finger, x, y, phase);
    }
    ke::Vector3 EulerOf(::GameObject& object) { return ManagedTransform(object)->GetEulerAngles(); }

    ::GameObject* orbitObject = nullptr;
};

TEST_F(OrbitCameraTest, SpreadingTwoFingersZoomsInByTheirMovePerSecondWithinTheLimits)
{
    game::TouchOrbitCamera* orbit = MakeTouchOrbit();
    Touches({{0, 468.0f, 320.0f, game::kTouchBegan}, {1, 668.0f, 320.0f, game::kTouchBegan}});
    RunFrame();
    EXPECT_FLOAT_EQ(orbit->lastPinchDistance, 200.0f);
    EXPECT_FLOAT_EQ(orbit->distance, 8.0f);
    // 100 pixels wider in one frame: about 100/60 closer.
    Touches({{0, 418.0f, 320.0f, game::kTouchMoved}, {1, 718.0f, 320.0f, game::kTouchMoved}});
    RunFrame();
    EXPECT_NEAR(orbit->distance, 8.0f - 100.0f / 60.0f, 1e-4f);
    EXPECT_FLOAT_EQ(orbit->lastPinchDistance, 300.0f);
    // The camera sits on its orbit at that distance from the pivot.
    const ke::Vector3 position = ManagedTransform(*orbitObject)->get_position();
    EXPECT_NEAR(ke::Vector3::Length(position), orbit->distance, 1e-3f);

    // Keep spreading: the distance stops at the minimum; pinching in stops at the maximum.
    float left = 418.0f;
    float right = 718.0f;
    for (int frame = 0; frame < 20; ++frame)
    {
        left -= 40.0f;
        right += 40.0f;
        Touches({{0, left, 320.0f, game::kTouchMoved}, {1, right, 320.0f, game::kTouchMoved}});
        RunFrame();
        EXPECT_GE(orbit->distance, orbit->minDistance);
    }
    EXPECT_EQ(orbit->distance, 1.0f);
    for (int frame = 0; frame < 30; ++frame)
    {
        const float gap = frame % 2 == 0 ? 2000.0f : 10.0f;
        Touches({{0, 568.0f - gap * 0.5f, 320.0f, game::kTouchMoved},
                 {1, 568.0f + gap * 0.5f, 320.0f, game::kTouchMoved}});
        RunFrame();
        EXPECT_LE(orbit->distance, orbit->maxDistance);
    }
    EXPECT_EQ(orbit->distance, 20.0f);

    // A finger lifting stops the turn and hands the drag to the other finger.
    orbit->yawSpeed = 1.0f;
    Touches({{0, 100.0f, 320.0f, game::kTouchEnded}, {1, 900.0f, 300.0f, game::kTouchStationary}});
    RunFrame();
    EXPECT_EQ(orbit->yawSpeed, 0.0f);
    EXPECT_EQ(orbit->lastTouchPosition.x, 900.0f);
    EXPECT_EQ(orbit->lastTouchPosition.y, 300.0f);
}

TEST_F(OrbitCameraTest, AOneFingerDragTurnsTheCameraAndTheTurnDecaysAfterRelease)
{
    game::TouchOrbitCamera* orbit = MakeTouchOrbit();
    Touches({{0, 500.0f, 300.0f, game::kTouchBegan}});
    RunFrame();
    // 60 pixels right and 30 up in one frame: yaw speed 60 × dt × 2, pitch speed -30 × dt × 2, then one
    // damping step each.
    Touches({{0, 560.0f, 330.0f, game::kTouchMoved}});
    RunFrame();
    const float damp = 1.0f - kStep * 4.0f;
    EXPECT_NEAR(orbit->yawSpeed, 60.0f * kStep * 2.0f * damp, 1e-5f);
    EXPECT_NEAR(orbit->pitchSpeed, -30.0f * kStep * 2.0f * damp, 1e-5f);
    // The yaw moved by the speed itself (no frame-time factor); the pitch fell onto its minimum.
    ke::Vector3 euler = EulerOf(*orbitObject);
    EXPECT_NEAR(euler.y, orbit->yawSpeed, 1e-3f);
    EXPECT_NEAR(euler.x, 0.1f, 1e-3f);

    // Released: the speed shrinks by (1 - 4 dt) per frame and the camera keeps turning.
    Touches({});
    float expected = orbit->yawSpeed;
    float yaw = euler.y;
    for (int frame = 0; frame < 30; ++frame)
    {
        RunFrame();
        expected -= expected * kStep * 4.0f;
        yaw += expected;
        EXPECT_NEAR(orbit->yawSpeed, expected, 1e-5f) << frame;
    }
    EXPECT_NEAR(EulerOf(*orbitObject).y, yaw, 1e-2f);
    // The camera looks at the pivot from its distance.
    const ke::Vector3 position = ManagedTransform(*orbitObject)->get_position();
    EXPECT_NEAR(ke::Vector3::Length(position), 8.0f, 1e-3f);
}

TEST_F(OrbitCameraTest, SwitchingTheTouchOrbitResetsItAndOffStopsTheUpdates)
{
    game::TouchOrbitCamera* orbit = MakeTouchOrbit();
    orbit->fieldOfView = 30.0f;
    orbit->distance = 3.0f;
    orbit->SetOrbitEnabled(false);
    EXPECT_FALSE(orbit->IsOrbitEnabled());
    EXPECT_EQ(orbit->distance, 10.5f);
    auto* camera = orbitObject->QueryComponent<::Camera>();
    EXPECT_EQ(camera->GetFov(), 30.0f);
    ke::Vector3 euler = EulerOf(*orbitObject);
    EXPECT_NEAR(euler.x, 8.0f, 1e-3f);
    EXPECT_NEAR(euler.y, 180.0f, 1e-3f);
    const ke::Vector3 before = ManagedTransform(*orbitObject)->get_position();
    Touches({{0, 500.0f, 300.0f, game::kTouchBegan}});
    RunFrame();
    Touches({{0, 600.0f, 300.0f, game::kTouchMoved}});
    RunFrame();
    EXPECT_EQ(orbit->yawSpeed, 0.0f);
    const ke::Vector3 after = ManagedTransform(*orbitObject)->get_position();
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.z, before.z);

    // On again: the same reset, and the orbit places the camera.
    orbit->SetOrbitEnabled(true);
    EXPECT_EQ(orbit->distance, 10.5f);
    RunFrame();
    EXPECT_NEAR(ke::Vector3::Length(ManagedTransform(*orbitObject)->get_position()), 10.5f, 1e-3f);
}

TEST_F(OrbitCameraTest, SwitchingTheTouchOrbitOnAnObjectWithoutCameraRaises)
{
    game::TouchOrbitCamera* orbit = MakeTouchOrbit(false);
    EXPECT_EQ(Raised([&] { orbit->SetOrbitEnabled(true); }), "NullReferenceException");
}

class MouseOrbitTest : public OrbitCameraTest
{
protected:
    void SetUp() override
    {
        OrbitCameraTest::SetUp();
        ::GameObject& holder = MakeObject("Mouse orbit");
        holderObject = &holder;
        orbit = AddBehaviour<game::MouseOrbitCamera>(holder);
        ::GameObject& gateObject = MakeObject("Gate");
        gate = AddBehaviour<game::RectInputGate>(gateObject);
        // The left half of the screen.
        gate->screenRect = ke::Rect{0.0f, 0.0f, 568.0f, 640.0f};
    }

    ::GameObject* holderObject = nullptr;
    game::MouseOrbitCamera* orbit = nullptr;
    game::RectInputGate* gate = nullptr;
};

TEST_F(MouseOrbitTest, ItStartsBehindThePivotAndADragTurnsItFortyTimesTheFrameStep)
{
    orbit->pivot = ke::Vector3{1.0f, 2.0f, 3.0f};
    orbit->PlaceAtPivot();
    const ke::Vector3 placed = ManagedTransform(*holderObject)->get_position();
    EXPECT_NEAR(placed.x, 1.0f, 1e-5f);
    EXPECT_NEAR(placed.y, 2.7f, 1e-5f);
    EXPECT_NEAR(placed.z, -5.0f, 1e-5f);
    orbit->pivot = ke::Vector3{0.0f, 0.0f, 0.0f};
    RunFrame();

    Mouse(true, 100.0f, 300.0f);
    RunFrame();
    EXPECT_EQ(orbit->yawSpeed, 0.0f);
    Mouse(true, 130.0f, 300.0f);
    RunFrame();
    const float speed = 30.0f * kStep * 2.0f * (1.0f - kStep * 4.0f);
    EXPECT_NEAR(orbit->yawSpeed, speed, 1e-5f);
    EXPECT_NEAR(orbit->yawStep, speed * kStep * 40.0f, 1e-5f);
    EXPECT_NEAR(EulerOf(*holderObject).y, speed * kStep * 40.0f, 1e-4f);
}

TEST_F(MouseOrbitTest, TheGateBlocksADragOutsideItsRectangleAndNoGateBlocksNothing)
{
    orbit->gate = gate;
    Mouse(true, 700.0f, 300.0f);
    RunFrame();
    Mouse(true, 760.0f, 300.0f);
    RunFrame();
    EXPECT_EQ(orbit->yawSpeed, 0.0f);
    // The last position follows the pointer all the same.
    EXPECT_EQ(orbit->lastMousePosition.x, 760.0f);
    Mouse(false, 760.0f, 300.0f);
    RunFrame();

    orbit->gate = nullptr;
    Mouse(true, 700.0f, 300.0f);
    RunFrame();
    Mouse(true, 760.0f, 300.0f);
    RunFrame();
    EXPECT_GT(orbit->yawSpeed, 0.0f);
}

class DragPanTest : public OrbitCameraTest
{
protected:
    void SetUp() override
    {
        OrbitCameraTest::SetUp();
        ke::Camera* camera = MakeOrthographicCamera("Pan camera");
        ::GameObject& holder = MakeObject("Pan");
        panObject = &holder;
        pan = AddBehaviour<game::DragPan>(holder);
        pan->panCamera = camera;
        pan->minBounds = ke::Vector3{-100.0f, -100.0f, 0.0f};
        pan->maxBounds = ke::Vector3{90.0f, 90.0f, 0.0f};
        ::GameObject& gateObject = MakeObject("Gate");
        gate = AddBehaviour<game::RectInputGate>(gateObject);
        gate->screenRect = ke::Rect{0.0f, 0.0f, 1000.0f, 640.0f};
        pan->gate = gate;
    }
    ke::Vector3 Position() { return ManagedTransform(*panObject)->get_position(); }

    ::GameObject* panObject = nullptr;
    game::DragPan* pan = nullptr;
    game::RectInputGate* gate = nullptr;
};

TEST_F(DragPanTest, PastTheBoundsItMovesAtHalfSpeedAndEasesBackByAFifthOnRelease)
{
    Mouse(true, ScreenX(0.0f), ScreenY(0.0f));
    RunFrame();
    EXPECT_TRUE(pan->settled);
    // 50 world units a frame: inside the bounds the object follows; from beyond 90 at half speed.
    const float expected[] = {50.0f, 100.0f, 125.0f, 150.0f};
    for (int frame = 0; frame < 4; ++frame)
    {
        Mouse(true, ScreenX(50.0f * float(frame + 1)), ScreenY(0.0f));
        RunFrame();
        EXPECT_NEAR(Position().x, expected[frame], 1e-3f) << frame;
        EXPECT_FALSE(pan->settled);
    }
    EXPECT_NEAR(pan->velocity.x, 25.0f, 1e-3f);

    // Released: the pull towards the maximum corner moves all three components, then the inertia.
    Mouse(false, ScreenX(200.0f), ScreenY(0.0f));
    RunFrame();
    float x = 150.0f;
    float y = 0.0f;
    float velocity = 25.0f;
    x += (90.0f - x) * 0.2f;
    y += (90.0f - y) * 0.2f;
    velocity -= velocity * kStep * 4.0f;
    x += velocity;
    EXPECT_NEAR(Position().x, x, 1e-3f);
    EXPECT_NEAR(Position().y, y, 1e-3f);
    // In time the band wins and the inertia dies: settled inside the bounds.
    RunFrames(600);
    EXPECT_EQ(pan->velocity.x, 0.0f);
    EXPECT_TRUE(pan->settled);
    EXPECT_NEAR(Position().x, 90.0f, 0.01f);
    EXPECT_NEAR(Position().y, 90.0f, 0.01f);
}

TEST_F(DragPanTest, ATapKeepsItSettledAndAPressOutsideTheGateDoesNotSettleIt)
{
    Mouse(true, ScreenX(10.0f), ScreenY(10.0f));
    RunFrame();
    Mouse(true, ScreenX(10.05f), ScreenY(10.0f));
    RunFrame();
    EXPECT_TRUE(pan->settled);
    Mouse(false, ScreenX(10.05f), ScreenY(10.0f));
    RunFrame();
    EXPECT_TRUE(pan->settled);

    // A press outside the gate while the object still drifts: the anchor follows the pointer, the drift
    // goes on and settled stays as it was.
    pan->settled = false;
    pan->velocity = ke::Vector2{5.0f, 0.0f};
    Mouse(true, 1100.0f, 300.0f);
    pan->Update();
    EXPECT_FALSE(pan->settled);
    EXPECT_NEAR(pan->lastWorldPosition.x, 1100.0f - 568.0f, 1e-3f);
    EXPECT_NEAR(pan->velocity.x, 5.0f * (1.0f - kStep * 4.0f), 1e-5f);
    Mouse(false, 1100.0f, 300.0f);
    RunFrame();
}

TEST_F(DragPanTest, APressWithoutGateRaisesTheNullReferenceException)
{
    pan->gate = nullptr;
    Mouse(true, 500.0f, 300.0f);
    EXPECT_EQ(Raised([&] { pan->Update(); }), "NullReferenceException");
    Mouse(false, 500.0f, 300.0f);
}
} // namespace
} // namespace orbitcameratest
