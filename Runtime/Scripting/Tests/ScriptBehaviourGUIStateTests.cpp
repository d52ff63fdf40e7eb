// The landed OnGUI call of script behaviours with the GUI library's entries installed: the behaviour's
// control-ID list gives the same IDs in every call, the clip stack and the GUI state are begun around the
// script and balanced afterwards (also when it raises or leaves a clip pushed), and the call depth counts
// nested calls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Scripting/Tests/ScriptBehaviourTestSupport.h"

namespace
{
using behaviourtest::TestScript;

class ScriptBehaviourGUIStateTest : public behaviourtest::ScriptBehaviourTest
{
protected:
    void SetUp() override
    {
        ScriptBehaviourTest::SetUp();
        CreateGUIState();
        InstallGUIBehaviourServices();
        SetScriptBehaviourServices(&GetBridgeBehaviourServices());
        GetGUIState().GetCurrentEvent().type = InputEvent::kMouseDown;
    }
    void TearDown() override
    {
        TestScript().action = nullptr;
        DestroyAllGameObjects();
        UninstallGUIBehaviourServices();
        DestroyGUIState();
        ScriptBehaviourTest::TearDown();
    }
    struct Seen
    {
        int depth = 0;
        bool hasList = false;
        size_t clipRecords = 0;
        std::vector<int32_t> ids;
    };
};

TEST_F(ScriptBehaviourGUIStateTest, OnGUIRunsInsideTheStateAndTheClipAndLeavesThemBalanced)
{
    ScriptBehaviour* painter = Add(MakeGameObject(), "Painter");
    painter->CallStart();
    GUIState& gui = GetGUIState();
    std::vector<Seen> seen;
    bool pushExtra = false;
    TestScript().action = [&](ScriptBehaviour*, const std::string& event)
    {
        if (event != "OnGUI")
            return;
        Seen s;
        s.depth = gui.onGUIDepth;
        s.hasList = gui.currentIDList != nullptr;
        s.clipRecords = gui.clip.GetStack().size();
        s.ids = {gui.GetControlID(11, 1), gui.GetControlID(22, 0)};
        if (pushExtra)
            gui.clip.Push(gui.GetCurrentEvent(), Rectf{0, 0, 10, 10}, Vector2f(), Vector2f(), false);
        seen.push_back(s);
    };
    EXPECT_FALSE(painter->CallOnGUI(1, 0));
    EXPECT_FALSE(painter->CallOnGUI(1, 0));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].depth, 1);
    EXPECT_TRUE(seen[0].hasList);
    EXPECT_EQ(seen[0].clipRecords, 1u);
    EXPECT_EQ(seen[1].ids, seen[0].ids) << "the behaviour's list gives the same IDs again";
    EXPECT_EQ(gui.onGUIDepth, 0);
    EXPECT_EQ(gui.currentIDList, nullptr);
    EXPECT_TRUE(gui.clip.GetStack().empty());

    // A clip left pushed: reported once, one record popped; the next call starts clean.
    pushExtra = true;
    {
        ScopedLogCapture log;
        painter->CallOnGUI(1, 0);
        EXPECT_NE(log.All().find("You are pushing more GUIClips than you are popping"), std::string::npos)
            << log.All();
    }
    pushExtra = false;
    painter->CallOnGUI(1, 0);
    EXPECT_EQ(seen.back().clipRecords, 1u);
    EXPECT_EQ(seen.back().ids, seen[0].ids);

    // A used event reports the call as used.
    gui.GetCurrentEvent().type = InputEvent::kUsed;
    EXPECT_TRUE(painter->CallOnGUI(1, 0));
    EXPECT_EQ(seen.back().ids, (std::vector<int32_t>{-1, -1}));
}

TEST_F(ScriptBehaviourGUIStateTest, ARaisingOnGUILeavesTheStateTheClipAndTheDepthBalanced)
{
    ScriptBehaviour* painter = Add(MakeGameObject(), "Painter");
    painter->CallStart();
    GUIState& gui = GetGUIState();
    TestScript().raiseIn = "OnGUI";
    for (bool handled : {false, true})
    {
        TestScript().endGUIFromExceptionHandles = handled;
        gui.GetCurrentEvent().type = InputEvent::kMouseDown;
        ScopedLogCapture log;
        EXPECT_FALSE(painter->CallOnGUI(1, 0));
        EXPECT_EQ(log.Count() > 0, !handled) << log.All();
        EXPECT_EQ(gui.onGUIDepth, 0);
        EXPECT_EQ(gui.currentIDList, nullptr);
        EXPECT_TRUE(gui.clip.GetStack().empty());
    }
    TestScript().raiseIn.clear();
}

TEST_F(ScriptBehaviourGUIStateTest, TheDepthCountsNestedCalls)
{
    ScriptBehaviour* outer = Add(MakeGameObject("Outer"), "Painter");
    ScriptBehaviour* inner = Add(MakeGameObject("Inner"), "Painter");
    outer->CallStart();
    inner->CallStart();
    GUIState& gui = GetGUIState();
    std::vector<int> depths;
    TestScript().action = [&](ScriptBehaviour* self, const std::string& event)
    {
        if (event != "OnGUI")
            return;
        depths.push_back(gui.onGUIDepth);
        if (self == outer)
            inner->CallOnGUI(1, 0);
    };
    {
        // The inner call re-roots the clip stack and pops its root: the outer call's end finds it empty.
        ScopedLogCapture log;
        outer->CallOnGUI(1, 0);
        EXPECT_NE(log.All().find("You are popping more GUIClips than you are pushing"), std::string::npos);
    }
    EXPECT_EQ(depths, (std::vector<int>{1, 2}));
    EXPECT_EQ(gui.onGUIDepth, 0);
}
} // namespace
