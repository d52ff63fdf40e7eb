#pragma once

// What both OpenGL ES back ends know about engine texture formats on the GL side: the upload table (GL
// format for linear and sRGB colour, pixel type, the format to fall back to when the GPU cannot take the
// format), the compressed upload sizes, the console line of a software decompression, and the
// texture-ID to GL-name map helpers.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"
#include "Runtime/GfxDevice/TextureFormat.h"

struct GfxDeviceCaps;

struct TextureFormatGLES
{
    GLenum linearFormat; // 0: none
    GLenum srgbFormat;   // 0: none
    GLenum type;         // 0: none (compressed)
    TextureFormat fallback;
};

// The row of a format code; codes without a GL format (and codes outside 0..59) give an empty row with
// fallback 4.
const TextureFormatGLES& GetTextureFormatGLES(TextureFormat format);
// The row's format for a colour space (1 and 2 are sRGB); 0 when there is none.
GLenum GetTextureFormatGLESForColorSpace(TextureFormat format, int colorSpace);
// 10-12, 30-36 and 38-59.
bool IsCompressedTextureFormatGLES(TextureFormat format);

// The format an upload of `format` is made in: the format itself when its row has a GL format, the
// capabilities list it, and the device can take its bytes as they are; else the fallback. Formats 2
// (alpha in the top nibble) and 6 (32-bit float channels) never go as they are: GL's 4-4-4-4 type has red
// in the top nibble and the half-float type takes 2 bytes a channel, so they are converted (to 13 and 4).
TextureFormat ChooseUploadFormatGLES(TextureFormat format, const GfxDeviceCaps& caps);
// The internal format of format 14: GL_BGRA_EXT under GL_EXT_texture_format_BGRA8888 (which wants it),
// GL_RGBA under the Apple extension (which wants that); set by the device from the extensions found.
void SetBGRAInternalFormatGLES(GLenum internalFormat);
GLenum GetInternalFormatGLES(TextureFormat format, int colorSpace);

// Bytes of one compressed level as glCompressedTexImage2D takes it: 4x4 blocks (8 bytes for 10, 34 and 35,
// 16 for 11, 12 and 36), PVRTC by its minimum sizes; other formats as CalculateImageSize.
int CalculateCompressedUploadSizeGLES(int width, int height, TextureFormat format);

// "WARNING: <family> texture format is not supported, decompressing texture\n" for PVRTC, DXT, ETC1 and
// ATC; nothing for other formats.
void PrintDecompressionLineGLES(TextureFormat format);

// The texture name map's GL name of an ID; 0 when absent.
GLuint GetGLTextureName(TextureID texture);
// The ID's GL name, generated and recorded when it has none.
GLuint EnsureGLTextureName(TextureID texture);
void SetGLTextureName(TextureID texture, GLuint name);
void RemoveGLTextureName(TextureID texture);
