// The shell's Metal entry points while the Metal device is the real device: they reach the device's frame
// and surface operations. The shell's objects come through its callbacks, as the shell hands them over.

#include <gtest/gtest.h>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Runtime/iOS/KavraShellCallbacks.h"

namespace
{
MetalDevice s_Device;
MetalCommandQueue s_Queue;
int s_FrameStarts = 0;

class KavraMetalEntryPoints : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Device = MetalCreateSystemDefaultDevice();
        s_Queue = s_Device.newCommandQueue();
        s_FrameStarts = 0;
        KavraShellCallbacks callbacks;
        callbacks.selectedRenderingAPI = [] { return 4; };
        callbacks.getMetalDevice = [] { return static_cast<void*>(&s_Device); };
        callbacks.getMetalBundle = [] { return static_cast<void*>(&MetalBundle::Shared()); };
        callbacks.getMainMetalSurfaceObject = [] { return static_cast<void*>(&s_Queue); };
        callbacks.initMainDisplayRendering = [](int* width, int* height) {
            *width = 8;
            *height = 4;
        };
        callbacks.startFrameRendering = [] { ++s_FrameStarts; };
        callbacks.osAtLeast8_1 = [] { return false; };
        KavraSetShellCallbacks(&callbacks);
        SetGfxShellServices(&GetShellGfxServices());
        ScopedLogCapture quiet;
        ASSERT_TRUE(InitializeGfxDevice());
        ASSERT_NE(GetRealGfxDeviceMetal(), nullptr);
    }

    void TearDown() override
    {
        GfxDevice* device = &GetGfxDevice();
        SetGfxDevice(nullptr);
        delete device;
        SetGfxShellServices(nullptr);
        KavraSetShellCallbacks(nullptr);
        s_Queue = MetalCommandQueue();
        s_Device = MetalDevice();
    }
};

TEST_F(KavraMetalEntryPoints, TheShellsObjectsReachTheDevice)
{
    IGfxShellServices& shell = GetShellGfxServices();
    MetalDevice device;
    shell.GetMetalDevice(device);
    EXPECT_EQ(device, s_Device);
    MetalCommandQueue queue;
    shell.GetMainMetalCommandQueue(queue);
    EXPECT_EQ(queue, s_Queue);
    EXPECT_EQ(shell.GetMetalBundle(), &MetalBundle::Shared());
    EXPECT_FALSE(shell.OSAtLeast8_1());
    EXPECT_EQ(GetRealGfxDeviceMetal()->GetNativeGfxDevice() != nullptr, true);
}

TEST_F(KavraMetalEntryPoints, AFrameThroughTheEntryPointsDrawsIntoTheDrawable)
{
    MetalTexture drawable = s_Device.newTextureWithDescriptor(
        MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(MetalPixelFormat::BGRA8Unorm, 8, 4, false));
    KavraSurfaceDesc desc = {8, 4, 1, 0};
    void* color = KavraCreateColorSurfaceMTL(nullptr, &drawable, nullptr, &desc);
    void* depth = KavraCreateProxySurfaceMTL(nullptr, false, &desc);
    ASSERT_NE(color, nullptr);
    const auto* surface = static_cast<const RenderSurfaceMetal*>(color);
    EXPECT_EQ(surface->texture, drawable);
    EXPECT_EQ(surface->backBuffer, 1);
    ASSERT_NE(surface->textureID, 0u);
    EXPECT_EQ(GetMetalTextureForID(TextureID(surface->textureID)), drawable);

    KavraStartFrameMTL(color, depth, 1);
    GfxDevice& device = GetGfxDevice();
    device.BeginFrame();
    EXPECT_EQ(s_FrameStarts, 1);
    device.Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
    device.EndFrame();
    device.PresentToScreen();
    auto* buffer = static_cast<MetalCommandBuffer*>(KavraTakeFrameCommandBufferMTL());
    ASSERT_NE(buffer, nullptr);
    buffer->addCompletedHandler([](MetalCommandBuffer) { KavraEndFrameMTL(1); });
    buffer->commit();
    buffer->waitUntilCompleted();
    EXPECT_EQ(buffer->shimFrameLog().passes.size(), 1u);
    delete buffer;
    EXPECT_EQ(KavraTakeFrameCommandBufferMTL(), nullptr);
    EXPECT_EQ(MetalGetCompletedFrameIndex(), 1);
    uint32_t pixel = 0;
    drawable.getBytes(&pixel, 4, MetalRegion::Make2D(7, 3, 1, 1), 0);
    EXPECT_EQ(pixel, 0xFF0000FFu);

    const TextureID id = TextureID(surface->textureID);
    KavraDestroySurfaceMTL(color);
    KavraDestroySurfaceMTL(depth);
    EXPECT_FALSE(GetMetalTextureForID(id));
}
} // namespace
