/*
 * Checks the lookups that turn the engine's format numbers and GL's sized internal formats into GL
 * enums. The first test covers render target colour and depth formats, the second the format and
 * type pair that goes with a sized internal format, and the third the upload rows, the compressed
 * ranges and the sRGB choice. The second test also allocates textures in the fixture's context, so
 * GL itself judges the pairs. The third writes the shared graphics caps, because the answer for
 * format 14 depends on them.
 */
#include "Runtime/GfxDevice/Tests/GLES30Device/DeviceTestSupportGLES30.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/TexturesGLES30.h"

namespace
{
using GLES30Formats = GLES30DeviceTest;

TEST_F(GLES30Formats, RenderTargetFormatTables)
{
    // A result of 0 means that the number has no colour format, as for 1 and 3. The number -1 is
    // no table index, yet it has to give GL_RGBA8, the same as format 0.
    const std::pair<int, GLenum> colors[] = {{0, GL_RGBA8},    {1, 0},           {2, GL_RGBA16F},
                                             {3, 0},           {4, GL_RGB565},   {5, GL_RGBA4},
                                             {6, GL_RGB5_A1},  {8, GL_RGB10_A2}, {9, GL_R11F_G11F_B10F},
                                             {11, GL_RGBA32F}, {16, GL_R8},      {19, GL_R32I},
                                             {20, GL_RGBA8},   {25, GL_RGBA8},   {-1, GL_RGBA8}};
    for (const auto& [format, internal] : colors)
        EXPECT_EQ(GetColorInternalFormatGLES30(format), internal) << format;
    // The index is the depth format number. The two tables can't stand in for each other: format 0
    // has no depth texture but does have a stencil-only renderbuffer, and format 1 is 16 bits deep
    // as a texture but packed 24-bit depth with stencil as a renderbuffer.
    const GLenum depthTexture[] = {0, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT24, 0};
    const GLenum depthRenderbuffer[] = {GL_STENCIL_INDEX8, GL_DEPTH24_STENCIL8, GL_DEPTH24_STENCIL8, 0};
    for (int format = 0; format < 4; ++format)
    {
        EXPECT_EQ(GetDepthTextureInternalFormatGLES30(format), depthTexture[format]) << format;
        EXPECT_EQ(GetDepthRenderbufferInternalFormatGLES30(format), depthRenderbuffer[format]) << format;
    }
    // A negative number has to be caught before it can index a table.
    EXPECT_EQ(GetDepthRenderbufferInternalFormatGLES30(-1), 0u);
}

TEST_F(GLES30Formats, TransferPairsAllocateEverySizedFormatWithoutAnError)
{
    struct Case
    {
        GLenum internal, format, type;
    };
    // The last two rows expect a pair of zeros, which is how the lookup says that it has no entry.
    // GL_RGBA is there because it is an unsized base format.
    const Case cases[] = {
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
        {GL_RGB10_A2UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV},
        {GL_RG16F, GL_RG, GL_HALF_FLOAT},
        {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
        {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV},
        {GL_R8_SNORM, GL_RED, GL_BYTE},
        {GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT},
        {GL_STENCIL_INDEX8, 0, 0},
        {GL_RGBA, 0, 0},
    };
    for (const Case& c : cases)
    {
        const TransferFormatGLES30 transfer = GetTransferFormatGLES30(c.internal);
        // Hex output lets a failing value be matched with the GL headers, which write their enums
        // that way.
        EXPECT_EQ(transfer.format, c.format) << std::hex << c.internal;
        EXPECT_EQ(transfer.type, c.type) << std::hex << c.internal;
    }
    // Every row is a combination GL accepts: a 4x4 allocation of each raises no error.
    const GLenum sized[] = {GL_RGB8,
                            GL_SRGB8,
                            GL_RGBA4,
                            GL_RGB5_A1,
                            GL_RGBA8,
                            GL_SRGB8_ALPHA8,
                            GL_RGB10_A2,
                            GL_DEPTH_COMPONENT16,
                            GL_DEPTH_COMPONENT24,
                            GL_R8,
                            GL_RG8,
                            GL_R16F,
                            GL_R32F,
                            GL_RG16F,
                            GL_RG32F,
                            GL_R8I,
                            GL_R8UI,
                            GL_R16I,
                            GL_R16UI,
                            GL_R32I,
                            GL_R32UI,
                            GL_RG8I,
                            GL_RG8UI,
                            GL_RG16I,
                            GL_RG16UI,
                            GL_RG32I,
                            GL_RG32UI,
                            GL_RGBA32F,
                            GL_RGB32F,
                            GL_RGBA16F,
                            GL_RGB16F,
                            GL_DEPTH24_STENCIL8,
                            GL_R11F_G11F_B10F,
                            GL_RGB9_E5,
                            GL_DEPTH_COMPONENT32F,
                            GL_DEPTH32F_STENCIL8,
                            GL_RGB565,
                            GL_RGBA32UI,
                            GL_RGB32UI,
                            GL_RGBA16UI,
                            GL_RGB16UI,
                            GL_RGBA8UI,
                            GL_RGB8UI,
                            GL_RGBA32I,
                            GL_RGB32I,
                            GL_RGBA16I,
                            GL_RGB16I,
                            GL_RGBA8I,
                            GL_RGB8I,
                            GL_R8_SNORM,
                            GL_RG8_SNORM,
                            GL_RGB8_SNORM,
                            GL_RGBA8_SNORM,
                            GL_RGB10_A2UI};
    // Breaks the build when a row is added or dropped without changing the count, so the list
    // can't shrink unnoticed.
    static_assert(sizeof(sized) / sizeof(sized[0]) == 54);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    for (GLenum internal : sized)
    {
        const TransferFormatGLES30 transfer = GetTransferFormatGLES30(internal);
        // The null pointer asks for storage without pixels, but GL still checks that the three
        // enums go together. Reading the error after each allocation also clears it, so a failure
        // is reported for its own row and not for a later one.
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(internal), 4, 4, 0, transfer.format, transfer.type, nullptr);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << std::hex << internal;
    }
    glDeleteTextures(1, &texture);
    // The raw calls above changed the texture binding without the device knowing, so its record of
    // GL state is dropped.
    device->InvalidateState();
}

TEST_F(GLES30Formats, UploadTableRowsAndTheCompressedSet)
{
    const auto kind = [](int format) { return GetTextureFormatGLES30(format).kind; };
    EXPECT_EQ(kind(0), TextureFormatGLES30::kNotUploadable);
    EXPECT_EQ(kind(2), TextureFormatGLES30::kConverted);
    // The fallback is the number of the format to convert to: 2 goes to 13, just as 14 goes to 4
    // at the end of this test.
    EXPECT_EQ(GetTextureFormatGLES30(2).fallback, 13u);
    EXPECT_EQ(kind(5), TextureFormatGLES30::kConverted);
    EXPECT_EQ(kind(6), TextureFormatGLES30::kSwizzledFloat);
    EXPECT_EQ(GetTextureFormatGLES30(6).internalFormat, GLenum(GL_RGBA32F));
    EXPECT_EQ(GetTextureFormatGLES30(17).internalFormat, GLenum(GL_RGBA16F));
    EXPECT_EQ(GetTextureFormatGLES30(17).type, GLenum(GL_HALF_FLOAT));
    // 37 lies just past the compressed run 30 to 36, 60 just past 41 to 59, and -3 is below the
    // table. None may pick up a neighbouring row.
    EXPECT_EQ(kind(37), TextureFormatGLES30::kNotUploadable);
    EXPECT_EQ(kind(60), TextureFormatGLES30::kNotUploadable);
    EXPECT_EQ(kind(-3), TextureFormatGLES30::kNotUploadable);
    // Going up to 63 covers both sides of each run: 9 and 13, 29 and 37, 40 and 60 must all come
    // out false.
    for (int format = 0; format < 64; ++format)
    {
        const bool compressed = (format >= 10 && format <= 12) || (format >= 30 && format <= 36) ||
                                (format >= 41 && format <= 59);
        EXPECT_EQ(IsCompressedFormatGLES30(format), compressed) << format;
    }
    // sRGB only for 3, 4 and 10-12, and only for colour spaces 1 and 2.
    EXPECT_EQ(GetUploadInternalFormatGLES30(4, 1), GLenum(GL_SRGB8_ALPHA8));
    EXPECT_EQ(GetUploadInternalFormatGLES30(4, 2), GLenum(GL_SRGB8_ALPHA8));
    EXPECT_EQ(GetUploadInternalFormatGLES30(4, 0), GLenum(GL_RGBA8));
    EXPECT_EQ(GetUploadInternalFormatGLES30(3, 1), GLenum(GL_SRGB8));
    EXPECT_EQ(GetUploadInternalFormatGLES30(12, 1), GLenum(GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT));
    // 33 is compressed but outside the sRGB set, so colour space 1 leaves it linear; 7 shows the
    // same for an uncompressed format.
    EXPECT_EQ(GetUploadInternalFormatGLES30(33, 1), GLenum(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG));
    EXPECT_EQ(GetUploadInternalFormatGLES30(7, 1), GLenum(GL_RGB565));
    // BGRA: as it is with the extension, else converted to RGBA.
    GetGraphicsCaps().supportsTextureFormat[14] = true;
    EXPECT_EQ(GetTextureFormatGLES30(14).format, GLenum(GL_BGRA_EXT));
    // The lookup reads the caps on each call, so flipping the flag changes the row at once. The
    // flag stays false when the test ends.
    GetGraphicsCaps().supportsTextureFormat[14] = false;
    EXPECT_EQ(kind(14), TextureFormatGLES30::kConverted);
    EXPECT_EQ(GetTextureFormatGLES30(14).fallback, 4u);
}
} // namespace
