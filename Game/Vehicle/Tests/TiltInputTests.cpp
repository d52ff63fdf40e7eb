// The tilt input on the player loop over a scripted device: device pitch and roll from gravity, the
// smoothing, the offsets' wrap, clamp and rate integration, the gyroscope path's composition, the
// gravity-only fall-back and the late update's rotation of the own object and its targets.

#include <cmath>
#include <string>

#include "Game/Vehicle/Input/TiltInput.h"
#include "Game/Vehicle/Tests/InputTestSupport.h"
#include "Game/Vehicle/Tests/TiltTwin.h"
#include "Managed/KavraEngine/Math/Quaternion.h"
#include "Managed/KavraEngine/Math/Vector3.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace tiltinputtest
{
namespace
{
namespace ke = kavraengine;
using game::TiltInput;
using game::TiltTarget;

constexpr float kDegrees = 0.017453292f;

ke::Transform* ManagedTransform(::GameObject& object)
{
    return static_cast<ke::Transform*>(ScriptingWrapperForObject(object.QueryComponent<::Transform>()));
}

float QuaternionGap(ke::Quaternion a, ke::Quaternion b)
{
    // The same rotation has q or -q.
    const float same =
        std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) + std::fabs(a.w - b.w);
    const float flipped =
        std::fabs(a.x + b.x) + std::fabs(a.y + b.y) + std::fabs(a.z + b.z) + std::fabs(a.w + b.w);
    return std::fmin(same, flipped);
}

class TiltInputTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        inputtest::InputTest::SetUp();
        TiltInput::shared = TiltInput::Shared{};
    }

    // A tilt input whose own object takes all three axes; started by the first frame.
    TiltInput* MakeTilt(float smoothingTime = 0.1f)
    {
        ::GameObject& holder = MakeObject("Tilt");
        TiltInput* tilt = AddScript<TiltInput>(holder);
        tilt->smoothingTime = smoothingTime;
        tilt->axes = TiltTarget::New(nullptr, true, true, true);
        own = &holder;
        return tilt;
    }

    ::GameObject* own = nullptr;
};

struct GravityCase
{
    const char* name;
    float g[3];
    float pitch;
    float roll;
};

TEST_F(TiltInputTest, DevicePitchAndRollFromGravity)
{
    const float c85 = std::cos(85.0f * kDegrees);
    const float s85 = std::sin(85.0f * kDegrees);
    const GravityCase cases[] = {
        {"upright", {0.0f, -1.0f, 0.0f}, 0.0f, 0.0f},
        {"flat, screen up", {0.0f, 0.0f, -1.0f}, 90.0f, 0.0f},
        {"flat, screen down", {0.0f, 0.0f, 1.0f}, -90.0f, 0.0f},
        {"rolled 30 one way", {-0.5f, -0.8660254f, 0.0f}, 0.0f, 30.0f},
        {"rolled 30 the other way", {0.5f, -0.8660254f, 0.0f}, 0.0f, -30.0f},
        // Between 80 and 90 degrees of pitch the roll fades: halfway at 85.
        {"pitch 85, rolled 30", {-0.5f * c85, -0.8660254f * c85, -s85}, 85.0f, 15.0f},
        {"pitch -85, rolled 30", {-0.5f * c85, -0.8660254f * c85, s85}, -85.0f, 15.0f},
        {"pitch 90 with a sideways trace", {1e-4f, 0.0f, -1.0f}, 90.0f, 0.0f},
    };
    for (const GravityCase& c : cases)
    {
        device.SetGravity(c.g[0], c.g[1], c.g[2]);
        float pitch = -1.0f;
        float roll = -1.0f;
        TiltInput::ComputePitchAndRoll(pitch, roll);
        EXPECT_NEAR(pitch, c.pitch, 0.02f) << c.name;
        EXPECT_NEAR(roll, c.roll, 0.02f) << c.name;
    }
}

TEST_F(TiltInputTest, WithoutAGyroscopeStartLogsAndTakesTheGravityPath)
{
    device.hasGyroscope = false;
    ScopedLogCapture log;
    TiltInput* tilt = MakeTilt(0.01f);
    device.SetGravity(-0.5f, -0.8660254f, 0.0f);
    RunFrame();
    EXPECT_TRUE(tilt->gravityOnly);
    EXPECT_TRUE(TiltInput::IsGravityOnly());
    EXPECT_TRUE(device.compensated);
    EXPECT_NE(log.All().find(TiltInput::kNoGyroscopeMessage), std::string::npos) << log.All();
    // t = 1 (smoothing time below the frame time): the targets are reached in one update.
    EXPECT_NEAR(TiltInput::GetRoll(), 30.0f, 1e-3f);
    // Held upright at the neutral pitch 30: the correction curve takes 0 to -P(0).
    EXPECT_TRUE(std::isfinite(TiltInput::GetPitch()));
    EXPECT_NEAR(TiltInput::GetYaw(), 0.0f, 1e-6f);
    const ke::Quaternion expected = TiltInput::ComposeRotation(0.0f, TiltInput::GetPitch(), 30.0f);
    EXPECT_LT(QuaternionGap(TiltInput::GetRotation(), expected), 1e-5f);
}

TEST_F(TiltInputTest, TheNeutralPitchPublishesZeroAndTheEndsNinety)
{
    device.hasGyroscope = false;
    MakeTilt(0.01f);
    const float c30 = std::cos(30.0f * kDegrees);
    const float s30 = std::sin(30.0f * kDegrees);
    struct
    {
        float g[3];
        float published;
    } cases[] = {
        // In this order each step is the short way round (90 to -90 would publish 270).
        {{0.0f, -c30, -s30}, 0.0f},
        {{0.0f, 0.0f, 1.0f}, -90.0f},
        {{0.0f, 0.0f, -1.0f}, 90.0f},
    };
    for (const auto& c : cases)
    {
        device.SetGravity(c.g[0], c.g[1], c.g[2]);
        RunFrame();
        EXPECT_NEAR(TiltInput::GetPitch(), c.published, 0.02f);
    }
}

TEST_F(TiltInputTest, SmoothingMovesAFractionOfTheWayPerUpdate)
{
    device.hasGyroscope = false;
    MakeTilt(0.1f);
    device.SetGravity(-0.5f, -0.8660254f, 0.0f);
    RunFrame();
    // t = (1/60) / 0.1.
    const float t = float(gametest::kFrameSeconds) / 0.1f;
    EXPECT_NEAR(TiltInput::GetRoll(), 30.0f * t, 1e-3f);
    RunFrame();
    EXPECT_NEAR(TiltInput::GetRoll(), 30.0f * t + (30.0f - 30.0f * t) * t, 1e-3f);
}

TEST_F(TiltInputTest, YawIsPublishedAsInterpolatedAndWrappedAtTheNextUpdate)
{
    device.hasGyroscope = false;
    TiltInput* tilt = MakeTilt(0.01f);
    RunFrame();
    // Above 360: 359 towards 5 the short way publishes 365, the next update wraps it to 5.
    tilt->yaw = 359.0f;
    TiltInput::SetYawOffset(5.0f);
    RunFrame();
    EXPECT_NEAR(TiltInput::GetYaw(), 365.0f, 1e-3f);
    RunFrame();
    EXPECT_NEAR(TiltInput::GetYaw(), 5.0f, 1e-3f);
    // Below 0: 1 towards 355 publishes -5, then 355.
    tilt->yaw = 1.0f;
    TiltInput::SetYawOffset(355.0f);
    RunFrame();
    EXPECT_NEAR(TiltInput::GetYaw(), -5.0f, 1e-3f);
    RunFrame();
    EXPECT_NEAR(TiltInput::GetYaw(), 355.0f, 1e-3f);
}

TEST_F(TiltInputTest, APitchOffsetOutsideItsLimitsIsClampedAtTheNextUpdate)
{
    device.hasGyroscope = false;
    MakeTilt();
    RunFrame();
    TiltInput::SetPitchOffset(100.0f);
    EXPECT_EQ(TiltInput::GetPitchOffset(), 100.0f);
    RunFrame();
    EXPECT_EQ(TiltInput::GetPitchOffset(), 70.0f);
    TiltInput::SetPitchLimits(-10.0f, 10.0f);
    TiltInput::AddPitchOffset(-200.0f);
    RunFrame();
    EXPECT_EQ(TiltInput::GetPitchOffset(), -10.0f);
}

TEST_F(TiltInputTest, RateScalesAreClampedAndTheRateAddedOncePerUpdate)
{
    struct
    {
        float scale;
        float offsetAfterOneUpdate; // rate 1 rad/s: yaw rate 1 x (clamped scale - 1)
    } cases[] = {{1.0f, 0.0f}, {10.0f, 3.0f}, {4.0f, 3.0f}, {0.0f, -0.9f}, {2.0f, 1.0f}};
    TiltInput* tilt = MakeTilt();
    RunFrame();
    for (const auto& c : cases)
    {
        TiltInput::SetYawOffset(0.0f);
        TiltInput::SetPitchOffset(0.0f);
        TiltInput::SetYawRateScale(c.scale);
        TiltInput::SetPitchRateScale(c.scale);
        // Upright (device pitch 0, roll 0): yaw rate = -rate.y, pitch rate = rate.x.
        device.rotationRate[0] = 1.0f;
        device.rotationRate[1] = -1.0f;
        RunFrame();
        EXPECT_NEAR(TiltInput::GetYawOffset(), c.offsetAfterOneUpdate, 1e-5f) << c.scale;
        EXPECT_NEAR(TiltInput::GetPitchOffset(), c.offsetAfterOneUpdate, 1e-5f) << c.scale;
        EXPECT_EQ(TiltInput::GetYawRateScale(), c.scale);
    }
    (void)tilt;
}

TEST_F(TiltInputTest, PastThePitchLimitsThePitchOffsetOnlyGrowsOutwards)
{
    MakeTilt();
    RunFrame();
    TiltInput::SetPitchLimits(-20.0f, 20.0f);
    TiltInput::SetPitchOffset(0.0f);
    TiltInput::SetPitchRateScale(2.0f);
    // Device pitch 30 (beyond the upper limit), pitch rate -1: the offset still grows by |k|.
    device.SetGravity(0.0f, -std::cos(30.0f * kDegrees), -std::sin(30.0f * kDegrees));
    device.rotationRate[0] = -1.0f;
    RunFrame();
    EXPECT_NEAR(TiltInput::GetPitchOffset(), 1.0f, 1e-5f);
    // Below the lower limit the offset shrinks by |k|.
    device.SetGravity(0.0f, -std::cos(30.0f * kDegrees), std::sin(30.0f * kDegrees));
    RunFrame();
    EXPECT_NEAR(TiltInput::GetPitchOffset(), 0.0f, 1e-5f);
}

// The platform attitude of a device held upright facing forward: the remap gives identity.
ke::Quaternion UprightAttitude()
{
    return ke::Quaternion::Multiply(ke::Quaternion::Inverse(ke::Quaternion{0.5f, 0.5f, -0.5f, 0.5f}),
                                    ke::Quaternion::Inverse(ke::Quaternion{0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(TiltInputTest, TheGyroscopePathComposesTheRemappedAttitude)
{
    TiltInput* tilt = MakeTilt(0.01f);
    tilt->yawOffset = 20.0f;
    const ke::Quaternion upright = UprightAttitude();
    device.attitude[0] = upright.x;
    device.attitude[1] = upright.y;
    device.attitude[2] = upright.z;
    device.attitude[3] = upright.w;
    EXPECT_LT(QuaternionGap(TiltInput::RemapAttitude(upright), ke::Quaternion::Identity()), 1e-6f);
    RunFrame();
    EXPECT_FALSE(TiltInput::IsGravityOnly());
    EXPECT_GT(device.gyroEnables, 0);
    // Upright at the neutral pitch 30: the correction at device pitch 0 is P(0) of the keys (-90, 0),
    // (30, -30), (90, 0) with flat tangents, -30 x 0.84375.
    const float correction = -25.3125f;
    EXPECT_NEAR(TiltInput::GetPitch(), correction, 1e-3f);
    const ke::Vector3 up{0.0f, 1.0f, 0.0f};
    const ke::Quaternion target =
        ke::Quaternion::Multiply(ke::Quaternion::AngleAxis(20.0f, up),
                                 ke::Quaternion::AngleAxis(correction, ke::Vector3{1.0f, 0.0f, 0.0f}));
    EXPECT_LT(QuaternionGap(TiltInput::GetRotation(), target), 1e-4f);
    // The published yaw is the heading of the orientation's forward direction.
    EXPECT_NEAR(TiltInput::GetYaw(), 20.0f, 1e-3f);
    EXPECT_NEAR(TiltInput::GetRoll(), 0.0f, 1e-4f);
}

float AngleGap(float a, float b)
{
    const float d = std::fmod(std::fabs(a - b), 360.0f);
    return std::fmin(d, 360.0f - d);
}

TEST_F(TiltInputTest, TheGyroscopePathFollowsItsPlainTwinOverAScriptedRide)
{
    TiltInput* tilt = MakeTilt(0.1f);
    tilt->yawRateScale = 2.0f;
    tilt->pitchRateScale = 1.5f;
    tilttwin::Twin twin;
    float worstAngle = 0.0f;
    float worstRotation = 0.0f;
    for (int frame = 0; frame < 300; ++frame)
    {
        // The device swings in roll and pitch and turns about its vertical axis.
        const float time = float(frame) / 60.0f;
        const float rollAngle = 40.0f * std::sin(time * 1.3f);
        const float pitchAngle = 20.0f + 25.0f * std::sin(time * 0.7f);
        const float heading = 30.0f * std::sin(time * 0.4f);
        const float rr = rollAngle * kDegrees;
        const float pr = pitchAngle * kDegrees;
        const float gravity[3] = {-std::sin(rr) * std::cos(pr), -std::cos(rr) * std::cos(pr), -std::sin(pr)};
        const float rate[3] = {0.3f * std::cos(time * 0.7f), -0.2f * std::sin(time * 1.1f), 0.05f};
        const ke::Quaternion turned = ke::Quaternion::Multiply(
            UprightAttitude(), ke::Quaternion::FromEulerDegrees(pitchAngle, heading, rollAngle));
        const float attitude[4] = {turned.x, turned.y, turned.z, turned.w};
        for (int i = 0; i < 3; ++i)
        {
            device.gravity[i] = gravity[i];
            device.rotationRate[i] = rate[i];
        }
        for (int i = 0; i < 4; ++i)
            device.attitude[i] = attitude[i];
        RunFrame();
        twin.Update(float(gametest::kFrameSeconds), attitude, gravity, rate);
        const tilttwin::Q q = twin.rotation;
        worstRotation =
            std::fmax(worstRotation, QuaternionGap(TiltInput::GetRotation(), {q.x, q.y, q.z, q.w}));
        worstAngle = std::fmax(worstAngle, AngleGap(TiltInput::GetYaw(), twin.yaw));
        worstAngle = std::fmax(worstAngle, AngleGap(TiltInput::GetPitch(), twin.pitch));
        worstAngle = std::fmax(worstAngle, AngleGap(TiltInput::GetRoll(), twin.roll));
        worstAngle = std::fmax(worstAngle, AngleGap(TiltInput::GetYawOffset(), twin.yawOffset));
        worstAngle = std::fmax(worstAngle, AngleGap(TiltInput::GetPitchOffset(), twin.pitchOffset));
    }
    // Pitch, roll and the offsets agree to the bit on this ride; the yaw comes from an arc cosine near 0
    // (the forward direction almost straight ahead), where two single-precision routes part by ~1e-3.
    EXPECT_LT(worstAngle, 5e-3f);
    EXPECT_LT(worstRotation, 1e-6f);
    // The ride moved the offsets and the angles.
    EXPECT_GT(std::fabs(TiltInput::GetYawOffset()), 0.1f);
    EXPECT_GT(std::fabs(TiltInput::GetRoll()), 1.0f);
}

TEST_F(TiltInputTest, AtPitchNinetyTheYawStaysPut)
{
    TiltInput* tilt = MakeTilt(0.01f);
    RunFrame();
    const float before = TiltInput::GetYaw();
    // The previous pitch is read for the yaw factor: at 90 the factor is 0.
    tilt->pitch = 90.0f;
    device.attitude[0] = 0.0f;
    device.attitude[1] = std::sin(0.5f);
    device.attitude[2] = 0.0f;
    device.attitude[3] = std::cos(0.5f);
    RunFrame();
    EXPECT_FLOAT_EQ(TiltInput::GetYaw(), before);
}

TEST_F(TiltInputTest, SensorReadingsThatAreNotFiniteLeaveTheAnglesFinite)
{
    TiltInput* tilt = MakeTilt();
    RunFrame();
    ScopedLogCapture log;
    device.SetGravity(NAN, 0.0f, INFINITY);
    device.rotationRate[0] = NAN;
    device.attitude[3] = NAN;
    float d = 1.0f;
    float r = 1.0f;
    TiltInput::ComputePitchAndRoll(d, r);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(r, 0.0f);
    RunFrames(3);
    EXPECT_TRUE(std::isfinite(TiltInput::GetYaw()));
    EXPECT_TRUE(std::isfinite(TiltInput::GetPitch()));
    EXPECT_TRUE(std::isfinite(TiltInput::GetRoll()));
    EXPECT_TRUE(std::isfinite(TiltInput::GetRotation().w));
    EXPECT_TRUE(std::isfinite(TiltInput::GetYawOffset()));
    // Logged once per run at most, however many readings fail.
    size_t lines = 0;
    for (const std::string& text : log.Texts())
        lines += text.find(TiltInput::kSensorNotFiniteMessage) != std::string::npos ? 1 : 0;
    EXPECT_LE(lines, 1u);
    (void)tilt;
}

TEST_F(TiltInputTest, TheLateUpdateRotatesEachTargetByItsAxes)
{
    device.hasGyroscope = false;
    TiltInput* tilt = MakeTilt(0.01f);
    ::GameObject& rollOnly = MakeObject("Roll only");
    ::GameObject& all = MakeObject("All axes");
    ::GameObject& gone = MakeObject("Gone");
    tilt->targets->Add(TiltTarget::New(ManagedTransform(rollOnly), false, false, true));
    tilt->targets->Add(TiltTarget::New(ManagedTransform(gone), true, true, true));
    tilt->targets->Add(TiltTarget::New(ManagedTransform(all), true, true, true));
    DestroyObjectImmediateChecked(&gone, false);
    TiltInput::SetYawOffset(40.0f);
    device.SetGravity(-0.5f, -0.8660254f, -0.2f);
    RunFrame();
    const ke::Quaternion rollRotation = TiltInput::ComposeRotation(0.0f, 0.0f, TiltInput::GetRoll());
    EXPECT_LT(QuaternionGap(ManagedTransform(rollOnly)->get_rotation(), rollRotation), 1e-5f);
    EXPECT_LT(QuaternionGap(ManagedTransform(all)->get_rotation(), TiltInput::GetRotation()), 1e-5f);
    EXPECT_LT(QuaternionGap(ManagedTransform(*own)->get_rotation(), TiltInput::GetRotation()), 1e-5f);
}

TEST_F(TiltInputTest, WithoutAxesTheLateUpdateRaisesBeforeAnyTarget)
{
    device.hasGyroscope = false;
    TiltInput* tilt = MakeTilt(0.01f);
    ::GameObject& other = MakeObject("Target");
    tilt->targets->Add(TiltTarget::New(ManagedTransform(other), true, true, true));
    tilt->axes = nullptr;
    device.SetGravity(-0.5f, -0.8660254f, 0.0f);
    ScopedLogCapture log;
    RunFrames(2);
    EXPECT_NE(log.All().find("NullReferenceException"), std::string::npos) << log.All();
    EXPECT_LT(QuaternionGap(ManagedTransform(other)->get_rotation(), ke::Quaternion::Identity()), 1e-6f);
    // The update still published.
    EXPECT_NEAR(TiltInput::GetRoll(), 30.0f, 1e-3f);
}
} // namespace
} // namespace tiltinputtest
