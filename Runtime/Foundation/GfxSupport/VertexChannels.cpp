/*
 * Derives the default packed vertex layout from constant per-channel tables, and copies vertex
 * streams and expands quad indices into memory the caller provides. Stride and offset both sum the
 * same size table, so they cannot disagree. No function keeps state between calls, so call order
 * does not matter.
 */
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"

#include <cassert>
#include <cstring>

namespace
{
const int kChannelSizes[kVertexChannelCount] = {12, 12, 4, 8, 8, 16};
const int kChannelDimensions[kVertexChannelCount] = {3, 3, 1, 2, 2, 4};
} // namespace

int GetDefaultVertexChannelSize(int channel)
{
    assert(channel >= 0 && channel < kVertexChannelCount);
    return kChannelSizes[channel];
}

int GetDefaultVertexChannelFormat(int channel)
{
    assert(channel >= 0 && channel < kVertexChannelCount);
    return channel == kVertexChannelColor ? kVertexChannelFormatColor : kVertexChannelFormatFloat;
}

int GetDefaultVertexChannelDimension(int channel)
{
    assert(channel >= 0 && channel < kVertexChannelCount);
    return kChannelDimensions[channel];
}

uint32_t GetDefaultVertexStride(uint32_t channelMask)
{
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if (channelMask & (1u << c))
            stride += static_cast<uint32_t>(kChannelSizes[c]);
    return stride;
}

uint32_t GetDefaultVertexChannelOffset(uint32_t channelMask, int channel)
{
    assert(channel >= 0 && channel < kVertexChannelCount);
    // Keeps only the mask bits below the channel, so the offset is the stride of what precedes it.
    // With mask 0b1011 and channel 3, 0b1011 & 0b0111 leaves channels 0 and 1: 12 + 12 = 24.
    return GetDefaultVertexStride(channelMask & ((1u << channel) - 1u));
}

bool HasStreamWithMode(const StreamInfo (&streams)[kMaxVertexStreams],
                       const uint8_t (&modes)[kMaxVertexStreams], uint8_t mode)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (streams[s].channelMask != 0 && modes[s] == mode)
            return true;
    return false;
}

void CopyVertexStream(const VertexStreamSource& source, void* dest, int streamIndex)
{
    assert(streamIndex >= 0 && streamIndex < kMaxVertexStreams);
    if (source.data == nullptr || source.streams == nullptr)
        return;
    const StreamInfo& stream = source.streams[streamIndex];
    // Widened before multiplying, so a large stream does not wrap at 32 bits where size_t is
    // wider.
    const size_t bytes = static_cast<size_t>(source.vertexCount) * stream.stride;
    if (bytes != 0)
        std::memcpy(dest, source.data + stream.offset, bytes);
}

uint16_t* QuadsToTriangleIndices(uint16_t* dest, size_t destSizeBytes, const uint16_t* quadIndices,
                                 int quadCount)
{
    const size_t fit = destSizeBytes / 12;
    // The sign test comes first because a negative count cast to size_t would become huge and let
    // fit decide.
    const int quads =
        quadCount <= 0 ? 0 : (fit < static_cast<size_t>(quadCount) ? static_cast<int>(fit) : quadCount);
    for (int q = 0; q < quads; ++q)
    {
        const uint16_t* src = quadIndices + 4 * q;
        // Both triangles share the a-c diagonal and keep the quad's winding.
        dest[0] = src[0];
        dest[1] = src[1];
        dest[2] = src[2];
        dest[3] = src[0];
        dest[4] = src[2];
        dest[5] = src[3];
        dest += 6;
    }
    return dest;
}
