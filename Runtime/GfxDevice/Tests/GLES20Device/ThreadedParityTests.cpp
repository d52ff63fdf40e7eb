// The threaded device over the ES 2.0 back end: the shared parity script through the back end itself,
// through the client whose worker thread owns the context, and through the client without a worker
// thread gives byte-identical read-backs and equal draw counts.

#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/OpenGLES20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/DeviceTestSupport.h"
#include "Runtime/GfxDevice/Tests/GLES20Device/ThreadedParityScript.h"

namespace
{
// The layer drawable's records, registered as the back buffer of each device the factory makes.
RenderSurfaceGLES2* s_BackColor = nullptr;
RenderSurfaceGLES2* s_BackDepth = nullptr;

GfxDevice* MakeES2WithBackBuffer()
{
    GfxDevice* device = CreateGfxDeviceGLES20();
    if (device == nullptr)
        return nullptr;
    GfxDevice* previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    s_BackColor = CreateColorSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true, 1,
                                          true);
    s_BackDepth = CreateDepthSurfaceGLES2(nullptr, 0, 0, EglTestContext::kWidth, EglTestContext::kHeight, true, 1,
                                          true);
    RegisterSurfaceFramebufferGLES2(s_BackColor, s_BackDepth, EglTestContext::Get().GetLayerFramebuffer());
    SetBackbufferSurfacesGLES2(s_BackColor, s_BackDepth);
    SetGfxDevice(previous);
    return device;
}

class ThreadedES2Parity : public ThreadedParityTest
{
protected:
    ThreadedES2Parity() : ThreadedParityTest(kGfxRendererOpenGLES20) {}
    void SetUp() override
    {
        GLTest::SetUp();
        if (!IsES2())
            GTEST_SKIP() << "the ES 2.0 device runs on an ES 2.0 context";
        InstallServices(2);
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, MakeES2WithBackBuffer);
    }
    void TearDown() override
    {
        SetGfxDeviceFactoryForTests(kGfxRendererOpenGLES20, nullptr);
        ThreadedParityTest::TearDown();
    }
    void DestroyBackBufferRecords() override
    {
        DestroySurfaceRecordGLES2(s_BackColor);
        DestroySurfaceRecordGLES2(s_BackDepth);
        s_BackColor = s_BackDepth = nullptr;
    }
};
} // namespace

TEST_F(ThreadedES2Parity, TheWorkerThreadReadsBackWhatTheDirectDeviceReadsBack)
{
    const ParityReadbacks direct = RunDirect();
    ASSERT_EQ(direct.screens.size(), 3u);
    // The script does something: the scissored clear, the grab and the sub-upload are all visible.
    const auto pixel = [](const std::vector<uint8_t>& image, int width, int x, int y) {
        return &image[(size_t(y) * size_t(width) + size_t(x)) * 4];
    };
    EXPECT_EQ(pixel(direct.screens[0], 64, 8, 15)[0], 255);     // the scissored clear
    EXPECT_NEAR(pixel(direct.screens[0], 64, 56, 56)[2], 128, 1); // the display list's quad, frame 0
    EXPECT_NEAR(pixel(direct.screens[0], 64, 56, 56)[0], 64, 1);
    EXPECT_NEAR(pixel(direct.screens[2], 64, 56, 56)[0], 191, 1); // ... frame 2, its new global value
    EXPECT_NEAR(pixel(direct.screens[0], 64, 16, 16)[0], 64, 1);  // the fixed-function quad
    EXPECT_NEAR(pixel(direct.screens[0], 64, 48, 16)[0], 255, 1); // the GLSL quad
    EXPECT_NEAR(pixel(direct.screens[0], 64, 48, 16)[1], 64, 1);
    EXPECT_EQ(pixel(direct.targets[1], 32, 25, 25)[1], uint8_t(5 * 29));
    EXPECT_EQ(pixel(direct.targets[1], 32, 30, 2)[2], 255); // the clear's blue outside grab and upload
    for (bool ok : direct.results)
        EXPECT_TRUE(ok);
    // The fixed-function, GLSL, immediate, static (one), dynamic (one), chunk and list draws of three
    // frames, and the list's run when it was recorded.
    EXPECT_GE(direct.drawCalls, 3 * 7);

    const ParityReadbacks threaded = RunClient(kGfxCreateThreaded, 64 * 1024);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    EXPECT_EQ(handOver.presents.load(), 6);
}

TEST_F(ThreadedES2Parity, TheDefaultRingAndTheNoThreadModeGiveTheSameFrames)
{
    const ParityReadbacks direct = RunDirect();
    const ParityReadbacks threaded = RunClient(kGfxCreateThreaded, 0);
    EXPECT_TRUE(workerHadThread);
    ExpectSame(direct, threaded);
    const ParityReadbacks inline_ = RunClient(kGfxCreateThreaded | kGfxCreateNoWorkerThread, 0);
    EXPECT_FALSE(workerHadThread);
    ExpectSame(direct, inline_);
}
