#pragma once

// Video texture caches over CPU pixel buffers: a pixel buffer is 32-bit BGRA with rows padded to 64
// bytes; a cache texture is, under OpenGL ES, a texture of the main display's sharegroup filled from the
// buffer with GL_BGRA_EXT, and under Metal a BGRA8Unorm texture of the Metal device filled with
// replaceRegion (rows top-down as the buffer's, never flipped, in both). A cache makes textures of the API
// selected when it was made. On this host nothing is shared with the GPU: making a cache texture copies
// the pixels once. Pixel buffers are the platform's (Platform/Host/PixelBuffer.h). Objects are reference
// counted (ReleaseCacheObject releases one reference of a cache, a cache texture or a pixel buffer; null
// is accepted). Main thread only.

#include <cstddef>
#include <cstdint>

#include "Platform/Host/PixelBuffer.h"

// Error line "Error at CVOpenGLESTextureCacheCreate: %d" (under either API) and null when there is no main
// display context (OpenGL ES) or no Metal device (Metal).
void* NewVideoTextureCache();
void FlushVideoTextureCache(void* cache);
// Null when cache or buffer is null; "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d" and
// null when the texture cannot be made (size not the buffer's, or the upload failed).
void* NewCacheTextureFromImage(void* cache, void* pixelBuffer, int width, int height);
// Assertion failure "KavraSelectedRenderingAPI() != apiMetal" under Metal.
unsigned GetGLTextureFromCVTextureCache(void* cacheTexture);
// The texture as a MetalTexture* owned by the cache texture (valid while it lives; null for an OpenGL ES
// one). Assertion failure "KavraSelectedRenderingAPI() == apiMetal" under OpenGL ES.
void* GetMetalTextureFromCVTextureCache(void* cacheTexture);
// The MetalTexture* (Metal) or the GL name (OpenGL ES) as a handle; 0 for null.
uintptr_t CacheTextureHandle(void* cacheTexture);
// A new BGRA pixel buffer (zero-filled); null for a size that is not positive.
void* NewCacheCompatiblePixelBuffer(int width, int height);
void* NewCacheBackedTarget(void* cache, int width, int height, void** pixelBuffer);
bool CacheTextureIsFlipped(void* cacheTexture);
CVPixelBuffer* GetPixelBuffer(void* pixelBuffer);
void RetainCacheObject(void* object);
void ReleaseCacheObject(void* object);
// Objects alive, pixel buffers included (for tests).
int LiveCacheObjectCount();
// Test hooks: the next texture creations, resp. cache creations, fail with this status (0: none).
void SetCacheTextureFailureForTests(int status);
void SetCacheCreationFailureForTests(int status);
