/*
 * Checks that the skinning kernels agree to the last bit. An element-by-element reference loop
 * defines the numbers, the plain kernels are compared with it on strided streams, and the packed
 * kernels, in each form the processor can run, are compared with the plain ones. The fixture
 * supplies random bones and influences for one, two and four bones per vertex. Results are
 * compared as bytes, so the order of additions and the sign of zero matter. The selected form is
 * shared state, so tests that change it must put it back.
 */
#include "Runtime/Foundation/Math/SkinKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kBones = 5;
// 37 is 4 * 9 + 1, so a kernel that works on groups of two or four vertices is left with a
// remainder.
constexpr int kVertices = 37;

// One record layout per bone count. A single bone is just an index with no weight; the others hold
// all weights first and then as many indices.
struct Influences
{
    std::vector<int32_t> one;
    std::vector<float> two;  // {w0, w1, b0, b1} as floats and ints per vertex, stored in 16 bytes
    std::vector<float> four; // 32 bytes per vertex
};

// Weights are independent and do not add up to 1. That is fine here, because the blend is a plain
// weighted sum with no normalisation.
Influences MakeInfluences(std::mt19937& rng)
{
    std::uniform_real_distribution<float> weight(0.0f, 1.0f);
    // Both ends are included, so indices run from 0 to 4 and stay inside the bone array.
    std::uniform_int_distribution<int32_t> bone(0, kBones - 1);
    Influences in;
    in.one.resize(kVertices);
    in.two.resize(kVertices * 4);
    in.four.resize(kVertices * 8);
    for (int v = 0; v < kVertices; ++v)
    {
        in.one[size_t(v)] = bone(rng);
        for (int k = 0; k < 2; ++k)
        {
            in.two[size_t(v) * 4 + size_t(k)] = weight(rng);
            const int32_t b = bone(rng);
            // The index goes in as raw integer bits. Assigning it to the float would convert the
            // number, and reading 3.0f back as an integer would give a huge index.
            std::memcpy(&in.two[size_t(v) * 4 + 2 + size_t(k)], &b, 4);
        }
        for (int k = 0; k < 4; ++k)
        {
            in.four[size_t(v) * 8 + size_t(k)] = weight(rng);
            const int32_t b = bone(rng);
            std::memcpy(&in.four[size_t(v) * 8 + 4 + size_t(k)], &b, 4);
        }
    }
    return in;
}

// A packed stream (normals at 12, tangents at 24) of `vertexCount` vertices from `in` to `out`.
SkinStream PackedStream(const void* in, void* out, int stride, int vertexCount)
{
    // The stream only points at the caller's buffers, which must outlive it. Offsets are filled in
    // even for streams without normals or tangents; separate flags decide what is processed.
    SkinStream s;
    s.in = static_cast<const uint8_t*>(in);
    s.out = static_cast<uint8_t*>(out);
    s.inStride = s.outStride = stride;
    s.normalOffset = 12;
    s.tangentOffset = 24;
    s.vertexCount = vertexCount;
    return s;
}

// Any count other than 1 or 2 gets the four-bone layout.
const void* InfluencesFor(const Influences& in, int bonesPerVertex)
{
    return bonesPerVertex == 1 ? static_cast<const void*>(in.one.data())
                               : (bonesPerVertex == 2 ? static_cast<const void*>(in.two.data())
                                                      : static_cast<const void*>(in.four.data()));
}

// The blended matrix and the transforms written out element by element: the numbers every kernel owes.
void ReferenceMatrix(const Matrix4x4f* bones, const void* influences, int bonesPerVertex, int v, float* m)
{
    if (bonesPerVertex == 1)
    {
        // With one bone the matrix is copied whole, 16 floats or 64 bytes, and no weight takes
        // part.
        std::memcpy(m, bones[static_cast<const int32_t*>(influences)[v]].m_Data, 64);
        return;
    }
    // Each bone takes 8 bytes, a 4-byte weight and a 4-byte index, so records are 16 or 32 bytes.
    // The indices start after the last weight, at byte 8 or 16.
    const uint8_t* record = static_cast<const uint8_t*>(influences) + size_t(v) * size_t(bonesPerVertex) * 8;
    float w[4];
    int32_t b[4];
    std::memcpy(w, record, size_t(bonesPerVertex) * 4);
    std::memcpy(b, record + bonesPerVertex * 4, size_t(bonesPerVertex) * 4);
    for (int e = 0; e < 16; ++e)
    {
        // The sum starts from the first product and not from 0, because 0 + -0 is +0 and would
        // lose the sign. The additions must stay in this order, as float addition is not
        // associative.
        float sum = bones[b[0]].m_Data[e] * w[0];
        for (int k = 1; k < bonesPerVertex; ++k)
            sum = sum + bones[b[k]].m_Data[e] * w[k];
        m[e] = sum;
    }
}

void ReferenceSkin(const Matrix4x4f* bones, const void* influences, int bonesPerVertex, bool normals, bool tangents,
                   const SkinStream& s)
{
    for (int v = 0; v < s.vertexCount; ++v)
    {
        float m[16];
        ReferenceMatrix(bones, influences, bonesPerVertex, v, m);
        const float* in = reinterpret_cast<const float*>(s.in + size_t(v) * size_t(s.inStride));
        float* out = reinterpret_cast<float*>(s.out + size_t(v) * size_t(s.outStride));
        // Matrices are column-major, so row r is found at r, 4 + r, 8 + r and 12 + r. The
        // translation is added last.
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * in[0] + m[4 + r] * in[1] + m[8 + r] * in[2] + m[12 + r];
        if (normals)
        {
            // Offsets are in bytes and divided by 4 to step in floats, so they must be multiples
            // of 4.
            const float* n = in + s.normalOffset / 4;
            // No translation for directions, and no normalising: a scaled bone gives a scaled
            // normal.
            for (int r = 0; r < 3; ++r)
                out[s.normalOffset / 4 + r] = m[r] * n[0] + m[4 + r] * n[1] + m[8 + r] * n[2];
        }
        if (tangents)
        {
            const float* t = in + s.tangentOffset / 4;
            for (int r = 0; r < 3; ++r)
                out[s.tangentOffset / 4 + r] = m[r] * t[0] + m[4 + r] * t[1] + m[8 + r] * t[2];
            // The fourth tangent component is carried over unchanged by the bones.
            out[s.tangentOffset / 4 + 3] = t[3];
        }
    }
}

// GoogleTest builds a new fixture for each test, so the generator restarts from the same seed and
// a test's data does not depend on which tests ran before. All 16 elements of a bone are random,
// including the bottom row.
struct KernelsFixture : ::testing::Test
{
    std::mt19937 rng{77};
    Matrix4x4f bones[kBones];
    Influences influences;
    void SetUp() override
    {
        std::uniform_real_distribution<float> dist(-3.0f, 3.0f);
        for (Matrix4x4f& b : bones)
            for (float& f : b.m_Data)
                f = dist(rng);
        influences = MakeInfluences(rng);
    }
    std::vector<float> RandomFloats(size_t n)
    {
        std::uniform_real_distribution<float> dist(-10.0f, 10.0f);
        std::vector<float> out(n);
        for (float& f : out)
            f = dist(rng);
        return out;
    }
};
} // namespace

TEST_F(KernelsFixture, PackedKernelsGiveThePlainKernelsNumbersBitForBit)
{
    for (int bonesPerVertex : {1, 2, 4})
        for (int set = 0; set < kSkinChannelSetCount; ++set)
        {
            // The stride follows from the channel set, since packed vertices have no gaps.
            const int stride = SkinPackedStride(SkinChannelSet(set));
            std::vector<float> source = RandomFloats(size_t(kVertices) * size_t(stride) / 4);
            // Eight extra bytes after the last vertex keep the fill pattern unless a kernel writes
            // too far.
            std::vector<uint8_t> plain(size_t(kVertices * stride) + 8, 0xCD), packed(plain.size(), 0xCD);
            const SkinStream s = PackedStream(source.data(), plain.data(), stride, kVertices);
            const void* inf = InfluencesFor(influences, bonesPerVertex);
            // Channel sets build on each other: 0 is positions, 1 adds normals, 2 adds tangents.
            SkinVerticesPlain(bonesPerVertex, set >= 1, set == 2, bones, inf, s);
            // The packed kernels take an end pointer for the input and no vertex count, so the end
            // must lie a whole number of strides after the start.
            SimdSkinKernels[SkinBonesRow(bonesPerVertex)][set](bones, s.in, s.in + kVertices * stride, inf,
                                                               packed.data());
            EXPECT_EQ(std::memcmp(plain.data(), packed.data(), plain.size()), 0)
                << bonesPerVertex << " bones, channel set " << set;
            // Nothing past the last vertex.
            EXPECT_EQ(plain[size_t(kVertices * stride)], 0xCD);
            EXPECT_EQ(packed[size_t(kVertices * stride)], 0xCD);
        }
}

TEST_F(KernelsFixture, PlainKernelsFollowTheReferenceLoopOnStridedStreams)
{
    // 52-byte vertices: position, 4 bytes of colour, normal at 16, tangent at 28, then a UV pair.
    struct Case
    {
        bool normals, tangents;
    };
    // The last case, tangents without normals, does not match any packed channel set, so it is
    // covered only here.
    const Case cases[] = {{false, false}, {true, false}, {true, true}, {false, true}};
    for (int bonesPerVertex : {1, 2, 4})
        for (const Case& c : cases)
        {
            constexpr int kStride = 52;
            std::vector<float> source = RandomFloats(size_t(kVertices) * kStride / 4);
            // Both buffers start with the same fill. The colour at 12 to 15 and the UV pair at 44
            // to 51 are not skinned, so a stray write there breaks the comparison.
            std::vector<uint8_t> out(size_t(kVertices) * kStride, 0xAB), expected(out);
            SkinStream s;
            s.in = reinterpret_cast<const uint8_t*>(source.data());
            s.out = out.data();
            s.inStride = s.outStride = kStride;
            s.normalOffset = 16;
            s.tangentOffset = 28;
            s.vertexCount = kVertices;
            const void* inf = InfluencesFor(influences, bonesPerVertex);
            SkinVerticesPlain(bonesPerVertex, c.normals, c.tangents, bones, inf, s);
            // The same stream is used again with only the output redirected, so both runs read
            // identical input.
            s.out = expected.data();
            ReferenceSkin(bones, inf, bonesPerVertex, c.normals, c.tangents, s);
            EXPECT_EQ(std::memcmp(out.data(), expected.data(), out.size()), 0)
                << bonesPerVertex << " bones, normals " << c.normals << ", tangents " << c.tangents;
        }
}

TEST_F(KernelsFixture, UnknownBoneCountsWriteNothing)
{
    std::vector<float> source = RandomFloats(size_t(kVertices) * 3);
    std::vector<uint8_t> out(size_t(kVertices) * 12, 0xCD);
    SkinStream s;
    s.in = reinterpret_cast<const uint8_t*>(source.data());
    s.out = out.data();
    s.inStride = s.outStride = 12;
    s.vertexCount = kVertices;
    // The influence pointer is valid for up to four bones, so it is the count alone that must stop
    // the work.
    for (int bonesPerVertex : {0, 3, 5, -1})
        SkinVerticesPlain(bonesPerVertex, false, false, bones, influences.four.data(), s);
    for (uint8_t b : out)
        ASSERT_EQ(b, 0xCD);
    // -1 marks a count without a kernel row; it must be checked before indexing the kernel table.
    EXPECT_EQ(SkinBonesRow(3), -1);
}

namespace
{
// Restores the chosen form after each case, so every test sees the process's own choice.
struct SkinKernelFormTest : KernelsFixture, ::testing::WithParamInterface<SkinKernelForm>
{
    // Read while the fixture is being constructed, before SetUp changes the form.
    SkinKernelForm saved = GetSkinKernelForm();
    void SetUp() override
    {
        KernelsFixture::SetUp();
        // The skip returns from SetUp, so the test body does not run; TearDown still does, and
        // sets the saved form again.
        if (!SkinKernelFormAvailable(GetParam()))
            GTEST_SKIP() << "this processor cannot run the form";
        // Must happen before the body, which calls through SimdSkinKernels and relies on this
        // choice.
        ASSERT_TRUE(SetSkinKernelForm(GetParam()));
    }
    void TearDown() override { SetSkinKernelForm(saved); }

    // Random values with the ones a reordered or padded sum would give away: signed zeros (a stray
    // "+ 0" turns -0 into +0), subnormals and values whose products overflow.
    void Sprinkle(float* values, size_t count, size_t every)
    {
        const float specials[] = {-0.0f, 0.0f, 1.0e-40f, -3.0e38f, 2.5e38f, -1.0e-39f};
        // Walks through the six specials in turn. A step of 3 over 16 elements hits 0, 3, 6, 9, 12
        // and 15 and so places all of them, while a step of 5 places the first four.
        for (size_t i = 0; i < count; i += every)
            values[i] = specials[(i / every) % std::size(specials)];
    }
};

// Reads the bits as an integer, since a NaN compared as a float is unequal even to itself.
uint32_t Bits(const uint8_t* p)
{
    uint32_t u;
    std::memcpy(&u, p, 4);
    return u;
}
} // namespace

TEST_P(SkinKernelFormTest, EveryFormGivesThePlainKernelsBytes)
{
    Sprinkle(bones[1].m_Data, 16, 3);
    Sprinkle(bones[3].m_Data, 16, 5);
    // Zero and negative-zero weights on some vertices.
    for (int v = 0; v < kVertices; v += 4)
    {
        // The second of two weights, and the third of four, become zero on every fourth vertex; in
        // the four-bone records the sign alternates.
        influences.two[size_t(v) * 4 + 1] = -0.0f;
        influences.four[size_t(v) * 8 + 2] = v % 8 == 0 ? 0.0f : -0.0f;
    }
    // Every fifth vertex hangs on a bone of positive elements only and gets (-0, -0, -0) normals and
    // tangents below: each product is -0, so the sums are -0 in every lane, and a stray "+ 0" shows.
    for (float& f : bones[4].m_Data)
        f = std::fabs(f) + 0.5f;
    const int32_t positiveBone = 4;
    // Only the indices are replaced; the weights keep their values. Starting at 4 gives vertices
    // 4, 9, 14 and so on, the same ones whose normals are overwritten below.
    for (int v = 4; v < kVertices; v += 5)
    {
        influences.one[size_t(v)] = positiveBone;
        for (int k = 0; k < 2; ++k)
            std::memcpy(&influences.two[size_t(v) * 4 + 2 + size_t(k)], &positiveBone, 4);
        for (int k = 0; k < 4; ++k)
            std::memcpy(&influences.four[size_t(v) * 8 + 4 + size_t(k)], &positiveBone, 4);
    }
    // The counts 1 to 3 are smaller than a group of four, 36 fills such groups exactly, and 37
    // leaves one vertex over.
    for (int vertices : {1, 2, 3, 36, kVertices})
        for (int bonesPerVertex : {1, 2, 4})
            for (int set = 0; set < kSkinChannelSetCount; ++set)
            {
                const int stride = SkinPackedStride(SkinChannelSet(set));
                std::vector<float> source = RandomFloats(size_t(vertices) * size_t(stride) / 4);
                // The order of the writes matters: the specials go in first, then the negative
                // zeros and the NaN patterns overwrite some of them.
                Sprinkle(source.data(), source.size(), 7);
                for (int v = 4; set >= 1 && v < vertices; v += 5)
                    for (int i = 3; i < (set == 2 ? 9 : 6); ++i)
                        source[size_t(v) * size_t(stride) / 4 + size_t(i)] = -0.0f;
                // A signalling-NaN pattern in every tangent w: copied, never computed.
                for (int v = 0; set == 2 && v < vertices; ++v)
                {
                    // The top mantissa bit is clear, which makes the NaN signalling; arithmetic on
                    // it would normally set that bit. Adding v gives each vertex its own pattern,
                    // so a value copied from a neighbour is noticed too.
                    const uint32_t signalling = 0x7F800001u + uint32_t(v);
                    // A vertex with tangents has 10 floats: position 0 to 2, normal 3 to 5,
                    // tangent 6 to 9.
                    std::memcpy(&source[size_t(v) * 10 + 9], &signalling, 4);
                }
                const size_t bytes = size_t(vertices) * size_t(stride);
                std::vector<uint8_t> plain(bytes + 16, 0xCD), form(plain.size(), 0xCD);
                const SkinStream s = PackedStream(source.data(), plain.data(), stride, vertices);
                const void* inf = InfluencesFor(influences, bonesPerVertex);
                SkinVerticesPlain(bonesPerVertex, set >= 1, set == 2, bones, inf, s);
                SimdSkinKernels[SkinBonesRow(bonesPerVertex)][set](bones, s.in, s.in + bytes, inf, form.data());
                const std::string where = std::to_string(vertices) + " vertices, " +
                                          std::to_string(bonesPerVertex) + " bones, channel set " +
                                          std::to_string(set);
                // Comparing bytes also tells -0 from +0 and can match NaNs, neither of which a
                // float comparison would do.
                EXPECT_EQ(std::memcmp(plain.data(), form.data(), bytes), 0) << where;
                for (size_t b = bytes; b < form.size(); ++b)
                    ASSERT_EQ(form[b], 0xCD) << where << ": written past the last vertex";
                // Checked against the original pattern, because a change made alike by both
                // kernels would pass the comparison above. Byte 36 is float 9 of a 40-byte vertex.
                for (int v = 0; set == 2 && v < vertices; ++v)
                    ASSERT_EQ(Bits(form.data() + size_t(v) * 40 + 36), 0x7F800001u + uint32_t(v)) << where;
            }
}

namespace
{
std::string FormName(const ::testing::TestParamInfo<SkinKernelForm>& info)
{
    // Indexed by the enum value, so the names must keep the order of the enum.
    const char* const names[] = {"Scalar", "Sse", "Avx2"};
    return names[info.param];
}
} // namespace

// All three forms are listed on every machine; the fixture's SetUp skips those the processor
// cannot run.
INSTANTIATE_TEST_SUITE_P(Forms, SkinKernelFormTest,
                         ::testing::Values(kSkinKernelScalar, kSkinKernelSse, kSkinKernelAvx2), FormName);

TEST(SkinKernelForms, TheWidestAvailableFormIsChosenAndUnavailableOnesAreRefused)
{
    EXPECT_TRUE(SkinKernelFormAvailable(kSkinKernelScalar));
    EXPECT_TRUE(SkinKernelFormAvailable(kSkinKernelSse));
    const SkinKernelForm chosen = GetSkinKernelForm();
    // This holds only if earlier tests restored the form they changed.
    EXPECT_EQ(chosen, SkinKernelFormAvailable(kSkinKernelAvx2) ? kSkinKernelAvx2 : kSkinKernelSse);
    EXPECT_FALSE(SetSkinKernelForm(SkinKernelForm(-1)));
    // The count is one past the last valid form, so it is refused just like -1.
    EXPECT_FALSE(SetSkinKernelForm(kSkinKernelFormCount));
    // A refused request must leave the current form in place.
    EXPECT_EQ(GetSkinKernelForm(), chosen);
    if (!SkinKernelFormAvailable(kSkinKernelAvx2))
    {
        EXPECT_FALSE(SetSkinKernelForm(kSkinKernelAvx2));
        EXPECT_EQ(GetSkinKernelForm(), chosen);
    }
    ASSERT_TRUE(SetSkinKernelForm(kSkinKernelScalar));
    EXPECT_EQ(GetSkinKernelForm(), kSkinKernelScalar);
    // Puts the first choice back for the tests that run later in this process.
    ASSERT_TRUE(SetSkinKernelForm(chosen));
}
