#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/Platform/MonotonicClock.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/iPhoneWWW.h"
#include "Platform/Host/Reachability.h"
#include "Runtime/Foundation/Log/LogCapture.h"

namespace
{
TEST(PlatformUtilities, VersionsCompareNumberByNumber)
{
    EXPECT_EQ(CompareVersionNumbers("8.10", "8.9"), 1);
    EXPECT_EQ(CompareVersionNumbers("8.0", "8"), 0);
    EXPECT_EQ(CompareVersionNumbers("7.1.2", "7.1"), 1);
    EXPECT_EQ(CompareVersionNumbers("6.1", "7.0"), -1);

    const char* cases[][2] = {{"7.1", "1"}, {"8.0", "0"}, {"7.0", "1"}, {"6.1.3", "0"}};
    for (const auto& c : cases)
    {
        DeviceProfile profile;
        GetBuiltinDeviceProfile("iphone6", profile);
        profile.systemVersion = c[0];
        SetDeviceProfile(profile);
        ResetDeviceIdentityCache();
        EXPECT_EQ(IsOSVersionInRange("7.0", "8.0"), c[1][0] == '1') << c[0];
    }
    SetDeviceProfile(DeviceProfile());
    ResetDeviceIdentityCache();
}

TEST(PlatformUtilities, ReachabilityFromTheRouteFlags)
{
    struct Case
    {
        bool available;
        uint32_t flags;
        int result;
    };
    const Case cases[] = {
        {false, 0x40006u, 0}, // the query failed
        {true, 0u, 0},        // not reachable
        {true, 4u, 0},        // a connection required, not reachable
        {true, 6u, 0},        // reachable, but a connection is required
        {true, 0x40002u, 1},  // carrier data
        {true, 0x40006u, 1},  // cellular wins over connection-required
        {true, 2u, 2},        // local area network
        {true, 0x40000u, 0},  // cellular flag without reachability
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReachabilityFromFlags(c.available, c.flags), c.result) << c.flags;

    DeviceProfile profile;
    profile.reachabilityFlags.reset();
    SetDeviceProfile(profile);
    EXPECT_EQ(GetInternetReachability(), 0);
    profile.reachabilityFlags = 0x40002u;
    SetDeviceProfile(profile);
    EXPECT_EQ(GetInternetReachability(), 1);
    SetDeviceProfile(DeviceProfile());
    EXPECT_EQ(GetInternetReachability(), 2);
    // The host's own answer wins while it is set; -1 hands back to the profile.
    for (int host : {0, 1, 2})
    {
        SetHostReachability(host);
        EXPECT_EQ(GetInternetReachability(), host);
    }
    SetHostReachability(7);
    EXPECT_EQ(GetInternetReachability(), 2);
    SetHostReachability(-1);
    EXPECT_EQ(GetInternetReachability(), 2);
}

TEST(PlatformUtilities, OpenedURLsAreRecordedAndPrintedWithoutCredentials)
{
    ClearOpenedPlatformURLs();
    ScopedLogCapture capture;
    OpenPlatformURL("https://user:secret@example.com/page?x=1");
    OpenPlatformURL("kavra-game://level/3");
    OpenPlatformURL(nullptr);
    EXPECT_EQ(GetOpenedPlatformURLs(), (std::vector<std::string>{"https://user:secret@example.com/page?x=1",
                                                                 "kavra-game://level/3", ""}));
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(MessageOf(text));
    EXPECT_EQ(lines, (std::vector<std::string>{"OpenURL: https://example.com/page?x=1",
                                               "OpenURL: kavra-game://level/3", "OpenURL: "}));
    // The record keeps the latest 64.
    for (int i = 0; i < 70; ++i)
        OpenPlatformURL(("mailto:p" + std::to_string(i) + "@example.com").c_str());
    ASSERT_EQ(GetOpenedPlatformURLs().size(), 64u);
    EXPECT_EQ(GetOpenedPlatformURLs().front(), "mailto:p6@example.com");
    ClearOpenedPlatformURLs();
}

TEST(PlatformUtilities, TextConversionsGiveTheEmptyStringForNullAndInvalidText)
{
    std::string text = "caf\xc3\xa9";
    EXPECT_EQ(StringFromNSString(&text), EngineString("caf\xc3\xa9"));
    EXPECT_EQ(StringFromNSString(nullptr), EngineString());
    std::string broken = "caf\xc3";
    EXPECT_EQ(StringFromNSString(&broken), EngineString());
    EXPECT_EQ(NSStringFromUTF8(nullptr), "");
    EXPECT_EQ(NSStringFromUTF8("\xed\xa0\x80"), ""); // an encoded surrogate
    EXPECT_EQ(NSStringFromUTF8("\xc0\xaf"), "");     // an overlong form
    EXPECT_EQ(NSStringFromUTF8("\xf0\x9f\x8f\x81 go"), "\xf0\x9f\x8f\x81 go");
    EXPECT_EQ(NSStringFromString(EngineString("lap")), "lap");
}

TEST(PlatformUtilities, ScreenSleepIsTheIdleTimersOpposite)
{
    SetScreenSleepAllowed(false);
    EXPECT_FALSE(IsScreenSleepAllowed());
    SetScreenSleepAllowed(true);
    EXPECT_TRUE(IsScreenSleepAllowed());
}

int s_DisplayContextAsks = 0;
int s_Context = 0;
void* DisplayContextOnSecondAsk()
{
    return ++s_DisplayContextAsks >= 2 ? &s_Context : nullptr;
}
void* NoContext()
{
    ++s_DisplayContextAsks;
    return nullptr;
}
void* MainContext()
{
    return &s_Context;
}

TEST(PlatformUtilities, TheContextIsAskedForAtMostTwice)
{
    ResetPlatformUtilities();
    KavraShellCallbacks callbacks;
    callbacks.getMainEAGLContext = &MainContext;
    callbacks.getMainDisplayEAGLContext = &DisplayContextOnSecondAsk;
    KavraSetShellCallbacks(&callbacks);
    s_DisplayContextAsks = 0;
    EXPECT_TRUE(InitGLESPlatform());
    EXPECT_EQ(s_DisplayContextAsks, 2);
    EXPECT_EQ(GetCurrentGLESContext(), &s_Context);
    ClearCurrentGLESContext();
    EXPECT_EQ(GetCurrentGLESContext(), nullptr);
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(s_DisplayContextAsks, 2); // remembered
    EXPECT_EQ(GetCurrentGLESContext(), &s_Context);

    ResetPlatformUtilities();
    callbacks.getMainDisplayEAGLContext = &NoContext;
    KavraSetShellCallbacks(&callbacks);
    s_DisplayContextAsks = 0;
    MakeMainDisplayContextCurrent();
    EXPECT_EQ(s_DisplayContextAsks, 2);
    EXPECT_EQ(GetCurrentGLESContext(), nullptr);

    uint8_t flag = 1;
    EXPECT_TRUE(GLESPlatformClearFlag(&flag));
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(GLESPlatformAnswerTrue());
    KavraSetShellCallbacks(nullptr);
    ResetPlatformUtilities();
}

TEST(PlatformUtilities, TwoThreadsAskingTheTimeFirstShareOneStart)
{
    ManualMonotonicClock clock(5000000000ull);
    std::atomic<bool> go{false};
    double first[2] = {-1.0, -1.0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i)
        threads.emplace_back(
            [&, i]
            {
                while (!go.load())
                    ;
                first[i] = GetTimeSinceStartup();
            });
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(first[0], 0.0);
    EXPECT_EQ(first[1], 0.0);
    clock.AdvanceSeconds(0.25);
    EXPECT_DOUBLE_EQ(GetTimeSinceStartup(), 0.25);
}

TEST(PlatformUtilities, SearchPathsAreUnderHome)
{
    TemporaryFolder folder;
    HostOptions options;
    options.home = folder / "Home";
    std::string error;
    ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
    EXPECT_EQ(GetSearchPathDirectory(9), EngineString((folder / "Home/Documents").c_str()));
    EXPECT_EQ(GetSearchPathDirectory(5), EngineString((folder / "Home/Library").c_str()));
    EXPECT_EQ(GetSearchPathDirectory(13), EngineString((folder / "Home/Library/Caches").c_str()));
    EXPECT_EQ(GetSearchPathDirectory(1), EngineString());
    TeardownHostEnvironment();
    EXPECT_EQ(GetSearchPathDirectory(9), EngineString());
}

TEST(PlatformUtilities, NotificationForwardersKeepTheirOrder)
{
    ResetPlatformUtilities();
    KavraQueueLocalNotification("{\"a\":1}");
    KavraQueueLocalNotification("{\"a\":2}");
    KavraQueueRemoteNotification("{\"aps\":{}}");
    const uint8_t token[] = {0x0f, 0xa0, 0xff};
    KavraSetDeviceToken(token, 3);
    KavraSetRemoteNotificationError("no network");
    EXPECT_EQ(GetPendingLocalNotificationCount(), 2u);
    EXPECT_EQ(GetPendingLocalNotification(1), "{\"a\":2}");
    ASSERT_NE(GetPendingRemoteNotification(0), nullptr);
    EXPECT_EQ(GetPendingRemoteNotification(0)->badge, 0);
    EXPECT_EQ(GetPendingRemoteNotification(1), nullptr);
    EXPECT_EQ(GetDeviceTokenHex(), "0fa0ff");
    EXPECT_EQ(GetRemoteNotificationError(), "no network");
    ResetPlatformUtilities();
    EXPECT_EQ(GetPendingLocalNotificationCount(), 0u);
}
} // namespace
