#include <gtest/gtest.h>
#include "Platform/MetalShim/MetalShim.h"
#include "Platform/Host/View.h"
#include "Classes/Kavra/MetalHelper.h"
#include <algorithm>
#include <atomic>
#include <mutex>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <stdexcept>
#include <vector>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraRendering.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/DisplayLink.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/Screen.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Runtime/Player/PlayerLoop/PlayerInit.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRecord.h"
#include "Runtime/iOS/KavraDisplayList.h"

namespace pacingtest
{
// The managed Display class the shell hands the screen list to: records the screens' ids of every list
// it is given (the handles are the screens).
std::vector<std::vector<int>>& DisplayLists()
{
    static std::vector<std::vector<int>> s_Lists;
    return s_Lists;
}

void RecreateDisplayList(void*, vantor::ArrayOf<void*>* handles, const vantor::Method*)
{
    std::vector<int> list;
    for (int32_t i = 0; handles != nullptr && i < handles->Count(); ++i)
        list.push_back(static_cast<Screen*>((*handles)[i])->GetID());
    DisplayLists().push_back(list);
}

void FireDisplaysUpdated(void*, const vantor::Method*) {}

struct Display : vantor::Object
{
    VANTOR_DECLARE_CLASS(Display);
};
} // namespace pacingtest

VANTOR_CLASS_BEGIN(pacingtest::Display, "KavraEngine", "Display", vantor::Object, vantor::kTypePublic)
VANTOR_STATIC_METHOD("RecreateDisplayList", &pacingtest::RecreateDisplayList)
VANTOR_STATIC_METHOD("FireDisplaysUpdated", &pacingtest::FireDisplaysUpdated)
VANTOR_CLASS_END()

namespace
{
using shelltest::FrameHook;

// The test bundle's script manager (made from code) lists no assemblies, so the common table has no
// Display row: it is filled here once the engine has started.
void LookUpManagedDisplay()
{
    CommonScriptingClasses& classes = GetScriptManagerRecord().commonClasses;
    classes.intptr = FindScriptingClass("mscorlib.dll", "System", "IntPtr");
    classes.display =
        ScriptingClassFromName(ScriptingFindAssemblyImage("KavraEngine.dll"), "KavraEngine", "Display");
    classes.display_RecreateDisplayList =
        FindScriptingMethodInHierarchy(classes.display, "RecreateDisplayList", 0);
}
using shelltest::ShellRunTest;

// The start's repaint (after showGameUI's immediate frame, whose present is dropped) is presented before
// the link's first frame.
constexpr int kStartPresents = 1;

// What a frame sees of the pacing: the turn, the link's ticks and interval, and the presents so far.
struct FrameView
{
    int64_t turn;
    int64_t ticks;
    int interval;
    int64_t presents;
};

class FramePacingTest : public ShellRunTest
{
protected:
    void SetUp() override
    {
        static const vantor::DescribeFn kImage[] = {&pacingtest::Display::VantorDescribe};
        static bool s_Registered = false;
        if (!s_Registered)
            vantor::RegisterImage("KavraEngine.dll", kImage);
        s_Registered = true;
        pacingtest::DisplayLists().clear();
        ShellRunTest::SetUp();
        // Only the link's frames: the start's two (showGameUI's immediate frame and its repaint) run
        // before the link exists.
        FrameHook() = [this](int)
        {
            KavraAppController* controller = KavraAppController::Current();
            DisplayLink* link = controller->kavraDisplayLink();
            if (link == nullptr)
                return;
            int frame = int(frames.size()) + 1;
            frames.push_back(
                FrameView{Application::Shared()->GetTurn(), link != nullptr ? link->tickCount() : -1,
                          link != nullptr ? link->frameInterval() : 0, controller->GetPresentCount()});
            if (onFrame)
                onFrame(frame);
        };
    }
    void TearDown() override
    {
        SetTargetFrameRate(-1);
        ShellRunTest::TearDown();
    }
    std::vector<int64_t> Turns() const
    {
        std::vector<int64_t> turns;
        for (const FrameView& frame : frames)
            turns.push_back(frame.turn);
        return turns;
    }
    std::vector<FrameView> frames;
    std::function<void(int)> onFrame;
};

// (target, interval): one run per case, as a run leaves the engine's statics for the process's end.
class PacingTargetTest : public FramePacingTest, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

class IntervalAtCreation : public PacingTargetTest
{
};

TEST_P(IntervalAtCreation, FollowsTheClampedTarget)
{
    auto [target, interval] = GetParam();
    // The target in effect when the link is made: 0 or less counts as 30, above 60 as 60.
    SetTargetFrameRate(target);
    ASSERT_EQ(Run({"--frames", "2"}).status, 0);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].interval, interval);
    EXPECT_EQ(frames[1].turn - frames[0].turn, interval);
}

INSTANTIATE_TEST_SUITE_P(Targets, IntervalAtCreation,
                         ::testing::Values(std::pair{-1, 2}, std::pair{0, 2}, std::pair{-5, 2},
                                           std::pair{1000, 1}, std::pair{60, 1}, std::pair{45, 1},
                                           std::pair{30, 2}, std::pair{25, 2}, std::pair{20, 3}));

class IntervalAfterAScriptChange : public PacingTargetTest
{
};

TEST_P(IntervalAfterAScriptChange, CountsTicksFramesAndPresents)
{
    auto [target, interval] = GetParam();
    onFrame = [target](int frame)
    {
        if (frame == 1)
            SetTargetFrameRate(target);
    };
    ASSERT_EQ(Run({"--ticks", "241"}).status, 0);
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[1].interval, interval);
    // The first tick at turn 1, its frame at turn 2; the new interval counts from that tick, and the
    // last tick whose frame fits is at turn 239.
    EXPECT_EQ(frames.size(), size_t(1 + 238 / interval));
    for (size_t i = 0; i < frames.size(); ++i)
    {
        // Every earlier frame was presented; one tick per frame.
        EXPECT_EQ(frames[i].presents, int64_t(i) + kStartPresents) << "frame " << i;
        EXPECT_EQ(frames[i].ticks, int64_t(i + 1)) << "frame " << i;
        if (i > 0)
        {
            EXPECT_EQ(frames[i].turn - frames[i - 1].turn, interval) << "frame " << i;
        }
    }
}

// A change by scripts maps 0 or less to every refresh.
INSTANTIATE_TEST_SUITE_P(Targets, IntervalAfterAScriptChange,
                         ::testing::Values(std::pair{60, 1}, std::pair{30, 2}, std::pair{20, 3},
                                           std::pair{15, 4}, std::pair{0, 1}, std::pair{-5, 1},
                                           std::pair{1000, 1}, std::pair{1, 60}));

TEST_F(FramePacingTest, WhileResignedTheLinkTicksButFramesAndPresentsAreSkipped)
{
    shelltest::WriteFile(folder / "script.txt", "@10 resign\n@20 activate\n@29 expect-presents 11\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "30"});
    EXPECT_EQ(run.status, 0) << run.log;
    // Ticks at 1, 3, ...; frames on the turn after. The resign at 10 runs one last frame (presented) with
    // the pause; the blocks of turns 12 to 20 skip their frames; the activation at 20 comes after that
    // turn's block.
    EXPECT_EQ(Turns(), (std::vector<int64_t>{2, 4, 6, 8, 10, 10, 22, 24, 26, 28}));
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[5].presents, 5 + kStartPresents);
    EXPECT_EQ(frames[6].presents, 6 + kStartPresents);
    // The link went on ticking while resigned.
    EXPECT_EQ(frames[6].ticks, 11);
}

TEST_F(FramePacingTest, APausedEngineRunsNoFramesButTheLinkKeepsTicking)
{
    onFrame = [](int frame)
    {
        if (frame == 2)
            KavraAppController::Current()->setPaused(true);
    };
    shelltest::WriteFile(folder / "script.txt", "@20 expect-presents 3\n");
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--ticks", "21"}).status, 0);
    EXPECT_EQ(Turns(), (std::vector<int64_t>{2, 4}));
}

TEST_F(FramePacingTest, ForcedFramesPresentUnlessSkipPresentIsRaised)
{
    onFrame = [](int frame)
    {
        if (frame != 1)
            return;
        // Inside a frame the next forced frames nest; the present of the skipped one is dropped.
        MainQueueAsync(
            []
            {
                gSkipPresent = true;
                KavraRepaintImmediate();
                gSkipPresent = false;
                KavraRepaintImmediate();
            });
    };
    shelltest::WriteFile(folder / "script.txt", "@3 expect-presents 3\n");
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--ticks", "4"}).status, 0);
    // Frame at 2 (its block), the two forced frames at 3.
    EXPECT_EQ(Turns(), (std::vector<int64_t>{2, 3, 3}));
    EXPECT_EQ(frames[2].presents, 1 + kStartPresents);
}

TEST_F(FramePacingTest, ScriptedScreensReachTheManagedDisplayListInConnectionOrder)
{
    std::vector<int> displayCounts;
    onFrame = [&](int frame)
    {
        displayCounts.push_back(KavraDisplayCount());
        if (frame == 1)
            LookUpManagedDisplay();
    };
    shelltest::WriteFile(
        folder / "script.txt",
        "@3 screen-connect 5 640x480\n@5 screen-connect 2 1024x768@2\n@7 screen-disconnect 5\n"
        "@7 screen-disconnect 8\n");
    shelltest::RunResult run = Run({"--script", folder / "script.txt", "--ticks", "10"});
    EXPECT_EQ(run.status, 0) << run.log;
    // One list per connect and disconnect (the unknown screen's changes nothing).
    // The main screen first, then in connection order.
    EXPECT_EQ(pacingtest::DisplayLists(), (std::vector<std::vector<int>>{{0, 5}, {0, 5, 2}, {0, 2}}))
        << run.log;
    // Frames at turns 2, 4, 6, 8.
    EXPECT_EQ(displayCounts, (std::vector<int>{1, 2, 3, 2}));
}

TEST_F(FramePacingTest, TheMainSurfaceIsBuiltAtGraphicsStartAndPresentedEveryFrame)
{
    KavraDisplaySurfaceBase seen = {};
    std::vector<int> readBacks;
    onFrame = [&](int frame)
    {
        if (frame == 1)
            seen = *DisplayManager::Instance()->mainDisplay()->surface();
        readBacks.push_back(NullSurfaceReadBackCount());
    };
    ASSERT_EQ(Run({"--frames", "3", "--capture"}).status, 0);
    // Every presented frame was read back before it was shown (the start's repaint first).
    EXPECT_EQ(readBacks, (std::vector<int>{0 + kStartPresents, 1 + kStartPresents, 2 + kStartPresents}));
    // The iphone6 profile: 750 x 1334 pixels; OpenGL ES 3.0.
    EXPECT_EQ(seen.api, 3);
    EXPECT_EQ(seen.systemWidth, 750u);
    EXPECT_EQ(seen.systemHeight, 1334u);
    EXPECT_EQ(seen.targetWidth, 750u);
    EXPECT_EQ(seen.allowScreenshot, 1);
    EXPECT_NE(seen.engineColorBuffer, nullptr);
}
// Runs on the Metal layer, whose execution thread the first commit starts.
class MetalShellFrames : public FramePacingTest
{
};

TEST_F(MetalShellFrames, TheMetalStandInBuildsAMetalSurface)
{
    KavraDisplaySurfaceMTL seen = {};
    void* queue = nullptr;
    onFrame = [&](int frame)
    {
        if (frame != 1)
            return;
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        seen = *main->surfaceMTL();
        queue = KavraGetMainMetalSurfaceObject();
    };
    ASSERT_EQ(Run({"--frames", "2", "--api", "metal-shim"}).status, 0);
    EXPECT_EQ(seen.api, 4);
    EXPECT_EQ(seen.colorFormat, 80u);
    EXPECT_EQ(seen.depthFormat, 0u);
    EXPECT_NE(seen.commandQueue, nullptr);
    EXPECT_EQ(queue, seen.commandQueue);
    // The drawable's texture exists only while a frame renders; the depth and stencil textures stay.
    EXPECT_NE(seen.depthRB, nullptr);
    EXPECT_NE(seen.stencilRB, nullptr);
    EXPECT_EQ(seen.systemWidth, 750u);
}

TEST_F(FramePacingTest, ADeviceThatCannotBeMadeStopsStartUp)
{
    SetGfxDeviceFactoryForTests(11, [] { return static_cast<GfxDevice*>(nullptr); });
    shelltest::RunResult run = Run({"--frames", "2", "--api", "gles3"});
    SetGfxDeviceFactoryForTests(11, nullptr);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(frames.empty());
    EXPECT_NE(run.log.find("   gfx device intialization failed\n"), std::string::npos) << run.log;
}
TEST_F(FramePacingTest, TheFramesContextGuardIsRestoredWhenTheLoopThrows)
{
    int marker = 0;
    void* restored = nullptr;
    void* during = nullptr;
    bool caught = false;
    onFrame = [&](int frame)
    {
        if (frame == 1)
            MainQueueAsync(
                [&]
                {
                    NullSurfaceSetCurrentContext(&marker);
                    try
                    {
                        KavraRepaintImmediate();
                    }
                    catch (const std::runtime_error&)
                    {
                        caught = true;
                    }
                    restored = NullSurfaceCurrentContext();
                    NullSurfaceSetCurrentContext(nullptr);
                });
        if (frame == 2)
        {
            during = NullSurfaceCurrentContext();
            throw std::runtime_error("frame failed");
        }
    };
    ASSERT_EQ(Run({"--ticks", "4"}).status, 0);
    EXPECT_TRUE(caught);
    // Inside the frame the main display's context was current; afterwards the caller's again.
    EXPECT_NE(during, nullptr);
    EXPECT_NE(during, &marker);
    EXPECT_EQ(restored, &marker);
}
} // namespace

namespace
{
std::mutex s_EndsMutex;
std::vector<int> s_Ends;
void RecordEnd(int frame)
{
    std::lock_guard<std::mutex> lock(s_EndsMutex);
    s_Ends.push_back(frame);
}
} // namespace

TEST_F(MetalShellFrames, FramesPresentTheirDrawablesAndReportTheirEndsInCompletionOrder)
{
    s_Ends.clear();
    SetMetalFrameEndRecorderForTests(&RecordEnd);
    // The first committed buffer waits while the later ones complete.
    std::atomic<int> commits{0};
    MetalShimTesting::SetCompletionDelay(
        [&](const MetalCommandBuffer&) { return commits++ == 0 ? MetalShimDelay::LetLaterPass : MetalShimDelay::None; });
    int presented = 0;
    uint32_t firstFrame = 0;
    onFrame = [&](int frame)
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        if (frame == 1)
            firstFrame = GetMetalFrameCounter();
        if (frame == 4)
        {
            presented = static_cast<HostLayer*>(main->surfaceMTL()->layer)->presentedFrames;
            MetalShimTesting::ReleaseDelayed();
        }
    };
    ASSERT_EQ(Run({"--frames", "4", "--api", "metal-shim"}).status, 0);
    MetalShimTesting::SetCompletionDelay(nullptr);
    SetMetalFrameEndRecorderForTests(nullptr);
    EXPECT_GE(presented, 3);
    std::lock_guard<std::mutex> lock(s_EndsMutex);
    ASSERT_GE(s_Ends.size(), 4u);
    // The held first frame reports after the later ones, each with its own number.
    EXPECT_GT(s_Ends[0], int(firstFrame) - 2);
    std::vector<int> sorted = s_Ends;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NE(sorted, s_Ends) << "completion order, not start order";
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "each frame reports once";
}
