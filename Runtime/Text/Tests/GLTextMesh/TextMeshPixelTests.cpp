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
#include "Runtime/Text/Tests/GLTextMesh/TextPixelSupport.h"

namespace
{
constexpr int32_t kSize = 32;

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

    Texture2D* texture = nullptr;
    Font* font = textpixels::MakeDejaVuFont(kSize, texture, 1.0f / 32.0f); // one layout pixel, one screen pixel
    ASSERT_NE(font, nullptr);

    Kavra::Material* material = MakeMaterial(MakeShader(textpixels::TextShaderText()));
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
