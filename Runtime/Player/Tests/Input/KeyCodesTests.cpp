#include <gtest/gtest.h>

#include "Runtime/Player/Input/KeyCodes.h"

namespace
{
class KeyCodesTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateKeyNameTables(); }
    void TearDown() override { DestroyKeyNameTables(); }
};
} // namespace

TEST_F(KeyCodesTest, NamesToCodes)
{
    struct Case
    {
        const char* name;
        int code;
    };
    const Case cases[] = {
        {"space", 32},
        {"left ctrl", 306},
        {"mouse 1", 324},
        {"joystick button 0", 330},
        {"joystick 1 button 0", 350},
        {"joystick 11 button 19", 569},
        {"backspace", 8},
        {"!", 33},
        {"0", 48},
        {"@", 64},
        {"[", 91},
        {"\\", 92},
        {"`", 96},
        {"a", 97},
        {"z", 122},
        {"delete", 127},
        {"world 0", 160},
        {"world 95", 255},
        {"[0]", 256},
        {"[+]", 270},
        {"enter", 271},
        {"page down", 281},
        {"f15", 296},
        {"numlock", 300},
        {"left cmd", 310},
        {"undo", 322},
        {"mouse 6", 329},
        {"joystick button 19", 349},
        {"joystick 2 button 3", 373},
        // Unknown names, case mismatches and codes without a name.
        {"Space", 0},
        {"", 0},
        {"%", 0},
        {"A", 0},
        {"f16", 0},
        {"joystick 12 button 0", 0},
        {"mouse 7", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromName(c.name), c.code) << c.name;
}

TEST_F(KeyCodesTest, CodesToNames)
{
    EXPECT_EQ(KeyCodeToName(274), "down");
    EXPECT_EQ(KeyCodeToName(37), "");
    EXPECT_EQ(KeyCodeToName(600), "");
    EXPECT_EQ(KeyCodeToName(-1), "");
    EXPECT_EQ(KeyCodeToName(0), "");
    EXPECT_EQ(KeyCodeToName(569), "joystick 11 button 19");
}

TEST_F(KeyCodesTest, EveryNamedCodeRoundTripsAndUnnamedCodesAreTheListedOnes)
{
    int named = 0;
    for (int code = -5; code < kKeyCodeCount + 5; ++code)
    {
        std::string name = KeyCodeToName(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_TRUE(IsValidKeyCode(code));
        EXPECT_EQ(KeyCodeFromName(name), code) << name;
    }
    EXPECT_EQ(named, 478);
    EXPECT_EQ(GetKeyNameCount(), 478);

    const int unnamed[] = {0, 7, 10, 11, 14, 18, 20, 26, 28, 31, 37, 65, 90, 123, 126, 128, 159, 297, 299};
    for (int code : unnamed)
        EXPECT_EQ(KeyCodeToName(code), "") << code;
}

TEST_F(KeyCodesTest, SecondInitializationChangesNothing)
{
    StringIntMap other;
    InitializeKeyNames(other);
    EXPECT_TRUE(other.empty());
    EXPECT_EQ(GetKeyNameCount(), 478);
}

TEST(KeyCodesWithoutTables, LookupsGiveNothing)
{
    EXPECT_EQ(KeyCodeFromName("space"), 0);
    EXPECT_EQ(KeyCodeToName(32), "");
}
