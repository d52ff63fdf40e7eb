/*
 * Transforms vertex streams, sprites and skinned vertices in bulk, and multiplies arrays of
 * matrices. The common path loads a matrix into four column registers, combines them with each
 * vertex's floats and stores packed records. Vertex layouts are template parameters, so the
 * branches on layout are settled at compile time and the exported functions and the kernel table
 * just pick an instance. Wide stores may spill into bytes that a later write replaces, which is
 * why the final vertex of a stream is handled separately. The one piece of shared state is the
 * streaming threshold, which affects how bytes are stored but not their values.
 */
#include "Runtime/Foundation/Math/VectorKernels.h"

#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Simd.h"
#include "Runtime/Foundation/Math/SpriteVertexKernels.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include <unistd.h>

using simd::Float4;

namespace
{
using Columns = MatrixColumns;

// Matrices are column-major: column c starts at m + 4 * c, so the translation sits in elements 12
// to 14.
inline Columns LoadColumns(const float* m)
{
    return {simd::Load4(m), simd::Load4(m + 4), simd::Load4(m + 8), simd::Load4(m + 12)};
}

// Every column of b is loaded before anything is stored, so out may alias a or b.
inline Columns MultiplyToColumns(const Columns& a, const float* b)
{
    const Columns bc = LoadColumns(b);
    // Column i of the product is a's four columns weighted by the four lanes of b's column i.
    return {simd::Combine4Lanes(a.c0, a.c1, a.c2, a.c3, bc.c0),
            simd::Combine4Lanes(a.c0, a.c1, a.c2, a.c3, bc.c1),
            simd::Combine4Lanes(a.c0, a.c1, a.c2, a.c3, bc.c2),
            simd::Combine4Lanes(a.c0, a.c1, a.c2, a.c3, bc.c3)};
}

inline void StoreColumns(float* out, const Columns& c)
{
    simd::Store4(out, c.c0);
    simd::Store4(out + 4, c.c1);
    simd::Store4(out + 8, c.c2);
    simd::Store4(out + 12, c.c3);
}

// Goes through memcpy because vertex data is addressed as bytes and need not be aligned for a
// float.
inline float LoadFloat(const unsigned char* p)
{
    float f;
    std::memcpy(&f, p, sizeof(f));
    return f;
}

// Reads exactly 12 bytes. A four-float load could run past the end of the source at its last
// vertex.
inline void Read3(const unsigned char* p, float v[3])
{
    v[0] = LoadFloat(p);
    v[1] = LoadFloat(p + 4);
    v[2] = LoadFloat(p + 8);
}

// Writes 16 bytes even when three lanes matter, so the caller must own the extra four or overwrite
// them next.
inline void Store4(unsigned char* p, Float4 v)
{
    simd::Store4(reinterpret_cast<float*>(p), v);
}
inline void Store3(unsigned char* p, Float4 v)
{
    simd::Store3(reinterpret_cast<float*>(p), v);
}
inline void Write1(unsigned char* p, float f)
{
    std::memcpy(p, &f, 4);
}

// A 12-byte field: exact, or a 16-byte store whose extra lane the next field or vertex overwrites.
template <bool Exact> inline void StoreField3(unsigned char* p, Float4 v)
{
    if constexpr (Exact)
        Store3(p, v);
    else
        Store4(p, v);
}

// One vertex of a vertex stream. Inside the stream each 12-byte field is written with a 16-byte store
// whose extra lane the next field or vertex overwrites; the last vertex (Last) uses exact stores.
template <int ChannelSet, int CopyBytes, bool Last>
inline void TransformStreamVertex(const Columns& m, const unsigned char*& p, const unsigned char*& copy,
                                  const unsigned char*& tangent, unsigned char*& o, int stride)
{
    float v[3];
    Read3(p, v);
    // An exact store is needed only when the position is the last field of the last vertex. With 4
    // copied bytes, for instance, the wide store covers bytes 0 to 15 and the copy then replaces
    // 12 to 15. Fields must therefore be written in ascending order.
    StoreField3<Last && ChannelSet == 0 && CopyBytes == 0>(
        o, simd::Combine3Plus(m.c0, m.c1, m.c2, m.c3, v[0], v[1], v[2]));
    o += 12;
    if constexpr (ChannelSet >= 1)
    {
        // Combine3 leaves out c3, so translation does not move the normal. Its length is not
        // brought back to 1 after a scaling matrix.
        Read3(p + 12, v);
        StoreField3<Last && ChannelSet == 1 && CopyBytes == 0>(
            o, simd::Combine3(m.c0, m.c1, m.c2, v[0], v[1], v[2]));
        o += 12;
    }
    // With nothing to copy, the copy pointer is neither read nor advanced, so it may be null.
    if constexpr (CopyBytes > 0)
    {
        std::memcpy(o, copy, CopyBytes);
        o += CopyBytes;
        copy += stride;
    }
    if constexpr (ChannelSet == 2)
    {
        // The tangent ends the record, so it gets an exact store for each vertex. Its fourth float
        // is passed on untransformed.
        Read3(tangent, v);
        Store3(o, simd::Combine3(m.c0, m.c1, m.c2, v[0], v[1], v[2]));
        Write1(o + 12, LoadFloat(tangent + 12));
        o += 16;
        tangent += stride;
    }
    p += stride;
}

// One instance per layout. The copied bytes and the tangents come from their own pointers but
// advance by the same stride as the positions, as when all lie in one interleaved buffer.
template <int ChannelSet, int CopyBytes>
void TransformVertexStream(const void* positionBegin, const void* positionEnd, const void* copySource,
                           const Matrix4x4f& matrix, void* out, int stride, const void* tangentSource)
{
    const unsigned char* p = static_cast<const unsigned char*>(positionBegin);
    const unsigned char* end = static_cast<const unsigned char*>(positionEnd);
    const unsigned char* copy = static_cast<const unsigned char*>(copySource);
    const unsigned char* tangent = static_cast<const unsigned char*>(tangentSource);
    unsigned char* o = static_cast<unsigned char*>(out);
    if (stride <= 0 || p == end)
        return;
    const Columns m = LoadColumns(matrix.m_Data);
    // The loop stops on equality, so the range must be a whole number of strides. With stride 32
    // and three vertices, last is p + 64: two vertices go through the loop and the third through
    // the exact-store form below.
    const unsigned char* last = end - stride;
    while (p != last)
        TransformStreamVertex<ChannelSet, CopyBytes, false>(m, p, copy, tangent, o, stride);
    TransformStreamVertex<ChannelSet, CopyBytes, true>(m, p, copy, tangent, o, stride);
}

// Bytes of output above which the position-only stream is written with streaming stores: the last-level
// cache size as the system reports it (8 MiB when it reports none), at most 32 MiB. An output that large
// would evict the whole cache on its way through and is read next by the GPU upload, not by this
// processor; ordinary stores would also read every line before overwriting it. Virtual machines report
// whatever the host hands them (256 MiB is common), which would keep streaming stores off for any real
// mesh: the cap keeps the switch where a processor's cache really ends.
size_t DefaultStreamingThreshold()
{
    constexpr size_t kLargestBelievableCache = size_t(32) << 20;
#ifdef _SC_LEVEL3_CACHE_SIZE
    long bytes = sysconf(_SC_LEVEL3_CACHE_SIZE);
    // sysconf gives 0 or -1 for a size it does not know; the level 2 size is then tried before the
    // fixed default.
    if (bytes <= 0)
        bytes = sysconf(_SC_LEVEL2_CACHE_SIZE);
    // A reported 16 MiB is used as it is, while 256 MiB is cut to 32 MiB.
    if (bytes > 0)
        return std::min(size_t(bytes), kLargestBelievableCache);
#endif
    return size_t(8) << 20;
}

// Relaxed access is enough: the value stands alone and publishes no other data, and either storing
// method writes the same bytes.
std::atomic<size_t> g_StreamingThreshold{DefaultStreamingThreshold()};

// Position-only stream without copied bytes (12 bytes out per vertex): four vertices at a time, their
// results packed into three 16-byte stores instead of four overlapping ones, so no store straddles a
// cache line on an aligned output and no lane is written twice. Above the streaming threshold the three
// stores bypass the cache once the output is 16-byte aligned (at most three single vertices first).
// The arithmetic is the per-vertex path's, so the results are bit for bit the same.
void TransformPositionStream(const void* positionBegin, const void* positionEnd, const void*,
                             const Matrix4x4f& matrix, void* out, int stride, const void*)
{
    const unsigned char* p = static_cast<const unsigned char*>(positionBegin);
    const unsigned char* end = static_cast<const unsigned char*>(positionEnd);
    unsigned char* o = static_cast<unsigned char*>(out);
    if (stride <= 0 || p == end)
        return;
    const Columns m = LoadColumns(matrix.m_Data);
    const unsigned char* none = nullptr;
    size_t count = size_t(end - p) / size_t(stride);
    // Compares output size, not source size: at a threshold of 8 MiB, streaming begins at 699051
    // vertices. The output must also start on a multiple of 4, because 12-byte steps can reach a
    // multiple of 16 only from there.
    const bool stream = count * 12 > g_StreamingThreshold.load(std::memory_order_relaxed) &&
                        (reinterpret_cast<uintptr_t>(o) & 3) == 0;
    if (stream)
    {
        // Each vertex moves the output 12 bytes, 4 less modulo 16.
        while ((reinterpret_cast<uintptr_t>(o) & 15) != 0 && count > 1)
        {
            // From offset 12 modulo 16 the output goes to 8, 4 and then 0, three vertices.
            // Stopping at count 1 keeps a vertex back for the exact store at the end.
            TransformStreamVertex<0, 0, false>(m, p, none, none, o, stride);
            --count;
        }
    }
    // Lane 3 of the result carries no position data and is dropped when four results are packed.
    auto transform = [&m](const unsigned char* v)
    {
        float x[3];
        Read3(v, x);
        return simd::Combine3Plus(m.c0, m.c1, m.c2, m.c3, x[0], x[1], x[2]);
    };
    // Tested again because the loop above may have run down to its last vertex before reaching
    // alignment.
    const bool aligned = stream && (reinterpret_cast<uintptr_t>(o) & 15) == 0;
    while (count >= 4)
    {
        const Float4 r0 = transform(p), r1 = transform(p + stride), r2 = transform(p + 2 * stride),
                     r3 = transform(p + 3 * stride);
        Float4 q0, q1, q2;
        // Twelve floats fill three registers exactly: x0 y0 z0 x1, y1 z1 x2 y2, z2 x3 y3 z3.
        // Nothing spills past the 48 bytes, so a group may also be the last one.
        simd::Pack3x4(r0, r1, r2, r3, q0, q1, q2);
        float* f = reinterpret_cast<float*>(o);
        if (aligned)
        {
            simd::StreamStore4(f, q0);
            simd::StreamStore4(f + 4, q1);
            simd::StreamStore4(f + 8, q2);
        }
        else
        {
            simd::Store4(f, q0);
            simd::Store4(f + 4, q1);
            simd::Store4(f + 8, q2);
        }
        p += 4 * stride;
        o += 48;
        count -= 4;
    }
    // Streaming stores are weakly ordered; the fence makes them visible before later stores, such
    // as one telling another thread that the data is ready.
    if (aligned)
        simd::StreamFence();
    // A count that divides into groups of four leaves nothing, and the unsigned decrement below
    // would wrap round from 0.
    if (count == 0)
        return;
    // Seven vertices leave three after one group: this loop handles two and the exact-store call
    // the third.
    while (--count > 0)
        TransformStreamVertex<0, 0, false>(m, p, none, none, o, stride);
    TransformStreamVertex<0, 0, true>(m, p, none, none, o, stride);
}

template <int ChannelSet>
void TransformSprites(const void* source, const void* sourceEnd, const Matrix4x4f& matrix, void* out,
                      uint32_t colour)
{
    const unsigned char* s = static_cast<const unsigned char*>(source);
    const unsigned char* end = static_cast<const unsigned char*>(sourceEnd);
    if (s >= end)
        return;
    // Rounds up so that a record is processed whenever it starts before the end: 40 bytes give 2
    // records, 41 give 3. The matrix is prepared once for the whole call.
    spritekernels::TransformSpriteVertices<ChannelSet>(s, (size_t(end - s) + 19) / 20,
                                                       spritekernels::SpriteMatrix(matrix),
                                                       static_cast<unsigned char*>(out), colour);
}

inline Float4 Weighted(const float* column, float weight)
{
    return simd::Mul(simd::Load4(column), simd::Splat(weight));
}

// Blend policy for one bone per vertex: the influence is the bone index itself, and the matrix is
// used without a weight.
struct BlendOne
{
    static Columns Blend(const Matrix4x4f* bones, const int32_t& influence)
    {
        return LoadColumns(bones[static_cast<uint32_t>(influence)].m_Data);
    }
};

// Blend policy for several bones: sums Count matrices column by column, each scaled by its weight.
// Weights 0.75 and 0.25 on x translations of 4 and 8 give 3 + 2 = 5.
template <int Count, class Influence> struct BlendWeighted
{
    static Columns Blend(const Matrix4x4f* bones, const Influence& influence)
    {
        const float* m0 = bones[static_cast<uint32_t>(influence.boneIndex[0])].m_Data;
        const float w0 = influence.weight[0];
        // Starts from the first bone's product instead of from zero, which saves an addition per
        // column.
        Columns b = {Weighted(m0, w0), Weighted(m0 + 4, w0), Weighted(m0 + 8, w0), Weighted(m0 + 12, w0)};
        // Bones are added in index order; float addition is not associative, so another order
        // could change the last bits.
        for (int k = 1; k < Count; ++k)
        {
            // A bone of weight 0 is still read, so unused slots need a valid index too.
            const float* mk = bones[static_cast<uint32_t>(influence.boneIndex[k])].m_Data;
            const float wk = influence.weight[k];
            b.c0 = simd::Add(b.c0, Weighted(mk, wk));
            b.c1 = simd::Add(b.c1, Weighted(mk + 4, wk));
            b.c2 = simd::Add(b.c2, Weighted(mk + 8, wk));
            b.c3 = simd::Add(b.c3, Weighted(mk + 12, wk));
        }
        return b;
    }
};

// Blends one matrix per vertex and applies it to each of the vertex's fields. Source and output
// records have the same layout and size, and influences advances by one entry per vertex.
template <class Blend, int ChannelSet, class Influence>
void Skin(const Matrix4x4f* bones, const void* source, const void* sourceEnd, const Influence* influences,
          void* out)
{
    constexpr int kRecord = ChannelSet == 0 ? 12 : (ChannelSet == 1 ? 24 : 40);
    const unsigned char* s = static_cast<const unsigned char*>(source);
    const unsigned char* end = static_cast<const unsigned char*>(sourceEnd);
    unsigned char* o = static_cast<unsigned char*>(out);
    // Ends on equality, so the source must be a whole number of records; an empty range does
    // nothing.
    while (s != end)
    {
        const Columns b = Blend::Blend(bones, *influences);
        float v[3];
        Read3(s, v);
        // The exact store leaves the next field untouched, so even when out is the source buffer
        // the normal is still intact when it is read.
        Store3(o, simd::Combine3Plus(b.c0, b.c1, b.c2, b.c3, v[0], v[1], v[2]));
        if constexpr (ChannelSet >= 1)
        {
            Read3(s + 12, v);
            Store3(o + 12, simd::Combine3(b.c0, b.c1, b.c2, v[0], v[1], v[2]));
        }
        if constexpr (ChannelSet == 2)
        {
            Read3(s + 24, v);
            Store3(o + 24, simd::Combine3(b.c0, b.c1, b.c2, v[0], v[1], v[2]));
            // The tangent's fourth float is carried over unchanged, outside the matrix product.
            Write1(o + 36, LoadFloat(s + 36));
        }
        s += kRecord;
        o += kRecord;
        ++influences;
    }
}
} // namespace

// memmove allows source and destination to be the same matrix.
void CopyMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    std::memmove(destination.m_Data, source.m_Data, sizeof(source.m_Data));
}

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    // Collected in a temporary so that transposing in place does not overwrite elements still to
    // be read. The element at index 12 (row 0, column 3) ends up at index 3.
    float t[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            t[r * 4 + c] = source.m_Data[c * 4 + r];
    std::memcpy(destination.m_Data, t, sizeof(t));
}

// Both inputs of pair i are loaded before out[i] is stored, which permits out == a or out == b. An
// out shifted by some elements would overwrite inputs of later pairs.
void MultiplyMatrixPairs(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        StoreColumns(out[i].m_Data, MultiplyToColumns(LoadColumns(a[i].m_Data), b[i].m_Data));
}

// Multiplies as (m x a[i]) x b[i]. Grouping it the other way could round differently. m is loaded
// once, ahead of the first store.
void MultiplyMatrixArrays(const Matrix4x4f& m, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                          int count)
{
    const Columns mc = LoadColumns(m.m_Data);
    for (int i = 0; i < count; ++i)
    {
        const Columns ma = MultiplyToColumns(mc, a[i].m_Data);
        StoreColumns(out[i].m_Data, MultiplyToColumns(ma, b[i].m_Data));
    }
}

// Returning the old value lets a caller restore it later. A transform reads the threshold once at
// its start, so one already running is not affected.
size_t SetVertexStreamStreamingThreshold(size_t bytes)
{
    return g_StreamingThreshold.exchange(bytes, std::memory_order_relaxed);
}

// Rows are channel sets and columns copy sizes in steps of 4 bytes, so the order must match the
// header's indexing: [1][2] is position and normal with 8 copied bytes. Only [0][0] has its own
// packed implementation.
const VertexStreamTransformKernel
    VertexStreamTransformKernels[kVertexStreamChannelSets][kVertexStreamCopySizes] = {
        {TransformPositionStream, TransformVertexStream<0, 4>, TransformVertexStream<0, 8>,
         TransformVertexStream<0, 12>, TransformVertexStream<0, 16>, TransformVertexStream<0, 20>},
        {TransformVertexStream<1, 0>, TransformVertexStream<1, 4>, TransformVertexStream<1, 8>,
         TransformVertexStream<1, 12>, TransformVertexStream<1, 16>, TransformVertexStream<1, 20>},
        {TransformVertexStream<2, 0>, TransformVertexStream<2, 4>, TransformVertexStream<2, 8>,
         TransformVertexStream<2, 12>, TransformVertexStream<2, 16>, TransformVertexStream<2, 20>},
};

// These three wrappers differ only in channel set, which fixes the output record at 24, 36 or 52
// bytes.
void TransformSpriteVerticesPosition(const void* source, const void* sourceEnd, const Matrix4x4f& matrix,
                                     void* out, uint32_t colour)
{
    TransformSprites<0>(source, sourceEnd, matrix, out, colour);
}

void TransformSpriteVerticesPositionNormal(const void* source, const void* sourceEnd,
                                           const Matrix4x4f& matrix, void* out, uint32_t colour)
{
    TransformSprites<1>(source, sourceEnd, matrix, out, colour);
}

void TransformSpriteVerticesPositionNormalTangent(const void* source, const void* sourceEnd,
                                                  const Matrix4x4f& matrix, void* out, uint32_t colour)
{
    TransformSprites<2>(source, sourceEnd, matrix, out, colour);
}

// The one-bone variants take a plain array of indices, one int32_t per vertex.
void SkinVertices1Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const int32_t* influences, void* out)
{
    Skin<BlendOne, 0>(bones, source, sourceEnd, influences, out);
}
void SkinVertices1PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const int32_t* influences, void* out)
{
    Skin<BlendOne, 1>(bones, source, sourceEnd, influences, out);
}
void SkinVertices1PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const int32_t* influences, void* out)
{
    Skin<BlendOne, 2>(bones, source, sourceEnd, influences, out);
}
// The two-bone variants read the compact BoneInfluence2, 16 bytes per vertex.
void SkinVertices2Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const BoneInfluence2* influences, void* out)
{
    Skin<BlendWeighted<2, BoneInfluence2>, 0>(bones, source, sourceEnd, influences, out);
}
void SkinVertices2PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const BoneInfluence2* influences, void* out)
{
    Skin<BlendWeighted<2, BoneInfluence2>, 1>(bones, source, sourceEnd, influences, out);
}
void SkinVertices2PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const BoneInfluence2* influences, void* out)
{
    Skin<BlendWeighted<2, BoneInfluence2>, 2>(bones, source, sourceEnd, influences, out);
}
// The four-bone variants sum all four slots for each vertex, whatever the weights are.
void SkinVertices4Position(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                           const BoneInfluence* influences, void* out)
{
    Skin<BlendWeighted<4, BoneInfluence>, 0>(bones, source, sourceEnd, influences, out);
}
void SkinVertices4PositionNormal(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                 const BoneInfluence* influences, void* out)
{
    Skin<BlendWeighted<4, BoneInfluence>, 1>(bones, source, sourceEnd, influences, out);
}
void SkinVertices4PositionNormalTangent(const Matrix4x4f* bones, const void* source, const void* sourceEnd,
                                        const BoneInfluence* influences, void* out)
{
    Skin<BlendWeighted<4, BoneInfluence>, 2>(bones, source, sourceEnd, influences, out);
}
