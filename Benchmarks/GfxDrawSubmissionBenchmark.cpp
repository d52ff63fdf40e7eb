// Draw submission through the OpenGL ES 2.0 device on Mesa's software renderer (the GL tests' surfaceless
// ES 2.0 context; run with MESA_GLES_VERSION_OVERRIDE=2.0).
//
// 10 000 draws per frame of a two-triangle mesh into a 16x16 render texture, one material, only the world
// matrix changing: through the device with a GLSL program and with fixed function, beside a raw GL loop
// with the program bound once (glUniformMatrix4fv + glDrawElements per draw). Goals: the device within
// 1.5x of the raw loop in CPU time per draw; no binds or enables in the steady state (counter
// "binds_per_frame"); the fixed-function key build and cache hit under 300 ns per draw.
//
// 1000 quads per frame through DynamicGLES2VBO: time per frame, and no GL buffer object made after
// warm-up (counter "buffers_made_after_warmup").
//
// The rows named GLES30 run the OpenGL ES 3.0 device instead, on an ES 3 context (run without the override
// and with --benchmark_filter=GLES30): the same draws with a plain-uniform GLSL program and with fixed
// function, whose 3.00 programs keep the built-in matrices in a uniform block, beside the same raw GL
// loop. Goals: within 1.5x (plain) and 1.7x (blocks) of the raw loop in CPU time per draw; draws whose
// block did not change make no uniform-buffer upload or bind (counters "ubo_uploads_per_frame",
// "ubo_binds_per_frame"). Streaming: 1000 quads per frame through DynamicGLES3VBO, written into a mapped
// buffer and through the CPU copy: time per frame, no GL buffer made after warm-up, pool reuse >= 99 %
// (counter "pool_reuse").

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES/FixedFunctionStateGLES.h"
#include "Runtime/GfxDevice/OpenGLES/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/OpenGLES20/VBOGLES20.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/GfxDevice/VertexChannelBindings.h"

namespace
{
long s_Binds = 0;
long s_BuffersMade = 0;
} // namespace

#define KAVRA_COUNT(counter, name, params, args)                                                             \
    extern "C" void GL_APIENTRY __real_##name params;                                                        \
    extern "C" void GL_APIENTRY __wrap_##name params                                                         \
    {                                                                                                        \
        ++counter;                                                                                           \
        __real_##name args;                                                                                  \
    }
KAVRA_COUNT(s_Binds, glEnable, (GLenum a), (a))
KAVRA_COUNT(s_Binds, glDisable, (GLenum a), (a))
KAVRA_COUNT(s_Binds, glBindBuffer, (GLenum a, GLuint b), (a, b))
KAVRA_COUNT(s_Binds, glBindTexture, (GLenum a, GLuint b), (a, b))
KAVRA_COUNT(s_Binds, glBindFramebuffer, (GLenum a, GLuint b), (a, b))
KAVRA_COUNT(s_Binds, glEnableVertexAttribArray, (GLuint a), (a))
KAVRA_COUNT(s_Binds, glDisableVertexAttribArray, (GLuint a), (a))
KAVRA_COUNT(s_BuffersMade, glGenBuffers, (GLsizei a, GLuint* b), (a, b))

namespace
{
long s_UniformUploads = 0;
long s_UniformBinds = 0;
} // namespace
extern "C" void GL_APIENTRY __real_glBufferData(GLenum, GLsizeiptr, const void*, GLenum);
extern "C" void GL_APIENTRY __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage)
{
    if (target == GL_UNIFORM_BUFFER)
        ++s_UniformUploads;
    __real_glBufferData(target, size, data, usage);
}
extern "C" void GL_APIENTRY __real_glBindBufferBase(GLenum, GLuint, GLuint);
extern "C" void GL_APIENTRY __wrap_glBindBufferBase(GLenum target, GLuint index, GLuint buffer)
{
    if (target == GL_UNIFORM_BUFFER)
        ++s_UniformBinds;
    __real_glBindBufferBase(target, index, buffer);
}

namespace
{
constexpr int kDraws = 10000;
constexpr int kQuads = 1000;

const char* const kProgramText = "#ifdef VERTEX\n"
                                 "attribute vec4 _glesVertex;\n"
                                 "uniform highp mat4 glstate_matrix_mvp;\n"
                                 "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
                                 "#endif\n"
                                 "#ifdef FRAGMENT\n"
                                 "uniform lowp vec4 _Color;\n"
                                 "void main() { gl_FragColor = _Color; }\n"
                                 "#endif\n";

// What both devices' scenes share: a 16 x 16 target with plain states, a two-triangle quad in the device's
// own vertex buffer, the GLSL program and one world matrix per draw.
template <class Device>
struct SceneBase
{
    // After the device is made and installed.
    void PrepareContent()
    {
        target = device->CreateRenderColorSurface(device->CreateTextureID(), 16, 16, 1, 0, 2, 0, 0);
        device->SetRenderTargets(1, &target, nullptr, 0, -1);
        GfxRect viewport;
        viewport.width = viewport.height = 16;
        device->SetViewport(viewport);
        device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
        device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
        DepthStateDesc depth{};
        depth.depthFunc = kFuncDisabled;
        device->SetDepthState(device->CreateDepthState(depth));
        Matrix4x4f identity;
        identity.SetIdentity();
        device->SetViewMatrix(identity);
        device->SetProjectionMatrix(identity);

        const float positionData[] = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0};
        static const uint16_t indexData[] = {0, 1, 2, 0, 2, 3};
        std::memcpy(positions, positionData, sizeof(positions));
        std::memcpy(indices, indexData, sizeof(indices));
        vbo = device->CreateVBO();
        VertexBufferData data;
        data.channels[kVertexChannelPosition] = ChannelInfo{0, 0, 0, 3};
        data.streams[0] = StreamInfo{1u << kVertexChannelPosition, 0, 12};
        data.data = reinterpret_cast<const uint8_t*>(positions);
        data.dataSize = sizeof(positions);
        data.vertexCount = 4;
        vbo->UpdateVertexData(data);
        IndexBufferData indexRecord;
        indexRecord.indices = indices;
        indexRecord.count = 6;
        vbo->UpdateIndexData(indexRecord);

        program.reset(MakeGlslGpuProgramGLES(kProgramText, output));
        if (!program->IsSupported())
        {
            std::fprintf(stderr, "the benchmark program did not build\n");
            std::exit(1);
        }
        output.params->MakeReady();
        const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
        std::memcpy(values, color, sizeof(color));
        positionBindings.Bind(kVertexChannelPosition, 1);
        for (int i = 0; i < kDraws; ++i)
        {
            worlds.emplace_back();
            worlds.back().SetIdentity();
            worlds.back().SetPosition(Vector3f(0.0001f * float(i % 100), -0.0001f * float(i / 100), 0.0f));
        }
    }

    void InstallProgram()
    {
        GpuProgram* programs[kShaderTypeCount] = {nullptr, program.get()};
        const GpuProgramParameters* params[kShaderTypeCount] = {nullptr, output.params.get()};
        const uint8_t* buffers[kShaderTypeCount] = {nullptr, reinterpret_cast<const uint8_t*>(values)};
        device->SetShadersThreadable(programs, params, buffers);
    }
    void InstallFixedFunction()
    {
        device->SetShadersThreadable(nullptr, nullptr, nullptr);
        device->SetColor(ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    }
    // kDraws draws, each with its own world matrix (moving) or all with the first.
    void DrawFrame(const VertexChannelBindings& bindings, bool moving)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            device->SetWorldMatrix(worlds[moving ? size_t(i) : 0]);
            vbo->DrawVBO(bindings, 0, 6, kPrimitiveTriangles, 0, 4);
        }
    }

    FakeGLShell shell;
    Device* device = nullptr;
    RenderSurfaceHandle target = nullptr;
    VBO* vbo = nullptr;
    GpuProgramCreateOutput output;
    std::unique_ptr<GpuProgram> program;
    float values[4] = {};
    float positions[12] = {};
    uint16_t indices[6] = {};
    VertexChannelBindings positionBindings;
    std::vector<Matrix4x4f> worlds;
};
struct Scene : SceneBase<GfxDeviceGLES20>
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
        back = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        backDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        RegisterSurfaceFramebufferGLES2(back, backDepth, context.GetLayerFramebuffer());
        SetBackbufferSurfacesGLES2(back, backDepth);

        PrepareContent();
    }
    void DeviceFrame(const VertexChannelBindings& bindings) { DrawFrame(bindings, true); }

    RenderSurfaceGLES2* back = nullptr;
    RenderSurfaceGLES2* backDepth = nullptr;
};

Scene& GetScene()
{
    static Scene s_Scene;
    return s_Scene;
}

void ReportDraws(benchmark::State& state, long bindsBefore)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
    state.counters["binds_per_frame"] =
        benchmark::Counter(double(s_Binds - bindsBefore), benchmark::Counter::kAvgIterations);
}

void BM_DeviceGlslDraws(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.InstallProgram();
    scene.DeviceFrame(*scene.output.channelBindings);
    glFinish();
    const long before = s_Binds;
    for (auto _ : state)
    {
        scene.DeviceFrame(*scene.output.channelBindings);
        glFinish();
    }
    ReportDraws(state, before);
}
BENCHMARK(BM_DeviceGlslDraws)->Unit(benchmark::kMillisecond);

void BM_DeviceFixedFunctionDraws(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.InstallFixedFunction();
    scene.DeviceFrame(scene.positionBindings);
    glFinish();
    const long before = s_Binds;
    for (auto _ : state)
    {
        scene.DeviceFrame(scene.positionBindings);
        glFinish();
    }
    ReportDraws(state, before);
}
BENCHMARK(BM_DeviceFixedFunctionDraws)->Unit(benchmark::kMillisecond);

// The peer: the device's own GL program, bound once with its attribute, then per draw the matrix upload
// and the draw.
template <class SceneType>
void RunRawGLDraws(benchmark::State& state, SceneType& scene)
{
    scene.InstallProgram();
    scene.DeviceFrame(*scene.output.channelBindings);
    glFinish();
    auto* glsl = static_cast<GlslGpuProgramGLES*>(scene.program.get());
    const GLuint program = glsl->GetGLProgram(0);
    glUseProgram(program);
    const GLint mvp = glGetUniformLocation(program, "glstate_matrix_mvp");
    glUniform4f(glGetUniformLocation(program, "_Color"), 1.0f, 0.5f, 0.25f, 1.0f);
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(scene.positions), scene.positions, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(scene.indices), scene.indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    const long before = s_Binds;
    for (auto _ : state)
    {
        for (int i = 0; i < kDraws; ++i)
        {
            glUniformMatrix4fv(mvp, 1, GL_FALSE, scene.worlds[size_t(i)].GetPtr());
            glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    ReportDraws(state, before);
    glDeleteBuffers(2, buffers);
    // GL state changed under the device.
    scene.device->InvalidateState();
    scene.device->ForgetBufferBindings();
    scene.device->SetRenderTargets(1, &scene.target, nullptr, 0, -1);
}

void BM_RawGLDraws(benchmark::State& state)
{
    RunRawGLDraws(state, GetScene());
}
BENCHMARK(BM_RawGLDraws)->Unit(benchmark::kMillisecond);

// The fixed-function key of the current state and its program cache hit, per draw.
void BM_FixedFunctionKeyAndCacheHit(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.InstallFixedFunction();
    scene.DeviceFrame(scene.positionBindings);
    FixedFunctionProgramCache& cache = scene.device->GetFixedFunctionPrograms();
    const DeviceStateGLES& deviceState = scene.device->GetState();
    for (auto _ : state)
    {
        FixedFunctionStateKey key;
        BuildFixedFunctionStateKeyGLES(deviceState, 0, key);
        benchmark::DoNotOptimize(cache.GetProgram(key));
    }
}
BENCHMARK(BM_FixedFunctionKeyAndCacheHit);

// 1000 quads per frame through the streaming buffer.
void BM_DynamicQuads(benchmark::State& state)
{
    Scene& scene = GetScene();
    scene.InstallFixedFunction();
    DynamicVBO& dynamic = scene.device->GetDynamicVBO();
    const uint32_t mask = 1u << kVertexChannelPosition;
    auto frame = [&] {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!dynamic.GetChunk(mask, kQuads * 4, 0, kPrimitiveQuads, &vertices, &indices))
            return;
        auto* p = static_cast<float*>(vertices);
        for (int q = 0; q < kQuads; ++q)
        {
            const float x = -1.0f + 0.002f * float(q);
            const float corners[12] = {x, -1, 0, x + 0.002f, -1, 0, x + 0.002f, 1, 0, x, 1, 0};
            std::memcpy(p + q * 12, corners, sizeof(corners));
        }
        dynamic.ReleaseChunk(kQuads * 4, 0);
        dynamic.DrawChunk(mask);
        glFinish();
    };
    frame();
    const long before = s_BuffersMade;
    for (auto _ : state)
        frame();
    state.counters["buffers_made_after_warmup"] = double(s_BuffersMade - before);
}
BENCHMARK(BM_DynamicQuads)->Unit(benchmark::kMillisecond);
} // namespace

// ---- the ES 3.0 device

namespace
{
struct Scene3 : SceneBase<GfxDeviceGLES30>
{
    Scene3()
    {
        EglTestContext& context = EglTestContext::Get();
        if (!context.MakeCurrent() || context.GetRequestedVersion() == 2)
        {
            std::fprintf(stderr, "the GLES30 rows need the ES 3 context (no MESA_GLES_VERSION_OVERRIDE): %s\n",
                         context.GetError().c_str());
            std::exit(1);
        }
        shell.api = 3;
        SetGfxShellServices(&shell);
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES30*>(CreateGfxDeviceGLES30());
        SetGfxDevice(device);
        PrepareContent();
    }
    void DeviceFrame(const VertexChannelBindings& bindings, bool moving = true)
    {
        DrawFrame(bindings, moving);
        // The frame advance of the device's EndFrame (its BeginFrame would clear the back buffer).
        GetBufferManagerGLES30().AdvanceFrame();
    }
};

Scene3& GetScene3()
{
    static Scene3 s_Scene;
    return s_Scene;
}

void RunGLES30Draws(benchmark::State& state, bool fixedFunction, bool moving)
{
    Scene3& scene = GetScene3();
    if (fixedFunction)
        scene.InstallFixedFunction();
    else
        scene.InstallProgram();
    const VertexChannelBindings& bindings = fixedFunction ? scene.positionBindings : *scene.output.channelBindings;
    scene.DeviceFrame(bindings, moving);
    glFinish();
    const long binds = s_Binds;
    const long uploads = s_UniformUploads;
    const long uniformBinds = s_UniformBinds;
    for (auto _ : state)
    {
        scene.DeviceFrame(bindings, moving);
        glFinish();
    }
    ReportDraws(state, binds);
    state.counters["ubo_uploads_per_frame"] =
        benchmark::Counter(double(s_UniformUploads - uploads), benchmark::Counter::kAvgIterations);
    state.counters["ubo_binds_per_frame"] =
        benchmark::Counter(double(s_UniformBinds - uniformBinds), benchmark::Counter::kAvgIterations);
}

void BM_GLES30PlainUniformDraws(benchmark::State& state)
{
    RunGLES30Draws(state, false, true);
}
BENCHMARK(BM_GLES30PlainUniformDraws)->Unit(benchmark::kMillisecond);

void BM_GLES30BlockDraws(benchmark::State& state)
{
    RunGLES30Draws(state, true, true);
}
BENCHMARK(BM_GLES30BlockDraws)->Unit(benchmark::kMillisecond);

// Every draw at the same place: the block never changes.
void BM_GLES30UnchangedBlockDraws(benchmark::State& state)
{
    RunGLES30Draws(state, true, false);
}
BENCHMARK(BM_GLES30UnchangedBlockDraws)->Unit(benchmark::kMillisecond);

// The same raw loop as the ES 2.0 peer, on the ES 3 context.
void BM_GLES30RawGLDraws(benchmark::State& state)
{
    RunRawGLDraws(state, GetScene3());
}
BENCHMARK(BM_GLES30RawGLDraws)->Unit(benchmark::kMillisecond);

void RunGLES30DynamicQuads(benchmark::State& state, bool mapped)
{
    Scene3& scene = GetScene3();
    scene.InstallFixedFunction();
    const bool saved = GetGraphicsCaps().transformFeedbackFlags[0];
    GetGraphicsCaps().transformFeedbackFlags[0] = mapped;
    DynamicVBO& dynamic = scene.device->GetDynamicVBO();
    const uint32_t mask = 1u << kVertexChannelPosition;
    auto frame = [&] {
        void* vertices = nullptr;
        void* indices = nullptr;
        if (!dynamic.GetChunk(mask, kQuads * 4, 0, kPrimitiveQuads, &vertices, &indices) || vertices == nullptr)
            return;
        auto* p = static_cast<float*>(vertices);
        for (int q = 0; q < kQuads; ++q)
        {
            const float x = -1.0f + 0.002f * float(q);
            const float corners[12] = {x, -1, 0, x + 0.002f, -1, 0, x + 0.002f, 1, 0, x, 1, 0};
            std::memcpy(p + q * 12, corners, sizeof(corners));
        }
        dynamic.ReleaseChunk(kQuads * 4, 0);
        dynamic.DrawChunk(mask);
        GetBufferManagerGLES30().AdvanceFrame();
        glFinish();
    };
    for (int warm = 0; warm < 4; ++warm)
        frame();
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    const long made = s_BuffersMade;
    const uint64_t created = pool.GetCreatedCount();
    const uint64_t acquired = pool.GetAcquireCount();
    for (auto _ : state)
        frame();
    state.counters["buffers_made_after_warmup"] = double(s_BuffersMade - made);
    const uint64_t requests = pool.GetAcquireCount() - acquired;
    state.counters["pool_reuse"] =
        requests == 0 ? 1.0 : 1.0 - double(pool.GetCreatedCount() - created) / double(requests);
    GetGraphicsCaps().transformFeedbackFlags[0] = saved;
}

void BM_GLES30DynamicQuadsMapped(benchmark::State& state)
{
    RunGLES30DynamicQuads(state, true);
}
BENCHMARK(BM_GLES30DynamicQuadsMapped)->Unit(benchmark::kMillisecond);

void BM_GLES30DynamicQuadsCopied(benchmark::State& state)
{
    RunGLES30DynamicQuads(state, false);
}
BENCHMARK(BM_GLES30DynamicQuadsCopied)->Unit(benchmark::kMillisecond);
} // namespace

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"BM_DeviceGlslDraws", "BM_RawGLDraws", "<= 1.5"},
                                 {"BM_DeviceFixedFunctionDraws", "BM_RawGLDraws", "<= 1.5"},
                                 {"BM_GLES30PlainUniformDraws", "BM_GLES30RawGLDraws", "<= 1.5"},
                                 {"BM_GLES30BlockDraws", "BM_GLES30RawGLDraws", "<= 1.7"})
