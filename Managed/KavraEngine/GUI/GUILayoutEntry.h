#pragma once

// The automatic GUI layout's tree: GUILayoutOption (one sizing request), GUILayoutEntry (one rectangle to
// measure and place), GUILayoutGroup (a column or a row of children), GUIWordWrapSizer (an entry whose
// height follows its placed width) and GUIScrollGroup (a group whose content may be larger than itself).
// All widths are measured and placed before the heights. Single precision as the passes compute it: places
// rounded half to even, the running position unrounded. Spaces (entries of the space style) take no
// margins and are no neighbours. Main thread only.
//
// The virtual operations (margin, CalcWidth, CalcHeight, SetHorizontal, SetVertical, ApplyStyleSettings,
// ApplyOptions, and the text form) dispatch through the class records, so a subclass's override runs
// whichever type the caller holds.

#include <cstdint>

#include "Managed/KavraEngine/GUI/GUIContent.h"
#include "Managed/KavraEngine/GUI/GUIStyle.h"
#include "Managed/KavraEngine/GUI/RectOffset.h"
#include "Managed/KavraEngine/Math/Rect.h"
#include "Platform/Vantor/CoreLibrary/Collections.h"
#include "Platform/Vantor/VantorClasses.h"
#include "Platform/Vantor/VantorRef.h"

namespace kavraengine
{
struct GUILayoutOption : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUILayoutOption);
    enum class Type : int32_t
    {
        fixedWidth = 0,
        fixedHeight = 1,
        minWidth = 2,
        maxWidth = 3,
        minHeight = 4,
        maxHeight = 5,
        stretchWidth = 6,
        stretchHeight = 7,
        alignStart = 8,
        alignMiddle = 9,
        alignEnd = 10,
        alignJustify = 11,
        equalSize = 12,
        spacing = 13,
    };
    Type type;
    // A boxed float for the size kinds, a boxed 32-bit integer for the stretch and spacing kinds.
    vantor::Ref<vantor::Object> value;

    static GUILayoutOption* New(Type type, vantor::Object* value);
    // The value as the kind wants it: System.InvalidCastException for a box of the other kind,
    // System.NullReferenceException for none.
    float FloatValue() const;
    int32_t IntValue() const;
};

using GUILayoutOptions = vantor::ArrayOf<vantor::Ref<GUILayoutOption>>;

struct GUILayoutEntry : vantor::Object
{
    VANTOR_DECLARE_CLASS(GUILayoutEntry);
    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    Rect rect;
    int32_t stretchWidth;
    int32_t stretchHeight;
    vantor::Ref<GUIStyle> m_Style;

    static int32_t indent;

    // A null style becomes GUIStyle.none.
    static GUILayoutEntry* New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    // The style as given (null raises when its settings are applied), then the options.
    static GUILayoutEntry* New(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                               GUILayoutOptions* options);
    void Construct(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style);
    void Construct(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style,
                   GUILayoutOptions* options);

    GUIStyle* get_style() { return m_Style.ptr; }
    // Stores the style, then applies its settings.
    void set_style(GUIStyle* value);
    bool IsSpace() const;

    // Virtual operations.
    RectOffset* get_margin();
    void CalcWidth();
    void CalcHeight();
    void SetHorizontal(float x, float width);
    void SetVertical(float y, float height);
    void ApplyStyleSettings(GUIStyle* style);
    void ApplyOptions(GUILayoutOptions* options);
    vantor::ManagedString* ToString();

    // The entry's own implementations.
    RectOffset* EntryMargin();
    void EntrySetHorizontal(float x, float width);
    void EntrySetVertical(float y, float height);
    void EntryApplyStyleSettings(GUIStyle* style);
    void EntryApplyOptions(GUILayoutOptions* options);
    vantor::ManagedString* EntryToString();
};

struct GUILayoutGroup : GUILayoutEntry
{
    VANTOR_DECLARE_CLASS(GUILayoutGroup);
    vantor::Ref<vantor::List<vantor::Ref<GUILayoutEntry>>> entries;
    bool isVertical;
    bool resetCoords;
    float spacing;
    bool isWindow;
    int32_t windowID;
    int32_t cursor;
    int32_t stretchableCountX;
    int32_t stretchableCountY;
    bool keepsWidthPadding;
    bool keepsHeightPadding;
    float childMinWidth;
    float childMaxWidth;
    float childMinHeight;
    float childMaxHeight;
    vantor::Ref<RectOffset> ownMargin;

    static GUILayoutGroup* New();
    void Construct();

    void Add(GUILayoutEntry* entry);
    // The next recorded child; past the last, System.ArgumentException naming the cursor, the count and
    // the current event's raw type.
    GUILayoutEntry* GetNext();
    void ResetCursor() { cursor = 0; }

    // The group's implementations of the virtual operations.
    void GroupCalcWidth();
    void GroupCalcHeight();
    void GroupSetHorizontal(float x, float width);
    void GroupSetVertical(float y, float height);
    void GroupApplyStyleSettings(GUIStyle* style);
    void GroupApplyOptions(GUILayoutOptions* options);
    vantor::ManagedString* GroupToString();

private:
    bool IsStyled() const;
};

struct GUIWordWrapSizer : GUILayoutEntry
{
    VANTOR_DECLARE_CLASS(GUIWordWrapSizer);
    vantor::Ref<GUIContent> content;
    float forcedMinHeight;
    float forcedMaxHeight;

    static GUIWordWrapSizer* New(GUIStyle* style, GUIContent* content, GUILayoutOptions* options);
    void Construct(GUIStyle* style, GUIContent* content, GUILayoutOptions* options);
    void SizerCalcWidth();
    void SizerCalcHeight();
};

struct GUIScrollGroup : GUILayoutGroup
{
    VANTOR_DECLARE_CLASS(GUIScrollGroup);
    float calcMinWidth;
    float calcMaxWidth;
    float calcMinHeight;
    float calcMaxHeight;
    float clientWidth;
    float clientHeight;
    bool allowHorizontalScroll;
    bool allowVerticalScroll;
    bool needsHorizontalScrollbar;
    bool needsVerticalScrollbar;
    vantor::Ref<GUIStyle> horizontalScrollbar;
    vantor::Ref<GUIStyle> verticalScrollbar;

    static GUIScrollGroup* New();
    void Construct();
    void ScrollCalcWidth();
    void ScrollSetHorizontal(float x, float width);
    void ScrollCalcHeight();
    void ScrollSetVertical(float y, float height);
};
} // namespace kavraengine

VANTOR_DECLARE_ENUM(kavraengine::GUILayoutOption::Type);
