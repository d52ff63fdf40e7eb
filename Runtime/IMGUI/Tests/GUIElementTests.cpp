// The legacy GUI elements under a camera's GUI layer: the registry's queued changes, drawing order by
// local z and the culling mask, hit tests (half-open rects, layer 2 never hit, the greatest z wins), the
// GUITexture's screen rect and sheet, the GUIText's rect and default font, and the stored forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/BaseClasses/ObjectModelServices.h"
#include "Runtime/Foundation/Serialize/ObjectSerialization.h"
#include "Runtime/Foundation/Serialize/TypeTree.h"
#include "Runtime/IMGUI/GUIElement.h"
#include "Runtime/IMGUI/GUILayer.h"
#include "Runtime/IMGUI/GUIText.h"
#include "Runtime/IMGUI/GUITexture.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Text/Tests/TestFonts.h"

namespace
{
// Tests the elements through the GUILayer of one camera with a 1024 x 768 view. A new or disabled
// element only queues a change in the shared registry; RenderGUILayer applies the queue and then
// draws, so a test renders once before it asks HitTest. What was drawn is read from Chunks(),
// which is cleared before a second render so that only the new draws count. Some tests skip the
// registry and call an element's own rect, draw and material methods directly.
class GUIElements : public guitest::GUIFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the camera is made with its helpers.
        GUIFixture::SetUp();
        // Returns the layer and fills in the camera pointer, which the tests use without a null
        // check.
        layer = &MakeLayerCamera("Eye", camera);
    }
    // A GUITexture of a 16 x 16 texture covering the pixel rect (x, y, w, h) of the 1024 x 768 screen.
    GUITexture& PixelTexture(const char* name, const Rectf& rect, float z, uint32_t gameObjectLayer = 0)
    {
        // With a scale of 0 in x and y and a position at the origin, the pixel inset alone is the
        // element's screen rect.
        auto& element = MakeElement<GUITexture>(name, Vector3f(0, 0, z), Vector3f(0, 0, 1), gameObjectLayer);
        element.m_PixelInset = rect;
        element.SetTexture(&MakeTexture(16, 16));
        return element;
    }
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
};

TEST_F(GUIElements, TheRegistryAppliesQueuedChangesInOrder)
{
    // A registry of its own, apart from the shared one that the layer renders from.
    GUIElementRegistry registry;
    registry.QueueAdd(5);
    registry.QueueAdd(3);
    // Order decides: 5 is added and then removed, so it goes; 9 is removed while absent, which
    // does nothing, and then added, so it stays. Applying all adds before the removes would lose
    // 9.
    registry.QueueRemove(5);
    registry.QueueRemove(9);
    registry.QueueAdd(9);
    // Queued changes stay out of sight until ApplyPending.
    EXPECT_TRUE(registry.GetElements().empty());
    registry.ApplyPending();
    EXPECT_EQ(std::vector<int32_t>(registry.GetElements().begin(), registry.GetElements().end()),
              (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(registry.GetPendingCount(), 0u);
    // Ten thousand elements in and out.
    for (int32_t id = 0; id < 10000; ++id)
        registry.QueueAdd(id * 7);
    registry.ApplyPending();
    EXPECT_EQ(registry.GetElements().size(), 10002u); // 3 and 9 are not multiples of 7
    // Takes out exactly the ids added above and leaves 3 and 9.
    for (int32_t id = 0; id < 10000; ++id)
        registry.QueueRemove(id * 7);
    registry.ApplyPending();
    EXPECT_EQ(registry.GetElements().size(), 2u);
}

TEST_F(GUIElements, EnabledElementsJoinAtTheNextRenderAndLeaveWhenDisabled)
{
    GUITexture& texture = PixelTexture("A", Rectf{0, 0, 10, 10}, 0);
    GUIElementRegistry* registry = GetGUIElementRegistry();
    ASSERT_NE(registry, nullptr);
    // The element is enabled already, but its add is still queued.
    EXPECT_TRUE(registry->GetElements().empty());
    layer->RenderGUILayer();
    EXPECT_EQ(registry->GetElements().count(texture.GetInstanceID()), 1u);
    EXPECT_EQ(Chunks().size(), 1u);
    // Like the add, the removal takes effect in the next render, which applies it before drawing.
    texture.SetEnabled(false);
    Chunks().clear();
    layer->RenderGUILayer();
    EXPECT_TRUE(registry->GetElements().empty());
    EXPECT_TRUE(Chunks().empty());
    // The layer itself never joins.
    EXPECT_EQ(registry->GetElements().count(layer->GetInstanceID()), 0u);
}

TEST_F(GUIElements, ElementsDrawBackToFrontByLocalZAndTheGreatestZWinsTheHitTest)
{
    // The element in front is made first, so creation order is the reverse of the expected drawing
    // order and only z can explain the result.
    GUITexture& front = PixelTexture("Front", Rectf{100, 100, 50, 50}, 2);
    GUITexture& back = PixelTexture("Back", Rectf{120, 120, 50, 50}, 1);
    front.SetColor(ColorRGBAf(1, 0, 0, 1));
    back.SetColor(ColorRGBAf(0, 0, 1, 1));
    layer->RenderGUILayer();
    ASSERT_EQ(Chunks().size(), 2u);
    // The blue element with z 1 is drawn first, so the red one with z 2 covers it where they
    // overlap.
    EXPECT_EQ(Chunks()[0].vertices[0].color, ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(Chunks()[1].vertices[0].color, ColorRGBA32(255, 0, 0, 255));
    // The rects cover 100 ... 150 and 120 ... 170 on both axes: 130 lies in both, 160 only in the
    // back one, 90 in neither.
    EXPECT_EQ(layer->HitTest(Vector3f(130, 130, 0)), &front);
    EXPECT_EQ(layer->HitTest(Vector3f(160, 160, 0)), &back);
    EXPECT_EQ(layer->HitTest(Vector3f(90, 90, 0)), nullptr);
}

TEST_F(GUIElements, HitRectsAreHalfOpen)
{
    GUITexture& texture = PixelTexture("Box", Rectf{100, 200, 50, 40}, 0);
    layer->RenderGUILayer();
    struct Case
    {
        float x, y;
        bool hit;
    };
    // The box spans x from 100 up to 150 and y from 200 up to 240; the lower edges hit, the upper
    // ones do not.
    const Case cases[] = {{100, 200, true},  {149.5f, 239.5f, true}, {150, 220, false},
                          {120, 240, false}, {99.9f, 220, false},    {120, 199.9f, false}};
    for (const Case& c : cases)
        EXPECT_EQ(layer->HitTest(Vector3f(c.x, c.y, 0)) == &texture, c.hit) << c.x << ", " << c.y;
    // Outside the viewport nothing is hit, also where the rect reaches.
    texture.m_PixelInset = Rectf{-100, -100, 2000, 2000};
    EXPECT_EQ(layer->HitTest(Vector3f(-1, 10, 0)), nullptr);
    EXPECT_EQ(layer->HitTest(Vector3f(1024, 10, 0)), nullptr);
}

TEST_F(GUIElements, AnElementOnLayerTwoIsDrawnButNeverHitAndCulledLayersAreNeither)
{
    PixelTexture("Ignored", Rectf{0, 0, 100, 100}, 0, 2);
    GUITexture& culled = PixelTexture("Culled", Rectf{0, 0, 100, 100}, 1, 5);
    // Clears bit 5 alone, so layer 2 stays visible to the camera.
    camera->SetCullingMask(~(1u << 5));
    layer->RenderGUILayer();
    // The one chunk is the layer 2 element's; the one on layer 5 is culled.
    EXPECT_EQ(Chunks().size(), 1u);
    EXPECT_EQ(layer->HitTest(Vector3f(50, 50, 0)), nullptr);
    // The hit test reads the mask at the time of the call, so the element on layer 5 can be hit
    // with no render in between.
    camera->SetCullingMask(~0u);
    EXPECT_EQ(layer->HitTest(Vector3f(50, 50, 0)), &culled);
}

TEST_F(GUIElements, ADestroyedElementIsSkippedAndALayerWithoutCameraAnswersNull)
{
    GUITexture& gone = PixelTexture("Gone", Rectf{0, 0, 100, 100}, 1);
    GUITexture& kept = PixelTexture("Kept", Rectf{0, 0, 100, 100}, 0);
    layer->RenderGUILayer();
    GUIElementRegistry* registry = GetGUIElementRegistry();
    // Destroyed without leaving the registry first (as an object torn down with its game object's data).
    const int goneID = gone.GetInstanceID();
    registry->QueueAdd(goneID);
    DestroyObjectImmediate(&gone.GetGameObject(), false);
    // Queued again after the destruction, so the last change for this id is an add and the render
    // meets an id with no object behind it.
    registry->QueueAdd(goneID);
    Chunks().clear();
    layer->RenderGUILayer();
    EXPECT_EQ(Chunks().size(), 1u);
    // The hit test passes over the dead id too, though that element had the greater z, and finds
    // the one below.
    EXPECT_EQ(layer->HitTest(Vector3f(50, 50, 0)), &kept);

    // Created by class id alone and never added to a game object, so it has no camera to find.
    auto* loose = static_cast<GUILayer*>(
        Object::CreateByClassID(ClassID::GUILayer, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(loose->HitTest(Vector3f(50, 50, 0)), nullptr);
    // Nothing to compare here: the call only has to return without a camera.
    loose->RenderGUILayer();
}

TEST_F(GUIElements, AGUITextureRectIsCentredAtItsPositionSizedByItsScaleAndMovedByItsInset)
{
    auto& texture = MakeElement<GUITexture>("Centre", Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1));
    texture.m_PixelInset = Rectf{-32, -32, 64, 64};
    // The position gives the centre, 0.5 * 1024 = 512 and 0.5 * 768 = 384; the scale adds no size,
    // and the inset moves the corner by -32 to (480, 352).
    EXPECT_EQ(texture.GetScreenRect(camera->GetPixelRect()), (Rectf{480, 352, 64, 64}));
    auto& half = MakeElement<GUITexture>("Half", Vector3f(0.25f, 0.5f, 0), Vector3f(0.5f, 1, 1));
    // Sized by scale: 0.5 * 1000 = 500 wide around x 250, so it starts at 0. The rect passed in
    // counts, not the camera's.
    EXPECT_EQ(half.GetScreenRect(Rectf{0, 0, 1000, 500}), (Rectf{0, 0, 500, 500}));
}

TEST_F(GUIElements, AGUITextureDrawsItsGridInPixelsWithItsOwnSheet)
{
    auto& element = MakeElement<GUITexture>("Frame", Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1));
    element.m_PixelInset = Rectf{-32, -32, 64, 64};
    // Borders of 8 split the 64 pixels into 8, 48 and 8 on each axis, which makes a grid of 4 x 4
    // = 16 vertices.
    element.m_LeftBorder = element.m_RightBorder = element.m_TopBorder = element.m_BottomBorder = 8;
    element.SetTexture(&MakeTexture(32, 32));
    element.RenderGUIElement(camera->GetPixelRect());
    ASSERT_EQ(Chunks().size(), 1u);
    const guitest::Chunk& chunk = Chunks()[0];
    ASSERT_EQ(chunk.vertices.size(), 16u);
    // Rows from the rect's y with v 0 ... 1; the colour (0.5, 0.5, 0.5, 0.5) in bytes.
    EXPECT_EQ(chunk.vertices[0].position, Vector3f(480, 352, 0));
    // Vertex 5 is the second of the second row, one border in from the corner; its uv is 8 / 32 =
    // 0.25, since borders are measured in the texture's pixels.
    EXPECT_EQ(chunk.vertices[5].position, Vector3f(488, 360, 0));
    EXPECT_EQ(chunk.vertices[5].uv, Vector2f(0.25f, 0.25f));
    EXPECT_EQ(chunk.vertices[15].position, Vector3f(544, 416, 0));
    EXPECT_EQ(chunk.vertices[15].uv, Vector2f(1, 1));
    EXPECT_EQ(chunk.vertices[0].color, ColorRGBA32(128, 128, 128, 128));
    ASSERT_EQ(chunk.drawMasks.size(), 1u);
    // A pixel projection over the camera's rect, restored afterwards.
    Matrix4x4f expected;
    expected.SetOrtho(0, 1024, 0, 768, -1, 100);
    EXPECT_FLOAT_EQ(chunk.projectionAtDraw(0, 0), expected(0, 0));
    EXPECT_FLOAT_EQ(chunk.projectionAtDraw(1, 1), expected(1, 1));
    // The device's projection after the draw differs from the one recorded during it, which shows
    // that it was put back.
    EXPECT_NE(capture.GetProjectionMatrix()(0, 0), expected(0, 0));

    // Without a texture: nothing.
    element.SetTexture(nullptr);
    EXPECT_EQ(element.GetPropertySheet(), nullptr);
    Chunks().clear();
    element.RenderGUIElement(camera->GetPixelRect());
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(GUIElements, ATextureWhoseSizeChangesRebuildsTheSheetAtTheNextDraw)
{
    auto& element = MakeElement<GUITexture>("Resized", Vector3f(0.5f, 0.5f, 0), Vector3f(0.1f, 0.1f, 1));
    Texture2D& texture = MakeTexture(64, 64);
    element.SetTexture(&texture);
    const ShaderPropertyNameID mainTex = ShaderPropertyName::Init("_MainTex");
    // Fetches the sheet anew on each call, because a rebuild may replace it and a kept pointer
    // could go stale.
    const auto scaleOf = [&] { return element.GetPropertySheet()->FindTextureEntry(mainTex)->scaleOffset[0]; };
    // 64 is a power of two, so the texture fills its padded size and the scale is 1.
    EXPECT_EQ(scaleOf(), 1.0f);
    ASSERT_TRUE(texture.Resize(100, 60, kTexFormatRGBA32, false));
    // SetTexture is not called again: the draw itself has to notice the new size. A width of 100
    // is padded to 128, hence 100 / 128.
    element.RenderGUIElement(camera->GetPixelRect());
    EXPECT_FLOAT_EQ(scaleOf(), 100.0f / 128.0f);
}

TEST_F(GUIElements, GUITextRectsAndTheDefaultFont)
{
    Font* font = texttest::MakeBitmapTestFont();
    auto* fontMaterial = Kavra::Material::CreateMaterial(guiShader, 0);
    // The text has no material of its own, so GetMaterial below falls back to this one.
    font->m_DefaultMaterial = fontMaterial;
    auto& text = MakeElement<GUIText>("Label", Vector3f(0.25f, 0.5f, 0));
    text.Reset();
    text.m_Font = font;
    // Empty: nothing drawn, an empty rect.
    EXPECT_EQ(text.GetScreenRect(camera->GetPixelRect()), Rectf());
    text.RenderGUIElement(camera->GetPixelRect());
    EXPECT_TRUE(Chunks().empty());
    EXPECT_EQ(text.GetMaterial(), fontMaterial);

    // "AB" in the bitmap font: 12 wide, one line of 12; upper-left anchored at (256, 384) pixel-correct.
    text.m_Text = "AB";
    const Rectf rect = text.GetScreenRect(camera->GetPixelRect());
    EXPECT_EQ(rect.x, 256.0f);
    EXPECT_EQ(rect.width, 12.0f);
    EXPECT_EQ(rect.height, 12.0f);
    // Position y is 0.5 * 768 = 384, and the text hangs down from its upper-left anchor, so the
    // rect's lower edge is one line of 12 below that.
    EXPECT_EQ(rect.y, 384.0f - 12.0f);
    // A pixel offset that is not a number: nothing drawn, an empty rect.
    text.m_PixelOffset = Vector2f(std::numeric_limits<float>::quiet_NaN(), 0);
    EXPECT_EQ(text.GetScreenRect(camera->GetPixelRect()), Rectf());
    text.RenderGUIElement(camera->GetPixelRect());
    EXPECT_TRUE(Chunks().empty());

    // No font of its own and no built-in font: logged, nothing drawn.
    text.m_Font = PPtr<Font>();
    // Put back to a finite value, or the bad offset alone would explain the empty rect below.
    text.m_PixelOffset = Vector2f(0, 0);
    ScopedLogCapture log;
    EXPECT_EQ(text.GetScreenRect(camera->GetPixelRect()), Rectf());
    EXPECT_NE(log.All().find("Couldn't load default font!"), std::string::npos) << log.All();
    // The built-in font without a material.
    resources.Answer(ClassID::Font, "Arial.ttf", *texttest::MakeBitmapTestFont());
    // Drops the message about the missing font, so that the next search sees only what GetMaterial
    // logs.
    log.Clear();
    EXPECT_EQ(text.GetMaterial(), nullptr);
    EXPECT_NE(log.All().find("Couldn't load default font material!"), std::string::npos) << log.All();
    text.SetMaterial(fontMaterial);
    EXPECT_EQ(text.m_Material.GetInstanceID(), fontMaterial->GetInstanceID());
    // A null material is accepted and stored as instance id 0.
    text.SetMaterial(nullptr);
    EXPECT_EQ(text.m_Material.GetInstanceID(), 0);
}

TEST_F(GUIElements, StoredFormsCarryTheirVersionsAndFlags)
{
    auto& text = MakeElement<GUIText>("Text", Vector3f());
    TypeTreeNode textTree;
    GenerateTypeTree(text, textTree, kTransferNone);
    EXPECT_EQ(textTree.m_Type, "GUIText");
    EXPECT_EQ(textTree.m_Version, 3);
    // Finds a node by its path. A missing one is reported as a failure and an empty node is
    // returned, so the remaining checks still run instead of reading through null.
    const auto node = [](const TypeTreeNode& root, const char* path) {
        const TypeTreeNode* found = FindTypeTreeNodeByPath(root, path);
        EXPECT_NE(found, nullptr) << path;
        static const TypeTreeNode s_None;
        return found != nullptr ? *found : s_None;
    };
    // The mask picks out one bit, so other flags on the node do not matter here.
    EXPECT_EQ(node(textTree, "m_Text").m_MetaFlag & 0x800u, 0x800u);
    // Checks the stored width: the anchor is written as a 16-bit integer, and changing that would
    // change the stored form.
    EXPECT_EQ(node(textTree, "m_Anchor").m_Type, "SInt16");
    EXPECT_EQ(node(textTree, "m_Alignment").m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(node(textTree, "m_PixelOffset").m_Type, "Vector2f");
    EXPECT_EQ(node(textTree, "m_Color").m_Type, "ColorRGBA");
    EXPECT_EQ(node(textTree, "m_RichText").m_ByteSize, 1);

    auto& texture = MakeElement<GUITexture>("Texture", Vector3f());
    TypeTreeNode textureTree;
    GenerateTypeTree(texture, textureTree, kTransferNone);
    EXPECT_EQ(textureTree.m_Type, "GUITexture");
    EXPECT_EQ(node(textureTree, "m_Texture").m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(node(textureTree, "m_Color").m_MetaFlag & 0x800u, 0x800u);
    EXPECT_EQ(node(textureTree, "m_PixelInset").m_Type, "Rectf");
    // The version belongs to the nested rect type and is separate from the element's own.
    EXPECT_EQ(node(textureTree, "m_PixelInset").m_Version, 2);
    EXPECT_EQ(node(textureTree, "m_BottomBorder").m_Type, "int");
}
} // namespace
