// The OpenGL ES present of a 750x1334 screen rendered at half resolution with 4 samples, on Mesa's
// software renderer (an ES 3 context of the host): PreparePresentGLES + PresentSurfaceGLES (resolve into
// the target, discards, the screen's depth and stencil discarded, the drawable shown) beside the same GL
// calls made directly. Each iteration ends with glFinish in both rows, so the driver's work is counted
// alike. Goal: within 1.2x. Without the engine's device the final blit draws nothing in either row.
//
// The frame capture's main-thread cost (--capture): KavraCaptureFrame reads the screen through the
// OpenGL ES 3.0 device's CaptureScreenshot into an image the capture writer handed back and queues it,
// beside a raw glReadPixels of the same 750x1334 into a buffer. The writer's encoding runs off the frame:
// each iteration waits for it outside the timing (as when capturing every Nth frame, the writer keeps up);
// the PNG itself is not written. Goal: within 1.2x.
//
// On the capturing thread the capture is the glReadPixels and a few microseconds of queue work (no flip,
// no conversion, no temporary framebuffer, no allocation once the writer hands images back):
// CaptureIntoARecycledImage, the capture's own steps, runs level with the raw read-back. What the plain
// raw loop has and the capture has not is a thread that never waits: its source and destination stay hot
// on its core from one iteration to the next. ReadPixelsAfterASleep shows what a short wait between
// iterations alone does to the same raw read-back, and ReadPixelsHandedToAWriterThread is the raw
// read-back under the capture's own conditions (a writer thread reads the pixels, the thread waits for
// it), the like-for-like peer.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/FrameCapture.h"
#include "Platform/Host/HostOptions.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Screenshot/ScreenshotImage.h"
#include "Runtime/Player/Screenshot/ScreenshotWriterQueue.h"
#include "Runtime/iOS/KavraEngineInterface.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Platform/Host/GLContext.h"
#include "Platform/Host/View.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
// What the OpenGL ES 3.0 device's creation asks of the shell: the scene's context, current.
class BenchmarkShell : public IGfxShellServices
{
public:
    int GetSelectedRenderingAPI() override { return 3; }
    void SendFrameStats() override {}
    bool SetupGLESRendering(int, int& width, int& height) override
    {
        width = 750;
        height = 1334;
        return GLContext::Current() != nullptr;
    }
};

struct Scene
{
    Scene()
    {
        KavraSetHostGraphics(true);
        context = GLContext::Create(3);
        if (context == nullptr || !GLContext::SetCurrent(context))
            return;
        SetGLESCapabilityFlags(3);
        SetGfxShellServices(&shell);
        {
            ScopedLogCapture quiet;
            device = CreateGfxDeviceGLES30();
        }
        if (device == nullptr)
            return;
        SetGfxDevice(device);
        layer.boundsWidth = 375;
        layer.boundsHeight = 667;
        layer.contentsScale = 2.0;
        surface.api = 3;
        surface.layer = &layer;
        surface.context = context;
        surface.systemWidth = 750;
        surface.systemHeight = 1334;
        surface.targetWidth = 375;
        surface.targetHeight = 667;
        surface.msaaSampleCount = 4;
        surface.use32BitColor = 1;
        surface.use24BitDepth = 1;
        SetUpSystemBuffersGLES(&surface);
        SetUpTargetBuffersGLES(&surface);
        SetUpDepthBufferGLES(&surface);
        RegisterEngineSurfacesGLES(&surface);
        valid = true;
    }

    BenchmarkShell shell;
    GfxDevice* device = nullptr;
    GLContext* context = nullptr;
    HostLayer layer;
    KavraDisplaySurfaceGLES surface{};
    bool valid = false;
};

Scene& GetScene()
{
    static Scene* s_Scene = new Scene();
    return *s_Scene;
}

void PresentThroughTheShell(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    for (auto _ : state)
    {
        PreparePresentGLES(&scene.surface);
        PresentSurfaceGLES(&scene.surface);
        glFinish();
    }
}

void PresentWithRawGL(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    const KavraDisplaySurfaceGLES& s = scene.surface;
    const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    for (auto _ : state)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.msaaFB);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.targetFB);
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, all + 1);
        glBlitFramebuffer(0, 0, 375, 667, 0, 0, 375, 667, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, s.msaaFB);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 3, all);
        glBindFramebuffer(GL_FRAMEBUFFER, s.targetFB);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 3, all);
        glBindFramebuffer(GL_FRAMEBUFFER, s.systemFB);
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 2, all + 1);
        glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRB);
        scene.context->PresentRenderbuffer();
        glFinish();
    }
}
// The writer's encoding is waited for outside the timing; the file itself is not needed. Counts the images
// the writer has finished with, for a wait that keeps the capturing thread on its core.
std::atomic<int> s_ImagesWritten{0};
bool DiscardPNG(const ImageReference&, const char*)
{
    s_ImagesWritten.fetch_add(1, std::memory_order_release);
    return true;
}

void StartCapture()
{
    static bool s_Started = false;
    if (s_Started)
        return;
    s_Started = true;
    SetSaveImageAsPNGFunction(&DiscardPNG);
    HostOptions options;
    options.capture = true;
    options.captureDir = (std::filesystem::temp_directory_path() / "kavra-present-benchmark").string();
    KavraStartFrameCapture(options);
}

void CaptureThroughTheShell(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    StartCapture();
    const KavraDisplaySurfaceGLES& s = scene.surface;
    KavraSetBackbufferSurfacesGLES(3, s.systemColorBuffer, s.systemDepthBuffer);
    for (auto _ : state)
    {
        KavraCaptureFrame(750, 1334);
        state.PauseTiming();
        KavraFlushFrameCapture();
        state.ResumeTiming();
    }
}

// The capture with the capturing thread kept busy while the writer works (as the player's main thread goes
// on with its frames), so that it is not put to sleep and woken elsewhere between iterations.
void CaptureWaitingBusily(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    StartCapture();
    const KavraDisplaySurfaceGLES& s = scene.surface;
    KavraSetBackbufferSurfacesGLES(3, s.systemColorBuffer, s.systemDepthBuffer);
    for (auto _ : state)
    {
        const int written = s_ImagesWritten.load(std::memory_order_acquire);
        KavraCaptureFrame(750, 1334);
        state.PauseTiming();
        while (s_ImagesWritten.load(std::memory_order_acquire) == written)
        {
        }
        KavraFlushFrameCapture();
        state.ResumeTiming();
    }
}

// The parts of the capture: the device's read-back into a kept buffer, and a new image alone.
void CaptureScreenshotOnly(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    const KavraDisplaySurfaceGLES& s = scene.surface;
    KavraSetBackbufferSurfacesGLES(3, s.systemColorBuffer, s.systemDepthBuffer);
    std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
    for (auto _ : state)
        GetGfxDevice().CaptureScreenshot(0, 0, 750, 1334, pixels.data());
}

void CaptureIntoANewImage(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    const KavraDisplaySurfaceGLES& s = scene.surface;
    KavraSetBackbufferSurfacesGLES(3, s.systemColorBuffer, s.systemDepthBuffer);
    for (auto _ : state)
    {
        std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
        GetGfxDevice().CaptureScreenshot(0, 0, 750, 1334, pixels.data());
    }
}

// The capture's own steps without the encoder between iterations: an image from the writer queue's free
// list, the device's read-back into it, the image handed back. Against CaptureThroughTheShell it shows
// what the encoder's memory traffic (the image read, its RGB copy and the PNG) costs the next read-back.
void CaptureIntoARecycledImage(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    const KavraDisplaySurfaceGLES& s = scene.surface;
    KavraSetBackbufferSurfacesGLES(3, s.systemColorBuffer, s.systemDepthBuffer);
    ScreenshotWriterQueue queue;
    for (auto _ : state)
    {
        ScreenshotImage* image = queue.AcquireImage(750, 1334);
        GetGfxDevice().CaptureScreenshot(0, 0, 750, 1334, image->GetPixels());
        queue.Recycle(image);
    }
}

void ReadPixelsWithRawGL(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.systemFB);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 750, 1334, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}
// The raw glReadPixels, its buffer then read through by a thread started for it outside the timing, as the
// writer reads the image it encodes. Besides the hand-off, each iteration starts and joins a thread, which
// costs the next read-back more than the hand-off itself (see ReadPixelsHandedToAWriterThread).
void ReadPixelsReadByAnotherThread(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.systemFB);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 750, 1334, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        state.PauseTiming();
        std::thread reader([&pixels] {
            uint64_t sum = 0;
            for (size_t i = 0; i + 8 <= pixels.size(); i += 8)
            {
                uint64_t word;
                std::memcpy(&word, pixels.data() + i, 8);
                sum += word;
            }
            benchmark::DoNotOptimize(sum);
        });
        reader.join();
        state.ResumeTiming();
    }
}

// The raw read-back with the capturing thread put to sleep between iterations, as the capture's flush
// puts it (outside the timing): whatever the scheduler does to a thread that sleeps (another core, cold
// caches) without any other thread touching the pixels.
void ReadPixelsAfterASleep(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.systemFB);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 750, 1334, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        state.ResumeTiming();
    }
}

// A thread kept for the run that reads a buffer through on request, as the capture writer reads each image
// (its RGBA into an RGB buffer of its own); the requesting thread waits for it, as the capture's flush
// does. The same hand-off as the capture's, without the engine's code.
class ReadThroughThread
{
public:
    ReadThroughThread() : m_Thread([this] { Loop(); }) {}
    ~ReadThroughThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Stop = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    void ReadThrough(const std::vector<uint8_t>& rgba)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Pixels = &rgba;
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return m_Pixels == nullptr; });
    }

private:
    void Loop()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;)
        {
            m_Changed.wait(lock, [this] { return m_Pixels != nullptr || m_Stop; });
            if (m_Pixels == nullptr)
                return;
            const std::vector<uint8_t>& rgba = *m_Pixels;
            m_RGB.resize(rgba.size() / 4 * 3);
            for (size_t i = 0, n = rgba.size() / 4; i < n; ++i)
            {
                m_RGB[3 * i + 0] = rgba[4 * i + 0];
                m_RGB[3 * i + 1] = rgba[4 * i + 1];
                m_RGB[3 * i + 2] = rgba[4 * i + 2];
            }
            benchmark::DoNotOptimize(m_RGB.data());
            m_Pixels = nullptr;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    const std::vector<uint8_t>* m_Pixels = nullptr;
    bool m_Stop = false;
    std::vector<uint8_t> m_RGB;
    std::thread m_Thread;
};

void ReadPixelsHandedToAWriterThread(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!scene.valid)
        return state.SkipWithError("no ES 3 context");
    std::vector<uint8_t> pixels(size_t(750) * 1334 * 4);
    ReadThroughThread writer;
    for (auto _ : state)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.systemFB);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 750, 1334, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        state.PauseTiming();
        writer.ReadThrough(pixels);
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(CaptureThroughTheShell)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadPixelsWithRawGL)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureWaitingBusily)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureScreenshotOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureIntoANewImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureIntoARecycledImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadPixelsReadByAnotherThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadPixelsAfterASleep)->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadPixelsHandedToAWriterThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentThroughTheShell)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentWithRawGL)->Unit(benchmark::kMicrosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"PresentThroughTheShell", "PresentWithRawGL", "<= 1.2"},
                                 {"CaptureThroughTheShell", "ReadPixelsWithRawGL", "<= 1.2"},
                                 {"CaptureWaitingBusily", "ReadPixelsWithRawGL"},
                                 {"CaptureIntoARecycledImage", "ReadPixelsWithRawGL"},
                                 {"CaptureThroughTheShell", "ReadPixelsReadByAnotherThread"},
                                 {"CaptureThroughTheShell", "ReadPixelsHandedToAWriterThread", "<= 1.2"},
                                 {"ReadPixelsAfterASleep", "ReadPixelsWithRawGL"})
