// Cube maps and volume textures on the ES 3.0 device with real GL textures: every face of an uploaded cube
// map and every slice of a volume read back through a framebuffer of their own, the clamped wrap of a cube
// map, and the built-in textures made on the device.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/Texture3D.h"

namespace
{
struct Pixel
{
    uint8_t r, g, b, a;
};

// Reads (x, y) of one level of a cube face (face ≥ 0) or of a volume slice (layer ≥ 0).
Pixel ReadBack(GLuint name, int face, int layer, int level, int x, int y)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if (face >= 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                               name, level);
    else
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, level, layer);
    Pixel pixel{};
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

class GLES30CubeVolume : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsES2())
            GTEST_SKIP() << "the ES 3.0 device runs on an ES 3 context";
        objectmodeltest::StartObjectModel();
        RegisterGraphicsClasses();
        RunClassRegisterCallbacks();
        shell.api = 3;
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            DestroyBuiltinTexturesForTests();
            objectmodeltest::StopObjectModel();
            SetGfxDevice(nullptr);
            delete device;
            device = nullptr;
            ResetGraphicsCaps();
        }
        GLTest::TearDown();
    }
    template <class T> T* New(int classID)
    {
        auto* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
        object->Reset();
        return object;
    }

    GfxDeviceGLES30* device = nullptr;

private:
    bool m_Started = false;
};

TEST_F(GLES30CubeVolume, EveryFaceOfACubeMapReadsBack)
{
    Cubemap* cube = New<Cubemap>(ClassID::Cubemap);
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 6));
    for (int face = 0; face < 6; ++face)
    {
        uint8_t* data = cube->GetRawImageData() + size_t(face) * size_t(cube->GetCompleteImageSize());
        for (int i = 0; i < 16; ++i)
        {
            data[i * 4 + 0] = uint8_t(40 * face);
            data[i * 4 + 1] = uint8_t(i * 10);
            data[i * 4 + 2] = 200;
            data[i * 4 + 3] = 255;
        }
    }
    cube->SetWrapMode(0);
    cube->ApplyWithMipmaps();
    ASSERT_TRUE(cube->IsUploaded());
    const GLuint name = GetGLTextureName(cube->GetTextureID());
    ASSERT_NE(name, 0u);
    for (int face = 0; face < 6; ++face)
    {
        const Pixel pixel = ReadBack(name, face, -1, 0, 1, 2);
        EXPECT_EQ(pixel.r, 40 * face) << face;
        EXPECT_EQ(pixel.g, 90) << face; // pixel 9 = row 2, column 1
        EXPECT_EQ(pixel.b, 200) << face;
        // The last level (1 × 1) came with the chain the cube map rebuilt.
        EXPECT_EQ(ReadBack(name, face, -1, 2, 0, 0).r, 40 * face) << face;
    }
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
    Pixel white{};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &white);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    glDeleteFramebuffers(1, &framebuffer);
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.a, 255);

    const GLuint cube = GetGLTextureName(GetDefaultTextureIDForDimension(4));
    for (int face = 0; face < 6; ++face)
        EXPECT_EQ(ReadBack(cube, face, -1, 0, 0, 0).g, 128) << face;
    const GLuint volume = GetGLTextureName(GetDefaultTextureIDForDimension(3));
    ASSERT_NE(volume, 0u);
    EXPECT_EQ(ReadBack(volume, -1, 0, 0, 0, 0).b, 128);
}
} // namespace
