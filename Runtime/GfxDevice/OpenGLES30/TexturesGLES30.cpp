/*
 * Turns engine texture data into GL ES 3.0 upload calls, rewriting pixels on the CPU where the
 * format table or the device's capabilities call for it. An upload normally validates format and
 * data, looks up the format's row, picks a path from it, binds the texture on unit 0 and only then
 * hands pixels to GL. 2D images and cube faces share UploadLevels, while sub-rectangles and 3D
 * textures carry their own versions of the paths. Rewritten pixels go through a scratch buffer
 * local to the call. The 2D upload also records its size on the device, and later sub-rectangle
 * uploads take their bounds from it.
 */
#include "Runtime/GfxDevice/OpenGLES30/TexturesGLES30.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Utilities/StringUtility.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace
{
using Row = TextureFormatGLES30;

// CheckFormat turns away this zero kind, so a code with this row ends in an error before any GL
// call.
constexpr Row kEmpty{Row::kNotUploadable, 0, 0, 0, 0, 0};
constexpr Row Native(GLenum internal, GLenum srgb, GLenum format, GLenum type)
{
    return Row{Row::kNative, internal, srgb, format, type, 0};
}
// The GL values stay 0 because the upload takes them from the fallback's row. That row is looked
// up once, not followed further, so a fallback must itself be native: 2 goes to 13, 5 to 4 and 8
// to 3.
constexpr Row Converted(uint32_t fallback)
{
    return Row{Row::kConverted, 0, 0, 0, 0, fallback};
}
// Format and type stay 0, since the compressed GL calls are given the internal format and a byte
// count instead.
constexpr Row Compressed(GLenum internal, GLenum srgb = 0)
{
    return Row{Row::kCompressed, internal, srgb, 0, 0, 0};
}

// Rows 2, 6, 14 (see GetTextureFormatGLES30), 17 and 37 differ from a plain reading of GL's formats: 2 keeps
// alpha in the top nibble where GL's 4-4-4-4 type has red, so it is converted to 13; 6 holds 32-bit floats,
// which are reordered and stay 32-bit; 17 (half floats, R, G, B, A) goes as it is; 37 is no format code.
constexpr Row kRows[60] = {
    kEmpty,
    Native(GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE),
    Converted(13),
    Native(GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE),
    Native(GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE),
    Converted(4),
    Row{Row::kSwizzledFloat, GL_RGBA32F, 0, GL_RGBA, GL_FLOAT, 0},
    Native(GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5),
    Converted(3),
    Native(GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE),
    Compressed(GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT),
    Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT),
    Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT),
    Native(GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4),
    kEmpty, // 14: by the capabilities
    kEmpty,
    kEmpty,
    Native(GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT),
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    Compressed(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG),
    Compressed(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG),
    Compressed(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG),
    Compressed(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG),
    Compressed(GL_COMPRESSED_RGB8_ETC2),
    Compressed(GL_ATC_RGB_AMD),
    Compressed(GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD),
    kEmpty,
    kEmpty,
    kEmpty,
    kEmpty,
    Compressed(GL_COMPRESSED_R11_EAC),
    Compressed(GL_COMPRESSED_SIGNED_R11_EAC),
    Compressed(GL_COMPRESSED_RG11_EAC),
    Compressed(GL_COMPRESSED_SIGNED_RG11_EAC),
    Compressed(GL_COMPRESSED_RGB8_ETC2),
    Compressed(GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2),
    Compressed(GL_COMPRESSED_RGBA8_ETC2_EAC),
    Compressed(GL_COMPRESSED_RGBA_ASTC_4x4_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_5x5_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_6x6_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_8x8_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_10x10_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_12x12_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_4x4_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_5x5_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_6x6_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_8x8_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_10x10_KHR),
    Compressed(GL_COMPRESSED_RGBA_ASTC_12x12_KHR),
};

// 10-12, 30-36, 41-59.
constexpr uint64_t kCompressedMask =
    (uint64_t(7) << 10) | (uint64_t(0x7F) << 30) | (((uint64_t(1) << 19) - 1) << 41);

// Infinity cannot equal a finite bias; BindForUpload passes it as the last argument of SetTexture.
constexpr float kNoBias = std::numeric_limits<float>::infinity();

// Chosen once per upload, before the level loop. kAsIs covers native and compressed rows alike, so
// code on that path still has to test the row's kind to pick the GL call.
enum class Path
{
    kAsIs,
    kConvert,
    kSwizzle,
    kDecompress
};

void ErrorFormatNotSupported(int format)
{
    ErrorString(FormatString("Format not supported: %d!", format));
}

// The path of a format with its console warning (once per upload call).
Path ChoosePath(int format, const Row& row)
{
    // The capability array is indexed by the format, so the code must have passed CheckFormat.
    // Format 47 gives kDecompress on a device without support for it; with support it falls
    // through both later tests and gives kAsIs.
    if (IsCompressedFormatGLES30(format) && !GetGraphicsCaps().supportsTextureFormat[format])
    {
        PrintfConsole("WARNING: %s compressed texture format not supported, decompressing!\n",
                      GetCompressedTextureFamilyName(TextureFormat(format)));
        return Path::kDecompress;
    }
    if (row.kind == Row::kConverted)
    {
        PrintfConsole("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      int(row.fallback));
        return Path::kConvert;
    }
    return row.kind == Row::kSwizzledFloat ? Path::kSwizzle : Path::kAsIs;
}

// Halves with rounding down and stops at 1: a 20 x 5 image has levels 20 x 5, 10 x 2, 5 x 1, 2 x 1
// and 1 x 1. Shifting in two steps gives the same sides as shifting once, so a chain whose first
// levels are skipped can be treated as a chain of its own.
int LevelSide(int side, int level)
{
    return std::max(1, side >> level);
}

// Sides rounded up to the decoder's block multiple (at least 4).
int DecodeSide(int side, int format)
{
    const int multiple = std::max(4, TextureFormatMinDecompressSize(TextureFormat(format)));
    // With a multiple of 4, a side of 5 becomes (5 + 3) / 4 * 4 = 8 and a side of 1 becomes 4.
    return (std::max(side, 1) + multiple - 1) / multiple * multiple;
}

// Bytes of levels 0..levels-1 of a w x h (x d) chain; -1 when a level has no size or the sum is too big.
int64_t ChainBytes(int width, int height, int depth, int format, int levels)
{
    int64_t total = 0;
    for (int level = 0; level < levels; ++level)
    {
        // Depth shrinks with the level too; 2D and cube callers pass 1, which stays 1. At 4 bytes
        // per pixel, three levels of a 4 x 4 x 4 texture take 256 + 32 + 4 = 292 bytes.
        const uint64_t bytes =
            CalculateImageSize64(LevelSide(width, level), LevelSide(height, level), TextureFormat(format)) *
            uint64_t(LevelSide(depth, level));
        // Each level is capped before the cast and the sum, because the upload code holds the size
        // of a single level in an int.
        if (bytes == 0 || bytes > uint64_t(INT32_MAX))
            return -1;
        total += int64_t(bytes);
    }
    return total <= int64_t(INT32_MAX) ? total : -1;
}

// Uploads call this before they choose a path: ChoosePath uses the format as an array index and
// expects a row with a usable kind.
bool CheckFormat(int format)
{
    if (format < 0 || format >= 60 || GetTextureFormatGLES30(format).kind == Row::kNotUploadable)
    {
        ErrorFormatNotSupported(format);
        return false;
    }
    return true;
}

// Sides, level count and data length of a chain; mipCount is cut to the levels the sides have.
bool CheckChain(const uint8_t* data, int64_t dataSize, int width, int height, int depth, int format,
                int& mipCount)
{
    // A side of zero or less has to stop here, because LevelSide would turn it into 1 and give a
    // size to a chain that does not exist.
    if (width <= 0 || height <= 0 || depth <= 0)
    {
        ErrorString(
            FormatString("Texture size %dx%dx%d is not valid: nothing uploaded", width, height, depth));
        return false;
    }
    const int maxLevels = CalculateMipMapCount(width, height, depth);
    // Too many levels is not a failure: the error is printed, the caller's count is lowered
    // through the reference and the upload goes on. A count of zero or less is not raised and
    // stops at the next test.
    if (mipCount > maxLevels)
    {
        ErrorString(FormatString("Texture of %dx%d has %d mip levels; only %d are uploaded", width, height,
                                 mipCount, maxLevels));
        mipCount = maxLevels;
    }
    if (mipCount < 1)
    {
        ErrorString(FormatString("Texture has %d mip levels: nothing uploaded", mipCount));
        return false;
    }
    // Computed from the lowered count, so no data is demanded for surplus levels.
    const int64_t needed = ChainBytes(width, height, depth, format, mipCount);
    if (needed < 0)
    {
        ErrorString(FormatString("Texture of %dx%d in format %d is too large: nothing uploaded", width,
                                 height, format));
        return false;
    }
    // Only data that is too short is refused; extra bytes after the last level are accepted and
    // ignored.
    if (data == nullptr || dataSize < needed)
    {
        ErrorString(FormatString("Texture data is %lld bytes, its levels need %lld: nothing uploaded",
                                 static_cast<long long>(dataSize), static_cast<long long>(needed)));
        return false;
    }
    return true;
}

// Names the texture when needed and binds it on unit 0 (unit 0 made active even when it already held it).
void BindForUpload(GfxDeviceGLES30& device, TextureID texture, int dimension)
{
    // The GL name has to exist before the binding below can refer to it.
    EnsureGLTextureName(texture);
    device.SetTexture(kShaderFragment, 0, 0, texture, dimension, kNoBias);
    // The glTexImage and glTexParameter calls act on the active unit, so without this they would
    // change the texture of whichever unit was active last.
    device.SelectActiveTextureUnitGLES30(0);
    // Rows are tightly packed here, while GL's default alignment is 4: a row of three GL_RGB byte
    // pixels has 9 bytes, and GL would step 12 and skew the image.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// The destination must already be large enough for the image in the fallback format. A missing
// image service, a view that is not valid and a refused blit all end in the same error and false.
bool ConvertImage(const uint8_t* source, int width, int height, int format, int fallback,
                  uint8_t* destination)
{
    IGfxImageServices* images = GetGfxImageServices();
    // Both views are built from a mutable pointer, hence the cast. Each takes its row bytes from
    // its own format, as the two formats can differ in pixel size.
    const ImageReference sourceView(width, height, TextureFormatRowBytes(width, TextureFormat(format)),
                                    TextureFormat(format), const_cast<uint8_t*>(source));
    const ImageReference destinationView(width, height, TextureFormatRowBytes(width, TextureFormat(fallback)),
                                         TextureFormat(fallback), destination);
    if (images != nullptr && sourceView.IsValid() && destinationView.IsValid() &&
        images->BlitImage(destinationView, sourceView))
        return true;
    ErrorString(FormatString("Texture format %d could not be converted to format %d", format, fallback));
    return false;
}

// A, R, G, B 32-bit floats to R, G, B, A.
void SwizzleARGBFloat(const uint8_t* source, size_t pixels, uint8_t* destination)
{
    for (size_t pixel = 0; pixel < pixels; ++pixel)
    {
        float argb[4];
        // Copied through a local array because the source is a plain byte pointer with no promise
        // of float alignment.
        std::memcpy(argb, source + pixel * 16, 16);
        // Input 1.0, 0.2, 0.4, 0.6 comes out as 0.2, 0.4, 0.6, 1.0.
        const float rgba[4] = {argb[1], argb[2], argb[3], argb[0]};
        std::memcpy(destination + pixel * 16, rgba, 16);
    }
}

// The destination must hold decodeWidth * decodeHeight pixels of 4 bytes, with both sides taken
// from DecodeSide. A missing image service counts as a failed decode, and the error text is left
// to the caller.
bool Decompress(int format, int width, int height, const uint8_t* source, int sourceBytes, int decodeWidth,
                int decodeHeight, uint8_t* destination)
{
    IGfxImageServices* images = GetGfxImageServices();
    return images != nullptr && images->DecompressImage(uint32_t(format), width, height, source, sourceBytes,
                                                        decodeWidth, decodeHeight, destination);
}

// Uploads the levels of one 2D image (or cube face) by the path; returns the bytes given to GL.
size_t UploadLevels(GLenum target, int format, const Row& row, Path path, bool srgb, int width, int height,
                    int levels, const uint8_t* data, std::vector<uint8_t>& scratch)
{
    size_t bytes = 0;
    const TextureFormat source = TextureFormat(format);
    if (path == Path::kDecompress)
    {
        // The pixels are RGBA by now, so the internal format depends on the colour space alone and
        // not on the source's row.
        const GLenum internal = srgb ? GLenum(GL_SRGB8_ALPHA8) : GLenum(GL_RGBA8);
        // Sized for the first level, whose rounded sides are the largest, so one buffer serves the
        // whole chain. With a multiple of 4, a 10 x 6 level needs 12 * 8 * 4 = 384 bytes.
        scratch.assign(size_t(DecodeSide(width, format)) * size_t(DecodeSide(height, format)) * 4, 0);
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSide(width, level), h = LevelSide(height, level);
            const int dw = DecodeSide(w, format), dh = DecodeSide(h, format);
            const int sourceBytes = CalculateImageSize(w, h, source);
            if (!Decompress(format, w, h, data, sourceBytes, dw, dh, scratch.data()))
                ErrorString(FormatString("Decompressing level %d failed!", level));
            // The decoder writes rows of the rounded width; GL reads the level's rows out of them.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, dw != w ? dw : 0);
            // GL gets the level's true sides, not the rounded ones: with w = 5 and dw = 8 it reads
            // 5 pixels of a row and steps 8 to the next.
            glTexImage2D(target, level, GLint(internal), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
            // Counts the rounded image: 5 x 5 decoded as 8 x 8 adds 256 bytes, not 100.
            bytes += size_t(dw) * size_t(dh) * 4;
            data += sourceBytes;
        }
        // The row length is GL context state; left set, it would skew the next upload whose rows
        // are tightly packed.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        return bytes;
    }
    if (path == Path::kConvert)
    {
        const Row fallback = GetTextureFormatGLES30(int(row.fallback));
        // Asked for the fallback's code, since a converted row has no internal format of its own.
        // Format 5 in sRGB goes through 4 to GL_SRGB8_ALPHA8; format 2 goes through 13 to GL_RGBA4
        // in either colour space.
        const GLenum internal = GetUploadInternalFormatGLES30(int(row.fallback), srgb ? 1 : 0);
        scratch.resize(size_t(CalculateImageSize(width, height, TextureFormat(row.fallback))));
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSide(width, level), h = LevelSide(height, level);
            ConvertImage(data, w, h, format, int(row.fallback), scratch.data());
            glTexImage2D(target, level, GLint(internal), w, h, 0, fallback.format, fallback.type,
                         scratch.data());
            bytes += size_t(CalculateImageSize(w, h, TextureFormat(row.fallback)));
            // The source advances by its own format's size, while the byte count above uses the
            // fallback's.
            data += CalculateImageSize(w, h, source);
        }
        return bytes;
    }
    if (path == Path::kSwizzle)
    {
        // 16 bytes are four 32-bit floats; the first level is the largest, so later ones fit.
        scratch.resize(size_t(width) * size_t(height) * 16);
        for (int level = 0; level < levels; ++level)
        {
            const int w = LevelSide(width, level), h = LevelSide(height, level);
            SwizzleARGBFloat(data, size_t(w) * size_t(h), scratch.data());
            glTexImage2D(target, level, GLint(row.internalFormat), w, h, 0, row.format, row.type,
                         scratch.data());
            bytes += size_t(w) * size_t(h) * 16;
            data += CalculateImageSize(w, h, source);
        }
        return bytes;
    }
    const GLenum internal = GetUploadInternalFormatGLES30(format, srgb ? 1 : 0);
    for (int level = 0; level < levels; ++level)
    {
        const int w = LevelSide(width, level), h = LevelSide(height, level);
        const int size = CalculateImageSize(w, h, source);
        // The compressed call must be told its byte count, while the plain one works it out from
        // the sides, format and type.
        if (row.kind == Row::kCompressed)
            glCompressedTexImage2D(target, level, internal, w, h, 0,
                                   CalculateCompressedUploadSizeGLES(w, h, source), data);
        else
            glTexImage2D(target, level, GLint(internal), w, h, 0, row.format, row.type, data);
        bytes += size_t(size);
        data += size;
    }
    return bytes;
}

// UploadLevels passes its flag on as colour space 1 or 0, so 1 has to stay an sRGB value and 0 a
// linear one.
bool IsSRGBColorSpace(int colorSpace)
{
    return colorSpace == 1 || colorSpace == 2;
}
} // namespace

// Returned by value, because the row of format 14 is put together from the capabilities at the
// time of the call.
TextureFormatGLES30 GetTextureFormatGLES30(int format)
{
    if (format < 0 || format >= 60)
        return kEmpty;
    if (format == kTexFormatBGRA32)
    {
        // With a BGRA extension GL takes the bytes as they are; else they are converted to RGBA.
        if (GetGraphicsCaps().supportsTextureFormat[kTexFormatBGRA32])
            return Native(GetInternalFormatGLES(kTexFormatBGRA32, 0), 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE);
        return Converted(kTexFormatRGBA32);
    }
    return kRows[format];
}

bool IsCompressedFormatGLES30(int format)
{
    // The bound of 64 keeps the shift within the mask's width, so a code that has not been checked
    // can be asked about as well.
    return format >= 0 && format < 64 && ((kCompressedMask >> format) & 1u) != 0;
}

GLenum GetUploadInternalFormatGLES30(int format, int colorSpace)
{
    const Row row = GetTextureFormatGLES30(format);
    // These are the codes whose table rows carry an sRGB value. For another code the sRGB column
    // is 0, which GL would not accept as an internal format.
    const bool srgbFormat = format == 3 || format == 4 || (format >= 10 && format <= 12);
    return srgbFormat && IsSRGBColorSpace(colorSpace) ? row.srgbInternalFormat : row.internalFormat;
}

// The whole chain is validated, skipped levels included, since the data pointer walks over them.
// For 256 x 128 with five levels and two skipped, GL gets 64 x 32 as its level 0 and three levels
// in all.
void UploadTexture2DGLES30(GfxDeviceGLES30& device, TextureID texture, int dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipMipLevels,
                           int colorSpace)
{
    if (dimension != 2)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", dimension));
        return;
    }
    if (!CheckFormat(format) || !CheckChain(data, dataSize, width, height, 1, format, mipCount))
        return;
    const Row row = GetTextureFormatGLES30(format);
    const Path path = ChoosePath(format, row);
    BindForUpload(device, texture, 2);
    // CheckChain has left mipCount at 1 or more, so the clamp range is valid and at least one
    // level remains: a request to skip 9 of 5 levels skips 4.
    const int skip = std::clamp(skipMipLevels, 0, mipCount - 1);
    for (int level = 0; level < skip; ++level)
        data += CalculateImageSize(LevelSide(width, level), LevelSide(height, level), TextureFormat(format));
    const int baseWidth = LevelSide(width, skip), baseHeight = LevelSide(height, skip);
    const int levels = mipCount - skip;
    std::vector<uint8_t> scratch;
    const size_t bytes = UploadLevels(GL_TEXTURE_2D, format, row, path, IsSRGBColorSpace(colorSpace),
                                      baseWidth, baseHeight, levels, data, scratch);
    // GL's default maximum level expects a chain down to 1 x 1, and a shorter one would be
    // incomplete under mipmapped filtering. Three levels give 2 here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // The earlier record is taken out before the new one goes in. The new size is that of the data
    // given to GL, after any conversion or decoding.
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    RegisterTrackedAllocation(texture, bytes, &device, __FILE__, __LINE__);
    // Holds the sides after skipping, so the mip level of a later sub-rectangle counts from the
    // first uploaded level, not from the first level in the source data.
    device.GetUploadedSizes()[texture] = GfxDeviceGLES30::UploadedSize{baseWidth, baseHeight, levels};
}

// Replaces part of a level that already has storage. The format describes the incoming data and
// takes the same row and path as in a full upload; the tracked allocation stays as it was because
// no storage is created.
void UploadTextureSubData2DGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data,
                                  int dataSize, int mipLevel, int x, int y, int width, int height, int format)
{
    if (!CheckFormat(format))
        return;
    // Has to come before BindForUpload, which would create a name and so hide that the texture has
    // no level to write into.
    if (GetGLTextureName(texture) == 0)
    {
        ErrorString(FormatString("Texture %u has no storage for a sub-rectangle: nothing uploaded",
                                 unsigned(texture)));
        return;
    }
    bool inside = width > 0 && height > 0 && x >= 0 && y >= 0 && mipLevel >= 0;
    const auto known = device.GetUploadedSizes().find(texture);
    // The level's bounds are tested only when a size is on record; without one, the sign tests
    // above decide alone.
    if (inside && known != device.GetUploadedSizes().end())
    {
        const int levelWidth = LevelSide(known->second.width, mipLevel);
        const int levelHeight = LevelSide(known->second.height, mipLevel);
        // Subtracting from the level's side avoids an overflow in x + width. On a level 64 wide, a
        // rectangle 16 wide may start at 0 to 48.
        inside = mipLevel < known->second.mipCount && x <= levelWidth - width && y <= levelHeight - height;
    }
    if (!inside)
    {
        ErrorString(
            FormatString("Texture rectangle (%d, %d, %d, %d) is outside mip level %d: nothing uploaded", x, y,
                         width, height, mipLevel));
        return;
    }
    const int needed = CalculateImageSize(width, height, TextureFormat(format));
    if (data == nullptr || needed <= 0 || dataSize < needed)
    {
        ErrorString(FormatString("Texture data is %d bytes, the rectangle needs %d: nothing uploaded",
                                 dataSize, needed));
        return;
    }
    const Row row = GetTextureFormatGLES30(format);
    const Path path = ChoosePath(format, row);
    BindForUpload(device, texture, 2);
    std::vector<uint8_t> scratch;
    switch (path)
    {
    case Path::kDecompress:
    {
        const int dw = DecodeSide(width, format), dh = DecodeSide(height, format);
        scratch.assign(size_t(dw) * size_t(dh) * 4, 0);
        if (!Decompress(format, width, height, data, needed, dw, dh, scratch.data()))
            ErrorString("Decompressing texture data failed!");
        glPixelStorei(GL_UNPACK_ROW_LENGTH, dw != width ? dw : 0);
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        scratch.data());
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        break;
    }
    case Path::kConvert:
    {
        const Row fallback = GetTextureFormatGLES30(int(row.fallback));
        scratch.resize(size_t(CalculateImageSize(width, height, TextureFormat(row.fallback))));
        // Returning before the GL call leaves the rectangle's old pixels in place.
        if (!ConvertImage(data, width, height, format, int(row.fallback), scratch.data()))
            return;
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, fallback.format, fallback.type,
                        scratch.data());
        break;
    }
    case Path::kSwizzle:
        scratch.resize(size_t(width) * size_t(height) * 16);
        SwizzleARGBFloat(data, size_t(width) * size_t(height), scratch.data());
        glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, scratch.data());
        break;
    case Path::kAsIs:
        if (row.kind == Row::kCompressed)
            glCompressedTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.internalFormat,
                                      CalculateCompressedUploadSizeGLES(width, height, TextureFormat(format)),
                                      data);
        else
            glTexSubImage2D(GL_TEXTURE_2D, mipLevel, x, y, width, height, row.format, row.type, data);
        break;
    }
}

void UploadTextureCubeGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int faceSize, int format, int mipCount, int colorSpace)
{
    // Checks one face as a square 2D chain against faceDataSize; a lowered mipCount then holds for
    // all six faces.
    if (!CheckFormat(format) || !CheckChain(data, faceDataSize, faceSize, faceSize, 1, format, mipCount))
        return;
    // Multiplied in 64 bits: six faces of 400,000,000 bytes make 2,400,000,000, which an int
    // cannot hold.
    if (int64_t(dataSize) < int64_t(faceDataSize) * 6)
    {
        ErrorString(FormatString("Cube map data is %d bytes, six faces of %d need more: nothing uploaded",
                                 dataSize, faceDataSize));
        return;
    }
    const Row row = GetTextureFormatGLES30(format);
    const Path path = ChoosePath(format, row);
    BindForUpload(device, texture, 4);
    std::vector<uint8_t> scratch;
    size_t bytes = 0;
    // GL numbers the face targets in a row as +X, -X, +Y, -Y, +Z, -Z, so the data must hold the
    // faces in that order. Faces start faceDataSize apart, even when their levels need less.
    for (int face = 0; face < 6; ++face)
        bytes += UploadLevels(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), format, row, path,
                              IsSRGBColorSpace(colorSpace), faceSize, faceSize, mipCount,
                              data + size_t(face) * size_t(faceDataSize), scratch);
    // Set once on the cube map target, since the parameter belongs to the whole texture and not to
    // a face.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    RegisterTrackedAllocation(texture, bytes, &device, __FILE__, __LINE__);
}

// There is no colour space argument: the internal format comes straight from the row or the
// fallback's row, so the sRGB one is not used.
void UploadTexture3DGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data, int dataSize,
                           int width, int height, int depth, int format, int mipCount)
{
    if (!CheckFormat(format))
        return;
    // No level is given to GL for these formats, but after the error the texture still gets a
    // name, a maximum level and a record of 0 bytes.
    if (IsCompressedFormatGLES30(format))
    {
        ErrorString("Compressed 3D textures are not supported!");
        // This branch returns before CheckChain, so it has to test the sides and count itself
        // before computing the maximum level.
        if (width <= 0 || height <= 0 || depth <= 0 || mipCount < 1)
            return;
        mipCount = std::min(mipCount, CalculateMipMapCount(width, height, depth));
        BindForUpload(device, texture, 3);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
        UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
        RegisterTrackedAllocation(texture, 0, &device, __FILE__, __LINE__);
        return;
    }
    if (!CheckChain(data, dataSize, width, height, depth, format, mipCount))
        return;
    const Row row = GetTextureFormatGLES30(format);
    const Path path = ChoosePath(format, row);
    BindForUpload(device, texture, 3);
    const TextureFormat source = TextureFormat(format);
    std::vector<uint8_t> scratch;
    size_t bytes = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        const int w = LevelSide(width, level), h = LevelSide(height, level), d = LevelSide(depth, level);
        const size_t sliceBytes = size_t(CalculateImageSize(w, h, source));
        const uint8_t* pixels = data;
        // These values suit data passed as it is; the branches below replace what they change.
        // kDecompress cannot occur here, because compressed formats have already returned.
        GLenum internal = row.internalFormat, glFormat = row.format, type = row.type;
        size_t levelBytes = sliceBytes * size_t(d);
        if (path == Path::kConvert)
        {
            const Row fallback = GetTextureFormatGLES30(int(row.fallback));
            const size_t fallbackSlice = size_t(CalculateImageSize(w, h, TextureFormat(row.fallback)));
            scratch.resize(fallbackSlice * size_t(d));
            // ConvertImage handles a 2D image, so a level is converted slice by slice, with
            // separate strides for the source and fallback formats.
            for (int slice = 0; slice < d; ++slice)
                ConvertImage(data + sliceBytes * size_t(slice), w, h, format, int(row.fallback),
                             scratch.data() + fallbackSlice * size_t(slice));
            pixels = scratch.data();
            internal = fallback.internalFormat;
            glFormat = fallback.format;
            type = fallback.type;
            levelBytes = fallbackSlice * size_t(d);
        }
        else if (path == Path::kSwizzle)
        {
            scratch.resize(size_t(w) * size_t(h) * size_t(d) * 16);
            // Slices lie one after another and each pixel is handled alone, so the whole level
            // goes through in one pass.
            SwizzleARGBFloat(data, size_t(w) * size_t(h) * size_t(d), scratch.data());
            pixels = scratch.data();
        }
        glTexImage3D(GL_TEXTURE_3D, level, GLint(internal), w, h, d, 0, glFormat, type, pixels);
        bytes += levelBytes;
        // Advances by the source's size, which can differ from levelBytes after a conversion.
        data += sliceBytes * size_t(d);
    }
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    UnregisterTrackedAllocation(texture, __FILE__, __LINE__);
    RegisterTrackedAllocation(texture, bytes, &device, __FILE__, __LINE__);
}
