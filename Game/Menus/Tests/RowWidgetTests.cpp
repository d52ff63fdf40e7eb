// The two row widgets built in code: the stat bar's mapping onto the progress bar, its rounded value
// text and reference marker, equal ends; the option selector's wrapping steps with both tweens restarted,
// which callbacks each operation runs, and the choices it refuses.

#include <climits>

#include "Game/GameTexts.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/WidgetRecorder.h"
#include "Game/Menus/Widgets/OptionSelector.h"
#include "Game/Menus/Widgets/StatBar.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Platform/UiKit/UiEvents.h"
#include "Runtime/Foundation/Log/LogCapture.h"
#include "Runtime/Foundation/Transform/Transform.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace rowwidgettest
{
namespace
{
namespace ke = kavraengine;
using menustest::WidgetRecorder;
using servicestest::S;
using servicestest::Utf8;

// The tests build a stat bar and an option selector from bare objects in code, run one frame so
// that the widgets start, and then drive them through their setters and steps. Results are read
// back from label texts, local positions, tween state and the callbacks noted by WidgetRecorder.
// That recorder is static state shared between tests, and Take both returns and empties it, so
// each expectation covers just the calls since the last Take. Callbacks are attached after
// RunFrame, which keeps anything raised during the start out of the record.
class RowWidgetTest : public menustest::MenuWidgetTest
{
protected:
    void SetUp() override
    {
        MenuWidgetTest::SetUp();
        // The recorded calls are static, so entries left by an earlier test would turn up in this
        // test's first Take.
        WidgetRecorder::calls.clear();
    }
    void TearDown() override
    {
        WidgetRecorder::calls.clear();
        MenuWidgetTest::TearDown();
    }
    static uikit::UILabel* Label(::GameObject& parent, const char* name)
    {
        return AddBehaviour<uikit::UILabel>(Child(parent, name));
    }
    static Vector3f Local(ke::Component* component)
    {
        // Converted to the native vector so that a whole position can be compared in one
        // expectation. The result is relative to the parent, so two objects compare directly only
        // when they share one.
        const ke::Vector3 p = vantor::Ref<ke::Transform>(component->GetTransform())->get_localPosition();
        return Vector3f(p.x, p.y, p.z);
    }

    // A stat bar on 0..1 of a 200-pixel bar with a thumb, the prefab's binding of the value text
    // included.
    game::StatBar* MakeStatBar()
    {
        ::GameObject& row = MakeObject("Stat");
        game::StatBar* stat = AddBehaviour<game::StatBar>(row);
        ::GameObject& barObject = Child(row, "Bar");
        uikit::UISprite* background = AddBehaviour<uikit::UISprite>(Child(barObject, "Background"));
        background->SetWidth(200);
        background->SetHeight(20);
        uikit::UIProgressBar* bar = AddBehaviour<uikit::UIProgressBar>(barObject);
        bar->mBG = background;
        bar->thumb = TransformOf(Child(barObject, "Thumb"));
        stat->bar = bar;
        stat->minLabel = Label(row, "Min");
        stat->maxLabel = Label(row, "Max");
        stat->valueLabel = Label(row, "Value");
        stat->titleLabel = Label(row, "Title");
        stat->referenceMarker = TransformOf(Child(barObject, "Marker"));
        // The widget and its bar must hold the same thumb: the bar moves its own, while the marker
        // test reads the widget's.
        stat->thumb = bar->thumb.Get();
        stat->SetMin(0.0f);
        stat->SetMax(1.0f);
        // The method is bound by its name as text, so renaming RefreshValueText without changing
        // this string would not fail at compile time. Tests that read the value text straight
        // after SetValue count on this notice.
        uikit::EventDelegate::Add(bar->onChange.Get(),
                                  uikit::EventDelegate::New(stat, vantor::StringNew("RefreshValueText")));
        return stat;
    }

    // A selector with its two tweens on the value label and two arrows.
    game::OptionSelector* MakeSelector(std::initializer_list<const char*> choices)
    {
        ::GameObject& row = MakeObject("Option");
        game::OptionSelector* selector = AddBehaviour<game::OptionSelector>(row);
        ::GameObject& valueObject = Child(row, "Value");
        selector->valueLabel = AddBehaviour<uikit::UILabel>(valueObject);
        selector->fadeTween = AddBehaviour<uikit::TweenAlpha>(valueObject);
        selector->slideTween = AddBehaviour<uikit::TweenPosition>(valueObject);
        selector->titleLabel = Label(row, "Title");
        selector->prevArrow = TransformOf(Child(row, "Prev"));
        selector->nextArrow = TransformOf(Child(row, "Next"));
        vantor::Ref<game::TextList> list(game::TextList::New());
        for (const char* choice : choices)
            list->Add(S(choice));
        // The texts go in before the first frame, which leaves a test free to set width and index
        // before the widget starts.
        selector->SetTexts(list.Get());
        return selector;
    }
    static std::string Shown(game::OptionSelector* selector) { return Utf8(selector->valueLabel->GetText()); }
    // Callers pass Ints(...).Get() directly; the temporary Ref holds the list until the end of
    // that full expression, so it lives through the call.
    static vantor::Ref<game::IntList> Ints(std::initializer_list<int32_t> items)
    {
        vantor::Ref<game::IntList> list(game::IntList::New());
        for (int32_t item : items)
            list->Add(item);
        return list;
    }
};

// 0.25, 0.75 and 0.125 are exact in binary and therefore true ties: they go to the even digit,
// giving 0.2, 0.8 and 0.12. 0.35f is stored slightly below 0.35 and must still show 0.4, so
// rounding the exact stored value to one place would fail here.
TEST_F(RowWidgetTest, StatBarValueTextsRoundHalfToEvenByKind)
{
    game::StatBar* stat = MakeStatBar();
    RunFrame();
    const std::string percent = std::string("50") + game::texts::kPercentSuffix;
    struct Case
    {
        // Kind 1 keeps two decimals and kind 3 shows a percentage, 0.5 becoming 50. The kinds 7
        // and -1 give the one-decimal form of kind 0, with no trailing zero: 1.0 reads 1.
        int32_t kind;
        float value;
        std::string text;
    } const cases[] = {
        {0, 0.25f, "0.2"}, {0, 0.75f, "0.8"}, {1, 0.125f, "0.12"}, {2, 0.5f, "0.5"},
        {3, 0.5f, percent}, {7, 0.35f, "0.4"}, {-1, 1.0f, "1"},   {3, 0.0f, std::string("0") + game::texts::kPercentSuffix},
    };
    for (const Case& c : cases)
    {
        stat->displayKind = c.kind;
        stat->SetValue(c.value);
        // Called directly because a change of kind alone moves nothing on the bar. The rows for
        // kinds 2 and 3 both use 0.5, so the second SetValue raises no notice and the text would
        // stay in the old form.
        stat->RefreshValueText();
        EXPECT_EQ(Utf8(stat->valueLabel->GetText()), c.text) << c.kind << " " << c.value;
    }
}

// The label rounds 0.25 to 0.2 while the callback still receives 0.25, so listeners must not be
// fed from the text. Values above the maximum, 1.7 and then 3, both end as 1 and are told once.
TEST_F(RowWidgetTest, StatBarClampsAndTellsTheUnroundedValueThroughTheBarsNotice)
{
    game::StatBar* stat = MakeStatBar();
    RunFrame();
    stat->onValueChanged = WidgetRecorder::Float("value");
    stat->SetValue(0.25f);
    EXPECT_EQ(stat->bar->GetValue(), 0.25f);
    EXPECT_EQ(Utf8(stat->valueLabel->GetText()), "0.2");
    stat->SetValue(1.7f);
    EXPECT_EQ(stat->GetValue(), 1.0f);
    // The same bar value again raises no notice.
    stat->SetValue(3.0f);
    EXPECT_EQ(WidgetRecorder::Take(), "value 0.25; value 1");
    // A range other than 0..1 maps onto the bar and back.
    stat->SetMin(10.0f);
    stat->SetMax(30.0f);
    stat->SetValue(15.0f);
    // The bar holds the fraction (15 - 10) / (30 - 10) = 0.25, and GetValue maps it back as 10 +
    // 0.25 * 20 = 15.
    EXPECT_EQ(stat->bar->GetValue(), 0.25f);
    EXPECT_EQ(stat->GetValue(), 15.0f);
    // A single entry also shows that moving the two ends told the callback nothing.
    EXPECT_EQ(WidgetRecorder::Take(), "value 15");
}

TEST_F(RowWidgetTest, StatBarWithEqualEndsStandsAtTheStartAndAnswersTheMinimum)
{
    game::StatBar* stat = MakeStatBar();
    RunFrame();
    // The bar has to leave 0 first. The later return to 0 is then a real change, which raises the
    // notice that refreshes the text.
    stat->SetValue(0.5f);
    stat->SetMin(4.0f);
    stat->SetMax(4.0f);
    // With both ends at 4 the fraction would be (9 - 4) / 0, so the widget must handle an empty
    // range before dividing. It puts the bar at 0 and answers 4 whatever was set.
    stat->SetValue(9.0f);
    EXPECT_EQ(stat->bar->GetValue(), 0.0f);
    EXPECT_EQ(stat->GetValue(), 4.0f);
    EXPECT_EQ(Utf8(stat->valueLabel->GetText()), "4");
}

TEST_F(RowWidgetTest, StatBarReferenceMarkerStaysWhereTheReferenceLies)
{
    game::StatBar* stat = MakeStatBar();
    RunFrame();
    stat->SetReferenceValue(0.25f);
    const Vector3f marker = Local(stat->referenceMarker.Get());
    // Setting the reference leaves the thumb at the same spot as the marker. Both are children of
    // the bar object, so their local positions are comparable.
    EXPECT_EQ(marker, Local(stat->thumb.Get()));
    stat->SetValue(0.75f);
    EXPECT_EQ(Local(stat->referenceMarker.Get()), marker);
    // From 0.25 to 0.75 the thumb covers half of the 200-pixel bar, about 100 pixels, so a margin
    // of 50 proves the move without depending on exact layout.
    EXPECT_GT(Local(stat->thumb.Get()).x, marker.x + 50.0f);
    // Fill mode 1 turns the bar's direction; other modes leave it.
    stat->SetFillMode(2);
    EXPECT_EQ(stat->bar->GetFillDirection(), uikit::ProgressFill::LeftToRight);
    stat->SetFillMode(1);
    EXPECT_EQ(stat->bar->GetFillDirection(), uikit::ProgressFill::RightToLeft);
    EXPECT_EQ(stat->fillMode, 1);
    stat->SetTitle(S("GRIP"));
    stat->SetMinLabel(S("LOW"));
    stat->SetMaxLabel(S("HIGH"));
    EXPECT_EQ(Utf8(stat->GetTitle()), "GRIP");
    EXPECT_EQ(Utf8(stat->minLabel->GetText()), "LOW");
    EXPECT_EQ(Utf8(stat->maxLabel->GetText()), "HIGH");
}

TEST_F(RowWidgetTest, SelectorPlacesItsArrowsAndShowsItsChoiceAtStart)
{
    game::OptionSelector* selector = MakeSelector({"A", "B", "C"});
    selector->width = 241;
    selector->index = 1;
    RunFrame();
    // Each arrow stands half the width from the centre in whole pixels: 241 / 2 gives 120, not
    // 120.5. Width and index were set before the frame, so the start has to read both.
    EXPECT_EQ(Local(selector->prevArrow.Get()), Vector3f(-120.0f, 0.0f, 0.0f));
    EXPECT_EQ(Local(selector->nextArrow.Get()), Vector3f(120.0f, 0.0f, 0.0f));
    EXPECT_EQ(Shown(selector), "B");
    EXPECT_EQ(Utf8(selector->GetSelectedText()), "B");
}

TEST_F(RowWidgetTest, SelectorStepsWrapRestartTheTweensAndRunBothCallbacksIndexFirst)
{
    game::OptionSelector* selector = MakeSelector({"A", "B", "C"});
    selector->SetValues(Ints({10, 20, 30}).Get());
    RunFrame();
    selector->onIndexChanged = WidgetRecorder::Int("index");
    selector->onValueChanged = WidgetRecorder::Int("value");
    // Both tweens are put at their end first; otherwise a factor of 0 after the step would not
    // prove a restart.
    selector->fadeTween->SetTweenFactor(1.0f);
    selector->slideTween->SetTweenFactor(1.0f);
    selector->Previous();
    EXPECT_EQ(selector->GetIndex(), 2);
    EXPECT_EQ(Shown(selector), "C");
    // The sign follows the direction: Previous brings the text in from -100, Next from 100.
    EXPECT_EQ(selector->slideTween->from.x, -100.0f);
    EXPECT_EQ(selector->fadeTween->from, 0.0f);
    EXPECT_EQ(selector->slideTween->GetTweenFactor(), 0.0f);
    EXPECT_EQ(selector->fadeTween->GetTweenFactor(), 0.0f);
    EXPECT_TRUE(selector->slideTween->get_enabled());
    selector->Next();
    EXPECT_EQ(selector->GetIndex(), 0);
    EXPECT_EQ(selector->slideTween->from.x, 100.0f);
    selector->Next();
    EXPECT_EQ(Shown(selector), "B");
    // The first step wraps from 0 to 2 and the second from 2 back to 0. Each step reports its
    // index before the value stored at that index.
    EXPECT_EQ(WidgetRecorder::Take(), "index 2; value 30; index 0; value 10; index 1; value 20");
}

TEST_F(RowWidgetTest, SetIndexAndSetByValueRunOnlyTheirOwnCallback)
{
    game::OptionSelector* selector = MakeSelector({"A", "B", "C"});
    selector->SetValues(Ints({0, 1, 6}).Get());
    RunFrame();
    selector->onIndexChanged = WidgetRecorder::Int("index");
    selector->onValueChanged = WidgetRecorder::Int("value");
    selector->SetIndex(1);
    EXPECT_EQ(WidgetRecorder::Take(), "index 1");
    // The argument is a value, not a position: 6 is the third entry of 0, 1, 6, so the index
    // becomes 2.
    selector->SetByValue(6);
    EXPECT_EQ(selector->GetIndex(), 2);
    EXPECT_EQ(Shown(selector), "C");
    EXPECT_EQ(WidgetRecorder::Take(), "value 6");
    // SetTexts shows the first text and keeps the index.
    vantor::Ref<game::TextList> other(game::TextList::New());
    other->Add(S("X"));
    other->Add(S("Y"));
    other->Add(S("Z"));
    selector->SetTexts(other.Get());
    // The label now reads X while the index still names the third entry, so a caller that replaces
    // the texts sets the index again to show its selection.
    EXPECT_EQ(Shown(selector), "X");
    EXPECT_EQ(selector->GetIndex(), 2);
    EXPECT_EQ(WidgetRecorder::Take(), "");
}

TEST_F(RowWidgetTest, SelectorRefusesChoicesItDoesNotOffer)
{
    game::OptionSelector* selector = MakeSelector({"A", "B", "C"});
    selector->SetValues(Ints({1, 2, 3}).Get());
    RunFrame();
    selector->SetIndex(2);
    selector->onIndexChanged = WidgetRecorder::Int("index");
    selector->onValueChanged = WidgetRecorder::Int("value");
    {
        ScopedLogCapture log;
        // A stored index not offered: the first text stands for it, nobody is told.
        for (int32_t outside : {-1, 3, INT_MIN})
        {
            // Each pass starts from 2, so that ending at 0 is visibly the fallback and not a
            // leftover of the pass before. The Take that follows drops the notice of this reset.
            selector->SetIndex(2);
            WidgetRecorder::Take();
            selector->SetIndex(outside);
            EXPECT_EQ(selector->GetIndex(), 0) << outside;
            EXPECT_EQ(Shown(selector), "A") << outside;
            EXPECT_EQ(WidgetRecorder::Take(), "") << outside;
        }
        // The capture spans all three passes, so this asks for the line at least once, not once
        // per pass.
        EXPECT_NE(log.All().find(game::texts::kOptionIndexOutsideLog), std::string::npos);
    }
    {
        ScopedLogCapture log;
        selector->SetIndex(1);
        WidgetRecorder::Take();
        selector->SetByValue(9);
        // Unlike an index outside the list, a missing value leaves the selection as it was.
        EXPECT_EQ(selector->GetIndex(), 1);
        EXPECT_EQ(Shown(selector), "B");
        EXPECT_EQ(WidgetRecorder::Take(), "");
        EXPECT_NE(log.All().find(game::texts::kOptionValueMissingLog), std::string::npos);
    }
    // A second list of values replaces the map.
    selector->SetValues(Ints({7, 8, 9}).Get());
    selector->SetByValue(9);
    EXPECT_EQ(selector->GetIndex(), 2);
    EXPECT_EQ(WidgetRecorder::Take(), "value 9");
    {
        ScopedLogCapture log;
        // 1 belonged to the first list. Had its entries been merged with the new ones, this would
        // select index 0 instead of being refused.
        selector->SetByValue(1);
        EXPECT_EQ(selector->GetIndex(), 2);
        EXPECT_EQ(WidgetRecorder::Take(), "");
    }
}

// With no texts there is no count to wrap by, so both steps must leave before any remainder is
// taken. The index stays 0, the selected text is empty and no callback runs.
TEST_F(RowWidgetTest, SelectorWithoutTextsStepsNowhere)
{
    game::OptionSelector* selector = MakeSelector({});
    RunFrame();
    selector->onIndexChanged = WidgetRecorder::Int("index");
    selector->Next();
    selector->Previous();
    EXPECT_EQ(selector->GetIndex(), 0);
    EXPECT_EQ(Utf8(selector->GetSelectedText()), "");
    EXPECT_EQ(WidgetRecorder::Take(), "");
}
} // namespace
} // namespace rowwidgettest
