// A TextMesh "H" in the DejaVu dynamic font in front of an orthographic camera, one layout pixel to a
// screen pixel, white on black: every pixel of the glyph's quad reads back as the coverage the glyph was
// rasterised with (the stems lit, the counter between them the clear colour), nothing lit outside it.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Tests/Support/Pixels/CameraPixelTest.h"
#include "Runtime/Foundation/GameObject/GameObject.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int32_t kSize = 32;

// Vertex colour times the texture's alpha, blended over the target.
std::string TextShaderText()
{
    const std::string body = "#ifdef VERTEX\n"
                             "attribute vec4 _glesVertex;\n"
                             "attribute vec4 _glesColor;\n"
                             "attribute vec4 _glesMultiTexCoord0;\n"
                             "uniform highp mat4 glstate_matrix_mvp;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; xlv_COLOR = _glesColor; "
                             "xlv_TEXCOORD0 = _glesMultiTexCoord0.xy; }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "uniform lowp sampler2D _MainTex;\n"
                             "varying lowp vec4 xlv_COLOR;\n"
                             "varying highp vec2 xlv_TEXCOORD0;\n"
                             "void main() { lowp vec4 c = xlv_COLOR; c.a *= texture2D(_MainTex, xlv_TEXCOORD0).a; "
                             "gl_FragColor = c; }\n"
                             "#endif\n";
    return "Shader \"Test/Text\" { Properties { _MainTex (\"Font Texture\", 2D) = \"white\" {} } SubShader { Pass { "
           "Tags { \"LightMode\"=\"Always\" } Cull Off ZWrite Off Blend SrcAlpha OneMinusSrcAlpha " +
           pixeltest::Program(body) + " } } }";
}

class TextMeshPixels : public pixeltest::CameraPixelTest
{
protected:
    void RegisterMoreClasses() override { RegisterTextClasses(); }
    void CleanupMore() override { TextMeshCache::Flush(); }
};

TEST_F(TextMeshPixels, AnHReadsBackAsItsGlyphBitmap)
{
    ASSERT_TRUE(IsStarted());
    Camera& camera = MakeCamera("Camera", Vector3f(0.0f, 0.0f, -10.0f), Quaternionf::identity(), ColorRGBAf(0, 0, 0, 1));
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(1.0f); // 2 units over 64 pixels

    auto* font = static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    font->m_ConvertCase = kDynamicFontConvertCase;
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontSize = kSize;
    std::ifstream in(kDejaVu, std::ios::binary);
    font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_TRUE(GetFontFileMetricsAtSize(font->m_FontData, kSize, font->m_LineSpacing, font->m_Ascent));
    font->m_PixelScale = 1.0f / 32.0f; // one layout pixel, one screen pixel
    auto* texture =
        static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    font->m_Texture = texture;
    font->OnAfterLoad(1);
    texture->SetFilterMode(0);
    texture->ApplySettings();

    Kavra::Material* material = MakeMaterial(MakeShader(TextShaderText()));
    ASSERT_NE(material, nullptr);
    material->SetTexture(ShaderPropertyName::Init("_MainTex"), texture);
    GameObject* node = CreateGameObjectWithHideFlags("H", false, 0, "Transform", "TextMesh", nullptr);
    auto* text = static_cast<TextMesh*>(node->FindComponentExactClass(ClassID::TextMesh));
    text->m_Font = font;
    text->m_Text = "H";
    auto* renderer = static_cast<MeshRenderer*>(node->FindComponentExactClass(ClassID::MeshRenderer));
    renderer->SetMaterialCount(1);
    renderer->SetMaterialAtIndex(material->GetInstanceID(), 0);
    // Upper-left anchored at the screen's upper-left quarter: whole layout pixels on whole screen pixels.
    node->GetTransform().SetPosition(Vector3f(-0.5f, 0.75f, 0.0f));
    node->Activate();

    // The glyph as the font rasterises it.
    const uint8_t* pixels = nullptr;
    uint32_t width = 0, height = 0, pitch = 0;
    Rectf vert;
    float advance = 0.0f;
    ASSERT_TRUE(font->RenderGlyphBitmap('H', kSize, 0, pixels, width, height, pitch, vert, advance));
    const std::vector<uint8_t> bitmap(pixels, pixels + size_t(pitch) * height);
    ASSERT_GT(width, 4u);

    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The quad's top-left corner on the screen (origin bottom left).
    Mesh* mesh = text->GetMesh();
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    ASSERT_GE(positions.size(), 4u);
    const Vector3f corner = ScreenPoint(camera, node->GetTransform().TransformPoint(positions[0]));
    const int left = int(std::lround(corner.x)), top = int(std::lround(corner.y));
    int lit = 0, clear = 0, mismatched = 0;
    for (uint32_t r = 0; r < height; ++r)
        for (uint32_t k = 0; k < width; ++k)
        {
            const int x = left + int(k), y = top - 1 - int(r);
            if (x < 0 || y < 0 || x >= image.width || y >= image.height)
                continue;
            const int expected = bitmap[size_t(r) * pitch + k];
            const int got = image.At(x, y)[0];
            mismatched += std::abs(got - expected) > 3 ? 1 : 0;
            lit += expected == 255 && got >= 252 ? 1 : 0;
            clear += expected == 0 && got == 0 ? 1 : 0;
        }
    EXPECT_EQ(mismatched, 0) << "quad at " << left << ", " << top;
    // The stems are covered; the counter between them is the clear colour.
    EXPECT_GT(lit, int(height) * 2) << lit;
    EXPECT_GT(clear, int(height));
    // Nothing lit outside the quad.
    int outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const bool inside = x >= left && x < left + int(width) && y < top && y >= top - int(height);
            outside += !inside && image.At(x, y)[0] > 3 ? 1 : 0;
        }
    EXPECT_EQ(outside, 0);
}
} // namespace
