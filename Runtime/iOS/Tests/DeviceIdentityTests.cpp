/*
 * Checks the device identity answers in two ways. Tables go straight to the functions that work
 * out generation, DPI and rendering size, so those cases need no set-up. The other tests run on a
 * fixture that puts HOME in a temporary folder, installs a device profile and then reads the
 * answers through the Kavra calls and the platform utilities. Identity answers are cached for the
 * process, so a change of profile counts only once the cache has been reset.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Host/DeviceProfile.h"
#include "Platform/Host/HostEnvironment.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/iOS/DeviceIdentity.h"
#include "Runtime/iOS/PlatformUtilities.h"

namespace
{
TEST(DeviceIdentity, GenerationFromTheModelTextFirstMatchWins)
{
    struct Case
    {
        const char* model;
        int generation;
    };
    // Neighbouring models may differ: iPad2,4 gives 10 but iPad2,5 gives 15. Models without a
    // value of their own share one per family, as iPad5,1 and iPad6,11 both give 10002. Text of no
    // known family gives 0, and so does null.
    const Case cases[] = {
        {"iPhone2,1", 3},  {"iPhone3,1", 8},  {"iPhone4,1", 11},   {"iPhone5,3", 17},    {"iPhone5,2", 13},
        {"iPhone6,1", 18}, {"iPhone7,2", 21}, {"iPhone7,1", 22},   {"iPhone8,1", 25},    {"iPhone8,2", 26},
        {"iPod1,1", 4},    {"iPod2,1", 5},    {"iPod3,1", 6},      {"iPod4,1", 9},       {"iPod5,1", 14},
        {"iPad1,1", 7},    {"iPad2,5", 15},   {"iPad2,4", 10},     {"iPad3,4", 16},      {"iPad3,3", 12},
        {"iPad4,7", 23},   {"iPad4,4", 20},   {"iPad4,1", 19},     {"iPad5,3", 24},      {"iPad5,1", 10002},
        {"iPad6,8", 27},   {"iPad6,4", 28},   {"iPad6,11", 10002}, {"iPhone9,1", 10001}, {"iPod7,1", 10003},
        {"x86_64", 0},     {"", 0},           {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << (c.model ? c.model : "(null)");
}

TEST(DeviceIdentity, DPIByGeneration)
{
    // 29 and 10004 lie just past the largest generations in the model table, 28 and 10003, and
    // like 0 they have no DPI: the answer is -1.
    const float cases[][2] = {{3, 163},     {15, 163}, {7, 132},  {10, 132},  {12, 264}, {27, 264},
                              {10002, 264}, {22, 401}, {26, 401}, {21, 326},  {28, 326}, {10001, 326},
                              {10003, 326}, {0, -1},   {29, -1},  {10004, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(DeviceDPIForGeneration(int(c[0])), c[1]) << c[0];
}

TEST(DeviceIdentity, DefaultRenderingSizeByTargetResolution)
{
    struct Case
    {
        int targetResolution;
        int generation;
        int screenWidth, screenHeight;
        int width, height;
    };
    // Targets 3 and 4 scale the screen by a factor that depends on the generation, and fractions
    // are cut off: 750x1334 at 0.75 is 562.5x1000.5, so 562x1000. Targets 5, 6 and 7 give fixed
    // sizes whatever the screen, and 0 keeps the screen's size.
    const Case cases[] = {
        {3, 8, 640, 960, 384, 576}, // 0.6 as the nearest float, truncated
        {3, 7, 768, 1024, 384, 512},  {3, 21, 750, 1334, 562, 1000}, {4, 8, 640, 960, 512, 768},
        {4, 7, 768, 1024, 576, 768},  {4, 21, 750, 1334, 750, 1334}, {5, 21, 750, 1334, 320, 480},
        {6, 21, 750, 1334, 640, 960}, {7, 21, 750, 1334, 768, 1024}, {0, 21, 750, 1334, 750, 1334},
        {3, 0, 750, 1334, 562, 1000}, // unknown model: the default factor
    };
    for (const Case& c : cases)
    {
        // No case expects 0, so a size that is never written fails the comparison.
        int width = 0, height = 0;
        DefaultRenderingSizeFor(c.targetResolution, c.generation, c.screenWidth, c.screenHeight, &width,
                                &height);
        EXPECT_EQ(width, c.width) << c.targetResolution << " " << c.generation;
        EXPECT_EQ(height, c.height) << c.targetResolution << " " << c.generation;
    }
}

class DeviceIdentityProfileTest : public ::testing::Test
{
protected:
    // The cache is reset last, so that the next query is worked out from the new profile.
    // ASSERT_TRUE returns from the function it stands in, which therefore has to return void.
    void Use(const DeviceProfile& profile)
    {
        HostOptions options;
        options.home = folder / "Home";
        std::string error;
        ASSERT_TRUE(ConfigureHostEnvironment(options, error)) << error;
        SetDeviceProfile(profile);
        ResetDeviceIdentityCache();
    }
    // The profile and the cached answers are process-wide; the default profile is put back so that
    // later tests do not see this one's device.
    void TearDown() override
    {
        TeardownHostEnvironment();
        SetDeviceProfile(DeviceProfile());
        ResetDeviceIdentityCache();
    }
    // A member, so HOME stays the same folder from Use until after TearDown.
    TemporaryFolder folder;
};

TEST_F(DeviceIdentityProfileTest, BuiltinProfilesAnswerTheirIdentity)
{
    DeviceProfile profile;
    ASSERT_TRUE(GetBuiltinDeviceProfile("iphone6plus", profile));
    Use(profile);
    EXPECT_STREQ(KavraDeviceModel(), "iPhone7,1");
    EXPECT_EQ(KavraDeviceGeneration(), 22);
    EXPECT_EQ(KavraDeviceDPI(), 401.0f);
    EXPECT_STREQ(KavraSystemVersion(), "9.0");
    EXPECT_STREQ(GetDeviceModelText(), "iPhone7,1");
    EXPECT_EQ(GetDeviceGeneration(), 22);
    EXPECT_STREQ(GetOSName(), "iPhone OS");
}

TEST_F(DeviceIdentityProfileTest, AnUnknownModelIsNotKeptAndMissingNamesAreNull)
{
    DeviceProfile profile;
    profile.model = "x86_64";
    profile.deviceName.reset();
    profile.systemName.reset();
    Use(profile);
    // The model matches no family, hence generation 0, and generation 0 in turn has no DPI.
    EXPECT_EQ(KavraDeviceGeneration(), 0);
    EXPECT_EQ(KavraDeviceDPI(), -1.0f);
    EXPECT_EQ(KavraDeviceName(), nullptr);
    EXPECT_EQ(GetOSName(), nullptr);
    // Not kept: a later answer is computed again (the model text itself is kept).
    EXPECT_EQ(KavraDeviceGeneration(), 0);
}

TEST_F(DeviceIdentityProfileTest, TheIdentifierIsTheVendorIdentifierFromSevenOn)
{
    DeviceProfile profile;
    profile.vendorUUID = "0A1B2C3D-0000-4000-8000-00000000ABCD";
    Use(profile);
    EXPECT_STREQ(KavraDeviceUniqueIdentifier(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
    EXPECT_STREQ(GetDeviceUniqueIdentifier(), "0A1B2C3D-0000-4000-8000-00000000ABCD");
}

TEST_F(DeviceIdentityProfileTest, WithoutAProfileIdentifierARandomOneIsKeptUnderHome)
{
    DeviceProfile profile;
    profile.systemVersion = "6.1";
    profile.vendorUUID = std::string();
    Use(profile);
    // Copied into a string, so that the comparison after the cache reset does not depend on the
    // returned pointer.
    std::string first = KavraDeviceUniqueIdentifier();
    ASSERT_EQ(first.size(), 36u);
    // In a UUID's 36 characters, index 14 follows 8 digits, a hyphen, 4 digits and a hyphen. It is
    // the version digit, and 4 marks a random UUID.
    EXPECT_EQ(first[14], '4');
    ResetDeviceIdentityCache();
    // The same HOME gives the same identifier; the vendor identifier is that one as well.
    EXPECT_EQ(std::string(KavraDeviceUniqueIdentifier()), first);
    EXPECT_EQ(std::string(KavraVendorIdentifier()), first);
}

TEST_F(DeviceIdentityProfileTest, BelowSevenTheProfilesVendorIdentifierServesWithoutHashingAnAddress)
{
    DeviceProfile profile;
    profile.systemVersion = "6.1";
    profile.vendorUUID = "11111111-2222-4333-8444-555555555555";
    Use(profile);
    EXPECT_STREQ(KavraDeviceUniqueIdentifier(), "11111111-2222-4333-8444-555555555555");
}

TEST_F(DeviceIdentityProfileTest, NoVendorIdentifierOffered)
{
    DeviceProfile profile;
    profile.vendorUUID.reset();
    Use(profile);
    // The two calls report a missing identifier differently: this one with null, the next with a
    // text that is not null.
    EXPECT_EQ(KavraVendorIdentifier(), nullptr);
    EXPECT_STREQ(KavraDeviceUniqueIdentifier(), "");
}
} // namespace
