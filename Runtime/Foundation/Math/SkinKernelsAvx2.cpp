#include "Runtime/Foundation/Math/SkinKernelsAvx2.h"

#if KAVRA_SIMD_AVX2

#include "Runtime/Foundation/Math/VectorKernels.h"

using simd::Float4;
using simd::Float8;

namespace
{
// The blended matrix of one vertex in two registers: columns 0 and 1, columns 2 and 3 (elements 0-7 and
// 8-15). A bone costs two multiplies and two adds instead of four of each.
struct Columns8
{
    Float8 c01, c23;
};

struct BlendOne
{
    KAVRA_AVX2_TARGET static Columns8 Blend(const Matrix4x4f* bones, const int32_t& influence)
    {
        const float* m = bones[static_cast<uint32_t>(influence)].m_Data;
        return {simd::Load8(m), simd::Load8(m + 8)};
    }
};

// w0 M[b0] + w1 M[b1] + ... element by element, left to right: the plain kernel's sums.
template <int Count, class Influence> struct BlendWeighted
{
    KAVRA_AVX2_TARGET static Columns8 Blend(const Matrix4x4f* bones, const Influence& influence)
    {
        const float* m0 = bones[static_cast<uint32_t>(influence.boneIndex[0])].m_Data;
        const Float8 w0 = simd::Splat8(&influence.weight[0]);
        Columns8 b = {simd::Mul(simd::Load8(m0), w0), simd::Mul(simd::Load8(m0 + 8), w0)};
        for (int k = 1; k < Count; ++k)
        {
            const float* mk = bones[static_cast<uint32_t>(influence.boneIndex[k])].m_Data;
            const Float8 wk = simd::Splat8(&influence.weight[k]);
            b.c01 = simd::Add(b.c01, simd::Mul(simd::Load8(mk), wk));
            b.c23 = simd::Add(b.c23, simd::Mul(simd::Load8(mk + 8), wk));
        }
        return b;
    }
};

// (c0 v0 + c1 v1) + c2 v2 for the three floats at v: the two first products in one 8-lane multiply.
KAVRA_AVX2_TARGET inline Float4 Direction(const Columns8& m, const float* v)
{
    const Float8 products = simd::Mul(m.c01, simd::SplatPair(v));
    const Float4 sum = simd::Add4(simd::Low4(products), simd::High4(products));
    return simd::Add4(sum, simd::Mul4(simd::Low4(m.c23), simd::Splat4(v + 2)));
}

// Two vertices' matrices column by column: column k of the first vertex in the low four lanes, of the
// second in the high four, so one 8-lane multiply or add serves both vertices.
struct ColumnPairs
{
    Float8 c0, c1, c2, c3;
};

KAVRA_AVX2_TARGET inline ColumnPairs PairUp(const Columns8& first, const Columns8& second)
{
    return {simd::LowHalves(first.c01, second.c01), simd::HighHalves(first.c01, second.c01),
            simd::LowHalves(first.c23, second.c23), simd::HighHalves(first.c23, second.c23)};
}

// (c0 v0 + c1 v1) + c2 v2 for both vertices, v0-v2 at lanes Lane..Lane + 2 of each half of v.
template <int Lane> KAVRA_AVX2_TARGET inline Float8 PairDirection(const ColumnPairs& m, Float8 v)
{
    const Float8 x = simd::SplatLaneOfHalves<Lane>(v), y = simd::SplatLaneOfHalves<Lane + 1>(v),
                 z = simd::SplatLaneOfHalves<Lane + 2>(v);
    return simd::Add(simd::Add(simd::Mul(m.c0, x), simd::Mul(m.c1, y)), simd::Mul(m.c2, z));
}

// Every input of a step is read before its output is written, and each store stays inside its vertex's
// own record (a 16-byte store's fourth lane lands on the next field, written after it) or on the next
// vertex of the same step, written after it; so source and output may even be the same memory.
template <class Blend, int ChannelSet, class Influence>
KAVRA_AVX2_TARGET void Skin(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                            const void* influences, void* out)
{
    constexpr int kFloats = ChannelSet == 0 ? 3 : (ChannelSet == 1 ? 6 : 10);
    // The paired step reads 16 bytes at each position; with positions only, the second one reaches into
    // a third vertex.
    constexpr long kPairedStepNeeds = (ChannelSet == 0 ? 3 : 2) * kFloats;
    const float* s = static_cast<const float*>(source);
    const float* end = static_cast<const float*>(sourceEnd);
    const Influence* influence = static_cast<const Influence*>(influences);
    float* o = static_cast<float*>(out);
    while (end - s >= kPairedStepNeeds)
    {
        const ColumnPairs m = PairUp(Blend::Blend(bones, influence[0]), Blend::Blend(bones, influence[1]));
        const Float8 position = simd::Add(PairDirection<0>(m, simd::Load4Pair(s, s + kFloats)), m.c3);
        float* second = o + kFloats;
        if constexpr (ChannelSet == 0)
        {
            simd::StoreUnaligned4(o, simd::Low4(position));
            simd::StoreExact3(second, simd::High4(position));
        }
        else if constexpr (ChannelSet == 1)
        {
            // z, then the normal: the last 16 bytes of each record.
            const Float8 normal = PairDirection<1>(m, simd::Load4Pair(s + 2, s + 2 + kFloats));
            simd::StoreUnaligned4(o, simd::Low4(position));
            simd::StoreUnaligned4(o + 3, simd::Low4(normal));
            simd::StoreUnaligned4(second, simd::High4(position));
            simd::StoreExact3(second + 3, simd::High4(normal));
        }
        else
        {
            const Float8 normal = PairDirection<0>(m, simd::Load4Pair(s + 3, s + 3 + kFloats));
            const Float8 tangentIn = simd::Load4Pair(s + 6, s + 6 + kFloats);
            const Float8 tangent = simd::WithLane3OfHalves(PairDirection<0>(m, tangentIn), tangentIn);
            simd::StoreUnaligned4(o, simd::Low4(position));
            simd::StoreUnaligned4(o + 3, simd::Low4(normal));
            simd::StoreUnaligned4(o + 6, simd::Low4(tangent));
            simd::StoreUnaligned4(second, simd::High4(position));
            simd::StoreUnaligned4(second + 3, simd::High4(normal));
            simd::StoreUnaligned4(second + 6, simd::High4(tangent));
        }
        s += 2 * kFloats;
        o += 2 * kFloats;
        influence += 2;
    }
    // The last vertex or two, one at a time.
    while (s != end)
    {
        const Columns8 m = Blend::Blend(bones, *influence);
        const Float4 position = simd::Add4(Direction(m, s), simd::High4(m.c23));
        if constexpr (ChannelSet == 0)
            simd::StoreExact3(o, position);
        else if constexpr (ChannelSet == 1)
        {
            const Float4 normal = Direction(m, s + 3);
            simd::StoreUnaligned4(o, position);
            simd::StoreExact3(o + 3, normal);
        }
        else
        {
            const Float4 normal = Direction(m, s + 3);
            const Float4 tangent = simd::WithLane3Of(Direction(m, s + 6), simd::LoadUnaligned4(s + 6));
            simd::StoreUnaligned4(o, position);
            simd::StoreUnaligned4(o + 3, normal);
            simd::StoreUnaligned4(o + 6, tangent);
        }
        s += kFloats;
        o += kFloats;
        ++influence;
    }
}

using Two = BlendWeighted<2, BoneInfluence2>;
using Four = BlendWeighted<4, BoneInfluence>;
} // namespace

const SimdSkinKernel SimdSkinKernelsAvx2[3][kSkinChannelSetCount] = {
    {Skin<BlendOne, 0, int32_t>, Skin<BlendOne, 1, int32_t>, Skin<BlendOne, 2, int32_t>},
    {Skin<Two, 0, BoneInfluence2>, Skin<Two, 1, BoneInfluence2>, Skin<Two, 2, BoneInfluence2>},
    {Skin<Four, 0, BoneInfluence>, Skin<Four, 1, BoneInfluence>, Skin<Four, 2, BoneInfluence>},
};

#endif
