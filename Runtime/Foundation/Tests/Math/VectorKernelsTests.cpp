/*
 * Runs the matrix, vertex stream, sprite and skinning kernels and compares their output with plain
 * scalar formulas, mostly bit for bit, so that even a last-digit rounding difference fails. Random
 * input comes from generators with fixed seeds, and a failing case can be repeated. Many outputs
 * carry guard bytes or a sentinel float behind the expected end, which must survive the call. The
 * streaming threshold outlives a call, so a test that changes it has to put the old value back for
 * the tests that follow.
 */
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Quaternionf.h"
#include "Runtime/Foundation/Math/VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace
{
// Fill byte for output buffers before a call. A byte behind the expected end that no longer holds
// it was written by the kernel.
constexpr unsigned char kGuard = 0xCD;

// Advances the caller's generator by sixteen elements, so adding or reordering calls changes the
// data of everything drawn later from the same generator.
Matrix4x4f RandomMatrix(std::mt19937& rng)
{
    std::uniform_real_distribution<float> dist(-2.0f, 2.0f);
    Matrix4x4f m;
    // The bottom row is random too, not (0, 0, 0, 1), so the products are tested on general
    // matrices and the point kernels must ignore that row.
    for (float& f : m.m_Data)
        f = dist(rng);
    return m;
}

// The plain formulas the kernels must reproduce bit for bit.
Matrix4x4f ReferenceProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The four products are added from left to right. Float addition is not associative, so a
    // kernel that pairs the terms as (0 + 1) + (2 + 3) can differ in the last bit and fail.
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) +
                            a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
    return out;
}

// The matrix is stored by columns: m[0], m[4] and m[8] start the three axes and m[12] the
// translation. With an identity basis and translation (10, 0, 0), the point (1, 2, 3) gives (11,
// 2, 3). There is no divide by w. out must not overlap p, since p is read again for each row.
void ReferencePoint(const float* m, const float* p, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
}

// As ReferencePoint but without the translation. Normals go through this same matrix, not its
// inverse transpose. Three components of v are read, so a four-float tangent can be passed and its
// w compared separately.
void ReferenceVector(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
}

// Stricter than == in one way and looser in another: 0.0 and -0.0 differ, while two NaNs with the
// same bits match. A size of 0 passes, which the streams without copied bytes rely on.
void ExpectBitEqual(const void* a, const void* b, size_t bytes, const char* what)
{
    EXPECT_EQ(std::memcmp(a, b, bytes), 0) << what;
}

TEST(MatrixKernels, ProductsMatchFormulaAndMayAlias)
{
    std::mt19937 rng(11);
    for (int trial = 0; trial < 50; ++trial)
    {
        const Matrix4x4f a = RandomMatrix(rng), b = RandomMatrix(rng);
        const Matrix4x4f expected = ReferenceProduct(a, b);
        Matrix4x4f out;
        MultiplyMatrix4x4(a, b, out);
        ExpectBitEqual(&out, &expected, sizeof(out), "a x b");

        // Each output column needs all four columns of a, so a kernel that stores its first column
        // before it has loaded the whole of a would spoil the later ones here.
        Matrix4x4f aliasA = a;
        MultiplyMatrix4x4(aliasA, b, aliasA);
        ExpectBitEqual(&aliasA, &expected, sizeof(out), "out == a");
        // With out == b, an output column depends on the same column of b alone, but that column
        // must be read in full before it is overwritten.
        Matrix4x4f aliasB = b;
        MultiplyMatrix4x4(a, aliasB, aliasB);
        ExpectBitEqual(&aliasB, &expected, sizeof(out), "out == b");
    }
}

// The parent-times-local product without the local matrix in memory gives the bits of building the local
// matrix and multiplying: ordinary poses, negative and zero scales, signed zeros, huge, tiny and non-finite
// values in the pose and in the parent, with and without a scale, and with out being the parent.
TEST(MatrixKernels, ProductWithLocalPoseMatchesBuildingTheLocalMatrix)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 1e-40f is below the smallest normal float, so it is a denormal. 3e38f is close to the
    // largest float, and adding two of them overflows to infinity.
    const float specials[] = {0.0f, -0.0f, 1.0f, -1.0f, 1e-40f, -1e-40f, 3e38f, -3e38f, inf, -inf, nan, 0.5f};
    std::mt19937 rng(417u);
    std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
    std::uniform_int_distribution<int> pick(0, int(std::size(specials)) - 1);
    // Gives a special value about once in specialOneIn draws, otherwise a plain one from -3 to 3.
    // A case draws 26 values (16 + 3 + 4 + 3), so with 6 it holds around four special ones.
    auto value = [&](int specialOneIn) { return rng() % uint32_t(specialOneIn) == 0 ? specials[pick(rng)] : dist(rng); };
    int compared = 0;
    for (int i = 0; i < 4000; ++i)
    {
        const int oneIn = i < 2000 ? 1000000 : 6; // plain values first, then many special ones
        Matrix4x4f parent;
        for (float& f : parent.m_Data)
            f = value(oneIn);
        // The order in which the arguments are evaluated is up to the compiler, so the same seed
        // may give other poses elsewhere. Both ways of computing the product still get the same
        // pose.
        const Vector3f position(value(oneIn), value(oneIn), value(oneIn));
        Quaternionf rotation(value(oneIn), value(oneIn), value(oneIn), value(oneIn));
        // Odd cases keep the raw quaternion, so the two ways must also agree on rotations that are
        // not of unit length.
        if (i % 2 == 0)
            rotation = Normalize(rotation);
        const Vector3f scale(value(oneIn), value(oneIn), value(oneIn));
        for (bool scaled : {false, true})
        {
            Matrix4x4f local;
            if (scaled)
                local.SetTRS(position, rotation, scale);
            else
                local.SetTR(position, rotation);
            // The expected value comes from MultiplyMatrix4x4 itself, not from ReferenceProduct.
            // ProductsMatchFormulaAndMayAlias is what ties that kernel to the formula.
            Matrix4x4f expected;
            MultiplyMatrix4x4(parent, local, expected);
            Matrix4x4f out;
            MultiplyByLocalTRS(parent, position, rotation, scaled ? &scale : nullptr, out);
            // Comparing memory lets NaN results match, which == would reject, but it also requires
            // their sign and payload bits to be the same.
            ASSERT_EQ(std::memcmp(out.m_Data, expected.m_Data, sizeof(out.m_Data)), 0) << "case " << i;
            // Works on a copy because parent is needed unchanged for the second pass of the scaled
            // loop.
            Matrix4x4f inPlace = parent;
            MultiplyByLocalTRS(inPlace, position, rotation, scaled ? &scale : nullptr, inPlace);
            ASSERT_EQ(std::memcmp(inPlace.m_Data, expected.m_Data, sizeof(out.m_Data)), 0) << "case " << i;
            ++compared;
        }
    }
    // 4000 cases, each without and with a scale. It catches a changed loop that quietly compares
    // less.
    EXPECT_EQ(compared, 8000);
}

TEST(MatrixKernels, CopyAndTransposeInPlace)
{
    std::mt19937 rng(5);
    const Matrix4x4f a = RandomMatrix(rng);
    Matrix4x4f copy;
    CopyMatrix4x4(a, copy);
    ExpectBitEqual(&copy, &a, sizeof(a), "copy");
    // Source and destination are the same matrix, so each pair such as (0, 1) and (1, 0) has to be
    // read before either is overwritten.
    TransposeMatrix4x4(copy, copy);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(copy.Get(r, c), a.Get(c, r));
}

TEST(MatrixKernels, PairsAndArraysElementByElementWithoutOverrun)
{
    std::mt19937 rng(17);
    // Odd on purpose of coverage: 7 is no multiple of two or four, so a kernel that works in such
    // batches has a remainder to handle.
    constexpr int kCount = 7;
    std::vector<Matrix4x4f> a(kCount), b(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        a[i] = RandomMatrix(rng);
        b[i] = RandomMatrix(rng);
    }
    const Matrix4x4f m = RandomMatrix(rng);

    // One matrix more than the kernel is told about. It keeps the guard bytes and shows a write
    // past the last element.
    std::vector<Matrix4x4f> out(kCount + 1);
    std::memset(out.data(), kGuard, sizeof(Matrix4x4f) * out.size());
    MultiplyMatrixPairs(a.data(), b.data(), out.data(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const Matrix4x4f expected = ReferenceProduct(a[i], b[i]);
        ExpectBitEqual(&out[i], &expected, sizeof(Matrix4x4f), "pair");
    }
    const unsigned char* tail = reinterpret_cast<const unsigned char*>(&out[kCount]);
    for (size_t i = 0; i < sizeof(Matrix4x4f); ++i)
        ASSERT_EQ(tail[i], kGuard);

    std::vector<Matrix4x4f> inPlace = a;
    MultiplyMatrixArrays(m, inPlace.data(), b.data(), inPlace.data(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        // The grouping matters: (m x a) x b and m x (a x b) are equal in algebra but round
        // differently, so the bits pin down the first form.
        const Matrix4x4f expected = ReferenceProduct(ReferenceProduct(m, a[i]), b[i]);
        ExpectBitEqual(&inPlace[i], &expected, sizeof(Matrix4x4f), "m x a x b in place");
    }

    // One element, m and b the identity: a[0] comes back, overwritten in place.
    Matrix4x4f single = a[0];
    // The same identity serves as m and as b. Multiplying by one and adding zeros is exact for
    // finite non-zero floats, so the bits of a[0] can be expected back.
    const Matrix4x4f id = Matrix4x4f::Identity();
    MultiplyMatrixArrays(id, &single, &id, &single, 1);
    ExpectBitEqual(&single, &a[0], sizeof(Matrix4x4f), "identity array");

    // Only b is overwritten here, so the untouched original b still supplies the expected products
    // below.
    std::vector<Matrix4x4f> bInPlace = b;
    MultiplyMatrixPairs(a.data(), bInPlace.data(), bInPlace.data(), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        const Matrix4x4f expected = ReferenceProduct(a[i], b[i]);
        ExpectBitEqual(&bInPlace[i], &expected, sizeof(Matrix4x4f), "pair out == b");
    }
}

// Builds an interleaved source of count vertices (position, normal, 20 extra bytes, tangent) with the
// given stride and checks every kernel of the table against the formulas and the packed layout.
TEST(VertexStreamKernels, AllEighteenMatchFormulasAndStopAtLastVertex)
{
    std::mt19937 rng(23);
    std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
    const Matrix4x4f m = RandomMatrix(rng);
    constexpr int kCount = 9;
    constexpr int kStride = 64; // position 12, normal 12, copy 20, tangent 16, padding 4
    std::vector<unsigned char> source(kCount * kStride);
    for (int v = 0; v < kCount; ++v)
    {
        float* f = reinterpret_cast<float*>(source.data() + v * kStride);
        for (int k = 0; k < 6; ++k)
            f[k] = dist(rng);
        // Neighbouring vertices differ by 31 at the same k, so bytes taken from the wrong vertex
        // or a shifted offset show up. Vertex 2, byte 3 holds 65; values above 255 wrap in the
        // cast.
        for (int k = 0; k < 20; ++k)
            source[v * kStride + 24 + k] = static_cast<unsigned char>(v * 31 + k);
        // w alternates between -1 and 1, so a kernel that writes a constant sign or takes it from
        // a neighbour fails.
        float tangent[4] = {dist(rng), dist(rng), dist(rng), v % 2 ? 1.0f : -1.0f};
        std::memcpy(source.data() + v * kStride + 44, tangent, 16);
    }

    for (int set = 0; set < kVertexStreamChannelSets; ++set)
    {
        for (int copyIndex = 0; copyIndex < kVertexStreamCopySizes; ++copyIndex)
        {
            const int copyBytes = copyIndex * 4;
            // Set 0 writes positions, set 1 adds normals and set 2 adds tangents as well. Set 2
            // with 20 copied bytes packs to 12 + 12 + 20 + 16 = 60 bytes per vertex; set 0 without
            // any packs to 12.
            const int outStride = 12 + (set >= 1 ? 12 : 0) + copyBytes + (set == 2 ? 16 : 0);
            std::vector<unsigned char> out(kCount * outStride + 32, kGuard);
            // The vertex count is given by the end pointer, one stride past the last vertex. The
            // copied bytes and the tangents have their own start pointers but advance by the same
            // input stride.
            VertexStreamTransformKernels[set][copyIndex](source.data(), source.data() + kCount * kStride,
                                                         source.data() + 24, m, out.data(), kStride,
                                                         source.data() + 44);
            for (int v = 0; v < kCount; ++v)
            {
                const unsigned char* src = source.data() + v * kStride;
                const unsigned char* o = out.data() + v * outStride;
                float p[3], expected[3];
                std::memcpy(p, src, 12);
                ReferencePoint(m.m_Data, p, expected);
                ExpectBitEqual(o, expected, 12, "position");
                // o walks through the packed order of the output: position, normal, copied bytes,
                // tangent. Absent channels leave no gap.
                o += 12;
                if (set >= 1)
                {
                    std::memcpy(p, src + 12, 12);
                    ReferenceVector(m.m_Data, p, expected);
                    ExpectBitEqual(o, expected, 12, "normal");
                    o += 12;
                }
                ExpectBitEqual(o, src + 24, copyBytes, "copied bytes");
                o += copyBytes;
                if (set == 2)
                {
                    float t[4];
                    std::memcpy(t, src + 44, 16);
                    ReferenceVector(m.m_Data, t, expected);
                    ExpectBitEqual(o, expected, 12, "tangent");
                    // w is a sign, not a direction, so it must arrive with its bits untouched by
                    // the matrix.
                    ExpectBitEqual(o + 12, &t[3], 4, "tangent w");
                }
            }
            for (size_t i = kCount * outStride; i < out.size(); ++i)
                ASSERT_EQ(out[i], kGuard) << "set " << set << " copy " << copyIndex;
        }
    }
}

// Packed sources and outputs in exactly sized heap blocks: the sanitizer build reports any read or
// write past either end. Counts around the four-vertex batches.
TEST(VertexStreamKernels, TightBuffersAreNeverOverrun)
{
    std::mt19937 rng(29);
    std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
    const Matrix4x4f m = RandomMatrix(rng);
    for (int set = 0; set < kVertexStreamChannelSets; ++set)
    {
        for (int copyIndex = 0; copyIndex < kVertexStreamCopySizes; ++copyIndex)
        {
            const int copyBytes = copyIndex * 4;
            const int copyOffset = set >= 1 ? 24 : 12;
            // For set 1 with 12 copied bytes the stride is 24 + 12 = 36. It is always a multiple
            // of four, so dividing by 4 to count floats below loses nothing.
            const int stride = copyOffset + copyBytes + (set == 2 ? 16 : 0);
            // 1 has no full batch, 4 and 8 have no remainder, and 5 and 13 leave one vertex over.
            for (int count : {1, 4, 5, 8, 13})
            {
                std::vector<float> source(size_t(count) * stride / 4);
                for (float& f : source)
                    f = dist(rng);
                const unsigned char* base = reinterpret_cast<const unsigned char*>(source.data());
                std::vector<float> out(source.size());
                // Without tangents the last pointer is base + stride, which for a single vertex is
                // the end of the block. A kernel that reads a channel it does not have is
                // therefore caught as well.
                VertexStreamTransformKernels[set][copyIndex](base, base + count * stride, base + copyOffset,
                                                             m, out.data(), stride,
                                                             base + copyOffset + copyBytes);
                // Same layout in and out: the copied bytes land where they were.
                for (int v = 0; v < count; ++v)
                {
                    float expected[3];
                    ReferencePoint(m.m_Data, &source[size_t(v) * stride / 4], expected);
                    ExpectBitEqual(&out[size_t(v) * stride / 4], expected, 12, "position");
                    ExpectBitEqual(reinterpret_cast<const unsigned char*>(out.data()) + v * stride +
                                       copyOffset,
                                   base + v * stride + copyOffset, copyBytes, "copy");
                }
            }
        }
    }
}

// The position-only stream with streaming stores forced on (threshold 0) and off: identical bytes for
// every output alignment the stores can meet (the first vertices are written singly until the output is
// 16-byte aligned), counts around the four-vertex batches, and nothing written past the last vertex.
TEST(VertexStreamKernels, StreamingStoresWriteTheSameBytes)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
    const Matrix4x4f m = RandomMatrix(rng);
    for (int count : {1, 2, 3, 4, 5, 7, 8, 9, 17})
    {
        std::vector<float> source(size_t(count) * 4);
        for (float& f : source)
            f = dist(rng);
        const unsigned char* base = reinterpret_cast<const unsigned char*>(source.data());
        // If the block starts on a 16-byte boundary, offset 4 is aligned after one vertex (4 + 12
        // = 16), offset 8 after two (8 + 24 = 32) and offset 12 after three (12 + 36 = 48). Small
        // counts end before or just after that point.
        for (int offset : {0, 4, 8, 12})
        {
            // 48 spare bytes leave at least 36 guard bytes behind the last vertex, even at offset
            // 12.
            std::vector<unsigned char> cached(count * 12 + 48, kGuard), streamed(cached.size(), kGuard);
            // Stride 16: the position and one float of padding per source vertex.
            VertexStreamTransformKernels[0][0](base, base + count * 16, nullptr, m, cached.data() + offset,
                                               16, nullptr);
            const size_t previous = SetVertexStreamStreamingThreshold(0);
            VertexStreamTransformKernels[0][0](base, base + count * 16, nullptr, m, streamed.data() + offset,
                                               16, nullptr);
            // Restored before the assertion, because a failed ASSERT returns from the test at once
            // and would leave the threshold at 0 for later tests.
            SetVertexStreamStreamingThreshold(previous);
            ASSERT_EQ(std::memcmp(cached.data(), streamed.data(), cached.size()), 0)
                << "count " << count << " offset " << offset;
            // Both buffers are known to be equal by now, so checking one against the formula and
            // the guard bytes covers the other.
            for (int v = 0; v < count; ++v)
            {
                float expected[3];
                ReferencePoint(m.m_Data, &source[size_t(v) * 4], expected);
                ExpectBitEqual(cached.data() + offset + v * 12, expected, 12, "position");
            }
            for (size_t i = offset + count * 12; i < cached.size(); ++i)
                ASSERT_EQ(cached[i], kGuard) << "count " << count << " offset " << offset;
        }
    }
}

TEST(VertexStreamKernels, IdentityWithTwelveCopiedBytesPacksToStride24)
{
    // Input stride 40: position, 16 other bytes, then 12 bytes to copy.
    float source[2][10];
    // Each value names its place: 17 is float 7 of vertex 1. A wrong stride or offset can be read
    // straight from the failing number.
    for (int v = 0; v < 2; ++v)
        for (int k = 0; k < 10; ++k)
            source[v][k] = float(v * 10 + k);
    float out[12 + 1];
    out[12] = -7.0f;
    // Copy index 3 means 12 bytes. They start at float 7, behind the position and 16 skipped
    // bytes, so floats 3 to 6 must not appear in the output.
    VertexStreamTransformKernels[0][3](source, source + 2, &source[0][7], Matrix4x4f::Identity(), out, 40,
                                       nullptr);
    const float expected[12] = {0, 1, 2, 7, 8, 9, 10, 11, 12, 17, 18, 19};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], expected[i]);
    EXPECT_EQ(out[12], -7.0f);
}

TEST(VertexStreamKernels, NormalsAreNotRenormalisedAndTangentSignPasses)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 2, 2));
    // The normal (0, 0.6, 0.8) has length 1, so a scale of 2 must leave it with length 2. The
    // tangent (1, 0, 0) becomes (2, 0, 0) while its w stays -1.
    const float source[10] = {1, 2, 3, 0, 0.6f, 0.8f, 1, 0, 0, -1};
    float out[10];
    VertexStreamTransformKernels[2][0](source, source + 10, nullptr, m, out, 40, source + 6);
    // Compared with a tolerance because 0.6 and 0.8 have no exact float form, so the length may
    // miss 2 by a rounding step.
    EXPECT_FLOAT_EQ(std::sqrt(out[3] * out[3] + out[4] * out[4] + out[5] * out[5]), 2.0f);
    EXPECT_EQ(out[6], 2.0f);
    EXPECT_EQ(out[9], -1.0f);
}

TEST(SpriteKernels, IdentityLayoutsNormalAndTangent)
{
    const float source[2][5] = {{1, 2, 3, 0.25f, 0.75f}, {4, 5, 6, 0.5f, 1.0f}};
    const uint32_t colour = 0xFF336699u;
    const Matrix4x4f id = Matrix4x4f::Identity();

    // Sized for the widest layout: position 12, normal 12, colour 4, uv 8 and tangent 16 make 52
    // bytes. The narrower layouts use 24 and 36 bytes of it per vertex.
    unsigned char out[2 * 52 + 8];
    std::memset(out, kGuard, sizeof(out));
    TransformSpriteVerticesPosition(source, source + 2, id, out, colour);
    for (int v = 0; v < 2; ++v)
    {
        const unsigned char* o = out + v * 24;
        ExpectBitEqual(o, source[v], 12, "position");
        ExpectBitEqual(o + 12, &colour, 4, "colour");
        ExpectBitEqual(o + 16, &source[v][3], 8, "uv");
    }
    EXPECT_EQ(out[48], kGuard);

    std::memset(out, kGuard, sizeof(out));
    TransformSpriteVerticesPositionNormal(source, source + 2, id, out, colour);
    // The zeros are negative, as they are when (0, 0, 1) is negated. The comparison is by bits, so
    // a kernel that writes 0.0 here fails.
    const float normal[3] = {-0.0f, -0.0f, -1.0f};
    for (int v = 0; v < 2; ++v)
    {
        const unsigned char* o = out + v * 36;
        ExpectBitEqual(o, source[v], 12, "position");
        ExpectBitEqual(o + 12, normal, 12, "normal");
        ExpectBitEqual(o + 24, &colour, 4, "colour");
        ExpectBitEqual(o + 28, &source[v][3], 8, "uv");
    }
    EXPECT_EQ(out[72], kGuard);

    std::memset(out, kGuard, sizeof(out));
    TransformSpriteVerticesPositionNormalTangent(source, source + 2, id, out, colour);
    const float tangent[4] = {1, 0, 0, -1};
    for (int v = 0; v < 2; ++v)
    {
        // The tangent comes last, behind the uv, so the offsets of colour and uv are the same as
        // in the layout without it.
        const unsigned char* o = out + v * 52;
        ExpectBitEqual(o + 12, normal, 12, "normal");
        ExpectBitEqual(o + 36, tangent, 16, "tangent");
    }
    EXPECT_EQ(out[104], kGuard);

    // A translated sprite moves its positions only.
    Matrix4x4f t;
    t.SetTranslate(Vector3f(10, 0, 0));
    TransformSpriteVerticesPosition(source, source + 1, t, out, colour);
    float p[3];
    std::memcpy(p, out, 12);
    EXPECT_EQ(p[0], 11.0f);
}

TEST(SkinningKernels, WeightsAndSingleBone)
{
    Matrix4x4f bones[3];
    bones[0].SetTranslate(Vector3f(2, 0, 0));
    bones[1].SetIdentity();
    bones[2].SetTRS(Vector3f(0, 1, 0), Quaternionf(0, 0, 0.6f, 0.8f), Vector3f(1, 2, 3));

    // Record: position, normal, tangent (40 bytes).
    const float source[2][10] = {{1, 1, 1, 0, 1, 0, 1, 0, 0, 1}, {-1, 2, 0.5f, 1, 0, 0, 0, 0, 1, -1}};
    const int32_t one[2] = {2, 0};
    // Weights first, then bone indices. The first index repeats the entry in one, and the bones
    // with weight 0 are mostly different ones, so a wrongly applied weight changes the result.
    const BoneInfluence2 two[2] = {{{1.0f, 0.0f}, {2, 1}}, {{1.0f, 0.0f}, {0, 1}}};
    const BoneInfluence four[2] = {{{1.0f, 0.0f, 0.0f, 0.0f}, {2, 1, 0, 1}},
                                   {{1.0f, 0.0f, 0.0f, 0.0f}, {0, 2, 1, 2}}};

    // Two records of ten floats and one sentinel.
    float out1[20 + 1], out2[20 + 1], out4[20 + 1];
    out1[20] = out2[20] = out4[20] = 123.0f;
    SkinVertices1PositionNormalTangent(bones, source, source + 2, one, out1);
    SkinVertices2PositionNormalTangent(bones, source, source + 2, two, out2);
    SkinVertices4PositionNormalTangent(bones, source, source + 2, four, out4);
    // Weights (1, 0): the same as one influence of the first bone.
    for (int i = 0; i < 20; ++i)
    {
        // Compared as numbers, not bits: adding a bone with weight 0 can turn -0.0 into 0.0, which
        // == accepts.
        EXPECT_EQ(out2[i], out1[i]) << i;
        EXPECT_EQ(out4[i], out1[i]) << i;
    }
    EXPECT_EQ(out1[20], 123.0f);
    EXPECT_EQ(out2[20], 123.0f);
    EXPECT_EQ(out4[20], 123.0f);
    EXPECT_EQ(out1[19], -1.0f); // tangent w passes
    float expected[3];
    ReferencePoint(bones[2].m_Data, source[0], expected);
    ExpectBitEqual(out1, expected, 12, "single bone position");

    // Half and half between a bone translated by (2, 0, 0) and one at the origin moves by (1, 0, 0).
    const BoneInfluence2 half[1] = {{{0.5f, 0.5f}, {0, 1}}};
    float p[3];
    SkinVertices2Position(bones, source[0], source[0] + 3, half, p);
    EXPECT_EQ(p[0], 2.0f);
    EXPECT_EQ(p[1], 1.0f);
    EXPECT_EQ(p[2], 1.0f);

    // Each bone is named twice and its weights must add up: 4 * 0.25 with half on bone 0 gives the
    // same shift of 1 as above.
    const BoneInfluence quarter[1] = {{{0.25f, 0.25f, 0.25f, 0.25f}, {0, 1, 0, 1}}};
    SkinVertices4Position(bones, source[0], source[0] + 3, quarter, p);
    EXPECT_EQ(p[0], 2.0f);
}

TEST(SkinningKernels, PositionAndNormalVariantsMatchBlendedFormula)
{
    std::mt19937 rng(31);
    std::uniform_real_distribution<float> dist(0.0f, 1.0f);
    Matrix4x4f bones[4];
    for (Matrix4x4f& b : bones)
        b = RandomMatrix(rng);
    // The weights are random and need not add up to 1, so a kernel that normalises them would not
    // match. The mixed index order shows whether each weight meets its own bone.
    const BoneInfluence influence[1] = {{{dist(rng), dist(rng), dist(rng), dist(rng)}, {3, 0, 2, 1}}};
    Matrix4x4f blended;
    for (int e = 0; e < 16; ++e)
    {
        // The matrices are blended first, in influence order, and the vertex is transformed once.
        // Transforming by each bone and blending the points would round differently.
        float sum = influence[0].weight[0] * bones[3].m_Data[e];
        sum = sum + influence[0].weight[1] * bones[0].m_Data[e];
        sum = sum + influence[0].weight[2] * bones[2].m_Data[e];
        sum = sum + influence[0].weight[3] * bones[1].m_Data[e];
        blended.m_Data[e] = sum;
    }
    const float source[6] = {0.5f, -1.5f, 2.0f, 0.0f, 0.6f, 0.8f};
    float out[7];
    out[6] = 55.0f;
    SkinVertices4PositionNormal(bones, source, source + 6, influence, out);
    float expected[3];
    ReferencePoint(blended.m_Data, source, expected);
    ExpectBitEqual(out, expected, 12, "blended position");
    ReferenceVector(blended.m_Data, source + 3, expected);
    ExpectBitEqual(out + 3, expected, 12, "blended normal");
    EXPECT_EQ(out[6], 55.0f);

    float outPosition[4];
    outPosition[3] = 55.0f;
    SkinVertices4Position(bones, source, source + 3, influence, outPosition);
    // out still holds the result of the position and normal variant, so this has to come before
    // the calls below that overwrite it.
    ExpectBitEqual(outPosition, out, 12, "position-only variant");
    EXPECT_EQ(outPosition[3], 55.0f);

    const int32_t single[1] = {1};
    SkinVertices1PositionNormal(bones, source, source + 6, single, out);
    ReferenceVector(bones[1].m_Data, source + 3, expected);
    ExpectBitEqual(out + 3, expected, 12, "single-bone normal");
    const BoneInfluence2 pair[1] = {{{0.3f, 0.7f}, {1, 2}}};
    SkinVertices2PositionNormal(bones, source, source + 6, pair, out);
    SkinVertices1Position(bones, source, source + 3, single, out);
    EXPECT_EQ(out[6], 55.0f);
}
} // namespace

TEST(VectorKernels, TheDefaultStreamingThresholdIsAPlausibleCacheSize)
{
    // A virtual machine may report a last-level cache of hundreds of MiB; the default never exceeds 32 MiB
    // so outputs of real meshes beyond the cache still bypass it.
    const size_t initial = SetVertexStreamStreamingThreshold(0);
    SetVertexStreamStreamingThreshold(initial);
    EXPECT_GT(initial, 0u);
    EXPECT_LE(initial, size_t(32) << 20);
}
