/*
 * Applies grab passes against a recording device and checks which render texture ends up in the
 * global property sheet, how large it is and how often the screen is really copied. The fixture
 * sets up the temporary pool, the shader system and the camera that a pass draws on; each test
 * then applies passes and reads the result back by property name. Two counters tell a new copy
 * from a reused texture: the running grab count and the pool's handed-out count. Releasing the
 * grab textures stands for the end of a frame and returns them to the pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace Surfex;

namespace
{
// The object model with the texture classes, a recording device, render textures allowed, the temporary
// pool, the shader system and a fake current camera.
class GrabPassTest : public texturetest::TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        texturetest::AllowRenderTextures(caps);
        caps.sizeSupported = [](int, int, int, int) { return true; };
        // This override and the camera services below take the addresses of fixture members, so
        // TearDown puts null back before those members are destroyed.
        OverrideRenderTextureCapsForTests(&caps);
        InitializeShaderSystem();
        CreateTemporaryRenderTexturePool();
        SetGraphicsCameraServices(&camera);
    }
    void TearDown() override
    {
        // The grab textures go back first, while the pool that lent them still exists.
        Pass::ReleaseGrabTextures();
        for (Pass* pass : passes)
            pass->Release();
        SetGraphicsCameraServices(nullptr);
        ReleaseTemporaryRenderTexturePool();
        CleanupShaderSystem();
        OverrideRenderTextureCapsForTests(nullptr);
        TextureFixture::TearDown();
    }

    // The fixture keeps the pass in its list and drops the reference in TearDown, so a test must
    // not release it. Without a name the pass grabs into "_GrabTexture".
    Pass& GrabPass(const char* textureName = nullptr)
    {
        Pass* pass = KAVRA_NEW(Pass, kMemShader)(kPassGrab);
        if (textureName != nullptr)
            pass->SetGrabTextureName(ShaderPropertyName::Init(textureName));
        passes.push_back(pass);
        return *pass;
    }
    // The texture the global sheet holds under a name, or null.
    RenderTexture* GlobalTexture(const char* name)
    {
        TexEnv* record = GetGlobalPropertySheet()->FindTexEnv(ShaderPropertyName::Init(name));
        if (record == nullptr)
            return nullptr;
        // The record is matched by texture ID against the list of render textures. An ID that no
        // listed texture carries gives null, just like a name that was never set.
        for (RenderTexture* texture = RenderTexture::GetFirstInList(); texture != nullptr;
             texture = texture->GetNextInList())
            if (texture->GetTextureID() == record->GetTextureID())
                return texture;
        return nullptr;
    }
    // The look-up result is dereferenced unchecked, so call this only after a grab has stored the
    // name.
    const TexEnv& GlobalRecord(const char* name)
    {
        return *GetGlobalPropertySheet()->FindTexEnv(ShaderPropertyName::Init(name));
    }

    RenderTextureCaps caps;
    texturetest::TestCamera camera{Rectf{0.0f, 0.0f, 320.4f, 239.6f}};
    std::vector<Pass*> passes;
};
} // namespace

TEST_F(GrabPassTest, AnUnnamedGrabPassGrabsEveryTimeItIsApplied)
{
    Pass& pass = GrabPass();
    const uint32_t grabs = RenderTexture::GetGrabCount();
    // The edges are rounded, not the size: 10.4 + 100.2 = 110.6 gives 111, and 111 - 10 = 101
    // columns, although the width alone would round to 100. Likewise 20.6 + 50.5 = 71.1 gives 71,
    // and 71 - 21 = 50 rows.
    camera.renderRect = Rectf{10.4f, 20.6f, 100.2f, 50.5f}; // whole pixels (10, 21) to (111, 71)
    EXPECT_EQ(pass.ApplyPass(0, nullptr, nullptr), nullptr);
    const std::vector<std::string> copies = device.Calls("GrabIntoRenderTexture");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(copies[0].find("10, 21, 101, 50)"), std::string::npos) << copies[0];
    RenderTexture* first = GlobalTexture("_GrabTexture");
    ASSERT_NE(first, nullptr);
    // The texture size comes from the camera's own rectangle, 320.4 x 239.6 rounded, while
    // renderRect only decides the copied area.
    EXPECT_EQ(first->GetWidth(), 320);
    EXPECT_EQ(first->GetHeight(), 240);
    EXPECT_EQ(first->GetDepthFormat(), 2);
    EXPECT_EQ(first->GetFilterMode(), 1);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);

    // The shared texture goes back to the pool and is taken again (the oldest free one matches).
    pass.ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 2);
    EXPECT_EQ(GlobalTexture("_GrabTexture"), first);
    // Still one: the earlier texture went back before the second grab took one, otherwise two
    // would be out.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 1u);

    Pass::ReleaseGrabTextures();
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetFreeCount(), 1u);
}

TEST_F(GrabPassTest, ANamedGrabPassGrabsOncePerFrame)
{
    Pass& first = GrabPass("_Refraction");
    Pass& second = GrabPass("_Refraction");
    Pass& other = GrabPass("_Other");
    const uint32_t grabs = RenderTexture::GetGrabCount();
    first.ApplyPass(0, nullptr, nullptr);
    second.ApplyPass(0, nullptr, nullptr);
    first.ApplyPass(0, nullptr, nullptr);
    // Three applications through two passes make a single copy, because the name, not the pass
    // object, decides whether this frame's grab already exists.
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);
    other.ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 2);
    RenderTexture* refraction = GlobalTexture("_Refraction");
    ASSERT_NE(refraction, nullptr);
    EXPECT_NE(GlobalTexture("_Other"), refraction);
    EXPECT_EQ(GlobalTexture("_GrabTexture"), nullptr);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 2u);

    // The next frame grabs again.
    Pass::ReleaseGrabTextures();
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetHandedOutCount(), 0u);
    // The pass that only reused the texture before now does the copying. The total of three is one
    // for "_Refraction", one for "_Other" and one for the new frame.
    second.ApplyPass(0, nullptr, nullptr);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 3);
}

TEST_F(GrabPassTest, WithoutACurrentCameraNothingIsApplied)
{
    camera.present = false;
    const uint32_t grabs = RenderTexture::GetGrabCount();
    // A successful grab returns null as well, so the unchanged counters, not the return value,
    // show that nothing happened.
    EXPECT_EQ(GrabPass().ApplyPass(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(GrabPass("_Named").ApplyPass(0, nullptr, nullptr), nullptr);
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs);
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetCreatedCount(), 0);
    EXPECT_EQ(GlobalTexture("_GrabTexture"), nullptr);
}

TEST_F(GrabPassTest, SizeFormatAndTextureMatrix)
{
    // HDR cameras grab into the default HDR format, others into the default format.
    camera.hdr = true;
    // Different scales for x and y make a mix-up of the two visible in matrix elements 0 and 5.
    camera.projection(0, 0) = 2.0f;
    camera.projection(1, 1) = 3.0f;
    GrabPass().ApplyPass(0, nullptr, nullptr);
    RenderTexture* hdr = GlobalTexture("_GrabTexture");
    ASSERT_NE(hdr, nullptr);
    camera.hdr = false;
    GrabPass("_Plain").ApplyPass(0, nullptr, nullptr);
    RenderTexture* plain = GlobalTexture("_Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(hdr, plain);
    EXPECT_EQ(hdr->GetColorFormat(), device.GetDefaultHDRRTFormat());
    EXPECT_EQ(plain->GetColorFormat(), device.GetDefaultRTFormat());

    // S x P with h = -0.5 (no inverted projection, target orientation 0), eye-linear generation.
    const TexEnv& record = GlobalRecord("_Plain");
    EXPECT_EQ(record.GetTexGen(), 3);
    const float* m = record.GetMatrix(); // column-major
    EXPECT_FLOAT_EQ(m[0], 1.0f);   // 0.5 * 2
    EXPECT_FLOAT_EQ(m[5], -1.5f);  // -0.5 * 3
    EXPECT_FLOAT_EQ(m[10], 0.5f);
    EXPECT_FLOAT_EQ(m[12], 0.5f);
    EXPECT_FLOAT_EQ(m[13], 0.5f);
    EXPECT_FLOAT_EQ(m[14], 0.5f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);

    // With an inverted projection h is 0.5.
    device.SetInvertProjectionMatrix(true);
    GrabPass().ApplyPass(0, nullptr, nullptr);
    EXPECT_FLOAT_EQ(GlobalRecord("_GrabTexture").GetMatrix()[5], 1.5f);
    device.SetInvertProjectionMatrix(false);

    // An active render texture gives the size.
    RenderTexture* target = GetTemporaryRenderTexturePool()->GetTempBuffer(128, 64, 0, 7, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(target));
    // The camera still reports about 320 x 240, so a 128 x 64 result can only come from the active
    // target.
    GrabPass("_FromTarget").ApplyPass(0, nullptr, nullptr);
    RenderTexture* fromTarget = GlobalTexture("_FromTarget");
    ASSERT_NE(fromTarget, nullptr);
    EXPECT_EQ(fromTarget->GetWidth(), 128);
    EXPECT_EQ(fromTarget->GetHeight(), 64);
    RenderTexture::SetActive(nullptr);
    GetTemporaryRenderTexturePool()->ReleaseTempBuffer(target);
}

TEST_F(GrabPassTest, AGrabTextureDestroyedElsewhereIsReplaced)
{
    Pass& pass = GrabPass("_Gone");
    pass.ApplyPass(0, nullptr, nullptr);
    RenderTexture* texture = GlobalTexture("_Gone");
    ASSERT_NE(texture, nullptr);
    // The ID is read before the texture is destroyed, since the pointer dangles afterwards.
    // Comparing addresses would prove little, because a replacement may reuse the same memory.
    const int id = texture->GetInstanceID();
    DestroySingleObject(texture);
    const uint32_t grabs = RenderTexture::GetGrabCount();
    pass.ApplyPass(0, nullptr, nullptr);
    // A name normally grabs once per frame, so this extra copy shows that the pass notices its
    // texture is gone.
    EXPECT_EQ(RenderTexture::GetGrabCount(), grabs + 1);
    RenderTexture* replacement = GlobalTexture("_Gone");
    ASSERT_NE(replacement, nullptr);
    EXPECT_NE(replacement->GetInstanceID(), id);
    Pass::ReleaseGrabTextures();
    // The second call finds nothing left to return and must cope with that.
    Pass::ReleaseGrabTextures();
}
