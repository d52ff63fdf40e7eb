#include <gtest/gtest.h>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/iOS/KavraEngineInterface.h"

namespace
{
using ShellSurfacesGLES = GLTest;

// With the ES 2.0 device as the real device, the shell's ES 2.0 surface entry points (API codes 1 and 2)
// are the device's: its records, its framebuffer cache, its back buffer.
TEST_F(ShellSurfacesGLES, TheEntryPointsForwardToTheES20Device)
{
    if (!IsES2())
        GTEST_SKIP() << "the ES 2.0 device";
    shell.api = 2;
    GfxDevice* device = nullptr;
    {
        ScopedLogCapture quiet;
        device = CreateGfxDeviceGLES20();
    }
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    ASSERT_NE(GetRealGfxDeviceGLES20(), nullptr);

    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    void* color = KavraCreateColorSurfaceGLES(2, nullptr, 0, 0, 64, 64, true, 1, true);
    void* depth = KavraCreateDepthSurfaceGLES(1, nullptr, 0, 0, 64, 64, true, 1, true);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(KavraGetSurfaceWidth(color), 64);
    EXPECT_EQ(static_cast<RenderSurfaceGLES2*>(depth)->format, 2u);
    KavraRegisterSurfaceFramebuffer(2, color, depth, layer);
    KavraSetBackbufferSurfacesGLES(2, color, depth);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    unsigned char rgba[4];
    EglTestContext::Get().ReadPixel(3, 3, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(device->GetBackBufferColorSurface()->width, 64u);

    // Other API codes keep the stand-in records.
    void* other = KavraCreateColorSurfaceGLES(3, nullptr, 0, 0, 16, 8, true, 1, true);
    EXPECT_EQ(KavraGetSurfaceHeight(other), 8);
    KavraDestroyColorSurfaceGLES(3, other);

    KavraDestroyColorSurfaceGLES(2, color);
    KavraDestroyDepthSurfaceGLES(2, depth);
    SetGfxDevice(nullptr);
    delete device;
}
// With the ES 3.0 device as the real device, every API code other than 1 and 2 reaches its surface paths;
// codes 1 and 2 keep the stand-in records.
TEST_F(ShellSurfacesGLES, TheEntryPointsForwardToTheES30Device)
{
    if (IsES2())
        GTEST_SKIP() << "the ES 3.0 device";
    shell.api = 3;
    GfxDevice* device = nullptr;
    {
        ScopedLogCapture quiet;
        device = CreateGfxDeviceGLES30();
    }
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    ASSERT_NE(GetRealGfxDeviceGLES30(), nullptr);

    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    void* color = KavraCreateColorSurfaceGLES(3, nullptr, 0, 0, 64, 64, true, 1, true);
    void* depth = KavraCreateDepthSurfaceGLES(0, nullptr, 0, 0, 64, 64, true, 1, true);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(KavraGetSurfaceWidth(color), 64);
    KavraRegisterSurfaceFramebuffer(3, color, depth, layer);
    KavraSetBackbufferSurfacesGLES(3, color, depth);
    auto* real = static_cast<GfxDeviceGLES30*>(device);
    ASSERT_NE(real->GetBackbufferFramebuffer(), nullptr);
    EXPECT_EQ(real->GetBackbufferFramebuffer()->GetName(), layer);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    unsigned char rgba[4];
    EglTestContext::Get().ReadPixel(3, 3, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(device->GetBackBufferColorSurface()->width, 64u);

    // Codes 1 and 2 keep the stand-in records.
    void* other = KavraCreateColorSurfaceGLES(2, nullptr, 0, 0, 16, 8, true, 1, true);
    EXPECT_EQ(KavraGetSurfaceHeight(other), 8);
    KavraDestroyColorSurfaceGLES(2, other);

    KavraDestroyColorSurfaceGLES(3, color);
    KavraDestroyDepthSurfaceGLES(3, depth);
    EXPECT_EQ(real->GetBackbufferFramebuffer(), nullptr);
    SetGfxDevice(nullptr);
    delete device;
    glBindFramebuffer(GL_FRAMEBUFFER, layer);
}
} // namespace

namespace
{
FinalBlitSource s_BlitSource{};
int s_Blits = 0;
void FakeFinalBlit(const FinalBlitSource& source)
{
    s_BlitSource = source;
    ++s_Blits;
}

// The final blit over the ES 3.0 device: the screen buffer cleared to transparent black, the target
// registered under the blit texture's ID, the drawing left to the installed function (the image
// filters' blit), depth writes off.
TEST_F(ShellSurfacesGLES, TheFinalBlitClearsRegistersTheTargetAndDrawsThroughTheSeamES30)
{
    if (IsES2())
        GTEST_SKIP() << "the ES 3.0 device";
    shell.api = 3;
    GfxDevice* device = nullptr;
    {
        ScopedLogCapture quiet;
        device = CreateGfxDeviceGLES30();
    }
    ASSERT_NE(device, nullptr);
    SetGfxDevice(device);
    const GLuint layer = EglTestContext::Get().GetLayerFramebuffer();
    void* color = KavraCreateColorSurfaceGLES(3, nullptr, 0, 0, 64, 64, true, 1, true);
    void* depth = KavraCreateDepthSurfaceGLES(3, nullptr, 0, 0, 64, 64, true, 1, true);
    KavraRegisterSurfaceFramebuffer(3, color, depth, layer);
    KavraSetBackbufferSurfacesGLES(3, color, depth);
    device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    GLuint target = 0;
    glGenTextures(1, &target);

    // Without a blit function the screen keeps the clear.
    s_Blits = 0;
    KavraBlitToBackbufferGLES(target, 32, 16, 64, 64);
    unsigned char rgba[4];
    EglTestContext::Get().ReadPixel(5, 5, rgba);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[3], 0);
    EXPECT_EQ(s_Blits, 0);

    SetFinalBlitFunction(&FakeFinalBlit);
    KavraBlitToBackbufferGLES(target, 32, 16, 64, 64);
    SetFinalBlitFunction(nullptr);
    ASSERT_EQ(s_Blits, 1);
    EXPECT_EQ(s_BlitSource.width, 32);
    EXPECT_EQ(s_BlitSource.height, 16);
    EXPECT_EQ(s_BlitSource.texelWidth, 1.0f / 32.0f);
    EXPECT_EQ(s_BlitSource.texelHeight, 1.0f / 16.0f);
    EXPECT_NE(s_BlitSource.texture, 0u);
    EXPECT_EQ(device->GetNativeTextureID(s_BlitSource.texture), target);

    glDeleteTextures(1, &target);
    KavraDestroyColorSurfaceGLES(3, color);
    KavraDestroyDepthSurfaceGLES(3, depth);
    SetGfxDevice(nullptr);
    delete device;
}
} // namespace
