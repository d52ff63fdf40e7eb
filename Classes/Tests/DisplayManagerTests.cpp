/*
 * Checks how display connections build, rebuild, present and tear down their surfaces, using host
 * screens and a null surface backend that logs its calls. Most tests clear that log, make one call
 * and compare the logged step names, then read the surface's fields. A connection gets its view
 * first, then its surface; later changes either rebuild at once or wait for the next present. The
 * manager, the screens and the log are shared by the whole process, so the fixture resets them
 * around each of its tests. Misuse that must assert is covered by death tests, and two short tests
 * cover frame intervals and the display-list flag.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/HeadlessShell.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/Kavra/MetalHelper.h"
#include "Classes/KavraAppController.h"
#include "Classes/KavraRendering.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/Screen.h"
#include "Runtime/iOS/KavraDisplayList.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
// The first word of each logged call.
std::vector<std::string> Steps()
{
    std::vector<std::string> steps;
    // A line without a space is kept whole, because find then gives npos and substr runs to the
    // end. "PresentSurface 800x600" gives "PresentSurface".
    for (const std::string& line : NullSurfaceLog())
        steps.push_back(line.substr(0, line.find(' ')));
    return steps;
}

class DisplayConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager goes first because its connections refer to the screens that are reset next.
        DisplayManager::Release();
        Screen::ResetScreens();
        ResetNullSurface();
        InitRenderingGLES();
        // 800 x 600 pixels.
        screen = Screen::Connect(1, 400, 300, 2.0f);
        // Tests compare the complete log, so anything recorded during set-up has to be gone before
        // the body runs.
        ClearNullSurfaceLog();
    }
    void TearDown() override
    {
        DisplayManager::Release();
        Screen::ResetScreens();
        ResetNullSurface();
    }
    Screen* screen = nullptr;
};

// In order: sample count, render width, render height, 32-bit colour, 24-bit depth, texture cache.
// A width or height of -1 means the screen's own, here 800 x 600.
const RenderingSurfaceParams kScreenSized = {0, -1, -1, true, false, false};

TEST_F(DisplayConnectionTest, CreationPicksThePreferredModeAndNoOverscan)
{
    DisplayConnection connection(screen);
    // 400 x 300 points at scale 2 give a mode of 800 x 600 pixels.
    EXPECT_EQ(screen->currentMode(), (HostScreenMode{800, 600}));
    EXPECT_EQ(screen->overscanCompensation(), Screen::kOverscanNone);
    EXPECT_EQ(connection.screenSize(), (CGSize{800, 600}));
    // -1 x -1 stands for no resolution requested so far. The first build replaces neither this
    // rule nor the view: a new connection has no view and no surface until asked.
    EXPECT_EQ(connection.requestedRenderingSize(), (CGSize{-1, -1}));
    EXPECT_FALSE(connection.needRecreateSurface());
    EXPECT_EQ(connection.view(), nullptr);
    EXPECT_EQ(connection.surface(), nullptr);

    connection.createView(true, false);
    DisplayView* view = connection.view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetContentScaleFactor(), 2.0f);
    EXPECT_TRUE(connection.window()->hidden);
    connection.createView(false, true);
    EXPECT_EQ(connection.view(), view) << "a view is made once";
    connection.shouldShowWindow(true);
    EXPECT_FALSE(connection.window()->hidden);
    EXPECT_EQ(connection.window()->screen, screen);
    // Hiding the window also detaches it from its screen, so showing it has to attach it again.
    connection.shouldShowWindow(false);
    EXPECT_EQ(connection.window()->screen, nullptr);
}

TEST_F(DisplayConnectionTest, TheFirstBuildMakesEveryBufferAtScreenSize)
{
    DisplayConnection connection(screen);
    connection.createView(true);
    connection.recreateSurface(kScreenSized);
    // The context comes first because the buffers are made in it, and registration comes last
    // because it hands the finished buffers to the engine.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"CreateContext", "SetUpSystemBuffers", "SetUpTargetBuffers",
                                                 "SetUpDepthBuffer", "RegisterEngineSurfaces"}));
    KavraDisplaySurfaceGLES* surface = connection.surfaceGLES();
    EXPECT_EQ(surface->systemWidth, 800u);
    EXPECT_EQ(surface->systemHeight, 600u);
    EXPECT_EQ(surface->targetWidth, 800u);
    EXPECT_EQ(surface->targetHeight, 600u);
    // Screen-sized: no separate target, the engine draws straight into the screen's buffer.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
    EXPECT_NE(surface->systemFB, 0u);
    EXPECT_NE(surface->engineColorBuffer, nullptr);
    EXPECT_EQ(KavraGetSurfaceWidth(surface->engineColorBuffer), 800);
    EXPECT_EQ(surface->colorFormat, 0x8058u);
    // This is the format with 24-bit depth off; the test that turns it on expects another value.
    EXPECT_EQ(surface->depthFormat, 0x81A5u);
    EXPECT_EQ(surface->allowScreenshot, 0);
    EXPECT_NE(surface->context, nullptr);
}

// One rebuild that starts from kScreenSized and goes to params. The steps must match the log
// exactly, so an extra step fails as much as a missing one.
struct ChangeCase
{
    const char* name;
    RenderingSurfaceParams params;
    std::vector<std::string> steps;
};

TEST_F(DisplayConnectionTest, ARebuildRunsOnlyTheStepsItsChangesNeed)
{
    // A new size or sample count affects the colour target and the depth buffer alike, since both
    // must match, and the engine then has to be told about the new surfaces.
    const std::vector<std::string> target = {"SetUpTargetBuffers", "SetUpDepthBuffer",
                                             "RegisterEngineSurfaces"};
    // What counts is the resolved size, not the spelling: 800 x 600, 0 x 0 and -1 x -1 all come
    // out as the screen's size and log nothing. The colour flag alone is stored without any step,
    // while the depth flag redoes just the depth buffer.
    const ChangeCase cases[] = {
        {"nothing changed", kScreenSized, {}},
        {"16-bit colour alone", {0, -1, -1, false, false, false}, {}},
        {"screen size spelled out", {0, 800, 600, true, false, false}, {}},
        {"render size 0 is the screen's", {0, 0, 0, true, false, false}, {}},
        {"multisampling", {4, -1, -1, true, false, false}, target},
        {"render width", {0, 400, -1, true, false, false}, target},
        {"render height", {0, -1, 300, true, false, false}, target},
        {"texture cache", {0, -1, -1, true, false, true}, {"SetUpTargetBuffers", "RegisterEngineSurfaces"}},
        {"24-bit depth", {0, -1, -1, true, true, false}, {"SetUpDepthBuffer"}},
    };
    for (const ChangeCase& c : cases)
    {
        // Each case gets a new screen and connection, so it is compared with kScreenSized and not
        // with the case before it. The previous connection has already been destroyed at the end
        // of its loop pass.
        Screen::ResetScreens();
        screen = Screen::Connect(1, 400, 300, 2.0f);
        DisplayConnection connection(screen);
        connection.createView(true);
        connection.recreateSurface(kScreenSized);
        ClearNullSurfaceLog();
        connection.recreateSurface(c.params);
        EXPECT_EQ(Steps(), c.steps) << c.name;
        KavraDisplaySurfaceBase* surface = connection.surface();
        EXPECT_EQ(surface->use32BitColor, c.params.use32BitColor) << c.name;
        // A positive width is used as given, so 400 stays 400; 0 and -1 fall back to the screen's
        // 800.
        EXPECT_EQ(surface->targetWidth, c.params.renderWidth > 0 ? uint32_t(c.params.renderWidth) : 800u)
            << c.name;
        EXPECT_EQ(surface->msaaSampleCount, c.params.msaaSampleCount) << c.name;
    }
}

TEST_F(DisplayConnectionTest, ASmallerTargetGetsItsOwnBuffersAndTheScreensSurfacesStaySeparate)
{
    DisplayConnection connection(screen);
    connection.createView(true);
    connection.recreateSurface({2, 400, 300, true, true, true});
    KavraDisplaySurfaceGLES* surface = connection.surfaceGLES();
    EXPECT_NE(surface->targetFB, 0u);
    EXPECT_NE(surface->msaaFB, 0u);
    EXPECT_NE(surface->cvTextureCache, nullptr);
    EXPECT_EQ(surface->depthFormat, 0x88F0u);
    // With a target smaller than the screen, the engine's buffer no longer doubles as the
    // screen's, so two colour surfaces exist: 400 wide for drawing and 800 wide for showing.
    ASSERT_NE(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(KavraGetSurfaceWidth(surface->systemColorBuffer), 800);
    EXPECT_EQ(KavraGetSurfaceWidth(surface->engineColorBuffer), 400);
    EXPECT_EQ(NullSurfaceLog().back(),
              "RegisterEngineSurfaces target=400x300 system=800x600 samples=2 separate");
    // Back to screen size: the separate buffers go.
    connection.recreateSurface(kScreenSized);
    // The pointer was taken before the rebuild, so these checks also rely on recreateSurface
    // updating the same surface object in place.
    EXPECT_EQ(surface->targetFB, 0u);
    EXPECT_EQ(surface->msaaFB, 0u);
    EXPECT_EQ(surface->cvTextureCache, nullptr);
    EXPECT_EQ(surface->systemColorBuffer, nullptr);
}

TEST_F(DisplayConnectionTest, ARequestedResolutionIsAppliedAfterTheNextPresent)
{
    DisplayConnection connection(screen);
    connection.createView(true);
    connection.recreateSurface({0, -1, -1, true, true, false});
    // The request is only noted here, and its fractions are dropped: 320.7 x 240.2 becomes 320 x
    // 240. The target keeps its 800 pixels until a present has gone by.
    connection.requestRenderingResolution(CGSize{320.7, 240.2});
    EXPECT_TRUE(connection.needRecreateSurface());
    EXPECT_EQ(connection.surface()->targetWidth, 800u);
    ClearNullSurfaceLog();
    connection.present();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"PresentSurface", "SetUpTargetBuffers", "SetUpDepthBuffer",
                                                 "RegisterEngineSurfaces"}));
    // The finished frame is shown at the old size before its buffers are replaced; rebuilding
    // first would lose it.
    EXPECT_EQ(NullSurfaceLog().front(), "PresentSurface 800x600");
    EXPECT_FALSE(connection.needRecreateSurface());
    EXPECT_EQ(connection.requestedRenderingSize(), (CGSize{320, 240}));
    EXPECT_EQ(connection.surface()->targetWidth, 320u);
    // The current settings were kept.
    EXPECT_EQ(connection.surface()->use24BitDepth, 1);
    ClearNullSurfaceLog();
    // The request was used up by the previous present, so this one rebuilds nothing.
    connection.present();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"PresentSurface"}));
}

TEST_F(DisplayConnectionTest, AConnectionIsTornDownInOrderWhenDestroyed)
{
    {
        // The inner scope makes the destructor run before the log is read.
        DisplayConnection connection(screen);
        connection.createView(true);
        connection.recreateSurface({2, 400, 300, true, false, false});
        ClearNullSurfaceLog();
    }
    // The context goes last because the buffers belong to it.
    EXPECT_EQ(Steps(),
              (std::vector<std::string>{"TearDownSystemBuffers", "TearDownTargetBuffers",
                                        "TearDownDepthBuffer", "ReleaseEngineSurfaces", "DestroyContext"}));
}

TEST_F(DisplayConnectionTest, TheManagerFollowsScreensInConnectionOrder)
{
    DisplayManager::Initialize();
    DisplayManager* manager = DisplayManager::Instance();
    // The main screen and the fixture's screen were connected before the manager existed, and it
    // picks up both. Screens connected later are added as they arrive.
    EXPECT_EQ(manager->displayCount(), 2);
    EXPECT_EQ(KavraDisplayCount(), 2);
    ASSERT_NE(manager->mainDisplay(), nullptr);
    EXPECT_EQ(manager->mainDisplay()->screen(), Screen::MainScreen());
    Screen* nine = Screen::Connect(9, 100, 100, 1.0f);
    Screen* two = Screen::Connect(2, 200, 100, 1.0f);
    EXPECT_EQ(KavraDisplayCount(), 4);
    {
        // What cameras read through the shell services: the same count, and no stereo output.
        HeadlessShellServices shell("");
        EXPECT_EQ(shell.GetDisplayCount(), 4);
        EXPECT_FALSE(shell.IsStereoEnabled());
    }
    EXPECT_TRUE(KavraIsDisplayAvailable(two));
    // Surfaces only once the engine asks.
    std::vector<int> walked;
    manager->enumerateDisplaysWithBlock([&](DisplayConnection* c)
                                        { walked.push_back(c->screen()->GetID()); });
    // The walk skips connections that have no surface, and no surface has been built yet, even for
    // the main display.
    EXPECT_TRUE(walked.empty());
    int width = 0;
    int height = 0;
    // Asking for the size builds the surface as a side effect. The fixture's screen is asked last,
    // so its 800 x 600 is what remains in the variables.
    for (Screen* s : {two, nine, screen})
        KavraGetDisplaySystemSize(s, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    manager->enumerateDisplaysWithBlock([&](DisplayConnection* c)
                                        { walked.push_back(c->screen()->GetID()); });
    // The surfaces were built in the order 2, 9, 1, but the walk keeps connection order. The main
    // display is absent because nothing asked for its surface.
    EXPECT_EQ(walked, (std::vector<int>{1, 9, 2}));
    // Built with multisampling off and the settings' colour and depth (no settings: 32-bit, 16-bit depth).
    KavraDisplaySurfaceBase* surface = manager->display(two)->surface();
    EXPECT_EQ(surface->msaaSampleCount, 0);
    EXPECT_EQ(surface->targetWidth, 200u);
    void* color = nullptr;
    void* depth = nullptr;
    KavraGetDisplayRenderBuffers(two, &color, &depth);
    EXPECT_EQ(color, surface->engineColorBuffer);
    EXPECT_EQ(depth, surface->engineDepthBuffer);
    // Both outputs are optional; the call only has to return.
    KavraGetDisplayRenderBuffers(two, nullptr, nullptr);
}

TEST_F(DisplayConnectionTest, ADisconnectedScreensConnectionIsTornDownAfterTheNextPresent)
{
    // The manager must exist before the disconnects below, since it is what queues the connections
    // for teardown.
    DisplayManager* manager = DisplayManager::Instance();
    int width = 0;
    // This gives the first screen a surface, while the one connected next stays without.
    KavraGetDisplaySystemSize(screen, &width, nullptr);
    Screen* bare = Screen::Connect(3, 50, 50, 1.0f);
    ClearNullSurfaceLog();
    EXPECT_TRUE(Screen::Disconnect(1));
    EXPECT_TRUE(Screen::Disconnect(3));
    EXPECT_EQ(manager->display(screen), nullptr);
    EXPECT_FALSE(KavraIsDisplayAvailable(bare));
    EXPECT_EQ(manager->displayCount(), 1);
    // Both connections wait in the queue, including the one that has no surface.
    EXPECT_EQ(manager->pendingTeardownCount(), 2);
    // Nothing is torn down while the frame in flight may still use the buffers.
    EXPECT_TRUE(NullSurfaceLog().empty());
    manager->present();
    EXPECT_EQ(manager->pendingTeardownCount(), 0);
    // One set of steps for two connections, as the bare one had nothing to release.
    // TearDownTargetBuffers is missing because a screen-sized surface has no target of its own.
    EXPECT_EQ(Steps(), (std::vector<std::string>{"TearDownSystemBuffers", "TearDownDepthBuffer",
                                                 "ReleaseEngineSurfaces", "DestroyContext"}));
}

TEST_F(DisplayConnectionTest, UnknownScreensAndEarlyRequestsHaveDefinedResults)
{
    DisplayManager* manager = DisplayManager::Instance();
    // A screen that was never connected (or is gone) has no display: zero sizes, null buffers.
    Screen stranger(42, 10, 10, 1.0f);
    // The starting values differ from the expected results, so the checks prove that the outputs
    // were written and not merely left alone.
    int width = -1;
    int height = -1;
    KavraGetDisplaySystemSize(&stranger, &width, &height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    // Any non-null pointer will do here; the call has to overwrite it with null.
    void* color = &width;
    KavraGetDisplayRenderBuffers(&stranger, &color, nullptr);
    EXPECT_EQ(color, nullptr);
    KavraSetDisplayRenderingResolution(&stranger, 10, 10);
    KavraEnsureDisplaySurface(nullptr);
    EXPECT_FALSE(KavraIsDisplayAvailable(&stranger));

    // A secondary resolution asked for before the display has a surface: the surface is built at screen
    // size first, and the request applies after its next present.
    KavraSetDisplayRenderingResolution(screen, 200, 150);
    DisplayConnection* connection = manager->display(screen);
    ASSERT_NE(connection->surface(), nullptr);
    EXPECT_EQ(connection->surface()->targetWidth, 800u);
    EXPECT_TRUE(connection->needRecreateSurface());
    manager->present();
    EXPECT_EQ(connection->surface()->targetWidth, 200u);
    EXPECT_EQ(connection->requestedRenderingSize(), (CGSize{200, 150}));
    // Sizes of 0 or less read as no request: the screen's size.
    KavraSetDisplayRenderingResolution(screen, 0, -7);
    manager->present();
    EXPECT_EQ(connection->surface()->targetWidth, 800u);
    // The request reads back as the size it resolved to, not as the 0 and -7 passed in.
    EXPECT_EQ(connection->requestedRenderingSize(), (CGSize{800, 600}));
}

TEST(DisplayManagerDeathTest, ProgrammingErrorsAreAssertions)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each death statement runs in a child process, so the manager made in one does not exist for
    // the next. The expected text is a regular expression, hence the escaped brackets.
    EXPECT_DEATH(
        {
            DisplayManager::Initialize();
            DisplayManager::Initialize();
        },
        "\\[DisplayManager Initialize\\] called after creating handler");
    EXPECT_DEATH(DisplayManager::Instance()->mainDisplay()->createView(true),
                 "You MUST use KavraView subclass as kavra view");
    // surfaceMTL checks the surface's API before it hands out the Metal type, and the surface
    // built here is not a Metal one.
    EXPECT_DEATH(
        {
            Screen* screen = Screen::Connect(1, 10, 10, 1.0f);
            DisplayConnection connection(screen);
            connection.createView(true);
            connection.recreateSurface(kScreenSized);
            connection.surfaceMTL();
        },
        "_surface->api == apiMetal");
}

TEST(RenderingDeathTest, TheAPIIsChosenOnceAndReadOnlyAfterwards)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern follows the spelling in the message, selectRenderingApi, which differs in case
    // from the method's name.
    EXPECT_DEATH(
        {
            KavraAppController controller;
            controller.selectRenderingAPI();
            controller.selectRenderingAPI();
        },
        "\\[KavraAppController selectRenderingApi\\] called twice");
    EXPECT_DEATH(
        {
            KavraAppController controller;
            controller.renderingAPI();
        },
        "\\[KavraAppController renderingAPI\\] called before \\[KavraAppController selectRenderingApi\\]");
}

// The interval is 60 divided by the target, rounded down and at least 1: 25 gives 2.4 and so 2, 16
// gives 3.75 and so 3, 120 gives 0.5 and so 1.
TEST(Rendering, FrameIntervalsForTargets)
{
    // At creation the engine's answer is already clamped to 1..60; a later change maps 0 or less to 1.
    const int cases[][2] = {{60, 1}, {45, 1}, {31, 1}, {30, 2}, {25, 2}, {21, 2},  {20, 3},
                            {16, 3}, {15, 4}, {1, 60}, {0, 1},  {-5, 1}, {120, 1}, {1000, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(DisplayLinkIntervalForFramerateChange(c[0]), c[1]) << c[0];
}

TEST(DisplayList, WithoutTheManagedClassOnlyTheFlagIsRaised)
{
    // Taking the flag also clears it. This first call drops one that an earlier test may have
    // raised, so the check below sees only this update.
    TakeDisplaysUpdatedFlag();
    KavraUpdateDisplayList();
    EXPECT_TRUE(TakeDisplaysUpdatedFlag());
    EXPECT_FALSE(TakeDisplaysUpdatedFlag());
}
} // namespace
