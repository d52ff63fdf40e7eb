// The combo box through the engine's GUI core (passes over mouse events, as the GUI message runs them):
// one list open across boxes (a second box takes it over and the first closes on its next draw), the
// list closing on the mouse-up after a choice, the skin's styles by name and an empty item array. The
// axis buttons on the engine's two axes: the dead zone at 0.18, right to left without passing through
// it, both axes becoming active in one frame, and the direction names.

#include <optional>
#include <string>
#include <vector>

#include "Game/GameTexts.h"
#include "Game/App/Tests/Services/ServicesTestSupport.h"
#include "Game/Race/Tests/RaceTestSupport.h"
#include "Game/Race/Track/InputAids.h"
#include "Game/Tests/Support/GameTestSupport.h"
#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUI.h"
#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/GUI/GUISkin.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIControlIDs.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Player/Input/InputEvent.h"
#include "Runtime/Player/Input/InputManager.h"

namespace inputaidtest
{
namespace
{
namespace ke = kavraengine;
namespace texts = game::texts;
using game::AxisButtons;
using game::ComboBox;
using vantor::Ref;

constexpr float kRowHeight = 20.0f;
// The repaint event of the GUI pass (the engine's event type 7).
constexpr InputEvent::Type kRepaint = static_cast<InputEvent::Type>(7);

class ComboBoxTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // No default font here: the styles' drawing reports it on every pass.
        quiet.emplace();
        CreateGUIState();
        ke::Event::Internal_MakeMasterEventCurrent();
        skin = ke::GUISkin::New();
        ke::GUI::s_Skin = skin;
        // Rows of a fixed height, so that the list's rectangles do not depend on a font.
        listStyle = skin->GetStyle(vantor::StringNew(texts::kComboButtonStyle));
        static_cast<::GUIStyle*>(listStyle->nativePtr)->m_FixedHeight = kRowHeight;
        servicestest::RunClassInitializerAgain(vantor::ClassOf<ComboBox>());
        items = ComboBox::Contents::New(3);
        for (int32_t i = 0; i < 3; ++i)
            (*items)[i] = ke::GUIContent::New(vantor::StringNew(("item " + std::to_string(i)).c_str()));
        first = ComboBox::New();
        second = ComboBox::New();
    }
    void TearDown() override
    {
        ke::GUILayoutUtility::storedLayouts = nullptr;
        ke::GUILayoutUtility::storedWindows = nullptr;
        ke::GUILayoutUtility::current = nullptr;
        ke::GUI::s_Skin = nullptr;
        ke::GUISkin::current = nullptr;
        for (Ref<ke::GUIStyle>& style : skin->m_Slots)
            if (style.ptr != nullptr)
                style->Finalize();
        skin = nullptr;
        listStyle = nullptr;
        for (Ref<ke::GUIStyle>* shared : {&ke::GUIStyle::s_None, &ke::GUILayoutUtility::spaceStyleCache})
            if (shared->ptr != nullptr)
            {
                (*shared)->Finalize();
                *shared = nullptr;
            }
        ke::Event::s_MasterEvent->Finalize();
        ke::Event::s_MasterEvent = nullptr;
        ke::Event::s_Current = nullptr;
        items = nullptr;
        first = nullptr;
        second = nullptr;
        vantor::CollectGarbage();
        vantor::RunPendingFinalizers();
        DestroyGUIState();
        quiet.reset();
        GameTest::TearDown();
    }

    // One GUI pass over an event at (x, y): the two boxes drawn in order, the first at (10, 10), the second
    // at (200, 10), each 100 x 20.
    void Pass(InputEvent::Type type, float x, float y)
    {
        InputEvent& event = GetGUIState().GetCurrentEvent();
        event.type = type;
        event.mousePosition[0] = x;
        event.mousePosition[1] = y;
        GUIState& state = GetGUIState();
        state.clip.Begin(event);
        state.BeginOnGUI(idList);
        first->List(ke::Rect{10.0f, 10.0f, 100.0f, 20.0f}, vantor::StringNew("first"), items.Get(), listStyle.Get());
        second->List(ke::Rect{200.0f, 10.0f, 100.0f, 20.0f}, vantor::StringNew("second"), items.Get(),
                     listStyle.Get());
        state.EndOnGUI();
        state.clip.End(event);
    }
    void Click(float x, float y)
    {
        Pass(InputEvent::kMouseDown, x, y);
        Pass(InputEvent::kMouseUp, x, y);
        Pass(kRepaint, x, y);
    }

    std::optional<ScopedLogCapture> quiet;
    ControlIDList idList;
    Ref<ke::GUISkin> skin;
    Ref<ke::GUIStyle> listStyle;
    Ref<ComboBox::Contents> items;
    Ref<ComboBox> first;
    Ref<ComboBox> second;
};

TEST_F(ComboBoxTest, OneListIsOpenAcrossBoxes)
{
    EXPECT_EQ(ComboBox::ownerControlId, -1);
    Click(60.0f, 20.0f);
    EXPECT_TRUE(first->listOpen);
    EXPECT_FALSE(second->listOpen);
    EXPECT_NE(ComboBox::ownerControlId, -1);
    const int32_t firstOwner = ComboBox::ownerControlId;

    // The second box's press: it takes the list over; the first closes.
    Pass(InputEvent::kMouseDown, 250.0f, 20.0f);
    Pass(InputEvent::kMouseUp, 250.0f, 20.0f);
    EXPECT_TRUE(second->listOpen);
    EXPECT_NE(ComboBox::ownerControlId, firstOwner);
    EXPECT_TRUE(ComboBox::forceClose) << "the other list closes on its next draw";
    Pass(kRepaint, 250.0f, 20.0f);
    EXPECT_FALSE(ComboBox::forceClose);
    EXPECT_FALSE(first->listOpen);
    EXPECT_TRUE(second->listOpen);
}

TEST_F(ComboBoxTest, AChoiceClosesTheListOnItsMouseUp)
{
    Click(60.0f, 20.0f);
    ASSERT_TRUE(first->listOpen);
    // The rows lie under the button: row i from y = 10 + 20 + 20 i.
    const float row2 = 10.0f + kRowHeight + 2.0f * kRowHeight + kRowHeight * 0.5f;
    Pass(InputEvent::kMouseDown, 60.0f, row2);
    EXPECT_TRUE(first->listOpen) << "open until the mouse-up";
    Pass(InputEvent::kMouseUp, 60.0f, row2);
    EXPECT_EQ(first->GetSelectedIndex(), 2);
    EXPECT_FALSE(first->listOpen);
    Pass(kRepaint, 60.0f, row2);
    EXPECT_EQ(first->GetSelectedIndex(), 2) << "the closed box returns its choice";
}

TEST_F(ComboBoxTest, AClickElsewhereClosesTheListKeepingTheChoice)
{
    Click(60.0f, 20.0f);
    Click(500.0f, 300.0f);
    EXPECT_FALSE(first->listOpen);
    EXPECT_EQ(first->GetSelectedIndex(), 0);
}

TEST_F(ComboBoxTest, AnEmptyItemArrayRaisesOnceOpen)
{
    items = ComboBox::Contents::New(0);
    Pass(kRepaint, 60.0f, 20.0f); // closed: nothing read
    Pass(InputEvent::kMouseDown, 60.0f, 20.0f);
    EXPECT_EQ(racetest::RaisedBy([&] { Pass(InputEvent::kMouseUp, 60.0f, 20.0f); }), "IndexOutOfRangeException");
}

class AxisButtonsTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        Input().GetAxes().clear();
        for (const char* name : {texts::kAxisButtonsHorizontal, texts::kAxisButtonsVertical})
        {
            InputAxis& axis = Input().GetAxes().emplace_back(std::string(name));
            axis.SetupJoystickAxis(0);
        }
        Clear();
    }
    void TearDown() override
    {
        Clear();
        GameTest::TearDown();
    }
    static void Clear()
    {
        for (bool* flag : {&AxisButtons::rightPressed, &AxisButtons::rightHeld, &AxisButtons::leftPressed,
                           &AxisButtons::leftHeld, &AxisButtons::downPressed, &AxisButtons::downHeld,
                           &AxisButtons::upPressed, &AxisButtons::upHeld})
            *flag = false;
    }
    // The axes' values as the input manager left them this frame, then the user's call.
    void Update(float h, float v)
    {
        Input().GetAxes()[0].SetValue(h);
        Input().GetAxes()[1].SetValue(v);
        AxisButtons::UpdateAxes();
    }
    static bool Down(const char* name) { return AxisButtons::GetButtonDown(vantor::StringNew(name)); }
};

TEST_F(AxisButtonsTest, TheDeadZoneEndsAt018)
{
    Update(0.18f, -0.18f);
    EXPECT_FALSE(AxisButtons::rightHeld);
    EXPECT_FALSE(AxisButtons::downHeld);
    Update(0.181f, 0.0f);
    EXPECT_TRUE(Down(texts::kAxisButtonRight));
    EXPECT_TRUE(AxisButtons::rightHeld);
    Update(0.5f, 0.0f);
    EXPECT_FALSE(Down(texts::kAxisButtonRight)) << "pressed for one update";
    EXPECT_TRUE(AxisButtons::rightHeld);
    Update(0.1f, 0.0f);
    EXPECT_FALSE(AxisButtons::rightHeld) << "back in the dead zone";
}

TEST_F(AxisButtonsTest, RightToLeftWithoutTheDeadZone)
{
    Update(1.0f, 0.0f);
    ASSERT_TRUE(AxisButtons::rightHeld);
    Update(-1.0f, 0.0f);
    EXPECT_TRUE(Down(texts::kAxisButtonLeft)) << "the left press at once";
    EXPECT_TRUE(AxisButtons::rightHeld) << "right stays held until the axis is 0";
    EXPECT_FALSE(Down(texts::kAxisButtonRight));
    Update(0.0f, 0.0f);
    EXPECT_FALSE(AxisButtons::rightHeld);
    EXPECT_TRUE(AxisButtons::leftHeld) << "one change per update";
    Update(0.0f, 0.0f);
    EXPECT_FALSE(AxisButtons::leftHeld);
}

TEST_F(AxisButtonsTest, BothAxesInOneFrameTakeTwoUpdates)
{
    Update(0.9f, 0.9f);
    EXPECT_TRUE(Down(texts::kAxisButtonRight));
    EXPECT_FALSE(Down(texts::kAxisButtonUp));
    Update(0.9f, 0.9f);
    EXPECT_FALSE(Down(texts::kAxisButtonRight));
    EXPECT_TRUE(Down(texts::kAxisButtonUp));
    Update(0.0f, -0.9f);
    EXPECT_FALSE(AxisButtons::rightHeld);
    EXPECT_FALSE(Down(texts::kAxisButtonDown)) << "the right release took the update";
    Update(0.0f, -0.9f);
    EXPECT_TRUE(Down(texts::kAxisButtonDown));
}

TEST_F(AxisButtonsTest, OtherNamesAreNeverDown)
{
    Update(1.0f, 0.0f);
    EXPECT_TRUE(Down(texts::kAxisButtonRight));
    for (const char* name : {"Right", "forward", ""})
        EXPECT_FALSE(Down(name)) << name;
    EXPECT_FALSE(AxisButtons::GetButtonDown(nullptr));
}
} // namespace
} // namespace inputaidtest
