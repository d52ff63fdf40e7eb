// The text mesh component: placement by anchor and alignment in world units, the mesh handed to the
// game object's renderer, rebuilds only for a new text, inactive game objects, the rebuild of every text
// mesh at a font rebuild, and the stored form without the mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Renderers/MeshRenderer.h"
#include "Runtime/Camera/Tests/Support/CameraTestSupport.h"
#include "Runtime/Foundation/GameObject/GameObjectUtility.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Player/PlayerLoop/PlayerLoop.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TestFonts.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
// Tests the text mesh component by reading back the vertices, bounds and change count of its mesh.
// Make creates a game object inactive, fills the component's fields and activates it last, which
// builds the mesh and hands it to the renderer. Writing a field later changes nothing until
// ApplyToMesh, while SetText rebuilds by itself when the text differs. The font rebuild tests run
// the other way: a glyph request re-packs the texture, and the font then has the text meshes laid
// out again, which can request glyphs in turn.
int s_TextMeshFontRebuilds = 0;
// Set as the rebuild listener, it counts how often the scripts would be told. A test zeroes the
// counter itself before the step it measures.
void CountTextMeshFontRebuild(Font&)
{
    ++s_TextMeshFontRebuilds;
}

class TextMeshTest : public cameratest::CameraTest
{
protected:
    void RegisterMoreClasses() override { RegisterTextClasses(); }
    void TearDown() override
    {
        // The cache, the glyph renderer and the listener are global and outlive a fixture, so they
        // are cleared here, before the base class takes the objects down.
        TextMeshCache::Flush();
        SetGlyphRenderFunction(nullptr);
        SetFontTextureRebuiltListener(nullptr);
        cameratest::CameraTest::TearDown();
    }
    // The shared bitmap font of exact metrics (pixel scale 0.1).
    Font* BitmapFont() { return texttest::MakeBitmapTestFont(); }
    // A dynamic font of size 16 drawn by the exact-cell renderer into a texture of its own.
    Font* ExactDynamicFont()
    {
        SetGlyphRenderFunction(&texttest::RenderExactGlyph);
        // Leaves the font texture room to grow; the nested rebuild test needs a height of 512.
        GetGraphicsCaps().maxTextureSize = 4096;
        auto* font =
            static_cast<Font*>(Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"Exact"};
        font->m_FontSize = 16;
        font->m_LineSpacing = 20.0f;
        font->m_Texture = static_cast<Texture2D*>(
            Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        // Runs after the fields and the texture are set, so that the font loads from its finished
        // values.
        font->OnAfterLoad(1);
        return font;
    }
    // Builds a text mesh ready to test. With active false the caller can set more fields and
    // activate later. With renderer false no MeshRenderer is named in the list, to show that the
    // text mesh brings one.
    static TextMesh& Make(const char* name, Font* font, const char* text, bool active = true, bool renderer = true)
    {
        // The closing nullptr ends the variable list of component names and must stay last.
        GameObject* gameObject = renderer ? CreateGameObjectWithHideFlags(name, false, 0, "Transform", "MeshRenderer",
                                                                          "TextMesh", nullptr)
                                          : CreateGameObjectWithHideFlags(name, false, 0, "Transform", "TextMesh",
                                                                          nullptr);
        auto* textMesh = static_cast<TextMesh*>(gameObject->FindComponentExactClass(ClassID::TextMesh));
        // Set directly while the game object is inactive, so activation finds the font and text in
        // place and builds the mesh once from them.
        textMesh->m_Font = font;
        textMesh->m_Text = text;
        if (active)
            gameObject->Activate();
        return *textMesh;
    }
    static MeshRenderer* RendererOf(TextMesh& textMesh)
    {
        return static_cast<MeshRenderer*>(textMesh.GetGameObject().FindComponentExactClass(ClassID::MeshRenderer));
    }
};
} // namespace

TEST_F(TextMeshTest, ResetValuesAndTheBlockAroundTheOriginByAnchorAndAlignment)
{
    Font* font = BitmapFont();
    TextMesh& defaults = Make("Defaults", font, "", false);
    defaults.Reset();
    EXPECT_EQ(defaults.m_CharacterSize, 1.0f);
    EXPECT_EQ(defaults.m_TabSize, 4.0f);
    EXPECT_TRUE(defaults.m_RichText);
    EXPECT_EQ(defaults.m_Color.a, 255);

    // Both alignments expect the same bounds. Alignment only moves the short line "ab" inside the
    // block, while "abcd" spans the full width either way.
    for (int16_t alignment : {int16_t(0), int16_t(1)})
    {
        SCOPED_TRACE(alignment);
        TextMesh& textMesh = Make(alignment == 0 ? "Left" : "Centre", font, "ab\nabcd", false);
        textMesh.m_Anchor = 4;
        textMesh.m_Alignment = alignment;
        textMesh.m_OffsetZ = 2.0f;
        // Activated only now, because the anchor, alignment and offset have to be set before the
        // mesh is built.
        textMesh.GetGameObject().Activate();
        Mesh* mesh = textMesh.GetMesh();
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->GetHideFlags(), 13);
        // The block is 24 wide (abcd) and 24 high (two lines); k = 0.1.
        const AABB& bounds = mesh->GetLocalAABB();
        // Anchor 4 centres the block on the origin: 24 layout pixels * 0.1 = 2.4 units, half on
        // each side.
        EXPECT_NEAR(bounds.GetMin().x, -1.2f, 1e-5f);
        EXPECT_NEAR(bounds.GetMax().x, 1.2f, 1e-5f);
        EXPECT_NEAR(bounds.GetMin().y, -1.2f, 1e-5f);
        EXPECT_NEAR(bounds.GetMax().y, 1.2f, 1e-5f);
        EXPECT_NEAR(bounds.GetCenter().z, 2.0f, 1e-6f);
        std::vector<Vector3f> positions(mesh->GetVertexCount());
        mesh->GetVertices(positions.data());
        // Covers every vertex, including those of the line break, which shows nothing, so the
        // depth offset is applied to the whole mesh.
        for (const Vector3f& p : positions)
            ASSERT_EQ(p.z, 2.0f);
        EXPECT_EQ(RendererOf(textMesh)->GetSharedMeshID(), mesh->GetInstanceID());
    }
}

TEST_F(TextMeshTest, OneLayoutPixelIsThePixelScaleTimesTheCharacterSize)
{
    Font* font = BitmapFont();
    TextMesh& textMesh = Make("Upper left", font, "a");
    Mesh* mesh = textMesh.GetMesh();
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->GetVertices(positions.data());
    // The texture coordinates are the glyph record's.
    std::vector<Vector2f> uvs(mesh->GetVertexCount());
    mesh->GetUv(0, uvs.data());
    // Vertices 3 and 1 are opposite corners, so these two fix the whole rectangle, 1/64 wide and
    // 1/32 high. The values are fractions over powers of two and exact in a float, hence the plain
    // equality.
    EXPECT_EQ(uvs[3].x, 97.0f / 128.0f);
    EXPECT_EQ(uvs[3].y, 0.5f);
    EXPECT_EQ(uvs[1].x, 97.0f / 128.0f + 1.0f / 64.0f);
    EXPECT_EQ(uvs[1].y, 0.5f - 1.0f / 32.0f);
    // 'a' spans layout x 0..5 and y 1..9: world x 0..0.5, y -0.1..-0.9 (y up).
    EXPECT_NEAR(positions[0].x, 0.0f, 1e-6f);
    EXPECT_NEAR(positions[0].y, -0.1f, 1e-6f);
    EXPECT_NEAR(positions[2].x, 0.5f, 1e-6f);
    EXPECT_NEAR(positions[2].y, -0.9f, 1e-6f);
    textMesh.m_CharacterSize = 2.0f;
    // The new size takes effect only with this call. It refills the same mesh, so the pointer and
    // the size of the position array stay good.
    textMesh.ApplyToMesh();
    mesh->GetVertices(positions.data());
    // The right edge is 5 pixels * 0.1 * 2 = 1.0.
    EXPECT_NEAR(positions[2].x, 1.0f, 1e-6f);
    // A character size that is no number leaves bounds that are numbers.
    textMesh.m_CharacterSize = std::numeric_limits<float>::quiet_NaN();
    textMesh.ApplyToMesh();
    EXPECT_TRUE(std::isfinite(mesh->GetLocalAABB().GetCenter().x));
    EXPECT_TRUE(std::isfinite(mesh->GetLocalAABB().GetExtent().y));
}

TEST_F(TextMeshTest, TheSameTextDoesNotRebuildAnotherRebuildsAtOnce)
{
    Font* font = BitmapFont();
    TextMesh& textMesh = Make("Lap", font, "Lap 1");
    Mesh* mesh = textMesh.GetMesh();
    // The change count shows a rebuild even if it produces the same vertices, which the vertex
    // count alone would miss.
    const uint32_t version = mesh->GetDataChangeCount();
    const uint32_t vertices = mesh->GetVertexCount();
    textMesh.SetText("Lap 1");
    EXPECT_EQ(mesh->GetDataChangeCount(), version);
    textMesh.SetText("Lap 12");
    EXPECT_NE(mesh->GetDataChangeCount(), version);
    // One more character is one more quad: from 4 * 6 = 24 vertices to 4 * 7 = 28.
    EXPECT_EQ(mesh->GetVertexCount(), vertices + 4);
}

TEST_F(TextMeshTest, AComponentAddedLaterAndAnInactiveGameObject)
{
    Font* font = BitmapFont();
    // A text mesh brings its renderer; any component added later hands the renderer the mesh again.
    TextMesh& late = Make("Late", font, "late", true, false);
    MeshRenderer* renderer = RendererOf(late);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSharedMeshID(), late.GetMesh()->GetInstanceID());
    // Breaks the link on purpose, so that the check after adding the camera can only pass if the
    // mesh is handed over again.
    renderer->SetSharedMesh(0);
    EngineString error;
    ASSERT_NE(AddComponentToGameObject(late.GetGameObject(), ClassID::Camera, nullptr, &error), nullptr)
        << error.c_str();
    EXPECT_EQ(renderer->GetSharedMeshID(), late.GetMesh()->GetInstanceID());

    TextMesh& sleeping = Make("Sleeping", font, "zzz", false);
    // While the game object sleeps its renderer has no mesh; activation hands it over.
    EXPECT_EQ(RendererOf(sleeping)->GetSharedMeshID(), 0);
    sleeping.GetGameObject().Activate();
    EXPECT_EQ(RendererOf(sleeping)->GetSharedMeshID(), sleeping.GetMesh()->GetInstanceID());
    // Three characters and the one extra quad: 4 * (3 + 1) = 16.
    EXPECT_EQ(sleeping.GetMesh()->GetVertexCount(), 16u);
}

TEST_F(TextMeshTest, AFontRebuildRebuildsEveryTextMeshInactiveOnesToo)
{
    Font* font = ExactDynamicFont();
    TextMesh& inactive = Make("Inactive", font, "ab", false);
    // The mesh object exists already but is empty, so vertices appearing later can only come from
    // the font rebuild.
    EXPECT_EQ(inactive.GetMesh()->GetVertexCount(), 0u);
    std::vector<uint16_t> big;
    for (int i = 0; i < 17; ++i)
    {
        texttest::ExactGlyphs().push_back({uint32_t('A' + i), 60, 60});
        big.push_back(uint16_t('A' + i));
    }
    // Sixteen cells of 61 fill a 256 x 256 texture, so the seventeenth glyph forces the rebuild.
    // The request goes straight to the font and does not involve the text mesh.
    ASSERT_TRUE(font->RequestCharactersInTexture(big.data(), int(big.size()), 0, 0));
    EXPECT_EQ(inactive.GetMesh()->GetVertexCount(), 12u);
    // 'a' was not in the request. The refreshed text mesh asked for it during its layout, so it
    // has to be in the rebuilt texture.
    EXPECT_TRUE(font->HasCharacter('a', 0, 0));
}

TEST_F(TextMeshTest, TheStoredFormRoundTripsWithoutTheMesh)
{
    Font* font = BitmapFont();
    TextMesh& original = Make("Stored", font, "Kavra <b>GP</b>");
    // The values are set to unusual ones, so that a field lost in writing or reading shows up as a
    // difference.
    original.m_OffsetZ = -1.5f;
    original.m_Anchor = 7;
    original.m_Alignment = 2;
    original.m_CharacterSize = 0.25f;
    original.m_LineSpacing = 1.5f;
    original.m_TabSize = 2.0f;
    original.m_FontSize = 24;
    original.m_FontStyle = 3;
    original.m_Color = ColorRGBA32(1, 2, 3, 4);
    original.m_RichText = false;
    ByteArray bytes;
    ScopedLogCapture overrides; // size and style on a bitmap font
    ASSERT_TRUE(WriteObjectToByteArray(original, bytes, kTransferNone));
    auto* copy = static_cast<TextMesh*>(Object::CreateByClassID(ClassID::TextMesh, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_TRUE(ReadObjectFromByteArray(*copy, bytes, kTransferNone));
    EXPECT_EQ(copy->m_Text, original.m_Text);
    EXPECT_EQ(copy->m_OffsetZ, -1.5f);
    EXPECT_EQ(copy->m_Anchor, 7);
    EXPECT_EQ(copy->m_Alignment, 2);
    EXPECT_EQ(copy->m_CharacterSize, 0.25f);
    EXPECT_EQ(copy->m_LineSpacing, 1.5f);
    EXPECT_EQ(copy->m_TabSize, 2.0f);
    EXPECT_EQ(copy->m_FontSize, 24);
    EXPECT_EQ(copy->m_FontStyle, 3);
    EXPECT_EQ(copy->m_Color.GetPacked(), ColorRGBA32(1, 2, 3, 4).GetPacked());
    EXPECT_FALSE(copy->m_RichText);
    EXPECT_EQ(copy->m_Font.GetInstanceID(), font->GetInstanceID());
    // Component part (the game object reference, 8 bytes), the text and the fields: no mesh.
    const size_t text = 4 + ((original.m_Text.size() + 3) & ~size_t(3));
    // With the 20 bytes of text the sum is 72. A new stored field changes it, and this check has
    // to change along.
    EXPECT_EQ(bytes.size(), 8 + text + 4 * 3 + 2 * 2 + 4 * 3 + 4 + 8 + 4);
    // The copy was created by itself and not through a game object, so the test destroys it
    // directly.
    DestroySingleObject(copy);
}

TEST_F(TextMeshTest, WithoutAnyFontTheMeshStaysEmpty)
{
    TextMesh& textMesh = Make("No font", nullptr, "nothing");
    EXPECT_EQ(textMesh.GetFont(), nullptr);
    // The mesh is still there with nothing in it, so callers can read it without a font.
    EXPECT_EQ(textMesh.GetMesh()->GetVertexCount(), 0u);
}

TEST_F(TextMeshTest, ARebuildInsideTheRefreshOfAnotherTellsTheScriptsOnce)
{
    Font* font = ExactDynamicFont();
    // Sixteen cells of 61 fill the 256 x 256 texture.
    std::vector<uint16_t> upper;
    std::string lower;
    for (int i = 0; i < 16; ++i)
    {
        texttest::ExactGlyphs().push_back({uint32_t('A' + i), 60, 60});
        texttest::ExactGlyphs().push_back({uint32_t('a' + i), 60, 60});
        upper.push_back(uint16_t('A' + i));
        lower.push_back(char('a' + i));
    }
    texttest::ExactGlyphs().push_back({'Q', 60, 60});
    // Left inactive, so its sixteen letters are not requested yet and the texture is free for the
    // capitals.
    TextMesh& textMesh = Make("Lower", font, lower.c_str(), false);
    ASSERT_TRUE(font->RequestCharactersInTexture(upper.data(), int(upper.size()), 0, 0));
    // Marks the capitals as last used in the previous frame. The re-pack may then drop them, so
    // that Q fits at first without a larger texture.
    for (CharacterInfo& info : font->m_CharacterRects)
        info.lastUsedInFrame = int32_t(GetPlayerFrameCounter()) - 1;
    // Set after the setup, so that only rebuilds caused by the request for Q are counted.
    SetFontTextureRebuiltListener(&CountTextMeshFontRebuild);
    s_TextMeshFontRebuilds = 0;
    // Q re-packs the texture; the refresh lays the text mesh out, whose 16 glyphs and Q need a larger
    // texture: a second rebuild inside the first. The scripts hear of it once.
    const uint16_t q = 'Q';
    ASSERT_TRUE(font->RequestCharactersInTexture(&q, 1, 0, 0));
    EXPECT_EQ(s_TextMeshFontRebuilds, 1);
    // Seventeen cells do not fit into 256 x 256, so the second rebuild doubles the height.
    EXPECT_EQ(font->m_TexHeight, 512);
    EXPECT_EQ(textMesh.GetMesh()->GetVertexCount(), 4u * 17u);
    // Q was requested before the inner rebuild and must survive it, or the outer request would
    // report success for a glyph that is gone.
    EXPECT_TRUE(font->HasCharacter('Q', 0, 0));
}
