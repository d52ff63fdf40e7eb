/*
 * Exercises the calls through which the shell and the engine reach each other: frame rate, sample
 * count and API choices, resolution requests, surfaces, frame statistics, OpenGL ES set-up and the
 * naming of the preferences file. Several tests run without an engine, settings or a shell and
 * check the fallback answers. Others install callbacks, a device or managers in process-wide
 * state, then take them out again, because later tests count on finding the defaults.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Platform/PlayerPrefs.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/ScreenManagerIPhone.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Foundation/Platform/SystemInfo.h"

namespace
{
TEST(KavraEngineInterface, TargetFrameRateForTheLink)
{
    // Zero and negative targets give 30, 1 to 60 are kept, and anything higher is held at 60, as
    // 61 shows.
    const int cases[][2] = {{-1, 30}, {0, 30}, {1, 1}, {45, 45}, {60, 60}, {61, 60}, {120, 60}};
    for (const auto& c : cases)
        EXPECT_EQ(LinkFrameRateForTarget(c[0]), c[1]) << c[0];
    // No engine yet: the target is its initial -1.
    EXPECT_EQ(KavraGetTargetFrameRate(), 30);
}

TEST(KavraEngineInterface, MSAASampleCountIsClamped)
{
    // The range is 0 to 4: -3 becomes 0 and 8 becomes 4, while 2 and 4 pass unchanged.
    const int cases[][2] = {{-3, 0}, {0, 0}, {2, 2}, {4, 4}, {8, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampMSAASampleCount(c[0]), c[1]) << c[0];
    // Without quality settings the default is used, clamped.
    EXPECT_EQ(KavraGetMSAASampleCount(8), 4);
    EXPECT_EQ(KavraGetMSAASampleCount(1), 1);
}

TEST(KavraEngineInterface, GraphicsAPIAllowedByTheTarget)
{
    struct Case
    {
        int target;
        int api;
        bool allowed;
    };
    // An API above the target is refused: target 3 takes 2 and 3 but not 4. Target -1 sets no such
    // limit and takes 4 as well.
    const Case cases[] = {{3, 2, true},  {3, 3, true},  {3, 4, false}, {-1, 4, true},
                          {-1, 2, true}, {2, 3, false}, {4, 4, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsRenderingAPIAllowedByTarget(c.target, c.api), c.allowed) << c.target << " " << c.api;
    // Without player settings every API is allowed.
    EXPECT_TRUE(KavraIsGraphicsAPIAllowed(4));
}

TEST(KavraEngineInterface, RequestingAResolutionPrintsItAndItIsAnsweredUntilReplaced)
{
    ScopedLogCapture log;
    // Clears any request left by an earlier test, since a pending request would be answered
    // instead of the screen size set below.
    ResetScreenState();
    InitScreenManager();
    KavraSetScreenSize(640, 1136, 1);
    int width = 0, height = 0;
    KavraGetRequestedScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 1136);
    KavraRequestRenderingResolution(320, 568);
    // The whole log is compared, so setting the screen size before must have printed nothing.
    EXPECT_EQ(log.All(), "Requesting Resolution: 320x568\n");
    KavraGetRequestedScreenSize(&width, &height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 568);
    ReleaseScreenManager();
    ResetScreenState();
}

// The present callback is a plain function pointer and cannot carry state, so its record lives
// here. RecordPresent copies the statistics, which lets a test read them after the call has
// returned. Each test sets the counter to 0 first.
KavraFrameStats s_Presented;
int s_Presents = 0;
void RecordPresent(const KavraFrameStats* stats)
{
    s_Presented = *stats;
    ++s_Presents;
}

TEST(KavraEngineInterface, FrameStatsHaveTheirEighteenFieldsInOrder)
{
    // Offsets are compared because code that uses the fields by name would still compile after a
    // reordering.
    EXPECT_LT(offsetof(KavraFrameStats, fixedBehaviourTime), offsetof(KavraFrameStats, fixedPhysicsTime));
    EXPECT_LT(offsetof(KavraFrameStats, deviceTimeB), offsetof(KavraFrameStats, fixedStepCount));
    EXPECT_LT(offsetof(KavraFrameStats, fixedStepCount), offsetof(KavraFrameStats, deviceTimeC));
    EXPECT_LT(offsetof(KavraFrameStats, vertices), offsetof(KavraFrameStats, deviceTimeD));
    EXPECT_LT(offsetof(KavraFrameStats, deviceTimeD), offsetof(KavraFrameStats, batchedDrawCalls));
    EXPECT_EQ(offsetof(KavraFrameStats, batchedVertices) + sizeof(int32_t) <= sizeof(KavraFrameStats), true);

    KavraShellCallbacks callbacks;
    callbacks.notifyPresent = &RecordPresent;
    KavraSetShellCallbacks(&callbacks);
    s_Presents = 0;
    KavraSendFrameStats();
    KavraSetShellCallbacks(nullptr);
    // Without callbacks this second send must reach nobody, so the count below stays at 1.
    KavraSendFrameStats();
    EXPECT_EQ(s_Presents, 1);
    EXPECT_EQ(s_Presented.spareTime, 0u);
    EXPECT_EQ(s_Presented.drawCalls, 0);
    EXPECT_EQ(s_Presented.batchedVertices, 0);
}

TEST(KavraEngineInterface, PresentHandsTheDeviceStatisticsOverInTheirOrder)
{
    NullGfxDevice device;
    GfxDeviceStats& stats = device.GetFrameStats();
    // Each value is different, so two swapped fields cannot pass. 999 and 998 sit in counters that
    // are not handed over and must not turn up in the result; the vertices come from the counter
    // after the skipped one.
    stats.mainThreadCounters.counter = 101;
    stats.mainThreadCounters.clearTime = 102;
    stats.furtherCounters[0] = 103;
    stats.drawCounters[0] = 104;
    stats.drawCounters[1] = 105;
    stats.drawCounters[2] = 999; // the second primitive counter is not handed over
    stats.drawCounters[3] = 106;
    stats.furtherCounters[1] = 107;
    stats.batchedCalls = 108;
    stats.batchedTriangles = 109;
    stats.batchedVertices = 110;
    stats.batches = 998;
    SetGfxDevice(&device);
    SetGfxShellServices(&GetShellGfxServices());
    KavraShellCallbacks callbacks;
    callbacks.notifyPresent = &RecordPresent;
    KavraSetShellCallbacks(&callbacks);
    s_Presents = 0;
    device.PresentFrame();
    // Everything is uninstalled before the first ASSERT, which would return early on failure and
    // leave the process pointing at a device that is local to this test.
    KavraSetShellCallbacks(nullptr);
    SetGfxShellServices(nullptr);
    SetGfxDevice(nullptr);
    ASSERT_EQ(s_Presents, 1);
    EXPECT_EQ(device.GetPresentCount(), 1);
    EXPECT_EQ(s_Presented.deviceTimeA, 101u);
    EXPECT_EQ(s_Presented.deviceTimeB, 102u);
    EXPECT_EQ(s_Presented.deviceTimeC, 103u);
    EXPECT_EQ(s_Presented.drawCalls, 104);
    EXPECT_EQ(s_Presented.triangles, 105);
    EXPECT_EQ(s_Presented.vertices, 106);
    EXPECT_EQ(s_Presented.deviceTimeD, 107u);
    EXPECT_EQ(s_Presented.batchedDrawCalls, 108);
    EXPECT_EQ(s_Presented.batchedTriangles, 109);
    EXPECT_EQ(s_Presented.batchedVertices, 110);
}

TEST(KavraEngineInterface, SurfacesKeepTheirDescriptionOverTheNullDevice)
{
    void* color = KavraCreateColorSurfaceGLES(2, nullptr, 0, 7, 750, 1334, true, 1, true);
    EXPECT_EQ(KavraGetSurfaceWidth(color), 750);
    // Reused handle.
    EXPECT_EQ(KavraCreateColorSurfaceGLES(2, color, 0, 7, 640, 960, false, 4, true), color);
    EXPECT_EQ(KavraGetSurfaceHeight(color), 960);
    // With 0x0 requested, the size answered is that of the surface made the render target here,
    // 640x960, and not 0x0.
    KavraSetSurfaceAsRenderTarget(color, nullptr);
    KavraRequestRenderingResolution(0, 0);
    int width = 0, height = 0;
    KavraGetRequestedScreenSize(&width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 960);
    KavraDestroyColorSurfaceGLES(2, color);
    // No depth surface was created, so destroying null has to be accepted.
    KavraDestroyDepthSurfaceGLES(2, nullptr);
    KavraSurfaceDesc desc = {320, 480, 2, 0};
    void* proxy = KavraCreateProxySurfaceMTL(nullptr, false, &desc);
    EXPECT_EQ(KavraGetSurfaceWidth(proxy), 320);
    KavraDestroySurfaceMTL(proxy);
    EXPECT_EQ(KavraGetTargetDisplaySurface(1), nullptr);
    EXPECT_EQ(KavraActivateDisplay(), 0);
}

// Only its address matters, as a recognisable context. It is static because the lambdas below
// become plain function pointers and cannot capture a local.
int s_ShellContext = 0;

TEST(KavraEngineInterface, TheDeviceSetsUpOpenGLESRenderingThroughTheShell)
{
    ResetPlatformUtilities();
    KavraShellCallbacks callbacks;
    callbacks.getMainEAGLContext = [] { return static_cast<void*>(&s_ShellContext); };
    callbacks.getMainDisplayEAGLContext = [] { return static_cast<void*>(&s_ShellContext); };
    callbacks.initMainDisplayRendering = [](int* width, int* height) {
        *width = 750;
        *height = 1334;
    };
    KavraSetShellCallbacks(&callbacks);
    // Has to exist before the set-up, which passes the shell's 750x1334 on to its window
    // rectangle.
    CreateRenderManager();
    IGfxShellServices& services = GetShellGfxServices();
    int width = 0;
    int height = 0;
    EXPECT_TRUE(services.SetupGLESRendering(2, width, height));
    EXPECT_EQ(width, 750);
    EXPECT_EQ(height, 1334);
    EXPECT_EQ(GetCurrentGLESContext(), &s_ShellContext);
    EXPECT_EQ(GetRenderManager()->GetWindowRect().width, 750.0f);
    EXPECT_EQ(GetRenderManager()->GetWindowRect().height, 1334.0f);
    DestroyRenderManager();

    // Without a context from the shell: reported, and nothing else breaks.
    ResetPlatformUtilities();
    KavraSetShellCallbacks(nullptr);
    EXPECT_FALSE(services.SetupGLESRendering(2, width, height));
    // The width still held 750 from the first set-up, so the failing call must have overwritten
    // it.
    EXPECT_EQ(width, 0);

    // The device facts are the platform's own answers.
    EXPECT_EQ(services.GetPhysicalMemoryMB(), GetPhysicalMemoryMB());
    EXPECT_EQ(services.GetDeviceGeneration(), GetDeviceGeneration());
    // Compared with the platform's answer instead of a constant, so the test does not depend on
    // the machine it runs on.
    EXPECT_EQ(services.IsOSVersionInRange("0.0", "99999.0"), IsOSVersionInRange("0.0", "99999.0"));
    ResetPlatformUtilities();
}

TEST(KavraEngineInterface, GyroQueriesWithoutAShell)
{
    EXPECT_FALSE(KavraIsGyroAvailableEngine());
    EXPECT_FALSE(KavraIsGyroEnabledStub());
    KavraSetGyroEnabled(true); // nothing to start
    EXPECT_EQ(KavraStringToKeyCode(nullptr), 0);
}

TEST(KavraEngineInterface, PreferencesAreNamedAfterTheBundleIdentifier)
{
    TemporaryFolder home;
    // The store path is built from this root, which keeps the test inside its temporary folder and
    // makes the expected path known.
    SetPlatformFoldersRoot(home.Path().c_str());
    ScopedLogCapture log;
    NamePreferencesAfterBundle("com.kavra.racer");
    EXPECT_EQ(std::string(PlayerPrefs::GetStorePath().c_str()),
              home / "Library/Preferences/com.kavra.racer.prefs");
    EXPECT_EQ(log.Count(), 0u);

    // An identifier from the data file never leaves the preferences folder.
    NamePreferencesAfterBundle("../../escape");
    // An ASSERT, because the check after it reads the first log entry, which must exist.
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(
        MessageOf(log.Texts()[0]),
        "The bundle identifier \"../../escape\" cannot name the preferences file; preferences.bin is used");
    EXPECT_EQ(std::string(PlayerPrefs::GetStorePath().c_str()),
              home / "Library/Preferences/com.kavra.racer.prefs");

    // The store name and the root are process-wide and would otherwise still point into this
    // test's folder.
    PlayerPrefs::SetDefaultStoreName(nullptr);
    SetPlatformFoldersRoot("");
}
} // namespace
