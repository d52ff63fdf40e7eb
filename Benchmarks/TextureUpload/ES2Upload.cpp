// The ES 2.0 rows of TextureBenchmark (registered here, paired in TextureBenchmark.cpp): UploadImageData
// of a 1024² RGBA32 chain through the OpenGL ES 2.0 device beside raw glTexImage2D of the same levels on
// the same context. A file of its own: the GL headers with prototypes clash with the run-time loaded ES 3
// context of the ETC2 rows.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/GfxDevice/Tests/Support/GLTestFixture.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

void StartTextures();

namespace
{
const int kSize = 1024;

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// The ES 2.0 device on the GL tests' surfaceless context, made once; null when the context is not ES 2.0.
struct ES2Scene
{
    ES2Scene()
    {
        // Checked before the context is made: making it would take the current context from Mesa's ES 3
        // one.
        const char* version = std::getenv("MESA_GLES_VERSION_OVERRIDE");
        if (version == nullptr || std::string(version) != "2.0")
        {
            why = "needs the ES 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0)";
            return;
        }
        EglTestContext& context = EglTestContext::Get();
        if (!context.MakeCurrent() || context.GetRequestedVersion() != 2)
        {
            why = "needs the ES 2.0 context (MESA_GLES_VERSION_OVERRIDE=2.0)";
            return;
        }
        shell.api = 2;
        SetGfxShellServices(&shell);
        ScopedLogCapture quiet;
        device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        color = CreateColorSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        depth = CreateDepthSurfaceGLES2(nullptr, 0, 0, 64, 64, true, 1, true);
        RegisterSurfaceFramebufferGLES2(color, depth, context.GetLayerFramebuffer());
        SetBackbufferSurfacesGLES2(color, depth);
    }
    FakeGLShell shell;
    GfxDeviceGLES20* device = nullptr;
    RenderSurfaceGLES2* color = nullptr;
    RenderSurfaceGLES2* depth = nullptr;
    const char* why = nullptr;
};

ES2Scene& GetES2Scene()
{
    static ES2Scene s_Scene;
    return s_Scene;
}

void UploadChainRGBA32(benchmark::State& state)
{
    StartTextures();
    ES2Scene& scene = GetES2Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError(scene.why);
        return;
    }
    EglTestContext::Get().MakeCurrent();
    InstallGraphicsServices();
    GfxDevice& nullDevice = GetGfxDevice();
    SetGfxDevice(scene.device);
    scene.device->InvalidateState();
    const int npot = GetGraphicsCaps().npotSupport;
    GetGraphicsCaps().npotSupport = 2;
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->InitImages(kSize, kSize, kTexFormatRGBA32, kTexture2DMipMaps, 1);
    const int bytes = texture->GetCompleteImageSize();
    const std::vector<uint8_t> chain = RandomBytes(size_t(bytes), 6);
    std::memcpy(texture->GetRawImageData(), chain.data(), chain.size());
    for (auto _ : state)
        texture->UploadImageData(false);
    glFinish();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    DestroySingleObject(texture);
    GetGraphicsCaps().npotSupport = npot;
    SetGfxDevice(&nullDevice);
    UninstallGraphicsServices();
}

void RawTexImage2DChain(benchmark::State& state)
{
    ES2Scene& scene = GetES2Scene();
    if (scene.device == nullptr)
    {
        state.SkipWithError(scene.why);
        return;
    }
    EglTestContext::Get().MakeCurrent();
    const std::vector<uint8_t> chain =
        RandomBytes(size_t(CalculateImageMipMapSize(kSize, kSize, kTexFormatRGBA32, 11)), 6);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (auto _ : state)
    {
        const uint8_t* data = chain.data();
        for (int level = 0; level < 11; ++level)
        {
            const int size = kSize >> level;
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            data += size_t(size) * size_t(size) * 4;
        }
    }
    glFinish();
    glDeleteTextures(1, &name);
    scene.device->InvalidateState();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chain.size()));
}

BENCHMARK(UploadChainRGBA32)->Unit(benchmark::kMillisecond);
BENCHMARK(RawTexImage2DChain)->Unit(benchmark::kMillisecond);
} // namespace
