/*
 * Packs integers, floats and unit quaternions into byte arrays of few bits per item, unpacks them
 * again, and builds compressed rotation curves out of those three forms. Packing sizes a zeroed
 * byte array first and then fills it through BitWriter. Unpacking first checks that the bytes can
 * hold the stated item count, then reads with BitReader, or as whole 32-bit words for quaternions.
 * Both directions have to agree on bit order, widths and scaling. Floats and quaternions lose
 * precision on the way; integers come back exact in the type they were packed from.
 */
#include "Runtime/Graphics/Mesh/PackedBitVector.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Appends values at a running bit cursor into a zero-filled byte array.
class BitWriter
{
public:
    explicit BitWriter(std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    // Fills bytes from the low bit up, splitting a value at byte borders. Writing 5 in 3 bits at
    // bit 6 puts its low two bits (01) into bits 6-7 of byte 0 and the remaining 1 into bit 0 of
    // byte 1. Bits are ORed in, so the array must start zeroed and be large enough.
    void Write(uint32_t value, uint32_t bits)
    {
        uint64_t v = bits >= 32 ? value : (value & ((uint32_t(1) << bits) - 1u));
        while (bits > 0)
        {
            const uint32_t shift = uint32_t(m_Bit & 7u);
            const uint32_t take = std::min<uint32_t>(8u - shift, bits);
            m_Bytes[size_t(m_Bit >> 3)] |= uint8_t((v & ((1u << take) - 1u)) << shift);
            v >>= take;
            bits -= take;
            m_Bit += take;
        }
    }

private:
    std::vector<uint8_t>& m_Bytes;
    uint64_t m_Bit = 0;
};

// Reads values at a running bit cursor; the caller has checked that every read lies inside the bytes.
class BitReader
{
public:
    BitReader(const std::vector<uint8_t>& bytes, uint64_t startBit)
        : m_Data(bytes.data()), m_Size(bytes.size()), m_Bit(startBit)
    {
    }
    uint32_t Read(uint32_t bits)
    {
        if (bits == 0)
            return 0;
        // One 8-byte word is enough for any read: a shift of at most 7 plus 32 bits spans 39 bits.
        // Near the end of the array the bytes are gathered singly so that nothing past it is read.
        const size_t byte = size_t(m_Bit >> 3);
        const uint32_t shift = uint32_t(m_Bit & 7u);
        uint64_t word = 0;
        if (byte + 8 <= m_Size)
        {
            std::memcpy(&word, m_Data + byte, 8);
        }
        else
        {
            for (size_t i = 0; byte + i < m_Size && i < 8; ++i)
                word |= uint64_t(m_Data[byte + i]) << (8 * i);
        }
        m_Bit += bits;
        const uint64_t mask = bits >= 32 ? 0xFFFFFFFFull : ((uint64_t(1) << bits) - 1u);
        return uint32_t((word >> shift) & mask);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    uint64_t m_Bit;
};

uint32_t MaxForBits(uint32_t bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : ((uint32_t(1) << bits) - 1u);
}

size_t BytesFor(uint64_t items, uint32_t bits)
{
    return size_t((items * bits + 7u) / 8u);
}

uint32_t BitLength(uint32_t value)
{
    uint32_t bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

// truncate(scale * x) for x in [0, 1], kept inside the bit size's range.
uint32_t Quantise(float scale, float x, uint32_t maxValue)
{
    const float q = scale * x;
    // Written as a negated test so that NaN also gives 0.
    if (!(q > 0.0f))
        return 0;
    // At 32 bits float(maxValue) rounds up to 2^32, which does not fit a uint32_t. Returning here
    // keeps such a value away from the cast below, where it would be undefined.
    if (q >= float(maxValue))
        return maxValue;
    return uint32_t(q);
}

// The largest value sets the width for all items: {3, 9, 4} needs 4 bits each, so 12 bits in 2
// bytes. If all values are 0 the width is 0 and no bytes are stored, but the count is kept and
// unpacking still yields the zeros.
template <class T> void PackIntBitsImpl(PackedIntBits& out, const T* data, int count)
{
    out = PackedIntBits();
    if (count <= 0 || data == nullptr)
        return;
    uint32_t maxValue = 0;
    for (int i = 0; i < count; ++i)
        maxValue = std::max<uint32_t>(maxValue, uint32_t(data[i]));
    out.m_NumItems = uint32_t(count);
    out.m_BitSize = uint8_t(BitLength(maxValue));
    out.m_Data.assign(BytesFor(uint64_t(count), out.m_BitSize), 0);
    BitWriter writer(out.m_Data);
    for (int i = 0; i < count; ++i)
        writer.Write(uint32_t(data[i]), out.m_BitSize);
}

template <class T> bool UnpackIntBitsImpl(const PackedIntBits& in, T* out)
{
    if (!PackedBitsAreConsistent(in.m_NumItems, in.m_BitSize, in.m_Data.size()))
        return false;
    BitReader reader(in.m_Data, 0);
    for (uint32_t i = 0; i < in.m_NumItems; ++i)
        out[i] = T(reader.Read(in.m_BitSize));
    return true;
}
} // namespace

// Spare bytes at the end are accepted. Widths above 32 are refused because BitReader returns at
// most 32 bits per read.
bool PackedBitsAreConsistent(uint32_t numItems, uint32_t bitSize, size_t dataBytes)
{
    return bitSize <= 32 && BytesFor(numItems, bitSize) <= dataBytes;
}

// Maps the span from the smallest to the largest item onto the integers 0 to 2^bitSize - 1 and
// truncates. With 8 bits and items from 0 to 2, the value 1 becomes 0.5 * 255 = 127.5, stored as
// 127, and decodes as about 0.996. chunkStride is in bytes, so items can be picked out of
// interleaved data.
void PackFloatBits(PackedFloatBits& out, const float* data, int itemsPerChunk, int chunkStride, int chunkCount,
                   int bitSize, bool adjustBitSize)
{
    out = PackedFloatBits();
    if (data == nullptr || itemsPerChunk <= 0 || chunkCount <= 0)
        return;
    auto item = [&](int chunk, int i) {
        const uint8_t* base = reinterpret_cast<const uint8_t*>(data) + ptrdiff_t(chunk) * chunkStride;
        float v;
        std::memcpy(&v, base + size_t(i) * sizeof(float), sizeof(float));
        return v;
    };

    float minValue = std::numeric_limits<float>::infinity();
    float maxValue = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float v = item(c, i);
            // The argument order matters: with the running value first, std::min and std::max keep
            // it when v is NaN, so NaN items do not affect the range.
            minValue = std::min(minValue, v);
            maxValue = std::max(maxValue, v);
        }
    float range = maxValue - minValue;
    // All items NaN or infinite: nothing to quantise against, every item decodes as the start.
    if (!std::isfinite(range))
    {
        // One infinite item is enough to get here, as the difference is then not finite. For {1,
        // 2, +infinity} the start stays 1 and all three items decode as 1.
        range = 0.0f;
        if (!std::isfinite(minValue))
            minValue = 0.0f;
    }
    // Keeps the step size roughly steady whatever the range: a range of 8 adds 3 bits, a range of
    // 0.25 takes 2 away.
    if (adjustBitSize && range > 0.0f)
        bitSize += int(std::ceil(std::log2(range)));
    bitSize = std::clamp(bitSize, 0, 32);

    out.m_Range = range;
    out.m_Start = minValue;
    out.m_NumItems = uint32_t(chunkCount) * uint32_t(itemsPerChunk);
    out.m_BitSize = uint8_t(bitSize);
    // The bytes are allocated even when the range is 0 and nothing is written, so the count and
    // width still pass PackedBitsAreConsistent.
    out.m_Data.assign(BytesFor(out.m_NumItems, out.m_BitSize), 0);
    if (bitSize == 0 || range == 0.0f)
        return;

    const uint32_t maxQ = MaxForBits(uint32_t(bitSize));
    const float scale = float(maxQ);
    const float inverseRange = 1.0f / range;
    BitWriter writer(out.m_Data);
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            float x = (item(c, i) - minValue) * inverseRange;
            x = x > 0.0f ? std::min(x, 1.0f) : 0.0f; // NaN becomes 0
            writer.Write(Quantise(scale, x, maxQ), uint32_t(bitSize));
        }
}

bool UnpackFloatBits(const PackedFloatBits& in, float* out, int itemsPerChunk, int chunkStride, int startItem,
                     int chunkCount)
{
    if (itemsPerChunk <= 0 || startItem < 0)
        return false;
    // The count for -1 is not reduced by startItem: 12 items at 3 per chunk give 4 chunks, and
    // startItem 3 would then end at item 15 and fail the test below.
    if (chunkCount == -1)
        chunkCount = int(in.m_NumItems / uint32_t(itemsPerChunk));
    if (chunkCount < 0)
        return false;
    const uint64_t lastItem = uint64_t(startItem) + uint64_t(chunkCount) * uint64_t(itemsPerChunk);
    if (lastItem > in.m_NumItems || !PackedBitsAreConsistent(in.m_NumItems, in.m_BitSize, in.m_Data.size()))
        return false;

    const uint32_t bits = in.m_BitSize;
    uint8_t* base = reinterpret_cast<uint8_t*>(out);
    if (bits == 0 || in.m_Range == 0.0f)
    {
        for (int c = 0; c < chunkCount; ++c)
            for (int i = 0; i < itemsPerChunk; ++i)
                std::memcpy(base + ptrdiff_t(c) * chunkStride + size_t(i) * 4, &in.m_Start, 4);
        return true;
    }
    // Inverse of the packing scale, equal to range / (2^bits - 1). With 8 bits, start -1 and range
    // 2, the code 255 decodes to about 1.
    const float scale = 1.0f / (float(MaxForBits(bits)) * (1.0f / in.m_Range));
    BitReader reader(in.m_Data, uint64_t(startItem) * bits);
    for (int c = 0; c < chunkCount; ++c)
    {
        float* chunk = reinterpret_cast<float*>(base + ptrdiff_t(c) * chunkStride);
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const float v = float(reader.Read(bits)) * scale + in.m_Start;
            std::memcpy(chunk + i, &v, 4);
        }
    }
    return true;
}

void PackIntBits(PackedIntBits& out, const uint32_t* data, int count)
{
    PackIntBitsImpl(out, data, count);
}

void PackIntBits(PackedIntBits& out, const uint16_t* data, int count)
{
    PackIntBitsImpl(out, data, count);
}

bool UnpackIntBits(const PackedIntBits& in, uint32_t* out)
{
    return UnpackIntBitsImpl(in, out);
}

bool UnpackIntBits(const PackedIntBits& in, uint16_t* out)
{
    return UnpackIntBitsImpl(in, out);
}

// Stores 3 + 9 + 10 + 10 = 32 bits per quaternion. The component of largest magnitude is dropped,
// and since unpacking rebuilds it from unit length, the input has to be normalised.
void PackQuaternionBits(PackedQuaternionBits& out, const Quaternionf* data, int count)
{
    out = PackedQuaternionBits();
    if (data == nullptr || count <= 0)
        return;
    out.m_NumItems = uint32_t(count);
    out.m_Data.assign(size_t(count) * 4, 0);
    BitWriter writer(out.m_Data);
    for (int q = 0; q < count; ++q)
    {
        const Quaternionf& value = data[q];
        int largest = 0;
        for (int j = 1; j < 4; ++j)
            if (std::fabs(value[j]) > std::fabs(value[largest]))
                largest = j;
        // The sign is stored because the square root taken when unpacking yields just the
        // magnitude.
        writer.Write(uint32_t(largest) | (value[largest] < 0.0f ? 4u : 0u), 3);
        for (int j = 0; j < 4; ++j)
        {
            if (j == largest)
                continue;
            const uint32_t width = j == (largest + 1) % 4 ? 9u : 10u;
            const uint32_t maxQ = MaxForBits(width);
            // Moves [-1, 1] onto [0, 1] before quantising. In 10 bits, 0.5 becomes 0.75 * 1023 =
            // 767.25, stored as 767, which decodes as 767 / 511.5 - 1, about 0.4995.
            float x = (value[j] + 1.0f) / 2.0f;
            x = x > 0.0f ? std::min(x, 1.0f) : 0.0f;
            writer.Write(Quantise(float(maxQ), x, maxQ), width);
        }
    }
}

bool UnpackQuaternionBits(const PackedQuaternionBits& in, Quaternionf* out)
{
    if (uint64_t(in.m_NumItems) * 4u > in.m_Data.size())
        return false;
    // Every quaternion is one little-endian 32-bit word of the stream: the index of the dropped (largest)
    // component in bits 0-1, its sign in bit 2, then the three kept components in ascending order from bit 3,
    // the one after the dropped component at 9 bits and the others at 10.
    struct Tables
    {
        // bits / ((2^width - 1) / 2) - 1 for every value of 9 bits (first 512) and of 10 bits (next 1024).
        double value[512 + 1024];
        // Per dropped component: where each kept component's bits sit, which part of `value` decodes them and
        // where the decoded value goes, in ascending component order.
        struct Layout
        {
            uint32_t shift[3];
            uint32_t mask[3];
            uint32_t base[3];
            uint32_t slot[3];
        } layout[4];
        // Repeats the width rule of PackQuaternionBits, and the two must change together. With
        // component 1 dropped, components 0, 2 and 3 sit at shifts 3, 13 and 22 with widths 10, 9
        // and 10, ending at bit 32.
        Tables()
        {
            for (uint32_t b = 0; b < 512; ++b)
                value[b] = double(b) / (double(MaxForBits(9)) / 2.0) - 1.0;
            for (uint32_t b = 0; b < 1024; ++b)
                value[512 + b] = double(b) / (double(MaxForBits(10)) / 2.0) - 1.0;
            for (uint32_t largest = 0; largest < 4; ++largest)
            {
                uint32_t shift = 3;
                uint32_t k = 0;
                for (uint32_t j = 0; j < 4; ++j)
                {
                    if (j == largest)
                        continue;
                    const bool narrow = j == ((largest + 1) & 3u);
                    const uint32_t width = narrow ? 9u : 10u;
                    layout[largest].shift[k] = shift;
                    layout[largest].mask[k] = MaxForBits(width);
                    layout[largest].base[k] = narrow ? 0u : 512u;
                    layout[largest].slot[k] = j;
                    shift += width;
                    ++k;
                }
            }
        }
    };
    static const Tables tables;
    const uint8_t* bytes = in.m_Data.data();
    float* dst = reinterpret_cast<float*>(out);
    static_assert(sizeof(Quaternionf) == 4 * sizeof(float), "quaternions are four packed floats");
    for (uint32_t q = 0; q < in.m_NumItems; ++q, bytes += 4, dst += 4)
    {
        uint32_t word;
        std::memcpy(&word, bytes, 4);
        if constexpr (std::endian::native == std::endian::big)
            word = __builtin_bswap32(word);
        const uint32_t largest = word & 3u;
        const Tables::Layout& layout = tables.layout[largest];
        const double v0 = tables.value[layout.base[0] + ((word >> layout.shift[0]) & layout.mask[0])];
        const double v1 = tables.value[layout.base[1] + ((word >> layout.shift[1]) & layout.mask[1])];
        const double v2 = tables.value[layout.base[2] + ((word >> layout.shift[2]) & layout.mask[2])];
        const double sum = v0 * v0 + v1 * v1 + v2 * v2;
        // Quantisation may push the three kept components a little past unit length: the dropped one is 0
        // then, never NaN.
        const float missing = float(std::sqrt(std::max(0.0, 1.0 - sum)));
        uint32_t missingBits;
        std::memcpy(&missingBits, &missing, 4);
        // Moves the stored sign from bit 2 to bit 31, the sign bit of a 32-bit float, which
        // negates without a branch.
        missingBits ^= (word & 4u) << 29;
        float signedMissing;
        std::memcpy(&signedMissing, &missingBits, 4);
        dst[layout.slot[0]] = float(v0);
        dst[layout.slot[1]] = float(v1);
        dst[layout.slot[2]] = float(v2);
        dst[largest] = signedMissing;
    }
    return true;
}

void PackRotationCurve(CompressedAnimationCurve& out, const std::string& path, const AnimationCurveQuat& curve)
{
    out = CompressedAnimationCurve();
    out.m_Path = path;
    out.m_PreInfinity = curve.GetPreInfinity();
    out.m_PostInfinity = curve.GetPostInfinity();
    const int n = curve.GetKeyCount();
    if (n == 0)
        return;

    std::vector<uint32_t> times(static_cast<size_t>(n));
    const float t0 = std::min(0.0f, curve.GetKey(0).time);
    uint32_t previous = 0;
    for (int i = 0; i < n; ++i)
    {
        // Times are kept as whole hundredths, each stored as the step from the key before. Keys at
        // 0, 0.5 and 1.25 become 0, 50 and 125, stored as 0, 50 and 75, so 7 bits per key are
        // enough.
        const float hundredths = (curve.GetKey(i).time - t0) * 100.0f;
        const uint32_t d = hundredths > 0.0f ? (hundredths >= 4294967296.0f ? 0xFFFFFFFFu : uint32_t(hundredths)) : 0u;
        times[size_t(i)] = d - previous; // keys are sorted: d never falls
        previous = d;
    }
    PackIntBits(out.m_Times, times.data(), n);

    std::vector<Quaternionf> values(static_cast<size_t>(n));
    bool slopesEqual = true;
    for (int i = 0; i < n; ++i)
    {
        const auto& key = curve.GetKey(i);
        values[size_t(i)] = key.value;
        // Compares bits, not values: 0 and -0 count as different and lead to separate out slopes
        // being stored.
        if (std::memcmp(&key.inSlope, &key.outSlope, sizeof(Quaternionf)) != 0)
            slopesEqual = false;
    }
    PackQuaternionBits(out.m_Values, values.data(), n);

    // All in slopes come first, four floats per key, followed by all out slopes if any key
    // differs. No flag is stored: the item count, 4 or 8 per key, tells UnpackRotationCurve which
    // form it has.
    std::vector<float> slopes;
    slopes.reserve(size_t(n) * (slopesEqual ? 4 : 8));
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c)
            slopes.push_back(curve.GetKey(i).inSlope[c]);
    if (!slopesEqual)
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < 4; ++c)
                slopes.push_back(curve.GetKey(i).outSlope[c]);
    PackFloatBits(out.m_Slopes, slopes.data(), 1, 4, int(slopes.size()), 6, false);
}

bool UnpackRotationCurve(const CompressedAnimationCurve& in, std::string& path, AnimationCurveQuat& curve)
{
    path = in.m_Path;
    // Emptied up front, so a false return further down leaves the curve without keys, though path
    // and infinity modes are already set.
    curve.Assign(nullptr, 0);
    curve.SetPreInfinity(in.m_PreInfinity);
    curve.SetPostInfinity(in.m_PostInfinity);
    const uint32_t n = in.m_Times.m_NumItems;
    if (n == 0)
        return in.m_Values.m_NumItems == 0;
    const uint64_t slopeItems = in.m_Slopes.m_NumItems;
    if (in.m_Values.m_NumItems != n || (slopeItems != uint64_t(n) * 4 && slopeItems != uint64_t(n) * 8))
        return false;

    std::vector<uint32_t> times(n);
    std::vector<Quaternionf> values(n);
    std::vector<float> slopes(static_cast<size_t>(slopeItems));
    if (!UnpackIntBits(in.m_Times, times.data()) || !UnpackQuaternionBits(in.m_Values, values.data()) ||
        !UnpackFloatBits(in.m_Slopes, slopes.data(), 1, 4, 0, -1))
        return false;

    const bool separateOut = slopeItems == uint64_t(n) * 8;
    std::vector<AnimationCurveQuat::Key> keys(n);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        // Undoes the time steps with a running sum: 0, 50, 75 give 0, 50, 125, and the last key
        // lands at about 1.25.
        sum += times[i];
        AnimationCurveQuat::Key& key = keys[i];
        key.time = float(sum) * 0.01f;
        key.value = values[i];
        for (int c = 0; c < 4; ++c)
        {
            key.inSlope[c] = slopes[size_t(i) * 4 + size_t(c)];
            // Out slopes start after the n * 4 in slopes: with 3 keys, component 2 of key 1 is
            // item (3 + 1) * 4 + 2 = 18.
            key.outSlope[c] = separateOut ? slopes[(size_t(n) + i) * 4 + size_t(c)] : key.inSlope[c];
        }
    }
    curve.Assign(keys.data(), keys.size());
    return true;
}
