#include "Classes/Kavra/CVTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/KavraRendering.h"
#include "Platform/Host/Application.h"
#include "Runtime/GfxDevice/OpenGLES/GLESIncludes.h"

namespace
{
constexpr const char* kSourceFile = "Classes/Kavra/CVTextureCache.cpp";
// CoreVideo's allocation and texture failure codes.
constexpr int kCVReturnAllocationFailed = -6662;
constexpr int kCVReturnInvalidArgument = -6661;

enum class Kind
{
    kCache,
    kTexture,
    kPixelBuffer
};

struct CacheObject
{
    Kind kind;
    int references = 1;
    void* context = nullptr; // cache: the context its textures live in
    GLuint name = 0;         // texture
    CVPixelBuffer buffer{};  // pixel buffer
};

int s_Live = 0;
int s_FailureStatus = 0;

CacheObject* As(void* object, Kind kind)
{
    CacheObject* made = static_cast<CacheObject*>(object);
    return made != nullptr && made->kind == kind ? made : nullptr;
}

CacheObject* NewObject(Kind kind)
{
    ++s_Live;
    CacheObject* object = new CacheObject();
    object->kind = kind;
    return object;
}
} // namespace

void* NewVideoTextureCache()
{
    void* context = KavraSelectedRenderingAPI() != apiMetal ? KavraGetMainDisplayEAGLContext() : nullptr;
    if (context == nullptr)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", kCVReturnInvalidArgument);
        return nullptr;
    }
    CacheObject* cache = NewObject(Kind::kCache);
    cache->context = context;
    return cache;
}

void FlushVideoTextureCache(void* cache)
{
    // Textures are freed when their last reference goes: nothing waits in the cache.
    (void)cache;
}

void* NewCacheTextureFromImage(void* cache, void* pixelBuffer, int width, int height)
{
    CacheObject* owner = As(cache, Kind::kCache);
    CacheObject* source = As(pixelBuffer, Kind::kPixelBuffer);
    if (owner == nullptr || source == nullptr)
        return nullptr;
    int status = s_FailureStatus;
    if (status == 0 && (width != source->buffer.width || height != source->buffer.height))
        status = kCVReturnInvalidArgument;
    GLuint name = 0;
    if (status == 0)
    {
        EAGLContextGuard guard;
        BeginEAGLContextGuard(guard, owner->context);
        glGenTextures(1, &name);
        CheckGLESError(kSourceFile, __LINE__);
        glBindTexture(GL_TEXTURE_2D, name);
        CheckGLESError(kSourceFile, __LINE__);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        CheckGLESError(kSourceFile, __LINE__);
        // Rows are padded: upload row by row when the padding is not the tight row.
        const size_t tight = size_t(width) * 4;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                     source->buffer.bytesPerRow == tight ? source->buffer.bytes : nullptr);
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR && source->buffer.bytesPerRow != tight)
            for (int row = 0; row < height; ++row)
            {
                glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                                source->buffer.bytes + size_t(row) * source->buffer.bytesPerRow);
                CheckGLESError(kSourceFile, __LINE__);
            }
        glBindTexture(GL_TEXTURE_2D, 0);
        CheckGLESError(kSourceFile, __LINE__);
        if (error != GL_NO_ERROR)
        {
            glDeleteTextures(1, &name);
            CheckGLESError(kSourceFile, __LINE__);
            status = kCVReturnAllocationFailed;
        }
        EndEAGLContextGuard(guard);
    }
    if (status != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    CacheObject* texture = NewObject(Kind::kTexture);
    texture->context = owner->context;
    texture->name = name;
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(void* cacheTexture)
{
    if (KavraSelectedRenderingAPI() == apiMetal)
        HandleAssertionFailure("GetGLTextureFromCVTextureCache", __FILE__, __LINE__,
                               "KavraSelectedRenderingAPI() != apiMetal");
    CacheObject* texture = As(cacheTexture, Kind::kTexture);
    return texture != nullptr ? texture->name : 0;
}

void* GetMetalTextureFromCVTextureCache(void* cacheTexture)
{
    if (KavraSelectedRenderingAPI() != apiMetal)
        HandleAssertionFailure("GetMetalTextureFromCVTextureCache", __FILE__, __LINE__,
                               "KavraSelectedRenderingAPI() == apiMetal");
    (void)cacheTexture;
    return nullptr;
}

uintptr_t CacheTextureHandle(void* cacheTexture)
{
    CacheObject* texture = As(cacheTexture, Kind::kTexture);
    return texture != nullptr ? uintptr_t(texture->name) : 0;
}

void* NewCacheCompatiblePixelBuffer(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return nullptr;
    CacheObject* buffer = NewObject(Kind::kPixelBuffer);
    buffer->buffer.width = width;
    buffer->buffer.height = height;
    buffer->buffer.bytesPerRow = (size_t(width) * 4 + 63) / 64 * 64;
    buffer->buffer.bytes = static_cast<uint8_t*>(std::calloc(buffer->buffer.bytesPerRow, size_t(height)));
    return buffer;
}

void* NewCacheBackedTarget(void* cache, int width, int height, void** pixelBuffer)
{
    void* buffer = NewCacheCompatiblePixelBuffer(width, height);
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    void* texture = NewCacheTextureFromImage(cache, buffer, width, height);
    if (pixelBuffer == nullptr)
        ReleaseCacheObject(buffer);
    return texture;
}

bool CacheTextureIsFlipped(void* cacheTexture)
{
    (void)cacheTexture;
    return false;
}

CVPixelBuffer* GetPixelBuffer(void* pixelBuffer)
{
    CacheObject* buffer = As(pixelBuffer, Kind::kPixelBuffer);
    return buffer != nullptr ? &buffer->buffer : nullptr;
}

void RetainCacheObject(void* object)
{
    if (object != nullptr)
        ++static_cast<CacheObject*>(object)->references;
}

void ReleaseCacheObject(void* object)
{
    CacheObject* made = static_cast<CacheObject*>(object);
    if (made == nullptr || --made->references > 0)
        return;
    if (made->kind == Kind::kTexture && made->name != 0)
    {
        EAGLContextGuard guard;
        BeginEAGLContextGuard(guard, made->context);
        glDeleteTextures(1, &made->name);
        CheckGLESError(kSourceFile, __LINE__);
        EndEAGLContextGuard(guard);
    }
    std::free(made->buffer.bytes);
    delete made;
    --s_Live;
}

int LiveCacheObjectCount()
{
    return s_Live;
}

void SetCacheTextureFailureForTests(int status)
{
    s_FailureStatus = status;
}
