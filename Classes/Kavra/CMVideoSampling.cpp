#include "Classes/Kavra/CMVideoSampling.h"

#include "Classes/Kavra/CVTextureCache.h"
#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/KavraRendering.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
constexpr const char* kSourceFile = "Classes/Kavra/CMVideoSampling.cpp";
#define SAMPLING_CHK(call)                                                                                         \
    do                                                                                                             \
    {                                                                                                              \
        call;                                                                                                      \
        CheckGLESError(kSourceFile, __LINE__);                                                                     \
    } while (0)
} // namespace

void StartVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = NewVideoTextureCache();
}

void StopVideoSampling(CMVideoSampling* sampling)
{
    ReleaseCacheObject(sampling->cvImageBuffer);
    ReleaseCacheObject(sampling->cvTextureCacheTexture);
    ReleaseCacheObject(sampling->cvTextureCache);
    sampling->cvImageBuffer = sampling->cvTextureCacheTexture = sampling->cvTextureCache = nullptr;
    if (sampling->glTex[0] != 0)
    {
        SAMPLING_CHK(glDeleteTextures(2, sampling->glTex));
        sampling->glTex[0] = sampling->glTex[1] = 0;
    }
}

uintptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBuffer* sample, int* width, int* height)
{
    ReleaseCacheObject(sampling->cvImageBuffer);
    sampling->cvImageBuffer = nullptr;
    void* image = CMSampleBufferGetImageBuffer(sample);
    RetainCacheObject(image);
    const CVPixelBuffer* pixels = GetPixelBuffer(image);
    const int w = pixels != nullptr ? pixels->width : 0;
    const int h = pixels != nullptr ? pixels->height : 0;
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        ReleaseCacheObject(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushVideoTextureCache(sampling->cvTextureCache);
    }
    sampling->cvTextureCacheTexture = NewCacheTextureFromImage(sampling->cvTextureCache, image, w, h);
    const uintptr_t handle = CacheTextureHandle(sampling->cvTextureCacheTexture);
    sampling->cvImageBuffer = image;
    const int api = KavraSelectedRenderingAPI();
    if (api != apiMetal)
    {
        EAGLContextGuard guard;
        BeginEAGLContextGuard(guard, KavraGetMainDisplayEAGLContext());
        SAMPLING_CHK(glBindTexture(GL_TEXTURE_2D, GLuint(handle)));
        SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        SAMPLING_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        SAMPLING_CHK(glBindTexture(GL_TEXTURE_2D, 0));
        EndEAGLContextGuard(guard);
    }
    return handle;
}

uintptr_t LastVideoFrameTexture(const CMVideoSampling* sampling)
{
    return CacheTextureHandle(sampling->cvTextureCacheTexture);
}
