/*
 * Sets native input state and checks what scripts read of it through ke::Input. InputTest makes an
 * input manager for each test, and the tests write keys, axes and text straight into it. TouchTest
 * puts lambdas over file-level variables into the host function table, while PlatformTouchTest
 * sends touches through the engine's own table with ProcessTouchEvent and StepTouchFrame. Press
 * and release edges last until InputEndFrame, so the place of that call decides what a test reads.
 * The host table is global, and the fixtures that install one take it out again in TearDown.
 */
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Platform/Host/TouchSource.h"
#include "Platform/Host/View.h"
#include "Runtime/Scripting/Bindings/ApplicationHost.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/Tests/ScreenManagerTestSupport.h"
#include "Runtime/iOS/TouchInput.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using mathtest::Utf8;

// The cast lets a test pass numbers that name no key, such as -1 or 570, which the range checks
// need.
ke::KeyCode K(int code)
{
    return static_cast<ke::KeyCode>(code);
}

// Space and J use their ASCII codes. Mouse button n is code 323 + n, so buttons 0 to 6 take codes
// 323 to 329.
constexpr int kSpace = 32;
constexpr int kJ = 106;
constexpr int kMouse0 = 323;

class InputTest : public EngineTest
{
protected:
    // The class initialiser fills the key-name table.
    void RegisterMoreClasses() override
    {
        // Registering InitializeClass here is what lets RunClassInitializeCallbacks in SetUp reach
        // it. Without that, lookups such as "space" would have no table to search.
        RegisterClassCallbacksOf<InputManager>(&InputManager::InitializeClass, nullptr,
                                               &InputManager::CleanupClass);
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        RunClassInitializeCallbacks();
        // The manager has to be in the context before GetInputManager is asked for it on the next
        // line.
        SetManagerPtrInContext(ManagerContext::kInputManager, CreateManagerFromCode(ClassID::InputManager));
        input = &GetInputManager();
        // A test must see only the axes it adds itself, because axes that share a name are
        // combined in a lookup.
        input->GetAxes().clear();
    }

    // The returned reference points into the manager's axis container. Finish with it before
    // adding another axis, as the tests here do, since growing the container may move its
    // elements.
    InputAxis& AddAxis(const char* name, int type = kKeyOrButtonAxis)
    {
        InputAxis& axis = input->GetAxes().emplace_back(std::string(name));
        axis.m_Type = type;
        return axis;
    }

    InputManager* input = nullptr;
};

// The member order is the order of the braces in the expectations: {true, true, false} means held
// and just pressed, but not released.
struct KeyReading
{
    bool held, down, up;
};

KeyReading ReadByCode(int code)
{
    return {ke::Input::GetKey(K(code)), ke::Input::GetKeyDown(K(code)), ke::Input::GetKeyUp(K(code))};
}

// The same checks run for many codes and stages, so both are printed to tell the failures apart.
void ExpectReading(int code, KeyReading expected, const char* stage)
{
    const KeyReading read = ReadByCode(code);
    EXPECT_EQ(read.held, expected.held) << code << ' ' << stage;
    EXPECT_EQ(read.down, expected.down) << code << ' ' << stage;
    EXPECT_EQ(read.up, expected.up) << code << ' ' << stage;
}

TEST_F(InputTest, KeyCodesReadTheThreeSetsThroughAFrame)
{
    // 1 and 569 are the ends of the range that can be held: 0 never reads as held and 570 raises.
    for (int code : {1, kSpace, 63, 64, kMouse0, 569})
    {
        ExpectReading(code, {false, false, false}, "idle");
        // A press sets held and down. The end of the frame clears down and leaves held, the
        // release clears held and sets up, and the next frame end clears up.
        input->SetKeyState(code, true);
        ExpectReading(code, {true, true, false}, "pressed");
        EXPECT_TRUE(ke::Input::get_anyKeyDown()) << code;
        input->InputEndFrame();
        ExpectReading(code, {true, false, false}, "held");
        EXPECT_FALSE(ke::Input::get_anyKeyDown()) << code;
        input->SetKeyState(code, false);
        ExpectReading(code, {false, false, true}, "released");
        input->InputEndFrame();
        ExpectReading(code, {false, false, false}, "after");
    }
    // Code 0 is no key: false whatever is held.
    input->SetKeyState(0, true);
    // Code 0 passes the range check, so it answers false where -1 raises.
    ExpectReading(0, {false, false, false}, "none");
}

TEST_F(InputTest, KeyCodesOutsideTheTableRaise)
{
    // 570 is the first code past the end. INT_MIN and INT_MAX catch a range check that overflows
    // or compares with the wrong sign.
    for (int code : {-1, 570, 1000, INT_MIN, INT_MAX})
    {
        // The unary plus turns each captureless lambda into a plain function pointer. Without it
        // the three would have different types and could not share one braced list.
        for (auto call :
             {+[](int c) { ke::Input::GetKey(K(c)); }, +[](int c) { ke::Input::GetKeyDown(K(c)); },
              +[](int c) { ke::Input::GetKeyUp(K(c)); }})
        {
            Raised raised = Catch([&] { call(code); });
            EXPECT_EQ(raised.className, "KavraException") << code;
            EXPECT_EQ(raised.message, "Invalid KeyCode enum.") << code;
        }
    }
}

TEST_F(InputTest, KeysByNameGoThroughTheNameTable)
{
    input->SetKeyState(kSpace, true);
    EXPECT_TRUE(ke::Input::GetKey(S("space")));
    EXPECT_TRUE(ke::Input::GetKeyDown(S("space")));
    EXPECT_FALSE(ke::Input::GetKey(S("j")));
    // Reads by name follow the same frame rule as reads by code: held stays and down goes.
    input->InputEndFrame();
    EXPECT_TRUE(ke::Input::GetKey(S("space")));
    EXPECT_FALSE(ke::Input::GetKeyDown(S("space")));

    // Names must match exactly, so a capital or a trailing space makes them unknown. The two
    // spaces in the second message are the name's own and the one before "is". A null name gives
    // the same message as an empty one.
    const struct
    {
        const char* name;
        const char* message;
    } unknown[] = {
        {"spacebar", "Input Key named: spacebar is unknown"},
        {"Space ", "Input Key named: Space  is unknown"},
        {"", "Input Key named:  is unknown"},
        {nullptr, "Input Key named:  is unknown"},
    };
    for (const auto& row : unknown)
    {
        for (bool down : {false, true})
        {
            Raised raised = Catch(
                [&]
                {
                    // Null must arrive as a null managed string, so it is not passed through S.
                    vantor::ManagedString* name = row.name != nullptr ? S(row.name) : nullptr;
                    down ? ke::Input::GetKeyDown(name) : ke::Input::GetKey(name);
                });
            EXPECT_EQ(raised.className, "KavraException") << row.message;
            EXPECT_EQ(raised.message, row.message);
        }
    }
}

TEST_F(InputTest, AxesByExactNameTakeTheLargestMagnitude)
{
    // The value with the larger magnitude wins and keeps its sign, so 0.5 and -0.8 give -0.8. With
    // equal magnitudes the axis added first stays, so "Tie" gives 0.5.
    AddAxis("Horizontal").SetValue(0.5f);
    AddAxis("Horizontal").SetValue(-0.8f);
    AddAxis("Tie").SetValue(0.5f);
    AddAxis("Tie").SetValue(-0.5f);
    AddAxis("Small").SetValue(0.25f);
    // Only the whole name in the same case matches. An unknown axis reads as 0, where an unknown
    // key name raises.
    const struct
    {
        const char* name;
        float value;
    } rows[] = {
        {"Horizontal", -0.8f}, {"Tie", 0.5f},   {"Small", 0.25f}, {"horizontal", 0.0f},
        {"Horizontal ", 0.0f}, {"Horiz", 0.0f}, {"", 0.0f},       {"Vertical", 0.0f},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ke::Input::GetAxis(S(row.name)), row.value) << row.name;
    EXPECT_EQ(ke::Input::GetAxis(nullptr), 0.0f);

    // Raw values differ from the smoothed ones while a key is held.
    input->GetAxes().clear();
    InputAxis& steer = AddAxis("Steer");
    // Code 275 is the positive key of this axis, so holding it drives the raw value to +1.
    steer.SetupKeyAxis(275, 276, 0, 0);
    input->SetKeyState(275, true);
    // One step of a hundredth of a second is too short for the smoothed value to reach 1, while
    // the raw value is there at once. That gap is what the checks below rely on.
    input->UpdateAxes(0.01f);
    EXPECT_EQ(ke::Input::GetAxisRaw(S("Steer")), 1.0f);
    EXPECT_EQ(ke::Input::GetAxis(S("Steer")), input->GetAxes()[0].GetValue());
    EXPECT_LT(ke::Input::GetAxis(S("Steer")), 1.0f);
    EXPECT_EQ(ke::Input::GetAxisRaw(S("Nothing")), 0.0f);
}

TEST_F(InputTest, ButtonDownCountsKeyAxesOnly)
{
    AddAxis("Fire").SetupButton(kSpace, 0);
    // This axis has a button but is of the mouse-movement type. GetButton looks at the button
    // whatever the type, while GetButtonDown answers for the key or button type only, so J held
    // and just pressed gives true and then false.
    InputAxis& jump = AddAxis("Jump", kMouseMovementAxis);
    jump.m_PositiveButton = kJ;
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kJ, true);
    EXPECT_TRUE(ke::Input::GetButton(S("Fire")));
    EXPECT_TRUE(ke::Input::GetButtonDown(S("Fire")));
    EXPECT_TRUE(ke::Input::GetButton(S("Jump")));
    EXPECT_FALSE(ke::Input::GetButtonDown(S("Jump")));
    EXPECT_FALSE(ke::Input::GetButton(S("fire")));
    EXPECT_FALSE(ke::Input::GetButtonDown(nullptr));
    input->InputEndFrame();
    EXPECT_TRUE(ke::Input::GetButton(S("Fire")));
    EXPECT_FALSE(ke::Input::GetButtonDown(S("Fire")));
}

TEST_F(InputTest, MouseButtonsAreKeyCodesFrom323)
{
    for (int button = 0; button < 7; ++button)
    {
        input->SetKeyState(kMouse0 + button, true);
        EXPECT_TRUE(ke::Input::GetMouseButton(button)) << button;
        EXPECT_TRUE(ke::Input::GetMouseButtonDown(button)) << button;
        EXPECT_FALSE(ke::Input::GetMouseButtonUp(button)) << button;
        // The frame ends before the release, which clears the press edge. The release edge is read
        // before the next frame end, while it still stands.
        input->InputEndFrame();
        input->SetKeyState(kMouse0 + button, false);
        EXPECT_FALSE(ke::Input::GetMouseButton(button)) << button;
        EXPECT_TRUE(ke::Input::GetMouseButtonUp(button)) << button;
    }
    // Every key held and pressed: buttons outside 0-6 still answer false and raise nothing.
    for (int code = 1; code < kKeyCodeCount; ++code)
        input->SetKeyState(code, true);
    // Every code from 1 up is held, so a button turned into a code without its own range check
    // would answer true: 7 gives 330, -1 gives 322 and 246 gives 569. 247 gives 570, which would
    // raise as a key code, and INT_MAX + 323 would overflow.
    for (int button : {-1, 7, 99, 246, 247, INT_MIN, INT_MAX})
    {
        Raised raised = Catch(
            [&]
            {
                EXPECT_FALSE(ke::Input::GetMouseButton(button)) << button;
                EXPECT_FALSE(ke::Input::GetMouseButtonDown(button)) << button;
                EXPECT_FALSE(ke::Input::GetMouseButtonUp(button)) << button;
            });
        // Catch reports this text as the class name when the call ends without an exception.
        EXPECT_EQ(raised.className, "(nothing raised)") << button;
    }
}

TEST_F(InputTest, MouseTextAndComposition)
{
    // A position outside the window, here with a negative y, is passed on unclamped. Two native
    // components become a vector with z at 0.
    input->SetMousePosition(12.5f, -3.0f);
    input->SetMouseScrollDelta(0.0f, 2.0f);
    const ke::Vector3 position = ke::Input::get_mousePosition();
    EXPECT_EQ(position.x, 12.5f);
    EXPECT_EQ(position.y, -3.0f);
    EXPECT_EQ(position.z, 0.0f);
    const ke::Vector3 scroll = ke::Input::get_mouseScrollDelta();
    EXPECT_EQ(scroll.x, 0.0f);
    EXPECT_EQ(scroll.y, 2.0f);
    EXPECT_EQ(scroll.z, 0.0f);
    // These are the answers when the fixture has installed no host functions.
    EXPECT_FALSE(ke::Input::IsMousePresent());
    EXPECT_TRUE(ke::Input::IsTouchSupported());

    // Typed text belongs to one frame: InputEndFrame empties it, so a script has to read it before
    // then.
    input->GetInputString() = "h\xC3\xA9";
    EXPECT_EQ(Utf8(ke::Input::get_inputString()), "h\xC3\xA9");
    input->InputEndFrame();
    EXPECT_EQ(Utf8(ke::Input::get_inputString()), "");

    input->GetCompositionString() = "ka";
    EXPECT_EQ(Utf8(ke::Input::get_compositionString()), "ka");
    ke::Input::set_imeCompositionMode(ke::IMECompositionMode::On);
    EXPECT_EQ(input->GetIMECompositionMode(), 1);
    ke::Input::set_compositionCursorPos(ke::Vector2{4.0f, 9.5f});
    EXPECT_EQ(input->GetCompositionCursorPos()[0], 4.0f);
    EXPECT_EQ(input->GetCompositionCursorPos()[1], 9.5f);
}
// A touch table in place of the platform layer's: the records of the frame, a copy that can fail, and a
// table that loses its last touch after every copy.
std::vector<HostTouchRecord> s_Touches;
// Kept at file level because the host lambdas capture nothing. TouchTest::SetUp resets this flag
// and s_ShrinkAfterCopy, so a test that sets one can't affect the next.
bool s_CopyFails = false;
bool s_ShrinkAfterCopy = false;
// The last value handed to the sensor switch. SetUp leaves it alone, so a test must call the
// setter before it reads this.
bool s_Compensate = false;

// The second pair is half the first and the tap count is the finger plus one, so finger 5 has tap
// count 6. With fields that differ, a mix-up of two of them shows in the comparison.
HostTouchRecord MakeTouch(int32_t finger, float x, float y, int32_t phase)
{
    return {finger, {x, y}, {x * 0.5f, y * 0.5f}, {1.0f, -2.0f}, 0.25f, 1 + finger, phase};
}

class TouchTest : public InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        s_Touches.clear();
        s_CopyFails = false;
        s_ShrinkAfterCopy = false;
        InputHostFunctions host;
        host.touchCount = [] { return unsigned(s_Touches.size()); };
        host.touchByIndex = [](unsigned index, HostTouchRecord& out)
        {
            // Refuses by returning false and leaves the output untouched. A table that has become
            // shorter since the count was read fails here as well.
            if (s_CopyFails || index >= s_Touches.size())
                return false;
            out = s_Touches[index];
            if (s_ShrinkAfterCopy)
                s_Touches.pop_back();
            return true;
        };
        host.setCompensateSensors = [](bool compensate) { s_Compensate = compensate; };
        SetInputHostFunctions(&host);
    }

    void TearDown() override
    {
        SetInputHostFunctions(nullptr);
        InputTest::TearDown();
    }
};

// The byte comparison checks that the managed struct has the layout of the host record, and the
// accessors then check that each one reads its own field. A changed field order or size on one
// side fails the first check.
void ExpectSameTouch(const ke::Touch& touch, const HostTouchRecord& record)
{
    EXPECT_EQ(std::memcmp(&touch, &record, sizeof(touch)), 0) << record.fingerId;
    EXPECT_EQ(touch.GetFingerId(), record.fingerId);
    EXPECT_EQ(touch.GetPosition().x, record.position[0]);
    EXPECT_EQ(touch.GetPosition().y, record.position[1]);
    EXPECT_EQ(touch.GetDeltaPosition().x, record.deltaPosition[0]);
    EXPECT_EQ(touch.GetDeltaPosition().y, record.deltaPosition[1]);
    EXPECT_EQ(touch.GetTapCount(), record.tapCount);
    EXPECT_EQ(touch.GetPhase(), record.phase);
}

TEST_F(TouchTest, TouchSupportIsThePlatformsAnswerAndATouchScreenWithoutOne)
{
    // The platform gives no answer: a touch screen.
    EXPECT_TRUE(ke::Input::IsTouchSupported());
    for (bool supported : {false, true})
    {
        // Static because the host lambda has no captures, and assigned on its own line because a
        // static initialiser would run on the first pass only.
        static bool s_Supported;
        s_Supported = supported;
        InputHostFunctions host;
        host.touchSupported = [] { return s_Supported; };
        SetInputHostFunctions(&host);
        EXPECT_EQ(ke::Input::IsTouchSupported(), supported);
    }
}

TEST_F(TouchTest, TouchesOfTheFrameByIndexAndAsAnArray)
{
    // Finger ids 0, 5 and 127 differ from the indexes 0, 1 and 2 after the first, so a lookup by
    // finger instead of by index would fail.
    s_Touches = {MakeTouch(0, 10.0f, 20.0f, 0), MakeTouch(5, 300.0f, 40.5f, 1),
                 MakeTouch(127, 1.0f, 2.0f, 3)};
    EXPECT_EQ(ke::Input::get_touchCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
        ExpectSameTouch(ke::Input::GetTouch(i), s_Touches[size_t(i)]);

    vantor::ManagedArray* all = ke::Input::GetTouches();
    ASSERT_EQ(vantor::ArrayGetLength(all), 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        // The element is copied out of the array's raw memory into a real Touch before its
        // accessors are used.
        ke::Touch touch;
        std::memcpy(&touch, vantor::ArrayElementAddress(all, i, sizeof(ke::Touch)), sizeof(touch));
        ExpectSameTouch(touch, s_Touches[size_t(i)]);
    }

    s_Touches.clear();
    EXPECT_EQ(ke::Input::get_touchCount(), 0);
    EXPECT_EQ(vantor::ArrayGetLength(ke::Input::GetTouches()), 0u);

    ke::Input::set_compensateSensors(true);
    EXPECT_TRUE(s_Compensate);
    ke::Input::set_compensateSensors(false);
    EXPECT_FALSE(s_Compensate);
}

TEST_F(TouchTest, IndexesOutsideTheFrameAndFailedCopiesRaise)
{
    s_Touches = {MakeTouch(0, 1.0f, 1.0f, 0), MakeTouch(1, 2.0f, 2.0f, 2)};
    // The index is checked before the copy is tried. Index 2 with failing copies therefore still
    // reports the bounds, and "Internal error." is left for a valid index whose copy fails.
    const struct
    {
        int32_t index;
        bool copyFails;
        const char* message;
    } rows[] = {
        {-1, false, "Index out of bounds."},
        {2, false, "Index out of bounds."},
        {INT_MIN, false, "Index out of bounds."},
        {INT_MAX, false, "Index out of bounds."},
        {0, true, "Internal error."},
        {1, true, "Internal error."},
        {2, true, "Index out of bounds."},
    };
    for (const auto& row : rows)
    {
        s_CopyFails = row.copyFails;
        Raised raised = Catch([&] { ke::Input::GetTouch(row.index); });
        EXPECT_EQ(raised.className, "KavraException") << row.index;
        EXPECT_EQ(raised.message, row.message) << row.index;
    }
    s_CopyFails = false;
    ExpectSameTouch(ke::Input::GetTouch(1), s_Touches[1]);

    // Touches ending between the count and the copies: the array is never returned.
    s_Touches.push_back(MakeTouch(2, 3.0f, 3.0f, 1));
    // Three touches are counted. The copy of index 0 leaves two, the copy of index 1 leaves one,
    // and index 2 is then out of bounds, so the whole call raises.
    s_ShrinkAfterCopy = true;
    Raised raised = Catch([&] { ke::Input::GetTouches(); });
    EXPECT_EQ(raised.className, "KavraException");
    EXPECT_EQ(raised.message, "Index out of bounds.");

    // Without a platform layer there are no touches.
    SetInputHostFunctions(nullptr);
    EXPECT_EQ(ke::Input::get_touchCount(), 0);
    EXPECT_EQ(Catch([&] { ke::Input::GetTouch(0); }).message, "Index out of bounds.");
    // With no host table there is nothing to pass the switch to, and the call must simply return.
    ke::Input::set_compensateSensors(true);
}
// Sensor values and switches of a fake platform layer.
bool s_GyroEnabled = false;
float s_GyroInterval = 0.0f;

TEST_F(TouchTest, MainGyroscopeReadsTheStoredSensorValues)
{
    // Starts from the table already installed, so the touch functions of the fixture stay in place
    // beside the sensor ones.
    InputHostFunctions host = GetInputHostFunctions();
    host.gyroRotationRateUnbiased = [](float out[3])
    {
        out[0] = 0.5f;
        out[1] = -1.0f;
        out[2] = 2.0f;
    };
    host.gyroGravity = [](float out[3])
    {
        out[0] = 0.0f;
        out[1] = -9.75f;
        out[2] = 0.25f;
    };
    // The four numbers are x, y, z and w in that order. The negative third one shows up as
    // attitude.z below.
    host.gyroAttitude = [](float out[4])
    {
        out[0] = 0.5f;
        out[1] = 0.5f;
        out[2] = -0.5f;
        out[3] = 0.5f;
    };
    host.setGyroEnabled = [](bool enabled) { s_GyroEnabled = enabled; };
    host.setGyroUpdateInterval = [](float seconds) { s_GyroInterval = seconds; };
    SetInputHostFunctions(&host);

    ke::Gyroscope* gyro = ke::Input::get_gyro();
    ASSERT_NE(gyro, nullptr);
    // Repeated calls return the same object, so scripts may keep it or compare it.
    EXPECT_EQ(ke::Input::get_gyro(), gyro);
    EXPECT_EQ(gyro->m_GyroIndex, 0);

    const ke::Vector3 rate = gyro->get_rotationRateUnbiased();
    EXPECT_EQ(rate.x, 0.5f);
    EXPECT_EQ(rate.y, -1.0f);
    EXPECT_EQ(rate.z, 2.0f);
    const ke::Vector3 gravity = gyro->get_gravity();
    EXPECT_EQ(gravity.y, -9.75f);
    EXPECT_EQ(gravity.z, 0.25f);
    const ke::Quaternion attitude = gyro->get_attitude();
    EXPECT_EQ(attitude.x, 0.5f);
    EXPECT_EQ(attitude.z, -0.5f);
    EXPECT_EQ(attitude.w, 0.5f);

    // Another index reaches the same sensor set.
    ke::Gyroscope* other = ke::Gyroscope::New(3);
    EXPECT_EQ(other->get_gravity().y, -9.75f);
    // One object switches the sensor on and the other switches it off again, which shows that the
    // index doesn't select a separate switch.
    other->set_enabled(true);
    EXPECT_TRUE(s_GyroEnabled);
    gyro->set_enabled(false);
    EXPECT_FALSE(s_GyroEnabled);
    gyro->set_updateInterval(0.1f);
    EXPECT_EQ(s_GyroInterval, 0.1f);

    // Without a platform layer: zero vectors, the identity attitude, no switches.
    SetInputHostFunctions(nullptr);
    EXPECT_EQ(gyro->get_rotationRateUnbiased().x, 0.0f);
    EXPECT_EQ(gyro->get_attitude().w, 1.0f);
    gyro->set_enabled(true);
    // The fake switch was left off above, so it would be true now if the call had still reached
    // it.
    EXPECT_FALSE(s_GyroEnabled);
    EXPECT_EQ(ke::Input::get_gyro(), gyro);
}

// The engine's own touch table behind the input host table: platform touches on a 375 x 667 point view
// of a 750 x 1334 pixel screen, frozen once per frame step.
class PlatformTouchTest : public InputTest
{
protected:
    // The screen gets its size before a touch is sent, because script positions come out in its
    // pixels.
    void SetUp() override
    {
        InputTest::SetUp();
        screen = std::make_unique<ScopedScreenManager>();
        SetScreenStateSize(750, 1334, 1);
        SetRenderingSize(750, 1334);
        ResetTouchInputState();
        InitTouchInput();
        InstallApplicationHostFunctions();
    }

    // The host tables go first, so no call can reach the touch state or the screen while they are
    // taken down.
    void TearDown() override
    {
        SetInputHostFunctions(nullptr);
        SetApplicationHostFunctions(nullptr);
        ResetTouchInputState();
        screen.reset();
        InputTest::TearDown();
    }

    // The deque owns each touch through a pointer, so the address returned here stays valid when
    // more fingers are added. The previous location equals the current one, so a new finger starts
    // without movement.
    HostTouch* Finger(float x, float y)
    {
        HostTouch& touch = *fingers.emplace_back(std::make_unique<HostTouch>());
        touch.view = &view;
        touch.location = touch.previousLocation = HostPoint{x, y};
        touch.timestamp = 1.0;
        touch.tapCount = 1;
        return &touch;
    }

    // One platform callback: the changed touches take the phase; all = the live touches.
    void Send(const std::vector<HostTouch*>& changed, int phase, const std::vector<HostTouch*>& all)
    {
        // Only the changed touches get the new phase, the others keep theirs. A finger being
        // lifted still belongs in the list of live touches for that callback.
        for (HostTouch* touch : changed)
            touch->phase = phase;
        ProcessTouchEvent(changed, all);
    }

    std::unique_ptr<ScopedScreenManager> screen;
    // Half the screen's pixel size in both directions, so one point is two pixels. Declared before
    // the fingers, it also outlives the touches that point to it.
    View view{CGRect{0.0, 0.0, 375.0, 667.0}};
    std::deque<std::unique_ptr<HostTouch>> fingers;
};

TEST_F(PlatformTouchTest, ScriptsReadTheFrozenTableAndItsBounds)
{
    EXPECT_EQ(ke::Input::get_touchCount(), 0);
    EXPECT_EQ(vantor::ArrayGetLength(ke::Input::GetTouches()), 0u);

    HostTouch* a = Finger(10.0f, 20.0f);
    HostTouch* b = Finger(100.0f, 600.0f);
    HostTouch* c = Finger(300.0f, 5.0f);
    Send({a, b, c}, kHostTouchBegan, {a, b, c});
    StepTouchFrame();

    const int32_t count = ke::Input::get_touchCount();
    ASSERT_EQ(count, 3);
    vantor::ManagedArray* all = ke::Input::GetTouches();
    ASSERT_EQ(vantor::ArrayGetLength(all), 3u);
    for (int32_t i = 0; i < count; ++i)
    {
        // The engine's own record is the reference: the single read and the array element must
        // both match it byte for byte.
        TouchRecord engine;
        ASSERT_TRUE(GetTouchByIndex(unsigned(i), engine));
        const ke::Touch touch = ke::Input::GetTouch(i);
        EXPECT_EQ(std::memcmp(&touch, &engine, sizeof(touch)), 0) << i;
        EXPECT_EQ(std::memcmp(vantor::ArrayElementAddress(all, i, sizeof(ke::Touch)), &engine, sizeof(touch)),
                  0)
            << i;
        EXPECT_EQ(touch.GetFingerId(), i);
        EXPECT_EQ(touch.GetPhase(), 0);
        EXPECT_EQ(touch.GetTapCount(), 1);
    }
    // Points to pixels, origin at the bottom left.
    EXPECT_FLOAT_EQ(ke::Input::GetTouch(0).GetPosition().x, 20.0f);
    // 20 points from the top are 40 pixels, and measured from the bottom that is 1334 - 40 = 1294.
    EXPECT_FLOAT_EQ(ke::Input::GetTouch(0).GetPosition().y, 1334.0f - 40.0f);
    // The raw position isn't scaled: it stays 300, where the pixel position would be 600.
    EXPECT_EQ(ke::Input::GetTouch(2).m_RawPosition.x, 300.0f);

    // The count itself, 3, is the first index past the end.
    for (int32_t index : {-1, count, INT_MIN, INT_MAX})
    {
        const Raised raised = Catch([&] { ke::Input::GetTouch(index); });
        EXPECT_EQ(raised.className, "KavraException") << index;
        EXPECT_EQ(raised.message, "Index out of bounds.") << index;
    }

    // The last finger lifts: reported as ended for one step, then gone. A script that read the count
    // before the second step finds the table shorter.
    Send({c}, kHostTouchEnded, {a, b, c});
    StepTouchFrame();
    const int32_t seen = ke::Input::get_touchCount();
    ASSERT_EQ(seen, 3);
    // Phase 3 marks the lifted finger, which still counts in this step so that scripts get to see
    // it end.
    EXPECT_EQ(ke::Input::GetTouch(seen - 1).GetPhase(), 3);
    StepTouchFrame();
    // The two remaining fingers began with phase 0 and have had no new event, so they now read as
    // phase 2.
    EXPECT_EQ(ke::Input::GetTouch(0).GetPhase(), 2);
    EXPECT_EQ(ke::Input::GetTouch(1).GetPhase(), 2);
    // The remembered count gives index 2, but only two touches are left. A stale index raises and
    // returns no old data.
    const Raised raised = Catch([&] { ke::Input::GetTouch(seen - 1); });
    EXPECT_EQ(raised.className, "KavraException");
    EXPECT_EQ(raised.message, "Index out of bounds.");
    EXPECT_EQ(ke::Input::get_touchCount(), 2);
    EXPECT_EQ(vantor::ArrayGetLength(ke::Input::GetTouches()), 2u);
}
} // namespace
} // namespace enginetest
