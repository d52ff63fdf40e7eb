// The kit's grid, progress bar and slider in runs of the player: cell positions, layouts requested for the
// next update, children taken out, stepped and clamped values, fill directions, the thumb, change lists
// and a slider dragged by a scripted touch.

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"

namespace uikittest
{
namespace
{
// Each test hands RunJourney a lambda that builds the scene and rows that act and check by frame.
// The lambdas copy what they read into locals of the test, which are compared after the run. The
// helpers go through the managed child list to the native transforms, so they show the grid's own
// order.
class UiKitControlRun : public UiKitRunTest
{
protected:
    // A grid on its own object under the panel with children named in order.
    uikit::UIGrid* MakeGrid(const std::vector<std::string>& names)
    {
        GameObject& object = MakeObject("Grid", panelObject, kUiLayer);
        uikit::UIGrid* grid = AddKit<uikit::UIGrid>(object);
        for (const std::string& name : names)
        {
            GameObject& child = MakeObject(name.c_str(), &object, kUiLayer);
            // No cell in these tests lies at x 7, y 7, so a child that was not laid out is easy to
            // tell. The 3 must survive the layout, which moves only x and y.
            child.GetTransform().SetLocalPosition(Vector3f(7, 7, 3));
        }
        return grid;
    }

    // Reads local positions in the order of the grid's child list, which may differ from the order
    // of creation. The native pointer is used without a test, so call it while the listed children
    // are alive.
    static std::vector<Vector3f> Positions(uikit::UIGrid* grid)
    {
        std::vector<Vector3f> positions;
        auto* list = grid->GetChildList();
        // The bound is Count(), since the backing array of a managed list can be longer than the
        // list itself.
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            auto* native = static_cast<::Transform*>(list->_items->Elements()[i].ptr->cachedPtr);
            positions.push_back(native->GetLocalPosition());
        }
        return positions;
    }

    static std::vector<std::string> Names(uikit::UIGrid* grid)
    {
        std::vector<std::string> names;
        auto* list = grid->GetChildList();
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            auto* native = static_cast<::Transform*>(list->_items->Elements()[i].ptr->cachedPtr);
            ::GameObject* gameObject = native != nullptr ? native->GetGameObjectPtr() : nullptr;
            // An entry without a native object still adds a "?", so the result keeps one name per
            // child and a mismatch shows at its own index.
            names.push_back(gameObject != nullptr ? gameObject->GetName() : "?");
        }
        return names;
    }

    // The path must name an existing object, because the result of Find is dereferenced at once.
    static ::Transform& Child(const std::string& path) { return Find(path)->GetTransform(); }
};

TEST_F(UiKitControlRun, GridCellsByArrangementLineLengthSortingAndActivity)
{
    struct Case
    {
        const char* name;
        uikit::GridArrangement arrangement;
        // Zero and negative lengths both mean a single unbroken line, as the rows with 0 and -4
        // expect.
        int32_t maxPerLine;
        float cellWidth, cellHeight;
        uikit::GridSorting sorting;
        bool hideInactive;
        // Read only where sorting is on or inactive children are kept. The other rows are compared
        // with childOrder below, whatever they hold here.
        std::vector<std::string> order;
        // Given by place in the child list, not by name. With 3 a line and cells of 100 x 50,
        // index 4 is column 1 of row 1, so (100, -50, 3): further rows go down, into negative y.
        // Vertical with 2 a line fills downwards first, so index 2 opens the second column at
        // (100, 0, 3).
        std::vector<Vector3f> positions;
    };
    const std::vector<std::string> abcde = {"a", "b", "c", "d", "e"};
    const Case cases[] = {
        {"horizontal, 3 a line", uikit::GridArrangement::Horizontal, 3, 100, 50, uikit::GridSorting::None, true,
         abcde, {{0, 0, 3}, {100, 0, 3}, {200, 0, 3}, {0, -50, 3}, {100, -50, 3}}},
        {"vertical, 2 a line", uikit::GridArrangement::Vertical, 2, 100, 50, uikit::GridSorting::None, true, abcde,
         {{0, 0, 3}, {0, -50, 3}, {100, 0, 3}, {100, -50, 3}, {200, 0, 3}}},
        {"negative line length: one line", uikit::GridArrangement::Horizontal, -4, 10, 10, uikit::GridSorting::None,
         true, abcde, {{0, 0, 3}, {10, 0, 3}, {20, 0, 3}, {30, 0, 3}, {40, 0, 3}}},
        {"cells of size 0: all at the origin", uikit::GridArrangement::Horizontal, 2, 0, 0, uikit::GridSorting::None,
         true, abcde, {{0, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}, {0, 0, 3}}},
        {"alphabetic", uikit::GridArrangement::Horizontal, 0, 10, 10, uikit::GridSorting::Alphabetic, true,
         {"a", "b", "c", "d", "e"}, {{0, 0, 3}, {10, 0, 3}, {20, 0, 3}, {30, 0, 3}, {40, 0, 3}}},
        {"inactive children take cells", uikit::GridArrangement::Horizontal, 0, 10, 10, uikit::GridSorting::None,
         false, {"e", "d", "x", "c", "b", "a"}, {{0, 0, 3}, {10, 0, 3}, {20, 0, 3}, {30, 0, 3}, {40, 0, 3}, {50, 0, 3}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> order;
        std::vector<Vector3f> positions;
        Vector3f skipped;
        const auto build = [&]
        {
            // Children made in reverse name order, an inactive "x" among them.
            uikit::UIGrid* grid = MakeGrid({"e", "d", "x", "c", "b", "a"});
            GameObject* inactive = Find("UI Root/Panel/Grid/x");
            // A fatal assertion leaves only this lambda, not the test. The vectors then stay empty
            // and the comparisons after the run fail too.
            ASSERT_NE(inactive, nullptr);
            inactive->SetActive(false);
            grid->arrangement = c.arrangement;
            grid->maxPerLine = c.maxPerLine;
            grid->cellWidth = c.cellWidth;
            grid->cellHeight = c.cellHeight;
            grid->sorting = c.sorting;
            grid->hideInactive = c.hideInactive;
            // Lays out within the call, so the names and positions read next are its result and
            // need no further frame.
            grid->Reposition();
            order = Names(grid);
            positions = Positions(grid);
            skipped = inactive->GetTransform().GetLocalPosition();
        };
        const shelltest::RunResult result = RunJourney(build, {}, 2);
        EXPECT_EQ(result.status, 0) << result.log;
        const std::vector<std::string> childOrder = {"e", "d", "c", "b", "a"};
        // The condition is the whole "unsorted and inactive hidden" test. Such a grid lists its
        // children as they were made, without "x"; sorting by name turns e, d, c, b, a into a to
        // e.
        EXPECT_EQ(order, c.sorting == uikit::GridSorting::None && c.hideInactive ? childOrder : c.order);
        EXPECT_EQ(positions, c.positions);
        if (c.hideInactive)
        {
            // A hidden child is passed over entirely: it takes no cell and keeps the position
            // MakeGrid gave it.
            EXPECT_EQ(skipped, Vector3f(7, 7, 3));
        }
    }
}

TEST_F(UiKitControlRun, GridLaysOutRequestsInItsNextUpdateAndGivesChildrenBack)
{
    // Set by build and used by the rows through a reference, so it has to be declared outside
    // both.
    uikit::UIGrid* grid = nullptr;
    const auto build = [&]
    {
        // No Reposition here: the first row relies on the grid laying itself out when it starts.
        grid = MakeGrid({"a", "b"});
        grid->cellWidth = 30;
        grid->cellHeight = 30;
    };
    const std::vector<JourneyRow> rows = {
        // Its start laid the children out.
        {3, {}, [&] { EXPECT_EQ(Positions(grid), (std::vector<Vector3f>{{0, 0, 3}, {30, 0, 3}})); }},
        {3, [&]
         {
             GameObject& loose = MakeObject("c", rootObject, kUiLayer);
             // The z of 0 differs from the 3 of the other children, so the later (60, 0, 0) also
             // shows that an added child keeps its own depth. Its x is the third cell: 2 * 30.
             loose.GetTransform().SetLocalPosition(Vector3f(5, 5, 0));
             grid->AddChild(Wrap<kavraengine::Transform>(loose.GetTransform()));
         },
         [&]
         {
             // Parented now, laid out in the next update.
             EXPECT_EQ(grid->GetChildList()->Count(), 3);
             // Only x is compared, as the point is just that the child has not reached its cell at
             // 60 yet.
             EXPECT_NE(Child("UI Root/Panel/Grid/c").GetLocalPosition().x, 60.0f);
         }},
        {4, {}, [&] { EXPECT_EQ(Child("UI Root/Panel/Grid/c").GetLocalPosition(), Vector3f(60, 0, 0)); }},
        // A request taken back does nothing.
        {4, [&]
         {
             // Puts the child off its cell as a marker: a layout that ran in spite of the
             // withdrawal would bring it back to (0, 0, 3).
             Child("UI Root/Panel/Grid/a").SetLocalPosition(Vector3f(-1, -1, 3));
             grid->RequestReposition(true);
             grid->RequestReposition(false);
         },
         {}},
        {6, {}, [&] { EXPECT_EQ(Child("UI Root/Panel/Grid/a").GetLocalPosition(), Vector3f(-1, -1, 3)); }},
        // Taking a child out: the count falls at once, the object lives on; a stranger is no child.
        {6, [&]
         {
             kavraengine::Transform* b = grid->GetChild(1);
             ASSERT_NE(b, nullptr);
             // Removal also leads to a new layout. By the last row "a" is back from -1 to 0, and
             // "c" has closed the gap, moving from 60 to 30.
             EXPECT_TRUE(grid->RemoveChild(b));
             // The second call finds "b" no longer among the children and returns false instead of
             // failing.
             EXPECT_FALSE(grid->RemoveChild(b));
             EXPECT_FALSE(grid->RemoveChild(Wrap<kavraengine::Transform>(rootObject->GetTransform())));
             // An index past the end or below zero gives null.
             EXPECT_EQ(grid->GetChild(7), nullptr);
             EXPECT_EQ(grid->GetChild(-1), nullptr);
         },
         [&]
         {
             EXPECT_EQ(grid->GetChildList()->Count(), 2);
             // The bare name is a path from the top of the scene, so finding it there shows that
             // "b" was detached from the grid and not destroyed.
             EXPECT_NE(Find("b"), nullptr);
         }},
        {7, {}, [&] { EXPECT_EQ(Positions(grid), (std::vector<Vector3f>{{0, 0, 3}, {30, 0, 0}})); }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 8);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitControlRun, GridOfTenThousandChildren)
{
    Vector3f last;
    int32_t count = 0;
    const auto build = [&]
    {
        std::vector<std::string> names;
        for (int i = 0; i < 10000; ++i)
            names.push_back("c" + std::to_string(i));
        uikit::UIGrid* grid = MakeGrid(names);
        // With 100 a line the last child, index 9999, falls in column 99 of row 99: x is 99 * 2 =
        // 198 and y is -99 * 3 = -297.
        grid->maxPerLine = 100;
        grid->cellWidth = 2;
        grid->cellHeight = 3;
        grid->Reposition();
        count = grid->GetChildList()->Count();
        last = Child("UI Root/Panel/Grid/c9999").GetLocalPosition();
    };
    const shelltest::RunResult result = RunJourney(build, {}, 2);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(count, 10000);
    EXPECT_EQ(last, Vector3f(198, -297, 3));
}

TEST_F(UiKitControlRun, ProgressBarStepsClampsAndRunsItsChangeListOncePerChange)
{
    struct Step
    {
        float set;
        int32_t steps;
        float reads;
        // Relative to the value left by the step before, so the order of the steps matters.
        bool changes;
    };
    // With n steps the value snaps to multiples of 1 / (n - 1). For 4 steps, 0.34 * 3 = 1.02
    // rounds to 1 and reads 1/3; 0.35 lands on the same stop and reports nothing; 0.9 * 3 = 2.7
    // rounds to 3 and reads 1. A count of 0 or 1 turns snapping off. NaN reads as 0, and the
    // infinities clamp to the ends.
    const Step steps[] = {
        {0.34f, 4, 0.3333333f, true}, {0.35f, 4, 0.3333333f, false}, {0.9f, 4, 1.0f, true},
        {NAN, 4, 0.0f, true},         {INFINITY, 4, 1.0f, true},     {-INFINITY, 0, 0.0f, true},
        {0.25f, 1, 0.25f, true},      {0.25f, 1, 0.25f, false},      {0.6f, 0, 0.6f, true},
    };
    std::vector<float> reads;
    Heard changes;
    const auto build = [&]
    {
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        GameObject& barObject = MakeButton("Bar", *panelObject, 0, 0, 200, 40, 1, false);
        auto* bar = AddKit<uikit::UIProgressBar>(barObject);
        bar->mBG = uikit::FindKit<uikit::UIWidget>(barObject);
        bar->onChange->Add(uikit::EventDelegate::New(probe->Callback("Changed")));
        // Fixes the starting value that the first step is measured against. Whatever this call
        // reports is dropped by the clear after it.
        bar->SetValue(0.0f);
        ProbeLog().clear();
        for (const Step& step : steps)
        {
            // Has to precede SetValue, which is meant to snap by this step's count.
            bar->numberOfSteps = step.steps;
            bar->SetValue(step.set);
            reads.push_back(bar->GetValue());
        }
        changes = HeardBy("Listener");
    };
    const shelltest::RunResult result = RunJourney(build, {}, 2);
    EXPECT_EQ(result.status, 0) << result.log;
    Heard expected;
    // Stops here on a short list, since the loop indexes reads by step.
    ASSERT_EQ(reads.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        // The literal 0.3333333f is not the same float as 1/3, so a small tolerance is needed.
        EXPECT_FLOAT_EQ(reads[i], steps[i].reads) << "step " << i;
        if (steps[i].changes)
        {
            char text[64];
            // Seven significant digits match the probe's text and hide that difference: both
            // floats print as 0.3333333, while whole values print as 1 or 0.
            std::snprintf(text, sizeof(text), "Changed %.7g", double(steps[i].reads));
            expected.push_back(text);
        }
    }
    EXPECT_EQ(changes, expected);
}

TEST_F(UiKitControlRun, ProgressBarFillsItsForegroundAndPlacesItsThumbPerDirection)
{
    struct Case
    {
        uikit::ProgressFill fill;
        // Opposite directions share one axis and differ only in the invert flag.
        uikit::FillDirection spriteFill;
        bool invert;
        int foregroundWidth, foregroundHeight; // a plain foreground widget
        Vector3f thumb;                        // in the background's space
    };
    // A 200 x 40 background centred on its object, the value 0.25.
    const Case cases[] = {
        {uikit::ProgressFill::LeftToRight, uikit::FillDirection::Horizontal, false, 50, 40, {-50, 0, 0}},
        {uikit::ProgressFill::RightToLeft, uikit::FillDirection::Horizontal, true, 50, 40, {50, 0, 0}},
        {uikit::ProgressFill::BottomToTop, uikit::FillDirection::Vertical, false, 200, 10, {0, -10, 0}},
        {uikit::ProgressFill::TopToBottom, uikit::FillDirection::Vertical, true, 200, 10, {0, 10, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.fill));
        uikit::UISprite* sprite = nullptr;
        uikit::UIWidget* plain = nullptr;
        struct Seen
        {
            // This and the amount of -1 are values no case expects, so a result that was never
            // filled in fails.
            uikit::FillDirection fill = uikit::FillDirection::Radial360;
            bool invert = false;
            float amount = -1.0f;
            int width = 0, height = 0;
        } seen;
        Vector3f thumb;
        float alpha = -1.0f;
        const auto build = [&]
        {
            GameObject& barObject = MakeButton("Bar", *panelObject, 0, 0, 200, 40, 1, false);
            GameObject& fgObject = MakeObject("Fill", &barObject, kUiLayer);
            sprite = AddKit<uikit::UISprite>(fgObject);
            // A filled sprite takes the value as its fill amount; the plain widget further down is
            // resized instead.
            sprite->SetType(uikit::SpriteType::Filled);
            GameObject& thumbObject = MakeObject("Thumb", &barObject, kUiLayer);
            auto* bar = AddKit<uikit::UIProgressBar>(barObject);
            bar->mBG = uikit::FindKit<uikit::UIWidget>(barObject);
            bar->mFG = sprite;
            bar->thumb = Wrap<kavraengine::Transform>(thumbObject.GetTransform());
            bar->SetFillDirection(c.fill);
            bar->SetValue(0.25f);
            thumb = thumbObject.GetTransform().GetLocalPosition();
            // A plain widget as the foreground takes its share of the background's size.
            GameObject& plainObject = MakeButton("Plain", barObject, 0, 0, 200, 40, 2, false);
            plain = uikit::FindKit<uikit::UIWidget>(plainObject);
            bar->mFG = plain;
            // Swapping the field leaves the value as it was, so the bar has to be told to apply it
            // to the new foreground. The sprite keeps the fill it got before the swap, which is
            // why it can still be read below.
            bar->ForceUpdate();
            bar->SetAlpha(0.5f);
            alpha = bar->GetAlpha();
            seen = {sprite->mFillDirection, sprite->mInvert, sprite->mFillAmount, plain->GetWidth(), plain->GetHeight()};
        };
        const shelltest::RunResult result = RunJourney(build, {}, 2);
        EXPECT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(seen.fill, c.spriteFill);
        EXPECT_EQ(seen.invert, c.invert);
        // Exact comparison works because 0.25 has an exact binary form; the same goes for the
        // alpha of 0.5.
        EXPECT_EQ(seen.amount, 0.25f);
        EXPECT_EQ(seen.width, c.foregroundWidth);
        EXPECT_EQ(seen.height, c.foregroundHeight);
        EXPECT_NEAR(thumb.x, c.thumb.x, 1e-3f);
        EXPECT_NEAR(thumb.y, c.thumb.y, 1e-3f);
        EXPECT_EQ(alpha, 0.5f);
    }
}

TEST_F(UiKitControlRun, SliderFollowsAScriptedDragAndItsTriggerHearsPressAndRelease)
{
    uikit::UISlider* slider = nullptr;
    // Outside the range of a slider, so a row that never ran cannot pass for a reading.
    float pressedAt = -1.0f, releasedAt = -1.0f;
    const auto build = [&]
    {
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        // Placed off the panel's centre, so the value comes out right only if the touch is
        // measured from the slider and not from the panel.
        GameObject& barObject = MakeButton("Slider", *panelObject, 40, -30, 200, 40, 1, false);
        slider = AddKit<uikit::UISlider>(barObject);
        slider->mBG = uikit::FindKit<uikit::UIWidget>(barObject);
        // Neither of the expected readings, so both the press and the drag have to change it.
        slider->SetValue(0.5f);
        auto* trigger = AddKit<uikit::UIEventTrigger>(barObject);
        trigger->onPress->Add(uikit::EventDelegate::New(probe->Callback("Clicked")));
        trigger->onRelease->Add(uikit::EventDelegate::New(probe->Callback("Other")));
    };
    const std::string path = "UI Root/Panel/Slider";
    // Offsets count from the slider's centre: (-50 + 100) / 200 = 0.25 and (50 + 100) / 200 =
    // 0.75. The y offsets of 5 and 10 must not affect a horizontal slider. The value is read once
    // before the first move, to show that the press alone sets it.
    const std::vector<JourneyRow> rows = {
        // Pressed at a quarter of its length, dragged to three quarters.
        {4, [&] { Touch(0, kHostTouchBegan, path, -50, 0); }, {}},
        {6, {}, [&] { pressedAt = slider->GetValue(); }},
        {6, [&] { Touch(0, kHostTouchMoved, path, 0, 5); }, {}},
        {8, [&] { Touch(0, kHostTouchMoved, path, 50, 10); }, {}},
        {10, [&] { Touch(0, kHostTouchEnded, path, 50, 10); }, {}},
        {13, {}, [&] { releasedAt = slider->GetValue(); }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 14);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_NEAR(pressedAt, 0.25f, 0.01f);
    EXPECT_NEAR(releasedAt, 0.75f, 0.01f);
    // One entry for the press and one for the release: the moves between them add none.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"Clicked trigger", "Other"}));
}
} // namespace
} // namespace uikittest

namespace uikittest
{
namespace
{
TEST_F(UiKitControlRun, SliderFollowsADragThatStartsOnItsThumb)
{
    uikit::UISlider* slider = nullptr;
    float value = -1.0f;
    Vector3f thumbAt, pressAt;
    const auto build = [&]
    {
        GameObject& barObject = MakeButton("Slider", *panelObject, 0, 0, 200, 40, 1, false);
        slider = AddKit<uikit::UISlider>(barObject);
        slider->mBG = uikit::FindKit<uikit::UIWidget>(barObject);
        // Leaving out the last argument gives the thumb its own probe, which the last row reads;
        // the bar is made without one.
        GameObject& thumb = MakeButton("Thumb", barObject, 0, 0, 20, 40, 2);
        slider->thumb = Wrap<kavraengine::Transform>(thumb.GetTransform());
        // Set after the thumb is assigned so that the slider can place it: -100 + 0.25 * 200 =
        // -50.
        slider->SetValue(0.25f);
    };
    const std::string thumb = "UI Root/Panel/Slider/Thumb";
    const std::vector<JourneyRow> rows = {
        {3, {}, [&] { thumbAt = Find(thumb)->GetTransform().GetLocalPosition(); }},
        // The thumb moves with the value: the touch's points are fixed at the press.
        {4, [&]
         {
             pressAt = ScreenCentre(thumb);
             TouchAt(0, kHostTouchBegan, pressAt.x, pressAt.y);
         },
         {}},
        {6, [&] { TouchAt(0, kHostTouchMoved, pressAt.x + 100, pressAt.y); }, {}},
        {8, [&] { TouchAt(0, kHostTouchEnded, pressAt.x + 100, pressAt.y); }, {}},
        {10, {}, [&]
         {
             value = slider->GetValue();
             // The test never adds this component itself; it comes from the slider having been
             // given a thumb.
             EXPECT_NE(uikit::FindKit<uikit::UISliderThumb>(*Find(thumb)), nullptr);
             // The thumb took the press and the drag, not the bar below it.
             const Heard heard = PressesAndClicks("Thumb");
             // Guards front(), which is undefined on an empty list.
             ASSERT_FALSE(heard.empty());
             EXPECT_EQ(heard.front(), "OnPress(true)");
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 11);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_NEAR(thumbAt.x, -50.0f, 1e-3f);
    // From the thumb at a quarter, 100 units on: three quarters.
    EXPECT_NEAR(value, 0.75f, 0.01f);
}
} // namespace
} // namespace uikittest
