#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Platform/Host/Application.h"
#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/DisplayLink.h"
#include "Platform/Host/EventScript.h"
#include "Platform/Host/HostEnvironment.h"
#include "Platform/Host/HostOptions.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/NullSurface.h"
#include "Platform/Host/Screen.h"
#include "Platform/Host/Tests/HostRunSupport.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"

namespace
{
TEST(EventScript, ScreenCommandsAndPresentExpectations)
{
    EventScript script;
    std::string error;
    ASSERT_TRUE(ParseEventScript("@1 screen-connect 3 1920x1080\n@2 screen-connect 4 1024x768@2.5\n"
                                 "@3 screen-disconnect 3\n@4 expect-presents 0\n",
                                 "s", script, error))
        << error;
    ASSERT_EQ(script.events.size(), 4u);
    const ScriptEvent& first = script.events[0];
    EXPECT_EQ(first.kind, ScriptEvent::kScreenConnect);
    EXPECT_EQ(first.screenID, 3);
    EXPECT_EQ(first.screenWidth, 1920);
    EXPECT_EQ(first.screenHeight, 1080);
    EXPECT_EQ(first.screenScale, 1.0f);
    EXPECT_EQ(script.events[1].screenScale, 2.5f);
    EXPECT_EQ(script.events[2].kind, ScriptEvent::kScreenDisconnect);
    EXPECT_EQ(script.events[2].screenID, 3);
    EXPECT_EQ(script.events[3].kind, ScriptEvent::kExpectPresents);
    EXPECT_EQ(script.events[3].value, 0);

    const char* connectUsage =
        "script s:1: screen-connect needs ID WxH[@S]: an id of 1 or more, a size of at "
        "least 1x1 points and a scale above 0";
    const char* cases[][2] = {
        {"@1 screen-connect", connectUsage},
        {"@1 screen-connect 0 10x10", connectUsage},
        {"@1 screen-connect 2 0x10", connectUsage},
        {"@1 screen-connect 2 10x-5", connectUsage},
        {"@1 screen-connect 2 10x10@0", connectUsage},
        {"@1 screen-connect 2 10x10@", connectUsage},
        {"@1 screen-connect 2 10x10@x", connectUsage},
        {"@1 screen-connect 2 10x10 extra", connectUsage},
        {"@1 screen-connect 2 99999999999x10", connectUsage},
        {"@1 screen-disconnect", "script s:1: screen-disconnect needs a screen id"},
        {"@1 screen-disconnect x", "script s:1: screen-disconnect needs a screen id"},
        {"@1 expect-presents -1", "script s:1: expect-presents needs a count of 0 or more"},
        {"@1 expect-presents 2 3", "script s:1: expect-presents needs a count of 0 or more"},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseEventScript(c[0], "s", script, error)) << c[0];
        EXPECT_EQ(error, c[1]);
    }
}

TEST(HostOptions, CaptureReadsEveryPresentedFrameBack)
{
    HostOptions options;
    std::string error;
    const char* plain[] = {"p"};
    ASSERT_TRUE(ParseHostOptions(1, plain, options, error));
    EXPECT_FALSE(options.capture);
    const char* capture[] = {"p", "--capture", "--frames", "3"};
    ASSERT_TRUE(ParseHostOptions(4, capture, options, error)) << error;
    EXPECT_TRUE(options.capture);
    const char* alone[] = {"p", "--capture", "--write-metadata", "m"};
    EXPECT_FALSE(ParseHostOptions(4, alone, options, error));
    EXPECT_EQ(error, "--write-metadata stands alone");
}

class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override { Screen::ResetScreens(); }
    void TearDown() override
    {
        Screen::ResetScreens();
        SetDeviceProfile(DeviceProfile());
        NotificationCenter::Default().RemoveObserver(this);
    }
};

TEST_F(ScreenTest, TheMainScreenComesFromTheProfileAndConnectedScreensFollowInOrder)
{
    DeviceProfile profile;
    ASSERT_TRUE(GetBuiltinDeviceProfile("iphone6plus", profile));
    SetDeviceProfile(profile);
    std::vector<std::string> seen;
    NotificationCenter::Default().AddObserver(
        this, kScreenDidConnectNotification,
        [&](const Notification& n)
        { seen.push_back("connect " + std::to_string(static_cast<const Screen*>(n.object)->GetID())); });
    NotificationCenter::Default().AddObserver(
        this, kScreenDidDisconnectNotification,
        [&](const Notification& n)
        { seen.push_back("disconnect " + std::to_string(static_cast<const Screen*>(n.object)->GetID())); });

    Screen* main = Screen::MainScreen();
    EXPECT_EQ(main->GetID(), 0);
    EXPECT_EQ(main->bounds(),
              (CGRect{0, 0, double(profile.screenWidthPoints), double(profile.screenHeightPoints)}));
    EXPECT_EQ(main->scale(), profile.scale);
    EXPECT_EQ(main->currentMode(),
              (HostScreenMode{profile.GetScreenWidthPixels(), profile.GetScreenHeightPixels()}));
    EXPECT_FALSE(main->respondsToPreferredMode());
    EXPECT_FALSE(main->respondsToOverscanCompensation());

    Screen* tv = Screen::Connect(7, 960, 540, 2.0f);
    ASSERT_NE(tv, nullptr);
    Screen* pad = Screen::Connect(2, 1024, 768, 1.0f);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(Screen::Screens(), (std::vector<Screen*>{main, tv, pad}));
    // External screens come up in a lower mode; the preferred one is their native size.
    EXPECT_EQ(tv->preferredMode(), (HostScreenMode{1920, 1080}));
    EXPECT_EQ(tv->currentMode(), (HostScreenMode{960, 540}));
    EXPECT_EQ(tv->availableModes().size(), 2u);
    EXPECT_EQ(tv->overscanCompensation(), Screen::kOverscanScale);

    EXPECT_TRUE(Screen::Disconnect(7));
    EXPECT_EQ(Screen::Screens(), (std::vector<Screen*>{main, pad}));
    EXPECT_EQ(Screen::Find(7), nullptr);
    // The object stays valid for code that still holds it.
    EXPECT_EQ(tv->GetID(), 7);
    EXPECT_FALSE(tv->IsConnected());
    // The id is free again.
    EXPECT_NE(Screen::Connect(7, 100, 100, 1.0f), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"connect 7", "connect 2", "disconnect 7", "connect 7"}));
}

TEST_F(ScreenTest, BadConnectsAndDisconnectsAreLoggedAndChangeNothing)
{
    Screen::Connect(1, 100, 100, 1.0f);
    struct Case
    {
        std::function<bool()> call;
        const char* line;
    };
    const Case cases[] = {
        {[] { return Screen::Connect(1, 10, 10, 1.0f) != nullptr; },
         "screen-connect 1: that screen is connected already\n"},
        {[] { return Screen::Connect(0, 10, 10, 1.0f) != nullptr; },
         "screen-connect 0 10x10@1: a screen needs an id of 1 or more and a positive size and scale\n"},
        {[] { return Screen::Connect(3, 10, 0, 1.0f) != nullptr; },
         "screen-connect 3 10x0@1: a screen needs an id of 1 or more and a positive size and scale\n"},
        {[] { return Screen::Disconnect(9); }, "screen-disconnect 9: no such screen is connected\n"},
        {[] { return Screen::Disconnect(0); },
         "screen-disconnect 0: the main screen cannot be disconnected\n"},
    };
    for (const Case& c : cases)
    {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(Screen::Screens().size(), 2u);
    }
}

TEST(NullSurface, ContextsFollowTheOfferedAPIAndEveryCallIsLogged)
// Under --api none the stand-in contexts are those a Linux machine offers.
{
    struct Case
    {
        const char* api;
        bool level2;
        bool level3;
    };
    const Case cases[] = {{"auto", true, true}, {"gles2", true, false}, {"none", true, true}};
    for (const Case& c : cases)
    {
        TemporaryFolder folder;
        std::string home = folder / "Home";
        const char* argv[] = {"p", "--home", home.c_str(), "--api", c.api};
        HostOptions options;
        std::string error;
        ASSERT_TRUE(ParseHostOptions(5, argv, options, error)) << error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        ResetNullSurface();
        void* two = NullSurfaceCreateContext(2, nullptr);
        void* three = NullSurfaceCreateContext(3, two);
        EXPECT_EQ(two != nullptr, c.level2) << c.api;
        EXPECT_EQ(three != nullptr, c.level3) << c.api;
        NullSurfaceSetCurrentContext(two);
        NullSurfaceSetCurrentContext(two);
        NullSurfaceReadBack(4, 2);
        std::vector<std::string> expected = {c.level2 ? "CreateContext api=2" : "CreateContext api=2 failed",
                                             !c.level3  ? "CreateContext api=3 failed"
                                             : c.level2 ? "CreateContext api=3 shared"
                                                        : "CreateContext api=3"};
        if (two != nullptr)
            expected.push_back("SetCurrentContext context");
        expected.push_back("ReadBack 4x2");
        EXPECT_EQ(NullSurfaceLog(), expected) << c.api;
        EXPECT_EQ(NullSurfaceReadBackCount(), 1);
        NullSurfaceDestroyContext(two);
        EXPECT_EQ(NullSurfaceCurrentContext(), nullptr);
        ResetNullSurface();
        TeardownHostEnvironment();
    }
}

TEST(NullSurface, ALongRunKeepsOnlyTheLatestCalls)
{
    ResetNullSurface();
    for (int i = 0; i < 5000; ++i)
        NullSurfaceLogCall("call %d", i);
    const std::vector<std::string>& log = NullSurfaceLog();
    EXPECT_LE(log.size(), 4096u);
    EXPECT_EQ(log.back(), "call 4999");
    ResetNullSurface();
}

// A delegate whose display link runs each frame as a block on the next turn, as the shell does.
struct LinkRun
{
    std::vector<int64_t> ticks;
    std::vector<int64_t> frames;
    int64_t presents = 0;
    std::function<void(int)> onFrame;
};
LinkRun* s_Run = nullptr;

class LinkDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(const LaunchOptions&) override
    {
        m_Link = DisplayLink::Create(
            [this]
            {
                s_Run->ticks.push_back(Application::Shared()->GetTurn());
                m_Link->setPaused(true);
                MainQueueAsync(
                    [this]
                    {
                        s_Run->frames.push_back(Application::Shared()->GetTurn());
                        ++s_Run->presents;
                        if (s_Run->onFrame)
                            s_Run->onFrame(int(s_Run->frames.size()));
                        m_Link->setPaused(false);
                    });
            });
        m_Link->setFrameInterval(2);
        m_Link->addToRunLoop();
        s_Link = m_Link.get();
        return true;
    }
    int64_t GetPresentCount() const override { return s_Run->presents; }
    static DisplayLink* s_Link;

private:
    std::unique_ptr<DisplayLink> m_Link;
};
DisplayLink* LinkDelegate::s_Link = nullptr;

std::unique_ptr<ApplicationDelegate> MakeLinkDelegate()
{
    return std::make_unique<LinkDelegate>();
}

class DisplayLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterApplicationDelegateClass("LinkDelegate", &MakeLinkDelegate);
        s_Run = &run;
    }
    void TearDown() override
    {
        s_Run = nullptr;
        TeardownHostEnvironment();
        Screen::ResetScreens();
    }
    int Run(const std::string& script, std::vector<const char*> arguments)
    {
        return hosttest::RunApplication(folder, script, arguments, "LinkDelegate");
    }
    TemporaryFolder folder;
    LinkRun run;
};

TEST_F(DisplayLinkTest, EachTickWaitsForThePreviousFrameBlockAndIntervalChangesApplyFromTheLastTick)
{
    run.onFrame = [](int frame)
    {
        if (frame == 2)
            LinkDelegate::s_Link->setFrameInterval(1);
        if (frame == 4)
            LinkDelegate::s_Link->setFrameInterval(3);
        if (frame == 5)
            LinkDelegate::s_Link->setFrameInterval(0); // taken as 1
    };
    EXPECT_EQ(Run("", {"--frames", "7"}), 0);
    // Added at launch, the link ticks from turn 0 every second turn; each frame block runs on the turn
    // after its tick, and a new interval counts from the last tick.
    EXPECT_EQ(run.ticks, (std::vector<int64_t>{0, 2, 3, 4, 7, 8, 9}));
    EXPECT_EQ(run.frames, (std::vector<int64_t>{1, 3, 4, 5, 8, 9, 10}));
}

TEST_F(DisplayLinkTest, APausedLinkSkipsRefreshesWithoutCatchingUp)
{
    run.onFrame = [](int frame)
    {
        if (frame == 1)
            MainQueueAfter(0.0, [] { LinkDelegate::s_Link->setPaused(true); });
        if (frame == 1)
            MainQueueAfter(10.0 / 60.0, [] { LinkDelegate::s_Link->setPaused(false); });
    };
    EXPECT_EQ(Run("", {"--ticks", "20"}), 0);
    // Paused from turn 2 until turn 11: the ticks resume on the interval's grid, one at a time.
    EXPECT_EQ(run.ticks, (std::vector<int64_t>{0, 12, 14, 16, 18}));
}

TEST_F(DisplayLinkTest, ExpectPresentsEndsTheRunWithStatusTwoOnAMismatch)
{
    // Frames at turns 1, 3, 5 and 7; a turn's frame block runs before its events.
    EXPECT_EQ(Run("@6 expect-presents 3\n@7 expect-presents 4\n", {"--ticks", "10"}), 0);
    run = LinkRun();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run("@7 expect-presents 2\n", {"--ticks", "10"}), 2);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "script line 1: expect-presents 2, but 4 presents so far\n");
    // The run stopped right there.
    EXPECT_EQ(run.frames, (std::vector<int64_t>{1, 3, 5, 7}));
}

TEST_F(DisplayLinkTest, ScriptedScreensConnectAndDisconnectBetweenFrames)
{
    std::vector<size_t> screensAtFrame;
    run.onFrame = [&](int) { screensAtFrame.push_back(Screen::Screens().size()); };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Run("@3 screen-connect 1 800x600@2\n@6 screen-disconnect 1\n@6 screen-disconnect 5\n",
                  {"--ticks", "9"}),
              0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "screen-disconnect 5: no such screen is connected\n");
    // Frames at turns 1, 3, 5 and 7.
    EXPECT_EQ(screensAtFrame, (std::vector<size_t>{1, 1, 2, 1}));
}

TEST(DisplayLinkOutsideARun, NothingTicksWithoutARunningApplication)
{
    int ticks = 0;
    std::unique_ptr<DisplayLink> link = DisplayLink::Create([&] { ++ticks; });
    link->setFrameInterval(-5);
    EXPECT_EQ(link->frameInterval(), 1);
    link->addToRunLoop();
    EXPECT_FALSE(link->isInRunLoop());
    EXPECT_EQ(link->tickCount(), 0);
}
} // namespace
