// Procedural outputs on the ES 3.0 device: the sample "bricks" graph linked and computed by the procedural
// system's worker, integrated by the main thread's update and uploaded through the device; the GL textures
// are read back through a framebuffer. The RGBA output shows the graph's checker; the PVRTC output (no
// PVRTC on Mesa) is decoded on upload and shows its blocks' mean colour.

#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/ProceduralKit/SamplePackages.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/OpenGLES/TextureFormatsGLES.h"
#include "Runtime/Graphics/GraphicsServices.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Procedural/ProceduralMaterial.h"
#include "Runtime/Shaders/Procedural/ProceduralTexture.h"
#include "Runtime/Shaders/Procedural/SubstanceArchive.h"

namespace
{
using gles30test::Pixel;

// Takes one procedural output all the way from package bytes to pixels of a GL texture. SetUp puts
// the shader classes, graphics services and substance system on top of the base device.
// ComputeDiffuse then builds archive, material and texture and waits for the generation, and Read
// fetches single pixels to compare. Both tests ask IsStarted first, because without a device
// nothing of this was set up.
class GLES30ProceduralUpload : public GLES30GraphicsTest
{
protected:
    GLES30ProceduralUpload() : GLES30GraphicsTest(false) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        // Returning here ends only SetUp; the test body still runs, which is why each test repeats
        // the check and skips itself.
        if (!IsStarted())
            return;
        RegisterShaderClasses();
        RunClassRegisterCallbacks();
        InitializeManagerContext();
        // BeforeObjectModelStops undoes this step and the next two in reverse order, so a step
        // added here needs its counterpart there.
        InstallGraphicsServices();
        InstallProceduralMaterialHooks();
        CreateSubstanceSystem();
    }
    void BeforeObjectModelStops() override
    {
        // The objects go first, while the substance system, hooks and graphics services are still
        // in place. The list is gathered in full before the first one is destroyed, so the search
        // never walks a registry that is changing.
        std::vector<Object*> remaining;
        Object::FindAllDerivedObjects(ClassID::Object, &remaining, false);
        for (Object* object : remaining)
            DestroySingleObject(object);
        DestroySubstanceSystem();
        RemoveProceduralMaterialHooks();
        UninstallGraphicsServices();
    }

    template <class T> static T& Make()
    {
        // The cast is unchecked and rests on T::kClassID naming T itself.
        return *static_cast<T*>(Object::CreateByClassID(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }

    // The diffuse output (4 x 4, one level) of the "bricks" graph in a texture of the given Format.
    ProceduralTexture& ComputeDiffuse(int format)
    {
        const std::vector<uint8_t> package = prockit::samples::BricksAndGlowPackage();
        SubstanceArchive& archive = Make<SubstanceArchive>();
        archive.SetPackageData(package.data(), package.size());
        ProceduralMaterial& material = Make<ProceduralMaterial>();
        material.SetPrototypeName("bricks");
        material.SetSubstancePackage(PPtr<SubstanceArchive>(&archive));
        material.SetLoadingBehavior(kProceduralLoadingMainThread);
        SubstanceInput mortar;
        mortar.name = "mortar";
        mortar.internalType = kSubstanceInputFloat4;
        mortar.internalIdentifier = 3;
        mortar.internalIndex = 2;
        const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        std::copy(grey, grey + 4, mortar.value.scalar);
        // The same number as in the texture's UID below, so this input is tied to the output under
        // test.
        mortar.alteredTexturesUID.Insert(101);
        material.GetInputs().push_back(mortar);
        ProceduralTexture& texture = Make<ProceduralTexture>();
        texture.SetSubstanceMaterialPPtr(PPtr<ProceduralMaterial>(&material));
        // Both halves of the 64-bit UID hold 101. The ull suffix is needed, since shifting a
        // 32-bit value by 32 is undefined.
        texture.SetSubstanceTextureUID((101ull << 32) | 101);
        texture.SetFormat(format);
        texture.SetMipmaps(1);
        texture.SetAlphaSourceIsGrayscale(false);
        texture.GetSettingsForWriting().m_FilterMode = 0;
        texture.OnAfterLoadThreaded();
        texture.OnAfterLoad(0);
        // The texture has finished both of its load steps before the material refers to it, so the
        // material's own load meets a loaded texture.
        material.GetTextureReferences().push_back(PPtr<ProceduralTexture>(&texture));
        material.OnAfterLoadThreaded();
        material.OnAfterLoad(0);
        // Blocks until the generation is done; the callers check the content state and read pixels
        // straight afterwards.
        GetSubstanceSystem()->WaitForGeneration(nullptr);
        return texture;
    }

    static Pixel Read(const ProceduralTexture& texture, int x, int y)
    {
        GLenum status = 0;
        const Pixel pixel = gles30test::ReadTexturePixel(GetGLTextureName(texture.GetTextureID()), GL_TEXTURE_2D, -1,
                                                         0, x, y, &status);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this method has to
        // return a pixel.
        EXPECT_EQ(status, GLenum(GL_FRAMEBUFFER_COMPLETE));
        return pixel;
    }
};

TEST_F(GLES30ProceduralUpload, TheRGBAOutputShowsTheGraphsChecker)
{
    if (!IsStarted())
        GTEST_SKIP();
    ProceduralTexture& texture = ComputeDiffuse(1);
    ASSERT_EQ(texture.GetContentState(), kProceduralContentComputed);
    ASSERT_EQ(texture.GetDataWidth(), 4);
    // These points fit cells of 2 x 2 pixels: x/2 + y/2 is even for each, such as 1 + 1 for (3,
    // 3). The grey points below give an odd sum.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 3}, std::pair{2, 2}})
    {
        const Pixel red = Read(texture, x, y);
        EXPECT_TRUE(red.r == 255 && red.g == 0 && red.b == 0 && red.a == 255)
            << x << ',' << y << ": " << int(red.r) << ' ' << int(red.g) << ' ' << int(red.b);
    }
    for (const auto& [x, y] : {std::pair{2, 0}, std::pair{0, 3}})
    {
        const Pixel grey = Read(texture, x, y);
        // 0.5 of 255 is 127.5, so rounding either way is accepted, but the three channels must
        // agree.
        EXPECT_TRUE(grey.r >= 127 && grey.r <= 128 && grey.g == grey.r && grey.b == grey.r && grey.a == 255)
            << x << ',' << y << ": " << int(grey.r) << ' ' << int(grey.g) << ' ' << int(grey.b);
    }
}

TEST_F(GLES30ProceduralUpload, ThePVRTCOutputIsDecodedOnUploadToItsBlockMean)
{
    if (!IsStarted())
        GTEST_SKIP();
    ASSERT_FALSE(GetGraphicsCaps().supportsTextureFormat[kTexFormatPVRTC_RGBA4]) << "Mesa was expected without PVRTC";
    // Opened before the computation, because the upload that logs the message happens inside
    // ComputeDiffuse.
    ScopedLogCapture log;
    ProceduralTexture& texture = ComputeDiffuse(0);
    ASSERT_EQ(texture.GetContentState(), kProceduralContentComputed);
    // The texture goes on reporting the format of its data, although the device received decoded
    // pixels.
    ASSERT_EQ(texture.GetUploadedTextureFormat(), int(kTexFormatPVRTC_RGBA4));
    EXPECT_NE(log.All().find("PVRTC compressed texture format not supported, decompressing!"), std::string::npos)
        << log.All();
    // One block: half red, half grey; both colours of the block are its mean, so every pixel shows it.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{3, 3}})
    {
        const Pixel pixel = Read(texture, x, y);
        // Red averages (255 + 127.5) / 2, about 191; green and blue (0 + 127.5) / 2, about 64. The
        // tolerances leave room for the low precision of colours stored in a block.
        EXPECT_NEAR(pixel.r, 191, 12) << x << ',' << y;
        EXPECT_NEAR(pixel.g, 64, 12) << x << ',' << y;
        EXPECT_NEAR(pixel.b, 64, 12) << x << ',' << y;
        EXPECT_NEAR(pixel.a, 255, 18) << x << ',' << y;
    }
}
} // namespace
