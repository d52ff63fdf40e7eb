/*
 * Transforms a range of vertices along one of two paths, picked by how the source is laid out.
 * ChannelBase first resolves each requested channel to a start address and stride, or to null when
 * it cannot be used. FitsKernel then judges from those addresses whether one of the specialised
 * kernels can read the source directly. If not, a slower loop walks vertex by vertex and channel
 * by channel, with Point and Direction doing the arithmetic. Nothing is kept between calls.
 */
#include "Runtime/GfxDevice/TransformMeshVertices.h"

#include <cstring>

#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
// Where a channel of the source lives, or null when the source has no such channel in a usable form.
const uint8_t* ChannelBase(const VertexBufferData& source, int channel, uint32_t& stride)
{
    const ChannelInfo& info = source.channels[channel];
    // The stream number is checked before it indexes the streams array. On every null return
    // stride is left untouched, so the caller's zero stays in place.
    if (!info.IsValid() || info.stream >= kMaxVertexStreams || source.data == nullptr)
        return nullptr;
    const StreamInfo& stream = source.streams[info.stream];
    if ((stream.channelMask & (1u << channel)) == 0)
        return nullptr;
    // Positions, normals and tangents are read as floats; other formats are not transformed.
    const bool transformed =
        channel == kVertexChannelPosition || channel == kVertexChannelNormal || channel == kVertexChannelTangent;
    // Extra components are acceptable because only the leading ones are read: a four-float
    // position works where three floats are needed.
    if (transformed && (info.format != kVertexChannelFormatFloat ||
                        info.dimension < GetDefaultVertexChannelDimension(channel)))
        return nullptr;
    // These channels are copied as raw bytes of the default size, so format and component count
    // must both match exactly.
    if (!transformed && (info.format != uint8_t(GetDefaultVertexChannelFormat(channel)) ||
                         info.dimension != GetDefaultVertexChannelDimension(channel)))
        return nullptr;
    stride = stream.stride;
    return source.data + stream.offset + info.offset;
}

// Applies the matrix with its translation column. With a pure translation of (5, 0, 0), the point
// (1, 2, 3) becomes (6, 2, 3), while Direction leaves the same vector unchanged. In both functions
// input and output must not overlap, since each row reads all three input components after earlier
// results are stored.
void Point(const Matrix4x4f& m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * p[0] + m.Get(r, 1) * p[1] + m.Get(r, 2) * p[2] + m.Get(r, 3);
}

void Direction(const Matrix4x4f& m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m.Get(r, 0) * v[0] + m.Get(r, 1) * v[1] + m.Get(r, 2) * v[2];
}

// The kernels read every channel with one stride, the normal right after the position and the copied
// channels contiguous in channel order: true when the source is laid out so.
bool FitsKernel(uint32_t mask, const VertexBufferData& source, const uint8_t* const (&bases)[kVertexChannelCount],
                const uint32_t (&strides)[kVertexChannelCount], int& copyBytes, const uint8_t*& copyBase)
{
    if ((mask & 1u) == 0 || (mask & ~0x3Fu) != 0 || bases[0] == nullptr)
        return false;
    // The kernel sets are position, position with normal, and both with tangent, so a tangent
    // without a normal has no set.
    if ((mask & (1u << kVertexChannelTangent)) != 0 && (mask & (1u << kVertexChannelNormal)) == 0)
        return false;
    const uint32_t stride = strides[0];
    // Tracks where the next channel has to start; 12 bytes are the three floats of the position.
    const uint8_t* expected = bases[0] + 12;
    if ((mask & (1u << kVertexChannelNormal)) != 0)
    {
        if (bases[1] != expected || strides[1] != stride)
            return false;
        expected += 12;
    }
    copyBase = expected;
    copyBytes = 0;
    for (int c = kVertexChannelColor; c <= kVertexChannelUV1; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        // A missing channel fails here too, because its null base never equals the expected
        // address.
        if (bases[c] != expected || strides[c] != stride)
            return false;
        const int size = GetDefaultVertexChannelSize(c);
        expected += size;
        copyBytes += size;
    }
    // The tangent reaches the kernel through its own pointer, so it need not be adjacent to the
    // others, but it has to advance by the shared stride.
    if ((mask & (1u << kVertexChannelTangent)) != 0 && (bases[5] == nullptr || strides[5] != stride))
        return false;
    (void)source;
    // The copied size in four-byte units becomes the second index of the kernel table, so it must
    // be whole and in range. Position, normal and a four-byte colour give copyBytes 4 and index 1.
    return copyBytes % 4 == 0 && copyBytes / 4 < kVertexStreamCopySizes;
}
} // namespace

void TransformMeshVertices(uint32_t channelMask, const Matrix4x4f& matrix, const VertexBufferData& source,
                           uint32_t firstVertex, uint32_t vertexCount, uint8_t* out)
{
    if (vertexCount == 0 || out == nullptr)
        return;
    const uint8_t* bases[kVertexChannelCount] = {};
    uint32_t strides[kVertexChannelCount] = {};
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((channelMask & (1u << c)) != 0)
            bases[c] = ChannelBase(source, c, strides[c]);

    int copyBytes = 0;
    const uint8_t* copyBase = nullptr;
    if (FitsKernel(channelMask, source, bases, strides, copyBytes, copyBase))
    {
        const int set = (channelMask & (1u << kVertexChannelTangent)) != 0 ? 2
                        : (channelMask & (1u << kVertexChannelNormal)) != 0 ? 1
                                                                             : 0;
        const size_t stride = strides[0];
        // Widening to size_t before multiplying keeps large byte offsets from wrapping at 32 bits.
        const uint8_t* begin = bases[0] + size_t(firstVertex) * stride;
        const uint8_t* tangent = set == 2 ? bases[5] + size_t(firstVertex) * stride : nullptr;
        VertexStreamTransformKernels[set][copyBytes / 4](begin, begin + size_t(vertexCount) * stride,
                                                         copyBase + size_t(firstVertex) * stride, matrix, out,
                                                         int(stride), tangent);
        return;
    }

    // Any other layout: channel by channel.
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const size_t index = size_t(firstVertex) + v;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((channelMask & (1u << c)) == 0)
                continue;
            const size_t size = size_t(GetDefaultVertexChannelSize(c));
            if (bases[c] == nullptr)
            {
                // The output still advances past a missing channel, so the channels after it keep
                // their place in the layout.
                std::memset(out, 0, size);
                out += size;
                continue;
            }
            const uint8_t* src = bases[c] + index * strides[c];
            float in[4];
            float res[4];
            if (c == kVertexChannelPosition || c == kVertexChannelNormal || c == kVertexChannelTangent)
            {
                std::memcpy(in, src, size);
                if (c == kVertexChannelPosition)
                    Point(matrix, in, res);
                else
                    Direction(matrix, in, res);
                // Direction fills only three components; the fourth is carried over from the
                // source before the result is stored.
                if (c == kVertexChannelTangent)
                    res[3] = in[3];
                std::memcpy(out, res, size);
            }
            else
            {
                std::memcpy(out, src, size);
            }
            out += size;
        }
    }
}
