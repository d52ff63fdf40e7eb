// Labels in a UI scene on the recording device: sizes known in the call that changes them, vertex
// colours of markup and gradients, links under world points, batching with sprites, and the fonts that
// draw nothing (none, an engine font without the dynamic-font source) beside one a test source fills.

#include <cmath>
#include <string>

#include "Platform/UiKit/Tests/Support/UiKitHeadlessScene.h"
#include "Platform/UiKit/UiDynamicFont.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/UiKit/UiLabel.h"
#include "Platform/Vantor/VantorHeap.h"
#include "Runtime/Foundation/BaseClasses/NamedObject.h"

namespace uikittest
{
namespace
{
// An engine object of the font class (the engine's fonts are not here yet).
class FontStandIn : public NamedObject
{
public:
    using Super = NamedObject;
    static constexpr int kClassID = ClassID::Font;
    int GetClassID() const override { return kClassID; }
    static void RegisterClass() { RegisterObjectClass<FontStandIn>(); }
    FontStandIn(MemoryLabel label, ObjectCreateMode mode) : NamedObject(label, mode) {}
};

uint32_t Pack(float r, float g, float b, float a)
{
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}

// Every glyph asked for: 8 x 16 from the pen's top, advance 8, on the texture given.
class FakeFontSource : public uikit::IUiDynamicFontSource
{
public:
    bool LayoutRun(::Object&, int size, int, const uint32_t* codePoints, size_t count, uikit::DynamicRun& run) override
    {
        ++runs;
        lastSize = size;
        for (size_t i = 0; i < count; ++i)
        {
            uikit::DynamicGlyph glyph;
            glyph.codePoint = codePoints[i];
            glyph.present = codePoints[i] != 'z' && codePoints[i] != '?';
            glyph.width = 8;
            glyph.height = 16;
            glyph.advance = 8;
            glyph.u1 = glyph.v1 = 1;
            run.glyphs.push_back(glyph);
        }
        run.lineHeight = 18;
        run.baseline = 14;
        run.textureID = textureID;
        return true;
    }
    uint32_t GetTextureRebuildCount(::Object&) override { return rebuilds; }

    int textureID = 0;
    int runs = 0;
    int lastSize = 0;
    uint32_t rebuilds = 0;
};

class UiLabelScene : public UiKitHeadlessScene
{
protected:
    void RegisterMoreClasses() override
    {
        UiKitHeadlessScene::RegisterMoreClasses();
        RegisterClassCallbacksOf<FontStandIn>();
    }

    void SetUp() override
    {
        UiKitHeadlessScene::SetUp();
        font = MakeCellFont();
    }

    void TearDown() override
    {
        uikit::SetDynamicFontSource(nullptr);
        UiKitHeadlessScene::TearDown();
    }

    const uikit::WidgetGeometry& Placed(uikit::UIWidget* widget)
    {
        uikit::UpdatePanels();
        return *uikit::GeometryOf(widget);
    }

    kavraengine::Object* EngineFont()
    {
        auto* native = static_cast<FontStandIn*>(
            ::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        return static_cast<kavraengine::Object*>(
            ConnectScriptingWrapperToObject(vantor::New<kavraengine::Object>(), native));
    }

    kavraengine::Vector3 World(uikit::UIWidget* widget, float x, float y)
    {
        const Vector3f world = NativeOf(widget).GetGameObject().GetTransform().TransformPoint(Vector3f(x, y, 0));
        return kavraengine::Vector3{world.x, world.y, world.z};
    }

    uikit::UIFont* font = nullptr;
};

TEST_F(UiLabelScene, TheHeightFollowsTheLinesInTheSameCall)
{
    uikit::UILabel* label =
        MakeLabel("Message", *panelObject, 0, 0, 100, 2, font, "", uikit::LabelOverflow::ResizeHeight);
    EXPECT_EQ(label->GetHeight(), 2);
    for (const auto& [text, height] : {std::pair{"a", 20}, {"a\nb\nc", 60}, {"a\nb\nc\nd\ne", 100}})
    {
        label->SetText(S(text));
        EXPECT_EQ(label->GetHeight(), height) << text;
        // The message window's rule: min(400, label height + 227).
        EXPECT_EQ(std::min(400, label->GetHeight() + 227), height + 227);
    }
    // A width change lays the text out again at once.
    label->SetText(S("aaaa bbbb cccc"));
    EXPECT_EQ(label->GetHeight(), 40);
    label->SetWidth(200);
    EXPECT_EQ(label->GetHeight(), 20);
    label->SetText(nullptr);
    EXPECT_EQ(label->GetHeight(), 2);
    EXPECT_TRUE(vantor::StringEqualsUtf8(label->GetText(), ""));
}

TEST_F(UiLabelScene, ResizeFreelyAndPixelPerfectTakeThePrintedSize)
{
    uikit::UILabel* free =
        MakeLabel("Free", *panelObject, 0, 0, 10, 10, font, "abc\nde", uikit::LabelOverflow::ResizeFreely);
    EXPECT_EQ(free->GetWidth(), 30);
    EXPECT_EQ(free->GetHeight(), 40);
    uikit::UILabel* fixed = MakeLabel("Fixed", *panelObject, 0, 0, 100, 100, font, "abcd");
    EXPECT_EQ(fixed->GetPrintedSize().x, 40);
    fixed->MakePixelPerfect();
    EXPECT_EQ(fixed->GetWidth(), 40);
    EXPECT_EQ(fixed->GetHeight(), 20);
}

TEST_F(UiLabelScene, VertexColoursAreLabelTimesMarkupTimesGradient)
{
    uikit::UILabel* label = MakeLabel("Label", *panelObject, 0, 0, 100, 20, font, "a[FF000080]b");
    label->SetColor(kavraengine::Color{0.5f, 1.0f, 1.0f, 0.8f});
    {
        const uikit::WidgetGeometry& plain = Placed(label);
        ASSERT_EQ(plain.vertices.size(), 8u);
        EXPECT_EQ(plain.vertices[0].color, Pack(0.5f, 1, 1, 0.8f));
        EXPECT_EQ(plain.vertices[4].color, Pack(0.5f * 1, 1 * 0, 1 * 0, 0.8f * (128.0f / 255.0f)));
    }
    const kavraengine::Color top{1.0f, 0.25f, 0.0f, 1.0f}, bottom{0.0f, 0.5f, 1.0f, 0.5f};
    label->SetGradientTop(top);
    label->SetGradientBottom(bottom);
    label->SetApplyGradient(true);
    const uikit::WidgetGeometry& graded = Placed(label);
    ASSERT_EQ(graded.vertices.size(), 8u);
    // Quad corners: bottom left, top left, top right, bottom right.
    const uint32_t expectBottom = Pack(0.5f * bottom.r, 1.0f * bottom.g, 1.0f * bottom.b, 0.8f * bottom.a);
    const uint32_t expectTop = Pack(0.5f * top.r, 1.0f * top.g, 1.0f * top.b, 0.8f * top.a);
    EXPECT_EQ(graded.vertices[0].color, expectBottom);
    EXPECT_EQ(graded.vertices[3].color, expectBottom);
    EXPECT_EQ(graded.vertices[1].color, expectTop);
    EXPECT_EQ(graded.vertices[2].color, expectTop);
    const float markupAlpha = 128.0f / 255.0f;
    EXPECT_EQ(graded.vertices[5].color, Pack(0.5f * top.r, 0.0f, 0.0f, 0.8f * (markupAlpha * top.a)));
}

TEST_F(UiLabelScene, UnderlinesAndStrikesAddQuadsOverTheirRuns)
{
    uikit::UILabel* label = MakeLabel("Label", *panelObject, 0, 0, 200, 20, font, "a[u]bc[/u] [s]d[/s]");
    label->SetAlignment(uikit::LabelAlignment::Left);
    const uikit::WidgetGeometry& geometry = Placed(label);
    // Four glyphs, one underline over "bc", one strike over "d".
    ASSERT_EQ(geometry.vertices.size(), 24u);
    EXPECT_FLOAT_EQ(geometry.local.vertices[16].x + 100.0f, 10.0f); // the underline starts at 'b'
    EXPECT_FLOAT_EQ(geometry.local.vertices[18].x + 100.0f, 30.0f); // and ends after 'c'
}

TEST_F(UiLabelScene, TheLinkUnderAWorldPoint)
{
    // Top left at (-32, 32): lines "ab cd ef" and "[gh]" with 0 spacing; the link is "ab cd" and "gh".
    uikit::UILabel* label = MakeLabel("Links", *panelObject, -32, 32, 80, 40, font,
                                      "[url=first]ab cd[/url] ef [url=second]gh[/url]",
                                      uikit::LabelOverflow::ClampContent, uikit::Pivot::TopLeft);
    struct Case
    {
        float x, y;
        const char* link;
        int index;
    };
    const Case cases[] = {
        {5, -10, "first", 11},   // 'a'
        {25, -10, "first", 13},  // the space between the link's words
        {65, -10, "", 23},       // plain 'e'
        {5, -30, "second", 38},  // 'g' on the second line
        {-5, -10, "", -1},       // left of the label
        {5, -45, "", -1},        // under it
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(vantor::StringEqualsUtf8(label->GetUrlAtPosition(World(label, c.x, c.y)), c.link))
            << c.x << ", " << c.y;
        EXPECT_EQ(label->GetCharacterIndexAtPosition(World(label, c.x, c.y)), c.index) << c.x << ", " << c.y;
    }
}

TEST_F(UiLabelScene, LabelsAreListedAndBatchWithSpritesOfTheirTexture)
{
    uikit::UIAtlas* shared = MakeAtlas(*static_cast<Texture2D*>(uikit::NativeTexture(font->mTexture.Get())),
                                       {SpriteData("cell", 0, 0, 8, 8)});
    MakeSprite("Back", *panelObject, 0, 0, 40, 40, 0, ColorRGBAf(1, 1, 1, 1), shared, "cell");
    uikit::UILabel* label = MakeLabel("Label", *panelObject, 0, 0, 60, 20, font, "abc");
    label->SetDepth(1);
    const uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 2u);
    EXPECT_EQ(list.items[1].path, "UI Root/Panel/Label");
    EXPECT_EQ(list.items[1].textureID, list.items[0].textureID);
    EXPECT_EQ(list.batches, 1);
}

// A label read from a stored level holds its text and font but no layout (the layout is the run time's):
// it lays its text out on its first draw instead of drawing nothing.
TEST_F(UiLabelScene, AStoredLabelWithoutALayoutLaysItsTextOutWhenFirstDrawn)
{
    uikit::UILabel* label = MakeLabel("Stored", *panelObject, 0, 0, 60, 20, font, "abc");
    const size_t laidOut = Placed(label).vertices.size();
    ASSERT_EQ(laidOut, 12u);
    uikit::FreeLabelLayout(label);
    ASSERT_EQ(label->m_Layout, nullptr);
    label->UIWidget::MarkAsChanged();
    EXPECT_EQ(Placed(label).vertices.size(), laidOut);
    ASSERT_NE(label->m_Layout, nullptr);
    const uikit::DrawList list = uikit::GetDrawList(*camera);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].path, "UI Root/Panel/Stored");
}

TEST_F(UiLabelScene, FontsThatDrawNothingLogOnce)
{
    // No font.
    {
        ScopedLogCapture log;
        uikit::UILabel* label = MakeLabel("NoFont", *panelObject, 0, 0, 60, 20, nullptr, "abc");
        label->SetText(S("abcd"));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(label->GetPrintedSize().x, 0);
        EXPECT_EQ(label->GetPrintedSize().y, 0);
    }
    // A code point without a glyph: '?' in its place, one line per font and code point.
    {
        ScopedLogCapture log;
        uikit::UILabel* label = MakeLabel("Missing", *panelObject, 0, 0, 60, 20, font, "a\xC3\xA9");
        label->SetText(S("\xC3\xA9\xC3\xA9"));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(label->GetPrintedSize().x, 20);
    }
    // Glyph rectangles outside the sheet: clamped texture coordinates, one line.
    {
        ScopedLogCapture log;
        Texture2D& sheet = MakeTexture(16, 32, {ColorRGBAf(1, 1, 1, 1)});
        uikit::UIFont* wide = MakeFont(sheet, {Glyph('a', 10, 20, 10, 20, 0, 0, 10)}, 20, 20, 16);
        uikit::UILabel* label = MakeLabel("Outside", *panelObject, 0, 0, 60, 20, wide, "aa");
        const uikit::WidgetGeometry& geometry = Placed(label);
        EXPECT_EQ(log.Count(), 1u);
        for (const uikit::UiVertex& vertex : geometry.local.vertices)
        {
            EXPECT_GE(vertex.u, 0.0f);
            EXPECT_LE(vertex.u, 1.0f);
            EXPECT_GE(vertex.v, 0.0f);
            EXPECT_LE(vertex.v, 1.0f);
        }
    }
    // Not a font: refused.
    {
        ScopedLogCapture log;
        uikit::UILabel* label = MakeLabel("NotAFont", *panelObject, 0, 0, 60, 20, font, "ab");
        label->SetTrueTypeFont(Wrap<kavraengine::Object>(*white), 16, 0);
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(label->GetTrueTypeFont(), nullptr);
        EXPECT_EQ(label->GetBitmapFont(), font);
    }
    // An engine font without the dynamic-font source.
    {
        kavraengine::Object* engineFont = EngineFont();
        ScopedLogCapture log;
        uikit::UILabel* label = MakeLabel("Dynamic", *panelObject, 0, 0, 60, 20, font, "ab");
        label->SetTrueTypeFont(engineFont, 16, 0);
        label->SetText(S("abc"));
        EXPECT_EQ(log.Count(), 1u);
        EXPECT_EQ(label->GetBitmapFont(), nullptr);
        EXPECT_EQ(label->GetPrintedSize().x, 0);
        EXPECT_EQ(label->GetPrintedSize().y, 0);
    }
    std::vector<std::string> drawn;
    for (const uikit::DrawItem& item : uikit::GetDrawList(*camera).items)
        drawn.push_back(item.path);
    EXPECT_EQ(drawn, (std::vector<std::string>{"UI Root/Panel/Missing", "UI Root/Panel/Outside",
                                               "UI Root/Panel/NotAFont"}));
}

TEST_F(UiLabelScene, AnInstalledSourceGivesTheQuadsOfAnEngineFont)
{
    FakeFontSource source;
    source.textureID = white->GetInstanceID();
    uikit::SetDynamicFontSource(&source);
    EXPECT_EQ(uikit::GetDynamicFontSource(), &source);
    uikit::UILabel* label = MakeLabel("Dynamic", *panelObject, 0, 0, 100, 20, nullptr, "abz c",
                                      uikit::LabelOverflow::ResizeFreely, uikit::Pivot::TopLeft);
    label->SetTrueTypeFont(EngineFont(), 24, 0);
    EXPECT_EQ(source.lastSize, 24);
    // 'z' has no glyph: no quad and no advance; the space has no quad.
    EXPECT_EQ(label->GetPrintedSize().x, 32);
    EXPECT_EQ(label->GetPrintedSize().y, 18);
    const uikit::WidgetGeometry& geometry = Placed(label);
    EXPECT_EQ(geometry.textureID, white->GetInstanceID());
    ASSERT_EQ(geometry.local.vertices.size(), 12u);
    EXPECT_EQ(geometry.local.vertices[8].x, 24); // 'c' after a, b and the space
    EXPECT_EQ(geometry.local.vertices[8].y, -16);
    // A rebuilt font texture lays the label out again when the panels next update.
    const int runs = source.runs;
    uikit::UpdatePanels();
    EXPECT_EQ(source.runs, runs);
    source.rebuilds = 1;
    uikit::UpdatePanels();
    EXPECT_EQ(source.runs, runs + 1);
}
} // namespace
} // namespace uikittest
