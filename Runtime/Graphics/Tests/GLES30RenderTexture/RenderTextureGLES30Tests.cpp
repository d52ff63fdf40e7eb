// Render textures on the ES 3.0 device with real surfaces: a texture cleared through the device and read
// back from its GL texture, a four-sample texture whose edge pixels resolve to intermediate values when the
// back buffer is made active again, and a grab of a known clear of the back buffer.

#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"

namespace
{
GLuint LayerRenderbuffer(GLenum attachment)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return GLuint(name);
}

struct Pixel
{
    uint8_t r, g, b, a;
};

// Level 0 of a render texture's GL texture at (x, y), through a framebuffer of its own.
Pixel ReadTexturePixel(const RenderTexture& texture, int x, int y)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           GetGLTextureName(texture.GetTextureID()), 0);
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}

class GLES30RenderTexture : public GLTest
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
        backColor = CreateColorSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_COLOR_ATTACHMENT0),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        backDepth = CreateDepthSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_DEPTH_ATTACHMENT),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        ASSERT_NE(backColor, nullptr);
        ASSERT_NE(backDepth, nullptr);
        RegisterSurfaceFramebufferGLES30(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
        SetBackbufferSurfacesGLES30(backColor, backDepth);
        device->SetViewport(GfxRect{0, 0, EglTestContext::kWidth, EglTestContext::kHeight});
        m_Started = true;
    }
    void TearDown() override
    {
        if (m_Started)
        {
            RenderTexture::SetActive(nullptr);
            objectmodeltest::StopObjectModel(); // render textures release their surfaces through the device
            DestroySurfaceGLES30(backColor);
            DestroySurfaceGLES30(backDepth);
            SetGfxDevice(nullptr);
            delete device;
            device = nullptr;
            ResetGraphicsCaps();
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
        }
        GLTest::TearDown();
    }
    RenderTexture& NewRenderTexture(int width, int height)
    {
        auto* texture = static_cast<RenderTexture*>(
            Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->OnAfterLoad(0);
        return *texture;
    }

    GfxDeviceGLES30* device = nullptr;
    RenderSurfaceHandle backColor = nullptr;
    RenderSurfaceHandle backDepth = nullptr;

private:
    bool m_Started = false;
};

TEST_F(GLES30RenderTexture, AClearedTextureReadsBackItsColour)
{
    ASSERT_TRUE(RenderTexture::IsSupported());
    RenderTexture& texture = NewRenderTexture(32, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    EXPECT_TRUE(texture.IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(), &texture);
    GfxRect viewport;
    device->GetViewport(viewport);
    EXPECT_EQ(viewport.width, 32);
    EXPECT_EQ(viewport.height, 16);
    device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{31, 15}, std::pair{16, 8}})
    {
        const Pixel pixel = ReadTexturePixel(texture, x, y);
        EXPECT_EQ(pixel.r, 0);
        EXPECT_EQ(pixel.g, 0);
        EXPECT_EQ(pixel.b, 255);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30RenderTexture, FourSamplesResolveIntoTheTextureWhenTheTargetIsLeft)
{
    if (!GetGraphicsCaps().hasMultiSample)
        GTEST_SKIP() << "the context has no multisampling";
    RenderTexture& texture = NewRenderTexture(64, 64);
    texture.SetAntiAliasing(4);
    texture.SetDepthFormat(0);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    if (!GetGraphicsCaps().hasMultiSampleRTT)
    {
        EXPECT_NE(texture.GetResolveSurfaceHandle(), nullptr);
    }
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    device->SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // A triangle whose long edge runs diagonally across the target.
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device->ImmediateVertex(-1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, -1.0f, 0.0f);
    device->ImmediateVertex(1.0f, 1.0f, 0.0f);
    device->ImmediateEnd();
    // Leaving the target resolves it.
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    int intermediate = 0;
    int white = 0;
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 64; ++y)
        {
            const Pixel pixel = ReadTexturePixel(texture, x, y);
            if (pixel.r > 20 && pixel.r < 235)
                ++intermediate;
            else if (pixel.r >= 235)
                ++white;
        }
    EXPECT_GT(intermediate, 30);
    EXPECT_LT(intermediate, 200);
    EXPECT_GT(white, 1500);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLES30RenderTexture, AGrabCopiesTheClearedBackBuffer)
{
    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    device->Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    RenderTexture& texture = NewRenderTexture(16, 16);
    const uint32_t grabs = RenderTexture::GetGrabCount();
    texture.GrabPixels(-4, 0, 64, 64);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);
    const Pixel pixel = ReadTexturePixel(texture, 5, 5);
    EXPECT_EQ(pixel.r, 255);
    EXPECT_EQ(pixel.g, 0);
    EXPECT_EQ(pixel.b, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
} // namespace
