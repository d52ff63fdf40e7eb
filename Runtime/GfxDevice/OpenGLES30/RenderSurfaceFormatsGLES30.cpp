// The fixed format tables of the ES 3.0 render targets.

#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"

namespace
{
// Indexed directly by render-texture format, so the order of the entries is the mapping and a new
// one can only go at the end. The two 0 entries, at 1 and 3, hold the places of the depth formats
// and keep the later indices right: 4 gives GL_RGB565 and 19 gives GL_R32I.
constexpr GLenum kColorInternalFormats[20] = {
    GL_RGBA8,          0,        GL_RGBA16F, 0,        GL_RGB565, GL_RGBA4, GL_RGB5_A1, GL_RGBA8, GL_RGB10_A2,
    GL_R11F_G11F_B10F, GL_RGBA8, GL_RGBA32F, GL_RG32F, GL_RG16F,  GL_R32F,  GL_R16F,    GL_R8,    GL_RGBA32I,
    GL_RG32I,          GL_R32I};

// One lookup entry: the sized internal format is the key, the pair is what the lookup returns.
struct TransferRow
{
    GLenum internalFormat;
    TransferFormatGLES30 transfer;
};

// OpenGL ES 3.0 checks format and type against the internal format even when glTexImage2D gets no
// pixels, so storage allocation needs a valid pair too. Integer formats need the _INTEGER layouts:
// GL_RGBA8 goes with GL_RGBA, but GL_RGBA8UI with GL_RGBA_INTEGER.
constexpr TransferRow kTransferRows[] = {
    {GL_RGB8, {GL_RGB, GL_UNSIGNED_BYTE}},
    {GL_SRGB8, {GL_RGB, GL_UNSIGNED_BYTE}},
    {GL_RGBA4, {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}},
    {GL_RGB5_A1, {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}},
    {GL_RGBA8, {GL_RGBA, GL_UNSIGNED_BYTE}},
    {GL_SRGB8_ALPHA8, {GL_RGBA, GL_UNSIGNED_BYTE}},
    {GL_RGB10_A2, {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV}},
    {GL_DEPTH_COMPONENT16, {GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT}},
    {GL_DEPTH_COMPONENT24, {GL_DEPTH_COMPONENT, GL_UNSIGNED_INT}},
    {GL_R8, {GL_RED, GL_UNSIGNED_BYTE}},
    {GL_RG8, {GL_RG, GL_UNSIGNED_BYTE}},
    {GL_R16F, {GL_RED, GL_HALF_FLOAT}},
    {GL_R32F, {GL_RED, GL_FLOAT}},
    {GL_RG16F, {GL_RG, GL_HALF_FLOAT}},
    {GL_RG32F, {GL_RG, GL_FLOAT}},
    {GL_R8I, {GL_RED_INTEGER, GL_BYTE}},
    {GL_R8UI, {GL_RED_INTEGER, GL_UNSIGNED_BYTE}},
    {GL_R16I, {GL_RED_INTEGER, GL_SHORT}},
    {GL_R16UI, {GL_RED_INTEGER, GL_UNSIGNED_SHORT}},
    {GL_R32I, {GL_RED_INTEGER, GL_INT}},
    {GL_R32UI, {GL_RED_INTEGER, GL_UNSIGNED_INT}},
    {GL_RG8I, {GL_RG_INTEGER, GL_BYTE}},
    {GL_RG8UI, {GL_RG_INTEGER, GL_UNSIGNED_BYTE}},
    {GL_RG16I, {GL_RG_INTEGER, GL_SHORT}},
    {GL_RG16UI, {GL_RG_INTEGER, GL_UNSIGNED_SHORT}},
    {GL_RG32I, {GL_RG_INTEGER, GL_INT}},
    {GL_RG32UI, {GL_RG_INTEGER, GL_UNSIGNED_INT}},
    {GL_RGBA32F, {GL_RGBA, GL_FLOAT}},
    {GL_RGB32F, {GL_RGB, GL_FLOAT}},
    {GL_RGBA16F, {GL_RGBA, GL_HALF_FLOAT}},
    {GL_RGB16F, {GL_RGB, GL_HALF_FLOAT}},
    {GL_DEPTH24_STENCIL8, {GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8}},
    {GL_R11F_G11F_B10F, {GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV}},
    {GL_RGB9_E5, {GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV}},
    {GL_DEPTH_COMPONENT32F, {GL_DEPTH_COMPONENT, GL_FLOAT}},
    {GL_DEPTH32F_STENCIL8, {GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV}},
    {GL_RGB565, {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}},
    {GL_RGBA32UI, {GL_RGBA_INTEGER, GL_UNSIGNED_INT}},
    {GL_RGB32UI, {GL_RGB_INTEGER, GL_UNSIGNED_INT}},
    {GL_RGBA16UI, {GL_RGBA_INTEGER, GL_UNSIGNED_SHORT}},
    {GL_RGB16UI, {GL_RGB_INTEGER, GL_UNSIGNED_SHORT}},
    {GL_RGBA8UI, {GL_RGBA_INTEGER, GL_UNSIGNED_BYTE}},
    {GL_RGB8UI, {GL_RGB_INTEGER, GL_UNSIGNED_BYTE}},
    {GL_RGBA32I, {GL_RGBA_INTEGER, GL_INT}},
    {GL_RGB32I, {GL_RGB_INTEGER, GL_INT}},
    {GL_RGBA16I, {GL_RGBA_INTEGER, GL_SHORT}},
    {GL_RGB16I, {GL_RGB_INTEGER, GL_SHORT}},
    {GL_RGBA8I, {GL_RGBA_INTEGER, GL_BYTE}},
    {GL_RGB8I, {GL_RGB_INTEGER, GL_BYTE}},
    {GL_R8_SNORM, {GL_RED, GL_BYTE}},
    {GL_RG8_SNORM, {GL_RG, GL_BYTE}},
    {GL_RGB8_SNORM, {GL_RGB, GL_BYTE}},
    {GL_RGBA8_SNORM, {GL_RGBA, GL_BYTE}},
    {GL_RGB10_A2UI, {GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV}},
};
// Adding or dropping a row stops the build until this count is changed as well. Only the number is
// checked, so a repeated internal format would compile.
static_assert(sizeof(kTransferRows) / sizeof(kTransferRows[0]) == 54, "one row per sized transfer format");
} // namespace

GLenum GetColorInternalFormatGLES30(int renderTextureFormat)
{
    // The bound 20 must stay equal to the table's size. Code 4 reads GL_RGB565, code 1 reads the
    // stored 0, and -1 or 20 skips the table and falls back to GL_RGBA8.
    return renderTextureFormat >= 0 && renderTextureFormat < 20 ? kColorInternalFormats[renderTextureFormat]
                                                                : GLenum(GL_RGBA8);
}

GLenum GetDepthTextureInternalFormatGLES30(int depthFormat)
{
    // Depth textures get no stencil bits here, unlike the renderbuffer mapping below: 2 gives
    // GL_DEPTH_COMPONENT24 here and GL_DEPTH24_STENCIL8 there.
    return depthFormat == 1   ? GLenum(GL_DEPTH_COMPONENT16)
           : depthFormat == 2 ? GLenum(GL_DEPTH_COMPONENT24)
                              : 0;
}

GLenum GetDepthRenderbufferInternalFormatGLES30(int depthFormat)
{
    // Format 1 is widened to the same packed 24/8 format as 2, and 0 still yields a stencil-only
    // format, so a 0 result means an unknown code and not "no depth".
    return depthFormat == 0                       ? GLenum(GL_STENCIL_INDEX8)
           : depthFormat == 1 || depthFormat == 2 ? GLenum(GL_DEPTH24_STENCIL8)
                                                  : 0;
}

TransferFormatGLES30 GetTransferFormatGLES30(GLenum internalFormat)
{
    // A linear scan in table order, where the first match wins. It runs when a texture surface is
    // built, not when one is attached.
    for (const TransferRow& row : kTransferRows)
        if (row.internalFormat == internalFormat)
            return row.transfer;
    // GL_STENCIL_INDEX8, for example, has no row and ends here; a format member of 0 marks the
    // miss.
    return TransferFormatGLES30{0, 0};
}
