// GUI windows over the recording device with a native stand-in for the managed window function: the order
// and focus a mouse-down makes, event routing by type, hover on repaint, moved rects, removal of windows
// not declared in a layout pass, the modal window and its errors, and hostile rects and IDs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"

namespace
{
struct WindowCall
{
    int32_t id;
    int type;
    bool allowHover;
    int32_t focusAllowed;
};

std::vector<WindowCall>& Calls()
{
    static std::vector<WindowCall> s_Calls;
    return s_Calls;
}

std::function<void(GUIState&, GUIWindow&)>& Action()
{
    static std::function<void(GUIState&, GUIWindow&)> s_Action;
    return s_Action;
}

void RecordWindowCall(GUIState& state, GUIWindow& window)
{
    Calls().push_back(WindowCall{window.id, int(state.GetCurrentEvent().type),
                                 state.shared != nullptr && state.shared->allowHover,
                                 state.keyboardFocusAllowed});
    if (Action())
        Action()(state, window);
}

// Stand-ins for the managed window function, skin and style: only their handles are taken.
alignas(16) char s_FakeObjects[3][16];
ScriptingObjectPtr Fake(int i)
{
    return reinterpret_cast<ScriptingObjectPtr>(&s_FakeObjects[i]);
}

struct Declared
{
    int32_t id;
    Rectf rect;
    bool modal = false;
};

class GUIWindows : public guitest::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        state = &GetGUIState();
        SetGUIWindowFunctionInvoker(&RecordWindowCall);
        declared = {{1, {0, 0, 100, 100}}, {2, {50, 50, 100, 100}}, {3, {200, 0, 100, 100}}};
    }
    void TearDown() override
    {
        SetGUIWindowFunctionInvoker(nullptr);
        Action() = nullptr;
        Calls().clear();
        state->windows.reset();
        GetSharedGUIState().hotControl = 0;
        GetSharedGUIState().allowHover = true;
        GUIFixture::TearDown();
    }
    void Declare()
    {
        GUIContent title;
        for (const Declared& d : declared)
            DoWindow(*state, d.id, d.rect, Fake(0), title, Fake(1), Fake(2), false, d.modal);
    }
    // One GUI pass of the event: the windows' turn before the behaviours, the behaviours declaring the
    // windows, the windows' turn after them.
    void Pass(int type, float x, float y, uint16_t character = 0)
    {
        guitest::BeginGUIEvent(*state, type, x, y, character);
        BeginWindows(*state, false, !hasModal);
        Declare();
        EndWindows(*state, !hasModal);
        if (hasModal)
            RepaintModalWindow(*state);
    }
    // A layout pass, then the event's pass; the calls of the event's pass.
    std::vector<WindowCall> Event(int type, float x, float y, uint16_t character = 0)
    {
        Pass(8, x, y);
        Calls().clear();
        Pass(type, x, y, character);
        return Calls();
    }
    std::vector<int32_t> Order() const
    {
        std::vector<int32_t> ids;
        for (const auto& window : state->windows->windowOrder)
            ids.push_back(window->id);
        return ids;
    }
    static std::vector<int32_t> Ids(const std::vector<WindowCall>& calls)
    {
        std::vector<int32_t> ids;
        for (const WindowCall& call : calls)
            ids.push_back(call.id);
        return ids;
    }

    GUIState* state = nullptr;
    std::vector<Declared> declared;
    bool hasModal = false;
};

TEST_F(GUIWindows, AMouseDownBringsTheClickedWindowToTheFrontWithTheFocus)
{
    Pass(8, -1, -1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    const std::vector<WindowCall> calls = Event(0, 250, 50);
    EXPECT_EQ(Order(), (std::vector<int32_t>{3, 1, 2}));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(state->windows->windowOrder[i]->depth, int32_t(i));
    EXPECT_EQ(state->windows->focusedWindowID, 3);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].id, 3);
    EXPECT_EQ(calls[0].focusAllowed, 1);

    // Nowhere: the focus goes, no window runs.
    EXPECT_TRUE(Event(0, 500, 500).empty());
    EXPECT_EQ(state->windows->focusedWindowID, -1);
    // Where A and B overlap, the front one (A) takes it.
    EXPECT_EQ(Ids(Event(0, 75, 75)), (std::vector<int32_t>{1}));
}

TEST_F(GUIWindows, EventsAreRoutedByTypeToTheFocusedWindowOrTheOneUnderTheMouse)
{
    Pass(8, -1, -1);
    Event(0, 250, 50); // C focused
    // A key over B: only C sees it; so do the types routed like keys, -1 and 16 among them.
    for (int type : {4, 5, 11, 13, 14, 16, -1})
        EXPECT_EQ(Ids(Event(type, 75, 75)), (std::vector<int32_t>{3})) << type;
    // Mouse up, move and drag without a hot control, scroll wheel: the window under the mouse.
    for (int type : {1, 2, 3, 6, 9, 10, 15})
        EXPECT_EQ(Ids(Event(type, 20, 20)), (std::vector<int32_t>{1})) << type;
    // With a hot control a drag goes to the focused window after the mouse left it.
    GetSharedGUIState().hotControl = 77;
    EXPECT_EQ(Ids(Event(3, 20, 20)), (std::vector<int32_t>{3}));
    GetSharedGUIState().hotControl = 0;
    // Nothing under the mouse: nothing.
    EXPECT_TRUE(Event(1, 500, 500).empty());
}

TEST_F(GUIWindows, RepaintsDrawBackToFrontWithHoverOnlyForTheWindowUnderTheMouse)
{
    Pass(8, -1, -1);
    const std::vector<WindowCall> calls = Event(7, 75, 75);
    EXPECT_EQ(Ids(calls), (std::vector<int32_t>{3, 2, 1}));
    for (const WindowCall& call : calls)
        EXPECT_EQ(call.allowHover, call.id == 1) << call.id;
    EXPECT_TRUE(GetSharedGUIState().allowHover);
    // The behaviours under the windows see no hover while the mouse is over a window.
    Pass(8, 75, 75);
    InputEvent repaint;
    repaint.type = InputEvent::Type(7);
    repaint.mousePosition[0] = repaint.mousePosition[1] = 75;
    state->SetEvent(repaint);
    BeginWindows(*state, true, true);
    EXPECT_FALSE(GetSharedGUIState().allowHover);
    // The repaint pass took the mouse where a window lies.
    state->mouseUsed = 0;
    EndWindows(*state, true);
    EXPECT_EQ(state->mouseUsed, 1);
}

TEST_F(GUIWindows, AMovedRectIsKeptOnceAndUndeclaredWindowsGoAtTheEndOfTheLayoutPass)
{
    Pass(8, -1, -1);
    MoveWindow(*state, 2, Rectf{300, 300, 10, 10});
    EXPECT_EQ(GetWindowRect(*state, 2), (Rectf{300, 300, 10, 10}));
    Pass(8, -1, -1);
    EXPECT_EQ(GetWindowRect(*state, 2), (Rectf{300, 300, 10, 10}));
    Pass(8, -1, -1);
    EXPECT_EQ(GetWindowRect(*state, 2), (Rectf{50, 50, 100, 100}));
    // The same rect is no move.
    MoveWindow(*state, 2, Rectf{50, 50, 100, 100});
    EXPECT_FALSE(state->windows->Find(2)->moved);
    EXPECT_EQ(GetWindowRect(*state, 42), (Rectf{0, 0, 0, 0}));
    MoveWindow(*state, 42, Rectf{1, 1, 1, 1});

    Event(0, 250, 50); // C focused
    declared.pop_back();
    Pass(8, -1, -1);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(state->windows->focusedWindowID, -1);
    EXPECT_EQ(FindFocusedWindow(*state), nullptr);
}

TEST_F(GUIWindows, AModalWindowTakesEveryEventAndAloneShowsHover)
{
    declared.push_back({9, {400, 400, 50, 50}, true});
    hasModal = true;
    Pass(8, -1, -1);
    ASSERT_NE(state->windows->modalWindow, nullptr);
    EXPECT_EQ(state->windows->modalWindow->id, 9);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    // A mouse-down over A goes to the modal window and reaches nothing behind it.
    const std::vector<WindowCall> down = Event(0, 20, 20);
    EXPECT_EQ(Ids(down), (std::vector<int32_t>{9}));
    EXPECT_EQ(state->GetCurrentEvent().type, InputEvent::kIgnore);
    EXPECT_EQ(state->windows->focusedWindowID, 9);
    // Repaint: every window drawn without hover, the modal one last with it.
    const std::vector<WindowCall> repaint = Event(7, 20, 20);
    EXPECT_EQ(Ids(repaint), (std::vector<int32_t>{3, 2, 1, 9}));
    for (const WindowCall& call : repaint)
        EXPECT_EQ(call.allowHover, call.id == 9) << call.id;

    // A second modal window, new or existing: an error each, nothing changes.
    ScopedLogCapture log;
    GUIContent title;
    EXPECT_EQ(DoWindow(*state, 10, Rectf{1, 2, 3, 4}, Fake(0), title, nullptr, nullptr, false, true),
              (Rectf{1, 2, 3, 4}));
    EXPECT_EQ(state->windows->Find(10), nullptr);
    DoWindow(*state, 1, Rectf{0, 0, 100, 100}, Fake(0), title, nullptr, nullptr, false, true);
    EXPECT_EQ(state->windows->modalWindow->id, 9);
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_NE(log.All().find("You cannot show two modal windows at once"), std::string::npos) << log.All();
    EXPECT_NE(log.All().find("Attempting to show modal windows at once; the newer windows will not be modal"),
              std::string::npos);
    // The modal window undeclared in a layout pass goes.
    declared.pop_back();
    Pass(8, -1, -1);
    EXPECT_EQ(state->windows->modalWindow, nullptr);
}

TEST_F(GUIWindows, HostileRectsNestedDeclarationsAndManyWindowsStayDefined)
{
    declared = {{1, {std::numeric_limits<float>::quiet_NaN(), 0, 100, 100}}, {2, {100, 100, -50, -50}}};
    Pass(8, -1, -1);
    EXPECT_TRUE(Event(0, 50, 50).empty());
    EXPECT_TRUE(Event(0, 75, 75).empty());
    EXPECT_EQ(state->windows->focusedWindowID, -1);
    EXPECT_EQ(Ids(Event(7, 50, 50)), (std::vector<int32_t>{2, 1}));

    // A window function that declares another window and itself: the new one runs from the next pass.
    declared = {{1, {0, 0, 100, 100}}};
    Action() = [](GUIState& s, GUIWindow& window)
    {
        GUIContent title;
        if (window.id == 1)
        {
            DoWindow(s, 5, Rectf{0, 200, 10, 10}, Fake(0), title, nullptr, nullptr, false, false);
            DoWindow(s, 1, Rectf{0, 0, 100, 100}, Fake(0), title, nullptr, nullptr, false, false);
        }
    };
    Pass(8, -1, -1);
    Calls().clear();
    Pass(8, -1, -1);
    EXPECT_NE(state->windows->Find(5), nullptr);
    Action() = nullptr;

    // Many windows: each declared, ordered and drawn once.
    declared.clear();
    for (int i = 0; i < 2000; ++i)
        declared.push_back({100 + i, {float(i % 50) * 10.0f, float(i / 50) * 10.0f, 8, 8}});
    Pass(8, -1, -1);
    EXPECT_EQ(state->windows->windowOrder.size(), 2000u);
    EXPECT_EQ(Event(7, -1, -1).size(), 2000u);
    // Every handle was released at the end of the pass.
    for (const auto& window : state->windows->windowOrder)
        ASSERT_EQ(window->functionHandle, 0u);
}
} // namespace
