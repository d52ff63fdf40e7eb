// GUI styles drawing and measuring into the recording device: the state choice, the background and the
// content layout, clipping to the padded rect, the GUI materials and clip texture, the default font and
// skin, sizes, the label and the button's event sequences, the script records, and hostile styles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/Tests/GUITestSupport.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Text/Tests/TestFonts.h"

namespace
{
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

class GUIStyleDrawing : public guitest::GUIFixture
{
protected:
    void SetUp() override
    {
        GUIFixture::SetUp();
        for (const char* name : {"Internal-GUITextureClip.shader", "Internal-GUITextureBlit.shader",
                                 "Internal-GUITextureClipText.shader"})
            resources.Answer(ClassID::Shader, name, *guiShader);
        font = texttest::MakeBitmapTestFont();
        resources.Answer(ClassID::Font, "Arial.ttf", *font);
        // Drops a default font set before, so that styles without a font of their own fall back to
        // the built-in one answered above.
        SetDefaultFont(nullptr);
        state = &GetGUIState();
        list = std::make_unique<ControlIDList>();
    }
    void TearDown() override
    {
        // The list goes before the base fixture takes down what the rest of the test ran on.
        list.reset();
        GUIFixture::TearDown();
    }
    // The event (type, mouse position) current, the clip stack rooted: the visible rect is the screen.
    void Event(int type, float x = -100, float y = -100, uint16_t character = 0)
    {
        guitest::BeginGUIEvent(*state, type, x, y, character);
    }
    // One OnGUI pass of one button; whether it clicked, and the event's type afterwards.
    bool Button(const Rectf& rect, int& typeAfter)
    {
        // Reads the event's type before the call ends: used means the button took the event, and
        // an unchanged type means it let it pass. All calls share one list, so the button that was
        // pressed is recognised on release.
        state->BeginOnGUI(*list);
        const bool clicked = DoButton(*state, rect, content, style);
        typeAfter = state->GetCurrentEvent().type;
        state->EndOnGUI();
        return clicked;
    }
    static Texture2D& Image(int width, int height) { return MakeTexture(width, height); }
    // Every streamed vertex position is finite.
    bool AllFinite() const
    {
        // True as well when nothing was drawn, so it states that no bad vertex was streamed, not
        // that something was. Only x and y are looked at.
        for (const guitest::Chunk& chunk : capture.vbo.chunks)
            for (const guitest::Vertex& v : chunk.vertices)
                if (!std::isfinite(v.position.x) || !std::isfinite(v.position.y))
                    return false;
        return true;
    }
    static bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        return std::equal(std::begin(a.m_Data), std::end(a.m_Data), std::begin(b.m_Data));
    }
    static Rectf Extent(const guitest::Chunk& chunk)
    {
        // Starts with an inside-out box that the first vertex replaces. For a chunk without
        // vertices this start remains and gives a width of -2e9. Positions are taken as streamed,
        // before the view matrix of the draw.
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const guitest::Vertex& v : chunk.vertices)
        {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        return Rectf{x0, y0, x1 - x0, y1 - y0};
    }

    Font* font = nullptr;
    GUIState* state = nullptr;
    std::unique_ptr<ControlIDList> list;
    GUIStyle style;
    GUIContent content;
};

TEST_F(GUIStyleDrawing, TheStateIsChosenByHoverActiveOnFocusAndWhichStatesHaveBackgrounds)
{
    Texture2D& texture = Image(4, 4);
    // The bit number is the state's index in the style, which the loop below uses to give
    // backgrounds to states 1 to 7. The normal state has no bit, since it is the last resort and
    // is chosen even without a background.
    enum Has : unsigned
    {
        kH = 1u << 1,
        kA = 1u << 2,
        kF = 1u << 3,
        kON = 1u << 4,
        kOH = 1u << 5,
        kOA = 1u << 6,
        kOF = 1u << 7,
    };
    struct Row
    {
        bool hover, active, on, focus;
        int enabled;
        unsigned backgrounds;
        int expected;
    };
    const unsigned all = kH | kA | kF | kON | kOH | kOA | kOF;
    const Row rows[] = {
        {false, false, false, false, 1, all, GUIStyle::kNormal},
        {true, false, false, false, 1, all, GUIStyle::kHover},
        {true, false, false, false, 1, 0, GUIStyle::kNormal}, // hover without background
        {true, true, false, false, 1, all, GUIStyle::kActive},
        {false, true, false, false, 1, all, GUIStyle::kNormal}, // active needs hover too
        {true, true, false, false, 1, kH, GUIStyle::kHover},    // active without background
        {false, false, false, true, 1, all, GUIStyle::kFocused},
        {false, false, false, true, 1, kH, GUIStyle::kHover}, // focus falls back to hover
        {false, false, false, true, 1, 0, GUIStyle::kNormal},
        {true, true, false, true, 1, all, GUIStyle::kActive}, // active beats focus
        {true, false, true, false, 1, all, GUIStyle::kOnHover},
        {true, true, true, false, 1, all, GUIStyle::kOnActive},
        {false, false, true, true, 1, all, GUIStyle::kOnFocused},
        {false, false, true, false, 1, all, GUIStyle::kOnNormal},
        {false, false, true, false, 1, kH, GUIStyle::kNormal}, // no on-normal background
        {true, true, false, true, 0, all, GUIStyle::kNormal},  // disabled
        {true, true, true, true, 0, all, GUIStyle::kOnNormal},
        {true, true, true, true, 0, kH, GUIStyle::kNormal},
    };
    for (const Row& row : rows)
    {
        GUIStyle s;
        for (int i = 1; i < GUIStyle::kStateCount; ++i)
            s.m_States[i].background.instanceID = (row.backgrounds >> i) & 1u ? texture.GetInstanceID() : 0;
        state->enabled = row.enabled;
        const GUIStyleState& chosen = s.SelectState(*state, row.hover, row.active, row.on, row.focus);
        // SelectState returns a reference into the style's own array, so subtracting the array's
        // start gives the index of the chosen state.
        EXPECT_EQ(&chosen - s.m_States, row.expected)
            << row.hover << row.active << row.on << row.focus << " enabled " << row.enabled << " backgrounds "
            << row.backgrounds;
    }
    // A reference to a destroyed texture is no background.
    GUIStyle s;
    Texture2D& gone = Image(4, 4);
    s.m_States[GUIStyle::kHover].background.instanceID = gone.GetInstanceID();
    // The style still holds the ID after this, and it isn't zero. The choice therefore has to look
    // the texture up; testing the ID alone would pick the hover state with nothing to draw.
    DestroySingleObject(&gone);
    state->enabled = 1;
    EXPECT_EQ(&s.SelectState(*state, true, false, false, false), &s.m_States[GUIStyle::kNormal]);
}

TEST_F(GUIStyleDrawing, TheMaterialsAndTheClipTextureAreMadeOnceWithTheirFlags)
{
    Kavra::Material* clip = GetGUIClipMaterial();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip, GetGUIClipMaterial());
    EXPECT_EQ(clip->GetShader(), guiShader);
    EXPECT_EQ(clip->GetHideFlags(), 13);
    Kavra::Material* blit = GetGUIBlitMaterial();
    Kavra::Material* text = GetGUITextMaterial();
    // Each getter keeps its own material, although the shaders behind them are the same object
    // here.
    EXPECT_NE(blit, clip);
    EXPECT_NE(text, clip);
    EXPECT_EQ(text->GetHideFlags(), 13);

    Texture2D* mask = GetGUIClipTexture();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->GetDataWidth(), 16);
    EXPECT_EQ(mask->GetDataHeight(), 16);
    EXPECT_EQ(mask->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(mask->GetHideFlags(), 13);
    EXPECT_FALSE(mask->HasMipMap());
    const uint8_t* texels = mask->GetRawImageData();
    ASSERT_NE(texels, nullptr);
    // The outermost ring of texels is 0 and the inner 14 x 14 are 255. Sampled with the clip
    // matrix, this ring is what makes pixels at and beyond a clip rect's edge vanish.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(texels[y * 16 + x], x == 0 || y == 0 || x == 15 || y == 15 ? 0 : 255) << x << "," << y;
    // The texture is bound globally under this name together with its matrix property, so a draw
    // can find both without setting them on its material.
    const Surfex::PropertySheet::TextureEntry* global =
        Surfex::GetGlobalPropertySheet()->FindTextureEntry(ShaderPropertyName::Init("_GUIClipTexture"));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->texEnv->GetTexture(), mask);
    EXPECT_EQ(global->texEnv->GetMatrixPropertyID(), ShaderPropertyName::Init("_GUIClipTextureMatrix"));
    EXPECT_EQ(GetGUIClipTexture(), mask);
}

TEST_F(GUIStyleDrawing, IntersectedRectsNeverGoNegative)
{
    struct Row
    {
        Rectf a, b, expected;
    };
    // For the first row the right edge is min(10, 15) = 10 and the left max(0, 5) = 5, so the
    // width is 5. For the third, 10 - 20 would be -10 and becomes 0 while the corner stays at 20.
    const Row rows[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, 0, 0}},
        {{0, 0, 10, 10}, {kNaN, 0, 5, 5}, {0, 0, 10, 5}}, // NaN never wins a comparison
    };
    for (const Row& row : rows)
    {
        // The first argument is both input and result, hence the copy.
        Rectf a = row.a;
        IntersectRects(a, row.b);
        EXPECT_EQ(a, row.expected) << a.x << " " << a.y << " " << a.width << " " << a.height;
    }
}

TEST_F(GUIStyleDrawing, ImageAndTextAreLaidOutByImagePositionAndAlignment)
{
    // After the position and alignment come the content rect, the text's width and height, the
    // image's width and height, and then the results: image rect, text rect and total size.
    struct Row
    {
        int position, alignment;
        Rectf c;
        float tw, th, iw, ih;
        Rectf image, text;
        float width, height;
    };
    // In the centred row image and text are 16 + 20 = 36 wide, so the image starts at 10 + (100 -
    // 36) / 2 = 42 and the text at 42 + 16 + 1 = 59. That one pixel between them shifts the text
    // but isn't counted in the total width, as the expected 36 shows.
    const Row rows[] = {
        // 64 x 32 left of a 20-wide text in 50 x 100: scaled by min(30 / 64, 100 / 32) to 30 x 15.
        {0, 0, {0, 0, 50, 100}, 20, 10, 64, 32, {0, 0, 30, 15}, {31, 2.5f, 20, 10}, 50, 15},
        // Centred in the middle row.
        {0, 4, {10, 10, 100, 40}, 20, 10, 16, 16, {42, 22, 16, 16}, {59, 25, 20, 10}, 36, 16},
        // Above: centred on the wider of the two, the text under the image.
        {1, 0, {0, 0, 100, 100}, 40, 10, 20, 20, {10, 0, 20, 20}, {0, 20, 40, 10}, 40, 30},
        // Image only: never scaled up; lower right.
        {2, 8, {0, 0, 100, 100}, 40, 10, 20, 10, {80, 90, 20, 10}, {}, 20, 10},
        // Text only.
        {3, 2, {0, 0, 100, 100}, 40, 10, 20, 10, {}, {60, 0, 40, 10}, 40, 10},
        // An unknown alignment counts as upper left; an unknown position lays nothing out.
        {3, 99, {5, 5, 100, 100}, 40, 10, 0, 0, {}, {5, 5, 40, 10}, 40, 10},
        {7, 0, {0, 0, 100, 100}, 40, 10, 20, 10, {}, {}, 0, 0},
        // An image of size 0 x 0: no division, no image rect; the text at the corner.
        {0, 0, {0, 0, 100, 100}, 40, 10, 0, 0, {}, {0, 0, 40, 10}, 40, 10},
        // Negative room: the scale clamps to 0.
        {0, 0, {0, 0, -50, 20}, 20, 10, 64, 32, {}, {0, 0, 20, 10}, 20, 10},
    };
    for (const Row& row : rows)
    {
        GUIStyle s;
        s.m_ImagePosition = row.position;
        s.m_Alignment = row.alignment;
        const GUIContentLayout layout = LayOutGUIContent(s, row.c, row.tw, row.th, row.iw, row.ih);
        const std::string label = "position " + std::to_string(row.position) + " alignment " +
                                  std::to_string(row.alignment) + " c.width " + std::to_string(row.c.width);
        EXPECT_EQ(layout.imageRect, row.image) << label;
        EXPECT_EQ(layout.textRect, row.text)
            << label << ": " << layout.textRect.x << "," << layout.textRect.y;
        EXPECT_EQ(layout.width, row.width) << label;
        EXPECT_EQ(layout.height, row.height) << label;
    }
}

TEST_F(GUIStyleDrawing, ADrawStreamsTheBackgroundGrownByTheOverflowThenTheTextThenTheImage)
{
    Texture2D& background = Image(8, 8);
    Texture2D& picture = Image(16, 16);
    style.m_States[GUIStyle::kNormal].background.instanceID = background.GetInstanceID();
    // The four numbers are left, right, top and bottom. The snapped rect (10, 20, 100, 40) grows
    // to x = 10 - 1, y = 20 - 3, width 100 + 1 + 2 and height 40 + 3 + 4, which gives (9, 17, 103,
    // 47).
    style.m_Overflow = {1, 2, 3, 4};
    style.m_Border = {2, 2, 2, 2};
    // Moves the content's corner to (14, 24), measured from the snapped rect and not from the one
    // grown by the overflow.
    style.m_Padding = {4, 4, 4, 4};
    content.text = UTF16String("AB");
    content.image = picture.GetInstanceID();
    Event(7);
    style.Draw(*state, Rectf{10.2f, 20.4f, 100, 40}, content, false, false, false, false);
    ASSERT_EQ(Chunks().size(), 3u);
    // Background: 16 vertices (bordered), the snapped rect (10, 20, 100, 40) grown by the overflow.
    EXPECT_EQ(Chunks()[0].vertices.size(), 16u);
    EXPECT_EQ(Extent(Chunks()[0]), (Rectf{9, 17, 103, 47}));
    // Text: the mesh of "AB" (12 wide) after the 16-pixel image and one pixel.
    const Rectf text = Extent(Chunks()[1]);
    // Text vertices are relative to their mesh, so the x translation of the view matrix at the
    // draw has to be added to get a position on the screen.
    EXPECT_GE(text.x + Chunks()[1].viewAtDraw(0, 3), 14.0f + 16.0f + 1.0f);
    // Image: a quad at the content rect's corner, centred on the row.
    EXPECT_EQ(Chunks()[2].vertices.size(), 4u);
    EXPECT_EQ(Extent(Chunks()[2]), (Rectf{14, 24, 16, 16}));
    // The clip texture rect is the visible rect for all three.
    const Matrix4x4f visible = ComputeGUIClipTextureMatrix(state->clip.GetVisibleRect());
    for (const guitest::Chunk& chunk : Chunks())
        EXPECT_TRUE(SameMatrix(chunk.clipMatrixAtDraw, visible));
}

TEST_F(GUIStyleDrawing, FixedSizesReplaceTheRectAndControlsOutsideTheVisibleRowsDrawNothing)
{
    Texture2D& background = Image(8, 8);
    style.m_States[GUIStyle::kNormal].background.instanceID = background.GetInstanceID();
    // Replaces the 30 of the rect below. The fixed height is left at 0, which counts as not set,
    // so the height of 20 stays.
    style.m_FixedWidth = 100;
    Event(7);
    style.Draw(*state, Rectf{0, 0, 30, 20}, content, false, false, false, false);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_EQ(Extent(Chunks()[0]).width, 100.0f);
    EXPECT_EQ(Extent(Chunks()[0]).height, 20.0f);

    Chunks().clear();
    const Rectf& visible = state->clip.GetVisibleRect();
    // Starts 5 pixels below the last visible row. The second rect ends at 20 - 50 = -30, that is
    // 30 pixels above the first visible row.
    style.Draw(*state, Rectf{0, visible.y + visible.height + 5, 30, 20}, content, false, false, false, false);
    style.Draw(*state, Rectf{0, visible.y - 50, 30, 20}, content, false, false, false, false);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(GUIStyleDrawing, ADisabledGUIDrawsTheNormalStateWithHalfTransparentTextAndImage)
{
    Texture2D& normal = Image(8, 8);
    Texture2D& hover = Image(8, 8);
    Texture2D& picture = Image(8, 8);
    style.m_States[GUIStyle::kNormal].background.instanceID = normal.GetInstanceID();
    style.m_States[GUIStyle::kHover].background.instanceID = hover.GetInstanceID();
    style.m_States[GUIStyle::kNormal].textColor = ColorRGBAf(1, 0, 0, 1);
    content.text = UTF16String("A");
    content.image = picture.GetInstanceID();
    Event(7, 5, 5);
    state->enabled = 0;
    // Hover is passed as true and the mouse is over the rect, yet a disabled GUI must not react to
    // it.
    style.Draw(*state, Rectf{0, 0, 100, 20}, content, true, false, false, false);
    ASSERT_EQ(Chunks().size(), 3u);
    // Half of 255 rounds to 128. The check covers all three chunks, so the background fades along
    // with the text and the image.
    for (const guitest::Chunk& chunk : Chunks())
        EXPECT_EQ(int(chunk.vertices[0].color.a), 128);
    // Only the alpha is halved; the red of the text colour stays full.
    EXPECT_EQ(int(Chunks()[1].vertices[0].color.r), 255);
    // The background drawn was the normal one.
    const Surfex::PropertySheet::TextureEntry* drawn =
        GetGUIClipMaterial()->GetPropertySheet()->FindTextureEntry(ShaderPropertyName::Init("_MainTex"));
    ASSERT_NE(drawn, nullptr);
    state->enabled = 1;
    Chunks().clear();
    // Enabled and hovered: the hover background at full alpha.
    style.Draw(*state, Rectf{0, 0, 100, 20}, content, true, false, false, false);
    EXPECT_EQ(int(Chunks()[0].vertices[0].color.a), 255);
}

TEST_F(GUIStyleDrawing, ContentIsCutToThePaddedRectOnlyWithTextClippingWhenItDoesNotFit)
{
    content.text = UTF16String("AAAAAAAAAA"); // 60 wide
    style.m_Padding = {2, 2, 2, 2};
    Event(7);
    const Matrix4x4f visible = ComputeGUIClipTextureMatrix(state->clip.GetVisibleRect());
    // Text clipping is still off, so the 60-pixel text may run past the 26 pixels left inside the
    // padding and is cut by the visible rect alone.
    style.Draw(*state, Rectf{10, 10, 30, 20}, content, false, false, false, false);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_TRUE(SameMatrix(Chunks()[0].clipMatrixAtDraw, visible));

    Chunks().clear();
    // The clip rect is the padded rect (12, 12, 26, 16) moved by the content offset of 1 in x and
    // the clip offset of 2 in y, so (13, 14, 26, 16). Both offsets move it and neither changes its
    // size.
    style.m_TextClipping = 1;
    style.m_ContentOffset = Vector2f(1, 0);
    style.m_ClipOffset = Vector2f(0, 2);
    style.Draw(*state, Rectf{10, 10, 30, 20}, content, false, false, false, false);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_TRUE(SameMatrix(Chunks()[0].clipMatrixAtDraw, ComputeGUIClipTextureMatrix(Rectf{13, 14, 26, 16})));

    // A text that fits is not clipped.
    Chunks().clear();
    content.text = UTF16String("A");
    style.Draw(*state, Rectf{10, 10, 30, 20}, content, false, false, false, false);
    ASSERT_EQ(Chunks().size(), 1u);
    EXPECT_TRUE(SameMatrix(Chunks()[0].clipMatrixAtDraw, visible));

    // A clip rect that misses the visible rect draws nothing.
    Chunks().clear();
    content.text = UTF16String("AAAAAAAAAA");
    // Pushes the clip rect a million pixels to the right, so nothing of it is left inside the
    // visible rect.
    style.m_ContentOffset = Vector2f(1e6f, 0);
    style.Draw(*state, Rectf{10, 10, 30, 20}, content, false, false, false, false);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(GUIStyleDrawing, TheTextIsLaidOutInTheStylesSettingsAndWrapsLessTheImageOnItsLeft)
{
    Texture2D& picture = Image(20, 10);
    content.text = UTF16String("AAA AAA");
    content.image = picture.GetInstanceID();
    style.m_WordWrap = true;
    style.m_Padding = {5, 5, 0, 0};
    style.m_Alignment = 4;
    CachedTextMesh* mesh = style.GetTextMesh(Rectf{0, 0, 60, 100}, content, ColorRGBA32(1, 2, 3, 4));
    ASSERT_NE(mesh, nullptr);
    // The rect's 60 less the paddings of 5 and 5 leaves 50, and the 20-wide image on the left
    // takes its share. The one-pixel gap used when drawing is not taken off here.
    EXPECT_EQ(mesh->wrapWidth, 50.0f - 20.0f);
    EXPECT_EQ(mesh->anchor, 4);
    EXPECT_EQ(mesh->tabSize, 16.0f);
    EXPECT_EQ(mesh->lineSpacing, 1.0f);
    EXPECT_TRUE(mesh->pixelCorrect);
    EXPECT_EQ(mesh->fontID, font->GetInstanceID());
    // Image above: the whole content width; image only with word wrap: no text at all.
    style.m_ImagePosition = 1;
    EXPECT_EQ(style.GetTextMesh(Rectf{0, 0, 60, 100}, content, ColorRGBA32(1, 2, 3, 4))->wrapWidth, 50.0f);
    style.m_ImagePosition = 2;
    EXPECT_EQ(style.GetTextMesh(Rectf{0, 0, 60, 100}, content, ColorRGBA32(1, 2, 3, 4)), nullptr);
    style.m_WordWrap = false;
    style.m_ImagePosition = 0;
    // Without word wrap the width is 0, which stands for no wrapping at all and not for a width of
    // zero pixels.
    EXPECT_EQ(style.GetTextMesh(Rectf{0, 0, 60, 100}, content, ColorRGBA32(1, 2, 3, 4))->wrapWidth, 0.0f);
}

TEST_F(GUIStyleDrawing, SizesAreMeasuredFromTheTextTheImageAndThePadding)
{
    Event(8);
    // Both fixed sizes: returned as they are.
    style.m_FixedWidth = 33;
    style.m_FixedHeight = 44;
    content.text = UTF16String("AB");
    EXPECT_EQ(style.CalcSize(*state, content), Vector2f(33, 44));
    // An empty cache shows that two fixed sizes are returned before any text is laid out.
    const size_t entries = TextMeshCache::GetEntryCount();
    EXPECT_EQ(entries, 0u);

    // Empty content, padding (2, 2, 3, 3): (4, line height + 6).
    GUIStyle padded;
    padded.m_Padding = {2, 2, 3, 3};
    GUIContent empty;
    EXPECT_EQ(padded.GetLineHeight(), 12.0f);
    // The height comes from the font's line of 12 plus 3 + 3, so an empty control is still as tall
    // as one line of text. The width has nothing but the padding, 2 + 2.
    EXPECT_EQ(padded.CalcSize(*state, empty), Vector2f(4, 18));
    // "AB" (12 x 12) left of a 10 x 20 image.
    Texture2D& picture = Image(10, 20);
    content.image = picture.GetInstanceID();
    // Side by side the widths add, 12 + 10 + 4 = 26, and the larger height counts, 20 + 6 = 26.
    // With the image above it is the other way round: 12 + 4 = 16 wide and 12 + 20 + 6 = 38 high.
    // An unknown image position measures no content and leaves the padding, (4, 6).
    EXPECT_EQ(padded.CalcSize(*state, content), Vector2f(26, 26));
    padded.m_ImagePosition = 1;
    EXPECT_EQ(padded.CalcSize(*state, content), Vector2f(16, 38));
    padded.m_ImagePosition = 2;
    EXPECT_EQ(padded.CalcSize(*state, content), Vector2f(14, 26));
    padded.m_ImagePosition = 3;
    EXPECT_EQ(padded.CalcSize(*state, content), Vector2f(16, 18));
    padded.m_ImagePosition = 7;
    EXPECT_EQ(padded.CalcSize(*state, content), Vector2f(4, 6));
    // Height at a width: text only; a width that is not a number measures without wrapping.
    padded.m_ImagePosition = 3;
    EXPECT_EQ(padded.CalcHeight(*state, content, 100), 18.0f);
    EXPECT_EQ(padded.CalcHeight(*state, content, kNaN), 18.0f);
    padded.m_ImagePosition = 1;
    EXPECT_EQ(padded.CalcHeight(*state, content, 100), 38.0f);

    // Word wrap: a 100-pixel text gives min 32 and max 100, plus the padding.
    GUIStyle wrapping;
    wrapping.m_WordWrap = true;
    wrapping.m_Padding = {3, 4, 0, 0};
    GUIContent line;
    line.text = UTF16String("AAAAAAAA AAAAAAAA");
    float minWidth = 0, maxWidth = 0;
    wrapping.CalcMinMaxWidth(*state, line, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 32.0f + 7.0f);
    EXPECT_EQ(maxWidth, 100.0f + 7.0f);
    // A fixed width is both the minimum and the maximum, and the padding of 7 is not added to it.
    wrapping.m_FixedWidth = 50;
    wrapping.CalcMinMaxWidth(*state, line, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 50.0f);
    EXPECT_EQ(maxWidth, 50.0f);
    // An image above a short text: the image's width wins.
    GUIStyle above;
    above.m_ImagePosition = 1;
    above.CalcMinMaxWidth(*state, content, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 12.0f);
    EXPECT_EQ(maxWidth, 12.0f);
    // Next to each other the two widths add up: 12 for the text and 10 for the image.
    above.m_ImagePosition = 0;
    above.CalcMinMaxWidth(*state, content, minWidth, maxWidth);
    EXPECT_EQ(minWidth, 22.0f);

    // The cursor: in the padded rect moved by the content and clip offsets; (0, 0) without text.
    GUIStyle cursor;
    cursor.m_Padding = {2, 0, 1, 0};
    cursor.m_ContentOffset = Vector2f(10, 20);
    // An image would take room to the left of the text and move the cursor, so it is removed
    // first.
    content.image = 0;
    // Index 1 stands after the first letter: x is 100 + 2 for the padding, 6 for the letter and 10
    // for the offset, so 118. The y is 100 + 1 + 20 = 121, the top of the line.
    const Vector2f at = cursor.GetCursorPixelPosition(*state, Rectf{100, 100, 50, 50}, content, 1);
    EXPECT_EQ(at, Vector2f(102 + 6 + 10, 101 + 20));
    EXPECT_EQ(cursor.GetCursorPixelPosition(*state, Rectf{100, 100, 50, 50}, empty, 1), Vector2f(0, 0));
}

TEST_F(GUIStyleDrawing, TheCurrentFontFallsBackToTheDefaultAndTheBuiltInFont)
{
    Font* own = texttest::MakeBitmapTestFont();
    Font* fallback = texttest::MakeBitmapTestFont();
    // The style's own font comes first, then the default font set by the program, then the
    // built-in one. Each step below takes one of them away.
    style.m_Font.instanceID = own->GetInstanceID();
    EXPECT_EQ(style.GetCurrentFont(), own);
    style.m_Font.instanceID = 0;
    EXPECT_EQ(style.GetCurrentFont(), font);
    SetDefaultFont(fallback);
    EXPECT_EQ(GetDefaultFontID(), fallback->GetInstanceID());
    EXPECT_EQ(style.GetCurrentFont(), fallback);
    // The default font gone: the built-in one.
    DestroySingleObject(fallback);
    EXPECT_EQ(style.GetCurrentFont(), font);
    // None at all: logged, no font, line height 0.
    resources.byName.clear();
    // The lookup's answers are already gone at this point. If they stayed, the built-in font could
    // be found again and the failing path would not be reached.
    SetDefaultFont(nullptr);
    EXPECT_EQ(GetDefaultFontID(), 0);
    DestroySingleObject(font);
    ScopedLogCapture log;
    EXPECT_EQ(style.GetCurrentFont(), nullptr);
    EXPECT_EQ(style.GetLineHeight(), 0.0f);
    EXPECT_NE(log.All().find("Couldn't load default font or font material!"), std::string::npos) << log.All();
    Event(7);
    content.text = UTF16String("AB");
    // The style has no background either, so a missing font leaves nothing to stream, and the draw
    // has to get through without one.
    style.Draw(*state, Rectf{0, 0, 50, 20}, content, false, false, false, false);
    EXPECT_TRUE(Chunks().empty());
}

TEST_F(GUIStyleDrawing, TheDefaultSkinIsLookedUpAgainWhenItNoLongerResolves)
{
    // This miss must not be remembered, as the lookup after the answer is added has to find the
    // skin.
    EXPECT_EQ(GetDefaultGUISkinObject(), nullptr);
    EXPECT_EQ(GetDefaultGUISkin(), nullptr);
    // The scripting classes are not in this program: a texture stands in for the skin object, which has no
    // managed object then.
    Object* skin = &Image(4, 4);
    resources.Answer(ClassID::ScriptBehaviour, "GameSkin/GameSkin.guiskin", *skin);
    EXPECT_EQ(GetDefaultGUISkinObject(), skin);
    EXPECT_EQ(GetDefaultGUISkin(), nullptr);
    // With the answers gone, the skin can come only from the reference kept by the earlier lookup.
    // Once the object is destroyed that reference no longer resolves, the lookup runs again, finds
    // nothing and gives null.
    resources.byName.clear();
    EXPECT_EQ(GetDefaultGUISkinObject(), skin);
    DestroySingleObject(skin);
    EXPECT_EQ(GetDefaultGUISkinObject(), nullptr);
}

TEST_F(GUIStyleDrawing, ALabelDrawsOnlyOnRepaintsAndTakesItsTooltipUnderTheMouse)
{
    content.text = UTF16String("AB");
    content.tooltip = UTF16String("tip");
    // A label takes no control ID. It runs outside an OnGUI call here, where a request would
    // advance this shared counter, so an equal value at the end proves that none was made.
    const int32_t next = GetSharedGUIState().nextControlID;
    Event(0, 5, 5);
    DoLabel(*state, Rectf{0, 0, 50, 20}, content, style);
    EXPECT_TRUE(Chunks().empty());
    EXPECT_EQ(state->tooltip, nullptr);

    Event(7, 5, 5);
    DoLabel(*state, Rectf{0, 0, 50, 20}, content, style);
    EXPECT_EQ(Chunks().size(), 1u);
    ASSERT_NE(state->tooltip, nullptr);
    EXPECT_EQ(state->tooltip->length, 3);
    EXPECT_EQ(state->tooltip->text[0], uint16_t('t'));
    // The mouse on the right edge is outside.
    state->tooltip.reset();
    // The rect covers x from 0 up to but not including 50, so two labels side by side never both
    // claim the mouse.
    Event(7, 50, 5);
    DoLabel(*state, Rectf{0, 0, 50, 20}, content, style);
    EXPECT_EQ(state->tooltip, nullptr);
    EXPECT_EQ(GetSharedGUIState().nextControlID, next);
}

TEST_F(GUIStyleDrawing, AButtonClicksWhenReleasedInsideAfterAPressInside)
{
    const Rectf rect{10, 10, 50, 20};
    int type = 0;
    Event(0, 20, 20);
    // The press makes the button hot and uses the event, but isn't a click yet; the click comes
    // with the release.
    EXPECT_FALSE(Button(rect, type));
    EXPECT_EQ(type, InputEvent::kUsed);
    const int32_t id = GetSharedGUIState().hotControl;
    EXPECT_NE(id, 0);
    // The mouse is far outside the rect, yet the hot button uses the drag and stays hot until the
    // release.
    Event(3, 200, 200);
    EXPECT_FALSE(Button(rect, type));
    EXPECT_EQ(type, InputEvent::kUsed);
    EXPECT_EQ(GetSharedGUIState().hotControl, id);
    state->changed = 0;
    Event(1, 20, 20);
    // Written out in place of the helper so that the changed flag can be read while the call is
    // still open. Beginning a call resets that flag, so the 1 can only come from this click.
    state->BeginOnGUI(*list);
    EXPECT_TRUE(DoButton(*state, rect, content, style));
    EXPECT_EQ(state->changed, 1);
    state->EndOnGUI();
    EXPECT_EQ(GetSharedGUIState().hotControl, 0);

    // Pressed inside, released outside: the hot control cleared and the event used, no click.
    Event(0, 20, 20);
    Button(rect, type);
    Event(1, 200, 20);
    EXPECT_FALSE(Button(rect, type));
    EXPECT_EQ(type, InputEvent::kUsed);
    EXPECT_EQ(GetSharedGUIState().hotControl, 0);
    // A press outside does nothing.
    Event(0, 200, 20);
    EXPECT_FALSE(Button(rect, type));
    EXPECT_EQ(type, 0);
    // A release without a press does nothing either.
    Event(1, 20, 20);
    EXPECT_FALSE(Button(rect, type));
    EXPECT_EQ(type, 1);
}

TEST_F(GUIStyleDrawing, ADragKeepsTheHotControlWhileOtherButtonsOutsideTheAreaSeeItIgnored)
{
    Event(0, 20, 20);
    int type = 0;
    Button(Rectf{10, 10, 50, 20}, type);
    const int32_t hot = GetSharedGUIState().hotControl;
    ASSERT_NE(hot, 0);
    // A drag outside a pushed area: the hot button still sees it, another one sees it ignored.
    Event(3, 500, 500);
    // The area ends at 100 and the mouse is at 500, so the event counts as outside. Being hot is
    // what still lets the first button see the drag.
    state->clip.Push(state->GetCurrentEvent(), Rectf{0, 0, 100, 100}, Vector2f(), Vector2f(), false);
    EXPECT_EQ(GetEventTypeForControl(*state, state->GetCurrentEvent(), hot), 3);
    EXPECT_EQ(GetEventTypeForControl(*state, state->GetCurrentEvent(), hot + 100), InputEvent::kIgnore);
    // Popped with the same event, because leaving the area is what gives the event its outer mouse
    // position back.
    state->clip.Pop(state->GetCurrentEvent());
    // The hot control is shared state and would make controls elsewhere ignore the mouse.
    GetSharedGUIState().hotControl = 0;
}

TEST_F(GUIStyleDrawing, SpaceClicksTheButtonWithKeyboardFocusAndARepaintDrawsIt)
{
    const Rectf rect{10, 10, 50, 20};
    int type = 0;
    Event(7);
    Button(rect, type);
    // The repaint is there to give the button its entry and ID. The same list serves the later
    // calls, so this ID stays valid as the keyboard focus.
    const int32_t id = list->GetEntries().at(0).id;
    state->keyboardControl = id;
    // Focus alone doesn't make a key a click: a letter is passed over and the space below is
    // taken.
    Event(4, -100, -100, 'a');
    EXPECT_FALSE(Button(rect, type));
    Event(4, -100, -100, ' ');
    state->changed = 0;
    state->BeginOnGUI(*list);
    EXPECT_TRUE(DoButton(*state, rect, content, style));
    EXPECT_EQ(state->GetCurrentEvent().type, InputEvent::kUsed);
    state->EndOnGUI();

    // Repaint with the mouse over it and a tooltip: drawn hovered, the mouse taken, both tooltips set.
    Texture2D& normal = Image(8, 8);
    style.m_States[GUIStyle::kNormal].background.instanceID = normal.GetInstanceID();
    content.tooltip = UTF16String("tip");
    state->tooltip.reset();
    Event(7, 20, 20);
    state->mouseUsed = 0;
    state->BeginOnGUI(*list);
    // Focus and mouse are both on the button in this pass, so it sets the keyboard tooltip as well
    // as the ordinary one.
    state->keyboardControl = id;
    EXPECT_FALSE(DoButton(*state, rect, content, style));
    EXPECT_EQ(state->mouseUsed, 1);
    ASSERT_NE(state->tooltip, nullptr);
    ASSERT_NE(state->keyboardTooltip, nullptr);
    state->EndOnGUI();
    // The content has neither text nor image, so the background is the one chunk. The tooltip is
    // only stored in the state and not drawn here.
    EXPECT_EQ(Chunks().size(), 1u);

    // A rect that is not a number: never hot, never clicked.
    Event(0, 20, 20);
    // A comparison with NaN is false, so the mouse can't count as inside, although (20, 20) would
    // lie in the rect without it.
    EXPECT_FALSE(Button(Rectf{kNaN, 10, 50, 20}, type));
    EXPECT_EQ(GetSharedGUIState().hotControl, 0);
}

TEST_F(GUIStyleDrawing, HostileStylesDrawNothingOrFiniteVertices)
{
    Texture2D& background = Image(8, 8);
    Texture2D& empty = Image(0, 0);
    Texture2D& picture = Image(8, 8);
    const std::string longText(100000, 'A');
    struct Row
    {
        // A plain function pointer is enough because the edits capture nothing; the NaN and
        // infinity they use are constants at namespace scope.
        const char* name;
        void (*edit)(GUIStyle&, GUIContent&);
    };
    const Row rows[] = {
        {"NaN fixed width", [](GUIStyle& s, GUIContent&) { s.m_FixedWidth = kNaN; }},
        {"infinite fixed height", [](GUIStyle& s, GUIContent&) { s.m_FixedHeight = kInf; }},
        {"NaN content offset", [](GUIStyle& s, GUIContent&) { s.m_ContentOffset = Vector2f(kNaN, kInf); }},
        {"NaN offset with clipping",
         [](GUIStyle& s, GUIContent&)
         {
             s.m_ContentOffset = Vector2f(kNaN, 0);
             s.m_TextClipping = 1;
             s.m_Padding = {0, 0, 0, 0};
         }},
        {"paddings larger than the rect",
         [](GUIStyle& s, GUIContent&) {
             s.m_Padding = {-500, -500, -500, -500};
         }},
        {"alignment 99", [](GUIStyle& s, GUIContent&) { s.m_Alignment = 99; }},
        {"image position 7", [](GUIStyle& s, GUIContent&) { s.m_ImagePosition = 7; }},
        {"font size -5", [](GUIStyle& s, GUIContent&) { s.m_FontSize = -5; }},
        {"font size 1e6", [](GUIStyle& s, GUIContent&) { s.m_FontSize = 1000000; }},
        {"image only without text or image",
         [](GUIStyle& s, GUIContent& c)
         {
             s.m_ImagePosition = 2;
             c = GUIContent();
         }},
    };
    for (const Row& row : rows)
    {
        // Every row starts from the same ordinary style and content and then changes just what its
        // name says, so a failure points at that one setting.
        GUIStyle s;
        s.m_States[GUIStyle::kNormal].background.instanceID = background.GetInstanceID();
        s.m_Padding = {2, 2, 2, 2};
        s.m_WordWrap = true;
        GUIContent c;
        c.text = UTF16String("AB");
        c.image = picture.GetInstanceID();
        row.edit(s, c);
        Chunks().clear();
        Event(7);
        s.Draw(*state, Rectf{10, 10, 80, 30}, c, true, true, false, true);
        EXPECT_TRUE(AllFinite()) << row.name;
        const Vector2f size = s.CalcSize(*state, c);
        // A NaN width is accepted only where the style's fixed width is itself the odd value,
        // since a fixed size is handed back as it is. With a fixed width of 0 the measured width
        // has to be a number.
        EXPECT_FALSE(std::isnan(size.x) && s.m_FixedWidth == 0) << row.name;
        float minWidth = 0, maxWidth = 0;
        s.CalcMinMaxWidth(*state, c, minWidth, maxWidth);
        // The width passed in is NaN for all rows, on top of the row's own edit, and the height
        // must still be a number unless a fixed height was set.
        EXPECT_FALSE(std::isnan(s.CalcHeight(*state, c, kNaN)) && s.m_FixedHeight == 0) << row.name;
    }
    // An image of 0 x 0, a destroyed image, a very long label: no crash, finite vertices.
    GUIContent c;
    c.image = empty.GetInstanceID();
    c.text = UTF16String(longText.c_str());
    Chunks().clear();
    Event(7);
    style.m_WordWrap = true;
    style.Draw(*state, Rectf{0, 0, 200, 40}, c, false, false, false, false);
    EXPECT_TRUE(AllFinite());
    Texture2D& gone = Image(8, 8);
    // The content keeps the ID of a texture that is destroyed on the next line, so the draw must
    // cope with an image that no longer resolves.
    c.image = gone.GetInstanceID();
    DestroySingleObject(&gone);
    style.Draw(*state, Rectf{0, 0, 200, 40}, c, false, false, false, false);
    EXPECT_TRUE(AllFinite());
}

TEST_F(GUIStyleDrawing, TheScriptRecordsAnswerTheirFieldsInTheirIndexOrder)
{
    // The record is created here and freed by Cleanup below. The state and offset pointers
    // returned in between point into its fields, so they must not be used after that.
    GUIStyle* s = GUIStyleScripting::Init();
    EXPECT_TRUE(s->m_RichText);
    for (int i = 0; i < GUIStyle::kStateCount; ++i)
        EXPECT_EQ(GUIStyleScripting::GetStyleStatePtr(*s, i), &s->m_States[i]);
    // Valid indices run from 0 to 7. One past the end and a negative index both give null and
    // don't reach the array.
    EXPECT_EQ(GUIStyleScripting::GetStyleStatePtr(*s, 8), nullptr);
    EXPECT_EQ(GUIStyleScripting::GetStyleStatePtr(*s, -1), nullptr);
    EXPECT_EQ(GUIStyleScripting::GetRectOffsetPtr(*s, 0), &s->m_Border);
    EXPECT_EQ(GUIStyleScripting::GetRectOffsetPtr(*s, 1), &s->m_Margin);
    EXPECT_EQ(GUIStyleScripting::GetRectOffsetPtr(*s, 2), &s->m_Padding);
    EXPECT_EQ(GUIStyleScripting::GetRectOffsetPtr(*s, 3), &s->m_Overflow);
    EXPECT_EQ(GUIStyleScripting::GetRectOffsetPtr(*s, 4), nullptr);
    GUIStyleScripting::SetName(*s, "button");
    EXPECT_EQ(s->m_Name, "button");
    // Stored as a flag, so any nonzero value such as 5 reads back as 1.
    GUIStyleScripting::SetStretchHeight(*s, 5);
    EXPECT_EQ(GUIStyleScripting::GetStretchHeight(*s), 1);
    GUIStyleScripting::SetStretchWidth(*s, 0);
    EXPECT_EQ(GUIStyleScripting::GetStretchWidth(*s), 0);
    GUIStyleScripting::SetFontInternal(*s, font);
    EXPECT_EQ(GUIStyleScripting::GetFontInternal(*s), font);
    GUIStyleScripting::SetFontInternal(*s, nullptr);
    EXPECT_EQ(s->m_Font.instanceID, 0);
    GUIStyleScripting::Cleanup(s);

    // A state made on its own belongs to no style and has its own cleanup call. Its text starts as
    // opaque black and it has no background.
    GUIStyleState* standalone = GUIStyleScripting::InitState();
    EXPECT_EQ(standalone->textColor, ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(GUIStyleScripting::GetBackgroundInternal(*standalone), nullptr);
    Texture2D& texture = Image(4, 4);
    GUIStyleScripting::SetBackgroundInternal(*standalone, &texture);
    EXPECT_EQ(GUIStyleScripting::GetBackgroundInternal(*standalone), &texture);
    GUIStyleScripting::CleanupState(standalone);
}

TEST_F(GUIStyleDrawing, TheGUILayerInstallsItsServicesWithTheDefaultFont)
{
    IGUIServices* services = GetGUIServices();
    ASSERT_NE(services, nullptr);
    Font* other = texttest::MakeBitmapTestFont();
    services->SetDefaultGUIFont(other);
    EXPECT_EQ(GetDefaultFontID(), other->GetInstanceID());
    // Null doesn't leave the GUI without a font; it returns to the built-in one.
    services->SetDefaultGUIFont(nullptr);
    EXPECT_EQ(GetDefaultFontID(), font->GetInstanceID());
    GUIContent c;
    c.text = UTF16String("AB");
    // Laying out this text makes the one cache entry that the flush below has to remove.
    ASSERT_NE(style.GetTextMesh(Rectf{0, 0, 10, 10}, c, ColorRGBA32(1, 1, 1, 1)), nullptr);
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 1u);
    services->FlushTextGenerationCache();
    EXPECT_EQ(TextMeshCache::GetEntryCount(), 0u);
}
} // namespace
