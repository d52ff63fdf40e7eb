// Cube maps and volume textures on the ES 3.0 device with real GL textures: every face of an uploaded cube
// map and every slice of a volume read back through a framebuffer of their own, the clamped wrap of a cube
// map, and the built-in textures made on the device.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

namespace
{
using gles30test::Pixel;

// Reads (x, y) of one level of a cube face (face ≥ 0) or of a volume slice (layer ≥ 0).
Pixel ReadBack(GLuint name, int face, int layer, int level, int x, int y)
{
    // Starting from 0 matters: if the helper never set the status, the check below would fail
    // instead of passing by chance.
    GLenum status = 0;
    // GL numbers the six face targets in a row (+X, -X, +Y, -Y, +Z, -Z), so face 3 is -Y. A cube
    // face is passed on with layer -1; a volume read comes in with face -1, and its layer is what
    // counts.
    const Pixel pixel = gles30test::ReadTexturePixel(name, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                                     face >= 0 ? -1 : layer, level, x, y, &status);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and cannot
    // stand in a function that returns a Pixel.
    EXPECT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE));
    return pixel;
}

class GLES30CubeVolume : public GLES30GraphicsTest
{
protected:
    GLES30CubeVolume() : GLES30GraphicsTest(false) {}
    void BeforeObjectModelStops() override { DestroyBuiltinTexturesForTests(); }
    // The cast is unchecked, so T must be the class that classID names. The object is reset before
    // the caller gives it a size or any pixels.
    template <class T> T* New(int classID)
    {
        auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }
};

TEST_F(GLES30CubeVolume, EveryFaceOfACubeMapReadsBack)
{
    Cubemap* cube = New<Cubemap>(ClassID::Cubemap);
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 6));
    for (int face = 0; face < 6; ++face)
    {
        // The faces lie one after another in the raw data. The step is a face's complete image
        // size, not just the 64 bytes of level 0 filled here.
        uint8_t* data = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize());
        for (int i = 0; i < 16; ++i)
        {
            // Red tells the faces apart (0, 40 up to 200) and is constant over a face, so
            // averaging down to the 1 × 1 level keeps it. Green tells the pixels of a face apart.
            data[i * 4 + 0] = uint8_t(40 * face);
            data[i * 4 + 1] = uint8_t(i * 10);
            data[i * 4 + 2] = 200;
            data[i * 4 + 3] = 255;
        }
    }
    // Asks for wrap mode 0 on purpose: the end of the test expects 1 and a clamped GL texture all
    // the same.
    cube->SetWrapMode(0);
    cube->ApplyWithMipmaps();
    ASSERT_TRUE(cube->IsUploaded());
    const GLuint name = GetGLTextureName(cube->GetTextureID());
    ASSERT_NE(name, 0u);
    for (int face = 0; face < 6; ++face)
    {
        // Off the diagonal and off centre, so mix-ups show in green: swapped axes would hit pixel
        // 6 (60), flipped rows pixel 5 (50).
        const Pixel pixel = ReadBack(name, face, -1, 0, 1, 2);
        EXPECT_EQ(pixel.r, 40 * face) << face;
        EXPECT_EQ(pixel.g, 90) << face; // pixel 9 = row 2, column 1
        EXPECT_EQ(pixel.b, 200) << face;
        // The last level (1 × 1) came with the chain the cube map rebuilt.
        EXPECT_EQ(ReadBack(name, face, -1, 2, 0, 0).r, 40 * face) << face;
    }
    // GL answers parameter queries for the bound texture only, so the cube map has to be bound to
    // its target first.
    glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    GLint wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, &wrap);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(cube->GetWrapMode(), 1);
}

TEST_F(GLES30CubeVolume, EverySliceOfAVolumeReadsBack)
{
    ASSERT_TRUE(GetGraphicsCaps().has3DTexture);
    Texture3D* volume = New<Texture3D>(ClassID::Texture3D);
    ASSERT_TRUE(volume->Create(2, 2, 4, kTexFormatRGBA32, false));
    // The colours run by column, then row, then slice: entry slice * 4 + i, 16 in all. Dividing by
    // 255 makes the floats come back as the same byte values.
    std::vector<ColorRGBAf> colors;
    for (int slice = 0; slice < 4; ++slice)
        for (int i = 0; i < 4; ++i)
            colors.emplace_back(float(slice * 60) / 255.0f, float(i * 50) / 255.0f, 1.0f, 1.0f);
    volume->SetPixels(int(colors.size()), colors.data(), 0);
    volume->Apply(false);
    ASSERT_TRUE(volume->IsUploaded());
    const GLuint name = GetGLTextureName(volume->GetTextureID());
    for (int slice = 0; slice < 4; ++slice)
    {
        // Column 1, row 1 is entry 3 of its slice, hence green 3 * 50 = 150, while red gives the
        // slice.
        const Pixel pixel = ReadBack(name, -1, slice, 0, 1, 1);
        EXPECT_EQ(pixel.r, slice * 60) << slice;
        EXPECT_EQ(pixel.g, 150) << slice;
        EXPECT_EQ(pixel.b, 255) << slice;
    }
}

TEST_F(GLES30CubeVolume, BuiltinTexturesAreMadeOnTheDevice)
{
    CreateBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GetGLTextureName(GetWhiteTexture()->GetTextureID()), 0);
    // Zeroed first, so a read that fails and writes nothing cannot pass for white.
    Pixel white{};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    // Deleting a bound framebuffer makes GL fall back to framebuffer 0, so the layer's framebuffer
    // is bound before the deletion.
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.a, 255);

    // Here 4 asks for the cube map and 3, further down, for the volume. Both defaults are expected
    // to be mid-grey, 128.
    const GLuint cube = GetGLTextureName(GetDefaultTextureIDForDimension(4));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(ReadBack(cube, face, -1, 0, 0, 0).g, 128) << face;
    const GLuint volume = GetGLTextureName(GetDefaultTextureIDForDimension(3));
    ASSERT_NE(volume, 0u);
    EXPECT_EQ(ReadBack(volume, -1, 0, 0, 0, 0).b, 128);
}
} // namespace
