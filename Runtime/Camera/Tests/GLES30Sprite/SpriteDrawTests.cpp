// A sprite renderer draws a quad sprite of a red texture with the default sprite material (a textured,
// vertex-coloured program) on the ES 3.0 device: the texture reaches the program through the renderer's
// property block, and the read-back shows red where the sprite lies and the clear colour elsewhere.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/SpriteRenderer.h"
#include "Runtime/Foundation/BaseClasses/ClassCallbacks.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/GfxDevice/Tests/Support/EglTestContext.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/CubeScene.h"
#include "Runtime/Graphics/Tests/GLMeshSupport/GLES30GraphicsTest.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderBuilder.h"
#include "Runtime/Shaders/ShaderBuilding.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPass.h"
#include "Runtime/Shaders/ShaderSystem.h"

namespace
{
// The sprite material's program: the texture times the vertex colour.
const char* const kSpriteBody = "#ifdef VERTEX\n"
                                "attribute vec4 _glesVertex;\n"
                                "attribute vec4 _glesColor;\n"
                                "attribute vec4 _glesMultiTexCoord0;\n"
                                "uniform highp mat4 glstate_matrix_mvp;\n"
                                "varying lowp vec4 xlv_COLOR;\n"
                                "varying mediump vec2 xlv_TEXCOORD0;\n"
                                "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = "
                                "_glesColor; xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "uniform sampler2D _MainTex;\n"
                                "varying lowp vec4 xlv_COLOR;\n"
                                "varying mediump vec2 xlv_TEXCOORD0;\n"
                                "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n"
                                "#endif\n";

// Puts the one program body into two subprograms, headed !!GLES and !!GLES3, so both variants stay
// identical when the body is edited. The pass switches off culling, depth test and depth write, so
// the quad shows whatever its winding or depth. _MainTex defaults to white and the test sets no
// colour of its own, so a red pixel has to come from the sprite's texture.
std::string SpriteShader()
{
    return std::string("Shader \"Test/Sprites-Default\" { Properties { _MainTex (\"Sprite Texture\", 2D) = "
                       "\"white\" {} } SubShader { Pass { Cull Off ZTest Always ZWrite Off Program \"vp\" {") +
           " SubProgram \"gles \" { \"!!GLES\n" + kSpriteBody + "\" }" + " SubProgram \"gles \" { \"!!GLES3\n" +
           kSpriteBody + "\" } } } } }";
}

class GLES30SpriteDraw : public GLES30GraphicsTest
{
protected:
    GLES30SpriteDraw() : GLES30GraphicsTest(true) {}
    void SetUp() override
    {
        GLES30GraphicsTest::SetUp();
        // Without a started device the rest of the engine setup is left out.
        if (!IsStarted())
            return;
        RegisterShaderClasses();
        RegisterClassCallbacks(SpriteRenderer::kClassID, &SpriteRenderer::RegisterClass, nullptr, nullptr, nullptr);
        // Runs the callbacks registered above, so it has to follow them; the test's
        // CreateByClassID calls rely on these classes being registered.
        RunClassRegisterCallbacks();
        Surfex::InitializeShaderSystem();
        // The builder has to be in place before the test hands source text to SetScript, because
        // the shader is built from that text at run time.
        Surfex::SetShaderBuilder(&Surfex::GetRuntimeShaderBuilder());
    }
    // Clears the two global pointers, the default material set by the test and the builder set in
    // SetUp, while the objects still exist, so neither is left pointing at something destroyed.
    void BeforeObjectModelStops() override
    {
        SpriteRenderer::SetDefaultSpriteMaterial(nullptr);
        Surfex::SetShaderBuilder(nullptr);
    }
    // Shuts the material class and the shader system down only after the object model has stopped,
    // since materials and shaders alive until then are built on them.
    void AfterObjectModelStops() override
    {
        Kavra::Material::CleanupClass();
        Surfex::CleanupShaderSystem();
    }
};
} // namespace

TEST_F(GLES30SpriteDraw, ARedSpriteIsDrawnWhereItLies)
{
    auto* shader =
        static_cast<Shader*>(Object::CreateByClassID(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetScript(EngineString(SpriteShader().c_str()));
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    Kavra::Material* spriteMaterial = Kavra::Material::CreateMaterial(shader, 0);
    ASSERT_NE(spriteMaterial, nullptr);
    // Must come before ApplyDefaultsOnCreate below, which is where the renderer picks up the
    // default; the instance ID comparison there proves that it did.
    SpriteRenderer::SetDefaultSpriteMaterial(spriteMaterial);

    auto* texture = static_cast<Texture2D*>(
        Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(texture->InitImages(4, 4, kTexFormatRGBA32, 0, 1));
    uint8_t* texels = texture->GetRawImageData();
    for (int i = 0; i < 16; ++i)
    {
        // Texel i starts at byte i * 4, so i = 5 fills bytes 20 to 23, and 16 texels fill the 4 x
        // 4 image. All are the same opaque red, so neither filtering nor the orientation of the
        // texture can change the expected colour.
        texels[i * 4 + 0] = 255;
        texels[i * 4 + 1] = 0;
        texels[i * 4 + 2] = 0;
        texels[i * 4 + 3] = 255;
    }
    // The loop wrote to the image data in memory; Apply has to follow it for the device's texture
    // to get the red texels.
    texture->Apply(false, false);

    // A quad over the middle half of clip space: pixels 16..47 of the 64 x 64 drawable.
    auto* sprite = static_cast<Sprite*>(Object::CreateByClassID(ClassID::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    SpriteRenderData& rd = sprite->GetRenderDataForWriting();
    rd.texture = texture;
    // Each row is x, y, u, v, going round the quad from the lower left. Clip x -0.5 lands at (-0.5
    // + 1) / 2 * 64 = 16 and 0.5 at 48, which gives the pixel range above.
    const float corners[4][4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, 1, 1}, {-0.5f, 0.5f, 0, 1}};
    for (const auto& c : corners)
    {
        SpriteVertex v;
        v.position = Vector3f(c[0], c[1], 0.0f);
        v.uv = Vector2f(c[2], c[3]);
        rd.vertices.push_back(v);
    }
    // Two triangles sharing the diagonal from corner 0 to corner 2; the indices depend on the
    // order in which the corners were pushed.
    rd.indices = {0, 1, 2, 0, 2, 3};

    auto* renderer = static_cast<SpriteRenderer*>(
        Object::CreateByClassID(ClassID::SpriteRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(renderer, nullptr);
    renderer->ApplyDefaultsOnCreate();
    ASSERT_EQ(renderer->GetMaterialInstanceID(0), spriteMaterial->GetInstanceID());
    renderer->SetSprite(sprite);

    Matrix4x4f identity;
    // With every matrix at identity, the vertex positions are already clip coordinates, which the
    // pixel arithmetic above relies on.
    identity.SetIdentity();
    device->SetViewMatrix(identity);
    device->SetProjectionMatrix(identity);
    device->SetWorldMatrix(identity);
    device->SetRasterState(device->CreateRasterState(RasterStateDesc{kCullOff, 0.0f, 0.0f}));
    device->SetBlendState(device->CreateBlendState(BlendStateDesc::Default()), 0.0f);
    DepthStateDesc depth{};
    depth.depthFunc = kFuncDisabled;
    device->SetDepthState(device->CreateDepthState(depth));
    device->Clear(kGfxClearAll, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    // Capturing starts after the setup, so the count covers only material selection, drawing and
    // finishing.
    ScopedLogCapture log;
    Kavra::Material* material = renderer->GetMaterial(0);
    ASSERT_NE(material, nullptr);
    // SetPass comes before Render because it makes the program current and returns the vertex
    // channels that Render takes.
    const VertexChannelBindings* channels = material->SetPass(0);
    ASSERT_NE(channels, nullptr);
    renderer->Render(0, *channels);
    device->FinishRendering();
    EXPECT_EQ(log.Count(), 0u) << log.All();

    const std::vector<uint8_t> image = meshgltest::ReadLayerImage();
    EXPECT_EQ(meshgltest::PixelText(image, 32, 32), "255,0,0");
    // Two pixels inside the 16 to 47 range on both axes, so the quad must reach almost into its
    // corner and not just cover the centre. The three points after it each leave the range on at
    // least one axis.
    EXPECT_EQ(meshgltest::PixelText(image, 18, 45), "255,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 8, 8), "0,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 56, 32), "0,0,0");
    EXPECT_EQ(meshgltest::PixelText(image, 32, 56), "0,0,0");
}
