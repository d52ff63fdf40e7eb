// The OpenGL ES devices on Mesa's software renderer through the GL tests' surfaceless context. The
// program makes the device of the context it gets: run it with MESA_GLES_VERSION_OVERRIDE=2.0 for the
// ES 2.0 rows and without for the ES 3.0 rows (the rows of the other device are skipped).
//
// ES 2.0: UploadTexture2D of a 1024x1024 RGBA32 chain (11 levels) beside raw glTexImage2D of the same
// levels into one texture. Goal: at least 0.9x its throughput (time ratio <= 1.11).
//
// ES 2.0: the redundant setters (SetBlendState, SetDepthState, SetRasterState, SetStencilState,
// SetViewport and an unchanged SetRenderTargets): 0 GL calls and under 20 ns each (the counter "gl_calls"
// per iteration; "time_per_setter" the time of one call).
//
// ES 3.0: UploadTexture2D of the same chain beside raw glTexImage2D (goal: time ratio <= 1.11); the
// format-5 (A, R, G, B) chain converted through the image services beside the raw upload of RGBA bytes;
// 256x256 sub-rectangle updates of a 1024x1024 texture beside raw glTexSubImage2D. The counter
// "allocations" is the blocks allocated per upload: one temporary buffer for a converting upload.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/CountingAllocator.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/GraphicsServices.h"

namespace
{
// Incremented by the __wrap_ functions below and zeroed by BM_RedundantSetters just before its
// timed loop. It is a plain long without synchronisation, so the count relies on the GL calls
// coming from one thread.
long s_StateCalls = 0;
} // namespace

// Defines __wrap_name, which counts the call and forwards it to __real_name. The two prefixes are
// the GNU linker's --wrap convention: each name listed below needs its own --wrap option at link
// time, or its __real_ symbol stays undefined. extern "C" keeps the names unmangled so that the
// linker can match them. The wrapper returns nothing, so only void entry points fit.
#define KAVRA_COUNT(name, params, args)                                                                      \
    extern "C" void GL_APIENTRY __real_##name params;                                                        \
    extern "C" void GL_APIENTRY __wrap_##name params                                                         \
    {                                                                                                        \
        ++s_StateCalls;                                                                                      \
        __real_##name args;                                                                                  \
    }
// Only the entry points in this list are counted. A zero in "gl_calls" therefore speaks for these
// state setters and the framebuffer bind, not for texture binds, program changes or draws. A new
// state call in a device's setters needs its line here to show up.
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
// The state shared by the benchmarks: the shell, one device with its 64x64 back buffer, and the
// source pixels. The constructor fills either the ES 2.0 members or the ES 3.0 ones and leaves the
// others null, which is what NeedsES2 and NeedsES3 test.
struct Scene
{
    Scene()
    {
        EglTestContext& context = EglTestContext::Get();
        // The context has to be current before a device is created or any GL call is made. No row
        // can run without one, so failure ends the process with status 1.
        if (!context.MakeCurrent())
        {
            std::fprintf(stderr, "no GL context: %s\n", context.GetError().c_str());
            std::exit(1);
        }
        // The requested version picks the device: 2 takes the ES 2.0 branch, any other value the
        // ES 3.0 branch.
        shell.api = context.GetRequestedVersion();
        SetGfxShellServices(&shell);
        InstallGraphicsServices();
        // Lives to the end of the constructor, so it spans the device and surface creation in
        // either branch.
        ScopedLogCapture quiet;
        if (shell.api == 2)
        {
            device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
            SetGfxDevice(device);
            color = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
            depth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
            // Ties the color and depth pair to the context's layer framebuffer before the pair is
            // named as the back buffer. BM_RedundantSetters later gets its render targets from
            // that back buffer.
            RegisterSurfaceFramebufferGLES2(color, depth, context.GetLayerFramebuffer());
            SetBackbufferSurfacesGLES2(color, depth);
            texture = device->CreateTextureID();
        }
        else
        {
            device3 = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
            SetGfxDevice(device3);
            color3 = CreateColorSurfaceGLES30(nullptr, 0, 0, 64, 64, true, 1, true);
            depth3 = CreateDepthSurfaceGLES30(nullptr, 0, 0, 64, 64, true, 1, true);
            RegisterSurfaceFramebufferGLES30(color3, depth3, context.GetLayerFramebuffer());
            SetBackbufferSurfacesGLES30(color3, depth3);
            texture = device3->CreateTextureID();
        }
        // The raw loops read 1024x1024 down to 1x1 texels from this buffer: 1,398,101 texels of 4
        // bytes, 5,592,404 bytes in all, so it must hold at least that many. Every byte has the
        // same value, so the pixels look alike wherever a read starts.
        chain.resize(size_t(CalculateImageMipMapSize(1024, 1024, 4, 11)), 0x7F);
    }
    // SetGfxShellServices gets this member's address, so the Scene must not move or go away while
    // a device uses the shell.
    FakeGLShell shell;
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* color = nullptr;
    RenderSurfaceGLES2* depth = nullptr;
    GfxDeviceGLES30* device3 = nullptr;
    RenderSurfaceHandle color3 = nullptr;
    RenderSurfaceHandle depth3 = nullptr;
    std::vector<uint8_t> chain;
    // Target of the two plain UploadTexture2D rows; the converting and sub-rectangle rows make and
    // delete a texture of their own.
    TextureID texture = 0;
};

Scene& GetScene()
{
    // Built on the first call from a benchmark rather than at static initialisation, then shared
    // by the later ones, so context and device setup happens once and outside the timed loops.
    static Scene s_Scene;
    return s_Scene;
}

bool NeedsES2(benchmark::State& state, const Scene& scene)
{
    if (scene.device != nullptr)
        return true;
    // SkipWithError only marks the run and does not leave the benchmark function, so the caller
    // must return when it gets false.
    state.SkipWithError("the ES 2.0 rows run on the ES 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0)");
    return false;
}

// The raw peers' texture: a new name bound on unit 0, rows unpacked tightly.
GLuint NewRawTexture()
{
    GLuint name = 0;
    glGenTextures(1, &name);
    // These calls go straight to GL without the device. Each caller therefore ends by deleting the
    // name and calling InvalidateState on its device.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    return name;
}

bool NeedsES3(benchmark::State& state, const Scene& scene)
{
    if (scene.device3 != nullptr)
        return true;
    state.SkipWithError("the ES 3.0 rows run on the ES 3 context (no MESA_GLES_VERSION_OVERRIDE)");
    return false;
}

void BM_UploadTexture2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES2(state, scene))
        return;
    // Every iteration uploads all 11 levels again into the same texture name.
    for (auto _ : state)
        scene.device->UploadTexture2D(scene.texture, 2, scene.chain.data(), int(scene.chain.size()), 1024,
                                      1024, 4, 11, 0, 0, 0, 0);
    // The benchmark timer stops when the loop ends, so this wait is not in the reported time. It
    // drains queued work before the next row starts, and the raw peer does the same.
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
}
BENCHMARK(BM_UploadTexture2D)->Unit(benchmark::kMillisecond);

void BM_RawTexImage2D(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES2(state, scene))
        return;
    const GLuint name = NewRawTexture();
    for (auto _ : state)
    {
        const uint8_t* data = scene.chain.data();
        for (int level = 0; level < 11; ++level)
        {
            // Level 0 is 1024 wide, level 1 is 512, and level 10 is 1024 >> 10 = 1.
            const int size = 1024 >> level;
            // ES 2.0 wants the internal format to equal the pixel format, hence the unsized
            // GL_RGBA here where the ES 3.0 peer passes GL_RGBA8.
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            // Levels lie back to back without padding: the pointer moves 4,194,304 bytes after
            // level 0, 1,048,576 after level 1 and 4 after level 10.
            data += size_t(size) * size_t(size) * 4;
        }
    }
    glFinish();
    glDeleteTextures(1, &name);
    // The raw calls changed the active unit, the texture binding and the unpack alignment behind
    // the device, so what it remembers of GL state must be dropped before its next use.
    scene.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
}
BENCHMARK(BM_RawTexImage2D)->Unit(benchmark::kMillisecond);

void BM_RedundantSetters(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES2(state, scene))
        return;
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
    // Makes six setter calls with the same arguments every time. The factor 6.0 in
    // "time_per_setter" must change along with the number of calls here.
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
    // The first pass may really change state, so it runs before the counter is zeroed; from then
    // on each call repeats what is already set.
    setAll();
    s_StateCalls = 0;
    for (auto _ : state)
        setAll();
    // kAvgIterations divides the total by the iterations: one GL call slipping through in each
    // pass would show as 1.
    state.counters["gl_calls"] = benchmark::Counter(double(s_StateCalls), benchmark::Counter::kAvgIterations);
    // The rate is setters per second, and kInvert turns it into seconds per setter. For example,
    // 1,000,000 iterations in 0.06 s are 6,000,000 calls, or 100,000,000 per second, which inverts
    // to 10 ns.
    state.counters["time_per_setter"] = benchmark::Counter(
        double(state.iterations()) * 6.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RedundantSetters);

// Blocks allocated by the engine's allocators while fn runs `iterations` times.
template <class Fn> int64_t CountAllocations(Fn fn)
{
    // Puts a counting allocator in front of the one serving kMemNewDelete while fn runs. Only
    // blocks requested under that label are counted. The previous allocator must be back in place
    // before return, because the counting one is a local.
    MemoryManager& memory = GetMemoryManager();
    CountingAllocator newDelete(*memory.GetAllocator(kMemNewDelete));
    BaseAllocator* previous = memory.SetLabelAllocator(kMemNewDelete, &newDelete);
    fn();
    memory.SetLabelAllocator(kMemNewDelete, previous);
    return newDelete.count.load();
}

void BM_UploadTexture2DGLES30(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES3(state, scene))
        return;
    // One upload before the counted part, so that first-use work on the texture enters neither the
    // time nor "allocations".
    scene.device3->UploadTexture2D(scene.texture, 2, scene.chain.data(), int(scene.chain.size()), 1024, 1024, 4, 11,
                                   0, 0, 0, 0);
    // The whole benchmark loop runs inside the callback, so the count covers all iterations and is
    // averaged afterwards.
    const int64_t allocations = CountAllocations(
        [&]
        {
            for (auto _ : state)
                scene.device3->UploadTexture2D(scene.texture, 2, scene.chain.data(), int(scene.chain.size()), 1024,
                                               1024, 4, 11, 0, 0, 0, 0);
            glFinish();
        });
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UploadTexture2DGLES30)->Unit(benchmark::kMillisecond);

void BM_RawTexImage2DGLES30(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES3(state, scene))
        return;
    const GLuint name = NewRawTexture();
    for (auto _ : state)
    {
        const uint8_t* data = scene.chain.data();
        for (int level = 0; level < 11; ++level)
        {
            const int size = 1024 >> level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            data += size_t(size) * size_t(size) * 4;
        }
        // Level 10 is the last of the 11. The call sits in the timed loop, so its cost belongs to
        // the raw side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 10);
    }
    glFinish();
    glDeleteTextures(1, &name);
    scene.device3->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
}
BENCHMARK(BM_RawTexImage2DGLES30)->Unit(benchmark::kMillisecond);

// Format 5 (A, R, G, B): every level converted to RGBA through the image services into one buffer.
void BM_UploadConvertedGLES30(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES3(state, scene))
        return;
    ScopedLogCapture quiet;
    // A texture of its own, so the shared one keeps receiving only format-4 uploads. The same
    // chain bytes serve as source, since both formats take 4 bytes per texel.
    const TextureID texture = scene.device3->CreateTextureID();
    scene.device3->UploadTexture2D(texture, 2, scene.chain.data(), int(scene.chain.size()), 1024, 1024, 5, 11, 0, 0,
                                   0, 0);
    const int64_t allocations = CountAllocations(
        [&]
        {
            for (auto _ : state)
                scene.device3->UploadTexture2D(texture, 2, scene.chain.data(), int(scene.chain.size()), 1024, 1024,
                                               5, 11, 0, 0, 0, 0);
            glFinish();
        });
    scene.device3->DeleteTexture(texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(scene.chain.size()));
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UploadConvertedGLES30)->Unit(benchmark::kMillisecond);

// 256x256 regions written over a 1024x1024 level, walking across it.
constexpr int kRegion = 256;

void BM_UploadSubRectGLES30(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES3(state, scene))
        return;
    const TextureID texture = scene.device3->CreateTextureID();
    scene.device3->UploadTexture2D(texture, 2, scene.chain.data(), int(scene.chain.size()), 1024, 1024, 4, 11, 0, 0,
                                   0, 0);
    // 256 * 256 * 4 = 262,144 bytes. Each update reads them from the start of the chain, well
    // inside level 0.
    const int bytes = kRegion * kRegion * 4;
    int step = 0;
    const int64_t allocations = CountAllocations(
        [&]
        {
            for (auto _ : state)
            {
                // Walks a 4x4 grid row by row: step 0 gives (0, 0), step 5 gives (256, 256), step
                // 15 gives (768, 768) and step 16 starts over. The largest offset plus the region
                // is 1024, so no write leaves the level.
                const int x = (step % 4) * kRegion, y = ((step / 4) % 4) * kRegion;
                scene.device3->UploadTextureSubData2D(texture, scene.chain.data(), bytes, 0, x, y, kRegion, kRegion,
                                                      4, 0);
                ++step;
            }
            glFinish();
        });
    scene.device3->DeleteTexture(texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
    state.counters["allocations"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UploadSubRectGLES30)->Unit(benchmark::kMicrosecond);

void BM_RawTexSubImage2DGLES30(benchmark::State& state)
{
    Scene& scene = GetScene();
    if (!NeedsES3(state, scene))
        return;
    const GLuint name = NewRawTexture();
    // glTexSubImage2D needs a level that already has storage, so level 0 is defined once before
    // the loop. The updates touch no other level.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1024, 1024, 0, GL_RGBA, GL_UNSIGNED_BYTE, scene.chain.data());
    int step = 0;
    for (auto _ : state)
    {
        // The same walk as in BM_UploadSubRectGLES30, so both rows write the same regions in the
        // same order.
        const int x = (step % 4) * kRegion, y = ((step / 4) % 4) * kRegion;
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, kRegion, kRegion, GL_RGBA, GL_UNSIGNED_BYTE, scene.chain.data());
        ++step;
    }
    glFinish();
    glDeleteTextures(1, &name);
    scene.device3->InvalidateState();
    // The product starts from a 64-bit value and is evaluated left to right, so a large iteration
    // count does not overflow int.
    state.SetBytesProcessed(int64_t(state.iterations()) * kRegion * kRegion * 4);
}
BENCHMARK(BM_RawTexSubImage2DGLES30)->Unit(benchmark::kMicrosecond);
} // namespace

// Each entry names a measured row and its raw peer, and the strings must match the registered
// function names. The first two carry a limit; the converting and sub-rectangle pairs give none.
// One run measures rows of one ES version only, so the pairs of the other have no times.
KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_UploadTexture2D", "BM_RawTexImage2D", "<= 1.11"},
                                 {"BM_UploadTexture2DGLES30", "BM_RawTexImage2DGLES30", "<= 1.11"},
                                 {"BM_UploadConvertedGLES30", "BM_RawTexImage2DGLES30"},
                                 {"BM_UploadSubRectGLES30", "BM_RawTexSubImage2DGLES30"})
