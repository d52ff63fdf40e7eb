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

// One vertex per step. Every input of a vertex is read before its output is written, and each store
// stays inside the vertex's own record: a 16-byte store's fourth lane lands on the next field, which is
// written after it.
template <class Blend, int ChannelSet, class Influence>
KAVRA_AVX2_TARGET void Skin(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                            const void* influences, void* out)
{
    constexpr int kFloats = ChannelSet == 0 ? 3 : (ChannelSet == 1 ? 6 : 10);
    const float* s = static_cast<const float*>(source);
    const float* end = static_cast<const float*>(sourceEnd);
    const Influence* influence = static_cast<const Influence*>(influences);
    float* o = static_cast<float*>(out);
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
