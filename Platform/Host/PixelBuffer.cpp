/*
 * Creates, counts and frees CPU pixel buffers. The reference count alone decides a buffer's
 * lifetime; the lock count is kept beside it and does not delay the final release. The live count
 * rises on creation and falls on that release, so a balanced run ends at 0.
 */
#include "Platform/Host/PixelBuffer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<int> s_Live{0};
constexpr int kMaxSide = 16384;
} // namespace

CVPixelBuffer* CVPixelBufferCreate(int width, int height)
{
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return nullptr;
    // Rounds the row up to a multiple of 64: a width of 750 needs 3000 bytes, and (3000 + 63) / 64
    // * 64 gives 3008. Readers must step by this value, not by width * 4.
    const size_t bytesPerRow = (size_t(width) * 4 + 63) / 64 * 64;
    uint8_t* bytes = static_cast<uint8_t*>(std::calloc(bytesPerRow, size_t(height)));
    if (bytes == nullptr)
        return nullptr;
    ++s_Live;
    return new CVPixelBuffer{kCVPixelBufferTag, 1, width, height, bytesPerRow, bytes, 0};
}

CVPixelBuffer* CVPixelBufferRetain(CVPixelBuffer* buffer)
{
    if (buffer != nullptr)
        ++buffer->references;
    return buffer;
}

void CVPixelBufferRelease(CVPixelBuffer* buffer)
{
    if (buffer == nullptr || --buffer->references > 0)
        return;
    std::free(buffer->bytes);
    buffer->tag = 0;
    delete buffer;
    --s_Live;
}

CVPixelBuffer* CVPixelBufferFromObject(void* object)
{
    if (object == nullptr)
        return nullptr;
    // Only the first four bytes are read before the kind is known, which is why tag must remain
    // the first field of CVPixelBuffer.
    uint32_t tag = 0;
    std::memcpy(&tag, object, sizeof tag);
    return tag == kCVPixelBufferTag ? static_cast<CVPixelBuffer*>(object) : nullptr;
}

void CVPixelBufferLockBaseAddress(CVPixelBuffer* buffer)
{
    if (buffer != nullptr)
        ++buffer->locks;
}

void CVPixelBufferUnlockBaseAddress(CVPixelBuffer* buffer)
{
    // A surplus unlock is ignored, so the count never goes below zero.
    if (buffer != nullptr && buffer->locks > 0)
        --buffer->locks;
}

const uint8_t* CVPixelBufferGetBaseAddress(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->bytes : nullptr;
}

size_t CVPixelBufferGetBytesPerRow(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->bytesPerRow : 0;
}

int CVPixelBufferGetWidth(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->width : 0;
}

int CVPixelBufferGetHeight(const CVPixelBuffer* buffer)
{
    return buffer != nullptr ? buffer->height : 0;
}

int LivePixelBufferCount()
{
    return s_Live.load();
}

void* CMSampleBufferGetImageBuffer(const CMSampleBuffer* sample)
{
    return sample != nullptr ? sample->imageBuffer : nullptr;
}
