/*
 * Runs CPU skinning through the null device into fake vertex buffers and checks the stream bytes,
 * the job count and the released records. Meshes are queued with SkinMesh between BeginSkinning
 * and EndSkinning, and the streams are read after EndSkinning, when the jobs are done and the
 * buffers unmapped. The last test installs no skinning services and expects a refusal with a log
 * message.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Foundation/Jobs/JobScheduler.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/Tests/CpuFakeVBO.h"
#include "Runtime/GfxDevice/Tests/PatternSkinning.h"

namespace
{
// The services pointer is shared by the process. Tests declare this object before the scheduler
// and the device, so it is destroyed after them and the services outlast both.
struct ScopedSkinning
{
    PatternSkinning services;
    ScopedSkinning() { SetGfxSkinningServices(&services); }
    ~ScopedSkinning() { SetGfxSkinningServices(nullptr); }
};

// A VBO with stream 0 of n vertices of 3 floats.
void MakeStream(CpuFakeVBO& vbo, uint32_t n)
{
    VertexBufferData data;
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.vertexCount = n;
    vbo.UpdateVertexData(data);
}

std::vector<std::vector<uint8_t>> SkinWith(int workers)
{
    ScopedSkinning skinning;
    JobScheduler scheduler(workers, JobScheduler::kDefaultGroupCount, -1);
    NullGfxDevice device;
    device.SetSkinningJobScheduler(&scheduler);
    const int kMeshes = 12;
    const uint32_t kVertices = 300;
    std::vector<float> source(kVertices * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = float(i) * 0.37f;
    // Sized once up front: the device holds pointers to these buffers until EndSkinning, and a
    // growing vector would move them.
    std::vector<CpuFakeVBO> vbos(kMeshes);
    device.BeginSkinning(kMeshes);
    for (int m = 0; m < kMeshes; ++m)
    {
        MakeStream(vbos[size_t(m)], kVertices);
        SkinMeshInfo info;
        info.source = source.data();
        // The count is in floats, not vertices: 300 vertices give 900.
        info.count = kVertices * 3;
        // A different scale per mesh gives each stream its own contents, so a job writing to the
        // wrong buffer shows up in the comparison.
        info.scale = float(m + 1);
        // The info dies at the end of the pass while its job may still be waiting; the job works
        // on the record made by CopySkinMeshInfo. That copy shares the source pointer, so the
        // source floats must live until EndSkinning.
        EXPECT_TRUE(device.SkinMesh(info, &vbos[size_t(m)]));
        EXPECT_TRUE(vbos[size_t(m)].IsVertexStreamMapped(0));
    }
    device.EndSkinning();
    std::vector<std::vector<uint8_t>> streams;
    for (const CpuFakeVBO& vbo : vbos)
    {
        EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
        streams.push_back(vbo.streamBytes[0]);
    }
    EXPECT_EQ(skinning.services.jobs.load(), kMeshes);
    EXPECT_EQ(skinning.services.released.load(), kMeshes);
    return streams;
}
} // namespace

TEST(GfxSkinning, StreamsAreIdenticalForAnyWorkerCount)
{
    const std::vector<std::vector<uint8_t>> none = SkinWith(0);
    const std::vector<std::vector<uint8_t>> three = SkinWith(3);
    EXPECT_EQ(none, three);
    float first[3];
    std::memcpy(first, none[1].data(), sizeof(first));
    // Mesh 1 has scale 2, so its float 1 is 0.37 * 2 + 1 = 1.74.
    EXPECT_EQ(first[1], 0.37f * 2.0f + 1.0f);
}

TEST(GfxSkinning, AnUnmappableVBOIsRefusedAndQueuesNothing)
{
    ScopedSkinning skinning;
    JobScheduler scheduler(2, JobScheduler::kDefaultGroupCount, -1);
    NullGfxDevice device;
    device.SetSkinningJobScheduler(&scheduler);
    CpuFakeVBO vbo;
    MakeStream(vbo, 4);
    vbo.mappable = false;
    const float source[4] = {1, 2, 3, 4};
    SkinMeshInfo info;
    info.source = source;
    info.count = 4;
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, &vbo));
    device.EndSkinning();
    EXPECT_EQ(skinning.services.jobs.load(), 0);
    // A refused mesh still has its record released once, though no job ran.
    EXPECT_EQ(skinning.services.released.load(), 1);

    // The null device's own VBO cannot be mapped either.
    VBO* nullVBO = device.CreateVBO();
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, nullVBO));
    device.EndSkinning();
    EXPECT_EQ(skinning.services.jobs.load(), 0);
    device.DeleteVBO(nullVBO);
}

TEST(GfxSkinning, WithoutAFreeGroupJobsRunOnTheCaller)
{
    ScopedSkinning skinning;
    JobScheduler scheduler(2, 1, -1);
    const int held = scheduler.BeginGroup(1); // the only group
    ASSERT_EQ(held, 0);
    NullGfxDevice device;
    device.SetSkinningJobScheduler(&scheduler);
    CpuFakeVBO vbo;
    MakeStream(vbo, 2);
    const float source[6] = {1, 2, 3, 4, 5, 6};
    SkinMeshInfo info;
    info.source = source;
    info.count = 6;
    info.scale = 2.0f;
    ScopedLogCapture log;
    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(info, &vbo));
    EXPECT_EQ(skinning.services.jobs.load(), 1); // already done, before EndSkinning
    device.EndSkinning();
    ASSERT_EQ(log.Count(), 1u);
    const std::string text = log.Texts()[0];
    EXPECT_EQ(text.substr(0, text.find('\n')), "JobScheduler: too many job groups");
    // The pattern for float 5 is 6 * 2 + 5 = 17.
    float out[6];
    std::memcpy(out, vbo.streamBytes[0].data(), sizeof(out));
    EXPECT_EQ(out[5], 6.0f * 2.0f + 5.0f);
    scheduler.WaitForGroup(held);
}

TEST(GfxSkinning, WithoutTheSkinningCodeNothingIsQueued)
{
    ScopedLogCapture log;
    NullGfxDevice device;
    CpuFakeVBO vbo;
    MakeStream(vbo, 1);
    SkinMeshInfo info;
    device.BeginSkinning(1);
    EXPECT_FALSE(device.SkinMesh(info, &vbo));
    device.EndSkinning();
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_EQ(log.Count(), 1u);
    const std::string text = log.Texts()[0];
    // Just the first line of the message is compared; the captured text may go on after it.
    EXPECT_EQ(text.substr(0, text.find('\n')), "CPU skinning is not available");
}
