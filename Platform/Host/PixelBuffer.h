#pragma once

// The platform's pixel buffers and sample buffers: a pixel buffer is 32-bit BGRA with rows padded to 64
// bytes, in CPU memory, reference counted (CVPixelBufferCreate answers one reference). Camera capture,
// movie decoding and the video texture caches make and pass them. A sample buffer is a delivered frame:
// its image. Main thread only, but for the read lock, which only counts.

#include <cstddef>
#include <cstdint>

struct CVPixelBuffer
{
    // Tells a pixel buffer from other objects passed as void* (CVPixelBufferFromObject).
    uint32_t tag;
    int references;
    int width;
    int height;
    size_t bytesPerRow;
    uint8_t* bytes;
    int locks;
};

// [Limit: 1 to 16384 each] Zero-filled; null for a size outside the limits.
CVPixelBuffer* CVPixelBufferCreate(int width, int height);
// Both accept null; the last release frees the buffer.
CVPixelBuffer* CVPixelBufferRetain(CVPixelBuffer* buffer);
void CVPixelBufferRelease(CVPixelBuffer* buffer);
// The pixel buffer an opaque object is, or null for null or another kind of object. Every object passed
// through void* beside pixel buffers starts with a 32-bit tag of its own kind.
CVPixelBuffer* CVPixelBufferFromObject(void* object);
constexpr uint32_t kCVPixelBufferTag = 0x42475241u; // "BGRA"

// The lock around reading the pixels; the base address is valid between the two.
void CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer);
void CVPixelBufferUnlockBaseAddress(CVPixelBuffer* buffer);
const uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer* buffer);
size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer);
int CVPixelBufferGetWidth(const CVPixelBuffer* buffer);
int CVPixelBufferGetHeight(const CVPixelBuffer* buffer);
// Buffers alive (for tests).
int LivePixelBufferCount();

// A delivered frame: its image (a pixel buffer, retained by the sample buffer's owner).
struct CMSampleBuffer
{
    void* imageBuffer;
};
void* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sample);
