// The threaded device over the ES 3.0 back end: the shared parity script through the back end itself,
// through the client whose worker thread owns the context, and through the client without a worker
// thread gives byte-identical read-backs and equal draw counts; GPU skinning through the client's
// skinning records lands in the worker's buffers exactly as the back end's own skinning does.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES30/DataBufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/FramebufferGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/TransformFeedbackSkinningGLES30.h"
#include "Runtime/GfxDevice/OpenGLES30/VBOGLES30.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/ThreadedParityScript.h"
#include "Runtime/GfxDevice/Tests/PatternSkinning.h"
#include "Runtime/GfxDevice/Tests/Support/LayerDrawable.h"
#include "Runtime/GfxDevice/Threaded/GfxClientRecords.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/Threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/Threaded/ThreadedVBO.h"

namespace
{
// The layer drawable's renderbuffers (looked up on the test thread) and the records made of them for each
// device the factory makes, on whichever thread makes it.
GLuint s_RigColor = 0;
GLuint s_RigDepth = 0;
RenderSurfaceHandle s_BackColor = nullptr;
RenderSurfaceHandle s_BackDepth = nullptr;

GfxDevice* MakeES3WithBackBuffer()
{
    GfxDevice* device = CreateGfxDeviceGLES30();
    if (device == nullptr)
        return nullptr;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_BackColor = CreateColorSurfaceGLES30(nullptr, 0, s_RigColor, EglTestContext::kWidth, EglTestContext::kHeight,
                                           true, 1, true);
    s_BackDepth = CreateDepthSurfaceGLES30(nullptr, 0, s_RigDepth, EglTestContext::kWidth, EglTestContext::kHeight,
                                           true, 1, true);
    RegisterSurfaceFramebufferGLES30(s_BackColor, s_BackDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES30(s_BackColor, s_BackDepth);
    SetGfxDevice(previous);
    return device;
}

class ThreadedES3Parity : public ThreadedParityTest
{
protected:
    ThreadedES3Parity() : ThreadedParityTest(kGfxRendererOpenGLES30) {}
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsES2())
            GTEST_SKIP() << "the ES 3.0 device runs on an ES 3 context";
        s_RigColor = LayerRenderbuffer(GL_COLOR_ATTACHMENT0);
        s_RigDepth = LayerRenderbuffer(GL_DEPTH_ATTACHMENT);
        InstallServices(3);
        SetProgramTag("!!GLES3");
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES30, MakeES3WithBackBuffer);
    }
    void TearDown() override
    {
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES30, nullptr);
        ThreadedParityTest::TearDown();
    }
    void DestroyBackBufferRecords() override
    {
        DestroySurfaceGLES30(s_BackColor);
        DestroySurfaceGLES30(s_BackDepth);
        s_BackColor = s_BackDepth = nullptr;
    }
};
} // namespace

TEST_F(ThreadedES3Parity, TheWorkerThreadReadsBackWhatTheDirectDeviceReadsBack)
{
    const ParityReadbacks direct = RunDirect();
    ASSERT_EQ(direct.screens.size(), 3u);
    const auto pixel = [](const std::vector<uint8_t>& image, int width, int x, int y) {
        return &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
    };
    // The script draws on this back end too: the scissored clear, the list's quad with each frame's
    // global colour, the fixed-function quad (also after the textures of the frames before), the GLSL
    // quad with each frame's material colour, the sub-upload into the render texture.
    EXPECT_EQ(pixel(direct.screens[0], 64, 8, 15)[0], 255);
    EXPECT_NEAR(pixel(direct.screens[0], 64, 56, 56)[0], 64, 1);
    EXPECT_NEAR(pixel(direct.screens[2], 64, 56, 56)[0], 191, 1);
    EXPECT_NEAR(pixel(direct.screens[0], 64, 16, 16)[0], 64, 1);
    EXPECT_NEAR(pixel(direct.screens[1], 64, 16, 16)[0], 128, 1);
    EXPECT_NEAR(pixel(direct.screens[0], 64, 48, 16)[1], 64, 1);
    EXPECT_NEAR(pixel(direct.screens[2], 64, 48, 16)[1], 191, 1);
    EXPECT_EQ(pixel(direct.targets[1], 32, 25, 25)[1], uint8_t(5 * 29));
    for (bool ok : direct.results)
        EXPECT_TRUE(ok);
    EXPECT_GE(direct.drawCalls, 3 * 7);

    const ParityReadbacks threaded = RunClient(kGfxCreateThreaded, 64 * 1024);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    EXPECT_EQ(handOver.presents.load(), 6);
}

TEST_F(ThreadedES3Parity, TheDefaultRingAndTheNoThreadModeGiveTheSameFrames)
{
    const ParityReadbacks direct = RunDirect();
    const ParityReadbacks threaded = RunClient(kGfxCreateThreaded, 0);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    const ParityReadbacks inline_ = RunClient(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 0);
    EXPECT_FALSE(workerHadThread);
    ExpectSame(direct, inline_);
}

namespace
{
struct SkinSource
{
    float position[3];
    float normal[3];
};
struct SkinInfluence
{
    float weights[2];
    int32_t indices[2];
};
const SkinSource kSkinVertices[4] = {
    {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
    {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    {{0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 1.0f}},
    {{-1.0f, 2.0f, 0.5f}, {0.6f, 0.8f, 0.0f}},
};
const SkinInfluence kSkinInfluences[4] = {
    {{1.0f, 0.0f}, {0, 1}},
    {{0.0f, 1.0f}, {0, 1}},
    {{0.25f, 0.75f}, {0, 1}},
    {{0.5f, 0.5f}, {1, 0}},
};

Matrix4x4f SkinBone(float c, float s, float tx, float ty, float tz)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    m.SetPosition(Vector3f(tx, ty, tz));
    return m;
}

// The bytes of stream 0 of a real VBO (context current on this thread).
std::vector<uint8_t> StreamBytes(VBO* vbo, size_t bytes)
{
    std::vector<uint8_t> out(bytes, 0xCD);
    auto* gl = static_cast<GLES3VBO*>(vbo);
    if (gl == nullptr)
        return out;
    const DataBufferGLES30* buffer = gl->GetStreamBuffer(0, gl->GetCurrentSlot(0));
    if (buffer == nullptr)
        return out;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetName());
    if (const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT))
        std::memcpy(out.data(), mapped, bytes);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return out;
}

// Two frames of skinning of one object through a device's skinning operations: the source given once
// (from a copy the caller overwrites as soon as the call returns), new bone poses each frame, the
// destination's stream read after each frame.
std::vector<std::vector<uint8_t>> SkinFrames(GfxDevice& device, GfxDeviceClient* client)
{
    std::vector<std::vector<uint8_t>> out;
    VBO* destination = device.CreateVBO();
    VertexBufferData layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.channels[1] = ChannelInfo{0, 12, 0, 3};
    layout.streams[0] = StreamInfo{3u, 0, 24};
    layout.vertexCount = 4;
    destination->UpdateVertexData(layout);

    GPUSkinningInfo* info = device.CreateGPUSkinningInfo();
    EXPECT_NE(info, nullptr);
    if (info == nullptr)
    {
        device.DeleteVBO(destination);
        return out;
    }
    info->SetVertexCount(4);
    info->SetChannelMap(3u);
    info->SetStride(24);
    info->SetBonesPerVertex(2);
    info->SetDestVBO(destination);
    EXPECT_EQ(info->GetDestVBO(), destination);
    EXPECT_EQ(info->GetVertexCount(), 4);
    EXPECT_EQ(info->GetBonesPerVertex(), 2);

    std::vector<SkinSource> vertices(std::begin(kSkinVertices), std::end(kSkinVertices));
    std::vector<SkinInfluence> influences(std::begin(kSkinInfluences), std::end(kSkinInfluences));
    device.UpdateSkinSourceData(info, vertices.data(), influences.data(), false);
    // The caller's memory is its own again once the call returns.
    std::memset(vertices.data(), 0x7F, vertices.size() * sizeof(SkinSource));
    std::memset(influences.data(), 0x7F, influences.size() * sizeof(SkinInfluence));

    for (int frame = 0; frame < 2; ++frame)
    {
        Matrix4x4f bones[2] = {SkinBone(0.5f, 0.75f, 1.0f, 2.0f + float(frame), 3.0f),
                               SkinBone(-0.25f, -1.5f, -0.5f, 0.25f, 2.0f - float(frame))};
        device.UpdateSkinBonePoses(info, 2, bones);
        // The poses travel by value: changing them after the call changes nothing.
        bones[0] = SkinBone(9.0f, 9.0f, 9.0f, 9.0f, 9.0f);
        device.SkinOnGPU(info, true);
        if (client != nullptr)
        {
            client->FinishRendering();
            client->AcquireThreadOwnership();
            out.push_back(StreamBytes(static_cast<ThreadedVBO*>(destination)->GetRealVBO(), 4 * 24));
            client->ReleaseThreadOwnership();
        }
        else
            out.push_back(StreamBytes(destination, 4 * 24));
    }
    device.DeleteGPUSkinningInfo(info);
    device.DeleteVBO(destination);
    return out;
}

// Two frames of CPU skinning of one object into a device VBO, new poses (here: scales) each frame, the
// VBO's stream read after each frame; then a skin into the caller's own memory.
std::vector<std::vector<uint8_t>> CpuSkinFrames(GfxDevice& device, GfxDeviceClient* client)
{
    std::vector<std::vector<uint8_t>> out;
    VBO* destination = device.CreateVBO();
    const std::vector<uint8_t> zeros(4 * 12, 0);
    VertexBufferData layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    layout.streams[0] = StreamInfo{1u, 0, 12};
    layout.vertexCount = 4;
    layout.data = zeros.data();
    layout.dataSize = uint32_t(zeros.size());
    destination->UpdateVertexData(layout);
    float source[12];
    for (int i = 0; i < 12; ++i)
        source[i] = float(i) * 0.25f - 1.0f;
    for (int frame = 0; frame < 2; ++frame)
    {
        SkinMeshInfo info;
        info.source = source;
        info.count = 12;
        info.scale = 1.5f + float(frame);
        device.BeginSkinning(1);
        EXPECT_TRUE(device.SkinMesh(info, destination));
        device.EndSkinning();
        if (client != nullptr)
        {
            client->FinishRendering();
            client->AcquireThreadOwnership();
            out.push_back(StreamBytes(static_cast<ThreadedVBO*>(destination)->GetRealVBO(), 4 * 12));
            client->ReleaseThreadOwnership();
        }
        else
            out.push_back(StreamBytes(destination, 4 * 12));
    }
    std::vector<float> own(12, 0.0f);
    SkinMeshInfo toMemory;
    toMemory.source = source;
    toMemory.count = 12;
    toMemory.scale = -2.0f;
    toMemory.destination = own.data();
    device.BeginSkinning(1);
    EXPECT_TRUE(device.SkinMesh(toMemory, nullptr));
    device.EndSkinning();
    out.emplace_back(reinterpret_cast<const uint8_t*>(own.data()), reinterpret_cast<const uint8_t*>(own.data() + 12));
    device.DeleteVBO(destination);
    return out;
}

class ThreadedES3Skinning : public ThreadedES3Parity
{
};
} // namespace

TEST_F(ThreadedES3Skinning, TheWorkerSkinsIntoTheProxysBufferWhatTheDirectDeviceSkins)
{
    std::vector<std::vector<uint8_t>> direct;
    {
        ScopedLogCapture quiet;
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, kGfxCreateDirect, 0, nullptr);
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        direct = SkinFrames(*device, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        DestroyBackBufferRecords();
    }
    ASSERT_EQ(direct.size(), 2u);
    // Skinned, and differently per frame: vertex 0 follows bone 0 alone, (0.5 + 1, 0.75 + 2 + frame, 3).
    float first[3];
    std::memcpy(first, direct[0].data(), sizeof(first));
    EXPECT_FLOAT_EQ(first[0], 1.5f);
    EXPECT_FLOAT_EQ(first[1], 2.75f);
    EXPECT_FLOAT_EQ(first[2], 3.0f);
    EXPECT_NE(direct[0], direct[1]);

    for (uint32_t flags : {uint32_t(kGfxCreateThreaded), uint32_t(kGfxCreateThreaded | kGfxCreateNoWorkerThread)})
    {
        SCOPED_TRACE(flags);
        ScopedLogCapture quiet;
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, flags, 0, nullptr);
        ASSERT_NE(device, nullptr);
        auto* client = static_cast<GfxDeviceClient*>(device);
        SetGfxDevice(client);
        // The client hands out its own record around the back end's.
        GPUSkinningInfo* probe = client->CreateGPUSkinningInfo();
        ASSERT_NE(dynamic_cast<ClientGPUSkinningInfo*>(probe), nullptr);
        client->DeleteGPUSkinningInfo(probe);
        const std::vector<std::vector<uint8_t>> threaded = SkinFrames(*client, client);
        SetGfxDevice(nullptr);
        KAVRA_DELETE(client, kMemGfxDevice);
        DestroyBackBufferRecords();
        EXPECT_EQ(threaded, direct);
    }
}

// The client makes a skin's record on the calling thread and its worker frees it later: skins made
// while the worker frees earlier ones share the back end's list of live skins with it.
TEST_F(ThreadedES3Skinning, SkinsMadeWhileTheWorkerFreesEarlierOnesAllComeAndGo)
{
    ScopedLogCapture quiet;
    GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded, 0, nullptr);
    ASSERT_NE(device, nullptr);
    auto* client = static_cast<GfxDeviceClient*>(device);
    SetGfxDevice(client);
    std::vector<GPUSkinningInfo*> kept;
    for (int round = 0; round < 400; ++round)
    {
        GPUSkinningInfo* info = client->CreateGPUSkinningInfo();
        ASSERT_NE(info, nullptr);
        if (round % 8 == 0)
            kept.push_back(info);
        else
            client->DeleteGPUSkinningInfo(info);
    }
    client->FinishRendering();
    for (GPUSkinningInfo* info : kept)
        client->DeleteGPUSkinningInfo(info);
    client->WaitOnCPUFence(client->InsertCPUFence());
    SetGfxDevice(nullptr);
    KAVRA_DELETE(client, kMemGfxDevice);
    DestroyBackBufferRecords();
}

TEST_F(ThreadedES3Skinning, SourceDataInsideARecordingIsReadAtOnceAndFailsTheRecording)
{
    ScopedLogCapture quiet;
    GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded, 0, nullptr);
    ASSERT_NE(device, nullptr);
    auto* client = static_cast<GfxDeviceClient*>(device);
    SetGfxDevice(client);
    GPUSkinningInfo* info = client->CreateGPUSkinningInfo();
    ASSERT_NE(info, nullptr);
    info->SetVertexCount(4);
    info->SetChannelMap(3u);
    info->SetStride(24);
    info->SetBonesPerVertex(2);
    ASSERT_TRUE(client->BeginRecording());
    {
        // The caller's arrays are gone before the recording ends: the worker has read them already.
        std::vector<SkinSource> vertices(std::begin(kSkinVertices), std::end(kSkinVertices));
        std::vector<SkinInfluence> influences(std::begin(kSkinInfluences), std::end(kSkinInfluences));
        client->UpdateSkinSourceData(info, vertices.data(), influences.data(), false);
    }
    GfxDisplayList* list = reinterpret_cast<GfxDisplayList*>(uintptr_t(1));
    EXPECT_FALSE(client->EndRecording(&list));
    EXPECT_EQ(list, nullptr);
    client->FinishRendering();
    client->AcquireThreadOwnership();
    const auto* real = static_cast<const TransformFeedbackSkinningInfo*>(static_cast<ClientGPUSkinningInfo*>(info)->GetReal());
    EXPECT_NE(real->GetSourceBuffer(), 0u);
    client->ReleaseThreadOwnership();
    client->DeleteGPUSkinningInfo(info);
    client->FinishRendering();
    SetGfxDevice(nullptr);
    KAVRA_DELETE(client, kMemGfxDevice);
    DestroyBackBufferRecords();
}

TEST_F(ThreadedES3Skinning, PosesThatCanNeverFitTheRingAreRefusedAndTheStreamGoesOn)
{
    ScopedLogCapture log;
    GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, kGfxCreateThreaded, 64 * 1024, nullptr);
    ASSERT_NE(device, nullptr);
    auto* client = static_cast<GfxDeviceClient*>(device);
    SetGfxDevice(client);
    GPUSkinningInfo* info = client->CreateGPUSkinningInfo();
    ASSERT_NE(info, nullptr);
    // 600 poses are 38 400 bytes, more than half of the 64 KiB ring.
    std::vector<Matrix4x4f> poses(600, SkinBone(1.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    const size_t before = log.Count();
    client->UpdateSkinBonePoses(info, int(poses.size()), poses.data());
    ASSERT_EQ(log.Count(), before + 1);
    EXPECT_NE(log.Texts().back().find("do not fit the command ring"), std::string::npos);
    // What follows still reads: a fence through the worker comes back.
    client->DeleteGPUSkinningInfo(info);
    client->WaitOnCPUFence(client->InsertCPUFence());
    client->FinishRendering();
    SetGfxDevice(nullptr);
    KAVRA_DELETE(client, kMemGfxDevice);
    DestroyBackBufferRecords();
}

TEST_F(ThreadedES3Skinning, CpuSkinsThroughTheWorkerLandInTheBufferTheDirectDeviceFills)
{
    ScopedPatternSkinning skinning;
    std::vector<std::vector<uint8_t>> direct;
    {
        ScopedLogCapture quiet;
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, kGfxCreateDirect, 0, nullptr);
        ASSERT_NE(device, nullptr);
        SetGfxDevice(device);
        direct = CpuSkinFrames(*device, nullptr);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        delete device;
        DestroyBackBufferRecords();
    }
    ASSERT_EQ(direct.size(), 3u);
    float first[3];
    std::memcpy(first, direct[0].data(), sizeof(first));
    EXPECT_EQ(first[2], (2.0f * 0.25f - 1.0f) * 1.5f + 2.0f); // source * scale + index
    EXPECT_NE(direct[0], direct[1]);
    EXPECT_EQ(skinning.services.jobs.load(), 3);

    for (uint32_t flags : {uint32_t(kGfxCreateThreaded), uint32_t(kGfxCreateThreaded | kGfxCreateNoWorkerThread)})
    {
        SCOPED_TRACE(flags);
        ScopedLogCapture quiet;
        skinning.services.released.store(0);
        GfxDevice* device = CreateGfxDevice(kGfxRendererOpenGLES30, flags, 0, nullptr);
        ASSERT_NE(device, nullptr);
        auto* client = static_cast<GfxDeviceClient*>(device);
        SetGfxDevice(client);
        const std::vector<std::vector<uint8_t>> threaded = CpuSkinFrames(*client, client);
        SetGfxDevice(nullptr);
        KAVRA_DELETE(client, kMemGfxDevice);
        DestroyBackBufferRecords();
        EXPECT_EQ(threaded, direct);
        EXPECT_EQ(skinning.services.released.load(), 3); // each job's memory freed once
    }
}
