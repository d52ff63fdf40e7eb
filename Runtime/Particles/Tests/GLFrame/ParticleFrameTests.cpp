// Particle systems drawn by their renderers in camera frames on the engine's OpenGL ES device, read back:
// a white billboard covering exactly its projected quad, the depth order of two blended particles, and
// the tile of a texture sheet. The same program source runs on the ES 3.0 and the ES 2.0 device.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Foundation/Utilities/ShaderPropertyName.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Particles/Rendering/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
using pixeltest::Image;
using pixeltest::PixelRect;
using pixeltest::Rgb;

// "Test/ParticleColor": the vertex colour times the sheet texture (white by default); blended when asked.
std::string ParticleShaderText(bool blended)
{
    const std::string body =
        "#ifdef VERTEX\n"
        "attribute vec4 _glesVertex;\n"
        "attribute vec4 _glesColor;\n"
        "attribute vec4 _glesMultiTexCoord0;\n"
        "uniform highp mat4 glstate_matrix_mvp;\n"
        "varying lowp vec4 xlv_COLOR;\n"
        "varying mediump vec2 xlv_TEXCOORD0;\n"
        "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
        "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
        "#endif\n"
        "#ifdef FRAGMENT\n"
        "uniform sampler2D _MainTex;\n"
        "varying lowp vec4 xlv_COLOR;\n"
        "varying mediump vec2 xlv_TEXCOORD0;\n"
        "void main() { gl_FragColor = texture2D(_MainTex, xlv_TEXCOORD0) * xlv_COLOR; }\n"
        "#endif\n";
    const std::string state = blended ? "Blend SrcAlpha OneMinusSrcAlpha ZWrite Off Cull Off " : "Cull Off ";
    return std::string("Shader \"Test/ParticleColor") + (blended ? "Blended" : "") +
           "\" { Properties { _MainTex (\"Sheet\", 2D) = \"white\" {} } SubShader { Tags { "
           "\"Queue\"=\"Transparent\" } "
           "Pass { Tags { \"LightMode\"=\"Always\" } " +
           state + pixeltest::Program(body) + " } } }";
}

class ParticleFrame : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterParticleClasses(); }

    // A texture of one colour, or of four 4 x 4 quadrants ([top][right], rows from the bottom).
    Texture2D& MakeTexture(const uint8_t (&quadrant)[2][2][3])
    {
        auto* texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(8, 8, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = texture->GetRawImageData();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* c = quadrant[y / 4][x / 4];
                uint8_t* t = texels + (y * 8 + x) * 4;
                t[0] = c[0];
                t[1] = c[1];
                t[2] = c[2];
                t[3] = 255;
            }
        texture->SetFilterMode(0);
        texture->UploadImageData(true);
        return *texture;
    }
    // The particle material over a white texture.
    Kavra::Material* MakeParticleMaterial(bool blended)
    {
        static const uint8_t white[2][2][3] = {{{255, 255, 255}, {255, 255, 255}},
                                               {{255, 255, 255}, {255, 255, 255}}};
        Kavra::Material* material = MakeMaterial(MakeShader(ParticleShaderText(blended)));
        material->SetTexture(ShaderPropertyName::Init("_MainTex"), &MakeTexture(white));
        return material;
    }

    // A system at the origin holding the particles, drawn with the material.
    ParticleSystem& MakeParticles(const char* name, const std::vector<ParticleRecord>& particles,
                                  Kavra::Material* material)
    {
        GameObject* gameObject =
            CreateGameObjectWithHideFlags(name, false, 0, "Transform", "ParticleSystem", nullptr);
        auto& system = *gameObject->QueryComponent<ParticleSystem>();
        system.GetSettings().playOnAwake = false;
        ParticleSystemRenderer& renderer = *system.GetRenderer();
        renderer.SetMaterialCount(1);
        renderer.SetMaterialAtIndex(material->GetInstanceID(), 0);
        gameObject->Activate();
        system.SetParticles(particles.data(), particles.size());
        system.Finish(); // the box to the renderer
        return system;
    }
    static ParticleRecord Particle(const Vector3f& position, float size, ColorRGBA32 color)
    {
        ParticleRecord r = {};
        r.position = position;
        r.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
        r.size = size;
        r.color = color;
        r.randomSeed = 5;
        r.lifetime = r.startLifetime = 1.0f;
        return r;
    }
};

TEST_F(ParticleFrame, AWhiteBillboardLightsExactlyItsProjectedQuad)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), pixeltest::kBackground);
    MakeParticles("Billboard", {Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA32(255, 255, 255, 255))},
                  MakeParticleMaterial(false));
    RenderFrame();
    const Image image = ReadBackBuffer();
    EXPECT_EQ(GetLastFrameDrawCalls(), 1);
    const PixelRect quad = ProjectedRect(
        camera, {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)});
    ExpectCoverage(image, quad, pixeltest::kBackgroundBytes, 2, 1);
    ExpectOutside(image, quad, 1, pixeltest::kBackgroundBytes, 1);
    ExpectRegion(image, PixelRect{quad.x0 + 2, quad.y0 + 2, quad.x1 - 2, quad.y1 - 2}, Rgb{255, 255, 255}, 1);
}

TEST_F(ParticleFrame, SortingByDepthBlendsTheNearParticleOverTheFarOne)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), pixeltest::kBackground);
    Kavra::Material* blended = MakeParticleMaterial(true);
    const ParticleRecord nearRed = Particle(Vector3f(0, 0, -1), 1.0f, ColorRGBA32(255, 0, 0, 128));
    const ParticleRecord farGreen = Particle(Vector3f(0, 0, 1), 2.0f, ColorRGBA32(0, 255, 0, 128));
    // Stored near first: unsorted the far one is drawn over it, sorted by depth the near one is on top.
    ParticleSystem& system = MakeParticles("Pair", {nearRed, farGreen}, blended);
    RenderFrame();
    ExpectPixel(ReadBackBuffer(), 32, 32, Rgb{77, 147, 26}, 4);
    system.GetRenderer()->SetSortMode(ParticleSystemRenderer::kSortByDistance);
    RenderFrame();
    ExpectPixel(ReadBackBuffer(), 32, 32, Rgb{140, 83, 26}, 4);
}

TEST_F(ParticleFrame, ATextureSheetShowsTheTileOfTheFrame)
{
    if (!IsStarted())
        GTEST_SKIP();
    MakeCamera("Main", Vector3f(0, 0, -5), Quaternionf::identity(), pixeltest::kBackground);
    // An 8 x 8 sheet of four 4 x 4 tiles, rows from the bottom: red, green below blue, yellow.
    const uint8_t quadrant[2][2][3] = {{{255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 0}}};
    Kavra::Material* material = MakeParticleMaterial(false);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), &MakeTexture(quadrant));
    ParticleSystem& system = MakeParticles(
        "Sheet", {Particle(Vector3f(0, 0, 0), 2.0f, ColorRGBA32(255, 255, 255, 255))}, material);
    UVModule& module = system.GetUVModule();
    module.SetEnabled(true);
    module.tilesX = module.tilesY = 2;
    // Tiles count from the top left: 0 blue, 1 yellow, 2 red, 3 green.
    const struct
    {
        float frame;
        Rgb expected;
    } cases[] = {
        {0.1f, Rgb{0, 0, 255}}, {0.3f, Rgb{255, 255, 0}}, {0.6f, Rgb{255, 0, 0}}, {0.9f, Rgb{0, 255, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "frame " << c.frame);
        module.frameOverTime.scalar = c.frame;
        RenderFrame();
        ExpectPixel(ReadBackBuffer(), 32, 32, c.expected, 2);
    }
}
} // namespace
