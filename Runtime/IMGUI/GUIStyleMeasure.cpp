/*
 * Measures how much room a GUI style needs for a text and an image, and gives plain functions that
 * create, read and change styles and their states. Text sizes are read from the bounds of a cached
 * text mesh; the style's image position then decides how they combine with the image size, and
 * padding or a fixed size comes last. Fonts fall back from the style's own to the default and then
 * the built-in one. These fallbacks and the default skin are shared through one static record of
 * instance IDs, resolved again at each use.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/BaseClasses/BaseObject.h"
#include "Runtime/Foundation/BaseClasses/ClassIDs.h"
#include "Runtime/Foundation/Curves/ColorRGBA32.h"
#include "Runtime/Foundation/Log/LogAssert.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/IMGUI/GUIControls.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Player/PlayerLoop/PlayerServices.h"
#include "Runtime/Scripting/ScriptBehaviour.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshCache.h"

namespace
{
// Instance IDs instead of pointers, with 0 for none: an ID that no longer resolves makes the
// getters below load or fall back again, where a kept pointer would dangle.
struct GUIStyleDefaults
{
    int32_t defaultFont = 0;
    int32_t builtinFont = 0;
    // Only the first of the skin slots is ever filled.
    int32_t skin = 0;
};
GUIStyleDefaults s_Defaults;

// Gives null for ID 0 without a lookup, and null for an ID that belongs to some other kind of
// object, so callers test just the result.
Font* ResolveFont(int32_t id)
{
    return id != 0 ? ObjectDynamicCast<Font>(Object::LookupInstanceID(id)) : nullptr;
}

// Remembers nothing itself: the callers store the ID of what it returns.
Font* LookUpBuiltinFont()
{
    ILoadingServices* loading = GetLoadingServices();
    return ObjectDynamicCast<Font>(
        loading != nullptr ? loading->GetBuiltinResource(ClassID::Font, "Arial.ttf") : nullptr);
}

Texture* ResolveImage(const GUIContent& content)
{
    return content.image != 0 ? ObjectDynamicCast<Texture>(Object::LookupInstanceID(content.image)) : nullptr;
}

// Blank text still counts as text: a single space has length 1 and is measured, not replaced by
// the empty-content line height.
bool HasText(const GUIContent& content)
{
    return content.text.text != nullptr && content.text.length > 0;
}

// The colour measured text is laid out in: the normal state's text colour times the GUI colours, alpha
// halved while disabled (a cached mesh of the same colour serves the draw that follows).
ColorRGBA32 MeasureColor(const GUIStyle& style, const GUIState& state)
{
    const ColorRGBAf& t = style.m_States[GUIStyle::kNormal].textColor;
    const ColorRGBAf& a = state.color;
    const ColorRGBAf& b = state.contentColor;
    ColorRGBAf c(a.r * b.r * t.r, a.g * b.g * t.g, a.b * b.b * t.b, a.a * b.a * t.a);
    // Halved before the rounding to bytes, so an alpha of 1 becomes 0.5 * 255 + 0.5 = 128.
    if (state.enabled == 0)
        c.a *= 0.5f;
    // The test against 0 comes first so that a NaN, which fails it, becomes 0; converting a NaN or
    // an out-of-range float to uint8_t would be undefined. The added 0.5 rounds to nearest: 1.0
    // gives 255.5, cut to 255.
    auto byte = [](float v) { return uint8_t((v > 0.0f ? std::min(v, 1.0f) : 0.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Infinities become 0 as well as NaN.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

// A failed load stores 0, so the next call tries again instead of remembering the failure.
Font* GetBuiltinGUIFont()
{
    if (Font* font = ResolveFont(s_Defaults.builtinFont))
        return font;
    Font* font = LookUpBuiltinFont();
    s_Defaults.builtinFont = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

// Each step is reached when the one before resolves to no font, so a style whose own font has gone
// still measures with another. The result can be null, after a log message, and callers have to
// test it.
Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = ResolveFont(m_Font.instanceID))
        return own;
    if (Font* fallback = ResolveFont(s_Defaults.defaultFont))
        return fallback;
    if (Font* builtin = GetBuiltinGUIFont())
        return builtin;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

// Null selects the built-in font, but its ID goes into the default slot; the slot that
// GetBuiltinGUIFont keeps is left alone.
void SetDefaultFont(Font* font)
{
    if (font == nullptr)
        font = LookUpBuiltinFont();
    s_Defaults.defaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

// The raw ID, not resolved: it is 0 until a default is set and may name an object that no longer
// exists.
int32_t GetDefaultFontID()
{
    return s_Defaults.defaultFont;
}

// Loads the skin on first use and again when the remembered ID stops resolving. A failed load
// leaves 0 behind, so later calls retry.
Object* GetDefaultGUISkinObject()
{
    Object* skin = s_Defaults.skin != 0 ? Object::LookupInstanceID(s_Defaults.skin) : nullptr;
    if (skin != nullptr)
        return skin;
    ILoadingServices* loading = GetLoadingServices();
    skin = loading != nullptr
               ? loading->GetBuiltinResource(ClassID::ScriptBehaviour, "GameSkin/GameSkin.guiskin")
               : nullptr;
    s_Defaults.skin = skin != nullptr ? skin->GetInstanceID() : 0;
    return skin;
}

ScriptingObjectPtr GetDefaultGUISkin()
{
    Object* skin = GetDefaultGUISkinObject();
    // The skin is a script object: its managed object is its script instance.
    auto* behaviour = dynamic_cast<ScriptBehaviour*>(skin);
    // The cast turns both a missing skin and an object of another type into null, so one test
    // covers both.
    return behaviour != nullptr ? behaviour->GetInstance() : nullptr;
}

// Forgets the IDs without destroying the objects; the getters load afresh when called afterwards.
void CleanupGUIStyleDefaults()
{
    s_Defaults = GUIStyleDefaults();
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    return font != nullptr ? font->GetLineSpacing(m_FontSize) : 0.0f;
}

// Text is laid out in a zero rect, then joined with the image: side by side for position 0,
// stacked for 1, image alone for 2, text alone for 3. With position 0, an image of 16 x 16, a text
// of 40 x 13 and padding 4 on each side, the result is 16 + 40 + 8 = 64 by max(13, 16) + 8 = 24.
Vector2f GUIStyle::CalcSize(const GUIState& state, const GUIContent& content) const
{
    // With both sizes fixed no text needs laying out. With one fixed, the other still has to be
    // measured.
    if (m_FixedWidth != 0.0f && m_FixedHeight != 0.0f)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    float tw = 0.0f, th = 0.0f;
    if (m_ImagePosition != 2 && HasText(content))
        if (const CachedTextMesh* mesh = GetTextMesh(Rectf{0, 0, 0, 0}, content, MeasureColor(*this, state)))
        {
            tw = mesh->bounds.width;
            th = mesh->bounds.height;
        }
    const Texture* image = m_ImagePosition != 3 ? ResolveImage(content) : nullptr;
    const float iw = image != nullptr ? float(image->GetDataWidth()) : 0.0f;
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    Vector2f size;
    switch (m_ImagePosition)
    {
    case 0:
        size = Vector2f(iw + tw, std::max(th, ih));
        break;
    case 1:
        size = Vector2f(std::max(tw, iw), th + ih);
        break;
    case 2:
        size = Vector2f(iw, ih);
        break;
    case 3:
        size = Vector2f(tw, th);
        break;
    default:
        break;
    }
    // Empty content keeps the height of one line. The image is resolved again because the local is
    // null for position 3 even when the content has one; such a text-only style with an image and
    // no text does not get the line height.
    if (m_ImagePosition != 2 && ResolveImage(content) == nullptr && !HasText(content))
        size.y = GetLineHeight();
    // A fixed size replaces the padding too: a fixed width of 100 with padding 4 + 4 gives 100,
    // not 108.
    size.x = m_FixedWidth != 0.0f ? m_FixedWidth : size.x + float(m_Padding.left + m_Padding.right);
    size.y = m_FixedHeight != 0.0f ? m_FixedHeight : size.y + float(m_Padding.top + m_Padding.bottom);
    return size;
}

// Measures the text within the given width and adds the vertical padding. Unlike CalcSize it asks
// for a mesh without testing for text first and has no line-height step of its own. Position 1
// with an image 16 high, a text 26 high and padding 3 + 3 gives 48.
float GUIStyle::CalcHeight(const GUIState& state, const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0.0f)
        return m_FixedHeight;
    const Texture* image = ResolveImage(content);
    const float ih = image != nullptr ? float(image->GetDataHeight()) : 0.0f;
    float th = 0.0f;
    // A width that is not a number measures as no width.
    if (const CachedTextMesh* mesh =
            GetTextMesh(Rectf{0, 0, Finite(width), 1000}, content, MeasureColor(*this, state)))
        th = mesh->bounds.height;
    float height = 0.0f;
    switch (m_ImagePosition)
    {
    case 0:
        height = std::max(ih, th);
        break;
    case 1:
        height = ih + th;
        break;
    case 2:
        height = ih;
        break;
    case 3:
        height = th;
        break;
    // Another position value counts as no content, which leaves the padding.
    default:
        break;
    }
    return height + float(m_Padding.top + m_Padding.bottom);
}

// Gives the narrowest and widest useful widths. The state is unused, so the text is measured in
// plain white instead of the colour of the draw.
void GUIStyle::CalcMinMaxWidth(const GUIState&, const GUIContent& content, float& minWidth,
                               float& maxWidth) const
{
    if (m_FixedWidth != 0.0f)
    {
        minWidth = maxWidth = m_FixedWidth;
        return;
    }
    float w = 0.0f;
    if (HasText(content))
    {
        // The style's font size and font style apply just to its own font; a fallback font is
        // measured with 0 for both.
        const bool ownFont = ResolveFont(m_Font.instanceID) != nullptr;
        if (const CachedTextMesh* mesh =
                GetCachedTextMesh(content.text, GetCurrentFont(), m_Alignment, 3, m_RichText, true,
                                  ColorRGBA32(255, 255, 255, 255), ownFont ? m_FontSize : 0, 0.0f, 16.0f,
                                  1.0f, ownFont ? m_FontStyle : 0))
            w = mesh->bounds.width;
    }
    maxWidth = w;
    // A wrapping text may shrink to 32 but is not widened to it: a width of 200 gives 32 to 200, a
    // width of 20 gives 20 for both.
    minWidth = m_WordWrap ? std::min(w, 32.0f) : w;
    // Continuing with a wrapped text of 32 to 200 and an image 16 wide: side by side gives 48 to
    // 216, stacked stays 32 to 200, and the image alone gives 16 for both. Position 3 keeps the
    // text's widths.
    if (const Texture* image = ResolveImage(content))
    {
        const float iw = float(image->GetDataWidth());
        switch (m_ImagePosition)
        {
        case 2:
            minWidth = maxWidth = iw;
            break;
        case 1:
            minWidth = std::max(iw, minWidth);
            maxWidth = std::max(iw, maxWidth);
            break;
        case 0:
            minWidth += iw;
            maxWidth += iw;
            break;
        default:
            break;
        }
    }
    const float padding = float(m_Padding.left + m_Padding.right);
    minWidth += padding;
    maxWidth += padding;
}

// Asks the mesh for the position of the index inside the padded box, then adds the content and
// clip offsets. A rect (10, 20, 100, 30) with padding 4 on each side makes the box (14, 24, 92,
// 22). Without a mesh the result is (0, 0), not the rect's corner.
Vector2f GUIStyle::GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const GUIContent& content,
                                          int32_t index) const
{
    const CachedTextMesh* mesh = GetTextMesh(rect, content, MeasureColor(*this, state));
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    const Rectf c{rect.x + float(m_Padding.left), rect.y + float(m_Padding.top),
                  rect.width - float(m_Padding.left + m_Padding.right),
                  rect.height - float(m_Padding.top + m_Padding.bottom)};
    const Vector2f cursor = mesh->GetCursorPosition(c, index);
    return Vector2f(cursor.x + m_ContentOffset.x + m_ClipOffset.x,
                    cursor.y + m_ContentOffset.y + m_ClipOffset.y);
}

namespace GUIStyleScripting
{
// The caller owns the new style and has to hand it back to Cleanup.
GUIStyle* Init()
{
    return new GUIStyle();
}

// Null is allowed. Pointers handed out by GetStyleStatePtr and GetRectOffsetPtr point into the
// style and dangle after this.
void Cleanup(GUIStyle* style)
{
    delete style;
}

void SetName(GUIStyle& style, const char* utf8)
{
    style.m_Name = utf8 != nullptr ? utf8 : "";
}

// Points into the style, so writes through it change the style itself. An index outside 0 to
// kStateCount - 1 gives null.
GUIStyleState* GetStyleStatePtr(GUIStyle& style, int index)
{
    return index >= 0 && index < GUIStyle::kStateCount ? &style.m_States[index] : nullptr;
}

RectOffset* GetRectOffsetPtr(GUIStyle& style, int index)
{
    // The order is what callers index by: 0 border, 1 margin, 2 padding, 3 overflow. Reordering it
    // would silently swap the offsets.
    RectOffset* const offsets[4] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    return index >= 0 && index < 4 ? offsets[index] : nullptr;
}

int32_t GetImagePosition(const GUIStyle& style)
{
    return style.m_ImagePosition;
}

void SetAlignment(GUIStyle& style, int32_t alignment)
{
    style.m_Alignment = alignment;
}

int32_t GetWordWrap(const GUIStyle& style)
{
    return style.m_WordWrap ? 1 : 0;
}

void SetContentOffset(GUIStyle& style, const Vector2f& offset)
{
    style.m_ContentOffset = offset;
}

float GetFixedWidth(const GUIStyle& style)
{
    return style.m_FixedWidth;
}

float GetFixedHeight(const GUIStyle& style)
{
    return style.m_FixedHeight;
}

int32_t GetStretchWidth(const GUIStyle& style)
{
    return style.m_StretchWidth ? 1 : 0;
}

// A non-zero value of either sign switches stretching on; the getter reports it back as 1.
void SetStretchWidth(GUIStyle& style, int32_t stretch)
{
    style.m_StretchWidth = stretch != 0;
}

int32_t GetStretchHeight(const GUIStyle& style)
{
    return style.m_StretchHeight ? 1 : 0;
}

void SetStretchHeight(GUIStyle& style, int32_t stretch)
{
    style.m_StretchHeight = stretch != 0;
}

void SetFontInternal(GUIStyle& style, Font* font)
{
    style.m_Font.instanceID = font != nullptr ? font->GetInstanceID() : 0;
}

// The style's own font alone: null where GetCurrentFont would go on to a fallback.
Font* GetFontInternal(const GUIStyle& style)
{
    return ResolveFont(style.m_Font.instanceID);
}

// Arguments without a style draw nothing. Their integer flags count as true when not 0.
void Internal_Draw(GUIState& state, const GUIContent& content, const GUIStyleDrawArguments& arguments)
{
    if (arguments.style != nullptr)
        arguments.style->Draw(state, arguments.position, content, arguments.isHover != 0,
                              arguments.isActive != 0, arguments.on != 0, arguments.hasKeyboardFocus != 0);
}

void Internal_Draw2(GUIState& state, GUIStyle& style, const Rectf& position, const GUIContent& content,
                    int32_t controlID, int32_t on)
{
    style.DrawWithControlID(state, position, content, controlID, on != 0);
}

GUIStyleState* InitState()
{
    return new GUIStyleState();
}

// For states made by InitState. One obtained from GetStyleStatePtr is part of its style and must
// not be deleted here.
void CleanupState(GUIStyleState* state)
{
    delete state;
}

void SetBackgroundInternal(GUIStyleState& state, Texture2D* texture)
{
    state.background.instanceID = texture != nullptr ? texture->GetInstanceID() : 0;
}

// Null when no background is set, and also when the stored ID no longer leads to a Texture2D.
Texture2D* GetBackgroundInternal(const GUIStyleState& state)
{
    return state.background.instanceID != 0
               ? ObjectDynamicCast<Texture2D>(Object::LookupInstanceID(state.background.instanceID))
               : nullptr;
}

void SetTextColor(GUIStyleState& state, const ColorRGBAf& color)
{
    state.textColor = color;
}
} // namespace GUIStyleScripting
