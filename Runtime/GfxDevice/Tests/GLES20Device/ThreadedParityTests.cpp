// The threaded device over the ES 2.0 back end: the same scripted frames through the back end itself,
// through the client whose worker thread owns the context, and through the client without a worker
// thread give byte-identical read-backs and equal statistics.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"

namespace
{
// Hands the test context from thread to thread the way the shell hands its context: made current on
// the calling thread, or released there.
class HandOverShell : public FakeGLShell
{
public:
    void MakeMainContextCurrent() override { EglTestContext::Get().Bind(); }
    void ClearCurrentContext() override { EglTestContext::Get().Unbind(); }
    void SendFrameStats() override { presents.fetch_add(1); }
    std::atomic<int> presents{0};
};

// The layer drawable's records, registered as the back buffer of each device the factory makes.
RenderSurfaceGLES2* s_BackColor = nullptr;
RenderSurfaceGLES2* s_BackDepth = nullptr;
std::atomic<int> s_FactoryThreads{0};

GfxDevice* MakeES2WithBackBuffer()
{
    GfxDevice* device = CreateGfxDeviceGLES20();
    if (device == nullptr)
        return nullptr;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_BackColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true, 1,
                                          true);
    s_BackDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true, 1,
                                          true);
    RegisterSurfaceFramebufferGLES2(s_BackColor, s_BackDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES2(s_BackColor, s_BackDepth);
    SetGfxDevice(previous);
    return device;
}

// What a run produces.
struct Readbacks
{
    std::vector<std::vector<uint8_t>> screens;
    std::vector<std::vector<uint8_t>> targets;
    std::vector<bool> results;
    int drawCalls = -1;
};

// An 8x8 RGBA pattern that differs per frame.
std::vector<uint8_t> Pattern(int frame, int size)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            uint8_t* p = &pixels[(size_t(y) * size + x) * 4];
            p[0] = uint8_t(x * 31 + frame * 7);
            p[1] = uint8_t(y * 29);
            p[2] = uint8_t((x ^ y) * 17 + frame);
            p[3] = 255;
        }
    return pixels;
}

// Three frames of clears, scissored clears, a render texture written by a clear, a sub-upload and a grab
// of the back buffer, a large upload (bulk-sized for a small ring), read-backs of both targets.
void ScriptedFrames(GfxDevice& device, Readbacks& out)
{
    const GfxRect whole{0, 0, EglTestContext::kWidth, EglTestContext::kHeight};
    for (int frame = 0; frame < 3; ++frame)
    {
        device.BeginFrame();
        device.SetViewport(whole);
        device.Clear(kGfxClearAll, ColorRGBAf(0.1f * float(frame), 0.5f, 0.25f, 1.0f), 1.0f, 0);
        device.SetScissorRect(GfxRect{8 + frame, 8, 16, 12});
        device.Clear(kGfxClearColor, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        device.DisableScissor();

        const TextureID colorID = device.CreateTextureID();
        RenderSurfaceHandle color = device.CreateRenderColorSurface(colorID, 32, 32, 1, 0, 2, 0, 0);
        RenderSurfaceHandle depth = device.CreateRenderDepthSurface(0, 32, 32, 1, 2, 2, 0);
        device.SetRenderTargets(1, &color, depth, 0, -1);
        device.SetViewport(GfxRect{0, 0, 32, 32});
        device.Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f), 1.0f, 0);
        const std::vector<uint8_t> patch = Pattern(frame, 8);
        device.UploadTextureSubData2D(colorID, patch.data(), int(patch.size()), 0, 20, 20, 8, 8, kTexFormatRGBA32, 0);

        RenderSurfaceHandle back = device.GetBackBufferColorSurface();
        device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, -1);
        device.SetViewport(whole);
        device.GrabIntoRenderTexture(color, nullptr, 4, 4, 16, 16);

        // An unrelated texture large enough to travel as bulk data through a 64 KiB ring.
        const TextureID big = device.CreateTextureID();
        const std::vector<uint8_t> bigPixels = Pattern(frame, 128);
        device.UploadTexture2D(big, 2, bigPixels.data(), int(bigPixels.size()), 128, 128, kTexFormatRGBA32, 1, 0,
                               0, 0, 0);
        device.DeleteTexture(big);

        device.SetRenderTargets(1, &color, depth, 0, -1);
        std::vector<uint8_t> target(32 * 32 * 4, 0xCD);
        ImageReference image(32, 32, 32 * 4, kTexFormatRGBA32, target.data());
        out.results.push_back(device.ReadbackImage(image, 0, 0, 32, 32, 0, 0));
        out.targets.push_back(std::move(target));

        device.SetRenderTargets(1, &back, device.GetBackBufferDepthSurface(), 0, -1);
        std::vector<uint8_t> screen(size_t(EglTestContext::kWidth) * EglTestContext::kHeight * 4, 0xCD);
        out.results.push_back(device.CaptureScreenshot(0, 0, EglTestContext::kWidth, EglTestContext::kHeight,
                                                       screen.data()));
        out.screens.push_back(std::move(screen));

        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
        device.FreeTextureID(colorID);
        device.FreeTextureID(big);
        device.EndFrame();
        device.PresentFrame();
    }
    // The threaded client answers with the snapshot of the previous synchronise command.
    device.SynchronizeStats();
    device.FinishRendering();
    device.SynchronizeStats();
    out.drawCalls = device.GetFrameStats().drawCounters[GfxDeviceStats::kDrawCalls];
}

class ThreadedES2Parity : public GLTest
{
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (!IsES2())
            GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
        handOver.api = 2;
        SetGfxShellServices(&handOver);
        SetGfxImageServices(&images);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeES2WithBackBuffer);
    }
    void TearDown() override
    {
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        SetGfxImageServices(nullptr);
        SetGfxThreadingMode(0);
        // The context is back on this thread whatever ran.
        EglTestContext::Get().MakeCurrent();
        GLTest::TearDown();
    }

    Readbacks RunDirect()
    {
        ScopedLogCapture quiet;
        Readbacks out;
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES20, kGfxCreateDirect, 0, nullptr);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return out;
        SetGfxDevice(device);
        ScriptedFrames(*device, out);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        DestroyBackBufferRecords();
        return out;
    }

    Readbacks RunClient(uint32_t flags, uint32_t ringSize)
    {
        ScopedLogCapture quiet;
        Readbacks out;
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES20, flags, ringSize, nullptr);
        EXPECT_NE(device, nullptr);
        if (device == nullptr)
            return out;
        auto* client = static_cast<GfxDeviceClient*>(device);
        workerHadThread = client->GetWorker() != nullptr && client->GetWorker()->HasThread();
        SetGfxDevice(client);
        ScriptedFrames(*client, out);
        SetGfxDevice(nullptr);
        KAVRA_DELETE(client, kMemGfxDevice);
        DestroyBackBufferRecords();
        return out;
    }

    static void DestroyBackBufferRecords()
    {
        DestroySurfaceRecordGLES2(s_BackColor);
        DestroySurfaceRecordGLES2(s_BackDepth);
        s_BackColor = s_BackDepth = nullptr;
    }

    static void ExpectSame(const Readbacks& a, const Readbacks& b)
    {
        ASSERT_EQ(a.screens.size(), b.screens.size());
        ASSERT_EQ(a.targets.size(), b.targets.size());
        for (size_t i = 0; i < a.screens.size(); ++i)
        {
            EXPECT_TRUE(a.screens[i] == b.screens[i]) << "screen of frame " << i;
            EXPECT_TRUE(a.targets[i] == b.targets[i]) << "render texture of frame " << i;
        }
        EXPECT_EQ(a.results, b.results);
        EXPECT_EQ(a.drawCalls, b.drawCalls);
    }

    HandOverShell handOver;
    FakeImageServices images;
    bool workerHadThread = false;
};
} // namespace

TEST_F(ThreadedES2Parity, TheWorkerThreadReadsBackWhatTheDirectDeviceReadsBack)
{
    const Readbacks direct = RunDirect();
    ASSERT_EQ(direct.screens.size(), 3u);
    // The script does something: the scissored clear, the grab and the sub-upload are all visible.
    const auto pixel = [](const std::vector<uint8_t>& image, int width, int x, int y) {
        return &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
    };
    EXPECT_EQ(pixel(direct.screens[0], 64, 10, 10)[0], 255);
    EXPECT_EQ(pixel(direct.screens[0], 64, 40, 40)[0], 0);
    EXPECT_EQ(pixel(direct.targets[1], 32, 25, 25)[1], uint8_t(5 * 29));
    EXPECT_EQ(pixel(direct.targets[1], 32, 30, 2)[2], 255); // the clear's blue outside grab and upload
    for (bool ok : direct.results)
        EXPECT_TRUE(ok);

    const Readbacks threaded = RunClient(kGfxCreateThreaded, 64 * 1024);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    EXPECT_EQ(handOver.presents.load(), 6);
}

TEST_F(ThreadedES2Parity, TheDefaultRingAndTheNoThreadModeGiveTheSameFrames)
{
    const Readbacks direct = RunDirect();
    const Readbacks threaded = RunClient(kGfxCreateThreaded, 0);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    const Readbacks inline_ = RunClient(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 0);
    EXPECT_FALSE(workerHadThread);
    ExpectSame(direct, inline_);
}
