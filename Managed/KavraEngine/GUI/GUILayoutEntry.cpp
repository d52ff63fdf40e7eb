/*
 * Lays out a tree of entries: groups measure their children, then share out the space they are
 * given. The passes depend on each other in the order CalcWidth, SetHorizontal, CalcHeight,
 * SetVertical, because a wrapped text's height needs the width already set and a scroll group's
 * height needs to know whether a horizontal bar takes room. The plainly named methods make managed
 * virtual calls; those prefixed Entry, Group, Sizer or Scroll are the implementations that the
 * class records bind to them. GetNext then hands the entries out in the order they were added.
 */
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"

#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/Math/Mathf.h"
#include "Platform/Vantor/CoreLibrary/CoreLibrary.h"
#include "Platform/Vantor/VantorException.h"
#include "Platform/Vantor/VantorObjects.h"

namespace kavraengine
{
using vantor::ManagedString;
using vantor::Method;
using vantor::Ref;

namespace
{
// Pieces of the message GetNext raises. With the cursor at 2 in a group of 2 it begins: Getting
// control 2's position in a group with only 2 controls when doing, followed by the event type and
// the last piece.
constexpr const char* kGetNextBefore = "Getting control ";
constexpr const char* kGetNextCount = "'s position in a group with only ";
constexpr const char* kGetNextEvent = " controls when doing ";
constexpr const char* kGetNextAfter = ": the GUI callback took another path than in the layout event.";
constexpr const char* kIndentUnit = " ";
constexpr const char* kNoStyle = "NULL";
constexpr const char* kStretchMarker = "*";

// t clamped to [0, 1] by the passes' clamp (not a number stays not a number), then a + (b - a) t.
float Lerp(float a, float b, float t)
{
    return a + (b - a) * Mathf::Clamp(t, 0.0f, 1.0f);
}

// The sum of two sides as an offset's horizontal and vertical give it (wrapping as managed integers do),
// from sides already read for the pass.
int32_t SideSum(int32_t a, int32_t b)
{
    // The addition is done on unsigned values because signed overflow is undefined in C++.
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Looks the method up on GUILayoutEntry, and CallVirtual then runs the override of the object's
// own class. The callers keep the result in a function static, so the search by name runs once per
// method. Name and parameter count have to match the class record further down.
const Method* EntryMethod(const char* name, int parameters)
{
    return vantor::FindMethod(vantor::ClassOf<GUILayoutEntry>(), name, parameters);
}

vantor::Object* BoxSingle(float value)
{
    return vantor::Box(value);
}
} // namespace

// GUILayoutOption ---------------------------------------------------------------------------------------

GUILayoutOption* GUILayoutOption::New(Type type, vantor::Object* value)
{
    Ref<GUILayoutOption> option = vantor::New<GUILayoutOption>();
    option->type = type;
    option->value = value;
    return option.Get();
}

// The box has to hold the type that is read out of it: the passes read the fixed, min and max
// sizes as float, and the stretch and spacing options as int32_t.
float GUILayoutOption::FloatValue() const
{
    return vantor::UnboxAs<float>(value.ptr);
}

int32_t GUILayoutOption::IntValue() const
{
    return vantor::UnboxAs<int32_t>(value.ptr);
}

// GUILayoutEntry ----------------------------------------------------------------------------------------

int32_t GUILayoutEntry::indent = 0;

GUILayoutEntry* GUILayoutEntry::New(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    Ref<GUILayoutEntry> entry = vantor::New<GUILayoutEntry>();
    entry->Construct(minW, maxW, minH, maxH, style);
    return entry.Get();
}

GUILayoutEntry* GUILayoutEntry::New(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                                    GUILayoutOptions* options)
{
    Ref<GUILayoutEntry> entry = vantor::New<GUILayoutEntry>();
    entry->Construct(minW, maxW, minH, maxH, style, options);
    return entry.Get();
}

void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style)
{
    rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // A null style becomes the shared empty style, so the passes can read m_Style without a test.
    // set_style ends in the virtual ApplyStyleSettings, so a derived class must have ready
    // whatever its override writes to before it calls this.
    set_style(style != nullptr ? style : GUIStyle::get_none());
}

void GUILayoutEntry::Construct(float minW, float maxW, float minH, float maxH, GUIStyle* style,
                               GUILayoutOptions* options)
{
    rect = Rect{0.0f, 0.0f, 0.0f, 0.0f};
    minWidth = minW;
    maxWidth = maxW;
    minHeight = minH;
    maxHeight = maxH;
    // Style first, options after: the style sets the stretch values and an option such as
    // fixedWidth then clears them, which the other order would undo. Null is not replaced by the
    // empty style here, and applying it raises the null-reference error.
    set_style(style);
    ApplyOptions(options);
}

void GUILayoutEntry::set_style(GUIStyle* value)
{
    m_Style = value;
    ApplyStyleSettings(value);
}

bool GUILayoutEntry::IsSpace() const
{
    return GUILayoutUtility::IsSpaceStyle(m_Style.ptr);
}

// A plain entry answers with its style's margin, a group with its ownMargin, which the calc passes
// may rewrite. A parent therefore reads it after the child's calc pass for the same axis.
RectOffset* GUILayoutEntry::get_margin()
{
    static const Method* s_Method = EntryMethod("get_margin", 0);
    return static_cast<RectOffset*>(vantor::CallVirtual<vantor::Object*>(s_Method, this));
}

void GUILayoutEntry::CalcWidth()
{
    static const Method* s_Method = EntryMethod("CalcWidth", 0);
    vantor::CallVirtual<void>(s_Method, this);
}

void GUILayoutEntry::CalcHeight()
{
    static const Method* s_Method = EntryMethod("CalcHeight", 0);
    vantor::CallVirtual<void>(s_Method, this);
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    static const Method* s_Method = EntryMethod("SetHorizontal", 2);
    vantor::CallVirtual<void>(s_Method, this, x, width);
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    static const Method* s_Method = EntryMethod("SetVertical", 2);
    vantor::CallVirtual<void>(s_Method, this, y, height);
}

void GUILayoutEntry::ApplyStyleSettings(GUIStyle* style)
{
    static const Method* s_Method = EntryMethod("ApplyStyleSettings", 1);
    vantor::CallVirtual<void>(s_Method, this, static_cast<vantor::Object*>(style));
}

void GUILayoutEntry::ApplyOptions(GUILayoutOptions* options)
{
    static const Method* s_Method = EntryMethod("ApplyOptions", 1);
    vantor::CallVirtual<void>(s_Method, this, static_cast<vantor::Object*>(options));
}

ManagedString* GUILayoutEntry::ToString()
{
    return vantor::ObjectToString(this);
}

RectOffset* GUILayoutEntry::EntryMargin()
{
    return Ref<GUIStyle>(m_Style)->get_margin();
}

void GUILayoutEntry::EntrySetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutEntry::EntrySetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

// A fixed size in the style wins over its stretch setting: a fixedWidth of 80 with stretchWidth
// true gives a stretchWidth of 0 here.
void GUILayoutEntry::EntryApplyStyleSettings(GUIStyle* style)
{
    Ref<GUIStyle> s(style);
    stretchWidth = s->get_fixedWidth() == 0.0f && s->get_stretchWidth() ? 1 : 0;
    stretchHeight = s->get_fixedHeight() == 0.0f && s->get_stretchHeight() ? 1 : 0;
    m_Style = style;
}

// Options are applied in array order, so a later one works on what an earlier one left. On an
// entry with zero sizes, minWidth 50 then maxWidth 30 gives 50 and 50, then 30 and 30; the other
// way round both end at 50. Null leaves the entry unchanged.
void GUILayoutEntry::EntryApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
        return;
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        Ref<GUILayoutOption> option = options->Elements()[i];
        switch (option->type)
        {
        // Equal min and max leave nothing to interpolate between, and a stretch of zero takes no
        // share of spare space.
        case GUILayoutOption::Type::fixedWidth:
            minWidth = maxWidth = option->FloatValue();
            stretchWidth = 0;
            break;
        case GUILayoutOption::Type::fixedHeight:
            minHeight = maxHeight = option->FloatValue();
            stretchHeight = 0;
            break;
        // A max that is not set is zero, so a lone minWidth sets it too: 50 on a new entry gives a
        // max of 50 as well. A group with children then treats its max as given and does not
        // stretch.
        case GUILayoutOption::Type::minWidth:
            minWidth = option->FloatValue();
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        // The stretch has to go as well, because the set passes skip the clamp to maxWidth for a
        // child that stretches.
        case GUILayoutOption::Type::maxWidth:
            maxWidth = option->FloatValue();
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOption::Type::minHeight:
            minHeight = option->FloatValue();
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOption::Type::maxHeight:
            maxHeight = option->FloatValue();
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        // The value is a weight, not just a flag: spare width is handed out per unit, so 2
        // receives twice as much as 1. Placed after a fixed or max width, this option turns
        // stretching back on.
        case GUILayoutOption::Type::stretchWidth:
            stretchWidth = option->IntValue();
            break;
        case GUILayoutOption::Type::stretchHeight:
            stretchHeight = option->IntValue();
            break;
        // The align types and equalSize have no effect on an entry; spacing is picked up by the
        // group's own pass.
        default:
            break;
        }
    }
    // Settles sizes that came into the entry out of order, such as a min of 80 and a max of 60
    // with options that leave the width alone: the max becomes 80. A zero max stays, since it
    // means not set.
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

// The twelve arguments fill the places {0} to {11} in order, so the two must be changed together.
// The rectangle prints as its edges: x 10 with width 100 reads as 10 - 110. klass is the object's
// own class, so a derived entry prints its own name.
ManagedString* GUILayoutEntry::EntryToString()
{
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    for (int32_t i = 0; i < indent; ++i)
        text->AppendUtf8(kIndentUnit);
    vantor::Object* arguments[] = {
        m_Style.ptr != nullptr ? static_cast<vantor::Object*>(m_Style->get_name())
                               : static_cast<vantor::Object*>(vantor::StringNew(kNoStyle)),
        vantor::StringNew(klass->name),
        BoxSingle(rect.x),
        BoxSingle(rect.x + rect.width),
        BoxSingle(rect.y),
        BoxSingle(rect.y + rect.height),
        BoxSingle(minWidth),
        BoxSingle(maxWidth),
        vantor::StringNew(stretchWidth != 0 ? kStretchMarker : ""),
        BoxSingle(minHeight),
        BoxSingle(maxHeight),
        vantor::StringNew(stretchHeight != 0 ? kStretchMarker : ""),
    };
    vantor::ManagedArray* array = vantor::ArrayNew(vantor::ClassOf<vantor::Object>(), 12);
    for (int32_t i = 0; i < 12; ++i)
        vantor::ArraySetReference(array, i, arguments[i]);
    text->Append(vantor::StringFormat("{0} {1} [{2} - {3}] x [{4} - {5}]   w: {6} - {7}{8}   h: {9} - {10}{11}",
                                      array));
    return text->ToManagedString();
}

// GUILayoutGroup ----------------------------------------------------------------------------------------

GUILayoutGroup* GUILayoutGroup::New()
{
    Ref<GUILayoutGroup> group = vantor::New<GUILayoutGroup>();
    group->Construct();
    return group.Get();
}

void GUILayoutGroup::Construct()
{
    entries = vantor::List<Ref<GUILayoutEntry>>::New();
    isVertical = true;
    resetCoords = false;
    spacing = 0.0f;
    isWindow = false;
    windowID = -1;
    cursor = 0;
    // These counts and the child sizes below keep their starting 100 until a calc pass with at
    // least one child replaces them.
    stretchableCountX = stretchableCountY = 100;
    keepsWidthPadding = keepsHeightPadding = false;
    childMinWidth = childMaxWidth = childMinHeight = childMaxHeight = 100.0f;
    // Has to exist before the base Construct runs, because that reaches GroupApplyStyleSettings
    // through set_style, which writes into ownMargin.
    ownMargin = RectOffset::New();
    GUILayoutEntry::Construct(0.0f, 0.0f, 0.0f, 0.0f, GUIStyle::get_none());
}

void GUILayoutGroup::Add(GUILayoutEntry* entry)
{
    entries->Add(entry);
}

// The cursor moves on success alone. In a group of 2 the third call finds it at 2 and raises, and
// so does a further call. The callback must therefore ask for no more controls than it added
// during layout.
GUILayoutEntry* GUILayoutGroup::GetNext()
{
    if (cursor < entries->Count())
        return entries->At(cursor++).ptr;
    Event* current = Event::get_current();
    Ref<ManagedString> type =
        current != nullptr ? vantor::ObjectToString(vantor::Box(static_cast<EventType>(current->get_rawType())))
                           : vantor::StringNew("(no event)");
    char typeText[64];
    vantor::RaiseArgumentException("%s%d%s%d%s%s%s", kGetNextBefore, cursor, kGetNextCount, entries->Count(),
                                   kGetNextEvent, vantor::StringToUtf8(type.ptr, typeText, sizeof(typeText)),
                                   kGetNextAfter);
}

// Compares identity, not content: a separate style with no settings still counts as styled. The
// answer decides whether the group applies its padding or lets the children's margins through to
// its parent.
bool GUILayoutGroup::IsStyled() const
{
    return m_Style.ptr != GUIStyle::get_none();
}

// Copies the four values and does not keep the style's own RectOffset. The calc passes of an
// unstyled group write the children's margins into ownMargin, and a shared object would carry that
// change into the style.
void GUILayoutGroup::GroupApplyStyleSettings(GUIStyle* style)
{
    EntryApplyStyleSettings(style);
    Ref<RectOffset> margin = Ref<GUIStyle>(style)->get_margin();
    ownMargin->set_left(margin->get_left());
    ownMargin->set_right(margin->get_right());
    ownMargin->set_top(margin->get_top());
    ownMargin->set_bottom(margin->get_bottom());
}

// The entry's handling of sizes and stretch comes first; the loop then goes over the same options
// for what concerns a group, such as the spacing between children.
void GUILayoutGroup::GroupApplyOptions(GUILayoutOptions* options)
{
    if (options == nullptr)
        return;
    EntryApplyOptions(options);
    for (int32_t i = 0; i < options->Count(); ++i)
    {
        Ref<GUILayoutOption> option = options->Elements()[i];
        switch (option->type)
        {
        case GUILayoutOption::Type::fixedWidth:
        case GUILayoutOption::Type::minWidth:
        case GUILayoutOption::Type::maxWidth:
            keepsHeightPadding = true;
            break;
        case GUILayoutOption::Type::fixedHeight:
        case GUILayoutOption::Type::minHeight:
        case GUILayoutOption::Type::maxHeight:
            keepsWidthPadding = true;
            break;
        case GUILayoutOption::Type::spacing:
            spacing = float(option->IntValue());
            break;
        default:
            break;
        }
    }
}

// Measures the children first and derives the group's own sizes from theirs. A vertical group is
// as wide as its widest child counted with margins, while a horizontal one adds its children up.
// The child totals and the stretch count stay behind for GroupSetHorizontal, which divides the
// width by them.
void GUILayoutGroup::GroupCalcWidth()
{
    Ref<GUIStyle> style = m_Style;
    Ref<RectOffset> pad = style->get_padding();
    const int32_t count = entries->Count();
    if (count == 0)
    {
        // With no children the padding alone gives both sizes, and the child totals keep their
        // former values.
        maxWidth = minWidth = float(pad->get_horizontal());
        return;
    }
    int32_t leftMin = 0;
    int32_t rightMin = 0;
    childMinWidth = 0.0f;
    childMaxWidth = 0.0f;
    stretchableCountX = 0;
    bool first = true;
    if (isVertical)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = entries->At(i);
            // Measure before reading the margin: an unstyled child group rewrites its ownMargin
            // during this call, and its earlier margin would give a wrong total.
            child->CalcWidth();
            Ref<RectOffset> m = child->get_margin();
            if (!child->IsSpace())
            {
                const int32_t left = m->get_left();
                const int32_t right = m->get_right();
                // The first child that is not a space supplies the starting value. Starting the
                // minimum from zero would hold it at zero for positive margins.
                leftMin = first ? left : Mathf::Min(left, leftMin);
                rightMin = first ? right : Mathf::Min(right, rightMin);
                const float horizontal = float(SideSum(left, right));
                childMinWidth = Mathf::Max(child->minWidth + horizontal, childMinWidth);
                childMaxWidth = Mathf::Max(child->maxWidth + horizontal, childMaxWidth);
                first = false;
            }
            // A space adds no width to a vertical group, yet its stretch weight counts.
            stretchableCountX += child->stretchWidth;
        }
        // Takes off the margins that the children have in common, which come back below as padding
        // or as the group's own margin. Child A of width 100 with margins 4 and 4 needs 108, child
        // B of width 80 with 10 and 20 needs 110; the larger, less the smallest margins 4 and 4,
        // is 102.
        childMinWidth -= float(leftMin + rightMin);
        childMaxWidth -= float(leftMin + rightMin);
    }
    else
    {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = entries->At(i);
            child->CalcWidth();
            Ref<RectOffset> m = child->get_margin();
            if (!child->IsSpace())
            {
                // Facing margins overlap, so the gap is the larger of the two and not their sum.
                // Children of 50 and 30 with spacing 2, a right margin of 4 and a left one of 6
                // give 52 + 6 + 32, and taking off the last spacing after the loop leaves 88.
                const int32_t gap = first ? 0 : Mathf::Max(lastMargin, m->get_left());
                childMinWidth += float(gap) + (child->minWidth + spacing);
                childMaxWidth += float(gap) + (child->maxWidth + spacing);
                lastMargin = m->get_right();
                first = false;
            }
            else
            {
                // A space adds its bare size without margin or spacing. lastMargin stays as it
                // was, so the margin before the space is still compared with that of the next
                // child.
                childMinWidth += child->minWidth;
                childMaxWidth += child->maxWidth;
            }
            stretchableCountX += child->stretchWidth;
        }
        childMinWidth -= spacing;
        childMaxWidth -= spacing;
        // The outer margins were left out of the sum, which counted the gaps between children
        // alone.
        leftMin = entries->At(0)->get_margin()->get_left();
        rightMin = lastMargin;
    }
    float leftPad = 0.0f;
    float rightPad = 0.0f;
    // A styled group merges the children's outer margins into its padding by taking the larger; an
    // unstyled one offers them to its parent as its own margin. With the 102 of the vertical
    // example and padding 6 on both sides, the styled group needs 6 + 102 + 6 = 114, the unstyled
    // one 102 with margins 4 and 4.
    if (IsStyled() || keepsWidthPadding)
    {
        leftPad = float(Mathf::Max(pad->get_left(), leftMin));
        rightPad = float(Mathf::Max(pad->get_right(), rightMin));
    }
    else
    {
        ownMargin->set_left(leftMin);
        ownMargin->set_right(rightMin);
    }
    // minWidth may already hold an option's value, which the content can raise but not lower.
    minWidth = Mathf::Max(minWidth, leftPad + childMinWidth + rightPad);
    // A zero max means that no option gave one. The group then takes its max from the content and
    // adds the children's stretch weights to its own, so that stretching deep in the tree reaches
    // the parent. A given max turns stretching off.
    if (maxWidth == 0.0f)
    {
        stretchWidth += stretchableCountX + (style->get_stretchWidth() ? 1 : 0);
        maxWidth = leftPad + childMaxWidth + rightPad;
    }
    else
        stretchWidth = 0;
    maxWidth = Mathf::Max(maxWidth, minWidth);
    // The style's fixed width comes last so that it overrides both the options and the content.
    if (style->get_fixedWidth() != 0.0f)
    {
        maxWidth = minWidth = style->get_fixedWidth();
        stretchWidth = 0;
    }
}

// Follows GroupCalcWidth with the axes exchanged: a vertical group adds up heights and gaps, a
// horizontal one takes its tallest child. The widths must be set by now, because a word-wrapped
// child measures its text at rect.width.
void GUILayoutGroup::GroupCalcHeight()
{
    Ref<GUIStyle> style = m_Style;
    Ref<RectOffset> pad = style->get_padding();
    const int32_t count = entries->Count();
    if (count == 0)
    {
        maxHeight = minHeight = float(pad->get_vertical());
        return;
    }
    int32_t topMin = 0;
    int32_t bottomMin = 0;
    childMinHeight = 0.0f;
    childMaxHeight = 0.0f;
    stretchableCountY = 0;
    bool first = true;
    if (isVertical)
    {
        int32_t lastMargin = 0;
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = entries->At(i);
            // As in the width pass, this may change the child's margin, so the margin is read
            // after it.
            child->CalcHeight();
            Ref<RectOffset> m = child->get_margin();
            if (!child->IsSpace())
            {
                const int32_t gap = first ? 0 : Mathf::Max(m->get_top(), lastMargin);
                childMinHeight += float(gap) + (child->minHeight + spacing);
                childMaxHeight += float(gap) + (child->maxHeight + spacing);
                lastMargin = m->get_bottom();
                first = false;
            }
            else
            {
                childMinHeight += child->minHeight;
                childMaxHeight += child->maxHeight;
            }
            stretchableCountY += child->stretchHeight;
        }
        childMinHeight -= spacing;
        childMaxHeight -= spacing;
        topMin = entries->At(0)->get_margin()->get_top();
        bottomMin = lastMargin;
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
        {
            Ref<GUILayoutEntry> child = entries->At(i);
            child->CalcHeight();
            Ref<RectOffset> m = child->get_margin();
            if (!child->IsSpace())
            {
                if (first)
                {
                    topMin = m->get_top();
                    bottomMin = m->get_bottom();
                }
                else
                {
                    topMin = Mathf::Min(m->get_top(), topMin);
                    bottomMin = Mathf::Min(m->get_bottom(), bottomMin);
                }
                // The heights are compared without margins here; the smallest top and bottom
                // margins come in below, as padding or as the group's own margin.
                childMinHeight = Mathf::Max(child->minHeight, childMinHeight);
                childMaxHeight = Mathf::Max(child->maxHeight, childMaxHeight);
                first = false;
            }
            stretchableCountY += child->stretchHeight;
        }
    }
    float topPad = 0.0f;
    float bottomPad = 0.0f;
    if (IsStyled() || keepsHeightPadding)
    {
        // A top padding of 5 over a smallest child margin of 8 gives 8, so the two overlap and do
        // not add.
        topPad = float(Mathf::Max(pad->get_top(), topMin));
        bottomPad = float(Mathf::Max(pad->get_bottom(), bottomMin));
    }
    else
    {
        ownMargin->set_top(topMin);
        ownMargin->set_bottom(bottomMin);
    }
    minHeight = Mathf::Max(minHeight, topPad + childMinHeight + bottomPad);
    if (maxHeight == 0.0f)
    {
        stretchHeight += stretchableCountY + (style->get_stretchHeight() ? 1 : 0);
        maxHeight = topPad + childMaxHeight + bottomPad;
    }
    else
        stretchHeight = 0;
    maxHeight = Mathf::Max(maxHeight, minHeight);
    if (style->get_fixedHeight() != 0.0f)
    {
        maxHeight = minHeight = style->get_fixedHeight();
        stretchHeight = 0;
    }
}

// Works from the totals that GroupCalcWidth left, so that pass must come first. A vertical group
// offers its width to each child in turn, less margins; a horizontal one divides it among them.
void GUILayoutGroup::GroupSetHorizontal(float x, float width)
{
    EntrySetHorizontal(x, width);
    // Comes after the group's own rectangle is stored: rect keeps the outer x, while the children
    // are placed from zero, in the group's own coordinates.
    if (resetCoords)
        x = 0.0f;
    Ref<RectOffset> pad = Ref<GUIStyle>(m_Style)->get_padding();
    const int32_t count = entries->Count();
    if (isVertical)
    {
        if (IsStyled())
        {
            const int32_t padLeft = count != 0 ? pad->get_left() : 0;
            const int32_t padRight = count != 0 ? pad->get_right() : 0;
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<GUILayoutEntry> child = entries->At(i);
                Ref<RectOffset> m = child->get_margin();
                // Margin and padding overlap on each side. With width 200, padding 5 and 5 and
                // child margins 10 and 3, the child starts at x + 10 and is offered 200 - 5 - 10 =
                // 185; if it does not stretch and its maxWidth is 120, it gets 120.
                const float leftMar = float(Mathf::Max(m->get_left(), padLeft));
                const float thisWidth = width - float(Mathf::Max(m->get_right(), padRight)) - leftMar;
                child->SetHorizontal(x + leftMar, child->stretchWidth != 0
                                                      ? thisWidth
                                                      : Mathf::Clamp(thisWidth, child->minWidth, child->maxWidth));
            }
        }
        else
        {
            Ref<RectOffset> g = ownMargin;
            const float gLeft = float(g->get_left());
            const float gHorizontal = float(g->get_horizontal());
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<GUILayoutEntry> child = entries->At(i);
                Ref<RectOffset> m = child->get_margin();
                const int32_t left = m->get_left();
                // The parent has already set the group in by ownMargin, so that margin is added
                // back before the child's own is taken off. In the example of 102 with margins 4
                // and 4 placed at x 4, child B with 10 and 20 gets 110 - 30 = 80 at x 10.
                const float w = (gHorizontal + width) - float(SideSum(left, m->get_right()));
                child->SetHorizontal((x - gLeft) + float(left),
                                     child->stretchWidth != 0 ? w : Mathf::Clamp(w, child->minWidth, child->maxWidth));
            }
        }
        return;
    }
    if (IsStyled())
    {
        int32_t leftMar = pad->get_left();
        int32_t rightMar = pad->get_right();
        if (count != 0)
        {
            // The outer margins overlap with the padding as they did in GroupCalcWidth; placing
            // has to take off what measuring added.
            leftMar = Mathf::Max(leftMar, entries->At(0)->get_margin()->get_left());
            rightMar = Mathf::Max(rightMar, entries->At(count - 1)->get_margin()->get_right());
        }
        x += float(leftMar);
        width -= float(rightMar + leftMar);
    }
    width -= spacing * float(count - 1);
    // Tells how far the children grow from min to max. With totals of 100 and 200 and a width of
    // 150, t is 0.5, and a child with 40 and 80 gets 60. Equal totals would divide by zero, so
    // they take 0; below the min total t stays 0 and the children keep their min widths.
    const float t = childMinWidth == childMaxWidth
                        ? 0.0f
                        : Mathf::Clamp((width - childMinWidth) / (childMaxWidth - childMinWidth), 0.0f, 1.0f);
    // Width beyond the max total goes out by stretch weight: 260 against a max of 200 with a count
    // of 3 gives 20 per unit. A count of zero leaves the rest empty and avoids the division.
    const float perItem = width > childMaxWidth && stretchableCountX > 0
                              ? (width - childMaxWidth) / float(stretchableCountX)
                              : 0.0f;
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutEntry> child = entries->At(i);
        const float thisWidth = Lerp(child->minWidth, child->maxWidth, t) + perItem * float(child->stretchWidth);
        if (!child->IsSpace())
        {
            Ref<RectOffset> m = child->get_margin();
            // The first child's left margin is already covered by the padding or by the group's
            // own margin, so it adds nothing here.
            x += float(Mathf::Max(first ? 0 : m->get_left(), lastMargin));
            lastMargin = m->get_right();
            first = false;
        }
        // The child gets whole numbers, but x runs on unrounded so that the errors do not add up.
        // Three children 33.4 wide, with no gaps from x 0, are placed at 0, 33 and 67. Halves go
        // to the even number: 2.5 becomes 2.
        child->SetHorizontal(RoundHalfToEven(x), RoundHalfToEven(thisWidth));
        x += thisWidth + spacing;
    }
}

// Follows GroupSetHorizontal with the axes exchanged and needs the totals of GroupCalcHeight. Here
// a horizontal group offers its height to the children in turn and a vertical one divides it.
void GUILayoutGroup::GroupSetVertical(float y, float height)
{
    EntrySetVertical(y, height);
    const int32_t count = entries->Count();
    // Leaving here keeps the reads of the first and last entry further down within the list.
    if (count == 0)
        return;
    if (resetCoords)
        y = 0.0f;
    Ref<RectOffset> pad = Ref<GUIStyle>(m_Style)->get_padding();
    if (!isVertical)
    {
        if (IsStyled())
        {
            const int32_t padTop = pad->get_top();
            const int32_t padBottom = pad->get_bottom();
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<GUILayoutEntry> child = entries->At(i);
                Ref<RectOffset> m = child->get_margin();
                // With height 60, padding 5 and 5 and child margins 8 and 2, the child starts at y
                // + 8 and is offered 60 - 5 - 8 = 47.
                const float topMar = float(Mathf::Max(m->get_top(), padTop));
                const float thisHeight = height - float(Mathf::Max(m->get_bottom(), padBottom)) - topMar;
                child->SetVertical(y + topMar, child->stretchHeight != 0
                                                   ? thisHeight
                                                   : Mathf::Clamp(thisHeight, child->minHeight, child->maxHeight));
            }
        }
        else
        {
            Ref<RectOffset> g = ownMargin;
            const float gTop = float(g->get_top());
            const float gVertical = float(g->get_vertical());
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<GUILayoutEntry> child = entries->At(i);
                Ref<RectOffset> m = child->get_margin();
                const int32_t top = m->get_top();
                // The group's own vertical margin is added back before the child's is taken off,
                // as for the width, so children with unlike margins still line up.
                const float h = (gVertical + height) - float(SideSum(top, m->get_bottom()));
                child->SetVertical((y - gTop) + float(top),
                                   child->stretchHeight != 0 ? h : Mathf::Clamp(h, child->minHeight, child->maxHeight));
            }
        }
        return;
    }
    if (IsStyled())
    {
        int32_t topMar = pad->get_top();
        int32_t bottomMar = pad->get_bottom();
        topMar = Mathf::Max(topMar, entries->At(0)->get_margin()->get_top());
        bottomMar = Mathf::Max(bottomMar, entries->At(count - 1)->get_margin()->get_bottom());
        y += float(topMar);
        height -= float(bottomMar + topMar);
    }
    // Three children with spacing 4 take 8 off; what is left covers the children and the gaps from
    // their margins.
    height -= spacing * float(count - 1);
    // With totals of 40 and 80 and a height of 50, t is 0.25, and a child with 10 and 30 gets 15.
    const float t = childMinHeight == childMaxHeight
                        ? 0.0f
                        : Mathf::Clamp((height - childMinHeight) / (childMaxHeight - childMinHeight), 0.0f, 1.0f);
    // A height 30 above the max total with a stretch count of 3 gives 10 per unit, so a child of
    // weight 2 ends 20 above its maxHeight.
    const float perItem = height > childMaxHeight && stretchableCountY > 0
                              ? (height - childMaxHeight) / float(stretchableCountY)
                              : 0.0f;
    int32_t lastMargin = 0;
    bool first = true;
    for (int32_t i = 0; i < count; ++i)
    {
        Ref<GUILayoutEntry> child = entries->At(i);
        const float thisHeight =
            Lerp(child->minHeight, child->maxHeight, t) + perItem * float(child->stretchHeight);
        if (!child->IsSpace())
        {
            Ref<RectOffset> m = child->get_margin();
            y += float(Mathf::Max(first ? 0 : m->get_top(), lastMargin));
            lastMargin = m->get_bottom();
            first = false;
        }
        // Rounded for the child alone; y goes on with the exact height, as x does in
        // GroupSetHorizontal.
        child->SetVertical(RoundHalfToEven(y), RoundHalfToEven(thisHeight));
        y += thisHeight + spacing;
    }
}

// Prints the group's own line, then its children between braces. The children go through the
// virtual ToString, so nested groups print their contents in the same way, four spaces further in.
ManagedString* GUILayoutGroup::GroupToString()
{
    Ref<vantor::StringBuilder> text = vantor::StringBuilder::New();
    for (int32_t i = 0; i < indent; ++i)
        text->AppendUtf8(kIndentUnit);
    // The indent has just been written, and EntryToString would write it again, so it runs with
    // zero. The field is static, hence the value is put back before the children are printed.
    const int32_t saved = indent;
    indent = 0;
    text->Append(EntryToString());
    indent = saved;
    text->AppendUtf8(" child min height ");
    text->AppendSingle(childMinHeight);
    text->AppendUtf8(" {\n");
    indent += 4;
    for (int32_t i = 0; i < entries->Count(); ++i)
    {
        text->Append(vantor::ObjectToString(entries->At(i).ptr));
        text->AppendUtf8("\n");
    }
    // Taken back before the closing brace, which then lines up with the group's own line.
    indent -= 4;
    for (int32_t i = 0; i < indent; ++i)
        text->AppendUtf8(kIndentUnit);
    text->AppendUtf8("}");
    return text->ToManagedString();
}

// GUIWordWrapSizer --------------------------------------------------------------------------------------

GUIWordWrapSizer* GUIWordWrapSizer::New(GUIStyle* style, GUIContent* content, GUILayoutOptions* options)
{
    Ref<GUIWordWrapSizer> sizer = vantor::New<GUIWordWrapSizer>();
    sizer->Construct(style, content, options);
    return sizer.Get();
}

void GUIWordWrapSizer::Construct(GUIStyle* style, GUIContent* source, GUILayoutOptions* options)
{
    GUILayoutEntry::Construct(0.0f, 0.0f, 0.0f, 0.0f, style);
    // Keeps a copy because the caller's content may be one of the shared temporaries, which would
    // show another control's text by the time the calc passes run.
    content = GUIContent::NewCopy(source);
    ApplyOptions(options);
    // The sizes started at zero, so what stands here came from the options. It is kept apart
    // because SizerCalcHeight overwrites minHeight and maxHeight, and a second measuring must
    // still tell given heights from measured ones.
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

// Measures the content for whichever width is still zero and leaves a given one alone. With both
// given there is no need to measure.
void GUIWordWrapSizer::SizerCalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0.0f;
    float measuredMax = 0.0f;
    Ref<GUIStyle>(m_Style)->CalcMinMaxWidth(content.ptr, &measuredMin, &measuredMax);
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

// Needs rect.width, the width from SetHorizontal, because the number of lines depends on it. A
// scroll group may run the two again at a smaller width, so the height is worked out anew from the
// forced values.
void GUIWordWrapSizer::SizerCalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float h = Ref<GUIStyle>(m_Style)->CalcHeight(content.ptr, rect.width);
    // With a maxHeight option of 40 and text measuring 25, the entry gets a min of 25 and a max of
    // 40.
    minHeight = forcedMinHeight == 0.0f ? h : forcedMinHeight;
    maxHeight = forcedMaxHeight == 0.0f ? h : forcedMaxHeight;
}

// GUIScrollGroup ----------------------------------------------------------------------------------------

GUIScrollGroup* GUIScrollGroup::New()
{
    Ref<GUIScrollGroup> group = vantor::New<GUIScrollGroup>();
    group->Construct();
    return group.Get();
}

// Both axes may scroll at first. With one turned off, the group's size along it is worked out as
// for a plain group, with the options left in force.
void GUIScrollGroup::Construct()
{
    allowHorizontalScroll = true;
    allowVerticalScroll = true;
    GUILayoutGroup::Construct();
}

// Finds two sizes: what the content needs, kept in calcMinWidth and calcMaxWidth, and what the
// visible area asks of its parent, left in minWidth and maxWidth.
void GUIScrollGroup::ScrollCalcWidth()
{
    const float rememberedMin = minWidth;
    const float rememberedMax = maxWidth;
    if (allowHorizontalScroll)
    {
        // Clears the options' sizes so that GroupCalcWidth reports the content alone; they are put
        // back further down.
        minWidth = 0.0f;
        maxWidth = 0.0f;
    }
    GroupCalcWidth();
    calcMinWidth = minWidth;
    calcMaxWidth = maxWidth;
    if (!allowHorizontalScroll)
        return;
    // The visible area may be narrower than its content. Content needing 300 asks the parent for
    // 32, while content needing 20 still asks for 20.
    if (minWidth > 32.0f)
        minWidth = 32.0f;
    // Sizes given by options win over the limit of 32, and a given max also stops the stretching.
    if (rememberedMin != 0.0f)
        minWidth = rememberedMin;
    if (rememberedMax != 0.0f)
    {
        maxWidth = rememberedMax;
        stretchWidth = 0;
    }
}

void GUIScrollGroup::ScrollSetHorizontal(float x, float width)
{
    Ref<GUIStyle> vbar = verticalScrollbar;
    // A vertical bar takes its fixed width and left margin from the content: 200 with a bar of 15
    // and a margin of 1 leaves 184.
    const float cWidth =
        needsVerticalScrollbar ? width - vbar->get_fixedWidth() - float(vbar->get_margin()->get_left()) : width;
    // The content does not fit, so it is laid out at its own least width and scrolls. With 184
    // free and 300 needed, the children are placed across 300.
    if (allowHorizontalScroll && cWidth < calcMinWidth)
    {
        needsHorizontalScrollbar = true;
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
        GroupSetHorizontal(x, calcMinWidth);
        // GroupSetHorizontal stored the content width in rect; the visible area keeps the width
        // the parent gave.
        rect.width = width;
        clientWidth = calcMinWidth;
        return;
    }
    needsHorizontalScrollbar = false;
    if (allowHorizontalScroll)
    {
        minWidth = calcMinWidth;
        maxWidth = calcMaxWidth;
    }
    GroupSetHorizontal(x, cWidth);
    rect.width = width;
    clientWidth = cWidth;
}

// Has to follow ScrollSetHorizontal, which decides whether a horizontal bar is needed. As with the
// width, the content's size is kept apart from what the visible area asks for.
void GUIScrollGroup::ScrollCalcHeight()
{
    const float rememberedMin = minHeight;
    const float rememberedMax = maxHeight;
    if (allowVerticalScroll)
    {
        minHeight = 0.0f;
        maxHeight = 0.0f;
    }
    GroupCalcHeight();
    calcMinHeight = minHeight;
    calcMaxHeight = maxHeight;
    // The bar's height is added after calcMinHeight is stored, because ScrollSetVertical takes the
    // bar off the height before comparing the two. Content of 200 with a bar of 15 and a margin of
    // 1 asks for 216 in all.
    if (needsHorizontalScrollbar)
    {
        Ref<GUIStyle> hbar = horizontalScrollbar;
        const float bar = hbar->get_fixedHeight() + float(hbar->get_margin()->get_top());
        minHeight += bar;
        maxHeight += bar;
    }
    if (!allowVerticalScroll)
        return;
    // The limit covers the bar as well: the 216 above drops to 32 unless an option gave a min
    // height.
    if (minHeight > 32.0f)
        minHeight = 32.0f;
    if (rememberedMin != 0.0f)
        minHeight = rememberedMin;
    if (rememberedMax != 0.0f)
    {
        maxHeight = rememberedMax;
        stretchHeight = 0;
    }
}

// Places the content at its full height if it does not fit and at the free height if it does. rect
// gets the outer height either way, and clientHeight the height the content was laid out in.
void GUIScrollGroup::ScrollSetVertical(float y, float height)
{
    float cHeight = height;
    if (needsHorizontalScrollbar)
    {
        Ref<GUIStyle> hbar = horizontalScrollbar;
        cHeight -= hbar->get_fixedHeight() + float(hbar->get_margin()->get_top());
    }
    if (allowVerticalScroll && cHeight < calcMinHeight)
    {
        // No bar has taken width so far, so the room for the vertical one comes off now and the
        // content is laid out again. Narrower text may wrap to more lines, and the repeated
        // CalcHeight brings calcMinHeight up to date before it is used below.
        if (!needsHorizontalScrollbar && !needsVerticalScrollbar)
        {
            Ref<GUIStyle> vbar = verticalScrollbar;
            clientWidth = rect.width - vbar->get_fixedWidth() - float(vbar->get_margin()->get_left());
            // Stops at the content's least width, so that the repeated SetHorizontal does not
            // answer with a horizontal bar. From 200 less 16 the client width is 184, but 190 if
            // calcMinWidth is 190.
            if (clientWidth < calcMinWidth)
                clientWidth = calcMinWidth;
            // SetHorizontal writes the client width into rect, so the outer width is kept and put
            // back afterwards.
            const float outerWidth = rect.width;
            SetHorizontal(rect.x, clientWidth);
            CalcHeight();
            rect.width = outerWidth;
        }
        // The content's sizes hold while the children are placed; afterwards the group has its own
        // limits again.
        const float savedMin = minHeight;
        const float savedMax = maxHeight;
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
        GroupSetVertical(y, calcMinHeight);
        minHeight = savedMin;
        maxHeight = savedMax;
        rect.height = height;
        clientHeight = calcMinHeight;
        return;
    }
    if (allowVerticalScroll)
    {
        minHeight = calcMinHeight;
        maxHeight = calcMaxHeight;
    }
    GroupSetVertical(y, cHeight);
    rect.height = height;
    clientHeight = cHeight;
}

// Class records -----------------------------------------------------------------------------------------

namespace
{
// The functions from here on are what the records bind to the managed names. The overrides call
// the prefixed implementations directly; calling SetHorizontal from Entry_SetHorizontal, for one,
// would dispatch back to the same function without end. Going through Ref makes a null self raise
// the null-reference error.
void GUILayoutOption_ctor(GUILayoutOption* self, GUILayoutOption::Type type, vantor::Object* value, const Method*)
{
    Ref<GUILayoutOption> option(self);
    option->type = type;
    option->value = value;
}

void Entry_ctor5(GUILayoutEntry* self, float a, float b, float c, float d, GUIStyle* style, const Method*)
{
    Ref<GUILayoutEntry>(self)->Construct(a, b, c, d, style);
}
void Entry_ctor6(GUILayoutEntry* self, float a, float b, float c, float d, GUIStyle* style,
                 GUILayoutOptions* options, const Method*)
{
    Ref<GUILayoutEntry>(self)->Construct(a, b, c, d, style, options);
}
GUIStyle* Entry_get_style(GUILayoutEntry* self, const Method*)
{
    return Ref<GUILayoutEntry>(self)->get_style();
}
void Entry_set_style(GUILayoutEntry* self, GUIStyle* value, const Method*)
{
    Ref<GUILayoutEntry>(self)->set_style(value);
}
RectOffset* Entry_get_margin(GUILayoutEntry* self, const Method*)
{
    return Ref<GUILayoutEntry>(self)->EntryMargin();
}
// A plain entry has its sizes from construction and nothing to measure. Groups and the word-wrap
// sizer override both calc methods.
void Entry_CalcNothing(GUILayoutEntry*, const Method*) {}
void Entry_SetHorizontal(GUILayoutEntry* self, float x, float width, const Method*)
{
    Ref<GUILayoutEntry>(self)->EntrySetHorizontal(x, width);
}
void Entry_SetVertical(GUILayoutEntry* self, float y, float height, const Method*)
{
    Ref<GUILayoutEntry>(self)->EntrySetVertical(y, height);
}
void Entry_ApplyStyleSettings(GUILayoutEntry* self, GUIStyle* style, const Method*)
{
    Ref<GUILayoutEntry>(self)->EntryApplyStyleSettings(style);
}
void Entry_ApplyOptions(GUILayoutEntry* self, GUILayoutOptions* options, const Method*)
{
    Ref<GUILayoutEntry>(self)->EntryApplyOptions(options);
}
ManagedString* Entry_ToString(GUILayoutEntry* self, const Method*)
{
    return Ref<GUILayoutEntry>(self)->EntryToString();
}

void Group_ctor(GUILayoutGroup* self, const Method*)
{
    Ref<GUILayoutGroup>(self)->Construct();
}
// Returns the live object, not a copy, so a value read before a calc pass may be out of date after
// it.
RectOffset* Group_get_margin(GUILayoutGroup* self, const Method*)
{
    return Ref<GUILayoutGroup>(self)->ownMargin.ptr;
}
void Group_CalcWidth(GUILayoutGroup* self, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupCalcWidth();
}
void Group_CalcHeight(GUILayoutGroup* self, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupCalcHeight();
}
void Group_SetHorizontal(GUILayoutGroup* self, float x, float width, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupSetHorizontal(x, width);
}
void Group_SetVertical(GUILayoutGroup* self, float y, float height, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupSetVertical(y, height);
}
void Group_ApplyStyleSettings(GUILayoutGroup* self, GUIStyle* style, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupApplyStyleSettings(style);
}
void Group_ApplyOptions(GUILayoutGroup* self, GUILayoutOptions* options, const Method*)
{
    Ref<GUILayoutGroup>(self)->GroupApplyOptions(options);
}
ManagedString* Group_ToString(GUILayoutGroup* self, const Method*)
{
    return Ref<GUILayoutGroup>(self)->GroupToString();
}
void Group_Add(GUILayoutGroup* self, GUILayoutEntry* entry, const Method*)
{
    Ref<GUILayoutGroup>(self)->Add(entry);
}
GUILayoutEntry* Group_GetNext(GUILayoutGroup* self, const Method*)
{
    return Ref<GUILayoutGroup>(self)->GetNext();
}
void Group_ResetCursor(GUILayoutGroup* self, const Method*)
{
    Ref<GUILayoutGroup>(self)->ResetCursor();
}

void Sizer_ctor(GUIWordWrapSizer* self, GUIStyle* style, GUIContent* content, GUILayoutOptions* options,
                const Method*)
{
    Ref<GUIWordWrapSizer>(self)->Construct(style, content, options);
}
// The sizer overrides the two calc methods alone; its placing is that of a plain entry.
void Sizer_CalcWidth(GUIWordWrapSizer* self, const Method*)
{
    Ref<GUIWordWrapSizer>(self)->SizerCalcWidth();
}
void Sizer_CalcHeight(GUIWordWrapSizer* self, const Method*)
{
    Ref<GUIWordWrapSizer>(self)->SizerCalcHeight();
}

void Scroll_ctor(GUIScrollGroup* self, const Method*)
{
    Ref<GUIScrollGroup>(self)->Construct();
}
void Scroll_CalcWidth(GUIScrollGroup* self, const Method*)
{
    Ref<GUIScrollGroup>(self)->ScrollCalcWidth();
}
// Also reached from ScrollSetVertical, through the virtual call, when a vertical bar narrows the
// content.
void Scroll_SetHorizontal(GUIScrollGroup* self, float x, float width, const Method*)
{
    Ref<GUIScrollGroup>(self)->ScrollSetHorizontal(x, width);
}
void Scroll_CalcHeight(GUIScrollGroup* self, const Method*)
{
    Ref<GUIScrollGroup>(self)->ScrollCalcHeight();
}
void Scroll_SetVertical(GUIScrollGroup* self, float y, float height, const Method*)
{
    Ref<GUIScrollGroup>(self)->ScrollSetVertical(y, height);
}
} // namespace

// EntryMethod finds the virtual methods by the names and parameter counts recorded for
// GUILayoutEntry, so a rename has to be made in both places. A derived record lists the methods it
// overrides and inherits the rest: the scroll group, for example, keeps the plain group's margin
// and options handling.
VANTOR_CLASS_BEGIN(GUILayoutOption, "KavraEngine", "GUILayoutOption", vantor::Object,
                   vantor::kTypePublic | vantor::kTypeSealed)
VANTOR_FIELD(type, vantor::kFieldPublic)
VANTOR_FIELD(value, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &GUILayoutOption_ctor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUILayoutEntry, "KavraEngine", "GUILayoutEntry", vantor::Object, vantor::kTypePublic)
VANTOR_FIELD(minWidth, vantor::kFieldPublic)
VANTOR_FIELD(maxWidth, vantor::kFieldPublic)
VANTOR_FIELD(minHeight, vantor::kFieldPublic)
VANTOR_FIELD(maxHeight, vantor::kFieldPublic)
VANTOR_FIELD(rect, vantor::kFieldPublic)
VANTOR_FIELD(stretchWidth, vantor::kFieldPublic)
VANTOR_FIELD(stretchHeight, vantor::kFieldPublic)
VANTOR_FIELD(m_Style, vantor::kFieldPrivate)
VANTOR_STATIC_FIELD(indent, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Entry_ctor5)
VANTOR_METHOD(".ctor", &Entry_ctor6)
VANTOR_METHOD("get_style", &Entry_get_style)
VANTOR_METHOD("set_style", &Entry_set_style)
VANTOR_VIRTUAL_METHOD("ToString", &Entry_ToString)
VANTOR_VIRTUAL_METHOD("get_margin", &Entry_get_margin)
VANTOR_VIRTUAL_METHOD("CalcWidth", &Entry_CalcNothing)
VANTOR_VIRTUAL_METHOD("CalcHeight", &Entry_CalcNothing)
VANTOR_VIRTUAL_METHOD("SetHorizontal", &Entry_SetHorizontal)
VANTOR_VIRTUAL_METHOD("SetVertical", &Entry_SetVertical)
VANTOR_VIRTUAL_METHOD("ApplyStyleSettings", &Entry_ApplyStyleSettings)
VANTOR_VIRTUAL_METHOD("ApplyOptions", &Entry_ApplyOptions)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUILayoutGroup, "KavraEngine", "GUILayoutGroup", GUILayoutEntry, vantor::kTypePublic)
VANTOR_FIELD(entries, vantor::kFieldPublic)
VANTOR_FIELD(isVertical, vantor::kFieldPublic)
VANTOR_FIELD(resetCoords, vantor::kFieldPublic)
VANTOR_FIELD(spacing, vantor::kFieldPublic)
VANTOR_FIELD(isWindow, vantor::kFieldPublic)
VANTOR_FIELD(windowID, vantor::kFieldPublic)
VANTOR_FIELD(cursor, vantor::kFieldPublic)
VANTOR_FIELD(stretchableCountX, vantor::kFieldPublic)
VANTOR_FIELD(stretchableCountY, vantor::kFieldPublic)
VANTOR_FIELD(keepsWidthPadding, vantor::kFieldPublic)
VANTOR_FIELD(keepsHeightPadding, vantor::kFieldPublic)
VANTOR_FIELD(childMinWidth, vantor::kFieldPublic)
VANTOR_FIELD(childMaxWidth, vantor::kFieldPublic)
VANTOR_FIELD(childMinHeight, vantor::kFieldPublic)
VANTOR_FIELD(childMaxHeight, vantor::kFieldPublic)
VANTOR_FIELD(ownMargin, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Group_ctor)
VANTOR_VIRTUAL_METHOD("ToString", &Group_ToString)
VANTOR_VIRTUAL_METHOD("get_margin", &Group_get_margin)
VANTOR_VIRTUAL_METHOD("CalcWidth", &Group_CalcWidth)
VANTOR_VIRTUAL_METHOD("CalcHeight", &Group_CalcHeight)
VANTOR_VIRTUAL_METHOD("SetHorizontal", &Group_SetHorizontal)
VANTOR_VIRTUAL_METHOD("SetVertical", &Group_SetVertical)
VANTOR_VIRTUAL_METHOD("ApplyStyleSettings", &Group_ApplyStyleSettings)
VANTOR_VIRTUAL_METHOD("ApplyOptions", &Group_ApplyOptions)
VANTOR_METHOD("Add", &Group_Add)
VANTOR_METHOD("GetNext", &Group_GetNext)
VANTOR_METHOD("ResetCursor", &Group_ResetCursor)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIWordWrapSizer, "KavraEngine", "GUIWordWrapSizer", GUILayoutEntry, vantor::kTypeSealed)
VANTOR_FIELD(content, vantor::kFieldPrivate)
VANTOR_FIELD(forcedMinHeight, vantor::kFieldPrivate)
VANTOR_FIELD(forcedMaxHeight, vantor::kFieldPrivate)
VANTOR_METHOD(".ctor", &Sizer_ctor)
VANTOR_VIRTUAL_METHOD("CalcWidth", &Sizer_CalcWidth)
VANTOR_VIRTUAL_METHOD("CalcHeight", &Sizer_CalcHeight)
VANTOR_CLASS_END()

VANTOR_CLASS_BEGIN(GUIScrollGroup, "KavraEngine", "GUIScrollGroup", GUILayoutGroup, vantor::kTypeSealed)
VANTOR_FIELD(calcMinWidth, vantor::kFieldPublic)
VANTOR_FIELD(calcMaxWidth, vantor::kFieldPublic)
VANTOR_FIELD(calcMinHeight, vantor::kFieldPublic)
VANTOR_FIELD(calcMaxHeight, vantor::kFieldPublic)
VANTOR_FIELD(clientWidth, vantor::kFieldPublic)
VANTOR_FIELD(clientHeight, vantor::kFieldPublic)
VANTOR_FIELD(allowHorizontalScroll, vantor::kFieldPublic)
VANTOR_FIELD(allowVerticalScroll, vantor::kFieldPublic)
VANTOR_FIELD(needsHorizontalScrollbar, vantor::kFieldPublic)
VANTOR_FIELD(needsVerticalScrollbar, vantor::kFieldPublic)
VANTOR_FIELD(horizontalScrollbar, vantor::kFieldPublic)
VANTOR_FIELD(verticalScrollbar, vantor::kFieldPublic)
VANTOR_METHOD(".ctor", &Scroll_ctor)
VANTOR_VIRTUAL_METHOD("CalcWidth", &Scroll_CalcWidth)
VANTOR_VIRTUAL_METHOD("SetHorizontal", &Scroll_SetHorizontal)
VANTOR_VIRTUAL_METHOD("CalcHeight", &Scroll_CalcHeight)
VANTOR_VIRTUAL_METHOD("SetVertical", &Scroll_SetVertical)
VANTOR_CLASS_END()
} // namespace kavraengine

// An option pairs one of these values with a boxed object, and the two ApplyOptions passes choose
// by it how to unbox that object.
VANTOR_ENUM_BEGIN(kavraengine::GUILayoutOption::Type, "KavraEngine", "GUILayoutOption/Type")
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, fixedWidth)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, fixedHeight)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, minWidth)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, maxWidth)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, minHeight)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, maxHeight)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, stretchWidth)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, stretchHeight)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, alignStart)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, alignMiddle)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, alignEnd)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, alignJustify)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, equalSize)
VANTOR_ENUM_VALUE(kavraengine::GUILayoutOption::Type, spacing)
VANTOR_CLASS_END()
