// Labels in pixels: text baked from DejaVu Sans drawn white on black, a coloured span, a gradient's top
// row, and a Cyrillic text in the DejaVu dynamic font through the engine's font source.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "Platform/UiKit/Tests/GLPixels/UiKitFixture.h"
#include "Platform/UiKit/UiDynamicFont.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Tools/UiFontBaker/UiFontBaker.h"

namespace uikittest
{
namespace
{
// Read by the baker and by DejaVuFont below, so the machine that runs these tests must have the
// font installed at this path.
const char* const kSansPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Shared tools of the label tests: a font baked on the spot, the screen boxes where glyphs are
// expected, and a check of the frame against those boxes. Expected positions come from the label's
// own geometry, so the tests do not depend on exact glyph metrics.
class UiLabelPixels : public UiKitFixture
{
protected:
    // A font baked at the size, its sheet on a texture (texture rows count from the bottom).
    uikit::UIFont* BakedFont(const char* path, int size)
    {
        uifontbaker::BakedFont baked;
        std::string error;
        EXPECT_TRUE(uifontbaker::BakeFont(path, size, uifontbaker::DefaultCharacterSet(), baked, error)) << error;
        auto* sheet = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(sheet->InitImages(baked.sheetWidth, baked.sheetHeight, kTexFormatRGBA32, 0, 1));
        const size_t row = size_t(baked.sheetWidth) * 4;
        // Copies the sheet upside down: in a sheet 64 rows high, texture row 0 takes sheet row 63.
        // Only the pixels are flipped; the glyph rectangles further down keep the baker's
        // coordinates. The copy has to come before UploadImageData, which hands over the finished
        // image.
        for (int y = 0; y < baked.sheetHeight; ++y)
            std::copy_n(&baked.sheet[size_t(baked.sheetHeight - 1 - y) * row], row,
                        sheet->GetRawImageData() + size_t(y) * row);
        sheet->UploadImageData(true);
        sheet->SetFilterMode(0);
        sheet->SetWrapMode(1);
        sheet->ApplySettings();
        std::vector<uikit::UIGlyph*> glyphs;
        for (const uifontbaker::BakedGlyph& g : baked.glyphs)
            glyphs.push_back(Glyph(int(g.codePoint), g.x, g.y, g.width, g.height, g.offsetX, g.offsetY, g.advance));
        return MakeFont(*sheet, glyphs, baked.size, baked.lineHeight, baked.baseline, baked.solidX, baked.solidY);
    }

    // The pixel boxes of the label's glyph quads (grown by a pixel for filtering at the edges).
    std::vector<pixeltest::PixelRect> GlyphBoxes(uikit::UILabel* label)
    {
        // The tests call this before their first RenderFrame, so the panels are updated by hand
        // before the geometry is read.
        uikit::UpdatePanels();
        const uikit::WidgetGeometry& geometry = *uikit::GeometryOf(label);
        ::Transform& transform = NativeOf(label).GetGameObject().GetTransform();
        std::vector<pixeltest::PixelRect> boxes;
        // A glyph is four consecutive vertices. Writing the bound as q + 3 < size avoids an
        // unsigned subtraction that would wrap for a label without vertices; such a label gives no
        // boxes.
        for (size_t q = 0; q + 3 < geometry.local.vertices.size(); q += 4)
        {
            std::vector<Vector3f> corners;
            for (size_t v = q; v < q + 4; ++v)
            {
                const uikit::UiVertex& vertex = geometry.local.vertices[v];
                // The vertices are local to the label, so they go through its transform to world
                // space before the camera projects them.
                corners.push_back(transform.TransformPoint(Vector3f(vertex.x, vertex.y, vertex.z)));
            }
            pixeltest::PixelRect box = ProjectedRect(*camera, corners);
            box.x0 -= 1;
            box.y0 -= 1;
            box.x1 += 1;
            box.y1 += 1;
            boxes.push_back(box);
        }
        return boxes;
    }

    // The upper bounds are exclusive: a box from 10 to 12 holds columns 10 and 11.
    static bool Inside(const pixeltest::PixelRect& box, int x, int y)
    {
        return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
    }

    // Renders the frame: every lit pixel is grey (white text on black) and lies in a glyph box, and every
    // box has bright pixels.
    void ExpectGreyTextOnlyInBoxes(const std::vector<pixeltest::PixelRect>& boxes)
    {
        RenderFrame();
        const pixeltest::Image image = ReadBackBuffer();
        std::vector<int> lit(boxes.size(), 0);
        int outside = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
            {
                const uint8_t* p = image.At(x, y);
                // Near-black pixels count as background. Red alone decides this, which is enough
                // for text expected to be grey.
                if (p[0] <= 8)
                    continue;
                EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << x << ", " << y << ": white text is not grey";
                bool any = false;
                // The search does not stop at the first hit: grown boxes of neighbouring glyphs
                // can overlap, and a pixel there counts for both.
                for (size_t b = 0; b < boxes.size(); ++b)
                    if (Inside(boxes[b], x, y))
                    {
                        any = true;
                        lit[b] += p[0] > 128 ? 1 : 0;
                    }
                outside += any ? 0 : 1;
            }
        EXPECT_EQ(outside, 0);
        // Without this check an empty frame would pass, as it has no pixel outside the boxes
        // either.
        for (size_t b = 0; b < boxes.size(); ++b)
            EXPECT_GT(lit[b], 0) << "glyph " << b;
    }
};

TEST_F(UiLabelPixels, BakedTextLightsOnlyItsGlyphBoxes)
{
    // Two units a pixel: the 32-pixel text fits the 64-pixel screen.
    root->manualHeight = 128;
    root->UpdateScale();
    uikit::UILabel* label = MakeLabel("Title", *panelObject, 0, 0, 10, 10, BakedFont(kSansPath, 32), "Kavra",
                                      uikit::LabelOverflow::ResizeFreely);
    // The label was made 10 units wide, so a width above 60 shows that ResizeFreely grew it to its
    // text.
    ASSERT_GT(label->GetWidth(), 60);
    const std::vector<pixeltest::PixelRect> boxes = GlyphBoxes(label);
    // One quad for each of the five letters.
    ASSERT_EQ(boxes.size(), 5u);
    ExpectGreyTextOnlyInBoxes(boxes);
}

TEST_F(UiLabelPixels, AColourSpanDrawsInItsColour)
{
    root->manualHeight = 128;
    root->UpdateScale();
    uikit::UILabel* label = MakeLabel("Span", *panelObject, 0, 0, 10, 10, BakedFont(kSansPath, 32),
                                      "[FF0000]KK[-]", uikit::LabelOverflow::ResizeFreely);
    const std::vector<pixeltest::PixelRect> boxes = GlyphBoxes(label);
    // Two quads for the two letters: the colour tags are consumed as markup and draw nothing
    // themselves.
    ASSERT_EQ(boxes.size(), 2u);
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    int red = 0;
    for (int y = boxes[0].y0; y < boxes[0].y1; ++y)
        for (int x = boxes[0].x0; x < boxes[0].x1; ++x)
        {
            // A box grown by a pixel may reach past the 64-pixel target, so coordinates are
            // clamped to its edge pixels.
            const uint8_t* p = image.At(std::clamp(x, 0, 63), std::clamp(y, 0, 63));
            EXPECT_LE(p[1], 1);
            EXPECT_LE(p[2], 1);
            red += p[0] > 200 ? 1 : 0;
        }
    // The green and blue limits also hold for a black frame, so a minimum of strongly red pixels
    // proves that the text was drawn.
    EXPECT_GT(red, 10);
}

TEST_F(UiLabelPixels, AGradientsTopRowReadsTheTopColour)
{
    // One 20 x 60 glyph of a white sheet.
    Texture2D& sheet = MakeTexture(32, 64, {ColorRGBAf(1, 1, 1, 1)});
    // The glyph's part of the sheet is plain white, so the pixels show the gradient's colours
    // unaltered. The root keeps one unit to a pixel here, and 60 rows centred in 64 leave 2 free
    // at either end.
    uikit::UIFont* tall = MakeFont(sheet, {Glyph('I', 0, 0, 20, 60, 0, 0, 20)}, 60, 60, 50);
    uikit::UILabel* label = MakeLabel("Graded", *panelObject, 0, 0, 20, 60, tall, "I");
    label->SetGradientTop(kavraengine::Color{1.0f, 0.5f, 0.0f, 1.0f});
    label->SetGradientBottom(kavraengine::Color{0.0f, 0.0f, 1.0f, 1.0f});
    label->SetApplyGradient(true);
    RenderFrame();
    const pixeltest::Image image = ReadBackBuffer();
    // The glyph covers rows 2..62 from the bottom: its top row is 61, its bottom row 2.
    ExpectPixel(image, 32, 61, {255, 128, 0}, 3);
    // The tolerance covers sampling at pixel centres: the centre of an end row lies half a row
    // inside the glyph, about 0.5 / 60 of the way to the other colour, which shifts a full channel
    // by about 2 of 255.
    ExpectPixel(image, 32, 2, {0, 0, 255}, 3);
    ExpectPixel(image, 32, 63, {0, 0, 0}, 1);
}

// The fonts' classes join the kit's: labels in an engine font draw through the installed source.
class UiEngineFontPixels : public UiLabelPixels
{
protected:
    void RegisterMoreClasses() override
    {
        UiLabelPixels::RegisterMoreClasses();
        RegisterTextClasses();
    }
    void TearDown() override
    {
        // The source is set outside the fixture and would outlast the test, so it is removed here,
        // before the base class takes the scene down. TearDown also runs when an assertion has
        // ended the test early.
        uikit::SetDynamicFontSource(nullptr);
        UiLabelPixels::TearDown();
    }
    // Fills in by hand the fields a stored font would bring, then calls OnAfterLoad once they are
    // complete. Reset comes first so that it cannot undo the assignments.
    Font* DejaVuFont(int32_t size)
    {
        auto* font =
            static_cast<Font*>(::Object::CreateByClassID(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
        font->Reset();
        font->m_ConvertCase = kDynamicFontConvertCase;
        font->m_FontNames = {"DejaVu Sans"};
        font->m_FontSize = size;
        std::ifstream in(kSansPath, std::ios::binary);
        font->m_FontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // Reads the font bytes just loaded and writes the line spacing and ascent for this size,
        // so it must follow the assignment of m_FontData.
        GetFontFileMetricsAtSize(font->m_FontData, size, font->m_LineSpacing, font->m_Ascent);
        font->m_Texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        font->OnAfterLoad(1);
        return font;
    }
};

TEST_F(UiEngineFontPixels, ACyrillicLabelInADynamicFontDrawsWhiteInItsGlyphBoxes)
{
    // Installed before the label gets its engine font, so that the source is in place when the
    // label first asks for glyphs.
    uikit::InstallEngineFontSource();
    root->manualHeight = 128;
    root->UpdateScale();
    Font* font = DejaVuFont(32);
    // Made without a baked font; the engine font follows through SetTrueTypeFont. The text is ten
    // bytes of UTF-8, two to a character, hence the five boxes expected below.
    uikit::UILabel* label =
        MakeLabel("Race", *panelObject, 0, 0, 10, 10, nullptr, "\xD0\x93\xD0\xBE\xD0\xBD\xD0\xBA\xD0\xB0",
                  uikit::LabelOverflow::ResizeFreely);
    label->SetTrueTypeFont(Wrap<kavraengine::Object>(*font), 32, 0);
    // The five characters differ, so at least five rectangles must be in the font. They are
    // expected straight after the font is set, before a frame is drawn.
    EXPECT_GT(font->m_CharacterRects.size(), 4u);
    const std::vector<pixeltest::PixelRect> boxes = GlyphBoxes(label);
    ASSERT_EQ(boxes.size(), 5u);
    ExpectGreyTextOnlyInBoxes(boxes);
}
} // namespace
} // namespace uikittest
