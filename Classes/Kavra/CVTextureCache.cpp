/*
 * Keeps caches and cache textures as one reference-counted record behind void*, told apart from
 * pixel buffers by a leading tag and from each other by a kind. A cache is made first and
 * remembers the device or context; making a texture checks both handles, locks the pixel buffer,
 * copies it through the Metal or OpenGL ES path and moves the result into a new record. The
 * accessors look a handle up by tag and kind before they read it. A live counter and two forced
 * failure statuses are shared by these functions.
 */
#include "Classes/Kavra/CVTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Classes/Kavra/DisplayManager.h"
#include "Classes/Kavra/GlesHelper.h"
#include "Classes/KavraRendering.h"
#include "Platform/Host/Application.h"
#include "Platform/MetalShim/MetalShim.h"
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
    kTexture
};
constexpr uint32_t kCacheObjectTag = 0x43564f42u;

// A cache or a texture is of one API: a Metal one holds the device (cache) or the texture; an OpenGL ES
// one the context its textures live in and, for a texture, its name.
struct CacheObject
{
    // First, as every object passed as void* beside pixel buffers has it.
    uint32_t tag = kCacheObjectTag;
    Kind kind = Kind::kCache;
    // The first reference belongs to whoever receives the new object.
    int references = 1;
    // Kept as a plain pointer: nothing here retains or destroys the context, so it must outlive
    // the textures whose names are deleted in it.
    void* context = nullptr;
    GLuint name = 0;
    MetalDevice device;
    MetalTexture texture;
};

// Raised in NewObject and lowered on the last release; a CacheObject on the stack is not counted.
int s_Live = 0;
// A nonzero status stays in force until it is set again.
int s_FailureStatus = 0;
int s_CacheFailureStatus = 0;

// Copies the first four bytes instead of reading a field, because the pointer may lead to an
// object of another type. A pointer that is not null must therefore address at least four readable
// bytes.
CacheObject* AsCacheObject(void* object)
{
    if (object == nullptr)
        return nullptr;
    uint32_t tag = 0;
    std::memcpy(&tag, object, sizeof tag);
    return tag == kCacheObjectTag ? static_cast<CacheObject*>(object) : nullptr;
}

// Null, a foreign object and the other kind all give null, so callers need a single check.
CacheObject* As(void* object, Kind kind)
{
    CacheObject* made = AsCacheObject(object);
    return made != nullptr && made->kind == kind ? made : nullptr;
}

CacheObject* NewObject(Kind kind)
{
    ++s_Live;
    CacheObject* object = new CacheObject();
    object->kind = kind;
    return object;
}

// Fills texture from the pixels in the cache's context: 0 or a CoreVideo failure code.
int UploadGLES(const CacheObject& cache, const CVPixelBuffer& pixels, CacheObject& texture)
{
    const int width = pixels.width;
    const int height = pixels.height;
    int status = 0;
    GLuint name = 0;
    EAGLContextGuard guard;
    // A texture name belongs to the context it is generated in, so all GL calls here run between
    // the guard's begin and end.
    BeginEAGLContextGuard(guard, cache.context);
    glGenTextures(1, &name);
    CheckGLESError(kSourceFile, __LINE__);
    glBindTexture(GL_TEXTURE_2D, name);
    CheckGLESError(kSourceFile, __LINE__);
    // A row is width * 4 bytes, a multiple of 4, so with this alignment GL expects rows with no
    // gap between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    CheckGLESError(kSourceFile, __LINE__);
    // Rows are padded: upload row by row when the padding is not the tight row.
    const size_t tight = size_t(width) * 4;
    // With rows padded to 64 bytes, a width of 16 has 64 bytes in both counts and uploads in this
    // one call. A width of 100 has 400 tight bytes but 448 per row, so null allocates the storage
    // and the loop below fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_BGRA_EXT, width, height, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                 pixels.bytesPerRow == tight ? pixels.bytes : nullptr);
    // Read directly, so that a failed allocation becomes a status for the caller.
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR && pixels.bytesPerRow != tight)
        for (int row = 0; row < height; ++row)
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, 1, GL_BGRA_EXT, GL_UNSIGNED_BYTE,
                            pixels.bytes + size_t(row) * pixels.bytesPerRow);
            CheckGLESError(kSourceFile, __LINE__);
        }
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckGLESError(kSourceFile, __LINE__);
    if (error != GL_NO_ERROR)
    {
        // The name must go while its context is still current; the 0 stored after it marks a
        // record without a GL texture.
        glDeleteTextures(1, &name);
        CheckGLESError(kSourceFile, __LINE__);
        name = 0;
        status = kCVReturnAllocationFailed;
    }
    EndEAGLContextGuard(guard);
    texture.context = cache.context;
    texture.name = name;
    return status;
}

// Fills texture from the pixels with the cache's device: 0 or a CoreVideo failure code.
int UploadMetal(const CacheObject& cache, const CVPixelBuffer& pixels, CacheObject& texture)
{
    // The last argument asks for no mipmaps, so level 0, filled below, is the whole texture.
    const MetalTextureDescriptor descriptor = MetalTextureDescriptor::texture2DDescriptorWithPixelFormat(
        MetalPixelFormat::BGRA8Unorm, uint64_t(pixels.width), uint64_t(pixels.height), false);
    MetalDevice device = cache.device;
    texture.texture = device.newTextureWithDescriptor(descriptor);
    if (!texture.texture)
        return kCVReturnAllocationFailed;
    // Row 0 of the buffer is the texture's top row, as Metal lays out both.
    texture.texture.replaceRegion(MetalRegion::Make2D(0, 0, uint64_t(pixels.width), uint64_t(pixels.height)),
                                  0, pixels.bytes, pixels.bytesPerRow);
    return 0;
}

// Goes by what the object holds, not by the API selected now, so a cache goes on uploading the way
// it was made for.
bool IsMetal(const CacheObject& object)
{
    return object.kind == Kind::kCache ? bool(object.device) : bool(object.texture);
}
} // namespace

void* NewVideoTextureCache()
{
    const bool metal = KavraSelectedRenderingAPI() == apiMetal;
    void* context = metal ? nullptr : KavraGetMainDisplayEAGLContext();
    const MetalDevice* device = metal ? static_cast<const MetalDevice*>(KavraGetMetalDevice()) : nullptr;
    int status = s_CacheFailureStatus;
    // Under Metal both a null pointer and an empty device count as no device. A forced status
    // skips this test and is reported as it stands.
    if (status == 0 && (metal ? device == nullptr || !*device : context == nullptr))
        status = kCVReturnInvalidArgument;
    if (status != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        return nullptr;
    }
    CacheObject* cache = NewObject(Kind::kCache);
    cache->context = context;
    if (device != nullptr)
        cache->device = *device;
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
    CVPixelBuffer* source = CVPixelBufferFromObject(pixelBuffer);
    if (owner == nullptr || source == nullptr)
        return nullptr;
    int status = s_FailureStatus;
    // Nothing is scaled or cropped: asking for 640x480 from a 1280x720 buffer ends in -6661. The
    // uploads take their size from the buffer.
    if (status == 0 && (width != source->width || height != source->height))
        status = kCVReturnInvalidArgument;
    // Scratch record: on failure it leaves the live count untouched and there is nothing to
    // release.
    CacheObject made;
    if (status == 0)
    {
        // The base address may be read only while the buffer is locked. Both uploads return a
        // status instead of leaving early, so the unlock below is reached either way.
        CVPixelBufferLockBaseAddress(source);
        status = IsMetal(*owner) ? UploadMetal(*owner, *source, made) : UploadGLES(*owner, *source, made);
        CVPixelBufferUnlockBaseAddress(source);
    }
    if (status != 0)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    CacheObject* texture = NewObject(Kind::kTexture);
    texture->context = made.context;
    texture->name = made.name;
    texture->texture = std::move(made.texture);
    return texture;
}

unsigned GetGLTextureFromCVTextureCache(void* cacheTexture)
{
    if (KavraSelectedRenderingAPI() == apiMetal)
        HandleAssertionFailure("GetGLTextureFromCVTextureCache", __FILE__, __LINE__,
                               "KavraSelectedRenderingAPI() != apiMetal");
    CacheObject* texture = As(cacheTexture, Kind::kTexture);
    // A cache or a pixel buffer passed here gives 0 as well.
    return texture != nullptr ? texture->name : 0;
}

void* GetMetalTextureFromCVTextureCache(void* cacheTexture)
{
    if (KavraSelectedRenderingAPI() != apiMetal)
        HandleAssertionFailure("GetMetalTextureFromCVTextureCache", __FILE__, __LINE__,
                               "KavraSelectedRenderingAPI() == apiMetal");
    CacheObject* texture = As(cacheTexture, Kind::kTexture);
    return texture != nullptr && texture->texture ? &texture->texture : nullptr;
}

uintptr_t CacheTextureHandle(void* cacheTexture)
{
    CacheObject* texture = As(cacheTexture, Kind::kTexture);
    if (texture == nullptr)
        return 0;
    // An OpenGL ES record holds an empty MetalTexture, so this test picks the API. The Metal
    // handle points into the record and ends with it.
    return texture->texture ? reinterpret_cast<uintptr_t>(&texture->texture) : uintptr_t(texture->name);
}

void* NewCacheCompatiblePixelBuffer(int width, int height)
{
    return CVPixelBufferCreate(width, height);
}

// With pixelBuffer set, the caller receives the buffer's reference and must release it, even when
// the returned texture is null. Without it the buffer is released here, which the texture survives
// because it holds a copy; for the same reason later writes to the buffer do not show in the
// texture.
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
    return CVPixelBufferFromObject(pixelBuffer);
}

void RetainCacheObject(void* object)
{
    if (CVPixelBuffer* buffer = CVPixelBufferFromObject(object))
        CVPixelBufferRetain(buffer);
    else if (CacheObject* made = AsCacheObject(object))
        ++made->references;
}

void ReleaseCacheObject(void* object)
{
    if (CVPixelBuffer* buffer = CVPixelBufferFromObject(object))
    {
        CVPixelBufferRelease(buffer);
        return;
    }
    CacheObject* made = AsCacheObject(object);
    if (made == nullptr || --made->references > 0)
        return;
    // A Metal texture needs no context and goes with the record's own members.
    if (made->kind == Kind::kTexture && made->name != 0)
    {
        EAGLContextGuard guard;
        BeginEAGLContextGuard(guard, made->context);
        glDeleteTextures(1, &made->name);
        CheckGLESError(kSourceFile, __LINE__);
        EndEAGLContextGuard(guard);
    }
    made->tag = 0;
    delete made;
    --s_Live;
}

int LiveCacheObjectCount()
{
    return s_Live + LivePixelBufferCount();
}

void SetCacheTextureFailureForTests(int status)
{
    s_FailureStatus = status;
}

void SetCacheCreationFailureForTests(int status)
{
    s_CacheFailureStatus = status;
}
