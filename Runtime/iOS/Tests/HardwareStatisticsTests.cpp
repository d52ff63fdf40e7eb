#include <gtest/gtest.h>

#include <string>

#include "Runtime/iOS/HardwareStatistics.h"
#include "Runtime/iOS/PlatformUtilities.h"
#include "Runtime/iOS/SystemInformation.h"

TEST(HardwareStatistics, EscapingKeepsPlainTextAndEncodesTheRest)
{
    const char* cases[][2] = {
        {"Apple A8 GPU", "Apple+A8+GPU"},
        {"640 x 1136", "640+x+1136"},
        {"OpenGL ES 2.0", "OpenGL+ES+2.0"},
        {"a/b", "a%2fb"},
        {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        // Letters, digits and the unreserved marks stay as they are.
        {"Az09-_.~()*,$[]{}|^`", "Az09-_.~()*,$[]{}|^`"},
        {"tab\there\n", "tab%09here%0a"},
        {"\x7f\x80\xff", "%7f%80%ff"},
        {"caf\xc3\xa9", "caf%c3%a9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(EscapeReportValue(c[0]).c_str()), c[1]) << c[0];
}

TEST(HardwareStatistics, TheDriverTextIsCutFromTheVersionOnlyFromPositionTwoOn)
{
    const char* cases[][3] = {
        {"OpenGL ES 2.0 Mesa 23.1", "Mesa 23.1", "OpenGL ES 2.0"},
        {"OpenGL ES 3.0 (build 7) tail", "(build 7)", "OpenGL ES 3.0 tail"},
        // At position 0 or 1 nothing is removed, nor without a driver text or when it is absent.
        {"Mesa 23.1", "Mesa 23.1", "Mesa 23.1"},
        {"xMesa", "Mesa", "xMesa"},
        {"OpenGL ES 2.0", "", "OpenGL ES 2.0"},
        {"OpenGL ES 2.0", "n/a", "OpenGL ES 2.0"},
        // Position 2: the character before and the text go.
        {"abMesa", "Mesa", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(ShortenGraphicsVersion(c[0], c[1]).c_str()), c[2]) << c[0];
}

TEST(HardwareStatistics, FlagsFromTheBuildSettingsAndTheGraphicsCapabilities)
{
    const struct
    {
        bool build, debug, batching, depth, shadow;
        int32_t flags;
    } cases[] = {
        {false, false, false, false, false, -1073739584},
        {false, true, false, true, true, -1023407936},
        {false, false, false, true, false, -1056962368},
        {true, false, true, false, false, -1073739584 | 1},
        {true, true, true, false, false, -1073739584 | 2},
        {true, false, false, false, false, -1073739584 | 1 | 8},
        {true, true, false, true, true, -1023407936 | 2 | 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HardwareStatisticsFlags(c.build, c.debug, c.batching, c.depth, c.shadow), c.flags)
            << c.build << c.debug << c.batching << c.depth << c.shadow;
}

TEST(HardwareStatistics, TheBodyHoldsTheEighteenFieldsInOrderWithTheHashOfTheUnescapedTexts)
{
    // The hashed texts in their order make "message digest" (RFC 1321's test text).
    HardwareStatisticsValues values;
    values.uuid = "sag";
    values.os = "e ";
    values.cpu = "di";
    values.gfxName = "ge";
    values.gfxVendor = "s";
    values.gfxVersion = "t";
    values.gfxDriver = "Mesa 23.1";
    values.cpuCount = 4;
    values.ram = 2048;
    values.vram = -1;
    values.screen = "640 x 1136";
    values.platform = 8;
    values.flags = -1073739584;
    values.appId = "com.example.race&x=1";
    values.model = "iPhone7,2";
    values.engineVersion = "4.7.2f1";
    values.build = "0.0.0";
    EXPECT_EQ(HardwareStatisticsHash("mes", values), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(std::string(BuildHardwareStatisticsBody(values, "mes").c_str()),
              "os=e+&cpu=di&gfxname=ge&gfxvendor=s&gfxversion=t&gfxdriver=Mesa+23.1&cpucount=4&ram=2048"
              "&vram=-1&screen=640+x+1136&platform=8&flags=-1073739584&hash=f96b697d7cb7938d525a2f31aaf161d0"
              "&appId=com.example.race%26x%3d1&uuid=sag&model=iPhone7,2&kavra=4.7.2f1&build=0.0.0");
}

TEST(HardwareStatistics, OnlyHttpsOrHttpToThisMachineIsAnEndpoint)
{
    const struct
    {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://stats.example.invalid/HWStats.cgi", true},
        {"HTTPS://stats.example.invalid:8443/HWStats.cgi?x=1", true},
        {"http://127.0.0.1:8080/HWStats.cgi", true},
        {"http://127.200.1.9/HWStats.cgi", true},
        {"http://localhost/HWStats.cgi", true},
        {"http://[::1]:9000/HWStats.cgi", true},
        {"http://stats.example.invalid/HWStats.cgi", false},
        {"http://128.0.0.1/HWStats.cgi", false},
        {"http://127.0.0.1.example.invalid/HWStats.cgi", false},
        // User information could hide the real host.
        {"http://127.0.0.1@stats.example.invalid/HWStats.cgi", false},
        {"https://user@stats.example.invalid/HWStats.cgi", false},
        {"ftp://127.0.0.1/HWStats.cgi", false},
        {"file:///tmp/HWStats.cgi", false},
        {"127.0.0.1/HWStats.cgi", false},
        {"http:///HWStats.cgi", false},
        {"http://[::1/HWStats.cgi", false},
        {"https://stats.example.invalid/a b", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedStatisticsEndpoint(c.url), c.allowed) << c.url;
}

TEST(SystemInformation, TextsFromTheHostAndItsFolders)
{
    EXPECT_EQ(GetOperatingSystemText(), EngineString(GetOSName()) + " " + GetOSVersion());
    EXPECT_FALSE(GetProcessorTypeText().empty());
    EXPECT_GE(GetProcessorCount(), 1);
    const int memory = GetPhysicalMemoryMB();
    EXPECT_GT(memory, 0);
    EXPECT_EQ(GetPhysicalMemoryMB(), memory);
    EXPECT_EQ(GetUserDocumentsFolder(), GetSearchPathDirectory(9));
    EXPECT_EQ(GetUserCachesFolder(), GetSearchPathDirectory(13));
}
