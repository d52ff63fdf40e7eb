// KavraEngine.RenderTexture's temporary textures over the engine's real pool, render textures and a
// recording device: what a request asks of the pool, reuse, refusals, and giving textures back.

#include <string>
#include <vector>

#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

constexpr const char* kNotATempBuffer = "Attempting to release RenderTexture that were not gotten as a temp buffer";

// A device whose default render-texture format is not ARGB32, so that its use can be seen.
class DefaultFormatDevice : public texturetest::CapturingDevice
{
public:
    int GetDefaultRTFormat() const override
    {
        GfxDeviceRecorder::GetDefaultRTFormat();
        return kRTFormatRGB565;
    }
};

class ManagedRenderTextureTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override { RegisterGraphicsClasses(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetGraphicsCaps();
        Texture::ResetProcessState();
        SetGfxDevice(&device);
        texturetest::AllowRenderTextures(caps);
        caps.multiSample = true;
        OverrideRenderTextureCapsForTests(&caps);
        SetGraphicsCameraServices(&camera);
        CreateTemporaryRenderTexturePool();
        pool = GetTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        ReleaseTemporaryRenderTexturePool();
        SetGraphicsCameraServices(nullptr);
        OverrideRenderTextureCapsForTests(nullptr);
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }

    static ::RenderTexture* Native(ke::Object* wrapper)
    {
        return dynamic_cast<::RenderTexture*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    static ke::RenderTexture* Get(int32_t width, int32_t height, int32_t depth = 0,
                                  ke::RenderTextureFormat format = ke::RenderTextureFormat::ARGB32,
                                  ke::RenderTextureReadWrite readWrite = ke::RenderTextureReadWrite::Default,
                                  int32_t antiAliasing = 1)
    {
        return ke::RenderTexture::GetTemporary(width, height, depth, format, readWrite, antiAliasing);
    }

    DefaultFormatDevice device;
    RenderTextureCaps caps;
    texturetest::TestCamera camera{1024, 768};
    TemporaryRenderTexturePool* pool = nullptr;
};

TEST_F(ManagedRenderTextureTest, TemporaryTexturesAreThePoolsWithTheRequestedKindAndNoRestore)
{
    ke::RenderTexture* texture = Get(96, 48, 24, ke::RenderTextureFormat::RHalf);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->klass, vantor::ClassOf<ke::RenderTexture>());
    ::RenderTexture* native = Native(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(native), texture);
    EXPECT_STREQ(native->GetName(), "TempBuffer 1");
    EXPECT_EQ(native->GetWidth(), 96);
    EXPECT_EQ(native->GetHeight(), 48);
    EXPECT_EQ(native->GetColorFormat(), int(kRTFormatRHalf));
    EXPECT_EQ(native->GetDepthFormat(), 2);
    EXPECT_EQ(native->GetAntiAliasing(), 1);
    EXPECT_EQ(native->GetDimension(), 2);
    EXPECT_FALSE(native->GetSRGBReadWrite());
    // Script requests always ask for no-restore textures, never the pool's own request kind.
    EXPECT_TRUE(native->GetNoRestoreHint());
    EXPECT_FALSE(native->GetPoolFlag());
    EXPECT_EQ(texture->get_width(), 96);
    EXPECT_EQ(pool->GetHandedOutCount(), 1u);

    // The short forms: default conversion and one sample; the shortest also no depth and the device's
    // default format.
    ::RenderTexture* withFormat = Native(ke::RenderTexture::GetTemporary(8, 8, 16, ke::RenderTextureFormat::R8));
    EXPECT_EQ(withFormat->GetColorFormat(), int(kRTFormatR8));
    EXPECT_EQ(withFormat->GetDepthFormat(), 1);
    EXPECT_EQ(withFormat->GetAntiAliasing(), 1);
    ::RenderTexture* plain = Native(ke::RenderTexture::GetTemporary(8, 8));
    EXPECT_EQ(plain->GetColorFormat(), int(kRTFormatRGB565));
    EXPECT_EQ(plain->GetDepthFormat(), 0);
    EXPECT_EQ(plain->GetAntiAliasing(), 1);
    EXPECT_TRUE(plain->GetNoRestoreHint());

    // A side below 1 makes both sides follow the current camera (1024x768): -n is its n-th part, any
    // other value its whole size.
    ::RenderTexture* half = Native(Get(-2, 300));
    EXPECT_EQ(half->GetWidth(), 512);
    EXPECT_EQ(half->GetHeight(), 768);
    ::RenderTexture* whole = Native(Get(0, -3));
    EXPECT_EQ(whole->GetWidth(), 1024);
    EXPECT_EQ(whole->GetHeight(), 256);
    camera.present = false;
    EXPECT_EQ(Get(-1, 64), nullptr);
}

TEST_F(ManagedRenderTextureTest, DepthBitsBecomeTheDepthKind)
{
    struct Case
    {
        int32_t bits;
        int depthFormat;
    };
    const Case cases[] = {
        {-1, 0}, {0, 0}, {1, 1}, {16, 1}, {17, 2}, {24, 2}, {32, 2}, {INT32_MIN, 0}, {INT32_MAX, 2},
    };
    for (const Case& c : cases)
    {
        ke::RenderTexture* texture = Get(32, 32, c.bits);
        ASSERT_NE(texture, nullptr) << c.bits;
        EXPECT_EQ(Native(texture)->GetDepthFormat(), c.depthFormat) << c.bits;
        ke::RenderTexture::ReleaseTemporary(texture);
    }
    // Bits of the same kind share one texture: three kinds, three textures.
    EXPECT_EQ(pool->GetCreatedCount(), 3);
}

TEST_F(ManagedRenderTextureTest, AReleasedTextureIsReusedWithinTheFrameAndItsContentsDiscarded)
{
    ke::RenderTexture* first = Get(128, 128, 24);
    ::RenderTexture* native = Native(first);
    ASSERT_TRUE(native->Create());
    ke::RenderTexture* other = Get(128, 128, 24);
    EXPECT_NE(other, first);
    ke::RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(pool->GetFreeCount(), 1u);

    device.ClearCalls();
    ke::RenderTexture* again = Get(128, 128, 24);
    EXPECT_EQ(again, first);
    EXPECT_EQ(Native(again), native);
    EXPECT_EQ(pool->GetCreatedCount(), 2);
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    // Handed out with its colour and depth contents given up.
    EXPECT_EQ(device.Calls("DiscardContents").size(), 2u);
    EXPECT_TRUE(native->IsCreated());

    // Another kind of request never takes it: a different depth kind, format or conversion (sRGB in
    // gamma colour space is never met by a free texture).
    ke::RenderTexture::ReleaseTemporary(again);
    EXPECT_NE(Get(128, 128, 16), first);
    EXPECT_NE(Get(128, 128, 24, ke::RenderTextureFormat::ARGBHalf), first);
    EXPECT_NE(Get(128, 128, 24, ke::RenderTextureFormat::ARGB32, ke::RenderTextureReadWrite::sRGB), first);
    EXPECT_EQ(Get(128, 128, 24, ke::RenderTextureFormat::ARGB32, ke::RenderTextureReadWrite::Linear), first);
    EXPECT_EQ(pool->GetCreatedCount(), 5);
}

TEST_F(ManagedRenderTextureTest, AntiAliasingIsPartOfTheRequest)
{
    const auto request = [](int32_t antiAliasing)
    {
        return Get(64, 64, 0, ke::RenderTextureFormat::ARGB32, ke::RenderTextureReadWrite::Default, antiAliasing);
    };
    ke::RenderTexture* single = request(1);
    ke::RenderTexture::ReleaseTemporary(single);
    ke::RenderTexture* four = request(4);
    ASSERT_NE(four, nullptr);
    EXPECT_NE(four, single);
    EXPECT_EQ(Native(four)->GetAntiAliasing(), 4);
    EXPECT_EQ(pool->GetFreeCount(), 1u);
    EXPECT_EQ(request(1), single);

    // Sample counts the device cannot take are refused silently, and nothing is made.
    ScopedLogCapture log;
    for (int32_t antiAliasing : {0, -1, 3, 16})
        EXPECT_EQ(request(antiAliasing), nullptr) << antiAliasing;
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(pool->GetCreatedCount(), 2);
}

TEST_F(ManagedRenderTextureTest, GivingBackTwiceOrAForeignTextureIsReportedAndChangesNothing)
{
    ke::RenderTexture* texture = Get(16, 16);
    ke::RenderTexture::ReleaseTemporary(texture);
    ScopedLogCapture log;
    ke::RenderTexture::ReleaseTemporary(texture);
    // A render texture the pool never lent.
    auto* foreign = static_cast<::RenderTexture*>(
        ::Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    foreign->Reset();
    auto* foreignWrapper = static_cast<ke::RenderTexture*>(ScriptingWrapperForObject(foreign));
    ASSERT_NE(foreignWrapper, nullptr);
    ke::RenderTexture::ReleaseTemporary(foreignWrapper);
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>(2, kNotATempBuffer));
    EXPECT_EQ(pool->GetFreeCount(), 1u);
    EXPECT_EQ(pool->GetHandedOutCount(), 0u);
    EXPECT_TRUE(ke::Object::Exists(foreignWrapper));
    // Still free once: the next request takes it, the one after makes a new texture.
    EXPECT_EQ(Get(16, 16), texture);
    EXPECT_NE(Get(16, 16), texture);
}

TEST_F(ManagedRenderTextureTest, MissingTexturesAreGivenBackAsNothing)
{
    ke::RenderTexture* texture = Get(16, 16);
    const int instanceID = texture->GetInstanceID();
    DestroySingleObject(Native(texture));
    ASSERT_EQ(::Object::LookupInstanceID(instanceID), nullptr);
    auto* never = vantor::New<ke::RenderTexture>(); // bound to no engine object
    // A wrapper naming a live object of another class passes as null as well.
    auto* other = vantor::New<ke::RenderTexture>();
    other->instanceID = GetScriptManagerPtr()->GetInstanceID();

    ScopedLogCapture log;
    for (ke::RenderTexture* missing : {static_cast<ke::RenderTexture*>(nullptr), texture, never, other})
    {
        Raised raised = Catch([&] { ke::RenderTexture::ReleaseTemporary(missing); });
        EXPECT_EQ(raised.className, "(nothing raised)");
    }
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    EXPECT_EQ(pool->GetHandedOutCount(), 1u); // the destroyed one is simply never seen again
}

TEST_F(ManagedRenderTextureTest, WithoutThePoolRequestsGiveNullAndReleasesNothing)
{
    ke::RenderTexture* texture = Get(16, 16);
    ReleaseTemporaryRenderTexturePool();
    ASSERT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    EXPECT_FALSE(ke::Object::Exists(texture)); // the pool took its textures with it
    ScopedLogCapture log;
    EXPECT_EQ(Get(16, 16), nullptr);
    ke::RenderTexture::ReleaseTemporary(texture);
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
} // namespace enginetest
