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

namespace
{
std::string MD5Hex(const std::string& text)
{
    uint8_t digest[16];
    EXPECT_TRUE(ComputeMD5(text.data(), text.size(), digest));
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    return hex;
}

TEST(ComputeMD5, TheReferenceVectors)
{
    const char* cases[][2] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MD5Hex(c[0]), c[1]) << c[0];
}

TEST(ComputeMD5, LengthsAroundTheBlockPadding)
{
    // 55 bytes fit the length in one final block, 56 need two; 64 is a whole block.
    EXPECT_EQ(MD5Hex(std::string(55, 'a')), "ef1772b6dff9a122358552954ad0df65");
    EXPECT_EQ(MD5Hex(std::string(56, 'a')), "3b0c8ac703f828b04c6c197006d17218");
    EXPECT_EQ(MD5Hex(std::string(64, 'a')), "014842d480b571495a4a0363793f7367");
}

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
