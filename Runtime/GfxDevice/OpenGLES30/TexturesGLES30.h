#pragma once

// Texture upload of the OpenGL ES 3.0 device: one table says for each engine texture format whether GL
// takes it as it is, after a conversion, or compressed; compressed formats the device cannot take are
// decoded to RGBA through the image services. Every upload prints a warning when it converts or decodes,
// and records the texture's bytes in the tracked-allocation registry. Bad requests (unknown formats, sides,
// data shorter than the levels) get an error and upload nothing.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

class GfxDeviceGLES30;

struct TextureFormatGLES30
{
    enum Kind : uint32_t
    {
        kNotUploadable = 0,
        kNative = 1,
        kConverted = 2,
        kCompressed = 3,
        // 32-bit float channels reordered from A, R, G, B to R, G, B, A (format 6).
        kSwizzledFloat = 4
    };
    uint32_t kind;
    GLenum internalFormat;
    GLenum srgbInternalFormat;
    GLenum format;
    GLenum type;
    uint32_t fallback;
};

// The row of a format code 0..59 on this device (format 14 depends on the BGRA support of the
// capabilities); an empty row outside.
TextureFormatGLES30 GetTextureFormatGLES30(int format);
// 10-12, 30-36 and 41-59.
bool IsCompressedFormatGLES30(int format);
// The internal format an upload names: the sRGB one only for 3, 4 and 10-12 with colour space 1 or 2.
GLenum GetUploadInternalFormatGLES30(int format, int colorSpace);

void UploadTexture2DGLES30(GfxDeviceGLES30& device, TextureID texture, int dimension, const uint8_t* data,
                           int dataSize, int width, int height, int format, int mipCount, int skipMipLevels,
                           int colorSpace);
void UploadTextureSubData2DGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data,
                                  int dataSize, int mipLevel, int x, int y, int width, int height,
                                  int format);
void UploadTextureCubeGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data, int dataSize,
                             int faceDataSize, int faceSize, int format, int mipCount, int colorSpace);
void UploadTexture3DGLES30(GfxDeviceGLES30& device, TextureID texture, const uint8_t* data, int dataSize,
                           int width, int height, int depth, int format, int mipCount);
