#pragma once

// Video texture caches over CPU pixel buffers: a pixel buffer is 32-bit BGRA with rows padded to 64
// bytes; a cache texture is an OpenGL ES texture of the main display's sharegroup filled from the buffer
// with GL_BGRA_EXT (its rows top-down as the buffer's, never flipped). On this host nothing is shared
// with the GPU: making a cache texture copies the pixels once. Objects are reference counted
// (ReleaseCacheObject releases one reference; null is accepted). Main thread only.

#include <cstddef>
#include <cstdint>

struct CVPixelBuffer
{
    int width;
    int height;
    size_t bytesPerRow;
    uint8_t* bytes;
};

// Error line "Error at CVOpenGLESTextureCacheCreate: %d" and null when there is no main display
// context (or on Metal, whose cache is not built on this host).
void* NewVideoTextureCache();
void FlushVideoTextureCache(void* cache);
// Null when cache or buffer is null; "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d" and
// null when the texture cannot be made (size not the buffer's, or the GL upload failed).
void* NewCacheTextureFromImage(void* cache, void* pixelBuffer, int width, int height);
// Assertion failure "KavraSelectedRenderingAPI() != apiMetal" under Metal.
unsigned GetGLTextureFromCVTextureCache(void* cacheTexture);
// Assertion failure "KavraSelectedRenderingAPI() == apiMetal" under OpenGL ES; under Metal null (this
// host's caches make OpenGL ES textures only).
void* GetMetalTextureFromCVTextureCache(void* cacheTexture);
// The GL name as a handle; 0 for null.
uintptr_t CacheTextureHandle(void* cacheTexture);
// A new BGRA pixel buffer (zero-filled); null for a size that is not positive.
void* NewCacheCompatiblePixelBuffer(int width, int height);
void* NewCacheBackedTarget(void* cache, int width, int height, void** pixelBuffer);
bool CacheTextureIsFlipped(void* cacheTexture);
CVPixelBuffer* GetPixelBuffer(void* pixelBuffer);
void RetainCacheObject(void* object);
void ReleaseCacheObject(void* object);
// Objects alive (for tests).
int LiveCacheObjectCount();
// A test hook: the next texture creations fail with this status (0: none).
void SetCacheTextureFailureForTests(int status);
