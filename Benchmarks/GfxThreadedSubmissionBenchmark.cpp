// Draw submission through the threaded device client over the OpenGL ES 2.0 and ES 3.0 devices (the GL
// tests' surfaceless context on Mesa's software renderer), beside the same frames on the device itself.
// The context decides the back end: with MESA_GLES_VERSION_OVERRIDE=2.0 the ES 2.0 runs (BM_Direct*,
// BM_Threaded*) measure and the ES 3.0 ones are skipped; without it the ES 3.0 runs (BM_ES3*) measure.
//
// A frame: 10 000 fixed-function draws of a two-triangle mesh into a 16x16 render texture, only the world
// matrix changing, then a read-back of the target. Reported per frame: the main thread's time to submit
// (counter "main_ms"; for the client without the wait in its read-back) and the whole frame ("total_ms").
// Goals: with a worker thread the main thread's frame time drops, the total stays within 1.1x of the
// direct device, and the read-back is identical ("readback_equal" 1).
//
// Immediate mode through the client (one command per vertex): vertices per second, so that callers keep
// it off hot paths.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
constexpr int kDraws = 10000;
constexpr int kImmediateQuads = 2500;

// Hands the context from thread to thread as the shell does.
class HandOverShell : public FakeGLShell
{
public:
    void MakeMainContextCurrent() override { EglTestContext::Get().Bind(); }
    void ClearCurrentContext() override { EglTestContext::Get().Unbind(); }
};

HandOverShell s_Shell;
RenderSurfaceGLES2* s_BackColor = nullptr;
RenderSurfaceGLES2* s_BackDepth = nullptr;
// The ES 3.0 device's back-buffer records over the layer drawable's renderbuffers.
GLuint s_RigColor = 0;
GLuint s_RigDepth = 0;
RenderSurfaceHandle s_BackColor3 = nullptr;
RenderSurfaceHandle s_BackDepth3 = nullptr;
// The context's version: 2 or 3.
int s_ContextVersion = 0;

GfxDevice* MakeES2()
{
    GfxDevice* device = CreateGfxDeviceGLES20();
    if (device == nullptr)
        return nullptr;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_BackColor = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
    s_BackDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
    RegisterSurfaceFramebufferGLES2(s_BackColor, s_BackDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES2(s_BackColor, s_BackDepth);
    SetGfxDevice(previous);
    return device;
}

GfxDevice* MakeES3()
{
    GfxDevice* device = CreateGfxDeviceGLES30();
    if (device == nullptr)
        return nullptr;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_BackColor3 = CreateColorSurfaceGLES30(nullptr, 0, s_RigColor, 64, 64, true, 1, true);
    s_BackDepth3 = CreateDepthSurfaceGLES30(nullptr, 0, s_RigDepth, 64, 64, true, 1, true);
    RegisterSurfaceFramebufferGLES30(s_BackColor3, s_BackDepth3, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES30(s_BackColor3, s_BackDepth3);
    SetGfxDevice(previous);
    return device;
}

GLuint AttachedRenderbuffer(GLenum attachment)
{
    glBindFramebuffer(GL_FRAMEBUFFER, EglTestContext::Get().GetLayerFramebuffer());
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &name);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return GLuint(name);
}

void SetUpContext()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    EglTestContext& context = EglTestContext::Get();
    if (!context.MakeCurrent())
    {
        std::fprintf(stderr, "no GL ES context: %s\n", context.GetError().c_str());
        std::exit(1);
    }
    s_ContextVersion = context.GetRequestedVersion() == 2 ? 2 : 3;
    s_Shell.api = s_ContextVersion;
    SetGfxShellServices(&s_Shell);
    if (s_ContextVersion == 2)
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeES2);
    else
    {
        s_RigColor = AttachedRenderbuffer(GL_COLOR_ATTACHMENT0);
        s_RigDepth = AttachedRenderbuffer(GL_DEPTH_ATTACHMENT);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES30, MakeES3);
    }
}

// Whether the context holds the back end a run asks for (else the run is skipped).
bool ContextServes(benchmark::State& state, int version)
{
    SetUpContext();
    if (s_ContextVersion == version)
        return true;
    state.SkipWithError(version == 2 ? "the ES 2.0 runs need MESA_GLES_VERSION_OVERRIDE=2.0"
                                     : "the ES 3.0 runs need an ES 3 context (no MESA_GLES_VERSION_OVERRIDE)");
    return false;
}

// One device (direct or client) with its target and mesh.
struct Run
{
    explicit Run(uint32_t flags)
    {
        SetUpContext();
        ScopedLogCapture quiet;
        device = CreateGfxDevice(s_ContextVersion == 2 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES30, flags, 0,
                                 nullptr);
        if (device == nullptr)
            std::exit(1);
        SetGfxDevice(device);
        target = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 0, 2, 0, 0);
        device->SetRenderTargets(1, &target, nullptr, 0, -1);
        device->SetViewport(GfxRect{0, 0, 16, 16});
        device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
        DepthStateDesc depth{};
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);
        vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        IndexBufferData indexData;
        indexData.indices = indices;
        indexData.count = 6;
        vbo->UpdateIndexData(indexData);
        channels.Bind(kVertexChannelPosition, 1);
        device->SetColor(ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f));
    }
    ~Run()
    {
        device->DeleteVBO(vbo);
        RenderSurfaceHandle back = device->GetBackBufferColorSurface();
        device->SetRenderTargets(1, &back, device->GetBackBufferDepthSurface(), 0, -1);
        device->DestroyRenderSurface(target);
        device->FinishRendering();
        SetGfxDevice(nullptr);
        if (dynamic_cast<GfxDeviceClient*>(device) != nullptr)
            KAVRA_DELETE(static_cast<GfxDeviceClient*>(device), kMemGfxDevice);
        else
        {
            SetRealGfxDevice(nullptr);
            delete device;
        }
        DestroySurfaceRecordGLES2(s_BackColor);
        DestroySurfaceRecordGLES2(s_BackDepth);
        s_BackColor = s_BackDepth = nullptr;
        DestroySurfaceGLES30(s_BackColor3);
        DestroySurfaceGLES30(s_BackDepth3);
        s_BackColor3 = s_BackDepth3 = nullptr;
        SetGfxThreadingMode(0);
        EglTestContext::Get().MakeCurrent();
    }

    // Submits one frame; returns the main thread's submit time in seconds.
    double Submit(int frame)
    {
        const auto began = std::chrono::steady_clock::now();
        Matrix4x4f world;
        world.SetIdentity();
        for (int i = 0; i < kDraws; ++i)
        {
            world.Get(0, 3) = float((i + frame) % 17) * 0.01f;
            device->SetWorldMatrix(world);
            vbo->DrawVBO(channels, 0, 6, kPrimitiveTriangles, 0, 4);
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    std::vector<uint8_t> Readback()
    {
        std::vector<uint8_t> pixels(16 * 16 * 4);
        device->CaptureScreenshot(0, 0, 16, 16, pixels.data());
        return pixels;
    }

    GfxDevice* device = nullptr;
    RenderSurfaceHandle target = nullptr;
    VBO* vbo = nullptr;
    VertexChannelBindings channels;
    float positions[12] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
    uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
};

std::vector<uint8_t> s_DirectReadback;

void Frames(benchmark::State& state, uint32_t flags, int version)
{
    if (!ContextServes(state, version))
        return;
    // Repetitions may be interleaved: the client's first run makes the direct device's image itself.
    if (flags != kGfxCreateDirect && s_DirectReadback.empty())
    {
        Run direct(kGfxCreateDirect);
        direct.Submit(0);
        s_DirectReadback = direct.Readback();
    }
    Run run(flags);
    double main = 0.0;
    double total = 0.0;
    int frames = 0;
    std::vector<uint8_t> readback;
    for (auto _ : state)
    {
        const auto began = std::chrono::steady_clock::now();
        main += run.Submit(frames);
        readback = run.Readback();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        ++frames;
    }
    state.counters["main_ms"] = main * 1e3 / frames;
    state.counters["total_ms"] = total * 1e3 / frames;
    if (flags == kGfxCreateDirect)
        s_DirectReadback = readback;
    else
        state.counters["readback_equal"] = readback == s_DirectReadback ? 1 : 0;
}

void BM_DirectFrames(benchmark::State& state)
{
    Frames(state, kGfxCreateDirect, 2);
}

void BM_ThreadedFrames(benchmark::State& state)
{
    Frames(state, kGfxCreateThreaded, 2);
}

// The same scene over the ES 3.0 device.
void BM_ES3DirectFrames(benchmark::State& state)
{
    Frames(state, kGfxCreateDirect, 3);
}

void BM_ES3ThreadedFrames(benchmark::State& state)
{
    Frames(state, kGfxCreateThreaded, 3);
}

// Immediate-mode quads: every vertex is a command of its own through the client.
void ImmediateQuads(benchmark::State& state, uint32_t flags)
{
    if (!ContextServes(state, 2))
        return;
    Run run(flags);
    for (auto _ : state)
    {
        for (int q = 0; q < kImmediateQuads; ++q)
        {
            run.device->ImmediateBegin(kPrimitiveQuads);
            run.device->ImmediateVertex(-0.5f, -0.5f, 0.0f);
            run.device->ImmediateVertex(0.5f, -0.5f, 0.0f);
            run.device->ImmediateVertex(0.5f, 0.5f, 0.0f);
            run.device->ImmediateVertex(-0.5f, 0.5f, 0.0f);
            run.device->ImmediateEnd();
        }
        run.device->FinishRendering();
    }
    state.counters["vertices_per_s"] =
        benchmark::Counter(double(kImmediateQuads) * 4.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_DirectImmediate(benchmark::State& state)
{
    ImmediateQuads(state, kGfxCreateDirect);
}

void BM_ThreadedImmediate(benchmark::State& state)
{
    ImmediateQuads(state, kGfxCreateThreaded);
}
} // namespace

BENCHMARK(BM_DirectFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ES3DirectFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ES3ThreadedFrames)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectImmediate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThreadedImmediate)->Unit(benchmark::kMillisecond)->UseRealTime();

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_ThreadedFrames", "BM_DirectFrames", "<= 1.1"},
                                 {"BM_ES3ThreadedFrames", "BM_ES3DirectFrames", "<= 1.1"},
                                 {"BM_ThreadedImmediate", "BM_DirectImmediate"})
