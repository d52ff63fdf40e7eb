// Texture drawing into pixel rects: the snap, the quad and the nine-slice grid with their UVs, the source
// rect, the padded-texture scale of "_MainTex", and what bad rects, borders, textures and materials do.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUITextureDrawing.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"

namespace
{
// Each test draws through DrawGUITexture and reads back what the fixture recorded: one entry in
// Chunks() per accepted chunk, with its vertices, its indices and the channel mask of each pass
// drawn. Entries add up within a test, so a test either clears them before the next draw or counts
// on the earlier ones still being there. Expected positions and UVs are written out as literals or
// worked out from the rect, the borders and the texture size. The material tests look instead at
// the property sheet and the identity of the shared material.
class GUITextureDrawing : public guitest::GUIFixture
{
protected:
    // Looks only at x, y and the UVs. A chunk without vertices passes, so callers check the vertex
    // count as well.
    static bool AllFinite(const guitest::Chunk& chunk)
    {
        for (const guitest::Vertex& v : chunk.vertices)
            if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y) || !std::isfinite(v.uv.x) ||
                !std::isfinite(v.uv.y))
                return false;
        return true;
    }
};

// Four different channel values, so that a swapped or dropped channel shows up in the colour
// comparison.
const ColorRGBA32 kTint(10, 20, 30, 40);

TEST_F(GUITextureDrawing, AQuadSnapsItsCornersAndPutsTheSourceBottomAtTheLargerY)
{
    Texture2D& texture = MakeTexture(32, 32);
    DrawGUITexture(Rectf{10.4f, 20.6f, 100.0f, 50.0f}, &texture, kTint, nullptr);
    ASSERT_EQ(Chunks().size(), 1u);
    const guitest::Chunk& chunk = Chunks()[0];
    EXPECT_EQ(chunk.mask, 13u);
    EXPECT_EQ(chunk.mode, int(kPrimitiveTriangles));
    ASSERT_EQ(chunk.vertices.size(), 4u);
    // Each row is x, y, u, v. The first two vertices lie on the larger y with v 0, because y grows
    // downwards in GUI space while v grows upwards in the texture.
    const float expected[4][4] = {{10, 71, 0, 0}, {110, 71, 1, 0}, {10, 21, 0, 1}, {110, 21, 1, 1}};
    for (int i = 0; i < 4; ++i)
    {
        const guitest::Vertex& v = chunk.vertices[size_t(i)];
        EXPECT_EQ(v.position, Vector3f(expected[i][0], expected[i][1], 0.0f)) << i;
        EXPECT_EQ(v.uv, Vector2f(expected[i][2], expected[i][3])) << i;
        EXPECT_EQ(v.color, kTint) << i;
    }
    // Two triangles that share the edge between vertices 1 and 2.
    EXPECT_EQ(chunk.indices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    // One pass of the shared material, drawn with the pass's channels.
    EXPECT_EQ(chunk.drawMasks.size(), 1u);
}

TEST_F(GUITextureDrawing, AnyBorderDrawsTheSixteenVertexGridWithItsFiftyFourIndices)
{
    // Width and height differ so that a border divided by the wrong side gives a wrong UV.
    Texture2D& texture = MakeTexture(32, 64);
    // The order is left, right, top, bottom. The first four rows set one side each, to show that a
    // single non-zero border is enough to leave the four-vertex quad.
    const int borders[][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {8, 4, 2, 16}};
    for (const auto& b : borders)
    {
        // Without this the count of 1 below would fail from the second round on. It also leaves
        // only the chunk of the last borders for the checks after the loop.
        Chunks().clear();
        DrawGUITexture(Rectf{0, 0, 100, 200}, &texture, b[0], b[1], b[2], b[3], kTint, nullptr);
        ASSERT_EQ(Chunks().size(), 1u);
        const guitest::Chunk& chunk = Chunks()[0];
        ASSERT_EQ(chunk.vertices.size(), 16u);
        ASSERT_EQ(chunk.indices.size(), 54u);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
            {
                // Vertices run four to a row, so a cell starts at 4 * r + c. The last cell, r = 2
                // and c = 2, starts at 10 and uses 10, 14, 11, 11, 14, 15.
                const uint16_t base = uint16_t(4 * r + c);
                const std::vector<uint16_t> cell(chunk.indices.begin() + (r * 3 + c) * 6,
                                                 chunk.indices.begin() + (r * 3 + c) * 6 + 6);
                EXPECT_EQ(cell, (std::vector<uint16_t>{base, uint16_t(base + 4), uint16_t(base + 1),
                                                       uint16_t(base + 1), uint16_t(base + 4), uint16_t(base + 5)}));
            }
    }
    // The last one: columns X0, X0 + left, X3 - right, X3; rows from Y3 (v 0) up to Y0 (v 1).
    const guitest::Chunk& chunk = Chunks()[0];
    // Borders are pixels on screen and texels in the texture: left 8 puts the second column at x 8
    // and at u 8 / 32 = 0.25, right 4 puts the third at x 96 and u 0.875.
    const float xs[4] = {0, 8, 96, 100}, us[4] = {0, 8.0f / 32, 1 - 4.0f / 32, 1};
    // The bottom border of 16 gives y 200 - 16 = 184 and v 0.25; the top border of 2 gives y 2 and
    // v 1 - 2 / 64.
    const float ys[4] = {200, 184, 2, 0}, vs[4] = {0, 16.0f / 64, 1 - 2.0f / 64, 1};
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(chunk.vertices[size_t(i)].position, Vector3f(xs[i % 4], ys[i / 4], 0.0f)) << i;
        EXPECT_EQ(chunk.vertices[size_t(i)].uv, Vector2f(us[i % 4], vs[i / 4])) << i;
    }
}

TEST_F(GUITextureDrawing, TheSourceRectChoosesThePartOfTheTexture)
{
    Texture2D& texture = MakeTexture(32, 32);
    // The source rect is in UV units: x 0.5 with width 0.5 spans u from 0.5 to 1, while v keeps
    // its full range.
    DrawGUITexture(Rectf{0, 0, 10, 10}, &texture, Rectf{0.5f, 0.0f, 0.5f, 1.0f}, 0, 0, 0, 0, kTint, nullptr);
    ASSERT_EQ(Chunks().size(), 1u);
    const std::vector<guitest::Vertex>& v = Chunks()[0].vertices;
    EXPECT_EQ(v[0].uv, Vector2f(0.5f, 0.0f));
    EXPECT_EQ(v[1].uv, Vector2f(1.0f, 0.0f));
    EXPECT_EQ(v[2].uv, Vector2f(0.5f, 1.0f));
    EXPECT_EQ(v[3].uv, Vector2f(1.0f, 1.0f));
}

TEST_F(GUITextureDrawing, APaddedTextureScalesMainTexByItsShareAndBindsItsUnscaledImage)
{
    Texture2D& padded = MakeTexture(100, 60);
    // The scale below rests on this padding to the next powers of two, so it is asserted before
    // anything is drawn.
    ASSERT_EQ(padded.GetGLWidth(), 128);
    ASSERT_EQ(padded.GetGLHeight(), 64);
    Kavra::Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    DrawGUITexture(Rectf{0, 0, 100, 60}, &padded, kTint, nullptr);
    const ShaderPropertyNameID mainTex = ShaderPropertyName::Init("_MainTex");
    // The entry is looked up once and read again after the second draw, which must therefore
    // update it in place.
    const Surfex::PropertySheet::TextureEntry* entry = material->GetPropertySheet()->FindTextureEntry(mainTex);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->scaleOffset, nullptr);
    // 100 / 128 = 0.78125 and 60 / 64 = 0.9375 of the padded image hold real texels.
    EXPECT_FLOAT_EQ(entry->scaleOffset[0], 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(entry->scaleOffset[1], 60.0f / 64.0f);
    EXPECT_EQ(entry->scaleOffset[2], 0.0f);
    EXPECT_EQ(entry->scaleOffset[3], 0.0f);
    EXPECT_EQ(entry->texEnv->GetTextureID(), padded.GetUnscaledTextureID());

    // A power-of-two texture afterwards: scale 1 and its own image.
    Texture2D& square = MakeTexture(64, 64);
    // The material is shared between draws, so the scale has to be written for this texture too;
    // the 0.78125 left from the padded one would cut off part of the image.
    DrawGUITexture(Rectf{0, 0, 64, 64}, &square, kTint, nullptr);
    EXPECT_EQ(entry->scaleOffset[0], 1.0f);
    EXPECT_EQ(entry->scaleOffset[1], 1.0f);
    EXPECT_EQ(entry->texEnv->GetTextureID(), square.GetTextureID());
}

TEST_F(GUITextureDrawing, ANullTextureIsAnErrorAndDrawsNothing)
{
    ScopedLogCapture log;
    DrawGUITexture(Rectf{0, 0, 10, 10}, nullptr, kTint, nullptr);
    EXPECT_TRUE(Chunks().empty());
    EXPECT_TRUE(log.All().find("DrawGUITexture: texture is null") != std::string::npos) << log.All();
}

TEST_F(GUITextureDrawing, RectsThatAreNotFiniteDrawNothing)
{
    Texture2D& texture = MakeTexture(32, 32);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Covers position and size, NaN and both infinities, one bad member at a time.
    const Rectf rects[] = {{nan, 0, 10, 10}, {0, nan, 10, 10}, {0, 0, inf, 10}, {0, 0, 10, -inf}, {-inf, 0, 10, 10}};
    for (const Rectf& rect : rects)
    {
        // Both the bordered and the plain overload are tried. Nothing is cleared in between, so
        // one chunk from any of these draws fails the check after the loop.
        DrawGUITexture(rect, &texture, 4, 4, 4, 4, kTint, nullptr);
        DrawGUITexture(rect, &texture, kTint, nullptr);
    }
    EXPECT_TRUE(Chunks().empty());
    // A source rect that is not finite either.
    DrawGUITexture(Rectf{0, 0, 10, 10}, &texture, Rectf{0, 0, nan, 1}, 0, 0, 0, 0, kTint, nullptr);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(GUITextureDrawing, OddSizesAndBordersDrawAsComputedWithoutNaN)
{
    Texture2D& texture = MakeTexture(16, 16);
    Texture2D& unsized = MakeTexture(0, 0);
    struct Case
    {
        const char* name;
        Rectf rect;
        Texture2D* texture;
        int border;
        size_t vertices;
    };
    // The zero-sized texture is the one case where a border of 8 still gives four vertices: a
    // border divided by a width of 0 has no finite UV, so the plain quad is drawn.
    const Case cases[] = {
        {"negative size", Rectf{50, 50, -20, -10}, &texture, 0, 4},
        {"borders wider than the rect", Rectf{0, 0, 10, 10}, &texture, 8, 16},
        {"borders of 2^31 - 1", Rectf{0, 0, 10, 10}, &texture, 2147483647, 16},
        {"a texture without a size", Rectf{0, 0, 10, 10}, &unsized, 8, 4},
    };
    for (const Case& c : cases)
    {
        Chunks().clear();
        DrawGUITexture(c.rect, c.texture, c.border, c.border, c.border, c.border, kTint, nullptr);
        ASSERT_EQ(Chunks().size(), 1u) << c.name;
        EXPECT_EQ(Chunks()[0].vertices.size(), c.vertices) << c.name;
        EXPECT_TRUE(AllFinite(Chunks()[0])) << c.name;
    }
    // The crossing columns keep the Part's geometry: X0 + left lies beyond X3 - right.
    Chunks().clear();
    // 0 + 8 = 8 for the second column and 10 - 8 = 2 for the third: the borders are neither
    // clamped nor scaled to fit.
    DrawGUITexture(Rectf{0, 0, 10, 10}, &texture, 8, 8, 8, 8, kTint, nullptr);
    EXPECT_EQ(Chunks()[0].vertices[1].position.x, 8.0f);
    EXPECT_EQ(Chunks()[0].vertices[2].position.x, 2.0f);
}

TEST_F(GUITextureDrawing, AMaterialWithoutPassesAndARefusedChunkDrawNothing)
{
    Texture2D& texture = MakeTexture(16, 16);
    Kavra::Material* passless = Kavra::Material::CreateMaterial(nullptr, 13);
    ASSERT_EQ(passless->GetPassCount(), 0);
    // The chunk is still filled and recorded; it is the pass loop that has nothing to draw, hence
    // the empty drawMasks.
    DrawGUITexture(Rectf{0, 0, 10, 10}, &texture, kTint, passless);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_TRUE(Chunks()[0].drawMasks.empty());

    // From here the recording buffer turns chunks down. The count stays at 1 because of the draw
    // above, and the refusal must not be logged.
    capture.vbo.refuse = true;
    ScopedLogCapture log;
    DrawGUITexture(Rectf{0, 0, 10, 10}, &texture, 1, 1, 1, 1, kTint, nullptr);
    EXPECT_EQ(Chunks().size(), 1u);
    EXPECT_TRUE(log.All().empty()) << log.All();
}

TEST_F(GUITextureDrawing, TheSharedMaterialIsMadeOnceOverTheBuiltInShaderAndForgottenAtCleanUp)
{
    Kavra::Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(GetGUITextureMaterial(), material);
    EXPECT_EQ(material->GetShader(), guiShader);
    EXPECT_EQ(material->GetHideFlags(), 13);
    EXPECT_EQ(GetGUITextureShader(), guiShader);
    GUITexture::CleanupClass();
    EXPECT_EQ(GetGUITextureShader(), nullptr);
    // Compares pointers only, so it holds for a null result as well as for a newly made material.
    EXPECT_NE(GetGUITextureMaterial(), material);
}
} // namespace
