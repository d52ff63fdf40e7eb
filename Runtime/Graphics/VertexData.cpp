/*
 * Keeps the vertex channels of a mesh in one memory block, divided into streams of interleaved
 * channels, and transforms vertices for output. ComputeLayout derives the channel and stream
 * records, and Resize compares them with the previous ones to decide between resizing the block in
 * place and converting it through CopyVertexChannels. The channel getters compute addresses from
 * those records, so pointers obtained before a Resize must not be used after it. The transform
 * functions work on plain channel sources instead: TransformVertices picks a kernel when the input
 * layout allows it and otherwise falls back to TransformVerticesStrided.
 */
#include "Runtime/Graphics/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"

namespace
{
// Extra zeroed bytes behind the vertex data. They are part of each allocation but not of
// m_DataSize.
constexpr size_t kDataPadding = 16;
constexpr size_t kDataAlignment = 32;
// Has to be a power of two, because ComputeLayout rounds with a bit mask.
constexpr uint32_t kStreamAlignment = 16;

// Position and colour are the same in every standard layout, and both UV sets share one format.
VertexChannelsLayout MakeLayout(ChannelFormat normal, ChannelFormat uv, ChannelFormat tangent)
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {kChannelFormatFloat, 3};
    layout.channels[kVertexChannelNormal] = normal;
    layout.channels[kVertexChannelColor] = {kChannelFormatColor, 1};
    layout.channels[kVertexChannelUV0] = uv;
    layout.channels[kVertexChannelUV1] = uv;
    layout.channels[kVertexChannelTangent] = tangent;
    return layout;
}

// With all six channels a vertex takes 60 bytes in the first layout, 40 in the second (12 + 8 + 4
// + 4 + 4 + 8) and 32 in the third.
const VertexChannelsLayout kStandardLayouts[3] = {
    MakeLayout({kChannelFormatFloat, 3}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}),
    MakeLayout({kChannelFormatFloat16, 4}, {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}),
    MakeLayout({kChannelFormatByte, 4}, {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}),
};
} // namespace

// Bytes per component, to be multiplied by the dimension. A colour counts as one component of 4
// bytes. An unknown format gives 0 and so adds nothing to a stride.
int GetVertexFormatSize(int format)
{
    switch (format)
    {
    case kChannelFormatFloat:
    case kChannelFormatColor:
        return 4;
    case kChannelFormatFloat16:
        return 2;
    case kChannelFormatByte:
        return 1;
    default:
        return 0;
    }
}

// An index out of range selects the first layout.
const VertexChannelsLayout& GetStandardChannelsLayout(int index)
{
    return kStandardLayouts[index >= 0 && index < 3 ? index : 0];
}

float HalfToFloat(uint16_t half)
{
    // Exponent and mantissa moved into place and rebiased; the all-ones exponent rebiased once more, and a
    // subnormal half made normal by adding the implicit bit and taking 2^-14 away again (exact).
    uint32_t bits = uint32_t(half & 0x7FFFu) << 13;
    const uint32_t exponent = bits & 0x0F800000u;
    // For 0x3C00 the shifted bits are 0x07800000, and adding 112 << 23 gives 0x3F800000, which is
    // 1.0.
    bits += uint32_t(127 - 15) << 23;
    // Infinity and NaN need the float's all-ones exponent: 0x7C00 goes through 0x47800000 to
    // 0x7F800000.
    if (exponent == 0x0F800000u)
        bits += uint32_t(128 - 16) << 23;
    else if (exponent == 0)
    {
        // The smallest subnormal, 0x0001, becomes 2^-14 * (1 + 2^-10) here, and the subtraction
        // leaves 2^-24. Zero comes out as exactly zero.
        bits += 1u << 23;
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        value -= 6.103515625e-05f; // 2^-14
        std::memcpy(&bits, &value, sizeof(value));
    }
    // The sign is added last, so the steps above work on the magnitude and negative zero keeps its
    // sign.
    bits |= uint32_t(half & 0x8000u) << 16;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Zeroes data and padding alike, so channels or vertices that nobody fills read as zero. The block
// must be freed under the same memory label.
uint8_t* VertexData::AllocateData(size_t size)
{
    void* block = AllocateLabeled(size + kDataPadding, kDataAlignment, kMemVertexData, kAllocateOptionNone,
                                  "", __LINE__);
    std::memset(block, 0, size + kDataPadding);
    return static_cast<uint8_t*>(block);
}

// Updates the records, counts and sizes only. m_Data still has the old layout afterwards, so the
// caller must replace or resize the block before any channel pointer is used.
void VertexData::ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                               const VertexChannelsLayout& formats)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint32_t runningOffset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        stream.channelMask = streams.channelMasks[s] & channelMask;
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        // The stride built up so far is the next channel's offset. Float position, float normal
        // and colour land at 0, 12 and 24 and give a stride of 28.
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((stream.channelMask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = uint8_t(s);
            channel.offset = uint8_t(stream.stride);
            channel.format = formats.channels[c].format;
            channel.dimension = formats.channels[c].dimension;
            stream.stride += uint32_t(GetVertexFormatSize(channel.format)) * channel.dimension;
        }
        // Each stream starts on a multiple of 16: after 3 vertices of 28 bytes, which end at 84,
        // the next stream starts at 96.
        runningOffset = (runningOffset + kStreamAlignment - 1) & ~(kStreamAlignment - 1);
        stream.offset = runningOffset;
        m_VertexSize += stream.stride;
        runningOffset += stream.stride * vertexCount;
    }
    // Records of absent channels are reset, since leftovers from an earlier layout would mislead
    // the getters and the comparison in Resize.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    // The end of the last stream is not rounded up; the padding is added at allocation.
    m_DataSize = runningOffset;
}

void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& formats)
{
    // ComputeLayout overwrites the records in place, but the old ones are still needed to compare
    // layouts and to read the old block.
    ChannelInfo oldChannels[kVertexChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::memcpy(oldChannels, m_Channels, sizeof(oldChannels));
    std::memcpy(oldStreams, m_Streams, sizeof(oldStreams));
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const uint32_t oldSize = m_DataSize;

    ComputeLayout(channelMask, vertexCount, streams, formats);

    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        // Same records (so one stream, or an unchanged count): the block keeps its layout and only
        // changes size.
        m_Data = static_cast<uint8_t*>(ReallocateLabeled(oldData, m_DataSize + kDataPadding, kDataAlignment,
                                                         kMemVertexData, kAllocateOptionNone, "", __LINE__));
        // The reallocated block has unset bytes past the old contents, so when growing everything
        // from the old end through the new padding is cleared. When not growing, the padding now
        // lies over former vertex data or old padding and is cleared alone.
        if (m_DataSize > oldSize)
            std::memset(m_Data + oldSize, 0, m_DataSize - oldSize + kDataPadding);
        else
            std::memset(m_Data + m_DataSize, 0, kDataPadding);
        return;
    }

    // The layouts differ, so old and new block must exist side by side until the channels have
    // been copied.
    m_Data = AllocateData(m_DataSize);
    if (oldData != nullptr)
    {
        // Only vertices and channels present on both sides are carried over; the rest keeps the
        // zeros from AllocateData.
        const uint32_t count = std::min(oldCount, vertexCount);
        CopyVertexChannels(count, oldMask & m_CurrentChannels, oldChannels, oldStreams, oldData, m_Channels,
                           m_Streams, m_Data);
        FreeLabeled(oldData, kMemVertexData);
    }
}

// A subset test per stream: a stream may hold fewer channels than the layout allows, but none that
// the layout puts elsewhere.
bool VertexData::ConformsToStreams(const VertexStreamsLayout& streams) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~streams.channelMasks[s]) != 0)
            return false;
    return true;
}

bool VertexData::ConformsToFormats(const VertexChannelsLayout& formats) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        // A dimension of 0 marks an absent channel, which fits any layout.
        if (channel.dimension != 0 && (channel.format != formats.channels[c].format ||
                                       channel.dimension != formats.channels[c].dimension))
            return false;
    }
    return true;
}

// Read back from the current records, so it can be given to Resize to keep the formats of the
// channels already present. Absent channels contribute their reset records.
VertexChannelsLayout VertexData::GetChannelFormats() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kVertexChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

void VertexData::CopyFrom(const VertexData& other)
{
    // Copying onto itself would free the block before it is read.
    if (&other == this)
        return;
    Deallocate();
    std::memcpy(m_Channels, other.m_Channels, sizeof(m_Channels));
    std::memcpy(m_Streams, other.m_Streams, sizeof(m_Streams));
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    if (other.m_Data != nullptr)
    {
        // A separate block, so the two objects never share vertex memory. AllocateData has already
        // zeroed the padding, which the copy below does not cover.
        m_Data = AllocateData(m_DataSize);
        std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
}

// Frees the block but leaves records, counts and sizes as they are, so callers have to overwrite
// or reset them. The null pointer makes a second call harmless.
void VertexData::Deallocate()
{
    if (m_Data != nullptr)
        FreeLabeled(m_Data, kMemVertexData);
    m_Data = nullptr;
}

// Leaves an object without channels, vertices or memory, and with records that no longer describe
// the old layout.
void VertexData::Clear()
{
    Deallocate();
    for (ChannelInfo& channel : m_Channels)
        channel = ChannelInfo();
    for (StreamInfo& stream : m_Streams)
        stream = StreamInfo();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    m_VertexCount = 0;
    m_DataSize = 0;
}

// Exchanges the block pointers without copying vertices. Channel pointers taken earlier stay valid
// but now refer to the other object's data.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Null when the channel is absent or no block is allocated. Otherwise the stream's start plus the
// offset within a vertex: a stream at 96 and an offset of 12 give byte 108 of the block.
uint8_t* VertexData::GetChannelPointer(int channel) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || m_Data == nullptr)
        return nullptr;
    return m_Data + m_Streams[info.stream].offset + info.offset;
}

uint8_t* VertexData::GetChannelEnd(int channel) const
{
    uint8_t* begin = GetChannelPointer(channel);
    if (begin == nullptr)
        return nullptr;
    // One whole stride per vertex, so this is where a pointer stepping by the stride stops, not
    // the byte after the last element.
    return begin + size_t(m_VertexCount) * GetChannelStride(channel);
}

// This getter and the typed ones below reinterpret the stored bytes without converting or checking
// them, so the channel's format and dimension must match the requested type.
ChannelView<ColorRGBA32> VertexData::GetColorChannel(int channel) const
{
    return ChannelView<ColorRGBA32>(GetChannelPointer(channel), GetChannelStride(channel));
}
ColorRGBA32* VertexData::GetColorChannelEnd(int channel) const
{
    return reinterpret_cast<ColorRGBA32*>(GetChannelEnd(channel));
}
ChannelView<Vector2f> VertexData::GetVector2fChannel(int channel) const
{
    return ChannelView<Vector2f>(GetChannelPointer(channel), GetChannelStride(channel));
}
Vector2f* VertexData::GetVector2fChannelEnd(int channel) const
{
    return reinterpret_cast<Vector2f*>(GetChannelEnd(channel));
}
ChannelView<Vector4f> VertexData::GetVector4fChannel(int channel) const
{
    return ChannelView<Vector4f>(GetChannelPointer(channel), GetChannelStride(channel));
}
Vector4f* VertexData::GetVector4fChannelEnd(int channel) const
{
    return reinterpret_cast<Vector4f*>(GetChannelEnd(channel));
}
ChannelView<Vector3f> VertexData::GetVector3fChannel(int channel) const
{
    return ChannelView<Vector3f>(GetChannelPointer(channel), GetChannelStride(channel));
}
Vector3f* VertexData::GetVector3fChannelEnd(int channel) const
{
    return reinterpret_cast<Vector3f*>(GetChannelEnd(channel));
}

void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                        const StreamInfo* sourceStreams, const uint8_t* sourceData,
                        const ChannelInfo* targetChannels, const StreamInfo* targetStreams,
                        uint8_t* targetData)
{
    // The shifted mask becomes zero once no higher channel is left, which ends the loop early.
    for (int c = 0; c < kVertexChannelCount && (channelMask >> c) != 0; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        // Records are used without a check, so every channel in the mask has to exist on both
        // sides.
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = targetChannels[c];
        const uint32_t fromStride = sourceStreams[from.stream].stride;
        const uint32_t toStride = targetStreams[to.stream].stride;
        const uint8_t* src = sourceData + sourceStreams[from.stream].offset + from.offset;
        uint8_t* dst = targetData + targetStreams[to.stream].offset + to.offset;
        // A source with more components than the target loses the extra ones, as when four halves
        // go into a three-float normal.
        const int components = std::min(from.dimension, to.dimension);

        if (from.format == to.format)
        {
            // Every layout gives equal formats equal dimensions; never write past the target's room.
            const size_t bytes = size_t(GetVertexFormatSize(from.format)) * components;
            for (uint32_t v = 0; v < vertexCount; ++v, src += fromStride, dst += toStride)
                std::memcpy(dst, src, bytes);
        }
        else if (from.format == kChannelFormatFloat16 && to.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < vertexCount; ++v, src += fromStride, dst += toStride)
                for (int k = 0; k < to.dimension; ++k)
                {
                    float value = 0.0f;
                    // Target components that the source lacks are set to 0 instead of being left
                    // as they were.
                    if (k < components)
                    {
                        uint16_t half;
                        // memcpy because a packed vertex does not guarantee the alignment a direct
                        // read would need.
                        std::memcpy(&half, src + 2 * k, sizeof(half));
                        value = HalfToFloat(half);
                    }
                    std::memcpy(dst + 4 * k, &value, sizeof(value));
                }
        }
        else if (from.format == kChannelFormatByte && to.format == kChannelFormatFloat)
        {
            for (uint32_t v = 0; v < vertexCount; ++v, src += fromStride, dst += toStride)
                for (int k = 0; k < to.dimension; ++k)
                {
                    // Maps the byte range to -1 .. 1: 0 gives -1, 255 gives 1 and 128 about 0.004.
                    const float value = k < components ? float(src[k]) / 255.0f * 2.0f - 1.0f : 0.0f;
                    std::memcpy(dst + 4 * k, &value, sizeof(value));
                }
        }
        else
            LogEngineMessage("Unsupported conversion of vertex formats", 0, "", __LINE__, kLogError, 0);
    }
}

namespace
{
// The kernels' arithmetic: separate multiplies and adds, summed left to right.
inline void TransformPoint(const float* m, const float* p, float* out)
{
    // The matrix is stored by columns, so row r is found at r, 4 + r and 8 + r, with the
    // translation at 12 + r.
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// Like TransformPoint but without the translation, which must not move a direction.
inline void TransformDirection(const float* n, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = n[r] * v[0] + n[4 + r] * v[1] + n[8 + r] * v[2];
}

// The matrix's 3x3 part divided by the length of the x axis (unchanged when that length is tiny);
// returned in the column-major 4x4 positions. False when the scale factor is not exactly 1.
bool NormalMatrix(const Matrix4x4f& matrix, float (&n)[16])
{
    const float* m = matrix.m_Data;
    const float length = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
    // One factor, taken from the x axis, serves the whole matrix: a uniform scale of 2 gives 0.5
    // and cancels out. The threshold avoids dividing by a length near zero.
    const float k = length > 1e-6f ? 1.0f / length : 1.0f;
    for (int i = 0; i < 16; ++i)
        n[i] = m[i] * k;
    // TransformVertices needs this answer because its kernels receive the matrix itself, not the
    // scaled copy.
    return k == 1.0f;
}
} // namespace

// Writes tightly packed vertices in the order position, normal, colour, UV0, UV1, tangent; absent
// channels take no room, and all six make 60 bytes. Sources must hold floats (4 bytes for colour),
// the position must be present when there are vertices, and out needs room for all of them.
void TransformVerticesStrided(const VertexChannelSources& sources, void* out, const Matrix4x4f& matrix,
                              size_t vertexCount)
{
    float n[16];
    NormalMatrix(matrix, n);
    // Works on a copy, because the pointers advance with every vertex and the caller's sources
    // must not change.
    StridedChannelSource s[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
        s[c] = sources.channels[c];
    uint8_t* o = static_cast<uint8_t*>(out);
    for (size_t v = 0; v < vertexCount; ++v)
    {
        float in[4];
        float result[4];
        // Going through local arrays allows source and output addresses of any alignment.
        std::memcpy(in, s[kVertexChannelPosition].pointer, 12);
        TransformPoint(matrix.m_Data, in, result);
        std::memcpy(o, result, 12);
        o += 12;
        if (s[kVertexChannelNormal].pointer != nullptr)
        {
            std::memcpy(in, s[kVertexChannelNormal].pointer, 12);
            TransformDirection(n, in, result);
            std::memcpy(o, result, 12);
            o += 12;
        }
        if (s[kVertexChannelColor].pointer != nullptr)
        {
            std::memcpy(o, s[kVertexChannelColor].pointer, 4);
            o += 4;
        }
        for (int c = kVertexChannelUV0; c <= kVertexChannelUV1; ++c)
            if (s[c].pointer != nullptr)
            {
                std::memcpy(o, s[c].pointer, 8);
                o += 8;
            }
        if (s[kVertexChannelTangent].pointer != nullptr)
        {
            std::memcpy(in, s[kVertexChannelTangent].pointer, 16);
            TransformDirection(n, in, result);
            // The fourth tangent component is not part of the direction and passes through
            // unchanged.
            result[3] = in[3];
            std::memcpy(o, result, 16);
            o += 16;
        }
        // Absent channels stay null, so the tests above give the same answer for every vertex.
        for (StridedChannelSource& channel : s)
            if (channel.pointer != nullptr)
                channel.pointer += channel.stride;
    }
}

void TransformVertices(const VertexChannelSources& sources, void* out, const Matrix4x4f& matrix,
                       size_t vertexCount, bool multiStream)
{
    const StridedChannelSource* c = sources.channels;
    const bool hasNormal = c[kVertexChannelNormal].pointer != nullptr;
    const bool hasTangent = c[kVertexChannelTangent].pointer != nullptr;
    const uint8_t* position = c[kVertexChannelPosition].pointer;
    const size_t stride = c[kVertexChannelPosition].stride;
    // The kernel sets cover position, position with normal, and position with normal and tangent.
    // A tangent without a normal therefore goes the generic way, as does colour with UV1 but no
    // UV0.
    bool useKernel = !multiStream && position != nullptr && vertexCount != 0 && !(hasTangent && !hasNormal) &&
                     !(c[kVertexChannelColor].pointer != nullptr && c[kVertexChannelUV1].pointer != nullptr &&
                       c[kVertexChannelUV0].pointer == nullptr);
    if (useKernel && (hasNormal || hasTangent))
    {
        float n[16];
        // Only the answer matters here: any scale factor other than exactly 1 needs the scaled
        // matrix that the generic path applies.
        useKernel = NormalMatrix(matrix, n);
    }
    // The kernels read one stride, the normal right after the position and the copied channels as one
    // run: anything else goes the generic way.
    const uint8_t* expected = position + 12;
    if (useKernel && hasNormal)
    {
        useKernel = c[kVertexChannelNormal].pointer == expected && c[kVertexChannelNormal].stride == stride;
        expected += 12;
    }
    const uint8_t* copySource = expected;
    size_t copyBytes = 0;
    // The first channel present fixes where the run starts, and each later one must begin where
    // the run ends so far. Colour and both UV sets make 4 + 8 + 8 = 20 bytes. The run may lie
    // apart from the normal, since its start is passed separately.
    for (int ch = kVertexChannelColor; ch <= kVertexChannelUV1 && useKernel; ++ch)
    {
        if (c[ch].pointer == nullptr)
            continue;
        if (copyBytes == 0)
            copySource = c[ch].pointer;
        useKernel = c[ch].pointer == copySource + copyBytes && c[ch].stride == stride;
        copyBytes += ch == kVertexChannelColor ? 4 : 8;
    }
    // The tangent may lie anywhere, because its pointer is passed on its own, but it has to
    // advance with the same stride.
    if (useKernel && hasTangent)
        useKernel = c[kVertexChannelTangent].stride == stride;
    // With a stride of 0 the kernel's start and end would coincide and nothing would be written,
    // while the generic path reads the same vertex repeatedly. The last test keeps the index
    // inside the kernel table.
    if (!useKernel || stride == 0 || copyBytes / 4 >= size_t(kVertexStreamCopySizes))
    {
        TransformVerticesStrided(sources, out, matrix, vertexCount);
        return;
    }
    const int set = hasTangent ? 2 : hasNormal ? 1 : 0;
    // The second index counts copied 4-byte units, so the run of 20 bytes selects entry 5.
    VertexStreamTransformKernels[set][copyBytes / 4](position, position + vertexCount * stride, copySource, matrix,
                                                     out, int(stride), c[kVertexChannelTangent].pointer);
}

void TransformVerticesPacked(void* out, const Matrix4x4f& matrix, size_t inputBytes, const void* input,
                             uint32_t colour, bool hasNormals, bool hasTangents)
{
    // Input vertices are 20 bytes each, and a trailing partial one is left out: 50 bytes give 50 /
    // 20 * 20 = 40, so two vertices are read.
    const void* end = static_cast<const uint8_t*>(input) + inputBytes / 20 * 20;
    // Tangents count only together with normals; without normals the position-only variant runs.
    if (hasNormals && hasTangents)
        TransformSpriteVerticesPositionNormalTangent(input, end, matrix, out, colour);
    else if (hasNormals)
        TransformSpriteVerticesPositionNormal(input, end, matrix, out, colour);
    else
        TransformSpriteVerticesPosition(input, end, matrix, out, colour);
}
