#pragma once

// KavraEngine.GUIStyle and GUIStyleState: how GUI content looks, the managed face of a native style held
// in the first field (which script field serialization reads and fills). All drawing and measuring happen
// in the engine's GUI core.
//
// Ownership: a style owns its native style (made by its constructor, freed by its finaliser). The state
// and offset wrappers a style hands out are made on first use and kept; they point into the style's record,
// keep the style alive and free nothing. A state made on its own owns a native state of its own.

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Math/Color.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Managed/KavraEngine/Math/Vector2.h"
#include "Managed/KavraEngine/Rendering/Texture.h"
#include "Managed/KavraEngine/Text/Font.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUIStyle;

struct GUIStyleState : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIStyleState);
    void* nativePtr;
    vantor::Ref<GUIStyle> sourceStyle;
    vantor::Ref<Texture2D> cachedBackground;

    static GUIStyleState* New();
    static GUIStyleState* NewInStyle(GUIStyle* sourceStyle, void* source);
    void Construct();
    void ConstructInStyle(GUIStyle* sourceStyle, void* source);
    void Finalize();

    // Read from the native state on every call (and cached).
    Texture2D* get_background();
    void set_background(Texture2D* value);
    void set_textColor(Color value);
    Texture2D* GetBackgroundInternal();
};

struct GUIStyle : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUIStyle);
    static constexpr int kStateCount = 8;
    static constexpr int kOffsetCount = 4;

    void* nativePtr;
    vantor::Ref<GUIStyleState> m_States[kStateCount];
    // Border, padding, margin, overflow (native offsets 0, 2, 1, 3).
    vantor::Ref<RectOffset> m_Offsets[kOffsetCount];
    vantor::Ref<Font> cachedFont;

    static vantor::Ref<GUIStyle> s_None;

    static GUIStyle* New();
    void Construct();
    void Finalize();

    vantor::ManagedString* get_name();
    void set_name(vantor::ManagedString* value);
    // Index 0 to 7: normal, hover, active, focused, on normal, on hover, on active, on focused.
    GUIStyleState* GetStyleState(int32_t index);
    // Made on first use, then the cached offset (the layout passes read these for every entry).
    RectOffset* get_border() { return m_Offsets[0].ptr != nullptr ? m_Offsets[0].ptr : CachedOffset(0, 0); }
    RectOffset* get_padding() { return m_Offsets[1].ptr != nullptr ? m_Offsets[1].ptr : CachedOffset(1, 2); }
    RectOffset* get_margin() { return m_Offsets[2].ptr != nullptr ? m_Offsets[2].ptr : CachedOffset(2, 1); }
    int32_t get_imagePosition();
    void set_alignment(int32_t value);
    bool get_wordWrap();
    void set_contentOffset(Vector2 value);
    float get_fixedWidth();
    float get_fixedHeight();
    bool get_stretchWidth();
    void set_stretchWidth(bool value);
    bool get_stretchHeight();
    void set_stretchHeight(bool value);
    Font* get_font() { return cachedFont.ptr; }
    void set_font(Font* value);
    // The native line height rounded to the nearest integer, ties to even.
    float get_lineHeight();
    bool get_heightDependsOnWidth();

    void Draw(Rect position, GUIContent* content, bool isHover, bool isActive, bool on, bool hasKeyboardFocus);
    void Draw(Rect position, GUIContent* content, int32_t controlID, bool on = false);
    Vector2 GetCursorPixelPosition(Rect position, GUIContent* content, int32_t cursorStringIndex);
    Vector2 CalcSize(GUIContent* content);
    float CalcHeight(GUIContent* content, float width);
    void CalcMinMaxWidth(GUIContent* content, float* minWidth, float* maxWidth);

    static GUIStyle* get_none();
    static void SetDefaultFont(Font* font);
    void RefreshReferences();
    vantor::ManagedString* ToString();
    // The string conversion: the current skin's style of that name (the error style without a skin).
    static GUIStyle* FromName(vantor::ManagedString* name);

private:
    RectOffset* CachedOffset(int slot, int32_t nativeIndex);
};

// Ties to even, as the runtime's Math.Round.
float RoundHalfToEven(float value);
} // namespace kavraengine
