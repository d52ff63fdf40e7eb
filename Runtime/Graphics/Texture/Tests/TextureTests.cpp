/*
 * Exercises textures through the object model and checks the results on three sides: the object's
 * own state, the call lines and uploads seen by the capturing device, and process-wide state such
 * as the anisotropy mode, the mip limit and the id map. Many tests first bring a texture to a
 * known state, clear the recording, and then compare only what the next step sends. Expected call
 * lines are compared as exact text, so a change to the recorder's format or to default settings
 * breaks them.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"

using namespace texturetest;

namespace
{
class TextureBaseTest : public TextureFixture
{
};

struct RecordingTexEnv : Surfex::TexEnv
{
    // Forwards to the base so the stored bias still changes, and counts the call so a test can
    // tell which users were notified.
    void SetMipBias(float bias) override
    {
        Surfex::TexEnv::SetMipBias(bias);
        ++mipBiasCalls;
    }
    int mipBiasCalls = 0;
};

TEST_F(TextureBaseTest, ClassesAreRegisteredInTheirFamily)
{
    EXPECT_EQ(Object::ClassIDToString(27), "Texture");
    EXPECT_EQ(Object::ClassIDToString(28), "Texture2D");
    EXPECT_TRUE(Object::IsDerivedFromClassID(28, 27));
    EXPECT_TRUE(Object::IsDerivedFromClassID(27, 130));
    // The base class is registered and has a name, yet creating it by class ID yields null; only
    // the derived class gives an object here.
    EXPECT_EQ(Object::CreateByClassID(ClassID::Texture, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    Texture2D* texture = NewTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetTextureID(), 0u);
    EXPECT_NE(texture->GetUnscaledTextureIDField(), texture->GetTextureID());
    EXPECT_TRUE(texture->IgnoreInGarbageCollectionTraversal());
    const GLTextureSettings& s = texture->GetSettings();
    // Other tests rely on these defaults: setting filter 1, wrap 0 or bias 0 on a new texture must
    // count as no change.
    EXPECT_EQ(s.m_FilterMode, 1);
    EXPECT_EQ(s.m_Aniso, 1);
    EXPECT_EQ(s.m_MipBias, 0.0f);
    EXPECT_EQ(s.m_WrapMode, 0);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(texture->IsReadable());
}

TEST_F(TextureBaseTest, CheckConsistencyClamps)
{
    const struct
    {
        int filter, wrap, aniso;
        // Filter is clamped to 0..2 and wrap to 0..1, so 5 and -1 become 2 and 0. Aniso has no
        // expected column because it must pass through unchanged, even as 7 or -4; its limits are
        // applied when the effective value is computed.
        int outFilter, outWrap;
    } cases[] = {{5, -1, 7, 2, 0}, {-3, 3, 0, 0, 1}, {1, 1, -4, 1, 1}};
    for (const auto& c : cases)
    {
        GLTextureSettings s;
        s.m_FilterMode = c.filter;
        s.m_WrapMode = c.wrap;
        s.m_Aniso = c.aniso;
        s.m_MipBias = 2.5f;
        s.CheckConsistency();
        EXPECT_EQ(s.m_FilterMode, c.outFilter);
        EXPECT_EQ(s.m_WrapMode, c.outWrap);
        EXPECT_EQ(s.m_Aniso, c.aniso);
        EXPECT_EQ(s.m_MipBias, 2.5f);
    }
}

TEST_F(TextureBaseTest, EffectiveAnisotropyPerMode)
{
    const struct
    {
        // Mode 1 uses the texture's own value up to 16, so 3 stays 3 and 20 becomes 16. Mode 2
        // also raises a nonzero value to at least 9: 3 gives 9, while 12 stays 12. An aniso of 0,
        // filter 0 in mode 2, and modes 0 and 7 all give 1.
        int mode, aniso, filter, effective;
    } cases[] = {{1, 0, 1, 1}, {2, 0, 2, 1}, {2, 3, 0, 1}, {2, 3, 1, 9}, {2, 12, 1, 12}, {2, 20, 1, 16},
                 {1, 20, 1, 16}, {1, 3, 1, 3}, {0, 3, 1, 1}, {0, 16, 2, 1}, {7, 16, 2, 1}};
    for (const auto& c : cases)
    {
        Texture::SetAnisoFilteringMode(c.mode);
        GLTextureSettings s;
        s.m_Aniso = c.aniso;
        s.m_FilterMode = c.filter;
        EXPECT_EQ(s.GetEffectiveAniso(), c.effective) << "mode " << c.mode << " aniso " << c.aniso;
    }
}

TEST_F(TextureBaseTest, AnisoLimitsAreKeptAndReported)
{
    ScopedLogCapture log;
    // Both values lie outside 1..16; each is logged but stored as given, so the getter returns 0
    // and 17 rather than clamped limits.
    Texture::SetAnisoLimits(0, 17);
    EXPECT_EQ(Lines(log), (std::vector<std::string>{"gUserMinAniso < 1", "gUserMaxAniso > 16"}));
    int minimum = 0, maximum = 0;
    Texture::GetAnisoLimits(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 17);
}

TEST_F(TextureBaseTest, ModeChangesReapplyEveryTexture)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    // Written directly into the settings; the later switch to mode 2 turns this 3 into the 9 in
    // the expected line.
    texture->GetSettingsForWriting().m_Aniso = 3;
    device.ClearCalls();
    Texture::SetAnisoFilteringMode(1); // unchanged: nothing
    EXPECT_TRUE(device.Calls("SetTextureParams").empty());
    Texture::SetAnisoFilteringMode(2);
    EXPECT_EQ(device.Calls("SetTextureParams"),
              std::vector<std::string>{"SetTextureParams(" + Id(texture->GetTextureID()) + ", 2, 1, 0, 9, false, 0)"});
}

TEST_F(TextureBaseTest, SettersApplyOnlyOnAChange)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, kTexture2DMipMaps, 1));
    const std::string id = Id(texture->GetTextureID());
    device.ClearCalls();
    // Each value equals the current one, so no device call of any kind may be recorded.
    texture->SetFilterMode(1);
    texture->SetWrapMode(0);
    texture->SetMipBias(0.0f);
    texture->SetLightmapFormat(0);
    texture->SetStoredColorSpace(0);
    EXPECT_TRUE(device.GetCalls().empty());
    texture->SetFilterMode(2);
    texture->SetWrapMode(1);
    // Every line carries the full set of parameters, not just the changed one: the second repeats
    // filter 2 from the first and adds wrap 1.
    EXPECT_EQ(device.Calls("SetTextureParams"),
              (std::vector<std::string>{"SetTextureParams(" + id + ", 2, 2, 0, 1, true, 0)",
                                        "SetTextureParams(" + id + ", 2, 2, 1, 1, true, 0)"}));
}

TEST_F(TextureBaseTest, TexEnvUsersSwapRemove)
{
    Texture2D* texture = NewTexture();
    RecordingTexEnv a, b, c;
    texture->AddTexEnvUser(&a);
    texture->AddTexEnvUser(&b);
    texture->AddTexEnvUser(&c);
    EXPECT_EQ(c.GetUserIndex(), 2);
    EXPECT_EQ(a.GetTexture(), texture);
    // Removal moves the last user into the freed slot, so c goes from index 2 to 0 and is told its
    // new index, while b stays at 1. An index remembered from before a removal may be stale.
    texture->RemoveTexEnvUser(&a, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 2);
    EXPECT_EQ(texture->GetTexEnvUser(0), &c);
    EXPECT_EQ(c.GetUserIndex(), 0);
    EXPECT_EQ(a.GetTexture(), nullptr);
    EXPECT_EQ(a.GetUserIndex(), -1);
    texture->SetMipBias(1.5f);
    EXPECT_EQ(b.GetMipBias(), 1.5f);
    EXPECT_EQ(c.mipBiasCalls, 1);
    EXPECT_EQ(a.mipBiasCalls, 0);
    // b is now in the last slot, so removing it moves nobody and c can still be removed at 0.
    texture->RemoveTexEnvUser(&b, 1);
    texture->RemoveTexEnvUser(&c, 0);
    EXPECT_EQ(texture->GetTexEnvUserCount(), 0);
    // Left attached on purpose: destroying the texture must clear the user's pointer, or b would
    // keep a dangling one.
    texture->AddTexEnvUser(&b);
    DestroySingleObject(texture);
    EXPECT_EQ(b.GetTexture(), nullptr);
}

TEST_F(TextureBaseTest, IdMapKeepsTheFirstOwner)
{
    Texture2D* first = NewTexture();
    Texture2D* second = NewTexture();
    TextureIdMap::Insert(77, first);
    // A second insert under a taken id is ignored, and it is not remembered either: after one
    // erase the lookup gives null, not the second texture.
    TextureIdMap::Insert(77, second);
    EXPECT_EQ(TextureIdMap::Find(77), first);
    TextureIdMap::Erase(77);
    EXPECT_EQ(TextureIdMap::Find(77), nullptr);
    ASSERT_TRUE(first->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    first->UploadImageData(false);
    EXPECT_EQ(TextureIdMap::Find(first->GetTextureID()), first);
    // Saved before the destroy, since the texture can't be asked for its id afterwards.
    const TextureID id = first->GetTextureID();
    DestroySingleObject(first);
    EXPECT_EQ(TextureIdMap::Find(id), nullptr);
}

TEST_F(TextureBaseTest, MasterTextureLimitAndReloads)
{
    Texture2D* texture = NewTexture();
    ASSERT_TRUE(texture->InitImages(16, 16, kTexFormatRGBA32, kTexture2DMipMaps, 1));
    texture->UploadImageData(true);
    // Static, so the lambdas can count without capturing. They are zeroed below because statics
    // keep their values if the test runs again in the same process.
    static int proceduralCalls = 0;
    static int spriteCalls = 0;
    proceduralCalls = spriteCalls = 0;
    Texture::ReloadHooks hooks;
    hooks.reloadProceduralMaterials = [](bool, bool) { ++proceduralCalls; };
    hooks.markAllSpritesForUVRefresh = [] { ++spriteCalls; };
    Texture::SetReloadHooks(hooks);

    device.uploads.clear();
    Texture::SetMasterTextureLimit(0, true); // unchanged
    EXPECT_TRUE(device.uploads.empty());
    // With false the limit is stored without touching existing textures; the next explicit upload
    // picks it up as skip 2.
    Texture::SetMasterTextureLimit(2, false); // later uploads only
    EXPECT_TRUE(device.uploads.empty());
    texture->UploadImageData(false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].skip, 2);
    EXPECT_EQ(device.uploads[0].flags, 0u);

    device.ClearCalls();
    // A 16x16 chain has sizes 16, 8, 4, 2 and 1, so its last level is 4 and a limit of 9 skips 4.
    // With true the texture is deleted and uploaded again at once, and both hooks run.
    Texture::SetMasterTextureLimit(9, true); // capped at the chain's last level
    EXPECT_EQ(device.Calls("DeleteTexture"), std::vector<std::string>{"DeleteTexture(" + Id(texture->GetTextureID()) + ")"});
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[1].skip, 4);
    EXPECT_EQ(device.uploads[1].flags, 1u);
    EXPECT_EQ(proceduralCalls, 1);
    EXPECT_EQ(spriteCalls, 1);

    // Reloads without a limit change: one more upload and one more procedural call.
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(device.uploads.size(), 3u);
    EXPECT_EQ(proceduralCalls, 2);
    // Installs empty hooks so that later reloads don't call into this test's counters.
    Texture::SetReloadHooks(Texture::ReloadHooks());
}
} // namespace
