// The dynamic font texture: exact packing with an injected glyph renderer, rotation of wide glyphs, the
// slide towards the block's corner, growth and its limit, the rebuild that keeps this frame's glyphs,
// the texture bytes on the readable and the device path, and the request after a failed growth.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestSupport.h"

namespace
{
const char* const kTextureFullMessage = "Failed to generate dynamic font texture, because all the needed characters "
                                        "do not fit onto a single texture. Try using less text or a smaller font size.";

int s_RebuiltCount = 0;
void CountRebuild(Font&)
{
    ++s_RebuiltCount;
}

// The exact renderer's pixel at (row, column) of a character's upright bitmap.
uint8_t ExactPixel(uint32_t character, uint32_t row, uint32_t column)
{
    return uint8_t(character + row * 16 + column);
}

class DynamicFontTexture : public texttest::TextFixture
{
protected:
    void SetUp() override
    {
        TextFixture::SetUp();
        SetGlyphRenderFunction(&texttest::RenderExactGlyph);
        SetFontTextureRebuiltListener(&CountRebuild);
        s_RebuiltCount = 0;
    }
    static bool Request(Font& font, const std::string& text, int32_t size = 0, int32_t style = 0)
    {
        const std::vector<uint16_t> units = texttest::Units(text);
        return font.RequestCharactersInTexture(units.data(), int(units.size()), size, style);
    }
    static const CharacterInfo* RecordOf(Font& font, uint32_t character)
    {
        for (const CharacterInfo& info : font.m_CharacterRects)
            if (info.index == character)
                return &info;
        return nullptr;
    }
    // Glyphs 'A'… of 60 × 60: with a 16-pixel font four cells of 61 fill a block of 128.
    static std::string BigGlyphs(int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
        {
            texttest::ExactGlyphs().push_back({uint32_t('A' + i), 60, 60});
            text.push_back(char('A' + i));
        }
        return text;
    }
};
} // namespace

TEST_F(DynamicFontTexture, ANewFontTextureAndTheFirstCell)
{
    Font* font = NewDynamicFont(16, false);
    EXPECT_EQ(font->m_TexWidth, 256);
    EXPECT_EQ(font->m_TexHeight, 256);
    EXPECT_EQ(font->m_BlockSize, 128);
    Texture2D& texture = TextureOf(*font);
    EXPECT_EQ(texture.GetDataWidth(), 256);
    EXPECT_EQ(texture.GetDataHeight(), 256);
    EXPECT_EQ(texture.GetTextureFormat(), 1);
    EXPECT_TRUE(texture.IsUploaded());
    // Device only: cleared by one sub-rectangle of zeros.
    EXPECT_FALSE(texture.IsReadable());
    ASSERT_EQ(glyphDevice.subUploads.size(), 1u);
    EXPECT_EQ(glyphDevice.subUploads[0].width, 256);
    EXPECT_EQ(glyphDevice.subUploads[0].height, 256);
    EXPECT_EQ(glyphDevice.subUploads[0].bytes, std::vector<uint8_t>(256 * 256, 0));

    texttest::ExactGlyphs() = {{'A', 7, 9}};
    ASSERT_TRUE(Request(*font, "A"));
    ASSERT_EQ(font->m_CharacterRects.size(), 1u);
    const CharacterInfo& a = font->m_CharacterRects[0];
    EXPECT_EQ(a.index, uint32_t('A'));
    EXPECT_EQ(a.size, 0);
    EXPECT_FALSE(a.flipped);
    EXPECT_EQ(a.width, 8.0f);
    EXPECT_EQ(a.vert, (Rectf{1.0f, -2.0f, 7.0f, -9.0f}));
    EXPECT_EQ(a.uv, (Rectf{0.0f, 9.0f / 256.0f, 7.0f / 256.0f, -9.0f / 256.0f}));
    ASSERT_EQ(font->m_PlacedRects.size(), 1u);
    EXPECT_EQ(font->m_PlacedRects[0].x, 0);
    EXPECT_EQ(font->m_PlacedRects[0].w, 8);
    EXPECT_EQ(font->m_PlacedRects[0].h, 10);
    std::vector<std::pair<int32_t, int32_t>> positions;
    for (const FontFreePosition& p : font->m_FreePositions)
        positions.push_back({p.x, p.y});
    EXPECT_EQ(positions, (std::vector<std::pair<int32_t, int32_t>>{{8, 0}, {0, 10}}));
    // The glyph went to the device as one sub-rectangle of exactly its pixels.
    ASSERT_EQ(glyphDevice.subUploads.size(), 2u);
    const texttest::SubUpload& glyph = glyphDevice.subUploads[1];
    EXPECT_EQ(glyph.texture, texture.GetTextureID());
    EXPECT_EQ(glyph.x, 0);
    EXPECT_EQ(glyph.y, 0);
    EXPECT_EQ(glyph.width, 7);
    EXPECT_EQ(glyph.height, 9);
    EXPECT_EQ(glyph.format, 1);
    EXPECT_EQ(glyph.mip, 0);
    ASSERT_EQ(glyph.bytes.size(), 63u);
    for (uint32_t r = 0; r < 9; ++r)
        for (uint32_t k = 0; k < 7; ++k)
            ASSERT_EQ(glyph.bytes[r * 7 + k], ExactPixel('A', r, k));
    // Found again, it is not placed again.
    ASSERT_TRUE(Request(*font, "AAA"));
    EXPECT_EQ(font->m_CharacterRects.size(), 1u);
    EXPECT_EQ(texttest::ExactRenderCount(), 1);
}

TEST_F(DynamicFontTexture, AWideGlyphIsStoredAQuarterTurnRound)
{
    Font* font = NewDynamicFont(16, false);
    texttest::ExactGlyphs() = {{'A', 7, 9}, {'B', 10, 6}};
    ASSERT_TRUE(Request(*font, "AB"));
    const CharacterInfo* b = RecordOf(*font, 'B');
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->flipped);
    // The vertex rectangle stays as drawn; the texture holds 6 × 10 texels after A's cell.
    EXPECT_EQ(b->vert, (Rectf{1.0f, -2.0f, 10.0f, -6.0f}));
    EXPECT_EQ(b->uv, (Rectf{8.0f / 256.0f, 10.0f / 256.0f, 6.0f / 256.0f, -10.0f / 256.0f}));
    const texttest::SubUpload& upload = glyphDevice.subUploads.back();
    EXPECT_EQ(upload.x, 8);
    EXPECT_EQ(upload.y, 0);
    EXPECT_EQ(upload.width, 6);
    EXPECT_EQ(upload.height, 10);
    ASSERT_EQ(upload.bytes.size(), 60u);
    // Old (row r, column k) is new row 9 - k, column 5 - r.
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t k = 0; k < 10; ++k)
            ASSERT_EQ(upload.bytes[(9 - k) * 6 + (5 - r)], ExactPixel('B', r, k)) << r << " " << k;
}

TEST_F(DynamicFontTexture, AFoundCellSlidesLeftButNotOntoColumnZero)
{
    Font* font = NewDynamicFont(16, false);
    font->m_FreePositions.clear();
    font->m_FreePositions.insert(FontFreePosition{5, 3});
    font->m_PositionCursor = font->m_FreePositions.begin();
    ASSERT_TRUE(font->PlaceCharacter('C', 16, 0));
    ASSERT_EQ(font->m_PlacedRects.size(), 1u);
    EXPECT_EQ(font->m_PlacedRects[0].x, 1);
    EXPECT_EQ(font->m_PlacedRects[0].y, 1);
    EXPECT_EQ(font->m_CharacterRects.back().uv.x, 1.0f / 256.0f);
    EXPECT_EQ(font->m_FreePositions.count(FontFreePosition{10, 1}), 1u);
    EXPECT_EQ(font->m_FreePositions.count(FontFreePosition{1, 10}), 1u);
    EXPECT_EQ(font->m_FreePositions.count(FontFreePosition{5, 3}), 0u);
    // Cells touch but never overlap.
    EXPECT_TRUE(font->IsCellFree(10, 1, 9, 9));
    EXPECT_FALSE(font->IsCellFree(9, 1, 9, 9));
    EXPECT_FALSE(font->IsCellFree(-1, 20, 4, 4));
    EXPECT_FALSE(font->IsCellFree(120, 20, 9, 4));
}

TEST_F(DynamicFontTexture, GrowthDoublesOneSideUpToTheMaximum)
{
    Font* font = NewDynamicFont(16, false);
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {256, 512},   {512, 512},   {512, 1024},  {1024, 1024},
        {1024, 2048}, {2048, 2048}, {2048, 4096}, {4096, 4096},
    };
    for (const auto& size : expected)
    {
        font->GrowTexture(16);
        EXPECT_EQ(font->m_TexWidth, size.first);
        EXPECT_EQ(font->m_TexHeight, size.second);
        EXPECT_EQ(font->m_BlockSize, 128);
    }
    // A large glyph size widens the blocks, never beyond the width.
    font->GrowTexture(100);
    EXPECT_EQ(font->m_TexHeight, 8192);
    EXPECT_EQ(font->m_BlockSize, 512);
    font->GrowTexture(99999999);
    EXPECT_EQ(font->m_BlockSize, 8192);

    // The device may allow more, the font texture stops at 4096.
    GetGraphicsCaps().maxTextureSize = 16384;
    ScopedLogCapture log;
    EXPECT_FALSE(font->ResetDynamicTexture());
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{kTextureFullMessage});
    EXPECT_EQ(font->m_TexWidth, 4096);
    EXPECT_EQ(font->m_TexHeight, 4096);
    EXPECT_EQ(TextureOf(*font).GetDataWidth(), 256);
    EXPECT_TRUE(font->m_CharacterRects.empty());
}

TEST_F(DynamicFontTexture, TheFirstFailureKeepsThisFramesGlyphsTheNextGrows)
{
    Font* font = NewDynamicFont(16, false);
    s_RebuiltCount = 0; // the load told the scripts once
    const std::string sixteen = BigGlyphs(17).substr(0, 16);
    ASSERT_TRUE(Request(*font, sixteen));
    EXPECT_EQ(font->m_CharacterRects.size(), 16u);
    EXPECT_EQ(font->m_BlockIndex, 3u);
    EXPECT_EQ(s_RebuiltCount, 0);

    // Glyphs of an earlier frame go at the rebuild; the texture keeps its size.
    for (CharacterInfo& info : font->m_CharacterRects)
        info.lastUsedInFrame = int32_t(GetPlayerFrameCounter()) - 1;
    font->m_CharacterRects[2].lastUsedInFrame = int32_t(GetPlayerFrameCounter());
    ASSERT_TRUE(Request(*font, "Q"));
    EXPECT_EQ(s_RebuiltCount, 1);
    EXPECT_EQ(font->m_TexHeight, 256);
    ASSERT_EQ(font->m_CharacterRects.size(), 2u);
    EXPECT_EQ(font->m_CharacterRects[0].index, uint32_t('Q'));
    EXPECT_EQ(font->m_CharacterRects[1].index, uint32_t('C'));
    EXPECT_FALSE(font->HasCharacter('A', 0, 0));

    // Seventeen glyphs of this frame: the re-pack does not help, the growth does.
    const std::string seventeen = sixteen + "Q";
    ASSERT_TRUE(Request(*font, seventeen));
    EXPECT_EQ(s_RebuiltCount, 2);
    EXPECT_EQ(font->m_TexWidth, 256);
    EXPECT_EQ(font->m_TexHeight, 512);
    EXPECT_EQ(TextureOf(*font).GetDataHeight(), 512);
    EXPECT_EQ(font->m_CharacterRects.size(), 17u);
    for (char c : seventeen)
        EXPECT_TRUE(font->HasCharacter(uint32_t(c), 0, 0)) << c;
}

TEST_F(DynamicFontTexture, ControlCodesAreNeverPlacedMissingGlyphsAreEmptyRecords)
{
    Font* font = NewDynamicFont(16, false);
    const std::vector<uint16_t> controls = {9, 10, 1, 31, 13};
    ASSERT_TRUE(font->RequestCharactersInTexture(controls.data(), int(controls.size()), 0, 0));
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_EQ(texttest::ExactRenderCount(), 0);

    texttest::MissingGlyphs() = {'Z', 0x4E00};
    ASSERT_TRUE(Request(*font, "Z"));
    ASSERT_EQ(font->m_CharacterRects.size(), 1u);
    EXPECT_EQ(font->m_CharacterRects[0].width, 0.0f);
    EXPECT_EQ(font->m_CharacterRects[0].vert, (Rectf{0.0f, 0.0f, 0.0f, 0.0f}));
    ASSERT_EQ(font->m_PlacedRects.size(), 1u);
    EXPECT_EQ(font->m_PlacedRects[0].w, 1);
    EXPECT_EQ(font->m_PlacedRects[0].h, 1);
    // A zero-width ASCII record counts as missing: every request places it anew.
    ASSERT_TRUE(Request(*font, "Z"));
    ASSERT_TRUE(Request(*font, "Z"));
    EXPECT_EQ(font->m_CharacterRects.size(), 3u);
    // Beyond ASCII the empty record answers.
    const uint16_t han = 0x4E00;
    ASSERT_TRUE(font->RequestCharactersInTexture(&han, 1, 0, 0));
    ASSERT_TRUE(font->RequestCharactersInTexture(&han, 1, 0, 0));
    EXPECT_EQ(font->m_CharacterRects.size(), 4u);
    // Padding widens the empty cell on both sides.
    font->m_CharacterPadding = 2;
    ASSERT_TRUE(Request(*font, "Z"));
    EXPECT_EQ(font->m_PlacedRects.back().w, 5);
    EXPECT_EQ(font->m_CharacterRects.back().vert, (Rectf{-2.0f, 2.0f, 4.0f, -4.0f}));
}

TEST_F(DynamicFontTexture, SizesAndStylesMakeTheirOwnRecordsAndTagsChangeThem)
{
    Font* font = NewDynamicFont(16, false);
    ASSERT_TRUE(Request(*font, "ab", 16, 0));
    ASSERT_TRUE(Request(*font, "a", 20, 1));
    ASSERT_EQ(font->m_CharacterRects.size(), 3u);
    EXPECT_EQ(font->m_CharacterRects[2].size, 20);
    EXPECT_EQ(font->m_CharacterRects[2].style, 1);
    // <b> and <size=30> as the layout hands them over: x normal, y bold at 30.
    FormatTagList tags;
    ASSERT_TRUE(ParseFormatTags(texttest::Text("x<b><size=30>y</size></b>"), tags));
    const std::vector<uint16_t> units = texttest::Units("x<b><size=30>y</size></b>");
    ASSERT_TRUE(font->RequestCharactersInTexture(units.data(), int(units.size()), 16, 0, tags));
    EXPECT_TRUE(font->HasCharacter('x', 16, 0));
    EXPECT_TRUE(font->HasCharacter('y', 30, 1));
    EXPECT_FALSE(font->HasCharacter('y', 16, 0));
    // The tag characters themselves are not requested.
    EXPECT_FALSE(font->HasCharacter('<', 16, 0));
}

TEST_F(DynamicFontTexture, TheReadablePathWritesTheCpuImageAndUploadsOnce)
{
    GetGraphicsCaps().fontTexturesReadable = true;
    Font* font = NewDynamicFont(16, false);
    Texture2D& texture = TextureOf(*font);
    EXPECT_TRUE(texture.IsReadable());
    ASSERT_TRUE(texture.HasCPUCopy());
    texttest::ExactGlyphs() = {{'A', 7, 9}, {'B', 10, 6}};
    const size_t uploadsBefore = glyphDevice.uploads.size();
    ASSERT_TRUE(Request(*font, "AB"));
    EXPECT_EQ(glyphDevice.uploads.size(), uploadsBefore + 1);
    EXPECT_EQ(glyphDevice.subUploads.size(), 0u);

    std::vector<uint8_t> expected(256 * 256, 0);
    for (uint32_t r = 0; r < 9; ++r)
        for (uint32_t k = 0; k < 7; ++k)
            expected[r * 256 + k] = ExactPixel('A', r, k);
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t k = 0; k < 10; ++k)
            expected[(9 - k) * 256 + 8 + (5 - r)] = ExactPixel('B', r, k);
    ImageReference image;
    ASSERT_TRUE(texture.GetImageReference(image, 0, 0));
    ASSERT_EQ(image.GetRowBytes(), 256);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 256 * 256), expected);
    // The upload carried those bytes.
    EXPECT_EQ(glyphDevice.uploads.back().bytes, expected);
}

TEST_F(DynamicFontTexture, WritesAreClippedToTheTexture)
{
    GetGraphicsCaps().fontTexturesReadable = true;
    Font* font = NewDynamicFont(16, false);
    font->m_CharacterPadding = -2;
    texttest::ExactGlyphs() = {{'A', 8, 8}};
    ASSERT_TRUE(Request(*font, "A"));
    ImageReference image;
    ASSERT_TRUE(TextureOf(*font).GetImageReference(image, 0, 0));
    std::vector<uint8_t> expected(256 * 256, 0);
    for (uint32_t r = 0; r < 6; ++r)
        for (uint32_t k = 0; k < 6; ++k)
            expected[r * 256 + k] = ExactPixel('A', r + 2, k + 2);
    EXPECT_EQ(std::vector<uint8_t>(image.GetImageData(), image.GetImageData() + 256 * 256), expected);
}

TEST_F(DynamicFontTexture, AfterAFailedGrowthGlyphsArePackedAgainstTheRealTexture)
{
    GetGraphicsCaps().maxTextureSize = 384;
    Font* font = NewDynamicFont(16, false);
    s_RebuiltCount = 0; // the load told the scripts once
    const std::string seventeen = BigGlyphs(17);
    ScopedLogCapture log;
    EXPECT_FALSE(Request(*font, seventeen));
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{kTextureFullMessage});
    EXPECT_EQ(font->m_TexWidth, 384);
    EXPECT_EQ(font->m_TexHeight, 384);
    Texture2D& texture = TextureOf(*font);
    EXPECT_EQ(texture.GetDataWidth(), 256);
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_EQ(s_RebuiltCount, 0);

    // Every block of the real texture is full: the next glyph does not go to a block the recorded size
    // would have (inside the old texture, over earlier glyphs) but to a texture rebuilt at the new size.
    const size_t subUploadsBefore = glyphDevice.subUploads.size();
    texttest::ExactGlyphs().push_back({'x', 8, 8});
    ASSERT_TRUE(Request(*font, "x"));
    EXPECT_EQ(texture.GetDataWidth(), 384);
    EXPECT_EQ(texture.GetDataHeight(), 384);
    const CharacterInfo* x = RecordOf(*font, 'x');
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->uv.x, 0.0f);
    EXPECT_EQ(x->uv.width, 8.0f / 384.0f);
    ASSERT_EQ(glyphDevice.subUploads.size(), subUploadsBefore + 2); // the clear and the glyph
    EXPECT_EQ(glyphDevice.subUploads.back().x, 0);
    EXPECT_EQ(glyphDevice.subUploads.back().y, 0);
    EXPECT_EQ(s_RebuiltCount, 1);
}

TEST_F(DynamicFontTexture, WithoutATextureNothingIsMadeABitmapFontHasItAll)
{
    Font* font = NewFontObject();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = 16;
    font->OnAfterLoad(1);
    EXPECT_FALSE(Request(*font, "abc"));
    EXPECT_TRUE(font->m_CharacterRects.empty());
    EXPECT_EQ(texttest::ExactRenderCount(), 0);

    Font* bitmap = NewBitmapFont();
    EXPECT_TRUE(Request(*bitmap, "abc"));
    EXPECT_TRUE(bitmap->ResetDynamicTexture());
    EXPECT_EQ(bitmap->m_CharacterRects.size(), 95u);
}

TEST_F(DynamicFontTexture, RealGlyphsOfTheDejaVuFace)
{
    SetGlyphRenderFunction(nullptr);
    Font* font = NewDynamicFont(24);
    ASSERT_TRUE(Request(*font, "Kavra g"));
    EXPECT_EQ(font->m_CharacterRects.size(), 6u);
    for (const CharacterInfo& info : font->m_CharacterRects)
    {
        SCOPED_TRACE(char(info.index));
        EXPECT_EQ(info.size, 0);
        if (info.index == ' ')
        {
            EXPECT_GT(info.width, 0.0f);
            continue;
        }
        EXPECT_GT(info.vert.width, 0.0f);
        EXPECT_LT(info.vert.height, 0.0f);
        EXPECT_GT(info.width, 0.0f);
        // The UV rectangle spans the stored bitmap.
        const float texelsWide = info.uv.width * 256.0f, texelsHigh = -info.uv.height * 256.0f;
        EXPECT_EQ(info.flipped ? texelsHigh : texelsWide, info.vert.width);
    }
    // One sub-rectangle per visible glyph after the clear.
    EXPECT_EQ(glyphDevice.subUploads.size(), 1u + 5u);
}
