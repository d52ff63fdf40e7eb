// Procedural materials and textures over the real kit, the real worker and a recording device: stored forms,
// linking batches (shared pushes, renamed UIDs, failures with their messages), computed outputs checked by
// pixel where they reach the device, texture inputs of every kind, the baked "$outputsize" relink, the
// readable copy, the placeholder and baked uploads, copies, reloads, the output cache on disk, and the
// "Substance" memory after everything is destroyed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/ProceduralKit/SamplePackages.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Files/Directory.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Foundation/Memory/BaseAllocator.h"
#include "Runtime/Foundation/Platform/PlatformFolders.h"
#include "Runtime/Foundation/Tests/BaseClasses/ObjectModelTestEnvironment.h"
#include "Runtime/Foundation/Tests/Memory/ScopedLabelAllocator.h"
#include "Runtime/Graphics/Image/ImageBuffer.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Player/SerializedFile/AwakeFromLoadQueue.h"
#include "Runtime/Player/Web/CachingManager.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

namespace
{
using Bytes = std::vector<uint8_t>;

// One RGBA32 texel in byte order. The defaulted comparison lets a test check all four channels in
// one expectation, and the stream operator below makes a failure readable.
struct Pixel
{
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    // A uint8_t would be streamed as a character, so the channels are widened to int to print as
    // numbers.
    return out << '(' << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a) << ')';
}

// Reads a texel of the top level, which comes first in the bytes. Rows are tightly packed, bottom
// row first: at width 4, (2, 0) starts at byte 8 and (0, 3) at byte 48. Nothing is range-checked,
// and the data must have 4 bytes a pixel.
Pixel At(const Bytes& pixels, int width, int x, int y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * width + x) * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

constexpr Pixel kRed{255, 0, 0, 255};

void FillBaked(ProceduralTexture& texture, size_t count, uint8_t value)
{
    texture.GetBakedData().resize(count);
    std::fill(texture.GetBakedData().begin(), texture.GetBakedData().end(), value);
}

// Matches a part of a line, so the expected messages need not repeat what the log puts around
// them.
bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Builds an input as it is stored: uid is the package's identifier of the input and index its
// place in the graph. type and alteredTexturesUID keep their defaults, so an image input must set
// the first, and an input that affects outputs must list them in the second.
SubstanceInput Input(const char* name, int internalType, uint32_t uid, unsigned index, float x = 0, float y = 0,
                     float z = 0, float w = 0)
{
    SubstanceInput input;
    input.name = name;
    input.internalType = internalType;
    input.internalIdentifier = uid;
    input.internalIndex = index;
    input.value.scalar[0] = x;
    input.value.scalar[1] = y;
    input.value.scalar[2] = z;
    input.value.scalar[3] = w;
    return input;
}

// The inputs of the sample "bricks" graph as its import would store them.
std::vector<SubstanceInput> BricksInputs()
{
    // "$outputsize" holds base-2 logarithms: 2, 2 asks for 4 x 4 pixels. Tests reach the inputs by
    // position (0 the size, 2 the mortar, 3 the wear, 4 the stamp), so the order must stay.
    std::vector<SubstanceInput> inputs = {
        Input("$outputsize", kSubstanceInputInt2, 1, 0, 2, 2), Input("$randomseed", kSubstanceInputInt, 2, 1),
        Input("mortar", kSubstanceInputFloat4, 3, 2, 0.5f, 0.5f, 0.5f, 1), Input("wear", kSubstanceInputFloat, 4, 3),
        Input("stamp", kSubstanceInputImage, 5, 4)};
    // These lists tell which outputs a changed input makes out of date. The size touches all
    // three, the mortar 101 and the stamp 103. The tests that count uploads after one change
    // depend on them.
    inputs[0].alteredTexturesUID.Insert(101);
    inputs[0].alteredTexturesUID.Insert(102);
    inputs[0].alteredTexturesUID.Insert(103);
    inputs[2].alteredTexturesUID.Insert(101);
    inputs[4].type = kSubstanceEngineTypeTexture;
    inputs[4].alteredTexturesUID.Insert(103);
    return inputs;
}

// Gives each test a new system with a running worker. Uploads are recorded in the device of the
// base fixture, where the tests look for results, and the "Substance" memory at the end must equal
// that at the start.
class ProceduralMaterialTest : public texturetest::TextureFixture
{
protected:
    void SetUp() override
    {
        // Taken before the system and the objects exist, so that whatever they allocate under this
        // label counts as growth if it is still there in TearDown.
        m_SubstanceBytes = GetMemoryManager().GetAllocatedBytes(kMemSubstance);
        TextureFixture::SetUp();
        RegisterAllClasses();
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        // The system uses the hooks that are set when it is made. Installed after
        // CreateSubstanceSystem they would be missing, and materials queued for linking would be
        // marked broken.
        InstallProceduralMaterialHooks();
        CreateSubstanceSystem();
        m_System = GetSubstanceSystem();
        ASSERT_NE(m_System, nullptr);
    }

    void TearDown() override
    {
        // Every object goes while the system still runs (their destructors make it forget them).
        std::vector<Object*> remaining;
        // The list is collected in full before the first object is destroyed, so the destruction
        // does not disturb the search. It also picks up what a test left behind, which is why
        // tests need not clean up.
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        DestroySubstanceSystem();
        // Behaviours 4 and 5 make the worker open the download cache, whose folder scan runs on a thread
        // of its own: it is joined here as the player's shutdown joins it.
        DestroyCachingManager();
        RemoveProceduralMaterialHooks();
        TextureFixture::TearDown();
        // With the objects and the system gone, a handle record, linked data copy or input image
        // still held under the label shows up here as a difference.
        EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), m_SubstanceBytes);
    }

    // The caller gets a plain reference and no ownership: a test may destroy the object itself,
    // and TearDown destroys those that remain.
    template <class T> static T& Make()
    {
        return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    SubstanceArchive& MakeArchive(const Bytes& package = prockit::samples::BricksAndGlowPackage())
    {
        SubstanceArchive& archive = Make<SubstanceArchive>();
        archive.SetPackageData(package.data(), package.size());
        return archive;
    }

    // A material of the graph with a texture per output (RGBA32 unless a format is given; alpha from the
    // output's own alpha channel), resolved as after loading.
    ProceduralMaterial& MakeMaterial(SubstanceArchive* archive, const char* prototype, std::vector<uint32_t> outputs,
                                     std::vector<SubstanceInput> inputs, int format = 1)
    {
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName(prototype);
        material.SetPrototypeName(prototype);
        material.SetSubstancePackage(PPtr<SubstanceArchive>(archive));
        material.SetLoadingBehavior(kProceduralLoadingMainThread);
        material.GetInputs() = std::move(inputs);
        for (uint32_t uid : outputs)
        {
            ProceduralTexture& texture = Make<ProceduralTexture>();
            texture.SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(&material));
            // The upper half is the output's UID in the package and the lower half starts out the
            // same: 101 becomes 0x0000006500000065.
            texture.SetSubstanceTextureUID((uint64_t(uid) << 32) | uid);
            texture.SetFormat(format);
            texture.SetAlphaSourceIsGrayscale(false);
            texture.SetMipmaps(uid == 102 ? 0 : 1); // the mask keeps its full chain
            // Turns the stored Format number into the texture format, so it must follow SetFormat.
            // Linking reads the result.
            texture.SelectTextureFormat();
            material.GetTextureReferences().push_back(PPtr<ProceduralTexture>(&texture));
        }
        // Runs once the archive and the texture references are in place. From here on GetTextures
        // holds pointers in the order of outputs, and IsBroken may already be true for a material
        // that cannot be used.
        material.ResolveReferences(false);
        material.ResolveAlphaSources();
        return material;
    }

    // Output 101 is the brick diffuse and 102 the gradient mask. 103, which shows the stamp image,
    // has to be asked for.
    ProceduralMaterial& MakeBricks(SubstanceArchive& archive, std::vector<uint32_t> outputs = {101, 102})
    {
        return MakeMaterial(&archive, "bricks", std::move(outputs), BricksInputs());
    }

    // Queues the material and then waits until the worker has computed it and the results are
    // uploaded, so the device can be examined at once. A material without a handle is linked on
    // the way, which is why most tests never queue for linking themselves.
    void Generate(ProceduralMaterial& material)
    {
        material.RebuildTextures();
        m_System->WaitForGeneration(nullptr);
    }

    // The last device upload into the texture.
    const texturetest::Upload* LastUpload(const ProceduralTexture& texture) const
    {
        // Searches from the newest upload backwards, since a texture is uploaded again after a
        // change. Null means it was never uploaded. The pointer leads into the recorder's list, so
        // use it before generating again.
        for (auto it = device.uploads.rbegin(); it != device.uploads.rend(); ++it)
            if (it->texture == texture.GetTextureID())
                return &*it;
        return nullptr;
    }

    static SubstanceValue Value(float x, float y = 0, float z = 0, float w = 0)
    {
        SubstanceValue value;
        value.scalar[0] = x;
        value.scalar[1] = y;
        value.scalar[2] = z;
        value.scalar[3] = w;
        return value;
    }

    // Makes a one-level RGBA32 texture that has its pixels in memory, as an image input needs. The
    // vector must hold width x height pixels: its own length decides how much is copied.
    Texture2D& MakeInputTexture(int width, int height, const std::vector<Pixel>& rowsBottomFirst)
    {
        Texture2D& texture = Make<Texture2D>();
        EXPECT_TRUE(texture.InitImages(width, height, kTexFormatRGBA32, 0, 1));
        std::memcpy(texture.GetRawImageData(), rowsBottomFirst.data(), rowsBottomFirst.size() * 4);
        return texture;
    }

    SubstanceSystem* m_System = nullptr;
    int64_t m_SubstanceBytes = 0;
};

TEST_F(ProceduralMaterialTest, TheClassesAreRegisteredWithTheirBases)
{
    const ClassInfo* material = Object::GetClassInfo(ClassID::ProceduralMaterial);
    const ClassInfo* texture = Object::GetClassInfo(ClassID::ProceduralTexture);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Object::ClassIDToString(185), "ProceduralMaterial");
    EXPECT_EQ(Object::ClassIDToString(186), "ProceduralTexture");
    EXPECT_EQ(Object::GetBaseClassID(185), 21);
    EXPECT_EQ(Object::GetBaseClassID(186), 27);
    // Texture::ReloadAll reaches the procedural materials through this hook. Without it the reload
    // test below would see no rebuild.
    EXPECT_EQ(Texture::GetReloadHooks().reloadProceduralMaterials, &ProceduralMaterial::ReloadAll);
}

TEST_F(ProceduralMaterialTest, TextureStoredFormReadsAFormatAbove3As0)
{
    ProceduralTexture& source = Make<ProceduralTexture>();
    // The halves differ on purpose: 0x65 (101) is the package UID that GetPackageUID must return,
    // and 0x201 must survive in the lower half.
    source.SetSubstanceTextureUID(0x0000006500000201ull);
    source.SetType(3);
    source.SetAlphaSource(2);
    source.SetAlphaSourceUID(0x66ull << 32);
    source.SetMipmaps(2);
    // Outside the range 0 to 3, so it has to come back as 0.
    source.SetFormat(7);
    source.SetLightmapFormat(3);
    FillBaked(source, 5, 9);
    source.GetBakedParameters() = TextureParameters{2, 1, 1, 4};
    const Bytes stored = objectmodeltest::WriteStoredForm(source);
    EXPECT_EQ(source.GetFormat(), 0) << "the write pass replaces it too";

    ProceduralTexture& read = Make<ProceduralTexture>();
    EXPECT_EQ(objectmodeltest::ReadStoredForm(read, stored), stored.size());
    EXPECT_EQ(read.GetSubstanceTextureUID(), 0x0000006500000201ull);
    EXPECT_EQ(read.GetPackageUID(), 0x65u);
    EXPECT_EQ(read.GetType(), 3);
    EXPECT_EQ(read.GetAlphaSource(), 2);
    EXPECT_EQ(read.GetAlphaSourceUID(), 0x66ull << 32);
    EXPECT_EQ(read.GetMipmaps(), 2);
    EXPECT_EQ(read.GetFormat(), 0);
    EXPECT_EQ(read.GetBakedData().size(), 5u);
    EXPECT_EQ(read.GetBakedParameters().width, 2);
    // The format is chosen in this step and not while reading: Format 0 gives PVRTC_RGBA4. The
    // lightmap format of 3 set above does not last either; it is 4 from here on.
    read.OnAfterLoadThreaded();
    EXPECT_EQ(read.GetTextureFormat(), kTexFormatPVRTC_RGBA4);
    EXPECT_EQ(read.GetLightmapFormat(), 4);

    // A stored Format 9 is 0 after reading, whatever was written (found where Formats 1 and 2 differ).
    ProceduralTexture& other = Make<ProceduralTexture>();
    other.SetFormat(1);
    const Bytes one = objectmodeltest::WriteStoredForm(other);
    other.SetFormat(2);
    Bytes nine = objectmodeltest::WriteStoredForm(other);
    // The two streams differ in the Format alone, so the first unequal byte gives its offset
    // without this test knowing the fields before it. The byte is patched because the write pass
    // replaces an out-of-range format itself, and setting 9 on the object would not prove what
    // reading does.
    size_t formatAt = 0;
    while (formatAt < one.size() && one[formatAt] == nine[formatAt])
        ++formatAt;
    // Were the streams equal, the index would be one past the end and the patch below would write
    // outside the vector.
    ASSERT_LT(formatAt, one.size());
    nine[formatAt] = 9;
    objectmodeltest::ReadStoredForm(other, nine);
    EXPECT_EQ(other.GetFormat(), 0);

    // Formats 1, 2 and 3 choose RGBA32, PVRTC_RGB4 and RGBA32.
    for (const auto& [format, expected] : std::vector<std::pair<int, TextureFormat>>{
             {1, kTexFormatRGBA32}, {2, kTexFormatPVRTC_RGB4}, {3, kTexFormatRGBA32}})
    {
        other.SetFormat(format);
        other.SelectTextureFormat();
        EXPECT_EQ(other.GetTextureFormat(), expected) << format;
    }
}

TEST_F(ProceduralMaterialTest, MaterialStoredFormClearsTheRunTimeBitsAndNamesAnEmptyPrototype)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& source = MakeBricks(archive, {101});
    source.SetName("Bricks Material");
    source.SetPrototypeName("");
    // Three bits with different fates: the animated bit is kept in both directions, the
    // input-changed bit is cleared on the source by writing, and the read flag stays on the source
    // but is dropped by reading.
    source.SetFlags(kProceduralMaterialReadFlag | kProceduralMaterialAnimated | kProceduralMaterialInputChanged);
    source.SetAnimationUpdateRate(17);
    source.GetHash().bytes[0] = 7;
    const Bytes stored = objectmodeltest::WriteStoredForm(source);
    EXPECT_EQ(source.GetFlags(), kProceduralMaterialReadFlag | kProceduralMaterialAnimated)
        << "bit 16 cleared after writing it";
    EXPECT_EQ(source.GetPrototypeName(), "Bricks Material");

    ProceduralMaterial& read = Make<ProceduralMaterial>();
    // Another name than the source's, so the prototype name checked below can come from the stream
    // alone and not from this object's own name.
    read.SetName("Other");
    objectmodeltest::ReadStoredForm(read, stored);
    // The input-changed bit did go into the stream, as it is cleared after being written. Reading
    // must therefore drop it too, together with the read flag.
    EXPECT_EQ(read.GetFlags(), kProceduralMaterialAnimated);
    EXPECT_EQ(read.GetPrototypeName(), "Bricks Material");
    EXPECT_EQ(read.GetAnimationUpdateRate(), 17);
    EXPECT_EQ(read.GetHash().bytes[0], 7);
    EXPECT_EQ(read.GetLoadingBehavior(), kProceduralLoadingMainThread);
    EXPECT_EQ(read.GetSubstancePackage(), source.GetSubstancePackage());
    ASSERT_EQ(read.GetTextureReferences().size(), 1u);
    ASSERT_EQ(read.GetInputs().size(), 5u);
    EXPECT_EQ(read.GetInputs()[2].name, "mortar");
    EXPECT_EQ(read.GetStoredWidth(), 9);
    EXPECT_EQ(read.GetStoredHeight(), 9);
    // A newly read material has sent nothing to the kit yet. With the flag on each input, its
    // first computation pushes all the stored values and does not rest on what the kit holds by
    // default.
    for (const SubstanceInput& input : read.GetInputs())
        EXPECT_NE(input.flags & kSubstanceInputMustSend, 0u);
}

TEST_F(ProceduralMaterialTest, AComputedOutputReachesTheDeviceByPixelAndASecondOneReplacesIt)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& bricks = MakeBricks(archive);
    ASSERT_FALSE(bricks.IsBroken());
    ProceduralTexture& diffuse = *bricks.GetTextures()[0];
    ProceduralTexture& mask = *bricks.GetTextures()[1];
    // This one call links the material, computes both outputs and uploads them. The checks below
    // follow that path from the handle record to the pixels.
    Generate(bricks);

    ASSERT_NE(bricks.GetHandleRecord(), nullptr);
    EXPECT_EQ(diffuse.GetSelectedUID(), 101u) << "the package output is selected";
    // Linking gives the texture an output of its own with a new UID, while the package UID stays
    // 101 and still names the output in the package.
    EXPECT_NE(diffuse.GetCurrentUID(), 101u) << "the texture receives the shuffled output";
    EXPECT_EQ(diffuse.GetPackageUID(), 101u);
    const texturetest::Upload* first = LastUpload(diffuse);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->height, 4);
    EXPECT_EQ(first->format, int(kTexFormatRGBA32));
    EXPECT_EQ(first->mipCount, 1);
    EXPECT_EQ(first->flags, 1u) << "a first upload creates the texture";
    // 4 x 4 pixels of 4 bytes, in a single level because output 101 asks for one.
    ASSERT_EQ(first->bytes.size(), 64u);
    // A checker of two-pixel cells: red and the mortar grey.
    EXPECT_EQ(At(first->bytes, 4, 0, 0), kRed);
    EXPECT_EQ(At(first->bytes, 4, 1, 1), kRed);
    // The mortar is 0.5 in each colour, which is 127.5 of 255. Either rounding is accepted, but
    // the three channels must agree.
    const Pixel grey = At(first->bytes, 4, 2, 0);
    EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && grey.r >= 127 && grey.r <= 128 && grey.a == 255) << grey;
    EXPECT_EQ(diffuse.GetContentState(), kProceduralContentComputed);
    EXPECT_EQ(diffuse.GetDataWidth(), 4);
    EXPECT_FALSE(diffuse.HasMipMap());

    const texturetest::Upload* gradient = LastUpload(mask);
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->mipCount, 3) << "the full chain of a 4 x 4 output";
    // Levels of 4 x 4, 2 x 2 and 1 x 1 pixels, stored one after the other from the largest, 84
    // bytes in all.
    EXPECT_EQ(gradient->bytes.size(), 64u + 16u + 4u);
    EXPECT_LT(At(gradient->bytes, 4, 0, 0).r, At(gradient->bytes, 4, 0, 3).r) << "bottom row first, darker";
    EXPECT_TRUE(mask.HasMipMap());
    EXPECT_EQ(mask.CountMipmaps(), 3);

    // A new mortar colour: the same size, levels and format replace the contents (flags 0).
    const size_t uploads = device.uploads.size();
    // The value goes through the system and not straight into GetInputs: the worker may be using a
    // material that is already linked, and the request carries the value over to it.
    m_System->SetPendingInputValue(&bricks, "mortar", Value(0, 0, 1, 1));
    Generate(bricks);
    ASSERT_EQ(device.uploads.size(), uploads + 1) << "only the diffuse output depends on the mortar";
    const texturetest::Upload* second = LastUpload(diffuse);
    EXPECT_EQ(second->flags, 0u);
    EXPECT_EQ(At(second->bytes, 4, 2, 0), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(At(second->bytes, 4, 0, 0), kRed);

    // Nothing changed: nothing is computed.
    Generate(bricks);
    // No input has changed since the last computation, so none of the outputs is out of date and
    // the rebuild ends without an upload.
    EXPECT_EQ(device.uploads.size(), uploads + 1);
}

TEST_F(ProceduralMaterialTest, ThePVRTCFormatsAreComputedAsPVRTCOutputs)
{
    SubstanceArchive& archive = MakeArchive();
    // Format 0 stands for PVRTC_RGBA4, so the kit itself delivers compressed data.
    ProceduralMaterial& bricks = MakeMaterial(&archive, "bricks", {101}, BricksInputs(), 0);
    ASSERT_EQ(bricks.GetTextures()[0]->GetTextureFormat(), kTexFormatPVRTC_RGBA4);
    Generate(bricks);
    const texturetest::Upload* upload = LastUpload(*bricks.GetTextures()[0]);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->format, int(kTexFormatPVRTC_RGBA4));
    // PVRTC stores no fewer than 8 x 8 pixels a level, so the size comes from the image function
    // and not from 4 x 4 pixels times the bit depth.
    EXPECT_EQ(upload->bytes.size(), size_t(CalculateImageMipMapSize(4, 4, kTexFormatPVRTC_RGBA4, 1)));
}

TEST_F(ProceduralMaterialTest, TexturesBecomeTheImageInputsTheKitReads)
{
    // Rows bottom first: a red row, then green, blue, white.
    const Pixel r{255, 0, 0, 255}, g{0, 255, 0, 255}, b{0, 0, 255, 255}, w{255, 255, 255, 255};
    std::vector<Pixel> rows;
    // Four equal pixels a row, so a wrong row order is visible in any column. The check below
    // looks at column 1.
    for (const Pixel& p : {r, g, b, w})
        for (int x = 0; x < 4; ++x)
            rows.push_back(p);
    Texture2D& source = MakeInputTexture(4, 4, rows);
    // Created without InitImages: the object exists but has no pixels to read, which is the third
    // case.
    Texture2D& notInMemory = Make<Texture2D>();

    struct Case
    {
        const char* name;
        // Held as an ID so that 0 can stand for an input without a texture.
        int texture; // instance ID
        std::vector<Pixel> bottomRowFirst;
        const char* message;
    };
    const Pixel clear{0, 0, 0, 0};
    // Output 103 shows the stamp image itself. The kit receives it with its rows in the opposite
    // order, so red, green, blue, white from the bottom up comes out as white, blue, green, red.
    const std::vector<Case> cases = {
        {"a texture is read flipped", source.GetInstanceID(), {w, b, g, r}, nullptr},
        {"no texture reads transparent black", 0, {clear, clear, clear, clear}, nullptr},
        {"a texture without pixels reads opaque red", notInMemory.GetInstanceID(), {kRed, kRed, kRed, kRed},
         "ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport"},
    };
    SubstanceArchive& archive = MakeArchive();
    for (const Case& c : cases)
    {
        std::vector<SubstanceInput> inputs = BricksInputs();
        inputs[4].value.texture = PPtr<Texture2D>::FromInstanceID(c.texture);
        ProceduralMaterial& material = MakeMaterial(&archive, "bricks", {103}, inputs);
        // A capture of its own for each case: the first two must log nothing at all, and the third
        // must not pass because of an earlier line.
        ScopedLogCapture log;
        Generate(material);
        const texturetest::Upload* upload = LastUpload(*material.GetTextures()[0]);
        ASSERT_NE(upload, nullptr) << c.name;
        for (int y = 0; y < 4; ++y)
            EXPECT_EQ(At(upload->bytes, 4, 1, y), c.bottomRowFirst[y]) << c.name << " row " << y;
        if (c.message != nullptr)
        {
            // Two messages are expected, a general one about the input and one with the cause. The
            // output is computed all the same, with opaque red in place of the image.
            EXPECT_TRUE(Contains(texturetest::Lines(log), "Incorrect ProceduralMaterial input")) << log.All();
            EXPECT_TRUE(Contains(texturetest::Lines(log), c.message)) << log.All();
        }
        else
            EXPECT_EQ(log.Count(), 0u) << log.All();
        ASSERT_EQ(material.GetTextureInputs().size(), 1u);
        // The entry stays, since the next computation needs it again, but the image made for this
        // one has been released.
        EXPECT_EQ(material.GetTextureInputs()[0].image, nullptr) << "freed after the batch's computation";
    }
}

TEST_F(ProceduralMaterialTest, SixteenBitImageInputsHoldEachChannelTimes257)
{
    prockit::GraphDesc graph;
    // A graph of 2 x 2 pixels (both logarithms are 1) with two image nodes. Each output passes one
    // input through, 121 the three-channel image and 122 the four-channel one, so both 16-bit
    // layouts go through the kit.
    graph.name = "deep";
    graph.log2Width = 1;
    graph.log2Height = 1;
    graph.inputs = {prockit::InputDesc::Image(21, "rgb", kSubstanceImageRGB16),
                    prockit::InputDesc::Image(22, "rgba", kSubstanceImageRGBA16)};
    prockit::NodeDesc first, second;
    first.kind = second.kind = prockit::kNodeImage;
    first.parameter = 0;
    second.parameter = 1;
    graph.nodes = {first, second};
    graph.outputs = {prockit::OutputDesc{121, 0, 0, 1}, prockit::OutputDesc{122, 1, 0, 1}};
    SubstanceArchive& archive = MakeArchive(prockit::WritePackage({graph}));

    // The bottom row comes first: 10 and 50 begin the bottom pixels, 90 and 130 the top ones. All
    // sixteen values differ, so a misplaced channel or pixel is noticed.
    std::vector<Pixel> pixels = {{10, 20, 30, 40}, {50, 60, 70, 80}, {90, 100, 110, 120}, {130, 140, 150, 160}};
    Texture2D& texture = MakeInputTexture(2, 2, pixels);
    std::vector<SubstanceInput> inputs = {Input("rgb", kSubstanceInputImage, 21, 0),
                                          Input("rgba", kSubstanceInputImage, 22, 1)};
    for (SubstanceInput& input : inputs)
    {
        input.type = kSubstanceEngineTypeTexture;
        input.value.texture = PPtr<Texture2D>(&texture);
    }
    // Each image is tied to its own output. Without these entries no output would count as
    // depending on the images.
    inputs[0].alteredTexturesUID.Insert(121);
    inputs[1].alteredTexturesUID.Insert(122);
    ProceduralMaterial& material = MakeMaterial(&archive, "deep", {121, 122}, inputs);
    Generate(material);

    ASSERT_EQ(material.GetTextureInputs().size(), 2u);
    const SubstanceTextureInput& rgb = material.GetTextureInputs()[0];
    const SubstanceTextureInput& rgba = material.GetTextureInputs()[1];
    ASSERT_NE(rgb.buffer, nullptr);
    ASSERT_NE(rgba.buffer, nullptr);
    // The kit's descriptor points at the buffer and has no copy, so the buffer must stay alive and
    // in place while the kit may read the image.
    EXPECT_EQ(rgb.descriptor.image.pixels, rgb.buffer);
    EXPECT_EQ(rgb.descriptor.pixelFormat, kSubstanceImageRGB16);
    // The image is flipped: its bottom row is the texture's top row.
    const uint16_t expectedRGB[12] = {90 * 257, 100 * 257, 110 * 257, 130 * 257, 140 * 257, 150 * 257,
                                      10 * 257, 20 * 257,  30 * 257,  50 * 257,  60 * 257,  70 * 257};
    // Multiplying by 257 repeats the byte in both halves: 90 (0x5A) becomes 0x5A5A, and 255 would
    // become 65535, the full range. The comparison covers 24 bytes, so it also shows that alpha is
    // left out and no padding is put between the pixels.
    EXPECT_EQ(std::memcmp(rgb.buffer, expectedRGB, sizeof expectedRGB), 0) << "2 x 2 x 3 channels x 2 bytes";
    // Index 3 is the alpha of the first pixel stored, the texture's top left (120). Index 15 is
    // the alpha of the last, its bottom right (80).
    EXPECT_EQ(rgba.buffer[3], 120 * 257);
    EXPECT_EQ(rgba.buffer[15], 80 * 257);
    // The outputs read the 16-bit images back as 8-bit colours.
    const texturetest::Upload* out = LastUpload(*material.GetTextures()[1]);
    ASSERT_NE(out, nullptr);
    // The values survive the way to 16 bits and back exactly, and the flip is still visible: the
    // texture's top row is the output's row 0.
    EXPECT_EQ(At(out->bytes, 2, 0, 0), (Pixel{90, 100, 110, 120}));
    EXPECT_EQ(At(out->bytes, 2, 1, 1), (Pixel{50, 60, 70, 80}));
}

TEST_F(ProceduralMaterialTest, OneBatchSharesAPushPerPrototypeAndOneHandleRecord)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& first = MakeBricks(archive, {101});
    ProceduralMaterial& second = MakeBricks(archive, {101});
    std::vector<SubstanceInput> glowInputs = {Input("$time", kSubstanceInputFloat, 11, 0, 0.5f),
                                              Input("base", kSubstanceInputFloat3, 12, 1, 0, 0, 1)};
    glowInputs[0].alteredTexturesUID.Insert(111);
    ProceduralMaterial& glow = MakeMaterial(&archive, "glow", {111}, glowInputs);
    // Written directly, which is fine here because the material has not been queued yet. The
    // colour must reach the second material alone.
    second.GetInputs()[2].value = Value(0, 1, 0, 1);
    // The three are queued together and linked before the first Generate. Generating them one by
    // one would link them one by one, and they would not share a record.
    m_System->QueueForLinking(&first);
    m_System->QueueForLinking(&second);
    m_System->QueueForLinking(&glow);
    m_System->WaitForGeneration(nullptr);
    Generate(first);
    Generate(second);
    Generate(glow);

    ASSERT_NE(first.GetHandleRecord(), nullptr);
    EXPECT_EQ(second.GetHandleRecord(), first.GetHandleRecord());
    EXPECT_EQ(glow.GetHandleRecord(), first.GetHandleRecord());
    // One reference for each material of the batch. The record, and the kit handle in it, must
    // live until the last is released.
    EXPECT_EQ(first.GetHandleRecord()->referenceCount.load(), 3);
    // The second "bricks" pushed the package again: its UIDs were renamed.
    EXPECT_EQ(first.GetInputs()[2].linkedIdentifier, 3u);
    // Two materials of one prototype need separate inputs and outputs in one handle. The package
    // is therefore pushed a second time, and since 3 and 101 are already taken there, the second
    // material has to work with the renamed identifiers.
    EXPECT_NE(second.GetInputs()[2].linkedIdentifier, 3u);
    EXPECT_NE(second.GetTextures()[0]->GetSelectedUID(), 101u);
    // "glow" shares the first push: nothing of it was renamed.
    EXPECT_EQ(glow.GetInputs()[0].linkedIdentifier, 11u);
    EXPECT_EQ(glow.GetTextures()[0]->GetSelectedUID(), 111u);

    const texturetest::Upload* a = LastUpload(*first.GetTextures()[0]);
    const texturetest::Upload* b = LastUpload(*second.GetTextures()[0]);
    const texturetest::Upload* c = LastUpload(*glow.GetTextures()[0]);
    ASSERT_TRUE(a != nullptr && b != nullptr && c != nullptr);
    EXPECT_EQ(At(a->bytes, 4, 2, 0).g, At(a->bytes, 4, 2, 0).r) << "grey mortar";
    EXPECT_EQ(At(b->bytes, 4, 2, 0), (Pixel{0, 255, 0, 255})) << "its own mortar";
    EXPECT_EQ(At(b->bytes, 4, 0, 0), kRed);
    // "$time" is 0.5, which gives 127.5 of 255 in the red channel, so 127 and 128 both pass.
    const Pixel half = At(c->bytes, 2, 0, 0);
    EXPECT_TRUE(half.r >= 127 && half.r <= 128) << half;

    // Destroying the materials one by one releases the shared record with the last one.
    DestroySingleObject(&first);
    DestroySingleObject(&second);
    // Destroying two of the three took the count from 3 to 1. The shared handle still serves the
    // glow material.
    EXPECT_EQ(glow.GetHandleRecord()->referenceCount.load(), 1);
}

TEST_F(ProceduralMaterialTest, FailuresMarkMaterialsBrokenWithTheirMessages)
{
    SubstanceArchive& good = MakeArchive();
    Bytes corrupt = prockit::samples::BricksAndGlowPackage();
    // Flipping all bits of the first byte is certain to change it, while the length stays the
    // same. The package must then be refused when it is pushed to the linker.
    corrupt[0] ^= 0xFF;
    SubstanceArchive& bad = MakeArchive(corrupt);

    struct Case
    {
        const char* name;
        // The material is made inside the loop, after the log capture has begun, so messages from
        // resolving it count as well. The lambdas state their return type because they would
        // otherwise return the material by value.
        std::function<ProceduralMaterial&()> make;
        const char* message; // null: broken without a message
    };
    const std::vector<Case> cases = {
        {"a corrupt package", [&]() -> ProceduralMaterial& { return MakeBricks(bad); },
         "Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)"},
        {"an input the package lacks",
         [&]() -> ProceduralMaterial&
         {
             std::vector<SubstanceInput> inputs = BricksInputs();
             // UID 77 is not in the package, so linking fails when it looks up the input's
             // description.
             inputs.push_back(Input("ghost", kSubstanceInputFloat, 77, 9));
             return MakeMaterial(&good, "bricks", {101}, inputs);
         },
         "Failed to pack substances (SubstanceInputDesc)"},
        {"an output the package lacks", [&]() -> ProceduralMaterial& { return MakeBricks(good, {999}); },
         "Failed to pack substance (ShuffleOutputs, 8)"},
        {"no textures", [&]() -> ProceduralMaterial& { return MakeMaterial(&good, "bricks", {}, BricksInputs()); },
         nullptr},
        {"no archive", [&]() -> ProceduralMaterial& { return MakeMaterial(nullptr, "bricks", {101}, BricksInputs()); },
         nullptr},
    };
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        ProceduralMaterial& material = c.make();
        // A material without textures or archive can be broken before any linking. Such a one is
        // not queued, and the wait then has nothing to do for it.
        if (!material.IsBroken())
            m_System->QueueForLinking(&material);
        m_System->WaitForGeneration(nullptr);
        EXPECT_TRUE(material.IsBroken()) << c.name;
        EXPECT_EQ(material.GetHandleRecord(), nullptr) << c.name;
        if (c.message != nullptr)
            EXPECT_TRUE(Contains(texturetest::Lines(log), c.message)) << c.name << ": " << log.All();
        else
            EXPECT_EQ(log.Count(), 0u) << c.name << ": " << log.All();
    }
    // The archives and the failed materials still exist at this point, so a record or linked data
    // copy that a failed link had kept would be counted.
    EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), m_SubstanceBytes)
        << "the records of failed links are freed";

    // A broken material in a batch leaves the others linked.
    ProceduralMaterial& fine = MakeBricks(good, {101});
    ProceduralMaterial& broken = MakeBricks(bad, {101});
    // The broken material comes first: its failure must not end the batch before the good one is
    // linked.
    std::vector<ProceduralMaterial*> batch = {&broken, &fine};
    {
        ScopedLogCapture log;
        // Called on this thread, past the queue and the worker, so both materials are certain to
        // be in the same batch.
        PackSubstances(batch);
    }
    EXPECT_TRUE(broken.IsBroken());
    EXPECT_FALSE(fine.IsBroken());
    EXPECT_NE(fine.GetHandleRecord(), nullptr);
}

TEST_F(ProceduralMaterialTest, AnInputThatCannotBePushedIsReportedAndItsOutputsAreStillComputed)
{
    SubstanceArchive& archive = MakeArchive();
    struct Case
    {
        const char* name;
        // Damages a material that has been linked. Done earlier, the damage could make the linking
        // fail, and pushing the inputs would never be reached.
        std::function<void(ProceduralMaterial&)> spoil;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"an unsupported kit type", [](ProceduralMaterial& m) { m.GetInputs()[3].internalType = 6; },
         "unsupported substance input type"},
        {"an image input without its texture input", [](ProceduralMaterial& m) { m.GetTextureInputs().clear(); },
         "failed to apply substance input image"},
        {"a value of another type than the kit's", [](ProceduralMaterial& m) { m.GetInputs()[2].internalType = 0; },
         "Failed to apply substance input"},
    };
    for (const Case& c : cases)
    {
        ProceduralMaterial& material = MakeBricks(archive, {101});
        m_System->QueueForLinking(&material);
        m_System->WaitForGeneration(nullptr);
        ASSERT_NE(material.GetHandleRecord(), nullptr) << c.name;
        c.spoil(material);
        // An input without this flag counts as already sent and may be skipped. Flagging them all
        // makes sure the damaged one is pushed and reported.
        for (SubstanceInput& input : material.GetInputs())
            input.flags |= kSubstanceInputMustSend;
        ScopedLogCapture log;
        Generate(material);
        EXPECT_TRUE(Contains(texturetest::Lines(log), c.message)) << c.name << ": " << log.All();
        const texturetest::Upload* upload = LastUpload(*material.GetTextures()[0]);
        ASSERT_NE(upload, nullptr) << c.name;
        // The bricks are red whatever the mortar, wear and stamp are, so this pixel is right in
        // all three cases even though one input never arrived.
        EXPECT_EQ(At(upload->bytes, 4, 0, 0), kRed) << c.name;
    }
}

// Refuses the n-th allocation made through it (counting from 1); every other call goes to the allocator it
// stands in for.
class FailNthAllocator : public BaseAllocator
{
public:
    FailNthAllocator(BaseAllocator* inner, int failAt) : BaseAllocator("FAIL-NTH"), m_Inner(inner), m_FailAt(failAt) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        // The counter goes up before it is compared, so with failAt 2 the first call passes, the
        // second returns null and the third passes again. One refusal, with the rest working,
        // shows how the linking recovers.
        return ++m_Count == m_FailAt ? nullptr : m_Inner->Allocate(size, alignment);
    }
    // Forwarding keeps every block with the inner allocator. Memory taken while this one is
    // installed can thus be released after it is gone, and the other way round.
    void Deallocate(void* pointer) override { m_Inner->Deallocate(pointer); }
    bool Contains(const void* pointer) override { return m_Inner->Contains(pointer); }
    size_t GetPtrSize(const void* pointer) const override { return m_Inner->GetPtrSize(pointer); }
    void* GetAllocationHeader(const void* pointer) const override { return m_Inner->GetAllocationHeader(pointer); }

private:
    // Not owned, and it must outlive this object.
    BaseAllocator* m_Inner;
    int m_FailAt;
    int m_Count = 0;
};

TEST_F(ProceduralMaterialTest, AllocationFailuresWhileLinkingAreReported)
{
    struct Case
    {
        const char* name;
        bool keepLinkedData;
        int failAt; // the Substance allocation of the batch that fails
        std::vector<const char*> messages;
        bool linked;
    };
    // The cases follow the order in which a link allocates: the record, the linked data, the kit
    // handle. The second allocation is the material's own copy, or the archive's when the data is
    // to be kept. If the archive's copy fails, the material takes a copy of its own and is linked
    // after all, so that case logs a message and still succeeds.
    const std::vector<Case> cases = {
        {"the handle record", false, 1, {"Could not allocate memory for Substance data (PackSubstances)"}, false},
        {"the linked data copy", false, 2, {"Could not allocate memory for Substance linked data"}, false},
        {"the package's copy", true, 2, {"Failed to save SBSBIN data for material bricks"}, true},
        {"the kit handle", true, 3, {"Failed to pack substances (substanceHandleInit)"}, false},
    };
    for (const Case& c : cases)
    {
        SubstanceArchive& archive = MakeArchive();
        ProceduralMaterial& material = MakeBricks(archive, {101});
        if (c.keepLinkedData)
            material.SetFlag(kProceduralMaterialKeepLinkedData);
        std::vector<ProceduralMaterial*> batch = {&material};
        ScopedLogCapture log;
        {
            // Setting an allocator returns the one before it, so setting null and putting the
            // result back is a way to read the current one. In between the label has no allocator:
            // nothing may allocate under it, which holds because the worker has no work here.
            BaseAllocator* current = GetMemoryManager().SetLabelAllocator(kMemSubstance, nullptr);
            GetMemoryManager().SetLabelAllocator(kMemSubstance, current);
            // Declared before the swap and so destroyed after it: the label is back on its usual
            // allocator before this object goes. PackSubstances runs on this thread, which makes
            // the order of the counted allocations the same each time.
            FailNthAllocator failing(current, c.failAt);
            ScopedLabelAllocator swap(kMemSubstance, &failing);
            PackSubstances(batch);
        }
        for (const char* message : c.messages)
            EXPECT_TRUE(Contains(texturetest::Lines(log), message)) << c.name << ": " << log.All();
        EXPECT_EQ(material.GetHandleRecord() != nullptr, c.linked) << c.name;
        EXPECT_EQ(material.IsBroken(), !c.linked) << c.name;
        if (c.linked)
        {
            EXPECT_FALSE(material.GetHandleRecord()->archiveOwnsData) << "a copy of its own, freed with it";
            Generate(material);
            // Outside the inner block, so this computation uses the usual allocator. It shows that
            // the handle made from the material's own copy works.
            EXPECT_EQ(At(LastUpload(*material.GetTextures()[0])->bytes, 4, 0, 0), kRed);
        }
        // The material goes before the archive, as its record may use linked data that the archive
        // owns. After each case the label must be back at its starting size, whichever allocation
        // failed.
        DestroySingleObject(&material);
        DestroySingleObject(&archive);
        EXPECT_EQ(GetMemoryManager().GetAllocatedBytes(kMemSubstance), m_SubstanceBytes) << c.name;
    }
}

TEST_F(ProceduralMaterialTest, ABakedOutputSizeRelinksOnceAndIsThenAnInput)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& bricks = MakeBricks(archive, {101});
    // Makes the first link treat the size and the seed as constants and not as inputs. The kit
    // then has no index for "$outputsize", which the -1 below stands for.
    bricks.SetFlag(kProceduralMaterialBakedSizeAndSeed);
    Generate(bricks);
    const SubstanceHandleRecord* baked = bricks.GetHandleRecord();
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(bricks.GetInputs()[0].internalIndex, unsigned(-1)) << "baked as a constant";
    EXPECT_EQ(LastUpload(*bricks.GetTextures()[0])->width, 4);

    // A new size is applied on the worker: the material is relinked alone and computed at 8 x 8.
    m_System->SetPendingInputValue(&bricks, "$outputsize", Value(3, 3));
    // The changed value cannot be pushed to a constant. The material has to be linked again
    // without the flag before it is computed, all within this one call.
    Generate(bricks);
    EXPECT_FALSE(bricks.HasFlag(kProceduralMaterialBakedSizeAndSeed));
    EXPECT_NE(bricks.GetInputs()[0].internalIndex, unsigned(-1));
    ASSERT_NE(bricks.GetHandleRecord(), nullptr);
    const texturetest::Upload* upload = LastUpload(*bricks.GetTextures()[0]);
    // The value 3 is the logarithm of the new width, 2^3 = 8.
    EXPECT_EQ(upload->width, 8);
    EXPECT_EQ(upload->flags, 1u) << "a new size is a new device texture";
    EXPECT_EQ(At(upload->bytes, 8, 0, 0), kRed);

    // The bit is gone: another value is an ordinary input.
    const SubstanceHandleRecord* relinked = bricks.GetHandleRecord();
    m_System->SetPendingInputValue(&bricks, "$outputsize", Value(1, 1));
    Generate(bricks);
    // The same record shows that no second relink took place: the value 1 was pushed as an
    // ordinary input and gave 2^1 = 2 pixels.
    EXPECT_EQ(bricks.GetHandleRecord(), relinked);
    EXPECT_EQ(LastUpload(*bricks.GetTextures()[0])->width, 2);
}

TEST_F(ProceduralMaterialTest, AReadableMaterialKeepsTheTopLevelAndItsUploadReadsOnlyThat)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& bricks = MakeBricks(archive, {102});
    bricks.SetFlag(kProceduralMaterialReadable);
    // The same output in a compressed format, to show that the readable copy is made for
    // uncompressed data alone.
    ProceduralMaterial& compressed = MakeMaterial(&archive, "bricks", {102}, BricksInputs(), 0);
    compressed.SetFlag(kProceduralMaterialReadable);
    Generate(bricks);
    Generate(compressed);

    ProceduralTexture& mask = *bricks.GetTextures()[0];
    // The whole chain has 64 + 16 + 4 bytes, of which the first 64 are kept. The parameters still
    // speak of three levels, so whoever reads this data must go by its length and not by the level
    // count.
    ASSERT_EQ(mask.GetBakedData().size(), 64u) << "the top level of the 4 x 4 chain";
    EXPECT_EQ(mask.GetBakedParameters().mipLevels, 3);
    EXPECT_EQ(mask.GetBakedParameters().textureFormat, int(kTexFormatRGBA32));
    EXPECT_TRUE(compressed.GetTextures()[0]->GetBakedData().empty()) << "no copy of a compressed output";

    // Every computation of a readable material recomputes and uploads.
    const size_t uploads = device.uploads.size();
    // No input has changed, and for an ordinary material this call would compute nothing. The
    // readable flag makes the output count as out of date each time.
    Generate(bricks);
    EXPECT_EQ(device.uploads.size(), uploads + 1);

    // Copied before the upload, because UploadBakedData empties the array.
    const Bytes top(mask.GetBakedData().begin(), mask.GetBakedData().end());
    mask.UploadBakedData();
    const texturetest::Upload* upload = LastUpload(mask);
    // The parameters say three levels, but 64 bytes hold just the 4 x 4 one. Uploading three would
    // read past the end of the data.
    EXPECT_EQ(upload->mipCount, 1) << "the levels the data holds";
    EXPECT_EQ(upload->bytes, top);
    EXPECT_EQ(mask.GetContentState(), kProceduralContentBaked);
    EXPECT_EQ(mask.CountMipmaps(), 1);
    EXPECT_TRUE(mask.GetBakedData().empty());
}

TEST_F(ProceduralMaterialTest, LoadingUploadsThePlaceholderOrTheBakedData)
{
    ProceduralTexture& empty = Make<ProceduralTexture>();
    empty.OnAfterLoad(0);
    // A texture without baked data still gets something to draw with until it is computed: a
    // single ARGB32 pixel.
    const texturetest::Upload* placeholder = LastUpload(empty);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->bytes, (Bytes{0xFF, 0x00, 0x00, 0xFF}));
    EXPECT_EQ(placeholder->format, int(kTexFormatARGB32));
    EXPECT_EQ(placeholder->width, 1);
    EXPECT_EQ(placeholder->flags, 1u);
    EXPECT_EQ(empty.GetContentState(), kProceduralContentPlaceholder);
    EXPECT_EQ(empty.GetDataWidth(), 0) << "the uploaded description is not changed";

    ProceduralTexture& baked = Make<ProceduralTexture>();
    // 2 x 2 pixels in two levels: 16 bytes and 4 more, which is exactly what is filled in below.
    baked.GetBakedParameters() = TextureParameters{2, 2, 2, int(kTexFormatRGBA32)};
    FillBaked(baked, 16 + 4, 0x40);
    baked.OnAfterLoad(0);
    const texturetest::Upload* upload = LastUpload(baked);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->mipCount, 2);
    EXPECT_EQ(upload->bytes.size(), 20u);
    EXPECT_EQ(baked.GetContentState(), kProceduralContentBaked);
    EXPECT_TRUE(baked.GetBakedData().empty());

    // Baked data too short for even its top level is not read: the placeholder instead.
    ProceduralTexture& shortData = Make<ProceduralTexture>();
    // 4 x 4 pixels need 64 bytes and 10 are given. The four bytes uploaded in their place are the
    // placeholder's one pixel.
    shortData.GetBakedParameters() = TextureParameters{4, 4, 1, int(kTexFormatRGBA32)};
    FillBaked(shortData, 10, 1);
    shortData.OnAfterLoad(0);
    EXPECT_EQ(LastUpload(shortData)->bytes.size(), 4u);
    EXPECT_EQ(shortData.GetContentState(), kProceduralContentPlaceholder);

    // A baked width without data: the placeholder; a later upload asks the files (none here).
    ProceduralTexture& unread = Make<ProceduralTexture>();
    unread.GetBakedParameters() = TextureParameters{4, 4, 1, int(kTexFormatRGBA32)};
    unread.OnAfterLoad(0);
    EXPECT_EQ(unread.GetContentState(), kProceduralContentPlaceholder);
    const size_t uploads = device.uploads.size();
    // The description promises pixels but there are none, in memory or on disk. The call must come
    // back without an upload and leave the placeholder alone.
    unread.UploadToGfxDevice();
    EXPECT_EQ(device.uploads.size(), uploads);
    unread.UnloadFromGfxDevice(false);
    EXPECT_EQ(unread.GetContentState(), kProceduralContentNone);
    EXPECT_FALSE(unread.IsUploaded());
}

TEST_F(ProceduralMaterialTest, ACopySharesTexturesUntilItsFirstRebuildThenLinksAloneKeepingItsData)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& source = MakeBricks(archive, {101});
    Generate(source);
    // The copy starts without a handle and refers to the source's textures. The copy-textures flag
    // puts off making its own until the first rebuild, so a copy that is never rebuilt costs no
    // textures.
    ProceduralMaterial* copy = ProceduralMaterial::Clone(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->HasFlag(kProceduralMaterialCopyTextures));
    EXPECT_TRUE(copy->HasFlag(kProceduralMaterialKeepLinkedData));
    EXPECT_FALSE(copy->IsBroken());
    ASSERT_EQ(copy->GetTextures().size(), 1u);
    EXPECT_EQ(copy->GetTextures()[0], source.GetTextures()[0]) << "shared until the first rebuild";
    EXPECT_EQ(copy->GetHandleRecord(), nullptr);

    // Changes the copy's own inputs. The source is checked further down and must have kept its
    // grey mortar.
    copy->GetInputs()[2].value = Value(1, 1, 0, 1);
    Generate(*copy);
    ProceduralTexture* own = copy->GetTextures()[0];
    ASSERT_NE(own, source.GetTextures()[0]);
    EXPECT_EQ(own->GetName(), std::string(source.GetTextures()[0]->GetName()));
    // Remembers the texture that users of the copy have been drawing with, so that the first
    // upload can rebind them to the new one. After that upload no rebind may be pending.
    EXPECT_EQ(own->GetSourceTextureID(), source.GetTextures()[0]->GetTextureID());
    EXPECT_EQ(own->GetSubstanceMaterial(), copy);
    EXPECT_FALSE(own->IsRebindPending()) << "rebound with its first upload";
    EXPECT_TRUE(archive.HasLinkedData("bricks"));
    ASSERT_NE(copy->GetHandleRecord(), nullptr);
    // The copy carries the keep-linked-data flag, so the linked data is stored in the archive
    // under the prototype name. The record borrows it and must not free it.
    EXPECT_TRUE(copy->GetHandleRecord()->archiveOwnsData);
    EXPECT_EQ(At(LastUpload(*own)->bytes, 4, 2, 0), (Pixel{255, 255, 0, 255}));
    // Blue equal to red means grey. Had the copy's yellow leaked into the source, red would be 255
    // and blue 0.
    EXPECT_EQ(At(LastUpload(*source.GetTextures()[0])->bytes, 4, 2, 0).b, At(LastUpload(*source.GetTextures()[0])->bytes, 4, 2, 0).r);

    // A second copy takes the archive's linked data without linking.
    ProceduralMaterial* again = ProceduralMaterial::Clone(source);
    Generate(*again);
    ASSERT_NE(again->GetHandleRecord(), nullptr);
    // The pointers are equal, so the second copy uses the very data that the first left in the
    // archive.
    EXPECT_EQ(again->GetHandleRecord()->linkedData, archive.GetLinkedData("bricks"));
    EXPECT_EQ(At(LastUpload(*again->GetTextures()[0])->bytes, 4, 0, 0), kRed);
    DestroySingleObject(again);
    // Destroying the copy released its record but not the borrowed data, which other copies may
    // still use.
    EXPECT_TRUE(archive.HasLinkedData("bricks")) << "the archive keeps its data";
}

TEST_F(ProceduralMaterialTest, ARenderersInstanceOfAProceduralMaterialIsAProceduralCopy)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& source = MakeBricks(archive, {101});
    // The second argument is the object the instance belongs to. The archive serves as one here,
    // as no renderer is needed.
    Kavra::Material* instance = Kavra::Material::GetInstantiatedMaterial(&source, &archive, true);
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->GetClassID(), ClassID::ProceduralMaterial);
    // The cast is good only because the class has just been asserted. An instance of the plain
    // material class would stop the test before this point.
    auto& copy = static_cast<ProceduralMaterial&>(*instance);
    EXPECT_STREQ(copy.GetName(), "bricks (Instance)");
    EXPECT_TRUE(copy.HasFlag(kProceduralMaterialCopyTextures));
    EXPECT_EQ(copy.GetPrototypeName(), "bricks");
    Generate(copy);
    ASSERT_NE(copy.GetTextures()[0], source.GetTextures()[0]);
    EXPECT_EQ(At(LastUpload(*copy.GetTextures()[0])->bytes, 4, 0, 0), kRed);
    // Asking again with an instance that already belongs to this owner returns it unchanged and
    // does not make a copy of the copy.
    EXPECT_EQ(Kavra::Material::GetInstantiatedMaterial(&copy, &archive, true), &copy);
}

TEST_F(ProceduralMaterialTest, TheLoadingBehaviourDecidesWhenTheAfterLoadStepsGenerate)
{
    SubstanceArchive& archive = MakeArchive();
    struct Case
    {
        int behavior;
        bool withArchive;
        bool threadedLoad;
        bool generated;
    };
    // A load from the main thread runs the main-thread step alone. A threaded load runs the loading
    // thread's step (resolution; behaviours 1 and 4 queued for linking), then the main thread's in the
    // threaded mode, which resolves and queues nothing more.
    const Case cases[] = {{kProceduralLoadingGenerate, true, false, false},
                          {kProceduralLoadingThreaded, true, false, true},
                          {kProceduralLoadingMainThread, true, false, true},
                          {kProceduralLoadingBaked, true, false, true},
                          {kProceduralLoadingBaked, false, false, false},
                          {kProceduralLoadingThreadedCache, true, false, true},
                          {kProceduralLoadingCache, true, false, false},
                          {kProceduralLoadingGenerate, true, true, false},
                          {kProceduralLoadingThreaded, true, true, true},
                          {kProceduralLoadingThreadedCache, true, true, true},
                          {kProceduralLoadingCache, true, true, false}};
    for (const Case& c : cases)
    {
        // Put together by hand and not with MakeMaterial, which resolves the references itself:
        // here the after-load steps have to do that and choose the format.
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName("bricks");
        material.SetLoadingBehavior(c.behavior);
        if (c.withArchive)
            material.SetSubstancePackage(PPtr<SubstanceArchive>(&archive));
        material.GetInputs() = BricksInputs();
        ProceduralTexture& texture = Make<ProceduralTexture>();
        texture.SetSubstanceTextureUID((101ull << 32) | 101);
        texture.SetFormat(1);
        material.GetTextureReferences().push_back(PPtr<ProceduralTexture>(&texture));
        if (c.threadedLoad)
        {
            // In both kinds of load the texture goes before the material: its step chooses the
            // format, and the material's step may start the linking that reads it.
            texture.OnAfterLoadThreaded();
            material.OnAfterLoadThreaded();
            texture.OnAfterLoad(kDidLoadThreaded);
            material.OnAfterLoad(kDidLoadThreaded);
        }
        else
        {
            texture.OnAfterLoad(kDidLoadFromDisk);
            material.OnAfterLoad(kDidLoadFromDisk);
        }
        m_System->WaitForGeneration(nullptr);
        const std::string name = "behaviour " + std::to_string(c.behavior) + (c.withArchive ? "" : " without archive") +
                                 (c.threadedLoad ? ", threaded load" : "");
        EXPECT_FALSE(material.IsBroken()) << name;
        // Where nothing is generated the texture keeps the placeholder from its own loading step,
        // and the material has no handle. It is not broken, just unbuilt.
        EXPECT_EQ(texture.GetContentState(), c.generated ? kProceduralContentComputed : kProceduralContentPlaceholder)
            << name;
        EXPECT_EQ(material.GetHandleRecord() != nullptr, c.generated) << name;
        EXPECT_EQ(texture.GetTextureFormat(), kTexFormatRGBA32) << name;
        // This behaviour leaves the work to the first request: nothing is linked on loading, and
        // the rebuild does the linking and the computation together.
        if (c.behavior == kProceduralLoadingGenerate)
        {
            material.RebuildTextures();
            m_System->WaitForGeneration(nullptr);
            EXPECT_EQ(texture.GetContentState(), kProceduralContentComputed) << "the first rebuild generates it";
        }
    }
}

TEST_F(ProceduralMaterialTest, TheMainThreadStepOfAThreadedLoadLeavesTheFormatAloneWhileTheWorkerLinks)
{
    // The loading thread's step queues the material; the worker links it (reading the texture's format)
    // while the main thread integrates the texture and then the material.
    SubstanceArchive& archive = MakeArchive();
    for (int format : {0, 1, 2})
    {
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetName("bricks");
        material.SetLoadingBehavior(kProceduralLoadingThreaded);
        material.SetSubstancePackage(PPtr<SubstanceArchive>(&archive));
        material.GetInputs() = BricksInputs();
        ProceduralTexture& texture = Make<ProceduralTexture>();
        texture.SetSubstanceTextureUID((101ull << 32) | 101);
        texture.SetFormat(format);
        material.GetTextureReferences().push_back(PPtr<ProceduralTexture>(&texture));
        texture.OnAfterLoadThreaded();
        // Noted before the material is queued, the last moment at which the worker cannot be
        // reading it.
        const TextureFormat chosen = texture.GetTextureFormat();
        material.OnAfterLoadThreaded();
        // One call would be over too soon to meet the worker. The repetition stretches the main
        // thread's step across the linking, so a step that chose the format again would have many
        // chances to disturb it.
        for (int i = 0; i < 5000; ++i)
            texture.OnAfterLoad(kDidLoadThreaded);
        material.OnAfterLoad(kDidLoadThreaded);
        m_System->WaitForGeneration(nullptr);
        EXPECT_EQ(texture.GetTextureFormat(), chosen) << format;
        EXPECT_EQ(texture.GetTextureFormat(), format == 1 ? kTexFormatRGBA32
                                              : format == 0 ? kTexFormatPVRTC_RGBA4
                                                            : kTexFormatPVRTC_RGB4)
            << format;
        EXPECT_FALSE(material.IsBroken()) << format;
        EXPECT_EQ(texture.GetContentState(), kProceduralContentComputed) << format;
    }
}

TEST_F(ProceduralMaterialTest, TwoHundredMaterialsLinkInOneBatch)
{
    SubstanceArchive& archive = MakeArchive();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 200; ++i)
    {
        // Each material after the first needs the package pushed again with renamed UIDs, so this
        // batch also tries the renaming with many entries.
        materials.push_back(&MakeBricks(archive, {101}));
        // The green runs from 0 for the first material to 1 for the last, so a mix-up between
        // distant materials shows in the colour.
        materials.back()->GetInputs()[2].value = Value(0, float(i) / 199.0f, 0, 1);
    }
    // A copy is passed because PackSubstances takes the vector by non-const reference. The loop
    // below needs the full list in its first order.
    std::vector<ProceduralMaterial*> batch = materials;
    PackSubstances(batch);
    const SubstanceHandleRecord* record = materials[0]->GetHandleRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->referenceCount.load(), 200);
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->GetHandleRecord(), record);
        material->RebuildTextures();
    }
    m_System->WaitForGeneration(nullptr);
    // The two ends, the second and one from the middle stand for the rest.
    for (int i : {0, 1, 100, 199})
    {
        const texturetest::Upload* upload = LastUpload(*materials[size_t(i)]->GetTextures()[0]);
        ASSERT_NE(upload, nullptr) << i;
        EXPECT_EQ(At(upload->bytes, 4, 0, 0), kRed) << i;
        // Adding 0.5 before the cut rounds to the nearest value: material 100 has 100 / 199 * 255
        // = 128.14, which gives 128.
        EXPECT_EQ(At(upload->bytes, 4, 2, 0).g, uint8_t(float(i) / 199.0f * 255.0f + 0.5f)) << i;
    }
}

TEST_F(ProceduralMaterialTest, ReloadingForgetsTheUploadedSizesAndRebuilds)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& bricks = MakeBricks(archive, {101});
    Generate(bricks);
    ProceduralTexture& diffuse = *bricks.GetTextures()[0];
    const size_t uploads = device.uploads.size();
    // Unloads and loads in one call. The inputs are the same as before, yet one upload must
    // follow, as the device no longer has the texture.
    Texture::ReloadAll(true, true, false);
    EXPECT_EQ(device.uploads.size(), uploads + 1);
    EXPECT_EQ(LastUpload(diffuse)->flags, 1u) << "created anew";
    EXPECT_EQ(diffuse.GetContentState(), kProceduralContentComputed);

    // Unloading alone drops the device textures and leaves the material unbuilt.
    ProceduralMaterial::ReloadAll(true, false);
    EXPECT_FALSE(diffuse.IsUploaded());
    // The remembered size is what an upload is compared with to decide whether it may replace the
    // contents. At 0 the next upload has to create the texture.
    EXPECT_EQ(diffuse.GetDataWidth(), 0);
    EXPECT_EQ(device.uploads.size(), uploads + 1);
}

TEST_F(ProceduralMaterialTest, AnAnimatedMaterialTakesTimeUpdatesAtItsRate)
{
    SubstanceArchive& archive = MakeArchive();
    std::vector<SubstanceInput> inputs = {Input("$time", kSubstanceInputFloat, 11, 0, 0),
                                          Input("base", kSubstanceInputFloat3, 12, 1, 0, 0, 1)};
    inputs[0].alteredTexturesUID.Insert(111);
    ProceduralMaterial& glow = MakeMaterial(&archive, "glow", {111}, inputs);
    Generate(glow);
    const size_t uploads = device.uploads.size();
    glow.UpdateAnimation(0.02f); // within 42 ms of the last update: nothing
    m_System->WaitForGeneration(nullptr);
    EXPECT_EQ(device.uploads.size(), uploads);
    // More than an update interval after the last one, so the time is written to "$time" and the
    // output that depends on it is computed again.
    glow.UpdateAnimation(1.25f);
    m_System->WaitForGeneration(nullptr);
    ASSERT_EQ(device.uploads.size(), uploads + 1);
    EXPECT_EQ(glow.GetInputs()[0].value.scalar[0], 1.25f);
    // The glow follows the fraction of the time: 1.25 gives 0.25, and 0.25 * 255 = 63.75, so 63
    // and 64 both pass.
    const Pixel quarter = At(LastUpload(*glow.GetTextures()[0])->bytes, 2, 0, 0);
    EXPECT_TRUE(quarter.r >= 63 && quarter.r <= 64 && quarter.g == quarter.r && quarter.a == 255) << quarter;
    // A rate of 0 turns the updates off: the call below changes nothing, although the time is a
    // different one.
    glow.SetAnimationUpdateRate(0);
    glow.UpdateAnimation(0.5f);
    m_System->WaitForGeneration(nullptr);
    EXPECT_EQ(device.uploads.size(), uploads + 1);
}

TEST_F(ProceduralMaterialTest, ADestroyedArchiveLeavesItsMaterialsTheirHandlesButLinksThemNoMore)
{
    SubstanceArchive* archive = &MakeArchive();
    ProceduralMaterial& linked = MakeBricks(*archive, {101});
    Generate(linked);
    ProceduralMaterial& waiting = MakeBricks(*archive, {101});
    m_System->QueueForLinking(&waiting);
    // The worker may be linking the waiting material at this moment. The destruction has to make
    // the system forget the archive first, so whether that material still got a handle depends on
    // timing and is not checked.
    DestroySingleObject(archive);
    EXPECT_EQ(linked.GetArchive(), nullptr);
    EXPECT_EQ(waiting.GetArchive(), nullptr);
    m_System->WaitForGeneration(nullptr);

    // The kit copied the linked data: the handle still computes.
    linked.ApplyInputValue("mortar", Value(0, 0, 1, 1));
    Generate(linked);
    EXPECT_EQ(At(LastUpload(*linked.GetTextures()[0])->bytes, 4, 2, 0), (Pixel{0, 0, 255, 255}));
    // Linking passes over a material without its archive.
    linked.ReleaseHandle();
    // Queued with neither a handle nor an archive to link from. The worker has to pass over it
    // without a message or a crash.
    m_System->QueueForLinking(&linked);
    m_System->WaitForGeneration(nullptr);
    EXPECT_EQ(linked.GetHandleRecord(), nullptr);
    // Losing the archive later is no fault of the material. This differs from one made without an
    // archive, which ends up broken in the test of failures above.
    EXPECT_FALSE(linked.IsBroken());
}

// The output cache: a temporary library folder holds the download cache.
class ProceduralOutputCacheTest : public ProceduralMaterialTest
{
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, since mkdtemp writes the real name over the X
        // characters.
        char pattern[] = "/tmp/kavra-procedural-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_Library = pattern;
        // A caching manager left from before would keep its old folders. It goes first, so that
        // the next one is made under the new root, and both steps come before the system and its
        // worker start.
        DestroyCachingManager();
        SetPlatformFoldersRoot(m_Library.c_str());
        ProceduralMaterialTest::SetUp();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the base class stops the worker, which may still be using the
        // cache, before the root is reset and the folder deleted.
        ProceduralMaterialTest::TearDown();
        DestroyCachingManager();
        SetPlatformFoldersRoot("");
        DeleteFileOrDirectory(m_Library.c_str());
    }

    ProceduralMaterial& MakeCached(SubstanceArchive& archive, int behavior)
    {
        ProceduralMaterial& material = MakeBricks(archive, {101, 102, 103});
        material.SetLoadingBehavior(behavior);
        // The folder name comes from this hash. Every material made here has the same one, so they
        // share a cache folder, and a later material can be served what an earlier one wrote.
        material.GetHash().bytes[0] = 1;
        material.GetHash().bytes[2] = 255;
        return material;
    }

    // Gives the path without creating the folder. The test of the behaviours relies on this, as it
    // checks that the folder does not exist.
    EngineString Folder(ProceduralMaterial& material)
    {
        return GetCachingManager().GetCurrentCache()->GetCachePath(material.GetCacheFolderName().c_str(), false);
    }

    std::string m_Library;
};

TEST_F(ProceduralOutputCacheTest, OutputsAreWrittenOnceAndServedFromDiskToTheNextMaterial)
{
    SubstanceArchive& archive = MakeArchive();
    ProceduralMaterial& first = MakeCached(archive, kProceduralLoadingThreadedCache);
    EXPECT_EQ(std::string(first.GetCacheFolderName().c_str()).substr(0, 5), "10255");
    Generate(first);
    // Set when outputs were computed and stored. The tests use it to tell a computed material from
    // one served from disk.
    EXPECT_TRUE(first.HasFlag(kProceduralMaterialCacheWritten));
    const EngineString folder = Folder(first);
    int64_t time = 0;
    CacheFileNames files;
    ASSERT_TRUE(ReadCacheEntryInfo(folder.c_str(), &time, &files));
    ASSERT_EQ(files.size(), 3u);
    // Files are named after the package UID, 101, and not after the UID given in linking, which
    // can differ from one link to the next.
    EXPECT_EQ(files[0], ProceduralCacheFilePath(folder, 101));
    // A copy of the bytes, as later materials add to the upload list before the comparison.
    const Bytes computed = LastUpload(*first.GetTextures()[0])->bytes;

    // The same state in another material: every output from disk, nothing computed by the kit.
    ProceduralMaterial& second = MakeCached(archive, kProceduralLoadingThreadedCache);
    Generate(second);
    const texturetest::Upload* served = LastUpload(*second.GetTextures()[0]);
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(served->bytes, computed);
    EXPECT_EQ(LastUpload(*second.GetTextures()[1])->mipCount, 3);
    // The pixels alone could not show where they came from. This flag staying clear is the proof
    // that no output had to be computed.
    EXPECT_FALSE(second.HasFlag(kProceduralMaterialCacheWritten)) << "nothing computed, nothing written";

    // A cut file and a missing one: those outputs are computed, the files written again.
    {
        // The block closes the file, and so flushes it, before the next material reads it. Five
        // bytes do not even fill the 16-byte head, so the file must be refused.
        std::ofstream cut(ProceduralCacheFilePath(folder, 102).c_str(), std::ios::binary | std::ios::trunc);
        cut.write("short", 5);
    }
    DeleteFileOrDirectory(ProceduralCacheFilePath(folder, 103).c_str());
    // Uses the other caching behaviour on the same folder. Output 101 is still intact there, while
    // 102 and 103 have to be computed, so one material takes both ways at once.
    ProceduralMaterial& third = MakeCached(archive, kProceduralLoadingCache);
    Generate(third);
    EXPECT_EQ(LastUpload(*third.GetTextures()[0])->bytes, computed);
    EXPECT_EQ(LastUpload(*third.GetTextures()[1])->mipCount, 3);
    EXPECT_NE(LastUpload(*third.GetTextures()[2]), nullptr);
    EXPECT_TRUE(third.HasFlag(kProceduralMaterialCacheWritten));
    // Emptied first so that the count below is that of this read alone. It must again be 3:
    // writing the files anew replaces the entries and does not add to them.
    files.clear();
    ASSERT_TRUE(ReadCacheEntryInfo(folder.c_str(), &time, &files));
    EXPECT_EQ(files.size(), 3u);
    EXPECT_TRUE(IsFileCreated(ProceduralCacheFilePath(folder, 103).c_str()));
}

TEST_F(ProceduralOutputCacheTest, OnlyBehaviours4And5WithUnchangedInputsUseTheCache)
{
    SubstanceArchive& archive = MakeArchive();
    // Has the same hash as the caching materials and differs only in its behaviour, so the missing
    // folder can be put down to that.
    ProceduralMaterial& plain = MakeCached(archive, kProceduralLoadingThreaded);
    Generate(plain);
    EXPECT_FALSE(IsDirectoryCreated(Folder(plain).c_str())) << "behaviour 1 never touches the cache";

    ProceduralMaterial& changed = MakeCached(archive, kProceduralLoadingThreadedCache);
    // The hash stands for the stored input values and does not follow this change. Were the
    // magenta result written to its folder, the next material with the stored values would be
    // served the wrong colour.
    changed.ApplyInputValue("mortar", Value(1, 0, 1, 1));
    EXPECT_TRUE(changed.HasFlag(kProceduralMaterialInputChanged));
    Generate(changed);
    EXPECT_FALSE(changed.HasFlag(kProceduralMaterialCacheWritten));
    EXPECT_FALSE(IsFileCreated(ProceduralCacheFilePath(Folder(changed), 101).c_str()));
}

TEST_F(ProceduralMaterialTest, DestroyingMaterialsTexturesAndArchivesWhileTheWorkerComputesIsSafe)
{
    SubstanceArchive& archive = MakeArchive();
    SubstanceArchive& other = MakeArchive();
    std::vector<Pixel> rows(16, Pixel{1, 2, 3, 4});
    Texture2D& stamp = MakeInputTexture(4, 4, rows);
    std::vector<ProceduralMaterial*> materials;
    // Every third material uses the other archive, eight of the 24, so destroying that archive
    // halfway through touches some materials and leaves the rest.
    for (int i = 0; i < 24; ++i)
    {
        std::vector<SubstanceInput> inputs = BricksInputs();
        inputs[4].value.texture = PPtr<Texture2D>(&stamp);
        materials.push_back(&MakeMaterial(i % 3 == 0 ? &other : &archive, "bricks", {101, 103}, inputs));
    }
    // All 24 are requested before the first frame. The worker then has a backlog, and the objects
    // destroyed below are found pending, queued, being computed or done.
    for (ProceduralMaterial* material : materials)
        material->RebuildTextures();
    for (int frame = 0; frame < 24; ++frame)
    {
        // Wakes the worker and takes in finished outputs, so from frame to frame the destruction
        // meets the requests at another stage.
        m_System->Update(false);
        ProceduralMaterial* material = materials[size_t(frame)];
        // Frame n handles material n alone. Of every four, the first loses its second texture, the
        // second gets a new value and another rebuild, and the last two are destroyed. No material
        // is touched after it is gone.
        if (frame % 4 == 0)
            DestroySingleObject(material->GetTextures()[1]);
        else if (frame % 4 == 1)
        {
            m_System->SetPendingInputValue(material, "mortar", Value(0, 0, 0, 1));
            material->RebuildTextures();
        }
        else
            DestroySingleObject(material);
        // By now materials 15, 18 and 21 have not been handled and still refer to the other
        // archive, and all the remaining ones take the stamp as an input. Both must be forgotten
        // while requests that use them may be under way.
        if (frame == 12)
        {
            DestroySingleObject(&other);
            DestroySingleObject(&stamp);
        }
    }
    // Which outputs were finished depends on timing, so no pixels are checked. The test requires
    // that the wait ends, that no request is left over for a destroyed object, and, in TearDown,
    // that no memory remains.
    m_System->WaitForGeneration(nullptr);
    EXPECT_TRUE(m_System->IsIdle());
}
} // namespace
