/*
 * Moves vertices by a weighted blend of bone matrices and picks at run time which instruction form
 * does it. Plain is the reference loop over a strided stream: it blends one matrix per vertex,
 * then applies it to the position and, where asked, to normal and tangent. SkinVerticesPlain
 * reaches it directly, while PlainPacked wraps it for packed records so that it can stand beside
 * the vector kernels. Calls through SimdSkinKernels land in Chosen, which reads the form shared in
 * g_Form and forwards to the matching table entry.
 */
#include "Runtime/Foundation/Math/SkinKernels.h"

#include <atomic>
#include <cstring>

#include "Runtime/Foundation/Math/SkinKernelsAvx2.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

namespace
{
struct Blended
{
    float m[16];
};

inline void BlendOne(const Matrix4x4f* bones, const int32_t* influence, Blended& b)
{
    std::memcpy(b.m, bones[static_cast<uint32_t>(*influence)].m_Data, sizeof(b.m));
}

template <int Count> inline void BlendWeighted(const Matrix4x4f* bones, const float* weight, const int32_t* bone,
                                                Blended& b)
{
    const float* m0 = bones[static_cast<uint32_t>(bone[0])].m_Data;
    // The first product starts the sum instead of being added to zero: 0.0f + -0.0f is +0.0f, so a
    // zeroed start could flip a sign bit and break bit equality with the AVX2 kernels.
    for (int e = 0; e < 16; ++e)
        b.m[e] = m0[e] * weight[0];
    for (int k = 1; k < Count; ++k)
    {
        const float* mk = bones[static_cast<uint32_t>(bone[k])].m_Data;
        for (int e = 0; e < 16; ++e)
            b.m[e] = b.m[e] + mk[e] * weight[k];
    }
}

inline void Point(const float* m, const float* p, float* out)
{
    // p and out may be the same array, as in Plain, so the result is built aside; writing out[0]
    // early would feed the new x into the y and z rows.
    float r[3];
    // Elements are column-major: row i = 1 takes m[1], m[5], m[9] and adds the translation m[13].
    for (int i = 0; i < 3; ++i)
        r[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2] + m[12 + i];
    std::memcpy(out, r, sizeof(r));
}

// Leaves out the translation column, since a direction does not move with the origin; the result
// is not rescaled to unit length.
inline void Vector(const float* m, const float* v, float* out)
{
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2];
    std::memcpy(out, r, sizeof(r));
}

// Channels: bit 0 normals, bit 1 tangents.
template <int Bones, int Channels> void Plain(const Matrix4x4f* bones, const void* influences, const SkinStream& s)
{
    const uint8_t* in = s.in;
    uint8_t* out = s.out;
    for (int v = 0; v < s.vertexCount; ++v)
    {
        Blended b;
        if constexpr (Bones == 1)
            BlendOne(bones, static_cast<const int32_t*>(influences) + v, b);
        else
        {
            // {weights[Bones], bones[Bones]} per vertex.
            const uint8_t* record = static_cast<const uint8_t*>(influences) + size_t(v) * Bones * 8;
            // With four bones a record is 32 bytes, weights at 0 and indices at 16, so vertex 3
            // starts at byte 96.
            float weight[Bones];
            int32_t bone[Bones];
            std::memcpy(weight, record, sizeof(weight));
            std::memcpy(bone, record + sizeof(weight), sizeof(bone));
            BlendWeighted<Bones>(bones, weight, bone, b);
        }
        float value[4];
        std::memcpy(value, in, 12);
        Point(b.m, value, value);
        std::memcpy(out, value, 12);
        if constexpr ((Channels & 1) != 0)
        {
            std::memcpy(value, in + s.normalOffset, 12);
            Vector(b.m, value, value);
            std::memcpy(out + s.normalOffset, value, 12);
        }
        if constexpr ((Channels & 2) != 0)
        {
            std::memcpy(value, in + s.tangentOffset, 16);
            // Vector writes three floats, so value[3] still holds the input w and goes out
            // unchanged with the 16-byte copy.
            Vector(b.m, value, value);
            std::memcpy(out + s.tangentOffset, value, 16);
        }
        in += s.inStride;
        out += s.outStride;
    }
}

template <class Influence, void (*Kernel)(const Matrix4x4f*, const void*, const void*, const Influence*, void*)>
void Packed(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* out)
{
    Kernel(bones, source, sourceEnd, static_cast<const Influence*>(influences), out);
}

// The plain kernel on packed records.
template <int Bones, int Set>
void PlainPacked(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences,
                 void* out)
{
    SkinStream s;
    s.in = static_cast<const uint8_t*>(source);
    s.out = static_cast<uint8_t*>(out);
    s.inStride = s.outStride = SkinPackedStride(SkinChannelSet(Set));
    s.normalOffset = 12;
    s.tangentOffset = 24;
    // Counts whole records: 120 bytes at stride 40 give 3 vertices, and an empty range gives 0,
    // which skips the loop.
    s.vertexCount = int((static_cast<const uint8_t*>(sourceEnd) - s.in) / s.inStride);
    // Channel sets are not channel bits: set 2 means normals and tangents, which is mask 3,
    // whereas mask 2 would be tangents alone.
    Plain<Bones, Set == 0 ? 0 : (Set == 1 ? 1 : 3)>(bones, influences, s);
}

const SimdSkinKernel kScalarForm[3][kSkinChannelSetCount] = {
    {PlainPacked<1, 0>, PlainPacked<1, 1>, PlainPacked<1, 2>},
    {PlainPacked<2, 0>, PlainPacked<2, 1>, PlainPacked<2, 2>},
    {PlainPacked<4, 0>, PlainPacked<4, 1>, PlainPacked<4, 2>},
};

const SimdSkinKernel kSseForm[3][kSkinChannelSetCount] = {
    {Packed<int32_t, SkinVertices1Position>, Packed<int32_t, SkinVertices1PositionNormal>,
     Packed<int32_t, SkinVertices1PositionNormalTangent>},
    {Packed<BoneInfluence2, SkinVertices2Position>, Packed<BoneInfluence2, SkinVertices2PositionNormal>,
     Packed<BoneInfluence2, SkinVertices2PositionNormalTangent>},
    {Packed<BoneInfluence, SkinVertices4Position>, Packed<BoneInfluence, SkinVertices4PositionNormal>,
     Packed<BoneInfluence, SkinVertices4PositionNormalTangent>},
};

using FormTable = const SimdSkinKernel (*)[kSkinChannelSetCount];

FormTable FormKernels(SkinKernelForm form)
{
#if KAVRA_SIMD_AVX2
    if (form == kSkinKernelAvx2)
        return SimdSkinKernelsAvx2;
#endif
    return form == kSkinKernelScalar ? kScalarForm : kSseForm;
}

// -1 until the first call chooses; a race only makes two threads choose the same form.
std::atomic<int> g_Form{-1};

SkinKernelForm CurrentForm()
{
    int form = g_Form.load(std::memory_order_relaxed);
    if (form < 0)
    {
        form = SkinKernelFormAvailable(kSkinKernelAvx2) ? kSkinKernelAvx2 : kSkinKernelSse;
        int unchosen = -1;
        // On failure the exchange puts the stored form into unchosen, so a form set by
        // SetSkinKernelForm after the load above is kept, not overwritten.
        if (!g_Form.compare_exchange_strong(unchosen, form, std::memory_order_relaxed))
            form = unchosen;
    }
    return SkinKernelForm(form);
}

// One table lookup per call (a call skins a whole stream).
template <int Row, int Set>
void Chosen(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const void* influences, void* out)
{
    FormKernels(CurrentForm())[Row][Set](bones, source, sourceEnd, influences, out);
}
} // namespace

void SkinVerticesPlain(int bonesPerVertex, bool normals, bool tangents, const Matrix4x4f* bones,
                       const void* influences, const SkinStream& stream)
{
    using Fn = void (*)(const Matrix4x4f*, const void*, const SkinStream&);
    static const Fn kTable[3][4] = {
        {Plain<1, 0>, Plain<1, 1>, Plain<1, 2>, Plain<1, 3>},
        {Plain<2, 0>, Plain<2, 1>, Plain<2, 2>, Plain<2, 3>},
        {Plain<4, 0>, Plain<4, 1>, Plain<4, 2>, Plain<4, 3>},
    };
    const int row = SkinBonesRow(bonesPerVertex);
    if (row < 0 || stream.vertexCount <= 0)
        return;
    kTable[row][(normals ? 1 : 0) | (tangents ? 2 : 0)](bones, influences, stream);
}

// Entries stay fixed while the form changes behind them, so a pointer kept from this table follows
// a later SetSkinKernelForm.
const SimdSkinKernel SimdSkinKernels[3][kSkinChannelSetCount] = {
    {Chosen<0, 0>, Chosen<0, 1>, Chosen<0, 2>},
    {Chosen<1, 0>, Chosen<1, 1>, Chosen<1, 2>},
    {Chosen<2, 0>, Chosen<2, 1>, Chosen<2, 2>},
};

bool SkinKernelFormAvailable(SkinKernelForm form)
{
    if (form == kSkinKernelAvx2)
    {
        static const bool s_Avx2 = KAVRA_SIMD_AVX2 && simd::ProcessorHasAvx2();
        return s_Avx2;
    }
    return form == kSkinKernelScalar || form == kSkinKernelSse;
}

SkinKernelForm GetSkinKernelForm()
{
    return CurrentForm();
}

bool SetSkinKernelForm(SkinKernelForm form)
{
    if (!SkinKernelFormAvailable(form))
        return false;
    // A store before the first kernel call also stops CurrentForm from making its own choice,
    // since the value is no longer negative.
    g_Form.store(form, std::memory_order_relaxed);
    return true;
}
