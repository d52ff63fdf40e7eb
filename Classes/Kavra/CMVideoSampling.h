#pragma once

// Turning each delivered frame of a video source (camera, video player) into the source's current
// texture through its video texture cache (CVTextureCache.h). Main thread only.

#include <cstdint>

#include "Platform/Host/PixelBuffer.h"

// Owns one reference to each object it holds.
struct CMVideoSampling
{
    void* cvTextureCache;
    void* cvTextureCacheTexture;
    void* cvImageBuffer;
    // For sources without a texture cache; the cache is always there, so these stay 0.
    unsigned glTex[2];
};

// Clears the record and makes its cache.
void StartVideoSampling(CMVideoSampling* sampling);
// Releases what the record holds (the texture names when the first is set) and clears it.
void StopVideoSampling(CMVideoSampling* sampling);
// The frame's texture handle (0 when its cache texture could not be made: the new image is kept all the
// same); its pixel size through width and height. On OpenGL ES the texture filters linearly and clamps.
uintptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBuffer* sample, int* width, int* height);
uintptr_t LastVideoFrameTexture(const CMVideoSampling* sampling);
