#pragma once

// The immediate-mode GUI's style records and their stored form. Texture and font references are kept as
// instance IDs, resolved when a style draws or measures (GUIStyle.cpp: state choice, background, content
// layout and clipping; GUIStyleMeasure.cpp: sizes, the current font, the line height).

#include <cstdint>

#include "Runtime/Foundation/Containers/EngineString.h"
#include "Runtime/Foundation/Math/ColorRGBAf.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Rectf.h"
#include "Runtime/Foundation/Serialize/SerializeTraits.h"

class Font;
class GUIState;
struct GUIContent;
struct CachedTextMesh;
struct ColorRGBA32;

// An instance-ID reference stored as "PPtr<Texture2D>" or "PPtr<Font>".
template <class Tag> struct GUIStyleReference
{
    int32_t instanceID = 0;

    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return Tag::kTypeString; }
};
struct GUIStyleTextureTag
{
    static constexpr const char* kTypeString = "PPtr<Texture2D>";
};
struct GUIStyleFontTag
{
    static constexpr const char* kTypeString = "PPtr<Font>";
};
using GUIStyleTextureReference = GUIStyleReference<GUIStyleTextureTag>;
using GUIStyleFontReference = GUIStyleReference<GUIStyleFontTag>;

// Pixel offsets on the four sides of a rectangle.
struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    friend bool operator==(const RectOffset&, const RectOffset&) = default;

    static const char* GetTypeString() { return "RectOffset"; }
    static constexpr bool kMightContainReference = false;
    static constexpr size_t kMinStoredSize = 16;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

// What a style draws in one state: a background texture and a text colour.
struct GUIStyleState
{
    GUIStyleTextureReference background;
    ColorRGBAf textColor{0.0f, 0.0f, 0.0f, 1.0f};

    static const char* GetTypeString() { return "GUIStyleState"; }
    static constexpr size_t kMinStoredSize = 24;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(background, "m_Background");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

class GUIStyle
{
public:
    enum State
    {
        kNormal,
        kHover,
        kActive,
        kFocused,
        kOnNormal,
        kOnHover,
        kOnActive,
        kOnFocused,
        kStateCount
    };

    // Empty name, no backgrounds, black opaque text, everything zero except rich text and stretch width.
    GUIStyle() = default;

    EngineString m_Name;
    GUIStyleState m_States[kStateCount];
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    GUIStyleFontReference m_Font;
    int32_t m_Alignment = 0;
    bool m_WordWrap = false;
    bool m_RichText = true;
    int32_t m_TextClipping = 0;
    int32_t m_ImagePosition = 0;
    Vector2f m_ContentOffset;
    // Runtime clipping offset: not stored.
    Vector2f m_ClipOffset;
    float m_FixedWidth = 0.0f;
    float m_FixedHeight = 0.0f;
    int32_t m_FontSize = 0;
    int32_t m_FontStyle = 0;
    bool m_StretchWidth = true;
    bool m_StretchHeight = false;

    // Drawing (main thread, inside a repaint). Draw: the rect (the fixed sizes replacing its own) snapped
    // to pixels, nothing when it lies wholly above or below the visible rect, else the state's background
    // and the content. DrawWithControlID: the flags from the control's situation (hot control, keyboard
    // focus, mouse over the rect inside the clip area), and the tooltips.
    void Draw(GUIState& state, const Rectf& position, const GUIContent& content, bool isHover, bool isActive,
              bool on, bool hasKeyboardFocus) const;
    void DrawWithControlID(GUIState& state, const Rectf& position, const GUIContent& content, int32_t controlID,
                           bool on) const;
    const GUIStyleState& SelectState(const GUIState& state, bool isHover, bool isActive, bool on,
                                     bool hasKeyboardFocus) const;
    // The cached text mesh of the content's text laid out for the rect in the colour (null: no text, no
    // font, or an image-only style with word wrap).
    CachedTextMesh* GetTextMesh(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const;

    // Measuring (the managed layout's questions).
    Vector2f CalcSize(const GUIState& state, const GUIContent& content) const;
    float CalcHeight(const GUIState& state, const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIState& state, const GUIContent& content, float& minWidth, float& maxWidth) const;
    Vector2f GetCursorPixelPosition(const GUIState& state, const Rectf& rect, const GUIContent& content,
                                    int32_t index) const;
    float GetLineHeight() const;
    // m_Font when it resolves, else the GUI default font, else the built-in font; null (logged) without any.
    Font* GetCurrentFont() const;

    static const char* GetTypeString() { return "GUIStyle"; }
    static constexpr size_t kMinStoredSize = 4 + 8 * 24 + 4 * 16 + 8 + 12 + 4 + 8 + 8 + 8 + 4;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

template <class TransferFunction> void GUIStyle::Transfer(TransferFunction& transfer)
{
    static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",    "m_Active",
                                                         "m_Focused",  "m_OnNormal", "m_OnHover",
                                                         "m_OnActive", "m_OnFocused"};
    transfer.Transfer(m_Name, "m_Name");
    transfer.Align();
    for (int i = 0; i < kStateCount; ++i)
        transfer.Transfer(m_States[i], kStateNames[i]);
    transfer.Transfer(m_Border, "m_Border");
    transfer.Transfer(m_Margin, "m_Margin");
    transfer.Transfer(m_Padding, "m_Padding");
    transfer.Transfer(m_Overflow, "m_Overflow");
    transfer.Transfer(m_Font, "m_Font");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_WordWrap, "m_WordWrap");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    transfer.Transfer(m_TextClipping, "m_TextClipping");
    transfer.Transfer(m_ImagePosition, "m_ImagePosition");
    transfer.Transfer(m_ContentOffset, "m_ContentOffset");
    transfer.Transfer(m_FixedWidth, "m_FixedWidth");
    transfer.Transfer(m_FixedHeight, "m_FixedHeight");
    transfer.Transfer(m_StretchWidth, "m_StretchWidth");
    transfer.Transfer(m_StretchHeight, "m_StretchHeight");
    transfer.Align();
}
