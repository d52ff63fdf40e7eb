#pragma once

// The vertex buffer of a mesh in main memory: which of the six channels exist, how they are grouped into
// at most four streams, each channel's component format and dimension, and the bytes. Streams lie one
// after another in one block, each starting at a multiple of 16 bytes; the block carries 16 zeroed
// bytes past its data size. Channel and stream records are the device's own (ChannelInfo, StreamInfo),
// so a vertex buffer's description is copied into a device upload as it is.
//
// Typed strided views walk one channel: a pointer to the first vertex's element and the stream's stride;
// an absent channel gives a null pointer (and a null end), so a loop from pointer to end runs zero times.
// The view type does not check the channel's format: callers pick the one that matches.

#include <cstddef>
#include <cstdint>

#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/GfxSupport/VertexChannels.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Math/Vector4f.h"
#include "Runtime/GfxDevice/VBO.h"

// Component formats of a vertex channel and their sizes: float 4 bytes, half float 2, colour 4 (one
// packed RGBA word per component), byte 1.
enum VertexComponentFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

// Bytes of one component; 0 for an unknown format.
int GetVertexFormatSize(int format);

// One channel's (format, dimension); dimension 0 means absent.
struct ChannelFormat
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// The six (format, dimension) pairs a vertex buffer is laid out with.
struct VertexChannelsLayout
{
    ChannelFormat channels[kVertexChannelCount];
};

// Channel masks of the four streams.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

// The three standard channel layouts: 0 full precision, 1 and 2 the compressed ones (half normals,
// tangents and UVs; then byte normals and tangents). [Limit: index 0..2; others give layout 0]
const VertexChannelsLayout& GetStandardChannelsLayout(int index);

// A typed view over one channel: the element of vertex 0 and the stream's stride in bytes.
template <class T> struct ChannelView
{
    T* pointer = nullptr;
    size_t stride = 0;

    ChannelView() = default;
    ChannelView(void* p, size_t s) : pointer(static_cast<T*>(p)), stride(s) {}

    T& operator*() const { return *pointer; }
    T* operator->() const { return pointer; }
    T& operator[](size_t i) const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + i * stride);
    }
    ChannelView& operator++()
    {
        pointer = reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(pointer) + stride);
        return *this;
    }
    bool operator==(const T* end) const { return pointer == end; }
    bool operator!=(const T* end) const { return pointer != end; }
};

class VertexData
{
public:
    VertexData() = default;
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;
    ~VertexData() { Deallocate(); }

    // Stored form: m_CurrentChannels, m_VertexCount, m_Channels, m_Streams, m_DataSize with the bytes.
    // A read layout that does not fit its bytes is dropped (no vertex data) with false from
    // IsLoadedLayoutValid.
    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 20;
    template <class TransferFunction> void Transfer(TransferFunction& transfer); // MeshStoredForm.cpp
    bool IsLoadedLayoutValid() const;

    // Lays out the channels of channelMask that some stream's mask names, in ascending channel order per
    // stream, with the given formats; fills channels, streams, vertex size, channel mask, vertex count
    // and data size. The data block is not touched.
    void ComputeLayout(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& formats);
    // Lays out again and rebuilds the block. With data present and the channel and stream records
    // unchanged the block is only resized (new bytes zero); otherwise the channels present before and
    // after are copied for min(old, new) vertices, converting half floats and bytes to floats. Any other
    // format change logs "Unsupported conversion of vertex formats" and leaves that channel zero.
    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& formats);
    // Every stream's mask lies within the same stream's requested mask.
    bool ConformsToStreams(const VertexStreamsLayout& streams) const;
    // Every present channel has exactly the requested format and dimension.
    bool ConformsToFormats(const VertexChannelsLayout& formats) const;
    VertexChannelsLayout GetChannelFormats() const;
    // A copy of other's layout and bytes (no block when other has none).
    void CopyFrom(const VertexData& other);
    // Frees the block (channel table, streams and counts stay).
    void Deallocate();
    // No channels, no streams, no data.
    void Clear();
    void Swap(VertexData& other);
    // size + 16 zeroed bytes, memory label VertexData, 32-byte aligned.
    static uint8_t* AllocateData(size_t size);

    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    size_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }
    // Address of the channel's element of vertex 0; null when the channel is absent or there is no data.
    uint8_t* GetChannelPointer(int channel) const;

    // Channel views: colours (channel 2), UV sets (3, 4), tangents (5), positions and normals (0, 1).
    ChannelView<ColorRGBA32> GetColorChannel(int channel = kVertexChannelColor) const;
    ColorRGBA32* GetColorChannelEnd(int channel = kVertexChannelColor) const;
    ChannelView<Vector2f> GetVector2fChannel(int channel) const;
    Vector2f* GetVector2fChannelEnd(int channel) const;
    ChannelView<Vector4f> GetVector4fChannel(int channel) const;
    Vector4f* GetVector4fChannelEnd(int channel) const;
    ChannelView<Vector3f> GetVector3fChannel(int channel) const;
    Vector3f* GetVector3fChannelEnd(int channel) const;

private:
    uint8_t* GetChannelEnd(int channel) const;

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    size_t m_VertexSize = 0; // sum of the streams' strides
    uint8_t* m_Data = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0; // bytes, the 16 spare bytes not counted
};

// Copies the channels of channelMask for vertexCount vertices from one layout into another, with the
// conversions of VertexData::Resize.
void CopyVertexChannels(uint32_t vertexCount, uint32_t channelMask, const ChannelInfo* sourceChannels,
                        const StreamInfo* sourceStreams, const uint8_t* sourceData,
                        const ChannelInfo* targetChannels, const StreamInfo* targetStreams,
                        uint8_t* targetData);

// The exact IEEE 754 half-to-single conversion (signed zero kept, subnormals normalised, infinities and
// NaNs keep their mantissa).
float HalfToFloat(uint16_t half);

// One channel's source for the vertex transforms: the element of vertex 0 and the step to the next
// vertex; a null pointer means the channel is absent. Positions, normals, UVs and tangents are read as
// floats (3, 3, 2, 4 components) and colours as 4 bytes: the full-precision layout.
struct StridedChannelSource
{
    const uint8_t* pointer = nullptr;
    size_t stride = 0;
};

struct VertexChannelSources
{
    StridedChannelSource channels[kVertexChannelCount];
};

// The generic vertex transform for dynamic batching. For every vertex writes, tightly packed: the
// position through the full matrix (3 floats); when present the normal through N (3 floats); the colour
// (4 bytes); uv0 and uv1 (2 floats each); the tangent's xyz through N with its w copied (4 floats). N is
// the matrix's 3x3 part divided by the length of its first column when that exceeds 1e-6.
void TransformVerticesStrided(const VertexChannelSources& sources, void* out, const Matrix4x4f& matrix,
                              size_t vertexCount);
// The same output, through the vectorised stream kernels when the channels allow them (one stream, the
// normal right after the position, the copied channels adjacent, and N equal to the 3x3 part), else the
// generic routine. multiStream: some present channel lies outside stream 0.
void TransformVertices(const VertexChannelSources& sources, void* out, const Matrix4x4f& matrix,
                       size_t vertexCount, bool multiStream);
// Sprite vertices (20-byte position and uv records, inputBytes of them) through the matrix, the colour
// written into every output vertex: position, colour, uv (24 bytes); with normals position, normal,
// colour, uv (36); with normals and tangents also the tangent (52). Tangents without normals take the
// position-only form.
void TransformVerticesPacked(void* out, const Matrix4x4f& matrix, size_t inputBytes, const void* input,
                             uint32_t colour, bool hasNormals, bool hasTangents);
