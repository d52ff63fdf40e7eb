/*
 * Runs skinning jobs on small generated meshes and compares the output with a plain reference
 * loop, in most tests bit for bit. Helpers fill in a job either for blend shapes alone or for
 * bones with its own block of matrices, which must be allocated before the pose is copied in and
 * freed after the last run. Blend shapes, bad shape data, plain copying and wider vertices are
 * covered on the calling thread. The last test sends twelve jobs through a device with different
 * worker counts and checks that output and memory use do not depend on them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Camera/Renderers/SkinJob.h"
#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// 3 + 3 + 4 floats of 4 bytes make 40, with the normal at byte 12 and the tangent at byte 24, the
// offsets used in the jobs below.
constexpr int kStride = 40; // position, normal, tangent
constexpr int kBoneCount = 4;

// One record of the packed stream. The fourth tangent component is not a direction, so the
// transforms must carry it over unchanged.
struct Vertex
{
    float p[3], n[3], t[4];
};
// Vertex arrays are passed to the job as raw bytes and compared with memcmp. Padding would shift
// the offsets and bring undefined bytes into the comparison.
static_assert(sizeof(Vertex) == kStride, "packed vertex");

// Blend-shape data of one channel: each frame moves vertex 0 by its own position, normal and tangent
// deltas (frame k: position (k + 1, 0, 0), normal (0, k + 1, 0), tangent (0, 0, k + 1)).
BlendShapeData OneChannel(const std::vector<float>& fullWeights, bool normals = true, bool tangents = true)
{
    BlendShapeData data;
    MeshBlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = int(fullWeights.size());
    data.channels.push_back(channel);
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        MeshBlendShape shape;
        // Each frame owns exactly one delta, so frame k starts at entry k of the vertices array.
        shape.firstVertex = uint32_t(k);
        shape.vertexCount = 1;
        shape.hasNormals = normals;
        shape.hasTangents = tangents;
        data.shapes.push_back(shape);
        BlendShapeVertex v;
        const float d = float(k + 1);
        v.vertex = Vector3f(d, 0, 0);
        v.normal = Vector3f(0, d, 0);
        v.tangent = Vector3f(0, 0, d);
        // The index names the mesh vertex that the delta moves. It is unrelated to the position of
        // the delta in the array.
        v.index = 0;
        data.vertices.push_back(v);
        data.fullWeights.push_back(fullWeights[k]);
    }
    return data;
}

// Leaves the bone fields at their defaults, so the job has nothing to skin with. The job stores
// pointers to the shape data and the weights, which must therefore outlive it.
SkinJob BlendOnlyJob(const Vertex* in, Vertex* out, int count, const BlendShapeData& data, float* weights,
                     int weightCount)
{
    SkinJob job;
    job.inVertices = reinterpret_cast<const uint8_t*>(in);
    job.outVertices = reinterpret_cast<uint8_t*>(out);
    job.inStride = job.outStride = kStride;
    job.normalOffset = 12;
    job.tangentOffset = 24;
    job.skinNormals = job.skinTangents = 1;
    job.vertexCount = count;
    job.blendShapes = &data;
    job.blendShapeWeights = weights;
    job.blendShapeCount = weightCount;
    return job;
}

// The reference: blended matrix element by element, then the transforms, tangent w copied.
void ReferenceSkinVertex(const Matrix4x4f* bones, const BoneInfluence& inf, int bonesPerVertex, const Vertex& in,
                         Vertex& out)
{
    float m[16];
    for (int e = 0; e < 16; ++e)
    {
        // With one bone the matrix is taken as it is. The influence weight is ignored, because the
        // one-bone layout holds nothing but an index.
        if (bonesPerVertex == 1)
        {
            m[e] = bones[inf.boneIndex[0]].m_Data[e];
            continue;
        }
        // The products are added from left to right, starting with the first. Float addition
        // depends on order, so another order could change the last bit and fail the exact
        // comparison.
        float sum = bones[inf.boneIndex[0]].m_Data[e] * inf.weight[0];
        for (int k = 1; k < bonesPerVertex; ++k)
            sum = sum + bones[inf.boneIndex[k]].m_Data[e] * inf.weight[k];
        m[e] = sum;
    }
    for (int r = 0; r < 3; ++r)
    {
        // Matrices are stored by column: for r = 0 the row is made of elements 0, 4, 8 and 12, the
        // last being the x translation.
        out.p[r] = m[r] * in.p[0] + m[4 + r] * in.p[1] + m[8 + r] * in.p[2] + m[12 + r];
        // Directions leave out elements 12 to 14, so moving a bone does not bend its normals. The
        // result is not rescaled to length 1.
        out.n[r] = m[r] * in.n[0] + m[4 + r] * in.n[1] + m[8 + r] * in.n[2];
        out.t[r] = m[r] * in.t[0] + m[4 + r] * in.t[1] + m[8 + r] * in.t[2];
    }
    out.t[3] = in.t[3];
}

// Random source vertices and bones, with the same influences kept in three layouts for four, two
// and one bones per vertex. Jobs point straight into these vectors, so a scene must outlive the
// jobs made from it.
struct SkinScene
{
    std::vector<Vertex> source;
    std::vector<BoneInfluence> four;
    std::vector<TwoBoneInfluence> two;
    std::vector<int32_t> one;
    Matrix4x4f bones[kBoneCount];

    explicit SkinScene(int vertices, unsigned seed)
    {
        // A fixed seed repeats the scene on each run, so a failure can be reproduced and several
        // jobs can be compared on equal input.
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> value(-2.0f, 2.0f), weight(0.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBoneCount - 1);
        for (Matrix4x4f& b : bones)
            for (float& f : b.m_Data)
                f = value(rng);
        source.resize(size_t(vertices));
        for (Vertex& v : source)
        {
            for (float& f : v.p)
                f = value(rng);
            for (float& f : v.n)
                f = value(rng);
            for (float& f : v.t)
                f = value(rng);
            BoneInfluence b;
            for (int k = 0; k < 4; ++k)
            {
                // The weights are not scaled to a sum of 1. That is harmless here, since the
                // reference uses the same numbers, and it would expose a kernel that normalised
                // them.
                b.weight[k] = weight(rng);
                b.boneIndex[k] = bone(rng);
            }
            four.push_back(b);
            // The smaller layouts take the first entries of the four-bone record, which lets
            // InfluenceOf rebuild them from that record alone.
            two.push_back({{b.weight[0], b.weight[1]}, {b.boneIndex[0], b.boneIndex[1]}});
            one.push_back(b.boneIndex[0]);
        }
    }
    // Picks the layout that matches the bone count; a value other than 1 or 2 gets the four-bone
    // records.
    const void* Influences(int bonesPerVertex) const
    {
        return bonesPerVertex == 1 ? static_cast<const void*>(one.data())
                                   : (bonesPerVertex == 2 ? static_cast<const void*>(two.data())
                                                          : static_cast<const void*>(four.data()));
    }
    // Gives the reference loop a four-bone record for each layout. With two bones the last two
    // entries stay filled, but the loop stops before them.
    BoneInfluence InfluenceOf(int v, int bonesPerVertex) const
    {
        BoneInfluence b = four[size_t(v)];
        if (bonesPerVertex == 1)
            b.boneIndex[1] = b.boneIndex[2] = b.boneIndex[3] = 0;
        return b;
    }
};

// A job over the scene with its own matrix block.
SkinJob SkinnedJob(const SkinScene& scene, Vertex* out, int bonesPerVertex)
{
    SkinJob job;
    job.bonesPerVertex = bonesPerVertex;
    job.influences = scene.Influences(bonesPerVertex);
    job.boneCount = kBoneCount;
    job.inVertices = reinterpret_cast<const uint8_t*>(scene.source.data());
    job.outVertices = reinterpret_cast<uint8_t*>(out);
    job.inStride = job.outStride = kStride;
    job.normalOffset = 12;
    job.tangentOffset = 24;
    job.skinNormals = job.skinTangents = 1;
    job.vertexCount = int(scene.source.size());
    // The buffer has to exist before the pose is copied in. Whoever receives the job must see that
    // it is released, by FreeSkinJobBuffer or by handing the job to the device.
    EXPECT_TRUE(AllocateSkinJobBuffer(job, kBoneCount, 0));
    // The job works on its own copy of the four matrices, so a caller can change one without
    // affecting the scene or other jobs.
    std::memcpy(job.cachedPose, scene.bones, sizeof(scene.bones));
    return job;
}

// Comparing bytes is stricter than comparing floats: 0.0 and -0.0 count as different. The sizes
// are compared first, so memcmp does not read past the shorter vector.
bool BitEqual(const std::vector<Vertex>& a, const std::vector<Vertex>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Vertex)) == 0;
}
} // namespace

TEST(SkinJob, SkinsPositionsNormalsAndTangentsLikeThePlainLoop)
{
    // 29 is odd, so a kernel that handles vertices in groups of 2, 4 or 8 must also deal with a
    // remainder.
    const SkinScene scene(29, 5);
    for (int bonesPerVertex : {1, 2, 4})
    {
        std::vector<Vertex> out(scene.source.size()), expected(scene.source.size());
        SkinJob job = SkinnedJob(scene, out.data(), bonesPerVertex);
        RunSkinJob(job);
        // The output vector belongs to the test, so it can still be read once the matrix block is
        // gone.
        FreeSkinJobBuffer(job);
        for (size_t v = 0; v < scene.source.size(); ++v)
            ReferenceSkinVertex(scene.bones, scene.InfluenceOf(int(v), bonesPerVertex), bonesPerVertex,
                                scene.source[v], expected[v]);
        EXPECT_TRUE(BitEqual(out, expected)) << bonesPerVertex << " bones";
    }
}

TEST(SkinJob, BlendShapesApplyBeforeSkinning)
{
    const SkinScene scene(3, 9);
    const BlendShapeData data = OneChannel({100.0f});
    // Half of the full weight 100, so the frame's deltas count with a factor of 0.5.
    float weight = 50.0f;
    for (int bonesPerVertex : {1, 2, 4})
    {
        std::vector<Vertex> out(scene.source.size()), expected(scene.source.size());
        SkinJob job = SkinnedJob(scene, out.data(), bonesPerVertex);
        job.blendShapes = &data;
        job.blendShapeWeights = &weight;
        job.blendShapeCount = 1;
        RunSkinJob(job);
        FreeSkinJobBuffer(job);
        std::vector<Vertex> blended = scene.source;
        // Half of frame 0 on vertex 0: +0.5 on position x, normal y and tangent z; normals not renormalised.
        blended[0].p[0] = blended[0].p[0] + 0.5f * 1.0f;
        // Written as the same multiplication and addition as a blend with factor 0.5, so that the
        // result can be compared exactly.
        blended[0].n[1] = blended[0].n[1] + 0.5f * 1.0f;
        blended[0].t[2] = blended[0].t[2] + 0.5f * 1.0f;
        // The reference receives vertices that are already blended. Blending after skinning would
        // add the deltas in the wrong space and differ on vertex 0.
        for (size_t v = 0; v < blended.size(); ++v)
            ReferenceSkinVertex(scene.bones, scene.InfluenceOf(int(v), bonesPerVertex), bonesPerVertex, blended[v],
                                expected[v]);
        EXPECT_TRUE(BitEqual(out, expected)) << bonesPerVertex << " bones";
    }
}

TEST(SkinJob, BlendShapeFramesFollowTheirFullWeights)
{
    struct Case
    {
        std::vector<float> fullWeights;
        float weight;
        float x; // position x of vertex 0 after the blend (frame k adds k + 1 times its fraction)
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Between two frames both contribute: with {25, 50, 100}, weight 75 is halfway from 50 to 100,
    // giving 0.5 * 2 + 0.5 * 3 = 2.5. Below the first frame it fades in from zero (30 / 50 = 0.6),
    // and above the last it stays at that frame. Two frames at 50 must not divide by their
    // distance of 0; the later one counts. NaN and a tiny weight such as 0.00005 add nothing.
    const Case cases[] = {
        {{100}, 0, 0},           {{100}, 50, 0.5f},        {{100}, 100, 1},         {{100}, 250, 1},
        {{50, 100}, 30, 0.6f},   {{50, 100}, 50, 1},       {{50, 100}, 75, 1.5f},   {{50, 100}, 100, 2},
        {{50, 100}, 120, 2},     {{50, 50}, 50, 2},        {{50, 50}, 60, 2},       {{100}, nan, 0},
        {{100}, 0.00005f, 0},    {{25, 50, 100}, 75, 2.5f}, {{25, 50, 100}, 10, 0.4f},
    };
    for (const Case& c : cases)
    {
        const BlendShapeData data = OneChannel(c.fullWeights);
        Vertex in = {};
        // A value other than 0 in w shows that it is copied and not cleared or blended.
        in.t[3] = -1.0f;
        Vertex out;
        float weight = c.weight;
        SkinJob job = BlendOnlyJob(&in, &out, 1, data, &weight, 1);
        RunSkinJob(job);
        // Compared within a few rounding steps, since fractions such as 0.6 and 0.4 have no exact
        // float form.
        EXPECT_FLOAT_EQ(out.p[0], c.x) << "weight " << c.weight << ", frames " << c.fullWeights.size();
        EXPECT_FLOAT_EQ(out.n[1], c.x);
        EXPECT_FLOAT_EQ(out.t[2], c.x);
        EXPECT_EQ(out.t[3], -1.0f);
    }
}

TEST(SkinJob, BadBlendShapeDataAddsNothing)
{
    Vertex in = {};
    float weight = 100.0f;
    struct Case
    {
        const char* what;
        int frameIndex, frameCount;
        uint32_t vertexIndex;
    };
    // There is one shape and one vertex, so a count of 2 reaches past the shapes and index 7 past
    // the stream. The weight is at its full 100, so a delta that was wrongly applied would show.
    const Case cases[] = {
        {"no frames", 0, 0, 0},
        {"frames past the shapes", 0, 2, 0},
        {"negative first frame", -1, 1, 0},
        {"vertex past the stream", 0, 1, 7},
    };
    for (const Case& c : cases)
    {
        BlendShapeData data = OneChannel({100.0f});
        // The data is built valid first and then overwritten. The untouched fields stay correct,
        // and the result depends on the named defect.
        data.channels[0].frameIndex = c.frameIndex;
        data.channels[0].frameCount = c.frameCount;
        data.vertices[0].index = c.vertexIndex;
        Vertex out;
        SkinJob job = BlendOnlyJob(&in, &out, 1, data, &weight, 1);
        RunSkinJob(job);
        // The output must equal the input in full: bad shape data skips the delta, but the vertex
        // is still written.
        EXPECT_EQ(std::memcmp(&out, &in, sizeof(in)), 0) << c.what;
    }
    // Normals and tangents only where the job skins them and the shape has them.
    BlendShapeData data = OneChannel({100.0f}, true, false);
    Vertex out;
    SkinJob job = BlendOnlyJob(&in, &out, 1, data, &weight, 1);
    // The shape has normals but the job does not skin them, and the job skins tangents but the
    // shape has none. Both must be left out, while the position still moves by 1.
    job.skinNormals = 0;
    RunSkinJob(job);
    EXPECT_EQ(out.p[0], 1.0f);
    EXPECT_EQ(out.n[1], 0.0f);
    EXPECT_EQ(out.t[2], 0.0f);
}

TEST(SkinJob, WithoutBonesAndBlendShapesTheVerticesAreCopied)
{
    const SkinScene scene(11, 3);
    std::vector<Vertex> out(scene.source.size());
    // Influences, matrices and shapes keep their defaults, so no job buffer is allocated and none
    // has to be freed.
    SkinJob job;
    job.inVertices = reinterpret_cast<const uint8_t*>(scene.source.data());
    job.outVertices = reinterpret_cast<uint8_t*>(out.data());
    job.inStride = job.outStride = kStride;
    job.vertexCount = int(scene.source.size());
    RunSkinJob(job);
    EXPECT_TRUE(BitEqual(out, scene.source));
}

TEST(SkinJob, StreamsWithOtherChannelsKeepThemAndMatchThePackedResult)
{
    // 44-byte vertices: the packed record plus 4 colour bytes; the plain kernel serves them.
    const SkinScene scene(7, 21);
    // This run gives the expected result. The same job is then pointed at wider vertices, so its
    // matrix block must not be freed until the second run is over.
    std::vector<Vertex> packed(scene.source.size());
    SkinJob job = SkinnedJob(scene, packed.data(), 4);
    RunSkinJob(job);
    std::vector<uint8_t> wide(scene.source.size() * 44), wideOut(wide.size(), 0);
    for (size_t v = 0; v < scene.source.size(); ++v)
    {
        std::memcpy(&wide[v * 44], &scene.source[v], kStride);
        // Vertex v carries the value v + 1. The output starts as zeros, so a colour that was lost,
        // or taken from a neighbour, is noticed.
        std::memset(&wide[v * 44 + kStride], int(v + 1), 4);
    }
    job.inVertices = wide.data();
    job.outVertices = wideOut.data();
    // The offsets 12 and 24 stay valid, because the extra bytes come after the packed record.
    job.inStride = job.outStride = 44;
    RunSkinJob(job);
    FreeSkinJobBuffer(job);
    for (size_t v = 0; v < scene.source.size(); ++v)
    {
        EXPECT_EQ(std::memcmp(&wideOut[v * 44], &packed[v], kStride), 0) << v;
        EXPECT_EQ(wideOut[v * 44 + kStride], uint8_t(v + 1));
    }
}

namespace
{
// Twelve jobs of 4-bone skinning with blend shapes through the device's skinning group.
std::vector<std::vector<Vertex>> SkinThroughDevice(int workers)
{
    // Installed before the first job and removed after EndSkinning, so the services are there for
    // as long as jobs may run.
    InstallSkinningServices();
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    // Declared after the scheduler and therefore destroyed before it, so the device's pointer to
    // the scheduler does not dangle.
    NullGfxDevice device;
    device.SetSkinningJobScheduler(&scheduler);
    const SkinScene scene(500, 17);
    const BlendShapeData data = OneChannel({40.0f, 80.0f});
    // Halfway between the frames at 40 and 80, so both are blended: 0.5 * 1 + 0.5 * 2 = 1.5 on
    // position x of vertex 0.
    float weight = 60.0f;
    // Fully sized before the first job starts. Growing it later would move the vectors that the
    // jobs refer to, and the job number below is worked out from their addresses.
    std::vector<std::vector<Vertex>> outputs(12, std::vector<Vertex>(scene.source.size()));
    device.BeginSkinning(int(outputs.size()));
    for (std::vector<Vertex>& out : outputs)
    {
        SkinJob job = SkinnedJob(scene, out.data(), 4);
        // Adds the job's number, 0 to 11, to the x translation of bone 0. The change goes into
        // this job's matrix block; the scene is shared by the twelve jobs and stays as it is.
        job.cachedPose[0].m_Data[12] += float(&out - outputs.data());
        job.blendShapes = &data;
        job.blendShapeWeights = &weight;
        job.blendShapeCount = 1;
        // No FreeSkinJobBuffer follows here: the device takes over the matrix block, which the
        // memory count in the test below verifies.
        EXPECT_TRUE(device.SkinMesh(job, nullptr));
    }
    // Ends the group before the outputs are returned and before the scene, shape data and weight
    // that the jobs point to go out of scope.
    device.EndSkinning();
    RemoveSkinningServices();
    return outputs;
}
} // namespace

TEST(SkinJob, ZeroAndThreeWorkersGiveIdenticalOutputAndFreeEveryJobBuffer)
{
    // Taken before the first run, so that a matrix block left over from either of the two runs
    // shows up as a difference.
    const int64_t before = GetMemoryManager().GetAllocatedBytes(kMemSkinning);
    const std::vector<std::vector<Vertex>> inline0 = SkinThroughDevice(0);
    const std::vector<std::vector<Vertex>> threaded = SkinThroughDevice(3);
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSkinning), before);
    // The loop below indexes both vectors by the length of the first.
    ASSERT_EQ(inline0.size(), threaded.size());
    for (size_t i = 0; i < inline0.size(); ++i)
        EXPECT_TRUE(BitEqual(inline0[i], threaded[i])) << "job " << i;
    // The jobs differ (each moved its first bone), so equality is not that of untouched buffers.
    EXPECT_FALSE(BitEqual(inline0[0], inline0[1]));
}
