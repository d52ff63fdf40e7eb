#pragma once

// The kit's text: bitmap fonts and labels.
//
//   UIFont   a bitmap font: a glyph sheet (a texture, or an atlas and a sprite of it), its pixel size,
//            line height and baseline, glyph records, kerning pairs and default spacing. Made offline by
//            the font baker.
//   UILabel  a widget showing a text in a bitmap font (or in an engine font through the dynamic-font
//            source): markup, word wrap, overflow, alignment, gradients and links. Laid out in the call
//            that changes it, so sizes read right after are the laid-out ones.

#include <cstdint>

#include "Platform/UiKit/UiKitClasses.h"
#include "Managed/KavraEngine/Objects/Object.h"

namespace uikit
{
struct GlyphTable;
struct UiMesh;

enum class LabelAlignment : int32_t
{
    Automatic = 0, // from the pivot's column
    Left = 1,
    Center = 2,
    Right = 3,
};

enum class LabelOverflow : int32_t
{
    ShrinkContent = 0, // the text shrinks (to 1-pixel glyphs at the least) to fit the label
    ClampContent = 1,  // lines that do not fit are left out
    ResizeFreely = 2,  // the label's width and height follow the text
    ResizeHeight = 3,  // the width stays, the height follows the lines
};

// One glyph of a bitmap font: its rectangle on the sheet (pixels from the sheet's top left), its offset
// from the pen (x right, y down from the line's top) and its advance, in pixels.
struct UIGlyph : vantor::Object
{
    VANTOR_DECLARE_CLASS(UIGlyph);
    int32_t codePoint;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t offsetX;
    int32_t offsetY;
    int32_t advance;
};

struct UIKerningPair : vantor::Object
{
    VANTOR_DECLARE_CLASS(UIKerningPair);
    int32_t first;
    int32_t second;
    int32_t amount; // pixels added to the first glyph's advance
};

struct UIFont : kavraengine::ScriptBehaviour
{
    VANTOR_DECLARE_CLASS(UIFont);
    // Stored.
    vantor::Ref<kavraengine::Texture2D> mTexture; // the sheet, when not in an atlas
    vantor::Ref<UIAtlas> mAtlas;                  // or the atlas and the sprite holding the sheet
    vantor::Ref<vantor::ManagedString> mSpriteName;
    int32_t mSize;
    int32_t mLineHeight;
    int32_t mBaseline;
    int32_t mSpacing;
    int32_t mSolidX; // a texel of full coverage on the sheet (underline and strike), -1: none
    int32_t mSolidY;
    vantor::Ref<vantor::List<vantor::Ref<UIGlyph>>> mGlyphs;
    vantor::Ref<vantor::List<vantor::Ref<UIKerningPair>>> mKerning;
    // Run time: the glyph table built from the records.
    void* m_Table;
    uint32_t m_Version;

    // The texture the glyphs are drawn from (null when none).
    kavraengine::Texture2D* GetSheetTexture();
    // The table of the stored records (built on first use, again after MarkAsChanged); null without a
    // sheet.
    const GlyphTable* GetTable();
    // The stored records changed: labels of the font lay out again when they next change.
    void MarkAsChanged();
};

struct UILabel : UIWidget
{
    VANTOR_DECLARE_CLASS(UILabel);
    // Stored.
    vantor::Ref<vantor::ManagedString> mText;
    vantor::Ref<UIFont> mFont;
    vantor::Ref<kavraengine::Object> mTrueTypeFont;
    int32_t mFontSize; // 0: the bitmap font's own size
    int32_t mFontStyle;
    LabelAlignment mAlignment;
    LabelOverflow mOverflow;
    int32_t mSpacingX;
    int32_t mSpacingY;
    int32_t mMaxLineCount;
    bool mEncoding;
    bool mApplyGradient;
    kavraengine::Color mGradientTop;
    kavraengine::Color mGradientBottom;
    // Run time.
    kavraengine::Vector2 mPrintedSize;
    void* m_Layout;
    bool m_Laying;

    void SetText(vantor::ManagedString* text);
    // Never null.
    vantor::ManagedString* GetText();
    void SetBitmapFont(UIFont* font);
    UIFont* GetBitmapFont() { return mFont.Get(); }
    // An engine font object (refused with a log line when it is not a font), its pixel size and style.
    void SetTrueTypeFont(kavraengine::Object* font, int32_t size, int32_t style);
    kavraengine::Object* GetTrueTypeFont() { return mTrueTypeFont.Get(); }
    void SetFontSize(int32_t size);
    void SetAlignment(LabelAlignment alignment);
    void SetOverflow(LabelOverflow overflow);
    void SetSpacingX(int32_t spacing);
    void SetSpacingY(int32_t spacing);
    void SetMaxLineCount(int32_t count);
    void SetSupportEncoding(bool encoding);
    void SetApplyGradient(bool apply);
    void SetGradientTop(kavraengine::Color color);
    void SetGradientBottom(kavraengine::Color color);
    kavraengine::Vector2 GetPrintedSize() { return mPrintedSize; }
    // The link of the character under the world point, or the empty text.
    vantor::ManagedString* GetUrlAtPosition(kavraengine::Vector3 world);
    // The index in the text of the character under the world point, or -1.
    int32_t GetCharacterIndexAtPosition(kavraengine::Vector3 world);
    // Lays the text out now (the setters do it).
    void ProcessText();
};

// Where a font's sheet lies on its texture: the rectangle (pixels from the texture's top left) and the
// texture's size.
struct SheetFrame
{
    float x = 0, y = 0, width = 0, height = 0;
    float textureWidth = 0, textureHeight = 0;
};
// The stored glyph records into the table: rectangles clamped to the sheet (true when one had to be),
// negative sizes and advances as 0, negative code points left out.
bool AddGlyphRecords(GlyphTable& table, vantor::List<vantor::Ref<UIGlyph>>* records, const SheetFrame& frame);

// The label's quads over its rectangle and the texture they use (widget geometry).
void BuildLabelGeometry(UILabel* label, UiMesh& mesh, int& textureID);
// A label on an engine font whose texture was rebuilt lays out again (the panels ask every frame).
void RefreshDynamicLabel(UIWidget* widget);
void FreeLabelLayout(UILabel* label);
void FreeFontTable(UIFont* font);
} // namespace uikit

VANTOR_DECLARE_ENUM(uikit::LabelAlignment);
VANTOR_DECLARE_ENUM(uikit::LabelOverflow);
