/*
 * Checks how the iOS screen manager turns orientation and resolution requests into a stored size,
 * how a surface reported by the view settles the current orientation, and when the size the
 * manager answers changes. The fixture tests act on one shared screen state, written and read by
 * several routes: the manager, the Kavra functions and the settings services. Where a queued size
 * should be swapped on arrival, the surface is reported and the orientation requested first. A
 * recording subclass covers the base class without that state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/Settings/SettingsServices.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/iOS/Tests/ScreenManagerTestSupport.h"

namespace
{
class ScreenManagerTest : public ::testing::Test
{
protected:
    ScopedScreenManager screen;
    // Reads the stored pair directly, so that zero and negative sizes show;
    // KavraGetRequestedScreenSize would answer with the rendering size instead.
    static std::pair<int, int> Requested()
    {
        return {GetScreenState().requestedWidth, GetScreenState().requestedHeight};
    }
};

TEST_F(ScreenManagerTest, AResolutionRequestIsTakenInTheAspectOfTheRequestedOrientation)
{
    struct Case
    {
        int requestedOrientation;
        int currentOrientation; // reported by the view first
        int width, height;
        int storedWidth, storedHeight;
    };
    // Codes 1 and 2 want a tall size, 3 and 4 a wide one: a request of 1024x768 under code 1 is
    // stored as 768x1024. Code 5 follows the orientation the view reported, so the same request is
    // swapped when that is 1. Codes 0, 6 and -1 swap nothing, nor are pairs with a zero or
    // negative side swapped.
    const Case cases[] = {
        {1, 1, 1024, 768, 768, 1024}, {2, 1, 1024, 768, 768, 1024}, {3, 1, 768, 1024, 1024, 768},
        {4, 1, 1024, 768, 1024, 768}, {5, 3, 768, 1024, 1024, 768}, {5, 1, 1024, 768, 768, 1024},
        {0, 1, 1024, 768, 1024, 768}, {6, 1, 768, 1024, 768, 1024}, {-1, 1, 1024, 768, 1024, 768},
        {1, 1, 0, 768, 0, 768},       {1, 1, 1024, -5, 1024, -5},   {3, 1, -1, -1, -1, -1},
    };
    for (const Case& c : cases)
    {
        ResetScreenState();
        bool landscape = c.currentOrientation == 3 || c.currentOrientation == 4;
        // The surface must fit the reported code, as a mismatch would make the state change the
        // code: 1334x750 reported with 1 becomes 3.
        SetScreenStateSize(landscape ? 1334 : 750, landscape ? 750 : 1334, c.currentOrientation);
        GetScreenManager().RequestOrientation(c.requestedOrientation);
        GetScreenManager().QueueResolutionChange(c.width, c.height, true, -1);
        EXPECT_EQ(Requested(), std::make_pair(c.storedWidth, c.storedHeight))
            << c.requestedOrientation << " " << c.width << "x" << c.height;
        // The base keeps the request as it came.
        EXPECT_EQ(GetScreenManager().GetRequestedWidth(), c.width);
        EXPECT_EQ(GetScreenManager().GetRequestedFullScreen(), 1);
    }
    // Non-positive sizes read as no request: the rendering size answers.
    int width = 0, height = 0;
    KavraGetRequestedScreenSize(&width, &height);
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
}

TEST_F(ScreenManagerTest, RequestingAnOrientationSwapsAContradictingRequestedSize)
{
    GetScreenManager().QueueResolutionChange(1024, 768, true, -1);
    EXPECT_EQ(Requested(), std::make_pair(1024, 768)); // nothing requested yet: no swap
    // 1024x768 is wide and code 2 is tall, so the stored request is turned at once, without a new
    // resolution call.
    GetScreenManager().RequestOrientation(2);
    EXPECT_EQ(Requested(), std::make_pair(768, 1024));
    // Code 5 leaves the tall size as it is here; code 4 then turns it back to 1024x768.
    GetScreenManager().RequestOrientation(5);
    EXPECT_EQ(Requested(), std::make_pair(768, 1024));
    GetScreenManager().RequestOrientation(4);
    EXPECT_EQ(Requested(), std::make_pair(1024, 768));
    EXPECT_EQ(KavraGetRequestedOrientation(), 4);
    EXPECT_EQ(GetScreenManager().GetRequestedOrientation(), 4);
}

TEST_F(ScreenManagerTest, TheReportedOrientationIsMadeToAgreeWithTheSurfaceSize)
{
    struct Case
    {
        int width, height, orientation, stored;
    };
    // A wide surface turns 1 into 3 and 2 into 4, but a tall one turns 3 into 2 and 4 into 1, so
    // the two mappings are not inverses. Codes 0 and 5 and a square surface are kept. A side of -2
    // counts as the longer one, as in an unsigned comparison: -2x5 is wide and 1 becomes 3.
    const Case cases[] = {{2048, 1536, 1, 3}, {2048, 1536, 2, 4}, {1536, 2048, 3, 2}, {1536, 2048, 4, 1},
                          {1536, 2048, 1, 1}, {2048, 1536, 3, 3}, {2048, 1536, 5, 5}, {2048, 1536, 0, 0},
                          {1536, 1536, 3, 3}, {-2, 5, 1, 3},      {5, -2, 3, 2}};
    for (const Case& c : cases)
    {
        SetScreenStateSize(c.width, c.height, c.orientation);
        EXPECT_EQ(GetScreenManager().CurrentOrientation(), c.stored)
            << c.width << "x" << c.height << " " << c.orientation;
        int width = 0, height = 0;
        KavraGetScreenSize(&width, &height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(GetScreenManager().ScreenWidth(), c.width);
    }
}

TEST_F(ScreenManagerTest, TheSizeSeenChangesOnlyWhenTheSurfaceReportsOrBecomesTheTarget)
{
    SetScreenStateSize(750, 1334, 1);
    GetScreenManager().RequestOrientation(1);
    {
        ScopedLogCapture log;
        KavraRequestRenderingResolution(1280, 720);
        // The line shows the size as it was asked for, while the stored request is already turned
        // to 720x1280 for orientation 1.
        EXPECT_EQ(log.All(), "Requesting Resolution: 1280x720\n");
    }
    // A request alone leaves the rendering size as it is; here it takes effect when the surface is
    // next reported.
    EXPECT_EQ(GetScreenManager().ScreenWidth(), 750);
    int width = 0, height = 0;
    KavraGetRequestedScreenSize(&width, &height);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 1280);
    // The view reports its surface turned: the request follows the new aspect.
    SetScreenStateSize(1334, 750, 1);
    EXPECT_EQ(GetScreenManager().CurrentOrientation(), 3);
    // The pending 720x1280 is turned to 1280x720 and becomes the rendering size, in place of the
    // surface's own 1334x750.
    EXPECT_EQ(GetScreenManager().ScreenWidth(), 1280);
    EXPECT_EQ(GetScreenManager().ScreenHeight(), 720);
    SetRenderingSize(640, 360);
    ScreenResolution current = GetScreenManager().CurrentResolution();
    EXPECT_EQ(current.width, 640);
    EXPECT_EQ(current.height, 360);
    EXPECT_EQ(current.refreshRate, 60);
}

TEST_F(ScreenManagerTest, TheRenderingSizeSetsTheWindowRectangleWhenTheRenderManagerExists)
{
    SetRenderingSize(320, 480); // no render manager: only the size
    EXPECT_EQ(GetScreenManager().ScreenWidth(), 320);
    CreateRenderManager();
    // A new render manager starts at 128x128 and does not pick up the 320x480 set before it
    // existed.
    EXPECT_EQ(GetRenderManager()->GetWindowRect(), (Rectf{0, 0, 128, 128}));
    SetRenderingSize(1334, 750);
    EXPECT_EQ(GetRenderManager()->GetWindowRect(), (Rectf{0, 0, 1334, 750}));
    // The fixture does not own the render manager, so the test has to remove it or later tests
    // would find it.
    DestroyRenderManager();
    EXPECT_EQ(GetRenderManagerPtr(), nullptr);
}

// The base class's operations, with the calls the base makes to the overridable ones.
class RecordingScreenManager : public ScreenManager
{
public:
    bool ApplyResolution(int width, int height, bool fullScreen, int refreshRate) override
    {
        calls.push_back("ApplyResolution " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        std::to_string(fullScreen) + " " + std::to_string(refreshRate));
        return ScreenManager::ApplyResolution(width, height, fullScreen, refreshRate);
    }
    void ShowCursor(bool shown) override { calls.push_back("ShowCursor " + std::to_string(shown)); }
    void LockCursor(bool locked) override { calls.push_back("LockCursor " + std::to_string(locked)); }
    std::vector<std::string> calls;
};

TEST(ScreenManagerBase, QueuedChangesAreAppliedOnceAndNothingQueuedAnswersFalse)
{
    RecordingScreenManager manager;
    EXPECT_FALSE(manager.ApplyQueuedScreenChanges());
    EXPECT_TRUE(manager.calls.empty());

    // Sizes are rounded to the nearest whole number: 1023.6 gives 1024 and 767.4 gives 767.
    manager.StoreScreenSize(1023.6f, 767.4f);
    EXPECT_EQ(manager.ScreenWidth(), 1024);
    EXPECT_EQ(manager.ScreenHeight(), 767);
    manager.QueueResolutionChange(800, 600, true, 30);
    EXPECT_TRUE(manager.ApplyQueuedScreenChanges());
    // The first call consumed the request, so a second finds nothing to do and makes no further
    // call.
    EXPECT_FALSE(manager.ApplyQueuedScreenChanges());
    // A full-screen change alone goes through ApplyFullScreen with the screen size and refresh rate 0.
    manager.QueueResolutionChange(-1, -1, true, 60);
    EXPECT_TRUE(manager.ApplyQueuedScreenChanges());
    EXPECT_EQ(manager.GetRequestedFullScreen(), -1);
    manager.QueueResolutionChange(-1, -1, false, 60);
    EXPECT_TRUE(manager.ApplyQueuedScreenChanges()); // already not full screen: nothing to apply
    EXPECT_EQ(manager.calls,
              (std::vector<std::string>{"ApplyResolution 800x600 1 30", "ApplyResolution 1024x767 1 0"}));

    manager.calls.clear();
    manager.SetCursorInsideWindow(true);
    EXPECT_TRUE(manager.IsCursorInsideWindow());
    manager.SetAllowCursorLock(true);
    manager.SetAllowCursorLock(false);
    EXPECT_EQ(manager.calls, (std::vector<std::string>{"ShowCursor 1", "LockCursor 0"}));
    EXPECT_EQ(manager.CurrentResolution().refreshRate, 0);
    EXPECT_EQ(manager.ScreenTimeout(), -1);
    EXPECT_EQ(manager.ScreenDPI(), 0.0f);
    EXPECT_TRUE(manager.ListResolutions().empty());
    // The base stores the code it is given, unlike the iOS manager, which logs a refusal and keeps
    // the old one.
    manager.SetScreenOrientation(3);
    EXPECT_EQ(manager.CurrentOrientation(), 3);
}

TEST_F(ScreenManagerTest, SetScreenOrientationIsRefusedWithItsLine)
{
    SetScreenStateSize(750, 1334, 1);
    ScopedLogCapture log;
    GetScreenManager().SetScreenOrientation(3);
    EXPECT_EQ(log.All(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(GetScreenManager().CurrentOrientation(), 1);
}

TEST_F(ScreenManagerTest, TheTimeoutIsFifteenSecondsOrNever)
{
    // -1 stands at both ends so that the way back from a timeout to never is covered too; 0 and
    // 300 are both answered as 15.
    for (int seconds : {-1, 0, 15, 300, -1})
    {
        GetScreenManager().SetScreenTimeout(seconds);
        EXPECT_EQ(GetScreenManager().ScreenTimeout(), seconds == -1 ? -1 : 15) << seconds;
        EXPECT_EQ(IsScreenSleepAllowed(), seconds != -1);
    }
    SetScreenSleepAllowed(true);
}

TEST_F(ScreenManagerTest, DefaultOrientationSettingCodesAreNotOrientationCodes)
{
    // Pairs of setting and resulting orientation code. Setting 2 gives code 4 while 3 stays 3, so
    // a setting cannot be passed on as a code; 4, 5 and -1 leave the code at 0.
    const int cases[][2] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {4, 0}, {5, 0}, {-1, 0}};
    for (const auto& c : cases)
    {
        ResetScreenState();
        // Released and created in pairs, so the fixture still has one manager to release at the
        // end.
        ReleaseScreenManager();
        InitScreenManager();
        ApplyDefaultOrientation(c[0]);
        EXPECT_EQ(KavraGetRequestedOrientation(), c[1]) << c[0];
    }
}

int s_AttemptedRotations = 0;

TEST_F(ScreenManagerTest, AutorotationBitsAreSetAndClearedThenTheShellIsAskedToRotate)
{
    KavraShellCallbacks callbacks;
    callbacks.attemptRotationToDeviceOrientation = [] { ++s_AttemptedRotations; };
    KavraSetShellCallbacks(&callbacks);
    s_AttemptedRotations = 0;
    GetScreenManager().EnableAutorotation(kAutorotateToPortrait | kAutorotateToLandscapeLeft, true);
    GetScreenManager().EnableAutorotation(kAutorotateToPortrait, false);
    EXPECT_EQ(GetScreenManager().GetAllowedAutorotateMask(), kAutorotateToLandscapeLeft);
    EXPECT_EQ(s_AttemptedRotations, 2);
    EXPECT_TRUE(KavraIsOrientationAllowed(4));
    EXPECT_FALSE(KavraIsOrientationAllowed(1));
    KavraSetShellCallbacks(nullptr);
    // Without a manager even code 4, allowed a moment ago, is refused. The manager is then created
    // again for the fixture to release.
    ReleaseScreenManager();
    EXPECT_FALSE(KavraIsOrientationAllowed(4));
    InitScreenManager();
}

TEST_F(ScreenManagerTest, TheSettingsServicesScreenModesGoThroughTheManager)
{
    ISettingsServices& services = GetScreenManagerSettingsServices();
    ScreenMode requested = services.GetRequestedScreenMode();
    EXPECT_EQ(requested.width, -1);
    EXPECT_EQ(requested.fullScreen, -1);
    SetScreenStateSize(750, 1334, 1);
    // No orientation has been requested, so 600x400 is kept as it came even on a tall surface.
    services.RequestSetResolution(600, 400, false, 30);
    requested = services.GetRequestedScreenMode();
    EXPECT_EQ(requested.width, 600);
    EXPECT_EQ(requested.height, 400);
    EXPECT_EQ(requested.fullScreen, 0);
    EXPECT_EQ(requested.refreshRate, 30);
    ScreenMode current = services.GetCurrentScreenMode();
    EXPECT_EQ(current.width, 750);
    EXPECT_EQ(current.height, 1334);
    EXPECT_EQ(current.fullScreen, 0);
    EXPECT_EQ(current.refreshRate, 60);
    EXPECT_TRUE(GetScreenManager().ApplyQueuedScreenChanges());
    EXPECT_EQ(services.GetRequestedScreenMode().width, -1);
}
} // namespace
