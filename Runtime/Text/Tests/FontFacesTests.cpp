// The faces a dynamic font draws from, on DejaVu files: the face cache with remembered failures, the
// search through the fallback fonts' caches and the OS font table, the character search through names,
// " Bold"/" Italic" and the fallback family names, and the embedded face.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/Files/TemporaryFolder.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/OSFonts.h"

namespace
{
const std::string kFacesFrom = "/usr/share/fonts/truetype/dejavu/";
std::string s_FacesFolder;

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FontFaces : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_FacesFolder = folder / "fonts";
        std::filesystem::create_directories(s_FacesFolder);
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            std::filesystem::copy_file(kFacesFrom + name, s_FacesFolder + "/" + name);
        FontShellServices services;
        services.fontDirectories = []() -> const char* const*
        {
            static const char* s_List[2];
            s_List[0] = s_FacesFolder.c_str();
            return s_List;
        };
        services.fallbackFontNames = []() -> const char* const*
        {
            static const char* const kNames[] = {"DejaVu Sans", nullptr};
            return kNames;
        };
        SetFontShellServices(&services);
        InitFontSystem();
    }
    void TearDown() override
    {
        CleanupFontSystem();
        SetFontShellServices(nullptr);
    }
    TemporaryFolder folder;
};

TEST_F(FontFaces, AFaceOfTheOSTableIsOpenedOnceAndKeptByTheFontsCache)
{
    FontFaceCache cache;
    FT_FaceRec_* regular = FindFace(cache, "DejaVu Sans", kStyleDefault, {});
    ASSERT_NE(regular, nullptr);
    EXPECT_STREQ(regular->style_name, "Book");
    EXPECT_EQ(FindFace(cache, "DejaVu Sans", kStyleDefault, {}), regular);
    EXPECT_EQ(cache.Size(), 1u);
    FT_FaceRec_* bold = FindFace(cache, "DejaVu Sans", kStyleBold, {});
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold->style_flags & FT_STYLE_FLAG_BOLD, 0);
    // A family nobody has stores nothing.
    EXPECT_EQ(FindFace(cache, "Nobody", kStyleDefault, {}), nullptr);
    EXPECT_EQ(cache.Size(), 2u);
    // A failed open is remembered: the file goes after the table was built, and is not tried again.
    std::filesystem::remove(s_FacesFolder + "/DejaVuSans-Bold.ttf");
    FontFaceCache other;
    EXPECT_EQ(FindFace(other, "DejaVu Sans", kStyleBold, {}), nullptr);
    FT_FaceRec_* remembered = reinterpret_cast<FT_FaceRec_*>(1);
    EXPECT_TRUE(other.Find("DejaVu Sans", kStyleBold, remembered));
    EXPECT_EQ(remembered, nullptr);
    // The fallback fonts' caches come before the table; their faces stay theirs.
    FontFaceCache third;
    EXPECT_EQ(FindFace(third, "DejaVu Sans", kStyleBold, {&other, &cache}), nullptr);
    EXPECT_EQ(FindFace(third, "DejaVu Sans", kStyleDefault, {&cache}), regular);
    EXPECT_EQ(third.Size(), 0u);
}

TEST_F(FontFaces, TheCharacterSearchTriesNamesBoldItalicStrippingAndTheFallbackNames)
{
    FontFaceCache cache;
    // Bold requested and present.
    FT_FaceRec_* bold = FindFaceForCharacter(cache, {"DejaVu Sans"}, {}, kStyleBold, 'A');
    ASSERT_NE(bold, nullptr);
    EXPECT_NE(bold->style_flags & FT_STYLE_FLAG_BOLD, 0);
    // Italic requested and absent: the regular face.
    FT_FaceRec_* italic = FindFaceForCharacter(cache, {"DejaVu Sans"}, {}, kStyleItalic, 'A');
    ASSERT_NE(italic, nullptr);
    EXPECT_EQ(italic->style_flags & FT_STYLE_FLAG_ITALIC, 0);
    // "DejaVu Sans Bold Italic": nothing under the whole name, then "DejaVu Sans" bold and italic (no
    // such face here), which falls back to its regular face.
    FontFaceCache named;
    FT_FaceRec_* stripped = FindFaceForCharacter(named, {"DejaVu Sans Bold Italic"}, {}, kStyleDefault, 'A');
    ASSERT_NE(stripped, nullptr);
    EXPECT_STREQ(stripped->family_name, "DejaVu Sans");
    EXPECT_EQ(stripped->style_flags, 0);
    // A name nobody has: the fallback family names.
    FontFaceCache fallback;
    FT_FaceRec_* found = FindFaceForCharacter(fallback, {"Nobody"}, {}, kStyleDefault, 0x4E);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->family_name, "DejaVu Sans");
    // A character no face has.
    EXPECT_EQ(FindFaceForCharacter(fallback, {"Nobody"}, {}, kStyleDefault, 0xF8FF), nullptr);
}

TEST_F(FontFaces, TheEmbeddedFaceLeadsTheNamesAndABoldOneIsAlsoTheRegular)
{
    const std::vector<uint8_t> bold = ReadBytes(kFacesFrom + "DejaVuSans-Bold.ttf");
    ASSERT_FALSE(bold.empty());
    FontFaceCache cache;
    std::vector<std::string> names = {"Arial"};
    LoadFaceFromFontData(cache, bold, names);
    EXPECT_EQ(names, (std::vector<std::string>{"DejaVu Sans", "Arial"}));
    FT_FaceRec_* styled = nullptr;
    FT_FaceRec_* plain = nullptr;
    ASSERT_TRUE(cache.Find("DejaVu Sans", kStyleBold, styled));
    ASSERT_TRUE(cache.Find("DejaVu Sans", kStyleDefault, plain));
    EXPECT_NE(styled, nullptr);
    EXPECT_NE(plain, nullptr);
    EXPECT_NE(styled, plain);
    // The first name already the family: not added again.
    FontFaceCache again;
    LoadFaceFromFontData(again, bold, names);
    EXPECT_EQ(names.size(), 2u);
    // Truncated, random and empty bytes.
    std::vector<uint8_t> truncated(bold.begin(), bold.begin() + 300);
    std::vector<uint8_t> random(5000);
    for (size_t i = 0; i < random.size(); ++i)
        random[i] = uint8_t(i * 2654435761u >> 13);
    for (const std::vector<uint8_t>* bytes : {&truncated, &random})
    {
        ScopedLogCapture log;
        FontFaceCache broken;
        std::vector<std::string> kept = {"Mine"};
        LoadFaceFromFontData(broken, *bytes, kept);
        EXPECT_NE(log.All().find("Failed to load font from memory"), std::string::npos);
        EXPECT_EQ(kept, (std::vector<std::string>{"Mine"}));
        EXPECT_EQ(broken.Size(), 0u);
    }
    ScopedLogCapture log;
    FontFaceCache empty;
    std::vector<std::string> none;
    LoadFaceFromFontData(empty, {}, none);
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(none.empty());
}
} // namespace
