// KavraEngine.RenderTexture's temporary textures over the engine's real pool, render textures and a
// recording device: what a request asks of the pool, reuse, refusals, and giving textures back.

#include <string>
#include <vector>

#include "Managed/KavraEngine/InternalCalls.h"
#include "Managed/KavraEngine/Rendering/QualitySettings.h"
#include "Managed/KavraEngine/Rendering/RenderTexture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/CameraServices.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryRenderTexturePool.h"
#include "Runtime/Graphics/Texture/Tests/RenderTextureTestSupport.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Scripting/ScriptingCallFrame.h"
#include "Runtime/Scripting/ScriptingManager.h"

// The bindings the render-texture constructor reaches (RenderTextureBindings.cpp).
void RenderTexture_Internal_CreateRenderTexture(ScriptingObjectPtr self);
void RenderTexture_Internal_SetWidth(ScriptingObjectPtr texture, int32_t width);
void RenderTexture_Internal_SetHeight(ScriptingObjectPtr texture, int32_t height);
void RenderTexture_set_depth(ScriptingObjectPtr self, int32_t depthBits);
void RenderTexture_set_format(ScriptingObjectPtr self, int32_t format);
void RenderTexture_Internal_SetSRGBReadWrite(ScriptingObjectPtr texture, ScriptingBool sRGB);

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Compared with the logged line as a whole, so the text here has to match the pool's message
// letter for letter.
constexpr const char* kNotATempBuffer = "Attempting to release RenderTexture that were not gotten as a temp buffer";

// A device whose default render-texture format is not ARGB32, so that its use can be seen.
class DefaultFormatDevice : public texturetest::CapturingDevice
{
public:
    // The recorder's own version still runs, but its answer is dropped and RGB565 returned. A
    // texture that reads back as RGB565 without having asked for it must therefore have gone
    // through the device's default format.
    int GetDefaultRTFormat() const override
    {
        GfxDeviceRecorder::GetDefaultRTFormat();
        return kRTFormatRGB565;
    }
};

// Puts a device, capabilities, a camera and a fresh pool in place for each test. All but the pool
// are fixture members handed out by address, so TearDown has to unhook them before the fixture is
// destroyed.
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
        // The override is given the address of the member, so both settings above are made first
        // and TearDown takes the override away again.
        OverrideRenderTextureCapsForTests(&caps);
        SetGraphicsCameraServices(&camera);
        CreateTemporaryRenderTexturePool();
        // A borrowed pointer: the pool belongs to the global functions that create and release it.
        // After ReleaseTemporaryRenderTexturePool it dangles and must not be used.
        pool = GetTemporaryRenderTexturePool();
    }
    void TearDown() override
    {
        // The pool goes first because it takes its textures with it, and the device and the object
        // system should still be there when that happens. One test has already released the pool
        // by now, so this call also runs with no pool left.
        ReleaseTemporaryRenderTexturePool();
        SetGraphicsCameraServices(nullptr);
        OverrideRenderTextureCapsForTests(nullptr);
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }

    // Goes through the instance ID instead of a stored pointer, so a destroyed engine object gives
    // null. The dynamic_cast gives null for a live object of another class too. The wrapper itself
    // must not be null, since it is dereferenced.
    static ::RenderTexture* Native(ke::Object* wrapper)
    {
        return dynamic_cast<::RenderTexture*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    // Always takes the overload with all six arguments, whatever the caller leaves out. The
    // shorter overloads have defaults of their own, so the tests call those directly.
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
    // The number in the name counts on this being the first texture of a pool that SetUp has just
    // made.
    EXPECT_STREQ(native->GetName(), "TempBuffer 1");
    EXPECT_EQ(native->GetWidth(), 96);
    EXPECT_EQ(native->GetHeight(), 48);
    EXPECT_EQ(native->GetColorFormat(), int(kRTFormatRHalf));
    // 24 depth bits become depth kind 2; the 16 bits asked for further down become kind 1, and no
    // depth is kind 0.
    EXPECT_EQ(native->GetDepthFormat(), 2);
    EXPECT_EQ(native->GetAntiAliasing(), 1);
    EXPECT_EQ(native->GetDimension(), 2);
    EXPECT_FALSE(native->GetSRGBReadWrite());
    // Script requests always ask for no-restore textures, never the pool's own request kind.
    EXPECT_TRUE(native->GetNoRestoreHint());
    EXPECT_FALSE(native->GetPoolFlag());
    EXPECT_EQ(texture->get_width(), 96);
    // Nothing is given back in this test, so the first request leaves exactly one texture on loan.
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
    // Width -2 gives 1024 / 2 = 512. The height of 300 is valid by itself, yet it is dropped for
    // the camera's 768 because the other side is below 1.
    EXPECT_EQ(half->GetWidth(), 512);
    EXPECT_EQ(half->GetHeight(), 768);
    ::RenderTexture* whole = Native(Get(0, -3));
    // Zero stands for the whole width, 1024, and height -3 gives 768 / 3 = 256.
    EXPECT_EQ(whole->GetWidth(), 1024);
    EXPECT_EQ(whole->GetHeight(), 256);
    // Without a current camera there is nothing to take the size from, so the request is answered
    // with null, even though the height of 64 would do by itself.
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
    // The cases sit on both sides of each boundary: 0 and below give kind 0, 1 to 16 give kind 1,
    // and 17 and above give kind 2. The two extreme values show that the comparison holds over the
    // whole integer range.
    const Case cases[] = {
        {-1, 0}, {0, 0}, {1, 1}, {16, 1}, {17, 2}, {24, 2}, {32, 2}, {INT32_MIN, 0}, {INT32_MAX, 2},
    };
    for (const Case& c : cases)
    {
        ke::RenderTexture* texture = Get(32, 32, c.bits);
        ASSERT_NE(texture, nullptr) << c.bits;
        EXPECT_EQ(Native(texture)->GetDepthFormat(), c.depthFormat) << c.bits;
        // Giving the texture back inside the loop is what lets the next case of the same kind
        // reuse it. Without this the nine cases would make nine textures, and the count below
        // would not be three.
        ke::RenderTexture::ReleaseTemporary(texture);
    }
    // Bits of the same kind share one texture: three kinds, three textures.
    EXPECT_EQ(pool->GetCreatedCount(), 3);
}

TEST_F(ManagedRenderTextureTest, AReleasedTextureIsReusedWithinTheFrameAndItsContentsDiscarded)
{
    ke::RenderTexture* first = Get(128, 128, 24);
    ::RenderTexture* native = Native(first);
    // The surfaces are created by hand so that the texture has contents to give up when it is
    // handed out again.
    ASSERT_TRUE(native->Create());
    // The first texture is still on loan, so an identical request has to make a second one. That
    // accounts for the created count of 2 checked below.
    ke::RenderTexture* other = Get(128, 128, 24);
    EXPECT_NE(other, first);
    ke::RenderTexture::ReleaseTemporary(first);
    EXPECT_EQ(pool->GetFreeCount(), 1u);

    // Empties the recording so that the discards counted below can only come from the request that
    // follows.
    device.ClearCalls();
    ke::RenderTexture* again = Get(128, 128, 24);
    EXPECT_EQ(again, first);
    EXPECT_EQ(Native(again), native);
    EXPECT_EQ(pool->GetCreatedCount(), 2);
    EXPECT_EQ(pool->GetFreeCount(), 0u);
    // Handed out with its colour and depth contents given up.
    EXPECT_EQ(device.Calls("DiscardContents").size(), 2u);
    // Reuse keeps the surfaces: only their contents are given up, and the texture does not have to
    // be created again.
    EXPECT_TRUE(native->IsCreated());

    // Another kind of request never takes it: a different depth kind, format or conversion (sRGB in
    // gamma colour space is never met by a free texture).
    ke::RenderTexture::ReleaseTemporary(again);
    // None of the next three requests is given back, and each misses the free texture, so each
    // adds a new one to the pool's count.
    EXPECT_NE(Get(128, 128, 16), first);
    EXPECT_NE(Get(128, 128, 24, ke::RenderTextureFormat::ARGBHalf), first);
    EXPECT_NE(Get(128, 128, 24, ke::RenderTextureFormat::ARGB32, ke::RenderTextureReadWrite::sRGB), first);
    // Linear is met by the texture that was made with Default, so the two conversions come to the
    // same kind here. This hit creates nothing, which leaves 2 textures from before plus 3 misses
    // = 5.
    EXPECT_EQ(Get(128, 128, 24, ke::RenderTextureFormat::ARGB32, ke::RenderTextureReadWrite::Linear), first);
    EXPECT_EQ(pool->GetCreatedCount(), 5);
}

TEST_F(ManagedRenderTextureTest, AntiAliasingIsPartOfTheRequest)
{
    // Only the sample count varies between requests, so a miss in this test can have no other
    // cause.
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
    // The single-sample texture stayed free while the four-sample one was made, and the next
    // request for one sample gets it back.
    EXPECT_EQ(pool->GetFreeCount(), 1u);
    EXPECT_EQ(request(1), single);

    // Sample counts the device cannot take are refused silently, and nothing is made.
    ScopedLogCapture log;
    // Zero, a negative count, a count that is no power of two and one that is too high. The
    // created count stays at 2, one texture for a single sample and one for four.
    for (int32_t antiAliasing : {0, -1, 3, 16})
        EXPECT_EQ(request(antiAliasing), nullptr) << antiAliasing;
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(pool->GetCreatedCount(), 2);
}

TEST_F(ManagedRenderTextureTest, GivingBackTwiceOrAForeignTextureIsReportedAndChangesNothing)
{
    ke::RenderTexture* texture = Get(16, 16);
    // The first release is the proper one. The log capture starts after it, so the lines checked
    // below belong to the refused releases alone.
    ke::RenderTexture::ReleaseTemporary(texture);
    ScopedLogCapture log;
    ke::RenderTexture::ReleaseTemporary(texture);
    // A render texture the pool never lent.
    auto* foreign = static_cast<::RenderTexture*>(
        ::Object::CreateByClassID(ClassID::RenderTexture, 0, kMemBaseObject, kCreateObjectDefault));
    // An object made by class ID is given its default state by hand here before it is used.
    foreign->Reset();
    auto* foreignWrapper = static_cast<ke::RenderTexture*>(ScriptingWrapperForObject(foreign));
    ASSERT_NE(foreignWrapper, nullptr);
    ke::RenderTexture::ReleaseTemporary(foreignWrapper);
    // Two refusals give two equal lines: one for the texture that was already back, one for the
    // one the pool never lent.
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>(2, kNotATempBuffer));
    EXPECT_EQ(pool->GetFreeCount(), 1u);
    EXPECT_EQ(pool->GetHandedOutCount(), 0u);
    // Refusing a foreign texture must not destroy it, since the pool does not own it.
    EXPECT_TRUE(ke::Object::Exists(foreignWrapper));
    // Still free once: the next request takes it, the one after makes a new texture.
    EXPECT_EQ(Get(16, 16), texture);
    // Had the second release put the texture on the free list again, this request would be given
    // the same texture as the one before it, and two users would draw into one surface.
    EXPECT_NE(Get(16, 16), texture);
}

TEST_F(ManagedRenderTextureTest, MissingTexturesAreGivenBackAsNothing)
{
    ke::RenderTexture* texture = Get(16, 16);
    // The ID is read while the texture is alive, so that the look-up below can show that the
    // engine object is really gone.
    const int instanceID = texture->GetInstanceID();
    DestroySingleObject(Native(texture));
    ASSERT_EQ(::Object::LookupInstanceID(instanceID), nullptr);
    auto* never = vantor::New<ke::RenderTexture>(); // bound to no engine object
    // A wrapper naming a live object of another class passes as null as well.
    auto* other = vantor::New<ke::RenderTexture>();
    // The look-up by this ID succeeds, but what it finds is the script manager. The release
    // therefore has to check the class of the object and not only that it exists.
    other->instanceID = GetScriptManagerPtr()->GetInstanceID();

    ScopedLogCapture log;
    // The cast on nullptr gives all four elements one type; a bare nullptr in the braces would not
    // let the list's type be deduced.
    for (ke::RenderTexture* missing : {static_cast<ke::RenderTexture*>(nullptr), texture, never, other})
    {
        // Catch answers with the class name "(nothing raised)" when the call returns normally, so
        // the check below means that no exception came out.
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
    // Released in the middle of the test, while a texture is still on loan. The fixture's pool
    // pointer dangles from here on, so the checks below use the global function instead.
    ReleaseTemporaryRenderTexturePool();
    ASSERT_EQ(GetTemporaryRenderTexturePool(), nullptr);
    EXPECT_FALSE(ke::Object::Exists(texture)); // the pool took its textures with it
    ScopedLogCapture log;
    EXPECT_EQ(Get(16, 16), nullptr);
    // Two things are missing at once here, the pool and the wrapper's engine object, and the
    // release still returns without a word.
    ke::RenderTexture::ReleaseTemporary(texture);
    EXPECT_EQ(log.Count(), 0u);
}

// The script-made render textures: the order of the constructor's calls, recorded by stand-ins in the
// managed call slots that forward to the bindings.
std::vector<std::string>& ConstructorCalls()
{
    // Built on first use and kept for the whole run, so calls from an earlier test stay in it
    // until Record clears the list.
    static std::vector<std::string> s_Calls;
    return s_Calls;
}
int g_RecordedColorSpace = 0;
void RecordCreateRenderTexture(ScriptingObjectPtr texture)
{
    ConstructorCalls().push_back("create");
    RenderTexture_Internal_CreateRenderTexture(texture);
}
void RecordSetWidth(ScriptingObjectPtr texture, int32_t width)
{
    ConstructorCalls().push_back("width " + std::to_string(width));
    RenderTexture_Internal_SetWidth(texture, width);
}
void RecordSetHeight(ScriptingObjectPtr texture, int32_t height)
{
    ConstructorCalls().push_back("height " + std::to_string(height));
    RenderTexture_Internal_SetHeight(texture, height);
}
// Notes the raw bit count as the constructor passed it, before the binding turns it into a depth
// kind: a request for 24 shows as "depth 24", not as kind 2.
void RecordSetDepth(ScriptingObjectPtr texture, int32_t bits)
{
    ConstructorCalls().push_back("depth " + std::to_string(bits));
    RenderTexture_set_depth(texture, bits);
}
void RecordSetFormat(ScriptingObjectPtr texture, int32_t format)
{
    ConstructorCalls().push_back("format " + std::to_string(format));
    RenderTexture_set_format(texture, format);
}
int32_t RecordColorSpace()
{
    ConstructorCalls().push_back("color space");
    return g_RecordedColorSpace;
}
void RecordSetSRGB(ScriptingObjectPtr texture, ScriptingBool sRGB)
{
    ConstructorCalls().push_back("sRGB " + std::to_string(sRGB));
    RenderTexture_Internal_SetSRGBReadWrite(texture, sRGB);
}

// Adds control over the active colour space to the pool fixture and, for tests that call Record,
// the recording of the constructor's calls.
class ManagedRenderTextureConstructionTest : public ManagedRenderTextureTest
{
protected:
    struct SlotStandIn
    {
        vantor::InternalCallSlot* slot;
        const void* function;
    };
    void SetUp() override
    {
        ManagedRenderTextureTest::SetUp();
        // A text asset serves as the settings object. Any engine object would do, since the reader
        // installed below ignores its argument.
        settings = ::Object::CreateByClassID(ClassID::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
        SetLinearRenderingSupportQuery([] { return true; });
        // The lambda captures nothing and reads a static, so a test changes the colour space with
        // a plain assignment, seen from the next query on.
        SetColorSpaceSettingReader([](::Object&) { return s_Space; });
    }
    void TearDown() override
    {
        // The slots outlive the fixture, so the recorders must not be left in them for the next
        // test. The list is empty unless Record was called, and then the loop touches nothing.
        for (const SlotStandIn& standIn : standIns)
            standIn.slot->function.store(nullptr);
        SetColorSpaceSettingReader(nullptr);
        SetLinearRenderingSupportQuery(nullptr);
        ManagedRenderTextureTest::TearDown();
    }
    // Has to run before the texture is constructed, since only calls made through the replaced
    // slots are noted. A test that leaves it out runs the constructor over the real bindings.
    void Record()
    {
        namespace slots = ke::icall;
        standIns = {
            {&slots::RenderTexture_Internal_CreateRenderTexture, vantor::InternalCallThunk<&RecordCreateRenderTexture>()},
            {&slots::RenderTexture_Internal_SetWidth, vantor::InternalCallThunk<&RecordSetWidth>()},
            {&slots::RenderTexture_Internal_SetHeight, vantor::InternalCallThunk<&RecordSetHeight>()},
            {&slots::RenderTexture_set_depth, vantor::InternalCallThunk<&RecordSetDepth>()},
            {&slots::RenderTexture_set_format, vantor::InternalCallThunk<&RecordSetFormat>()},
            {&slots::QualitySettings_get_activeColorSpace, vantor::InternalCallThunk<&RecordColorSpace>()},
            {&slots::RenderTexture_Internal_SetSRGBReadWrite, vantor::InternalCallThunk<&RecordSetSRGB>()},
        };
        for (const SlotStandIn& standIn : standIns)
            standIn.slot->function.store(standIn.function);
        ConstructorCalls().clear();
    }
    // New alone gives a wrapper that is bound to no engine object; Construct makes the native
    // texture and applies the settings. This short form leaves the format at 7 and the conversion
    // at its default.
    static ke::RenderTexture* Make(int32_t width, int32_t height, int32_t depth)
    {
        auto* texture = vantor::New<ke::RenderTexture>();
        texture->Construct(width, height, depth);
        return texture;
    }

    // Static, so it keeps its value from one test to the next. A test that switches it to linear
    // puts it back to gamma at its end.
    static inline int s_Space = kGammaColorSpace;
    ::Object* settings = nullptr;
    std::vector<SlotStandIn> standIns;
};

TEST_F(ManagedRenderTextureConstructionTest, TheConstructorCreatesThenSetsSizeDepthFormatAndColourSpace)
{
    Record();
    g_RecordedColorSpace = 0;
    auto* gamma = vantor::New<ke::RenderTexture>();
    gamma->Construct(96, 48, 16, ke::RenderTextureFormat::ARGBHalf);
    // Six calls and no "sRGB" one: with a gamma answer the constructor reads the colour space and
    // stops there. Format 2 is the number of ARGBHalf.
    EXPECT_EQ(ConstructorCalls(), (std::vector<std::string>{"create", "width 96", "height 48", "depth 16",
                                                            "format 2", "color space"}));
    ConstructorCalls().clear();
    g_RecordedColorSpace = 1;
    s_Space = kLinearColorSpace;
    Make(32, 16, 24);
    // The linear answer adds a seventh call, which turns sRGB on.
    EXPECT_EQ(ConstructorCalls(), (std::vector<std::string>{"create", "width 32", "height 16", "depth 24",
                                                            "format 7", "color space", "sRGB 1"}));
    s_Space = kGammaColorSpace;
}

TEST_F(ManagedRenderTextureConstructionTest, ScriptTexturesTakeTheirSettingsUntilTheirSurfacesExist)
{
    // The colour space read back through the managed API, in both spaces; sRGB only in linear space.
    for (int space : {kGammaColorSpace, kLinearColorSpace})
    {
        s_Space = space;
        EXPECT_EQ(int(ke::QualitySettings::get_activeColorSpace()), space);
        ke::RenderTexture* texture = Make(64, 32, 24);
        ::RenderTexture* native = Native(texture);
        ASSERT_NE(native, nullptr);
        EXPECT_EQ(native->GetSRGBReadWrite(), space == kLinearColorSpace) << space;
        EXPECT_EQ(ScriptingWrapperForObject(native), texture);
        EXPECT_EQ(native->GetWidth(), 64);
        EXPECT_EQ(native->GetHeight(), 32);
        EXPECT_EQ(texture->get_width(), 64);
        EXPECT_EQ(texture->get_height(), 32);
        EXPECT_EQ(native->GetDepthFormat(), 2);
        // Format 7 is the device's default format, here RGB565.
        EXPECT_EQ(texture->get_format(), ke::RenderTextureFormat::RGB565);
        EXPECT_TRUE(native->GetNoRestoreHint());
        // Construction only records the settings. The surfaces do not exist yet, and that is why
        // the setters tried below are still accepted.
        EXPECT_FALSE(native->IsCreated());
        EXPECT_EQ(pool->GetHandedOutCount(), 0u);
    }
    s_Space = kGammaColorSpace;

    ke::RenderTexture* texture = Make(8, 8, 0);
    ::RenderTexture* native = Native(texture);
    struct DepthCase
    {
        int32_t bits;
        int format;
    };
    // The order matters at its end: the last case leaves the texture with depth kind 1, which the
    // check after the refused setters expects to find unchanged.
    for (const DepthCase& c : {DepthCase{24, 2}, DepthCase{16, 1}, DepthCase{0, 0}, DepthCase{-1, 0},
                               DepthCase{-5, 0}, DepthCase{17, 2}, DepthCase{1, 1}})
    {
        texture->set_depth(c.bits);
        EXPECT_EQ(native->GetDepthFormat(), c.format) << c.bits;
    }
    texture->set_width(16);
    texture->set_height(24);
    EXPECT_EQ(native->GetWidth(), 16);
    EXPECT_EQ(texture->get_height(), 24);
    // Both values are accepted and neither changes the width, which is still 16 below.
    texture->set_isPowerOfTwo(true);
    texture->set_isPowerOfTwo(false);
    EXPECT_EQ(native->GetWidth(), 16);
    texture->set_isCubemap(true);
    EXPECT_EQ(native->GetDimension(), 4);
    texture->set_isCubemap(false);
    EXPECT_EQ(native->GetDimension(), 2);
    texture->set_format(ke::RenderTextureFormat::ARGB32);
    EXPECT_EQ(texture->get_format(), ke::RenderTextureFormat::ARGB32);

    // Once active its surfaces exist: every setter is refused in the log and the call returns.
    ke::RenderTexture::set_active(texture);
    // Nothing called Create on this texture; making it the active target did that.
    ASSERT_TRUE(native->IsCreated());
    EXPECT_EQ(::RenderTexture::GetActive(), native);
    texture->DiscardContents();
    texture->MarkRestoreExpected();
    ScopedLogCapture log;
    texture->set_width(32);
    texture->set_height(32);
    texture->set_depth(24);
    texture->set_format(ke::RenderTextureFormat::ARGBHalf);
    texture->set_isCubemap(true);
    ke::RenderTexture::Internal_SetSRGBReadWrite(texture, true);
    std::vector<std::string> lines;
    // Keeps the first line of each entry and drops what the log puts after it. An entry without a
    // line break is kept whole, since find then gives npos.
    for (const std::string& text : log.Texts())
        lines.push_back(text.substr(0, text.find('\n')));
    EXPECT_EQ(lines, (std::vector<std::string>{"Resizing of render texture that is loaded not supported!",
                                               "Resizing of render texture that is loaded not supported!",
                                               "Setting depth of render texture that is loaded not supported!",
                                               "Changing format of render texture that is loaded not supported!",
                                               "Setting dimension of already created render texture is not "
                                               "supported!",
                                               "Changing srgb mode of render texture that is loaded not "
                                               "supported!"}));
    // Still 16 and not the refused 32; likewise the depth kind stays 1, where the refused 24 bits
    // would have made it 2.
    EXPECT_EQ(native->GetWidth(), 16);
    EXPECT_EQ(native->GetDepthFormat(), 1);
    // The texture is taken off as the active target before it is destroyed below.
    ke::RenderTexture::set_active(nullptr);
    EXPECT_EQ(::RenderTexture::GetActive(), nullptr);

    // A destroyed texture raises, except as the active target, which is then the screen.
    DestroySingleObject(native);
    const Raised raised = Catch([&] { texture->get_width(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(raised.message, "");
    EXPECT_EQ(Catch([&] { ke::RenderTexture::set_active(texture); }).className, "(nothing raised)");
    EXPECT_EQ(Catch([] { ke::RenderTexture::Internal_CreateRenderTexture(nullptr); }).className,
              "NullReferenceException");
}

// The value of the device's last sRGB-write call: "1" or "0" (empty before any).
std::string LastSRGBWrite(const GfxDeviceRecorder& device)
{
    std::string last;
    // Goes through all calls and lets later matches overwrite earlier ones. "SetSRGBWrite(" is 13
    // characters long, so for "SetSRGBWrite(true)" the closing bracket is at 17 and the 17 - 13 =
    // 4 characters between them are "true".
    for (const std::string& call : device.GetCalls())
        if (call.rfind("SetSRGBWrite(", 0) == 0)
            last = call.substr(13, call.find(')') - 13);
    // Brings "true" and "false" to the digits the tests compare with; an argument recorded in any
    // other form passes through as it is.
    return last == "true" ? "1" : last == "false" ? "0" : last;
}

TEST_F(ManagedRenderTextureConstructionTest, TheActiveTargetWritesSRGBInLinearSpaceWhenItConverts)
{
    // Whether a texture converts is settled by the colour space at the time it is constructed.
    // This one is made in gamma space and stays a plain one after the switch to linear.
    s_Space = kGammaColorSpace;
    ke::RenderTexture* plain = Make(16, 16, 0);
    s_Space = kLinearColorSpace;
    ke::RenderTexture* converting = Make(16, 16, 0);
    struct Case
    {
        int space;
        ke::RenderTexture* target;
        bool sRGBWrite;
    };
    // sRGB writing needs linear space at the time of activation and a target that converts. The
    // screen, given as null, counts as converting, while in gamma space no target does.
    const Case cases[] = {
        {kLinearColorSpace, converting, true}, {kLinearColorSpace, plain, false},
        {kLinearColorSpace, nullptr, true},    {kGammaColorSpace, converting, false},
        {kGammaColorSpace, nullptr, false},
    };
    for (const Case& c : cases)
    {
        s_Space = c.space;
        ke::RenderTexture::set_active(c.target);
        // The device's recording is not cleared between cases, which is why only the last sRGB
        // call is looked at.
        EXPECT_EQ(LastSRGBWrite(device), c.sRGBWrite ? "1" : "0") << c.space << (c.target == plain ? " plain" : "");
    }
    // A destroyed texture is the screen.
    s_Space = kLinearColorSpace;
    ke::RenderTexture::set_active(plain);
    // Destroyed while it is the active target, then set once more through its wrapper, which now
    // names nothing.
    DestroySingleObject(Native(plain));
    ke::RenderTexture::set_active(plain);
    EXPECT_EQ(::RenderTexture::GetActive(), nullptr);
    // This tells the screen from the lost texture: the plain texture would have given "0" in
    // linear space.
    EXPECT_EQ(LastSRGBWrite(device), "1");
    ke::RenderTexture::set_active(nullptr);
    s_Space = kGammaColorSpace;
}

} // namespace
} // namespace enginetest
