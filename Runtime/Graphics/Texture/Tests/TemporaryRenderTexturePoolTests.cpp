/*
 * Drives a TemporaryRenderTexturePool through its public calls, with a fixture that gives each
 * test fresh capabilities, a 1024x768 camera and a new pool. Requests enter through GetTempBuffer,
 * come back through ReleaseTempBuffer, and leave the pool by AgeTempBuffers or ReleaseAll. Reuse
 * is told from creation by comparing pointers, instance IDs, the number in a texture's name and
 * the pool's counters. Capabilities and camera are installed by address for code outside the
 * fixture, so TearDown has to undo what SetUp installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
class TemporaryPoolTest : public TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        AllowRenderTextures(caps);
        caps.cubeRenderTextures = true;
        // The override receives the address of a fixture member, so TearDown has to withdraw it
        // before the fixture object goes away.
        OverrideRenderTextureCapsForTests(&caps);
        SetGraphicsCameraServices(&camera);
        pool = new TemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        // The pool is deleted first, while the camera, the capability override and the base
        // fixture are still in place for whatever its destructor destroys.
        delete pool;
        SetGraphicsCameraServices(nullptr);
        OverrideRenderTextureCapsForTests(nullptr);
        TextureFixture::TearDown();
    }
    // Puts anti-aliasing and flags ahead of depth and format, so a test can vary one property and
    // leave the rest equal. The read-write mode is fixed to the default; the sRGB test therefore
    // calls GetTempBuffer directly.
    RenderTexture* Get(int width, int height, int antiAliasing = 1, uint32_t flags = 0, int depth = 0,
                       int format = kRTFormatARGB32)
    {
        return pool->GetTempBuffer(width, height, depth, format, flags, kRTReadWriteDefault, antiAliasing);
    }
    // Looks the object up by ID because its pointer may already dangle. Callers take the ID before
    // the step that may destroy the texture.
    static bool Alive(int instanceID) { return Object::LookupInstanceID(instanceID) != nullptr; }

    RenderTextureCaps caps;
    TestCamera camera{1024, 768};
    TemporaryRenderTexturePool* pool = nullptr;
};

TEST_F(TemporaryPoolTest, RequestsAreMatchedReusedAndAged)
{
    // Reuse of the same request: the same texture, no new one created.
    RenderTexture* first = Get(256, 256);
    ASSERT_NE(first, nullptr);
    // The number in the name counts created textures, and it starts at 1 because every test has
    // its own pool.
    EXPECT_STREQ(first->GetName(), "TempBuffer 1");
    EXPECT_EQ(first->GetHideFlags(), 4);
    pool->ReleaseTempBuffer(first);
    EXPECT_EQ(Get(256, 256), first);
    EXPECT_EQ(pool->GetCreatedCount(), 1);

    // Differing only in anti-aliasing: a new texture.
    pool->ReleaseTempBuffer(first);
    // The first texture is free again here, so only the sample count, 2 against 1, can explain a
    // different result.
    RenderTexture* msaa = Get(256, 256, 2);
    EXPECT_NE(msaa, first);
    EXPECT_STREQ(msaa->GetName(), "TempBuffer 2");
    // Nor does the pool flag, the depth format or the format match another kind.
    EXPECT_NE(Get(256, 256, 1, kTempBufferPoolFlag), first);
    EXPECT_NE(Get(256, 256, 1, 0, 2), first);
    EXPECT_NE(Get(256, 256, 1, 0, 0, kRTFormatRHalf), first);
    // Five creations: the first texture, the anti-aliased one and the three mismatches above. The
    // first stayed free throughout and matched none of them.
    EXPECT_EQ(pool->GetCreatedCount(), 5);
}

TEST_F(TemporaryPoolTest, AFreeTextureSurvivesFifteenAgingStepsAndGoesOnTheSixteenth)
{
    RenderTexture* texture = Get(64, 64);
    const int id = texture->GetInstanceID();
    pool->ReleaseTempBuffer(texture);
    // Each call is one aging step. After fifteen the texture is still in the free list; the call
    // after the loop is the sixteenth and destroys it.
    for (int step = 0; step < 15; ++step)
        pool->AgeTempBuffers(15);
    EXPECT_TRUE(Alive(id));
    EXPECT_EQ(pool->GetFreeCount(), 1u);
    pool->AgeTempBuffers(15);
    EXPECT_FALSE(Alive(id));
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    // Aging with 0 (after a level load) drops every free texture; handed-out ones stay.
    RenderTexture* kept = Get(64, 64);
    // The first 64x64 texture is still handed out, so an equal request has to produce a second
    // one.
    RenderTexture* freed = Get(64, 64);
    const int freedID = freed->GetInstanceID();
    pool->ReleaseTempBuffer(freed);
    pool->AgeTempBuffers(0);
    EXPECT_FALSE(Alive(freedID));
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
}

TEST_F(TemporaryPoolTest, EdgeCases)
{
    struct Case
    {
        const char* what;
        int width, height, antiAliasing;
        uint32_t flags;
        bool cameraPresent;
        int expectWidth, expectHeight; // 0: null expected
    };
    // One side of zero or less makes both sides come from the camera. With -2 x 300 the width is
    // 1024 / 2 = 512 and the height is the full 768, the 300 being ignored; with 0 x -3 the result
    // is 1024 x 768 / 3 = 256. A cube needs equal power-of-two sides, which 1024x768 does not
    // give.
    const Case cases[] = {
        {"-2 x 300 against 1024x768: both sides from the camera", -2, 300, 1, 0, true, 512, 768},
        {"0 takes the camera's size", 0, -3, 1, 0, true, 1024, 256},
        {"no camera", -1, 100, 1, 0, false, 0, 0},
        {"cube 256x128", 256, 128, 1, kTempBufferCube, true, 0, 0},
        {"cube not a power of two", 100, 100, 1, kTempBufferCube, true, 0, 0},
        {"cube of camera size", 0, 0, 1, kTempBufferCube, true, 0, 0},
        {"cube 64", 64, 64, 1, kTempBufferCube, true, 64, 64},
        {"anti-aliasing 3", 64, 64, 3, 0, true, 0, 0},
        {"anti-aliasing 0", 64, 64, 0, 0, true, 0, 0},
        {"anti-aliasing 16", 64, 64, 16, 0, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The services hold a pointer to this same camera object, so the change takes effect for
        // the next request.
        camera.present = c.cameraPresent;
        ScopedLogCapture log;
        RenderTexture* texture = Get(c.width, c.height, c.antiAliasing, c.flags);
        // Refused requests return null silently; callers have to test the result instead of
        // relying on a log line.
        EXPECT_EQ(log.Count(), 0u);
        if (c.expectWidth == 0)
        {
            EXPECT_EQ(texture, nullptr);
            continue;
        }
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), c.expectWidth);
        EXPECT_EQ(texture->GetHeight(), c.expectHeight);
        EXPECT_EQ(texture->GetDimension(), (c.flags & kTempBufferCube) != 0 ? 4 : 2);
    }
}

TEST_F(TemporaryPoolTest, TheOldestMatchingFreeTextureIsReusedWithFreshSamplerSettings)
{
    RenderTexture* a = Get(32, 32);
    RenderTexture* b = Get(32, 32);
    // Settings away from the defaults are left on the texture before its release, so the values
    // read after reuse prove a reset.
    a->SetFilterMode(2);
    a->GetSettingsForWriting().m_Aniso = 9;
    // The release order is the reverse of the creation order. That way the test can tell "first
    // released" from "first created".
    pool->ReleaseTempBuffer(b);
    pool->ReleaseTempBuffer(a);
    ASSERT_TRUE(b->Create());
    // Create has made its own device calls; clearing them leaves just those caused by the reuse
    // below.
    device.ClearCalls();
    // b went back first: it comes out first.
    EXPECT_EQ(Get(32, 32, 1, kTempBufferNoRestore), b);
    EXPECT_TRUE(b->GetNoRestoreHint());
    EXPECT_EQ(device.Calls("DiscardContents").size(), 2u);
    EXPECT_EQ(Get(32, 32), a);
    EXPECT_EQ(a->GetFilterMode(), 1);
    EXPECT_EQ(a->GetWrapMode(), 1);
    EXPECT_EQ(a->GetSettings().m_Aniso, 0);
    EXPECT_FALSE(a->GetNoRestoreHint());
}

TEST_F(TemporaryPoolTest, ReleasesOfTexturesNotHandedOutAreReportedAndChangeNothing)
{
    RenderTexture* texture = Get(16, 16);
    // This call precedes the log capture, so the messages counted below come from the double
    // release and the foreign texture alone.
    pool->ReleaseTempBuffer(nullptr);
    pool->ReleaseTempBuffer(texture);
    ScopedLogCapture log;
    pool->ReleaseTempBuffer(texture);
    auto* foreign = static_cast<RenderTexture*>(
        Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    pool->ReleaseTempBuffer(foreign);
    EXPECT_EQ(Lines(log), (std::vector<std::string>(
                              2, "Attempting to release RenderTexture that were not gotten as a temp buffer")));
    // Still one entry: the second release did not add a duplicate, and the foreign texture was not
    // adopted.
    EXPECT_EQ(pool->GetFreeCount(), 1u);

    // A free texture destroyed elsewhere never matches and simply ages out.
    DestroySingleObject(texture);
    RenderTexture* fresh = Get(16, 16);
    ASSERT_NE(fresh, nullptr);
    // The free entry of the destroyed texture had the right size but could not serve, so a second
    // texture was created.
    EXPECT_EQ(pool->GetCreatedCount(), 2);
    for (int step = 0; step < 16; ++step)
        pool->AgeTempBuffers(15);
    EXPECT_EQ(pool->GetFreeCount(), 0u);

    // ReleaseAll destroys handed-out and free textures.
    const int freshID = fresh->GetInstanceID();
    RenderTexture* other = Get(8, 8);
    const int otherID = other->GetInstanceID();
    // One texture is now free and the other still handed out, so ReleaseAll meets both kinds.
    pool->ReleaseTempBuffer(other);
    pool->ReleaseAll();
    EXPECT_FALSE(Alive(freshID));
    EXPECT_FALSE(Alive(otherID));
    EXPECT_EQ(pool->GetHandedOutCount(), 0u);
}

TEST_F(TemporaryPoolTest, DefaultFormatsAreResolvedAndSRGBFollowsTheColourSpace)
{
    RenderTexture* texture = pool->GetTempBuffer(8, 8, 0, kRTFormatDefault, 0, kRTReadWriteSRGB, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetColorFormat(), device.GetDefaultRTFormat());
    RenderTexture* hdr = pool->GetTempBuffer(8, 8, 0, kRTFormatDefaultHDR, 0, kRTReadWriteDefault, 1);
    EXPECT_EQ(hdr->GetColorFormat(), device.GetDefaultHDRRTFormat());
    // Gamma colour space: an sRGB request never finds a free texture.
    pool->ReleaseTempBuffer(texture);
    EXPECT_NE(pool->GetTempBuffer(8, 8, 0, kRTFormatDefault, 0, kRTReadWriteSRGB, 1), texture);
    // The linear request does find it: the texture made for the sRGB request is treated as linear
    // in this colour space.
    EXPECT_EQ(pool->GetTempBuffer(8, 8, 0, kRTFormatDefault, 0, kRTReadWriteLinear, 1), texture);
}

TEST_F(TemporaryPoolTest, AFrameOfRequestsAfterWarmUpDoesNotReachTheHeap)
{
    // Three different sizes are in use per frame, the last being 1024 / 2 by 768 / 2 = 512x384.
    // Each frame ends with one aging step, so the textures last through 101 frames only because
    // reuse starts their age afresh.
    const auto frame = [this]
    {
        RenderTexture* a = Get(128, 128);
        RenderTexture* b = Get(64, 64, 1, kTempBufferNoRestore);
        RenderTexture* c = Get(-2, -2);
        pool->ReleaseTempBuffer(c);
        pool->ReleaseTempBuffer(b);
        pool->ReleaseTempBuffer(a);
        pool->AgeTempBuffers(15);
    };
    // The warm-up frame creates the three textures and the pool's bookkeeping storage; the
    // baselines have to be taken after it.
    frame();
    MemoryManager& memory = GetMemoryManager();
    const int64_t poolBlocks = memory.GetAllocationCount(kMemPoolAlloc);
    const int64_t objectBlocks = memory.GetAllocationCount(kMemBaseObject);
    // The node pools' bubbles are counted here (the warm-up made them).
    EXPECT_GT(poolBlocks, 0);
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_EQ(memory.GetAllocationCount(kMemPoolAlloc), poolBlocks);
    EXPECT_EQ(memory.GetAllocationCount(kMemBaseObject), objectBlocks);
    EXPECT_EQ(pool->GetCreatedCount(), 3);
}
} // namespace
