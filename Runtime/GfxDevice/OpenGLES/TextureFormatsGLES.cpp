/*
 * Answers how a texture format code is uploaded to GL, from one constant table that is searched by
 * code. An upload first settles its format with ChooseUploadFormatGLES, which weighs the table row
 * against the device capabilities, and then asks for the internal format and the byte size of that
 * result. The BGRA internal format is the one changeable value here, so the device has to set it
 * before uploads ask for it. The remaining functions keep the map from texture IDs to GL names.
 */
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"

#include <algorithm>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureGLNameMap.h"

namespace
{
// Rows 5, 8 and 9 have no GL format and serve to name a fallback: 8 goes to 3 and 9 goes to 1.
struct Row
{
    TextureFormat format;
    TextureFormatGLES value;
};

// The 21 rows with a GL side; every other code has none and falls back to 4.
constexpr Row kRows[] = {
    {1, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 4}},
    {2, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 13}},
    {3, {GL_RGB, GL_SRGB_EXT, GL_UNSIGNED_BYTE, 4}},
    {4, {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_UNSIGNED_BYTE, 4}},
    {5, {0, 0, 0, 4}},
    {6, {GL_RGBA, GL_SRGB_ALPHA_EXT, GL_HALF_FLOAT_OES, 4}},
    {7, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4}},
    {8, {0, 0, 0, 3}},
    {9, {0, 0, 0, 1}},
    {10, {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_NV, 0, 4}},
    {11, {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_NV, 0, 4}},
    {12, {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_NV, 0, 4}},
    {13, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4}},
    {14, {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 4}},
    {30, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 4}},
    {31, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 4}},
    {32, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 4}},
    {33, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 4}},
    {34, {GL_ETC1_RGB8_OES, 0, 0, 4}},
    {35, {GL_ATC_RGB_AMD, 0, 0, 4}},
    {36, {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 4}},
};

constexpr TextureFormatGLES kNoFormat = {0, 0, 0, 4};

GLenum s_BGRAInternalFormat = GL_BGRA_EXT;
} // namespace

const TextureFormatGLES& GetTextureFormatGLES(TextureFormat format)
{
    // The search returns a reference to constant data, so callers may keep it.
    for (const Row& row : kRows)
        if (row.format == format)
            return row.value;
    return kNoFormat;
}

GLenum GetTextureFormatGLESForColorSpace(TextureFormat format, int colorSpace)
{
    const TextureFormatGLES& row = GetTextureFormatGLES(format);
    // The PVRTC, ETC1 and ATC rows have no sRGB format, so colour spaces 1 and 2 give 0 for them.
    return colorSpace == 1 || colorSpace == 2 ? row.srgbFormat : row.linearFormat;
}

bool IsCompressedTextureFormatGLES(TextureFormat format)
{
    return (format >= 10 && format <= 12) || (format >= 30 && format <= 36) || (format >= 38 && format <= 59);
}

TextureFormat ChooseUploadFormatGLES(TextureFormat format, const GfxDeviceCaps& caps)
{
    const TextureFormatGLES& row = GetTextureFormatGLES(format);
    const bool takenAsIs = format != 2 && format != 6;
    // A non-zero GL format proves that the code has a table row, and the count test then keeps the
    // capability array from being read past its end.
    if (row.linearFormat != 0 && takenAsIs && format < TextureFormat(kTextureFormatCount) &&
        caps.supportsTextureFormat[format])
        return format;
    return row.fallback;
}

void SetBGRAInternalFormatGLES(GLenum internalFormat)
{
    s_BGRAInternalFormat = internalFormat;
}

GLenum GetInternalFormatGLES(TextureFormat format, int colorSpace)
{
    // The colour space is ignored for this format.
    if (format == 14)
        return s_BGRAInternalFormat;
    return GetTextureFormatGLESForColorSpace(format, colorSpace);
}

int CalculateCompressedUploadSizeGLES(int width, int height, TextureFormat format)
{
    // Rounds up to whole 4x4 blocks: a 5x5 image has 2 * 2 = 4 blocks, which is 32 bytes at 8
    // bytes a block, and a 1x1 image still takes one block.
    const int blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case 10:
    case 34:
    case 35:
        return blocks * 8;
    case 11:
    case 12:
    case 36:
        return blocks * 16;
    case 30:
    case 31:
        // Works in bits and rounds up to bytes. An 8x8 image gives 8 * max(16, 32) = 256 bits, or
        // 32 bytes.
        return (std::max(height, 8) * std::max(2 * width, 32) + 7) / 8;
    case 32:
    case 33:
        // At 4 bits a pixel the width minimum is 8 pixels, so a 4x4 image also takes 32 bytes, and
        // a 16x16 one takes 16 * 64 / 8 = 128.
        return (std::max(height, 8) * std::max(4 * width, 32) + 7) / 8;
    default:
        return CalculateImageSize(width, height, format);
    }
}

void PrintDecompressionLineGLES(TextureFormat format)
{
    const char* family = nullptr;
    if (format >= 30 && format <= 33)
        family = "PVRTC";
    else if (format >= 10 && format <= 12)
        family = "DXT";
    else if (format == 34)
        family = "ETC";
    else if (format == 35 || format == 36)
        family = "ATC";
    if (family != nullptr)
        PrintfConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
}

GLuint GetGLTextureName(TextureID texture)
{
    if (!IsValidTextureGLNameKey(texture))
        return 0;
    TextureGLNameMap& map = GetTextureGLNameMap();
    // Uses find, so asking for an unknown ID adds no entry to the map.
    const auto found = map.find(texture);
    return found != map.end() ? GLuint(found->second) : 0;
}

GLuint EnsureGLTextureName(TextureID texture)
{
    GLuint name = GetGLTextureName(texture);
    // An ID that is no valid key gets 0 and no GL name is generated, since there would be nowhere
    // to record it.
    if (name == 0 && IsValidTextureGLNameKey(texture))
    {
        glGenTextures(1, &name);
        SetGLTextureName(texture, name);
    }
    return name;
}

void SetGLTextureName(TextureID texture, GLuint name)
{
    if (IsValidTextureGLNameKey(texture))
        GetTextureGLNameMap()[texture] = NativeTextureHandle(name);
}

void RemoveGLTextureName(TextureID texture)
{
    // Drops the map entry only. The GL texture itself is not deleted here.
    if (IsValidTextureGLNameKey(texture))
        GetTextureGLNameMap().erase(texture);
}
