/*
 * Brings the ES 3.0 device up and down around each test and reads single texture pixels back with
 * raw GL. Set-up goes from the GL rig through the object model to the device and then, when asked,
 * to back buffer surfaces over the layer drawable's renderbuffers. Tear-down stops the object
 * model first, while the device still exists, then drops the surfaces and the device. The started
 * flag, raised as the last step of set-up, decides whether tear-down has more than the rig to
 * undo.
 */
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/LayerDrawable.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"

void GLES30GraphicsTest::SetUp()
{
    GLTest::SetUp();
    // The skip returns from here, yet the framework still calls TearDown, which then finds
    // m_Started false.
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
    if (m_WithBackBuffer)
    {
        backColor = CreateColorSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_COLOR_ATTACHMENT0),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        backDepth = CreateDepthSurfaceGLES30(nullptr, 0, LayerRenderbuffer(GL_DEPTH_ATTACHMENT),
                                             EglTestContext::kWidth, EglTestContext::kHeight, true, 1, true);
        ASSERT_NE(backColor, nullptr);
        ASSERT_NE(backDepth, nullptr);
        RegisterSurfaceFramebufferGLES30(backColor, backDepth, EglTestContext::Get().GetLayerFramebuffer());
        SetBackbufferSurfacesGLES30(backColor, backDepth);
        device->SetViewport(GfxRect{0, 0, EglTestContext::kWidth, EglTestContext::kHeight});
    }
    m_Started = true;
}

void GLES30GraphicsTest::TearDown()
{
    if (m_Started)
    {
        BeforeObjectModelStops();
        objectmodeltest::StopObjectModel();
        AfterObjectModelStops();
        if (m_WithBackBuffer)
        {
            DestroySurfaceGLES30(backColor);
            DestroySurfaceGLES30(backDepth);
        }
        // The installed device is cleared before the delete, so that it does not point at freed
        // memory.
        SetGfxDevice(nullptr);
        delete device;
        device = nullptr;
        ResetGraphicsCaps();
        if (m_WithBackBuffer)
            glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    }
    GLTest::TearDown();
}

namespace gles30test
{
Pixel ReadTexturePixel(GLuint name, GLenum target, int layer, int level, int x, int y, GLenum* status)
{
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // A negative layer selects the 2D call, the only one that uses target; a slice is attached by
    // its index.
    if (layer < 0)
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, level);
    else
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, name, level, layer);
    if (status != nullptr)
        *status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Zeroed first, because glReadPixels writes nothing when the framebuffer is incomplete; the
    // result is then 0,0,0,0.
    Pixel pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    // Rebinding comes before the delete, since deleting a framebuffer that is still bound resets
    // the binding to 0.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return pixel;
}
} // namespace gles30test
