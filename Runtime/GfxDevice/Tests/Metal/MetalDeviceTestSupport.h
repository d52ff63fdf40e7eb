#pragma once

// A fake shell over our Metal layer's device and a queue, a recorder of the rendering layer's calls, and a
// fixture that makes the Metal device through InitializeGfxDevice with a back buffer and runs frames the
// way the shell does (start, engine frame, present, take the command buffer, completion handler, commit).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/MetalShim/MetalShim.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/Metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/TexEnvServices.h"

class FakeMetalShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return 4; }
    void SendFrameStats() override { ++statsSent; }
    // With hasDevice cleared, the caller receives an empty device, which lets a test act out a
    // system without Metal.
    void GetMetalDevice(MetalDevice& out) override { out = hasDevice ? device : MetalDevice(); }
    MetalBundle* GetMetalBundle() override { return &MetalBundle::Shared(); }
    void GetMainMetalCommandQueue(MetalCommandQueue& out) override { out = queue; }
    void InitMainDisplayRendering(int& w, int& h) override
    {
        w = width;
        h = height;
    }
    void StartFrameRendering() override { ++frameStarts; }
    bool OSAtLeast8_1() override { return atLeast8_1; }

    MetalDevice device = MetalCreateSystemDefaultDevice();
    // Made from device, so it must stay declared after it.
    MetalCommandQueue queue = device.newCommandQueue();
    bool hasDevice = true;
    bool atLeast8_1 = true;
    int width = 16;
    int height = 8;
    int statsSent = 0;
    int frameStarts = 0;
};

// Keeps the arguments of each call in call order, so a test can check what the device asked of the
// rendering layer.
class RecordingRendering : public IGfxRenderingServices
{
public:
    struct QuadClear
    {
        uint32_t flags;
        ColorRGBAf color;
    };
    void SetWindowRect(float x, float y, float w, float h) override { windowRects.push_back({x, y, w, h}); }
    void ClearWithQuad(uint32_t flags, const ColorRGBAf& color) override { quadClears.push_back({flags, color}); }

    std::vector<std::vector<float>> windowRects;
    std::vector<QuadClear> quadClears;
};

// First line of every captured text.
inline std::vector<std::string> FirstLines(const ScopedLogCapture& capture)
{
    std::vector<std::string> lines;
    for (const std::string& text : capture.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    return lines;
}

// Searches first lines only; a match further down in a multi-line text is not found.
inline bool AnyLineContains(const ScopedLogCapture& capture, const std::string& part)
{
    for (const std::string& line : FirstLines(capture))
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

inline MetalTexture NewTexture(MetalPixelFormat format, uint64_t width, uint64_t height, uint64_t samples = 1,
                               uint64_t levels = 1)
{
    MetalTextureDescriptor d;
    // More than one sample needs the multisample texture type.
    d.textureType = samples > 1 ? MetalTextureType::Type2DMultisample : MetalTextureType::Type2D;
    d.pixelFormat = format;
    d.width = width;
    d.height = height;
    d.sampleCount = samples;
    d.mipmapLevelCount = levels;
    return MetalCreateSystemDefaultDevice().newTextureWithDescriptor(d);
}

class MetalDeviceFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both services are registered before InitializeGfxDevice, so that they are in place while
        // the device is created.
        SetGfxShellServices(&shell);
        SetGfxRenderingServices(&rendering);
        {
            // The inner scope ends this capture right after initialisation, so its texts do not
            // mix with those a test captures itself.
            ScopedLogCapture quiet;
            ASSERT_TRUE(InitializeGfxDevice());
        }
        device = GetRealGfxDeviceMetal();
        ASSERT_NE(device, nullptr);
        // The display's surfaces, as the shell makes them for a drawable.
        color = InitRenderSurfaceMTL(nullptr, true, 0, shell.width, shell.height, 1, true, 0);
        color->texture = NewTexture(MetalPixelFormat::BGRA8Unorm, uint64_t(shell.width), uint64_t(shell.height));
        depth = InitRenderSurfaceMTL(nullptr, false, 0, shell.width, shell.height, 1, true, 0);
        depth->texture = NewTexture(MetalPixelFormat::Depth32Float, uint64_t(shell.width), uint64_t(shell.height));
        // The depth format has no stencil part, so stencil gets a texture of its own on the same
        // surface.
        depth->secondTexture = NewTexture(MetalPixelFormat::Stencil8, uint64_t(shell.width), uint64_t(shell.height));
    }

    void TearDown() override
    {
        // Held command buffers have to be let go first, or the waits below might not return.
        MetalShimTesting::SetCompletionDelay(nullptr);
        MetalShimTesting::ReleaseDelayed();
        for (MetalCommandBuffer& buffer : inFlight)
            buffer.waitUntilCompleted();
        inFlight.clear();
        // The combiners are deleted through the device, so this comes before the device itself
        // goes.
        if (sampledUnits != nullptr)
            device->DeleteTextureCombiners(sampledUnits);
        GfxDevice* made = device;
        // The global pointer is cleared before the deletion, so it does not refer to a destroyed
        // device. The services are unregistered last and stay available while the device shuts
        // down.
        SetGfxDevice(nullptr);
        delete made;
        DestroyRenderSurfaceMTL(color);
        DestroyRenderSurfaceMTL(depth);
        SetGfxRenderingServices(nullptr);
        SetGfxShellServices(nullptr);
    }

    void StartFrame()
    {
        // Incremented before use, so the first frame of a test is number 1. Tests that reason
        // about ring chunks rely on this.
        ++frame;
        MetalStartFrame(color, depth, frame);
        device->BeginFrame();
    }

    // Ends the engine frame and presents; the command buffer is committed with the shell's completion
    // handler. Waits for it unless asked not to; returns it.
    MetalCommandBuffer EndFrame(bool wait = true)
    {
        // The engine frame ends and is presented before the command buffer is taken, and the
        // handler is added before the commit, as Metal requires.
        device->EndFrame();
        device->PresentToScreen();
        MetalCommandBuffer buffer = MetalTakeCommandBuffer();
        // Captured by value: an unwaited frame may complete after frame has moved on, and must
        // still report its own number.
        const int index = frame;
        buffer.addCompletedHandler([index](MetalCommandBuffer) { MetalFrameCompleted(index); });
        buffer.commit();
        if (wait)
            buffer.waitUntilCompleted();
        else
            inFlight.push_back(buffer);
        return buffer;
    }

    // A render-texture colour surface with its own texture ID.
    RenderSurfaceHandle MakeColorSurface(int width, int height, int samples = 1, uint32_t flags = 0, int format = 0)
    {
        return device->CreateRenderColorSurface(device->CreateTextureID(), width, height, samples, 1, 2, format, flags);
    }
    RenderSurfaceHandle MakeDepthSurface(int width, int height, int samples = 1, int depthFormat = 2)
    {
        return device->CreateRenderDepthSurface(device->CreateTextureID(), width, height, samples, 2, depthFormat, 0);
    }

    // Texture units 0 .. count - 1 in use on the fixed-function path (each modulates its texture with the
    // previous stage), so the generated program reads their coordinates.
    void SampleTextureUnits(int count)
    {
        // Static, so the pointer handed to CreateTextureCombiners stays valid after this function
        // returns.
        static ShaderCombinerStage stages[8];
        BuiltinTextureBinding textures[8];
        Vector4f colors[8];
        // Fills all eight entries, although only the first count stages are passed on as in use.
        for (int unit = 0; unit < 8; ++unit)
        {
            stages[unit].colorCombiner = stages[unit].alphaCombiner = 1u << 8 | 1u << 16 | 1u << 24;
            textures[unit].SetDefault();
            colors[unit] = Vector4f(0, 0, 0, 0);
        }
        // Replaces the combiners of an earlier call, so a test may call this once per frame and
        // TearDown has one set left to delete.
        if (sampledUnits != nullptr)
            device->DeleteTextureCombiners(sampledUnits);
        sampledUnits = device->CreateTextureCombiners(count, stages, nullptr, false, false);
        device->SetTextureCombinersThreadable(sampledUnits, textures, colors);
    }

    // The services are members of the fixture, so they outlive the device, which TearDown deletes.
    FakeMetalShell shell;
    RecordingRendering rendering;
    GfxDeviceMetal* device = nullptr;
    RenderSurfaceMetal* color = nullptr;
    RenderSurfaceMetal* depth = nullptr;
    int frame = 0;
    // Command buffers committed without waiting; TearDown waits for each of them.
    std::vector<MetalCommandBuffer> inFlight;
    TextureCombinersHandle sampledUnits = nullptr;
};
