// The kit's scroll views in runs of the player on frames of 1/60 s: scripted flicks through the host's
// drag lines, the glide and its end, the spring back at the bounds, the reset, centring on a child, spring
// panels and the bad input each of them meets.

#include <cmath>
#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"

namespace uikittest
{
namespace
{
// A list of 20 rows of 80 units in a clipped panel 400 units high (its top edge at y 200).
constexpr int kListRows = 20;
// The rows span 20 * 80 = 1600 units in a 400-unit window, so 1200 units can be scrolled. The
// expected offsets further down (-1200 at the end, -600 halfway) rest on these three constants.
constexpr float kRowHeight = 80.0f;
constexpr float kListViewHeight = 400.0f;

// Fixture for the vertical list tests. MakeList is called from the build callback of RunFixedStep,
// and the rows of a journey then act on or read the scene at given frames. The test's locals are
// captured by reference, so they have to outlive the RunFixedStep call.
class UiKitScrollRun : public UiKitRunTest
{
protected:
    // The standard panel made a clipped scroll view of the movement, with rows (each with a collider, a
    // drag-scroll view and a probe that reads the scroll view at a click) and a listener of the scroll
    // view's callbacks.
    uikit::UIScrollView* MakeList(uikit::ScrollMovement movement = uikit::ScrollMovement::Vertical,
                                  int rows = kListRows, int forwarders = 1)
    {
        panel->SetClipping(uikit::Clipping::HardClip);
        // The region holds the centre in x and y and the size in z and w, so this window covers y
        // from -200 to 200.
        panel->SetBaseClipRegion(kavraengine::Vector4{0.0f, 0.0f, 300.0f, kListViewHeight});
        uikit::UIScrollView* view = AddKit<uikit::UIScrollView>(*panelObject);
        view->movement = movement;
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        // The probe writes each callback to the shared probe log under its object's name.
        // HeardBy("Listener") reads them back in order, which is how the tests check both the
        // number and the sequence of events.
        view->onDragStarted = probe->Callback("DragStarted");
        view->onDragFinished = probe->Callback("DragFinished");
        view->onStoppedMoving = probe->Callback("StoppedMoving");
        // A texture, so that the rows are drawn (and show in the draw list).
        auto* texture = static_cast<Texture2D*>(
            ::Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitImages(2, 2, kTexFormatRGBA32, 0, 1));
        texture->UploadImageData(true);
        for (int i = 0; i < rows; ++i)
        {
            const std::string name = "Row " + std::to_string(i);
            // The centre of row i is 200 - 40 - 80 * i: row 0 sits at 160 with its top edge on the
            // window's top at 200, and row 19 at -1360. The content therefore starts exactly at
            // its upper bound, and a pull downwards leaves the bounds at once.
            GameObject& row = MakeButton(name.c_str(), *panelObject, 0.0f,
                                         kListViewHeight * 0.5f - kRowHeight * 0.5f - kRowHeight * float(i),
                                         300, int(kRowHeight), 1);
            // MakeButton has to have put a UiKitProbe and a UITexture on the row, as both lookups
            // are dereferenced without a check. The probe needs the view to tell a click during a
            // glide from one at rest.
            uikit::FindKit<UiKitProbe>(row)->scrollView = view;
            uikit::FindKit<uikit::UITexture>(row)->SetMainTexture(Wrap<kavraengine::Texture>(*texture));
            // More than one forwarder puts several drag components on the same row, which lets a
            // test see whether one finger movement is counted once or once per component.
            for (int k = 0; k < forwarders; ++k)
                AddKit<uikit::UIDragScrollView>(row);
        }
        return view;
    }

    // The screen pixel of the centre of the panel's clip window (where it stays while the content moves).
    Vector3f PanelCentre()
    {
        // The clip offset moves against the panel, so the sum cancels the scrolling. With the
        // panel at y -300 and the offset at 300, the local centre is (0, 300), which is still 0 in
        // the parent's space.
        const Vector3f centre(panel->mClipRange.x + panel->mClipOffset.x,
                              panel->mClipRange.y + panel->mClipOffset.y, 0.0f);
        return camera->WorldToScreenPoint(panelObject->GetTransform().TransformPoint(centre));
    }

    // The draw list's item of a path (its corners in screen pixels), or null.
    static const uikit::DrawItem* ItemOf(const uikit::DrawList& list, const std::string& path)
    {
        // The result points into the list passed in, so the caller keeps that list in a named
        // variable for as long as it uses the item.
        for (const uikit::DrawItem& item : list.items)
            if (item.path == path)
                return &item;
        return nullptr;
    }

    // Occurrences of a text in the run's log.
    static int CountIn(const std::string& log, const std::string& text)
    {
        int count = 0;
        // The search resumes one character after each hit, and npos ends the loop, so a text that
        // does not occur gives 0.
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++count;
        return count;
    }
};

// Per-frame records of a run (taken in the frame hook, before the frame's updates).
struct ScrollFrame
{
    // The frame number is stored because the records start at frame 2: a record's index is its
    // frame minus that of the first record.
    int frame = 0;
    Vector2f offset;
    Vector3f momentum;
    bool dragging = false;
};

// One flick is recorded frame by frame and judged after the run: first the span of the drag, then
// the momentum at the lift, then the decay, the distance glided and the events.
TEST_F(UiKitScrollRun, AFlickGlidesOnItsMomentumAndComesToRestOnce)
{
    uikit::UIScrollView* view = nullptr;
    std::vector<ScrollFrame> frames;
    // 300 pixels in 4 ticks are 75 a tick. 120 frames leave room for the drag and the 75 frames of
    // glide that follow it.
    constexpr int kFlickFrame = 4, kTicks = 4, kFrames = 120;
    std::vector<JourneyRow> rows;
    rows.push_back({kFlickFrame,
                    [&]
                    {
                        // The point is computed when the frame comes, not when the rows are
                        // written, since the clip region it depends on is set by the build
                        // callback.
                        const Vector3f at = PanelCentre();
                        // 300 pixels up over 4 ticks: the content moves up, the later rows come in.
                        Flick(0, at.x, at.y - 150.0f, at.x, at.y + 150.0f, kTicks);
                    },
                    {}});
    // f is captured by value because the callbacks run after this loop has ended. The run lasts
    // kFrames + 1 frames so that the record of the last frame is still taken.
    for (int f = 2; f <= kFrames; ++f)
        rows.push_back({f, {}, [&, f] {
                            frames.push_back({f, ScrollOffset(view), Momentum(view), view->IsDragging()});
                        }});
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, kFrames + 1);
    EXPECT_EQ(result.status, 0) << result.log;
    // This guards the frames.front() and frames.back() calls below.
    ASSERT_FALSE(frames.empty());

    // The frames that saw the drag, and the first frame after the release.
    int firstDragged = -1, lastDragged = -1;
    // -1 marks that no dragging frame was seen. The first hit sets both ends, and later ones push
    // only the last one on.
    for (const ScrollFrame& f : frames)
        if (f.dragging)
        {
            if (firstDragged < 0)
                firstDragged = f.frame;
            lastDragged = f.frame;
        }
    ASSERT_GT(firstDragged, 0);
    // Dragging from the first frame that moved the content to the release, never before or after.
    int firstMoved = -1;
    // Each record is compared with the one before, so the frame found is the first whose offset
    // differs. It stays -1 if the content did not move.
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].offset.y != frames[i - 1].offset.y)
        {
            firstMoved = frames[i].frame;
            break;
        }
    EXPECT_EQ(firstMoved, firstDragged);
    EXPECT_EQ(lastDragged - firstDragged + 1, kTicks);
    // The records are consecutive, so lastDragged + 2 being in range covers the three lookups
    // below. The subtraction cannot go negative, because lastDragged comes from one of these
    // records.
    ASSERT_LT(size_t(lastDragged + 2 - frames.front().frame), frames.size());
    const int first = frames.front().frame;
    // The last record with the finger down holds the momentum the glide starts from. The two
    // records after it show the glide under way.
    const ScrollFrame& lastHeld = frames[size_t(lastDragged - first)];
    const ScrollFrame& afterRelease = frames[size_t(lastDragged + 1 - first)];
    const ScrollFrame& oneLater = frames[size_t(lastDragged + 2 - first)];
    // 75 units a frame for 4 frames, blended by halves: 70.3 units a frame at the lift, the content
    // dragged 300 units.
    EXPECT_NEAR(lastHeld.momentum.y, 70.3125f, 1e-3f);
    EXPECT_EQ(lastHeld.momentum.x, 0.0f);
    // The offset is that of the clip window, which runs against the content: content moved 300 up
    // reads as -300. One screen pixel is one unit here.
    EXPECT_NEAR(lastHeld.offset.y, -300.0f, 0.01f);
    // The lift's frame already glides and decays.
    EXPECT_FALSE(afterRelease.dragging);
    // A frame multiplies the momentum by e^(-kMomentumDampening / 60). The 469 units of glide
    // noted below put the constant at about 9, which gives a factor of 0.861 and takes 70.3 to
    // about 60.5.
    EXPECT_NEAR(afterRelease.momentum.y, 70.3125f * std::exp(-uikit::kMomentumDampening / 60.0f), 1e-3f);
    EXPECT_LT(afterRelease.offset.y, lastHeld.offset.y);
    EXPECT_LT(oneLater.offset.y, afterRelease.offset.y);
    // Below 0.01 in the documented 60 frames of the glide, at rest after 75, after a glide of 469 units.
    int below = -1, rest = -1;
    // The two marks differ in kind: below takes the first value under 0.01, while rest waits for
    // an exact zero, which a pure exponential decay would not reach. At 75 frames the decay alone
    // would leave about 0.0009, so the momentum is cut to zero there.
    for (const ScrollFrame& f : frames)
    {
        const int glided = f.frame - lastDragged;
        if (glided > 0 && below < 0 && std::fabs(f.momentum.y) < 0.01f)
            below = glided;
        if (glided > 0 && rest < 0 && f.momentum.y == 0.0f)
            rest = glided;
    }
    EXPECT_EQ(below, 60);
    EXPECT_EQ(rest, 75);
    // The distance is the integral of the decaying momentum, 70.3125 * 60 / 9 = 468.75, so the
    // content rests near -768.75. That is well inside the 1200 units, and no bound takes part.
    EXPECT_NEAR(frames.back().offset.y, -300.0f - 70.3125f * 60.0f / uikit::kMomentumDampening, 0.05f);
    // Each event comes once: the glide's end is reported a single time although the view stays at
    // rest for many more frames.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished", "StoppedMoving"}));
}

// The first flick pulls the list past its start and lets it spring back, the second scrolls it
// into a glide that ResetPosition cuts short. The draw list supplies the row's real position on
// screen next to the view's own offset.
TEST_F(UiKitScrollRun, DraggedPastTheFirstRowSpringsBackAndResetPutsRowZeroAtTheTopWithoutRebuilds)
{
    uikit::UIScrollView* view = nullptr;
    uint64_t rebuildsBefore = 0, rebuildsAfter = 0;
    // NAN makes the comparisons below fail if a callback did not run, where a zero could pass by
    // chance.
    float rowTopBefore = NAN, rowTopDuring = NAN, clipTop = NAN;
    Vector2f pulled, sprungBack, scrolled, reset;
    const std::string row0 = "UI Root/Panel/Row 0";
    const std::vector<JourneyRow> rows = {
        {4,
         [&]
         {
             const uikit::DrawList list = uikit::GetDrawList(*camera);
             ASSERT_NE(ItemOf(list, row0), nullptr);
             // Corner 1 is the quad's top left and clip[3] the top edge of the clip window, both
             // in screen pixels, so the two can be compared directly.
             rowTopBefore = ItemOf(list, row0)->corners[1].y;
             clipTop = ItemOf(list, row0)->clip[3];
             // Taken before any input, so that the comparison covers the pull, the spring back and
             // the second scroll.
             rebuildsBefore = uikit::GetRebuildCount();
             const Vector3f at = PanelCentre();
             // 200 pixels down: past the first row, the content follows at half pace beyond its bounds.
             Flick(0, at.x, at.y + 100.0f, at.x, at.y - 100.0f, 4);
         },
         {}},
        {10,
         {},
         [&]
         {
             // At this frame the content still stands where the finger pulled it; a later reading
             // would catch it on its way back.
             pulled = ScrollOffset(view);
             const uikit::DrawList list = uikit::GetDrawList(*camera);
             ASSERT_NE(ItemOf(list, row0), nullptr);
             rowTopDuring = ItemOf(list, row0)->corners[1].y;
         }},
        {90, {}, [&] { sprungBack = ScrollOffset(view); }},
        {90,
         [&]
         {
             const Vector3f at = PanelCentre();
             // 250 pixels up in 5 ticks. Ten frames later the list is still gliding, which is the
             // state the reset has to deal with.
             Flick(0, at.x, at.y - 100.0f, at.x, at.y + 150.0f, 5);
         },
         {}},
        {100,
         {},
         [&]
         {
             // The order matters: the offset and the rebuild count are read before ResetPosition,
             // so they describe the scrolling alone. Reading the offset again right after the call
             // checks that the reset works at once and not on a later update.
             scrolled = ScrollOffset(view);
             rebuildsAfter = uikit::GetRebuildCount();
             view->ResetPosition();
             reset = ScrollOffset(view);
         }},
        {102,
         {},
         [&]
         {
             const uikit::DrawList list = uikit::GetDrawList(*camera);
             ASSERT_NE(ItemOf(list, row0), nullptr);
             // Two frames after the reset the row is back on the window's edge, and no leftover
             // momentum has carried it away again.
             EXPECT_NEAR(ItemOf(list, row0)->corners[1].y, clipTop, 0.01f);
             EXPECT_EQ(Momentum(view), Vector3f(0, 0, 0));
         }},
    };
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, 103);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_NEAR(rowTopBefore, clipTop, 0.01f);
    // Pulled down: 50 units at once (the content was at its bounds), then three moves of 50 at half pace.
    EXPECT_NEAR(pulled.y, 50.0f + 3 * 25.0f, 0.01f);
    // Screen y grows upwards, so a pull of 125 units down lowers the row's top edge by 125 pixels.
    EXPECT_NEAR(rowTopDuring - rowTopBefore, -125.0f, 0.01f);
    EXPECT_NEAR(sprungBack.y, 0.0f, 0.01f);
    EXPECT_LT(scrolled.y, -100.0f);
    EXPECT_NEAR(reset.y, 0.0f, 1e-4f);
    EXPECT_EQ(reset.x, 0.0f);
    // The quads moved, no widget geometry was rebuilt.
    EXPECT_EQ(rebuildsAfter, rebuildsBefore);
    // The second StoppedMoving belongs to the reset: a glide of this speed would need some 70
    // frames to end by itself, and the run stops 3 frames after the reset.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished", "StoppedMoving", "DragStarted",
                                          "DragFinished", "StoppedMoving"}));
}

// The press stops the glide, yet the click that follows must still find the momentum, so that a
// row can tell a tap that catches the list from a tap that picks.
TEST_F(UiKitScrollRun, ATapOnARowWhileTheListGlidesReadsTheMomentumAndStopsTheGlide)
{
    uikit::UIScrollView* view = nullptr;
    Vector2f afterTap, later;
    const std::vector<JourneyRow> rows = {
        {4,
         [&]
         {
             const Vector3f at = PanelCentre();
             Flick(0, at.x, at.y - 150.0f, at.x, at.y + 150.0f, 4);
         },
         {}},
        // Gliding: a tap on the row under the panel's centre.
        {14,
         [&]
         {
             const Vector3f at = PanelCentre();
             // Both touch events go in during one frame, so the press and the click have no update
             // between them to rely on. Finger 1 keeps the tap apart from the flick of finger 0.
             TouchAt(1, kHostTouchBegan, at.x, at.y);
             TouchAt(1, kHostTouchEnded, at.x, at.y);
         },
         {}},
        {20, {}, [&] { afterTap = ScrollOffset(view); }},
        {30, {}, [&] { later = ScrollOffset(view); }},
        // At rest: a tap is a pick.
        {30,
         [&]
         {
             const Vector3f at = PanelCentre();
             TouchAt(1, kHostTouchBegan, at.x, at.y);
             TouchAt(1, kHostTouchEnded, at.x, at.y);
         },
         {}},
    };
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, 34);
    EXPECT_EQ(result.status, 0) << result.log;
    std::vector<std::string> clicks;
    // The text before "OnClick" is cut off, because which row lies under the centre depends on how
    // far the list has glided.
    for (const std::string& line : ProbeLog())
        if (line.find("OnClick") != std::string::npos)
            clicks.push_back(line.substr(line.find("OnClick")));
    EXPECT_EQ(clicks, (std::vector<std::string>{"OnClick gliding", "OnClick resting"}));
    // Frames 20 and 30 both lie within the time an undisturbed glide would take, so equal offsets
    // show that the tap ended it.
    EXPECT_EQ(afterTap.y, later.y);
    // The second tap adds no event: nothing was moving that could stop.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished", "StoppedMoving"}));
}

TEST_F(UiKitScrollRun, SeveralDragScrollViewsOnOneRowMoveTheContentOnce)
{
    for (int forwarders : {1, 3})
    {
        SCOPED_TRACE(forwarders);
        // The probe log outlives a run, so it is emptied for each pass of the loop; otherwise the
        // entries of one pass would show up in the next.
        ProbeLog().clear();
        uikit::UIScrollView* view = nullptr;
        Vector2f offset;
        const std::vector<JourneyRow> rows = {
            {4,
             [&]
             {
                 const Vector3f at = PanelCentre();
                 // Two ticks of 60 move the content 120 units. Three forwarders that each applied
                 // the movement would give 360.
                 Flick(0, at.x, at.y - 60.0f, at.x, at.y + 60.0f, 2);
             },
             {}},
            {12, {}, [&] { offset = ScrollOffset(view); }},
        };
        const auto build = [&]
        {
            view = MakeList(uikit::ScrollMovement::Vertical, kListRows, forwarders);
            // Without momentum the content stays where the finger left it.
            view->dragEffect = uikit::DragEffect::None;
        };
        const shelltest::RunResult result = RunFixedStep(build, rows, 13);
        EXPECT_EQ(result.status, 0) << result.log;
        EXPECT_NEAR(offset.y, -120.0f, 0.01f);
    }
}

// The cases share one upward drag of 200 pixels. They differ in what refuses it: no clipping,
// content that fits with dragging disabled, or the spring that brings fitting content back.
TEST_F(UiKitScrollRun, BadInputMovesNothing)
{
    struct Case
    {
        const char* name;
        bool clipped;
        // 2 rows are 160 units high and fit in the 400-unit view.
        int rows;
        bool disableDragIfFits;
        float expectedOffset; // after the drag and 100 frames
        int logLines;         // of the missing clipping
    };
    const Case cases[] = {
        {"clipping off: one log line", false, kListRows, false, 0.0f, 1},
        {"content that fits, dragging disabled", true, 2, true, 0.0f, 0},
        {"content that fits springs back to the start", true, 2, false, 0.0f, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ProbeLog().clear();
        uikit::UIScrollView* view = nullptr;
        Vector2f during, after;
        const auto build = [&]
        {
            view = MakeList(uikit::ScrollMovement::Vertical, c.rows);
            view->disableDragIfFits = c.disableDragIfFits;
            // MakeList turns clipping on, so it is taken away afterwards, once the view is already
            // on the panel.
            if (!c.clipped)
                panel->SetClipping(uikit::Clipping::None);
        };
        const std::vector<JourneyRow> rows = {
            {4,
             [&]
             {
                 // The drag is laid around row 0 and not the panel's centre, because two rows
                 // cover just y 40 to 200 and a touch at 0 would hit no collider. It starts at 160
                 // - 100 = 60, which is on row 1.
                 const Vector3f at = ScreenCentre("UI Root/Panel/Row 0");
                 Flick(0, at.x, at.y - 100.0f, at.x, at.y + 100.0f, 4);
             },
             {}},
            {9,
             {},
             [&]
             {
                 // The panel's own position is read here, as it shows a movement whether or not
                 // the panel clips.
                 during = Vector2f(panelObject->GetTransform().GetLocalPosition().x,
                                   panelObject->GetTransform().GetLocalPosition().y);
             }},
            {100, {}, [&] { after = c.clipped ? ScrollOffset(view) : Vector2f(0, 0); }},
        };
        const shelltest::RunResult result = RunFixedStep(build, rows, 101);
        EXPECT_EQ(result.status, 0) << result.log;
        // Without clipping, and with dragging disabled for fitting content, the panel must not
        // move even while the finger does. In the remaining case it follows the finger upwards
        // first and is back at 0 by frame 100.
        if (!c.clipped || c.disableDragIfFits)
        {
            EXPECT_EQ(during, Vector2f(0, 0));
        }
        else
        {
            EXPECT_GT(during.y, 0.0f);
        }
        EXPECT_NEAR(after.y, c.expectedOffset, 0.01f);
        EXPECT_EQ(CountIn(result.log, "needs a clipping UIPanel"), c.logLines);
    }
}

// The view is driven directly, without touches, so that values no screen would send reach it.
TEST_F(UiKitScrollRun, NonFiniteAndHugeTouchMovementsAreIgnored)
{
    uikit::UIScrollView* view = nullptr;
    Vector3f before, after;
    const std::vector<JourneyRow> rows = {
        {3,
         [&]
         {
             before = panelObject->GetTransform().GetLocalPosition();
             view->Press(true);
             // Each DragBy call carries a single bad value, in a different place or of a different
             // kind, so one accepted call is enough to move the panel. 1e30 is finite and has to
             // be refused for its size.
             view->DragBy(NAN, 100.0f, 0.0f, 10.0f);
             view->DragBy(100.0f, 100.0f, INFINITY, 0.0f);
             view->DragBy(100.0f, 100.0f, 0.0f, 1e30f);
             view->DragBy(100.0f, 100.0f, 0.0f, NAN);
             view->MoveRelative(kavraengine::Vector3{NAN, 0.0f, 0.0f});
             view->SetCurrentMomentum(kavraengine::Vector3{INFINITY, 0.0f, 0.0f});
             // Read in the same callback, before a glide or a spring could hide a jump.
             after = panelObject->GetTransform().GetLocalPosition();
             view->Press(false);
         },
         {}},
        {4,
         {},
         [&]
         {
             EXPECT_EQ(Momentum(view), Vector3f(0, 0, 0));
             EXPECT_FALSE(view->IsDragging());
         }},
    };
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, 5);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(after, before);
    // Press alone starts no drag: with each movement ignored, neither a start nor a finish is
    // reported.
    EXPECT_TRUE(HeardBy("Listener").empty());
}

TEST_F(UiKitScrollRun, SetDragAmountSpansTheScrollableRangeAlongTheAllowedAxes)
{
    // The view centred on the panel, and a region whose top left is the panel's origin (the 400-unit view
    // then starts 200 below the first row's top: the start puts the row there).
    struct Case
    {
        const char* name;
        kavraengine::Vector4 region;
        // The offset at drag amount 0. The second region spans y from -400 to 0 while row 0's top
        // is at 200, so the window has to move up by 200 to show it.
        float start;
    };
    const Case cases[] = {
        {"centred region", {0.0f, 0.0f, 300.0f, kListViewHeight}, 0.0f},
        {"region below the origin", {150.0f, -kListViewHeight * 0.5f, 300.0f, kListViewHeight}, 200.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uikit::UIScrollView* view = nullptr;
        std::vector<Vector2f> offsets;
        const auto build = [&]
        {
            view = MakeList();
            // The region is replaced before the first SetDragAmount, since the scrollable range is
            // measured against it.
            panel->SetBaseClipRegion(c.region);
            // 20 rows of 80 in a view of 400: 1200 units to scroll; the horizontal axis is not allowed.
            for (float y : {1.0f, 0.5f, 2.0f, NAN, 0.25f})
            {
                // The x amount of 0.7 must have no effect in a vertical view. For y, 2.0 is
                // clamped to the end. NAN gives the start and not the previous value, which the
                // -1200 before it makes visible.
                view->SetDragAmount(0.7f, y);
                offsets.push_back(ScrollOffset(view));
            }
            // UpdatePosition keeps the last amount, 0.25 or 300 units, and ResetPosition returns
            // to the start. These are the last two expected values.
            view->UpdatePosition();
            offsets.push_back(ScrollOffset(view));
            view->ResetPosition();
            offsets.push_back(ScrollOffset(view));
        };
        // No journey rows are needed: the offsets are collected in the build callback, as the
        // calls take effect at once.
        const shelltest::RunResult result = RunFixedStep(build, {}, 2);
        EXPECT_EQ(result.status, 0) << result.log;
        const std::vector<float> expected = {-1200.0f, -600.0f, -1200.0f, 0.0f, -300.0f, -300.0f, 0.0f};
        ASSERT_EQ(offsets.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
        {
            // In the second case the expected values shift by 200: the end is at 200 - 1200 =
            // -1000.
            EXPECT_NEAR(offsets[i].y, c.start + expected[i], 1e-3f) << i;
            EXPECT_EQ(offsets[i].x, 0.0f) << i;
        }
    }
}

// A horizontal strip of five cards 200 wide, 250 apart, on a grid with a centring component; the
// panel's view is 400 wide and centred on the first card.
class UiKitCentreRun : public UiKitScrollRun
{
protected:
    uikit::UICenterScrollViewOnChild* MakeCards(int cards = 5)
    {
        panel->SetClipping(uikit::Clipping::HardClip);
        panel->SetBaseClipRegion(kavraengine::Vector4{0.0f, 0.0f, 400.0f, 300.0f});
        view = AddKit<uikit::UIScrollView>(*panelObject);
        view->movement = uikit::ScrollMovement::Horizontal;
        gridObject = &MakeObject("Grid", panelObject, kUiLayer);
        uikit::UIGrid* grid = AddKit<uikit::UIGrid>(*gridObject);
        // The cells put the cards at x 0, 250, 500, 750 and 1000, which leaves a gap of 50 between
        // neighbours.
        grid->cellWidth = 250.0f;
        for (int i = 0; i < cards; ++i)
        {
            const std::string name = "Card " + std::to_string(i);
            GameObject& card = MakeButton(name.c_str(), *gridObject, 0, 0, 200, 200, 1, false);
            AddKit<uikit::UIDragScrollView>(card);
        }
        // The grid is laid out here and not left to a later update, because tests centre on a card
        // while still in the build callback and need its final position.
        grid->Reposition();
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        probe = AddKit<UiKitProbe>(listener);
        uikit::UICenterScrollViewOnChild* centre = AddKit<uikit::UICenterScrollViewOnChild>(*gridObject);
        // Set after the component was added, so the probe hears the centrings from here on.
        centre->onCenter = probe->CentredCallback();
        return centre;
    }

    // The panel's local x (the content's movement) and the x of a card's centre relative to the view's
    // centre.
    float PanelX() { return panelObject->GetTransform().GetLocalPosition().x; }
    float CardFromCentre(int card)
    {
        GameObject* object = Find("UI Root/Panel/Grid/Card " + std::to_string(card));
        const Vector3f local =
            panelObject->GetTransform().InverseTransformPoint(object->GetTransform().GetPosition());
        // Positive means right of the view's centre. Card 1 starts at 250 and, with the content
        // dragged 300 to the left, stands at 250 - 300 = -50.
        return local.x - (panel->mClipRange.x + panel->mClipOffset.x);
    }

    // These stay null until MakeCards has run in the build callback.
    uikit::UIScrollView* view = nullptr;
    GameObject* gridObject = nullptr;
    UiKitProbe* probe = nullptr;
};

TEST_F(UiKitCentreRun, ReleaseAfterAHorizontalDragCentresTheNearestCardOnce)
{
    uikit::UICenterScrollViewOnChild* centre = nullptr;
    float cardOff = NAN, cardAt = NAN;
    std::string centred;
    const std::vector<JourneyRow> rows = {
        // 300 pixels to the left: card 1 is 50 left of the centre at the lift.
        {4,
         [&]
         {
             const Vector3f at = PanelCentre();
             // At the lift the cards stand at -300, -50, 200, 450 and 700 from the centre, so card
             // 1 is the nearest by a clear margin.
             Flick(0, at.x + 150.0f, at.y, at.x - 150.0f, at.y, 4);
         },
         {}},
        {10, {}, [&] { cardOff = CardFromCentre(1); }},
        {100,
         {},
         [&]
         {
             cardAt = CardFromCentre(1);
             centred = CentredName(centre);
         }},
    };
    const shelltest::RunResult result = RunFixedStep([&] { centre = MakeCards(); }, rows, 101);
    EXPECT_EQ(result.status, 0) << result.log;
    // Between 0.5 and 50 means that the spring has left the drag's end but has not landed: the
    // card is eased into place, not snapped.
    EXPECT_GT(std::fabs(cardOff), 0.5f);
    EXPECT_LT(std::fabs(cardOff), 50.0f);
    EXPECT_NEAR(cardAt, 0.0f, 0.01f);
    EXPECT_EQ(centred, "Card 1");
    EXPECT_EQ(HeardBy("Listener"), (Heard{"Centred(Card 1)"}));
}

TEST_F(UiKitCentreRun, AHugeStrengthLandsInTheNextStepThenAGentleOneMovesSmoothly)
{
    uikit::UICenterScrollViewOnChild* centre = nullptr;
    std::vector<float> xs;
    Heard heardInCall;
    const auto build = [&]
    {
        centre = MakeCards();
        ProbeLog().clear();
        // The strength is put back right after the call, and the panel must still land in a single
        // step. So the spring takes its strength when CenterOn is called and does not read the
        // field later.
        centre->springStrength = 9999999.0f;
        centre->CenterOn(Wrap<kavraengine::Transform>(Find("UI Root/Panel/Grid/Card 3")->GetTransform()));
        centre->springStrength = 16.0f;
        heardInCall = HeardBy("Listener");
    };
    std::vector<JourneyRow> rows;
    // Samples from frame 2 to 60 make 59 values, and the sample of frame f is xs[f - 2]. The row
    // for frame 8 is added last, so the rows need not be in frame order.
    for (int f = 2; f <= 60; ++f)
        rows.push_back({f, {}, [&] { xs.push_back(PanelX()); }});
    std::string centredAtEnd;
    rows.push_back({60, {}, [&] { centredAtEnd = CentredName(centre); }});
    rows.push_back({8,
                    [&] {
                        centre->CenterOn(
                            Wrap<kavraengine::Transform>(Find("UI Root/Panel/Grid/Card 1")->GetTransform()));
                    },
                    {}});
    const shelltest::RunResult result = RunFixedStep(build, rows, 61);
    EXPECT_EQ(result.status, 0) << result.log;
    // onCenter ran inside the call.
    EXPECT_EQ(heardInCall, (Heard{"Centred(Card 3)"}));
    ASSERT_EQ(xs.size(), 59u);
    // Card 3 sits at 750: the first step that takes time lands exactly (the clock's first frames take
    // none).
    size_t moved = 0;
    // The size is tested before the element is read. The limit of 6 below means the jump shows by
    // frame 7, ahead of the second centring at frame 8.
    while (moved < xs.size() && xs[moved] == 0.0f)
        ++moved;
    ASSERT_LT(moved, 6u);
    EXPECT_EQ(xs[moved], -750.0f);
    // From frame 8 toward card 1 at 250 by 1 - e^(-16/60) of the way each step, landing exactly.
    const size_t before = 8 - 2;
    // The sample of frame 8 still shows the old place; the one after it holds the first step of
    // the new spring.
    EXPECT_EQ(xs[before], -750.0f);
    // 1 - e^(-16/60) is about 0.234, so the first step covers 117 of the 500 units and ends near
    // -633.
    EXPECT_NEAR(xs[before + 1], -750.0f + 500.0f * (1.0f - std::exp(-16.0f / 60.0f)), 0.01f);
    // The values may only rise: a spring that overshot -250 and came back would fail here.
    for (size_t i = before + 1; i < xs.size(); ++i)
        EXPECT_GE(xs[i], xs[i - 1]) << i;
    EXPECT_EQ(xs.back(), -250.0f);
    EXPECT_EQ(centredAtEnd, "Card 1");
}

TEST_F(UiKitCentreRun, CentringOnAStrangerOrOnNoActiveChildDoesNothing)
{
    uikit::UICenterScrollViewOnChild* centre = nullptr;
    float before = NAN, after = NAN;
    const auto build = [&]
    {
        centre = MakeCards();
        ProbeLog().clear();
        before = PanelX();
        // The root is an ancestor of the grid, not one of its children. This call and the one with
        // null together log one "is not a child" line.
        centre->CenterOn(Wrap<kavraengine::Transform>(rootObject->GetTransform()));
        centre->CenterOn(static_cast<kavraengine::Transform*>(nullptr));
        // With the five cards inactive, Recenter finds no candidate, logs that and leaves the
        // panel where it is.
        for (int i = 0; i < 5; ++i)
            Find("UI Root/Panel/Grid/Card " + std::to_string(i))->SetActive(false);
        centre->Recenter();
    };
    const std::vector<JourneyRow> rows = {{4, {}, [&] { after = PanelX(); }}};
    const shelltest::RunResult result = RunFixedStep(build, rows, 5);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(HeardBy("Listener").empty());
    EXPECT_EQ(CountIn(result.log, "is not a child of its object"), 1);
    EXPECT_EQ(CountIn(result.log, "nothing to centre on"), 1);
}

// The spring is used without a scroll view, which shows that it moves the panel and its clip
// window by itself.
TEST_F(UiKitScrollRun, ASpringLandsExactlyFinishesOnceAndASecondBeginRetargets)
{
    uikit::SpringPanel* spring = nullptr;
    Vector3f landed, retargeted;
    Vector2f clipAtLanding;
    bool enabledAtLanding = true;
    int springs = 0;
    const auto build = [&]
    {
        GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
        UiKitProbe* probe = AddKit<UiKitProbe>(listener);
        panel->SetClipping(uikit::Clipping::HardClip);
        panel->SetBaseClipRegion(kavraengine::Vector4{0.0f, 0.0f, 300.0f, 300.0f});
        spring = uikit::SpringPanel::Begin(*panelObject, Vector3f(100.0f, -40.0f, 0.0f), 10.0f);
        ASSERT_NE(spring, nullptr);
        // The callback is attached after Begin, in time for a landing that comes in a later frame.
        // It stays attached when the spring is reused.
        spring->onFinished = probe->Callback("SpringFinished");
    };
    const std::vector<JourneyRow> rows = {
        {80,
         {},
         [&]
         {
             landed = panelObject->GetTransform().GetLocalPosition();
             clipAtLanding = Vector2f(panel->mClipOffset.x, panel->mClipOffset.y);
             // A landed spring switches itself off but remains on the object, ready for the next
             // Begin.
             enabledAtLanding = spring->get_enabled();
             EXPECT_EQ(uikit::SpringPanel::current.ptr, nullptr);
         }},
        {80,
         [&]
         {
             // Begin on a panel that already has a spring returns that same component with the new
             // target and strength, and enables it again.
             uikit::SpringPanel* again =
                 uikit::SpringPanel::Begin(*panelObject, Vector3f(-20.0f, 0.0f, 0.0f), 30.0f);
             EXPECT_EQ(again, spring);
         },
         {}},
        {140,
         {},
         [&]
         {
             retargeted = panelObject->GetTransform().GetLocalPosition();
             // Counts the script components whose instance is a SpringPanel. The instance is
             // tested for null first, as a behaviour may have none.
             for (int i = 0; i < panelObject->GetComponentCount(); ++i)
                 if (auto* behaviour =
                         dynamic_cast<::ScriptBehaviour*>(panelObject->GetComponentPtrAtIndex(i)))
                     springs += behaviour->GetInstance() != nullptr &&
                                        vantor::IsInst(behaviour->GetInstance(),
                                                       vantor::ClassOf<uikit::SpringPanel>())
                                    ? 1
                                    : 0;
         }},
    };
    const shelltest::RunResult result = RunFixedStep(build, rows, 141);
    EXPECT_EQ(result.status, 0) << result.log;
    // Exact equality is intended: the last step sets the target itself, so no remainder of the
    // exponential approach is left.
    EXPECT_EQ(landed, Vector3f(100.0f, -40.0f, 0.0f));
    // The clip window stayed on screen: the clip offset moved the other way.
    EXPECT_EQ(clipAtLanding, Vector2f(-100.0f, 40.0f));
    EXPECT_FALSE(enabledAtLanding);
    EXPECT_EQ(retargeted, Vector3f(-20.0f, 0.0f, 0.0f));
    EXPECT_EQ(springs, 1);
    // One finish for each Begin, the second through the callback set for the first.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"SpringFinished", "SpringFinished"}));
}

TEST_F(UiKitScrollRun, ASpringWithoutStrengthFinishesAtOnceWithoutMoving)
{
    // Zero, a negative number and NAN all count as no strength. The target of x 50 must not be
    // reached or even approached.
    for (float strength : {0.0f, -3.0f, NAN})
    {
        SCOPED_TRACE(strength);
        ProbeLog().clear();
        Vector3f at;
        bool enabled = true;
        const auto build = [&]
        {
            GameObject& listener = MakeObject("Listener", rootObject, kUiLayer);
            UiKitProbe* probe = AddKit<UiKitProbe>(listener);
            uikit::SpringPanel* spring =
                uikit::SpringPanel::Begin(*panelObject, Vector3f(50.0f, 0.0f, 0.0f), strength);
            // The finish is still heard although the callback is set after Begin, so a spring
            // without strength ends in an update and not inside Begin itself.
            spring->onFinished = probe->Callback("SpringFinished");
        };
        const std::vector<JourneyRow> rows = {
            {5,
             {},
             [&]
             {
                 at = panelObject->GetTransform().GetLocalPosition();
                 // The initial true and the false expected below make sure that this callback has
                 // run.
                 enabled = uikit::FindKit<uikit::SpringPanel>(*panelObject)->get_enabled();
             }}};
        const shelltest::RunResult result = RunFixedStep(build, rows, 6);
        EXPECT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(at, Vector3f(0, 0, 0));
        EXPECT_FALSE(enabled);
        EXPECT_EQ(HeardBy("Listener"), (Heard{"SpringFinished"}));
    }
}

// The pull past the first row leaves a running spring and a moving view on the panel when it is
// destroyed. The run must go on for several frames with a clean exit status.
TEST_F(UiKitScrollRun, APanelDestroyedWhileItsSpringRuns)
{
    uikit::UIScrollView* view = nullptr;
    const std::vector<JourneyRow> rows = {
        {4,
         [&]
         {
             const Vector3f at = PanelCentre();
             Flick(0, at.x, at.y + 100.0f, at.x, at.y - 100.0f, 4);
         },
         {}},
        // Sprung back and gliding when the panel goes.
        {12, [&] { kavraengine::Object::Destroy(Wrap<kavraengine::GameObject>(*panelObject)); }, {}},
        {20, {}, [&] { EXPECT_EQ(Find("UI Root/Panel"), nullptr); }},
    };
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, 21);
    EXPECT_EQ(result.status, 0) << result.log;
    // StoppedMoving is missing because the view went away before it came to rest.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished"}));
}
TEST_F(UiKitScrollRun, ARowDestroyedUnderTheDraggingFingerEndsTheDrag)
{
    uikit::UIScrollView* view = nullptr;
    // Both flags start at the opposite of what is expected, so a callback that did not run shows
    // as a failure.
    bool draggingBefore = false, draggingAfter = true;
    Vector2f stopped, later;
    const std::vector<JourneyRow> rows = {
        {4,
         [&]
         {
             const Vector3f at = ScreenCentre("UI Root/Panel/Row 0");
             TouchAt(0, kHostTouchBegan, at.x, at.y);
         },
         {}},
        {6,
         [&]
         {
             const Vector3f at = ScreenCentre("UI Root/Panel/Row 0");
             // One move of 100 units and no end event: the finger stays down for the rest of the
             // run.
             TouchAt(0, kHostTouchMoved, at.x, at.y + 100.0f);
         },
         {}},
        {8, {}, [&] { draggingBefore = view->IsDragging(); }},
        {8,
         [&] { kavraengine::Object::Destroy(Wrap<kavraengine::GameObject>(*Find("UI Root/Panel/Row 0"))); },
         {}},
        {12, {}, [&] { draggingAfter = view->IsDragging(); }},
        {90, {}, [&] { stopped = ScrollOffset(view); }},
        {95, {}, [&] { later = ScrollOffset(view); }},
    };
    const shelltest::RunResult result = RunFixedStep([&] { view = MakeList(); }, rows, 96);
    EXPECT_EQ(result.status, 0) << result.log;
    EXPECT_TRUE(draggingBefore);
    EXPECT_FALSE(draggingAfter);
    // The content glided on and came to rest, the finger never lifted.
    EXPECT_LT(stopped.y, -100.0f);
    EXPECT_EQ(stopped.y, later.y);
    // Losing the pressed row counts as a release: DragFinished is reported without a lifted
    // finger.
    EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished", "StoppedMoving"}));
}
TEST_F(UiKitScrollRun, AGlideIntoTheEndOvershootsAndSpringsBackOnlyWithTheSpringEffect)
{
    struct Case
    {
        uikit::DragEffect effect;
        bool overshoots;
    };
    const Case cases[] = {{uikit::DragEffect::MomentumAndSpring, true}, {uikit::DragEffect::Momentum, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.effect));
        ProbeLog().clear();
        uikit::UIScrollView* view = nullptr;
        // Offsets grow more negative towards the end of the list, so the smallest value seen is
        // the furthest point.
        float furthest = 0.0f;
        Vector2f end;
        const auto build = [&]
        {
            view = MakeList();
            view->dragEffect = c.effect;
            // 240 units before the end of the 1200 to scroll: the flick's glide runs into it.
            view->SetDragAmount(0.0f, 0.8f);
        };
        std::vector<JourneyRow> rows = {
            {4,
             [&]
             {
                 const Vector3f at = PanelCentre();
                 Flick(0, at.x, at.y - 60.0f, at.x, at.y + 60.0f, 2);
             },
             {}},
            {110, {}, [&] { end = ScrollOffset(view); }},
        };
        // The offset is sampled in each frame, because an overshoot is over within a few frames
        // and the final position would not show it.
        for (int f = 5; f <= 110; ++f)
            rows.push_back({f, {}, [&] { furthest = std::min(furthest, ScrollOffset(view).y); }});
        const shelltest::RunResult result = RunFixedStep(build, rows, 111);
        EXPECT_EQ(result.status, 0) << result.log;
        if (c.overshoots)
        {
            // The margin of half a unit keeps rounding at the bound from passing as an overshoot.
            EXPECT_LT(furthest, -1200.5f);
        }
        else
        {
            EXPECT_NEAR(furthest, -1200.0f, 1e-3f);
        }
        // Both effects finish at the bound with the same events: the overshoot and the spring back
        // add no second StoppedMoving.
        EXPECT_NEAR(end.y, -1200.0f, 0.01f);
        EXPECT_EQ(HeardBy("Listener"), (Heard{"DragStarted", "DragFinished", "StoppedMoving"}));
    }
}
} // namespace
} // namespace uikittest
