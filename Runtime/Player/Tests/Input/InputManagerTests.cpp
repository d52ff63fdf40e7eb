/*
 * Drives the input manager with hand-fed key, mouse and joystick states and checks what its axes
 * and buttons report. Device state goes in through the setters, UpdateAxes turns it into axis
 * values, the getters read those by name, and InputEndFrame drops what belongs to a single frame.
 * That order matters: an axis shows a new key state only after an update, and a down event lasts
 * until the frame is ended. Further tests cover the default axis list, its stored bytes and its
 * type tree.
 */
#include <cmath>

#include "Runtime/Foundation/Tests/Behaviour/FrameServicesTestSupport.h"

using namespace frametest;

namespace
{
// One simulated frame. The expected key-axis values are worked out from it, so another step length
// would change the numbers in those tests.
constexpr float kDt = 0.02f;

// Every test starts with a new input manager holding the default axes. Tests of a single axis swap
// the list for one of their own with OnlyAxis.
class InputManagerTest : public FrameServicesTest
{
protected:
    void SetUp() override
    {
        FrameServicesTest::SetUp();
        input = &CreateManager<InputManager>(ManagerContext::kInputManager);
    }

    // Replaces the axes with one.
    InputAxis& OnlyAxis(const char* name = "Test")
    {
        // The returned reference points into the axis vector, so it is good only until the list is
        // next changed. The tables below therefore fetch a new one for each row.
        input->GetAxes().clear();
        return input->GetAxes().emplace_back(std::string(name));
    }

    // One frame: the keys' states are reported, the axes updated, the frame ended.
    void Frame(std::initializer_list<std::pair<int, bool>> keys = {})
    {
        // Keys are reported before the update so that the axes see them in the same frame.
        // InputEndFrame is left to the caller, so down and up events stay visible until a test
        // calls it.
        for (const auto& [code, down] : keys)
            input->SetKeyState(code, down);
        input->UpdateAxes(kDt);
    }

    InputManager* input = nullptr;
};

constexpr int kRight = 275;
constexpr int kLeft = 276;
constexpr int kSpace = 32;
// Mouse buttons share the key code range with the keyboard: mouse 0 is 323, and "mouse 2" is 325
// in the stored-axis test below.
constexpr int kMouse0 = 323;
} // namespace

TEST_F(InputManagerTest, KeyStateDownHeldUp)
{
    input->SetKeyState(kSpace, true);
    input->SetKeyState(kSpace, true);
    EXPECT_TRUE(input->GetKeyDown(kSpace));
    EXPECT_TRUE(input->GetKey(kSpace));
    EXPECT_TRUE(input->GetAnyKeyDown());
    // Ending the frame clears the down and up events but not the held state, which lasts until the
    // key is reported up.
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKeyDown(kSpace));
    EXPECT_TRUE(input->GetKey(kSpace));
    EXPECT_FALSE(input->GetAnyKeyDown());
    input->SetKeyState(kSpace, true); // still held: no new down event
    EXPECT_FALSE(input->GetKeyDown(kSpace));
    input->SetKeyState(kSpace, false);
    EXPECT_TRUE(input->GetKeyUp(kSpace));
    EXPECT_FALSE(input->GetKey(kSpace));
    input->InputEndFrame();
    EXPECT_FALSE(input->GetKeyUp(kSpace));

    input->SetKeyState(kRight, false); // not held: nothing
    EXPECT_FALSE(input->GetKeyUp(kRight));

    // Down and up within one frame still counts as pressed during that frame.
    input->SetKeyState(kLeft, true);
    input->SetKeyState(kLeft, false);
    EXPECT_TRUE(input->GetKey(kLeft));
    EXPECT_TRUE(input->GetKeyUp(kLeft));
}

TEST_F(InputManagerTest, KeyCodesOutsideTheRangeAreRefusedOnBothSides)
{
    // 570 is the first code past the end and -1 the last one before the start; the other two lie
    // far outside on either side.
    for (int code : {-1, 570, 1000, INT32_MIN})
    {
        // A new capture for each code makes the count below start from zero.
        ScopedLogCapture capture;
        input->SetKeyState(code, true);
        EXPECT_FALSE(input->GetKey(code));
        EXPECT_FALSE(input->GetKeyDown(code));
        EXPECT_FALSE(input->GetKeyUp(code));
        // One message from the setter and one from each of the three getters.
        EXPECT_EQ(capture.Count(), 4u);
        EXPECT_TRUE(HasLogEntry(capture, "Invalid key code " + std::to_string(code) +
                                             ": key codes run from 0 to 569."));
        // A refused key must not count as a key press either.
        EXPECT_FALSE(input->GetAnyKeyDown());
    }
    // The last valid code works.
    input->SetKeyState(569, true);
    EXPECT_TRUE(input->GetKeyDown(569));
}

TEST_F(InputManagerTest, KeyAxisRisesAndFallsByGravityAndSensitivity)
{
    InputAxis& axis = OnlyAxis();
    axis.SetupKeyAxis(kRight, kLeft, 0, 0);
    input->SetKeyState(kRight, true);
    for (int frame = 1; frame <= 10; ++frame)
    {
        Frame();
        // Sensitivity 3 times 0.02 s is 0.06 a frame, so the tenth frame ends at 0.6. The raw
        // value ignores the ramp and is 1 from the first frame on.
        EXPECT_NEAR(axis.GetValue(), 0.06f * float(frame), 1e-5f);
        EXPECT_EQ(axis.GetRawValue(), 1.0f);
        input->InputEndFrame();
    }
    EXPECT_NEAR(input->GetAxis("Test"), 0.6f, 1e-5f);
    EXPECT_EQ(input->GetAxisRaw("Test"), 1.0f);

    input->SetKeyState(kRight, false);
    // Falling from 0.6 takes about ten steps of 0.06. The extra frames show that the value stops
    // at 0 and does not swing to the other side.
    for (int frame = 1; frame <= 12; ++frame)
    {
        float before = axis.GetValue();
        Frame();
        float expected = before - 0.06f < 0.0f ? 0.0f : before - 0.06f;
        EXPECT_EQ(axis.GetValue(), expected);
        EXPECT_EQ(axis.GetRawValue(), 0.0f);
        EXPECT_GE(axis.GetValue(), 0.0f);
    }
    EXPECT_EQ(axis.GetValue(), 0.0f);

    input->SetKeyState(kRight, true);
    // Thirty steps would add up to 1.8; the value is held at exactly 1.
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    EXPECT_EQ(axis.GetValue(), 1.0f);
}

TEST_F(InputManagerTest, KeyAxisTable)
{
    // One row is a single update from a given start value. Without snap, a key against the current
    // sign applies sensitivity and then gravity: 0.5 goes to 0.44 and then 0.38. From 0.03 the
    // first step already reaches -0.03, on the key's own side, so gravity is not applied.
    struct Case
    {
        const char* what;
        float start;
        bool snap;
        bool invert;
        bool positive;
        bool negative;
        // The expected value and raw value are those after inversion, so the inverted row with the
        // positive key held ends at -0.06 with raw -1.
        float value;
        float raw;
    };
    // Gravity 3 and sensitivity 3, dt 0.02: one step of the keys is 0.06.
    const Case cases[] = {
        {"snap to 0 on the opposite key", 0.5f, true, false, false, true, 0.0f, -1.0f},
        {"snap from below", -0.5f, true, false, true, false, 0.0f, 1.0f},
        {"no snap: sensitivity then gravity", 0.5f, false, false, false, true, 0.5f - 0.06f - 0.06f, -1.0f},
        {"no snap from below", -0.5f, false, false, true, false, -0.5f + 0.06f + 0.06f, 1.0f},
        {"crossing zero takes only the sensitivity", 0.03f, false, false, false, true, 0.03f - 0.06f, -1.0f},
        {"both keys hold the value", 0.3f, true, false, true, true, 0.3f, 0.0f},
        {"no key falls towards 0", -0.3f, true, false, false, false, -0.3f + 0.06f, 0.0f},
        {"no key stops at 0", 0.01f, true, false, false, false, 0.0f, 0.0f},
        {"inverted positive", 0.0f, true, true, true, false, -0.06f, -1.0f},
        {"negative clamps at -1", -0.99f, true, false, false, true, -1.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        InputAxis& axis = OnlyAxis();
        axis.SetupKeyAxis(kRight, kLeft, 0, 0);
        axis.m_Snap = c.snap;
        axis.m_Invert = c.invert;
        axis.SetValue(c.invert ? -c.start : c.start);
        // Clears the keys held by the previous row, so that each row starts from none. It also
        // sets the axis value to 0, which is why the start value is set again after it.
        input->ResetInputAxes();
        axis.SetValue(c.invert ? -c.start : c.start);
        Frame({{kRight, c.positive}, {kLeft, c.negative}});
        EXPECT_NEAR(axis.GetValue(), c.value, 1e-6f) << c.what;
        EXPECT_EQ(axis.GetRawValue(), c.raw) << c.what;
        // For a key axis both raw getters agree. They differ for the mouse and joystick axes
        // further down.
        EXPECT_EQ(axis.GetValueRaw(), c.raw) << c.what;
        input->InputEndFrame();
    }
}

TEST_F(InputManagerTest, AltKeysAndButtons)
{
    InputAxis& axis = OnlyAxis("Fire");
    // The axis is driven here through its alternative key alone, without the main one.
    axis.SetupButton(kSpace, kMouse0);
    Frame({{kMouse0, true}});
    // A button axis reaches 1 in a single frame and is back at 0 in the frame of the release,
    // where the key axes above would have moved by 0.06.
    EXPECT_EQ(axis.GetValue(), 1.0f);
    EXPECT_TRUE(input->GetButton("Fire"));
    EXPECT_TRUE(input->GetButtonDown("Fire"));
    input->InputEndFrame();
    Frame();
    EXPECT_TRUE(input->GetButton("Fire"));
    // The button is still held, but its down event ended with the previous frame.
    EXPECT_FALSE(input->GetButtonDown("Fire"));
    input->InputEndFrame();
    Frame({{kMouse0, false}});
    EXPECT_EQ(axis.GetValue(), 0.0f);
    EXPECT_FALSE(input->GetButton("Fire"));
    EXPECT_FALSE(input->GetButton("fire")); // names are exact
}

TEST_F(InputManagerTest, JoystickAxisTable)
{
    // The reading is scaled by the sensitivity first, then the dead zone is cut off and the rest
    // stretched to the full range: (0.595 - 0.19) / 0.81 = 0.5. With sensitivity 2 a reading of
    // 0.2975 becomes 0.595 and gives the same 0.5. A scaled reading beyond 1 yields full
    // deflection whatever the dead zone, so 1.5 gives 1 even with a dead zone of 1.
    struct Case
    {
        float dead;
        float sensitivity;
        float reading;
        float value;
    };
    const Case cases[] = {
        {0.19f, 1.0f, 0.1f, 0.0f},
        {0.19f, 1.0f, 0.595f, 0.5f},
        {0.19f, 1.0f, 1.5f, 1.0f},
        {0.19f, 1.0f, -1.0f, -1.0f},
        {0.19f, 1.0f, -0.595f, -0.5f},
        {0.19f, 1.0f, -0.18f, 0.0f},
        {0.19f, 2.0f, 0.2975f, 0.5f},
        {0.0f, 1.0f, 0.25f, 0.25f},
        // A dead zone of 1 or more covers the whole range; nothing divides by 1 - dead.
        {1.0f, 1.0f, 1.0f, 0.0f},
        {1.0f, 1.0f, -1.0f, 0.0f},
        {1.0f, 1.0f, 0.5f, 0.0f},
        {2.0f, 1.0f, 1.0f, 0.0f},
        {1.0f, 1.0f, 1.5f, 1.0f},
        {3.0f, 1.0f, -2.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        InputAxis& axis = OnlyAxis();
        axis.SetupJoystickAxis(4);
        axis.m_Dead = c.dead;
        axis.m_Sensitivity = c.sensitivity;
        // The axis reads column 4 of joystick 2, the same cell that is written below.
        axis.m_JoyNum = 2;
        input->SetJoystickPosition(2, 4, c.reading);
        Frame();
        EXPECT_FALSE(std::isnan(axis.GetValue()));
        EXPECT_NEAR(axis.GetValue(), c.value, 1e-5f) << c.dead << " " << c.reading;
        // GetRawValue keeps the reading as it was fed in, even 1.5, while GetValueRaw returns the
        // processed value.
        EXPECT_EQ(axis.GetRawValue(), c.reading);
        EXPECT_EQ(axis.GetValueRaw(), axis.GetValue());
    }
}

TEST_F(InputManagerTest, AnyJoystickRowTakesTheLargestMagnitude)
{
    struct Case
    {
        float joystick3;
        float joystick5;
        float any;
    };
    const Case cases[] = {{0.4f, -0.7f, -0.7f}, {0.4f, -0.4f, 0.4f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.2f}};
    InputAxis& axis = OnlyAxis();
    // The joystick number is left at 0, the row that merges the numbered joysticks. Joysticks 3
    // and 5 are written and row 0 is read.
    axis.SetupJoystickAxis(0);
    axis.m_Dead = 0.0f;
    for (const Case& c : cases)
    {
        input->SetJoystickPosition(3, 0, c.joystick3);
        input->SetJoystickPosition(5, 0, c.joystick5);
        Frame();
        // The sign of the winning reading is kept: 0.4 and -0.7 give -0.7. At equal magnitude, as
        // with 0.4 and -0.4, the lower joystick number wins.
        EXPECT_EQ(input->GetJoystickPosition(0, 0), c.any);
        EXPECT_EQ(axis.GetValue(), c.any);
    }
}

TEST_F(InputManagerTest, JoystickNumbersAndAxesOutsideTheRowsAreRefused)
{
    struct Cell
    {
        int joystick;
        int axis;
    };
    // 12 and 20 are the first values past the two ranges. INT32_MAX would overflow if it were
    // multiplied into a cell index before being checked.
    for (const Cell& cell : {Cell{12, 0}, Cell{-1, 0}, Cell{0, 20}, Cell{3, -1}, Cell{INT32_MAX, 0}})
    {
        ScopedLogCapture capture;
        input->SetJoystickPosition(cell.joystick, cell.axis, 0.5f);
        EXPECT_EQ(input->GetJoystickPosition(cell.joystick, cell.axis), 0.0f);
        // Two calls were made but one message is expected, so only one of them reports the bad
        // cell.
        EXPECT_EQ(capture.Count(), 1u);
        EXPECT_TRUE(HasLogEntry(capture, "Invalid joystick axis (joystick " + std::to_string(cell.joystick) +
                                             ", axis " + std::to_string(cell.axis) +
                                             "): joysticks run from 0 to 11, axes from 0 to 19."));
    }
    // An axis stored with a joystick number outside the rows reads nothing.
    InputAxis& axis = OnlyAxis();
    axis.SetupJoystickAxis(0);
    // This number comes from the axis itself and not from a caller. The update must not use it as
    // a row index; the value written to the last row, 11, stays 0.9 and does not leak into the
    // axis.
    axis.m_JoyNum = 40;
    input->SetJoystickPosition(11, 0, 0.9f);
    Frame();
    EXPECT_EQ(axis.GetValue(), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(11, 0), 0.9f);
}

TEST_F(InputManagerTest, MouseAxisTable)
{
    struct Case
    {
        // Axes 0 and 1 read the horizontal and vertical movement, 2 the second scroll component
        // and 3 the first, so 2 gives 0.4 and 3 gives 0.3. Axis 7 reads the same component as 2.
        int axis;
        float value; // for deltas (1, 2) and scroll (3, 4), sensitivity 0.1
    };
    const Case cases[] = {{0, 0.1f}, {1, 0.2f}, {2, 0.4f}, {3, 0.3f}, {7, 0.4f}};
    for (const Case& c : cases)
    {
        InputAxis& axis = OnlyAxis();
        axis.SetupMouseAxis(c.axis);
        input->SetMouseDelta(1.0f, 2.0f);
        input->SetMouseScrollDelta(3.0f, 4.0f);
        Frame();
        EXPECT_FLOAT_EQ(axis.GetValue(), c.value) << c.axis;
        // The raw value is the movement before the sensitivity of 0.1, hence ten times the value.
        EXPECT_FLOAT_EQ(axis.GetRawValue(), c.value * 10.0f) << c.axis;
        EXPECT_FLOAT_EQ(axis.GetValueRaw(), c.value) << c.axis;
        // Ending the frame zeroes the deltas. Otherwise one movement would be counted again in the
        // next update.
        input->InputEndFrame();
        Frame();
        EXPECT_EQ(axis.GetValue(), 0.0f);
    }
    // No dead zone and no clamping.
    InputAxis& axis = OnlyAxis();
    axis.SetupMouseAxis(0);
    input->SetMouseDelta(50.0f, 0.0f);
    Frame();
    // 50 times 0.1 gives 5, well beyond the limit of 1 that holds for keys and joysticks.
    EXPECT_FLOAT_EQ(axis.GetValue(), 5.0f);
}

TEST_F(InputManagerTest, GetAxisTiesGoToTheEarlierAxis)
{
    // Two axes share a name and the value with the larger magnitude is returned with its sign, so
    // 0.3 and -0.8 give -0.8. At equal magnitude the one earlier in the list wins.
    struct Case
    {
        float first;
        float second;
        float result;
    };
    const Case cases[] = {
        {0.3f, -0.8f, -0.8f}, {0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, -0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        input->GetAxes().clear();
        // The value is set in the same statement because the next emplace_back may move the axes
        // and leave an older reference dangling.
        input->GetAxes().emplace_back(std::string("Horizontal")).SetValue(c.first);
        // Larger than the other values but under another name, so it must not affect the result.
        input->GetAxes().emplace_back(std::string("Other")).SetValue(0.9f);
        input->GetAxes().emplace_back(std::string("Horizontal")).SetValue(c.second);
        EXPECT_EQ(input->GetAxis("Horizontal"), c.result);
    }
    EXPECT_EQ(input->GetAxis("Missing"), 0.0f);
    EXPECT_EQ(input->GetAxisRaw("Missing"), 0.0f);
    EXPECT_FALSE(input->GetButton("Missing"));
    EXPECT_FALSE(input->GetButtonDown("Missing"));
}

TEST_F(InputManagerTest, DefaultAxes)
{
    // The rows stand in list order, which is part of the behaviour: lookups by name settle ties in
    // favour of the earlier axis. Names occur more than once so that keyboard and joystick can
    // feed the same axis.
    struct Row
    {
        const char* name;
        // Type 0 rows are driven by keys and buttons, type 1 rows by the mouse and type 2 rows by
        // a joystick axis.
        int type;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        // With gravity and sensitivity at 1000 a step of 0.02 s would move the value by 20, so
        // such an axis goes between 0 and 1 in a single frame.
        float gravity, dead, sensitivity;
        bool snap, invert;
        int axis;
    };
    const Row rows[] = {
        {"Horizontal", 0, "right", "left", "d", "a", 3, 0.001f, 3, true, false, 0},
        {"Vertical", 0, "up", "down", "w", "s", 3, 0.001f, 3, true, false, 0},
        {"Fire1", 0, "left ctrl", "", "mouse 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "left alt", "", "mouse 1", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "left cmd", "", "mouse 2", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "space", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, false, false, 0},
        {"Mouse Y", 1, "", "", "", "", 0, 0, 0.1f, false, false, 1},
        {"Mouse ScrollWheel", 1, "", "", "", "", 0, 0, 0.1f, false, false, 2},
        {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, false, false, 0},
        {"Vertical", 2, "", "", "", "", 0, 0.19f, 1, false, true, 1},
        {"Fire1", 0, "joystick button 0", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire2", 0, "joystick button 1", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Fire3", 0, "joystick button 2", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Jump", 0, "joystick button 3", "", "", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "return", "", "joystick button 0", "", 1000, 0.001f, 1000, false, false, 0},
        {"Submit", 0, "enter", "", "space", "", 1000, 0.001f, 1000, false, false, 0},
        {"Cancel", 0, "escape", "", "joystick button 1", "", 1000, 0.001f, 1000, false, false, 0},
    };
    const std::vector<InputAxis>& axes = input->GetAxes();
    // Stops the test on another length, since the loop below indexes both lists up to 18.
    ASSERT_EQ(axes.size(), 18u);
    for (size_t i = 0; i < 18; ++i)
    {
        const Row& row = rows[i];
        const InputAxis& axis = axes[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(axis.GetName(), row.name);
        EXPECT_EQ(axis.m_Type, row.type);
        EXPECT_EQ(axis.m_PositiveButton, KeyCodeFromName(row.positive));
        EXPECT_EQ(axis.m_NegativeButton, KeyCodeFromName(row.negative));
        EXPECT_EQ(axis.m_AltPositiveButton, KeyCodeFromName(row.altPositive));
        EXPECT_EQ(axis.m_AltNegativeButton, KeyCodeFromName(row.altNegative));
        EXPECT_EQ(axis.m_Gravity, row.gravity);
        EXPECT_EQ(axis.m_Dead, row.dead);
        EXPECT_EQ(axis.m_Sensitivity, row.sensitivity);
        EXPECT_EQ(axis.m_Snap, row.snap);
        EXPECT_EQ(axis.m_Invert, row.invert);
        EXPECT_EQ(axis.m_Axis, row.axis);
        EXPECT_EQ(axis.m_JoyNum, 0);
        EXPECT_TRUE(axis.m_DescriptiveName.empty());
    }
}

TEST_F(InputManagerTest, DefaultFire1FollowsMouse0AndJoystickAxesMerge)
{
    Frame({{kMouse0, true}});
    // The first "Fire1" row has the mouse button as its alternative key. The second row, on a
    // joystick button, stays at 0 and does not hide it.
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_TRUE(input->GetButtonDown("Fire1"));
    EXPECT_EQ(input->GetAxis("Fire1"), 1.0f);
    input->InputEndFrame();
    Frame();
    EXPECT_TRUE(input->GetButton("Fire1"));
    EXPECT_FALSE(input->GetButtonDown("Fire1"));

    // The keyboard and the inverted joystick row both feed "Vertical": the larger magnitude wins.
    input->SetJoystickPosition(1, 1, 0.595f);
    Frame({{KeyCodeFromName("w"), true}});
    // The joystick reading 0.595 becomes 0.5 after the dead zone and -0.5 after inversion, while
    // one frame of "w" gives 0.06. The raw values compare the other way round: 1 from the key
    // against 0.595.
    EXPECT_NEAR(input->GetAxis("Vertical"), -0.5f, 1e-5f);
    EXPECT_EQ(input->GetAxisRaw("Vertical"), 1.0f);
}

TEST_F(InputManagerTest, UpdateAxesUsesTheTimeManagersDelta)
{
    TimeManager& time = CreateManager<TimeManager>(ManagerContext::kTimeManager);
    InputAxis& axis = OnlyAxis();
    axis.SetupKeyAxis(kRight, kLeft, 0, 0);
    input->SetKeyState(kRight, true);
    // Without an argument the step length comes from the time manager; the factor 3 below is the
    // sensitivity of the key axis.
    input->UpdateAxes();
    EXPECT_NEAR(axis.GetValue(), time.GetDeltaTime() * 3.0f, 1e-6f);
}

TEST_F(InputManagerTest, EndOfFrameAndResetInputAxes)
{
    input->SetKeyState(kSpace, true);
    input->SetMousePosition(100.0f, 200.0f);
    input->SetMouseDelta(3.0f, 4.0f);
    input->SetMouseScrollDelta(1.0f, 2.0f);
    input->SetJoystickPosition(1, 0, 0.5f);
    input->GetInputString() = "abc";
    input->GetCompositionString() = "ka";
    Frame();
    // Deltas, down events and the typed text end with the frame. The held key, mouse position,
    // joystick position and axis values carry over.
    input->InputEndFrame();
    EXPECT_TRUE(input->GetKey(kSpace));
    EXPECT_FALSE(input->GetKeyDown(kSpace));
    EXPECT_EQ(input->GetMouseDelta()[0], 0.0f);
    EXPECT_EQ(input->GetMouseScrollDelta()[1], 0.0f);
    EXPECT_EQ(input->GetMousePosition()[0], 100.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.5f);
    EXPECT_TRUE(input->GetInputString().empty());
    EXPECT_NE(input->GetAxis("Jump"), 0.0f);

    // The previous frame end zeroed the deltas, so a new one is needed for the reset to have
    // something to clear.
    input->SetMouseDelta(3.0f, 4.0f);
    input->ResetInputAxes();
    EXPECT_FALSE(input->GetKey(kSpace));
    EXPECT_EQ(input->GetAxis("Jump"), 0.0f);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(input->GetJoystickPosition(1, 0), 0.0f);
    EXPECT_EQ(input->GetMouseDelta()[1], 0.0f);
    // The reset clears keys, axis values, joystick positions and deltas, but leaves the mouse
    // position and the composition string alone.
    EXPECT_EQ(input->GetMousePosition()[1], 200.0f);
    EXPECT_EQ(input->GetCompositionString(), "ka");
}

TEST_F(InputManagerTest, FlagsAtConstruction)
{
    EXPECT_FALSE(input->ShouldQuit());
    EXPECT_FALSE(input->GetResetRequest());
    EXPECT_TRUE(input->GetSimulateMouseWithTouches());
}

TEST_F(InputManagerTest, StoredFormRoundTripReplacesTheAxes)
{
    // Keeps the first three default axes; the one at index 1 is then renamed and changed.
    input->GetAxes().resize(3);
    InputAxis& custom = input->GetAxes()[1];
    custom.SetName("Throttle");
    custom.m_DescriptiveName = "Gas";
    custom.SetupKeyAxis(KeyCodeFromName("up"), KeyCodeFromName("down"),
                        KeyCodeFromName("joystick 2 button 7"), 0);
    custom.m_JoyNum = 2;
    custom.m_Invert = true;
    std::vector<uint8_t> bytes = WriteStoredForm(*input);

    auto& loaded = *static_cast<InputManager*>(
        Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
    // The target starts with the 18 default axes, so the count of 3 after the read shows that the
    // stored list replaces them and is not appended.
    ASSERT_EQ(loaded.GetAxes().size(), 18u);
    EXPECT_EQ(ReadStoredForm(loaded, bytes), bytes.size());
    ASSERT_EQ(loaded.GetAxes().size(), 3u);
    const InputAxis& read = loaded.GetAxes()[1];
    EXPECT_EQ(read.GetName(), "Throttle");
    EXPECT_EQ(read.m_DescriptiveName, "Gas");
    EXPECT_EQ(read.m_PositiveButton, 273);
    EXPECT_EQ(read.m_NegativeButton, 274);
    // Joystick buttons take 20 codes per joystick from 330 on: two blocks of 20 plus button 7 give
    // 377.
    EXPECT_EQ(read.m_AltPositiveButton, 330 + 40 + 7);
    EXPECT_EQ(read.m_AltNegativeButton, 0);
    EXPECT_EQ(read.m_Gravity, 3.0f);
    EXPECT_TRUE(read.m_Snap);
    EXPECT_TRUE(read.m_Invert);
    EXPECT_EQ(read.m_JoyNum, 2);
    // Writing the loaded manager again must give identical bytes, which also covers the two axes
    // not checked one by one.
    EXPECT_EQ(WriteStoredForm(loaded), bytes);

    loaded.Reset();
    EXPECT_EQ(loaded.GetAxes().size(), 18u);
}

TEST_F(InputManagerTest, StoredAxisBytesAndUnknownKeyNames)
{
    std::vector<uint8_t> bytes;
    // The bytes are put together by hand in stored order, starting with the axis count, so a
    // change of field order, width or padding shows up here even when writer and reader change
    // together.
    AppendInt(bytes, 1);
    AppendString(bytes, "Fire9");
    AppendString(bytes, "");
    AppendString(bytes, "");
    AppendString(bytes, "");      // negative
    AppendString(bytes, "Space"); // not a key name (case matters)
    AppendString(bytes, "");
    AppendString(bytes, "mouse 2"); // alt positive
    // Gravity, dead zone and sensitivity, in this order.
    AppendFloat(bytes, 1000.0f);
    AppendFloat(bytes, 0.001f);
    AppendFloat(bytes, 1000.0f);
    bytes.push_back(0); // snap
    bytes.push_back(1); // invert
    // Two padding bytes bring the two bools up to a multiple of four.
    bytes.push_back(0);
    bytes.push_back(0);
    // Type, axis and joystick number.
    AppendInt(bytes, 0);
    AppendInt(bytes, 0);
    AppendInt(bytes, 0);

    EXPECT_EQ(ReadStoredForm(*input, bytes), bytes.size());
    ASSERT_EQ(input->GetAxes().size(), 1u);
    const InputAxis& axis = input->GetAxes()[0];
    EXPECT_EQ(axis.GetName(), "Fire9");
    EXPECT_EQ(axis.m_PositiveButton, 0);
    EXPECT_EQ(axis.m_AltPositiveButton, 325);
    EXPECT_TRUE(axis.m_Invert);
    EXPECT_FALSE(axis.m_Snap);

    // Writing gives the same bytes except the unknown name, which is now empty.
    std::vector<uint8_t> written = WriteStoredForm(*input);
    // "Space" takes 4 bytes of length, 5 letters and 3 of padding, 12 in all. An empty string
    // takes just the 4 length bytes, so 8 bytes disappear.
    EXPECT_EQ(written.size(), bytes.size() - 8);
}

TEST_F(InputManagerTest, TruncatedStoredAxesLeaveAnEmptyListWithAnError)
{
    std::vector<uint8_t> bytes;
    AppendInt(bytes, 1000000); // far more axes than bytes
    AppendString(bytes, "Fire1");
    ScopedLogCapture capture;
    ReadStoredForm(*input, bytes);
    // Neither the default axes nor a partly read one may remain when the stored count cannot be
    // met.
    EXPECT_TRUE(input->GetAxes().empty());
    EXPECT_GE(capture.Count(), 1u);
}

TEST_F(InputManagerTest, TypeTree)
{
    TypeTreeNode root;
    TypeTreeBuildTransfer transfer(root, kTransferNone, input, sizeof(InputManager));
    input->VirtualTransferTypeTree(transfer);
    EXPECT_EQ(root.m_Type, "InputManager");
    EXPECT_EQ(root.m_Version, 2);
    const TypeTreeNode* axes = FindTypeTreeNodeByPath(root, "m_Axes");
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, "vector");
    EXPECT_EQ(axes->m_MetaFlag & 2048u, 2048u);
    const TypeTreeNode* data = FindTypeTreeNodeByPath(root, "m_Axes.Array.data");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->m_Type, "InputAxis");
    EXPECT_EQ(data->m_Version, 3);

    struct Field
    {
        const char* name;
        const char* type;
        // The expected state of bit 2048 when an axis is described outside the manager.
        uint32_t managerFlag;
    };
    const Field fields[] = {
        {"m_Name", "string", 0},
        {"descriptiveName", "string", 0},
        {"descriptiveNegativeName", "string", 0},
        {"negativeButton", "string", 2048},
        {"positiveButton", "string", 2048},
        {"altNegativeButton", "string", 2048},
        {"altPositiveButton", "string", 2048},
        {"gravity", "float", 0},
        {"dead", "float", 0},
        {"sensitivity", "float", 2048},
        {"snap", "bool", 0},
        {"invert", "bool", 0},
        {"type", "int", 2048},
        {"axis", "int", 0},
        {"joyNum", "int", 0},
    };
    // Both trees must have as many children as the table has rows; the loop below indexes the
    // table by child.
    ASSERT_EQ(data->m_Children.size(), std::size(fields));
    // Inside m_Axes every field inherits the manager-settings flag; an axis on its own shows its own flags.
    InputAxis standalone;
    TypeTreeNode axisRoot;
    TypeTreeBuildTransfer axisTransfer(axisRoot, kTransferNone);
    // Describes one axis without the enclosing vector, so the field flags are seen before the
    // parent's flag is added.
    axisTransfer.Transfer(standalone, "data");
    EXPECT_EQ(axisRoot.m_Type, "InputAxis");
    ASSERT_EQ(axisRoot.m_Children.size(), std::size(fields));
    size_t i = 0;
    for (const TypeTreeNode& child : axisRoot.m_Children)
    {
        EXPECT_EQ(child.m_Name, fields[i].name);
        EXPECT_EQ(child.m_Type, fields[i].type);
        EXPECT_EQ(child.m_MetaFlag & 2048u, fields[i].managerFlag) << fields[i].name;
        ++i;
    }
    const TypeTreeNode* invert = FindTypeTreeNodeByPath(*data, "invert");
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(invert->m_MetaFlag & 0x4000u, 0x4000u); // padding to 4 bytes after the two bools
}
