// The OpenGL ES 2.0 device on Mesa's software renderer through a surfaceless ES 2.0 context (the GL tests'
// context; run with MESA_GLES_VERSION_OVERRIDE=2.0).
//
// UploadTexture2D of a 1024x1024 RGBA32 chain (11 levels) beside raw glTexImage2D of the same levels into
// one texture. Goal: at least 0.9x its throughput (time ratio <= 1.11).
//
// The redundant setters (SetBlendState, SetDepthState, SetRasterState, SetStencilState, SetViewport and
// an unchanged SetRenderTargets): 0 GL calls and under 20 ns each (the counter "gl_calls" per iteration;
// "time_per_setter" the time of one call).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"

namespace
{
long s_StateCalls = 0;
} // namespace

#define KAVRA_COUNT(name, params, args)                                                                      \
    extern "C" void GL_APIENTRY __real_##name params;                                                        \
    extern "C" void GL_APIENTRY __wrap_##name params                                                         \
    {                                                                                                        \
        ++s_StateCalls;                                                                                      \
        __real_##name args;                                                                                  \
    }
KAVRA_COUNT(glEnable, (GLenum a), (a))
KAVRA_COUNT(glDisable, (GLenum a), (a))
KAVRA_COUNT(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
KAVRA_COUNT(glBlendEquationSeparate, (GLenum a, GLenum b), (a, b))
KAVRA_COUNT(glColorMask, (GLboolean a, GLboolean b, GLboolean c, GLboolean d), (a, b, c, d))
KAVRA_COUNT(glDepthFunc, (GLenum a), (a))
KAVRA_COUNT(glDepthMask, (GLboolean a), (a))
KAVRA_COUNT(glStencilFunc, (GLenum a, GLint b, GLuint c), (a, b, c))
KAVRA_COUNT(glStencilFuncSeparate, (GLenum a, GLenum b, GLint c, GLuint d), (a, b, c, d))
KAVRA_COUNT(glStencilOp, (GLenum a, GLenum b, GLenum c), (a, b, c))
KAVRA_COUNT(glStencilOpSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
KAVRA_COUNT(glStencilMask, (GLuint a), (a))
KAVRA_COUNT(glCullFace, (GLenum a), (a))
KAVRA_COUNT(glPolygonOffset, (GLfloat a, GLfloat b), (a, b))
KAVRA_COUNT(glViewport, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
KAVRA_COUNT(glScissor, (GLint a, GLint b, GLsizei c, GLsizei d), (a, b, c, d))
KAVRA_COUNT(glBindFramebuffer, (GLenum a, GLuint b), (a, b))

namespace
{
struct Scene
{
    Scene()
    {
        EglTestContext& context = EglTestContext::Get();
        if (!context.MakeCurrent() || context.GetRequestedVersion() != 2)
        {
            std::fprintf(stderr, "needs the ES 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0): %s\n",
                         context.GetError().c_str());
            std::exit(1);
        }
        shell.api = 2;
        SetGfxShellServices(&shell);
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        SetGfxDevice(device);
        color = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        depth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        RegisterSurfaceFramebufferGLES2(color, depth, context.GetLayerFramebuffer());
        SetBackbufferSurfacesGLES2(color, depth);
        chain.resize(size_t(CalculateImageMipMapSize(1024, 1024, 4, 11)), 0x7F);
        texture = device->CreateTextureID();
    }
    FakeGLShell shell;
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* color = nullptr;
    RenderSurfaceGLES2* depth = nullptr;
    std::vector<uint8_t> chain;
    TextureID texture = 0;
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void BM_UploadTexture2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
        scene.device->UploadTexture2D(scene.texture, 2, scene.chain.data(), int(scene.chain.size()), 1024,
                                      1024, 4, 11, 0, 0, 0, 0);
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
}
BENCHMARK(BM_UploadTexture2D)->Unit(benchmark::kMillisecond);

void BM_RawTexImage2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        const uint8_t* data = scene.chain.data();
        for (int level = 0; level < 11; ++level)
        {
            const int size = 1024 >> level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            data += size_t(size) * size_t(size) * 4;
        }
    }
    glFinish();
    glDeleteTextures(1, &name);
    scene.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
}
BENCHMARK(BM_RawTexImage2D)->Unit(benchmark::kMillisecond);

void BM_RedundantSetters(benchmark::State& state)
{
    Scene& scene = GetScene();
    GfxDeviceGLES20& device = *scene.device;
    BlendStateDesc blendDesc = BlendStateDesc::Default();
    blendDesc.srcBlend = kBlendSrcAlpha;
    blendDesc.dstBlend = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device.CreateBlendState(blendDesc);
    const DeviceDepthState* depth = device.CreateDepthState(DepthStateDesc::Default());
    const DeviceRasterState* raster = device.CreateRasterState(RasterStateDesc::Default());
    const DeviceStencilState* stencil = device.CreateStencilState(StencilStateDesc::Default());
    GfxRect viewport;
    viewport.width = viewport.height = 64;
    RenderSurfaceHandle color = device.GetBackBufferColorSurface();
    RenderSurfaceHandle depthSurface = device.GetBackBufferDepthSurface();
    const auto setAll = [&]
    {
        device.SetBlendState(blend, 0.0f);
        device.SetDepthState(depth);
        device.SetRasterState(raster);
        device.SetStencilState(stencil, 0);
        device.SetViewport(viewport);
        device.SetRenderTargets(1, &color, depthSurface, 0, -1);
    };
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    setAll();
    s_StateCalls = 0;
    for (auto _ : state)
        setAll();
    state.counters["gl_calls"] = benchmark::Counter(double(s_StateCalls), benchmark::Counter::kAvgIterations);
    state.counters["time_per_setter"] = benchmark::Counter(
        double(state.iterations()) * 6.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RedundantSetters);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_UploadTexture2D", "BM_RawTexImage2D"})
