// The managed texture classes over the real texture classes and a recording device: creation by the
// constructors, the texture members, Apply, the pixel members, cube maps and volume textures, and the
// refusals of bad receivers, unreadable textures and bad parameters.

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/Application/KavraException.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/ImageCoding.h"
#include "Runtime/Graphics/Texture/Texture3D.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingRecord.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;

// Native handles the device makes up from the texture ID, so that the members' results can be told apart.
class HandleDevice : public texturetest::CapturingDevice
{
public:
    // The base is called for its record of the call, and its result is dropped for one that
    // depends on the ID: texture 7 gives 0x1007. A test can thus tell whose handle came back.
    void* GetNativeTexturePointer(TextureID id) override
    {
        GfxDeviceRecorder::GetNativeTexturePointer(id);
        return reinterpret_cast<void*>(uintptr_t(0x1000 + id));
    }
    // Uses another offset than the pointer above, so that the two members cannot be mistaken for
    // each other.
    uint32_t GetNativeTextureID(TextureID id) override
    {
        GfxDeviceRecorder::GetNativeTextureID(id);
        return 500 + id;
    }
    // Every byte of a read row is 10 × (source row + 1), so the rows and their order can be told apart.
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override
    {
        // Keeps the call in the record, where the tests look for the clipped rectangle.
        GfxDeviceRecorder::ReadbackImage(image, left, bottom, width, height, destX, destY);
        // Assumes four bytes a pixel. With bottom 0, the third row read is filled with 30 and
        // lands in row destY + 2 of the image, from column destX on.
        for (int row = 0; row < height; ++row)
            std::memset(image.GetRowPtr(destY + row) + destX * 4, 10 * (bottom + row + 1), size_t(width) * 4);
        return true;
    }
};

// The expected message contains the texture's name, so a test that compares with it has to name
// its texture "Paint" first.
const char* const kNotReadable = "Texture 'Paint' is not readable, the texture memory can not be accessed from "
                                 "scripts. You can make the texture readable in the Texture Import Settings.";

// Colours that survive the trip through bytes exactly.
ke::Color Byte4(int r, int g, int b, int a)
{
    return ke::Color{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}

// A vector compares channel by channel and prints its values when a check fails.
std::vector<float> Floats(ke::Color c)
{
    return {c.r, c.g, c.b, c.a};
}

// Makes the managed array the pixel members take, in the order of the given vector.
vantor::ArrayOf<ke::Color>* ColorArray(const std::vector<ke::Color>& colors)
{
    auto* array = vantor::ArrayOf<ke::Color>::New(int32_t(colors.size()));
    for (size_t i = 0; i < colors.size(); ++i)
        (*array)[int64_t(i)] = colors[i];
    return array;
}

// The cast is unchecked, so the array must hold colours, as the ones returned by GetPixels do.
std::vector<std::vector<float>> Contents(vantor::ManagedArray* colors)
{
    std::vector<std::vector<float>> result;
    auto* array = static_cast<vantor::ArrayOf<ke::Color>*>(colors);
    for (int32_t i = 0; i < array->Count(); ++i)
        result.push_back(Floats((*array)[i]));
    return result;
}

// Fixture that installs a recording device and a known set of capabilities around each test, so
// that uploads and device calls can be counted exactly. The cube map and volume fixtures build on
// it.
class ManagedTextureTest : public EngineTest
{
protected:
    void RegisterMoreClasses() override { RegisterGraphicsClasses(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        // Starts from the default capabilities and then allows sizes that are no power of two;
        // otherwise a 3 × 5 texture would not keep its size on the device.
        // TexelSizeModesAndHandles turns this off for itself.
        ResetGraphicsCaps();
        GetGraphicsCaps().npotSupport = 2;
        Texture::ResetProcessState();
        // The device is a member of the fixture, so the global pointer is valid only as long as
        // this test runs.
        SetGfxDevice(&device);
        // The element classes of the arrays the pixel members return, as the script manager looks them up.
        CommonScriptingClasses& common = GetScriptManagerRecord().commonClasses;
        common.color = FindScriptingClass("KavraEngine.dll", "KavraEngine", "Color");
        common.byte = ScriptingClassFromName(ScriptingGetCoreLibraryImage(), "System", "Byte");
    }
    void TearDown() override
    {
        // The base goes first, while the device is still installed for anything that is released
        // there. Only then is the pointer cleared, before the device itself goes away with the
        // fixture.
        EngineTest::TearDown();
        SetGfxDevice(nullptr);
        ResetGraphicsCaps();
        Texture::ResetProcessState();
    }

    // Goes by instance ID, so it gives null once the native texture is destroyed. The cast is
    // unchecked and fits only wrappers of 2D textures.
    static ::Texture2D* Native(ke::Object* wrapper)
    {
        return static_cast<::Texture2D*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    // Counts the textures alive now, including those of derived classes. A test takes the number
    // before and after a failing call to see that nothing was left behind.
    static size_t TextureCount()
    {
        std::vector<::Object*> textures;
        ::Object::FindAllDerivedObjects(ClassID::Texture2D, &textures, false);
        return textures.size();
    }
    static ke::Texture2D* NewTexture(int32_t width, int32_t height)
    {
        // New only allocates the managed object; Construct does a script constructor's work and
        // makes the native texture.
        auto* texture = vantor::New<ke::Texture2D>();
        texture->Construct(width, height);
        return texture;
    }

    // Each test gets its own fixture and so its own device, with no uploads or calls recorded yet.
    HandleDevice device;
};

TEST_F(ManagedTextureTest, ConstructorsMakeUploadedTexturesLinkedToTheirWrappers)
{
    auto* plain = NewTexture(3, 5);
    ::Texture2D* native = Native(plain);
    ASSERT_NE(native, nullptr);
    // The link is checked in both directions: the wrapper finds the native texture by its ID, and
    // the native texture leads back to the same wrapper.
    EXPECT_EQ(ScriptingWrapperForObject(native), plain);
    EXPECT_TRUE(ke::Object::Exists(plain));
    EXPECT_EQ(native->GetTextureFormat(), uint32_t(kTexFormatARGB32));
    EXPECT_TRUE(native->HasMipMap());
    // 1 is what a texture gets unless the script asks for linear colour; the linear one below has
    // 0.
    EXPECT_EQ(native->GetStoredColorSpace(), 1);
    EXPECT_EQ(native->GetImageCount(), 1);
    // Every byte 205, and uploaded as it is.
    const size_t bytes = size_t(native->GetCompleteImageSize());
    // The size is that of the complete image, so the smaller levels are checked for the filling
    // too.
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
    // The sides go 4, 2, 1, which makes three levels.
    EXPECT_EQ(Native(linear)->CountMipmaps(), 3);

    // A compressed format is made too (its bytes are the same 205s).
    auto* compressed = vantor::New<ke::Texture2D>();
    compressed->Construct(8, 8, ke::TextureFormat::DXT5, false);
    // DXT5 stores each 4 × 4 block in 16 bytes, and 8 × 8 pixels are four blocks: 64 bytes.
    EXPECT_EQ(Native(compressed)->GetCompleteImageSize(), 64);
}

TEST_F(ManagedTextureTest, InvalidParametersRaiseAndLeaveNoTexture)
{
    // The format is a plain number here, so that values outside the enumeration can be tried.
    struct Case
    {
        int32_t width, height;
        int32_t format;
        const char* logged;
    };
    // Each row has a single thing wrong. The size rows use a format that is accepted, and the
    // format rows a 4 × 4 size, so the logged line can come from one check only. 10001 is the
    // first side that is too long.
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
        // Taken anew for each row, so that the comparison afterwards shows whether this very call
        // left a texture behind.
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
        // The wrapper was never linked: its ID is still 0, and a script comparing it with null
        // finds that it does not exist.
        EXPECT_EQ(texture->GetInstanceID(), 0);
        EXPECT_FALSE(ke::Object::Exists(texture));
        EXPECT_TRUE(device.uploads.empty());
    }
    // The largest sides pass.
    auto* edge = vantor::New<ke::Texture2D>();
    // One byte a pixel and a height of 1 keep the largest permitted width down to 10000 bytes.
    edge->Construct(10000, 1, ke::TextureFormat::Alpha8, false);
    EXPECT_EQ(edge->get_width(), 10000);

    // No wrapper to link: nothing is made.
    const size_t before = TextureCount();
    // The check comes before the creation. A texture made first would have no wrapper to own it,
    // and the count below would rise.
    Raised raised = Catch([&] {
        ke::Texture2D::Internal_Create(nullptr, 4, 4, ke::TextureFormat::RGBA32, false, false, nullptr);
    });
    EXPECT_EQ(raised.className, "NullReferenceException");
    EXPECT_EQ(TextureCount(), before);
}

TEST_F(ManagedTextureTest, NativeTexturesAreWrappedWithoutACPUCopy)
{
    // No constructor is run; the internal call is made directly, because it takes the native
    // pointer as its last argument.
    auto* texture = vantor::New<ke::Texture2D>();
    ke::Texture2D::Internal_Create(texture, 16, 16, ke::TextureFormat::RGBA32, false, true,
                                   reinterpret_cast<void*>(uintptr_t(0x4321)));
    ::Texture2D* native = Native(texture);
    ASSERT_NE(native, nullptr);
    EXPECT_FALSE(native->HasCPUCopy());
    // 17185 is 0x4321 in decimal, so the pointer reaches the device unchanged.
    EXPECT_EQ(device.Calls("ResolveNativeTexturePointer"), std::vector<std::string>{"ResolveNativeTexturePointer(17185)"});
    EXPECT_EQ(device.Calls("RegisterNativeTexture(").size(), 1u);
    // The pixels already belong to the device, so there is nothing to send.
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_EQ(texture->get_width(), 16);
}

TEST_F(ManagedTextureTest, TexelSizeModesAndHandles)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 2, ke::TextureFormat::RGBA32, false);
    ke::Vector2 texel = texture->get_texelSize();
    // The texel size is one over each side: 1/4 and 1/2.
    EXPECT_EQ(texel.x, 0.25f);
    EXPECT_EQ(texel.y, 0.5f);
    // Without non-power-of-two support the device size is rounded up, and so is the texel size.
    GetGraphicsCaps().npotSupport = 0;
    auto* odd = vantor::New<ke::Texture2D>();
    odd->Construct(100, 60, ke::TextureFormat::RGBA32, false);
    texel = odd->get_texelSize();
    // 100 is rounded up to 128 and 60 to 64, while get_width below still gives the 100 that was
    // asked for.
    EXPECT_EQ(texel.x, 1.0f / 128.0f);
    EXPECT_EQ(texel.y, 1.0f / 64.0f);
    EXPECT_EQ(odd->get_width(), 100);

    ::Texture2D* native = Native(texture);
    const std::string id = std::to_string(native->GetTextureID());
    // Forgets the calls made while the textures were created, so that only the setters' calls are
    // left to compare.
    device.ClearCalls();
    texture->set_filterMode(ke::FilterMode::Trilinear);
    texture->set_filterMode(ke::FilterMode::Trilinear); // the same again: the device is not told
    texture->set_wrapMode(ke::TextureWrapMode::Clamp);
    EXPECT_EQ(native->GetFilterMode(), 2);
    EXPECT_EQ(native->GetWrapMode(), 1);
    // Three setters lead to two calls, since the repeated filter mode is dropped. Between the two
    // calls only the third number after the ID changes, from 0 to 1, when the wrap mode becomes
    // clamp.
    EXPECT_EQ(device.Calls("SetTextureParams"),
              (std::vector<std::string>{"SetTextureParams(" + id + ", 2, 2, 0, 1, false, 0)",
                                        "SetTextureParams(" + id + ", 2, 2, 1, 1, false, 0)"}));

    EXPECT_EQ(texture->GetNativeTexturePtr(), reinterpret_cast<void*>(uintptr_t(0x1000 + native->GetTextureID())));
    EXPECT_EQ(texture->GetNativeTextureID(), int32_t(500 + native->GetTextureID()));
    // With no device to ask, both members give their zero value and do not raise.
    SetGfxDevice(nullptr);
    EXPECT_EQ(texture->GetNativeTexturePtr(), nullptr);
    EXPECT_EQ(texture->GetNativeTextureID(), 0);
    SetGfxDevice(&device);
}

TEST_F(ManagedTextureTest, SizesCannotBeSet)
{
    auto* texture = NewTexture(2, 2);
    // Goes over pointers to the two setters, so both are held to the same exception.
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
    // 4 × 4 pixels of four bytes are 64 bytes, which is where level 1 begins.
    std::memset(native->GetRawImageData(), 100, 64); // level 0 only; the levels below still hold 205
    device.uploads.clear();
    texture->Apply();
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].flags & 1u, 0u); // not a first upload
    // Every level is 100 now: the default Apply rebuilt the smaller ones from level 0, and none of
    // the 205s is left.
    EXPECT_EQ(device.uploads[0].bytes, std::vector<uint8_t>(size_t(native->GetCompleteImageSize()), 100));

    std::memset(native->GetRawImageData(), 50, 64);
    device.uploads.clear();
    // Asks for no mip maps, so only the 64 bytes of level 0 change in what is uploaded.
    texture->Apply(false, false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes[0], 50);
    EXPECT_EQ(device.uploads[0].bytes[64], 100); // level 1 kept

    // The second argument gives up the CPU copy. This cannot be undone through Apply: both forms
    // of it are refused from here on.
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
    // Three wrappers without a usable texture: one whose texture was destroyed, one that never had
    // any, and one whose ID belongs to an object of another class.
    auto* gone = NewTexture(2, 2);
    ::Texture2D* native = Native(gone);
    DestroySingleObject(native);
    ASSERT_EQ(::Object::LookupInstanceID(gone->GetInstanceID()), nullptr);
    auto* never = vantor::New<ke::Texture2D>(); // constructed by none of the constructors
    // A wrapper naming a live object of another class fails like a dead one.
    auto* other = vantor::New<ke::Texture2D>();
    // The script manager is a live object, so the lookup succeeds and it is the class that has to
    // be checked.
    other->instanceID = GetScriptManagerPtr()->GetInstanceID();

    for (ke::Texture2D* texture : {gone, never, other})
    {
        // The members are kept as closures, so that every one goes through the same checks for
        // each of the three wrappers.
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
            // The receiver is checked first, so a failing call does not get as far as the device.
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
    // The last argument is the number of images: 1 for a flat texture, 6 for the cube below.
    ASSERT_TRUE(made->InitImages(8, 2, kTexFormatRGB24, 0, 1));
    // No script made this texture, so its wrapper comes into being here, and its class is chosen
    // from the native class.
    vantor::Object* wrapper = ScriptingWrapperForObject(made);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->klass, vantor::ClassOf<ke::Texture2D>());
    EXPECT_EQ(static_cast<ke::Texture*>(wrapper)->get_width(), 8);
    // The same mapping read backwards, from the managed class to the native class ID.
    EXPECT_EQ(GetScriptManagerPtr()->ClassIDOfWrapperClass(vantor::ClassOf<ke::Texture>()), ClassID::Texture);

    auto* cube = static_cast<::Cubemap*>(
        ::Object::CreateByClassID(ClassID::Cubemap, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(cube->InitImages(4, 4, kTexFormatRGBA32, 0, 6));
    EXPECT_EQ(ScriptingWrapperForObject(cube)->klass, vantor::ClassOf<ke::Cubemap>());
    auto* volume = static_cast<::Texture3D*>(
        ::Object::CreateByClassID(ClassID::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(ScriptingWrapperForObject(volume)->klass, vantor::ClassOf<ke::Texture3D>());
    EXPECT_EQ(GetScriptManagerPtr()->ClassIDOfWrapperClass(vantor::ClassOf<ke::Cubemap>()), ClassID::Cubemap);
    EXPECT_EQ(GetScriptManagerPtr()->ClassIDOfWrapperClass(vantor::ClassOf<ke::Texture3D>()), ClassID::Texture3D);
}

TEST_F(ManagedTextureTest, PixelsWrittenByScriptsReadBackThroughEveryReadMember)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 4, ke::TextureFormat::RGBA32, false);
    ::Texture2D* native = Native(texture);
    const ke::Color one = Byte4(10, 20, 30, 40);
    texture->SetPixel(1, 2, one);
    EXPECT_EQ(Floats(texture->GetPixel(1, 2)), Floats(one));
    // Four pixels a row and four bytes a pixel: pixel (1, 2) starts at byte (2 × 4 + 1) × 4 = 36,
    // with row 0 first in memory.
    const uint8_t* written = native->GetRawImageData() + (2 * 4 + 1) * 4;
    EXPECT_EQ(std::vector<uint8_t>(written, written + 4), (std::vector<uint8_t>{10, 20, 30, 40}));
    // The pixel's own sample point reads it alone.
    EXPECT_EQ(Floats(texture->GetPixelBilinear(1.0f / 4.0f, 2.0f / 4.0f)), Floats(one));
    // The wrap mode reaches single pixels: repeat wraps x = 5 to 1, clamp keeps it at 3.
    EXPECT_EQ(Floats(texture->GetPixel(5, 2)), Floats(one));
    // At x = 5 the clamped read gives column 3, which was not written and still holds the filling
    // of 205.
    texture->set_wrapMode(ke::TextureWrapMode::Clamp);
    EXPECT_EQ(Floats(texture->GetPixel(5, 2)), Floats(Byte4(205, 205, 205, 205)));

    // A block, row by row from its lowest row; the whole-texture read sees it in place.
    const std::vector<ke::Color> block = {Byte4(1, 2, 3, 4), Byte4(5, 6, 7, 8), Byte4(9, 10, 11, 12),
                                          Byte4(13, 14, 15, 16)};
    // The block covers columns 2 and 3 of rows 1 and 2, beside the pixel written before and not
    // over it.
    texture->SetPixels(2, 1, 2, 2, ColorArray(block));
    std::vector<std::vector<float>> expected;
    for (const ke::Color& c : block)
        expected.push_back(Floats(c));
    EXPECT_EQ(Contents(texture->GetPixels(2, 1, 2, 2)), expected);
    const std::vector<std::vector<float>> all = Contents(texture->GetPixels());
    ASSERT_EQ(all.size(), 16u);
    // The whole level comes row by row, so (2, 1) is element 6, the block's first colour, and (3,
    // 2) is element 11, its last.
    EXPECT_EQ(all[1 * 4 + 2], expected[0]);
    EXPECT_EQ(all[2 * 4 + 3], expected[3]);
    EXPECT_EQ(all[2 * 4 + 1], Floats(one));

    // Whole mip levels by level number.
    auto* mipped = vantor::New<ke::Texture2D>();
    mipped->Construct(4, 4, ke::TextureFormat::ARGB32, true);
    // Level 1 of a 4 × 4 texture is 2 × 2, so it takes exactly four colours.
    const std::vector<ke::Color> level1(4, Byte4(0, 255, 0, 255));
    mipped->SetPixels(ColorArray(level1), 1);
    EXPECT_EQ(Contents(mipped->GetPixels(1)), std::vector<std::vector<float>>(4, Floats(level1[0])));
    EXPECT_EQ(Contents(mipped->GetPixels(0))[0], Floats(Byte4(205, 205, 205, 205)));
    device.uploads.clear();
    // Without rebuilding, as that would replace the green level just written with one made from
    // level 0.
    mipped->Apply(false, false);
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].bytes[64 + 2], 255); // level 1's green (alpha first) reached the device
}

TEST_F(ManagedTextureTest, BadPixelArgumentsAreLoggedAndChangeNothing)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 4, ke::TextureFormat::RGBA32, true);
    ::Texture2D* native = Native(texture);
    const size_t bytes = size_t(native->GetCompleteImageSize());
    // A copy of all levels, against which the bytes are compared once the refused calls are done.
    const std::vector<uint8_t> before(native->GetRawImageData(), native->GetRawImageData() + bytes);
    {
        ScopedLogCapture log;
        texture->SetPixels(0, 0, 2, 2, nullptr); // no colours for a 2 × 2 block
        // The number of colours would suit a 2 × 2 level, but a 4 × 4 texture has only levels 0 to
        // 2.
        texture->SetPixels(ColorArray(std::vector<ke::Color>(4, Byte4(1, 1, 1, 1))), 7);
        EXPECT_EQ(texturetest::Lines(log).size(), 2u);
        EXPECT_EQ(texturetest::Lines(log).back(), "Invalid mip level");
    }
    EXPECT_EQ(std::vector<uint8_t>(native->GetRawImageData(), native->GetRawImageData() + bytes), before);
    {
        // A block that can not fit gives an empty array without allocating its size.
        ScopedLogCapture log;
        // 100000 × 100000 is ten thousand million, more than a 32-bit count can hold, so the size
        // must be refused before it is multiplied out and allocated.
        EXPECT_EQ(texture->GetPixels(0, 0, 100000, 100000)->Length(), 0u);
        EXPECT_EQ(texture->GetPixels(0, 0, -2, 3)->Length(), 0u);
        EXPECT_EQ(texturetest::Lines(log).size(), 2u);
    }
    {
        // A bad level gives the block's size in zero colours.
        ScopedLogCapture log;
        // The caller still gets an array of the length it asked for, so a loop over the block
        // works even though the level does not exist.
        EXPECT_EQ(Contents(texture->GetPixels(0, 0, 1, 1, 9)),
                  (std::vector<std::vector<float>>{{0.0f, 0.0f, 0.0f, 0.0f}}));
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{"Invalid mip level"});
    }
    // Zero-sized blocks do nothing and say nothing.
    ScopedLogCapture quiet;
    EXPECT_EQ(texture->GetPixels(0, 0, 0, 4)->Length(), 0u);
    texture->SetPixels(0, 0, 4, 0, nullptr);
    EXPECT_TRUE(texturetest::Lines(quiet).empty());
}

TEST_F(ManagedTextureTest, UnreadableTexturesRefuseEveryPixelMemberBeforeTheTextureSeesIt)
{
    auto* texture = NewTexture(4, 4);
    ::Texture2D* native = Native(texture);
    native->SetName("Paint");
    // Gives up the CPU copy, which is what makes the texture unreadable for the members below.
    texture->Apply(false, true);
    ASSERT_FALSE(native->IsReadable());
    // Exactly the 16 colours that level 0 takes, so that nothing but the missing readability can
    // be the reason for the refusal.
    auto* colors = ColorArray(std::vector<ke::Color>(16, Byte4(1, 2, 3, 4)));
    const std::vector<std::function<void()>> members = {
        [&] { texture->SetPixel(0, 0, Byte4(1, 1, 1, 1)); },
        [&] { texture->GetPixel(0, 0); },
        [&] { texture->GetPixelBilinear(0.5f, 0.5f); },
        [&] { texture->SetPixels(colors); },
        [&] { texture->GetPixels(); },
        [&] { texture->ReadPixels(ke::Rect{0, 0, 4, 4}, 0, 0); },
        [&] { texture->EncodeToPNG(); },
    };
    for (size_t i = 0; i < members.size(); ++i)
    {
        // The calls are cleared for each member, so that a failure names the one that reached the
        // device.
        device.ClearCalls();
        ScopedLogCapture log;
        Raised raised = Catch(members[i]);
        EXPECT_EQ(raised.className, "KavraException") << "member " << i;
        EXPECT_EQ(raised.message, kNotReadable) << "member " << i;
        // Refused before the texture logs its own reason or the device is asked.
        EXPECT_TRUE(texturetest::Lines(log).empty()) << "member " << i;
        EXPECT_TRUE(device.GetCalls().empty()) << "member " << i;
    }
}

TEST_F(ManagedTextureTest, EncodeToPNGGivesBytesTheDecoderTurnsBackIntoTheTexture)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 2, ke::TextureFormat::ARGB32, false);
    // The three varying channels differ with x or y, so a flipped, shifted or swapped image would
    // not match, and alpha has to survive as well.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            texture->SetPixel(x, y, Byte4(x * 60, y * 200, 7, 255 - x));
    vantor::ManagedArray* png = texture->EncodeToPNG();
    ASSERT_NE(png, nullptr);
    auto* bytes = static_cast<vantor::ArrayOf<uint8_t>*>(png);
    ASSERT_GT(bytes->Count(), 8);
    // A PNG file starts with an eight-byte signature whose second to fourth bytes are these
    // letters, hence the step over the first byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes->Elements()) + 1, 3), "PNG");

    auto* decoded = static_cast<::Texture2D*>(
        ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // Decoding into a fresh texture tests the bytes themselves and does not depend on the
    // encoder's exact output.
    ASSERT_TRUE(LoadImageIntoTexture(*decoded, bytes->Elements(), size_t(bytes->Count()), false, false));
    ASSERT_EQ(decoded->GetDataWidth(), 4);
    ASSERT_EQ(decoded->GetDataHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const ColorRGBAf c = decoded->GetPixel(0, x, y);
            const ke::Color e = Byte4(x * 60, y * 200, 7, 255 - x);
            // The floats can be compared exactly, because both sides are the same byte divided by
            // 255.
            EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}), Floats(e)) << x << "," << y;
        }

    // A compressed texture can not be encoded: null, and the reason is logged.
    auto* compressed = vantor::New<ke::Texture2D>();
    compressed->Construct(4, 4, ke::TextureFormat::DXT1, false);
    ScopedLogCapture log;
    EXPECT_EQ(compressed->EncodeToPNG(), nullptr);
    EXPECT_EQ(texturetest::Lines(log),
              std::vector<std::string>{"Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8"});
}

TEST_F(ManagedTextureTest, ReadPixelsCopiesTheTargetAndFlipsOnDevicesThatDrawUpsideDown)
{
    auto* texture = vantor::New<ke::Texture2D>();
    texture->Construct(4, 4, ke::TextureFormat::ARGB32, true);
    ::Texture2D* native = Native(texture);
    // Gives the first byte of a pixel in level 0. The device fills all four bytes of a pixel
    // alike, so it does not matter which channel this is.
    auto row = [&](int y, int x) { return native->GetRawImageData()[(y * 4 + x) * 4]; };
    const std::string frame = "ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.";
    {
        ScopedLogCapture log;
        texture->ReadPixels(ke::Rect{0, 0, 2, 3}, 1, 1, false);
        // The warning does not stop the read: the next check finds that the device was asked once.
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{frame});
    }
    ASSERT_EQ(device.Calls("ReadbackImage").size(), 1u);
    // Source row 0 lands in row 1 as 10 and source row 2 in row 3 as 30. Two columns are written
    // from x = 1, so x = 3 keeps its filling.
    EXPECT_EQ(row(1, 1), 10);
    EXPECT_EQ(row(3, 2), 30);
    EXPECT_EQ(row(1, 3), 205); // outside the rectangle
    EXPECT_EQ(native->GetRawImageData()[64], 205); // the mip maps were not asked for

    // Upside down: the rows written are turned over; the default rebuilds the mip maps.
    device.SetInvertProjectionMatrix(true);
    device.uploads.clear();
    {
        ScopedLogCapture log;
        texture->ReadPixels(ke::Rect{0, 0, 4, 4}, 0, 0);
    }
    // Row 0 now holds source row 3, which is 40, and row 3 holds source row 0, which is 10.
    EXPECT_EQ(row(0, 0), 40);
    EXPECT_EQ(row(3, 3), 10);
    EXPECT_EQ(native->GetRawImageData()[64], 35); // level 1's first texel: the average of rows 40 and 30
    EXPECT_TRUE(device.uploads.empty()); // nothing reaches the device before Apply
    // Turned back so that the reads below are made the right way up again.
    device.SetInvertProjectionMatrix(false);

    // Coordinates no render target has: NaN reads as 0 and huge values are cut, so the clipped read is
    // still the texture's own rectangle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // More than the largest 32-bit integer, 2147483647, so converting it without a limit would be
    // undefined.
    const float huge = 3.0e9f;
    const std::vector<std::pair<ke::Rect, std::string>> odd = {
        {ke::Rect{nan, nan, nan, nan}, ""},
        {ke::Rect{0, 0, huge, huge}, ", 0, 0, 4, 4, 0, 0)"},
        {ke::Rect{-huge, -huge, huge, huge}, ""},
    };
    for (const auto& [rect, read] : odd)
    {
        device.ClearCalls();
        ScopedLogCapture log;
        texture->ReadPixels(rect, 0, 0, false);
        const std::vector<std::string> reads = device.Calls("ReadbackImage");
        if (read.empty())
            EXPECT_TRUE(reads.empty()) << rect.x;
        else
        {
            ASSERT_EQ(reads.size(), 1u);
            // Only the part with the rectangle and the destination is looked for; what comes
            // before it in the recorded call is left open.
            EXPECT_NE(reads[0].find(read), std::string::npos) << reads[0];
        }
    }

    // A destination outside the texture is refused by the texture.
    ScopedLogCapture log;
    device.ClearCalls();
    // Columns run from 0 to 3, so a destination at x = 4 is the first one outside.
    texture->ReadPixels(ke::Rect{0, 0, 2, 2}, 4, 0, false);
    EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{"Trying to read pixels out of bounds"});
    EXPECT_TRUE(device.Calls("ReadbackImage").empty());
}

// Adds the lookups for cube maps and keeps the device and the capabilities of the 2D fixture.
class ManagedCubemapTest : public ManagedTextureTest
{
protected:
    // A checked cast, so an object of another class gives null here, as does one that no longer
    // exists.
    static ::Cubemap* NativeCube(ke::Object* wrapper)
    {
        return dynamic_cast<::Cubemap*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    static size_t CubeCount()
    {
        std::vector<::Object*> cubes;
        ::Object::FindAllDerivedObjects(ClassID::Cubemap, &cubes, false);
        return cubes.size();
    }
};

TEST_F(ManagedCubemapTest, CreatedCubesTakePixelsByFaceAndUploadOnApply)
{
    auto* cube = vantor::New<ke::Cubemap>();
    cube->Construct(4, ke::TextureFormat::RGBA32, false);
    ::Cubemap* native = NativeCube(cube);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(native), cube);
    EXPECT_EQ(native->GetImageCount(), 6);
    EXPECT_EQ(cube->get_width(), 4);
    EXPECT_EQ(device.Calls("UploadTextureCube").size(), 1u);

    cube->SetPixel(ke::CubemapFace::NegativeY, 2, 1, Byte4(9, 8, 7, 6));
    // The faces lie one after another, each with its whole image of 64 bytes here. NegativeY is
    // face 3 and begins at byte 192; its pixel (2, 1) is (1 × 4 + 2) × 4 = 24 bytes further on.
    const uint8_t* face3 = native->GetRawImageData() + 3 * native->GetCompleteImageSize();
    EXPECT_EQ(std::vector<uint8_t>(face3 + (1 * 4 + 2) * 4, face3 + (1 * 4 + 2) * 4 + 4),
              (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(native->GetPixel(2, 2, 1).r, 205.0f / 255.0f); // the face beside it is untouched
    {
        ScopedLogCapture log;
        // Faces are numbered 0 to 5, so 6 is the first bad one. It is logged by the texture and
        // raises nothing.
        cube->SetPixel(ke::CubemapFace(6), 0, 0, Byte4(1, 1, 1, 1));
        EXPECT_EQ(texturetest::Lines(log),
                  std::vector<std::string>{"SetPixel called on an undefined image (valid values are 0 - 5"});
    }
    device.ClearCalls();
    cube->Apply();
    EXPECT_EQ(device.Calls("UploadTextureCube").size(), 1u);

    // Given up readability: Apply and SetPixel are refused from then on.
    native->SetName("Paint");
    // The name was set just before, because the expected message contains it.
    cube->Apply(false, true);
    EXPECT_FALSE(native->IsReadable());
    EXPECT_TRUE(native->IsDataDiscarded());
    for (int i = 0; i < 2; ++i)
    {
        device.ClearCalls();
        Raised raised = Catch([&] {
            if (i == 0)
                cube->Apply();
            else
                cube->SetPixel(ke::CubemapFace::PositiveX, 0, 0, Byte4(1, 1, 1, 1));
        });
        EXPECT_EQ(raised.className, "KavraException");
        EXPECT_EQ(raised.message, kNotReadable);
        EXPECT_TRUE(device.GetCalls().empty());
    }
}

TEST_F(ManagedCubemapTest, ACompressedCubeAskedForMipMapsSaysSoAndIsUploadedAnyway)
{
    auto* cube = vantor::New<ke::Cubemap>();
    cube->Construct(8, ke::TextureFormat::DXT1, true);
    // The creation uploaded the cube once already; without this the count below would be 2.
    device.ClearCalls();
    ScopedLogCapture log;
    cube->Apply(true);
    EXPECT_EQ(texturetest::Lines(log),
              std::vector<std::string>{"Rebuilding mipmaps of compressed textures is not supported"});
    // Failing to rebuild the smaller levels does not hold back the upload of the levels that
    // exist.
    EXPECT_EQ(device.Calls("UploadTextureCube").size(), 1u);
}

TEST_F(ManagedCubemapTest, SmoothEdgesBlendsTheFacesOfAMipMappedCube)
{
    auto* cube = vantor::New<ke::Cubemap>();
    cube->Construct(4, ke::TextureFormat::RGBA32, true);
    ::Cubemap* native = NativeCube(cube);
    // Each face gets a red of its own, 0, 40, 80 up to 200, so a blended edge pixel shows which
    // two faces met.
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                cube->SetPixel(ke::CubemapFace(face), x, y, Byte4(face * 40, 0, 0, 255));
    // Six faces with all their levels, so that a change anywhere in the cube is seen.
    const size_t bytes = size_t(6 * native->GetCompleteImageSize());
    const std::vector<uint8_t> before(native->GetRawImageData(), native->GetRawImageData() + bytes);
    cube->SmoothEdges();
    // Face 0 (red 0) meets face 4 (red 160) at its column x = 0: the edge pixel becomes their average.
    EXPECT_EQ(native->GetRawImageData()[(1 * 4 + 0) * 4], 80);
    EXPECT_EQ(native->GetRawImageData()[(1 * 4 + 1) * 4], 0); // one pixel wide: the next column keeps its own
    EXPECT_NE(std::vector<uint8_t>(native->GetRawImageData(), native->GetRawImageData() + bytes), before);

    // Without mip maps nothing changes.
    auto* plain = vantor::New<ke::Cubemap>();
    plain->Construct(4, ke::TextureFormat::RGBA32, false);
    // A red pixel on the edge of a grey cube, so that smoothing would have something to change if
    // it took place.
    plain->SetPixel(ke::CubemapFace::PositiveX, 0, 1, Byte4(255, 0, 0, 255));
    ::Cubemap* plainNative = NativeCube(plain);
    // With no mip maps a face is 4 × 4 × 4 = 64 bytes, so 6 × 64 is the entire cube.
    const std::vector<uint8_t> plainBefore(plainNative->GetRawImageData(), plainNative->GetRawImageData() + 6 * 64);
    plain->SmoothEdges(2);
    EXPECT_EQ(std::vector<uint8_t>(plainNative->GetRawImageData(), plainNative->GetRawImageData() + 6 * 64),
              plainBefore);
}

TEST_F(ManagedCubemapTest, InvalidFacesRaiseAndLeaveNoCube)
{
    struct Case
    {
        int32_t size;
        int32_t format;
        const char* logged;
    };
    // A negative size is reported as no power of two, the same as 6. A row goes wrong in one
    // respect only.
    const Case cases[] = {
        {6, 4, "Texture has non-power of two size"},
        {-4, 4, "Texture has non-power of two size"},
        {4, 0, "TextureFormat is invalid!"},
    };
    for (const Case& c : cases)
    {
        const size_t before = CubeCount();
        ScopedLogCapture log;
        auto* cube = vantor::New<ke::Cubemap>();
        Raised raised = Catch([&] { cube->Construct(c.size, ke::TextureFormat(c.format), false); });
        EXPECT_EQ(raised.className, "KavraException") << c.size;
        EXPECT_EQ(raised.message, "Failed to create texture because of invalid parameters.");
        ASSERT_FALSE(texturetest::Lines(log).empty()) << c.size;
        // Only the first line is compared, so a refusal may log more after it.
        EXPECT_EQ(texturetest::Lines(log)[0], c.logged) << c.size;
        EXPECT_EQ(CubeCount(), before);
        EXPECT_FALSE(ke::Object::Exists(cube));
    }
    Raised raised = Catch([] { ke::Cubemap::Internal_Create(nullptr, 4, ke::TextureFormat::RGBA32, false); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}

class ManagedTexture3DTest : public ManagedTextureTest
{
protected:
    void SetUp() override
    {
        ManagedTextureTest::SetUp();
        // Has to follow the base's SetUp, which resets the capabilities and would wipe this out.
        GetGraphicsCaps().has3DTexture = true;
    }
    static ::Texture3D* NativeVolume(ke::Object* wrapper)
    {
        return dynamic_cast<::Texture3D*>(::Object::LookupInstanceID(wrapper->GetInstanceID()));
    }
    static size_t VolumeCount()
    {
        std::vector<::Object*> volumes;
        ::Object::FindAllDerivedObjects(ClassID::Texture3D, &volumes, false);
        return volumes.size();
    }
};

TEST_F(ManagedTexture3DTest, CreatedVolumesTakeWholeLevelsAndUploadOnApply)
{
    auto* volume = vantor::New<ke::Texture3D>();
    volume->Construct(2, 2, 2, ke::TextureFormat::ARGB32, true);
    ::Texture3D* native = NativeVolume(volume);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(ScriptingWrapperForObject(native), volume);
    // 2 × 2 × 2 is eight pixels and the level below is one, at four bytes each: 36 bytes.
    EXPECT_EQ(native->GetDataSize(), 4u * (8 + 1));
    EXPECT_TRUE(native->IsUploaded());
    ASSERT_EQ(device.Calls("UploadTexture3D").size(), 1u);

    std::vector<ke::Color> colors;
    // Green rises in steps of 30 from pixel to pixel, so that both the order and the later average
    // can be read off.
    for (int i = 0; i < 8; ++i)
        colors.push_back(Byte4(255, i * 30, 0, 255)); // ARGB32 keeps alpha first
    volume->SetPixels(ColorArray(colors));
    // Taken once and read again after each Apply below, which relies on the volume keeping its
    // buffer.
    const uint8_t* data = native->GetVolumeData();
    // Pixel 5 has green 5 × 30 = 150; with alpha in front the bytes are 255, 255, 150, 0.
    EXPECT_EQ(std::vector<uint8_t>(data + 4 * 5, data + 4 * 6), (std::vector<uint8_t>{255, 255, 150, 0}));
    EXPECT_EQ(data[32], 205); // level 1 until Apply rebuilds it
    device.ClearCalls();
    // Uploads without rebuilding, so level 1, which begins at byte 32, still holds the filling.
    volume->Apply(false);
    EXPECT_EQ(data[32], 205);
    ASSERT_EQ(device.Calls("UploadTexture3D").size(), 1u);
    volume->Apply();
    // The eight greens add up to 840, and 840 / 8 = 105. Byte 2 of the pixel is green, since alpha
    // and red come before it.
    EXPECT_EQ(data[32 + 2], 105); // the average of 0, 30, …, 210

    // Colour arrays that do not cover the level, and bad levels, are logged and change nothing.
    const std::vector<uint8_t> before(data, data + native->GetDataSize());
    {
        ScopedLogCapture log;
        // A 2 × 2 × 2 volume has levels 0 and 1, so 2 is the first one that does not exist; the
        // call after it has 3 colours where level 0 takes 8.
        volume->SetPixels(ColorArray(std::vector<ke::Color>(8, Byte4(1, 2, 3, 4))), 2);
        volume->SetPixels(ColorArray(std::vector<ke::Color>(3, Byte4(1, 2, 3, 4))));
        const std::vector<std::string> lines = texturetest::Lines(log);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Invalid mip level");
    }
    ScopedLogCapture quiet;
    volume->SetPixels(nullptr); // no colours: nothing at all
    EXPECT_TRUE(texturetest::Lines(quiet).empty());
    EXPECT_EQ(std::vector<uint8_t>(data, data + native->GetDataSize()), before);
}

TEST_F(ManagedTexture3DTest, InvalidParametersRaiseAndLeaveNoVolume)
{
    struct Case
    {
        int32_t width, height, depth, format;
        const char* logged;
    };
    // One thing is wrong in each row: a depth of 24, a width of 2048, and a format that volumes do
    // not take although a 2D texture may.
    const Case cases[] = {
        {32, 32, 24, 5, "Texture3D has non-power of two size"},
        {2048, 2, 2, 5, "Texture3D has out of range width / height / depth"},
        {4, 4, 4, 10, "Invalid texture format for Texture3D"},
    };
    for (const Case& c : cases)
    {
        const size_t before = VolumeCount();
        device.ClearCalls();
        ScopedLogCapture log;
        auto* volume = vantor::New<ke::Texture3D>();
        Raised raised = Catch([&] {
            volume->Construct(c.width, c.height, c.depth, ke::TextureFormat(c.format), false);
        });
        EXPECT_EQ(raised.className, "KavraException") << c.logged;
        EXPECT_EQ(raised.message, "Failed to create texture because of invalid parameters.");
        EXPECT_EQ(texturetest::Lines(log), std::vector<std::string>{c.logged});
        // The refused call must not leave a half-made volume behind, and the upload check below
        // shows that the device never heard of it.
        EXPECT_EQ(VolumeCount(), before);
        EXPECT_FALSE(ke::Object::Exists(volume));
        EXPECT_TRUE(device.Calls("UploadTexture3D").empty());
    }
    Raised raised = Catch([] {
        ke::Texture3D::Internal_Create(nullptr, 4, 4, 4, ke::TextureFormat::ARGB32, false);
    });
    EXPECT_EQ(raised.className, "NullReferenceException");
    // Allocated but never constructed, so there is no native volume behind it, and Apply has to
    // raise instead of using a null pointer.
    auto* never = vantor::New<ke::Texture3D>();
    raised = Catch([&] { never->Apply(); });
    EXPECT_EQ(raised.className, "NullReferenceException");
}
} // namespace
} // namespace enginetest
