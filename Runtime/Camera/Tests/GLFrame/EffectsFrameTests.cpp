// Halos and lens flares drawn by the camera frame on the engine's OpenGL ES devices, read back: the
// hidden effect shaders come from this fixture, registered in a script mapper as the player's project
// registers its built-ins.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/BaseClasses/ManagerContext.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Modules/ModuleInterfaces.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

using namespace pixeltest;

namespace
{
// Dark enough to leave room for added light, yet not black, so the clear itself can be recognised:
// 0.05 * 255 = 12.75, which is stored as 13.
const ColorRGBAf kDark(0.05f, 0.05f, 0.05f, 1.0f);
const Rgb kDarkBytes{13, 13, 13};

// Vertex colour and texture coordinate through; the fragment's colour from them; added to the frame.
std::string EffectShaderText(const char* name, const char* fragmentColour, const char* declarations)
{
    // The declarations go inside the FRAGMENT block, ahead of main, so a uniform passed in is seen
    // by the fragment program alone. The colour argument is a bare expression; the semicolon is
    // added here.
    const std::string body =
        std::string("#ifdef VERTEX\n"
                    "attribute vec4 _glesVertex;\n"
                    "attribute vec4 _glesColor;\n"
                    "attribute vec4 _glesMultiTexCoord0;\n"
                    "uniform highp mat4 glstate_matrix_mvp;\n"
                    "varying lowp vec4 xlv_COLOR;\n"
                    "varying mediump vec2 xlv_UV;\n"
                    "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = "
                    "_glesColor; xlv_UV = _glesMultiTexCoord0.xy; }\n"
                    "#endif\n"
                    "#ifdef FRAGMENT\n") +
        declarations +
        "varying lowp vec4 xlv_COLOR;\n"
        "varying mediump vec2 xlv_UV;\n"
        "void main() { gl_FragColor = " +
        fragmentColour +
        "; }\n"
        "#endif\n";
    // Blend One One adds the effect to what is already in the frame, so an effect can only
    // brighten the clear colour, and each channel stops at 255. ZTest Always keeps depth from
    // hiding it.
    return std::string("Shader \"") + name +
           "\" { SubShader { Pass { Tags { \"LightMode\"=\"Always\" } ZWrite Off ZTest Always Cull Off Blend "
           "One "
           "One " +
           Program(body) + " } } }";
}

// A radial falloff from the disc's centre (uv 0.5, 0.5) to nothing at its edge.
std::string HaloShaderText()
{
    // The factor is 1 at the centre, 0.5 at uv (0.75, 0.5) and 0 at a distance of 0.5. The quad's
    // corners lie about 0.71 away, where max holds the factor at 0, so the square shows as a disc.
    return EffectShaderText("Hidden/Internal-Halo",
                            "xlv_COLOR * max(0.0, 1.0 - 2.0 * length(xlv_UV - vec2(0.5)))", "");
}

std::string FlareShaderText()
{
    // The texture's colour is scaled by the vertex colour, so black texels add nothing to the
    // frame.
    return EffectShaderText("Hidden/Internal-Flare", "xlv_COLOR * texture2D(_FlareTexture, xlv_UV)",
                            "uniform sampler2D _FlareTexture;\n");
}

// Plain sum of the three channels, from 0 to 765, without weighting. Coordinates are clamped
// because they come from projected points: x = 70 in a 64-pixel image reads column 63 instead of
// memory outside the row.
int Luminance(const Image& image, int x, int y)
{
    const uint8_t* p = image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1));
    return int(p[0]) + int(p[1]) + int(p[2]);
}

class EffectsFrame : public CameraPixelTest
{
protected:
    void SetUp() override
    {
        CameraPixelTest::SetUp();
        if (!IsStarted())
            return;
        SetIRaycast(nullptr);
        // The mapper has to exist and be in the context before the loop below can add shaders to
        // it.
        mapper = static_cast<ScriptMapper*>(CreateManagerFromCode(ClassID::ScriptMapper));
        ASSERT_NE(mapper, nullptr);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
        halos = static_cast<HaloManager*>(CreateManagerFromCode(ClassID::HaloManager));
        ASSERT_NE(halos, nullptr);
        SetManagerPtrInContext(ManagerContext::kHaloManager, halos);
        for (const std::string& text : {HaloShaderText(), FlareShaderText()})
        {
            Shader* shader = MakeShader(text);
            ASSERT_NE(shader, nullptr);
            // Registered under the name parsed from the shader's own text, so the names in
            // HaloShaderText and FlareShaderText are the ones by which the effects can be found.
            mapper->AddShader(shader->GetInstanceID(), shader->GetName());
        }
    }
    // Runs even when SetUp returned early or failed an assertion, so halos may still be null. The
    // context entry is cleared before the manager is destroyed, so that nothing can fetch a
    // dangling pointer from it.
    void TearDown() override
    {
        // The halo manager leaves the renderables before the render manager goes.
        if (halos != nullptr && GetHaloManagerPtr() == halos)
        {
            SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
            DestroySingleObject(halos);
        }
        CameraPixelTest::TearDown();
    }
    // A white texture fading from its centre to nothing at its edge.
    static Texture2D& MakeGlowTexture()
    {
        auto* glow = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        const int size = 32;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function returns a reference.
        EXPECT_TRUE(glow->InitImages(size, size, kTexFormatRGBA32, 0, 1));
        uint8_t* texels = glow->GetRawImageData();
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Offsets are measured from texel centres, so the glow is symmetric: columns 15
                // and 16 give -0.015625 and 0.015625.
                const float u = (float(x) + 0.5f) / float(size) - 0.5f,
                            v = (float(y) + 0.5f) / float(size) - 0.5f;
                // Falls linearly to 0 at a distance of 0.5. The four middle texels get about
                // 0.956, stored as 244; the corners lie beyond 0.5 and are held at 0.
                const float value = std::max(0.0f, 1.0f - std::sqrt(u * u + v * v) / 0.5f);
                uint8_t* texel = texels + (size_t(y) * size_t(size) + size_t(x)) * 4;
                texel[0] = texel[1] = texel[2] = texel[3] = uint8_t(std::lround(value * 255.0f));
            }
        // Comes after the loop, since the upload takes the texels as they are at that moment.
        glow->UploadImageData(true);
        glow->SetFilterMode(1);
        glow->SetWrapMode(1);
        return *glow;
    }

    ScriptMapper* mapper = nullptr;
    HaloManager* halos = nullptr;
};

TEST_F(EffectsFrame, AHalosCentreIsBrighterThanItsRimAndTheBackground)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kDark);
    GameObject* glow = CreateGameObjectWithHideFlags("Glow", false, 0, "Transform", "Halo", nullptr);
    glow->GetTransform().SetPosition(Vector3f(-2, 1, 20));
    auto* halo = static_cast<Halo*>(glow->FindComponentExactClass(ClassID::Halo));
    halo->SetColor(ColorRGBA32(255, 255, 255, 255));
    halo->SetSize(4.0f);
    // Colour and size are set before activation; the next line then expects exactly one record in
    // the manager.
    glow->Activate();
    ASSERT_EQ(halos->GetRecords().size(), 1u);

    RenderFrame();
    const Image image = ReadBackBuffer();
    const Vector3f centre = ScreenPoint(camera, Vector3f(-2, 1, 20));
    // 3.6 out of a size of 4 is just inside the rim, where the shader's falloff is nearly spent.
    const Vector3f rim = ScreenPoint(camera, Vector3f(-2 + 3.6f, 1, 20));
    const int atCentre = Luminance(image, int(centre.x), int(centre.y));
    const int atRim = Luminance(image, int(rim.x), int(rim.y));
    const int background = kDarkBytes.r * 3;
    // The background sums to 13 * 3 = 39, so the centre must exceed 339 of a possible 765.
    EXPECT_GT(atCentre, background + 300) << centre.x << ", " << centre.y;
    EXPECT_GT(atCentre, atRim + 200);
    // Added light cannot darken the frame; the 3 allows a rounding step of one in each channel.
    EXPECT_GE(atRim, background - 3);
    // Far from the halo only the clear colour.
    ExpectPixel(image, 60, 3, kDarkBytes, 2);
    // Same column as the halo but near the edge of the image, so the glow must be bounded
    // vertically as well.
    ExpectPixel(image, int(centre.x), 62, kDarkBytes, 2);
}

TEST_F(EffectsFrame, AFlareIsBrightestAtItsSourcesScreenPosition)
{
    if (!IsStarted())
        GTEST_SKIP();
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf::identity(), kDark);
    // The camera needs this component for lens flares to be drawn in its frame.
    ASSERT_NE(AddComponentByName(camera.GetGameObject(), "FlareLayer", nullptr), nullptr);

    Texture2D& texture = MakeGlowTexture();
    auto* asset =
        static_cast<Flare*>(Object::CreateByClassID(ClassID::Flare, 0, kMemBaseObject, kCreateObjectDefault));
    asset->Reset();
    asset->SetTexture(PPtr<Texture>(&texture));
    asset->SetTextureLayout(2); // one image over the whole texture
    // Reset must have left at least one element for this index to be valid. The reference edits
    // the asset in place, so size and colour are set before the frame is drawn.
    FlareElement& element = asset->GetElements()[0];
    element.m_Size = 15.0f;
    element.m_Color = ColorRGBAf(1, 1, 1, 1);

    const Vector3f source(4, 3, 20);
    GameObject* lamp = CreateGameObjectWithHideFlags("Lamp", false, 0, "Transform", "LensFlare", nullptr);
    lamp->GetTransform().SetPosition(source);
    auto* flare = static_cast<LensFlare*>(lamp->FindComponentExactClass(ClassID::LensFlare));
    flare->Reset();
    flare->SetColor(ColorRGBAf(1, 1, 1, 1));
    flare->SetFlare(PPtr<Flare>(asset));
    // Activated last, once position, colour and asset are all set.
    lamp->Activate();

    RenderFrame();
    const Image image = ReadBackBuffer();
    const Vector3f at = ScreenPoint(camera, source);
    // Negating x and y at the same depth reflects the point through the screen's centre, because
    // the camera sits at the origin and looks along z.
    const Vector3f mirrored = ScreenPoint(camera, Vector3f(-source.x, -source.y, source.z));
    const int atSource = Luminance(image, int(at.x), int(at.y));
    const int background = kDarkBytes.r * 3;
    EXPECT_GT(atSource, background + 300) << at.x << ", " << at.y;
    // Brighter there than around it and than the opposite side of the centre, where no element sits.
    EXPECT_GT(atSource, Luminance(image, int(at.x) + 12, int(at.y)) + 150);
    EXPECT_GT(atSource, Luminance(image, int(mirrored.x), int(mirrored.y)) + 300);
    ExpectPixel(image, 2, 2, kDarkBytes, 2);
}
} // namespace
