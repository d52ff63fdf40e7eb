// The layout editor's draggable controls in runs of the player on a 1024 x 768 landscape screen, on the
// editor scene as its builder makes it: touches through the host's touch source, the kit's event camera
// and the controls' own colliders on the touch controls' layer. One-finger drags stopped at the four bounds,
// a touch that begins off every control, overlapping controls (the nearest is taken), a control wider than
// the area held at the right bound every frame, two fingers that begin on two controls, the pinch apart,
// together and by a million pixels, the release by the recorded finger only, and a drag saved and reset
// through the scene's buttons with the profile saved on Save only.

#include <cmath>
#include <string>
#include <vector>

#include "Game/App/Globals/GameGlobals.h"
#include "Game/Data/ControlLayout.h"
#include "Game/Data/PlayerProfile.h"
#include "Game/GameTexts.h"
#include "Game/Menus/Scenes/ControlLayoutEditorScene.h"
#include "Game/Menus/Screens/DraggableControl.h"
#include "Game/Menus/Tests/MenuTestSupport.h"
#include "Game/Menus/Tests/Support/MenuRunSupport.h"
#include "Managed/KavraEngine/Application/LayerMask.h"
#include "Managed/KavraEngine/Application/PlayerPrefs.h"
#include "Managed/KavraEngine/Rendering/Graphics.h"
#include "Managed/KavraEngine/Objects/GameObject.h"
#include "Managed/KavraEngine/Objects/Transform.h"
#include "Runtime/Foundation/Tags/TagManager.h"

namespace draggableruntest
{
namespace
{
namespace ke = kavraengine;
namespace t = game::texts;
using game::ControlLayout;
using game::DraggableControl;
using game::GameGlobals;
using uikittest::JourneyRow;
using vantor::Ref;

constexpr uint32_t kControlLayer = 15;
constexpr int kBuildFrame = menustest::MenuRunTest::kLandscapeFrame;

struct Placed
{
    float x, y;
    int32_t w, h;
    bool operator==(const Placed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Placed& p)
{
    return out << "(" << p.x << ", " << p.y << ", " << p.w << " x " << p.h << ")";
}

Placed Of(ke::Vector4 rect)
{
    return {rect.x, rect.y, int32_t(rect.z), int32_t(rect.w)};
}

std::string ControlPath(const char* name)
{
    return std::string(t::kUiRootName) + "/LayoutEditor/" + name;
}

class DraggableControlRun : public menustest::MenuRunTest
{
protected:
    DraggableControlRun()
    {
        // 1024 x 768 pixels once the phone has turned.
        screenWidthPoints = 512;
        screenHeightPoints = 384;
    }

    // The editor scene in scheme 0 during a race (no hint in the way) on a 1024 x 768 control area, with
    // controls 1, 2 and 3 stored at the given rectangles; built once the screen has turned. The rows
    // around it, then the journey.
    shelltest::RunResult Journey(const std::vector<ke::Vector4>& stored, std::vector<JourneyRow> rows,
                                 int frames)
    {
        rows.push_back({kBuildFrame,
                        [this, stored]
                        {
                            ASSERT_EQ(ke::Screen::get_width(), 1024);
                            ASSERT_EQ(ke::Screen::get_height(), 768);
                            game::ControlLayoutDefaults::Measure(1024, 768);
                            ControlLayout::Node = nullptr;
                            defaultA1 = ControlLayout::GetSetAControl1();
                            using Setter = void (*)(float, float, float, float);
                            const Setter setters[] = {&ControlLayout::SetSetAControl1,
                                                      &ControlLayout::SetSetAControl2,
                                                      &ControlLayout::SetSetAControl3};
                            for (size_t i = 0; i < stored.size() && i < 3; ++i)
                                setters[i](stored[i].x, stored[i].y, stored[i].z, stored[i].w);
                            screen = game::BuildControlLayoutEditorScene(SceneHooks());
                        },
                        {}});
        const shelltest::RunResult result = RunMenuJourney(
            [this]
            {
                menustest::ResetProfile();
                ke::PlayerPrefs::DeleteKey(vantor::StringNew(t::kProfileKey));
                game::PlayerProfile::Load();
                GameGlobals::SavingEnabled = true;
                if (ke::LayerMask::NameToLayer(vantor::StringNew(t::kTouchControlLayer)) < 0)
                    RegisterDefaultLayer(kControlLayer, t::kTouchControlLayer);
                // One unit per pixel of the turned screen.
                root->manualHeight = 768;
                GameGlobals::ControlScheme = 0;
                GameGlobals::RacePhase = 1;
                GameGlobals::DriveModeOption = 0;
            },
            rows, frames);
        screen = nullptr; // the collector scans the stack: no stale pointer keeps the scene alive
        GameGlobals::RacePhase = 0;
        GameGlobals::SavingEnabled = false;
        game::ControlLayoutDefaults::Clear();
        return result;
    }

    uikit::UIWidget* Widget(int control) const
    {
        Ref<game::ControlLayoutEditor> editor(screen->editor);
        switch (control)
        {
        case 1:
            return editor->control1.Get();
        case 2:
            return editor->control2.Get();
        default:
            return editor->control3.Get();
        }
    }
    DraggableControl* Drag(int control) const
    {
        return Ref<ke::GameObject>(Ref<uikit::UIWidget>(Widget(control))->GetGameObject())
            ->GetComponent<DraggableControl>();
    }
    Placed At(int control) const
    {
        Ref<uikit::UIWidget> widget(Widget(control));
        const ke::Vector3 at = Ref<ke::Transform>(widget->GetTransform())->get_localPosition();
        return {at.x, at.y, widget->GetWidth(), widget->GetHeight()};
    }
    static std::string Name(int control)
    {
        return ControlPath(("Control" + std::to_string(control)).c_str());
    }
    // A one-finger drag from the control's centre by (dx, dy) pixels in six moves; its end is seen by frame
    // start + 8.
    void DragControl(int control, float dx, float dy)
    {
        const Vector3f from = ScreenCentre(Name(control));
        Flick(0, from.x, from.y, from.x + dx, from.y + dy, 6);
    }
    std::vector<bool> Selected() const
    {
        return {bool(Drag(1)->selected), bool(Drag(2)->selected), bool(Drag(3)->selected)};
    }

    game::ControlLayoutEditorScreen* screen = nullptr;
    ke::Vector4 defaultA1{}; // control 1's rectangle when none is stored
};

TEST_F(DraggableControlRun, DragsStopAtTheBoundsAndOnlyATouchOnAControlSelectsIt)
{
    const std::vector<ke::Vector4> stored = {{0, 0, 100, 80}, {300, -200, 100, 80}, {-300, -200, 100, 80}};
    std::vector<Placed> afterUp, afterLeft, afterDown, afterMiss, afterOverlap;
    std::vector<bool> selectedAfterMiss;
    const std::vector<JourneyRow> rows = {
        {kBuildFrame + 5,
         [this]
         {
             EXPECT_EQ(Drag(1)->layerMask, int32_t(1u << kControlLayer));
             EXPECT_NE(Drag(1)->tracker.Get(), nullptr);
             EXPECT_EQ(At(1), (Placed{0, 0, 100, 80}));
             DragControl(1, 0, 300); // up: past 0.3 H - h/2
         },
         {}},
        {kBuildFrame + 15,
         [&]
         {
             afterUp = {At(1), At(2), At(3)};
             DragControl(1, -500, 0); // left: past -W/2 + w/2
         },
         {}},
        {kBuildFrame + 25,
         [&]
         {
             afterLeft = {At(1)};
             DragControl(1, 0, -560); // down: past -H/2 + h/2
         },
         {}},
        {kBuildFrame + 35,
         [&]
         {
             afterDown = {At(1)};
             // A drag that begins on no control: at screen pixel (700, 600), local (188, 216).
             Flick(0, 700, 600, 500, 400, 6);
         },
         {}},
        {kBuildFrame + 40, {}, [&] { selectedAfterMiss = Selected(); }},
        {kBuildFrame + 45,
         [&]
         {
             afterMiss = {At(1), At(2), At(3)};
             // Controls 2 and 3 over each other at the centre, control 2 nearer the camera.
             Ref<ke::Transform>(Ref<uikit::UIWidget>(Widget(2))->GetTransform())
                 ->set_localPosition(ke::Vector3{0, 0, -1});
             Ref<ke::Transform>(Ref<uikit::UIWidget>(Widget(3))->GetTransform())
                 ->set_localPosition(ke::Vector3{0, 0, 0});
         },
         {}},
        {kBuildFrame + 47, [this] { Flick(0, 512, 384, 612, 384, 6); }, {}},
        {kBuildFrame + 57,
         [&] {
             afterOverlap = {At(2), At(3)};
         },
         {}},
    };
    const shelltest::RunResult result = Journey(stored, rows, kBuildFrame + 58);
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{});
    ASSERT_EQ(afterUp.size(), 3u);
    EXPECT_FLOAT_EQ(afterUp[0].y, 190.4f);
    EXPECT_EQ(afterUp[0].x, 0.0f);
    EXPECT_EQ(afterUp[1], (Placed{300, -200, 100, 80})) << "only the touched control moves";
    EXPECT_EQ(afterUp[2], (Placed{-300, -200, 100, 80}));
    ASSERT_EQ(afterLeft.size(), 1u);
    EXPECT_EQ(afterLeft[0].x, -462.0f);
    EXPECT_FLOAT_EQ(afterLeft[0].y, 190.4f);
    ASSERT_EQ(afterDown.size(), 1u);
    EXPECT_EQ(afterDown[0], (Placed{-462, -344, 100, 80}));
    EXPECT_EQ(selectedAfterMiss, (std::vector<bool>{false, false, false}));
    ASSERT_EQ(afterMiss.size(), 3u);
    EXPECT_EQ(afterMiss[0], afterDown[0]) << "a touch off every control moves nothing";
    EXPECT_EQ(afterMiss[1], afterUp[1]);
    EXPECT_EQ(afterMiss[2], afterUp[2]);
    ASSERT_EQ(afterOverlap.size(), 2u);
    EXPECT_EQ(afterOverlap[0], (Placed{100, 0, 100, 80})) << "the nearer control follows";
    EXPECT_EQ(afterOverlap[1], (Placed{0, 0, 100, 80})) << "the one behind stays";
}

TEST_F(DraggableControlRun, AControlWiderThanTheAreaEndsEveryFrameAtTheRightBound)
{
    const std::vector<ke::Vector4> stored = {{0, 0, 1200, 80}, {300, -200, 100, 80}, {-300, -200, 100, 80}};
    std::vector<float> xs;
    std::vector<JourneyRow> rows = {
        {kBuildFrame + 5, [this] { DragControl(1, -300, 0); }, {}},
        {kBuildFrame + 15, [this] { DragControl(1, 400, 0); }, {}},
    };
    for (int frame = kBuildFrame + 2; frame <= kBuildFrame + 25; ++frame)
        rows.push_back({frame, {}, [&] { xs.push_back(At(1).x); }});
    const shelltest::RunResult result = Journey(stored, rows, kBuildFrame + 26);
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{});
    EXPECT_EQ(xs, std::vector<float>(24, -88.0f));
}

TEST_F(DraggableControlRun, PinchesResizeTheSelectedControlAndOnlyItsFingerAloneReleasesIt)
{
    const std::vector<ke::Vector4> stored = {{0, 0, 100, 80}, {300, -200, 100, 80}, {-300, -200, 100, 80}};
    std::vector<bool> selectedWithTwo, selectedAfterTwo, selectedAlone, selectedSecondUp, selectedReleased;
    std::vector<Placed> afterTwo, apart, together, huge;
    int32_t finger = -2;
    Vector3f first; // finger 0's pixel
    const std::vector<JourneyRow> rows = {
        // Two fingers that begin on two controls at once select nothing, move nothing and release nothing.
        {kBuildFrame + 5,
         [this]
         {
             Touch(0, kHostTouchBegan, Name(2));
             Touch(1, kHostTouchBegan, Name(3));
         },
         {}},
        {kBuildFrame + 7,
         [&]
         {
             selectedWithTwo = Selected();
             Touch(0, kHostTouchMoved, Name(2), 40, 30);
             Touch(1, kHostTouchMoved, Name(3), -40, -30);
         },
         {}},
        {kBuildFrame + 9,
         [this]
         {
             Touch(0, kHostTouchEnded, Name(2), 40, 30);
             Touch(1, kHostTouchEnded, Name(3), -40, -30);
         },
         {}},
        {kBuildFrame + 12,
         [&]
         {
             selectedAfterTwo = Selected();
             afterTwo = {At(2), At(3)};
             first = ScreenCentre(Name(1));
             TouchAt(0, kHostTouchBegan, first.x, first.y);
         },
         {}},
        // Finger 0 selected control 1; a second finger joins and moves away from it.
        {kBuildFrame + 14,
         [&]
         {
             selectedAlone = Selected();
             finger = Drag(1)->activeFingerId;
             TouchAt(1, kHostTouchBegan, first.x + 200, first.y + 100);
         },
         {}},
        {kBuildFrame + 16, [&] { TouchAt(1, kHostTouchMoved, first.x + 230.5f, first.y + 120.5f); }, {}},
        // Back next to finger 0: the size shrinks to the kit's minimum.
        {kBuildFrame + 18,
         [&]
         {
             apart = {At(1)};
             TouchAt(1, kHostTouchMoved, first.x + 1, first.y + 1);
         },
         {}},
        // A million pixels apart: the size grows by as much, the clamp holds the position at its bounds.
        {kBuildFrame + 20,
         [&]
         {
             together = {At(1)};
             TouchAt(1, kHostTouchMoved, first.x + 1000000, first.y + 1000000);
         },
         {}},
        {kBuildFrame + 22,
         [&]
         {
             huge = {At(1)};
             TouchAt(1, kHostTouchEnded, first.x + 1000000, first.y + 1000000);
         },
         {}},
        {kBuildFrame + 25,
         [&]
         {
             selectedSecondUp = Selected();
             TouchAt(0, kHostTouchEnded, first.x, first.y);
         },
         {}},
        {kBuildFrame + 28,
         [&] {
             selectedReleased = {bool(Drag(1)->selected), Drag(1)->activeFingerId == -1};
         },
         {}},
    };
    const shelltest::RunResult result = Journey(stored, rows, kBuildFrame + 29);
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{});
    EXPECT_EQ(selectedWithTwo, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(selectedAfterTwo, (std::vector<bool>{false, false, false}));
    ASSERT_EQ(afterTwo.size(), 2u);
    EXPECT_EQ(afterTwo[0], (Placed{300, -200, 100, 80}));
    EXPECT_EQ(afterTwo[1], (Placed{-300, -200, 100, 80}));
    EXPECT_EQ(selectedAlone, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(finger, 0);
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(apart[0], (Placed{0, 0, 130, 100})) << "the pinch of (30.5, 20.5) truncated";
    ASSERT_EQ(together.size(), 1u);
    EXPECT_EQ(together[0], (Placed{0, 0, uikit::kMinimumSize, uikit::kMinimumSize}));
    ASSERT_EQ(huge.size(), 1u);
    // 2 + 999999 wide and high: the left and right tests both apply, the right one last; likewise the top
    // and bottom tests, the bottom one last.
    EXPECT_EQ(huge[0], (Placed{512.0f - 1000001.0f / 2.0f, -384.0f + 1000001.0f / 2.0f, 1000001, 1000001}));
    EXPECT_EQ(selectedSecondUp, (std::vector<bool>{true, false, false}))
        << "the other finger does not release";
    EXPECT_EQ(selectedReleased, (std::vector<bool>{false, true}));
}

// A drag changes the record only on Save, which saves the profile with it; Reset puts the record and the
// control back at the default and saves nothing.
TEST_F(DraggableControlRun, ADraggedControlIsResetToTheDefaultAndStoredOnSave)
{
    const std::vector<ke::Vector4> stored = {{0, 0, 100, 80}, {300, -200, 100, 80}, {-300, -200, 100, 80}};
    const auto record = [] { return ControlLayout::GetSetAControl1(); };
    Placed storedAfterDrag{}, placedAfterDrag{}, placedAfterReset{}, placedBeforeSave{};
    std::string profileBeforeSave;
    std::vector<std::string> profileAfterSave;
    const std::string member = std::string(t::kProfileLayoutMember) + "/" + t::kLayoutRootKey + "/" +
                               t::kLayoutSetAKey + "/" + t::kLayoutAcceleratorKey + "/";
    ke::Vector4 storedAfterReset{}, storedAfterSave{};
    const std::vector<JourneyRow> rows = {
        {kBuildFrame + 5, [this] { DragControl(1, 100, -50); }, {}},
        {kBuildFrame + 15,
         [&]
         {
             storedAfterDrag = Of(record());
             placedAfterDrag = At(1);
             profileBeforeSave = StoredProfile(member + t::kLayoutPosXKey);
             Tap(0, ControlPath("ResetButton")); // in a race: at once
         },
         {}},
        {kBuildFrame + 19,
         [&]
         {
             storedAfterReset = record();
             placedAfterReset = At(1);
             DragControl(1, -60, 40);
         },
         {}},
        {kBuildFrame + 29,
         [&]
         {
             placedBeforeSave = At(1);
             Tap(0, ControlPath("SaveButton"));
         },
         {}},
        {kBuildFrame + 33,
         [&]
         {
             storedAfterSave = record();
             for (const char* key :
                  {t::kLayoutPosXKey, t::kLayoutPosYKey, t::kLayoutWidthKey, t::kLayoutHeightKey})
                 profileAfterSave.push_back(StoredProfile(member + key));
         },
         {}},
    };
    const shelltest::RunResult result = Journey(stored, rows, kBuildFrame + 120);
    EXPECT_EQ(storedAfterDrag, (Placed{0, 0, 100, 80})) << "the record changes only on Save";
    EXPECT_EQ(placedAfterDrag, (Placed{100, -50, 100, 80}));
    const Placed byDefault = Of(defaultA1);
    EXPECT_EQ(Of(storedAfterReset), byDefault);
    EXPECT_EQ(placedAfterReset, byDefault);
    EXPECT_EQ(placedBeforeSave, (Placed{byDefault.x - 60, byDefault.y + 40, byDefault.w, byDefault.h}));
    EXPECT_EQ(storedAfterSave.x, placedBeforeSave.x);
    EXPECT_EQ(storedAfterSave.y, placedBeforeSave.y);
    EXPECT_EQ(profileBeforeSave, "(absent)") << "a drag saves nothing";
    // The profile saved with the dragged rectangle.
    ASSERT_EQ(profileAfterSave.size(), 4u);
    EXPECT_EQ(std::stof(profileAfterSave[0]), placedBeforeSave.x) << profileAfterSave[0];
    EXPECT_EQ(std::stof(profileAfterSave[1]), placedBeforeSave.y) << profileAfterSave[1];
    EXPECT_EQ(profileAfterSave[2], std::to_string(byDefault.w));
    EXPECT_EQ(profileAfterSave[3], std::to_string(byDefault.h));
    EXPECT_EQ(SceneRequests(result), std::vector<std::string>{t::kSceneNames[6]}) << "saved, then scene 6";
}
} // namespace
} // namespace draggableruntest
