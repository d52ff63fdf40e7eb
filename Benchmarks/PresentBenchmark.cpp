// The OpenGL ES present of a 750x1334 screen rendered at half resolution with 4 samples, on Mesa's
// software renderer (an ES 3 context of the host): PreparePresentGLES + PresentSurfaceGLES (resolve into
// the target, discards, the screen's depth and stencil discarded, the drawable shown) beside the same GL
// calls made directly. Each iteration ends with glFinish in both rows, so the driver's work is counted
// alike. Goal: within 1.2x. Without the engine's device the final blit draws nothing in either row.

#include <benchmark/benchmark.h>

#include "Benchmarks/BenchmarkRatios.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Platform/Host/GLContext.h"
#include "Platform/Host/View.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
struct Scene
{
    Scene()
    {
        KavraSetHostGraphics(true);
        context = GLContext::Create(3);
        if (context == nullptr || !GLContext::SetCurrent(context))
            return;
        SetGLESCapabilityFlags(3);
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
} // namespace

BENCHMARK(PresentThroughTheShell)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentWithRawGL)->Unit(benchmark::kMicrosecond);

KAVRA_BENCHMARK_MAIN_WITH_RATIOS({"PresentThroughTheShell", "PresentWithRawGL", "<= 1.2"})
