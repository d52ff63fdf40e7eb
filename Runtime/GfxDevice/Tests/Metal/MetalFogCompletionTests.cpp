// The fog records under a GPU that completes frames late, and the completed-frame index written by the
// Metal layer's thread while the main thread reads it.

#include <atomic>
#include <thread>

#include "Runtime/Foundation/Math/Half.h"
#include "Runtime/GfxDevice/Tests/Metal/MetalDeviceTestSupport.h"

namespace
{
using MetalFog = MetalDeviceFixture;
using MetalCompletion = MetalDeviceFixture;

GfxFogParams Fog(int mode, float density, float start = 0.0f, float end = 10.0f)
{
    GfxFogParams fog{};
    fog.mode = mode;
    fog.color = Vector4f(0.5f, 0.25f, 1.0f, 1.0f);
    fog.start = start;
    fog.end = end;
    fog.density = density;
    return fog;
}

TEST_F(MetalFog, EqualValuesWriteOneRecordAndTheFirstLandsAtOffset32)
{
    device->EnableFog(Fog(1, 0.5f, 2.0f, 6.0f));
    device->EnableFog(Fog(1, 0.5f, 2.0f, 6.0f));
    EXPECT_EQ(device->GetFogOffset(), 32u);
    const uint8_t* record = static_cast<const uint8_t*>(device->GetFogBuffer().contents()) + 32;
    float params[4];
    std::memcpy(params, record, 16);
    EXPECT_EQ(params[0], 0.5f * 1.2011224f);
    EXPECT_EQ(params[1], 0.5f * 1.442695f);
    EXPECT_EQ(params[2], -1.0f / 4.0f);
    EXPECT_EQ(params[3], 6.0f / 4.0f);
    uint16_t halves[4];
    std::memcpy(halves, record + 16, 8);
    EXPECT_EQ(halves[0], FloatToHalf(GetFloatToHalfTables(), 0.5f));
    EXPECT_EQ(halves[2], FloatToHalf(GetFloatToHalfTables(), 1.0f));
    EXPECT_EQ(device->GetFogBuffer().label(), "FogConstantBuffer");
    EXPECT_EQ(device->GetFogMode(), 1);
    device->DisableFog();
    EXPECT_EQ(device->GetFogMode(), 0);
}

// With every frame completed, the 1024-record ring wraps in place: the 1024th change is at offset 0.
TEST_F(MetalFog, TheRingWrapsInPlaceOnceItsFramesHaveCompleted)
{
    StartFrame();
    EndFrame();
    StartFrame();
    const MetalBuffer first = device->GetFogBuffer();
    for (int i = 1; i <= 1024; ++i)
        device->EnableFog(Fog(2, float(i)));
    EXPECT_EQ(device->GetFogOffset(), 0u);
    EXPECT_EQ(device->GetFogBuffer(), first);
    EndFrame();
}

// A slow GPU: frames stay in flight, so no record they may read is written again; the ring goes on in a
// fresh buffer and the old one keeps its bytes.
TEST_F(MetalFog, NoRecordIsRewrittenWhileItsFrameIsInFlight)
{
    MetalShimTesting::SetCompletionDelay([](const MetalCommandBuffer&) { return MetalShimDelay::HoldQueue; });
    struct Written
    {
        MetalBuffer buffer;
        uint64_t offset;
        std::vector<uint8_t> bytes;
    };
    std::vector<Written> written;
    int change = 0;
    for (int f = 0; f < 3; ++f)
    {
        StartFrame();
        for (int i = 0; i < 500; ++i)
        {
            device->EnableFog(Fog(3, float(++change)));
            const auto* base = static_cast<const uint8_t*>(device->GetFogBuffer().contents());
            written.push_back({device->GetFogBuffer(), device->GetFogOffset(),
                               std::vector<uint8_t>(base + device->GetFogOffset(), base + device->GetFogOffset() + 32)});
        }
        EndFrame(false);
    }
    EXPECT_EQ(MetalShimTesting::HeldCount(), 3u);
    EXPECT_EQ(MetalGetCompletedFrameIndex(), -1);
    for (const Written& w : written)
    {
        const auto* base = static_cast<const uint8_t*>(w.buffer.contents());
        EXPECT_EQ(std::memcmp(base + w.offset, w.bytes.data(), 32), 0) << w.offset;
    }
    EXPECT_NE(written.front().buffer, written.back().buffer);
    MetalShimTesting::ReleaseDelayed();
    for (MetalCommandBuffer& buffer : inFlight)
        buffer.waitUntilCompleted();
    EXPECT_EQ(MetalGetCompletedFrameIndex(), frame);
}

// Frames complete on the layer's thread, every third one late, while the main thread reads the index: it
// never passes the frame held back, and reaches the last one once everything completed.
TEST_F(MetalCompletion, TheCompletedFrameIndexIsReadRaceFreeWhileFramesComplete)
{
    int flip = 0;
    MetalShimTesting::SetCompletionDelay([&flip](const MetalCommandBuffer&) {
        return (flip++ % 3) == 0 ? MetalShimDelay::LetLaterPass : MetalShimDelay::None;
    });
    std::vector<int> seen;
    for (int f = 0; f < 40; ++f)
    {
        StartFrame();
        device->Clear(kGfxClearColor, ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        EndFrame(false);
        seen.push_back(MetalGetCompletedFrameIndex());
        (void)MetalIsFrameInFlight(frame);
    }
    // Frame 1 is held back while later ones complete: none of them may be reported before it.
    for (size_t i = 0; i < inFlight.size(); ++i)
        if (i % 3 != 0)
            inFlight[i].waitUntilCompleted();
    EXPECT_LT(MetalGetCompletedFrameIndex(), 1);
    EXPECT_TRUE(MetalIsFrameInFlight(1));
    MetalShimTesting::ReleaseDelayed();
    for (MetalCommandBuffer& buffer : inFlight)
        buffer.waitUntilCompleted();
    for (int value : seen)
        EXPECT_LT(value, 1);
    EXPECT_EQ(MetalGetCompletedFrameIndex(), 40);
    EXPECT_FALSE(MetalIsFrameInFlight(40));
}
} // namespace
