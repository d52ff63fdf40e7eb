// The managed texture classes over the real texture classes and a recording device: creation by the
// constructors, the texture members, Apply, and the refusals of bad receivers and parameters.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Native handles the device makes up from the texture ID, so that the members' results can be told apart.
class HandleDevice : public texturetest::CapturingDevice
{
public:
    void* GetNativeTexturePointer(TextureID id) override
    {
        GfxDeviceRecorder::GetNativeTexturePointer(id);
        return reinterpret_cast<void*>(uintptr_t(0x1000 + id));
    }
    uint32_t GetNativeTextureID(TextureID id) override
    {
        GfxDeviceRecorder::GetNativeTextureID(id);
        return 500 + id;
    }
};

class ManagedTextureTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override { RegisterGraphicsClasses(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        ResetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        Texture::ResetProcessState();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }

    static ::Texture2D* Native(ke::Object* wrapper)
    {
        return static_cast<::Texture2D*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    static size_t TextureCount()
    {
        std::vector<::Object*> textures;
        ::Object::FindAllDerivedObjects(ClassID::Texture2D, &textures, false);
        return textures.size();
    }
    static ke::Texture2D* NewTexture(int32_t width, int32_t height)
    {
        auto* texture = vantor::New<ke::Texture2D>();
        texture->Construct(width, height);
        return texture;
    }

    HandleDevice device;
};

TEST_F(ManagedTextureTest, ConstructorsMakeUploadedTexturesLinkedToTheirWrappers)
{
    auto* plain = NewTexture(3, 5);
    ::Texture2D* native = Native(plain);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(native), plain);
    EXPECT_TRUE(ke::Object::Exists(plain));
    EXPECT_EQ(native->GetTextureFormat(), uint32_t(kTexFormatARGB32));
    EXPECT_TRUE(native->HasMipMap());
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    EXPECT_EQ(native->GetImageCount(), 1);
    // Every byte 205, and uploaded as it is.
    const size_t bytes = size_t(native->GetCompleteImageSize());
    EXPECT_EQ(std::vector<uint8_t>(native->GetRawImageData(), native->GetRawImageData() + bytes),
              std::vector<uint8_t>(bytes, 205));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, native->GetTextureID());
    EXPECT_EQ(device.uploads[0].bytes.size(), bytes);
    EXPECT_EQ(plain->get_width(), 3);
    EXPECT_EQ(plain->get_height(), 5);

    auto* unmipped = vantor::New<ke::Texture2D>();
    unmipped->Construct(4, 2, ke::TextureFormat::Alpha8, false);
    EXPECT_EQ(Native(unmipped)->GetTextureFormat(), uint32_t(kTexFormatAlpha8));
    EXPECT_FALSE(Native(unmipped)->HasMipMap());
    EXPECT_EQ(Native(unmipped)->GetStoredColorSpace(), 1);

    auto* linear = vantor::New<ke::Texture2D>();
    linear->Construct(4, 4, ke::TextureFormat::RGBA32, true, true);
    EXPECT_EQ(Native(linear)->GetStoredColorSpace(), 0);
    EXPECT_EQ(Native(linear)->CountMipmaps(), 3);

    // A compressed format is made too (its bytes are the same 205s).
    auto* compressed = vantor::New<ke::Texture2D>();
    compressed->Construct(8, 8, ke::TextureFormat::DXT5, false);
    EXPECT_EQ(Native(compressed)->GetCompleteImageSize(), 64);
}

TEST_F(ManagedTextureTest, InvalidParametersRaiseAndLeaveNoTexture)
{
    struct Case
    {
        int32_t width, height;
        int32_t format;
        const char* logged;
    };
    const Case cases[] = {
        {-1, 4, 5, "Texture has out of range width / height"},
        {4, -1, 5, "Texture has out of range width / height"},
        {10001, 4, 5, "Texture has out of range width / height"},
        {4, 10001, 5, "Texture has out of range width / height"},
        {4, 4, 0, "TextureFormat is invalid!"},
        {4, 4, 15, "TextureFormat is invalid!"},
        {4, 4, 37, "TextureFormat is invalid!"},
        {4, 4, 60, "TextureFormat is invalid!"},
        {4, 4, -3, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        const size_t before = TextureCount();
        device.uploads.clear();
        ScopedLogCapture log;
        auto* texture = vantor::New<ke::Texture2D>();
        Raised raised = Catch([&] {
            texture->Construct(c.width, c.height, ke::TextureFormat(c.format), true);
        });
        EXPECT_EQ(raised.className, "KavraException") << c.width << " " << c.height << " " << c.format;
        EXPECT_EQ(raised.message, "Failed to create texture because of invalid parameters.");
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{c.logged});
        EXPECT_EQ(TextureCount(), before);
        EXPECT_EQ(texture->GetInstanceID(), 0);
        EXPECT_FALSE(ke::Object::Exists(texture));
        EXPECT_TRUE(device.uploads.empty());
    }
    // The largest sides pass.
    auto* edge = vantor::New<ke::Texture2D>();
    edge->Construct(10000, 1, ke::TextureFormat::Alpha8, false);
    EXPECT_EQ(edge->get_width(), 10000);

    // No wrapper to link: nothing is made.
    const size_t before = TextureCount();
    Raised raised = Catch([&] {
        ke::Texture2D::Internal_Create(nullptr, 4, 4, ke::TextureFormat::RGBA32, false, false, nullptr);
    });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(TextureCount(), before);
}

TEST_F(ManagedTextureTest, NativeTexturesAreWrappedWithoutACPUCopy)
{
    auto* texture = vantor::New<ke::Texture2D>();
    ke::Texture2D::Internal_Create(texture, 16, 16, ke::TextureFormat::RGBA32, false, true,
                                   reinterpret_cast<void*>(uintptr_t(0x4321)));
    ::Texture2D* native = Native(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->HasCPUCopy());
    EXPECT_EQ(device.Calls("ResolveNativeTexturePointer"), std::vector<std::string>{"ResolveNativeTexturePointer(17185)"});
    EXPECT_EQ(device.Calls("RegisterNativeTexture(").size(), 1u);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(texture->get_width(), 16);
}

TEST_F(ManagedTextureTest, TexelSizeModesAndHandles)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 2, ke::TextureFormat::RGBA32, false);
    ke::Vector2 texel = texture->get_texelSize();
    EXPECT_EQ(texel.x, 0.25f);
    EXPECT_EQ(texel.y, 0.5f);
    // Without non-power-of-two support the device size is rounded up, and so is the texel size.
    GetGraphicsCaps().npotSupport = 0;
    auto* odd = vantor::New<ke::Texture2D>();
    odd->Construct(100, 60, ke::TextureFormat::RGBA32, false);
    texel = odd->get_texelSize();
    EXPECT_EQ(texel.x, 1.0f / 128.0f);
    EXPECT_EQ(texel.y, 1.0f / 64.0f);
    EXPECT_EQ(odd->get_width(), 100);

    ::Texture2D* native = Native(texture);
    const std::string id = std::to_string(native->GetTextureID());
    device.ClearCalls();
    texture->set_filterMode(ke::FilterMode::Trilinear);
    texture->set_filterMode(ke::FilterMode::Trilinear); // the same again: the device is not told
    texture->set_wrapMode(ke::TextureWrapMode::Clamp);
    EXPECT_EQ(native->GetFilterMode(), 2);
    EXPECT_EQ(native->GetWrapMode(), 1);
    EXPECT_EQ(device.Calls("SetTextureParams"),
              (std::vector<std::string>{"SetTextureParams(" + id + ", 2, 2, 0, 1, false, 0)",
                                        "SetTextureParams(" + id + ", 2, 2, 1, 1, false, 0)"}));

    EXPECT_EQ(texture->GetNativeTexturePtr(), reinterpret_cast<void*>(uintptr_t(0x1000 + native->GetTextureID())));
    EXPECT_EQ(texture->GetNativeTextureID(), int32_t(500 + native->GetTextureID()));
    SetGfxDevice(nullptr);
    EXPECT_EQ(texture->GetNativeTexturePtr(), nullptr);
    EXPECT_EQ(texture->GetNativeTextureID(), 0);
    SetGfxDevice(&device);
}

TEST_F(ManagedTextureTest, SizesCannotBeSet)
{
    auto* texture = NewTexture(2, 2);
    for (auto set : {&ke::Texture::set_width, &ke::Texture::set_height})
    {
        Raised raised = Catch([&] { (texture->*set)(8); });
        EXPECT_EQ(raised.className, "Exception");
        EXPECT_EQ(raised.message, "not implemented");
    }
    EXPECT_EQ(texture->get_width(), 2);
}

TEST_F(ManagedTextureTest, ApplyUploadsRebuildsAndGivesUpReadability)
{
    auto* texture = NewTexture(4, 4);
    ::Texture2D* native = Native(texture);
    native->SetName("Paint");
    std::memset(native->GetRawImageData(), 100, 64); // level 0 only; the levels below still hold 205
    device.uploads.clear();
    texture->Apply();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].flags & 1u, 0u); // not a first upload
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(size_t(native->GetCompleteImageSize()), 100));

    std::memset(native->GetRawImageData(), 50, 64);
    device.uploads.clear();
    texture->Apply(false, false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes[0], 50);
    EXPECT_EQ(device.uploads[0].bytes[64], 100); // level 1 kept

    texture->Apply(false, true);
    EXPECT_FALSE(native->HasCPUCopy());
    EXPECT_FALSE(native->IsReadable());
    EXPECT_TRUE(native->IsDataDiscarded());
    device.uploads.clear();
    for (int i = 0; i < 2; ++i)
    {
        Raised raised = Catch([&] {
            if (i == 0)
                texture->Apply();
            else
                texture->Apply(false, true);
        });
        EXPECT_EQ(raised.className, "KavraException");
        EXPECT_EQ(raised.message, "Texture 'Paint' is not readable, the texture memory can not be accessed from "
                                  "scripts. You can make the texture readable in the Texture Import Settings.");
    }
    EXPECT_TRUE(device.uploads.empty());
}

TEST_F(ManagedTextureTest, NullAndDestroyedTexturesRaiseAndChangeNothing)
{
    auto* gone = NewTexture(2, 2);
    ::Texture2D* native = Native(gone);
    DestroySingleObject(native);
    ASSERT_EQ(::Object::LookupInstanceID(gone->GetInstanceID()), nullptr);
    auto* never = vantor::New<ke::Texture2D>(); // constructed by none of the constructors
    // A wrapper naming a live object of another class fails like a dead one.
    auto* other = vantor::New<ke::Texture2D>();
    other->instanceID = GetScriptManagerPtr()->GetInstanceID();

    for (ke::Texture2D* texture : {gone, never, other})
    {
        const std::vector<std::function<void()>> members = {
            [&] { texture->get_width(); },
            [&] { texture->get_height(); },
            [&] { texture->get_texelSize(); },
            [&] { texture->set_filterMode(ke::FilterMode::Point); },
            [&] { texture->set_wrapMode(ke::TextureWrapMode::Clamp); },
            [&] { texture->GetNativeTexturePtr(); },
            [&] { texture->GetNativeTextureID(); },
            [&] { texture->Apply(); },
        };
        for (size_t i = 0; i < members.size(); ++i)
        {
            device.ClearCalls();
            Raised raised = Catch(members[i]);
            EXPECT_EQ(raised.className, "NullReferenceException") << "member " << i;
            EXPECT_EQ(raised.message, "") << "member " << i;
            EXPECT_TRUE(device.GetCalls().empty()) << "member " << i;
        }
    }
    Raised raised = Catch([] { ke::Texture::Internal_GetWidth(nullptr); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

// Engine textures made natively get the managed class of their own class when handed to scripts.
TEST_F(ManagedTextureTest, NativeTexturesGetTheTextureWrapperClass)
{
    auto* made = static_cast<::Texture2D*>(
        ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(made->InitImages(8, 2, kTexFormatRGB24, 0, 1));
    vantor::Object* wrapper = ScriptingWrapperForObject(made);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->klass, vantor::ClassOf<ke::Texture2D>());
    EXPECT_EQ(static_cast<ke::Texture*>(wrapper)->get_width(), 8);
    EXPECT_EQ(GetScriptManagerPtr()->ClassIDOfWrapperClass(vantor::ClassOf<ke::Texture>()), ClassID::Texture);
}
} // namespace
} // namespace enginetest
