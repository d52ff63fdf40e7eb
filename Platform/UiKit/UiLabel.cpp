/*
 * Turns a label's string into textured quads in two stages. ProcessText decodes and parses the
 * string, takes the glyph table of an engine font or a bitmap font, lays the text out into a
 * native record hung on the label and may then resize the label. BuildLabelGeometry later reads
 * that record and emits tinted quads plus underline and strike bars. Position queries read the
 * same record, so they answer for the last layout. A bitmap font keeps its table until it is
 * freed, while an engine font's table is built anew at each layout through one installed glyph
 * source.
 */
#include "Platform/UiKit/UiLabel.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "Platform/UiKit/UiDynamicFont.h"
#include "Platform/UiKit/UiKitInternal.h"
#include "Platform/UiKit/UiText.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Graphics/Texture/Texture.h"

namespace uikit
{
using vantor::kFieldPrivate;
using vantor::kFieldPublic;
using vantor::kTypePublic;
using vantor::Method;
using vantor::Ref;

namespace ke = kavraengine;

namespace
{
// Shared by all labels and not owned: nothing here deletes it. While it is null, labels with an
// engine font get no glyph table.
IUiDynamicFontSource* s_DynamicFontSource = nullptr;

// What a label keeps of its last layout.
struct LabelRecord
{
    std::vector<uint32_t> codePoints; // scratch of the last layout
    std::vector<int32_t> sourceIndex;
    // Text and layout belong to the same pass: each laid character's charIndex points into
    // text.chars, so replacing one without the other would make the indices wrong.
    MarkedText text;
    TextLayout layout;
    GlyphTable dynamicTable; // the glyphs of an engine font, from the dynamic-font source
    // 0 means there is nothing to draw; BuildLabelGeometry stops on it.
    int textureID = 0;
    bool dynamic = false;
    // The source's texture rebuild count taken for this layout; RefreshDynamicLabel lays the text
    // out again when the count has moved on.
    uint32_t dynamicStamp = 0;
    // Copied from the glyph table, so drawing bars does not reach into a bitmap font's table,
    // which may have been freed since the layout.
    bool hasSolid = false;
    float solidU = 0, solidV = 0;
    float tableSize = 1;
};

// Creates the record on first use; the label then holds it until FreeLabelLayout. Code that must
// tell "never laid out" from "laid out empty" reads m_Layout directly instead.
LabelRecord* RecordOf(UILabel* label)
{
    if (label->m_Layout == nullptr)
        label->m_Layout = new LabelRecord();
    return static_cast<LabelRecord*>(label->m_Layout);
}

// A NaN channel becomes 0 here, before it can reach the vertex tints.
TextColor ToText(const ke::Color& color)
{
    return {Unit(color.r), Unit(color.g), Unit(color.b), Unit(color.a)};
}

int32_t IdOf(ke::Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// Log lines that a label or font repeats every layout: once per key.
bool FirstTime(const char* kind, int32_t id, uint32_t value)
{
    // Never emptied, so a key is logged once per run of the program. The value part separates
    // cases: a code point for missing glyphs, the font's version for glyphs outside the sheet.
    static std::set<std::tuple<std::string, int32_t, uint32_t>> s_Logged;
    return s_Logged.insert({kind, id, value}).second;
}

::Object* NativeOf(ke::Object* object)
{
    // The null test comes first because cachedPtr is only read from a managed object that still
    // has its engine object.
    if (vantor::EngineObjectIsNull(object))
        return nullptr;
    return static_cast<::Object*>(object->cachedPtr);
}

bool IsEngineFont(ke::Object* object)
{
    ::Object* native = NativeOf(object);
    return native != nullptr && native->IsDerivedFrom(int(ClassID::Font));
}

// The glyphs an engine font gives the text's code points (and '?'), from the installed source.
bool BuildDynamicTable(UILabel* label, LabelRecord& record)
{
    // Both results are reset before anything can fail, so a false return leaves no glyphs or
    // texture of the previous font behind.
    record.dynamicTable = GlyphTable();
    record.textureID = 0;
    ::Object* font = NativeOf(label->mTrueTypeFont.Get());
    if (font == nullptr)
        return false;
    if (s_DynamicFontSource == nullptr)
    {
        if (FirstTime("no dynamic source", font->GetInstanceID(), 0))
            WarningFormat("UILabel: no dynamic font source is installed; labels in the font %d draw nothing",
                          font->GetInstanceID());
        return false;
    }
    std::vector<uint32_t> codePoints;
    for (const MarkedChar& c : record.text.chars)
        codePoints.push_back(c.codePoint);
    // '?' is requested even when the text has none, so the table can hold it for any text.
    codePoints.push_back('?');
    // unique removes only neighbouring duplicates, so the sort has to come first: "abca" plus '?'
    // is requested as '?', a, b, c.
    std::sort(codePoints.begin(), codePoints.end());
    codePoints.erase(std::unique(codePoints.begin(), codePoints.end()), codePoints.end());
    // A stored size of 0 or less falls back to 16.
    const int size = label->mFontSize > 0 ? label->mFontSize : 16;
    DynamicRun run;
    // Read before LayoutRun on purpose of order: if the run itself rebuilds the font texture, the
    // stamp is already behind the count and the next RefreshDynamicLabel repeats the layout. Read
    // afterwards, it would hide that rebuild.
    record.dynamicStamp = s_DynamicFontSource->GetTextureRebuildCount(*font);
    if (!s_DynamicFontSource->LayoutRun(*font, size, label->mFontStyle, codePoints.data(), codePoints.size(), run))
        return false;
    GlyphTable& table = record.dynamicTable;
    table.size = float(size);
    table.lineHeight = std::max(1.0f, run.lineHeight);
    table.baseline = run.baseline;
    for (const DynamicGlyph& glyph : run.glyphs)
        if (glyph.present)
            table.glyphs[glyph.codePoint] = {glyph.offsetX, glyph.offsetY, glyph.width, glyph.height,
                                             glyph.advance, glyph.u0,      glyph.v0,    glyph.u1,
                                             glyph.v1,      glyph.rotated};
    // Sealed last, once the metrics and all glyphs are in; GetTable keeps the same order.
    table.Seal();
    record.textureID = run.textureID;
    return true;
}

// The text's top left corner in the label's space: the rectangle's left side, and the top, the middle or
// the bottom by the pivot's row.
void TextOrigin(UILabel* label, const LabelRecord& record, float& x, float& y)
{
    // The space is y upward with the layout hanging below its origin. With a height of 50 and 20
    // printed, a top pivot starts at the top side, a middle one 15 lower, and a bottom one 20
    // above the bottom side. In the middle row, text taller than the label starts at the top side,
    // because the free space is clamped to 0. The x is the left side for every alignment, since
    // the layout has already been given the alignment.
    ke::Vector3 corners[4];
    label->GetLocalCorners(corners);
    x = corners[0].x;
    const float free = float(label->mHeight) - record.layout.printedHeight;
    // Pivot values run row by row, 0 to 2 top, 3 to 5 middle, 6 to 8 bottom, so two comparisons
    // find the row. Renumbering the enum would break this and AlignOf.
    const int pivot = int(label->mPivot);
    if (pivot <= int(Pivot::TopRight))
        y = corners[1].y;
    else if (pivot <= int(Pivot::Right))
        y = corners[1].y - std::floor(std::max(0.0f, free) * 0.5f);
    else
        y = corners[0].y + record.layout.printedHeight;
}

TextAlign AlignOf(UILabel* label)
{
    switch (label->mAlignment)
    {
    case LabelAlignment::Left:
        return TextAlign::Left;
    case LabelAlignment::Center:
        return TextAlign::Center;
    case LabelAlignment::Right:
        return TextAlign::Right;
    case LabelAlignment::Automatic:
        break;
    }
    // Automatic alignment, and any stored value outside the enum, follows the pivot's column:
    // Right is 5, 5 % 3 is 2, so the text is aligned right.
    const int column = int(label->mPivot) % 3;
    return column == 0 ? TextAlign::Left : column == 1 ? TextAlign::Center : TextAlign::Right;
}

// Returns an index into layout.chars, not into the string; callers go on through charIndex. It
// gives -1 without a layout or transform and for a point outside the label's rectangle. It does
// not trigger a layout.
int32_t CharAt(UILabel* label, ke::Vector3 world)
{
    LabelRecord* record = static_cast<LabelRecord*>(label->m_Layout);
    ::Transform* transform = NativeTransform(label);
    if (record == nullptr || transform == nullptr)
        return -1;
    const Vector3f local = transform->InverseTransformPoint(Vector3f(world.x, world.y, world.z));
    ke::Vector3 corners[4];
    label->GetLocalCorners(corners);
    // Written as a negated "inside" test so that a NaN coordinate, for which every comparison is
    // false, counts as outside.
    if (!(local.x >= corners[0].x && local.x <= corners[2].x && local.y >= corners[0].y && local.y <= corners[2].y))
        return -1;
    float x = 0, y = 0;
    TextOrigin(label, *record, x, y);
    // The layout's coordinates start at the text's own top left corner, so the origin used for
    // drawing is subtracted first; both must come from TextOrigin to agree.
    return FindCharAt(record->layout, local.x - x, local.y - y);
}

void UILabel_ctor(UILabel* self, const Method*)
{
    ConstructWidget(self);
    self->mEncoding = true;
    self->mGradientTop = ke::Color{1.0f, 1.0f, 1.0f, 1.0f};
    self->mGradientBottom = ke::Color{0.7f, 0.7f, 0.7f, 1.0f};
}

void UIFont_ctor(UIFont* self, const Method*)
{
    ke::ScriptBehaviour::Construct(self);
    self->mSize = 16;
    self->mLineHeight = 16;
    self->mBaseline = 12;
    // Negative means the font has no solid pixel; GetTable then leaves hasSolid unset and labels
    // draw no underline or strike bars.
    self->mSolidX = -1;
    self->mSolidY = -1;
    self->mGlyphs = vantor::List<Ref<UIGlyph>>::New();
    self->mKerning = vantor::List<Ref<UIKerningPair>>::New();
}

// Finalize and OnDestroy both free the table, in either order: the first call clears the pointer,
// so the second deletes null, which does nothing.
void UIFont_Finalize(UIFont* self, const Method*)
{
    FreeFontTable(self);
}

void UIFont_OnDestroy(UIFont* self, const Method*)
{
    FreeFontTable(self);
}

// The functions from here on are what the class records bind to script method names. Each forwards
// to the member function and ignores the trailing Method pointer, so script and native callers
// share the same checks.
void UILabel_SetText(UILabel* self, vantor::ManagedString* text, const Method*)
{
    self->SetText(text);
}
vantor::ManagedString* UILabel_GetText(UILabel* self, const Method*)
{
    return self->GetText();
}
void UILabel_SetBitmapFont(UILabel* self, UIFont* font, const Method*)
{
    self->SetBitmapFont(font);
}
UIFont* UILabel_GetBitmapFont(UILabel* self, const Method*)
{
    return self->GetBitmapFont();
}
void UILabel_SetTrueTypeFont(UILabel* self, ke::Object* font, int32_t size, int32_t style, const Method*)
{
    self->SetTrueTypeFont(font, size, style);
}
void UILabel_SetGradientTop(UILabel* self, ke::Color color, const Method*)
{
    self->SetGradientTop(color);
}
void UILabel_SetGradientBottom(UILabel* self, ke::Color color, const Method*)
{
    self->SetGradientBottom(color);
}
vantor::ManagedString* UILabel_GetUrlAtPosition(UILabel* self, ke::Vector3 world, const Method*)
{
    return self->GetUrlAtPosition(world);
}
int32_t UILabel_GetCharacterIndexAtPosition(UILabel* self, ke::Vector3 world, const Method*)
{
    return self->GetCharacterIndexAtPosition(world);
}
ke::Vector2 UILabel_GetPrintedSize(UILabel* self, const Method*)
{
    return self->GetPrintedSize();
}
void UILabel_ProcessText(UILabel* self, const Method*)
{
    self->ProcessText();
}
} // namespace

// Only stores the pointer: it takes no ownership and lays no label out again. The source must
// outlive its use here, or be replaced with null first.
void SetDynamicFontSource(IUiDynamicFontSource* source)
{
    s_DynamicFontSource = source;
}

IUiDynamicFontSource* GetDynamicFontSource()
{
    return s_DynamicFontSource;
}

// UIFont -------------------------------------------------------------------------------------------------

ke::Texture2D* UIFont::GetSheetTexture()
{
    // A live atlas wins over mTexture even when the atlas has no texture of its own, so the two
    // are never mixed.
    if (!vantor::EngineObjectIsNull(mAtlas.Get()))
        return mAtlas->texture.Get();
    return mTexture.Get();
}

// Builds the table on first use and returns the kept one afterwards, so edits to the font's fields
// show only after MarkAsChanged. The font owns the result; callers must not hold it across
// MarkAsChanged or destruction. A null result is not kept, so a font whose texture or sprite is
// missing is tried again at the next call.
const GlyphTable* UIFont::GetTable()
{
    if (m_Table != nullptr)
        return static_cast<GlyphTable*>(m_Table);
    ::Texture* sheet = NativeTexture(GetSheetTexture());
    if (sheet == nullptr)
        return nullptr;
    // The sheet's rectangle on its texture: the atlas sprite's, or the whole texture.
    const float textureWidth = float(sheet->GetDataWidth()), textureHeight = float(sheet->GetDataHeight());
    float sheetX = 0, sheetY = 0, sheetWidth = textureWidth, sheetHeight = textureHeight;
    if (!vantor::EngineObjectIsNull(mAtlas.Get()))
    {
        // With an atlas, glyph rectangles are relative to this sprite, so without it there is no
        // frame to place them in and no table is made.
        UISpriteData* sprite = mAtlas->GetSprite(mSpriteName.Get());
        if (sprite == nullptr)
            return nullptr;
        sheetX = float(sprite->x);
        sheetY = float(sprite->y);
        sheetWidth = float(std::max(0, sprite->width));
        sheetHeight = float(std::max(0, sprite->height));
    }
    if (!(textureWidth > 0) || !(textureHeight > 0))
        return nullptr;
    auto* table = new GlyphTable();
    table->size = float(mSize > 0 ? mSize : 1);
    table->lineHeight = float(std::max(1, mLineHeight));
    table->baseline = float(mBaseline);
    table->spacing = float(mSpacing);
    const bool outside = AddGlyphRecords(
        *table, mGlyphs.Get(), {sheetX, sheetY, sheetWidth, sheetHeight, textureWidth, textureHeight});
    // The key holds the first code point in the high 32 bits and the second in the low 32: the
    // pair 65, 86 becomes (65 << 32) | 86. Going through uint32_t keeps a negative value from
    // spreading its sign over the other half. A repeated pair keeps its last amount.
    if (vantor::List<Ref<UIKerningPair>>* pairs = mKerning.Get())
        for (int32_t i = 0; i < pairs->Count(); ++i)
            if (const UIKerningPair* pair = pairs->At(i).Get())
                table->kerning[(uint64_t(uint32_t(pair->first)) << 32) | uint32_t(pair->second)] = float(pair->amount);
    // The pixel must lie within the sheet, not just the texture; otherwise bars would sample a
    // neighbouring sprite of the atlas.
    if (mSolidX >= 0 && mSolidY >= 0 && float(mSolidX) < sheetWidth && float(mSolidY) < sheetHeight)
    {
        table->hasSolid = true;
        // The half pixel aims at the pixel's centre: sheet x 100 and solid x 3 on a 256 wide
        // texture give 103.5 / 256. The v is flipped because pixel rows count from the top.
        table->solidU = (sheetX + float(mSolidX) + 0.5f) / textureWidth;
        table->solidV = 1.0f - (sheetY + float(mSolidY) + 0.5f) / textureHeight;
    }
    table->Seal();
    if (outside && FirstTime("glyph outside", GetInstanceID(), m_Version))
        WarningFormat("UIFont: glyph rectangles reach outside the font's sheet; their texture coordinates are clamped");
    // Stored only when complete, so the early returns above leave m_Table null.
    m_Table = table;
    return table;
}

// Adds the records to the table without sealing it, which is left to the caller. Returns true when
// the sheet or any added glyph had to be clamped, and false also when there is nothing to read.
bool AddGlyphRecords(GlyphTable& table, vantor::List<Ref<UIGlyph>>* records, const SheetFrame& frame)
{
    if (records == nullptr || !(frame.textureWidth > 0) || !(frame.textureHeight > 0))
        return false;
    // The sheet itself clamped to its texture (an atlas sprite may reach past it).
    const float sheetX = std::clamp(frame.x, 0.0f, frame.textureWidth);
    const float sheetY = std::clamp(frame.y, 0.0f, frame.textureHeight);
    // Clamps the far side first and then subtracts: a sprite at x 200 with width 100 on a 256 wide
    // texture keeps a width of 56. The lower bound sheetX keeps the width from going negative.
    const float sheetWidth = std::clamp(frame.x + frame.width, sheetX, frame.textureWidth) - sheetX;
    const float sheetHeight = std::clamp(frame.y + frame.height, sheetY, frame.textureHeight) - sheetY;
    bool outside = sheetX != frame.x || sheetY != frame.y || sheetWidth != frame.width || sheetHeight != frame.height;
    // A sheet rectangle clamped to the sheet, as texture coordinates (v upward).
    auto uvOf = [&](float x, float y, float w, float h, TextGlyph& glyph)
    {
        const float cx0 = std::clamp(x, 0.0f, sheetWidth), cy0 = std::clamp(y, 0.0f, sheetHeight);
        // The far edge is never clamped below the near one, so a glyph wholly outside shrinks to
        // zero extent instead of turning inside out.
        const float cx1 = std::clamp(x + w, cx0, sheetWidth), cy1 = std::clamp(y + h, cy0, sheetHeight);
        outside = outside || cx0 != x || cy0 != y || cx1 != x + w || cy1 != y + h;
        glyph.u0 = (sheetX + cx0) / frame.textureWidth;
        glyph.u1 = (sheetX + cx1) / frame.textureWidth;
        // v0 is the glyph's lower edge, hence cy1. On a 256 high texture with the sheet at 0, a
        // glyph at y 16 with height 32 gets v0 = 1 - 48/256 = 0.8125 and v1 = 1 - 16/256 = 0.9375.
        glyph.v0 = 1.0f - (sheetY + cy1) / frame.textureHeight;
        glyph.v1 = 1.0f - (sheetY + cy0) / frame.textureHeight;
    };
    for (int32_t i = 0; i < records->Count(); ++i)
    {
        const UIGlyph* record = records->At(i).Get();
        // A negative code point would wrap to a huge unsigned key, so it is skipped like an empty
        // list entry.
        if (record == nullptr || record->codePoint < 0)
            continue;
        TextGlyph glyph;
        glyph.offsetX = float(record->offsetX);
        glyph.offsetY = float(record->offsetY);
        // Negative sizes count as 0. Clamping to the sheet changes only the texture coordinates;
        // the quad size and advance stay as stored.
        glyph.width = float(std::max(0, record->width));
        glyph.height = float(std::max(0, record->height));
        glyph.advance = float(std::max(0, record->advance));
        uvOf(float(record->x), float(record->y), glyph.width, glyph.height, glyph);
        // With a repeated code point, the last record wins.
        table.glyphs[uint32_t(record->codePoint)] = glyph;
    }
    return outside;
}

// Drops the table so that the next GetTable reads the fields again, and raises the version so that
// the warning about outside glyphs may appear once more. Labels already laid out with the font
// keep their record until their own ProcessText runs.
void UIFont::MarkAsChanged()
{
    FreeFontTable(this);
    ++m_Version;
}

void FreeFontTable(UIFont* font)
{
    delete static_cast<GlyphTable*>(font->m_Table);
    font->m_Table = nullptr;
}

// UILabel ------------------------------------------------------------------------------------------------

void UILabel::SetText(vantor::ManagedString* text)
{
    const bool empty = vantor::StringLength(text) == 0;
    const bool currentEmpty = vantor::StringLength(mText.Get()) == 0;
    // Null and empty count as the same text, so swapping one for the other costs no layout;
    // StringEquals runs only when both strings have characters.
    if (empty ? currentEmpty : (!currentEmpty && vantor::StringEquals(text, mText.Get())))
        return;
    mText = text;
    ProcessText();
}

vantor::ManagedString* UILabel::GetText()
{
    return mText.Get() != nullptr ? mText.Get() : vantor::StringEmpty();
}

void UILabel::SetBitmapFont(UIFont* font)
{
    // The same font is no reason to return while an engine font is still set, because that one
    // takes precedence in ProcessText and has to be cleared.
    if (font == mFont.Get() && vantor::EngineObjectIsNull(mTrueTypeFont.Get()))
        return;
    mFont = font;
    mTrueTypeFont = nullptr;
    ProcessText();
}

void UILabel::SetTrueTypeFont(ke::Object* font, int32_t size, int32_t style)
{
    // An object that is not a font leaves the label as it was. Null passes: it clears the engine
    // font but keeps mFont, so a bitmap font still stored there is used.
    if (font != nullptr && !IsEngineFont(font))
    {
        WarningFormat("UILabel: SetTrueTypeFont takes a font; the object given is not one");
        return;
    }
    mTrueTypeFont = font;
    if (font != nullptr)
        mFont = nullptr;
    mFontSize = size;
    mFontStyle = style;
    ProcessText();
}

// Setters for plain fields that feed the parser or the layout: an equal value returns early, any
// other is stored and laid out at once. Each call may therefore resize the label, and changing
// several fields lays out once per field.
#define UIKIT_LABEL_SETTER(Name, field, Type)                                                                  \
    void UILabel::Name(Type value)                                                                             \
    {                                                                                                          \
        if (field == value)                                                                                    \
            return;                                                                                            \
        field = value;                                                                                         \
        ProcessText();                                                                                         \
    }
UIKIT_LABEL_SETTER(SetFontSize, mFontSize, int32_t)
UIKIT_LABEL_SETTER(SetAlignment, mAlignment, LabelAlignment)
UIKIT_LABEL_SETTER(SetOverflow, mOverflow, LabelOverflow)
UIKIT_LABEL_SETTER(SetSpacingX, mSpacingX, int32_t)
UIKIT_LABEL_SETTER(SetSpacingY, mSpacingY, int32_t)
UIKIT_LABEL_SETTER(SetMaxLineCount, mMaxLineCount, int32_t)
UIKIT_LABEL_SETTER(SetSupportEncoding, mEncoding, bool)
#undef UIKIT_LABEL_SETTER

void UILabel::SetApplyGradient(bool apply)
{
    // The gradient only tints vertices, so the geometry is marked for rebuilding and the layout is
    // kept.
    if (apply != mApplyGradient)
    {
        mApplyGradient = apply;
        MarkAsChanged();
    }
}

void UILabel::SetGradientTop(ke::Color color)
{
    mGradientTop = color;
    MarkAsChanged();
}

void UILabel::SetGradientBottom(ke::Color color)
{
    mGradientBottom = color;
    MarkAsChanged();
}

void UILabel::ProcessText()
{
    // SetDimensions is called below while the flag is still set; should a size change lead back
    // here, the nested call returns at once instead of recursing.
    if (m_Laying)
        return;
    m_Laying = true;
    LabelRecord& record = *RecordOf(this);
    record.codePoints.clear();
    record.sourceIndex.clear();
    if (vantor::ManagedString* text = mText.Get())
        DecodeUtf16(&text->firstChar, size_t(std::max(0, text->length)), record.codePoints, &record.sourceIndex);
    // Also runs for a null text, with empty arrays, so the previous text's characters and links
    // are replaced.
    ParseMarkup(record.codePoints, record.sourceIndex, mEncoding, record.text);

    const GlyphTable* table = nullptr;
    int32_t fontID = 0;
    // A live engine font takes precedence over a bitmap font; the label never mixes the two, nor
    // falls back to the bitmap font when the engine font's table fails.
    record.dynamic = !vantor::EngineObjectIsNull(mTrueTypeFont.Get());
    record.textureID = 0;
    if (record.dynamic)
    {
        // Missing glyphs are logged per font and code point, so many labels sharing a font produce
        // one line for each absent character.
        fontID = IdOf(mTrueTypeFont.Get());
        if (BuildDynamicTable(this, record))
            table = &record.dynamicTable;
    }
    else if (!vantor::EngineObjectIsNull(mFont.Get()))
    {
        fontID = IdOf(mFont.Get());
        table = mFont->GetTable();
        if (::Texture* sheet = NativeTexture(mFont->GetSheetTexture()))
            record.textureID = sheet->GetInstanceID();
    }
    else if (!record.text.chars.empty() && FirstTime("no font", GetInstanceID(), 0))
        WarningFormat("UILabel: the label has no font; it draws nothing");

    if (table != nullptr)
    {
        LayoutSettings settings;
        settings.width = float(mWidth);
        settings.height = float(mHeight);
        settings.fontSize = float(mFontSize);
        // A stored value outside the enum is brought into 0 to 3 before the cast. The resize tests
        // further down compare the unclamped field.
        settings.overflow = TextOverflow(std::clamp(int32_t(mOverflow), 0, 3));
        settings.align = AlignOf(this);
        settings.spacingX = float(mSpacingX);
        settings.spacingY = float(mSpacingY);
        settings.maxLines = mMaxLineCount;
        LayoutText(record.text, *table, settings, record.layout);
        record.hasSolid = table->hasSolid;
        record.solidU = table->solidU;
        record.solidV = table->solidV;
        for (uint32_t missing : record.layout.missing)
            if (FirstTime("missing glyph", fontID, missing))
                WarningFormat("UILabel: the font has no glyph for U+%04X", unsigned(missing));
    }
    else
    {
        // The old layout must go, because its character indices refer to the text that was parsed
        // before.
        record.layout = TextLayout();
        record.textureID = 0;
    }
    mPrintedSize = ke::Vector2{record.layout.printedWidth, record.layout.printedHeight};
    // Resizing needs a table: a label without a usable font would otherwise collapse to the
    // minimum size. Rounding up keeps the text inside, so 40.2 by 17.5 asks for 41 by 18.
    if (table != nullptr && mOverflow == LabelOverflow::ResizeFreely)
        SetDimensions(std::ceil(mPrintedSize.x), std::ceil(mPrintedSize.y));
    else if (table != nullptr && mOverflow == LabelOverflow::ResizeHeight)
        SetDimensions(float(mWidth), std::ceil(mPrintedSize.y));
    m_Laying = false;
    // Needed even when the size is unchanged, since new text or glyphs alter the geometry.
    UIWidget::MarkAsChanged();
}

vantor::ManagedString* UILabel::GetUrlAtPosition(ke::Vector3 world)
{
    const int32_t cell = CharAt(this, world);
    LabelRecord* record = static_cast<LabelRecord*>(m_Layout);
    if (cell < 0 || record == nullptr)
        return vantor::StringEmpty();
    // Two steps: the cell's charIndex finds the parsed character, and that character carries the
    // link's index, negative when it belongs to no link.
    const MarkedChar& c = record->text.chars[size_t(record->layout.chars[size_t(cell)].charIndex)];
    if (c.link < 0)
        return vantor::StringEmpty();
    const std::string& link = record->text.links[size_t(c.link)];
    return vantor::StringNewWithLength(link.data(), link.size());
}

int32_t UILabel::GetCharacterIndexAtPosition(ke::Vector3 world)
{
    const int32_t cell = CharAt(this, world);
    LabelRecord* record = static_cast<LabelRecord*>(m_Layout);
    if (cell < 0 || record == nullptr)
        return -1;
    // The parsed character's source index is returned, not its place among the laid out
    // characters.
    return record->text.chars[size_t(record->layout.chars[size_t(cell)].charIndex)].sourceIndex;
}

// May be called repeatedly. A label drawn after this is laid out afresh, because
// BuildLabelGeometry takes a null record as "no layout yet".
void FreeLabelLayout(UILabel* label)
{
    delete static_cast<LabelRecord*>(label->m_Layout);
    label->m_Layout = nullptr;
}

void RefreshDynamicLabel(UIWidget* widget)
{
    UILabel* label = vantor::As<UILabel>(widget);
    if (label == nullptr || s_DynamicFontSource == nullptr)
        return;
    LabelRecord* record = static_cast<LabelRecord*>(label->m_Layout);
    ::Object* font = NativeOf(label->mTrueTypeFont.Get());
    // A label without a record needs nothing here, as its first draw lays it out; bitmap labels do
    // not depend on the source's texture.
    if (record == nullptr || !record->dynamic || font == nullptr)
        return;
    // Any difference counts, not just a higher number. The record's texture coordinates belong to
    // the earlier texture, so the whole text is laid out again.
    if (s_DynamicFontSource->GetTextureRebuildCount(*font) != record->dynamicStamp)
        label->ProcessText();
}

// The geometry --------------------------------------------------------------------------------------------

void BuildLabelGeometry(UILabel* label, UiMesh& mesh, int& textureID)
{
    // Emptied before any early return, so a label with nothing to draw does not keep its former
    // quads.
    mesh.Clear();
    textureID = 0;
    // A label read from a stored level has its text but no layout yet: laid out on its first draw.
    if (label->m_Layout == nullptr)
        label->ProcessText();
    LabelRecord* record = static_cast<LabelRecord*>(label->m_Layout);
    if (record == nullptr || record->textureID == 0)
        return;
    textureID = record->textureID;
    float ox = 0, oy = 0;
    TextOrigin(label, *record, ox, oy);
    const TextLayout& layout = record->layout;
    const TextColor top = label->mApplyGradient ? ToText(label->mGradientTop) : TextColor();
    const TextColor bottom = label->mApplyGradient ? ToText(label->mGradientBottom) : TextColor();
    size_t quads = 0;
    bool cut = false;
    // Room for one quad per character and a few bars, capped at the limit. This is only a
    // reservation; more bars than that merely make the vectors grow.
    const size_t expected = std::min(kMaxLabelQuads, layout.chars.size() + 8);
    mesh.vertices.reserve(expected * 4);
    mesh.indices.reserve(expected * 6);
    mesh.tints.reserve(expected * 4);
    auto addQuad = [&](float x0, float y0, float x1, float y1, const UiRect& uv, const TextColor& color,
                       bool rotated = false)
    {
        // Past the limit quads are dropped and the cut remembered. Bars are added after the
        // glyphs, so they are the first to go.
        if (quads >= kMaxLabelQuads)
        {
            cut = true;
            return;
        }
        ++quads;
        if (rotated)
            mesh.AddRotatedQuad({ox + x0, oy + y0, ox + x1, oy + y1}, uv);
        else
            mesh.AddQuad({ox + x0, oy + y0, ox + x1, oy + y1}, uv);
        // One tint per vertex in the order bottom, top, top, bottom. It must match the order in
        // which the quad's vertices were just added, or the gradient would run the wrong way.
        const TextColor b = color * bottom, t = color * top;
        mesh.tints.push_back({b.r, b.g, b.b, b.a});
        mesh.tints.push_back({t.r, t.g, t.b, t.a});
        mesh.tints.push_back({t.r, t.g, t.b, t.a});
        mesh.tints.push_back({b.r, b.g, b.b, b.a});
    };
    // Characters without a quad add nothing here but stay in the layout, where bars and position
    // queries still count them.
    for (const LaidChar& cell : layout.chars)
        if (cell.hasQuad)
            addQuad(cell.x0, cell.y0, cell.x1, cell.y1, {cell.u0, cell.v0, cell.u1, cell.v1},
                    record->text.chars[size_t(cell.charIndex)].color, cell.rotated);
    if (record->hasSolid)
    {
        // Underline and strike: one quad over each run of marked characters of one line and colour.
        const float thickness = std::max(1.0f, std::round(layout.lineHeight / 16.0f));
        // Both corners are the same point, so the whole bar samples the one solid pixel.
        const UiRect solid{record->solidU, record->solidV, record->solidU, record->solidV};
        // Pass 0 draws underlines and pass 1 strikes, each with its own runs, so a character
        // marked with both gets two bars.
        for (int pass = 0; pass < 2; ++pass)
        {
            size_t i = 0;
            while (i < layout.chars.size())
            {
                const MarkedChar& first = record->text.chars[size_t(layout.chars[i].charIndex)];
                if (!(pass == 0 ? first.underline : first.strike))
                {
                    ++i;
                    continue;
                }
                size_t end = i + 1;
                while (end < layout.chars.size() && layout.chars[end].line == layout.chars[i].line)
                {
                    const MarkedChar& next = record->text.chars[size_t(layout.chars[end].charIndex)];
                    // A bar has one text colour, so a change of colour ends the run: two red
                    // characters and a blue one, all underlined on one line, give two bars.
                    if (!(pass == 0 ? next.underline : next.strike) || !(next.color == first.color))
                        break;
                    ++end;
                }
                const LaidChar& last = layout.chars[end - 1];
                const float lineTop = -float(layout.chars[i].line) * layout.lineStep;
                const float y1 = pass == 0 ? lineTop - layout.baseline - 1.0f
                                           : lineTop - std::round(layout.baseline * 0.65f) + thickness * 0.5f;
                // Reaches from the first character's pen position to the end of the last one's
                // advance, so spaces inside the run are covered too.
                addQuad(layout.chars[i].x, y1 - thickness, last.x + last.advance, y1, solid, first.color);
                // end is at least i + 1, so the loop moves on even after a run of one character.
                i = end;
            }
        }
    }
    if (cut && FirstTime("label cut", label->GetInstanceID(), 0))
        WarningFormat("UILabel: the text needs more than %d quads; the rest is not drawn", int(kMaxLabelQuads));
}

// Class records ------------------------------------------------------------------------------------------

VANTOR_CLASS_BEGIN(UIGlyph, "", "UIGlyph", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(codePoint, kFieldPublic)
VANTOR_FIELD(x, kFieldPublic)
VANTOR_FIELD(y, kFieldPublic)
VANTOR_FIELD(width, kFieldPublic)
VANTOR_FIELD(height, kFieldPublic)
VANTOR_FIELD(offsetX, kFieldPublic)
VANTOR_FIELD(offsetY, kFieldPublic)
VANTOR_FIELD(advance, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIKerningPair, "", "UIKerningPair", vantor::Object, kTypePublic | vantor::kTypeSerializable)
VANTOR_FIELD(first, kFieldPublic)
VANTOR_FIELD(second, kFieldPublic)
VANTOR_FIELD(amount, kFieldPublic)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UIFont, "", "UIFont", kavraengine::ScriptBehaviour, kTypePublic)
VANTOR_FIELD(mTexture, kFieldPublic)
VANTOR_FIELD(mAtlas, kFieldPublic)
VANTOR_FIELD(mSpriteName, kFieldPublic)
VANTOR_FIELD(mSize, kFieldPublic)
VANTOR_FIELD(mLineHeight, kFieldPublic)
VANTOR_FIELD(mBaseline, kFieldPublic)
VANTOR_FIELD(mSpacing, kFieldPublic)
VANTOR_FIELD(mSolidX, kFieldPublic)
VANTOR_FIELD(mSolidY, kFieldPublic)
VANTOR_FIELD(mGlyphs, kFieldPublic)
VANTOR_FIELD(mKerning, kFieldPublic)
VANTOR_FIELD(m_Table, kFieldPrivate)
VANTOR_FIELD(m_Version, kFieldPrivate)
VANTOR_METHOD(".ctor", &UIFont_ctor)
VANTOR_METHOD("OnDestroy", &UIFont_OnDestroy)
VANTOR_VIRTUAL_METHOD("Finalize", &UIFont_Finalize)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(UILabel, "", "UILabel", UIWidget, kTypePublic)
VANTOR_FIELD(mText, kFieldPublic)
VANTOR_FIELD(mFont, kFieldPublic)
VANTOR_FIELD(mTrueTypeFont, kFieldPublic)
VANTOR_FIELD(mFontSize, kFieldPublic)
VANTOR_FIELD(mFontStyle, kFieldPublic)
VANTOR_FIELD(mAlignment, kFieldPublic)
VANTOR_FIELD(mOverflow, kFieldPublic)
VANTOR_FIELD(mSpacingX, kFieldPublic)
VANTOR_FIELD(mSpacingY, kFieldPublic)
VANTOR_FIELD(mMaxLineCount, kFieldPublic)
VANTOR_FIELD(mEncoding, kFieldPublic)
VANTOR_FIELD(mApplyGradient, kFieldPublic)
VANTOR_FIELD(mGradientTop, kFieldPublic)
VANTOR_FIELD(mGradientBottom, kFieldPublic)
VANTOR_FIELD(mPrintedSize, kFieldPrivate)
VANTOR_FIELD(m_Layout, kFieldPrivate)
VANTOR_FIELD(m_Laying, kFieldPrivate)
VANTOR_METHOD(".ctor", &UILabel_ctor)
VANTOR_METHOD("SetText", &UILabel_SetText)
VANTOR_METHOD("GetText", &UILabel_GetText)
VANTOR_METHOD("SetBitmapFont", &UILabel_SetBitmapFont)
VANTOR_METHOD("GetBitmapFont", &UILabel_GetBitmapFont)
VANTOR_METHOD("SetTrueTypeFont", &UILabel_SetTrueTypeFont)
VANTOR_METHOD("SetGradientTop", &UILabel_SetGradientTop)
VANTOR_METHOD("SetGradientBottom", &UILabel_SetGradientBottom)
VANTOR_METHOD("GetUrlAtPosition", &UILabel_GetUrlAtPosition)
VANTOR_METHOD("GetCharacterIndexAtPosition", &UILabel_GetCharacterIndexAtPosition)
VANTOR_METHOD("GetPrintedSize", &UILabel_GetPrintedSize)
VANTOR_METHOD("ProcessText", &UILabel_ProcessText)
VANTOR_CLASS_END()
} // namespace uikit

VANTOR_ENUM_BEGIN(uikit::LabelAlignment, "", "LabelAlignment")
VANTOR_CLASS_END()
VANTOR_ENUM_BEGIN(uikit::LabelOverflow, "", "LabelOverflow")
VANTOR_CLASS_END()
