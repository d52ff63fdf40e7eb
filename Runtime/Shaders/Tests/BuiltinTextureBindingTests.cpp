// The built-in textures reach the shader system: the device's built-in texture slots through the binder the
// shader system installs, and the per-shape default records through the default-texture provider.

#include <gtest/gtest.h>

#include "Runtime/Foundation/Utilities/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderSystem.h"

using namespace Surfex;

namespace
{
// Checks by texture ID that creating the built-in textures fills the device's slots, and that the
// default records resolve by shape. The fixture starts the shader system first, because that
// installs the binder, and each test then creates the textures itself. Tear-down undoes the set-up
// in reverse.
class BuiltinTextureBindingTest : public texturetest::TextureFixture
{
protected:
    void SetUp() override
    {
        TextureFixture::SetUp();
        // Set before a test creates the textures: the default-record test dereferences the
        // "default3D" object.
        GetGraphicsCaps().has3DTexture = true;
        InitializeShaderSystem();
        SetDefaultTextureIDProvider(&GetDefaultTextureIDForDimension);
    }
    void TearDown() override
    {
        SetDefaultTextureIDProvider(nullptr);
        CleanupShaderSystem();
        DestroyBuiltinTexturesForTests();
        TextureFixture::TearDown();
    }
    static TexEnv* Slot(const char* name)
    {
        int slot = -1;
        // ASSERT_TRUE would not compile in a function that returns a value, so an unknown name is
        // recorded here and printed.
        EXPECT_TRUE(FindBuiltinTexture(name, slot)) << name;
        return GetBuiltinTexEnv(slot);
    }
};

TEST_F(BuiltinTextureBindingTest, EveryBuiltinSlotGetsItsTextureAndTexelSize)
{
    // Textures are created even without a binder, so this is checked first.
    ASSERT_NE(GetBuiltinTextureBinder(), nullptr);
    CreateBuiltinTextures();
    ASSERT_NE(GetWhiteTexture(), nullptr);
    EXPECT_EQ(Slot("white")->GetEffectiveTextureID(), GetWhiteTexture()->GetTextureID());
    for (const char* name : {"black", "lightmap", "kavra_Lightmap", "kavra_LightmapInd", "kavra_LightmapThird"})
        EXPECT_EQ(Slot(name)->GetEffectiveTextureID(), GetBlackTextureID()) << name;
    EXPECT_EQ(Slot("gray")->GetEffectiveTextureID(), Slot("grey")->GetEffectiveTextureID());
    // The line above only compares two slots with each other; two empty ones would pass it.
    EXPECT_NE(Slot("gray")->GetEffectiveTextureID(), 0u);
    EXPECT_EQ(Slot("_DitherMaskLOD")->GetEffectiveTextureID(), FindBuiltinTextureObject("ditherMask")->GetTextureID());
    EXPECT_EQ(Slot("kavra_RandomRotation16")->GetEffectiveTextureID(),
              FindBuiltinTextureObject("randomRotation")->GetTextureID());

    int index = -1;
    ASSERT_TRUE(FindBuiltinVector("grayscaleRamp_TexelSize", index));
    // Laid out as 1/width, 1/height, width, height: a 256 × 2 ramp gives 1/256, 0.5, 256, 2.
    const Vector4f& ramp = GetGfxDevice().GetBuiltinParamValues().GetVector(index);
    EXPECT_FLOAT_EQ(ramp.x, 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(ramp.y, 0.5f);
    EXPECT_FLOAT_EQ(ramp.z, 256.0f);
    EXPECT_FLOAT_EQ(ramp.w, 2.0f);
}

TEST_F(BuiltinTextureBindingTest, DefaultRecordsTakeTheGreyTextureOfTheirShape)
{
    CreateBuiltinTextures();
    const TextureID flat = GetDefaultTextureIDForDimension(2);
    ASSERT_NE(flat, 0u);
    EXPECT_EQ(GetDefaultTexEnv(2).GetEffectiveTextureID(), flat);
    // Dimensions 5 and 0 have no texture of their own here and share the one for dimension 2.
    EXPECT_EQ(GetDefaultTexEnv(5).GetEffectiveTextureID(), flat);
    EXPECT_EQ(GetDefaultTexEnv(0).GetEffectiveTextureID(), flat);
    EXPECT_EQ(GetDefaultTexEnv(4).GetEffectiveTextureID(), FindBuiltinTextureObject("defaultCube")->GetTextureID());
    EXPECT_EQ(GetDefaultTexEnv(3).GetEffectiveTextureID(), FindBuiltinTextureObject("default3D")->GetTextureID());
}

TEST_F(BuiltinTextureBindingTest, ShutdownRemovesTheBinder)
{
    CleanupShaderSystem();
    EXPECT_EQ(GetBuiltinTextureBinder(), nullptr);
    CreateBuiltinTextures(); // nothing to bind to: made all the same
    EXPECT_NE(GetWhiteTexture(), nullptr);
    // Started again so that TearDown has a shader system to clean up.
    InitializeShaderSystem();
}
} // namespace
