#pragma once

// The engine's pixel formats (TextureFormat codes 1-59; 0 is no format) with their size rules and the
// format sets every texture, image and device routine tests. All functions are pure.

#include <cstdint>

using TextureFormat = uint32_t;

enum : TextureFormat
{
    kTexFormatNone = 0,
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatBGR24 = 8,
    kTexFormatAlphaLum16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatRGBA4444 = 13,
    kTexFormatBGRA32 = 14,
    kTexFormatRGBAHalf = 17,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
    kTexFormatETC1_RGB = 34,
    kTexFormatATC_RGB4 = 35,
    kTexFormatATC_RGBA8 = 36,
    kTexFormatEAC_R = 41,
    kTexFormatEAC_R_SIGNED = 42,
    kTexFormatEAC_RG = 43,
    kTexFormatEAC_RG_SIGNED = 44,
    kTexFormatETC2_RGB = 45,
    kTexFormatETC2_RGBA1 = 46,
    kTexFormatETC2_RGBA8 = 47,
    kTexFormatASTC1_4x4 = 48,
    kTexFormatASTC1_12x12 = 53,
    kTexFormatASTC2_4x4 = 54,
    kTexFormatASTC2_12x12 = 59,
    kTexFormatCodeCount = 60, // codes 0-59
};

// Bytes of one pixel: the uncompressed formats' size, 0 for compressed and undefined codes.
int TextureFormatBytesPerPixel(TextureFormat format);
// width × bytes per pixel.
int TextureFormatRowBytes(int width, TextureFormat format);
// Spare bytes at the end of every image buffer, so that vector pixel loops may read past the last pixel.
constexpr int ImageAllocationPadding()
{
    return 16;
}

// 1-14, 17, 30-36 and 38-59.
bool IsValidTextureFormat(TextureFormat format);
// 10-12, 30-36, 38-47 and 48-59.
bool IsCompressedTextureFormat(TextureFormat format);
// The compressed set without DXT: 30-36 and 38-59.
bool IsCompressedNonDXTTextureFormat(TextureFormat format);
// 10-12.
bool IsDXTTextureFormat(TextureFormat format);
// Formats whose pixels an ImageReference or Image holds: 1-8, 13, 14 and 17.
bool IsImageViewTextureFormat(TextureFormat format);
// Block formats of 8-byte blocks (10, 34, 35, 41, 42, 45, 46); every other block format uses 16 bytes.
bool IsEightByteBlockTextureFormat(TextureFormat format);
// 8 or 16 by the set above.
int TextureFormatBlockBytes(TextureFormat format);
// Data sizes are rounded up to a multiple of this: 4 for 10-12, 34-36 and 41-47, else 1.
int TextureFormatBlockSize(TextureFormat format);
// Least side of a mip level or software decompression buffer, and the multiple such a buffer is rounded
// to: 16 for 30-31, 8 for 32-33, 4 for 10-12, 34-36 and 41-47, else 1.
int TextureFormatMinDecompressSize(TextureFormat format);
// The compressed family as the device layer reports it: "DXT", "PVRTC", "ETC1", "ATC", "EAC", "ETC2" or
// "UNKNOWN".
const char* GetCompressedTextureFamilyName(TextureFormat format);

// Bytes of one image. The 4×4-block formats (10-12, 34-36, 41-47) take ceil(w/4)·ceil(h/4) blocks, the
// bytes the decoders and block copies address; PVRTC takes at least 16×8 (2 bpp) or 8×8 (4 bpp) pixels;
// ASTC ceil(w/b)·ceil(h/b)·16. 0 for codes 38-40, undefined codes and non-positive sides.
int CalculateImageSize(int width, int height, TextureFormat format);
// As CalculateImageSize in 64 bits, never overflowing for any int sides.
uint64_t CalculateImageSize64(int width, int height, TextureFormat format);
// As CalculateImageSize, with RGB24 and BGR24 sized as ARGB32 (devices that keep them at 4 bytes).
int CalculateDeviceImageSize(int width, int height, TextureFormat format);
// 1 + floor(log2(max(width, height, depth))); 1 for sides below 1.
int CalculateMipMapCount(int width, int height, int depth);
// Sum over levels 0 … mipCount−1 of CalculateImageSize(max(1, w >> i), max(1, h >> i)); 0 for a zero
// side or mipCount ≤ 0.
int CalculateImageMipMapSize(int width, int height, TextureFormat format, int mipCount);
uint64_t CalculateImageMipMapSize64(int width, int height, TextureFormat format, int mipCount);
// With CalculateMipMapCount(width, height, 1) levels.
int CalculateImageMipMapSize(int width, int height, TextureFormat format);
// Byte offset of a mip level inside one image's chain.
int CalculateMipMapOffset(int width, int height, TextureFormat format, int mipLevel);
