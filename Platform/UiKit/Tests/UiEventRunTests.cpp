// The kit's event camera in runs of the player: scripted touches and the emulated mouse reach the widgets
// its hit test ranks first, with press, release, click, drag and selection notices.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/UiKit/Tests/Support/UiKitRunSupport.h"
#include "Runtime/Physics/Collider.h"

namespace uikittest
{
namespace
{
// What PressesAndClicks gives for a plain tap: the release comes before the click. Selection
// notices are not in this list; a check that wants OnSelect lines reads HeardBy instead.
const Heard kTapNotices = {"OnPress(true)", "OnPress(false)", "OnClick"};

// The objects whose probes heard a click, in order.
Heard ClickedObjects()
{
    Heard clicked;
    // A probe line is the object's name, a space and the notice. The suffix " OnClick" is 8
    // characters, so "High OnClick" (12) gives "High". The size test comes first because size() -
    // 8 is unsigned and would wrap on a shorter line.
    for (const std::string& line : ProbeLog())
        if (line.size() > 8 && line.compare(line.size() - 8, 8, " OnClick") == 0)
            clicked.push_back(line.substr(0, line.size() - 8));
    return clicked;
}

// Sums the x and y of the "OnDrag(x,y)" lines.
void SumDrags(const Heard& heard, double& x, double& y)
{
    // Both totals start from zero here, so a caller's old values don't matter, and a log without
    // drag lines gives 0, 0.
    x = y = 0.0;
    for (const std::string& line : heard)
    {
        double dx = 0.0, dy = 0.0;
        // Both numbers must parse for a line to count. "OnDragStart" and "OnDragEnd" share the
        // first six letters but fail at the bracket, so they add nothing.
        if (std::sscanf(line.c_str(), "OnDrag(%lf,%lf)", &dx, &dy) == 2)
        {
            x += dx;
            y += dy;
        }
    }
}

class UiKitEventRun : public UiKitRunTest
{
protected:
    // One tap on the path at frame 4; what was clicked, read at frame 12.
    Heard TapAndSeeClicks(const std::function<void()>& build, const std::string& path)
    {
        // The check row fills this through a reference while RunJourney is running, so it must be
        // declared before the rows and outlive the run.
        Heard clicked;
        const std::vector<JourneyRow> rows = {
            {4, [&] { Tap(0, path); }, {}},
            {12, {}, [&] { clicked = ClickedObjects(); }},
        };
        // The frame count is one more than the last row's frame, here 13 for a row at 12. A row
        // added later in a script needs this number raised with it.
        const shelltest::RunResult result = RunJourney(build, rows, 13);
        // An EXPECT, since gtest's ASSERT macros return without a value and can't be used in a
        // function that returns one. The run's log is printed on failure.
        EXPECT_EQ(result.status, 0) << result.log;
        return clicked;
    }
};

// Each case builds its own scene, taps one place and compares the full list of clicked objects, so
// a second object clicked by the same tap fails the case too.
TEST_F(UiKitEventRun, HitTestRanksByPanelAndWidgetDepthThenDistance)
{
    struct Case
    {
        const char* name;
        // Receives the fixture as an argument because the table's lambdas capture nothing; the
        // loop below passes *this.
        std::function<void(UiKitEventRun&)> build;
        // Says where the finger goes, not who should win: the first case taps at Low and expects
        // High, which covers the same area.
        const char* tapped;
        Heard clicked;
    };
    const Case cases[] = {
        {"the higher depth wins",
         [](UiKitEventRun& t)
         {
             // After the name and parent come x, y, width, height and widget depth. Low and High
             // differ in nothing but the last, 1 against 2.
             t.MakeButton("Low", *t.panelObject, 0, 0, 100, 60, 1);
             t.MakeButton("High", *t.panelObject, 0, 0, 100, 60, 2);
         },
         "UI Root/Panel/Low", Heard{"High"}},
        {"equal depths: the nearer wins",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Far", *t.panelObject, 0, 0, 100, 60, 3);
             GameObject& near = t.MakeButton("Near", *t.panelObject, 0, 0, 100, 60, 3);
             // With both depths at 3 the distance decides. Moving to z -1 brings this button
             // nearer to the camera than Far, which stays at z 0.
             near.GetTransform().SetLocalPosition(Vector3f(0, 0, -1));
         },
         "UI Root/Panel/Far", Heard{"Near"}},
        {"a higher panel wins over a higher widget",
         [](UiKitEventRun& t)
         {
             // Widget depth 900 loses to widget depth 0 in the panel of depth 1, so panel depth is
             // compared before widget depth and the two are not simply added.
             t.MakeButton("Deep", *t.panelObject, 0, 0, 100, 60, 900);
             GameObject& front = MakeObject("Front", t.rootObject, kUiLayer);
             AddKit<uikit::UIPanel>(front)->SetDepth(1);
             t.MakeButton("Shallow", front, 0, 0, 100, 60, 0);
         },
         "UI Root/Panel/Deep", Heard{"Shallow"}},
        {"a disabled collider lets the one beneath take the tap",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Beneath", *t.panelObject, 0, 0, 100, 60, 1);
             GameObject& top = t.MakeButton("Top", *t.panelObject, 0, 0, 100, 60, 5);
             // The button itself stays active with its depth of 5; switching off the collider
             // alone is enough to take it out of the hit test.
             top.QueryComponent<::Collider>()->SetEnabled(false);
         },
         "UI Root/Panel/Beneath", Heard{"Beneath"}},
        {"an inactive parent hides its buttons",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Beneath", *t.panelObject, 0, 0, 100, 60, 1);
             GameObject& group = MakeObject("Group", t.panelObject, kUiLayer);
             t.MakeButton("Hidden", group, 0, 0, 100, 60, 5);
             // Hidden is not touched directly. Its depth of 5 would beat Beneath's 1, so the tap
             // reaches Beneath because of the inactive parent.
             group.Deactivate(0);
         },
         "UI Root/Panel/Beneath", Heard{"Beneath"}},
        {"a row clipped away by its panel is passed over",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Background", *t.panelObject, 0, 0, 300, 300, 0);
             GameObject& list = MakeObject("List", t.rootObject, kUiLayer);
             uikit::UIPanel* clip = AddKit<uikit::UIPanel>(list);
             // Depth 1 puts this panel in front of Background's, so an unclipped row here would
             // take the tap. The clipping has to be what lets it through.
             clip->SetDepth(1);
             clip->SetClipping(uikit::Clipping::HardClip);
             clip->SetBaseClipRegion({0, 100, 200, 40});
             t.MakeButton("Shown", list, 0, 100, 200, 30, 1);
             // This row spans y -15 to 15, well away from the 40 high clip region at y 100. Its
             // collider is still there, so the hit test must check the point against the panel's
             // clip region.
             t.MakeButton("Clipped", list, 0, 0, 200, 30, 1);
         },
         "UI Root/List/Clipped", Heard{"Background"}},
        {"a full-screen backdrop at depth 100 blocks the buttons below it",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Button", *t.panelObject, 0, 0, 100, 60, 5);
             t.MakeButton("Backdrop", *t.panelObject, 0, 0, 750, 1334, 100);
         },
         "UI Root/Panel/Button", Heard{"Backdrop"}},
        {"a collider on a layer outside the mask gets nothing",
         [](UiKitEventRun& t)
         {
             t.MakeButton("Beneath", *t.panelObject, 0, 0, 100, 60, 1);
             GameObject& other = t.MakeButton("OtherLayer", *t.panelObject, 0, 0, 100, 60, 5);
             // The layer is changed after the button is built, so its widget, collider and depth
             // of 5 are all in place and the layer is the sole reason it is passed over.
             other.SetLayer(0);
         },
         "UI Root/Panel/Beneath", Heard{"Beneath"}},
        {"a collider without widgets ranks below every widget",
         [](UiKitEventRun& t)
         {
             // A negative depth still counts as a widget's depth, so this button must rank above a
             // collider that has no widget at all.
             t.MakeButton("Widget", *t.panelObject, 0, 0, 100, 60, -5);
             GameObject& bare = MakeObject("Bare", t.panelObject, kUiLayer);
             // At z -2 the bare box is nearer than the button. If distance were compared before
             // the presence of a widget, it would take the tap.
             bare.GetTransform().SetLocalPosition(Vector3f(0, 0, -2));
             auto* box = static_cast<::BoxCollider*>(AddComponent(bare, ClassID::BoxCollider, nullptr, nullptr));
             box->SetSize(Vector3f(100, 60, 0));
             // With a probe of its own, the bare object would appear as "Bare" in the clicked list
             // if the tap landed on it.
             AddKit<UiKitProbe>(bare);
         },
         "UI Root/Panel/Widget", Heard{"Widget"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The probe log is shared by all the cases and outlives a run, so clicks left by one case
        // would be counted in the next.
        ProbeLog().clear();
        EXPECT_EQ(TapAndSeeClicks([&] { c.build(*this); }, c.tapped), c.clicked);
    }
}

TEST_F(UiKitEventRun, GesturesGiveTheirNoticesInOrder)
{
    const auto build = [&]
    {
        MakeButton("A", *panelObject, -150, 0, 100, 60, 1);
        MakeButton("B", *panelObject, 150, 0, 100, 60, 1);
        MakeButton("C", *panelObject, 0, 300, 100, 60, 1);
    };
    // Each check row copies what it needs into these before the log is cleared for the next
    // gesture; the comparisons on them follow after the run.
    Heard dragA, pressAHeard, pressBHeard, twoA, twoB;
    const std::vector<JourneyRow> rows = {
        // A drag of 60 pixels on A in four steps: no click.
        {4, [&] { Touch(0, kHostTouchBegan, "UI Root/Panel/A"); }, {}},
        {6, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/A", 15, 0); }, {}},
        {8, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/A", 30, 0); }, {}},
        {9, {}, [&] { EXPECT_FALSE(uikit::UICamera::isDragging); }},
        {10, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/A", 45, 0); }, {}},
        {12, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/A", 60, 0); }, [&] { EXPECT_TRUE(uikit::UICamera::isDragging); }},
        {14, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/A", 60, 0); }, {}},
        {18, {}, [&] {
             dragA = PressesAndClicks("A");
             // The drag flag is static state of the camera class, so it must be down again once
             // the finger has lifted, or the next gesture would start as a drag.
             EXPECT_FALSE(uikit::UICamera::isDragging);
             ProbeLog().clear();
         }},
        // Pressed on A, lifted over B: the release goes to A, nothing to B.
        {20, [&] { Touch(0, kHostTouchBegan, "UI Root/Panel/A"); }, {}},
        {22, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/B"); }, {}},
        {26, {}, [&] {
             pressAHeard = PressesAndClicks("A");
             pressBHeard = PressesAndClicks("B");
             ProbeLog().clear();
         }},
        // Two fingers on two buttons, each released by its own finger, B first.
        {28, [&] {
             // The first argument is the finger's index. Both begin in the same frame, so each
             // finger needs its own record of the object it pressed.
             Touch(0, kHostTouchBegan, "UI Root/Panel/A");
             Touch(1, kHostTouchBegan, "UI Root/Panel/B");
         }, {}},
        {32, [&] { Touch(1, kHostTouchEnded, "UI Root/Panel/B"); }, {}},
        {36, {}, [&] {
             // Finger 0 is still down here, so A has its press and nothing more, while B is
             // already complete. The log is not cleared, so the reads at frame 42 cover the whole
             // gesture.
             EXPECT_EQ(PressesAndClicks("A"), Heard{"OnPress(true)"});
             EXPECT_EQ(PressesAndClicks("B"), kTapNotices);
         }},
        {38, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/A"); }, {}},
        {42, {}, [&] {
             // B is read a second time to show that lifting finger 0 adds nothing to the button
             // finger 1 had released.
             twoA = PressesAndClicks("A");
             twoB = PressesAndClicks("B");
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 43);
    EXPECT_EQ(result.status, 0) << result.log;

    // Press, drag start, at least one drag, drag end and release make five. Stopping on fewer also
    // keeps the index size() - 2 below from wrapping.
    ASSERT_GE(dragA.size(), 5u);
    EXPECT_EQ(dragA.front(), "OnPress(true)");
    EXPECT_EQ(dragA[1], "OnDragStart");
    EXPECT_EQ(dragA[dragA.size() - 2], "OnDragEnd");
    EXPECT_EQ(dragA.back(), "OnPress(false)");
    double x = 0.0, y = 0.0;
    // The sum is checked because the number of OnDrag lines is left open. No drag had begun after
    // 30 pixels, yet the total must be 60, so the movement made before the start has to be
    // delivered as well.
    SumDrags(dragA, x, y);
    EXPECT_NEAR(x, 60.0, 1e-3);
    EXPECT_NEAR(y, 0.0, 1e-3);
    EXPECT_EQ(std::count(dragA.begin(), dragA.end(), "OnClick"), 0);

    // The lift far from the press is a drag's end: the release still goes to A.
    ASSERT_FALSE(pressAHeard.empty());
    // Only the ends of the list are fixed here; drag notices may stand between the press and the
    // release.
    EXPECT_EQ(pressAHeard.front(), "OnPress(true)");
    EXPECT_EQ(pressAHeard.back(), "OnPress(false)");
    EXPECT_EQ(std::count(pressAHeard.begin(), pressAHeard.end(), "OnClick"), 0);
    EXPECT_TRUE(pressBHeard.empty());
    EXPECT_EQ(twoA, kTapNotices);
    EXPECT_EQ(twoB, kTapNotices);
}

TEST_F(UiKitEventRun, TheEmulatedMouseDrivesTheKitWithTouchesOff)
{
    // The same script with touches handled as touches and, with useTouch off, through the mouse the host
    // emulates from the first touch.
    for (const bool useTouch : {true, false})
    {
        SCOPED_TRACE(useTouch ? "touch" : "mouse");
        // The loop runs the whole script twice in one test, so the second pass must not see the
        // first one's lines.
        ProbeLog().clear();
        Heard tapped, dragged, elsewhere;
        const auto build = [&]
        {
            // Set while the scene is built, before the first scripted touch at frame 4, so no
            // gesture changes from one input path to the other midway.
            uiCamera->useTouch = useTouch;
            MakeButton("A", *panelObject, -150, 0, 100, 60, 1);
            MakeButton("B", *panelObject, 150, 0, 100, 60, 1);
        };
        const std::vector<JourneyRow> rows = {
            {4, [&] { Tap(0, "UI Root/Panel/A"); }, {}},
            {10, {}, [&] {
                 tapped = PressesAndClicks("A");
                 ProbeLog().clear();
             }},
            {12, [&] { Touch(0, kHostTouchBegan, "UI Root/Panel/A"); }, {}},
            {14, [&] { Touch(0, kHostTouchMoved, "UI Root/Panel/A", 0, 60); }, {}},
            {16, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/A", 0, 60); }, {}},
            {20, {}, [&] {
                 dragged = PressesAndClicks("A");
                 ProbeLog().clear();
             }},
            {22, [&] { Touch(0, kHostTouchBegan, "UI Root/Panel/A"); }, {}},
            {24, [&] { Touch(0, kHostTouchEnded, "UI Root/Panel/B"); }, {}},
            {28, {}, [&] { elsewhere = PressesAndClicks("B"); }},
        };
        const shelltest::RunResult result = RunJourney(build, rows, 29);
        EXPECT_EQ(result.status, 0) << result.log;
        EXPECT_EQ(tapped, kTapNotices);
        // Exactly five, unlike the stepped drag above: the single move gives one OnDrag, and
        // lifting at the same place adds no other. The fixed indexes below depend on this count.
        ASSERT_EQ(dragged.size(), 5u);
        EXPECT_EQ(dragged[0], "OnPress(true)");
        EXPECT_EQ(dragged[1], "OnDragStart");
        double x = 0.0, y = 0.0;
        // If this line were not an OnDrag, the sum would stay 0 and the check for 60 on y would
        // fail, so its kind needs no separate check.
        SumDrags({dragged[2]}, x, y);
        EXPECT_NEAR(x, 0.0, 1e-3);
        EXPECT_NEAR(y, 60.0, 1e-3);
        EXPECT_EQ(dragged[3], "OnDragEnd");
        EXPECT_EQ(dragged[4], "OnPress(false)");
        EXPECT_TRUE(elsewhere.empty());
    }
}

TEST_F(UiKitEventRun, MainCameraLastPositionsAndSelection)
{
    ::Camera* second = nullptr;
    // The build runs inside RunJourney and sets second through the reference, so the pointer is
    // null until then and may be used in the rows alone.
    const auto build = [&]
    {
        // Off centre on both axes and by different amounts, so swapped axes or a wrong sign would
        // show in the position checks below.
        MakeButton("A", *panelObject, 120, -80, 100, 60, 1);
        MakeButton("B", *panelObject, -120, 80, 100, 60, 1);
        // Depth 5 against the other camera's 2 makes this one the main camera for as long as it is
        // enabled.
        camera->SetDepth(5);
        GameObject& other = MakeObject("Other Camera", nullptr, kUiLayer);
        second = static_cast<::Camera*>(AddComponent(other, ClassID::Camera, nullptr, nullptr));
        second->SetDepth(2);
        second->SetCullingMask(1u << 8);
        AddUICamera(other);
    };
    const std::vector<JourneyRow> rows = {
        {2, {}, [&] {
             kavraengine::Camera* main = uikit::UICamera::GetMainCamera();
             // ASSERT leaves just this lambda, not the test. If the one further down fails, the
             // camera is never switched back on and the later taps fail with it.
             ASSERT_NE(main, nullptr);
             EXPECT_EQ(main->cachedPtr, camera);
             EXPECT_EQ(uikit::GetUICameraCount(), 2);
             // The higher camera switched off: the other one is the main camera.
             camera->SetEnabled(false);
             main = uikit::UICamera::GetMainCamera();
             ASSERT_NE(main, nullptr);
             EXPECT_EQ(main->cachedPtr, second);
             // Must be switched on again before the tap at frame 4, which is aimed through this
             // camera.
             camera->SetEnabled(true);
         }},
        {4, [&] { Tap(0, "UI Root/Panel/A"); }, {}},
        {10, {}, [&] {
             const Vector3f centre = ScreenCentre("UI Root/Panel/A");
             // Read several frames after the finger lifted: the last positions are kept when the
             // touch ends, while currentTouch is null again.
             EXPECT_NEAR(uikit::UICamera::lastTouchPosition.x, centre.x, 1e-3f);
             EXPECT_NEAR(uikit::UICamera::lastTouchPosition.y, centre.y, 1e-3f);
             const Vector3f world = Find("UI Root/Panel/A")->GetTransform().GetPosition();
             EXPECT_NEAR(uikit::UICamera::lastWorldPosition.x, world.x, 1e-3f);
             EXPECT_NEAR(uikit::UICamera::lastWorldPosition.y, world.y, 1e-3f);
             // The physics kit's collision margin lies in front of a flat box.
             EXPECT_NEAR(uikit::UICamera::lastWorldPosition.z, world.z, 0.01f);
             ASSERT_NE(uikit::UICamera::selectedObject.ptr, nullptr);
             // The wrapper's cachedPtr is compared with the engine object. Selection outlasts the
             // tap and stays until something else takes it.
             EXPECT_EQ(uikit::UICamera::selectedObject.ptr->cachedPtr, Find("UI Root/Panel/A"));
             EXPECT_EQ(uikit::UICamera::currentTouch.ptr, nullptr);
         }},
        {12, [&] { Tap(0, "UI Root/Panel/B"); }, {}},
        {18, {}, [&] {
             // The log was not cleared after A's tap, so this is A's full history. Selection comes
             // before the press, and the closing OnSelect(false) is caused by the tap on B.
             EXPECT_EQ(HeardBy("A"), (Heard{"OnSelect(true)", "OnPress(true)", "OnPress(false)", "OnClick",
                                            "OnSelect(false)"}));
             EXPECT_EQ(HeardBy("B").front(), "OnSelect(true)");
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 19);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitEventRun, BadTouchesHitNothingAndEveryFingerIsTracked)
{
    const auto build = [&]
    {
        // Covers the area behind the small buttons, so a bad touch wrongly mapped to some point on
        // the screen would be heard here.
        MakeButton("Backdrop", *panelObject, 0, 0, 750, 1334, 0);
        for (int i = 0; i < 11; ++i)
        {
            const std::string name = "F" + std::to_string(i);
            // The centres run from x -300 to 300 in steps of 60. At 40 wide, neighbours are 20
            // apart, so a finger on one button can't touch the next.
            MakeButton(name.c_str(), *panelObject, -300 + 60 * float(i), 400, 40, 40, 1);
        }
    };
    const std::vector<JourneyRow> rows = {
        // A selection first: bad touches must not take it away.
        {4, [&] { Tap(4, "UI Root/Panel/F0"); }, {}},
        {10, {}, [&] { ProbeLog().clear(); }},
        {12, [&] {
             // Not a number, infinite, and finite but far off the screen: three ways for a
             // position to be unusable, each on its own finger and each given both a began and an
             // ended.
             TouchAt(0, kHostTouchBegan, NAN, 100);
             TouchAt(1, kHostTouchBegan, INFINITY, -INFINITY);
             TouchAt(2, kHostTouchBegan, -1e9f, 1e9f);
         }, {}},
        {14, [&] {
             TouchAt(0, kHostTouchEnded, NAN, 100);
             TouchAt(1, kHostTouchEnded, INFINITY, -INFINITY);
             TouchAt(2, kHostTouchEnded, -1e9f, 1e9f);
         }, {}},
        {18, {}, [&] {
             // Empty means that F0 heard no OnSelect(false) either. The message is evaluated only
             // when the check fails, and then the log has a first line to print.
             EXPECT_TRUE(ProbeLog().empty()) << ProbeLog().front();
             ASSERT_NE(uikit::UICamera::selectedObject.ptr, nullptr);
             EXPECT_EQ(uikit::UICamera::selectedObject.ptr->cachedPtr, Find("UI Root/Panel/F0"));
             // A touch with an unusable position must not leave its coordinates in the shared last
             // position, where later readers would pick them up.
             EXPECT_TRUE(std::isfinite(uikit::UICamera::lastTouchPosition.x));
         }},
        // Eleven fingers at once, each on its own button, lifted in reverse order.
        {20, [&] {
             for (int i = 0; i < 11; ++i)
                 Touch(i, kHostTouchBegan, "UI Root/Panel/F" + std::to_string(i));
         }, {}},
        {24, [&] {
             // Lifting from 10 down to 0 means a finger can't be matched to its press by arrival
             // order; the index has to do it.
             for (int i = 10; i >= 0; --i)
                 Touch(i, kHostTouchEnded, "UI Root/Panel/F" + std::to_string(i));
         }, {}},
        {28, {}, [&] {
             for (int i = 0; i < 11; ++i)
                 EXPECT_EQ(PressesAndClicks("F" + std::to_string(i)), kTapNotices) << i;
             EXPECT_TRUE(PressesAndClicks("Backdrop").empty());
             ProbeLog().clear();
         }},
        // A began whose end never comes (the platform forgets the finger): the finger's next tap is a touch
        // of its own; both presses end in releases, with one click.
        {30, [&] { Touch(3, kHostTouchBegan, "UI Root/Panel/F3"); }, {}},
        {34, [&] { TouchSource::Shared().Forget(3); }, {}},
        {36, [&] { Tap(3, "UI Root/Panel/F3"); }, {}},
        {42, {}, [&] {
             const Heard heard = PressesAndClicks("F3");
             // One press comes from the began at frame 30 and one from the tap at 36. The
             // forgotten press is closed by a release without a click, so the single click belongs
             // to the tap.
             EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnPress(true)"), 2);
             EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnPress(false)"), 2);
             EXPECT_EQ(std::count(heard.begin(), heard.end(), "OnClick"), 1);
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 43);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitEventRun, ACameraWithAZeroSizeViewportHitsNothing)
{
    const auto build = [&]
    {
        MakeButton("A", *panelObject, 0, 0, 100, 60, 1);
        // The camera stays enabled, but its viewport is a point in the middle of the screen with
        // no width or height.
        camera->SetNormalizedViewportRect(Rectf{0.5f, 0.5f, 0.0f, 0.0f});
    };
    const std::vector<JourneyRow> rows = {
        {4, [&] { Tap(0, "UI Root/Panel/A"); }, {}},
        {10, {}, [&] {
             EXPECT_TRUE(ProbeLog().empty());
             const float w = float(ScreenWidth()), h = float(ScreenHeight());
             // The hit test is also called directly, at the middle where the empty viewport lies
             // and at two opposite corners, so the result doesn't rest on the tap alone.
             for (const Vector3f& at : {Vector3f(w * 0.5f, h * 0.5f, 0), Vector3f(0, 0, 0), Vector3f(w - 1, h - 1, 0)})
                 EXPECT_EQ(uikit::HitTest(at.x, at.y), nullptr);
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 11);
    EXPECT_EQ(result.status, 0) << result.log;
}

TEST_F(UiKitEventRun, DestroyedAndDisabledPressedObjects)
{
    const auto build = [&]
    {
        MakeButton("Doomed", *panelObject, -150, 0, 100, 60, 1);
        MakeButton("Switched", *panelObject, 150, 0, 100, 60, 1);
        MakeButton("SelfDestroying", *panelObject, 0, 300, 100, 60, 1);
    };
    Vector3f doomedAt;
    const std::vector<JourneyRow> rows = {
        {4, [&] {
             // Taken while the object exists. After it is destroyed its path no longer leads to a
             // position, so the finger's end is sent to this stored point.
             doomedAt = ScreenCentre("UI Root/Panel/Doomed");
             Touch(0, kHostTouchBegan, "UI Root/Panel/Doomed");
             Touch(1, kHostTouchBegan, "UI Root/Panel/Switched");
         }, {}},
        {8, [&] {
             // The object goes before its finger's ended is sent, so the camera is left holding a
             // pressed object that no longer exists when the release is due.
             DestroyGameObjectHierarchy(*Find("UI Root/Panel/Doomed"));
             Find("UI Root/Panel/Switched")->QueryComponent<::Collider>()->SetEnabled(false);
             TouchAt(0, kHostTouchEnded, doomedAt.x, doomedAt.y);
             Touch(1, kHostTouchEnded, "UI Root/Panel/Switched");
         }, {}},
        {12, {}, [&] {
             // The probe log is kept apart from the objects, so Doomed's press can still be read
             // by name. No release is added for it.
             EXPECT_EQ(PressesAndClicks("Doomed"), Heard{"OnPress(true)"});
             // The release still comes; the click needs the collider.
             EXPECT_EQ(PressesAndClicks("Switched"), (Heard{"OnPress(true)", "OnPress(false)"}));
             ProbeLog().clear();
         }},
        // A receiver that destroys its own object (at the end of the frame) from its first notification:
        // after that frame nothing reaches it, and the run goes on.
        {14, [&] {
             GameObject* object = Find("UI Root/Panel/SelfDestroying");
             ASSERT_NE(object, nullptr);
             // Set before the tap, so the probe acts on the first notice it hears, which is the
             // selection.
             uikit::FindKit<UiKitProbe>(*object)->destroySelf = true;
             Tap(0, "UI Root/Panel/SelfDestroying");
         }, {}},
        {20, {}, [&] {
             EXPECT_EQ(Find("UI Root/Panel/SelfDestroying"), nullptr);
             // OnPress(true) still arrives after the selection notice because destruction waits
             // for the end of the frame. The tap's release comes later and finds no receiver.
             EXPECT_EQ(HeardBy("SelfDestroying"), (Heard{"OnSelect(true)", "OnPress(true)"}));
         }},
    };
    const shelltest::RunResult result = RunJourney(build, rows, 21);
    EXPECT_EQ(result.status, 0) << result.log;
}
} // namespace
} // namespace uikittest
