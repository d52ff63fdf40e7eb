// The GUI manager over a real input event queue with native stand-ins for script behaviours (each runs its
// GUI code between the same begin and end calls a script's OnGUI does) and for the managed window function:
// which behaviours see which events in which order, the window layer's place in it, queue removal, mouse
// use, keyboard focus and Tab cycling, registration changes during a pass, the authorization dialog and
// the node pool.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Foundation/Utilities/MemoryPool.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/Tests/GUIManagerTestSupport.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Player/Input/InputEventQueue.h"
#include "Runtime/Scripting/ScriptBehaviourServices.h"

namespace
{
using guimanagertest::GUILog;
using guimanagertest::StandIn;
using guimanagertest::StandIns;

std::function<void(GUIState&, GUIWindow&)>& WindowCode()
{
    static std::function<void(GUIState&, GUIWindow&)> s_Code;
    return s_Code;
}

// Logs before it runs the test's code, so the entry holds the type the window was handed even if
// that code then marks the event used. Window 1 on a mouse-down of type 0 gives W1:0. With no code
// set the call is still logged.
void RunWindowStandIn(GUIState& state, GUIWindow& window)
{
    GUILog().push_back("W" + std::to_string(window.id) + ":" +
                       std::to_string(int(state.GetCurrentEvent().type)));
    if (WindowCode())
        WindowCode()(state, window);
}

BehaviourListNode* s_Dialog = nullptr;
BehaviourListNode* PendingStandInDialog()
{
    return s_Dialog;
}

bool CursorLocked()
{
    return true;
}

// Stands in for the managed window function: only its handle is taken.
alignas(16) char s_WindowFunction[16];

// The handle is just the address of a static buffer, so nothing may call through it; the invoker
// set in SetUp runs in its place. The tests declare their windows on event type 8, the layout
// pass, and the window code then runs for the events that follow it too.
void DeclareWindow(GUIState& state, int32_t id, const Rectf& rect, bool modal = false)
{
    GUIContent title;
    DoWindow(state, id, rect, reinterpret_cast<ScriptingObjectPtr>(&s_WindowFunction), title, nullptr,
             nullptr, false, modal);
}

// Takes the type as an int so that tests can pass odd values such as -1 and 16 without a cast of
// their own.
InputEvent MakeEvent(int type, float x, float y, uint16_t character = 0, int32_t modifiers = 0)
{
    InputEvent event;
    event.type = InputEvent::Type(type);
    event.mousePosition[0] = x;
    event.mousePosition[1] = y;
    event.character = character;
    event.modifiers = modifiers;
    return event;
}

class GUIManagerPasses : public guitest::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        // The queue may already exist in this test program. It is created only when missing, and
        // ownQueue records that, so TearDown destroys it just in that case and otherwise leaves it
        // in place, merely emptied.
        if (GetInputEventQueue() == nullptr)
        {
            CreateInputEventQueue();
            ownQueue = true;
        }
        CreateGUIManager();
        SetGUIObjectResolver(&guimanagertest::ResolveStandIn);
        SetGUIWindowFunctionInvoker(&RunWindowStandIn);
        manager = &GetGUIManager();
    }
    void TearDown() override
    {
        DestroyGUIManager();
        CreateGUIState();
        SetGUIObjectResolver(nullptr);
        SetGUIWindowFunctionInvoker(nullptr);
        SetGUIPendingDialogQuery(nullptr);
        SetGUICursorLockQuery(nullptr);
        s_Dialog = nullptr;
        WindowCode() = nullptr;
        GUILog().clear();
        GetSharedGUIState().hotControl = 0;
        // Clearing comes before the destruction below, since the queue is dereferenced here.
        GetInputEventQueue()->Clear();
        if (ownQueue)
            DestroyInputEventQueue();
        GUIFixture::TearDown();
    }
    // Goes through the service table, as a script behaviour's registration does, so it needs a
    // live manager: destroying the manager leaves this entry null, and the call would then jump
    // through a null pointer.
    void Add(StandIn& object) { GetBridgeBehaviourServices().addGUIBehaviour(object.node); }
    void Queue(const InputEvent& event) { GetInputEventQueue()->PushEvent(event); }
    // The log of one dispatched event, the layout pass's entries dropped.
    std::vector<std::string> Dispatch(const InputEvent& event)
    {
        // Unused events stay in the queue after a dispatch. Without the clearing, a mouse-up left
        // by one call would be dispatched again by the next and show up twice in its log.
        GUILog().clear();
        GetInputEventQueue()->Clear();
        Queue(event);
        manager->DispatchQueuedEvents();
        return WithoutLayout();
    }
    std::vector<std::string> RepaintLog()
    {
        GUILog().clear();
        manager->Repaint();
        return WithoutLayout();
    }
    // Filters a copy, so GUILog itself keeps the layout entries and a test can still look at them
    // after Dispatch. The size check comes first because size() - 2 would wrap around for a
    // shorter entry. Only the two-character ending :8 is dropped, so front:8 goes and a type such
    // as 18 would stay.
    static std::vector<std::string> WithoutLayout()
    {
        std::vector<std::string> out;
        for (const std::string& entry : GUILog())
            if (entry.size() < 2 || entry.compare(entry.size() - 2, 2, ":8") != 0)
                out.push_back(entry);
        return out;
    }
    using Log = std::vector<std::string>;

    // Not owned. A test that destroys and recreates the manager has to fetch this pointer again.
    GUIManager* manager = nullptr;
    bool ownQueue = false;
};

TEST_F(GUIManagerPasses, WithoutGUIBehavioursAMouseDownStaysQueuedAndTheMouseIsNotUsed)
{
    Queue(MakeEvent(0, 10, 10));
    manager->DispatchQueuedEvents();
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 1);
    EXPECT_FALSE(manager->GetMouseUsed());
    EXPECT_EQ(manager->GetLastEvent().type, InputEvent::kMouseDown);
}

TEST_F(GUIManagerPasses, LayoutDepthsOrderInputFrontToBackAndDrawingBackToFrontWithWindowsBetween)
{
    // The one in back is registered first, so a front-to-back input order can come only from the
    // depths: the smaller depth, -3, lies in front of 5.
    StandIn back("back", true, 5), front("front", true, -3);
    back.code = [](GUIState& state)
    {
        if (state.GetCurrentEvent().type == 8)
            DeclareWindow(state, 1, Rectf(0, 0, 100, 100));
    };
    Add(back);
    Add(front);

    EXPECT_EQ(Dispatch(MakeEvent(0, 50, 50)), (Log{"front:0", "W1:0", "back:0"}));
    // The layout pass runs the objects in registration order, then the window functions.
    EXPECT_EQ(GUILog()[0], "back:8");
    EXPECT_EQ(GUILog()[1], "front:8");
    EXPECT_EQ(GUILog()[2], "W1:8");
    // The sorted nodes stay readable after the dispatch and run from the smallest depth, the
    // frontmost, upwards. Input follows that order and drawing the reverse.
    const GUIObjectNode* first = manager->GetFirstSortedNode();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->depth, -3);
    ASSERT_NE(manager->GetNextSortedNode(*first), nullptr);
    EXPECT_EQ(manager->GetNextSortedNode(*first)->depth, 5);

    EXPECT_EQ(RepaintLog(), (Log{"back:7", "W1:7", "front:7"}));
    // Every depth below 1: the windows sit just in front of the backmost behaviour.
    back.depth = 0;
    EXPECT_EQ(RepaintLog(), (Log{"back:7", "W1:7", "front:7"}));
    EXPECT_EQ(Dispatch(MakeEvent(0, 50, 50)), (Log{"front:0", "W1:0", "back:0"}));
    // Every depth 1 or more: the windows are in front of all.
    back.depth = 2;
    front.depth = 1;
    EXPECT_EQ(RepaintLog(), (Log{"back:7", "front:7", "W1:7"}));
    EXPECT_EQ(Dispatch(MakeEvent(0, 50, 50)), (Log{"W1:0", "front:0", "back:0"}));
}

TEST_F(GUIManagerPasses, AUsedMouseDownStopsTheBehavioursBehindAndLeavesTheQueue)
{
    StandIn back("back", true, 5), front("front", true, 1);
    front.code = [](GUIState& state)
    {
        if (state.GetCurrentEvent().type == 0)
            state.GetCurrentEvent().type = InputEvent::kUsed;
    };
    Add(back);
    Add(front);
    // Both events go through a single dispatch call. The first is used by the front object and
    // removed, so the key event moves up to index 0, while the back object sees the key event
    // only.
    Queue(MakeEvent(0, 5, 5));
    Queue(MakeEvent(4, 5, 5, 'a'));
    GUILog().clear();
    manager->DispatchQueuedEvents();
    EXPECT_EQ(WithoutLayout(), (Log{"front:0", "front:4", "back:4"}));
    ASSERT_EQ(GetInputEventQueue()->GetCount(), 1);
    EXPECT_EQ(GetInputEventQueue()->GetEvent(0).type, 4);
    // The mouse-down was used; the later key event keeps the flag.
    EXPECT_TRUE(manager->GetMouseUsed());
    // A repaint starts from the newest event, with its type 7, and clears the flag.
    EXPECT_EQ(RepaintLog(), (Log{"back:7", "front:7"}));
    EXPECT_FALSE(manager->GetMouseUsed());
}

TEST_F(GUIManagerPasses, NonLayoutBehavioursRunAtOnceUntilOneUsesTheEvent)
{
    StandIn first("first", false), user("user", false), after("after", false), layout("layout", true);
    user.code = [](GUIState& state) { state.GetCurrentEvent().type = InputEvent::kUsed; };
    // Non-layout behaviours run in registration order, so the object after the user is the one
    // that must be missing from the log.
    for (StandIn* object : {&first, &user, &after, &layout})
        Add(*object);
    GUILog().clear();
    Queue(MakeEvent(1, 5, 5));
    manager->DispatchQueuedEvents();
    // The layout object still gets its layout pass, but the use survives it: the event leaves the queue
    // and nothing behind sees it.
    EXPECT_EQ(GUILog(), (Log{"first:1", "user:1", "layout:8"}));
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 0);
    EXPECT_TRUE(manager->GetMouseUsed());
}

TEST_F(GUIManagerPasses, AnUnusedMouseDownClearsKeyboardFocusAndOtherEventsKeepIt)
{
    StandIn object("object", true);
    Add(object);
    struct Case
    {
        int type;
        int32_t focusAfter;
    };
    for (const Case& c : {Case{1, 42}, Case{4, 42}, Case{3, 42}, Case{0, 0}})
    {
        // Set again for each case, because a case that clears the focus would otherwise decide the
        // result of the next one. The character x matters for the key event: a Tab would move the
        // focus by itself.
        manager->GetPersistentState().keyboardControl = 42;
        Dispatch(MakeEvent(c.type, 5, 5, 'x'));
        EXPECT_EQ(manager->GetPersistentState().keyboardControl, c.focusAfter) << "type " << c.type;
    }
}

TEST_F(GUIManagerPasses, TabCyclesThroughTheControlsInDepthOrderAndWithinAFocusedWindow)
{
    StandIn back("back", true, 3), front("front", true, 0);
    std::vector<int32_t> backIDs(2), frontIDs(2), windowIDs(2);
    back.code = [&](GUIState& state)
    {
        // Both controls ask with the same hint, 11, so they are told apart by the order of the
        // requests alone. The IDs are captured by reference and written again on each pass.
        for (int32_t& id : backIDs)
            id = state.GetControlID(11, 1);
    };
    front.code = [&](GUIState& state)
    {
        for (int32_t& id : frontIDs)
            id = state.GetControlID(11, 1);
    };
    Add(back);
    Add(front);
    const InputEvent tab = MakeEvent(4, 0, 0, 9), shiftTab = MakeEvent(4, 0, 0, 9, 1),
                     alt = MakeEvent(4, 0, 0, 25, 1);
    // Runs both objects once so that their controls have IDs before the first Tab.
    RepaintLog();
    std::vector<int32_t> forward;
    // Five Tabs over four controls: the two in front, the two behind, and the fifth shows the wrap
    // to the first. Shift-Tab from there wraps back to the last control, and the other backward
    // key steps to the one before it.
    for (int i = 0; i < 5; ++i)
    {
        Dispatch(tab);
        forward.push_back(manager->GetPersistentState().keyboardControl);
    }
    EXPECT_EQ(forward, (std::vector<int32_t>{frontIDs[0], frontIDs[1], backIDs[0], backIDs[1], frontIDs[0]}));
    Dispatch(shiftTab);
    EXPECT_EQ(manager->GetPersistentState().keyboardControl, backIDs[1]);
    Dispatch(alt);
    EXPECT_EQ(manager->GetPersistentState().keyboardControl, backIDs[0]);

    // A focused window keeps the cycle inside its own controls.
    front.code = [&](GUIState& state)
    {
        for (int32_t& id : frontIDs)
            id = state.GetControlID(11, 1);
        if (state.GetCurrentEvent().type == 8)
            DeclareWindow(state, 7, Rectf(0, 0, 50, 50));
    };
    WindowCode() = [&](GUIState& state, GUIWindow&)
    {
        for (int32_t& id : windowIDs)
            id = state.GetControlID(11, 1);
    };
    // The press at (10, 10) lies in the 50 x 50 window and focuses it. Nothing uses the press, so
    // it also clears the keyboard focus, and the first Tab below starts at the window's first
    // control.
    Dispatch(MakeEvent(0, 10, 10));
    ASSERT_NE(manager->GetPersistentState().windows, nullptr);
    EXPECT_EQ(manager->GetPersistentState().windows->focusedWindowID, 7);
    std::vector<int32_t> inWindow;
    for (int i = 0; i < 3; ++i)
    {
        Dispatch(tab);
        inWindow.push_back(manager->GetPersistentState().keyboardControl);
    }
    EXPECT_EQ(inWindow, (std::vector<int32_t>{windowIDs[0], windowIDs[1], windowIDs[0]}));
}

TEST_F(GUIManagerPasses, MouseMovesNeverReachOnGUIAndStayQueued)
{
    StandIn layout("layout", true), plain("plain", false);
    Add(layout);
    Add(plain);
    EXPECT_EQ(Dispatch(MakeEvent(2, 5, 5)), Log{});
    // The unfiltered log is empty as well: a mouse move doesn't even cause a layout pass.
    EXPECT_TRUE(GUILog().empty());
    EXPECT_EQ(GetInputEventQueue()->GetCount(), 1);
    // It is still the newest event, which repaints start from.
    EXPECT_EQ(manager->GetLastEvent().type, 2);
}

TEST_F(GUIManagerPasses, BehavioursAddedDuringAPassWaitAndRemovedOnesAreNotRun)
{
    StandIn adder("adder", false), removed("removed", false), late("late", false),
        removedLayout("removedLayout", true);
    adder.code = [&](GUIState&)
    {
        GetBridgeBehaviourServices().addGUIBehaviour(late.node);
        removed.node.RemoveFromList();
    };
    Add(removedLayout);
    Add(adder);
    Add(removed);
    removedLayout.code = [&](GUIState& state)
    {
        if (state.GetCurrentEvent().type == 8)
            removedLayout.node.RemoveFromList();
    };
    Dispatch(MakeEvent(1, 0, 0));
    EXPECT_EQ(GUILog(), (Log{"adder:1", "removedLayout:8"}));
    // Three were registered; the pass added late and unlinked two, removed by the adder and
    // removedLayout by itself, so 3 + 1 - 2 = 2. Having left during its layout pass, removedLayout
    // doesn't get the event pass that would have followed.
    EXPECT_EQ(manager->GetRegisteredCount(), 2);
    GUILog().clear();
    adder.code = nullptr;
    Dispatch(MakeEvent(1, 0, 0));
    EXPECT_EQ(GUILog(), (Log{"adder:1", "late:1"}));
}

TEST_F(GUIManagerPasses, APendingAuthorizationDialogTakesTheGUIAlone)
{
    StandIn object("object", true), plain("plain", false), dialog("dialog", true);
    Add(object);
    Add(plain);
    // The dialog's node is never registered. The manager learns of it through the query alone and
    // stops running the others while the query returns a node.
    s_Dialog = &dialog.node;
    SetGUIPendingDialogQuery(&PendingStandInDialog);
    EXPECT_EQ(Dispatch(MakeEvent(0, 5, 5)), (Log{"dialog:0"}));
    EXPECT_EQ(RepaintLog(), (Log{"dialog:7"}));
    s_Dialog = nullptr;
    EXPECT_EQ(RepaintLog(), (Log{"plain:7", "object:7"}));
}

TEST_F(GUIManagerPasses, ALockedCursorHidesTheMouseFromTheGUI)
{
    StandIn object("object", true);
    std::vector<float> seen;
    object.code = [&](GUIState& state) { seen.push_back(state.GetCurrentEvent().mousePosition[0]); };
    Add(object);
    SetGUICursorLockQuery(&CursorLocked);
    Dispatch(MakeEvent(0, 5, 5));
    // An empty list would let the loop below pass without checking a thing.
    ASSERT_FALSE(seen.empty());
    for (float x : seen)
        EXPECT_EQ(x, -10000.0f);
}

TEST_F(GUIManagerPasses, OddEventTypesAndAFloodOfEventsAreHandled)
{
    StandIn object("object", true);
    int calls = 0;
    object.code = [&](GUIState&) { ++calls; };
    Add(object);
    for (int type : {-1, 16})
    {
        Dispatch(MakeEvent(type, 5, 5));
        EXPECT_EQ(GetInputEventQueue()->GetCount(), 1) << type;
        GetInputEventQueue()->Clear();
    }
    calls = 0;
    // Even numbers are mouse-downs and odd ones mouse-ups, with the number as the x position. Once
    // the 5000 downs are gone, the first event left is at x = 1 and the last at x = 9999, which
    // proves the order too.
    for (int i = 0; i < 10000; ++i)
        Queue(MakeEvent(i % 2 == 0 ? 0 : 1, float(i), 5));
    object.code = [&](GUIState& state)
    {
        ++calls;
        if (state.GetCurrentEvent().type == 0)
            state.GetCurrentEvent().type = InputEvent::kUsed;
    };
    manager->DispatchQueuedEvents();
    // Each event: its layout pass and its event pass.
    EXPECT_EQ(calls, 10000 * 2);
    // Every mouse-down was used and removed, every mouse-up stays, in order.
    ASSERT_EQ(GetInputEventQueue()->GetCount(), 5000);
    EXPECT_EQ(GetInputEventQueue()->GetEvent(0).mousePosition[0], 1.0f);
    EXPECT_EQ(GetInputEventQueue()->GetEvent(4999).mousePosition[0], 9999.0f);
}

TEST_F(GUIManagerPasses, SortedNodesComeFromTheNamedPoolWithoutGrowingAfterTheFirstFrame)
{
    std::vector<std::unique_ptr<StandIn>> objects;
    for (int i = 0; i < 40; ++i)
    {
        // Gives the depths -2, 0, 2, -1, 1 in turn, so the registration order is unsorted and each
        // of the five depths occurs eight times. The objects sit behind unique_ptr because their
        // linked nodes must not move when the vector grows.
        objects.push_back(std::make_unique<StandIn>("o" + std::to_string(i), true, (i * 7) % 5 - 2));
        Add(*objects.back());
    }
    MemoryPool& pool = GetGUIObjectNodePool();
    EXPECT_EQ(pool.GetBlockSize(), 48);
    EXPECT_EQ(pool.GetBubbleSize(), 32768);
    manager->Repaint();
    const int bubbles = pool.GetBubbleCount();
    EXPECT_GE(bubbles, 1);
    // A pass that kept its 40 nodes would need 20 x 2 x 40 = 1600 blocks over these frames, more
    // than one 32768-byte bubble of 48-byte blocks can hold. An unchanged count shows that nodes
    // are reused.
    for (int frame = 0; frame < 20; ++frame)
    {
        Dispatch(MakeEvent(0, 1, 1));
        manager->Repaint();
    }
    EXPECT_EQ(pool.GetBubbleCount(), bubbles);
    // Equal depths keep their registration order.
    int previousDepth = -100;
    int previousIndex = -1;
    for (const GUIObjectNode* node = manager->GetFirstSortedNode(); node != nullptr;
         node = manager->GetNextSortedNode(*node))
    {
        // The number in the name is the registration index: o17 gives 17. Within one depth it has
        // to rise.
        const int index = std::stoi(StandIns().at(node->object)->name.substr(1));
        EXPECT_TRUE(node->depth > previousDepth || (node->depth == previousDepth && index > previousIndex));
        previousDepth = node->depth;
        previousIndex = index;
    }
}

TEST_F(GUIManagerPasses, DestroyingTheManagerUnlinksEveryBehaviourAndTheRegistrationEntry)
{
    StandIn object("object", true);
    Add(object);
    EXPECT_TRUE(object.node.IsInList());
    DestroyGUIManager();
    EXPECT_FALSE(object.node.IsInList());
    EXPECT_EQ(GetBridgeBehaviourServices().addGUIBehaviour, nullptr);
    CreateGUIManager();
    // The old pointer dangles after the destruction. The new manager has put the service entry
    // back but starts without the object registered above.
    manager = &GetGUIManager();
    EXPECT_NE(GetBridgeBehaviourServices().addGUIBehaviour, nullptr);
}
} // namespace
