// The automatic GUI layout's entries and groups with hand-computed values: options and their bad values,
// childless groups, margins between neighbours and around spaces, half-even placing with an unrounded
// running position, the padding flags of unstyled groups, stretch shares, GetNext past the record, the
// scroll group whose content needs a horizontal scrollbar, and the text form.

#include <limits>
#include <string>
#include <vector>

#include "Managed/KavraEngine/GUI/Event.h"
#include "Managed/KavraEngine/GUI/GUILayoutEntry.h"
#include "Managed/KavraEngine/GUI/GUILayoutUtility.h"
#include "Managed/KavraEngine/Tests/EngineTestSupport.h"
#include "Platform/Vantor/VantorObjects.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"

namespace enginetest
{
namespace
{
namespace ke = kavraengine;
using Kind = ke::GUILayoutOption::Type;

// Narrows managed text to plain ASCII so that the tests can search it with std::string::find. Each
// unit of 128 or more becomes a question mark, so a search for non-ASCII text in the result cannot
// succeed.
std::string LayoutText(const vantor::ManagedString* text)
{
    std::string out;
    for (int32_t i = 0; i < vantor::StringLength(text); ++i)
        out += char(text->Chars()[i] < 128 ? text->Chars()[i] : '?');
    return out;
}

// Styles and groups hold native records that the tests must release. Making them through Style()
// and Group() puts them in the two lists below, and TearDown finalises what the lists hold. An
// object made directly with New has to be added to a list, or finalised by the test itself.
class ManagedGUILayoutTest : public EngineTest
{
protected:
    void SetUp() override
    {
        // The GUI state is created inside the running engine fixture, and TearDown takes the two
        // down in the opposite order.
        EngineTest::SetUp();
        CreateGUIState();
    }
    void TearDown() override
    {
        // Groups own their margin's native offset (the collector does not finalise before the leak check).
        for (vantor::Ref<ke::GUILayoutGroup>& group : groups)
            group->ownMargin->Finalize();
        groups.clear();
        for (vantor::Ref<ke::GUIStyle>& style : styles)
            style->Finalize();
        styles.clear();
        // These two statics outlive a test, and a test that never asked for them leaves them null,
        // hence the check. They are set to null after finalising so that the next test does not
        // pick up a style whose native record is gone.
        for (vantor::Ref<ke::GUIStyle>* shared : {&ke::GUIStyle::s_None, &ke::GUILayoutUtility::spaceStyleCache})
            if (shared->ptr != nullptr)
            {
                (*shared)->Finalize();
                *shared = nullptr;
            }
        ke::Event::s_Current = nullptr;
        DestroyGUIState();
        EngineTest::TearDown();
    }

    // A style with the margins (left, right, top, bottom) that does not stretch.
    ke::GUIStyle* Style(int32_t l = 0, int32_t r = 0, int32_t t = 0, int32_t b = 0)
    {
        // The margin wrapper writes straight into the style's native margin, so nothing has to be
        // assigned back to the style after the four setters.
        ke::GUIStyle* style = ke::GUIStyle::New();
        styles.push_back(style);
        ke::RectOffset* margin = style->get_margin();
        margin->set_left(l);
        margin->set_right(r);
        margin->set_top(t);
        margin->set_bottom(b);
        // A new style stretches in width by default. Left on, it would give entries in this style
        // a share of a row's surplus, and the hand-computed widths would no longer hold.
        style->set_stretchWidth(false);
        return style;
    }
    // An entry of fixed size (min = max) in the style.
    static ke::GUILayoutEntry* Box(float width, float height, ke::GUIStyle* style)
    {
        return ke::GUILayoutEntry::New(width, width, height, height, style);
    }
    // The group is listed for TearDown, which finalises its ownMargin. It has no style of its own
    // until a test sets one.
    ke::GUILayoutGroup* Group(bool vertical)
    {
        ke::GUILayoutGroup* group = ke::GUILayoutGroup::New();
        group->isVertical = vertical;
        groups.push_back(group);
        return group;
    }
    // Runs the passes in the order that they depend on each other: sizes are measured before they
    // are placed, and the width is settled before the height, because a height may follow from the
    // final width. Both axes start at 0, so the positions in the tests are offsets from the
    // group's own corner.
    static void Layout(ke::GUILayoutGroup* group, float width, float height)
    {
        group->CalcWidth();
        group->SetHorizontal(0.0f, width);
        group->CalcHeight();
        group->SetVertical(0.0f, height);
    }
    // Builds the managed option array in the order given, which is also the order in which the
    // options stand when they are applied.
    static ke::GUILayoutOptions* Options(std::initializer_list<ke::GUILayoutOption*> options)
    {
        auto* array = ke::GUILayoutOptions::New(int32_t(options.size()));
        int32_t i = 0;
        for (ke::GUILayoutOption* option : options)
            array->Elements()[i++] = option;
        return array;
    }
    // Boxes a float. The type of the box matters: size options such as minWidth unbox a float and
    // raise on an integer. The qualified vantor::Box is the boxing call, not the fixture's own Box
    // above.
    static ke::GUILayoutOption* Size(Kind kind, float value)
    {
        return ke::GUILayoutOption::New(kind, vantor::Box(value));
    }
    // Boxes an int32, as the stretch and spacing options expect. Passing a count through Size()
    // instead raises InvalidCastException.
    static ke::GUILayoutOption* Count(Kind kind, int32_t value)
    {
        return ke::GUILayoutOption::New(kind, vantor::Box(value));
    }

    // The references keep the objects alive until TearDown has finalised them, even when the test
    // itself holds nothing but raw pointers.
    std::vector<vantor::Ref<ke::GUIStyle>> styles;
    std::vector<vantor::Ref<ke::GUILayoutGroup>> groups;
};

TEST_F(ManagedGUILayoutTest, OptionsShapeEntriesAndBadValuesRaise)
{
    // Expected limits after a single option is applied to an entry that starts with a width of 50
    // to 80 and a stretch of 1.
    struct Case
    {
        const char* what;
        Kind kind;
        float value;
        float minWidth, maxWidth;
        int32_t stretchWidth;
    };
    // The latest option wins over the older limit. A maxWidth of 30 pulls the minimum down from 50
    // to 30, and a minWidth of 100 pushes the maximum up from 80 to 100. A maximum or a fixed
    // width also clears the stretch, while a minimum leaves it at 1.
    const Case cases[] = {
        {"maxWidth below the measured width lowers min", Kind::maxWidth, 30, 30, 30, 0},
        {"minWidth above max raises max", Kind::minWidth, 100, 100, 100, 1},
        {"fixedWidth stops stretching", Kind::fixedWidth, 64, 64, 64, 0},
        {"an ignored kind", Kind::alignMiddle, 5, 50, 80, 1},
    };
    // The style has to stretch here. With the fixture's default the stretch would be 0 from the
    // start, and the cases that clear it would prove nothing.
    ke::GUIStyle* stretching = Style();
    stretching->set_stretchWidth(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ke::GUILayoutEntry* e = ke::GUILayoutEntry::New(50, 80, 10, 10, stretching, Options({Size(c.kind, c.value)}));
        EXPECT_EQ(e->minWidth, c.minWidth);
        EXPECT_EQ(e->maxWidth, c.maxWidth);
        EXPECT_EQ(e->stretchWidth, c.stretchWidth);
    }
    // The count is kept as a weight and not reduced to a flag, so 3 stays 3.
    ke::GUILayoutEntry* stretch = ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({Count(Kind::stretchHeight, 3)}));
    EXPECT_EQ(stretch->stretchHeight, 3);
    // The other kind of box, or none.
    EXPECT_EQ(Catch([&] { ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({Count(Kind::minWidth, 3)})); })
                  .className,
              "InvalidCastException");
    EXPECT_EQ(Catch([&] { ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({Size(Kind::stretchWidth, 1)})); })
                  .className,
              "InvalidCastException");
    // An option without a value fails differently from one with the wrong box: unboxing null
    // raises NullReferenceException, not InvalidCastException.
    EXPECT_EQ(Catch([&] {
                  ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({ke::GUILayoutOption::New(Kind::maxHeight, nullptr)}));
              }).className,
              "NullReferenceException");
    // The five-argument entry takes the empty style for null; the six-argument one raises.
    EXPECT_EQ(ke::GUILayoutEntry::New(0, 0, 0, 0, nullptr)->get_style(), ke::GUIStyle::get_none());
    EXPECT_EQ(Catch([] { ke::GUILayoutEntry::New(0, 0, 0, 0, nullptr, nullptr); }).className,
              "NullReferenceException");
    // A group's spacing option.
    ke::GUILayoutGroup* group = Group(false);
    // Spacing is given as a boxed integer but stored as a float, so 7 is read back as 7.0f.
    group->ApplyOptions(Options({Count(Kind::spacing, 7)}));
    EXPECT_EQ(group->spacing, 7.0f);
}

TEST_F(ManagedGUILayoutTest, AChildlessGroupMeasuresAsItsPadding)
{
    ke::GUIStyle* padded = Style();
    ke::RectOffset* padding = padded->get_padding();
    padding->set_left(3);
    padding->set_right(5);
    padding->set_top(2);
    padding->set_bottom(4);
    ke::GUILayoutGroup* group = Group(true);
    group->set_style(padded);
    Layout(group, 100, 50);
    // With no children the padding is all there is to measure: 3 + 5 = 8 across and 2 + 4 = 6
    // down, for the minimum and the maximum alike.
    EXPECT_EQ(group->minWidth, 8.0f);
    EXPECT_EQ(group->maxWidth, 8.0f);
    EXPECT_EQ(group->minHeight, 6.0f);
    EXPECT_EQ(group->maxHeight, 6.0f);
    // SetHorizontal takes the slot as given and does not clamp it to the measured maximum of 8.
    EXPECT_EQ(group->rect.width, 100.0f);
}

TEST_F(ManagedGUILayoutTest, NeighboursInARowAreSeparatedByTheGreaterMargin)
{
    ke::GUILayoutGroup* row = Group(false);
    ke::GUILayoutEntry* a = Box(20, 10, Style(0, 4, 0, 0));
    ke::GUILayoutEntry* b = Box(30, 10, Style(6, 0, 0, 0));
    row->Add(a);
    row->Add(b);
    // The slot equals the measured width, 20 + 6 + 30 = 56, so there is no surplus or shortage to
    // spread and the positions show the margins alone.
    Layout(row, 56, 10);
    EXPECT_EQ(row->minWidth, 56.0f);
    EXPECT_EQ(a->rect.x, 0.0f);
    // The gap is the greater of a's right margin 4 and b's left margin 6, so b starts at 20 + 6 =
    // 26. Adding the margins would put it at 30.
    EXPECT_EQ(b->rect.x, 26.0f) << "6, not 10";
    EXPECT_EQ(b->rect.width, 30.0f);
}

TEST_F(ManagedGUILayoutTest, ASpaceTakesNoMarginsAndIsNoNeighbour)
{
    ke::GUILayoutGroup* column = Group(true);
    ke::GUILayoutEntry* a = Box(40, 10, Style(0, 0, 0, 3));
    // The space is 20 high and has no width, so it does not affect the column's width.
    ke::GUILayoutEntry* space = ke::GUILayoutEntry::New(0, 0, 20, 20, ke::GUILayoutUtility::get_spaceStyle());
    ke::GUILayoutEntry* b = Box(40, 10, Style(0, 0, 5, 0));
    column->Add(a);
    column->Add(space);
    column->Add(b);
    Layout(column, 40, 45);
    // The margins 3 and 5 meet as if the space were not there, giving 5, and the space adds its
    // own 20: 10 + 20 + 5 + 10 = 45. The distance from a to b is therefore 25, and the space
    // itself starts at 10, directly under a, without a's bottom margin.
    EXPECT_EQ(column->minHeight, 45.0f);
    EXPECT_EQ(b->rect.y - (a->rect.y + a->rect.height), 25.0f);
    EXPECT_EQ(space->rect.y, 10.0f);
    EXPECT_FALSE(ke::GUILayoutUtility::get_spaceStyle()->get_stretchWidth());
}

TEST_F(ManagedGUILayoutTest, PlacesRoundHalfToEvenWhileTheRunningXStaysUnrounded)
{
    ke::GUILayoutGroup* row = Group(false);
    std::vector<ke::GUILayoutEntry*> children;
    // The running x is 0, 10.5, 11.5 and 12.5. Rounding each half to the even neighbour gives 0,
    // 10, 12 and 12, so the last two entries share a position. A rounded running x would give 10,
    // 11 and 12 instead.
    for (float width : {10.5f, 1.0f, 1.0f, 1.0f})
    {
        children.push_back(Box(width, 5, Style()));
        row->Add(children.back());
    }
    Layout(row, 13.5f, 5);
    EXPECT_EQ(children[0]->rect.width, 10.0f) << "10.5 to even";
    EXPECT_EQ(children[1]->rect.x, 10.0f) << "x 10.5";
    EXPECT_EQ(children[2]->rect.x, 12.0f) << "x 11.5: not 11, as a rounded running x would give";
    EXPECT_EQ(children[3]->rect.x, 12.0f) << "x 12.5";
}

TEST_F(ManagedGUILayoutTest, UnstyledGroupsPassMarginsOutwardUnlessAnOptionOfTheOtherAxisKeepsThem)
{
    struct Case
    {
        const char* what;
        std::vector<Kind> options;
        bool keepsTopBottom, keepsLeftRight;
    };
    // The axes are crossed on purpose: a width option keeps the child's top and bottom margins
    // inside the group, and a height option keeps the left and right ones. Margins that are not
    // kept become the group's own margin.
    const Case cases[] = {
        {"no option", {}, false, false},
        {"a width option", {Kind::minWidth}, true, false},
        {"a height option", {Kind::maxHeight}, false, true},
        {"both", {Kind::fixedWidth, Kind::minHeight}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ke::GUILayoutGroup* column = Group(true);
        std::vector<ke::GUILayoutOption*> list;
        // The values are chosen not to disturb the measurement: a maximum of 100 lies above the
        // content's height, and 1 lies below the content's size. Even the fixed width of 1 leaves
        // the minimum at the content's width.
        for (Kind kind : c.options)
            list.push_back(Size(kind, kind == Kind::maxHeight ? 100.0f : 1.0f));
        // The array is filled by hand because Options() takes an initializer list, which cannot be
        // made from a vector.
        auto* options = ke::GUILayoutOptions::New(int32_t(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            options->Elements()[i] = list[i];
        column->ApplyOptions(options);
        column->Add(Box(40, 10, Style(2, 3, 4, 5)));
        column->CalcWidth();
        column->CalcHeight();
        ke::RectOffset* own = column->get_margin();
        // The child's margins sum to 2 + 3 = 5 across and 4 + 5 = 9 down. Each sum appears in
        // exactly one place: in the group's own margin, or in its size, as 40 + 5 = 45 and 10 + 9
        // = 19.
        EXPECT_EQ(own->get_left() + own->get_right(), c.keepsLeftRight ? 0 : 5);
        EXPECT_EQ(own->get_top() + own->get_bottom(), c.keepsTopBottom ? 0 : 9);
        EXPECT_EQ(column->minWidth, c.keepsLeftRight ? 45.0f : 40.0f);
        EXPECT_EQ(column->minHeight, c.keepsTopBottom ? 19.0f : 10.0f);
    }
}

TEST_F(ManagedGUILayoutTest, FlexibleEntriesShareTheSurplusByTheirStretch)
{
    ke::GUILayoutGroup* row = Group(false);
    ke::GUILayoutEntry* flexible = ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({Count(Kind::stretchWidth, 10000)}));
    ke::GUILayoutEntry* one = ke::GUILayoutEntry::New(0, 0, 0, 0, Style(), Options({Count(Kind::stretchWidth, 1)}));
    row->Add(flexible);
    row->Add(one);
    // Both entries have a minimum of 0, so the whole slot of 30003 is surplus. Divided by the
    // total stretch of 10001 that is 3 per unit: 30000 for the first entry and 3 for the second.
    Layout(row, 10001.0f * 3.0f, 0);
    EXPECT_EQ(flexible->rect.width, 30000.0f);
    EXPECT_EQ(one->rect.width, 3.0f);
    EXPECT_EQ(one->rect.x, 30000.0f);
}

TEST_F(ManagedGUILayoutTest, GetNextHandsOutTheRecordAndRaisesPastIt)
{
    ke::Event::Internal_MakeMasterEventCurrent();
    // The event type is set because the exception text names it, and the test looks for that name
    // below.
    ke::Event::get_current()->set_type(ke::EventType::Repaint);
    ke::GUILayoutGroup* group = Group(true);
    ke::GUILayoutEntry* only = Box(1, 1, Style());
    group->Add(only);
    EXPECT_EQ(group->GetNext(), only);
    // The single entry has been handed out, so this call runs past the record. The message also
    // carries the entry count, searched for with its spaces so that another number containing a 1
    // does not match.
    const Raised past = Catch([&] { group->GetNext(); });
    EXPECT_EQ(past.className, "ArgumentException");
    EXPECT_NE(past.message.find("Repaint"), std::string::npos) << past.message;
    EXPECT_NE(past.message.find(" 1 "), std::string::npos) << past.message;
    group->ResetCursor();
    EXPECT_EQ(group->GetNext(), only);
    // The master event is in neither of the fixture's lists, so the test frees it and clears both
    // the static and the GUI state's pointer to it. TearDown clears s_Current.
    ke::Event::s_MasterEvent->Finalize();
    ke::Event::s_MasterEvent = nullptr;
    GetGUIState().SetCurrentEvent(nullptr);
}

TEST_F(ManagedGUILayoutTest, AScrollGroupWiderThanItsSlotNeedsTheHorizontalBar)
{
    ke::GUIScrollGroup* scroll = ke::GUIScrollGroup::New();
    // Made with its own New and not through Group(), so it has to be listed here for its margin to
    // be finalised.
    groups.push_back(scroll);
    ke::GUIStyle* hbar = Style(0, 0, 2, 0);
    static_cast<::GUIStyle*>(hbar->nativePtr)->m_FixedHeight = 15.0f;
    scroll->horizontalScrollbar = hbar;
    scroll->verticalScrollbar = Style();
    ke::GUILayoutEntry* content = Box(300, 50, Style());
    scroll->Add(content);
    scroll->CalcWidth();
    // The content's true width is kept in calcMinWidth, while the group reports a minimum of just
    // 32 outward, because it can scroll what does not fit.
    EXPECT_EQ(scroll->calcMinWidth, 300.0f);
    EXPECT_EQ(scroll->minWidth, 32.0f);
    // The slot of 200 is narrower than the content's 300. The group itself takes 200, but its
    // content is laid out over a client width of 300 and keeps its full size.
    scroll->SetHorizontal(0.0f, 200.0f);
    EXPECT_TRUE(scroll->needsHorizontalScrollbar);
    EXPECT_EQ(scroll->clientWidth, 300.0f);
    EXPECT_EQ(scroll->rect.width, 200.0f);
    EXPECT_EQ(content->rect.width, 300.0f);
    // Must follow SetHorizontal, which decides whether the bar is needed. The bar then adds its
    // fixed height 15 and its top margin 2 to the content: 50 + 15 + 2 = 67.
    scroll->CalcHeight();
    EXPECT_EQ(scroll->calcMinHeight, 50.0f);
    EXPECT_EQ(scroll->maxHeight, 67.0f) << "the bar's height and top margin";
    scroll->SetVertical(0.0f, 67.0f);
    // The same 17 is taken off again when the height is placed: 67 - 17 = 50, which is exactly the
    // content's height.
    EXPECT_EQ(scroll->clientHeight, 50.0f);
    EXPECT_EQ(content->rect.height, 50.0f);
}

TEST_F(ManagedGUILayoutTest, NotANumberLimitsComputeWithoutTrouble)
{
    ke::GUILayoutGroup* row = Group(false);
    // Ordered comparisons with NaN are false, so minimum and maximum logic has no meaningful
    // result to check. The test therefore requires that the passes finish with NaN and negative
    // sizes, that both entries remain, and that the text form still lists the group and its
    // entries.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    row->Add(ke::GUILayoutEntry::New(nan, nan, -5, -5, Style()));
    row->Add(Box(-10, 3, Style()));
    Layout(row, nan, -1);
    EXPECT_EQ(row->entries->Count(), 2);
    const std::string text = LayoutText(row->ToString());
    EXPECT_NE(text.find("GUILayoutGroup"), std::string::npos) << text;
    EXPECT_NE(text.find("GUILayoutEntry"), std::string::npos) << text;
}
} // namespace
} // namespace enginetest
