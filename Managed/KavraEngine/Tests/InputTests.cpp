#include <climits>
#include <string>

#include "Managed/KavraEngine/Application/Input.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Managed/KavraEngine/Tests/MathTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Player/Input/InputManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using mathtest::Utf8;

vantor::ManagedString* S(const char* text)
{
    return vantor::StringNew(text);
}

ke::KeyCode K(int code)
{
    return static_cast<ke::KeyCode>(code);
}

constexpr int kSpace = 32;
constexpr int kJ = 106;
constexpr int kMouse0 = 323;

class InputTest : public EngineTest
{
protected:
    // The class initialiser fills the key-name table.
    void RegisterMoreClasses() override
    {
        RegisterClassCallbacksOf<InputManager>(&InputManager::InitializeClass, nullptr,
                                               &InputManager::CleanupClass);
    }

    void SetUp() override
    {
        EngineTest::SetUp();
        RunClassInitializeCallbacks();
        SetManagerPtrInContext(ManagerContext::kInputManager, CreateManagerFromCode(ClassID::InputManager));
        input = &GetInputManager();
        input->GetAxes().clear();
    }

    InputAxis& AddAxis(const char* name, int type = kKeyOrButtonAxis)
    {
        InputAxis& axis = input->GetAxes().emplace_back(std::string(name));
        axis.m_Type = type;
        return axis;
    }

    InputManager* input = nullptr;
};

struct KeyReading
{
    bool held, down, up;
};

KeyReading ReadByCode(int code)
{
    return {ke::Input::GetKey(K(code)), ke::Input::GetKeyDown(K(code)), ke::Input::GetKeyUp(K(code))};
}

void ExpectReading(int code, KeyReading expected, const char* stage)
{
    const KeyReading read = ReadByCode(code);
    EXPECT_EQ(read.held, expected.held) << code << ' ' << stage;
    EXPECT_EQ(read.down, expected.down) << code << ' ' << stage;
    EXPECT_EQ(read.up, expected.up) << code << ' ' << stage;
}

TEST_F(InputTest, KeyCodesReadTheThreeSetsThroughAFrame)
{
    for (int code : {1, kSpace, 63, 64, kMouse0, 569})
    {
        ExpectReading(code, {false, false, false}, "idle");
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
    ExpectReading(0, {false, false, false}, "none");
}

TEST_F(InputTest, KeyCodesOutsideTheTableRaise)
{
    for (int code : {-1, 570, 1000, INT_MIN, INT_MAX})
    {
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
    input->InputEndFrame();
    EXPECT_TRUE(ke::Input::GetKey(S("space")));
    EXPECT_FALSE(ke::Input::GetKeyDown(S("space")));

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
    AddAxis("Horizontal").SetValue(0.5f);
    AddAxis("Horizontal").SetValue(-0.8f);
    AddAxis("Tie").SetValue(0.5f);
    AddAxis("Tie").SetValue(-0.5f);
    AddAxis("Small").SetValue(0.25f);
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
    steer.SetupKeyAxis(275, 276, 0, 0);
    input->SetKeyState(275, true);
    input->UpdateAxes(0.01f);
    EXPECT_EQ(ke::Input::GetAxisRaw(S("Steer")), 1.0f);
    EXPECT_EQ(ke::Input::GetAxis(S("Steer")), input->GetAxes()[0].GetValue());
    EXPECT_LT(ke::Input::GetAxis(S("Steer")), 1.0f);
    EXPECT_EQ(ke::Input::GetAxisRaw(S("Nothing")), 0.0f);
}

TEST_F(InputTest, ButtonDownCountsKeyAxesOnly)
{
    AddAxis("Fire").SetupButton(kSpace, 0);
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
        input->InputEndFrame();
        input->SetKeyState(kMouse0 + button, false);
        EXPECT_FALSE(ke::Input::GetMouseButton(button)) << button;
        EXPECT_TRUE(ke::Input::GetMouseButtonUp(button)) << button;
    }
    // Every key held and pressed: buttons outside 0-6 still answer false and raise nothing.
    for (int code = 1; code < kKeyCodeCount; ++code)
        input->SetKeyState(code, true);
    for (int button : {-1, 7, 99, 246, 247, INT_MIN, INT_MAX})
    {
        Raised raised = Catch(
            [&]
            {
                EXPECT_FALSE(ke::Input::GetMouseButton(button)) << button;
                EXPECT_FALSE(ke::Input::GetMouseButtonDown(button)) << button;
                EXPECT_FALSE(ke::Input::GetMouseButtonUp(button)) << button;
            });
        EXPECT_EQ(raised.className, "(nothing raised)") << button;
    }
}

TEST_F(InputTest, MouseTextAndComposition)
{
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
    EXPECT_FALSE(ke::Input::IsMousePresent());
    EXPECT_TRUE(ke::Input::IsTouchSupported());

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
} // namespace
} // namespace enginetest
