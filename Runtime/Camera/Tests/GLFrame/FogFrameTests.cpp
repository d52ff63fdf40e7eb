// Fog and fixed-function texture stages through shader building and a camera render on the engine's
// OpenGL ES devices, read back: the scene's linear fog reaches a GLSL program (its fog variant is made on
// the first draw under that fog mode) as it reaches a fixed-function pass, and a fixed-function pass with
// a texture stage draws its texture frame after frame (its combiner set reads the pass's own stage
// records).

#include <gtest/gtest.h>

#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"

using namespace pixeltest;

namespace
{
// A pass without programs, drawing _Color: the fixed-function path fogs it.
const char* const kFixedColorShader =
    "Shader \"Test/FixedColor\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } "
    "SubShader { Pass { Cull Off Color [_Color] } } }";
// One texture stage taking the texture's colour.
const char* const kTextureStageShader =
    "Shader \"A\" { SubShader { Pass { Cull Off SetTexture [_MainTex] { combine texture } } } }";

class FogFrame : public CameraPixelTest
{
protected:
    // Linear fog from 0 to 10, blue; a red quad at eye depth 5 seen by a camera at the origin.
    Image DrawFoggedQuad(Shader* shader)
    {
        MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kBackground);
        RenderSettings& settings = GetSettings();
        settings.SetUseFog(true);
        settings.SetFogMode(1);
        settings.SetLinearFogStart(0.0f);
        settings.SetLinearFogEnd(10.0f);
        settings.SetFogColor(ColorRGBAf(0, 0, 1, 1));
        settings.ApplyFog();
        MakeMeshObject("Quad", MakeQuad(8.0f), MakeMaterial(shader, ColorRGBAf(1, 0, 0, 1)), Vector3f(0, 0, 5),
                       Quaternionf::identity());
        RenderFrame();
        return ReadBackBuffer();
    }
};

// The fog factor of clip-space depth 4.40 (eye depth 5, near 0.3, far 1000) between 0 and 10 is 0.56.
const Rgb kFoggedRed{143, 0, 112};

TEST_F(FogFrame, LinearFogReachesAGlslProgram)
{
    if (!IsStarted())
        GTEST_SKIP();
    const Image frame = DrawFoggedQuad(MakeShader(UnlitShaderText()));
    ExpectPixel(frame, 32, 32, kFoggedRed, 3);
    // The variant stays in use on the next frame.
    RenderFrame();
    ExpectPixel(ReadBackBuffer(), 32, 32, kFoggedRed, 3);
}

TEST_F(FogFrame, LinearFogReachesAFixedFunctionPass)
{
    if (!IsStarted())
        GTEST_SKIP();
    const Image frame = DrawFoggedQuad(MakeShader(kFixedColorShader));
    ExpectPixel(frame, 32, 32, kFoggedRed, 3);
}

TEST_F(FogFrame, AGlslProgramWithoutFogDrawsItsOwnColour)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kBackground);
    GetSettings().SetUseFog(false);
    GetSettings().ApplyFog();
    MakeMeshObject("Quad", MakeQuad(8.0f), MakeMaterial(MakeShader(UnlitShaderText()), ColorRGBAf(1, 0, 0, 1)),
                   Vector3f(0, 0, 5), Quaternionf::identity());
    RenderFrame();
    ExpectPixel(ReadBackBuffer(), 32, 32, Rgb{255, 0, 0}, 1);
}

TEST_F(FogFrame, AFixedFunctionTextureStageDrawsItsTextureEveryFrame)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kBackground);
    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(texture->InitImages(2, 2, kTexFormatRGBA32, 0, 1));
    uint8_t* texels = texture->GetRawImageData();
    for (int i = 0; i < 4; ++i)
    {
        texels[i * 4 + 0] = 0;
        texels[i * 4 + 1] = 200;
        texels[i * 4 + 2] = 0;
        texels[i * 4 + 3] = 255;
    }
    texture->UploadImageData(true);
    Kavra::Material* material = MakeMaterial(MakeShader(kTextureStageShader));
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), texture);
    MakeMeshObject("Quad", MakeQuad(8.0f), material, Vector3f(0, 0, 5), Quaternionf::identity());
    // Every frame applies the pass's combiners again: the stage records must still be there.
    for (int frame = 0; frame < 3; ++frame)
    {
        RenderFrame();
        ExpectPixel(ReadBackBuffer(), 32, 32, Rgb{0, 200, 0}, 2);
    }
}
} // namespace
