#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraShell.h"
#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/UI/KavraView.h"
#include "Classes/UI/KavraViewController.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Host/Application.h"
#include "Platform/Host/StatusBar.h"
#include "Platform/Host/Window.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"

namespace
{
using shelltest::FrameHook;
using shelltest::ShellRunTest;

// What one frame saw of the view layer.
struct LayerView
{
    int64_t turn = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int orientation = 0;
    int contentOrientation = 0;
    int statusBar = 0;
    std::string rootClass;
    const void* root = nullptr;
    int64_t presents = 0;
    uint32_t surfaceWidth = 0;
};

LayerView SeeLayer()
{
    LayerView seen;
    KavraAppController* controller = KavraAppController::Current();
    seen.turn = Application::Shared()->GetTurn();
    seen.screenWidth = GetScreenManager().ScreenWidth();
    seen.screenHeight = GetScreenManager().ScreenHeight();
    seen.orientation = GetScreenManager().CurrentOrientation();
    seen.contentOrientation = KavraCurrentOrientation();
    seen.statusBar = StatusBar::Shared().orientation;
    seen.rootClass = controller->rootViewController()->GetClass().GetName();
    seen.root = controller->rootViewController();
    seen.presents = controller->GetPresentCount();
    if (KavraDisplaySurfaceBase* surface = DisplayManager::Instance()->mainDisplay()->surface())
        seen.surfaceWidth = surface->systemWidth;
    return seen;
}

int FramesInTurn(const std::vector<LayerView>& frames, int64_t turn)
{
    int count = 0;
    for (const LayerView& frame : frames)
        count += frame.turn == turn ? 1 : 0;
    return count;
}

TEST_F(ShellRunTest, TheGameUIReplacesTheSplashAndTheViewReportsItsSurface)
{
    std::vector<LayerView> frames;
    bool splashGone = false;
    FrameHook() = [&](int frame)
    {
        frames.push_back(SeeLayer());
        if (frame == 1)
            splashGone = SplashScreen::Instance() == nullptr && SplashScreenController::Instance() == nullptr;
    };
    ASSERT_EQ(Run({"--frames", "2"}).status, 0);
    // The start's two frames (showGameUI's immediate one and its repaint), then two of the link.
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_TRUE(splashGone);
    // The immediate frame's present is dropped; the repaint's is made when the link's first frame starts.
    EXPECT_EQ(frames[1].presents, 0);
    EXPECT_EQ(frames[2].presents, 1);
    // The start's immediate frame is not presented; its repaint is.
    // The default setting is automatic rotation: the auto-rotating controller, portrait iPhone 6.
    EXPECT_EQ(frames[3].rootClass, "KavraDefaultViewController");
    EXPECT_EQ(frames[3].screenWidth, 750);
    EXPECT_EQ(frames[3].screenHeight, 1334);
    EXPECT_EQ(frames[3].orientation, 1);
    EXPECT_EQ(frames[3].contentOrientation, 1);
    EXPECT_EQ(frames[3].surfaceWidth, 750u);
}

TEST_F(ShellRunTest, AScriptedRotationRebuildsTheSurfaceOnlyWhenTheSizeChanges)
{
    std::vector<LayerView> frames;
    FrameHook() = [&](int) { frames.push_back(SeeLayer()); };
    shelltest::WriteFile(folder / "script.txt", "@10 rotate 3\n@20 rotate 4\n@30 rotate 2\n");
    ASSERT_EQ(Run({"--script", folder / "script.txt", "--ticks", "36"}).status, 0);
    // Turn 10: the regular frame, then the rebuild's frame (without its present) and the rotation's.
    EXPECT_EQ(FramesInTurn(frames, 10), 3);
    // Turn 20 keeps the landscape size: no rebuild, no immediate frame.
    EXPECT_EQ(FramesInTurn(frames, 20), 1);
    EXPECT_EQ(FramesInTurn(frames, 30), 3);
    const LayerView* landscape = nullptr;
    for (const LayerView& frame : frames)
        if (frame.turn == 24)
            landscape = &frame;
    ASSERT_NE(landscape, nullptr);
    EXPECT_EQ(landscape->orientation, 4);
    EXPECT_EQ(landscape->contentOrientation, 4);
    EXPECT_EQ(landscape->statusBar, 4);
    EXPECT_EQ(landscape->screenWidth, 1334);
    EXPECT_EQ(landscape->screenHeight, 750);
    EXPECT_EQ(landscape->surfaceWidth, 1334u);
    EXPECT_EQ(landscape->rootClass, "KavraDefaultViewController");
    // Upside down is allowed by the settings' mask: the view is portrait again.
    EXPECT_EQ(frames.back().orientation, 2);
    EXPECT_EQ(frames.back().contentOrientation, 2);
    EXPECT_EQ(frames.back().screenWidth, 750);
    EXPECT_EQ(frames.back().surfaceWidth, 750u);
}

TEST_F(ShellRunTest, AScriptsOrientationRequestSwapsTheControllerAndAutomaticRotationOnlyOnce)
{
    std::vector<LayerView> frames;
    FrameHook() = [&](int frame)
    {
        frames.push_back(SeeLayer());
        if (frame == 4)
            GetScreenManager().RequestOrientation(3);
        if (frame == 8 || frame == 10)
            GetScreenManager().RequestOrientation(5);
    };
    ASSERT_EQ(Run({"--frames", "12"}).status, 0);
    ASSERT_GE(frames.size(), 12u);
    // The request of frame 4 turns the next frame's view: the landscape-left controller, the status bar
    // at the platform's value 3, the content orientation 3 and a landscape surface.
    const LayerView& landscape = frames[6];
    EXPECT_EQ(landscape.rootClass, "KavraLandscapeLeftOnlyViewController");
    EXPECT_EQ(landscape.statusBar, 3);
    EXPECT_EQ(landscape.contentOrientation, 3);
    EXPECT_EQ(landscape.orientation, 3);
    EXPECT_EQ(landscape.screenWidth, 1334);
    EXPECT_EQ(landscape.surfaceWidth, 1334u);
    // Automatic rotation requested twice swaps the controller once; the device is still upright, so the
    // interface turns back to portrait.
    std::vector<const void*> roots;
    for (size_t i = 6; i < frames.size(); ++i)
        if (roots.empty() || roots.back() != frames[i].root)
            roots.push_back(frames[i].root);
    EXPECT_EQ(roots.size(), 2u);
    EXPECT_EQ(frames.back().rootClass, "KavraDefaultViewController");
    EXPECT_EQ(frames.back().statusBar, 1);
    EXPECT_EQ(frames.back().screenWidth, 750);
}

TEST_F(ShellRunTest, ABadOrientationRequestIsReportedOnceAndKeepsTheViewHosted)
{
    std::vector<LayerView> frames;
    FrameHook() = [&](int frame)
    {
        frames.push_back(SeeLayer());
        if (frame == 4)
            GetScreenManager().RequestOrientation(6);
    };
    shelltest::RunResult run = Run({"--frames", "8"});
    ASSERT_EQ(run.status, 0);
    size_t first = run.log.find("bad ScreenOrientation provided");
    ASSERT_NE(first, std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("bad ScreenOrientation provided", first + 1), std::string::npos);
    EXPECT_EQ(frames.back().rootClass, "KavraDefaultViewController");
    EXPECT_EQ(frames.back().statusBar, 1);
    EXPECT_EQ(frames.back().screenWidth, 750);
}

TEST_F(ShellRunTest, ARequestedResolutionRebuildsTheSurfaceAtTheNextFrame)
{
    struct Seen
    {
        uint32_t targetWidth, targetHeight;
        int screenWidth;
    };
    std::vector<Seen> seen;
    FrameHook() = [&](int frame)
    {
        const KavraDisplaySurfaceBase* surface = DisplayManager::Instance()->mainDisplay()->surface();
        seen.push_back(Seen{surface->targetWidth, surface->targetHeight, GetScreenManager().ScreenWidth()});
        // Taken in the portrait aspect of the upright view.
        if (frame == 3)
            KavraRequestRenderingResolution(667, 375);
    };
    ASSERT_EQ(Run({"--frames", "4"}).status, 0);
    // Two frames of the start, four of the link and the rebuild's immediate frame.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[2].targetWidth, 750u);
    EXPECT_EQ(seen[2].screenWidth, 750);
    // The next frame's check rebuilt the surface first and ran its immediate frame on it.
    EXPECT_EQ(seen[3].targetWidth, 375u);
    EXPECT_EQ(seen[3].targetHeight, 667u);
    EXPECT_EQ(seen[3].screenWidth, 375);
    EXPECT_EQ(seen[6].targetWidth, 375u);
}

TEST_F(ShellRunTest, TheRenderingSizeReachesTheRenderManagersWindow)
{
    Rectf window;
    FrameHook() = [&](int) { window = GetRenderManager()->GetWindowRect(); };
    ASSERT_EQ(Run({"--device", "iphone5s", "--frames", "1"}).status, 0);
    EXPECT_EQ(window, (Rectf{0, 0, 640, 1136}));
}
} // namespace
