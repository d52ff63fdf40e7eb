// Built alone: Foundation/Math/VectorKernels.h and Graphics/Mesh/Mesh.h each define a BoneInfluence.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Math/VectorKernels.h"
#include "Runtime/Foundation/Serialize/BinaryReadTransfer.h"
#include "Runtime/Foundation/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Foundation/Serialize/MemoryCacheStreams.h"
#include "Runtime/Graphics/VertexData.h"

namespace
{
// Each mask has one bit per channel: position, normal, colour, UV0, UV1, tangent from bit 0 up.
// 0x3F puts all six in stream 0.
const VertexStreamsLayout kSingle = {{0x3F, 0, 0, 0}};
// 0x23 keeps position, normal and tangent in stream 0, and 0x1C puts colour and both UV sets in
// stream 1.
const VertexStreamsLayout kSplit = {{0x23, 0x1C, 0, 0}};

// One expected layout. The six-element arrays are indexed by channel, the two-element ones by
// stream.
struct LayoutCase
{
    int channelsLayout;
    const VertexStreamsLayout* streams;
    uint32_t vertexCount;
    uint8_t stream[6];
    uint8_t offset[6];
    uint32_t streamOffset[2];
    uint32_t stride[2];
    // The last stream's offset plus its bytes, without rounding at the end. In the last row, 5 *
    // 20 = 100 rounds up to 112 for stream 1, and 5 * 12 = 60 more gives 172.
    uint32_t dataSize;
};

TEST(VertexDataTest, LayoutsGiveTheirOffsetsStridesAndSizes)
{
    const LayoutCase cases[] = {
        // full precision, one stream: 12 + 12 + 4 + 8 + 8 + 16 bytes
        {0, &kSingle, 10, {0, 0, 0, 0, 0, 0}, {0, 12, 24, 28, 36, 44}, {0, 0}, {60, 0}, 600},
        // split: stream 1 starts at 120 rounded up to 16
        {0, &kSplit, 3, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 12, 24}, {0, 128}, {40, 20}, 188},
        // half normals, UVs and tangents
        {1, &kSingle, 2, {0, 0, 0, 0, 0, 0}, {0, 12, 20, 24, 28, 32}, {0, 0}, {40, 0}, 80},
        {1, &kSplit, 2, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 8, 20}, {0, 64}, {28, 12}, 88},
        // byte normals and tangents
        {2, &kSingle, 1, {0, 0, 0, 0, 0, 0}, {0, 12, 16, 20, 24, 28}, {0, 0}, {32, 0}, 32},
        {2, &kSplit, 5, {0, 0, 1, 1, 1, 0}, {0, 12, 0, 4, 8, 16}, {0, 112}, {20, 12}, 172},
    };
    for (const LayoutCase& c : cases)
    {
        VertexData data;
        data.Resize(c.vertexCount, 0x3F, *c.streams, GetStandardChannelsLayout(c.channelsLayout));
        SCOPED_TRACE(testing::Message()
                     << "layout " << c.channelsLayout << " streams " << c.streams->channelMasks[0]);
        for (int ch = 0; ch < 6; ++ch)
        {
            EXPECT_EQ(data.GetChannel(ch).stream, c.stream[ch]) << ch;
            EXPECT_EQ(data.GetChannel(ch).offset, c.offset[ch]) << ch;
        }
        for (int s = 0; s < 2; ++s)
        {
            EXPECT_EQ(data.GetStream(s).offset, c.streamOffset[s]) << s;
            EXPECT_EQ(data.GetStream(s).stride, c.stride[s]) << s;
        }
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetChannelMask(), 0x3Fu);
        // Stops the test here on null, because the loop below reads through the pointer.
        ASSERT_NE(data.GetDataPtr(), nullptr);
        // The block carries 16 zeroed spare bytes.
        for (uint32_t i = 0; i < data.GetDataSize() + 16; ++i)
            ASSERT_EQ(data.GetDataPtr()[i], 0) << i;
    }
}

TEST(VertexDataTest, ChannelsNoStreamCarriesAreAbsent)
{
    VertexData data;
    // Six channels are requested, but the streams name only 0x03 and 0x08. Their union 0x0B is
    // what remains, so colour, UV1 and tangent drop out.
    data.Resize(4, 0x3F, {{0x03, 0x08, 0, 0}}, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetChannelMask(), 0x0Bu);
    EXPECT_FALSE(data.HasChannel(kVertexChannelColor));
    EXPECT_FALSE(data.HasChannel(kVertexChannelTangent));
    // An absent channel's view is null at both ends, so a walk runs zero times; the stride is the stream's.
    ChannelView<ColorRGBA32> colors = data.GetColorChannel();
    EXPECT_EQ(colors.pointer, nullptr);
    EXPECT_EQ(data.GetColorChannelEnd(), nullptr);
    int steps = 0;
    for (ChannelView<Vector4f> it = data.GetVector4fChannel(kVertexChannelTangent);
         it != data.GetVector4fChannelEnd(kVertexChannelTangent); ++it)
        ++steps;
    EXPECT_EQ(steps, 0);
}

TEST(VertexDataTest, ViewsStepByTheStreamStride)
{
    VertexData data;
    // Mask 0x0B is position, normal and UV0. Under the split, stream 0 has stride 24 and takes 72
    // bytes, so stream 1 starts at 80.
    data.Resize(3, 0x0B, kSplit, GetStandardChannelsLayout(0));
    ChannelView<Vector3f> normals = data.GetVector3fChannel(kVertexChannelNormal);
    EXPECT_EQ(normals.stride, 24u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(normals.pointer), data.GetDataPtr() + 12);
    // The end lies three strides past the first normal, at 12 + 72 = 84. That is beyond stream 0's
    // own 72 bytes, so it serves for comparison and must not be read.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(data.GetVector3fChannelEnd(kVertexChannelNormal)),
              data.GetDataPtr() + 12 + 72);
    ChannelView<Vector2f> uv = data.GetVector2fChannel(kVertexChannelUV0);
    EXPECT_EQ(uv.stride, 8u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(uv.pointer), data.GetDataPtr() + 80);
}

TEST(VertexDataTest, GrowingKeepsOldVerticesAndZeroesNewOnes)
{
    // One stream keeps its offsets while it grows. In the split, UV0 moves as well: stream 1
    // starts at 48 for two vertices and at 96 for four.
    for (const VertexStreamsLayout* streams : {&kSingle, &kSplit})
    {
        VertexData data;
        data.Resize(2, 0x0B, *streams, GetStandardChannelsLayout(0));
        ChannelView<Vector3f> p = data.GetVector3fChannel(0);
        p[0] = Vector3f(1, 2, 3);
        p[1] = Vector3f(4, 5, 6);
        data.GetVector2fChannel(3)[1] = Vector2f(7, 8);

        data.Resize(4, 0x0B, *streams, GetStandardChannelsLayout(0));
        // The view is fetched again because the old one points into the storage as it was before
        // Resize.
        p = data.GetVector3fChannel(0);
        EXPECT_EQ(p[0], Vector3f(1, 2, 3));
        EXPECT_EQ(p[1], Vector3f(4, 5, 6));
        EXPECT_EQ(p[3], Vector3f(0, 0, 0));
        EXPECT_EQ(data.GetVector2fChannel(3)[1], Vector2f(7, 8));
        EXPECT_EQ(data.GetVector2fChannel(3)[2], Vector2f(0, 0));

        // Shrinking keeps the leading vertices and updates the count.
        data.Resize(1, 0x0B, *streams, GetStandardChannelsLayout(0));
        EXPECT_EQ(data.GetVector3fChannel(0)[0], Vector3f(1, 2, 3));
        EXPECT_EQ(data.GetVertexCount(), 1u);
    }
}

TEST(VertexDataTest, AddingAChannelMovesTheOthersAndKeepsTheirValues)
{
    VertexData data;
    // Position and UV0 only, so UV0 sits at offset 12 with a stride of 20. Adding the normal moves
    // it to 24 and widens the stride to 32, which means every value has to be carried over channel
    // by channel.
    data.Resize(2, 0x09, kSingle, GetStandardChannelsLayout(0));
    data.GetVector3fChannel(0)[1] = Vector3f(1, 2, 3);
    data.GetVector2fChannel(3)[1] = Vector2f(4, 5);
    data.Resize(2, 0x0B, kSingle, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetChannel(3).offset, 24);
    EXPECT_EQ(data.GetVector3fChannel(0)[1], Vector3f(1, 2, 3));
    EXPECT_EQ(data.GetVector2fChannel(3)[1], Vector2f(4, 5));
    EXPECT_EQ(data.GetVector3fChannel(1)[1], Vector3f(0, 0, 0));
}

TEST(VertexDataTest, HalfAndByteChannelsConvertToFloat)
{
    VertexData data;
    data.Resize(2, 0x23, kSingle, GetStandardChannelsLayout(1));
    // Half normal (1, -2, 0.5, 7) and a tangent; the fourth normal component is dropped.
    const uint16_t normal[4] = {0x3C00, 0xC000, 0x3800, 0x4700};
    // One stride past the channel pointer is vertex 1. Using the second vertex also checks that
    // the conversion steps by the old stride when reading and the new one when writing.
    std::memcpy(data.GetChannelPointer(1) + data.GetChannelStride(1), normal, sizeof(normal));
    // Count and mask stay the same; the change of format alone makes Resize convert.
    data.Resize(2, 0x23, kSingle, GetStandardChannelsLayout(0));
    EXPECT_EQ(data.GetVector3fChannel(1)[1], Vector3f(1.0f, -2.0f, 0.5f));

    VertexData bytes;
    bytes.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(2));
    // A byte b becomes b / 255 * 2 - 1, so 0 gives -1, 255 gives 1 and 128 gives about 0.0039. The
    // fourth byte has no place in a three-component normal and is dropped.
    const uint8_t b[4] = {0, 255, 128, 9};
    std::memcpy(bytes.GetChannelPointer(1), b, 4);
    bytes.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(0));
    const Vector3f n = bytes.GetVector3fChannel(1)[0];
    EXPECT_FLOAT_EQ(n.x, -1.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_FLOAT_EQ(n.z, 128.0f / 255.0f * 2.0f - 1.0f);
}

TEST(VertexDataTest, FloatToHalfIsRefusedAndLeavesZeros)
{
    VertexData data;
    data.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(0));
    // Nonzero normals, so the zeros checked later can only result from the refused conversion.
    data.GetVector3fChannel(1)[0] = Vector3f(1, 1, 1);
    data.GetVector3fChannel(0)[0] = Vector3f(3, 4, 5);
    // Opened after the setup so that the count of one belongs to the second Resize.
    ScopedLogCapture log;
    data.Resize(1, 0x03, kSingle, GetStandardChannelsLayout(1));
    ASSERT_EQ(log.Count(), 1u);
    EXPECT_EQ(log.Texts()[0].substr(0, log.Texts()[0].find('\n')),
              "Unsupported conversion of vertex formats");
    // Eight bytes are one half-precision normal with its four components. Position has the same
    // format in both layouts and therefore survives.
    uint8_t zeros[8] = {};
    EXPECT_EQ(std::memcmp(data.GetChannelPointer(1), zeros, 8), 0);
    EXPECT_EQ(data.GetVector3fChannel(0)[0], Vector3f(3, 4, 5));
}

TEST(VertexDataTest, HalfToFloatIsExact)
{
    struct Case
    {
        uint16_t half;
        float value;
    };
    // Covers the edges of the format: 0x7BFF is the largest finite half, 0x0001 the smallest
    // subnormal at 2^-24, 0x03FF the largest subnormal and 0x0400 the smallest normal value,
    // 2^-14.
    const Case cases[] = {
        {0x0000, 0.0f},          {0x3C00, 1.0f},
        {0xC000, -2.0f},         {0x7BFF, 65504.0f},
        {0x0001, 5.9604645e-8f}, {0x03FF, 6.0975552e-5f},
        {0x0400, 6.1035156e-5f}, {0x7C00, std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HalfToFloat(c.half), c.value) << std::hex << c.half;
    // Negative zero compares equal to zero, so only its sign bit can tell them apart. NaN equals
    // nothing, itself included, and needs isnan.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_TRUE(std::isnan(HalfToFloat(0x7E00)));

    // Every half against its value by definition; infinities and NaNs keep their mantissa bits.
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        // A half has one sign bit, five exponent bits and ten mantissa bits.
        const int exponent = int(h >> 10) & 0x1F;
        const int mantissa = int(h & 0x3FF);
        const float sign = (h & 0x8000) != 0 ? -1.0f : 1.0f;
        const float result = HalfToFloat(uint16_t(h));
        uint32_t bits;
        std::memcpy(&bits, &result, 4);
        // Compared as bits because NaN never equals NaN. The mantissa moves up 13 places, from 10
        // bits to 23: 0x7E00 becomes 0x7FC00000.
        if (exponent == 0x1F)
        {
            EXPECT_EQ(bits, ((h & 0x8000u) << 16) | 0x7F800000u | (uint32_t(mantissa) << 13)) << std::hex << h;
            continue;
        }
        // Exponent 0 has no implicit leading one and is worth mantissa * 2^-24. Otherwise the
        // value is (1024 + mantissa) * 2^(exponent - 25), so 0x3C00 with exponent 15 gives 1024 *
        // 2^-10 = 1. Both are exact in a float, so the comparison needs no tolerance.
        const float expected = exponent == 0 ? sign * std::ldexp(float(mantissa), -24)
                                             : sign * std::ldexp(float(1024 + mantissa), exponent - 25);
        ASSERT_EQ(result, expected) << std::hex << h;
        EXPECT_EQ(std::signbit(result), (h & 0x8000) != 0) << std::hex << h;
    }
}

TEST(VertexDataTest, ConformanceAndCopies)
{
    VertexData data;
    data.Resize(3, 0x0B, kSplit, GetStandardChannelsLayout(0));
    // The split also names colour, UV1 and tangent, which this data lacks. It still conforms, so
    // channels that are absent do not count against it.
    EXPECT_TRUE(data.ConformsToStreams(kSplit));
    EXPECT_FALSE(data.ConformsToStreams(kSingle)); // uv lives in stream 1
    EXPECT_TRUE(data.ConformsToFormats(GetStandardChannelsLayout(0)));
    EXPECT_FALSE(data.ConformsToFormats(GetStandardChannelsLayout(1)));
    data.GetVector3fChannel(0)[2] = Vector3f(9, 8, 7);

    VertexData copy;
    copy.CopyFrom(data);
    // Different addresses with equal contents show that the copy owns its bytes.
    EXPECT_NE(copy.GetDataPtr(), data.GetDataPtr());
    EXPECT_EQ(copy.GetVector3fChannel(0)[2], Vector3f(9, 8, 7));
    EXPECT_EQ(copy.GetStream(1).offset, data.GetStream(1).offset);

    copy.Deallocate();
    // Only the bytes go. Channel pointers answer null although the mask still lists the channels,
    // so a set mask bit alone does not prove there is data to read.
    EXPECT_EQ(copy.GetDataPtr(), nullptr);
    EXPECT_EQ(copy.GetChannelMask(), 0x0Bu); // the layout stays
    EXPECT_EQ(copy.GetVector3fChannel(0).pointer, nullptr);
}
} // namespace

namespace
{
// The stored form, assembled field by field: the two counts, the channel and stream tables and the
// typeless data block.
struct StoredVertexData
{
    uint32_t channels = 0;
    uint32_t vertexCount = 0;
    std::vector<ChannelInfo> channelRecords;
    std::vector<StreamInfo> streamRecords;
    std::vector<uint8_t> data;

    // Writes every count and word lowest byte first, puts the element count before each table and
    // before the data, and pads the end with zeros to a multiple of four. A 47-byte block, for
    // instance, makes 139 bytes in all and gets one zero.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> out;
        auto word = [&out](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        };
        word(channels);
        word(vertexCount);
        word(uint32_t(channelRecords.size()));
        for (const ChannelInfo& c : channelRecords)
            out.insert(out.end(), {c.stream, c.offset, c.format, c.dimension});
        word(uint32_t(streamRecords.size()));
        for (const StreamInfo& st : streamRecords)
        {
            word(st.channelMask);
            word(st.offset);
            // Stride and divider take a byte each and the frequency two, low byte first, so a
            // stream record is 12 bytes. They are written one at a time to keep the expected form
            // independent of the struct's memory layout.
            out.insert(out.end(), {st.stride, st.dividerOp, uint8_t(st.frequency), uint8_t(st.frequency >> 8)});
        }
        word(uint32_t(data.size()));
        out.insert(out.end(), data.begin(), data.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
        return out;
    }
};

// Runs the same Transfer method that reading uses, which is why the parameter is not const. The
// bytes are taken after EndTransfer has reported success.
std::vector<uint8_t> WriteVertexData(VertexData& data)
{
    ByteArray bytes;
    MemoryCacheWriter writer(bytes);
    BinaryWriteTransfer write;
    write.BeginTransfer(writer, kTransferNone);
    data.Transfer(write);
    EXPECT_TRUE(write.EndTransfer());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Reads stored bytes over whatever the object holds. The array and reader are local, so data must
// keep nothing that points into them.
void ReadVertexData(VertexData& data, const std::vector<uint8_t>& stored)
{
    ByteArray bytes;
    bytes.assign(stored.data(), stored.data() + stored.size());
    MemoryCacheReader reader(bytes);
    BinaryReadTransfer read;
    read.BeginTransfer(reader, 0, bytes.size(), kTransferNone);
    data.Transfer(read);
    read.EndTransfer();
}

// Gives neighbouring bytes different values, so shifted or swapped data does not compare equal.
void FillPattern(VertexData& data)
{
    for (uint32_t i = 0; i < data.GetDataSize(); ++i)
        data.GetDataPtr()[i] = uint8_t(i * 7 + 3);
}

// Takes a snapshot of the object as stored fields, with the full tables of channels and streams.
// Tests can then alter single fields before turning it into bytes.
StoredVertexData StoredFrom(VertexData& data)
{
    StoredVertexData stored;
    stored.channels = data.GetChannelMask();
    stored.vertexCount = data.GetVertexCount();
    stored.channelRecords.assign(data.GetChannels(), data.GetChannels() + kVertexChannelCount);
    stored.streamRecords.assign(data.GetStreams(), data.GetStreams() + kMaxVertexStreams);
    stored.data.assign(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    return stored;
}

TEST(VertexDataStoredForm, WritesTheFieldsInOrderAndReadsThemBack)
{
    VertexData data;
    data.Resize(3, 0x3F, kSplit, GetStandardChannelsLayout(0));
    FillPattern(data);
    const std::vector<uint8_t> bytes = WriteVertexData(data);
    // counts 8, channels 4 + 24, streams 4 + 48, size 4 + 188 bytes
    EXPECT_EQ(bytes.size(), 8u + 28u + 52u + 4u + 188u);
    // Comparing with the separately assembled form fixes the field order itself; a round trip
    // alone would accept a writer and reader that share the same mistake.
    EXPECT_EQ(bytes, StoredFrom(data).Bytes());

    VertexData back;
    ReadVertexData(back, bytes);
    ASSERT_NE(back.GetDataPtr(), nullptr);
    EXPECT_EQ(back.GetDataSize(), 188u);
    EXPECT_EQ(std::memcmp(back.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * 6), 0);
    EXPECT_EQ(std::memcmp(back.GetStreams(), data.GetStreams(), sizeof(StreamInfo) * 4), 0);
    EXPECT_EQ(std::memcmp(back.GetDataPtr(), data.GetDataPtr(), 188), 0);
    // The vertex size adds up the strides of both streams, 40 + 20.
    EXPECT_EQ(back.GetVertexSize(), 60u);
    // The spare bytes are not part of the stored 188, so the reader has to provide and zero them
    // itself.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back.GetDataPtr()[188 + i], 0) << "spare byte " << i;
}

TEST(VertexDataStoredForm, OffsetsAndStridesAreRecomputedNeverTrusted)
{
    VertexData data;
    data.Resize(3, 0x3F, kSplit, GetStandardChannelsLayout(0));
    FillPattern(data);
    StoredVertexData stored = StoredFrom(data);
    // Every offset and stride below is set to a value the layout cannot have. The reader must
    // derive them again from the masks, formats and dimensions, which are left intact.
    for (ChannelInfo& c : stored.channelRecords)
        c.offset = 250;
    stored.streamRecords[1].offset = 0xFFFFFF00u;
    stored.streamRecords[1].stride = 255;
    stored.streamRecords[0].stride = 1;
    stored.streamRecords[1].dividerOp = 2;
    stored.streamRecords[1].frequency = 0x1234;

    VertexData back;
    ReadVertexData(back, stored.Bytes());
    ASSERT_NE(back.GetDataPtr(), nullptr);
    EXPECT_EQ(std::memcmp(back.GetChannels(), data.GetChannels(), sizeof(ChannelInfo) * 6), 0);
    EXPECT_EQ(back.GetStream(1).offset, 128u);
    EXPECT_EQ(back.GetStream(1).stride, 20u);
    EXPECT_EQ(back.GetStream(0).stride, 40u);
    // Carried and stored, never interpreted.
    EXPECT_EQ(back.GetStream(1).dividerOp, 2u);
    EXPECT_EQ(back.GetStream(1).frequency, 0x1234u);
    // Skips the counts (8), the channel table (28), the stream count (4) and stream 0 (12). Within
    // stream 1, mask and offset take 8 bytes and the stride one, so the divider is at 9.
    EXPECT_EQ(WriteVertexData(back)[8 + 28 + 4 + 12 + 9], 2u);
}

TEST(VertexDataStoredForm, TablesOfOtherLengthsAndShortBlocks)
{
    VertexData source;
    // Mask 0x0D is position, colour and UV0: 12 + 4 + 8 = 24 bytes a vertex, 48 for two.
    source.Resize(2, 0x0D, kSingle, GetStandardChannelsLayout(0));
    FillPattern(source);
    const StoredVertexData good = StoredFrom(source);
    ASSERT_EQ(source.GetDataSize(), 48u);

    struct Case
    {
        const char* name;
        // Changes one thing in a valid stored form. A lambda without captures converts to this
        // plain function pointer.
        void (*edit)(StoredVertexData&);
        // Whether the data block survives reading; when it does not, the size must be 0.
        bool kept;
        uint32_t dataSize;
    };
    // The channel table must have exactly six records, while a short or empty stream table is
    // tolerated. A block may be longer than the layout needs and keeps its stored size, but may
    // not be shorter. The huge vertex count would need 0x10000000 * 24 = 6442450944 bytes, more
    // than 32 bits can hold, so the size check must not wrap.
    const Case cases[] = {
        {"as written", [](StoredVertexData&) {}, true, 48},
        {"five channel records", [](StoredVertexData& s) { s.channelRecords.resize(5); }, false, 0},
        {"seven channel records", [](StoredVertexData& s) { s.channelRecords.push_back({}); }, false, 0},
        // No streams: every channel of the mask in one full-precision stream.
        {"no stream records", [](StoredVertexData& s) { s.streamRecords.clear(); }, true, 48},
        {"three stream records", [](StoredVertexData& s) { s.streamRecords.resize(3); }, true, 48},
        {"all stream masks empty", [](StoredVertexData& s) { s.streamRecords[0].channelMask = 0; }, true, 48},
        {"block shorter than the layout", [](StoredVertexData& s) { s.data.resize(47); }, false, 0},
        {"no block for two vertices", [](StoredVertexData& s) { s.data.clear(); }, false, 0},
        {"block longer than the layout", [](StoredVertexData& s) { s.data.resize(52, 0xAB); }, true, 52},
        {"channel format not a standard one", [](StoredVertexData& s) { s.channelRecords[3].format = 9; }, false, 0},
        {"channel in a stream without a record", [](StoredVertexData& s) { s.channelRecords[2] = {}; }, false, 0},
        {"vertex count past the block", [](StoredVertexData& s) { s.vertexCount = 0x10000000; }, false, 0},
    };
    for (const Case& c : cases)
    {
        // Each case edits its own copy, so changes do not add up from case to case.
        StoredVertexData stored = good;
        c.edit(stored);
        VertexData back;
        ReadVertexData(back, stored.Bytes());
        EXPECT_EQ(back.GetDataPtr() != nullptr, c.kept) << c.name;
        EXPECT_EQ(back.GetDataSize(), c.dataSize) << c.name;
        EXPECT_EQ(back.GetVertexCount(), stored.vertexCount) << c.name << ": the count stays for the owner";
        if (!c.kept)
        {
            // A refused form also loses its channels, so no channel claims to exist over a null
            // block, even though the vertex count stays.
            EXPECT_EQ(back.GetChannelMask(), 0u) << c.name;
            continue;
        }
        EXPECT_EQ(back.GetChannelMask(), 0x0Du) << c.name;
        EXPECT_EQ(back.GetStream(0).channelMask, 0x0Du) << c.name;
        // Holds for the cases with no stream records or empty masks too: the rebuilt single stream
        // has the same 24-byte layout as the original.
        EXPECT_EQ(back.GetStream(0).stride, 24u) << c.name;
        // Only the 48 bytes of the layout are compared; the longer block has four more after them.
        EXPECT_EQ(std::memcmp(back.GetDataPtr(), good.data.data(), 48), 0) << c.name;
    }
}

// Full-precision single-stream vertices with every channel, values that make rounding visible.
void MakeFullVertices(VertexData& data, uint32_t count)
{
    data.Resize(count, 0x3F, kSingle, GetStandardChannelsLayout(0));
    // Fills the whole block as floats, 15 to a vertex, which also runs over the colour word. The
    // colours are therefore written afterwards.
    float* f = reinterpret_cast<float*>(data.GetDataPtr());
    for (uint32_t i = 0; i < data.GetDataSize() / 4; ++i)
        f[i] = std::sin(float(i) * 0.37f) * 3.1f + 0.01f * float(i);
    ChannelView<ColorRGBA32> colour = data.GetColorChannel();
    for (uint32_t v = 0; v < count; ++v)
        colour[v] = ColorRGBA32(uint8_t(v), uint8_t(v * 3), uint8_t(255 - v), 7);
}

// Builds the pointer and stride table for the channels in the mask and leaves the other entries at
// their defaults. The pointers lead into data, so it must stay alive and must not be resized while
// the sources are in use.
VertexChannelSources SourcesOf(const VertexData& data, uint32_t mask)
{
    VertexChannelSources sources;
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((mask & (1u << c)) != 0)
            sources.channels[c] = {data.GetChannelPointer(c), data.GetChannelStride(c)};
    return sources;
}

// Maps (x, y, z) to (-sy * y + tx, sx * x + 2, 0.5 * z - 3). Since x and y trade places, a kernel
// that mixes up rows and columns gives a different result.
Matrix4x4f Transform(float sx, float sy, float tx)
{
    Matrix4x4f m = Matrix4x4f::Identity();
    // A quarter turn about z, then the scales: the x axis keeps length |sx|.
    m.Get(0, 0) = 0.0f;
    m.Get(0, 1) = -sy;
    m.Get(1, 0) = sx;
    m.Get(1, 1) = 0.0f;
    m.Get(2, 2) = 0.5f;
    m.Get(0, 3) = tx;
    m.Get(1, 3) = 2.0f;
    m.Get(2, 3) = -3.0f;
    return m;
}

TEST(VertexTransforms, KernelsAndTheGenericRoutineWriteTheSameBytes)
{
    // An odd count, so a routine that handles vertices in pairs or fours is left with a remainder.
    const uint32_t kCount = 37;
    VertexData data;
    MakeFullVertices(data, kCount);
    // Every mask includes position, bit 0; the rest vary which other channels follow it.
    const uint32_t masks[] = {0x01, 0x03, 0x05, 0x0D, 0x0F, 0x1F, 0x3F, 0x23, 0x2B, 0x19, 0x15, 0x21, 0x11};
    const Matrix4x4f matrices[] = {Matrix4x4f::Identity(), Transform(1.0f, 2.0f, 5.0f), Transform(3.0f, 3.0f, -1.0f)};
    for (uint32_t mask : masks)
        for (const Matrix4x4f& m : matrices)
        {
            const VertexChannelSources sources = SourcesOf(data, mask);
            const size_t stride = GetDefaultVertexStride(mask);
            // Both buffers start with the same filler and have one byte to spare. Equal buffers
            // then mean equal writes, and the last byte reveals a write past the final vertex.
            std::vector<uint8_t> generic(stride * kCount + 1, 0xEE), chosen(stride * kCount + 1, 0xEE);
            TransformVerticesStrided(sources, generic.data(), m, kCount);
            TransformVertices(sources, chosen.data(), m, kCount, false);
            // Compares bytes, not rounded values, so a kernel has to do its arithmetic in a way
            // that rounds exactly like the generic routine.
            EXPECT_EQ(generic, chosen) << "mask " << mask;
            EXPECT_EQ(generic.back(), 0xEE) << "mask " << mask;
        }
}

TEST(VertexTransforms, NormalsAndTangentsUseTheUnscaledMatrix)
{
    VertexData data;
    MakeFullVertices(data, 1);
    const Matrix4x4f m = Transform(2.0f, 2.0f, 1.0f);
    // Fifteen floats for one vertex: position at 0, normal at 3, colour at 6, the UV sets from 7
    // to 10 and the tangent at 11.
    std::vector<float> out(GetDefaultVertexStride(0x3F) / 4);
    TransformVerticesStrided(SourcesOf(data, 0x3F), out.data(), m, 1);
    const Vector3f p = data.GetVector3fChannel(0)[0];
    const Vector3f n = data.GetVector3fChannel(1)[0];
    const Vector4f t = data.GetVector4fChannel(5)[0];
    // position: full matrix
    EXPECT_FLOAT_EQ(out[0], -2.0f * p.y + 1.0f);
    EXPECT_FLOAT_EQ(out[1], 2.0f * p.x + 2.0f);
    EXPECT_FLOAT_EQ(out[2], 0.5f * p.z - 3.0f);
    // normal: the 3x3 part halved (x axis length 2)
    EXPECT_FLOAT_EQ(out[3], -n.y);
    EXPECT_FLOAT_EQ(out[4], n.x);
    EXPECT_FLOAT_EQ(out[5], 0.25f * n.z);
    // tangent after colour (1 word) and two UV sets (4 floats); w copied
    EXPECT_FLOAT_EQ(out[11], -t.y);
    EXPECT_FLOAT_EQ(out[12], t.x);
    EXPECT_FLOAT_EQ(out[13], 0.25f * t.z);
    EXPECT_EQ(out[14], t.w);
    // multi-stream sources take the generic routine with the same result
    std::vector<float> multi(out.size());
    TransformVertices(SourcesOf(data, 0x3F), multi.data(), m, 1, true);
    // Compares memory because the colour word is not a float value, and its bits could form a NaN
    // that fails an ordinary comparison.
    EXPECT_EQ(std::memcmp(out.data(), multi.data(), out.size() * 4), 0);
}

TEST(VertexTransforms, PackedSpriteVerticesChooseTheirKernel)
{
    // An input record is five floats, 20 bytes: a position followed by one UV pair.
    const float sprite[2][5] = {{1, 2, 3, 0.25f, 0.5f}, {-1, 0, 2, 1, 0}};
    const Matrix4x4f m = Transform(1.0f, 1.0f, 4.0f);
    const uint32_t colour = 0x80402010u;
    struct Case
    {
        bool normals, tangents;
        // Position, colour and UV take 12 + 4 + 8 = 24 bytes. A normal adds 12 and a tangent
        // another 16, giving 36 and 52.
        size_t recordBytes;
        void (*kernel)(const void*, const void*, const Matrix4x4f&, void*, uint32_t);
    };
    // The second row asks for tangents without normals and gets the position-only kernel, so
    // tangents count only together with normals.
    const Case cases[] = {
        {false, false, 24, TransformSpriteVerticesPosition},
        {false, true, 24, TransformSpriteVerticesPosition},
        {true, false, 36, TransformSpriteVerticesPositionNormal},
        {true, true, 52, TransformSpriteVerticesPositionNormalTangent},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> packed(c.recordBytes * 2 + 1, 0xEE), direct(c.recordBytes * 2 + 1, 0xEE);
        // 45 input bytes: two whole records; the partial one is not read.
        TransformVerticesPacked(packed.data(), m, 45, sprite, colour, c.normals, c.tangents);
        // The kernel takes begin and end pointers instead of a byte count. Two records are 40
        // bytes, and the 5 left over from 45 do not make a third.
        c.kernel(sprite, sprite + 2, m, direct.data(), colour);
        EXPECT_EQ(packed, direct) << c.normals << c.tangents;
        uint32_t written;
        // The colour follows the position at 12, or position and normal at 24. It is copied out
        // with memcpy since the byte buffer holds no uint32_t object.
        std::memcpy(&written, packed.data() + (c.normals ? 24 : 12), 4);
        EXPECT_EQ(written, colour);
    }
}
} // namespace
