#pragma once

// The object model with fonts for the text tests: a bitmap font of exact metrics, a dynamic font on the
// DejaVu face with its texture, an exact glyph renderer for packing tests, and UTF-16 helpers.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontShellServices.h"
#include "Runtime/Text/FontSystem.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/UTF16String.h"

namespace texttest
{
constexpr const char* kDejaVuSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

inline std::vector<uint8_t> ReadFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint16_t> Units(const std::string& ascii)
{
    return std::vector<uint16_t>(ascii.begin(), ascii.end());
}

inline UTF16String Text(const std::vector<uint16_t>& units)
{
    UTF16String text;
    text.CopyFrom(units.data(), int32_t(units.size()));
    return text;
}

inline UTF16String Text(const std::string& ascii)
{
    return Text(Units(ascii));
}

// Glyphs of the exact-cell renderer: a character's bitmap is `width` × `height` with every pixel equal to
// the low byte of the character, vert (1, -2, w, -h), advance w + 1. Characters the table lacks draw 8 × 8;
// those marked missing fail to render.
struct ExactGlyph
{
    uint32_t character;
    uint32_t width, height;
};

inline std::vector<ExactGlyph>& ExactGlyphs()
{
    static std::vector<ExactGlyph> s_Glyphs;
    return s_Glyphs;
}

inline std::vector<uint32_t>& MissingGlyphs()
{
    static std::vector<uint32_t> s_Missing;
    return s_Missing;
}

inline int& ExactRenderCount()
{
    static int s_Count = 0;
    return s_Count;
}

inline bool RenderExactGlyph(Font&, uint32_t character, int32_t, int32_t, const uint8_t*& pixels, uint32_t& width,
                             uint32_t& height, uint32_t& pitch, Rectf& vert, float& advance)
{
    ++ExactRenderCount();
    for (uint32_t missing : MissingGlyphs())
        if (missing == character)
            return false;
    uint32_t w = 8, h = 8;
    for (const ExactGlyph& glyph : ExactGlyphs())
        if (glyph.character == character)
        {
            w = glyph.width;
            h = glyph.height;
        }
    // Rows of pitch w + 3 to show that the padding of the rows goes.
    static std::vector<uint8_t> s_Bitmap;
    pitch = w + 3;
    s_Bitmap.assign(size_t(pitch) * h, 0xEE);
    for (uint32_t r = 0; r < h; ++r)
        for (uint32_t k = 0; k < w; ++k)
            s_Bitmap[size_t(r) * pitch + k] = uint8_t(character + r * 16 + k);
    pixels = w > 0 && h > 0 ? s_Bitmap.data() : nullptr;
    width = w;
    height = h;
    vert = Rectf{1.0f, -2.0f, float(w), -float(h)};
    advance = float(w + 1);
    return true;
}

struct SubUpload
{
    TextureID texture;
    int x, y, width, height, format, mip, size;
    std::vector<uint8_t> bytes;
};

// Keeps every sub-rectangle upload with its bytes.
class SubUploadDevice : public texturetest::CapturingDevice
{
public:
    void UploadTextureSubData2D(TextureID texture, const uint8_t* srcData, int srcSize, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override
    {
        texturetest::CapturingDevice::UploadTextureSubData2D(texture, srcData, srcSize, mipLevel, x, y, width, height,
                                                             format, colorSpace);
        SubUpload upload{texture, x, y, width, height, format, mipLevel, srcSize, {}};
        if (srcData != nullptr && srcSize > 0)
            upload.bytes.assign(srcData, srcData + srcSize);
        subUploads.push_back(upload);
    }
    std::vector<SubUpload> subUploads;
};

// The font system without operating-system font folders and with "DejaVu Sans" as the one fallback
// family.
inline void StartFontSystemWithDejaVuFallback()
{
    FontShellServices services;
    services.fontDirectories = []() -> const char* const*
    {
        static const char* s_None[1] = {nullptr};
        return s_None;
    };
    services.fallbackFontNames = []() -> const char* const*
    {
        static const char* const s_Names[] = {"DejaVu Sans", nullptr};
        return s_Names;
    };
    SetFontShellServices(&services);
    InitFontSystem();
}

class TextFixture : public texturetest::TextureFixture
{
protected:
    void SetUp() override
    {
        RegisterTextClasses();
        TextureFixture::SetUp();
        SetGfxDevice(&glyphDevice);
        GetGraphicsCaps().maxTextureSize = 4096;
        StartFontSystemWithDejaVuFallback();
        ExactGlyphs().clear();
        MissingGlyphs().clear();
        ExactRenderCount() = 0;
    }
    void TearDown() override
    {
        SetGlyphRenderFunction(nullptr);
        SetFontTextureRebuiltListener(nullptr);
        SetTextMeshRefreshFunction(nullptr);
        TextureFixture::TearDown();
        CleanupFontSystem();
        SetFontShellServices(nullptr);
    }
    Font* NewFontObject()
    {
        Font* font =
            static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        return font;
    }
    // A dynamic font with a texture; the DejaVu face when embedFace, else whatever the renderer draws.
    Font* NewDynamicFont(int32_t fontSize, bool embedFace = true)
    {
        Font* font = NewFontObject();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"DejaVu Sans"};
        font->m_FontSize = fontSize;
        font->m_CharacterSpacing = 1;
        font->m_CharacterPadding = 0;
        if (embedFace)
        {
            font->m_FontData = ReadFile(kDejaVuSansPath);
            float lineSpacing = 0.0f, ascent = 0.0f;
            if (GetFontFileMetricsAtSize(font->m_FontData, fontSize, lineSpacing, ascent))
            {
                font->m_LineSpacing = lineSpacing;
                font->m_Ascent = ascent;
            }
        }
        else
        {
            font->m_LineSpacing = float(fontSize) * 1.25f;
            font->m_Ascent = float(fontSize) * 0.75f;
        }
        Texture2D* texture = NewTexture();
        font->m_Texture = texture;
        font->OnAfterLoad(1);
        return font;
    }
    // The shared bitmap font of exact metrics (TestFonts.h).
    Font* NewBitmapFont() { return MakeBitmapTestFont(); }
    Texture2D& TextureOf(Font& font) { return *dynamic_cast<Texture2D*>(static_cast<Texture*>(font.m_Texture)); }

    SubUploadDevice glyphDevice;
};
} // namespace texttest
